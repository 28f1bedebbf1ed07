// The masked edit's window: creation and styles, every character, key and clipboard
// command through the component's mask engine with the OnChar event, the focus rules
// that commit the value, the skip to the next component, the NullValue, colours, the
// flat border and the cursor.
#include "components/XeMaskEdit/Xe_MaskEditWin32.h"

#include <xeport/clipboard.h>
#include <xeport/globalmem.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <algorithm>
#include <cstring>

#include "XeComCtl/Xe_ComWindow.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeComCtl/Xe_EditHelpers.h"
#include "XeComCtl/Xe_EditWindowParts.h"
#include "XePlatformLib/Xe_Form.h"
#include "components/XeMaskEdit/Xe_MaskEdit.h"
#include "components/mask/Xe_MaskEditLogic.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XePlatformLib/Xe_SystemHelpers.h"

namespace {

// The owning form's state while it holds its focus events back.
constexpr int kContextFocusHeld = 0x200;

// A null owner, or one that is not an Xe_Form, answers 0, because the cast then gives null. Only
// the one bit counts: a dialog state of 0x201 answers 1 and a state of 0x001 answers 0.
int FocusHeld(const Xe_ComFocusContext& context) {
    auto* owner = dynamic_cast<Xe_Form*>(context.owner);
    return owner && (owner->GetDialogState() & kContextFocusHeld) ? 1 : 0;
}

// GetKeyState sets the high bit of a SHORT for a pressed key, so the result is negative. The
// toggle bit alone gives 1 and does not count as down. The state belongs to the message being
// handled, not to the moment of the call.
bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

bool Same(const Xe_WString& a, const Xe_WString& b) {
    return xe_strcmp2W(a, b) == 0;
}

// A NullValue that reads as a number: trimmed, commas removed and one leading sign
// removed, only digits and one "." that does not come first.
bool ReadsAsNumber(Xe_WString text) {
    // The text is a copy, so trimming leaves the caller's NullValue as it was. " -1,234.5 "
    // becomes "1234.5" and passes; "-" becomes empty and fails.
    text.Trim();
    text.Remove(u',');
    if (text.GetAt(0) == u'+' || text.GetAt(0) == u'-') text.Delete(0, 1);
    if (text.IsEmpty()) return false;
    int points = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const WCHAR c = text[i];
        if (c == u'.') {
            // The index counts after the sign is gone, so "-.5" is refused just as ".5" is, while
            // "5." passes. A second point fails through the counter.
            if (i == 0 || ++points > 1) return false;
        } else if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

} // namespace

IMPLEMENT_DYNAMIC(Xe_MaskEditWin32, CWnd)

BEGIN_MESSAGE_MAP(Xe_MaskEditWin32, Xe_EntryWindow)
ON_WM_DESTROY()
ON_WM_CHAR()
ON_WM_KEYUP()
ON_WM_KEYDOWN()
XE_KEY_ROW(WM_SYSKEYUP, OnSysKeyUp)
ON_WM_SYSKEYDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_KILLFOCUS()
ON_WM_SETFOCUS()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
ON_MESSAGE(WM_COPY, OnCopy)
ON_MESSAGE(WM_CUT, OnCut)
ON_MESSAGE(WM_PASTE, OnPaste)
ON_MESSAGE(WM_CLEAR, OnClear)
ON_MESSAGE(WM_UNDO, OnUndo)
ON_MESSAGE(XEEM_CTLCOLOR, OnColorQuery)
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

Xe_MaskEditWin32::Xe_MaskEditWin32(Xe_MaskEdit* component)
    : Xe_EntryWindow(component), m_pComponent(component) {}

Xe_MaskEditWin32::~Xe_MaskEditWin32() {}

void Xe_MaskEditWin32::Orphan() {
    m_pComponent = nullptr;
    ForgetComponent();
    // Discard comes last because it may delete this object, so no member may be touched after it.
    Discard();
}

// ---- creation

int Xe_MaskEditWin32::CreateEdit(const RECT& rect, HWND parent, UINT id) {
    if (!InitXe_EditBase()) return 0;
    Xe_MaskEdit* c = m_pComponent;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, ex = 0;
    // An edit window without ES_AUTOHSCROLL takes no typed text beyond its width; at run time a
    // longer text has to scroll.
    if (!c->IsDesignTime()) style |= ES_AUTOHSCROLL;
    if (c->GetTabStop()) style |= WS_TABSTOP;
    if (!c->GetEnable()) style |= WS_DISABLED;
    if (c->IsReadOnly()) style |= ES_READONLY;
    if (c->IsNumber()) style |= ES_RIGHT;
    // The border decides part of both style words, so this has to come before CreateEx uses them.
    XeComEditFrame(c->GetBorder(), style, ex);
    Xe_MaskEditLogic* engine = c->GetEngine();
    const Xe_WString shown = engine ? engine->GetDisplayText() : Xe_WString();
    if (!CreateEx(ex, shown, style, rect, CWnd::FromHandle(parent), id)) return 0;

    if (engine) {
        // The undo text starts as the first display, so an entry with no bound value undoes to
        // what it was created with.
        engine->SetUndoText(shown);
        Xe_Variant value;
        // The bound value is what undo first brings back, as the engine shows it.
        if (!c->IsDesignTime() && c->GetDatasetValue(value) && value.vt != XE_VAR_NULL)
            engine->SetUndoText(c->DisplayOf(value.ToString()));
    }
    // Composed characters never reach the engine.
    c->GetImeContext().Attach(m_hWnd, Xe_WString(), 0);
    if (engine) SetSel(engine->GetSelStart(), engine->GetSelEnd(), TRUE);
    const int* m = c->GetMargins();
    // DrawNullValue insets by the same four margins, in the order left, top, right, bottom.
    SetRectNP(m[0], m[1], m[2], m[3]);
    if (!c->GetCursorName().IsEmpty()) SetCursorName(c->GetCursorName());
    // Cleared last, so that nothing done during creation keeps the first focus from selecting.
    // OnSetFocus reads a set flag as a selection made by script.
    m_bNoAutoSelect = 0;
    return 1;
}

void Xe_MaskEditWin32::DestroyEdit() {
    if (m_hWnd) DestroyWindow();
}

void Xe_MaskEditWin32::OnDestroy() {
    // The input context was attached to this window's handle in CreateEdit, so it is detached
    // while that handle still exists.
    m_pComponent->GetImeContext().Detach();
    Xe_EditBase::OnDestroy();
}

void Xe_MaskEditWin32::SetWindowTextFrom(const Xe_WString& text) {
    SetText(text, 0);
}

void Xe_MaskEditWin32::SetCursorName(const Xe_WString& name) {
    m_hCursor = XeComNamedCursor(name);
}

void Xe_MaskEditWin32::ScriptSelects(int start, int end) {
    // RefreshFromEngine puts the engine's selection back into the window, so a script's selection
    // the engine did not know would be lost by a refresh that no SelectionToEngine came before.
    if (Xe_MaskEditLogic* engine = m_pComponent->GetEngine()) engine->SetSel(start, end);
}

// ---- the engine and the window

void Xe_MaskEditWin32::SelectionToEngine() {
    // The user moves the caret in the window without the engine hearing of it. The handlers
    // therefore call this just before the engine inserts, deletes or reads its selection;
    // otherwise it would work at an old position.
    int start = 0, end = 0;
    GetSel(start, end);
    if (Xe_MaskEditLogic* engine = m_pComponent->GetEngine()) engine->SetSel(start, end);
}

void Xe_MaskEditWin32::RefreshFromEngine() {
    Xe_MaskEdit* c = m_pComponent;
    Xe_MaskEditLogic* engine = c->GetEngine();
    if (!engine || !m_hWnd) return;
    // The component takes the value before the window changes, so a handler reached through the
    // Notify below already reads the new one.
    c->TakeEngineValue();
    // The change is told once the selection stands as well.
    m_bRefreshing = 1;
    SetText(engine->GetDisplayText(), 0);
    SetSel(engine->GetSelStart(), engine->GetSelEnd(), FALSE);
    m_bRefreshing = 0;
    // OnChange ignores what SetText raises while the flag is set, so a refresh is reported once,
    // from here. A script may run inside this call, which is why nothing follows it.
    Notify(EN_CHANGE);
}

void Xe_MaskEditWin32::OnChange() {
    if (m_bRefreshing) return;
    m_pComponent->ReportDisplayChange();
}

// Only a non-null answer that converts to 0 refuses, and only when FireEvent did not fail: an
// answer of 0 gives 1, while an answer of 1, a null answer or a negative event result gives 0. The
// handler may destroy the component, so callers check that it still lives before they act on the
// result.
int Xe_MaskEditWin32::RefusedByScript(const Xe_WString& before, UINT ch, const Xe_WString& after,
                                      UINT repeat, UINT flags) {
    Xe_VariantList args;
    args.Add(Xe_Variant(before));
    args.Add(Xe_Variant((LONG)ch));
    args.Add(Xe_Variant(after));
    args.Add(Xe_Variant((LONG)repeat));
    args.Add(Xe_Variant((LONG)flags));
    Xe_Variant answer;
    const LONG fired = m_pComponent->FireEvent(XE_EVENT_ONCHAR, &args, &answer);
    return fired >= 0 && answer.vt != XE_VAR_NULL && answer.ToInteger() == 0 ? 1 : 0;
}

// ---- characters and keys

void Xe_MaskEditWin32::OnChar(UINT ch, UINT repeat, UINT flags) {
    Xe_MaskEdit* c = m_pComponent;
    if (ch == u'\t' || c->IsInit()) return;
    // Taken before the first event: once a script has destroyed the component, this is the only
    // way left to find out, as c itself may not be touched then.
    const std::weak_ptr<int> alive = c->Life();
    c->FireOnRequestEdit(Xe_WString(u"Value"));
    if (alive.expired() || !m_hWnd) return;
    // Fetched after the event, because its handler may have given the component another engine.
    Xe_MaskEditLogic* engine = c->GetEngine();
    if (!c->IsEditable() || !engine) return;
    // Taken before the character is applied, so undo leads back to the display as it stood before
    // this character.
    engine->SetUndoText(engine->GetDisplayText());
    SelectionToEngine();
    // The character is tried on a copy, so the script can be shown the text before and after, and
    // a refusal only drops the copy.
    std::unique_ptr<Xe_MaskEditLogic> clone = engine->Clone();
    const int ctrl = Down(VK_CONTROL) ? 1 : 0, alt = Down(VK_MENU) ? 1 : 0;
    int applied = 0;
    // Backspace and the characters of Ctrl and Alt combinations are keys to the engine,
    // so Ctrl+Z arrives as 0x1A and undoes nothing; beyond ASCII nothing applies.
    if (ch == 0x08 || ctrl || alt)
        applied = clone->OnKeyDown((int)ch, ctrl, alt, Down(VK_SHIFT) ? 1 : 0);
    else if (ch <= 127)
        applied = clone->OnChar((WCHAR)ch);
    // A number is shown to the script in its outside form, made from the value; other types are
    // shown as the display text.
    const bool number = c->IsNumber();
    auto textOf = [&](const Xe_MaskEditLogic& e) {
        return number ? c->ToOutside(e.GetValue()) : e.GetDisplayText();
    };
    const Xe_WString before = textOf(*engine);
    // When the engine did not apply the character, both texts are the same, and the event is
    // raised all the same.
    const Xe_WString after = applied == 1 ? textOf(*clone) : before;
    const int refused = RefusedByScript(before, ch, after, repeat, flags);
    // A handler that changed the type made another engine: the clone is of the old one.
    if (alive.expired() || !m_hWnd || refused || c->GetEngine() != engine) return;
    // The skip is only noted here; OnKeyUp carries it out. A character that leaves the display
    // unchanged does not ask for a skip, even in an entry that is already complete.
    if (!Same(clone->GetDisplayText(), engine->GetDisplayText()) && clone->IsComplete())
        m_bSkipPending = 1;
    if (applied == 1) XeComRecord(c, u"Char", {(LONG)ch});
    // The clone is handed over for good, so the local engine pointer may no longer be used after
    // this.
    c->ReplaceEngine(std::move(clone));
    RefreshFromEngine();
}

void Xe_MaskEditWin32::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    Xe_MaskEdit* c = m_pComponent;
    // Puts the message's LPARAM together again: the repeat count in the low word, the flags in the
    // high word. Bit 29 of it is the Alt state tested below.
    const LPARAM data = MAKELPARAM(repeat, flags);
    const int ctrl = Down(VK_CONTROL) ? 1 : 0, shift = Down(VK_SHIFT) ? 1 : 0;
    const int altBit = (data & (1 << 29)) ? 1 : 0;
    // The three states are packed into one number, Alt as 1, Ctrl as 2 and Shift as 4, so
    // Ctrl+Shift is recorded as 6.
    XeComRecord(c, u"OnKeyDown", {(LONG)key, (LONG)(ctrl * 2 + altBit + shift * 4)});
    if (c->IsInit()) return;
    const std::weak_ptr<int> alive = c->Life();
    c->FireDefaultKeyDownEvent(WM_KEYDOWN, (WPARAM)key, data);
    if (alive.expired() || !m_hWnd) return;
    c->FireOnRequestEdit(Xe_WString(u"Value"));
    if (alive.expired() || !m_hWnd) return;
    // In a read-only entry the keys go to the edit window, so the caret still moves and text can
    // be selected, and the engine is left alone.
    if (c->IsReadOnly()) {
        Xe_EditBase::OnKeyDown(key, repeat, flags);
        return;
    }
    Xe_MaskEditLogic* engine = c->GetEngine();
    // Unlike the read-only case, the key is dropped here and does not reach the edit window.
    if (c->GetNotRequestEdit() || !engine) return;
    SelectionToEngine();
    std::unique_ptr<Xe_MaskEditLogic> clone = engine->Clone();
    int handled = 0;
    // Backspace comes again as the character 8.
    if (key != VK_BACK)
        handled = clone->OnKeyDown((int)key, ctrl, Down(VK_MENU) ? 1 : 0, shift);
    if (key == VK_DELETE) {
        const Xe_WString after = handled ? (c->IsNumber() ? c->ToOutside(clone->GetValue())
                                                          : clone->GetDisplayText())
                                         : (c->IsNumber() ? c->ToOutside(engine->GetValue())
                                                          : engine->GetDisplayText());
        // Delete produces no character message, so its OnChar event is raised here, with 46, the
        // value of VK_DELETE. A typed "." arrives through OnChar with the same code.
        const int refused = RefusedByScript(engine->GetDisplayText(), 46, after, repeat, flags);
        if (alive.expired() || !m_hWnd || refused) return;
    } else if (key == VK_RETURN) {
        Xe_Container* form = c->GetOwnerContainer();
        if (!form) return;
        // The click may run a script that closes the form, so the component and the window are
        // checked again before the key goes further.
        form->ClickDefaultComponent(m_hWnd);
        if (alive.expired() || !m_hWnd) return;
    }
    // The clone was made from the engine held in the local pointer. If a handler has since put in
    // another one, the clone no longer fits and the key is dropped.
    if (c->GetEngine() != engine) return;
    // A key the engine has handled must not reach the edit window as well, or the caret would move
    // or the text be deleted a second time.
    if (handled) {
        c->ReplaceEngine(std::move(clone));
        RefreshFromEngine();
        return;
    }
    Xe_EditBase::OnKeyDown(key, repeat, flags);
}

