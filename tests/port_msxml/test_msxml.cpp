// The DOM layer: creation, loading, names and text, navigation, editing with its
// hierarchy rules, XPath with namespaces, selections and the safety rules.
#include "msxml_test_util.h"

#include <xeport/registry.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

using namespace domtest;

namespace {

// An index outside the list yields an empty Ref, because the result of get_item is not checked
// here.
Ref<IXMLDOMNode> Child(IXMLDOMNode* n, LONG i) {
    Ref<IXMLDOMNodeList> l;
    EXPECT_EQ(n->get_childNodes(l.Out()), S_OK);
    Ref<IXMLDOMNode> c;
    l->get_item(i, c.Out());
    return c;
}

// Returns an empty Ref when the document has no top element. The detour through QueryInterface
// gives callers the plain IXMLDOMNode that the shared helpers take.
Ref<IXMLDOMNode> Root(IXMLDOMDocument2* d) {
    Ref<IXMLDOMElement> e;
    d->get_documentElement(e.Out());
    Ref<IXMLDOMNode> n;
    if (e)
        e->QueryInterface(IID_IXMLDOMNode, n.OutVoid());
    return n;
}

// createNode takes the node type as a VARIANT, here as a number; the edit test below passes a type
// by name instead. The node belongs to the document but hangs nowhere in its tree until a caller
// appends it. An empty uri means no namespace.
Ref<IXMLDOMNode> NewElement(IXMLDOMDocument2* d, const char16_t* name, const char16_t* uri = u"") {
    VARIANT t;
    VariantInit(&t);
    t.vt = VT_I4;
    t.lVal = NODE_ELEMENT;
    Bstr n(name), u(uri);
    Ref<IXMLDOMNode> r;
    EXPECT_EQ(d->createNode(t, n, u, r.Out()), S_OK);
    return r;
}

} // namespace

TEST(MsxmlCreate, ByClassIdInProcessAndThroughTheRegistry) {
    Ref<IXMLDOMDocument2> d = NewDoc();
    ASSERT_TRUE(d);
    Ref<IXMLDOMDocument> d1;
    EXPECT_EQ(d->QueryInterface(IID_IXMLDOMDocument, d1.OutVoid()), S_OK);
    // COM demands that all interfaces of one object lead to the same IUnknown pointer, so
    // comparing these two proves that both Refs are the same document.
    EXPECT_EQ(Identity(d.get()), Identity(d1.get()));
    Ref<IUnknown> none;
    // A document must refuse the element interface, or callers could not use QueryInterface to
    // tell node kinds apart.
    EXPECT_EQ(d->QueryInterface(IID_IXMLDOMElement, none.OutVoid()), E_NOINTERFACE);
}

