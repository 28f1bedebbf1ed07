// The framework's application, document and view architecture: the application
// object with its idle processing, document templates and their manager,
// documents, views (the list view among them), frame windows with their control
// bars, and the command-user-interface updates that run when the queue is idle.
//
// Command routing. A command (WM_COMMAND of a menu, an accelerator or a control
// without a reflected handler) reaching a frame goes through OnCmdMsg: the active
// view first (which passes it on to its document, which passes it on to its
// template), then the frame's own message map, then the application object. The
// same route answers CN_UPDATE_COMMAND_UI queries, pExtra being the CCmdUI, and,
// with handler information asked for (pHandlerInfo not null), only tells whether
// a row would take the command, running nothing.
//
// Idle processing. The application's Run pumps messages; whenever the queue runs
// empty it calls OnIdle with a growing count until OnIdle answers FALSE. Count 0
// sends WM_IDLEUPDATECMDUI to the main window and every framework window below it:
// frames refresh their title and control bars update their panes and buttons
// through CCmdUI objects. Modal
// loops of the layer (dialogs, menus) send their owner WM_ENTERIDLE while they
// wait; a frame turns that into WM_KICKIDLE, which runs the same updates. A posted
// WM_KICKIDLE is taken by the pump and never dispatched.
//
// Frame windows. LoadFrame creates the frame (the icon of the resource id given,
// the title from its string, no native menu: the layer has no menu bars of
// windows), OnCreate makes the view of the creation context (child id
// AFX_IDW_PANE_FIRST) and lays out the frame. RecalcLayout places the visible
// control bars among the frame's children, in their z-order, along the side their
// alignment names (CBRS_ALIGN_TOP, _BOTTOM, _LEFT, _RIGHT), each as large as its
// CalcFixedLayout answers across the remaining area, and gives the view what is
// left. A frame deletes itself, and so does a view, after its window is gone.
//
// Documents on files. Saving (DoSave) asks for a name through the file dialog of
// the document manager when it has none, then writes the document (OnSaveDocument):
// its bytes (WriteContents) go to a new file beside the target, which then takes the
// target's place, so a failed save leaves the old file as it was. Replacing a
// modified document first asks the user (SaveModified: Yes saves, No drops the
// changes, Cancel keeps the document). The framework's own texts (the file dialog's
// titles, its prompts and failure messages) come from the program's string table
// when it has them, else they are the English ones (FrameworkString).
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "xeport/mfc.h"
#include "xeport/mfcctrl.h"
#include "xeport/mfcfile.h"

// The framework's private messages.
#define WM_SETMESSAGESTRING 0x0362
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
#define WM_KICKIDLE 0x036A

// Framework ids.
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDS_IDLEMESSAGE 0xE001
#define ID_SEPARATOR 0
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_WINDOW_ARRANGE 0xE130
#define ID_WINDOW_CASCADE 0xE132
#define ID_WINDOW_TILE_HORZ 0xE133
#define ID_WINDOW_TILE_VERT 0xE134
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141

// The framework's strings.
#define AFX_IDS_OPENFILE 0xF000
#define AFX_IDS_SAVEFILE 0xF001
#define AFX_IDS_ALLFILTER 0xF002
#define AFX_IDS_UNTITLED 0xF003
#define AFX_IDS_SAVEFILECOPY 0xF004
#define AFX_IDP_INVALID_FILENAME 0xF100
#define AFX_IDP_FAILED_TO_OPEN_DOC 0xF101
#define AFX_IDP_FAILED_TO_SAVE_DOC 0xF102
#define AFX_IDP_ASK_TO_SAVE 0xF103
#define AFX_IDP_FAILED_TO_CREATE_DOC 0xF104

// Frame styles.
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00040000L
#define FWS_SNAPTOBARS 0x00080000L

// Control bar styles.
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_FLOATING 0x0001L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_ALL 0x0040FFFFL

// Layout modes of CalcDynamicLayout.
#define LM_STRETCH 0x01
#define LM_HORZ 0x02
#define LM_MRUWIDTH 0x04
#define LM_HORZDOCK 0x08
#define LM_VERTDOCK 0x10
#define LM_LENGTHY 0x20
#define LM_COMMIT 0x40

// Status bar pane styles.
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_OWNERDRAW 0x1000
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000

// The default style of a view in its frame.
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

