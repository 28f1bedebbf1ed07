// The schema reader: the named types of one schema with their attributes, content
// and particles, as the schema object model presents them. References to global
// elements, attributes, groups and attribute groups are resolved; a reference
// cycle is followed once.
#include <xeport/soap.h>

#include <set>

namespace xeport::soap {

namespace {

// Turns one schema element into a Schema holding its named types. LoadSchema fetches and parses
// the document, ReadSchema builds the element tree and picks the schema with FindSchema, and a
// Reader then walks it. Complex gathers a type through Body, which passes model groups to Particle
// and attributes to Attributes; these look up references through Global. The sets inGroup_ and
// inBase_ hold the declarations being expanded at the moment, and that is what ends a reference
// cycle.
class Reader {
public:
    // Keeps a reference to the schema element, so the tree must outlive the Reader. The two form
    // defaults are read here because they decide the namespace of local declarations; anything but
    // "qualified", absence included, counts as unqualified.
    Reader(const Element& schema) : schema_(schema) {
        tns_ = Get(schema, u"targetNamespace");
        elementQualified_ = Get(schema, u"elementFormDefault") == u"qualified";
        attributeQualified_ = Get(schema, u"attributeFormDefault") == u"qualified";
    }

    // Takes only named types that are direct children of the schema, in document order. Groups,
    // attribute groups and global declarations enter the result through the types that refer to
    // them.
    void Read(Schema& out) {
        out.targetNamespace = tns_;
        for (const auto& d : schema_.children) {
            if (d->localName == u"complexType" && d->Attr(u"name"))
                out.types.push_back(Complex(*d));
            else if (d->localName == u"simpleType" && d->Attr(u"name"))
                out.types.push_back(Simple(*d));
        }
    }

private:
    // An absent attribute and an empty one both read as an empty string. Code that must tell them
    // apart calls Attr instead.
    static std::u16string Get(const Element& e, const char16_t* name) {
        const std::u16string* v = e.Attr(name);
        return v ? *v : std::u16string();
    }
    static std::u16string Local(const Element& at, const std::u16string& qname) {
        std::u16string uri, local;
        at.ResolveQName(qname, uri, local);
        return local;
    }
    // Searches only the schema's direct children, where global declarations stand, so a nested
    // element of the same name is never returned. The first match wins, and null means none. The
    // pointer leads into the element tree.
    const Element* Global(const char16_t* kind, const std::u16string& qname, const Element& at) {
        std::u16string local = Local(at, qname);
        for (const auto& d : schema_.children)
            if (d->localName == kind && Get(*d, u"name") == local)
                return d.get();
        return nullptr;
    }
    static bool IsGroupKind(const std::u16string& n) {
        return n == u"sequence" || n == u"choice" || n == u"all" || n == u"group";
    }

    SchemaType Complex(const Element& d) {
        SchemaType t;
        t.itemType = SOMITEM_COMPLEXTYPE;
        t.name = Get(d, u"name");
        t.namespaceURI = tns_;
        bool mixed = Get(d, u"mixed") == u"true" || Get(d, u"mixed") == u"1";
        for (const auto& k : d.children) {
            const std::u16string& n = k->localName;
            if (n == u"simpleContent" || n == u"complexContent") {
                for (const auto& der : k->children) {
                    if (der->localName != u"extension" && der->localName != u"restriction")
                        continue;
                    t.derivation = der->localName == u"extension"
                                       ? SCHEMADERIVATIONMETHOD_EXTENSION
                                       : SCHEMADERIVATIONMETHOD_RESTRICTION;
                    if (const std::u16string* base = der->Attr(u"base"))
                        t.baseTypes.push_back(Local(*der, *base));
                    if (n == u"simpleContent") {
                        // Fixed here, ahead of the general rule at the end, which leaves a
                        // text-only type alone. No particles could otherwise make it count as
                        // empty.
                        t.contentType = SCHEMACONTENTTYPE_TEXTONLY;
                    } else if (t.derivation == SCHEMADERIVATIONMETHOD_EXTENSION &&
                               !t.baseTypes.empty()) {
                        // An extension's content follows its base type's.
                        if (const Element* base = Global(u"complexType", Get(*der, u"base"), *der))
                            BaseContent(*base, t);
                    }
                    // Runs after BaseContent, so the derivation's own particles and attributes
                    // follow those of its base.
                    Body(*der, t);
                    break;
                }
                if (n == u"complexContent" &&
                    (Get(*k, u"mixed") == u"true" || Get(*k, u"mixed") == u"1"))
                    mixed = true;
            } else {
                Body(d, t);
                break;
            }
        }
        // Mixed comes before the particle test: a mixed type without particles is still mixed, as
        // it can hold text. Otherwise an empty model group gives empty content, and at least one
        // particle gives element-only content.
        if (t.contentType != SCHEMACONTENTTYPE_TEXTONLY)
            t.contentType = mixed ? SCHEMACONTENTTYPE_MIXED
                            : t.contentModel.particles.empty() ? SCHEMACONTENTTYPE_EMPTY
                                                               : SCHEMACONTENTTYPE_ELEMENTONLY;
        return t;
    }

