// The menu model: a menu element object turned into owner-drawn menus, its command
// entries numbered from 257 in document order, and the look-ups the frame's command
// handling makes by list position.
#include <string>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_ErrorMsg.h"

#include "XeHostFrame/XeMenus.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// The handler of the pooled command entries; the list is never sorted, so no two
// entries compare equal.
class Xe_MenuElemHandler : public Xe_ItemHandler<Xe_MenuItem> {
public:
    Xe_MenuElemHandler() : Xe_ItemHandler<Xe_MenuItem>("Xe_MenuItem", 128) {}
    void _AssignItem(void* target, const void* source) override {
        static_cast<Xe_MenuItem*>(target)->Assign(static_cast<const Xe_MenuItem*>(source));
    }
    int _CompareItem(const void*, const void*) override { return -1; }
};

Xe_MenuElemHandler& MenuItems() {
    // The handler is never deleted, so lists that are still cleared while the process shuts down
    // can reach it.
    static Xe_MenuElemHandler* handler = new Xe_MenuElemHandler;
    return *handler;
}

bool SameNoCase(const std::u16string& a, const char16_t* b) {
    return Xe_WString(a.c_str()).CompareNoCase(b) == 0;
}

constexpr int kFirstCommand = 256; // the first command of a build is one above

} // namespace

// ---- Xe_Menu

Xe_Menu::~Xe_Menu() {
    // An attached menu belongs to someone else and is left alone.
    if (m_bOwner) delete m_pMenu;
}

BOOL Xe_Menu::CreateMenu(CWnd* owner) {
    if (m_bOwner) delete m_pMenu;
    m_pMenu = new CMenuEx;
    m_bOwner = 1;
    m_pMenu->m_pOwner = owner;
    return m_pMenu->CreateMenu();
}

BOOL Xe_Menu::CreatePopupMenu() {
    if (m_bOwner) delete m_pMenu;
    m_pMenu = new CMenuEx;
    m_bOwner = 1;
    return m_pMenu->CreatePopupMenu();
}

CMenuEx* Xe_Menu::Attach(CMenuEx* menu) {
    // The earlier menu is handed back only if it was merely attached. An owned one is deleted
    // instead, and the caller gets null.
    CMenuEx* before = m_bOwner ? nullptr : m_pMenu;
    if (m_bOwner) delete m_pMenu;
    m_pMenu = menu;
    m_bOwner = 0;
    return before;
}

HMENU Xe_Menu::GetHandle() const {
    return m_pMenu ? m_pMenu->m_hMenu : nullptr;
}

BOOL Xe_Menu::AppendItem(UINT flags, UINT_PTR id, LPCWSTR text) {
    return m_pMenu ? m_pMenu->AppendItem(flags, id, text, 0) : FALSE;
}

Xe_Menu* Xe_Menu::AppendSubMenu(UINT flags, LPCWSTR text) {
    CMenuEx* sub = m_pMenu ? m_pMenu->AppendPopup(flags | MF_POPUP, text, 0) : nullptr;
    if (!sub) return nullptr;
    auto* wrapper = new Xe_Menu;
    // The wrapper belongs to the caller, but the popup inside belongs to the parent CMenuEx.
    // Attaching, not owning, keeps it from being deleted twice.
    wrapper->Attach(sub);
    return wrapper;
}

BOOL Xe_Menu::DestroyMenu() {
    if (!m_pMenu) return FALSE;
    // The Windows menu is destroyed even when this object is only attached to it; ownership
    // decides just whether the CMenuEx object goes too.
    const BOOL r = m_pMenu->DestroyMenu();
    if (m_bOwner) delete m_pMenu;
    m_pMenu = nullptr;
    return r;
}

DWORD Xe_Menu::CheckItem(UINT id, UINT flags) {
    return m_pMenu ? (DWORD)m_pMenu->CheckMenuItem(id, flags) : 0;
}

HMENU Xe_Menu::GetSubMenuHandle(int position) const {
    return m_pMenu && m_pMenu->m_hMenu ? ::GetSubMenu(m_pMenu->m_hMenu, position) : nullptr;
}

// ---- Xe_MenuItem

void Xe_MenuItem::Assign(const Xe_MenuItem* other) {
    if (!other || other == this) return;
    m_nID = other->m_nID;
    m_element = other->m_element; // a new reference on the source's, the old one released
}

// ---- Xe_MenuHandler

Xe_MenuHandler::Xe_MenuHandler() : m_items(&MenuItems(), 0) {}

Xe_MenuHandler::~Xe_MenuHandler() {
    Clear();
}

void Xe_MenuHandler::SetMenuElement(LPDISPATCH element) {
    // The extra reference is the one the driver releases later, so the caller keeps its own.
    // Taking it first also covers an element that is already the one held.
    if (element) element->AddRef();
    m_element.AttachDispatch(element, TRUE);
}

void Xe_MenuHandler::Clear() {
    // Only the wrappers are deleted here; the popups they refer to are freed by their parent
    // menus.
    for (int i = 0; i < m_menus.Count(); ++i)
        delete static_cast<Xe_Menu*>(m_menus.Items(i));
    m_menus.Clear();
    m_items.Clear();
}

