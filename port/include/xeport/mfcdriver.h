// The framework's client of automation objects: a dispatch driver holds one
// IDispatch and calls its members by identifier with typed arguments.
//
// InvokeHelper's parameter codes are the VTS_ strings (xeport/mfcdisp.h), one
// byte a parameter: VTS_I2 short, VTS_I4 LONG, VTS_R4 float, VTS_R8 double,
// VTS_BOOL BOOL, VTS_BSTR LPCWSTR, VTS_DISPATCH LPDISPATCH, VTS_UNKNOWN LPUNKNOWN,
// VTS_VARIANT const VARIANT*, VTS_SCODE SCODE; with XE_VTS_BYREF (VTS_PI4,
// VTS_PBSTR, VTS_PVARIANT…) a pointer to the caller's value, which the member may
// change (a BSTR passed by reference is the caller's to free; VTS_PBOOL points to a
// VARIANT_BOOL). The result type
// names where pvRet points: VT_EMPTY nothing, VT_I2 short, VT_I4 LONG, VT_R8
// double, VT_BOOL BOOL, VT_BSTR std::u16string, VT_DISPATCH LPDISPATCH and
// VT_UNKNOWN LPUNKNOWN (one reference, the caller's), VT_VARIANT VARIANT (the
// caller clears it).
//
// A failed call (no object, a member that raised an exception, a wrong argument
// or result type) throws COleDispatchException: the object's EXCEPINFO when it
// gave one (its description, source, code), else the failing HRESULT as scode.
#pragma once

#include <cstdarg>

#include "xeport/mfcdisp.h"

class XE_PORT_MFC_API COleDispatchDriver {
public:
    COleDispatchDriver() = default;
    // Takes the pointer (its reference is the driver's; with autoRelease the
    // driver releases it when done).
    explicit COleDispatchDriver(LPDISPATCH dispatch, BOOL autoRelease = TRUE);
    // Shares the other's object with a reference of its own.
    COleDispatchDriver(const COleDispatchDriver& other);
    COleDispatchDriver& operator=(const COleDispatchDriver& other);
    virtual ~COleDispatchDriver();

    // Makes the object of a class (its IDispatch); FALSE when it cannot be made.
    BOOL CreateDispatch(REFCLSID clsid);
    void AttachDispatch(LPDISPATCH dispatch, BOOL autoRelease = TRUE);
    // Lets go of the object without releasing it: the caller now owns that reference.
    LPDISPATCH DetachDispatch();
    // Releases the object when the driver owns it, and forgets it.
    void ReleaseDispatch();

    void InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const char* paramInfo, ...);
    void InvokeHelperV(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const char* paramInfo,
                       va_list args);
    // A property get (the result type as above) and a put of one value.
    void GetProperty(DISPID id, VARTYPE vtProp, void* pvProp) const;
    // The type travels as a UINT: a promoted last parameter cannot start the arguments.
    void SetProperty(DISPID id, UINT vtProp, ...);

    operator LPDISPATCH() const { return m_lpDispatch; }

    LPDISPATCH m_lpDispatch = nullptr;
    BOOL m_bAutoRelease = TRUE;
};
