// The About box's link label and its lines: what a click opens and what it refuses,
// hot marking under the mouse, the indent, and the scrolling through the memory
// surface driven by the layer's clock.
#include <xeport/clock.h>
#include <xeport/dialog.h>
#include <xeport/msgbox.h>
#include <xeport/staticctl.h>
#include <xeport/sysparams.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeHostFrame/XeLinkLabels.h"
#include "recording_opener.h"

namespace {

constexpr int kLabel = 1008, kLines = 1011;

void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}

// A dialog with the label and the lines as the About box has them.
struct LinkLabels : testing::Test {
    void SetUp() override {
        Xe_ScrollState::Reset();
        xeport::ClockPin(xeport::ClockTickMs(), xeport::ClockUnixMs());
        xeport::DialogTemplateBuilder tpl(WS_POPUP | WS_VISIBLE, 0, 0, 0, 160, 100, u"", 8, u"Tahoma");
        tpl.AddItem(WS_CHILD | WS_VISIBLE, 0, 0, 82, 90, 8, kLabel, 0x82, u"Made by Pellmora");
        tpl.AddItem(WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 40, 0, 112, 70, kLines, 0x82, u"Static");
        ASSERT_TRUE(host.CreateIndirect(tpl.Get(), nullptr));
        ASSERT_TRUE(link.SubclassDlgItem(kLabel, &host));
        ASSERT_TRUE(lines.SubclassDlgItem(kLines, &host));
        // The dialog's background under the lines, which never erase their own.
        Background();
        // The mouse starts away from the lines.
        RECT r;
        GetWindowRect(host.m_hWnd, &r);
        SetCursorPos(r.right + 50, r.bottom + 50);
        Pump();
    }
    // The mouse over the lines, so that asking for its leaving does not end at once;
    // its own move reaches the lines at the next pump.
    void CursorIn() {
        RECT r;
        GetWindowRect(lines.m_hWnd, &r);
        SetCursorPos(r.left + 5, r.top + 5);
    }
    void TearDown() override {
        host.DestroyWindow();
        xeport::ClockUnpin();
    }
    void Background() {
        host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN | RDW_UPDATENOW);
    }
    void Paint(CWnd& w) {
        w.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    // Whether any pixel of the lines' client rows [top, bottom) and columns [left,
    // right) is dark, as the black text of a plain line is on the light background.
    bool Drawn(int left, int top, int right, int bottom) {
        HDC dc = GetDC(lines.m_hWnd);
        bool found = false;
        for (int y = top; y < bottom && !found; ++y)
            for (int x = left; x < right && !found; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                found = c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
            }
        ReleaseDC(lines.m_hWnd, dc);
        return found;
    }
    int Height() {
        RECT r;
        lines.GetClientRect(&r);
        return r.bottom;
    }

    CDialog host;
    CHyperlinkStatic link;
    CScrollHotStatic lines;
};

TEST_F(LinkLabels, TheLabelOpensOnlyAnAbsoluteWebOrMailOrFileLinkOnItsTextOnceItWasPainted) {
    RecordingOpener opener;
    EXPECT_EQ(link.m_strText, Xe_WString(u"Made by Pellmora"));
    EXPECT_TRUE(link.GetStyle() & SS_NOTIFY);
    // Before its first paint the label has no font, so nothing it could measure.
    EXPECT_FALSE(link.HitText({1, 1}));
    Paint(link);
    EXPECT_TRUE(link.HitText({1, 1}));
    EXPECT_FALSE(link.HitText({link.m_sizeText.cx, 1}));
    EXPECT_FALSE(link.HitText({1, link.m_sizeText.cy}));

    const unsigned beeps = xeport::MessageBeepCount();
    struct Case {
        const char16_t* target;
        POINT at;
    };
    const Case cases[] = {
        {u"https://x", {1, 1}},           {u"javascript:x", {1, 1}}, {u"-x", {1, 1}},
        {u"notes.txt", {1, 1}},           {u"https://past", {link.m_sizeText.cx + 2, 1}},
        {u"mailto:a@b", {2, 2}},
    };
    for (const Case& c : cases) {
        link.SetLink(c.target);
        link.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(c.at.x, c.at.y));
    }
    EXPECT_EQ(opener.Calls(2), (std::vector<std::string>{"https://x", "mailto:a@b"}));
    // The label refuses without a sound.
    EXPECT_EQ(xeport::MessageBeepCount(), beeps);
}

