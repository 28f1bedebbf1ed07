// The document: loading, creating nodes, properties, and the bookkeeping that
// keeps every node a wrapper can reach alive.
#include "port/msxml/domimpl.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstring>

namespace xeport::msxml {

namespace {

// The pointer borrows the string's buffer and is good for as long as the string lives. A
// temporary, as in X("1.0"), lasts until the end of the full expression, which is enough because
// the libxml2 constructors copy what they are given.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// Parser options: never the network, never a DTD from outside, never entity
// substitution (external entities are neither expanded nor fetched), names
// owned by the nodes (no dictionary), and the encoding of the text we hand over
// (UTF-8, converted from the UTF-16 text) wins over any declared one.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_IGNORE_ENC |
                              XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Null content counts as blank. The four characters tested are the whole of XML's white space, so
// a no-break space is text and is kept.
bool IsBlank(const xmlChar* s) {
    if (!s)
        return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n')
            return false;
    return true;
}

// Without preserveWhiteSpace, text nodes of white space alone are dropped at
// load (as the DOM does), unless xml:space="preserve" keeps them.
void StripBlankText(xmlNode* root) {
    // The walk is in document order and without recursion, so the depth of the input does not use
    // up the stack.
    xmlNode* n = root->children;
    while (n) {
        xmlNode* next = nullptr;
        // xmlNodeGetSpacePreserve also looks at the ancestors and gives 1 for "preserve", 0 for
        // "default" and -1 when nothing is set, so both 0 and -1 let the text go. CDATA sections
        // have another node type and stay.
        if (n->type == XML_TEXT_NODE && IsBlank(n->content) && n->parent &&
            n->parent->type == XML_ELEMENT_NODE && xmlNodeGetSpacePreserve(n->parent) != 1) {
            // The sibling and the parent are read before the node is freed, because its links are
            // gone afterwards.
            next = n->next;
            xmlNode* up = n->parent;
            xmlUnlinkNode(n);
            xmlFreeNode(n);
            // The removed text was the last child, so the parent's children are all done. Jumping
            // to the climb moves on past the parent; going round the loop with it would descend
            // into the same children again.
            if (!next) {
                n = up;
                goto climb;
            }
            n = next;
            continue;
        }
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
    climb:
        // Climb until a node has a following sibling. Reaching the root ends the walk, so the
        // root's own siblings are not visited.
        while (n && n != root && !n->next)
            n = n->parent;
        if (!n || n == root)
            break;
        n = n->next;
    }
}

// The declaration's text between "<?xml" and "?>", when the text starts with one.
bool Declaration(const std::string& text, std::string* out) {
    if (text.compare(0, 5, "<?xml") != 0 || text.size() < 7)
        return false;
    // White space must follow the target, so that a leading "<?xml-stylesheet" is not taken for a
    // declaration.
    char c = text[5];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
        return false;
    size_t end = text.find("?>", 5);
    if (end == std::string::npos)
        return false;
    // For <?xml version="1.0"?> b is 6 and e is 19, which gives version="1.0". As text[5] is white
    // space, the end mark is found at 6 or later and e is not below b.
    size_t b = 6, e = end;
    while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r' || text[b] == '\n'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r' ||
                     text[e - 1] == '\n'))
        --e;
    *out = text.substr(b, e - b);
    return true;
}

