// Static texts of form documents: how their text breaks into lines, where the lines
// go and which of them are drawn, the label and group box looks, the text from a
// value, an expression or a domain element, and what they save.
#include <xeport/gditools.h>
#include <xeport/userdraw.h>

#include <cstdio>

#include "XePlatformLib/Xe_BindInfo.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "components/XeStatic/Xe_Static.h"
#include "components/XeStatic/Xe_StaticWin32.h"
#include "button_fixtures.h"

namespace {

using namespace buttontest;

// ---- line breaking, on a DC whose font is 8 by 16 pixels a character

struct BreakCase {
    const char* name;
    std::u16string text;
    // In pixels. At 8 pixels a character, the 20 used by most wrapping cases holds two characters
    // and not a third.
    int width;
    bool wrap;
    // The expected lines as exact substrings: a single space before a wrap stays at the end of its
    // line, while a longer run of spaces at the break is gone from both lines.
    std::vector<std::u16string> lines;
};

// The fixed font makes each width a multiple of 8, so the expected breaks don't depend on
// installed fonts. It has to be selected into the DC before the first measurement, because
// BreakLines is given the DC and no font.
TEST(StaticLineBreaking, BreaksAtReturnsAndFeedsAndWrapsBeforeWhatNoLongerFits) {
    xeport::SetFixedTestFont(true);
    HDC dc = xeport::CreateRecordingDC(200, 100);
    HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Any");
    HGDIOBJ old = SelectObject(dc, font);
    const BreakCase cases[] = {
        {"return feed", u"ab\r\ncd", 100, false, {u"ab", u"cd"}},
        {"two returns", u"ab\r\rcd", 100, false, {u"ab", u"", u"cd"}},
        {"feed return is one break", u"ab\n\rcd", 100, false, {u"ab", u"cd"}},
        {"two feeds", u"ab\n\ncd", 100, false, {u"ab", u"", u"cd"}},
        {"trailing break", u"ab\r\n", 100, false, {u"ab", u""}},
        {"empty", u"", 100, true, {u""}},
        // "a " is 16 pixels, "a b" 24.
        {"wraps before the word", u"a b", 20, true, {u"a ", u"b"}},
        {"stays without wrapping", u"a b", 20, false, {u"a b"}},
        {"a wide word stays whole", u"abcdefgh", 20, true, {u"abcdefgh"}},
        {"a wide word after a break", u"x\nabcdefgh", 20, true, {u"x", u"abcdefgh"}},
        {"the run at the break is dropped", u"ab   cd", 20, true, {u"ab", u"cd"}},
        {"letters outside ASCII wrap anywhere", u"\u3042\u3044\u3046\u3048\u304a", 20, true,
         {u"\u3042\u3044", u"\u3046\u3048", u"\u304a"}},
        {"punctuation wraps too", u"ab,cd", 20, true, {u"ab", u",", u"cd"}},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The layout holds positions, not strings: start and length count characters of the text
        // passed in, so the lines are cut back out of c.text for the comparison. Characters
        // dropped at a break, such as the three spaces of "ab   cd", lie between the end of one
        // line and the start of the next.
        const Xe_StaticWin32::Layout layout =
            Xe_StaticWin32::BreakLines(dc, Xe_WString(c.text.c_str()), c.width, c.wrap);
        std::vector<std::u16string> lines;
        for (const Xe_StaticWin32::Line& line : layout.lines)
            lines.push_back(c.text.substr((size_t)line.start, (size_t)line.length));
        EXPECT_EQ(c.lines, lines);
        // Empty text still yields one line of length 0, but its line height is 0. Code that
        // divides by the height or steps by it has to allow for that.
        EXPECT_EQ(c.text.empty() ? 0 : 16, layout.lineHeight);
    }
    // The old font goes back first, since a font can't properly be deleted while a DC still has it
    // selected.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    // The switch belongs to no DC, so it would outlast this one if left on.
    xeport::SetFixedTestFont(false);
}

// ---- statics on a form

// One line drawn: its text, rectangle and format.
struct Drawn {
    // As handed to the drawing call, so an ampersand of the source text appears here doubled.
    std::string text;
    RECT rect;
    unsigned format;
};

// The extra attributes are raw markup placed in the document: ampersands, tabs and line breaks in
// them must be written as character references.
std::u16string Label(const char16_t* id, int left, int top, int width, int height,
                     const std::u16string& extra = u"") {
    return Element(u"XeStatic", id, left, top, width, height, extra);
}

// A test builds a form from Label markup, changes properties with Put, and then paints the part to
// see the effect. Nothing is cached between steps: each call of Lines or Paint draws the component
// again in its current state.
class StaticTextTest : public ButtonOnForm {
protected:
    StaticTextTest() { typeNames = {u"XeStatic", u"XePie"}; }
    // Null when the id names a part of another type. The tests use the result unchecked, so pass
    // only ids made by Label.
    Xe_Static* Static(const WCHAR* id) { return dynamic_cast<Xe_Static*>(form->Part(id)); }
    // The calls of the component's paint on a recording DC of the form's size.
    std::vector<std::string> Paint(const WCHAR* id) {
        HDC dc = xeport::CreateRecordingDC(600, 440);
        form->Part(id)->OnDraw(dc, 0, 0);
        // The calls have to be taken while the DC still exists. With the drawing offset at 0, 0
        // their coordinates are those of the form, so a label at left 10 draws at x 10.
        std::vector<std::string> calls = xeport::TakeRecordedCalls(dc);
        DeleteDC(dc);
        return calls;
    }
    std::vector<Drawn> Lines(const WCHAR* id) {
        std::vector<Drawn> out;
        for (const std::string& call : TextsDrawn(Paint(id))) {
            // The text begins at offset 11, just behind the opening quote. Searching from the end
            // finds the closing quote even if the text contains quotes itself. For "one" the
            // closing quote is at 14, and 14 - 11 gives the three characters. The four edges and
            // the format follow it.
            const size_t close = call.rfind('"');
            Drawn d{call.substr(11, close - 11), {}, 0};
            std::sscanf(call.c_str() + close + 1, "%d %d %d %d %u", &d.rect.left, &d.rect.top,
                        &d.rect.right, &d.rect.bottom, &d.format);
            out.push_back(d);
        }
        return out;
    }
    // The height of "0" in the font the static paints with.
    int LineHeight(const WCHAR* id) { return Extent(id).cy; }
    SIZE Extent(const WCHAR* id) {
        HFONT font = form->Part(id)->GetFont();
        // A part without its own font falls back to the form's. If that is missing too, the DC's
        // default font is measured.
        if (!font) font = form->GetFont();
        HDC dc = xeport::CreateRecordingDC(10, 10);
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        SIZE size{};
        GetTextExtentPoint32W(dc, u"0", 1, &size);
        if (old) SelectObject(dc, old);
        DeleteDC(dc);
        return size;
    }
    // The smallest y a frame line reaches.
    int FrameTop(const std::vector<std::string>& calls) {
        // Returned unchanged when no polyline was drawn, so 100000 means that there is no frame.
        int top = 100000;
        for (const std::string& call : Named(calls, "Polyline")) {
            // Skips the eight letters of "Polyline". Each pass then reads one "x,y" pair, and %n
            // tells how many characters it used, which moves on to the next pair. The loop ends
            // where no full pair is left.
            const char* at = call.c_str() + 8;
            int x = 0, y = 0, used = 0;
            while (std::sscanf(at, " %d,%d%n", &x, &y, &used) == 2) {
                top = std::min(top, y);
                at += used;
            }
        }
        return top;
    }
};

TEST_F(StaticTextTest, LinesStackFromTheTopSpacedByLineSpacingAndAlignAsAskedFor) {
    // The line break is written as character references because XML turns raw line breaks inside
    // an attribute into spaces.
    ASSERT_EQ(0, form->Build(Label(u"s1", 10, 10, 100, 60, u"Text='one&#13;&#10;two'")));
    const int t = LineHeight(u"s1");
    ASSERT_GT(t, 0);
    struct Case {
        const WCHAR* spacing;
        int second;
    } cases[] = {{u"0", 10 + t}, {u"10", 20 + t}, {u"-2", 8 + t}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.spacing));
        ASSERT_EQ(0, Put(u"s1", u"LineSpacing", c.spacing));
        const auto lines = Lines(u"s1");
        ASSERT_EQ(2u, lines.size());
        EXPECT_EQ("one", lines[0].text);
        EXPECT_EQ(10, lines[0].rect.top);
        EXPECT_EQ(10 + t, lines[0].rect.bottom);
        EXPECT_EQ("two", lines[1].text);
        EXPECT_EQ(c.second, lines[1].rect.top);
        // A label without a frame of its own uses its whole rectangle.
        EXPECT_EQ(10, lines[1].rect.left);
        EXPECT_EQ(110, lines[1].rect.right);
        EXPECT_EQ((unsigned)(DT_LEFT | DT_SINGLELINE), lines[1].format);
    }
    // VCENTER centres the lines and the block.
    ASSERT_EQ(0, Put(u"s1", u"LineSpacing", u"0"));
    // Setting Align to VCENTER also changes VAlign to Middle, and both are saved.
    ASSERT_EQ(0, Put(u"s1", u"Align", u"VCENTER"));
    EXPECT_EQ("Middle", Prop(u"s1", u"VAlign"));
    EXPECT_EQ("VCENTER", Prop(u"s1", u"Align"));
    EXPECT_EQ("VCENTER", SavedAs(u"s1", "Align"));
    EXPECT_EQ("Middle", SavedAs(u"s1", "VAlign"));
    const auto centred = Lines(u"s1");
    ASSERT_EQ(2u, centred.size());
    EXPECT_EQ((unsigned)(DT_CENTER | DT_SINGLELINE), centred[0].format);
    // Half of the height left over goes above the block: with t at 16, (60 - 32) / 2 is 14 and the
    // first line starts at 24.
    EXPECT_EQ(10 + (60 - 2 * t) / 2, centred[0].rect.top);
    // What is not recognised reads as Left.
    ASSERT_EQ(0, Put(u"s1", u"Align", u"middle"));
    EXPECT_EQ("Left", Prop(u"s1", u"Align"));
    EXPECT_EQ((unsigned)(DT_LEFT | DT_SINGLELINE), Lines(u"s1")[0].format);
}

