// Text: metrics and measuring, drawing with the synthetic fixed font, installed
// fonts standing in for Windows faces, CJK fallback and right-to-left order.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <xeport/usp10.h>

#include "gdi_test_util.h"

using namespace gditest;

namespace {

struct Text : GdiTest {};

// A DC with a font selected, deselected and deleted at the end.
struct WithFont {
    WithFont(HDC d, HFONT f) : dc(d), font(f), old(SelectObject(d, f)) {}
    ~WithFont() {
        SelectObject(dc, old);
        DeleteObject(font);
    }
    HDC dc;
    HFONT font;
    HGDIOBJ old;
};

HFONT Font(const char16_t* face, int height, int weight = FW_NORMAL, DWORD quality = 0, int escapement = 0) {
    return CreateFontW(height, 0, escapement, escapement, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                       quality, 0, face);
}

} // namespace

TEST_F(Text, FixedFontMetrics) {
    struct Case {
        int height, width;
        LONG tmHeight, ascent, descent, ave;
    };
    for (const Case& k : {Case{-16, 0, 16, 12, 4, 8}, Case{16, 0, 16, 12, 4, 8},
                          Case{0, 0, 16, 12, 4, 8}, Case{-10, 5, 10, 8, 2, 5}}) {
        Canvas c(4, 4);
        WithFont f(c.dc, FixedFont(k.height, k.width));
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(c.dc, &tm));
        EXPECT_EQ(tm.tmHeight, k.tmHeight) << k.height;
        EXPECT_EQ(tm.tmAscent, k.ascent) << k.height;
        EXPECT_EQ(tm.tmDescent, k.descent) << k.height;
        EXPECT_EQ(tm.tmAveCharWidth, k.ave) << k.height;
        EXPECT_EQ(tm.tmMaxCharWidth, k.ave) << k.height;
        EXPECT_EQ(tm.tmInternalLeading, 0);
        ABC abc[3];
        ASSERT_TRUE(GetCharABCWidthsW(c.dc, 'a', 'c', abc));
        EXPECT_EQ(abc[2].abcA, 0);
        EXPECT_EQ((LONG)abc[2].abcB, k.ave);
        EXPECT_EQ(abc[2].abcC, 0);
    }
}

TEST_F(Text, ExtentsAndFitCounts) {
    Canvas c(4, 4);
    WithFont f(c.dc, FixedFont(-16));
    SIZE s;
    ASSERT_TRUE(GetTextExtentPoint32W(c.dc, u"hello", 5, &s));
    EXPECT_EQ(s.cx, 40);
    EXPECT_EQ(s.cy, 16);
    int fit = -1;
    int dx[5];
    ASSERT_TRUE(GetTextExtentExPointW(c.dc, u"hello", 5, 27, &fit, dx, &s));
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(dx[0], 8);
    EXPECT_EQ(dx[4], 40);
    GetTextExtentExPointW(c.dc, u"hello", 5, 7, &fit, nullptr, nullptr);
    EXPECT_EQ(fit, 0);
    // A character of two UTF-16 units gives its width to the first.
    const char16_t pair[] = {u'a', 0xD83D, 0xDE00, u'b', 0};
    GetTextExtentExPointW(c.dc, pair, 4, 1000, &fit, dx, &s);
    EXPECT_EQ(s.cx, 24);
    EXPECT_EQ(dx[1], 16);
    EXPECT_EQ(dx[2], 16);
    // The character extra is added to every character.
    SetTextCharacterExtra(c.dc, 2);
    GetTextExtentPoint32W(c.dc, u"abc", 3, &s);
    EXPECT_EQ(s.cx, 30);
    EXPECT_TRUE(GetTextExtentPoint32W(c.dc, u"", 0, &s));
    EXPECT_EQ(s.cx, 0);
}

