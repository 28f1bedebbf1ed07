// Placeholder bodies of screen coordinates and monitors of a form. Each answers the base
// value the operation is given, else a neutral one; the work that builds these operations
// replaces them and removes this file once it is empty.
#include "Xe_Form.h"

int Xe_Form::ClientToScreenX(Xe_Component*, int) {
    return -1;
}

int Xe_Form::ClientToScreenY(Xe_Component*, int) {
    return -1;
}

int Xe_Form::ScreenToClientX(Xe_Component*, int) {
    return -1;
}

int Xe_Form::ScreenToClientY(Xe_Component*, int) {
    return -1;
}

int Xe_Form::GetCurrentMonitor() {
    return 0;
}
