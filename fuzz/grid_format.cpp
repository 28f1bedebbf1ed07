// The grid's format reader over any contents text: the bytes (read as UTF-8) go to
// SetContents, then every format id the contents hold is loaded. The answer is 0 or
// the contents error; afterwards every cell lies inside its band (a sub-cell inside
// its parent), every unit list's total is the sum of its sizes at their places,
// attributes marked as given by an expression are so only with their expression, and
// every stored expression compiles or is refused without harm. One grid serves every
// input, as a form keeps its grid while scripts hand it contents.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "grid/model/Xe_Grid.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckUnits(const Xe_GridUnitList& units) {
    int total = 0;
    for (int i = 0; i < units.Count(); ++i) {
        const Xe_GridUnit& unit = units[i];
        Check(unit.m_Pos == total);
        total = (int)((int64_t)total + unit.m_Size);
    }
    Check(units.m_Total == total);
    Check(units.m_FixLeftCount + units.m_FixRightCount <= units.Count());
}

void Compiles(const Xe_Expr& expr) {
    if (expr.GetText().IsEmpty()) return;
    Xe_Expr copy(expr);
    Xe_WString error;
    copy.Parse(error);
}

void CheckExpressions(const Xe_GridCell& cell) {
    // A marker stands only beside its expression, and a fixed value holds none.
    if (cell.m_Align != XE_GRID_EXPRCODE) Check(cell.m_AlignExpr.GetText().IsEmpty());
    if (cell.m_VAlign != XE_GRID_EXPRCODE) Check(cell.m_VAlignExpr.GetText().IsEmpty());
    if (cell.m_SuppressAlign != XE_GRID_EXPRCODE)
        Check(cell.m_SuppressAlignExpr.GetText().IsEmpty());
    if (cell.m_Cursor != XE_GRID_EXPRCODE) Check(cell.m_CursorExpr.GetText().IsEmpty());
    if (cell.m_BkColor != XE_GRID_EXPRCOLOR) Check(cell.m_BkColorExpr.GetText().IsEmpty());
    if (cell.m_Color != XE_GRID_EXPRCOLOR) Check(cell.m_ColorExpr.GetText().IsEmpty());
    const Xe_GridDispInfo& d = cell.m_DispInfo;
    const Xe_GridEditInfo& e = cell.m_EditInfo;
    if (d.m_DisplayType != XE_GRID_EXPRDISPLAY) Check(d.m_TypeExpr.GetText().IsEmpty());
    if (e.m_EditType != XE_GRID_EXPREDIT) Check(e.m_TypeExpr.GetText().IsEmpty());
    if (e.m_ScrollBar != XE_GRID_EXPRCODE) Check(e.m_ScrollExpr.GetText().IsEmpty());
    if (d.m_ExpandFontIsExpr == 0) Check(d.m_ExpandFontExpr.GetText().IsEmpty());
    if (d.m_EditFontIsExpr == 0) Check(d.m_EditFontExpr.GetText().IsEmpty());
    if (d.m_FontIsExpr == 0) Check(d.m_FontExpr.GetText().IsEmpty());
    for (const Xe_Expr* expr :
         {&cell.m_BkColorExpr,  &cell.m_BkColor2Expr, &cell.m_ColorExpr,
          &cell.m_AlignExpr,    &cell.m_VAlignExpr,   &cell.m_SuppressAlignExpr,
          &cell.m_Expr,         &cell.m_SubSumExpr,   &cell.m_CursorExpr,
          &d.m_TypeExpr,        &d.m_FontExpr,        &d.m_MaskExpr,
          &d.m_BkImageExpr,     &d.m_ExpandShowExpr,  &d.m_ExpandCharExpr,
          &d.m_ExpandImageExpr, &d.m_ExpandFontExpr,  &d.m_ExpandColorExpr,
          &d.m_EditFontExpr,    &d.m_CellTypeExpr,    &d.m_LayoutRtlExpr,
          &e.m_TypeExpr,        &e.m_LimitExpr,       &e.m_LimitDecExpr,
          &e.m_ComboFilterExpr, &e.m_ScrollExpr,      &e.m_RegExprFilterExpr})
        Compiles(*expr);
}

void CheckBand(const Xe_GridCellList& band) {
    for (int i = 0; i < band.Count(); ++i) {
        const Xe_GridCell& cell = band[i];
        Check(cell.m_Row >= 0 && cell.m_Col >= 0 && cell.m_RowSpan >= 1 && cell.m_ColSpan >= 1);
        Check((int64_t)cell.m_Row + cell.m_RowSpan <= band.m_RowSpan);
        Check((int64_t)cell.m_Col + cell.m_ColSpan <= band.m_ColSpan);
        CheckExpressions(cell);
        if (cell.m_ValueKind != XE_GRID_VALUE_COMPOUND) continue;
        for (int k = 0; k < cell.m_SubCells.Count(); ++k) {
            const Xe_GridCell& sub = cell.m_SubCells[k];
            Check(sub.m_Row >= 0 && sub.m_Col >= 0 && sub.m_RowSpan >= 1 && sub.m_ColSpan >= 1);
            Check(sub.m_Row + sub.m_RowSpan <= cell.m_RowSpan);
            Check(sub.m_Col + sub.m_ColSpan <= cell.m_ColSpan);
            Check(sub.m_SubCells.Count() == 0);
            CheckExpressions(sub);
        }
    }
}

void CheckFormat(const Xe_Grid& grid) {
    CheckBand(grid.m_HeadCells);
    CheckBand(grid.m_BodyCells);
    CheckBand(grid.m_SummCells);
    CheckUnits(grid.m_ColUnits);
    CheckUnits(grid.m_RowUnits);
    // A format loaded has a row unit per body sub-row; one cleared has none.
    Check(grid.m_RowUnits.Count() == 0 || grid.m_RowUnits.Count() == grid.GetBodyRowSpans());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Xe_Grid* grid = new Xe_Grid;
    const Xe_WString text((const char*)data, (int)size, 65001);
    grid->m_FormatID.Empty();
    const LONG answer = grid->SetContents(text);
    Check(answer == 0 || answer == (LONG)0x83b01032);
    if (answer != 0) Check(!grid->m_FormatElems);
    CheckFormat(*grid);

    std::vector<Xe_WString> ids;
    if (const Xe_DOMElemList* formats = grid->m_FormatElems)
        for (int i = 0; i < formats->Count() && ids.size() < 16; ++i)
            if (const Xe_DOMElement* node = formats->GetItem(i))
                if (xe_stricmp2W(node->GetTag(), u"format") == 0)
                    ids.push_back(node->GetAttrItemNN(u"id")->Str());
    for (const Xe_WString& id : ids) {
        Check(grid->LoadContents(id) == 0);
        CheckFormat(*grid);
    }
    // A script switching to a format that is not there keeps the cells.
    const int cells = grid->m_BodyCells.Count();
    Check(grid->set_Format(nullptr, Xe_Variant(u"\x01missing")) == 0);
    Check(grid->m_BodyCells.Count() == cells || !grid->m_FormatElems);
    return 0;
}
