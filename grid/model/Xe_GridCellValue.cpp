// The attributes of a cell for a concrete row: a fixed value, or the value of the
// attribute's expression run in the grid's dataset-row context on that row. The
// painter asks for many attributes of many cells per row, and formats repeat the same
// expression in many cells, so evaluated values of the body cells can be kept per
// row ("row") or per pivot column ("col") in the expression cache: the cells of the
// body hold, per attribute, the index of their expression's entry in the cache.
#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "grid/model/Xe_Grid.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// Answers what a cell looks like at a given row and pivot column. An accessor typically returns
// the fixed setting, unless a marker value or flag says the attribute is an expression; SlotValue
// or GetCellExprValue then runs it, and the result is turned into a code, colour, text or font.
// SlotValue shares the expression caches with UpdateExprInfo, which must run after the body cells
// change, because it hands out the indexes the cells carry. RecalcExprCache must run before a
// cached value may be computed for another row or column.
struct Word {
    const WCHAR* word;
    int code;
};

// The code of a value's text among words (code units, without regard to case); the
// empty text gives empty, any other text other.
template <size_t N>
int WordCode(const Word (&words)[N], const Xe_Variant& value, int empty, int other) {
    // Only the text form counts, so a value of another type is matched by what ToString makes of
    // it. Callers pass separate results for empty and for unknown text, which lets some of them
    // tell "nothing given" from "not a known word".
    const Xe_WString text = value.ToString();
    if (text.IsEmpty()) return empty;
    for (const Word& w : words)
        if (xe_stricmp2W(text, w.word) == 0) return w.code;
    return other;
}

// The codes are not in reading order: center is 2 and right is 3. They must agree with the numbers
// stored directly in a cell's m_Align, since GetAlignValue returns either kind to the same caller.
const Word kAligns[] = {{u"left", 1}, {u"right", 3}, {u"center", 2}};
// Here center is 3, while in kAligns it is 2, so the two tables cannot be exchanged.
const Word kVAligns[] = {{u"top", 1}, {u"bottom", 2}, {u"center", 3}};
const Word kSuppressAligns[] = {{u"first", 1}, {u"middle", 3}, {u"last", 2}};
// These codes share their range with the fixed m_DisplayType: date is 20 and currency is 21, the
// same numbers the format reader passes to SetDisplayType for domain rules.
const Word kDisplays[] = {
    {u"number", 17}, {u"numberexp", 22}, {u"text", 18},   {u"exponent", 19},   {u"date", 20},
    {u"currency", 21}, {u"checkbox", 32}, {u"combo", 33}, {u"image", 48},      {u"button", 34},
    {u"bar", 49},    {u"bar_notext", 50}, {u"NULL", 153},
};
const Word kCellTypes[] = {{u"head", 1}, {u"body", 2}, {u"summary", 3}};
const Word kLayoutRtls[] = {{u"false", 1}, {u"true", 2}, {u"language", 3}};
// The word none has the real code 0, which is why GetEditScrollValue uses -1 for a missing or
// unknown value.
const Word kScrollBars[] = {{u"none", 0}, {u"horz", 1}, {u"vert", 2}, {u"both", 3}};
const Word kCursors[] = {{u"cross", 1},   {u"hand", 2},  {u"help", 3}, {u"no", 4},
                         {u"uparrow", 5}, {u"ibeam", 6}, {u"wait", 7}};

// The sixteen cached attributes, by slot.
enum Slot : int {
    // The order is a contract: SlotExpr lists its expressions in it, SlotIndex splits it after the
    // sixth member, and the cache entries use the same numbers as array positions. A new member
    // needs all of these changed, and S_COUNT must not exceed the cache's SLOTS.
    S_BKCOLOR,
    S_BKCOLOR2,
    S_COLOR,
    S_ALIGN,
    S_VALIGN,
    S_SUPPRESSALIGN,
    S_DISPLAY,
    S_FONT,
    S_MASK,
    S_BKIMAGE,
    S_EXPANDSHOW,
    S_EXPANDCHAR,
    S_EXPANDIMAGE,
    S_EXPANDFONT,
    S_EXPANDCOLOR,
    S_CELLTYPE,
    S_COUNT
};

