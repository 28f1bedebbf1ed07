// The tab on forms of documents: the pages of its contents, the selection under the
// script's veto, pages inserted, deleted and moved at run time, the design commands,
// its methods, its contents written back and the window region of its paint.
#include <xeport/commctrl.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include "tab_fixtures.h"

namespace {

using namespace tabtest;

TEST_F(TabForm, PagesComeFromPageElementsInOrderAndAnIdIsTakenOnce) {
    // Four elements give two pages: element names match in any letter case, Other is passed over,
    // and the Id A is the same as a, so the repeated page is dropped and the first keeps its text.
    ASSERT_EQ(0, form->Build(TabXml(u"<tabpage Id='a' Text='first'/><TABPAGE Id='b'/>"
                                    u"<Other Id='c'/><TabPage Id='A' Text='again'/>")));
    ASSERT_NE(nullptr, Window());
    EXPECT_EQ(2, Count());
    EXPECT_EQ("ab", Order());
    EXPECT_EQ("2", Prop(tab(), u"TabCount"));
    EXPECT_EQ("first", ButtonText(0));
    EXPECT_EQ(nullptr, Inside(u"t", u"c"));
    // The window is known to hosts by its tag.
    const WCHAR* tag = (const WCHAR*)GetWindowLongPtrW(Window(), GWLP_USERDATA);
    ASSERT_NE(nullptr, tag);
    EXPECT_EQ("Tab", U8(Xe_WString(tag)));
    // The first page is shown, the second waits below its button.
    EXPECT_EQ(0, Selected());
    EXPECT_TRUE(PageShown(u"a"));
    EXPECT_FALSE(PageShown(u"b"));
}

TEST_F(TabForm, ATabIndexOfTheDocumentSelectsThroughTheScriptsEvents) {
    // The index comes from the document while both handlers are attached, so the page changes only
    // because the script did not refuse it.
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a'/><TabPage Id='b'/>",
                                    u"TabIndex='1' " + std::u16string(kEvents)),
                             kHandlers));
    EXPECT_EQ(1, Selected());
    EXPECT_EQ("1", Prop(tab(), u"TabIndex"));
    EXPECT_TRUE(PageShown(u"b"));
    EXPECT_FALSE(PageShown(u"a"));
}

TEST_F(TabForm, OnChangingAnsweringZeroKeepsThePageAndNothingLetsItChange) {
    ASSERT_EQ(0, form->Build(TabXml(kThree, kEvents), kHandlers));
    ASSERT_EQ(0, Selected());
    // Events from building are dropped so that the counts below cover this one change.
    form->events.clear();
    ASSERT_EQ(0, form->SetCtxVar(u"refuse", Xe_Variant((LONG)1), 0));
    // A refused change is not an error: Put answers 0, while the button, the property and the
    // pages stay as they were. OnChanging was asked once and OnChanged never came.
    EXPECT_EQ(0, Put(tab(), u"TabIndex", u"2"));
    EXPECT_EQ(0, Selected());
    EXPECT_EQ("0", Prop(tab(), u"TabIndex"));
    EXPECT_TRUE(PageShown(u"A"));
    EXPECT_FALSE(PageShown(u"C"));
    EXPECT_EQ(1u, form->Named("OnChanging").size());
    EXPECT_TRUE(form->Named("OnChanged").empty());

    form->events.clear();
    ASSERT_EQ(0, form->SetCtxVar(u"refuse", Xe_Variant((LONG)0), 0));
    EXPECT_EQ(0, Put(tab(), u"TabIndex", u"2"));
    EXPECT_EQ(2, Selected());
    EXPECT_TRUE(PageShown(u"C"));
    EXPECT_FALSE(PageShown(u"A"));
    ASSERT_EQ(1u, form->Named("OnChanged").size());
    // The event text carries the old and the new index in that order.
    EXPECT_NE(std::string::npos, form->Named("OnChanged")[0].find("0,2"));
}

