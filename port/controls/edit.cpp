// The edit control, single-line and multi-line.
//
// Text is kept as given; a multi-line edit breaks its lines at CR LF and at a lone
// LF. It wraps its lines at the formatting rectangle's width unless it scrolls
// horizontally (ES_AUTOHSCROLL or WS_HSCROLL): a line breaks after the last run of
// blanks that fits (the blanks stay at its end), or after the last character that
// fits when a word alone is wider (at least one character per line). The caret and
// the selection ends never stand inside a CR LF pair or a surrogate pair.
//
// Geometry (open on Windows; the tests draw the same): the formatting rectangle is
// the client area less the left and right margins (0 until EM_SETMARGINS;
// EC_USEFONTINFO gives half the font's average character width), unless
// EM_SETRECT set one, which holds until the control is resized. Line n stands at
// the rectangle's top plus (n - first visible line) × the font's height; a line's
// text starts at the rectangle's left, moved right by the room left over for
// ES_RIGHT, by half of it for ES_CENTER, and left by the horizontal scroll
// position. Tabs stop every 32 dialog units (8 average character widths) unless
// EM_SETTABSTOPS says otherwise. Painting fills the client area with the
// WM_CTLCOLOREDIT brush (WM_CTLCOLORSTATIC when read-only or disabled) and draws
// each tab-free run with DrawTextW in the device context's text colour (grey when
// disabled); the selection, shown while focused or with ES_NOHIDESEL, is filled
// with COLOR_HIGHLIGHT and its text drawn in COLOR_HIGHLIGHTTEXT. When the caret
// leaves the view sideways, the view moves so that it stands a quarter of the
// width inside.
//
// Input that does not fit is refused and reported with EN_MAXTEXT: past the limit
// (EM_LIMITTEXT, 32767 at first) the inserted text is cut; a single-line edit
// without ES_AUTOHSCROLL takes no text wider than its rectangle, a multi-line one
// without ES_AUTOVSCROLL or WS_VSCROLL no more lines than it shows. Text pasted or
// replaced into a single-line edit keeps its first line only. A change sends
// EN_UPDATE, then EN_CHANGE (WM_SETTEXT of a multi-line edit sends neither).
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <xeport/clipboard.h>
#include <xeport/editctl.h>
#include <xeport/globalmem.h>
#include <xeport/locale.h>
#include <xeport/menu.h>
#include <xeport/module.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>

#include "port/controls/classes.h"
#include "port/controls/ctlcommon.h"

