// No visual-style themes are drawn here (see the header).
#include "Xe_UxTheme.h"

BOOL Xe_UxTheme::IsThemeActive() {
    return 0;
}

HRESULT Xe_UxTheme::SetWindowTheme(HWND, LPCWSTR, LPCWSTR) {
    return E_FAIL;
}
