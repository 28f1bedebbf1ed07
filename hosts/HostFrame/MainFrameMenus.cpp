// The frame's menu from the application's menu element, and where the window
// list goes in it.
#include <xeport/menu.h>

#include "XeHostFrame/MainFrame.h"

namespace {

constexpr UINT kExitCommand = 1012;

// The range covers the framework's arrange, cascade and two tile commands. For an item that opens
// a submenu GetMenuItemID gives -1, which as a UINT lies outside the range.
bool HoldsArrangeCommand(HMENU popup) {
    const int count = ::GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        const UINT id = ::GetMenuItemID(popup, i);
        if (id >= 57649 && id <= 57652) return true;
    }
    return false;
}

} // namespace

// Searches from the right, so the last popup with an arrange command wins.
HMENU CMainFrame::GetWindowMenuPopup(HMENU menu) {
    if (!menu) return nullptr;
    for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i)
        if (HMENU popup = ::GetSubMenu(menu, i); popup && HoldsArrangeCommand(popup)) return popup;
    return nullptr;
}

Xe_WString CMainFrame::GroupAttribute(const WCHAR* name) {
    if (m_strStartXML.IsEmpty() || !HasAppControl()) return Xe_WString();
    CXeAxDomDriver group(m_appControl.GetConnectionGroupInfo(m_strStartXML), TRUE);
    if (!group.m_lpDispatch) return Xe_WString();
    const std::u16string v = group.GetNamedAttribute(name);
    return Xe_WString(v.c_str(), (int)v.size());
}

// Returns 0 without an element, 1 when an empty element has removed the menu, and otherwise the
// result of LoadMenu. A null argument stands for the element kept by OnLoadMenu.
int CMainFrame::InstallMenu(LPDISPATCH element) {
    CXeAxDomDriver source;
    if (element) {
        element->AddRef();
        source.AttachDispatch(element, TRUE);
    } else {
        source = m_menuElement;
    }
    if (!source.m_lpDispatch) return 0;
    if (source.GetElementCount() <= 0) {
        // An empty menu element takes the application's menu away.
        m_menuBar.SetMenu(nullptr);
        m_menuHandler.Clear();
        m_menu.DestroyMenu();
        return 1;
    }
    m_menuHandler.Clear();
    // The bar lets go of the menu before it is destroyed, so it does not refer to a dead one.
    m_menuBar.SetMenu(nullptr);
    m_menu.DestroyMenu();
    m_menu.CreateMenu(&m_menuBar);
    const int built = m_menuHandler.LoadMenu(m_menu, source.m_lpDispatch);
    if (built) {
        const Xe_WString useDefault = GroupAttribute(u"UseDefaultMenu");
        // An empty answer counts as yes: Exit is left out only for "false" or "0".
        if (useDefault.CompareNoCase(u"FALSE") != 0 && useDefault.Compare(u"0") != 0)
            AppendExitItem();
        if (element) m_menuHandler.SetMenuElement(element);
        // Set last, when the Exit item is already in.
        m_menuBar.SetMenu(m_menu.GetMenu());
    }
    return built;
}

void CMainFrame::AppendExitItem() {
    // The first popup of the menu bar, as the handler made it.
    HMENU first = nullptr;
    const HMENU bar = m_menu.GetHandle();
    for (int i = 0; bar && i < ::GetMenuItemCount(bar) && !first; ++i) first = ::GetSubMenu(bar, i);
    // Looks up the handler's own object for that popup by its handle, so that the items are added
    // through it.
    for (int i = 0; first && i < m_menuHandler.m_menus.Count(); ++i) {
        auto* popup = static_cast<Xe_Menu*>(m_menuHandler.m_menus.Items(i));
        if (popup && popup->GetHandle() == first) {
            popup->AppendItem(MF_SEPARATOR, 0, nullptr);
            popup->AppendItem(0, kExitCommand, u"E&xit");
            return;
        }
    }
}