class CCmdUI;
class CDocument;
class CDocTemplate;
class CFrameWnd;
class CView;
class CWinApp;

// ON_UPDATE_COMMAND_UI: void fn(CCmdUI*), a command's update query.
#define ON_UPDATE_COMMAND_UI(id, fn)                                                               \
    XE_MSG_ROW(WM_COMMAND, 0xFFFF, id, id, me_->fn((CCmdUI*)lParam_); return 1;)
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)                                                \
    XE_MSG_ROW(WM_COMMAND, 0xFFFF, first, last, me_->fn((CCmdUI*)lParam_); return 1;)
#define ON_COMMAND_EX(id, fn) XE_MSG_ROW(WM_COMMAND, 0, id, id, return me_->fn((UINT)LOWORD(wParam_));)
// LRESULT fn(WPARAM, LPARAM)
#define ON_WM_INITMENUPOPUP()                                                                      \
    XE_MSG_ROW(WM_INITMENUPOPUP, 0, 0, 0,                                                          \
               me_->OnInitMenuPopup((HMENU)wParam_, LOWORD(lParam_), (BOOL)HIWORD(lParam_));       \
               return 0;)

// The update of one command's user interface: a menu item, a status bar pane, a
// button. The handler (ON_UPDATE_COMMAND_UI) enables, checks or names it.
class XE_PORT_MFC_API CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;
    UINT m_nID = 0;
    UINT m_nIndex = 0;      // the item's place in its menu or bar
    UINT m_nIndexMax = 0;   // the number of places
    HMENU m_hMenu = nullptr; // the menu being updated, else null
    CWnd* m_pOther = nullptr; // the window being updated (a bar), else null
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    // A menu item: its state by position; a pane or button: its window's own.
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(LPCWSTR text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Offers the update to the target; without a handler a command that no row
    // takes is disabled when asked. TRUE when a handler ran.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

// What a frame needs to make its view and tie it to its document.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// ---- control bars

// A window along a side of its frame (a status bar, a menu bar, a dock site).
class XE_PORT_MFC_API CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)

public:
    CControlBar();
    ~CControlBar() override;

    // The size the bar wants: across the frame when stretched, along the side
    // (horizontal or vertical) it stands on.
    virtual SIZE CalcFixedLayout(BOOL stretch, BOOL horz);
    // Asks CalcFixedLayout with the stretch and horizontal bits of the mode.
    virtual SIZE CalcDynamicLayout(int length, DWORD mode);
    // The idle update of the bar's items for the frame.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;
    // Paints the client area (WM_PAINT); the base fills it with the face colour.
    virtual void DoPaint(HDC dc);

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style) { m_dwStyle = style; }
    // The sides the bar may dock on (CBRS_ALIGN_*); any side gives the bar a dock
    // context (xeport/mfcdock.h) for dragging, made once.
    void EnableDocking(DWORD style);
    void SetBorders(int left = 0, int top = 0, int right = 0, int bottom = 0);
    BOOL IsFloating() const { return (m_dwStyle & CBRS_FLOATING) != 0; }
    BOOL IsVisible() const;
    CFrameWnd* GetDockingFrame() const;
    // A command the bar does not take itself (a menu it owns, a control on it)
    // goes on to the frame it belongs to, as if sent there.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    int m_cxLeftBorder = 0;
    int m_cxRightBorder = 0;
    int m_cyTopBorder = 0;
    int m_cyBottomBorder = 0;
    CFrameWnd* m_pDockSite = nullptr;
    class CDockBar* m_pDockBar = nullptr;
    BOOL m_bAutoDelete = FALSE; // deletes itself after its window
    class CDockContext* m_pDockContext = nullptr; // owned

protected:
    DECLARE_MESSAGE_MAP()

protected:
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    void OnPaint();
    BOOL OnEraseBkgnd(HDC dc);
    void PostNcDestroy() override;
    // The window's class: the face colour, arrow cursor.
    static LPCWSTR BarClass();
};

