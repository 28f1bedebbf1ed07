// Placeholder bodies of the menu bar's window, painting and tracking until they are
// built.
#include "XeMenus.h"

void CMenuButton::Draw(HDC) {}
void CMenuButton::TrackPopup(CMenuBar*, CWnd*) {}
int CMenuButton::GetPopupItemCount() {
    return 0;
}
// Hands out the popup that RebuildItems looked up for this entry, null when the entry is a plain
// command.
CMenuEx* CMenuButton::GetPopupMenu() {
    return m_pPopup;
}

void CMenuIcon::Draw(HDC) {}
void CMenuIcon::TrackPopup(CMenuBar*, CWnd*) {}
int CMenuIcon::GetPopupItemCount() {
    return 0;
}
// The icon stores no popup: it asks for the active child's system menu at the moment it opens.
CMenuEx* CMenuIcon::GetPopupMenu() {
    return nullptr;
}

void CMenuControl::Draw(HDC) {}
void CMenuControl::TrackPopup(CMenuBar*, CWnd*) {}
int CMenuControl::GetPopupItemCount() {
    return 0;
}
CMenuEx* CMenuControl::GetPopupMenu() {
    return nullptr;
}

BOOL CMenuBar::Create(CWnd*, DWORD, UINT) {
    return FALSE;
}
void CMenuBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}
