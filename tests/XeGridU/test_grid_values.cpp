// Cell attribute values and the expression cache, cell texts and typed readers,
// suppression, and the script readers of cell texts, on a grid bound to a dataset of
// the test's own; the number formatter beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "XeClassLib/Xe_Currency.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "grid/model/Xe_GridNumberFormat.h"
#include "grid_fixture.h"

namespace {

using gridtest::GridOnForm;
using gridtest::U8;

// Rows of every kind a cell meets: texts, numbers, a null, a blank date text, a
// currency, a tiny number, flags for check boxes, and the codes of a combo dataset.
std::u16string ValueDatasets() {
    // The column types decide how a cell reads its value: amount is DECIMAL and money CURRENCY,
    // while day and flag are plain strings that just the cell's display turns into a date or a
    // check box.
    const std::u16string columns =
        u"<colinfo id='code' type='STRING' size='10'/><colinfo id='name' type='STRING' "
        u"size='20'/><colinfo id='amount' type='DECIMAL' size='10'/><colinfo id='day' "
        u"type='STRING' size='10'/><colinfo id='money' type='CURRENCY' size='10'/>"
        u"<colinfo id='flag' type='STRING' size='5'/><colinfo id='grp' type='STRING' size='5'/>";
    // Fields left out are nulls, such as the name in row 1 and the money in rows 2 and 3. Rows
    // repeat in pairs for suppression: grp is x, x, y, y, while code is A, B, Z, Z, so rows 2 and
    // 3 agree in both.
    const std::u16string rows =
        u"<record><code>A</code><name>Apple</name><amount>1234.5</amount><day>   </day>"
        u"<money>1234.5</money><flag>true</flag><grp>x</grp></record>"
        u"<record><code>B</code><amount>0.000000000001</amount><day>20240131</day>"
        u"<money>2</money><flag>false</flag><grp>x</grp></record>"
        u"<record><code>Z</code><name>Cherry</name><amount>300.25</amount><grp>y</grp>"
        u"</record>"
        u"<record><code>Z</code><name>Date</name><amount>7</amount><grp>y</grp></record>";
    // The second dataset knows the codes A and B but not Z, which gives the combo tests a code
    // without a text.
    return u"<Datasets><Dataset Id='ds'><Contents>" + columns + rows +
           u"</Contents></Dataset><Dataset Id='codes'><Contents><colinfo id='k' "
           u"type='STRING' size='5'/><colinfo id='v' type='STRING' size='10'/>"
           u"<record><k>A</k><v>Alpha</v></record><record><k>B</k><v>Beta</v></record>"
           u"</Contents></Dataset></Datasets>";
}

// tick hands its argument back and counts the call, so the growth of calls between two points
// tells how many expressions were really evaluated and how many came from the cache.
const char16_t kScript[] =
    u"var calls = 0;\n"
    u"function tick(v) { calls = calls + 1; return v; }\n";

// Make builds the form, places the grid and loads its cells; the other helpers then work on grid
// and form as they stand. A test must check Make's result first, because they follow the grid
// pointer without a test of their own.
class GridValues : public GridOnForm {
protected:
    // A grid bound to "ds" (or to nothing) with the body, head and summary cells.
    Xe_Grid* Make(const std::u16string& body, const std::u16string& head = u"",
                  const std::u16string& bind = u"ds", const std::u16string& summary = u"") {
        if (Build(ValueDatasets(), kScript) != 0) return nullptr;
        // The binding is set in the callback handed to Place, ahead of SetContents, so the cells
        // are loaded with the binding already in place. An empty name gives the unbound grid that
        // some tests need.
        grid = Place(u"<Grid Id='grid' Width='300' Height='200'/>",
                     [bind](Xe_Grid& g) { g.m_BindDataset = Xe_WString(bind.c_str()); });
        if (!grid) return nullptr;
        const std::u16string contents = u"<c><columns><col width='50'/><col width='50'/><col "
                                        u"width='50'/><col width='50'/></columns><head>" +
                                        head + u"</head><body>" + body + u"</body><summary>" +
                                        summary + u"</summary></c>";
        // Contents that fail to load give null, though grid itself is already set by then.
        if (grid->SetContents(Xe_WString(contents.c_str())) != 0) return nullptr;
        return grid;
    }
    // The index follows the order of the cells in the contents, not their column: with four cells
    // in the first line, cell 4 is column 0 of the second.
    Xe_GridCell* Body(int i) { return grid->m_BodyCells.GetSafeItem(i); }
    Xe_GridCell* Head(int i) { return grid->m_HeadCells.GetSafeItem(i); }
    Xe_Dataset* Data() { return grid->GetBindDataset(); }
    // Reads the script's counter by evaluating its name on the form. That expression does not go
    // through tick, so looking at the counter leaves it unchanged.
    int Calls() {
        Xe_Expr read(u"calls");
        Xe_Variant v;
        read.ExecExpr(form, v);
        return v.ToInteger();
    }
    // The text of a body cell on a row, by what it holds.
    struct Text {
        // result is what GetCellStr returns: in these tests 0 for an empty value, 6 for the
        // currency and 8 for a subtotal's text. empty is its separate flag for a value that is
        // missing or blank.
        int result, empty;
        std::string text;
    };
    // A negative display stands for the cell's own type; a given one overrides it for this call.
    // The question mark put into the output shows up in the result if the call writes no text.
    Text Str(int cell, int row, int display = -1, int locale = 0) {
        Xe_GridCell* c = Body(cell);
        Text t{0, 0, "?"};
        Xe_WString out(u"?");
        t.result = grid->GetCellStr(0, display < 0 ? c->m_DispInfo.m_DisplayType : display,
                                    Data(), row, c, -1, locale, t.empty, out, 0);
        t.text = U8(out);
        return t;
    }
    // The starting text survives when GetDisplayCellText leaves its output alone, which is how a
    // combo code without an entry is told from an empty text.
    std::string Shown(int cell, int row) {
        Xe_Variant v(u"<untouched>");
        grid->GetDisplayCellText(Data(), Body(cell), row, -1, 1, v, 1);
        return U8(v.ToString());
    }
    Xe_Grid* grid = nullptr;
};

// ---- the expression cache

TEST_F(GridValues, UseExprCacheSelectsAModeByItsWordAndRegistersDistinctTexts) {
    ASSERT_NE(nullptr, Make(u"<cell col='0' bkcolor='expr:tick(255)'/>"
                            u"<cell col='1' bkcolor='expr:tick(255)'/>"
                            u"<cell col='2' bkcolor='expr:tick(65280)'/>"
                            u"<cell col='3' color='expr:tick(255)'/>"));
    grid->SetUseExprCache(u"ROW");
    EXPECT_EQ(1, grid->m_UseRowExprCache);
    EXPECT_EQ(0, grid->m_UseColExprCache);
    // Equal texts share one slot: cells 0 and 1 both have 0, and the different text of cell 2 gets
    // 1.
    EXPECT_EQ(0, Body(0)->m_ExprSlot[0]);
    EXPECT_EQ(0, Body(1)->m_ExprSlot[0]);
    EXPECT_EQ(1, Body(2)->m_ExprSlot[0]);
    // The cache goes by text and not by attribute: the color of cell 3 shares slot 0 with the
    // bkcolor of cells 0 and 1. That is why four expressions make two entries. An attribute
    // without an expression stays at -1.
    EXPECT_EQ(0, Body(3)->m_ExprSlot[2]);
    EXPECT_EQ(-1, Body(3)->m_ExprSlot[0]);
    EXPECT_EQ(2, grid->m_RowExprCache.Count());
    Xe_Variant got;
    grid->get_UseExprCache(nullptr, got);
    EXPECT_EQ("ROW", U8(got.ToString()));

    // A word that is not known switches the cache off just as the empty text does, and the slots
    // must go back to -1, or cells would point into an emptied list.
    for (const char16_t* off : {u"rows", u""}) {
        SCOPED_TRACE(U8(off));
        grid->SetUseExprCache(off);
        EXPECT_EQ(0, grid->m_UseRowExprCache + grid->m_UseColExprCache);
        for (int i = 0; i < 4; ++i)
            for (int slot : Body(i)->m_ExprSlot) EXPECT_EQ(-1, slot);
        EXPECT_EQ(0, grid->m_RowExprCache.Count());
    }
    grid->SetUseExprCache(u"col");
    EXPECT_EQ(1, grid->m_UseColExprCache);
    EXPECT_EQ(2, grid->m_ColExprCache.Count());
}

TEST_F(GridValues, InModeRowAnExpressionIsEvaluatedOncePerRecalculation) {
    ASSERT_NE(nullptr, Make(u"<cell col='0' align='expr:tick(\"right\")'/>"
                            u"<cell col='1' align='expr:tick(\"right\")'/>",
                            u"<cell col='0' bkcolor='expr:tick(255)'/>"));
    grid->SetUseExprCache(u"row");
    // The recalculation itself evaluates nothing here; it makes the next reader do so. The counter
    // is read after it and still grows by one at the first read below.
    grid->RecalcExprCache(Data(), grid->m_RowExprCache, 0, -1);
    const int before = Calls();
    EXPECT_EQ(3, grid->GetAlignValue(Body(0), 0, -1));
    EXPECT_EQ(before + 1, Calls());
    // The second cell with the same text, also for another pivot column, is served.
    EXPECT_EQ(3, grid->GetAlignValue(Body(1), 0, 1));
    // Row 1 is answered with the value computed for row 0. The cache does not look at the row, so
    // whoever moves on to another row has to recalculate first, as the next call does.
    EXPECT_EQ(3, grid->GetAlignValue(Body(1), 1, 2));
    EXPECT_EQ(before + 1, Calls());
    grid->RecalcExprCache(Data(), grid->m_RowExprCache, 1, -1);
    EXPECT_EQ(3, grid->GetAlignValue(Body(1), 1, -1));
    EXPECT_EQ(before + 2, Calls());
    // A head cell has no cache index: evaluated on every call.
    Xe_GridCell* head = Head(0);
    // Slot -1 goes past the cache, so the two calls add two evaluations: 2 from the body cells and
    // 2 here make before + 4.
    EXPECT_EQ(255u, grid->GetExprColor(Data(), -1, -1, head->m_BkColorExpr, 0, head->m_ExprSlot[0]));
    EXPECT_EQ(255u, grid->GetExprColor(Data(), -1, -1, head->m_BkColorExpr, 0, head->m_ExprSlot[0]));
    EXPECT_EQ(before + 4, Calls());
}

TEST_F(GridValues, AccessorsConvertTheirExpressionsResults) {
    struct Case {
        const char16_t* attribute;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing.
        int (*read)(Xe_Grid&, Xe_GridCell*);
        int expected;
    };
    auto align = [](Xe_Grid& g, Xe_GridCell* c) { return g.GetAlignValue(c, 0, -1); };
    auto display = [](Xe_Grid& g, Xe_GridCell* c) { return g.GetDisplayValue(c, 0, -1); };
    // Case is ignored in the results. For align an empty text gives -1 and "middle" gives 255, so
    // the two stay apart; an unknown display word falls back to 16. The plain align='left' checks
    // that a fixed value goes through the same accessor.
    const Case cases[] = {
        {u"align='expr:\"middle\"'", align, 255},
        {u"align='expr:\"\"'", align, -1},
        {u"align='expr:\"RiGhT\"'", align, 3},
        {u"align='left'", align, 1},
        {u"valign='expr:\"bottom\"'", [](Xe_Grid& g, Xe_GridCell* c) { return g.GetVAlignValue(c, 0, -1); }, 2},
        {u"suppressalign='expr:\"last\"'", [](Xe_Grid& g, Xe_GridCell* c) { return g.GetSuppAlignValue(c, 0, -1); }, 2},
        {u"display='expr:\"CoMbO\"'", display, 33},
        {u"display='expr:\"nothing\"'", display, 16},
        {u"celltype='expr:\"summary\"'", [](Xe_Grid& g, Xe_GridCell* c) { return g.GetCellTypeValue(c, 0, -1); }, 3},
        {u"expandshow='expr:\"true\"'", [](Xe_Grid& g, Xe_GridCell* c) { return g.GetExpandShowValue(c, 0, -1); }, 1},
        {u"layoutrtl='expr:\"language\"'", [](Xe_Grid& g, Xe_GridCell* c) { return g.GetCellLayoutRtl(c, 0, -1); }, 3},
        {u"scrollbar='expr:\"both\"'", [](Xe_Grid& g, Xe_GridCell* c) { return g.GetEditScrollValue(c, 0, -1); }, 3},
        {u"expandcolor='expr:255'", [](Xe_Grid& g, Xe_GridCell* c) { return (int)g.GetExpandColor(c, 0, -1); }, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.attribute));
        ASSERT_NE(nullptr, Make(u"<cell col='0' colid='code' " + std::u16string(c.attribute) + u"/>"));
        EXPECT_EQ(c.expected, c.read(*grid, Body(0)));
    }
    // Without a bound dataset there is nothing to evaluate.
    ASSERT_NE(nullptr, Make(u"<cell col='0' display='expr:\"combo\"' align='expr:\"left\"' "
                            u"bkimageid='expr:\"img\"'/>",
                            u"", u""));
    // The expressions would give a combo and a left alignment, but without a dataset the accessors
    // return their defaults: 16, -1 and the empty text.
    EXPECT_EQ(16, grid->GetDisplayValue(Body(0), 0, -1));
    EXPECT_EQ(-1, grid->GetAlignValue(Body(0), 0, -1));
    EXPECT_EQ("", U8(grid->GetBkImageValue(Body(0), 0, -1)));
}

