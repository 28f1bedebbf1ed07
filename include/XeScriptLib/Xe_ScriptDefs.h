// Common definitions of the script library: its export macro and the answer codes
// the script object interface shares with every deliverable.
#pragma once

#include "XeClassLib/Xe_ClassDefs.h"

#define XE_SCRIPT_API XE_VISIBLE

// Answers of the script object interface.
enum : int {
    XE_EXPR_NOTFOUND = 1000,  // GetVarType, GetMethodType, GetCtxVar, SetCtxVar
    XE_EXPR_NOMEMBER = -2,    // GetProperty, SetProperty, CallMethod
    XE_EXPR_HOSTGONE = 9999,  // the object hosting the script is gone: stop every script
    XE_EXPR_CHECKHOST = 9998, // a method asks its caller to test whether the host survived
};

// Run-time error codes of the engine (catalogue texts in the class library).
#define XE_ERR_SCRIPT_PARSE ((LONG)0x83b03103)
#define XE_ERR_SCRIPT_VARIABLE ((LONG)0x83b03110)
#define XE_ERR_SCRIPT_FUNCTION ((LONG)0x83b03120)
#define XE_ERR_SCRIPT_METHOD ((LONG)0x83b03130)
#define XE_ERR_SCRIPT_OBJECT ((LONG)0x83b03140)
#define XE_ERR_SCRIPT_DATASET ((LONG)0x83b03150)
#define XE_ERR_SCRIPT_COLUMN ((LONG)0x83b03160)
#define XE_ERR_EXPR_SYNTAX ((LONG)0x83b03210)
#define XE_ERR_OBJECT_INDEX ((LONG)0x83b01525)
#define XE_ERR_NO_PROPERTY ((LONG)0x83b01004)
#define XE_ERR_SET_VALUE ((LONG)0x83b01030)
