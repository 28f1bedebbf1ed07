// The row of an extension function table. Frame services publish such tables and
// the script engine searches them, so the record sits below both libraries.
#pragma once

#include "XeClassLib/Xe_ClassDefs.h"

class Xe_ExprObject;
class Xe_Variant;
class Xe_VariantList;

// Names in member-table rows: at most 31 UTF-16 units and a terminator.
enum : int { XE_EXPR_NAME_LEN = 32 };

// Extension functions are plain functions given the context they were called in.
typedef LONG (*Xe_ExprExtApiPtr)(Xe_ExprObject* context, const Xe_VariantList* args,
                                 Xe_Variant& result);

struct _EXPR_EXTAPI_INFO {
    WCHAR name[XE_EXPR_NAME_LEN];
    Xe_ExprExtApiPtr function;
    int argCount;
    int valueFlag;
    const WCHAR* usage;
};