TEST_F(GridValues, ColourExpressionsAndTheirFailuresAreCached) {
    ASSERT_NE(nullptr, Make(u"<cell col='0' bkcolor='expr:255'/>"
                            u"<cell col='1' bkcolor='expr:\"255\"'/>"
                            u"<cell col='2' bkcolor='expr:tick(nosuch)'/>"
                            u"<cell col='3' bkcolor='expr:tick(nosuch)'/>"));
    // The slot is read from the cell at each call, since SetUseExprCache below replaces the -1
    // with an entry; a slot saved earlier would go on missing the cache.
    auto colour = [&](int i) {
        Xe_GridCell* c = Body(i);
        return grid->GetExprColor(Data(), 0, -1, c->m_BkColorExpr, 0, c->m_ExprSlot[0]);
    };
    EXPECT_EQ(255u, colour(0));
    // A number is taken as the colour itself, while a text goes through GetColorValue, so 255 and
    // "255" need not mean the same colour.
    EXPECT_EQ((DWORD)GetColorValue(u"255", 0, nullptr), colour(1));
    EXPECT_EQ(XE_GRID_NOCOLOR, colour(2));
    grid->SetUseExprCache(u"row");
    grid->RecalcExprCache(Data(), grid->m_RowExprCache, 0, -1);
    const int before = Calls();
    EXPECT_EQ(XE_GRID_NOCOLOR, colour(2));
    const int once = Calls();
    // Cell 3 has the same text as cell 2 and so the same entry. If a failure were not kept, a
    // broken expression would be tried again for each cell that uses it.
    EXPECT_EQ(XE_GRID_NOCOLOR, colour(3));
    EXPECT_EQ(once, Calls()) << "the failure is kept until the next recalculation";
    // At most one, because an expression with an unknown name may fail before tick is entered.
    EXPECT_LE(once - before, 1);
    // Column 0 of a grid that is not pivot is outside its pivot columns.
    Xe_GridCell* c = Body(0);
    EXPECT_EQ(XE_GRID_NOCOLOR, grid->GetExprColor(Data(), 0, 0, c->m_BkColorExpr, 0, -1));
    // Row 9 is past the dataset's four rows, so there is no value to evaluate for.
    EXPECT_EQ(XE_GRID_NOCOLOR, grid->GetExprColor(Data(), 9, -1, c->m_BkColorExpr, 0, -1));
}

