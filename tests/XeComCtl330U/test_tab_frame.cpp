// The tab buttons' frame lines as pictures: each letter the colour of the line drawn
// last at that pixel (B border, F face, H highlight, D dark shadow, S shadow, L light
// face, K selected background).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Xe_TabFrame.h"

namespace {

std::vector<std::string> Picture(int style, int place, int kind, int l, int t, int r, int b,
                                 int width, int height) {
    std::vector<std::string> rows(height, std::string(width, '.'));
    for (const Xe_TabFrameLine& line : XeTabFrameLines(style, place, kind, l, t, r, b))
        for (int y = line.y0; y < line.y1; ++y)
            for (int x = line.x0; x < line.x1; ++x)
                if (y >= 0 && y < height && x >= 0 && x < width) rows[y][x] = line.colour;
    return rows;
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

} // namespace
