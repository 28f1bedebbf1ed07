// One node of a data object's document as scripts see it: its name, kind, text and
// neighbours, read from the DOM whenever asked.
#include <xeport/comptr.h>
#include <xeport/lasterror.h>
#include <xeport/msxml.h>

#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DataObject.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeClassLib/Xe_SysError.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XePlatformLib/Xe_XmlElementObject.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Wraps one DOM node for scripts, with text properties read from the live node, neighbours handed
// out as new wrappers, and methods that change its children. GetProperty, SetProperty and
// CallMethod compare the script's name against fixed names and return early when there is no node.
// The four child changes run through ChangeChild, which checks arguments, and ApplyChange, which
// alters the DOM and then fires the owner's event. The owner is reached through a handle that may
// yield null, so it is fetched and tested at each use; without it the DOM work still happens, but
// nothing is logged or fired.
constexpr LONG kNoMethod = XE_MSG_NO_METHOD;
constexpr LONG kNoMember = XE_MSG_NO_PROPERTY;
constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;
constexpr LONG kReadOnly = XE_MSG_READ_ONLY_PROPERTY;
constexpr LONG kNoDocument = XE_MSG_EMPTY_XML_DOM;
const char kSource[] = "Xe_XmlElementObject";

using xe_text::W;

// The text a DOM read answers; empty when it fails.
template <class Read> Xe_WString ReadText(Read read) {
    // SysStringLen gives the stored length, so text with embedded nulls is kept whole. The BSTR
    // belongs to this function and is freed once copied.
    BSTR text = nullptr;
    if (FAILED(read(&text)) || !text) return Xe_WString();
    Xe_WString out(text, (int)SysStringLen(text));
    SysFreeString(text);
    return out;
}

using xe_text::Same;

// The system's text for a failure code, "Unknown error." when it has none.
Xe_WString ErrorText(int code) {
    Xe_WString text = XeSysErrorStr(code);
    if (text.IsEmpty()) text = Xe_WString(u"Unknown error.");
    return text;
}

// The element object an argument holds, or null.
Xe_XmlElementObject* ElementArg(const Xe_VariantList* args, int i) {
    const Xe_Variant* value = args ? args->GetItemNN(i) : nullptr;
    // Only an object variant has a holder: any other kind's value area is no holder.
    const Xe_ObjectHolder* holder = value && value->vt == XE_VAR_OBJECT ? value->GetConstObject() : nullptr;
    // The cast turns an object of another kind into null, so ChangeChild can refuse it with a
    // single null test.
    return holder ? dynamic_cast<Xe_XmlElementObject*>(holder->GetObjectW()) : nullptr;
}

} // namespace

// QueryInterface takes the reference that the destructor releases. A null node, or one that is not
// a DOM node, leaves m_pNode null, and the script entry points then answer -2.
Xe_XmlElementObject::Xe_XmlElementObject(Xe_DataObjectHandle owner, IDispatch* node)
    : m_pNode(nullptr), m_owner(std::move(owner)) {
    if (node) node->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&m_pNode));
}

Xe_XmlElementObject::~Xe_XmlElementObject() {
    if (m_pNode) m_pNode->Release();
}

void Xe_XmlElementObject::DestroyObject() {
    delete this;
}

Xe_WString Xe_XmlElementObject::GetID() const {
    return Xe_WString(u"Xe_XmlElementObject");
}

// The creator's reference is released only after the variant has been given the object; releasing
// it first could destroy the object before it is handed over. A missing owner gives a null
// container, and the object is still handed out.
void Xe_XmlElementObject::Hand(const Xe_DataObjectHandle& owner, IDispatch* node,
                               Xe_Variant& result) {
    auto* object = new Xe_XmlElementObject(owner, node);
    Xe_DataObject* data = owner ? *owner : nullptr;
    Xe_Container* container = data ? data->GetContainer() : nullptr;
    result.SetObject(container, container, object);
    object->Release();
}

