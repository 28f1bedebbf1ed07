// The document, node, list, map and selection objects over libxml2's tree.
//
// Ownership: a Document owns every libxml2 node it ever held. Nodes that leave
// the tree (removeChild, replaceChild, put_text, new nodes not yet inserted) are
// kept as orphans and freed when no wrapper or list can still reach them, at the
// latest with the document; a wrapper object is cached in the node's _private
// field, so one node always answers as the same COM object (COM identity), and it
// holds a reference on its Document, so nodes never outlive their tree.
// libxml2's text merging is never used: nodes are linked by hand, so no node a
// wrapper holds is freed behind its back.
#pragma once

#include "xeport/msxml.h"

#include <libxml/tree.h>

#include <atomic>
#include <string>
#include <unordered_set>
#include <vector>

namespace xeport::msxml {

// Puts the MSXML COM interfaces on top of libxml2's tree and declares what the implementation
// files share. A client call on a Node or a Document lands in a member written by the node macro,
// which takes a NodeRef from Ref() and passes it to a function in ops, so one body of code serves
// both classes. In the other direction, a client's interface pointer goes through Unwrap before
// its xmlNode is used, and an xmlNode goes out through Node::Wrap. Lists, maps and selections
// appear here only as factory functions. They hold bare node pointers between calls, so each keeps
// a view open on its Document.
class Document;

// Private interface: the object behind any of our node interfaces.
inline const IID IID_XeDomNodeImpl = {0x7d1c3e01, 0x5b2a, 0x4f11,
                                      {0x9a, 0x10, 0x4b, 0x65, 0x73, 0x74, 0x72, 0x6f}};

// A borrowed pair: it counts no reference, so it is good only while something else keeps the
// Document alive, as the object behind the call does for the length of that call. For a Document,
// node is the xmlDoc itself under a cast, so code that receives a NodeRef must look at node->type
// before it reads fields that only real nodes have, such as ns, content or properties.
struct NodeRef {
    Document* doc = nullptr;
    xmlNode* node = nullptr;
};

// Texts and errors.
std::string ToUtf8(const OLECHAR* text, size_t length);
// Takes the length from the BSTR's own prefix, so embedded null characters count as text. A null
// BSTR has length 0, which means the other overload can be called with a null pointer and must not
// read from it then.
inline std::string ToUtf8(BSTR text) { return ToUtf8(text, SysStringLen(text)); }
// The length is in bytes of UTF-8, not in characters: "é" is 2 bytes here and one char16_t in the
// result.
std::u16string FromUtf8(const char* text, size_t length);
// The result belongs to the caller, who hands it on through an out parameter or frees it with
// SysFreeString.
BSTR MakeBstr(const std::string& utf8);
// Overload for libxml2's own strings, which are UTF-8 held as unsigned bytes. The BSTR is a
// separate allocation, so the caller never frees libxml2's memory through it.
BSTR MakeBstr(const xmlChar* utf8);
// Gives back an HRESULT so that a method can end with "return Fail(...)". The text is a UTF-16
// literal, for messages known in advance.
HRESULT Fail(HRESULT hr, const char16_t* text);
// For messages put together at run time. EvalXPath uses it to join libxml2's reason, which is
// UTF-8, with the expression that failed.
HRESULT FailUtf8(HRESULT hr, const std::string& text);
// Quiets libxml2's default error output on this thread.
void QuietLibxml();

// The node behind a client's interface pointer (null when it is not ours).
bool Unwrap(IUnknown* unknown, NodeRef* out);

// Every IXMLDOMNode member of a node or document, on (doc, node).
namespace ops {
// Also answers get_tagName of elements and get_name of attributes, so a change here shows in all
// three.
HRESULT nodeName(const NodeRef& r, BSTR* out);
// Also stands behind get_value of attributes, so both interfaces give the same value for one node.
HRESULT nodeValue(const NodeRef& r, VARIANT* out);
// Also stands behind put_value of attributes. The VARIANT is an input: by COM's rules its contents
// stay the caller's and must not be cleared here.
HRESULT putNodeValue(const NodeRef& r, VARIANT v);
HRESULT nodeType(const NodeRef& r, DOMNodeType* out);
HRESULT parentNode(const NodeRef& r, IXMLDOMNode** out);
HRESULT childNodes(const NodeRef& r, IXMLDOMNodeList** out);
HRESULT firstChild(const NodeRef& r, IXMLDOMNode** out);
HRESULT lastChild(const NodeRef& r, IXMLDOMNode** out);
HRESULT previousSibling(const NodeRef& r, IXMLDOMNode** out);
HRESULT nextSibling(const NodeRef& r, IXMLDOMNode** out);
HRESULT attributes(const NodeRef& r, IXMLDOMNamedNodeMap** out);
// The reference node comes as a VARIANT, not as an interface pointer, so its type has to be
// examined before anything is unwrapped from it.
HRESULT insertBefore(const NodeRef& r, IXMLDOMNode* child, VARIANT ref, IXMLDOMNode** out);
HRESULT replaceChild(const NodeRef& r, IXMLDOMNode* child, IXMLDOMNode* old, IXMLDOMNode** out);
HRESULT removeChild(const NodeRef& r, IXMLDOMNode* child, IXMLDOMNode** out);
HRESULT appendChild(const NodeRef& r, IXMLDOMNode* child, IXMLDOMNode** out);
HRESULT hasChildNodes(const NodeRef& r, VARIANT_BOOL* out);
HRESULT ownerDocument(const NodeRef& r, IXMLDOMDocument** out);
HRESULT cloneNode(const NodeRef& r, VARIANT_BOOL deep, IXMLDOMNode** out);
HRESULT nodeTypeString(const NodeRef& r, BSTR* out);
// get_nodeTypedValue marks its VARIANT as VT_BSTR first and then passes the address of bstrVal
// here. What is left in *out must therefore be null or a BSTR that VariantClear can free, whatever
// the node type.
HRESULT text(const NodeRef& r, BSTR* out);
HRESULT putText(const NodeRef& r, BSTR text);
HRESULT xml(const NodeRef& r, BSTR* out);
HRESULT selectNodes(const NodeRef& r, BSTR expr, IXMLDOMNodeList** out);
HRESULT selectSingleNode(const NodeRef& r, BSTR expr, IXMLDOMNode** out);
HRESULT namespaceURI(const NodeRef& r, BSTR* out);
HRESULT prefix(const NodeRef& r, BSTR* out);
HRESULT baseName(const NodeRef& r, BSTR* out);
// Nodes and lists share this name table, so an id given here has to mean the same thing to both.
// The Invoke of the lists compares against the number for "length" directly; if the numbering
// changes, that test must change with it.
HRESULT dispNames(LPOLESTR* names, UINT count, DISPID* ids);
// Has no parameters for exception details or the index of a bad argument. The macro drops both, so
// a late bound caller learns of a failure from the HRESULT alone.
HRESULT dispInvoke(const NodeRef& r, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);
} // namespace ops

// The IXMLDOMNode members, forwarded to ops:: on Ref().
#define XE_MSXML_NODE_MEMBERS                                                                   \
    HRESULT GetTypeInfoCount(UINT* n) override {                                                \
        if (!n)                                                                                 \
            return E_POINTER;                                                                   \
        *n = 0;                                                                                 \
        return S_OK;                                                                            \
    }                                                                                           \
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** p) override {                                   \
        if (p)                                                                                  \
            *p = nullptr;                                                                       \
        return E_NOTIMPL;                                                                       \
    }                                                                                           \
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {   \
        return ops::dispNames(names, count, ids);                                               \
    }                                                                                           \
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,   \
                   EXCEPINFO*, UINT*) override {                                                \
        return ops::dispInvoke(Ref(), id, flags, params, result);                               \
    }                                                                                           \
    HRESULT get_nodeName(BSTR* p) override { return ops::nodeName(Ref(), p); }                  \
    HRESULT get_nodeValue(VARIANT* p) override { return ops::nodeValue(Ref(), p); }             \
    HRESULT put_nodeValue(VARIANT v) override { return ops::putNodeValue(Ref(), v); }           \
    HRESULT get_nodeType(DOMNodeType* p) override { return ops::nodeType(Ref(), p); }           \
    HRESULT get_parentNode(IXMLDOMNode** p) override { return ops::parentNode(Ref(), p); }      \
    HRESULT get_childNodes(IXMLDOMNodeList** p) override { return ops::childNodes(Ref(), p); }  \
    HRESULT get_firstChild(IXMLDOMNode** p) override { return ops::firstChild(Ref(), p); }      \
    HRESULT get_lastChild(IXMLDOMNode** p) override { return ops::lastChild(Ref(), p); }        \
    HRESULT get_previousSibling(IXMLDOMNode** p) override {                                     \
        return ops::previousSibling(Ref(), p);                                                  \
    }                                                                                           \
    HRESULT get_nextSibling(IXMLDOMNode** p) override { return ops::nextSibling(Ref(), p); }    \
    HRESULT get_attributes(IXMLDOMNamedNodeMap** p) override {                                  \
        return ops::attributes(Ref(), p);                                                       \
    }                                                                                           \
    HRESULT insertBefore(IXMLDOMNode* c, VARIANT r, IXMLDOMNode** p) override {                 \
        return ops::insertBefore(Ref(), c, r, p);                                               \
    }                                                                                           \
    HRESULT replaceChild(IXMLDOMNode* c, IXMLDOMNode* o, IXMLDOMNode** p) override {            \
        return ops::replaceChild(Ref(), c, o, p);                                               \
    }                                                                                           \
    HRESULT removeChild(IXMLDOMNode* c, IXMLDOMNode** p) override {                             \
        return ops::removeChild(Ref(), c, p);                                                   \
    }                                                                                           \
    HRESULT appendChild(IXMLDOMNode* c, IXMLDOMNode** p) override {                             \
        return ops::appendChild(Ref(), c, p);                                                   \
    }                                                                                           \
    HRESULT hasChildNodes(VARIANT_BOOL* p) override { return ops::hasChildNodes(Ref(), p); }    \
    HRESULT get_ownerDocument(IXMLDOMDocument** p) override {                                   \
        return ops::ownerDocument(Ref(), p);                                                    \
    }                                                                                           \
    HRESULT cloneNode(VARIANT_BOOL d, IXMLDOMNode** p) override {                               \
        return ops::cloneNode(Ref(), d, p);                                                     \
    }                                                                                           \
    HRESULT get_nodeTypeString(BSTR* p) override { return ops::nodeTypeString(Ref(), p); }      \
    HRESULT get_text(BSTR* p) override { return ops::text(Ref(), p); }                          \
    HRESULT put_text(BSTR t) override { return ops::putText(Ref(), t); }                        \
    HRESULT get_specified(VARIANT_BOOL* p) override {                                           \
        if (!p)                                                                                 \
            return E_POINTER;                                                                   \
        *p = VARIANT_TRUE;                                                                      \
        return S_OK;                                                                            \
    }                                                                                           \
    HRESULT get_definition(IXMLDOMNode** p) override {                                          \
        if (!p)                                                                                 \
            return E_POINTER;                                                                   \
        *p = nullptr;                                                                           \
        return S_FALSE;                                                                         \
    }                                                                                           \
    HRESULT get_nodeTypedValue(VARIANT* p) override {                                           \
        if (!p)                                                                                 \
            return E_POINTER;                                                                   \
        VariantInit(p);                                                                         \
        p->vt = VT_BSTR;                                                                        \
        return ops::text(Ref(), &p->bstrVal);                                                   \
    }                                                                                           \
    HRESULT put_nodeTypedValue(VARIANT) override {                                              \
        return Fail(E_NOTIMPL, u"Typed values are not supported.");                             \
    }                                                                                           \
    HRESULT get_dataType(VARIANT* p) override {                                                 \
        if (!p)                                                                                 \
            return E_POINTER;                                                                   \
        VariantInit(p);                                                                         \
        p->vt = VT_NULL;                                                                        \
        return S_FALSE;                                                                         \
    }                                                                                           \
    HRESULT put_dataType(BSTR) override {                                                       \
        return Fail(E_NOTIMPL, u"Typed values are not supported.");                             \
    }                                                                                           \
    HRESULT get_xml(BSTR* p) override { return ops::xml(Ref(), p); }                            \
    HRESULT transformNode(IXMLDOMNode*, BSTR* p) override {                                     \
        if (p)                                                                                  \
            *p = nullptr;                                                                       \
        return Fail(E_NOTIMPL, u"Style sheets are not supported.");                             \
    }                                                                                           \
    HRESULT selectNodes(BSTR e, IXMLDOMNodeList** p) override {                                 \
        return ops::selectNodes(Ref(), e, p);                                                   \
    }                                                                                           \
    HRESULT selectSingleNode(BSTR e, IXMLDOMNode** p) override {                                \
        return ops::selectSingleNode(Ref(), e, p);                                              \
    }                                                                                           \
    HRESULT get_parsed(VARIANT_BOOL* p) override {                                              \
        if (!p)                                                                                 \
            return E_POINTER;                                                                   \
        *p = VARIANT_TRUE;                                                                      \
        return S_OK;                                                                            \
    }                                                                                           \
    HRESULT get_namespaceURI(BSTR* p) override { return ops::namespaceURI(Ref(), p); }          \
    HRESULT get_prefix(BSTR* p) override { return ops::prefix(Ref(), p); }                      \
    HRESULT get_baseName(BSTR* p) override { return ops::baseName(Ref(), p); }                  \
    HRESULT transformNodeToObject(IXMLDOMNode*, VARIANT) override {                             \
        return Fail(E_NOTIMPL, u"Style sheets are not supported.");                             \
    }

