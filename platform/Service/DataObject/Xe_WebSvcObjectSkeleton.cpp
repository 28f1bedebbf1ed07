// Placeholder bodies of web-service objects as a form holds them, and their list. Each
// answers the base value the operation is given, else a neutral one; the work that builds
// these operations replaces them and removes this file once it is empty.
#include "Xe_DataObject.h"

LONG Xe_WebSvcObject::SetProperty(const Xe_WString&, const Xe_VariantList*, const Xe_Variant&) {
    return -2;
}

int Xe_WebSvcObject::GetObjMethodMapCount() {
    return 7;
}

int Xe_WebSvcObjectList::Add(Xe_WebSvcObject*) {
    return -1;
}

int Xe_WebSvcObjectList::FindId(const Xe_WString&) const {
    return -1;
}

LONG Xe_WebSvcObjectList::DeleteObject(const Xe_WString&) {
    return -1;
}

const WCHAR* Xe_WebSvcObject::GetDefaultProp() const {
    return nullptr;
}

void Xe_WebSvcObject::SetWebSvcObject(const Xe_WString&) {}

LONG Xe_WebSvcObject::Init(Xe_Container*, const Xe_NamedStrList*, const Xe_DOMElement*) {
    return 0;
}

LONG Xe_WebSvcObject::SaveXML(Xe_DOMElement&, const Xe_WString&) {
    return 0;
}

LONG Xe_WebSvcObject::CallBackFromMainWnd(Xe_WebServiceParam*) {
    return 0;
}

Xe_WebSvcObject* Xe_WebSvcObjectList::GetItem(const Xe_WString&) const {
    return nullptr;
}

void Xe_WebSvcObjectList::Clear() {}

Xe_WebSvcObject::Xe_WebSvcObject() {}

Xe_WebSvcObject::~Xe_WebSvcObject() {}
