// Placeholder bodies of XML data objects as a form holds them. Each answers the base
// value the operation is given, else a neutral one; the work that builds these
// operations replaces them and removes this file once it is empty.
#include "Xe_DataObject.h"

LONG Xe_DataObject::SetDSList(Xe_CommParam*) {
    return 0;
}