// One node of a tree: element, attribute, text, comment, ... (the document itself
// is the Document object). Answers IXMLDOMElement for elements and
// IXMLDOMAttribute for attributes; IUnknown and IXMLDOMNode are always the
// IXMLDOMElement part.
class Node final : public IXMLDOMElement, public IXMLDOMAttribute {
public:
    // Clients should get a Node by this path only, because a second object for the same xmlNode
    // would break the rule of one identity per node. The caller must release the result or pass it
    // on.
    static IXMLDOMNode* Wrap(Document* doc, xmlNode* node); // a new reference
    NodeRef Ref() const { return {doc_, node_}; }

    // IXMLDOMNode is a base twice, once through each interface, so a direct cast of this to
    // IXMLDOMNode or IUnknown is ambiguous and does not compile. Each answer has to name the part
    // it goes through, and IUnknown must go through the same one every time, since COM compares
    // those pointers to decide identity.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    // One override serves both base interfaces, so a reference taken through the element part may
    // be released through the attribute part.
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    XE_MSXML_NODE_MEMBERS

    // IXMLDOMElement
    HRESULT get_tagName(BSTR* p) override { return ops::nodeName(Ref(), p); }
    // Every Node has these element members whatever its kind, since there is one class for all of
    // them. They make sense only where node_ is an element, because other libxml2 node types lack
    // the attribute list.
    HRESULT getAttribute(BSTR name, VARIANT* value) override;
    HRESULT setAttribute(BSTR name, VARIANT value) override;
    HRESULT removeAttribute(BSTR name) override;
    HRESULT getAttributeNode(BSTR name, IXMLDOMAttribute** out) override;
    HRESULT setAttributeNode(IXMLDOMAttribute* attr, IXMLDOMAttribute** out) override;
    HRESULT removeAttributeNode(IXMLDOMAttribute* attr, IXMLDOMAttribute** out) override;
    HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** out) override;
    // Fails openly instead of returning S_OK, so a caller knows that neighbouring text nodes were
    // not merged.
    HRESULT normalize() override { return Fail(E_NOTIMPL, u"normalize is not supported."); }
    // IXMLDOMAttribute
    HRESULT get_name(BSTR* p) override { return ops::nodeName(Ref(), p); }
    // The name and value members carry no check for an attribute; they pass any node on to ops,
    // which has to deal with its type.
    HRESULT get_value(VARIANT* p) override { return ops::nodeValue(Ref(), p); }
    HRESULT put_value(VARIANT v) override { return ops::putNodeValue(Ref(), v); }

