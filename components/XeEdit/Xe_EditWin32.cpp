// The edit component's window: creation and styles, typed characters and keys with
// their script events, mouse and focus, the commit at focus loss, colours, the flat
// border and the cursor.
#include "components/XeEdit/Xe_EditWin32.h"

#include <xeport/imm.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/winmsg.h>

#include <algorithm>
#include <vector>

#include "XeBaseLib/Xe_AString.h"
#include "XeComCtl/Xe_ComWindow.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "components/XeEdit/Xe_Edit.h"
#include "XeComCtl/Xe_EditHelpers.h"
#include "XeComCtl/Xe_EditWindowParts.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XePlatformLib/Xe_SystemHelpers.h"

namespace {

// While an event of one of these kinds is being fired on a thread, a nested firing of
// the same kind there is skipped: handlers that change the text or send keys do not
// trigger themselves. Each user-interface thread keeps its own, so one form's handler
// never silences another form's.
thread_local int t_charChangedFiring = 0;
thread_local int t_charFiring = 0;
// The Delete key raises the same event as a typed character but keeps a flag of its own, so a
// Delete handled while a character's handler runs is still announced.
thread_local int t_deleteFiring = 0;

// Holds one of the flags above for a scope. The destructor clears it on every way out, including
// the early returns taken when a script destroyed the component; the flag belongs to the thread,
// so clearing it then is still valid. It clears to 0 instead of restoring the former value, so a
// caller has to test the flag before making one.
class Firing {
public:
    explicit Firing(int& flag) : m_flag(flag) { m_flag = 1; }
    ~Firing() { m_flag = 0; }
    Firing(const Firing&) = delete;
    Firing& operator=(const Firing&) = delete;

private:
    int& m_flag;
};

bool Same(const Xe_WString& a, const Xe_WString& b) {
    return xe_strcmp2W(a, b) == 0;
}

// GetKeyState sets the high bit of its SHORT while the key is held, which makes the value
// negative. It answers for the moment of the message being handled, not for the keyboard as it is
// now.
bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

// The low word of the calling thread's layout handle is the language identifier; FoldedText
// compares it with 0x412, Korean.
LANGID KeyboardLanguage() {
    return LOWORD((UINT_PTR)GetKeyboardLayout(0));
}

} // namespace

IMPLEMENT_DYNAMIC(Xe_EditWin32, CWnd)

BEGIN_MESSAGE_MAP(Xe_EditWin32, Xe_EntryWindow)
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
ON_WM_MOUSELEAVE()
ON_MESSAGE(XEEM_CTLCOLOR, OnColorQuery)
ON_MESSAGE(WM_IME_CHAR, OnImeChar)
ON_MESSAGE(WM_IME_COMPOSITION, OnImeComposition)
ON_MESSAGE(WM_IME_ENDCOMPOSITION, OnImeEndComposition)
ON_MESSAGE(XEEM_GETREMOVECRLF, OnRemoveCrLfQuery)
END_MESSAGE_MAP()

Xe_EditWin32::Xe_EditWin32(Xe_Edit* component)
    : Xe_EntryWindow(component), m_pComponent(component) {}

Xe_EditWin32::~Xe_EditWin32() {
    if (m_hBkBrush) DeleteObject(m_hBkBrush);
}

void Xe_EditWin32::Orphan() {
    m_pComponent = nullptr;
    ForgetComponent();
    // Has to stay last: the object may be deleted in here, so no member may be touched afterwards.
    Discard();
}

// ---- creation and styles

