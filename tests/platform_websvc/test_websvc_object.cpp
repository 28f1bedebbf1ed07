/*
 * Drives Xe_WebSvcObject by method and property names, with a local HTTP server in the role of the
 * SOAP service. A synchronous call has loaded the reply into the data object by the time it
 * returns. An asynchronous one is answered on another thread and completes only when the thread of
 * the result window handles message 0x415, so those tests install a window finder first and then
 * pump messages. The finder is set for the whole process and has to be taken back before its
 * window goes. Further tests cover the values the service object creates, and what becomes of them
 * and of running calls when it is deleted.
 */
#include <gtest/gtest.h>

#include <xeport/msxml.h>
#include <xeport/msxmlserver.h>
#include <xeport/user.h>
#include <xeport/utf.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "XePlatformLib/Xe_DataObject.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalWnd32.h"
#include "XeScriptLib/Xe_Script.h"
#include "XePlatformLib/Xe_WebSvcValues.h"
#include "dataset_fixture.h"
#include "websvc_test_util.h"
#include "xe_http_server.h"

namespace {

using dstest::DsForm;

using namespace wstest;

std::string Wsdl(const std::string& endPoint) {
    // The end point is put into an attribute unescaped, so it must be valid attribute text as it
    // stands. Both operations are rpc and encoded, and Put takes the complex type Item, which the
    // object tests create by name.
    return R"(<?xml version="1.0"?>
<definitions xmlns="http://schemas.xmlsoap.org/wsdl/"
  xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
  xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:c" targetNamespace="urn:c">
 <types><xsd:schema targetNamespace="urn:c">
  <xsd:complexType name="Item"><xsd:sequence>
    <xsd:element name="name" type="xsd:string"/><xsd:element name="qty" type="xsd:int"/>
  </xsd:sequence></xsd:complexType>
 </xsd:schema></types>
 <message name="AddIn"><part name="a" type="xsd:int"/><part name="b" type="xsd:int"/></message>
 <message name="AddOut"><part name="Result" type="xsd:int"/></message>
 <message name="PutIn"><part name="item" type="tns:Item"/></message>
 <portType name="PT">
  <operation name="Add"><input message="tns:AddIn"/><output message="tns:AddOut"/></operation>
  <operation name="Put"><input message="tns:PutIn"/><output message="tns:AddOut"/></operation>
 </portType>
 <binding name="B" type="tns:PT"><soap:binding style="rpc"/>
  <operation name="Add"><soap:operation soapAction="urn:c#Add"/>
   <input><soap:body use="encoded" namespace="urn:c"/></input><output><soap:body use="encoded"/></output></operation>
  <operation name="Put"><soap:operation soapAction="urn:c#Put"/>
   <input><soap:body use="encoded" namespace="urn:c"/></input><output><soap:body use="encoded"/></output></operation>
 </binding>
 <service name="Calc"><port name="P" binding="tns:B"><soap:address location=")" + endPoint + R"("/></port></service>
</definitions>)";
}

// The hidden window's stand-in: message 0x415 completes the call.
LRESULT CALLBACK ResultProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The value returned by OnAsyncResult becomes the result of the message. As a window procedure
    // runs on the thread that created the window, this is also the thread on which the data object
    // is changed.
    if (msg == XE_WM_WEBSVC_RESULT) return Xe_WebSvcObject::OnAsyncResult(wp, lp);
    return DefWindowProcW(hwnd, msg, wp, lp);
}
HWND g_resultWindow = nullptr;
// Ignores the container, so a single window serves whichever form asks. A global is used because a
// plain function like this one has no other way to reach the window.
HWND FindResultWindow(Xe_Container*) { return g_resultWindow; }