private:
    // Constructor and destructor are private, so a Node cannot be made on the stack or deleted
    // from outside: Wrap creates it and the count in refs_ ends it.
    Node(Document* doc, xmlNode* node);
    ~Node();
    // Starts at 1: the first reference belongs to whoever caused the object to be created, so no
    // AddRef follows construction.
    std::atomic<ULONG> refs_{1};
    // A raw pointer, so the reference that keeps the Document alive is counted by hand and must be
    // given back exactly once, after the last use of node_.
    Document* doc_;
    // Not owned. The Document frees it, so nothing in this class may call xmlFreeNode on it.
    xmlNode* node_;
};

// Plain data about one parse, with the reason in UTF-8. NewParseError copies it, so an error
// object in a client's hands keeps its values when the Document parses something else.
struct ParseErrorInfo {
    LONG code = 0;
    std::string reason;
    LONG line = 0;
    LONG linepos = 0;
};

class Document final : public IXMLDOMDocument2 {
public:
    Document();
    // The cast works because xmlDoc and xmlNode begin with the same fields: _private, type, name,
    // children, last, parent, next, prev and doc. Nothing after those may be read through the
    // result. doc_ is read anew at each call, so a NodeRef kept while doc_ changes still names the
    // former tree.
    NodeRef Ref() const { return {const_cast<Document*>(this), reinterpret_cast<xmlNode*>(doc_)}; }
    // The tree in use now. A node held by an old list can lie in another one, so compare with
    // node->doc where that matters.
    xmlDoc* Doc() const { return doc_; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    XE_MSXML_NODE_MEMBERS

    HRESULT get_doctype(IXMLDOMNode** p) override;
    HRESULT get_implementation(IDispatch** p) override;
    HRESULT get_documentElement(IXMLDOMElement** p) override;
    HRESULT putref_documentElement(IXMLDOMElement* e) override;
    // Like the other create methods, this gives a node that belongs to the document but has no
    // place in its tree until the client inserts it.
    HRESULT createElement(BSTR name, IXMLDOMElement** p) override;
    HRESULT createDocumentFragment(IXMLDOMNode** p) override;
    HRESULT createTextNode(BSTR data, IXMLDOMNode** p) override;
    HRESULT createComment(BSTR data, IXMLDOMNode** p) override;
    HRESULT createCDATASection(BSTR data, IXMLDOMNode** p) override;
    HRESULT createProcessingInstruction(BSTR target, BSTR data, IXMLDOMNode** p) override;
    HRESULT createAttribute(BSTR name, IXMLDOMAttribute** p) override;
    HRESULT createEntityReference(BSTR name, IXMLDOMNode** p) override;
    HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** p) override;
    HRESULT createNode(VARIANT type, BSTR name, BSTR uri, IXMLDOMNode** p) override;
    HRESULT nodeFromID(BSTR id, IXMLDOMNode** p) override;
    HRESULT load(VARIANT source, VARIANT_BOOL* ok) override;
    HRESULT get_readyState(LONG* p) override;
    HRESULT get_parseError(IXMLDOMParseError** p) override;
    HRESULT get_url(BSTR* p) override;
    HRESULT get_async(VARIANT_BOOL* p) override;
    HRESULT put_async(VARIANT_BOOL v) override;
    // Succeeds without doing anything, so it does not stop or undo a load.
    HRESULT abort() override { return S_OK; }
    HRESULT loadXML(BSTR text, VARIANT_BOOL* ok) override;
    HRESULT save(VARIANT destination) override;
    HRESULT get_validateOnParse(VARIANT_BOOL* p) override;
    HRESULT put_validateOnParse(VARIANT_BOOL v) override;
    HRESULT get_resolveExternals(VARIANT_BOOL* p) override;
    HRESULT put_resolveExternals(VARIANT_BOOL v) override;
    HRESULT get_preserveWhiteSpace(VARIANT_BOOL* p) override;
    HRESULT put_preserveWhiteSpace(VARIANT_BOOL v) override;
    // Accepts the handler and keeps nothing of it, here and in the next two members. No call back
    // to the client can follow, so a client finds the state through get_readyState.
    HRESULT put_onreadystatechange(VARIANT) override { return S_OK; }
    HRESULT put_ondataavailable(VARIANT) override { return S_OK; }
    HRESULT put_ontransformnode(VARIANT) override { return S_OK; }
    HRESULT get_namespaces(IDispatch** p) override;
    HRESULT get_schemas(VARIANT* p) override;
    HRESULT putref_schemas(VARIANT) override;
    HRESULT validate(IXMLDOMParseError** p) override;
    // A Selection forwards its own setProperty to this method, so properties belong to the
    // document as a whole and not to one selection.
    HRESULT setProperty(BSTR name, VARIANT value) override;
    HRESULT getProperty(BSTR name, VARIANT* value) override;

