// Splitter bars on a form built from its document, dragged with the layer's injected
// mouse input: the events of a press, the limits, script refusals, the components that
// follow, the tracking rectangle, the capture, the cursor and the painting.
#include <gtest/gtest.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include <string>
#include <vector>

#include "XePlatformLib/Xe_Registry.h"
#include "components/XeSplit/Xe_SplitWin32.h"
#include "split_fixtures.h"

namespace {

using namespace splittest;

// The same code for a property that is locked during a drag; the literal needs the cast because it
// is beyond the positive int range.
const int kRefusedNow = (int)0x83b01030;
// Reported when a bind names a component that the form does not have.
const int kNoComponent = (int)0x83b03005;

// Writes the markup of one edit, used as a neighbour for a bar to push. The size is given as width
// and height, so the right edge is left + width: Edit(a, 0, 0, 190, 50) ends at 190.
std::u16string Edit(const char16_t* id, int left, int top, int width, int height) {
    // std::to_string gives plain ASCII digits and a minus, so widening character by character is
    // enough for UTF-16.
    auto n = [](int v) {
        const std::string t = std::to_string(v);
        return std::u16string(t.begin(), t.end());
    };
    return u"<XeEdit Id='" + std::u16string(id) + u"' Left='" + n(left) + u"' Top='" + n(top) +
           u"' Width='" + n(width) + u"' Height='" + n(height) + u"'/>";
}

using SplitBar = SplitOnForm;

// A left press first asks OnBeginMove. If the answer lets the drag start, the bar takes the
// capture and the mouse events are left out; if it refuses, the same press is reported as down,
// click and up. The right button does not ask.
TEST_F(SplitBar, APressThatDoesNotStartADragIsAClickAndTheRightButtonItsOwnEvents) {
    ASSERT_EQ(0, form->Build(u"<XeSplit Id='bar' Left='100' Top='0' Width='6' Height='200' "
                             u"OnBeginMove='begin' OnMouseDown='down' OnMouseUp='up' "
                             u"OnClick='click' OnRButtonDown='rdown' OnEndMove='end'/>"));
    Xe_Split* bar = Bar(u"bar");
    ASSERT_NE(nullptr, bar);
    // What OnBeginMove answers decides: "FALSE" and "0" refuse, in any case.
    struct Case {
        const char16_t* answer;
        bool drags;
    } cases[] = {{u"FALSE", false}, {u"false", false}, {u"0", false},
                 {u"no", true},     {u"", true},       {u"1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.answer));
        host.events.clear();
        // The fixture hands this text back as the answer of the function "begin". An empty answer
        // counts as consent.
        host.answers["begin"] = c.answer;
        Press(bar, 3, 50);
        // Holding the capture is what marks a running drag, so the state is checked between press
        // and release.
        EXPECT_EQ(c.drags, GetCapture() == bar->GetHandle());
        Release();
        if (c.drags) {
            // The first number is the mouse position on the form along the axis, 100 + 3 = 103,
            // followed by the point within the bar. The release without a move ends at the same
            // 103.
            EXPECT_EQ((std::vector<std::string>{"begin(103,3,50)", "end(103,0)"}), host.events);
        } else {
            // The click is reported before the button goes up. The first argument of down and up
            // is the button, 0 for left and 2 for right.
            EXPECT_EQ((std::vector<std::string>{"begin(103,3,50)", "down(0,3,50)", "click(3,50)",
                                                "up(0,3,50)"}),
                      host.events);
        }
    }
    host.events.clear();
    Press(bar, 2, 60, VK_RBUTTON);
    Release(VK_RBUTTON);
    // The right button has its own event first, then the general ones, with neither a begin nor a
    // click.
    EXPECT_EQ((std::vector<std::string>{"rdown(2,60)", "down(2,2,60)", "up(2,2,60)"}), host.events);
}

// A drag relies on its settings staying the same from press to release, so MoveOnDrag and Direct
// are refused with a report meanwhile. Moving the bar from within CanMove is ignored silently,
// because the move being asked about is still to come.
TEST_F(SplitBar, SwitchesCannotChangeDuringADragAndScriptMovesInCanMoveDoNothing) {
    ASSERT_EQ(0, form->Build(u"<XeSplit Id='bar' Left='100' Top='0' Width='6' Height='200' "
                             u"MoveOnDrag='TRUE' OnMoving='moving' CanMove='can' OnMove='move'/>"));
    Xe_Split* bar = Bar(u"bar");
    ASSERT_NE(nullptr, bar);
    std::vector<LONG> answers;
    host.onEvent = [&](const std::string& function) {
        if (function == "moving") {
            // The answers are collected here and compared after the drag, so that the order of the
            // events is checked along with the codes.
            answers.push_back(Put(bar, u"MoveOnDrag", u"FALSE"));
            answers.push_back(Put(bar, u"Direct", u"VERT"));
        } else if (function == "can") {
            // Neither the property nor the method moves the bar now.
            answers.push_back(Put(bar, u"Left", u"10"));
            bar->MoveWindow(20, 0, 6, 200);
        }
    };
    Drag(bar, 3, 50, {{20, 0}});
    // The 0 for Left means that the property accepts the value without an error, although the bar
    // does not go to 10.
    EXPECT_EQ((std::vector<LONG>{kRefusedNow, kRefusedNow, 0}), answers);
    EXPECT_EQ("TRUE", U8(Prop(bar, u"MoveOnDrag")));
    EXPECT_EQ("HORZ", U8(Prop(bar, u"Direct")));
    // The drag by 20 from 100 decides the place; neither the 10 nor the 20 set by script leaves a
    // trace.
    EXPECT_EQ("120,0,126,200", Text(bar->GetRect()));
    // One question for one step: the script's own moves inside the handler do not ask CanMove
    // again. The values are mouse positions, 103 and 103 + 20.
    EXPECT_EQ((std::vector<std::string>{"can(103,123)"}), host.Of("can"));
    EXPECT_EQ((std::vector<std::string>{"move(103,123)"}), host.Of("move"));
    // Two refusals are reported, for MoveOnDrag and then Direct; the ignored move is not among
    // them.
    ASSERT_EQ(2, form->Count(kRefusedNow));
    EXPECT_EQ((std::vector<std::string>{"bar", "MoveOnDrag"}), form->First(kRefusedNow)->args);
    // Between drags both change.
    host.onEvent = nullptr;
    EXPECT_EQ(0, Put(bar, u"MoveOnDrag", u"FALSE"));
    EXPECT_EQ("FALSE", U8(Prop(bar, u"MoveOnDrag")));
}

// MinPos limits the near edge and the maximum limits the far edge, so the bar's own thickness
// counts. Without a MaxPos the extent comes from the form and its components.
TEST_F(SplitBar, ADragStopsAtTheLimitsOfItsAxis) {
    // The form is 300 high, its components reach 400: the bar may go down to 400.
    form->m_rect.bottom = 300;
    ASSERT_EQ(0, form->Build(u"<XeSplit Id='bar' Direct='VERT' MinPos='50' Left='0' Top='100' "
                             u"Width='200' Height='6' MoveOnDrag='TRUE'/>" +
                             Edit(u"low", 300, 350, 50, 50)));
    Xe_Split* bar = Bar(u"bar");
    ASSERT_NE(nullptr, bar);
    Drag(bar, 50, 3, {{0, 100}, {0, 500}});
    // The second step asks for a top of 600. The far edge is held at 400, where the edit "low"
    // ends (350 + 50), so the top becomes 400 - 6 = 394.
    EXPECT_EQ("0,394,200,400", Text(bar->GetRect()));
    Drag(bar, 50, 3, {{0, -100}, {0, -500}});
    // Going up, the near edge stops at MinPos, so the top is exactly 50.
    EXPECT_EQ("0,50,200,56", Text(bar->GetRect()));

    // A fixed maximum holds within the form's extent too; with crossed limits the far
    // edge is corrected first, and only when it lies beyond the maximum.
    ASSERT_EQ(0, Put(bar, u"MaxPos", u"250"));
    bar->MoveWindow(0, 600, 200, 6);
    // The limits hold for a move by script as well: a far edge of 606 is brought back to 250, and
    // the top to 244.
    EXPECT_EQ("0,244,200,250", Text(bar->GetRect()));
    // From here MinPos 300 lies beyond MaxPos 250, so no position can satisfy both limits.
    ASSERT_EQ(0, Put(bar, u"MinPos", u"300"));
    bar->MoveWindow(0, 600, 200, 6);
    // The far edge 606 is beyond 250 and is corrected to 250. MinPos is not applied afterwards, or
    // the top would be 300.
    EXPECT_EQ("0,244,200,250", Text(bar->GetRect()));
    bar->MoveWindow(0, 0, 200, 6);
    // A far edge of 6 is below the maximum, so MinPos decides and the top becomes 300.
    EXPECT_EQ("0,300,200,306", Text(bar->GetRect()));
    // Across the axis nothing is corrected.
    bar->MoveWindow(-40, 100, 200, 6);
    // The bar moves vertically, so a left of -40 is kept as it is while the top of 100 is still
    // raised to 300.
    EXPECT_EQ("-40,300,160,306", Text(bar->GetRect()));
}

// CanMove is asked before anything moves, so a refusal leaves the bar and both bound edits
// untouched and OnMove silent. The drag itself goes on, and its end is still told.
TEST_F(SplitBar, ARefusedMoveLeavesEverythingWhereItWas) {
    ASSERT_EQ(0, form->Build(u"<XeSplit Id='bar' Left='200' Top='0' Width='6' Height='100' "
                             u"MoveOnDrag='TRUE' CanMove='can' OnMove='move' OnEndMove='end'>"
                             u"<Contents><LeftOrTop><Bind CompID='a'/></LeftOrTop>"
                             u"<RightOrBottom><Bind CompID='b'/></RightOrBottom></Contents>"
                             u"</XeSplit>" +
                             Edit(u"a", 0, 0, 190, 50) + Edit(u"b", 216, 0, 100, 50)));
    Xe_Split* bar = Bar(u"bar");
    ASSERT_NE(nullptr, bar);
    host.answers["can"] = u"false";
    // Two steps and the release make three tries. The release asks again because the bar is not
    // yet where the mouse is; after an accepted step it has nothing left to ask.
    Drag(bar, 3, 20, {{10, 0}, {40, 0}});
    EXPECT_EQ("200,0,206,100", Text(bar->GetRect()));
    EXPECT_EQ("0,0,190,50", Text(RectOf(u"a")));
    EXPECT_EQ("216,0,316,50", Text(RectOf(u"b")));
    EXPECT_TRUE(host.Of("move").empty());
    // Each try asked, the end told.
    EXPECT_EQ(3u, host.Of("can").size());
    EXPECT_EQ(1u, host.Of("end").size());
}

// With MoveOnDrag off, the steps raise OnMoving while the bar and its components stay put. The
// release then does the whole move at once, raising OnEndMove before OnMove.
TEST_F(SplitBar, WithoutMoveOnDragOnlyTheTrackingRectangleFollowsUntilTheRelease) {
    ASSERT_EQ(0, form->Build(u"<XeSplit Id='bar' Left='200' Top='0' Width='6' Height='100' "
                             u"OnMoving='moving' OnEndMove='end' OnMove='move'>"
                             u"<Contents><LeftOrTop><Bind CompID='a'/></LeftOrTop>"
                             u"<RightOrBottom><Bind CompID='b'/></RightOrBottom></Contents>"
                             u"</XeSplit>" +
                             Edit(u"a", 0, 0, 190, 50) + Edit(u"b", 216, 0, 184, 50)));
    Xe_Split* bar = Bar(u"bar");
    ASSERT_NE(nullptr, bar);
    // The start is taken once, before the press, because the moves below are measured from it and
    // not from the previous step.
    const POINT start = Screen(bar, 3, 20);
    Press(bar, 3, 20);
    for (int step = 1; step <= 3; ++step) {
        MoveBy(start, 10 * step, 0);
        EXPECT_EQ("200,0,206,100", Text(bar->GetRect()));
        EXPECT_EQ("0,0,190,50", Text(RectOf(u"a")));
    }
    Release();
    // OnMoving gets the mouse position and the distance since the last step, 10 each time. OnMove
    // gets the mouse position at the start and at the end, 203 and 233, not the bar's edges.
    EXPECT_EQ((std::vector<std::string>{"moving(213,10)", "moving(223,10)", "moving(233,10)",
                                        "end(233,0)", "move(203,233)"}),
              host.events);
    EXPECT_EQ("230,0,236,100", Text(bar->GetRect()));
    // The left one's far edge and the right one's near edge keep their distances.
    EXPECT_EQ("0,0,220,50", Text(RectOf(u"a")));
    // The edit b began 10 behind the bar's far edge (216 - 206), so it now begins at 236 + 10 =
    // 246. Its right edge stays at 400, and it gets narrower.
    EXPECT_EQ("246,0,400,50", Text(RectOf(u"b")));
    // The component's rectangle could be right while its window lags behind, so the window is
    // measured too. It comes in screen coordinates and is mapped to the form's as two points.
    RECT window{};
    GetWindowRect(form->Part(u"b")->GetHandle(), &window);
    MapWindowPoints(nullptr, form->Hwnd(), (POINT*)&window, 2);
    EXPECT_EQ("246,0,400,50", Text(window));
}

// A plain bind resizes: the edge facing the bar follows and the far edge stays. BindType Move
// shifts the component at its full size. An Offset in the document sets the distance; without one,
// the distance found on the form is kept.
TEST_F(SplitBar, BindsKeepTheirOffsetsAndMoveOrResizeAsTheySay) {
    ASSERT_EQ(0, form->Build(u"<XeSplit Id='bar' Left='200' Top='0' Width='6' Height='100'>"
                             u"<Contents><LeftOrTop><Bind CompID='a' BindType='Move'/></LeftOrTop>"
                             u"<RightOrBottom><Bind CompID='b' Offset='5'/>"
                             u"<Bind CompID='c'/></RightOrBottom></Contents>"
                             u"</XeSplit>" +
                             Edit(u"a", 0, 0, 150, 50) + Edit(u"b", 230, 0, 170, 50) +
                             Edit(u"c", 226, 60, 74, 40)));
    Xe_Split* bar = Bar(u"bar");
    ASSERT_NE(nullptr, bar);
    struct Step {
        // For the first step the bar covers 250 to 256. a ended 50 before the bar, so it ends at
        // 200 and starts at 50; b starts at 256 + 5 = 261; c was 20 behind, so it starts at 276.
        const char16_t* left;
        const char *a, *b, *c;
    } steps[] = {
        // a keeps its width 50 px before the bar; b sits 5 px after it whatever it was
        // before; c keeps the distance it had.
        {u"250", "50,0,200,50", "261,0,400,50", "276,60,300,100"},
        {u"220", "20,0,170,50", "231,0,400,50", "246,60,300,100"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(U8(s.left));
        ASSERT_EQ(0, Put(bar, u"Left", s.left));
        EXPECT_EQ(s.a, Text(RectOf(u"a")));
        EXPECT_EQ(s.b, Text(RectOf(u"b")));
        EXPECT_EQ(s.c, Text(RectOf(u"c")));
    }
    // A vertical bar moves its components along its own axis.
    ASSERT_EQ(0, form->Build(u"<XeSplit Id='v' Direct='VERT' Left='0' Top='100' Width='300' "
                             u"Height='4'><Contents><LeftOrTop><Bind CompID='top'/></LeftOrTop>"
                             u"<RightOrBottom><Bind CompID='under' BindType='move'/>"
                             u"</RightOrBottom></Contents></XeSplit>" +
                             Edit(u"top", 0, 0, 300, 90) + Edit(u"under", 0, 110, 300, 40)));
    // The bar now covers 130 to 134. The top edit keeps its 10 px gap and ends at 120; the lower
    // one keeps its 6 px gap and its height, 140 to 180. Here BindType is written "move", so its
    // case does not matter.
    ASSERT_EQ(0, Put(Bar(u"v"), u"Top", u"130"));
    EXPECT_EQ("0,0,300,120", Text(RectOf(u"top")));
    EXPECT_EQ("0,140,300,180", Text(RectOf(u"under")));
}

// An unknown id is skipped and reported unless the registry value DisableWarning is 1, and an
// empty id is skipped without a report. The binds behind them are still carried out, with or
// without the warning.
TEST_F(SplitBar, AnUnknownComponentIsReportedAndTheOthersStillFollow) {
    const char16_t* settings = u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings";
    // Both settings are written explicitly, so the result does not depend on what the registry
    // held before.
    for (DWORD silenced : {0u, 1u}) {
        SCOPED_TRACE(silenced);
        {
            CRegistry key;
            ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, settings));
            ASSERT_TRUE(key.SetValue(u"DisableWarning", silenced));
        }
        // Both passes use the same form, so the reports of the first must not be counted in the
        // second.
        form->reports.clear();
        ASSERT_EQ(0, form->Build(u"<XeSplit Id='bar' Left='200' Top='0' Width='6' Height='100'>"
                                 u"<Contents><RightOrBottom><Bind CompID='a'/>"
                                 u"<Bind CompID='ghost'/><Bind CompID=''/><Bind CompID='b'/>"
                                 u"</RightOrBottom></Contents></XeSplit>" +
                                 Edit(u"a", 210, 0, 100, 20) + Edit(u"b", 220, 30, 100, 20)));
        ASSERT_EQ(0, Put(Bar(u"bar"), u"Left", u"230"));
        // The bar's far edge goes from 206 to 236. a keeps its gap of 4 and b its gap of 14,
        // although b stands behind the two ids that lead nowhere.
        EXPECT_EQ("240,0,310,20", Text(RectOf(u"a")));
        EXPECT_EQ("250,30,320,50", Text(RectOf(u"b")));
        EXPECT_EQ(silenced ? 0 : 1, form->Count(kNoComponent));
        if (!silenced) {
            EXPECT_EQ((std::vector<std::string>{"ghost"}), form->First(kNoComponent)->args);
        }
    }
    // The second pass leaves the value at 1. It is deleted so that tests run later still get their
    // warnings.
    CRegistry key;
    ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, settings));
    key.DeleteValue(u"DisableWarning");
}