TEST_F(TabForm, AnIndexPastTheButtonsFailsAndMinusOneSelectsNone) {
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a'/><TabPage Id='b'/>")));
    form->codes.clear();
    // Two buttons allow the indexes 0 and 1. The failure is both returned and reported once, and
    // the selection stays on 0.
    EXPECT_EQ((LONG)0x83b01043, Put(tab(), u"TabIndex", u"2"));
    EXPECT_EQ(1, form->Reported((int)0x83b01043));
    EXPECT_EQ(0, Selected());
    EXPECT_EQ(0, Put(tab(), u"TabIndex", u"-1"));
    EXPECT_EQ(-1, Selected());
    EXPECT_EQ("-1", Prop(tab(), u"TabIndex"));
}

TEST_F(TabForm, InsertTabRefusesAnIdInUseAndPutsANewPageWhereAsked) {
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a'/><TabPage Id='b'/>", u"TabIndex='1'")));
    ASSERT_EQ(1, Selected());
    // B equals the existing b when case is ignored, so the answer is -1 and no page is added.
    EXPECT_EQ("-1", CallText(u"InsertTab", {Xe_Variant(u"B"), Xe_Variant((LONG)0)}));
    EXPECT_EQ(2, Count());
    EXPECT_EQ("0", CallText(u"InsertTab", {Xe_Variant(u"n"), Xe_Variant((LONG)0),
                                          Xe_Variant(u""), Xe_Variant(u"New")}));
    EXPECT_EQ("nab", Order());
    EXPECT_EQ("New", ButtonText(0));
    // The selected page keeps its selection as it moves along.
    EXPECT_EQ(2, Selected());
    EXPECT_EQ("2", Prop(tab(), u"TabIndex"));
    // Without an index the page goes to the end and its index 3 is the answer. Order joins the
    // Ids, here to nablast, of which the first four letters are compared.
    EXPECT_EQ("3", CallText(u"InsertTab", {Xe_Variant(u"last")}));
    EXPECT_EQ("nabl", Order().substr(0, 4));
    // Too few arguments.
    form->codes.clear();
    // CallText writes a failed call as its code in angle brackets, which no ordinary answer here
    // looks like.
    EXPECT_EQ("<" + std::to_string((LONG)0x83b01008) + ">", CallText(u"InsertTab", {}));
}

TEST_F(TabForm, DeletingTheSelectedLastPageSelectsTheNewLastAndTheOnlyOneNone) {
    ASSERT_EQ(0, form->Build(TabXml(kThree, u"TabIndex='2'")));
    ASSERT_EQ(2, Selected());
    // ABC with index 2 selected becomes AB with index 1, since the removed place no longer exists.
    // Index 5 answers 0 and removes nothing; two more removals at 0 empty the tab and leave the
    // selection at -1.
    EXPECT_EQ("1", CallText(u"DeleteTab", {Xe_Variant((LONG)2)}));
    EXPECT_EQ("AB", Order());
    EXPECT_EQ(1, Selected());
    EXPECT_TRUE(PageShown(u"B"));
    EXPECT_EQ(nullptr, Inside(u"t", u"C"));
    EXPECT_EQ("0", CallText(u"DeleteTab", {Xe_Variant((LONG)5)}));
    EXPECT_EQ("1", CallText(u"DeleteTab", {Xe_Variant((LONG)0)}));
    EXPECT_EQ("1", CallText(u"DeleteTab", {Xe_Variant((LONG)0)}));
    EXPECT_EQ(0, Count());
    EXPECT_EQ("-1", Prop(tab(), u"TabIndex"));
}

