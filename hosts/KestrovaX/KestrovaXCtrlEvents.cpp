// The form control as the platform's host event handler, and the events of the
// control that its form and the form window raise. Every event goes out by its
// dispatch identifier; those whose first parameter is the sender carry the control's
// own IDispatch there.
//
// Of the handler's operations only the load failure is answered here; the others
// take the platform's default answers until the control's events and host calls are
// built on them.
#include "KestrovaXCtrl.h"

#include "Xe_CodePage.h"
#include "Xe_Container.h"
#include "Xe_MessageList.h"

namespace {

const char kSource[] = "KestrovaXCtl";

const WCHAR* W(const Xe_WString& s) {
    return s.IsEmpty() ? u"" : (const WCHAR*)s;
}

// The dispatch identifiers of the events raised here.
enum : DISPID {
    kEvStatusTextChange = 4,
    kEvRButtonDown = 18,
    kEvCurrentPoint = 22,
    kEvPlatformError = 25,
    kEvRButtonUp = 27,
    kEvActivate = 29,
    kEvVisible = 32,
    kEvReservedEvent = 41,
    kEvLButtonDown = 42,
};

} // namespace

// ---- events raised for the form and its window

void CKestrovaXCtrl::FireStatusTextChange(const Xe_WString& text) {
    FireEvent(kEvStatusTextChange, VTS_DISPATCH VTS_BSTR, Self(), W(text));
}

void CKestrovaXCtrl::FireCurrentPoint(LONG x, LONG y) {
    FireEvent(kEvCurrentPoint, VTS_I4 VTS_I4, x, y);
}

void CKestrovaXCtrl::FireRButtonDown(LONG flags, LONG x, LONG y) {
    FireEvent(kEvRButtonDown, VTS_DISPATCH VTS_I4 VTS_I4 VTS_I4, Self(), flags, x, y);
}

void CKestrovaXCtrl::FireRButtonUp(LONG flags, LONG x, LONG y) {
    FireEvent(kEvRButtonUp, VTS_DISPATCH VTS_I4 VTS_I4 VTS_I4, Self(), flags, x, y);
}

void CKestrovaXCtrl::FireActivate() {
    FireEvent(kEvActivate, VTS_NONE);
}

void CKestrovaXCtrl::FireVisible(BOOL show) {
    FireEvent(kEvVisible, VTS_BOOL, show);
}

void CKestrovaXCtrl::FireLButtonDown(LONG flags, LONG x, LONG y) {
    FireEvent(kEvLButtonDown, VTS_DISPATCH VTS_I4 VTS_I4 VTS_I4, Self(), flags, x, y);
}

void CKestrovaXCtrl::FirePlatformError(LONG code, const Xe_WString& text) {
    FireEvent(kEvPlatformError, VTS_DISPATCH VTS_I4 VTS_BSTR, Self(), code, W(text));
}

void CKestrovaXCtrl::FireReservedEvent(LPCWSTR eventName, const VARIANT& args, VARIANT* result) {
    FireEvent(kEvReservedEvent, VTS_BSTR VTS_VARIANT VTS_PVARIANT, eventName ? eventName : u"",
              &args, result);
}

// ---- the load failure: PlatformError with the result's last code and its text

void CKestrovaXCtrl::OnLoadFail(Xe_WString, Xe_WString, Xe_Result result) {
    if (result.Count() == 0)
        result.AddMsg(result.GetLastCode(), kSource, __LINE__, (const WCHAR*)nullptr);
    Xe_WString text;
    Xe_MsgView view;
    view.GetMsgStr(XeGetLocaleCP(), text, &result, 2, u':', 0, 0);
    FirePlatformError(result.GetLastCode(), text);
}

// ---- the platform's default answers

void CKestrovaXCtrl::OnBeforeNavigate(Xe_WString, Xe_WString, Xe_WString) {}

void CKestrovaXCtrl::OnLoadCompleted(Xe_WString, Xe_WString, Xe_WString) {}

void CKestrovaXCtrl::OnNavigateComplete(Xe_WString, Xe_WString, Xe_WString) {}

void CKestrovaXCtrl::OnCommunication(int, int) {}

void CKestrovaXCtrl::OnLock(int) {}

