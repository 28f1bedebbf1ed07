// The XML data object: its defaults, its contents turned into a document, its script
// members' refusals, its events, its form element and its list.
#include <gtest/gtest.h>

#include <xeport/comptr.h>
#include <xeport/msxml.h>
#include <xeport/msxmlserver.h>
#include <xeport/lasterror.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_DataObject.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_XmlElementObject.h"
#include "dataset_fixture.h"

namespace {

using dstest::DsForm;
using dstest::U8;

// These codes have the top bit set, so they are negative as int. The casts around the calls below
// bring results to the same type, and event texts carry the same negative decimal, as
// std::to_string(kParseFailed) prints it.
constexpr int kNoMember = (int)0x83b01004;
constexpr int kBadArgument = (int)0x83b01008;
constexpr int kContentsFailed = (int)0x83b01032;
constexpr int kParseFailed = (int)0x83b01511;
constexpr int kNoDocument = (int)0x83b01529;
constexpr int kXmlFileFailed = (int)0x83b03001;
constexpr int kNoSuchObject = (int)0x83b03006;

// The DOM hands over a BSTR that the caller must free, so the text is copied out first. A null
// node and a failed call both give "", which a test cannot tell from an empty name.
std::string Name(IXMLDOMNode* node) {
    BSTR name = nullptr;
    if (!node || FAILED(node->get_nodeName(&name))) return "";
    const std::string text = U8(name);
    SysFreeString(name);
    return text;
}

// The DOM's text of an element joins the text of its whole subtree with entities resolved, so
// markup characters in the result were escaped in the source.
std::string Text(IXMLDOMNode* node) {
    BSTR text = nullptr;
    if (!node || FAILED(node->get_text(&text))) return "";
    const std::string out = U8(text);
    SysFreeString(text);
    return out;
}

// Names of the document's top-level nodes, in order.
std::vector<std::string> TopNames(Xe_DataObject& object) {
    std::vector<std::string> names;
    // An object without a document gives an empty list, so a comparison with expected names fails
    // cleanly instead of calling through a null pointer.
    if (!object.GetDocument()) return names;
    xeport::ComPtr<IXMLDOMNode> node;
    object.GetDocument()->get_firstChild(node.Out());
    while (node) {
        names.push_back(Name(node.get()));
        // The sibling is received in a pointer of its own because node must stay alive during the
        // call that looks for it. The move then drops the old node and ends the loop once there is
        // no sibling.
        xeport::ComPtr<IXMLDOMNode> next;
        node->get_nextSibling(next.Out());
        node = std::move(next);
    }
    return names;
}

// The fixture drives one data object, "xdo", through the script interface. Its events are read
// from form.host, and its error reports from form.codes and form.results. The object pointer is
// borrowed from the form's list, so it must not be used after "xdo" is deleted there.
class DataObjectTest : public ::testing::Test {
protected:
    // The DOM classes are registered before a data object can need a document. Each event
    // attribute is bound to a function named after it, such as "OnError" to "OnError_fn". A fatal
    // failure here keeps gtest from running the test body.
    void SetUp() override {
        ASSERT_EQ(xeport::RegisterMsxmlClasses(), S_OK);
        Xe_NamedStrList attributes;
        for (const WCHAR* e : {u"OnLoadCompleted", u"OnError", u"OnInsertedElement",
                               u"OnChangedElement", u"OnDeletedElement"})
            attributes.AddStr(Xe_WString(e), Xe_WString(e) + u"_fn", 0);
        ASSERT_GE(form.AddDataObject(Xe_WString(u"xdo"), &attributes, nullptr), 0);
        object = form.FindDataObject(Xe_WString(u"xdo"));
        ASSERT_NE(object, nullptr);
    }

    // The value comes back as text and the result code goes into last, which the next Get
    // overwrites. Tests that care about the code must read it before another Get.
    std::string Get(const WCHAR* name) {
        Xe_Variant value;
        last = (int)object->GetProperty(Xe_WString(name), nullptr, value);
        return U8(value.ToString());
    }
    int Set(const WCHAR* name, const Xe_Variant& value) {
        return (int)object->SetProperty(Xe_WString(name), nullptr, value);
    }
    // The arguments are copied into a fresh list, so a call without arguments passes an empty
    // list, not a null pointer. The result is copied to out whatever the code is, which lets a
    // caller inspect it after a failure too.
    int Call(const WCHAR* name, std::initializer_list<Xe_Variant> args, Xe_Variant* out = nullptr) {
        Xe_VariantList list;
        for (const Xe_Variant& a : args) list.Add(a);
        Xe_Variant result;
        const int rc = (int)object->CallMethod(Xe_WString(name), &list, result);
        if (out) *out = result;
        return rc;
    }
    // An entry is the event's name, a colon and its arguments joined by commas.
    // "OnLoadCompleted:0,,0" thus has an empty middle argument. Leaving out the name asks for
    // events of any name.
    std::vector<std::string> Events(const std::string& name = "") const {
        return form.host.Of("", name);
    }

