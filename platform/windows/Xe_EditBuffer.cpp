// The edit window's text model: positions and lines, lengths and limits, word
// breaks, character classes, the insertion engine and the display-order map of
// right-to-left windows.
#include <xeport/crtlocale.h>
#include <xeport/userinput.h>

#include <cstring>
#include <mutex>

#include "XeBaseLib/Xe_AString.h"
#include "XePlatformLib/Xe_EditBase.h"
#include "platform/windows/Xe_EditShared.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// Models an edit window's text as one flat string, with anchor and caret kept as offsets together
// with their line and column. Insertions go through the two _AfterText forms, which copy the
// current buffer, drop the selection, insert, check the limit and only then place the caret. A
// window with a right-to-left record also has a map between logical and display positions:
// RtlRefresh stores new text and marks the map stale, and the lookups rebuild it through MakeIndex
// before they read it. The records sit in lists shared by the edit windows, searched under one
// mutex.
int Len(const WCHAR* text) {
    return text ? (int)xe_strlenW(text) : 0;
}

// The first line feed at or after from, -1 when none.
int NextFeed(const WCHAR* text, int len, int from) {
    for (int i = from; i < len; ++i)
        if (text[i] == u'\n') return i;
    return -1;
}

// Symbols join words except for the four named here, so "a.b" is one word while "a@b" breaks at
// the sign.
bool WordChar(WCHAR c) {
    if (xeport::CrtIsAlnumW(c)) return true;
    return Xe_EditBase::isSymbol(c) && c != u'!' && c != u'%' && c != u'?' && c != u'@';
}

bool RtlClass(WCHAR c) {
    return Xe_EditBase::isArabic(c, 1) != 0;
}

} // namespace

// ---- Positions -----------------------------------------------------------------

namespace {

// SetBuffIdx over a text of a known length.
int SetIndex(Xe_EditBase::Xe_Index& idx, const WCHAR* text, int len, int pos, int multiLine) {
    if (pos < 0) pos = 0;
    // Null text resets the whole index, so no line bounds of an earlier text survive.
    if (!text) {
        idx = Xe_EditBase::Xe_Index();
        return 0;
    }
    int& m_BuffIdx = idx.m_BuffIdx;
    int& m_Column = idx.m_Column;
    int& m_Line = idx.m_Line;
    int& m_LineBegin = idx.m_LineBegin;
    int& m_LineEnd = idx.m_LineEnd;
    if (!multiLine) {
        m_BuffIdx = m_Column = pos < len ? pos : len;
        m_Line = m_LineBegin = 0;
        m_LineEnd = len;
        return m_BuffIdx;
    }
    int line = 0, begin = 0, end = len;
    for (;;) {
        const int nl = NextFeed(text, len, begin);
        if (nl < 0) {
            end = len;
            // Only the last line needs this cut, since a position found on an earlier line is at
            // or before that line's feed.
            if (pos > len) pos = len;
            break;
        }
        if (nl >= pos) {
            end = nl;
            break;
        }
        ++line;
        begin = nl + 1;
    }
    m_BuffIdx = pos;
    m_Line = line;
    m_LineBegin = begin;
    m_LineEnd = end;
    m_Column = pos - begin;
    return m_BuffIdx;
}

} // namespace

int Xe_EditBase::Xe_Index::SetBuffIdx(const WCHAR* text, int pos, int multiLine) {
    return SetIndex(*this, text, Len(text), pos, multiLine);
}

int XeEditSetIndex(Xe_EditBase::Xe_Index& idx, const Xe_WString& text, int pos, int multiLine) {
    // An edit's text holds no NUL (every way in stops at one), so its length is the
    // length of the C string the other form counts.
    return SetIndex(idx, text, text.GetLength(), pos, multiLine);
}

bool XeEditSameText(const Xe_WString& a, const Xe_WString& b) {
    const WCHAR* x = a;
    const WCHAR* y = b;
    if (x == y) return true;
    const int n = a.GetLength();
    if (n != b.GetLength()) return false;
    return n == 0 || std::memcmp(x, y, (size_t)n * sizeof(WCHAR)) == 0;
}

