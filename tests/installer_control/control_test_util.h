// Helpers of the installer control's tests: a control made in the test's own
// process, texts in and out of BSTRs, a sink on the event connection point that
// writes down what it hears and answers by reference.
#pragma once

#include <xeport/comimpl.h>
#include <xeport/objidl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installer/KvInstlr331/XeKvInstaller3.h"
#include "installer/KvInstlr331/XeKvInstallerIds.h"

namespace controltest {

// A BSTR held for one call.
struct Bstr {
    BSTR b;
    explicit Bstr(const char16_t* text) : b(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(b); }
    operator BSTR() const { return b; }
};

inline std::u16string Take(BSTR b) {
    std::u16string s = b ? std::u16string(b, SysStringLen(b)) : std::u16string();
    SysFreeString(b);
    return s;
}

// A control of this process, with its own reference.
class Control {
public:
    Control() : c(new CXeKvInstaller3) {}
    ~Control() { c->InternalRelease(); }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    CXeKvInstaller3* operator->() const { return c; }
    IXeKvInstaller321* Dual() const { return c->GetDual(); }
    template <class T>
    T* Query(REFIID iid) const {
        void* p = nullptr;
        return SUCCEEDED(c->InternalQueryInterface(iid, &p)) ? static_cast<T*>(p) : nullptr;
    }
    std::u16string Get(HRESULT (IXeKvInstaller321::*getter)(BSTR*)) const {
        BSTR b = nullptr;
        EXPECT_EQ(S_OK, (Dual()->*getter)(&b));
        return Take(b);
    }
    void Put(HRESULT (IXeKvInstaller321::*setter)(BSTR), const char16_t* text) const {
        Bstr b(text);
        EXPECT_EQ(S_OK, (Dual()->*setter)(b));
    }
    CXeKvInstaller3* c;
};

// One event as the sink heard it: its identifier and its arguments in declared order
// (texts and numbers as text).
struct Heard {
    DISPID id;
    std::vector<std::u16string> args;
};

// An event sink: records each call; OnConfirm answers TRUE through its reference,
// OnConfirmEx replaces the message with reply (when set).
class Sink : public IDispatch {
public:
    HRESULT QueryInterface(REFIID iid, void** ppv) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, DIID_XeKvInstaller321Events)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* p, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        EXPECT_EQ(0x0400u, lcid);
        EXPECT_EQ(DISPATCH_METHOD, flags);
        EXPECT_EQ(0u, p->cNamedArgs);
        Heard h{id, {}};
        for (UINT i = p->cArgs; i-- > 0;) {
            VARIANT& v = p->rgvarg[i];
            switch (v.vt) {
            case VT_BSTR: h.args.push_back(v.bstrVal ? v.bstrVal : u""); break;
            case VT_BSTR | VT_BYREF:
                h.args.push_back(*v.pbstrVal ? *v.pbstrVal : u"");
                if (!reply.empty()) {
                    SysFreeString(*v.pbstrVal);
                    *v.pbstrVal = SysAllocString(reply.c_str());
                }
                break;
            case VT_BOOL | VT_BYREF:
                h.args.push_back(u"byref");
                *v.pboolVal = VARIANT_TRUE;
                break;
            case VT_I4: h.args.push_back(Num(v.lVal)); break;
            case VT_I2: h.args.push_back(Num(v.iVal)); break;
            default: h.args.push_back(u"vt" + Num(v.vt)); break;
            }
        }
        heard.push_back(h);
        return S_OK;
    }
    static std::u16string Num(long n) {
        const std::string s = std::to_string(n);
        return std::u16string(s.begin(), s.end());
    }

    ULONG refs = 1;
    std::vector<Heard> heard;
    std::u16string reply;
};

// The sink advised on the control's event connection point; the cookie.
inline DWORD Connect(const Control& control, Sink& sink) {
    IConnectionPointContainer* points =
        control.Query<IConnectionPointContainer>(IID_IConnectionPointContainer);
    EXPECT_NE(points, nullptr);
    IConnectionPoint* point = nullptr;
    EXPECT_EQ(S_OK, points->FindConnectionPoint(DIID_XeKvInstaller321Events, &point));
    DWORD cookie = 0;
    EXPECT_EQ(S_OK, point->Advise(&sink, &cookie));
    point->Release();
    points->Release();
    return cookie;
}

// A stream holding the bytes.
inline IStream* StreamOf(const std::string& bytes) {
    IStream* s = nullptr;
    xeport::CreateStreamOnBytes(bytes.data(), bytes.size(), &s);
    return s;
}

} // namespace controltest