    DsForm form;
    Xe_DataObject* object = nullptr;
    int last = 0;
};

TEST_F(DataObjectTest, NewObjectHasDefaultsAndNoDocument) {
    EXPECT_EQ(Get(u"FireEvent"), "1");
    EXPECT_EQ(Get(u"CodePage"), "ASCII");
    EXPECT_EQ(Get(u"ServiceID"), "");
    EXPECT_EQ(Get(u"Argument"), "");
    EXPECT_EQ(Get(u"Value"), "");
    EXPECT_EQ(Get(u"ID"), "xdo");
    Xe_Variant code;
    EXPECT_EQ(Call(u"GetLastErrorCode", {}, &code), 0);
    EXPECT_EQ(code.ToInteger(), 0);

    for (const WCHAR* name : {u"Root", u"Raw"}) {
        // Clearing the codes for each name makes the count of 1 belong to this read alone. A
        // missing document is both answered as the result code and reported once to the form.
        form.codes.clear();
        Get(name);
        EXPECT_EQ(last, kNoDocument) << U8(name);
        EXPECT_EQ(form.Reported(kNoDocument), 1);
    }
    EXPECT_EQ(Call(u"GetObject", {}), kNoDocument);
    EXPECT_EQ(Call(u"SelectNodes", {Xe_Variant(Xe_WString(u"/a"))}), kNoDocument);
    EXPECT_TRUE(Events().empty());
}

TEST_F(DataObjectTest, RefusesMissingArgumentsAndUnknownMembers) {
    struct Case {
        const WCHAR* method;
        std::vector<Xe_Variant> args;
        int code;
    } cases[] = {
        {u"UpLoad", {Xe_Variant(Xe_WString(u"http://h/x"))}, kBadArgument},
        {u"CallService", {Xe_Variant(Xe_WString(u"http://h/x"))}, kBadArgument},
        {u"SelectNodes", {Xe_Variant(Xe_WString(u""))}, kBadArgument},
        {u"CreateElement", {Xe_Variant(Xe_WString(u"a"))}, kBadArgument},
        {u"CreateAttribute", {}, kBadArgument},
        {u"NoSuchMethod", {}, kNoMember},
    };
    // The list is built by hand because Call takes an initializer_list, which cannot be made from
    // the vector of a table row.
    for (const Case& c : cases) {
        Xe_VariantList list;
        for (const Xe_Variant& a : c.args) list.Add(a);
        Xe_Variant result;
        EXPECT_EQ((int)object->CallMethod(Xe_WString(c.method), &list, result), c.code)
            << U8(c.method);
    }
    // Root can be read but not written, and writing it is refused with the same code as a name
    // that does not exist.
    EXPECT_EQ(Set(u"Root", Xe_Variant(Xe_WString(u"x"))), kNoMember);
    EXPECT_EQ(Set(u"Missing", Xe_Variant(Xe_WString(u"x"))), kNoMember);
    // With form.log at 0 the refusal still answers its code, but no report reaches form.codes. The
    // codes are cleared first because the two refusals above may have left some.
    form.log = 0;
    form.codes.clear();
    EXPECT_EQ(Set(u"Missing", Xe_Variant(Xe_WString(u"x"))), kNoMember);
    EXPECT_TRUE(form.codes.empty());
}

TEST_F(DataObjectTest, BothContentsFormsMakeADeclaredDocument) {
    // The Contents element may be the root itself or stand below another element. In both cases
    // its child becomes the document's top element and the wrapper is left out.
    for (const WCHAR* text : {u"<Contents><a/></Contents>", u"<Data><Contents><a/></Contents></Data>"}) {
        form.host.events.clear();
        EXPECT_EQ(Set(u"Contents", Xe_Variant(Xe_WString(text))), 0) << U8(text);
        // "xml" is the node name of the declaration. The input has none, so the object must have
        // put it in front of the document.
        EXPECT_EQ(TopNames(*object), (std::vector<std::string>{"xml", "a"})) << U8(text);
        EXPECT_TRUE(object->IsLoaded());
        EXPECT_EQ(Events(), (std::vector<std::string>{"OnLoadCompleted:0,,0"}));
    }
    // Only a node handed over with its document gives GetObject something to answer.
    EXPECT_EQ(Call(u"GetObject", {}), kNoDocument);
}

TEST_F(DataObjectTest, ContentsGetterAnswersTheKeptElementRawTheDocument) {
    ASSERT_EQ(Set(u"Contents", Xe_Variant(Xe_WString(u"<Contents><a><b>1</b></a></Contents>"))), 0);
    const std::string contents = Get(u"Contents");
    EXPECT_EQ(last, 0);
    // Contents answers the wrapper element, laid out with line breaks, while Raw answers the
    // document, in which the wrapper is missing. Value has the declaration at position 0.
    EXPECT_NE(contents.find("<Contents>"), std::string::npos);
    EXPECT_NE(contents.find("\n"), std::string::npos);
    const std::string raw = Get(u"Raw");
    EXPECT_EQ(last, 0);
    EXPECT_EQ(raw.find("<Contents>"), std::string::npos);
    EXPECT_NE(raw.find("<a><b>1</b></a>"), std::string::npos);
    EXPECT_EQ(Get(u"Value").find("<?xml"), 0u);
}

TEST_F(DataObjectTest, EscapedContentStaysText) {
    // The escapes must survive the way from the Contents element into the document. Written back
    // unescaped, "&lt;b/&gt;" would become a child element b, and the text read below would lose
    // it.
    ASSERT_EQ(Set(u"Contents", Xe_Variant(Xe_WString(u"<Contents><a>1 &lt; 2 &amp;&lt;b/&gt;</a></Contents>"))), 0);
    EXPECT_EQ(TopNames(*object), (std::vector<std::string>{"xml", "a"}));
    xeport::ComPtr<IXMLDOMElement> top;
    ASSERT_EQ(object->GetDocument()->get_documentElement(top.Out()), S_OK);
    EXPECT_EQ(Text(top.get()), "1 < 2 &<b/>");
}

TEST_F(DataObjectTest, RefusedContentsKeepTheDocument) {
    ASSERT_EQ(Set(u"Contents", Xe_Variant(Xe_WString(u"<Contents><a/></Contents>"))), 0);
    const std::string before = Get(u"Raw");
    // The first load raised its own event, so the list is emptied here. The last check can then
    // prove that neither refusal raises one.
    form.host.events.clear();
    form.codes.clear();

    // Each refusal is one report: the text that did not load, then the contents refused.
    for (const WCHAR* text : {u"<Contents><a></Contents>", u"<Other><x/></Other>"}) {
        // In form.results the outer vector has one entry per report and the inner one holds the
        // codes of that report in order. Both kinds of refusal, malformed markup and a missing
        // Contents element, give the same pair.
        form.results.clear();
        EXPECT_EQ(Set(u"Contents", Xe_Variant(Xe_WString(text))), kContentsFailed) << U8(text);
        EXPECT_EQ(Get(u"Raw"), before);
        EXPECT_EQ(form.results, (std::vector<std::vector<int>>{{kXmlFileFailed, kContentsFailed}}))
            << U8(text);
    }
    EXPECT_TRUE(Events().empty());
}

TEST_F(DataObjectTest, ContentsTheDomRefusesRaiseOnErrorAndKeepTheDocument) {
    // This document is the one that has to survive. The contents tried next are well formed below
    // their wrapper, so they pass the first check and fail only when the DOM is asked for a
    // document with two top elements. That path answers -1 and raises OnError, unlike the refusal
    // with kContentsFailed.
    ASSERT_EQ(Set(u"Contents", Xe_Variant(Xe_WString(u"<Contents><a/></Contents>"))), 0);
    const std::string before = Get(u"Raw");
    form.host.events.clear();

    // Two top-level elements make no document.
    EXPECT_EQ(Set(u"Contents", Xe_Variant(Xe_WString(u"<Contents><a/><b/></Contents>"))), -1);
    EXPECT_EQ(Get(u"Raw"), before);
    EXPECT_TRUE(Events("OnLoadCompleted").empty());
    const std::vector<std::string> errors = Events("OnError");
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 tests whether the text starts with the prefix. The comma after the
    // number keeps a longer code from matching.
    EXPECT_EQ(errors[0].rfind("OnError:" + std::to_string(kParseFailed) + ",", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("xdo"), std::string::npos);
    // The call itself answered -1, so the real cause has to be asked for with GetLastErrorCode,
    // which keeps it after the event.
    Xe_Variant code;
    Call(u"GetLastErrorCode", {}, &code);
    EXPECT_EQ((int)code.ToInteger(), kParseFailed);
}

TEST_F(DataObjectTest, FireEventOffSilencesEventsUntilSwitchedBack) {
    // The switch takes the words "false" and "true", the text "0" and a number, and reads back as
    // "0" or "1".
    EXPECT_EQ(Set(u"FireEvent", Xe_Variant(Xe_WString(u"false"))), 0);
    EXPECT_EQ(Get(u"FireEvent"), "0");
    ASSERT_EQ(Set(u"Contents", Xe_Variant(Xe_WString(u"<Contents><a/></Contents>"))), 0);
    EXPECT_EQ(Set(u"Contents", Xe_Variant(Xe_WString(u"<Contents><a/><b/></Contents>"))), -1);
    EXPECT_TRUE(Events().empty());

    EXPECT_EQ(Set(u"FireEvent", Xe_Variant(Xe_WString(u"0"))), 0); // unchanged: nothing
    EXPECT_EQ(Set(u"FireEvent", Xe_Variant(Xe_WString(u"true"))), 0);
    // Switching back on raises the one load that went by in silence. The failed contents are not
    // made up for, so no OnError follows, and setting 1 a second time changes nothing and adds no
    // event.
    EXPECT_EQ(Events(), (std::vector<std::string>{"OnLoadCompleted:0,,0"}));
    EXPECT_EQ(Set(u"FireEvent", Xe_Variant((LONG)1)), 0);
    EXPECT_EQ(Events().size(), 1u);
}

TEST_F(DataObjectTest, CodePageNamesACharacterSet) {
    EXPECT_EQ(Set(u"CodePage", Xe_Variant(Xe_WString(u"utf-8"))), 0);
    EXPECT_EQ(object->GetCodePage(), 65001u);
    EXPECT_NE(Get(u"CodePage"), "ASCII");
    // An unknown character set is no failure: the setter answers 0 and the object falls back on
    // ASCII. The result code therefore does not reveal a misspelled name.
    EXPECT_EQ(Set(u"CodePage", Xe_Variant(Xe_WString(u"no-such-set"))), 0);
    EXPECT_EQ(Get(u"CodePage"), "ASCII");
}

TEST_F(DataObjectTest, InitTakesAttributesAndSaveXmlWritesThemBack) {
    // The event attribute is given in lower case on purpose: the function must be found under
    // "OnError" and saved under that spelling. The Contents element passed to AddDataObject fills
    // the document at once.
    Xe_NamedStrList attributes;
    attributes.AddStr(Xe_WString(u"ServiceID"), Xe_WString(u"http://h/a.xml"), 0);
    attributes.AddStr(Xe_WString(u"Argument"), Xe_WString(u"x=1"), 0);
    attributes.AddStr(Xe_WString(u"FireEvent"), Xe_WString(u"false"), 0);
    attributes.AddStr(Xe_WString(u"onerror"), Xe_WString(u"fnErr"), 0);
    Xe_XmlDOM contents;
    ASSERT_TRUE(contents.LoadXML(Xe_WString(u"<Contents><r><i>1</i></r></Contents>")));
    ASSERT_GE(form.AddDataObject(Xe_WString(u"second"), &attributes, contents.GetItem(0)), 0);
    Xe_DataObject* second = form.FindDataObject(Xe_WString(u"SECOND"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TopNames(*second), (std::vector<std::string>{"xml", "r"}));
    EXPECT_EQ(U8(second->GetEventFunction(Xe_WString(u"OnError"))), "fnErr");
    EXPECT_FALSE(second->IsFireEvent());

    // SaveXML adds one child to the parent it is given, so the saved element is item 0. Values are
    // written in normal form, "false" as "False", and the code page, which was not set, is left
    // out.
    Xe_DOMElement parent;
    EXPECT_EQ(second->SaveXML(parent, Xe_WString(u"DataObject")), 0);
    const Xe_DOMElement* saved = parent.GetChildItem(0);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(U8(saved->GetAttrStr(u"Id")), "second");
    EXPECT_EQ(U8(saved->GetAttrStr(u"FireEvent")), "False");
    EXPECT_EQ(U8(saved->GetAttrStr(u"ServiceID")), "http://h/a.xml");
    EXPECT_EQ(U8(saved->GetAttrStr(u"Argument")), "x=1");
    EXPECT_EQ(U8(saved->GetAttrStr(u"OnError")), "fnErr");
    EXPECT_EQ(saved->GetAttrItem(u"CodePage"), nullptr);
    ASSERT_NE(saved->GetChildItem(0), nullptr);
    EXPECT_EQ(U8(saved->GetChildItem(0)->GetTag()), "Contents");
}

TEST_F(DataObjectTest, ListFindsByIdAndDeleteUnbindsDatasets) {
    Xe_DataObjectList& list = form.GetDataObjectList();
    EXPECT_EQ(list.FindId(Xe_WString(u"XDO")), 0);
    EXPECT_EQ(list.GetItem(Xe_WString(u"Xdo")), object);
    // Deleting an unknown name answers an error code, not success, so a caller can tell that
    // nothing was removed.
    EXPECT_EQ((int)list.Delete(Xe_WString(u"nobody"), 1), kNoSuchObject);

    Xe_DatasetComp ds;
    form.Attach(ds, u"ds");
    // The dataset's pointer is set by hand here, so that the check after the deletion can see it
    // cleared. Left in place, it would point to a data object that is gone.
    ds.XmlDataObject = object;
    EXPECT_EQ(object->AddBind(&ds), 0);
    // Binding the same dataset again succeeds without a second entry. A double entry would refresh
    // the dataset twice for one load.
    EXPECT_EQ(object->AddBind(&ds), 0);
    EXPECT_EQ(object->GetBindList().Count(), 1);
    EXPECT_EQ(list.DeleteObject(Xe_WString(u"xdo")) >= 0, true);
    EXPECT_EQ(ds.XmlDataObject, nullptr);
    EXPECT_EQ(list.FindId(Xe_WString(u"xdo")), -1);
}

// The node object a result holds, or null.
Xe_XmlElementObject* NodeOf(const Xe_Variant& value) {
    const Xe_ObjectHolder* holder = value.GetConstObject();
    // A result that holds another kind of object, such as a node list, gives null as an empty one
    // does. The pointer is borrowed, so the variant must stay alive while it is used.
    return holder ? dynamic_cast<Xe_XmlElementObject*>(holder->GetObjectW()) : nullptr;
}

// A failed read and an empty value both come back as "", so tests that must tell them apart pass
// rc.
std::string Read(Xe_Object* object, const WCHAR* name, int* rc = nullptr) {
    Xe_Variant value;
    const int code = (int)object->GetProperty(Xe_WString(name), nullptr, value);
    if (rc) *rc = code;
    return U8(value.ToString());
}

// Adds a loaded document to the base fixture and keeps its two top-level nodes as script objects:
// the declaration and the element "top" with the children a and b. The variants hold the node
// objects, so NodeOf(top) stays usable through the whole test.
class ElementTest : public DataObjectTest {
protected:
    void SetUp() override {
        DataObjectTest::SetUp();
        ASSERT_EQ(Set(u"Contents",
                      Xe_Variant(Xe_WString(u"<Contents><top><a>one</a><b>two</b></top></Contents>"))),
                  0);
        // Loading the contents raised an event of its own. Without this the counts in the tests
        // below would start at one.
        form.host.events.clear();
        Xe_Variant root;
        ASSERT_EQ(object->GetProperty(Xe_WString(u"Root"), nullptr, root), 0);
        declaration = root;
        ASSERT_NE(NodeOf(declaration), nullptr);
        // Root answers the first top-level node, which is the declaration, so the top element is
        // one step further along the siblings.
        Xe_Variant next;
        ASSERT_EQ(NodeOf(declaration)->GetProperty(Xe_WString(u"NextSibling"), nullptr, next), 0);
        top = next;
        ASSERT_NE(NodeOf(top), nullptr);
    }
    Xe_Variant declaration, top;
};

TEST_F(ElementTest, RootIsTheDeclarationFollowedByTheTopElement) {
    Xe_XmlElementObject* decl = NodeOf(declaration);
    EXPECT_EQ(Read(decl, u"Type"), "processinginstruction");
    EXPECT_EQ(Read(decl, u"Name"), "xml");
    EXPECT_EQ(Read(NodeOf(top), u"Name"), "top");
    EXPECT_EQ(Read(NodeOf(top), u"Type"), "element");
    EXPECT_EQ(Read(NodeOf(top), u"Value"), "onetwo");
    EXPECT_EQ(Read(NodeOf(top), u"Xml"), "<top><a>one</a><b>two</b></top>");
    Xe_Variant none;
    // A missing sibling is no error: the read answers 0 and leaves the result without a node.
    EXPECT_EQ(decl->GetProperty(Xe_WString(u"PreviousSibling"), nullptr, none), 0);
    EXPECT_EQ(NodeOf(none), nullptr);
}

TEST_F(ElementTest, ADomFailingAPropertyReadIsReportedWithItsName) {
    // The text limit belongs to the DOM as a whole, not to this document. Restoring it in a
    // destructor covers an early exit from the test, which would otherwise leave the low limit to
    // later tests.
    struct Limit {
        size_t kept = xeport::GetMsxmlTextLimit();
        ~Limit() { xeport::SetMsxmlTextLimit(kept); }
    } limit;
    xeport::SetMsxmlTextLimit(4); // "onetwo" no longer fits
    form.codes.clear();
    int rc = 0;
    EXPECT_EQ(Read(NodeOf(top), u"Value", &rc), "");
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(form.Reported(kNoDocument), 1);
    // Name still reads well under the same limit, so the failure stays with the one property and
    // does not spoil the node object.
    EXPECT_EQ(Read(NodeOf(top), u"Name", &rc), "top");
    EXPECT_EQ(rc, 0);
    xeport::SetMsxmlTextLimit(limit.kept);
    EXPECT_EQ(Read(NodeOf(top), u"Value", &rc), "onetwo");
    EXPECT_EQ(rc, 0);
}

TEST_F(ElementTest, PropertyNamedAsTheElementAnswersItself) {
    // Asking an element for a property with its own name, in any case, answers the same node
    // object and not a new one, hence the comparison of pointers.
    for (const WCHAR* name : {u"top", u"TOP"}) {
        Xe_Variant self;
        EXPECT_EQ(NodeOf(top)->GetProperty(Xe_WString(name), nullptr, self), 0);
        EXPECT_EQ(NodeOf(self), NodeOf(top));
    }
    form.codes.clear();
    int rc = 0;
    Read(NodeOf(top), u"nothing", &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(form.Reported(kNoMember), 1);
    // Xml exists but cannot be written. The result is the same -2 as for an unknown name, and only
    // the reported code tells the two apart.
    EXPECT_EQ(NodeOf(top)->SetProperty(Xe_WString(u"Xml"), nullptr, Xe_Variant(Xe_WString(u"x"))),
              -2);
    EXPECT_EQ(form.Reported((int)0x83b01502), 1);
}

TEST_F(ElementTest, SettingValueRaisesOnChangedElementOnce) {
    Xe_Variant a;
    ASSERT_EQ(NodeOf(top)->GetProperty(Xe_WString(u"FirstChild"), nullptr, a), 0);
    ASSERT_NE(NodeOf(a), nullptr);
    EXPECT_EQ(NodeOf(a)->SetProperty(Xe_WString(u"Value"), nullptr, Xe_Variant(Xe_WString(u"new"))), 0);
    EXPECT_EQ(Read(NodeOf(top), u"Value"), "newtwo");
    EXPECT_EQ(Events("OnChangedElement").size(), 1u);
    // An empty value leaves the text "new" in place, yet the call answers 0 and raises a second
    // OnChangedElement.
    EXPECT_EQ(NodeOf(a)->SetProperty(Xe_WString(u"Value"), nullptr, Xe_Variant(Xe_WString(u""))), 0);
    EXPECT_EQ(Read(NodeOf(a), u"Value"), "new");
    EXPECT_EQ(Events("OnChangedElement").size(), 2u);
}

TEST_F(ElementTest, CreatedNodesStandOutsideTheTree) {
    Xe_Variant element, attribute;
    EXPECT_EQ(Call(u"CreateElement", {Xe_Variant(Xe_WString(u"c")), Xe_Variant(Xe_WString(u""))},
                   &element),
              0);
    ASSERT_NE(NodeOf(element), nullptr);
    EXPECT_EQ(Read(NodeOf(element), u"Name"), "c");
    EXPECT_EQ(Read(NodeOf(element), u"NameSpaceURL"), "");
    // A created node belongs to the document but has no parent until it is inserted, so reading
    // Parent succeeds with an empty result.
    Xe_Variant parent;
    EXPECT_EQ(NodeOf(element)->GetProperty(Xe_WString(u"Parent"), nullptr, parent), 0);
    EXPECT_EQ(NodeOf(parent), nullptr);

    EXPECT_EQ(Call(u"CreateAttribute", {Xe_Variant(Xe_WString(u"k")), Xe_Variant(Xe_WString(u"v&1"))},
                   &attribute),
              0);
    ASSERT_NE(NodeOf(attribute), nullptr);
    EXPECT_EQ(Read(NodeOf(attribute), u"Type"), "attribute");
    // The value is taken as plain text, not as markup: the bare ampersand is accepted and reads
    // back unchanged.
    EXPECT_EQ(Read(NodeOf(attribute), u"Value"), "v&1");
    EXPECT_EQ(Read(NodeOf(top), u"Xml"), "<top><a>one</a><b>two</b></top>");
}

TEST_F(ElementTest, NodeObjectsOutliveTheirDataObjectSilently) {
    // The node object must survive the deletion by its own references. Its owner then reads as
    // null, and changes still reach the DOM node, but there is nobody left to raise an event or
    // report an error through.
    Xe_Variant held = top;
    ASSERT_GE(form.GetDataObjectList().DeleteObject(Xe_WString(u"xdo")), 0);
    // The fixture's pointer is dead once the list has deleted the object. Clearing it turns a
    // later use by mistake into a plain null access.
    object = nullptr;
    EXPECT_EQ(NodeOf(held)->GetOwner(), nullptr);
    EXPECT_EQ(Read(NodeOf(held), u"Value"), "onetwo");
    form.host.events.clear();
    form.codes.clear();
    EXPECT_EQ(NodeOf(held)->SetProperty(Xe_WString(u"Value"), nullptr, Xe_Variant(Xe_WString(u"z"))), 0);
    EXPECT_EQ(Read(NodeOf(held), u"Value"), "z");
    int rc = 0;
    Read(NodeOf(held), u"nothing", &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_TRUE(form.codes.empty());
    EXPECT_TRUE(form.host.events.empty());
}

TEST_F(ElementTest, AppendChildAppendsANewNodeAndRaisesOnInsertedElement) {
    Xe_Variant created, appended;
    ASSERT_EQ(Call(u"CreateElement", {Xe_Variant(Xe_WString(u"c")), Xe_Variant(Xe_WString(u""))},
                   &created),
              0);
    Xe_VariantList args;
    args.Add(created);
    // The method name is matched without regard to case.
    EXPECT_EQ(NodeOf(top)->CallMethod(Xe_WString(u"appendchild"), &args, appended), 0);
    ASSERT_NE(NodeOf(appended), nullptr);
    // The call answers a new object around the node that was passed in. To find out whether two
    // results mean the same node, compare GetNode, not the objects.
    EXPECT_NE(NodeOf(appended), NodeOf(created));
    EXPECT_EQ(NodeOf(appended)->GetNode(), NodeOf(created)->GetNode());
    EXPECT_EQ(Read(NodeOf(top), u"Xml"), "<top><a>one</a><b>two</b><c/></top>");
    const std::vector<std::string> inserted = Events("OnInsertedElement");
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(form.host.events.back().args.size(), 2u);
}

TEST_F(ElementTest, FailedChildChangesRaiseOnError) {
    Xe_Variant attribute, stranger, out;
    ASSERT_EQ(Call(u"CreateAttribute", {Xe_Variant(Xe_WString(u"k"))}, &attribute), 0);
    ASSERT_EQ(Call(u"CreateElement", {Xe_Variant(Xe_WString(u"s")), Xe_Variant(Xe_WString(u""))},
                   &stranger),
              0);
    // Three kinds of failure are kept apart. A change the DOM refuses answers -1 and raises one
    // OnError, too few arguments answer kBadArgument with no event, and an argument that is no
    // node answers -2 with no event.
    struct Case {
        const WCHAR* method;
        std::vector<Xe_Variant> args;
        int rc;
        size_t errors; // OnError events raised by this case
    } cases[] = {
        {u"AppendChild", {attribute}, -1, 1},
        {u"UpdateChild", {stranger, stranger}, -1, 1},
        {u"DeleteChild", {stranger}, -1, 1},
        {u"AppendChild", {}, kBadArgument, 0},
        {u"InsertChild", {stranger}, kBadArgument, 0},
        {u"AppendChild", {Xe_Variant(Xe_WString(u"text"))}, -2, 0},
    };
    for (const Case& c : cases) {
        // Emptying the events for each case makes the count belong to that case, and makes back()
        // below the event it raised.
        form.host.events.clear();
        Xe_VariantList args;
        for (const Xe_Variant& a : c.args) args.Add(a);
        EXPECT_EQ((int)NodeOf(top)->CallMethod(Xe_WString(c.method), &args, out), c.rc)
            << U8(c.method);
        const std::vector<std::string> errors = Events("OnError");
        EXPECT_EQ(errors.size(), c.errors) << U8(c.method);
        if (!errors.empty()) {
            // The element, the DOM's failure code and a text for it.
            const std::vector<std::string>& raised = form.host.events.back().args;
            ASSERT_EQ(raised.size(), 3u);
            EXPECT_LT(std::stoll(raised[1]), 0) << raised[1];
            EXPECT_FALSE(raised[2].empty());
        }
    }
    // None of the refused changes may leave a trace in the tree.
    EXPECT_EQ(Read(NodeOf(top), u"Xml"), "<top><a>one</a><b>two</b></top>");
}

// A bound dataset whose refresh fails by throwing, with a last error set.
class ThrowingDataset : public Xe_DatasetComp {
public:
    // Takes the place of the refresh a bound dataset does when its data changes. The last error is
    // set before the throw so that the test can look for 87 in the event.
    void OnLoadCompleted(int, const Xe_WString&, int) override {
        SetLastError(87);
        throw std::runtime_error("refresh failed");
    }
};

TEST_F(ElementTest, AFailureThrownDuringAChangeIsRaisedAsOnError) {
    ThrowingDataset ds;
    form.Attach(ds, u"ds");
    // The path selects the children of top, so the appended element concerns this dataset and its
    // refresh runs in the middle of AppendChild.
    ds.XPath = u"/top/*";
    ASSERT_GE(object->AddBind(&ds), 0);
    Xe_Variant created, out;
    ASSERT_EQ(Call(u"CreateElement", {Xe_Variant(Xe_WString(u"c")), Xe_Variant(Xe_WString(u""))},
                   &created),
              0);
    form.host.events.clear();
    Xe_VariantList args;
    args.Add(created);
    // The DOM is changed first, then the dataset refreshes and throws. The exception must not
    // leave CallMethod: it becomes -1 and one OnError, and the steps after the refresh,
    // OnInsertedElement and the result, do not happen.
    EXPECT_EQ(NodeOf(top)->CallMethod(Xe_WString(u"AppendChild"), &args, out), -1);
    const std::vector<std::string> errors = Events("OnError");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].find("OnError:"), 0u) << errors[0];
    EXPECT_NE(errors[0].find(",87,"), std::string::npos) << errors[0];
    EXPECT_TRUE(Events("OnInsertedElement").empty());
    EXPECT_EQ(NodeOf(out), nullptr);
    // The DOM's part of the change stands.
    EXPECT_EQ(Read(NodeOf(top), u"Xml"), "<top><a>one</a><b>two</b><c/></top>");
    // The dataset is local to the test, while the data object and the form are members of the
    // fixture and outlive it. Both must let go of it before it is destroyed.
    object->DeleteBind(&ds);
    form.Detach(ds);
}

// The same access as NodeOf for any object class. A result holding an object of another class
// gives null.
template <class T> T* As(const Xe_Variant& value) {
    const Xe_ObjectHolder* holder = value.GetConstObject();
    return holder ? dynamic_cast<T*>(holder->GetObjectW()) : nullptr;
}

TEST_F(ElementTest, NodeListsReadByIndexAndName) {
    Xe_Variant selected;
    // The path selects top, a and b in document order, so the count is 3 and index 2 is b.
    ASSERT_EQ(Call(u"SelectNodes", {Xe_Variant(Xe_WString(u"//*"))}, &selected), 0);
    auto* list = As<Xe_XmlElementsObject>(selected);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Read(list, u"Count"), "3");

    Xe_Variant item;
    EXPECT_EQ(list->GetItem(2, item), 0);
    EXPECT_EQ(Read(NodeOf(item), u"Name"), "b");
    form.codes.clear();
    Xe_Variant none;
    // An index past the end is a reported failure, while a negative index answers 0 with an empty
    // result and is not treated as one.
    EXPECT_EQ(list->GetItem(3, none), -1);
    EXPECT_EQ(form.Reported((int)0x83b01525), 1);
    EXPECT_EQ(NodeOf(none), nullptr);
    EXPECT_EQ(list->GetItem(-1, none), 0);
    EXPECT_EQ(NodeOf(none), nullptr);

    // By name without regard to case; property-style only by the exact name.
    Xe_Variant byName;
    EXPECT_EQ(list->GetItem(Xe_WString(u"A"), byName), 0);
    EXPECT_EQ(Read(NodeOf(byName), u"Value"), "one");
    int rc = 0;
    // The capital A was found by GetItem just above but is no property of the list, since that way
    // of reading wants the exact name "a".
    Read(list, u"A", &rc);
    EXPECT_EQ(rc, -2);
    // An element holding only text answers itself, one holding elements its children.
    Xe_Variant a, children;
    EXPECT_EQ(list->GetProperty(Xe_WString(u"a"), nullptr, a), 0);
    EXPECT_EQ(Read(NodeOf(a), u"Value"), "one");
    EXPECT_EQ(list->GetProperty(Xe_WString(u"top"), nullptr, children), 0);
    ASSERT_NE(As<Xe_XmlElementsObject>(children), nullptr);
    EXPECT_EQ(Read(As<Xe_XmlElementsObject>(children), u"Count"), "2");

    form.codes.clear();
    Xe_Variant bad;
    // A path that cannot be parsed has an error code of its own, different from the one for an
    // empty path or a missing document.
    EXPECT_EQ(Call(u"SelectNodes", {Xe_Variant(Xe_WString(u"//[")),}, &bad), (int)0x83b01506);
}

TEST_F(ElementTest, ChildListsAndAttributes) {
    Xe_Variant children, none;
    ASSERT_EQ(NodeOf(top)->CallMethod(Xe_WString(u"GetChildElements"), nullptr, children), 0);
    EXPECT_EQ(Read(As<Xe_XmlElementsObject>(children), u"Count"), "2");

    // The new contents replace the document, so the element is selected afresh. The object in top
    // still stands for a node of the old one.
    ASSERT_EQ(Set(u"Contents", Xe_Variant(Xe_WString(u"<Contents><e k=\"1\" m=\"2\">t</e></Contents>"))), 0);
    Xe_Variant e, text, attributes;
    ASSERT_EQ(Call(u"SelectNodes", {Xe_Variant(Xe_WString(u"/e"))}, &e), 0);
    Xe_Variant element;
    ASSERT_EQ(As<Xe_XmlElementsObject>(e)->GetItem(0, element), 0);
    ASSERT_EQ(NodeOf(element)->CallMethod(Xe_WString(u"GetAttributes"), nullptr, attributes), 0);
    auto* map = As<Xe_XmlAttributesObject>(attributes);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Read(map, u"Count"), "2");
    Xe_Variant k;
    EXPECT_EQ(map->GetItem(Xe_WString(u"K"), k), 0);
    EXPECT_EQ(Read(NodeOf(k), u"Value"), "1");
    // The attribute map is quieter than a node list: an unknown name answers 0 without a node, and
    // an index past the end answers -1, both without a report.
    form.codes.clear();
    EXPECT_EQ(map->GetItem(Xe_WString(u"zz"), none), 0);
    EXPECT_EQ(NodeOf(none), nullptr);
    EXPECT_EQ(map->GetItem(5, none), -1);
    EXPECT_TRUE(form.codes.empty());

    ASSERT_EQ(NodeOf(element)->GetProperty(Xe_WString(u"FirstChild"), nullptr, text), 0);
    Xe_Variant noAttributes;
    // A text node has no attribute map. The call still succeeds and leaves the result empty.
    EXPECT_EQ(NodeOf(text)->CallMethod(Xe_WString(u"GetAttributes"), nullptr, noAttributes), 0);
    EXPECT_EQ(As<Xe_XmlAttributesObject>(noAttributes), nullptr);
}

TEST_F(ElementTest, BoundDatasetsFollowLoadsAndSelectedNodeChanges) {
    // This dataset is attached to no form, and the binding is refused. Removing one that was not
    // bound answers -1 as well.
    Xe_DatasetComp stranger;
    EXPECT_EQ(object->AddBind(&stranger), -1);
    EXPECT_EQ(object->DeleteBind(&stranger), -1);

    Xe_DatasetComp ds;
    form.Attach(ds, u"ds");
    ds.XPath = u"/top/*";
    ASSERT_EQ(object->AddBind(&ds), 0);
    // Counts the loads the dataset itself announced, apart from those of the data object, so each
    // step below can be checked for a refresh.
    auto dsLoads = [&] { return form.host.Of("ds", "OnLoadCompleted").size(); };

    form.host.events.clear();
    ASSERT_EQ(Set(u"FireEvent", Xe_Variant((LONG)0)), 0);
    ASSERT_EQ(Set(u"Contents", Xe_Variant(Xe_WString(u"<Contents><top><a/></top></Contents>"))), 0);
    EXPECT_EQ(dsLoads(), 1u); // a load reaches bound datasets whatever FireEvent says
    Xe_Variant root, newTop;
    ASSERT_EQ(object->GetProperty(Xe_WString(u"Root"), nullptr, root), 0);
    ASSERT_EQ(NodeOf(root)->GetProperty(Xe_WString(u"NextSibling"), nullptr, newTop), 0);
    {
        // Silenced: a change of a selected node refreshes nothing and raises nothing.
        Xe_Variant created, appended;
        ASSERT_EQ(Call(u"CreateElement", {Xe_Variant(Xe_WString(u"s")), Xe_Variant(Xe_WString(u""))},
                       &created),
                  0);
        // The list is used twice: the element is appended and then deleted again, which leaves the
        // document as it was loaded for the steps that follow.
        Xe_VariantList args;
        args.Add(created);
        ASSERT_EQ(NodeOf(newTop)->CallMethod(Xe_WString(u"AppendChild"), &args, appended), 0);
        EXPECT_EQ(dsLoads(), 1u);
        // The single event is the dataset's load from above. Creating and appending the element
        // added none.
        EXPECT_EQ(form.host.events.size(), 1u);
        ASSERT_EQ(NodeOf(newTop)->CallMethod(Xe_WString(u"DeleteChild"), &args, appended), 0);
    }
    // Switching back on makes up for the load that was kept silent. It reaches the dataset a
    // second time, and the data object raises its own event once.
    ASSERT_EQ(Set(u"FireEvent", Xe_Variant((LONG)1)), 0);
    EXPECT_EQ(dsLoads(), 2u);
    int own = 0; // raised by the data object, not by the dataset
    for (const dstest::Event& e : form.host.events) own += e.dataset.empty() && e.name == "OnLoadCompleted";
    EXPECT_EQ(own, 1);

    // A dataset marked editable is not refreshed by a node change, so it counts 0 loads, while a
    // plain one counts 1. The data object's own OnInsertedElement is raised in both rounds.
    for (int editable : {0, 1}) {
        ds.Editable = editable;
        form.host.events.clear();
        Xe_Variant created, appended;
        ASSERT_EQ(Call(u"CreateElement", {Xe_Variant(Xe_WString(u"c")), Xe_Variant(Xe_WString(u""))},
                       &created),
                  0);
        Xe_VariantList args;
        args.Add(created);
        ASSERT_EQ(NodeOf(newTop)->CallMethod(Xe_WString(u"AppendChild"), &args, appended), 0);
        EXPECT_EQ(dsLoads(), editable ? 0u : 1u) << editable;
        EXPECT_EQ(Events("OnInsertedElement").size(), 1u);
    }
    EXPECT_EQ(object->DeleteBind(&ds), 0);
    EXPECT_EQ(object->DeleteBind(&ds), -1);
}

TEST_F(ElementTest, InsertChildPutsTheNodeBeforeTheOtherAndDeleteChildAnswersTheRemovedOne) {
    Xe_Variant a, b, created, inserted, removed;
    ASSERT_EQ(NodeOf(top)->GetProperty(Xe_WString(u"FirstChild"), nullptr, a), 0);
    ASSERT_EQ(NodeOf(top)->GetProperty(Xe_WString(u"LastChild"), nullptr, b), 0);
    ASSERT_EQ(Call(u"CreateElement", {Xe_Variant(Xe_WString(u"c")), Xe_Variant(Xe_WString(u""))},
                   &created),
              0);
    // The new node comes first and the node it goes before comes second: c before b gives a, c, b.
    Xe_VariantList insert;
    insert.Add(created);
    insert.Add(b);
    EXPECT_EQ(NodeOf(top)->CallMethod(Xe_WString(u"InsertChild"), &insert, inserted), 0);
    EXPECT_EQ(Read(NodeOf(top), u"Xml"), "<top><a>one</a><c/><b>two</b></top>");
    ASSERT_NE(NodeOf(inserted), nullptr);
    EXPECT_EQ(NodeOf(inserted)->GetNode(), NodeOf(created)->GetNode());
    ASSERT_EQ(Events("OnInsertedElement").size(), 1u);
    EXPECT_EQ(form.host.events.back().args.size(), 3u); // parent, element, before

    form.host.events.clear();
    // Node objects stay valid across tree changes, so the object for a, fetched before the
    // insertion, can still name the child to remove.
    Xe_VariantList remove;
    remove.Add(a);
    EXPECT_EQ(NodeOf(top)->CallMethod(Xe_WString(u"DeleteChild"), &remove, removed), 0);
    EXPECT_EQ(Read(NodeOf(top), u"Xml"), "<top><c/><b>two</b></top>");
    ASSERT_NE(NodeOf(removed), nullptr);
    // The removed node stays usable and belongs to no parent.
    EXPECT_EQ(Read(NodeOf(removed), u"Xml"), "<a>one</a>");
    Xe_Variant parent;
    EXPECT_EQ(NodeOf(removed)->GetProperty(Xe_WString(u"Parent"), nullptr, parent), 0);
    EXPECT_EQ(NodeOf(parent), nullptr);
    ASSERT_EQ(Events("OnDeletedElement").size(), 1u);
    EXPECT_EQ(form.host.events.back().args.size(), 2u);

    // UpdateChild puts the new node in the old one's place.
    form.host.events.clear();
    Xe_Variant d, replaced;
    ASSERT_EQ(Call(u"CreateElement", {Xe_Variant(Xe_WString(u"d")), Xe_Variant(Xe_WString(u""))},
                   &d),
              0);
    // UpdateChild takes the old node first and the new one second, the reverse of InsertChild. The
    // result is the node that was replaced, and the event is OnChangedElement, not a pair of
    // delete and insert.
    Xe_VariantList update;
    update.Add(b);
    update.Add(d);
    EXPECT_EQ(NodeOf(top)->CallMethod(Xe_WString(u"UpdateChild"), &update, replaced), 0);
    EXPECT_EQ(Read(NodeOf(top), u"Xml"), "<top><c/><d/></top>");
    EXPECT_EQ(Read(NodeOf(replaced), u"Xml"), "<b>two</b>");
    EXPECT_EQ(Events("OnChangedElement").size(), 1u);
}

TEST_F(ElementTest, AttributeObjectsTakeOnlyAttributeNodesAndAnswerMinusTwo) {
    Xe_Variant attribute;
    ASSERT_EQ(Call(u"CreateAttribute", {Xe_Variant(Xe_WString(u"k")), Xe_Variant(Xe_WString(u"v"))},
                   &attribute),
              0);
    // The object is counted by references and starts with the one its creator gives back through
    // Release. It reaches the form through the data object's handle and works on the node of the
    // attribute made above.
    auto* wrapped = new Xe_XmlAttributeObject(object->GetHandle(), NodeOf(attribute)->GetNode());
    EXPECT_NE(wrapped->GetNode(), nullptr);
    EXPECT_EQ(U8(wrapped->GetID()), "XmlAttributeObject");
    form.codes.clear();
    Xe_Variant value;
    // Reading or writing a property answers -2 without a report, whereas an unknown method further
    // down answers -2 and is reported.
    EXPECT_EQ(wrapped->GetProperty(Xe_WString(u"Value"), nullptr, value), -2);
    EXPECT_EQ(wrapped->SetProperty(Xe_WString(u"Value"), nullptr, Xe_Variant(Xe_WString(u"x"))), -2);
    EXPECT_TRUE(form.codes.empty());
    EXPECT_EQ(wrapped->CallMethod(Xe_WString(u"Anything"), nullptr, value), -2);
    EXPECT_EQ(form.Reported((int)0x83b01003), 1);
    // The node is held while the object lives and stays the attribute it was.
    EXPECT_EQ(Read(NodeOf(attribute), u"Value"), "v");
    wrapped->Release();

    // An element is no attribute; without an owner nothing is reported.
    auto* element = new Xe_XmlAttributeObject(object->GetHandle(), NodeOf(top)->GetNode());
    EXPECT_EQ(element->GetNode(), nullptr);
    element->Release();
    auto* orphan = new Xe_XmlAttributeObject(nullptr, NodeOf(attribute)->GetNode());
    form.codes.clear();
    EXPECT_EQ(orphan->CallMethod(Xe_WString(u"Anything"), nullptr, value), -2);
    EXPECT_TRUE(form.codes.empty());
    orphan->Release();
}

// A document made apart from any data object, as the web-service client hands one over.
xeport::ComPtr<IXMLDOMDocument2> Apart(const WCHAR* text) {
    xeport::ComPtr<IXMLDOMDocument2> document;
    // The checks here are EXPECT and not ASSERT because gtest's ASSERT returns without a value,
    // which a function returning a document cannot do.
    EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2,
                               document.OutVoid()),
              S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    BSTR b = SysAllocString(text);
    document->loadXML(b, &ok);
    SysFreeString(b);
    EXPECT_EQ(ok, VARIANT_TRUE);
    return document;
}

