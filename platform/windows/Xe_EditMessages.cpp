// The edit window's message table and its programming interface: the standard WM_
// and EM_ messages, the private messages 0x401 to 0x407, the context-menu
// commands and the members that send them.
#include <xeport/imm.h>
#include <xeport/userpaint.h>

#include <algorithm>
#include <cstring>

#include "XePlatformLib/Xe_EditBase.h"
#include "platform/windows/Xe_EditShared.h"

// Routes the edit window's messages to handlers that read or change its buffer, edit mode, drawing
// mode and scroll view, and gives C++ callers members that send those same messages. A call such
// as SetSel packs its arguments into EM_SETSEL, the table picks the handler and the handler
// changes the shared state, so calls from code and messages from elsewhere take one path. The
// buffer's anchor and caret are positions in its text and have to be set again when the text or
// the line mode changes. Handlers that change the font, the style or the edit rectangle reset the
// scroll view before they place the caret.
BEGIN_MESSAGE_MAP(Xe_EditBase, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_PAINT()
ON_WM_NCPAINT()
ON_WM_ENABLE()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_ACTIVATE()
ON_WM_GETDLGCODE()
ON_WM_CTLCOLOR_REFLECT()
ON_WM_STYLECHANGED()
ON_MESSAGE(WM_IME_CHAR, OnWm_ImeChar)
ON_MESSAGE(WM_IME_SETCONTEXT, OnWm_ImeSetContext)
ON_MESSAGE(WM_IME_COMPOSITION, OnWm_ImeComposition)
ON_MESSAGE(WM_IME_NOTIFY, OnWm_ImeNotify)
ON_MESSAGE(WM_IME_STARTCOMPOSITION, OnWm_ImeStartComposition)
ON_MESSAGE(WM_IME_ENDCOMPOSITION, OnWm_ImeEndComposition)
ON_MESSAGE(WM_INPUTLANGCHANGE, OnWm_InputLanguageChange)
ON_MESSAGE(WM_SETTEXT, OnWm_SetText)
ON_MESSAGE(WM_GETTEXT, OnWm_GetText)
ON_MESSAGE(WM_GETTEXTLENGTH, OnWm_GetTextLength)
ON_MESSAGE(WM_SETFONT, OnWm_SetFont)
ON_MESSAGE(WM_GETFONT, OnWm_GetFont)
ON_MESSAGE(WM_CUT, OnWm_Cut)
ON_MESSAGE(WM_COPY, OnWm_Copy)
ON_MESSAGE(WM_PASTE, OnWm_Paste)
ON_MESSAGE(WM_CLEAR, OnWm_Clear)
ON_MESSAGE(WM_UNDO, OnWm_Undo)
ON_MESSAGE(EM_CANUNDO, OnEm_CanUndo)
ON_MESSAGE(EM_EMPTYUNDOBUFFER, OnEm_EmptyUndoBuffer)
ON_MESSAGE(EM_UNDO, OnEm_Undo)
ON_MESSAGE(EM_GETSEL, OnEm_GetSel)
ON_MESSAGE(EM_SETSEL, OnEm_SetSel)
ON_MESSAGE(EM_REPLACESEL, OnEm_ReplaceSel)
ON_MESSAGE(EM_GETMODIFY, OnEm_GetModify)
ON_MESSAGE(EM_SETMODIFY, OnEm_SetModify)
ON_MESSAGE(EM_LIMITTEXT, OnEm_LimitText)
ON_MESSAGE(EM_GETLIMITTEXT, OnEm_GetLimitText)
ON_MESSAGE(EM_SETREADONLY, OnEm_SetReadOnly)
ON_MESSAGE(EM_SETPASSWORDCHAR, OnEm_SetPasswordChar)
ON_MESSAGE(EM_GETPASSWORDCHAR, OnEm_GetPasswordChar)
ON_MESSAGE(EM_SETMARGINS, OnEm_SetMargins)
ON_MESSAGE(EM_GETMARGINS, OnEm_GetMargins)
ON_MESSAGE(EM_SETRECT, OnEm_SetRect)
ON_MESSAGE(XEEM_SETRECTNP, OnEm_SetRectNP)
ON_MESSAGE(EM_GETRECT, OnEm_GetRect)
ON_MESSAGE(EM_GETLINECOUNT, OnEm_GetLineCount)
ON_MESSAGE(EM_LINEINDEX, OnEm_LineIndex)
ON_MESSAGE(EM_LINELENGTH, OnEm_LineLength)
ON_MESSAGE(EM_LINEFROMCHAR, OnEm_LineFromChar)
ON_MESSAGE(EM_GETLINE, OnEm_GetLine)
ON_MESSAGE(EM_GETFIRSTVISIBLELINE, OnEm_GetFirstVisibleLine)
ON_MESSAGE(EM_GETTHUMB, OnEm_GetThumb)
ON_MESSAGE(EM_LINESCROLL, OnEm_LineScroll)
ON_MESSAGE(EM_SCROLL, OnEm_Scroll)
ON_MESSAGE(EM_SCROLLCARET, OnEm_ScrollCaret)
ON_MESSAGE(EM_POSFROMCHAR, OnEm_PosFromChar)
ON_MESSAGE(EM_CHARFROMPOS, OnEm_CharFromPos)
ON_MESSAGE(EM_SETTABSTOPS, OnEm_Nothing)
ON_MESSAGE(EM_GETHANDLE, OnEm_Nothing)
ON_MESSAGE(EM_SETHANDLE, OnEm_Nothing)
ON_MESSAGE(EM_GETWORDBREAKPROC, OnEm_Nothing)
ON_MESSAGE(EM_SETWORDBREAKPROC, OnEm_Nothing)
ON_MESSAGE(EM_SETIMESTATUS, OnEm_Nothing)
ON_MESSAGE(EM_GETIMESTATUS, OnEm_Nothing)
ON_MESSAGE(EM_FMTLINES, OnEm_FmtLines)
ON_MESSAGE(XEEM_SETALIGN, OnXeEm_SetAlign)
ON_MESSAGE(XEEM_GETALIGN, OnXeEm_GetAlign)
ON_MESSAGE(XEEM_SETIMEMODE, OnXeEm_SetImeMode)
ON_MESSAGE(XEEM_GETIMEMODE, OnXeEm_GetImeMode)
ON_COMMAND(0x300, OnMenu_Cut)
ON_COMMAND(0x301, OnMenu_Copy)
ON_COMMAND(0x302, OnMenu_Paste)
ON_COMMAND(0x303, OnMenu_Clear)
ON_COMMAND(0x304, OnMenu_Undo)
ON_COMMAND(0xb1, OnMenu_SelectAll)
END_MESSAGE_MAP()

// ---- Creation and styles -----------------------------------------------------------

void Xe_EditBase::StyleUpdate() {
    // The edit mode, the drawing mode and the scroll view each take the style for themselves, so
    // all three get the same pair of values read once here. Updating one alone would let them
    // disagree, for instance on whether the window has several lines. The right-to-left flag is
    // written only when a record for this window is found.
    const DWORD style = GetStyle(), ex = GetExStyle();
    m_EditMode.UpdateStyle(style, ex);
    m_DrawMode.UpdateStyle(style, ex);
    m_VScreen.UpdateStyle(style, ex);
    if (XE_EDIT_RTLINFO* r = XeEditFindRtl(this)) r->rtl = (ex & WS_EX_LAYOUTRTL) ? 1 : 0;
}

// Takes the window's first text from the creation data, or an empty text when there is none. The
// text goes straight into the buffer, not through SetText. The result of Default is kept and
// handed back at the end, after the state has been set up whatever that result was.
int Xe_EditBase::OnCreate(LPCREATESTRUCTW cs) {
    m_Buffer.m_Text = cs && cs->lpszName ? cs->lpszName : u"";
    const int r = (int)Default();
    // The style decides whether a feed starts a line, so the indexes follow it.
    StyleUpdate();
    SetBuffIdx(m_Buffer.m_Anchor, 0);
    // The caret is a copy of the anchor just set, so the window starts with an empty selection at
    // position 0 and equal line fields in both.
    m_Buffer.m_Caret = m_Buffer.m_Anchor;
    RtlRefresh(m_Buffer.m_Text);
    m_VScreen.ResetScroll();
    return r;
}

void Xe_EditBase::OnDestroy() {}

void Xe_EditBase::OnActivate(UINT, HWND, BOOL) {
    Default();
}

// Asks a dialog to leave the arrow keys and characters to this window and tells it that EM_SETSEL
// is understood. Tab is not asked for, so it still moves the focus between a dialog's controls.
UINT Xe_EditBase::OnGetDlgCode() {
    return DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS;
}

// In MFC's reflection a null brush means the control has not chosen a colour, and the parent's own
// handler is asked instead.
HBRUSH Xe_EditBase::CtlColor(HDC, UINT) {
    return nullptr;
}

// Runs whenever the window style changes, including the change OnXeEm_SetAlign makes. The old and
// new styles passed in are not used, because StyleUpdate reads the current ones from the window.
// The text is then filtered again, since a text allowed under the old style may not be allowed
// under the new one.
void Xe_EditBase::OnStyleChanged(int, LPSTYLESTRUCT) {
    StyleUpdate();
    m_VScreen.ResetScroll();
    // A copy of the mode does the filtering, so clearing the read-only flag for this one pass
    // leaves the window's own flag as it was.
    Xe_EditingMode mode = m_EditMode;
    mode.m_ReadOnly = 0;
    const Xe_WString filtered = mode.FilterString(m_Buffer.m_Text);
    if (xe_strcmp2W(filtered, m_Buffer.m_Text) != 0) {
        m_Buffer.m_Text = filtered;
        // The new text has to be in the buffer before the two positions are set again, because
        // they are positions in that text and the filtered one may have another length.
        SetBuffIdx(m_Buffer.m_Anchor, m_Buffer.m_Anchor);
        SetBuffIdx(m_Buffer.m_Caret, m_Buffer.m_Caret);
        RtlRefresh(m_Buffer.m_Text);
    } else {
        // A change of ES_MULTILINE changes what the line fields mean.
        SetBuffIdx(m_Buffer.m_Anchor, m_Buffer.m_Anchor);
        SetBuffIdx(m_Buffer.m_Caret, m_Buffer.m_Caret);
    }
    Invalidate(TRUE);
    ResetCaretPos(0);
}

// ---- Text ----------------------------------------------------------------------------

LRESULT Xe_EditBase::OnWm_SetText(WPARAM, LPARAM text) {
    // The answer is 1 whatever SetText did with the text, so it does not tell the sender whether
    // the text was taken unchanged.
    SetText((const WCHAR*)text, 0);
    return 1;
}

LRESULT Xe_EditBase::OnWm_GetText(WPARAM size, LPARAM buffer) {
    // No room, or nowhere to write: nothing is copied (size - 1 would wrap).
    if (!size || !buffer) return 0;
    WCHAR* out = (WCHAR*)buffer;
    // The size counts the terminator, the result does not. With a size of 5 and a text of 8 units,
    // n is 4: four units are copied, out[4] becomes the zero and 4 is returned.
    const size_t n = std::min((size_t)m_Buffer.m_Text.GetLength(), (size_t)size - 1);
    if (n) std::memcpy(out, (const WCHAR*)m_Buffer.m_Text, n * sizeof(WCHAR));
    out[n] = 0;
    return (LRESULT)n;
}

LRESULT Xe_EditBase::OnWm_GetTextLength(WPARAM, LPARAM) {
    return m_Buffer.m_Text.GetLength();
}

// Keeps the handle without copying or deleting the font, so the sender still owns it and must keep
// it alive while the window uses it. The input context gets the same font for its composition text
// if there is a context and the handle describes a font. The scroll view and the caret are worked
// out again after the handle is stored, and the window is redrawn whatever the redraw flag in the
// message says.
LRESULT Xe_EditBase::OnWm_SetFont(WPARAM font, LPARAM) {
    m_hFont = (HFONT)font;
    if (m_hIMC && m_hFont) {
        LOGFONTW lf{};
        if (GetObjectW(m_hFont, sizeof lf, &lf)) ImmSetCompositionFontW(m_hIMC, &lf);
    }
    m_VScreen.ResetScroll();
    ResetCaretPos(0);
    Invalidate(TRUE);
    return 0;
}

// Xe_EditMeter::Open asks for the font through this message, so a new handle stored by
// OnWm_SetFont reaches the measuring at the start of its next outermost pass. A null answer makes
// the meter use the font its DC began with.
LRESULT Xe_EditBase::OnWm_GetFont(WPARAM, LPARAM) {
    return (LRESULT)m_hFont;
}

// ---- Undo and modification --------------------------------------------------------------

LRESULT Xe_EditBase::OnEm_CanUndo(WPARAM, LPARAM) {
    return m_CanUndo;
}

LRESULT Xe_EditBase::OnEm_EmptyUndoBuffer(WPARAM, LPARAM) {
    m_CanUndo = 0;
    return 0;
}

LRESULT Xe_EditBase::OnEm_Undo(WPARAM, LPARAM) {
    return 0;
}

LRESULT Xe_EditBase::OnEm_GetModify(WPARAM, LPARAM) {
    return m_Status.m_Modified;
}

LRESULT Xe_EditBase::OnEm_SetModify(WPARAM modified, LPARAM) {
    // The value is stored as sent, not reduced to 0 or 1, so EM_GETMODIFY gives back the same
    // number.
    m_Status.m_Modified = (int)modified;
    return 0;
}

// ---- Selection ----------------------------------------------------------------------------

LRESULT Xe_EditBase::OnEm_GetSel(WPARAM pStart, LPARAM pEnd) {
    // Front and back are the selection in text order, whichever end the caret is at. The pointers
    // receive full 32-bit positions, while the packed result has 16 bits for each: a front of
    // 70000 arrives whole through pStart but as 4464 in the low word. Either pointer may be null.
    const int f = m_Buffer.GetSelFront().m_BuffIdx, b = m_Buffer.GetSelBack().m_BuffIdx;
    if (pStart) *(DWORD*)pStart = (DWORD)f;
    if (pEnd) *(DWORD*)pEnd = (DWORD)b;
    return (LRESULT)MAKELONG((WORD)f, (WORD)b);
}

LRESULT Xe_EditBase::OnEm_SetSel(WPARAM wStart, LPARAM lEnd) {
    // Negative values have meanings of their own. With a text of 10 units, (0, -1) selects 0 to
    // 10, (-1, x) leaves an empty selection at the caret and (4, -1) an empty one at 4. The casts
    // bring a -1 sent in a WPARAM back as a negative int.
    int start = (int)(INT_PTR)wStart, end = (int)(INT_PTR)lEnd;
    const int len = m_Buffer.m_Text.GetLength();
    if (start == 0) {
        if (end < 0) end = len;
    } else if (start < 0) {
        start = end = m_Buffer.m_Caret.m_BuffIdx;
    } else if (end == -1) {
        end = start;
    }
    // The lower position becomes the anchor and the higher one the caret, so (7, 3) gives anchor 3
    // and caret 7. The direction of the request is not kept.
    SetBuffIdx(m_Buffer.m_Anchor, std::min(start, end));
    SetBuffIdx(m_Buffer.m_Caret, std::max(start, end));
    ResetCaretPos(0);
    SendMessage(EM_SCROLLCARET);
    return 0;
}

// ---- Limits, modes and margins -------------------------------------------------------------

LRESULT Xe_EditBase::OnEm_LimitText(WPARAM limit, LPARAM inChars) {
    // A limit of 0 stands for 0xffff. Larger values are cut to the highest positive int, since a
    // plain cast could turn them negative.
    m_EditMode.m_Limit = limit ? (int)std::min<WPARAM>(limit, 0x7fffffff) : 0xffff;
    // An lParam of 0 makes the limit count bytes, which is what LimitText sends. SetLimitText can
    // pass a nonzero value to have it count characters.
    m_EditMode.m_LimitInBytes = inChars ? 0 : 1;
    return 0;
}

LRESULT Xe_EditBase::OnEm_GetLimitText(WPARAM, LPARAM) {
    return m_EditMode.m_Limit;
}

LRESULT Xe_EditBase::OnEm_SetReadOnly(WPARAM readOnly, LPARAM) {
    m_EditMode.m_ReadOnly = readOnly ? 1 : 0;
    Invalidate();
    return 1;
}

LRESULT Xe_EditBase::OnEm_SetPasswordChar(WPARAM c, LPARAM) {
    m_DrawMode.m_PasswordChar = (WCHAR)c;
    Invalidate();
    return 0;
}

LRESULT Xe_EditBase::OnEm_GetPasswordChar(WPARAM, LPARAM) {
    return m_DrawMode.m_PasswordChar;
}

LRESULT Xe_EditBase::OnEm_SetMargins(WPARAM which, LPARAM margins) {
    // The margins are held in the order left, top, right, bottom, so 0 and 2 are the sides. A side
    // whose flag is missing keeps its value: EC_LEFTMARGIN with MAKELONG(4, 9) sets the left one
    // to 4 and ignores the 9.
    if (which & EC_LEFTMARGIN) m_VScreen.m_Margin[0] = LOWORD(margins);
    if (which & EC_RIGHTMARGIN) m_VScreen.m_Margin[2] = HIWORD(margins);
    return 0;
}

LRESULT Xe_EditBase::OnEm_GetMargins(WPARAM, LPARAM) {
    return (LRESULT)MAKELONG((WORD)m_VScreen.m_Margin[0], (WORD)m_VScreen.m_Margin[2]);
}

// The lParam points to four ints, taken as margins in the order left, top, right, bottom and not
// as a rectangle in the window. Scroll view and caret follow at once, but no repaint is asked for
// here; OnEm_SetRect adds that.
LRESULT Xe_EditBase::OnEm_SetRectNP(WPARAM, LPARAM margins) {
    if (!margins) return 0;
    const int* m = (const int*)margins;
    for (int i = 0; i < 4; ++i) m_VScreen.m_Margin[i] = m[i];
    m_VScreen.ResetScroll();
    ResetCaretPos(0);
    return 0;
}

LRESULT Xe_EditBase::OnEm_SetRect(WPARAM w, LPARAM margins) {
    if (!margins) return 0;
    OnEm_SetRectNP(w, margins);
    Invalidate(TRUE);
    return 0;
}

// Gives the area the text is edited in, not the four margins, so what is read here cannot be sent
// back with EM_SETRECT unchanged.
LRESULT Xe_EditBase::OnEm_GetRect(WPARAM, LPARAM rect) {
    if (rect) *(RECT*)rect = GetEditArea();
    return 0;
}

// ---- Lines -----------------------------------------------------------------------------------

LRESULT Xe_EditBase::OnEm_GetLineCount(WPARAM, LPARAM) {
    return GetLineCount();
}

LRESULT Xe_EditBase::OnEm_LineIndex(WPARAM line, LPARAM) {
    if (!m_EditMode.m_MultiLine) return 0;
    int l = (int)(INT_PTR)line;
    // A line of -1 means the line the anchor is on, here and in OnEm_LineLength and OnEm_GetLine.
    if (l == -1) l = m_Buffer.m_Anchor.m_Line;
    return Xe_Index::BuffIdxFromLineIdx(m_Buffer.m_Text, l, 0);
}

// The wParam is a line number, not the character position that the standard EM_LINELENGTH takes. A
// single-line window answers with the length of its whole text and ignores the number.
LRESULT Xe_EditBase::OnEm_LineLength(WPARAM line, LPARAM) {
    if (!m_EditMode.m_MultiLine) return m_Buffer.m_Text.GetLength();
    int l = (int)(INT_PTR)line;
    if (l == -1) l = m_Buffer.m_Anchor.m_Line;
    Xe_Index i;
    i.SetLineIdx(m_Buffer.m_Text, l, 0, 1);
    return i.m_LineEnd - i.m_LineBegin;
}

LRESULT Xe_EditBase::OnEm_LineFromChar(WPARAM pos, LPARAM) {
    if (!m_EditMode.m_MultiLine) return 0;
    int p = (int)(INT_PTR)pos;
    if (p == -1) p = m_Buffer.m_Anchor.m_BuffIdx;
    return Xe_Index::LineFromBuffIdx(m_Buffer.m_Text, p);
}

LRESULT Xe_EditBase::OnEm_GetLine(WPARAM line, LPARAM buffer) {
    if (!buffer) return 0;
    WCHAR* out = (WCHAR*)buffer;
    // The sender puts the buffer's size in units, terminator included, into its first word. It has
    // to be read before anything is written, as the text goes over the same place.
    const int size = (int)*(WORD*)out;
    int l = (int)(INT_PTR)line;
    if (!m_EditMode.m_MultiLine)
        l = 0;
    else if (l == -1)
        l = m_Buffer.m_Anchor.m_Line;
    if (size <= 0) {
        // Even with a stated size of 0 the buffer had room for the word holding that size, so the
        // terminator fits there.
        out[0] = 0;
        return 0;
    }
    const Xe_WString text = GetLine(l);
    // One unit is kept for the terminator: a size of 5 and a line of 8 units give 4 units, a zero
    // and the answer 4.
    const int n = std::min(text.GetLength(), size - 1);
    if (n) std::memcpy(out, (const WCHAR*)text, (size_t)n * sizeof(WCHAR));
    out[n] = 0;
    return n;
}

// ---- Scrolling ---------------------------------------------------------------------------------

LRESULT Xe_EditBase::OnEm_GetFirstVisibleLine(WPARAM, LPARAM) {
    if (!m_EditMode.m_MultiLine) return 0;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(m_hWnd, SB_VERT, &si)) return 0;
    // Counted from the start of the scroll range, so the first line is 0 even when nMin is not. A
    // window without a vertical scroll bar answers 0 as well.
    return si.nPos - si.nMin;
}

