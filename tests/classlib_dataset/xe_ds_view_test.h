// Helpers of the view tests: a keyed dataset and the text of what a view shows.
#pragma once

#include <string>
#include <vector>

#include "xe_ds_test.h"

// ASCII text of a wide string, for failure messages.
inline std::string Narrow(const WCHAR* s) {
    std::string out;
    for (; s && *s; ++s) out += *s < 0x80 ? (char)*s : '?';
    return out;
}

// Columns k (STRING key), n (INT), s (STRING), in that order of adding; the column
// list is sorted, so the indexes are k 0, n 1, s 2. One row per (key, n); a null
// key for nullptr.
inline void FillKeyed(Xe_Dataset& d, const std::vector<std::pair<const WCHAR*, int>>& rows) {
    d.AddColumn(u"k", XE_COL_STRING, 10, 1);
    d.AddColumn(u"n", XE_COL_INT, 4, 1);
    d.AddColumn(u"s", XE_COL_STRING, 10, 1);
    for (const auto& [k, n] : rows) {
        const int r = d.GetRowCountNF();
        d.AppendRow(0);
        if (k) d.SetColumnNF(r, 0, Xe_WString(k));
        d.SetColumnNF(r, 1, (LONG)n);
    }
}

// What a dataset or view shows, position by position: "S<level>(<named position>)"
// for a subtotal row, else the n cell of the row.
inline std::string Shown(const Xe_Dataset& d) {
    std::string s;
    for (int p = 0; p < d.GetRowCount(); ++p) {
        if (!s.empty()) s += " ";
        if (d.GetRowLevel(p) > 0) {
            s += "S" + std::to_string(d.GetRowLevel(p)) + "(" + std::to_string(d.GetRowIndex(p)) + ")";
            continue;
        }
        const Xe_Variant* v = d.GetColumn(p, 1);
        s += v && v->vt != XE_VAR_NULL ? std::to_string(v->ToInteger()) : "-";
    }
    return s;
}
