/*
 * Checks the SOAP client's reading side: turning a WSDL text into services, ports, operations and
 * parts, reading an XML schema into a type model, and the helpers that check names, resolve
 * locations, fetch documents and decode their bytes. Tests that parse XML use the SoapTest
 * fixture, which registers the MSXML classes first; the helper tests do without it. The WSDL and
 * schema texts below are shared fixed inputs, so the expected indexes and orders in the tests
 * depend on the order of their declarations.
 */
#include <xeport/msxmlserver.h>
#include <xeport/soap.h>
#include <xeport/utf.h>

#include "xe_http_server.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace xeport::soap;

namespace {

std::string U8(const std::u16string& s) { return xeport::Utf16ToUtf8(s); }
std::u16string U16(const std::string& s) { return xeport::Utf8ToUtf16(s); }

// Two services: the first rpc/encoded with a return value, an in-out and an input;
// the second with a non-SOAP port, then two SOAP ports of document style.
const char* kWsdl = R"(<?xml version="1.0"?>
<definitions xmlns="http://schemas.xmlsoap.org/wsdl/"
  xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
  xmlns:xsd="http://www.w3.org/2001/XMLSchema"
  xmlns:tns="urn:calc" targetNamespace="urn:calc">
 <types>
  <xsd:schema targetNamespace="urn:calc" elementFormDefault="qualified">
   <xsd:complexType name="Pair"><xsd:sequence>
     <xsd:element name="a" type="xsd:int"/><xsd:element name="b" type="xsd:int"/>
   </xsd:sequence></xsd:complexType>
   <xsd:element name="Echo"><xsd:complexType><xsd:sequence>
     <xsd:element name="text" type="xsd:string"/></xsd:sequence></xsd:complexType></xsd:element>
   <xsd:element name="EchoResult" type="xsd:base64Binary"/>
  </xsd:schema>
 </types>
 <message name="AddIn"><part name="x" type="xsd:int"/><part name="y" type="tns:Pair"/>
   <part name="z" type="xsd:string"/></message>
 <message name="AddOut"><part name="y" type="tns:Pair"/><part name="sum" type="xsd:int"/>
   <part name="note" type="xsd:string"/></message>
 <message name="EchoIn"><part name="p" element="tns:Echo"/></message>
 <message name="EchoOut"><part name="r" element="tns:EchoResult"/></message>
 <portType name="CalcPT">
  <operation name="Add"><input message="tns:AddIn"/><output message="tns:AddOut"/></operation>
 </portType>
 <portType name="EchoPT">
  <operation name="Echo"><input message="tns:EchoIn"/><output message="tns:EchoOut"/></operation>
 </portType>
 <binding name="CalcB" type="tns:CalcPT">
  <soap:binding style="rpc" transport="http://schemas.xmlsoap.org/soap/http"/>
  <operation name="Add"><soap:operation soapAction="urn:calc#Add"/>
   <input><soap:body use="encoded" namespace="urn:calc-body"
     encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"/></input>
   <output><soap:body use="encoded"/></output></operation>
 </binding>
 <binding name="EchoB" type="tns:EchoPT">
  <soap:binding transport="http://schemas.xmlsoap.org/soap/http"/>
  <operation name="Echo"><soap:operation soapAction="urn:echo"/>
   <input><soap:body use="literal"/></input><output><soap:body use="literal"/></output></operation>
 </binding>
 <service name="Calc"><port name="CalcPort" binding="tns:CalcB">
   <soap:address location="http://calc.example/soap"/></port></service>
 <service name="Echo">
  <port name="Http" binding="tns:EchoB"><http:address xmlns:http="http://schemas.xmlsoap.org/wsdl/http/" location="http://x/"/></port>
  <port name="First" binding="tns:EchoB"><soap:address location="http://echo.example/1"/></port>
  <port name="Second" binding="tns:CalcB"><soap:address location="http://echo.example/2"/></port>
 </service>
</definitions>)";

class SoapTest : public ::testing::Test {
protected:
    // The assertion stops a test from running when registration fails, as no XML document could
    // then be created.
    void SetUp() override { ASSERT_EQ(xeport::RegisterMsxmlClasses(), S_OK); }
};