// Gives each test a fresh form with a data object "xdo" and a service object "ws". The raw
// pointers data and ws refer to objects held by the form, so a test that deletes one through the
// form must also clear or renew its pointer.
class WebSvcObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(xeport::RegisterMsxmlClasses(), S_OK);
        // Reads answer at the time of the request, so a test can change the reply between two
        // calls. A body with "Fault" in it goes out with status 500, as SOAP over HTTP prescribes.
        server.SetHandler([this](const xetest::HttpRequestSeen&) {
            xetest::HttpAnswer a;
            a.body = answer;
            a.status = answer.find("Fault") != std::string::npos ? 500 : 200;
            return a;
        });
        ASSERT_GE(form.AddDataObject(Xe_WString(u"xdo"), nullptr, nullptr), 0);
        data = form.FindDataObject(Xe_WString(u"xdo"));
        Xe_NamedStrList attrs;
        // The description can only be written here, once the server runs and its URL is known,
        // because that URL becomes the service address.
        attrs.AddStr(Xe_WString(u"WSDL"), W(WriteFile("obj.wsdl", Wsdl(server.Url("/soap")))), 0);
        attrs.AddStr(Xe_WString(u"OnError"), Xe_WString(u"ws_error"), 0);
        // The prefix expr: marks the value as an expression to be computed when the object is set
        // up; here it yields 1500.
        attrs.AddStr(Xe_WString(u"TimeOut"), Xe_WString(u"expr:1000+500"), 0);
        ASSERT_GE(form.AddWebSvcObject(Xe_WString(u"ws"), &attrs, nullptr), 0);
        ws = form.GetWebSvcObjectList().GetItem(u"WS");
        ASSERT_TRUE(data && ws);
    }
    void TearDown() override {
        // The finder goes first, so that a call started from now on cannot be given the handle of
        // a window about to be destroyed.
        XeSetWebSvcResultWindowFinder(nullptr);
        if (g_resultWindow) DestroyWindow(g_resultWindow);
        g_resultWindow = nullptr;
    }
    // Builds the argument anew from the current data pointer, which matters in the test that
    // deletes the data object and adds another.
    Xe_Variant DataArg() {
        Xe_Variant v;
        v.SetObject(&form, data, data);
        return v;
    }
    // Two outcomes must be kept apart: the return value tells whether the method could be run,
    // while result holds what it gave back. A call can return 0 and still have ended in a SOAP
    // fault.
    LONG Call(const char16_t* name, std::initializer_list<Xe_Variant> args, Xe_Variant& result) {
        Xe_VariantList list;
        for (const Xe_Variant& a : args) list.Add(a);
        return ws->CallMethod(Xe_WString(name), &list, result);
    }
    // Returns an empty string as long as the data object has no document, which lets a test see
    // that nothing was delivered. The length is taken from the BSTR itself and is 0 for a null
    // one.
    std::string DocXml() {
        if (!data->GetDocument()) return "";
        BSTR x = nullptr;
        data->GetDocument()->get_xml(&x);
        std::string s = xeport::Utf16ToUtf8(std::u16string(x ? x : u"", SysStringLen(x)));
        SysFreeString(x);
        return s;
    }
    void UseResultWindow() {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ResultProc;
        wc.lpszClassName = u"XeTestWebSvcResult";
        // The result is not looked at because the class outlives the test: a later test in the
        // same process finds it already registered and uses it.
        RegisterClassExW(&wc);
        // A message-only window, never visible, but created on the test's thread. Its messages
        // therefore run only while the test pumps them.
        g_resultWindow = CreateWindowExW(0, u"XeTestWebSvcResult", u"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                         nullptr, nullptr, nullptr);
        ASSERT_TRUE(g_resultWindow);
        XeSetWebSvcResultWindowFinder(FindResultWindow);
    }
    // The service's calls go to a server that answers after a while.
    void UseSlowServer(xetest::TestHttpServer& slow, int ms) {
        // ms is captured by value because the handler runs long after this function has returned.
        slow.SetHandler([this, ms](const xetest::HttpRequestSeen&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            xetest::HttpAnswer a;
            a.body = answer;
            return a;
        });
        // ChangeLocation overrides the address taken from the WSDL, so from here on the calls
        // reach the slow server and the fixture's own one sees none of them.
        ASSERT_EQ(ws->SetProperty(Xe_WString(u"ChangeLocation"), nullptr, W(slow.Url("/s"))), 0);
    }
    // Runs this thread's messages until pred holds or five seconds pass.
    template <class P> bool PumpUntil(P pred) {
        // Completions are delivered inside this loop, since it is what dispatches the window's
        // messages. The pause of 5 ms keeps it from spinning while the call thread waits for its
        // answer.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Asks once more after the loop, so a condition met by the last messages before the
        // deadline still counts. The predicate may run many times and has to allow for that.
        return pred();
    }

    xetest::TestHttpServer server;
    std::string answer = Envelope("<m:AddResponse xmlns:m=\"urn:c\"><Result>3</Result></m:AddResponse>");
    DsForm form;
    Xe_DataObject* data = nullptr;
    Xe_WebSvcObject* ws = nullptr;
};