int Xe_EditBase::Xe_Index::SetLineIdx(const WCHAR* text, int line, int column, int multiLine) {
    if (line < 0) line = 0;
    m_Column = column;
    m_Line = line;
    const int len = Len(text);
    if (!multiLine) {
        m_BuffIdx = column < 0 ? 0 : column > len ? len : column;
        m_Line = m_LineBegin = 0;
        m_LineEnd = len;
        m_Column = m_BuffIdx;
        return m_BuffIdx;
    }
    int cur = 0, begin = 0;
    while (cur < line) {
        const int nl = NextFeed(text, len, begin);
        if (nl < 0) break;
        begin = nl + 1;
        ++cur;
    }
    const int nl = NextFeed(text, len, begin);
    m_Line = cur;
    m_LineBegin = begin;
    m_LineEnd = nl < 0 ? len : nl;
    // A negative column stays in the line rather than reaching into the one before.
    const long long at = (long long)begin + (column < 0 ? 0 : column);
    // The sum is 64 bits wide, so a huge column cannot wrap round before it is cut to the line
    // end.
    m_BuffIdx = at > m_LineEnd ? m_LineEnd : (int)at;
    if (m_BuffIdx < 0) return SetBuffIdx(text, 0, multiLine);
    return m_BuffIdx;
}

// Counts the feeds before pos, so a position on a feed still belongs to the line it ends, as in
// SetIndex.
int Xe_EditBase::Xe_Index::LineFromBuffIdx(const WCHAR* text, int pos) {
    const int len = Len(text);
    if (pos > len) pos = len;
    int n = 0;
    for (int i = 0; i < pos; ++i) n += text[i] == u'\n';
    return n;
}

int Xe_EditBase::Xe_Index::ColumnFromBuffIdx(const WCHAR* text, int pos) {
    const int len = Len(text);
    if (pos < 0) pos = 0;
    if (pos > len) pos = len;
    int start = pos;
    while (start > 0 && text[start - 1] != u'\n') --start;
    return pos - start;
}

// Answers 1 only when pos stands on a character. At the end of the text the answer is 0, though
// line and column are filled in all the same.
int Xe_EditBase::Xe_Index::LineIdxFromBuffIdx(const WCHAR* text, int pos, int& line, int& column) {
    line = LineFromBuffIdx(text, pos);
    column = ColumnFromBuffIdx(text, pos);
    return pos >= 0 && pos < Len(text) ? 1 : 0;
}

int Xe_EditBase::Xe_Index::BuffIdxFromLineIdx(const WCHAR* text, int line, int column) {
    const int len = Len(text);
    const int last = len > 0 ? len - 1 : 0;
    int start = 0;
    for (int n = 0; n < line; ++n) {
        const int nl = NextFeed(text, len, start);
        if (nl < 0) return last;
        start = nl + 1;
    }
    const long long at = (long long)start + column;
    if (at > len) return last;
    return at < 0 ? 0 : (int)at;
}

int Xe_EditBase::SetBuffIdx(Xe_Index& idx, int pos) const {
    return XeEditSetIndex(idx, m_Buffer.m_Text, pos, m_EditMode.m_MultiLine);
}

int Xe_EditBase::SetLineIdx(Xe_Index& idx, int line, int column) const {
    return idx.SetLineIdx(m_Buffer.m_Text, line, column, m_EditMode.m_MultiLine);
}

int Xe_EditBase::LineFromBuffIdx(int pos) const {
    return m_EditMode.m_MultiLine ? Xe_Index::LineFromBuffIdx(m_Buffer.m_Text, pos) : 0;
}

int Xe_EditBase::ColumnFromBuffIdx(int pos) const {
    return m_EditMode.m_MultiLine ? Xe_Index::ColumnFromBuffIdx(m_Buffer.m_Text, pos) : pos;
}