// Covers the upper levels of the model: services in document order, their SOAP ports, and the
// attributes taken from the binding that each port names.
TEST_F(SoapTest, ServicesPortsAndOperations) {
    WsdlReader reader;
    ASSERT_EQ(reader.LoadText(U16(kWsdl), u""), 0) << U8(reader.Error());
    const auto& services = reader.Services();
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0].name, u"Calc");
    ASSERT_EQ(services[0].ports.size(), 1u);
    const Port& calc = services[0].ports[0];
    EXPECT_EQ(calc.address, u"http://calc.example/soap");
    // The style comes from the binding, not from the port or the operation.
    EXPECT_EQ(calc.style, u"rpc");
    ASSERT_EQ(calc.operations.size(), 1u);
    const Operation& add = calc.operations[0];
    EXPECT_EQ(add.soapAction, u"urn:calc#Add");
    // Taken from the soap:body of the input; the body of the output in this binding names no
    // namespace.
    EXPECT_EQ(add.bodyNamespace, u"urn:calc-body");
    EXPECT_EQ(add.encodingStyle, u"http://schemas.xmlsoap.org/soap/encoding/");
    // The non-SOAP port is not one; the first SOAP port comes first.
    ASSERT_EQ(services[1].ports.size(), 2u);
    EXPECT_EQ(services[1].ports[0].address, u"http://echo.example/1");
    // The EchoB binding has no style attribute, and WSDL's default for it is document.
    EXPECT_EQ(services[1].ports[0].style, u"document");
}

TEST_F(SoapTest, PartsDirectionCallIndexAndTypes) {
    WsdlReader reader;
    ASSERT_EQ(reader.LoadText(U16(kWsdl), u""), 0);
    const Operation& add = reader.Services()[0].ports[0].operations[0];
    // Expected parts in the order the reader lists them: the input parts first, then those found
    // only in the output. Part y is in both messages, so it appears once, with direction 2. The
    // output-only sum becomes the return value, direction 0 and call index -1, while note, also
    // output-only, takes call index 3 after the three inputs 0 to 2.
    struct Want {
        const char16_t* name;
        int direction, callIndex, typeCode;
        const char16_t* type;
        const char16_t* typeNs;
    } want[] = {
        {u"x", 1, 0, SchemaTypeCode(u"int"), u"int", u"http://www.w3.org/2001/XMLSchema"},
        {u"y", 2, 1, 0, u"Pair", u"urn:calc"},
        {u"z", 1, 2, SchemaTypeCode(u"string"), u"string", u"http://www.w3.org/2001/XMLSchema"},
        {u"sum", 0, -1, SchemaTypeCode(u"int"), u"int", u"http://www.w3.org/2001/XMLSchema"},
        {u"note", 0, 3, SchemaTypeCode(u"string"), u"string", u"http://www.w3.org/2001/XMLSchema"},
    };
    // Has to stop the test on a mismatch, because the loop indexes add.parts by the length of the
    // expected table.
    ASSERT_EQ(add.parts.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(U8(want[i].name));
        const Part& p = add.parts[i];
        EXPECT_EQ(p.elementName, want[i].name);
        // An rpc part lives in the namespace of the soap:body, urn:calc-body here, not in the
        // target namespace urn:calc.
        EXPECT_EQ(p.elementNamespace, u"urn:calc-body");
        EXPECT_EQ(p.direction, want[i].direction);
        EXPECT_EQ(p.callIndex, want[i].callIndex);
        EXPECT_EQ(p.typeCode, want[i].typeCode);
        EXPECT_EQ(p.elementType, want[i].type);
        EXPECT_EQ(p.typeNamespace, want[i].typeNs);
        EXPECT_TRUE(p.schemaNode);
    }
    // With document style the parts refer to schema elements, so their names come from those
    // elements (Echo, EchoResult) and not from the part names p and r.
    const Operation& echo = reader.Services()[1].ports[0].operations[0];
    ASSERT_EQ(echo.parts.size(), 2u);
    // An element with an inline type has no type name; the result is binary.
    EXPECT_EQ(echo.parts[0].elementName, u"Echo");
    EXPECT_EQ(echo.parts[0].elementType, u"");
    EXPECT_EQ(echo.parts[0].typeCode, 0);
    EXPECT_EQ(echo.parts[1].elementName, u"EchoResult");
    EXPECT_EQ(echo.parts[1].typeCode, 8);
    // The only output part is the return value, so it has no place among the call's arguments.
    EXPECT_EQ(echo.parts[1].callIndex, -1);
    EXPECT_EQ(SchemaTypeCode(u"anyType"), 46);
    // A type that is not built into XML Schema has code 0, as Pair has in the table above.
    EXPECT_EQ(SchemaTypeCode(u"Pair"), 0);
    // Types are looked up by name and namespace together, and the result is empty when nothing
    // matches.
    EXPECT_TRUE(reader.FindTypeNode(u"Pair", u"urn:calc"));
    EXPECT_FALSE(reader.FindTypeNode(u"Nope", u"urn:calc"));
}

