// Placeholder bodies of the component base: creation, life and the operations with fixed
// base answers. Each answers the base value the operation is given, else a neutral one;
// the work that builds these operations replaces them and removes this file once it is
// empty.
#include "Xe_Component.h"

void Xe_Component::DestroyObject() {}

Xe_WString Xe_Component::GetID() const {
    return m_strID;
}

const WCHAR* Xe_Component::GetDefaultProp() const {
    return u"text";
}

int Xe_Component::GetItemCount() const {
    return 0;
}

LONG Xe_Component::GetItem(int, Xe_Variant&) {
    return 0;
}

LONG Xe_Component::GetItem(const Xe_WString&, Xe_Variant&) {
    return 0;
}

int Xe_Component::ConvToString(Xe_WString&) const {
    return 0;
}

int Xe_Component::ConvToStream(Xe_Buffer&) const {
    return 0;
}

Xe_ExprObject* Xe_Component::GetChildContext(const Xe_WString&) {
    return nullptr;
}

LONG Xe_Component::InitObject(Xe_Container*, const Xe_WString&) {
    return 0;
}

LONG Xe_Component::FreeObject() {
    return 0;
}

LONG Xe_Component::FreeComponent() {
    return 0;
}

LONG Xe_Component::OnInitComponent() {
    return -2;
}

CWnd* Xe_Component::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) {
    return nullptr;
}

LONG Xe_Component::OnDestroyComponent() {
    return 0;
}

LONG Xe_Component::OnDefaultProperty() {
    return 0;
}

LONG Xe_Component::GetDefaultBorderValue(Xe_WString&) {
    return 0;
}

LONG Xe_Component::vfnReserved0(const Xe_WString&, void*) {
    return 0;
}

LONG Xe_Component::vfnReserved1(const Xe_WString&, void*) {
    return 0;
}

LONG Xe_Component::vfnReserved2(const Xe_WString&, void*) {
    return 0;
}

void Xe_Component::Reload() {}

LONG Xe_Component::SetContents(const Xe_WString&) {
    return 0;
}

LONG Xe_Component::SetContents(const Xe_DOMElement*) {
    return 0;
}

const Xe_XmlDOM* Xe_Component::GetContents() {
    return nullptr;
}

LONG Xe_Component::GetContents(Xe_WString&) {
    return 0;
}

LONG Xe_Component::GetCommandList(Xe_CodeStrList&) {
    return -2;
}

LONG Xe_Component::SetCommand(const Xe_WString&, const Xe_VariantList*) {
    return -2;
}

LONG Xe_Component::SetPersistData(const Xe_WString*) {
    return 0;
}

Xe_WString Xe_Component::GetPersistData() {
    return Xe_WString();
}

LONG Xe_Component::EditPersistData(HWND) {
    return -2;
}

LONG Xe_Component::OnDownLoadCompleted() {
    return 0;
}

LONG Xe_Component::CheckCanStartScript() {
    return 0;
}

LONG Xe_Component::CanStartScript() {
    return 1;
}

RECT Xe_Component::GetRelateRect() {
    return m_rect;
}

RECT Xe_Component::GetAbsoluteRect() {
    return m_rect;
}

HWND Xe_Component::GetHandle() {
    return nullptr;
}

int Xe_Component::GetTabIndex() {
    return m_nTabIndex;
}

void Xe_Component::SetTabIndex(int) {}

void Xe_Component::GetWorkArea(SIZE&) {}

RECT Xe_Component::GetRect() {
    return m_rect;
}

void Xe_Component::SetRect(const RECT&) {}

HWND Xe_Component::GetParentWnd() {
    return nullptr;
}

HFONT Xe_Component::GetFont() {
    return m_hFont;
}

int Xe_Component::GetBindEditable() {
    return m_bBindEditable;
}

LONG Xe_Component::CopyClipboard() {
    return 0;
}

int Xe_Component::GetObjPropMapCount() {
    return 46;
}

int Xe_Component::GetObjMethodMapCount() {
    return 6;
}

int Xe_Component::GetObjEventMapCount() {
    return 1;
}

LONG Xe_Component::OnApplyData(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Component::ReservedMethod(const Xe_WString&, void*, void*) {
    return -2;
}

LONG Xe_Component::OnFail(const Xe_WString&, int, const Xe_WString&) {
    return 0;
}

LONG Xe_Component::CanColumnChange(const Xe_WString&, const Xe_WString&, const Xe_Variant&,
                                   const Xe_Variant&, int) {
    return 0;
}

LONG Xe_Component::CanRowPosChange(const Xe_WString&, int, int) {
    return 0;
}

LONG Xe_Component::OnRowInserted(const Xe_WString&, int, int) {
    return 0;
}

LONG Xe_Component::OnRowDeleting(const Xe_WString&, int, int) {
    return 0;
}

LONG Xe_Component::OnRowDeleted(const Xe_WString&, int, int) {
    return 0;
}

LONG Xe_Component::CreateComponent(const Xe_WString&, const Xe_NamedStrList*, const Xe_DOMElement*,
                                   int, int) {
    return 0;
}

LONG Xe_Component::CreateComponent(CWnd*) {
    return 0;
}

LONG Xe_Component::InitComponent() {
    return 0;
}

LONG Xe_Component::ResetProperty(const Xe_DOMElement*) {
    return 0;
}

LONG Xe_Component::DestroyComponent() {
    return 0;
}

LONG Xe_Component::SetID(const Xe_WString&) {
    return 0;
}

void Xe_Component::SetPIDBitmap(HBITMAP) {}
