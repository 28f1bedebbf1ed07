// The spin's windows: the container and its layout, the edit window's characters,
// keys, mouse, focus, paste, colours and border, and the up-down window's presses.
#include "components/XeSpin/Xe_SpinEditWin32.h"

#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/winmsg.h>

#include <algorithm>

#include "XeComCtl/Xe_ComText.h"
#include "XeComCtl/Xe_ComWindow.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeComCtl/Xe_EditHelpers.h"
#include "XeComCtl/Xe_EditWindowParts.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "components/XeSpin/Xe_Spin.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// Builds and runs the windows of one numeric spin: a container owns an edit child and an up-down
// child, and the component reaches both through the container. Keys, paste and button presses end
// in new text in the edit, whose change notice copies it, without separators, into the component's
// text field. That value stays pending until Reformat commits it, clamped on focus loss and
// unclamped from ApplyData; those callers then store the committed text, against which later edits
// are compared. Event handlers may delete the component or its windows, so methods hold their
// window or test Gone before they touch members again.
constexpr UINT kEditId = 1;
constexpr UINT kButtonsId = 2;

// GetKeyState is negative while the key is down, as of the message being handled rather than of
// this instant.
bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

// The recorder's key word: 1 Alt, 2 Ctrl, 4 Shift.
LONG KeyFlags(UINT keyFlags) {
    // Alt comes from the message's own flags, the other two from the key state: Ctrl+Shift gives 2
    // + 4 = 6.
    return ((keyFlags & KF_ALTDOWN) ? 1 : 0) | (Down(VK_CONTROL) ? 2 : 0) | (Down(VK_SHIFT) ? 4 : 0);
}

bool IsDigit(UINT ch) {
    return ch >= u'0' && ch <= u'9';
}

// Works on its own copy, so the caller's text keeps its separators.
Xe_WString Plain(Xe_WString text) {
    text.Remove(u',');
    return text;
}

// A position in before, carried to after past the separators either holds before it:
// the same count of other characters stands in front.
int MapPastSeparators(const Xe_WString& before, const Xe_WString& after, int pos) {
    // Position 3 in "1,234" has two digits before it and becomes 2 in "1234"; position 4 in "1234"
    // becomes 5 in "1,234". The walk stops right behind the last counted character, so in front of
    // a separator that follows it, and at the end when after is too short.
    int kept = 0;
    for (int i = 0; i < pos && i < before.GetLength(); ++i) kept += before[i] != u',';
    int at = 0;
    while (at < after.GetLength() && kept > 0) {
        kept -= after[at] != u',';
        ++at;
    }
    return at;
}

// The text edited at pos (count characters) by the character, the separators kept
// where they stand; the new caret position, never below 0. "." deletes forward, 8
// backward, a digit replaces.
int SeparatorEdit(Xe_WString& text, int pos, int count, WCHAR ch) {
    const int length = text.GetLength();
    if (ch == u'.') {
        if (pos >= length || pos < 0) return std::max(pos, 0);
        // With the caret before a separator, the digit behind it goes instead: "1,234" at 1
        // becomes "1,34" with the caret at 2, which Reseparate turns into "134" and 1.
        if (text.GetAt(pos) == u',') {
            text.Delete(pos + 1, count);
            int caret = pos + 1;
            if (text.GetAt(caret) == u',') ++caret;
            return caret;
        }
        text.Delete(pos, count);
        // Deleting the first digit of "1,234" leaves ",234"; the caret steps over the separator
        // now standing at its place.
        return text.GetAt(pos) == u',' ? pos + 1 : pos;
    }
    if (ch == 8) {
        if (pos < 0) return 0;
        // An empty selection means the character before the caret, so the edit moves one back; at
        // the start of the text that gives -1 and nothing is deleted.
        if (count == 0) {
            pos -= 1;
            count = 1;
        }
        if (pos < 0) return 0;
        int caret = pos;
        // In "1,234" with the caret at 2 the separator is the character before it, so the digit in
        // front of the separator goes: ",234" with the caret at 0.
        if (text.GetAt(pos) == u',') {
            caret = std::max(pos - 1, 0);
            text.Delete(caret, count);
        } else {
            text.Delete(pos, count);
        }
        if (count == 1 && caret > 0 && text.GetAt(caret - 1) == u',') --caret;
        return caret;
    }
    // "5" typed at the end of "1,234" gives "1,2345" and caret 6; Reseparate then makes "12,345"
    // and the caret stays at 6.
    pos = std::clamp(pos, 0, length);
    if (count > 0) text.Delete(pos, count);
    text.Insert(pos, ch);
    int caret = pos + 1;
    if (text.GetAt(caret) == u',') ++caret;
    return caret;
}

// The separators made anew; the caret moved by the change of length.
int Reseparate(Xe_WString& text, int caret) {
    // Groups are counted from the decimal point leftwards, so the caret keeps its distance from
    // the right end, not from the left. The clamp covers a text that shrinks by more than the
    // caret's position.
    const int before = text.GetLength();
    text = Xe_Spin::AddThousandsSeparators(Plain(text));
    return std::clamp(caret + text.GetLength() - before, 0, text.GetLength());
}

} // namespace

// ---- the container window

BEGIN_MESSAGE_MAP(Xe_SpinContainWnd, XeComHeldWindow<CWnd>)
ON_WM_SETFOCUS()
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_WM_ENABLE()
END_MESSAGE_MAP()

Xe_SpinContainWnd::Xe_SpinContainWnd(Xe_Spin* component) : m_pComponent(component) {}

Xe_SpinContainWnd::~Xe_SpinContainWnd() {
    // Cleared first, so that DestroyChildren finds no component and leaves the form and its
    // tooltips alone.
    m_pComponent = nullptr;
    // Being deleted already: nothing below may delete it again.
    m_bDiscarded = 0;
    if (m_hWnd || m_pEdit || m_pButtons) DestroyChildren();
}

// Cuts the windows off from a component and gives them up. The pointer is cleared before the
// children go, so DestroyChildren does not reach for the component's form while it runs.
void Xe_SpinContainWnd::Orphan() {
    m_pComponent = nullptr;
    DestroyChildren();
    Discard();
}

HWND Xe_SpinContainWnd::EditHwnd() const {
    return m_pEdit ? m_pEdit->m_hWnd : nullptr;
}