TEST_F(LinkLabels, APlainLineIsNeverHotAndTheFirstMoveOnlyStopsTheText) {
    lines.AddLine(u"text", nullptr, nullptr);
    lines.AddLine(u"site", u"https://x", u"");
    Paint(lines);
    const int h = lines.m_nLineHeight;
    ASSERT_GT(h, 0);
    CursorIn();
    // The first move stops the lines; nothing is marked yet.
    lines.SendMessage(WM_MOUSEMOVE, 0, At(5, h + 1));
    EXPECT_EQ(XeScrollState().running, 0);
    EXPECT_EQ(lines.GetLine(1).m_nFlags & 1, 0);
    struct Case {
        int y;
        int hot0, hot1;
    };
    for (const Case& c : {Case{1, 0, 0}, Case{h + 1, 0, 1}, Case{h - 1, 0, 0}, Case{2 * h, 0, 0}}) {
        lines.SendMessage(WM_MOUSEMOVE, 0, At(5, c.y));
        EXPECT_EQ(lines.GetLine(0).m_nFlags & 1, c.hot0) << c.y;
        EXPECT_EQ(lines.GetLine(1).m_nFlags & 1, c.hot1) << c.y;
    }
    lines.SendMessage(WM_MOUSEMOVE, 0, At(5, h + 1));
    lines.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(XeScrollState().running, 1);
    EXPECT_EQ(lines.GetLine(1).m_nFlags & 1, 0);
    // A line out of range reads as an empty one.
    EXPECT_TRUE(lines.GetLine(7).m_strText.IsEmpty());
    EXPECT_TRUE(lines.GetLine(-1).m_strLink.IsEmpty());
}

TEST_F(LinkLabels, AClickOpensTheHotLinkAndMarksItVisitedWhileARefusedOneBeeps) {
    RecordingOpener opener;
    lines.AddLine(u"good", u"https://x", nullptr);
    lines.AddLine(u"script", u"javascript:x", nullptr);
    lines.AddLine(u"option", u"-x", nullptr);
    lines.AddLine(u"relative", u"page.html", nullptr);
    Paint(lines);
    const int h = lines.m_nLineHeight;
    CursorIn();
    lines.SendMessage(WM_MOUSEMOVE, 0, At(5, 1));
    struct Case {
        int line;
        bool opens;
    };
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{3, false}, Case{0, true}}) {
        const unsigned beeps = xeport::MessageBeepCount();
        lines.SendMessage(WM_MOUSEMOVE, 0, At(5, c.line * h + 1));
        ASSERT_EQ(lines.GetLine(c.line).m_nFlags & 1, 1);
        // The click comes to the control as its parent's reflected notification.
        host.SendMessage(WM_COMMAND, MAKEWPARAM(kLines, STN_CLICKED), (LPARAM)lines.m_hWnd);
        EXPECT_EQ(xeport::MessageBeepCount(), beeps + (c.opens ? 0 : 1)) << c.line;
        EXPECT_EQ((lines.GetLine(c.line).m_nFlags & 2) != 0, c.opens) << c.line;
    }
    EXPECT_EQ(opener.Calls(1), (std::vector<std::string>{"https://x"}));
    // Without a hot line a click does nothing.
    lines.SendMessage(WM_MOUSELEAVE);
    const unsigned beeps = xeport::MessageBeepCount();
    host.SendMessage(WM_COMMAND, MAKEWPARAM(kLines, STN_CLICKED), (LPARAM)lines.m_hWnd);
    EXPECT_EQ(xeport::MessageBeepCount(), beeps);
}

