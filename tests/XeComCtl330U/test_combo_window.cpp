// The combo's windows on forms of documents: the geometry of the closed combo and its
// list, the edit field's characters and events, the search popup in each mode driven
// by keys and the mouse, the key and mouse routing of the window, and popups on two
// user-interface threads at once.
#include <xeport/display.h>
#include <xeport/imm.h>
#include <xeport/sysparams.h>
#include <xeport/winmsg.h>

#include <latch>
#include <tuple>
#include <thread>

#include "combo_fixtures.h"
#include "theme_folder.h"
#include "thread_form.h"

namespace {

using namespace combotest;

// Codes run one above the row indexes, so Value '3' is index 2. Two texts share the prefix "ap"
// and one starts with "b", which the search tests rely on: "ap" must list two rows and "b" must
// make banana the hot one.
const Rows kFruit = {{u"1", u"apple"}, {u"2", u"apricot"}, {u"3", u"banana"}};

// Codes and texts count from 0, so Numbered(21) ends with "row 20" at index 20. A count of zero or
// less gives no rows.
Rows Numbered(int count) {
    Rows rows;
    for (int i = 0; i < count; ++i) rows.push_back({Num(i), u"row " + Num(i)});
    return rows;
}

// Adds search combos, the popup's rectangle and screen clicks to the form fixture. The helpers go
// through the simulated input queue, so the focus and the pumped messages matter as much as the
// calls themselves.
class ComboWindow : public ComboOnForm {
protected:
    // An editable combo of the list in a search mode, with its events logged.
    void Searching(const Rows& rows, const char16_t* mode, const std::u16string& extra = u"") {
        // The handler body is empty and so answers nothing, which lets the character in; only its
        // event is wanted. A failed assertion here leaves this helper but not the calling test.
        // The extra attributes go last, which is how a test adds DisplayRowCnt.
        ASSERT_EQ(0, form->Build(Datasets(rows) +
                                     ListCombo(u"Editable='TRUE' Search='" + std::u16string(mode) +
                                               u"' OnChar='fnChar' " + extra) +
                                     kOther,
                                 u"function fnChar(obj, pre, c, post, lo, hi) {}"));
        // The keys that follow go to whichever window has the focus, so the combo must have it
        // before a test types.
        FocusCombo();
    }
    // Without a popup the rectangle stays all zero, so callers first assert that the popup is
    // shown.
    RECT PopupRect() {
        RECT r{};
        if (Xe_ComboSearchWin32* p = Popup()) GetWindowRect(p->m_hWnd, &r);
        return r;
    }
    // Presses and releases the left button at a screen point; the flag false is the press and true
    // the release. The messages are pumped before returning, so a test can check the outcome at
    // once.
    void ClickScreen(int x, int y) {
        xeport::InputMouseMove(x, y);
        xeport::InputMouseButton(VK_LBUTTON, false);
        xeport::InputMouseButton(VK_LBUTTON, true);
        Pump();
        // Moves the clock just past the double-click time. Without it a second click soon after
        // would count as a double click instead of a new single one.
        xeport::ClockAdvance(GetDoubleClickTime() + 1);
    }
};

TEST_F(ComboWindow, TheClosedComboAndItsListKeepTheirLimits) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(u"", 300)));
    const XE_COMBOLAYOUT layout = Window()->ComputeLayout();
    // The 300 passed for the combo is cut to 259, and the Height property reports the cut value,
    // not the one asked for.
    EXPECT_EQ(259, layout.height);
    EXPECT_EQ("259", Prop(u"c1", u"Height"));
    EXPECT_LE(layout.fieldHeight, 256);
    EXPECT_EQ(layout.width, layout.windowWidth);
    // The window's height covers the closed field plus 21 item heights for the list. With items 16
    // high, for example, that is 259 + 336 = 595.
    EXPECT_EQ(layout.height + 21 * layout.itemHeight, layout.windowHeight);

    // DisplayRowCnt -1 shows twenty rows.
    ASSERT_EQ(0, Put(u"c1", u"DisplayRowCnt", u"-1"));
    EXPECT_EQ(20, Window()->GetVisibleRows());
    // The longest text is "apricot" with 7 characters, against 5 for "apple" and 6 for "banana".
    EXPECT_EQ(7, Window()->GetLongestItem());
    // In design time the list is a pixel high.
    {
        // A second combo is made directly, because the last argument of CreateComponent, 1 here,
        // selects design time; the thread test below passes 0.
        Xe_Combo designed;
        designed.InitObject(form, Xe_WString(u"XeComboEx"));
        Xe_NamedStrList attributes;
        attributes.AddStr(u"Width", u"120", 0);
        attributes.AddStr(u"Height", u"22", 0);
        ASSERT_EQ(0, designed.CreateComponent(Xe_WString(u"d1"), &attributes, nullptr, 20, 1));
        ASSERT_NE(nullptr, designed.GetComboWnd());
        const XE_COMBOLAYOUT d = designed.GetComboWnd()->ComputeLayout();
        EXPECT_EQ(d.height + 1, d.windowHeight);
        // The component is ended while the object still exists, since the local goes out of scope
        // at the closing brace.
        designed.DestroyComponent();
    }
    // Past twenty rows the list takes a scroll bar, at twenty not.
    NewForm();
    ASSERT_EQ(0, form->Build(Datasets(Numbered(21)) + ListCombo(u"DisplayRowCnt='-1'")));
    // "row 20" and the remaining "row 19" both have six characters, so deleting the last row does
    // not shorten the longest text. The whole difference in width is therefore the scroll bar.
    const int with = Window()->ComputeLayout().droppedWidth;
    List()->DeleteRow(20);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), with - Window()->ComputeLayout().droppedWidth);
}

