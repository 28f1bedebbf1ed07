// The owner-drawn menu's entries: one record per position, the popup sub-menus it
// made, and their release with the menu.
#include "XeHostFrame/XeMenus.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <string>

#include <xeport/resource.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include "XeHostFrame/MainFrame.h"

namespace {

// Halfway between the menu colour and the 3D highlight, byte by byte: the background
// of a popup entry with nothing to choose below it.
COLORREF LightColour() {
    // Each colour byte is averaged on its own, so nothing carries into the next channel. 0xC0 and
    // 0xFF give (192 + 255) / 2 = 223, or 0xDF.
    const DWORD a = GetSysColor(COLOR_MENU), b = GetSysColor(COLOR_BTNHIGHLIGHT);
    DWORD c = 0;
    for (int shift = 0; shift < 24; shift += 8)
        c |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
    return (COLORREF)c;
}

} // namespace

CMenuEx::CMenuEx() : m_crLight(LightColour()) {}

CMenuEx::~CMenuEx() {
    // Frees the records and popup objects as well as the handle. The class name is spelled out
    // because a destructor cannot reach a derived override anyway.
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
    // An id of 0 makes the entry a separator, whatever flags were passed.
    data->m_nFlags = id == 0 ? (UINT)(MF_SEPARATOR | MF_OWNERDRAW) : flags | MF_OWNERDRAW;
    data->m_nID = id;
    data->m_dwItemValue = value;
    // For an owner-drawn entry Windows keeps this pointer in place of a text and returns it as
    // itemData when measuring and drawing. The record must therefore live as long as the entry,
    // and is freed at once if the entry is refused.
    if (!CMenu::AppendMenu(data->m_nFlags, id, (LPCWSTR)data)) {
        delete data;
        return FALSE;
    }
    m_items.push_back(data);
    return TRUE;
}

BOOL CMenuEx::InsertItem(UINT position, UINT flags, UINT_PTR id, LPCWSTR text, DWORD value) {
    if (!m_hMenu) return FALSE;
    auto* data = new CMenuExData;
    data->m_strText = text ? text : u"";
    // A separator keeps the MF_BYPOSITION bit, because InsertMenu below needs it to read position
    // as an index and not as a command id.
    data->m_nFlags = id == 0 ? (UINT)(MF_SEPARATOR | MF_OWNERDRAW) | (flags & MF_BYPOSITION)
                             : flags | MF_OWNERDRAW;
    data->m_nID = id;
    data->m_dwItemValue = value;
    // The record goes where the entry lands: by position, or before the entry of
    // that command in this menu.
    size_t at = m_items.size();
    if (flags & MF_BYPOSITION) {
        // A position past the end means the end: 9 in a menu of 4 entries becomes 4.
        at = std::min<size_t>(position, m_items.size());
    } else {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (!(m_items[i]->m_nFlags & MF_POPUP) && m_items[i]->m_nID == position) {
                at = i;
                break;
            }
    }
    if (!CMenu::InsertMenu(position, data->m_nFlags, id, (LPCWSTR)data)) {
        delete data;
        return FALSE;
    }
    // The record is filed only after Windows took the entry, so the index in m_items keeps
    // matching the menu position.
    m_items.insert(m_items.begin() + (std::ptrdiff_t)at, data);
    return TRUE;
}

CMenuEx* CMenuEx::AppendPopup(UINT flags, LPCWSTR text, DWORD value) {
    auto* sub = new CMenuEx;
    // The popup's handle doubles as the entry's id; DeleteItem and RefreshItems use it later to
    // find the popup again. On failure, deleting the object also destroys the handle.
    if (!sub->CreatePopupMenu() ||
        !AppendODMenu(text, flags | MF_POPUP | MF_OWNERDRAW, (UINT_PTR)sub->m_hMenu, value)) {
        delete sub;
        return nullptr;
    }
    m_subMenus.push_back(sub);
    return sub;
}

CMenuExData* CMenuEx::GetItemData(int position) const {
    // A negative position or one past the end gives null.
    return position >= 0 && position < (int)m_items.size() ? m_items[(size_t)position] : nullptr;
}

