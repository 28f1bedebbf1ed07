// The edit window's text model: positions and lines, lengths and limits, word
// breaks, character classes, insertion and the display-order map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_EditBase.h"

namespace {

using Index = Xe_EditBase::Xe_Index;
using Buffer = Xe_EditBase::Xe_EditBuffer;

struct Fields {
    int buff, line, column, begin, end;
};

// The label is printed on failure, which is the only way to tell which table row or call went
// wrong.
void ExpectFields(const Index& i, Fields f, const char* what) {
    EXPECT_EQ(i.m_BuffIdx, f.buff) << what;
    EXPECT_EQ(i.m_Line, f.line) << what;
    EXPECT_EQ(i.m_Column, f.column) << what;
    EXPECT_EQ(i.m_LineBegin, f.begin) << what;
    EXPECT_EQ(i.m_LineEnd, f.end) << what;
}

// A window object with a right-to-left record, never given a window.
class RtlProbe : public Xe_EditBase {
public:
    // The result of CreateEx is dropped because failure is expected. What the test needs is the
    // record left in s_RtlInfos, which it finds by this object's address.
    RtlProbe() {
        Xe_EditBase::InitXe_EditBase();
        // The record is made before the window; creation without a parent fails
        // for a child style, and the record stays, as creation failures leave it.
        CreateEx(WS_EX_LAYOUTRTL, u"", WS_CHILD, RECT{0, 0, 10, 10}, nullptr, 1);
    }
};

} // namespace

