// Placeholder bodies of answers: form documents and transaction results reaching the
// container. Each answers the base value the operation is given, else a neutral one; the
// work that builds these operations replaces them and removes this file once it is empty.
#include "Xe_Container.h"

LONG Xe_Container::SetDSList(Xe_CommParam*) {
    return 0;
}

LONG Xe_Container::SetNextData(Xe_CommParam*) {
    return 0;
}