HWND Xe_SpinContainWnd::ButtonsHwnd() const {
    return m_pButtons ? m_pButtons->m_hWnd : nullptr;
}

// Makes the container, then the edit, then the buttons, and returns null with everything torn down
// again when one of them fails. It refuses to run twice: an existing window also gives null. The
// children get their font, buddy, range and tooltips only once all the windows exist.
CWnd* Xe_SpinContainWnd::Create(const RECT& rect, HWND parent, UINT id) {
    Xe_Spin* c = m_pComponent;
    if (!c || m_hWnd) return nullptr;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (!c->IsDesignTime()) style |= WS_CLIPCHILDREN;
    if (c->GetTabStop()) style |= WS_TABSTOP;
    if (!c->GetEnable()) style |= WS_DISABLED;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (!CreateEx(0, nullptr, u"SpinContain", style, rect.left, rect.top, width, height, parent,
                  (HMENU)(UINT_PTR)id))
        return nullptr;
    // The children live in the container's client coordinates, so their rectangle starts at 0, 0
    // whatever rect's corner is.
    const RECT inside{0, 0, width, height};
    m_pEdit = new Xe_SpinEditWin32(this);
    if (!m_pEdit->CreateEdit(inside, m_hWnd, kEditId) || !CreateButtons()) {
        DestroyChildren();
        return nullptr;
    }
    ::SendMessageW(m_pEdit->m_hWnd, WM_SETFONT, (WPARAM)c->GetFont(), 0);
    // The edit was made as wide as the container; as the buddy of an aligned up-down control it is
    // now narrowed to make room for the buttons.
    m_pButtons->SetBuddy(m_pEdit);
    Range(c->GetMin(), c->GetMax());
    if (!c->GetToolTip().IsEmpty()) {
        if (Xe_Container* form = c->GetOwnerContainer()) {
            form->AddToolTip(m_pEdit, c->GetToolTip(), 0);
            form->AddToolTip(m_pButtons, c->GetToolTip(), 0);
        }
    }
    return this;
}

// Makes the up-down window from the component's present state; used by Create and RecreateButtons,
// which attach the buddy and range themselves. On failure m_pButtons is null again and the result
// is 0.
int Xe_SpinContainWnd::CreateButtons() {
    Xe_Spin* c = m_pComponent;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE;
    if (c->GetTabStop()) style |= WS_TABSTOP;
    // A read-only spin has dead buttons too, since a press would step the value; SetReadOnly keeps
    // the same rule later.
    if (!c->GetEnable() || c->IsReadonly()) style |= WS_DISABLED;
    style |= c->GetAlign() == 0 ? UDS_ALIGNLEFT : UDS_ALIGNRIGHT;
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    m_pButtons = new Xe_SpinWin32(this);
    if (!m_pButtons->Create(style, client, this, kButtonsId)) {
        m_pButtons->Discard();
        m_pButtons = nullptr;
        return 0;
    }
    return 1;
}

// Takes down whatever exists, so it also serves a Create that failed halfway. Tooltips go first,
// while the child windows they belong to still exist, then the buttons, the edit and last the
// container's own window.
void Xe_SpinContainWnd::DestroyChildren() {
    // The last messages of the windows may run handlers that give this container up; the hold
    // keeps the object until the method ends.
    const Hold hold(this);
    Xe_Spin* c = m_pComponent;
    Xe_Container* form = c ? c->GetOwnerContainer() : nullptr;
    if (form && !c->GetToolTip().IsEmpty()) {
        if (m_pEdit && m_pEdit->m_hWnd) form->DeleteToolTip(m_pEdit, 0);
        if (m_pButtons && m_pButtons->m_hWnd) form->DeleteToolTip(m_pButtons, 0);
    }
    // Each child is forgotten before its window goes: its last messages may run the
    // component's handlers, which must not find it half gone.
    if (Xe_SpinWin32* buttons = std::exchange(m_pButtons, nullptr)) {
        if (buttons->m_hWnd) buttons->DestroyWindow();
        buttons->Discard();
    }
    if (Xe_SpinEditWin32* edit = std::exchange(m_pEdit, nullptr)) {
        if (edit->m_hWnd) edit->DestroyWindow();
        edit->Discard();
    }
    if (m_hWnd) DestroyWindow();
}

void Xe_SpinContainWnd::Move(const RECT& rect) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // The edit must be back at full width before SetBuddy runs again, because each SetBuddy
    // narrows it by the buttons; otherwise it would shrink with every move.
    if (m_pEdit && m_pEdit->m_hWnd) m_pEdit->MoveWindow(0, 0, width, height);
    if (m_pButtons && m_pButtons->m_hWnd && m_pEdit) m_pButtons->SetBuddy(m_pEdit);
    // The rectangle does not count the parent's scrolling: a left of 100 in a parent scrolled by
    // 30 is placed at 70.
    HWND parent = ::GetParent(m_hWnd);
    const int dx = parent ? GetScrollPos(parent, SB_HORZ) : 0;
    const int dy = parent ? GetScrollPos(parent, SB_VERT) : 0;
    MoveWindow(rect.left - dx, rect.top - dy, width, height, TRUE);
}

// Replaces the up-down window, whose side is a creation style read in CreateButtons. The edit
// stays, with its text and selection.
void Xe_SpinContainWnd::RecreateButtons() {
    if (!m_pComponent || !m_pEdit) return;
    if (Xe_SpinWin32* buttons = std::exchange(m_pButtons, nullptr)) {
        if (buttons->m_hWnd) buttons->DestroyWindow();
        buttons->Discard();
    }
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    // Undoes the narrowing by the old buttons, so that SetBuddy starts from the full width. If the
    // new buttons cannot be made, the edit is left covering the whole container.
    m_pEdit->MoveWindow(&client);
    if (!CreateButtons()) return;
    m_pButtons->SetBuddy(m_pEdit);
    Range(m_pComponent->GetMin(), m_pComponent->GetMax());
    if (!m_pComponent->GetToolTip().IsEmpty())
        if (Xe_Container* form = m_pComponent->GetOwnerContainer())
            form->AddToolTip(m_pButtons, m_pComponent->GetToolTip(), 0);
}