TEST(MsxmlCreate, ThroughRegistryEntriesByProgId) {
    // No in-process registration here: the class comes from the module by name.
    ASSERT_EQ(DllRegisterServer(), S_OK);
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"Msxml2.DOMDocument.3.0", &clsid), S_OK);
    // The name must lead to the same class that NewDoc creates directly.
    EXPECT_TRUE(clsid == CLSID_DOMDocument30);
    Ref<IXMLDOMDocument> d;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument, d.OutVoid()), S_OK);
    // Parsing a tiny text shows that the created object really works and not just that creation
    // returned a pointer.
    VARIANT_BOOL ok = VARIANT_FALSE;
    Bstr t(u"<a/>");
    EXPECT_EQ(d->loadXML(t, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
}

TEST(MsxmlLoad, DeclarationIsTheFirstChildAndItsEncodingIsIgnored) {
    // The text is already UTF-16: a declared single-byte encoding must not turn
    // the Hangul characters into something else.
    Ref<IXMLDOMDocument2> d =
        LoadDoc(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<root a=\"\u1100\">\uD55C\uAE00</root>");
    // The declaration is exposed as a processing instruction named xml, whose text is what stood
    // between the target and the closing mark.
    Ref<IXMLDOMNode> first;
    ASSERT_EQ(d->get_firstChild(first.Out()), S_OK);
    DOMNodeType type;
    first->get_nodeType(&type);
    EXPECT_EQ(type, NODE_PROCESSING_INSTRUCTION);
    Bstr ts;
    first->get_nodeTypeString(ts.Out());
    EXPECT_EQ(ts.str(), u"processinginstruction");
    EXPECT_EQ(Name(first.get()), u"xml");
    EXPECT_EQ(Text(first.get()), u"version=\"1.0\" encoding=\"ISO-8859-1\"");
    Ref<IXMLDOMNode> next;
    ASSERT_EQ(first->get_nextSibling(next.Out()), S_OK);
    EXPECT_EQ(Name(next.get()), u"root");
    EXPECT_EQ(Text(next.get()), u"\uD55C\uAE00");
    // Writing puts a CR LF after the declaration and after the top element, although the source
    // had a single LF after the declaration and nothing at the end. The declared encoding is
    // written back unchanged.
    EXPECT_EQ(Xml(d.get()),
              u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<root a=\"\u1100\">\uD55C\uAE00</root>\r\n");
    // A UTF-16 declaration is fine too, as is no declaration (then the element
    // comes first).
    EXPECT_TRUE(Load(d.get(), u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>"));
    EXPECT_TRUE(Load(d.get(), u"<r/>"));
    // Nodes of an earlier load stay alive while held, so the old declaration is let go before the
    // new first child is fetched.
    first.Reset();
    d->get_firstChild(first.Out());
    EXPECT_EQ(Name(first.get()), u"r");
}

TEST(MsxmlLoad, MalformedTextFailsWithAParseErrorAndLeavesAnEmptyDocument) {
    Ref<IXMLDOMDocument2> d = LoadDoc(u"<a/>");
    // In order: empty text, an unclosed element, a mismatched end tag, text without an element,
    // two top elements and a repeated attribute.
    for (const char16_t* bad : {u"", u"<a>", u"<a></b>", u"text", u"<a/><b/>", u"<a x='1' x='2'/>"}) {
        // Starts as true, so the false checked below must have been written by loadXML.
        VARIANT_BOOL ok = VARIANT_TRUE;
        Bstr t(bad);
        // S_FALSE is a success code, so a caller that tests with FAILED alone would miss a
        // malformed text. The flag or the parse error has to be read.
        EXPECT_EQ(d->loadXML(t, &ok), S_FALSE) << (const char*)nullptr;
        EXPECT_EQ(ok, VARIANT_FALSE);
        Ref<IXMLDOMParseError> e;
        ASSERT_EQ(d->get_parseError(e.Out()), S_OK);
        LONG code = 0;
        e->get_errorCode(&code);
        // Parse error codes are negative HRESULT values; 0 stands for no error, as checked after
        // the good load at the end.
        EXPECT_LT(code, 0);
        Bstr reason;
        e->get_reason(reason.Out());
        EXPECT_FALSE(reason.str().empty());
        Ref<IXMLDOMElement> root;
        // In the first round this also shows that the tree loaded before is gone: a failed load
        // does not keep the old document.
        EXPECT_EQ(d->get_documentElement(root.Out()), S_FALSE);
    }
    EXPECT_TRUE(Load(d.get(), u"<a/>"));
    Ref<IXMLDOMParseError> e;
    d->get_parseError(e.Out());
    // Starts at 1 so that the expected 0 has to come from get_errorCode, which also shows that a
    // good load clears the earlier error.
    LONG code = 1;
    e->get_errorCode(&code);
    EXPECT_EQ(code, 0);
}

TEST(MsxmlNames, PrefixBaseNameNamespaceAndTypes) {
    Ref<IXMLDOMDocument2> d =
        LoadDoc(u"<p:a xmlns:p='urn:p' p:x='1' y='2'>t<![CDATA[c]]><!--k--><?pi data?></p:a>");
    // The element carries a prefix, a namespace declaration, two attributes and one child of each
    // kind listed in the table below.
    Ref<IXMLDOMNode> a = Root(d.get());
    EXPECT_EQ(Name(a.get()), u"p:a");
    Bstr base, uri, prefix;
    a->get_baseName(base.Out());
    a->get_namespaceURI(uri.Out());
    a->get_prefix(prefix.Out());
    EXPECT_EQ(base.str(), u"a");
    EXPECT_EQ(uri.str(), u"urn:p");
    EXPECT_EQ(prefix.str(), u"p");
    Ref<IXMLDOMNamedNodeMap> attrs;
    ASSERT_EQ(a->get_attributes(attrs.Out()), S_OK);
    LONG n = 0;
    attrs->get_length(&n);
    EXPECT_EQ(n, 2); // namespace declarations are not attributes here
    // Index 0 is p:x, the first attribute in the source, because the declaration before it is not
    // counted.
    Ref<IXMLDOMNode> x;
    attrs->get_item(0, x.Out());
    EXPECT_EQ(Name(x.get()), u"p:x");
    Bstr xb, xu;
    x->get_baseName(xb.Out());
    x->get_namespaceURI(xu.Out());
    EXPECT_EQ(xb.str(), u"x");
    EXPECT_EQ(xu.str(), u"urn:p");
    Ref<IXMLDOMNode> y;
    Bstr yn(u"y");
    // y has no prefix, so its plain name is enough to find it in the map.
    EXPECT_EQ(attrs->getNamedItem(yn, y.Out()), S_OK);
    VARIANT v;
    y->get_nodeValue(&v);
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(v.bstrVal), u"2");
    // The variant owns the string it received, so it is cleared once the value has been compared.
    VariantClear(&v);
    Ref<IXMLDOMNode> parent;
    EXPECT_EQ(y->get_parentNode(parent.Out()), S_FALSE); // attributes have no parent node
    // The expected children in source order. The text t and the CDATA section c stand side by side
    // but stay two nodes of different types, so the comment has index 2 and not 1.
    struct {
        LONG index;
        DOMNodeType type;
        const char16_t* name;
        const char16_t* typeName;
    } kids[] = {{0, NODE_TEXT, u"#text", u"text"},
                {1, NODE_CDATA_SECTION, u"#cdata-section", u"cdatasection"},
                {2, NODE_COMMENT, u"#comment", u"comment"},
                {3, NODE_PROCESSING_INSTRUCTION, u"pi", u"processinginstruction"}};
    for (const auto& k : kids) {
        Ref<IXMLDOMNode> c = Child(a.get(), k.index);
        // Stops the test here if the child is missing, since the calls below go through the
        // pointer.
        ASSERT_TRUE(c);
        DOMNodeType t;
        c->get_nodeType(&t);
        EXPECT_EQ(t, k.type);
        EXPECT_EQ(Name(c.get()), k.name);
        Bstr ts;
        c->get_nodeTypeString(ts.Out());
        EXPECT_EQ(ts.str(), k.typeName);
    }
    // The document itself is a node too and answers with a fixed name.
    EXPECT_EQ(Name(d.get()), u"#document");
}

TEST(MsxmlText, GetTextGathersDescendantsAndPutTextReplacesChildren) {
    Ref<IXMLDOMDocument2> d = LoadDoc(u"<a>1<b>2<c>3</c></b><!--x-->4<?p q?></a>");
    Ref<IXMLDOMNode> a = Root(d.get());
    // The pieces 1, 2, 3 and 4 are joined in document order at whatever depth they stand. The
    // comment's x and the instruction's q add nothing.
    EXPECT_EQ(Text(a.get()), u"1234");
    EXPECT_EQ(Text(d.get()), u"1234");
    Ref<IXMLDOMNode> b = One(a.get(), u"b");
    // Taken before put_text throws out the children of b, so that the fate of a replaced child can
    // be checked afterwards.
    Ref<IXMLDOMNode> c = One(b.get(), u"c");
    Bstr t(u"new <text>");
    EXPECT_EQ(b->put_text(t), S_OK);
    // The new text is taken literally: its angle brackets are escaped on writing and do not become
    // an element. The siblings of b are untouched.
    EXPECT_EQ(Xml(a.get()), u"<a>1<b>new &lt;text&gt;</b><!--x-->4<?p q?></a>");
    // The child that left stays a usable, detached node.
    EXPECT_EQ(Text(c.get()), u"3");
    Ref<IXMLDOMNode> up;
    EXPECT_EQ(c->get_parentNode(up.Out()), S_FALSE);
    // Text, attribute and comment values.
    Ref<IXMLDOMNode> tx = Child(a.get(), 0);
    Bstr nine(u"9");
    // On a text node put_text changes the node's own value.
    tx->put_text(nine);
    // The joined text is now 9, then the new text of b, then 4, with the brackets unescaped
    // because get_text returns characters and not markup.
    EXPECT_EQ(Text(a.get()), u"9new <text>4");
    Bstr empty(u"");
    // Empty text leaves the element with no children at all, not with an empty text node, as the
    // next check shows.
    EXPECT_EQ(a->put_text(empty), S_OK);
    VARIANT_BOOL has = VARIANT_TRUE;
    // The answer comes twice, as S_FALSE and as the flag. S_FALSE passes SUCCEEDED, so callers
    // must compare with S_OK or read the flag.
    EXPECT_EQ(a->hasChildNodes(&has), S_FALSE);
    EXPECT_EQ(has, VARIANT_FALSE);
    // A document cannot be given text directly, as text needs an element around it.
    EXPECT_TRUE(FAILED(d->put_text(nine)));
}

TEST(MsxmlNavigate, ChildrenSiblingsParentOwnerAndIdentity) {
    Ref<IXMLDOMDocument2> d = LoadDoc(u"<r>\n  <a/>\n  <b x='1'/>\n  <c/>\n</r>");
    Ref<IXMLDOMNode> r = Root(d.get());
    Ref<IXMLDOMNodeList> kids;
    ASSERT_EQ(r->get_childNodes(kids.Out()), S_OK);
    EXPECT_EQ(Length(kids.get()), 3); // white space alone is dropped at load
    Ref<IXMLDOMNode> out;
    // Three children have the indexes 0 to 2. Both 3 and -1 are answered with S_FALSE and no node,
    // not with a failure code.
    EXPECT_EQ(kids->get_item(3, out.Out()), S_FALSE);
    EXPECT_FALSE(out);
    EXPECT_EQ(kids->get_item(-1, out.Out()), S_FALSE);
    std::u16string walked;
    // nextNode moves a position kept inside the list and stops answering S_OK after the last
    // child, which ends the loop.
    for (;;) {
        Ref<IXMLDOMNode> k;
        if (kids->nextNode(k.Out()) != S_OK)
            break;
        walked += Name(k.get());
    }
    EXPECT_EQ(walked, u"abc");
    // Puts the list's position back to the start. Without it the next call would still stand past
    // the last child.
    kids->reset();
    Ref<IXMLDOMNode> a;
    kids->nextNode(a.Out());
    EXPECT_EQ(Name(a.get()), u"a");
    Ref<IXMLDOMNode> first, last, b, prev;
    r->get_firstChild(first.Out());
    r->get_lastChild(last.Out());
    EXPECT_EQ(Name(last.get()), u"c");
    EXPECT_EQ(Identity(first.get()), Identity(a.get())); // one node, one object
    a->get_nextSibling(b.Out());
    b->get_previousSibling(prev.Out());
    // Going to the next sibling and back must end at the very same object, so callers may compare
    // nodes by identity.
    EXPECT_EQ(Identity(prev.get()), Identity(a.get()));
    Ref<IXMLDOMNode> none;
    EXPECT_EQ(a->get_previousSibling(none.Out()), S_FALSE);
    // The top element's parent is the document, and every node's owner is it.
    Ref<IXMLDOMNode> top;
    ASSERT_EQ(r->get_parentNode(top.Out()), S_OK);
    EXPECT_EQ(Identity(top.get()), Identity(d.get()));
    Ref<IXMLDOMDocument> owner;
    ASSERT_EQ(b->get_ownerDocument(owner.Out()), S_OK);
    EXPECT_EQ(Identity(owner.get()), Identity(d.get()));
    Ref<IXMLDOMDocument> ownerOfDoc;
    // The document is the owner of its nodes but has no owner itself.
    EXPECT_EQ(d->get_ownerDocument(ownerOfDoc.Out()), S_FALSE);
    // Elements answer IXMLDOMElement; their attributes IXMLDOMAttribute.
    Ref<IXMLDOMElement> e;
    ASSERT_EQ(b->QueryInterface(IID_IXMLDOMElement, e.OutVoid()), S_OK);
    VARIANT v;
    Bstr xn(u"x"), zn(u"z");
    e->getAttribute(xn, &v);
    EXPECT_EQ(std::u16string(v.bstrVal), u"1");
    VariantClear(&v);
    // A missing attribute gives S_FALSE and a VT_NULL variant, which lets a caller tell it from an
    // attribute whose value is empty.
    EXPECT_EQ(e->getAttribute(zn, &v), S_FALSE);
    EXPECT_EQ(v.vt, VT_NULL);
    // The value is passed as an integer to show that setAttribute turns it into text: 42 is
    // written as z="42".
    VARIANT val;
    VariantInit(&val);
    val.vt = VT_I4;
    val.lVal = 42;
    EXPECT_EQ(e->setAttribute(zn, val), S_OK);
    EXPECT_EQ(e->removeAttribute(xn), S_OK);
    EXPECT_EQ(Xml(b.get()), u"<b z=\"42\"/>");
    // With preserveWhiteSpace the blank text nodes stay.
    d->put_preserveWhiteSpace(VARIANT_TRUE);
    ASSERT_TRUE(Load(d.get(), u"<r>\n  <a/>\n</r>"));
    Ref<IXMLDOMNodeList> all;
    Root(d.get())->get_childNodes(all.Out());
    // The blank text before a, the element a and the blank text after it.
    EXPECT_EQ(Length(all.get()), 3);
}

TEST(MsxmlEdit, AppendInsertReplaceRemoveAndCreatedNodes) {
    Ref<IXMLDOMDocument2> d = LoadDoc(u"<r><a/><b/></r>");
    Ref<IXMLDOMNode> r = Root(d.get());
    Ref<IXMLDOMNode> a = One(r.get(), u"a"), b = One(r.get(), u"b");
    Ref<IXMLDOMNode> x = NewElement(d.get(), u"n:x", u"urn:n");
    Bstr base, uri, name;
    x->get_baseName(base.Out());
    x->get_namespaceURI(uri.Out());
    EXPECT_EQ(base.str(), u"x");
    EXPECT_EQ(uri.str(), u"urn:n");
    EXPECT_EQ(Name(x.get()), u"n:x");
    Ref<IXMLDOMNode> parent;
    EXPECT_EQ(x->get_parentNode(parent.Out()), S_FALSE); // created nodes are attached nowhere
    Ref<IXMLDOMNode> out;
    ASSERT_EQ(r->appendChild(x.get(), out.Out()), S_OK);
    EXPECT_EQ(Identity(out.get()), Identity(x.get()));
    // The namespace declaration for n was never set as an attribute. Writing adds it because the
    // element's name needs it.
    EXPECT_EQ(Xml(r.get()), u"<r><a/><b/><n:x xmlns:n=\"urn:n\"/></r>");
    // insertBefore moves a node already in the tree.
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_DISPATCH;
    // The variant only borrows the pointer; no reference is added. It must therefore not be
    // cleared with VariantClear, which would release a reference that was never taken.
    ref.pdispVal = a.get();
    ASSERT_EQ(r->insertBefore(x.get(), ref, out.Out()), S_OK);
    EXPECT_EQ(Xml(r.get()), u"<r><n:x xmlns:n=\"urn:n\"/><a/><b/></r>");
    VARIANT end;
    VariantInit(&end);
    // A variant left at VT_EMPTY names no reference node, so insertBefore puts the node at the
    // end: a moves from before b to after it.
    ASSERT_EQ(r->insertBefore(a.get(), end, out.Out()), S_OK);
    EXPECT_EQ(Xml(r.get()), u"<r><n:x xmlns:n=\"urn:n\"/><b/><a/></r>");
    // Text nodes side by side stay two nodes.
    Ref<IXMLDOMNode> t1, t2;
    Bstr s1(u"1"), s2(u"2");
    d->createTextNode(s1, t1.Out());
    d->createTextNode(s2, t2.Out());
    b->appendChild(t1.get(), out.Out());
    b->appendChild(t2.get(), out.Out());
    Ref<IXMLDOMNodeList> bk;
    b->get_childNodes(bk.Out());
    EXPECT_EQ(Length(bk.get()), 2);
    EXPECT_EQ(Text(b.get()), u"12");
    // The neighbour's text does not leak in: t1 still reads as 1 alone, while b reads as 12.
    EXPECT_EQ(Text(t1.get()), u"1");
    // replaceChild answers the old node, now detached.
    Ref<IXMLDOMNode> c = NewElement(d.get(), u"c");
    ASSERT_EQ(r->replaceChild(c.get(), b.get(), out.Out()), S_OK);
    EXPECT_EQ(Identity(out.get()), Identity(b.get()));
    EXPECT_EQ(Xml(r.get()), u"<r><n:x xmlns:n=\"urn:n\"/><c/><a/></r>");
    // The detached element keeps its two text nodes, which are written one after the other.
    EXPECT_EQ(Xml(b.get()), u"<b>12</b>");
    ASSERT_EQ(r->removeChild(x.get(), out.Out()), S_OK);
    EXPECT_EQ(Xml(r.get()), u"<r><c/><a/></r>");
    // A removed node keeps its namespace when written on its own.
    EXPECT_EQ(Xml(x.get()), u"<n:x xmlns:n=\"urn:n\"/>");
    // Fragments insert their children.
    Ref<IXMLDOMNode> frag;
    // Both x and b are detached at this point. Appending them to the fragment gathers them, and
    // appending the fragment moves them into r in the same order.
    d->createDocumentFragment(frag.Out());
    frag->appendChild(x.get(), out.Out());
    frag->appendChild(b.get(), out.Out());
    r->appendChild(frag.get(), out.Out());
    EXPECT_EQ(Xml(r.get()), u"<r><c/><a/><n:x xmlns:n=\"urn:n\"/><b>12</b></r>");
    // Deep clones are new detached nodes.
    Ref<IXMLDOMNode> clone;
    // VARIANT_TRUE asks for a deep copy, so the text below b is copied along with it.
    ASSERT_EQ(b->cloneNode(VARIANT_TRUE, clone.Out()), S_OK);
    EXPECT_NE(Identity(clone.get()), Identity(b.get()));
    EXPECT_EQ(Xml(clone.get()), u"<b>12</b>");
    // Node types by name.
    VARIANT kind;
    VariantInit(&kind);
    kind.vt = VT_BSTR;
    // Here the variant owns its string, so unlike the node reference above it has to be cleared
    // after the call.
    kind.bstrVal = SysAllocString(u"comment");
    Ref<IXMLDOMNode> comment;
    // A comment has neither a name nor a namespace, so the same empty string serves for both
    // arguments.
    Bstr nn(u"");
    EXPECT_EQ(d->createNode(kind, nn, nn, comment.Out()), S_OK);
    VariantClear(&kind);
    DOMNodeType t;
    comment->get_nodeType(&t);
    EXPECT_EQ(t, NODE_COMMENT);
}

TEST(MsxmlEdit, HierarchyErrorsFailWithATextAndChangeNothing) {
    Ref<IXMLDOMDocument2> d = LoadDoc(u"<r><a><b/></a>t</r>");
    Ref<IXMLDOMNode> r = Root(d.get());
    // The children of r are the element a at index 0 and the text t at index 1; b is a grandchild
    // of r.
    Ref<IXMLDOMNode> a = One(r.get(), u"a"), b = One(r.get(), u"a/b"), text = Child(r.get(), 1);
    Ref<IXMLDOMAttribute> attr;
    Bstr an(u"k");
    ASSERT_EQ(d->createAttribute(an, attr.Out()), S_OK);
    // A second document supplies a node that d does not own.
    Ref<IXMLDOMDocument2> other = LoadDoc(u"<o/>");
    Ref<IXMLDOMNode> foreign = Root(other.get());
    Ref<IXMLDOMNode> second = NewElement(d.get(), u"second");
    // Taken after all the set-up and before the first bad call; the comparison at the end shows
    // that no failed edit left a trace in the tree.
    const std::u16string before = Xml(d.get());
    struct Case {
        const char* what;
        IXMLDOMNode* parent;
        IXMLDOMNode* child;
    } cases[] = {
        {"an attribute as a child", r.get(), attr.get()},
        {"an ancestor below its descendant", b.get(), a.get()},
        {"a node into itself", a.get(), a.get()},
        {"a child of a text node", text.get(), second.get()},
        {"a second top element", d.get(), second.get()},
        {"a node of another document", r.get(), foreign.get()},
        {"the document as a child", r.get(), d.get()},
        {"nothing", r.get(), nullptr},
    };
    for (const Case& c : cases) {
        Ref<IXMLDOMNode> out;
        HRESULT hr = c.parent->appendChild(c.child, out.Out());
        EXPECT_TRUE(FAILED(hr)) << c.what;
        // A failed call must hand out no node, or a caller could go on with one that was never
        // inserted.
        EXPECT_FALSE(out) << c.what;
        EXPECT_FALSE(ErrorText().empty()) << c.what;
    }
    // Removing or replacing a node that is not a child.
    Ref<IXMLDOMNode> out;
    // b lies below r but its parent is a. Only a direct child may be removed.
    EXPECT_EQ(r->removeChild(b.get(), out.Out()), E_INVALIDARG);
    EXPECT_FALSE(ErrorText().empty());
    // The attribute was created but never set on an element, so it is nobody's child either.
    EXPECT_EQ(r->removeChild(attr.get(), out.Out()), E_INVALIDARG);
    // second could be inserted, so the refusal comes from b not being a direct child of r. The
    // insertBefore call below fails for the same reason.
    EXPECT_EQ(r->replaceChild(second.get(), b.get(), out.Out()), E_INVALIDARG);
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_DISPATCH;
    ref.pdispVal = b.get();
    EXPECT_EQ(r->insertBefore(second.get(), ref, out.Out()), E_INVALIDARG);
    EXPECT_EQ(Xml(d.get()), before);
}

TEST(MsxmlSelect, XPathWithSelectionNamespaces) {
    Ref<IXMLDOMDocument2> d = LoadDoc(
        u"<r xmlns='urn:default' xmlns:q='urn:q'><q:i n='1'>a</q:i><i n='2'>b</i><q:i n='3'>c</q:i></r>");
    Bstr lang(u"SelectionLanguage"), nsProp(u"SelectionNamespaces");
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"XPath");
    // Switches the selection language by name before the first query.
    EXPECT_EQ(d->setProperty(lang, v), S_OK);
    VariantClear(&v);
    v.vt = VT_BSTR;
    // Prefixes are the selection's own, not the document's.
    v.bstrVal = SysAllocString(u"xmlns:x='urn:q' xmlns:d=\"urn:default\"");
    // The two declarations use different quote marks on purpose; both must be accepted in one
    // value.
    EXPECT_EQ(d->setProperty(nsProp, v), S_OK);
    VariantClear(&v);
    // x stands for urn:q, which the document itself writes as q. The match goes by namespace, so
    // the items with n 1 and 3 are found and the one in the default namespace is not.
    Ref<IXMLDOMNodeList> l = Select(d.get(), u"/d:r/x:i");
    ASSERT_EQ(Length(l.get()), 2);
    Ref<IXMLDOMNode> n;
    l->get_item(1, n.Out());
    EXPECT_EQ(Text(n.get()), u"c");
    // Finds just the item with n 2, which got its namespace from the unprefixed declaration on r.
    EXPECT_EQ(Length(Select(d.get(), u"//d:i").get()), 1);
    EXPECT_EQ(Length(Select(d.get(), u"//i").get()), 0); // no default namespace in XPath 1.0
    // The position counts x:i elements alone. The item with n 2 has another namespace and is
    // skipped, so the second x:i is the one with n 3.
    Ref<IXMLDOMNode> attr = One(d.get(), u"//x:i[2]/@n");
    ASSERT_TRUE(attr);
    EXPECT_EQ(Text(attr.get()), u"3");
    Ref<IXMLDOMNode> r = Root(d.get());
    // The left side gives the item with n 1 and the right side the one with n 2, so the union has
    // two nodes.
    EXPECT_EQ(Length(Select(r.get(), u"x:i[@n='1'] | d:i").get()), 2); // relative to the node
    EXPECT_FALSE(One(d.get(), u"//x:nothing"));
    d->getProperty(nsProp, &v);
    // The property reads back exactly as it was set, quote marks included.
    EXPECT_EQ(std::u16string(v.bstrVal), u"xmlns:x='urn:q' xmlns:d=\"urn:default\"");
    VariantClear(&v);
    // Errors: an unknown prefix, a broken expression, a value that is no node set,
    // and namespace text that is not declarations.
    for (const char16_t* bad : {u"//zz:i", u"//x:i[", u"count(//x:i)", u""}) {
        Ref<IXMLDOMNodeList> none;
        Bstr x(bad);
        // The list must stay empty and an error text must be there, so a bad expression cannot be
        // mistaken for one that matches nothing.
        EXPECT_TRUE(FAILED(d->selectNodes(x, none.Out()))) << (bad[0] ? "" : "empty");
        EXPECT_FALSE(none);
        EXPECT_FALSE(ErrorText().empty());
    }
    v.vt = VT_BSTR;
    // Lacks the xmlns: in front of the prefix, so it is not a declaration and has to be refused.
    v.bstrVal = SysAllocString(u"x='urn:q'");
    EXPECT_TRUE(FAILED(d->setProperty(nsProp, v)));
    VariantClear(&v);
    Bstr unknown(u"NoSuchProperty");
    // The string was freed by VariantClear, so the type can be switched without losing anything.
    // The property name is unknown, so the value plays no part.
    v.vt = VT_I4;
    EXPECT_EQ(d->setProperty(unknown, v), E_INVALIDARG);
}

TEST(MsxmlSelect, SelectionMatchesWhatItsExpressionSelectsNow) {
    Ref<IXMLDOMDocument2> d = LoadDoc(u"<r><row k='1'/><row k='2'/><other/></r>");
    Ref<IXMLDOMNodeList> l = Select(d.get(), u"/r/row");
    Ref<IXMLDOMSelection> sel;
    // The list returned by selectNodes also offers the selection interface; sel and l are two
    // views of one object.
    ASSERT_EQ(l->QueryInterface(IID_IXMLDOMSelection, sel.OutVoid()), S_OK);
    Ref<IXMLDOMNode> row1, other, match;
    l->get_item(0, row1.Out());
    other = One(d.get(), u"/r/other");
    ASSERT_EQ(sel->matches(row1.get(), match.Out()), S_OK);
    EXPECT_EQ(Identity(match.get()), Identity(row1.get()));
    EXPECT_EQ(sel->matches(other.get(), match.Out()), S_FALSE);
    // match held row1 from the call before, so this also shows that no stale node is left behind
    // when nothing matches.
    EXPECT_FALSE(match);
    Ref<IXMLDOMNode> r = Root(d.get()), out;
    Ref<IXMLDOMNode> fresh = NewElement(d.get(), u"row");
    // The new element has the right name but hangs nowhere, so a path that starts at the document
    // does not reach it.
    EXPECT_EQ(sel->matches(fresh.get(), match.Out()), S_FALSE);
    r->appendChild(fresh.get(), out.Out());
    // Once appended it matches, though the selection was made before it existed: matches judges by
    // the tree as it is now.
    EXPECT_EQ(sel->matches(fresh.get(), match.Out()), S_OK);
    r->removeChild(row1.get(), out.Out());
    // The reverse case: row1 is still in the list but no longer in the tree, so it does not match
    // any more.
    EXPECT_EQ(sel->matches(row1.get(), match.Out()), S_FALSE);
    // The selection itself is the snapshot it was made with.
    EXPECT_EQ(Length(l.get()), 2);
    Bstr e;
    sel->get_expr(e.Out());
    EXPECT_EQ(e.str(), u"/r/row");
    Bstr others(u"//other");
    ASSERT_EQ(sel->put_expr(others), S_OK);
    // Setting a new expression runs it and replaces the snapshot. l shows the change because it is
    // the same object as sel.
    EXPECT_EQ(Length(l.get()), 1);
    // Child lists are no selections.
    Ref<IXMLDOMNodeList> kids;
    r->get_childNodes(kids.Out());
    Ref<IXMLDOMSelection> notSel;
    EXPECT_EQ(kids->QueryInterface(IID_IXMLDOMSelection, notSel.OutVoid()), E_NOINTERFACE);
}

namespace {

// A listener on loopback that counts the connections it was offered.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener() {
        // Non-blocking, so that accept returns at once when nobody has connected. With a blocking
        // socket the expected case, no connection, would hang the test.
        fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is still 0, so the system picks a free one and test runs do not
        // collide.
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 4);
        socklen_t len = sizeof a;
        // Reads the address back to learn which port was picked; the test builds its URLs from it.
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { close(fd); }
    // The system completes connections into the listen queue without accept being called, so an
    // attempt made earlier, during a load, is still seen here. Each call takes one connection off
    // the queue.
    bool Connected() {
        int c = accept(fd, nullptr, nullptr);
        if (c >= 0)
            close(c);
        return c >= 0;
    }
};

