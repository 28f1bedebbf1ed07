// Placeholder bodies of component drag and drop and action recording. Each answers the
// base value the operation is given, else a neutral one; the work that builds these
// operations replaces them and removes this file once it is empty.
#include "Xe_Component.h"
#include "Xe_ComponentPrivate.h"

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

// Until drag and drop is built, its properties are only stored.
LONG Xe_Component::get_DragMode(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bDragMode;
    return 0;
}

LONG Xe_Component::set_DragMode(const Xe_VariantList*, const Xe_Variant& value) {
    m_bDragMode = XeComponentTruth(value.ToString());
    return 0;
}

LONG Xe_Component::get_DropMode(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_bDropMode;
    return 0;
}

LONG Xe_Component::set_DropMode(const Xe_VariantList*, const Xe_Variant& value) {
    m_bDropMode = XeComponentTruth(value.ToString());
    return 0;
}

LONG Xe_Component::get_DragImageID(const Xe_VariantList*, Xe_Variant& result) {
    result = m_strDragImageID;
    return 0;
}

LONG Xe_Component::set_DragImageID(const Xe_VariantList*, const Xe_Variant& value) {
    m_strDragImageID = value.ToString();
    return 0;
}