// Shows a number as the spin's text, moved into Min to Max first: 20000 with a Max of 10000
// becomes "10000", or "10,000" when separators are displayed. Nothing is committed here.
void Xe_SpinContainWnd::SetPos(double x) {
    Xe_Spin* c = m_pComponent;
    if (!c || !m_pEdit) return;
    if (x < c->GetMin())
        x = c->GetMin();
    else if (x > c->GetMax())
        x = c->GetMax();
    const Xe_WString s = c->FormatValue(x);
    // Stored directly as well, because OnChange ignores changes while the component is
    // initialising.
    c->SetTextField(s);
    m_pEdit->Show(c->Shown(s));
}

// Reads what the edit window shows, not the text field, so it includes typing still pending.
// Without an edit window the answer is 0.
double Xe_SpinContainWnd::GetPos() {
    if (!m_pComponent || !EditHwnd()) return 0;
    WCHAR text[256] = {};
    ::SendMessageW(EditHwnd(), WM_GETTEXT, 255, (LPARAM)text);
    Xe_WString shown(text);
    if (m_pComponent->IsDisplayComma()) shown.Remove(u',');
    return shown.ToDouble();
}

// An up-down control without a range runs from 100 down to 0, which makes its up arrow count down.
// With min below max an up press reaches OnDeltaPos with a positive delta, as Step expects.
void Xe_SpinContainWnd::Range(int min, int max) {
    if (m_pButtons && m_pButtons->m_hWnd) m_pButtons->SetRange32(min, max);
}

// Puts the text into the edit as it is: no clamping, format or separators, which are the caller's
// to apply.
void Xe_SpinContainWnd::SetText(const Xe_WString& text) {
    if (EditHwnd()) ::SendMessageW(EditHwnd(), WM_SETTEXT, 0, (LPARAM)(const WCHAR*)text);
}

void Xe_SpinContainWnd::SetReadOnly(int readOnly) {
    if (m_pEdit && m_pEdit->m_hWnd) xe_SetEditReadOnly(m_pEdit, readOnly);
    if (ButtonsHwnd()) ::EnableWindow(ButtonsHwnd(), readOnly ? FALSE : TRUE);
}

void Xe_SpinContainWnd::Show(int show) {
    for (HWND child : {EditHwnd(), ButtonsHwnd()})
        if (child) ::ShowWindow(child, show ? SW_SHOW : SW_HIDE);
}

void Xe_SpinContainWnd::Enable(int enable) {
    for (HWND child : {EditHwnd(), ButtonsHwnd()})
        if (child) ::EnableWindow(child, enable ? TRUE : FALSE);
}

void Xe_SpinContainWnd::SetEditAlign(int oldAlign, int newAlign) {
    if (EditHwnd()) xe_SetEditAlignStyle(m_pEdit, oldAlign, newAlign);
}

void Xe_SpinContainWnd::SetEditVAlign(int align) {
    if (EditHwnd()) xe_SetEditVAlign(m_pEdit, align);
}

void Xe_SpinContainWnd::SetMargins(const RECT& margins) {
    if (EditHwnd()) m_pEdit->SetRect(margins.left, margins.top, margins.right, margins.bottom);
}

void Xe_SpinContainWnd::ChangeFont() {
    if (EditHwnd() && m_pComponent)
        ::SendMessageW(EditHwnd(), WM_SETFONT, (WPARAM)m_pComponent->GetFont(), 0);
}

void Xe_SpinContainWnd::SetCursorName(const Xe_WString& name) {
    if (m_pEdit) m_pEdit->SetCursorName(name);
}

// Selects text for script. Focus decides how: a focused edit just takes the selection, an
// unfocused one must also be kept from selecting everything when the focus arrives.
void Xe_SpinContainWnd::SetSel(int start, int end) {
    const HWND edit = EditHwnd();
    if (!edit) return;
    if (::GetFocus() == edit) {
        // A mouse selection in progress would overwrite the new selection on the next move, so the
        // capture is ended.
        if (::GetCapture() == edit) ReleaseCapture();
    } else {
        // Read by OnSetFocus, which then skips its select-all and clears the flag, and by
        // OnLButtonDown.
        m_bKeepSelection = 1;
    }
    m_pEdit->Xe_EditBase::SetSel(start, end, FALSE);
}

// The character index of the caret, or -1 when the edit has no focus, since the system caret then
// is not this window's.
int Xe_SpinContainWnd::GetCaretPos() {
    const HWND edit = EditHwnd();
    if (!edit || ::GetFocus() != edit) return -1;
    POINT caret{0, 0};
    if (!::GetCaretPos(&caret)) return -1;
    // CharFromPos packs the character index into the low word and the line into the high word.
    const int at = (int)LOWORD((DWORD)m_pEdit->CharFromPos(caret));
    return std::min(at, m_pEdit->GetTextLength());
}

Xe_VariantList Xe_SpinContainWnd::GetSel() {
    int start = 0, end = 0;
    if (EditHwnd()) m_pEdit->Xe_EditBase::GetSel(start, end);
    Xe_VariantList pair;
    pair.Add(Xe_Variant((LONG)start));
    pair.Add(Xe_Variant((LONG)end));
    return pair;
}