// "xmlns:p='uri' xmlns:q="uri"": the prefixes XPath may use. The default
// namespace (xmlns=) has no meaning in XPath 1.0 and is skipped.
bool ParseSelectionNamespaces(const std::string& s,
                              std::vector<std::pair<std::string, std::string>>* out) {
    // On failure the output may already hold the pairs read so far, so the caller must pass a
    // scratch list and drop it when the result is false.
    size_t i = 0;
    auto space = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
            ++i;
    };
    space();
    // Text of white space alone does not enter the loop and is valid: it gives an empty list,
    // which is how a caller clears the prefixes.
    while (i < s.size()) {
        if (s.compare(i, 5, "xmlns") != 0)
            return false;
        i += 5;
        std::string prefix;
        if (i < s.size() && s[i] == ':') {
            size_t b = ++i;
            while (i < s.size() && s[i] != '=' && s[i] != ' ' && s[i] != '\t')
                ++i;
            prefix = s.substr(b, i - b);
            if (prefix.empty())
                return false;
        }
        space();
        if (i >= s.size() || s[i] != '=')
            return false;
        ++i;
        space();
        if (i >= s.size() || (s[i] != '\'' && s[i] != '"'))
            return false;
        // The value runs to the next quote of the same kind, so the other kind may stand inside
        // it. A value with no closing quote makes the whole text invalid.
        char q = s[i++];
        size_t b = i;
        while (i < s.size() && s[i] != q)
            ++i;
        if (i >= s.size())
            return false;
        std::string uri = s.substr(b, i - b);
        ++i;
        // A default namespace is still parsed in full, so that errors in it are found: xmlns='d'
        // xmlns:p='u' yields the single pair (p, u).
        if (!prefix.empty())
            out->emplace_back(prefix, uri);
        space();
    }
    return true;
}

// Folds ASCII letters alone, which is enough for the fixed names compared here. Neither pointer
// may be null; the callers check first.
bool SameNoCase(const char16_t* a, const char16_t* b) {
    for (; *a && *b; ++a, ++b) {
        char16_t x = *a >= 'A' && *a <= 'Z' ? *a + 32 : *a;
        char16_t y = *b >= 'A' && *b <= 'Z' ? *b + 32 : *b;
        if (x != y)
            return false;
    }
    // One string has ended here, so the two are equal just when both have. "XPath" against
    // "XPathX" compares 0 with 'X' and fails.
    return *a == *b;
}

HRESULT OutBool(VARIANT_BOOL* p, bool v) {
    if (!p)
        return E_POINTER;
    *p = v ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

} // namespace