// Returns the given code whether or not anything is logged, so a caller can report and return in
// one statement.
LONG Xe_XmlElementObject::Report(LONG code, const WCHAR* first, const WCHAR* second) const {
    Xe_DataObject* owner = GetOwner();
    Xe_Container* container = owner ? owner->GetContainer() : nullptr;
    if (!container || !container->IsSystemLogMode()) return code;
    Xe_Result r;
    r.AddMsg((int)code, kSource, __LINE__, first ? first : u"", second ? second : u"",
             (const WCHAR*)nullptr);
    container->OnSystemError(r);
    return code;
}

// Relies on GetProperty having checked m_pNode. The DOM answers a missing neighbour with a success
// code and a null node, hence the second test below. The result is then left untouched and the
// answer is still 0: asking a last child for NextSibling is not an error.
LONG Xe_XmlElementObject::GetChildNode(const Xe_WString& which, Xe_Variant& result) {
    xeport::ComPtr<IXMLDOMNode> next;
    HRESULT hr = E_FAIL;
    if (Same(which, u"FirstChild"))
        hr = m_pNode->get_firstChild(next.Out());
    else if (Same(which, u"LastChild"))
        hr = m_pNode->get_lastChild(next.Out());
    else if (Same(which, u"PreviousSibling"))
        hr = m_pNode->get_previousSibling(next.Out());
    else if (Same(which, u"NextSibling"))
        hr = m_pNode->get_nextSibling(next.Out());
    else if (Same(which, u"Parent"))
        hr = m_pNode->get_parentNode(next.Out());
    if (SUCCEEDED(hr) && next) Hand(m_owner, next.get(), result);
    return 0;
}

// Answers 0 when the name is served, -1 when the DOM fails a text read, and -2 when there is no
// node or no such member.
LONG Xe_XmlElementObject::GetProperty(const Xe_WString& name, const Xe_VariantList*,
                                      Xe_Variant& result) {
    if (!m_pNode) return -2;
    IXMLDOMNode* node = m_pNode;
    if (Same(name, u"FirstChild") || Same(name, u"LastChild") || Same(name, u"PreviousSibling") ||
        Same(name, u"NextSibling") || Same(name, u"Parent"))
        return GetChildNode(name, result);
    // The text reads; a DOM that fails one is reported with the property's name.
    HRESULT hr = S_OK;
    Xe_WString text;
    // Sets both hr and text, so the shared check after the chain can tell a failed read from a
    // text that is really empty. SysFreeString accepts null.
    auto read = [&](auto call) {
        BSTR b = nullptr;
        hr = call(&b);
        text = SUCCEEDED(hr) && b ? Xe_WString(b, (int)SysStringLen(b)) : Xe_WString();
        SysFreeString(b);
    };
    bool known = true;
    if (Same(name, u"Name"))
        read([&](BSTR* t) { return node->get_nodeName(t); });
    else if (Same(name, u"Type"))
        read([&](BSTR* t) { return node->get_nodeTypeString(t); });
    else if (Same(name, u"Value"))
        read([&](BSTR* t) { return node->get_text(t); });
    else if (Same(name, u"NameSpaceURL"))
        read([&](BSTR* t) { return node->get_namespaceURI(t); });
    else if (Same(name, u"Xml"))
        read([&](BSTR* t) { return node->get_xml(t); });
    else if (Same(name, u"OwnerDocument")) {
        // The script gets the whole document's XML as text, not an object. If fetching the
        // document fails, hr keeps that failure for the check below.
        xeport::ComPtr<IXMLDOMDocument> document;
        hr = node->get_ownerDocument(document.Out());
        if (SUCCEEDED(hr) && document) read([&](BSTR* t) { return document->get_xml(t); });
    } else
        known = false;
    if (known) {
        if (FAILED(hr)) {
            Xe_DataObject* owner = GetOwner();
            const Xe_WString ownerId = owner ? owner->GetID() : Xe_WString();
            Report(kNoDocument, W(ownerId), W(name));
            return -1;
        }
        result = text;
        return 0;
    }
    // A node also answers to its own name with itself: on a Row element, asking for Row returns
    // this same object. The fixed names are tested first, so an element called Type answers its
    // node type here. No Release follows SetObject, because no new reference was created.
    if (Same(name, W(ReadText([&](BSTR* t) { return node->get_nodeName(t); })))) {
        Xe_DataObject* owner = GetOwner();
        Xe_Container* container = owner ? owner->GetContainer() : nullptr;
        result.SetObject(container, container, this);
        return 0;
    }
    const Xe_WString id = GetID();
    Report(kNoMember, W(id), W(name));
    return -2;
}

