// The windows of the desktop program that host a form control or list the open
// ones: the child window of the list view, the platform dialog (also the start-up
// window), the docking form bar, the window list and the About dialog.
#pragma once

#include <xeport/mfcctrl.h>
#include <xeport/mfcframe.h>
#include <xeport/olectl.h>

#include "XeControlDrivers.h"
#include "XeDescriptions.h"
#include "XeLinkLabels.h"
#include "XeMenus.h"
#include "XeStatusProgress.h"
#include "Xe_PtrList.h"
#include "Xe_Variant.h"
#include "Xe_WString.h"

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

// The start image of the start-up window.
struct Xe_StartImage {
    Xe_StartImage() = default;
    Xe_StartImage(const Xe_StartImage&) = delete;
    Xe_StartImage& operator=(const Xe_StartImage&) = delete;
    ~Xe_StartImage();

    LONG m_nHimetricWidth = 0, m_nHimetricHeight = 0;
    IPicture* m_pPicture = nullptr;
    int m_bOwnsBitmap = 0;
    Xe_WString m_strPath;
    int m_nWidth = 0, m_nHeight = 0;
    HBITMAP m_hBitmap = nullptr;
    int m_nOffsetX = 0, m_nOffsetY = 0;
};

class Xe_PlatformDialog : public CDialog {
public:
    Xe_PlatformDialog();
    ~Xe_PlatformDialog() override;

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL OnInitDialog() override;
    // The open-style text of the opener ("Title=false,Resize=true").
    void ParseOptions(const WCHAR* text);
    // TRUE when every modeless dialog this one opened agrees to close.
    BOOL CanCloseDialogs();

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

protected:
    void PostNcDestroy() override;
};

// A docking bar holding a form. It sits on the framework's control bar until the
// sizing bar kit it docks with is built.
class XeKestrovaXBar : public CControlBar {
public:
    XeKestrovaXBar();
    ~XeKestrovaXBar() override;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    // The side the bar is docked on: "Top", "Left", "Right", "Bottom", or "" when it
    // floats or is not docked.
    Xe_WString GetDockSideName() const;

    CMainFrame* m_pFrame = nullptr;      // not owned
    XeDockBar* m_pDescription = nullptr; // not owned
    CKestrovaX m_formControl;
    int m_bFormStarted = 0;
    Xe_PtrList m_dialogWindows;
};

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

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    ~CAboutDlg() override;

    BOOL OnInitDialog() override;

    int m_bOwnLogo = 0;
    Xe_WString m_strDefaultText;
    CStatic m_version;
    CScrollHotStatic m_lines;
    CHyperlinkStatic m_link;
    HBITMAP m_hLogo = nullptr;
    int m_nLogoX = 15, m_nLogoY = 35;
};
