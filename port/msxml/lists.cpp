// Node lists, the attribute map, selections (XPath 1.0 over libxml2) and the
// parse error object.
#include "port/msxml/domimpl.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace xeport::msxml {

namespace {

// Implements the collection objects a client gets from the DOM, the evaluation of XPath behind
// them, and the parse error object. ListBase does the index checks and keeps the cursor, relying
// on At and Count from each list class, and nodes reach the client through OutNode. ChildList and
// AttributeMap read the tree again on each call, while Selection stores the nodes that EvalXPath
// gave it. Code here that takes a node out of the tree unlinks it first and then registers it with
// AddOrphan, so that the Document still owns it. The factory functions at the end are the way in
// for other code.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// IDispatch for the list-like objects: "length" only.
#define XE_MSXML_LIST_DISPATCH                                                                  \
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
        if (id != 7 || !(flags & DISPATCH_PROPERTYGET) || (params && params->cArgs))            \
            return DISP_E_MEMBERNOTFOUND;                                                       \
        LONG n = 0;                                                                             \
        this->get_length(&n);                                                                   \
        if (result) {                                                                           \
            VariantInit(result);                                                                \
            result->vt = VT_I4;                                                                 \
            result->lVal = n;                                                                   \
        }                                                                                       \
        return S_OK;                                                                            \
    }

// Reference counting for the objects here. Base is a COM interface, and the final class still has
// to supply QueryInterface.
template <class Base>
class Counted : public Base {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The result of the decrement is kept in a local because refs_ is gone after the delete.
        // It also means that when two threads release at once, just one of them sees 0.
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }
    // Release deletes through this class, so the destructor has to be virtual for ListBase to
    // close its view and let go of the document.
    virtual ~Counted() = default;

private:
    // Starts at 1, which is the caller's reference; the factories therefore return a new object
    // without AddRef.
    std::atomic<ULONG> refs_{1};
};

// Turns a tree node into a COM result: S_OK with a new reference, or S_FALSE with null when there
// is no node. S_FALSE passes the SUCCEEDED test, so a caller that needs the node must compare with
// S_OK.
HRESULT OutNode(Document* doc, xmlNode* n, IXMLDOMNode** out) {
    if (!out)
        return E_POINTER;
    *out = n ? Node::Wrap(doc, n) : nullptr;
    return *out ? S_OK : S_FALSE;
}

// Base of lists: the document stays alive and, while the list lives, keeps every
// node it ever held.
template <class Iface>
class ListBase : public Counted<Iface> {
public:
    // The reference keeps the Document object alive and the view keeps its orphaned nodes. Both
    // are needed, since the lists hold bare xmlNode pointers that have no wrapper to protect them.
    explicit ListBase(Document* doc) : doc_(doc) {
        doc_->AddRef();
        doc_->ViewOpened();
    }
    // The order matters: Release may destroy the document, after which ViewClosed would touch
    // freed memory.
    ~ListBase() override {
        doc_->ViewClosed();
        doc_->Release();
    }
    XE_MSXML_LIST_DISPATCH
    HRESULT get__newEnum(IUnknown** p) override {
        if (p)
            *p = nullptr;
        return Fail(E_NOTIMPL, u"Enumerators are not supported; use item and length.");
    }

protected:
    // Called by Item and Next only after they have checked the index against Count, so an override
    // may rely on 0 <= index < Count().
    virtual xmlNode* At(LONG index) = 0;
    virtual LONG Count() = 0;
    // With three nodes, indexes 0 to 2 give a node, while -1 and 3 give S_FALSE and null. For the
    // live lists Count walks the whole chain, so a loop over item costs quadratic time.
    HRESULT Item(LONG index, IXMLDOMNode** out) {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (index < 0 || index >= Count())
            return S_FALSE;
        return OutNode(doc_, At(index), out);
    }
    // The cursor is an index and not a node. In a live list a, b, c, d with the cursor at 2, the
    // next node is c; if a is removed first, index 2 is d.
    HRESULT Next(IXMLDOMNode** out) {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (cursor_ >= Count())
            return S_FALSE;
        return OutNode(doc_, At(cursor_++), out);
    }
    Document* doc_;
    // The position nextNode reads from, between 0 and the length. A live list can shrink below it,
    // which is why the tests use >= and not equality.
    LONG cursor_ = 0;
};

