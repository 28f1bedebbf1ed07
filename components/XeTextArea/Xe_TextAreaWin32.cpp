// The text area's window: creation and re-creation, typed characters and keys held to
// the length limit with their script events, the change tracking that keeps the
// component's value equal to the window text, paste within the limit, the input
// method, focus with the commit at its loss, mouse and wheel, colours, background,
// border, hit testing and cursor.
#include "components/XeTextArea/Xe_TextAreaWin32.h"

#include <xeport/codepage.h>
#include <xeport/crtlocale.h>
#include <xeport/imm.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userframe.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>
#include <xeport/winmsg.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeComCtl/Xe_ComText.h"
#include "components/common/Xe_ComTheme.h"
#include "XeComCtl/Xe_ComWindow.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeComCtl/Xe_EditWindowParts.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XePlatformLib/Xe_SystemHelpers.h"
#include "components/XeTextArea/Xe_TextArea.h"

namespace {

// The form window reflects a control's colour queries back to it above this base.
constexpr UINT kReflectBase = 0x2000;

// GetKeyState sets the top bit of its SHORT while the key is down, which makes the value negative.
// The low bit, the toggle state, does not affect the sign.
bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

// Asks for the size first and then for the string. The input method answers in bytes, so 6 bytes
// are 3 characters, held in a buffer of 4 with the closing zero. Zero and the negative error codes
// both give an empty string.
Xe_WString CompositionOf(HIMC imc, DWORD index) {
    if (!imc) return Xe_WString();
    const LONG bytes = ImmGetCompositionStringW(imc, index, nullptr, 0);
    if (bytes <= 0) return Xe_WString();
    std::vector<WCHAR> text((size_t)bytes / sizeof(WCHAR) + 1, 0);
    const LONG got = ImmGetCompositionStringW(imc, index, text.data(), (DWORD)bytes);
    return got > 0 ? Xe_WString(text.data(), (int)(got / (LONG)sizeof(WCHAR))) : Xe_WString();
}

Xe_PlatformGlobal* GlobalOf(Xe_Component* c) {
    Xe_Container* form = c ? c->GetOwnerContainer() : nullptr;
    Xe_PlatformGlobal* global = form ? form->GetPlatformGlobal() : nullptr;
    return global && Xe_Object::IsValid(global) ? global : nullptr;
}

// The longest run of whole characters of the text that fits in room bytes of the
// locale code page.
Xe_WString BytePrefix(const Xe_WString& text, int room) {
    // Example in a double-byte code page: one single-byte and two double-byte characters are 5
    // bytes. With room 4 the loop keeps 1, then 3, and stops because 5 would not fit, so no
    // character is cut in half. Text that fits is returned as it came, while a shortened one is
    // converted back from its bytes.
    const Xe_AString bytes((const WCHAR*)text, text.GetLength(), 0);
    const int n = bytes.GetLength();
    if (n <= room) return text;
    const unsigned char* b = (const unsigned char*)(const char*)bytes;
    const UINT codePage = XeGetLocaleCP();
    int kept = 0;
    while (kept < n) {
        // A lead byte at the very end has no partner and counts as one byte, so the loop does not
        // step past the buffer.
        const int step = IsDBCSLeadByteEx(codePage, b[kept]) && kept + 1 < n ? 2 : 1;
        if (kept + step > room) break;
        kept += step;
    }
    return kept > 0 ? Xe_WString((const char*)bytes, kept, 0) : Xe_WString();
}

} // namespace

IMPLEMENT_DYNAMIC(Xe_TextAreaWin32, CWnd)

BEGIN_MESSAGE_MAP(Xe_TextAreaWin32, CEdit)
ON_MESSAGE(WM_CHAR, OnCharMessage)
ON_MESSAGE(WM_KEYDOWN, OnKeyDownMessage)
ON_MESSAGE(WM_SYSKEYDOWN, OnSysKeyDownMessage)
ON_MESSAGE(WM_SYSKEYUP, OnSysKeyUpMessage)
ON_MESSAGE(WM_GETDLGCODE, OnGetDlgCodeMessage)
ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
ON_MESSAGE(WM_PASTE, OnPasteMessage)
ON_MESSAGE(WM_IME_STARTCOMPOSITION, OnImeStartComposition)
ON_MESSAGE(WM_IME_ENDCOMPOSITION, OnImeEndComposition)
ON_MESSAGE(WM_IME_COMPOSITION, OnImeComposition)
ON_MESSAGE(WM_IME_CHAR, OnImeChar)
ON_MESSAGE(WM_SETFOCUS, OnSetFocusMessage)
ON_MESSAGE(WM_KILLFOCUS, OnKillFocusMessage)
ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDownMessage)
ON_MESSAGE(WM_LBUTTONUP, OnLButtonUpMessage)
ON_MESSAGE(WM_RBUTTONDOWN, OnRButtonDownMessage)
ON_MESSAGE(WM_RBUTTONUP, OnRButtonUpMessage)
ON_MESSAGE(WM_MOUSEMOVE, OnMouseMoveMessage)
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeaveMessage)
ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheelMessage)
ON_MESSAGE(kReflectBase + WM_CTLCOLOREDIT, OnColorQuery)
ON_MESSAGE(kReflectBase + WM_CTLCOLORSTATIC, OnColorQuery)
ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgndMessage)
ON_MESSAGE(WM_NCPAINT, OnNcPaintMessage)
ON_MESSAGE(WM_NCHITTEST, OnNcHitTestMessage)
ON_MESSAGE(WM_SETCURSOR, OnSetCursorMessage)
ON_MESSAGE(WM_DESTROY, OnDestroyMessage)
END_MESSAGE_MAP()

Xe_TextAreaWin32::Xe_TextAreaWin32(Xe_TextArea* owner) : m_pOwner(owner) {}

Xe_TextAreaWin32::~Xe_TextAreaWin32() {
    if (m_hBkBrush) DeleteObject(m_hBkBrush);
    // A shared system cursor: only let go.
    m_hCursor = nullptr;
}

// The owner is cleared before Discard, so messages that arrive while the window is being given up
// take the paths for a null owner.
void Xe_TextAreaWin32::Orphan() {
    m_pOwner = nullptr;
    Discard();
}

// The window's counterpart of the component's HasWindow. Handlers ask it before they fire events,
// since messages also arrive while the component is still initialising.
int Xe_TextAreaWin32::Live() const {
    return m_pOwner && !m_pOwner->IsInit() && m_hWnd ? 1 : 0;
}