// In single-line mode pos is handed back as the column without a range check and the answer is 1
// for any position.
int Xe_EditBase::LineIdxFromBuffIdx(int pos, int& line, int& column) const {
    if (!m_EditMode.m_MultiLine) {
        line = 0;
        column = pos;
        return 1;
    }
    return Xe_Index::LineIdxFromBuffIdx(m_Buffer.m_Text, pos, line, column);
}

int Xe_EditBase::BuffIdxFromLineIdx(int line, int column) const {
    return m_EditMode.m_MultiLine ? Xe_Index::BuffIdxFromLineIdx(m_Buffer.m_Text, line, column)
                                  : column;
}

// ---- The buffer ------------------------------------------------------------------

bool Xe_EditBase::Xe_EditBuffer::operator==(const Xe_EditBuffer& o) const {
    // Equality rests on the text and the two offsets; a difference in the stored line or column
    // does not count.
    return XeEditSameText(m_Text, o.m_Text) && m_Anchor.m_BuffIdx == o.m_Anchor.m_BuffIdx &&
           m_Caret.m_BuffIdx == o.m_Caret.m_BuffIdx;
}

// With anchor and caret at the same offset this gives the caret and GetSelBack the anchor, so the
// two still span an empty selection.
const Xe_EditBase::Xe_Index& Xe_EditBase::Xe_EditBuffer::GetSelFront() const {
    return m_Anchor.m_BuffIdx < m_Caret.m_BuffIdx ? m_Anchor : m_Caret;
}

const Xe_EditBase::Xe_Index& Xe_EditBase::Xe_EditBuffer::GetSelBack() const {
    return m_Anchor.m_BuffIdx < m_Caret.m_BuffIdx ? m_Caret : m_Anchor;
}

Xe_WString Xe_EditBase::Xe_EditBuffer::GetSelText() const {
    const int f = GetSelFront().m_BuffIdx, b = GetSelBack().m_BuffIdx;
    return b > f ? m_Text.Mid(f, b - f) : Xe_WString();
}

// ---- Lengths, lines and breaks ---------------------------------------------------

int Xe_EditBase::CalcLength(const WCHAR* text, int inBytes) {
    if (!text) return 0;
    // Exactly 1 asks for the length of the text converted to a byte string; any other value counts
    // UTF-16 units.
    if (inBytes == 1) return Xe_AString(text).GetLength();
    return Len(text);
}

int Xe_EditBase::GetLineCount(const WCHAR* text) {
    // Lines are feeds plus one: empty or null text has one line, and a closing feed opens another.
    int n = 1;
    for (int i = 0, len = Len(text); i < len; ++i) n += text[i] == u'\n';
    return n;
}

// Skips the word at pos, then the blanks, tabs, "!" and "?" behind it. From 0 in "hi! yo" the word
// ends at 2 and the skipped characters at 4, where the next word starts.
int Xe_EditBase::GetNextBreakIdx(const WCHAR* text, int pos) {
    const int len = Len(text);
    if (!len) return 0;
    if (pos < 0) pos = 0;
    if (pos > len) pos = len;
    int i = pos;
    while (i < len && WordChar(text[i])) ++i;
    while (i < len && (text[i] == u'\t' || text[i] == u' ' || text[i] == u'!' || text[i] == u'?'))
        ++i;
    // A character that neither loop takes, such as a line feed, is stepped over by itself, so the
    // caret moves on.
    if (i == pos) i = pos + 1;
    return i > len ? len : i;
}

int Xe_EditBase::GetPrevBreakIdx(const WCHAR* text, int pos) {
    const int len = Len(text);
    if (!len) return 0;
    if (pos > len) pos = len;
    if (pos <= 0) return 0;
    const WCHAR c = text[pos - 1];
    // A character that is neither part of a word nor a blank or tab is a stop of its own: from 3
    // in "hi!" the answer is 2. Otherwise blanks are passed first and then the word before them,
    // so 4 in "ab  cd" leads to 0.
    if (!WordChar(c) && c != u'\t' && c != u' ') return pos - 1;
    int i = pos;
    while (i > 0 && (text[i - 1] == u'\t' || text[i - 1] == u' ')) --i;
    while (i > 0 && WordChar(text[i - 1])) --i;
    return i;
}