// The children of a node, live.
class ChildList final : public ListBase<IXMLDOMNodeList> {
public:
    // parent_ must not be null, and the list stays tied to that node even if the node itself is
    // moved or taken out of the tree.
    ChildList(Document* doc, xmlNode* parent) : ListBase(doc), parent_(parent) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // The interfaces form a single line of inheritance, so one pointer serves for all three
        // and IUnknown stays the same at each query.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMNodeList) {
            *ppv = static_cast<IXMLDOMNodeList*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    HRESULT get_item(LONG index, IXMLDOMNode** out) override { return Item(index, out); }
    HRESULT get_length(LONG* out) override {
        if (!out)
            return E_POINTER;
        *out = Count();
        return S_OK;
    }
    HRESULT nextNode(IXMLDOMNode** out) override { return Next(out); }
    HRESULT reset() override {
        cursor_ = 0;
        return S_OK;
    }

private:
    xmlNode* At(LONG index) override {
        // A node whose children are hidden gives null here, so the list is empty without a special
        // case. The loop also stops at the end of the chain instead of following null.
        xmlNode* c = FirstVisibleChild(parent_);
        for (LONG i = 0; c && i < index; ++i)
            c = c->next;
        return c;
    }
    // Counted afresh each time, because the tree can change between two calls without the list
    // being told.
    LONG Count() override {
        LONG n = 0;
        for (xmlNode* c = FirstVisibleChild(parent_); c; c = c->next)
            ++n;
        return n;
    }
    xmlNode* parent_;
};