// Widens byte by byte without decoding, which is right for ASCII text such as the markup and URLs
// here.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

} // namespace

TEST(MsxmlSafety, ExternalEntitiesAreNeitherExpandedNorFetched) {
    std::string dir = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "/tmp";
    std::string secret = dir + "/secret.txt";
    {
        // The inner block closes the stream, so the content is on disk before any parsing starts.
        std::ofstream f(secret);
        f << "TOPSECRET";
    }
    Listener net;
    std::string url = "http://127.0.0.1:" + std::to_string(net.port);
    // Covers the ways to reach outside: a general entity naming a local file, one naming a URL,
    // and a parameter entity that is used inside the DTD itself. The entity inner is the control,
    // as its text is in the document.
    std::u16string text = U16("<!DOCTYPE r [\n"
                              "<!ENTITY file SYSTEM \"file://" + secret + "\">\n"
                              "<!ENTITY web SYSTEM \"" + url + "/e.xml\">\n"
                              "<!ENTITY % pe SYSTEM \"" + url + "/p.dtd\"> %pe;\n"
                              "<!ENTITY inner \"in\">\n"
                              "]>\n<r a='&inner;'>[&file;][&web;][&inner;]</r>");
    Ref<IXMLDOMDocument2> d = NewDoc();
    Bstr t(text);
    VARIANT_BOOL ok = VARIANT_FALSE;
    d->loadXML(t, &ok);
    // The load has to succeed: leaving external entities out is not a parse error.
    ASSERT_EQ(ok, VARIANT_TRUE);
    Ref<IXMLDOMNode> r = Root(d.get());
    std::u16string all = Text(r.get());
    EXPECT_EQ(all.find(u"TOPSECRET"), std::u16string::npos);
    EXPECT_EQ(Xml(d.get()).find(u"TOPSECRET"), std::u16string::npos);
    // The brackets keep the three references apart. The file and web entities leave their pairs
    // empty, and the third holds the internal text.
    EXPECT_EQ(all, u"[][][in]"); // internal entities still read as their text
    EXPECT_FALSE(net.Connected());
    // A document type from outside is not fetched either, nor a second try with
    // resolveExternals asked for.
    d->put_resolveExternals(VARIANT_TRUE);
    d->put_validateOnParse(VARIANT_TRUE);
    Bstr t2(U16("<!DOCTYPE r SYSTEM \"" + url + "/d.dtd\"><r>&file;</r>"));
    // Whether this text loads is left open; what counts is that no connection was made for the
    // outside DTD.
    d->loadXML(t2, &ok);
    EXPECT_FALSE(net.Connected());
    Bstr t3(U16("<!DOCTYPE r [<!ENTITY file SYSTEM \"file://" + secret + "\">]><r>&file;</r>"));
    d->loadXML(t3, &ok);
    // Even with both options on, the reference to the file is accepted but contributes no content.
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(Text(d.get()).find(u"TOPSECRET"), std::u16string::npos);
    std::remove(secret.c_str());
}

