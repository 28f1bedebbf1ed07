// The library's date picker on forms of documents: its part windows and their
// layout, what the component passes on to its edit, the date parts it answers, the
// up-down step and the drop button, on the pinned clock (15 March 2024, UTC).
#include <xeport/userdraw.h>

#include <cstdlib>

#include "components/XeCalendarEx/Xe_CalendarExNotify.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "components/XeCalendarEx/Xe_DateTimeEdit.h"
#include "components/XeCalendarEx/Xe_DateTimePickerCtrl.h"
#include "components/XeCalendarEx/Xe_DateTimePickerParts.h"
#include "components/XeCalendarEx/Xe_MonthCalendarCtrlEx.h"
#include "calendar_fixtures.h"

namespace {

using namespace caltest;

// Builds a form with the picker under test and gives short access to its part windows, its shown
// text and its selection, so the tests can compare plain strings.
class DatePicker : public CalendarInUtc {
protected:
    DatePicker() : CalendarInUtc({&XeCalendarMakeDatePicker, &MakeTestMonth}) {}
    // One calendar "c" of the attributes, beside a second one "d".
    void Make(const std::u16string& extra, const std::u16string& script = u"") {
        // Starts from a new form each time, so a test may call Make repeatedly in a loop. Pointers
        // and handles taken from the earlier picker are no longer valid afterwards.
        NewForm();
        ASSERT_EQ(0, Build(CalendarXml(u"c", extra) +
                               u"<XeCalendarEx Id='d' Left='10' Top='60' Width='120' "
                               u"Height='22'/>",
                           script));
        // A failure here ends only this helper; the test that called it continues.
        ASSERT_NE(nullptr, Picker());
        ASSERT_NE(nullptr, Picker()->GetEdit());
    }
    Xe_DateTimePickerCtrl* Picker(const WCHAR* id = u"c") {
        // Gives null when there is no such component or when its window is of another kind, so
        // callers that use the result directly rely on Make having succeeded.
        Xe_CalendarEx* c = Calendar(id);
        return c ? dynamic_cast<Xe_DateTimePickerCtrl*>(c->GetWindow()) : nullptr;
    }
    std::string Shown() {
        // The buffer holds 255 characters and the terminating zero; longer text would be cut.
        WCHAR text[256] = {};
        GetWindowTextW(Picker()->GetEdit()->m_hWnd, text, 256);
        return U8(text);
    }
    // A part's rectangle in the picker's client coordinates, as "left-right top-bottom".
    std::string Span(HWND part) {
        if (!part) return "<none>";
        RECT r{};
        GetWindowRect(part, &r);
        // Converts from the screen to the picker's client area, since a null source window means
        // the screen. The two points are the rectangle's corners.
        MapWindowPoints(nullptr, Picker()->m_hWnd, (POINT*)&r, 2);
        return N(r.left) + "-" + N(r.right) + " " + N(r.top) + "-" + N(r.bottom);
    }
    HWND ButtonHwnd() { return Picker()->GetButton() ? Picker()->GetButton()->m_hWnd : nullptr; }
    HWND SpinHwnd() { return Picker()->GetSpin() ? Picker()->GetSpin()->m_hWnd : nullptr; }
    // The up-down control reports a step of delta.
    void Spin(int delta) {
        // Builds the notification an up-down control sends before it moves. The sign is the
        // control's own: a delta of -1 raises the date and +1 lowers it.
        NMUPDOWN step{};
        step.hdr.hwndFrom = SpinHwnd();
        step.hdr.idFrom = Xe_DateTimePickerCtrl::kSpinId;
        step.hdr.code = UDN_DELTAPOS;
        step.iDelta = delta;
        SendMessageW(Picker()->m_hWnd, WM_NOTIFY, Xe_DateTimePickerCtrl::kSpinId, (LPARAM)&step);
        edittest::Pump();
    }
    std::string Sel() {
        Xe_Variant result;
        EXPECT_EQ(0, Call(u"c", u"GetSel", result));
        return Text(result);
    }
};

TEST_F(DatePicker, TheEditButtonAndSpinShareTheWidth) {
    // Without a border the client area is the component's full 120 by 22, which makes the edges
    // below exact.
    Make(u"Border='None' Value='20240315'");
    // The client area is 120 wide: made at W - 17 alike, moved the spin goes to W - 18.
    EXPECT_EQ("2-103 0-22", Span(Picker()->GetEdit()->m_hWnd));
    EXPECT_EQ("103-120 0-22", Span(ButtonHwnd()));
    EXPECT_EQ("103-120 0-22", Span(SpinHwnd()));
    ASSERT_EQ(0, Put(u"c", u"Width", u"100"));
    EXPECT_EQ("2-83 0-22", Span(Picker()->GetEdit()->m_hWnd));
    EXPECT_EQ("83-100 0-22", Span(ButtonHwnd()));
    // After the resize the spin is one pixel wider than the button: it starts at 100 - 18 = 82,
    // while the button starts at 100 - 17 = 83.
    EXPECT_EQ("82-100 0-22", Span(SpinHwnd()));
    EXPECT_EQ(Xe_DateTimePickerCtrl::kEditId,
              (UINT)GetDlgCtrlID(Picker()->GetEdit()->m_hWnd));
    EXPECT_EQ(Xe_DateTimePickerCtrl::kButtonId, (UINT)GetDlgCtrlID(ButtonHwnd()));
    EXPECT_EQ(Xe_DateTimePickerCtrl::kSpinId, (UINT)GetDlgCtrlID(SpinHwnd()));
}

TEST_F(DatePicker, StylesFollowTheComponent) {
    struct Case {
        const char16_t* extra;
        DWORD style;   // the picker's bits among WS_TABSTOP, WS_DISABLED, WS_BORDER
        DWORD exStyle; // among WS_EX_DLGMODALFRAME, WS_EX_CLIENTEDGE
        DWORD editTab; // the edit's WS_TABSTOP
    } cases[] = {
        {u"Border='None'", WS_TABSTOP, 0, WS_TABSTOP},
        {u"Border='Flat' TabStop='false'", WS_BORDER, 0, 0},
        {u"Border='Raised'", WS_TABSTOP, WS_EX_DLGMODALFRAME, WS_TABSTOP},
        {u"Border='Sunken'", WS_TABSTOP, WS_EX_CLIENTEDGE, WS_TABSTOP},
        {u"Border='None' Enable='false'", WS_TABSTOP | WS_DISABLED, 0, WS_TABSTOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.extra));
        Make(c.extra);
        const HWND picker = Picker()->m_hWnd;
        const DWORD style = (DWORD)GetWindowLongW(picker, GWL_STYLE);
        // Only the three bits under test are compared, so other style bits may change without
        // breaking the table.
        EXPECT_EQ(c.style, style & (WS_TABSTOP | WS_DISABLED | WS_BORDER));
        EXPECT_EQ(c.exStyle, (DWORD)GetWindowLongW(picker, GWL_EXSTYLE) &
                                 (WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE));
        const DWORD edit = (DWORD)GetWindowLongW(Picker()->GetEdit()->m_hWnd, GWL_STYLE);
        // The edit follows TabStop, but disabling does not take its tab stop away, as the last
        // case shows.
        EXPECT_EQ(c.editTab, edit & WS_TABSTOP);
        // The parts are disabled with the picker.
        EXPECT_EQ((c.style & WS_DISABLED) != 0, !IsWindowEnabled(ButtonHwnd()));
        EXPECT_EQ((c.style & WS_DISABLED) != 0, !IsWindowEnabled(Picker()->GetEdit()->m_hWnd));
    }
    // Enabling the component reaches every part.
    ASSERT_EQ(0, Put(u"c", u"Enable", u"true"));
    EXPECT_TRUE(IsWindowEnabled(ButtonHwnd()));
    EXPECT_TRUE(IsWindowEnabled(SpinHwnd()));
    EXPECT_TRUE(IsWindowEnabled(Picker()->GetEdit()->m_hWnd));
}

