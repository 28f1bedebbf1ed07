// The argument list of the application's window events: a one-dimensional array
// of variants from index 0.
#pragma once

#include <xeport/oleauto.h>

// Owns a VARIANT holding an array of count variants, filled by position through the Put methods
// and freed with its contents on destruction; copying is barred because two owners would free one
// array.
struct XeEventArguments {
    explicit XeEventArguments(ULONG count) {
        VariantInit(&value);
        V_VT(&value) = VT_ARRAY | VT_VARIANT;
        V_ARRAY(&value) = SafeArrayCreateVector(VT_VARIANT, 0, count);
    }
    ~XeEventArguments() { VariantClear(&value); }
    XeEventArguments(const XeEventArguments&) = delete;
    XeEventArguments& operator=(const XeEventArguments&) = delete;
    void Put(LONG at, const WCHAR* text) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_BSTR;
        V_BSTR(&v) = SysAllocString(text);
        // The array stores its own copy of the string, so the local one is freed next.
        SafeArrayPutElement(V_ARRAY(&value), &at, &v);
        VariantClear(&v);
    }
    void Put(LONG at, LONG number) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_I4;
        V_I4(&v) = number;
        SafeArrayPutElement(V_ARRAY(&value), &at, &v);
    }
    VARIANT value;
};