TEST_F(SoapTest, BadDocumentsFail) {
    // An empty text, one cut off in its first tag, one with the wrong root, and one whose entity
    // points to a local file.
    for (const char* text : {"", "<definitions", "<other/>", "<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><definitions>&e;</definitions>"}) {
        SCOPED_TRACE(text);
        WsdlReader reader;
        int rc = reader.LoadText(U16(text), u"");
        // Either outcome is accepted, refusing the text or loading it without the entity, and each
        // has its own check. In both cases no services may come out.
        if (rc == 0) {
            // The entity is never loaded: no file's text reaches the document.
            BSTR x = nullptr;
            reader.Document()->get_xml(&x);
            // A null BSTR is a valid empty string and has length 0, so both arguments cope with
            // it. The caller owns the string and frees it once it is copied.
            std::u16string s(x ? x : u"", SysStringLen(x));
            SysFreeString(x);
            // The first line of a passwd file normally begins with root:, so finding it would mean
            // the entity was expanded from disk.
            EXPECT_EQ(s.find(u"root:"), std::u16string::npos);
        } else {
            EXPECT_FALSE(reader.Error().empty());
        }
        EXPECT_TRUE(reader.Services().empty());
    }
}

// An NCName is an XML name without a colon. It may start with a letter or an underscore but not a
// digit, and letters outside ASCII count. Quotes and brackets, which carry meaning in XPath, are
// refused.
TEST(SoapNames, NCNames) {
    struct {
        const char16_t* name;
        bool ok;
    } cases[] = {{u"Add", true}, {u"_a.b-c9", true}, {u"", false}, {u"9a", false},
                 {u"a'b", false}, {u"a]or[1", false}, {u"p:q", false}, {u"\u00e9t\u00e9", true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsNCName(c.name), c.ok) << U8(c.name);
}

// A relative name replaces what follows the last separator of the base, after any query is cut
// off: svc/a.wsdl?wsdl with x/b.xsd gives svc/x/b.xsd. An empty result means the location is
// refused.
TEST(SoapLocations, Resolve) {
    struct {
        const char16_t* base;
        const char16_t* rel;
        const char16_t* want;
    } cases[] = {
        {u"http://h:81/svc/a.wsdl", u"b.xsd", u"http://h:81/svc/b.xsd"},
        {u"http://h/svc/a.wsdl?wsdl", u"x/b.xsd", u"http://h/svc/x/b.xsd"},
        {u"https://h/svc/a.wsdl", u"/top.xsd", u"https://h/top.xsd"},
        {u"http://h/a.wsdl", u"//evil/x.xsd", u""},
        {u"http://h/a.wsdl", u"/etc/passwd", u"http://h/etc/passwd"},
        {u"http://h/a.wsdl", u"file:///etc/passwd", u""},
        {u"http://h/a.wsdl", u"https://other/x.xsd", u"https://other/x.xsd"},
        {u"/data/a.wsdl", u"b.xsd", u"/data/b.xsd"},
        {u"file:///data/a.wsdl", u"b.xsd", u"/data/b.xsd"},
        {u"a.wsdl", u"b.xsd", u"b.xsd"},
        {u"C:\\w\\a.wsdl", u"b.xsd", u"C:\\w\\b.xsd"},
    };
    // Against an http base, a rooted path stays on that server and does not become a local file,
    // and a file: location is refused. A full https location is taken as it stands. A file: base
    // yields a plain path.
    for (const auto& c : cases)
        EXPECT_EQ(ResolveLocation(c.base, c.rel), c.want) << U8(c.base) << " + " << U8(c.rel);
}

// Runs the size limit against a local file and against a test server, then checks that an HTTP
// error status counts as a failure.
TEST(SoapFetch, SizeLimitAndHttp) {
    std::string dir = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "/tmp";
    std::string path = dir + "/fetch.xml";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("<a>0123456789</a>", f);
    std::fclose(f);
    // GetSettings gives access to settings shared by the whole process, so a copy is kept here and
    // put back at the end; otherwise the small limits would reach later tests.
    Settings saved = GetSettings();
    std::string bytes;
    std::u16string error;
    EXPECT_EQ(FetchText(U16(path), bytes, error), 0);
    EXPECT_EQ(bytes, "<a>0123456789</a>");
    // The file has 17 bytes, 3 + 10 + 4, so a limit of 10 refuses it. The bytes left from the
    // successful fetch must be cleared too.
    GetSettings().maxDocumentBytes = 10;
    EXPECT_EQ(FetchText(U16(path), bytes, error), -1);
    EXPECT_TRUE(bytes.empty());

    xetest::TestHttpServer server;
    server.SetHandler([](const xetest::HttpRequestSeen& r) {
        xetest::HttpAnswer a;
        a.body = r.target == "/big" ? std::string(64, 'x') : "<s/>";
        a.status = r.target == "/gone" ? 404 : 200;
        // A chunked answer does not announce its total length, so the limit can be applied only by
        // counting what arrives.
        a.framing = xetest::HttpAnswer::CHUNKED;
        a.piece = 8;
        return a;
    });
    GetSettings().maxDocumentBytes = 32;
    EXPECT_EQ(FetchText(U16(server.Url("/small")), bytes, error), 0);
    EXPECT_EQ(bytes, "<s/>");
    // 64 bytes against a limit of 32.
    EXPECT_EQ(FetchText(U16(server.Url("/big")), bytes, error), -1);
    // The body here is the same short one as for /small and fits the limit, so only the 404 status
    // can make the fetch fail.
    EXPECT_EQ(FetchText(U16(server.Url("/gone")), bytes, error), -1);
    GetSettings() = saved;
}

// The byte order mark selects the encoding and is not part of the text.
TEST(SoapText, Decode) {
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF<a>\xC3\xA9</a>"), u"<a>\u00e9</a>");
    // The length is given because the text contains zero bytes, at which a plain literal would
    // end: a two-byte mark and two characters of two bytes make 6. The next line has the same text
    // with the bytes of each unit swapped.
    EXPECT_EQ(DecodeText(std::string("\xFF\xFE<\0a\0", 6)), u"<a");
    EXPECT_EQ(DecodeText(std::string("\xFE\xFF\0<\0a", 6)), u"<a");
}

// Five named types, found in the tests at indexes 0 to 4: Color, Price, Shape, Node and Any. The
// top-level element, attribute and group are not types themselves and are reached by reference.
// Loop refers to itself, and also to Node, which is built from Loop, so a reader that followed
// every reference would not end.
const char* kSchema = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
  xmlns:t="urn:t" targetNamespace="urn:t">
 <xs:simpleType name="Color"><xs:restriction base="xs:string">
   <xs:enumeration value="red"/><xs:enumeration value="green"/><xs:enumeration value="blue"/>
 </xs:restriction></xs:simpleType>
 <xs:complexType name="Price"><xs:simpleContent><xs:extension base="xs:decimal">
   <xs:attribute name="currency" type="xs:string" use="required" default="EUR"/>
 </xs:extension></xs:simpleContent></xs:complexType>
 <xs:complexType name="Shape"><xs:choice>
   <xs:sequence><xs:element name="w" type="xs:int"/><xs:element name="h" type="xs:int"/></xs:sequence>
   <xs:element ref="t:radius"/><xs:any processContents="lax"/>
 </xs:choice><xs:attribute ref="t:unit"/><xs:anyAttribute processContents="skip"/></xs:complexType>
 <xs:element name="radius" type="xs:double" default="1"/>
 <xs:attribute name="unit" type="xs:string" fixed="mm"/>
 <xs:group name="Loop"><xs:sequence><xs:element name="n" type="t:Node"/><xs:group ref="t:Loop"/></xs:sequence></xs:group>
 <xs:complexType name="Node"><xs:group ref="t:Loop"/></xs:complexType>
 <xs:complexType name="Any"/>
</xs:schema>)";