// ---- Character classes -----------------------------------------------------------

int Xe_EditBase::isNumber(WCHAR c) {
    return c >= u'0' && c <= u'9';
}

int Xe_EditBase::isBlank(WCHAR c) {
    return c == 0x20;
}

// Parentheses, square brackets, braces, the hyphen and the back quote are left out, so isLTRLang
// counts them as left-to-right text and WordChar as breaks.
int Xe_EditBase::isSymbol(WCHAR c) {
    return (c >= 0x21 && c <= 0x27) || (c >= 0x2A && c <= 0x2C) || c == 0x2E || c == 0x2F ||
           (c >= 0x3A && c <= 0x40) || c == 0x5C || c == 0x5E || c == 0x5F || c == 0x7C ||
           c == 0x7E;
}

int Xe_EditBase::isArabic(WCHAR c, int withBlank) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || (withBlank && c == 0x20);
}

int Xe_EditBase::isLTRLang(WCHAR c) {
    return !isArabic(c, 1) && !isSymbol(c) && !isNumber(c);
}

// Decides whether the neutral character at index goes with right-to-left text. It does if Arabic
// is the next character that is not neutral, or if only neutrals follow up to the end. When
// left-to-right text follows, the nearest such character before it decides: the blank in "ab cd"
// gives 0, the one closing "ab " gives 1.
int Xe_EditBase::isArabicBlank(const WCHAR* text, int index) {
    const int len = Len(text);
    if (index < 0 || index >= len) return 0;
    bool ltrFollows = false;
    for (int i = index; i < len; ++i) {
        const WCHAR c = text[i];
        if (isArabic(c)) return 1;
        if (isBlank(c) || isSymbol(c) || isNumber(c)) {
            if (i == len - 1) return 1;
            continue;
        }
        ltrFollows = true;
        break;
    }
    for (int i = index - 1; i >= 0; --i) {
        const WCHAR c = text[i];
        if (isArabic(c)) return 1;
        if (isBlank(c) || isSymbol(c) || isNumber(c)) continue;
        if (ltrFollows) return 0;
    }
    return 0;
}

// ---- Right-to-left records -------------------------------------------------------

Xe_PtrList Xe_EditBase::s_RtlInfos;
Xe_PtrList Xe_EditBase::s_DrawRuns;

// Lookups take this lock themselves, so code that holds it must not call XeEditFindRtl or
// XeEditFindRuns.
std::mutex& XeEditRecordsLock() {
    static std::mutex m;
    return m;
}

// The lock covers the search only; the record returned lives until the destructor of its window
// deletes it.
XE_EDIT_RTLINFO* XeEditFindRtl(const Xe_EditBase* wnd) {
    std::lock_guard<std::mutex> g(XeEditRecordsLock());
    for (int i = 0, n = Xe_EditBase::s_RtlInfos.Count(); i < n; ++i) {
        auto* r = static_cast<XE_EDIT_RTLINFO*>(Xe_EditBase::s_RtlInfos.Items(i));
        if (r && r->wnd == wnd) return r;
    }
    return nullptr;
}

XE_EDIT_DRAWRUNS* XeEditFindRuns(const Xe_EditBase* wnd) {
    std::lock_guard<std::mutex> g(XeEditRecordsLock());
    for (int i = 0, n = Xe_EditBase::s_DrawRuns.Count(); i < n; ++i) {
        auto* r = static_cast<XE_EDIT_DRAWRUNS*>(Xe_EditBase::s_DrawRuns.Items(i));
        if (r && r->wnd == wnd) return r;
    }
    return nullptr;
}