void Xe_MaskEditWin32::OnKeyUp(UINT, UINT, UINT) {
    Xe_MaskEdit* c = m_pComponent;
    const std::weak_ptr<int> alive = c->Life();
    Default();
    if (alive.expired() || !m_hWnd) return;
    // The focus moves on the release of the key, so this window still gets the key-up that belongs
    // to its own character, and the next component does not.
    if (c->IsAutoSkip() && m_bSkipPending) {
        Xe_Container* form = c->GetOwnerContainer();
        if (Xe_Component* next = form ? form->GetNextComponent(0) : nullptr) next->OnSetFocus();
        if (alive.expired()) return;
    }
    // Cleared with or without a skip, so a completion noted while AutoSkip is off does not cause a
    // jump at some later key.
    m_bSkipPending = 0;
}

void Xe_MaskEditWin32::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
    Xe_MaskEdit* c = m_pComponent;
    XeComRecord(c, u"OnKeyDown", {(LONG)key, 0});
    // An Alt combination cancels a skip that is still waiting for its key-up.
    m_bSkipPending = 0;
    c->SetAltKey(key == VK_MENU ? 1 : 0);
    if (!c->IsInit()) {
        const std::weak_ptr<int> alive = c->Life();
        const LONG answered =
            c->FireDefaultKeyDownEvent(WM_SYSKEYDOWN, (WPARAM)key, MAKELPARAM(repeat, flags));
        if (alive.expired() || !m_hWnd) return;
        // An answer of 1 keeps the key from default processing, and so from the menu.
        if (answered == 1) return;
    }
    // F10 would open the frame's menu.
    if (key == VK_F10) return;
    Default();
}

