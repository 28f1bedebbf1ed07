/*
 * Loads WSDL text through Xe_WebSvcClient and checks the lists built from it: services with end
 * points and methods, method parameters, complex types and name-space pairs. Most tests write a
 * description to a file, pass its path to SetWSDL, call LoadWSDL and only then read the lists; the
 * two import tests use a local HTTP server to see how the place a WSDL came from decides what it
 * may import. Much of this shares the text from MainWsdl, so a change there shifts names and
 * counts expected in several tests. The last test leaves the client out and checks how copied
 * parameter lists part when one of them is written.
 */
#include <gtest/gtest.h>

#include <xeport/msxmlserver.h>
#include <xeport/utf.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "XePlatformLib/Xe_WebSvcClient.h"
#include "websvc_test_util.h"
#include "xe_http_server.h"

namespace {

using namespace wstest;

// Ends inside an open definitions element, so whoever appends to it must also write the closing
// tag. The default name space is that of WSDL, which lets message or portType go without a prefix,
// while tns and targetNamespace carry the same URI that the name-space test reads back.
const char* kHead = R"(<?xml version="1.0"?>
<definitions xmlns="http://schemas.xmlsoap.org/wsdl/"
  xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
  xmlns:xsd="http://www.w3.org/2001/XMLSchema"
  xmlns:soapenc="http://schemas.xmlsoap.org/soap/encoding/"
  xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/"
  xmlns:tns="urn:t" targetNamespace="urn:t">)";

// A WSDL with: an rpc service (Add: return value, two inputs, a header whose part
// names a prefixed element; an encoded array type), and a document service with
// two SOAP ports whose methods take an inline-typed and a type-attributed element.
std::string MainWsdl(const char* form, const std::string& import = "") {
    // Both arguments go into the text unescaped: form as an attribute value, import straight after
    // the schema start tag, because XML Schema wants imports ahead of the types. Two parts are
    // there as traps. Port Two of service Doc is bound to CalcB, so Add and Grow would turn up in
    // Doc if more than its first port were read, and Tree has two members of its own type, so a
    // reader that follows member types without noting the ones it has seen would not end.
    return std::string(kHead) + R"(
 <types>
  <xsd:schema targetNamespace="urn:t" elementFormDefault=")" + form + R"(">)" + import + R"(
   <xsd:complexType name="Point"><xsd:sequence>
     <xsd:element name="x" type="xsd:int"/><xsd:element name="y" type="xsd:int"/>
   </xsd:sequence></xsd:complexType>
   <xsd:complexType name="ArrayOfPoint"><xsd:complexContent>
     <xsd:restriction base="soapenc:Array">
       <xsd:attribute ref="soapenc:arrayType" wsdl:arrayType="tns:Point[]"/>
     </xsd:restriction></xsd:complexContent></xsd:complexType>
   <xsd:complexType name="Tree"><xsd:sequence>
     <xsd:element name="left" type="tns:Tree"/><xsd:element name="right" type="tns:Tree"/>
   </xsd:sequence></xsd:complexType>
   <xsd:element name="Inline"><xsd:complexType><xsd:sequence>
     <xsd:element name="a" type="xsd:string"/></xsd:sequence></xsd:complexType></xsd:element>
   <xsd:element name="Typed" type="tns:Point"/>
   <xsd:element name="Auth"><xsd:complexType><xsd:sequence>
     <xsd:element name="user" type="xsd:string"/></xsd:sequence></xsd:complexType></xsd:element>
  </xsd:schema>
 </types>
 <message name="AddIn"><part name="a" type="xsd:int"/><part name="b" type="tns:ArrayOfPoint"/></message>
 <message name="AddOut"><part name="Result" type="xsd:int"/></message>
 <message name="AuthHeader"><part name="Creds" element="tns:Auth"/></message>
 <message name="TreeIn"><part name="t" type="tns:Tree"/></message>
 <message name="InlineIn"><part name="p" element="tns:Inline"/></message>
 <message name="TypedIn"><part name="p" element="tns:Typed"/></message>
 <message name="Empty"/>
 <portType name="CalcPT">
  <operation name="Add"><input message="tns:AddIn"/><output message="tns:AddOut"/></operation>
  <operation name="Grow"><input message="tns:TreeIn"/><output message="tns:AddOut"/></operation>
 </portType>
 <portType name="DocPT">
  <operation name="DoInline"><input message="tns:InlineIn"/><output message="tns:Empty"/></operation>
  <operation name="DoTyped"><input message="tns:TypedIn"/><output message="tns:Empty"/></operation>
 </portType>
 <binding name="CalcB" type="tns:CalcPT">
  <soap:binding style="rpc" transport="http://schemas.xmlsoap.org/soap/http"/>
  <operation name="Add"><soap:operation soapAction="urn:t#Add"/>
   <input><soap:body use="encoded" namespace="urn:t"/>
     <soap:header message="tns:AuthHeader" part="Creds" use="literal"/></input>
   <output><soap:body use="encoded"/></output></operation>
  <operation name="Grow"><soap:operation soapAction="urn:t#Grow"/>
   <input><soap:body use="encoded" namespace="urn:t"/></input><output><soap:body use="encoded"/></output></operation>
 </binding>
 <binding name="DocB" type="tns:DocPT">
  <soap:binding style="document" transport="http://schemas.xmlsoap.org/soap/http"/>
  <operation name="DoInline"><soap:operation soapAction="urn:t#DoInline"/>
   <input><soap:body use="literal"/></input><output><soap:body use="literal"/></output></operation>
  <operation name="DoTyped"><soap:operation soapAction="urn:t#DoTyped"/>
   <input><soap:body use="literal"/></input><output><soap:body use="literal"/></output></operation>
 </binding>
 <service name="Calc"><port name="P" binding="tns:CalcB"><soap:address location="http://calc/"/></port></service>
 <service name="Doc">
  <port name="One" binding="tns:DocB"><soap:address location="http://doc/one"/></port>
  <port name="Two" binding="tns:CalcB"><soap:address location="http://doc/two"/></port>
 </service>
</definitions>)";
}