// The first drag records the distance of a bind without an Offset as WorkOffset, and later drags
// use that record instead of measuring again. It is part of the Contents property, so it is saved
// with the form.
TEST_F(SplitBar, TheDistanceAtTheFirstDragIsKeptAndSavedWithTheContents) {
    ASSERT_EQ(0, form->Build(u"<XeSplit Id='bar' Left='200' Top='0' Width='6' Height='100' "
                             u"MoveOnDrag='TRUE'><Contents><LeftOrTop><Bind CompID='a'/>"
                             u"</LeftOrTop><RightOrBottom><Bind CompID='b' Offset='5'/>"
                             u"</RightOrBottom></Contents></XeSplit>" +
                             Edit(u"a", 0, 0, 150, 50) + Edit(u"b", 211, 0, 100, 50)));
    Xe_Split* bar = Bar(u"bar");
    ASSERT_NE(nullptr, bar);
    // Counts how often WorkOffset occurs and returns the text as well, so that a failing check can
    // show it.
    auto offsets = [&] {
        const std::string contents = U8(Prop(bar, u"Contents"));
        size_t n = 0;
        for (size_t at = contents.find("WorkOffset"); at != std::string::npos;
             at = contents.find("WorkOffset", at + 1))
            ++n;
        return std::make_pair(n, contents);
    };
    EXPECT_EQ(0u, offsets().first);
    Drag(bar, 3, 20, {{10, 0}});
    EXPECT_EQ("0,0,160,50", Text(RectOf(u"a")));
    auto [count, text] = offsets();
    // One record for two binds: b has its Offset from the document and needs none. For a it is the
    // gap before the drag, 200 - 150 = 50.
    EXPECT_EQ(1u, count) << text;
    EXPECT_NE(std::string::npos, text.find("WorkOffset=\"50\"")) << text;

    // The component moves on its own; the next drag keeps the distance recorded first.
    form->Part(u"a")->MoveWindow(0, 0, 100, 50);
    Drag(bar, 3, 20, {{10, 0}});
    // The bar is at 220 now, and 220 - 50 = 170. Had the distance been measured again after the
    // edit moved away, it would be 110 and the edit would end at 110.
    EXPECT_EQ("0,0,170,50", Text(RectOf(u"a")));
    EXPECT_EQ(1u, offsets().first);

    // The form's document gets the contents with the recorded distance.
    Xe_XmlDOM saved;
    Xe_DOMElement parent;
    parent.SetTag(u"Form");
    // Saves the bar the way a form's document holds it, under a parent element, to show that the
    // record is written out and not just kept in memory.
    bar->SaveXML(parent, Xe_WString(u"XeSplit"));
    saved.Add(parent);
    Xe_WString xml;
    saved.SaveXML(xml, 0);
    EXPECT_NE(std::string::npos, U8(xml).find("WorkOffset=\"50\"")) << U8(xml);
}

