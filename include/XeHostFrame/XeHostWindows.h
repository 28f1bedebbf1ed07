// The windows of the desktop program that host a form control or list the open
// ones: the child window of the list view, the platform dialog (also the start-up
// window), the docking form bar, the window list and the About dialog.
#pragma once

#include <xeport/mfcctrl.h>
#include <xeport/mfcframe.h>
#include <xeport/olectl.h>

#include "XeHostFrame/XeControlDrivers.h"
#include "XeHostFrame/XeDescriptions.h"
#include "XeHostFrame/XeLinkLabels.h"
#include "XeHostFrame/XeMenus.h"
#include "XeHostFrame/XeSizingControlBar.h"
#include "XeHostFrame/XeStatusProgress.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class CMainFrame;
class Xe_PlatformDialog;

class CKestrovaSView;

// One window of the multi-window frame showing one form, a child of the list view;
// it deletes itself once its window is gone.
class Xe_ChildDialog : public CDialog {
    DECLARE_DYNAMIC(Xe_ChildDialog)

public:
    Xe_ChildDialog();
    explicit Xe_ChildDialog(CWnd* parent);
    ~Xe_ChildDialog() override;

    BOOL Create(UINT templateId, CWnd* parent = nullptr) override;
    BOOL OnInitDialog() override;
    // Enter and Escape never end the window.
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // The form control's events (control id 1000) arrive here.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    // 1 maximized, 0 minimized, 2 normal, from the window's style.
    int GetWindowState() const;
    // 1 for a fixed frame: no sizing or maximizing; else the overlapped frame. 1.
    int SetFixedFrame(int fixed);
    // Applies the description and starts the form for the shortcut entry.
    void OpenForm(XeICon* shortcut, const XeForm& form);
    void ShowCaption(int show);
    void UpdateWindowState();
    void RefreshFrameTitle();
    void NotifyWindowState(const WCHAR* state);
    XeICon* GetShortcut() const { return m_pShortcut; }
    // TRUE when every modeless dialog of the form agrees to close.
    BOOL CanCloseDialogs();
    void EndModalDialog();
    // The view, the frame and the frame's mode; null or multi-window without them.
    CKestrovaSView* GetView() const;
    CMainFrame* GetFrame() const;
    int IsMultiWindow() const;

    int m_nSavedState = 2;
    int m_nLeft = -1, m_nTop = -1;
    CMenuEx* m_pWindowMenu = nullptr; // owned by the menu
    CStatusBar m_statusBar;
    HICON m_hSmallIcon = nullptr;
    CKestrovaX m_formControl;
    Xe_PtrList m_dialogWindows;
    int m_bCenterV = 0, m_bCenterH = 0;
    CProgressBar m_progress;
    int m_nTick = 0, m_nTicksPerStep = 1, m_nBusy = 0;
    XeICon* m_pShortcut = nullptr; // not owned
    Xe_PlatformDialog* m_pModal = nullptr;
    int m_nState = 2;
    Xe_MenuHandler m_menuHandler;
    Xe_Menu m_menu;
    CXeAxDomDriver m_menuElement;
    XeForm m_form; // owned copy
    int m_bCommandRefused = 0;

protected:
    DECLARE_MESSAGE_MAP()
    void PostNcDestroy() override;
    void ApplyFormStyle();
    void LoadWindowIcon();
    BOOL CreateFormControl();
    // FALSE when the form's script refused the command.
    BOOL FireSysCommand(const WCHAR* command);
    BOOL BuildMenu(LPDISPATCH element);
    void ResizeFormControl();
    void OnFormEvent(AFX_EVENT* event);
    void OnFormSize(int width, int height, VARIANT_BOOL* cancel);
    void OnOpenDialog(const WCHAR* url, const VARIANT& argument, const WCHAR* style, int left, int top,
                      int width, int height, LONG* result, VARIANT* modalResult, BOOL modal);
    void OnNavigateComplete(const WCHAR* requestId);
    void OnLoadCompleted(const WCHAR* requestId);
    void OnCommunication(BOOL start);
    void OnChangedGlobalInfo(const WCHAR* type, const WCHAR* value);
    void OnVisible(BOOL show);
    void OnFormMenu(LPDISPATCH element);
    void OnContextMenu(int x, int y);
    void OnDrag(int x, int y);
    void OnActivateEvent();
    BOOL GetPosition(const WCHAR* name, LONG* value);
    void SetPosition(const WCHAR* name, LONG value);
    void SetWindowPosition(int left, int top, int width, int height);
    void SetTitle(const WCHAR* title);