TEST_F(GridValues, FontsAreOwnedByTheCellOrByTheCaller) {
    ASSERT_NE(nullptr, Make(u"<cell col='0' font='expr:\"Arial,11\"' editfont='expr:tick(\"Arial,12\")'/>"
                            u"<cell col='1' font='Arial,10'/><cell col='2'/>"));
    grid->SetUseExprCache(u"row");
    grid->RecalcExprCache(Data(), grid->m_RowExprCache, 0, -1);
    int owned = -1;
    // owned tells who frees the font. For an expression it is 1: each call hands out a font that
    // the caller has to give back through FreeCellFont, also with the cache on.
    HFONT a = grid->GetCellFont(Body(0), 0, -1, owned);
    EXPECT_NE(nullptr, a);
    EXPECT_EQ(1, owned);
    HFONT b = grid->GetCellFont(Body(0), 0, -1, owned);
    EXPECT_EQ(1, owned);
    grid->FreeCellFont(a);
    grid->FreeCellFont(b);
    // A font written as a fixed value stays with the cell: owned is 0, later calls return the same
    // handle, and the caller must not free it.
    HFONT fixed = grid->GetCellFont(Body(1), 0, -1, owned);
    EXPECT_NE(nullptr, fixed);
    EXPECT_EQ(0, owned);
    EXPECT_EQ(fixed, grid->GetCellFont(Body(1), 1, -1, owned));
    EXPECT_EQ(nullptr, grid->GetCellFont(Body(2), 0, -1, owned));
    EXPECT_EQ(0, owned);

    // The edit font is evaluated on every call; the grid keeps only the last.
    const int before = Calls();
    HFONT e1 = grid->GetEditFont(Body(0), 0, -1);
    HFONT e2 = grid->GetEditFont(Body(0), 0, -1);
    EXPECT_EQ(before + 2, Calls());
    EXPECT_NE(nullptr, e2);
    EXPECT_EQ(e2, grid->m_EditFont);
    (void)e1;

    // The marker stands where a font handle would but is not one. DestroyCellFont has to leave it
    // in place, whereas real handles such as that of cell 1 are released and set to null.
    Body(2)->m_DispInfo.m_hExpandFont = XE_GRID_NOFONT;
    grid->DestroyCellFont();
    EXPECT_EQ(nullptr, Body(1)->m_DispInfo.m_hFont);
    EXPECT_EQ(XE_GRID_NOFONT, Body(2)->m_DispInfo.m_hExpandFont);
    EXPECT_EQ(nullptr, grid->m_EditFont);
}

