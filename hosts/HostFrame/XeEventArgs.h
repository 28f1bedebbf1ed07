// The arguments of a control's event as its sink receives them: given first to
// last (the DISPPARAMS hold them last first), by-reference ones written through.
#pragma once

#include <string>

#include <xeport/oleauto.h>

class XeEventArgs {
public:
    explicit XeEventArgs(DISPPARAMS* params) : m_params(params) {}

    UINT Count() const { return m_params ? m_params->cArgs : 0; }
    // The argument at index (0 the first), null past the end.
    VARIANT* At(UINT index) const {
        return index < Count() ? &m_params->rgvarg[Count() - 1 - index] : nullptr;
    }
    // A text argument; empty when it is none.
    std::u16string Text(UINT index) const {
        VARIANT* v = At(index);
        if (!v) return {};
        BSTR s = V_VT(v) == VT_BSTR ? V_BSTR(v) : V_VT(v) == (VT_BSTR | VT_BYREF) ? *V_BSTRREF(v) : nullptr;
        return s ? std::u16string(s) : std::u16string();
    }
    LONG Int(UINT index) const {
        VARIANT* v = At(index);
        if (!v) return 0;
        switch (V_VT(v)) {
        case VT_I4:
            return V_I4(v);
        case VT_I2:
            return V_I2(v);
        case VT_BOOL:
            return V_BOOL(v) ? 1 : 0;
        case VT_I4 | VT_BYREF:
            return *V_I4REF(v);
        case VT_BOOL | VT_BYREF:
            return *V_BOOLREF(v) ? 1 : 0;
        default:
            return 0;
        }
    }
    // Writes through a by-reference BOOL, LONG or BSTR argument; nothing otherwise.
    void SetBool(UINT index, BOOL value) const {
        VARIANT* v = At(index);
        if (v && V_VT(v) == (VT_BOOL | VT_BYREF)) *V_BOOLREF(v) = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    void SetInt(UINT index, LONG value) const {
        VARIANT* v = At(index);
        if (v && V_VT(v) == (VT_I4 | VT_BYREF)) *V_I4REF(v) = value;
    }
    void SetText(UINT index, const char16_t* text) const {
        VARIANT* v = At(index);
        if (!v || V_VT(v) != (VT_BSTR | VT_BYREF)) return;
        SysFreeString(*V_BSTRREF(v));
        *V_BSTRREF(v) = SysAllocString(text ? text : u"");
    }
    // An object argument (the event's reference), else null.
    IDispatch* Dispatch(UINT index) const {
        VARIANT* v = At(index);
        return v && V_VT(v) == VT_DISPATCH ? V_DISPATCH(v) : nullptr;
    }
    // A by-reference VARIANT argument, else null.
    VARIANT* VariantRef(UINT index) const {
        VARIANT* v = At(index);
        return v && V_VT(v) == (VT_VARIANT | VT_BYREF) ? V_VARIANTREF(v) : nullptr;
    }

private:
    DISPPARAMS* m_params;
};
