// Placeholder body of printing the screen picture of a form. Each answers the
// base value the operation is given, else a neutral one; the work that builds these
// operations replaces them and removes this file once it is empty.
#include "Xe_Form.h"

LONG Xe_Form::PrintScreen(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