// A text's extent is the sum of its characters' advances however it is measured: the
// plain sum for simple texts, the shaped layout for marks, right-to-left and Hangul jamo.
TEST_F(Text, TheExtentAgreesWithTheAdvancesOfEveryCharacter) {
    const char16_t pair[] = {u'W', 0xD83D, 0xDE00, u'i', 0};
    const std::u16string texts[] = {u"Illegal Wii", u"tab\there", pair, u"e\u0301te",
                                    u"\u05e9\u05dc\u05d5\u05dd", u"\u1100\u1161", u"\uac00a"};
    for (const char16_t* face : {u"Arial", u"Courier New"}) {
        for (int extra : {0, 3}) {
            for (UINT align : {(UINT)TA_LEFT, (UINT)(TA_LEFT | TA_RTLREADING)}) {
                Canvas c(4, 4);
                WithFont f(c.dc, Font(face, -15));
                SetTextCharacterExtra(c.dc, extra);
                SetTextAlign(c.dc, align);
                for (const std::u16string& t : texts) {
                    SCOPED_TRACE(std::to_string(extra) + " " + std::to_string(align) + " " +
                                 std::to_string(t.size()));
                    const int n = (int)t.size();
                    std::vector<int> dx((size_t)n);
                    SIZE whole{}, ex{};
                    int fit = 0;
                    ASSERT_TRUE(GetTextExtentPoint32W(c.dc, t.c_str(), n, &whole));
                    ASSERT_TRUE(GetTextExtentExPointW(c.dc, t.c_str(), n, 1 << 20, &fit, dx.data(),
                                                      &ex));
                    EXPECT_EQ(ex.cx, whole.cx);
                    EXPECT_EQ(dx.back(), whole.cx);
                }
            }
        }
    }
}

TEST_F(Text, FixedFontInkAndTextAlignment) {
    Canvas c(40, 20);
    WithFont f(c.dc, FixedFont(-8, 4)); // cells of 4 x 8, ascent 6
    SetBkMode(c.dc, TRANSPARENT);
    TextOutW(c.dc, 1, 2, u"a b", 3);
    // Each character's ink: columns 0..W-2, rows 1..ascent-1 of its cell.
    EXPECT_EQ(c.Picture(0, 2, 14, 10), Rows({"..............", ".###.....###..", ".###.....###..",
                                              ".###.....###..", ".###.....###..", ".###.....###..",
                                              "..............", ".............."}));
    struct Case {
        UINT align;
        RECT ink;
    };
    // Reference point (20, 10); the text is 8 wide, 6 above and 2 below its baseline.
    for (const Case& k : {Case{TA_LEFT | TA_TOP, {20, 11, 27, 16}}, Case{TA_RIGHT | TA_TOP, {12, 11, 19, 16}},
                          Case{TA_CENTER | TA_TOP, {16, 11, 23, 16}},
                          Case{TA_LEFT | TA_BASELINE, {20, 5, 27, 10}},
                          Case{TA_LEFT | TA_BOTTOM, {20, 3, 27, 8}}}) {
        Canvas t(40, 20);
        WithFont g(t.dc, FixedFont(-8, 4));
        SetTextAlign(t.dc, k.align);
        TextOutW(t.dc, 20, 10, u"ab", 2);
        EXPECT_TRUE(Same(t.InkBox(), k.ink)) << k.align << " " << t.InkBox();
    }
    // OPAQUE fills the text cell with the background first.
    Canvas o(20, 10);
    WithFont g(o.dc, FixedFont(-8, 4));
    SetBkColor(o.dc, RGB(255, 0, 0));
    TextOutW(o.dc, 0, 0, u"ab", 2);
    EXPECT_EQ(o.Count(kRed) + o.Count(kBlack), 8 * 8);
    EXPECT_EQ(o.Count(kBlack), 2 * 3 * 5);
    // The current position moves with TA_UPDATECP.
    SetTextAlign(o.dc, TA_UPDATECP);
    MoveToEx(o.dc, 2, 0, nullptr);
    TextOutW(o.dc, 99, 99, u"abc", 3);
    POINT cur;
    GetCurrentPositionEx(o.dc, &cur);
    EXPECT_EQ(cur.x, 14);
}