void Xe_SpinContainWnd::GetEditSel(int& start, int& end) {
    DWORD s = 0, e = 0;
    if (EditHwnd()) ::SendMessageW(EditHwnd(), EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    start = (int)s;
    end = (int)e;
}

// An empty old text means no tooltip is registered yet, so the new one is added; otherwise it is
// updated, or deleted when the new text is empty.
void Xe_SpinContainWnd::SetToolTip(const Xe_WString& oldText, const Xe_WString& newText) {
    Xe_Container* form = m_pComponent ? m_pComponent->GetOwnerContainer() : nullptr;
    if (!form) return;
    for (CWnd* child : {(CWnd*)m_pEdit, (CWnd*)m_pButtons}) {
        if (!child || !child->m_hWnd) continue;
        if (oldText.IsEmpty())
            form->AddToolTip(child, newText, 0);
        else if (!newText.IsEmpty())
            form->UpdateToolTip(child, newText, 0);
        else
            form->DeleteToolTip(child, 0);
    }
}

// Commits a pending edit while the focus may stay in the window. The value is not clamped to Min
// and Max here, unlike on focus loss.
void Xe_SpinContainWnd::ApplyData() {
    Xe_Spin* c = m_pComponent;
    if (!c || c->IsInit() || !EditHwnd()) return;
    const std::weak_ptr<int> alive = c->Life();
    Xe_SpinEditWin32* edit = m_pEdit;
    edit->Reformat(false);
    // The commit may run script. The life is tested first, since members may be read only while
    // the component exists; a different m_pEdit means the windows were made anew meanwhile.
    if (alive.expired() || m_pEdit != edit || !edit->m_hWnd) return;
    edit->SetEditAllowed(1);
    // Reformat leaves the committed text to its caller; without this the same value would be
    // committed again next time.
    c->SetCommittedText(c->TextField());
}

// The container itself never keeps the focus; it hands it to the edit, where the focus rules are.
void Xe_SpinContainWnd::OnSetFocus(HWND) {
    Default();
    if (EditHwnd()) ::SetFocus(EditHwnd());
}

LRESULT Xe_SpinContainWnd::OnSetText(WPARAM wParam, LPARAM lParam) {
    if (EditHwnd()) ::SendMessageW(EditHwnd(), WM_SETTEXT, wParam, lParam);
    // Setting the edit's text may run handlers that destroy the container, so its own default runs
    // only if the window is still there.
    return m_hWnd ? Default() : 0;
}

void Xe_SpinContainWnd::OnEnable(BOOL enable) {
    for (HWND child : {EditHwnd(), ButtonsHwnd()})
        if (child) ::EnableWindow(child, enable);
    Default();
}

// ---- the edit window

IMPLEMENT_DYNAMIC(Xe_SpinEditWin32, CWnd)

BEGIN_MESSAGE_MAP(Xe_SpinEditWin32, XeComHeldWindow<Xe_EditBase>)
ON_WM_DESTROY()
ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
ON_WM_SYSKEYDOWN()
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
XE_KEY_ROW(WM_SYSKEYUP, OnSysKeyUp)
ON_WM_MOUSEMOVE()
ON_WM_GETDLGCODE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONUP()
ON_WM_NCPAINT()
ON_WM_MOUSELEAVE()
ON_MESSAGE(WM_PASTE, OnPaste)
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_SETCURSOR()
ON_MESSAGE(XEEM_CTLCOLOR, OnColorQuery)
END_MESSAGE_MAP()

Xe_SpinEditWin32::Xe_SpinEditWin32(Xe_SpinContainWnd* owner)
    : m_pOwner(owner), m_life(owner->GetComponent()->Life()) {}

Xe_SpinEditWin32::~Xe_SpinEditWin32() {
    // The cursor is a shared system cursor: it is only let go.
    m_hCursor = nullptr;
}

// The life and the discard mark are tested before m_pOwner is followed, as the owner may be gone
// by then. Callers must take null as an answer.
Xe_Spin* Xe_SpinEditWin32::Component() const {
    return m_life.expired() || m_bDiscarded ? nullptr : m_pOwner->GetComponent();
}

// To be asked after every call that can run script, before members or the component are used
// again.
bool Xe_SpinEditWin32::Gone() const {
    return !Component() || !m_hWnd;
}

bool Xe_SpinEditWin32::Live() const {
    Xe_Spin* c = Component();
    return c && !c->IsInit();
}

BOOL Xe_SpinEditWin32::PreTranslateMessage(MSG* msg) {
    // Enter reaches the key rules here, not the dialog manager.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd == m_hWnd) {
        // Sent straight to the window and reported as handled, so the message loop makes no
        // character message from it. No member is touched after the send, which may end in script.
        SendMessage(WM_KEYDOWN, VK_RETURN, msg->lParam);
        return TRUE;
    }
    return Xe_EditBase::PreTranslateMessage(msg);
}

// Creates the edit window from the component's properties and returns 0 when the component is gone
// or creation fails. Alignment 1 is centred, 2 right, anything else left. The text is left empty
// for the caller.
int Xe_SpinEditWin32::CreateEdit(const RECT& rect, HWND parent, UINT id) {
    Xe_Spin* c = Component();
    if (!c || !InitXe_EditBase()) return 0;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE | ES_AUTOHSCROLL, ex = 0;
    if (c->GetTabStop()) style |= WS_TABSTOP;
    if (!c->GetEnable()) style |= WS_DISABLED;
    if (c->IsReadonly()) style |= ES_READONLY;
    if (c->GetEditAlign() == 1) style |= ES_CENTER;
    if (c->GetEditAlign() == 2) style |= ES_RIGHT;
    XeComEditFrame(c->GetBorder(), style, ex);
    if (!CreateEx(ex, u"", style, rect, CWnd::FromHandle(parent), id)) return 0;
    // The input context needs a window handle, so it is attached only now; OnDestroy detaches it.
    c->GetImeContext().Attach(m_hWnd, Xe_WString(), 0);
    const int* m = c->GetMargins();
    SetRectNP(m[0], m[1], m[2], m[3]);
    if (!c->GetCursorName().IsEmpty()) SetCursorName(c->GetCursorName());
    return 1;
}

void Xe_SpinEditWin32::SetCursorName(const Xe_WString& name) {
    m_hCursor = XeComNamedCursor(name);
}

void Xe_SpinEditWin32::Show(const Xe_WString& text) {
    if (m_hWnd) SetText(text, 0);
}

// Replaces the whole text and then places the caret, since setting the text loses it. Showing runs
// the change notice, hence the test in between.
void Xe_SpinEditWin32::ShowAt(const Xe_WString& shown, int caret) {
    Show(shown);
    if (Gone()) return;
    m_nCaretPos = caret;
    Xe_EditBase::SetSel(caret, caret);
}

void Xe_SpinEditWin32::RecordAction(const WCHAR* action, std::initializer_list<LONG> args) {
    if (Xe_Spin* c = Component()) XeComRecord(c, action, args);
}

// The right button's events report positions relative to the container, which differ from the
// edit's when the buttons stand on the left.
POINT Xe_SpinEditWin32::ToContainer(POINT pt) const {
    ::MapWindowPoints(m_hWnd, m_pOwner->m_hWnd, &pt, 1);
    return pt;
}

// ---- text

void Xe_SpinEditWin32::OnDestroy() {
    if (Xe_Spin* c = Component()) c->GetImeContext().Detach();
    Xe_EditBase::OnDestroy();
}

