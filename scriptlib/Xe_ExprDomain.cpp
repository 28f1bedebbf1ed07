// Domain objects: the root of the domain document and the view of each domain.
#include "XeScriptLib/Xe_ExprDomain.h"

#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// The compare answers zero for equal strings, hence the negation.
bool Is(const Xe_WString& name, const WCHAR* word) { return !xe_stricmp2W(name, word); }

// Returns a reference, either into the list or to the shared null variant, so the result must not
// outlive args. A null or empty list gives the null variant.
const Xe_Variant& FirstArg(const Xe_VariantList* args) {
    return args && args->Count() ? *args->GetItemNN(0) : Xe_Variant::_XeNullVariant;
}

// The element field a name (without "Get" or "Set") stands for.
enum Field { F_NONE, F_ID, F_TEXT, F_FORMAT, F_VISIBLE, F_ENABLE, F_LIMIT, F_DECIMAL, F_TYPE, F_COUNT };

// A linear search of the table, ending in F_NONE for an unknown name. "text" and "label" share
// F_TEXT, so GetLabel and GetText read the same thing.
Field FieldOf(const WCHAR* name) {
    static const struct {
        const WCHAR* name;
        Field field;
    } kFields[] = {{u"id", F_ID},           {u"text", F_TEXT},       {u"label", F_TEXT},
                   {u"format", F_FORMAT},   {u"visible", F_VISIBLE}, {u"enable", F_ENABLE},
                   {u"limit", F_LIMIT},     {u"decimal", F_DECIMAL}, {u"type", F_TYPE},
                   {u"count", F_COUNT}};
    for (const auto& f : kFields)
        if (!xe_stricmp2W(name, f.name)) return f.field;
    return F_NONE;
}

// Reads a field of e into result; the root (no element) answers only id and count.
void ReadField(const Xe_ExprDomainObject& o, Field f, Xe_Variant& result) {
    const Xe_DomainElement* e = o.GetElement();
    // Id and count are answered before the element test because the root, which has no element,
    // supports both.
    if (f == F_ID) {
        result.Set(o.GetID());
        return;
    }
    if (f == F_COUNT) {
        result.Set((LONG)(o.GetChildren() ? o.GetChildren()->Count() : 0));
        return;
    }
    if (!e) return;
    switch (f) {
    case F_TEXT: result.Set(e->GetText()); break;
    case F_FORMAT: result.Set(e->GetFormat()); break;
    case F_VISIBLE: result.Set((LONG)e->GetVisible()); break;
    case F_ENABLE: result.Set((LONG)e->GetEnable()); break;
    case F_LIMIT: result.Set((LONG)e->GetLimit()); break;
    case F_DECIMAL: result.Set((LONG)e->GetDecimal()); break;
    case F_TYPE: {
        // The type string may be null; an empty string is stored in its place.
        const WCHAR* t = e->GetTypeStr();
        result.Set(t ? t : u"");
        break;
    }
    default: break;
    }
}