TEST_F(LinkLabels, ALineStartsAtItsIndentAndAnIndentThatIsNoNumberAtTheLeft) {
    lines.AddLine(u"MMMM", nullptr, u"x12");
    lines.AddLine(u"MMMM", nullptr, u"30px");
    EXPECT_EQ(lines.GetLine(0).m_nIndent, 0);
    EXPECT_EQ(lines.GetLine(1).m_nIndent, 30);
    Paint(lines);
    const int h = lines.m_nLineHeight;
    EXPECT_TRUE(Drawn(0, 0, 4, h));
    EXPECT_FALSE(Drawn(0, h, 29, 2 * h));
    EXPECT_TRUE(Drawn(30, h, 36, 2 * h));
}

TEST_F(LinkLabels, ScrollingLinesRiseFromTenPixelsAboveTheBottomAndStopUnderTheMouse) {
    lines.AddLine(u"MMMM", nullptr, nullptr);
    lines.m_bNoScroll = 0;
    Paint(lines);
    const int height = Height();
    // The first cycle starts 10 pixels above the bottom edge.
    EXPECT_FALSE(Drawn(0, 0, 20, height - 10));
    EXPECT_TRUE(Drawn(0, height - 10, 20, height));
    EXPECT_EQ(XeScrollState().dest, height - 11);
    ASSERT_NE(lines.m_nTimerID, -1);
    // Each 30 ms tick of the layer's clock moves the text one pixel up.
    xeport::ClockAdvance(30);
    Pump();
    EXPECT_EQ(XeScrollState().dest, height - 12);
    xeport::ClockAdvance(90);
    Pump();
    const int reached = XeScrollState().dest;
    EXPECT_LT(reached, height - 12);
    // The mouse coming over the lines stops them where they stand.
    CursorIn();
    Pump();
    EXPECT_EQ(XeScrollState().running, 0);
    xeport::ClockAdvance(300);
    Pump();
    Paint(lines);
    EXPECT_EQ(XeScrollState().dest, reached);
    lines.SendMessage(WM_MOUSELEAVE);
    xeport::ClockAdvance(30);
    Pump();
    EXPECT_EQ(XeScrollState().dest, reached - 1);
}

TEST_F(LinkLabels, TheScrollStateMovesFromPhaseToPhaseAtTheEdges) {
    lines.AddLine(u"MMMM", nullptr, nullptr);
    lines.m_bNoScroll = 0;
    const int height = Height();
    struct Case {
        Xe_ScrollState before;
        Xe_ScrollState after;
    };
    const Case cases[] = {
        // The start: ten pixels above the bottom, then one up.
        {{0, 0, 0, 1}, {1, height - 11, 0, 1}},
        // Rising into place.
        {{1, 5, 0, 1}, {1, 4, 0, 1}},
        // In place: the text starts leaving at the top.
        {{1, 0, 0, 1}, {0, 0, 1, 1}},
        {{0, 0, 7, 1}, {0, 0, 8, 1}},
        // Gone at the top: the next cycle enters from just below the bottom.
        {{0, 0, height, 1}, {1, height - 1, 0, 1}},
        // Paused: drawn where it stands.
        {{1, 5, 0, 0}, {1, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        XeScrollState() = c.before;
        Paint(lines);
        const Xe_ScrollState& s = XeScrollState();
        EXPECT_EQ(s.phase, c.after.phase) << c.before.phase << " " << c.before.dest << " " << c.before.source;
        EXPECT_EQ(s.dest, c.after.dest) << c.before.phase << " " << c.before.dest << " " << c.before.source;
        EXPECT_EQ(s.source, c.after.source) << c.before.phase << " " << c.before.dest << " " << c.before.source;
    }
    // Entering from below the bottom, nothing shows yet.
    Background();
    XeScrollState() = {0, 0, height, 1};
    Paint(lines);
    EXPECT_FALSE(Drawn(0, 0, 20, height));
}

} // namespace
