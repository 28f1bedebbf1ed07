// Placeholder bodies of a form's drag and drop. Each answers the base value the
// operation is given, else a neutral one; the work that builds these operations
// replaces them and removes this file once it is empty.
#include "Xe_Form.h"

LONG Xe_Form::BeforeOnLoadCompleted() {
    return 0;
}