// The cell's cache index of a slot: the first six live in the cell, the others in
// its display information.
int& SlotIndex(Xe_GridCell& cell, int slot) {
    // S_SUPPRESSALIGN is 5 and stays in the cell. S_DISPLAY is 6 and becomes position 0 of the
    // display information, and S_CELLTYPE, 15, becomes position 9.
    return slot < 6 ? cell.m_ExprSlot[slot] : cell.m_DispInfo.m_ExprSlot[slot - 6];
}

// Gives the expression object behind a slot, so that registration can loop over numbers instead of
// naming sixteen members. The slot is not range-checked; it must lie from 0 to S_COUNT - 1.
const Xe_Expr& SlotExpr(const Xe_GridCell& cell, int slot) {
    const Xe_GridDispInfo& d = cell.m_DispInfo;
    // Positions follow the Slot enum exactly. Two entries swapped here would register one
    // attribute's text under another's slot, and cells would then share values across attributes.
    const Xe_Expr* const exprs[S_COUNT] = {
        &cell.m_BkColorExpr,   &cell.m_BkColor2Expr,   &cell.m_ColorExpr,      &cell.m_AlignExpr,
        &cell.m_VAlignExpr,    &cell.m_SuppressAlignExpr, &d.m_TypeExpr,       &d.m_FontExpr,
        &d.m_MaskExpr,         &d.m_BkImageExpr,       &d.m_ExpandShowExpr,    &d.m_ExpandCharExpr,
        &d.m_ExpandImageExpr,  &d.m_ExpandFontExpr,    &d.m_ExpandColorExpr,   &d.m_CellTypeExpr,
    };
    return *exprs[slot];
}

// A missing dataset and one without columns count as the same thing: there is nothing to run an
// expression on, so the accessors fall back to their "no value" result.
bool HasColumns(const Xe_Dataset* dataset) {
    return dataset && dataset->GetColCount() > 0;
}

// A font member has two ways to hold no font, null and XE_GRID_NOFONT; both must be ruled out
// before the handle is used or destroyed.
bool IsHandle(HFONT font) {
    return font && font != XE_GRID_NOFONT;
}

// A colour value: a number is the colour, anything else its text's colour.
DWORD ColourOf(const Xe_Variant& value) {
    // Null is tested first, so that an expression without a result gives "no colour" and not
    // whatever its empty text would convert to.
    if (value.vt == XE_VAR_NULL) return XE_GRID_NOCOLOR;
    if (value.vt == XE_VAR_INTEGER || value.vt == XE_VAR_DECIMAL) return (DWORD)value.ToInteger();
    return (DWORD)GetColorValue(value.ToString(), 0, nullptr);
}

} // namespace

// ---- registering expressions

LONG Xe_Grid::UpdateExprInfoCell(Xe_GridCell* cell, Xe_GridCellExprCacheList& list) {
    if (!cell) return 0;
    // Every slot is assigned on every run, either a fresh index or -1, so nothing from an earlier
    // registration survives. With an empty list, a cell with texts for slots 0 and 2 puts both
    // into entry 0; a second cell with a different text for slot 0 gets entry 1 for that slot.
    for (int slot = 0; slot < S_COUNT; ++slot) {
        const Xe_WString& text = SlotExpr(*cell, slot).GetText();
        // Registration starts from an empty list: an index kept from before would name
        // another attribute's expression, so a slot without a text has none.
        if (text.IsEmpty()) {
            SlotIndex(*cell, slot) = -1;
            continue;
        }
        int free = 0;
        // Equal texts of the same slot get the same index, which is what lets many cells share one
        // evaluation. The slot is part of the search, so the same text used for two attributes is
        // kept and evaluated separately.
        int index = list.FindExpr(slot, free, text);
        // FindExpr has left in free the place where the text belongs: an existing entry whose slot
        // is still unused, or the count, which makes AddExpr append. If that fails the index is
        // -1, and SlotValue then evaluates the expression at each call without caching.
        if (index < 0) index = list.AddExpr(slot, free, text);
        SlotIndex(*cell, slot) = index;
    }
    return 0;
}

