// Regions: combining, RGNDATA in and out, painting, clipping, window regions.
#include <cstring>

#include "gdi_test_util.h"

using namespace gditest;

namespace {

struct Regions : GdiTest {};

// Lays out an RGNDATA by hand: the header, then the rectangles in the order given, neither sorted
// nor merged. nRgnSize counts the rectangles' bytes without the header, and rcBound stays zero.
// Another type value makes data that ExtCreateRegion must refuse.
std::vector<uint8_t> RegionBytes(const std::vector<RECT>& rects, DWORD type = RDH_RECTANGLES) {
    std::vector<uint8_t> out(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    RGNDATAHEADER h{};
    h.dwSize = sizeof h;
    h.iType = type;
    h.nCount = (DWORD)rects.size();
    h.nRgnSize = (DWORD)(rects.size() * sizeof(RECT));
    std::memcpy(out.data(), &h, sizeof h);
    if (!rects.empty()) std::memcpy(out.data() + sizeof h, rects.data(), rects.size() * sizeof(RECT));
    return out;
}

// Asks for the size with a null buffer, then reads the data into a buffer of that size. The copies
// through memcpy avoid reading structs straight out of a byte buffer. An empty region gives an
// empty list.
std::vector<RECT> RectsOf(HRGN r) {
    const DWORD n = GetRegionData(r, 0, nullptr);
    std::vector<uint8_t> buf(n);
    EXPECT_EQ(GetRegionData(r, n, (RGNDATA*)buf.data()), n);
    RGNDATAHEADER h;
    std::memcpy(&h, buf.data(), sizeof h);
    std::vector<RECT> out(h.nCount);
    if (h.nCount) std::memcpy(out.data(), buf.data() + sizeof h, h.nCount * sizeof(RECT));
    return out;
}

} // namespace

TEST_F(Regions, CombiningTwoOverlappingRectangles) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15);
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    // kind is the value CombineRgn must return, and area is counted in pixels.
    struct Case {
        int mode, kind;
        int area;
        RECT box;
    };
    // Each square holds 100 pixels and they share 25, so OR gives 100 + 100 - 25 = 175, XOR gives
    // 175 - 25 = 150 and DIFF gives 100 - 25 = 75.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, 25, {5, 5, 10, 10}},
        {RGN_OR, COMPLEXREGION, 175, {0, 0, 15, 15}},
        {RGN_XOR, COMPLEXREGION, 150, {0, 0, 15, 15}},
        {RGN_DIFF, COMPLEXREGION, 75, {0, 0, 10, 10}},
        {RGN_COPY, SIMPLEREGION, 100, {0, 0, 10, 10}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(CombineRgn(r, a, b, k.mode), k.kind) << k.mode;
        RECT box;
        GetRgnBox(r, &box);
        EXPECT_TRUE(Same(box, k.box)) << k.mode << " " << box;
        int area = 0;
        // The sum equals the region's area only if its rectangles don't overlap, so a pixel
        // covered twice would fail here as well.
        for (const RECT& q : RectsOf(r)) area += (q.right - q.left) * (q.bottom - q.top);
        EXPECT_EQ(area, k.area) << k.mode;
    }
    // Bands: sorted by top then left, touching spans merged.
    CombineRgn(r, a, b, RGN_OR);
    const std::vector<RECT> rects = RectsOf(r);
    // The union is cut where its outline changes, at y = 5 and y = 10. In the middle band the
    // spans 0 to 10 and 5 to 15 merge into 0 to 15.
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_TRUE(Same(rects[0], RECT{0, 0, 10, 5}));
    EXPECT_TRUE(Same(rects[1], RECT{0, 5, 15, 10}));
    EXPECT_TRUE(Same(rects[2], RECT{5, 10, 15, 15}));
    EXPECT_EQ(CombineRgn(r, a, a, RGN_DIFF), NULLREGION);
    // RGN_AND needs a second source region; with null the call must fail.
    EXPECT_EQ(CombineRgn(r, a, nullptr, RGN_AND), RGN_ERROR);
    for (HRGN h : {a, b, r}) DeleteObject(h);
}