// An empty tree exists from the start, so nodes can be created and the root asked for before any
// load.
Document::Document() : doc_(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"))) {}

Document::~Document() {
    // Everything that left the tree and was not freed yet, then the trees.
    std::vector<xmlNode*> roots;
    // The roots are gathered first because FreeSubtree erases from orphans_, which would upset a
    // loop running over that set. Orphans with a parent go with the subtree that holds them.
    for (xmlNode* n : orphans_)
        if (!n->parent)
            roots.push_back(n);
    for (xmlNode* n : roots)
        if (orphans_.count(n))
            FreeSubtree(n);
    orphans_.clear();
    // Detached nodes are freed before this, while the document they point to through their doc
    // field still exists.
    xmlFreeDoc(doc_);
    for (xmlDoc* d : retired_)
        xmlFreeDoc(d);
    // Stray namespaces go last, since attributes in any of the trees may point at them without
    // owning them.
    for (xmlNs* ns : strayNs_)
        xmlFreeNs(ns);
}

HRESULT Document::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // This reply is a new object and not the document itself, so the branch does not call AddRef
    // on the document.
    if (riid == IID_XeDomNodeImpl) {
        *ppv = new NodeRef(Ref());
        return S_OK;
    }
    // All five ids answer with the same pointer. COM needs that for IUnknown, whose pointer is
    // used to tell whether two interfaces belong to one object.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMNode ||
        riid == IID_IXMLDOMDocument || riid == IID_IXMLDOMDocument2) {
        *ppv = static_cast<IXMLDOMDocument2*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

// The count is copied to a local because refs_ is gone once the object has deleted itself.
ULONG Document::Release() {
    ULONG n = --refs_;
    if (n == 0)
        delete this;
    return n;
}

// A node out of the tree can be freed when no wrapper is inside it and no list
// holds raw nodes of this document.
bool Document::Reachable(xmlNode* root) {
    // A set _private field marks a node that a wrapper holds. Lists leave no such mark, so callers
    // must test views_ as well. A document can be passed as the root because xmlDoc begins with
    // the same fields as xmlNode.
    xmlNode* n = root;
    while (n) {
        if (n->_private)
            return true;
        // Attributes hang from properties and not from children, so the main walk would miss them
        // and their text nodes.
        if (n->type == XML_ELEMENT_NODE)
            for (xmlAttr* a = n->properties; a; a = a->next) {
                if (a->_private)
                    return true;
                for (xmlNode* t = a->children; t; t = t->next)
                    if (t->_private)
                        return true;
            }
        // Other types are not entered. The children link of an entity reference, for one, leads to
        // the entity's declaration, which is not part of this subtree.
        if (n->children && (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE ||
                            n->type == XML_DOCUMENT_FRAG_NODE || n->type == XML_DOCUMENT_NODE)) {
            n = n->children;
            continue;
        }
        while (n && n != root && !n->next)
            n = n->parent;
        if (!n || n == root)
            break;
        n = n->next;
    }
    return false;
}

// Frees a detached subtree, forgetting every orphan inside it first.
void Document::FreeSubtree(xmlNode* root) {
    // The root must already be unlinked, as the freeing calls at the end do not detach it from a
    // parent. An entry left in orphans_ would dangle, and the destructor and Retire read through
    // these pointers.
    xmlNode* n = root;
    while (n) {
        orphans_.erase(n);
        if (n->type == XML_ELEMENT_NODE)
            for (xmlAttr* a = n->properties; a; a = a->next) {
                orphans_.erase(reinterpret_cast<xmlNode*>(a));
                for (xmlNode* t = a->children; t; t = t->next)
                    orphans_.erase(t);
            }
        if (n->children && (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE ||
                            n->type == XML_DOCUMENT_FRAG_NODE || n->type == XML_DOCUMENT_NODE)) {
            n = n->children;
            continue;
        }
        while (n && n != root && !n->next)
            n = n->parent;
        if (!n || n == root)
            break;
        n = n->next;
    }
    if (root->type == XML_ATTRIBUTE_NODE)
        xmlFreeProp(reinterpret_cast<xmlAttr*>(root));
    else
        xmlFreeNode(root);
}

void Document::Discard(xmlNode* node) {
    // Only the top of a detached subtree is freed, and only when nothing reaches it.
    xmlNode* top = node;
    // The climb stops below a document node, so a top that still has a parent is part of a
    // document's tree. For text inside a detached <a><b>text</b></a> it ends at a, and the whole
    // of a is judged and freed as one.
    while (top->parent && !(top->parent->type == XML_DOCUMENT_NODE))
        top = top->parent;
    // Each test alone is enough to keep the subtree: it is in a tree, it is not on record as an
    // orphan, a list is open, or a wrapper points into it.
    if (top->parent || !orphans_.count(top) || views_ > 0 || Reachable(top))
        return;
    FreeSubtree(top);
}

// Call this after doc_ has been set to the new tree, because the old one may be freed before it
// returns.
void Document::Retire(xmlDoc* old) {
    bool held = views_ > 0;
    std::vector<xmlNode*> roots;
    for (xmlNode* n : orphans_)
        if (n->doc == old && !n->parent)
            roots.push_back(n);
    if (!held && Reachable(reinterpret_cast<xmlNode*>(old)))
        held = true;
    // Detached subtrees made from the old document count too: one wrapped orphan keeps the whole
    // document, since the orphan's doc field points to it.
    if (!held)
        for (xmlNode* n : roots)
            if (Reachable(n))
                held = true;
    // A held document is kept whole and its orphans stay on record. The destructor frees them all.
    if (held) {
        retired_.push_back(old);
        return;
    }
    // Orphans of the old document are freed before it, as their doc fields still lead there.
    for (xmlNode* n : roots)
        if (orphans_.count(n))
            FreeSubtree(n);
    xmlFreeDoc(old);
}

// Made with no node, the namespace belongs to no tree and would not be freed with one, so strayNs_
// owns it. The returned pointer is borrowed and is null when memory runs out.
xmlNs* Document::StrayNamespace(const std::string& uri, const std::string& prefix) {
    xmlNs* ns = xmlNewNs(nullptr, X(uri), prefix.empty() ? nullptr : X(prefix));
    if (ns)
        strayNs_.push_back(ns);
    return ns;
}

HRESULT Document::loadXML(BSTR text, VARIANT_BOOL* ok) {
    // Set to false first, so that each early or failing return leaves it right. The caller may
    // pass null.
    if (ok)
        *ok = VARIANT_FALSE;
    QuietLibxml();
    // A null BSTR has length 0, so it is handled like empty text and p is not read.
    UINT len = SysStringLen(text);
    const OLECHAR* p = text;
    // A leading byte order mark is dropped, because Declaration looks for "<?xml" at the very
    // first character.
    if (len && p[0] == 0xFEFF) {
        ++p;
        --len;
    }
    // The text is already characters: a declared encoding names nothing to decode.
    std::string utf8 = ToUtf8(p, len);
    parseError_ = ParseErrorInfo();
    xmlParserCtxt* ctxt = xmlNewParserCtxt();
    // Nothing has been replaced yet, so running out of memory here leaves the current document in
    // place.
    if (!ctxt)
        return E_OUTOFMEMORY;
    xmlDoc* parsed = nullptr;
    // The parser takes the size as an int; a longer text would be cut or turn negative in the cast
    // below.
    if (utf8.size() > size_t(INT32_MAX)) {
        parseError_.code = XE_HR(0xC00CE001);
        parseError_.reason = "The document is too large.";
    } else {
        parsed = xmlCtxtReadMemory(ctxt, utf8.data(), int(utf8.size()), nullptr, "UTF-8",
                                   kParseOptions);
        if (parsed && !ctxt->wellFormed) {
            xmlFreeDoc(parsed);
            parsed = nullptr;
        }
        if (!parsed) {
            // The error record lives inside the parser context, so the code, text and position are
            // taken before the context is freed. Parser error 76 becomes 0xC00C004C; a code of
            // zero or less becomes 0xC00C0001, so a failed load does not report 0.
            const xmlError* e = &ctxt->lastError;
            // MSXML's parse errors carry facility 0xC00C; the low word is the
            // parser's own error number.
            parseError_.code = XE_HR(0xC00C0000u | (uint32_t(e->code > 0 ? e->code : 1) & 0xFFFF));
            parseError_.reason = e->message ? e->message : "The document is not well formed.";
            while (!parseError_.reason.empty() &&
                   (parseError_.reason.back() == '\n' || parseError_.reason.back() == ' '))
                parseError_.reason.pop_back();
            parseError_.line = e->line;
            parseError_.linepos = e->int2;
            // Comes after the general text so that it replaces the parser's own message.
            if (utf8.empty())
                parseError_.reason = "XML document must have a top level element.";
        }
    }
    xmlFreeParserCtxt(ctxt);
    // The member is switched before the old tree is retired, so doc_ does not point at a freed
    // document.
    xmlDoc* old = doc_;
    if (!parsed) {
        // A failed load leaves an empty document.
        doc_ = xmlNewDoc(X("1.0"));
        Retire(old);
        // S_FALSE passes SUCCEEDED, so callers have to look at the flag or at parseError to notice
        // a failed load.
        return S_FALSE;
    }
    doc_ = parsed;
    Retire(old);
    // No wrapper can point into the new tree yet, so blank nodes can be freed here without asking
    // Reachable or touching orphans_.
    if (!preserveWhiteSpace_)
        StripBlankText(reinterpret_cast<xmlNode*>(doc_));
    // The declaration stays in the tree as its first child, a processing
    // instruction named "xml" whose text is the declaration's attributes.
    std::string decl;
    // xmlNewDocPI returns an unlinked node, so the links are set by hand. It then belongs to the
    // tree, is freed with it, and must not be added to orphans_.
    if (Declaration(utf8, &decl)) {
        xmlNode* pi = xmlNewDocPI(doc_, X("xml"), X(decl));
        if (pi) {
            xmlNode* d = reinterpret_cast<xmlNode*>(doc_);
            pi->parent = d;
            pi->next = d->children;
            if (d->children)
                d->children->prev = pi;
            else
                d->last = pi;
            d->children = pi;
        }
    }
    if (ok)
        *ok = VARIANT_TRUE;
    return S_OK;
}

HRESULT Document::load(VARIANT, VARIANT_BOOL* ok) {
    // Documents come from text the caller fetched itself; this DOM opens no files
    // or URLs of its own.
    if (ok)
        *ok = VARIANT_FALSE;
    return Fail(E_NOTIMPL, u"load is not supported; the text is given to loadXML.");
}

HRESULT Document::save(VARIANT) {
    return Fail(E_NOTIMPL, u"save is not supported; the text is read from the xml property.");
}

// With no DOCTYPE in the text the result is null with S_FALSE, which FAILED does not catch.
HRESULT Document::get_doctype(IXMLDOMNode** p) {
    if (!p)
        return E_POINTER;
    *p = doc_->intSubset ? Node::Wrap(this, reinterpret_cast<xmlNode*>(doc_->intSubset)) : nullptr;
    return *p ? S_OK : S_FALSE;
}

HRESULT Document::get_implementation(IDispatch** p) {
    if (p)
        *p = nullptr;
    return Fail(E_NOTIMPL, u"The DOM implementation object is not supported.");
}

HRESULT Document::get_documentElement(IXMLDOMElement** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    xmlNode* root = xmlDocGetRootElement(doc_);
    if (!root)
        return S_FALSE;
    // The generic wrapper is a step on the way to the element interface. Releasing it leaves the
    // caller with the one reference QueryInterface gave.
    IXMLDOMNode* n = Node::Wrap(this, root);
    HRESULT hr = n->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(p));
    n->Release();
    return hr;
}

