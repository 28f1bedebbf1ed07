// The form control CKestrovaXCtrl: the ActiveX control through which a web page or a
// host program starts an application and shows one form of it. The host sets the
// properties (start document, key, paths, flags), calls DoRun and then hears the
// platform's requests as events. The control keeps its properties, saves and restores
// them, starts the platform with its top form, offers the methods hosts call by
// dispatch identifier, and answers the platform as its host event handler.
#pragma once

#include <xeport/mfcctl.h>

#include <string>

#include "hosts/KestrovaX/KestrovaXForwarding.h"
#include "hosts/KestrovaX/KestrovaXPaths.h"
#include "hosts/KestrovaX/XeQuickTabs.h"
#include "hosts/KestrovaX/Xe_PlatformEventOverrides.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class CKestrovaXCtrl;
class Xe_Container;
class Xe_KestrovaForm;
class Xe_PlatformGlobal;

// The hosted ActiveX control around the focused window below stop (a control or a
// dialog window) is offered the message: 1 when it took it, -1 when it did not, 0 when
// there is none; its window in *found.
int XeHostedAccelerator(HWND stop, MSG* msg, HWND* found);

// Posted to the control window when the application exits: the form goes.
#define XE_WM_KESTROVAX_RELEASEFORM 0x709

class CKestrovaXCtrl : public COleControl, public Xe_HostEventForwarder, public Xe_KestrovaPaths {
    DECLARE_DYNCREATE(CKestrovaXCtrl)

public:
    CKestrovaXCtrl();
    ~CKestrovaXCtrl() override;

    DWORD GetControlFlags() override;
    // The persisted properties, in their order: see the source.
    void DoPropExchange(CPropExchange* px) override;
    // ReservedEvent (41) with the three values.
    virtual void FireReservedEvent(LPCWSTR eventName, const VARIANT& args, VARIANT* result);

    DECLARE_OLECREATE_EX(CKestrovaXCtrl)
    DECLARE_OLETYPELIB(CKestrovaXCtrl)
    DECLARE_PROPPAGEIDS(CKestrovaXCtrl)
    DECLARE_OLECTLTYPE(CKestrovaXCtrl)

public:
    // ---- start and teardown
    // Starts the platform when the window exists; before, the start waits for it.
    void DoRun();
    // The start: paths and settings completed from the registry, the platform global
    // found or made and initialised, the top form made in the control window and the
    // start document asked for. replace TRUE makes a new platform global.
    void StartPlatform(BOOL replace);
    // A value of the runtime's settings key followed by the sub-key; 1 when it exists.
    static int ReadSettingValue(const Xe_WString& subKey, const WCHAR* name, Xe_Variant& value);
    // The cache folder of "CacheDir" in "Settings", else the temporary folder's
    // "Pellmora/Kestrova330U/Cache/"; outside real mode "DevCache/" joined to it.
    Xe_WString GetCacheFolder();
    // The form and its registrations go; the picture's bitmap too.
    void ReleaseForm();
    // The registry sub-key and host key: Key, or the site name, "_" and Key.
    Xe_WString InstanceName() const;
    // 1 when the client site belongs to an HTML document (asked once).
    int IsInHtmlDocument();

    // ---- what the form and its window raise through the control
    void FireStatusTextChange(const Xe_WString& text);
    void FireCurrentPoint(LONG x, LONG y);
    void FireRButtonDown(LONG flags, LONG x, LONG y);
    void FireRButtonUp(LONG flags, LONG x, LONG y);
    void FireActivate();
    void FireVisible(BOOL show);
    void FireLButtonDown(LONG flags, LONG x, LONG y);

    // The site name a site key decodes to: its Base64 bytes read as UTF-16 text, up to a
    // NUL or half the byte count.
    static Xe_WString DecodeSiteKey(const Xe_WString& siteKey);