    // Tree bookkeeping.
    void AddOrphan(xmlNode* node) { orphans_.insert(node); }
    // Frees a node that has just left the tree when nothing can reach it any more.
    void Discard(xmlNode* node);
    // ListBase calls this once when a list is built and ViewClosed once when it is destroyed. The
    // two must balance: a list may point at nodes that have no wrapper, and while views_ is above
    // zero those nodes may not be freed.
    void ViewOpened() { ++views_; }
    // Must come before the list releases its reference on the Document, because that release can
    // destroy the Document.
    void ViewClosed() { --views_; }
    // A reference to the member itself, not a copy: use it at once, as EvalXPath does, and do not
    // keep it across a change of properties.
    const std::vector<std::pair<std::string, std::string>>& SelectionNamespaces() const {
        return namespaces_;
    }
    // A namespace that only an attribute refers to (created with a prefix).
    xmlNs* StrayNamespace(const std::string& uri, const std::string& prefix);

private:
    // Private, so a Document has to live on the heap and end through Release.
    ~Document();
    // Takes a tree that is no longer the current one. Wrappers and lists may still point into it,
    // so it cannot simply be freed at that moment.
    void Retire(xmlDoc* old);
    void FreeSubtree(xmlNode* node);
    // Static, so it can judge by the nodes alone and knows nothing of views_. A caller about to
    // free something has to check for open lists itself.
    static bool Reachable(xmlNode* node);

