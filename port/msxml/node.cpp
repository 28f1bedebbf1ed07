// Node operations shared by nodes and the document, texts, errors, tree edits.
#include "port/msxml/domimpl.h"

#include <libxml/xmlsave.h>
#include <libxml/xmlerror.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include <xeport/msxmlserver.h>

#include <xeport/utf.h>

namespace xeport::msxml {

// ---------------------------------------------------------------------------
// Texts

std::string ToUtf8(const OLECHAR* s, size_t n) {
    // Implements the DOM members over libxml2 nodes, with UTF-8 inside and UTF-16 at the COM
    // boundary. The functions in ops work on a NodeRef, a document together with one of its nodes,
    // while Node is the COM object for a single node and is found again through that node's
    // _private field. Insertions pass through Unwrap, CheckInsert and Insert; removals unlink a
    // node and hand it to the document with AddOrphan rather than free it, since callers may still
    // hold its wrapper. The text and value members read through TextOf, which checks the
    // process-wide limit before it gathers anything.
    return Utf16ToUtf8(std::u16string_view(s, n));
}

std::u16string FromUtf8(const char* p, size_t n) {
    return Utf8ToUtf16(std::string_view(p, n));
}

BSTR MakeBstr(const std::string& s) {
    std::u16string w = FromUtf8(s.data(), s.size());
    // The length is passed along, so the copy does not stop at a zero character. The result is
    // null when the allocation fails, which TextBstr and ops::xml check for.
    return SysAllocStringLen(w.data(), UINT(w.size()));
}

BSTR MakeBstr(const xmlChar* s) {
    // A std::string can not be built from a null pointer, so null takes its own branch. Callers
    // such as ops::prefix rely on this for nodes without a namespace.
    return s ? MakeBstr(std::string(reinterpret_cast<const char*>(s))) : SysAllocString(u"");
}

// Hands hr back unchanged, so a caller can record the error text and return in one statement.
HRESULT Fail(HRESULT hr, const char16_t* text) {
    SetErrorText(u"msxml", text);
    return hr;
}

HRESULT FailUtf8(HRESULT hr, const std::string& text) {
    std::u16string w = FromUtf8(text.data(), text.size());
    return Fail(hr, w.c_str());
}

namespace {
void NoGenericError(void*, const char*, ...) {}
} // namespace

// A real function that does nothing is needed here, because passing a null handler would bring
// back libxml2's default one, which prints to stderr. libxml2 keeps this setting per thread when
// built with thread support.
void QuietLibxml() { xmlSetGenericErrorFunc(nullptr, NoGenericError); }

// Tells this DOM's nodes from foreign COM objects by asking for a private interface id. On false,
// out is left untouched.
bool Unwrap(IUnknown* unknown, NodeRef* out) {
    if (!unknown)
        return false;
    NodeRef* ref = nullptr;
    // What comes back under this id is not a COM pointer but a NodeRef allocated for the caller,
    // so it is copied and deleted, not released.
    if (FAILED(unknown->QueryInterface(IID_XeDomNodeImpl, reinterpret_cast<void**>(&ref))) || !ref)
        return false;
    *out = *ref;
    delete ref;
    return true;
}

// ---------------------------------------------------------------------------
// Shapes of the tree

namespace {

const char* Str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// Types whose children the DOM does not show. An entity reference's child is the declaration
// inside the DTD, so following it would walk out of the node's own subtree; a namespace
// declaration is an xmlNs and has no children field to read.
bool IsLeafType(xmlElementType t) {
    return t == XML_TEXT_NODE || t == XML_CDATA_SECTION_NODE || t == XML_COMMENT_NODE ||
           t == XML_PI_NODE || t == XML_ENTITY_REF_NODE || t == XML_DTD_NODE ||
           t == XML_ENTITY_DECL || t == XML_ELEMENT_DECL || t == XML_ATTRIBUTE_DECL ||
           t == XML_NOTATION_NODE || t == XML_NAMESPACE_DECL;
}

bool IsDocType(xmlElementType t) {
    return t == XML_DOCUMENT_NODE || t == XML_HTML_DOCUMENT_NODE;
}

// Joins prefix and local name, which libxml2 stores apart: prefix x and name item give x:item.
// Attribute lookup and ElementsByName compare against this text, so they match by prefix as
// written and not by namespace URI.
std::string QName(const xmlNode* n) {
    std::string s;
    if (n->ns && n->ns->prefix) {
        s = Str(n->ns->prefix);
        s += ':';
    }
    s += Str(n->name);
    return s;
}

// Maps libxml2's node types to the DOM's. Types without a DOM counterpart, such as element and
// attribute declarations inside a DTD, come out as NODE_INVALID.
DOMNodeType TypeOf(const xmlNode* n) {
    switch (n->type) {
    case XML_ELEMENT_NODE: return NODE_ELEMENT;
    case XML_ATTRIBUTE_NODE: return NODE_ATTRIBUTE;
    case XML_TEXT_NODE: return NODE_TEXT;
    case XML_CDATA_SECTION_NODE: return NODE_CDATA_SECTION;
    case XML_ENTITY_REF_NODE: return NODE_ENTITY_REFERENCE;
    case XML_ENTITY_NODE:
    case XML_ENTITY_DECL: return NODE_ENTITY;
    case XML_PI_NODE: return NODE_PROCESSING_INSTRUCTION;
    case XML_COMMENT_NODE: return NODE_COMMENT;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return NODE_DOCUMENT;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: return NODE_DOCUMENT_TYPE;
    case XML_DOCUMENT_FRAG_NODE: return NODE_DOCUMENT_FRAGMENT;
    case XML_NOTATION_NODE: return NODE_NOTATION;
    default: return NODE_INVALID;
    }
}

const char16_t* TypeName(DOMNodeType t) {
    // Indexed by the DOMNodeType value, so the order must follow that enumeration: NODE_TEXT is 3
    // and names[3] is text.
    static const char16_t* const names[] = {
        u"",        u"element",     u"attribute", u"text",     u"cdatasection",
        u"entityreference", u"entity", u"processinginstruction", u"comment", u"document",
        u"documenttype", u"documentfragment", u"notation"};
    return (t >= 0 && t <= 12) ? names[t] : u"";
}

std::string TypeNameUpper(const xmlNode* n) {
    std::u16string w = TypeName(TypeOf(n));
    std::string s;
    // Subtracting 32 turns an ASCII small letter into its capital, so cdatasection becomes
    // CDATASECTION for the error texts.
    for (char16_t c : w)
        s += char(c >= 'a' && c <= 'z' ? c - 32 : c);
    return s;
}

namespace {

// 16 << 20 is 16,777,216. It is compared with UTF-8 bytes plus visited nodes, not with UTF-16
// characters. Atomic because it can be changed while other threads read texts.
std::atomic<size_t> g_textLimit{size_t(16) << 20};

// Whether the text libxml2 gathers for a node (entity references expanded) stays
// within the budget. Every node visited counts one besides its text, so a document
// that repeats large or many-noded entities is refused after bounded work.
bool TextFits(const xmlNode* n, size_t budget, size_t* bound = nullptr) {
    size_t used = 0;
    // An explicit stack replaces recursion, so a deeply nested document can not exhaust the
    // thread's stack.
    std::vector<const xmlNode*> stack{n};
    while (!stack.empty()) {
        const xmlNode* c = stack.back();
        stack.pop_back();
        // Counting the node itself also ends the walk if entities refer to each other in a circle.
        // An element holding the texts abc and de costs 1 + (1 + 3) + (1 + 2) = 8, so it passes a
        // budget of 8 and fails one of 7.
        if (++used > budget)
            return false;
        switch (c->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            if (c->content && (used += size_t(xmlStrlen(c->content))) > budget)
                return false;
            continue;
        // The declaration is walked anew for each reference, so ten references to an entity with
        // 1,000 bytes of text add more than 10,000 to the count.
        case XML_ENTITY_REF_NODE:
            // Its child is the entity's declaration, whose siblings are the DTD's.
            if (c->children)
                stack.push_back(c->children);
            continue;
        case XML_ENTITY_DECL: {
            const xmlEntity* e = reinterpret_cast<const xmlEntity*>(c);
            // The entity's raw content counts only when it has no parsed children; otherwise the
            // loop below counts the children, and adding both would charge the same text twice.
            if (!e->children && e->content && (used += size_t(xmlStrlen(e->content))) > budget)
                return false;
            break;
        }
        default: break;
        }
        // Siblings are popped in reverse order, which does not matter because only the sum is
        // used.
        for (const xmlNode* k = c->children; k; k = k->next)
            stack.push_back(k);
    }
    if (bound)
        *bound = used;
    return true;
}

// libxml2 grows the buffer of xmlNodeGetContent by a constant step, so a large text
// costs time in the square of its size. For the nodes whose text it gathers into a
// buffer the same gathering goes into one sized beforehand (the budget walk's count
// covers the text).
xmlChar* GatheredText(const xmlNode* n, size_t bound) {
    // Only the types listed here take the presized buffer. For others, such as attributes and
    // single texts, libxml2's own call does the work.
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
    case XML_ENTITY_REF_NODE: break;
    default: return xmlNodeGetContent(n);
    }
    // Keeps bound + 1 below INT_MAX for the buffer; anything larger is left to libxml2's own
    // gathering.
    if (bound >= size_t(INT_MAX) - 1)
        return xmlNodeGetContent(n);
    // The extra byte holds the terminator. With bound = 8 the buffer starts at 9 bytes, and
    // doubling is the fallback should the text need more.
    xmlBufferPtr buf = xmlBufferCreateSize(bound + 1);
    if (!buf)
        return nullptr;
    xmlBufferSetAllocationScheme(buf, XML_BUFFER_ALLOC_DOUBLEIT);
    xmlChar* text = nullptr;
    if (xmlNodeBufGetContent(buf, n) == 0)
        text = xmlBufferDetach(buf);
    // After a successful detach the text belongs to the caller, who frees it with xmlFree, and
    // this releases just the emptied buffer. Without a detach it frees the content too.
    xmlBufferFree(buf);
    return text;
}

} // namespace

// The text of a node and its descendants (libxml2 gathers it without recursion),
// refused past the text limit.
HRESULT TextOf(const xmlNode* n, std::string& out) {
    out.clear();
    // A document type counts as having no text, so its declarations are not gathered.
    if (n->type == XML_DTD_NODE)
        return S_OK;
    size_t bound = 0;
    // The check has to come before the gathering, since gathering expands entities and could
    // allocate far more than the document's own size. The limit is read once per call, so a change
    // made meanwhile affects the next text.
    if (!TextFits(n, g_textLimit.load(std::memory_order_relaxed), &bound))
        return Fail(XE_HR(0xC00CE001), u"The text of the node is larger than the text limit.");
    xmlChar* c = GatheredText(n, bound);
    // Copying into out can throw, and the text from libxml2 is a plain allocation that no
    // destructor frees, so both paths release it by hand.
    try {
        out = Str(c);
    } catch (const std::bad_alloc&) {
        xmlFree(c);
        return Fail(E_OUTOFMEMORY, u"Not enough memory for the text of the node.");
    }
    xmlFree(c);
    return S_OK;
}

// A text for the caller, or E_OUTOFMEMORY: a failed allocation is never an empty text.
HRESULT TextBstr(const xmlNode* n, BSTR* out) {
    *out = nullptr;
    std::string s;
    // On failure the caller gets TextOf's own code, so a text over the limit can be told apart
    // from a lack of memory.
    HRESULT hr = TextOf(n, s);
    if (FAILED(hr))
        return hr;
    try {
        *out = MakeBstr(s);
    } catch (const std::bad_alloc&) {
        *out = nullptr;
    }
    return *out ? S_OK : Fail(E_OUTOFMEMORY, u"Not enough memory for the text of the node.");
}

// Gives the navigation members their common result: S_OK with a wrapper the caller must release,
// or S_FALSE with a null pointer when there is no such node.
HRESULT OutNode(Document* doc, xmlNode* n, IXMLDOMNode** out) {
    if (!out)
        return E_POINTER;
    *out = n ? Node::Wrap(doc, n) : nullptr;
    return *out ? S_OK : S_FALSE;
}

// The node a parent shows as its parent in the DOM: none for attributes, nodes
// inside the document type and nodes of a document loaded over.
xmlNode* VisibleParent(const NodeRef& r) {
    xmlNode* n = r.node;
    // libxml2 does store the owning element as an attribute's parent, so attributes have to be
    // excluded by type.
    if (n->type == XML_ATTRIBUTE_NODE || IsDocType(n->type))
        return nullptr;
    xmlNode* p = n->parent;
    if (!p)
        return nullptr;
    // A node can outlive the tree it was loaded with. Comparing against the document's current
    // tree keeps an old root from showing the new document as its parent.
    if (IsDocType(p->type))
        return reinterpret_cast<xmlNode*>(r.doc->Doc()) == p ? p : nullptr;
    if (IsLeafType(p->type))
        return nullptr;
    return p;
}

// The text written into the document as it is written by xmlsave, without a
// declaration or indentation.
std::string Serialize(xmlNode* n) {
    // The buffer belongs to this function and the save context only writes into it, so closing the
    // context does not free it.
    xmlBuffer* buf = xmlBufferCreate();
    xmlSaveCtxt* save = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    std::string s;
    if (save) {
        xmlSaveTree(save, n);
        // Closing flushes what the context still holds; reading the buffer before this could miss
        // the end of the text.
        xmlSaveClose(save);
        s.assign(reinterpret_cast<const char*>(xmlBufferContent(buf)), size_t(xmlBufferLength(buf)));
    }
    xmlBufferFree(buf);
    return s;
}

// Works byte by byte on UTF-8, which is sound because the bytes of a multi-byte character are all
// 0x80 or above and can not equal one of the escaped ASCII characters.
std::string Escape(const std::string& s, bool attribute) {
    std::string o;
    o.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': o += "&amp;"; break;
        case '<': o += "&lt;"; break;
        case '>': o += "&gt;"; break;
        case '"':
            // A double quote would end the attribute value that XmlOf writes between double
            // quotes; in element text it can stay as it is.
            if (attribute) {
                o += "&quot;";
                break;
            }
            o += c;
            break;
        default: o += c;
        }
    }
    return o;
}