TEST_F(DatePicker, SpinStyleShowsTheSpinInPlaceOfTheButton) {
    Make(u"SpinStyle='true'");
    // The two parts share one place, so showing one must hide the other, both when the picker is
    // made and when the property changes later.
    EXPECT_TRUE(IsWindowVisible(SpinHwnd()));
    EXPECT_FALSE(IsWindowVisible(ButtonHwnd()));
    ASSERT_EQ(0, Put(u"c", u"SpinStyle", u"false"));
    EXPECT_FALSE(IsWindowVisible(SpinHwnd()));
    EXPECT_TRUE(IsWindowVisible(ButtonHwnd()));
    EXPECT_TRUE(IsWindowVisible(Picker()->GetEdit()->m_hWnd));
}

TEST_F(DatePicker, TheComponentsSettingsReachTheEdit) {
    Make(u"DateFormat='yyyy-MM-dd' Value='20130418'");
    // The value is kept as digits and the edit shows it through the pattern, so 20130418 reads
    // 2013-04-18. The Text property gives the shown form.
    EXPECT_EQ("2013-04-18", Shown());
    EXPECT_EQ("2013-04-18", Prop(u"c", u"Text"));
    ASSERT_EQ(0, Put(u"c", u"Value", u"20240229"));
    EXPECT_EQ("2024-02-29", Shown());
    // A new pattern shows the same date again in its own order without a new value being set.
    ASSERT_EQ(0, Put(u"c", u"DateFormat", u"dd.MM.yyyy"));
    EXPECT_EQ("29.02.2024", Shown());
    ASSERT_EQ(0, Put(u"c", u"EditAlign", u"Right"));
    EXPECT_EQ((DWORD)ES_RIGHT,
              (DWORD)GetWindowLongW(Picker()->GetEdit()->m_hWnd, GWL_STYLE) & (ES_RIGHT | ES_CENTER));
    // A value the edit cannot show is replaced by what it shows.
    Make(u"DateFormat='yyyy-MM-dd' Value='20130230'");
    // 30 February does not exist, so the edit shows no date and the value read back is empty.
    EXPECT_EQ("", Prop(u"c", u"Value"));
}