TEST_F(Text, SpacingArraysClippingAndLines) {
    Canvas c(40, 10);
    WithFont f(c.dc, FixedFont(-8, 4));
    SetBkMode(c.dc, TRANSPARENT);
    const INT dx[] = {10, 10, 10};
    ExtTextOutW(c.dc, 0, 0, 0, nullptr, u"abc", 3, dx);
    EXPECT_EQ(c.Picture(0, 3, 30, 4), Rows({"###.......###.......###......."}));
    // ETO_OPAQUE fills the rectangle, ETO_CLIPPED keeps the ink inside it.
    Canvas d(20, 10);
    WithFont g(d.dc, FixedFont(-8, 4));
    SetBkColor(d.dc, RGB(0, 0, 255));
    RECT r{0, 0, 6, 10};
    ExtTextOutW(d.dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, u"ab", 2, nullptr);
    EXPECT_TRUE(Same(d.InkBox(), RECT{0, 0, 6, 10}));
    EXPECT_EQ(d.Count(kBlue), 60 - 15 - 10); // "b" loses its third column
    // Underline below the baseline, strike-out at half the ascent.
    Canvas u(10, 10);
    LOGFONTW lf{};
    lf.lfHeight = -8;
    lf.lfWidth = 4;
    lf.lfUnderline = 1;
    lf.lfStrikeOut = 1;
    std::memcpy(lf.lfFaceName, xeport::kFixedTestFace, 2 * 14);
    WithFont h(u.dc, CreateFontIndirectW(&lf));
    SetBkMode(u.dc, TRANSPARENT);
    TextOutW(u.dc, 0, 0, u"  ", 2);
    EXPECT_EQ(u.Picture(0, 0, 8, 8), Rows({"........", "........", "........", "########",
                                            "........", "........", "........", "########"}));
}

TEST_F(Text, WindowsFacesMapToInstalledFamilies) {
    struct Case {
        const char16_t* face;
        const char* family;
    };
    for (const Case& k : {Case{u"Arial", "Liberation Sans"}, Case{u"MS Sans Serif", "Liberation Sans"},
                          Case{u"tahoma", "Liberation Sans"}, Case{u"System", "Liberation Sans"},
                          Case{u"Times New Roman", "Liberation Serif"},
                          Case{u"Courier New", "Liberation Mono"}, Case{u"굴림", "WenQuanYi Micro Hei"},
                          Case{u"Gulim", "WenQuanYi Micro Hei"}, Case{u"MS Gothic", "WenQuanYi Micro Hei Mono"},
                          Case{u"SimSun", "WenQuanYi Micro Hei"}}) {
        Canvas c(4, 4);
        WithFont f(c.dc, Font(k.face, -12));
        EXPECT_EQ(xeport::FontFamilyForChar(c.dc, 'A'), k.family) << (char)k.face[0];
        WCHAR face[LF_FACESIZE] = {};
        EXPECT_GT(GetTextFaceW(c.dc, LF_FACESIZE, face), 0);
        EXPECT_EQ(std::u16string(face), std::u16string(k.face));
    }
    // Courier New is fixed pitch; Arial is not.
    Canvas c(4, 4);
    WithFont mono(c.dc, Font(u"Courier New", -13));
    SIZE i, m;
    GetTextExtentPoint32W(c.dc, u"iiii", 4, &i);
    GetTextExtentPoint32W(c.dc, u"mmmm", 4, &m);
    EXPECT_EQ(i.cx, m.cx);
    TEXTMETRICW tm;
    GetTextMetricsW(c.dc, &tm);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 13);
    // Widths are whole pixels, character by character: A + B + C is the advance.
    WithFont sans(c.dc, Font(u"Arial", -13));
    ABC abc;
    INT width;
    GetCharABCWidthsW(c.dc, 'W', 'W', &abc);
    GetCharWidth32W(c.dc, 'W', 'W', &width);
    EXPECT_EQ(abc.abcA + (int)abc.abcB + abc.abcC, width);
    SIZE w2;
    GetTextExtentPoint32W(c.dc, u"WW", 2, &w2);
    EXPECT_EQ(w2.cx, 2 * width);
}

