// Helpers of the SQL builders: the texts of a definition row, switches and the
// enclosing of defaults.
#pragma once

#include "XeClassLib/Xe_Dataset.h"
#include "XeBaseLib/Xe_WString.h"

namespace xe_adapterdb {

// The text of a cell (column id without regard to case); empty when absent.
inline Xe_WString TextAt(const Xe_Dataset* ds, int row, const WCHAR* id) {
    const Xe_Variant* v = ds ? ds->GetColumn(row, id) : nullptr;
    return v ? v->ToString() : Xe_WString();
}

// The text of a cell of the deleted row n.
inline Xe_WString DeletedTextAt(const Xe_Dataset* ds, int n, const WCHAR* id) {
    const Xe_Variant* v = ds ? ds->GetDelColumn(n, id) : nullptr;
    return v ? v->ToString() : Xe_WString();
}

// The pieces appended to a statement's text, in order.
template <typename... Parts> void Put(Xe_WString& text, const Parts&... parts) {
    ((text += parts), ...);
}

// A switch is on when its text is "YES" without regard to case.
inline bool IsOn(const Xe_WString& text) {
    return xe_stricmpWA(text, "YES") == 0;
}

} // namespace xe_adapterdb
