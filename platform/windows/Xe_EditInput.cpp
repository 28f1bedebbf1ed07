// What users do to the edit window: the input filter, the key engine, typed and
// programmatic text, the input method, the mouse, the clipboard, one-level undo
// and the context menu. Accepted changes commit in one order: store, EN_CHANGE,
// the virtual screen, repaint, the caret, EN_UPDATE.
#include <xeport/clipboard.h>
#include <xeport/crtlocale.h>
#include <xeport/globalmem.h>
#include <xeport/imm.h>
#include <xeport/menu.h>
#include <xeport/module.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "XeBaseLib/Xe_AString.h"
#include "XePlatformLib/Xe_EditBase.h"
#include "platform/windows/Xe_EditShared.h"

namespace {

// GetKeyState reports a held key in the top bit, which makes the SHORT negative. It gives the
// state as of the message being handled, not the key at this instant.
bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

// The low word of a layout handle is its language. Callers compare the whole word, or only its low
// byte when the sublanguage does not matter.
LANGID KeyboardLanguage() {
    return LOWORD((UINT_PTR)GetKeyboardLayout(0));
}

// Copies bytes into a block of size bytes, so size must not be below bytes. The block starts
// zeroed, and whatever size adds beyond bytes serves as the terminator. The caller owns the result
// until the clipboard takes it; null means the allocation failed.
HGLOBAL GlobalCopy(const void* data, size_t bytes, size_t size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!h) return nullptr;
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, data, bytes);
        GlobalUnlock(h);
    }
    return h;
}

} // namespace

// Asks twice, first for the size in bytes and then for the data. A reply of 6 bytes makes a buffer
// of 4 units and a string of 3. Zero and the negative error codes both come back as an empty
// string.
Xe_WString Xe_EditBase::GetCompositionString(HIMC imc, DWORD index) {
    const LONG bytes = ImmGetCompositionStringW(imc, index, nullptr, 0);
    if (bytes <= 0) return Xe_WString();
    std::vector<WCHAR> buf((size_t)bytes / 2 + 1, 0);
    const LONG got = ImmGetCompositionStringW(imc, index, buf.data(), (DWORD)bytes);
    if (got <= 0) return Xe_WString();
    // The second answer may differ from the first, so the length is capped at what the buffer
    // holds.
    return Xe_WString(buf.data(), (int)std::min<size_t>((size_t)got / 2, buf.size() - 1));
}

// ---- The input filter ----------------------------------------------------------------

WCHAR Xe_EditBase::Xe_EditingMode::FilterString(WCHAR c) const {
    // Returns the character to insert, in its converted case, or 0 when it is refused. A read-only
    // window refuses everything before the other styles are looked at.
    if (m_ReadOnly) return 0;
    if (m_Number && !xeport::CrtIsDigitW(c)) return 0;
    if (m_Upper)
        c = xeport::CrtToUpperW(c);
    else if (m_Lower)
        c = xeport::CrtToLowerW(c);
    // A single-line window drops control characters such as line feed (0x0A), but 0x08 passes.
    if (!m_MultiLine && c <= 0x1D && c != 0x08) return 0;
    return c;
}

Xe_WString Xe_EditBase::Xe_EditingMode::FilterString(const WCHAR* text) const {
    // InSendMessage is true while a message sent by another thread is being handled; only then
    // does a read-only mode let text through here.
    if (m_ReadOnly && !InSendMessage()) return Xe_WString();
    Xe_WString s(text);
    // Text is reduced to its digits rather than refused as a whole: "12a-3" becomes "123".
    if (m_Number && !s.IsNumber()) {
        Xe_WString digits;
        for (int i = 0; i < s.GetLength(); ++i)
            if (s[i] >= u'0' && s[i] <= u'9') digits += s[i];
        s = digits;
    }
    if (m_Upper || m_Lower)
        for (int i = 0; i < s.GetLength(); ++i)
            s.SetAt(i, m_Upper ? xeport::CrtToUpperW(s[i]) : xeport::CrtToLowerW(s[i]));
    return s;
}

// Returns 1 when text was rewritten and 0 when it stands as it was.
int Xe_EditBase::Xe_EditingMode::ValidateText(Xe_WString& text) const {
    if (m_Upper || m_Lower) {
        Xe_WString t = text;
        for (int i = 0; i < t.GetLength(); ++i)
            t.SetAt(i, m_Upper ? xeport::CrtToUpperW(t[i]) : xeport::CrtToLowerW(t[i]));
        if (t != text) {
            text = t;
            return 1;
        }
    }
    // A limit of 0 means none. With a limit of 5 bytes and three double-byte characters, k starts
    // at 3 (6 bytes), drops to 2 (4 bytes) and stops there.
    if (m_Limit && CalcLength(text, m_LimitInBytes) > m_Limit) {
        // Cut at whole characters, so no half of a double-byte character stays.
        int k = std::min(text.GetLength(), m_Limit);
        while (k > 0 && CalcLength(text.Left(k), m_LimitInBytes) > m_Limit) --k;
        text = text.Left(k);
        return 1;
    }
    return 0;
}

// Recomputes the flags from the window style and leaves the limit alone. When both case styles are
// set they cancel out and neither flag is on.
int Xe_EditBase::Xe_EditingMode::UpdateStyle(DWORD style, DWORD) {
    m_Number = (style & ES_NUMBER) ? 1 : 0;
    const bool up = (style & ES_UPPERCASE) != 0, low = (style & ES_LOWERCASE) != 0;
    m_Upper = up && !low;
    m_Lower = low && !up;
    m_MultiLine = (style & ES_MULTILINE) ? 1 : 0;
    m_ReadOnly = (style & ES_READONLY) ? 1 : 0;
    return 1;
}

