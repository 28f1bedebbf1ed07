// The SOAP layer: a WSDL reader, a schema reader and the text fetch they share, on
// documents of the MSXML DOM layer (created by class identifier, as every client
// of that layer does).
//
// WSDL documents and the schemas they import come from outside: their size is
// bounded by a setting, no DTD or entity is ever loaded, and a document read over
// http(s) never makes the reader open a local file.
#pragma once

#include "xeport/comptr.h"
#include "xeport/msxml.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#define XE_PORT_SOAP_API __attribute__((visibility("default")))

namespace xeport::soap {

// A shared reference to a DOM node (copies raise the reference count).
class XE_PORT_SOAP_API NodeRef {
public:
    NodeRef() = default;
    explicit NodeRef(IXMLDOMNode* node); // takes a reference of its own
    NodeRef(const NodeRef& o);
    NodeRef& operator=(const NodeRef& o);
    ~NodeRef();
    IXMLDOMNode* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    IXMLDOMNode* p_ = nullptr;
};

struct Settings {
    size_t maxDocumentBytes = 16u << 20; // a WSDL, an imported schema or a SOAP answer
    std::string caFile;                  // trusted CAs for https, empty: the system's
    int timeoutSeconds = 60;             // fetching a WSDL or a schema
    bool allowWeb = true;                // false: http(s) documents are not fetched
};
XE_PORT_SOAP_API Settings& GetSettings();

// Where a document comes from and how a location relative to it is resolved.
// Relative to an http(s) base: the same scheme and host. A base that is a file
// gives file locations; an http(s) base never gives a file (an absolute path or a
// file URL named by a downloaded document is refused).
XE_PORT_SOAP_API bool IsWebLocation(const std::u16string& location);
// The location of `relative` next to `base`; empty when it is refused.
XE_PORT_SOAP_API std::u16string ResolveLocation(const std::u16string& base,
                                                const std::u16string& relative);
// Reads a whole document (a file path, a file URL or an http(s) URL) under the size
// limit. 0, or -1 with the reason.
XE_PORT_SOAP_API int FetchText(const std::u16string& location, std::string& bytes,
                               std::u16string& error);
// Bytes of a document as characters: a UTF-16 or UTF-8 mark, else UTF-8.
XE_PORT_SOAP_API std::u16string DecodeText(const std::string& bytes);
// A new DOM document holding the text; false (and the parser's reason) when it is
// not well-formed or the DOM layer is not there.
XE_PORT_SOAP_API bool ParseDocument(const std::u16string& text, ComPtr<IXMLDOMDocument2>& out,
                                    std::u16string& error);

// A name that may be spliced into an XPath literal: a non-empty NCName.
XE_PORT_SOAP_API bool IsNCName(const std::u16string& name);

// The namespace declarations written on an element, in order, each under its
// attribute's local name: a prefix, or "xmlns" for the default namespace. (The
// DOM's attribute list leaves them out.)
XE_PORT_SOAP_API std::vector<std::pair<std::u16string, std::u16string>>
DeclaredNamespaces(IXMLDOMNode* node);

// The XML Schema namespaces a type code is given for.
XE_PORT_SOAP_API bool IsSchemaNamespace(const std::u16string& uri);
// The code of a type of the XML Schema namespace by its local name: 8
// base64Binary, 46 anyType, other fixed codes for the built-in types; 0 for a name
// that is not built in.
XE_PORT_SOAP_API int SchemaTypeCode(const std::u16string& localName);

// One element of a parsed document as the readers see it: names, attributes in
// order, namespace declarations in scope, element children, and its DOM node.
struct Element {
    std::u16string qname, localName, namespaceURI;
    std::vector<std::pair<std::u16string, std::u16string>> attributes; // qualified name, value
    std::map<std::u16string, std::u16string> scope; // prefix ("" default) -> URI
    std::vector<std::unique_ptr<Element>> children;
    Element* parent = nullptr;
    NodeRef node;