// An existing root is replaced in its position among the top-level nodes; without one the element
// is appended. The node handed back in out carries a reference that nobody here needs, so it is
// released.
HRESULT Document::putref_documentElement(IXMLDOMElement* e) {
    xmlNode* root = xmlDocGetRootElement(doc_);
    IXMLDOMNode* out = nullptr;
    HRESULT hr;
    if (root) {
        IXMLDOMNode* old = Node::Wrap(this, root);
        hr = ops::replaceChild(Ref(), e, old, &out);
        old->Release();
    } else {
        hr = ops::appendChild(Ref(), e, &out);
    }
    if (out)
        out->Release();
    return hr;
}

HRESULT Document::createNode(VARIANT type, BSTR name, BSTR uri, IXMLDOMNode** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    LONG kind = 0;
    VARIANT* v = &type;
    // Script callers may pass a variant that refers to another one, so one level of reference is
    // followed.
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal)
        v = v->pvarVal;
    if (v->vt == VT_BSTR) {
        static const struct {
            const char16_t* name;
            LONG kind;
        } names[] = {{u"element", 1},         {u"attribute", 2},
                     {u"text", 3},            {u"cdatasection", 4},
                     {u"processinginstruction", 7}, {u"comment", 8},
                     {u"documentfragment", 11}};
        // A name that is not in the table leaves kind at 0, which ends in the default case below
        // as an invalid argument.
        for (const auto& n : names)
            if (v->bstrVal && SameNoCase(v->bstrVal, n.name))
                kind = n.kind;
    } else {
        VARIANT i;
        VariantInit(&i);
        // Other numeric types, and whatever else converts to a long, are accepted. A failed
        // conversion also leaves kind at 0.
        if (SUCCEEDED(VariantChangeType(&i, v, 0, VT_I4)))
            kind = i.lVal;
    }
    std::string qn = ToUtf8(name);
    std::string ns = ToUtf8(uri);
    std::string prefix, local = qn;
    size_t colon = qn.find(':');
    // "p:a" splits into p and a. ":a" and "a:" have an empty half and stay whole, and "a:b:c"
    // splits at the first colon.
    if (colon != std::string::npos && colon > 0 && colon + 1 < qn.size()) {
        prefix = qn.substr(0, colon);
        local = qn.substr(colon + 1);
    }
    xmlNode* n = nullptr;
    switch (kind) {
    case NODE_ELEMENT:
    case NODE_ATTRIBUTE:
        if (qn.empty())
            return Fail(E_FAIL, u"An element or attribute needs a name.");
        if (kind == NODE_ELEMENT) {
            // With a URI the element is named by its local part and carries the declaration
            // itself, so the namespace is freed with it. Without one the full name is kept, colon
            // included.
            n = xmlNewDocNode(doc_, nullptr, X(ns.empty() ? qn : local), nullptr);
            if (n && !ns.empty())
                xmlSetNs(n, xmlNewNs(n, X(ns), prefix.empty() ? nullptr : X(prefix)));
        } else {
            // An attribute without a prefix is in no namespace under the XML rules, so a URI alone
            // has no effect. The attribute has no element yet that could hold a declaration, hence
            // the stray namespace.
            bool named = !ns.empty() && !prefix.empty();
            n = reinterpret_cast<xmlNode*>(xmlNewDocProp(doc_, X(named ? local : qn), nullptr));
            if (n && named)
                n->ns = StrayNamespace(ns, prefix);
        }
        break;
    case NODE_TEXT: n = xmlNewDocText(doc_, X("")); break;
    case NODE_CDATA_SECTION: n = xmlNewCDataBlock(doc_, X(""), 0); break;
    case NODE_PROCESSING_INSTRUCTION:
        if (qn.empty())
            return Fail(E_FAIL, u"A processing instruction needs a target.");
        n = xmlNewDocPI(doc_, X(qn), nullptr);
        break;
    case NODE_COMMENT: n = xmlNewDocComment(doc_, X("")); break;
    case NODE_DOCUMENT_FRAGMENT: n = xmlNewDocFragment(doc_); break;
    default: return Fail(E_INVALIDARG, u"The node type can not be created.");
    }
    if (!n)
        return E_OUTOFMEMORY;
    // The new node has no parent, so no tree will free it. This entry is what lets Discard, Retire
    // or the destructor find it.
    AddOrphan(n);
    *p = Node::Wrap(this, n);
    return S_OK;
}

