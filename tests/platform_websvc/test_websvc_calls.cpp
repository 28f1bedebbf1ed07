/*
 * Calls web service methods through a SOAP client against a local HTTP server and checks both the
 * request that went out and what came back. A WSDL generated with the server's address tells the
 * client where to send and how to write the parts; the simple calls take address and method name
 * directly and need no WSDL. The server answers from fixture members at the moment a request
 * arrives, so a test sets body, status and challenge before it calls. Results and faults of the
 * WSDL calls end up in a shared data object, while error codes are asked from the object that made
 * the call.
 */
#include <gtest/gtest.h>

#include <xeport/clock.h>
#include <xeport/msxml.h>
#include <xeport/msxmlserver.h>
#include <xeport/soap.h>
#include <xeport/utf.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "XePlatformLib/Xe_DataObject.h"
#include "XeClassLib/Xe_Variable.h"
#include "XePlatformLib/Xe_WebSvcClient.h"
#include "XePlatformLib/Xe_WebSvcValues.h"
#include "websvc_test_util.h"
#include "xe_http_server.h"

namespace {

using namespace wstest;

// An rpc service at `endPoint`: Add(a int, b int) -> int; Flag(on boolean);
// Buy(order Order) with a required attribute; and a document-style twin whose
// result is text.
std::string Wsdl(const std::string& endPoint, const char* style = "rpc") {
    // The leading std::string makes each + a string concatenation; two bare literals could not be
    // added. The style reaches only the binding, so rpc and document tests share the same
    // messages. Bin takes Flag's input and returns base64Binary, and Order declares just its item
    // element, so a test that needs attributes adds them to the client itself.
    return std::string(R"(<?xml version="1.0"?>
<definitions xmlns="http://schemas.xmlsoap.org/wsdl/"
  xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
  xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:tns="urn:c" targetNamespace="urn:c">
 <types><xsd:schema targetNamespace="urn:c">
  <xsd:complexType name="Order"><xsd:sequence>
    <xsd:element name="item" type="xsd:string"/></xsd:sequence></xsd:complexType>
 </xsd:schema></types>
 <message name="AddIn"><part name="a" type="xsd:int"/><part name="b" type="xsd:int"/></message>
 <message name="AddOut"><part name="Result" type="xsd:int"/></message>
 <message name="FlagIn"><part name="on" type="xsd:boolean"/></message>
 <message name="BuyIn"><part name="order" type="tns:Order"/></message>
 <message name="BinOut"><part name="Result" type="xsd:base64Binary"/></message>
 <portType name="PT">
  <operation name="Add"><input message="tns:AddIn"/><output message="tns:AddOut"/></operation>
  <operation name="Flag"><input message="tns:FlagIn"/><output message="tns:AddOut"/></operation>
  <operation name="Buy"><input message="tns:BuyIn"/><output message="tns:AddOut"/></operation>
  <operation name="Bin"><input message="tns:FlagIn"/><output message="tns:BinOut"/></operation>
 </portType>
 <binding name="B" type="tns:PT"><soap:binding style=")") + style + R"("/>
  <operation name="Add"><soap:operation soapAction="urn:c#Add"/>
   <input><soap:body use="encoded" namespace="urn:c" encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"/></input>
   <output><soap:body use="encoded"/></output></operation>
  <operation name="Flag"><soap:operation soapAction="urn:c#Flag"/>
   <input><soap:body use="encoded" namespace="urn:c"/></input><output><soap:body/></output></operation>
  <operation name="Buy"><soap:operation soapAction="urn:c#Buy"/>
   <input><soap:body use="encoded" namespace="urn:c"/></input><output><soap:body/></output></operation>
  <operation name="Bin"><soap:operation soapAction="urn:c#Bin"/>
   <input><soap:body use="encoded" namespace="urn:c"/></input><output><soap:body/></output></operation>
 </binding>
 <service name="C"><port name="P" binding="tns:B"><soap:address location=")" + endPoint + R"("/></port></service>
</definitions>)";
}

class CallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(xeport::RegisterMsxmlClasses(), S_OK);
        // The handler captures this and reads the members per request, so answer can change
        // between two calls of one test.
        server.SetHandler([this](const xetest::HttpRequestSeen& r) {
            xetest::HttpAnswer a;
            // A request without an Authorization header gets the 401; one that carries any value
            // there is answered normally, as the handler does not compare it.
            if (r.Header("Authorization").empty() && challenge) {
                a.status = 401;
                a.headers.push_back({"WWW-Authenticate", "Basic realm=\"x\""});
                return a;
            }
            a.status = status;
            a.body = answer;
            a.headers.push_back({"Content-Type", "text/xml"});
            return a;
        });
    }
    // Must run before Call, since methods and their parts are looked up in the loaded WSDL; a
    // failed ASSERT inside ends just this helper.
    void Load(const char* style = "rpc") {
        client.SetWSDL(W(WriteFile("calls.wsdl", Wsdl(server.Url("/soap"), style))));
        ASSERT_EQ(client.LoadWSDL(0), 0);
    }
    // Only the value is filled in: arguments are matched to the WSDL's parts by position, so the
    // first value of Add is written as element a.
    static Xe_WebSvcParamInfoList Values(std::initializer_list<Xe_Variant> values) {
        Xe_WebSvcParamInfoList list;
        for (const Xe_Variant& v : values) {
            Xe_WebSvcParamInfo p;
            p.m_Value = v;
            list.Add(p);
        }
        return list;
    }
    LONG Call(const char16_t* method, Xe_WebSvcParamInfoList args,
              XE_METHODPARAMTYPE kind = XE_METHODPARAM_WRAPPED) {
        return client.CallService(options, &data, Xe_WString(method), kind, args, Xe_WebSvcParamInfo());
    }
    std::string Body(size_t i = 0) {
        auto r = server.Requests();
        return i < r.size() ? r[i].body : std::string();
    }

    xetest::TestHttpServer server;
    std::string answer = Envelope("<m:AddResponse xmlns:m=\"urn:c\"><Result>5</Result></m:AddResponse>");
    int status = 200;
    bool challenge = false;
    Xe_WebSvcClient client;
    Xe_WebSvcCallOptions options;
    Xe_DataObject data;
};

