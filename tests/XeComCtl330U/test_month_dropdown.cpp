// The month calendar's nested loops on forms of documents: the month list opened
// from a title (its rows, scrolling on the clock, choosing and cancelling), the work
// area the lists share between threads, and the calendar dropped from the date
// picker's button (opening after the script, Escape, a click outside, a day chosen
// into the bound column), on the pinned clock (15 March 2024, UTC).
#include <thread>

#include "month_fixtures.h"

namespace {

using namespace monthtest;

// The list's state, as "first month yyyyMM, highlighted row".
std::string MonthListState(CMonthPopupCtrl* list) {
    // A missing list gives a text of its own, so a step that runs with no list open fails on the
    // compared strings and not on a null pointer.
    if (!list) return "<no list>";
    char text[32];
    // The month is padded to two digits: a list starting in September 2023 with row 6 highlighted
    // reads "202309,6".
    snprintf(text, sizeof text, "%04d%02d,%d", list->firstYear, list->firstMonth,
             list->selectedIndex);
    return text;
}

// The press on the title runs the list's own message loop and comes back when the list has closed.
// Whatever a test does with an open list is therefore queued through steps before the press, and
// the results are checked after it.
class MonthList : public MonthOnForm {
protected:
    // The list's client rectangle on the screen.
    static RECT Screen(CMonthPopupCtrl* list) {
        RECT r{};
        GetClientRect(list->m_hWnd, &r);
        // The rectangle is handed over as two points, and the null target window turns them into
        // screen coordinates.
        MapWindowPoints(list->m_hWnd, nullptr, (POINT*)&r, 2);
        return r;
    }
    // A mouse move at the screen point, for the list's loop.
    void MoveTo(int x, int y) {
        // The message goes to the steps' window with a zero lParam, so the cursor position alone
        // carries the point and has to be set before the loop takes the message.
        SetCursorPos(x, y);
        PostMessageW(steps.hwnd, WM_MOUSEMOVE, MK_LBUTTON, 0);
    }
};

// The list starts six months before the month shown: September 2023 is row 0, so March 2024 is row
// 6, the highlighted one.
TEST_F(MonthList, AMarchListsSeptemberToSeptemberAndEscapeKeepsTheMonth) {
    Make(u"Border='None' Value='20240315'");
    CMonthCalendarCtrlEx* m = Month();
    std::vector<std::string> seen;
    // Neither on nor off, so the check for 0 below also fails if the step did not run.
    int activateEvents = -1;
    steps.Post([&] {
        CMonthPopupCtrl* list = OpenList(m);
        seen.push_back(MonthListState(list));
        activateEvents = form->IsActivateEventEnabled();
        if (list) seen.push_back(IsWindowVisible(list->m_hWnd) ? "shown" : "hidden");
        // Posted, not sent: the step returns first, and the list's loop then takes the key from
        // the queue.
        PostMessageW(steps.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    Press(m->m_hWnd, TitlePoint(m));
    // The activate event is off while the list runs and on again afterwards; the calendar has let
    // go of its list and still shows March.
    EXPECT_EQ((std::vector<std::string>{"202309,6", "shown"}), seen);
    EXPECT_EQ(0, activateEvents);
    EXPECT_TRUE(form->IsActivateEventEnabled());
    EXPECT_EQ(nullptr, m->popupWindow);
    EXPECT_EQ(0, m->popupOpen);
    EXPECT_EQ("202403", Shown(m));
    // A step left over would mean that its part of the test did not happen.
    EXPECT_EQ(0u, steps.Left());
}

// The clock moves by hand, so each wait can be tried one millisecond short and then exactly. Each
// step looks at what the previous step's move did and then makes the next move, so the states seen
// lag one step behind the moves.
TEST_F(MonthList, HeldAboveTheListItScrollsByTheDistanceAndReleaseChooses) {
    // Low enough on the form for the whole list and the points above it to be on
    // the screen.
    Make(u"Border='None' Value='20240315'", u"", u"", 300);
    // Recording has to be on before the choice for SetMonth to be found afterwards.
    global->recording = 1;
    CMonthCalendarCtrlEx* m = Month();
    std::vector<std::string> seen;
    RECT r{};
    auto look = [&] { seen.push_back(MonthListState(OpenList(m))); };
    steps.Post([&] {
        r = Screen(OpenList(m));
        // A later step points 40 pixels above the list, which must still be a place on the screen.
        EXPECT_LT(40, r.top);
        MoveTo(r.left + 5, r.top - 5);
    });
    steps.Post([&] {
        look(); // two months back at once
        // With the 1 ms of the next step this makes 200 ms since the last scroll: at 199 the list
        // stays at July 2023, at 200 it goes back two months to May.
        xeport::ClockAdvance(199);
        MoveTo(r.left + 5, r.top - 5);
    });
    steps.Post([&] {
        look(); // not before 200 ms
        xeport::ClockAdvance(1);
        MoveTo(r.left + 5, r.top - 5);
    });
    steps.Post([&] {
        look();
        // Farther above: five months every 80 ms.
        xeport::ClockAdvance(200);
        MoveTo(r.left + 5, r.top - 40);
    });
    steps.Post([&] {
        look();
        // The same trial for the faster rate: December 2022 stays at 79 ms, and the one
        // millisecond more in the next step takes the list five months back to July.
        xeport::ClockAdvance(79);
        MoveTo(r.left + 5, r.top - 40);
    });
    steps.Post([&] {
        look();
        xeport::ClockAdvance(1);
        MoveTo(r.left + 5, r.top - 40);
    });
    steps.Post([&] {
        look();
        // Back inside, the row under the mouse is highlighted and nothing scrolls.
        xeport::ClockAdvance(500);
        // Two row heights and one pixel below the top lies just inside the third row, which is row
        // 2. The 500 ms that passed are longer than either scrolling interval, so a list still
        // scrolling would show another first month.
        const int height = OpenList(m)->itemHeight;
        MoveTo(r.left + 5, r.top + 2 * height + 1);
    });
    steps.Post([&] {
        look();
        // The release chooses the highlighted row and ends the loop.
        PostMessageW(steps.hwnd, WM_LBUTTONUP, 0, 0);
    });
    Press(m->m_hWnd, TitlePoint(m));
    EXPECT_EQ((std::vector<std::string>{"202307,0", "202307,0", "202305,0", "202212,0", "202212,0",
                                        "202207,0", "202207,2"}),
              seen);
    // The third row of July 2022 is September 2022.
    EXPECT_EQ("202209", Shown(m));
    EXPECT_EQ("202209", Prop(u"c", u"DisplayDate"));
    EXPECT_NE(global->recorded.end(),
              std::find(global->recorded.begin(), global->recorded.end(), "SetMonth[2022,9]"));
    // Below the list it scrolls forward.
    steps.Post([&] {
        // The press further down opens the list anew, now around September 2022, so its rectangle
        // is read again.
        r = Screen(OpenList(m));
        MoveTo(r.left + 5, r.bottom + 3);
    });
    steps.Post([&] {
        look();
        PostMessageW(steps.hwnd, WM_LBUTTONUP, 0, 0);
    });
    // The steps queued above have not run yet; they fill the emptied vector during the press.
    seen.clear();
    Press(m->m_hWnd, TitlePoint(m));
    // The list of September 2022 starts in March; below it moves two months on.
    EXPECT_EQ((std::vector<std::string>{"202205,12"}), seen);
    // Row 12, the last, is highlighted after scrolling forward: twelve months after May 2022 is
    // May 2023.
    EXPECT_EQ("202305", Shown(m));
}

// Both ways out leave the month as it was, without a row being chosen.
TEST_F(MonthList, ALostCaptureOrAQuitCancels) {
    for (bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "capture");
        Make(u"Border='None' Value='20240315'");
        CMonthCalendarCtrlEx* m = Month();
        steps.Post([&] {
            if (quit)
                PostQuitMessage(3);
            else
                SetCapture(steps.hwnd);
        });
        Press(m->m_hWnd, TitlePoint(m));
        EXPECT_EQ("202403", Shown(m));
        // In the capture round the steps' window still holds the capture, which would carry over
        // into what follows.
        if (GetCapture()) ReleaseCapture();
        // The quit is handed on to the loop outside.
        MSG msg{};
        // The quit must still be waiting after the list's loop has ended. It is removed here so
        // that it does not end a later loop; in the capture round there must be none.
        EXPECT_EQ(quit, PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0);
    }
}

TEST_F(MonthList, ACalendarEndedWhileItsListRunsTakesTheListAlong) {
    Make(u"Border='None' Value='20240315'");
    CMonthCalendarCtrlEx* m = Month();
    // The handle is copied now because the calendar is destroyed during the press; afterwards the
    // test goes by handles and by looking the part up on the form, not through m.
    const HWND hwnd = m->m_hWnd;
    HWND list = nullptr;
    steps.Post([&] {
        list = m->popupWindow;
        form->DestroyComponent(Xe_WString(u"c"));
    });
    Press(hwnd, TitlePoint(m));
    // Without a list the next check would pass for nothing, since a null handle is no window
    // either.
    EXPECT_NE(nullptr, list);
    EXPECT_FALSE(IsWindow(list));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(nullptr, form->Part(u"c"));
    EXPECT_EQ(nullptr, GetCapture());
}

// The area is read once and then kept: two threads get the same rectangle, and a read after the
// monitor has changed still gives the first one.
TEST(MonthListWorkArea, ListsOfAllThreadsShareTheAreaReadFirst) {
    RECT first{}, second{};
    std::thread a([&] { first = XeMonthPopupWorkArea(nullptr); });
    std::thread b([&] { second = XeMonthPopupWorkArea(nullptr); });
    // Both threads must have finished before their results are read.
    a.join();
    b.join();
    EXPECT_TRUE(EqualRect(&first, &second));
    // Two empty rectangles would be equal too, so equality alone proves little.
    EXPECT_FALSE(IsRectEmpty(&first));
    // Another monitor later changes nothing for the lists.
    const xeport::DisplayMonitor other{{0, 0, 640, 480}, {0, 30, 640, 480}};
    xeport::SetDisplayMonitors(&other, 1);
    const RECT later = XeMonthPopupWorkArea(nullptr);
    // The monitor was set for that one read and is cleared before the check.
    xeport::SetDisplayMonitors(nullptr, 0);
    EXPECT_TRUE(EqualRect(&first, &later));
}

// ---- dropped from the picker

class DropDown : public MonthOnForm {
protected:
    // Builds a form with the picker "p", whose drop-down events are bound to empty script
    // functions. A failed ASSERT in here ends this helper but not the test that called it.
    void MakePicker(const std::u16string& extra, const std::u16string& datasets = u"",
                    const char16_t* place = u"Left='10' Top='20'") {
        NewForm();
        // fnIn and fnOut are for a test that binds the focus events itself through extra.
        const std::u16string script = u"function fnDrop(obj) {}\n"
                                      u"function fnChanged(obj, o, n) {}\n"
                                      u"function fnClose(obj, o, n) {}\n"
                                      u"function fnDay(obj, t) {}\n"
                                      u"function fnIn(obj) {}\nfunction fnOut(obj) {}\n";
        ASSERT_EQ(0, Build(u"<XeCalendarEx Id='p' " + std::u16string(place) +
                               u" Width='120' Height='22' OnDropDown='fnDrop' "
                               u"OnChanged='fnChanged' OnCloseUp='fnClose' OnDayClick='fnDay' " +
                               extra + u"/>",
                           script, datasets));
        ASSERT_NE(nullptr, Picker());
        // Events raised while the form was built are dropped, so that a test sees just those of
        // its own actions.
        form->events.clear();
    }
    // Null once the component is gone, or if its window is not a date picker.
    Xe_DateTimePickerCtrl* Picker() {
        Xe_CalendarEx* c = Calendar(u"p");
        return c ? dynamic_cast<Xe_DateTimePickerCtrl*>(c->GetWindow()) : nullptr;
    }
    HWND Button() { return Picker()->GetButton()->m_hWnd; }
    // The events raised so far, in order. Names starting with On or Can are kept, except those
    // with "Column" in them, so a bound dataset's column events do not mix with the picker's.
    std::vector<std::string> Fired() {
        std::vector<std::string> out;
        for (const std::string& e : form->events)
            if ((e.rfind("On", 0) == 0 || e.rfind("Can", 0) == 0) &&
                e.find("Column") == std::string::npos)
                out.push_back(e);
        return out;
    }
};

// The script's call returns with the calendar still closed; it opens when the messages are pumped.
TEST_F(DropDown, DropDownOpensTheCalendarAfterTheScriptAndEscapeCancels) {
    MakePicker(u"Value='20231120'");
    Xe_Variant result;
    ASSERT_EQ(0, Call(u"p", u"DropDown", result));
    EXPECT_EQ(0, Picker()->IsDroppedDown());
    std::vector<std::string> seen;
    // Queued after the call, so that the step finds the calendar already open.
    steps.Post([&] {
        CMonthCalendarCtrlEx* open = Picker()->GetOpenCalendar();
        seen.push_back(open && IsWindowVisible(open->m_hWnd) ? "open" : "closed");
        if (!open) return;
        seen.push_back(Shown(open));
        seen.push_back(U8(open->selection.ToString()));
        RECT picker{}, drop{};
        GetWindowRect(Picker()->m_hWnd, &picker);
        GetWindowRect(open->m_hWnd, &drop);
        seen.push_back(drop.top == picker.bottom && drop.left == picker.left ? "below" : "elsewhere");
        seen.push_back(GetCapture() == open->m_hWnd ? "captured" : "free");
        // A right-button release is recorded as if the picker reached down over it.
        global->recording = 1;
        // Sent, not posted, so it is handled before recording goes off again. The calendar's y of
        // 7 is recorded with the height of the picker's client area added: with a height of 20 it
        // would be 27.
        SendMessageW(open->m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(5, 7));
        global->recording = 0;
        PostMessageW(steps.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    edittest::Pump();
    RECT client{};
    GetClientRect(Picker()->m_hWnd, &client);
    EXPECT_EQ(std::vector<std::string>{"RUp[5," + N(7 + client.bottom) + "]"}, global->recorded);
    EXPECT_EQ((std::vector<std::string>{"open", "202311", "20231120", "below", "captured"}), seen);
    // Escape marks the drop-down as cancelled, yet OnCloseUp still fires, with the same date as
    // old and new value, and OnChanged does not.
    EXPECT_EQ(1, Calendar(u"p")->m_bCancelled);
    EXPECT_EQ(0, Picker()->IsDroppedDown());
    EXPECT_EQ(nullptr, Picker()->GetOpenCalendar());
    EXPECT_EQ("20231120", Prop(u"p", u"Value"));
    EXPECT_EQ((std::vector<std::string>{"OnDropDown()", "OnCloseUp(20231120,20231120)"}), Fired());
    EXPECT_EQ("202311", Prop(u"p", u"DisplayDate"));
}

// With "Auto" the next arrow moves the value along: 31 January becomes 29 February, the last day
// of that month in 2024, and Escape brings the January date back. The name counts in this spelling
// alone; "auto" leaves the value untouched.
TEST_F(DropDown, AnAutoDaySelectFollowsTheMonthAndEscapeTakesItBack) {
    struct Case {
        const char16_t* daySelect;
        const char* during; // the value after the next arrow
        const char* after;  // after Escape
    } cases[] = {
        {u"Auto", "20240229", "20240131"},
        {u"auto", "20240131", "20240131"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.daySelect));
        MakePicker(u"Value='20240131' DaySelect='" + std::u16string(c.daySelect) + u"'");
        std::string during;
        PostMessageW(Button(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        steps.Post([&] {
            CMonthCalendarCtrlEx* open = Picker()->GetOpenCalendar();
            // A failure here leaves just this step; the next one still posts the Escape that ends
            // the loop.
            ASSERT_NE(nullptr, open);
            POINT next = NextPoint(open);
            // The point is moved in by the dropped calendar's 4-pixel frame before it becomes a
            // screen position.
            next.x += 4;
            next.y += 4;
            ClientToScreen(open->m_hWnd, &next);
            SetCursorPos(next.x, next.y);
            PostMessageW(open->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            PostMessageW(open->m_hWnd, WM_LBUTTONUP, 0, 0);
        });
        // A step of its own, so that the press and release posted before it have been handled when
        // the value is read.
        steps.Post([&] {
            during = Prop(u"p", u"Value");
            PostMessageW(steps.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        edittest::Pump();
        EXPECT_EQ(c.during, during);
        EXPECT_EQ(c.after, Prop(u"p", u"Value"));
        EXPECT_EQ(0, Picker()->IsDroppedDown());
    }
}

// Two loops run one inside the other: the calendar's, and in it the month list's. The release ends
// the inner one with a month chosen, and the Escape after it ends the outer one.
TEST_F(DropDown, TheMonthListOpensInsideTheDropDownAndLeavesItOpen) {
    MakePicker(u"Value='20240315'", u"", u"Left='300' Top='300'");
    std::vector<std::string> seen;
    // Declared outside the steps because a later one checks that the same calendar is still open.
    CMonthCalendarCtrlEx* open = nullptr;
    PostMessageW(Button(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    steps.Post([&] {
        open = Picker()->GetOpenCalendar();
        ASSERT_NE(nullptr, open);
        POINT title = TitlePoint(open);
        title.x += 4;
        title.y += 4;
        ClientToScreen(open->m_hWnd, &title);
        SetCursorPos(title.x, title.y);
        PostMessageW(open->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    });
    steps.Post([&] {
        CMonthPopupCtrl* list = OpenList(open);
        seen.push_back(MonthListState(list));
        if (!list) return;
        RECT r{};
        GetClientRect(list->m_hWnd, &r);
        MapWindowPoints(list->m_hWnd, nullptr, (POINT*)&r, 2);
        // Row 8 of a list starting in September 2023 is May 2024; the extra pixel puts the point
        // inside the row.
        SetCursorPos(r.left + 5, r.top + 8 * list->itemHeight + 1);
        PostMessageW(steps.hwnd, WM_MOUSEMOVE, MK_LBUTTON, 0);
    });
    steps.Post([&] {
        seen.push_back(MonthListState(OpenList(open)));
        PostMessageW(steps.hwnd, WM_LBUTTONUP, 0, 0);
    });
    steps.Post([&] {
        seen.push_back(Picker()->GetOpenCalendar() == open ? Shown(open) : "closed");
        PostMessageW(steps.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    edittest::Pump();
    EXPECT_EQ((std::vector<std::string>{"202309,6", "202309,8", "202405"}), seen);
    EXPECT_EQ(0, Picker()->IsDroppedDown());
    // Choosing a month changed what the calendar showed, not the picker's value.
    EXPECT_EQ("20240315", Prop(u"p", u"Value"));
}

TEST_F(DropDown, AClickOutsideClosesAndGivesTheFocusBack) {
    MakePicker(u"Value='20231120'");
    // The press opens the calendar; the click outside comes once its loop runs.
    PostMessageW(Button(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    steps.Post([&] {
        // A press and a release far from the calendar, given as mouse input and not as messages
        // posted to a window.
        xeport::InputMouseMove(900, 700);
        xeport::InputMouseButton(VK_LBUTTON, false);
        xeport::InputMouseButton(VK_LBUTTON, true);
    });
    edittest::Pump();
    EXPECT_EQ(0, Picker()->IsDroppedDown());
    // Unlike Escape, a click outside does not count as cancelling, though the value stays the same
    // here too.
    EXPECT_EQ(0, Calendar(u"p")->m_bCancelled);
    EXPECT_EQ(Picker()->GetEdit()->m_hWnd, GetFocus());
    EXPECT_EQ("20231120", Prop(u"p", u"Value"));
}

TEST_F(DropDown, AnotherWindowActivatedClosesTheCalendar) {
    MakePicker(u"Value='20231120' OnFocus='fnIn' OnKillFocus='fnOut'");
    const HWND other = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 600, 600, 20, 20,
                                       nullptr, nullptr, nullptr, nullptr);
    // The field has the focus before the calendar opens. The events are cleared after that, so its
    // own OnFocus is not among those compared.
    SetFocus(Picker()->GetEdit()->m_hWnd);
    form->events.clear();
    PostMessageW(Button(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    bool disabled = false;
    steps.Post([&] {
        CMonthCalendarCtrlEx* open = Picker()->GetOpenCalendar();
        SetFocus(other);
        // Deactivated, it is emptied and disabled before its loop ends.
        disabled = open && !IsWindowEnabled(open->m_hWnd);
    });
    edittest::Pump();
    EXPECT_TRUE(disabled);
    EXPECT_EQ(0, Picker()->IsDroppedDown());
    EXPECT_EQ(nullptr, Picker()->GetOpenCalendar());
    // The focus stays with the window that took it; it is not given back to the edit field as
    // after a click outside.
    EXPECT_EQ(other, GetFocus());
    // The activation goes first and ends the loop: the focus loss that follows is the
    // drop-down's own, not the field's.
    EXPECT_EQ((std::vector<std::string>{"OnDropDown()", "OnCloseUp(20231120,20231120)"}), Fired());
    DestroyWindow(other);
}

// The day goes through every stage: the click event, the change with an empty old value, the
// column of row 0, and the closing. The column holds 20240320, while the field shows it by
// DateFormat as 2024-03-20.
TEST_F(DropDown, ADayClickedWritesTheBoundColumnAndCloses) {
    MakePicker(u"Value='' BindDataset='ds' Column='d' DateFormat='yyyy-MM-dd'",
               Datasets(Dataset(u"ds", {u"d"}, {{u""}})));
    global->recording = 1;
    PostMessageW(Button(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    steps.Post([&] {
        CMonthCalendarCtrlEx* open = Picker()->GetOpenCalendar();
        ASSERT_NE(nullptr, open);
        // The current month opens without a value; the frame is 4 pixels wide.
        POINT at = DayPoint(open, 2024, 3, 20);
        at.x += 4;
        at.y += 4;
        ClientToScreen(open->m_hWnd, &at);
        xeport::InputMouseMove(at.x, at.y);
        xeport::InputMouseButton(VK_LBUTTON, false);
        xeport::InputMouseButton(VK_LBUTTON, true);
    });
    edittest::Pump();
    global->recording = 0;
    EXPECT_EQ(0, Picker()->IsDroppedDown());
    EXPECT_EQ(nullptr, Picker()->GetOpenCalendar());
    Xe_Variant cell;
    form->GetDatasetComp(Xe_WString(u"ds"))->GetColumn(Xe_WString(u"d"), cell, 0);
    EXPECT_EQ("20240320", U8(cell.ToString()));
    EXPECT_EQ((std::vector<std::string>{"OnDropDown()", "OnDayClick(20240320)", "OnChanged(,20240320)",
                                        "OnCloseUp(,20240320)"}),
              Fired());
    // Other actions may be recorded in between, so just the three kinds whose order matters are
    // picked out.
    std::vector<std::string> actions;
    for (const std::string& r : global->recorded)
        if (r.rfind("DropDown", 0) == 0 || r.rfind("SetDate", 0) == 0 || r.rfind("CloseUp", 0) == 0)
            actions.push_back(r);
    EXPECT_EQ((std::vector<std::string>{"DropDown[]", "SetDate[2024,3,20]", "CloseUp[]"}), actions);
    EXPECT_EQ("2024-03-20", U8(Picker()->GetText()));
}

TEST_F(DropDown, NearTheWorkAreasEdgesTheCalendarOpensAboveAndLeftOfThePicker) {
    // Far enough from the screen's top and left for the calendar to fit above it.
    MakePicker(u"Value='20231120'", u"", u"Left='300' Top='300'");
    RECT picker{};
    GetWindowRect(Picker()->m_hWnd, &picker);
    // The work area is given by its distance from the picker's edges, so the cases do not depend
    // on where the form puts the picker.
    struct Case {
        const char* name;
        int workRight, workBottom; // past the picker's right and bottom edges
        bool above, shifted;
    } cases[] = {
        {"room below and right", 400, 400, false, false},
        {"no room below", 400, 30, true, false},
        {"no room right", 60, 400, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const xeport::DisplayMonitor screen{{0, 0, 1024, 768},
                                            {0, 0, picker.right + c.workRight,
                                             picker.bottom + c.workBottom}};
        xeport::SetDisplayMonitors(&screen, 1);
        RECT drop{};
        PostMessageW(Button(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        steps.Post([&] {
            if (CMonthCalendarCtrlEx* open = Picker()->GetOpenCalendar())
                GetWindowRect(open->m_hWnd, &drop);
            // Posted whether or not a calendar was found, so that an open one is closed before the
            // next case.
            PostMessageW(steps.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        edittest::Pump();
        // Cleared before the checks, because the ASSERT below can leave the test.
        xeport::SetDisplayMonitors(nullptr, 0);
        const int width = drop.right - drop.left, height = drop.bottom - drop.top;
        // If no calendar opened, drop is still all zeros and the width 0 stops the test here,
        // before positions are compared.
        ASSERT_LT(60, width);
        // Opened above, the calendar's bottom edge touches the picker's top.
        EXPECT_EQ(c.above ? picker.top - height : picker.bottom, drop.top);
        // Without room on the right the calendar ends 17 pixels short of the picker's right edge:
        // with that edge at 420 and a width of 200, it starts at 203.
        EXPECT_EQ(c.shifted ? picker.right - width - 17 : picker.left, drop.left);
    }
    // A right-aligned picker's calendar ends at the picker's right edge.
    MakePicker(u"Value='20231120' Align='Right'", u"", u"Left='300' Top='300'");
    GetWindowRect(Picker()->m_hWnd, &picker);
    RECT drop{};
    PostMessageW(Button(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    steps.Post([&] {
        if (CMonthCalendarCtrlEx* open = Picker()->GetOpenCalendar()) GetWindowRect(open->m_hWnd, &drop);
        PostMessageW(steps.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    edittest::Pump();
    // Here the right edges meet exactly, without the 17 pixels taken off above.
    EXPECT_EQ(picker.right, drop.right);
    EXPECT_EQ(picker.bottom, drop.top);
}

// Each round destroys the component from inside a different event of one drop-down, from opening
// to closing. Afterwards the part must be gone and nothing may hold the mouse capture.
TEST_F(DropDown, AScriptEndingTheComponentInsideTheLoopEndsItSafely) {
    for (const char* event : {"OnDropDown", "OnDayClick", "OnChanged", "OnCloseUp"}) {
        SCOPED_TRACE(event);
        MakePicker(u"Value='20240315'");
        form->onEvent = [&](XE_SENDMSG& m) {
            if (U8(m.strEventName) == event) form->DestroyComponent(Xe_WString(u"p"));
        };
        PostMessageW(Button(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        steps.Post([&] {
            // In the OnDropDown round the component can be gone before this step runs, so each
            // link from the form to the open calendar is checked.
            Xe_CalendarEx* c = Calendar(u"p");
            Xe_DateTimePickerCtrl* picker =
                c ? dynamic_cast<Xe_DateTimePickerCtrl*>(c->GetWindow()) : nullptr;
            CMonthCalendarCtrlEx* open = picker ? picker->GetOpenCalendar() : nullptr;
            if (!open) return;
            POINT at = DayPoint(open, 2024, 3, 20);
            at.x += 4;
            at.y += 4;
            ClientToScreen(open->m_hWnd, &at);
            SetCursorPos(at.x, at.y);
            PostMessageW(open->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        });
        // Whatever is left when the loop has gone: the close message and Escape.
        steps.Post([&] {
            PostMessageW(steps.hwnd, CMonthCalendarCtrlEx::kCloseMessage,
                         CMonthCalendarCtrlEx::kCloseMessage, 0);
        });
        edittest::Pump();
        // The handler refers to this round's event name, which ends with the round.
        form->onEvent = nullptr;
        EXPECT_EQ(nullptr, form->Part(u"p"));
        EXPECT_EQ(nullptr, GetCapture());
        // Steps that did not run belong to this round's picker and must not reach the next one.
        steps.Drop();
    }
}

} // namespace
