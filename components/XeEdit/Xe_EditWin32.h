// Xe_EditWin32: the window of the edit component, over the platform's own edit window.
// It ties the window to its component: styles from the properties, the script events
// of keys, characters, focus and mouse, the refusal of typing while the bound value
// may not be edited, the commit when the focus leaves, automatic selection and skip,
// the colours the base draws with, the flat border and the cursor.
//
// Scripts run from inside the handlers may destroy the component: every handler
// checks, after an event, that the component and the window still live before it goes
// on, and the window object outlives the message it is handling (the platform's edit
// code below the handlers goes on after the notifications that ran the script).
#pragma once

#include <initializer_list>

#include "XeComCtl/Xe_EntryWindow.h"
#include "XeClassLib/Xe_Variant.h"

class Xe_Edit;

class Xe_EditWin32 : public Xe_EntryWindow {
    DECLARE_DYNAMIC(Xe_EditWin32)

public:
    explicit Xe_EditWin32(Xe_Edit* component);
    ~Xe_EditWin32() override;

    // The component is gone: the window object (made with new) deletes itself now, or
    // once the message it is handling returns. Until then messages get only default
    // processing.
    void Orphan();

    // ---- what the component calls
    // 1 when the window was made.
    int CreateEdit(const RECT& rect, HWND parent, UINT id);
    void DestroyEdit();
    void SetAlignStyle(int oldAlign, int newAlign);
    void SetNumberStyle(int on);
    void SetPasswordStyle(int on);
    void SetUpperStyle(int on);
    void SetLowerStyle(int on);
    // Takes the window's text into the component after the window changed it by
    // itself: a new style filters the text without telling, and a composition
    // completed while the entry stops taking its characters never arrives.
    void SyncText() { OnChange(); }
    // The shared system cursor of the name; "IBEAM" or any other name: the class's.
    void SetCursorName(const Xe_WString& name);
    int GetModified() const { return m_bModified; }
    void SetModified(int modified) { m_bModified = modified; }
    int GetEditable() const { return m_bEditable; }
    UINT GetControlId() const { return m_nControlId; }

protected:
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSysKeyUp(UINT key, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    void OnLButtonDown(UINT flags, POINT pt);
    void OnMouseMove(UINT flags, POINT pt);
    void OnKillFocus(HWND next);
    void OnSetFocus(HWND old);
    void OnRButtonDown(UINT flags, POINT pt);
    void OnRButtonUp(UINT flags, POINT pt);
    void OnChange();
    void OnMouseLeave();
    LRESULT OnColorQuery(WPARAM code, LPARAM);
    LRESULT OnImeChar(WPARAM wParam, LPARAM lParam);
    LRESULT OnImeComposition(WPARAM wParam, LPARAM lParam);
    LRESULT OnImeEndComposition(WPARAM wParam, LPARAM lParam);
    LRESULT OnRemoveCrLfQuery(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    // The window text folded with the open composition and the result characters
    // not yet typed.
    Xe_WString FoldedText();
    // Types the characters of a composition completed at the focus loss.
    void TypeCompletedResult();
    // The characters of the text the window's input rules let through.
    Xe_WString Acceptable(const Xe_WString& typed) const;
    int LengthInLimitUnits(const WCHAR* text) const;
    // One recorded action with integer arguments.
    void RecordAction(const WCHAR* action, std::initializer_list<LONG> args);
    // 1 when the focus state word or the window context says focus events wait.
    int FocusGainMuted() const;

    Xe_Edit* m_pComponent;
    UINT m_nControlId = 0;
    HBRUSH m_hBkBrush = nullptr;
    int m_bModified = 0;
    int m_bEditable = 1;
    int m_nImeResultPending = 0;
    int m_bChanging = 0; // OnChange runs
};
