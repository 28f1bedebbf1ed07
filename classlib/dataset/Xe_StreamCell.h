// A record's cell as the stream writers read it.
#pragma once

#include "Xe_Record.h"

namespace xe_dataset {

// The cell as a variant: a copy in scratch for the kinds a row stores by kind, so that
// writing a row never lays it out as variants; the stored variant itself for the
// boxed kinds (lists, objects, references), which a copy would resolve or share.
inline const Xe_Variant& CellForWriting(const Xe_Record& r, int index, Xe_Variant& scratch) {
    switch (r.Code(index)) {
    case XE_VAR_NULL:
    case XE_VAR_INTEGER:
    case XE_VAR_DECIMAL:
    case XE_VAR_CURRENCY:
    case XE_VAR_DATE:
    case XE_VAR_STRING:
    case XE_VAR_BLOB:
        r.Get(index, scratch);
        return scratch;
    default:
        return *r.GetItemNN(index);
    }
}

} // namespace xe_dataset