// Writes a field of e (nothing for the root); false for count and unknown fields.
bool WriteField(Xe_DomainElement* e, Field f, const Xe_Variant& value) {
    // Tested before the element, so that count and unknown names fail on the root too, while a
    // known field there is accepted and dropped.
    if (f == F_NONE || f == F_COUNT) return false;
    if (!e) return true;
    switch (f) {
    case F_ID: e->SetID(value.ToString()); break;
    case F_TEXT: e->SetText(value.ToString()); break;
    case F_FORMAT: e->SetFormat(value.ToString()); break;
    case F_VISIBLE: e->SetVisible((int)value.ToInteger()); break;
    case F_ENABLE: e->SetEnable((int)value.ToInteger()); break;
    case F_LIMIT: e->SetLimit((int)value.ToInteger()); break;
    case F_DECIMAL: e->SetDecimal((int)value.ToInteger()); break;
    case F_TYPE: e->SetType(value.ToString()); break;
    default: break;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- Xe_ExprDomainObject

Xe_ExprDomainObject::Xe_ExprDomainObject(Xe_ExprObject* parent, Xe_DomainElement* element)
    : Xe_ExprObject(parent), m_pElement(element),
      m_pChildren(element ? element->GetChildList() : nullptr) {}

void Xe_ExprDomainObject::DestroyObject() { delete this; }

Xe_WString Xe_ExprDomainObject::GetID() const {
    return m_pElement ? m_pElement->GetID() : Xe_WString(u"domain");
}

Xe_DomainElement* Xe_ExprDomainObject::Child(const Xe_WString& name) const {
    if (!m_pChildren) return nullptr;
    // The conversion can give a null pointer, which is looked up as an empty name.
    const WCHAR* key = name;
    return m_pChildren->GetSafeItem(key ? key : u"");
}

// Wraps child in a new view and puts it in result; false when there is no child. The view's parent
// is this object's own parent context, not this object, so views don't chain. Two lookups of one
// child give two views of the same element.
bool Xe_ExprDomainObject::HandOut(Xe_DomainElement* child, Xe_Variant& result) {
    if (!child) return false;
    Xe_ExprObject* context = GetParentCtx();
    auto* o = new Xe_ExprDomainObject(context, child);
    result.SetObject(context, context, o);
    // Must follow SetObject: until then the creation reference is the one keeping the view alive.
    o->Release(); // the value holds it now
    return true;
}

LONG Xe_ExprDomainObject::GetProperty(const Xe_WString& name, const Xe_VariantList*,
                                      Xe_Variant& result) {
    // Children come before fields: with a child named "text", reading the property "text" hands
    // out that child, while GetText still reads the field.
    if (HandOut(Child(name), result)) return 0;
    Field f = FieldOf(name);
    if (f == F_NONE) return -1;
    ReadField(*this, f, result);
    return 0;
}

LONG Xe_ExprDomainObject::SetProperty(const Xe_WString& name, const Xe_VariantList*,
                                      const Xe_Variant& value) {
    // Children are not consulted here, so a write goes to this element's field even where a read
    // of that name would find a child.
    return WriteField(m_pElement, FieldOf(name), value) ? 0 : -1;
}

LONG Xe_ExprDomainObject::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                                     Xe_Variant& result) {
    const WCHAR* n = name;
    if (!n) return -1;
    bool hasArg = args && args->Count() > 0;
    // Tested before the prefixes; otherwise "GetChild" would be split into "Get" and the unknown
    // field "Child" and fail.
    if (Is(name, u"GetChild")) {
        if (!hasArg) return -1;
        // A missing child is a success with a cleared result, unlike GetItem by name, which
        // answers -1.
        if (!HandOut(Child(FirstArg(args).ToString()), result)) result.Clear();
        return 0;
    }
    bool get = !xe_strnicmpW(n, u"Get", 3), set = !xe_strnicmpW(n, u"Set", 3);
    if (!get && !set) return -1;
    // The matched prefix guarantees three characters, so n + 3 stays within the string. "GetLimit"
    // leaves "Limit"; a bare "Get" leaves an empty name, which is F_NONE.
    Field f = FieldOf(n + 3);
    // Rejects what WriteField would refuse, which is why its answer can be ignored below.
    if (f == F_NONE || (set && f == F_COUNT)) return -1;
    if (get) {
        ReadField(*this, f, result);
        return 0;
    }
    if (!hasArg) return -1;
    WriteField(m_pElement, f, FirstArg(args));
    return 0;
}

const WCHAR* Xe_ExprDomainObject::GetDefaultProp() const { return u"text"; }

int Xe_ExprDomainObject::GetItemCount() const { return m_pChildren ? m_pChildren->Count() : 0; }

LONG Xe_ExprDomainObject::GetItem(int index, Xe_Variant& result) {
    // Valid indexes run from 0 to Count() - 1: with three children, 3 gives -1.
    if (!m_pChildren || index < 0 || index >= m_pChildren->Count()) return -1;
    return HandOut(m_pChildren->GetSafeItem(index), result) ? 0 : -1;
}

LONG Xe_ExprDomainObject::GetItem(const Xe_WString& name, Xe_Variant& result) {
    return HandOut(Child(name), result) ? 0 : -1;
}

int Xe_ExprDomainObject::ConvToString(Xe_WString& text) const {
    text = m_pElement ? m_pElement->GetText() : Xe_WString(u"[domain]");
    return 1;
}

// ---------------------------------------------------------------- Xe_ExprDomain

Xe_ExprDomain::Xe_ExprDomain(Xe_ExprObject* parent) : Xe_ExprDomainObject(parent, nullptr) {
    // Set in the body because m_domains isn't constructed yet while the base constructor runs; the
    // base left the pointer null for want of an element.
    m_pChildren = &m_domains;
}

Xe_ExprDomain::Xe_ExprDomain(const Xe_ExprDomain& other)
    : Xe_ExprDomainObject(other.GetParentCtx(), nullptr), m_domains(other.m_domains),
      m_strID(other.m_strID), m_names(other.m_names) {
    // The copy must point at its own list; the other's pointer would dangle once that object is
    // gone.
    m_pChildren = &m_domains;
}

Xe_ExprDomain& Xe_ExprDomain::operator=(const Xe_ExprDomain& other) {
    if (this != &other) {
        // m_pChildren needs no change, as it already points at this object's m_domains, whose
        // contents are replaced.
        m_domains = other.m_domains;
        m_strID = other.m_strID;
        m_names = other.m_names;
    }
    return *this;
}

int Xe_ExprDomain::LoadXMLData(const Xe_WString& id, const Xe_XmlDOM& document) {
    // Stored before loading, so the new id stays whatever Load returns.
    m_strID = id;
    return m_domains.Load(document);
}

int Xe_ExprDomain::AppendXMLData(const Xe_WString&, const Xe_XmlDOM&) { return m_domains.Count(); }