void Xe_MaskEditWin32::OnSysKeyUp(UINT key, UINT, UINT) {
    if (key == VK_MENU) m_pComponent->SetAltKey(0);
    m_bSkipPending = 0;
    Default();
}

// ---- the clipboard

int Xe_MaskEditWin32::PutOnClipboard(const Xe_WString& text) {
    return xeedit::PutClipboardText(m_hWnd, text) ? 1 : 0;
}

LRESULT Xe_MaskEditWin32::OnPaste(WPARAM, LPARAM) {
    Xe_MaskEdit* c = m_pComponent;
    if (c->IsInit()) return 0;
    const std::weak_ptr<int> alive = c->Life();
    c->FireOnRequestEdit(Xe_WString(u"Value"));
    if (alive.expired() || !m_hWnd || !c->IsEditable() || !c->GetEngine()) return 0;
    // The clipboard is closed before the engine works, so a handler of the change
    // finds it free.
    Xe_WString text;
    // With no text to be had, the engine, its undo text and the window all stay as they were.
    if (!xeedit::ClipboardText(m_hWnd, text)) return 0;
    Xe_MaskEditLogic* engine = c->GetEngine();
    SelectionToEngine();
    // Paste raises no OnChar event, so there is nothing to refuse and the engine itself is
    // changed, without a clone.
    engine->InsertText(text);
    RefreshFromEngine();
    return 0;
}