    // The base type's attributes and particles ahead of the extension's own.
    void BaseContent(const Element& base, SchemaType& t) {
        // A base already being expanded is not entered again. If A extends B and B extends A,
        // reading A adds B's base A, whose own base B is found in the set, and the descent ends
        // there.
        if (!inBase_.insert(&base).second)
            return;
        for (const auto& k : base.children) {
            if (k->localName == u"complexContent") {
                // Two passes keep the order from the oldest ancestor down. For C extending B
                // extending A, this loop first adds A's content, then the next one adds B's, and
                // Complex adds C's last. A restriction does not pull in its base, as it states its
                // content itself.
                for (const auto& der : k->children)
                    if (der->localName == u"extension" && der->Attr(u"base"))
                        if (const Element* b = Global(u"complexType", Get(*der, u"base"), *der))
                            BaseContent(*b, t);
                for (const auto& der : k->children)
                    if (der->localName == u"extension" || der->localName == u"restriction")
                        Body(*der, t);
            }
        }
        // Serves a base whose content is written directly under it. Body ignores complexContent,
        // so what the loops above added is not added twice.
        Body(base, t);
        // Removed when done, so the set holds only the current chain and the same base can be
        // expanded again for another type.
        inBase_.erase(&base);
    }

    // Model group, attributes and any-attribute of a type or derivation element.
    void Body(const Element& owner, SchemaType& t) {
        for (const auto& k : owner.children) {
            const std::u16string& n = k->localName;
            if (IsGroupKind(n)) {
                SchemaParticle g = Particle(*k);
                // The first model group becomes the content model itself. A second one, such as an
                // extension's (c) after its base's (a, b), puts both into a new sequence, ((a, b),
                // (c)), so neither loses its own kind.
                if (t.contentModel.itemType == SOMITEM_EMPTYPARTICLE) {
                    t.contentModel = std::move(g);
                } else {
                    SchemaParticle both;
                    both.itemType = SOMITEM_SEQUENCE;
                    both.particles.push_back(std::move(t.contentModel));
                    both.particles.push_back(std::move(g));
                    t.contentModel = std::move(both);
                }
            } else if (n == u"attribute" || n == u"attributeGroup") {
                Attributes(*k, t);
            } else if (n == u"anyAttribute") {
                t.hasAnyAttribute = true;
                const std::u16string* ns = k->Attr(u"namespace");
                t.anyAttributeNamespace = ns ? *ns : u"##any";
                t.anyAttributeProcess = Process(*k);
            }
        }
    }

    // Gives 1 for skip, 2 for lax and 3 for everything else; an absent attribute is thus 3, strict
    // being the default in XML Schema.
    static int Process(const Element& e) {
        std::u16string p = Get(e, u"processContents");
        return p == u"skip" ? 1 : p == u"lax" ? 2 : 3;
    }

