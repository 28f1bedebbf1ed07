// The tab buttons' image copies and scaled faces.
#include <gtest/gtest.h>

#include <vector>

#include "components/XeTab/Xe_TabImage.h"

// Checks the arithmetic behind a tab button's picture and colours, with no window or drawing
// surface involved. A table row gives the bitmap, the frame, the edges and the button's extent,
// and the exact copies expected for them, first for columns alone, then for columns and rows
// together. The copies are compared as vectors, so their order counts too. This comparison stands
// outside the unnamed namespace so that std::vector finds it by argument-dependent lookup.
static bool operator==(const Xe_TabImageBlit& a, const Xe_TabImageBlit& b) {
    return a.srcX == b.srcX && a.srcWidth == b.srcWidth && a.dstX == b.dstX &&
           a.dstWidth == b.dstWidth;
}

namespace {

using Blits = std::vector<Xe_TabImageBlit>;

// A frame is a quarter of the bitmap, so frame 1 of 200 starts at 50. With edges of 4 and an
// adjustment of -2 the source middle is 50 - 2 - 8 = 40 wide and the right edge starts at 4 + 40 =
// 44. Edges of 30 take up all 60 target pixels, so the frame goes in one piece, 48 onto 60. A
// fixed image ignores the adjustment and keeps its 50.
TEST(TabImage, FramesAreQuartersAndEdgesStayUnscaledUntilTheyWouldMeet) {
    struct Case {
        const char* name;
        int bitmapWidth, frame, fixedImage, edge, sizeAdjust, left, right;
        Blits blits;
    } cases[] = {
        // 200 pixels hold four 50-pixel frames: disabled is the fourth, selected the third.
        {"disabled, unscaled", 200, 3, 1, 0, -2, 10, 70, {{150, 50, 10, 50}}},
        {"selected, unscaled", 200, 2, 1, 0, -2, 10, 70, {{100, 50, 10, 50}}},
        {"edges of 4 on 60", 200, 0, 0, 4, -2, 10, 70,
         {{0, 4, 10, 4}, {4, 40, 14, 52}, {44, 4, 66, 4}}},
        {"negative edges work as their size", 200, 1, 0, -4, -2, 10, 70,
         {{50, 4, 10, 4}, {54, 40, 14, 52}, {94, 4, 66, 4}}},
        {"edges of 30 on 60 stretch the whole frame", 200, 0, 0, 30, -2, 10, 70,
         {{0, 48, 10, 60}}},
        {"no edges stretch the whole frame", 200, 0, 0, 0, 0, 10, 70, {{0, 50, 10, 60}}},
        {"a positive adjustment is none", 200, 0, 0, 4, 3, 0, 60,
         {{0, 4, 0, 4}, {4, 42, 4, 52}, {46, 4, 56, 4}}},
        {"an image narrower than four pixels", 3, 0, 1, 0, 0, 0, 60, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failure prints only that the comparison was false; the row's name in the trace tells
        // which case broke.
        EXPECT_TRUE(c.blits == XeTabImageBlits(c.bitmapWidth, c.frame, c.fixedImage, c.edge,
                                               c.sizeAdjust, c.left, c.right));
    }
}

// ImageEdgeHeight keeps rows at the ends as ImageEdgeWidth keeps columns; the adjustment
// shortens the source along the strip only, and a slicing across the strip alone keeps
// the whole source along it.
TEST(TabImage, AStretchedImageKeepsItsCornersAndGivesUpTheAdjustmentAlongTheStrip) {
    using Slices = std::vector<Xe_TabImageSlice>;
    // A slice lists source x, y, width and height, then the same four for the target. For rows
    // only, down the strip, the source is 30 - 2 = 28 high, its middle 28 - 8 = 20, and its bottom
    // edge starts at 24; for the last button these become 22 and 26. The unsliced case along x has
    // last set and is still 48 wide.
    struct Case {
        const char* name;
        int frame, edgeWidth, edgeHeight, sizeAdjust;
        bool last, down;
        Slices slices;
    } cases[] = {
        // A 200 x 30 image down a strip, on a button 40 wide and 80 high at (0, 10).
        {"no edges: the frame shortened by the adjustment", 1, 0, 0, -2, false, true,
         {{50, 0, 50, 28, 0, 10, 40, 80}}},
        {"rows only, the middle row and the bottom start give up the adjustment", 0, 0, 4, -2,
         false, true,
         {{0, 0, 50, 4, 0, 10, 40, 4}, {0, 4, 50, 20, 0, 14, 40, 72}, {0, 24, 50, 4, 0, 86, 40, 4}}},
        {"a negative edge height works as its size", 0, 0, -4, -2, false, true,
         {{0, 0, 50, 4, 0, 10, 40, 4}, {0, 4, 50, 20, 0, 14, 40, 72}, {0, 24, 50, 4, 0, 86, 40, 4}}},
        {"the last button keeps its whole frame", 0, 0, 4, -2, true, true,
         {{0, 0, 50, 4, 0, 10, 40, 4}, {0, 4, 50, 22, 0, 14, 40, 72}, {0, 26, 50, 4, 0, 86, 40, 4}}},
        {"nine slices of the selected frame", 2, 4, 4, 0, false, true,
         {{100, 0, 4, 4, 0, 10, 4, 4},
          {104, 0, 42, 4, 4, 10, 32, 4},
          {146, 0, 4, 4, 36, 10, 4, 4},
          {100, 4, 4, 22, 0, 14, 4, 72},
          {104, 4, 42, 22, 4, 14, 32, 72},
          {146, 4, 4, 22, 36, 14, 4, 72},
          {100, 26, 4, 4, 0, 86, 4, 4},
          {104, 26, 42, 4, 4, 86, 32, 4},
          {146, 26, 4, 4, 36, 86, 4, 4}}},
        {"columns only, over the full height whatever the adjustment", 3, 4, 0, -2, false, true,
         {{150, 0, 4, 30, 0, 10, 4, 80}, {154, 0, 42, 30, 4, 10, 32, 80}, {196, 0, 4, 30, 36, 10, 4, 80}}},
        {"edges that would meet are not used", 0, 20, 40, 0, false, true, {{0, 0, 50, 30, 0, 10, 40, 80}}},
        // Along x, on a button 60 wide and 40 high at (10, 0).
        {"along x, no edges: the frame narrower by the adjustment", 1, 0, 0, -2, true, false,
         {{50, 0, 48, 30, 10, 0, 60, 40}}},
        {"along x, the middle column and the right start give up the adjustment", 0, 4, 0, -2, false,
         false, {{0, 0, 4, 30, 10, 0, 4, 40}, {4, 0, 40, 30, 14, 0, 52, 40}, {44, 0, 4, 30, 66, 0, 4, 40}}},
        {"along x, the last button keeps its whole frame", 0, 4, 0, -2, true, false,
         {{0, 0, 4, 30, 10, 0, 4, 40}, {4, 0, 42, 30, 14, 0, 52, 40}, {46, 0, 4, 30, 66, 0, 4, 40}}},
        {"along x, rows only over the full width whatever the adjustment", 0, 0, 4, -2, false, false,
         {{0, 0, 50, 4, 10, 0, 60, 4}, {0, 4, 50, 22, 10, 4, 60, 32}, {0, 26, 50, 4, 10, 36, 60, 4}}},
        {"along x, nine slices of the disabled frame", 3, 4, 4, -2, false, false,
         {{150, 0, 4, 4, 10, 0, 4, 4},
          {154, 0, 40, 4, 14, 0, 52, 4},
          {194, 0, 4, 4, 66, 0, 4, 4},
          {150, 4, 4, 22, 10, 4, 4, 32},
          {154, 4, 40, 22, 14, 4, 52, 32},
          {194, 4, 4, 22, 66, 4, 4, 32},
          {150, 26, 4, 4, 10, 36, 4, 4},
          {154, 26, 40, 4, 14, 36, 52, 4},
          {194, 26, 4, 4, 66, 36, 4, 4}}},
        {"along x, an edge of 30 on 60 is not used", 0, 30, 0, 0, false, false,
         {{0, 0, 50, 30, 10, 0, 60, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The button goes in as left, top, right and bottom, far sides exclusive: 0, 10, 40, 90 is
        // 40 by 80.
        if (c.down)
            EXPECT_EQ(c.slices, XeTabImageSlices(200, 30, c.frame, c.edgeWidth, c.edgeHeight, c.sizeAdjust, c.last,
                                                 true, 0, 10, 40, 90));
        else
            EXPECT_EQ(c.slices, XeTabImageSlices(200, 30, c.frame, c.edgeWidth, c.edgeHeight, c.sizeAdjust, c.last,
                                                 false, 10, 0, 70, 40));
    }
    // A quarter of 3 pixels is 0 in whole numbers, so there is no frame to copy, edges or not.
    EXPECT_TRUE(XeTabImageSlices(3, 30, 0, 4, 4, 0, false, true, 0, 10, 40, 90).empty());
}

TEST(TabImage, FacesAreLightenedCappedAndDarkenedTruncated) {
    EXPECT_EQ(0x00f0f0f0ul, XeTabScaleColour(0xa0a0a0, 1.5, 1.0, 1e9));
    // Each channel is scaled alone: 0xc0 * 1.5 = 288 is capped at 0xff and carries nothing over,
    // while 0x80 becomes 0xc0.
    EXPECT_EQ(0x00ffffc0ul, XeTabScaleColour(0xc0c080 | 0xff0000, 1.5, 1.0, 1e9));
    EXPECT_EQ(0x00505050ul, XeTabScaleColour(0xa0a0a0, 0.5, 0.0, 1.0));
    // Fractions are dropped, not rounded: 255 * 0.5 = 127.5 gives 0x7f and 127 * 0.5 = 63.5 gives
    // 0x3f.
    EXPECT_EQ(0x007f3f00ul, XeTabScaleColour(0xff7f01, 0.5, 0.0, 1.0));
    // A factor below the floor is taken as the floor.
    EXPECT_EQ(0x00a0a0a0ul, XeTabScaleColour(0xa0a0a0, 0.2, 1.0, 1e9));
}

} // namespace
