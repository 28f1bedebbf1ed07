// The data objects and web-service objects of a form, made from the DataObjects and
// ServiceObjects elements and found by id; the binding of dataset components to data
// objects; and the script's CreateRegExp.
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "XePlatformLib/Xe_RegExp.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_form::ContentsOf;
using xe_form::IsNamed;
using xe_form::ReportTo;
using xe_form::W;

namespace {

// Fills two lists on the form, one of data objects and one of web-service objects, in the same
// way: a walk over an element list picks out the matching tags, and each match becomes an object
// that gets its id, is initialised and is then appended. Lookup and deletion by id work on those
// lists. Binding a dataset starts with that lookup, so the data object has to be in the list
// first. CreateRegExp does not touch the lists; it hands a new script object back through its
// result argument.
const char kSource[] = "Service\\Form\\Xe_ContainerDataObj";
const WCHAR kRegExpUsage[] = u"CreateRegExp(STATE[,OPT])";

// Each code is used twice, as the message that is reported and as the value returned to the
// caller.
enum : int {
    XE_BIND_NO_DATAOBJECT = XE_MSG_BIND_NO_DATA_OBJECT,
    XE_UNBIND_NO_DATAOBJECT = XE_MSG_UNBIND_NO_DATA_OBJECT,
    XE_SCRIPT_ARGUMENT = XE_MSG_BAD_ARGUMENT,
};


// Appends an owned object; one the list did not take is freed here.
template <class List, class Object>
int Append(List& list, Object* object) {
    int index = list.Add(object);
    if (index < 0) delete object;
    return index;
}

} // namespace

int Xe_Container::AddDataObject(const Xe_WString& id, const Xe_NamedStrList* attributes,
                                const Xe_DOMElement* contents) {
    auto* object = new Xe_DataObject;
    object->SetDataObject(id);
    object->Init(this, attributes, contents);
    if (IsDesignTime()) CreateDataObjInfo(object, attributes, contents);
    return Append(m_dataObjects, object);
}

int Xe_Container::AddWebSvcObject(const Xe_WString& id, const Xe_NamedStrList* attributes,
                                  const Xe_DOMElement* contents) {
    auto* object = new Xe_WebSvcObject;
    object->SetWebSvcObject(id);
    object->Init(this, attributes, contents);
    if (IsDesignTime()) CreateWebSvcObjInfo(object, attributes, contents);
    return Append(m_webSvcObjects, object);
}

// A null or empty list still answers 1, because MakeForm takes 0 or less as a failed section and
// stops building the form.
int Xe_Container::AddDataObject(const Xe_DOMElemList* elements) {
    for (int i = 0, n = elements ? elements->Count() : 0; i < n; ++i) {
        const Xe_DOMElement* element = elements->GetItem(i);
        if (IsNamed(element, u"DataObject"))
            AddDataObject(element->GetAttrStr(u"Id"), element->GetAttrList(), ContentsOf(element));
    }
    return 1;
}

int Xe_Container::AddWebSvcObject(const Xe_DOMElemList* elements) {
    for (int i = 0, n = elements ? elements->Count() : 0; i < n; ++i) {
        const Xe_DOMElement* element = elements->GetItem(i);
        if (IsNamed(element, u"ServiceObject"))
            AddWebSvcObject(element->GetAttrStr(u"Id"), element->GetAttrList(),
                            ContentsOf(element));
    }
    return 1;
}

Xe_DataObject* Xe_Container::FindDataObject(const Xe_WString& id) {
    return m_dataObjects.GetItem(id);
}

LONG Xe_Container::DeleteDataObject(const Xe_WString& id) {
    // The id is looked up first so that an unknown one answers -1 without DeleteObject being
    // called.
    return m_dataObjects.FindId(id) >= 0 ? m_dataObjects.DeleteObject(id) : -1;
}

LONG Xe_Container::DeleteWebSvcObject(const Xe_WString& id) {
    return m_webSvcObjects.FindId(id) >= 0 ? m_webSvcObjects.DeleteObject(id) : -1;
}

LONG Xe_Container::AddBindDataObject(const Xe_WString& id, Xe_DatasetComp* dataset) {
    // At design time the bind counts as done without a lookup, so a missing data object is neither
    // reported nor returned as an error.
    if (IsDesignTime()) return 0;
    Xe_DataObject* object = FindDataObject(id);
    if (!object) {
        ReportTo(*this, kSource, __LINE__, {{XE_BIND_NO_DATAOBJECT, W(id)}});
        return XE_BIND_NO_DATAOBJECT;
    }
    object->AddBind(dataset);
    return 0;
}

LONG Xe_Container::DeleteBindDataObject(const Xe_WString& id, Xe_DatasetComp* dataset) {
    if (IsDesignTime()) return 0;
    Xe_DataObject* object = FindDataObject(id);
    if (!object) {
        ReportTo(*this, kSource, __LINE__, {{XE_UNBIND_NO_DATAOBJECT, W(id)}});
        return XE_UNBIND_NO_DATAOBJECT;
    }
    object->DeleteBind(dataset);
    return 0;
}

LONG Xe_Container::CreateRegExp(const Xe_VariantList* args, Xe_Variant& result) {
    // A null list counts as no arguments. One or two arguments pass; 0 or 3 are reported with the
    // usage text, and result is left untouched.
    const int count = args ? args->Count() : 0;
    if (count < 1 || count > 2) {
        ReportTo(*this, kSource, __LINE__, {{XE_SCRIPT_ARGUMENT, u"CreateRegExp", kRegExpUsage}});
        return XE_SCRIPT_ARGUMENT;
    }
    const Xe_WString options = count > 1 ? args->GetItemNN(1)->ToString() : Xe_WString();
    auto* expression = new Xe_RegExp_Object(args->GetItemNN(0)->ToString(), options);
    expression->SetParent(this);
    result.SetObject(this, this, expression);
    // The creating reference is given up only after result has received the object; releasing
    // earlier could destroy it before the handover.
    expression->Release();
    return 0;
}
