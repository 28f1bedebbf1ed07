// The tab's pages on forms of documents: a Url page loads its form only once shown, a
// Url given to the page shown loads at once, and a page whose inline sub-form still
// waits for a child holds the tab and its form back until that child is ready.
#include "components/XeTab/Xe_Tab.h"
#include "components/XeTab/Xe_TabWin32.h"
#include "tab_fixtures.h"

namespace {

using namespace tabtest;

// The scheme tst is the name the tests pass to Serve, so a load of this address is answered with
// the sub-form given there.
const char16_t kShapeUrl[] = u"tst://host/app/b.xml";

TEST_F(TabForm, AUrlPageLoadsItsFormTheFirstTimeItIsShown) {
    Serve(u"tst", SubDocument(u"<XeShape Id='s' Width='5' Height='5'/>"));
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a'/><TabPage Id='b' Url='" +
                                    std::u16string(kShapeUrl) + u"'/>")));
    // Never shown: nothing loaded, and nothing held back.
    EXPECT_EQ(nullptr, OnPage(u"b", u"s"));
    // Page b keeps its Url unloaded here, and the form still counts as started: a page waiting
    // only to be shown must not delay the scripts.
    EXPECT_EQ(XE_CONTAINER_STARTED, form->GetLoadState());
    EXPECT_EQ(1, tab()->CanStartScript());
    ASSERT_EQ(0, Put(tab(), u"TabIndex", u"1"));
    // Drain lets the load begun by the selection finish before the shape is looked up.
    ASSERT_TRUE(Drain());
    EXPECT_NE(nullptr, OnPage(u"b", u"s"));
    EXPECT_TRUE(PageShown(u"b"));
    // Shown again, it is not loaded again.
    Xe_Component* shape = OnPage(u"b", u"s");
    ASSERT_EQ(0, Put(tab(), u"TabIndex", u"0"));
    ASSERT_EQ(0, Put(tab(), u"TabIndex", u"1"));
    ASSERT_TRUE(Drain());
    // The same pointer shows that the form was kept; a reload would have built a new shape.
    EXPECT_EQ(shape, OnPage(u"b", u"s"));
}

TEST_F(TabForm, AUrlGivenToThePageShownLoadsAtOnceAndToAnotherWhenShown) {
    Serve(u"tst", SubDocument(u"<XeShape Id='s' Width='5' Height='5'/>"));
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a'/><TabPage Id='b'/>")));
    // Page a is shown, as no TabIndex is given, so this Url goes to a hidden page and even Drain
    // leaves it unloaded. The later selection of b loads it without a second Put.
    ASSERT_EQ(0, Put(Inside(u"t", u"b"), u"Url", kShapeUrl));
    ASSERT_TRUE(Drain());
    EXPECT_EQ(nullptr, OnPage(u"b", u"s"));
    ASSERT_EQ(0, Put(Inside(u"t", u"a"), u"Url", kShapeUrl));
    ASSERT_TRUE(Drain());
    EXPECT_NE(nullptr, OnPage(u"a", u"s"));
    ASSERT_EQ(0, Put(tab(), u"TabIndex", u"1"));
    ASSERT_TRUE(Drain());
    EXPECT_NE(nullptr, OnPage(u"b", u"s"));
}

TEST_F(TabForm, AnInlinePageWaitingForAChildDivHoldsTheFormBack) {
    Serve(u"tsa", SubDocument());
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a'><XeDiv Id='inner' "
                                    u"Url='tsa://host/app/inner.xml' Width='50' Height='50'/>"
                                    u"</TabPage><TabPage Id='b'/>")));
    ASSERT_NE(nullptr, OnPage(u"a", u"inner"));
    // The inner div exists as soon as Build returns, but its own document is still on the way; the
    // tab answers 0 until Drain has delivered it.
    EXPECT_EQ(0, tab()->CanStartScript());
    EXPECT_NE(XE_CONTAINER_STARTED, form->GetLoadState());
    ASSERT_TRUE(Drain());
    EXPECT_EQ(1, tab()->CanStartScript());
    EXPECT_EQ(XE_CONTAINER_STARTED, AsForm(tab())->GetLoadState());
    EXPECT_EQ(XE_CONTAINER_STARTED, form->GetLoadState());
}