    Xe_KestrovaForm* GetForm() const { return m_pForm; }
    Xe_PlatformGlobal* GetPlatformGlobal() const { return m_pPlatformGlobal; }
    const Xe_WString& GetSiteName() const { return m_strSiteName; }
    const Xe_WString& GetCacheFolderText() const { return m_strCacheFolder; }
    DWORD GetPictureLayout() const { return m_quickTabs.m_nLayout; }
    DWORD GetTextAlign() const { return m_quickTabs.m_nAlign; }
    const Xe_FontInfo& GetTextFont() const { return m_quickTabs.m_font; }
    LONG GetPendingDownloads() const { return m_quickTabs.m_nPending; }
    HBITMAP GetPictureBitmap() const { return m_quickTabs.m_picture.GetBitmap(); }

    // ---- the window as its container and its user meet it
    // Keys and clicks between the container, the form and its hosted controls: see
    // the source. TRUE when the control consumed the message.
    BOOL PreTranslateMessage(MSG* msg) override;
    // The container-drawn QuickTabs face, else the initial text centred.
    void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) override;
    BOOL OnSetObjectRects(LPCRECT position, LPCRECT clip) override;
    // The user-interface activation verb keeps the focus where the form had it.
    BOOL OnDoVerb(LONG verb, LPMSG msg, HWND parent, LPCRECT rect) override;
    // The module's message hook: modeless platform dialogs see their queued messages
    // before the container's loop dispatches them.
    static LRESULT CALLBACK MessageHook(int code, WPARAM wParam, LPARAM lParam);
    // The hosted ActiveX control around the focused window below this control: 1 when
    // it took the key, -1 when it did not, 0 when there is none; its window in *found.
    int TranslateHostedAccelerator(MSG* msg, HWND* found);
    BOOL IsContainerDrawing() const { return m_bContainerDrawing; }
    void SetCapture(BOOL capture) { m_bCapture = capture; }
    void SetBusy(BOOL busy) { m_bBusy = busy; }
    // ---- the host's window requests, raised for a container of this control's
    // chain (its own form or a platform dialog's): the selected context becomes the
    // container and the event fires. TRUE when the host set the handled flag.
    BOOL RaiseOpen(Xe_Container* context, const Xe_WString& url, const Xe_WString& argument, int width,
                   int height, const Xe_WString& openStyle, int left, int top, LONG* hostResult);
    BOOL RaiseDialog(Xe_Container* context, const Xe_WString& url, const Xe_WString& argument, int width,
                     int height, const Xe_WString& openStyle, int left, int top, VARIANT* answer);
    // The handled flag's answer: 0 handled, -1 not; result the host's value.
    LONG RaiseNewWindow(Xe_Container* context, const Xe_WString& windowId, const Xe_WString& url,
                        const Xe_WString& argument, int width, int height, const Xe_WString& openStyle,
                        int left, int top, Xe_Variant& result);
    void RaiseArrangeWindow(Xe_Container* context, const Xe_WString& arrangeStyle);
    void RaiseEnableMenuItem(Xe_Container* context, const Xe_WString& itemId, int enabled);
    BOOL WantsAllKeys() const { return m_bWantAllKeys; }
    // An alert's text as a box shows it: at most 4096 characters, then "...".
    static Xe_WString AlertText(const Xe_WString& message);
    // The icons of the windows the control opens itself: the resource file the
    // "Resource" setting of the instance names, read again for each window.
    void ReadWindowIcons();

    // ---- the platform's notifications the control handles itself or with steps of
    // its own (the rest: Xe_HostEventForwarder)
    void OnLoadCompleted(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) override;
    void OnNavigateComplete(Xe_WString kind, Xe_WString url, Xe_WString resolvedUrl) override;
    void OnExitApplication() override;
    void OnAddLog(Xe_WString text, int kind) override;
    XE_HOST_CONTROL_OVERRIDES

protected:
    // The host's answers to the forwarded window requests are for the application.
    void BeforeHostRequest() override;