TEST(GridExprCacheList, FindAndAddKeepEntriesPerSlot) {
    Xe_GridCellExprCacheList list;
    list.Init(16);
    // A value the list does not give out, so that the checks below can tell a written free from
    // one left alone.
    int free = -5;
    EXPECT_EQ(-1, list.FindExpr(0, free, u"a"));
    EXPECT_EQ(0, free);
    EXPECT_EQ(0, list.AddExpr(0, free, u"a"));
    // The index is past the end and the entry is appended instead, at 1 and then at 2. The return
    // value, not the index passed in, says where the text went.
    EXPECT_EQ(1, list.AddExpr(0, 9, u"b"));
    EXPECT_EQ(2, list.AddExpr(0, 5, u"c"));
    EXPECT_EQ(3, list.Count());
    free = -5;
    // Init(16) gives slots 0 to 15, so 16 is refused before free is touched.
    EXPECT_EQ(-1, list.FindExpr(16, free, u"a"));
    EXPECT_EQ(-5, free);
    EXPECT_EQ(1, list.FindExpr(0, free, u"b"));
    // The text b exists in slot 0 but not in slot 3, and texts are not looked for across slots.
    // Entry 0 is reported free for slot 3, so one entry can hold a different text in each slot.
    EXPECT_EQ(-1, list.FindExpr(3, free, u"b"));
    EXPECT_EQ(0, free) << "stops at the first entry without a text of the slot";
    EXPECT_EQ(-1, list.SetCheck(0, 3, 1));
    EXPECT_EQ(-1, list.GetCheck(-1, 0));
    EXPECT_EQ(1, list.SetValue(0, 1, Xe_Variant((LONG)7)));
    EXPECT_EQ(1, list.SetCheck(0, 1, 1));
    // Returns the number of entries gone through. Their check marks are cleared, and the value 7
    // stored above then reads back as null.
    EXPECT_EQ(3, list.SetRecalc(0));
    EXPECT_EQ(0, list.GetCheck(0, 1));
    Xe_Variant v((LONG)1);
    list.GetValue(0, 1, v);
    EXPECT_EQ(XE_VAR_NULL, v.vt);
    Xe_WString text;
    EXPECT_EQ(2, list.GetExpr(0, 2, text));
    EXPECT_EQ("c", U8(text));
    // Indexing past the three entries still gives an entry with an empty text.
    EXPECT_TRUE(list[7].m_Expr[0].IsEmpty());
}

TEST_F(GridValues, ImageCellsGiveTheirValue) {
    ASSERT_NE(nullptr, Make(u"<cell col='0' text='pic'/><cell col='1' expr='code'/>"
                            u"<cell col='2' colid='name'/>"));
    int empty = 0;
    Xe_Variant v(u"x");
    // A fixed text is no image value: the call succeeds but flags the cell as empty and gives 0.
    EXPECT_EQ(1, grid->GetCellBlob(Data(), 0, Body(0), -1, empty, v));
    EXPECT_EQ(1, empty);
    EXPECT_EQ(0, v.ToInteger());
    empty = 0;
    EXPECT_EQ(0, grid->GetCellBlob(nullptr, 0, Body(1), -1, empty, v));
    // Cleared before the next call so that a 1 left from the call before cannot pass for its
    // answer.
    empty = 0;
    EXPECT_EQ(1, grid->GetCellBlob(Data(), 0, Body(1), -1, empty, v));
    EXPECT_EQ(0, empty);
    EXPECT_EQ("A", U8(v.ToString()));
    EXPECT_EQ(1, grid->GetCellBlob(Data(), 1, Body(2), -1, empty, v));
    EXPECT_EQ(1, empty) << "a null name";
}