TEST_F(TabForm, ADropNamesTheButtonUnderItOrTheShownPage) {
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a' Text='aaa'/><TabPage Id='b' Text='bbb'/>",
                                    u"TabIndex='1'")));
    ShowWindow(Window(), SW_SHOW);
    RECT first{};
    SendMessageW(Window(), TCM_GETITEMRECT, 0, (LPARAM)&first);
    // Turns a client point into a screen point, as the call under test expects, and gives the
    // index it appends. -99 marks a wrong number of arguments, so it cannot be taken for the -1 of
    // no page.
    auto at = [&](int x, int y) {
        POINT p{x, y};
        ClientToScreen(Window(), &p);
        Xe_VariantList args;
        tab()->GetExtraDropArgument(args, p);
        return args.Count() == 1 ? (int)args.GetItemNN(0)->ToInteger() : -99;
    };
    EXPECT_EQ(0, at(first.left + 2, first.top + 2));
    // The point lies in the window but on no button, so the index is that of the selected page, 1;
    // a point outside gives -1.
    EXPECT_EQ(1, at(100, 120));
    EXPECT_EQ(-1, at(1000, 1000));
}

// A tab made for a designer, as a form designer places one.
class DesignTab : public Xe_Tab {
public:
    // -1 tells a tab without a window from a tab with 0 buttons.
    int Buttons() const { return GetTabWindow() ? GetTabWindow()->GetItemCount() : -1; }
    int Design() const { return GetDesignIndexValue(); }
};

TEST_F(TabForm, ADesignersTabStartsWithOnePageAndStepsThroughItsPagesWithoutEvents) {
    ASSERT_EQ(0, form->Build(u"", kHandlers));
    DesignTab tab;
    tab.InitObject(form, u"XeTab");
    Xe_NamedStrList attributes;
    attributes.AddStr(u"Width", 200, 0);
    attributes.AddStr(u"Height", 100, 0);
    attributes.AddStr(u"OnChanging", u"fnChanging", 0);
    ASSERT_EQ(0, tab.Xe_Component::CreateComponent(u"dt", &attributes, nullptr, 1000, 1));
    ASSERT_NE(nullptr, tab.GetHandle());
    EXPECT_EQ(1, tab.Buttons());
    EXPECT_NE(nullptr, tab.FindPage(u"TAB1"));
    Xe_CodeStrList commands;
    tab.GetCommandList(commands);
    EXPECT_EQ(1, commands.Count());
    ASSERT_EQ(0, tab.SetCommand(u"0", nullptr));
    ASSERT_EQ(0, tab.SetCommand(u"0", nullptr));
    EXPECT_EQ(3, tab.Buttons());
    form->events.clear();
    EXPECT_EQ(0, tab.SetCommand(u"2", nullptr));
    EXPECT_EQ(1, tab.Design());
    EXPECT_EQ(0, tab.SetCommand(u"3", nullptr));
    // From 1 the first step reaches 2, the last of three pages, and the second stays there instead
    // of wrapping to 0.
    EXPECT_EQ(0, tab.SetCommand(u"3", nullptr));
    EXPECT_EQ(2, tab.Design());
    EXPECT_TRUE(form->events.empty());
    // The designer's DeleteTab removes the page shown.
    EXPECT_EQ(0, tab.SetCommand(u"1", nullptr));
    EXPECT_EQ(2, tab.Buttons());
    EXPECT_EQ(nullptr, tab.FindPage(u"tab3"));
    tab.DestroyComponent();
    PumpEditHost();
}

} // namespace
