// The module's two controls and the form control's property page: their identity,
// registration and creation. The form control (CKestrovaXCtrl) shows one form of an
// application; the application control (CKestrovaPCtrl) owns applications for a
// multi-window host and shows none.
#pragma once

#include <xeport/mfcctl.h>

#include "hosts/KestrovaX/KestrovaXCtrl.h"
#include "hosts/KestrovaX/KestrovaXForwarding.h"

class CKestrovaPCtrl : public COleControl, public Xe_HostEventForwarder {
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

    // ---- the platform's notifications the control handles itself (the rest:
    // Xe_HostEventForwarder)
    XE_HOST_CONTROL_OVERRIDES

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

private:
    IDispatch* Self() { return GetIDispatch(FALSE); }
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
