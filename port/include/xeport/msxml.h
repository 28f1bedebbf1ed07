// The XML DOM interfaces of the MSXML document, with their Windows identifiers
// and slot order. Only the interfaces live here (the identifiers are inline), so
// a client reaches documents through COM alone: it creates one by class
// identifier (CLSID_DOMDocument30, served by the XePortMsxml module) and never
// links the module that implements them.
//
// Failures are HRESULTs; the thread's error information (xeport/errorinfo.h)
// carries the text. Methods that find nothing answer S_FALSE with a null result.
#pragma once

#include "xeport/errorinfo.h"
#include "xeport/oleauto.h"

// The three leading integers and eight trailing bytes fill GUID's fields in order. Being inline,
// the constant may be defined in this header and included by many source files without duplicate
// definitions, and no source file has to define it. The final semicolon is left to the line that
// uses the macro.
#define XE_MSXML_GUID(name, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
    inline const GUID name = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}}
// Varies only the first field over a shared tail: 0x2933BF80 gives
// {2933BF80-7B36-11D2-B20E-00C04F983E60}.
#define XE_MSXML_DOMGUID(name, d1) \
    XE_MSXML_GUID(name, d1, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60)

// QueryInterface compares these by value, so a changed digit makes the interface unreachable for
// clients built with the other value. The numbers have gaps (BF83 is followed by BF85, BF86 by
// BF95), so an identifier can't be derived by counting on from its neighbour.
XE_MSXML_DOMGUID(IID_IXMLDOMNode, 0x2933BF80);
XE_MSXML_DOMGUID(IID_IXMLDOMDocument, 0x2933BF81);
XE_MSXML_DOMGUID(IID_IXMLDOMNodeList, 0x2933BF82);
XE_MSXML_DOMGUID(IID_IXMLDOMNamedNodeMap, 0x2933BF83);
XE_MSXML_DOMGUID(IID_IXMLDOMAttribute, 0x2933BF85);
XE_MSXML_DOMGUID(IID_IXMLDOMElement, 0x2933BF86);
XE_MSXML_DOMGUID(IID_IXMLDOMDocument2, 0x2933BF95);
// This identifier and the parse error's do not share the tail of the DOM family, so they are
// spelled out in full.
XE_MSXML_GUID(IID_IXMLDOMSelection, 0xAA634FC7, 0x5888, 0x44A7, 0xA2, 0x57, 0x3A, 0x47, 0x15, 0x0D,
              0x3A, 0x0E);
XE_MSXML_GUID(IID_IXMLDOMParseError, 0x3EFAA426, 0x272F, 0x11D2, 0x83, 0x6F, 0x00, 0x00, 0xF8, 0x7A,
              0x77, 0x82);
// "Msxml2.DOMDocument.3.0" and the version-independent "Msxml2.DOMDocument".
XE_MSXML_GUID(CLSID_DOMDocument30, 0xF5078F32, 0xC551, 0x11D3, 0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F,
              0xE2, 0x21);
// A different identifier from CLSID_DOMDocument30, so a server has to register both: a class
// object registered under one is not found under the other.
XE_MSXML_GUID(CLSID_DOMDocument, 0xF6D90F11, 0x9C73, 0x11D3, 0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99,
              0x0B, 0xB4);

// The numbers are part of the interface, since createNode accepts them in a VARIANT as well as
// get_nodeType returning them. Values 1 to 12 are the W3C DOM node types; 0 stands for no valid
// type.
typedef enum tagDOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
} DOMNodeType;

// Needed because the interfaces name each other in pointers: IXMLDOMNode hands out an
// IXMLDOMDocument, which itself derives from IXMLDOMNode.
class IXMLDOMNode;
class IXMLDOMNodeList;
class IXMLDOMNamedNodeMap;
class IXMLDOMDocument;
class IXMLDOMParseError;
class IXMLDOMElement;
class IXMLDOMAttribute;