BOOL CMenuEx::DeleteItem(UINT position, UINT flags) {
    size_t at = m_items.size();
    if (flags & MF_BYPOSITION) {
        // Deleting past the end counts as done, while a command id that is not found below returns
        // FALSE.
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
    // For a popup, the stored id is compared with the handles of the popup objects held here. If
    // none matches, only the record and the Windows entry are removed below.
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
    // The index found above is used even for a request by command id, which works because records
    // and entries are in the same order.
    CMenu::DeleteMenu((UINT)at, MF_BYPOSITION);
    return TRUE;
}

BOOL CMenuEx::DestroyMenu() {
    // Records and sub-menu objects go even when someone destroyed the handle
    // behind this object's back: nothing else frees them.
    const BOOL alive = m_hMenu && ::IsMenu(m_hMenu);
    // The list runs backwards because a menu built from a template holds nested popups after the
    // ones that contain them, so the inner ones go first.
    for (size_t i = m_subMenus.size(); i-- > 0;)
        delete m_subMenus[i];
    m_subMenus.clear();
    for (CMenuExData* data : m_items)
        delete data;
    m_items.clear();
    const BOOL destroyed = CMenu::DestroyMenu();
    // A handle that was already gone is no failure: TRUE is returned although CMenu had nothing
    // left to destroy.
    return alive ? destroyed : TRUE;
}

BOOL CMenuEx::IsShell4() {
    return TRUE;
}

// ---- the menu resource

BOOL CMenuEx::LoadMenuResource(UINT id) {
    return LoadMenuResource(MAKEINTRESOURCEW(id));
}

BOOL CMenuEx::LoadMenuResource(LPCWSTR name) {
    DWORD size = 0;
    // The old content is dropped only after the new resource was found, so a wrong name leaves the
    // menu as it was.
    const void* bytes = xeport::ResourceBytes(nullptr, name, RT_MENU, &size);
    if (!bytes) return FALSE;
    if (m_hMenu) DestroyMenu();
    if (!CreateMenu()) return FALSE;
    // Only the address of the bytes is kept; BuildFromTemplate turns them into entries and then
    // forgets them.
    m_pLoaded = bytes;
    m_nLoadedSize = size;
    return TRUE;
}

BOOL CMenuEx::LoadMenu(UINT id) {
    return LoadMenuResource(id) && BuildFromTemplate();
}

BOOL CMenuEx::LoadMenu(LPCWSTR name) {
    return LoadMenuResource(name) && BuildFromTemplate();
}

BOOL CMenuEx::BuildFromTemplate() {
    const BOOL ok = BuildFromTemplate(m_pLoaded, m_nLoadedSize);
    // The bytes serve one build. Calling this again without a new load passes null, which is
    // refused and leaves an empty menu.
    m_pLoaded = nullptr;
    m_nLoadedSize = 0;
    return ok;
}

namespace {

// Little-endian words of a template, never read past its end.
struct TemplateReader {
    const uint8_t* p;
    size_t n, at = 0;
    bool Word(WORD& w) {
        // The position never passes n, so the subtraction cannot wrap around. The bytes 0x34 0x12
        // read as 0x1234.
        if (n - at < 2) return false;
        w = (WORD)(p[at] | p[at + 1] << 8);
        at += 2;
        return true;
    }
    bool Text(std::u16string& s) {
        for (WORD c; Word(c);) {
            if (!c) return true;
            s.push_back((char16_t)c);
        }
        // The bytes ran out before the closing zero, so the text does not count as read.
        return false;
    }
};

} // namespace

BOOL CMenuEx::BuildFromTemplate(const void* bytes, size_t size) {
    if (!m_hMenu && !CreateMenu()) return FALSE;
    TemplateReader in{static_cast<const uint8_t*>(bytes), bytes ? size : 0};
    WORD version = 0, offset = 0;
    // The header is a version, which must be 0, and a count of bytes to skip. That count is
    // checked against what is left before the position moves.
    bool ok = in.Word(version) && in.Word(offset) && version == 0 && offset <= in.n - in.at;
    in.at += ok ? offset : 0;
    // The levels being filled, each with whether its last entry came already; the
    // stack lives on the heap, so any nesting the bytes hold is safe.
    struct Level {
        CMenuEx* menu;
        bool ended;
    };
    std::vector<Level> levels{{this, false}};
    while (ok && !levels.empty()) {
        WORD flags = 0, id = 0;
        std::u16string text;
        // A popup entry has no id word, so the id is read only for the others; reading it for both
        // would shift everything that follows.
        ok = in.Word(flags) && ((flags & MF_POPUP) || in.Word(id)) && in.Text(text);
        if (!ok) break;
        const bool end = (flags & MF_END) != 0;
        // The end mark is taken off because AppendMenu knows the same bit as MF_HILITE.
        flags &= (WORD)~MF_END;
        CMenuEx* level = levels.back().menu;
        if (flags & MF_POPUP) {
            auto* sub = new CMenuEx;
            sub->m_pOwner = m_pOwner;
            if (!sub->CreatePopupMenu() ||
                !level->AppendODMenu(text.c_str(), flags | MF_POPUP | MF_OWNERDRAW, (UINT_PTR)sub->m_hMenu, 0)) {
                delete sub;
                ok = false;
                break;
            }
            // The object being loaded owns the popups of all depths, not the level they hang in.
            // DestroyMenu relies on the resulting order, containers before their content.
            m_subMenus.push_back(sub);
            // Marked before the push, while back() is still the containing level. That level
            // closes only once the popup's own entries are finished.
            if (end) levels.back().ended = true;
            levels.push_back({sub, false});
            continue;
        }
        if (!level->AppendODMenu(text.c_str(), flags, id, 0)) {
            ok = false;
            break;
        }
        if (end) {
            levels.back().ended = true;
            // One last entry can close several levels. If File is the last entry of the bar and
            // Exit the last in File, reading Exit removes File and then the bar, and the outer
            // loop stops.
            while (!levels.empty() && levels.back().ended) {
                levels.back().menu->AlignAccelerators();
                levels.pop_back();
            }
        }
    }
    if (!ok) {
        // A template that stops inside its levels is refused as a whole.
        DestroyMenu();
        // After a refusal the object again holds a valid menu, now without entries.
        CreateMenu();
        return FALSE;
    }
    // The menu-bar level shows plain captions; only the popups below it draw.
    for (size_t i = 0; i < m_items.size(); ++i) {
        CMenuExData* data = m_items[i];
        const bool popup = (data->m_nFlags & MF_POPUP) != 0;
        // Without MF_OWNERDRAW, Windows takes the last argument of ModifyMenuW as a string, so the
        // caption is passed there in place of the record.
        data->m_nFlags = (data->m_nFlags & ~(UINT)MF_OWNERDRAW) | MF_BYPOSITION;
        if (data->m_nFlags & MF_SEPARATOR) {
            ::ModifyMenuW(m_hMenu, (UINT)i, data->m_nFlags, 0, nullptr);
            continue;
        }
        ::ModifyMenuW(m_hMenu, (UINT)i, data->m_nFlags | (popup ? MF_POPUP : 0), data->m_nID,
                      data->m_strText);
    }
    return TRUE;
}

void CMenuEx::AlignAccelerators() {
    CWnd* main = AfxGetMainWnd();
    // Measuring needs the main window's DC. Without one the captions stay as they are.
    if (!main || !main->m_hWnd || m_items.empty()) return;
    HDC dc = ::GetDC(main->m_hWnd);
    if (!dc) return;
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    auto width = [dc](const std::u16string& s) {
        SIZE size{0, 0};
        ::GetTextExtentPoint32W(dc, s.c_str(), (int)s.size(), &size);
        return size.cx;
    };
    LONG widest = 0;
    for (const CMenuExData* data : m_items) {
        std::u16string label(data->m_strText.IsEmpty() ? u"" : (const WCHAR*)data->m_strText);
        // "Open\tCtrl+O" counts as "Open ". A caption without a tab is taken whole, since a length
        // of npos reaches to its end.
        label = label.substr(0, label.find(u'\t')) + u" ";
        widest = std::max(widest, width(label));
    }
    for (CMenuExData* data : m_items) {
        if (data->m_strText.IsEmpty()) continue;
        const std::u16string caption((const WCHAR*)data->m_strText);
        const size_t tab = caption.find(u'\t');
        // Entries without an accelerator helped to set the widest label but need no padding
        // themselves.
        if (tab == std::u16string::npos) continue;
        std::u16string label = caption.substr(0, tab);
        // Bounded: each space widens the label, and the widest label bounds the goal.
        for (int guard = 0; width(label) < widest && guard < 1024; ++guard)
            label += u' ';
        // Only the record's text changes; its address, which Windows holds, stays the same, so the
        // entry needs no update.
        data->m_strText = (label + caption.substr(tab)).c_str();
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(main->m_hWnd, dc);
}

// ---- keeping the records in step with the Windows menu

void CMenuEx::RefreshItems() {
    if (!m_hMenu) return;
    // The mark says that a record was claimed in this pass. Separators all have the key 0, so
    // without it several entries could end up sharing one record.
    for (CMenuExData* data : m_items)
        data->m_nReuse = 0;
    std::vector<CMenuExData*> ordered;
    const int count = ::GetMenuItemCount(m_hMenu);
    for (int pos = 0; pos < count; ++pos) {
        const UINT state = ::GetMenuState(m_hMenu, (UINT)pos, MF_BYPOSITION);
        const bool popup = (state & MF_POPUP) != 0;
        const bool separator = !popup && (state & MF_SEPARATOR);
        // The key follows what AppendODMenu stored as id: the handle for a popup, 0 for a
        // separator, the command id otherwise.
        const UINT_PTR key = popup ? (UINT_PTR)::GetSubMenu(m_hMenu, pos)
                             : separator ? 0
                                         : (UINT_PTR)::GetMenuItemID(m_hMenu, pos);
        CMenuExData* found = nullptr;
        // The first unclaimed record wins, so two entries with the same id get separate records,
        // in their old order.
        for (CMenuExData* data : m_items)
            if (!data->m_nReuse && data->m_nID == key && ((data->m_nFlags & MF_POPUP) != 0) == popup) {
                found = data;
                break;
            }
        WCHAR text[1025] = {};
        const int length = separator ? 0 : ::GetMenuStringW(m_hMenu, (UINT)pos, text, 1025, MF_BYPOSITION);
        const UINT bits = popup ? (state & 0xFF) : state; // a popup's high byte counts its entries
        if (!found) {
            // An entry someone appended behind this menu's back: it becomes owner-drawn.
            found = new CMenuExData;
            found->m_strText = length > 0 ? text : u"";
            found->m_nID = key;
            found->m_nFlags = bits | (popup ? 0x510u : separator ? 0xD00u : 0x500u);
            ::ModifyMenuW(m_hMenu, (UINT)pos, found->m_nFlags, key, (LPCWSTR)found);
        } else if (popup) {
            if (length > 0) found->m_strText = text;
        } else if (separator) {
            ::ModifyMenuW(m_hMenu, (UINT)pos, MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW, 0, (LPCWSTR)found);
        } else {
            // A command's record takes over the current state from Windows, while an existing
            // popup or separator record keeps the flags it had.
            found->m_nFlags = state | MF_BYPOSITION | MF_OWNERDRAW;
            if (length > 0) found->m_strText = text;
            ::ModifyMenuW(m_hMenu, (UINT)pos, found->m_nFlags, key, (LPCWSTR)found);
        }
        found->m_nReuse = 1;
        ordered.push_back(found);
    }
    // Records nobody claimed belong to entries that are gone from the Windows menu.
    for (CMenuExData* data : m_items)
        if (!data->m_nReuse) delete data;
    // From here on the index in m_items is the menu position again, which GetItemData and MenuChar
    // depend on.
    m_items = std::move(ordered);
}

void CMenuEx::RefreshMenu(CMenu* menu) {
    if (auto* ex = dynamic_cast<CMenuEx*>(menu)) ex->RefreshItems();
}

LRESULT CMenuEx::MenuChar(UINT ch, UINT flags, CMenu* menu) {
    auto* ex = dynamic_cast<CMenuEx*>(menu);
    if (!(flags & MF_POPUP) || !ex) return 0;
    const std::u16string key{u'&', (char16_t)towlower((wint_t)ch)};
    // The index found below is returned as a menu position, so the records are brought into step
    // first when the counts differ.
    if (::GetMenuItemCount(ex->m_hMenu) != (int)ex->m_items.size()) ex->RefreshItems();
    for (size_t i = 0; i < ex->m_items.size(); ++i) {
        const CMenuExData* data = ex->m_items[i];
        if (data->m_strText.IsEmpty()) continue;
        std::u16string caption((const WCHAR*)data->m_strText);
        for (char16_t& c : caption)
            c = (char16_t)towlower((wint_t)c);
        // The key is searched together with its ampersand: F finds "&File" but not "Offset". The
        // first match wins, and the reply tells Windows to run that entry.
        if (caption.find(key) != std::u16string::npos) return MAKELRESULT((WORD)i, MNC_EXECUTE);
    }
    return 0;
}

// ---- measuring

void CMenuEx::MeasureItem(LPMEASUREITEMSTRUCT item) {
    auto* data = reinterpret_cast<CMenuExData*>(item->itemData);
    if (!data) return;
    if (data->m_nFlags & MF_SEPARATOR) {
        item->itemWidth = 0;
        // A separator takes half the height of a normal menu row, and its width does not influence
        // the menu's.
        item->itemHeight = (UINT)(::GetSystemMetrics(SM_CYMENU) / 2);
        return;
    }
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd) return; // the size stays as Windows passed it
    HDC dc = ::GetDC(main->m_hWnd);
    if (!dc) return;
    HFONT font = ::CreateFontIndirectW(&m_menuFont);
    HGDIOBJ old = IsShell4() && font ? ::SelectObject(dc, font) : nullptr;
    SIZE size{0, 0};
    const WCHAR* text = data->m_strText;
    ::GetTextExtentPoint32W(dc, text ? text : u"", data->m_strText.GetLength(), &size);
    // The font has to be out of the DC before it is deleted.
    if (old) ::SelectObject(dc, old);
    if (font) ::DeleteObject(font);
    ::ReleaseDC(main->m_hWnd, dc);
    // There is room for one image width on either side of the text. With images 16 wide and text
    // of 60 the result is 60 + 32 + 1 = 93.
    item->itemWidth = (UINT)(size.cx + 2 * m_nImageWidth + 1);
    item->itemHeight =
        (UINT)std::max({::GetSystemMetrics(SM_CYMENU), m_nImageHeight + 4, (int)size.cy});
}

// ---- drawing

namespace {

// True when the menu holds a command or separator at any depth.
bool HasEntries(HMENU menu, int depth = 0) {
    // The depth limit keeps the recursion bounded; anything deeper counts as empty.
    if (!menu || depth > 64) return false;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        HMENU sub = ::GetSubMenu(menu, i);
        // An entry without a sub-menu is a command or separator and settles the matter. A popup
        // holding only empty popups still counts as empty.
        if (!sub || HasEntries(sub, depth + 1)) return true;
    }
    return false;
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH b = ::CreateSolidBrush(colour);
    ::FillRect(dc, &r, b);
    ::FrameRect(dc, &r, b);
    ::DeleteObject(b);
}

} // namespace