int Xe_EditWin32::CreateEdit(const RECT& rect, HWND parent, UINT id) {
    if (!InitXe_EditBase()) return 0;
    Xe_Edit* c = m_pComponent;
    // ES_AUTOHSCROLL lets the text run past the visible width; without it a single-line edit takes
    // no more than fits the window.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | ES_AUTOHSCROLL, ex = 0;
    if (c->GetTabStop()) style |= WS_TABSTOP;
    if (!c->GetEnable()) style |= WS_DISABLED;
    // Number, Password, Readonly, UpperOnly, LowerOnly: the bits their rows turn on.
    style |= c->RowStyle();
    // Alignment 1 is centre and 2 is right; with other values neither bit is set, which means
    // left.
    if (c->GetAlign() == 1) style |= ES_CENTER;
    if (c->GetAlign() == 2) style |= ES_RIGHT;
    XeComEditFrame(c->GetBorder(), style, ex);
    m_nControlId = id;
    if (!CreateEx(ex, u"", style, rect, CWnd::FromHandle(parent), id)) return 0;

    const Xe_WString text = c->GetText();
    m_UndoBuffer.m_Text = text;
    // A bound component does not get its text here. Its undo text is replaced further down by the
    // dataset's value, when there is one that is not null.
    if (!text.IsEmpty() && !c->IsBound()) {
        SetText(text, 0);
        c->SetStartText(text);
    }
    // At design time no input context is attached, which is why the other handlers test
    // IsDesignTime before they use it.
    if (!c->IsDesignTime()) {
        Xe_ImeContext& ime = c->GetImeContext();
        ime.Attach(m_hWnd, c->GetImeModeText(), c->UsesIme());
        if (IsAfterVista()) ime.OnSetFocus();
        Xe_Variant value;
        if (c->GetDatasetValue(value) && value.vt != XE_VAR_NULL)
            m_UndoBuffer.m_Text = value.ToString();
    }
    // CountsChars picks the unit of the limit, characters or bytes; LengthInLimitUnits measures by
    // the same choice, so automatic skip and the limit agree.
    SetLimitText(c->GetMaxLength(), c->CountsChars());
    c->ApplyMargins(0);
    if (!c->GetCursorName().IsEmpty()) SetCursorName(c->GetCursorName());
    return 1;
}

// The input context was attached with this window's handle, so it is detached while the window
// still exists. At design time it was never attached.
void Xe_EditWin32::DestroyEdit() {
    if (!m_pComponent->IsDesignTime()) m_pComponent->GetImeContext().Detach();
    if (m_hWnd) DestroyWindow();
}

void Xe_EditWin32::SetAlignStyle(int oldAlign, int newAlign) {
    xe_SetEditAlignStyle(this, oldAlign, newAlign);
    if (m_pComponent->GetRedraw()) m_pComponent->Redraw(1);
}

// ModifyStyle takes the bits to remove first and the bits to add second. With on = 1 nothing is
// removed and ES_NUMBER is added; with on = 0 it is the reverse. The three setters below work the
// same way.
void Xe_EditWin32::SetNumberStyle(int on) {
    ModifyStyle(on ? 0 : ES_NUMBER, on ? ES_NUMBER : 0);
}

void Xe_EditWin32::SetPasswordStyle(int on) {
    ModifyStyle(on ? 0 : ES_PASSWORD, on ? ES_PASSWORD : 0);
}

void Xe_EditWin32::SetUpperStyle(int on) {
    ModifyStyle(on ? 0 : ES_UPPERCASE, on ? ES_UPPERCASE : 0);
}

void Xe_EditWin32::SetLowerStyle(int on) {
    ModifyStyle(on ? 0 : ES_LOWERCASE, on ? ES_LOWERCASE : 0);
}

void Xe_EditWin32::SetCursorName(const Xe_WString& name) {
    // The I-beam is the class's own cursor.
    m_hCursor = name.CompareNoCase(u"IBEAM") == 0 ? nullptr : XeComNamedCursor(name);
}

// ---- what the handlers share

void Xe_EditWin32::RecordAction(const WCHAR* action, std::initializer_list<LONG> args) {
    Xe_VariantList list;
    for (LONG a : args) list.Add(Xe_Variant(a));
    m_pComponent->Record(Xe_WString(action), &list);
}

// Counts UTF-16 units, or the length of the text once converted to a byte string, where one
// character may count for more than one. In the byte case a null text counts as empty.
int Xe_EditWin32::LengthInLimitUnits(const WCHAR* text) const {
    if (m_pComponent->CountsChars()) return xe_strlenW(text);
    return Xe_AString(text ? text : u"", -1, 0).GetLength();
}

// Runs each character through the window's filter and keeps what the filter returns, which need
// not be the character passed in. A zero means refused. Backspace is dropped too, since it would
// edit the text, not add to it.
Xe_WString Xe_EditWin32::Acceptable(const Xe_WString& typed) const {
    Xe_WString kept;
    for (int i = 0; i < typed.GetLength(); ++i) {
        const WCHAR c = m_EditMode.FilterString(typed[i]);
        if (c && c != 0x08) kept += c;
    }
    return kept;
}