TEST_F(ComboWindow, TheEntriesAreDrawnFromTheComponentByRow) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(u"Value='3'")));
    HWND combo = form->Wnd(u"c1");
    ASSERT_EQ(3, Entries());
    // The entries hold their rows, no text; the shown one is the component's.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i, (int)SendMessageW(combo, CB_GETITEMDATA, i, 0));
    // Value '3' is the code of the third row, so the selected index is 2.
    EXPECT_EQ(2, (int)SendMessageW(combo, CB_GETCURSEL, 0, 0));
    const std::vector<std::string> drawn = TextsDrawn(Repainted(combo));
    // The count is asserted first because the next line indexes the vector. One text means that
    // the closed field alone was drawn, not the list's entries.
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(0u, drawn[0].find("DrawTextW \"banana\""));
}

TEST_F(ComboWindow, TheFieldAndTheListTakeTheComponentsColours) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) +
                             ListCombo(u"Editable='TRUE' BKColor='#102030' Color='#F0E0D0' "
                                       u"DisableBkColor='#010203' DisableColor='#040506'")));
    HWND combo = form->Wnd(u"c1");
    HDC dc = GetDC(combo);
    // Sends a colour message as Windows would and returns three things: the background and text
    // colours left in the device context, and the colour of the brush given back.
    auto ask = [&](UINT message, HWND from) {
        // Both colours are reset before each question, so a message that sets nothing reads as
        // black instead of inheriting the previous answer.
        SetBkColor(dc, 0);
        SetTextColor(dc, 0);
        HBRUSH brush = (HBRUSH)SendMessageW(combo, message, (WPARAM)dc, (LPARAM)from);
        LOGBRUSH lb{};
        // The brush is only a handle; reading its LOGBRUSH gives a colour that can be compared.
        GetObjectW(brush, sizeof lb, &lb);
        return std::tuple{GetBkColor(dc), GetTextColor(dc), lb.lbColor};
    };
    const COLORREF back = RGB(0x10, 0x20, 0x30), text = RGB(0xF0, 0xE0, 0xD0);
    EXPECT_EQ(std::tuple(back, text, back), ask(WM_CTLCOLOREDIT, EditOf()));
    // 0x2000 is the offset at which a parent reflects messages to its control (OCM__BASE), so this
    // asks the combo the same question by the reflected route.
    EXPECT_EQ(std::tuple(back, text, back), ask(WM_CTLCOLOREDIT + 0x2000, combo));
    ASSERT_EQ(0, Put(u"c1", u"Enable", u"FALSE"));
    const COLORREF off = RGB(1, 2, 3), offText = RGB(4, 5, 6);
    // Disabling switches both colours to the Disable pair. This time the list box message asks,
    // with no list window named, so the answer must come from the component's state.
    EXPECT_EQ(std::tuple(off, offText, off), ask(WM_CTLCOLORLISTBOX, nullptr));
    ReleaseDC(combo, dc);
}

