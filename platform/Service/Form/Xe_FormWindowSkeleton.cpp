// Placeholder bodies of the requests a form passes to its window, for the window
// operations that do not exist yet. Each answers what the form answers without a
// window; the work that gives the form window these operations replaces them and
// removes this file once it is empty.
#include "Xe_Form.h"

HWND Xe_Form::GetNextTabComponent(HWND, int) {
    return nullptr;
}

Xe_Component* Xe_Form::GetLastComponent(int) {
    return nullptr;
}

Xe_Component* Xe_Form::GetFirstComponent(int) {
    return nullptr;
}

Xe_Component* Xe_Form::GetNextComponent(int) {
    return nullptr;
}

Xe_Component* Xe_Form::GetPrevComponent(int) {
    return nullptr;
}

Xe_Component* Xe_Form::GetCurrentComponent(int) {
    return nullptr;
}

LONG Xe_Form::SetScroll(int, int) {
    return -2;
}

int Xe_Form::GetHScroll() {
    return -1;
}

int Xe_Form::GetVScroll() {
    return -1;
}

void Xe_Form::TrackPopupMenu(const Xe_WString&, const Xe_WString&, const Xe_WString&,
                             const Xe_WString&, const Xe_WString&, const Xe_WString&, int, int,
                             const Xe_WString&, const Xe_Variant&, int, int) {}

// The window's scroll reset takes the extent once the window has it.
void Xe_Form::ResizeScroll() {
    if (m_pFormWnd) ReCalcCompRect();
}
