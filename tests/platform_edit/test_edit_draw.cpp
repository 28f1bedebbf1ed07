// Layout and drawing of the edit window: colours by state, password and
// alignment geometry, hit testing, multi-line painting and the border.
#include <gtest/gtest.h>

#include <xeport/userinput.h>
#include <xeport/wingdi.h>

#include "XePlatformLib/Xe_DrawHelpers.h"
#include "edit_fixture.h"

using namespace edittest;

namespace {

// Ink and paper of the character cell at text position i.
std::pair<COLORREF, COLORREF> Cell(const Picture& p, POINT o, int i) {
    // Cells are 8 pixels wide. Column 2 of row 6 is taken as lying on a glyph stroke and column 7
    // as the gap before the next character, so the text under test must have ink at that spot.
    return {p.At(o.x + 8 * i + 2, o.y + 6), p.At(o.x + 8 * i + 7, o.y + 6)};
}

struct DrawTest : EditTest {};

} // namespace

// Each row names colour codes, which CodeColour turns into distinct colours. Characters 1 and 2
// are selected, so cell 0 shows the plain pair and cell 2 the selection pair, or the plain pair
// again where the selection is hidden.
TEST_F(DrawTest, ColoursFollowStateFocusAndHideSel) {
    struct Case {
        const char* what;
        DWORD style;
        bool disabled, focused;
        int ink0, paper0, ink2, paper2;
    } cases[] = {
        {"focused", 0, false, true, 17, 33, 24, 40},
        {"unfocused hides", 0, false, false, 17, 33, 17, 33},
        {"ES_NOHIDESEL keeps", ES_NOHIDESEL, false, false, 17, 33, 24, 40},
        {"read-only", ES_READONLY, false, true, 18, 34, 24, 40},
        {"disabled", 0, true, true, 20, 36, 20, 36},
    };
    for (const Case& c : cases) {
        Make(c.style, WS_EX_CLIENTEDGE, u"abcd");
        if (c.focused) SetFocus(H());
        Select(1, 3);
        // Disabling comes last, so the disabled row has both focus and a selection and must still
        // paint both cells in 20 on 36.
        if (c.disabled) EnableWindow(H(), FALSE);
        const Picture p = Render(*edit);
        const POINT o = At(0);
        EXPECT_EQ(Cell(p, o, 0), std::make_pair(CodeColour(c.ink0), CodeColour(c.paper0)))
            << c.what;
        EXPECT_EQ(Cell(p, o, 2), std::make_pair(CodeColour(c.ink2), CodeColour(c.paper2)))
            << c.what;
        // Moves the focus off this window before the next Make replaces it, so an unfocused row
        // really starts without focus.
        SetFocus(parent);
    }
}

TEST_F(DrawTest, PasswordTextMeasuresAsItsPasswordCharacters) {
    // Tabs show the difference best: measured as themselves they would take 64 pixels each, as
    // password characters only 8, so five and the allowance make 48.
    Make(ES_PASSWORD, WS_EX_CLIENTEDGE, u"\t\t\t\t\t");
    EXPECT_EQ(edit->GetMaxLineWidth(), 5 * 8 + 8); // the allowance is one more '*'
    const Picture p = Render(*edit);
    const POINT o = At(0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Cell(p, o, i).first, CodeColour(17)) << i;
    // The text ends after five cells, so even the ink spot of the sixth shows paper.
    EXPECT_EQ(Cell(p, o, 5).first, CodeColour(33));
    Make(0, WS_EX_CLIENTEDGE, u"\t");
    EXPECT_EQ(edit->GetMaxLineWidth(), 64 + 1); // tabs are eight spaces otherwise
}

TEST_F(DrawTest, AlignmentPlacesTheOriginInTheFreeWidth) {
    // A client edge leaves 196 pixels; "ab" is 16 wide plus the caret allowance.
    struct Case {
        DWORD style;
        int x;
    } cases[] = {{0, 0}, {ES_CENTER, (196 - 17) / 2}, {ES_RIGHT, 196 - 17}};
    // The text takes 16 + 1 = 17 pixels, which puts the origin at 0, at 179 / 2 = 89 when centred
    // and at 179 when right-aligned.
    for (const Case& c : cases) {
        Make(c.style, WS_EX_CLIENTEDGE, u"ab");
        EXPECT_EQ(At(0).x, c.x) << c.style;
        // The caret belongs to the focused window, so focus comes before GetCaretPos is asked.
        // Position 2 lies behind "ab", 16 pixels from the origin.
        SetFocus(H());
        Select(2, 2);
        POINT caret{};
        GetCaretPos(&caret);
        EXPECT_EQ(caret.x, c.x + 16) << "the caret follows";
    }
    // Vertically the line sits in the middle of the 20 pixels.
    EXPECT_EQ(At(0).y, 2);
}