// Builds the buffer that typing c would give in out; the caller decides whether to store it. A 0
// from the filter ends the attempt before out is written.
int Xe_EditBase::AfterText(Xe_EditBuffer& out, WCHAR c, int rtl) {
    const WCHAR f = m_EditMode.FilterString(c);
    if (!f) return 0;
    // A password field takes no character above 0x80. The test uses the character as typed, before
    // any case conversion.
    if (m_DrawMode.m_Password && c > 0x80) return 0;
    return _AfterText(out, m_Buffer, f, m_EditMode.m_MultiLine, m_EditMode.m_Limit,
                      m_EditMode.m_LimitInBytes, this, rtl);
}

int Xe_EditBase::AfterText(Xe_EditBuffer& out, const WCHAR* text, int rtl) {
    // Only non-empty text is refused for read-only at this point; empty text goes on to
    // _AfterText.
    if (text && *text && m_EditMode.m_ReadOnly) return 0;
    const Xe_WString s = m_EditMode.FilterString(text);
    return _AfterText(out, m_Buffer, s, m_EditMode.m_MultiLine, m_EditMode.m_Limit,
                      m_EditMode.m_LimitInBytes, this, rtl);
}

// ---- The key engine ------------------------------------------------------------------

void Xe_EditBase::Deletion(Xe_EditBuffer& out, bool back, bool toLineEnd, int rtl) const {
    // Works on out alone and picks one case in this order: the selection, the character before the
    // caret, the rest of the line, the character after the caret. Each case leaves in at the place
    // where the caret and anchor then meet.
    const int multi = m_EditMode.m_MultiLine;
    const int len = out.m_Text.GetLength();
    const int f = out.GetSelFront().m_BuffIdx, b = out.GetSelBack().m_BuffIdx;
    const bool rtlWin = rtl && isRTL(this);
    int at = out.m_Caret.m_BuffIdx;
    if (b > f) {
        // runs stays null unless the caller asked for right-to-left handling and the window is
        // right-to-left; then the plain delete by buffer index is used.
        XE_EDIT_DRAWRUNS* runs = rtlWin ? XeEditFindRuns(this) : nullptr;
        // The display runs stand for the text only while they are built (focused).
        if (runs && ::GetFocus() == m_hWnd &&
            !(runs->runs[1] + runs->runs[3] + runs->runs[5]).IsEmpty()) {
            // Runs 1, 3 and 5 are the part to remove. The text is rebuilt from the others, joined
            // from run 6 down to run 0.
            for (int i : {1, 3, 5}) runs->runs[i].Empty();
            out.m_Text = runs->runs[6] + runs->runs[4] + runs->runs[2] + runs->runs[0];
        } else {
            out.m_Text.Delete(f, b - f);
        }
        at = f;
    } else if (back) {
        // At the start of the text there is nothing to remove. With the caret at 3 in a
        // left-to-right window, the character at index 2 goes and the caret lands on 2. A mapped
        // index outside the text removes nothing.
        if (at > 0) {
            int pos = rtlWin ? FindBuffIndex(this, at - 1) : at - 1;
            if (pos >= 0 && pos < len) out.m_Text.Delete(pos, 1);
            at = at - 1;
        }
    } else if (toLineEnd) {
        // The max keeps the count from going negative; a caret already at the line end deletes
        // nothing.
        const int end = std::max(at, out.m_Caret.m_LineEnd);
        if (end > at) out.m_Text.Delete(at, end - at);
    } else {
        // The caret stays where it is because the text moves up to it. At the end of the text pos
        // equals len and nothing is deleted.
        const int pos = rtlWin ? FindBuffIndex(this, at) + 1 : at;
        if (pos >= 0 && pos < len) out.m_Text.Delete(pos, 1);
    }
    // The index must be rebuilt against the shortened text, since its line and column described
    // the old one. Setting the caret equal to the anchor leaves no selection.
    XeEditSetIndex(out.m_Anchor, out.m_Text, at, multi);
    out.m_Caret = out.m_Anchor;
}

