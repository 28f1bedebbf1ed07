// The format model: the number mask a cell's display information reads, the runs of
// fixed units, a band's spans and its empty cell, the copies of cells, the image
// cache, and the pools the pooled records come from and go back to.
#include <gtest/gtest.h>

#include <thread>

#include "grid/model/Xe_GridExprCache.h"
#include "grid/model/Xe_GridModel.h"
#include "grid_fixture.h"

namespace {

using gridtest::U8;

// Each row sets the starting type, sets the mask once and compares what the mask was parsed into.
// For "#,##0.00" the digits before the point are #, #, # and 0, so there are 4 places. One of them
// is a required digit, and the comma only turns grouping on. A digit mask moves type 16 to 17 but
// leaves 18 alone.
TEST(GridMask, ANumberMaskGivesItsPlacesDecimalsAndTexts) {
    const struct {
        const char16_t* mask;
        int type, typeAfter;
        int grouping, intDigits, intPlaces, decimals, minDecimals, zero;
        const char* prefix;
        const char* suffix;
    } cases[] = {
        {u"#,##0.00", 16, 17, 1, 1, 4, 2, 2, 1, "", ""},
        {u"#,##0.00", 18, 18, 1, 1, 4, 2, 2, 1, "", ""},
        {u"$ ###.#0 word", 16, 17, 0, 0, 3, 2, 2, 1, "$ ", " word"},
        {u"0000", 16, 17, 0, 4, 4, 0, 0, 1, "", ""},
        // A '#' after the first digit counts as a digit too.
        {u"0##", 17, 17, 0, 3, 3, 0, 0, 1, "", ""},
        // The point starts the decimals over.
        {u"#.0#.0", 16, 17, 0, 0, 1, 3, 1, 1, "", ""},
    };
    // In "$ ###.#0 word" the '#' before the last 0 counts toward the minimum decimals, which gives
    // 2 and not 1. In "#.0#.0" the three digits after the first point all count as decimals, yet
    // the minimum comes out as 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.mask));
        Xe_GridDispInfo info;
        // The type has to be set before the mask, because SetMaskStr reads it and may replace it.
        info.m_DisplayType = c.type;
        info.SetMaskStr(c.mask);
        EXPECT_EQ(U8(c.mask), U8(info.m_Mask));
        EXPECT_EQ(c.typeAfter, info.m_DisplayType);
        EXPECT_EQ(c.grouping, info.m_MaskGrouping);
        EXPECT_EQ(c.intDigits, info.m_MaskIntDigits);
        EXPECT_EQ(c.intPlaces, info.m_MaskIntPlaces);
        EXPECT_EQ(c.decimals, info.m_MaskDecimals);
        EXPECT_EQ(c.minDecimals, info.m_MaskMinDecimals);
        EXPECT_EQ(c.zero, info.m_MaskZero);
        EXPECT_EQ(c.prefix, U8(info.m_MaskPrefix));
        EXPECT_EQ(c.suffix, U8(info.m_MaskSuffix));
    }
}

