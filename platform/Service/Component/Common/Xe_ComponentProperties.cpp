// Component properties in form documents: applying an attribute list, writing the
// current state back into one, and saving the component as an element.
#include "XePlatformLib/Xe_Component.h"
#include "platform/Service/Component/Common/Xe_ComponentPrivate.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// Adds an entry the list does not hold yet. An entry already in the list keeps
// its value, and a name is never written twice (a second attribute of the same
// name would make the saved element unreadable).
void Put(Xe_NamedStrList& list, const WCHAR* name, const Xe_WString& value) {
    if (list.FindId(name) < 0) list.AddStr(name, value, 0);
}

void Put(Xe_NamedStrList& list, const WCHAR* name, int value) {
    if (list.FindId(name) < 0) list.AddStr(name, value, 0);
}

// Truth of a boolean property's default text.
int DefaultTruth(const WCHAR* text) {
    // A null default counts as empty text and so as false. "-1" is true here, though
    // XeComponentTruth does not accept it.
    Xe_WString t(text ? text : u"");
    return t.Compare(u"1") == 0 || t.Compare(u"-1") == 0 || t.CompareNoCase(u"true") == 0;
}

int IsElementNode(const Xe_DOMElement* node) {
    // Null is answered with 0, so callers can pass a list item without testing it first.
    if (!node) return 0;
    int kind = node->GetKind();
    return kind == XE_DOM_ELEMENT || kind == XE_DOM_EMPTY || kind == XE_DOM_TEXTELEM ||
           kind == XE_DOM_CDATAELEM;
}

} // namespace

LONG Xe_Component::LoadProperty(const Xe_NamedStrList* attributes) {
    if (attributes)
        m_argList = *attributes;
    else
        m_argList.Clear();
    // Bindings of an earlier load are dropped first. Otherwise the rule below that the first
    // binding stays would keep the old handlers.
    m_eventList.Clear();
    if (GetSelfContainer() != this &&
        (FindObjPropInfo(u"FontName") || FindObjPropInfo(u"FontSize") || FindObjPropInfo(u"Font")))
        MakeFont();
    // Defaults are applied before the attributes, so a value written in the document replaces
    // them.
    OnDefaultProperty();
    LONG result = 0;
    // The list is walked in its own copy, so a setter that reloads cannot pull it away.
    Xe_NamedStrList list(m_argList);
    for (int i = 0; i < list.Count(); ++i) {
        const Xe_NamedStr* pair = list.GetItem(i);
        if (!pair) continue;
        if (pair->Id().CompareNoCase(u"id") == 0) {
            SetID(pair->Str());
            continue;
        }
        // Event names are looked up before properties. An attribute that names an event is stored
        // as a binding and does not reach SetProperty.
        if (const _EXPR_OBJEVENT_INFO* event = FindObjEventInfo(pair->Id())) {
            // The first binding of an event stays.
            if (m_eventList.FindId(event->name) < 0)
                m_eventList.AddStr(event->name, pair->Str(), 0);
            continue;
        }
        // A refused value does not stop the load. The function's answer is that of the last
        // property applied, with 9999 and 9998 counted as success.
        result = SetProperty(pair->Id(), nullptr, Xe_Variant(pair->Str()));
        if (result == 9999 || result == 9998) result = 0;
    }
    return result;
}