namespace xeport::controls {

namespace {

// Counted in UTF-16 units. Replace holds insertions to it, but WM_SETTEXT and Undo store their
// text without consulting it, so the text can already be longer than the limit.
const int kDefaultLimit = 32767;
const int kDefaultTabUnits = 32;

// Offsets into Edit::text, good only while linesValid holds. In a multi-line edit "a\r\nbc" gives
// {0, 1, 3} and {3, 2, 5}; at a soft break next equals start + length.
struct Line {
    int start;  // first character
    int length; // characters shown (the break not counted)
    int next;   // start of the next line (after a CR LF or LF, or at a soft break)
};

// All that one control knows, held by the window and reached through StateOf. The lines are
// derived from the text, font, style, tab stops, password character and formatting rectangle:
// whoever changes one of these calls Invalidate and then Refresh, or Changed when it is the text.
// Positions are UTF-16 offsets into text, not character counts.
struct Edit {
    std::u16string text;
    // The end of the selection that stays put while the caret moves. It may lie after the caret,
    // so ranges are read through SelMin and SelMax; equal values mean that nothing is selected.
    int anchor = 0;
    int caret = 0;
    int limit = kDefaultLimit;
    bool modified = false;
    bool focus = false;
    bool selecting = false; // dragging with the left button
    WCHAR password = 0;
    HFONT font = nullptr;
    int marginLeft = 0;
    int marginRight = 0;
    // While set, FormatRect answers rect just as it was given and the margins have no effect.
    bool rectSet = false;
    RECT rect{};
    // An index into lines. It may be out of range for a moment after a change; Refresh clamps it
    // before the scroll bars and the caret use it.
    int firstLine = 0;
    int xOffset = 0;
    // Wheel movement that has not yet added up to a whole notch, with its sign.
    int wheelRest = 0;
    int wantX = -1; // the column kept over vertical moves, in pixels
    std::vector<Line> lines;
    bool linesValid = false;
    // These two are stand-by values until Metrics has read the font. Both serve as divisors or
    // steps, so they must stay above zero.
    int lineHeight = 16;
    int aveChar = 8;
    std::vector<int> tabStops; // dialog units; empty: every kDefaultTabUnits
    // One level of undo: what the text was before the last change.
    bool canUndo = false;
    std::u16string undoText;
    int undoAnchor = 0;
    int undoCaret = 0;
    bool typing = false; // the last change was typing that the next may join
    LONG_PTR wordBreak = 0;
    LRESULT imeStatus = 0;
    DWORD bars = 0; // WS_HSCROLL and WS_VSCROLL as made: a bar not needed hides, not goes
};

// The style, with the scroll bars the edit was made with.
DWORD Style(HWND h) {
    DWORD s = (DWORD)GetWindowLongW(h, GWL_STYLE);
    // If the window's own style loses a scroll bar bit, the edit still behaves as it was made;
    // otherwise a WS_HSCROLL edit would suddenly begin to wrap and lose its sideways scrolling.
    if (const Edit* e = StateOf<Edit>(h)) s |= e->bars;
    return s;
}

bool Multi(DWORD s) {
    return (s & ES_MULTILINE) != 0;
}

bool ReadOnly(DWORD s) {
    return (s & ES_READONLY) != 0;
}

// Wrapping and sideways scrolling exclude each other: in a multi-line edit exactly one of Wraps
// and ScrollsSideways holds. A single-line edit never wraps, though it may do neither.
bool Wraps(DWORD s) {
    return Multi(s) && !(s & (ES_AUTOHSCROLL | WS_HSCROLL));
}

bool ScrollsSideways(DWORD s) {
    return (s & (ES_AUTOHSCROLL | WS_HSCROLL)) != 0;
}

bool IsHigh(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLow(WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool IsBlank(WCHAR c) {
    return c == u' ' || c == u'\t';
}

// A DC of the control with its font, for measuring.
class Meter : public MeasureDC {
public:
    Meter(HWND h, const Edit* e) : MeasureDC(h, e->font) {}
};

// The tab stop after x, where x is counted from the start of the measured text. The answer is
// greater than x in each branch, so a tab always has some width. With 8-pixel average characters
// and no stops set, the step is 64: x = 10 gives 64 and x = 64 gives 128.
int NextTab(const Edit* e, int x) {
    // Four dialog units make one average character width, so 32 units at 7 pixels are 56. The
    // minimum of 1 keeps a tiny stop from becoming a zero step, by which the code below divides.
    auto px = [&](int units) { return std::max(1, units * e->aveChar / 4); };
    if (e->tabStops.empty()) {
        const int step = px(kDefaultTabUnits);
        return (x / step + 1) * step;
    }
    for (int stop : e->tabStops)
        if (px(stop) > x) return px(stop);
    // A single stop is an interval that repeats. One stop of 16 units at 8 pixels is 32, so x = 40
    // goes on to 64.
    if (e->tabStops.size() == 1) {
        const int step = px(e->tabStops[0]);
        return (x / step + 1) * step;
    }
    return x + e->aveChar; // past the last stop: one character on
}

// x[i] is the left of character i of s (x[n] its width), tabs expanded; a password
// edit shows its own character for each.
void Positions(HDC dc, const Edit* e, const WCHAR* s, int n, std::vector<int>& x) {
    // One entry more than there are characters, zeroed first: x.back() is then valid, and 0, for
    // an empty text or when no device context was had. Callers read it without a check.
    x.assign((size_t)n + 1, 0);
    if (n <= 0 || !dc) return;
    std::vector<int> dx;
    // Taken before the tab handling, so a tab in a password is as wide as any other character and
    // the widths give nothing away about it.
    if (e->password) {
        SIZE one{};
        GetTextExtentPoint32W(dc, &e->password, 1, &one);
        for (int i = 0; i < n; ++i) x[(size_t)i + 1] = x[(size_t)i] + one.cx;
        return;
    }
    int i = 0, cur = 0;
    while (i < n) {
        if (s[i] == u'\t') {
            cur = NextTab(e, cur);
            x[(size_t)++i] = cur;
            continue;
        }
        int j = i;
        while (j < n && s[j] != u'\t') ++j;
        dx.resize((size_t)(j - i));
        SIZE size{};
        // Measures the tab-free run in one call. dx[k] is the extent from the run's start through
        // its character k, hence the added cur: a run starting at 64 with extents 7 and 15 puts
        // its character ends at 71 and 79.
        GetTextExtentExPointW(dc, s + i, j - i, INT_MAX, nullptr, dx.data(), &size);
        for (int k = 0; k < j - i; ++k) x[(size_t)(i + k + 1)] = cur + dx[(size_t)k];
        cur = x[(size_t)j];
        i = j;
    }
}

// The area that layout, hit testing and painting share, in client coordinates. All of them must
// take it from here or text and caret would drift apart.
RECT FormatRect(HWND h, const Edit* e) {
    if (e->rectSet) return e->rect;
    RECT r;
    GetClientRect(h, &r);
    r.left += e->marginLeft;
    r.right -= e->marginRight;
    // Margins wider than the client area leave an empty rectangle, never a negative width.
    if (r.right < r.left) r.right = r.left;
    return r;
}

// Counts whole lines only: a height of 50 with 16-pixel lines shows 3. The answer is at least 1,
// so paging always moves and a very low control still has a line to show the caret on.
int VisibleLines(HWND h, const Edit* e) {
    const RECT r = FormatRect(h, e);
    return std::max(1, (int)(r.bottom - r.top) / e->lineHeight);
}

// Reads the line height and average width from the font, and keeps the former values when there is
// no device context or the call fails. It does not touch the layout, so a caller with lines
// already broken must invalidate them itself.
void Metrics(HWND h, Edit* e) {
    Meter m(h, e);
    TEXTMETRICW tm{};
    if (m.dc() && GetTextMetricsW(m.dc(), &tm)) {
        e->lineHeight = std::max(1, (int)tm.tmHeight);
        e->aveChar = std::max(1, (int)tm.tmAveCharWidth);
    }
}

// Breaks the text into lines: one line for a single-line edit.
void Layout(HWND h, Edit* e) {
    // The result is kept until Invalidate, so methods may call this freely before they read lines.
    // Afterwards there is at least one line, the first starts at 0 and the starts ascend, which
    // the search in LineOf relies on.
    if (e->linesValid) return;
    e->lines.clear();
    const DWORD style = Style(h);
    const std::u16string& t = e->text;
    const int n = (int)t.size();
    if (!Multi(style)) {
        // Break characters that came in through WM_SETTEXT are ordinary characters of this one
        // line.
        e->lines.push_back(Line{0, n, n});
        e->linesValid = true;
        return;
    }
    const bool wrap = Wraps(style);
    const RECT fr = FormatRect(h, e);
    const int width = fr.right - fr.left;
    Meter m(h, e);
    std::vector<int> x;
    int at = 0;
    while (true) {
        int end = at;
        // Finds the end of the paragraph. A CR without an LF after it does not end one and stays
        // in the line's text.
        while (end < n && t[(size_t)end] != u'\n' &&
               !(t[(size_t)end] == u'\r' && end + 1 < n && t[(size_t)end + 1] == u'\n'))
            ++end;
        // The units the break takes: 0 at the end of the text, 2 for CR LF, 1 for a lone LF.
        const int breakLen = end >= n ? 0 : (t[(size_t)end] == u'\r' ? 2 : 1);
        if (!wrap) {
            e->lines.push_back(Line{at, end - at, end + breakLen});
        } else {
            // Wrap the paragraph [at, end) at the width.
            Positions(m.dc(), e, t.data() + at, end - at, x);
            int s = at;
            while (true) {
                // The paragraph is measured once; the width of a piece that starts at s is the
                // difference of two entries, so base is taken off below.
                const int base = x[(size_t)(s - at)];
                int fit = s;
                while (fit < end && x[(size_t)(fit + 1 - at)] - base <= width) ++fit;
                if (fit >= end) {
                    e->lines.push_back(Line{s, end - s, end + breakLen});
                    break;
                }
                // The blanks after the last word that fits stay on this line.
                int cut = fit;
                while (cut < end && IsBlank(t[(size_t)cut])) ++cut;
                // No blank follows the part that fits, so the break falls inside a word: go back
                // to just after the last blank, or cut the word when the line has none. With
                // 10-pixel characters and a width of 50, "ab cdef" has fit = 5, goes back to 3 and
                // gives "ab " and "cdef".
                if (cut == fit) {
                    int back = fit;
                    while (back > s && !IsBlank(t[(size_t)back - 1])) --back;
                    cut = back > s ? back : fit;
                }
                // Even a rectangle too narrow for one character takes one unit per line; without
                // this s would not advance and the loop would not end.
                if (cut <= s) cut = s + 1;
                // Moves the break from the middle of a surrogate pair to before it, provided that
                // something remains on this line, so that s still advances.
                if (cut < end && IsLow(t[(size_t)cut]) && cut - 1 > s && IsHigh(t[(size_t)cut - 1]))
                    --cut;
                // The trailing blanks may have carried the cut to the paragraph's end. The line
                // then takes the hard break itself; a soft break here would leave an empty line
                // after it.
                if (cut >= end) {
                    e->lines.push_back(Line{s, end - s, end + breakLen});
                    break;
                }
                e->lines.push_back(Line{s, cut - s, cut});
                s = cut;
            }
        }
        if (end >= n) break;
        at = end + breakLen;
        // A text that ends in a break has an empty last line for the caret to stand on: "a\r\n"
        // gives {0, 1, 3} and {3, 0, 3}.
        if (at >= n) {
            e->lines.push_back(Line{n, 0, n});
            break;
        }
    }
    if (e->lines.empty()) e->lines.push_back(Line{0, 0, 0});
    e->linesValid = true;
}

// Marks the line breaks as stale and nothing more: Layout rebuilds them when next asked, and
// repainting is left to Refresh.
void Invalidate(Edit* e) {
    e->linesValid = false;
}

int LineOf(HWND h, Edit* e, int pos) {
    Layout(h, e);
    const auto& L = e->lines;
    // The last line whose start is at or before pos.
    int lo = 0, hi = (int)L.size() - 1;
    while (lo < hi) {
        // Rounds up, since the first branch sets lo to mid: with lo = 0 and hi = 1 a middle
        // rounded down would be 0 again and the loop would not end. A position at a soft break
        // belongs to the later line, whose start it is.
        const int mid = (lo + hi + 1) / 2;
        if (L[(size_t)mid].start <= pos)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// Positions of a line's characters, in content coordinates (alignment and scroll
// not applied).
void LinePositions(HWND h, Edit* e, int line, std::vector<int>& x) {
    // The line must be a valid index. x gets one entry more than the line has characters, the
    // break not among them, so x.back() is the line's width.
    Layout(h, e);
    const Line& l = e->lines[(size_t)line];
    Meter m(h, e);
    Positions(m.dc(), e, e->text.data() + l.start, l.length, x);
}

// How far a line moves right for its alignment. In a rectangle 100 wide, a line of 60 moves by 40
// for ES_RIGHT and by 20 for ES_CENTER. A line that fills or exceeds the width starts at the left,
// so scrolling can reach all of it.
int AlignOffset(HWND h, Edit* e, int lineWidth) {
    const DWORD style = Style(h);
    const RECT fr = FormatRect(h, e);
    const int room = (fr.right - fr.left) - lineWidth;
    if (room <= 0) return 0;
    if (style & ES_RIGHT) return room;
    if (style & ES_CENTER) return room / 2;
    return 0;
}

// Where a position shows, in client coordinates (the caret's left and the line's top).
POINT PosToPoint(HWND h, Edit* e, int pos) {
    const int line = LineOf(h, e, pos);
    std::vector<int> x;
    LinePositions(h, e, line, x);
    const Line& l = e->lines[(size_t)line];
    // A position within the line's break is past its shown characters, so it is placed at the end
    // of the text.
    const int i = std::clamp(pos - l.start, 0, l.length);
    const RECT fr = FormatRect(h, e);
    POINT p;
    p.x = fr.left + AlignOffset(h, e, x.back()) + x[(size_t)i] - e->xOffset;
    // Lines outside the view give coordinates above or below the rectangle; callers must be ready
    // for negative values.
    p.y = fr.top + (line - e->firstLine) * e->lineHeight;
    return p;
}

// The position nearest to a client point (between the two characters it falls on).
int PointToPos(HWND h, Edit* e, POINT pt, int* lineOut = nullptr) {
    Layout(h, e);
    const RECT fr = FormatRect(h, e);
    int line = e->firstLine + (pt.y - fr.top) / e->lineHeight;
    // Integer division rounds towards zero, so points above the rectangle need their own count.
    // With 16-pixel lines, 1 to 16 pixels above is the line before the first visible one, and 17
    // pixels above the one before that. Dragging out of the top relies on this.
    if (pt.y < fr.top) line = e->firstLine - 1 - (fr.top - pt.y - 1) / e->lineHeight;
    line = std::clamp(line, 0, (int)e->lines.size() - 1);
    std::vector<int> x;
    LinePositions(h, e, line, x);
    const Line& l = e->lines[(size_t)line];
    const int cx = pt.x - fr.left - AlignOffset(h, e, x.back()) + e->xOffset;
    // Walks to the first character whose middle is not left of the point. For a character from 10
    // to 20, a point at 15 gives the position before it and 16 the one after.
    int i = 0;
    while (i < l.length && (x[(size_t)i] + x[(size_t)i + 1]) / 2 < cx) ++i;
    if (lineOut) *lineOut = line;
    int pos = l.start + i;
    const std::u16string& t = e->text;
    // A surrogate pair can have a middle between its halves too, so step back to its start.
    // EM_CHARFROMPOS answers this position without passing it through Snap.
    if (pos > 0 && pos < (int)t.size() && IsLow(t[(size_t)pos]) && IsHigh(t[(size_t)pos - 1]))
        --pos;
    return pos;
}

// Keeps a position off the middle of a CR LF or a surrogate pair.
int Snap(const std::u16string& t, int pos) {
    // Takes any number, then moves towards the start when it falls inside a pair: in "a\r\nb"
    // position 2 becomes 1, and 9 becomes 4.
    pos = std::clamp(pos, 0, (int)t.size());
    if (pos > 0 && pos < (int)t.size()) {
        if (t[(size_t)pos] == u'\n' && t[(size_t)pos - 1] == u'\r') return pos - 1;
        if (IsLow(t[(size_t)pos]) && IsHigh(t[(size_t)pos - 1])) return pos - 1;
    }
    return pos;
}

// One step to the right over a whole CR LF or surrogate pair, staying at the end of the text. With
// PrevPos it keeps the arrow keys and single deletions from splitting a pair, given a position
// that is not inside one.
int NextPos(const std::u16string& t, int pos) {
    const int n = (int)t.size();
    if (pos >= n) return n;
    if (t[(size_t)pos] == u'\r' && pos + 1 < n && t[(size_t)pos + 1] == u'\n') return pos + 2;
    if (IsHigh(t[(size_t)pos]) && pos + 1 < n && IsLow(t[(size_t)pos + 1])) return pos + 2;
    return pos + 1;
}

int PrevPos(const std::u16string& t, int pos) {
    if (pos <= 0) return 0;
    if (pos >= 2 && t[(size_t)pos - 1] == u'\n' && t[(size_t)pos - 2] == u'\r') return pos - 2;
    if (pos >= 2 && IsLow(t[(size_t)pos - 1]) && IsHigh(t[(size_t)pos - 2])) return pos - 2;
    return pos - 1;
}

bool IsWordChar(WCHAR c) {
    return !IsBlank(c) && c != u'\r' && c != u'\n';
}

// Skips blanks and line breaks first and then the word before them, so it lands on a word's start:
// in "ab  cd" 6 goes to 4, and 4 goes to 0.
int WordLeft(const std::u16string& t, int pos) {
    while (pos > 0 && !IsWordChar(t[(size_t)pos - 1])) --pos;
    while (pos > 0 && IsWordChar(t[(size_t)pos - 1])) --pos;
    return pos;
}

// Skips the rest of the word and then the blanks after it, to reach the next word on the line: in
// "ab  cd" 0 goes to 4.
int WordRight(const std::u16string& t, int pos) {
    const int n = (int)t.size();
    while (pos < n && IsWordChar(t[(size_t)pos])) ++pos;
    while (pos < n && IsBlank(t[(size_t)pos])) ++pos;
    return pos;
}

int SelMin(const Edit* e) {
    return std::min(e->anchor, e->caret);
}

int SelMax(const Edit* e) {
    return std::max(e->anchor, e->caret);
}

// The greatest first line that still fills the view: 10 lines with 4 visible give 6. It is 0 when
// all lines fit.
int MaxFirstLine(HWND h, Edit* e) {
    Layout(h, e);
    return std::max(0, (int)e->lines.size() - VisibleLines(h, e));
}

// Measures every line on each call, so its cost grows with the text; for an edit with WS_HSCROLL
// each Refresh pays it through UpdateScrollBars.
int WidestLine(HWND h, Edit* e) {
    Layout(h, e);
    Meter m(h, e);
    std::vector<int> x;
    int widest = 0;
    for (const Line& l : e->lines) {
        Positions(m.dc(), e, e->text.data() + l.start, l.length, x);
        widest = std::max(widest, x.back());
    }
    return widest;
}

void UpdateScrollBars(HWND h, Edit* e) {
    const DWORD style = Style(h);
    if (!Multi(style)) return;
    if (style & WS_VSCROLL) {
        SCROLLINFO si{sizeof si, SIF_ALL | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
        // The scroll range includes its maximum. With 10 lines it is 0 to 9, and a page of 4 lets
        // the thumb go up to 9 - 4 + 1 = 6, the same as MaxFirstLine.
        si.nMax = (int)e->lines.size() - 1;
        si.nPage = (UINT)VisibleLines(h, e);
        si.nPos = e->firstLine;
        SetScrollInfo(h, SB_VERT, &si, TRUE);
    }
    if (style & WS_HSCROLL) {
        const RECT fr = FormatRect(h, e);
        SCROLLINFO si{sizeof si, SIF_ALL | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
        si.nMax = WidestLine(h, e);
        si.nPage = (UINT)std::max(0, (int)(fr.right - fr.left));
        si.nPos = e->xOffset;
        SetScrollInfo(h, SB_HORZ, &si, TRUE);
    }
}

void PlaceCaret(HWND h, Edit* e) {
    // The system caret is shared by the windows of a message queue, so without the focus this
    // could move the caret of another one.
    if (!e->focus) return;
    const POINT p = PosToPoint(h, e, e->caret);
    SetCaretPos(p.x, p.y);
}

// Brings the window in line with the state after any change. The order matters: the first line is
// clamped against the new layout, the scroll bars then show it, and the caret is placed last by
// it. The view is not moved to the caret; that is ScrollCaret's work.
void Refresh(HWND h, Edit* e) {
    Layout(h, e);
    e->firstLine = std::clamp(e->firstLine, 0, MaxFirstLine(h, e));
    UpdateScrollBars(h, e);
    InvalidateRect(h, nullptr, TRUE);
    PlaceCaret(h, e);
}

// Brings the caret into view.
void ScrollCaret(HWND h, Edit* e) {
    Layout(h, e);
    const DWORD style = Style(h);
    const int line = LineOf(h, e, e->caret);
    if (Multi(style)) {
        const int visible = VisibleLines(h, e);
        if (line < e->firstLine) e->firstLine = line;
        if (line >= e->firstLine + visible) e->firstLine = line - visible + 1;
    }
    if (ScrollsSideways(style)) {
        std::vector<int> x;
        LinePositions(h, e, line, x);
        const Line& l = e->lines[(size_t)line];
        const RECT fr = FormatRect(h, e);
        const int width = std::max(1, (int)(fr.right - fr.left));
        const int cx =
            AlignOffset(h, e, x.back()) + x[(size_t)std::clamp(e->caret - l.start, 0, l.length)];
        if (cx < e->xOffset) {
            // The caret went out on the left: show it a quarter of the width in, or from the
            // line's start if that is nearer.
            e->xOffset = std::max(0, cx - width / 4);
        } else if (cx > e->xOffset + width - 1) {
            const int least = cx - (width - 1);
            e->xOffset = std::max(least, std::min(least + width / 4, x.back() + 1 - width));
        }
    } else {
        // Such an edit does not scroll sideways, so an offset left from another style must go.
        e->xOffset = 0;
    }
}

// The common end of each text change. The old line breaks are dropped first, because ScrollCaret
// and Refresh lay the text out and would otherwise use offsets of the former text.
void Changed(HWND h, Edit* e, bool notify) {
    Invalidate(e);
    ScrollCaret(h, e);
    Refresh(h, e);
    if (!notify) return;
    NotifyCommand(h, EN_UPDATE);
    // The parent may destroy the control while it handles EN_UPDATE, and e with it. The pointer is
    // therefore compared and not read, and callers must not use e once Changed has notified.
    if (IsWindow(h) && StateOf<Edit>(h) == e) NotifyCommand(h, EN_CHANGE);
}

void SelectionMoved(HWND h, Edit* e) {
    ScrollCaret(h, e);
    Refresh(h, e);
}

// Must run before the text or the selection changes, as it records both for Undo.
void SaveUndo(Edit* e, bool typing) {
    // Typing "abc" in one go keeps the state from before the "a", so one undo removes all three.
    // Moving the caret, setting the selection or undoing clears e->typing and so begins a new
    // step.
    if (typing && e->typing && e->canUndo) return; // the typing joins the step before
    e->undoText = e->text;
    e->undoAnchor = e->anchor;
    e->undoCaret = e->caret;
    e->canUndo = true;
    e->typing = typing;
}

// The conversion works in place and keeps the number of units, so Replace can run it before it
// counts the text against the limit. With both styles set, upper case wins.
std::u16string CaseFiltered(DWORD style, std::u16string s) {
    if (!(style & (ES_UPPERCASE | ES_LOWERCASE)) || s.empty()) return s;
    if (style & ES_UPPERCASE)
        CharUpperBuffW(s.data(), (DWORD)s.size());
    else
        CharLowerBuffW(s.data(), (DWORD)s.size());
    return s;
}

// Height in lines and widest line of a text as this edit would lay it out, for the
// rules of edits that neither scroll nor grow.
bool Fits(HWND h, Edit* e, const std::u16string& text) {
    const DWORD style = Style(h);
    const bool wide = !Multi(style) && !(style & ES_AUTOHSCROLL);
    const bool tall = Multi(style) && !(style & (ES_AUTOVSCROLL | WS_VSCROLL));
    if (!wide && !tall) return true;
    // The new text is laid out in a separate state, so a refusal leaves the real one untouched. It
    // needs each field that Layout, FormatRect and Positions read; a new one used there must be
    // copied here as well.
    Edit probe;
    probe.text = text;
    probe.font = e->font;
    probe.password = e->password;
    probe.marginLeft = e->marginLeft;
    probe.marginRight = e->marginRight;
    probe.rectSet = e->rectSet;
    probe.rect = e->rect;
    probe.lineHeight = e->lineHeight;
    probe.aveChar = e->aveChar;
    probe.tabStops = e->tabStops;
    Layout(h, &probe);
    const RECT fr = FormatRect(h, e);
    // A single line always lays out as one line, so here its width decides; text exactly as wide
    // as the rectangle still fits.
    if (wide) {
        Meter m(h, e);
        std::vector<int> x;
        Positions(m.dc(), &probe, text.data(), (int)text.size(), x);
        return x.back() <= fr.right - fr.left;
    }
    return (int)probe.lines.size() <= VisibleLines(h, e);
}

// Replaces the selection with text. user: typed or pasted (refused when read-only,
// and held to the size rules); answers whether anything changed.
bool Replace(HWND h, Edit* e, std::u16string ins, bool user, bool undoable, bool typing) {
    const DWORD style = Style(h);
    // EM_REPLACESEL comes in with user false: it may change a read-only edit and is not held to
    // the size of the rectangle, but the limit below still applies to it.
    if (user && ReadOnly(style)) return false;
    if (!Multi(style)) {
        const size_t stop = ins.find_first_of(u"\r\n");
        if (stop != std::u16string::npos) ins.resize(stop);
    }
    ins = CaseFiltered(style, ins);
    const int a = SelMin(e), b = SelMax(e);
    bool full = false;
    // The selected text makes way, so it counts as room: limit 10, 8 units of text and 3 of them
    // selected leave 5. The result is negative when the text is already past the limit.
    const long long room = (long long)e->limit - ((long long)e->text.size() - (b - a));
    if ((long long)ins.size() > room) {
        size_t keep = room > 0 ? (size_t)room : 0;
        // The cut must not leave half a surrogate pair, nor, in the next line, a CR parted from
        // its LF; either pair is dropped whole.
        if (keep > 0 && keep < ins.size() && IsLow(ins[keep]) && IsHigh(ins[keep - 1])) --keep;
        if (keep > 0 && keep < ins.size() && ins[keep] == u'\n' && ins[keep - 1] == u'\r') --keep;
        ins.resize(keep);
        full = true;
    }
    // Nothing to insert and nothing to delete: the text, the undo step and the modified flag stay
    // as they are, and the parent hears at most that the limit was met.
    if (ins.empty() && a == b) {
        if (full) NotifyCommand(h, EN_MAXTEXT);
        return false;
    }
    // Built aside, so that Fits can turn it down before anything in e has changed.
    std::u16string next = e->text.substr(0, (size_t)a) + ins + e->text.substr((size_t)b);
    if (user && !Fits(h, e, next)) {
        NotifyCommand(h, EN_MAXTEXT);
        return false;
    }
    if (undoable) SaveUndo(e, typing);
    e->text.swap(next);
    // The selection collapses to a caret just after the inserted text.
    e->anchor = e->caret = a + (int)ins.size();
    e->modified = true;
    e->wantX = -1;
    if (full) {
        NotifyCommand(h, EN_MAXTEXT);
        // The parent's handler may have destroyed the control. The text was replaced before that,
        // so the answer is still true.
        if (!IsWindow(h) || StateOf<Edit>(h) != e) return true;
    }
    Changed(h, e, true);
    return true;
}

// Deletes the selection, or the character before (back) or after the caret.
void Delete(HWND h, Edit* e, bool back) {
    if (ReadOnly(Style(h))) return;
    // With nothing selected, the neighbouring character is selected and then replaced with
    // nothing, so a CR LF or a surrogate pair goes as a whole. SaveUndo sees this widened
    // selection, so an undo brings the character back selected.
    if (e->anchor == e->caret) {
        if (back)
            e->anchor = PrevPos(e->text, e->caret);
        else
            e->anchor = NextPos(e->text, e->caret);
        if (e->anchor == e->caret) return;
    }
    Replace(h, e, std::u16string(), true, true, false);
}

bool CopySelection(HWND h, Edit* e) {
    // The text of a password edit never reaches the clipboard; WM_CUT deletes nothing either when
    // this answers false.
    if (e->password || e->anchor == e->caret) return false;
    const std::u16string s = e->text.substr((size_t)SelMin(e), (size_t)(SelMax(e) - SelMin(e)));
    if (!OpenClipboard(h)) return false;
    EmptyClipboard();
    // One unit more than the text for the NUL, which is copied along from c_str().
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(WCHAR));
    if (mem) {
        if (auto* p = (WCHAR*)GlobalLock(mem)) {
            std::memcpy(p, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
            GlobalUnlock(mem);
            // Once it is handed over, the block belongs to the clipboard and must not be freed
            // here.
            SetClipboardData(CF_UNICODETEXT, mem);
        } else {
            GlobalFree(mem);
        }
    }
    CloseClipboard();
    return true;
}

void Paste(HWND h, Edit* e) {
    if (ReadOnly(Style(h))) return;
    if (!OpenClipboard(h)) return;
    std::u16string s;
    if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = (const WCHAR*)GlobalLock(mem)) {
            // The size of the block bounds the search for the NUL, since the data of another
            // program need not have one.
            const size_t cap = GlobalSize(mem) / sizeof(WCHAR);
            size_t n = 0;
            while (n < cap && p[n]) ++n;
            s.assign(p, n);
            GlobalUnlock(mem);
        }
    }
    // Closed before Replace, whose notifications run the parent's code: the clipboard must not
    // stay open meanwhile.
    CloseClipboard();
    if (!s.empty()) Replace(h, e, s, true, true, false);
}

void Undo(HWND h, Edit* e) {
    if (!e->canUndo) return;
    // Taken out first, because undoText is about to receive the present text. Text and selection
    // change places with the saved ones, so a second undo works as a redo.
    std::u16string t = e->undoText;
    const int a = e->undoAnchor, c = e->undoCaret;
    // Undoing again brings the change back.
    e->undoText = e->text;
    e->undoAnchor = e->anchor;
    e->undoCaret = e->caret;
    e->typing = false;
    e->text.swap(t);
    e->anchor = Snap(e->text, a);
    e->caret = Snap(e->text, c);
    e->modified = true;
    Changed(h, e, true);
}

// Does not scroll: after EM_SETSEL the caret may be out of view until EM_SCROLLCARET. MoveCaret is
// the way that brings it into view.
void SetSelection(HWND h, Edit* e, int anchor, int caret) {
    e->anchor = Snap(e->text, anchor);
    e->caret = Snap(e->text, caret);
    e->typing = false;
    Refresh(h, e);
}

// The selection of EM_SETSEL: a start of -1 keeps the caret and selects nothing;
// other values out of range (end -1 among them) stand for the end of the text.
void SetSelMessage(HWND h, Edit* e, WPARAM wParam, LPARAM lParam) {
    const int n = (int)e->text.size();
    const int start = (int)(INT_PTR)wParam;
    const int end = (int)(INT_PTR)lParam;
    if (start == -1) {
        SetSelection(h, e, e->caret, e->caret);
        return;
    }
    // In a text of 5 units, (0, -1) selects 0 to 5 and (2, 100) selects 2 to 5. The order is kept,
    // so a start after the end leaves the caret in front of the anchor.
    auto fix = [n](int v) { return v < 0 || v > n ? n : v; };
    SetSelection(h, e, fix(start), fix(end));
}

// With extend the anchor stays and the selection grows or shrinks to the new caret; without it the
// selection collapses there. Either way the current run of typing ends for undo.
void MoveCaret(HWND h, Edit* e, int pos, bool extend) {
    e->caret = Snap(e->text, pos);
    if (!extend) e->anchor = e->caret;
    e->typing = false;
    SelectionMoved(h, e);
}

// Up or down by lines, keeping the column.
int VerticalTarget(HWND h, Edit* e, int lines) {
    const POINT p = PosToPoint(h, e, e->caret);
    // Taken at the first vertical move only. From x = 80 over a line just 30 wide to a long one,
    // the caret comes back near 80 and does not stay at 30.
    if (e->wantX < 0) e->wantX = p.x;
    const int line = LineOf(h, e, e->caret);
    const int target = std::clamp(line + lines, 0, (int)e->lines.size() - 1);
    const RECT fr = FormatRect(h, e);
    // A point on the target line, perhaps outside the view; PointToPos turns such heights back
    // into the right line and finds the nearest character.
    const POINT q{e->wantX, fr.top + (target - e->firstLine) * e->lineHeight};
    return PointToPos(h, e, q);
}

void KeyDown(HWND h, Edit* e, WPARAM vk) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const DWORD style = Style(h);
    const std::u16string& t = e->text;
    const bool keepX = vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT;
    const int kept = e->wantX;
    // Any key that is not a vertical move forgets the kept column, so the next one starts from
    // where the caret then stands.
    if (!keepX) e->wantX = -1;
    switch (vk) {
    case VK_LEFT:
        // An arrow without Shift first collapses a selection to its end on that side; the caret
        // does not step on from there.
        if (e->anchor != e->caret && !shift)
            MoveCaret(h, e, SelMin(e), false);
        else
            MoveCaret(h, e, ctrl ? WordLeft(t, e->caret) : PrevPos(t, e->caret), shift);
        break;
    case VK_RIGHT:
        if (e->anchor != e->caret && !shift)
            MoveCaret(h, e, SelMax(e), false);
        else
            MoveCaret(h, e, ctrl ? WordRight(t, e->caret) : NextPos(t, e->caret), shift);
        break;
    case VK_UP:
    case VK_DOWN:
        if (!Multi(style)) {
            // In a single-line edit up and down act as left and right; the second call reads Shift
            // and Ctrl again, so these keep their effect.
            KeyDown(h, e, vk == VK_UP ? VK_LEFT : VK_RIGHT);
            return;
        } else {
            const int pos = VerticalTarget(h, e, vk == VK_UP ? -1 : 1);
            const int x = e->wantX;
            MoveCaret(h, e, pos, shift);
            e->wantX = x;
        }
        break;
    case VK_PRIOR:
    case VK_NEXT:
        if (Multi(style)) {
            e->wantX = kept;
            const int page = VisibleLines(h, e);
            const int pos = VerticalTarget(h, e, vk == VK_PRIOR ? -page : page);
            const int x = e->wantX;
            // The view goes a page along with the caret, which so keeps its place in it. The value
            // may pass either end for a moment; MoveCaret brings it back through ScrollCaret and
            // Refresh.
            e->firstLine += vk == VK_PRIOR ? -page : page;
            MoveCaret(h, e, pos, shift);
            e->wantX = x;
        }
        break;
    case VK_HOME: {
        const Line& l = e->lines[(size_t)LineOf(h, e, e->caret)];
        MoveCaret(h, e, ctrl ? 0 : l.start, shift);
        break;
    }
    case VK_END: {
        const Line& l = e->lines[(size_t)LineOf(h, e, e->caret)];
        MoveCaret(h, e, ctrl ? (int)t.size() : l.start + l.length, shift);
        break;
    }
    case VK_DELETE:
        if (shift) {
            // Sent as a message and not called directly, so that a subclassed window procedure
            // sees the command, just as it does from the context menu.
            SendMessageW(h, WM_CUT, 0, 0);
        } else {
            Delete(h, e, false);
        }
        break;
    case VK_INSERT:
        if (ctrl) SendMessageW(h, WM_COPY, 0, 0);
        if (shift && !ctrl) SendMessageW(h, WM_PASTE, 0, 0);
        break;
    default:
        break;
    }
}

void Char(HWND h, Edit* e, WCHAR ch) {
    const DWORD style = Style(h);
    switch (ch) {
    case 0x08:
        Delete(h, e, true);
        return;
    case 0x01: // Ctrl+A: a multi-line edit leaves it to its owner
        if (!Multi(style)) SetSelection(h, e, 0, (int)e->text.size());
        return;
    // Ctrl with a letter arrives in WM_CHAR as the letter's place in the alphabet: 0x03 is Ctrl+C,
    // 0x16 Ctrl+V, 0x18 Ctrl+X and 0x1A Ctrl+Z.
    case 0x03:
        SendMessageW(h, WM_COPY, 0, 0);
        return;
    case 0x16:
        SendMessageW(h, WM_PASTE, 0, 0);
        return;
    case 0x18:
        SendMessageW(h, WM_CUT, 0, 0);
        return;
    case 0x1A:
        if (!ReadOnly(style)) Undo(h, e);
        return;
    case u'\r':
    case u'\n':
        // A new line is an undo step of its own, as typing is false; a tab, below, joins the
        // characters typed around it.
        if (Multi(style)) Replace(h, e, u"\r\n", true, true, false);
        return;
    case u'\t':
        if (Multi(style)) Replace(h, e, u"\t", true, true, true);
        return;
    default:
        break;
    }
    // The remaining control characters are dropped, so that unhandled Ctrl combinations insert
    // nothing.
    if (ch < 0x20 || ch == 0x7F) return;
    if ((style & ES_NUMBER) && !(ch >= u'0' && ch <= u'9')) return;
    Replace(h, e, std::u16string(1, ch), true, true, true);
}

void Paint(HWND h, HDC dc, Edit* e) {
    Layout(h, e);
    const DWORD style = Style(h);
    RECT client;
    GetClientRect(h, &client);
    FontIn font(dc, e->font);
    const bool enabled = IsWindowEnabled(h);
    HBRUSH brush =
        ControlColor(h, dc, ReadOnly(style) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &client, brush);
    // Read only after ControlColor, because the parent sets its text colour in dc while it answers
    // that message.
    const COLORREF textColour = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    const RECT fr = FormatRect(h, e);
    // Set after the background is filled, so the margins get the brush too while text scrolled out
    // of the rectangle does not draw over them.
    IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
    SetBkMode(dc, TRANSPARENT);
    const bool showSel = e->anchor != e->caret && (e->focus || (style & ES_NOHIDESEL));
    const int a = SelMin(e), b = SelMax(e);
    // One line more than fits whole, for the one cut off at the bottom edge.
    const int visible = VisibleLines(h, e) + 1;
    std::vector<int> x;
    std::u16string shown;
    for (int line = e->firstLine; line < (int)e->lines.size() && line < e->firstLine + visible;
         ++line) {
        const Line& l = e->lines[(size_t)line];
        Positions(dc, e, e->text.data() + l.start, l.length, x);
        const int left = fr.left + AlignOffset(h, e, x.back()) - e->xOffset;
        const int top = fr.top + (line - e->firstLine) * e->lineHeight;
        const WCHAR* s = e->text.data() + l.start;
        if (e->password) {
            // As long as the real line, so the same indices serve for the characters, for x and
            // for the selection. No character of the password reaches DrawTextW.
            shown.assign((size_t)l.length, e->password);
            s = shown.data();
        }
        // Each run without tabs, in the colours of its part of the selection.
        auto run = [&](int from, int to, COLORREF colour) {
            SetTextColor(dc, colour);
            int i = from;
            while (i < to) {
                // A tab draws nothing itself; its gap comes from the x of the next run.
                if (s[i] == u'\t') {
                    ++i;
                    continue;
                }
                int j = i;
                while (j < to && s[j] != u'\t') ++j;
                RECT r{left + x[(size_t)i], top, left + x[(size_t)j], top + e->lineHeight};
                DrawTextW(dc, s + i, j - i, &r,
                          DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
                i = j;
            }
        };
        // The selection's part of this line, as indices into it. A line at 10 with 5 characters
        // and a selection of 12 to 20 gives 2 and 5; a line outside the selection gives two equal
        // values, and the two plain runs then cover all of it.
        const int sa = showSel ? std::clamp(a - l.start, 0, l.length) : 0;
        const int sb = showSel ? std::clamp(b - l.start, 0, l.length) : 0;
        run(0, sa, textColour);
        run(sb, l.length, textColour);
        if (sb > sa) {
            // Filled as one piece from sa to sb, so selected tabs are highlighted although no run
            // draws them.
            RECT r{left + x[(size_t)sa], top, left + x[(size_t)sb], top + e->lineHeight};
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            run(sa, sb, GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
    }
}

void ContextMenu(HWND h, Edit* e, LPARAM lParam) {
    if (GetFocus() != h) SetFocus(h);
    // Taking the focus notifies the parent, which may have destroyed the control.
    if (!IsWindow(h) || StateOf<Edit>(h) != e) return;
    HMENU bar = LoadMenuW((HINSTANCE)xeport::BuiltinModule(u"user32.dll"), MAKEINTRESOURCEW(1));
    if (!bar) return;
    HMENU menu = GetSubMenu(bar, 0);
    const DWORD style = Style(h);
    const bool ro = ReadOnly(style);
    const bool sel = e->anchor != e->caret;
    // The menu's item ids are the messages themselves, so the chosen id can be sent to the control
    // as it is; only EM_SETSEL needs its arguments added.
    auto enable = [&](UINT id, bool on) { EnableMenuItem(menu, id, on ? MF_ENABLED : MF_GRAYED); };
    enable(WM_UNDO, e->canUndo && !ro);
    enable(WM_CUT, sel && !ro && !e->password);
    enable(WM_COPY, sel && !e->password);
    enable(WM_PASTE, !ro && IsClipboardFormatAvailable(CF_UNICODETEXT));
    enable(WM_CLEAR, sel && !ro);
    // Select all is greyed when the whole text is selected already, and so for an empty text too.
    enable(EM_SETSEL, SelMax(e) - SelMin(e) < (int)e->text.size());
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // A menu asked for with the keyboard has no mouse point; it opens at the caret.
    if (lParam == -1) {
        pt = PosToPoint(h, e, e->caret);
        ClientToScreen(h, &pt);
    }
    const UINT cmd = (UINT)TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                          pt.x, pt.y, 0, h, nullptr);
    // Destroys the submenu as well, which belongs to the bar. The menu ran a message loop, so the
    // window is checked again before use.
    DestroyMenu(bar);
    if (!cmd || !IsWindow(h)) return;
    if (cmd == EM_SETSEL)
        SendMessageW(h, EM_SETSEL, 0, -1);
    else
        SendMessageW(h, cmd, 0, 0);
}

// Scrolls by lines and pixels, within the text.
void Scroll(HWND h, Edit* e, long long lines, long long dx) {
    // Added in long long, so that an extreme count from EM_LINESCROLL cannot overflow before it is
    // clamped. The caret and the selection stay where they are, perhaps out of view.
    if (lines)
        e->firstLine = (int)std::clamp<long long>(e->firstLine + lines, 0, MaxFirstLine(h, e));
    if (dx && ScrollsSideways(Style(h)))
        e->xOffset = (int)std::clamp<long long>(e->xOffset + dx, 0, WidestLine(h, e));
    Refresh(h, e);
}

int ScrollCode(HWND h, Edit* e, int code, int thumb) {
    const int before = e->firstLine;
    const int page = VisibleLines(h, e);
    switch (code) {
    case SB_LINEUP:
        Scroll(h, e, -1, 0);
        break;
    case SB_LINEDOWN:
        Scroll(h, e, 1, 0);
        break;
    case SB_PAGEUP:
        Scroll(h, e, -page, 0);
        break;
    case SB_PAGEDOWN:
        Scroll(h, e, page, 0);
        break;
    case SB_TOP:
        Scroll(h, e, -e->firstLine, 0);
        break;
    case SB_BOTTOM:
        Scroll(h, e, MaxFirstLine(h, e) - e->firstLine, 0);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        Scroll(h, e, thumb - e->firstLine, 0);
        break;
    default:
        break;
    }
    return e->firstLine - before;
}

void HScrollCode(HWND h, Edit* e, int code, int thumb) {
    const RECT fr = FormatRect(h, e);
    const int page = std::max(1, (int)(fr.right - fr.left));
    switch (code) {
    case SB_LINELEFT:
        Scroll(h, e, 0, -e->aveChar);
        break;
    case SB_LINERIGHT:
        Scroll(h, e, 0, e->aveChar);
        break;
    case SB_PAGELEFT:
        Scroll(h, e, 0, -page);
        break;
    case SB_PAGERIGHT:
        Scroll(h, e, 0, page);
        break;
    case SB_LEFT:
        Scroll(h, e, 0, -e->xOffset);
        break;
    case SB_RIGHT:
        // The far end shows the last page and not an empty view: a widest line of 300 in a page of
        // 100 gives an offset of 200.
        Scroll(h, e, 0, std::max(0, WidestLine(h, e) - page) - e->xOffset);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        Scroll(h, e, 0, thumb - e->xOffset);
        break;
    default:
        break;
    }
}

LRESULT GetLine(HWND h, Edit* e, WPARAM wParam, LPARAM lParam) {
    auto* buf = (WCHAR*)lParam;
    if (!buf) return 0;
    WORD cap;
    // On the way in, the first WORD of the buffer holds its capacity in characters. It must be
    // read before the text is copied over it.
    std::memcpy(&cap, buf, sizeof cap);
    Layout(h, e);
    int start = 0, length = (int)e->text.size();
    if (Multi(Style(h))) {
        if ((size_t)wParam >= e->lines.size()) return 0;
        start = e->lines[(size_t)wParam].start;
        length = e->lines[(size_t)wParam].length;
    }
    // The copy is cut to the capacity and gets no NUL; the caller goes by the count returned.
    const int n = std::min<int>(length, cap);
    if (n > 0) std::memcpy(buf, e->text.data() + start, (size_t)n * sizeof(WCHAR));
    return n;
}

LRESULT LineLength(HWND h, Edit* e, WPARAM wParam) {
    Layout(h, e);
    if (!Multi(Style(h))) return (LRESULT)e->text.size();
    const int pos = (int)(INT_PTR)wParam;
    if (pos == -1) {
        // The characters not selected on the lines the selection touches.
        const Line& first = e->lines[(size_t)LineOf(h, e, SelMin(e))];
        const Line& last = e->lines[(size_t)LineOf(h, e, SelMax(e))];
        // With 2 to 5 selected in a line of 11 characters this is 2 + (11 - 5) = 8, what would
        // remain of the lines if the selection were deleted.
        return (SelMin(e) - first.start) + (last.start + last.length - SelMax(e));
    }
    if (pos < 0 || pos > (int)e->text.size()) return 0;
    return e->lines[(size_t)LineOf(h, e, pos)].length;
}

void SetMargins(HWND h, Edit* e, WPARAM flags, LPARAM lParam) {
    int left = LOWORD(lParam), right = HIWORD(lParam);
    if (flags == EC_USEFONTINFO) {
        Metrics(h, e);
        // Half the average width on both sides, in whole pixels: 7 gives 3. The values in lParam
        // are not used then.
        left = right = e->aveChar / 2;
        flags = EC_LEFTMARGIN | EC_RIGHTMARGIN;
    }
    if (flags & EC_LEFTMARGIN) e->marginLeft = left;
    if (flags & EC_RIGHTMARGIN) e->marginRight = right;
    Invalidate(e);
    Refresh(h, e);
}

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    Edit* e = Lifecycle<Edit>(h, msg);
    // There is no state before WM_NCCREATE, and on WM_NCDESTROY Lifecycle has just freed it; past
    // this line e is valid until a handler lets the parent run.
    if (!e) return DefWindowProcW(h, msg, wParam, lParam);
    const DWORD style = Style(h);
    switch (msg) {
    case WM_NCCREATE: {
        const auto* cs = (const CREATESTRUCTW*)lParam;
        // The name may be a resource number in place of a pointer, which must not be read as text.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) e->text = cs->lpszName;
        if ((style & ES_PASSWORD) && !Multi(style)) e->password = u'*';
        e->bars = style & (WS_HSCROLL | WS_VSCROLL);
        return DefWindowProcW(h, msg, wParam, lParam);
    }
    case WM_CREATE:
        Metrics(h, e);
        Refresh(h, e);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (Multi(style)) {
            code |= DLGC_WANTALLKEYS;
            if (const auto* m = (const MSG*)lParam) {
                // When asked about a certain key, the edit gives Tab and Escape back to the
                // dialog, and Enter too without ES_WANTRETURN, so that moving between controls and
                // the default button keep working.
                if (m->message == WM_KEYDOWN &&
                    (m->wParam == VK_TAB || m->wParam == VK_ESCAPE ||
                     (m->wParam == VK_RETURN && !(style & ES_WANTRETURN))))
                    code &= ~DLGC_WANTALLKEYS;
            }
        }
        return code;
    }
    case WM_SETTEXT: {
        e->text = lParam ? (LPCWSTR)lParam : u"";
        DefWindowProcW(h, msg, wParam, lParam);
        // Positions, scrolling and the undo step belong to the old text and could lie past the end
        // of the new one, so they are reset before Changed lays it out.
        e->anchor = e->caret = 0;
        e->firstLine = 0;
        e->xOffset = 0;
        e->modified = false;
        e->canUndo = false;
        e->typing = false;
        Changed(h, e, !Multi(style));
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buf = (LPWSTR)lParam;
        if (!buf || wParam == 0) return 0;
        // wParam counts the NUL: with 4, "hello" is copied as "hel" and the answer is 3.
        const size_t n = std::min(e->text.size(), (size_t)wParam - 1);
        std::memcpy(buf, e->text.data(), n * sizeof(WCHAR));
        buf[n] = 0;
        return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)e->text.size();
    case WM_SETFONT:
        e->font = (HFONT)wParam;
        Metrics(h, e);
        Invalidate(e);
        // The caret's height is fixed when it is made, so a new font needs a new one; it starts
        // hidden and has to be shown again.
        if (e->focus) {
            CreateCaret(h, nullptr, 1, e->lineHeight);
            ShowCaret(h);
        }
        Refresh(h, e);
        // Refresh has marked the window for repainting; a caller that asked for no redraw has that
        // withdrawn.
        if (!LOWORD(lParam)) ValidateRect(h, nullptr);
        return 0;
    case WM_GETFONT:
        return (LRESULT)e->font;
    case WM_SIZE:
        e->rectSet = false;
        Invalidate(e);
        Refresh(h, e);
        return 0;
    case WM_STYLECHANGED:
        if (wParam == (WPARAM)GWL_STYLE && lParam)
            e->bars |= ((const STYLESTRUCT*)lParam)->styleNew & (WS_HSCROLL | WS_VSCROLL);
        Invalidate(e);
        Refresh(h, e);
        return 0;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(h, &r);
        FillRect((HDC)wParam, &r,
                 ControlColor(h, (HDC)wParam,
                              ReadOnly(style) || !IsWindowEnabled(h) ? WM_CTLCOLORSTATIC
                                                                     : WM_CTLCOLOREDIT));
        return 1;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return PaintMessage(h, msg, wParam, [&](HDC dc, const RECT&) { Paint(h, dc, e); });
    case WM_SETFOCUS:
        // Set before PlaceCaret, which does nothing without the focus.
        e->focus = true;
        CreateCaret(h, nullptr, 1, e->lineHeight);
        PlaceCaret(h, e);
        ShowCaret(h);
        InvalidateRect(h, nullptr, TRUE);
        NotifyCommand(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e->focus = false;
        e->selecting = false;
        DestroyCaret();
        InvalidateRect(h, nullptr, TRUE);
        NotifyCommand(h, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        KeyDown(h, e, wParam);
        return 0;
    case WM_CHAR:
        Char(h, e, (WCHAR)wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != h) SetFocus(h);
        if (!IsWindow(h) || StateOf<Edit>(h) != e) return 0;
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int pos = PointToPos(h, e, pt);
        e->wantX = -1;
        if (msg == WM_LBUTTONDBLCLK) {
            int a = pos, b = pos;
            while (a > 0 && IsWordChar(e->text[(size_t)a - 1])) --a;
            while (b < (int)e->text.size() && IsWordChar(e->text[(size_t)b])) ++b;
            SetSelection(h, e, a, b);
            return 0;
        }
        MoveCaret(h, e, pos, (wParam & MK_SHIFT) != 0);
        e->selecting = true;
        // With the capture, moves outside the window still arrive; PointToPos finds lines beyond
        // the edge and MoveCaret scrolls to them.
        SetCapture(h);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e->selecting && GetCapture() == h) {
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            MoveCaret(h, e, PointToPos(h, e, pt), true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (e->selecting) {
            // Cleared first, since ReleaseCapture sends WM_CAPTURECHANGED back to this procedure.
            e->selecting = false;
            if (GetCapture() == h) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        if ((HWND)lParam != h) e->selecting = false;
        return 0;
    case WM_CONTEXTMENU:
        ContextMenu(h, e, lParam);
        return 0;
    case WM_MOUSEWHEEL: {
        if (!Multi(style)) return DefWindowProcW(h, msg, wParam, lParam);
        UINT per = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &per, 0);
        // Fine wheels send parts of a notch: three moves of 40 make one of 120. The rest keeps its
        // sign, so -150 is one notch down with -30 left over.
        e->wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
        const int notches = e->wheelRest / WHEEL_DELTA;
        e->wheelRest -= notches * WHEEL_DELTA;
        if (notches) {
            const int lines =
                per == WHEEL_PAGESCROLL ? VisibleLines(h, e) * notches : (int)per * notches;
            // A positive delta means turning away from the user, which goes towards the start of
            // the text, hence the minus.
            Scroll(h, e, -lines, 0);
        }
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
        const bool vertical = msg == WM_VSCROLL;
        if (vertical && !Multi(style)) return 0;
        NotifyCommand(h, vertical ? EN_VSCROLL : EN_HSCROLL);
        // The parent hears of the scroll before it happens and may have destroyed the control.
        if (!IsWindow(h) || StateOf<Edit>(h) != e) return 0;
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(h, vertical ? SB_VERT : SB_HORZ, &si);
        // The message carries only 16 bits of the position; while the thumb is dragged the full
        // value comes from the scroll bar.
        const int pos = LOWORD(wParam) == SB_THUMBTRACK ? si.nTrackPos : (short)HIWORD(wParam);
        if (vertical)
            ScrollCode(h, e, LOWORD(wParam), pos);
        else
            HScrollCode(h, e, LOWORD(wParam), pos);
        return 0;
    }
    case WM_CUT:
        if (ReadOnly(style)) return 0;
        if (CopySelection(h, e)) Delete(h, e, false);
        return 0;
    case WM_COPY:
        CopySelection(h, e);
        return 0;
    case WM_PASTE:
        Paste(h, e);
        return 0;
    case WM_CLEAR:
        if (!ReadOnly(style) && e->anchor != e->caret) Delete(h, e, false);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        if (!e->canUndo) return FALSE;
        Undo(h, e);
        return TRUE;
    case EM_CANUNDO:
        return e->canUndo;
    case EM_EMPTYUNDOBUFFER:
        e->canUndo = false;
        e->typing = false;
        return 0;
    case EM_GETSEL: {
        const DWORD a = (DWORD)SelMin(e), b = (DWORD)SelMax(e);
        if (wParam) *(DWORD*)wParam = a;
        if (lParam) *(DWORD*)lParam = b;
        // The packed answer holds 16 bits for each end and stops at 65535; longer texts need the
        // two pointers, which get the full values.
        return MAKELRESULT(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
    }
    case EM_SETSEL:
        SetSelMessage(h, e, wParam, lParam);
        return 0;
    case EM_REPLACESEL:
        Replace(h, e, lParam ? std::u16string((LPCWSTR)lParam) : std::u16string(), false,
                wParam != 0, false);
        return 0;
    case EM_SCROLLCARET:
        SelectionMoved(h, e);
        return TRUE;
    case EM_GETMODIFY:
        return e->modified;
    case EM_SETMODIFY:
        e->modified = wParam != 0;
        return 0;
    case EM_GETLINECOUNT:
        Layout(h, e);
        return (LRESULT)e->lines.size();
    case EM_LINEINDEX: {
        Layout(h, e);
        int line = (int)(INT_PTR)wParam;
        if (line == -1) line = LineOf(h, e, e->caret);
        if (line < 0 || line >= (int)e->lines.size()) return -1;
        return e->lines[(size_t)line].start;
    }
    case EM_LINEFROMCHAR: {
        int pos = (int)(INT_PTR)wParam;
        // -1 asks for the line where the selection starts, unlike EM_LINEINDEX, where it means the
        // caret's line.
        if (pos == -1) pos = SelMin(e);
        return LineOf(h, e, std::clamp(pos, 0, (int)e->text.size()));
    }
    case EM_LINELENGTH:
        return LineLength(h, e, wParam);
    case EM_GETLINE:
        return GetLine(h, e, wParam, lParam);
    case EM_GETFIRSTVISIBLELINE: {
        if (Multi(style)) return e->firstLine;
        const POINT origin{FormatRect(h, e).left, FormatRect(h, e).top};
        // For a single line the answer is not a line but the first character in view, found at the
        // left edge of the rectangle.
        return PointToPos(h, e, origin);
    }
    case EM_LINESCROLL:
        if (!Multi(style)) return FALSE;
        // wParam counts characters of average width, lParam lines. The product is taken in long
        // long so that a large count cannot overflow.
        Scroll(h, e, (int)(INT_PTR)lParam, (long long)(int)(INT_PTR)wParam * e->aveChar);
        return TRUE;
    case EM_SCROLL: {
        if (!Multi(style)) return 0;
        const int moved = ScrollCode(h, e, (int)wParam, 0);
        return MAKELRESULT((WORD)(SHORT)moved, TRUE);
    }
    case EM_GETTHUMB:
        return Multi(style) ? e->firstLine : 0;
    case EM_POSFROMCHAR: {
        const int pos = (int)(INT_PTR)wParam;
        if (pos < 0 || pos >= (int)e->text.size()) return -1;
        const POINT p = PosToPoint(h, e, pos);
        // Points out of view can be negative; each half keeps its sign as a 16-bit value.
        return MAKELRESULT((WORD)(SHORT)p.x, (WORD)(SHORT)p.y);
    }
    case EM_CHARFROMPOS: {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT client;
        GetClientRect(h, &client);
        if (!PtInRect(&client, pt)) return -1;
        int line = 0;
        const int pos = PointToPos(h, e, pt, &line);
        return MAKELRESULT((WORD)pos, (WORD)(Multi(style) ? line : 0));
    }
    case EM_LIMITTEXT: {
        const long long n = (long long)(INT_PTR)wParam;
        // Zero, a negative value or one out of range lifts the limit to the greatest for this kind
        // of edit.
        e->limit = n <= 0 || n > 0x7FFFFFFE ? (Multi(style) ? 0x7FFFFFFE : 0x7FFFFFFF) : (int)n;
        return 0;
    }
    case EM_GETLIMITTEXT:
        return e->limit;
    case EM_SETREADONLY: {
        // The window's own style and not Style(), whose remembered scroll bar bits would otherwise
        // be written back into the window.
        const DWORD raw = (DWORD)GetWindowLongW(h, GWL_STYLE);
        SetWindowLongW(h, GWL_STYLE, (LONG)(wParam ? raw | ES_READONLY : raw & ~ES_READONLY));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
        if (Multi(style)) return 0;
        e->password = (WCHAR)wParam;
        const DWORD raw = (DWORD)GetWindowLongW(h, GWL_STYLE);
        SetWindowLongW(h, GWL_STYLE, (LONG)(wParam ? raw | ES_PASSWORD : raw & ~ES_PASSWORD));
        // The layout is dropped because the shown characters, and with them the widths, change.
        Invalidate(e);
        Refresh(h, e);
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        return e->password;
    case EM_SETMARGINS:
        SetMargins(h, e, wParam, lParam);
        return 0;
    case EM_GETMARGINS:
        return MAKELRESULT(e->marginLeft, e->marginRight);
    case EM_GETRECT:
        if (lParam) *(RECT*)lParam = FormatRect(h, e);
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (lParam) {
            e->rect = *(const RECT*)lParam;
            e->rectSet = true;
        } else {
            e->rectSet = false;
        }
        Invalidate(e);
        Refresh(h, e);
        // The NP form lays the text out anew like the other but leaves the repainting to the
        // caller.
        if (msg == EM_SETRECTNP) ValidateRect(h, nullptr);
        return 0;
    case EM_SETTABSTOPS: {
        if (!Multi(style)) return FALSE;
        e->tabStops.clear();
        const auto* stops = (const int*)lParam;
        // Stops of zero or less are left out, and at most 1024 are read. With none left the list
        // is empty, which brings back the default spacing.
        for (WPARAM i = 0; stops && i < wParam && i < 1024; ++i)
            if (stops[i] > 0) e->tabStops.push_back(stops[i]);
        Invalidate(e);
        Refresh(h, e);
        return TRUE;
    }
    case EM_FMTLINES:
        return wParam;
    case EM_GETHANDLE:
    case EM_SETHANDLE:
        return 0;
    case EM_SETWORDBREAKPROC:
        e->wordBreak = lParam;
        return 0;
    case EM_GETWORDBREAKPROC:
        return e->wordBreak;
    case EM_SETIMESTATUS: {
        const LRESULT old = e->imeStatus;
        e->imeStatus = lParam;
        return old;
    }
    case EM_GETIMESTATUS:
        return e->imeStatus;
    default:
        return DefWindowProcW(h, msg, wParam, lParam);
    }
}

} // namespace

WNDPROC EditProcedure() {
    return EditProc;
}

} // namespace xeport::controls