// Starts from the window's text, puts the result characters still under way in place of the
// selection, then adds the open composition behind them. Without the focus, at design time or
// without an input context there is nothing to fold, and the plain window text is returned.
Xe_WString Xe_EditWin32::FoldedText() {
    Xe_WString text = GetText();
    Xe_Edit* c = m_pComponent;
    HIMC imc = c->IsDesignTime() ? nullptr : c->GetImeContext().GetContext();
    if (::GetFocus() != m_hWnd || !imc) return text;
    // Incoming characters replace the selection, so its two ends mark what is cut out before each
    // insertion.
    int start = m_Buffer.GetSelFront().m_BuffIdx, end = m_Buffer.GetSelBack().m_BuffIdx;
    const int limit = m_EditMode.m_Limit, inBytes = m_EditMode.m_LimitInBytes;
    // Only what the window will take when the characters arrive is folded in, and no
    // more than its limit leaves room for: Text never holds what the window refuses.
    auto fits = [&](const Xe_WString& with) {
        // A limit of 0 means no limit.
        return !limit || CalcLength(with, inBytes) <= limit;
    };
    // The count falls with each character that arrives, so the last that many characters of the
    // result are the ones still missing. With the result ABC and a count of 2, the window already
    // holds A and only BC is folded in.
    if (m_nImeResultPending > 0) {
        const Xe_WString result = GetCompositionString(imc, GCS_RESULTSTR);
        if (!result.IsEmpty()) {
            text.Delete(start, end - start);
            Xe_WString rest = Acceptable(result.Right(m_nImeResultPending));
            // Cuts from the end until the rest fits. With a limit of 5 characters, abc in the
            // window and WXYZ to come, the length 7 is too much and WX remains.
            while (!rest.IsEmpty() && !fits(Xe_WString(text) + rest))
                rest = rest.Left(rest.GetLength() - 1);
            text.Insert(start, rest);
            // The selection has been used up, so it collapses to the point behind the inserted
            // result; the composition then follows the result and deletes nothing more.
            start = end = std::min(start + rest.GetLength(), text.GetLength());
        }
    }
    Xe_WString composition = Acceptable(GetCompositionString(imc, GCS_COMPSTR));
    if (composition.IsEmpty()) return text;
    // Works on a second string so that text keeps the selected part. When the composition is
    // cancelled below, that untouched text is what goes back.
    Xe_WString with = text;
    with.Delete(start, end - start);
    if (!fits(Xe_WString(with) + composition)) {
        // A Korean syllable that would pass the limit is dropped, not cut.
        if (KeyboardLanguage() == 0x412) {
            // Cancelling can bring an end-of-composition message while OnChange is still folding;
            // m_bChanging keeps OnImeEndComposition from starting OnChange again then.
            ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
            return text;
        }
        while (!composition.IsEmpty() && !fits(Xe_WString(with) + composition))
            composition = composition.Left(composition.GetLength() - 1);
    }
    with.Insert(start, composition);
    return with;
}

// An incomplete focus context counts as muted, so no focus events are raised while the state
// cannot be fully told.
int Xe_EditWin32::FocusGainMuted() const {
    const Xe_ComFocusContext context = XeComFocusContext(m_pComponent);
    return !context.Complete() || XeComFocusGainMuted(context) ? 1 : 0;
}

// ---- text changes

void Xe_EditWin32::OnChange() {
    Xe_Edit* c = m_pComponent;
    if (c->IsInit()) return;
    const Xe_WString before = c->GetText();
    // Marks the time in which FoldedText may cancel a composition, for OnImeEndComposition to see.
    m_bChanging = 1;
    const Xe_WString text = FoldedText();
    m_bChanging = 0;
    // The component's text is stored before the event and before the nested check, so a script
    // reads the new text, and a change made inside a handler is stored although it raises no event
    // of its own.
    c->SetTextField(text);
    // The folded text can equal the stored one, for example when a composed character already
    // shown in Text is finally typed. No event is fired then.
    if (Same(text, before)) {
        if (c->IsFireChangedEvent()) m_bModified = 1;
        return;
    }
    // Set ahead of the nested check, so that a change made by a handler is also committed when the
    // focus leaves.
    m_bModified = 1;
    if (t_charChangedFiring) return;
    Firing firing(t_charChangedFiring);
    Xe_VariantList args;
    args.Add(Xe_Variant(before));
    args.Add(Xe_Variant(text));
    // The script may destroy the component here, so nothing of it is used after this call.
    c->FireEvent(XE_EVENT_ONCHARCHANGED, &args, nullptr);
}