TEST_F(StaticTextTest, AnAmpersandIsDrawnOnceAndATabAsEightSpaces) {
    // The tab becomes eight spaces whatever column it stands in: here it follows three characters
    // and isn't shortened to reach a tab stop.
    ASSERT_EQ(0, form->Build(Label(u"s1", 10, 10, 300, 30, u"Text='a&amp;b&#9;c'")));
    const auto lines = Lines(u"s1");
    ASSERT_EQ(1u, lines.size());
    // Doubled for DrawText's prefix processing, which shows it as one.
    EXPECT_EQ("a&&b        c", lines[0].text);
}

TEST_F(StaticTextTest, WordWrapBreaksAtTheWidthOfTheTextArea) {
    ASSERT_EQ(0, form->Build(Label(u"s1", 10, 10, 300, 200, u"Text='alpha beta gamma'")));
    EXPECT_EQ(1u, Lines(u"s1").size());
    // Wrapped at a width that holds no two words: seven characters.
    ASSERT_EQ(0, Put(u"s1", u"Width", Num(7 * Extent(u"s1").cx).c_str()));
    ASSERT_EQ(0, Put(u"s1", u"WordWrap", u"1"));
    EXPECT_EQ("1", Prop(u"s1", u"WordWrap"));
    EXPECT_EQ("TRUE", SavedAs(u"s1", "WordWrap"));
    const auto lines = Lines(u"s1");
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("alpha ", lines[0].text);
    EXPECT_EQ("beta ", lines[1].text);
    EXPECT_EQ("gamma", lines[2].text);
    // An unrecognised word switches wrapping off, and the off state is left out on saving.
    ASSERT_EQ(0, Put(u"s1", u"WordWrap", u"yes"));
    EXPECT_EQ("0", Prop(u"s1", u"WordWrap"));
    EXPECT_EQ("<absent>", SavedAs(u"s1", "WordWrap"));
}

