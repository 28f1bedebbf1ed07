// The tab window's input and paint on forms of documents: clicks that select under the
// script's veto, scripts that destroy the tab from its own events, Ctrl+Tab and the
// Tab key between the control and its page, the hover look, the background it never
// erases at run time, and the face of the selected button.
#include <xeport/commctrl.h>
#include <xeport/clock.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>
#include <xeport/wingdi.h>

#include "XePlatformLib/Xe_ImageItem.h"
#include "bitmap_file.h"
#include "tab_fixtures.h"

namespace {

using namespace tabtest;

using TabWindowInput = TabInputForm;

// The selection is looked at from three sides, the button shown, the TabIndex a script reads and
// the page windows, because a refused change must leave all of them as they were.
TEST_F(TabWindowInput, AClickSelectsItsButtonUnlessOnChangingRefuses) {
    ASSERT_EQ(0, form->Build(TabXml(kThree, std::u16string(kEvents) + u" OnClick='fnClick'"),
                             std::u16string(kHandlers) + u"function fnClick(obj, b, x, y) {}\n"));
    Shown();
    // Drops what building and showing have logged, so that the counts below belong to the click
    // alone.
    form->events.clear();
    ClickButton(1);
    EXPECT_EQ(1, Selected());
    EXPECT_EQ("1", Prop(tab(), u"TabIndex"));
    EXPECT_TRUE(PageShown(u"B"));
    EXPECT_FALSE(PageShown(u"A"));
    ASSERT_EQ(1u, form->Named("OnClick").size());
    // A find result of 0 means the entry begins with this text, so the first logged argument of
    // the click is 0.
    EXPECT_EQ(0u, form->Named("OnClick")[0].find("OnClick(0,"));
    ASSERT_EQ(1u, form->Named("OnChanged").size());
    // The old index comes before the new one: the click went from button 0 to button 1.
    EXPECT_NE(std::string::npos, form->Named("OnChanged")[0].find("0,1"));

    // From here OnChanging refuses. It is still raised once for the click on button 2, but no
    // OnChanged follows and button 1 stays selected.
    ASSERT_EQ(0, form->SetCtxVar(u"refuse", Xe_Variant((LONG)1), 0));
    form->events.clear();
    ClickButton(2);
    EXPECT_EQ(1, Selected());
    EXPECT_EQ("1", Prop(tab(), u"TabIndex"));
    EXPECT_TRUE(PageShown(u"B"));
    EXPECT_FALSE(PageShown(u"C"));
    EXPECT_EQ(1u, form->Named("OnChanging").size());
    EXPECT_TRUE(form->Named("OnChanged").empty());
}

// Each of these handlers returns into the tab's own click or focus handling after the tab has been
// destroyed, so that code must not touch the tab once the script has run. A fresh form is built
// for each event, since the one before has lost its tab.
TEST_F(TabWindowInput, AScriptMayDestroyTheTabFromItsOwnEvents) {
    for (const char16_t* event : {u"OnChanging", u"OnChanged", u"OnClick", u"OnFocus"}) {
        SCOPED_TRACE(U8(Xe_WString(event)));
        ASSERT_EQ(0, form->Build(TabXml(kThree, std::u16string(event) + u"='fnGone'"),
                                 u"function fnGone(obj) { Destroy(\"t\"); }"));
        Shown();
        // Without this a tab that was never made would pass the null check at the end.
        ASSERT_NE(nullptr, tab());
        ClickButton(1);
        PumpEditHost();
        EXPECT_EQ(nullptr, tab());
    }
}

// No click is needed here: building the form and pumping its messages is enough to raise
// OnActivate, so the tab goes away while it is still starting up.
TEST_F(TabWindowInput, AScriptMayDestroyTheTabWhenItsPagesAreIn) {
    ASSERT_EQ(0, form->Build(TabXml(kThree, u"OnActivate='fnGone'"),
                             u"function fnGone(obj) { Destroy(\"t\"); }"));
    PumpEditHost();
    EXPECT_EQ(nullptr, tab());
}

// Starts on the last of three buttons, so the first key has to wrap, 2 to 0, and the second is a
// plain step, 0 to 1. The third comes after the script has begun to refuse and must leave 1
// selected, just as a refused click does.
TEST_F(TabWindowInput, CtrlTabSelectsTheNextButtonAndWrapsUnderTheVeto) {
    ASSERT_EQ(0, form->Build(TabXml(kThree, u"TabIndex='2' " + std::u16string(kEvents)), kHandlers));
    Shown();
    ::SetFocus(Window());
    PumpEditHost();
    ASSERT_EQ(2, Selected());
    Key(VK_TAB, VK_CONTROL);
    EXPECT_EQ(0, Selected());
    EXPECT_TRUE(PageShown(u"A"));
    Key(VK_TAB, VK_CONTROL);
    EXPECT_EQ(1, Selected());
    ASSERT_EQ(0, form->SetCtxVar(u"refuse", Xe_Variant((LONG)1), 0));
    Key(VK_TAB, VK_CONTROL);
    EXPECT_EQ(1, Selected());
}

TEST_F(TabWindowInput, TabGoesFromTheControlToItsPageAndShiftTabBack) {
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a'><XeEdit Id='e' Width='40' Height='20'/>"
                                    u"</TabPage><TabPage Id='b'/>")));
    Shown();
    ::SetFocus(Window());
    PumpEditHost();
    // The key only tests the way into the page if the focus really starts on the tab's own window.
    ASSERT_EQ(Window(), GetFocus());
    Key(VK_TAB);
    const HWND page = Inside(u"t", u"a")->GetHandle();
    ASSERT_NE(nullptr, GetFocus());
    // Either the page window or a control within it may take the focus; the way back with Shift
    // must end on the tab's window exactly.
    EXPECT_TRUE(GetFocus() == page || IsChild(page, GetFocus()));
    Key(VK_TAB, VK_SHIFT);
    EXPECT_EQ(Window(), GetFocus());
}

