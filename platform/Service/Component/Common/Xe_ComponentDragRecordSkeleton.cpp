// Placeholder bodies of component drag and drop and action recording. Each answers the
// base value the operation is given, else a neutral one; the work that builds these
// operations replaces them and removes this file once it is empty.
#include "Xe_Component.h"

HBITMAP Xe_Component::GetDragImage() {
    return nullptr;
}

void Xe_Component::GetExtraDropArgument(Xe_VariantList&, POINT) {}

int Xe_Component::IsRecording() {
    return 0;
}

LONG Xe_Component::Record(Xe_Component*, const Xe_WString&, const Xe_VariantList*) {
    return 0;
}
