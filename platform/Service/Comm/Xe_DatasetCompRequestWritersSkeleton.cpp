// Placeholder bodies of the request bodies of transactions written by the protocol
// adapters. Each answers the base value the operation is given, else a neutral one; the
// work that builds these operations replaces them and removes this file once it is empty.
#include "Xe_DatasetComp.h"

int Xe_DatasetCompList::XeXmlDatasetListSave(const Xe_VariableList&, Xe_DatasetList&, Xe_IntList&,
                                             Xe_Buffer&, unsigned, const WCHAR*) {
    return -1;
}

int Xe_DatasetCompList::XeBinDatasetListSave(const Xe_VariableList&, Xe_DatasetList&, Xe_IntList&,
                                             Xe_Buffer&, unsigned, int) {
    return 0;
}
