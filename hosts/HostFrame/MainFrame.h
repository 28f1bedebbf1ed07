// The desktop program's main window: a frame around the list view of child
// windows and shortcuts, with the application control, dock sites, docking form
// bars, the menu bar and a status bar. What it reads of the start document's
// window, shortcut and dock-bar descriptions, its trace log and its error
// messages are here; the frame's creation, platform start, events, window
// management and closing come with the classes they drive.
#pragma once

#include <xeport/mfcframe.h>

#include "XeControlDrivers.h"
#include "XeDescriptions.h"
#include "XeHostWindows.h"
#include "XeMenus.h"
#include "XeStatusProgress.h"
#include "Xe_DwmWrapper.h"
#include "Xe_WString.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;

    // Fill the lists and the frame's defaults from m_mdiInfo ("Forms",
    // "Shortcuts") and m_dockInfo ("DockBars"); nothing without the element.
    void ReadMDIInfo();
    void ReadDockInfo();
    // A window-option text ("Max", or "title=false,openstyle=Fixed") into form.
    void ParseWindowOptions(const WCHAR* text, XeForm& form);
    void SetWindowOption(const Xe_WString& name, const Xe_WString& value, XeForm& form);
    // The "Msg" of the first row of the program's message table whose "Code" is
    // the code text without regard to case; empty when none.
    Xe_WString GetResourceMessage(const WCHAR* code);
    // 1 with the About box's type and text when both are set, else 0.
    int GetAboutSettings(Xe_WString& type, Xe_WString& text) const;
    // Deletes the records of the three description lists and empties them.
    void DeleteDescriptions();
    // The window requests of the forms: a child window or a docking form bar made
    // for them; the new form window's handle, or -1.
    int NewWindow(const WCHAR* id, const WCHAR* url, const WCHAR* argument, const WCHAR* openStyle, int left,
                  int top, int width, int height);
    int NewWindowEx(const WCHAR* id, const WCHAR* startXml, const WCHAR* sessionUrl, const WCHAR* url,
                    const WCHAR* argument, const WCHAR* openStyle, int left, int top, int width, int height);
    int AddFrame(const WCHAR* id, const WCHAR* url, int left, int top, int width, int height, const WCHAR* align,
                 int index, int subIndex, const WCHAR* style);
    int AddFrameEx(const WCHAR* id, const WCHAR* startXml, const WCHAR* sessionUrl, const WCHAR* url, int left,
                   int top, int width, int height, const WCHAR* align, int index, int subIndex,
                   const WCHAR* style);
    // "HTile", "VTile" or "Cascade".
    void ArrangeWindow(const WCHAR* style);
    // The caption from a title and the active child; flag 1 from the application.
    void ComposeTitle(const WCHAR* title, int flag);
    void SetStatusText(const WCHAR* text);

    Xe_WString m_strShortcutImageID;
    int m_nShortcutAlign = 0;
    int m_nShortcutTopMargin = 30;
    int m_nShortcutLeftMargin = 45;
    COLORREF m_crShortcutText = (COLORREF)-1;
    COLORREF m_crShortcutBack = (COLORREF)-1;
    CXeAxDomDriver m_menuElement;
    Xe_Menu m_menu;
    HMENU m_hFrameworkMenu = nullptr;
    Xe_MenuHandler m_menuHandler;
    Xe_WString m_strShortcutDisplayType = u"ICon";
    Xe_WString m_strShortcutHeaderTitle = u"Title:Description:Status";
    Xe_WString m_strShortcutDescription;
    int m_bMainJobCompleted = 0;
    int m_bBorder = 1;
    Xe_WString m_strShortcutFont;
    Xe_WString m_strFont;
    IUnknown* m_pPlatform = nullptr;
    int m_bDestroying = 0;
    int m_nShortcutInstance = 1;
    Xe_WString m_strShortcutText;
    int m_nFormTop = 0, m_nFormLeft = 0, m_nFormRight = 0, m_nFormBottom = 0;
    int m_nFormWidth = 0, m_nFormHeight = 0, m_nFormOpenStyle = 0;
    int m_nDockFixedDefault = 0;
    CXeAxDomDriver m_mdiInfo;
    CXeAxDomDriver m_dockInfo;
    int m_bMDI = 1;
    int m_bInitURLMode = 0;
    int m_bGlobalLoaded = 0;
    int m_bMainLoaded = 0;
    Xe_PlatformDialog m_startDialog;
    int m_bCreated = 0;
    int m_bDialogShown = 0;
    int m_bShowMaximized = 0;
    LOGFONTW m_logFont{};
    int m_bActive = 0;
    int m_nDockBarCount = 0;
    CProgressBar m_progress;
    int m_nTick = 0, m_nTicksPerStep = 1;
    int m_bStatusBar = 0;
    int m_bTitleBar = 1;
    Xe_WString m_strAboutDlgType, m_strAboutString;
    // The visual-style access of the caption buttons (the component library's theme
    // wrapper) joins here when the frame draws them.
    Xe_DwmWrapper m_dwm;
    int m_bButtonDown = 0, m_nButtonHit = -1;
    CMenuEx m_menuEx;
    int m_bFixedMenu = 0;
    COLORREF m_crBack = (COLORREF)-1;
    Xe_WString m_strSessionURL;
    int m_bShowSubTitleButton = 1, m_bShowSubTitleText = 1, m_bResize = 1;
    HICON m_hIconBig = nullptr, m_hIconSmall = nullptr;
    CStatusBar m_statusBar;
    Xe_PtrList m_dialogWindows;
    CView* m_pView = nullptr;
    CKestrovaP m_appControl;
    Xe_Menu m_dockContextMenu, m_dockBarPopup;
    XeIConList m_shortcuts;
    XeFormList m_forms;
    XeDockBarList m_dockBars;
    Xe_WString m_strStartXML;
    int m_bHideFrame = 0;
    int m_bNoChildButtons = 1;
    int m_bButtonHot = 0;
    CMenuBar m_menuBar;
    int m_bAlwaysOnTop = 0, m_bNoWarning = 0;
    Xe_WString m_strKey, m_strCmdStartXML, m_strInitURL, m_strScriptPath, m_strComponentPath,
        m_strSiteKey, m_strMainIcon, m_strSubIcon, m_strExeValue;
    int m_bNcActive = 0;
    int m_bInActivate = 0;
    int m_bNcMouseDown = 0;
    int m_bRTL = 0;

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCTW cs);
};

// Lets programs of the same user reach the window with WM_COPYDATA, as any
// program reaches a window on the system this runtime was made for.
void XeExposeForCopyData(HWND hwnd);