// ---- characters and keys

void Xe_EditWin32::OnChar(UINT ch, UINT repeat, UINT flags) {
    Xe_Edit* c = m_pComponent;
    if (c->IsRecording()) RecordAction(u"Char", {(LONG)ch});
    // Counted down before any return, so that a refused character also leaves the count; otherwise
    // FoldedText would fold it in again as still to come.
    if (m_nImeResultPending > 0) --m_nImeResultPending;
    if (ch == u'\t') return;
    if ((c->IsPassword() || c->IsNumber() || !c->IsUseIME()) && ch > 0x80) return;
    if (c->IsInit()) return;
    // Expires when the component is destroyed. After each call that can run a script it is tested
    // before c is used again, together with m_hWnd, because the window can go while the component
    // stays.
    const std::weak_ptr<int> alive = c->Life();
    // OnSetFocus clears the flag when editing was refused or the component is read-only. Each
    // character then asks again: a negative answer disables the window, read-only just drops the
    // character, and otherwise the flag is set and no further question is asked until the flag is
    // cleared again.
    if (!m_bEditable) {
        const LONG allowed = c->FireOnRequestEdit(Xe_WString(u"Text"));
        if (alive.expired() || !m_hWnd) return;
        if (allowed < 0) EnableWindow(FALSE);
        if (allowed < 0 || c->IsReadOnly()) return;
        m_bEditable = 1;
    }
    // Before the first modification, the text so far is remembered as the start text.
    if (!m_bModified) c->SetStartText(c->GetText());

    // What the base would make of the character.
    Xe_WString after = GetText();
    // AfterKey and AfterText work out the outcome in this separate buffer and leave the window as
    // it is. If they report nothing, after stays the present text.
    Xe_EditBuffer out;
    if (ch == 0x08) {
        int handled = 0;
        if (AfterKey(out, VK_BACK, Down(VK_SHIFT), Down(VK_MENU), Down(VK_CONTROL), handled))
            after = out.m_Text;
    } else if (ch != u'\r' && ch != 0x1B && ch <= 0xFFFF && AfterText(out, (WCHAR)ch)) {
        after = out.m_Text;
    }

    LONG fired = 0;
    Xe_Variant answer;
    // Inside a running handler the event is skipped, and the character goes on to the base without
    // asking.
    if (!t_charFiring) {
        Firing firing(t_charFiring);
        Xe_VariantList args;
        args.Add(Xe_Variant(c->GetText()));
        args.Add(Xe_Variant((LONG)ch));
        args.Add(Xe_Variant(after));
        args.Add(Xe_Variant((LONG)repeat));
        args.Add(Xe_Variant((LONG)flags));
        fired = c->FireEvent(XE_EVENT_ONCHAR, &args, &answer);
        if (alive.expired() || !m_hWnd) return;
    }
    // A handler refuses the character by answering a value that converts to 0. No answer, or an
    // event that failed, lets it through.
    if (fired >= 0 && answer.vt != XE_VAR_NULL && answer.ToInteger() == 0) return;
    Xe_EditBase::OnChar(ch, repeat, flags);
    if (alive.expired() || !m_hWnd) return;
    // The skip is only noted here and carried out in OnKeyUp, once the character is in the window.
    // With a maximum length of 3 the third character sets it; a length of 0 never does.
    if (c->IsAutoSkip() && c->GetMaxLength() > 0 &&
        LengthInLimitUnits(GetText()) >= c->GetMaxLength())
        m_bSkipPending = 1;
}

