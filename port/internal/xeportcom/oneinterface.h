// IUnknown of in-process objects with one interface besides IUnknown, or one and its
// dispatch form.
#pragma once

#include <xeport/com.h>
#include <xeport/oleauto.h>

#include <atomic>

namespace xeport::com {

// Counted from 0: the maker takes the first reference. The count is atomic since
// such objects are handed between threads (drops from the display, pictures).
template <class I, const IID* Iid> class OneInterface : public I {
public:
    virtual ~OneInterface() = default;
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, *Iid)) {
            *ppv = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG r = --m_refs;
        if (!r) delete this;
        return r;
    }

private:
    std::atomic<ULONG> m_refs{0};
};

// An interface and its dispatch form (IFont/IFontDisp, IPicture/IPictureDisp) on one
// count; IDispatch answers with the dispatch form.
template <class I, const IID* Iid, class D, const IID* Did>
class WithDispatch : public I, public D {
public:
    virtual ~WithDispatch() = default;
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, *Iid))
            *ppv = static_cast<I*>(this);
        else if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, *Did))
            *ppv = static_cast<D*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG r = --m_refs;
        if (!r) delete this;
        return r;
    }

private:
    std::atomic<ULONG> m_refs{0};
};

} // namespace xeport::com
