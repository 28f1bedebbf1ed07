// Placeholder bodies of the container: identity, chain of contexts, environment, resources
// and sessions. Each answers the base value the operation is given, else a neutral one;
// the work that builds these operations replaces them and removes this file once it is
// empty.
#include "Xe_Container.h"

LONG Xe_Container::AddCtxVar(const Xe_WString&, const Xe_Variant&) {
    return 0;
}

LONG Xe_Container::GetCtxVar(const Xe_WString&, Xe_Variable**, Xe_Variant*) {
    return 1000;
}

LONG Xe_Container::SetCtxVar(const Xe_WString&, const Xe_Variant&, int) {
    return 1000;
}

int Xe_Container::IsValidComponent(Xe_Object*) const {
    return 0;
}

Xe_Object* Xe_Container::GetComponent(const Xe_WString&) {
    return nullptr;
}

int Xe_Container::GetVarType(const Xe_WString&, Xe_ExprObjInfo&) {
    return 1000;
}

Xe_ExprDataset* Xe_Container::GetDefaultDataset() {
    return nullptr;
}

void Xe_Container::AddVariableListChain(Xe_VariableListChain&) {}

LONG Xe_Container::GetScriptFuncValue(const Xe_WString&, const Xe_VariantList*, Xe_Variant&) {
    return -1;
}

Xe_ExprObject* Xe_Container::GetChildContext(const Xe_WString&) {
    return nullptr;
}

Xe_Script* Xe_Container::GetScript() {
    return &m_script;
}

LONG Xe_Container::FreeObject() {
    return 0;
}

LONG Xe_Container::ReservedMethod(const Xe_WString&, void*, void*) {
    return -2;
}

void Xe_Container::Clear() {}

int Xe_Container::RegisterChildContainer(Xe_Container*) {
    return 0;
}

int Xe_Container::UnRegisterChildContainer(Xe_Container*) {
    return 0;
}

LONG Xe_Container::FireRButtonDown(HWND, UINT, POINT) {
    return 0;
}

LONG Xe_Container::InitSession(int) {
    return 0;
}

LONG Xe_Container::CloseSession() {
    return 0;
}

LONG Xe_Container::LoginSession(const Xe_WString&) {
    return 0;
}

int Xe_Container::GetSession() {
    return -9999;
}

Xe_WString Xe_Container::GetFunctionResult(const Xe_WString&) {
    return Xe_WString();
}

LONG Xe_Container::FreeSubObject() {
    return 0;
}

LONG Xe_Container::InitContainer(const Xe_WString&, const Xe_NamedStrList*) {
    return 0;
}

LONG Xe_Container::FreeContainer() {
    return 0;
}

void Xe_Container::SetFont(Xe_FontInfo&) {}

LONG Xe_Container::FireEvent(XE_SENDMSG&) {
    return (LONG)0x83b03049;
}

Xe_WString Xe_Container::GetEnv(const Xe_WString&) {
    return Xe_WString();
}

LONG Xe_Container::LoadProperty(const Xe_NamedStrList*) {
    return 0;
}

LONG Xe_Container::AddEnv(const Xe_WString&, const Xe_WString&) {
    return 0;
}

LONG Xe_Container::SetEnv(const Xe_WString&, const Xe_WString&) {
    return 0;
}

Xe_WString Xe_Container::GetPropValue(const Xe_WString&) {
    return Xe_WString();
}

int Xe_Container::Width() {
    return 0;
}

int Xe_Container::Height() {
    return 0;
}

void Xe_Container::DatasetOnLoadComplete(const Xe_WString&) {}

LONG Xe_Container::InternalSetCtxVar(const Xe_WString&, const Xe_Variant&, int, Xe_Component*) {
    return 1000;
}

void Xe_Container::SetFixID(const Xe_WString&) {}

Xe_ExprObject* Xe_Container::GetTopContext() {
    return nullptr;
}

Xe_Container* Xe_Container::GetWindowContext() {
    return this;
}

void Xe_Container::EnableActivateEvent(int) {}

HFONT Xe_Container::CreateFontW(const Xe_FontInfo&) {
    return nullptr;
}

int Xe_Container::DestroyFont(HFONT) {
    return 0;
}

HBITMAP Xe_Container::CreateBitmap(const Xe_WString&) {
    return nullptr;
}

void Xe_Container::DestroyBitmap(HBITMAP) {}

const Xe_DomainElement* Xe_Container::GetDomainElement(const Xe_WString&) {
    return nullptr;
}

UINT Xe_Container::GetCurrentLcid() {
    return 0;
}

int Xe_Container::IsRtlLang(UINT) {
    return 0;
}

void Xe_Container::InitAppGroup(const Xe_WString&) {}

void Xe_Container::InitAppGroup(const Xe_Container*) {}

LONG Xe_Container::LoginSession2() {
    return 0;
}

int xe_mbsposA(const char*, const char*) {
    return -1;
}