// Runs on every change of the window's text and keeps the text field equal to it, without
// separators. Changes made while the component initialises are ignored.
void Xe_SpinEditWin32::OnChange() {
    if (!Live()) return;
    Xe_Spin* c = Component();
    const Xe_WString text = GetText();
    if (!m_bChanged && !XeComSame(c->GetCommittedText(), text)) m_bChanged = 1;
    c->SetTextField(Plain(text));
}

// Rewrites the pending text in its final form and commits it if it differs from the committed
// text. It may run script, so callers must test for a vanished window afterwards, and they store
// the committed text themselves.
void Xe_SpinEditWin32::Reformat(bool clamp) {
    Xe_Spin* c = Component();
    if (!c) return;
    const Hold hold(this);
    int start = 0, end = 0;
    Xe_EditBase::GetSel(start, end);
    const Xe_WString before = GetText();
    // Must come before FormatValue, which writes with the format this sets.
    c->UpdateFormat();
    double v = Plain(c->TextField()).ToDouble();
    if (clamp) {
        // Catches values that typing lets through: with a Min of 10, a lone "1" becomes 10 here.
        v = std::max(v, (double)c->GetMin());
        if (v > c->GetMax()) v = c->GetMax();
    }
    const Xe_WString s = c->FormatValue(v);
    const Xe_WString shown = c->Shown(s);
    Show(shown);
    if (Gone()) return;
    // The selection keeps the characters it held, past the separators made anew.
    Xe_EditBase::SetSel(MapPastSeparators(before, shown, start),
                        MapPastSeparators(before, shown, end), TRUE);
    // Show has brought the text field up to date through OnChange, so this compares the final
    // text; an unchanged value raises no commit.
    if (XeComSame(c->GetCommittedText(), c->TextField())) return;
    c->CommitText(s);
    if (Gone()) return;
    // The commit left another text than the one offered, so the old selection no longer fits; a
    // start of -1 removes it.
    if (!XeComSame(c->TextField(), s)) ::SendMessageW(m_hWnd, EM_SETSEL, (WPARAM)-1, 0);
    m_bChanged = 0;
}

// Moves the value by one Increment for a button press. Only the sign of delta counts, so a larger
// delta from a held button still makes one step. The new value is shown and reported but stays
// pending until the edit is committed.
void Xe_SpinEditWin32::Step(int delta) {
    Xe_Spin* c = Component();
    if (!c || c->IsInit()) return;
    const Hold hold(this);
    if (::GetFocus() != m_hWnd) {
        // Taking the focus runs OnSetFocus, which sets the committed text to compare with, so it
        // has to come before the old value is read.
        SetFocus();
        if (Gone()) return;
    }
    const Xe_WString old = c->TextField();
    double v = old.ToDouble();
    v = delta > 0 ? v + c->GetIncrement() : v - c->GetIncrement();
    RecordAction(delta > 0 ? u"SpinUp" : u"SpinDown", {});
    // 9999 with an Increment of 5 and a Max of 10000 gives 10000, not 10004. Min is applied last
    // and wins if the two bounds cross.
    if (v > c->GetMax()) v = c->GetMax();
    if (v < c->GetMin()) v = c->GetMin();
    const Xe_WString s = c->FormatValue(v);
    c->SetTextField(s);
    Show(c->Shown(s));
    if (Gone()) return;
    if (xe_strcmpW(c->GetCommittedText(), s) != 0) m_bChanged = 1;
    // The handler gets the text before, the text after and the direction, 1 for up and 0 for down.
    // Nothing here reads an answer.
    Xe_VariantList args;
    args.Add(Xe_Variant(old));
    args.Add(Xe_Variant(s));
    args.Add(Xe_Variant((LONG)(delta >= 0 ? 1 : 0)));
    c->Fire(XE_SPIN_EVENT_ONCLICKUPDOWN, &args, nullptr);
}

// ---- characters and keys

bool Xe_SpinEditWin32::CharEvent(const Xe_WString& pre, UINT ch, const Xe_WString& plain,
                                 UINT repeat, UINT flags) {
    Xe_Spin* c = Component();
    Xe_VariantList args;
    args.Add(Xe_Variant(pre));
    args.Add(Xe_Variant((LONG)ch));
    args.Add(Xe_Variant(plain));
    args.Add(Xe_Variant((LONG)repeat));
    args.Add(Xe_Variant((LONG)flags));
    Xe_Variant answer;
    const LONG fired = c->Fire(XE_EVENT_ONCHAR, &args, &answer);
    if (Gone()) return false;
    // Only an explicit answer of 0 refuses the character; a failed call or a null answer lets it
    // pass. A vanished window counts as refused, so callers need no test of their own.
    return !(fired >= 0 && answer.vt != XE_VAR_NULL && answer.ToInteger() == 0);
}

// Changes the sign in front of the text wherever the caret is, and moves the caret along with its
// digit. The result tells whether the signed value is allowed; when it is not, the caller throws
// the changed copy away.
bool Xe_SpinEditWin32::ApplySign(UINT ch, const Xe_WString& pre, Xe_WString& shown, int& caret) {
    Xe_Spin* c = Component();
    const WCHAR first = pre.GetAt(0);
    if (ch == u'-') {
        // "-" works as a switch: "12" becomes "-12" with the caret one further, and a second "-"
        // gives "12" again. "+" only takes a "-" away and is never written.
        if (first == u'-') {
            shown.Delete(0, 1);
            --caret;
        } else if (first == u'+') {
            shown.SetAt(0, u'-');
        } else {
            shown.Insert(0, u'-');
            ++caret;
        }
    } else if (first == u'-') {
        shown.Delete(0, 1);
        --caret;
    }
    caret = std::clamp(caret, 0, shown.GetLength());
    const double v = Plain(shown).ToDouble();
    // As in typing, a value between 0 and a bound passes: with a Min of -5, "-3" is allowed and
    // "-12" is not.
    return !((v < 0 && v < c->GetMin()) || (v > 0 && v > c->GetMax()));
}

