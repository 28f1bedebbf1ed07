// Dispatch drivers: typed calls of an automation object's members by identifier.
#include <cstring>
#include <vector>

#include <xeport/mfcdriver.h>
#include <xeport/oleauto.h>

namespace {

const char16_t* FailureText(HRESULT hr) {
    switch (hr) {
    case DISP_E_MEMBERNOTFOUND:
        return u"Member not found.";
    case DISP_E_TYPEMISMATCH:
        return u"Type mismatch.";
    case DISP_E_BADPARAMCOUNT:
        return u"Invalid number of parameters.";
    case E_POINTER:
        return u"No object to call.";
    default:
        return u"The call of the object failed.";
    }
}

// Callers must free what they hold before coming here, because this throws and does not return. ex
// is read just for DISP_E_EXCEPTION, the one code for which an object fills that record; any other
// code takes its text from FailureText. A null ex means there is no record.
[[noreturn]] void Fail(HRESULT hr, EXCEPINFO* ex) {
    if (hr == DISP_E_EXCEPTION && ex) {
        // An object may put off filling the record until somebody wants it, so its callback has to
        // run before any field is read.
        if (ex->pfnDeferredFillIn) ex->pfnDeferredFillIn(ex);
        COleDispatchException e(ex->bstrDescription, ex->dwHelpContext, ex->wCode);
        e.m_scError = ex->scode ? ex->scode : hr;
        if (ex->bstrSource) e.m_strSource = ex->bstrSource;
        if (ex->bstrHelpFile) e.m_strHelpFile = ex->bstrHelpFile;
        // The three strings are the caller's to free after Invoke, and they go here because
        // nothing runs after the throw.
        SysFreeString(ex->bstrSource);
        SysFreeString(ex->bstrDescription);
        SysFreeString(ex->bstrHelpFile);
        throw e;
    }
    COleDispatchException e(FailureText(hr), 0, 0);
    e.m_scError = hr;
    throw e;
}

} // namespace

COleDispatchDriver::COleDispatchDriver(LPDISPATCH dispatch, BOOL autoRelease)
    : m_lpDispatch(dispatch), m_bAutoRelease(autoRelease) {}

// The copy takes a reference of its own and therefore releases it, even when the source was set
// not to release the pointer they share.
COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& other)
    : m_lpDispatch(other.m_lpDispatch), m_bAutoRelease(TRUE) {
    if (m_lpDispatch) m_lpDispatch->AddRef();
}

COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& other) {
    if (this == &other) return *this;
    LPDISPATCH d = other.m_lpDispatch;
    // The new reference is taken before the old one goes. If both drivers hold the same object and
    // this one has its last counted reference, releasing first could destroy it.
    if (d) d->AddRef();
    ReleaseDispatch();
    m_lpDispatch = d;
    m_bAutoRelease = TRUE;
    return *this;
}

COleDispatchDriver::~COleDispatchDriver() {
    ReleaseDispatch();
}

// The held object is released before the new one is made, so a failed creation leaves the driver
// empty, not with its former object.
BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid) {
    ReleaseDispatch();
    IDispatch* d = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, (void**)&d)) || !d)
        return FALSE;
    AttachDispatch(d, TRUE);
    return TRUE;
}

// No AddRef is made: with autoRelease set, the caller's reference becomes the driver's to release;
// without it, the caller must keep the object alive while it is attached.
void COleDispatchDriver::AttachDispatch(LPDISPATCH dispatch, BOOL autoRelease) {
    ReleaseDispatch();
    m_lpDispatch = dispatch;
    m_bAutoRelease = autoRelease;
}

LPDISPATCH COleDispatchDriver::DetachDispatch() {
    LPDISPATCH d = m_lpDispatch;
    m_lpDispatch = nullptr;
    return d;
}

// The pointer is cleared even when nothing is released, so a second call does nothing and a later
// InvokeHelperV fails with E_POINTER.
void COleDispatchDriver::ReleaseDispatch() {
    if (m_lpDispatch && m_bAutoRelease) m_lpDispatch->Release();
    m_lpDispatch = nullptr;
}