int Xe_MenuHandler::LoadMenu(Xe_Menu& menu, LPDISPATCH element) {
    CXeAxDomDriver given;
    if (element) {
        element->AddRef();
        given.AttachDispatch(element, TRUE);
    } else {
        given = m_element;
    }
    if (!given.m_lpDispatch) return 0; // nothing to build from
    // Numbering restarts with each build while m_items keeps its entries, so Clear has to come
    // before a second build if positions and command ids are to agree.
    int counter = 0;
    return BuildMenu(&menu, given, counter, 0);
}

int Xe_MenuHandler::BuildMenu(Xe_Menu* menu, CXeAxDomDriver& element, int& counter, int depth) {
    int result = 1;
    for (LONG i = 0; i < element.GetElementCount(); ++i) {
        CXeAxDomDriver child(element.GetElement(i), TRUE);
        // A child that is not an Item ends this level at once, without an error; what was added
        // before it stays.
        if (!child.m_lpDispatch || !SameNoCase(child.GetTagName(), u"Item")) return 1;
        const std::u16string text = child.GetNamedAttribute(u"Text");
        const std::u16string enable = child.GetNamedAttribute(u"Enable");
        const bool disabled = SameNoCase(enable, u"FALSE") || enable == u"0";
        if (child.GetElementCount() > 0) {
            // With m_nMaxDepth at 3, popups are built from entries at depths 0 and 1, and one at
            // depth 2 is skipped because 2 + 1 >= 3.
            if (depth + 1 >= m_nMaxDepth) {
                // Too deep to build: the entry and all below it stay unnumbered, as
                // for a popup that could not be made.
                result = 0;
                continue;
            }
            // Without a menu the recursion still numbers and records the commands, and only leaves
            // out the Windows entries.
            if (!menu) {
                result = BuildMenu(nullptr, child, counter, depth + 1);
                continue;
            }
            Xe_Menu* sub = menu->AppendSubMenu(MF_POPUP | (disabled ? MF_DISABLED : 0), text.c_str());
            if (!sub) {
                result = 0;
                continue;
            }
            m_menus.Add(sub);
            result = BuildMenu(sub, child, counter, depth + 1);
        } else if (text.empty() || text == u"-") {
            if (menu) menu->AppendItem(MF_SEPARATOR, 0, nullptr);
        } else {
            ++counter;
            Xe_MenuItem item;
            // The first command gets 257 and sits at position 0 of m_items, so position equals id
            // minus 257. Enable is not applied to the entry here; IsItemEnabled reads it from the
            // element when asked.
            item.m_nID = kFirstCommand + counter;
            item.m_element = child;
            m_items.Add(&item);
            if (menu) menu->AppendItem(0, (UINT_PTR)item.m_nID, text.c_str());
        }
    }
    return result;
}

Xe_Menu* Xe_MenuHandler::AppendWindowMenu(Xe_Menu& menu) {
    const unsigned int cp = XeGetLocaleCP();
    Xe_ErrorMsg catalogue;
    Xe_WString caption, cascade, horizontal, vertical;
    catalogue.GetPMsg(cp, caption, XE_MSG_MENU_WINDOW);
    catalogue.GetPMsg(cp, cascade, XE_MSG_MENU_CASCADE);
    catalogue.GetPMsg(cp, horizontal, XE_MSG_MENU_TILE_HORIZONTAL);
    catalogue.GetPMsg(cp, vertical, XE_MSG_MENU_TILE_VERTICAL);
    Xe_Menu* window = menu.AppendSubMenu(MF_POPUP, caption);
    if (!window) return nullptr;
    // Clear frees this wrapper, so the caller must not delete the returned pointer. The three
    // commands have fixed ids and are not recorded in m_items, which leaves the positions of the
    // numbered entries alone.
    m_menus.Add(window);
    window->AppendItem(0, 57650, cascade);     // ID_WINDOW_CASCADE
    window->AppendItem(0, 57651, horizontal);  // ID_WINDOW_TILE_HORZ
    window->AppendItem(0, 57652, vertical);    // ID_WINDOW_TILE_VERT
    return window;
}

Xe_WString Xe_MenuHandler::GetItemURL(int position) const {
    auto* item = static_cast<Xe_MenuItem*>(m_items.GetItem(position));
    // An unknown position, or an entry without an element, gives an empty URL.
    if (!item || !item->m_element.m_lpDispatch) return Xe_WString();
    return Xe_WString(item->m_element.GetNamedAttribute(u"url").c_str());
}

BOOL Xe_MenuHandler::IsItemEnabled(int position) const {
    auto* item = static_cast<Xe_MenuItem*>(m_items.GetItem(position));
    if (!item) return FALSE;
    // An entry without an element counts as enabled, as does one with no Enable value; only
    // "false", in any letter case, disables it.
    if (!item->m_element.m_lpDispatch) return TRUE;
    return SameNoCase(item->m_element.GetNamedAttribute(u"Enable"), u"false") ? FALSE : TRUE;
}