public:
protected:
    // ---- properties (dispatch identifiers 1 to 30, 62)
    std::u16string GetKey();
    void SetKey(LPCOLESTR value);
    std::u16string GetStartXML();
    void SetStartXML(LPCOLESTR value);
    std::u16string GetInitURL();
    void SetInitURL(LPCOLESTR value);
    std::u16string GetScriptPath();
    void SetScriptPath(LPCOLESTR value);
    LONG GetHostHWnd();
    void SetHostHWnd(LONG value);
    std::u16string GetComponentPath();
    void SetComponentPath(LPCOLESTR value);
    BOOL GetRedrawFlag();
    void SetRedrawFlag(BOOL value);
    short GetConnectRetry();
    void SetConnectRetry(short value);
    short GetWaitTimeInterval();
    void SetWaitTimeInterval(short value);
    BOOL GetRealMode();
    void SetRealMode(BOOL value);
    BOOL GetTraceMode();
    void SetTraceMode(BOOL value);
    VARIANT GetRetValue();
    std::u16string GetSessionURL();
    void SetSessionURL(LPCOLESTR value);
    BOOL GetAutoSize();
    void SetAutoSize(BOOL value);
    BOOL GetSessionWindow();
    void SetSessionWindow(BOOL value);
    BOOL GetEnableScroll();
    void SetEnableScroll(BOOL value);
    std::u16string GetID();
    void SetID(LPCOLESTR value);
    std::u16string GetSiteKey();
    void SetSiteKey(LPCOLESTR value);
    BOOL GetWantAllKeys();
    void SetWantAllKeys(BOOL value);
    BOOL GetIEHandleFlag();
    void SetIEHandleFlag(BOOL value);
    std::u16string GetInitBKText();
    void SetInitBKText(LPCOLESTR value);
    BOOL GetIECloseFlag();
    void SetIECloseFlag(BOOL value);
    VARIANT GetIERetValue();
    void SetIERetValue(const VARIANT& value);
    void SetSDI(BOOL value);
    LPUNKNOWN GetIPlatformGlobal();
    void SetIPlatformGlobal(LPUNKNOWN value);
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
    BSTR GetExeValue();
    void SetExeValue(LPCOLESTR value);

    // ---- methods (dispatch identifiers 31 to 61, -552)
    BOOL SetGlobalVariableValue(LPCOLESTR id, LPCOLESTR value);
    std::u16string GetGlobalVariableValue(LPCOLESTR id);
    std::u16string GetSelectedURL();
    std::u16string GetSelectedSource();
    void Stop();
    void Reload();
    LONG SetVariable(LPCOLESTR argument);
    LONG GetFormNo();
    void SetParentForm(LONG number);
    void AddChildForm(LONG number);
    LONG GetWidth();
    LONG GetHeight();
    BOOL CallScript(LPCOLESTR expression);
    BOOL IsDestroyWindow();
    BOOL Close();
    void ResetPosition();
    BOOL IsSessionSuccess();
    LPDISPATCH CreateBitmap(LPCOLESTR imageId);
    BOOL DestroyBitmap(LPDISPATCH picture);
    std::u16string GetIconPath();
    void SetActivate(BOOL activate);
    LONG GetColorValue(LPCOLESTR color, BOOL rgb);
    BOOL Exit();
    LONG GetDialogClientAreaAdjustWidth(BOOL title, BOOL menu, BOOL statusBar);
    LONG GetDialogClientAreaAdjustHeight(BOOL title, BOOL menu, BOOL statusBar);
    void SetMDIStatus(LPCOLESTR status);
    void CallEvent(LPCOLESTR eventName, const VARIANT& args, VARIANT* result);
    std::u16string GetDescription();
    LONG ReservedMethod(LPCOLESTR method, const VARIANT& args, VARIANT* result);
    void SetFormOpenType(LPCOLESTR openType);
    void AboutBox();

    // ---- the window
    int OnCreate(LPCREATESTRUCTW cs);
    void OnDestroy();
    LRESULT OnReleaseForm(WPARAM wParam, LPARAM lParam);
    // WM_CLOSE and WM_COPYDATA go to the system's default procedure, past the class
    // library.
    LRESULT OnToDefaultProc(WPARAM wParam, LPARAM lParam);
    void OnSetFocus(HWND old);
    UINT OnGetDlgCode();
    LRESULT OnWindowPosChanged(WPARAM wParam, LPARAM lParam);
    void OnShowWindow(BOOL show, UINT status);
    BOOL OnSetCursor(HWND hwnd, UINT hitTest, UINT message);
    // The view object: the class library's, with the container-drawing flag set while
    // a container draws the content.
    LPUNKNOWN GetInterfaceHook(REFIID iid) override;

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