// ---- cell texts

TEST_F(GridValues, CellTextsBySourceDisplayAndType) {
    ASSERT_NE(nullptr,
              Make(u"<cell col='0' colid='name'/>"
                   u"<cell col='1' colid='day' display='date'/>"
                   u"<cell col='2' colid='money' display='currency'/>"
                   u"<cell col='3' colid='code' mask='@@@'/>"
                   u"<cell col='0' row='1' colid='amount' mask='#,###.00'/>"
                   u"<cell col='1' row='1' expr='amount' />"
                   u"<cell col='2' row='1' colid='code' mask='##'/>"));
    // A null value is the empty result.
    Text t = Str(0, 1);
    EXPECT_EQ(0, t.result);
    EXPECT_EQ(1, t.empty);
    EXPECT_EQ("", t.text);
    // Three spaces in a date cell.
    t = Str(1, 0);
    // The flag covers more than nulls: a date text of blanks alone also counts as empty.
    EXPECT_EQ(0, t.result);
    EXPECT_EQ(1, t.empty);
    // A currency: plain without the locale flag, the system form with it.
    t = Str(2, 0);
    EXPECT_EQ(6, t.result);
    EXPECT_EQ("1234.5", t.text);
    // The expected text comes from the currency class itself, as the system form depends on the
    // locale of the machine.
    EXPECT_EQ(U8(Xe_Currency(u"1234.5").GetFormatString(0)), Str(2, 0, -1, 1).text);
    // A number column through its mask; the same value of an expression plainly.
    EXPECT_EQ("1,234.50", Str(4, 0).text);
    // The same amount as in cell 4, but this cell has no mask, so neither the separator nor the
    // padded second decimal appears.
    EXPECT_EQ("1234.5", Str(5, 0).text);
    EXPECT_EQ("A  ", Str(3, 0).text) << "the mask engine fills with spaces";
    // Masked text that comes out as the mask itself shows the raw value.
    Body(6)->m_DispInfo.m_Mask = u"  ";
    // With two blanks as the mask there is no place for the letter, so the result would equal the
    // mask and the code would vanish; the raw value is shown in its stead.
    EXPECT_EQ("A", Str(6, 0, 16).text);
}

TEST_F(GridValues, SubtotalsTypedReadersAndCombos) {
    ASSERT_NE(nullptr,
              Make(u"<cell col='0' colid='amount' subsumtext='total' subsumexpr='\"sum\"'/>"
                   u"<cell col='1' colid='amount' subsumtext='total'/>"
                   u"<cell col='2' colid='code' display='combo' combodataset='codes' "
                   u"combocol='k' combotext='v'/>"
                   u"<cell col='3' colid='flag' display='checkbox'/>"));
    // Level 0 is a detail row, so the subtotal texts and expressions of these cells play no part
    // in the readings below.
    EXPECT_EQ(0, grid->GetRowLevel(0));
    double n = -1;
    int empty = 0;
    EXPECT_EQ(XE_VAR_DECIMAL, grid->GetCellNumber(3, Data(), 1, Body(0), -1, empty, n));
    // 0.000000000001 reads as exactly 0 through GetCellNumber, yet is not flagged as empty;
    // GetCellNumberExp on the same cell keeps the 1e-12.
    EXPECT_EQ(0.0, n);
    EXPECT_EQ(0, empty);
    grid->GetCellNumberExp(3, Data(), 1, Body(0), -1, empty, n);
    EXPECT_DOUBLE_EQ(1e-12, n);
    empty = 0;
    EXPECT_EQ(XE_VAR_STRING, grid->GetCellNumber(1, Data(), 0, Body(1), -1, empty, n));
    EXPECT_EQ(1, empty) << "a cell without a text";
    Xe_Currency money;
    empty = 0;
    EXPECT_EQ(0, grid->GetCellCurrency(3, Data(), 1, Body(0), -1, empty, money));

    // Combo: the code's text, nothing for a missing code, the code with NLtext.
    EXPECT_EQ("Alpha", Shown(2, 0));
    // Row 2 holds Z, which the codes dataset lacks, so the output is left as it was. With the flag
    // set below, the code itself is shown.
    EXPECT_EQ("<untouched>", Shown(2, 2));
    Body(2)->m_DispInfo.m_ComboDisplayNLtext = 1;
    EXPECT_EQ("Z", Shown(2, 2));
    Xe_WString text(u"?");
    // The failed lookup still clears its output, unlike GetDisplayCellText above, which leaves it
    // alone.
    EXPECT_EQ(-1, grid->GetCellLookupStr(Data(), 2, Body(2), -1, text));
    EXPECT_EQ("", U8(text));
    // The flag texts true and false come out as 1 and 0 in a check box cell.
    EXPECT_EQ("1", Shown(3, 0));
    EXPECT_EQ("0", Shown(3, 1));
}