// Written with the prefix xs where the main WSDL uses xsd, and with a target name space of its
// own. No message or type in MainWsdl refers to Color, Price or Shape, so finding one of them
// shows that the import itself was followed.
const char* kImported = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
  xmlns:i="urn:i" targetNamespace="urn:i">
 <xs:simpleType name="Color"><xs:restriction base="xs:string">
   <xs:enumeration value="red"/><xs:enumeration value="green"/><xs:enumeration value="blue"/>
 </xs:restriction></xs:simpleType>
 <xs:complexType name="Price"><xs:simpleContent><xs:extension base="xs:decimal">
   <xs:attribute name="currency" type="xs:string" use="required" default="EUR"/>
 </xs:extension></xs:simpleContent></xs:complexType>
 <xs:complexType name="Shape"><xs:choice>
   <xs:sequence><xs:element name="w" type="xs:int"/><xs:element name="h" type="xs:int"/></xs:sequence>
   <xs:element name="r" type="xs:double"/><xs:any/>
 </xs:choice><xs:anyAttribute processContents="lax"/></xs:complexType>
</xs:schema>)";

class WebSvcClientTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test tries to load a
    // description without the XML classes registered.
    void SetUp() override { ASSERT_EQ(xeport::RegisterMsxmlClasses(), S_OK); }

    // Gives null when the list has no such type, which some tests expect and others guard against
    // before they use the pointer. The name may carry a prefix: both "tns:ArrayOfPoint" and plain
    // "Point" are found.
    const Xe_WSComplexTypes* Type(Xe_WebSvcClient& c, const char16_t* name) {
        return c.GetComplexTypes().Find(Xe_WString(name));
    }
};

TEST_F(WebSvcClientTest, EmptyAddressLoadsNothing) {
    Xe_WebSvcClient c;
    // Having no address is not an error: the call returns 0 although nothing was read. A caller
    // that needs a description must therefore ask IsLoaded as well as look at the return value.
    EXPECT_EQ(c.LoadWSDL(0), 0);
    EXPECT_EQ(c.IsLoaded(), 0);
    EXPECT_EQ(c.GetServiceList().Count(), 0);
}

