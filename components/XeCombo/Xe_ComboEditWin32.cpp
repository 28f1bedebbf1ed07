// The editable combo's edit field: typed characters and their events, the search
// popup driven by typing and by keys, input-method results, focus with the commit of
// the typed text, and the mouse.
#include "components/XeCombo/Xe_ComboEditWin32.h"

#include <xeport/editctl.h>
#include <xeport/imm.h>
#include <xeport/user.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>
#include <xeport/winmsg.h>

#include "XeComCtl/Xe_ComWindow.h"
#include "components/XeCombo/Xe_Combo.h"
#include "components/XeCombo/Xe_ComboSearchWin32.h"
#include "components/XeCombo/Xe_ComboWin32.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_Form.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

LONG Modifiers(UINT flags) {
    return ((flags & KF_ALTDOWN) ? 1 : 0) | (Down(VK_CONTROL) ? 2 : 0) | (Down(VK_SHIFT) ? 4 : 0);
}

Xe_WString ResultString(HIMC imc) {
    Xe_WString text;
    if (!imc) return text;
    // The first call has no buffer and returns the size in bytes, which is why it is divided by
    // sizeof(WCHAR): 4 bytes are 2 characters. Zero or a negative error code leaves the text
    // empty. The second call writes no terminator, so one is put behind the last character.
    const LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0);
    if (bytes <= 0) return text;
    const int length = (int)(bytes / sizeof(WCHAR));
    WCHAR* buffer = text.GetSafeBuffer(length + 1);
    ImmGetCompositionStringW(imc, GCS_RESULTSTR, buffer, (DWORD)bytes);
    buffer[length] = 0;
    text.FreeExtra(-1);
    return text;
}

} // namespace

IMPLEMENT_DYNAMIC(Xe_ComboEditWin32, CWnd)

BEGIN_MESSAGE_MAP(Xe_ComboEditWin32, CEdit)
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_SYSKEYDOWN()
ON_WM_GETDLGCODE()
ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_MESSAGE(EM_SETSEL, OnSetSel)
ON_MESSAGE(WM_IME_STARTCOMPOSITION, OnImeStartComposition)
ON_MESSAGE(WM_IME_COMPOSITION, OnImeComposition)
ON_MESSAGE(WM_IME_ENDCOMPOSITION, OnImeEndComposition)
ON_MESSAGE(WM_IME_CHAR, OnImeChar)
END_MESSAGE_MAP()

Xe_ComboEditWin32::Xe_ComboEditWin32(Xe_Combo* component, Xe_ComboWin32* combo)
    : m_pComponent(component), m_pCombo(combo), m_life(component->Life()) {}

Xe_ComboEditWin32::~Xe_ComboEditWin32() {
    // A named cursor is a shared system cursor: only let go.
    m_hCursor = nullptr;
}

// The life token is tested first, because m_pComponent may point at a destroyed component once the
// token has expired. Orphan() clears the pointer and a destroyed window clears m_hWnd, so each of
// the three can end it on its own. Event handlers can destroy the combo, hence the repeated calls
// after fired events.
bool Xe_ComboEditWin32::Alive() const {
    return !m_life.expired() && m_pComponent && m_hWnd;
}

Xe_Combo* Xe_ComboEditWin32::Live() const {
    return Alive() && !m_pComponent->IsInit() ? m_pComponent : nullptr;
}

void Xe_ComboEditWin32::RecordAction(const WCHAR* action, std::initializer_list<Xe_Variant> args) {
    Xe_Combo* c = Live();
    if (!c || !c->IsRecording()) return;
    Xe_VariantList list;
    for (const Xe_Variant& arg : args) list.Add(arg);
    c->Record(c, Xe_WString(action), &list);
}

void Xe_ComboEditWin32::SetCursorName(const Xe_WString& name) {
    m_hCursor = XeComNamedCursor(name);
}

Xe_WString Xe_ComboEditWin32::Text() const {
    const int length = ::GetWindowTextLengthW(m_hWnd);
    Xe_WString text;
    if (length <= 0) return text;
    WCHAR* buffer = text.GetSafeBuffer(length + 1);
    ::GetWindowTextW(m_hWnd, buffer, length + 1);
    text.FreeExtra(-1);
    return text;
}