// Writes the state that differs from a fresh component. Since Put skips names the list already
// holds, values the caller placed there win, and OnReqCache then adds what is left from the
// property table.
LONG Xe_Component::ReqCache(Xe_NamedStrList& attributes) {
    // A zero position is left out, as zero is what ResetProperty starts from.
    if (m_rect.left && FindObjPropInfo(u"Left")) Put(attributes, u"Left", (int)m_rect.left);
    if (m_rect.top && FindObjPropInfo(u"Top")) Put(attributes, u"Top", (int)m_rect.top);
    Put(attributes, u"Width", GetWidth());
    Put(attributes, u"Height", GetHeight());
    if (!m_bVisible) Put(attributes, u"Visible", Xe_WString(u"FALSE"));
    if (!m_bEnable) Put(attributes, u"Enable", Xe_WString(u"FALSE"));
    if (!m_strDatasetID.IsEmpty()) Put(attributes, u"BindDataset", m_strDatasetID);
    if (!m_strColumn.IsEmpty()) Put(attributes, u"Column", m_strColumn);
    if (!m_strText.IsEmpty()) Put(attributes, u"Text", m_strText);
    if (!m_strToolTip.IsEmpty()) Put(attributes, u"ToolTipText", m_strToolTip);

    // This table fixes the spelling and order of the saved names, which differ in places from
    // those in XeColorSlot: BKColor here is BkColor there.
    static const struct {
        const WCHAR* name;
        int kind;
    } colors[] = {{u"Color", XE_CK_COLOR},
                  {u"BKColor", XE_CK_BK},
                  {u"DisableColor", XE_CK_DISABLE},
                  {u"DisableBKColor", XE_CK_DISABLEBK},
                  {u"BorderColor", XE_CK_BORDER},
                  {u"Face3dColor", XE_CK_FACE3D},
                  {u"ButtonColor", XE_CK_BUTTON},
                  {u"EditColor", XE_CK_EDIT},
                  {u"DkshadowColor", XE_CK_DKSHADOW},
                  {u"Hilight3dColor", XE_CK_HILIGHT3D},
                  {u"HilightColor", XE_CK_HILIGHT},
                  {u"HilightTextColor", XE_CK_HILIGHTTEXT},
                  {u"ShadowColor", XE_CK_SHADOW},
                  {u"WindowColor", XE_CK_WINDOW},
                  {u"Light3dColor", XE_CK_LIGHT3D},
                  {u"ArrowColor", XE_CK_ARROW},
                  {u"ScrollbarColor", XE_CK_SCROLLBAR}};
    for (const auto& c : colors) {
        const Xe_ComponentColorSlot& slot = XeColorSlot(c.kind);
        // The set flag decides, not the value, so a colour that was not set stays out of the
        // document whatever its array entry holds.
        if (!m_bColorSet[slot.set]) continue;
        // An expression takes precedence over the colour stored beside it, so the document keeps
        // the expression itself with the "expr:" prefix.
        const Xe_WString& expr = m_colorExprs[slot.expr].GetText();
        if (!expr.IsEmpty())
            Put(attributes, c.name, Xe_WString(u"expr:") + expr);
        else
            Put(attributes, c.name, GetRGBColorValue(m_colors[slot.value]));
    }

    if (!m_font.IsDefault()) Put(attributes, u"Font", m_font.GetSaveStr());
    if (!m_fixedFont.IsDefault()) Put(attributes, u"FixedFont", m_fixedFont.GetSaveStr());
    if (!m_strStyle.IsEmpty()) Put(attributes, u"Style", m_strStyle);
    if (!m_strUserData.IsEmpty()) Put(attributes, u"UserData", m_strUserData);
    if (m_nTabIndex >= 0 && FindObjPropInfo(u"TabOrder")) Put(attributes, u"TabOrder", m_nTabIndex);
    if (!m_bTabStop) Put(attributes, u"TabStop", Xe_WString(u"FALSE"));
    if (!m_strDomainID.IsEmpty()) Put(attributes, u"DomainID", m_strDomainID);
    if (m_bDragMode) Put(attributes, u"DragMode", Xe_WString(u"TRUE"));
    if (m_bDropMode) Put(attributes, u"DropMode", Xe_WString(u"TRUE"));
    if (!m_strDragImageID.IsEmpty()) Put(attributes, u"DragImageID", m_strDragImageID);
    // Mode 1 is saved as False and mode 2 as True. Mode 0, the state after ResetProperty, writes
    // nothing.
    if (m_pLayoutBlock[0] == 1) Put(attributes, u"LayoutRtl", Xe_WString(u"False"));
    if (m_pLayoutBlock[0] == 2) Put(attributes, u"LayoutRtl", Xe_WString(u"True"));
    OnReqCache(attributes);
    return 0;
}