// Takes one typed character through fixed stages: filter, permission to edit, range of the text it
// would make, the script's character event, and only then the change. Each stage can end it with
// the text untouched.
void Xe_SpinEditWin32::OnChar(UINT ch, UINT repeat, UINT flags) {
    if (!Live()) {
        Xe_EditBase::OnChar(ch, repeat, flags);
        return;
    }
    // Control characters other than backspace end here too, so the base edit does not get them as
    // characters.
    if (!IsDigit(ch) && ch != 8 && ch != u'+' && ch != u'-' && ch != u'.') return;
    RecordAction(u"Char", {(LONG)ch});
    Xe_Spin* c = Component();
    if (!c) return;
    // The flag is cleared in OnSetFocus when the spin is read-only or script refused, so script is
    // asked again at each character until it answers 0.
    if (!m_bEditAllowed) {
        const LONG allowed = c->InEvent([&] { return c->FireOnRequestEdit(Xe_WString(u"Value")); });
        if (Gone()) return;
        if (c->IsReadonly() || allowed != 0) return;
        m_bEditAllowed = 1;
    }
    // Before the first change, the text as it stands becomes the one to compare with; later
    // characters must not move it.
    if (!m_bChanged) c->SetCommittedText(c->TextField());
    const Xe_WString pre = c->TextField();
    const Xe_WString shown = c->Shown(pre);
    // The selection counts positions in the window's text, so the edit is tried on the text with
    // separators, which are taken out afterwards.
    const Xe_WString plain = Plain(c->MakePostText(shown, (WCHAR)ch, 1, -1, -1));
    if (ch != 8) {
        // A value between 0 and Min passes while typing: focus loss clamps it.
        const double v = plain.ToDouble();
        if ((v < 0 && v < c->GetMin()) || (v > 0 && v > c->GetMax())) return;
    }
    // Read before the event, so the separator path works with the selection the character was
    // typed into.
    int start = 0, end = 0;
    Xe_EditBase::GetSel(start, end);
    if (!CharEvent(pre, ch, plain, repeat, flags)) return;
    // The base edit would leave the separators where they were, so with them displayed the text is
    // edited and rebuilt separately.
    if (c->IsDisplayComma()) {
        CommaChar(ch, repeat, flags, pre, shown, start, end);
        return;
    }
    if (ch == u'.') {
        const int point = pre.Find(u'.', 0);
        // A second decimal point is not inserted; the caret jumps behind the existing one, in
        // "12.5" to position 3.
        if (point > 0) {
            Xe_EditBase::SetSel(point + 1, point + 1);
            return;
        }
    } else if (ch == u'-' || ch == u'+') {
        Xe_WString signed_ = shown;
        int caret = end;
        if (ApplySign(ch, pre, signed_, caret)) ShowAt(signed_, caret);
        return;
    }
    Xe_EditBase::OnChar(ch, repeat, flags);
    // Script hears of a change only if the text really became another one; a backspace at the
    // start, for example, is silent.
    if (Gone() || XeComSame(plain, pre)) return;
    Xe_VariantList args;
    args.Add(Xe_Variant(pre));
    args.Add(Xe_Variant(plain));
    c->Fire(XE_EVENT_ONCHARCHANGED, &args, nullptr);
}

void Xe_SpinEditWin32::CommaChar(UINT ch, UINT repeat, UINT flags, const Xe_WString& pre,
                                 Xe_WString shown, int start, int end) {
    Xe_Spin* c = Component();
    // The edit starts at the selection's start; a count of 0 tells SeparatorEdit that there is no
    // selection.
    int caret = start == end ? end : start;
    const int count = start == end ? 0 : end - start;
    if (ch == u'.') {
        const int point = shown.Find(u'.', 0);
        if (point > 0)
            Xe_EditBase::SetSel(point + 1, point + 1);
        else
            Xe_EditBase::OnChar(ch, repeat, flags);
        return;
    }
    if (ch == u'-' || ch == u'+') {
        Xe_WString signed_ = Xe_Spin::AddThousandsSeparators(Plain(shown));
        caret = end;
        if (ApplySign(ch, pre, signed_, caret)) ShowAt(signed_, caret);
        return;
    }
    m_bChanged = 1;
    // Backspace behind the decimal point steps over it and keeps it: in "12.5" the caret goes from
    // 3 to 2.
    if (ch == 8 && caret > 0 && shown.GetAt(caret - 1) == u'.') {
        Xe_EditBase::SetSel(caret - 1, caret - 1);
        return;
    }
    // SeparatorEdit runs first and changes shown in place; Reseparate then regroups that same
    // text, so the caret passes through both corrections.
    caret = Reseparate(shown, SeparatorEdit(shown, caret, count, (WCHAR)ch));
    c->SetTextField(Plain(shown));
    ShowAt(shown, caret);
}

// Delete gets the same treatment as a typed character, while other keys go to the base edit after
// the script's key event. While editing is not allowed, keys go to the base without an event.
void Xe_SpinEditWin32::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    RecordAction(u"OnKeyDown", {(LONG)key, KeyFlags(flags)});
    Xe_Spin* c = Component();
    if (c && c->IsInit()) return;
    if (!c || !m_bEditAllowed) {
        Xe_EditBase::OnKeyDown(key, repeat, flags);
        return;
    }
    c->InEvent(
        [&] { return c->FireDefaultKeyDownEvent(WM_KEYDOWN, (WPARAM)key, MAKELPARAM(repeat, flags)); });
    if (Gone()) return;
    if (key != VK_DELETE) {
        Xe_EditBase::OnKeyDown(key, repeat, flags);
        return;
    }
    const Xe_WString pre = c->TextField();
    Xe_WString shown = c->Shown(pre);
    // The "." with insert 0 stands for Delete in MakePostText and in SeparatorEdit; 46 is both its
    // character code and VK_DELETE, and is what script receives.
    const Xe_WString plain = Plain(c->MakePostText(shown, u'.', 0, -1, -1));
    if (!CharEvent(pre, 46, plain, repeat, flags)) return;
    if (!c->IsDisplayComma()) {
        Xe_EditBase::OnKeyDown(key, repeat, flags);
        return;
    }
    int start = 0, end = 0;
    Xe_EditBase::GetSel(start, end);
    int caret = start == end ? end : start;
    // Unlike in CommaChar an empty selection counts as 1 here: the character after the caret.
    const int count = start == end ? 1 : end - start;
    // The decimal point is not deleted while separators are displayed.
    if (shown.GetAt(caret) == u'.') return;
    caret = Reseparate(shown, SeparatorEdit(shown, caret, count, u'.'));
    c->SetTextField(plain);
    ShowAt(shown, caret);
}

