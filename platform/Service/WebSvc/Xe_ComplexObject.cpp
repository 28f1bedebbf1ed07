// A value of a schema complex type for scripts: its members are its properties,
// bound to the type on first use, and it renders itself as XML.
#include "XePlatformLib/Xe_DataObject.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XePlatformLib/Xe_WebSvcValues.h"
#include "XeClassLib/Xe_MsgCodes.h"

#include <algorithm>

namespace {

// Holds one value of a schema type, with a slot for each member that scripts read and write by
// name. The first property access looks the type up at the client and copies it, so the member
// values live in this object's own copy. Both property calls go through GetComplexTypeParam for
// this, and GetXML works on what they have bound. Rendering walks the members in order and goes
// down into values that are complex objects themselves.
const char kSource[] = "Xe_ComplexObject";
constexpr LONG kNoProperty = XE_MSG_NO_PROPERTY;

using xe_text::W;

// Text for markup: the five characters XML reserves are written as references.
Xe_WString Escape(const Xe_WString& text) {
    // Works character by character on the source, so the ampersands it writes are not escaped
    // again. Text that arrives already escaped is escaped a second time.
    std::u16string out;
    for (const WCHAR* p = W(text); *p; ++p) {
        switch (*p) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\'': out += u"&apos;"; break;
        default: out += *p;
        }
    }
    return Xe_WString(out.c_str(), (int)out.size());
}

} // namespace

Xe_ComplexObject::Xe_ComplexObject(Xe_WebSvcObject* owner, Xe_WebSvcClient* client,
                                   const Xe_WString& type)
    : m_owner(owner ? owner->GetHandle() : Xe_WebSvcObjectHandle()),
      m_pClient(owner ? nullptr : client), m_strType(type) {}

Xe_ComplexObject::~Xe_ComplexObject() {}

// Null for a variant that is no object, has no holder or holds an object of another class, so
// MakeXML can use it as a test.
Xe_ComplexObject* Xe_ComplexObject::FromVariant(const Xe_Variant& value) {
    if (value.vt != XE_VAR_OBJECT) return nullptr;
    const Xe_ObjectHolder* h = value.GetConstObject();
    return h ? dynamic_cast<Xe_ComplexObject*>(h->GetObjectW()) : nullptr;
}

// With an owner the client is asked for anew each time and is null once the owner has ended; the
// bare pointer is used only when there was no owner from the start.
Xe_WebSvcClient* Xe_ComplexObject::Client() const {
    if (!m_owner) return m_pClient;
    return *m_owner ? &(*m_owner)->GetClient() : nullptr;
}

LONG Xe_ComplexObject::Report(const Xe_WString& name) const {
    Xe_WebSvcObject* owner = m_owner ? *m_owner : nullptr;
    Xe_ExprObject* context = owner ? owner->GetParentCtx() : nullptr;
    if (context && context->IsSystemLogMode()) {
        Xe_Result r;
        r.AddMsg((int)kNoProperty, kSource, __LINE__, W(m_strType), W(name), (const WCHAR*)nullptr);
        context->OnSystemError(r);
    }
    return -2;
}

// The pointer leads into this object's bound copy, so writing through it changes only this value.
// While the type is unknown the name stays empty, and each call looks it up again.
Xe_WSComplexTypeParam* Xe_ComplexObject::GetComplexTypeParam(const Xe_WString& name) {
    if (m_owner && !*m_owner) return nullptr; // its service object has ended
    if (m_BoundType.m_strName.IsEmpty() && Client()) {
        if (const Xe_WSComplexTypes* t = Client()->GetComplexTypes().Find(m_strType))
            m_BoundType = *t;
    }
    return m_BoundType.m_ParamList.Find(name);
}

LONG Xe_ComplexObject::GetProperty(const Xe_WString& name, const Xe_VariantList*,
                                   Xe_Variant& value) {
    if (Xe_WSComplexTypeParam* m = GetComplexTypeParam(name)) {
        value = m->m_Value;
        return 0;
    }
    // Comes after the members, so a member called Count wins. The lookup above has already tried
    // to bind the type; if that failed the answer is 0.
    if (xe_stricmp2W(W(name), u"Count") == 0 && !(m_owner && !*m_owner)) {
        value = Xe_Variant((LONG)m_BoundType.m_ParamList.Count());
        return 0;
    }
    return Report(name);
}

LONG Xe_ComplexObject::SetProperty(const Xe_WString& name, const Xe_VariantList*,
                                   const Xe_Variant& value) {
    if (Xe_WSComplexTypeParam* m = GetComplexTypeParam(name)) {
        m->m_Value = value;
        return 0;
    }
    return Report(name);
}