TEST_F(WebSvcClientTest, ServicesMethodsAndParameters) {
    Xe_WebSvcClient c;
    c.SetWSDL(W(WriteFile("main.wsdl", MainWsdl("qualified"))));
    ASSERT_EQ(c.LoadWSDL(0), 0);
    ASSERT_EQ(c.IsLoaded(), 1);
    const Xe_WebSvcInfosList& services = c.GetServiceList();
    ASSERT_EQ(services.Count(), 2);
    EXPECT_EQ(S(services[0].m_strEndPoint), u"http://calc/");
    EXPECT_EQ(S(services[0].m_strBindingStyle), u"rpc");
    // The second service's first port only.
    EXPECT_EQ(S(services[1].m_strEndPoint), u"http://doc/one");
    // DocB has exactly two operations. Reading port Two as well would bring in those of CalcB and
    // raise the count.
    EXPECT_EQ(services[1].m_MethodList.Count(), 2);
    // The lookup ignores case, and here it covers the second service rather than the whole list:
    // Add is present in services[0] and still is not found.
    EXPECT_TRUE(c.FindOperation(Xe_WString(u"dotyped")));
    EXPECT_FALSE(c.FindOperation(Xe_WString(u"Add")));
    // An index past the end yields one common empty object instead of reading outside the list.
    // Comparing addresses proves that 7 and 9 give the same one, not merely two equal ones.
    EXPECT_EQ(&services[7], &services[9]); // the shared empty service

    const Xe_WebSvcMethodInfo* add = services[0].m_MethodList.Find(u"aDD");
    ASSERT_TRUE(add);
    // Add belongs to an rpc binding and its parts name types, not elements; such a method counts
    // as wrapped.
    EXPECT_EQ(add->m_nParamType, XE_METHODPARAM_WRAPPED);
    EXPECT_EQ(S(add->m_Result.m_strElement), u"Result");
    ASSERT_EQ(add->m_ParamList.Count(), 2);
    EXPECT_EQ(S(add->m_ParamList[0]->m_strElement), u"a");
    // The WSDL says tns:ArrayOfPoint, but the parameter keeps only the local name, which is the
    // form under which the complex types are listed.
    EXPECT_EQ(S(add->m_ParamList[1]->m_strType), u"ArrayOfPoint");
    EXPECT_EQ(add->m_ParamList[1]->m_nDirection, 1);
    // The header: part Creds of AuthHeader names the prefixed element tns:Auth.
    EXPECT_EQ(S(add->m_Header.m_strElement), u"Creds");
    // The two header fields have different sources: m_strElement is the name of the message part,
    // Creds, while m_strType is the local name of the element this part points to, Auth.
    EXPECT_EQ(S(add->m_Header.m_strType), u"Auth");
    EXPECT_EQ(add->m_Header.m_bHeader, 1);
    // Element Auth defines its type inline, so that type has no name of its own and is listed
    // under the name of the element.
    const Xe_WSComplexTypes* auth = Type(c, u"Auth");
    ASSERT_TRUE(auth);
    EXPECT_EQ(S(auth->m_ParamList[0].m_strName), u"user");

    const Xe_WebSvcMethodInfo* inl = services[1].m_MethodList.Find(u"DoInline");
    const Xe_WebSvcMethodInfo* typed = services[1].m_MethodList.Find(u"DoTyped");
    ASSERT_TRUE(inl && typed);
    // Both document methods have one part that names an element, and the element decides the kind.
    // Inline holds its own complexType, so the method is wrapped; Typed only refers to tns:Point
    // by attribute, so the method is bare.
    EXPECT_EQ(inl->m_nParamType, XE_METHODPARAM_WRAPPED);
    EXPECT_EQ(typed->m_nParamType, XE_METHODPARAM_BARE);
    // A part without an element type takes its element name.
    EXPECT_EQ(S(inl->m_ParamList[0]->m_strType), u"Inline");
}

// Shows that the form value is compared with case: "qualified" marks the parameters as qualified,
// "Qualified" does not. A lenient comparison would change the request elements for descriptions
// with the second spelling.
TEST_F(WebSvcClientTest, ElementFormDefault) {
    for (const char* form : {"qualified", "Qualified"}) {
        SCOPED_TRACE(form);
        Xe_WebSvcClient c;
        c.SetWSDL(W(WriteFile("form.wsdl", MainWsdl(form))));
        ASSERT_EQ(c.LoadWSDL(0), 0);
        // Gives 1 for the first form and 0 for the second, the two values m_bQualified can be
        // compared with directly.
        const int want = std::string(form) == "qualified";
        // Goes through both services, so the flag is checked on parts that name a type, as in
        // Calc, as well as on parts that name an element, as in Doc.
        for (int s = 0; s < c.GetServiceList().Count(); ++s) {
            const auto& methods = c.GetServiceList()[s].m_MethodList;
            for (int m = 0; m < methods.Count(); ++m)
                for (int p = 0; p < methods[m]->m_ParamList.Count(); ++p)
                    EXPECT_EQ(methods[m]->m_ParamList[p]->m_bQualified, want);
        }
        // The form defaults are not name-space pairs; the declarations are.
        EXPECT_LT(c.GetNameSpaceList().FindId(u"elementFormDefault"), 0);
        EXPECT_EQ(S(c.GetNameSpaceList().Str(u"tns")), u"urn:t");
        // targetNamespace is a plain attribute, not an xmlns declaration, yet it is kept in the
        // same list under its own name.
        EXPECT_EQ(S(c.GetNameSpaceList().Str(u"targetNamespace")), u"urn:t");
    }
}

