// The data object's requests end to end: Load and UpLoad through the cache manager to the
// scripted adapter module, their answers into this or another data object, their
// failures, and an object that goes while its answer is on the way.
#include <gtest/gtest.h>

#include <xeport/comptr.h>
#include <xeport/msxml.h>
#include <xeport/msxmlserver.h>

#include <string>
#include <vector>

#include "XePlatformLib/Xe_DataObject.h"
#include "comm_fixture.h"
#include "dataset_fixture.h"

namespace {

using dstest::U8;

// The top bit of these codes is set, so the cast makes them negative ints, the form in which Call
// returns them and Reported compares them.
constexpr int kNoContainer = (int)0x83b01009;
constexpr int kMethodFailed = (int)0x83b01025;
constexpr int kRequestFailed = (int)0x83b01108;
constexpr int kLoadFailed = (int)0x83b01507;
constexpr int kUploadFailed = (int)0x83b01510;
constexpr int kNoGlobal = (int)0x83b03050;

// A form of the fixture's platform global whose host records the script events.
class XdoForm : public commtest::CommForm {
public:
    // The body runs once host is constructed, so the form is handed a finished event handler.
    explicit XdoForm(commtest::CommPlatformGlobal& global) : CommForm(global) {
        SetEventHandler(&host);
        m_nLoadState = XE_CONTAINER_STARTED;
    }
    dstest::EventHost host;
};

// Walks the siblings at the top of the document, not the tree below: <r><i>1</i></r> gives just
// "r". A null object or one without a document gives an empty list, the same as an empty document
// would.
std::vector<std::string> TopNames(Xe_DataObject* object) {
    std::vector<std::string> names;
    if (!object || !object->GetDocument()) return names;
    xeport::ComPtr<IXMLDOMNode> node;
    object->GetDocument()->get_firstChild(node.Out());
    while (node) {
        // The BSTR belongs to the caller, so it is freed once U8 has copied the text.
        BSTR name = nullptr;
        node->get_nodeName(&name);
        names.push_back(U8(name));
        SysFreeString(name);
        // The next sibling goes into its own pointer first, because it has to be asked of node
        // before node is given up.
        xeport::ComPtr<IXMLDOMNode> next;
        node->get_nextSibling(next.Out());
        node = std::move(next);
    }
    return names;
}

class DataObjectRequests : public commtest::CommFixture {
protected:
    // Builds a form with two data objects, "xdo" and "other", after the base fixture has made the
    // global and the adapter. Sync is set to 1, so a scripted answer has been delivered by the
    // time the method returns; tests of late answers set it back to 0 and drain.
    void SetUp() override {
        CommFixture::SetUp();
        ASSERT_EQ(xeport::RegisterMsxmlClasses(), S_OK);
        SetAdapter(u"Sync", Xe_Variant((LONG)1));
        xdo = std::make_unique<XdoForm>(*global);
        for (const WCHAR* id : {u"xdo", u"other"}) {
            // Each object gets handlers named after its own id, such as xdo_loaded and
            // other_error.
            Xe_NamedStrList attributes;
            attributes.AddStr(Xe_WString(u"OnLoadCompleted"), Xe_WString(id) + u"_loaded", 0);
            attributes.AddStr(Xe_WString(u"OnError"), Xe_WString(id) + u"_error", 0);
            ASSERT_GE(xdo->AddDataObject(Xe_WString(id), &attributes, nullptr), 0);
        }
        // These are plain pointers to objects the form holds. They must not be used after the form
        // drops the object, which is why the deletion test sets its pointer to null.
        object = xdo->FindDataObject(Xe_WString(u"xdo"));
        other = xdo->FindDataObject(Xe_WString(u"other"));
        ASSERT_TRUE(object && other);
    }
    void TearDown() override {
        // The form was built on *global, so it goes before the base fixture takes its own things
        // down.
        xdo.reset();
        CommFixture::TearDown();
    }
    // Passes the texts as string values and returns the code of CallMethod; the method's result
    // value is dropped. An empty list still passes a list, not a null pointer.
    int Call(Xe_DataObject* target, const WCHAR* method,
             std::initializer_list<const WCHAR*> args) {
        Xe_VariantList list;
        for (const WCHAR* a : args) list.Add(Xe_Variant(Xe_WString(a)));
        Xe_Variant result;
        return (int)target->CallMethod(Xe_WString(method), &list, result);
    }
    std::string Get(Xe_DataObject* target, const WCHAR* name) {
        Xe_Variant value;
        target->GetProperty(Xe_WString(name), nullptr, value);
        return U8(value.ToString());
    }
    void Set(Xe_DataObject* target, const WCHAR* name, const WCHAR* value) {
        // A failed ASSERT leaves only this helper, so the test that called it goes on.
        ASSERT_EQ(0, (int)target->SetProperty(Xe_WString(name), nullptr,
                                              Xe_Variant(Xe_WString(value))));
    }
    // The adapter's record of the last request reads address|argument|body: a Load leaves the last
    // part empty, an UpLoad fills it with the caller's Value.
    std::string Sent() {
        Xe_Variant v;
        Adapter()->GetProperty(u"Sent", nullptr, v);
        return U8(v.ToString());
    }
    // The tests use the call without a name to see the events of both objects, so an empty list
    // there means that neither was told anything.
    std::vector<std::string> Events(const std::string& name = "") {
        return xdo->host.Of("", name);
    }
    int Reported(int code) const { return xdo->Reported(code); }