// The fresh values matter here: -1 in the two place counts means that no mask was parsed, while 0
// means that one was parsed and held no digit places.
TEST(GridMask, MasksWithoutDigitPlacesCheckBoxesAndImages) {
    Xe_GridDispInfo fresh;
    EXPECT_EQ(18, fresh.m_DisplayType);
    EXPECT_EQ(-1, fresh.m_MaskIntPlaces);
    EXPECT_EQ(-1, fresh.m_MaskDecimals);
    EXPECT_EQ(1, fresh.m_MaskGrouping);

    Xe_GridDispInfo text;
    text.m_DisplayType = 16;
    text.SetMaskStr(u"@@@");
    // Type 16 is settled by the mask: with digit places it becomes 17, without them 18. A type
    // that is already 17 stays 17 below, even for the same digitless mask.
    EXPECT_EQ(18, text.m_DisplayType);
    Xe_GridDispInfo number;
    number.m_DisplayType = 17;
    number.SetMaskStr(u"@@@");
    EXPECT_EQ(17, number.m_DisplayType);
    EXPECT_EQ(0, number.m_MaskIntPlaces) << "the counts start over for any mask";

    // An empty mask after a number mask.
    number.SetMaskStr(u"#,##0.00");
    // The number mask set just before leaves 4 places, 2 decimals and 1 required digit, so these
    // checks show that an empty mask puts the counts back to their fresh values and keeps nothing
    // of the earlier parse.
    number.SetMaskStr(u"");
    EXPECT_EQ(-1, number.m_MaskIntPlaces);
    EXPECT_EQ(-1, number.m_MaskDecimals);
    EXPECT_EQ(0, number.m_MaskIntDigits);
    EXPECT_EQ(0, number.m_MaskMinDecimals);
    EXPECT_EQ(1, number.m_MaskGrouping);

    // For these two types SetMaskStr stores nothing and parses nothing: the mask stays empty and
    // the places stay at -1.
    for (int type : {32, 48}) {
        Xe_GridDispInfo box;
        box.m_DisplayType = type;
        box.SetMaskStr(u"#,##0");
        EXPECT_EQ(type, box.m_DisplayType);
        EXPECT_TRUE(box.m_Mask.IsEmpty());
        EXPECT_EQ(-1, box.m_MaskIntPlaces);
    }
}

Xe_GridUnit Unit(int fix, int size) {
    Xe_GridUnit u;
    u.m_Fix = fix;
    u.m_Size = size;
    return u;
}

