// Feeds into datasets and data objects: the declared code page, the column rules of
// items inside and outside the channel, fixed and rebuilt layouts, the module's
// entry points, and the hand-over of one feed to every channel of its URL.
#include <xeport/comptr.h>

#include "XePlatformLib/Xe_DatasetComp.h"
#include "plugins/XeRSSAdp/Xe_RSSFeed.h"
#include "rss_fixture.h"
#include "xe_frame_module.h"

using namespace rsstest;

namespace {

// Feeds become datasets here, and the tests compare a text dump: a line of column names, a line
// per row, then the constant columns as name=value. The layout tests turn XML text into a document
// with Parse and hand it to Fill directly. The RssApply tests go one level higher: channels are
// registered with Add, then ApplyFeed gets the raw bytes and must find the channels by URL. No
// download takes place, so results depend on the feed text, the layout flags and what is attached
// to the form.
xeport::ComPtr<IXMLDOMDocument> Parse(const std::string& xml) {
    xeport::ComPtr<IXMLDOMDocument> doc;
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument,
                                     reinterpret_cast<void**>(doc.Out())));
    const Xe_WString text = W(xml);
    BSTR b = SysAllocStringLen(text, (UINT)text.GetLength());
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->loadXML(b, &ok);
    SysFreeString(b);
    EXPECT_EQ(VARIANT_TRUE, ok) << xml;
    return doc;
}

// The second item has a child the first lacks, and the channel carries a generator and a
// capitalised Title. Expected dumps can thus show which names are dropped (extra, generator) and
// that Title keeps its case.
const char* kChannelFeed =
    "<rss xmlns:dc='http://purl.org/dc/elements/1.1/'><channel>"
    "<Title>News</Title><link>http://x/</link><dc:language>ko</dc:language><generator>g</generator>"
    "<item><title>a</title><dc:creator>kim</dc:creator></item>"
    "<item><title>b</title><dc:creator>lee</dc:creator><extra>dropped</extra></item>"
    "</channel></rss>";

// Items stand beside the channel, not in it, and the first has no creator. That column can
// therefore come only from the second item.
const char* kRdfFeed = "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                       "xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                       "<channel><title>R</title></channel>"
                       "<item><title>a</title></item>"
                       "<item><title>b</title><dc:creator>lee</dc:creator></item>"
                       "</rdf:RDF>";

// Zero means that no usable code page was declared. A number is taken as it stands, a name is
// looked up, and neither the attribute's name nor its value depends on case. A declaration cut
// short must also end in 0.
TEST(RssFeedCodePage, DeclarationsChooseTheCodePage) {
    struct Case {
        const char* body;
        unsigned cp;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><rss/>", 65001},
        {"<?xml version='1.0' encoding='949'?><rss/>", 949},
        {"<?xml version=\"1.0\" ENCODING=\"UTF-8\"?><rss/>", 65001},
        {"<?xml version=\"1.0\" encoding=\"euc-kr\"?><rss/>", 949},
        {"<?xml version=\"1.0\"?><rss/>", 0},
        {"<rss/>", 0},
        {"<?xml version=\"1.0\" encoding=\"no-such-set\"?><rss/>", 0},
        {"<?xml encoding=\"utf-8\"", 0}, // the declaration never ends
        {"<?xml encoding=\"utf-8?>", 0}, // the value never ends
    };
    for (const Case& c : cases) {
        const std::string b = c.body;
        EXPECT_EQ(c.cp, Xe_RSSFeed::SniffCodePage(reinterpret_cast<const BYTE*>(b.data()),
                                                  (long)b.size()))
            << c.body;
    }
}