// Sets all indexes to -1, the value SlotValue reads as "not cached", for the time when neither
// cache mode is on.
LONG Xe_Grid::ResetExprInfoCell(Xe_GridCell* cell) {
    if (!cell) return 0;
    for (int& slot : cell->m_ExprSlot) slot = -1;
    for (int& slot : cell->m_DispInfo.m_ExprSlot) slot = -1;
    return 0;
}

// Rebuilds the link between body cells and cache from nothing. The list in use is cleared before
// the cells are visited, because indexes are only meaningful for the list that issued them. Head
// and summary cells are not visited.
LONG Xe_Grid::UpdateExprInfo() {
    // Each body cell, a compound cell by its sub-cells, made the band's own to write.
    auto eachBodyCell = [&](auto visit) {
        for (int i = 0, n = m_BodyCells.Count(); i < n; ++i) {
            Xe_GridCell* cell = m_BodyCells.GetSafeItem(i);
            if (!cell) continue;
            // A compound cell's own expressions are not registered, only those of its sub-cells.
            if (cell->m_ValueKind != XE_GRID_VALUE_COMPOUND) {
                visit(cell);
                continue;
            }
            for (int j = 0, m = cell->m_SubCells.Count(); j < m; ++j)
                if (Xe_GridCell* sub = cell->m_SubCells.GetSafeItem(j)) visit(sub);
        }
    };
    if (m_UseRowExprCache) {
        m_RowExprCache.Clear();
        eachBodyCell([&](Xe_GridCell* cell) { UpdateExprInfoCell(cell, m_RowExprCache); });
    }
    if (m_UseColExprCache) {
        m_ColExprCache.Clear();
        eachBodyCell([&](Xe_GridCell* cell) { UpdateExprInfoCell(cell, m_ColExprCache); });
    }
    // With caching off, the cells must lose their indexes too; they would otherwise point into
    // lists that are now empty.
    if (!m_UseRowExprCache && !m_UseColExprCache) {
        m_RowExprCache.Clear();
        m_ColExprCache.Clear();
        eachBodyCell([&](Xe_GridCell* cell) { ResetExprInfoCell(cell); });
    }
    return 0;
}

int Xe_Grid::RecalcExprCache(Xe_Dataset* dataset, Xe_GridCellExprCacheList& list, int, int) {
    // Drops the kept values and their valid flags but not the texts, so the indexes stored in the
    // cells stay usable. The next SlotValue call for each entry evaluates again.
    list.SetRecalc(0);
    return dataset ? 1 : 0;
}

// Turns on at most one mode: the words are compared without regard to case, and any other text
// switches both modes off. The text itself is kept as given, so get_UseExprCache returns it even
// if it chose no mode.
void Xe_Grid::SetUseExprCache(const Xe_WString& text) {
    m_UseExprCache = text;
    m_UseRowExprCache = m_UseColExprCache = 0;
    if (xe_stricmpW(text, u"row") == 0)
        m_UseRowExprCache = 1;
    else if (xe_stricmpW(text, u"col") == 0)
        m_UseColExprCache = 1;
    // Must follow the flags, since UpdateExprInfo reads them to decide which list to fill or
    // whether to reset the cells.
    UpdateExprInfo();
}

LONG Xe_Grid::get_UseExprCache(const Xe_VariantList*, Xe_Variant& value) {
    value = m_UseExprCache;
    return 0;
}

LONG Xe_Grid::set_UseExprCache(const Xe_VariantList*, const Xe_Variant& value) {
    SetUseExprCache(value.ToString());
    return 0;
}

// ---- evaluation

