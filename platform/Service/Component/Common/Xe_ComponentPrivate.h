// What the component base's sources share: the truth of a boolean text, and where
// each colour kind keeps its three fields.
//
// Where each colour kind keeps its three fields. The component's colour values,
// set flags and expressions are three arrays in three different orders; this table
// is the one place that maps a colour kind (0 Color ... 16 ScrollbarColor) to its
// slot in each, with the setter's text rules.
#pragma once

#include "XeBaseLib/Xe_FoldHash.h"
#include "XeBaseLib/Xe_WString.h"

// "TRUE" in any case, or "1"; every other text is false.
inline int XeComponentTruth(const Xe_WString& text) {
    return text.CompareNoCase(u"TRUE") == 0 || text.Compare(u"1") == 0 ? 1 : 0;
}

struct Xe_ComponentColorSlot {
    const char16_t* property; // the property name
    int value;                // index into the colour values
    int set;                  // index into the set flags
    int expr;                 // index into the expressions
    int noneIgnored;          // "none" leaves the colour as it is
    int defaultUnsets;        // "default" unsets the colour
    int erase;                // the setter's redraw erases the background
    const char16_t* ambient;  // the name a contained form is told the change by
    int ambientFlag;          // the redraw flag it is told with
    int afterCreation;        // the setter redraws only after creation, with Redraw on
};

enum { XE_COLOR_KIND_COUNT = 17 };

inline const Xe_ComponentColorSlot& XeColorSlot(int kind) {
    static const Xe_ComponentColorSlot slots[XE_COLOR_KIND_COUNT] = {
        {u"Color", 0, 0, 0, 1, 0, 0, u"color", 0, 1},
        {u"WindowColor", 2, 2, 2, 0, 1, 0, u"windowcolor", 0, 0},
        {u"ButtonColor", 3, 3, 3, 0, 0, 0, u"ButtonColor", 0, 0},
        {u"BkColor", 1, 1, 1, 1, 0, 1, u"bkcolor", 1, 1},
        {u"EditColor", 4, 4, 4, 1, 1, 1, u"EditColor", 0, 0},
        {u"DisableColor", 5, 5, 6, 1, 0, 0, u"DisableColor", 0, 1},
        {u"DisableBkColor", 6, 6, 5, 1, 0, 1, u"DisableBkcolor", 1, 1},
        {u"BorderColor", 7, 7, 7, 1, 0, 1, u"BorderColor", 1, 1},
        {u"DkShadowColor", 10, 8, 8, 0, 0, 0, u"DarkShadowColor", 0, 0},
        {u"Hilight3dColor", 11, 11, 11, 0, 0, 0, u"Hilight3dColor", 0, 0},
        {u"HilightColor", 9, 9, 9, 0, 0, 0, u"HilightColor", 0, 0},
        {u"HilightTextColor", 8, 10, 10, 0, 0, 0, u"HilightTextColor", 0, 0},
        {u"ShadowColor", 12, 12, 12, 0, 0, 0, u"ShadowColor", 0, 0},
        {u"Face3dColor", 13, 13, 13, 0, 0, 0, u"Face3dColor", 0, 0},
        {u"Light3dColor", 14, 14, 14, 0, 0, 0, u"Light3dColor", 0, 0},
        {u"ArrowColor", 15, 15, 15, 0, 0, 0, u"ArrowColor", 0, 0},
        {u"ScrollbarColor", 16, 16, 16, 0, 0, 0, u"ScrollbarColor", 0, 0},
    };
    return slots[kind];
}

// Colour kinds by name.
enum {
    XE_CK_COLOR = 0,
    XE_CK_WINDOW = 1,
    XE_CK_BUTTON = 2,
    XE_CK_BK = 3,
    XE_CK_EDIT = 4,
    XE_CK_DISABLE = 5,
    XE_CK_DISABLEBK = 6,
    XE_CK_BORDER = 7,
    XE_CK_DKSHADOW = 8,
    XE_CK_HILIGHT3D = 9,
    XE_CK_HILIGHT = 10,
    XE_CK_HILIGHTTEXT = 11,
    XE_CK_SHADOW = 12,
    XE_CK_FACE3D = 13,
    XE_CK_LIGHT3D = 14,
    XE_CK_ARROW = 15,
    XE_CK_SCROLLBAR = 16
};

// A name index over a sorted member table whose names are ASCII: a lookup folds the
// name once and probes a small hash table instead of comparing names down a binary
// search. ASCII folds the same in every locale, so for a name of ASCII units shorter
// than a row's name field the answer is the row the table search would find (a
// whole-name match) or none; for any other name Find answers -2 and the caller
// searches the table as usual.
class Xe_ComponentRowIndex {
public:
    template <class Row> Xe_ComponentRowIndex(const Row* rows, int count) {
        for (int& slot : m_slots) slot = -1;
        for (int i = 0; i < count; ++i) {
            WCHAR folded[kMaxName];
            int n = Fold(rows[i].name, folded);
            if (n < 0) continue; // not indexable: such a name is found by the search
            unsigned h = Hash(folded, n);
            while (m_slots[h % kSlots] >= 0) ++h;
            m_slots[h % kSlots] = i;
            for (int k = 0; k <= n; ++k) m_names[i][k] = folded[k];
        }
    }
    // The row index, -1 when no row has the name, -2 when the index cannot tell.
    int Find(const WCHAR* name) const {
        if (!name) return -2;
        // Folded and hashed in one pass: every script name asked of a form comes here.
        WCHAR folded[kMaxName];
        xe_fold::Hasher hash;
        int n = 0;
        for (; name[n]; ++n) {
            if (n >= kMaxName - 1 || name[n] >= 0x80) return -2;
            const WCHAR c = (WCHAR)xe_fold::Ascii(name[n]);
            folded[n] = c;
            hash.Add(c);
        }
        folded[n] = 0;
        for (unsigned h = hash.Done();; ++h) {
            int i = m_slots[h % kSlots];
            if (i < 0) return -1;
            if (Same(m_names[i], folded, n)) return i;
        }
    }

private:
    enum { kMaxName = 31, kSlots = 128, kRows = 64 };
    // The lower-case form and its length, or -1 for a name of other units or too long.
    static int Fold(const WCHAR* name, WCHAR* out) {
        int n = 0;
        for (; name[n]; ++n) {
            if (n >= kMaxName - 1 || name[n] >= 0x80) return -1;
            WCHAR c = name[n];
            out[n] = c >= u'A' && c <= u'Z' ? (WCHAR)(c + 32) : c;
        }
        out[n] = 0;
        return n;
    }
    static unsigned Hash(const WCHAR* s, int n) {
        xe_fold::Hasher h;
        for (int i = 0; i < n; ++i) h.Add(s[i]);
        return h.Done();
    }
    static bool Same(const WCHAR* a, const WCHAR* b, int n) {
        for (int i = 0; i <= n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    int m_slots[kSlots];
    WCHAR m_names[kRows][kMaxName] = {};
};