TEST_F(TabForm, MoveTabKeepsTheSelectedPageSelected) {
    struct Case {
        int selected, from, to;
        const char* order;
        int after;
    };
    const Case cases[] = {
        {1, 0, 2, "BCA", 0}, // B stays selected, now first
        {0, 0, 2, "BCA", 2}, // the moved page stays selected
        {0, 0, 5, "BCA", 2}, // a target past the end is the end
        {2, 2, 0, "CAB", 0},
        {0, 2, -3, "CAB", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to);
        // Each case starts from a fresh ABC, so no move builds on the one before. The attribute is
        // one digit, which is enough for the indexes 0 to 2.
        ASSERT_EQ(0, form->Build(TabXml(kThree, u"TabIndex='" +
                                                    std::u16string(1, u'0' + c.selected) + u"'")));
        ASSERT_EQ(c.selected, Selected());
        EXPECT_EQ("1", CallText(u"MoveTab", {Xe_Variant((LONG)c.from), Xe_Variant((LONG)c.to)}));
        EXPECT_EQ(c.order, Order());
        EXPECT_EQ(c.after, Selected());
        EXPECT_EQ(3, Count());
    }
    // A start index without a button is answered with 0, while a missing argument fails with a
    // code.
    EXPECT_EQ("0", CallText(u"MoveTab", {Xe_Variant((LONG)7), Xe_Variant((LONG)0)}));
    form->codes.clear();
    EXPECT_EQ("<" + std::to_string((LONG)0x83b01008) + ">",
              CallText(u"MoveTab", {Xe_Variant((LONG)0)}));
}

TEST_F(TabForm, AddTabMakesTheFirstFreeNumberedId) {
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='tab1'/><TabPage Id='tab3'/>")));
    EXPECT_EQ(0, tab()->SetCommand(u"0", nullptr));
    // tab2 is unused, yet the new page is tab4: the number tried first is not 1, and tab3 is
    // taken.
    EXPECT_EQ("tab1tab3tab4", Order());
    // A command the tab does not know answers -2.
    EXPECT_EQ(-2, tab()->SetCommand(u"9", nullptr));
}

TEST_F(TabForm, AButtonShowsAtMost63Characters) {
    const std::u16string longText(70, u'x');
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a' Text='" + longText + u"'/>")));
    EXPECT_EQ(std::string(63, 'x'), ButtonText(0));
    // The page keeps its whole text; only the button is cut.
    EXPECT_EQ(std::string(70, 'x'), Prop(Inside(u"t", u"a"), u"Text"));
    // Setting the page's text later renews its button too.
    EXPECT_EQ(0, Put(Inside(u"t", u"a"), u"Text", u"short"));
    EXPECT_EQ("short", ButtonText(0));
}

TEST_F(TabForm, GetIndexFindsButtonsOnlyAndGetItemPagesOnly) {
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a' Text='aaa'/><TabPage Id='b' Text='bbb'/>")));
    RECT first{};
    ASSERT_TRUE(SendMessageW(Window(), TCM_GETITEMRECT, 0, (LPARAM)&first));
    EXPECT_EQ("0", CallText(u"GetIndex", {Xe_Variant((LONG)(first.left + 2)),
                                         Xe_Variant((LONG)(first.top + 2))}));
    // 40 pixels below the button lies the page, which GetIndex does not count, unlike the drop
    // argument, which falls back to the shown page.
    EXPECT_EQ("-1", CallText(u"GetIndex", {Xe_Variant((LONG)(first.left + 2)),
                                          Xe_Variant((LONG)(first.bottom + 40))}));
    Xe_Variant none;
    // An index without a page is a successful call with a null result, not an error.
    EXPECT_EQ(0, Call(u"GetItem", {Xe_Variant((LONG)7)}, none));
    EXPECT_EQ(XE_VAR_NULL, none.vt);
}

TEST_F(TabForm, ContentsThatAreNoXmlLeaveNoPages) {
    ASSERT_EQ(0, form->Build(TabXml(kThree)));
    form->codes.clear();
    // The three old pages are gone even though the new text cannot be read. Two codes are
    // reported, but only 0x83b01032 is returned.
    EXPECT_EQ((LONG)0x83b01032, Put(tab(), u"Contents", u"not xml"));
    EXPECT_EQ(1, form->Reported((int)0x83b03001));
    EXPECT_EQ(1, form->Reported((int)0x83b01032));
    EXPECT_EQ(0, Count());
    EXPECT_EQ("0", Prop(tab(), u"TabCount"));
    // New contents bring new pages.
    EXPECT_EQ(0, Put(tab(), u"Contents", u"<Contents><TabPage Id='x'/></Contents>"));
    EXPECT_EQ("x", Order());
    EXPECT_TRUE(PageShown(u"x"));
}