// Five lines in a label two and a half lines high, placed at the top or the bottom.
TEST_F(StaticTextTest, VClipDropsOrCutsTheLinesThatLeaveTheArea) {
    ASSERT_EQ(0, form->Build(Label(u"s1", 10, 100, 100, 10, u"Text='a&#10;b&#10;c&#10;d&#10;e'")));
    const int t = LineHeight(u"s1");
    const int top = 100, bottom = 100 + (5 * t) / 2;
    // The height depends on the font, which can be measured only once the form is built, so the
    // label starts with a height of 10 and is resized here.
    ASSERT_EQ(0, Put(u"s1", u"Height", Num(bottom - top).c_str()));
    struct Case {
        const WCHAR* clip;
        const WCHAR* valign;
        std::string drawn; // the lines drawn
        int cutBottom;     // the bottom of the last line drawn, -1 for a whole line
        int cutTop;        // the top of the first line drawn, -1 for a whole line
    } cases[] = {
        {u"BOTTOM", u"Top", "abc", bottom, -1},
        {u"None", u"Top", "abcde", -1, -1},
        {u"TOP", u"Top", "abcde", -1, -1},
        {u"Both", u"Top", "abc", bottom, -1},
        // At the bottom the block reaches above the area.
        {u"BOTTOM", u"Bottom", "abcde", -1, -1},
        {u"top", u"Bottom", "cde", -1, top},
        {u"BOTH", u"Bottom", "cde", -1, top},
        {u"none", u"bottom", "abcde", -1, -1},
    };
    // With t at 16 the area is 100 to 140. Placed at the top, "c" spans 132 to 148 and is cut at
    // 140, while "d" starts at 148 and is dropped. Placed at the bottom, the 80 pixel block starts
    // at 60: "a" and "b" end by 92 and are dropped, and "c" spans 92 to 108 and is cut at 100. A
    // clip on the side that doesn't overflow changes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.clip) + " " + U8(c.valign));
        ASSERT_EQ(0, Put(u"s1", u"VClip", c.clip));
        ASSERT_EQ(0, Put(u"s1", u"VAlign", c.valign));
        const auto lines = Lines(u"s1");
        std::string drawn;
        for (const Drawn& d : lines) drawn += d.text;
        EXPECT_EQ(c.drawn, drawn);
        ASSERT_FALSE(lines.empty());
        const RECT last = lines.back().rect, first = lines.front().rect;
        EXPECT_EQ(c.cutBottom < 0 ? last.top + t : c.cutBottom, last.bottom);
        EXPECT_EQ(c.cutTop < 0 ? first.bottom - t : c.cutTop, first.top);
        // Lines above the area, or across its top, are drawn against their bottom.
        const bool above = first.top < top;
        // The second condition is needed for a cut line: its top has been moved to the area's top,
        // so it no longer counts as above, yet it must still be drawn against its bottom to show
        // its lower part.
        EXPECT_EQ(above || c.cutTop >= 0, (lines.front().format & DT_BOTTOM) != 0);
    }
    // Clip and alignment words are matched without regard to case but kept and saved as they were
    // set.
    EXPECT_EQ("none", Prop(u"s1", u"VClip"));
    EXPECT_EQ("none", SavedAs(u"s1", "VClip"));
    EXPECT_EQ("bottom", SavedAs(u"s1", "VAlign"));
}

