// Xe_EntryWindow: what the edit's and the masked edit's windows share over the
// platform's edit window: the component they serve, the cursor a script names, the
// selection a script makes before the window has the focus, the press the drag
// handling claimed, the pending skip to the next component, and the handlers whose
// bodies are the same for both (the flat border, the cursor, the dialog code, the
// release of the left button).
//
// Scripts run from inside the handlers may destroy the component: the window object
// outlives the message it is handling (XeComHeldWindow), and every step that fires an
// event answers whether the component and the window still live.
#pragma once

#include <xeport/mfc.h>

#include <memory>

#include "XeComCtl/Xe_ComHeldWindow.h"
#include "XeClassLib/Xe_Variant.h"
#include "XePlatformLib/Xe_EditBase.h"

class Xe_Component;

class Xe_EntryWindow : public XeComHeldWindow<Xe_EditBase> {
    DECLARE_DYNAMIC(Xe_EntryWindow)

public:
    explicit Xe_EntryWindow(Xe_Component* component);

    // A selection the script makes: kept over the next focus gain when the window has
    // none now (the focus gain does not select all then).
    void ScriptSetSel(int start, int end);
    // The character index at the caret while the window has the focus, else -1.
    int GetCaretCharPos();
    // The selection's start and end.
    Xe_VariantList GetSelPair();
    void SetReadOnlyState(int on);
    HCURSOR GetOwnCursor() const { return m_hCursor; }
    int IsSkipPending() const { return m_bSkipPending; }

protected:
    // The component is gone: only default processing from now on.
    void ForgetComponent() { m_pEntry = nullptr; }
    // What a script's selection also tells the window's owner (the mask engine).
    virtual void ScriptSelects(int, int) {}

    // The left press: recorded, offered to the drag handling (which may claim it until
    // the pointer moves), else given to the base, or, while the focus is elsewhere and
    // the entry selects all on focus, turned into a focus gain; hadFocus tells whether
    // the window had the focus then. 0 when the press was claimed or the component
    // (whose life is alive) or the window is gone.
    int Press(UINT flags, POINT pt, int autoSelect, const std::weak_ptr<int>& alive,
              bool* hadFocus = nullptr);
    // After the base's mouse move: a claimed press that did not become a drag is a
    // press, a release and a click. 0 when the component or the window is gone.
    int ReleaseClaimedPress(UINT flags, POINT pt, const std::weak_ptr<int>& alive);
    // 1 while the component and the window both live.
    int Alive(const std::weak_ptr<int>& life) const { return !life.expired() && m_hWnd; }

    void OnLButtonUp(UINT flags, POINT pt);
    void OnNcPaint();
    BOOL OnSetCursor(HWND hwnd, UINT hitTest, UINT message);
    UINT OnGetDlgCode();

    DECLARE_MESSAGE_MAP()

protected:
    Xe_Component* m_pEntry;
    HCURSOR m_hCursor = nullptr; // a shared system cursor: only let go
    int m_bNoAutoSelect = 0;
    int m_bSkipPending = 0;
    POINT m_ptPress{-99999, -99999};
};