Xe_WString Xe_TextAreaWin32::WindowText() const {
    if (!m_hWnd) return Xe_WString();
    const int n = ::GetWindowTextLengthW(m_hWnd);
    if (n <= 0) return Xe_WString();
    std::vector<WCHAR> text((size_t)n + 1, 0);
    const int got = ::GetWindowTextW(m_hWnd, text.data(), n + 1);
    // The length asked for beforehand may be larger than the text really copied, so the count
    // returned by GetWindowTextW decides.
    return Xe_WString(text.data(), std::max(0, got));
}

void Xe_TextAreaWin32::RecordAction(const WCHAR* action, std::initializer_list<LONG> args) {
    Xe_VariantList list;
    for (LONG a : args) list.Add(Xe_Variant(a));
    m_pOwner->Record(Xe_WString(action), &list);
}

// ---- creation

DWORD Xe_TextAreaWin32::StyleWord() const {
    const Xe_TextArea* c = m_pOwner;
    // ES_WANTRETURN lets Enter insert a line break instead of pressing a dialog's default button.
    // The rest is read from the component at each call, which is how Recreate picks up a scroll
    // bar that has just been switched.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | ES_WANTRETURN | ES_AUTOVSCROLL | ES_MULTILINE;
    if (c->GetTabStop() == 1) style |= WS_TABSTOP;
    if (c->GetEnable() == 0) style |= WS_DISABLED;
    if (c->IsVScroll()) style |= WS_VSCROLL;
    if (c->IsHScroll()) style |= WS_HSCROLL;
    if (c->IsReadonly()) style |= ES_READONLY;
    if (XeComIs(c->GetAlignText(), u"Right")) style |= ES_RIGHT;
    if (XeComIs(c->GetAlignText(), u"Center")) style |= ES_CENTER;
    return style;
}

// What a new window handle needs, whether it comes from CreateArea or Recreate. The text limit is
// raised because an edit control starts with a limit of about 32,000 characters. RoomLeft reads
// the raised limit back when the component has no MaxLength.
void Xe_TextAreaWin32::AfterCreate() {
    Xe_TextArea* c = m_pOwner;
    c->GetImeContext().Attach(m_hWnd, c->GetImeModeText(), c->UsesIme());
    if (IsAfterVista() && !c->IsDesignTime()) c->GetImeContext().OnSetFocus();
    if (!IsWin98()) SendMessage(EM_LIMITTEXT, 0x7FFFFFFE);
}

int Xe_TextAreaWin32::CreateArea(const RECT& rect, HWND parent, UINT id) {
    if (!Create(StyleWord(), rect, CWnd::FromHandle(parent), id)) return 0;
    AfterCreate();
    Xe_TextArea* c = m_pOwner;
    const Xe_WString text = c->GetText();
    // A bound area does not get its text here. For an unbound one the start text is set along with
    // the window text, so the first commit compares with what was shown.
    if (!text.IsEmpty() && !c->IsBound()) {
        SetWindowText(text);
        c->SetStartText(text);
    }
    if (!c->GetCursorName().IsEmpty()) SetCursorName(c->GetCursorName());
    return 1;
}

void Xe_TextAreaWin32::DestroyArea() {
    if (m_hWnd) DestroyWindow();
}

// Replaces the window handle while this object stays. Place, text, selection, caret, focus and
// tool tip are read first, because they can no longer be asked of a destroyed window.
int Xe_TextAreaWin32::Recreate() {
    Xe_TextArea* c = m_pOwner;
    const UINT id = (UINT)::GetDlgCtrlID(m_hWnd);
    RECT rect;
    ::GetWindowRect(m_hWnd, &rect);
    const Xe_WString text = WindowText();
    const DWORD selection = GetSel();
    POINT caret{0, 0};
    ::GetCaretPos(&caret);
    const HWND parent = ::GetParent(m_hWnd);
    const bool focused = ::GetFocus() == m_hWnd;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ::GetWindowPlacement(m_hWnd, &placement);
    Xe_Container* form = c->GetOwnerContainer();
    Xe_Variant tip;
    c->get_ToolTipText(nullptr, tip);
    const Xe_WString tipText = tip.ToString();
    if (form && !tipText.IsEmpty()) form->DeleteToolTip(this, 0);

    const std::weak_ptr<int> alive = c->Life();
    Hold hold(this);
    // The focus leaves the old window and enters the new one without the user moving
    // it: no commit, no focus events, the edit in progress carries over.
    m_bRecreating = 1;
    // Taken off first, the focus does not pass through the form to another component
    // while the old window goes.
    if (focused) ::SetFocus(nullptr);
    // WM_DESTROY detaches the input method on the way, and AfterCreate attaches it to the new
    // handle.
    DestroyWindow();
    // A composition ends with the window that showed it.
    m_bComposing = 0;
    // -1 stands for no recorded position. A position left from the old composition could make
    // OnChange hold back changes in the new window.
    m_nCompositionStart = m_nResultStart = -1;
    m_nImeResultCount = 0;
    m_strImeResult.Empty();
    if (alive.expired()) return 0;
    // GetWindowRect gives screen coordinates, but a child is created in its parent's client
    // coordinates. With the parent's client origin at screen 100,50, a window at 130,90 to 330,190
    // is created at 30,40 to 230,140.
    POINT origin{rect.left, rect.top};
    ::ScreenToClient(parent, &origin);
    const RECT at{origin.x, origin.y, origin.x + (rect.right - rect.left),
                  origin.y + (rect.bottom - rect.top)};
    if (!Create(StyleWord(), at, CWnd::FromHandle(parent), id)) {
        m_bRecreating = 0;
        return 0;
    }
    // As at creation: the input method and the raised limit, else ImeMode and the
    // limit would be lost with the old window.
    AfterCreate();
    // The focus returns while m_bRecreating is still set, so OnSetFocusMessage does the default
    // processing alone. Clearing the flag first would ask for the edit again and fire the focus
    // event.
    if (focused) ::SetFocus(m_hWnd);
    m_bRecreating = 0;
    if (alive.expired() || !m_hWnd) return 0;
    if (focused && form) form->SetFocuseHwnd(m_hWnd);
    // A bound area too: adopting the new window does not load the bound value into
    // it, and the edit in progress carries over.
    if (!text.IsEmpty()) {
        SetWindowText(text);
        SendMessage(EM_SETSEL, LOWORD(selection), HIWORD(selection));
        SendMessage(EM_SCROLLCARET);
        if (focused) ::SetCaretPos(caret.x, caret.y);
    }
    if (!c->GetCursorName().IsEmpty()) SetCursorName(c->GetCursorName());
    if (form && !tipText.IsEmpty()) form->AddToolTip(this, tipText, 0);
    ::SetWindowPlacement(m_hWnd, &placement);
    // The component takes the new handle as its window, which may run code that deletes it, hence
    // the check before the border is applied.
    c->CreateComponent(this);
    if (alive.expired()) return 0;
    c->SetBorder(c->GetBorder());
    return 1;
}

