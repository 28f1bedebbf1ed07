// Private to the script library: what the evaluator's parts share.
#pragma once

#include "Xe_Expr.h"

// The script link in force (members null until the script object sets them).
extern Xe_ExprScriptLink g_exprScriptLink;

// A value that holds an object stands for its default property (empty without one).
LONG XeExprDeref(const Xe_Variant& value, Xe_Variant& out);