TEST_F(DrawTest, AClickPutsTheCaretOnTheNearerSideOfACharacter) {
    Make(0, WS_EX_CLIENTEDGE, u"abc");
    const POINT o = At(0);
    struct Case {
        int dx, caret;
    } cases[] = {{8 + 5, 2}, {8 + 4, 2}, {8 + 3, 1}, {-5, 0}, {100, 3}};
    // 'b' covers 8 to 15. Offset 11 is in its left half and gives 1; 12, the middle, already
    // counts as the right side and gives 2. Points off either end clamp to 0 and 3.
    for (const Case& c : cases) {
        const LPARAM at = MAKELPARAM(o.x + c.dx, o.y + 4);
        edit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        edit->SendMessage(WM_LBUTTONUP, 0, at);
        EXPECT_EQ(Caret(), c.caret) << c.dx;
        EXPECT_EQ(Anchor(), c.caret);
    }
    // Shift keeps the anchor.
    edit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(o.x + 1, o.y + 4));
    edit->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(o.x + 1, o.y + 4));
    // The last case of the loop left the anchor at 3, and the shifted press near the left of 'a'
    // moves only the caret.
    EXPECT_EQ(Anchor(), 3);
    EXPECT_EQ(Caret(), 0);
}

TEST_F(DrawTest, HitTestingByRegion) {
    Make(0, WS_EX_CLIENTEDGE, u"abcd");
    SetFocus(H());
    Select(1, 3);
    RECT wr;
    GetWindowRect(H(), &wr);
    // GetHitTest takes screen coordinates, so a point is built from a text position and then
    // converted.
    auto screen = [&](int pos, int dx) {
        POINT p = At(pos);
        p.x += dx;
        p.y += 6;
        ClientToScreen(H(), &p);
        return p;
    };
    struct Case {
        POINT pt;
        int want;
    } cases[] = {
        {screen(2, 3), 129},
        {screen(0, 3), 128},
        {screen(3, 3), 128},
        {screen(4, 40), 1},
        {POINT{wr.left + 1, wr.top + 12}, 18},
        {POINT{wr.left - 5, wr.top}, 0},
    };
    // 129 is selected text, 128 other text, 1 the empty space behind the text, 18 the window edge
    // and 0 outside the window. Position 3 gives 128 because the end of the selection is
    // exclusive.
    for (const Case& c : cases) EXPECT_EQ(edit->GetHitTest(c.pt.x, c.pt.y), c.want) << c.want;
    EXPECT_TRUE(edit->IsAboveSel(cases[0].pt.x, cases[0].pt.y));
    // Margins make the regions around the formatting rectangle.
    edit->SetRect(10, 4, 10, 4);
    // With margins of 10 and 4, x = 5 falls in the left margin and y = 1 in the top one.
    POINT inside{5, 10}, above{50, 1};
    ClientToScreen(H(), &inside);
    ClientToScreen(H(), &above);
    EXPECT_EQ(edit->GetHitTest(inside.x, inside.y), 10);
    EXPECT_EQ(edit->GetHitTest(above.x, above.y), 12);
}

TEST_F(DrawTest, MultiLineWindowsPaintOnlyBackgroundAndOwnerDrawing) {
    Make(ES_MULTILINE, WS_EX_CLIENTEDGE, u"abc\ndef");
    // The window may have painted before this point, so only the increase caused by Render is
    // checked.
    const int before = edit->ownerDraws;
    const Picture p = Render(*edit);
    EXPECT_EQ(edit->ownerDraws, before + 1);
    EXPECT_FALSE(p.Has(CodeColour(17)));
    EXPECT_EQ(p.At(3, 3), CodeColour(33));
    EXPECT_EQ(edit->GetLineCount(), 2);
}

TEST_F(DrawTest, TheBorderIsTheDrawingHelpersBorder) {
    Make(0, WS_EX_CLIENTEDGE, u"x", 60, 24);
    RedrawWindow(H(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    uitest::Pump();
    std::vector<uint32_t> win;
    int w = 0, h = 0;
    ASSERT_TRUE(xeport::ReadWindowPixels(H(), &win, &w, &h));
    ASSERT_EQ(w, 60);
    // The border's pixels: those DrawWindowBorder paints the same on white and black.
    auto paint = [&](COLORREF ground) {
        BITMAPINFO info{};
        info.bmiHeader = {40, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bmp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT r{0, 0, w, h};
        HBRUSH b = CreateSolidBrush(ground);
        FillRect(dc, &r, b);
        DeleteObject(b);
        // Codes from 48 on pass through OnColour to the base class, so these are the control's own
        // border values. Code 48 is a border kind and not a colour, hence the cast to int.
        DrawWindowBorder(dc, &r, (int)edit->GetDrawColor(48), edit->GetDrawColor(49),
                         edit->GetDrawColor(50), edit->GetDrawColor(51), edit->GetDrawColor(52),
                         edit->GetDrawColor(53));
        GdiFlush();
        std::vector<uint32_t> out((const uint32_t*)bits, (const uint32_t*)bits + (size_t)w * h);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
        return out;
    };
    EXPECT_EQ(edit->GetDrawColor(48), 3u); // the client edge: the sunken border
    const auto onWhite = paint(0xffffff), onBlack = paint(0);
    int border = 0;
    for (size_t i = 0; i < win.size(); ++i)
        if (onWhite[i] == onBlack[i]) {
            ++border;
            // The mask drops the top byte, which carries no colour.
            EXPECT_EQ(win[i] & 0xffffff, onWhite[i] & 0xffffff) << i % w << "," << i / w;
        }
    // Without this the loop would pass even if no border pixel had been found.
    EXPECT_GT(border, 0);
}