// ---- what the component calls

void Xe_TextAreaWin32::SetAlignment(const Xe_WString& oldAlign, const Xe_WString& newAlign) {
    // The old alignment's bit is cleared before the new one is set. From Right to Center, ES_RIGHT
    // goes and ES_CENTER comes, and without the first step both would be set. Left has no bit of
    // its own.
    DWORD style = GetStyle();
    if (XeComIs(oldAlign, u"Right")) style &= ~(DWORD)ES_RIGHT;
    if (XeComIs(oldAlign, u"Center")) style &= ~(DWORD)ES_CENTER;
    if (XeComIs(newAlign, u"Right")) style |= ES_RIGHT;
    if (XeComIs(newAlign, u"Center")) style |= ES_CENTER;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, (LONG)style);
}

void Xe_TextAreaWin32::SetReadOnlyState(int on) {
    SetReadOnly(on == 1 ? TRUE : FALSE);
}

// Taking the focus runs the focus handler and its script events, so the handle is checked before
// the selection is set. An edit control captures the mouse while a button is held, and releasing
// it keeps a drag in progress from changing the new selection.
void Xe_TextAreaWin32::Select(int begin, int end) {
    SetFocus();
    if (!m_hWnd) return;
    SendMessage(EM_SETSEL, (WPARAM)begin, (LPARAM)end);
    SendMessage(EM_SCROLLCARET);
    if (::GetCapture() == m_hWnd) ReleaseCapture();
}

// Zero or less leaves the control's limit as it is. OnKeyDownMessage calls this after ordinary
// keys, which is how a changed MaxLength reaches the control. In byte mode it passes the free
// bytes plus the present characters: with a limit of 10 and 3 characters in 5 bytes, that is 5 + 3
// = 8.
void Xe_TextAreaWin32::SetLimit(int n) {
    if (n > 0) SendMessage(EM_LIMITTEXT, (WPARAM)n);
}

void Xe_TextAreaWin32::ScrollTo(int where) {
    SetFocus();
    if (!m_hWnd) return;
    // Scrolling is done by moving the caret, to the end for 1 and to the start for 2, and then
    // bringing it into view. A selection the user had is lost.
    if (where == 1)
        SendMessage(EM_SETSEL, (WPARAM)-2, (LPARAM)-1);
    else if (where == 2)
        SendMessage(EM_SETSEL, 0, 0);
    else
        return;
    SendMessage(EM_SCROLLCARET);
}

// Inserting X at 1 into abc gives aXbc, while -1 or 9 gives abcX. The value goes through set_Value
// and so through the base setter. The window then gets the text read back from the component,
// because the setter normalises line breaks.
void Xe_TextAreaWin32::InsertText(int position, const Xe_WString& text) {
    Xe_TextArea* c = m_pOwner;
    Xe_WString value = c->GetText();
    if (position < 0 || position > value.GetLength()) position = value.GetLength();
    value.Insert(position, text);
    const std::weak_ptr<int> alive = c->Life();
    c->set_Value(nullptr, Xe_Variant(value));
    if (alive.expired() || !m_hWnd) return;
    if (c->GetRedraw()) SetWindowText(c->GetText());
}

// From abcdef, start 2 and count 3 leave abf, and a negative count leaves ab. A start beyond the
// end is moved to the end and removes nothing. Unlike InsertText, this changes the text field
// directly and does not go through the setter.
void Xe_TextAreaWin32::DeleteText(int start, int count) {
    Xe_TextArea* c = m_pOwner;
    const Xe_WString value = c->GetText();
    const int n = value.GetLength();
    start = std::clamp(start, 0, n);
    // The sum is made in 64 bits, as a start plus a very large count from a script would overflow
    // an int.
    const int from = count < 0 ? n : (int)std::min<long long>(n, (long long)start + count);
    Xe_WString kept = value.Left(start);
    kept += value.Mid(from);
    c->SetTextField(kept);
    if (c->GetRedraw()) SetWindowText(kept);
}

Xe_VariantList Xe_TextAreaWin32::CaretPosition() {
    Xe_VariantList pair;
    POINT caret{-1, -1};
    // GetCaretPos reports the caret of the thread, not of this window. Without the focus the
    // position could belong to another control, so the pair is -1,-1.
    if (::GetFocus() != m_hWnd || !::GetCaretPos(&caret) || (caret.x < 0 && caret.y < 0)) {
        pair.Add(Xe_Variant((LONG)-1));
        pair.Add(Xe_Variant((LONG)-1));
        return pair;
    }
    // CharFromPos packs two values: the character index in the low word and the line in the high
    // word.
    const DWORD at = (DWORD)CharFromPos(caret);
    pair.Add(Xe_Variant((LONG)LOWORD(at)));
    pair.Add(Xe_Variant((LONG)HIWORD(at)));
    return pair;
}

Xe_WString Xe_TextAreaWin32::SelectedText() {
    int start = 0, end = 0;
    GetSel(start, end);
    // The control's positions are applied to the component's text. That works because OnChange
    // keeps that text equal to the window's.
    return m_pOwner->GetText().Mid(start, std::max(0, end - start));
}

Xe_VariantList Xe_TextAreaWin32::Selection() {
    int start = 0, end = 0;
    GetSel(start, end);
    const int n = m_pOwner->GetText().GetLength();
    Xe_VariantList pair;
    // Positions beyond the component's text are pulled back to its length: with 5 characters, a
    // selection from 2 to 9 is reported as 2,5.
    pair.Add(Xe_Variant((LONG)(start > 0 ? std::min(start, n) : start)));
    pair.Add(Xe_Variant((LONG)(end > 0 ? std::min(end, n) : end)));
    return pair;
}

// Measures the selected text line by line and tests the mouse position against each line's
// rectangle. A fresh device context carries the default font, so the component's font is selected
// first, and RestoreDC takes it out again before the release.
int Xe_TextAreaWin32::IsAboveSelection() {
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return 0;
    const int saved = SaveDC(dc);
    if (HFONT font = m_pOwner->GetFont()) SelectObject(dc, font);
    POINT mouse{0, 0};
    ::GetCursorPos(&mouse);
    ::ScreenToClient(m_hWnd, &mouse);
    int start = 0, end = 0;
    GetSel(start, end);
    Xe_WString selected;
    const Xe_WString text = WindowText();
    // CR is dropped, which leaves LF as the one line mark and keeps the CR out of the measured
    // width.
    for (int i = start; i < end && i < text.GetLength(); ++i)
        if (text[i] != u'\r') selected += text[i];
    int hit = 0;
    if (!selected.IsEmpty()) {
        const POINT origin = PosFromChar((UINT)start);
        int line = 0, from = 0;
        const int n = selected.GetLength();
        // The loop runs one step past the last character to close a line that has no LF. For ab,
        // LF, cd it measures ab at i = 2 and cd at i = 5. The first line starts where the
        // selection starts, later ones at the left edge.
        for (int i = 0; i <= n && !hit; ++i) {
            if (i < n && selected[i] != u'\n') continue;
            SIZE size{0, 0};
            GetTextExtentPoint32W(dc, (const WCHAR*)selected + from, i - from, &size);
            const int x0 = line == 0 ? origin.x : 0;
            const int top = origin.y + line * size.cy;
            hit = mouse.x >= x0 && mouse.x <= x0 + size.cx && mouse.y >= top &&
                  mouse.y <= top + size.cy;
            ++line;
            from = i + 1;
        }
    }
    RestoreDC(dc, saved);
    ::ReleaseDC(m_hWnd, dc);
    return hit;
}