void Xe_ComboEditWin32::Sel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    start = (int)s;
    end = (int)e;
}

// ---- typing

LONG Xe_ComboEditWin32::FireChar(Xe_Combo* c, const Xe_WString& pre, UINT ch,
                                 const Xe_WString& post, UINT repeat, UINT flags,
                                 Xe_Variant& answer) {
    Xe_VariantList args;
    args.Add(Xe_Variant(pre));
    args.Add(Xe_Variant((LONG)ch));
    args.Add(Xe_Variant(post));
    args.Add(Xe_Variant((LONG)repeat));
    args.Add(Xe_Variant((LONG)flags));
    return c->FireComboEvent(XE_EVENT_ONCHAR, &args, &answer);
}

// Works in three stages: the text after the keystroke is worked out and offered to the handler
// while the field still holds the old text, an accepted character then goes to the edit through
// Default(), and the search popup is brought into line with the new text last.
void Xe_ComboEditWin32::OnChar(UINT ch, UINT repeat, UINT flags) {
    if (m_nPending > 0) --m_nPending;
    if (ch == VK_TAB) return;
    Xe_Combo* c = Live();
    if (!c || !c->GetEditable()) return;
    RecordAction(u"Char", {Xe_Variant((LONG)ch)});
    if (c->IsUpdating() || c->GetEditable() != 1) {
        Default();
        return;
    }
    const Xe_WString pre = Text();
    int s = 0, e = 0;
    Sel(s, e);
    WCHAR typed = (WCHAR)ch;
    // Characters of an input-method result are taken from the front of the pending string, one for
    // each call. With "ab" pending and m_nPending at 2, the count is already down to 1 here, so
    // typed becomes a and Right(1) keeps b for the next call.
    if (!m_strPending.IsEmpty()) {
        typed = m_strPending.GetAt(0);
        m_strPending = m_strPending.Right(m_nPending);
    }
    Xe_WString post = pre;
    if (typed == u'.') {
        // A full stop is typed, never the Delete key the after-text rule reads it as.
        const int lo = s < e ? s : e, hi = s < e ? e : s;
        if (hi > lo) post.Delete(lo, hi - lo);
        post.Insert(lo, typed);
    } else {
        c->GetAfterText(post, typed, s, e);
    }
    Xe_Variant answer;
    const LONG status = FireChar(c, pre, ch, post, repeat, flags, answer);
    if (!Alive()) return;
    // A handler that fails or answers null lets the character through; just an answer that
    // converts to the integer 0 refuses it.
    const bool accepted = status < 0 || answer.vt == XE_VAR_NULL || answer.ToInteger() != 0;
    if (!accepted) return;
    if (ch == VK_RETURN) {
        if (m_pCombo->GetDroppedState()) m_pCombo->ShowDropDown(FALSE);
        return;
    }
    Default();
    if (!Alive()) return;
    if (c->GetSearch() > 0 && !m_bComposing) {
        if (!m_pCombo->IsSearchOpen()) {
            m_pCombo->OpenSearch(post);
        } else {
            int ns = 0, ne = 0;
            Sel(ns, ne);
            // narrow holds when the character was appended: no selection before it, the caret now
            // behind the last character, and a longer text. Typing c behind "ab" qualifies;
            // replacing a selection, typing in the middle or Backspace does not.
            const bool narrow =
                s == e && ne == post.GetLength() && post.GetLength() > pre.GetLength();
            if (m_pCombo->Search()->FillSearch(post, narrow) == 0) m_pCombo->CloseSearch(0);
        }
    }
    // Completes the field from the popup's chosen row. With "se" typed, nothing pending and
    // "seoul" chosen, k is 2 and the range 2 to 5 ends up selected, so the next keystroke replaces
    // the completed tail. Backspace is left out, since the completion would put back what it has
    // just removed. A row shorter than the typed text changes nothing.
    if (m_pCombo->IsSearchOpen() && ch != VK_BACK) {
        const Xe_WString chosen = c->GetTextOfIndex(m_pCombo->Search()->GetChosenRow());
        if (chosen.GetLength() >= post.GetLength()) {
            int k = post.GetLength() - m_nPending;
            const WCHAR next = m_strPending.GetAt(0);
            if (next == u' ' || (next >= u'0' && next <= u'9')) k += m_nPending;
            ::SetWindowTextW(m_hWnd, chosen);
            ::SendMessageW(m_hWnd, EM_SETSEL, (WPARAM)k, (LPARAM)chosen.GetLength());
            ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
        }
    }
}

