// The shared fixtures show the rows their descriptions promise; the totals,
// search and filter tests read their expectations off those descriptions.
#include <gtest/gtest.h>

#include <string>

#include "dataset_fixtures.h"

using namespace xetest;

// Checks three shared fixtures against the layouts other tests rely on. The grouped view shows
// eight rows, three of them subtotals (S), over five stored ones.
TEST(DatasetFixtures, RowsAsDescribed) {
    GroupedFixture g;
    EXPECT_EQ(Amounts(g.d), "10 20 S 30 40 S 50 S");
    EXPECT_EQ(g.d.GetRowCountNF(), 5);
    EXPECT_EQ(g.d.GetColIndex(u"amount"), 0);
    EXPECT_EQ(g.d.GetColIndex(u"price"), 3);
    EXPECT_EQ(g.d.GetColumnNFNN(2, u"price").vt, XE_VAR_NULL);

    FilteredFixture f;
    EXPECT_EQ(Amounts(f.d), "10 30 40 50");
    // The filter hides the row with 20, yet the NF count still includes it.
    EXPECT_EQ(f.d.GetRowCountNF(), 5);

    PivotFixture p;
    ASSERT_EQ(p.view.GetPivotTableRowCount(), 3);
    ASSERT_EQ(p.view.GetPivotTableColCount(), 3);
    const char* expected[3][3] = {{"4", ".", "2"}, {"8", "6", "."}, {".", ".", "null"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            std::string cell = ".";
            // Ask for the record position first: a negative one means no record stands behind the
            // cell, while "null" marks a record whose value is null.
            if (p.view.GetPivotRowPos(r, c, 0) >= 0) {
                const Xe_Variant& v = p.view.GetColumnNN(r, 2, c);
                cell = v.vt == XE_VAR_NULL ? "null" : std::to_string(v.ToInteger());
            }
            EXPECT_EQ(cell, expected[r][c]) << r << "," << c;
        }
}
