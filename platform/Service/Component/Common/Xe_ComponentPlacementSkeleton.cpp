// Placeholder bodies of component placement, visibility, borders and drawing. Each answers
// the base value the operation is given, else a neutral one; the work that builds these
// operations replaces them and removes this file once it is empty.
#include "Xe_Component.h"

LONG Xe_Component::_MoveWindow(int, int, int, int) {
    return 0;
}

LONG Xe_Component::OnMoveWindow(const RECT&, const RECT&) {
    return 0;
}

LONG Xe_Component::OnSetRedraw(int) {
    return 0;
}

LONG Xe_Component::OnSetVisible(int) {
    return 0;
}

LONG Xe_Component::OnSetEnable(int) {
    return 0;
}

LONG Xe_Component::OnRedraw(int) {
    return 0;
}

LONG Xe_Component::OnSetFocus() {
    return 0;
}

LONG Xe_Component::OnDraw(HDC, int, int) {
    return 0;
}

void Xe_Component::MoveWindow(int, int, int, int) {}