TEST_F(ComboWindow, AFlatBorderIsDrawnInTheBorderColourInsideItsClip) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(u"Border='Flat' BorderColor='#FF0000'")));
    const std::vector<std::string> calls = Repainted(form->Wnd(u"c1"));
    // Counts the drawing calls that name the border colour. At least one is required, because how
    // many calls a border takes is left open.
    int red = 0;
    for (const std::string& call : calls) red += call.find("#ff0000") != std::string::npos;
    EXPECT_LE(1, red) << testing::PrintToString(calls);
}

TEST_F(ComboWindow, TheDroppedListStaysInsideTheWorkAreaAndGetsItsWidthBack) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Sixty wide letters make the list far wider than the 200 pixels left beside the combo, which
    // the assertion before the drop confirms.
    const std::u16string wide(60, u'w');
    ASSERT_EQ(0, form->Build(Datasets({{u"1", wide}}) + ListCombo(u"OnDropDown='fnDrop'"),
                             u"function fnDrop(obj) {}"));
    HWND combo = form->Wnd(u"c1");
    RECT at{};
    GetWindowRect(combo, &at);
    // The combo near the right edge: its list would pass it.
    POINT place{work.right - 200, at.top};
    // SetWindowPos takes a child's position in its parent's client coordinates, so the screen
    // point is converted first.
    ScreenToClient(GetParent(combo), &place);
    SetWindowPos(combo, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    GetWindowRect(combo, &at);
    const int before = (int)SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0);
    // Checks the setup: if the list already fitted, the narrowing tested below would never be
    // needed.
    ASSERT_GT(at.left + before, work.right);
    FocusCombo();
    Combo()->DropDownList();
    Pump();
    EXPECT_EQ(1u, Events("OnDropDown").size());
    // No narrower than the combo itself.
    EXPECT_EQ(std::max((int)(work.right - at.left), (int)(at.right - at.left)),
              (int)SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0));
    Key(VK_ESCAPE);
    // The narrowing lasts only while the list is open; closing must restore the earlier width, or
    // each drop would start from a reduced one.
    EXPECT_EQ(before, (int)SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0));
}

TEST_F(ComboWindow, ADisabledComboShowsItsTextInTheDisabledColours) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) +
                             ListCombo(u"Value='3' Enable='FALSE' DisableBkColor='#010203' "
                                       u"DisableColor='#040506'")));
    const std::vector<std::string> calls = Repainted(form->Wnd(u"c1"));
    const std::vector<std::string> drawn = TextsDrawn(calls);
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(0u, drawn[0].find("DrawTextW \"banana\""));
    // Three separate traces are sought in the recorded calls: a fill in the disabled background,
    // the disabled text colour and the system's drop button. They may come in any order.
    bool filled = false, coloured = false, button = false;
    for (const std::string& call : calls) {
        filled |= call.rfind("FillRect", 0) == 0 && call.find("#010203") != std::string::npos;
        coloured |= call == "SetTextColor #040506";
        button |= call.rfind("DrawFrameControl", 0) == 0;
    }
    EXPECT_TRUE(filled && coloured && button) << testing::PrintToString(calls);
}

TEST_F(ComboWindow, UserActionsAreRecordedBeforeTheyAreHandled) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(u"Editable='TRUE'") + kOther));
    FocusCombo();
    // Recording starts after the focus is set and stops before the checks, so only the user's
    // actions are kept.
    global->recording = 1;
    Type(u"a");
    HWND combo = form->Wnd(u"c1");
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    Key(VK_DOWN);
    Key(VK_RETURN);
    global->recording = 0;
    // 97 is the character "a" and 40 is VK_DOWN. Enter yields two records, the accepted end and
    // then the list's closing, and this order is part of the test.
    const std::vector<std::string> wanted = {"Char[97]", "DropDown[]", "OnKeyDown[40,0]",
                                             "EndOK[0]", "CbnCloseUp[]"};
    std::vector<std::string> seen;
    // Other records are dropped, but the order and repeats of the wanted ones stay, so an action
    // recorded twice fails the comparison.
    for (const std::string& r : global->recorded)
        if (std::find(wanted.begin(), wanted.end(), r) != wanted.end()) seen.push_back(r);
    EXPECT_EQ(wanted, seen) << testing::PrintToString(global->recorded);
}

