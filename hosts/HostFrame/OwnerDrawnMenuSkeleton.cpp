// Placeholder bodies of the owner-drawn menu's drawing, measuring and resource
// building until they are built.
#include "XeMenus.h"

void CMenuEx::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenuEx::MeasureItem(LPMEASUREITEMSTRUCT) {}
BOOL CMenuEx::InsertItem(UINT, UINT, UINT_PTR, LPCWSTR, DWORD) {
    return FALSE;
}
BOOL CMenuEx::LoadMenuResource(UINT) {
    return FALSE;
}
BOOL CMenuEx::LoadMenuResource(LPCWSTR) {
    return FALSE;
}
BOOL CMenuEx::BuildFromTemplate() {
    return FALSE;
}
BOOL CMenuEx::LoadMenu(UINT) {
    return FALSE;
}
BOOL CMenuEx::LoadMenu(LPCWSTR) {
    return FALSE;
}