TEST_F(WebSvcObjectTest, InitBindsEventsAndComputesValues) {
    // The attribute was given as OnError and is found as onerror, so event names are matched
    // without regard to case.
    EXPECT_EQ(U8(ws->GetEventFunction(Xe_WString(u"onerror"))), "ws_error");
    Xe_Variant v;
    ASSERT_EQ(ws->GetProperty(Xe_WString(u"TimeOut"), nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 1500);
    // An empty property name is refused with an error code of its own instead of yielding an empty
    // value.
    EXPECT_EQ(ws->GetProperty(Xe_WString(), nullptr, v), (LONG)0x83b01002);
    Xe_NamedStrList cache;
    // The cache receives the computed value, 1500, and not the expression text. The password is
    // kept out of it, so it cannot be written wherever the cache goes.
    ws->OnReqCache(cache);
    EXPECT_EQ(U8(cache.Str(u"TimeOut")), "1500");
    EXPECT_LT(cache.FindId(u"AuthPassword"), 0);
}

TEST_F(WebSvcObjectTest, SyncCallReloadsTheDataObject) {
    Xe_Variant result;
    ASSERT_EQ(Call(u"CallService", {DataArg(), Xe_Variant(u"Add"), Xe_Variant((LONG)1), Xe_Variant((LONG)2)}, result), 0);
    EXPECT_EQ(result.ToInteger(), 1);
    EXPECT_NE(DocXml().find("<Result>3</Result>"), std::string::npos) << DocXml();
    // Loading the reply raises the data object's completion event exactly once; a second one would
    // make a form refresh twice.
    EXPECT_EQ(form.host.Of("", "OnLoadCompleted").size(), 1u);
    const std::string body = server.Requests()[0].body;
    // Only the end of the element is compared, which leaves room for type attributes in the start
    // tag of an encoded parameter.
    EXPECT_NE(body.find(">1</a>"), std::string::npos) << body;

    answer = Envelope("<soap:Fault><faultstring>nope</faultstring></soap:Fault>");
    // A fault does not change the outcome of the call: it still returns 0 with result 1, despite
    // status 500. The script has to ask IsSoapFault, and the fault document replaces the earlier
    // reply in the data object.
    ASSERT_EQ(Call(u"CallService", {DataArg(), Xe_Variant(u"Add")}, result), 0);
    EXPECT_EQ(result.ToInteger(), 1);
    Xe_Variant fault, msg;
    Call(u"IsSoapFault", {}, fault);
    Call(u"GetLastErrorMsg", {}, msg);
    EXPECT_EQ(fault.ToInteger(), 1);
    EXPECT_NE(U8(msg.ToString()).find("nope"), std::string::npos);
    EXPECT_NE(DocXml().find("faultstring"), std::string::npos);
}

TEST_F(WebSvcObjectTest, FirstArgumentMustBeAnObject) {
    form.log = 1;
    Xe_Variant result;
    // The string is the right name of the data object, yet only an object value is accepted. The
    // caller gets one code while the form's log receives another, more specific one.
    EXPECT_EQ(Call(u"CallService", {Xe_Variant(u"xdo"), Xe_Variant(u"Add")}, result), (LONG)0x83b01008);
    EXPECT_EQ(form.Reported((int)0x83b01503), 1);
    EXPECT_EQ(Call(u"CallService", {DataArg()}, result), (LONG)0x83b01008);
    // Both calls were turned down while their arguments were checked, before anything was sent.
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(WebSvcObjectTest, ComplexObjects) {
    form.log = 1;
    Xe_Variant many, one;
    ASSERT_EQ(Call(u"CreateObj", {Xe_Variant(u"Item"), Xe_Variant((LONG)3)}, many), 0);
    // With a count the method gives an array of that many objects; without one, as in the next
    // call, it gives the bare object and not an array of one.
    ASSERT_EQ(many.vt, XE_VAR_ARRAY);
    ASSERT_EQ(many.GetConstArray()->Count(), 3);
    EXPECT_TRUE(Xe_ComplexObject::FromVariant((*many.GetConstArray())[2]));
    ASSERT_EQ(Call(u"CreateObj", {Xe_Variant(u"Item")}, one), 0);
    Xe_ComplexObject* item = Xe_ComplexObject::FromVariant(one);
    ASSERT_TRUE(item);
    Xe_Variant xml;
    // A new object is not yet tied to its schema type, and GetXML does not do this by itself, so
    // it fails with -2 and one report. Setting name ties the object to Item, after which the same
    // call succeeds.
    EXPECT_EQ(item->CallMethod(Xe_WString(u"GetXML"), nullptr, xml), -2);
    EXPECT_EQ(form.Reported((int)0x83b01004), 1);
    ASSERT_EQ(item->SetProperty(Xe_WString(u"name"), nullptr, Xe_Variant(u"a<b&c")), 0);
    ASSERT_EQ(item->CallMethod(Xe_WString(u"getxml"), nullptr, xml), 0);
    // Text is escaped on output, and qty, which has no value yet, still appears as an empty
    // element. Each start tag is preceded by a line break, unlike in the request body checked
    // below.
    EXPECT_EQ(U8(xml.ToString()), "\n<Item>\n<name>a&lt;b&amp;c</name>\n<qty></qty></Item>");
    Xe_Variant count;
    ASSERT_EQ(item->GetProperty(Xe_WString(u"Count"), nullptr, count), 0);
    EXPECT_EQ(count.ToInteger(), 2);
    // An object for a type the schema lacks never binds.
    Xe_Variant stray;
    Call(u"CreateObj", {Xe_Variant(u"Nope")}, stray);
    // count still holds 2 from the lines above, so reading 0 shows that the property was really
    // answered for the unknown type and not left untouched.
    Xe_ComplexObject::FromVariant(stray)->GetProperty(Xe_WString(u"Count"), nullptr, count);
    EXPECT_EQ(count.ToInteger(), 0);

    // Sent as an argument: its members as elements.
    Xe_Variant result;
    // item points to the object held by the variant one, so this change is part of what the call
    // sends.
    item->SetProperty(Xe_WString(u"qty"), nullptr, Xe_Variant((LONG)4));
    ASSERT_EQ(Call(u"CallService", {DataArg(), Xe_Variant(u"Put"), one}, result), 0);
    const std::string body = server.Requests().back().body;
    EXPECT_NE(body.find("<name>a&lt;b&amp;c</name><qty>4</qty>"), std::string::npos) << body;
}

TEST_F(WebSvcObjectTest, MethodObjectSendsTheResolvedMethod) {
    Xe_Variant m;
    // The name may be qualified by the service, as in Calc.Add; the Method property then gives the
    // bare operation name.
    ASSERT_EQ(Call(u"CreateMethodObj", {Xe_Variant(u"Calc.Add")}, m), 0);
    Xe_CallWebSVCObj* call = Xe_CallWebSVCObj::FromVariant(m);
    ASSERT_TRUE(call);
    // The parameter is b in the WSDL. Properties of a method object match parameter names without
    // regard to case.
    ASSERT_EQ(call->SetProperty(Xe_WString(u"B"), nullptr, Xe_Variant((LONG)7)), 0);
    Xe_Variant name;
    call->GetProperty(Xe_WString(u"Method"), nullptr, name);
    EXPECT_EQ(U8(name.ToString()), "Add");
    Xe_Variant result;
    // When a method object is passed, its own values are sent and further arguments are ignored,
    // so 99 must not appear in the body.
    ASSERT_EQ(Call(u"CallService", {DataArg(), m, Xe_Variant((LONG)99)}, result), 0);
    EXPECT_EQ(result.ToInteger(), 1);
    const auto r = server.Requests();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Header("SOAPAction"), "\"urn:c#Add\"");
    EXPECT_NE(r[0].body.find(">7</b>"), std::string::npos) << r[0].body;
    EXPECT_EQ(r[0].body.find("99"), std::string::npos);
    // A method object never touched still resolves for the call.
    Xe_Variant fresh;
    Call(u"CreateMethodObj", {Xe_Variant(u"Add")}, fresh);
    ASSERT_EQ(Call(u"CallService", {DataArg(), fresh}, result), 0);
    EXPECT_EQ(result.ToInteger(), 1);
    Xe_Variant missing;
    Call(u"CreateMethodObj", {Xe_Variant(u"Gone")}, missing);
    // A method object is created even for an operation that does not exist. Its Method property is
    // empty then, and as name held "Add" before, the check shows that it was overwritten.
    Xe_CallWebSVCObj::FromVariant(missing)->GetProperty(Xe_WString(u"Method"), nullptr, name);
    EXPECT_EQ(U8(name.ToString()), "");
}

TEST_F(WebSvcObjectTest, AsyncCallCompletesOnTheWindowThread) {
    UseResultWindow();
    Xe_Variant result;
    // The second argument names the script function to call back; the method and its parameters
    // follow it. Left empty, the outcome is reported through the OnError event instead.
    ASSERT_EQ(Call(u"CallServiceASync", {DataArg(), Xe_Variant(u""), Xe_Variant(u"Add"), Xe_Variant((LONG)5)}, result), 0);
    ASSERT_TRUE(PumpUntil([&] { return !form.host.Of("", "OnError").empty(); }));
    // The event is raised for success too, so its handler must look at the code: 0 with an empty
    // message means that the call went well.
    EXPECT_EQ(form.host.Of("", "OnError")[0], "OnError:Add,0,");
    EXPECT_NE(DocXml().find("<Result>3</Result>"), std::string::npos);
    EXPECT_NE(server.Requests()[0].body.find(">5</a>"), std::string::npos);

    // A failed call gives -1 and the message.
    answer = Envelope("<soap:Fault><faultstring>late</faultstring></soap:Fault>");
    ASSERT_EQ(Call(u"CallServiceASync", {DataArg(), Xe_Variant(u""), Xe_Variant(u"Add")}, result), 0);
    // The first event is still in the log, so the wait is for two of them; waiting for a non-empty
    // log would end at once and read the old one.
    ASSERT_TRUE(PumpUntil([&] { return form.host.Of("", "OnError").size() == 2; }));
    // rfind with position 0 tests for a prefix, which leaves the wording of the message open.
    EXPECT_EQ(form.host.Of("", "OnError")[1].rfind("OnError:Add,-1,", 0), 0u);
    Xe_Variant fault;
    Call(u"IsSoapFault", {}, fault);
    EXPECT_EQ(fault.ToInteger(), 1);
}

// The application's hidden window completes the call: its 0x415 hands the record to the
// service object, which attaches the answer on this thread.
HWND g_hiddenWindow = nullptr;
// Kept apart from g_resultWindow, because TearDown destroys that one, whereas this window belongs
// to a local object of the test.
HWND FindHiddenWindow(Xe_Container*) { return g_hiddenWindow; }

TEST_F(WebSvcObjectTest, AsyncCallCompletesThroughTheHiddenWindow) {
    Xe_PlatformGlobalWnd32 hidden;
    ASSERT_EQ(hidden.Create(), 1);
    g_hiddenWindow = hidden.m_hWnd;
    XeSetWebSvcResultWindowFinder(FindHiddenWindow);
    Xe_Variant result;
    ASSERT_EQ(Call(u"CallServiceASync", {DataArg(), Xe_Variant(u""), Xe_Variant(u"Add"), Xe_Variant((LONG)5)}, result), 0);
    ASSERT_TRUE(PumpUntil([&] { return !form.host.Of("", "OnError").empty(); }));
    EXPECT_EQ(form.host.Of("", "OnError")[0], "OnError:Add,0,");
    EXPECT_NE(DocXml().find("<Result>3</Result>"), std::string::npos);
    // The hidden window ends with this function, before TearDown runs, so the finder is taken back
    // here while the handle is still valid.
    XeSetWebSvcResultWindowFinder(nullptr);
    g_hiddenWindow = nullptr;
}

TEST_F(WebSvcObjectTest, AsyncCallbackRunsTheScriptFunction) {
    UseResultWindow();
    Xe_Script* script = form.GetScript();
    ASSERT_TRUE(script);
    // The variable got starts out empty and is filled only by the function, so it serves as the
    // sign that the callback has run. Method, code and message are joined with bars, which makes
    // the empty message of a good call visible.
    ASSERT_EQ(script->Parse(Xe_WString(u"t"),
                            u"var got = \"\";\nfunction done(m, r, e) { got = m + \"|\" + r + \"|\" + e; }",
                            nullptr, nullptr),
              0);
    Xe_Variant result;
    ASSERT_EQ(Call(u"CallServiceASync", {DataArg(), Xe_Variant(u"done"), Xe_Variant(u"Add")}, result), 0);
    Xe_Variant got;
    ASSERT_TRUE(PumpUntil([&] {
        script->GetVarValue(u"got", got);
        return !got.ToString().IsEmpty();
    }));
    EXPECT_EQ(U8(got.ToString()), "Add|0|");
    // Naming a callback replaces the event: the outcome is reported one way or the other, not
    // both.
    EXPECT_TRUE(form.host.Of("", "OnError").empty());
}

TEST_F(WebSvcObjectTest, AsyncWithoutWindowIsRefused) {
    Xe_Variant result;
    // Without a finder there is nowhere to hand the result over, so the call is not started. The
    // method itself still returns 0, and the reason is found only through GetLastErrorCode.
    ASSERT_EQ(Call(u"CallServiceASync", {DataArg(), Xe_Variant(u""), Xe_Variant(u"Add")}, result), 0);
    Xe_Variant code;
    Call(u"GetLastErrorCode", {}, code);
    EXPECT_EQ(code.ToInteger(), (LONG)0x83b01508);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(WebSvcObjectTest, AsyncCallOutlivingItsObjectDropsTheAnswer) {
    UseResultWindow();
    xetest::TestHttpServer slow;
    // The delay of 100 ms keeps the answer back until the service object has been deleted.
    UseSlowServer(slow, 100);
    Xe_Variant result;
    ASSERT_EQ(Call(u"CallServiceASync", {DataArg(), Xe_Variant(u"cb"), Xe_Variant(u"Add")}, result), 0);
    EXPECT_EQ(form.DeleteWebSvcObject(Xe_WString(u"ws")), 0);
    ws = nullptr;
    // Deleting the object does not cancel the call: the request still arrives at the server.
    ASSERT_TRUE(PumpUntil([&] { return slow.RequestCount() == 1; }));
    // Give the call thread time to post; the record is freed without a callback.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    // The condition is just the time, so messages are handled for about 400 ms, well beyond the
    // server's delay. If the answer were going to be delivered, it would be within this span.
    PumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
    EXPECT_TRUE(form.host.Of("", "OnError").empty());
    // The data object still exists, so an empty document shows that the late answer was not loaded
    // into it.
    EXPECT_EQ(DocXml(), "");
}

// Each call that showed the wait cursor gives it back once, also when its answer is
// dropped: its object or data object gone, the cursor switched off meanwhile, or the
// result turned down by a window that refuses hand-overs while its thread clears.
TEST_F(WebSvcObjectTest, ADroppedAsyncResultGivesTheWaitCursorBack) {
    // Counts cursors shown minus cursors given back since the log was last cleared. 1 means a call
    // is holding it, 0 is balanced, and a negative number would reveal that it was given back
    // twice.
    auto held = [&] {
        int n = 0;
        for (const std::string& call : form.host.calls) {
            if (call == "OnCommunication(1,1)") ++n;
            if (call == "OnCommunication(0,1)") --n;
        }
        return n;
    };
    xetest::TestHttpServer slow;
    UseSlowServer(slow, 50);
    Xe_PlatformGlobalWnd32 hidden;
    ASSERT_EQ(hidden.Create(), 1);
    g_hiddenWindow = hidden.m_hWnd;
    XeSetWebSvcResultWindowFinder(FindHiddenWindow);
    Xe_Variant result;
    // Clears the log so that each block counts its own call alone, then checks that the cursor is
    // shown as soon as the call is started. The request count of the server keeps growing, hence
    // the comparison with its earlier value.
    auto call = [&] {
        form.host.calls.clear();
        form.host.events.clear();
        const size_t before = slow.RequestCount();
        ASSERT_EQ(Call(u"CallServiceASync", {DataArg(), Xe_Variant(u""), Xe_Variant(u"Add")}, result), 0);
        EXPECT_EQ(1, held());
        ASSERT_TRUE(PumpUntil([&] { return slow.RequestCount() > before; }));
    };

    {
        SCOPED_TRACE("the cursor switched off meanwhile");
        call();
        // The setting is off by the time the answer comes, yet the cursor has to be released. The
        // decision must rest on whether this call showed it, not on the property's present value.
        ASSERT_EQ(ws->SetProperty(Xe_WString(u"UseWaitCursor"), nullptr, Xe_Variant(u"false")), 0);
        ASSERT_TRUE(PumpUntil([&] { return !form.host.Of("", "OnError").empty(); }));
        EXPECT_EQ(0, held());
        // Needed for the blocks below: with the property off, their calls would not show the
        // cursor and the check for 1 would fail.
        ASSERT_EQ(ws->SetProperty(Xe_WString(u"UseWaitCursor"), nullptr, Xe_Variant(u"true")), 0);
    }
    {
        SCOPED_TRACE("refused while the window's thread clears");
        hidden.RefuseHandOvers();
        call();
        // The result is turned down or, when it came between, let go as the window starts
        // refusing again: never delivered.
        EXPECT_TRUE(PumpUntil([&] {
            // The predicate acts as well as asks: each pass opens the window and closes it again,
            // so that a result that slipped in is let go at the next refusal.
            hidden.AcceptHandOvers();
            hidden.RefuseHandOvers();
            return held() == 0;
        }));
        // Without this the window would go on refusing, and the following blocks would no longer
        // test the deleted objects.
        hidden.AcceptHandOvers();
        EXPECT_TRUE(form.host.Of("", "OnError").empty());
    }
    {
        SCOPED_TRACE("the data object gone");
        call();
        EXPECT_EQ(form.DeleteDataObject(Xe_WString(u"xdo")), 0);
        data = nullptr;
        EXPECT_TRUE(PumpUntil([&] { return held() == 0; }));
        EXPECT_TRUE(form.host.Of("", "OnError").empty());
        // The next block passes a data object again, so one with the same name is added and the
        // pointer renewed.
        ASSERT_GE(form.AddDataObject(Xe_WString(u"xdo"), nullptr, nullptr), 0);
        data = form.FindDataObject(Xe_WString(u"xdo"));
    }
    {
        SCOPED_TRACE("the service object gone");
        call();
        // This block has to stay last, since call needs ws and the service object is not created
        // again.
        EXPECT_EQ(form.DeleteWebSvcObject(Xe_WString(u"ws")), 0);
        ws = nullptr;
        EXPECT_TRUE(PumpUntil([&] { return held() == 0; }));
        EXPECT_TRUE(form.host.Of("", "OnError").empty());
    }
    XeSetWebSvcResultWindowFinder(nullptr);
    g_hiddenWindow = nullptr;
}

TEST_F(WebSvcObjectTest, ValuesFailOnceTheirObjectHasEnded) {
    Xe_Variant item, method;
    ASSERT_EQ(Call(u"CreateObj", {Xe_Variant(u"Item")}, item), 0);
    ASSERT_EQ(Call(u"CreateMethodObj", {Xe_Variant(u"Add")}, method), 0);
    Xe_ComplexObject* object = Xe_ComplexObject::FromVariant(item);
    // Ties the object to its type first. An object never touched also answers GetXML with -2, so
    // without this step that check would not prove that the end of the service object is the
    // cause.
    ASSERT_EQ(object->SetProperty(Xe_WString(u"name"), nullptr, Xe_Variant(u"x")), 0);
    ASSERT_EQ(form.DeleteWebSvcObject(Xe_WString(u"ws")), 0);
    ws = nullptr;
    Xe_Variant v;
    // The variants keep both values alive after the service object is gone, so a script may still
    // hold and use them. They must notice this and answer -2 to each access instead of reaching
    // for the deleted object.
    EXPECT_EQ(object->GetProperty(Xe_WString(u"name"), nullptr, v), -2);
    EXPECT_EQ(object->GetProperty(Xe_WString(u"Count"), nullptr, v), -2);
    EXPECT_EQ(object->CallMethod(Xe_WString(u"GetXML"), nullptr, v), -2);
    EXPECT_EQ(Xe_CallWebSVCObj::FromVariant(method)->SetProperty(Xe_WString(u"a"), nullptr, v), -2);
}

TEST(WebSvcObjectList, FindAndDelete) {
    Xe_WebSvcObjectList list;
    auto* a = new Xe_WebSvcObject;
    a->SetWebSvcObject(Xe_WString(u"Alpha"));
    // The object is handed over to the list here; the test does not delete it itself.
    list.Add(a);
    EXPECT_EQ(list.FindId(Xe_WString(u"alpha")), 0);
    EXPECT_EQ(list.GetItem(u"ALPHA"), a);
    // An unknown name gives an error code and leaves the list as it was, so Alpha can still be
    // removed on the next line.
    EXPECT_EQ(list.DeleteObject(Xe_WString(u"beta")), (LONG)0x83b03006);
    EXPECT_EQ(list.DeleteObject(Xe_WString(u"Alpha")), 0);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