TEST_F(DataObjectTest, SetValueWithANodeKeepsItForGetObject) {
    xeport::ComPtr<IXMLDOMDocument2> given = Apart(u"<w><p>1</p><q/></w>");
    // The element w is kept for GetObject, and its own document is the fallback when the text that
    // comes with it cannot be parsed.
    xeport::ComPtr<IXMLDOMElement> w;
    ASSERT_EQ(given->get_documentElement(w.Out()), S_OK);

    // The text parses: Root and Raw read the new document, GetObject the node's children.
    EXPECT_EQ(object->SetValue(Xe_WString(u"<t/>"), w.get(), nullptr, 0), 0);
    EXPECT_EQ(TopNames(*object), (std::vector<std::string>{"t"}));
    Xe_Variant children;
    // GetObject answers the children of the kept node, p and q, hence the count of 2, although the
    // object's document is now the parsed "<t/>".
    EXPECT_EQ(Call(u"GetObject", {}, &children), 0);
    auto* list = dynamic_cast<Xe_XmlElementsObject*>(children.GetConstObject()->GetObjectW());
    ASSERT_NE(list, nullptr);
    Xe_Variant count;
    list->GetProperty(Xe_WString(u"Count"), nullptr, count);
    EXPECT_EQ(count.ToInteger(), 2);
    EXPECT_EQ(Get(u"Value"), "<t/>");

    // It does not parse: the node's own document stays, and that is no failure.
    EXPECT_EQ(object->SetValue(Xe_WString(u"<broken"), w.get(), nullptr, 0), 0);
    EXPECT_EQ(TopNames(*object), (std::vector<std::string>{"w"}));

    // A node without children is answered itself.
    xeport::ComPtr<IXMLDOMNode> q;
    ASSERT_EQ(w->get_lastChild(q.Out()), S_OK);
    // The kept node is now q, which has no children. GetObject therefore answers q itself as a
    // single node and not as a list.
    EXPECT_EQ(object->SetValue(Xe_WString(u""), q.get(), nullptr, 1), 0);
    Xe_Variant self;
    EXPECT_EQ(Call(u"GetObject", {}, &self), 0);
    ASSERT_NE(NodeOf(self), nullptr);
    EXPECT_EQ(Name(NodeOf(self)->GetNode()), "q");
    EXPECT_EQ(object->GetDocument() != nullptr, true);
    EXPECT_EQ(TopNames(*object), (std::vector<std::string>{"w"}));
    EXPECT_TRUE(Events().empty()); // attaching raises nothing
}