    // Counts clients, node wrappers and lists alike, so the Document may outlive the last
    // interface pointer a client holds on it.
    std::atomic<ULONG> refs_{1};
    xmlDoc* doc_;
    // Former trees. Each is a whole xmlDoc that must be freed as one, unlike the single subtrees
    // in orphans_.
    std::vector<xmlDoc*> retired_;
    // A set, so adding the same node twice leaves one entry and cannot lead to freeing it twice.
    std::unordered_set<xmlNode*> orphans_;
    // libxml2 frees an xmlNs together with the element that declares it. These are declared by no
    // element, so the document has to free them itself.
    std::vector<xmlNs*> strayNs_;
    // Number of open lists, maps and selections. It is not tied to one node: a single open list
    // holds back the freeing of orphans throughout the document.
    int views_ = 0;
    // This flag and the next three hold what a client reads back before it has set anything.
    bool preserveWhiteSpace_ = false;
    bool validateOnParse_ = true;
    bool resolveExternals_ = false;
    bool async_ = true;
    // Kept as the text the client sees. EvalXPath does not consult it and hands each expression to
    // libxml2 as XPath.
    std::u16string selectionLanguage_ = u"XSLPattern";
    // The same setting in two forms: the text to give back to a client here, and below it the
    // parsed pairs that EvalXPath registers. They must be changed together.
    std::u16string selectionNamespacesText_;
    std::vector<std::pair<std::string, std::string>> namespaces_; // prefix, uri
    ParseErrorInfo parseError_;
};

