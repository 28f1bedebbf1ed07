// Common definitions of the script library: its export macro and the answer codes
// the script object interface shares with every deliverable.
#pragma once

#include "XeClassLib/Xe_ClassDefs.h"
#include "XeClassLib/Xe_MsgCodes.h"

#define XE_SCRIPT_API XE_VISIBLE

// Answers of the script object interface.
enum : int {
    XE_EXPR_NOTFOUND = 1000,  // GetVarType, GetMethodType, GetCtxVar, SetCtxVar
    XE_EXPR_NOMEMBER = -2,    // GetProperty, SetProperty, CallMethod
    XE_EXPR_HOSTGONE = 9999,  // the object hosting the script is gone: stop every script
    XE_EXPR_CHECKHOST = 9998, // a method asks its caller to test whether the host survived
};

// Run-time error codes of the engine (catalogue texts in the class library).
#define XE_ERR_SCRIPT_PARSE (XE_MSG_SCRIPT_PARSE)
#define XE_ERR_SCRIPT_VARIABLE (XE_MSG_NO_VARIABLE)
#define XE_ERR_SCRIPT_FUNCTION (XE_MSG_NO_SCRIPT_FUNCTION)
#define XE_ERR_SCRIPT_METHOD (XE_MSG_NO_SCRIPT_METHOD)
#define XE_ERR_SCRIPT_OBJECT (XE_MSG_NO_SCRIPT_OBJECT)
#define XE_ERR_SCRIPT_DATASET (XE_MSG_NO_SCRIPT_DATASET)
#define XE_ERR_SCRIPT_COLUMN (XE_MSG_NO_SCRIPT_COLUMN)
#define XE_ERR_EXPR_SYNTAX (XE_MSG_EXPRESSION_SYNTAX)
#define XE_ERR_OBJECT_INDEX (XE_MSG_NO_OBJECT_INDEX)
#define XE_ERR_NO_PROPERTY (XE_MSG_NO_PROPERTY)
#define XE_ERR_SET_VALUE (XE_MSG_VALUE_NOT_SET)