// A fixed set of nodes, and the selection that made it.
class Selection final : public ListBase<IXMLDOMSelection> {
public:
    // The vector and the string are moved in, so the caller's copies are left unspecified. A null
    // context marks a plain fixed list.
    Selection(Document* doc, xmlNode* context, std::string expr, std::vector<xmlNode*> nodes)
        : ListBase(doc), context_(context), expr_(std::move(expr)), nodes_(std::move(nodes)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // Without a context there is nothing to evaluate from, so a fixed list does not admit to
        // being a selection. This keeps put_expr and matches, which pass context_ to EvalXPath,
        // out of a client's reach on such lists.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMNodeList ||
            (riid == IID_IXMLDOMSelection && context_)) {
            *ppv = static_cast<IXMLDOMSelection*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    HRESULT get_item(LONG index, IXMLDOMNode** out) override { return Item(index, out); }
    HRESULT get_length(LONG* out) override {
        if (!out)
            return E_POINTER;
        *out = Count();
        return S_OK;
    }
    HRESULT nextNode(IXMLDOMNode** out) override { return Next(out); }
    HRESULT reset() override {
        cursor_ = 0;
        return S_OK;
    }
    HRESULT get_expr(BSTR* out) override {
        if (!out)
            return E_POINTER;
        *out = MakeBstr(expr_);
        return S_OK;
    }
    HRESULT put_expr(BSTR expr) override {
        // The new nodes go to a local first. If the expression fails, the old expression, nodes
        // and cursor are all still in place.
        std::vector<xmlNode*> nodes;
        std::string e = ToUtf8(expr);
        HRESULT hr = EvalXPath(doc_, context_, e, &nodes);
        if (FAILED(hr))
            return hr;
        expr_ = e;
        nodes_ = std::move(nodes);
        // The old position means nothing in the new set, so reading starts over.
        cursor_ = 0;
        return S_OK;
    }
    HRESULT get_context(IXMLDOMNode** out) override { return OutNode(doc_, context_, out); }
    HRESULT putref_context(IXMLDOMNode* node) override {
        NodeRef r;
        // The document must be the same one, because the selection holds its reference and its
        // view on doc_ only; nodes of another document could be freed while they are still listed.
        if (!Unwrap(node, &r) || r.doc != doc_)
            return Fail(E_INVALIDARG, u"The context must be a node of the same document.");
        std::vector<xmlNode*> nodes;
        // As in put_expr, the old state is replaced only after the evaluation has succeeded. The
        // expression text stays and is now read relative to the new context.
        HRESULT hr = EvalXPath(doc_, r.node, expr_, &nodes);
        if (FAILED(hr))
            return hr;
        context_ = r.node;
        nodes_ = std::move(nodes);
        cursor_ = 0;
        return S_OK;
    }
    HRESULT peekNode(IXMLDOMNode** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // Leaves cursor_ alone, so a following nextNode returns this same node.
        return cursor_ < Count() ? OutNode(doc_, At(cursor_), out) : S_FALSE;
    }
    // Whether the expression, evaluated again from the context, selects the
    // node: the document may have changed since the selection was made.
    HRESULT matches(IXMLDOMNode* node, IXMLDOMNode** match) override {
        if (!match)
            return E_POINTER;
        *match = nullptr;
        NodeRef r;
        if (!Unwrap(node, &r))
            return Fail(E_INVALIDARG, u"The node is not a node of this DOM.");
        // A node of another document is a valid question with the answer no, unlike an object that
        // is not ours, which is an error.
        if (r.doc != doc_)
            return S_FALSE;
        std::vector<xmlNode*> nodes;
        // Each call evaluates the whole expression again, so testing many nodes in turn is costly.
        // The stored nodes_ and the cursor are not touched.
        HRESULT hr = EvalXPath(doc_, context_, expr_, &nodes);
        if (FAILED(hr))
            return hr;
        // Comparing addresses is enough, since both sides are nodes of the same document's trees.
        for (xmlNode* n : nodes)
            if (n == r.node)
                return OutNode(doc_, n, match);
        return S_FALSE;
    }
    HRESULT removeNext(IXMLDOMNode** out) override {
        if (out)
            *out = nullptr;
        if (cursor_ >= Count())
            return S_FALSE;
        xmlNode* n = nodes_[size_t(cursor_)];
        // The erase moves the following nodes down by one, so cursor_ already stands at the next
        // node and must not be advanced. From a, b, c with the cursor at 1, b goes and the cursor
        // then points at c.
        nodes_.erase(nodes_.begin() + cursor_);
        // The node leaves its parent as removeChild would take it.
        if (n->type != XML_ATTRIBUTE_NODE && n->parent &&
            n->parent != reinterpret_cast<xmlNode*>(doc_->Doc())) {
            // Unlinking clears the node's parent and siblings but frees nothing. From then on no
            // tree owns the node, so it has to be registered as an orphan at once.
            xmlUnlinkNode(n);
            doc_->AddOrphan(n);
        }
        // Without an out pointer no wrapper is made. The node remains with the document, and this
        // list's open view holds back its release.
        return out ? OutNode(doc_, n, out) : S_OK;
    }
    HRESULT removeAll() override {
        // Ends without moving the cursor, since each removeNext takes one node out and Count()
        // shrinks by one.
        while (cursor_ < Count()) {
            HRESULT hr = removeNext(nullptr);
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    }
    HRESULT clone(IXMLDOMSelection** out) override {
        if (!out)
            return E_POINTER;
        *out = new Selection(doc_, context_, expr_, nodes_);
        return S_OK;
    }
    HRESULT getProperty(BSTR name, VARIANT* value) override {
        // Properties live in the document. Selection namespaces set through one selection are thus
        // used by any later evaluation in the same document.
        return doc_->getProperty(name, value);
    }
    HRESULT setProperty(BSTR name, VARIANT value) override {
        return doc_->setProperty(name, value);
    }

private:
    xmlNode* At(LONG index) override { return nodes_[size_t(index)]; }
    LONG Count() override { return LONG(nodes_.size()); }
    // Also a bare pointer, protected by the view like the entries of nodes_.
    xmlNode* context_; // null: a fixed list that no expression made
    std::string expr_;
    // Holds bare pointers in the order libxml2's node set gave them; EvalXPath does not sort.
    std::vector<xmlNode*> nodes_;
};

// The attributes of one element, live and in the order of libxml2's property list. Namespace
// declarations are not among them, because libxml2 keeps those in a separate list, nsDef. The
// index of an attribute can change whenever another one is removed.
class AttributeMap final : public ListBase<IXMLDOMNamedNodeMap> {
public:
    AttributeMap(Document* doc, xmlNode* element) : ListBase(doc), element_(element) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMNamedNodeMap) {
            *ppv = static_cast<IXMLDOMNamedNodeMap*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    HRESULT getNamedItem(BSTR name, IXMLDOMNode** out) override {
        if (!out)
            return E_POINTER;
        // Find returning null becomes S_FALSE with a null node in OutNode, so a missing attribute
        // is not an error.
        return OutNode(doc_, reinterpret_cast<xmlNode*>(Find(ToUtf8(name))), out);
    }
    HRESULT setNamedItem(IXMLDOMNode* node, IXMLDOMNode** out) override {
        if (out)
            *out = nullptr;
        NodeRef r;
        if (!Unwrap(node, &r) || r.doc != doc_ || r.node->type != XML_ATTRIBUTE_NODE)
            return Fail(E_INVALIDARG, u"Only an attribute of this document can be set.");
        // Already in place, so there is nothing to link. Without this test Find below would return
        // this very attribute and take it out as its own predecessor.
        if (r.node->parent == element_)
            return OutNode(doc_, r.node, out) == S_OK ? S_OK : E_FAIL;
        // An attribute can be in one property list only. Linking it here as well would overwrite
        // its next and prev and cut the other element's list.
        if (r.node->parent)
            return Fail(E_FAIL, u"The attribute belongs to another element; remove it first.");
        // Names must stay unique within an element, so an attribute with the same prefixed name
        // gives way. This happens before the search for the end of the list, which would otherwise
        // stop at an attribute that is about to go.
        if (xmlAttr* old = Find(Name(r.node))) {
            xmlNode* o = reinterpret_cast<xmlNode*>(old);
            xmlUnlinkNode(o);
            doc_->AddOrphan(o);
        }
        xmlAttr* a = reinterpret_cast<xmlAttr*>(r.node);
        a->parent = element_;
        a->next = nullptr;
        // Points at the link to be filled and not at a node, so an empty list needs no special
        // case: tail is then &properties and prev is null. With attributes a and b, the loop ends
        // with tail at b's next field and prev at b.
        xmlAttr** tail = &element_->properties;
        xmlAttr* prev = nullptr;
        while (*tail) {
            prev = *tail;
            tail = &(*tail)->next;
        }
        *tail = a;
        // Both directions are set by hand. xmlUnlinkNode uses prev and next later to take the
        // attribute out again, so a wrong prev would damage the list then.
        a->prev = prev;
        return OutNode(doc_, r.node, out) == S_OK ? S_OK : E_FAIL;
    }
    HRESULT removeNamedItem(BSTR name, IXMLDOMNode** out) override {
        if (out)
            *out = nullptr;
        xmlAttr* a = Find(ToUtf8(name));
        if (!a)
            return S_FALSE;
        // xmlUnlinkNode accepts an attribute through this cast and repairs the element's
        // properties pointer when the first attribute goes.
        xmlNode* n = reinterpret_cast<xmlNode*>(a);
        xmlUnlinkNode(n);
        doc_->AddOrphan(n);
        return out ? OutNode(doc_, n, out) : S_OK;
    }
    HRESULT get_item(LONG index, IXMLDOMNode** out) override { return Item(index, out); }
    HRESULT get_length(LONG* out) override {
        if (!out)
            return E_POINTER;
        *out = Count();
        return S_OK;
    }
    HRESULT getQualifiedItem(BSTR base, BSTR uri, IXMLDOMNode** out) override {
        if (!out)
            return E_POINTER;
        std::string b = ToUtf8(base), u = ToUtf8(uri);
        for (xmlAttr* a = element_->properties; a; a = a->next) {
            // A std::string cannot be built from a null pointer, and attributes without a
            // namespace have no href, so they get a fixed text to compare instead.
            std::string href = a->ns && a->ns->href ? reinterpret_cast<const char*>(a->ns->href) : "";
            // Compares the local name and the namespace address; the prefix plays no part. An
            // attribute written p:id is found by "id" and the address that p stands for.
            if (b == reinterpret_cast<const char*>(a->name) && u == href)
                return OutNode(doc_, reinterpret_cast<xmlNode*>(a), out);
        }
        *out = nullptr;
        return S_FALSE;
    }
    HRESULT removeQualifiedItem(BSTR base, BSTR uri, IXMLDOMNode** out) override {
        IXMLDOMNode* n = nullptr;
        if (out)
            *out = nullptr;
        // Finds the attribute through the public method, which also creates its wrapper. n then
        // holds one reference that this method has to dispose of.
        HRESULT hr = getQualifiedItem(base, uri, &n);
        // Tests for S_OK and not with FAILED, because a missing attribute gives S_FALSE and leaves
        // n null.
        if (hr != S_OK)
            return hr;
        NodeRef r;
        Unwrap(n, &r);
        xmlUnlinkNode(r.node);
        doc_->AddOrphan(r.node);
        // The reference in n either passes to the caller or is given back here, never both.
        if (out)
            *out = n;
        else
            n->Release();
        return S_OK;
    }
    HRESULT nextNode(IXMLDOMNode** out) override { return Next(out); }
    HRESULT reset() override {
        cursor_ = 0;
        return S_OK;
    }

private:
    // The name as written in XML: prefix "a" and local name "b" give "a:b", and without a prefix
    // just "b". getNamedItem and setNamedItem therefore treat two prefixes for one namespace as
    // different names.
    static std::string Name(const xmlNode* a) {
        std::string s;
        if (a->ns && a->ns->prefix) {
            s = reinterpret_cast<const char*>(a->ns->prefix);
            s += ':';
        }
        return s + reinterpret_cast<const char*>(a->name);
    }
    // Linear, and it builds a string for each attribute it passes. The result points into the tree
    // and is not a copy.
    xmlAttr* Find(const std::string& name) {
        for (xmlAttr* a = element_->properties; a; a = a->next)
            if (Name(reinterpret_cast<xmlNode*>(a)) == name)
                return a;
        return nullptr;
    }
    xmlNode* At(LONG index) override {
        xmlAttr* a = element_->properties;
        for (LONG i = 0; a && i < index; ++i)
            a = a->next;
        return reinterpret_cast<xmlNode*>(a);
    }
    LONG Count() override {
        LONG n = 0;
        for (xmlAttr* a = element_->properties; a; a = a->next)
            ++n;
        return n;
    }
    xmlNode* element_;
};

// Stands apart from the lists: it holds no document and opens no view, so a client may keep it
// after the document is gone.
class ParseError final : public Counted<IXMLDOMParseError> {
public:
    explicit ParseError(const ParseErrorInfo& info) : info_(info) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMParseError) {
            *ppv = static_cast<IXMLDOMParseError*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    HRESULT GetTypeInfoCount(UINT* n) override {
        if (!n)
            return E_POINTER;
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** p) override {
        if (p)
            *p = nullptr;
        return E_NOTIMPL;
    }
    // Knows no names, so these properties can be reached through the interface itself but not by
    // late binding.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT get_errorCode(LONG* p) override { return Out(p, info_.code); }
    HRESULT get_url(BSTR* p) override {
        if (!p)
            return E_POINTER;
        *p = SysAllocString(u"");
        return S_OK;
    }
    HRESULT get_reason(BSTR* p) override {
        if (!p)
            return E_POINTER;
        *p = MakeBstr(info_.reason);
        return S_OK;
    }
    HRESULT get_srcText(BSTR* p) override {
        if (!p)
            return E_POINTER;
        *p = SysAllocString(u"");
        return S_OK;
    }
    HRESULT get_line(LONG* p) override { return Out(p, info_.line); }
    HRESULT get_linepos(LONG* p) override { return Out(p, info_.linepos); }
    HRESULT get_filepos(LONG* p) override { return Out(p, 0); }

private:
    // Shared null check for the numeric properties, so each getter stays one line.
    static HRESULT Out(LONG* p, LONG v) {
        if (!p)
            return E_POINTER;
        *p = v;
        return S_OK;
    }
    ParseErrorInfo info_;
};

// Receives the message through the userData pointer of the XPath context, so nothing global is
// needed and evaluations do not mix their errors.
struct XPathErrors {
    std::string first;
};

// May be called several times for one expression. Only the first message that has text is kept, as
// later ones tend to follow from it. libxml2 ends its messages with a line break, which is cut so
// that more text can follow on the same line.
void OnXPathError(void* data, xmlErrorPtr error) {
    XPathErrors* e = static_cast<XPathErrors*>(data);
    if (e->first.empty() && error && error->message) {
        e->first = error->message;
        while (!e->first.empty() && (e->first.back() == '\n' || e->first.back() == ' '))
            e->first.pop_back();
    }
}

// Nodes that the DOM does not show (inside the document type or an entity's
// definition, namespace nodes) are left out of results.
bool Visible(const xmlNode* n) {
    // Must be the first test. A namespace entry in a node set is really an xmlNs, which shares the
    // type field's place with xmlNode but has no parent field, so the loop below would read
    // something else as a pointer.
    if (n->type == XML_NAMESPACE_DECL)
        return false;
    // Starts at the parent, so an entity reference itself is shown and only what lies below it is
    // hidden.
    for (const xmlNode* p = n->parent; p; p = p->parent)
        if (p->type == XML_DTD_NODE || p->type == XML_ENTITY_DECL || p->type == XML_ENTITY_REF_NODE)
            return false;
    return true;
}

} // namespace

IXMLDOMNodeList* NewChildList(Document* doc, xmlNode* parent) { return new ChildList(doc, parent); }

IXMLDOMNodeList* NewFixedList(Document* doc, std::vector<xmlNode*> nodes) {
    // The null context is what makes the Selection refuse IXMLDOMSelection.
    return new Selection(doc, nullptr, std::string(), std::move(nodes));
}

IXMLDOMNamedNodeMap* NewAttributeMap(Document* doc, xmlNode* element) {
    return new AttributeMap(doc, element);
}

IXMLDOMParseError* NewParseError(const ParseErrorInfo& info) { return new ParseError(info); }

HRESULT EvalXPath(Document* doc, xmlNode* context, const std::string& expr,
                  std::vector<xmlNode*>* out) {
    // Cleared first, so after any failure the caller sees an empty result and not the nodes of an
    // earlier call.
    out->clear();
    if (expr.empty())
        return Fail(E_FAIL, u"Expected an XPath expression.");
    // Deeply nested expressions cost libxml2 stack in its compiler and evaluator.
    constexpr size_t kMaxExpression = 64 * 1024;
    // Measured in bytes of UTF-8: 65536 bytes still pass and 65537 do not. Characters outside
    // ASCII count for two to four each.
    if (expr.size() > kMaxExpression)
        return Fail(E_FAIL, u"The XPath expression is too long.");
    QuietLibxml();
    // The node's own tree comes first, since a list can hold a context from a tree that is no
    // longer the document's current one.
    xmlDoc* d = context->doc ? context->doc : doc->Doc();
    xmlXPathContext* xc = xmlXPathNewContext(d);
    if (!xc)
        return E_OUTOFMEMORY;
    XPathErrors errors;
    // The handler and its data are set before evaluation, so compile errors are caught as well.
    // errors is declared before the context is used and outlives it.
    xc->error = OnXPathError;
    xc->userData = &errors;
    // Relative expressions start from this node: "b" selects its b children, while "/a" starts at
    // the top of the tree.
    xc->node = context;
    // libxml2 does not take over the prefixes declared in the document for XPath. A prefix that is
    // not registered here makes the expression fail, even if the document uses it.
    for (const auto& ns : doc->SelectionNamespaces())
        xmlXPathRegisterNs(xc, X(ns.first), X(ns.second));
    xmlXPathObject* r = xmlXPathEvalExpression(X(expr), xc);
    // The result object does not depend on the context, so the context can go at once and the
    // failure path below has nothing left to free.
    xmlXPathFreeContext(xc);
    if (!r) {
        // The handler may have received no text, so there is a general reason to fall back on.
        std::string why = errors.first.empty() ? "Invalid XPath expression." : errors.first;
        return FailUtf8(E_FAIL, why + " (" + expr + ")");
    }
    HRESULT hr = S_OK;
    // A valid expression may still give a number, string or boolean: "count(//a)" ends here. It
    // falls through to the common end so that the result is freed.
    if (r->type != XPATH_NODESET) {
        hr = Fail(E_FAIL, u"Expression does not return a DOM node.");
    } else if (r->nodesetval) {
        // nodesetval may be null for an empty set, which is why it is tested before this loop; out
        // then stays empty and the call succeeds.
        for (int i = 0; i < r->nodesetval->nodeNr; ++i) {
            xmlNode* n = r->nodesetval->nodeTab[i];
            if (n && Visible(n))
                out->push_back(n);
        }
    }
    // Frees the set but not the tree nodes in it, so the pointers copied to out stay good.
    xmlXPathFreeObject(r);
    return hr;
}

HRESULT NewSelection(Document* doc, xmlNode* context, const std::string& expr,
                     IXMLDOMSelection** out) {
    std::vector<xmlNode*> nodes;
    // Evaluates before the object is created, so a bad expression never produces a Selection.
    HRESULT hr = EvalXPath(doc, context, expr, &nodes);
    if (FAILED(hr)) {
        *out = nullptr;
        return hr;
    }
    *out = new Selection(doc, context, expr, std::move(nodes));
    return S_OK;
}

} // namespace xeport::msxml
