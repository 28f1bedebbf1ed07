// Placeholder bodies of the form: properties, contents and loading. Each answers the base
// value the operation is given, else a neutral one; the work that builds these operations
// replaces them and removes this file once it is empty.
#include "Xe_Form.h"

LONG Xe_Container::OnAfterLoadCompleted(void*, void*) {
    return 0;
}

int Xe_Form::ConvToString(Xe_WString&) const {
    return 0;
}

CWnd* Xe_Form::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    return nullptr;
}

LONG Xe_Form::OnDestroyComponent() {
    return 0;
}

LONG Xe_Form::OnReqCache(Xe_NamedStrList&) {
    return 0;
}

LONG Xe_Form::OnDefaultProperty() {
    return 0;
}

LONG Xe_Form::GetDefaultBorderValue(Xe_WString&) {
    return 0;
}

LONG Xe_Form::SetContents(const Xe_WString&) {
    return 0;
}

LONG Xe_Form::SetContents(const Xe_DOMElement*) {
    return 0;
}

const Xe_XmlDOM* Xe_Form::GetContents() {
    return nullptr;
}

LONG Xe_Form::GetContents(Xe_WString&) {
    return 0;
}

LONG Xe_Form::ChangeFont() {
    return 0;
}

LONG Xe_Form::ReservedMethod(const Xe_WString&, void*, void*) {
    return -2;
}

// Until the form's own part is built, clearing a form clears its container.
void Xe_Form::Clear() {
    Xe_Container::Clear();
}

LONG Xe_Form::OnLoadScript(Xe_CommParam*) {
    return 0;
}

LONG Xe_Form::OnAfterLoadCompleted(void*, void*) {
    return 0;
}

LONG Xe_Form::LoadForm() {
    return 0;
}

LONG Xe_Form::BeforeOnLoadCompleted() {
    return 0;
}

void Xe_Form::CreateDataObjInfo(Xe_DataObject*, const Xe_NamedStrList*, const Xe_DOMElement*) {}

void Xe_Form::CreateWebSvcObjInfo(Xe_WebSvcObject*, const Xe_NamedStrList*, const Xe_DOMElement*) {}

LONG Xe_Form::OnCreateComponent(int, HWND*) {
    return -1;
}

LONG Xe_Form::OnCreateComponentCompleted() {
    return -1;
}

LONG Xe_Form::MakeForm(const Xe_WString&) {
    return 0;
}

void Xe_Form::GetWindowRect(RECT&) {}

LONG Xe_Form::fnreserv2(void*, void*) {
    return 0;
}

void Xe_Form::GetURL(Xe_Variant&) {}

void Xe_Form::GetStatus(Xe_Variant&) {}

void Xe_Form::SetStatus(const Xe_Variant&) {}

void Xe_Form::SetPidWidth(int) {}

void Xe_Form::SetPidHeight(int) {}

void Xe_Form::CopyStyleEnv(const Xe_NamedStrList&) {}

void Xe_Form::InitStyleEnv() {}

void Xe_Form::ApplyDomainInfo() {}

void Xe_Form::SetURL(const Xe_Variant&) {}

void Xe_Form::SetEnable(const Xe_Variant&) {}

void Xe_Form::SetTitle(const Xe_Variant&) {}