namespace {
// A null p is turned away by createNode, so *p is not read in that case. Empty data needs no
// put_text, as the node is created empty.
HRESULT NewWithText(Document* d, LONG kind, BSTR name, BSTR data, IXMLDOMNode** p) {
    VARIANT t;
    VariantInit(&t);
    t.vt = VT_I4;
    t.lVal = kind;
    HRESULT hr = d->createNode(t, name, nullptr, p);
    if (SUCCEEDED(hr) && data && SysStringLen(data))
        hr = (*p)->put_text(data);
    return hr;
}
} // namespace

HRESULT Document::createElement(BSTR name, IXMLDOMElement** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    IXMLDOMNode* n = nullptr;
    // No URI is passed on, so a name such as "p:a" stays whole as the element's name.
    HRESULT hr = NewWithText(this, NODE_ELEMENT, name, nullptr, &n);
    if (FAILED(hr))
        return hr;
    hr = n->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(p));
    n->Release();
    return hr;
}

HRESULT Document::createDocumentFragment(IXMLDOMNode** p) {
    return NewWithText(this, NODE_DOCUMENT_FRAGMENT, nullptr, nullptr, p);
}
HRESULT Document::createTextNode(BSTR data, IXMLDOMNode** p) {
    return NewWithText(this, NODE_TEXT, nullptr, data, p);
}
HRESULT Document::createComment(BSTR data, IXMLDOMNode** p) {
    return NewWithText(this, NODE_COMMENT, nullptr, data, p);
}
HRESULT Document::createCDATASection(BSTR data, IXMLDOMNode** p) {
    return NewWithText(this, NODE_CDATA_SECTION, nullptr, data, p);
}
HRESULT Document::createProcessingInstruction(BSTR target, BSTR data, IXMLDOMNode** p) {
    return NewWithText(this, NODE_PROCESSING_INSTRUCTION, target, data, p);
}