void CKestrovaXCtrl::OnClose(Xe_Form*) {}

void CKestrovaXCtrl::OnClosing(int*) {}

void CKestrovaXCtrl::OnExitApplication() {}

void CKestrovaXCtrl::OnError(int, Xe_WString) {}

void CKestrovaXCtrl::OnAddLog(Xe_WString, int) {}

LONG CKestrovaXCtrl::OnCapture(int) {
    return 0;
}

void CKestrovaXCtrl::OnShowStatusBar(int) {}

void CKestrovaXCtrl::OnShowTitleBar(int) {}

void CKestrovaXCtrl::OnFormSize(Xe_Form*, int, int, int) {}

void CKestrovaXCtrl::OnLoadMenu(const Xe_DOMElement*, Xe_WString, Xe_WString, Xe_WString) {}

void CKestrovaXCtrl::OnFormMenu(const Xe_DOMElement*) {}

void CKestrovaXCtrl::OnMDIInfo(const Xe_DOMElement*) {}

void CKestrovaXCtrl::OnDockInfo(const Xe_DOMElement*) {}

void CKestrovaXCtrl::OnUnloadMenu() {}

void CKestrovaXCtrl::OnDialog(Xe_Form*, Xe_WString, Xe_WString, int, int, Xe_WString, int, int,
                              Xe_Variant&) {}

LONG CKestrovaXCtrl::OnOpen(Xe_Form*, Xe_WString, Xe_WString, int, int, Xe_WString, int, int,
                            Xe_Variant&) {
    return -1;
}

LONG CKestrovaXCtrl::OnNewWindow(Xe_Form*, Xe_WString, Xe_WString, Xe_WString, int, int, Xe_WString,
                                 int, int, Xe_Variant&) {
    return -1;
}

LONG CKestrovaXCtrl::OnNewWindowEx(Xe_Form*, Xe_WString, Xe_WString, Xe_WString, Xe_WString,
                                   Xe_WString, int, int, Xe_WString, int, int, Xe_Variant&) {
    return -1;
}

LONG CKestrovaXCtrl::OnArrangeWindow(Xe_Form*, Xe_WString) {
    return 0;
}

void CKestrovaXCtrl::OnEnableMenuItem(Xe_Form*, Xe_WString, int) {}

LONG CKestrovaXCtrl::OnGetPosition(Xe_WString) {
    return 0;
}

void CKestrovaXCtrl::OnSetPosition(Xe_WString, int) {}

void CKestrovaXCtrl::OnGetTitle(Xe_Variant&) {}

void CKestrovaXCtrl::OnSetTitle(Xe_WString) {}

LONG CKestrovaXCtrl::OnSetWindowPosition(int, int, int, int) {
    return 1;
}

LONG CKestrovaXCtrl::OnGetPlatformInfo(const Xe_Variant&, const Xe_Variant&, Xe_Variant&) {
    return 1;
}

void CKestrovaXCtrl::OnUserNotify(int, const WCHAR*) {}

LONG CKestrovaXCtrl::OnCallEvent(XE_SENDMSG& message, Xe_Container* container) {
    return container ? container->FireCallbackEvent(message) : -1;
}

LONG CKestrovaXCtrl::OnAlert(Xe_WString, Xe_WString) {
    return 0;
}

LONG CKestrovaXCtrl::OnConfirm(Xe_WString, Xe_WString, Xe_Variant&) {
    return 0;
}

void CKestrovaXCtrl::OnChangedGlobalInfo(Xe_WString, Xe_WString) {}

void CKestrovaXCtrl::OnBeforeClose(int*) {}

void CKestrovaXCtrl::OnBeforeExitApplication(int*) {}

LONG CKestrovaXCtrl::OnAddFrame(Xe_Form*, Xe_WString, Xe_WString, int, int, int, int, Xe_WString,
                                int, int, Xe_WString, Xe_Variant&) {
    return -1;
}

LONG CKestrovaXCtrl::OnAddFrameEx(Xe_Form*, Xe_WString, Xe_WString, Xe_WString, Xe_WString, int,
                                  int, int, int, Xe_WString, int, int, Xe_WString, Xe_Variant&) {
    return -1;
}
