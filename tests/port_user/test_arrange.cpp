// Cascading and tiling child windows.
#include <xeport/userframe.h>

#include "ui_test_util.h"

using namespace uitest;

namespace {

// WS_THICKFRAME is what lets CascadeWindows resize a window; a child without it is moved but keeps
// its size.
constexpr DWORD kSizable = WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME;

// A window's rectangle in its parent's client coordinates.
RECT InParent(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    // A null source window means screen coordinates, which is what GetWindowRect gives. The RECT
    // is passed as its two corner points, hence the count of 2.
    MapWindowPoints(nullptr, GetParent(w), (POINT*)&r, 2);
    return r;
}

void ExpectRect(HWND w, RECT want) {
    const RECT r = InParent(w);
    EXPECT_EQ(r.left, want.left);
    EXPECT_EQ(r.top, want.top);
    EXPECT_EQ(r.right, want.right);
    EXPECT_EQ(r.bottom, want.bottom);
}

// The parent has neither caption nor border, so its client area is the full 400 by 300 from which
// the expected rectangles are worked out. Children start at 5,5 with size 50 by 40, so {5, 5, 55,
// 45} below means "not moved".
struct Arrange : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        parent = MakeTop(WS_POPUP | WS_VISIBLE, 100, 100, 400, 300);
    }
    HWND Child(DWORD style = kSizable) { return MakeChild(parent, 0, 5, 5, 50, 40, style); }
    HWND parent = nullptr;
};

} // namespace

TEST_F(Arrange, CascadePilesTheTopmostLastAndSkipsWhatCannotTakePart) {
    // Children lie in creation order from the top of the z-order down.
    HWND top = Child(), middle = Child(), bottom = Child();
    HWND hidden = Child(kSizable & ~WS_VISIBLE);
    HWND minimised = Child(kSizable | WS_MINIMIZE);
    HWND disabled = Child(kSizable | WS_DISABLED);
    // Taken before the call because a minimised window does not sit at the place it was created
    // with.
    const RECT untouched = InParent(hidden), iconPlace = InParent(minimised);

    // With no area and no list, the parent's whole client area and its children are used. Three of
    // the six take part: the hidden, minimised and disabled ones are left out.
    EXPECT_EQ(CascadeWindows(parent, MDITILE_SKIPDISABLED, nullptr, 0, nullptr), 3);
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    // Sizable windows get three quarters of the area: 400 by 300 gives 300 by 225. The lowest
    // window is placed first, at the corner, and each one above it is a step further right and
    // down.
    ExpectRect(bottom, {0, 0, 300, 225});
    ExpectRect(middle, {step, step, step + 300, step + 225});
    ExpectRect(top, {2 * step, 2 * step, 2 * step + 300, 2 * step + 225});
    ExpectRect(hidden, untouched);
    ExpectRect(minimised, iconPlace);
    ExpectRect(disabled, {5, 5, 55, 45});
    EXPECT_EQ(GetWindow(parent, GW_CHILD), top) << "the z-order stays";

    // Without the flag the disabled window takes part.
    EXPECT_EQ(CascadeWindows(parent, 0, nullptr, 0, nullptr), 4);
}

