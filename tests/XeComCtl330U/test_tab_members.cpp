// The tab's values without a window: the switches and colours it accepts, how it reads
// its button border, and which of them it writes back to the form's document.
#include <gtest/gtest.h>
#include <xeport/sysparams.h>
#include <xeport/user.h>

#include <string>
#include <vector>

#include "XePlatformLib/Xe_PlatformUtil.h"
#include "components/XeTab/XeTabPage.h"
#include "components/XeTab/Xe_Tab.h"
#include "table_fixtures.h"

namespace {

using xecomtest::ReportForm;
using xecomtest::U8;

// An expectation and not an assertion, since gtest's fatal assertions cannot be used in a function
// that returns a value. A failed read is reported with the property's name and the test goes on.
std::string Read(Xe_Component& part, const char16_t* name) {
    Xe_Variant v;
    EXPECT_EQ(0, part.GetProperty(Xe_WString(name), nullptr, v)) << U8(name);
    return U8(v.ToString());
}

// Hands the setter's result back instead of checking it, because a refusal is what some tests look
// for.
LONG Write(Xe_Component& part, const char16_t* name, const char16_t* value) {
    return part.SetProperty(Xe_WString(name), nullptr, Xe_Variant(value));
}

// A tab of a form, with its defaults and past its initialisation: setters act as at
// run time.
struct MadeTab {
    // The form comes first so that it is built before the tab that is tied to it and destroyed
    // after it.
    ReportForm form;
    Xe_Tab tab;
    MadeTab() {
        tab.InitObject(&form, Xe_WString(u"XeTab"));
        tab.OnDefaultProperty();
        // Defaults go in while the tab is still initialising; only then is that state ended, so
        // each later Set takes the run-time path.
        tab.SetInit(0);
    }
    std::string Get(const char16_t* name) { return Read(tab, name); }
    LONG Set(const char16_t* name, const char16_t* value) { return Write(tab, name, value); }
    // The saved value of the attribute, "-" when the tab does not write it.
    std::string Saved(const char16_t* name) {
        Xe_NamedStrList attributes;
        tab.ReqCache(attributes);
        const int at = attributes.FindId(name);
        // The "-" keeps an attribute that is not written apart from one that is written with an
        // empty value; an empty TabButtonBorder is such a case.
        return at < 0 ? "-" : U8(attributes.Str(at));
    }
};

// The attributes checked as a group: none of them may be written while the tab is at its defaults,
// whether new or reset.
const char16_t* const kOwnAttributes[] = {u"BKSelColor", u"SelColor",   u"MouseOverColor",
                                          u"TabIndex",   u"PreLoad",    u"Border",
                                          u"FixedImage", u"SelectFont", u"TabButtonBorder"};

TEST(TabValues, DefaultsReadAsTheTableSaysAndAreNotSaved) {
    MadeTab t;
    EXPECT_EQ("0", t.Get(u"TabIndex"));
    EXPECT_EQ("0", t.Get(u"PreLoad"));
    EXPECT_EQ("1", t.Get(u"FixedImage"));
    EXPECT_EQ("-1", t.Get(u"BKSelColor"));
    EXPECT_EQ(std::to_string((int)GetSysColor(COLOR_BTNTEXT)), t.Get(u"SelColor"));
    EXPECT_EQ(std::to_string((int)GetSysColor(COLOR_BTNTEXT)), t.Get(u"MouseOverColor"));
    EXPECT_EQ("DEFAULT", t.Get(u"TabButtonBorder"));
    EXPECT_EQ("0", t.Get(u"TabCount"));
    EXPECT_EQ(XE_TAB_BORDER_DEFAULT, t.tab.GetTabButtonBorderStyle());
    // With an edge of 2 pixels this is -2, an adjustment that makes a 50-pixel button frame 48
    // wide when it is stretched.
    EXPECT_EQ(-GetSystemMetrics(SM_CXEDGE), t.tab.GetSizeAdjust());
    Xe_WString border;
    t.tab.GetDefaultBorderValue(border);
    EXPECT_EQ("DEFAULT", U8(border));
    for (const char16_t* name : kOwnAttributes) EXPECT_EQ("-", t.Saved(name)) << U8(name);
}

// The two switches have opposite defaults, so the same text is saved differently. "yes" turns both
// off: PreLoad is then at its default and not written, while FixedImage is written as FALSE. "1"
// turns both on, and only PreLoad is written, as TRUE.
TEST(TabValues, SwitchesTakeOnlyTrueOrOne) {
    struct Case {
        const char16_t* text;
        const char* on;
    } cases[] = {{u"TRUE", "1"}, {u"true", "1"}, {u"1", "1"}, {u"yes", "0"},
                 {u"", "0"},     {u"FALSE", "0"}, {u"2", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        // A new tab for each row, so that a value left by the row before cannot pass for the one
        // just set.
        MadeTab t;
        EXPECT_EQ(0, t.Set(u"PreLoad", c.text));
        EXPECT_EQ(c.on, t.Get(u"PreLoad"));
        EXPECT_EQ(0, t.Set(u"FixedImage", c.text));
        EXPECT_EQ(c.on, t.Get(u"FixedImage"));
        EXPECT_EQ(std::string(c.on) == "1" ? "TRUE" : "-", t.Saved(u"PreLoad"));
        EXPECT_EQ(std::string(c.on) == "1" ? "-" : "FALSE", t.Saved(u"FixedImage"));
    }
}

// The style and the text are kept side by side: names match in any case, yet the text reads back
// as it was typed. "default" is not saved although the built-in text is "DEFAULT", so the
// comparison that decides on saving ignores case as well.
TEST(TabValues, ButtonBorderNamesAStyleAndIsSavedAsWritten) {
    struct Case {
        const char16_t* text;
        int style;
        const char* saved;
    } cases[] = {
        {u"Flat", XE_TAB_BORDER_FLAT, "Flat"},
        {u"none", XE_TAB_BORDER_NONE, "none"},
        {u"RAISED", XE_TAB_BORDER_RAISED, "RAISED"},
        {u"Sunken", XE_TAB_BORDER_SUNKEN, "Sunken"},
        {u"SunkenEdge", XE_TAB_BORDER_SUNKENEDGE, "SunkenEdge"},
        {u"raisededge", XE_TAB_BORDER_RAISEDEDGE, "raisededge"},
        {u"default", XE_TAB_BORDER_DEFAULT, "-"},
        // A name of no style draws as the default frame, yet is kept as the author wrote it.
        {u"x", XE_TAB_BORDER_DEFAULT, "x"},
        {u"", XE_TAB_BORDER_DEFAULT, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        MadeTab t;
        EXPECT_EQ(0, t.Set(u"TabButtonBorder", c.text));
        EXPECT_EQ(c.style, t.tab.GetTabButtonBorderStyle());
        EXPECT_EQ(U8(c.text), t.Get(u"TabButtonBorder"));
        EXPECT_EQ(c.saved, t.Saved(u"TabButtonBorder"));
    }
}

TEST(TabValues, ColoursAndIndexAreSavedOnlyAwayFromTheirDefaults) {
    MadeTab t;
    EXPECT_EQ(0, t.Set(u"BKSelColor", u"#ff0000"));
    EXPECT_EQ(0, t.Set(u"SelColor", u"#00ff00"));
    EXPECT_EQ(0, t.Set(u"MouseOverColor", u"#0000ff"));
    // The tab has no pages at this point, yet index 2 is kept and saved; it is not cut down to the
    // number of pages.
    EXPECT_EQ(0, t.Set(u"TabIndex", u"2"));
    EXPECT_EQ(0, t.Set(u"Border", u"Raised"));
    // The expected text goes through the library's own conversions, so the test does not depend on
    // how a saved colour is spelled.
    EXPECT_EQ(U8(GetRGBColorValue((DWORD)GetColorValue(u"#ff0000", 0, nullptr))),
              t.Saved(u"BKSelColor"));
    EXPECT_EQ(U8(GetRGBColorValue((DWORD)GetColorValue(u"#00ff00", 0, nullptr))),
              t.Saved(u"SelColor"));
    EXPECT_EQ(U8(GetRGBColorValue((DWORD)GetColorValue(u"#0000ff", 0, nullptr))),
              t.Saved(u"MouseOverColor"));
    // Makes sure that the attribute was written at all and that the match above is not between two
    // "-".
    EXPECT_NE("-", t.Saved(u"BKSelColor"));
    EXPECT_EQ("2", t.Get(u"TabIndex"));
    EXPECT_EQ("2", t.Saved(u"TabIndex"));
    EXPECT_EQ("Raised", t.Saved(u"Border"));

    // Back at the defaults nothing of the tab's own is written any more.
    t.tab.OnDefaultProperty();
    for (const char16_t* name : kOwnAttributes) EXPECT_EQ("-", t.Saved(name)) << U8(name);
}

// A refused font must leave no trace: the setter answers -1 and the font set before reads back
// unchanged.
TEST(TabValues, SelectFontRefusesATextThatIsNoFontAndKeepsTheLast) {
    MadeTab t;
    EXPECT_EQ(0, t.Set(u"SelectFont", u"Arial,12,Bold"));
    const std::string font = t.Get(u"SelectFont");
    // Only the face is looked for, as the text read back need not be the one that was set.
    EXPECT_NE(std::string::npos, font.find("Arial")) << font;
    EXPECT_NE("-", t.Saved(u"SelectFont"));
    // No face is longer than 32 characters.
    EXPECT_EQ(-1, t.Set(u"SelectFont", u"AVeryLongFaceNameThatNoFontHasEver,10"));
    EXPECT_EQ(font, t.Get(u"SelectFont"));
}

// An empty tab has to answer every question without a page: an index of 0 or -1 and an unknown Id
// give null, the first free Id is "tab1", and with no page to wait for scripts may start at once.
TEST(TabValues, WithoutPagesOnlyAddTabIsOffered) {
    MadeTab t;
    Xe_CodeStrList commands;
    EXPECT_EQ(0, t.tab.GetCommandList(commands));
    ASSERT_EQ(1, commands.Count());
    EXPECT_EQ(nullptr, t.tab.GetPage(0));
    EXPECT_EQ(nullptr, t.tab.GetPage(-1));
    EXPECT_EQ(nullptr, t.tab.FindPage(Xe_WString(u"tab1")));
    EXPECT_EQ("tab1", U8(t.tab.MakeUniqueTabID()));
    EXPECT_EQ(1, t.tab.CheckCanStartScript());
}

// A page of a tab, made as the tab makes one, still initialising unless told.
struct MadePage {
    ReportForm form;
    Xe_Tab tab;
    // The page is built from the tab's address, so the tab must be declared before it; on the way
    // out the page goes first.
    XeTabPage page{&tab};
    explicit MadePage(int design = 0) {
        tab.InitObject(&form, Xe_WString(u"XeTab"));
        tab.OnDefaultProperty();
        page.InitObject(&form, Xe_WString(u"TabPage"));
        // Set after InitObject and before any attribute, because a page in design treats some of
        // them, Title for one, differently.
        page.SetDesignTime(design);
    }
    std::string Get(const char16_t* name) { return Read(page, name); }
    LONG Set(const char16_t* name, const char16_t* value) { return Write(page, name, value); }
    // Copies the queue into plain strings so that gtest can compare its content and order in one
    // go and print both when they differ.
    std::vector<std::string> Queued() {
        std::vector<std::string> out;
        for (int i = 0; i < page.QueuedUrls().Count(); ++i)
            out.push_back(U8(*page.QueuedUrls().GetItemNN(i)));
        return out;
    }
    // Gives back the whole list, so that one save can be searched for several names; FindId
    // answers -1 for a name that is not there.
    Xe_NamedStrList Saved() {
        Xe_NamedStrList attributes;
        page.ReqCache(attributes);
        return attributes;
    }
};

TEST(TabPageValues, ButtonValuesReadBackAndATitleInDesignIsIgnored) {
    MadePage p;
    p.page.SetInit(0);
    EXPECT_EQ(0, p.Set(u"Text", u"First"));
    EXPECT_EQ(0, p.Set(u"ImageID", u"img1"));
    EXPECT_EQ(0, p.Set(u"ImageEdgeWidth", u"-4"));
    // Selected is kept as a number: 3 reads back as 3, unlike the switches, which know only 0 and
    // 1.
    EXPECT_EQ(0, p.Set(u"Selected", u"3"));
    EXPECT_EQ(0, p.Set(u"Title", u"Heading"));
    EXPECT_EQ("First", p.Get(u"Text"));
    EXPECT_EQ("img1", p.Get(u"ImageID"));
    EXPECT_EQ("-4", p.Get(u"ImageEdgeWidth"));
    EXPECT_EQ("3", p.Get(u"Selected"));
    EXPECT_EQ("Heading", p.Get(u"Title"));

    MadePage designed(1);
    designed.page.SetInit(0);
    // The setter still reports success in design, so only reading the title back shows that it was
    // not taken.
    EXPECT_EQ(0, designed.Set(u"Title", u"Heading"));
    EXPECT_EQ("", designed.Get(u"Title"));
}

TEST(TabPageValues, VisibleTakesOnlyTrueOrOne) {
    struct Case {
        const char16_t* text;
        int shown;
    } cases[] = {{u"1", 1}, {u"true", 1}, {u"TRUE", 1}, {u"x", 0}, {u"0", 0}, {u"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        MadePage p;
        // Starts from the opposite state, so the setter has to change it: for "x", which means
        // hidden, the page begins visible.
        p.page.SetVisible(1 - c.shown);
        EXPECT_EQ(0, p.Set(u"Visible", c.text));
        EXPECT_EQ(c.shown, p.page.GetVisible());
    }
}

// Follows one page through three settings of its Url: during initialisation, a new one at run
// time, and the same one again. The first two each add to the queue in order; the third adds
// nothing.
TEST(TabPageValues, AUrlIsQueuedForTheFirstShowAndTheSameUrlAgainDoesNothing) {
    MadePage p;
    // While the attributes are applied any text is queued, "null" included.
    EXPECT_EQ(0, p.Set(u"Url", u"null"));
    EXPECT_EQ(std::vector<std::string>({"null"}), p.Queued());
    p.page.SetInit(0);
    p.page.SetEventFunction(Xe_WString(u"OnClick"), Xe_WString(u"clicked"));
    // Not the tab's current page: only queued, the bindings of the old form dropped.
    EXPECT_EQ(0, p.Set(u"Url", u"tst:second"));
    EXPECT_EQ("tst:second", p.Get(u"Url"));
    EXPECT_EQ(std::vector<std::string>({"null", "tst:second"}), p.Queued());
    EXPECT_EQ("", U8(p.page.GetEventFunction(Xe_WString(u"OnClick"))));
    // Bound anew, so that the repeated Url below can show that it leaves the bindings alone.
    p.page.SetEventFunction(Xe_WString(u"OnClick"), Xe_WString(u"clicked"));
    EXPECT_EQ(0, p.Set(u"Url", u"tst:second"));
    EXPECT_EQ(2u, p.Queued().size());
    EXPECT_EQ("clicked", U8(p.page.GetEventFunction(Xe_WString(u"OnClick"))));
    // A page whose Url has not begun to load holds its tab's start back no longer.
    EXPECT_EQ(1, p.page.IsPageReady());
}

TEST(TabPageValues, APageWithAnExpressionSavesItAndNotItsText) {
    MadePage p;
    p.page.SetInit(0);
    EXPECT_EQ(0, p.Set(u"Text", u"shown"));
    EXPECT_EQ(0, p.Set(u"ImageID", u"img1"));
    EXPECT_EQ(0, p.Set(u"ImageEdgeWidth", u"4"));
    Xe_NamedStrList plain = p.Saved();
    EXPECT_LE(0, plain.FindId(u"text"));
    EXPECT_EQ(-1, plain.FindId(u"Expr"));
    // Asserted and not just expected, because the index is used to read the value next.
    ASSERT_LE(0, plain.FindId(u"ImageID"));
    EXPECT_EQ("img1", U8(plain.Str(plain.FindId(u"ImageID"))));
    ASSERT_LE(0, plain.FindId(u"ImageEdgeWidth"));
    EXPECT_EQ("4", U8(plain.Str(plain.FindId(u"ImageEdgeWidth"))));

    EXPECT_EQ(0, p.Set(u"Expr", u"1+1"));
    // The expression reads back as its source text, not as the 2 it would come to.
    EXPECT_EQ("1+1", p.Get(u"Expr"));
    Xe_NamedStrList computed = p.Saved();
    ASSERT_LE(0, computed.FindId(u"Expr"));
    EXPECT_EQ("1+1", U8(computed.Str(computed.FindId(u"Expr"))));
    // The text set earlier must not be written beside the expression that now supplies it.
    EXPECT_EQ(-1, computed.FindId(u"text"));
}

// A page that was given no attributes must not add any of these names to the document, an unset
// Url included.
TEST(TabPageValues, NoDefaultsSavedForAPlainPage) {
    MadePage p;
    p.page.SetInit(0);
    Xe_NamedStrList saved = p.Saved();
    for (const char16_t* name : {u"ImageID", u"ImageEdgeWidth", u"Expr", u"Url"})
        EXPECT_EQ(-1, saved.FindId(name)) << U8(name);
}

} // namespace
