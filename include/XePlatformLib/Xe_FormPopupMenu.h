// Popup menus of a form built from the rows of a dataset: each row is one item whose
// level nests it under the row before, and the options text places the menu. The form
// window reads the rows, builds the menu here, tracks it and gives the bitmaps back.
#pragma once

#include <functional>
#include <vector>

#include <xeport/menu.h>

#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_WString.h"

// One row as the menu sees it.
struct Xe_PopupMenuRow {
    int level = 0;
    int id = 0;
    UINT state = 0; // MF_GRAYED | MF_DISABLED, MF_CHECKED or 0
    Xe_WString text;
    Xe_WString image; // an image id of the application; empty: no image
};

// How the menu is placed: TrackPopupMenuEx flags and, when both sizes were given, the
// size of the rectangle the menu keeps clear of from the point.
struct Xe_PopupMenuPlacement {
    UINT flags = TPM_RETURNCMD;
    bool exclude = false;
    int width = 0;
    int height = 0;
};

// A built menu and everything made for it.
struct Xe_PopupMenu {
    HMENU root = nullptr;
    std::vector<HMENU> menus;     // the root and every submenu made
    std::vector<HBITMAP> bitmaps; // one entry per bitmap taken
};

class XE_PLATFORM_API Xe_PopupMenuBuilder {
public:
    // "DISABLE" or "CHECK" once blanks are trimmed, in any case; anything else no state.
    static UINT StatusState(const Xe_WString& status);
    // The option text: ALIGN, VALIGN, Width and Height (-1 counts as absent).
    static Xe_PopupMenuPlacement Placement(const Xe_WString& options);
    // The popup of the rows. A row deeper than the one before is its first child, one as
    // deep its sibling, a shallower one climbs back to the first row it is not below.
    // makeBitmap is asked for each row with an image; every bitmap it answers is kept,
    // once per answer, so that Destroy gives back exactly what was taken whatever the
    // rows have become meanwhile.
    static Xe_PopupMenu Build(const std::vector<Xe_PopupMenuRow>& rows,
                              const std::function<HBITMAP(const Xe_WString&)>& makeBitmap);
    // Destroys the menu with every submenu, also one that repeated command ids left
    // unattached, and hands each bitmap taken to giveBack.
    static void Destroy(Xe_PopupMenu& menu, const std::function<void(HBITMAP)>& giveBack);
};