void Xe_Grid::PositionContext(Xe_Dataset* dataset, int row, int col) {
    // Without a component the current positions become -1, while the row and column asked for are
    // still passed on. Outside pivot mode the pivot positions are left as they were.
    m_DatasetCtx.SetDefaultDataset(dataset);
    // The expression reads the cell's row; the dataset's own position stays the
    // grid's current row.
    const Xe_DatasetComp* component = GetBindDatasetComp();
    m_DatasetCtx.SetRowPosition(component ? component->GetRowPosition() : -1, row, 0, -1);
    if (!m_IsPivot) return;
    m_DatasetCtx.SetPivotRowPosition(component ? component->GetPivotRowPosition() : -1, row, 0,
                                     -1);
    m_DatasetCtx.SetPivotColPosition(component ? component->GetPivotColPosition() : -1, col, 0,
                                     -1);
}

// Gets one attribute's value, from the cache if it holds a valid one, else by running the
// expression and keeping the result. Returns 0 only when there is no usable dataset, and value is
// then untouched. Neither row nor column is part of the cache key, so a kept value is right only
// for the row or pivot column it was computed for, until RecalcExprCache clears it.
int Xe_Grid::SlotValue(Xe_Expr& expr, int slot, int index, int row, int col, Xe_Variant& value,
                       Xe_Dataset* dataset) {
    Xe_GridCellExprCacheList* list =
        m_UseRowExprCache ? &m_RowExprCache : m_UseColExprCache ? &m_ColExprCache : nullptr;
    // A valid entry answers; one refused (an index the list does not hold) is no value.
    if (index >= 0 && list && list->GetCheck(slot, index) == 1) {
        list->GetValue(slot, index, value);
        return 1;
    }
    // A null dataset stands for the bound one. It is looked up only after a cache miss, which
    // spares the component search on the frequent path.
    if (!dataset) dataset = GetBindDataset();
    if (!HasColumns(dataset)) return 0;
    RunExpr(dataset, expr, row, col, value);
    // A failure is kept too: it is evaluated, and reported, once per recalculation.
    if (list && index >= 0) {
        // The value goes in before the check is set, so a set check always has its value beside
        // it. Both calls are harmless for an index the list lacks: they answer -1 and store
        // nothing.
        list->SetValue(slot, index, value);
        list->SetCheck(slot, index, 1);
    }
    return 1;
}

// The uncached way, for attributes that have no slot. It runs the expression at every call, and
// its 1 means that there was a dataset to run on, not that the expression succeeded.
int Xe_Grid::GetCellExprValue(Xe_Expr& expr, int row, int col, Xe_Variant& value) {
    Xe_Dataset* dataset = GetBindDataset();
    if (!HasColumns(dataset)) return 0;
    RunExpr(dataset, expr, row, col, value);
    return 1;
}

// ---- the accessors

DWORD Xe_Grid::GetExprColor(Xe_Dataset* dataset, int row, int col, Xe_Expr& expr, int slot,
                            int index) {
    // Only the upper ends are checked, so the negative rows used for head (-1) and summary (-2)
    // pass. Outside pivot mode GetColCount is 0, so col must be negative there: row 5 with col -1
    // is evaluated, row 5 with col 0 gives no colour.
    if (row >= GetRowCount() || col >= GetColCount() || !HasColumns(dataset))
        return XE_GRID_NOCOLOR;
    Xe_Variant value;
    SlotValue(expr, slot, index, row, col, value, dataset);
    return ColourOf(value);
}

int Xe_Grid::GetAlignValue(Xe_GridCell* cell, int row, int col) {
    if (!cell) return -1;
    // XE_GRID_EXPRCODE in the member means "ask the expression"; any other number is the answer
    // itself and costs no evaluation.
    if (cell->m_Align != XE_GRID_EXPRCODE) return cell->m_Align;
    Xe_Variant value;
    if (!SlotValue(cell->m_AlignExpr, S_ALIGN, cell->m_ExprSlot[S_ALIGN], row, col, value))
        return -1;
    // An empty text gives -1, like a missing dataset, while a word outside the table gives
    // XE_GRID_EXPRCODE.
    return WordCode(kAligns, value, -1, XE_GRID_EXPRCODE);
}

