// IUnknown of the layer's in-process objects: one reference count and one
// QueryInterface, whatever interfaces an object offers. Unknown is the core; an
// object with one interface besides IUnknown takes OneInterface, one with an
// interface and its dispatch form WithDispatch, and others say what they answer in
// Find.
#pragma once

#include <xeport/com.h>
#include <xeport/oleauto.h>

#include <atomic>

namespace xeport::com {

// Counted from 0: the maker takes the first reference. The count is atomic since
// such objects are handed between threads (drops from the display, pictures).
template <class... Interfaces> class Unknown : public Interfaces... {
public:
    virtual ~Unknown() = default;
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = Find(riid);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG r = --m_refs;
        if (!r) delete this;
        return r;
    }

protected:
    // The interface pointer answered for riid, null for an interface not offered.
    virtual void* Find(REFIID riid) = 0;

private:
    std::atomic<ULONG> m_refs{0};
};

// IDispatch's type-information members for a dispatch object that offers none.
template <class Base> class NoTypeInfo : public Base {
public:
    HRESULT GetTypeInfoCount(UINT* n) override {
        if (!n) return E_POINTER;
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        if (out) *out = nullptr;
        return DISP_E_BADINDEX;
    }
};

template <class I, const IID* Iid> class OneInterface : public Unknown<I> {
protected:
    void* Find(REFIID riid) override {
        return IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, *Iid) ? static_cast<I*>(this)
                                                                        : nullptr;
    }
};

// An interface and its dispatch form (IFont/IFontDisp, IPicture/IPictureDisp) on one
// count; IDispatch answers with the dispatch form, which has no type information.
template <class I, const IID* Iid, class D, const IID* Did>
class WithDispatch : public NoTypeInfo<Unknown<I, D>> {
protected:
    void* Find(REFIID riid) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, *Iid)) return static_cast<I*>(this);
        if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, *Did)) return static_cast<D*>(this);
        return nullptr;
    }
};

} // namespace xeport::com