TEST_F(Text, KoreanTextIsDrawnWithACjkFace) {
    const std::u16string text = u"안녕하세요";
    Canvas a(120, 24), g(120, 24);
    WithFont fa(a.dc, Font(u"Arial", -16));
    WithFont fg(g.dc, Font(u"굴림", -16));
    // Liberation Sans has no Hangul: it comes from WenQuanYi Micro Hei.
    EXPECT_EQ(xeport::FontFamilyForChar(a.dc, 0xC548), "WenQuanYi Micro Hei");
    EXPECT_EQ(xeport::FontFamilyForChar(a.dc, 'a'), "Liberation Sans");
    TextOutW(a.dc, 2, 2, text.c_str(), (int)text.size());
    TextOutW(g.dc, 2, 2, text.c_str(), (int)text.size());
    EXPECT_GT(a.Count(kBlack), 100);
    EXPECT_EQ(a.Picture(), g.Picture());
    SIZE s;
    GetTextExtentPoint32W(a.dc, text.c_str(), (int)text.size(), &s);
    EXPECT_GE(s.cx, 5 * 12);
    // Without anti-aliasing only the two colours appear; asked for, grey edges too.
    EXPECT_EQ(a.Count(kBlack) + a.Count(kWhite), a.w * a.h);
    Canvas aa(120, 24);
    WithFont fs(aa.dc, Font(u"굴림", -16, FW_NORMAL, ANTIALIASED_QUALITY));
    TextOutW(aa.dc, 2, 2, text.c_str(), (int)text.size());
    EXPECT_GT(aa.CountNot(kWhite) - aa.Count(kBlack), 0);
}

TEST_F(Text, RightToLeftTextIsOrderedAndShaped) {
    // Hebrew alef then bet: in a line they read right to left.
    const char16_t alef = 0x05D0, bet = 0x05D1;
    const char16_t word[] = {alef, bet, 0};
    Canvas line(60, 24), parts(60, 24);
    WithFont f1(line.dc, Font(u"Arial", -16));
    WithFont f2(parts.dc, Font(u"Arial", -16));
    TextOutW(line.dc, 2, 2, word, 2);
    INT betWidth;
    GetCharWidth32W(parts.dc, bet, bet, &betWidth);
    TextOutW(parts.dc, 2, 2, &bet, 1);
    SetBkMode(parts.dc, TRANSPARENT);
    TextOutW(parts.dc, 2 + betWidth, 2, &alef, 1);
    EXPECT_GT(line.Count(kBlack), 10);
    EXPECT_EQ(line.Picture(), parts.Picture());
    // Arabic letters join: the shaped word is not the letters side by side.
    const char16_t arabic[] = {0x0644, 0x0644, 0x0644, 0};
    SIZE joined, alone;
    GetTextExtentPoint32W(line.dc, arabic, 3, &joined);
    GetTextExtentPoint32W(line.dc, arabic, 1, &alone);
    EXPECT_NE(joined.cx, 3 * alone.cx);
    // With ETO_RTLREADING a trailing full stop goes to the left end.
    Canvas rtl(60, 24), ltr(60, 24);
    WithFont f3(rtl.dc, Font(u"Arial", -16));
    WithFont f4(ltr.dc, Font(u"Arial", -16));
    ExtTextOutW(rtl.dc, 2, 2, ETO_RTLREADING, nullptr, u"ab.", 3, nullptr);
    ExtTextOutW(ltr.dc, 2, 2, 0, nullptr, u".ab", 3, nullptr);
    EXPECT_EQ(rtl.Picture(), ltr.Picture());
}