LONG Xe_XmlElementObject::SetProperty(const Xe_WString& name, const Xe_VariantList*,
                                      const Xe_Variant& value) {
    if (!m_pNode) return -2;
    const Xe_WString id = GetID();
    if (Same(name, u"Value")) {
        const Xe_WString text = value.ToString();
        // An empty value leaves the node's text as it was, yet the change event below still fires.
        if (!text.IsEmpty()) {
            const int n = text.GetLength();
            BSTR b = SysAllocStringLen((const WCHAR*)text, (UINT)n);
            m_pNode->put_text(b);
            SysFreeString(b);
        }
        // The event's single argument is this element, wrapped as a script object.
        if (Xe_DataObject* owner = GetOwner()) {
            Xe_VariantList args;
            Xe_Variant self;
            self.SetObject(owner->GetContainer(), owner->GetContainer(), this);
            args.Add(self);
            owner->FireElementEvent(args, XE_ELEMENT_CHANGED);
        }
        return 0;
    }
    // These names exist but cannot be set. They differ from unknown names only in the code logged;
    // both answer -2.
    for (const WCHAR* readOnly : {u"FirstChild", u"LastChild", u"PreviousSibling", u"NextSibling",
                                  u"Parent", u"Type", u"NameSpaceURL", u"Xml", u"OwnerDocument"})
        if (Same(name, readOnly)) {
            Report(kReadOnly, W(id), W(name));
            return -2;
        }
    Report(kNoMember, W(id), W(name));
    return -2;
}

LONG Xe_XmlElementObject::AppendChild(const Xe_VariantList* args, Xe_Variant& result) {
    return ChangeChild(kAppend, args, result);
}
LONG Xe_XmlElementObject::UpdateChild(const Xe_VariantList* args, Xe_Variant& result) {
    return ChangeChild(kUpdate, args, result);
}
LONG Xe_XmlElementObject::InsertChild(const Xe_VariantList* args, Xe_Variant& result) {
    return ChangeChild(kInsert, args, result);
}
LONG Xe_XmlElementObject::DeleteChild(const Xe_VariantList* args, Xe_Variant& result) {
    return ChangeChild(kDelete, args, result);
}

LONG Xe_XmlElementObject::ChangeChild(ChildChange change, const Xe_VariantList* args,
                                      Xe_Variant& result) {
    // Indexed directly by the ChildChange value, so the rows must stay in the order of that
    // enumeration. The usage text goes into the log when arguments are missing.
    static const struct {
        const WCHAR* name;
        const WCHAR* usage;
        int needed;
    } kChanges[] = {
        {u"AppendChild", u"AppendChild(XMLElemObj)", 1},
        {u"UpdateChild", u"UpdateChild(XMLOldElemObj,XMLNewElemObj)", 2},
        {u"InsertChild", u"InsertChild(XMLElemObj,XMLBeforeElemObj)", 2},
        {u"DeleteChild", u"DeleteChild(XMLElemObj)", 1},
    };
    if (!m_pNode) return -2;
    const auto& row = kChanges[change];
    // Too few arguments answer the bad-argument code itself, while an argument of the wrong kind
    // answers a plain -2 with no report. UpdateChild with one argument takes the first path (1 <
    // 2); with two arguments, one of them a number, it takes the second.
    if ((args ? args->Count() : 0) < row.needed) return Report(kBadArgument, row.name, row.usage);
    Xe_XmlElementObject* first = ElementArg(args, 0);
    Xe_XmlElementObject* second = row.needed > 1 ? ElementArg(args, 1) : nullptr;
    if (!first || !first->m_pNode || (row.needed > 1 && (!second || !second->m_pNode))) return -2;

    // A failure thrown anywhere in the change (the DOM, a bound dataset's refresh, a
    // handler) ends it as a DOM failure with the thread's last error.
    try {
        return ApplyChange(change, first, second, result);
    } catch (...) {
        // Read before anything else, since later calls may overwrite the thread's last error.
        const int code = (int)GetLastError();
        if (Xe_DataObject* owner = GetOwner()) owner->FireOnElementError(this, code, ErrorText(code));
        return -1;
    }
}

