// Placeholder bodies of transaction callbacks. Each answers the base value the operation
// is given, else a neutral one; the work that builds these operations replaces them and
// removes this file once it is empty.
#include "Xe_Container.h"

LONG Xe_Container::Call_CallBack(const Xe_WString&, const Xe_WString&, int, const Xe_WString&,
                                 Xe_CommParam*) {
    return 0;
}

LONG Xe_Container::Call_SingleCallBack(Xe_CommParam*, const Xe_WString&, const Xe_WString&, int,
                                       const Xe_WString&) {
    return 0;
}

LONG Xe_Container::Call_GroupCallBack(Xe_GroupTransactionObject*, int, int, int) {
    return 0;
}