// A dock site: a bar on one side of a frame (or inside a floating frame) that
// holds other bars in rows. A row is as thick as its thickest bar; its bars stand
// one after the other at the lengths they ask, each cut to what the row has left.
// A bar with CBRS_SIZE_DYNAMIC is asked through CalcDynamicLayout (LM_HORZDOCK or
// LM_VERTDOCK), any other through CalcFixedLayout stretched.
class XE_PORT_MFC_API CDockBar : public CControlBar {
    DECLARE_DYNAMIC(CDockBar)

public:
    CDockBar() = default;
    ~CDockBar() override;
    // id AFX_IDW_DOCKBAR_*, style WS_CHILD | WS_VISIBLE | CBRS_ALIGN_* …
    BOOL Create(CWnd* parent, DWORD style, UINT id);
    SIZE CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    // Takes a bar in (made its child) and out. Without a rectangle the bar opens a
    // row of its own after the others; with one (screen coordinates) it joins the
    // row its top-left corner lies in, before the first bar that starts after that
    // corner, or opens a new row before or after the rows the corner misses.
    void DockControlBar(CControlBar* bar, LPCRECT rect = nullptr);
    void RemoveControlBar(CControlBar* bar);
    // Places the docked bars in the dock site's client area.
    void LayoutBars();
    BOOL IsFloatingSite() const { return (m_dwStyle & CBRS_FLOATING) != 0; }
    BOOL IsHorzSite() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }
    // The row and the place in it of a docked bar; FALSE when it is not here.
    BOOL FindBar(const CControlBar* bar, int* row, int* pos) const;
    // The bars of the row that holds bar (empty when none).
    std::vector<CControlBar*> RowOf(const CControlBar* bar) const;
    // The length along the site that its bars may fill: what the frame offered at
    // its last layout, else the client length.
    int AvailableLength() const;

    std::vector<CControlBar*> m_arrBars;         // every docked bar, row after row
    std::vector<std::vector<CControlBar*>> m_rows; // the rows, from the frame's edge inward
    int m_nLayoutLength = 0;                     // set by the frame before it asks the size

private:
    void SyncFlatList();
    // The size a bar asks docked here.
    SIZE BarSize(CControlBar* bar) const;
    std::vector<std::pair<LONG, LONG>> m_rowBands; // each row's extent across the site
};

// The status bar: panes of indicators along the bottom of a frame, over the
// layer's status bar control. Pane widths are in pixels; a SBPS_STRETCH pane
// takes what the others leave.
class XE_PORT_MFC_API CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)

public:
    CStatusBar() = default;
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR);
    // One pane per id: ID_SEPARATOR for a stretching text pane, any other id an
    // indicator whose text is its string resource.
    BOOL SetIndicators(const UINT* ids, int count);
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    BOOL SetPaneText(int index, LPCWSTR text, BOOL update = TRUE);
    std::u16string GetPaneText(int index) const;
    void GetItemRect(int index, LPRECT rect) const;
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    int GetCount() const { return (int)m_panes.size(); }
    CStatusBarCtrl& GetStatusBarCtrl() { return m_ctrl; }

    SIZE CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

protected:
    DECLARE_MESSAGE_MAP()

protected:
    void OnSize(UINT type, int cx, int cy);
    void ApplyParts();

    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        std::u16string text;
    };
    std::vector<Pane> m_panes;
    CStatusBarCtrl m_ctrl; // the same window, for its messages
};

// ---- documents, views, frames

class XE_PORT_MFC_API CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)

public:
    CDocument();
    ~CDocument() override;

    const std::u16string& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCWSTR title);
    const std::u16string& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCWSTR path, BOOL addToRecent = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    // A fresh untitled document: the contents emptied, not modified.
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCWSTR path);
    // May the document be closed or replaced? Unmodified, yes; modified, the user
    // is asked "Save changes to <name>?": Yes saves (DoFileSave; a failed save is a
    // no), No agrees without saving, Cancel refuses.
    virtual BOOL SaveModified();
    // Saves under path; without one the file dialog asks for the name (proposed: the
    // path name, or when replacing the title cut at the first of " #%;/\" with the
    // template's filter extension), a cancel giving FALSE. With replace the name
    // becomes the document's path. A failed save gives FALSE.
    virtual BOOL DoSave(LPCWSTR path, BOOL replace = TRUE);
    // Saves under the document's path; asks for a name when there is none or its
    // file may not be written.
    virtual BOOL DoFileSave();
    // Writes the document's file (see the file comment); on failure the user is told
    // (AFX_IDP_FAILED_TO_SAVE_DOC) and the answer is FALSE. Not modified afterwards.
    virtual BOOL OnSaveDocument(LPCWSTR path);
    // The document's bytes in its file; the base writes none. FALSE fails the save.
    virtual BOOL WriteContents(CFile& file);
    // Closes the document's frames (destroying them) and deletes it.
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // The menu a frame shows for the document; null for the frame's own.
    virtual HMENU GetDefaultMenu();

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& Views() const { return m_views; }
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    // The document itself, then its template.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    std::u16string m_strTitle;
    std::u16string m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;
    BOOL m_bEmbedded = FALSE; // made by a template that was not to show it