TEST_F(GridValues, ASubtotalExpressionWinsOverTheSubtotalText) {
    ASSERT_NE(nullptr,
              Make(u"<cell col='0' colid='amount' subsumtext='total' subsumexpr='\"sum\"'/>"
                   u"<cell col='1' colid='amount' subsumtext='total'/>"
                   u"<cell col='2' colid='code' subsumexpr='\"\" + grp'/>"));
    Xe_Dataset* data = Data();
    // Grouping by grp adds subtotal rows among the records once RecalcGroup has run, so row
    // numbers from before no longer hold.
    data->SetGroupStr(Xe_WString(u"grp"));
    data->RecalcGroup();
    int sub = -1;
    // Looks for the first subtotal row by its level instead of assuming an index. Since a group's
    // records come before its subtotal, the row found must be above 0.
    for (int r = 0; r < data->GetRowCount() && sub < 0; ++r)
        if (data->GetRowLevel(r) > 0) sub = r;
    ASSERT_GT(sub, 0);
    // Cell 0 has both a subtotal text and a subtotal expression, and the expression is taken; cell
    // 1 has the text alone.
    EXPECT_EQ("sum", Str(0, sub).text);
    Text t = Str(1, sub);
    EXPECT_EQ(8, t.result);
    EXPECT_EQ("total", t.text);
    EXPECT_EQ("A", Str(2, 0).text) << "a detail row shows its column";
    double n = -1;
    int empty = 0;
    // The text of a subtotal is not a number, so the reader reports a string, but the cell is not
    // empty.
    EXPECT_EQ(XE_VAR_STRING, grid->GetCellNumber(3, data, sub, Body(1), -1, empty, n));
    EXPECT_EQ(0, empty);
}

TEST_F(GridValues, SuppressionOfRepeatedTexts) {
    ASSERT_NE(nullptr, Make(u"<cell col='0' colid='grp' suppress='1'/>"
                            u"<cell col='1' colid='code' suppress='1'/>"));
    grid->m_TopRow = 0;
    // Apart (not "compare"): each cell of level 1 compares only itself.
    grid->m_SuppressSameLevelCode = 0;
    // Row 1 repeats the x of row 0 and is hidden, while its code B differs from A and stays. In
    // row 3 the code Z repeats.
    EXPECT_EQ(1, grid->GetSuppressText(1, Body(0), -1, -1, 0));
    EXPECT_EQ(0, grid->GetSuppressText(1, Body(1), -1, -1, 0));
    EXPECT_EQ(1, grid->GetSuppressText(3, Body(1), -1, -1, 0));
    // Together: hidden only when every level-1 cell repeats.
    grid->m_SuppressSameLevelCode = 1;
    // The same cell and row as before, now shown: grp repeats but code does not, and both belong
    // to level 1. In row 3 both repeat.
    EXPECT_EQ(0, grid->GetSuppressText(1, Body(0), -1, -1, 0));
    EXPECT_EQ(1, grid->GetSuppressText(3, Body(0), -1, -1, 0));
    grid->m_SuppressSameLevelCode = 0;
    // The first displayed row shows its text unless the flag asks otherwise.
    grid->m_TopRow = 1;
    // Row 1 is now the first row on display. Hiding its repeated x would leave the reader without
    // the value, as row 0 is out of sight.
    EXPECT_EQ(0, grid->GetSuppressText(1, Body(0), -1, -1, 0));
    EXPECT_EQ(1, grid->GetSuppressText(1, Body(0), -1, -1, 1));
    grid->m_TopRow = 0;
    EXPECT_EQ(1, grid->GetSuppressIndex(1, Body(0), -1, -1));
    EXPECT_EQ(0, grid->GetSuppressIndex(2, Body(0), -1, -1));
    // The line under row 0 is dropped because row 1 goes on with x; the line under row 1 stays
    // because row 2 begins y.
    EXPECT_EQ(1, grid->GetSuppressLine(0, Body(0), -1, -1, 0));
    EXPECT_EQ(0, grid->GetSuppressLine(1, Body(0), -1, -1, 0));
    EXPECT_EQ(1, grid->IsSuppressCell(Body(0), 0, -1));
    // GetDisplayCellText shows the null string for a repeat.
    ASSERT_EQ(1, grid->m_BodyCells.m_SuppressSpan);
    EXPECT_EQ("x", Shown(0, 0));
    Xe_Variant v(u"<untouched>");
    grid->GetDisplayCellText(Data(), Body(0), 1, -1, 1, v, 1);
    // A repeat gives an empty string and not a null variant, and it does replace the text put in
    // beforehand.
    EXPECT_EQ(XE_VAR_STRING, v.vt);
    EXPECT_EQ("", U8(v.ToString()));
}

TEST_F(GridValues, MergeNeedsEqualCaptionsAndEqualTexts) {
    ASSERT_NE(nullptr, Make(u"<cell col='0' colid='grp'/><cell col='1' colid='grp'/>"
                            u"<cell col='2' colid='grp'/><cell col='3' colid='grp'/>",
                            u"<cell col='0' text='G'/><cell col='1' text='G'/>"
                            u"<cell col='2' text='H'/>"));
    // All four body cells show the same grp, so the captions decide: G and G merge, G and H do
    // not.
    EXPECT_EQ(1, grid->IsMergeDisplayCells(Body(0), Body(1), nullptr, 0, -1));
    EXPECT_EQ(0, grid->IsMergeDisplayCells(Body(1), Body(2), nullptr, 0, -1));
    EXPECT_EQ(0, grid->IsMergeDisplayCells(Body(2), Body(3), nullptr, 0, -1))
        << "a body cell without a head cell above never merges";
    // Row 4 lies past the dataset's four rows, so there are no texts to compare.
    EXPECT_EQ(0, grid->IsMergeDisplayCells(Body(0), Body(1), nullptr, 4, -1));
    // In a merged pair the right cell gives up its text and the left cell the line between them,
    // so the text appears once.
    EXPECT_EQ(1, grid->IsSuppressHorzCellText(0, Body(1)));
    EXPECT_EQ(1, grid->IsSuppressHorzCellLine(0, Body(0)));
    EXPECT_EQ(0, grid->IsSuppressHorzCellText(0, Body(0)));
}

