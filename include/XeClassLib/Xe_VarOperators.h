// The script engine's binary operators on values.
//
// Object operands stand for the value of their default property; the type of the
// result follows from the operand types. An operation without a rule for its types
// gives null, as does a division or remainder by zero (an amount divided by the
// integer 0 gives the overflow marker). Integers wrap in 32 bits. A reference
// operand stands for its target. result may be one of the operands.
//
// A STRING counts as a number when it is optional blanks, an optional sign and
// digits with at most one '.' (at least one digit, nothing else); such a text
// takes part in arithmetic and in comparisons with numbers by its value.
#pragma once

#include "XeClassLib/Xe_ClassDefs.h"

class Xe_Variant;

// Comparison codes of Var_Cmp.
enum : short {
    XE_VAROP_EQ = 31,
    XE_VAROP_GT = 32,
    XE_VAROP_GE = 33,
    XE_VAROP_LT = 34,
    XE_VAROP_LE = 35,
};
// Codes of Var_AndOr: 41 and, any other code or.
enum : short {
    XE_VAROP_AND = 41,
    XE_VAROP_OR = 42,
};

XE_CLASS_API void Var_Add(const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& result);
XE_CLASS_API void Var_Sub(const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& result);
XE_CLASS_API void Var_Mul(const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& result);
XE_CLASS_API void Var_Div(const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& result);
// The remainder of the integer values, with the sign of the dividend.
XE_CLASS_API void Var_Mod(const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& result);
// A STRING: the text of a followed by the text of b.
XE_CLASS_API void Var_Cat(const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& result);
// 1 when the comparison of the code holds, else 0.
XE_CLASS_API int Var_Cmp(const Xe_Variant& a, const Xe_Variant& b, short code);
// Both operands as integers; 1 or 0.
XE_CLASS_API int Var_AndOr(const Xe_Variant& a, const Xe_Variant& b, short code);