// Losing the capture counts as a release at the last mouse position: OnEndMove and OnMove are
// raised and the bar moves. Without this, the bar would go on believing in a drag whose button-up
// it cannot receive.
TEST_F(SplitBar, LosingTheCaptureEndsTheDragWithItsMove) {
    ASSERT_EQ(0, form->Build(u"<XeSplit Id='bar' Left='100' Top='0' Width='6' Height='200' "
                             u"OnEndMove='end' OnMove='move'/>"));
    Xe_Split* bar = Bar(u"bar");
    ASSERT_NE(nullptr, bar);
    const POINT start = Screen(bar, 3, 50);
    Press(bar, 3, 50);
    MoveBy(start, 25, 0);
    ASSERT_EQ(bar->GetHandle(), GetCapture());
    // Another window takes the capture, as when the user switches to another program.
    SetCapture(hostWnd.m_hWnd);
    // The end of the drag is checked after the queue has been emptied, so work posted by the
    // capture change is done too.
    Pump();
    EXPECT_FALSE(bar->IsSplitDragging());
    // The mouse was last at 103 + 25 = 128, and the bar goes from 100 to 125.
    EXPECT_EQ((std::vector<std::string>{"end(128,0)", "move(103,128)"}), host.events);
    EXPECT_EQ("125,0,131,200", Text(bar->GetRect()));
    // The host window still holds the capture taken above and must give it back before other tests
    // inject mouse input.
    ReleaseCapture();
}