// ---- keys

void Xe_ComboEditWin32::ShowHot() {
    Xe_Combo* c = Live();
    if (!c || !m_pCombo->IsSearchOpen()) return;
    const Xe_WString row = c->GetTextOfIndex(m_pCombo->Search()->GetChosenRow());
    int s = 0, e = 0;
    Sel(s, e);
    // What stands before the selection counts as typed. If the row begins with it, just the rest
    // is selected: "se" against "Seoul" selects 2 to 5, and the field takes the row's capitals.
    // Otherwise the whole row is selected. The prefix must be read before the row replaces the
    // text.
    const Xe_WString prefix = Text().Left(s);
    ::SetWindowTextW(m_hWnd, row);
    if (!prefix.IsEmpty() && xe_strnicmpW(row, prefix, prefix.GetLength()) == 0)
        ::SendMessageW(m_hWnd, EM_SETSEL, (WPARAM)prefix.GetLength(), (LPARAM)row.GetLength());
    else
        ::SendMessageW(m_hWnd, EM_SETSEL, 0, (LPARAM)row.GetLength());
    ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
}

void Xe_ComboEditWin32::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    const bool plain = !Down(VK_CONTROL) && !Down(VK_SHIFT) && !(flags & KF_ALTDOWN);
    if (!((key == VK_RETURN || key == VK_ESCAPE) && plain))
        RecordAction(u"OnKeyDown", {Xe_Variant((LONG)key), Xe_Variant(Modifiers(flags))});
    Xe_Combo* c = Live();
    if (!c) {
        Default();
        return;
    }
    const bool inDefault = m_pCombo->InDefaultKey();
    if (!c->IsUpdating() && !inDefault) {
        const LPARAM lParam = ((LPARAM)flags << 16) | repeat;
        const bool own = c->IsHandledEvent(XE_EVENT_ONKEYDOWN);
        const LONG result = c->FireComboKeyDown(WM_KEYDOWN, key, lParam);
        if (!Alive()) return;
        // A failing handler of the combo's own swallows the key; a form that lacks the
        // event does not.
        if (own && result < 0) return;
    }
    const bool open = m_pCombo->IsSearchOpen();
    // Return has three outcomes: an open popup closes with 1, where the other keys pass 0; a
    // searching combo without a popup ends its selection; a combo without search applies the text
    // itself. If ApplyEditText returns anything but 0, the key stops there and does not reach the
    // edit.
    if (key == VK_RETURN && !inDefault) {
        if (c->GetSearch() > 0 && open) {
            RecordAction(u"Search", {Xe_Variant((LONG)m_pCombo->Search()->List().GetCurSel())});
            m_pCombo->CloseSearch(1);
        } else if (c->GetSearch() > 0) {
            m_pCombo->EndSelection();
        } else {
            const Xe_WString text =
                !open && m_pCombo->GetDroppedState() ? m_pCombo->GetWindowText() : Text();
            const LONG result = c->ApplyEditText(text);
            if (!Alive()) return;
            if (result != 0) return;
            ::SendMessageW(m_hWnd, EM_SETSEL, (WPARAM)-1, 0);
            ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
        }
        if (!Alive()) return;
        Default();
        return;
    }
    if (key == VK_DELETE) {
        const Xe_WString pre = m_pCombo->GetWindowText();
        int s = 0, e = 0;
        Sel(s, e);
        Xe_WString post = pre;
        // 46 is both VK_DELETE and the code of a full stop, and GetAfterText takes it as Delete.
        // That is why OnChar builds the text for a typed full stop by itself. The Delete key
        // produces no WM_CHAR, so its OnChar event is fired from here.
        c->GetAfterText(post, 46, s, e);
        if (!c->IsUpdating()) {
            Xe_Variant answer;
            const LONG status = FireChar(c, pre, 46, post, repeat, flags, answer);
            if (!Alive()) return;
            if (status < 0 || (answer.vt != XE_VAR_NULL && answer.ToInteger() == 0)) return;
        }
        if (c->GetSearch() > 0) {
            // The popup is filled from the predicted text, because the edit does not delete
            // anything until Default() at the end. Its state is asked anew instead of using open,
            // since the OnChar handler may have run in between.
            if (!m_pCombo->IsSearchOpen())
                m_pCombo->OpenSearch(post);
            else if (m_pCombo->Search()->FillSearch(post, 0) == 0)
                m_pCombo->CloseSearch(0);
        }
        if (!Alive()) return;
    }
    if (c->GetSearch() > 0 && m_pCombo->IsSearchOpen()) {
        // Keys that move through the rows return without Default(), which would also move the
        // caret. MoveHot takes 0 for Up or Shift+Tab, 1 for Down or Tab, 2 for Page Up and 3 for
        // Page Down; the page keys leave the field's text as it is. F4 closes the popup and still
        // reaches the edit.
        switch (key) {
        case VK_DOWN:
        case VK_UP:
        case VK_TAB: {
            const bool back = key == VK_UP || (key == VK_TAB && Down(VK_SHIFT));
            m_pCombo->Search()->MoveHot(back ? 0 : 1);
            ShowHot();
            return;
        }
        case VK_PRIOR:
            m_pCombo->Search()->MoveHot(2);
            return;
        case VK_NEXT:
            m_pCombo->Search()->MoveHot(3);
            return;
        case VK_ESCAPE:
            m_pCombo->CloseSearch(0);
            return;
        case VK_F4:
            m_pCombo->CloseSearch(0);
            Default();
            return;
        default:
            break;
        }
    }
    Default();
}