    // Flattens attribute groups: their members, nested groups included, go straight into
    // t.attributes. A plain attribute adds exactly one entry.
    void Attributes(const Element& a, SchemaType& t) {
        if (a.localName == u"attributeGroup") {
            const Element* g = a.Attr(u"ref") ? Global(u"attributeGroup", Get(a, u"ref"), a) : &a;
            // Covers both an unresolved reference and a group that is already being expanded;
            // either adds nothing. The erase below lets the same group be used again later.
            if (!g || !inGroup_.insert(g).second)
                return;
            for (const auto& k : g->children) {
                if (k->localName == u"attribute" || k->localName == u"attributeGroup")
                    Attributes(*k, t);
                else if (k->localName == u"anyAttribute" && !t.hasAnyAttribute) {
                    // A wildcard from a group is taken only if the type has none yet, so it cannot
                    // replace one noted before it.
                    t.hasAnyAttribute = true;
                    const std::u16string* ns = k->Attr(u"namespace");
                    t.anyAttributeNamespace = ns ? *ns : u"##any";
                    t.anyAttributeProcess = Process(*k);
                }
            }
            inGroup_.erase(g);
            return;
        }
        SchemaAttribute out;
        const Element* decl = &a;
        bool global = false;
        if (const std::u16string* ref = a.Attr(u"ref")) {
            decl = Global(u"attribute", *ref, a);
            out.name = Local(a, *ref);
            global = true;
            // For a reference that finds no declaration, the referring element stands in. It then
            // usually has neither a type nor children, and the type becomes "anySimpleType".
            if (!decl)
                decl = &a;
        } else {
            out.name = Get(a, u"name");
        }
        if (const std::u16string* type = decl->Attr(u"type"))
            out.typeName = Local(*decl, *type);
        else if (decl->children.empty())
            out.typeName = u"anySimpleType"; // an anonymous simple type has no name
        std::u16string use = Get(a, u"use");
        // Gives 1 for prohibited, 2 for required and 0 for the rest, which covers both "optional"
        // and no use attribute.
        out.use = use == u"prohibited" ? 1 : use == u"required" ? 2 : 0;
        // A default or fixed value on the reference wins over the one on the global declaration.
        // Attr makes the choice, so even an empty value on the reference counts.
        out.defaultValue = a.Attr(u"default") ? Get(a, u"default") : Get(*decl, u"default");
        out.fixedValue = a.Attr(u"fixed") ? Get(a, u"fixed") : Get(*decl, u"fixed");
        std::u16string form = Get(a, u"form");
        // The attribute's own form wins over the schema's default: under
        // attributeFormDefault="qualified", form="unqualified" still gives an empty namespace.
        bool qualified = global || form == u"qualified" || (form.empty() && attributeQualified_);
        out.namespaceURI = qualified ? tns_ : std::u16string();
        t.attributes.push_back(std::move(out));
    }

    // Builds the particle for an element, a wildcard or a model group. Model groups recurse into
    // their members, but an element does not open its own type, so a type that contains itself
    // does not cause endless recursion.
    SchemaParticle Particle(const Element& e) {
        SchemaParticle p;
        const std::u16string& n = e.localName;
        if (n == u"element") {
            p.itemType = SOMITEM_ELEMENT;
            const Element* decl = &e;
            bool global = false;
            if (const std::u16string* ref = e.Attr(u"ref")) {
                p.name = Local(e, *ref);
                global = true;
                // decl moves to the global element only if it is found. Otherwise type, default
                // and fixed value are read from the reference itself.
                if (const Element* g = Global(u"element", *ref, e))
                    decl = g;
            } else {
                p.name = Get(e, u"name");
            }
            if (const std::u16string* type = decl->Attr(u"type"))
                p.typeName = Local(*decl, *type);
            else if (decl->children.empty())
                p.typeName = u"anyType";
            p.defaultValue = Get(*decl, u"default");
            p.fixedValue = Get(*decl, u"fixed");
            std::u16string form = Get(e, u"form");
            bool qualified = global || form == u"qualified" || (form.empty() && elementQualified_);
            p.namespaceURI = qualified ? tns_ : std::u16string();
        } else if (n == u"any") {
            p.itemType = SOMITEM_ANY;
            p.namespaceURI = tns_;
        } else if (n == u"group") {
            // A group is replaced by the sequence, choice or all inside it. If it cannot be found,
            // or is being expanded already, an empty sequence stays in its place, which is how a
            // group that refers to itself ends.
            const Element* g = e.Attr(u"ref") ? Global(u"group", Get(e, u"ref"), e) : &e;
            p.itemType = SOMITEM_SEQUENCE;
            if (g && inGroup_.insert(g).second) {
                for (const auto& k : g->children)
                    if (k->localName == u"sequence" || k->localName == u"choice" ||
                        k->localName == u"all") {
                        p = Particle(*k);
                        break;
                    }
                inGroup_.erase(g);
            }
        } else {
            p.itemType = n == u"sequence" ? SOMITEM_SEQUENCE
                         : n == u"choice" ? SOMITEM_CHOICE
                                          : SOMITEM_ALL;
            // Members keep their document order, which matters in a sequence. Other children, such
            // as annotations, are passed over.
            for (const auto& k : e.children)
                if (k->localName == u"element" || k->localName == u"any" || IsGroupKind(k->localName))
                    p.particles.push_back(Particle(*k));
        }
        return p;
    }