TEST_F(ComboWindow, AnInputMethodResultPendingInOneFieldIsNotAnothersCharacter) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(u"Editable='TRUE' OnChar='fnChar'") +
                                 Element(u"XeComboEx", u"c2", 10, 60, 150, 22,
                                         u"Editable='TRUE' OnChar='fnChar'"),
                             u"function fnChar(obj, pre, c, post, lo, hi) {}"));
    FocusCombo(u"c1");
    xeport::DisplayComposition(u"xy", 2);
    xeport::DisplayCompositionResult(u"xy");
    // The first field takes its result up to the characters it posts to itself.
    MSG held{};
    bool holding = false;
    // Pumps by hand so that the first character can be taken off the queue without being
    // delivered. The limit of 1000 messages stops the loop if the character never comes.
    for (int i = 0; i < 1000 && !holding && PeekMessageW(&held, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (held.message == WM_CHAR && held.hwnd == EditOf(u"c1")) {
            holding = true;
            break;
        }
        TranslateMessage(&held);
        DispatchMessageW(&held);
    }
    ASSERT_TRUE(holding);
    // Both characters, "x" and "y", still count as pending: one is held here and the other is in
    // the queue.
    ASSERT_EQ(2, Window(u"c1")->Edit()->PendingCount());
    form->events.clear();
    // The other field's own key is its own character.
    SendMessageW(EditOf(u"c2"), WM_CHAR, u'a', 1);
    ASSERT_EQ(1u, Events("OnChar").size());
    // The text before the key is empty and the code is 97. Had the pending result been shared
    // between fields, this key would have been taken for part of it.
    EXPECT_EQ(0u, Events("OnChar")[0].find("OnChar(,97,a,"));
    // Delivers the held "x", and the pump then brings "y". The pending count must fall back to
    // zero, or later keys would be mistaken for the input method's.
    DispatchMessageW(&held);
    Pump();
    EXPECT_EQ("xy", Shown(u"c1"));
    EXPECT_EQ("a", Shown(u"c2"));
    EXPECT_EQ(0, Window(u"c1")->Edit()->PendingCount());
}

TEST_F(ComboWindow, ClosingTheListWithNothingChosenKeepsTheTypedText) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(u"Editable='TRUE'") + kOther));
    FocusCombo();
    HWND combo = form->Wnd(u"c1");
    // Typed while the list is open, then closed with nothing chosen (Escape).
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    Type(u"abc");
    EXPECT_EQ("abc", Shown());
    Key(VK_ESCAPE);
    ASSERT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ("abc", Shown());
    // "abc" is no row's text, so the index stays -1 while the field keeps what was typed.
    EXPECT_EQ("-1", Prop(u"c1", u"Index"));
}

TEST_F(ComboWindow, CtrlF4IsKeptFromTheForm) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(u"OnKeyDown='fnKey'") + kOther,
                             u"function fnKey(obj, k, s, c, a, lo, hi) {}"));
    FocusCombo();
    // Control is held down around F4: false presses it and true releases it. The release must come
    // before the plain F4 at the end of the test.
    xeport::InputKey(VK_CONTROL, false);
    Key(VK_F4);
    xeport::InputKey(VK_CONTROL, true);
    Pump();
    // Counts key events with code 115, which is VK_F4, so the event for the Control key itself
    // does not disturb the result.
    auto f4 = [&] {
        int n = 0;
        for (const std::string& e : Events("OnKeyDown")) n += e.rfind("OnKeyDown(115,", 0) == 0;
        return n;
    };
    EXPECT_EQ(0, f4());
    EXPECT_TRUE(IsWindow(form->Wnd(u"c1")));
    // The same key without Control does reach the script, which shows that the zero above comes
    // from the combination and not from a handler that never fires.
    Key(VK_F4);
    EXPECT_EQ(1, f4());
}

TEST_F(ComboWindow, TypingFiresOnCharWithTheTextTheKeyMakes) {
    Searching(kFruit, u"NONE");
    Type(u"a");
    ASSERT_EQ(1u, Events("OnChar").size());
    EXPECT_EQ(0u, Events("OnChar")[0].find("OnChar(,97,a,"));
    // A full stop is typed, over a selection and at the caret.
    for (auto [start, end, post] : {std::tuple{1, 3, "0.0"}, {2, 2, "01.20"}}) {
        SCOPED_TRACE(post);
        // With 1 to 3 selected, "0120" loses "12" and becomes "0.0"; with the caret at 2 nothing
        // is lost and it becomes "01.20". The event must carry the old text, the code 46 and the
        // resulting text.
        SetWindowTextW(EditOf(), u"0120");
        SendMessageW(EditOf(), EM_SETSEL, start, end);
        form->events.clear();
        Type(u".");
        ASSERT_EQ(1u, Events("OnChar").size());
        EXPECT_EQ(0u, Events("OnChar")[0].find(std::string("OnChar(0120,46,") + post + ","));
        EXPECT_EQ(post, Shown());
    }
}