TEST_F(DatePicker, ThePickersFocusFontAndMarginsAreTheEdits) {
    Make(u"Border='None' LeftMargin='3' TopMargin='2'");
    const HWND edit = Picker()->GetEdit()->m_hWnd;
    RECT inside{};
    SendMessageW(edit, EM_GETRECT, 0, (LPARAM)&inside);
    // The rectangle as made is the baseline, which keeps the test free of the edit's own inner
    // spacing.
    const RECT made = inside;
    ASSERT_EQ(0, Put(u"c", u"LeftMargin", u"7"));
    SendMessageW(edit, EM_GETRECT, 0, (LPARAM)&inside);
    // The left margin grows from 3 to 7, so the text moves by 4; the top margin was not touched
    // and must stay.
    EXPECT_EQ(made.left + 4, inside.left);
    EXPECT_EQ(made.top, inside.top);
    SetFocus(Picker()->m_hWnd);
    edittest::Pump();
    // The picker never keeps the focus for itself but passes it to the edit, where the typing
    // happens.
    EXPECT_EQ(edit, GetFocus());
    HFONT font = (HFONT)GetStockObject(SYSTEM_FIXED_FONT);
    EXPECT_EQ(0, SendMessageW(Picker()->m_hWnd, WM_SETFONT, (WPARAM)font, 0));
    // The font given to the picker is read back from the edit, as the same handle.
    EXPECT_EQ((LRESULT)font, SendMessageW(edit, WM_GETFONT, 0, 0));
}

TEST_F(DatePicker, DatePartsComeFromTheEdit) {
    struct Case {
        const char16_t* pattern;
        const char16_t* value;
        const char* year;
        const char* month;
        const char* day;
        const char* start;
        const char* end;
    } cases[] = {
        {u"yyyy-MM-dd", u"", "", "", "", "", ""},
        {u"yyyy-MM-dd", u"18500704", "1850", "7", "4", "18500630", "18500706"},
        // Wednesday 17 April 2013.
        {u"yyyy-MM-dd", u"20130417", "2013", "4", "17", "20130414", "20130420"},
        {u"yyyy-MM-dd HH:mm", u"20130417093000", "2013", "4", "17", "20130414093000",
         "20130420093000"},
        // A Sunday and a Saturday are their own week's edges; weeks cross years.
        {u"yyyy-MM-dd", u"20240303", "2024", "3", "3", "20240303", "20240309"},
        {u"yyyy-MM-dd", u"20231230", "2023", "12", "30", "20231224", "20231230"},
        {u"yyyy-MM-dd", u"20240101", "2024", "1", "1", "20231231", "20240106"},
        // The week of the last day the calendar knows ends beyond it.
        {u"yyyy-MM-dd", u"99991231", "9999", "12", "31", "99991226", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.pattern) + " " + U8(c.value));
        // Every case makes its own picker, so pattern and value take effect together and nothing
        // carries over from the previous row.
        Make(u"DateFormat='" + std::u16string(c.pattern) + u"' Value='" + c.value + u"'");
        EXPECT_EQ(c.year, Prop(u"c", u"GetYear"));
        EXPECT_EQ(c.month, Prop(u"c", u"GetMonth"));
        EXPECT_EQ(c.day, Prop(u"c", u"GetDay"));
        EXPECT_EQ(c.start, Prop(u"c", u"GetStartOfWeek"));
        EXPECT_EQ(c.end, Prop(u"c", u"GetEndOfWeek"));
    }
}