// The list holds plain pointers, so the items are deleted one by one before it is cleared.
void XeEditFreeItems(XE_EDIT_RTLINFO* r) {
    for (int i = 0, n = r->items.Count(); i < n; ++i)
        delete static_cast<XE_EDIT_ORDERITEM*>(r->items.Items(i));
    r->items.Clear();
}

namespace {

// The record of a window with its map up to date; null without one.
XE_EDIT_RTLINFO* FreshRtl(const Xe_EditBase* wnd) {
    XE_EDIT_RTLINFO* r = XeEditFindRtl(wnd);
    if (r) XeEditFreshen(r);
    return r;
}

XE_EDIT_ORDERITEM* Item(XE_EDIT_RTLINFO* r, int i) {
    return static_cast<XE_EDIT_ORDERITEM*>(r->items.Items(i));
}

XE_EDIT_ORDERITEM* ByDisplay(XE_EDIT_RTLINFO* r, int d) {
    for (int i = 0, n = r->items.Count(); i < n; ++i)
        if (Item(r, i)->display == d) return Item(r, i);
    return nullptr;
}

XE_EDIT_ORDERITEM* ByLogical(XE_EDIT_RTLINFO* r, int l) {
    for (int i = 0, n = r->items.Count(); i < n; ++i)
        if (Item(r, i)->logical == l) return Item(r, i);
    return nullptr;
}

void AddItem(XE_EDIT_RTLINFO* r, int logical, int display, WCHAR c) {
    r->items.Add(new XE_EDIT_ORDERITEM{logical, display, c});
}

} // namespace

int Xe_EditBase::isRTL(const Xe_EditBase* wnd) {
    XE_EDIT_RTLINFO* r = XeEditFindRtl(wnd);
    return r ? r->rtl : 0;
}

void XeEditFreshen(XE_EDIT_RTLINFO* r) {
    // A caret of -1 matches no character, so this call serves only to rebuild the map.
    if (r->stale) Xe_EditBase::MakeIndex(r->wnd, -1);
}

// Rebuilds the map from the record's text and answers where the caret goes. Arabic, blanks,
// symbols and digits met outside a left-to-right run keep their own position; a left-to-right run
// is mirrored. For "abc" logical 0, 1, 2 become display 2, 1, 0. A caret that matches no character
// comes back unchanged, and -1 means there is no record.
int Xe_EditBase::MakeIndex(const Xe_EditBase* wnd, int caret) {
    XE_EDIT_RTLINFO* r = XeEditFindRtl(wnd);
    if (!r) return -1;
    XeEditFreeItems(r);
    r->stale = 0;
    const WCHAR* text = r->text;
    const int len = r->text.GetLength();
    int result = caret;
    for (int k = 0; k < len;) {
        const WCHAR c = text[k];
        if (RtlClass(c) || isSymbol(c) || isNumber(c)) {
            AddItem(r, k, k, c);
            if (k == caret) result = k + 1;
            ++k;
            continue;
        }
        int n = 1;
        // Once begun, a run takes in digits, symbols and inner blanks until Arabic or a blank that
        // goes with it. In "1ab" the digit comes before the run and stays at 0, while "ab1" is
        // mirrored whole.
        while (k + n < len) {
            const WCHAR d = text[k + n];
            if (isArabic(d) || (isBlank(d) && isArabicBlank(text, k + n))) break;
            ++n;
        }
        for (int j = 0; j < n; ++j) {
            AddItem(r, k + j, k + n - 1 - j, text[k + j]);
            if (k + j == caret) result = k + n - 1 - j;
        }
        k += n;
    }
    return result;
}

int Xe_EditBase::InsertIndex(const Xe_EditBase* wnd, int pos, WCHAR c) {
    // The caller passes the place before the new character, so pos + 1 is that character in the
    // updated text. Here the whole map is rebuilt; a symbol adds one item instead and puts the
    // caret behind itself.
    if (!isSymbol(c)) return MakeIndex(wnd, pos + 1);
    XE_EDIT_RTLINFO* r = FreshRtl(wnd);
    if (!r) return -1;
    AddItem(r, pos, pos, c);
    return pos + 2;
}