LRESULT Xe_EditBase::OnEm_GetThumb(WPARAM, LPARAM) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(m_hWnd, SB_VERT, &si) || si.nMin >= si.nMax) return 0;
    return si.nPos;
}

// Moves the vertical scroll position by the lines in lParam; the character count in wParam is not
// used. The answer is 1 for a multi-line window even when there is no scroll bar to move.
LRESULT Xe_EditBase::OnEm_LineScroll(WPARAM, LPARAM lines) {
    if (!m_EditMode.m_MultiLine) return 0;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
    if (GetScrollInfo(m_hWnd, SB_VERT, &si)) {
        // The sum is made in 64 bits because any int may be sent: 5 plus 0x7fffffff would overflow
        // an int, but here it is simply cut to nMax.
        const long long pos = std::clamp((long long)si.nPos + (int)(INT_PTR)lines,
                                         (long long)si.nMin, (long long)si.nMax);
        SCROLLINFO set{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, (int)pos, 0};
        SetScrollInfo(m_hWnd, SB_VERT, &set, FALSE);
    }
    return 1;
}

LRESULT Xe_EditBase::OnEm_Scroll(WPARAM action, LPARAM) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(m_hWnd, SB_VERT, &si) || si.nMin >= si.nMax) return 0;
    int delta;
    switch (action) {
    case SB_LINEUP:
        delta = -1;
        break;
    case SB_LINEDOWN:
        delta = 1;
        break;
    case SB_PAGEUP:
        delta = -(int)si.nPage;
        break;
    case SB_PAGEDOWN:
        delta = (int)si.nPage;
        break;
    default:
        // Thumb movements and other actions have no step of their own here, so they leave the
        // position alone and answer 0.
        return 0;
    }
    const int pos = std::clamp(si.nPos + delta, si.nMin, si.nMax);
    SCROLLINFO set{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(m_hWnd, SB_VERT, &set, TRUE);
    // The low word holds the lines really moved, after the clamp, and the high word 1 says the
    // message was handled. From position 3 in a range starting at 0, a page up of 10 stops at 0:
    // the move is -3, its low word 0xFFFD and the answer 0x1FFFD.
    return 0x10000 + (LRESULT)(WORD)(short)(pos - si.nPos);
}

