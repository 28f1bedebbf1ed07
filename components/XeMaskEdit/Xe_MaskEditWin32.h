// Xe_MaskEditWin32: the window of the masked edit, over the platform's own edit
// window. The base keeps and draws the text, the caret and the selection; this window
// never edits the text itself for what the mask engine handles: for each character and
// key it copies its selection into the engine, lets a clone apply it, asks the script
// (OnChar) whether the change may stand, and then puts the clone in the engine's place
// and shows the engine's display text and selection. Paste, cut, copy, clear and undo
// go through the engine as well. Around that: the focus rules that commit the value,
// the skip to the next component, the NullValue drawn over an empty unfocused entry,
// colours, the flat border and the cursor.
//
// Scripts run from inside the handlers may destroy the component: every handler
// checks, after an event, that the component and the window still live before it goes
// on, and the window object outlives the message it is handling.
#pragma once

#include "XeComCtl/Xe_EntryWindow.h"
#include "XeClassLib/Xe_Variant.h"

class Xe_MaskEdit;

class Xe_MaskEditWin32 : public Xe_EntryWindow {
    DECLARE_DYNAMIC(Xe_MaskEditWin32)

public:
    explicit Xe_MaskEditWin32(Xe_MaskEdit* component);
    ~Xe_MaskEditWin32() override;

    // The component is gone: the window object (made with new) deletes itself now, or
    // once the message it is handling returns. Until then messages get only default
    // processing.
    void Orphan();

    // ---- what the component calls
    // 1 when the window was made.
    int CreateEdit(const RECT& rect, HWND parent, UINT id);
    void DestroyEdit();
    // The window text through the base, which applies its input filter.
    void SetWindowTextFrom(const Xe_WString& text);
    // The shared system cursor of the name; any other name: none.
    void SetCursorName(const Xe_WString& name);
    // Text from the engine's value, the window from its display and selection, and
    // the change told to the parent.
    void RefreshFromEngine();

    void OnOwnerDraw(HDC dc) override;

protected:
    void OnDestroy();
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
    LRESULT OnCopy(WPARAM, LPARAM);
    LRESULT OnCut(WPARAM, LPARAM);
    LRESULT OnPaste(WPARAM, LPARAM);
    LRESULT OnClear(WPARAM, LPARAM);
    LRESULT OnUndo(WPARAM, LPARAM);
    LRESULT OnColorQuery(WPARAM code, LPARAM);
    void OnMouseLeave();

    DECLARE_MESSAGE_MAP()

private:
    // The engine takes a script's selection too.
    void ScriptSelects(int start, int end) override;
    // The engine's selection from the window's.
    void SelectionToEngine();
    // The OnChar event of a character or the Delete key: 1 when the script refuses.
    int RefusedByScript(const Xe_WString& before, UINT ch, const Xe_WString& after, UINT repeat,
                        UINT flags);
    // The NullValue over an empty, unfocused entry.
    void DrawNullValue(HDC dc);
    // Puts a text on the clipboard as CF_UNICODETEXT; 0 when the clipboard is busy.
    int PutOnClipboard(const Xe_WString& text);

    Xe_MaskEdit* m_pComponent;
    int m_bRefreshing = 0;  // the window takes the engine's text
};
