// The index rules of the tab's buttons (moves, insertions and deletions, checked
// against the page orders and selections a user sees) and the small rules of its input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/XeTab/Xe_TabInput.h"
#include "components/XeTab/Xe_TabOrder.h"

namespace {

std::string Join(const std::vector<char>& pages) {
    return std::string(pages.begin(), pages.end());
}

TEST(TabOrder, AMovedPageLandsAtItsTargetOrTheNearestEndAndStaysSelected) {
    struct Case {
        int from, to, selected;
        const char* order;
        int selectedAfter;
    } cases[] = {
        {0, 2, 1, "BCA", 0},  // the selected B moves up with the others
        {0, 2, 0, "BCA", 2},  // the selected A moves with itself
        {0, 5, 0, "BCA", 2},  // a target past the end is the last place
        {2, 0, 0, "CAB", 1},  // moving back pushes the selection on
        {2, -3, 2, "CAB", 0}, // a target before the start is the first place
        {1, 1, 1, "ABC", 1},  // a move onto itself changes nothing
        {1, 2, 0, "ACB", 0},  // a selection outside the moved range stays
        {2, 1, 0, "ACB", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        std::vector<char> pages = {'A', 'B', 'C'};
        ASSERT_TRUE(xe_tab::MoveEntry(pages, c.from, c.to));
        EXPECT_EQ(c.order, Join(pages));
        const int to = xe_tab::MoveTarget(c.to, 3);
        EXPECT_EQ(c.selectedAfter, xe_tab::SelectionAfterMove(c.from, to, c.selected));
        EXPECT_EQ(pages[c.selectedAfter], "ABC"[c.selected]);
    }
    std::vector<char> pages = {'A', 'B', 'C'};
    EXPECT_FALSE(xe_tab::MoveEntry(pages, 3, 0));
    EXPECT_FALSE(xe_tab::MoveEntry(pages, -1, 0));
    EXPECT_EQ("ABC", Join(pages));
}

TEST(TabOrder, TheSelectionFollowsItsPageThroughInsertionsAndDeletions) {
    struct Insert {
        int current, index, after;
    } inserts[] = {{-1, 0, 0}, {-1, 3, 3}, {0, 0, 1}, {2, 1, 3}, {1, 2, 1}};
    for (const Insert& c : inserts)
        EXPECT_EQ(c.after, xe_tab::CurrentAfterInsert(c.current, c.index))
            << c.current << " at " << c.index;

    struct Delete {
        int current, index, remaining, after;
    } deletes[] = {
        {0, 1, 2, 0},  // before the removed button
        {2, 1, 2, 1},  // after it: one less
        {1, 1, 2, 1},  // the selected one: the next takes its place
        {2, 2, 2, 1},  // the selected last: the new last
        {0, 0, 0, -1}, // the only one: none
    };
    for (const Delete& c : deletes)
        EXPECT_EQ(c.after, xe_tab::CurrentAfterDelete(c.current, c.index, c.remaining))
            << c.current << " without " << c.index;

    EXPECT_EQ(1, xe_tab::ShownAfterDelete(2, 2));
    EXPECT_EQ(-1, xe_tab::ShownAfterDelete(0, 0));
    EXPECT_EQ(0, xe_tab::ShownAfterDelete(0, 2));
}

} // namespace

namespace {

TEST(TabInput, TheReleaseReachesTheControlFromOneVersionOnComparedAsAWhole) {
    struct Case {
        unsigned major, minor, build;
        bool reaches;
    } cases[] = {
        {5, 2, 20757, true},  {5, 2, 20756, false}, {5, 1, 30000, false},
        {5, 3, 0, true},      {6, 0, 6000, true},   {6, 1, 7601, true},
        {10, 0, 19041, true}, {4, 9, 99999, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reaches, xe_tab::ReleaseReachesControl(c.major, c.minor, c.build))
            << c.major << "." << c.minor << "." << c.build;
}

TEST(TabInput, CtrlTabWrapsAndKeysRecordTheirModifiers) {
    EXPECT_EQ(1, xe_tab::NextButton(0, 3));
    EXPECT_EQ(0, xe_tab::NextButton(2, 3));
    EXPECT_EQ(0, xe_tab::NextButton(-1, 3));
    EXPECT_EQ(-1, xe_tab::NextButton(0, 0));
    EXPECT_EQ(0, xe_tab::KeyModifiers(false, false, 0));
    EXPECT_EQ(4, xe_tab::KeyModifiers(true, false, 0x0001));
    EXPECT_EQ(5, xe_tab::KeyModifiers(true, true, 0));
    EXPECT_EQ(3, xe_tab::KeyModifiers(false, true, 0x2000));
    EXPECT_EQ(7, xe_tab::KeyModifiers(true, true, 0x2000));
}

} // namespace
