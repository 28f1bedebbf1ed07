// Typed calls on the single-form module's controls and objects, which the desktop
// program reaches only through IDispatch by dispatch identifier: the application
// control (CKestrovaP), a form control (CKestrovaX), the XML element objects the
// application control hands out (CXeAxDomDriver) and its pictures
// (CXePictureDriver). A failing call throws COleDispatchException; nothing here
// catches it.
#pragma once

#include <string>

#include <xeport/mfc.h>
#include <xeport/mfcdriver.h>

// An XML element object; a driver made over a returned object releases it.
class CXeAxDomDriver : public COleDispatchDriver {
public:
    CXeAxDomDriver() = default;
    explicit CXeAxDomDriver(LPDISPATCH dispatch, BOOL autoRelease = TRUE)
        : COleDispatchDriver(dispatch, autoRelease) {}

    std::u16string GetTagName();
    LONG GetElementCount();
    // "" for a missing attribute.
    std::u16string GetNamedAttribute(LPCWSTR id);
    // The child element (one reference, the caller's), to be wrapped in a driver.
    LPDISPATCH GetElement(LONG index);
};

// A picture of the application control; it stays the control's, handed back with
// CKestrovaP::DestroyBitmap.
class CXePictureDriver : public COleDispatchDriver {
public:
    CXePictureDriver() = default;
    explicit CXePictureDriver(LPDISPATCH dispatch, BOOL autoRelease = TRUE)
        : COleDispatchDriver(dispatch, autoRelease) {}
    // The picture's bitmap handle (null when it gives none).
    HBITMAP GetHandle();
};

// The application control's window (control id 1001 in the main frame).
class CKestrovaP : public CWnd {
    DECLARE_DYNCREATE(CKestrovaP)

public:
    LPDISPATCH GetConnectionGroupInfo(LPCWSTR startXml);
    // A driver over the picture (its reference the driver's), empty for none.
    CXePictureDriver CreateBitmap(LPCWSTR startXml, LPCWSTR imageId);
    BOOL DestroyBitmap(LPCWSTR startXml, LPDISPATCH picture);
    LPDISPATCH GetMenu(LPCWSTR startXml);
    BOOL CallScript(LPCWSTR startXml, LPCWSTR expression);
    void AddChildForm(LPCWSTR startXml, LONG formNumber);
    void InitSession(LPCWSTR startXml, LONG session);
    void CloseSession(LPCWSTR startXml);
    BOOL SetGlobalVariableValue(LPCWSTR startXml, LPCWSTR id, LPCWSTR value);
    std::u16string GetGlobalVariableValue(LPCWSTR startXml, LPCWSTR id);
    BOOL Exit(LPCWSTR startXml);
    BOOL IsLoadedPlatformGlobal(LPCWSTR key, LPCWSTR startXml);
    std::u16string GetStartXML(LPCWSTR key);
    BOOL BeforeExit(LPCWSTR startXml);
    void CallEvent(LPCWSTR startXml, LPCWSTR eventName, const VARIANT& argument);
    LPUNKNOWN GetPlatformOleControl();
};

// A form control's window (control id 1000 in a child window, dialog or bar).
class CKestrovaX : public CWnd {
    DECLARE_DYNCREATE(CKestrovaX)

public:
    // The form control's class ("KestrovaX.KestrovaX330UCtrl.1").
    static constexpr CLSID kClassId = {0xEC3500BB, 0x63AF, 0x45E4, {0x9C, 0xBE, 0xC1, 0x26, 0xC7, 0x7A, 0x28, 0xB5}};
    void SetKey(LPCWSTR value);
    std::u16string GetStartXML();
    void SetStartXML(LPCWSTR value);
    void SetInitURL(LPCWSTR value);
    void SetScriptPath(LPCWSTR value);
    void SetComponentPath(LPCWSTR value);
    void SetRealMode(BOOL value);
    // The caller clears the variant.
    VARIANT GetRetValue();
    void SetSessionURL(LPCWSTR value);
    void SetAutoSize(BOOL value);
    void SetSessionWindow(BOOL value);
    void SetEnableScroll(BOOL value);
    void SetID(LPCWSTR value);
    void SetSiteKey(LPCWSTR value);
    void SetInitBKText(LPCWSTR value);
    void SetSDI(BOOL value);
    void SetIPlatformGlobal(LPUNKNOWN value);
    void SetExeValue(LPCWSTR value);

    void DoRun();
    std::u16string GetSelectedURL();
    std::u16string GetSelectedSource();
    void Reload();
    LONG SetVariable(LPCWSTR arguments);
    LONG GetFormNo();
    void AddChildForm(LONG formNumber);
    BOOL CallScript(LPCWSTR expression);
    BOOL IsDestroyWindow();
    void ResetPosition();
    std::u16string GetIconPath();
    void SetActivate(BOOL activate);
    void SetMDIStatus(LPCWSTR status);
    // result may be null: the member then gets an empty variant to write to.
    void CallEvent(LPCWSTR eventName, const VARIANT& argument, VARIANT* result);
    std::u16string GetDescription();
    void SetFormOpenType(LPCWSTR openType);
};