// The tab acts as a form with two stops, itself and the page shown. From the tab, next is the page
// and previous is nothing; from the page, previous is the tab and next is nothing. The null at
// either end is how the walk tells its caller to go on outside the tab.
TEST_F(TabWindowInput, TheFocusWalkGoesThroughTheFocusedPage) {
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a'><XeEdit Id='e' Width='40' Height='20'/>"
                                    u"</TabPage><TabPage Id='b'/>")));
    Shown();
    Xe_Form* walk = AsForm(tab());
    Xe_Component* page = Inside(u"t", u"a");
    Xe_Component* edit = OnPage(u"a", u"e");
    ASSERT_NE(nullptr, edit);
    // From the tab the walk enters the page of the button shown.
    EXPECT_EQ(page, walk->GetNextComponent(0));
    EXPECT_EQ(nullptr, walk->GetPrevComponent(0));
    ::SetFocus(edit->GetHandle());
    PumpEditHost();
    // The keyboard focus is in the edit, yet the tab answers with the page that holds it. The
    // level passed to GetCurrentComponent picks the depth: 0 is the page, 1 the edit on it.
    EXPECT_EQ(page->GetHandle(), walk->GetFocusedHwnd());
    EXPECT_EQ(page, walk->GetCurrentComponent(0));
    EXPECT_EQ(edit, walk->GetCurrentComponent(1));
    // From the page, back is the tab.
    EXPECT_EQ(tab(), walk->GetPrevComponent(0));
    EXPECT_EQ(nullptr, walk->GetNextComponent(0));
}

TEST_F(TabWindowInput, TheControlTellsItsFocusAndItsLoss) {
    ASSERT_EQ(0, form->Build(TabXml(kThree, u"OnFocus='fnFocus' OnKillFocus='fnKill'"),
                             u"function fnFocus(obj) {}\nfunction fnKill(obj) {}\n"));
    Shown();
    form->events.clear();
    ::SetFocus(Window());
    PumpEditHost();
    EXPECT_EQ(1u, form->Named("OnFocus").size());
    EXPECT_EQ(Window(), form->GetFocusedHwnd());
    ::SetFocus(nullptr);
    // With a null window nobody takes the focus over, so the loss has to be told from the tab's
    // own side.
    PumpEditHost();
    EXPECT_EQ(1u, form->Named("OnKillFocus").size());
}

// Only the end of a log entry is compared, so arguments before the coordinates are left open.
// MAKELPARAM puts x in the low word and y in the high one, hence 7 before 8.
TEST_F(TabWindowInput, WindowMessagesRaiseTheTabsEvents) {
    struct Case {
        const char16_t* event;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        const char* logged;
    } cases[] = {
        {u"OnRButtonDown", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 8), ",7,8)"},
        {u"OnRButtonUp", WM_RBUTTONUP, 0, MAKELPARAM(9, 4), ",9,4)"},
        {u"OnMouseOver", WM_MOUSEMOVE, 0, MAKELPARAM(5, 6), ",5,6)"},
        {u"OnSize", WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 90), "(120,90)"},
        {u"OnDeactivate", WM_SHOWWINDOW, FALSE, 0, "()"},
        {u"OnActivate", WM_SHOWWINDOW, TRUE, 0, "()"},
    };
    for (const Case& c : cases) {
        const std::string name = U8(Xe_WString(c.event));
        SCOPED_TRACE(name);
        ASSERT_EQ(0, form->Build(TabXml(kThree, std::u16string(c.event) + u"='fnSeen'"),
                                 u"function fnSeen(obj) {}"));
        // Building may already have raised some of these events, and exactly one is expected from
        // the message.
        form->events.clear();
        SendMessageW(Window(), c.message, c.wParam, c.lParam);
        const std::vector<std::string> seen = form->Named(name);
        ASSERT_EQ(1u, seen.size());
        const std::string tail = c.logged;
        // The minimum keeps the start from going below zero: an entry shorter than the tail is
        // compared whole and fails, where an unsigned underflow would make substr throw.
        EXPECT_EQ(tail, seen[0].substr(seen[0].size() - std::min(seen[0].size(), tail.size())));
    }
}