TEST_F(Arrange, CascadeKeepsFixedSizesRestoresMaximisedAndStartsAgainAtTheCorner) {
    // Created first, so it is above the maximised window and is placed second.
    HWND fixed = Child(WS_CHILD | WS_VISIBLE | WS_CAPTION);
    HWND maximised = Child(kSizable | WS_MAXIMIZEBOX);
    ShowWindow(maximised, SW_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(maximised));
    const HWND kids[] = {maximised, fixed};
    // The topmost comes last.
    const RECT area{10, 10, 110, 110};
    EXPECT_EQ(CascadeWindows(parent, 0, &area, 2, kids), 2);
    EXPECT_FALSE(IsZoomed(maximised));
    // The area is 100 by 100, so the restored window is 75 by 75, offset by the area's corner: 10
    // + 75 = 85.
    ExpectRect(maximised, {10, 10, 85, 85});
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    // Without WS_THICKFRAME the window is only moved: it is still 50 wide and 40 high.
    ExpectRect(fixed, {10 + step, 10 + step, 60 + step, 50 + step});

    // Six sizable windows in a small area: the pile restarts at the corner.
    HWND pile[6];
    // pile[0] is created first and so is topmost. Placement therefore runs from pile[5] back to
    // pile[0].
    for (HWND& w : pile) w = Child();
    const RECT small{0, 0, 100, 100};
    EXPECT_EQ(CascadeWindows(parent, 0, &small, 6, pile), 6);
    // Two windows fit before the restart only if the step is between 13 and 25: step + 75 must
    // stay within 100 and 2 * step + 75 must pass it.
    ExpectRect(pile[5], {0, 0, 75, 75});
    ExpectRect(pile[4], {step, step, step + 75, step + 75});
    // A third window would leave the area.
    ExpectRect(pile[3], {0, 0, 75, 75});
    ExpectRect(pile[2], {step, step, step + 75, step + 75});
}

// Up to three windows get a lane each: columns for MDITILE_VERTICAL, rows for MDITILE_HORIZONTAL.
// From four on, lanes are shared, and each lane is filled before the next one starts.
TEST_F(Arrange, TilingFillsTheAreaInColumnsOrRows) {
    struct Case {
        UINT how;
        int count;
        std::vector<RECT> cells; // in z-order, topmost first
    } cases[] = {
        {MDITILE_VERTICAL, 1, {{0, 0, 400, 300}}},
        {MDITILE_VERTICAL, 2, {{0, 0, 200, 300}, {200, 0, 400, 300}}},
        {MDITILE_HORIZONTAL, 3, {{0, 0, 400, 100}, {0, 100, 400, 200}, {0, 200, 400, 300}}},
        // Four make a grid of two by two.
        {MDITILE_VERTICAL,
         4,
         {{0, 0, 200, 150}, {0, 150, 200, 300}, {200, 0, 400, 150}, {200, 150, 400, 300}}},
        // Five: three lanes, the last two of two windows each.
        {MDITILE_HORIZONTAL,
         5,
         {{0, 0, 400, 100},
          {0, 100, 200, 200},
          {200, 100, 400, 200},
          {0, 200, 200, 300},
          {200, 200, 400, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "how " << c.how << ", " << c.count << " windows");
        std::vector<HWND> kids;
        // Creation order is z-order from the top, so kids[i] belongs in cells[i].
        for (int i = 0; i < c.count; ++i) kids.push_back(Child());
        EXPECT_EQ(TileWindows(parent, c.how, nullptr, 0, nullptr), c.count);
        for (int i = 0; i < c.count; ++i) ExpectRect(kids[(size_t)i], c.cells[(size_t)i]);
        // Each call tiles all the children it finds, so windows left from one case would be
        // counted in the next: the second would give 3, not 2.
        for (HWND w : kids) DestroyWindow(w);
    }
}

TEST_F(Arrange, TilingOnlyTheGivenWindowsInsideTheGivenArea) {
    HWND a = Child(), b = Child(), other = Child();
    HWND maximised = Child(kSizable | WS_MAXIMIZEBOX);
    ShowWindow(maximised, SW_MAXIMIZE);
    // Given in any order, they are taken in z-order.
    const HWND kids[] = {b, maximised, a, b};
    const RECT area{0, 0, 300, 60};
    // Four entries but three windows, as b is listed twice and counted once. Each column is 300 /
    // 3 = 100 wide, and the maximised window, created last, gets the last one.
    EXPECT_EQ(TileWindows(parent, MDITILE_VERTICAL, &area, 4, kids), 3);
    ExpectRect(a, {0, 0, 100, 60});
    ExpectRect(b, {100, 0, 200, 60});
    ExpectRect(maximised, {200, 0, 300, 60});
    EXPECT_FALSE(IsZoomed(maximised));
    ExpectRect(other, {5, 5, 55, 45});
}