TEST(MsxmlSafety, NestedEntitiesDoNotMultiplyTheText) {
    // Nine levels of tenfold references would be a billion characters.
    std::u16string dtd = u"<!DOCTYPE r [<!ENTITY e0 \"xxxxxxxxxx\">";
    // Entity e1 refers to e0 ten times and so stands for 100 characters, e2 for 1,000, and so on
    // up to e9, while the source grows by just one short line per level.
    for (int i = 1; i <= 9; ++i) {
        dtd += u"<!ENTITY e" + U16(std::to_string(i)) + u" \"";
        for (int k = 0; k < 10; ++k)
            dtd += u"&e" + U16(std::to_string(i - 1)) + u";";
        dtd += u"\">";
    }
    Ref<IXMLDOMDocument2> d = NewDoc();
    Bstr t(dtd + u"]><r>&e9;</r>");
    VARIANT_BOOL ok = VARIANT_TRUE;
    d->loadXML(t, &ok);
    // Two outcomes are accepted. The parser may refuse the document, which must leave no top
    // element, or load it, and then the text read must stay below 1,048,576 characters. A refused
    // get_text also passes, as Text then returns an empty string.
    if (ok == VARIANT_TRUE)
        EXPECT_LT(Text(d.get()).size(), 1u << 20);
    else
        EXPECT_FALSE(Root(d.get()));
}