TEST_F(Regions, RegionDataInAndOut) {
    // Overlapping and empty rectangles in, bands out.
    const std::vector<uint8_t> in = RegionBytes({{0, 0, 4, 4}, {2, 2, 6, 6}, {9, 9, 9, 12}});
    HRGN r = ExtCreateRegion(nullptr, (DWORD)in.size(), (const RGNDATA*)in.data());
    ASSERT_TRUE(r);
    EXPECT_TRUE(PtInRegion(r, 5, 5));
    EXPECT_FALSE(PtInRegion(r, 5, 1));
    EXPECT_FALSE(PtInRegion(r, 9, 10));
    // The two overlapping squares split into bands at y = 0 to 2, 2 to 4 and 4 to 6, one span
    // each. The third rectangle has no width and adds nothing.
    EXPECT_EQ(RectsOf(r).size(), 3u);
    // What GetRegionData writes reads back the same.
    const DWORD n = GetRegionData(r, 0, nullptr);
    std::vector<uint8_t> out(n);
    GetRegionData(r, n, (RGNDATA*)out.data());
    // A buffer one byte short gets zero, not a partial copy.
    EXPECT_EQ(GetRegionData(r, n - 1, (RGNDATA*)out.data()), 0u);
    HRGN again = ExtCreateRegion(nullptr, n, (const RGNDATA*)out.data());
    EXPECT_TRUE(EqualRgn(r, again));
    // A transform scales and moves.
    XFORM x{2, 0, 0, 2, 10, 0};
    HRGN scaled = ExtCreateRegion(&x, (DWORD)in.size(), (const RGNDATA*)in.data());
    RECT box;
    GetRgnBox(scaled, &box);
    // x becomes 2x + 10 and y becomes 2y, so the box 0 to 6 turns into 10 to 22 across and 0 to 12
    // down.
    EXPECT_TRUE(Same(box, RECT{10, 0, 22, 12}));
    // Bad data gives no region.
    std::vector<uint8_t> wrongType = RegionBytes({{0, 0, 1, 1}}, 2);
    EXPECT_EQ(ExtCreateRegion(nullptr, (DWORD)wrongType.size(), (const RGNDATA*)wrongType.data()), nullptr);
    // One byte less than the header's count calls for.
    EXPECT_EQ(ExtCreateRegion(nullptr, (DWORD)in.size() - 1, (const RGNDATA*)in.data()), nullptr);
    // One byte less than the 32-byte header itself.
    EXPECT_EQ(ExtCreateRegion(nullptr, 31, (const RGNDATA*)in.data()), nullptr);
    // The layout is well formed here, but the right edge of 1 << 29 must be refused.
    std::vector<uint8_t> huge = RegionBytes({{0, 0, 1 << 29, 1}});
    EXPECT_EQ(ExtCreateRegion(nullptr, (DWORD)huge.size(), (const RGNDATA*)huge.data()), nullptr);
    for (HRGN h : {r, again, scaled}) DeleteObject(h);
}