// ---- script readers

TEST_F(GridValues, GetCellTextAndTheRangeReaders) {
    ASSERT_NE(nullptr, Make(u"<cell col='0' colid='code'/><cell col='1' rowspan='2'><cell col='0' row='0' "
                            u"colid='name'/><cell col='0' row='1' colid='amount'/></cell>",
                            u"<cell col='0' text='Code'/><cell col='1' text='Name'/>"));
    // Wraps the argument list so that a script method can be called through its member pointer;
    // the number of values given is itself what some of the calls test.
    auto call = [&](LONG (Xe_Grid::*method)(const Xe_VariantList*, Xe_Variant&),
                    std::initializer_list<Xe_Variant> values, Xe_Variant& out) {
        Xe_VariantList args;
        for (const Xe_Variant& v : values) args.Add(v);
        return (grid->*method)(&args, out);
    };
    Xe_Variant out;
    ASSERT_EQ(2, grid->m_BodyCells.Count());
    // Checks the shape the later calls depend on: two top-level cells, the second a compound with
    // name above amount.
    ASSERT_EQ(XE_GRID_VALUE_COMPOUND, Body(1)->m_ValueKind);
    ASSERT_EQ(2, Body(1)->m_SubCells.Count());
    ASSERT_EQ(XE_GRID_VALUE_COLUMN, Body(1)->m_SubCells.GetItem(1)->m_ValueKind);
    EXPECT_EQ(0, call(&Xe_Grid::method_GetCellText, {Xe_Variant(u"BoDy"), Xe_Variant((LONG)3),
                                                     Xe_Variant((LONG)0)}, out));
    EXPECT_EQ("Z", U8(out.ToString()));
    // The fourth argument picks the part of the compound cell; 1 is the amount below the name.
    EXPECT_EQ(0, call(&Xe_Grid::method_GetCellText,
                      {Xe_Variant(u"body"), Xe_Variant((LONG)0), Xe_Variant((LONG)1),
                       Xe_Variant((LONG)1)}, out));
    EXPECT_EQ("1234.5", U8(out.ToString()));
    EXPECT_EQ(0, call(&Xe_Grid::method_GetCellText, {Xe_Variant(u"head"), Xe_Variant((LONG)0),
                                                     Xe_Variant((LONG)1)}, out));
    EXPECT_EQ("Name", U8(out.ToString()));
    out = Xe_Variant(u"kept");
    // An unknown area returns an error code, reports the same code to the form, and leaves the
    // caller's output as it was.
    EXPECT_EQ((LONG)0x83b01302, call(&Xe_Grid::method_GetCellText,
                                     {Xe_Variant(u"foot"), Xe_Variant((LONG)0), Xe_Variant((LONG)0)}, out));
    EXPECT_EQ("kept", U8(out.ToString()));
    EXPECT_EQ(1, form->Reported((int)0x83b01302));
    EXPECT_EQ((LONG)0x83b01008, call(&Xe_Grid::method_GetCellText,
                                     {Xe_Variant(u"body"), Xe_Variant((LONG)0)}, out));

    // Five arguments are too few; a start after the end gives empty rows.
    auto ints = [](std::initializer_list<int> values) {
        Xe_VariantList list;
        for (int v : values) list.Add(Xe_Variant((LONG)v));
        return list;
    };
    Xe_VariantList five = ints({0, 1, 0, 0, 0});
    EXPECT_EQ((LONG)0x83b01008, grid->method_GetCellBodyRangeText(&five, out));
    EXPECT_EQ("grid,GetCellBodyRangeText", form->Arguments((int)0x83b01008));
    // The first two numbers are the cells and the last two the rows. Cell 1 to 0 runs backwards,
    // so the rows still come back but hold no cells.
    Xe_VariantList backwards = ints({1, 0, 0, 0, 0, 2});
    ASSERT_EQ(0, grid->method_GetCellBodyRangeText(&backwards, out));
    const Xe_VariantList* rows = out.GetConstArray();
    ASSERT_NE(nullptr, rows);
    // Two sub-rows a row: rows 0 to 2 are five sub-row positions.
    ASSERT_EQ(5, rows->Count());
    for (int i = 0; i < 5; ++i) {
        const Xe_VariantList* row = rows->GetItem(i)->GetConstArray();
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(0, row->Count());
    }
    Xe_VariantList square = ints({0, 1, 0, 0, 0, 1});
    ASSERT_EQ(0, grid->method_GetCellBodyRangeText(&square, out));
    rows = out.GetConstArray();
    // Rows 0 and 1 with two sub-rows each, ending at the first sub-row of row 1: (1 - 0) * 2 + 1 =
    // 3 positions.
    ASSERT_EQ(3, rows->Count());
    // Position 1 is the second sub-row of row 0. Cell 0 has given its text at position 0, so this
    // one is empty, and B follows at position 2.
    EXPECT_EQ("", U8(rows->GetItem(1)->GetConstArray()->GetItem(0)->ToString()));
    EXPECT_EQ("B", U8(rows->GetItem(2)->GetConstArray()->GetItem(0)->ToString()));
    // The compound cell joins the texts of its two parts with a line break.
    EXPECT_EQ("Apple\n1234.5", U8(rows->GetItem(0)->GetConstArray()->GetItem(1)->ToString()));
    Xe_VariantList head = ints({0, 1, 0, 0});
    ASSERT_EQ(0, grid->method_GetCellHeadRangeValue(&head, out));
    EXPECT_EQ("Code", U8(out.GetConstArray()->GetItem(0)->GetConstArray()->GetItem(0)->ToString()));
}