TEST_F(StaticTextTest, AGroupBoxFramesItsCaptionByItsBorder) {
    ASSERT_EQ(0, form->Build(
                     Label(u"none", 10, 10, 200, 80, u"Type='groupbox' Border='None' Text='cap'") +
                     Label(u"noneEmpty", 10, 100, 200, 80, u"Type='groupbox' Border='None'") +
                     Label(u"deflt", 10, 200, 200, 80, u"Type='groupbox' Text='cap'") +
                     Label(u"deflEmpty", 220, 10, 200, 80, u"Type='GROUPBOX'") +
                     Label(u"thin", 220, 100, 200, 4, u"Type='groupbox' Text='cap'")));
    const int t = LineHeight(u"none");
    // Border None removes the frame only if there is a caption. Without one, the next check finds
    // the frame at the box's own top.
    EXPECT_EQ(100000, FrameTop(Paint(u"none")));
    EXPECT_EQ(100, FrameTop(Paint(u"noneEmpty")));
    // The frame's top runs through the middle of the caption line.
    EXPECT_EQ(200 + t / 2, FrameTop(Paint(u"deflt")));
    EXPECT_EQ(10, FrameTop(Paint(u"deflEmpty")));
    // No taller than half a line: the caption over the whole box, the frame not lowered.
    EXPECT_EQ(100, FrameTop(Paint(u"thin")));
    const auto thin = Lines(u"thin");
    ASSERT_EQ(1u, thin.size());
    EXPECT_EQ(220, thin[0].rect.left);
    // A caption starts half a line in.
    const auto caption = Lines(u"deflt");
    ASSERT_EQ(1u, caption.size());
    EXPECT_EQ("cap", caption[0].text);
    // On the thin box above, this indent is missing as well: its caption starts at the left edge,
    // 220.
    EXPECT_EQ(10 + t / 2, caption[0].rect.left);
    EXPECT_EQ(200, caption[0].rect.top);
    // The group box keeps its type text as given; any other type is a label.
    EXPECT_EQ("groupbox", Prop(u"none", u"Type"));
    EXPECT_EQ("groupbox", SavedAs(u"none", "Type"));
    // An unknown type turns the group box back into a label, which is the default and so isn't
    // saved.
    ASSERT_EQ(0, Put(u"none", u"Type", u"frame"));
    EXPECT_EQ("LABEL", Prop(u"none", u"Type"));
    EXPECT_EQ("<absent>", SavedAs(u"none", "Type"));
}