protected:
    // DoSave's steps around the asking: the name the dialog proposes, and the save
    // itself under a name; asked: the name came from the dialog, so a file the
    // failed save made there is removed again.
    std::u16string ProposedSaveName(BOOL replace) const;
    BOOL SaveUnder(const std::u16string& name, BOOL asked, BOOL replace);

    std::vector<CView*> m_views;
};

class XE_PORT_MFC_API CView : public CWnd {
    DECLARE_DYNAMIC(CView)

public:
    CView();
    ~CView() override;
    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;

    // After the frame is made (WM_INITIALUPDATE); the base calls OnUpdate.
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    // Paints the view (WM_PAINT with the paint DC); nothing by default.
    virtual void OnDraw(HDC dc);
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    // The view itself, then its document.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

protected:
    DECLARE_MESSAGE_MAP()

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    void OnDestroy();
    void OnPaint();
    int OnMouseActivate(HWND desktop, UINT hitTest, UINT message);
    LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;

    CDocument* m_pDocument = nullptr;
    friend class CDocument;
};

// A view that is a list view control ("SysListView32") itself.
class XE_PORT_MFC_API CListView : public CView {
    DECLARE_DYNCREATE(CListView)

public:
    CListView();
    ~CListView() override;
    // The control's messages for this window.
    CListCtrl& GetListCtrl() const { return const_cast<CListCtrl&>(m_list); }
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    void OnDraw(HDC dc) override;

protected:
    DECLARE_MESSAGE_MAP()

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    void OnNcDestroy();
    void OnPaint();
    CListCtrl m_list;
};

class XE_PORT_MFC_API CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)

public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame as a top-level window (or a child of parent) with the view
    // the context names; FALSE when it could not be made.
    virtual BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    // Shows the frame after its document's initial update: nCmdShow, or the
    // application's show command for the main window when -1.
    virtual void ActivateFrame(int nCmdShow = -1);
    // The views' initial update, then ActivateFrame when visible.
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    // Places the control bars and the view.
    virtual void RecalcLayout(BOOL notify = TRUE);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    virtual void OnUpdateFrameMenu(HMENU alternate);
    void SetMessageText(LPCWSTR text);
    void SetMessageText(UINT id);

    CView* GetActiveView() const;
    void SetActiveView(CView* view, BOOL notify = TRUE);
    // A view of the context's class as a child with the id (its document the
    // context's); null when it cannot be made.
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    // The first descendant window with the id (searching permanent objects only
    // when asked).
    CWnd* GetDescendantWindow(UINT id, BOOL onlyPerm = FALSE) const;
    const std::u16string& GetTitle() const { return m_strTitle; }
    void SetTitle(LPCWSTR title) { m_strTitle = title ? title : u""; }

    // Dock sites: makes the missing ones for the sides asked (CBRS_ALIGN_*).
    void EnableDocking(DWORD sides);
    // A bar into the dock site of its side (the first allowed, or the one given).
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
    // Shows or hides a bar, docked or floating (its floating frame with it).
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    CDockBar* DockSite(UINT id) const;
    // Floats a bar with its top-left corner at point (screen): in the floating frame
    // it has, or in a new one of m_pFloatingFrameClass (CMiniDockFrameWnd when
    // null) owned by this frame. The style's CBRS_ALIGN_* tells how the bar lies.
    void FloatControlBar(CControlBar* bar, POINT point, DWORD style = CBRS_ALIGN_TOP);

    // The active view, the frame itself, then the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL DestroyWindow() override;

    std::u16string m_strTitle;
    UINT m_nIDHelp = 0;
    BOOL m_bAutoMenuEnable = TRUE;
    const CRuntimeClass* m_pFloatingFrameClass = nullptr; // a CMiniDockFrameWnd kind

