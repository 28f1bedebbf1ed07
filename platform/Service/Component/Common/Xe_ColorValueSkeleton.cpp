// Placeholder bodies of colour values from their text forms and the GDI character set.
// Each answers the base value the operation is given, else a neutral one; the work that
// builds these operations replaces them and removes this file once it is empty.
#include "Xe_PlatformUtil.h"

int GetColorValue(const WCHAR*, int, Xe_PlatformGlobal*) {
    return -1;
}

BYTE XeGetlfCharSet() {
    return 1;
}

Xe_WString GetRGBColorValue(DWORD value) {
    Xe_WString text;
    text.Format(u"#%02x%02x%02x", value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
    return text;
}
