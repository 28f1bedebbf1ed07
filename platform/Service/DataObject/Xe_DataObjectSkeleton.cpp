// Placeholder bodies of XML data objects as a form holds them, and their list. Each
// answers the base value the operation is given, else a neutral one; the work that builds
// these operations replaces them and removes this file once it is empty.
#include "Xe_DataObject.h"

LONG Xe_DataObject::SetProperty(const Xe_WString&, const Xe_VariantList*, const Xe_Variant&) {
    return -2;
}

int Xe_DataObjectList::Add(Xe_DataObject*) {
    return -1;
}

int Xe_DataObjectList::FindId(const Xe_WString&) const {
    return -1;
}

LONG Xe_DataObjectList::DeleteObject(const Xe_WString&) {
    return -1;
}

const WCHAR* Xe_DataObject::GetDefaultProp() const {
    return nullptr;
}

LONG Xe_DataObject::SetStream(Xe_CommParam*) {
    return 0;
}

LONG Xe_DataObject::SetDSList(Xe_CommParam*) {
    return 0;
}

LONG Xe_DataObject::SetNextData(Xe_CommParam*) {
    return 0;
}

void Xe_DataObject::SetDataObject(const Xe_WString&) {}

LONG Xe_DataObject::Init(Xe_Container*, const Xe_NamedStrList*, const Xe_DOMElement*) {
    return 0;
}

LONG Xe_DataObject::SaveXML(Xe_DOMElement&, const Xe_WString&) {
    return 0;
}

LONG Xe_DataObject::AddBind(Xe_DatasetComp*) {
    return 0;
}

LONG Xe_DataObject::DeleteBind(Xe_DatasetComp*) {
    return 0;
}

Xe_DataObject* Xe_DataObjectList::GetItem(const Xe_WString&) const {
    return nullptr;
}

void Xe_DataObjectList::Clear() {}

Xe_DataObject::Xe_DataObject() {}

Xe_DataObject::~Xe_DataObject() {}
