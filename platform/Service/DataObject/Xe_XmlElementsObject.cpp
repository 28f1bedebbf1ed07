// Node lists, attribute maps and attribute nodes of a data object's document as scripts
// see them.
#include <xeport/comptr.h>
#include <xeport/msxml.h>

#include <string>

#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DataObject.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XePlatformLib/Xe_XmlElementObject.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Gives scripts indexed and named access to DOM node lists and attribute maps, and wraps single
// attribute nodes. Each wrapper holds one DOM reference and the handle of the owning data object,
// which it uses for reports and passes on to the objects it creates. Items found in a list or a
// map are handed out as Xe_XmlElementObject, so an attribute taken from a map is read through the
// same properties as an element. A node list also resolves unknown property names as element names
// through FindElementNode, which may answer another list, so scripts can walk down a document by
// name.
constexpr LONG kNoMethod = XE_MSG_NO_METHOD;
constexpr LONG kNoMember = XE_MSG_NO_PROPERTY;
constexpr LONG kReadOnly = XE_MSG_READ_ONLY_PROPERTY;
constexpr LONG kNoIndex = XE_MSG_NO_OBJECT_INDEX;

using xe_text::W;

// Reports need a living owner whose container is in system-log mode.
void Report(const Xe_DataObjectHandle& owner, const char* source, LONG code, const WCHAR* first,
            const WCHAR* second) {
    // The logged line number is that of this helper, so the source name is what tells the
    // reporting class apart.
    Xe_DataObject* data = owner ? *owner : nullptr;
    Xe_Container* container = data ? data->GetContainer() : nullptr;
    if (!container || !container->IsSystemLogMode()) return;
    Xe_Result r;
    r.AddMsg((int)code, source, __LINE__, first ? first : u"", second ? second : u"",
             (const WCHAR*)nullptr);
    container->OnSystemError(r);
}

// A null node or a failed read gives an empty name.
Xe_WString NameOf(IXMLDOMNode* node) {
    BSTR name = nullptr;
    if (!node || FAILED(node->get_nodeName(&name)) || !name) return Xe_WString();
    Xe_WString out(name, (int)SysStringLen(name));
    SysFreeString(name);
    return out;
}

// Serves both node lists and attribute maps. A null or failing list counts as 0, so loops over it
// do not run and index checks refuse positions from 0 up.
template <class List> LONG LengthOf(List* list) {
    LONG length = 0;
    if (!list || FAILED(list->get_length(&length))) return 0;
    return length;
}

const char kElements[] = "Xe_XmlElementsObject";
const char kAttributes[] = "Xe_XmlAttributesObject";
const char kAttribute[] = "Xe_XmlAttributeObject";

} // namespace

// ---------------------------------------------------------------- node lists

Xe_XmlElementsObject::Xe_XmlElementsObject(Xe_DataObjectHandle owner, IDispatch* list)
    : m_pList(nullptr), m_owner(std::move(owner)) {
    // Takes the reference released in the destructor; m_pList stays null if the object is not a
    // node list.
    if (list) list->QueryInterface(IID_IXMLDOMNodeList, reinterpret_cast<void**>(&m_pList));
}

Xe_XmlElementsObject::~Xe_XmlElementsObject() {
    if (m_pList) m_pList->Release();
}

void Xe_XmlElementsObject::DestroyObject() {
    delete this;
}

Xe_WString Xe_XmlElementsObject::GetID() const {
    return Xe_WString(u"XmlElementsObject");
}

// The variant receives the object before the creator's reference is dropped; the other order could
// destroy it too early.
void Xe_XmlElementsObject::Hand(const Xe_DataObjectHandle& owner, IDispatch* list,
                                Xe_Variant& result) {
    auto* object = new Xe_XmlElementsObject(owner, list);
    Xe_DataObject* data = owner ? *owner : nullptr;
    Xe_Container* container = data ? data->GetContainer() : nullptr;
    result.SetObject(container, container, object);
    object->Release();
}

LONG Xe_XmlElementsObject::GetProperty(const Xe_WString& name, const Xe_VariantList*,
                                       Xe_Variant& result) {
    // Tested before element names, so a child element called Count is hidden here and has to be
    // fetched with GetItem.
    if (name.CompareNoCase(u"Count") == 0) {
        result = LengthOf(m_pList);
        return 0;
    }
    if (FindElementNode(name, result) == 0) return 0;
    Report(m_owner, kElements, kNoMember, u"XmlElementsObject", W(name));
    return -2;
}

// Refuses each name as read-only without looking it up, so even a name the list does not contain
// gets that code.
LONG Xe_XmlElementsObject::SetProperty(const Xe_WString& name, const Xe_VariantList*,
                                       const Xe_Variant&) {
    Report(m_owner, kElements, kReadOnly, u"XmlElementsObject", W(name));
    return -2;
}

LONG Xe_XmlElementsObject::CallMethod(const Xe_WString& name, const Xe_VariantList*,
                                      Xe_Variant&) {
    Report(m_owner, kElements, kNoMethod, u"XmlElementsObject", W(name));
    return -2;
}