TEST_F(StaticTextTest, ABackgroundIsFilledWhenSetOrWhenDisabled) {
    ASSERT_EQ(0, form->Build(Label(u"clear", 10, 10, 50, 20, u"Text='x'") +
                             Label(u"red", 10, 40, 50, 20, u"Text='x' BKColor='#ff0000'") +
                             Label(u"off", 10, 70, 50, 20,
                                   u"Text='x' Enable='FALSE' DisableBkColor='#00ff00'")));
    EXPECT_TRUE(Named(Paint(u"clear"), "Rectangle").empty());
    // The numbers are left, top, right and bottom: 10 + 50 and 40 + 20.
    EXPECT_EQ(std::vector<std::string>{"Rectangle 10 40 60 60"}, Named(Paint(u"red"), "Rectangle"));
    const auto off = Paint(u"off");
    EXPECT_EQ(std::vector<std::string>{"Rectangle 10 70 60 90"}, Named(off, "Rectangle"));
    // The recorded rectangle has no colour, so the brush selection shows which one was used. The
    // disabled colour fills even though no BKColor is set.
    EXPECT_NE(off.end(), std::find(off.begin(), off.end(), "SelectObject brush solid #00ff00"));
    // And on the pixels.
    HDC dc = xeport::CreateRecordingDC(100, 100);
    form->Part(u"off")->OnDraw(dc, 0, 0);
    // A point near the lower right corner, inside the fill and away from the "x" at the left.
    EXPECT_EQ(RGB(0, 255, 0), GetPixel(dc, 55, 85));
    DeleteDC(dc);
}

TEST_F(StaticTextTest, TheTextComesFromTheExpressionTheDomainOrText) {
    Xe_XmlDOM domains;
    domains.LoadXML(Xe_WString(u"<domain><item id='blank' visible='0'/>"
                               u"<item id='named' text='From domain'/></domain>"));
    // Load reports success with a positive number, unlike Build and Put, which return 0. The
    // domains are loaded before the form whose labels refer to them.
    ASSERT_LT(0, global->m_domain.GetDomains().Load(domains));
    const std::u16string datasets =
        u"<Datasets><Dataset Id='ds'><Contents><colinfo id='name' type='STRING' size='20'/>"
        u"<colinfo id='n' type='INT' size='4'/>"
        u"<record><name>alpha</name><n>7</n></record><record><name>beta</name></record>"
        u"</Contents></Dataset></Datasets>";
    ASSERT_EQ(0, form->Build(datasets + Label(u"row", 10, 10, 80, 20, u"Expr='name' BindDataset='ds'") +
                             Label(u"num", 10, 40, 80, 20, u"Expr='n + 1' BindDataset='ds'") +
                             Label(u"nul", 10, 70, 80, 20, u"Text='x' Expr='null'") +
                             Label(u"cnt", 10, 190, 80, 20, u"Expr='Next()'") +
                             Label(u"blank", 10, 100, 80, 20, u"Text='kept' DomainID='blank'") +
                             Label(u"named", 10, 130, 80, 20, u"DomainID='named'") +
                             Label(u"lost", 10, 160, 80, 20, u"Text='own' DomainID='nowhere'"),
                             u"var k = 0;\nfunction Next() { k = k + 1; return \"#\" + k; }"));
    EXPECT_EQ("alpha", U8(Static(u"row")->GetDisplayText()));
    EXPECT_EQ("8", U8(Static(u"num")->GetDisplayText()));
    // An expression takes precedence even when its result is null: the text is then empty and
    // doesn't fall back to 'x'.
    EXPECT_EQ("", U8(Static(u"nul")->GetDisplayText()));
    // Moving the row is enough for the bound expression to give the new record's value.
    form->GetDatasetComp(u"ds")->SetRowPosition(1);
    EXPECT_EQ("beta", U8(Static(u"row")->GetDisplayText()));
    // Value only asks the expression again; clearing the expression keeps its answer.
    const std::string before = Prop(u"cnt", u"Text");
    ASSERT_EQ(0, Put(u"cnt", u"Value", u"ignored"));
    const std::string after = Prop(u"cnt", u"Value");
    EXPECT_NE(before, after);
    EXPECT_EQ('#', after.at(0));
    ASSERT_EQ(0, Put(u"cnt", u"Expr", u""));
    EXPECT_EQ(after, Prop(u"cnt", u"Text"));
    EXPECT_EQ(after, U8(Static(u"cnt")->GetDisplayText()));
    // With the expression gone, a value set is taken as the text.
    ASSERT_EQ(0, Put(u"cnt", u"Value", u"now mine"));
    EXPECT_EQ("now mine", U8(Static(u"cnt")->GetDisplayText()));
    // A domain element's text, even an empty one, and its visibility.
    EXPECT_EQ("", U8(Static(u"blank")->GetDisplayText()));
    EXPECT_EQ("0", Prop(u"blank", u"Visible"));
    EXPECT_EQ("From domain", U8(Static(u"named")->GetDisplayText()));
    // An unknown domain id leaves the label's own text in place.
    EXPECT_EQ("own", U8(Static(u"lost")->GetDisplayText()));
    // A currency text in the locale's format.
    Xe_Variant money((Xe_Currency(1234, 5000)));
    // Set directly with a variant, because Put takes text and the currency type would be lost.
    // 1234 and 5000 ten-thousandths read as 1,234.50.
    ASSERT_EQ(0, form->Part(u"lost")->SetProperty(Xe_WString(u"Text"), nullptr, money));
    EXPECT_EQ("$1,234.50", Prop(u"lost", u"Text"));
}