    const std::u16string* Attr(const std::u16string& name) const;
    // The namespace URI and local name of a qualified name in this element's scope;
    // false when the prefix is not declared.
    bool ResolveQName(const std::u16string& qname, std::u16string& uri,
                      std::u16string& local) const;
};
// The element tree of a document (null when it has no top element); at most
// maxElements elements are taken.
XE_PORT_SOAP_API std::unique_ptr<Element> ReadElements(IXMLDOMDocument* document,
                                                       size_t maxElements = 200000);

struct Part {
    std::u16string name;          // the part's name in its message
    std::u16string elementName;   // the element written for it (the part's name for a type part)
    std::u16string elementNamespace;
    std::u16string elementType;   // local name of its schema type, empty for an inline one
    std::u16string typeNamespace; // namespace of that type
    int direction = 1;            // 0 output only, 1 input, 2 input and output
    int callIndex = 0;            // -1: the return value
    int typeCode = 0;
    NodeRef schemaNode;           // the declaration in the WSDL, else its schema or top element
};

struct Message {
    std::u16string name;
    std::vector<Part> parts; // direction and call index as in the message alone
};

struct Operation {
    std::u16string name;
    std::u16string soapAction;
    std::u16string style;         // the operation's own style, else the binding's
    std::u16string encodingStyle; // of the input's soap:body
    std::u16string bodyNamespace; // of the input's soap:body
    std::u16string bodyUse;       // "encoded" or "literal"
    bool hasInput = false, hasOutput = false;
    Message input, output;
    std::vector<Part> parts; // every part: the input's, then the output's not in the input
};

struct Port {
    std::u16string name;
    std::u16string address;
    std::u16string style; // of its SOAP binding ("document" when the binding names none)
    std::vector<Operation> operations;
};

struct Service {
    std::u16string name;
    std::vector<Port> ports; // SOAP ports only, in document order
};

class XE_PORT_SOAP_API WsdlReader {
public:
    WsdlReader();
    ~WsdlReader();
    WsdlReader(const WsdlReader&) = delete;
    WsdlReader& operator=(const WsdlReader&) = delete;

    // Fetches and reads the WSDL at a location. 0, or -1 with Error().
    int Load(const std::u16string& location);
    // Reads WSDL text; `location` is where it came from (imports resolve against
    // it), empty for text with no place.
    int LoadText(const std::u16string& text, const std::u16string& location);

    const std::vector<Service>& Services() const { return services_; }
    const std::u16string& Location() const { return location_; }
    const std::u16string& Error() const { return error_; }
    IXMLDOMDocument2* Document() const { return document_.get(); }
    const Element* Root() const { return root_.get(); }
    // The declaration of a schema type or element of the WSDL's own types by local
    // name, preferring one whose schema's target namespace is ns; null when none.
    IXMLDOMNode* FindTypeNode(const std::u16string& name, const std::u16string& ns) const;

private:
    void ReadDefinitions();
    int Fail(const std::u16string& text);

    std::u16string location_, error_;
    ComPtr<IXMLDOMDocument2> document_;
    std::unique_ptr<Element> root_;
    std::vector<Service> services_;
};

// The schema object model the client reads imported schemas through: named types
// with their attributes, content and particles. Item type and content constants
// are MSXML's published values.
enum : int {
    SOMITEM_ANYTYPE = 0x2000,
    SOMITEM_SIMPLETYPE = 0x2200,
    SOMITEM_COMPLEXTYPE = 0x2400,
    SOMITEM_ANY = 0x4001,
    SOMITEM_ELEMENT = 0x4003,
    SOMITEM_GROUP = 0x4100,
    SOMITEM_ALL = 0x4101,
    SOMITEM_CHOICE = 0x4102,
    SOMITEM_SEQUENCE = 0x4103,
    SOMITEM_EMPTYPARTICLE = 0x4104,
};
enum : int {
    SCHEMACONTENTTYPE_EMPTY = 0,
    SCHEMACONTENTTYPE_TEXTONLY = 1,
    SCHEMACONTENTTYPE_ELEMENTONLY = 2,
    SCHEMACONTENTTYPE_MIXED = 3,
};
enum : int {
    SCHEMADERIVATIONMETHOD_NONE = 0,
    SCHEMADERIVATIONMETHOD_EXTENSION = 2,
    SCHEMADERIVATIONMETHOD_RESTRICTION = 4,
};

struct SchemaAttribute {
    std::u16string name, namespaceURI, typeName, defaultValue, fixedValue;
    int use = 0; // 0 optional, 1 prohibited, 2 required
};

struct SchemaParticle {
    int itemType = SOMITEM_EMPTYPARTICLE;
    std::u16string name, namespaceURI, typeName, defaultValue, fixedValue;
    std::vector<SchemaParticle> particles; // of a model group
};

struct SchemaType {
    int itemType = SOMITEM_COMPLEXTYPE;
    std::u16string name, namespaceURI;
    std::vector<SchemaAttribute> attributes;
    int contentType = SCHEMACONTENTTYPE_EMPTY;
    int derivation = SCHEMADERIVATIONMETHOD_NONE;
    std::vector<std::u16string> baseTypes;
    bool hasEnumeration = false; // a simple type whose facets give an enumeration
    std::vector<std::u16string> enumeration;
    SchemaParticle contentModel;
    bool hasAnyAttribute = false;
    std::u16string anyAttributeNamespace;
    int anyAttributeProcess = 0; // 0 none, 1 skip, 2 lax, 3 strict
};

struct Schema {
    std::u16string targetNamespace;
    std::vector<SchemaType> types; // named top-level types, in document order
};

// Reads the first schema of a document (a schema document, or any document holding
// xs:schema elements) whose target namespace is ns (any when ns is empty). 0, or
// -1 with the reason.
XE_PORT_SOAP_API int ReadSchema(IXMLDOMDocument* document, const std::u16string& ns, Schema& out,
                                std::u16string& error);
// Fetches a schema document and reads it like ReadSchema.
XE_PORT_SOAP_API int LoadSchema(const std::u16string& location, const std::u16string& ns,
                                Schema& out, std::u16string& error);

} // namespace xeport::soap

