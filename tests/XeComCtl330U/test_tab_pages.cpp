// The tab's pages on forms of documents: a Url page loads its form only once shown, a
// Url given to the page shown loads at once, and a page whose inline sub-form still
// waits for a child holds the tab and its form back until that child is ready.
#include "tab_fixtures.h"

namespace {

using namespace tabtest;

const char16_t kShapeUrl[] = u"tst://host/app/b.xml";

TEST_F(TabForm, AUrlPageLoadsItsFormTheFirstTimeItIsShown) {
    Serve(u"tst", SubDocument(u"<XeShape Id='s' Width='5' Height='5'/>"));
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a'/><TabPage Id='b' Url='" +
                                    std::u16string(kShapeUrl) + u"'/>")));
    // Never shown: nothing loaded, and nothing held back.
    EXPECT_EQ(nullptr, OnPage(u"b", u"s"));
    EXPECT_EQ(XE_CONTAINER_STARTED, form->GetLoadState());
    EXPECT_EQ(1, tab()->CanStartScript());
    ASSERT_EQ(0, Put(tab(), u"TabIndex", u"1"));
    ASSERT_TRUE(Drain());
    EXPECT_NE(nullptr, OnPage(u"b", u"s"));
    EXPECT_TRUE(PageShown(u"b"));
    // Shown again, it is not loaded again.
    Xe_Component* shape = OnPage(u"b", u"s");
    ASSERT_EQ(0, Put(tab(), u"TabIndex", u"0"));
    ASSERT_EQ(0, Put(tab(), u"TabIndex", u"1"));
    ASSERT_TRUE(Drain());
    EXPECT_EQ(shape, OnPage(u"b", u"s"));
}

TEST_F(TabForm, AUrlGivenToThePageShownLoadsAtOnceAndToAnotherWhenShown) {
    Serve(u"tst", SubDocument(u"<XeShape Id='s' Width='5' Height='5'/>"));
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a'/><TabPage Id='b'/>")));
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
    EXPECT_EQ(0, tab()->CanStartScript());
    EXPECT_NE(XE_CONTAINER_STARTED, form->GetLoadState());
    ASSERT_TRUE(Drain());
    EXPECT_EQ(1, tab()->CanStartScript());
    EXPECT_EQ(XE_CONTAINER_STARTED, AsForm(tab())->GetLoadState());
    EXPECT_EQ(XE_CONTAINER_STARTED, form->GetLoadState());
}

} // namespace