int Xe_EditBase::_AfterKey(Xe_EditBuffer& out, UINT key, int shift, int alt, int ctrl, int& handled,
                           int rtl) {
    // Starts from a copy, so the branches can change out freely and m_Buffer keeps its state until
    // a caller commits. A return of 0 means the key is not an editing key in this combination,
    // which lets OnKeyDown try it as a shortcut.
    out = m_Buffer;
    handled = 1;
    const int multi = m_EditMode.m_MultiLine;
    // text is a reference and follows changes to out, while len and caret below are snapshots from
    // before the key.
    const Xe_WString& text = out.m_Text;
    const int len = text.GetLength();
    const Xe_Index caret = out.m_Caret;
    const bool rtlWin = rtl && isRTL(this);
    // With Shift the anchor stays and the selection grows or shrinks; without it the anchor joins
    // the caret and the selection is gone.
    auto moveIdx = [&](const Xe_Index& i) {
        out.m_Caret = i;
        if (!shift) out.m_Anchor = out.m_Caret;
        return 1;
    };
    // Callers may step outside the text: Left at position 0 asks for -1 and gets 0, and Right at
    // the end gets len.
    auto move = [&](int pos) {
        Xe_Index i;
        XeEditSetIndex(i, text, std::clamp(pos, 0, len), multi);
        return moveIdx(i);
    };
    // Keeps the caret's column while changing the line; callers must pass a line that exists.
    auto toLine = [&](int line) {
        Xe_Index i;
        i.SetLineIdx(text, line, caret.m_Column, multi);
        return moveIdx(i);
    };
    // Lines per page as the vertical scroll bar knows them. Without a window or scroll data it is
    // 0, and the page keys then keep the line.
    auto page = [&]() {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 0, 0, 0};
        return m_hWnd && GetScrollInfo(m_hWnd, SB_VERT, &si) ? (int)si.nPage : 0;
    };
    // Goes straight to _AfterText and skips FilterString, whose single-line rule would refuse the
    // line feed of Return. For that reason InputKey checks read-only on the result.
    auto insert = [&](WCHAR c) {
        return _AfterText(out, m_Buffer, c, multi, m_EditMode.m_Limit, m_EditMode.m_LimitInBytes,
                          this, rtl);
    };
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        if (alt || (key == VK_UP && ctrl)) return 0;
        // On the first line the key still counts as taken, but the caret and selection stay. In a
        // single-line window Up falls through and acts like Left.
        if (key == VK_UP && multi) return caret.m_Line > 0 ? toLine(caret.m_Line - 1) : 1;
        if (ctrl) return move(GetPrevBreakIdx(text, caret));
        if (rtlWin) return move(MoveLeftIndex(this, caret));
        return move(caret - 1);
    case VK_RIGHT:
    case VK_DOWN:
        if (alt || (key == VK_DOWN && ctrl)) return 0;
        if (key == VK_DOWN && multi)
            return caret.m_Line < GetLineCount(text) - 1 ? toLine(caret.m_Line + 1) : 1;
        if (ctrl) return move(GetNextBreakIdx(text, caret));
        if (rtlWin) return move(MoveRightIndex(this, caret));
        return move(caret + 1);
    case VK_HOME:
        if (alt) return 0;
        // Ctrl goes to the start of the whole text, while the plain key goes to column 0 of the
        // caret's line.
        if (ctrl) return move(0);
        {
            Xe_Index i;
            i.SetLineIdx(text, caret.m_Line, 0, multi);
            return moveIdx(i);
        }
    case VK_END:
        if (alt) return 0;
        return move(ctrl ? len : caret.m_LineEnd);
    case VK_PRIOR:
        if (!multi || ctrl || alt) return 0;
        return toLine(std::max(0, caret.m_Line - page()));
    case VK_NEXT:
        if (!multi || ctrl || alt) return 0;
        return toLine(std::min(GetLineCount(text) - 1, caret.m_Line + page()));
    case VK_BACK:
        if (alt) return 0;
        if (ctrl) return insert(0x08);
        Deletion(out, true, false, rtl);
        return 1;
    case VK_DELETE:
        // Shift+Delete is refused so that OnKeyDown can treat it as Cut.
        if (alt || shift) return 0;
        // Ctrl removes the rest of the line only when nothing is selected; otherwise the selection
        // alone goes.
        Deletion(out, false, ctrl && out.GetSelText().IsEmpty(), rtl);
        return 1;
    case VK_TAB:
        if (alt || !multi) return 0;
        return insert(u'\t');
    case VK_RETURN:
        if (alt) return 0;
        return insert(u'\n');
    case VK_SPACE:
        // The key changes nothing, since the space itself arrives through OnChar. handled tells
        // the caller that the key still has work to do elsewhere.
        handled = 0;
        return 1;
    default:
        return 0;
    }
}

int Xe_EditBase::AfterKey(Xe_EditBuffer& out, UINT key, int shift, int alt, int ctrl, int& handled,
                          int rtl) {
    const int r = _AfterKey(out, key, shift, alt, ctrl, handled, rtl);
    // _AfterKey refuses every Alt combination of Backspace, so Alt+Backspace gets here and yields
    // the saved state. It is copied, not swapped as in OnWm_Undo.
    if (!r && key == VK_BACK && alt && !shift && !ctrl && m_CanUndo == 1) {
        out = m_UndoBuffer;
        return 1;
    }
    return r;
}

// SendMessageW returns only after the parent has run its handler, which may read the window's text
// meanwhile. Callers therefore store the new buffer before notifying.
void Xe_EditBase::Notify(WORD code) {
    if (!m_hWnd) return;
    HWND parent = ::GetParent(m_hWnd);
    if (!parent) return;
    const WORD id = (WORD)GetWindowLongW(m_hWnd, GWL_ID);
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)m_hWnd);
}

void Xe_EditBase::Commit(const Xe_EditBuffer& b, bool scrollCaret) {
    // Must be compared before the assignment below, which overwrites the old text. The display
    // runs need rebuilding only for new text, not for a caret move.
    const bool changed = !XeEditSameText(b.m_Text, m_Buffer.m_Text);
    m_Buffer = b;
    if (changed) RtlRefresh(m_Buffer.m_Text);
    Notify(EN_CHANGE);
    m_VScreen.ResetScroll();
    Invalidate(FALSE);
    ResetCaretPos(0);
    if (scrollCaret) SendMessage(EM_SCROLLCARET);
    Notify(EN_UPDATE);
}

int Xe_EditBase::InputKey(UINT key, int shift, int alt, int ctrl) {
    Xe_EditBuffer out;
    int handled = 0;
    if (!AfterKey(out, key, shift, alt, ctrl, handled, 1)) return 0;
    // Read-only is judged by the outcome: keys that only move the caret or select still work, and
    // those that would alter the text are dropped before Commit.
    if (m_EditMode.m_ReadOnly && !XeEditSameText(out.m_Text, m_Buffer.m_Text)) return 0;
    Commit(out, false);
    return 1;
}