// Picks the way of writing by type. The attribute case is the one that reports through status,
// because it has to read its value under the text limit; documents and fragments pass the pointer
// on to their children.
std::string XmlOf(Document* doc, xmlNode* n, HRESULT* status = nullptr) {
    switch (n->type) {
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: {
        // Every top-level node on a line of its own, each line ended by CR LF.
        std::string s;
        // Two top-level nodes give two lines, and the last one ends in CR LF as well.
        for (xmlNode* c = n->children; c; c = c->next) {
            s += XmlOf(doc, c, status);
            s += "\r\n";
        }
        return s;
    }
    case XML_ATTRIBUTE_NODE: {
        std::string value;
        HRESULT hr = TextOf(n, value);
        if (FAILED(hr)) {
            if (status)
                *status = hr;
            return std::string();
        }
        return QName(n) + "=\"" + Escape(value, true) + "\"";
    }
    // Written from the node's own content, so the text limit does not come into play here.
    case XML_TEXT_NODE: return Escape(Str(n->content), false);
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE: {
        // A copy declares the namespaces that the node uses but an ancestor (or
        // nobody) declared, so the text stands on its own.
        if (n->type == XML_DOCUMENT_FRAG_NODE) {
            std::string s;
            for (xmlNode* c = n->children; c; c = c->next)
                s += XmlOf(doc, c, status);
            return s;
        }
        // xmlDocCopyNode puts missing namespace declarations on the copy, which leaves the live
        // tree unchanged. The copy has no wrapper and is freed directly once written.
        xmlNode* copy = xmlDocCopyNode(n, n->doc, 1);
        if (!copy)
            return std::string();
        std::string s = Serialize(copy);
        xmlFreeNode(copy);
        return s;
    }
    default: return Serialize(n);
    }
}