LRESULT Xe_EditBase::OnEm_PosFromChar(WPARAM pos, LPARAM) {
    int p = (int)(INT_PTR)pos;
    if (p == -1) p = m_Buffer.m_Anchor.m_BuffIdx;
    Xe_Index i;
    SetBuffIdx(i, p);
    // The const cast leaves PosFromChar(UINT) out of the choice, as that member is not const. It
    // would send EM_POSFROMCHAR and lead straight back into this handler. The position found is
    // then turned from view into window coordinates.
    const POINT pt = m_VScreen.VPosToWPos(static_cast<const Xe_EditBase*>(this)->PosFromChar(i));
    return (LRESULT)MAKELONG((WORD)pt.x, (WORD)pt.y);
}

LRESULT Xe_EditBase::OnEm_CharFromPos(WPARAM, LPARAM point) {
    // The words are widened as signed numbers, so a point left of or above the window, as during a
    // drag, stays negative.
    const POINT pt{(short)LOWORD(point), (short)HIWORD(point)};
    const Xe_Index i = GetCharFromPos(m_VScreen.WPosToVPos(pt));
    // The low word is the character position and the high word its line, each cut to 16 bits.
    return (LRESULT)MAKELONG((WORD)i.m_BuffIdx, (WORD)i.m_Line);
}