TEST_F(WebSvcClientTest, EncodedArrayAndSelfReferringType) {
    Xe_WebSvcClient c;
    c.SetWSDL(W(WriteFile("arr.wsdl", MainWsdl("unqualified"))));
    ASSERT_EQ(c.LoadWSDL(0), 0);
    const Xe_WSComplexTypes* arr = Type(c, u"tns:ArrayOfPoint");
    ASSERT_TRUE(arr);
    // The restriction has no element members, so the loader makes a single one called Array. Its
    // type is the wsdl:arrayType text unchanged, with prefix and brackets, unlike method
    // parameters, whose types lose the prefix.
    ASSERT_EQ(arr->m_ParamList.Count(), 1);
    EXPECT_EQ(S(arr->m_ParamList[0].m_strName), u"Array");
    EXPECT_EQ(S(arr->m_ParamList[0].m_strType), u"tns:Point[]");
    const Xe_WSComplexTypes* point = Type(c, u"Point");
    ASSERT_TRUE(point); // the item type was read too
    EXPECT_EQ(point->m_ParamList.Count(), 2);
    const Xe_WSComplexTypes* tree = Type(c, u"Tree");
    ASSERT_TRUE(tree);
    // Both members are of type Tree itself. That the load returned at all shows that the recursion
    // stops at a type already taken up.
    EXPECT_EQ(tree->m_ParamList.Count(), 2);
    // The list stays sorted by name and holds each type once.
    for (int i = 1; i < c.GetComplexTypes().Count(); ++i)
        EXPECT_LT(xe_strcmp2W(c.GetComplexTypes()[i - 1].m_strName, c.GetComplexTypes()[i].m_strName), 0);
}

TEST_F(WebSvcClientTest, ForcedLoadReadsTheNewDescriptionOnly) {
    Xe_WebSvcClient c;
    c.SetWSDL(W(WriteFile("first.wsdl", MainWsdl("qualified"))));
    ASSERT_EQ(c.LoadWSDL(0), 0);
    // Has one service, no types section and other operation names, so anything left over from the
    // first description would show in the checks below.
    std::string other = std::string(kHead) + R"(
 <message name="In"><part name="q" type="xsd:string"/></message>
 <message name="Out"><part name="r" type="xsd:string"/></message>
 <portType name="PT"><operation name="Ask"><input message="tns:In"/><output message="tns:Out"/></operation></portType>
 <binding name="B" type="tns:PT"><soap:binding style="rpc"/>
  <operation name="Ask"><input><soap:body use="encoded"/></input><output><soap:body use="encoded"/></output></operation></binding>
 <service name="Other"><port name="P" binding="tns:B"><soap:address location="http://other/"/></port></service>
</definitions>)";
    c.SetWSDL(W(WriteFile("second.wsdl", other)));
    // With 0 a client that is already loaded returns success at once and keeps its lists, even
    // though the address has changed since. Only the call with 1 takes the new address into
    // account.
    EXPECT_EQ(c.LoadWSDL(0), 0);
    EXPECT_EQ(S(c.GetServiceList()[0].m_strServiceName), u"Calc"); // not read again
    ASSERT_EQ(c.LoadWSDL(1), 0);
    ASSERT_EQ(c.GetServiceList().Count(), 1);
    EXPECT_EQ(S(c.GetServiceList()[0].m_strServiceName), u"Other");
    // Point exists only in the first description, so the forced load must have emptied the type
    // list before reading, not added to it.
    EXPECT_FALSE(Type(c, u"Point"));
    EXPECT_TRUE(c.FindOperation(Xe_WString(u"Ask")));
}