int Xe_XmlElementsObject::GetPropertyInfo(const Xe_WString&, int&, Xe_PropGetter&,
                                          Xe_PropSetter&) {
    return 1;
}
int Xe_XmlElementsObject::GetMethodInfo(const Xe_WString&, Xe_MethodFunc&) {
    return 1;
}
const WCHAR* Xe_XmlElementsObject::GetDefaultProp() const {
    return nullptr;
}
int Xe_XmlElementsObject::GetItemCount() const {
    return 0;
}
// Gives a fixed marker, not the content of the nodes.
int Xe_XmlElementsObject::ConvToString(Xe_WString& text) const {
    text = Xe_WString(u"[XmlElementsObject]");
    return 1;
}
int Xe_XmlElementsObject::ConvToStream(Xe_Buffer&) const {
    return 0;
}
int Xe_XmlElementsObject::GetType() {
    return 0;
}

// With three nodes, index 2 gives the last one, index 3 is reported and answers -1, and a negative
// index answers 0 with the result untouched.
LONG Xe_XmlElementsObject::GetItem(int index, Xe_Variant& result) {
    if (!m_pList) return -1;
    if (index < 0) return 0;
    if (index >= LengthOf(m_pList)) {
        const Xe_WString number(std::to_string(index).c_str(), -1, 0);
        Report(m_owner, kElements, kNoIndex, u"XmlElements", W(number));
        return -1;
    }
    xeport::ComPtr<IXMLDOMNode> node;
    if (SUCCEEDED(m_pList->get_item(index, node.Out())) && node)
        Xe_XmlElementObject::Hand(m_owner, node.get(), result);
    return 0;
}

// Takes the first node in list order whose name matches, ignoring case, and skips nodes that
// cannot be read. FindElementNode, by contrast, compares exactly.
LONG Xe_XmlElementsObject::GetItem(const Xe_WString& name, Xe_Variant& result) {
    if (!m_pList) return -1;
    for (LONG i = 0, n = LengthOf(m_pList); i < n; ++i) {
        xeport::ComPtr<IXMLDOMNode> node;
        if (FAILED(m_pList->get_item(i, node.Out())) || !node) continue;
        if (NameOf(node.get()).CompareNoCase(W(name)) == 0) {
            Xe_XmlElementObject::Hand(m_owner, node.get(), result);
            return 0;
        }
    }
    Report(m_owner, kElements, kNoIndex, u"XmlElements", W(name));
    return -1;
}

// Answers -1 without a report when nothing matches; GetProperty does the reporting.
LONG Xe_XmlElementsObject::FindElementNode(Xe_WString name, Xe_Variant& result) {
    if (!m_pList) return -1;
    const LONG count = LengthOf(m_pList);
    // Covers a list that is the content of a text-only element. For the children of
    // <City>Oslo</City>, the name City matches the parent of the single #text node, and that text
    // node is handed out.
    if (count == 1) {
        xeport::ComPtr<IXMLDOMNode> only, parent;
        if (SUCCEEDED(m_pList->get_item(0, only.Out())) && only &&
            NameOf(only.get()).Compare(u"#text") == 0 &&
            SUCCEEDED(only->get_parentNode(parent.Out())) && parent &&
            NameOf(parent.get()).Compare(W(name)) == 0) {
            Xe_XmlElementObject::Hand(m_owner, only.get(), result);
            return 0;
        }
    }
    // The first exact match decides. <A>5</A> and <A/> give the element itself, while <A><B/></A>
    // and <A>x<B/></A> give the list of children, ready for the next name.
    for (LONG i = 0; i < count; ++i) {
        xeport::ComPtr<IXMLDOMNode> node;
        if (FAILED(m_pList->get_item(i, node.Out())) || !node) continue;
        if (NameOf(node.get()).Compare(W(name)) != 0) continue;
        xeport::ComPtr<IXMLDOMNodeList> children;
        xeport::ComPtr<IXMLDOMNode> first;
        if (SUCCEEDED(node->get_childNodes(children.Out())) && children &&
            SUCCEEDED(children->get_item(0, first.Out())) && first) {
            // Starts as invalid so that a failed type read counts as not text and leads to the
            // list.
            DOMNodeType type = NODE_INVALID;
            first->get_nodeType(&type);
            if (type != NODE_TEXT || LengthOf(children.get()) > 1) {
                Hand(m_owner, children.get(), result);
                return 0;
            }
        }
        Xe_XmlElementObject::Hand(m_owner, node.get(), result);
        return 0;
    }
    return -1;
}

// ---------------------------------------------------------------- attribute maps

Xe_XmlAttributesObject::Xe_XmlAttributesObject(Xe_DataObjectHandle owner, IDispatch* map)
    : m_pMap(nullptr), m_owner(std::move(owner)) {
    // Takes the reference released in the destructor; m_pMap stays null if the object is not an
    // attribute map, and Count then reads 0.
    if (map) map->QueryInterface(IID_IXMLDOMNamedNodeMap, reinterpret_cast<void**>(&m_pMap));
}

