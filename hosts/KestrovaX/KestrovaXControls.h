// The module's two controls and the form control's property page: their identity,
// registration and creation. The form control (CKestrovaXCtrl) shows one form of an
// application; the application control (CKestrovaPCtrl) owns applications for a
// multi-window host and shows none.
#pragma once

#include <xeport/mfcctl.h>

#include "KestrovaXCtrl.h"

class CKestrovaPCtrl : public COleControl, public Xe_PlatformEventHandler {
    DECLARE_DYNCREATE(CKestrovaPCtrl)

public:
    CKestrovaPCtrl();
    // The control stops being the handler of every application that has it.
    ~CKestrovaPCtrl() override;
    DWORD GetControlFlags() override;
    // The version only: the control persists no properties.
    void DoPropExchange(CPropExchange* px) override;
    // At design time: the menu colour and the control's name centred.
    void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) override;

    DECLARE_OLECREATE_EX(CKestrovaPCtrl)
    DECLARE_OLETYPELIB(CKestrovaPCtrl)
    DECLARE_OLECTLTYPE(CKestrovaPCtrl)

public:
    // The owner the control's applications are kept under: its own identity.
    void* Identity() { return GetControllingUnknown(); }
    // The application of a start document under this control, made when there is
    // none; this control becomes its handler.
    Xe_PlatformGlobal* Application(LPCOLESTR startXML);
    // The start document registered for a host key, else the one a running
    // application of that key was started on; empty when neither is known.
    static Xe_WString StartXMLOfKey(const Xe_WString& key, bool askRunning);

    // ---- methods (dispatch identifiers 1 to 18)
    LPDISPATCH GetConnectionGroupInfo(LPCOLESTR startXML);
    LPDISPATCH CreateBitmap(LPCOLESTR startXML, LPCOLESTR imageId);
    BOOL DestroyBitmap(LPCOLESTR startXML, LPDISPATCH picture);
    LPDISPATCH GetMenu(LPCOLESTR startXML);
    BOOL CallScript(LPCOLESTR startXML, LPCOLESTR expression);
    void AddChildForm(LPCOLESTR startXML, LONG number);
    LONG GetColorValue(LPCOLESTR startXML, LPCOLESTR color, BOOL rgb);
    void InitSession(LPCOLESTR startXML, LONG flag);
    BOOL Exit(LPCOLESTR startXML);
    void CloseSession(LPCOLESTR startXML);
    BOOL IsLoadedPlatformGlobal(LPCOLESTR key, LPCOLESTR startXML);
    std::u16string GetStartXML(LPCOLESTR key);
    BOOL SetGlobalVariableValue(LPCOLESTR startXML, LPCOLESTR id, LPCOLESTR value);
    std::u16string GetGlobalVariableValue(LPCOLESTR startXML, LPCOLESTR id);
    BOOL BeforeExit(LPCOLESTR startXML);
    void CallEvent(LPCOLESTR startXML, LPCOLESTR eventName, const VARIANT& args);
    LONG ReservedMethod(LPCOLESTR method, const VARIANT& args, VARIANT* result);
    LPUNKNOWN GetPlatformOleControl();

    // ---- Xe_PlatformEventHandler
    void OnBeforeNavigate(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) override;
    void OnLoadCompleted(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) override;
    void OnNavigateComplete(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) override;
    void OnLoadFail(Xe_WString kind, Xe_WString url, Xe_Result result) override;
    void OnCommunication(int start, int waitRequest) override;
    void OnLock(int lock) override;
    void OnClose(Xe_Form* form) override;
    void OnClosing(int* flag) override;
    void OnExitApplication() override;
    void OnError(int code, Xe_WString message) override;
    void OnAddLog(Xe_WString text, int kind) override;
    LONG OnCapture(int on) override;
    void OnShowStatusBar(int show) override;
    void OnShowTitleBar(int show) override;
    void OnFormSize(Xe_Form* form, int ignored, int width, int height) override;
    void OnLoadMenu(const Xe_DOMElement* menu, Xe_WString url, Xe_WString fullUrl,
                    Xe_WString font) override;
    void OnFormMenu(const Xe_DOMElement* menu) override;
    void OnMDIInfo(const Xe_DOMElement* info) override;
    void OnDockInfo(const Xe_DOMElement* dockBars) override;
    void OnUnloadMenu() override;
    void OnDialog(Xe_Form* form, Xe_WString url, Xe_WString argument, int width, int height,
                  Xe_WString openStyle, int left, int top, Xe_Variant& result) override;
    LONG OnOpen(Xe_Form* form, Xe_WString url, Xe_WString argument, int width, int height,
                Xe_WString openStyle, int left, int top, Xe_Variant& result) override;
    LONG OnNewWindow(Xe_Form* form, Xe_WString windowId, Xe_WString url, Xe_WString argument,
                     int width, int height, Xe_WString openStyle, int left, int top,
                     Xe_Variant& result) override;
    LONG OnNewWindowEx(Xe_Form* form, Xe_WString windowId, Xe_WString startUrl,
                       Xe_WString sessionUrl, Xe_WString url, Xe_WString argument, int width,
                       int height, Xe_WString openStyle, int left, int top,
                       Xe_Variant& result) override;
    LONG OnArrangeWindow(Xe_Form* form, Xe_WString arrangeStyle) override;
    void OnEnableMenuItem(Xe_Form* form, Xe_WString itemId, int enabled) override;
    LONG OnGetPosition(Xe_WString name) override;
    void OnSetPosition(Xe_WString name, int value) override;
    void OnGetTitle(Xe_Variant& result) override;
    void OnSetTitle(Xe_WString title) override;
    LONG OnSetWindowPosition(int left, int top, int width, int height) override;
    LONG OnGetPlatformInfo(const Xe_Variant& type, const Xe_Variant& subType,
                           Xe_Variant& result) override;
    void OnUserNotify(int id, const WCHAR* message) override;
    LONG OnCallEvent(XE_SENDMSG& message, Xe_Container* container) override;
    LONG OnAlert(Xe_WString caption, Xe_WString message) override;
    LONG OnConfirm(Xe_WString caption, Xe_WString message, Xe_Variant& result) override;
    void OnChangedGlobalInfo(Xe_WString kind, Xe_WString value) override;
    void OnBeforeClose(int* flag) override;
    void OnBeforeExitApplication(int* flag) override;
    LONG OnAddFrame(Xe_Form* form, Xe_WString frameId, Xe_WString initialUrl, int left, int top,
                    int width, int height, Xe_WString align, int index, int subIndex,
                    Xe_WString style, Xe_Variant& result) override;
    LONG OnAddFrameEx(Xe_Form* form, Xe_WString frameId, Xe_WString startUrl, Xe_WString sessionUrl,
                      Xe_WString initialUrl, int left, int top, int width, int height,
                      Xe_WString align, int index, int subIndex, Xe_WString style,
                      Xe_Variant& result) override;

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