    void OnSysCommand(UINT id, LPARAM lParam);
    void OnClose();
    void OnMove(int x, int y);
    void OnSize(UINT type, int cx, int cy);
    void OnActivate(UINT state, HWND other, BOOL minimized);
    void OnDestroy();
    BOOL OnEraseBkgnd(HDC dc);
    void OnSetFocus(HWND old);
    void OnNcPaint();
    int OnMouseActivate(HWND desktop, UINT hitTest, UINT message);
    LRESULT OnNcHitTest(POINT screen);
    void OnTimer(UINT_PTR id);
    LRESULT OnNcCalcSizeMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetMinMaxInfoMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseProgram(WPARAM wParam, LPARAM lParam);
    LRESULT OnReloadMenu(WPARAM wParam, LPARAM lParam);
    LRESULT OnDialogDestroyed(WPARAM wParam, LPARAM lParam);
    void OnReload();
    void OnIgnoredCommand();
};

// The start image of the start-up window: the program's bitmap "IDB_STARTUP" or
// a picture file, centred on the screen.
struct Xe_StartImage {
    Xe_StartImage() = default;
    Xe_StartImage(const Xe_StartImage&) = delete;
    Xe_StartImage& operator=(const Xe_StartImage&) = delete;
    ~Xe_StartImage();

    // An empty path loads the program's bitmap, any other a picture file (relative
    // to the current folder without a ":"); a file that cannot be loaded leaves no
    // picture, a size of 0 x 0 and no offsets. TRUE when there is something to paint.
    BOOL Load(const WCHAR* path);
    void Paint(HDC dc);

    LONG m_nHimetricWidth = 0, m_nHimetricHeight = 0;
    IPicture* m_pPicture = nullptr;
    int m_bOwnsBitmap = 0;
    Xe_WString m_strPath;
    int m_nWidth = 0, m_nHeight = 0;
    HBITMAP m_hBitmap = nullptr;
    int m_nOffsetX = 0, m_nOffsetY = 0;
};

// The window of a form opened as a pop-up (modeless, for the script's Open) or as
// a modal dialog (the script's Dialog), hosting one form control; in start mode the
// main frame's start-up window showing the start image.
class Xe_PlatformDialog : public CDialog {
public:
    // parentObject: the window object of the opener (null for none).
    explicit Xe_PlatformDialog(CWnd* parentObject = nullptr);
    ~Xe_PlatformDialog() override;

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    // Modeless: the window of template 133 under parent.
    BOOL Create(UINT templateId, CWnd* parent = nullptr) override;
    BOOL OnInitDialog() override;
    // Enter and Escape never end the window; the form decides.
    void OnOK() override;
    void OnCancel() override;

    // The open-style text of the Open or Dialog call; always 1.
    int ParseOptions(const WCHAR* text);
    void SetOption(const Xe_WString& name, const Xe_WString& value);
    // TRUE when every modeless window opened from this one agrees to close.
    BOOL CanCloseDialogs();
    // What the frame adds to a client size.
    void GetFrameAdjust(int& dx, int& dy) const;
    // Places the window for a client size (-1 keeps that side).
    void PlaceWindow(int width, int height);
    void FitControl();
    // Sets up a dialog this one opens from its form (Open and Dialog events).
    void PrepareChild(Xe_PlatformDialog& child, const WCHAR* url, const VARIANT& argument,
                      const WCHAR* style, int left, int top, int width, int height, int modal);