void Xe_EditWin32::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    Xe_Edit* c = m_pComponent;
    if (c->IsRecording()) RecordAction(u"OnKeyDown", {(LONG)key});
    // A new key press withdraws a skip that was noted but not yet carried out.
    m_bSkipPending = 0;
    // Punctuation keys and the input method's processing key of a digits-only entry.
    if (c->IsNumber() && (key & 0x80)) return;
    if (c->IsInit()) return;
    const std::weak_ptr<int> alive = c->Life();
    c->FireDefaultKeyDownEvent(WM_KEYDOWN, (WPARAM)key, MAKELPARAM(repeat, flags));
    if (alive.expired() || !m_hWnd) return;
    // Delete produces no WM_CHAR, so its character event is raised here, with the key code 46 as
    // the character and the text as it would be after the deletion.
    if (key == VK_DELETE) {
        Xe_WString after = c->GetText();
        c->GetAfterText(after, 46, -1, -1);
        if (!t_deleteFiring) {
            Firing firing(t_deleteFiring);
            Xe_VariantList args;
            args.Add(Xe_Variant(c->GetText()));
            args.Add(Xe_Variant((LONG)46));
            args.Add(Xe_Variant(after));
            args.Add(Xe_Variant((LONG)repeat));
            args.Add(Xe_Variant((LONG)flags));
            Xe_Variant answer;
            const LONG fired = c->FireEvent(XE_EVENT_ONCHAR, &args, &answer);
            if (alive.expired() || !m_hWnd) return;
            // As in OnChar, an answer of 0 refuses: the key never reaches the base and nothing is
            // deleted.
            if (fired >= 0 && answer.vt != XE_VAR_NULL && answer.ToInteger() == 0) return;
        }
    } else if (key == VK_RETURN) {
        // Enter clicks the form's default component while the text stays unwritten:
        // it reaches the binding when the focus leaves.
        m_UndoBuffer = m_Buffer;
        Xe_Container* form = c->GetOwnerContainer();
        if (!form) return;
        // The clicked component's script may close the form and this entry with it, hence the
        // check that follows.
        form->ClickDefaultComponent(m_hWnd);
        if (alive.expired() || !m_hWnd) return;
    }
    Xe_EditBase::OnKeyDown(key, repeat, flags);
}

void Xe_EditWin32::OnKeyUp(UINT key, UINT, UINT) {
    Xe_Edit* c = m_pComponent;
    const std::weak_ptr<int> alive = c->Life();
    // Carries out the skip noted by OnChar. Moving the focus runs OnKillFocus at once, with its
    // commit and scripts, so the component may be gone when SetFocus returns.
    if (c->IsAutoSkip() && m_bSkipPending) {
        auto* form = dynamic_cast<Xe_Form*>(c->GetOwnerContainer());
        if (HWND next = form ? form->GetNextTabComponent(m_hWnd, 1) : nullptr) ::SetFocus(next);
        if (alive.expired() || !m_hWnd) return;
    }
    m_bSkipPending = 0;
    if (c->IsRecording()) RecordAction(u"OnKeyUp", {(LONG)key});
    Default();
}

void Xe_EditWin32::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
    Xe_Edit* c = m_pComponent;
    // The extra 0 tells a recorded system key from the one-argument record of OnKeyDown.
    if (c->IsRecording()) RecordAction(u"OnKeyDown", {(LONG)key, 0});
    m_bSkipPending = 0;
    // F10 arrives as a system key without Alt as well, so the state of Alt is looked up instead of
    // assumed. OnSysKeyUp clears it when Alt itself is released.
    c->SetAltKey(key == VK_MENU || Down(VK_MENU) ? 1 : 0);
    if (!c->IsInit()) {
        const std::weak_ptr<int> alive = c->Life();
        const LONG answered =
            c->FireDefaultKeyDownEvent(WM_SYSKEYDOWN, (WPARAM)key, MAKELPARAM(repeat, flags));
        if (alive.expired() || !m_hWnd) return;
        // An answer of exactly 1 means the script used the key up; default processing is then left
        // out.
        if (answered == 1) return;
    }
    // F10 would open the frame's menu.
    if (key == VK_F10) return;
    Default();
}

void Xe_EditWin32::OnSysKeyUp(UINT key, UINT, UINT) {
    if (key == VK_MENU) m_pComponent->SetAltKey(0);
    Default();
}

// ---- the mouse

void Xe_EditWin32::OnLButtonDown(UINT flags, POINT pt) {
    Xe_Edit* c = m_pComponent;
    // When Press returns false the handler stops without the click event and without touching c
    // again.
    if (!Press(flags, pt, c->IsAutoSelect(), c->Life())) return;
    if (!c->IsInit()) c->FireEvent(XE_EVENT_ONCLICK, nullptr, nullptr);
}

void Xe_EditWin32::OnMouseMove(UINT flags, POINT pt) {
    Xe_Edit* c = m_pComponent;
    Xe_EditBase::OnMouseMove(flags, pt);
    if (c->IsInit()) return;
    // A false result ends the handler before the move event, as with Press above.
    if (!ReleaseClaimedPress(flags, pt, c->Life())) return;
    c->FireDefaultMouseMoveEvent(WM_MOUSEMOVE, (WPARAM)flags, MAKELPARAM(pt.x, pt.y));
}