// Answers 0 for the messages the table sends here, which keeps them from the default procedure.
// GetHandle therefore returns null, and SetHandle changes nothing.
LRESULT Xe_EditBase::OnEm_Nothing(WPARAM, LPARAM) {
    return 0;
}

// No line ends are put in or taken out; the flag is just echoed as the answer.
LRESULT Xe_EditBase::OnEm_FmtLines(WPARAM addEol, LPARAM) {
    return (LRESULT)addEol;
}

// ---- Private messages
// ------------------------------------------------------------------------------

LRESULT Xe_EditBase::OnXeEm_SetAlign(WPARAM align, LPARAM) {
    // The low four bits choose the horizontal style, 1 for centre and 2 for right, while any other
    // value leaves both bits off and so means left. The whole value is stored: 0x12 gives ES_RIGHT
    // and is read back by XEEM_GETALIGN as 0x12.
    const int a = (int)align;
    DWORD style = GetStyle() & ~(DWORD)(ES_CENTER | ES_RIGHT);
    if ((a & 0x0F) == 1)
        style |= ES_CENTER;
    else if ((a & 0x0F) == 2)
        style |= ES_RIGHT;
    // Both copies are set before the style is written, because SetWindowLongW brings
    // WM_STYLECHANGED, and OnStyleChanged resets the scroll view before that call returns.
    m_DrawMode.m_Align = a;
    m_VScreen.m_Align = a;
    SetWindowLongW(m_hWnd, GWL_STYLE, (LONG)style);
    return 0;
}