TEST_F(DataObjectTest, SetValueWithADocumentAttachesItOrParsesTheText) {
    xeport::ComPtr<IXMLDOMDocument2> given = Apart(u"<given/>");
    // The last argument decides between the two sources. With 1 the given document is attached
    // although the text would parse, and with 0 the text is parsed in its place.
    EXPECT_EQ(object->SetValue(Xe_WString(u"<text/>"), nullptr, given.get(), 1), 0);
    EXPECT_EQ(TopNames(*object), (std::vector<std::string>{"given"}));
    EXPECT_TRUE(object->IsLoaded());
    // No node was handed over, just a document, so GetObject has nothing to answer.
    EXPECT_EQ(Call(u"GetObject", {}), kNoDocument);
    EXPECT_EQ(object->SetValue(Xe_WString(u"<text/>"), nullptr, given.get(), 0), 0);
    EXPECT_EQ(TopNames(*object), (std::vector<std::string>{"text"}));
    // A text alone that does not parse keeps the document it had.
    EXPECT_EQ(object->SetValue(Xe_WString(u"<text>"), nullptr, nullptr, 0), -1);
    // The failed text answered -1 because there was neither a node nor a document to fall back on.
    EXPECT_EQ(TopNames(*object), (std::vector<std::string>{"text"}));
    EXPECT_EQ(Get(u"Value"), "<text/>");
}