LRESULT Xe_MaskEditWin32::OnCut(WPARAM, LPARAM) {
    Xe_MaskEdit* c = m_pComponent;
    Xe_MaskEditLogic* engine = c->GetEngine();
    if (!engine) return 0;
    SelectionToEngine();
    // Read before the event, so the clipboard gets what was selected when the cut was asked for,
    // even if the handler changes the text.
    const Xe_WString taken = engine->GetSelText();
    const std::weak_ptr<int> alive = c->Life();
    c->FireOnRequestEdit(Xe_WString(u"Value"));
    if (alive.expired() || !m_hWnd) return 0;
    // A read-only entry copies what a cut would take.
    PutOnClipboard(taken);
    // The handler may have replaced the engine, so the pointer from the start of the cut is not
    // used again.
    engine = c->GetEngine();
    if (c->IsInit() || !c->IsEditable() || !engine) return 0;
    engine->DeleteSelection();
    RefreshFromEngine();
    return 0;
}

LRESULT Xe_MaskEditWin32::OnCopy(WPARAM, LPARAM) {
    Xe_MaskEditLogic* engine = m_pComponent->GetEngine();
    if (!engine) return 0;
    SelectionToEngine();
    // The text comes from the engine's selection, not from the window. No event is raised and
    // nothing changes, so neither the init state nor read-only is asked about. The answer is 1
    // when the text reached the clipboard.
    return PutOnClipboard(engine->GetSelText());
}

