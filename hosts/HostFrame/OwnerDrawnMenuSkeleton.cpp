// Placeholder bodies of the owner-drawn menu's drawing and insertion until they are
// built.
#include "XeMenus.h"

void CMenuEx::DrawItem(LPDRAWITEMSTRUCT) {}
BOOL CMenuEx::InsertItem(UINT, UINT, UINT_PTR, LPCWSTR, DWORD) {
    return FALSE;
}
