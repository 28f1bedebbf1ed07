// Xe_TextAreaWin32: the window of the text area component, the platform's multi-line
// edit window under its own handlers. The edit window stores, draws and edits the
// text; this window keeps the component's value equal to it, holds typing and pastes
// to the length limit (in characters or locale bytes), raises the script events of
// characters, keys, focus and mouse, commits the edited text when the focus leaves,
// hands the wheel to the form at the ends, and answers colours, border, hit testing
// and cursor.
//
// Scripts run from inside the handlers may destroy the component: every handler
// checks, after an event, that the component and the window still live before it goes
// on, and the window object outlives the message it is handling.
#pragma once

#include <xeport/mfcctrl.h>

#include "XeComCtl/Xe_ComHeldWindow.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_TextArea;

class Xe_TextAreaWin32 : public XeComHeldWindow<CEdit> {
    DECLARE_DYNAMIC(Xe_TextAreaWin32)

public:
    explicit Xe_TextAreaWin32(Xe_TextArea* owner);
    ~Xe_TextAreaWin32() override;

    // The component is gone: the object deletes itself now, or once the message it is
    // handling returns; until then messages get only default processing.
    void Orphan();

    // ---- what the component calls
    // 1 when the window was made.
    int CreateArea(const RECT& rect, HWND parent, UINT id);
    void DestroyArea();
    // The creation style from the component's properties.
    DWORD StyleWord() const;
    void SetAlignment(const Xe_WString& oldAlign, const Xe_WString& newAlign);
    void SetReadOnlyState(int on);
    void Select(int begin, int end);
    void SetLimit(int n);
    // 1: the caret to the end; 2: to the start; both scrolled into view.
    void ScrollTo(int where);
    void InsertText(int position, const Xe_WString& text);
    void DeleteText(int start, int count);
    // [character index, line index] at the caret, [-1, -1] without the focus.
    Xe_VariantList CaretPosition();
    Xe_WString SelectedText();
    Xe_VariantList Selection();
    // 1 when the mouse pointer is over the selected text.
    int IsAboveSelection();
    void SetCursorName(const Xe_WString& name);
    // What may still be typed, in the limit's unit.
    int RoomLeft();
    // A new system window for the scroll bar styles; 1, or 0 when none was made.
    int Recreate();
    Xe_WString WindowText() const;

    int GetModified() const { return m_bModified; }
    void SetModified(int modified) { m_bModified = modified; }
    int GetEditable() const { return m_bEditable; }
    void SetEditable(int editable) { m_bEditable = editable; }
    HCURSOR GetOwnCursor() const { return m_hCursor; }

protected:
    LRESULT OnCharMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDownMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSysKeyDownMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSysKeyUpMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetDlgCodeMessage(WPARAM wParam, LPARAM lParam);
    void OnChange();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnPasteMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnImeStartComposition(WPARAM wParam, LPARAM lParam);
    LRESULT OnImeEndComposition(WPARAM wParam, LPARAM lParam);
    LRESULT OnImeComposition(WPARAM wParam, LPARAM lParam);
    LRESULT OnImeChar(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocusMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocusMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDownMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonUpMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnRButtonDownMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnRButtonUpMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseMoveMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseLeaveMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseWheelMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnColorQuery(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBkgndMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcPaintMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcHitTestMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCursorMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnDestroyMessage(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    // 1 while the component lives and its window exists.
    int Live() const;
    // The room with the selection's length in the limit's unit added: what typing or
    // pasting over it may take.
    int SelectionRoom(int room, int start, int end) const;
    int LengthInUnits(const Xe_WString& text) const;
    // Creation steps after the window is made: the input method and the raised limit.
    void AfterCreate();
    // The background colour the component gives for its state.
    DWORD BackgroundRGB() const;
    void RecordAction(const WCHAR* action, std::initializer_list<LONG> args);

    DWORD m_crBk = (DWORD)-1;
    HBRUSH m_hBkBrush = nullptr;
    int m_bModified = 0;
    int m_bEditable = 1;
    Xe_WString m_strBuffer;
    HCURSOR m_hCursor = nullptr;
    int m_nImeResultCount = 0;
    Xe_WString m_strImeResult;
    int m_bComposing = 0;
    int m_nCompositionStart = -1;
    int m_nResultStart = -1;
    int m_bRecreating = 0; // the system window is being replaced
    Xe_TextArea* m_pOwner;
};