// Replaces the children of an element, attribute or fragment with one text node;
// the old children leave the tree as orphans.
HRESULT ReplaceChildrenWithText(Document* doc, xmlNode* n, const std::string& text) {
    // Takes the first child each time until none is left. A child is unlinked before it goes to
    // the document, because an orphan must not still be reachable from the tree.
    while (n->children) {
        xmlNode* c = n->children;
        xmlUnlinkNode(c);
        doc->AddOrphan(c);
        doc->Discard(c);
    }
    // An empty text leaves the node without children instead of with an empty text node.
    if (text.empty())
        return S_OK;
    // The new node takes the text literally, so an ampersand in it stays a character and is not
    // read as the start of an entity reference.
    xmlNode* t = xmlNewDocTextLen(n->doc, reinterpret_cast<const xmlChar*>(text.data()), int(text.size()));
    if (!t)
        return E_OUTOFMEMORY;
    // The fresh node has no siblings and n has no children left, so these links are the whole
    // list; first and last are the same node.
    t->parent = n;
    n->children = n->last = t;
    return S_OK;
}

// Elements, attributes and fragments hold their text in child nodes, while texts, comments and
// processing instructions hold it in their own content, hence the two ways of writing. Other types
// are refused with an error text.
HRESULT SetTextOf(Document* doc, xmlNode* n, const std::string& text) {
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_DOCUMENT_FRAG_NODE: return ReplaceChildrenWithText(doc, n, text);
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        // For these types libxml2 stores the content as given, without parsing entity references
        // in it.
        xmlNodeSetContentLen(n, reinterpret_cast<const xmlChar*>(text.data()), int(text.size()));
        return S_OK;
    default:
        return FailUtf8(E_FAIL, "This operation can not be performed with a Node of type " +
                                    TypeNameUpper(n) + ".");
    }
}