// At design time the bar leaves the mouse alone: no events, no capture, no move and no sizing
// cursor. Run time is checked first, so that the missing cursor later means something.
TEST_F(SplitBar, DesignModeTakesNoInputAndShowsTheDefaultCursor) {
    ASSERT_EQ(0, form->Build(u"<XeSplit Id='bar' Left='100' Top='0' Width='6' Height='200' "
                             u"OnBeginMove='begin' OnMouseDown='down' OnClick='click' "
                             u"OnMouseOver='over'/>"
                             u"<XeSplit Id='v' Direct='VERT' Left='200' Top='100' Width='200' "
                             u"Height='6'/>"));
    Xe_Split* bar = Bar(u"bar");
    ASSERT_NE(nullptr, bar);
    // The system's resource ids of the horizontal and vertical sizing arrows, IDC_SIZEWE and
    // IDC_SIZENS.
    const UINT kSizeWE = 32644, kSizeNS = 32645;
    // At run time the bar shows the arrow of its axis.
    Press(bar, 3, 50);
    Release();
    EXPECT_EQ(kSizeWE, xeport::CursorResourceId(GetCursor()));
    Press(Bar(u"v"), 50, 3);
    Release();
    EXPECT_EQ(kSizeNS, xeport::CursorResourceId(GetCursor()));

    // The presses that brought up the cursors were logged as well, so the log is emptied before
    // design time is checked.
    host.events.clear();
    bar->SetDesignTime(1);
    const RECT before = bar->GetRect();
    Drag(bar, 3, 50, {{30, 0}});
    EXPECT_TRUE(host.events.empty());
    EXPECT_NE(bar->GetHandle(), GetCapture());
    EXPECT_EQ(Text(before), Text(bar->GetRect()));
    const UINT cursor = xeport::CursorResourceId(GetCursor());
    EXPECT_NE(kSizeWE, cursor);
    EXPECT_NE(kSizeNS, cursor);
}

