// Xe_ComboEditWin32: the edit field of an editable combo, the system combo box's own
// edit child subclassed. Typing becomes the combo's OnChar and OnCharChanged and drives
// the search popup; the arrow, page, Tab, Escape and F4 keys move through the popup's
// rows; the typed text is committed or rolled back when the focus leaves.
#pragma once

#include <xeport/mfcctrl.h>

#include <initializer_list>
#include <memory>

#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Combo;
class Xe_ComboWin32;

class Xe_ComboEditWin32 : public CEdit {
    DECLARE_DYNAMIC(Xe_ComboEditWin32)

public:
    Xe_ComboEditWin32(Xe_Combo* component, Xe_ComboWin32* combo);
    ~Xe_ComboEditWin32() override;

    void Orphan() { m_pComponent = nullptr; }
    void SetCursorName(const Xe_WString& name);
    HCURSOR GetOwnCursor() const { return m_hCursor; }
    // The characters of the input method's last result that have not arrived yet.
    int PendingCount() const { return m_nPending; }
    const Xe_WString& PendingText() const { return m_strPending; }

protected:
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    UINT OnGetDlgCode();
    void OnChange();
    void OnSetFocus(HWND old);
    void OnKillFocus(HWND next);
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonDblClk(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnRButtonDown(UINT flags, POINT point);
    void OnRButtonUp(UINT flags, POINT point);
    void OnMouseMove(UINT flags, POINT point);
    BOOL OnSetCursor(HWND hwnd, UINT hitTest, UINT message);
    LRESULT OnSetSel(WPARAM wParam, LPARAM lParam);
    LRESULT OnImeStartComposition(WPARAM wParam, LPARAM lParam);
    LRESULT OnImeComposition(WPARAM wParam, LPARAM lParam);
    LRESULT OnImeEndComposition(WPARAM wParam, LPARAM lParam);
    LRESULT OnImeChar(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The component while it lives and is past its initialising state.
    Xe_Combo* Live() const;
    bool Alive() const;
    void RecordAction(const WCHAR* action, std::initializer_list<Xe_Variant> args);
    Xe_WString Text() const;
    void Sel(int& start, int& end) const;
    // OnChar with the text before and after the character, its repeat count and flags.
    LONG FireChar(Xe_Combo* c, const Xe_WString& pre, UINT ch, const Xe_WString& post, UINT repeat,
                  UINT flags, Xe_Variant& answer);
    // A right button's event in the combo's coordinates, after the default handling
    // of an editable field.
    void RightButton(UINT message, UINT flags, POINT point);
    // The rest of the hot row's text after the typed prefix selected.
    void ShowHot();

    Xe_Combo* m_pComponent;
    Xe_ComboWin32* m_pCombo;
    std::weak_ptr<int> m_life;
    HCURSOR m_hCursor = nullptr;
    int m_bComposing = 0;
    int m_nPending = 0;
    int m_nCompStart = 0;
    int m_nResultStart = -1;
    // Each edit window keeps its own pending result string: compositions on the
    // user-interface threads of two main forms never meet.
    Xe_WString m_strPending;
};