TEST_F(DatePicker, TheSelectionIsTheScriptsOnlyWithoutAFocusField) {
    Make(u"DateFormat='yyyy-MM-dd' Value='20130418' FocusIndex='2'");
    Xe_VariantList args;
    // The same argument list serves both halves of the test, so only FocusIndex decides whether
    // the selection is taken.
    args.Add(Xe_Variant((LONG)5));
    args.Add(Xe_Variant((LONG)7));
    Xe_Variant result;
    Call(u"c", u"SetSel", result, &args);
    // With a focus field set, the script's selection is ignored, and the queries answer with an
    // empty list, -1 and empty text instead of failing.
    EXPECT_EQ("[]", Sel());
    Call(u"c", u"GetCaretPos", result);
    EXPECT_EQ("-1", Text(result));
    Call(u"c", u"GetSelText", result);
    EXPECT_EQ("", Text(result));

    Make(u"DateFormat='yyyy-MM-dd' Value='20130418' FocusIndex='-1'");
    Call(u"c", u"SetSel", result, &args);
    EXPECT_EQ("[5,7]", Sel());
    Call(u"c", u"GetSelText", result);
    // Positions 5 to 7 of "2013-04-18" hold the month, "04".
    EXPECT_EQ("04", Text(result));
}

TEST_F(DatePicker, TheSpinStepsTheFieldAtTheCaret) {
    const std::u16string script =
        u"function fnStep(obj, before, after) { }\n";
    Make(u"DateFormat='yyyy-MM-dd' Value='20130418' SpinStyle='true' OnClickUpDown='fnStep'",
         script);
    global->recording = 1;
    SetFocus(Picker()->GetEdit()->m_hWnd);
    edittest::Pump();
    // Position 9 is inside the day, the last two characters of "2013-04-18", so the steps change
    // the day and leave month and year alone.
    SendMessageW(Picker()->GetEdit()->m_hWnd, EM_SETSEL, 9, 9);
    Spin(-1);
    EXPECT_EQ("2013-04-19", Shown());
    Spin(1);
    Spin(1);
    EXPECT_EQ("2013-04-17", Shown());
    global->recording = 0;
    // Each step reports the shown text before and after it. One step up followed by two down gives
    // 18 to 19, 19 to 18 and 18 to 17.
    EXPECT_EQ((std::vector<std::string>{"OnClickUpDown(2013-04-18,2013-04-19)",
                                        "OnClickUpDown(2013-04-19,2013-04-18)",
                                        "OnClickUpDown(2013-04-18,2013-04-17)"}),
              Events("OnClickUpDown"));
    // The recorder sees more than steps, so its entries are filtered by prefix; their order is
    // kept and compared.
    std::vector<std::string> steps;
    for (const std::string& r : global->recorded)
        if (r.rfind("Spin", 0) == 0) steps.push_back(r);
    EXPECT_EQ((std::vector<std::string>{"SpinUp[]", "SpinDown[]", "SpinDown[]"}), steps);
    // Stepping does not commit: the value waits for Tab, Enter or the focus leaving.
    EXPECT_EQ("20130418", Prop(u"c", u"Value"));

    // A script ending the component from the step leaves the picker nothing to touch.
    Make(u"DateFormat='yyyy-MM-dd' Value='20130418' SpinStyle='true' OnClickUpDown='fnStep'",
         script);
    // Ends the component from inside its own event, while the picker is still handling the
    // notification. Its code after the event must then not use the component or its windows again.
    form->onEvent = [&](XE_SENDMSG& m) {
        if (U8(m.strEventName) == "OnClickUpDown") form->DestroyComponent(Xe_WString(u"c"));
    };
    Spin(-1);
    // The handler is removed before the check, so later events on the form cannot call it.
    form->onEvent = nullptr;
    EXPECT_EQ(nullptr, form->Part(u"c"));
}