TEST_F(TabWindowInput, ChildControlsGetTheTabsColours) {
    ASSERT_EQ(0, form->Build(TabXml(kThree, u"BkColor='#00ff00' Color='#0000ff'")));
    HDC dc = GetDC(Window());
    // A child control asks its parent for colours with this message. The answer has two parts: the
    // returned brush, and the text and background colours set in the device context that was
    // passed, which are read back below.
    const LRESULT brush = SendMessageW(Window(), WM_CTLCOLORSTATIC, (WPARAM)dc, 0);
    EXPECT_NE(0, brush);
    EXPECT_EQ(RGB(0, 255, 0), GetBkColor(dc));
    EXPECT_EQ(RGB(0, 0, 255), GetTextColor(dc));
    ReleaseDC(Window(), dc);
}

TEST_F(TabWindowInput, ANewFontMeasuresTheButtonsAgain) {
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a' Text='some text'/><TabPage Id='b' Text='b'/>",
                                    u"FixedImage='FALSE'")));
    const RECT before = Button(0);
    ASSERT_EQ(0, Put(tab(), u"Font", u"Default,24"));
    const RECT after = Button(0);
    EXPECT_GT(after.right - after.left, before.right - before.left);
    // The pages go below the taller buttons.
    ASSERT_EQ(0, Put(tab(), u"TabIndex", u"1"));
    RECT page;
    GetWindowRect(Inside(u"t", u"b")->GetHandle(), &page);
    // GetWindowRect answers in screen coordinates. Mapping both corners as two points brings the
    // page into the tab's client area, where the button rectangles are measured.
    MapWindowPoints(nullptr, Window(), (LPPOINT)&page, 2);
    EXPECT_GE(page.top, after.bottom);
}

TEST_F(TabWindowInput, TheBackgroundIsNeverErasedAtRunTime) {
    ASSERT_EQ(0, form->Build(TabXml(kThree)));
    HDC dc = GetDC(Window());
    // A nonzero answer tells the system that the erasing is done, so it does not fill the window
    // before the paint.
    EXPECT_EQ(1, SendMessageW(Window(), WM_ERASEBKGND, (WPARAM)dc, 0));
    ReleaseDC(Window(), dc);
}

TEST_F(TabWindowInput, TheHoverLookRepaintsTheButtonsItLeavesAndEnters) {
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a' Text='aaaa'/><TabPage Id='b' Text='bbbb'/>",
                                    u"MouseOverColor='#ff0000'")));
    Shown();
    const RECT first = Button(0), second = Button(1);
    auto move = [&](POINT p) {
        // Empties the update region first, so the rectangle read afterwards covers only what this
        // one move made dirty. GetUpdateRect gives the bounding box, which is why the checks ask
        // for at least the buttons' extent and not for equality.
        ValidateRect(Window(), nullptr);
        SendMessageW(Window(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        RECT dirty{};
        GetUpdateRect(Window(), &dirty, FALSE);
        return dirty;
    };
    RECT dirty = move(POINT{first.left + 3, first.top + 3});
    EXPECT_LE(dirty.left, first.left);
    EXPECT_GE(dirty.right, first.right);
    dirty = move(POINT{second.left + 3, second.top + 3});
    // Both the button left and the one entered are repainted.
    EXPECT_LE(dirty.left, first.left);
    EXPECT_GE(dirty.right, second.right);
    // 30 pixels below the button is off the strip: the button left must lose its hover look
    // although no other one is entered.
    dirty = move(POINT{second.left + 3, second.bottom + 30});
    EXPECT_LE(dirty.left, second.left);
    EXPECT_GE(dirty.right, second.right);
    // Off the strip nothing is in the hover look any more.
    dirty = move(POINT{second.left + 3, second.bottom + 40});
    EXPECT_TRUE(IsRectEmpty(&dirty));
}

TEST_F(TabWindowInput, TheHoverPollFollowsACursorThatLeftWithoutAMove) {
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a' Text='aaaa'/><TabPage Id='b' Text='bbbb'/>",
                                    u"MouseOverColor='#ff0000'")));
    Shown();
    const RECT first = Button(0);
    POINT inside{first.left + 3, first.top + 3};
    ClientToScreen(Window(), &inside);
    // Real input in screen coordinates puts both the cursor and the hover look on the first
    // button, which gives the poll something to undo.
    xeport::InputMouseMove(inside.x, inside.y);
    PumpEditHost();
    // The cursor goes where the window hears nothing of it; the poll on the clock finds it.
    SetCursorPos(inside.x, inside.y + 150);
    ValidateRect(Window(), nullptr);
    xeport::ClockAdvance(20);
    MSG m;
    // Takes out timer messages only. A mouse move dispatched here would do the poll's work for it,
    // and a paint would empty the update region before it is read. The count bounds the loop
    // should the timer keep firing.
    for (int i = 0; i < 50 && PeekMessageW(&m, Window(), WM_TIMER, WM_TIMER, PM_REMOVE); ++i)
        DispatchMessageW(&m);
    RECT dirty{};
    GetUpdateRect(Window(), &dirty, FALSE);
    EXPECT_LE(dirty.left, first.left);
    EXPECT_GE(dirty.right, first.right);
}