TEST_F(WebSvcClientTest, LoadFailureIsRecorded) {
    Xe_WebSvcClient c;
    c.SetWSDL(Xe_WString(u"/no/such/file.wsdl"));
    // The return value and the recorded code differ: LoadWSDL returns the specific error, while
    // GetLastErrorCode gives a plain -1. The cast is needed because the literal has its top bit
    // set and would otherwise be compared as an unsigned number.
    EXPECT_EQ(c.LoadWSDL(0), (LONG)0x83b01509);
    EXPECT_EQ(c.IsLoaded(), 0);
    EXPECT_EQ(c.GetLastErrorCode(), -1);
    Xe_WString msg;
    c.GetLastErrorMsg(msg);
    EXPECT_NE(S(msg).find(u"/no/such/file.wsdl"), std::u16string::npos) << U8(msg);
}

TEST_F(WebSvcClientTest, ImportedSchemaFromTheWsdlHost) {
    xetest::TestHttpServer server;
    const std::string wsdl = MainWsdl(
        "qualified", R"(<xsd:import namespace="urn:i" schemaLocation="types/i.xsd"/>)");
    server.SetHandler([&](const xetest::HttpRequestSeen& r) {
        xetest::HttpAnswer a;
        if (r.target == "/svc/main.wsdl")
            a.body = wsdl;
        else if (r.target == "/svc/types/i.xsd")
            a.body = kImported;
        else
            a.status = 404;
        return a;
    });
    Xe_WebSvcClient c;
    c.SetWSDL(W(server.Url("/svc/main.wsdl")));
    ASSERT_EQ(c.LoadWSDL(0), 0);
    const Xe_WSComplexTypes* color = Type(c, u"Color");
    ASSERT_TRUE(color);
    // An enumeration becomes a type whose members are its values in document order, so index 2 is
    // blue.
    EXPECT_EQ(color->m_bEnum, 1);
    ASSERT_EQ(color->m_ParamList.Count(), 3);
    EXPECT_EQ(S(color->m_ParamList[2].m_strName), u"blue");

    const Xe_WSComplexTypes* price = Type(c, u"Price");
    ASSERT_TRUE(price);
    // Simple content gives the attributes first and then one more member, named Value, for the
    // element's text. Its type is the extension base without the prefix, so xs:decimal becomes
    // decimal.
    ASSERT_EQ(price->m_ParamList.Count(), 2);
    EXPECT_EQ(price->m_ParamList[0].m_nKind, XE_CPK_ATTRIBUTE);
    // The schema says use="required", which is stored as 2; the default is kept beside it even so.
    EXPECT_EQ(price->m_ParamList[0].m_nUse, 2);
    EXPECT_EQ(S(price->m_ParamList[0].m_strDefault), u"EUR");
    EXPECT_EQ(S(price->m_ParamList[1].m_strName), u"Value");
    EXPECT_EQ(price->m_ParamList[1].m_nKind, XE_CPK_TEXT);
    EXPECT_EQ(S(price->m_ParamList[1].m_strType), u"decimal");

    // A sequence in a choice: its elements, its own member, then the rest.
    const Xe_WSComplexTypes* shape = Type(c, u"Shape");
    ASSERT_TRUE(shape);
    // The entry with the empty name is the nested sequence itself. It follows its own elements, so
    // w and h come at 0 and 1, the sequence at 2 and r at 3.
    const char16_t* names[] = {u"w", u"h", u"", u"r", u"Any", u"AnyAttr"};
    const int kinds[] = {0, 0, 0, 0, XE_CPK_ANY, XE_CPK_ANYATTRIBUTE};
    ASSERT_EQ(shape->m_ParamList.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(S(shape->m_ParamList[i].m_strName), names[i]) << i;
        EXPECT_EQ(shape->m_ParamList[i].m_nKind, kinds[i]) << i;
    }
    // For a wildcard attribute the type field holds the processContents setting as a number in
    // text form; "lax" comes out as "2".
    EXPECT_EQ(S(shape->m_ParamList[5].m_strType), u"2");
    // The request log confirms that the schema came over HTTP from the resolved address.
    bool fetched = false;
    for (const auto& r : server.Requests())
        fetched |= r.target == "/svc/types/i.xsd";
    EXPECT_TRUE(fetched);
}