void Xe_TextAreaWin32::SetCursorName(const Xe_WString& name) {
    m_hCursor = XeComNamedCursor(name);
}

// The unit follows CheckLength. In a double-byte code page, the letter a and one double-byte
// character have length 2 in characters and 3 in bytes.
int Xe_TextAreaWin32::LengthInUnits(const Xe_WString& text) const {
    if (!m_pOwner->CountsBytes()) return text.GetLength();
    return Xe_AString((const WCHAR*)text, text.GetLength(), 0).GetLength();
}

// Also refreshes m_strBuffer, which SelectionRoom and the paste read afterwards, so this has to be
// called before them. Without a MaxLength the room comes from the control's own limit.
int Xe_TextAreaWin32::RoomLeft() {
    m_strBuffer = WindowText();
    const int limit = m_pOwner->GetMaxLength();
    if (limit == 0) return (int)GetLimitText() - m_strBuffer.GetLength();
    // A text set by script may already exceed the limit, in which case the room is 0 rather than
    // negative.
    return std::max(0, limit - LengthInUnits(m_strBuffer));
}

// Replacing a selection frees its length. With no room left and 3 characters selected, 3 new ones
// still fit. The positions refer to m_strBuffer as RoomLeft last filled it.
int Xe_TextAreaWin32::SelectionRoom(int room, int start, int end) const {
    if (end <= start) return room;
    // Without a limit of its own the room is the control's, near the largest int.
    const long long freed = (long long)room + LengthInUnits(m_strBuffer.Mid(start, end - start));
    return (int)std::min<long long>(freed, INT_MAX);
}

// ---- characters and keys

LRESULT Xe_TextAreaWin32::OnCharMessage(WPARAM wParam, LPARAM lParam) {
    // Works out what the text will be after the key, shows that to the OnChar handler, and passes
    // the key to the control unless the handler refuses. The length tests come first, so a
    // character that has no room raises no event.
    Xe_TextArea* c = m_pOwner;
    if (!c) return DefWindowProc(WM_CHAR, wParam, lParam);
    UINT ch = (UINT)wParam;
    const LONG repeat = LOWORD(lParam), flags = HIWORD(lParam);
    if (c->IsRecording()) RecordAction(u"Char", {(LONG)ch});
    if (m_nImeResultCount > 0) --m_nImeResultCount;
    int start = 0, end = 0;
    const int room = RoomLeft();
    GetSel(start, end);
    // Typing over a selection frees its length first, as a paste does.
    const int free = SelectionRoom(room, start, end);
    // Backspace passes even when the text is full, as it makes room.
    if (c->GetMaxLength() >= 1 && free <= 0 && ch != 8 && start == end) return 0;
    // A double-byte character, or CR with its LF, takes two bytes.
    if (c->CountsBytes() && free == 1 && (ch >= 0x80 || ch == 13)) return 0;
    // OnGetDlgCodeMessage asks for every key, so Tab arrives here too. Passed on, it would be
    // inserted as a character.
    if (ch == 9) return 0;
    if (!Live()) return DefWindowProc(WM_CHAR, wParam, lParam);
    const std::weak_ptr<int> alive = c->Life();
    // The mark is off when the bound row refused at the gain of focus. The row is asked again at
    // the next character, as it may have become editable since.
    if (!m_bEditable) {
        const LONG allowed = c->FireOnRequestEdit(Xe_WString(u"Text"));
        if (alive.expired() || !m_hWnd) return 0;
        if (c->IsReadonly() || allowed != 0) return DefWindowProc(WM_CHAR, wParam, lParam);
        m_bEditable = 1;
    }
    // The first change of an edit fixes the start text. Later characters leave it alone, so a
    // refused commit goes back to the text before the whole edit.
    if (!m_bModified) c->SetStartText(c->GetText());
    GetSel(start, end);
    const Xe_WString pre = WindowText();
    Xe_WString post = pre;
    if (!m_strImeResult.IsEmpty()) {
        ch = m_strImeResult[0];
        c->GetAfterText(post, ch, start, end);
    } else if (xeport::CrtIsPrintW((WCHAR)ch) || ch == 13) {
        // With abcd, the selection from 1 to 3 and the key x, the text to be is axd.
        post.Delete(start, end - start);
        post.Insert(start, (WCHAR)ch);
        // Enter is reported as the CR LF the control inserts.
        if (ch == 13) c->GetAfterText(post, 10, start + 1, start + 1);
    } else if (ch == 8) {
        c->GetAfterText(post, 8, -1, -1);
    }
    m_strImeResult =
        m_strImeResult.Mid(std::min(m_strImeResult.GetLength(), m_nImeResultCount + 1));

    const Xe_WString kept = c->GetText();
    // The component holds the coming text while the handler runs, so a script that reads Text sees
    // the result of the key.
    c->SetTextField(post);
    Xe_VariantList args;
    args.Add(Xe_Variant(pre));
    args.Add(Xe_Variant((LONG)ch));
    args.Add(Xe_Variant(post));
    args.Add(Xe_Variant(repeat));
    args.Add(Xe_Variant(flags));
    Xe_Variant answer;
    const LONG fired = c->FireRaised(XE_EVENT_ONCHAR, &args, &answer);
    if (alive.expired() || !m_hWnd) return 0;
    // The key is refused by one answer only, a value that is not null and converts to 0. No answer
    // or a failed event call lets it through.
    if (fired < 0 || answer.vt == XE_VAR_NULL || answer.ToInteger() != 0) {
        // The field goes back to the old text before the control inserts the character. OnChange
        // compares the field with the window, and if the field already held the new text it would
        // see no change and neither mark the edit nor fire OnCharChanged. A different text
        // assigned by the handler is left in place.
        if (XeComSame(c->GetText(), post)) c->SetTextField(kept);
        return DefWindowProc(WM_CHAR, wParam, lParam);
    }
    if (!XeComSame(c->GetText(), pre)) c->SetTextField(pre);
    m_bModified = 0;
    return 0;
}

