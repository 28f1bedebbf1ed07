// Private to the script library: what the evaluator's parts share.
#pragma once

#include "XeScriptLib/Xe_Expr.h"

// A counted text equals a lower-case ASCII word, without regard to case.
inline bool XeIsWordNoCase(const WCHAR* text, int n, const char* word) {
    int i = 0;
    for (; word[i]; ++i) {
        if (i >= n) return false;
        WCHAR c = text[i];
        if (c >= 'A' && c <= 'Z') c = (WCHAR)(c - 'A' + 'a');
        if (c != (WCHAR)word[i]) return false;
    }
    return i == n;
}

// The script name of a row type.
inline const WCHAR* XeRowTypeWord(int type) {
    switch (type) {
    case 2: return u"insert";
    case 4: return u"update";
    case 8: return u"delete";
    case 16: return u"logical";
    default: return u"normal";
    }
}

// The script link in force (members null until the script object sets them).
extern Xe_ExprScriptLink g_exprScriptLink;

// A value that holds an object stands for its default property (empty without one).
LONG XeExprDeref(const Xe_Variant& value, Xe_Variant& out);

class Xe_ExprDataset;
// The cell a column entry reads: of the pivot column on a pivot dataset, of the
// original buffer when the dataset object reads an original row.
void XeReadColumnCell(Xe_ExprDataset* ds, int row, int column, Xe_Variant& value);
