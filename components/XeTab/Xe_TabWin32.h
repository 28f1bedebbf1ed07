// Xe_TabWin32: the window of a tab, a system tab control that holds the buttons (each
// button's item data is its page), runs the selection under the script's veto
// (OnChanging, OnChanged), places the pages below the buttons, paints everything
// itself and tracks the mouse for the hover look.
//
// A script run from one of its events may destroy the tab: the tab clears the
// window's owner before the window goes, and the handlers touch nothing of the tab
// after an event unless the owner is still there.
#pragma once

#include <xeport/commctrl.h>
#include <xeport/mfcctrl.h>

#include <vector>

#include "XeComCtl/CLBSpinButtonCtrl.h"
#include "XeComCtl/Xe_ComHeldWindow.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Tab;
class XeTabPage;
struct Xe_TabFrameLine;

class Xe_TabWin32 : public XeComHeldWindow<CTabCtrl> {
public:
    explicit Xe_TabWin32(Xe_Tab* owner);
    ~Xe_TabWin32() override;

    // Makes the control in the parent; FALSE when it could not be made.
    BOOL CreateTab(DWORD style, const RECT& rect, HWND parent, UINT id);
    // The tab is going: the handlers leave every message to the control from now on.
    void Orphan() { m_pOwnerTab = nullptr; }
    Xe_Tab* GetOwnerTab() const { return m_pOwnerTab; }

    // ---- selection
    // 1 when the button was selected or the script refused it, 0 when it cannot be.
    int SelectTab(int index);
    // The designer's selection: no events; 0 outside design mode.
    int SelectDesignTab(int index);
    int GetCurrentIndex() const { return m_nCurrentIndex; }
    void SetCurrentIndex(int index) { m_nCurrentIndex = index; }
    int GetPendingIndex() const { return m_nPendingIndex; }
    int GetDesignIndex() const { return m_nDesignIndex; }
    // The selection clamped to the buttons and shown again after a rebuild.
    void SyncSelection();

    // ---- buttons
    // Inserts the page's button (index -1 appends); the index it went to, or -1.
    int InsertTabItem(XeTabPage* page, const Xe_WString* text, const Xe_WString& imageId,
                      int image, int index);
    void DeleteTabItem(int index);
    void DeleteAllItems();
    BOOL SetItemText(int index, const Xe_WString& text);
    int SetItemImage(int index, const Xe_WString& imageId);
    const Xe_WString& ItemImageId(int index) const;
    int IsItemEnabled(int index) const;
    int ButtonCount() const { return (int)m_itemEnabled.size(); }
    // The page a button holds, or null.
    XeTabPage* PageOf(int index) const;
    // The button at a client point, or -1.
    int HitTest(POINT point) const;
    // The first button scrolled into view.
    int FirstVisibleItem() const;

    // ---- layout
    // Moves the button's page into the page area beside the buttons.
    virtual void PlacePage(int index);
    // A fixed button size, and every page moved to the new page area.
    virtual void SetItemSize(int width, int height);
    void InvalidateTabStrip();
    // Clips the window to its buttons, the arrows and the page area.
    void UpdateWindowRegion();
    // Takes over the control's scroll arrows to paint them.
    void AttachUpDown();

    // ---- colours and focus
    void SetSelTextColor(COLORREF colour);
    // Giving the mouse-over colour switches the hover look on.
    void SetMouseOverColor(COLORREF colour);
    int IsHoverTracking() const { return m_bMouseOverColorSet; }
    int GetHoverIndex() const { return m_nHoverIndex; }
    HWND GetFocusChild() const { return m_hFocusChild; }
    void SetFocusChild(HWND hwnd) { m_hFocusChild = hwnd; }

    // The button's face (the system button face), and that face darkened by half.
    virtual COLORREF FaceColor(int selected);
    virtual COLORREF DarkFaceColor();

    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(LPDRAWITEMSTRUCT record) override;
    virtual void DrawPageFrame(LPDRAWITEMSTRUCT record);
    virtual void DrawItemFrame(LPDRAWITEMSTRUCT record);
    // Where the record's button stands against the selection (Xe_TabFramePlace).
    int FramePlace(LPDRAWITEMSTRUCT record);
    // The lines of a button's frame filled in their colours.
    void DrawFrameLines(LPDRAWITEMSTRUCT record, const std::vector<Xe_TabFrameLine>& lines);

protected:
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    void PostNcDestroy() override;

    void OnSelChange(NMHDR* header, LRESULT* result);
    void OnSelChanging(NMHDR* header, LRESULT* result);
    LRESULT OnMouseMoveMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimerMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnSizeMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocusMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocusMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivateMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonUpMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowWindowMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnPaintMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDownMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDownMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnSysKeyDownMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnRButtonMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseLeaveMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBkgndMsg(WPARAM wParam, LPARAM lParam);

    // The button's item rectangle enlarged by 2 at the right and bottom, repainted
    // without erase; only while the hover look is on unless always.
    void InvalidateButton(int index, bool always = false);
    // The answer of a selection that cannot select a button (1 when it selects none, 0
    // when it fails), -1 when the button can be selected.
    int Unselectable(int index);
    // The button's page shown or hidden.
    void ShowPageOf(int index, int show);
    // Tells the arrows where the strip starts, and repaints a flat border.
    void AfterSelect();
    // A button came, went, or took another text or image: a window that sizes its
    // buttons from their texts measures them again.
    virtual void ButtonsChanged() {}
    // A button's text was set; the button is sized again.
    virtual void ButtonTextChanged(const Xe_WString&) { ButtonsChanged(); }
    // A button is about to be inserted.
    virtual void BeforeInsert() {}
    // What a button is drawn with: its font (null: the window's), the rectangle its
    // background fills, and its text in the rectangle placed for it.
    virtual HFONT ButtonFont(bool selected);
    // The side the buttons are painted on (TabButtonLocation's number, 0 on top) and
    // the rectangle the page frame is drawn around.
    virtual int PaintSide() const { return 0; }
    // A button paints from its own rectangle, reaching into the page frame on its page
    // side, its image stretched over it and its text in lines; else from the strip's
    // whole band, its image at the image's height and its text on one line.
    virtual bool PaintsByButton() const { return false; }
    virtual RECT PageFrameRect(const RECT& client, const RECT& display);
    virtual RECT ButtonBackRect(int index, const RECT& own);
    virtual void DrawButtonText(HDC dc, const Xe_WString& text, const RECT& area, RECT textRect);
    // Fires one of the tab's events; false when the tab went during it.
    bool Fire(int eventId, const Xe_VariantList* args, Xe_Variant* answer, LONG* code = nullptr);

    DECLARE_MESSAGE_MAP()

private:
    Xe_Tab* m_pOwnerTab; // not owned; null once the tab is going
    HWND m_hFocusChild = nullptr;
    int m_nCurrentIndex = -1;
    int m_nPendingIndex = 0;
    int m_nDesignIndex = 0;
    std::vector<Xe_WString> m_itemImageIds;
    std::vector<int> m_itemEnabled;
    COLORREF m_selTextColor = 0;
    int m_bSelTextColorSet = 0;
    COLORREF m_mouseOverColor = 0;
    int m_bMouseOverColorSet = 0;
    int m_nHoverIndex = -1;
    HBRUSH m_hBrush;
    int m_bHoverActive = 0;
    int m_nInitialSelection = 0;
    RECT m_upDownRect{};
    CLBSpinButtonCtrl m_upDown;
};
