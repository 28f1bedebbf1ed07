// IDispatch of the layer's small objects (fonts, pictures): members found by
// name in a fixed table, no type information.
#pragma once

#include <xeport/oleauto.h>

#include <xeportcom/comutil.h>

namespace xeport::com {

struct NamedMember {
    const char16_t* name;
    DISPID id;
};

// GetIDsOfNames over the table: one name, DISP_E_UNKNOWNNAME when absent.
template <size_t N>
HRESULT NamedIds(const NamedMember (&table)[N], LPOLESTR* names, UINT count, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        if (i) {
            hr = DISP_E_UNKNOWNNAME;
            continue;
        }
        for (const NamedMember& m : table)
            if (EqualNoCase(View(names[0]), View(m.name))) ids[0] = m.id;
        if (ids[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// The value of a property put: the one argument, converted to vt.
inline HRESULT PutArgument(DISPPARAMS* params, VARTYPE vt, VARIANT* out) {
    if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    VariantInit(out);
    return VariantChangeType(out, &params->rgvarg[0], 0, vt);
}

} // namespace xeport::com