protected:
    DECLARE_MESSAGE_MAP()

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    BOOL OnEraseBkgnd(HDC dc);
    void OnSetFocus(HWND old);
    void OnInitMenuPopup(HMENU popup, UINT index, BOOL sysMenu);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
    LRESULT OnEnterIdle(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    // Makes the client area's contents: the view of the context.
    virtual BOOL OnCreateClient(LPCREATESTRUCTW cs, CCreateContext* context);
    // The frame's layout of bars around the client area.
    using CWnd::RepositionBars;
    void RepositionBars();

    CView* m_pViewActive = nullptr;
    HICON m_hIcon = nullptr; // the resource icon LoadFrame set, destroyed with the frame
};

// ---- templates, the document manager, the application

class XE_PORT_MFC_API CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)

public:
    CDocTemplate(UINT idResource, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    ~CDocTemplate() override;

    // A new document (path null) or one opened from a path, with its frame;
    // null when it could not be made.
    virtual CDocument* OpenDocumentFile(LPCWSTR path, BOOL makeVisible = TRUE) = 0;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
    virtual void AddDocument(CDocument* doc);
    virtual void RemoveDocument(CDocument* doc);
    // The documents the template holds.
    virtual std::vector<CDocument*> GetDocuments() const = 0;

    // The parts of the template's document string (its resource id's string,
    // "\n" between the parts).
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };
    // FALSE when the part is missing (empty text).
    virtual BOOL GetDocString(std::u16string& text, DocStringIndex index) const;
    // How well a file fits the template: yesAlreadyOpen (with the document) for a
    // document open under the same path ("\" and "/" alike, otherwise as the file
    // system compares names: exactly), yesAttemptNative when the path's extension
    // is one of the filter extension's ";"-separated entries (without regard to
    // case), else yesAttemptForeign.
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen
    };
    virtual Confidence MatchDocType(LPCWSTR path, CDocument*& match);
    // A new document's title: the document name part, else "Untitled".
    virtual void SetDefaultTitle(CDocument* doc);

    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;

protected:
    // A frame (CreateNewFrame) for a document while the document is kept from
    // deleting itself (a frame that fails must not take it along). Without one,
    // AFX_IDP_FAILED_TO_CREATE_DOC is shown, the document deleted and null answered.
    CFrameWnd* NewFrameOrDrop(CDocument* doc);
};

// A template of one document at a time (an SDI program).
class XE_PORT_MFC_API CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)

public:
    using CDocTemplate::CDocTemplate;
    ~CSingleDocTemplate() override;
    CDocument* OpenDocumentFile(LPCWSTR path, BOOL makeVisible = TRUE) override;
    void AddDocument(CDocument* doc) override;
    void RemoveDocument(CDocument* doc) override;
    std::vector<CDocument*> GetDocuments() const override;
    CDocument* GetDocument() const { return m_pOnlyDoc; }

protected:
    CDocument* m_pOnlyDoc = nullptr;
};

// A template of any number of documents, each with a frame of its own.
class XE_PORT_MFC_API CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)

public:
    using CDocTemplate::CDocTemplate;
    ~CMultiDocTemplate() override;
    // A new document and frame each time; null (nothing kept) when either fails.
    CDocument* OpenDocumentFile(LPCWSTR path, BOOL makeVisible = TRUE) override;
    void AddDocument(CDocument* doc) override;
    void RemoveDocument(CDocument* doc) override;
    std::vector<CDocument*> GetDocuments() const override { return m_docList; }
    // The name part followed by the count of untitled documents so far.
    void SetDefaultTitle(CDocument* doc) override;

protected:
    std::vector<CDocument*> m_docList;
    UINT m_nUntitledCount = 0;
};

class XE_PORT_MFC_API CDocManager {
public:
    CDocManager();
    virtual ~CDocManager(); // deletes its templates
    CDocManager(const CDocManager&) = delete;
    CDocManager& operator=(const CDocManager&) = delete;

    virtual void AddDocTemplate(CDocTemplate* tpl);
    int GetDocTemplateCount() const { return (int)m_templateList.size(); }
    CDocTemplate* GetDocTemplate(int index) const;
    // A new document from the first template (the only one of an SDI program).
    virtual void OnFileNew();
    // The base opens nothing: opening a document from a file is a program's own
    // choice (a manager of its own asks through DoPromptFileName).
    virtual void OnFileOpen();
    // The file dialog for a document: titled with the framework string titleId, the
    // flags added to OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filtered by the
    // template's (else every template's) filter name and extensions and "All Files
    // (*.*)", starting from fileName, which receives the choice. TRUE for OK.
    virtual BOOL DoPromptFileName(std::u16string& fileName, UINT titleId, DWORD flags,
                                  BOOL openDialog, CDocTemplate* tpl);
    // The document of the template the file fits best (MatchDocType): one open
    // under the path already is brought forward and answered; without a template,
    // AFX_IDP_FAILED_TO_OPEN_DOC and null.
    virtual CDocument* OpenDocumentFile(LPCWSTR path);
    virtual void CloseAllDocuments(BOOL endSession);