    std::unique_ptr<XdoForm> xdo;
    Xe_DataObject* object = nullptr;
    Xe_DataObject* other = nullptr;
};

TEST_F(DataObjectRequests, LoadFetchesTheServiceWithTheArgumentIntoItself) {
    Script(u"answer=<r><i>1</i></r>");
    Set(object, u"Argument", u"a=1");
    EXPECT_EQ(0, Call(object, u"Load", {u"data::get.xml"}));
    // Load stores its first argument as ServiceID, which is what lets the second Load below go
    // without one.
    EXPECT_EQ("data::get.xml", Get(object, u"ServiceID"));
    EXPECT_EQ((std::vector<std::string>{"r"}), TopNames(object));
    EXPECT_EQ("<r><i>1</i></r>", Get(object, u"Value"));
    EXPECT_EQ((std::vector<std::string>{"OnLoadCompleted:0,,0"}), Events());
    // The data:: prefix has been turned into the service's address before the adapter sees the
    // request.
    EXPECT_EQ("host/svc/get.xml|a=1|", Sent());

    // Without an argument the ServiceID is asked again.
    Script(u"answer=<s/>");
    EXPECT_EQ(0, Call(object, u"Load", {}));
    EXPECT_EQ((std::vector<std::string>{"s"}), TopNames(object));
    EXPECT_EQ("host/svc/get.xml|a=1|", Sent());
    EXPECT_EQ(2, Requests());
    // Load has no target argument, so the second object must stay without a document through both
    // requests.
    EXPECT_TRUE(other->GetDocument() == nullptr);
}

TEST_F(DataObjectRequests, UpLoadSendsValueAndTheAnswerFillsTheTarget) {
    Set(object, u"Contents", u"<Contents><a>x</a></Contents>");
    // Value is kept from before the node change and compared with what is sent after it, so the
    // test can tell the loaded text from the current tree.
    const std::string value = Get(object, u"Value");
    ASSERT_EQ(0u, value.find("<?xml"));
    // A node change after the load is not what is sent.
    Xe_Variant root, top, created, appended;
    ASSERT_EQ(0, (int)object->GetProperty(Xe_WString(u"Root"), nullptr, root));
    // The new element goes under the sibling after Root. The loaded text starts with an XML
    // declaration, and Root stands on the node before the Contents element.
    ASSERT_EQ(0, (int)root.GetConstObject()->GetObjectW()->GetProperty(
                     Xe_WString(u"NextSibling"), nullptr, top));
    Xe_VariantList make;
    make.Add(Xe_Variant(Xe_WString(u"b")));
    make.Add(Xe_Variant(Xe_WString(u"")));
    ASSERT_EQ(0, (int)object->CallMethod(Xe_WString(u"CreateElement"), &make, created));
    Xe_VariantList child;
    child.Add(created);
    ASSERT_EQ(0, (int)top.GetConstObject()->GetObjectW()->CallMethod(Xe_WString(u"AppendChild"),
                                                                      &child, appended));
    // Raw is read after the append, so comparing it again after the upload shows that an answer
    // meant for another object leaves the caller's tree alone.
    const std::string raw = Get(object, u"Raw");
    // Setting Contents may have recorded events of its own; clearing them here leaves just those
    // of the upload to be compared.
    xdo->host.events.clear();

    Script(u"answer=<done/>");
    // The target is written OTHER while the object was added as "other", so ids are matched
    // without regard to case. The third argument, k=v, goes out as the request's argument.
    EXPECT_EQ(0, Call(object, u"UpLoad", {u"data::put", u"OTHER", u"k=v"}));
    EXPECT_EQ("host/svc/put|k=v|" + value, Sent());
    EXPECT_EQ((std::vector<std::string>{"done"}), TopNames(other));
    EXPECT_EQ(raw, Get(object, u"Raw"));
    EXPECT_EQ((std::vector<std::string>{"OnLoadCompleted:0,,0"}), Events());

    // No target: the answer fills the caller; no argument: its Argument goes.
    Set(object, u"Argument", u"z=9");
    Script(u"answer=<back/>");
    // An empty target is allowed and means the caller itself, unlike a missing one, which is
    // refused in the next test.
    EXPECT_EQ(0, Call(object, u"UpLoad", {u"data::put", u""}));
    EXPECT_EQ("host/svc/put|z=9|" + value, Sent());
    EXPECT_EQ((std::vector<std::string>{"back"}), TopNames(object));
    EXPECT_EQ((std::vector<std::string>{"done"}), TopNames(other));
}

TEST_F(DataObjectRequests, UpLoadWithoutTargetSendsNothing) {
    xdo->codes.clear();
    // A missing target is caught before the request is made: its own code is reported once, the
    // general kMethodFailed is not, and the adapter sees nothing.
    EXPECT_EQ((int)0x83b01008, Call(object, u"UpLoad", {u"data::put"}));
    EXPECT_EQ(1, Reported((int)0x83b01008));
    EXPECT_EQ(0, Reported(kMethodFailed));
    EXPECT_EQ(0, Requests());
}

TEST_F(DataObjectRequests, AnAnswerForAnUnknownIdIsDropped) {
    Script(u"answer=<c/>");
    // The target id is not checked before sending, so the call returns 0 and the adapter gets the
    // request; only the answer finds nobody, and the caller is not used in its place.
    EXPECT_EQ(0, Call(object, u"UpLoad", {u"data::put", u"nobody"}));
    EXPECT_EQ(1, Requests());
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(object->GetDocument() == nullptr);
    EXPECT_TRUE(other->GetDocument() == nullptr);
}

TEST_F(DataObjectRequests, AsynchronousAnswersArriveOnTheUserInterfaceThread) {
    SetAdapter(u"Sync", Xe_Variant((LONG)0));
    Script(u"answer=<late/>;delay=20");
    EXPECT_EQ(0, Call(object, u"Load", {u"data::late"}));
    // The document is still missing here, which proves that Load returned before its answer; Drain
    // then lets the answer be delivered.
    EXPECT_TRUE(object->GetDocument() == nullptr);
    ASSERT_TRUE(Drain());
    EXPECT_EQ((std::vector<std::string>{"late"}), TopNames(object));
    EXPECT_EQ((std::vector<std::string>{"OnLoadCompleted:0,,0"}), Events());
}

TEST_F(DataObjectRequests, FailedAnswersRaiseOnErrorOnTheCallerAndLoadNothing) {
    SetAdapter(u"Sync", Xe_Variant((LONG)0));
    Script(u"answer=<a/>");
    // A good load comes first, so that "a" still standing after each failure shows that a failed
    // answer neither clears nor replaces the old document. It also leaves a ServiceID for the Load
    // without arguments.
    ASSERT_EQ(0, Call(object, u"Load", {u"data::a"}));
    ASSERT_TRUE(Drain());
    ASSERT_EQ((std::vector<std::string>{"a"}), TopNames(object));
    Script(u"answer=<b/>;fail=0");
    // The code depends on where the answer was to go, not just on the method: an UpLoad into
    // another object gives kUploadFailed, while an UpLoad into the caller's own id gives
    // kLoadFailed, as Load does.
    const struct {
        const WCHAR* method;
        std::vector<const WCHAR*> args;
        int code;
    } cases[] = {
        {u"Load", {}, kLoadFailed},
        {u"UpLoad", {u"data::b", u"other"}, kUploadFailed},
        {u"UpLoad", {u"data::b", u"xdo"}, kLoadFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.method) + std::to_string(c.args.size()));
        xdo->host.events.clear();
        Xe_VariantList list;
        for (const WCHAR* a : c.args) list.Add(Xe_Variant(Xe_WString(a)));
        Xe_Variant result;
        // The call itself succeeds, because the failure is known only when the answer arrives; it
        // shows up as an event after Drain.
        EXPECT_EQ(0, (int)object->CallMethod(Xe_WString(c.method), &list, result));
        ASSERT_TRUE(Drain());
        const std::vector<std::string> errors = Events("OnError");
        ASSERT_EQ(1u, errors.size());
        // Searching backwards from position 0 is a test for the start of the text. The comma ends
        // the number, so for kLoadFailed the line must begin with "OnError:-2085612281,".
        EXPECT_EQ(0u, errors[0].rfind("OnError:" + std::to_string(c.code) + ",", 0)) << errors[0];
        // The line is the adapter's failure, code first.
        EXPECT_NE(std::string::npos, errors[0].find("host/svc/")) << errors[0];
        EXPECT_TRUE(Events("OnLoadCompleted").empty());
        EXPECT_EQ((std::vector<std::string>{"a"}), TopNames(object));
        EXPECT_TRUE(other->GetDocument() == nullptr);
    }
}