HRESULT Document::createAttribute(BSTR name, IXMLDOMAttribute** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    IXMLDOMNode* n = nullptr;
    HRESULT hr = NewWithText(this, NODE_ATTRIBUTE, name, nullptr, &n);
    if (FAILED(hr))
        return hr;
    hr = n->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(p));
    n->Release();
    return hr;
}

HRESULT Document::createEntityReference(BSTR, IXMLDOMNode** p) {
    if (p)
        *p = nullptr;
    return Fail(E_NOTIMPL, u"Entity references can not be created.");
}

HRESULT Document::getElementsByTagName(BSTR name, IXMLDOMNodeList** p) {
    if (!p)
        return E_POINTER;
    *p = NewFixedList(this, ElementsByName(reinterpret_cast<xmlNode*>(doc_), ToUtf8(name)));
    return S_OK;
}

HRESULT Document::nodeFromID(BSTR, IXMLDOMNode** p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    // Any id is reported as not found, with null and S_FALSE and not an error.
    return S_FALSE;
}

HRESULT Document::get_readyState(LONG* p) {
    if (!p)
        return E_POINTER;
    *p = 4; // loads finish before loadXML returns
    return S_OK;
}

// Reports on the latest loadXML. That method resets the record before parsing, so a good load
// clears the details of an earlier failure.
HRESULT Document::get_parseError(IXMLDOMParseError** p) {
    if (!p)
        return E_POINTER;
    *p = NewParseError(parseError_);
    return S_OK;
}