TEST(RssFeedCodePage, BodiesDecodeInTheirCodePage) {
    // "한" in code page 949 and in UTF-8; an undeclared byte 0xE9 in the locale's 1252.
    EXPECT_EQ(
        u"<?xml encoding=\"949\"?><t>\uD55C</t>",
        std::u16string(Xe_RSSFeed::DecodeBody(Bytes("<?xml encoding=\"949\"?><t>\xC7\xD1</t>"))));
    // The three bytes carry 4, 6 and 6 bits: 1101, 010101 and 011100, which join to D55C, the same
    // character as in the code page 949 case.
    EXPECT_EQ(u"<?xml encoding=\"utf-8\"?><t>\uD55C</t>",
              std::u16string(
                  Xe_RSSFeed::DecodeBody(Bytes("<?xml encoding=\"utf-8\"?><t>\xED\x95\x9C</t>"))));
    // With no declaration the sniffed code page is 0 and the locale decides. As UTF-8 this lone
    // byte would be an incomplete sequence, so getting U+00E9 shows that the fallback is not
    // UTF-8.
    EXPECT_EQ(u"<t>\u00E9</t>", std::u16string(Xe_RSSFeed::DecodeBody(Bytes("<t>\xE9</t>"))));
}

class RssFill : public testing::Test {
protected:
    // Parse creates its document through CoCreateInstance, which needs the XML classes registered
    // first. A failed assertion here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(xeport::RegisterMsxmlClasses(), S_OK); }
    Xe_Dataset ds{u"ds"};
};

TEST_F(RssFill, ItemsInsideTheChannelTakeTheFirstItemsColumns) {
    Xe_RSSFeed::Fill(Parse(kChannelFeed).get(), &ds, false, 1);
    // The prefix is treated differently in the two places: the item column stays dc:creator, while
    // the channel's dc:language turns into the constant column channel_language.
    EXPECT_EQ((std::vector<std::string>{"title|dc:creator", "a|kim", "b|lee", "channel_language=ko",
                                        "channel_link=http://x/", "channel_Title=News"}),
              Dump(ds));
}

TEST_F(RssFill, ItemsOutsideTheChannelAddColumnsFromEveryItem) {
    Xe_RSSFeed::Fill(Parse(kRdfFeed).get(), &ds, false, 1);
    // Outside the channel the prefix is dropped, giving creator. The column appears with the
    // second item, so the row already made for the first shows an empty cell: "a|".
    EXPECT_EQ((std::vector<std::string>{"title|creator", "a|", "b|lee", "channel_title=R"}),
              Dump(ds));
}

// With the fixed flag set, no column is added: dc:creator, channel_Title and channel_language are
// absent from the result. The existing constant channel_link still takes the feed's value over
// "old", and mine stays empty in both rows.
TEST_F(RssFill, FixedLayoutFillsOnlyWhatExists) {
    ds.AddColumn(u"title", 1, 256, 1);
    ds.AddColumn(u"mine", 1, 256, 1);
    ds.AddConstColumn(u"channel_link", Xe_Variant(Xe_WString(u"old")));
    // This row must disappear: the last argument of Fill is 1, so the dump holds just the feed's
    // two rows even though the layout is kept.
    const int row = ds.AppendRow(0);
    ds.SetColumn(row, u"title", Xe_WString(u"stale"));
    Xe_RSSFeed::Fill(Parse(kChannelFeed).get(), &ds, true, 1);
    EXPECT_EQ((std::vector<std::string>{"title|mine", "a|", "b|", "channel_link=http://x/"}),
              Dump(ds));
}

TEST_F(RssFill, LoadRebuildsAndAppendKeeps) {
    ds.AddColumn(u"gone", 1, 10, 1);
    ds.AddConstColumn(u"channel_gone", Xe_Variant(Xe_WString(u"x")));
    ds.AppendRow(0);
    Xe_RSSFeed::Fill(Parse(kRdfFeed).get(), &ds, false, 1);
    EXPECT_EQ((std::vector<std::string>{"title|creator", "a|", "b|lee", "channel_title=R"}),
              Dump(ds));
    // A last argument of 0 appends: 2 rows from the first fill plus 2 from this one make 4, and
    // channel_title still appears once.
    Xe_RSSFeed::Fill(Parse(kRdfFeed).get(), &ds, false, 0);
    EXPECT_EQ((std::vector<std::string>{"title|creator", "a|", "b|lee", "a|", "b|lee",
                                        "channel_title=R"}),
              Dump(ds));
}