private:
    // Keyboard routing of PreTranslateMessage, past the early cases.
    int RouteKeyDown(MSG* msg, bool locked, bool inGrid);
    // The class library's own pre-translation when the message is for the control
    // window, else the walk from the form window.
    BOOL PassMessage(MSG* msg);
    // The QuickTabs face a container draws.
    void DrawQuickTabs(HDC dc, const RECT& bounds);

    XeContentViewObject m_xViewObject{this, &m_bContainerDrawing};
    // The context the selected-context walk ends at; null without one.
    Xe_Container* SelectedWalk() const;
    IDispatch* Self();
    // The host's events behind the platform's requests: see the source.
    void SizeTopForm();
    int AskPermission(DISPID event);
    void WriteTrace(const Xe_WString& text);
    void SelectContext(Xe_Container* context);
    int Box(const Xe_WString& text, UINT type);

    // 1. the running application whose form this control shows (the manager's)
    Xe_PlatformGlobal* m_pPlatformGlobal = nullptr;
    // 2.
    Xe_WString m_strKey, m_strComponentPath, m_strInitURL, m_strScriptPath, m_strStartXML,
        m_strSessionURL;
    // 3. - 6.
    Xe_WString m_strInitBKText;
    Xe_WString m_strExeValue;
    Xe_WString m_strCacheFolder;
    Xe_WString m_strID;
    // 7. -1 until set
    short m_nConnectRetry = -1;
    short m_nWaitTimeInterval = -1;
    // 8.
    BOOL m_bRedraw = TRUE;
    BOOL m_bTraceMode = TRUE;
    BOOL m_bRealMode = TRUE;
    // 9. owned; made by the start, gone with the window
    Xe_KestrovaForm* m_pForm = nullptr;
    // 10. - 13.
    HWND m_hHostHWnd = nullptr;
    BOOL m_bCreated = FALSE;
    BOOL m_bAutoSize = TRUE;
    BOOL m_bSessionWindow = TRUE;
    BOOL m_bEnableScroll = TRUE;
    BOOL m_bRunPending = FALSE;
    // 14. the resize guard: 0 idle, 2 while FormSize is fired, 3 while a position
    // change is handled
    BOOL m_bIEHandleFlag = FALSE;
    int m_nResizeGuard = 0;
    // 15. the text as set, and the site name it decodes to
    Xe_WString m_strSiteKey;
    Xe_WString m_strSiteName;
    // 16. - 19.
    BOOL m_bWantAllKeys = FALSE;
    BOOL m_bIECloseFlag = FALSE;
    BOOL m_bSDI = TRUE;
    Xe_Variant m_varIERetValue;
    int m_nInHtmlDocument = -1; // -1 not asked yet
    BOOL m_bContainerDrawing = FALSE;
    // 20. - 22.
    XeQuickTabs m_quickTabs{this};
    // 25. - 27.
    BOOL m_bCtrlEnterDown = FALSE;
    BOOL m_bSyntheticKeyUp = FALSE;
    BOOL m_bBusy = FALSE;
    BOOL m_bCapture = FALSE;
    // The application control that owns the applications of this control's host;
    // compared by value, never called.
    void* m_pOwnerToken = nullptr;
    // The control's window is in the module's count of control windows.
    BOOL m_bWindowCounted = FALSE;
};