TEST(MsxmlSafety, RepeatedEntitiesAreRefusedPastTheTextLimit) {
    // One 1,000-character entity used 2,000 times: a 10 KB document whose text is 2 MB.
    const size_t old = xeport::GetMsxmlTextLimit();
    // The default is 16 times 1,048,576. The old value is kept so that the last line can restore
    // it for the other tests.
    EXPECT_EQ(old, size_t(16) << 20);
    // Lowered to 1,048,576, so a small document is enough to pass it.
    xeport::SetMsxmlTextLimit(size_t(1) << 20);
    std::u16string doc = u"<!DOCTYPE r [<!ENTITY e \"" + std::u16string(1000, u'x') + u"\">]><r a='";
    // The attribute alone expands to 2,000 times 1,000, or 2,000,000 characters, which is past the
    // lowered limit without help from the elements.
    for (int i = 0; i < 2000; ++i)
        doc += u"&e;";
    doc += u"'>";
    // Each k holds 1,000 characters and is well within the limit by itself; only the sum over all
    // of them, read through r, goes past it.
    for (int i = 0; i < 2000; ++i)
        doc += u"<k>&e;</k>";
    doc += u"</r>";
    Ref<IXMLDOMDocument2> d = LoadDoc(doc.c_str());
    Ref<IXMLDOMNode> r = Root(d.get());
    // The document loads in spite of the limit. Refusal comes when a text is read, not at parsing.
    ASSERT_TRUE(r);
    Bstr b;
    EXPECT_EQ(r->get_text(b.Out()), XE_HR(0xC00CE001));
    // No shortened text is handed out: a caller gets either the whole text or an error with a null
    // string.
    EXPECT_EQ((BSTR)b, nullptr);
    EXPECT_FALSE(ErrorText().empty());
    EXPECT_EQ(d->get_text(b.Out()), XE_HR(0xC00CE001));
    Ref<IXMLDOMElement> e;
    ASSERT_EQ(r->QueryInterface(IID_IXMLDOMElement, e.OutVoid()), S_OK);
    VARIANT v;
    Bstr name(u"a");
    EXPECT_EQ(e->getAttribute(name, &v), XE_HR(0xC00CE001));
    // On refusal the variant is set to VT_NULL, so the caller finds no partial value in it.
    EXPECT_EQ(v.vt, VT_NULL);
    Ref<IXMLDOMNode> a = One(d.get(), u"/r/@a");
    ASSERT_TRUE(a);
    VariantInit(&v);
    // The same attribute is now read as a node. Value and markup are bound by the same limit, so
    // there is no way around it by choosing another getter.
    EXPECT_EQ(a->get_nodeValue(&v), XE_HR(0xC00CE001));
    EXPECT_EQ(a->get_xml(b.Out()), XE_HR(0xC00CE001));
    // Texts within the limit read whole; the whole document too once it is raised.
    Ref<IXMLDOMNode> k = One(d.get(), u"/r/k[2]");
    ASSERT_TRUE(k);
    EXPECT_EQ(Text(k.get()), std::u16string(1000, u'x'));
    // 8,388,608 leaves room for the text. The document is not loaded again, so the limit in force
    // at the time of the read is the one that counts.
    xeport::SetMsxmlTextLimit(size_t(8) << 20);
    EXPECT_EQ(r->get_text(b.Out()), S_OK);
    // Only the k elements count here; the attribute's 2,000,000 characters are not part of the
    // element's text.
    EXPECT_EQ(b.str().size(), 2000u * 1000u);
    xeport::SetMsxmlTextLimit(old);
}