TEST_F(RssFill, ItemsWithoutChildren) {
    struct Case {
        const char* feed;
        bool fixed;
        size_t lines; // column line plus rows
    };
    // Item order matters when columns are not fixed. In the second case t is known before the
    // empty item arrives, so that item adds a blank row: 1 column line + 2 rows = 3. In the fixed
    // cases t exists beforehand, so a single childless item gives 1 + 1 = 2.
    const Case cases[] = {
        // The first item settles no column, so the second fills an empty row.
        {"<rss><channel><item/><item><t>1</t></item></channel></rss>", false, 2},
        {"<rss><channel><item><t>1</t></item><item/></channel></rss>", false, 3},
        {"<rss><channel><item/></channel></rss>", true, 2},
        {"<rdf><item/><item><t>1</t></item></rdf>", false, 2},
        {"<rdf><item/></rdf>", true, 2},
    };
    for (const Case& c : cases) {
        // A dataset per case keeps the t column added for a fixed case out of the next one.
        Xe_Dataset d(u"d");
        if (c.fixed) d.AddColumn(u"t", 1, 256, 1);
        Xe_RSSFeed::Fill(Parse(c.feed).get(), &d, c.fixed, 1);
        EXPECT_EQ(c.lines, Dump(d).size()) << c.feed;
    }
}

TEST_F(RssFill, EmptyElementGivesAnEmptyCell) {
    Xe_RSSFeed::Fill(Parse("<rss><channel><item><t/><u>x</u></item></channel></rss>").get(), &ds,
                     false, 1);
    EXPECT_EQ((std::vector<std::string>{"t|u", "|x"}), Dump(ds));
}

TEST(RssModule, OnlyThePlatformKindMakesTheAdapter) {
    XeFrameModule module("XeRSSAdpU.so");
    ASSERT_NE(nullptr, module.handle) << module.error;
    ASSERT_TRUE(module.Complete());
    auto create = module.create;
    auto release = module.release;
    auto version = module.version;
    EXPECT_EQ(1000, version());
    EXPECT_EQ(nullptr, create(u"AdaptorCom"));
    EXPECT_EQ(nullptr, create(nullptr));
    void* made = create(u"platformcomponent");
    ASSERT_NE(nullptr, made);
    // A void pointer carries no type, so it first goes back to Xe_Component, which dynamic_cast
    // can then examine at run time.
    auto* adapter = dynamic_cast<Xe_ProtocolAdp*>(static_cast<Xe_Component*>(made));
    ASSERT_NE(nullptr, adapter);
    // These counts pin the scriptable surface: adding or removing a property, method or event
    // means changing them too.
    EXPECT_EQ(7, adapter->GetObjPropMapCount());
    EXPECT_EQ(10, adapter->GetObjMethodMapCount());
    EXPECT_EQ(1, adapter->GetObjEventMapCount());
    Xe_Variant v;
    EXPECT_EQ(0, adapter->GetProperty(Xe_WString(u"UpdateTime"), nullptr, v));
    EXPECT_EQ(30, v.ToInteger());
    // Retry reads back as -1 while unset; the number of retries it stands for is settled when a
    // feed is fetched.
    EXPECT_EQ(0, adapter->GetProperty(Xe_WString(u"Retry"), nullptr, v));
    EXPECT_EQ(-1, v.ToInteger());
    release(made);
    release(nullptr);
}

// ---- through the adapter

class RssApply : public RssTest {
protected:
    void SetUp() override {
        RssTest::SetUp();
        form->Attach(one, u"one");
        form->Attach(two, u"two");
        form->UseCallbackScript();
    }
    // The adapter goes first, while the form and the datasets its channels name still exist. The
    // datasets are members of the fixture, so they are detached before the base class tears down
    // the rest.
    void TearDown() override {
        adp->OnFinalize();
        adp.reset();
        form->Detach(one);
        form->Detach(two);
        RssTest::TearDown();
    }
    Xe_DatasetComp one, two;
};