TEST_F(ComboWindow, AnOnCharHandlerAnsweringFalseKeepsTheCharacterOut) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(u"Editable='TRUE' OnChar='fnNo'"),
                             u"function fnNo(obj, pre, c, post, lo, hi) { return false; }"));
    FocusCombo();
    Type(u"xy");
    EXPECT_EQ("", Shown());
    // Leaving the field must not bring the refused characters back, so the text is checked again
    // after Tab.
    Key(VK_TAB);
    EXPECT_EQ("", Shown());
}

TEST_F(ComboWindow, FilteredSearchListsMatchesAndCompletesTheFirst) {
    Searching(kFruit, u"FILTERED");
    Type(u"ap");
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ((std::vector<std::string>{"apple", "apricot"}), Listed());
    EXPECT_EQ("apple", Shown());
    // The typed part is 2 characters long and "apple" has 5, so the completed "ple" is selected
    // and the next key replaces it.
    EXPECT_EQ((std::pair<int, int>{2, 5}), EditSel());
    // Down wraps from the last row to the first.
    Key(VK_DOWN);
    EXPECT_EQ("apricot", Hot());
    EXPECT_EQ("apricot", Shown());
    Key(VK_DOWN);
    EXPECT_EQ("apple", Hot());
    Key(VK_UP);
    EXPECT_EQ("apricot", Hot());
    // Enter takes the hot row.
    Key(VK_RETURN);
    EXPECT_FALSE(PopupShown());
    // The second row has index 1 but code 2, so Index and the value differ.
    EXPECT_EQ("1", Prop(u"c1", u"Index"));
    EXPECT_EQ("2", ValueOf());
}

TEST_F(ComboWindow, EscapeClosesThePopupAndKeepsTheTypedText) {
    Searching(kFruit, u"FILTERED");
    Type(u"ap");
    ASSERT_TRUE(PopupShown());
    Key(VK_DOWN);
    // Moving the hot row already writes its text into the field, so Escape keeps "apricot"
    // although only "ap" was typed. No row is chosen by it, and the index stays -1.
    ASSERT_EQ("apricot", Shown());
    Key(VK_ESCAPE);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ("-1", Prop(u"c1", u"Index"));
    EXPECT_EQ("apricot", Shown());
    EXPECT_EQ("apricot", U8(Window()->ShownText()));
}

TEST_F(ComboWindow, ANewListClosesThePopupThatListedTheOldOne) {
    Searching(kFruit, u"FILTERED");
    Type(u"b");
    ASSERT_TRUE(PopupShown());
    ASSERT_EQ("banana", Hot());
    // The deleted row is "apple", which the popup does not list. It must close all the same,
    // because every later row's index has moved down by one.
    List()->DeleteRow(0);
    EXPECT_FALSE(PopupShown());
    Type(u"a");
    ASSERT_EQ(0, Put(u"c1", u"InnerDataset", u""));
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(0, Combo()->GetListCount());
}

TEST_F(ComboWindow, LeavingCommitsTheTypedTextAndFiresOnKillFocusOnce) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) +
                                 ListCombo(u"Editable='TRUE' Search='FILTERED' OnFocus='fnIn' "
                                           u"OnKillFocus='fnOut' OnChanged='fnChanged'") +
                                 kOther,
                             u"function fnIn(obj) {}\nfunction fnOut(obj) {}\n"
                             u"function fnChanged(obj, c, t, o, n) {}"));
    Focus(u"other");
    // Focusing the other component may log events of its own; they are dropped so that the counts
    // below start from zero.
    form->events.clear();
    FocusCombo();
    EXPECT_EQ(1u, Events("OnFocus").size());
    Type(u"ap");
    ASSERT_TRUE(PopupShown());
    // Leaving commits the typed text and fires OnKillFocus once.
    Focus(u"other");
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(1u, Events("OnKillFocus").size());
    // The commit uses the completed text: "ap" had become "apple", which is row 0. The event then
    // gives the code, the text, the old index -1 and the new index 0.
    EXPECT_EQ("0", Prop(u"c1", u"Index"));
    EXPECT_EQ(std::vector<std::string>{"OnChanged(1,apple,-1,0)"}, Events("OnChanged"));
}