LRESULT Xe_MaskEditWin32::OnClear(WPARAM, LPARAM) {
    Xe_MaskEdit* c = m_pComponent;
    if (c->IsInit()) return 0;
    const std::weak_ptr<int> alive = c->Life();
    c->FireOnRequestEdit(Xe_WString(u"Value"));
    if (alive.expired() || !m_hWnd || !c->IsEditable() || !c->GetEngine()) return 0;
    SelectionToEngine();
    c->GetEngine()->DeleteSelection();
    RefreshFromEngine();
    return 0;
}

// Undo shows the undo text as the engine's display, the value being read from it as a
// display text; the undo text itself stays.
LRESULT Xe_MaskEditWin32::OnUndo(WPARAM, LPARAM) {
    Xe_MaskEdit* c = m_pComponent;
    Xe_MaskEditLogic* engine = c->GetEngine();
    if (c->IsInit() || !c->IsEditable() || !engine) return 0;
    const Xe_WString undo = engine->GetUndoText();
    // An empty undo text counts as nothing to undo and answers 0, so undo never empties the entry.
    if (undo.IsEmpty()) return 0;
    engine->OnKeyDown(XE_MASK_KEY_Z, 1, 0, 0);
    // Set again after the key, so a second undo shows the same text whatever the engine did with
    // its own copy.
    engine->SetUndoText(undo);
    RefreshFromEngine();
    return 1;
}

// ---- the mouse