// Links child into parent before ref (at the end for null). The child has no
// parent. Text nodes are never merged.
void LinkBefore(xmlNode* parent, xmlNode* child, xmlNode* ref) {
    // The links are set by hand because xmlAddChild and its relatives may merge a text node into
    // its neighbour and free it, which would leave a wrapper pointing at freed memory.
    child->parent = parent;
    if (ref) {
        child->next = ref;
        child->prev = ref->prev;
        if (ref->prev)
            ref->prev->next = child;
        else
            parent->children = child;
        ref->prev = child;
    } else {
        child->next = nullptr;
        child->prev = parent->last;
        if (parent->last)
            parent->last->next = child;
        else
            parent->children = child;
        parent->last = child;
    }
}

// Decides whether the insertion is allowed without changing anything, so a refusal leaves the tree
// as it was. replacing is the child that is about to leave, or null.
HRESULT CheckInsert(const NodeRef& parent, const NodeRef& child, xmlNode* replacing) {
    xmlNode* p = parent.node;
    xmlNode* c = child.node;
    // The second test refuses nodes that share the Document object but come from a tree it held
    // before a later load.
    if (child.doc != parent.doc || c->doc != parent.doc->Doc())
        return Fail(E_INVALIDARG, u"The node to insert belongs to another document.");
    xmlElementType ct = c->type;
    if (ct == XML_ATTRIBUTE_NODE || IsDocType(ct) || ct == XML_DTD_NODE || ct == XML_ENTITY_DECL)
        return FailUtf8(E_FAIL, "This operation can not be performed with a Node of type " +
                                    TypeNameUpper(c) + ".");
    switch (p->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE: break;
    case XML_ATTRIBUTE_NODE:
        if (ct != XML_TEXT_NODE && ct != XML_ENTITY_REF_NODE)
            return FailUtf8(E_FAIL, "An attribute can only hold text, not a Node of type " +
                                        TypeNameUpper(c) + ".");
        break;
    case XML_DOCUMENT_NODE: {
        if (ct != XML_ELEMENT_NODE && ct != XML_PI_NODE && ct != XML_COMMENT_NODE &&
            ct != XML_DOCUMENT_FRAG_NODE)
            return FailUtf8(E_FAIL, "A Node of type " + TypeNameUpper(c) +
                                        " can not be a child of the document.");
        // Counts the top-level elements the document would have afterwards. Appending b to a
        // document with root a gives 1 + 1 = 2 and fails; replacing a with b skips a and gives 1.
        // A fragment contributes each of its own elements.
        int elements = 0;
        auto count = [&](xmlNode* first) {
            for (xmlNode* k = first; k; k = k->next)
                if (k->type == XML_ELEMENT_NODE)
                    ++elements;
        };
        if (ct == XML_ELEMENT_NODE)
            elements = 1;
        else if (ct == XML_DOCUMENT_FRAG_NODE)
            count(c->children);
        // The child itself is skipped because it may already be the root and is just being moved,
        // which must not count it twice.
        for (xmlNode* k = p->children; k; k = k->next)
            if (k->type == XML_ELEMENT_NODE && k != replacing && k != c)
                ++elements;
        if (elements > 1)
            return Fail(E_FAIL, u"Only one top level element is allowed in an XML document.");
        break;
    }
    default:
        return FailUtf8(E_FAIL, "This operation can not be performed on a Node of type " +
                                    TypeNameUpper(p) + ".");
    }
    // The walk starts at the parent itself, so putting a node into itself is refused as well. A
    // cycle in the parent links would keep later tree walks from ending.
    for (xmlNode* a = p; a; a = a->parent)
        if (a == c)
            return Fail(E_FAIL, u"Inserting this Node here would make it an ancestor of itself.");
    return S_OK;
}

// Moves a node, or the children of a fragment, to the place before ref, or to the end when ref is
// null. The node may still be linked elsewhere; it is unlinked first.
HRESULT Insert(const NodeRef& parent, IXMLDOMNode* newChild, xmlNode* ref, xmlNode* replacing,
               IXMLDOMNode** out) {
    if (out)
        *out = nullptr;
    NodeRef child;
    if (!newChild)
        return Fail(E_INVALIDARG, u"The node to insert is missing.");
    if (!Unwrap(newChild, &child))
        return Fail(E_INVALIDARG, u"The node to insert is not a node of this DOM.");
    HRESULT hr = CheckInsert(parent, child, replacing);
    if (FAILED(hr))
        return hr;
    xmlNode* c = child.node;
    // Asked to go before itself, the node goes before its next sibling instead. This has to be
    // read before the unlink clears next, and without it the node would be linked to itself.
    if (ref == c)
        ref = c->next;
    if (c->type == XML_DOCUMENT_FRAG_NODE) {
        // Every child is placed before the same ref, which keeps their order: x and y put before r
        // give x r, then x y r. The fragment itself is not linked in and ends up empty.
        while (xmlNode* k = c->children) {
            xmlUnlinkNode(k);
            LinkBefore(parent.node, k, ref);
        }
    } else {
        xmlUnlinkNode(c);
        LinkBefore(parent.node, c, ref);
    }
    // For a fragment this returns the emptied fragment, not the nodes that were moved.
    if (out)
        *out = Node::Wrap(parent.doc, c);
    return S_OK;
}

bool IsChildOf(xmlNode* child, xmlNode* parent) {
    // An attribute's parent is its element too, yet it is not among the children, so the type has
    // to be tested as well.
    return child->type != XML_ATTRIBUTE_NODE && child->parent == parent;
}

} // namespace

bool HasVisibleChildren(const xmlNode* n) { return FirstVisibleChild(n) != nullptr; }

// The shared entry point for walking down the tree; it returns null for leaf types even when
// libxml2 has something in their children field.
xmlNode* FirstVisibleChild(const xmlNode* n) {
    if (IsLeafType(n->type))
        return nullptr;
    return n->children;
}

// ---------------------------------------------------------------------------
// The members

