// VARIANTs of the common argument types, for tests that call through IDispatch.
// Each holds what it is given until the VARIANT is cleared.
#pragma once

#include <xeport/oleauto.h>

inline VARIANT XeVariantI4(LONG n) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = n;
    return v;
}

inline VARIANT XeVariantText(const char16_t* s) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(s);
    return v;
}

inline VARIANT XeVariantI2(short n) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I2;
    V_I2(&v) = n;
    return v;
}

inline VARIANT XeVariantBool(bool b) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
