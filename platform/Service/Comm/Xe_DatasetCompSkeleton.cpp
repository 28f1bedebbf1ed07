// Placeholder bodies of the dataset component: script interface, initialisation, saving
// and the list of dataset components. Each answers the base value the operation is given,
// else a neutral one; the work that builds these operations replaces them and removes this
// file once it is empty.
#include "Xe_DatasetComp.h"

LONG Xe_DatasetComp::GetProperty(const Xe_WString&, const Xe_VariantList*, Xe_Variant&) {
    return -2;
}

LONG Xe_DatasetComp::SetProperty(const Xe_WString&, const Xe_VariantList*, const Xe_Variant&) {
    return -2;
}

LONG Xe_DatasetComp::CallMethod(const Xe_WString&, const Xe_VariantList*, Xe_Variant&) {
    return -2;
}

int Xe_DatasetComp::GetPropertyInfo(const Xe_WString&, int&, Xe_PropGetter&, Xe_PropSetter&) {
    return 0;
}

int Xe_DatasetComp::GetMethodInfo(const Xe_WString&, Xe_MethodFunc&) {
    return 0;
}

LONG Xe_DatasetComp::GetContents(Xe_WString&) {
    return 0;
}

const Xe_XmlDOM* Xe_DatasetComp::GetContents() {
    return &Contents;
}

int Xe_DatasetComp::GetObjPropMapCount() {
    return 24;
}

int Xe_DatasetComp::GetObjMethodMapCount() {
    return 6;
}

int Xe_DatasetComp::GetObjEventMapCount() {
    return 9;
}

_EXPR_OBJPROP_INFO* Xe_DatasetComp::GetObjPropertyMap() {
    return nullptr;
}

const _EXPR_OBJPROP_INFO* Xe_DatasetComp::FindObjPropInfo(const Xe_WString&) {
    return nullptr;
}

_EXPR_OBJMETHOD_INFO* Xe_DatasetComp::GetObjMethodMap() {
    return nullptr;
}

const _EXPR_OBJMETHOD_INFO* Xe_DatasetComp::FindObjMethodInfo(const Xe_WString&) {
    return nullptr;
}

_EXPR_OBJEVENT_INFO* Xe_DatasetComp::GetObjEventMap() {
    return nullptr;
}

const _EXPR_OBJEVENT_INFO* Xe_DatasetComp::FindObjEventInfo(const Xe_WString&) {
    return nullptr;
}

CWnd* Xe_DatasetComp::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    return nullptr;
}

LONG Xe_DatasetComp::OnReqCache(Xe_NamedStrList&) {
    return 0;
}

LONG Xe_DatasetComp::ResetProperty(const Xe_DOMElement*) {
    return 0;
}

LONG Xe_DatasetComp::SaveXML(Xe_DOMElement&, const WCHAR*) {
    return 0;
}

LONG Xe_DatasetComp::ReservedMethod(const Xe_WString&, void*, void*) {
    return 0;
}

LONG Xe_DatasetComp::SetStream(Xe_CommParam*) {
    return 0;
}

int Xe_DatasetComp::Init(Xe_Container*, const Xe_NamedStrList*, const Xe_DOMElement*) {
    return 1;
}

void Xe_DatasetComp::SetDataset(const Xe_WString&) {}

LONG Xe_DatasetCompList::LoadAllData() {
    return 0;
}