LONG Xe_ComplexObject::CallMethod(const Xe_WString& name, const Xe_VariantList*,
                                  Xe_Variant& result) {
    if (xe_stricmp2W(W(name), u"GetXML") != 0 || (m_owner && !*m_owner)) return -2;
    // GetXML does not bind the type itself. Until a property access has done so, the call is
    // reported and gives -2.
    if (m_BoundType.m_strName.IsEmpty()) return Report(name);
    Xe_WString text;
    MakeXML(text, this, 0);
    result = Xe_Variant(text);
    return 0;
}

void Xe_ComplexObject::WriteStartElement(Xe_WString& text, const Xe_WString& name) {
    // The newline comes before the tag, so the text ends in the closing bracket, which MakeXML
    // relies on to place attributes.
    text += Xe_WString(u"\n<");
    text += name;
    text += Xe_WString(u">");
}

void Xe_ComplexObject::WriteEndElement(Xe_WString& text, const Xe_WString& name) {
    text += Xe_WString(u"</");
    text += name;
    text += Xe_WString(u">");
}

void Xe_ComplexObject::WriteAttribute(Xe_WString& text, const Xe_WString& name,
                                      const Xe_WString& value) {
    // Into the start tag just written: before its closing ">".
    std::u16string s = W(text);
    // The last closing bracket belongs to the start tag only while nothing has been written after
    // it, so attributes have to come before any content.
    size_t at = s.rfind(u'>');
    std::u16string attr = u" " + std::u16string(W(name)) + u"='" + W(Escape(value)) + u"'";
    if (at == std::u16string::npos)
        s += attr;
    else
        s.insert(at, attr);
    text = Xe_WString(s.c_str(), (int)s.size());
}

// With nested set, the type's own tag is left out, because the caller has already written the
// member's or item's tag around it.
void Xe_ComplexObject::MakeXML(Xe_WString& text, Xe_ComplexObject* object, int nested) {
    if (!object) return;
    const Xe_WSComplexTypes& type = object->m_BoundType;
    if (!nested) WriteStartElement(text, type.m_strName);
    // Attributes go into the start tag that encloses the members: the one that
    // ends the text now.
    size_t anchor = text.GetLength() > 0 ? (size_t)text.GetLength() - 1 : 0;
    for (int i = 0; i < type.m_ParamList.Count(); ++i) {
        const Xe_WSComplexTypeParam& m = type.m_ParamList[i];
        if (m.m_nKind == XE_CPK_ATTRIBUTE) {
            // An attribute without text is left out altogether, whereas an element is written even
            // when it is empty.
            if (m.m_nUse == 2 && !m.m_Value.ToString().IsEmpty()) {
                std::u16string s = W(text);
                std::u16string attr = u" " + std::u16string(W(m.m_strName)) + u"='" +
                                      W(Escape(m.m_Value.ToString())) + u"'";
                s.insert(std::min(anchor, s.size()), attr);
                // Moves the anchor along with the bracket. A start tag for "Item" takes 7
                // characters with its newline, so the anchor is 6; after an attribute id with
                // value 5, also 7 characters long, it is 13. Attributes thus keep their order, and
                // one listed after an element still lands in the start tag.
                anchor += attr.size();
                text = Xe_WString(s.c_str(), (int)s.size());
            }
            continue;
        }
        if (m.m_nKind != XE_CPK_ELEMENT) continue;
        WriteStartElement(text, m.m_strName);
        if (m.m_Value.vt == XE_VAR_ARRAY) {
            // The member's type describes the array, and the name of that type's first member
            // becomes the tag around each item. If the type is not found or has no members, the
            // items are written without a tag.
            const Xe_WSComplexTypes* itemType =
                Client() ? Client()->GetComplexTypes().Find(m.m_strType) : nullptr;
            const Xe_VariantList* items = m.m_Value.GetConstArray();
            for (int k = 0; items && k < items->Count(); ++k) {
                const Xe_Variant& item = (*items)[k];
                const bool wrap = itemType && itemType->m_ParamList.Count() > 0;
                if (wrap) WriteStartElement(text, itemType->m_ParamList[0].m_strName);
                if (Xe_ComplexObject* o = FromVariant(item))
                    MakeXML(text, o, 1);
                else
                    text += Escape(item.ToString());
                if (wrap) WriteEndElement(text, itemType->m_ParamList[0].m_strName);
            }
        } else if (Xe_ComplexObject* o = FromVariant(m.m_Value)) {
            MakeXML(text, o, 1);
        } else {
            // Plain values are escaped here; text from nested objects is not, since it is already
            // markup.
            text += Escape(m.m_Value.ToString());
        }
        WriteEndElement(text, m.m_strName);
    }
    if (!nested) WriteEndElement(text, type.m_strName);
}