LRESULT Xe_EditBase::OnXeEm_GetAlign(WPARAM, LPARAM) {
    return m_DrawMode.m_Align;
}

LRESULT Xe_EditBase::OnXeEm_SetImeMode(WPARAM conversion, LPARAM sentence) {
    // The mode is remembered first, so that without an input context the request still succeeds
    // and OnXeEm_GetImeMode can report it. With a context, the input method is opened or closed
    // according to IME_CMODE_NATIVE before the conversion mode is set.
    m_ImeConversion = (DWORD)conversion;
    m_ImeSentence = (DWORD)sentence;
    if (!m_hIMC) return 1;
    ImmSetOpenStatus(m_hIMC, (m_ImeConversion & IME_CMODE_NATIVE) ? TRUE : FALSE);
    return ImmSetConversionStatus(m_hIMC, m_ImeConversion, m_ImeSentence);
}

LRESULT Xe_EditBase::OnXeEm_GetImeMode(WPARAM pConversion, LPARAM pSentence) {
    if (!pConversion || !pSentence) return 0;
    DWORD* c = (DWORD*)pConversion;
    DWORD* s = (DWORD*)pSentence;
    // A live context is asked directly, so a mode the user has switched since the last
    // XEEM_SETIMEMODE is the one reported. Both pointers are required, even by a caller who wants
    // one value.
    if (m_hIMC) return ImmGetConversionStatus(m_hIMC, c, s);
    *c = m_ImeConversion;
    *s = m_ImeSentence;
    return 1;
}