TEST(MsxmlLifetime, NodesOutliveTheirDocumentReferenceAndReloads) {
    // Declared outside the block so that they outlive d, the test's own reference to the document.
    Ref<IXMLDOMNode> keep, removed;
    Ref<IXMLDOMNodeList> list;
    {
        Ref<IXMLDOMDocument2> d = LoadDoc(u"<r><a>1</a><b>2</b></r>");
        keep = One(d.get(), u"//a");
        // Selected before b is removed, so the list holds a node that is about to leave the tree.
        list = Select(d.get(), u"//b");
        Ref<IXMLDOMNode> r = Root(d.get()), out;
        Ref<IXMLDOMNode> b = One(d.get(), u"//b");
        r->removeChild(b.get(), out.Out());
        // Keeps the removed b alive past the end of the block.
        removed = std::move(out);
        // Loading again leaves the old nodes readable, out of the new tree.
        ASSERT_TRUE(Load(d.get(), u"<new/>"));
        EXPECT_EQ(Text(keep.get()), u"1");
        Ref<IXMLDOMNode> p;
        keep->get_parentNode(p.Out());
        // The old tree stays connected around a held node: a still finds its parent r although the
        // document now has another top element.
        EXPECT_EQ(Name(p.get()), u"r");
        // Many edits of one document free what nobody holds.
        Ref<IXMLDOMNode> top = Root(d.get());
        // In each round put_text pushes out the element just appended, and e and o let go of it
        // when the round ends. Appending and replacing 200 times must leave nothing behind in the
        // tree, so a single text x remains.
        for (int i = 0; i < 200; ++i) {
            Ref<IXMLDOMNode> e = NewElement(d.get(), u"e"), o;
            top->appendChild(e.get(), o.Out());
            Bstr s(u"x");
            top->put_text(s);
        }
        EXPECT_EQ(Xml(top.get()), u"<new>x</new>");
    }
    EXPECT_EQ(Text(keep.get()), u"1");
    EXPECT_EQ(Text(removed.get()), u"2");
    Ref<IXMLDOMDocument> owner;
    // The node can still name its document although the test gave up its own reference when the
    // block ended.
    ASSERT_EQ(keep->get_ownerDocument(owner.Out()), S_OK);
    Ref<IXMLDOMNode> item;
    list->get_item(0, item.Out());
    // The list gives back the same object that removeChild returned, not a copy, even after the
    // removal, the reload and the end of the block.
    EXPECT_EQ(Identity(item.get()), Identity(removed.get()));
}

TEST(MsxmlDispatch, NamedPropertiesReadLateBound) {
    Ref<IXMLDOMDocument2> d = LoadDoc(u"<r><a>x</a></r>");
    Ref<IXMLDOMNode> a = One(d.get(), u"/r/a");
    // The name is asked for in capitals and must still be found. The cast is needed because
    // GetIDsOfNames takes non-const strings.
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"XML")};
    DISPID id = 0;
    ASSERT_EQ(a->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT v;
    VariantInit(&v);
    // A property read takes no arguments, so the parameter block is empty. The value must equal
    // what the direct get_xml call would return for the element.
    ASSERT_EQ(a->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(v.bstrVal), u"<a>x</a>");
    VariantClear(&v);
    LPOLESTR bad[] = {const_cast<LPOLESTR>(u"noSuch")};
    // An unknown name has to fail at the lookup, before a caller could pass a meaningless id to
    // Invoke.
    EXPECT_EQ(a->GetIDsOfNames(IID_NULL, bad, 1, 0, &id), DISP_E_UNKNOWNNAME);
}
