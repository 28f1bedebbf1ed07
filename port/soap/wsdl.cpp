// The WSDL reader: services, their SOAP ports (address, binding style), the
// operations of each port's binding with their SOAP action and body, and the parts
// of their messages with the facts the web-service client needs of them.
#include <xeport/soap.h>

#include <set>

namespace xeport::soap {

namespace {

// Turns a WSDL text into the services the reader holds. Load fetches and decodes the bytes and
// hands them to LoadText, which drops the earlier state, parses, and lets ReadDefinitions follow
// service, port, binding, portType and message in turn. The search helpers return bare pointers
// into the element tree under root_, so a result must not be kept past the next LoadText.
// Bindings, portTypes and messages are matched by local name; schema declarations prefer a
// matching namespace. FindTypeNode searches the same tree after loading.
const std::u16string kSoapNs = u"http://schemas.xmlsoap.org/wsdl/soap/";

// Drops the prefix without resolving it: "tns:OrderPort" gives "OrderPort", and a name without a
// colon comes back whole.
std::u16string LocalOf(const std::u16string& qname) {
    size_t colon = qname.find(u':');
    return colon == std::u16string::npos ? qname : qname.substr(colon + 1);
}

std::u16string AttrOr(const Element& e, const char16_t* name) {
    const std::u16string* v = e.Attr(name);
    return v ? *v : std::u16string();
}

// Compares local names and ignores namespaces. The result keeps document order, which in turn
// fixes the order of services, ports, operations and parts.
std::vector<const Element*> Kids(const Element& e, const char16_t* local) {
    std::vector<const Element*> out;
    for (const auto& k : e.children)
        if (k->localName == local)
            out.push_back(k.get());
    return out;
}

const Element* Kid(const Element& e, const char16_t* local) {
    for (const auto& k : e.children)
        if (k->localName == local)
            return k.get();
    return nullptr;
}

// The namespace test tells a SOAP 1.1 extension from a like-named element of WSDL itself or of
// another protocol's binding.
const Element* SoapKid(const Element& e, const char16_t* local) {
    for (const auto& k : e.children)
        if (k->localName == local && k->namespaceURI == kSoapNs)
            return k.get();
    return nullptr;
}

const Element* Named(const std::vector<const Element*>& list, const std::u16string& name) {
    for (const Element* e : list)
        if (AttrOr(*e, u"name") == name)
            return e;
    return nullptr;
}

// The schemas of the WSDL's types, each with its target namespace.
std::vector<const Element*> Schemas(const Element& root) {
    std::vector<const Element*> out;
    for (const Element* types : Kids(root, u"types"))
        for (const auto& s : types->children)
            if (s->localName == u"schema")
                out.push_back(s.get());
    return out;
}

// Looks at the top-level declarations of the schemas. One whose schema has the wanted target
// namespace ends the search at once; failing that, the first of the same name in another namespace
// is returned, so a caller must not assume that the result lies in ns. kind2 may be null when one
// kind is wanted.
const Element* FindDeclaration(const Element& root, const char16_t* kind1, const char16_t* kind2,
                               const std::u16string& name, const std::u16string& ns) {
    const Element* any = nullptr;
    for (const Element* s : Schemas(root)) {
        for (const auto& d : s->children) {
            if (d->localName != kind1 && (!kind2 || d->localName != kind2))
                continue;
            if (AttrOr(*d, u"name") != name)
                continue;
            if (AttrOr(*s, u"targetNamespace") == ns)
                return d.get();
            if (!any)
                any = d.get();
        }
    }
    return any;
}

// The prefix is resolved at the element that carries the attribute, because a schema may bind
// prefixes differently from the root. "xs:string", with xs bound to a schema namespace, gives
// elementType "string" and that type's code; a type from elsewhere keeps its name and gets code 0.
void TypeFacts(Part& p, const Element& at, const std::u16string& typeQName) {
    std::u16string uri, local;
    at.ResolveQName(typeQName, uri, local);
    p.elementType = local;
    p.typeNamespace = uri;
    p.typeCode = IsSchemaNamespace(uri) ? SchemaTypeCode(local) : 0;
}

// A part refers to an element or to a type. With an element, it takes that element's name and
// namespace, and the type comes from the declaration. With a type, the part's own name serves as
// the element name, in the namespace of the binding's body. Both ways end by filling schemaNode.
Part ReadPart(const Element& root, const Element& part, const std::u16string& bodyNs) {
    Part p;
    p.name = AttrOr(part, u"name");
    const Element* decl = nullptr;
    if (const std::u16string* element = part.Attr(u"element")) {
        std::u16string uri, local;
        part.ResolveQName(*element, uri, local);
        p.elementName = local;
        p.elementNamespace = uri;
        decl = FindDeclaration(root, u"element", nullptr, local, uri);
        if (decl && decl->Attr(u"type")) {
            TypeFacts(p, *decl, *decl->Attr(u"type"));
        } else if (decl && !decl->children.empty()) {
            p.typeNamespace = uri; // an inline type: found again through its element
        } else {
            // Reached when the element is declared nowhere, or declared with neither a type
            // attribute nor children.
            p.elementType = u"anyType";
            p.typeCode = SchemaTypeCode(u"anyType");
        }
    } else {
        p.elementName = p.name;
        p.elementNamespace = bodyNs;
        if (const std::u16string* type = part.Attr(u"type")) {
            TypeFacts(p, part, *type);
            if (!IsSchemaNamespace(p.typeNamespace))
                decl = FindDeclaration(root, u"complexType", u"simpleType", p.elementType,
                                       p.typeNamespace);
        }
    }
    if (decl) {
        p.schemaNode = decl->node;
    } else {
        // A part of a built-in type, or one without a declaration, still gets a node: the first
        // schema, or the root when there is no schema.
        std::vector<const Element*> schemas = Schemas(root);
        p.schemaNode = schemas.empty() ? root.node : schemas.front()->node;
    }
    return p;
}

Message ReadMessage(const Element& root, const std::vector<const Element*>& messages,
                    const Element* io, const std::u16string& bodyNs) {
    Message m;
    if (!io)
        return m;
    std::u16string uri;
    io->ResolveQName(AttrOr(*io, u"message"), uri, m.name);
    // A reference to an undeclared message keeps the name but gets no parts.
    if (const Element* message = Named(messages, m.name))
        for (const Element* part : Kids(*message, u"part"))
            m.parts.push_back(ReadPart(root, *part, bodyNs));
    return m;
}

} // namespace

WsdlReader::WsdlReader() = default;
WsdlReader::~WsdlReader() = default;

int WsdlReader::Fail(const std::u16string& text) {
    error_ = text;
    return -1;
}

int WsdlReader::Load(const std::u16string& location) {
    std::string bytes;
    std::u16string error;
    if (FetchText(location, bytes, error) != 0) {
        location_ = location;
        return Fail(error);
    }
    return LoadText(DecodeText(bytes), location);
}

int WsdlReader::LoadText(const std::u16string& text, const std::u16string& location) {
    // State from an earlier load goes before parsing starts, so a failure below leaves services_
    // empty. root_ is released before the document its elements were read from.
    services_.clear();
    root_.reset();
    document_.Reset();
    error_.clear();
    location_ = location;
    std::u16string error;
    if (!ParseDocument(text, document_, error))
        return Fail(error);
    root_ = ReadElements(document_.get());
    if (!root_ || root_->localName != u"definitions")
        return Fail(u"The document is not a WSDL description.");
    ReadDefinitions();
    return 0;
}

void WsdlReader::ReadDefinitions() {
    const Element& root = *root_;
    std::vector<const Element*> messages = Kids(root, u"message");
    std::vector<const Element*> portTypes = Kids(root, u"portType");
    std::vector<const Element*> bindings = Kids(root, u"binding");
    for (const Element* s : Kids(root, u"service")) {
        Service service;
        service.name = AttrOr(*s, u"name");
        for (const Element* p : Kids(*s, u"port")) {
            const Element* address = SoapKid(*p, u"address");
            if (!address)
                continue; // not a SOAP 1.1 port
            Port port;
            port.name = AttrOr(*p, u"name");
            port.address = AttrOr(*address, u"location");
            // "document" is the default; the binding's style replaces it, and an operation's own
            // style replaces that for the one operation. An operation without a style under an
            // "rpc" binding is thus "rpc".
            port.style = u"document";
            const Element* binding = Named(bindings, LocalOf(AttrOr(*p, u"binding")));
            const Element* portType = nullptr;
            if (binding) {
                if (const Element* sb = SoapKid(*binding, u"binding"))
                    if (const std::u16string* style = sb->Attr(u"style"))
                        port.style = *style;
                portType = Named(portTypes, LocalOf(AttrOr(*binding, u"type")));
                for (const Element* bo : Kids(*binding, u"operation")) {
                    Operation op;
                    op.name = AttrOr(*bo, u"name");
                    op.style = port.style;
                    if (const Element* so = SoapKid(*bo, u"operation")) {
                        op.soapAction = AttrOr(*so, u"soapAction");
                        if (const std::u16string* style = so->Attr(u"style"))
                            op.style = *style;
                    }
                    // This input belongs to the binding and tells how the body is written; the one
                    // read further down belongs to the portType and names the message.
                    if (const Element* in = Kid(*bo, u"input"))
                        if (const Element* body = SoapKid(*in, u"body")) {
                            op.encodingStyle = AttrOr(*body, u"encodingStyle");
                            op.bodyNamespace = AttrOr(*body, u"namespace");
                            op.bodyUse = AttrOr(*body, u"use");
                        }
                    // The temporary list dies with this statement, but po points into the tree and
                    // stays valid.
                    const Element* po =
                        portType ? Named(Kids(*portType, u"operation"), op.name) : nullptr;
                    const Element* in = po ? Kid(*po, u"input") : nullptr;
                    const Element* out = po ? Kid(*po, u"output") : nullptr;
                    op.hasInput = in != nullptr;
                    op.hasOutput = out != nullptr;
                    op.input = ReadMessage(root, messages, in, op.bodyNamespace);
                    op.output = ReadMessage(root, messages, out, op.bodyNamespace);
                    // Every part once: the input's in order, then the output's that
                    // the input lacks; the first of those is the return value.
                    std::set<std::u16string> outNames, inNames;
                    for (const Part& part : op.output.parts)
                        outNames.insert(part.name);
                    // Direction is 1 for input, 2 for both ways, 0 for output. With input a, b and
                    // output r, b, c, op.parts becomes a (1, index 0), b (2, index 1), r (0, index
                    // -1) and c (0, index 2).
                    int index = 0;
                    for (Part part : op.input.parts) {
                        inNames.insert(part.name);
                        part.direction = outNames.count(part.name) ? 2 : 1;
                        part.callIndex = index++;
                        op.parts.push_back(part);
                    }
                    bool returned = false;
                    for (Part part : op.output.parts) {
                        if (inNames.count(part.name))
                            continue;
                        part.direction = 0;
                        part.callIndex = returned ? index++ : -1;
                        returned = true;
                        op.parts.push_back(part);
                    }
                    // By reference, unlike the two loops above: this marks the output message's
                    // own parts, and must run before op is moved away.
                    for (Part& part : op.output.parts)
                        part.direction = inNames.count(part.name) ? 2 : 0;
                    port.operations.push_back(std::move(op));
                }
            }
            service.ports.push_back(std::move(port));
        }
        services_.push_back(std::move(service));
    }
}

// Types go first, so an element sharing a type's name does not hide it; the element search then
// finds inline types, which have no name of their own. Null when nothing is loaded or found. The
// node is borrowed from the tree.
IXMLDOMNode* WsdlReader::FindTypeNode(const std::u16string& name, const std::u16string& ns) const {
    if (!root_)
        return nullptr;
    const Element* d = FindDeclaration(*root_, u"complexType", u"simpleType", name, ns);
    if (!d)
        d = FindDeclaration(*root_, u"element", nullptr, name, ns);
    return d ? d->node.get() : nullptr;
}

} // namespace xeport::soap