int Xe_Grid::GetVAlignValue(Xe_GridCell* cell, int row, int col) {
    if (!cell) return -1;
    if (cell->m_VAlign != XE_GRID_EXPRCODE) return cell->m_VAlign;
    Xe_Variant value;
    if (!SlotValue(cell->m_VAlignExpr, S_VALIGN, cell->m_ExprSlot[S_VALIGN], row, col, value))
        return -1;
    return WordCode(kVAligns, value, -1, XE_GRID_EXPRCODE);
}

int Xe_Grid::GetSuppAlignValue(Xe_GridCell* cell, int row, int col) {
    if (!cell) return -1;
    if (cell->m_SuppressAlign != XE_GRID_EXPRCODE) return cell->m_SuppressAlign;
    Xe_Variant value;
    if (!SlotValue(cell->m_SuppressAlignExpr, S_SUPPRESSALIGN, cell->m_ExprSlot[S_SUPPRESSALIGN],
                   row, col, value))
        return -1;
    return WordCode(kSuppressAligns, value, -1, XE_GRID_EXPRCODE);
}

int Xe_Grid::GetDisplayValue(Xe_GridCell* cell, int row, int col) {
    if (!cell) return XE_GRID_DISP_DEFAULT;
    Xe_GridDispInfo& disp = cell->m_DispInfo;
    if (disp.m_DisplayType != XE_GRID_EXPRDISPLAY) return disp.m_DisplayType;
    Xe_Variant value;
    if (!SlotValue(disp.m_TypeExpr, S_DISPLAY, SlotIndex(*cell, S_DISPLAY), row, col, value))
        return XE_GRID_DISP_DEFAULT;
    // Unlike the alignments, empty and unknown words both end in the default display, so a caller
    // gets a drawable type in either case.
    return WordCode(kDisplays, value, XE_GRID_DISP_DEFAULT, XE_GRID_DISP_DEFAULT);
}

Xe_WString Xe_Grid::GetBkImageValue(Xe_GridCell* cell, int row, int col) {
    if (!cell) return Xe_WString();
    Xe_GridDispInfo& disp = cell->m_DispInfo;
    if (!disp.m_BkImageIsExpr) return disp.m_BkImageID;
    Xe_Variant value;
    if (!SlotValue(disp.m_BkImageExpr, S_BKIMAGE, SlotIndex(*cell, S_BKIMAGE), row, col, value))
        return Xe_WString();
    return value.ToString();
}

// The expression's number is returned as it is, not reduced to 0 or 1.
int Xe_Grid::GetExpandShowValue(Xe_GridCell* cell, int row, int col) {
    if (!cell) return 0;
    Xe_GridDispInfo& disp = cell->m_DispInfo;
    if (!disp.m_ExpandShowIsExpr) return disp.m_ExpandShow;
    Xe_Variant value;
    if (!SlotValue(disp.m_ExpandShowExpr, S_EXPANDSHOW, SlotIndex(*cell, S_EXPANDSHOW), row, col,
                   value))
        return 0;
    return value.ToInteger();
}

Xe_WString Xe_Grid::GetExpandCharValue(Xe_GridCell* cell, int row, int col) {
    if (!cell) return Xe_WString();
    Xe_GridDispInfo& disp = cell->m_DispInfo;
    if (!disp.m_ExpandCharIsExpr) return disp.m_ExpandChar;
    Xe_Variant value;
    if (!SlotValue(disp.m_ExpandCharExpr, S_EXPANDCHAR, SlotIndex(*cell, S_EXPANDCHAR), row, col,
                   value))
        return Xe_WString();
    return value.ToString();
}

Xe_WString Xe_Grid::GetExpandImageValue(Xe_GridCell* cell, int row, int col) {
    if (!cell) return Xe_WString();
    Xe_GridDispInfo& disp = cell->m_DispInfo;
    if (!disp.m_ExpandImageIsExpr) return disp.m_ExpandImage;
    Xe_Variant value;
    if (!SlotValue(disp.m_ExpandImageExpr, S_EXPANDIMAGE, SlotIndex(*cell, S_EXPANDIMAGE), row,
                   col, value))
        return Xe_WString();
    return value.ToString();
}