class SplitPaint : public SplitOnForm {
protected:
    // Repaints the whole window and reads one pixel in its client coordinates. UpdateWindow paints
    // before it returns, so a colour changed just before is already on the screen when GetPixel
    // runs.
    COLORREF Pixel(Xe_Component* part, int x, int y) {
        HWND hwnd = part->GetHandle();
        ::InvalidateRect(hwnd, nullptr, TRUE);
        ::UpdateWindow(hwnd);
        HDC dc = ::GetDC(hwnd);
        const COLORREF c = GetPixel(dc, x, y);
        ::ReleaseDC(hwnd, dc);
        return c;
    }
};

// Enable='false' must already be in the window's style when it is made, and it selects
// DisableBkColor. Enabling the bar later clears the style and brings back the normal background.
TEST_F(SplitPaint, ADisabledBarIsMadeDisabledAndPaintsItsDisabledBackground) {
    ASSERT_EQ(0, form->Build(u"<XeSplit Id='off' Left='100' Top='0' Width='6' Height='200' "
                             u"Enable='false' BkColor='#0000ff' DisableBkColor='#00ff00'/>"
                             u"<XeSplit Id='on' Left='200' Top='0' Width='6' Height='200' "
                             u"BkColor='#0000ff' DisableBkColor='#00ff00'/>"));
    Xe_Split* off = Bar(u"off");
    Xe_Split* on = Bar(u"on");
    ASSERT_NE(nullptr, off);
    ASSERT_NE(nullptr, on);
    const LONG style = GetWindowLongW(off->GetHandle(), GWL_STYLE);
    // The style is compared as a whole, so an unexpected extra bit fails too; WS_VISIBLE is masked
    // out because it is not the subject here.
    EXPECT_EQ(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_DISABLED,
              (DWORD)style & ~(DWORD)WS_VISIBLE);
    EXPECT_EQ(0, (int)(GetWindowLongW(on->GetHandle(), GWL_STYLE) & WS_DISABLED));
    EXPECT_EQ(RGB(0, 255, 0), Pixel(off, 3, 100));
    EXPECT_EQ(RGB(0, 0, 255), Pixel(on, 3, 100));
    ASSERT_EQ(0, Put(off, u"Enable", u"true"));
    EXPECT_EQ(0, (int)(GetWindowLongW(off->GetHandle(), GWL_STYLE) & WS_DISABLED));
    EXPECT_EQ(RGB(0, 0, 255), Pixel(off, 3, 100));
}