TEST_F(GridValues, MasksAsSpreadsheetFormats) {
    ASSERT_NE(nullptr, Make(u"<cell col='0' colid='day' mask='yyyy/MM/dd'/>"
                            u"<cell col='1' colid='amount' mask='#,##0.00'/>"));
    // The upper-case MM of the mask becomes mm in both forms. With the last argument 1 each slash
    // also gets three backslashes in front of it; with 0 it stays bare.
    EXPECT_EQ("yyyy\\\\\\/mm\\\\\\/dd", U8(grid->GetMaskToExcelFormat(Body(0), Data(), 0, -1, 20, 1)));
    EXPECT_EQ("yyyy/mm/dd", U8(grid->GetMaskToExcelFormat(Body(0), Data(), 0, -1, 20, 0)));
    // In a number mask each #, comma and point gets one backslash, while the zeros stay as they
    // are.
    EXPECT_EQ("\\#\\,\\#\\#0\\.00", U8(grid->GetMaskToExcelFormat(Body(1), Data(), 0, -1, 17, 1)));
}

// ---- the number formatter

TEST(GridNumberFormatter, TheMaskFormCutsPadsAndGroups) {
    struct Case {
        double value;
        int grouping, intPlaces, maxDecimals, minInt, minDec;
        const char* expected;
    };
    // Surplus decimals are cut and not rounded: 1234.5678 gives 1234.56. A negative value cut down
    // to zero loses its sign, and a plain zero without minimum places gives no text. A leading 0
    // needs minInt, and intPlaces 0 drops the whole part, so 3.25 becomes .25.
    const Case cases[] = {
        {1234.5678, 0, 1, 2, 0, 0, "1234.56"},
        {1234.5678, 1, 1, 2, 0, 0, "1,234.56"},
        {1234, 1, 1, 0, 6, 0, "001,234"},
        {123, 0, 1, 0, 5, 0, "00123"},
        {-0.001, 0, 1, 2, 0, 0, ".00"},
        {-12.5, 0, 1, 2, 0, 0, "-12.5"},
        {0, 0, 1, 2, 0, 0, ""},
        {0.5, 0, 1, 2, 0, 2, ".50"},
        {0.5, 0, 1, 2, 1, 2, "0.50"},
        {3.25, 0, 0, 2, 0, 0, ".25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.expected, U8(Xe_GridWin32::GetNumberFormatW(c.value, c.grouping, c.intPlaces,
                                                               c.maxDecimals, c.minInt, c.minDec,
                                                               0, 0, 0)));
    }
}

TEST(GridNumberFormatter, LocaleGroupingFollowsTheLayersRule) {
    NUMBERFMTW* fmt = const_cast<NUMBERFMTW*>(XeGridDefaultNumberFormat().GetNUMBERFMT());
    // The format belongs to the shared default object, so it is saved here and put back at the
    // end. The checks in between are EXPECT and not ASSERT, since leaving early would skip the
    // restore.
    const NUMBERFMTW saved = *fmt;
    // The format will point into these local arrays, one more reason to restore it before the
    // function returns: afterwards the pointers would dangle.
    WCHAR comma[] = u",";
    WCHAR dot[] = u".";
    fmt->lpThousandSep = comma;
    fmt->lpDecimalSep = dot;
    fmt->NegativeOrder = 1;
    struct Case {
        UINT grouping;
        double value;
        const char* expected;
    };
    // The digits of Grouping are read from the left as group sizes counted from the right of the
    // number, and the last one repeats: 32 gives 1,23,45,678. A closing 0 stops the grouping, so
    // 320 leaves 123 whole and 30 leaves 12345. A lone 0 means no groups.
    for (const Case& c : {Case{32, 12345678, "1,23,45,678"}, Case{320, 12345678, "123,45,678"},
                          Case{30, 12345678, "12345,678"}, Case{3, -12345678.25, "-12,345,678.2"},
                          Case{0, 12345678, "12345678"}}) {
        SCOPED_TRACE(c.expected);
        fmt->Grouping = c.grouping;
        EXPECT_EQ(c.expected,
                  U8(Xe_GridWin32::GetNumberFormatW(c.value, 1, 1, 1, 0, 0, 0, 0, 1)));
    }
    // Order 0 puts a negative number in parentheses, where order 1 above wrote a leading minus.
    fmt->NegativeOrder = 0;
    fmt->Grouping = 3;
    EXPECT_EQ("(1,234)", U8(Xe_GridWin32::GetNumberFormatW(-1234, 1, 1, 0, 0, 0, 0, 0, 1)));
    *fmt = saved;
}

} // namespace