TEST_F(Regions, ShearedRegionsAreBoundedByTheirSpans) {
    // A shear makes every row of a tall rectangle a band of its own.
    XFORM shear{1, 0, 0.5f, 1, 0, 0};
    const std::vector<uint8_t> tall = RegionBytes({{0, 0, 10, 700000}});
    HRGN r = ExtCreateRegion(&shear, (DWORD)tall.size(), (const RGNDATA*)tall.data());
    ASSERT_TRUE(r);
    // The shear maps x to x + y / 2. Row 0 still covers 0 to 10, while row 699990 is shifted by
    // 349995, so it holds x = 350000 and no longer x = 5.
    EXPECT_TRUE(PtInRegion(r, 5, 0));
    EXPECT_TRUE(PtInRegion(r, 350000, 699990));
    EXPECT_FALSE(PtInRegion(r, 5, 699990));
    // Combining with it stays linear in its bands.
    HRGN box = CreateRectRgn(0, 0, 20, 4);
    // The destination is also a source, so the result must not spoil the input while it is being
    // built.
    EXPECT_EQ(CombineRgn(box, box, r, RGN_AND), COMPLEXREGION);
    RECT b;
    GetRgnBox(box, &b);
    // At the lower edge, y = 4, the shift is 2, so the right side reaches 10 + 2 = 12, short of
    // the box's 20.
    EXPECT_TRUE(Same(b, RECT{0, 0, 12, 4})) << b;
    // Many such shapes would take more spans than a region may: refused as bad data.
    std::vector<RECT> many;
    // The shapes stay 10 apart in every row and can't merge, so they need 8 * 700000 = 5.6 million
    // spans; the single shape above, with 700000, was accepted.
    for (int i = 0; i < 8; ++i) many.push_back(RECT{i * 20, 0, i * 20 + 10, 700000});
    const std::vector<uint8_t> bytes = RegionBytes(many);
    // Cleared first, so that the code read below must come from this call.
    SetLastError(0);
    EXPECT_EQ(ExtCreateRegion(&shear, (DWORD)bytes.size(), (const RGNDATA*)bytes.data()), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    for (HRGN h : {r, box}) DeleteObject(h);
}

TEST_F(Regions, ShapesOffsetsAndPainting) {
    HRGN e = CreateEllipticRgn(0, 0, 10, 6);
    EXPECT_TRUE(PtInRegion(e, 5, 3));
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    EXPECT_TRUE(PtInRegion(e, 0, 3));
    EXPECT_EQ(OffsetRgn(e, 3, 4), COMPLEXREGION);
    // The point (0, 3), inside before the move, is now at (3, 7).
    EXPECT_TRUE(PtInRegion(e, 3, 7));
    RECT inside{5, 5, 6, 6}, outside{0, 0, 2, 2};
    // Overlap is enough for RectInRegion. The moved ellipse lies within (3, 4) to (13, 10), which
    // the second rectangle doesn't reach.
    EXPECT_TRUE(RectInRegion(e, &inside));
    EXPECT_FALSE(RectInRegion(e, &outside));
    const POINT tri[] = {{0, 0}, {8, 0}, {0, 8}};
    HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    Canvas c(10, 10);
    EXPECT_TRUE(FillRgn(c.dc, t, (HBRUSH)GetStockObject(BLACK_BRUSH)));
    // Row y of the triangle holds 8 - y pixels, from 8 at the top down to 1.
    EXPECT_EQ(c.Count(kBlack), 8 + 7 + 6 + 5 + 4 + 3 + 2 + 1);
    EXPECT_TRUE(InvertRgn(c.dc, t));
    // Inverting the same region must turn exactly the painted pixels back to white.
    EXPECT_EQ(c.Count(kBlack), 0);
    HRGN sq = CreateRectRgn(1, 1, 9, 9);
    EXPECT_TRUE(FrameRgn(c.dc, sq, (HBRUSH)GetStockObject(BLACK_BRUSH), 2, 1));
    // The frame is 2 wide at the sides and 1 high at top and bottom, so the 8 x 8 square keeps a
    // hole of 8 - 4 = 4 by 8 - 2 = 6.
    EXPECT_EQ(c.Count(kBlack), 64 - 4 * 6);
    HRGN rr = CreateRoundRectRgn(0, 0, 10, 10, 6, 6);
    EXPECT_FALSE(PtInRegion(rr, 0, 0));
    EXPECT_TRUE(PtInRegion(rr, 5, 0));
    // A move this far must be refused rather than overflow the coordinates.
    EXPECT_FALSE(OffsetRgn(e, 1 << 29, 0));
    for (HRGN h : {e, t, sq, rr}) DeleteObject(h);
}

TEST_F(Regions, ClipRegionsLimitDrawing) {
    Canvas c(10, 10);
    HRGN a = CreateRectRgn(0, 0, 5, 5), b = CreateRectRgn(5, 5, 10, 10);
    CombineRgn(a, a, b, RGN_OR);
    EXPECT_EQ(SelectClipRgn(c.dc, a), COMPLEXREGION);
    DeleteObject(a); // the DC keeps a copy
    RECT all{0, 0, 10, 10};
    FillRect(c.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // Two separate 5 x 5 squares make 50 pixels; a clip to the bounding box would have painted all
    // 100.
    EXPECT_EQ(c.Count(kBlack), 50);
    EXPECT_EQ(c.At(7, 2), kWhite);
    // Combining with the clip region; the clip follows the device, not the origin.
    EXPECT_EQ(ExtSelectClipRgn(c.dc, b, RGN_DIFF), SIMPLEREGION);
    // Moving the origin after the clip is set shifts drawing but not the clip. Taking b away left
    // the square 0 to 5, so logical (0, 0) falls on device (3, 0), inside it, and (3, 3) falls on
    // (6, 3), outside.
    SetViewportOrgEx(c.dc, 3, 0, nullptr);
    SetPixel(c.dc, 0, 0, RGB(255, 0, 0));
    SetPixel(c.dc, 3, 3, RGB(255, 0, 0));
    EXPECT_EQ(c.At(3, 0), kRed);
    EXPECT_EQ(c.At(6, 3), kWhite); // outside the clip
    // A null region is allowed only with RGN_COPY, where it resets the clip.
    EXPECT_EQ(ExtSelectClipRgn(c.dc, nullptr, RGN_AND), RGN_ERROR);
    DeleteObject(b);
}

TEST_F(Regions, WindowRegionsClipTheWindowAndResolveForTheWindowLayer) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"XeGdiRegionTest";
    RegisterClassExW(&wc);
    HWND h = CreateWindowExW(0, u"XeGdiRegionTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    // On success the window takes over the region, so the handle is not kept or deleted here.
    EXPECT_EQ(SetWindowRgn(h, CreateRectRgn(0, 0, 10, 20), FALSE), 1);
    // GetWindowRgn copies into an existing region, so it needs a valid one to fill. This copy
    // belongs to the test and is deleted at the end.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(h, copy), SIMPLEREGION);
    HDC dc = GetDC(h);
    RECT all{0, 0, 20, 20};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0));
    // A pixel outside the window region is clipped away and can't be read.
    EXPECT_EQ(GetPixel(dc, 15, 5), CLR_INVALID);
    ReleaseDC(h, dc);
    // Region handles reach the window layer's functions.
    ValidateRect(h, nullptr);
    // The window was validated just before, so the update rectangle read below comes from this
    // region alone.
    EXPECT_TRUE(InvalidateRgn(h, copy, FALSE));
    RECT u;
    EXPECT_TRUE(GetUpdateRect(h, &u, FALSE));
    EXPECT_TRUE(Same(u, RECT{0, 0, 10, 20}));
    // Null removes the window region, and GetWindowRgn then reports RGN_ERROR.
    EXPECT_EQ(SetWindowRgn(h, nullptr, FALSE), 1);
    EXPECT_EQ(GetWindowRgn(h, copy), RGN_ERROR);
    DeleteObject(copy);
    // The class can't be unregistered while a window of it exists.
    DestroyWindow(h);
    UnregisterClassW(u"XeGdiRegionTest", nullptr);
}