// Declaration order is the binary contract: callers reach a method by its slot. IUnknown takes
// slots 0 to 2 and IDispatch 3 to 6, so get_nodeName is slot 7, and the 36 methods here end at
// slot 42. Adding, removing or moving one shifts every interface derived from this one.
class IXMLDOMNode : public IDispatch {
public:
    STDMETHOD(get_nodeName)(BSTR* name) PURE; // with the prefix
    STDMETHOD(get_nodeValue)(VARIANT* value) PURE; // VT_NULL for elements and the document
    STDMETHOD(put_nodeValue)(VARIANT value) PURE;
    STDMETHOD(get_nodeType)(DOMNodeType* type) PURE;
    // As COM requires, an interface pointer handed out carries a reference that the caller
    // releases. S_FALSE passes SUCCEEDED, so test the pointer too before using it, for instance
    // when walking up past the topmost node.
    STDMETHOD(get_parentNode)(IXMLDOMNode** parent) PURE;
    STDMETHOD(get_childNodes)(IXMLDOMNodeList** children) PURE;
    STDMETHOD(get_firstChild)(IXMLDOMNode** child) PURE;
    STDMETHOD(get_lastChild)(IXMLDOMNode** child) PURE;
    STDMETHOD(get_previousSibling)(IXMLDOMNode** node) PURE;
    STDMETHOD(get_nextSibling)(IXMLDOMNode** node) PURE;
    STDMETHOD(get_attributes)(IXMLDOMNamedNodeMap** attributes) PURE;
    STDMETHOD(insertBefore)(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** out) PURE;
    STDMETHOD(replaceChild)(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** out) PURE;
    STDMETHOD(removeChild)(IXMLDOMNode* child, IXMLDOMNode** out) PURE;
    STDMETHOD(appendChild)(IXMLDOMNode* newChild, IXMLDOMNode** out) PURE;
    // VARIANT_TRUE is -1, not 1, so compare the answer with VARIANT_FALSE rather than with TRUE.
    STDMETHOD(hasChildNodes)(VARIANT_BOOL* has) PURE;
    STDMETHOD(get_ownerDocument)(IXMLDOMDocument** document) PURE;
    STDMETHOD(cloneNode)(VARIANT_BOOL deep, IXMLDOMNode** clone) PURE;
    STDMETHOD(get_nodeTypeString)(BSTR* text) PURE;
    STDMETHOD(get_text)(BSTR* text) PURE; // the node's and all descendants' text
    STDMETHOD(put_text)(BSTR text) PURE;
    STDMETHOD(get_specified)(VARIANT_BOOL* specified) PURE;
    STDMETHOD(get_definition)(IXMLDOMNode** node) PURE;
    STDMETHOD(get_nodeTypedValue)(VARIANT* value) PURE;
    STDMETHOD(put_nodeTypedValue)(VARIANT value) PURE;
    STDMETHOD(get_dataType)(VARIANT* type) PURE;
    STDMETHOD(put_dataType)(BSTR type) PURE;
    STDMETHOD(get_xml)(BSTR* xml) PURE;
    STDMETHOD(transformNode)(IXMLDOMNode* stylesheet, BSTR* out) PURE;
    // In XPath a name without a prefix matches only nodes in no namespace. To select elements
    // under a default namespace, bind a prefix through IXMLDOMDocument2::setProperty, as in
    // "xmlns:p='uri'", and write p:item.
    STDMETHOD(selectNodes)(BSTR expression, IXMLDOMNodeList** list) PURE;
    STDMETHOD(selectSingleNode)(BSTR expression, IXMLDOMNode** node) PURE;
    STDMETHOD(get_parsed)(VARIANT_BOOL* parsed) PURE;
    STDMETHOD(get_namespaceURI)(BSTR* uri) PURE;
    STDMETHOD(get_prefix)(BSTR* prefix) PURE;
    // The name without its prefix: for p:item the node name is p:item, the prefix p and the base
    // name item.
    STDMETHOD(get_baseName)(BSTR* name) PURE;
    STDMETHOD(transformNodeToObject)(IXMLDOMNode* stylesheet, VARIANT out) PURE;
};

class IXMLDOMNodeList : public IDispatch {
public:
    STDMETHOD(get_item)(LONG index, IXMLDOMNode** node) PURE; // S_FALSE and null outside
    STDMETHOD(get_length)(LONG* length) PURE;
    // Advances a position kept in the list object itself, so two loops over the same list pointer
    // disturb each other; reset goes back to before the first node.
    STDMETHOD(nextNode)(IXMLDOMNode** node) PURE;
    STDMETHOD(reset)() PURE;
    // The double underscore is right: the property is called _newEnum. The caller queries the
    // result for IEnumVARIANT.
    STDMETHOD(get__newEnum)(IUnknown** unknown) PURE;
};