void Xe_MaskEditWin32::OnLButtonDown(UINT flags, POINT pt) {
    Xe_MaskEdit* c = m_pComponent;
    const std::weak_ptr<int> alive = c->Life();
    bool hadFocus = false;
    if (!Press(flags, pt, c->IsAutoSelect(), alive, &hadFocus) || c->IsInit()) return;
    c->FireEvent(XE_EVENT_ONCLICK, nullptr, nullptr);
    if (alive.expired() || !m_hWnd) return;
    // In an empty entry, the click that brings the focus puts the caret at the start, wherever the
    // pointer was. An entry that already had the focus keeps the clicked position.
    if (c->GetText().IsEmpty() && !hadFocus) SetSel(0, 0, TRUE);
}

void Xe_MaskEditWin32::OnMouseMove(UINT flags, POINT pt) {
    Xe_MaskEdit* c = m_pComponent;
    Xe_EditBase::OnMouseMove(flags, pt);
    if (c->IsInit()) return;
    if (!ReleaseClaimedPress(flags, pt, c->Life())) return;
    // The pointer leaving is asked to be told, for OnMouseOut.
    XeComAfterMouseMove(m_hWnd, c, WM_MOUSEMOVE, (WPARAM)flags, MAKELPARAM(pt.x, pt.y), 0);
}

void Xe_MaskEditWin32::OnMouseLeave() {
    // Default is evaluated as an argument, so the default processing is over before the helper is
    // entered, and its result is passed in.
    XeComAfterMouseLeave(m_pComponent, WM_MOUSELEAVE, 0, 0, Default());
}

void Xe_MaskEditWin32::OnRButtonDown(UINT flags, POINT pt) {
    XeComAfterRButton(m_pComponent, WM_RBUTTONDOWN, (WPARAM)flags, MAKELPARAM(pt.x, pt.y),
                      Default());
}

void Xe_MaskEditWin32::OnRButtonUp(UINT flags, POINT pt) {
    Xe_MaskEdit* c = m_pComponent;
    XeComRecord(c, u"RButtonUp", {pt.x, pt.y});
    // The context menu's Undo item offers what undo brings back.
    if (Xe_MaskEditLogic* engine = c->GetEngine()) m_UndoBuffer.m_Text = engine->GetUndoText();
    const std::weak_ptr<int> alive = c->Life();
    if (c->IsUsePopupMenu()) {
        Xe_EditBase::OnRButtonUp(flags, pt);
        // The menu may have run a command or a script that destroyed the component, so this is
        // checked before the event below.
        if (alive.expired() || !m_hWnd) return;
    }
    if (!c->IsInit())
        c->FireDefaultRButtonUpEvent(WM_RBUTTONDOWN, (WPARAM)flags, MAKELPARAM(pt.x, pt.y));
}

// ---- focus

void Xe_MaskEditWin32::OnSetFocus(HWND old) {
    Xe_MaskEdit* c = m_pComponent;
    Xe_Container* form = c->GetOwnerContainer();
    if (c->IsInit() || !form) return;
    Xe_EditBase::OnSetFocus(old);
    const Xe_ComFocusContext context = XeComFocusContext(c);
    if (!context.Complete() || XeComFocusGainMuted(context) || FocusHeld(context)) return;
    const std::weak_ptr<int> alive = c->Life();
    c->GetImeContext().OnSetFocus();
    Xe_MaskEditLogic* engine = c->GetEngine();
    // Kept in a local because the member is cleared before the events, while the last step still
    // needs to know.
    const int scriptSelection = m_bNoAutoSelect;
    // A display of "0" is selected whole; "120" gets the caret at position 3, behind the last
    // digit.
    if (engine && c->IsNumber() && !c->IsReadOnly() && !scriptSelection) {
        // A lone zero is there to be typed over.
        const Xe_WString shown = engine->GetDisplayText();
        if (Same(shown, Xe_WString(u"0")))
            SetSel(0, -1, TRUE);
        else
            SetSel(shown.GetLength(), shown.GetLength(), TRUE);
    }
    m_bNoAutoSelect = 0;
    c->FireOnRequestEdit(Xe_WString(u"Value"));
    if (alive.expired() || !m_hWnd) return;
    // What stands now is the state that later edits are measured against. It is taken after
    // OnRequestEdit, so a value set by that handler is not counted as the user's edit.
    if ((engine = c->GetEngine())) c->SetCommitted(engine->GetValue(), engine->GetDisplayText());
    form->SetFocuseHwnd(m_hWnd);
    if (alive.expired() || !m_hWnd) return;
    c->FireEvent(XE_EVENT_ONFOCUS, nullptr, nullptr);
    if (alive.expired() || !m_hWnd) return;
    // Done last, so it covers text the handlers have put in, and it overrides the caret placed for
    // a number above. A selection made by script is left standing.
    if (c->IsAutoSelect() && !scriptSelection) SetSel(0, -1, TRUE);
}