// Turns a display position into a logical one. An empty map answers 0; a position without an item,
// such as the one past the last character, answers the position before it.
int Xe_EditBase::FindBuffIndex(const Xe_EditBase* wnd, int display, int) {
    XE_EDIT_RTLINFO* r = FreshRtl(wnd);
    if (!r) return display - 1;
    if (!r->items.Count()) return 0;
    XE_EDIT_ORDERITEM* e = ByDisplay(r, display);
    return e ? e->logical : display - 1;
}

// Removes nothing: it answers the display position of the character at logical pos, or -1 without
// a record or an item.
int Xe_EditBase::DeleteIndex(const Xe_EditBase* wnd, int pos) {
    XE_EDIT_RTLINFO* r = FreshRtl(wnd);
    if (!r) return -1;
    XE_EDIT_ORDERITEM* e = ByLogical(r, pos);
    return e ? e->display : -1;
}

// Moving left goes to the next logical character. In "abc", shown at 2, 1, 0, the caret goes from
// 2 to 1 to 0 and stays there, since "c" is the last character and is not right-to-left; behind a
// last character of that class it would go one further.
int Xe_EditBase::MoveLeftIndex(const Xe_EditBase* wnd, int d) {
    XE_EDIT_RTLINFO* r = FreshRtl(wnd);
    if (!r) return -1;
    const int n = r->items.Count();
    XE_EDIT_ORDERITEM* e = ByDisplay(r, d);
    if (e && e->logical == n - 1) return RtlClass(e->ch) ? d + 1 : d;
    if (!e && d == n) {
        XE_EDIT_ORDERITEM* p = ByDisplay(r, d - 1);
        return p && RtlClass(p->ch) ? d : d - 1;
    }
    XE_EDIT_ORDERITEM* next = ByLogical(r, e ? e->logical + 1 : 0);
    return next ? next->display : 0;
}

// Moving right goes to the previous logical character and stops at logical 0. In "abc" display 0
// leads to 1, then 2, where it stays.
int Xe_EditBase::MoveRightIndex(const Xe_EditBase* wnd, int d) {
    XE_EDIT_RTLINFO* r = FreshRtl(wnd);
    if (!r) return -1;
    const int n = r->items.Count();
    if (!n) return d;
    XE_EDIT_ORDERITEM* e = ByDisplay(r, d);
    if (e && e->logical == 0) return d;
    if (e) {
        XE_EDIT_ORDERITEM* prev = ByLogical(r, e->logical - 1);
        return prev ? prev->display : 0;
    }
    return RtlClass(Item(r, n - 1)->ch) ? d - 1 : d + 1;
}

void Xe_EditBase::RtlRefresh(const Xe_WString& text) {
    XE_EDIT_RTLINFO* r = XeEditFindRtl(this);
    if (!r) return;
    // Only the text is stored here; the next lookup builds the map, so several changes in a row
    // cost one rebuild.
    r->text = text;
    r->stale = 1;
}

// ---- Insertion -------------------------------------------------------------------

namespace {

// Removes the selection of out; answers its front.
int DeleteSelection(Xe_EditBase::Xe_EditBuffer& out) {
    // The front is read before the deletion. The anchor and caret of out keep their old offsets,
    // so the caller has to set them anew.
    const int f = out.GetSelFront().m_BuffIdx, b = out.GetSelBack().m_BuffIdx;
    if (b > f) out.m_Text.Delete(f, b - f);
    return f;
}

} // namespace

// With "bc" selected in "abcd", inserting "xyz" gives "axyzd" and a caret at 4; a limit of 5 still
// allows it, and a limit of 0 means none. On refusal out already holds the changed text, so it may
// be used only when the answer is 1.
int Xe_EditBase::_AfterText(Xe_EditBuffer& out, const Xe_EditBuffer& cur, const WCHAR* text,
                            int multiLine, int limit, int inBytes, const Xe_EditBase*, int) {
    out = cur;
    const int f = DeleteSelection(out);
    const int n = Len(text);
    if (n) out.m_Text.Insert(f, text);
    if (limit && CalcLength(out.m_Text, inBytes) > limit) return 0;
    XeEditSetIndex(out.m_Anchor, out.m_Text, f + n, multiLine);
    out.m_Caret = out.m_Anchor;
    return 1;
}