namespace {

// Unites the rectangles one at a time into a region that starts empty, so they may overlap and
// come in any order, and an empty list gives an empty region. The caller deletes the result.
HRGN FromList(const std::vector<RECT>& rects) {
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& x : rects) {
        HRGN one = CreateRectRgnIndirect(&x);
        CombineRgn(r, r, one, RGN_OR);
        DeleteObject(one);
    }
    return r;
}

// The expected answer for one point, worked out without any region code. The bool parameters turn
// any nonzero BOOL into true, so != is a real exclusive or. The default case stands for RGN_DIFF.
bool Want(bool a, bool b, int mode) {
    switch (mode) {
    case RGN_AND:
        return a && b;
    case RGN_OR:
        return a || b;
    case RGN_XOR:
        return a != b;
    default:
        return a && !b;
    }
}

} // namespace

// Every mode over regions apart, nested either way, touching and overlapping, and a
// window's area less many siblings: each point of the answer is where the mode puts
// it, and the answer is in its one form (the union of its own rectangles gives back
// the same rectangles).
TEST_F(Regions, CombiningByPlaceEqualsCombiningByPoint) {
    std::vector<RECT> siblings;
    // Eight columns 9 apart and 7 wide, in five rows 11 apart and 6 high. The gaps of 2 and 5 keep
    // them from touching, and the last one ends at 7 * 9 + 7 = 70 and 4 * 11 + 6 = 50, within the
    // 70 x 55 area they are combined with.
    for (int i = 0; i < 40; ++i)
        siblings.push_back(RECT{(i % 8) * 9, (i / 8) * 11, (i % 8) * 9 + 7, (i / 8) * 11 + 6});
    const struct Case {
        const char* name;
        std::vector<RECT> a, b;
    } cases[] = {
        {"apart", {{0, 0, 10, 10}}, {{20, 20, 30, 30}}},
        {"apart beside", {{0, 0, 10, 10}}, {{12, 0, 20, 10}}},
        {"apart, complex", {{0, 0, 5, 5}, {6, 6, 9, 9}}, {{30, 0, 40, 8}, {31, 10, 35, 20}}},
        {"b inside a", {{0, 0, 40, 40}}, {{10, 10, 20, 20}, {22, 5, 30, 12}}},
        {"a inside b", {{10, 10, 20, 20}, {22, 5, 30, 12}}, {{0, 0, 40, 40}}},
        {"inside a complex one", {{0, 0, 20, 20}, {30, 0, 50, 20}}, {{5, 5, 10, 10}}},
        {"the same rectangle", {{3, 3, 9, 9}}, {{3, 3, 9, 9}}},
        {"touching at a side", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}},
        {"touching below", {{0, 0, 10, 10}}, {{0, 10, 10, 20}}},
        {"touching at a corner", {{0, 0, 10, 10}}, {{10, 10, 20, 20}}},
        {"overlapping", {{0, 0, 10, 10}}, {{5, 5, 15, 15}}},
        {"overlapping, complex", {{0, 0, 10, 4}, {0, 6, 10, 10}}, {{4, 0, 6, 10}, {8, 2, 12, 8}}},
        {"many siblings", {{0, 0, 70, 55}}, siblings},
        {"many siblings, some far", {{0, 0, 30, 30}}, siblings},
        {"an empty one", {{0, 0, 10, 10}}, {}},
    };
    const std::pair<int, const char*> modes[] = {
        {RGN_AND, "and"}, {RGN_OR, "or"}, {RGN_XOR, "xor"}, {RGN_DIFF, "diff"}};
    for (const Case& c : cases) {
        for (const auto& [mode, modeName] : modes) {
            // Both orders are run because RGN_DIFF gives a different answer when its operands
            // change places.
            for (int swap = 0; swap < 2; ++swap) {
                SCOPED_TRACE(std::string(c.name) + " " + modeName + (swap ? " (swapped)" : ""));
                HRGN a = FromList(swap ? c.b : c.a), b = FromList(swap ? c.a : c.b);
                HRGN r = CreateRectRgn(0, 0, 0, 0);
                const int kind = CombineRgn(r, a, b, mode);
                int inside = 0;
                // The largest coordinate in the cases is 70, so the grid from -2 to 79 leaves a
                // margin on every side where stray points would show.
                for (int y = -2; y < 80; ++y)
                    for (int x = -2; x < 80; ++x) {
                        const bool want = Want(PtInRegion(a, x, y), PtInRegion(b, x, y), mode);
                        const bool got = PtInRegion(r, x, y) != 0;
                        inside += got;
                        // Stops at the first wrong point instead of reporting up to 82 * 82 of
                        // them.
                        ASSERT_EQ(got, want) << x << "," << y;
                    }
                // The expected kind follows from the points and rectangles found: none inside is
                // null, one rectangle is simple, more are complex.
                EXPECT_EQ(kind, inside == 0 ? NULLREGION
                                            : RectsOf(r).size() == 1 ? SIMPLEREGION : COMPLEXREGION);
                const std::vector<RECT> rects = RectsOf(r);
                HRGN again = FromList(rects);
                const std::vector<RECT> back = RectsOf(again);
                // The sizes must match before the loop below indexes both lists.
                ASSERT_EQ(back.size(), rects.size());
                for (size_t i = 0; i < rects.size(); ++i) EXPECT_TRUE(Same(back[i], rects[i])) << i;
                for (HRGN h : {a, b, r, again}) DeleteObject(h);
            }
        }
    }
}

