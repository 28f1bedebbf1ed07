// Helpers of the tests of controls in a container: a container window that answers
// the ambient properties a test asks for, the control's window object on the
// container side recording every event with its arguments, a document that says it
// is a web page, and dispatch calls by identifier.
#pragma once

#include <xeport/mfcctl.h>
#include <xeport/mfcocc.h>
#include <xeport/oleobject.h>
#include <xeport/utf.h>

#include <functional>
#include <string>
#include <vector>

#include "xe_variant_values.h"

namespace controltest {

// The container window: user mode unless told otherwise.
class Host : public CWnd {
public:
    BOOL OnAmbientProperty(COleControlSite* site, DISPID id, VARIANT* value) override {
        if (id == DISPID_AMBIENT_USERMODE && !userMode) {
            V_VT(value) = VT_BOOL;
            V_BOOL(value) = VARIANT_FALSE;
            return TRUE;
        }
        return CWnd::OnAmbientProperty(site, id, value);
    }
    bool userMode = true;
};

// One event as the host received it: its identifier and its arguments in the order
// of the declaration, each as text ("disp" for an object, numbers in decimal).
struct Fired {
    DISPID id;
    std::vector<std::u16string> args;
};

inline std::u16string ArgText(const VARIANT& v) {
    const VARIANT* p = &v;
    if (V_VT(p) == (VT_VARIANT | VT_BYREF)) p = V_VARIANTREF(p);
    switch (V_VT(p)) {
    case VT_BSTR:
        return V_BSTR(p) ? V_BSTR(p) : u"";
    case VT_I4:
        return xeport::Utf8ToUtf16(std::to_string(V_I4(p)));
    case VT_I2:
        return xeport::Utf8ToUtf16(std::to_string(V_I2(p)));
    case VT_BOOL:
        return V_BOOL(p) ? u"1" : u"0";
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return u"disp";
    case VT_I4 | VT_BYREF:
        return xeport::Utf8ToUtf16(std::to_string(*V_I4REF(p)));
    case VT_BSTR | VT_BYREF:
        return *V_BSTRREF(p) ? *V_BSTRREF(p) : u"";
    case VT_BOOL | VT_BYREF:
        return *V_BOOLREF(p) ? u"1" : u"0";
    default:
        return u"?";
    }
}

// The arguments of an event by their place in the declaration, for a host's answer
// through the by-reference ones.
struct Args {
    DISPPARAMS* p;
    VARIANT& operator[](UINT i) const { return p->rgvarg[p->cArgs - 1 - i]; }
    void SetBool(UINT i, bool b) const { *V_BOOLREF(&(*this)[i]) = b ? VARIANT_TRUE : VARIANT_FALSE; }
    void SetI4(UINT i, LONG n) const { *V_I4REF(&(*this)[i]) = n; }
};

// The control's window object on the container side: takes its events; answer, when
// set, sees each event first, as a host's handler would.
class Site : public CWnd {
public:
    std::function<void(DISPID, const Args&)> answer;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override {
        if (code != CN_EVENT) return CWnd::OnCmdMsg(id, code, extra, info);
        auto* e = static_cast<AFX_EVENT*>(extra);
        Fired f{e->m_dispid, {}};
        DISPPARAMS* p = e->m_pDispParams;
        if (answer && p) answer(e->m_dispid, Args{p});
        for (UINT i = p ? p->cArgs : 0; i-- > 0;) f.args.push_back(ArgText(p->rgvarg[i]));
        events.push_back(f);
        return TRUE;
    }
    // The events of one identifier, in order.
    std::vector<Fired> Of(DISPID id) const {
        std::vector<Fired> out;
        for (const Fired& f : events)
            if (f.id == id) out.push_back(f);
        return out;
    }
    std::vector<Fired> events;
};

// A container document that is a web page's.
class PageDocument : public IOleContainer {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleContainer) ||
            IsEqualIID(iid, IID_IParseDisplayName) || IsEqualIID(iid, IID_IHTMLDocument2)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override {
        const ULONG n = --m_refs;
        if (!n) delete this;
        return n;
    }
    STDMETHOD(ParseDisplayName)(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) override { return E_NOTIMPL; }
    STDMETHOD(EnumObjects)(DWORD, IEnumUnknown**) override { return E_NOTIMPL; }
    STDMETHOD(LockContainer)(BOOL) override { return S_OK; }

private:
    virtual ~PageDocument() = default;
    ULONG m_refs = 1;
};

// The control object of a site, when it is of that class.
template <class Control>
Control* ControlOfClass(const CWnd& w) {
    IDispatch* d = nullptr;
    if (IUnknown* u = w.GetControlUnknown()) u->QueryInterface(IID_IDispatch, (void**)&d);
    auto* c = dynamic_cast<Control*>(CCmdTarget::FromIDispatch(d));
    if (d) d->Release();
    return c;
}

inline VARIANT Get(IDispatch* d, DISPID id, HRESULT* hr = nullptr) {
    VARIANT v;
    VariantInit(&v);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    const HRESULT r = d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr);
    if (hr) *hr = r;
    return v;
}

// The property's value as ArgText writes it.
inline std::u16string GetText(IDispatch* d, DISPID id) {
    VARIANT v = Get(d, id);
    std::u16string out = V_VT(&v) == VT_BSTR && !V_BSTR(&v) ? u"<null>" : ArgText(v);
    VariantClear(&v);
    return out;
}

inline HRESULT Put(IDispatch* d, DISPID id, VARIANT v) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS p = {&v, &named, 1, 1};
    const HRESULT hr = d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr);
    VariantClear(&v);
    return hr;
}

inline VARIANT Text(const char16_t* s) {
    return XeVariantText(s);
}
inline VARIANT I4(LONG n) {
    return XeVariantI4(n);
}
inline VARIANT I2(short n) {
    return XeVariantI2(n);
}
inline VARIANT Bool(bool b) {
    return XeVariantBool(b);
}

// A method call; the arguments in the order of the declaration.
inline VARIANT Call(IDispatch* d, DISPID id, std::vector<VARIANT> args = {}, HRESULT* hr = nullptr) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS p = {reversed.empty() ? nullptr : reversed.data(), nullptr, (UINT)reversed.size(), 0};
    VARIANT out;
    VariantInit(&out);
    const HRESULT r = d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &p, &out, nullptr, nullptr);
    if (hr) *hr = r;
    for (VARIANT& v : args) VariantClear(&v);
    return out;
}

} // namespace controltest
