// Events of the form control as a window hosting it receives them, made by hand.
#pragma once

#include <vector>

#include <xeport/mfc.h>
#include <xeport/oleauto.h>

// The arguments of one event, first to last, as the control hands them over.
struct FormEvent {
    std::vector<VARIANT> args; // last first, as DISPPARAMS hold them
    std::vector<BSTR> texts;
    FormEvent& Text(const char16_t* s) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_BSTR;
        V_BSTR(&v) = SysAllocString(s);
        texts.push_back(V_BSTR(&v));
        args.insert(args.begin(), v);
        return *this;
    }
    FormEvent& Int(LONG i) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_I4;
        V_I4(&v) = i;
        args.insert(args.begin(), v);
        return *this;
    }
    FormEvent& Ref(VARTYPE vt, void* p) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = (VARTYPE)(vt | VT_BYREF);
        V_BYREF(&v) = p;
        args.insert(args.begin(), v);
        return *this;
    }
    FormEvent& None() {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_DISPATCH;
        args.insert(args.begin(), v);
        return *this;
    }
    ~FormEvent() {
        for (BSTR s : texts) SysFreeString(s);
    }
    void Fire(CWnd& dialog, DISPID id) {
        DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, (UINT)args.size(), 0};
        AFX_EVENT event(AFX_EVENT::event, id, &params);
        dialog.OnCmdMsg(1000, CN_EVENT, &event, nullptr);
    }
};

