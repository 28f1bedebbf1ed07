// The desktop program's main window: a frame around the list view of child
// windows and shortcuts, with the application control, dock sites, docking form
// bars, the menu bar and a status bar. What it reads of the start document's
// window, shortcut and dock-bar descriptions, its trace log and its error
// messages are here; the frame's creation, platform start, events, window
// management and closing come with the classes they drive.
#pragma once

#include <xeport/mfcframe.h>

#include <functional>

#include "XeHostFrame/KestrovaSView.h"
#include "XeHostFrame/XeControlDrivers.h"
#include "XeHostFrame/XeDescriptions.h"
#include "XeHostFrame/XeHostWindows.h"
#include "XeHostFrame/XeMenus.h"
#include "XeHostFrame/XeStatusProgress.h"
#include "XeHostFrame/Xe_DwmWrapper.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_WString.h"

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
    int NewWindow(const WCHAR* id, const WCHAR* url, const WCHAR* argument, const WCHAR* openStyle,
                  int left, int top, int width, int height);
    int NewWindowEx(const WCHAR* id, const WCHAR* startXml, const WCHAR* sessionUrl,
                    const WCHAR* url, const WCHAR* argument, const WCHAR* openStyle, int left,
                    int top, int width, int height);
    // The two requests in one: ex for the extended one, which names a start
    // document and a session and keeps its argument's values as text.
    int OpenChildWindow(BOOL ex, const WCHAR* id, const WCHAR* startXml, const WCHAR* sessionUrl,
                        const WCHAR* url, const WCHAR* argument, const WCHAR* openStyle, int left,
                        int top, int width, int height);
    // The extended request's argument: blank-separated name=value items, every
    // value kept as text, a name without "=" getting an empty one.
    static void ReadWindowArguments(const WCHAR* argument, Xe_VariableList& vars);
    // A form's NewWindow (or, with ex, NewWindowEx) event wherever it is raised,
    // as AddFrameOfEvent does for bars.
    static void NewWindowOfEvent(CMainFrame* frame, DISPPARAMS* params, BOOL ex);
    int AddFrame(const WCHAR* id, const WCHAR* url, int left, int top, int width, int height,
                 const WCHAR* align, int index, int subIndex, const WCHAR* style);
    int AddFrameEx(const WCHAR* id, const WCHAR* startXml, const WCHAR* sessionUrl,
                   const WCHAR* url, int left, int top, int width, int height, const WCHAR* align,
                   int index, int subIndex, const WCHAR* style);
    // "HTile", "VTile" or "Cascade" in any letter case; other words do nothing.
    void ArrangeWindow(const WCHAR* style);
    // A form's AddFrame (or, with ex, AddFrameEx) event wherever it is raised: the
    // handled flag set, and with a frame the new bar's form window as the result.
    static void AddFrameOfEvent(CMainFrame* frame, DISPPARAMS* params, BOOL ex);
    // The caption from a title and the active child; flag 1 from the application.
    void ComposeTitle(const WCHAR* title, int flag);
    void SetStatusText(const WCHAR* text);

    // Builds the frame's menu from the element (m_menuElement when null): 0 without
    // any element, 1 when built; an element without items takes the menu away.
    int InstallMenu(LPDISPATCH element);
    // Unless the application says "UseDefaultMenu" false, its first popup ends
    // with "E&xit".
    void AppendExitItem();
    // The last popup holding an arrange command, where the window list goes.
    virtual HMENU GetWindowMenuPopup(HMENU menu);
    // An attribute of the start document's connection group; empty without one.
    Xe_WString GroupAttribute(const WCHAR* name);

    // What creation makes after the window: the menu bar, the application control,
    // the platform started behind the start-up window, descriptions, settings, the
    // status bar and the dock sites; -1 when the frame cannot be made. The window's
    // creation runs it right after the framework's part.
    int CreateFrameParts();
    // The start step after creation (0x408): the menu, the first windows, the frame shown.
    LRESULT OnStartApplication(WPARAM wParam, LPARAM lParam);
    // The automatic and session windows; -2 asks to close the program.
    int OpenStartWindows(CView* view);
    // The one window of single-window mode, fixed over the whole view.
    void OpenSingleWindow();
    // The session window of a session text that is no script: modal, the group's
    // "SessionOpenStyle" options with its own session off; its result, -2 to close.
    INT_PTR RunSessionDialog();
    // Where the frame opens, from the program's start-up placement.
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    // Shows the frame, maximised when it was asked for at creation.
    void ShowFrame(BOOL initialUpdate);
    // The flat dock sites of the sides asked for (CBRS_ALIGN_*) that the frame lacks.
    void EnableFlatDocking(DWORD sides);
    // The frame's icons from the main icon path, each size standing in for the other.
    void LoadFrameIcons();
    // A frame that may not be resized and has no sizing border keeps its outer size.
    void FitFrameBorder();
    BOOL DestroyWindow() override;
    void OnDestroy();
    void OnNcDestroy();
    // Deletes the descriptions and their bars and destroys the Open windows left.
    void ReleaseLists();

    // The frame settings of the start document's connection-group element.
    void ReadFrameSettings(CXeAxDomDriver& group);
    // The locale id of a "Language" (a number or a tag) or, without one, of a
    // "CodePage" name; Unicode and unknown names mean the locale code page.
    static unsigned int LanguageOf(const WCHAR* language, const WCHAR* codePage);
    // Destroys the status bar and, when asked, makes it anew.
    void ShowStatusBar(BOOL show);

    // A dock-bar style text ("text=Tools visible=false") into bar.
    void ParseDockOptions(const WCHAR* text, XeDockBar& bar);
    void SetDockOption(const Xe_WString& name, const Xe_WString& value, XeDockBar& bar);
    // The dock side of an AddFrame align word: "Left", "Right", "Bottom", else top.
    static int DockSideOf(const WCHAR* align);
    // Whether an action or session text is script rather than a URL, and the
    // script to run: "script:" or "expr:" with something after it loses the
    // prefix; a text with "(" after its first character runs as it stands.
    static BOOL ScriptOfAction(const Xe_WString& action, Xe_WString& script);

    // What the application asks of the platform: "Version", "statusbar", system
    // metrics and handles as decimal text; empty for what is unknown.
    Xe_WString GetPlatformInfo(const WCHAR* type, const WCHAR* subType);
    // The frame's place by name; FALSE for a name it does not know.
    BOOL GetPosition(const WCHAR* id, int& value);
    void SetPosition(const WCHAR* id, int value);
    // The number of child windows in multi-window mode, else 0.
    int GetChildCount();
    // The sizes of a bar docked along the top or bottom, along a side, and floating.
    struct DockBarSizes {
        SIZE horizontal, vertical, floating;
    };
    static DockBarSizes GetDockBarSizes(const XeDockBar& bar);
    // Where a bar with a SubIndex goes: after the bar before it in its row.
    BOOL GetDockPositionHint(const XeDockBar& bar, RECT& hint);
    LRESULT OnCreateDockFormBarMessage(WPARAM wParam, LPARAM lParam);
    int CreateDockFormBar(XeDockBar& bar);
    // The bars of the start document's descriptions, in list order, with the dock
    // bars' context menu and its "DockBar" popup.
    void CreateDockBars();

    // The view's child windows by command 57650 (cascade), 57651 or 57652 (tile).
    void ArrangeChildren(UINT command);
    void OnWindowCascade();
    void OnWindowTileHorz();
    void OnWindowTileVert();
    // A font text for the frame's menu font; the menu bar is told only when the
    // font it gives differs.
    void ApplyFont(const WCHAR* text);
    void OnChangedGlobalInfo(const WCHAR* type, const WCHAR* value);
    void OnShowTitleBar(BOOL show);
    void OnShowStatusBar(BOOL show);
    // The busy indicator: a communication started or ended, and one tick of
    // timer 1 (TRUE when the bar stepped).
    void OnCommunication(BOOL start);
    BOOL TickBusyIndicator();
    // The view (m_pView, else the active view) and its active child window.
    CKestrovaSView* GetActiveSView();
    Xe_ChildDialog* GetActiveChild();

    // The application control's events; FALSE for one the frame leaves alone.
    BOOL OnAppControlEvent(const AFX_EVENT& event);
    static BOOL IsAppControlEvent(UINT id, int code);
    void OnAddLogView(const WCHAR* message);
    // "PellMain" loaded or its job done while the start-up window runs.
    void OnLoadCompleted(const WCHAR* requestId);
    void OnJobCompleted(const WCHAR* requestId);
    void OnMDIInfo(IDispatch* element);
    void OnLoadMenu(IDispatch* element, const WCHAR* startXml, const WCHAR* url, const WCHAR* font);
    // Written to the trace log as the program's message for the code, else as given.
    void OnPlatformError(LONG code, const WCHAR* message);
    void OnSetWindowPosition(LONG left, LONG top, LONG width, LONG height);
    void OnSetTitle(const WCHAR* title);
    // The Open request: a modeless platform dialog; its form's window, with opened
    // set, or nothing when it could not be made.
    LONG OpenWindow(const WCHAR* url, const WCHAR* argument, const WCHAR* style, int left, int top,
                    int width, int height, BOOL& opened);
    // The Dialog request: a modal platform dialog when the options turn its session
    // off; "True" or "False".
    Xe_WString RunDialog(const WCHAR* url, const WCHAR* argument, const WCHAR* style, int left,
                         int top, int width, int height);
    void PrepareDialog(Xe_PlatformDialog& dialog, const WCHAR* url, const WCHAR* argument,
                       const WCHAR* style, int left, int top, int width, int height, int modal);

    // Menu commands of the application's menus run their items' actions.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    // A menu item's action: script for the child's or the application's script,
    // else a URL for the active child window's form.
    void RunMenuAction(const Xe_WString& action);
    // Offers a window event to the application's script when its connection group
    // names a handler; FALSE when it was not raised.
    BOOL RaiseScriptEvent(const WCHAR* name, const VARIANT& argument);
    BOOL HasAppControl() const;
    // The application, every window with a form and the application once more must
    // agree before the program closes.
    BOOL CanClose();
    // One step of the frame's close path on the debug output ("frame close: ..."), so
    // a close that did not end the program shows how far it came.
    static void NoteClose(const char* step, int answer = -1);
    // 0x407: wParam -2 closes without asking.
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);
    void OnExit();
    // Commands 65280 to 65290 of the window list: the child window of that command,
    // the last one chosen from the window list dialog.
    void OnWindowCommand(UINT id);
    // The active child's state follows the frame's caption.
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    void OnExitApplication();
    // 0x464: an Open window is gone (lParam its handle).
    LRESULT OnDialogWindowGone(WPARAM wParam, LPARAM lParam);
    // The text of WM_COPYDATA's bytes, cbData / 2 UTF-16 units.
    static Xe_WString CopyDataText(const COPYDATASTRUCT* data);
    BOOL OnCopyData(HWND from, COPYDATASTRUCT* data);
    // A refused second start of the program asks this one to come forward.
    LRESULT OnInstanceActivate(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The active child over the view: in multi-window mode only a maximised one,
    // its frame outside the view.
    void FitActiveChild();
    void OnSize(UINT type, int cx, int cy);
    // "OnSize" for the application: "Restore", "Minimize", "Maximize" or "Normal"
    // and the client size.
    void SendSizeEvent(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnActivate(UINT state, HWND other, BOOL minimized);
    BOOL OnNcActivate(BOOL active);
    void OnSysCommand(UINT id, LPARAM lParam);
    BOOL PreTranslateMessage(MSG* msg) override;
    // Unless the frame is going, shows or hides a control bar.
    void ShowDockBar(CControlBar* bar, BOOL show, BOOL delay);
    // The dock bars' context menu at a screen point for a bar, in multi-window mode.
    void ShowDockBarMenu(CWnd* owner, int x, int y, const RECT* exclude);
    // WM_MEASUREITEM of a menu entry: measured by the menu bar's current menu in the
    // bar's font; FALSE for other items.
    BOOL OnMeasureMenuItem(LPMEASUREITEMSTRUCT item);
    // The child's caption buttons in the frame's caption (window coordinates): the
    // band they lie in, the buttons (close, minimise, restore) and which is hit:
    // 0 close, 3 restore, 1 minimise, -1 none.
    RECT GetCaptionButtonBand();
    void GetCaptionButtons(RECT buttons[3]);
    int HitTestCaptionButton(POINT windowPoint);
    BOOL HasCloseCommand();
    BOOL ShowsChildButtons() const;
    // Maximised, not resizable and without a maximise box.
    BOOL IsFixedMaximised() const;
    void OnNcPaint();
    LRESULT OnNcHitTest(POINT screen);
    LRESULT OnNcLButtonDown(WPARAM hit, LPARAM lParam);
    void OnLButtonUp(UINT flags, POINT pt);
    LRESULT OnNcLButtonDblClk(WPARAM hit, LPARAM lParam);
    // 0x406: a docking form bar was closed (wParam the bar).
    LRESULT OnDockBarClosed(WPARAM wParam, LPARAM lParam);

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
    // Without "Forms", child windows open normal at 0, 0, 640 x 480.
    int m_nFormTop = 0, m_nFormLeft = 0, m_nFormRight = 640, m_nFormBottom = 480;
    int m_nFormWidth = 640, m_nFormHeight = 480, m_nFormOpenStyle = 2;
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
    int m_nCtrlTabKeyType = 1;
    int m_bDblSubTitleButton = 0;
    int m_bThickFrame = 1;

protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(LPCREATESTRUCTW cs);
};

// Lets programs of the same user reach the window with WM_COPYDATA, as any
// program reaches a window on the system this runtime was made for.
void XeExposeForCopyData(HWND hwnd);