TEST_F(ComboWindow, FilteredCaseNarrowsToTheExactCase) {
    Searching({{u"1", u"ab"}, {u"2", u"aB"}, {u"3", u"Ab"}}, u"FILTEREDCASE");
    Type(u"a");
    ASSERT_TRUE(PopupShown());
    // "ab" and "aB" begin with a small "a", while "Ab" does not.
    EXPECT_EQ(2u, Listed().size());
    // The completion selected the rest: the next letter replaces it.
    Type(u"B");
    EXPECT_EQ((std::vector<std::string>{"aB"}), Listed());
    // Nothing matching closes the popup.
    Type(u"z");
    EXPECT_FALSE(PopupShown());
}

TEST_F(ComboWindow, NotFilteredListsEveryRowWithTheBestMatchHot) {
    Searching({{u"1", u"apple"}, {u"2", u"banana"}, {u"3", u"cherry"}}, u"NOTFILTERED");
    Type(u"b");
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(3u, Listed().size());
    EXPECT_EQ("banana", Hot());
    // Backspace removes the completed rest, and "x" then makes a text that no row begins with. A
    // list of every row still closes when there is no best match.
    Key(VK_BACK);
    Type(u"x");
    EXPECT_FALSE(PopupShown());
    // A popup opened for no match keeps no rows behind.
    Window()->OpenSearch(Xe_WString(u"zz"));
    EXPECT_FALSE(PopupShown());
    EXPECT_TRUE(Listed().empty());
}

TEST_F(ComboWindow, ThePopupIsAsHighAsItsRowsUpToDisplayRowCnt) {
    for (auto [shown, rows] : {std::pair{u"20", 3}, {u"2", 2}}) {
        SCOPED_TRACE(rows);
        // Each round needs a fresh form, because the combo is built again under the same name with
        // another DisplayRowCnt.
        NewForm();
        Searching({{u"1", u"aa"}, {u"2", u"ab"}, {u"3", u"ac"}}, u"FILTERED",
                  u"DisplayRowCnt='" + std::u16string(shown) + u"'");
        Type(u"a");
        ASSERT_TRUE(PopupShown());
        const RECT r = PopupRect();
        const int row = Popup()->List().GetItemHeight(0);
        // Three matches with a limit of 20 give three rows, and with a limit of 2 give two. The
        // height is an exact multiple, so the popup adds no border of its own.
        EXPECT_EQ(rows * row, r.bottom - r.top);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(Popup()->List().m_hWnd, SB_VERT, &info);
        // The list scrolls when its range is larger than one page, so a bar is expected only in
        // the round where two of the three rows fit.
        const bool bar = info.nMax - info.nMin + 1 > (int)info.nPage;
        EXPECT_EQ(rows == 2, bar);
    }
}

TEST_F(ComboWindow, AClickOnThePopupsBarKeepsItAndOneOutsideClosesIt) {
    Searching({{u"1", u"aa"}, {u"2", u"ab"}, {u"3", u"ac"}}, u"FILTERED", u"DisplayRowCnt='2'");
    Type(u"a");
    ASSERT_TRUE(PopupShown());
    const RECT r = PopupRect();
    // Two of three rows are shown, so the popup has a scroll bar along its right edge, and three
    // pixels in from the corner lies on it.
    ClickScreen(r.right - 3, r.bottom - 3);
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ("-1", Prop(u"c1", u"Index"));
    ClickScreen(r.right + 40, r.bottom + 40);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ("-1", Prop(u"c1", u"Index"));
    // A row clicked is taken.
    FocusCombo();
    // Emptying the field first makes the "a" start a new search instead of adding to the text left
    // from before.
    SetWindowTextW(EditOf(), u"");
    Type(u"a");
    ASSERT_TRUE(PopupShown());
    const RECT again = PopupRect();
    // One row height plus 2 pixels lands inside the second row, hence index 1.
    ClickScreen(again.left + 5, again.top + Popup()->List().GetItemHeight(0) + 2);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ("1", Prop(u"c1", u"Index"));
}