TEST(EditIndex, SetBuffIdxTable) {
    struct Case {
        const char16_t* text;
        int pos;
        int multi;
        Fields want;
    } cases[] = {
        {u"ab\ncd", 2, 1, {2, 0, 2, 0, 2}}, {u"ab\ncd", 3, 1, {3, 1, 0, 3, 5}},
        {u"ab\ncd", 9, 1, {5, 1, 2, 3, 5}}, {u"ab\ncd", -4, 1, {0, 0, 0, 0, 2}},
        {u"ab\ncd", 4, 0, {4, 0, 4, 0, 5}}, // single-line: the feed is ordinary
        {u"ab\n", 3, 1, {3, 1, 0, 3, 3}},   {u"", 5, 1, {0, 0, 0, 0, 0}},
        {nullptr, 5, 1, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Index i;
        i.m_Line = 7;
        i.SetBuffIdx(c.text, c.pos, c.multi);
        ExpectFields(i, c.want, c.text ? std::to_string(c.pos).c_str() : "null");
    }
}

TEST(EditIndex, SetLineIdxKeepsTheWiderColumn) {
    Index i;
    EXPECT_EQ(i.SetLineIdx(u"ab\ncdefg", 0, 9, 1), 2);
    ExpectFields(i, {2, 0, 9, 0, 2}, "line 0 col 9");
    i.SetLineIdx(u"ab\ncdefg", 1, 9, 1);
    ExpectFields(i, {8, 1, 9, 3, 8}, "line 1 col 9");
    i.SetLineIdx(u"ab\ncdefg", 5, 1, 1); // past the last line: the last line
    ExpectFields(i, {4, 1, 1, 3, 8}, "line 5");
    i.SetLineIdx(u"ab\ncdefg", 1, -3, 1); // never before the line
    EXPECT_EQ(i.m_BuffIdx, 3);
    i.SetLineIdx(u"ab\ncd", 1, 9, 0);
    ExpectFields(i, {5, 0, 5, 0, 5}, "single-line");
}

TEST(EditIndex, LineAndColumnConversions) {
    // The lines begin at 0, 3, 6 and 7; the third is empty, and the text is 10 units long with 'z'
    // at 9.
    const char16_t* t = u"ab\ncd\n\nxyz";
    EXPECT_EQ(Index::LineFromBuffIdx(t, 0), 0);
    EXPECT_EQ(Index::LineFromBuffIdx(t, 3), 1);
    EXPECT_EQ(Index::LineFromBuffIdx(t, 99), 3);
    EXPECT_EQ(Index::ColumnFromBuffIdx(t, 4), 1);
    EXPECT_EQ(Index::ColumnFromBuffIdx(t, 99), 3);
    int line = -1, col = -1;
    EXPECT_EQ(Index::LineIdxFromBuffIdx(t, 8, line, col), 1);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(col, 1);
    // Position 10 is the text length, one past 'z', and this conversion reports failure by
    // returning 0. ColumnFromBuffIdx above clamps such a position instead: 99 gives column 3.
    EXPECT_EQ(Index::LineIdxFromBuffIdx(t, 10, line, col), 0);
    EXPECT_EQ(Index::BuffIdxFromLineIdx(t, 1, 1), 4);
    EXPECT_EQ(Index::BuffIdxFromLineIdx(t, 3, 0), 7);
    EXPECT_EQ(Index::BuffIdxFromLineIdx(t, 9, 0), 9);  // fewer lines: the last character
    EXPECT_EQ(Index::BuffIdxFromLineIdx(t, 3, 50), 9); // beyond the text likewise
}

TEST(EditBuffer, SelectionEndsAndComparison) {
    Buffer b;
    b.m_Text = u"hello";
    // The anchor lies behind the caret, as after selecting backwards, so front and back must be
    // chosen by position: 1 to 4 is "ell".
    b.m_Anchor.SetBuffIdx(b.m_Text, 4, 0);
    b.m_Caret.SetBuffIdx(b.m_Text, 1, 0);
    EXPECT_EQ(b.GetSelFront().m_BuffIdx, 1);
    EXPECT_EQ(b.GetSelBack().m_BuffIdx, 4);
    EXPECT_EQ(b.GetSelText(), Xe_WString(u"ell"));
    Buffer c = b;
    EXPECT_TRUE(c == b);
    // Only the caret moves and the text stays the same, so equality has to cover the selection as
    // well as the text.
    c.m_Caret.SetBuffIdx(c.m_Text, 4, 0);
    EXPECT_FALSE(c == b);
    EXPECT_TRUE(c.GetSelText().IsEmpty());
    // Both ends now hold position 4, so comparing values could not tell which was returned; the
    // addresses can.
    EXPECT_EQ(&c.GetSelFront(), &c.m_Caret); // equal: the caret is the front
    EXPECT_EQ(&c.GetSelBack(), &c.m_Anchor);
}

TEST(EditText, LineCountsLengthsAndBreaks) {
    EXPECT_EQ(Xe_EditBase::GetLineCount(u"\nx"), 2);
    EXPECT_EQ(Xe_EditBase::GetLineCount(nullptr), 1);
    EXPECT_EQ(Xe_EditBase::CalcLength(nullptr, 1), 0);
    EXPECT_EQ(Xe_EditBase::CalcLength(u"abc", 0), 3);
    struct Case {
        const char16_t* text;
        int pos;
        int next, prev;
    } cases[] = {
        {u"hello world", 2, 6, 0},
        {u"hello world", 8, 11, 6},
        {u"hello world", 0, 6, 0},
        {u"hello world", 11, 11, 6},
        {u"a,b c", 0, 4, 0},   // ',' is a word character
        {u"a(b", 0, 1, 0},     // '(' stops
        {u"a(b", 2, 3, 1},     // a stop character before: one back
        {u"say! no", 0, 5, 0}, // '!' counts as a space forward
        {u"", 3, 0, 0},
        {nullptr, 3, 0, 0},
    };
    // A forward step passes the rest of the word and the spaces after it: from 2 in "hello world"
    // it reaches 6. In "say! no" it passes '!' and the space and reaches 5. A backward step goes
    // to the start of the word, or of the previous one when already there: 11 gives 6.
    for (const Case& c : cases) {
        EXPECT_EQ(Xe_EditBase::GetNextBreakIdx(c.text, c.pos), c.next) << c.pos;
        EXPECT_EQ(Xe_EditBase::GetPrevBreakIdx(c.text, c.pos), c.prev) << c.pos;
    }
}

TEST(EditText, CharacterClasses) {
    int symbols = 0;
    // The results are added up, so isSymbol has to return exactly 1 for a symbol. ASCII has 32
    // punctuation marks, and the eight in the next loop are not symbols, which leaves 24.
    for (int c = 0; c < 0x80; ++c) symbols += Xe_EditBase::isSymbol((WCHAR)c);
    EXPECT_EQ(symbols, 24);
    for (WCHAR c : std::u16string(u"()-[]{}` ")) EXPECT_FALSE(Xe_EditBase::isSymbol(c)) << (int)c;
    EXPECT_TRUE(Xe_EditBase::isArabic(0x0627));
    EXPECT_TRUE(Xe_EditBase::isArabic(0xFEFF));
    EXPECT_FALSE(Xe_EditBase::isArabic(0x20));
    // The second argument lets the blank count as Arabic; without it, the line above, it does not.
    EXPECT_TRUE(Xe_EditBase::isArabic(0x20, 1));
    EXPECT_TRUE(Xe_EditBase::isLTRLang(u'a'));
    EXPECT_FALSE(Xe_EditBase::isLTRLang(u'5'));
    EXPECT_FALSE(Xe_EditBase::isLTRLang(u'#'));
    EXPECT_TRUE(Xe_EditBase::isBlank(0x20));
    EXPECT_FALSE(Xe_EditBase::isBlank(u'\t'));
    // A space between Arabic words belongs to them; one before Latin text does not.
    EXPECT_EQ(Xe_EditBase::isArabicBlank(u"\u0627 \u0628", 1), 1);
    EXPECT_EQ(Xe_EditBase::isArabicBlank(u"ab cd", 2), 0);
    // Digits are neither Latin nor Arabic here, so nothing after the blank decides against it.
    EXPECT_EQ(Xe_EditBase::isArabicBlank(u"ab 12", 2), 1); // only neutrals to the end
}

TEST(EditText, InsertionReplacesTheSelectionAndHonoursTheLimit) {
    Buffer cur, out;
    cur.m_Text = u"abcd";
    cur.m_Anchor.SetBuffIdx(cur.m_Text, 0, 0);
    cur.m_Caret.SetBuffIdx(cur.m_Text, 4, 0);
    // The whole text is selected, so "xy" replaces it and both ends land behind the insertion, at
    // 2. The limit argument is 0, which means no limit.
    EXPECT_EQ(Xe_EditBase::_AfterText(out, cur, u"xy", 0, 0, 0, nullptr, 0), 1);
    EXPECT_EQ(out.m_Text, Xe_WString(u"xy"));
    EXPECT_EQ(out.m_Anchor.m_BuffIdx, 2);
    EXPECT_EQ(out.m_Caret.m_BuffIdx, 2);
    EXPECT_EQ(cur.m_Text, Xe_WString(u"abcd")); // only the out buffer changes

    // A byte limit of 5 refuses a sixth ASCII character.
    Buffer five;
    five.m_Text = u"abcde";
    five.m_Caret.SetBuffIdx(five.m_Text, 5, 0);
    // An empty selection, so the insertion frees no room and the five bytes count in full.
    five.m_Anchor = five.m_Caret;
    EXPECT_EQ(Xe_EditBase::_AfterText(out, five, u'f', 0, 5, 1, nullptr, 0), 0);
    // No limit is set here, so the refusal is due to the null character itself.
    EXPECT_EQ(Xe_EditBase::_AfterText(out, five, u'\0', 0, 0, 0, nullptr, 0), 0);
}

TEST(EditText, ByteLimitInADoubleByteCodePage) {
    // The code page outlives the test, so the previous one is kept and put back at the end. The
    // checks between are EXPECTs, which do not return early and skip that.
    const unsigned int before = XeSetLocaleCP(949);
    Buffer b, out;
    b.m_Text = u"\uAC00\uAC01"; // four bytes in 949
    b.m_Caret.SetBuffIdx(b.m_Text, 2, 0);
    b.m_Anchor = b.m_Caret;
    EXPECT_EQ(Xe_EditBase::CalcLength(b.m_Text, 1), 4);
    // Four bytes plus two make 6, over the limit of 5, while 'a' makes exactly 5 and fits. Counted
    // in units, as in the last case, the third syllable makes only 3.
    EXPECT_EQ(Xe_EditBase::_AfterText(out, b, u'\uAC02', 0, 5, 1, nullptr, 0), 0);
    EXPECT_EQ(Xe_EditBase::_AfterText(out, b, u'a', 0, 5, 1, nullptr, 0), 1);
    EXPECT_EQ(Xe_EditBase::_AfterText(out, b, u'\uAC02', 0, 5, 0, nullptr, 0), 1); // in units
    XeSetLocaleCP(before);
}

TEST(EditRtl, OrderMapOfMixedText) {
    RtlProbe w;
    EXPECT_EQ(Xe_EditBase::isRTL(&w), 1);
    XE_EDIT_RTLINFO* r = nullptr;
    // s_RtlInfos is shared by all windows, so the record is looked up by its owner and not by its
    // place.
    for (int i = 0; i < Xe_EditBase::s_RtlInfos.Count(); ++i) {
        auto* p = static_cast<XE_EDIT_RTLINFO*>(Xe_EditBase::s_RtlInfos.Items(i));
        if (p->wnd == &w) r = p;
    }
    ASSERT_NE(r, nullptr);
    // There is no real window to carry text, so it is written into the record and MakeIndex builds
    // the items from it.
    r->text = u"ab\u0627\u0628";
    EXPECT_EQ(Xe_EditBase::MakeIndex(&w, 0), 1);
    struct Want {
        int logical, display;
        WCHAR ch;
    } want[] = {{0, 1, u'a'}, {1, 0, u'b'}, {2, 2, 0x0627}, {3, 3, 0x0628}};
    // The items stay in logical order. The display numbers swap the Latin pair, 'a' to 1 and 'b'
    // to 0, while the Arabic letters keep 2 and 3.
    ASSERT_EQ(r->items.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        auto* it = static_cast<XE_EDIT_ORDERITEM*>(r->items.Items(i));
        EXPECT_EQ(it->logical, want[i].logical);
        EXPECT_EQ(it->display, want[i].display);
        EXPECT_EQ(it->ch, want[i].ch);
    }
    EXPECT_EQ(Xe_EditBase::FindBuffIndex(&w, 0), 1);
    // A position outside the map falls back to the one before it, 9 to 8, just as a window without
    // a record does below.
    EXPECT_EQ(Xe_EditBase::FindBuffIndex(&w, 9), 8);
    EXPECT_EQ(Xe_EditBase::DeleteIndex(&w, 1), 0);
    EXPECT_EQ(Xe_EditBase::MoveRightIndex(&w, 1), 1);    // on logical 0: stays
    EXPECT_EQ(Xe_EditBase::MoveRightIndex(&w, 0), 1);    // to logical 0
    EXPECT_EQ(Xe_EditBase::MoveLeftIndex(&w, 3), 4);     // last logical, right-to-left
    EXPECT_EQ(Xe_EditBase::InsertIndex(&w, 4, u'#'), 6); // a symbol only appends
    EXPECT_EQ(r->items.Count(), 5);
}

TEST(EditRtl, WindowsWithoutARecord) {
    Xe_EditBase w;
    EXPECT_EQ(Xe_EditBase::isRTL(&w), 0);
    // Without a record FindBuffIndex still answers, with position - 1, whereas the functions that
    // need the map return -1.
    EXPECT_EQ(Xe_EditBase::FindBuffIndex(&w, 4), 3);
    EXPECT_EQ(Xe_EditBase::MakeIndex(&w, 2), -1);
    EXPECT_EQ(Xe_EditBase::MoveLeftIndex(&w, 2), -1);
    EXPECT_EQ(Xe_EditBase::MoveRightIndex(&w, 2), -1);
}