void Xe_ComboEditWin32::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
    RecordAction(u"OnKeyDown", {Xe_Variant((LONG)key), Xe_Variant((LONG)0)});
    if (Xe_Combo* c = Live()) {
        const LPARAM lParam = ((LPARAM)flags << 16) | repeat;
        LONG result = 0;
        {
            // The handler may destroy the combo and this object with it, so the token is copied to
            // the stack and asked before m_hWnd is read. A result of 1 means the handler has used
            // the key.
            const std::weak_ptr<int> alive = m_life;
            result = c->FireComboKeyDown(WM_SYSKEYDOWN, key, lParam);
            if (alive.expired() || !m_hWnd) return;
        }
        if (result == 1) return;
    }
    // DefWindowProc would start the menu from F10, so the key ends here after its event.
    if (key == VK_F10) return;
    Default();
}

// With all keys claimed, Return, Escape and the arrows reach OnKeyDown instead of the dialog's own
// navigation. The Tab flag is added just while the popup is open, when Tab moves through its rows.
// A field whose editable value is not 1 asks for arrows but no characters.
UINT Xe_ComboEditWin32::OnGetDlgCode() {
    const UINT code = (UINT)Default();
    if (!m_pComponent || m_life.expired() || m_pComponent->GetEditable() != 1)
        return (code & ~DLGC_WANTCHARS) | DLGC_WANTARROWS;
    return code | DLGC_WANTALLKEYS | (m_pCombo->IsSearchOpen() ? DLGC_WANTTAB : 0);
}

LRESULT Xe_ComboEditWin32::OnSetSel(WPARAM wParam, LPARAM lParam) {
    // In a field that cannot be edited, whatever range is asked for is replaced by -1, which
    // removes the selection, and the caret is hidden.
    if (m_pComponent && !m_life.expired() && m_pComponent->GetEditable() == 0) {
        ::HideCaret(m_hWnd);
        return DefWindowProc(EM_SETSEL, (WPARAM)-1, 0);
    }
    return DefWindowProc(EM_SETSEL, wParam, lParam);
}

void Xe_ComboEditWin32::OnChange() {
    // Changes made by an unfinished composition are ignored until the caret has passed the point
    // where the result began. With m_nResultStart and m_nCompStart at 3, a caret at 3 is still
    // ignored and one at 4 lets the text through.
    if (m_bComposing) {
        int s = 0, e = 0;
        Sel(s, e);
        if (s <= m_nResultStart || s < m_nCompStart) return;
    }
    Xe_Combo* c = Live();
    if (!c) return;
    const Xe_WString before = m_pCombo->ShownText();
    const Xe_WString now = Text();
    m_pCombo->TakeWindowText(now);
    if (xe_strcmpW(before, now) != 0 && !c->IsUpdating()) {
        Xe_VariantList args;
        args.Add(Xe_Variant(before));
        args.Add(Xe_Variant(now));
        c->FireComboEvent(XE_EVENT_ONCHARCHANGED, &args, nullptr);
    }
}