int Xe_EditBase::_AfterText(Xe_EditBuffer& out, const Xe_EditBuffer& cur, WCHAR c, int multiLine,
                            int limit, int inBytes, const Xe_EditBase* wnd, int rtl) {
    // A NUL would end the text where it stands.
    if (!c) return 0;
    out = cur;
    int f = DeleteSelection(out);
    const bool rtlPath = rtl && isRTL(wnd);
    int at = f;
    if (rtlPath) {
        // The caret is a display position and has to become a logical place. After "a" the caret
        // is at display 0, which is logical 0, so "b" goes in at 1; the text reads "ab" and the
        // caret is again at 0.
        at = FindBuffIndex(wnd, f) + 1;
        const int len = out.m_Text.GetLength();
        at = at < 0 ? 0 : at > len ? len : at;
    }
    out.m_Text.Insert(at, c);
    // The limit is checked before the record follows the text, so that a refused
    // character leaves the map as it was.
    if (limit && CalcLength(out.m_Text, inBytes) > limit) return 0;
    int caret = f + 1;
    if (rtlPath) {
        // InsertIndex works from the record's text, not from out, so the record must have the new
        // text first.
        if (XE_EDIT_RTLINFO* r = XeEditFindRtl(wnd)) r->text = out.m_Text;
        caret = InsertIndex(wnd, at - 1, c);
        const int len = out.m_Text.GetLength();
        // The map can answer -1 or a place past the end, so the caret is brought back into the
        // text.
        caret = caret < 0 ? 0 : caret > len ? len : caret;
    }
    XeEditSetIndex(out.m_Anchor, out.m_Text, caret, multiLine);
    out.m_Caret = out.m_Anchor;
    return 1;
}

// ---- Window text -----------------------------------------------------------------

Xe_WString Xe_EditBase::GetText() const {
    // The display runs hold the text only while they are built, that is while the
    // window has the focus; otherwise they are empty and the text itself answers.
    if ((GetExStyle() & WS_EX_LAYOUTRTL) && m_hWnd && ::GetFocus() == m_hWnd)
        if (XE_EDIT_DRAWRUNS* runs = XeEditFindRuns(this)) return runs->runs[0];
    return m_Buffer.m_Text;
}

int Xe_EditBase::GetTextLength(int inBytes) const {
    return CalcLength(m_Buffer.m_Text, inBytes);
}

int Xe_EditBase::GetExtraLength() const {
    // Without a limit 0xffff stands in for it. The answer goes below zero when the text is already
    // longer than the limit.
    const int limit = m_EditMode.m_Limit ? m_EditMode.m_Limit : 0xffff;
    return limit - CalcLength(m_Buffer.m_Text, m_EditMode.m_LimitInBytes);
}

int Xe_EditBase::GetLineCount() const {
    return m_EditMode.m_MultiLine ? GetLineCount(m_Buffer.m_Text) : 1;
}

Xe_WString Xe_EditBase::GetLine(int line) const {
    if (!m_EditMode.m_MultiLine) return GetText();
    Xe_Index idx;
    // A line past the end lands on the last one. The bounds leave out the line feed, so the text
    // returned has none.
    idx.SetLineIdx(m_Buffer.m_Text, line, 0, 1);
    return m_Buffer.m_Text.Mid(idx.m_LineBegin, idx.m_LineEnd - idx.m_LineBegin);
}

Xe_WString Xe_EditBase::GetSelText(int start, int end) const {
    // A negative start or end asks for the current selection instead of a range.
    if (start >= 0 && end >= 0)
        return end > start ? m_Buffer.m_Text.Mid(start, end - start) : Xe_WString();
    return m_Buffer.GetSelText();
}
