// The framework's font, device context and menu objects.
#include <memory>
#include <mutex>
#include <unordered_map>

#include <xeport/mfcgdi.h>
#include <xeport/muldiv.h>
#include <xeport/resource.h>

// ---- CFont

BOOL CFont::CreateFontIndirect(const LOGFONTW* lf) {
    // Frees the font held so far, so the object can be reused; that font must no longer be
    // selected into a device context. A null lf then leaves the object empty.
    DeleteObject();
    m_hObject = lf ? ::CreateFontIndirectW(lf) : nullptr;
    return m_hObject != nullptr;
}

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR face) {
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    LOGFONTW lf{};
    // pointSize is in tenths of a point, 720 to the inch: 120 at 96 dpi gives 120 * 96 / 720 = 16.
    // The minus sign makes this the character height instead of the cell height.
    lf.lfHeight = -::MulDiv(pointSize, dpi, 720);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Stops after 31 characters, so the zeroed array keeps its terminator. A null face leaves the
    // name empty and the choice to the font mapper.
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirect(&lf);
}

BOOL CFont::GetLogFont(LOGFONTW* lf) const {
    return m_hObject && lf && ::GetObjectW(m_hObject, sizeof(LOGFONTW), lf) > 0;
}

BOOL CFont::Attach(HFONT font) {
    // An object that holds a font refuses another, since overwriting the handle would leak the
    // first; Detach or DeleteObject has to come before.
    if (m_hObject || !font) return FALSE;
    m_hObject = font;
    return TRUE;
}

// The font is not freed, so the caller becomes responsible for deleting it.
HFONT CFont::Detach() {
    HFONT f = m_hObject;
    m_hObject = nullptr;
    return f;
}

BOOL CFont::DeleteObject() {
    if (!m_hObject) return FALSE;
    ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return TRUE;
}

// ---- CDC

CDC::~CDC() {
    // Attach clears m_bOwned, so an attached context outlives this object and stays with its
    // supplier.
    if (m_bOwned) DeleteDC();
}

BOOL CDC::Attach(HDC dc) {
    if (m_hDC || !dc) return FALSE;
    m_hDC = m_hAttribDC = dc;
    m_bOwned = FALSE;
    return TRUE;
}

// Ownership ends here too: a context made by CreateCompatibleDC must now be deleted by the caller.
HDC CDC::Detach() {
    HDC dc = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    m_bOwned = FALSE;
    return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* like) {
    if (m_hDC) return FALSE;
    m_hDC = m_hAttribDC = ::CreateCompatibleDC(like ? like->m_hDC : nullptr);
    m_bOwned = m_hDC != nullptr;
    return m_bOwned;
}

// Returns FALSE for an attached context and keeps its handle; Detach is the way to let go of that
// one.
BOOL CDC::DeleteDC() {
    if (!m_hDC || !m_bOwned) return FALSE;
    ::DeleteDC(m_hDC);
    m_hDC = m_hAttribDC = nullptr;
    m_bOwned = FALSE;
    return TRUE;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
    return ::SelectObject(m_hDC, object);
}
int CDC::SetBkMode(int mode) {
    return ::SetBkMode(m_hDC, mode);
}
COLORREF CDC::SetBkColor(COLORREF colour) {
    return ::SetBkColor(m_hDC, colour);
}
COLORREF CDC::SetTextColor(COLORREF colour) {
    return ::SetTextColor(m_hDC, colour);
}

// An opaque text call without characters fills the rectangle with the background colour, so no
// brush is needed. The earlier background colour is put back for later drawing.
void CDC::FillSolidRect(const RECT* rect, COLORREF colour) {
    const COLORREF old = ::SetBkColor(m_hDC, colour);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, srcX, srcY, rop);
}

BOOL CDC::TextOut(int x, int y, LPCWSTR text, int count) {
    return ::TextOutW(m_hDC, x, y, text, count);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                     const INT* dx) {
    return ::ExtTextOutW(m_hDC, x, y, options, rect, text, count, dx);
}

int CDC::DrawText(LPCWSTR text, int count, LPRECT rect, UINT format) {
    return ::DrawTextW(m_hDC, text, count, rect, format);
}

int CDC::DrawTextEx(LPWSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
    return ::DrawTextExW(m_hDC, text, count, rect, format, params);
}

BOOL CDC::PtVisible(int x, int y) {
    return ::PtVisible(m_hDC, x, y);
}

BOOL CDC::RectVisible(const RECT* rect) {
    return ::RectVisible(m_hDC, rect);
}

// ---- CMenu