void Xe_SpinEditWin32::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
    RecordAction(u"OnKeyDown", {(LONG)key, KeyFlags(flags)});
    Xe_Spin* c = Component();
    if (c) c->SetAltKey(key == VK_MENU ? 1 : 0);
    if (c && !c->IsInit()) {
        const LONG answered = c->InEvent([&] {
            return c->FireDefaultKeyDownEvent(WM_SYSKEYDOWN, (WPARAM)key, MAKELPARAM(repeat, flags));
        });
        // An answer of 1 means script has dealt with the key, so the default handling is skipped.
        if (Gone() || answered == 1) return;
    }
    // F10 would open the frame's menu.
    if (key == VK_F10) return;
    Default();
}

void Xe_SpinEditWin32::OnSysKeyUp(UINT key, UINT, UINT) {
    if (key == VK_MENU)
        if (Xe_Spin* c = Component()) c->SetAltKey(0);
    Default();
}

// Puts the clipboard's text in place of the selection and reads the result as one number. It
// raises no character events; the text field follows through OnChange.
LRESULT Xe_SpinEditWin32::OnPaste(WPARAM, LPARAM) {
    Xe_Spin* c = Component();
    if (!c || (GetStyle() & ES_READONLY) || m_EditMode.m_ReadOnly) return 0;
    Xe_WString clip;
    if (!xeedit::ClipboardText(m_hWnd, clip)) return 0;
    int start = 0, end = 0;
    Xe_EditBase::GetSel(start, end);
    const Xe_WString text = GetText();
    Xe_WString pasted = text.Left(start);
    pasted += clip;
    pasted += text.Mid(end);
    // Decimals are never pasted: the text is read as a whole number in the range.
    int v = pasted.ToInteger();
    // Both bounds apply at once, unlike in typing: 99999 pasted over everything with a Max of
    // 10000 shows 10000.
    if (v > c->GetMax())
        v = c->GetMax();
    else if (v < c->GetMin())
        v = c->GetMin();
    Xe_WString s;
    s.Format(u"%d", v);
    Show(s);
    return 0;
}

// ---- focus

void Xe_SpinEditWin32::OnSetFocus(HWND old) {
    Xe_Spin* c = Component();
    if (!c || c->IsInit()) return;
    const Xe_ComFocusContext context = XeComFocusContext(c);
    if (!context.Complete() || XeComFocusGainMuted(context)) return;
    c->GetImeContext().OnSetFocus();
    // A selection set by script before the focus came is spared, but only this once, since the
    // flag is cleared next.
    if (!m_pOwner->GetKeepSelection()) Xe_EditBase::SetSel(0, -1);
    m_pOwner->SetKeepSelection(0);
    m_bChanged = 0;
    const LONG allowed = c->InEvent([&] { return c->FireOnRequestEdit(Xe_WString(u"Value")); });
    if (Gone()) return;
    if (c->IsReadonly() || allowed != 0) m_bEditAllowed = 0;
    // Binding errors are the commit's to report.
    if (c->IsBound() && !c->IsDesignTime())
        c->ReloadCommitted(nullptr);
    else
        c->SetCommittedText(c->TextField());
    Xe_EditBase::OnSetFocus(old);
    if (Gone()) return;
    XeComRecordFocused(context, m_hWnd);
    if (Gone()) return;
    c->Fire(XE_EVENT_ONFOCUS, nullptr, nullptr);
}

// Ends the edit: clamps, formats and commits the value, then raises the focus events. Nothing is
// committed when the loss is muted.
void Xe_SpinEditWin32::OnKillFocus(HWND next) {
    Xe_Spin* c = Component();
    if (!c || c->IsInit()) return;
    const Xe_ComFocusContext context = XeComFocusContext(c);
    if (!context.Complete()) return;
    // Both answers are taken before the commit, whose handlers may move the focus again.
    const Xe_ComFocusLoss loss = XeComFocusLossOf(context, next);
    const bool muted = XeComFocusLossMuted(context, m_hWnd);
    c->GetImeContext().OnKillFocus();
    if (muted) return;
    Reformat(true);
    if (Gone()) return;
    // Back to allowed for the next edit; OnSetFocus clears it again if permission is refused.
    m_bEditAllowed = 1;
    c->SetCommittedText(c->TextField());
    Xe_EditBase::OnKillFocus(next);
    if (Gone()) return;
    if (!loss.toForm) {
        c->InEvent([&] {
            XeComRaiseKillFocus(c, context.global, loss.inside);
            return 0;
        });
        if (Gone()) return;
    }
    if (!loss.inside) XeComRecordFocused(context, next);
}

// Keeps the dialog manager from using keys such as Tab and the arrows itself; they reach the key
// handlers here.
UINT Xe_SpinEditWin32::OnGetDlgCode() {
    return Xe_EditBase::OnGetDlgCode() | DLGC_WANTALLKEYS;
}

// ---- the mouse

void Xe_SpinEditWin32::OnMouseMove(UINT flags, POINT pt) {
    if (!Live()) return;
    Xe_Spin* c = Component();
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    // Leave tracking ends with each leave message, so it is asked for again on every move.
    TrackMouseEvent(&track);
    c->InEvent([&] {
        return c->FireDefaultMouseMoveEvent(WM_MOUSEMOVE, (WPARAM)flags, MAKELPARAM(pt.x, pt.y));
    });
    if (Gone()) return;
    Xe_EditBase::OnMouseMove(flags, pt);
}

void Xe_SpinEditWin32::OnMouseLeave() {
    if (!Live()) return;
    // The handler gets no parameters, so the raw ones for script come from the message being
    // handled.
    const MSG* m = GetCurrentMessage();
    Xe_Spin* c = Component();
    const WPARAM wParam = m ? m->wParam : 0;
    const LPARAM lParam = m ? m->lParam : 0;
    c->InEvent([&] { return c->FireDefaultMouseLeaveEvent(WM_MOUSELEAVE, wParam, lParam); });
}

// A drag answer of 1 takes the press over. With the focus already here the edit places its caret
// before the click event; otherwise the event runs first and the focus follows, unless the handler
// has already moved it here.
void Xe_SpinEditWin32::OnLButtonDown(UINT flags, POINT pt) {
    RecordAction(u"LDown", {pt.x, pt.y});
    if (!Live()) return;
    Xe_Spin* c = Component();
    if (c->InEvent([&] { return c->FireOnDragEvent(pt); }) == 1 || Gone()) return;
    if (::GetFocus() == m_hWnd) {
        Xe_EditBase::OnLButtonDown(flags, pt);
        if (Gone()) return;
    }
    c->Fire(XE_EVENT_ONCLICK, nullptr, nullptr);
    if (Gone() || ::GetFocus() == m_hWnd) return;
    // The base's handling would place the caret and lose the selection, so only the focus is
    // taken.
    if (m_pOwner->GetKeepSelection())
        SetFocus(); // the script's selection stays
    else
        Xe_EditBase::OnLButtonDown(flags, pt);
}

