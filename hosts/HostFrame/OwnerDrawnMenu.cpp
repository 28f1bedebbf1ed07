// The owner-drawn menu's entries: one record per position, the popup sub-menus it
// made, and their release with the menu.
#include "XeMenus.h"

#include <xeport/sysparams.h>

namespace {

// Halfway between the menu colour and the 3D highlight, byte by byte: the background
// of a popup entry with nothing to choose below it.
COLORREF LightColour() {
    const DWORD a = GetSysColor(COLOR_MENU), b = GetSysColor(COLOR_BTNHIGHLIGHT);
    DWORD c = 0;
    for (int shift = 0; shift < 24; shift += 8)
        c |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
    return (COLORREF)c;
}

} // namespace

CMenuEx::CMenuEx() : m_crLight(LightColour()) {}

CMenuEx::~CMenuEx() {
    CMenuEx::DestroyMenu();
}

BOOL CMenuEx::CreatePopupMenu() {
    return CMenu::CreatePopupMenu();
}

BOOL CMenuEx::CreateMenu() {
    return CMenu::CreateMenu();
}

BOOL CMenuEx::AppendItem(UINT flags, UINT_PTR id, LPCWSTR text, DWORD value) {
    return AppendODMenu(text, flags | MF_OWNERDRAW, id, value);
}

BOOL CMenuEx::AppendODMenu(LPCWSTR text, UINT flags, UINT_PTR id, DWORD value) {
    if (!m_hMenu) return FALSE;
    auto* data = new CMenuExData;
    data->m_strText = text ? text : u"";
    data->m_nFlags = id == 0 ? (UINT)(MF_SEPARATOR | MF_OWNERDRAW) : flags | MF_OWNERDRAW;
    data->m_nID = id;
    data->m_dwItemValue = value;
    if (!CMenu::AppendMenu(data->m_nFlags, id, (LPCWSTR)data)) {
        delete data;
        return FALSE;
    }
    m_items.push_back(data);
    return TRUE;
}

CMenuEx* CMenuEx::AppendPopup(UINT flags, LPCWSTR text, DWORD value) {
    auto* sub = new CMenuEx;
    if (!sub->CreatePopupMenu() ||
        !AppendODMenu(text, flags | MF_POPUP | MF_OWNERDRAW, (UINT_PTR)sub->m_hMenu, value)) {
        delete sub;
        return nullptr;
    }
    m_subMenus.push_back(sub);
    return sub;
}

CMenuExData* CMenuEx::GetItemData(int position) const {
    return position >= 0 && position < (int)m_items.size() ? m_items[(size_t)position] : nullptr;
}

BOOL CMenuEx::DeleteItem(UINT position, UINT flags) {
    size_t at = m_items.size();
    if (flags & MF_BYPOSITION) {
        if (position >= m_items.size()) return TRUE;
        at = position;
    } else {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (!(m_items[i]->m_nFlags & MF_POPUP) && m_items[i]->m_nID == position) {
                at = i;
                break;
            }
        if (at == m_items.size()) return FALSE;
    }
    CMenuExData* data = m_items[at];
    m_items.erase(m_items.begin() + (std::ptrdiff_t)at);
    if (data->m_nFlags & MF_POPUP) {
        for (size_t i = 0; i < m_subMenus.size(); ++i)
            if ((UINT_PTR)m_subMenus[i]->m_hMenu == data->m_nID) {
                // The Windows entry goes first: the sub-menu's own handle dies with
                // its object.
                CMenu::DeleteMenu((UINT)at, MF_BYPOSITION);
                delete m_subMenus[i];
                m_subMenus.erase(m_subMenus.begin() + (std::ptrdiff_t)i);
                delete data;
                return TRUE;
            }
    }
    delete data;
    CMenu::DeleteMenu((UINT)at, MF_BYPOSITION);
    return TRUE;
}

BOOL CMenuEx::DestroyMenu() {
    // Records and sub-menu objects go even when someone destroyed the handle
    // behind this object's back: nothing else frees them.
    const BOOL alive = m_hMenu && ::IsMenu(m_hMenu);
    for (size_t i = m_subMenus.size(); i-- > 0;)
        delete m_subMenus[i];
    m_subMenus.clear();
    for (CMenuExData* data : m_items)
        delete data;
    m_items.clear();
    const BOOL destroyed = CMenu::DestroyMenu();
    return alive ? destroyed : TRUE;
}

BOOL CMenuEx::IsShell4() {
    return TRUE;
}
