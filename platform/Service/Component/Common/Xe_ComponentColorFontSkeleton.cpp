// Placeholder bodies of component colours, fonts and style templates. Each answers the
// base value the operation is given, else a neutral one; the work that builds these
// operations replaces them and removes this file once it is empty.
#include "Xe_Component.h"

LONG Xe_Component::OnAmbientPropertyChange(const Xe_WString&, int, const Xe_VariantList*,
                                           const Xe_Variant&) {
    return 0;
}

LONG Xe_Component::ChangeFont() {
    return 0;
}

LONG Xe_Component::ChangeFixedFont() {
    return 0;
}

DWORD Xe_Component::GetDesignBkColor() {
    return (DWORD)-1;
}

DWORD Xe_Component::GetSettedColor(int) {
    return (DWORD)-1;
}

int Xe_Component::IsSettedColor(int) {
    return 0;
}

int Xe_Component::IsSettedFont(int) {
    return 0;
}

void Xe_Component::SetFont(Xe_FontInfo&) {}

LONG Xe_Component::SetComponentStyle(const Xe_WString&) {
    return 0;
}