TEST_F(RssApply, OneFeedFillsEveryChannelOfItsUrlInOrder) {
    ASSERT_EQ(1, Add(u"c1", "http://feeds.test/a.xml", u"one", u"cb1"));
    // The same URL in capitals must match, path included. The third channel shares this dataset
    // but has another URL, so a wrong match would show up as cb1:c3 in the log.
    ASSERT_EQ(1, Add(u"c2", "HTTP://FEEDS.TEST/A.XML", u"two", u"cb2"));
    ASSERT_EQ(1, Add(u"c3", "http://feeds.test/other.xml", u"two", u"cb1"));
    EXPECT_EQ(0, adp->ApplyFeed(u"http://feeds.test/a.xml", Bytes(kRdfFeed)));
    // Taking off the column line leaves 2 rows and the constant channel_title, hence 3.
    EXPECT_EQ(3u, Dump(*one.GetDataset()).size() - 1);
    EXPECT_EQ(Dump(*one.GetDataset()), Dump(*two.GetDataset()));
    EXPECT_EQ("cb1:c1;cb2:c2;", form->Log());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(RssApply, BadFeedEndsTheHandlingWithAnError) {
    ASSERT_EQ(1, Add(u"c1", "http://f/a", u"one", u"cb1"));
    ASSERT_EQ(1, Add(u"c2", "http://f/a", u"two", u"cb2"));
    EXPECT_EQ(-1, adp->ApplyFeed(u"http://f/a", Bytes("<rss><channel>")));
    EXPECT_EQ("", form->Log());
    ASSERT_EQ(1u, Errors().size());
    // The code is written as a signed decimal: 0x83b02101 becomes -2085609215. Finding the text at
    // position 0 checks the beginning and leaves the rest of the message open.
    EXPECT_EQ(0u, Errors()[0].find("OnError:http://f/a," + std::to_string((int)0x83b02101)));
    EXPECT_EQ(1, form->Reported((int)0x83b02101));
}

TEST_F(RssApply, ChannelWithoutFormOrWithAGoneTargetGetsNothing) {
    Xe_Variant r;
    // The empty third argument is the form. Registration still succeeds with 1; the lack shows
    // later, when the feed has no form through which to reach "one" or run cb1.
    ASSERT_EQ(0, Call(u"AddChannel",
                      {Xe_Variant(u"bare"), Xe_Variant(u"http://f/a"), Xe_Variant(),
                       Xe_Variant(u"one"), Xe_Variant(u"cb1")},
                      &r));
    EXPECT_EQ(1, r.ToInteger());
    ASSERT_EQ(1, Add(u"c2", "http://f/a", u"two", u"cb2"));
    form->Detach(two); // the dataset left the form after the channel was registered
    // A channel whose target cannot be found is no error: the result is still 0.
    EXPECT_EQ(0, adp->ApplyFeed(u"http://f/a", Bytes(kRdfFeed)));
    EXPECT_EQ(0, one.GetDataset()->GetRowCount());
    EXPECT_EQ(0, two.GetDataset()->GetRowCount());
    EXPECT_EQ("cb2:c2;", form->Log()); // the callback still belongs to a live form
}

TEST_F(RssApply, LoadCompletedIsRaisedWhenTheDatasetFiresEvents) {
    one.SetFireEvent(1);
    ASSERT_EQ(1, Add(u"c1", "http://f/a", u"one"));
    adp->ApplyFeed(u"http://f/a", Bytes(kRdfFeed));
    // Exactly one event with reason 0 is expected, so a second one for the same load would fail
    // here.
    EXPECT_EQ((std::vector<int>{0}), form->host.Reasons("one"));
}

TEST_F(RssApply, DataObjectTakesTheFeedText) {
    ASSERT_GE(form->AddDataObject(Xe_WString(u"xdo"), nullptr, nullptr), 0);
    // A data object is named in the same argument as a dataset; the name found on the form decides
    // which kind is filled.
    ASSERT_EQ(1, Add(u"c1", "http://f/a", u"xdo", u"cb1"));
    EXPECT_EQ(0, adp->ApplyFeed(u"http://f/a", Bytes(kRdfFeed)));
    Xe_DataObject* xdo = form->FindDataObject(Xe_WString(u"xdo"));
    ASSERT_NE(nullptr, xdo);
    ASSERT_NE(nullptr, xdo->GetDocument());
    xeport::ComPtr<IXMLDOMElement> root;
    xdo->GetDocument()->get_documentElement(root.Out());
    ASSERT_TRUE(root);
    // The caller owns the returned string and must free it. The node name includes the prefix,
    // hence rdf:RDF.
    BSTR name = nullptr;
    root->get_nodeName(&name);
    EXPECT_EQ("rdf:RDF", Utf8(name));
    SysFreeString(name);
    EXPECT_EQ("cb1:c1;", form->Log());
}

} // namespace
