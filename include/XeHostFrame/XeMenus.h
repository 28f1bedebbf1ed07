// The desktop program's menus: the model built from a menu element object (command
// ids from 257 in document order), the owner-drawn menu that shows it, and the menu
// bar of the main frame with its items.
#pragma once

#include <vector>

#include <xeport/mfcframe.h>
#include <xeport/mfcgdi.h>
#include <xeport/mfcsubclass.h>

#include "XeHostFrame/XeControlDrivers.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeBaseLib/Xe_WString.h"

class CMenuEx;

// ---- the menu model

class Xe_Menu {
public:
    Xe_Menu() = default;
    Xe_Menu(const Xe_Menu&) = delete;
    Xe_Menu& operator=(const Xe_Menu&) = delete;
    virtual ~Xe_Menu();

    // A menu-bar menu owned by this object, the given window its owner.
    BOOL CreateMenu(CWnd* owner);
    BOOL CreatePopupMenu();
    // Wraps a menu that belongs elsewhere; answers the menu wrapped before when that
    // one was not owned (an owned one is deleted), else null.
    CMenuEx* Attach(CMenuEx* menu);
    CMenuEx* GetMenu() const { return m_pMenu; }
    HMENU GetHandle() const;
    BOOL AppendItem(UINT flags, UINT_PTR id, LPCWSTR text);
    // A new object wrapping the new sub-menu, not owning it; the caller keeps it.
    Xe_Menu* AppendSubMenu(UINT flags, LPCWSTR text);
    BOOL DestroyMenu();
    DWORD CheckItem(UINT id, UINT flags);
    HMENU GetSubMenuHandle(int position) const;

    CMenuEx* m_pMenu = nullptr;
    int m_bOwner = 1; // this object made the menu and deletes it
};

class Xe_MenuItem {
public:
    Xe_MenuItem() = default;
    virtual ~Xe_MenuItem() = default;
    void Assign(const Xe_MenuItem* other);

    int m_nID = 0;
    CXeAxDomDriver m_element; // holds its own reference
};

class Xe_MenuHandler {
public:
    Xe_MenuHandler();
    Xe_MenuHandler(const Xe_MenuHandler&) = delete;
    Xe_MenuHandler& operator=(const Xe_MenuHandler&) = delete;
    virtual ~Xe_MenuHandler();

    void SetMenuElement(LPDISPATCH element);
    // Builds the menu from the element (the kept one when null); the item at list
    // position p has command id 257 + p. Without any element nothing is built: 0.
    int LoadMenu(Xe_Menu& menu, LPDISPATCH element);
    // One level of the element into menu (null only numbers the entries); 1, or 0
    // when the last popup entry of the level could not be made.
    int BuildMenu(Xe_Menu* menu, CXeAxDomDriver& element, int& counter, int depth = 0);
    // The arrange popup appended to menu; its object, kept in the menu list, or null.
    Xe_Menu* AppendWindowMenu(Xe_Menu& menu);
    // The "url" of the item at a list position; "" when there is none.
    Xe_WString GetItemURL(int position) const;
    BOOL IsItemEnabled(int position) const;
    void Clear();

    // Popup levels of a downloaded element are built this deep and no deeper: each
    // level is one descent, and a hostile element could nest without end.
    static constexpr int kDefaultMaxDepth = 64;
    int m_nMaxDepth = kDefaultMaxDepth;

    CXeAxDomDriver m_element;
    Xe_PtrList m_menus; // Xe_Menu objects of popup entries, owned
    Xe_ObjList m_items; // Xe_MenuItem, unsorted
};

// ---- the owner-drawn menu

struct CMenuExData {
    Xe_WString m_strText; // "&" marks the mnemonic, a tab the accelerator text
    UINT m_nFlags = 0;
    UINT_PTR m_nID = 0; // command id, or a popup's sub-menu handle
    int m_nReuse = 0;
    DWORD m_dwItemValue = 0;
};

class CMenuEx : public CMenu {
public:
    CMenuEx();
    ~CMenuEx() override;

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    virtual BOOL InsertItem(UINT position, UINT flags, UINT_PTR id, LPCWSTR text, DWORD value);
    virtual BOOL CreatePopupMenu();
    virtual BOOL CreateMenu();
    virtual BOOL AppendItem(UINT flags, UINT_PTR id, LPCWSTR text, DWORD value = 0);
    virtual BOOL DeleteItem(UINT position, UINT flags);
    virtual BOOL LoadMenuResource(UINT id);
    virtual BOOL LoadMenuResource(LPCWSTR name);
    virtual BOOL BuildFromTemplate();
    virtual BOOL LoadMenu(UINT id);
    virtual BOOL LoadMenu(LPCWSTR name);
    virtual BOOL DestroyMenu();
    static BOOL IsShell4();