namespace {

// Menus attached to objects, shared by the threads; temporary objects per thread.
struct MenuMap {
    // Not recursive: FromHandlePermanent takes this lock itself and must not be called while it is
    // held.
    std::mutex mu;
    // A handle has at most one object here, and the map does not own the objects.
    std::unordered_map<HMENU, CMenu*> map;
};
MenuMap& Menus() {
    // Left allocated on purpose of lifetime: menu objects destroyed during program exit still find
    // the map and its lock.
    static auto* m = new MenuMap;
    return *m;
}

} // namespace

CMenu::~CMenu() {
    DestroyMenu();
}

CMenu* CMenu::FromHandlePermanent(HMENU menu) {
    MenuMap& m = Menus();
    std::lock_guard<std::mutex> lock(m.mu);
    auto it = m.map.find(menu);
    return it == m.map.end() ? nullptr : it->second;
}

CMenu* CMenu::FromHandle(HMENU menu) {
    if (!menu || !::IsMenu(menu)) return nullptr;
    if (CMenu* m = FromHandlePermanent(menu)) return m;
    // Temporary objects live as long as their thread; their handles are not theirs.
    struct Temp {
        std::unordered_map<HMENU, std::unique_ptr<CMenu>> map;
        ~Temp() {
            // With a null handle the object's destructor returns early in DestroyMenu and leaves
            // the menu alone.
            for (auto& [h, m] : map) m->m_hMenu = nullptr;
        }
    };
    thread_local Temp temps;
    // Drops the entries of menus that no longer exist, so the map does not keep growing. Pointers
    // returned earlier for those menus become invalid here.
    for (auto it = temps.map.begin(); it != temps.map.end();) {
        if (::IsMenu(it->first)) {
            ++it;
            continue;
        }
        it->second->m_hMenu = nullptr;
        it = temps.map.erase(it);
    }
    auto& slot = temps.map[menu];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        slot->m_hMenu = menu;
    }
    return slot.get();
}

BOOL CMenu::Attach(HMENU menu) {
    // The null test also carries failures of the system's create and load calls back through
    // CreateMenu, CreatePopupMenu and LoadMenu.
    if (m_hMenu || !menu) return FALSE;
    MenuMap& m = Menus();
    std::lock_guard<std::mutex> lock(m.mu);
    // Fails if another object already holds the handle, so two objects cannot both destroy one
    // menu.
    if (!m.map.emplace(menu, this).second) return FALSE;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    if (!h) return nullptr;
    MenuMap& m = Menus();
    std::lock_guard<std::mutex> lock(m.mu);
    auto it = m.map.find(h);
    // A temporary object may name a menu that another object has attached; the comparison keeps
    // that object's entry in place.
    if (it != m.map.end() && it->second == this) m.map.erase(it);
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu() {
    return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu() {
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(UINT id) {
    return Attach(::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id)));
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    // Only the object's own handle is destroyed; a temporary object has none.
    if (FromHandlePermanent(m_hMenu) != this) {
        m_hMenu = nullptr;
        return FALSE;
    }
    // The map entry goes before the menu does, so a new menu that gets the same handle value
    // cannot find this object.
    HMENU h = Detach();
    return ::DestroyMenu(h);
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    return ::AppendMenuW(m_hMenu, flags, idOrSub, text);
}
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrSub, LPCWSTR text) {
    return ::InsertMenuW(m_hMenu, position, flags, idOrSub, text);
}
BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
    return ::DeleteMenu(m_hMenu, position, flags);
}
UINT CMenu::EnableMenuItem(UINT item, UINT flags) {
    return (UINT)::EnableMenuItem(m_hMenu, item, flags);
}
UINT CMenu::CheckMenuItem(UINT item, UINT flags) {
    return (UINT)::CheckMenuItem(m_hMenu, item, flags);
}
UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    return ::GetMenuState(m_hMenu, item, flags);
}
int CMenu::GetMenuItemCount() const {
    return ::GetMenuItemCount(m_hMenu);
}
UINT CMenu::GetMenuItemID(int position) const {
    return ::GetMenuItemID(m_hMenu, position);
}
int CMenu::GetMenuString(UINT item, LPWSTR text, int maxCount, UINT flags) const {
    return ::GetMenuStringW(m_hMenu, item, text, maxCount, flags);
}
// The result may be a temporary object of this thread, so callers must not delete it. An item
// without a submenu gives null.
CMenu* CMenu::GetSubMenu(int position) const {
    return FromHandle(::GetSubMenu(m_hMenu, position));
}
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* exclude) {
    // With TPM_RETURNCMD in the flags the result is the chosen command id, not a success flag.
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, exclude);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
