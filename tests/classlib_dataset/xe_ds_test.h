// Helpers of the dataset tests: text of values and small dataset builders.
#pragma once

#include <string>

#include "Xe_Dataset.h"

inline std::u16string Str(const WCHAR* s) {
    return s ? std::u16string(s) : std::u16string();
}

inline std::u16string Text(const Xe_Variant* v) {
    if (!v) return u"<none>";
    if (v->vt == XE_VAR_NULL) return u"<null>";
    return Str(v->ToString());
}

// Columns a (INT) and b (STRING); rows (1,"x"), (2,"y"), ... with the change
// tracking switched on afterwards when asked.
inline void FillAB(Xe_Dataset& d, int rows, int tracking = 0) {
    d.AddColumn(u"a", XE_COL_INT, 4, 1);
    d.AddColumn(u"b", XE_COL_STRING, 10, 1);
    for (int i = 0; i < rows; ++i) {
        const int r = d.AppendRow(0);
        d.SetColumn(r, 0, (LONG)(i + 1));
        const WCHAR name[2] = {(WCHAR)(u'x' + i % 3), 0};
        d.SetColumn(r, 1, Xe_WString(name));
    }
    d.SetUpdate(tracking);
}

// The a cells of the stored rows, in order.
inline std::string Column0(const Xe_Dataset& d) {
    std::string s;
    for (int i = 0; i < d.GetRowCountNF(); ++i) {
        if (!s.empty()) s += ",";
        const Xe_Variant* v = d.GetColumnNF(i, 0);
        s += v && v->vt != XE_VAR_NULL ? std::to_string(v->ToInteger()) : "-";
    }
    return s;
}