TEST_F(ComboWindow, AMouseMessageWhoseFlagsLookLikeEnterReachesItsWindow) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) + ListCombo(u"Editable='TRUE' OnMouseOver='fnOver'") +
                                 kOther,
                             u"function fnOver(obj, x, y) {}"));
    HWND edit = EditOf();
    ASSERT_NE(nullptr, edit);
    // MK_LBUTTON | MK_SHIFT | MK_CONTROL is 13, the Enter key's code: the move still
    // reaches the edit field, which hands it on in the combo's coordinates.
    POINT at{5, 5};
    MapWindowPoints(edit, form->Wnd(u"c1"), &at, 1);
    // The edit must sit at an offset from the combo's left edge; otherwise a handler that forgot
    // to convert the coordinates would also pass.
    ASSERT_NE(5, at.x);
    PostMessageW(edit, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT | MK_CONTROL, MAKELPARAM(5, 5));
    Pump();
    EXPECT_EQ(std::vector<std::string>{"OnMouseOver(" + std::to_string(at.x) + "," +
                                       std::to_string(at.y) + ")"},
              Events("OnMouseOver"));
    // Enter itself is the combo's, from whichever of its windows has the focus.
    FocusCombo();
    form->events.clear();
    // The text is set without typing, so Enter alone has to find the row, which is banana at index
    // 2.
    SetWindowTextW(edit, u"banana");
    Key(VK_RETURN);
    EXPECT_EQ("2", Prop(u"c1", u"Index"));
}

TEST(ComboThumb, ADragMovesByTheShareOfTheTrack) {
    struct Case {
        int pointer, press, track, minimum, maximum, start, expected;
    } cases[] = {
        {50, 0, 100, 0, 300, 0, 150}, // a range wider than the track still moves
        {10, 0, 100, 0, 300, 20, 50},   {-500, 0, 100, 0, 300, 20, 0}, // limited to the range
        {900, 0, 100, 0, 300, 20, 300}, {50, 0, 100, 7, 7, 7, 7}, // an empty range keeps the thumb
        {50, 0, 0, 0, 10, 4, 4},                                  // and so does an empty track
        {25, 0, 100, 0, 50, 0, 12},
    };
    // Results follow start + (pointer - press) * (maximum - minimum) / track, limited to the range
    // and with fractions dropped. From 20, a move of 10 on a track of 100 over 300 gives 20 + 30 =
    // 50; 25 * 50 / 100 is 12.5 and gives 12.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.expected, Xe_ComboSearchListWin32::ThumbPosition(
                                  c.pointer, c.press, c.track, c.minimum, c.maximum, c.start));
    }
}

// Two user-interface threads each open and close a combo's popup, the second one
// while the first is open: each thread's guard is its own and none is left behind.
TEST(ComboThreads, EachThreadsPopupGuardsAndLeavesNoHook) {
    xeport::SetFixedTestFont(true);
    // Three meeting points fix the order: both popups are open before either closes, the second
    // thread closes before the first looks again, and both have read their guard before anything
    // is destroyed.
    std::latch opened(2), firstClosed(2), done(2);
    // A thread waits with its messages served: the other one's capture changes are sent
    // to its windows.
    auto meet = [](std::latch& at) {
        // Announces its own arrival first and then serves messages until the other thread arrives.
        // A plain blocking wait could lock both threads, since a message sent to a window waits
        // for the thread that owns it.
        at.count_down();
        while (!at.try_wait()) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            std::this_thread::yield();
        }
    };
    // The start values are the failing ones, so a thread that stops early cannot pass by leaving
    // its slots untouched. Each thread writes only its own elements.
    int guarded[2] = {0, 0}, afterOther[2] = {0, 0}, left[2] = {1, 1};
    auto run = [&](int n) {
        // Window, form and combo are all created on this thread, because a window's messages are
        // served only by the thread that made it.
        CWnd window;
        ASSERT_TRUE(window.CreateEx(0, nullptr, u"form", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                    nullptr, nullptr));
        auto form = std::make_unique<xecomtest::ThreadForm>(window.m_hWnd);
        auto combo = std::make_unique<Xe_Combo>();
        combo->InitObject(form.get(), Xe_WString(u"combo"));
        Xe_NamedStrList attributes;
        attributes.AddStr(Xe_WString(u"Editable"), Xe_WString(u"TRUE"), 0);
        attributes.AddStr(Xe_WString(u"Search"), Xe_WString(u"FILTERED"), 0);
        attributes.AddStr(Xe_WString(u"Width"), Xe_WString(u"120"), 0);
        attributes.AddStr(Xe_WString(u"Height"), Xe_WString(u"22"), 0);
        combo->CreateComponent(Xe_WString(u"c"), &attributes, nullptr, 10, 0);
        combo->SetContents(Xe_WString(u"<Contents><Record Code='1' Data='aa'/>"
                                      u"<Record Code='2' Data='ab'/></Contents>"));
        Xe_ComboWin32* w = combo->GetComboWnd();
        ASSERT_NE(nullptr, w);
        w->OpenSearch(Xe_WString(u"a"));
        guarded[n] = Xe_ComboSearchWin32::IsGuarding();
        meet(opened);
        // Only the second thread closes here, while the first one's popup is still open.
        if (n == 1) w->CloseSearch(0);
        meet(firstClosed);
        if (n == 0) {
            // Read after the other thread has closed its popup. A guard shared between threads
            // would already be gone.
            afterOther[0] = Xe_ComboSearchWin32::IsGuarding();
            w->CloseSearch(0);
        }
        left[n] = Xe_ComboSearchWin32::IsGuarding();
        meet(done);
        // The component is ended first, then its object, and the host window last, so nothing
        // outlives the window it stands on.
        combo->DestroyComponent();
        combo.reset();
        window.DestroyWindow();
    };
    std::thread a(run, 0), b(run, 1);
    // Both joins come before the arrays are read, which makes the threads' writes visible here
    // without a lock.
    a.join();
    b.join();
    EXPECT_EQ(1, guarded[0]);
    EXPECT_EQ(1, guarded[1]);
    // The second thread's close left the first thread's guard in place.
    EXPECT_EQ(1, afterOther[0]);
    EXPECT_EQ(0, left[0]);
    EXPECT_EQ(0, left[1]);
    // The fixed font is a setting of the whole process, so it is switched off again for the tests
    // that follow.
    xeport::SetFixedTestFont(false);
}