TEST_F(WebSvcClientTest, DownloadedWsdlNeverImportsAFile) {
    const std::string xsd = WriteFile("local.xsd", kImported);
    // Tries the same existing schema file once as a bare path and once as a file URL, since either
    // form could lead the loader to the disk.
    for (const std::string& location : {xsd, "file://" + xsd}) {
        SCOPED_TRACE(location);
        xetest::TestHttpServer server;
        const std::string wsdl =
            MainWsdl("qualified", "<xsd:import namespace=\"urn:i\" schemaLocation=\"" + location + "\"/>");
        // Each target but the WSDL gets a 404, so a client that asks this server for the path
        // receives no usable schema either.
        server.SetHandler([&](const xetest::HttpRequestSeen& r) {
            xetest::HttpAnswer a;
            a.body = wsdl;
            a.status = r.target == "/main.wsdl" ? 200 : 404;
            return a;
        });
        Xe_WebSvcClient c;
        c.SetWSDL(W(server.Url("/main.wsdl")));
        // An import that is turned down does not fail the load. The description stays usable and
        // only the types of that schema are absent.
        ASSERT_EQ(c.LoadWSDL(0), 0);
        EXPECT_FALSE(Type(c, u"Color"));
    }
    // The same import next to a WSDL file is read.
    Xe_WebSvcClient local;
    // Acts as the counter-check: with the WSDL itself read from disk, Color is found, so its
    // absence above is due to where the description came from and not to the schema text.
    local.SetWSDL(W(WriteFile("imp.wsdl",
        MainWsdl("qualified", R"(<xsd:import namespace="urn:i" schemaLocation="local.xsd"/>)"))));
    ASSERT_EQ(local.LoadWSDL(0), 0);
    EXPECT_TRUE(Type(local, u"Color"));
}

TEST_F(WebSvcClientTest, NamesThatAreNotNCNamesLeaveFactsOut) {
    // The operation name contains quotes and parentheses. Put into a quoted XPath condition it
    // would close the string early and turn the condition into one that holds for each node, so a
    // lookup by this name could pick up facts of unrelated operations.
    std::string wsdl = std::string(kHead) + R"(
 <message name="In"><part name="q" element="tns:X"/></message>
 <portType name="PT"><operation name="a') or ('1'='1"><input message="tns:In"/><output message="tns:In"/></operation></portType>
 <binding name="B" type="tns:PT"><soap:binding style="document"/>
  <operation name="a') or ('1'='1"><input><soap:body use="literal"/><soap:header message="tns:In" part="q"/></input></operation></binding>
 <service name="S"><port name="P" binding="tns:B"><soap:address location="http://s/"/></port></service>
</definitions>)";
    Xe_WebSvcClient c;
    c.SetWSDL(W(WriteFile("odd.wsdl", wsdl)));
    ASSERT_EQ(c.LoadWSDL(0), 0);
    // The operation is still listed, in its place; only what would have to be looked up by its
    // name is left at the initial state.
    const Xe_WebSvcMethodInfo* m = c.GetServiceList()[0].m_MethodList.GetItem(0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->m_nParamType, XE_METHODPARAM_WRAPPED);
    // The binding does have a soap:header with an existing part, so 0 here means that the lookup
    // was not made.
    EXPECT_EQ(m->m_Header.m_bHeader, 0);
}

TEST_F(WebSvcClientTest, ListsShareUntilWritten) {
    Xe_WSComplexTypes t;
    t.m_strName = Xe_WString(u"T");
    Xe_WSComplexTypeParam p;
    p.m_strName = Xe_WString(u"m");
    t.m_ParamList.Add(p);
    Xe_WSComplexTypes copy(t);
    // Find ignores case and hands out a pointer that can be written through, so the copy has to
    // part from the shared data at this point. Otherwise the assignment below would also show up
    // in t.
    Xe_WSComplexTypeParam* mine = copy.m_ParamList.Find(Xe_WString(u"M"));
    ASSERT_TRUE(mine);
    mine->m_Value = Xe_Variant((LONG)5);
    EXPECT_EQ(t.m_ParamList[0].m_Value.vt, XE_VAR_NULL);
    // Reading through the list again shows that the pointer referred to the copy's own element and
    // not to a detached one.
    EXPECT_EQ(copy.m_ParamList[0].m_Value.vt, mine->m_Value.vt);
}

} // namespace