private:
    IDispatch* Self() { return GetIDispatch(FALSE); }
    void FireElement(DISPID event, const Xe_DOMElement* element);
    // A message of the catalogue with one argument, raised as the application's error.
    static void RaiseError(Xe_PlatformGlobal* global, int code, const Xe_WString& argument, int line);
};

// The form control's property page: an empty page on dialog 200 ("General").
class CKestrovaXPropPage : public COlePropertyPage {
    DECLARE_DYNCREATE(CKestrovaXPropPage)

public:
    CKestrovaXPropPage();

    DECLARE_OLECREATE_EX(CKestrovaXPropPage)
};

// The version the controls persist (1.0).
inline constexpr DWORD kKestrovaControlVersion = 0x10000;

// The per-user registration of a control class of the module (type name, toolbox
// bitmap, apartment threading, miscellaneous status, library 1.0), marked safe for
// scripting and for initialisation; with bRegister FALSE the class is removed.
BOOL XeUpdateControlRegistry(COleObjectFactory& factory, BOOL bRegister, UINT typeName, UINT bitmap,
                             DWORD misc);
// The first control window of the process sets the module up.
void XeSetUpControlModule();
// A picture over a bitmap that stays its maker's (one reference), or null.
IPictureDisp* XeBitmapPicture(HBITMAP bitmap);
// A picture's bitmap handle: its handle property as a 16-, 32- or 64-bit integer (the
// handle is pointer-sized here). FALSE when the property cannot be read as one.
BOOL XePictureHandle(LPDISPATCH picture, HBITMAP& bitmap);