std::string AnswerText(const std::string& bytes) {
    Xe_Buffer buffer;
    // The length is passed beside the pointer, so zero bytes inside UTF-16 text do not cut it
    // short.
    buffer.Set(reinterpret_cast<const BYTE*>(bytes.data()), (LONG)bytes.size());
    return U8(XeDataObjectAnswerText(buffer));
}

TEST(DataObjectAnswerText, MarksAndDeclarationsChooseTheEncoding) {
    // The UTF-16 rows state their length, since a plain literal would end at the first zero byte:
    // two bytes of mark plus four characters of two bytes make 10. Code page 949 turns B0 A1 into
    // U+AC00, which is EA B0 80 in UTF-8. Without a mark or a declaration the bytes are read as
    // UTF-8.
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {std::string("\xFF\xFE<\0a\0/\0>\0", 10), "<a/>"},
        {std::string("\xFE\xFF\0<\0a\0/\0>", 10), "<a/>"},
        {"\xEF\xBB\xBF<a>\xC3\xA9</a>", "<a>\xC3\xA9</a>"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xC3\xA9</a>",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xC3\xA9</a>"},
        {"<?xml version='1.0' encoding='949'?><a>\xB0\xA1</a>",
         "<?xml version='1.0' encoding='949'?><a>\xEA\xB0\x80</a>"},
        {"<a>\xC3\xA9</a>", "<a>\xC3\xA9</a>"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AnswerText(c.bytes), c.text) << c.bytes;
}