TEST_F(TabWindowInput, AButtonImageShowsTheFrameOfItsState) {
    const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    // Each 50-pixel frame has a colour of its own, so one pixel tells which frame was drawn:
    // column 120 is 120 / 50 = 2, the third colour.
    const std::string file = Bitmap24File(200, 30, [&](int x, int) { return colours[x / 50]; });
    Xe_ImageItem item;
    item.m_strID = u"img";
    item.m_bytes.Set((const BYTE*)file.data(), (LONG)file.size());
    item.m_nKind = 0;
    form->m_images.Add(&item);
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a' ImageID='img'/><TabPage Id='b' ImageID='img'/>"
                                    u"<TabPage Id='c' Text='c' ImageID='null'/>",
                                    u"BkColor='#ffffff'")));
    Shown();
    InvalidateRect(Window(), nullptr, TRUE);
    // Paints at once, so that the pixels read below are those of the finished buttons.
    UpdateWindow(Window());
    HDC dc = GetDC(Window());
    const RECT selected = Button(0), normal = Button(1), plain = Button(2);
    // The selected button shows the third frame, the others the first.
    EXPECT_EQ(colours[2], GetPixel(dc, selected.left + 10, selected.top + 10));
    EXPECT_EQ(colours[0], GetPixel(dc, normal.left + 10, normal.top + 10));
    // "null" names no image: the button has the plain face.
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, plain.left + 4, plain.top + 4));
    ReleaseDC(Window(), dc);
}

TEST_F(TabWindowInput, AnImageGivenAtRunTimeSizesTheButtonsToItsFrames) {
    const std::string file = Bitmap24File(200, 40, [](int, int) { return RGB(9, 9, 9); });
    Xe_ImageItem item;
    item.m_strID = u"img";
    item.m_bytes.Set((const BYTE*)file.data(), (LONG)file.size());
    item.m_nKind = 0;
    form->m_images.Add(&item);
    ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a' Text='a'/><TabPage Id='b' Text='b'/>")));
    const RECT before = Button(0);
    // 38 is the 40-pixel frame less an edge of 2. The buttons must start out lower, or the height
    // checked at the end could be there without the image.
    ASSERT_LT(before.bottom - before.top, 38);
    ASSERT_EQ(0, Put(Inside(u"t", u"a"), u"ImageID", u"img"));
    const RECT after = Button(0);
    // The frames are 50 by 40; the buttons take them less the edge.
    EXPECT_EQ(40 - GetSystemMetrics(SM_CXEDGE), after.bottom - after.top);
}

// A BKSelColor wins over BkColor for the selected button; where none is given the tab's BkColor
// fills it.
TEST_F(TabWindowInput, TheSelectedButtonIsFilledInsideItsEdges) {
    struct Case {
        const char16_t* attributes;
        COLORREF fill;
    } cases[] = {
        {u"BkColor='#ff0000'", RGB(255, 0, 0)},
        {u"BkColor='#ff0000' BKSelColor='#0000ff'", RGB(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(Xe_WString(c.attributes)));
        ASSERT_EQ(0, form->Build(TabXml(u"<TabPage Id='a' Text='a'/><TabPage Id='b' Text='b'/>",
                                        c.attributes)));
        Shown();
        InvalidateRect(Window(), nullptr, TRUE);
        UpdateWindow(Window());
        const RECT r = Button(0);
        HDC dc = GetDC(Window());
        // Half way down, the samples stay clear of the top and bottom edges, so only the distance
        // from the left side decides what they show.
        const int y = (r.top + r.bottom) / 2;
        EXPECT_EQ(c.fill, GetPixel(dc, r.left + 3, y));
        // The two columns inside the edge keep the form's face.
        EXPECT_NE(c.fill, GetPixel(dc, r.left + 1, y));
        ReleaseDC(Window(), dc);
    }
}

} // namespace