void COleDispatchDriver::InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet,
                                      const char* paramInfo, ...) {
    va_list args;
    va_start(args, paramInfo);
    try {
        InvokeHelperV(id, flags, vtRet, pvRet, paramInfo, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

// Each byte of paramInfo is the type of one argument and decides how it is read from args, so
// string and arguments must agree in number, order and type. The arguments are built, the member
// is invoked, and the result is converted to vtRet and stored at pvRet. pvRet must point at the
// C++ type that belongs to vtRet; it is not written when the call fails.
void COleDispatchDriver::InvokeHelperV(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet,
                                       const char* paramInfo, va_list args) {
    if (!m_lpDispatch) Fail(E_POINTER, nullptr);
    const size_t count = paramInfo ? std::strlen(paramInfo) : 0;
    // Arguments go in last first; the texts made here are freed after the call.
    std::vector<VARIANT> argv(count);
    std::vector<BSTR> made;
    for (size_t i = 0; i < count; ++i) {
        const BYTE code = (BYTE)paramInfo[i];
        // Invoke expects the arguments in reverse: of three, the first (i = 0) lands in argv[2]
        // and the last in argv[0].
        VARIANT& v = argv[count - 1 - i];
        VariantInit(&v);
        if (code & XE_VTS_BYREF) {
            v.vt = (VARTYPE)((code & ~XE_VTS_BYREF) | VT_BYREF);
            v.byref = va_arg(args, void*);
            continue;
        }
        v.vt = code;
        switch (code) {
        case VT_I2:
            // Small integers pass through an ellipsis as int and floats as double, so they are
            // read at that width and then narrowed.
            v.iVal = (SHORT)va_arg(args, int);
            break;
        case VT_I4:
            v.lVal = (LONG)va_arg(args, int);
            break;
        case VT_UI4:
            v.ulVal = (ULONG)va_arg(args, unsigned int);
            break;
        case VT_R4:
            v.fltVal = (FLOAT)va_arg(args, double);
            break;
        case VT_R8:
            v.dblVal = va_arg(args, double);
            break;
        case VT_BOOL:
            v.boolVal = va_arg(args, int) ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case VT_ERROR:
            v.scode = (SCODE)va_arg(args, int);
            break;
        case VT_BSTR:
            v.bstrVal = SysAllocString(va_arg(args, LPCWSTR));
            made.push_back(v.bstrVal);
            break;
        case VT_DISPATCH:
            v.pdispVal = va_arg(args, LPDISPATCH);
            break;
        case VT_UNKNOWN:
            v.punkVal = va_arg(args, LPUNKNOWN);
            break;
        case VT_VARIANT: {
            // The caller's value as it stands: no copy is made, none is cleared.
            const VARIANT* given = va_arg(args, const VARIANT*);
            if (given)
                v = *given;
            else
                v.vt = VT_EMPTY;
            break;
        }
        default:
            for (BSTR b : made) SysFreeString(b);
            Fail(DISP_E_TYPEMISMATCH, nullptr);
        }
    }
    DISPPARAMS dp{count ? argv.data() : nullptr, nullptr, (UINT)count, 0};
    DISPID put = DISPID_PROPERTYPUT;
    // A property put needs its new value named DISPID_PROPERTYPUT. The one named argument is
    // argv[0], the last one passed, so any index arguments have to come before the value in the
    // call.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        dp.cNamedArgs = 1;
        dp.rgdispidNamedArgs = &put;
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO ex{};
    UINT argErr = 0;
    const HRESULT hr = m_lpDispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp,
                                            vtRet != VT_EMPTY ? &result : nullptr, &ex, &argErr);
    for (BSTR b : made) SysFreeString(b);
    if (FAILED(hr)) {
        VariantClear(&result);
        Fail(hr, &ex);
    }
    if (vtRet == VT_EMPTY) return;
    if (result.vt != vtRet && vtRet != VT_VARIANT) {
        // Converted in place: an object that answers 5 as VT_I2 where VT_I4 was asked for still
        // yields 5 as a LONG.
        const HRESULT ch = VariantChangeType(&result, &result, 0, vtRet);
        if (FAILED(ch)) {
            VariantClear(&result);
            Fail(ch, nullptr);
        }
    }
    switch (vtRet) {
    case VT_I2:
        *(SHORT*)pvRet = result.iVal;
        break;
    case VT_I4:
        *(LONG*)pvRet = result.lVal;
        break;
    case VT_R8:
        *(double*)pvRet = result.dblVal;
        break;
    case VT_BOOL:
        *(BOOL*)pvRet = result.boolVal != VARIANT_FALSE;
        break;
    // The text is copied out, so the BSTR itself is cleared; a null BSTR counts as an empty
    // string.
    case VT_BSTR:
        *(std::u16string*)pvRet = result.bstrVal ? std::u16string(result.bstrVal) : std::u16string();
        VariantClear(&result);
        break;
    case VT_DISPATCH:
        *(LPDISPATCH*)pvRet = result.pdispVal; // the reference passes to the caller
        break;
    case VT_UNKNOWN:
        *(LPUNKNOWN*)pvRet = result.punkVal;
        break;
    // The whole variant moves out with whatever it owns, and the caller must clear it.
    case VT_VARIANT:
        *(VARIANT*)pvRet = result;
        break;
    default:
        VariantClear(&result);
        Fail(DISP_E_TYPEMISMATCH, nullptr);
    }
}

void COleDispatchDriver::GetProperty(DISPID id, VARTYPE vtProp, void* pvProp) const {
    const_cast<COleDispatchDriver*>(this)->InvokeHelper(id, DISPATCH_PROPERTYGET, vtProp, pvProp,
                                                        VTS_NONE);
}

void COleDispatchDriver::SetProperty(DISPID id, UINT vtProp, ...) {
    va_list args;
    va_start(args, vtProp);
    const char info[2] = {(char)vtProp, 0};
    try {
        InvokeHelperV(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, info, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}
