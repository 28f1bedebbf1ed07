// The built-ins the script fuzz targets run with: only those whose results stay
// as small as their arguments, so that nothing a script asks for grows without
// bound.
#pragma once

#include "XeScriptLib/Xe_ExprMember.h"

inline void XeFuzzInstallSmallBuiltins() {
    static _EXPR_INTFUNC_INFO table[] = {
        {u"abs", &Xe_ExprObject::_abs, 1, 1, u"Abs(dValue)"},
        {u"chr", &Xe_ExprObject::_chr, 1, 1, u"Chr(nCharCode)"},
        {u"iif", &Xe_ExprObject::_iif, 2, 1, u"iif(varValue,varTrue[,varFalse])"},
        {u"left", &Xe_ExprObject::_left, 1, 1, u"Left(strString[,nSize])"},
        {u"length", &Xe_ExprObject::_length, 1, 1, u"Length(varValue)"},
        {u"mid", &Xe_ExprObject::_mid, 1, 1, u"Mid(strString,nIndex[,nSize])"},
    };
    Xe_ExprObject::SetIntFuncMap(table, 6);
}