    CKestrovaX m_formControl;
    CKestrovaX* m_pOpener = nullptr;
    Xe_Variant m_argument;
    Xe_WString m_strURL;
    int m_nWidth = -1, m_nHeight = -1;
    int m_nLeft = -1, m_nTop = -1;
    int m_bCloseFlag = 1;
    int m_bModal = 1;
    int m_bTitle = 1;
    int m_bStatusBar = 0;
    int m_nWinLevel = 0;
    int m_bBorder = 1;
    int m_bAutoSize = 1;
    int m_bResize = 0;
    int m_bStartMode = 0;
    int m_bTaskbar = 0;
    int m_bSession = 1;
    Xe_WString m_strStartXML;
    int m_bScroll = 0;
    Xe_WString m_strStartXMLOption;
    Xe_Variant m_retValue;
    int m_bFrameDialog = 0;
    CMainFrame* m_pFrame = nullptr; // not owned
    Xe_StartImage m_startImage;
    Xe_PtrList m_dialogWindows;
    int m_bCenterV = 0, m_bCenterH = 0;
    int m_bRestore = 1;
    CStatusBar m_statusBar;
    HICON m_hIcon = nullptr;
    int m_bNoMove = 0;
    CProgressBar m_progress;
    int m_nTick = 0, m_nTicksPerStep = 1, m_nBusy = 0;
    int m_bExitRequested = 0;
    // The opener's window object and its window, checked before it is used: it may
    // have gone while this window lived.
    CWnd* m_pParentObject = nullptr;
    HWND m_hParentObject = nullptr;
    // Set while the form control translates a message: the control's walk of the
    // pre-translate chain may come back up through this window.
    int m_bTranslating = 0;

protected:
    DECLARE_MESSAGE_MAP()
    void PostNcDestroy() override;
    LRESULT OnCloseRequest(WPARAM result, LPARAM);
    LRESULT OnDialogGone(WPARAM, LPARAM hwnd);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    void OnDestroy();
    UINT OnGetDlgCode();
    LRESULT OnWindowPosChanged(WPARAM, LPARAM);
    LRESULT OnActivateMsg(WPARAM state, LPARAM);
    void OnClose();
    void OnTimer(UINT_PTR id);
    BOOL OnCopyData(HWND from, COPYDATASTRUCT* data);
    void OnReload();
    void OnNothing() {}
    // The form control's events by dispatch identifier.
    void OnFormEvent(DISPID id, DISPPARAMS* params);
    // The window the dialog answers to: the opener's while it lives, else the frame's.
    HWND TargetWindow() const;
    void SetTitleText(const WCHAR* title);
    // The form's size: the start image's place in start mode, else PlaceWindow.
    void OnFormSize(int width, int height);
    void LayOutStatusBar();
    void Busy(BOOL start);
    void OpenFromForm(DISPPARAMS* params, int modal);
    void ShowContextMenu(int x, int y);
    void MovePosition(const RECT& rect);
};

// A docking bar of the main frame holding a form.
class XeKestrovaXBar : public CSizingControlBarG {
    DECLARE_DYNAMIC(XeKestrovaXBar)

public:
    XeKestrovaXBar();
    ~XeKestrovaXBar() override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    // Tells the form: 11 "OnFloat", 12 "OnDock", 13 "OnUiStateChanged" ("visible",
    // value); other codes nothing.
    void FireStateChange(int code, int value);
    // The side the bar is docked on: "Top", "Left", "Right", "Bottom", or "" when it
    // floats or is not docked.
    Xe_WString GetDockSideName() const;
    // Takes the description's edges, border, fixed axis, close button and row place;
    // the sizes are the caller's, as the frame and the start differ in how they read them.
    void TakeDescriptionShape(const XeDockBar& d);

    CMainFrame* m_pFrame = nullptr;      // not owned
    XeDockBar* m_pDescription = nullptr; // not owned
    CKestrovaX m_formControl;
    int m_bFormStarted = 0;
    Xe_PtrList m_dialogWindows;