void CMenuEx::DrawItem(LPDRAWITEMSTRUCT item) {
    auto* data = reinterpret_cast<CMenuExData*>(item->itemData);
    RECT row = item->rcItem;
    if (!data || row.bottom <= row.top) return;
    HDC dc = item->hDC;
    if (data->m_nFlags & MF_SEPARATOR) {
        RECT line = row;
        // The etched line runs through the middle: a row from 10 to 20 has it at 15.
        line.top += (row.bottom - row.top) / 2;
        ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const bool checked = (item->itemState & ODS_CHECKED) != 0;
    const bool grayed = (item->itemState & ODS_GRAYED) != 0;

    // The frame's menu font, else the system's.
    HFONT font = nullptr;
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    // A font with neither height nor face name counts as not set.
    if (frame && (frame->m_logFont.lfHeight || frame->m_logFont.lfFaceName[0]))
        font = ::CreateFontIndirectW(&frame->m_logFont);
    HGDIOBJ oldFont = ::SelectObject(dc, font ? (HGDIOBJ)font : ::GetStockObject(DEFAULT_GUI_FONT));

    // The id of a popup entry is its menu handle, so it can be searched directly.
    const bool emptyPopup = (data->m_nFlags & MF_POPUP) && !HasEntries((HMENU)data->m_nID);
    COLORREF text;
    if (!selected) {
        Fill(dc, row, emptyPopup ? m_crLight : ::GetSysColor(COLOR_MENU));
        text = ::GetSysColor(COLOR_MENUTEXT);
    } else {
        RECT bar = row;
        // The highlight starts right of the check box, so the box keeps its own background. With
        // images 16 wide the box ends at 17 and the highlight begins at 21, counted from the row's
        // left edge.
        if (checked) bar.left += m_nImageWidth + 5;
        Fill(dc, bar, ::GetSysColor(COLOR_HIGHLIGHT));
        text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    }

    if (checked) {
        // Centres the box vertically, and the clamp stops the offset going negative in low rows. A
        // row of 24 with an image of 16 gives (24 - 16 - 4) / 2 = 2, so the box runs from 4 to 20.
        const int g = std::max(0, (int)(row.bottom - row.top - m_nImageHeight - 4) / 2);
        RECT box{row.left + 1, row.top + g + 2, row.left + 1 + m_nImageWidth, row.top + g + 2 + m_nImageHeight};
        Fill(dc, box, ::GetSysColor(COLOR_MENU));
        if (IsShell4()) ::DrawEdge(dc, &box, BDR_SUNKENOUTER, BF_RECT);
        const COLORREF mark = ::GetSysColor(COLOR_MENUTEXT);
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_CHECKMARKS;
        // A checked bitmap set on the entry serves only as the sign for a radio dot; the bitmap
        // itself is not drawn.
        const bool radio = ::GetMenuItemInfoW(m_hMenu, item->itemID, FALSE, &mi) && mi.hbmpChecked;
        if (radio) {
            HBRUSH b = ::CreateSolidBrush(mark);
            HGDIOBJ oldBrush = ::SelectObject(dc, b);
            HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
            ::Ellipse(dc, box.left + 5, box.top + 4, box.left + 11, box.top + 10);
            ::SelectObject(dc, oldPen);
            ::SelectObject(dc, oldBrush);
            ::DeleteObject(b);
        } else {
            const int x = box.left + 4, y = box.top + 4;
            // The tick is plotted pixel by pixel: these points form its left foot, and the loop
            // adds three strokes rising to the right. The first of them runs from (2, 5) to (5,
            // 2).
            static const POINT kFixed[] = {{0, 2}, {0, 3}, {0, 4}, {1, 3}, {1, 4}, {1, 5}, {2, 4}};
            for (const POINT& p : kFixed)
                ::SetPixel(dc, x + p.x, y + p.y, mark);
            for (int i = 0; i < 4; ++i) {
                ::SetPixel(dc, x + i + 2, y + 5 - i, mark);
                ::SetPixel(dc, x + i + 2, y + 6 - i, mark);
                ::SetPixel(dc, x + i + 3, y + 3 - i, mark);
            }
            ::SetPixel(dc, x + 6, y + 1, mark);
            ::SetPixel(dc, x + 6, y + 2, mark);
        }
    }

    if (!data->m_strText.IsEmpty()) {
        const std::u16string caption((const WCHAR*)data->m_strText);
        const size_t first = caption.find(u'\t'), last = caption.rfind(u'\t');
        const std::u16string label = caption.substr(0, first);
        // The label ends at the first tab and the accelerator starts after the last. The check for
        // npos is needed because npos + 1 wraps to 0, which would repeat the whole caption as an
        // accelerator.
        const std::u16string accel = first == std::u16string::npos ? u"" : caption.substr(last + 1);
        RECT area{row.left + m_nImageWidth + 9, row.top - 1, row.right, row.bottom - 1};
        // With an accelerator, one image width stays free at the right edge, since that text is
        // aligned to the right.
        if (first != std::u16string::npos) area.right -= m_nImageWidth;
        const int oldMode = ::SetBkMode(dc, TRANSPARENT);
        auto draw = [&](RECT r, COLORREF colour) {
            ::SetTextColor(dc, colour);
            ::DrawTextW(dc, label.c_str(), (int)label.size(), &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
            if (!accel.empty())
                ::DrawTextW(dc, accel.c_str(), (int)accel.size(), &r, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
        };
        // The colour depends on both states: a grayed entry is embossed on the plain background,
        // but drawn once in the menu colour when the highlight lies behind it.
        if (!grayed) {
            draw(area, text);
        } else if (selected) {
            draw(area, ::GetSysColor(COLOR_MENU));
        } else {
            // Embossed: the highlight one pixel down-right, the gray text over it.
            RECT shadow = area;
            ::OffsetRect(&shadow, 1, 1);
            draw(shadow, ::GetSysColor(COLOR_BTNHIGHLIGHT));
            draw(area, ::GetSysColor(COLOR_GRAYTEXT));
        }
        ::SetBkMode(dc, oldMode);
    }
    ::SelectObject(dc, oldFont);
    // Only the font made here is deleted; the stock font belongs to the system. The old font is
    // already back in the DC at this point.
    if (font) ::DeleteObject(font);
}