DWORD Xe_Grid::GetExpandColor(Xe_GridCell* cell, int row, int col) {
    if (!cell) return XE_GRID_NOCOLOR;
    Xe_GridDispInfo& disp = cell->m_DispInfo;
    if (disp.m_ExpandColor != XE_GRID_EXPRCOLOR) return disp.m_ExpandColor;
    Xe_Variant value;
    if (!SlotValue(disp.m_ExpandColorExpr, S_EXPANDCOLOR, SlotIndex(*cell, S_EXPANDCOLOR), row,
                   col, value))
        return XE_GRID_NOCOLOR;
    return ColourOf(value);
}

// Here -1 means that nothing could be evaluated, and 0 that the expression gave an empty or
// unknown word.
int Xe_Grid::GetCellTypeValue(Xe_GridCell* cell, int row, int col) {
    if (!cell) return -1;
    Xe_GridDispInfo& disp = cell->m_DispInfo;
    if (!disp.m_CellTypeIsExpr) return disp.m_CellType;
    Xe_Variant value;
    if (!SlotValue(disp.m_CellTypeExpr, S_CELLTYPE, SlotIndex(*cell, S_CELLTYPE), row, col, value))
        return -1;
    return WordCode(kCellTypes, value, 0, 0);
}

// The uncached accessors look for the bound dataset before anything else.

int Xe_Grid::GetCellLayoutRtl(Xe_GridCell* cell, int row, int col) {
    // Even a fixed setting is withheld, as -1, while the grid has no dataset with columns.
    if (!cell || !HasColumns(GetBindDataset())) return -1;
    Xe_GridDispInfo& disp = cell->m_DispInfo;
    if (!disp.m_LayoutRtlIsExpr) return disp.m_LayoutRtl;
    Xe_Variant value;
    if (!GetCellExprValue(disp.m_LayoutRtlExpr, row, col, value)) return -1;
    return WordCode(kLayoutRtls, value, 0, 0);
}

int Xe_Grid::GetEditScrollValue(Xe_GridCell* cell, int row, int col) {
    if (!cell || !HasColumns(GetBindDataset())) return -1;
    Xe_GridEditInfo& edit = cell->m_EditInfo;
    if (edit.m_ScrollBar != XE_GRID_EXPRCODE) return edit.m_ScrollBar;
    Xe_Variant value;
    if (!GetCellExprValue(edit.m_ScrollExpr, row, col, value)) return -1;
    return WordCode(kScrollBars, value, -1, -1);
}

// An empty result can mean no filter, no cell, no dataset or an expression that gave an empty
// text; callers cannot tell these apart.
Xe_WString Xe_Grid::GetComboFilterValue(Xe_GridCell* cell, int row, int col) {
    if (!cell || !HasColumns(GetBindDataset())) return Xe_WString();
    Xe_GridEditInfo& edit = cell->m_EditInfo;
    if (!edit.m_ComboFilterIsExpr) return edit.m_ComboFilter;
    Xe_Variant value;
    if (!GetCellExprValue(edit.m_ComboFilterExpr, row, col, value)) return Xe_WString();
    return value.ToString();
}

Xe_WString Xe_Grid::GetRegExprFilterValue(Xe_GridCell* cell, int row, int col) {
    if (!cell || !HasColumns(GetBindDataset())) return Xe_WString();
    Xe_GridEditInfo& edit = cell->m_EditInfo;
    if (!edit.m_RegExprFilterIsExpr) return edit.m_RegExprFilter;
    Xe_Variant value;
    if (!GetCellExprValue(edit.m_RegExprFilterExpr, row, col, value)) return Xe_WString();
    return value.ToString();
}

// ---- fonts

