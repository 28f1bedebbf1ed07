// DrawTextW with the fixed-metric font (cells of 8 x 16): line breaks computed by
// hand, measuring, alignment, prefixes, tabs, ellipses, clipping.
#include "gdi_test_util.h"

using namespace gditest;

namespace {

// Draws short strings with DrawTextW on a fresh canvas and compares the result with layouts worked
// out by hand. In the fixed font every character fills one cell, so a drawn line reads back as a
// pattern of inked and blank cells, and a width in pixels is a character count times 8. Most tests
// go through a fixture that owns the canvas and the selected font; tests that need the adjusted
// rectangle or the modified string call DrawTextW directly. The last test covers the switch that
// gives an ordinary font the same fixed metrics.
struct DrawText : GdiTest {};

constexpr int kW = 8, kH = 16;

// The text lines as drawn: 'x' for a cell with ink, ' ' for one without.
std::vector<std::string> Lines(const Canvas& c, int left = 0, int top = 0) {
    // Probes one pixel per whole cell, so an underline, which lies lower in the cell, is not seen.
    // Trailing blanks and trailing empty lines are dropped, but an empty line between others
    // stays: "a\n\nb" gives x, "", x.
    std::vector<std::string> out;
    for (int y = top; y + kH <= c.h; y += kH) {
        std::string line;
        for (int x = left; x + kW <= c.w; x += kW) line += c.At(x + 1, y + 5) == kBlack ? 'x' : ' ';
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(line);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// The members are initialised in declaration order, and selecting the font needs both the DC and
// the font, so canvas and font must stay ahead of old.
struct Fixture {
    Fixture(int w, int h) : canvas(w, h), font(FixedFont(-kH)), old(SelectObject(canvas.dc, font)) {
        SetBkMode(canvas.dc, TRANSPARENT);
    }
    ~Fixture() {
        // The font has to leave the DC before it is deleted; the canvas, a member, is destroyed
        // only after this body.
        SelectObject(canvas.dc, old);
        DeleteObject(font);
    }
    // The rectangle is passed by value, so changes DrawTextW makes to it are lost to the caller.
    int Draw(const std::u16string& text, RECT r, UINT format) {
        return DrawTextW(canvas.dc, text.c_str(), (int)text.size(), &r, format);
    }
    Canvas canvas;
    HFONT font;
    HGDIOBJ old;
};

} // namespace

TEST_F(DrawText, WordBreaksAsComputedByHand) {
    struct Case {
        const char16_t* text;
        UINT extra;
        std::vector<std::string> lines;
    };
    // Lines are ten cells wide. In the sixth case the twelve b's start a new line, ten fill it,
    // and the two left over share the next with " cc". "\r\n" counts as one break, and a lone "\n"
    // or "\r" also breaks.
    const Case cases[] = {
        {u"aaa bbb ccc", 0, {"xxx xxx", "xxx"}},
        {u"aaaaaaaaaaaaaa", 0, {"xxxxxxxxxx", "xxxx"}},          // a word wider than the line
        {u"aaaaaaaa  bbbb", 0, {"xxxxxxxx", "xxxx"}},            // the blanks at a break vanish
        {u"  aa", 0, {"  xx"}},                                  // leading blanks stay
        {u"aaaaaaaaaa bb", 0, {"xxxxxxxxxx", "xx"}},             // a word that just fits
        {u"aaaa bbbbbbbbbbbb cc", 0, {"xxxx", "xxxxxxxxxx", "xx xx"}},
        {u"aa bb\r\ncc\ndd\ree", 0, {"xx xx", "xx", "xx", "xx"}},
        {u"a\n\nb", 0, {"x", "", "x"}},
        {u"aa 가나다라마바사아자차", 0, {"xx xxxxxxx", "xxx"}},   // breaks between full-width ones
        {u"aa 가나다라마바사아자차", DT_NOFULLWIDTHCHARBREAK, {"xx", "xxxxxxxxxx"}},
    };
    for (const Case& k : cases) {
        Fixture f(96, 80);
        const int height = f.Draw(k.text, RECT{0, 0, 10 * kW, 80}, DT_WORDBREAK | k.extra);
        EXPECT_EQ(Lines(f.canvas), k.lines) << (int)(k.text[0]);
        EXPECT_EQ(height, (int)k.lines.size() * kH);
        // Measuring gives the same lines.
        RECT calc{0, 0, 10 * kW, 0};
        EXPECT_EQ(DrawTextW(f.canvas.dc, k.text, -1, &calc, DT_WORDBREAK | DT_CALCRECT | k.extra),
                  (int)k.lines.size() * kH);
        size_t widest = 0;
        for (const std::string& l : k.lines) widest = std::max(widest, l.size());
        // The right edge shrinks to the widest line, without the blanks dropped at a break:
        // "aaaaaaaa  bbbb" measures 64, not 80.
        EXPECT_EQ(calc.right, (LONG)widest * kW);
        EXPECT_EQ(calc.bottom, (LONG)k.lines.size() * kH);
    }
}

TEST_F(DrawText, SingleLinesAlignAndMeasure) {
    Fixture f(80, 48);
    RECT calc{5, 7, 5, 7};
    // Measuring starts from an empty rectangle and keeps its corner: three cells by one line from
    // (5, 7) end at (29, 23).
    EXPECT_EQ(DrawTextW(f.canvas.dc, u"abc", 3, &calc, DT_SINGLELINE | DT_CALCRECT), kH);
    EXPECT_TRUE(Same(calc, RECT{5, 7, 5 + 3 * kW, 7 + kH}));
    struct Case {
        UINT format;
        int ret;
        RECT ink;
    };
    // The return value runs from the rectangle's top to the text's bottom: centred, (48 - 16) / 2
    // + 16 = 32. Ink covers seven of a cell's eight columns, so two characters end at 15.
    for (const Case& k : {Case{DT_SINGLELINE, kH, {0, 1, 15, 12}},
                          Case{DT_SINGLELINE | DT_CENTER, kH, {32, 1, 47, 12}},
                          Case{DT_SINGLELINE | DT_RIGHT, kH, {64, 1, 79, 12}},
                          Case{DT_SINGLELINE | DT_VCENTER, 32, {0, 17, 15, 28}},
                          Case{DT_SINGLELINE | DT_BOTTOM, 48, {0, 33, 15, 44}},
                          Case{DT_VCENTER, kH, {0, 1, 15, 12}}}) { // only with DT_SINGLELINE
        Fixture g(80, 48);
        EXPECT_EQ(g.Draw(u"ab", RECT{0, 0, 80, 48}, k.format), k.ret) << k.format;
        EXPECT_TRUE(Same(g.canvas.InkBox(), k.ink)) << k.format << " " << g.canvas.InkBox();
    }
    // Carriage returns do not break a single line.
    Fixture s(96, 32);
    s.Draw(u"a\r\nb", RECT{0, 0, 96, 32}, DT_SINGLELINE);
    EXPECT_EQ(Lines(s.canvas), std::vector<std::string>{"x  x"});
}

TEST_F(DrawText, PrefixesMarkTheirCharacter) {
    struct Case {
        const char16_t* text;
        UINT format;
        const char* line;
        bool underline;
    };
    // A single & disappears and marks the next character, while && draws one &, which makes "a&&b"
    // three cells.
    for (const Case& k : {Case{u"&File", 0, "xxxx", true}, Case{u"a&&b", 0, "xxx", false},
                          Case{u"&File", DT_NOPREFIX, "xxxxx", false},
                          Case{u"&File", DT_HIDEPREFIX, "xxxx", false},
                          Case{u"&File", DT_PREFIXONLY, "", true}}) {
        Fixture f(64, 16);
        f.Draw(k.text, RECT{0, 0, 64, 16}, DT_SINGLELINE | k.format);
        const std::vector<std::string> lines = Lines(f.canvas);
        EXPECT_EQ(lines.empty() ? std::string() : lines[0], k.line) << k.format;
        // The underline: the row below the baseline, under the first character only.
        const int row = 12 + 1;
        EXPECT_EQ(f.canvas.At(3, row) == kBlack, k.underline) << k.format;
        EXPECT_EQ(f.canvas.At(11, row), kWhite) << k.format;
    }
}

TEST_F(DrawText, TabsExpandToStops) {
    struct Case {
        UINT format;
        std::string line;
    };
    // DT_TABSTOP takes the tab size from bits 8 to 15. Here 4 << 8 has the value of DT_CALCRECT,
    // yet the text must still be drawn.
    for (const Case& k : {Case{DT_EXPANDTABS, "x       x"}, Case{DT_EXPANDTABS | DT_TABSTOP | (4 << 8), "x   x"},
                          Case{0, "x x"}}) {
        Fixture f(96, 16);
        f.Draw(u"a\tb", RECT{0, 0, 96, 16}, DT_SINGLELINE | k.format);
        EXPECT_EQ(Lines(f.canvas), std::vector<std::string>{k.line}) << k.format;
    }
}

TEST_F(DrawText, EllipsesShortenWhatDoesNotFit) {
    struct Case {
        const char16_t* text;
        UINT format;
        int width;
        const char16_t* shown;
        const char* ink;
    };
    // Widths are in cells: "c:\" + "..." + "\file.txt" is 3 + 3 + 9 = 15.
    const Case cases[] = {
        {u"abcdefghijkl", DT_END_ELLIPSIS, 10, u"abcdefg...", "xxxxxxxxxx"},
        {u"abcdefghi", DT_END_ELLIPSIS, 10, u"abcdefghi", "xxxxxxxxx"},
        {u"c:\\dir\\sub\\file.txt", DT_PATH_ELLIPSIS, 12, u"...\\file.txt", "xxxxxxxxxxxx"},
        {u"c:\\dir\\sub\\file.txt", DT_PATH_ELLIPSIS, 15, u"c:\\...\\file.txt", "xxxxxxxxxxxxxxx"},
        // DT_MODIFYSTRING leaves the text alone with DT_WORD_ELLIPSIS, as on Windows.
        {u"aaa bbb ccc", DT_WORD_ELLIPSIS, 10, u"aaa bbb ccc", "xxx xxxxxx"},
    };
    for (const Case& k : cases) {
        Fixture f(200, 16);
        std::u16string buf(k.text);
        // DT_MODIFYSTRING writes into the buffer, so it gets spare room; the length passed below
        // leaves this padding out.
        buf.resize(buf.size() + 5, u'\0');
        RECT r{0, 0, k.width * kW, 16};
        DrawTextW(f.canvas.dc, buf.c_str(), (int)std::u16string(k.text).size(), &r,
                  DT_SINGLELINE | DT_MODIFYSTRING | k.format);
        EXPECT_EQ(std::u16string(buf.c_str()), std::u16string(k.shown)) << k.width;
        EXPECT_EQ(Lines(f.canvas), std::vector<std::string>{k.ink}) << k.width;
    }
}

TEST_F(DrawText, ClippingAndPartialLines) {
    Fixture clip(120, 16), noclip(120, 16);
    clip.Draw(u"abcdefghijkl", RECT{0, 0, 40, 16}, DT_SINGLELINE);
    noclip.Draw(u"abcdefghijkl", RECT{0, 0, 40, 16}, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_EQ(clip.canvas.InkBox().right, 39); // the fifth character ends at 38
    EXPECT_EQ(noclip.canvas.InkBox().right, 12 * kW - 1);
    // An edit control does not show a last line that only partly fits.
    Fixture edit(40, 48), plain(40, 48);
    // Two and a half lines fit in 40 pixels. The edit control style stops after the second, whose
    // ink ends at 28; the plain call cuts the third at 40.
    edit.Draw(u"a\nb\nc", RECT{0, 0, 40, 40}, DT_EDITCONTROL);
    plain.Draw(u"a\nb\nc", RECT{0, 0, 40, 40}, 0);
    EXPECT_EQ(edit.canvas.InkBox().bottom, 16 + 12);
    EXPECT_EQ(plain.canvas.InkBox().bottom, 40);
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(DrawTextW(nullptr, u"a", 1, &r, 0), 0);
}

TEST_F(DrawText, EveryFontCanBeTheFixedOne) {
    Canvas c(8, 8);
    HFONT arial = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(c.dc, arial);
    SIZE real, fixed;
    GetTextExtentPoint32W(c.dc, u"iii", 3, &real);
    // The switch takes no DC and acts on the font already selected: height 20 gives cells of 10 x
    // 20, so three characters measure 30 x 20.
    xeport::SetFixedTestFont(true);
    GetTextExtentPoint32W(c.dc, u"iii", 3, &fixed);
    xeport::SetFixedTestFont(false);
    EXPECT_EQ(fixed.cx, 30);
    EXPECT_EQ(fixed.cy, 20);
    EXPECT_NE(real.cx, 30);
    SIZE back;
    // Measuring again shows that the fixed widths do not linger once the switch is off.
    GetTextExtentPoint32W(c.dc, u"iii", 3, &back);
    EXPECT_EQ(back.cx, real.cx);
    SelectObject(c.dc, old);
    DeleteObject(arial);
}