// ---- input method

LRESULT Xe_ComboEditWin32::OnImeStartComposition(WPARAM wParam, LPARAM lParam) {
    m_bComposing = 1;
    m_nResultStart = -1;
    return DefWindowProc(WM_IME_STARTCOMPOSITION, wParam, lParam);
}

LRESULT Xe_ComboEditWin32::OnImeEndComposition(WPARAM wParam, LPARAM lParam) {
    const LRESULT r = DefWindowProc(WM_IME_ENDCOMPOSITION, wParam, lParam);
    m_bComposing = 0;
    m_nResultStart = -1;
    return r;
}

LRESULT Xe_ComboEditWin32::OnImeComposition(WPARAM wParam, LPARAM lParam) {
    int s = 0, e = 0;
    Sel(s, e);
    if (wParam == 0) {
        m_nCompStart = -1;
        m_nResultStart = -1;
    } else {
        m_nCompStart = s;
        if (lParam & GCS_RESULTSTR) m_nResultStart = s;
    }
    const LRESULT r = DefWindowProc(WM_IME_COMPOSITION, wParam, lParam);
    Xe_Combo* c = Live();
    if (!c || !(lParam & GCS_COMPSTR) || c->GetSearch() <= 0) return r;
    const Xe_WString text = Text();
    if (!m_pCombo->IsSearchOpen()) {
        m_pCombo->OpenSearch(text);
        if (Alive() && xe_strcmp2W(Text(), text) != 0) ::SetWindowTextW(m_hWnd, text);
    } else {
        if (m_pCombo->Search()->FillSearch(text, 0) == 0) {
            m_pCombo->CloseSearch(0);
        } else {
            m_pCombo->Search()->HideSearch();
            m_pCombo->OpenSearch(text);
        }
    }
    return r;
}

LRESULT Xe_ComboEditWin32::OnImeChar(WPARAM wParam, LPARAM lParam) {
    HIMC imc =
        m_pComponent && !m_life.expired() ? m_pComponent->GetImeContext().GetContext() : nullptr;
    // The pending string has to be in place before DefWindowProc, which turns this message into
    // the WM_CHAR that OnChar matches with it. Without an input context the message's own
    // character is the whole result.
    if (imc) {
        m_strPending = ResultString(imc);
        m_nPending = m_strPending.GetLength();
    } else {
        m_strPending = Xe_WString();
        m_strPending += (WCHAR)wParam;
        m_nPending = 1;
    }
    return DefWindowProc(WM_IME_CHAR, wParam, lParam);
}

// ---- focus

void Xe_ComboEditWin32::OnSetFocus(HWND old) {
    if (m_pComponent && !m_life.expired() && !m_pComponent->GetEditable()) {
        ::HideCaret(m_hWnd);
        Invalidate();
    }
    Xe_Combo* c = Live();
    if (!c || !c->GetContainer()) {
        Default();
        return;
    }
    if (!c->IsDesignTime()) c->GetImeContext().OnSetFocus();
    if (old == m_hWnd) return;
    // Focus arriving from the combo's own window or its search popup has not come from outside, so
    // it is recorded as usual but fires no OnFocus.
    const bool inside = old == m_pCombo->m_hWnd || m_pCombo->OwnsSearchWindow(old);
    Default();
    const Xe_ComFocusContext context = XeComFocusContext(c);
    if (!context.Complete() || XeComFocusGainMuted(context)) return;
    XeComRecordFocused(context, m_pCombo->m_hWnd);
    if (!c->IsUpdating() && !inside) c->FireComboEvent(XE_EVENT_ONFOCUS, nullptr, nullptr);
}

