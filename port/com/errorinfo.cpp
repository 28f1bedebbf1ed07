// The thread's error-information slot and the one error object the layer makes.
#include "xeport/errorinfo.h"

#include <atomic>

extern "C" const IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B,
                                        {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

namespace {

// Holds its own copies of both texts, so the caller's strings may go once it is constructed. It
// carries no GUID, help file or context and answers those queries with neutral values.
class ErrorObject final : public IErrorInfo {
public:
    ErrorObject(LPCOLESTR source, LPCOLESTR text)
        : source_(SysAllocString(source)), text_(SysAllocString(text)) {}
    ~ErrorObject() {
        SysFreeString(source_);
        SysFreeString(text_);
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IErrorInfo) {
            *ppv = static_cast<IErrorInfo*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT GetGUID(GUID* g) override {
        if (!g)
            return E_POINTER;
        *g = GUID_NULL;
        return S_OK;
    }
    HRESULT GetSource(BSTR* out) override { return Copy(source_, out); }
    HRESULT GetDescription(BSTR* out) override { return Copy(text_, out); }
    HRESULT GetHelpFile(BSTR* out) override { return Copy(nullptr, out); }
    HRESULT GetHelpContext(DWORD* out) override {
        if (!out)
            return E_POINTER;
        *out = 0;
        return S_OK;
    }

private:
    // The caller receives a fresh BSTR to free. A null s has length 0 and comes out as an
    // allocated empty string, which is also how GetHelpFile answers.
    static HRESULT Copy(BSTR s, BSTR* out) {
        if (!out)
            return E_POINTER;
        *out = SysAllocStringLen(s, SysStringLen(s));
        return S_OK;
    }
    std::atomic<ULONG> refs_{1};
    BSTR source_;
    BSTR text_;
};

// Owns one reference on the pending error. As a thread_local its destructor runs at thread exit
// and releases an error that nobody fetched.
struct Slot {
    IErrorInfo* info = nullptr;
    ~Slot() {
        if (info)
            info->Release();
    }
};
thread_local Slot t_slot;

} // namespace

HRESULT SetErrorInfo(DWORD, IErrorInfo* info) {
    // The new object is referenced before the old one is released, so setting the object already
    // in the slot cannot destroy it. A null info just clears the slot.
    if (info)
        info->AddRef();
    if (t_slot.info)
        t_slot.info->Release();
    t_slot.info = info;
    return S_OK;
}

// Moves the slot's reference to the caller and leaves the slot empty, so there is no AddRef and a
// second call in a row returns S_FALSE with null.
HRESULT GetErrorInfo(DWORD, IErrorInfo** info) {
    if (!info)
        return E_POINTER;
    *info = t_slot.info;
    t_slot.info = nullptr;
    return *info ? S_OK : S_FALSE;
}

namespace xeport {

void SetErrorText(LPCOLESTR source, LPCOLESTR description) {
    ErrorObject* e = new ErrorObject(source, description);
    SetErrorInfo(0, e);
    // The object starts with one reference and the slot adds a second; dropping the first leaves
    // the slot as sole owner.
    e->Release();
}

// Fetching the text uses up the pending error, whatever GetDescription returns. With no error
// pending the result is S_FALSE and a null description; otherwise the caller frees the string.
HRESULT TakeErrorText(BSTR* description) {
    if (!description)
        return E_POINTER;
    *description = nullptr;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK)
        return S_FALSE;
    HRESULT hr = info->GetDescription(description);
    info->Release();
    return hr;
}

} // namespace xeport