// Selects the whole number instead of the word under the mouse.
void Xe_SpinEditWin32::OnLButtonDblClk(UINT, POINT pt) {
    RecordAction(u"DoubleClick", {pt.x, pt.y});
    Xe_EditBase::SetSel(0, -1);
    SendMessage(EM_SCROLLCARET);
}

void Xe_SpinEditWin32::OnLButtonUp(UINT flags, POINT pt) {
    RecordAction(u"LUp", {pt.x, pt.y});
    Xe_EditBase::OnLButtonUp(flags, pt);
}

void Xe_SpinEditWin32::OnRButtonDown(UINT flags, POINT pt) {
    Default();
    if (!Live() || !m_hWnd) return;
    Xe_Spin* c = Component();
    const POINT at = ToContainer(pt);
    c->InEvent([&] {
        return c->FireDefaultRButtonDownEvent(WM_RBUTTONDOWN, (WPARAM)flags, MAKELPARAM(at.x, at.y));
    });
}

void Xe_SpinEditWin32::OnRButtonUp(UINT flags, POINT pt) {
    RecordAction(u"RButtonUp", {pt.x, pt.y});
    // Converted before the base runs, because the window may be gone afterwards.
    const POINT at = ToContainer(pt);
    Xe_EditBase::OnRButtonUp(flags, pt);
    if (!Live() || Gone()) return;
    Xe_Spin* c = Component();
    c->InEvent([&] {
        return c->FireDefaultRButtonUpEvent(WM_RBUTTONUP, (WPARAM)flags, MAKELPARAM(at.x, at.y));
    });
}

// ---- colours, border and cursor

LRESULT Xe_SpinEditWin32::OnColorQuery(WPARAM code, LPARAM) {
    Xe_Spin* c = Component();
    if (!c) return 0;
    // The border is drawn here, past the base's frame: the base is told none.
    if (code == 0x30) return 0;
    if (code == 0x31) return c->GetBorder();
    return xeedit::AnswerColor(c, (int)code, 0); // any other code: black
}

void Xe_SpinEditWin32::OnNcPaint() {
    // The default frame is painted first, so the component's border ends up on top of it.
    Default();
    if (Xe_Spin* c = Component())
        if (m_hWnd) xeedit::DrawBorder(*this, c, c->GetBorder());
}

BOOL Xe_SpinEditWin32::OnSetCursor(HWND, UINT, UINT) {
    if (m_hCursor) {
        ::SetCursor(m_hCursor);
        // TRUE ends the search for a cursor; otherwise the default would put its own back.
        return TRUE;
    }
    return (BOOL)Default();
}

// ---- the up-down window

BEGIN_MESSAGE_MAP(Xe_SpinWin32, XeComHeldWindow<CSpinButtonCtrl>)
ON_NOTIFY_REFLECT(UDN_DELTAPOS, OnDeltaPos)
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

Xe_SpinWin32::Xe_SpinWin32(Xe_SpinContainWnd* owner)
    : m_pOwner(owner), m_life(owner->GetComponent()->Life()) {}

Xe_SpinWin32::~Xe_SpinWin32() = default;

void Xe_SpinWin32::OnDeltaPos(NMHDR* header, LRESULT* result) {
    // The control's own position is never read: the spin steps its value itself.
    *result = 0;
    if (m_life.expired() || m_bDiscarded || !m_hWnd) return;
    // Step runs script that may replace or destroy the buttons, this object included; the hold
    // keeps it until the call is over.
    const Hold hold(this);
    if (Xe_SpinEditWin32* edit = m_pOwner->GetEdit())
        edit->Step(reinterpret_cast<NMUPDOWN*>(header)->iDelta);
}

void Xe_SpinWin32::OnMouseMove(UINT flags, POINT pt) {
    // The control handles the move before script sees it, as script may destroy the window; the
    // test below covers the default's own effects.
    Default();
    if (m_life.expired() || m_bDiscarded || !m_hWnd) return;
    Xe_Spin* c = m_pOwner->GetComponent();
    if (!c || c->IsInit()) return;
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    TrackMouseEvent(&track);
    c->InEvent([&] {
        return c->FireDefaultMouseMoveEvent(WM_MOUSEMOVE, (WPARAM)flags, MAKELPARAM(pt.x, pt.y));
    });
}

void Xe_SpinWin32::OnRButtonDown(UINT flags, POINT pt) {
    Default();
    if (m_life.expired() || m_bDiscarded || !m_hWnd) return;
    Xe_Spin* c = m_pOwner->GetComponent();
    if (!c || c->IsInit()) return;
    ::MapWindowPoints(m_hWnd, m_pOwner->m_hWnd, &pt, 1);
    c->InEvent([&] {
        return c->FireDefaultRButtonDownEvent(WM_RBUTTONDOWN, (WPARAM)flags, MAKELPARAM(pt.x, pt.y));
    });
}

void Xe_SpinWin32::OnRButtonUp(UINT flags, POINT pt) {
    // Recorded before the default handling, while the component is known to exist.
    if (!m_life.expired() && !m_bDiscarded)
        if (Xe_Spin* c = m_pOwner->GetComponent()) XeComRecord(c, u"RButtonUp", {pt.x, pt.y});
    Default();
    if (m_life.expired() || m_bDiscarded || !m_hWnd) return;
    Xe_Spin* c = m_pOwner->GetComponent();
    if (!c || c->IsInit()) return;
    ::MapWindowPoints(m_hWnd, m_pOwner->m_hWnd, &pt, 1);
    c->InEvent([&] {
        return c->FireDefaultRButtonUpEvent(WM_RBUTTONUP, (WPARAM)flags, MAKELPARAM(pt.x, pt.y));
    });
}

// Reports the background as erased without painting it, which avoids flicker before the buttons
// are drawn.
BOOL Xe_SpinWin32::OnEraseBkgnd(HDC) {
    return TRUE;
}