// Fix 0 scrolls, 2 is fixed right and any other value is fixed left. A left run can only open at
// the first unit, but then also takes in left units after a scrolling one. A right run is dropped
// by a scrolling unit and starts again at the next right one.
TEST(GridUnits, FixedRunsPlacesAndState) {
    enum { S = 0, L = 1, R = 2 };
    const struct {
        const char* what;
        std::vector<int> fixes;
        int left, leftSize, right, rightSize;
    } cases[] = {
        {"left, scroll, left: the left run stays open", {L, S, L}, 2, 20, 0, 0},
        {"scroll, left: no run opens after the first unit", {S, L}, 0, 0, 0, 0},
        {"scroll, right, scroll, right, right: the last run", {S, R, S, R, R}, 0, 0, 2, 45},
        {"right, scroll: a scrolling unit closes the run", {R, S}, 0, 0, 0, 0},
        {"any other fix value is left", {7, 7, S}, 2, 15, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Xe_GridUnitList units;
        EXPECT_EQ(2, units.m_State);
        int total = 0;
        for (size_t i = 0; i < c.fixes.size(); ++i) {
            // Sizes grow as 5, 10, 15 and so on, so a sum tells which units were counted. Left,
            // scroll, left gives 5 + 15 = 20; in the third row only the last two units count, 20 +
            // 25 = 45.
            const int size = 5 * (int)(i + 1);
            EXPECT_EQ((int)i, units.Add(Unit(c.fixes[i], size)));
            // A unit's position is the sum of the sizes before it, so it is already right when Add
            // returns, without a separate Recalc.
            EXPECT_EQ(total, units[(int)i].m_Pos);
            total += size;
        }
        EXPECT_EQ(total, units.m_Total);
        EXPECT_EQ(c.left, units.m_FixLeftCount);
        EXPECT_EQ(c.left, units.m_FixLeftCountCopy);
        EXPECT_EQ(c.leftSize, units.m_FixLeftSize);
        EXPECT_EQ(c.right, units.m_FixRightCount);
        EXPECT_EQ(c.rightSize, units.m_FixRightSize);
        // Counting again over the units gives the same and leaves the state.
        units.m_State = -1;
        // The state was set to -1, which Add does not leave in these cases, so finding it again
        // below proves that Recalc did not write it.
        EXPECT_EQ(total, units.Recalc());
        EXPECT_EQ(c.left, units.m_FixLeftCount);
        EXPECT_EQ(c.right, units.m_FixRightCount);
        EXPECT_EQ(c.rightSize, units.m_FixRightSize);
        EXPECT_EQ(-1, units.m_State);
    }

    // The state word: 3 after an Add from 1, else 2; ClearAll gives 2 and no units.
    Xe_GridUnitList units;
    units.m_State = 1;
    units.Add(Unit(S, 10));
    // The second Add starts from 3, not from 1, and so falls back to 2.
    EXPECT_EQ(3, units.m_State);
    units.Add(Unit(S, 10));
    EXPECT_EQ(2, units.m_State);
    units.m_State = -1;
    units.ClearAll();
    EXPECT_EQ(2, units.m_State);
    EXPECT_EQ(0, units.Count());
    EXPECT_EQ(0, units.m_Total);
    // A missing unit reads as the empty unit.
    EXPECT_EQ(0, units[5].m_Size);
    EXPECT_EQ(0, units[-1].m_Fix);
}

// A band's span is the furthest end of its cells, not their number. Cell a ends at column 0 + 2 =
// 2 and row 0 + 1 = 1; cell b, with the default column span of 1, ends at column 2 + 1 = 3 and row
// 1 + 2 = 3. Both spans are therefore 3.
TEST(GridBand, SpansGrowWithTheCellsAndABadIndexReadsTheEmptyCell) {
    Xe_GridCellList band;
    Xe_GridCell a;
    a.m_Col = 0;
    a.m_ColSpan = 2;
    a.m_Row = 0;
    a.m_RowSpan = 1;
    Xe_GridCell b;
    b.m_Col = 2;
    b.m_Row = 1;
    b.m_RowSpan = 2;
    EXPECT_EQ(0, band.Add(a));
    EXPECT_EQ(1, band.Add(b));
    EXPECT_EQ(3, band.m_ColSpan);
    EXPECT_EQ(3, band.m_RowSpan);
    // With two cells in the band, 2 is the first index past the end. The index operator still
    // gives a readable cell there, while GetItem gives null, so callers of GetItem must check.
    for (int bad : {-1, 2, 1000}) {
        const Xe_GridCell& empty = band[bad];
        EXPECT_EQ(-1, empty.m_Col);
        EXPECT_EQ(1, empty.m_ColSpan);
        EXPECT_EQ(1, empty.m_RowSpan);
        EXPECT_EQ(0, empty.m_ValueKind);
        EXPECT_EQ(nullptr, band.GetItem(bad));
    }
    EXPECT_EQ(nullptr, band.GetSafeItem(-1));
    // A copy shares the cells and keeps the spans; writing makes its own.
    Xe_GridCellList copy(band);
    EXPECT_EQ(3, copy.m_RowSpan);
    // Equal pointers prove the sharing, and this must be checked before GetSafeItem, which
    // separates the copy from the band.
    EXPECT_EQ(band.GetItem(0), copy.GetItem(0));
    copy.GetSafeItem(0)->m_Text = u"mine";
    EXPECT_TRUE(band[0].m_Text.IsEmpty());
    band.Clear();
    EXPECT_EQ(0, band.Count());
    EXPECT_EQ(0, band.m_RowSpan);
    EXPECT_EQ(0, band.m_ColSpan);
    // Clearing the band drops only its own hold on the cells; the copy keeps its two.
    EXPECT_EQ(2, copy.Count());
}

// Set carries over what describes a cell and leaves out what was worked out for the source: font
// handles, the domain found and the kept input context. The handles here are made-up numbers that
// the test only compares.
TEST(GridCell, SetCopiesFontsAsDescriptionsAndLooksTheDomainUpAgain) {
    Xe_GridCell source;
    source.m_Col = 3;
    source.m_Text = u"text";
    source.m_DispInfo.m_Font.m_strFace = u"Arial";
    source.m_DispInfo.m_Font.m_nSize = 9;
    source.m_DispInfo.m_hFont = (HFONT)(INT_PTR)0x1234;
    source.m_DispInfo.m_hExpandFont = (HFONT)(INT_PTR)0x1235;
    source.m_DispInfo.m_hEditFont = (HFONT)(INT_PTR)0x1236;
    source.m_DispInfo.m_FontExpr.SetExpr(u"kept only as an expression font");
    source.m_DispInfo.m_ExpandFontIsExpr = 1;
    source.m_DispInfo.m_ExpandFontExpr.SetExpr(u"'Arial,8'");
    source.m_pDomain = XE_GRID_NODOMAIN;
    source.m_EditInfo.m_ColBound = 1;
    source.m_EditInfo.m_hKeptImc = (HIMC)(INT_PTR)0x99;
    source.m_EditInfo.m_Limit = 12;
    source.m_ExprSlot[2] = 5;

    Xe_GridCell copy;
    // The source has 1 here, so the 0 found after Set can only be the copy's own value.
    copy.m_EditInfo.m_ColBound = 0;
    copy.Set(&source);
    EXPECT_EQ(3, copy.m_Col);
    EXPECT_EQ("text", U8(copy.m_Text));
    EXPECT_EQ("Arial", U8(copy.m_DispInfo.m_Font.m_strFace));
    EXPECT_EQ(9, copy.m_DispInfo.m_Font.m_nSize);
    EXPECT_EQ(XE_GRID_NOFONT, copy.m_DispInfo.m_hFont);
    EXPECT_EQ(XE_GRID_NOFONT, copy.m_DispInfo.m_hExpandFont);
    EXPECT_EQ(XE_GRID_NOFONT, copy.m_DispInfo.m_hEditFont);
    // An expression's text is copied only when its flag marks it as in use: the expand font has
    // its flag set and keeps its text, the plain font has not and loses it.
    EXPECT_TRUE(copy.m_DispInfo.m_FontExpr.GetText().IsEmpty());
    EXPECT_EQ("'Arial,8'", U8(copy.m_DispInfo.m_ExpandFontExpr.GetText()));
    // The source held the marker XE_GRID_NODOMAIN; null in the copy means that no lookup has been
    // made yet, so a failed search is not inherited.
    EXPECT_EQ(nullptr, copy.m_pDomain);
    EXPECT_EQ(0, copy.m_EditInfo.m_ColBound) << "the bound flag stays the copy's";
    EXPECT_EQ(nullptr, copy.m_EditInfo.m_hKeptImc);
    EXPECT_EQ(12, copy.m_EditInfo.m_Limit);
    EXPECT_EQ(5, copy.m_ExprSlot[2]);
    // The plain copy keeps everything, handles included; Set of itself or of nothing
    // changes nothing.
    Xe_GridCell plain(source);
    EXPECT_EQ(source.m_DispInfo.m_hFont, plain.m_DispInfo.m_hFont);
    EXPECT_EQ(XE_GRID_NODOMAIN, plain.m_pDomain);
    plain.Set(&plain);
    plain.Set(nullptr);
    EXPECT_EQ(source.m_DispInfo.m_hFont, plain.m_DispInfo.m_hFont);

    // SetDefault resets the placement and looks but keeps texts and information.
    plain.m_Align = 2;
    plain.m_ValueKind = 3;
    plain.SetDefault();
    EXPECT_EQ(-1, plain.m_Col);
    EXPECT_EQ(0, plain.m_Align);
    EXPECT_EQ(0, plain.m_ValueKind);
    EXPECT_EQ(nullptr, plain.m_pDomain);
    // The slot held 5 through the plain copy; -1 is its unset value.
    EXPECT_EQ(-1, plain.m_ExprSlot[2]);
    EXPECT_EQ("text", U8(plain.m_Text));
    EXPECT_EQ(12, plain.m_EditInfo.m_Limit);
}

// An expression setter stores the text and also puts a marker value in the attribute itself: 128
// for the display type, 2048 for the edit type, 255 for the scroll bar. Setting a fixed type
// afterwards replaces the marker and clears the text, so the two cannot disagree.
TEST(GridCell, ExpressionSettersMarkTheirAttributes) {
    Xe_GridCell cell;
    cell.m_DispInfo.SetTypeExpr(u"a");
    EXPECT_EQ(128, cell.m_DispInfo.m_DisplayType);
    cell.m_DispInfo.SetDisplayType(17);
    EXPECT_EQ(17, cell.m_DispInfo.m_DisplayType);
    EXPECT_TRUE(cell.m_DispInfo.m_TypeExpr.GetText().IsEmpty());
    cell.m_DispInfo.SetMaskExpr(u"m");
    EXPECT_EQ(1, cell.m_DispInfo.m_MaskIsExpr);
    EXPECT_EQ("m", U8(cell.m_DispInfo.m_MaskExpr.GetText()));
    cell.m_EditInfo.SetTypeExpr(u"e");
    EXPECT_EQ(2048, cell.m_EditInfo.m_EditType);
    cell.m_EditInfo.SetEditType(0);
    EXPECT_EQ(0, cell.m_EditInfo.m_EditType);
    EXPECT_TRUE(cell.m_EditInfo.m_TypeExpr.GetText().IsEmpty());
    cell.m_EditInfo.SetScrollExpr(u"s");
    EXPECT_EQ(255, cell.m_EditInfo.m_ScrollBar);
    // These three are starting values that no setter above touched.
    EXPECT_EQ(u'_', cell.m_EditInfo.m_DisplayMaskChar);
    EXPECT_EQ("Char", U8(cell.m_EditInfo.m_CheckLength));
    EXPECT_EQ(5, cell.m_EditInfo.m_ComboDisplayRowCnt);
}

// Entries go in as b, A, c and end up as A, b, c, so "B" is found at index 1.
TEST(GridBitmaps, TheCacheIsSortedByIdWithoutRegardToCase) {
    Xe_GridBitmapList cache;
    for (const char16_t* id : {u"b", u"A", u"c"}) {
        Xe_GridBitmap entry;
        entry.m_ImageID = id;
        entry.m_hBitmap = (HBITMAP)(INT_PTR)(id[0]);
        cache.Add(entry);
    }
    ASSERT_EQ(3, cache.Count());
    EXPECT_EQ("A", U8(cache.GetItem(0)->m_ImageID));
    EXPECT_EQ("c", U8(cache.GetItem(2)->m_ImageID));
    EXPECT_EQ(1, cache.FindBitmap(u"B"));
    EXPECT_EQ(-1, cache.FindBitmap(u"d"));
    // An equal id is assigned over.
    Xe_GridBitmap again;
    again.m_ImageID = u"C";
    again.m_hBitmap = (HBITMAP)(INT_PTR)7;
    // "C" matches the stored "c", so Add returns the existing index 2 and the count stays at 3
    // instead of growing to 4.
    EXPECT_EQ(2, cache.Add(again));
    EXPECT_EQ(3, cache.Count());
    EXPECT_EQ((HBITMAP)(INT_PTR)7, cache.GetItem(2)->m_hBitmap);
    Xe_GridBitmap* writable = cache.GetSafeItem(2);
    // Unlike a cell's Set, which ignores null, a bitmap entry's Set with null empties the entry.
    writable->Set(nullptr);
    EXPECT_TRUE(cache.GetItem(2)->m_ImageID.IsEmpty());
    EXPECT_EQ(nullptr, cache.GetItem(2)->m_hBitmap);
}

TEST(GridAreas, ResetUnsetsTheFirstNineBounds) {
    Xe_GridCellPos area;
    // The one bound set beforehand is the tenth, which Reset must leave alone.
    area.m_AnchorSubRow = 4;
    area.Reset();
    for (int v :
         {area.m_StartRow, area.m_StartCol, area.m_EndRow, area.m_EndCol, area.m_StartPivotCol,
          area.m_EndPivotCol, area.m_StartSubRow, area.m_EndSubRow, area.m_AnchorCol})
        EXPECT_EQ(-1, v);
    EXPECT_EQ(4, area.m_AnchorSubRow);
}

// The slots a pool's blocks hold in use.
int InUse(const Xe_ObjBufPool& pool) {
    int n = 0;
    // The count covers the whole chain of blocks, and nUsed still includes slots that a running
    // thread keeps at hand.
    for (const Xe_ObjBufPool::Xe_ObjPlexus* b = pool.m_pHead; b; b = b->pNext) n += b->nUsed;
    return n;
}

TEST(GridPools, NamedPoolsOfTheRecordsSizes) {
    const struct {
        const Xe_ObjBufPool& pool;
        const char* name;
        int size;
        int perBlock;
    } cases[] = {
        {Xe_GridBitmap::_XeGridBitmapHandler.m_pool, "Xe_GridBitmap", (int)sizeof(Xe_GridBitmap),
         64},
        {Xe_GridUnit::_XeGridUnitHandler.m_pool, "Xe_GridUnit", (int)sizeof(Xe_GridUnit), 64},
        {Xe_GridCell::_XeGridCellHandler.m_pool, "Xe_GridCell", (int)sizeof(Xe_GridCell), 64},
        {Xe_GridCellExprCache::_Xe_GridCellExprCacheHandler.m_pool, "Xe_GridCellExprCache",
         (int)sizeof(Xe_GridCellExprCache), 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.name, c.pool.m_szName);
        // Object sizes are rounded up to a multiple of 4: 30 would give 33 / 4 * 4 = 32, and 32
        // stays 32.
        EXPECT_EQ((c.size + 3) / 4 * 4, c.pool.GetObjectSize());
        EXPECT_EQ(c.perBlock, c.pool.m_nPerBlock);
    }
}

// Ten thousand cells added to a band and cleared return every slot: counted once the
// thread that used them has ended and given back the slots it kept at hand.
TEST(GridPools, CellsOfABandGoBackToTheirPool) {
    const Xe_ObjBufPool& cells = Xe_GridCell::_XeGridCellHandler.m_pool;
    const Xe_ObjBufPool& entries = Xe_GridCellExprCache::_Xe_GridCellExprCacheHandler.m_pool;
    // The pools are shared by the whole program and may already hold records, so the test compares
    // with these counts and not with zero.
    const int before = InUse(cells), entriesBefore = InUse(entries);
    std::thread([] {
        Xe_GridCellList band;
        Xe_GridCell cell;
        cell.m_Text = u"a cell";
        Xe_GridCell compound;
        compound.m_ValueKind = XE_GRID_VALUE_COMPOUND;
        compound.m_SubCells.Add(cell);
        for (int i = 0; i < 10000; ++i) {
            cell.m_Col = i;
            // Every hundredth cell is the compound one, 100 in all, so that cells nested in other
            // cells must find their way back too.
            band.Add(i % 100 ? cell : compound);
        }
        EXPECT_EQ(10000, band.Count());
        Xe_GridCellList shared(band);
        // The second list still shares the cells at this point, so they can go back only when it
        // is cleared as well.
        band.Clear();
        shared.Clear();
        Xe_GridCellExprCacheList cache;
        cache.Init(16);
        for (int i = 0; i < 100; ++i) cache.Add(Xe_GridCellExprCache());
        EXPECT_EQ(100, cache.Count());
        cache.Clear();
    }).join();
    // Counted only after the join, since the slots the thread kept at hand would otherwise still
    // show as used.
    EXPECT_EQ(before, InUse(cells));
    EXPECT_EQ(entriesBefore, InUse(entries));
}

} // namespace