// The control processes the key first and script hears of it afterwards. Both steps can end the
// component or its window, so both are checked before more is done.
LRESULT Xe_TextAreaWin32::OnKeyDownMessage(WPARAM wParam, LPARAM lParam) {
    Xe_TextArea* c = m_pOwner;
    if (!c) return DefWindowProc(WM_KEYDOWN, wParam, lParam);
    const UINT key = (UINT)wParam;
    if (c->IsRecording()) {
        // Three flags in one number: Alt 1, Ctrl 2, Shift 4, so Ctrl with Shift is recorded as 6.
        // Alt is read from bit 29 of lParam, the others from the key state.
        const LONG modifiers =
            ((lParam >> 29) & 1 ? 1 : 0) + (Down(VK_CONTROL) ? 2 : 0) + (Down(VK_SHIFT) ? 4 : 0);
        RecordAction(u"OnKeyDown", {(LONG)key, modifiers});
    }
    if (!Live()) return 0;
    const std::weak_ptr<int> alive = c->Life();
    const LONG repeat = LOWORD(lParam), flags = HIWORD(lParam);
    const LPARAM keyData = MAKELPARAM(repeat, flags);
    // Delete produces no WM_CHAR, so its OnChar event is fired from here. The texts before and
    // after are worked out before the control acts. The deletion has been done by the time the
    // handler runs, so its answer is not looked at.
    if (key == VK_DELETE) {
        const Xe_WString pre = c->GetText();
        Xe_WString post = pre;
        c->GetAfterText(post, 46, -1, -1);
        DefWindowProc(WM_KEYDOWN, wParam, lParam);
        if (alive.expired() || !m_hWnd) return 0;
        c->Raised([&] { return c->FireDefaultKeyDownEvent(WM_KEYDOWN, 46, keyData); });
        if (alive.expired() || !m_hWnd) return 0;
        Xe_VariantList args;
        args.Add(Xe_Variant(pre));
        args.Add(Xe_Variant((LONG)46));
        args.Add(Xe_Variant(post));
        args.Add(Xe_Variant(repeat));
        args.Add(Xe_Variant(flags));
        Xe_Variant answer;
        c->FireRaised(XE_EVENT_ONCHAR, &args, &answer);
        return 0;
    }
    DefWindowProc(WM_KEYDOWN, wParam, lParam);
    if (alive.expired() || !m_hWnd) return 0;
    // Ctrl with A selects the whole text. Alt is ruled out because AltGr arrives as Ctrl with Alt
    // and may be typing a character.
    if (key == 'A' && Down(VK_CONTROL) && !Down(VK_MENU) && !Down(VK_SHIFT)) {
        SendMessage(EM_SETSEL, 0, -1);
        SendMessage(EM_SCROLLCARET);
    }
    // In bytes the control may take no more characters than bytes remain.
    if (c->CountsBytes())
        SetLimit(RoomLeft() + c->GetText().GetLength());
    else
        SetLimit(c->GetMaxLength());
    c->Raised([&] { return c->FireDefaultKeyDownEvent(WM_KEYDOWN, wParam, lParam); });
    return 0;
}

LRESULT Xe_TextAreaWin32::OnSysKeyDownMessage(WPARAM wParam, LPARAM lParam) {
    Xe_TextArea* c = m_pOwner;
    if (!c) return DefWindowProc(WM_SYSKEYDOWN, wParam, lParam);
    if (c->IsRecording()) RecordAction(u"OnKeyDown", {(LONG)wParam, 0});
    c->SetAltKey(wParam == VK_MENU ? 1 : 0);
    if (Live()) {
        const std::weak_ptr<int> alive = c->Life();
        // An answer of 1 means the event has dealt with the key, and the default processing is
        // left out.
        const LONG taken =
            c->Raised([&] { return c->FireDefaultKeyDownEvent(WM_SYSKEYDOWN, wParam, lParam); });
        if (alive.expired() || !m_hWnd || taken == 1) return 0;
    }
    // F10 would open the frame's menu.
    if (wParam == VK_F10) return 0;
    return DefWindowProc(WM_SYSKEYDOWN, wParam, lParam);
}

LRESULT Xe_TextAreaWin32::OnSysKeyUpMessage(WPARAM wParam, LPARAM lParam) {
    if (m_pOwner && wParam == VK_MENU) m_pOwner->SetAltKey(0);
    return DefWindowProc(WM_SYSKEYUP, wParam, lParam);
}

// Without this flag a dialog-style message loop could keep Enter, Tab and the arrow keys for its
// own navigation, and they would not reach the key handlers here.
LRESULT Xe_TextAreaWin32::OnGetDlgCodeMessage(WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(WM_GETDLGCODE, wParam, lParam) | DLGC_WANTALLKEYS;
}

// ---- change tracking and paste

void Xe_TextAreaWin32::OnChange() {
    // Reached by the reflected EN_CHANGE and by the one the paste posts. The text comparison below
    // makes a repeated notice harmless: the second one finds the field equal to the window and
    // returns before the event.
    if (!Live()) return;
    Xe_TextArea* c = m_pOwner;
    // A composition whose string is empty holds nothing back: the change is the
    // window's own (an undo, a cut) and is taken up.
    if (m_bComposing && !CompositionOf(c->GetImeContext().GetContext(), GCS_COMPSTR).IsEmpty()) {
        // During a composition the window shows text that is not final. While the caret has not
        // passed the recorded result position, or stands before the composition's start, the
        // change is left out of the value.
        int start = 0, end = 0;
        GetSel(start, end);
        if (start <= m_nResultStart || start < m_nCompositionStart) return;
    }
    const Xe_WString before = c->GetText();
    const Xe_WString text = WindowText();
    // The field is updated before the event, so the handler reads the new text. The event is the
    // last step, and nothing of the window or component is used after it.
    c->SetTextField(text);
    if (xe_strcmpW(before, text) == 0) return;
    m_bModified = 1;
    Xe_VariantList args;
    args.Add(Xe_Variant(before));
    args.Add(Xe_Variant(text));
    c->FireEvent(XE_EVENT_ONCHARCHANGED, &args, nullptr);
}

// The paste posts its change notice to the window itself.
BOOL Xe_TextAreaWin32::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == EN_CHANGE && (HWND)lParam == m_hWnd && m_hWnd) {
        OnChange();
        return TRUE;
    }
    return XeComHeldWindow<CEdit>::OnCommand(wParam, lParam);
}