// Turned text from its baseline reference point: a quarter turn left (900) reads upward
// with the glyph tops toward -x, a quarter turn right (2700) reads downward with the tops
// toward +x, with real faces and the fixed-metric test face alike. A full stop added
// at the end shows which way the text went.
TEST_F(Text, TurnedTextRunsAndStandsAsItsEscapementSays) {
    struct Case {
        const char16_t* face;
        int escapement;
        int along;  // the way the text advances in y: -1 up, +1 down
        int across; // the side of the baseline the glyph tops lie on: -1 left, +1 right
    } cases[] = {{u"Arial", 900, -1, -1},
                 {u"Arial", 2700, +1, +1},
                 {u"Arial", -900, +1, +1},
                 {xeport::kFixedTestFace, 900, -1, -1},
                 {xeport::kFixedTestFace, 2700, +1, +1}};
    const int rx = 40, ry = 40;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.escapement << (k.face == xeport::kFixedTestFace ? " fixed" : " real"));
        Canvas plain(80, 80), dotted(80, 80);
        WithFont f1(plain.dc, Font(k.face, -14, FW_NORMAL, 0, k.escapement));
        WithFont f2(dotted.dc, Font(k.face, -14, FW_NORMAL, 0, k.escapement));
        SetTextAlign(plain.dc, TA_BASELINE);
        SetTextAlign(dotted.dc, TA_BASELINE);
        TextOutW(plain.dc, rx, ry, u"HHH", 3);
        TextOutW(dotted.dc, rx, ry, u"HHH.", 4);
        const RECT ink = plain.InkBox();
        ASSERT_LT(ink.left, ink.right);
        // Nothing on the wrong side of the reference point, either way.
        if (k.along < 0) EXPECT_LE(ink.bottom, ry + 1);
        else EXPECT_GE(ink.top, ry - 1);
        if (k.across < 0) EXPECT_LE(ink.right, rx + 1);
        else EXPECT_GE(ink.left, rx - 1);
        // The full stop lies past the far end.
        RECT dot{80, 80, -1, -1};
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                if (plain.At(x, y) != dotted.At(x, y))
                    dot = RECT{std::min(dot.left, (LONG)x), std::min(dot.top, (LONG)y),
                               std::max(dot.right, (LONG)x + 1), std::max(dot.bottom, (LONG)y + 1)};
        ASSERT_LT(dot.left, dot.right) << "no full stop";
        if (k.along < 0) EXPECT_LE(dot.bottom, ink.top + 1);
        else EXPECT_GE(dot.top, ink.bottom - 1);
    }
}

TEST_F(Text, EscapementTurnsTheText) {
    Canvas flat(80, 80), up(80, 80);
    WithFont f1(flat.dc, Font(u"Arial", -14));
    WithFont f2(up.dc, Font(u"Arial", -14, FW_NORMAL, 0, 900));
    TextOutW(flat.dc, 10, 10, u"HHHHHH", 6);
    TextOutW(up.dc, 40, 70, u"HHHHHH", 6);
    const RECT a = flat.InkBox(), b = up.InkBox();
    EXPECT_GT(a.right - a.left, 2 * (a.bottom - a.top));
    EXPECT_GT(b.bottom - b.top, 2 * (b.right - b.left));
    EXPECT_LE(b.bottom, 71); // the text runs up from its reference point
}

// Whether a text may be measured a character at a time: complex scripts, combining
// marks and directional controls say no (0), plain text yes (1), digits only when
// asked about, and a bad argument is refused.
TEST(ScriptIsComplexText, TellsTextsLaidOutWholeFromThoseAddedUp) {
    const struct Case {
        const char16_t* text;
        int count;
        DWORD flags;
        HRESULT want;
    } cases[] = {
        {u"plain text, 42\t!", -2, SIC_COMPLEX, 1},
        {u"", 0, SIC_COMPLEX, 1},
        {u"e\u0301", -2, SIC_COMPLEX, 0},              // a combining mark
        {u"abc \u05D0", -2, SIC_COMPLEX, 0},           // Hebrew
        {u"\u0627\u0644", -2, SIC_COMPLEX, 0},         // Arabic
        {u"a\u200Fb", -2, SIC_COMPLEX, 0},             // a directional mark
        {u"\U0001F600 smile", -2, SIC_COMPLEX, 1},     // a pair taken whole
        {u"2024", -2, SIC_COMPLEX, 1},
        {u"2024", -2, SIC_COMPLEX | SIC_ASCIIDIGIT, 0},
        {nullptr, 3, SIC_COMPLEX, (HRESULT)0x80070057u},
        {u"abc", -1, SIC_COMPLEX, (HRESULT)0x80070057u},
    };
    for (const Case& c : cases) {
        const int n = c.count == -2 ? (int)std::char_traits<char16_t>::length(c.text) : c.count;
        EXPECT_EQ(ScriptIsComplex(c.text, n, c.flags), c.want) << (c.text ? "text" : "null") << " " << n;
    }
}