Xe_XmlAttributesObject::~Xe_XmlAttributesObject() {
    if (m_pMap) m_pMap->Release();
}

void Xe_XmlAttributesObject::DestroyObject() {
    delete this;
}

Xe_WString Xe_XmlAttributesObject::GetID() const {
    return Xe_WString(u"XmlAttributesObject");
}

// Count is the only property. Attribute names are not resolved here, unlike element names on a
// node list; they go through GetItem.
LONG Xe_XmlAttributesObject::GetProperty(const Xe_WString& name, const Xe_VariantList*,
                                         Xe_Variant& result) {
    if (name.CompareNoCase(u"Count") == 0) {
        result = LengthOf(m_pMap);
        return 0;
    }
    Report(m_owner, kAttributes, kNoMember, u"XmlAttributesObject", W(name));
    return -2;
}

// Reports an unknown member for each name, Count included, where a node list reports read-only.
LONG Xe_XmlAttributesObject::SetProperty(const Xe_WString& name, const Xe_VariantList*,
                                         const Xe_Variant&) {
    Report(m_owner, kAttributes, kNoMember, u"XmlAttributesObject", W(name));
    return -2;
}

LONG Xe_XmlAttributesObject::CallMethod(const Xe_WString& name, const Xe_VariantList*,
                                        Xe_Variant&) {
    Report(m_owner, kAttributes, kNoMethod, u"XmlAttributesObject", W(name));
    return -2;
}

int Xe_XmlAttributesObject::GetPropertyInfo(const Xe_WString&, int&, Xe_PropGetter&,
                                            Xe_PropSetter&) {
    return 1;
}
int Xe_XmlAttributesObject::GetMethodInfo(const Xe_WString&, Xe_MethodFunc&) {
    return 1;
}
const WCHAR* Xe_XmlAttributesObject::GetDefaultProp() const {
    return nullptr;
}
int Xe_XmlAttributesObject::GetItemCount() const {
    return 0;
}
int Xe_XmlAttributesObject::ConvToString(Xe_WString& text) const {
    text = Xe_WString(u"[XmlAttributesObject]");
    return 1;
}
int Xe_XmlAttributesObject::ConvToStream(Xe_Buffer&) const {
    return 0;
}
int Xe_XmlAttributesObject::GetType() {
    return 0;
}

// An index past the end answers -1 without the report a node list makes. With two attributes, 0
// and 1 are served, 2 answers -1, and a negative index answers 0 with no result.
LONG Xe_XmlAttributesObject::GetItem(int index, Xe_Variant& result) {
    if (!m_pMap) return -1;
    if (index < 0) return 0;
    if (index >= LengthOf(m_pMap)) return -1;
    xeport::ComPtr<IXMLDOMNode> node;
    if (SUCCEEDED(m_pMap->get_item(index, node.Out())) && node)
        Xe_XmlElementObject::Hand(m_owner, node.get(), result);
    return 0;
}

// XML allows id and ID on the same element; since case is ignored, the one earlier in the map
// wins.
LONG Xe_XmlAttributesObject::GetItem(const Xe_WString& name, Xe_Variant& result) {
    if (!m_pMap) return -1;
    for (LONG i = 0, n = LengthOf(m_pMap); i < n; ++i) {
        xeport::ComPtr<IXMLDOMNode> node;
        if (FAILED(m_pMap->get_item(i, node.Out())) || !node) continue;
        if (NameOf(node.get()).CompareNoCase(W(name)) == 0) {
            Xe_XmlElementObject::Hand(m_owner, node.get(), result);
            return 0;
        }
    }
    // A missing attribute is not an error: the answer is 0 and the result stays as the caller
    // passed it, so the code alone does not show whether one was found.
    return 0;
}

// ---------------------------------------------------------------- attribute nodes

Xe_XmlAttributeObject::Xe_XmlAttributeObject(Xe_DataObjectHandle owner, IDispatch* node)
    : m_pNode(nullptr), m_owner(std::move(owner)) {
    // Asks for the attribute interface, so a node of another kind leaves m_pNode null.
    if (node) node->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(&m_pNode));
}

Xe_XmlAttributeObject::~Xe_XmlAttributeObject() {
    if (m_pNode) m_pNode->Release();
}

void Xe_XmlAttributeObject::DestroyObject() {
    delete this;
}

Xe_WString Xe_XmlAttributeObject::GetID() const {
    return Xe_WString(u"XmlAttributeObject");
}

// Refuses each name with -2 and logs nothing, as does SetProperty; only CallMethod reports.
LONG Xe_XmlAttributeObject::GetProperty(const Xe_WString&, const Xe_VariantList*, Xe_Variant&) {
    return -2;
}

LONG Xe_XmlAttributeObject::SetProperty(const Xe_WString&, const Xe_VariantList*,
                                        const Xe_Variant&) {
    return -2;
}

LONG Xe_XmlAttributeObject::CallMethod(const Xe_WString& name, const Xe_VariantList*,
                                       Xe_Variant&) {
    Report(m_owner, kAttribute, kNoMethod, u"XmlAttributeObject", W(name));
    return -2;
}