int Xe_EditBase::InputText(WCHAR c) {
    // Keeps the current conversion mode, which OnWm_ImeNotify puts back after a Hanja conversion.
    if (m_hIMC) ImmGetConversionStatus(m_hIMC, &s_SavedImeConversion, &s_SavedImeSentence);
    Xe_EditBuffer out;
    if (!AfterText(out, c, 1)) return 0;
    Commit(out, true);
    return 1;
}

int Xe_EditBase::InputText(const WCHAR* text) {
    // Does the steps of Commit without scrolling to the caret; OnWm_Paste scrolls itself after
    // placing it. On refusal out is still read below to find the reason.
    Xe_EditBuffer out;
    if (AfterText(out, text, 1)) {
        m_Buffer = out;
        RtlRefresh(m_Buffer.m_Text);
        Notify(EN_CHANGE);
        m_VScreen.ResetScroll();
        Invalidate(FALSE);
        ResetCaretPos(0);
        Notify(EN_UPDATE);
        return 1;
    }
    // Refused for the limit: what it would have become reached it.
    const int limit = m_EditMode.m_Limit;
    // With a limit of 10, a refused result of 10 sends EN_MAXTEXT; during a composition it takes
    // 11.
    if (limit && CalcLength(out.m_Text, m_EditMode.m_LimitInBytes) >=
                     limit + (m_Status.m_Composing ? 1 : 0)) {
        // The composition is cancelled before the parent hears of the limit, so its handler does
        // not run with one still pending.
        if (m_Status.m_Composing && m_hIMC) ImmNotifyIME(m_hIMC, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
        Notify(EN_MAXTEXT);
    }
    return 0;
}

int Xe_EditBase::SetText(const WCHAR* text, int canUndo) {
    // Filtering uses a copy of the mode with read-only cleared, so a program can fill a read-only
    // window. The number and case styles still apply.
    Xe_EditingMode mode = m_EditMode;
    mode.m_ReadOnly = 0;
    m_Buffer.m_Text = mode.FilterString(text);
    // The old indices belong to the replaced text, so both ends of the selection go back to 0.
    m_Buffer.m_Anchor.SetBuffIdx(m_Buffer.m_Text, 0, m_EditMode.m_MultiLine);
    m_Buffer.m_Caret = m_Buffer.m_Anchor;
    if (canUndo == 1) m_CanUndo = 1;
    RtlRefresh(m_Buffer.m_Text);
    Notify(EN_CHANGE);
    m_VScreen.ResetScroll();
    Notify(EN_UPDATE);
    ResetCaretPos(0);
    if (m_hWnd) Invalidate();
    return 1;
}

LRESULT Xe_EditBase::OnEm_ReplaceSel(WPARAM canUndo, LPARAM lParam) {
    // A null pointer is taken as empty text.
    const WCHAR* text = lParam ? (const WCHAR*)lParam : u"";
    Xe_EditBuffer out;
    if (AfterText(out, text, 0)) {
        // The flag is raised only when the replacement was accepted, and a zero canUndo leaves it
        // as it was.
        if (canUndo) m_CanUndo = 1;
        m_Buffer = out;
        RtlRefresh(m_Buffer.m_Text);
        Notify(EN_CHANGE);
        m_VScreen.ResetScroll();
        Invalidate(FALSE);
        ResetCaretPos(0);
        Notify(EN_UPDATE);
    }
    return 0;
}

// ---- Keys and characters ---------------------------------------------------------------

void Xe_EditBase::OnKeyDown(UINT vk, UINT, UINT) {
    // Backspace, and Return of a single-line window, come as characters.
    if (vk == VK_BACK || (vk == VK_RETURN && !m_EditMode.m_MultiLine)) return;
    // Editing comes first: InputKey gets every key, and only those it refuses are looked up as
    // shortcuts below.
    const int alt = Down(VK_MENU), shift = Down(VK_SHIFT), ctrl = Down(VK_CONTROL);
    if (InputKey(vk, shift, alt, ctrl)) {
        SendMessage(EM_SCROLLCARET);
    } else {
        // Shortcuts need their modifier alone, so Ctrl+Shift+V does not paste.
        const bool onlyCtrl = ctrl && !shift && !alt, onlyShift = shift && !ctrl && !alt;
        switch (vk) {
        case VK_HANJA:
            HanjaConversion();
            break;
        case VK_ESCAPE:
            if (m_hIMC) ImmNotifyIME(m_hIMC, NI_FINALIZECONVERSIONRESULT, CPS_CANCEL, 0);
            break;
        case VK_INSERT:
            if (onlyCtrl)
                SendMessage(WM_COPY);
            else if (onlyShift)
                SendMessage(WM_PASTE);
            break;
        case VK_DELETE:
            if (onlyShift) SendMessage(WM_CUT);
            break;
        case 'A':
            if (onlyCtrl) {
                // The pair 0 and -1 selects the whole text.
                SendMessage(EM_SETSEL, 0, -1);
                SendMessage(EM_SCROLLCARET);
            }
            break;
        case 'C':
            if (onlyCtrl) SendMessage(WM_COPY);
            break;
        case 'V':
            if (onlyCtrl) SendMessage(WM_PASTE);
            break;
        case 'X':
            if (onlyCtrl) SendMessage(WM_CUT);
            break;
        case 'Z':
            if (onlyCtrl) SendMessage(WM_UNDO);
            break;
        default:
            break;
        }
    }
    Default();
}

void Xe_EditBase::OnChar(UINT ch, UINT, UINT) {
    const int alt = Down(VK_MENU), shift = Down(VK_SHIFT), ctrl = Down(VK_CONTROL);
    // A copy, because the pending string loses its first character further down.
    const Xe_WString comp = m_Status.m_CompStr;
    const LANGID lang = KeyboardLanguage();
    // On these layouts Alt takes part in typing ordinary characters, so it must not mark the
    // character as a shortcut.
    const bool altGr = alt && (lang == 0x407 || lang == 0x40e || lang == 0x41f);
    // A character also counts as typed when it is the next one of the pending composition,
    // whatever modifiers are down.
    const bool typed = (!ctrl && !alt) || altGr || (!comp.IsEmpty() && (WCHAR)ch == comp[0]);
    // The characters of Ctrl shortcuts (Ctrl+Z, Ctrl+X) follow their keys' work and
    // are ignored; saving the state for them would undo the undo.
    if (typed || ch == 0x08) m_UndoBuffer = m_Buffer;
    // Composed characters arrive one by one and are ticked off here: with "ab" pending, the first
    // one leaves "b".
    if (lang != 0x412 && !m_Status.m_CompStr.IsEmpty()) m_Status.m_CompStr.Delete(0, 1);
    if (ch == u'\r' && !m_EditMode.m_MultiLine) return;
    // A multi-line window takes Return and Tab from the key path only.
    if (m_EditMode.m_MultiLine && (ch == u'\r' || ch == u'\t')) return;
    if (ch == 0x1B) {
        Default();
        return;
    }
    if (ch == 0x08) {
        // OnKeyDown skips Backspace, so this is where it reaches the key engine, with its
        // modifiers.
        InputKey(VK_BACK, shift, alt, ctrl);
        return;
    }
    // The cast to WCHAR would cut a larger value down to a different character.
    if (ch > 0xFFFF) return;
    if (typed) InputText((WCHAR)ch);
}

void Xe_EditBase::HanjaConversion() {
    if (m_Buffer.GetSelText().IsEmpty()) return;
    // Only the first selected character is converted: a selection from 4 to 9 becomes 4 to 5.
    const int f = m_Buffer.GetSelFront().m_BuffIdx;
    SetBuffIdx(m_Buffer.m_Anchor, f);
    SetBuffIdx(m_Buffer.m_Caret, f + 1);
    ResetCaretPos(0);
    if (!m_hIMC) return;
    // The mode must be saved before it is changed. s_HanjaConvSet then tells OnWm_ImeNotify to
    // restore it when the candidate list closes; if the mode was already right, the flag stays as
    // it was.
    ImmGetConversionStatus(m_hIMC, &s_SavedImeConversion, &s_SavedImeSentence);
    if (s_SavedImeConversion != IME_CMODE_NATIVE) {
        ImmSetConversionStatus(m_hIMC, IME_CMODE_NATIVE, IME_SMODE_AUTOMATIC);
        s_HanjaConvSet = 1;
    }
    const Xe_WString sel = m_Buffer.GetSelText();
    // The length is given in bytes, two for each UTF-16 unit.
    ImmSetCompositionStringW(m_hIMC, SCS_SETSTR, (LPVOID)(const WCHAR*)sel,
                             (DWORD)sel.GetLength() * 2, nullptr, 0);
    if (KeyboardLanguage() == 0x412) {
        WCHAR buf[32] = {0};
        // At most 31 units are copied, so the zeroed buffer keeps its terminator.
        const int n = std::min(sel.GetLength(), 31);
        std::memcpy(buf, (const WCHAR*)sel, (size_t)n * sizeof(WCHAR));
        ImmEscapeW(GetKeyboardLayout(0), m_hIMC, IME_ESC_HANJA_MODE, buf);
    }
}

// ---- Clipboard and undo ---------------------------------------------------------------

int Xe_EditBase::PutSelectionOnClipboard() {
    // The caller must have opened the clipboard; this method closes it. Emptying first makes the
    // window the owner, which SetClipboardData needs.
    EmptyClipboard();
    const Xe_WString sel = m_Buffer.GetSelText();
    const Xe_AString bytes(sel);
    const char* a = bytes;
    // The extra byte is the terminator: "ab" takes 3 bytes here and 6 in the Unicode block below.
    // Once SetClipboardData succeeds the system owns the block, so it is not freed here.
    if (HGLOBAL h =
            GlobalCopy(a ? a : "", (size_t)bytes.GetLength(), (size_t)bytes.GetLength() + 1))
        SetClipboardData(CF_TEXT, h);
    const WCHAR* w = sel;
    const size_t n = (size_t)sel.GetLength();
    if (HGLOBAL h = GlobalCopy(w ? (const void*)w : (const void*)u"", n * 2, (n + 1) * 2))
        SetClipboardData(CF_UNICODETEXT, h);
    return CloseClipboard();
}

LRESULT Xe_EditBase::OnWm_Copy(WPARAM, LPARAM) {
    // The password test comes first, so hidden text is not copied and the clipboard is not even
    // opened.
    if (m_DrawMode.m_Password || !OpenClipboard(m_hWnd)) return 0;
    return PutSelectionOnClipboard();
}

LRESULT Xe_EditBase::OnWm_Cut(WPARAM, LPARAM) {
    if (m_DrawMode.m_Password) return 0;
    // Saved before the deletion below, so that WM_UNDO can bring the cut text back.
    m_UndoBuffer = m_Buffer;
    if (!OpenClipboard(m_hWnd)) return 0;
    PutSelectionOnClipboard();
    // A read-only window still copies but keeps its text.
    if (!m_EditMode.m_ReadOnly && !m_Buffer.GetSelText().IsEmpty()) InputKey(VK_DELETE, 0, 0, 0);
    return 0;
}

LRESULT Xe_EditBase::OnWm_Clear(WPARAM, LPARAM) {
    if (!m_Buffer.GetSelText().IsEmpty()) InputKey(VK_DELETE, 0, 0, 0);
    return 0;
}

LRESULT Xe_EditBase::OnWm_Paste(WPARAM, LPARAM) {
    DWORD start = 0;
    // The front of the selection must be read before the text changes; the final caret position is
    // counted from it.
    SendMessage(EM_GETSEL, (WPARAM)&start, 0);
    if (m_EditMode.m_ReadOnly || !OpenClipboard(m_hWnd)) return 0;
    Xe_WString text;
    // Clipboard blocks come from anywhere: read no further than the block holds.
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        // GlobalSize counts bytes, hence the division. It bounds the scan in case the block has no
        // terminator.
        const size_t units = GlobalSize(h) / 2;
        if (const WCHAR* p = (const WCHAR*)GlobalLock(h)) {
            size_t n = 0;
            while (n < units && p[n]) ++n;
            text = Xe_WString(p, (int)n);
            GlobalUnlock(h);
        }
    } else if (HANDLE h8 = GetClipboardData(CF_TEXT)) {
        const size_t bytes = GlobalSize(h8);
        if (const char* p = (const char*)GlobalLock(h8)) {
            size_t n = 0;
            while (n < bytes && p[n]) ++n;
            text = Xe_WString(p, (int)n, 0);
            GlobalUnlock(h8);
        }
    } else {
        CloseClipboard();
        return 0;
    }
    // Pairs go first, then the line feeds left over, so both kinds of line break join up.
    if (SendMessage(XEEM_GETREMOVECRLF)) {
        text.Replace(u"\r\n", u"");
        text.Remove(u'\n');
    }
    // The text is already copied, so the clipboard can close before InputText, whose notifications
    // run the parent's code.
    CloseClipboard();
    const int limit = m_EditMode.m_Limit, inBytes = m_EditMode.m_LimitInBytes;
    if (limit) {
        // The selection will be replaced, so its length counts as free: limit 10, text 8 and
        // selection 3 leave room for 5.
        int room = limit + CalcLength(m_Buffer.GetSelText(), inBytes) -
                   CalcLength(m_Buffer.m_Text, inBytes);
        if (!inBytes || text.IsEmpty()) {
            if (room <= 0) return 0;
            text = text.Left(room);
        } else {
            // With room for 3 bytes and two double-byte characters, byte 2 is a lead byte, so room
            // drops to 2 and one whole character remains.
            const Xe_AString bytes(text);
            const int n = bytes.GetLength();
            const unsigned char* b = (const unsigned char*)(const char*)bytes;
            // Never keep the first half of a double-byte character.
            if (room > 0 && room < n && xeport::_mbsbtype(b, (size_t)room - 1) == _MBC_LEAD) --room;
            if (room <= 0) return 0;
            if (room == 1) {
                const int t0 = xeport::_mbsbtype(b, 0);
                if (t0 == _MBC_LEAD || t0 == _MBC_TRAIL) return 0;
            }
            if (room < n) text = Xe_WString((const char*)b, room, 0);
        }
    }
    // The length outside the selection survives the paste. With text 8 and selection 3 it is 5; if
    // the new length is 9, then 4 were inserted, and a start of 2 puts the caret at 6.
    const int before = m_Buffer.m_Text.GetLength() - m_Buffer.GetSelText().GetLength();
    if (!InputText(text)) return 0;
    // The caret goes after what was inserted, which the filter may have shortened.
    const int pasted = std::max(0, m_Buffer.m_Text.GetLength() - before);
    SendMessage(EM_SETSEL, (WPARAM)(start + pasted), (LPARAM)(start + pasted));
    SendMessage(EM_SCROLLCARET);
    return 0;
}