TEST_F(DatePicker, AClosedDropDownShowsTheValuesMonthNext) {
    struct Case {
        const char16_t* extra;
        const char* displayDate; // after DropDown
    } cases[] = {
        {u"Value='20231120'", "202311"},
        // Without a value: the current month.
        {u"Value=''", "202403"},
        // No drop button to press: nothing opens.
        {u"Value='20231120' SpinStyle='true'", "202001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.extra));
        Make(c.extra);
        // A month far from all the others makes any change visible; where nothing opens, 202001 is
        // still there at the end.
        ASSERT_EQ(0, Put(u"c", u"DisplayDate", u"202001"));
        Xe_Variant result;
        ASSERT_EQ(0, Call(u"c", u"DropDown", result));
        // The press comes after the caller has returned; the calendar it opens
        // closes on the close message.
        EXPECT_EQ("202001", Prop(u"c", u"DisplayDate"));
        // Posted before the pump, so the close message already waits in the queue when the
        // calendar opens its own message loop. Otherwise that loop would have nothing to end it
        // and the test would hang.
        PostMessageW(Picker()->m_hWnd, CMonthCalendarCtrlEx::kCloseMessage,
                     CMonthCalendarCtrlEx::kCloseMessage, 0);
        edittest::Pump();
        // On the pinned clock the current month is March 2024, hence 202403 for the empty value; a
        // value of 20 November 2023 gives 202311.
        EXPECT_EQ(c.displayDate, Prop(u"c", u"DisplayDate"));
        EXPECT_EQ(0, Picker()->IsDroppedDown());
        // The form's activate event must be enabled once the calendar has closed, or the form
        // would stay deaf to later activations.
        EXPECT_TRUE(form->IsActivateEventEnabled());
    }
}

TEST_F(DatePicker, TheDropDownShowsWhatWasTypedAsTheDateItMakes) {
    Make(u"DateFormat='yyyy-MM-dd' Value='20130418'");
    // Clears positions 8 and 9, the day, which leaves a date that is only partly typed.
    Picker()->GetEdit()->ClearRange(8, 10);
    EXPECT_EQ("2013-04-__", Shown());
    Xe_Variant result;
    ASSERT_EQ(0, Call(u"c", u"DropDown", result));
    // As in the test above, the close message is queued first so that the calendar's loop ends by
    // itself.
    PostMessageW(Picker()->m_hWnd, CMonthCalendarCtrlEx::kCloseMessage,
                 CMonthCalendarCtrlEx::kCloseMessage, 0);
    edittest::Pump();
    // An incomplete date makes no date; the value waits for a commit.
    EXPECT_EQ("____-__-__", Shown());
    EXPECT_EQ("20130418", Prop(u"c", u"Value"));
}

TEST_F(DatePicker, PartsPassTheMouseToThePicker) {
    Make(u"Border='None' Value='20130418'");
    global->recording = 1;
    // The button's right-button release is recorded in the edit's coordinates.
    SendMessageW(ButtonHwnd(), WM_RBUTTONUP, 0, MAKELPARAM(4, 6));
    SendMessageW(SpinHwnd(), WM_RBUTTONUP, 0, MAKELPARAM(3, 2));
    global->recording = 0;
    std::vector<std::string> ups;
    for (const std::string& r : global->recorded)
        if (r.rfind("RUp", 0) == 0) ups.push_back(r);
    // In a picker 120 wide the edit takes 101, from 2 to 103. A point 4 pixels into the button is
    // therefore 105 in the edit's coordinates, and 3 pixels into the spin is 104.
    const int editWidth = 120 - 17 - 2;
    EXPECT_EQ((std::vector<std::string>{"RUp[" + N(4 + editWidth) + ",6]",
                                        "RUp[" + N(3 + editWidth) + ",2]"}),
              ups);
}

// The pixels of a 17 by 22 area drawn by draw, row by row.
template <class Draw> std::vector<COLORREF> Pixels(Draw draw) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen, not with the new memory context, which starts
    // out monochrome and would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 17, 22);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 17, 22};
    // A new bitmap's contents are not defined, so it is painted white first; pixels left alone by
    // draw then compare equal between two runs.
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    draw(dc, all);
    std::vector<COLORREF> out;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 17; ++x) out.push_back(GetPixel(dc, x, y));
    // A bitmap still selected into a device context cannot be deleted, so the old one is put back
    // before the clean-up.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return out;
}