// Both nodes were checked by ChangeChild; second is null for append and delete. Answers -1 when
// the DOM refuses the change, and -2 when it succeeds without returning a node.
LONG Xe_XmlElementObject::ApplyChange(ChildChange change, Xe_XmlElementObject* first,
                                      Xe_XmlElementObject* second, Xe_Variant& result) {
    xeport::ComPtr<IXMLDOMNode> answered;
    HRESULT hr = E_FAIL;
    switch (change) {
    case kAppend:
        hr = m_pNode->appendChild(first->m_pNode, answered.Out());
        break;
    case kUpdate:
        // Scripts pass the old element first, but replaceChild takes the new one first, so the two
        // are swapped. The DOM returns the replaced node, which becomes the script's result.
        hr = m_pNode->replaceChild(second->m_pNode, first->m_pNode, answered.Out());
        break;
    case kInsert: {
        VARIANT before;
        VariantInit(&before);
        // The variant only borrows the pointer: second holds the reference during the call, so
        // there is no AddRef here and there must be no VariantClear.
        before.vt = VT_DISPATCH;
        before.pdispVal = second->m_pNode;
        hr = m_pNode->insertBefore(first->m_pNode, before, answered.Out());
        break;
    }
    case kDelete:
        hr = m_pNode->removeChild(first->m_pNode, answered.Out());
        break;
    }
    Xe_DataObject* owner = GetOwner();
    if (FAILED(hr)) {
        if (owner) {
            owner->FireOnElementError(this, (int)hr, ErrorText((int)hr));
        }
        return -1;
    }
    // Events fire after the DOM has changed, so handlers see the new tree. Append and insert share
    // one event; a null third argument marks an append.
    if (owner) {
        switch (change) {
        case kAppend:
            owner->FireOnElementInserted(this, first, nullptr);
            break;
        case kUpdate:
            owner->FireOnElementChanged(this, first, second);
            break;
        case kInsert:
            owner->FireOnElementInserted(this, first, second);
            break;
        case kDelete:
            owner->FireOnElementDeleted(this, first);
            break;
        }
    }
    if (!answered) return -2;
    Hand(m_owner, answered.get(), result);
    return 0;
}

LONG Xe_XmlElementObject::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                                     Xe_Variant& result) {
    if (!m_pNode) return -2;
    if (Same(name, u"AppendChild")) return AppendChild(args, result);
    if (Same(name, u"UpdateChild")) return UpdateChild(args, result);
    if (Same(name, u"InsertChild")) return InsertChild(args, result);
    if (Same(name, u"DeleteChild")) return DeleteChild(args, result);
    if (Same(name, u"GetChildElements")) {
        xeport::ComPtr<IXMLDOMNodeList> children;
        // A failed read leaves the result untouched and still answers 0.
        if (SUCCEEDED(m_pNode->get_childNodes(children.Out())) && children)
            Xe_XmlElementsObject::Hand(m_owner, children.get(), result);
        return 0;
    }
    if (Same(name, u"GetAttributes")) {
        xeport::ComPtr<IXMLDOMNamedNodeMap> attributes;
        // Nodes that cannot carry attributes, such as text, succeed with a null map, so the
        // pointer is tested as well as the code.
        if (SUCCEEDED(m_pNode->get_attributes(attributes.Out())) && attributes) {
            auto* object = new Xe_XmlAttributesObject(m_owner, attributes.get());
            Xe_DataObject* owner = GetOwner();
            Xe_Container* container = owner ? owner->GetContainer() : nullptr;
            result.SetObject(container, container, object);
            object->Release();
        }
        return 0;
    }
    if (Same(name, u"IsHaveChild")) {
        // Starts false so that a failed call reads as no children. VARIANT_TRUE is -1, so it is
        // turned into 1 for scripts.
        VARIANT_BOOL has = VARIANT_FALSE;
        m_pNode->hasChildNodes(&has);
        result = (LONG)(has == VARIANT_TRUE ? 1 : 0);
        return 0;
    }
    const Xe_WString id = GetID();
    Report(kNoMethod, W(id), W(name));
    return -2;
}