namespace ops {

HRESULT nodeName(const NodeRef& r, BSTR* out) {
    if (!out)
        return E_POINTER;
    xmlNode* n = r.node;
    switch (n->type) {
    case XML_TEXT_NODE: *out = SysAllocString(u"#text"); break;
    case XML_CDATA_SECTION_NODE: *out = SysAllocString(u"#cdata-section"); break;
    case XML_COMMENT_NODE: *out = SysAllocString(u"#comment"); break;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: *out = SysAllocString(u"#document"); break;
    case XML_DOCUMENT_FRAG_NODE: *out = SysAllocString(u"#document-fragment"); break;
    default: *out = MakeBstr(QName(n));
    }
    return S_OK;
}

HRESULT nodeValue(const NodeRef& r, VARIANT* out) {
    if (!out)
        return E_POINTER;
    // From here on the caller holds a valid empty VARIANT, and it stays empty if reading the text
    // fails.
    VariantInit(out);
    switch (r.node->type) {
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: {
        BSTR text = nullptr;
        HRESULT hr = TextBstr(r.node, &text);
        if (FAILED(hr))
            return hr;
        out->vt = VT_BSTR;
        out->bstrVal = text;
        return S_OK;
    }
    default: out->vt = VT_NULL; return S_FALSE;
    }
}

HRESULT putNodeValue(const NodeRef& r, VARIANT v) {
    switch (r.node->type) {
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: break;
    default:
        return FailUtf8(E_FAIL, "This operation can not be performed with a Node of type " +
                                    TypeNameUpper(r.node) + ".");
    }
    VARIANT s;
    VariantInit(&s);
    // Accepts any value that converts to a string, for instance the number 5 as the text 5. The
    // tree is not touched when the conversion fails.
    HRESULT hr = VariantChangeType(&s, &v, 0, VT_BSTR);
    if (FAILED(hr))
        return Fail(hr, u"The value can not be turned into text.");
    hr = SetTextOf(r.doc, r.node, ToUtf8(s.bstrVal));
    VariantClear(&s);
    return hr;
}

HRESULT nodeType(const NodeRef& r, DOMNodeType* out) {
    if (!out)
        return E_POINTER;
    *out = TypeOf(r.node);
    return S_OK;
}

HRESULT parentNode(const NodeRef& r, IXMLDOMNode** out) {
    return OutNode(r.doc, VisibleParent(r), out);
}

HRESULT childNodes(const NodeRef& r, IXMLDOMNodeList** out) {
    if (!out)
        return E_POINTER;
    *out = NewChildList(r.doc, r.node);
    return S_OK;
}

HRESULT firstChild(const NodeRef& r, IXMLDOMNode** out) {
    return OutNode(r.doc, FirstVisibleChild(r.node), out);
}

HRESULT lastChild(const NodeRef& r, IXMLDOMNode** out) {
    // last is read only when the children are visible, so leaf types do not expose the nodes
    // hidden below them.
    return OutNode(r.doc, FirstVisibleChild(r.node) ? r.node->last : nullptr, out);
}

HRESULT previousSibling(const NodeRef& r, IXMLDOMNode** out) {
    // Depends on a visible parent: an attribute's prev and next lead to other attributes, and the
    // root of an old tree would lead to nodes of that tree.
    return OutNode(r.doc, VisibleParent(r) ? r.node->prev : nullptr, out);
}

HRESULT nextSibling(const NodeRef& r, IXMLDOMNode** out) {
    return OutNode(r.doc, VisibleParent(r) ? r.node->next : nullptr, out);
}

HRESULT attributes(const NodeRef& r, IXMLDOMNamedNodeMap** out) {
    if (!out)
        return E_POINTER;
    *out = r.node->type == XML_ELEMENT_NODE ? NewAttributeMap(r.doc, r.node) : nullptr;
    return *out ? S_OK : S_FALSE;
}

HRESULT insertBefore(const NodeRef& r, IXMLDOMNode* child, VARIANT ref, IXMLDOMNode** out) {
    xmlNode* before = nullptr;
    VARIANT* v = &ref;
    // Script callers may pass the argument as a reference to another VARIANT, so one such level is
    // followed.
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal)
        v = v->pvarVal;
    if (v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) {
        IUnknown* u = v->vt == VT_DISPATCH ? v->pdispVal : v->punkVal;
        // A null object pointer leaves before at null and so means the end of the list, just like
        // an absent argument.
        if (u) {
            NodeRef rr;
            if (!Unwrap(u, &rr) || !IsChildOf(rr.node, r.node))
                return Fail(E_INVALIDARG,
                            u"Insert position Node must be a Child of the Node to insert under.");
            before = rr.node;
        }
    } else if (v->vt != VT_EMPTY && v->vt != VT_NULL && v->vt != VT_ERROR) {
        // VT_EMPTY, VT_NULL and VT_ERROR do not get here and mean append; VT_ERROR is how COM
        // passes an omitted optional argument.
        return Fail(E_INVALIDARG, u"The insert position must be a node or nothing.");
    }
    return Insert(r, child, before, nullptr, out);
}

HRESULT replaceChild(const NodeRef& r, IXMLDOMNode* child, IXMLDOMNode* old, IXMLDOMNode** out) {
    if (out)
        *out = nullptr;
    NodeRef o;
    if (!Unwrap(old, &o) || !IsChildOf(o.node, r.node))
        return Fail(E_INVALIDARG, u"The node to replace is not a child of this node.");
    NodeRef c;
    // Replacing a node with itself is handled apart, because the general path would put it back in
    // place and then unlink it as the old node.
    if (Unwrap(child, &c) && c.node == o.node)
        return OutNode(r.doc, o.node, out) == S_OK ? S_OK : E_FAIL;
    // The new node goes in before the old one, which still marks the position, and the old one
    // leaves afterwards. If the insertion is refused, the old node has not been touched.
    HRESULT hr = Insert(r, child, o.node, o.node, nullptr);
    if (FAILED(hr))
        return hr;
    xmlUnlinkNode(o.node);
    r.doc->AddOrphan(o.node);
    if (out)
        *out = Node::Wrap(r.doc, o.node);
    return S_OK;
}

HRESULT removeChild(const NodeRef& r, IXMLDOMNode* child, IXMLDOMNode** out) {
    if (out)
        *out = nullptr;
    NodeRef c;
    // The leaf test keeps declarations from being taken out of a document type, although libxml2
    // records it as their parent.
    if (!Unwrap(child, &c) || c.doc != r.doc || !IsChildOf(c.node, r.node) || IsLeafType(r.node->type))
        return Fail(E_INVALIDARG, u"The parameter Node is not a child of this Node.");
    xmlUnlinkNode(c.node);
    // The node leaves the tree but stays with the document, so it can be inserted again later.
    r.doc->AddOrphan(c.node);
    if (out)
        *out = Node::Wrap(r.doc, c.node);
    return S_OK;
}