// Replaces the control's own paste so that the limit can cut the pasted text, in characters or in
// bytes. The new text is built as a whole and set in one step.
LRESULT Xe_TextAreaWin32::OnPasteMessage(WPARAM, LPARAM) {
    Xe_TextArea* c = m_pOwner;
    if (!c || c->IsReadonly()) return 0;
    Xe_WString pasted;
    if (!xeedit::ClipboardText(m_hWnd, pasted)) return 0;
    int start = 0, end = 0;
    int room = RoomLeft();
    GetSel(start, end);
    // With a limit of 10, eight characters in the window and two of them selected, the room is 2
    // and grows to 4. Of six pasted characters the first four go in.
    room = SelectionRoom(room, start, end);
    if (room <= 0) return 0;
    if (!c->CountsBytes())
        pasted = pasted.Left(room);
    else
        pasted = BytePrefix(pasted, room);
    if (pasted.IsEmpty()) return 0;
    // RoomLeft filled this buffer a moment ago. It is the same text the selection refers to, so
    // the positions fit.
    Xe_WString text = m_strBuffer;
    text.Delete(start, end - start);
    text.Insert(start, pasted);
    SetWindowText(text);
    // A multi-line edit control sends no EN_CHANGE for SetWindowText, so the notice is posted by
    // hand. As it is posted, OnChange runs after the caret has been placed below.
    PostMessage(WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), EN_CHANGE), (LPARAM)m_hWnd);
    const int caret = start + pasted.GetLength();
    SendMessage(EM_SETSEL, (WPARAM)caret, (LPARAM)caret);
    SendMessage(EM_SCROLLCARET);
    return 0;
}

// ---- input method

LRESULT Xe_TextAreaWin32::OnImeStartComposition(WPARAM wParam, LPARAM lParam) {
    m_bComposing = 1;
    m_nResultStart = 0;
    return DefWindowProc(WM_IME_STARTCOMPOSITION, wParam, lParam);
}

LRESULT Xe_TextAreaWin32::OnImeEndComposition(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = DefWindowProc(WM_IME_ENDCOMPOSITION, wParam, lParam);
    // Cleared after the default processing and before OnChange. If it were still set, OnChange
    // could take the text for an open composition and leave it out.
    m_bComposing = 0;
    m_nResultStart = -1;
    // What the window changed while the composition held the tracking back (an undo,
    // a cut) is taken up now.
    if (Live()) OnChange();
    return result;
}

LRESULT Xe_TextAreaWin32::OnImeComposition(WPARAM wParam, LPARAM lParam) {
    Xe_TextArea* c = m_pOwner;
    // With one unit or less free, the field is brought level with the window before more composed
    // text comes. In byte mode the control's limit is also set to the present length, as a
    // double-byte character no longer fits.
    if (c && RoomLeft() <= 1) {
        if (c->CountsBytes()) SendMessage(EM_LIMITTEXT, (WPARAM)c->GetText().GetLength());
        c->SetTextField(WindowText());
    }
    int start = 0, end = 0;
    GetSel(start, end);
    // Marks where the finished string will go in. OnChange takes up the text once the caret has
    // moved past this place.
    if (lParam & GCS_RESULTSTR) m_nResultStart = start;
    m_nCompositionStart = start;
    // Back to -1, the value for no position. With both at -1 the tests in OnChange hold nothing
    // back.
    if (wParam == 0) m_nResultStart = m_nCompositionStart = -1;
    return DefWindowProc(WM_IME_COMPOSITION, wParam, lParam);
}

// Remembers the finished string, or the single character when there is no input context. The
// default processing turns WM_IME_CHAR into WM_CHAR, and OnCharMessage then takes the character
// from what is stored here.
LRESULT Xe_TextAreaWin32::OnImeChar(WPARAM wParam, LPARAM lParam) {
    HIMC imc = m_pOwner ? m_pOwner->GetImeContext().GetContext() : nullptr;
    if (imc) {
        const Xe_WString result = CompositionOf(imc, GCS_RESULTSTR);
        m_nImeResultCount = result.GetLength();
        if (m_nImeResultCount > 0) m_strImeResult = result;
    } else {
        const WCHAR one[2] = {(WCHAR)wParam, 0};
        m_strImeResult = Xe_WString(one);
    }
    return DefWindowProc(WM_IME_CHAR, wParam, lParam);
}

// ---- focus

LRESULT Xe_TextAreaWin32::OnSetFocusMessage(WPARAM wParam, LPARAM lParam) {
    Xe_TextArea* c = m_pOwner;
    // Recreate moves the focus by itself, so neither the edit request nor the focus event belongs
    // to it.
    if (!c || m_bRecreating) return DefWindowProc(WM_SETFOCUS, wParam, lParam);
    Xe_Container* form = c->GetOwnerContainer();
    if (!form || !Live()) return 0;
    DefWindowProc(WM_SETFOCUS, wParam, lParam);
    const std::weak_ptr<int> alive = c->Life();
    const Xe_ComFocusContext context = XeComFocusContext(c);
    if (!context.global || !context.owner) return 0;
    if (context.global->m_nFocusState == 0x15 || XeComFocusGainMuted(context)) return 0;
    c->GetImeContext().OnSetFocus();
    // The bound row is asked whether it may be edited. On refusal, or for a read-only area, the
    // mark goes off and OnCharMessage asks again when a character is typed.
    const LONG allowed = c->FireOnRequestEdit(Xe_WString(u"Text"));
    if (alive.expired() || !m_hWnd) return 0;
    if (c->IsReadonly() || allowed != 0) m_bEditable = 0;
    Xe_WString start = c->GetText();
    if (!c->IsDesignTime() && c->IsBound()) {
        // For a bound area the start text is the value in the binding. If that cannot be read, the
        // earlier start text stays.
        start = c->GetStartText();
        Xe_WString bound;
        if (c->GetBoundText(bound, nullptr) == 0) start = bound;
    }
    c->SetStartText(start);
    form->SetFocuseHwnd(m_hWnd);
    if (alive.expired() || !m_hWnd) return 0;
    c->FireRaised(XE_EVENT_ONFOCUS, nullptr, nullptr);
    return 0;
}

