// Statics of results and messages, built with the library's other statics in their
// start-up order (Xe_ClassStatics.cpp).
#pragma once

#include "XeBaseLib/Xe_BufferPool.h"
#include "XeBaseLib/Xe_WString.h"

namespace xe_class {

// The pool of the message lists that results share ("Xe_Result"); the slot's
// reference count is the number of results holding the list.
extern Xe_ObjBufPool g_resultPool;

// A message argument as the text forms of results write it: a backslash doubled,
// a double quote preceded by a backslash. Escaped before conversion to 8-bit text,
// so a trail byte that happens to be 0x5C is never taken for a backslash.
Xe_WString EscapeMsgArg(const Xe_WString& arg);

} // namespace xe_class
