// Helpers of the dataset tests: text of values and small dataset builders.
#pragma once

#include <string>

#include "XeClassLib/Xe_Dataset.h"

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

// The answer the cut-stream tests cut: id (INT), name (STRING, every eleventh null),
// amount (DECIMAL), price (CURRENCY) and when (DATE). Names vary in length and hold
// text outside ASCII, and now and then a comma, quotes, a line feed and a backslash,
// so that rows straddle the cuts at every offset and the text readers meet their
// escapes there.
inline void FillCutAnswer(Xe_Dataset& d, int rows) {
    d.AddColumn(u"id", XE_COL_INT, 4, 1);
    d.AddColumn(u"name", XE_COL_STRING, 40, 1);
    d.AddColumn(u"amount", XE_COL_DECIMAL, 8, 1);
    d.AddColumn(u"price", XE_COL_CURRENCY, 8, 1);
    d.AddColumn(u"when", XE_COL_DATE, 8, 1);
    Xe_WString name;
    for (int i = 0; i < rows; ++i) {
        const int r = d.AppendRow(0);
        d.SetColumnNF(r, 0, (LONG)(i * 37 - 500));
        name.Format(u"n%d", i);
        if (i % 7) name += u"-\u00e9\uac00";
        if (i % 13 == 0) name += u", \"q\"\n\\x";
        if (i % 11) d.SetColumnNF(r, 1, name);
        d.SetColumnNF(r, 2, i * 0.25 - 3.0);
        Xe_Variant v(Xe_Currency::FromAmount((int64_t)i * 125));
        d.SetColumnNF(r, 3, &v);
        v.Set(Xe_DateTime(40000.0 + i));
        d.SetColumnNF(r, 4, &v);
    }
}
