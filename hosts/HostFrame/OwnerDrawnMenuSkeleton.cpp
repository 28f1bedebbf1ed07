// Placeholder bodies of the owner-drawn menu until it is built.
#include "XeMenus.h"

CMenuEx::CMenuEx() {}
CMenuEx::~CMenuEx() {}
void CMenuEx::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenuEx::MeasureItem(LPMEASUREITEMSTRUCT) {}
BOOL CMenuEx::InsertItem(UINT, UINT, UINT_PTR, LPCWSTR, DWORD) {
    return FALSE;
}
BOOL CMenuEx::CreatePopupMenu() {
    return FALSE;
}
BOOL CMenuEx::CreateMenu() {
    return FALSE;
}
BOOL CMenuEx::AppendItem(UINT, UINT_PTR, LPCWSTR, DWORD) {
    return FALSE;
}
BOOL CMenuEx::DeleteItem(UINT, UINT) {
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
BOOL CMenuEx::DestroyMenu() {
    return CMenu::DestroyMenu();
}
BOOL CMenuEx::IsShell4() {
    return TRUE;
}