// ---- Programming interface
// ------------------------------------------------------------------------

void Xe_EditBase::SetSel(int start, int end, BOOL noScroll) {
    SendMessage(EM_SETSEL, (WPARAM)(INT_PTR)start, (LPARAM)end);
    if (!noScroll) SendMessage(EM_SCROLLCARET);
}

// Each half is widened as a signed word, so -1 keeps its meaning: 0xFFFF0000 is start 0 and end
// -1, the whole text. Positions above 32767 need the overload with two ints.
void Xe_EditBase::SetSel(DWORD packed, BOOL noScroll) {
    SetSel((short)LOWORD(packed), (short)HIWORD(packed), noScroll);
}

// Each end has 16 bits in this packed form; the overload with two references carries longer
// positions whole.
DWORD Xe_EditBase::GetSel() {
    return (DWORD)SendMessage(EM_GETSEL);
}

void Xe_EditBase::GetSel(int& start, int& end) {
    // The handler writes DWORDs through the pointers, so locals of that type receive them before
    // they become ints.
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    start = (int)s;
    end = (int)e;
}

void Xe_EditBase::ReplaceSel(const WCHAR* text, BOOL canUndo) {
    SendMessage(EM_REPLACESEL, (WPARAM)canUndo, (LPARAM)text);
}

