// Placeholder bodies of the requests a form passes to its window, for the window
// operations that do not exist yet. Each answers what the form answers without a
// window; the work that gives the form window these operations replaces them and
// removes this file once it is empty.
#include "Xe_Form.h"

Xe_Component* Xe_Form::GetNextComponent(int) {
    return nullptr;
}

Xe_Component* Xe_Form::GetPrevComponent(int) {
    return nullptr;
}