class AnswerTest : public DataObjectTest {
protected:
    // Builds the finished job of a request and hands it to the receiver, which need not be the
    // object the answer is for: target names that one. A nonzero failure is put into the job's
    // result, beside the bytes. The job ends with this function, so its address may not be kept.
    void Answer(Xe_DataObject* receiver, const WCHAR* target, const std::string& bytes,
                int failure = 0) {
        Xe_CommParam job;
        job.m_strOutDatasets = target;
        job.m_strScheme = u"http";
        job.m_strAddress = u"host/x.xml";
        job.m_answer.Set(reinterpret_cast<const BYTE*>(bytes.data()), (LONG)bytes.size());
        if (failure) job.m_result.AddMsg(failure, "test", 1, (const WCHAR*)nullptr);
        receiver->SetDSList(&job);
    }
};

TEST_F(AnswerTest, AnswersFillTheTargetOrAreDropped) {
    Answer(object, u"XDO", "<a>1</a>");
    // The target was found although its name was given in capitals. The line end is added by the
    // DOM when it writes out a whole document.
    EXPECT_EQ(Get(u"Raw"), "<a>1</a>\r\n");
    EXPECT_EQ(Events("OnLoadCompleted").size(), 1u);

    ASSERT_GE(form.AddDataObject(Xe_WString(u"other"), nullptr, nullptr), 0);
    Xe_DataObject* other = form.FindDataObject(Xe_WString(u"other"));
    // The first object receives the answer but passes it on to "other" and keeps its own document.
    Answer(object, u"other", "<b/>");
    EXPECT_TRUE(other->IsLoaded());
    EXPECT_EQ(TopNames(*other), (std::vector<std::string>{"b"}));
    EXPECT_EQ(TopNames(*object), (std::vector<std::string>{"a"}));

    // Text with a NUL in front of the markup reaches the parser whole and is refused.
    Answer(object, u"xdo", std::string("\0\0<d/>", 6));
    // The refused bytes, two zeros and four of markup, must not replace the document. Had the
    // zeros been skipped, d would be the top element here.
    EXPECT_EQ(TopNames(*object), (std::vector<std::string>{"a"}));

    form.host.events.clear();
    // An answer for an unknown target is dropped without even an OnError.
    Answer(object, u"nobody", "<c/>");
    EXPECT_TRUE(form.host.events.empty());
    EXPECT_EQ(TopNames(*object), (std::vector<std::string>{"a"}));
}