TEST_F(StaticTextTest, TheExpressionBindsOnceToItsDataset) {
    const std::u16string datasets =
        u"<Datasets><Dataset Id='ds'><Contents><colinfo id='name' type='STRING' size='20'/>"
        u"<record><name>alpha</name></record></Contents></Dataset></Datasets>";
    ASSERT_EQ(0, form->Build(datasets + Label(u"s1", 10, 10, 80, 20, u"BindDataset='ds'")));
    Xe_Component* s1 = form->Part(u"s1");
    auto records = [&] {
        int n = 0;
        Xe_BindInfoList& list = form->GetDatasetComp(u"ds")->GetBindInfoList();
        // Counts only the entries that point at this label, so bindings of other components can't
        // disturb the result.
        for (int i = 0; i < list.Count(); ++i) n += list.GetSafeItem(i)->Target == s1;
        return n;
    };
    // BindDataset alone may already have added an entry, so the check below is relative to this
    // count.
    const int before = records();
    // Three expressions in a row may add one entry in total. One for each change would evaluate or
    // refresh the label several times for the same dataset.
    for (const WCHAR* expr : {u"name", u"name + '!'", u"name"}) ASSERT_EQ(0, Put(u"s1", u"Expr", expr));
    EXPECT_EQ(before + 1, records());
    EXPECT_EQ("alpha", Prop(u"s1", u"Text"));
    ASSERT_EQ(0, form->DestroyComponent(Xe_WString(u"s1")));
    // Destroying the label removes its entries, including those from BindDataset. One left behind
    // would keep a pointer to a component that is gone. The pointer s1 is only compared here, not
    // followed.
    EXPECT_EQ(0, records());
}

TEST_F(StaticTextTest, SavingLeavesOutDefaultsAndKeepsTheExpressionInPlaceOfTheText) {
    ASSERT_EQ(0, form->Build(Label(u"plain", 10, 10, 80, 20, u"Text='x'") +
                             Label(u"expr", 10, 40, 80, 20,
                                   u"Text='x' Expr='1 + 1' LineSpacing='3' Border='Sunken'")));
    const auto plain = Saved(form->Part(u"plain"));
    for (const char* name : {"Align", "VAlign", "VClip", "Type", "Expr", "Border", "WordWrap",
                             "LineSpacing"})
        EXPECT_EQ(0u, plain.count(name)) << name;
    EXPECT_EQ("x", SavedAs(u"plain", "Text"));
    const auto expr = Saved(form->Part(u"expr"));
    EXPECT_EQ("1 + 1", expr.at("Expr"));
    // Both spellings are checked because the saved names are looked up exactly, and the text must
    // be absent under either.
    EXPECT_EQ(0u, expr.count("Text") + expr.count("text"));
    EXPECT_EQ("3", expr.at("LineSpacing"));
    EXPECT_EQ("Sunken", expr.at("Border"));
}

} // namespace