// A parent painted under many children, some far from the painted area, some
// overlapping it, some touching it: it paints exactly where no child is.
TEST_F(Regions, APaintedParentLeavesItsChildrenAlone) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"XeGdiSiblingTest";
    RegisterClassExW(&wc);
    // WS_CLIPCHILDREN is what keeps the children's areas out of the parent's DC; without it the
    // fill would run over them.
    HWND top = CreateWindowExW(0, u"XeGdiSiblingTest", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                               0, 0, 120, 90, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top);
    std::vector<RECT> kids;
    for (int i = 0; i < 60; ++i) {
        // Children are 12 high and 10, 9 or 8 wide by turns, on a 12 x 15 grid, so strips of
        // parent 2 to 4 wide and 3 high stay between them. For i = 11 this gives (12, 15) to (20,
        // 27).
        const RECT r{(i % 10) * 12, (i / 10) * 15, (i % 10) * 12 + 10 - i % 3, (i / 10) * 15 + 12};
        kids.push_back(r);
        CreateWindowExW(0, u"XeGdiSiblingTest", u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r.left,
                        r.top, r.right - r.left, r.bottom - r.top, top, nullptr, nullptr, nullptr);
    }
    HDC dc = GetDC(top);
    // The edges cut through children: the one at (0, 0) to (10, 12) is only partly under the area,
    // as are those starting at x = 96 or y = 60.
    const RECT area{5, 5, 100, 70};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &area, red);
    DeleteObject(red);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            bool onChild = false;
            for (const RECT& k : kids)
                if (x >= k.left && x < k.right && y >= k.top && y < k.bottom) onChild = true;
            const bool inArea = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            const COLORREF c = GetPixel(dc, x, y);
            // A child's pixel only has to differ from red, as the test doesn't paint the children.
            // Parent pixels outside the area are not checked.
            if (onChild)
                EXPECT_NE(c, RGB(255, 0, 0)) << x << "," << y;
            else if (inArea)
                ASSERT_EQ(c, RGB(255, 0, 0)) << x << "," << y;
        }
    ReleaseDC(top, dc);
    // Destroying the parent destroys its children too, which is why their handles were not kept.
    DestroyWindow(top);
    UnregisterClassW(u"XeGdiSiblingTest", nullptr);
}