TEST_F(DatePicker, TheDropButtonDrawsTheScrollArrowOfItsState) {
    Make(u"Border='None'");
    struct Case {
        const char* name;
        UINT itemState;
        UINT frameState;
    } cases[] = {
        {"plain", 0, DFCS_SCROLLDOWN},
        {"pushed", ODS_SELECTED, DFCS_SCROLLDOWN | DFCS_PUSHED},
        // Disabled is tested first: a disabled press still draws inactive.
        {"disabled", ODS_DISABLED, DFCS_SCROLLDOWN | DFCS_INACTIVE},
        {"disabled and pushed", ODS_DISABLED | ODS_SELECTED, DFCS_SCROLLDOWN | DFCS_INACTIVE},
    };
    // Keeps each look, so that the end of the test can show the pictures to be different from one
    // another.
    std::vector<std::vector<COLORREF>> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<COLORREF> drawn = Pixels([&](HDC dc, RECT r) {
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_BUTTON;
            item.CtlID = Xe_DateTimePickerCtrl::kButtonId;
            item.itemAction = ODA_DRAWENTIRE;
            item.itemState = c.itemState;
            item.hwndItem = ButtonHwnd();
            item.hDC = dc;
            item.rcItem = r;
            // Sends the reflected form of WM_DRAWITEM straight to the button, as a parent would,
            // and expects 1, which says the drawing was handled.
            EXPECT_EQ(1, SendMessageW(ButtonHwnd(), OCM_DRAWITEM, Xe_DateTimePickerCtrl::kButtonId,
                                      (LPARAM)&item));
        });
        const std::vector<COLORREF> expected =
            Pixels([&](HDC dc, RECT r) { DrawFrameControl(dc, &r, DFC_SCROLL, c.frameState); });
        EXPECT_EQ(expected, drawn);
        seen.push_back(drawn);
    }
    // The three looks differ, so the comparison above tells them apart.
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[0], seen[2]);
    EXPECT_NE(seen[1], seen[2]);
}

TEST_F(DatePicker, TheMouseOverAnyPartIsTheComponentsAndItsLeavingIsNoticedOnce) {
    Make(u"Border='None' OnMouseOver='fnOver' OnMouseOut='fnOut'",
         u"function fnOver(obj, x, y) {}\nfunction fnOut(obj) {}");
    POINT in{5, 6};
    // Mouse input is given in screen coordinates, so a point inside a part is converted first.
    ClientToScreen(ButtonHwnd(), &in);
    xeport::InputMouseMove(in.x, in.y);
    edittest::Pump();
    // In the picker's coordinates: the button starts at 103.
    EXPECT_EQ(std::vector<std::string>{"OnMouseOver(108,6)"}, Events("OnMouseOver"));
    POINT onEdit{20, 6};
    ClientToScreen(Picker()->GetEdit()->m_hWnd, &onEdit);
    xeport::InputMouseMove(onEdit.x, onEdit.y);
    edittest::Pump();
    // Lets the picker's periodic look at the pointer happen. Moving from the button to the edit
    // stays inside the picker and must not count as leaving.
    xeport::ClockAdvance(60);
    edittest::Pump();
    // Still over the edit: no leave.
    EXPECT_TRUE(Events("OnMouseOut").empty());
    xeport::InputMouseMove(onEdit.x + 1, onEdit.y);
    edittest::Pump();
    xeport::InputMouseMove(in.x + 300, in.y + 300);
    edittest::Pump();
    // Leaving is not reported with the move itself but only once time has passed, so there is
    // still no event here.
    EXPECT_TRUE(Events("OnMouseOut").empty());
    xeport::ClockAdvance(60);
    edittest::Pump();
    // A second interval passes after the leave was reported; the single event below shows that it
    // is not reported again.
    xeport::ClockAdvance(60);
    edittest::Pump();
    EXPECT_EQ(std::vector<std::string>{"OnMouseOut()"}, Events("OnMouseOut"));
}

TEST_F(DatePicker, TheFocusMovingFromTheEditToTheButtonIsNoNewFocus) {
    Make(u"OnFocus='fnFocus'", u"function fnFocus(obj) {}");
    SetFocus(Picker()->GetEdit()->m_hWnd);
    edittest::Pump();
    // This first focus is the component's and gives one event. The move to the button that follows
    // stays within the same component and adds none.
    EXPECT_EQ(1u, Events("OnFocus").size());
    SetFocus(ButtonHwnd());
    edittest::Pump();
    EXPECT_EQ(1u, Events("OnFocus").size());
    // From another component the button's focus is the component's.
    SetFocus(Picker(u"d")->GetEdit()->m_hWnd);
    edittest::Pump();
    SetFocus(ButtonHwnd());
    edittest::Pump();
    EXPECT_EQ(2u, Events("OnFocus").size());
}