    // Appends an owner-drawn entry whose item data is its new record; id 0 makes a
    // separator whatever the flags.
    BOOL AppendODMenu(LPCWSTR text, UINT flags, UINT_PTR id, DWORD value);
    // A new popup sub-menu appended as an owner-drawn entry, kept and deleted by this
    // menu; null, leaving nothing behind, when it cannot be made.
    CMenuEx* AppendPopup(UINT flags, LPCWSTR text, DWORD value = 0);
    // The record of a position; null outside the list.
    CMenuExData* GetItemData(int position) const;
    // Builds the menu from a menu template of size bytes; FALSE, leaving the menu
    // empty, when the template ends inside its level structure.
    BOOL BuildFromTemplate(const void* bytes, size_t size);
    // Pads the labels of captions with accelerator text to one column.
    void AlignAccelerators();
    // Records made again for the positions of the Windows menu, whoever changed it.
    void RefreshItems();
    static void RefreshMenu(CMenu* menu);
    // The WM_MENUCHAR answer for a character typed into an open popup.
    static LRESULT MenuChar(UINT ch, UINT flags, CMenu* menu);

    std::vector<CMenuExData*> m_items; // by menu position, owned
    std::vector<CMenuEx*> m_subMenus;  // owned
    CWnd* m_pOwner = nullptr;
    int m_nImageWidth = 16, m_nImageHeight = 15;
    LOGFONTW m_menuFont{};
    COLORREF m_crLight = 0; // between the menu colour and the 3D highlight
    const void* m_pLoaded = nullptr; // the menu resource kept for BuildFromTemplate
    DWORD m_nLoadedSize = 0;
};

// ---- the menu bar

class CMenuBar;

class CMenuItem {
public:
    virtual ~CMenuItem() = default;
    virtual void Draw(HDC dc) = 0;
    virtual int Layout(int x, int y, BOOL horizontal) = 0;
    virtual void TrackPopup(CMenuBar* bar, CWnd* topParent) = 0;
    virtual int GetPopupItemCount() = 0;
    virtual CMenuEx* GetPopupMenu() = 0;

    BYTE m_fsStyle = 0; // bit 0 trackable, bit 1 wrappable
    BYTE m_fsState = 0; // bits: hot, pressed, horizontal, hidden, wrap, inactive
    RECT m_rcItem{0, 0, 0, 0};
    SIZE m_sizeHorz{0, 0};
    WCHAR m_cAccessKey = 0;
};

class CMenuButton : public CMenuItem {
public:
    // The mnemonic of a caption: the character after the first "&", the first
    // character when there is no "&", none when "&" ends the caption.
    static WCHAR AccessKeyOf(const WCHAR* caption);
    void Draw(HDC dc) override;
    int Layout(int x, int y, BOOL horizontal) override;
    void TrackPopup(CMenuBar* bar, CWnd* topParent) override;
    int GetPopupItemCount() override;
    CMenuEx* GetPopupMenu() override;

    Xe_WString m_strText;
    POINT m_ptLineFrom{0, 0}, m_ptLineTo{0, 0};
    CMenuEx* m_pPopup = nullptr;
    int m_nID = -1;
};

class CMenuIcon : public CMenuItem {
public:
    void Draw(HDC dc) override;
    int Layout(int x, int y, BOOL horizontal) override;
    void TrackPopup(CMenuBar* bar, CWnd* topParent) override;
    int GetPopupItemCount() override;
    CMenuEx* GetPopupMenu() override;

    CMenuBar* m_pBar = nullptr;
    HICON m_hIcon = nullptr;
    HICON m_hDocIcon = nullptr; // the system's window icon
};

class CMenuControl : public CMenuItem {
public:
    // Places the three buttons ending at (x, y); the item spans them.
    void DelayLayoutAndDraw(HDC dc, POINT end);
    void DrawButton(HDC dc, int index);
    // The caption buttons' own mouse handling; TRUE when they took the message.
    BOOL OnMouseMsg(UINT msg, POINT client);
    void Draw(HDC dc) override;
    int Layout(int x, int y, BOOL horizontal) override;
    void TrackPopup(CMenuBar* bar, CWnd* topParent) override;
    int GetPopupItemCount() override;
    CMenuEx* GetPopupMenu() override;

    CMenuBar* m_pBar = nullptr;
    RECT m_arrCaption[3]{}; // close, restore, minimize
    BOOL m_bDown = FALSE;
    int m_nTracking = -1;
};

// A dock site of the menu bar's frame; it docks as the framework's do.
class XeFlatDockBar : public CDockBar {
    DECLARE_DYNAMIC(XeFlatDockBar)
public:
    // Makes the frame's missing sites of the sides (CBRS_ALIGN_*); a site that cannot
    // be made leaves its side without docking.
    static void EnableOn(CFrameWnd* frame, DWORD sides);
};

// The frame's window subclass that hands the bar the frame's menu messages.
class CMainFrameHook : public CSubclassWnd {
public:
    explicit CMainFrameHook(CMenuBar* bar) : m_pMenuBar(bar) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    CMenuBar* m_pMenuBar;
};

