// The multi-window host control CKestrovaSXCtrl: the control by which a web page
// runs the desktop program's whole host frame inside its rectangle. The page sets
// the start properties and calls DoRun, which hands them to the module's
// application object, runs its start and lets the control's template make the
// document, the main frame (which starts the platform through its application
// control) and the view. From then on the methods reach the main frame and the
// application control; with no frame they answer FALSE, "", null or nothing.
//
// Before DoRun, and in pictures containers draw of it, the control shows its
// background text, or, while a running container draws the content, the QuickTabs
// face. Each property and method handler runs in the module's state.
#pragma once

#include <xeport/mfcctl.h>

#include <string>

#include "XeBaseLib/Xe_WString.h"
#include "XeClassLib/Xe_MsgCodes.h"
#include "XeClassLib/Xe_Variant.h"
#include "hosts/KestrovaMX330/ActiveXOleControl.h"
#include "hosts/KestrovaX/XeQuickTabs.h"

class CMainFrame;

// The code PlatformError carries when the application control refuses to let a
// picture go.
constexpr LONG kXeDestroyBitmapFailed = XE_MSG_IMAGE_DELETE;

class CKestrovaSXCtrl : public CActiveXOleControl {
    DECLARE_DYNCREATE(CKestrovaSXCtrl)

public:
    CKestrovaSXCtrl();
    ~CKestrovaSXCtrl() override;

    DWORD GetControlFlags() override;
    // Version 1.0 (older converted), the start properties, then the QuickTabs texts
    // through their setters.
    void DoPropExchange(CPropExchange* px) override;
    // The one template of the multi-window frame (resource 128).
    BOOL InitDocTemplates() override;
    void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) override;
    BOOL OnSetObjectRects(LPCRECT position, LPCRECT clip) override;

    // The hosted frame as the main frame, null without one.
    CMainFrame* GetMainFrame() const;
    BOOL IsContainerDrawing() const { return m_bDrawingContent; }
    const XeQuickTabs& QuickTabs() const { return m_quickTabs; }
    void FirePlatformError(LONG code, const Xe_WString& message);

    DECLARE_OLECREATE_EX(CKestrovaSXCtrl)
    DECLARE_OLETYPELIB(CKestrovaSXCtrl)
    DECLARE_PROPPAGEIDS(CKestrovaSXCtrl)
    DECLARE_OLECTLTYPE(CKestrovaSXCtrl)

    // ---- properties (dispatch identifiers 1 to 16)
    std::u16string GetKey();
    void SetKey(LPCOLESTR value);
    std::u16string GetScriptPath();
    void SetScriptPath(LPCOLESTR value);
    std::u16string GetComponentPath();
    void SetComponentPath(LPCOLESTR value);
    std::u16string GetStartXML();
    void SetStartXML(LPCOLESTR value);
    std::u16string GetInitURL();
    void SetInitURL(LPCOLESTR value);
    std::u16string GetStartImage();
    void SetStartImage(LPCOLESTR value);
    std::u16string GetSiteKey();
    void SetSiteKey(LPCOLESTR value);
    BOOL GetIEHandleFlag();
    void SetIEHandleFlag(BOOL value);
    std::u16string GetInitBKText();
    void SetInitBKText(LPCOLESTR value);
    BOOL GetIECloseFlag();
    void SetIECloseFlag(BOOL value);
    VARIANT GetIERetValue();
    void SetIERetValue(const VARIANT& value);
    std::u16string GetQuickTabsImage();
    void SetQuickTabsImage(LPCOLESTR value);
    std::u16string GetQuickTabsImageLayout();
    void SetQuickTabsImageLayout(LPCOLESTR value);
    std::u16string GetQuickTabsText();
    void SetQuickTabsText(LPCOLESTR value);
    std::u16string GetQuickTabsTextAlign();
    void SetQuickTabsTextAlign(LPCOLESTR value);
    std::u16string GetQuickTabsTextFont();
    void SetQuickTabsTextFont(LPCOLESTR value);

    // ---- methods (dispatch identifiers 17 to 31)
    void DoRun();
    LPDISPATCH CreateBitmap(LPCOLESTR mainPath, LPCOLESTR imageId);
    BOOL DestroyBitmap(LPCOLESTR mainPath, LPDISPATCH picture);
    BOOL CallScript(LPCOLESTR mainPath, LPCOLESTR expression);
    void NewWindow(LPCOLESTR id, LPCOLESTR url, LPCOLESTR argument, LPCOLESTR width, LPCOLESTR height,
                   LPCOLESTR openStyle, LPCOLESTR left, LPCOLESTR top);
    void NewWindowEx(LPCOLESTR id, LPCOLESTR mainPath, LPCOLESTR sessionUrl, LPCOLESTR url,
                     LPCOLESTR argument, LPCOLESTR width, LPCOLESTR height, LPCOLESTR openStyle,
                     LPCOLESTR left, LPCOLESTR top);
    void InitSession(LPCOLESTR startXml, LONG sessionFlag);
    BOOL Exit(LPCOLESTR startXml);
    void CloseSession(LPCOLESTR startXml);
    BOOL IsLoadedPlatformGlobal(LPCOLESTR key, LPCOLESTR startXml);
    BOOL SetGlobalVariableValue(LPCOLESTR startXml, LPCOLESTR id, LPCOLESTR value);
    std::u16string GetGlobalVariableValue(LPCOLESTR startXml, LPCOLESTR id);
    LONG ReservedMethod(LPCOLESTR method, const VARIANT& args, VARIANT* result);
    LPUNKNOWN GetPlatformOleControl();
    BOOL ShowMenuBar(BOOL show);

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    // The active child's caption follows the keyboard focus on every idle tick
    // while no visual theme draws it.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The view object: the class library's, with the content flag set while a
    // container draws the content.
    LPUNKNOWN GetInterfaceHook(REFIID iid) override;

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

private:
    // The application control of the main frame, null without a frame or before it
    // was made.
    class CKestrovaP* AppControl() const;

    Xe_WString m_strKey, m_strStartXML, m_strInitURL, m_strScriptPath, m_strComponentPath,
        m_strStartImage, m_strSiteKey, m_strInitBKText;
    int m_bWindowCreated = 0;
    BOOL m_bIECloseFlag = FALSE;
    BOOL m_bIEHandleFlag = FALSE;
    BOOL m_bDrawingContent = FALSE;
    Xe_Variant m_varIERetValue;
    XeQuickTabs m_quickTabs{this};
    int m_bChildCaptionActive = 0;
    XeContentViewObject m_xViewObject{this, &m_bDrawingContent};
};

class CKestrovaSXPropPage : public COlePropertyPage {
    DECLARE_DYNCREATE(CKestrovaSXPropPage)

public:
    CKestrovaSXPropPage();

    DECLARE_OLECREATE_EX(CKestrovaSXPropPage)
};

// The module's type library: the dispatch and event interfaces and the coclass.
HRESULT XeBuildKestrovaMXTypeLib(ITypeLib** out);