void Xe_EditWin32::OnMouseLeave() {
    Default();
    if (!m_pComponent->IsInit()) m_pComponent->FireDefaultMouseLeaveEvent(WM_MOUSELEAVE, 0, 0);
}

void Xe_EditWin32::OnRButtonDown(UINT flags, POINT pt) {
    Default();
    if (!m_pComponent->IsInit())
        m_pComponent->FireDefaultRButtonDownEvent(WM_RBUTTONDOWN, (WPARAM)flags,
                                                  MAKELPARAM(pt.x, pt.y));
}

void Xe_EditWin32::OnRButtonUp(UINT flags, POINT pt) {
    Xe_Edit* c = m_pComponent;
    if (c->IsRecording()) RecordAction(u"RButtonUp", {pt.x, pt.y});
    const std::weak_ptr<int> alive = c->Life();
    // The base sees the release only when the popup menu is in use. A menu command may destroy the
    // component, so its life is checked before the event.
    if (c->IsUsePopupMenu()) {
        Xe_EditBase::OnRButtonUp(flags, pt);
        if (alive.expired() || !m_hWnd) return;
    }
    if (!c->IsInit())
        c->FireDefaultRButtonUpEvent(WM_RBUTTONUP, (WPARAM)flags, MAKELPARAM(pt.x, pt.y));
}

// ---- focus

void Xe_EditWin32::OnSetFocus(HWND old) {
    Xe_Edit* c = m_pComponent;
    Xe_Container* form = c->GetOwnerContainer();
    if (c->IsInit() || !form) return;
    Xe_EditBase::OnSetFocus(old);
    // The base has taken the focus by now, so the window works normally; only the question to the
    // script, the start text and the focus event are left out.
    if (FocusGainMuted()) return;
    const std::weak_ptr<int> alive = c->Life();
    if (!c->IsDesignTime()) c->GetImeContext().OnSetFocus();
    const LONG allowed = c->FireOnRequestEdit(Xe_WString(u"Text"));
    if (alive.expired() || !m_hWnd) return;
    // OnChar sees the cleared flag and asks again at the next character.
    if (c->IsReadOnly() || allowed < 0) m_bEditable = 0;
    if (allowed < 0) EnableWindow(FALSE);
    Xe_WString start = c->GetText();
    // For a bound component the start text is the value in the binding, provided it can be read (0
    // means success); otherwise the shown text serves.
    if (c->IsBound() && !c->IsDesignTime()) {
        Xe_WString bound;
        if (c->GetBoundText(bound, nullptr) == 0) start = bound;
    }
    c->SetStartText(start);
    // Recorded before the focus event, so that its handler finds the form already naming this
    // window.
    form->SetFocuseHwnd(m_hWnd);
    if (alive.expired() || !m_hWnd) return;
    c->FireEvent(XE_EVENT_ONFOCUS, nullptr, nullptr);
    if (alive.expired() || !m_hWnd) return;
    // Done after the event, so that text set by its handler is selected too. The flag that
    // prevents the selection is good for one focus gain and is cleared below.
    if (c->IsAutoSelect() && !m_bNoAutoSelect) SetSel(0, -1, TRUE);
    m_bNoAutoSelect = 0;
}