// Stands where the drop-down calendar will be: a window of the picker's that sends
// its notifications and hears what comes back.
class FakeCalendar : public ATL::CWindowImpl<FakeCalendar> {
public:
    BEGIN_MSG_MAP(FakeCalendar)
    MESSAGE_HANDLER(OCM__BASE + WM_NOTIFY, OnBack)
    END_MSG_MAP()
    LRESULT OnBack(UINT, WPARAM, LPARAM lParam, BOOL&) {
        // Only the code is kept, because the record behind lParam belongs to the sender and lasts
        // no longer than the call.
        back.push_back(((const NMHDR*)lParam)->code);
        return 0;
    }
    std::vector<UINT> back;
};

// Here the test plays the calendar: it sends the notifications by hand and sets the component's
// flags that a real calendar would have set, so each order of events can be tried without a popup.
class PickerNotices : public DatePicker {
protected:
    void Make(const std::u16string& extra) {
        const std::u16string script = u"function fnDrop(obj) {}\n"
                                      u"function fnCan(obj, o, n) {}\n"
                                      u"function fnChanged(obj, o, n) {}\n"
                                      u"function fnClose(obj, o, n) {}\n"
                                      u"function fnDay(obj, t) {}\n";
        // Hides the base version and hooks up five events whose handlers have empty bodies, so
        // CanChange answers nothing and the change goes ahead.
        DatePicker::Make(u"OnDropDown='fnDrop' CanChange='fnCan' OnChanged='fnChanged' "
                         u"OnCloseUp='fnClose' OnDayClick='fnDay' " +
                             extra,
                         script);
        RECT at{0, 0, 10, 10};
        calendar.Create(Picker()->m_hWnd, at, u"", WS_CHILD, 0, 77);
        ASSERT_NE(nullptr, calendar.m_hWnd);
        // Building the form may log events, which must not appear in front of the ones a test
        // checks.
        form->events.clear();
    }
    void TearDown() override {
        // The handle is already null when a test destroyed the picker, and with it this child.
        if (calendar.m_hWnd) calendar.DestroyWindow();
        DatePicker::TearDown();
    }
    // A notification from the calendar with the selection at the date of digits.
    void Notify(int code, const char16_t* digits = u"") {
        XE_NMCALENDAR record{};
        record.hdr.hwndFrom = calendar.m_hWnd;
        record.hdr.idFrom = 77;
        record.hdr.code = (UINT)code;
        // Empty digits leave the date unset, which stands for a calendar without a selection. Both
        // ends of the range are then made equal, so a single day is chosen.
        if (*digits) record.first.SetDateTime(digits);
        record.second = record.first;
        SendMessageW(Picker()->m_hWnd, WM_NOTIFY, 77, (LPARAM)&record);
    }
    std::vector<std::string> Fired() {
        std::vector<std::string> out;
        // Keeps the script events, whose names begin with On or Can, in the order they were fired.
        for (const std::string& e : form->events)
            if (e.rfind("On", 0) == 0 || e.rfind("Can", 0) == 0) out.push_back(e);
        return out;
    }
    FakeCalendar calendar;
};

TEST_F(PickerNotices, ADayChosenFiresTheDropDownsEventsInOrder) {
    Make(u"DateFormat='yyyy-MM-dd' Value='20130418'");
    Notify(XECALN_DROPDOWN);
    Notify(XECALN_SELCHANGE, u"20130420");
    // Set by hand to say that a day click closed the calendar; the last case of the next test uses
    // 0 for the other ways of closing.
    Calendar(u"c")->m_bClosedByClick = 1;
    Notify(XECALN_CLOSEUP, u"20130420");
    EXPECT_EQ((std::vector<std::string>{"OnDropDown()", "CanChange(20130418,20130420)",
                                        "OnChanged(20130418,20130420)",
                                        "OnCloseUp(20130418,20130420)"}),
              Fired());
    EXPECT_EQ("20130420", Prop(u"c", u"Value"));
    EXPECT_EQ("2013-04-20", Shown());
    // The change goes back to the calendar, which ends its loop on it.
    EXPECT_EQ(std::vector<UINT>{(UINT)XECALN_SELCHANGE}, calendar.back);
    form->events.clear();
    Notify(XECALN_DAYCLICK, u"20130421");
    EXPECT_EQ(std::vector<std::string>{"OnDayClick(20130421)"}, Fired());
}