HFONT Xe_Grid::MakeFont(const Xe_FontInfo& description) {
    if (!m_pContainer) return nullptr;
    // Works on a copy, because ChangeSettedValue combines the description with the grid's own
    // font, and the cell's description must not take on those values: a later change of the grid's
    // font would no longer show.
    Xe_FontInfo font(description);
    Xe_FontInfo own;
    GetFont(own, 0);
    font.ChangeSettedValue(&own);
    HFONT handle = m_pContainer->CreateFontW(font);
    // XE_GRID_NOFONT is turned into null here, so callers have a single failure value to test.
    return IsHandle(handle) ? handle : nullptr;
}

// Creates the font of a fixed description on first use and leaves it in the cell's handle member,
// passed by reference, for later calls. A default description creates nothing and gives null. The
// cell keeps the handle, so whoever receives it must not destroy it.
HFONT Xe_Grid::CellOwnFont(const Xe_FontInfo& description, HFONT& handle) {
    if (!IsHandle(handle)) handle = description.IsDefault() ? nullptr : MakeFont(description);
    return IsHandle(handle) ? handle : nullptr;
}

// Accepts both kinds of "no font" and does nothing for them, so a caller may pass on what an
// accessor returned without testing it.
void Xe_Grid::FreeCellFont(HFONT font) {
    if (IsHandle(font) && m_pContainer) m_pContainer->DestroyFont(font);
}

namespace {

// A font of an expression's text: the description parsed, null for an empty text.
bool FontOfText(const Xe_Variant& value, Xe_FontInfo& font) {
    const Xe_WString text = value.ToString();
    if (text.IsEmpty()) return false;
    int changed = 0;
    font.SetStr(text, changed);
    return true;
}

} // namespace

HFONT Xe_Grid::GetCellFont(Xe_GridCell* cell, int row, int col, int& owned) {
    // Cleared before any return, so the caller can rely on it on every path. It becomes 1 only for
    // a font made from an expression: such a font is new at each call and the caller has to free
    // it.
    owned = 0;
    if (!cell || !HasColumns(GetBindDataset())) return nullptr;
    Xe_GridDispInfo& disp = cell->m_DispInfo;
    if (!disp.m_FontIsExpr) return CellOwnFont(disp.m_Font, disp.m_hFont);
    Xe_Variant value;
    Xe_FontInfo font;
    // What the cache keeps is the font's text, not its handle, so a cached value still leads to a
    // new font here.
    if (!SlotValue(disp.m_FontExpr, S_FONT, SlotIndex(*cell, S_FONT), row, col, value) ||
        !FontOfText(value, font))
        return nullptr;
    HFONT handle = MakeFont(font);
    owned = handle ? 1 : 0;
    return handle;
}

HFONT Xe_Grid::GetExpandFont(Xe_GridCell* cell, int row, int col, int& owned) {
    owned = 0;
    if (!cell) return nullptr;
    Xe_GridDispInfo& disp = cell->m_DispInfo;
    // Unlike GetCellFont, a fixed font is given even when the grid has no dataset.
    if (!disp.m_ExpandFontIsExpr) return CellOwnFont(disp.m_ExpandFont, disp.m_hExpandFont);
    Xe_Variant value;
    Xe_FontInfo font;
    if (!SlotValue(disp.m_ExpandFontExpr, S_EXPANDFONT, SlotIndex(*cell, S_EXPANDFONT), row, col,
                   value) ||
        !FontOfText(value, font))
        return nullptr;
    HFONT handle = MakeFont(font);
    owned = handle ? 1 : 0;
    return handle;
}

// There is no owned flag because the grid itself holds the font made from an expression. The
// returned handle therefore lasts only until the next such call replaces it.
HFONT Xe_Grid::GetEditFont(Xe_GridCell* cell, int row, int col) {
    if (!cell || !HasColumns(GetBindDataset())) return nullptr;
    Xe_GridDispInfo& disp = cell->m_DispInfo;
    if (!disp.m_EditFontIsExpr) return CellOwnFont(disp.m_EditFont, disp.m_hEditFont);
    Xe_Variant value;
    Xe_FontInfo font;
    if (!GetCellExprValue(disp.m_EditFontExpr, row, col, value) || !FontOfText(value, font))
        return nullptr;
    // The previous font is released only once a new description exists, and before m_EditFont is
    // overwritten, since that member is the only place its handle is kept.
    FreeEditFont();
    m_EditFont = MakeFont(font);
    return m_EditFont;
}

