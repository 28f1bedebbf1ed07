// VARIANT ownership: init, clear, copy, copy through references.
#include "port/com/variantimpl.h"

#include <cstring>

namespace xeport::com {

// Manages who owns the contents of a VARIANT. Type codes are checked before a value is released or
// copied, and by-reference values are treated as borrowed, so clearing one just resets it. Both
// copy functions build the full copy in a temporary, clear the destination and then move the bytes
// over. That order keeps the destination intact when copying fails, and releases the temporary
// when the destination cannot be cleared.
bool IsVariantBaseType(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

} // namespace xeport::com

using namespace xeport::com;

namespace {

bool ValidType(VARTYPE vt) {
    VARTYPE base = vt & VT_TYPEMASK;
    // Flags other than VT_ARRAY and VT_BYREF make the type invalid.
    if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF))
        return false;
    // A plain VT_ARRAY carries its element type in the array itself.
    if (vt & VT_ARRAY)
        return base == VT_EMPTY || base == VT_VARIANT || IsArrayElementType(base);
    // VT_VARIANT passes behind a reference or as an array element, but not as the type of a plain
    // variant.
    if (vt & VT_BYREF)
        return base == VT_VARIANT || IsVariantBaseType(base);
    return IsVariantBaseType(base);
}

} // namespace

void VariantInit(VARIANTARG* v) {
    if (!v)
        return;
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->llVal = 0;
}

HRESULT VariantClear(VARIANTARG* v) {
    if (!v)
        return E_INVALIDARG;
    if (!ValidType(v->vt))
        return DISP_E_BADVARTYPE;
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            // If the array cannot be destroyed, v keeps its type and pointer and still owns it.
            HRESULT hr = SafeArrayDestroy(v->parray);
            if (FAILED(hr))
                return hr;
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if (v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) {
            if (v->punkVal)
                v->punkVal->Release();
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (dest == src)
        return ValidType(src->vt) ? S_OK : DISP_E_BADVARTYPE;
    if (!ValidType(src->vt))
        return DISP_E_BADVARTYPE;
    VARIANT tmp;
    std::memcpy(&tmp, src, sizeof(VARIANT));
    if (!(src->vt & VT_BYREF)) {
        if (src->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayCopy(src->parray, &tmp.parray);
            if (FAILED(hr))
                return hr;
        } else if (src->vt == VT_BSTR && src->bstrVal) {
            // Copying by byte length keeps embedded nulls and an odd trailing byte.
            tmp.bstrVal = SysAllocStringByteLen((LPCSTR)src->bstrVal, SysStringByteLen(src->bstrVal));
            if (!tmp.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) && src->punkVal) {
            // The reference is taken before dest is cleared, since dest may hold the last one to
            // the same object.
            src->punkVal->AddRef();
        }
    }
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&tmp);
        return hr;
    }
    std::memcpy(dest, &tmp, sizeof(VARIANT));
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (!(src->vt & VT_BYREF))
        return VariantCopy(dest, src);
    if (!ValidType(src->vt))
        return DISP_E_BADVARTYPE;
    VARTYPE base = src->vt & ~VT_BYREF;
    if (!src->byref)
        return E_INVALIDARG;
    VARIANT tmp;
    VariantInit(&tmp);
    HRESULT hr = S_OK;
    if (base & VT_ARRAY) {
        hr = SafeArrayCopy(*src->pparray, &tmp.parray);
    } else if (base == VT_VARIANT) {
        const VARIANT* inner = src->pvarVal;
        // A reference to a variant may lead to one more reference, such as VT_BYREF | VT_I4, but
        // not to another variant reference. This limits the recursion to one level.
        if (inner->vt == (VT_BYREF | VT_VARIANT))
            return E_INVALIDARG;
        hr = VariantCopyInd(&tmp, inner);
        // The type comes from the resolved copy, as base would otherwise still be VT_VARIANT.
        base = tmp.vt;
    } else if (base == VT_BSTR) {
        BSTR s = *src->pbstrVal;
        tmp.bstrVal = s ? SysAllocStringByteLen((LPCSTR)s, SysStringByteLen(s)) : nullptr;
        if (s && !tmp.bstrVal)
            hr = E_OUTOFMEMORY;
    } else if (base == VT_DISPATCH || base == VT_UNKNOWN) {
        tmp.punkVal = *src->ppunkVal;
        if (tmp.punkVal)
            tmp.punkVal->AddRef();
    } else if (base == VT_DECIMAL) {
        // This overwrites the place of vt, which is set again further down.
        tmp.decVal = *src->pdecVal;
    } else {
        std::memcpy(&tmp.llVal, src->byref, ScalarSize(base));
    }
    if (FAILED(hr))
        return hr;
    tmp.vt = base;
    // The source may be the destination: it is only read above.
    if (dest == src) {
        // No clearing is needed here, because a by-reference variant owns nothing.
        std::memcpy(dest, &tmp, sizeof(VARIANT));
        return S_OK;
    }
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&tmp);
        return hr;
    }
    std::memcpy(dest, &tmp, sizeof(VARIANT));
    return S_OK;
}