// The lines follow the direction of the bar: columns 0 and 5 for the 6 px wide bar, rows 0 and 5
// for the 6 px high one. The short ends stay open, so (1,0) and (4,39) have the background colour.
TEST_F(SplitPaint, AFlatBarHasItsLinesAlongItsLongSidesOnly) {
    ASSERT_EQ(0,
              form->Build(u"<XeSplit Id='h' Left='100' Top='0' Width='6' Height='40' "
                          u"Border='Flat' BorderColor='#ff0000' BkColor='#0000ff'/>"
                          u"<XeSplit Id='v' Direct='VERT' Left='200' Top='100' Width='40' "
                          u"Height='6' Border='Flat' BorderColor='#ff0000' BkColor='#0000ff'/>"));
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    struct Probe {
        const char16_t* bar;
        int x, y;
        COLORREF colour;
    } probes[] = {
        {u"h", 0, 0, red},   {u"h", 0, 39, red},  {u"h", 5, 20, red},  {u"h", 1, 0, blue},
        {u"h", 4, 39, blue}, {u"h", 3, 20, blue}, {u"v", 0, 0, red},   {u"v", 39, 5, red},
        {u"v", 0, 1, blue},  {u"v", 39, 4, blue}, {u"v", 20, 3, blue}, {u"v", 20, 5, red},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(U8(p.bar) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(p.colour, Pixel(Bar(p.bar), p.x, p.y));
    }
}

// A joint leaves its border open where a bar meets it, and turns it round the corner
// between two bars that meet there.
TEST_F(SplitPaint, AJointIsOpenOnTheSidesWhereItsBarsMeetIt) {
    const std::u16string look = u" Border='Flat' BorderColor='#ff0000' BkColor='#0000ff'";
    // "sides" lies between two horizontal bars that touch it at x 100 and 106, "alone" names no
    // bars, and "corner" is met by one bar from the left and one from above.
    ASSERT_EQ(0, form->Build(u"<XeSplit Id='L1' Direct='VERT' Left='0' Top='100' Width='100' "
                             u"Height='6'/><XeSplit Id='R1' Direct='VERT' Left='106' Top='100' "
                             u"Width='100' Height='6'/>"
                             u"<XeSplit Id='L3' Direct='VERT' Left='200' Top='300' Width='100' "
                             u"Height='6'/><XeSplit Id='T3' Left='300' Top='200' Width='6' "
                             u"Height='100'/>"
                             u"<XeSplitJoint Id='sides' Left='100' Top='100' Width='6' "
                             u"Height='6' JointLeft='L1' JointRight='R1'" +
                             look +
                             u"/><XeSplitJoint Id='alone' Left='100' Top='200' Width='6' "
                             u"Height='6'" +
                             look +
                             u"/><XeSplitJoint Id='corner' Left='300' Top='300' Width='6' "
                             u"Height='6' JointLeft='L3' JointTop='T3'" +
                             look + u"/>"));
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    // For "corner", the top and left sides are open at (2,0) and (0,2), but the pixel (0,0) is
    // red, where the lines of the two bars meet. The right and bottom sides, with no bar, are
    // closed.
    struct Probe {
        const char16_t* joint;
        int x, y;
        COLORREF colour;
    } probes[] = {
        {u"sides", 0, 3, blue},  {u"sides", 5, 3, blue},  {u"sides", 3, 0, red},
        {u"sides", 3, 5, red},   {u"alone", 0, 3, red},   {u"alone", 5, 3, red},
        {u"alone", 3, 0, red},   {u"alone", 3, 3, blue},  {u"corner", 0, 0, red},
        {u"corner", 1, 1, blue}, {u"corner", 2, 0, blue}, {u"corner", 0, 2, blue},
        {u"corner", 5, 2, red},  {u"corner", 2, 5, red},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(U8(p.joint) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(p.colour, Pixel(form->Part(p.joint), p.x, p.y));
    }
}

// Inverting is its own undo, so the same rectangle drawn twice leaves the form as it was. A white
// background makes each inverted pixel black and easy to count.
TEST_F(SplitPaint, TheTrackingRectangleInvertsEveryOtherPixelAndDrawnAgainRestoresThem) {
    ASSERT_EQ(0, form->set_BkColor(nullptr, Xe_Variant(Xe_WString(u"#ffffff"))));
    HWND hwnd = form->Hwnd();
    ::InvalidateRect(hwnd, nullptr, TRUE);
    ::UpdateWindow(hwnd);
    const RECT track{300, 200, 310, 208};
    POINT origin{0, 0};
    // The pattern is tied to screen coordinates, so the window's origin is needed to tell which
    // pixels of the form belong to it.
    ClientToScreen(hwnd, &origin);
    // Looks at the rectangle and a border of one pixel around it, so that a pixel inverted outside
    // is found. A pixel is misplaced if it is black where the pattern has none, or not black where
    // it should be.
    auto count = [&](int& black, int& white, int& misplaced) {
        black = white = misplaced = 0;
        HDC dc = ::GetDC(hwnd);
        for (int y = track.top - 1; y <= track.bottom; ++y)
            for (int x = track.left - 1; x <= track.right; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                const bool inside =
                    x >= track.left && x < track.right && y >= track.top && y < track.bottom;
                const bool even = ((x + origin.x) + (y + origin.y)) % 2 == 0;
                if (c == RGB(0, 0, 0)) ++black;
                if (c == RGB(255, 255, 255)) ++white;
                if ((c == RGB(0, 0, 0)) != (inside && even)) ++misplaced;
            }
        ::ReleaseDC(hwnd, dc);
    };
    int black, white, misplaced;
    // The second argument is the rectangle to show and the third the one to take away; a null
    // leaves that half out.
    Xe_SplitWin32::InvertTracking(hwnd, &track, nullptr);
    count(black, white, misplaced);
    // The rectangle is 10 by 8, which makes 80 pixels, and every other one is inverted.
    EXPECT_EQ(40, black);
    EXPECT_EQ(0, misplaced);
    // Once more, in one call with nothing to show: everything back.
    Xe_SplitWin32::InvertTracking(hwnd, nullptr, &track);
    count(black, white, misplaced);
    EXPECT_EQ(0, black);
    // The scanned area with its border is 12 by 10, and all of it must be white again.
    EXPECT_EQ(12 * 10, white);
}

} // namespace