TEST_F(DataObjectRequests, AFailureAnsweredAtOnceIsRaisedOnceAndReturned) {
    Script(u"answer=<b/>;fail=0");
    xdo->codes.clear();
    // With Sync on, the failure is known before Load returns, so the same code that goes to
    // OnError is also the return value. No finished job may stay behind in the pool.
    EXPECT_EQ(kLoadFailed, Call(object, u"Load", {u"data::b"}));
    EXPECT_EQ(1u, Events("OnError").size());
    EXPECT_EQ(1, Reported(kRequestFailed));
    EXPECT_EQ(1, Reported(kMethodFailed));
    EXPECT_TRUE(object->GetDocument() == nullptr);
    EXPECT_EQ(0, cache->m_jobs.Count());
}

TEST_F(DataObjectRequests, RefusedRequestsAreReportedAndReturned) {
    xdo->codes.clear();
    const int load = Call(object, u"Load", {u"nosuch://host/x"});
    EXPECT_NE(0, load);
    // The ServiceID is stored before the request is tried, so it stays even when the request is
    // refused.
    EXPECT_EQ("nosuch://host/x", Get(object, u"ServiceID"));
    EXPECT_EQ(1, Reported(kRequestFailed));
    EXPECT_EQ(1, Reported(kMethodFailed));
    const int upload = Call(object, u"UpLoad", {u"nosuch://host/x", u"other"});
    EXPECT_EQ(load, upload);
    // The count is 2 because codes is not cleared between the two calls: one report from Load and
    // one from UpLoad.
    EXPECT_EQ(2, Reported(kMethodFailed));
    EXPECT_EQ(0, Requests());
    EXPECT_TRUE(Events().empty());
}