HRESULT Document::get_url(BSTR* p) {
    if (!p)
        return E_POINTER;
    *p = nullptr;
    return S_FALSE;
}

// The flag is stored and read back; loadXML does not consult it and finishes before it returns.
HRESULT Document::get_async(VARIANT_BOOL* p) { return OutBool(p, async_); }
HRESULT Document::put_async(VARIANT_BOOL v) {
    async_ = v != VARIANT_FALSE;
    return S_OK;
}
// Kept for callers that read them back; documents are never validated against a
// DTD and external definitions are never resolved.
HRESULT Document::get_validateOnParse(VARIANT_BOOL* p) { return OutBool(p, validateOnParse_); }
HRESULT Document::put_validateOnParse(VARIANT_BOOL v) {
    validateOnParse_ = v != VARIANT_FALSE;
    return S_OK;
}
HRESULT Document::get_resolveExternals(VARIANT_BOOL* p) { return OutBool(p, resolveExternals_); }
HRESULT Document::put_resolveExternals(VARIANT_BOOL v) {
    resolveExternals_ = v != VARIANT_FALSE;
    return S_OK;
}
HRESULT Document::get_preserveWhiteSpace(VARIANT_BOOL* p) { return OutBool(p, preserveWhiteSpace_); }
// Takes effect at the next loadXML. Blank text already dropped from the current tree does not come
// back.
HRESULT Document::put_preserveWhiteSpace(VARIANT_BOOL v) {
    preserveWhiteSpace_ = v != VARIANT_FALSE;
    return S_OK;
}

