// Building a popup menu from rows: the level stack and the option text.
#include "XePlatformLib/Xe_FormPopupMenu.h"

#include <climits>

#include "XeClassLib/Xe_Variable.h"

namespace {

// An item that can still take children or a sibling. The stack of these runs from the root to the
// item added last, with levels rising towards the top.
struct Record {
    int level;
    int id;
    HMENU menu;    // the menu holding the item
    HMENU submenu; // made when the first child arrives
};

// Blanks are spaces, tabs and line ends.
bool IsBlank(WCHAR c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Names are compared without regard to case and the first match wins. The pointer leads into the
// list and is good only as long as the list is.
const Xe_Variant* Option(const Xe_VariableList& list, const char16_t* name) {
    for (int i = 0; i < list.Count(); ++i)
        if (list.Id(i).CompareNoCase(name) == 0) return &list.Var(i);
    return nullptr;
}

// An integer option, -1 when missing (which callers treat as absent too).
int SizeOption(const Xe_VariableList& list, const char16_t* name) {
    const Xe_Variant* value = Option(list, name);
    if (!value) return -1;
    const Xe_WString text = value->ToString();
    // An empty value counts as missing instead of becoming 0, while a written 0 is a real size.
    if (text.IsEmpty()) return -1;
    return (int)value->ToInteger();
}

} // namespace

// The same bits serve as AppendMenuW flags and as the item's fState. A status of " check " gives
// MF_CHECKED; an empty or unknown word gives 0, a plain enabled item.
UINT Xe_PopupMenuBuilder::StatusState(const Xe_WString& status) {
    int begin = 0, end = status.GetLength();
    while (begin < end && IsBlank(status.GetAt(begin))) ++begin;
    while (end > begin && IsBlank(status.GetAt(end - 1))) --end;
    const Xe_WString word = status.Mid(begin, end - begin);
    if (word.CompareNoCase(u"DISABLE") == 0) return MF_GRAYED | MF_DISABLED;
    if (word.CompareNoCase(u"CHECK") == 0) return MF_CHECKED;
    return 0;
}

Xe_PopupMenuPlacement Xe_PopupMenuBuilder::Placement(const Xe_WString& options) {
    Xe_PopupMenuPlacement placement;
    Xe_VariableList list(0);
    // Options that are empty or yield no variables leave the default placement. Unknown
    // alignments, LEFT and TOP add no flag, the last two because their Win32 flags are 0.
    if (options.IsEmpty() || list.SetStr((const WCHAR*)options) <= 0) return placement;
    if (const Xe_Variant* align = Option(list, u"ALIGN")) {
        const Xe_WString text = align->ToString();
        if (text.CompareNoCase(u"CENTER") == 0) placement.flags |= TPM_CENTERALIGN;
        else if (text.CompareNoCase(u"RIGHT") == 0) placement.flags |= TPM_RIGHTALIGN;
    }
    if (const Xe_Variant* valign = Option(list, u"VALIGN")) {
        const Xe_WString text = valign->ToString();
        if (text.CompareNoCase(u"MIDDLE") == 0) placement.flags |= TPM_VCENTERALIGN;
        else if (text.CompareNoCase(u"BOTTOM") == 0) placement.flags |= TPM_BOTTOMALIGN;
    }
    const int width = SizeOption(list, u"Width");
    const int height = SizeOption(list, u"Height");
    // Both sizes are needed for an exclusion rectangle; one alone has no effect.
    if (width != -1 && height != -1) {
        placement.exclude = true;
        placement.width = width;
        placement.height = height;
    }
    return placement;
}

// Rows come in display order, a child after its parent. Levels 0, 1, 1, 0 give an item, a submenu
// of two under it, and a second top item: the last row pops the level 1 record and joins the menu
// of the first. Items are looked up by id, which presumes ids that differ.
Xe_PopupMenu Xe_PopupMenuBuilder::Build(
    const std::vector<Xe_PopupMenuRow>& rows,
    const std::function<HBITMAP(const Xe_WString&)>& makeBitmap) {
    Xe_PopupMenu made;
    HMENU root = CreatePopupMenu();
    made.root = root;
    made.menus.push_back(root);
    // The bottom record stands for the root menu, which is its submenu from the start, so
    // top-level rows go through the child branch without anything being attached. It is never
    // popped.
    std::vector<Record> stack{{INT_MIN, -1, nullptr, root}};
    for (const Xe_PopupMenuRow& row : rows) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE;
        info.fState = row.state;
        if (!row.image.IsEmpty()) {
            info.fMask |= MIIM_BITMAP;
            info.hbmpItem = makeBitmap ? makeBitmap(row.image) : nullptr;
            // Noted once per row, even if two rows get the same handle, so that Destroy gives back
            // as many as were made.
            if (info.hbmpItem) made.bitmaps.push_back(info.hbmpItem);
        }
        while (stack.size() > 1 && row.level < stack.back().level) stack.pop_back();
        HMENU into;
        if (row.level != stack.back().level || stack.size() == 1) {
            Record& top = stack.back();
            // The submenu may exist already: after levels 0, 2 the level 1 row pops the 2, finds
            // the level 0 item on top and joins the same submenu.
            if (!top.submenu) {
                top.submenu = CreatePopupMenu();
                made.menus.push_back(top.submenu);
                MENUITEMINFOW attach{};
                attach.cbSize = sizeof attach;
                attach.fMask = MIIM_SUBMENU;
                attach.hSubMenu = top.submenu;
                if (top.menu) SetMenuItemInfoW(top.menu, (UINT)top.id, FALSE, &attach);
            }
            into = top.submenu;
        } else {
            into = stack.back().menu;
            // A sibling replaces the previous item of its level, which can take no more children.
            stack.pop_back();
        }
        AppendMenuW(into, MF_STRING | row.state, (UINT_PTR)(UINT)row.id, row.text);
        SetMenuItemInfoW(into, (UINT)row.id, FALSE, &info);
        stack.push_back({row.level, row.id, into, nullptr});
    }
    return made;
}

void Xe_PopupMenuBuilder::Destroy(Xe_PopupMenu& menu,
                                  const std::function<void(HBITMAP)>& giveBack) {
    // DestroyMenu also destroys the submenus attached below the root, so the handles left are
    // tested with IsMenu before they are destroyed.
    if (menu.root) DestroyMenu(menu.root);
    // A submenu attached to an item that already had one, or to none, is not reached
    // from the root; nothing has made menus since these, so a live handle is still ours.
    for (HMENU m : menu.menus)
        if (m != menu.root && IsMenu(m)) DestroyMenu(m);
    menu.root = nullptr;
    menu.menus.clear();
    // Bitmaps go back after the menus that show them are gone. Emptying the lists and the root
    // makes a second call do nothing.
    for (HBITMAP bitmap : menu.bitmaps)
        if (giveBack) giveBack(bitmap);
    menu.bitmaps.clear();
}
