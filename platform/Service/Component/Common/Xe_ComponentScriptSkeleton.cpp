// Placeholder bodies of the component's script interface: properties, methods and its
// member tables. Each answers the base value the operation is given, else a neutral one;
// the work that builds these operations replaces them and removes this file once it is
// empty.
#include "Xe_Component.h"

// Gives the script interface bodies that read no argument, change no field and answer a constant.
// Dispatch calls and hooks answer -2, lookups answer null or 0 so that no name is ever found, and
// the accessors and methods answer 0.
LONG Xe_Component::GetProperty(const Xe_WString&, const Xe_VariantList*, Xe_Variant&) {
    return -2;
}

LONG Xe_Component::SetProperty(const Xe_WString&, const Xe_VariantList*, const Xe_Variant&) {
    return -2;
}

LONG Xe_Component::CallMethod(const Xe_WString&, const Xe_VariantList*, Xe_Variant&) {
    return -2;
}

// The 0 means the name was not found. The three outputs are not written, so a caller must test the
// return before reading them.
int Xe_Component::GetPropertyInfo(const Xe_WString&, int&, Xe_PropGetter&, Xe_PropSetter&) {
    return 0;
}

int Xe_Component::GetMethodInfo(const Xe_WString&, Xe_MethodFunc&) {
    return 0;
}

// The hooks answer -2, the value for a row that was not handled, and not 0, which would pass for
// success.
LONG Xe_Component::OnGetProperty(const _EXPR_OBJPROP_INFO*, const Xe_VariantList*, Xe_Variant&) {
    return -2;
}

LONG Xe_Component::OnSetProperty(const _EXPR_OBJPROP_INFO*, const Xe_VariantList*,
                                 const Xe_Variant&) {
    return -2;
}

LONG Xe_Component::OnCallMethod(const _EXPR_OBJMETHOD_INFO*, const Xe_VariantList*, Xe_Variant&) {
    return -2;
}

// A null table offers no rows, which agrees with the Find functions below answering null for every
// name.
_EXPR_OBJPROP_INFO* Xe_Component::GetObjPropertyMap() {
    return nullptr;
}

const _EXPR_OBJPROP_INFO* Xe_Component::FindObjPropInfo(const Xe_WString&) {
    return nullptr;
}

_EXPR_OBJMETHOD_INFO* Xe_Component::GetObjMethodMap() {
    return nullptr;
}

const _EXPR_OBJMETHOD_INFO* Xe_Component::FindObjMethodInfo(const Xe_WString&) {
    return nullptr;
}

_EXPR_OBJEVENT_INFO* Xe_Component::GetObjEventMap() {
    return nullptr;
}

const _EXPR_OBJEVENT_INFO* Xe_Component::FindObjEventInfo(const Xe_WString&) {
    return nullptr;
}

// The getters return 0 without writing the result, so the caller keeps the value it passed in.
LONG Xe_Component::get_ID(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Component::get_Left(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Component::get_Top(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Component::get_Right(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Component::get_Bottom(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Component::get_Width(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Component::get_Height(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

// The setters drop the value and still answer 0, so a caller cannot tell that nothing was stored.
LONG Xe_Component::set_ID(const Xe_VariantList*, const Xe_Variant&) {
    return 0;
}

LONG Xe_Component::set_Left(const Xe_VariantList*, const Xe_Variant&) {
    return 0;
}

LONG Xe_Component::set_Top(const Xe_VariantList*, const Xe_Variant&) {
    return 0;
}

LONG Xe_Component::set_Right(const Xe_VariantList*, const Xe_Variant&) {
    return 0;
}

LONG Xe_Component::set_Bottom(const Xe_VariantList*, const Xe_Variant&) {
    return 0;
}

LONG Xe_Component::set_Width(const Xe_VariantList*, const Xe_Variant&) {
    return 0;
}

LONG Xe_Component::set_Height(const Xe_VariantList*, const Xe_Variant&) {
    return 0;
}

// Like the getters, these three methods leave the result unwritten, so 0 here does not mean that
// an answer was given.
LONG Xe_Component::method_IsComposite(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Component::method_GetForm(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

LONG Xe_Component::method_GetType(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}