// Goes through the five types in schema order, each covering a different kind of content, and ends
// with a namespace the schema does not have.
TEST_F(SoapTest, SchemaModel) {
    xeport::ComPtr<IXMLDOMDocument2> doc;
    std::u16string error;
    ASSERT_TRUE(ParseDocument(U16(kSchema), doc, error));
    Schema s;
    ASSERT_EQ(ReadSchema(doc.get(), u"urn:t", s, error), 0) << U8(error);
    ASSERT_EQ(s.types.size(), 5u);
    const SchemaType& color = s.types[0];
    EXPECT_EQ(color.itemType, SOMITEM_SIMPLETYPE);
    EXPECT_TRUE(color.hasEnumeration);
    EXPECT_EQ(color.enumeration, (std::vector<std::u16string>{u"red", u"green", u"blue"}));

    const SchemaType& price = s.types[1];
    // Simple content holds text and attributes but no child elements.
    EXPECT_EQ(price.contentType, SCHEMACONTENTTYPE_TEXTONLY);
    EXPECT_EQ(price.derivation, SCHEMADERIVATIONMETHOD_EXTENSION);
    // The base is kept without its prefix: xs:decimal becomes decimal.
    EXPECT_EQ(price.baseTypes, (std::vector<std::u16string>{u"decimal"}));
    ASSERT_EQ(price.attributes.size(), 1u);
    // The value read from use="required".
    EXPECT_EQ(price.attributes[0].use, 2);
    EXPECT_EQ(price.attributes[0].defaultValue, u"EUR");

    const SchemaType& shape = s.types[2];
    // The choice has three branches: the sequence of w and h, the referenced element radius, and
    // the wildcard.
    EXPECT_EQ(shape.contentModel.itemType, SOMITEM_CHOICE);
    ASSERT_EQ(shape.contentModel.particles.size(), 3u);
    EXPECT_EQ(shape.contentModel.particles[0].itemType, SOMITEM_SEQUENCE);
    EXPECT_EQ(shape.contentModel.particles[0].particles.size(), 2u);
    EXPECT_EQ(shape.contentModel.particles[1].name, u"radius");
    // The branch itself says only ref="t:radius". Type, default and namespace are filled in from
    // the global element it points to, and the attribute unit below is resolved the same way.
    EXPECT_EQ(shape.contentModel.particles[1].typeName, u"double");
    EXPECT_EQ(shape.contentModel.particles[1].defaultValue, u"1");
    EXPECT_EQ(shape.contentModel.particles[1].namespaceURI, u"urn:t");
    EXPECT_EQ(shape.contentModel.particles[2].itemType, SOMITEM_ANY);
    ASSERT_EQ(shape.attributes.size(), 1u);
    EXPECT_EQ(shape.attributes[0].name, u"unit");
    EXPECT_EQ(shape.attributes[0].fixedValue, u"mm");
    EXPECT_TRUE(shape.hasAnyAttribute);
    // The value read from processContents="skip".
    EXPECT_EQ(shape.anyAttributeProcess, 1);

    // A group that holds itself is followed once.
    const SchemaType& node = s.types[3];
    // Node contains only a reference to the group, so the group's own sequence stands as its
    // content model.
    EXPECT_EQ(node.contentModel.itemType, SOMITEM_SEQUENCE);
    ASSERT_EQ(node.contentModel.particles.size(), 2u);
    // The element n refers back to Node by name only; the type is not expanded inside itself.
    EXPECT_EQ(node.contentModel.particles[0].typeName, u"Node");
    // The inner reference to Loop still takes its place as the second particle, but with nothing
    // in it.
    EXPECT_TRUE(node.contentModel.particles[1].particles.empty());
    EXPECT_EQ(s.types[4].contentType, SCHEMACONTENTTYPE_EMPTY);

    // The schema's target namespace is urn:t, so asking for another one fails even though the
    // document itself is well formed.
    EXPECT_EQ(ReadSchema(doc.get(), u"urn:other", s, error), -1);
}

} // namespace