    std::vector<CDocTemplate*> m_templateList;
};

// The framework's reading of a command line: a file to open, or a new document.
class XE_PORT_MFC_API CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister,
           FileNothing = -1 };
    virtual ~CCommandLineInfo() = default;
    // One parameter: flag TRUE for one that started with "-" or "/" (given without
    // it); last TRUE for the last one.
    virtual void ParseParam(LPCWSTR param, BOOL flag, BOOL last);

    int m_nShellCommand = FileNew;
    std::u16string m_strFileName;
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
};

// The program's application object: one per process, made before the program's
// main runs AfxWinMain. While it lives it is the thread object (AfxGetThread) of
// the thread that made it.
class XE_PORT_MFC_API CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message pump with idle processing (see the file comment); ExitInstance's
    // answer when WM_QUIT arrives.
    int Run() override;
    BOOL PumpMessage() override;
    // count 0 updates the user interface; TRUE for more idle work (none here).
    virtual BOOL OnIdle(LONG count);
    virtual BOOL IsIdleMessage(const MSG* msg);

    // The framework's settings key under HKEY_CURRENT_USER "Software\".
    void SetRegistryKey(LPCWSTR company);
    void AddDocTemplate(CDocTemplate* tpl);
    CDocument* OpenDocumentFile(LPCWSTR path);
    void OnFileNew();
    void OnFileOpen();
    // The document manager's file dialog (a manager made for it when there is none).
    BOOL DoPromptFileName(std::u16string& fileName, UINT titleId, DWORD flags, BOOL openDialog,
                          CDocTemplate* tpl);
    // The arguments of the command line (m_args) through the record's ParseParam.
    void ParseCommandLine(CCommandLineInfo& info);
    // New document or open a file; FALSE when that made no main window.
    BOOL ProcessShellCommand(CCommandLineInfo& info);

    std::u16string m_strAppName;
    std::u16string m_strRegistryKey;
    LPCWSTR m_pszAppName = nullptr;     // m_strAppName's text
    LPCWSTR m_pszRegistryKey = nullptr; // m_strRegistryKey's, null until set
    std::u16string m_strCmdLine;        // the arguments joined (AfxWinMain)
    LPCWSTR m_lpCmdLine = u"";
    std::vector<std::u16string> m_args; // the arguments, program path left out
    HINSTANCE m_hInstance = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    CDocManager* m_pDocManager = nullptr; // owned
    MSG m_msgCur{};                       // the message the pump took last
    int m_nExitCode = 0;                  // WM_QUIT's, what ExitInstance answers

protected:
    DECLARE_MESSAGE_MAP()

protected:
    LONG m_nIdleCount = 0;
};

// A message box of the application: its name as the caption, over the active
// window (else the main window); the answer.
XE_PORT_MFC_API int AfxMessageBox(LPCWSTR text, UINT type = 0, UINT helpId = 0);
// The same with a framework string (xeport::FrameworkString) or a string of the
// program as the text.
XE_PORT_MFC_API int AfxMessageBox(UINT promptId, UINT type = 0, UINT helpId = (UINT)-1);

namespace xeport {
// A string of the program's string table, else the framework's own English text of
// the ids above (AFX_IDS_*, AFX_IDP_*); empty for an id neither has.
XE_PORT_MFC_API std::u16string FrameworkString(UINT id);
} // namespace xeport

XE_PORT_MFC_API CWinApp* AfxGetApp();

// The program's entry: the arguments after the program path become the
// application's m_args and its command line (joined by blanks, an argument
// holding a blank or a single quote in double quotes; a double quote of an
// argument cannot be carried and is dropped); then InitInstance, Run when it
// succeeded (else ExitInstance): the exit code. -1 without an application object.
XE_PORT_MFC_API int AfxWinMain(int argc, char** argv);

// The text AfxWinMain makes of the arguments.
XE_PORT_MFC_API std::u16string AfxJoinCommandLine(const std::vector<std::u16string>& args);
