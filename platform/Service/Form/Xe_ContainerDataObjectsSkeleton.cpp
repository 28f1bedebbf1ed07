// Placeholder bodies of data objects and web-service objects of a form. Each answers the
// base value the operation is given, else a neutral one; the work that builds these
// operations replaces them and removes this file once it is empty.
#include "Xe_Container.h"

int Xe_Container::AddDataObject(const Xe_DOMElemList*) {
    return 1;
}

int Xe_Container::AddWebSvcObject(const Xe_DOMElemList*) {
    return 1;
}

Xe_DataObject* Xe_Container::FindDataObject(const Xe_WString&) {
    return nullptr;
}

LONG Xe_Container::DeleteDataObject(const Xe_WString&) {
    return -1;
}

LONG Xe_Container::AddBindDataObject(const Xe_WString&, Xe_DatasetComp*) {
    return 0;
}

LONG Xe_Container::DeleteBindDataObject(const Xe_WString&, Xe_DatasetComp*) {
    return 0;
}
