// Automation of a window's control through a dispatch driver over its IDispatch.
#include <xeport/mfcdriver.h>

namespace {

// A driver with the control's IDispatch (its own reference), else with none, so
// that the call fails as a call on no object does.
COleDispatchDriver DriverOf(const CWnd* wnd) {
    COleDispatchDriver driver;
    IDispatch* dispatch = nullptr;
    if (IUnknown* unknown = wnd->GetControlUnknown())
        if (FAILED(unknown->QueryInterface(IID_IDispatch, (void**)&dispatch))) dispatch = nullptr;
    if (dispatch) driver.AttachDispatch(dispatch, TRUE);
    return driver;
}

} // namespace

void CWnd::InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const char* paramInfo,
                        ...) {
    COleDispatchDriver driver = DriverOf(this);
    va_list args;
    va_start(args, paramInfo);
    try {
        driver.InvokeHelperV(id, flags, vtRet, pvRet, paramInfo, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void CWnd::GetProperty(DISPID id, VARTYPE vtProp, void* pvProp) const {
    DriverOf(this).GetProperty(id, vtProp, pvProp);
}

void CWnd::SetProperty(DISPID id, UINT vtProp, ...) {
    COleDispatchDriver driver = DriverOf(this);
    va_list args;
    va_start(args, vtProp);
    const char info[2] = {(char)vtProp, 0};
    try {
        driver.InvokeHelperV(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, info, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}