// With the system theme on, a disabled combo keeps its own background and border colours;
// only the drop button is the theme's.
class ThemedCombo : public ComboOnForm {
protected:
    void SetUp() override {
        // The theme must be in place before the base fixture sets up its form, so that the combo
        // finds it when it is first drawn.
        theme = std::make_unique<ThemeFolder>(true);
        ComboOnForm::SetUp();
    }
    void TearDown() override {
        // The reverse order of SetUp: the form and its windows go first, while the theme they may
        // still use exists.
        ComboOnForm::TearDown();
        theme.reset();
    }
    std::unique_ptr<ThemeFolder> theme;
};

TEST_F(ThemedCombo, ADisabledComboKeepsItsBackgroundAndTheThemeDrawsItsButton) {
    ASSERT_EQ(0, form->Build(Datasets(kFruit) +
                             ListCombo(u"Value='3' Enable='FALSE' BkColor='#0a0b0c' "
                                       u"DisableBkColor='#010203'")));
    const std::string path = theme->Path() + "/UxTheme.so";
    const HMODULE library = GetModuleHandleW(std::u16string(path.begin(), path.end()).c_str());
    ASSERT_NE(nullptr, library) << "the library's theme wrapper did not load the theme";
    ASSERT_EQ(1, FakeThemeCount(library, "active", 1));
    // Counts taken before and after the repaint are compared, so drawing done earlier does not
    // matter; the repaint must add exactly one theme drawing.
    const int draws = FakeThemeCount(library, "draws");
    const std::vector<std::string> calls = Repainted(form->Wnd(u"c1"));
    EXPECT_EQ(draws + 1, FakeThemeCount(library, "draws"));
    const std::vector<std::string> drawn = TextsDrawn(calls);
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(0u, drawn[0].find("DrawTextW \"banana\""));
    // The whole field in the background colour, the text left of the theme's button
    // (its part is 13 wide, doubled while narrower than a scroll bar), no system button.
    const int button = 13 * 2 < GetSystemMetrics(SM_CXVSCROLL) ? 26 : 13;
    // The first call must fill the whole field, with BkColor and not DisableBkColor, although the
    // combo is disabled.
    EXPECT_EQ("FillRect 0 0 150 22 #0a0b0c", calls.at(0));
    EXPECT_NE(std::string::npos,
              drawn[0].find(" 3 3 " + std::to_string(150 - 3 - button) + " 19 "))
        << drawn[0];
    for (const std::string& call : calls)
        EXPECT_NE(0u, call.rfind("DrawFrameControl", 0)) << call;
    // The theme opened for the paint is closed with it.
    EXPECT_EQ(FakeThemeCount(library, "opens"), FakeThemeCount(library, "closes"));
}

} // namespace