void Xe_MaskEditWin32::OnKillFocus(HWND next) {
    Xe_MaskEdit* c = m_pComponent;
    Xe_Container* form = c->GetOwnerContainer();
    if (c->IsInit() || !form) return;
    const std::weak_ptr<int> alive = c->Life();
    Xe_EditBase::OnKillFocus(next);
    if (alive.expired() || !m_hWnd) return;
    const Xe_ComFocusContext context = XeComFocusContext(c);
    if (!context.Complete()) return;
    const Xe_ComFocusLoss loss = XeComFocusLossOf(context, next);
    const bool isForm = next && next == form->GetHandle();
    // A focus loss that commits nothing leaves the state word as it is: its bits belong
    // to whoever set them (a click on the form, a dialog opening, a script's SetFocus).
    const bool muted = XeComFocusLossMuted(context, m_hWnd);
    // The input context is told even when the loss is muted, because the window has lost the
    // keyboard either way.
    c->GetImeContext().OnKillFocus();
    if (muted) return;
    if (c->HasUncommittedEdit()) {
        // The value is committed before the kill-focus event is raised, so that handler already
        // finds the new value.
        c->Commit();
        if (alive.expired() || !m_hWnd) return;
    }
    if (!loss.toForm) {
        XeComRaiseKillFocus(c, context.global, loss.inside);
        if (alive.expired() || !m_hWnd) return;
    }
    if (!loss.inside && !isForm) form->SetFocuseHwnd(next);
    if (alive.expired() || !m_hWnd) return;
    // A start of -1 removes the selection, so the entry keeps no highlight after it has lost the
    // focus.
    if (c->IsAutoSelect()) SetSel(-1, -1, FALSE);
}

// ---- colours, border, cursor and the NullValue

LRESULT Xe_MaskEditWin32::OnColorQuery(WPARAM code, LPARAM) {
    const Xe_ComFocusContext context = XeComFocusContext(m_pComponent);
    return xeedit::AnswerColor(m_pComponent, (int)code, (LRESULT)GetRGBColor(0, context.global));
}

void Xe_MaskEditWin32::OnOwnerDraw(HDC dc) {
    DrawNullValue(dc);
}

void Xe_MaskEditWin32::DrawNullValue(HDC dc) {
    Xe_MaskEdit* c = m_pComponent;
    // The component is null once Orphan has run, and the window may still be painted after that.
    if (!c || c->IsDesignTime() || ::GetFocus() == m_hWnd) return;
    const Xe_WString& shown = c->GetNullValue();
    if (!c->GetText().IsEmpty() || shown.IsEmpty()) return;
    Xe_PlatformGlobal* global = XeComFocusContext(c).global;
    RECT r;
    GetClientRect(&r);
    const int* m = c->GetMargins();
    r.left += m[0];
    r.top += m[1];
    r.right -= m[2];
    r.bottom -= m[3];
    const bool dim = !c->GetEnable() || c->GetNotRequestEdit();
    const COLORREF back =
        GetRGBColor(dim ? c->GetRealDisableBKColor() : c->GetRealEditColor(), global);
    const COLORREF ink = GetRGBColor(dim ? c->GetRealDisableColor() : c->GetRealColor(), global);
    HBRUSH brush = CreateSolidBrush(back);
    // The background is filled first to cover what the edit window has drawn there, since the text
    // itself is drawn transparent.
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    // In a number entry, "1,000" goes to the right and follows VAlign: 0 is top, 2 is bottom, any
    // other value is the middle. A text such as "none" is centred both ways.
    if (c->IsNumber() && ReadsAsNumber(shown)) {
        const int v = c->GetVAlign();
        format = DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX |
                 (v == 0 ? DT_TOP : v == 2 ? DT_BOTTOM : DT_VCENTER);
    }
    Xe_WString text = shown;
    // DrawTextW expands tabs only with DT_EXPANDTABS, which is not set here, so each tab becomes
    // eight spaces.
    text.Replace(u"\t", u"        ");
    const COLORREF oldInk = SetTextColor(dc, ink);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text, text.GetLength(), &r, format);
    // The device context belongs to the caller, so its text colour and background mode are put
    // back.
    SetTextColor(dc, oldInk);
    SetBkMode(dc, oldMode);
}
