// Placeholder bodies of component events: bindings, FireEvent and the default raisers.
// Each answers the base value the operation is given, else a neutral one; the work that
// builds these operations replaces them and removes this file once it is empty.
#include "Xe_Component.h"

int Xe_Component::FindEvent(int) {
    return -1;
}

LONG Xe_Component::FireDefaultKeyDownEvent(const Xe_Variant&, int, int, int, int, int, int) {
    return 0;
}

LONG Xe_Component::FireDefaultKeyDownEvent(UINT, WPARAM, LPARAM) {
    return 0;
}

LONG Xe_Component::FireDefaultRButtonDownEvent(const Xe_Variant&, POINT) {
    return 0;
}

LONG Xe_Component::FireDefaultRButtonDownEvent(UINT, WPARAM, LPARAM) {
    return 0;
}

LONG Xe_Component::FireDefaultRButtonUpEvent(const Xe_Variant&, POINT) {
    return 0;
}

LONG Xe_Component::FireDefaultRButtonUpEvent(UINT, WPARAM, LPARAM) {
    return 0;
}

LONG Xe_Component::FireDefaultMouseMoveEvent(const Xe_Variant&, POINT) {
    return 0;
}

LONG Xe_Component::FireDefaultMouseMoveEvent(UINT, WPARAM, LPARAM) {
    return 0;
}

LONG Xe_Component::FireDefaultMouseLeaveEvent(const Xe_Variant&) {
    return 0;
}

LONG Xe_Component::FireDefaultMouseLeaveEvent(UINT, WPARAM, LPARAM) {
    return 0;
}

int Xe_Component::IsHandledEvent(int) {
    return 0;
}

LONG Xe_Component::FireEvent(int, const Xe_VariantList*, Xe_Variant*) {
    return 0;
}

void Xe_Component::FireOnError(Xe_Result&) {}

void Xe_Component::RButtonDown(UINT, POINT) {}

void Xe_Component::RButtonUp(UINT, POINT) {}

LONG Xe_Component::method_Click(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}
