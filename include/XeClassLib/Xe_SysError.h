// Texts of system error numbers (the Windows numbers the library reports, e.g.
// Xe_File's last error): the system's own descriptions, through the layer.
#pragma once

#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_WString.h"

// out = the code in decimal, ":", and the code's text ("Unknown error." when the
// system has none); gives out's characters.
XE_CLASS_API const WCHAR* XeSysErrorStr(int code, Xe_WString& out);
// The text alone, or "Unknown error.".
XE_CLASS_API Xe_WString XeSysErrorStr(int code);
// The text of the first form into buffer: at most size - 1 characters and a zero;
// null (buffer emptied) when that text is empty, else buffer.
XE_CLASS_API WCHAR* xe_syserrstr(int code, WCHAR* buffer, int size);