void Xe_EditWin32::OnKillFocus(HWND next) {
    Xe_Edit* c = m_pComponent;
    Xe_Container* form = c->GetOwnerContainer();
    if (c->IsInit() || !form) return;
    const std::weak_ptr<int> alive = c->Life();
    // The base completes an open composition; its characters are typed now, before the
    // commit, so that what is committed is what the window took of them (its limit,
    // its input rules and the OnChar handler decide, as for any typed character).
    Xe_EditBase::OnKillFocus(next);
    if (alive.expired() || !m_hWnd) return;
    TypeCompletedResult();
    if (alive.expired() || !m_hWnd) return;

    const Xe_ComFocusContext context = XeComFocusContext(c);
    if (!context.Complete()) return;
    const HWND formWnd = form->GetHandle();
    // A null next, as when the focus goes to another application, counts as neither inside nor the
    // form.
    const bool inside = next && formWnd && ::IsChild(formWnd, next);
    const bool isForm = next && next == formWnd;
    bool toForm = isForm;
    if (toForm) {
        // The form window gives the focus back to a component when it has one.
        HWND back = form->GetFocusedHwnd();
        // A remembered window serves only if it is still a visible child of the form. Failing
        // that, the last component and then the first are tried; if none has a window, the focus
        // really stays on the form and toForm remains true.
        if (!(back && ::IsChild(formWnd, back) && ::IsWindowVisible(back))) {
            Xe_Component* edge = form->GetLastComponent(0);
            if (!edge) edge = form->GetFirstComponent(0);
            back = edge ? edge->GetHandle() : nullptr;
        }
        if (back) toForm = false;
    }
    // Worked out before the input context hears of the loss, which it does even when the rest is
    // muted.
    const bool muted = XeComFocusLossMuted(context, m_hWnd);
    if (!c->IsDesignTime()) c->GetImeContext().OnKillFocus();
    if (muted) return;
    // The window's own text is stored first because CommitText takes no argument. The mark is
    // cleared only after the commit, once the component is known to live.
    if (m_bModified) {
        c->SetTextField(GetText());
        c->CommitText();
        if (alive.expired() || !m_hWnd) return;
        m_bModified = 0;
    }
    m_bEditable = 1;
    // No loss event is raised when the focus rests on the form window itself.
    if (!toForm) {
        XeComRaiseKillFocus(c, context.global, inside);
        if (alive.expired() || !m_hWnd) return;
    }
    // Outside the form the new window, possibly null, is recorded here. Inside it, the window
    // gaining the focus can do that itself, as OnSetFocus does.
    if (!inside && !isForm) form->SetFocuseHwnd(next);
    if (alive.expired() || !m_hWnd) return;
    c->SetStartText(GetText());
}

// ---- input method

void Xe_EditWin32::TypeCompletedResult() {
    // The result's characters wait in the queue as the WM_CHAR the input method posted
    // for each; no more of them are taken than the result had.
    MSG m;
    // The local count bounds the loop even if a handler brings in a new result and raises the
    // member again. With 2 pending, at most two messages are taken, and the loop ends early when
    // none waits.
    for (int left = m_nImeResultPending; left > 0 && m_nImeResultPending > 0 && m_hWnd; --left) {
        if (!PeekMessageW(&m, m_hWnd, WM_CHAR, WM_CHAR, PM_REMOVE)) break;
        const std::weak_ptr<int> alive = m_pComponent->Life();
        // Goes through OnChar like any typed character, which also lowers m_nImeResultPending.
        DispatchMessageW(&m);
        if (alive.expired()) return;
    }
}

LRESULT Xe_EditWin32::OnImeChar(WPARAM wParam, LPARAM lParam) {
    HIMC imc = m_pComponent->GetImeContext().GetContext();
    // Set before the base handles the message, so that the count is ready when the result's
    // characters reach OnChar. Without a context nothing is pending.
    m_nImeResultPending = imc ? GetCompositionString(imc, GCS_RESULTSTR).GetLength() : 0;
    return OnWm_ImeChar(wParam, lParam);
}

LRESULT Xe_EditWin32::OnImeComposition(WPARAM wParam, LPARAM lParam) {
    return OnWm_ImeComposition(wParam, lParam);
}

// A composition that ends without a result (the input method gave it up) leaves the
// text the window has: Text drops what it showed of it.
LRESULT Xe_EditWin32::OnImeEndComposition(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = OnWm_ImeEndComposition(wParam, lParam);
    // Runs after the base has dealt with the end. If OnChange is itself under way, that outer call
    // stores the text, and a second one would nest.
    if (!m_bChanging && m_hWnd) OnChange();
    return result;
}

LRESULT Xe_EditWin32::OnRemoveCrLfQuery(WPARAM, LPARAM) {
    return m_pComponent->IsRemoveCRLF();
}

// ---- colours, border and cursor

LRESULT Xe_EditWin32::OnColorQuery(WPARAM code, LPARAM) {
    // Only the upper four bits of the low byte choose the value handed on: code 0x12 falls in
    // group 0x10 and passes 0xFFFFFF, code 0x32 in group 0x30 and passes 0.
    const int group = (int)code & 0xF0;
    return xeedit::AnswerColor(m_pComponent, (int)code,
                               group == 0x10 || group == 0x20 ? (LRESULT)0xFFFFFF : 0);
}