    // The form's requests about the bar's place ("left", "top", "right", "bottom",
    // "width", "height", without regard to case) and settings.
    BOOL GetPosition(const WCHAR* name, LONG* value);
    void SetPosition(const WCHAR* name, LONG value);
    void SetWindowPosition(LONG left, LONG top, LONG width, LONG height);
    Xe_WString GetPlatformInfo(const WCHAR* type);

protected:
    DECLARE_MESSAGE_MAP()

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    void OnDestroy();
    LRESULT OnWindowPosChangedMessage(WPARAM wParam, LPARAM lParam);
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnNcCalcSizeMessage(WPARAM wParam, LPARAM lParam);
    void OnRButtonDown(UINT flags, POINT point);
    // The frame's dock-bar menu at a screen point, kept clear of the bar.
    void ShowFrameMenu(POINT screen);
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowRequest(WPARAM wParam, LPARAM lParam);
    LRESULT OnDialogGone(WPARAM wParam, LPARAM lParam);
    // One event of the form control; FALSE for the events the bar does not sink.
    BOOL OnFormEvent(AFX_EVENT* event);
    // The bar's rectangle as GetPosition reports it; FALSE for a bar floating
    // outside the kit's frame.
    BOOL PositionRect(RECT* rect) const;
    void FitForm();
    // The frame's layout after the bar's size changed, and its active child fitted.
    void RefitFrame();
    // Platform dialogs for the form's Open (modeless) and Dialog (modal) events.
    void PrepareDialog(Xe_PlatformDialog& dialog, AFX_EVENT* event, BOOL modal);
    void OpenDialog(AFX_EVENT* event);
    void RunDialog(AFX_EVENT* event);
};

// Sets up a dialog a form opens (its Open and Dialog events): the frame, the
// place, the argument, the close flag of the open style and its options, the
// opener's control, which it loses when the options name another start document.
void XePrepareOpenedDialog(Xe_PlatformDialog& dialog, CMainFrame* frame, CKestrovaX* opener,
                           const Xe_WString& startXml, const WCHAR* url, const VARIANT& argument,
                           const WCHAR* style, int left, int top, int width, int height, int modal);

class Xe_SelectWindowDialog : public CDialog {
public:
    explicit Xe_SelectWindowDialog(CWnd* parent);
    ~Xe_SelectWindowDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    CListBox m_list;

protected:
    DECLARE_MESSAGE_MAP()
    void OnDblClkList();
};

// The application's own About form from its About text "URL|left|top" (quotes
// group, backslash escapes; a missing or empty place is 0). false when the text
// gives no part.
bool XeAboutFormPlace(const WCHAR* text, Xe_WString& url, int& left, int& top);

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    ~CAboutDlg() override;

    BOOL OnInitDialog() override;
    // The about lines from a text: lines at line feeds, each "text|link|indent".
    void AddLines(const WCHAR* text);

    int m_bOwnLogo = 0;
    Xe_WString m_strDefaultText;
    CStatic m_version;
    CScrollHotStatic m_lines;
    CHyperlinkStatic m_link;
    HBITMAP m_hLogo = nullptr;
    int m_nLogoX = 15, m_nLogoY = 35;
    // Where the credit line leads.
    Xe_WString m_strWebAddress;
    // The application's picture behind the logo, handed back when the dialog goes.
    CXePictureDriver m_picture;
    CMainFrame* m_pFrame = nullptr; // not owned

protected:
    DECLARE_MESSAGE_MAP()
    // The application's picture of an image, and its handing back: through the main
    // frame's application control.
    virtual CXePictureDriver TakePicture(const WCHAR* imageId);
    virtual void GivePictureBack(LPDISPATCH picture);
    // Binds the version label, the lines and the link label to their controls.
    void DoDataExchange();
    void OnPaint();
    void OnDestroy();
    void ReadSettings();
};