void Xe_EditBase::LimitText(int limit) {
    SendMessage(EM_LIMITTEXT, (WPARAM)limit, 0);
}

void Xe_EditBase::SetLimitText(int limit, int inCharacters) {
    SendMessage(EM_LIMITTEXT, (WPARAM)limit, (LPARAM)inCharacters);
}

int Xe_EditBase::GetLimitText() {
    return (int)SendMessage(EM_GETLIMITTEXT);
}
BOOL Xe_EditBase::CanUndo() {
    return (BOOL)SendMessage(EM_CANUNDO);
}
void Xe_EditBase::EmptyUndoBuffer() {
    SendMessage(EM_EMPTYUNDOBUFFER);
}
BOOL Xe_EditBase::Undo() {
    return (BOOL)SendMessage(EM_UNDO);
}
BOOL Xe_EditBase::GetModify() {
    return (BOOL)SendMessage(EM_GETMODIFY);
}
void Xe_EditBase::SetModify(BOOL modified) {
    SendMessage(EM_SETMODIFY, (WPARAM)modified);
}
BOOL Xe_EditBase::SetReadOnly(BOOL readOnly) {
    return (BOOL)SendMessage(EM_SETREADONLY, (WPARAM)readOnly);
}
WCHAR Xe_EditBase::GetPasswordChar() {
    return (WCHAR)SendMessage(EM_GETPASSWORDCHAR);
}
void Xe_EditBase::SetPasswordChar(WCHAR c) {
    SendMessage(EM_SETPASSWORDCHAR, (WPARAM)c);
}
int Xe_EditBase::GetFirstVisibleLine() {
    return (int)SendMessage(EM_GETFIRSTVISIBLELINE);
}
BOOL Xe_EditBase::FmtLines(BOOL addEol) {
    return (BOOL)SendMessage(EM_FMTLINES, (WPARAM)addEol);
}
HANDLE Xe_EditBase::GetHandle() {
    return (HANDLE)SendMessage(EM_GETHANDLE);
}
void Xe_EditBase::SetHandle(HANDLE handle) {
    SendMessage(EM_SETHANDLE, (WPARAM)handle);
}
// The cast through INT_PTR lets -1 reach the handler as -1, where it stands for the anchor's
// position; LineIndex and LineLength pass a line of -1 the same way.
int Xe_EditBase::LineFromChar(int pos) {
    return (int)SendMessage(EM_LINEFROMCHAR, (WPARAM)(INT_PTR)pos);
}
int Xe_EditBase::LineIndex(int line) {
    return (int)SendMessage(EM_LINEINDEX, (WPARAM)(INT_PTR)line);
}
int Xe_EditBase::LineLength(int line) {
    return (int)SendMessage(EM_LINELENGTH, (WPARAM)(INT_PTR)line);
}
DWORD Xe_EditBase::GetMargins() {
    return (DWORD)SendMessage(EM_GETMARGINS);
}
void Xe_EditBase::GetRect(LPRECT rect) {
    SendMessage(EM_GETRECT, 0, (LPARAM)rect);
}