HRESULT appendChild(const NodeRef& r, IXMLDOMNode* child, IXMLDOMNode** out) {
    return Insert(r, child, nullptr, nullptr, out);
}

HRESULT hasChildNodes(const NodeRef& r, VARIANT_BOOL* out) {
    if (!out)
        return E_POINTER;
    bool has = HasVisibleChildren(r.node);
    *out = has ? VARIANT_TRUE : VARIANT_FALSE;
    return has ? S_OK : S_FALSE;
}

HRESULT ownerDocument(const NodeRef& r, IXMLDOMDocument** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (IsDocType(r.node->type))
        return S_FALSE;
    return r.doc->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(out));
}

HRESULT cloneNode(const NodeRef& r, VARIANT_BOOL deep, IXMLDOMNode** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (IsDocType(r.node->type) || r.node->type == XML_DTD_NODE)
        return Fail(E_NOTIMPL, u"Cloning a document is not supported.");
    // An attribute needs its own copy function. For other nodes 1 copies the whole subtree, while
    // 2 copies the node with its attributes and namespaces but without children.
    xmlNode* copy;
    if (r.node->type == XML_ATTRIBUTE_NODE)
        copy = reinterpret_cast<xmlNode*>(
            xmlCopyProp(nullptr, reinterpret_cast<xmlAttr*>(r.node)));
    else
        copy = xmlDocCopyNode(r.node, r.node->doc, deep ? 1 : 2);
    if (!copy)
        return E_OUTOFMEMORY;
    // The copy hangs in no tree, so it is given to the document as an orphan before the wrapper is
    // made.
    r.doc->AddOrphan(copy);
    *out = Node::Wrap(r.doc, copy);
    return S_OK;
}

HRESULT nodeTypeString(const NodeRef& r, BSTR* out) {
    if (!out)
        return E_POINTER;
    *out = SysAllocString(TypeName(TypeOf(r.node)));
    return S_OK;
}

HRESULT text(const NodeRef& r, BSTR* out) {
    if (!out)
        return E_POINTER;
    return TextBstr(r.node, out);
}

HRESULT putText(const NodeRef& r, BSTR t) { return SetTextOf(r.doc, r.node, ToUtf8(t)); }

HRESULT xml(const NodeRef& r, BSTR* out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // XmlOf reports a text over the limit through hr, whereas lack of memory arrives as an
    // exception or as a null BSTR; the two end in different error codes.
    HRESULT hr = S_OK;
    try {
        std::string text = XmlOf(r.doc, r.node, &hr);
        if (FAILED(hr))
            return hr;
        *out = MakeBstr(text);
    } catch (const std::bad_alloc&) {
        *out = nullptr;
    }
    return *out ? S_OK : Fail(E_OUTOFMEMORY, u"Not enough memory for the text of the node.");
}

HRESULT selectNodes(const NodeRef& r, BSTR expr, IXMLDOMNodeList** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    IXMLDOMSelection* sel = nullptr;
    HRESULT hr = NewSelection(r.doc, r.node, ToUtf8(expr), &sel);
    *out = sel;
    return hr;
}

HRESULT selectSingleNode(const NodeRef& r, BSTR expr, IXMLDOMNode** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    std::vector<xmlNode*> nodes;
    // The expression is evaluated in full and the first node of the result is taken; an empty
    // result gives S_FALSE and null.
    HRESULT hr = EvalXPath(r.doc, r.node, ToUtf8(expr), &nodes);
    if (FAILED(hr))
        return hr;
    return OutNode(r.doc, nodes.empty() ? nullptr : nodes[0], out);
}

HRESULT namespaceURI(const NodeRef& r, BSTR* out) {
    if (!out)
        return E_POINTER;
    xmlNode* n = r.node;
    // Other libxml2 structures, such as a DTD, share just their leading fields with xmlNode, so ns
    // is read for these two types alone.
    bool named = n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE;
    *out = MakeBstr(named && n->ns ? n->ns->href : nullptr);
    return S_OK;
}

HRESULT prefix(const NodeRef& r, BSTR* out) {
    if (!out)
        return E_POINTER;
    xmlNode* n = r.node;
    bool named = n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE;
    *out = MakeBstr(named && n->ns ? n->ns->prefix : nullptr);
    return S_OK;
}

HRESULT baseName(const NodeRef& r, BSTR* out) {
    if (!out)
        return E_POINTER;
    xmlNode* n = r.node;
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_DTD_NODE: *out = MakeBstr(n->name); break;
    default: *out = SysAllocString(u"");
    }
    return S_OK;
}

// Late-bound access to the most used properties.
namespace {
struct DispName {
    const char16_t* name;
    DISPID id;
};
// dispInvoke switches on these ids as plain numbers, so a change here has to be matched there.
const DispName kDispNames[] = {{u"nodeName", 1}, {u"text", 2},         {u"xml", 3},
                               {u"nodeType", 4}, {u"namespaceURI", 5}, {u"baseName", 6},
                               {u"length", 7}};

// Ignores case for ASCII letters only. The last comparison makes both strings end together, so
// text does not match texts.
bool SameNoCase(const char16_t* a, const char16_t* b) {
    for (; *a && *b; ++a, ++b) {
        char16_t x = *a >= 'A' && *a <= 'Z' ? *a + 32 : *a;
        char16_t y = *b >= 'A' && *b <= 'Z' ? *b + 32 : *b;
        if (x != y)
            return false;
    }
    return *a == *b;
}
} // namespace