// Gives the description instead of a handle, with the grid's own font worked in the same way as
// MakeFont does. The expression is run afresh, past the cache.
Xe_FontInfo Xe_Grid::GetCellFontInfo(Xe_GridCell* cell, int row, int col) {
    Xe_FontInfo result;
    if (!cell) return result;
    Xe_GridDispInfo& disp = cell->m_DispInfo;
    Xe_FontInfo own;
    if (disp.m_FontIsExpr) {
        Xe_Variant value;
        if (!GetCellExprValue(disp.m_FontExpr, row, col, value) || !FontOfText(value, result))
            return Xe_FontInfo();
        GetFont(own, 0);
        result.ChangeSettedValue(&own);
        return result;
    }
    if (disp.m_Font.IsDefault()) {
        GetFont(result, 1);
        return result;
    }
    result = disp.m_Font;
    GetFont(own, 0);
    result.ChangeSettedValue(&own);
    return result;
}

// ---- the cursor, image cells, the second background

int Xe_Grid::GetCellCursor(int x, int y) {
    int row = -1, index = -1, col = -1;
    if (GetClickedCell(x, y, row, index, col) < 0 || index < 0) return 0;
    // The hit test reports the band through the row: -1 is the head, -2 the summary, anything else
    // the body. The index then counts within that band.
    Xe_GridCellList& band = row == -1 ? m_HeadCells : row == -2 ? m_SummCells : m_BodyCells;
    Xe_GridCell* cell = band.GetItem(index);
    if (!cell) return 0;
    if (cell->m_Cursor != XE_GRID_EXPRCODE) return cell->m_Cursor;
    if (row >= GetRowCount() || col >= GetColCount()) return 0;
    Xe_Variant value;
    if (!GetCellExprValue(cell->m_CursorExpr, row, col, value)) return 0;
    return WordCode(kCursors, value, 0, 0);
}

// Fetches the raw value of an image cell from its expression or column. emptyFlag is only ever set
// to 1 here, so the caller must have it at 0 before the call. The result is 0 only for an
// expression without a usable dataset; the other empty cases return 1.
int Xe_Grid::GetCellBlob(Xe_Dataset* dataset, int row, Xe_GridCell* cell, int col,
                         int& emptyFlag, Xe_Variant& value) {
    auto empty = [&]() {
        emptyFlag = 1;
        value = (LONG)0;
    };
    if (!cell) {
        empty();
        return 1;
    }
    switch (cell->m_ValueKind) {
    case XE_GRID_VALUE_EXPR:
        if (!HasColumns(dataset)) {
            empty();
            return 0;
        }
        RunExpr(dataset, cell->m_Expr, row, col, value);
        if (value.vt == XE_VAR_NULL) empty();
        return 1;
    case XE_GRID_VALUE_COLUMN:
        if (dataset) {
            // Cleared first, so that a read which stores nothing shows up as null below and counts
            // as empty.
            value.Clear();
            dataset->GetColumn(row, cell->m_ColID, value, col);
            if (value.vt == XE_VAR_NULL) empty();
        } else {
            empty();
        }
        return 1;
    default:
        empty();
        return 1;
    }
}

// Runs the grid-level expression on the container, not on a dataset row, and at every call. The
// result overwrites m_BkColor2. A number passes through its text form here, unlike in ColourOf.
DWORD Xe_Grid::GetBKColor2() {
    if (m_BkColor2Expr.GetText().IsEmpty()) return m_BkColor2;
    Xe_Variant value;
    if (!m_pContainer || m_BkColor2Expr.ExecExpr(m_pContainer, value) < 0) value.Clear();
    const Xe_WString text = value.vt == XE_VAR_NULL ? Xe_WString() : value.ToString();
    m_BkColor2 = (DWORD)GetColorValue(text, 0, nullptr);
    return m_BkColor2;
}