// Resembles IXMLDOMNodeList but is laid out differently: get_item is slot 10 here and slot 7
// there, so a pointer to one must never be cast to the other.
class IXMLDOMNamedNodeMap : public IDispatch {
public:
    STDMETHOD(getNamedItem)(BSTR name, IXMLDOMNode** node) PURE;
    STDMETHOD(setNamedItem)(IXMLDOMNode* node, IXMLDOMNode** out) PURE;
    STDMETHOD(removeNamedItem)(BSTR name, IXMLDOMNode** out) PURE;
    STDMETHOD(get_item)(LONG index, IXMLDOMNode** node) PURE;
    STDMETHOD(get_length)(LONG* length) PURE;
    // Looks up by local name and namespace, so it doesn't depend on which prefix the document's
    // author chose.
    STDMETHOD(getQualifiedItem)(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** node) PURE;
    STDMETHOD(removeQualifiedItem)(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** out) PURE;
    STDMETHOD(nextNode)(IXMLDOMNode** node) PURE;
    STDMETHOD(reset)() PURE;
    STDMETHOD(get__newEnum)(IUnknown** unknown) PURE;
};

// Usable wherever a node list is expected; its own methods start at slot 12, after the five
// inherited from the list.
class IXMLDOMSelection : public IXMLDOMNodeList {
public:
    STDMETHOD(get_expr)(BSTR* expression) PURE;
    STDMETHOD(put_expr)(BSTR expression) PURE; // selects again from the same context
    STDMETHOD(get_context)(IXMLDOMNode** node) PURE;
    // putref_ marks a property set to an object reference, where put_ takes a value.
    STDMETHOD(putref_context)(IXMLDOMNode* node) PURE;
    // Gives the node that nextNode would, but leaves the position where it is.
    STDMETHOD(peekNode)(IXMLDOMNode** node) PURE;
    // S_OK and the node when the expression, evaluated from the context, selects
    // it; S_FALSE and null otherwise.
    STDMETHOD(matches)(IXMLDOMNode* node, IXMLDOMNode** match) PURE;
    STDMETHOD(removeNext)(IXMLDOMNode** node) PURE;
    STDMETHOD(removeAll)() PURE;
    STDMETHOD(clone)(IXMLDOMSelection** copy) PURE;
    STDMETHOD(getProperty)(BSTR name, VARIANT* value) PURE;
    STDMETHOD(setProperty)(BSTR name, VARIANT value) PURE;
};

// Obtained from get_parseError or validate; it explains a refused document by reason and position.
class IXMLDOMParseError : public IDispatch {
public:
    STDMETHOD(get_errorCode)(LONG* code) PURE; // 0 after a successful load
    STDMETHOD(get_url)(BSTR* url) PURE;
    STDMETHOD(get_reason)(BSTR* reason) PURE;
    STDMETHOD(get_srcText)(BSTR* text) PURE;
    STDMETHOD(get_line)(LONG* line) PURE;
    STDMETHOD(get_linepos)(LONG* position) PURE;
    STDMETHOD(get_filepos)(LONG* position) PURE;
};

// An element pointer converts to IXMLDOMNode implicitly, but the way back goes through
// QueryInterface with IID_IXMLDOMElement. Its own methods start at slot 43.
class IXMLDOMElement : public IXMLDOMNode {
public:
    STDMETHOD(get_tagName)(BSTR* name) PURE;
    STDMETHOD(getAttribute)(BSTR name, VARIANT* value) PURE; // VT_NULL when missing
    STDMETHOD(setAttribute)(BSTR name, VARIANT value) PURE;
    STDMETHOD(removeAttribute)(BSTR name) PURE;
    STDMETHOD(getAttributeNode)(BSTR name, IXMLDOMAttribute** attribute) PURE;
    STDMETHOD(setAttributeNode)(IXMLDOMAttribute* attribute, IXMLDOMAttribute** out) PURE;
    STDMETHOD(removeAttributeNode)(IXMLDOMAttribute* attribute, IXMLDOMAttribute** out) PURE;
    STDMETHOD(getElementsByTagName)(BSTR name, IXMLDOMNodeList** list) PURE;
    STDMETHOD(normalize)() PURE;
};

// Although it is a node, an attribute is reached through get_attributes or getAttributeNode, as
// the DOM does not count attributes among an element's children.
class IXMLDOMAttribute : public IXMLDOMNode {
public:
    STDMETHOD(get_name)(BSTR* name) PURE;
    STDMETHOD(get_value)(VARIANT* value) PURE;
    STDMETHOD(put_value)(VARIANT value) PURE;
};

