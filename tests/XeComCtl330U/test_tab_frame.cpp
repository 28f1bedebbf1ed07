// The tab buttons' frame lines as pictures: each letter the colour of the line drawn
// last at that pixel (B border, F face, H highlight, D dark shadow, S shadow, L light
// face, K selected background), for the tab and for the multi-line tab's strips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/XeTab/Xe_TabFrame.h"

namespace {

std::vector<std::string> Paint(const std::vector<Xe_TabFrameLine>& lines, int width, int height) {
    std::vector<std::string> rows(height, std::string(width, '.'));
    for (const Xe_TabFrameLine& line : lines)
        for (int y = line.y0; y < line.y1; ++y)
            for (int x = line.x0; x < line.x1; ++x)
                if (y >= 0 && y < height && x >= 0 && x < width) rows[y][x] = line.colour;
    return rows;
}

std::vector<std::string> Picture(int style, int place, int kind, int l, int t, int r, int b,
                                 int width, int height) {
    return Paint(XeTabFrameLines(style, place, kind, l, t, r, b), width, height);
}

enum { NONE, FLAT, RAISED, SUNKEN, DEFAULT, SUNKENEDGE, RAISEDEDGE };

TEST(TabFrame, EachStyleDrawsItsLinesWithTheSideFacingTheSelectionLeftOpen) {
    struct Case {
        const char* name;
        int style, place, kind, l, t, r, b, width, height;
        std::vector<std::string> picture;
    } cases[] = {
        {"none before", NONE, XE_TAB_BEFORE, DEFAULT, 0, 1, 5, 4, 6, 6,
         {"......", "LLLLS.", "L...S.", "L...S.", "L...S.", "......"}},
        {"raised after", RAISED, XE_TAB_AFTER, DEFAULT, 0, 1, 5, 4, 6, 5,
         {"......", "FFFFD.", "HHHSD.", "...SD.", "......"}},
        {"raised after on a flat tab", RAISED, XE_TAB_AFTER, FLAT, 0, 1, 5, 4, 6, 8,
         {"......", "FFFFD.", "HHHSD.", "...SD.", "...SD.", "...SD.", "...S..", "......"}},
        {"flat selected", FLAT, XE_TAB_SELECTED, DEFAULT, 0, 2, 6, 4, 7, 7,
         {"BBBBBB.", "BK..KB.", "BK..KB.", "BK..KB.", ".K..K..", ".K..K..", "......."}},
        {"sunken selected on a sunken-edge tab", SUNKEN, XE_TAB_SELECTED, SUNKENEDGE, 0, 2, 5, 4,
         6, 5, {"SSSSH.", "SDDFH.", "SD.FH.", ".D.F..", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.picture, Picture(c.style, c.place, c.kind, c.l, c.t, c.r, c.b, c.width,
                                     c.height));
    }
}

TEST(TabFrame, DefaultDrawsAsNoneAndThePlainFramesIgnoreTheTabBorder) {
    for (int place : {XE_TAB_BEFORE, XE_TAB_AFTER, XE_TAB_SELECTED}) {
        SCOPED_TRACE(place);
        const auto none = Picture(NONE, place, DEFAULT, 2, 3, 12, 9, 16, 14);
        EXPECT_EQ(none, Picture(DEFAULT, place, DEFAULT, 2, 3, 12, 9, 16, 14));
        for (int kind = NONE; kind <= RAISEDEDGE; ++kind) {
            SCOPED_TRACE(kind);
            EXPECT_EQ(none, Picture(NONE, place, kind, 2, 3, 12, 9, 16, 14));
            EXPECT_EQ(Picture(FLAT, place, DEFAULT, 2, 3, 12, 9, 16, 14),
                      Picture(FLAT, place, kind, 2, 3, 12, 9, 16, 14));
        }
    }
    // Kinds the change table does not name leave the default lines.
    EXPECT_EQ(Picture(SUNKEN, XE_TAB_AFTER, DEFAULT, 2, 3, 12, 9, 16, 14),
              Picture(SUNKEN, XE_TAB_AFTER, RAISED, 2, 3, 12, 9, 16, 14));
    EXPECT_NE(Picture(SUNKEN, XE_TAB_AFTER, DEFAULT, 2, 3, 12, 9, 16, 14),
              Picture(SUNKEN, XE_TAB_AFTER, RAISEDEDGE, 2, 3, 12, 9, 16, 14));
}

// The multi-line tab's frame on a strip at any side, for the rectangle the painter hands
// over: its own table, the top facing away from the page, the left toward lower indices.
std::vector<std::string> SidePicture(int style, int place, int side, int l, int t, int r, int b, int width,
                                     int height) {
    return Paint(XeTabStripFrameLines(style, place, side, l, t, r, b), width, height);
}

enum { TOP, LEFT, RIGHT, BOTTOM };

TEST(TabFrame, EachSideTurnsTheLinesSoTheirTopFacesAwayFromThePage) {
    struct Case {
        const char* name;
        int style, place, side, l, t, r, b, width, height;
        std::vector<std::string> picture;
    } cases[] = {
        // Handed over one short of the button on the page side, the columns reach the
        // button's page-side edge; the plain frame is lit with the highlight colour.
        {"none before on top", NONE, XE_TAB_BEFORE, TOP, 0, 1, 5, 4, 6, 6,
         {"......", "HHHHS.", "H...S.", "H...S.", "H...S.", "......"}},
        // The selected button comes one longer on each side: its lines stand two above
        // the button and its columns still end at the button's page-side edge.
        {"none selected on top", NONE, XE_TAB_SELECTED, TOP, 0, 2, 5, 6, 6, 7,
         {"......", "HHHHS.", "H...S.", "H...S.", "H...S.", "......", "......"}},
        {"flat selected on top", FLAT, XE_TAB_SELECTED, TOP, 0, 2, 6, 5, 7, 8,
         {".......", "BBBBBB.", "BK..KB.", "BK..KB.", "BK..KB.", ".K..K..", ".K..K..", "......."}},
        // The raised face toward the outside, the shadow toward the higher indices.
        {"raised after on top", RAISED, XE_TAB_AFTER, TOP, 0, 1, 5, 4, 6, 5,
         {"......", "FFFFD.", "HHHSD.", "...SD.", "......"}},
        {"raised after on the left", RAISED, XE_TAB_AFTER, LEFT, 1, 0, 4, 5, 5, 6,
         {".FH..", ".FH..", ".FH..", ".FSS.", ".DDD.", "....."}},
        {"raised after on the right", RAISED, XE_TAB_AFTER, RIGHT, 1, 0, 4, 5, 5, 6,
         {"..HF.", "..HF.", "..HF.", ".SSF.", ".DDD.", "....."}},
        {"raised after at the bottom", RAISED, XE_TAB_AFTER, BOTTOM, 0, 1, 5, 4, 6, 5,
         {"......", "...SD.", "HHHSD.", "FFFFD.", "......"}},
        // The selected button stands out by its outer edge and reaches into the page.
        {"flat selected on the left", FLAT, XE_TAB_SELECTED, LEFT, 3, 0, 5, 6, 8, 7,
         {"..BBB...", "..BKKKK.", "..B.....", "..B.....", "..BKKKK.", "..BBB...", "........"}},
        {"flat selected on the right", FLAT, XE_TAB_SELECTED, RIGHT, 3, 0, 5, 6, 8, 7,
         {"...BBB..", ".KKKKB..", ".....B..", ".....B..", ".KKKKB..", "...BBB..", "........"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.picture, SidePicture(c.style, c.place, c.side, c.l, c.t, c.r, c.b, c.width, c.height));
    }
}

// Every style and place turns alike: the left side is the top side transposed, the right
// side that mirrored across the strip, the bottom the top mirrored.
TEST(TabFrame, EverySideIsTheTopSideTurnedForEveryStyle) {
    // Along the strip [3, 13), across it [4, 10), in a 20 x 20 picture.
    const auto mirror = [](int v) { return 4 + 10 - 1 - v; };
    for (int style = NONE; style <= RAISEDEDGE; ++style)
        for (int place : {XE_TAB_BEFORE, XE_TAB_AFTER, XE_TAB_SELECTED}) {
            SCOPED_TRACE(testing::Message() << style << " " << place);
            const auto top = SidePicture(style, place, TOP, 3, 4, 13, 10, 20, 20);
            ASSERT_NE(std::vector<std::string>(20, std::string(20, '.')), top);
            const auto left = SidePicture(style, place, LEFT, 4, 3, 10, 13, 20, 20);
            const auto right = SidePicture(style, place, RIGHT, 4, 3, 10, 13, 20, 20);
            const auto bottom = SidePicture(style, place, BOTTOM, 3, 4, 13, 10, 20, 20);
            auto at = [&](int u, int v) { return v >= 0 && v < 20 && u >= 0 && u < 20 ? top[v][u] : '.'; };
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) {
                    ASSERT_EQ(at(y, x), left[y][x]) << x << "," << y;
                    ASSERT_EQ(at(y, mirror(x)), right[y][x]) << x << "," << y;
                    ASSERT_EQ(at(x, mirror(y)), bottom[y][x]) << x << "," << y;
                }
        }
    // DEFAULT draws as NONE.
    for (int place : {XE_TAB_BEFORE, XE_TAB_AFTER, XE_TAB_SELECTED})
        EXPECT_EQ(SidePicture(NONE, place, LEFT, 4, 3, 10, 13, 20, 20),
                  SidePicture(DEFAULT, place, LEFT, 4, 3, 10, 13, 20, 20));
}

} // namespace