namespace xeport::soap {

// Writes a SOAP 1.1 envelope as text, escaping names' values and texts.
class XE_PORT_SOAP_API Serializer {
public:
    void StartEnvelope(const std::u16string& prefix, const std::u16string& encodingStyle,
                       const std::u16string& encoding);
    void SoapDefaultNamespace(const std::u16string& ns);
    void StartHeader(const std::u16string& encodingStyle);
    void StartHeaderElement(const std::u16string& name, const std::u16string& ns,
                            int mustUnderstand, const std::u16string& actor,
                            const std::u16string& encodingStyle, const std::u16string& prefix);
    void EndHeaderElement() { EndElement(); }
    void EndHeader() { EndElement(); }
    void StartBody(const std::u16string& encodingStyle);
    void StartElement(const std::u16string& name, const std::u16string& ns,
                      const std::u16string& encodingStyle, const std::u16string& prefix);
    // An attribute of the element started last (before any content is written).
    void SoapAttribute(const std::u16string& name, const std::u16string& ns,
                       const std::u16string& value, const std::u16string& prefix);
    void WriteString(const std::u16string& text);
    // 0, or -1 when no element is open.
    int EndElement();
    int EndBody() { return EndElement(); }
    int EndEnvelope() { return EndElement(); }
    // The envelope as UTF-8, with its declaration; -1 while elements are open.
    int Text(std::string& out) const;

private:
    void CloseStart();
    std::u16string Qualify(const std::u16string& name, const std::u16string& ns,
                           const std::u16string& prefix);

    std::u16string text_;
    std::vector<std::u16string> open_;
    std::vector<std::map<std::u16string, std::u16string>> scopes_; // ns -> prefix in use
    std::u16string envPrefix_ = u"SOAP-ENV";
    std::u16string defaultNs_;
    std::u16string pendingDecl_;
    bool startOpen_ = false;
    int generated_ = 0;
};

// Sends one SOAP request: POST of text/xml to the end point with the SOAP action.
// The user name and password go only to the end point, and only after it asked
// for them (401 with a Basic challenge); they are never written anywhere else.
class XE_PORT_SOAP_API HttpConnector {
public:
    std::u16string endPointURL;
    std::u16string soapAction;
    int timeoutMs = -1; // -1: none
    std::u16string authUser, authPassword;

    // 0 with the answer's status and bytes, -1 with Error(). An answer of any
    // status with a body is an answer (a fault comes with 500).
    int Send(const std::string& envelope);
    int Status() const { return status_; }
    const std::string& Answer() const { return answer_; }
    const std::u16string& Error() const { return error_; }
    // How many requests the last Send made (1, or 2 after a challenge).
    int Attempts() const { return attempts_; }

private:
    int status_ = 0, attempts_ = 0;
    std::string answer_;
    std::u16string error_;
};

// A SOAP answer: its document, the Fault element and the RPC result element (the
// first element inside the first element of the body).
class XE_PORT_SOAP_API SoapReader {
public:
    // 1 when the text is a SOAP envelope with a body, 0 when it is XML but no
    // envelope, -1 when it is not XML (Error()).
    int Load(const std::string& bytes);
    IXMLDOMDocument2* Document() const { return document_.get(); }
    IXMLDOMNode* Fault() const { return fault_.get(); }
    IXMLDOMNode* RpcResult() const { return result_.get(); }
    const std::u16string& Error() const { return error_; }

private:
    ComPtr<IXMLDOMDocument2> document_;
    ComPtr<IXMLDOMNode> fault_, result_;
    std::u16string error_;
};

} // namespace xeport::soap