// The order matters: an unfinished composition is stored as the pending value, the control gives
// up the focus, the edit is committed, the start text is renewed, and the kill-focus event comes
// last so that its handler sees the committed value. Script may run in several of these steps,
// hence the repeated checks.
LRESULT Xe_TextAreaWin32::OnKillFocusMessage(WPARAM wParam, LPARAM lParam) {
    Xe_TextArea* c = m_pOwner;
    if (!c || m_bRecreating) return DefWindowProc(WM_KILLFOCUS, wParam, lParam);
    const HWND next = (HWND)wParam;
    Xe_Container* form = c->GetOwnerContainer();
    if (!form || !Live()) return 0;
    if (HIMC imc = ImmGetContext(m_hWnd)) {
        const Xe_WString composition = CompositionOf(imc, GCS_COMPSTR);
        if (!composition.IsEmpty()) {
            // Builds the text as if the composition were already accepted: abcd with the caret at
            // 2 and the composition X gives abXcd. It is stored before the input method is told to
            // complete, and CommitText prefers it to the text it is given.
            Xe_WString pending = c->GetText();
            int start = 0, end = 0;
            GetSel(start, end);
            pending.Delete(start, end - start);
            pending.Insert(start, composition);
            c->SetPendingValue(pending);
            ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
        }
        ImmReleaseContext(m_hWnd, imc);
    }
    const std::weak_ptr<int> alive = c->Life();
    DefWindowProc(WM_KILLFOCUS, wParam, lParam);
    if (alive.expired() || !m_hWnd) return 0;
    const Xe_ComFocusContext context = XeComFocusContext(c);
    if (!context.global || !context.owner) return 0;
    const Xe_ComFocusLoss loss = XeComFocusLossOf(context, next);
    // A muted loss ends without a commit. The modified mark stays set, so the edit is still there
    // to be committed at a later loss.
    if (XeComFocusLossMuted(context, m_hWnd)) {
        c->GetImeContext().OnKillFocus();
        return 0;
    }
    c->GetImeContext().OnKillFocus();
    // A pending value counts as an edit by itself, because composed text that OnChange held back
    // has not set the modified mark.
    if (m_bModified || !c->GetPendingValue().IsEmpty()) {
        Xe_WString text = c->GetText();
        if (HIMC imc = ImmGetContext(m_hWnd)) {
            const Xe_WString composition = CompositionOf(imc, GCS_COMPSTR);
            if (!composition.IsEmpty()) {
                int start = 0, end = 0;
                GetSel(start, end);
                text.Delete(start, end - start);
                text.Insert(start, composition);
            }
            ImmReleaseContext(m_hWnd, imc);
        }
        c->CommitText(text);
        if (alive.expired() || !m_hWnd) return 0;
        m_bModified = 0;
    }
    // Whatever the commit left, the accepted text or the restored one, is the base for the next
    // edit. The editable mark returns to on, and the next gain of focus asks the row again.
    c->SetStartText(c->GetText());
    m_bEditable = 1;
    if (!loss.toForm) {
        XeComRaiseKillFocus(c, context.global, loss.inside);
        if (alive.expired() || !m_hWnd) return 0;
    }
    if (!loss.inside) XeComRecordFocused(context, next);
    return 0;
}

// ---- the mouse

LRESULT Xe_TextAreaWin32::OnLButtonDownMessage(WPARAM wParam, LPARAM lParam) {
    Xe_TextArea* c = m_pOwner;
    if (!c) return DefWindowProc(WM_LBUTTONDOWN, wParam, lParam);
    // The casts keep the sign: a word of 0xFFFF is -1, a point just outside the client area, and
    // not 65535.
    const POINT pt{(short)LOWORD(lParam), (short)HIWORD(lParam)};
    if (c->IsRecording()) RecordAction(u"LDown", {pt.x, pt.y});
    const std::weak_ptr<int> alive = c->Life();
    // Script may start a drag before the control sees the button. An answer other than 1 means no
    // drag, and the press is then handled as usual and followed by OnClick.
    const LONG dragged = c->Raised([&] { return c->FireOnDragEvent(pt); });
    if (alive.expired() || !m_hWnd) return 0;
    if (dragged != 1) {
        DefWindowProc(WM_LBUTTONDOWN, wParam, lParam);
        if (alive.expired() || !m_hWnd) return 0;
        c->FireRaised(XE_EVENT_ONCLICK, nullptr, nullptr);
        return 0;
    }
    POINT now{0, 0};
    ::GetCursorPos(&now);
    ::ScreenToClient(m_hWnd, &now);
    // After a drag the mouse position is compared with the press. If it has not moved, the press
    // counts as a click: the caret is set by hand, as the control did not get the message, and
    // OnClick fires.
    if (now.x != pt.x || now.y != pt.y) return 0;
    const int at = (int)LOWORD((DWORD)CharFromPos(pt));
    SendMessage(EM_SETSEL, (WPARAM)at, (LPARAM)at);
    SendMessage(EM_SCROLLCARET);
    c->FireRaised(XE_EVENT_ONCLICK, nullptr, nullptr);
    return 0;
}

LRESULT Xe_TextAreaWin32::OnLButtonUpMessage(WPARAM wParam, LPARAM lParam) {
    if (m_pOwner && m_pOwner->IsRecording())
        RecordAction(u"LUp", {(short)LOWORD(lParam), (short)HIWORD(lParam)});
    return DefWindowProc(WM_LBUTTONUP, wParam, lParam);
}

LRESULT Xe_TextAreaWin32::OnRButtonDownMessage(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = DefWindowProc(WM_RBUTTONDOWN, wParam, lParam);
    if (!Live()) return result;
    Xe_TextArea* c = m_pOwner;
    c->Raised([&] { return c->FireDefaultRButtonDownEvent(WM_RBUTTONDOWN, wParam, lParam); });
    return 0;
}

LRESULT Xe_TextAreaWin32::OnRButtonUpMessage(WPARAM wParam, LPARAM lParam) {
    Xe_TextArea* c = m_pOwner;
    if (!c) return DefWindowProc(WM_RBUTTONUP, wParam, lParam);
    if (c->IsRecording()) RecordAction(u"RUp", {(short)LOWORD(lParam), (short)HIWORD(lParam)});
    const std::weak_ptr<int> alive = c->Life();
    // The control's own context menu comes from the default processing.
    if (c->IsUsePopupMenu()) {
        DefWindowProc(WM_RBUTTONUP, wParam, lParam);
        if (alive.expired()) return 0;
    }
    // The default processing above can open the context menu and does not return until it closes.
    // The window may have gone in the meantime, so its state is asked again before the event.
    if (Live())
        c->Raised([&] { return c->FireDefaultRButtonUpEvent(WM_RBUTTONUP, wParam, lParam); });
    return 0;
}

LRESULT Xe_TextAreaWin32::OnMouseMoveMessage(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = DefWindowProc(WM_MOUSEMOVE, wParam, lParam);
    if (!Live()) return result;
    // Windows ends this tracking once it has sent WM_MOUSELEAVE, so the request is renewed with
    // each move. Without it the leave event would not come.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    TrackMouseEvent(&track);
    Xe_TextArea* c = m_pOwner;
    c->Raised([&] { return c->FireDefaultMouseMoveEvent(WM_MOUSEMOVE, wParam, lParam); });
    return 0;
}