TEST_F(CallTest, RpcCallSendsTheEnvelopeAndAttachesTheResult) {
    Load();
    // The lower-case name still finds Add, as the SOAPAction below shows. The second argument is a
    // text for an int part, which the client sends escaped and does not reject.
    ASSERT_EQ(Call(u"add", Values({Xe_Variant((LONG)2), Xe_Variant(u"<3&>"), Xe_Variant((LONG)9)})), 0);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/soap");
    EXPECT_EQ(requests[0].Header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(requests[0].Header("SOAPAction"), "\"urn:c#Add\"");
    const std::string& body = requests[0].body;
    // Two parts, three arguments: the third is not written; texts are escaped.
    EXPECT_NE(body.find("\">2</a>"), std::string::npos) << body;
    EXPECT_NE(body.find("\">&lt;3&amp;&gt;</b>"), std::string::npos) << body;
    EXPECT_EQ(body.find(">9<"), std::string::npos) << body;
    EXPECT_NE(body.find("xmlns=\"urn:c\""), std::string::npos);
    // The document is what was sent: it parses.
    xeport::ComPtr<IXMLDOMDocument2> doc;
    std::u16string error;
    EXPECT_TRUE(xeport::soap::ParseDocument(xeport::Utf8ToUtf16(body), doc, error));
    // rpc: the result element's XML is attached.
    ASSERT_TRUE(data.GetRootNode());
    // The BSTR from get_xml belongs to the caller and must be freed; its length is taken from
    // SysStringLen because a BSTR may hold null characters.
    BSTR x = nullptr;
    data.GetRootNode()->get_xml(&x);
    EXPECT_EQ(std::u16string(x, SysStringLen(x)), u"<Result>5</Result>");
    SysFreeString(x);
}

TEST_F(CallTest, UnknownMethodSendsNothing) {
    Load();
    EXPECT_EQ(Call(u"Missing", Values({})), -1);
    EXPECT_EQ(client.GetLastErrorCode(), -1);
    Xe_WString msg;
    client.GetLastErrorMsg(msg);
    EXPECT_NE(S(msg).find(u"WebMethod"), std::u16string::npos) << U8(S(msg));
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(CallTest, ChangeLocationWins) {
    xetest::TestHttpServer other;
    other.SetHandler([this](const xetest::HttpRequestSeen&) {
        xetest::HttpAnswer a;
        a.body = answer;
        return a;
    });
    Load();
    options.strChangeLocation = W(other.Url("/moved"));
    EXPECT_EQ(Call(u"Add", Values({Xe_Variant((LONG)1)})), 0);
    EXPECT_EQ(server.RequestCount(), 0u);
    ASSERT_EQ(other.RequestCount(), 1u);
    EXPECT_EQ(other.Requests()[0].target, "/moved");
}

TEST_F(CallTest, BooleansFollowTheirType) {
    Load();
    // The cases fix the rule: 1 and TRUE become true, while another text such as yes becomes false
    // and raises no error.
    struct {
        const char16_t* value;
        const char* sent;
    } cases[] = {{u"1", "<on>true</on>"}, {u"TRUE", "<on>true</on>"}, {u"yes", "<on>false</on>"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        Xe_WebSvcParamInfoList args = Values({Xe_Variant(cases[i].value)});
        args.GetSafeItem(0)->m_strType = Xe_WString(u"boolean");
        ASSERT_EQ(Call(u"Flag", args), 0);
        EXPECT_NE(Body(i).find(cases[i].sent), std::string::npos) << Body(i);
    }
    Xe_WString v(u"2024-05-06 07:08:09");
    Xe_WebSvcClient::ConvertValueToBoolean(Xe_WString(u"dateTime"), v);
    EXPECT_EQ(S(v), u"2024-05-06T07:08:09");
    v = Xe_WString(u"x");
    Xe_WebSvcClient::ConvertValueToBoolean(Xe_WString(u"string"), v);
    EXPECT_EQ(S(v), u"x");
}

TEST_F(CallTest, RequiredEmptyAttributeTakesItsDefault) {
    Load();
    // A type with a required attribute with a default, one without (decimal), an
    // optional one and an element.
    Xe_WSComplexTypes order;
    order.m_strName = Xe_WString(u"Order");
    auto member = [&](const char16_t* name, int kind, int use, const char16_t* type,
                      const char16_t* def) {
        Xe_WSComplexTypeParam m;
        m.m_strName = Xe_WString(name);
        m.m_nKind = kind;
        m.m_nUse = use;
        m.m_strType = Xe_WString(type);
        m.m_strDefault = Xe_WString(def);
        order.m_ParamList.Add(m);
    };
    // Three attributes stay unset on the object: required currency is sent with its default EUR,
    // required amount has no default and as a decimal falls back to 0, and optional note is left
    // out.
    member(u"currency", XE_CPK_ATTRIBUTE, 2, u"string", u"EUR");
    member(u"amount", XE_CPK_ATTRIBUTE, 2, u"decimal", u"");
    member(u"note", XE_CPK_ATTRIBUTE, 0, u"string", u"");
    member(u"item", XE_CPK_ELEMENT, 0, u"string", u"");
    client.GetComplexTypes().Add(order);
    auto* object = new Xe_ComplexObject(nullptr, &client, Xe_WString(u"Order"));
    ASSERT_EQ(object->SetProperty(Xe_WString(u"ITEM"), nullptr, Xe_Variant(u"pen")), 0);
    Xe_ObjectHolder holder;
    holder.Set(nullptr, nullptr, object);
    // Gives up the reference from new; the holder's own keeps the object alive through the call.
    object->Release();
    ASSERT_EQ(Call(u"Buy", Values({Xe_Variant(holder)})), 0);
    const std::string body = Body();
    EXPECT_NE(body.find("currency=\"EUR\""), std::string::npos) << body;
    EXPECT_NE(body.find("amount=\"0\""), std::string::npos) << body;
    EXPECT_EQ(body.find("note="), std::string::npos) << body;
    EXPECT_NE(body.find("<item>pen</item>"), std::string::npos) << body;
}

TEST_F(CallTest, FaultGoesToTheDataObject) {
    answer = Envelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>no</faultstring></soap:Fault>");
    // An HTTP 500 does not stop the body from being read: the fault inside decides the error code,
    // and its element becomes the root node.
    status = 500;
    Load();
    EXPECT_EQ(Call(u"Add", Values({})), -1);
    EXPECT_EQ(client.GetLastErrorCode(), (int)0x83b01524);
    Xe_WString msg;
    client.GetLastErrorMsg(msg);
    EXPECT_NE(S(msg).find(u"faultstring"), std::u16string::npos);
    ASSERT_TRUE(data.GetRootNode());
    BSTR name = nullptr;
    data.GetRootNode()->get_baseName(&name);
    EXPECT_EQ(std::u16string(name, SysStringLen(name)), u"Fault");
    SysFreeString(name);
}

TEST_F(CallTest, DocumentTextResultIsParsedAndBinaryDecoded) {
    // Here the result is a text that holds escaped markup. In document style that text is parsed
    // as XML of its own, so the search below finds a real row element, where the rpc call to Add
    // attaches the Result element itself.
    answer = Envelope("<R xmlns=\"urn:c\"><Result>&lt;row&gt;7&lt;/row&gt;</Result></R>");
    Load("document");
    ASSERT_EQ(Call(u"Add", Values({})), 0);
    ASSERT_TRUE(data.GetDocument());
    BSTR x = nullptr;
    data.GetDocument()->get_xml(&x);
    EXPECT_NE(std::u16string(x, SysStringLen(x)).find(u"<row>7</row>"), std::u16string::npos);
    SysFreeString(x);

    // Base64 of "<b>hi</b>" as an rpc binary result.
    Xe_WebSvcClient rpc;
    answer = Envelope("<R><Result>PGI+aGk8L2I+</Result></R>");
    // A second client with its own WSDL file is used, while the data object is the same, so its
    // earlier row document has to be replaced.
    rpc.SetWSDL(W(WriteFile("bin.wsdl", Wsdl(server.Url("/soap"), "rpc"))));
    ASSERT_EQ(rpc.LoadWSDL(0), 0);
    Xe_WebSvcParamInfoList none;
    ASSERT_EQ(rpc.CallService(options, &data, Xe_WString(u"Bin"), XE_METHODPARAM_WRAPPED, none,
                              Xe_WebSvcParamInfo()), 0);
    x = nullptr;
    data.GetDocument()->get_xml(&x);
    EXPECT_NE(std::u16string(x, SysStringLen(x)).find(u"<b>hi</b>"), std::u16string::npos);
    SysFreeString(x);
}

TEST_F(CallTest, CredentialsOnlyAfterTheChallenge) {
    challenge = true;
    Load();
    options.strAuthUser = Xe_WString(u"ann");
    options.strAuthPassword = Xe_WString(u"s3cret");
    ASSERT_EQ(Call(u"Add", Values({})), 0);
    auto requests = server.Requests();
    // The first request goes out bare and draws the 401; the second repeats it with user and
    // password joined by a colon in base64.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("Authorization"), "");
    EXPECT_EQ(requests[1].Header("Authorization"), "Basic YW5uOnMzY3JldA==");
    // A failure never shows the password.
    options.strChangeLocation = Xe_WString(u"http://127.0.0.1:1/x");
    EXPECT_EQ(Call(u"Add", Values({})), -1);
    Xe_WString msg;
    client.GetLastErrorMsg(msg);
    EXPECT_EQ(S(msg).find(u"s3cret"), std::u16string::npos);
}

TEST_F(CallTest, TimeOutEndsAStalledCall) {
    xetest::TestHttpServer stalled;
    stalled.SetHandler([](const xetest::HttpRequestSeen&) {
        xetest::HttpAnswer a;
        a.stall = true;
        return a;
    });
    Load();
    options.strChangeLocation = W(stalled.Url("/s"));
    options.nTimeOut = 4500; // whole seconds: 5
    // The limit runs on the layer's clock: once the server holds the request, five
    // seconds pass at once, and not a moment less would do.
    xeport::ClockPin(1000000, 1700000000000LL);
    std::atomic<bool> returned{false};
    // Call blocks the test's own thread, so the pinned clock has to be moved from another. That
    // thread first waits for the request, because the limit is to be measured while the server
    // holds it.
    std::thread clock([&] {
        while (stalled.RequestCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // One millisecond short of the limit: 4500 rounds up to 5 seconds, which is 5000.
        xeport::ClockAdvance(4999);
        // Real time, to let a call that ends too early set the flag before it is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(returned.load()) << "ended before its time";
        // The last bytes of the request may be counted a little after the server read
        // them, and on a busy machine much later: the stall starts there, so the clock
        // goes on until the call ends (a bound of steps would leave a late stall waiting
        // on a clock that no longer moves), quickly enough that a stall starting after
        // the jump still ends well within the real-time check below.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // A step adds 10 ms of pinned time for about 1 ms of real time, so even a full limit of
        // 5000 ms takes 500 steps, roughly half a second. The 60 seconds only keep the thread from
        // running forever.
        while (!returned.load() && std::chrono::steady_clock::now() < giveUp) {
            xeport::ClockAdvance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    // Must stay an EXPECT: an ASSERT would return with the thread still joinable, and its
    // destructor would call std::terminate.
    EXPECT_EQ(Call(u"Add", Values({})), -1);
    // Set before join, or the clock thread would keep stepping until its 60 seconds are up.
    returned = true;
    clock.join();
    xeport::ClockUnpin();
    // Well before five seconds of the system's own time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    Xe_WString msg;
    client.GetLastErrorMsg(msg);
    EXPECT_NE(S(msg).find(u"EndMessage"), std::u16string::npos) << U8(msg);
    stalled.Stop();
}

TEST_F(CallTest, SimpleCall) {
    Xe_WString result(u"before");
    // Without an address nothing is sent, and the call fails with -1 while the stored error code
    // stays 0.
    EXPECT_EQ(client.CallService(Xe_WString(), Xe_WString(u"M"), 0, nullptr, result), -1);
    EXPECT_EQ(client.GetLastErrorCode(), 0);
    Xe_VariableList vars;
    // Each variable becomes an element named after it, and the less-than sign in the value of x
    // goes out as an entity.
    vars.Add(Xe_Variable(Xe_WString(u"x"), Xe_WString(u"1<2")));
    vars.Add(Xe_Variable(Xe_WString(u"y"), Xe_WString(u"b")));
    EXPECT_EQ(client.CallService(W(server.Url("/simple")), Xe_WString(u"Echo"), 1, &vars, result), 0);
    EXPECT_EQ(S(result), u"5");
    auto r = server.Requests();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Header("SOAPAction"), "\"http://tempuri.org/Echo\"");
    EXPECT_NE(r[0].body.find("<Echo><x>1&lt;2</x></Echo>"), std::string::npos) << r[0].body;
    answer = Envelope("<soap:Fault><faultstring>bad</faultstring></soap:Fault>");
    // The status is still 200, so the fault is recognised from the body alone. This call reports
    // it as -9, and an answer that is not XML as -10, where a fault in a WSDL call returns -1.
    EXPECT_EQ(client.CallService(W(server.Url("/simple")), Xe_WString(u"Echo"), 0, &vars, result), -9);
    EXPECT_EQ(client.GetLastErrorCode(), (int)0x83b01524);
    answer = "not xml";
    EXPECT_EQ(client.CallService(W(server.Url("/simple")), Xe_WString(u"Echo"), 0, &vars, result), -10);
}

} // namespace

namespace {

TEST_F(CallTest, DataObjectSimpleCallScriptMethod) {
    answer = Envelope("<m:R xmlns:m=\"urn:c\"><Result>&lt;r&gt;5&lt;/r&gt;</Result></m:R>");
    Xe_VariantList args;
    args.Add(Xe_Variant(W(server.Url("/simple"))));
    // After address and method come the number of pairs, 2, and then names and values in turn.
    // Only three of the four entries follow, so y has no value.
    for (const char16_t* a : {u"Sum", u"2", u"x", u"1", u"y"})
        args.Add(Xe_Variant(a));
    Xe_Variant result;
    // CallMethod's own return only says that the method ran; the outcome is in result, 1 for
    // success and 0 for a fault, as the second call shows.
    ASSERT_EQ(data.CallMethod(Xe_WString(u"CallService"), &args, result), 0);
    EXPECT_EQ(result.ToInteger(), 1);
    const std::string body = Body();
    // Two pairs: the second's missing value reads as empty.
    EXPECT_NE(body.find("<Sum><x>1</x><y></y></Sum>"), std::string::npos) << body;
    ASSERT_TRUE(data.GetDocument());
    BSTR x = nullptr;
    data.GetDocument()->get_xml(&x);
    EXPECT_NE(std::u16string(x, SysStringLen(x)).find(u"<r>5</r>"), std::u16string::npos);
    SysFreeString(x);
    // A fault: result 0, the error kept by the data object.
    answer = Envelope("<soap:Fault><faultstring>no</faultstring></soap:Fault>");
    ASSERT_EQ(data.CallMethod(Xe_WString(u"CallService"), &args, result), 0);
    EXPECT_EQ(result.ToInteger(), 0);
    Xe_Variant code;
    data.CallMethod(Xe_WString(u"GetLastErrorCode"), nullptr, code);
    EXPECT_EQ(code.ToInteger(), (LONG)0x83b01524);
}

} // namespace
