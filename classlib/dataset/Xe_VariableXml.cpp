// The "params" XML form of a variable list: the one place variables meet the
// document tree.
#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// If xe_findcharset finds no charset for the code page, the encoding attribute is written empty,
// not left out.
void MakeDeclaration(Xe_DOMElement& decl, unsigned codePage) {
    decl.SetKind(XE_DOM_DECL);
    decl.SetTag(u"xml");
    decl.AddAttrStr(Xe_WString(u"version"), Xe_WString(u"1.0"), 1);
    const char* charset = xe_findcharset(codePage);
    decl.AddAttrStr(Xe_WString(u"encoding"), Xe_WString(charset ? charset : ""), 1);
}

} // namespace

// Rebuilds target from scratch. The result is Count(), which includes the null items the loop
// skips, so it can exceed the number of param elements written. Only withDeclaration 1 adds a
// declaration.
int Xe_VariableList::SaveXml(Xe_DOMElement& target, int withDeclaration) const {
    target.Clear();
    if (withDeclaration == 1) {
        Xe_DOMElement decl;
        MakeDeclaration(decl, XeGetLocaleCP());
        target.AddChildElement(decl);
    }
    Xe_DOMElement params;
    params.SetTag(u"params");
    // An empty list gives an XE_DOM_EMPTY params; a list holding just null items still gives an
    // XE_DOM_ELEMENT, though without children.
    params.SetKind(Count() ? XE_DOM_ELEMENT : XE_DOM_EMPTY);
    for (int i = 0; i < Count(); ++i) {
        const Xe_Variable* v = GetItem(i);
        if (!v) continue;
        Xe_DOMElement param;
        param.SetTag(u"param");
        param.AddAttrStr(Xe_WString(u"id"), v->m_strId, 1);
        param.AddAttrStr(Xe_WString(u"type"), Xe_WString(v->m_varValue.GetTypeString()), 1);
        if (v->m_varValue.vt == XE_VAR_NULL) {
            param.SetKind(XE_DOM_EMPTY);
        } else {
            param.SetKind(XE_DOM_ELEMENT);
            Xe_DOMElement text;
            text.SetKind(XE_DOM_TEXT);
            text.SetText(v->m_varValue.ToString());
            param.AddChildElement(text);
        }
        params.AddChildElement(param);
    }
    target.AddChildElement(params);
    return Count();
}

// Returns the length of the XML. An empty list gives 0 and an empty buffer even when a declaration
// was asked for, whereas the tree overload still yields a params element.
int Xe_VariableList::SaveXml(Xe_Buffer& buffer, int withDeclaration, unsigned int codePage) const {
    buffer.Empty();
    if (Count() == 0) return 0;
    if (codePage == 0) codePage = XeGetLocaleCP();
    Xe_DOMElement root;
    SaveXml(root, withDeclaration);
    Xe_XmlDOM doc(codePage);
    for (int i = 0; i < root.GetChildCount(); ++i) {
        const Xe_DOMElement* child = root.GetChildItem(i);
        if (!child) continue;
        // The tree's declaration names the locale's charset. It is rebuilt so that the encoding
        // attribute matches the code page passed to SaveXML.
        if (child->GetKind() == XE_DOM_DECL) {
            Xe_DOMElement decl;
            MakeDeclaration(decl, codePage);
            doc.Add(decl);
        } else {
            doc.Add(*child);
        }
    }
    doc.SaveXML(buffer, 1, codePage);
    return buffer.GetLength();
}

// Returns the size of the whole list, so with clear 0 the variables already present count too.
int Xe_VariableList::LoadXml(const Xe_DOMElement& params, int clear) {
    if (clear) Clear();
    for (int i = 0; i < params.GetChildCount(); ++i) {
        const Xe_DOMElement* param = params.GetChildItem(i);
        if (!param || param->GetTag().CompareNoCase(u"param") != 0) continue;
        const Xe_WString type = param->GetAttrStr(u"type");
        const Xe_WString id = param->GetAttrStr(u"id");
        Xe_WString text;
        const int kind = param->GetKind();
        // Text may sit on the element itself or in its first child; later children are ignored,
        // and a first child of another kind leaves the value empty.
        if (kind == XE_DOM_TEXTELEM || kind == XE_DOM_CDATAELEM) {
            text = param->GetText();
        } else if (param->GetChildCount() > 0) {
            const Xe_DOMElement* first = param->GetChildItem(0);
            if (first && (first->GetKind() == XE_DOM_TEXT || first->GetKind() == XE_DOM_CDATA) &&
                !first->GetText().IsEmpty())
                text = first->GetText();
        } else {
            text = param->GetText();
        }
        const Xe_Variant asText(text);
        Xe_Variant value;
        // Text 12 becomes a number under the integer or decimal type; a type without a case here,
        // null included, keeps it as a string.
        switch (Xe_Variant::GetTypeNo(type)) {
        case XE_VAR_INTEGER: value.Set(asText.ToInteger()); break;
        case XE_VAR_DECIMAL: value.Set(asText.ToDouble()); break;
        default: value.Set(text); break;
        }
        AddVariable(id, &value);
    }
    return Count();
}