HRESULT Document::get_namespaces(IDispatch** p) {
    if (p)
        *p = nullptr;
    return Fail(E_NOTIMPL, u"Schema collections are not supported.");
}
HRESULT Document::get_schemas(VARIANT* p) {
    if (p)
        VariantInit(p);
    return Fail(E_NOTIMPL, u"Schema collections are not supported.");
}
HRESULT Document::putref_schemas(VARIANT) {
    return Fail(E_NOTIMPL, u"Schema collections are not supported.");
}
HRESULT Document::validate(IXMLDOMParseError** p) {
    if (p)
        *p = nullptr;
    return Fail(E_NOTIMPL, u"Validation is not supported.");
}

HRESULT Document::setProperty(BSTR name, VARIANT value) {
    if (!name)
        return Fail(E_INVALIDARG, u"A property needs a name.");
    VARIANT s;
    VariantInit(&s);
    if (FAILED(VariantChangeType(&s, &value, 0, VT_BSTR)))
        return Fail(E_INVALIDARG, u"The property value must be text.");
    // The text is copied out with its counted length before VariantClear frees the BSTR. A null
    // BSTR has length 0 and becomes an empty string.
    std::u16string text(s.bstrVal ? s.bstrVal : u"", SysStringLen(s.bstrVal));
    VariantClear(&s);
    if (SameNoCase(name, u"SelectionLanguage")) {
        // XSL Patterns are read as XPath: the expressions used here are the same in both.
        if (!SameNoCase(text.c_str(), u"XPath") && !SameNoCase(text.c_str(), u"XSLPattern"))
            return Fail(E_FAIL, u"The selection language must be XPath or XSLPattern.");
        // The fixed spelling is stored and not the caller's, so "xpath" reads back as "XPath".
        selectionLanguage_ = SameNoCase(text.c_str(), u"XPath") ? u"XPath" : u"XSLPattern";
        return S_OK;
    }
    if (SameNoCase(name, u"SelectionNamespaces")) {
        std::vector<std::pair<std::string, std::string>> list;
        // Parsing goes into a local list, so invalid text leaves the former prefixes and their
        // text as they were. The two members change together.
        if (!ParseSelectionNamespaces(ToUtf8(text.data(), text.size()), &list))
            return Fail(E_FAIL, u"SelectionNamespaces property value is invalid.");
        namespaces_ = std::move(list);
        selectionNamespacesText_ = text;
        return S_OK;
    }
    // Accepted with any value that converts to text, and not stored: getProperty answers these
    // names with E_INVALIDARG.
    if (SameNoCase(name, u"ProhibitDTD") || SameNoCase(name, u"NewParser") ||
        SameNoCase(name, u"AllowDocumentFunction") || SameNoCase(name, u"AllowXsltScript"))
        return S_OK; // DTDs are never loaded and style sheets never run either way
    return Fail(E_INVALIDARG, u"The property name is invalid.");
}

HRESULT Document::getProperty(BSTR name, VARIANT* value) {
    if (!value)
        return E_POINTER;
    // Made empty before anything can fail, so the caller can clear it after an error. Its former
    // content is overwritten and not released, as for any pure output variant.
    VariantInit(value);
    if (!name)
        return Fail(E_INVALIDARG, u"A property needs a name.");
    if (SameNoCase(name, u"SelectionLanguage")) {
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocString(selectionLanguage_.c_str());
        return S_OK;
    }
    if (SameNoCase(name, u"SelectionNamespaces")) {
        value->vt = VT_BSTR;
        // The caller gets its own copy of the text exactly as it was set, not one rebuilt from the
        // parsed pairs, and frees it with VariantClear.
        value->bstrVal = SysAllocStringLen(selectionNamespacesText_.data(),
                                           UINT(selectionNamespacesText_.size()));
        return S_OK;
    }
    return Fail(E_INVALIDARG, u"The property name is invalid.");
}

} // namespace xeport::msxml
