// Xe_ComboWin32: the combo's window, an owner-drawn system combo box whose items hold
// no text: each item's data is its row, and whatever is drawn or compared is asked
// from the component by row. The window turns the system's notifications, keys, mouse
// and focus into the component's script events and offers the component its items,
// text, index and geometry.
//
// Scripts run from the handlers may destroy the component: every handler checks,
// after an event, that the component still lives before it goes on.
#pragma once

#include <xeport/listctl.h>
#include <xeport/mfcctrl.h>

#include <memory>

#include "XeComCtl/Xe_ComHeldWindow.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Combo;
class Xe_ComboEditWin32;
class Xe_ComboSearchWin32;

// The geometry the window takes from the component's rectangle, font and items.
struct XE_COMBOLAYOUT {
    int width = 0;
    int height = 0; // the closed combo, at most 259
    int windowWidth = 0;
    int windowHeight = 0; // the closed combo and its dropped list
    int fieldHeight = 0;  // the selection field, at most 256
    int itemHeight = 0;
    int droppedWidth = 0;
    int borderInset = 0;
    int editTop = 0;
};

class Xe_ComboWin32 : public XeComHeldWindow<CComboBox> {
    DECLARE_DYNAMIC(Xe_ComboWin32)

public:
    explicit Xe_ComboWin32(Xe_Combo* component);
    ~Xe_ComboWin32() override;

    // The component is gone: the window object deletes itself now, or once the
    // message it is handling returns.
    void Orphan();

    // ---- what the component calls
    DWORD GetCreateStyle() const;
    HWND CreateCombo(const RECT& rect, HWND parent, UINT id);
    void DestroyCombo();
    XE_COMBOLAYOUT ComputeLayout();
    int ApplyLayout(const XE_COMBOLAYOUT& layout, int invalidate);
    void SetClipInset(int inset, int redraw);
    void MoveCombo(const RECT& rect, const RECT& repaint);
    void InsertItem(int row);
    using CComboBox::DeleteItem;
    void DeleteItem(int row);
    void ReplaceItem(const Xe_WString& text, int row);
    void ResetItems();
    void SetIndex(int row);
    int GetIndex() const { return m_nIndex; }
    void SetText(const Xe_WString& text);
    Xe_WString GetWindowText() const;
    Xe_WString GetSelText() const;
    int IsAboveSel() const;
    int GetCaretPos() const;
    Xe_VariantList GetSel() const;
    void SetSel(int start, int end);
    void SetLocaleCP(UINT codePage);
    void SetRedraw(int redraw);
    void ShowDropDownList();
    void SetCursorName(const Xe_WString& name);
    LONG OpenSearch(const Xe_WString& typed);
    LONG CloseSearch(int accept);
    LONG CancelSearch();
    int IsSearchOpen() const { return m_bSearchOpen; }
    Xe_ComboSearchWin32* Search() const { return m_pSearch; }
    Xe_ComboEditWin32* Edit() const { return m_pEdit; }
    // The window is one of the search popup's.
    bool OwnsSearchWindow(HWND hwnd) const;
    int InDefaultKey() const { return m_bInDefaultKey; }
    // The end of a list selection taken by Enter.
    void EndSelection() { OnSelEndOk(); }
    // The text the window shows or the user typed, as the window keeps it.
    const Xe_WString& ShownText() const { return m_strText; }
    void TakeWindowText(const Xe_WString& text) { m_strText = text; }
    // What the loss of the focus to next commits and fires; the edit field's own focus
    // loss ends here as well.
    void KillFocusFrom(HWND next);
    HWND EditHwnd() const { return m_hEdit; }
    // The rows the dropped list shows and the longest item's length, from the layout.
    int GetVisibleRows() const { return m_nVisibleRows; }
    int GetLongestItem() const { return m_nLongest; }

protected:
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnDropDown();
    void OnCloseUp();
    void OnSelEndOk();
    void OnSelEndCancel();
    void OnSelChange();
    void OnEditChange();
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    UINT OnGetDlgCode();
    void OnLButtonDown(UINT flags, POINT point);
    void OnRButtonDown(UINT flags, POINT point);
    void OnRButtonUp(UINT flags, POINT point);
    void OnMouseMove(UINT flags, POINT point);
    void OnTimer(UINT_PTR id);
    void OnSetFocus(HWND old);
    void OnKillFocus(HWND next);
    void OnEnable(BOOL enable);
    void OnPaint();
    void PaintThemedDisabled(Xe_Combo* c);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // The component while it lives and is past its initialising state.
    Xe_Combo* Live() const;
    // The brush of the combo's own colour request and of its children's (the edit
    // field, the list): cached with its colour, the colours set on the device context.
    HBRUSH ColourFor(HDC dc, HWND asking, bool child);
    // Lets the edit field and the search popup go before the window does.
    void DetachParts();
    // Hands an action to the recorder when the component records.
    void RecordAction(const WCHAR* action, std::initializer_list<Xe_Variant> args);
    // Runs fire; false when the component or this window died meanwhile.
    template <class F> bool Survives(F&& fire);

    Xe_Combo* m_pComponent;
    std::weak_ptr<int> m_life;
    Xe_WString m_strText;
    int m_nIndex = -1;
    int m_nVisibleRows = 0;
    int m_nLongest = 0;
    HWND m_hEdit = nullptr;
    DWORD m_editColour = (DWORD)-1;
    HBRUSH m_hEditBrush = nullptr;
    DWORD m_childColour = 0;
    HBRUSH m_hChildBrush = nullptr;
    Xe_ComboEditWin32* m_pEdit = nullptr;
    Xe_ComboSearchWin32* m_pSearch = nullptr;
    int m_bSearchOpen = 0;
    int m_bSelOk = 0;
    int m_nSavedDroppedWidth = 0;
    int m_bInDefaultKey = 0;
    UINT m_nControlId = 0;
};