TEST_F(AnswerTest, FailedAndUnparsableAnswersRaiseOnErrorAndKeepTheDocument) {
    Answer(object, u"xdo", "<a>1</a>");
    Xe_DatasetComp ds;
    form.Attach(ds, u"ds");
    ASSERT_GE(object->AddBind(&ds), 0);
    ASSERT_GE(form.AddDataObject(Xe_WString(u"other"), nullptr, nullptr), 0);
    // A failed request is reported with one code when the receiver is the target and with another
    // when it is not. In both rows the bytes would parse, so the failure must win over the
    // contents.
    const struct {
        const WCHAR* target;
        std::string bytes;
        int failure;
        int code;
    } cases[] = {
        {u"xdo", "<a>", 0, kParseFailed},
        {u"xdo", "<z/>", (int)0x83b01100, (int)0x83b01507},
        {u"other", "<z/>", (int)0x83b01100, (int)0x83b01510},
    };
    for (const auto& c : cases) {
        form.host.events.clear();
        Answer(object, c.target, c.bytes, c.failure);
        const std::vector<std::string> errors = Events("OnError");
        ASSERT_EQ(errors.size(), 1u) << c.bytes;
        EXPECT_EQ(errors[0].rfind("OnError:" + std::to_string(c.code) + ",", 0), 0u) << errors[0];
        // The bound dataset must not be told of a load that did not take place.
        EXPECT_TRUE(form.host.Of("ds", "OnLoadCompleted").empty());
        EXPECT_EQ(TopNames(*object), (std::vector<std::string>{"a"}));
    }
    // The dataset ends with this test and the data object does not, so the binding is removed
    // first.
    object->DeleteBind(&ds);
}

// ---- a dataset reading its rows from the object's document

class BoundDataset : public DataObjectTest {
protected:
    // The order matters: the form must know the data object and the dataset before the name "xdo"
    // can be looked up, and setting the property marks the dataset as bound. AddBindDataObject
    // then makes the data object pass its loads on to it.
    void SetUp() override {
        DataObjectTest::SetUp();
        ASSERT_EQ(Load(u"<r a=\"1\"><v>x</v></r><r a=\"2\"><v>y</v></r><p:q><v>z</v></p:q>"), 0);
        form.Attach(ds, u"ds");
        ASSERT_EQ(ds.SetProperty(Xe_WString(u"DataObject"), nullptr, Xe_Variant(Xe_WString(u"xdo"))), 0);
        ASSERT_EQ(ds.IsXmlBound, 1);
        ds.AddBindDataObject();
        form.host.events.clear();
    }
    // The wrapper declares the prefix p, without which the p:q row could not be parsed. Calling
    // this again replaces the whole document and so triggers the refresh of bound datasets.
    int Load(const WCHAR* rows) {
        return Set(u"Contents", Xe_Variant(Xe_WString(u"<Contents><top xmlns:p=\"urn:p\">") +
                                           rows + u"</top></Contents>"));
    }
    // Looks the column up by name, because the columns come from the data. Rows count from 0.
    std::string Cell(int row, const WCHAR* column) {
        Xe_Variant value;
        ds.DataTable.GetColumn(row, ds.DataTable.GetColIndex(column), value);
        return U8(value.ToString());
    }
    // The first node the document selects.
    xeport::ComPtr<IXMLDOMNode> Node(const WCHAR* xpath) {
        // The node belongs to the current document. A path that matches nothing leaves the pointer
        // empty, so tests check it before use.
        xeport::ComPtr<IXMLDOMNode> node;
        BSTR text = SysAllocString(xpath);
        object->GetDocument()->selectSingleNode(text, node.Out());
        SysFreeString(text);
        return node;
    }
    Xe_DatasetComp ds;
};