// Sends both flags, so the two sides are set together; each value has to fit in 16 bits.
void Xe_EditBase::SetMargins(UINT left, UINT right) {
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                (LPARAM)MAKELONG((WORD)left, (WORD)right));
}

void Xe_EditBase::SetRect(int left, int top, int right, int bottom) {
    // A local array is enough because SendMessage returns after the handler has copied the four
    // values.
    int m[4] = {left, top, right, bottom};
    SendMessage(EM_SETRECT, 0, (LPARAM)m);
}

void Xe_EditBase::SetRectNP(int left, int top, int right, int bottom) {
    int m[4] = {left, top, right, bottom};
    SendMessage(XEEM_SETRECTNP, 0, (LPARAM)m);
}

void Xe_EditBase::LineScroll(int lines, int chars) {
    SendMessage(EM_LINESCROLL, (WPARAM)(INT_PTR)chars, (LPARAM)lines);
}

// The caller must already have put the buffer's size into its first word, as OnEm_GetLine reads it
// from there. The overload with a size does this itself.
int Xe_EditBase::GetLine(int line, LPWSTR buffer) {
    return (int)SendMessage(EM_GETLINE, (WPARAM)(INT_PTR)line, (LPARAM)buffer);
}

// The size counts units including the terminator and has to fit in 16 bits, since it travels in
// the buffer's first word.
int Xe_EditBase::GetLine(int line, LPWSTR buffer, int size) {
    if (!buffer) return 0;
    *(WORD*)buffer = (WORD)size;
    return GetLine(line, buffer);
}

POINT Xe_EditBase::PosFromChar(UINT pos) {
    const DWORD v = (DWORD)SendMessage(EM_POSFROMCHAR, (WPARAM)pos);
    return POINT{(LONG)LOWORD(v), (LONG)HIWORD(v)};
}

// The result is packed as OnEm_CharFromPos builds it, so a caller takes the position from the low
// word and the line from the high one.
int Xe_EditBase::CharFromPos(POINT pt) {
    return (int)SendMessage(EM_CHARFROMPOS, 0, (LPARAM)MAKELONG((WORD)pt.x, (WORD)pt.y));
}

void Xe_EditBase::Cut() {
    SendMessage(WM_CUT);
}
void Xe_EditBase::Copy() {
    SendMessage(WM_COPY);
}
void Xe_EditBase::Paste() {
    SendMessage(WM_PASTE);
}
void Xe_EditBase::Clear() {
    SendMessage(WM_CLEAR);
}
void Xe_EditBase::SetAlign(int align) {
    SendMessage(XEEM_SETALIGN, (WPARAM)align);
}
int Xe_EditBase::GetAlign() {
    return (int)SendMessage(XEEM_GETALIGN);
}

BOOL Xe_EditBase::SetImeMode(DWORD conversion, DWORD sentence) {
    return (BOOL)SendMessage(XEEM_SETIMEMODE, (WPARAM)conversion, (LPARAM)sentence);
}

BOOL Xe_EditBase::GetImeMode(DWORD* conversion, DWORD* sentence) {
    return (BOOL)SendMessage(XEEM_GETIMEMODE, (WPARAM)conversion, (LPARAM)sentence);
}

int Xe_EditBase::GetRemoveCRLF() {
    return (int)SendMessage(XEEM_GETREMOVECRLF);
}

// The tab stop members send no message and keep no stops; the two taking arguments report TRUE,
// although EM_SETTABSTOPS itself is answered with 0.
void Xe_EditBase::SetTabStops() {}
BOOL Xe_EditBase::SetTabStops(int) {
    return TRUE;
}
BOOL Xe_EditBase::SetTabStops(int, const int*) {
    return TRUE;
}