class CMenuBar : public CControlBar {
public:
    CMenuBar();
    ~CMenuBar() override;

    using CWnd::Create;
    BOOL Create(CWnd* parent, DWORD style, UINT id);
    BOOL Create(CWnd* parent, DWORD style, int left, int top, int right, int bottom, UINT id);
    // Sides of the frame the bar docks on; the frame gets the dock sites it lacks.
    void EnableDocking(DWORD sides);
    // The previous menu.
    CMenuEx* SetMenu(CMenuEx* menu, CMenuEx* windowMenu = nullptr);
    void SetMenuFont(const LOGFONTW& font);
    void RefreshBar();
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    SIZE CalcFixedLayout(BOOL stretch, BOOL horz) override;
    SIZE CalcDynamicLayout(int length, DWORD mode) override;
    SIZE CalcLayout(DWORD mode, int length);
    // Wraps the items for a width (or, byHeight, a height); the size they take.
    SIZE SizeToLength(int length, BOOL byHeight);
    // The length the frame leaves the bar along its side.
    int CalcLength(BOOL horizontal) const;
    // The border lines, the control-bar borders and the gripper, per side.
    RECT CalcBorderInsets() const;
    // The items' extent as placed, in rows or one column.
    SIZE CalcItemsSize(BOOL horizontal) const;
    void DoPaint(HDC dc) override;
    void DrawGripper(HDC dc, const RECT& window);
    void DrawFlatBorders(HDC dc, RECT& window);
    // The child icon and caption buttons follow the active child's maximized state.
    void UpdateMDIButtons();
    void OnFrameNcActivate(BOOL active);
    void OnSettingChange();
    // The active child window of the frame's view, or null.
    CWnd* GetActiveChild() const;
    BOOL IsHorizontalDock() const;

    // Tracking: the popup loop of an item, the frame's keys, the popup's filter.
    void TrackPopup(int index);
    BOOL TranslateFrameMessage(MSG* msg);
    BOOL OnMenuInput(MSG* msg);
    static LRESULT CALLBACK MenuInputFilter(int code, WPARAM wParam, LPARAM lParam);
    void OnMenuSelect(HMENU menu, UINT item, UINT flags);
    void FillWindowList(CMenuEx* menu);
    void OnMouseMove(POINT client);
    void OnTimer(UINT_PTR id);
    void OnLButtonDown(POINT client, BOOL doubleClick);
    void OnLButtonUp(POINT client);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Registered once per process.
    static UINT GetMenuMessage();
    static UINT SetMenuNullMessage();

    // One button per top-level entry of the current menu, with the child icon first
    // and the caption buttons last.
    void RebuildItems();
    // Ends rows where the items would pass width; the number of rows.
    int WrapItems(int width);
    int HitTest(POINT client) const;
    BOOL IsValidIndex(int index) const { return index >= 0 && index < (int)m_items.size(); }
    // The next trackable, shown item after index, round the ends; -1 when there is
    // none.
    int GetNextItem(int index, BOOL backward) const;
    int FindMnemonic(UINT key) const;
    // Places the items in rows (horizontal) or one column; the size they take.
    SIZE LayoutItems(BOOL horizontal);
    // 0 none, 1 button, 2 popup, 3 hot, on the item at index.
    void SetTrackState(int state, int index);
    // The size of one caption button for a menu height, doubled-size buttons wider
    // and higher.
    static SIZE CaptionButtonSize(int menuHeight, BOOL doubleSize);

    void* m_pThreadState = nullptr;
    CWnd* m_pFrame = nullptr;
    BOOL m_bLoop = FALSE;
    int m_nCurIndex = -1;
    BOOL m_bIgnoreAlt = FALSE;
    int m_nTrackingState = 0;        // 0 none, 1 button, 2 popup, 3 hot
    std::vector<CMenuItem*> m_items; // owned
    CMenuEx* m_pMenu = nullptr;      // not owned
    POINT m_ptMouse{0, 0};
    BOOL m_bProcessRightArrow = FALSE, m_bProcessLeftArrow = FALSE;
    UINT_PTR m_nIDEvent = 0;
    void* m_pFrameHook = nullptr;
    BOOL m_bFrameActive = TRUE; // as the items start
    BOOL m_bMDIApp = TRUE;
    CMenuControl* m_pMenuControl = nullptr;
    CMenuIcon* m_pMenuIcon = nullptr;
    BOOL m_bMDIMaximized = FALSE;
    CMenuEx* m_pWindowMenu = nullptr;
    DWORD m_dwCreateStyle = 0;
    BOOL m_bFixed = FALSE;
    LOGFONTW m_logFont{};
    BOOL m_bDblSubTitleButton = FALSE; // the application's double-size caption buttons
    CMainFrameHook m_frameHook{this};
    int m_nMRUWidth = 32767;
    BOOL m_bThickFrame = TRUE; // the application's main window has a sizing frame
};
