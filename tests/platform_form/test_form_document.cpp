// Reading the form document: the Window level in both encodings and as inline
// contents, the external script, the cache level, the menu and the Form element.
#include <gtest/gtest.h>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "form_fixtures.h"

namespace {

const int kNoWindow = (int)0x83b0303a;
const int kFormFailed = (int)0x83b03020;
const int kImages = (int)0x83b0303e;
const int kScript = (int)0x83b03018;
// The same number that a failed script Create reports in the component tests.
const int kNoId = (int)0x83b03022;

TEST(FormDocument, EmptyOrWithoutWindow) {
    TestForm form{u"f"};
    // An empty document is no error: 0 is returned and nothing is reported.
    EXPECT_EQ(0, form.Build(u""));
    EXPECT_TRUE(form.codes.empty());
    // A Form without a Window around it is refused as a whole: its title is not taken over and the
    // form does not count as built.
    EXPECT_EQ(kNoWindow, form.Build(u"<Form title='t'/>", u"http://h/x.xml"));
    EXPECT_EQ("http://h/x.xml", form.ArgOf(kNoWindow));
    EXPECT_EQ(0, form.m_bFormBuilt);
    EXPECT_EQ("", Text(form.m_strTitle));
    // The first Window counts; the element name ignores case.
    EXPECT_EQ(0, form.Build(u"<window><Form title='one'/></window><Window><Form title='two'/></Window>"));
    EXPECT_EQ("one", Text(form.m_strTitle));
    EXPECT_EQ(1, form.m_bFormBuilt);
}

TEST(FormDocument, ScriptTextSuppressesTheExternalScript) {
    TestForm form{u"f"};
    // The script has run by the time Build returns, which is why its variable can be read below.
    EXPECT_EQ(0, form.Build(u"<Window tml='s.js'><Script>var a = 1;</Script></Window>"));
    EXPECT_TRUE(form.scripts.empty());
    Xe_Variant a;
    EXPECT_EQ(0, form.GetCtxVar(Xe_WString(u"a"), nullptr, &a));
    EXPECT_EQ("1", Text(a.ToString()));

    TestForm bare{u"g"};
    // An empty Script element does not count as script text, so the external script is asked for,
    // joined to the default base address.
    EXPECT_EQ(0, bare.Build(u"<Window tml='s.js'><Script></Script></Window>"));
    ASSERT_EQ(1u, bare.scripts.size());
    EXPECT_EQ("http://h/a/s.js", bare.scripts[0]);
}

TEST(FormDocument, ExternalScriptUrls) {
    struct Case {
        const char16_t* base;
        const char16_t* tml;
        const char* url;
    } cases[] = {
        // plain http is loaded as joined
        {u"http://h/a", u"x/../s.js", "http://h/a/x/../s.js"},
        {u"HTTP://h/a/", u"./s.js", "HTTP://h/a/./s.js"},
        // every other scheme is collapsed behind its "://"
        {u"https://h/a", u"x/../s.js", "https://h/a/s.js"},
        {u"https://h/a", u"s.js", "https://h/a/s.js"},
        {u"file:///d/f/", u"../s.js", "file:///d/s.js"},
        // a local folder is joined with "/" too
        {u"/apps", u"s.js", "/apps/s.js"},
        {u"/apps\\", u"./s.js", "/apps\\s.js"},
    };
    for (const Case& c : cases) {
        TestForm form{u"f"};
        Xe_WString xml = Xe_WString(u"<Window tml='") + c.tml + u"'/>";
        form.Build(xml, u"u", c.base);
        ASSERT_EQ(1u, form.scripts.size()) << Text(c.base);
        EXPECT_EQ(c.url, form.scripts[0]) << Text(c.base);
    }
    // Without a base there is nothing to join to. The tml value is reported as it stands, no load
    // is tried, and Build still returns 0.
    TestForm noBase{u"f"};
    EXPECT_EQ(0, noBase.Build(u"<Window tml='s.js'/>", u"u", u""));
    EXPECT_TRUE(noBase.scripts.empty());
    EXPECT_EQ("s.js", noBase.ArgOf(kFormFailed));
}

TEST(FormDocument, OnlyTheFirstCacheCounts) {
    TestForm form{u"f"};
    form.Build(u"<Window><Cache Type='static'/><Cache Type='dynamic'/></Window>");
    EXPECT_EQ("static", Text(form.cacheLevel));
}

TEST(FormDocument, MenuGoesToTheHostUnlessSuppressed) {
    RecordingHost host;
    // The second argument 0 makes this a form in its own right. Left at its default, as for div
    // below, the form behaves as an embedded one.
    TestForm top{u"top", 0};
    top.SetEventHandler(&host);
    top.Build(u"<Window><Menu><Item/></Menu></Window>");
    // A document without a Menu still calls the host, with null, so the menu of the earlier
    // document does not linger there.
    top.Build(u"<Window/>");
    ASSERT_EQ(2u, host.calls.size());
    EXPECT_EQ("OnFormMenu(Menu)", host.calls[0]);
    EXPECT_EQ("OnFormMenu(null)", host.calls[1]);

    RecordingHost inner;
    TestForm div{u"div"};
    div.SetEventHandler(&inner);
    div.Build(u"<Window><Menu/></Window>");
    EXPECT_TRUE(inner.calls.empty());
    EXPECT_EQ(nullptr, div.m_pMenuElement);
}

TEST(FormDocument, EmbeddedFormKeepsItsIdAndPlace) {
    const char16_t* doc =
        u"<Window><Form id='other' title='T' Left='5' Top='6' Width='70' Height='80'/></Window>";
    TestForm div{u"div"};
    // A place set beforehand, so that a rectangle read from the document would show.
    div.m_rect = RECT{1, 2, 3, 4};
    EXPECT_EQ(0, div.Build(doc));
    EXPECT_EQ("div", Text(div.GetID()));
    EXPECT_EQ(1, div.m_rect.left);
    EXPECT_EQ(4, div.m_rect.bottom);
    // Only id and place are withheld from an embedded form; the other attributes, such as the
    // title, are read.
    EXPECT_EQ("T", Text(div.m_strTitle));
    EXPECT_EQ(1, div.m_bFormBuilt);

    TestForm top{u"top", 0};
    EXPECT_EQ(0, top.Build(doc));
    EXPECT_EQ("other", Text(top.GetID()));
    EXPECT_EQ(5, top.m_rect.left);
    // The rectangle stores edges, not sizes: Top 6 plus Height 80 gives 86.
    EXPECT_EQ(86, top.m_rect.bottom);

    TestForm fixed{u"top", 0};
    // A fixed id protects the id alone; the place still comes from the document.
    fixed.SetFixID(Xe_WString(u"kept"));
    fixed.Build(doc);
    EXPECT_EQ("kept", Text(fixed.GetID()));
    EXPECT_EQ(5, fixed.m_rect.left);
}

TEST(FormDocument, BadImagesAndScriptAreReportedAndTheBuildGoesOn) {
    TestForm form{u"f"};
    EXPECT_EQ(0, form.Build(u"<Window><Images><Data>!!not base64!!</Data></Images><Images/>"
                            u"<Script>function (</Script><Form title='built'/></Window>",
                            u"http://h/x.xml"));
    // One report for the data that cannot be decoded and one for the Images element without any
    // data.
    EXPECT_EQ(2, form.Reported(kImages));
    EXPECT_EQ("http://h/x.xml", form.ArgOf(kImages));
    EXPECT_EQ(1, form.Reported(kScript));
    EXPECT_EQ("built", Text(form.m_strTitle));
    // A Script that failed still counts as a script: no external one is loaded.
    EXPECT_TRUE(form.scripts.empty());
}

TEST(FormDocument, LocalVariablesDoNotReplaceScriptVariables) {
    TestForm form{u"f"};
    // The Script comes first and has already set v, so the declared value 2 is ignored; w is new
    // and gets its 3.
    form.Build(u"<Window><Script>var v = 1;</Script><Variables><Var Id='v' Value='2'/>"
               u"<Var Id='w' Value='3'/></Variables></Window>");
    Xe_Variant v, w;
    form.GetCtxVar(Xe_WString(u"v"), nullptr, &v);
    form.GetCtxVar(Xe_WString(u"w"), nullptr, &w);
    EXPECT_EQ("1", Text(v.ToString()));
    EXPECT_EQ("3", Text(w.ToString()));
}

TEST(FormDocument, ComponentWithoutIdIsReportedAndSkipped) {
    TestForm form{u"f"};
    EXPECT_EQ(0, form.Build(u"<Window><Form><Button>press</Button>  </Form></Window>"));
    EXPECT_EQ(1, form.Reported(kNoId));
    // With no id to name the element by, the report quotes its text instead. The blanks after the
    // button cause no second report.
    EXPECT_EQ("NULL,value=\"press\"", form.ArgOf(kNoId));
    EXPECT_EQ(0, form.GetComponentList().Count());
    EXPECT_EQ(1, form.m_bFormBuilt);
}

TEST(FormDocument, BinaryAndTextDocumentsBuildAlike) {
    const char16_t* text = u"<Window><Cache Type='session'/><Form title='bin'/></Window>";
    Xe_XmlDOM doc;
    ASSERT_NE(0, doc.LoadXML(Xe_WString(text)));
    Xe_Buffer binary;
    // 65001 is the code page number of UTF-8; both forms of the document are saved with it.
    ASSERT_GT(doc.SaveBin(binary, 65001), 0);
    Xe_Buffer plain;
    doc.SaveXML(plain, 0, 65001);

    for (const Xe_Buffer* bytes : {&binary, &plain}) {
        TestForm form{u"f"};
        // The same call takes both encodings and tells them apart from the bytes. It returns 1
        // when a document was read, the reverse of MakeInfo, where 0 means success.
        ASSERT_EQ(1, form.LoadFormDocument(*bytes));
        EXPECT_EQ(0, form.MakeInfo(form.cacheLevel, Xe_WString(u"u"), Xe_WString(u"b"), 1));
        EXPECT_EQ("session", Text(form.cacheLevel));
        EXPECT_EQ("bin", Text(form.m_strTitle));
    }
    TestForm form{u"f"};
    EXPECT_EQ(0, form.LoadFormDocument(Xe_Buffer()));
    // A damaged binary document reads nothing.
    Xe_Buffer cut(binary.GetPtr(0), 9);
    EXPECT_EQ(0, form.LoadFormDocument(cut));
}

TEST(FormDocument, InlineContents) {
    TestForm whole{u"f"};
    whole.m_formDocument.LoadXML(Xe_WString(u"<Window><Form title='w'/></Window>"));
    // The elements come from m_formDocument, which must be loaded beforehand. The text passed here
    // is not even complete XML, and the title is still read.
    EXPECT_EQ(0, whole.MakeContents(Xe_WString(u"<Window>...")));
    EXPECT_EQ("w", Text(whole.m_strTitle));
    EXPECT_EQ("nourl", Text(whole.m_strDocumentURL));

    // Any other first element stands in for the Form element; its attributes are not read.
    TestForm part{u"f"};
    part.m_formDocument.LoadXML(Xe_WString(u"<Contents title='no'><Edit>e</Edit></Contents>"));
    EXPECT_EQ(0, part.MakeContents(Xe_WString(u"<Contents/>")));
    EXPECT_EQ("", Text(part.m_strTitle));
    // The Edit has no id, and the report about it shows that the children of Contents are handled
    // like those of a Form.
    EXPECT_EQ(1, part.Reported(kNoId));
    EXPECT_EQ(1, part.m_bFormBuilt);

    TestForm empty{u"f"};
    // Empty contents succeed even though no document was loaded.
    EXPECT_EQ(0, empty.MakeContents(Xe_WString()));
}

} // namespace