// The document is itself a node, the parent of the root element that get_documentElement gives.
// Its 33 own methods fill slots 43 to 75.
class IXMLDOMDocument : public IXMLDOMNode {
public:
    STDMETHOD(get_doctype)(IXMLDOMNode** doctype) PURE;
    STDMETHOD(get_implementation)(IDispatch** implementation) PURE;
    STDMETHOD(get_documentElement)(IXMLDOMElement** element) PURE;
    STDMETHOD(putref_documentElement)(IXMLDOMElement* element) PURE;
    // As with the other create methods, the new node belongs to this document but has no place in
    // the tree until it is inserted, for example with appendChild.
    STDMETHOD(createElement)(BSTR tagName, IXMLDOMElement** element) PURE;
    STDMETHOD(createDocumentFragment)(IXMLDOMNode** fragment) PURE;
    STDMETHOD(createTextNode)(BSTR data, IXMLDOMNode** text) PURE;
    STDMETHOD(createComment)(BSTR data, IXMLDOMNode** comment) PURE;
    STDMETHOD(createCDATASection)(BSTR data, IXMLDOMNode** cdata) PURE;
    STDMETHOD(createProcessingInstruction)(BSTR target, BSTR data, IXMLDOMNode** pi) PURE;
    STDMETHOD(createAttribute)(BSTR name, IXMLDOMAttribute** attribute) PURE;
    STDMETHOD(createEntityReference)(BSTR name, IXMLDOMNode** reference) PURE;
    STDMETHOD(getElementsByTagName)(BSTR tagName, IXMLDOMNodeList** list) PURE;
    // type: a number (VT_I4 and friends) or a type name ("element", "attribute",
    // "text", "cdatasection", "comment", "processinginstruction",
    // "documentfragment"); name may be "prefix:local".
    STDMETHOD(createNode)(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) PURE;
    STDMETHOD(nodeFromID)(BSTR id, IXMLDOMNode** node) PURE;
    // Takes a source to read from, whereas loadXML takes the markup itself. Check successful as
    // well as the HRESULT; get_parseError tells why a document was refused.
    STDMETHOD(load)(VARIANT source, VARIANT_BOOL* successful) PURE;
    STDMETHOD(get_readyState)(LONG* state) PURE;
    STDMETHOD(get_parseError)(IXMLDOMParseError** error) PURE;
    STDMETHOD(get_url)(BSTR* url) PURE;
    // This and the validateOnParse, resolveExternals and preserveWhiteSpace options govern how a
    // document is loaded, so set them before load or loadXML.
    STDMETHOD(get_async)(VARIANT_BOOL* async) PURE;
    STDMETHOD(put_async)(VARIANT_BOOL async) PURE;
    STDMETHOD(abort)() PURE;
    STDMETHOD(loadXML)(BSTR text, VARIANT_BOOL* successful) PURE;
    STDMETHOD(save)(VARIANT destination) PURE;
    STDMETHOD(get_validateOnParse)(VARIANT_BOOL* on) PURE;
    STDMETHOD(put_validateOnParse)(VARIANT_BOOL on) PURE;
    STDMETHOD(get_resolveExternals)(VARIANT_BOOL* on) PURE;
    STDMETHOD(put_resolveExternals)(VARIANT_BOOL on) PURE;
    STDMETHOD(get_preserveWhiteSpace)(VARIANT_BOOL* on) PURE;
    STDMETHOD(put_preserveWhiteSpace)(VARIANT_BOOL on) PURE;
    STDMETHOD(put_onreadystatechange)(VARIANT handler) PURE;
    STDMETHOD(put_ondataavailable)(VARIANT handler) PURE;
    STDMETHOD(put_ontransformnode)(VARIANT handler) PURE;
};

// Continues at slot 76, leaving every IXMLDOMDocument slot where it was, so clients of the older
// interface can use the same object.
class IXMLDOMDocument2 : public IXMLDOMDocument {
public:
    STDMETHOD(get_namespaces)(IDispatch** namespaces) PURE;
    STDMETHOD(get_schemas)(VARIANT* schemas) PURE;
    STDMETHOD(putref_schemas)(VARIANT schemas) PURE;
    STDMETHOD(validate)(IXMLDOMParseError** error) PURE;
    // "SelectionLanguage" ("XPath"; "XSLPattern" is taken and read as XPath) and
    // "SelectionNamespaces" ("xmlns:p='uri' ..."); other names E_INVALIDARG.
    STDMETHOD(setProperty)(BSTR name, VARIANT value) PURE;
    STDMETHOD(getProperty)(BSTR name, VARIANT* value) PURE;
};

namespace xeport {
// Registers the document classes in process (CoRegisterClassObject), once;
// DllRegisterServer of the module writes the registry entries instead.
using MsxmlRegisterFn = HRESULT (*)();
} // namespace xeport