LRESULT Xe_TextAreaWin32::OnMouseLeaveMessage(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = DefWindowProc(WM_MOUSELEAVE, wParam, lParam);
    if (!Live()) return result;
    Xe_TextArea* c = m_pOwner;
    c->Raised([&] { return c->FireDefaultMouseLeaveEvent(WM_MOUSELEAVE, wParam, lParam); });
    return result;
}

LRESULT Xe_TextAreaWin32::OnMouseWheelMessage(WPARAM wParam, LPARAM lParam) {
    Xe_TextArea* c = m_pOwner;
    if (!c) return DefWindowProc(WM_MOUSEWHEEL, wParam, lParam);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, SB_VERT, &info);
    const int distance = (short)HIWORD(wParam);
    bool toForm = false;
    // The wheel goes to the form when the text can scroll no further that way. With range 0 to 99,
    // page 20 and position 80, a turn down gives 80 + 20 >= 99 and is passed on, while at position
    // 70 the control keeps it. Without a vertical bar the form gets it, unless there is a
    // horizontal one.
    if (c->IsVScroll())
        toForm = (distance < 0 && info.nPos + (int)info.nPage >= info.nMax) ||
                 (distance > 0 && info.nPos <= info.nMin);
    else
        toForm = !c->IsHScroll();
    Xe_Container* form = c->GetOwnerContainer();
    const HWND formWnd = form ? form->GetHandle() : nullptr;
    if (!toForm || !formWnd) return DefWindowProc(WM_MOUSEWHEEL, wParam, lParam);
    ::PostMessageW(formWnd, WM_MOUSEWHEEL, wParam, lParam);
    return 0;
}

// ---- colours, background, border, hit testing and cursor

DWORD Xe_TextAreaWin32::BackgroundRGB() const {
    Xe_TextArea* c = m_pOwner;
    // The disabled colours also serve an enabled area whose bound row refuses the edit.
    // OnColorQuery uses the same test for the text colour, and the two have to stay alike.
    const bool off = c->GetEnable() != 1 || c->GetNotRequestEdit();
    return GetRGBColor(off ? c->GetRealDisableBKColor() : c->GetRealEditColor(), GlobalOf(c));
}

LRESULT Xe_TextAreaWin32::OnColorQuery(WPARAM wParam, LPARAM lParam) {
    Xe_TextArea* c = m_pOwner;
    if (!c) return DefWindowProc(GetCurrentMessage()->message, wParam, lParam);
    const bool off = c->GetEnable() != 1 || c->GetNotRequestEdit();
    const DWORD back = BackgroundRGB();
    const DWORD fore = GetRGBColor(off ? c->GetRealDisableColor() : c->GetRealColor(), GlobalOf(c));
    // The control paints with the returned brush after this handler has ended, so the brush is
    // kept in a member. It is replaced when the colour changes and deleted in the destructor.
    if (back != m_crBk || !m_hBkBrush) {
        if (m_hBkBrush) DeleteObject(m_hBkBrush);
        m_hBkBrush = CreateSolidBrush(back);
        m_crBk = back;
    }
    HDC dc = (HDC)wParam;
    SetBkColor(dc, back);
    SetTextColor(dc, fore);
    return (LRESULT)m_hBkBrush;
}

// Fills the part below the last line and leaves the lines themselves to the control's own
// painting. An empty area is filled completely.
LRESULT Xe_TextAreaWin32::OnEraseBkgndMessage(WPARAM wParam, LPARAM lParam) {
    if (!m_pOwner) return DefWindowProc(WM_ERASEBKGND, wParam, lParam);
    HDC dc = (HDC)wParam;
    RECT area;
    ::GetClientRect(m_hWnd, &area);
    const int n = ::GetWindowTextLengthW(m_hWnd);
    if (n > 0) {
        const POINT last = PosFromChar((UINT)(n - 1));
        // Below the last line by the font's pixel height, whatever the sign of the
        // font's height value.
        TEXTMETRICW metrics{};
        // The height comes from the font the control really uses, put into the device context just
        // for the measurement. With the last character at y 40 and a height of 16, filling starts
        // at 56, but not below the format rectangle's bottom.
        HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessage(WM_GETFONT));
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        RECT format{};
        GetRect(&format);
        if (last.y != -1 || last.x != -1)
            area.top = std::min<LONG>(last.y + metrics.tmHeight, format.bottom);
    }
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (area.top > client.bottom) return 0;
    HBRUSH brush = CreateSolidBrush(BackgroundRGB());
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    return 1;
}

LRESULT Xe_TextAreaWin32::OnNcPaintMessage(WPARAM wParam, LPARAM lParam) {
    // The default painting goes first, as it would otherwise cover the component's border.
    const LRESULT result = DefWindowProc(WM_NCPAINT, wParam, lParam);
    if (m_pOwner) XeComPaintBorder(m_hWnd, m_pOwner, m_pOwner->GetBorder());
    return result;
}

LRESULT Xe_TextAreaWin32::OnNcHitTestMessage(WPARAM wParam, LPARAM lParam) {
    const LRESULT hit = DefWindowProc(WM_NCHITTEST, wParam, lParam);
    // With a theme active, the default processing may answer client area over the scroll bars. The
    // strips are then worked out from the window's edges in screen coordinates, the same as lParam
    // uses.
    if (hit != HTCLIENT || !m_pOwner || !XeComTheme().IsThemeActive()) return hit;
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    const int x = (short)LOWORD(lParam), y = (short)HIWORD(lParam);
    // With the bottom edge at 300 and a bar 17 high, y from 284 on is the horizontal bar. It is
    // tested first, so the corner where both bars meet belongs to it.
    if (m_pOwner->IsHScroll() && y > window.bottom - GetSystemMetrics(SM_CYHSCROLL))
        return HTHSCROLL;
    if (m_pOwner->IsVScroll() && x > window.right - GetSystemMetrics(SM_CXVSCROLL))
        return HTVSCROLL;
    return hit;
}

LRESULT Xe_TextAreaWin32::OnSetCursorMessage(WPARAM wParam, LPARAM lParam) {
    // The hit code is not looked at, so a named cursor also shows over the border and the scroll
    // bars. Without one the default processing chooses.
    if (!m_hCursor) return DefWindowProc(WM_SETCURSOR, wParam, lParam);
    ::SetCursor(m_hCursor);
    return 0;
}

LRESULT Xe_TextAreaWin32::OnDestroyMessage(WPARAM wParam, LPARAM lParam) {
    // The input method is detached while the handle is still valid. After Orphan there is no owner
    // and nothing to detach.
    if (m_pOwner) m_pOwner->GetImeContext().Detach();
    return DefWindowProc(WM_DESTROY, wParam, lParam);
}