TEST_F(BoundDataset, TheNodesTheXPathSelectsBecomeTheRows) {
    ds.XPath = u"/top/r";
    EXPECT_EQ(ds.ApplyDataFrmDataObject(1), 0);
    ASSERT_EQ(ds.RowCount(), 2);
    // An attribute and a child element both become columns: "a" is read from the attribute and "v"
    // from the element inside the row.
    EXPECT_EQ(Cell(0, u"a"), "1");
    EXPECT_EQ(Cell(1, u"v"), "y");
    // The recalculation switch must be on again after the rows are filled.
    EXPECT_EQ(ds.DataTable.GetRecalcSwitch(), 1);
    EXPECT_TRUE(form.host.Of("ds").empty()); // the caller raises what follows

    // The script method takes a new XPath and raises load-completed once the rows are read.
    Xe_VariantList args;
    // The condition leaves just the second r, so its values move up to row 0.
    args.Add(Xe_Variant(Xe_WString(u"/top/r[@a='2']")));
    Xe_Variant result;
    EXPECT_EQ(ds.method_LoadFromDataObject(&args, result), 0);
    ASSERT_EQ(ds.RowCount(), 1);
    EXPECT_EQ(Cell(0, u"v"), "y");
    EXPECT_EQ(form.host.Reasons("ds"), std::vector<int>{0});

    // A reload of the document reaches the dataset: it reads its selection again.
    form.host.events.clear();
    ds.XPath = u"/top/r";
    // Set on the object, not on the dataset: the binding makes the dataset read again. The nodes
    // with 7, 8 and 9 become rows 0 to 2.
    ASSERT_EQ(Load(u"<r a=\"7\"/><r a=\"8\"/><r a=\"9\"/>"), 0);
    ASSERT_EQ(ds.RowCount(), 3);
    EXPECT_EQ(Cell(2, u"a"), "9");
    EXPECT_EQ(form.host.Reasons("ds"), std::vector<int>{0});
}

TEST_F(BoundDataset, ARefusedXPathKeepsTheRowsAndIsReportedOnlyWhenAsked) {
    constexpr int kXPathFailed = (int)0x83b01526;
    ds.XPath = u"/top/r";
    ASSERT_EQ(ds.ApplyDataFrmDataObject(0), 0);
    // The path breaks off at the bracket and cannot be parsed. The two rows read before must stay,
    // since an empty table would look like a selection without matches.
    ds.XPath = u"/top/[";
    EXPECT_EQ(ds.ApplyDataFrmDataObject(0), -1); // as at the form's start
    EXPECT_EQ(ds.RowCount(), 2);
    EXPECT_TRUE(form.host.Of("ds").empty());

    ds.OnLoadCompleted(0, Xe_WString(), 0); // as a reload of the document does
    EXPECT_EQ(ds.RowCount(), 2);
    // On this path the failure is kept in the dataset with its path and name, and one OnError is
    // raised in place of the load event.
    EXPECT_EQ(ds.LastErrorCode, kXPathFailed);
    EXPECT_NE(U8(ds.LastErrorMsg).find("XPath(/top/[)"), std::string::npos) << U8(ds.LastErrorMsg);
    EXPECT_NE(U8(ds.LastErrorMsg).find("Dataset(ds)"), std::string::npos) << U8(ds.LastErrorMsg);
    EXPECT_EQ(form.host.Of("ds", "OnError").size(), 1u);
    EXPECT_TRUE(form.host.Reasons("ds").empty());
}

TEST_F(BoundDataset, PrefixesOfTheXPathComeFromTheNamespaceInfo) {
    ds.XPath = u"/top/p:q";
    // The document declares the prefix p, but a selection does not take prefixes from there.
    EXPECT_EQ(ds.ApplyDataFrmDataObject(0), -1); // the prefix is unknown to the selection
    ASSERT_EQ(ds.SetProperty(Xe_WString(u"NameSpaceInfo"), nullptr,
                             Xe_Variant(Xe_WString(u"xmlns:p=urn:p;xmlns:z=urn:z"))),
              0);
    Xe_WString declarations;
    // The semicolons of the setting become blanks and each address gets quotes, so the text can
    // stand inside a start tag. A blank follows the last declaration too.
    ds.GetNameSpaceStr(declarations);
    EXPECT_EQ(U8(declarations), "xmlns:p='urn:p' xmlns:z='urn:z' ");
    EXPECT_EQ(ds.ApplyDataFrmDataObject(0), 0);
    ASSERT_EQ(ds.RowCount(), 1);
    EXPECT_EQ(Cell(0, u"v"), "z");
}

TEST_F(BoundDataset, ANodeConcernsTheDatasetWhenSelectedOrUnderASelectedNode) {
    ds.XPath = u"/top/r";
    // Matching works against what the path selects: r[1] and r[2], but not the third child of top,
    // p:q. That child is addressed by position below, so no prefix is needed.
    ASSERT_EQ(ds.ApplyDataFrmDataObject(0), 0);
    const xeport::ComPtr<IXMLDOMNode> row = Node(u"/top/r[2]");
    const xeport::ComPtr<IXMLDOMNode> cell = Node(u"/top/r[1]/v");
    const xeport::ComPtr<IXMLDOMNode> other = Node(u"/top/*[3]/v");
    const xeport::ComPtr<IXMLDOMNode> top = Node(u"/top");
    ASSERT_TRUE(row && cell && other && top);
    EXPECT_EQ(ds.ExistMatchChild(row.get(), 0), 0);
    EXPECT_EQ(ds.ExistMatchChild(cell.get(), 0), 0);
    EXPECT_EQ(ds.ExistMatchChild(other.get(), 0), -1);
    // The top element lies above the selected rows. It concerns the dataset only when the second
    // argument asks for nodes below the given one as well.
    EXPECT_EQ(ds.ExistMatchChild(top.get(), 0), -1);
    EXPECT_EQ(ds.ExistMatchChild(top.get(), 1), 0);
    EXPECT_EQ(ds.ExistMatchChild(nullptr, 1), -1);

    // A dataset bound to no data object is concerned by no node.
    Xe_DatasetComp unbound;
    form.Attach(unbound, u"unbound");
    EXPECT_EQ(unbound.ExistMatchChild(row.get(), 1), -1);
    form.Detach(unbound);
}

TEST_F(BoundDataset, AChildAddedToASelectedRowReachesTheDataset) {
    ds.XPath = u"/top/r";
    // The rows are read once before the change, so the one load counted at the end comes from
    // AppendChild.
    ASSERT_EQ(ds.ApplyDataFrmDataObject(0), 0);
    Xe_Variant root, top, row, created, appended;
    ASSERT_EQ(object->GetProperty(Xe_WString(u"Root"), nullptr, root), 0);
    ASSERT_EQ(NodeOf(root)->GetProperty(Xe_WString(u"NextSibling"), nullptr, top), 0);
    // The first child of top is the first r, a node the dataset selected.
    ASSERT_EQ(NodeOf(top)->GetProperty(Xe_WString(u"FirstChild"), nullptr, row), 0);
    ASSERT_EQ(Call(u"CreateElement", {Xe_Variant(Xe_WString(u"w")), Xe_Variant(Xe_WString(u""))},
                   &created),
              0);
    form.host.events.clear();
    Xe_VariantList args;
    args.Add(created);
    ASSERT_EQ(NodeOf(row)->CallMethod(Xe_WString(u"AppendChild"), &args, appended), 0);
    // The new node is no row, but its parent is one the dataset selected.
    EXPECT_EQ(form.host.Reasons("ds"), std::vector<int>{0});
}

} // namespace

namespace {

TEST_F(BoundDataset, DeletingASelectedRowRefreshesTheDatasetBeforeTheEvent) {
    ds.XPath = u"/top/r";
    // Both rows have to be in the table first, so that the later count of 1 shows a new read and
    // not a first one.
    ASSERT_EQ(ds.ApplyDataFrmDataObject(0), 0);
    ASSERT_EQ(ds.RowCount(), 2);
    Xe_Variant root, top, row, removed;
    ASSERT_EQ(object->GetProperty(Xe_WString(u"Root"), nullptr, root), 0);
    ASSERT_EQ(NodeOf(root)->GetProperty(Xe_WString(u"NextSibling"), nullptr, top), 0);
    ASSERT_EQ(NodeOf(top)->GetProperty(Xe_WString(u"FirstChild"), nullptr, row), 0);
    form.host.events.clear();
    Xe_VariantList args;
    args.Add(row);
    ASSERT_EQ(NodeOf(top)->CallMethod(Xe_WString(u"DeleteChild"), &args, removed), 0);
    // The removed node is answered whole, although the dataset has already dropped its row.
    EXPECT_EQ(Read(NodeOf(removed), u"Xml"), "<r a=\"1\"><v>x</v></r>");
    // The dataset read its selection again: the removed row is gone from it.
    EXPECT_EQ(form.host.Reasons("ds"), std::vector<int>{0});
    ASSERT_EQ(ds.RowCount(), 1);
    EXPECT_EQ(Cell(0, u"a"), "2");
    // The order counts because a script function for OnDeletedElement may look at the dataset and
    // should find the row gone. Entries of the dataset start with "ds:", those of the data object
    // with a bare colon, and other events are left out.
    std::vector<std::string> order;
    for (const dstest::Event& e : form.host.events)
        if (e.name == "OnLoadCompleted" || e.name == "OnDeletedElement")
            order.push_back(e.dataset + ":" + e.name);
    EXPECT_EQ(order, (std::vector<std::string>{"ds:OnLoadCompleted", ":OnDeletedElement"}));
}

} // namespace