HRESULT dispNames(LPOLESTR* names, UINT count, DISPID* ids) {
    if (!names || !ids)
        return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        // The first entry is the member's name and further ones would name its arguments, which
        // these properties do not have. Any such extra name stays unknown and makes the whole call
        // return DISP_E_UNKNOWNNAME.
        if (i == 0 && names[i])
            for (const DispName& d : kDispNames)
                if (SameNoCase(names[i], d.name))
                    ids[i] = d.id;
        if (ids[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT dispInvoke(const NodeRef& r, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) {
    // Only reads without arguments are served; writes and method calls are turned down here.
    if (!(flags & DISPATCH_PROPERTYGET) || (params && params->cArgs))
        return DISP_E_MEMBERNOTFOUND;
    VARIANT v;
    VariantInit(&v);
    HRESULT hr;
    switch (id) {
    case 1: v.vt = VT_BSTR; hr = nodeName(r, &v.bstrVal); break;
    case 2: v.vt = VT_BSTR; hr = text(r, &v.bstrVal); break;
    case 3: v.vt = VT_BSTR; hr = xml(r, &v.bstrVal); break;
    case 4: v.vt = VT_I4; v.lVal = TypeOf(r.node); hr = S_OK; break;
    case 5: v.vt = VT_BSTR; hr = namespaceURI(r, &v.bstrVal); break;
    case 6: v.vt = VT_BSTR; hr = baseName(r, &v.bstrVal); break;
    default: return DISP_E_MEMBERNOTFOUND;
    }
    // With a result pointer the BSTR inside v passes to the caller, so v must not be cleared then;
    // without one it has to be freed here.
    if (result)
        *result = v;
    else
        VariantClear(&v);
    return hr;
}

} // namespace ops

// ---------------------------------------------------------------------------
// Node

Node::Node(Document* doc, xmlNode* node) : doc_(doc), node_(node) {
    // Each wrapper holds a reference to its document, so the tree stays alive while a caller keeps
    // any node of it.
    doc_->AddRef();
    // This link back is what lets Wrap find the existing object instead of making a second one for
    // the same node.
    node_->_private = this;
}

Node::~Node() {
    // Cleared first, so that Wrap can no longer find an object that is being destroyed.
    node_->_private = nullptr;
    xmlNode* n = node_;
    Document* d = doc_;
    d->Discard(n);
    // Comes last because it may drop the final reference to the document, and Discard still needs
    // it.
    d->Release();
}

// Returns the COM object for a node with a reference the caller must release, or null when there
// is none to show.
IXMLDOMNode* Node::Wrap(Document* doc, xmlNode* node) {
    if (!node)
        return nullptr;
    // The document node is represented by the Document object, not by a Node. A document node that
    // is not the current tree gives null.
    if (IsDocType(node->type)) {
        if (reinterpret_cast<xmlNode*>(doc->Doc()) != node)
            return nullptr;
        doc->AddRef();
        return static_cast<IXMLDOMDocument*>(doc);
    }
    // Reusing the wrapper gives a node the same COM identity each time, so callers can compare
    // pointers to see whether two nodes are the same.
    if (node->_private) {
        Node* w = static_cast<Node*>(node->_private);
        w->AddRef();
        return static_cast<IXMLDOMElement*>(w);
    }
    return static_cast<IXMLDOMElement*>(new Node(doc, node));
}

HRESULT Node::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // This branch hands out a new NodeRef that the caller deletes, so no reference is taken;
    // Unwrap is the counterpart.
    if (riid == IID_XeDomNodeImpl) {
        *ppv = new NodeRef(Ref());
        return S_OK;
    }
    // These ids use the same cast as Wrap, so IUnknown comes out as one and the same pointer. The
    // element and attribute interfaces are granted by the node's type.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMNode)
        *ppv = static_cast<IXMLDOMElement*>(this);
    else if (riid == IID_IXMLDOMElement && node_->type == XML_ELEMENT_NODE)
        *ppv = static_cast<IXMLDOMElement*>(this);
    else if (riid == IID_IXMLDOMAttribute && node_->type == XML_ATTRIBUTE_NODE)
        *ppv = static_cast<IXMLDOMAttribute*>(this);
    if (!*ppv)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG Node::Release() {
    // The count is kept in a local because the member is gone once the object has deleted itself.
    ULONG n = --refs_;
    if (n == 0)
        delete this;
    return n;
}

namespace {

// Compares the name as written, prefix included, so x:id and id are different attributes. Linear
// in the number of attributes.
xmlAttr* FindAttribute(xmlNode* e, const std::string& qname) {
    for (xmlAttr* a = e->properties; a; a = a->next)
        if (QName(reinterpret_cast<xmlNode*>(a)) == qname)
            return a;
    return nullptr;
}

HRESULT NotElement() { return Fail(E_FAIL, u"This operation needs an element."); }

} // namespace

HRESULT Node::getAttribute(BSTR name, VARIANT* value) {
    if (!value)
        return E_POINTER;
    VariantInit(value);
    // The value stays VT_NULL until the text is there, so a missing attribute and a failed read
    // both leave a valid VARIANT behind.
    value->vt = VT_NULL;
    if (node_->type != XML_ELEMENT_NODE)
        return NotElement();
    xmlAttr* a = FindAttribute(node_, ToUtf8(name));
    if (!a)
        return S_FALSE;
    BSTR text = nullptr;
    HRESULT hr = TextBstr(reinterpret_cast<xmlNode*>(a), &text);
    if (FAILED(hr))
        return hr;
    value->vt = VT_BSTR;
    value->bstrVal = text;
    return S_OK;
}

HRESULT Node::setAttribute(BSTR name, VARIANT value) {
    if (node_->type != XML_ELEMENT_NODE)
        return NotElement();
    std::string qn = ToUtf8(name);
    if (qn.empty())
        return Fail(E_INVALIDARG, u"An attribute needs a name.");
    VARIANT s;
    VariantInit(&s);
    // Converted before the element is touched, so a value that has no text form leaves the
    // attributes as they were.
    HRESULT hr = VariantChangeType(&s, &value, 0, VT_BSTR);
    if (FAILED(hr))
        return Fail(hr, u"The value can not be turned into text.");
    std::string text = ToUtf8(s.bstrVal);
    VariantClear(&s);
    // An existing attribute is changed in place, so a wrapper a caller holds for it shows the new
    // value.
    if (xmlAttr* a = FindAttribute(node_, qn))
        return SetTextOf(doc_, reinterpret_cast<xmlNode*>(a), text);
    xmlNs* ns = nullptr;
    std::string local = qn;
    size_t colon = qn.find(':');
    if (colon != std::string::npos) {
        // Looks for the prefix on this element and its ancestors. If x is declared, x:id is stored
        // as name id with that namespace; if not, the name stays x:id without one. QName gives
        // x:id both ways, so a later lookup finds it.
        ns = xmlSearchNs(node_->doc, node_, reinterpret_cast<const xmlChar*>(qn.substr(0, colon).c_str()));
        if (ns)
            local = qn.substr(colon + 1);
    }
    // Created with the document but without an element, so it has to be linked into the list by
    // hand further down. The document is needed because the text node is made for n->doc.
    xmlAttr* a = xmlNewDocProp(node_->doc, reinterpret_cast<const xmlChar*>(local.c_str()), nullptr);
    if (!a)
        return E_OUTOFMEMORY;
    a->ns = ns;
    xmlNode* an = reinterpret_cast<xmlNode*>(a);
    ReplaceChildrenWithText(doc_, an, text);
    a->parent = node_;
    // Walks the pointers to the links themselves, so an empty list needs no special case: tail
    // then still points at properties. The new attribute goes last, which keeps the others in
    // order.
    xmlAttr** tail = &node_->properties;
    xmlAttr* prev = nullptr;
    while (*tail) {
        prev = *tail;
        tail = &(*tail)->next;
    }
    *tail = a;
    a->prev = prev;
    return S_OK;
}

HRESULT Node::removeAttribute(BSTR name) {
    if (node_->type != XML_ELEMENT_NODE)
        return NotElement();
    xmlAttr* a = FindAttribute(node_, ToUtf8(name));
    if (!a)
        return S_FALSE;
    xmlNode* an = reinterpret_cast<xmlNode*>(a);
    // Unlinked first, then recorded as an orphan, then offered for discarding, the same order as
    // in ReplaceChildrenWithText.
    xmlUnlinkNode(an);
    doc_->AddOrphan(an);
    doc_->Discard(an);
    return S_OK;
}

HRESULT Node::getAttributeNode(BSTR name, IXMLDOMAttribute** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (node_->type != XML_ELEMENT_NODE)
        return NotElement();
    xmlAttr* a = FindAttribute(node_, ToUtf8(name));
    if (!a)
        return S_FALSE;
    // Wrap returns the element interface pointer, so the attribute interface has to be asked for;
    // that takes its own reference and the one from Wrap is dropped.
    IXMLDOMNode* n = Node::Wrap(doc_, reinterpret_cast<xmlNode*>(a));
    HRESULT hr = n->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(out));
    n->Release();
    return hr;
}

HRESULT Node::setAttributeNode(IXMLDOMAttribute* attr, IXMLDOMAttribute** out) {
    if (out)
        *out = nullptr;
    if (node_->type != XML_ELEMENT_NODE)
        return NotElement();
    IXMLDOMNamedNodeMap* map = NewAttributeMap(doc_, node_);
    IXMLDOMNode* old = nullptr;
    // The attribute map does the checking and linking, and old receives the attribute that was
    // replaced, if there was one.
    HRESULT hr = map->setNamedItem(attr, &old);
    map->Release();
    // The reference to the old attribute is released whether or not the caller asked for it, since
    // out gets a reference of its own.
    if (old) {
        if (out)
            old->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(out));
        old->Release();
    }
    return hr;
}