LONG Xe_Component::OnReqCache(Xe_NamedStrList& attributes) {
    const _EXPR_OBJPROP_INFO* table = GetObjPropertyMap();
    int count = GetObjPropMapCount();
    for (int i = 0; table && i < count; ++i) {
        const _EXPR_OBJPROP_INFO& row = table[i];
        // Rows of these kinds are not saved from the table; their properties appear in the
        // document only if ReqCache or the caller wrote them.
        switch (row.valueKind) {
        case 4:
        case 5:
        case 10:
        case 19:
        case 20:
        case 25:
            continue;
        }
        // Keeps the form ReqCache chose, such as an expression instead of a colour. A property it
        // left out is still examined here and is saved if it differs from its table default.
        if (attributes.FindId(row.name) >= 0) continue;
        Xe_Variant value;
        // A property that cannot be read is left out, and the save goes on.
        if (GetProperty(row.name, nullptr, value) != 0) continue;
        // Booleans are compared by truth and not by text. A value of 1 with the default "-1" is
        // true on both sides, so nothing is written.
        if (row.valueKind == 2) {
            int truth = value.ToInteger() != 0;
            if (truth != DefaultTruth(row.defaultText))
                attributes.AddStr(row.name, Xe_WString(truth ? u"true" : u"false"), 0);
        } else {
            Xe_WString text = value.ToString();
            // Letter case does not count as a difference: "ABC" with the default "abc" is not
            // saved. A missing default is treated as empty text.
            if (text.CompareNoCase(row.defaultText ? row.defaultText : u"") != 0)
                attributes.AddStr(row.name, text, 0);
        }
    }
    return 0;
}

// Builds the element in the order id, properties, event bindings, contents and persisted data. It
// is added to the parent even when ReqCache answers nonzero, and that code is returned.
LONG Xe_Component::SaveXML(Xe_DOMElement& parent, const Xe_WString& tag) {
    Xe_DOMElement element;
    element.SetTag(tag);
    element.AddAttrStr(u"Id", m_strID, 1);
    LONG result = 0;
    if (Xe_NamedStrList* attributes = element.AllocAttrList()) result = ReqCache(*attributes);
    // Bindings are kept apart from the properties, so the property table does not cover them and
    // they need this pass of their own.
    for (int i = 0; i < m_eventList.Count(); ++i) {
        const Xe_NamedStr* binding = m_eventList.GetItem(i);
        if (binding) element.AddAttrStr(binding->Id(), binding->Str(), 1);
    }
    if (const Xe_XmlDOM* contents = GetContents()) {
        // Only element nodes go inside: a declaration or loose text of the contents
        // document has no place within the component's element.
        const Xe_DOMElement* first = nullptr;
        for (int i = 0; !first && i < contents->Count(); ++i)
            if (IsElementNode(contents->GetItem(i))) first = contents->GetItem(i);
        // A document already wrapped in a Contents element is added as that one element. Otherwise
        // its element nodes go directly under the component, in their order.
        if (first && first->GetTag().CompareNoCase(u"Contents") == 0) {
            element.AddChildElement(*first);
        } else if (first) {
            for (int i = 0; i < contents->Count(); ++i)
                if (IsElementNode(contents->GetItem(i)))
                    element.AddChildElement(*contents->GetItem(i));
        }
    }
    Xe_WString persist = GetPersistData();
    // Without persisted text no _PersistData element is written, which is the case for the base
    // GetPersistData.
    if (!persist.IsEmpty()) {
        Xe_DOMElement data;
        data.SetTag(u"_PersistData");
        data.SetKind(XE_DOM_TEXTELEM);
        data.SetText(persist);
        element.AddChildElement(data);
    }
    parent.AddChildElement(element);
    return result;
}