void Xe_ComboEditWin32::OnKillFocus(HWND next) {
    ::ShowCaret(m_hWnd);
    Invalidate();
    Default();
    Xe_Combo* c = Live();
    if (!c) return;
    if (!c->IsDesignTime()) c->GetImeContext().OnKillFocus();
    const Xe_Combo::Selection saved = c->Keep();
    const int savedIndex = saved.index;
    const Xe_WString& savedText = saved.text;
    const Xe_WString shown = m_pCombo->GetWindowText();
    // Nothing is committed while the shown text still matches the kept index, or when the focus
    // moves to the search popup, where half-typed text has to survive until a row is picked.
    if (xe_strcmp2W(shown, c->GetTextOfIndex(savedIndex)) != 0 &&
        !m_pCombo->OwnsSearchWindow(next)) {
        const LONG status = c->SelectText(shown, c->GetSearch() > 0, 1);
        if (!Alive()) return;
        if (status < 0) {
            c->Restore(saved);
        } else if (xe_strcmp2W(savedText, c->GetTextField()) != 0 && c->IsReady()) {
            Xe_VariantList args;
            args.Add(c->GetValueField());
            args.Add(Xe_Variant(c->GetTextField()));
            args.Add(Xe_Variant((LONG)savedIndex));
            args.Add(Xe_Variant((LONG)c->GetIndex()));
            c->FireComboEvent(XE_EVENT_ONCHANGED, &args, nullptr);
            if (!Alive()) return;
        }
    }
    if (next != m_hWnd) m_pCombo->KillFocusFrom(next);
}

// ---- mouse

void Xe_ComboEditWin32::OnLButtonDown(UINT, POINT point) {
    RecordAction(u"LDown", {Xe_Variant((LONG)point.x), Xe_Variant((LONG)point.y)});
    Xe_Combo* c = Live();
    if (!c) {
        Default();
        return;
    }
    if (c->GetEditable() != 1) {
        if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
        if (::GetFocus() == m_hWnd) m_pCombo->ShowDropDownList();
        return;
    }
    Default();
    if (Alive()) c->FireComboEvent(XE_EVENT_ONCLICK, nullptr, nullptr);
}

void Xe_ComboEditWin32::OnLButtonDblClk(UINT, POINT point) {
    RecordAction(u"DblClick", {Xe_Variant((LONG)point.x), Xe_Variant((LONG)point.y)});
    Xe_Combo* c = Live();
    if (c && c->GetEditable() != 1) {
        if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
        if (::GetFocus() == m_hWnd) m_pCombo->ShowDropDownList();
        return;
    }
    Default();
}

void Xe_ComboEditWin32::OnLButtonUp(UINT, POINT point) {
    RecordAction(u"LUp", {Xe_Variant((LONG)point.x), Xe_Variant((LONG)point.y)});
    Default();
}

void Xe_ComboEditWin32::RightButton(UINT message, UINT flags, POINT point) {
    Xe_Combo* c = Live();
    // The edit's own handling comes before the event, and the life check is repeated after it. The
    // point is then translated to the combo: for an edit at (3, 3) in it, (10, 5) becomes (13, 8).
    if (!c || c->GetEditable() == 1) Default();
    if (!c || !Alive() || c->IsUpdating()) return;
    POINT at = point;
    ::MapWindowPoints(m_hWnd, m_pCombo->m_hWnd, &at, 1);
    c->FireComboMouse(message, flags, at);
}

void Xe_ComboEditWin32::OnRButtonDown(UINT flags, POINT point) {
    RightButton(WM_RBUTTONDOWN, flags, point);
}

void Xe_ComboEditWin32::OnRButtonUp(UINT flags, POINT point) {
    RecordAction(u"RButtonUp", {Xe_Variant((LONG)point.x), Xe_Variant((LONG)point.y)});
    RightButton(WM_RBUTTONUP, flags, point);
}

void Xe_ComboEditWin32::OnMouseMove(UINT flags, POINT point) {
    Default();
    if (!Alive() || !m_pCombo->m_hWnd) return;
    POINT at = point;
    ::MapWindowPoints(m_hWnd, m_pCombo->m_hWnd, &at, 1);
    m_pCombo->SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(at.x, at.y));
}

BOOL Xe_ComboEditWin32::OnSetCursor(HWND, UINT, UINT) {
    if (m_hCursor) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return (BOOL)Default();
}