HRESULT Node::removeAttributeNode(IXMLDOMAttribute* attr, IXMLDOMAttribute** out) {
    if (out)
        *out = nullptr;
    NodeRef a;
    if (node_->type != XML_ELEMENT_NODE)
        return NotElement();
    // Comparing the parent makes sure that the attribute sits on this very element and not on
    // another one with an attribute of the same name.
    if (!Unwrap(attr, &a) || a.node->type != XML_ATTRIBUTE_NODE || a.node->parent != node_)
        return Fail(E_INVALIDARG, u"The attribute does not belong to this element.");
    // Unlike removeAttribute there is no Discard call here, because the caller still holds the
    // attribute's object.
    xmlUnlinkNode(a.node);
    doc_->AddOrphan(a.node);
    if (out) {
        IXMLDOMNode* n = Node::Wrap(doc_, a.node);
        n->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(out));
        n->Release();
    }
    return S_OK;
}

// Elements below a node, in document order, by qualified name or "*".
std::vector<xmlNode*> ElementsByName(xmlNode* root, const std::string& name) {
    std::vector<xmlNode*> out;
    // The root itself is not a candidate; the search starts at its first child and does not
    // recurse. For a root holding a, with b inside it, and then c, the result is a, b, c.
    xmlNode* n = FirstVisibleChild(root);
    while (n) {
        if (n->type == XML_ELEMENT_NODE && (name == "*" || QName(n) == name))
            out.push_back(n);
        if (xmlNode* c = FirstVisibleChild(n)) {
            n = c;
            continue;
        }
        // Climbs until a node has a next sibling: from b up to a, whose next is c. Stopping at the
        // root keeps the search from running on into the root's own siblings.
        while (n && n != root && !n->next)
            n = n->parent;
        if (!n || n == root)
            break;
        n = n->next;
    }
    return out;
}

HRESULT Node::getElementsByTagName(BSTR name, IXMLDOMNodeList** out) {
    if (!out)
        return E_POINTER;
    *out = NewFixedList(doc_, ElementsByName(node_, ToUtf8(name)));
    return S_OK;
}

} // namespace xeport::msxml

namespace xeport {

// Takes effect with the next text that is read. A limit of 0 refuses the text of every node but a
// document type, since the first node visited already counts one.
void SetMsxmlTextLimit(size_t bytes) {
    msxml::g_textLimit.store(bytes, std::memory_order_relaxed);
}

size_t GetMsxmlTextLimit() {
    // Relaxed order is enough because the number stands alone and no other data is published with
    // it.
    return msxml::g_textLimit.load(std::memory_order_relaxed);
}

} // namespace xeport
