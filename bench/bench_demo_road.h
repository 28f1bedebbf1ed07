// What the control start benchmarks share: the demo application served over loopback
// by the harness's folder server, the test of its first form being built, a text
// property put and a method called through a control's dispatch interface, and the
// control object of a container's site.
#pragma once

#include <xeport/mfcctl.h>
#include <xeport/mfcocc.h>
#include <xeport/utf.h>

#include <string>

#include "xe_main_road.h"

#ifndef XE_DEMO_FOLDER
#error "XE_DEMO_FOLDER names the demo application's folder"
#endif

namespace benchroad {

inline xemainroad::FolderServer& DemoServer() {
    static xemainroad::FolderServer* server = new xemainroad::FolderServer(XE_DEMO_FOLDER);
    return *server;
}

// The demo's first form is built: its edit has a window.
inline bool Built(Xe_Container* form) {
    return form && xemainroad::Road::Text(form, "edName") != "<none>";
}

inline void PutText(IDispatch* d, DISPID id, const std::string& text) {
    const std::u16string w = xeport::Utf8ToUtf16(text);
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(w.c_str());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS p = {&v, &named, 1, 1};
    d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr);
    VariantClear(&v);
}

inline void CallMethod(IDispatch* d, DISPID id) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
}

template <class Control> Control* ControlOf(const CWnd& w) {
    IDispatch* d = nullptr;
    if (IUnknown* u = w.GetControlUnknown()) u->QueryInterface(IID_IDispatch, (void**)&d);
    auto* c = dynamic_cast<Control*>(CCmdTarget::FromIDispatch(d));
    if (d) d->Release();
    return c;
}

// The single-form control's start in a container's site: made, the demo's start
// document and the component folder set, DoRun, until its first form is built. The
// control, or null with why it stopped.
template <class Control>
Control* StartSingleFormControl(CWnd& site, CWnd& host, REFCLSID clsid, xemainroad::Road& pump,
                                const std::string& components, const char** why) {
    site.CreateControl(clsid, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, &host, 1);
    Control* control = ControlOf<Control>(site);
    IDispatch* d = control ? control->GetIDispatch(FALSE) : nullptr;
    if (!d) {
        *why = "the control could not be made";
        return nullptr;
    }
    PutText(d, 2, DemoServer().Url("start.xml"));
    PutText(d, 6, components);
    CallMethod(d, 31);
    if (!pump.RunUntil([&] { return Built(control->GetForm()); }, 10000)) {
        *why = "the first form was not built";
        return nullptr;
    }
    return control;
}

} // namespace benchroad