// Node lists: the live children of a node, or a fixed set of nodes.
IXMLDOMNodeList* NewChildList(Document* doc, xmlNode* parent);
// For a set that no expression made. The result answers as a node list but refuses
// IXMLDOMSelection, and it does not follow later changes to the tree.
IXMLDOMNodeList* NewFixedList(Document* doc, std::vector<xmlNode*> nodes);
// The map reads element->properties without checking the type, so the caller must pass an element
// node.
IXMLDOMNamedNodeMap* NewAttributeMap(Document* doc, xmlNode* element);
IXMLDOMParseError* NewParseError(const ParseErrorInfo& info);
// Evaluates an XPath from a context node; E_FAIL with the reason when it does not
// compile or does not give nodes.
HRESULT EvalXPath(Document* doc, xmlNode* context, const std::string& expr,
                  std::vector<xmlNode*>* out);
// out must not be null, as it is written without a check. It is set to null on failure; an
// expression that selects no nodes is a success with an empty selection.
HRESULT NewSelection(Document* doc, xmlNode* context, const std::string& expr,
                     IXMLDOMSelection** out);

// Children as the DOM shows them: none below text, comments, instructions,
// entity references and the document type.
bool HasVisibleChildren(const xmlNode* node);
// A snapshot in a vector: nodes added to the tree later do not appear in it.
std::vector<xmlNode*> ElementsByName(xmlNode* root, const std::string& qualifiedName);
// Walks over children should start here and not at node->children. In libxml2 the child of an
// entity reference is the entity's declaration, so a walk from there would leave the visible tree.
xmlNode* FirstVisibleChild(const xmlNode* node);
// Siblings need no filter of their own: once the first child may be shown, the rest of the chain
// may be too.
inline xmlNode* NextVisible(const xmlNode* node) { return node->next; }

} // namespace xeport::msxml