TEST_F(DataObjectRequests, AnObjectDeletedWhileItsAnswerIsOnTheWayIsNotReached) {
    SetAdapter(u"Sync", Xe_Variant((LONG)0));
    Script(u"answer=<late/>;delay=30");
    ASSERT_EQ(0, Call(object, u"Load", {u"data::late"}));
    // Two answers are now on the way to "xdo": one from its own Load, one from an UpLoad that
    // "other" made for it. Deleting "xdo" must cut off both without turning the second one back to
    // "other".
    ASSERT_EQ(0, Call(other, u"UpLoad", {u"data::late", u"xdo"}));
    EXPECT_GE(xdo->DeleteDataObject(Xe_WString(u"xdo")), 0);
    object = nullptr;
    // The other's job is delivered and freed; the stopped one stays in the pool, its
    // worker done, until the pool is cleared.
    ASSERT_TRUE(commtest::Pump([&] {
        for (int i = 0; i < cache->m_jobs.Count(); ++i) {
            Xe_CommParam* job = cache->m_jobs.GetItem(i);
            if (!job->m_bStop || !job->m_thread.IsFinished()) return false;
        }
        return true;
    }));
    // The wait above would also end on an empty pool, so the count is checked apart: exactly the
    // stopped job is left.
    EXPECT_EQ(1, cache->m_jobs.Count());
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(other->GetDocument() == nullptr);
}

TEST(DataObjectRequestsAlone, WithoutContainerNothingIsAskedOrReported) {
    Xe_DataObject lone;
    Xe_WString url(u"data::x"), target, argument;
    EXPECT_EQ(kNoContainer, (int)lone.LoadData(url, target, argument, 0, 0));
    Xe_VariantList args;
    Xe_Variant result;
    // The argument list is empty and no ServiceID was set, yet the missing container decides the
    // code.
    EXPECT_EQ(kNoContainer, (int)lone.CallMethod(Xe_WString(u"Load"), &args, result));
}

TEST(DataObjectRequestsAlone, AFormWithoutPlatformGlobalRefusesWithItsCode) {
    dstest::DsForm form;
    ASSERT_GE(form.AddDataObject(Xe_WString(u"xdo"), nullptr, nullptr), 0);
    Xe_DataObject* object = form.FindDataObject(Xe_WString(u"xdo"));
    Xe_VariantList args;
    args.Add(Xe_Variant(Xe_WString(u"data::x")));
    args.Add(Xe_Variant(Xe_WString(u"xdo")));
    Xe_Variant result;
    // The returned code is the first cause, while the form hears three reports, one each for the
    // missing global, the failed request and the failed method.
    EXPECT_EQ(kNoGlobal, (int)object->CallMethod(Xe_WString(u"UpLoad"), &args, result));
    EXPECT_EQ(1, form.Reported(kNoGlobal));
    EXPECT_EQ(1, form.Reported(kRequestFailed));
    EXPECT_EQ(1, form.Reported(kMethodFailed));
}

} // namespace