    SchemaType Simple(const Element& d) {
        SchemaType t;
        t.itemType = SOMITEM_SIMPLETYPE;
        t.name = Get(d, u"name");
        t.namespaceURI = tns_;
        for (const auto& k : d.children) {
            // Only a restriction fills in the derivation and the base; a list or union keeps the
            // initial values of SchemaType.
            if (k->localName != u"restriction")
                continue;
            t.derivation = SCHEMADERIVATIONMETHOD_RESTRICTION;
            if (const std::u16string* base = k->Attr(u"base"))
                t.baseTypes.push_back(Local(*k, *base));
            t.hasEnumeration = true;
            for (const auto& f : k->children)
                if (f->localName == u"enumeration")
                    t.enumeration.push_back(Get(*f, u"value"));
        }
        return t;
    }

    const Element& schema_;
    std::u16string tns_;
    bool elementQualified_ = false, attributeQualified_ = false;
    // Each holds what is on the current path of recursion, not all that was ever visited. Model
    // groups and attribute groups can share inGroup_ because its entries are element addresses.
    std::set<const Element*> inGroup_, inBase_;
};

// Searches depth first and returns the first schema element whose target namespace equals ns, or
// simply the first one if ns is empty. The top element may itself be the schema, or it may lie
// deeper, as in WSDL's definitions/types/schema, at depth 2.
const Element* FindSchema(const Element& e, const std::u16string& ns, int depth) {
    if (e.localName == u"schema" && IsSchemaNamespace(e.namespaceURI)) {
        const std::u16string* tns = e.Attr(u"targetNamespace");
        if (ns.empty() || (tns && *tns == ns))
            return &e;
        // A schema with another namespace ends this branch only; the caller goes on to its
        // siblings.
        return nullptr;
    }
    // Elements at depth 4 are still tested above, but nothing below them is searched.
    if (depth > 3)
        return nullptr;
    for (const auto& k : e.children)
        if (const Element* s = FindSchema(*k, ns, depth + 1))
            return s;
    return nullptr;
}

} // namespace

// Returns 0, or -1 with error set. out is cleared first, so after a failure it holds no types from
// an earlier read. root owns the tree that schema points into and must live until Read has
// finished.
int ReadSchema(IXMLDOMDocument* document, const std::u16string& ns, Schema& out,
               std::u16string& error) {
    out = Schema();
    std::unique_ptr<Element> root = ReadElements(document);
    const Element* schema = root ? FindSchema(*root, ns, 0) : nullptr;
    if (!schema) {
        error = u"The document holds no schema for the namespace " + ns + u".";
        return -1;
    }
    Reader(*schema).Read(out);
    return 0;
}

// Each step sets error itself, so a failure is passed on as it is. If fetching or parsing fails,
// out keeps what it held, because only ReadSchema clears it.
int LoadSchema(const std::u16string& location, const std::u16string& ns, Schema& out,
               std::u16string& error) {
    std::string bytes;
    if (FetchText(location, bytes, error) != 0)
        return -1;
    ComPtr<IXMLDOMDocument2> doc;
    if (!ParseDocument(DecodeText(bytes), doc, error))
        return -1;
    return ReadSchema(doc.get(), ns, out, error);
}

} // namespace xeport::soap