TEST_F(TabForm, ContentsThatFailPartwayKeepTheirFirstPagesWithOneSelected) {
    ASSERT_EQ(0, form->Build(TabXml(kThree, u"TabIndex='2'")));
    ASSERT_EQ(2, Selected());
    form->codes.clear();
    // The empty Id stops the build at the second element: x stays, y is never made. The old
    // selection 2 would point past the single page, so 0 is selected.
    EXPECT_EQ((LONG)0x83b01032,
              Put(tab(), u"Contents",
                  u"<Contents><TabPage Id='x'/><TabPage Id=''/><TabPage Id='y'/></Contents>"));
    EXPECT_EQ("x", Order());
    EXPECT_EQ(0, Selected());
    EXPECT_EQ("0", Prop(tab(), u"TabIndex"));
    EXPECT_TRUE(PageShown(u"x"));
}

TEST_F(TabForm, ContentsAreWrittenBackOnePageElementEach) {
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a' Text='one' ImageID='img'/>"
                                    u"<TabPage Id='b'><XeShape Id='s' Width='5' Height='5'/></TabPage>")));
    ASSERT_NE(nullptr, OnPage(u"b", u"s"));
    const std::string text = Prop(tab(), u"Contents");
    EXPECT_EQ(0u, text.find("<Contents>")) << text;
    EXPECT_NE(std::string::npos, text.find("Id=\"a\"")) << text;
    EXPECT_NE(std::string::npos, text.find("ImageID=\"img\"")) << text;
    EXPECT_NE(std::string::npos, text.find("<XeShape")) << text;
    // What was written builds the same pages again.
    EXPECT_EQ(0, Put(tab(), u"Contents", std::u16string(text.begin(), text.end())));
    EXPECT_EQ("ab", Order());
    EXPECT_NE(nullptr, OnPage(u"b", u"s"));
}

TEST_F(TabForm, TheSelectionIsSavedAndTheDefaultsTakeEveryPageAway) {
    ASSERT_EQ(0, form->Build(TabXml(kThree)));
    // A selection at its default 0 is left out of the saved attributes; 2 is written.
    EXPECT_LT(form->Saved(u"t").FindId(u"TabIndex"), 0);
    ASSERT_EQ(0, Put(tab(), u"TabIndex", u"2"));
    Xe_NamedStrList saved = form->Saved(u"t");
    ASSERT_GE(saved.FindId(u"TabIndex"), 0);
    EXPECT_EQ("2", U8(saved.Str(saved.FindId(u"TabIndex"))));
    // Defaults given again to a tab with a window leave it without pages or buttons.
    EXPECT_EQ(0, tab()->OnDefaultProperty());
    EXPECT_EQ(0, Count());
    EXPECT_EQ("0", Prop(tab(), u"TabCount"));
    EXPECT_EQ(nullptr, Inside(u"t", u"A"));
    EXPECT_EQ(0, Put(tab(), u"Contents", u"<Contents><TabPage Id='n'/></Contents>"));
    EXPECT_EQ("n", Order());
}

TEST_F(TabForm, ATabWithoutButtonsHasAnEmptyRegionAndLetsClicksThrough) {
    ASSERT_EQ(0, form->Build(TabXml(u"")));
    ASSERT_NE(nullptr, Window());
    ShowWindow(Window(), SW_SHOW);
    UpdateWindow(Window());
    // GetWindowRgn copies into a region that must exist already, so an empty one is made first;
    // the copy belongs to the test, which deletes it.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    const int kind = GetWindowRgn(Window(), region);
    if (kind != RGN_ERROR) GetRgnBox(region, &box);
    DeleteObject(region);
    EXPECT_TRUE(kind == NULLREGION || IsRectEmpty(&box));
}

} // namespace