LRESULT Xe_EditBase::OnWm_Undo(WPARAM, LPARAM) {
    // An empty saved text counts as nothing to undo.
    if (m_EditMode.m_ReadOnly || m_UndoBuffer.m_Text.IsEmpty()) return 0;
    // The swap keeps the current state as the next undo state, so a second undo brings it back.
    std::swap(m_Buffer, m_UndoBuffer);
    RtlRefresh(m_Buffer.m_Text);
    Notify(EN_CHANGE);
    Notify(EN_UPDATE);
    ResetCaretPos(0);
    SendMessage(EM_SCROLLCARET);
    Invalidate(TRUE);
    return 0;
}

// ---- The context menu ------------------------------------------------------------------

void Xe_EditBase::OnRButtonUp(UINT, POINT pt) {
    SetFocus();
    // The menu is the stock one from the system's own library, so its item ids are fixed there and
    // the enabling below must use them.
    HMODULE user32 = LoadLibraryW(u"user32.dll");
    HMENU menu = LoadMenuW((HINSTANCE)user32, MAKEINTRESOURCEW(1));
    HMENU sub = menu ? GetSubMenu(menu, 0) : nullptr;
    if (sub) {
        const bool sel = !m_Buffer.GetSelText().IsEmpty();
        auto enable = [&](UINT id, bool on) {
            EnableMenuItem(sub, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
        };
        enable(0x302, IsClipboardFormatAvailable(CF_TEXT) != 0);
        enable(0x304, !m_UndoBuffer.m_Text.IsEmpty() || !m_Buffer.m_Text.IsEmpty());
        enable(0x300, sel);
        enable(0x301, sel);
        enable(0x303, sel);
        // Enabled only while some text lies outside the selection, so it is grey for an empty
        // window too.
        enable(0xb1, m_Buffer.GetSelText().GetLength() < m_Buffer.m_Text.GetLength());
        // The mouse position is in client coordinates, while TrackPopupMenu wants screen ones.
        ClientToScreen(&pt);
        // Returns once the menu has closed, so the menu can be destroyed afterwards; the choice
        // reaches the window as a command.
        TrackPopupMenu(sub, TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
    }
    // Destroying the menu also destroys sub, which belongs to it.
    if (menu) DestroyMenu(menu);
    if (user32) FreeLibrary(user32);
}

void Xe_EditBase::OnMenu_Cut() {
    // The menu handlers send the same messages as the shortcut keys, so both routes share one
    // implementation and its checks.
    SendMessage(WM_CUT);
}
void Xe_EditBase::OnMenu_Copy() {
    SendMessage(WM_COPY);
}
void Xe_EditBase::OnMenu_Paste() {
    SendMessage(WM_PASTE);
}
void Xe_EditBase::OnMenu_Clear() {
    SendMessage(WM_CLEAR);
}
void Xe_EditBase::OnMenu_Undo() {
    SendMessage(WM_UNDO);
}
void Xe_EditBase::OnMenu_SelectAll() {
    SendMessage(EM_SETSEL, 0, -1);
    SendMessage(EM_SCROLLCARET);
}

// ---- The mouse --------------------------------------------------------------------------

void Xe_EditBase::OnLButtonDown(UINT flags, POINT pt) {
    m_Status.m_Selecting = 1;
    // With the capture, moves and the button release still arrive when the pointer leaves the
    // window.
    SetCapture();
    if (GetFocus() != this) SetFocus();
    m_Buffer.m_Caret = GetCharFromPos(m_VScreen.WPosToVPos(pt));
    // Shift keeps the old anchor, so the click extends the selection.
    if (!(flags & MK_SHIFT)) m_Buffer.m_Anchor = m_Buffer.m_Caret;
    SendMessage(EM_SCROLLCARET);
}

void Xe_EditBase::OnMouseMove(UINT flags, POINT pt) {
    if (m_Status.m_Selecting) {
        if (flags & MK_LBUTTON) {
            const Xe_Index i = GetCharFromPos(m_VScreen.WPosToVPos(pt));
            // Scrolling is asked for only when the pointer reaches another character, not on each
            // small move.
            if (i.m_BuffIdx != m_Buffer.m_Caret.m_BuffIdx) {
                m_Buffer.m_Caret = i;
                SendMessage(EM_SCROLLCARET);
            }
        } else {
            // The button was released without this window hearing of it, so the drag ends here.
            m_Status.m_Selecting = 0;
        }
    }
    // A leave request is used up when it fires, so each move arms it again.
    TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    TrackMouseEvent(&t);
}

void Xe_EditBase::OnLButtonUp(UINT, POINT pt) {
    if (m_Status.m_Selecting) {
        m_Buffer.m_Caret = GetCharFromPos(m_VScreen.WPosToVPos(pt));
        SendMessage(EM_SCROLLCARET);
    }
    // Cleared before ReleaseCapture, which calls back into OnCaptureChanged.
    m_Status.m_Selecting = 0;
    if (::GetCapture() == m_hWnd) ReleaseCapture();
}

void Xe_EditBase::OnLButtonDblClk(UINT, POINT pt) {
    const Xe_Index p = GetCharFromPos(m_VScreen.WPosToVPos(pt));
    // The anchor goes to the break before the click, and the next break is then searched from that
    // anchor, so the order matters. m_Selecting is not set, so the button release does not move
    // the caret off the word.
    SetBuffIdx(m_Buffer.m_Anchor, GetPrevBreakIdx(m_Buffer.m_Text, p));
    SetBuffIdx(m_Buffer.m_Caret, GetNextBreakIdx(m_Buffer.m_Text, m_Buffer.m_Anchor));
    SendMessage(EM_SCROLLCARET);
}

void Xe_EditBase::OnCaptureChanged(HWND) {
    Default();
    // Another window may take the capture in mid-drag; the selection then stays as it is.
    m_Status.m_Selecting = 0;
}

// ---- Focus ---------------------------------------------------------------------------

void Xe_EditBase::OnSetFocus(HWND) {
    Default();
    m_hIMC = ImmGetContext(m_hWnd);
    if (m_hIMC) {
        ImmAssociateContext(m_hWnd, nullptr);
        ImmAssociateContext(m_hWnd, m_hIMC);
    }
    m_Status.m_Composing = 0;
    ResetCaretPos(1);
    Invalidate();
}

void Xe_EditBase::OnKillFocus(HWND) {
    if (m_Status.m_Selecting && ::GetCapture() == m_hWnd) ReleaseCapture();
    m_Status.m_Selecting = 0;
    // Completing the composition hands over its text instead of dropping it when the focus goes.
    if (m_hIMC) ImmNotifyIME(m_hIMC, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    if (::GetFocus() != m_hWnd) DestroyCaret();
    Invalidate();
}

// ---- The input method ----------------------------------------------------------------

LRESULT Xe_EditBase::OnWm_ImeStartComposition(WPARAM, LPARAM) {
    const int limit = m_EditMode.m_Limit, inBytes = m_EditMode.m_LimitInBytes;
    bool refuse = m_EditMode.m_Number || m_EditMode.m_ReadOnly;
    // There must be room for one more character, counted as 2 when the limit is in bytes. With
    // limit 10 and 8 bytes used it may start (10 is not below 10); with 9 used it is refused (10
    // is below 11).
    if (limit && limit < CalcLength(m_Buffer.m_Text, inBytes) + 1 + (inBytes ? 1 : 0) -
                             CalcLength(m_Buffer.GetSelText(), inBytes))
        refuse = true;
    if (refuse) {
        // Clears what the input method has begun, and the message ends without Default.
        if (m_hIMC) ImmSetCompositionStringW(m_hIMC, SCS_SETSTR, (LPVOID)u"", 0, nullptr, 0);
        return 0;
    }
    if (m_hIMC) {
        if (HFONT f = (HFONT)SendMessage(WM_GETFONT)) {
            LOGFONTW lf{};
            if (GetObjectW(f, sizeof lf, &lf)) ImmSetCompositionFontW(m_hIMC, &lf);
        }
    }
    // Set before ResetCaretPos, so the caret is placed with the composing state already known.
    m_Status.m_Composing = 1;
    m_LangId = KeyboardLanguage();
    ResetCaretPos(1);
    if (m_hIMC) {
        POINT p{0, 0};
        GetCaretPos(&p);
        ImmSetStatusWindowPos(m_hIMC, &p);
    }
    if (m_LangId == 0x412) return 0;
    return Default();
}

LRESULT Xe_EditBase::OnWm_ImeComposition(WPARAM, LPARAM flags) {
    const bool comp = (flags & GCS_COMPSTR) != 0;
    const int savedLimit = m_EditMode.m_Limit;
    const BYTE kb = LOBYTE(KeyboardLanguage());
    if (comp || (flags & GCS_RESULTSTR)) {
        // The text is only tried out in scratch, which is thrown away; nothing is stored in
        // m_Buffer here. The finished characters are inserted when they come through OnChar.
        const Xe_WString r = GetCompositionString(m_hIMC, GCS_RESULTSTR);
        // The limit is lifted for the trial only, so each path below must put savedLimit back
        // before it leaves.
        if (kb == 0x11 || kb == 0x04) m_EditMode.m_Limit = 0;
        Xe_EditBuffer scratch;
        if (comp) {
            const Xe_WString c = GetCompositionString(m_hIMC, GCS_COMPSTR);
            const int ok = AfterText(scratch, r + c, 0);
            m_EditMode.m_Limit = savedLimit;
            if (!ok) {
                m_Status.m_CompStr.Empty();
                if (m_hIMC) {
                    // When the text would not fit, the composition is set back to its finished
                    // part and then cancelled, and Default is not reached.
                    ImmSetCompositionStringW(m_hIMC, SCS_SETSTR, (LPVOID)(const WCHAR*)r,
                                             (DWORD)r.GetLength() * 2, nullptr, 0);
                    ImmNotifyIME(m_hIMC, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
                }
                return 0;
            }
            // OnChar compares incoming characters with this string and uses it up.
            m_Status.m_CompStr = c;
        } else {
            if (!r.IsEmpty() && !AfterText(scratch, r, 0)) m_Status.m_CompStr.Empty();
            m_EditMode.m_Limit = savedLimit;
        }
    }
    const LRESULT res = Default();
    if (comp) Notify(EN_CHANGE);
    ResetCaretPos(0);
    SendMessage(EM_SCROLLCARET);
    Notify(EN_UPDATE);
    return res;
}

LRESULT Xe_EditBase::OnWm_ImeEndComposition(WPARAM, LPARAM) {
    m_Status.m_Composing = 0;
    ResetCaretPos(1);
    const LRESULT res = Default();
    Invalidate();
    return res;
}

LRESULT Xe_EditBase::OnWm_ImeNotify(WPARAM command, LPARAM) {
    switch (command) {
    case IMN_OPENCANDIDATE:
        if (m_hIMC) {
            POINT p{0, 0};
            GetCaretPos(&p);
            CANDIDATEFORM cf{};
            cf.dwIndex = 0;
            cf.dwStyle = CFS_CANDIDATEPOS;
            // One line below the caret, so the list does not cover the text: a caret at (40, 12)
            // with lines of 16 gives (40, 28).
            cf.ptCurrentPos = POINT{p.x, p.y + LineHeight()};
            ImmSetCandidateWindow(m_hIMC, &cf);
        }
        break;
    case IMN_CLOSECANDIDATE:
        // Only a mode changed by HanjaConversion is restored; closing any other candidate list
        // leaves the user's mode alone.
        if (s_HanjaConvSet) {
            if (m_hIMC) ImmSetConversionStatus(m_hIMC, s_SavedImeConversion, s_SavedImeSentence);
            s_HanjaConvSet = 0;
        }
        break;
    case IMN_SETSTATUSWINDOWPOS:
        return 0;
    default:
        break;
    }
    return Default();
}

LRESULT Xe_EditBase::OnWm_InputLanguageChange(WPARAM, LPARAM layout) {
    // The low word of the layout handle is the language; without a handle the current layout is
    // asked.
    m_LangId = layout ? LOWORD((UINT_PTR)layout) : KeyboardLanguage();
    return Default();
}

LRESULT Xe_EditBase::OnWm_ImeChar(WPARAM, LPARAM) {
    return Default();
}
LRESULT Xe_EditBase::OnWm_ImeSetContext(WPARAM, LPARAM) {
    return Default();
}