TEST_F(PickerNotices, ClosingWithoutAChoiceKeepsTheValue) {
    struct Case {
        const char16_t* extra;
        const char16_t* same; // the selection moved onto the value's own date; empty: none
        const char* closeUp;
    } cases[] = {
        {u"DateFormat='yyyy-MM-dd' Value='20130418'", u"20130418093000",
         "OnCloseUp(20130418,20130418)"},
        {u"DateFormat='yyyy-MM-dd HH:mm' Value='20130418093000'", u"20130418093000",
         "OnCloseUp(20130418093000,20130418093000)"},
        {u"DateFormat='yyyy-MM-dd' Value=''", u"", "OnCloseUp(,)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.extra));
        Make(c.extra);
        Notify(XECALN_DROPDOWN);
        // The date sent is the value's own. Under a pattern without a time the 09:30 is dropped,
        // so 20130418093000 is still the same date as 20130418.
        if (*c.same) Notify(XECALN_SELCHANGE, c.same);
        Calendar(u"c")->m_bClosedByClick = 1;
        Notify(XECALN_CLOSEUP, u"20130418");
        const std::vector<std::string> fired = Fired();
        ASSERT_FALSE(fired.empty());
        // Only the last event is compared. In the empty case the closing notice carries a date,
        // but no change came before it, so both arguments stay empty.
        EXPECT_EQ(c.closeUp, fired.back());
    }
    // A change the calendar closed on without a day click (Escape, a click outside):
    // the component's value, which CanChange may have kept.
    Make(u"DateFormat='yyyy-MM-dd' Value='20130418'");
    Notify(XECALN_DROPDOWN);
    Notify(XECALN_SELCHANGE, u"20130501");
    Calendar(u"c")->m_bClosedByClick = 0;
    Notify(XECALN_CLOSEUP, u"20130502");
    // The new date is 1 May, taken from the change that was accepted, and not the 2 May carried by
    // the closing notice.
    EXPECT_EQ("OnCloseUp(20130418,20130501)", Fired().back());
}

TEST_F(PickerNotices, AnAutoCancelRestoresTheValueOfTheDropDown) {
    struct Case {
        const char16_t* daySelect;
        const char* after; // the value after the cancelled change
    } cases[] = {
        {u"Auto", "20130418"},
        // Only the exact name restores.
        {u"auto", "20130601"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.daySelect));
        Make(u"DateFormat='yyyy-MM-dd' Value='20130418' DaySelect='" + std::u16string(c.daySelect) +
             u"'");
        Notify(XECALN_DROPDOWN);
        Notify(XECALN_SELCHANGE, u"20130518");
        EXPECT_EQ("20130518", Prop(u"c", u"Value"));
        // Marks the change that follows as a cancelled one. The first change to 18 May went
        // through, so the value no longer equals the one at the drop.
        Calendar(u"c")->m_bCancelled = 1;
        Notify(XECALN_SELCHANGE, u"20130601");
        // With "Auto" the value returns to 18 April, the one held when the calendar dropped down,
        // not to 18 May. With "auto" the cancelled change is taken like any other, giving 1 June.
        EXPECT_EQ(c.after, Prop(u"c", u"Value"));
    }
}

TEST_F(PickerNotices, AScriptEndingTheComponentFromAnEventLeavesThePickerSafe) {
    for (const char* event : {"OnDropDown", "CanChange", "OnChanged", "OnCloseUp", "OnDayClick"}) {
        SCOPED_TRACE(event);
        Make(u"DateFormat='yyyy-MM-dd' Value='20130418'");
        // The handler refers to the loop's event name and ends the component at that one event, so
        // each round cuts the sequence at a different point.
        form->onEvent = [&](XE_SENDMSG& m) {
            if (U8(m.strEventName) == event) form->DestroyComponent(Xe_WString(u"c"));
        };
        // The fake calendar goes with the picker: notify through a kept handle.
        const HWND picker = Picker()->m_hWnd;
        for (int code : {XECALN_DROPDOWN, XECALN_SELCHANGE, XECALN_CLOSEUP, XECALN_DAYCLICK}) {
            // Once the picker's window is gone the rest of the sequence has no receiver, so the
            // round ends there.
            if (!IsWindow(picker)) break;
            // The record is filled in here because the Notify helper looks the picker up through
            // the component, which may no longer exist.
            XE_NMCALENDAR record{};
            record.hdr.hwndFrom = calendar.m_hWnd;
            record.hdr.code = (UINT)code;
            record.second.SetDateTime(u"20130420");
            SendMessageW(picker, WM_NOTIFY, 77, (LPARAM)&record);
        }
        form->onEvent = nullptr;
        // The component being gone also proves that the event in question was really fired in this
        // round.
        EXPECT_EQ(nullptr, form->Part(u"c"));
    }
}

} // namespace
