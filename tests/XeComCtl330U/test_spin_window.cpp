// The spin's windows as a user meets them on a form: characters let through or
// swallowed by the range, signs and points, separators kept while typing, the buttons
// and what they fire, the focus loss that clamps and commits, paste, Enter, what is
// recorded, the layout of the buttons, and the windows made anew for a new border.
#include <xeport/editctl.h>
#include <xeport/wingdi.h>

#include <algorithm>

#include "XePlatformLib/Xe_EditBase.h"
#include "spin_fixtures.h"

namespace {

using namespace spintest;

// The literal does not fit a positive int, so the cast makes it the negative code that the form
// reports when a change is refused while an event runs.
constexpr int kBusy = (int)0x83b01030;

// The handlers have empty bodies and so answer nothing, which lets characters and changes through;
// a test that wants a refusal brings its own functions. The tests read the calls back through
// Events(), which leaves the obj argument out.
const std::u16string kCharLog = u"function fnChar(obj, pre, ch, post, lo, hi) {}\n"
                                u"function fnCan(obj, before, now) {}\n"
                                u"function fnChanged(obj, text) {}\n"
                                u"function fnUpDown(obj, before, now, up) {}\n"
                                u"function fnCharChanged(obj, pre, post) {}\n";
// The attributes that tie the spin's events to the functions of kCharLog. The trailing space is
// needed because the tests append further attributes directly behind it.
const std::u16string kLogged = u"OnChar='fnChar' CanChange='fnCan' OnChanged='fnChanged' "
                               u"OnClickUpDown='fnUpDown' OnCharChanged='fnCharChanged' ";

// Characters outside the allowed set are dropped before OnChar is raised, so they leave no event
// behind. An accepted character raises OnChar with the text before and after it, then
// OnCharChanged, and Value follows at once without waiting for the focus to leave.
TEST_F(SpinOnForm, OnlyDigitsSignsPointAndBackspaceAreTyped) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, kLogged + u"Text='12'") + kOther, kCharLog));
    FocusSpin(u"s");
    // Focusing selects the text, so the caret is put at the end; otherwise the typed digit would
    // replace the 12 instead of following it.
    Select(u"s", 2, 2);
    Type(u"a ,e*x");
    EXPECT_EQ("12", Shown(u"s"));
    EXPECT_TRUE(Events("OnChar").empty());
    Type(u"3");
    EXPECT_EQ("123", Shown(u"s"));
    const std::vector<std::string> chars = Events("OnChar");
    ASSERT_EQ(1u, chars.size());
    // rfind with position 0 is a starts-with check: text before 12, character code 51 for "3",
    // text after 123. The last argument is left open.
    EXPECT_EQ(0u, chars[0].rfind("OnChar(12,51,123,1,", 0)) << chars[0];
    EXPECT_EQ(std::vector<std::string>{"OnCharChanged(12,123)"}, Events("OnCharChanged"));
    Type(u"\b");
    EXPECT_EQ("12", Shown(u"s"));
    EXPECT_EQ("12", Prop(u"s", u"Value"));
    // The Backspace key deletes once: its character, not the key as well.
    Key(VK_BACK);
    // One key press takes one digit, 12 to 1. A second deletion for the same press would leave the
    // field empty.
    EXPECT_EQ("1", Shown(u"s"));
    EXPECT_EQ("1", Prop(u"s", u"Value"));
}

// The check is made on the text as it would become: 5 and 50 are within 100, while 500 is not, so
// the last zero is dropped.
TEST_F(SpinOnForm, ADigitThatWouldPassMaxIsSwallowed) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, kLogged + u"Min='1' Max='100'") + kOther, kCharLog));
    FocusSpin(u"s");
    EXPECT_EQ(std::make_pair(0, 1), EditSel(u"s")); // the focus selects all
    Type(u"500");
    EXPECT_EQ("50", Shown(u"s"));
    // Two events for three typed characters: a digit refused by the range does not reach the
    // script.
    EXPECT_EQ(2u, Events("OnChar").size());
}

// Max stops a digit at once but Min cannot, since a number such as 15 has to pass through 1 on its
// way. The text may therefore lie below Min until the focus leaves.
TEST_F(SpinOnForm, AValueBelowMinIsTypedAndClampedWhenTheFocusLeaves) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, kLogged + u"Min='10' Text='20'") + kOther, kCharLog));
    FocusSpin(u"s");
    Type(u"5");
    EXPECT_EQ("5", Shown(u"s"));
    // Value gives the number as typed, still below Min, until the focus loss corrects it.
    EXPECT_EQ("5", Prop(u"s", u"Value"));
    Leave();
    EXPECT_EQ("10", Shown(u"s"));
    EXPECT_EQ("10", Prop(u"s", u"Value"));
    // The commit compares the value from before the editing, 20, with the clamped 10. The 5 in
    // between appears in neither event.
    EXPECT_EQ(std::vector<std::string>{"CanChange(20,10)"}, Events("CanChange"));
    EXPECT_EQ(std::vector<std::string>{"OnChanged(10)"}, Events("OnChanged"));
}

// Each edit is followed by regrouping the digits, and the caret has to stay with its character
// although separators appear or vanish to its left. A separator or a point is stepped over, not
// deleted, by Backspace and Delete.
TEST_F(SpinOnForm, SeparatorsStayInPlaceWhileTyping) {
    const struct {
        const char* what;
        const char16_t* text;
        // Positions in the shown text with its separators, not in the plain text above: in "1,234"
        // the end is 5 and the place behind the comma is 2.
        int start, end;
        const char16_t* typed; // characters; u"\x7f" is the Delete key
        const char* shown;
        // Also counted with separators. Typing 5 behind "1,234" gives "12,345" and caret 6;
        // replacing the "12" of "12,345" by 9 gives "9,345" and caret 2, behind the comma.
        int caret;
    } cases[] = {
        {"a digit at the end", u"1234", 5, 5, u"5", "12,345", 6},
        {"a digit in front", u"1234", 0, 0, u"9", "91,234", 1},
        {"a digit over a selection", u"12345", 0, 2, u"9", "9,345", 2},
        {"backspace at the end", u"12345", 6, 6, u"\b", "1,234", 5},
        {"backspace behind a separator", u"1234", 2, 2, u"\b", "234", 0},
        {"backspace behind the point", u"1234.5", 6, 6, u"\b", "1,234.5", 5},
        {"the Delete key in front", u"1234", 0, 0, u"\x7f", "234", 0},
        {"the Delete key on the point", u"1234.5", 5, 5, u"\x7f", "1,234.5", 5},
        {"a point where there is one", u"1234.5", 0, 0, u".", "1,234.5", 6},
        {"a minus", u"1234", 3, 3, u"-", "-1,234", 4},
        {"a minus again", u"-1234", 6, 6, u"-", "1,234", 5},
        {"a plus", u"-1234", 6, 6, u"+", "1,234", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh form per case keeps the text, caret and events of one case out of the next.
        NewForm();
        // The wide range keeps the limits out of these cases: the default Max of 10000 would
        // refuse 12,345, and a positive Min would refuse the minus.
        ASSERT_EQ(0, form->Build(Spin(u"s", 10,
                                      u"DisplayComma='TRUE' Min='-100000' Max='100000' Text='" +
                                          std::u16string(c.text) + u"'") +
                                 kOther));
        FocusSpin(u"s");
        Select(u"s", c.start, c.end);
        for (const char16_t* p = c.typed; *p; ++p) {
            if (*p == 0x7f)
                Key(VK_DELETE);
            else
                Type(std::u16string(1, *p));
        }
        EXPECT_EQ(c.shown, Shown(u"s"));
        EXPECT_EQ(std::make_pair(c.caret, c.caret), EditSel(u"s"));
        // Value is expected to be the shown text without its commas, so "-1,234" reads back as
        // "-1234"; sign and decimals stay.
        std::string plain = c.shown;
        plain.erase(std::remove(plain.begin(), plain.end(), ','), plain.end());
        EXPECT_EQ(plain, Prop(u"s", u"Value"));
    }
}

// The sign keys act on the whole number wherever the caret stands: a minus toggles, a plus only
// removes a minus. A sign that would take the number below Min is refused, so 5 with Min 1 stays
// 5.
TEST_F(SpinOnForm, PointsAndSignsWithoutSeparators) {
    const struct {
        const char* what;
        const char16_t* text;
        const char16_t* min;
        int caret;
        const char16_t* typed;
        const char* shown;
    } cases[] = {
        {"a point where there is one", u"12.5", u"1", 0, u".", "12.5"},
        {"a first point", u"12", u"1", 2, u".5", "12.5"},
        {"a minus toggles the sign", u"5", u"-100", 1, u"-", "-5"},
        {"a minus twice", u"5", u"-100", 1, u"--", "5"},
        {"a plus takes the minus away", u"5", u"-100", 1, u"-+", "5"},
        {"a plus without a minus", u"5", u"-100", 1, u"+", "5"},
        {"a minus below Min", u"5", u"1", 1, u"-", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewForm();
        ASSERT_EQ(0, form->Build(Spin(u"s", 10,
                                      u"Min='" + std::u16string(c.min) +
                                          u"' Text='" + std::u16string(c.text) + u"'") +
                                 kOther));
        FocusSpin(u"s");
        // The caret matters for the points: a first point goes in at the caret, so it stands
        // behind the 12 there to give 12.5.
        Select(u"s", c.caret, c.caret);
        Type(c.typed);
        EXPECT_EQ(c.shown, Shown(u"s"));
    }
    // The point only moves the caret behind the one there is.
    NewForm();
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"Text='12.5'") + kOther));
    FocusSpin(u"s");
    Select(u"s", 0, 0);
    Type(u".");
    // The point of "12.5" is at index 2, so behind it is 3, with nothing selected.
    EXPECT_EQ(std::make_pair(3, 3), EditSel(u"s"));
}

// Both false and 0 refuse, and no answer at all accepts. The codes 50 and 51 are "2" and "3",
// while 46 is the code OnChar gets for the Delete key.
TEST_F(SpinOnForm, OnCharAnsweringFalseOrZeroCancelsTheCharacter) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"Text='1' OnChar='fnChar'") + kOther,
                             u"function fnChar(obj, pre, ch, post, lo, hi) {\n"
                             u"  if (ch == 50) return false;\n"
                             u"  if (ch == 51) return 0;\n"
                             u"  if (ch == 46) return 0;\n"
                             u"}"));
    FocusSpin(u"s");
    Select(u"s", 1, 1);
    Type(u"2345");
    // Starting from 1, the 2 and the 3 are refused and the 4 and the 5 go in behind it.
    EXPECT_EQ("145", Shown(u"s"));
    Select(u"s", 0, 0);
    Key(VK_DELETE);
    EXPECT_EQ("145", Shown(u"s"));
    const std::vector<std::string> chars = Events("OnChar");
    // Refused input raises OnChar as well: four typed characters and the Delete key make five.
    ASSERT_EQ(5u, chars.size());
    // The third argument is the text as it would be after the deletion, 45, although the refusal
    // keeps 145.
    EXPECT_EQ(0u, chars[4].rfind("OnChar(145,46,45,", 0)) << chars[4];
}

// A press changes the value and fires OnClickUpDown at once, but CanChange and OnChanged wait for
// the focus to leave. Going from 9998 up to 10000 and back to 9999 is then one change.
TEST_F(SpinOnForm, TheButtonsStepWithinTheRangeAndOnlyTheFocusLossCommits) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, kLogged + u"Text='9998'") + kOther, kCharLog));
    Press(u"s", true);
    EXPECT_EQ(form->Wnd(u"s"), GetParent(GetFocus())); // the press gave the edit the focus
    Press(u"s", true);
    Press(u"s", true); // at Max: the value stays, the event still fires
    Press(u"s", false);
    EXPECT_EQ("9999", Shown(u"s"));
    // Arguments are the value before, the value after and 1 for up or 0 for down. The third press
    // finds the value at Max, so before and after are equal.
    EXPECT_EQ(std::vector<std::string>({"OnClickUpDown(9998,9999,1)",
                                        "OnClickUpDown(9999,10000,1)",
                                        "OnClickUpDown(10000,10000,1)",
                                        "OnClickUpDown(10000,9999,0)"}),
              Events("OnClickUpDown"));
    EXPECT_TRUE(Events("CanChange").empty());
    EXPECT_TRUE(Events("OnChanged").empty());
    Leave();
    // The value from before the first press is compared with the final one; the 10000 in between
    // is not reported.
    EXPECT_EQ(std::vector<std::string>{"CanChange(9998,9999)"}, Events("CanChange"));
    EXPECT_EQ(std::vector<std::string>{"OnChanged(9999)"}, Events("OnChanged"));
}

TEST_F(SpinOnForm, TheButtonsStepByIncrementInItsFormat) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"Text='1' Increment='0.25' DisplayComma='1' "
                                            u"Max='100000' Min='-5'") +
                             kOther));
    EXPECT_EQ("1.00", Shown(u"s"));
    Press(u"s", true);
    EXPECT_EQ("1.25", Shown(u"s"));
    ASSERT_EQ(0, Put(u"s", u"Value", u"99999.75"));
    Press(u"s", true);
    // 99999.75 plus 0.25 lands exactly on Max, which is allowed. The decimals stay although they
    // are zero, and Value has them too, without the comma.
    EXPECT_EQ("100,000.00", Shown(u"s"));
    EXPECT_EQ("100000.00", Prop(u"s", u"Value"));
}

// A paste is cut to its whole part and limited to the range instead of being refused: 12.5 gives
// 12 and 99999 gives 10000. Text that holds no number leaves the spin as it was.
TEST_F(SpinOnForm, APasteIsReadAsAWholeNumberInTheRange) {
    const struct {
        const char* what;
        UINT format;
        // The Unicode rows spell out UTF-16 with the low byte first. An octal escape takes at most
        // three digits, so "\0002" is a zero byte followed by the character 2.
        const char* bytes;
        // The size in bytes has to be given because the data contains zero bytes. It is also what
        // ends the text in the row without a terminator.
        size_t size;
        const char* shown;
    } cases[] = {
        {"decimals", CF_UNICODETEXT, "1\0002\000.\0005\000\0\0", 10, "12"},
        {"past Max", CF_UNICODETEXT, "9\0009\0009\0009\0009\000\0\0", 12, "10000"},
        {"no number", CF_UNICODETEXT, "x\000\0\0", 4, "1"},
        {"8-bit text", CF_TEXT, "42", 3, "42"},
        {"no terminator", CF_TEXT, "77", 2, "77"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewForm();
        // The default spin shows 1 and has a Max of 10000; the rows "no number" and "past Max"
        // rest on these values.
        ASSERT_EQ(0, form->Build(Spin(u"s", 10) + kOther));
        FocusSpin(u"s");
        PutOnClipboard(c.format, c.bytes, c.size);
        SendMessageW(EditOf(u"s"), WM_PASTE, 0, 0);
        Pump();
        EXPECT_EQ(c.shown, Shown(u"s"));
        EXPECT_EQ(c.shown, Prop(u"s", u"Value"));
    }
    // A read-only spin takes no paste and no typing; its buttons are off.
    NewForm();
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"Readonly='TRUE' Text='5'") + kOther));
    FocusSpin(u"s");
    PutText(u"12");
    SendMessageW(EditOf(u"s"), WM_PASTE, 0, 0);
    Type(u"7");
    EXPECT_EQ("5", Shown(u"s"));
    // Readonly disables the button window, so the value cannot be stepped by mouse either. Setting
    // it back to FALSE enables the buttons without building the spin again.
    EXPECT_FALSE(IsWindowEnabled(ButtonsOf(u"s")));
    ASSERT_EQ(0, Put(u"s", u"Readonly", u"FALSE"));
    EXPECT_TRUE(IsWindowEnabled(ButtonsOf(u"s")));
}

// One press of Enter must give one OnKeyDown, with key code 13, and not a second one on another
// path through the form.
TEST_F(SpinOnForm, EnterReachesTheKeyRulesOnce) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"OnKeyDown='fnKey'") + kOther,
                             u"function fnKey(obj, key, shift, ctrl, alt, lo, hi) {}"));
    FocusSpin(u"s");
    Key(VK_RETURN);
    const std::vector<std::string> keys = Events("OnKeyDown");
    ASSERT_EQ(1u, keys.size());
    EXPECT_EQ(0u, keys[0].rfind("OnKeyDown(13,", 0)) << keys[0];
}

TEST_F(SpinOnForm, UserActionsAreRecorded) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"Text='5'") + kOther));
    FocusSpin(u"s");
    // Recording starts after the focus has been set, so that step is not part of the list.
    global->recording = 1;
    Select(u"s", 1, 1);
    Type(u"1");
    Key(VK_LEFT);
    Press(u"s", true);
    Press(u"s", false);
    global->recording = 0;
    std::vector<std::string> kept;
    // Other records may be made along the way, so the three kinds under test are picked out and
    // compared in order.
    for (const std::string& r : global->recorded)
        if ((r.rfind("Spin", 0) == 0 || r.rfind("Char", 0) == 0 || r.rfind("OnKeyDown", 0) == 0) &&
            r.rfind("OnKeyDown[231,", 0) != 0) // the packet key of an injected character
            kept.push_back(r);
    // 49 is the character "1" and 37 is VK_LEFT. The button presses are recorded as spin steps,
    // without a value.
    EXPECT_EQ(std::vector<std::string>({"Char[49]", "OnKeyDown[37,0]", "SpinUp[]", "SpinDown[]"}),
              kept);
}

// The buttons keep a width of 16 and the edit gets the rest: 104 + 16 = 120. With LEFT the edit
// starts at 16, so the two meet without gap or overlap.
TEST_F(SpinOnForm, TheButtonsStandOnTheChosenSideAtTheirOwnWidth) {
    const struct {
        const char16_t* align;
        RECT edit, buttons;
    } cases[] = {
        {u"RIGHT", {0, 0, 104, 22}, {104, 0, 120, 22}},
        {u"LEFT", {16, 0, 120, 22}, {0, 0, 16, 22}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.align));
        NewForm();
        ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"Align='" + std::u16string(c.align) + u"'")));
        RECT e = InParent(EditOf(u"s")), b = InParent(ButtonsOf(u"s"));
        EXPECT_TRUE(EqualRect(&e, &c.edit));
        EXPECT_TRUE(EqualRect(&b, &c.buttons));
    }
    // Changing the side makes the buttons anew there.
    ASSERT_EQ(0, Put(u"s", u"Align", u"RIGHT"));
    // The loop ended with LEFT, so this is a change on a living spin. Both windows are looked up
    // again because the former button handle no longer counts.
    RECT e = InParent(EditOf(u"s")), b = InParent(ButtonsOf(u"s"));
    EXPECT_TRUE(EqualRect(&e, &cases[0].edit));
    EXPECT_TRUE(EqualRect(&b, &cases[0].buttons));
}

// A new border means new windows, which would take away the window whose message is still being
// handled. The assignment is refused and reported, and the event carries on normally.
TEST_F(SpinOnForm, BorderIsRefusedWhileAnEventOfTheSpinRuns) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"OnChar='fnChar' OnClickUpDown='fnUp' Text='1'") +
                                 kOther,
                             u"function fnChar(obj, pre, ch, post, lo, hi) {\n"
                             u"  obj.Border = \"FLAT\";\n"
                             u"}\n"
                             u"function fnUp(obj, before, now, up) {\n"
                             u"  obj.Border = \"NONE\";\n"
                             u"}"));
    // The handles are taken before any event so that the comparison below can show that no window
    // was replaced.
    const HWND edit = EditOf(u"s"), buttons = ButtonsOf(u"s");
    FocusSpin(u"s");
    Select(u"s", 1, 1);
    // Clearing the codes makes the count below cover just the two refusals, one from each handler.
    form->codes.clear();
    Type(u"2");
    Press(u"s", true);
    // The windows the handlers ran in live on, and the value went on as typed.
    EXPECT_EQ(edit, EditOf(u"s"));
    EXPECT_EQ(buttons, ButtonsOf(u"s"));
    // The 2 typed behind 1 gives 12, and the press up gives 13; neither refused assignment held up
    // its event.
    EXPECT_EQ("13", Shown(u"s"));
    EXPECT_EQ("SUNKEN", Prop(u"s", u"Border"));
    EXPECT_EQ(2, form->Reported(kBusy));
}

// Border styles are set when a window is made, so a change at run time replaces the windows. Text,
// visibility and typing must carry over, while handles and control ids do not.
TEST_F(SpinOnForm, ANewBorderMakesTheWindowsAnewUnderTheNextControlId) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"Text='42' ToolTipText='tip'") + kOther));
    const HWND before = form->Wnd(u"s");
    const int firstId = GetDlgCtrlID(before);
    ASSERT_EQ(0, Put(u"s", u"Border", u"FLAT"));
    // The handle has to be fetched again after a Border change; the earlier one names a destroyed
    // window.
    const HWND after = form->Wnd(u"s");
    ASSERT_NE(nullptr, after);
    EXPECT_FALSE(IsWindow(before));
    EXPECT_EQ(firstId + 2, GetDlgCtrlID(after)); // the edit "other" took the id between
    EXPECT_TRUE(GetWindowLongW(EditOf(u"s"), GWL_STYLE) & WS_BORDER);
    EXPECT_TRUE(IsWindowVisible(after));
    EXPECT_EQ("42", Shown(u"s"));
    EXPECT_EQ("FLAT", Prop(u"s", u"Border"));
    // Hidden, it stays hidden; the next new windows take the next id.
    ASSERT_EQ(0, Put(u"s", u"Visible", u"FALSE"));
    ASSERT_EQ(0, Put(u"s", u"Border", u"RAISED"));
    EXPECT_FALSE(IsWindowVisible(form->Wnd(u"s")));
    EXPECT_EQ(firstId + 3, GetDlgCtrlID(form->Wnd(u"s")));
    EXPECT_TRUE(GetWindowLongW(EditOf(u"s"), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
    // Typing still works in the new windows.
    ASSERT_EQ(0, Put(u"s", u"Visible", u"TRUE"));
    // Gaining the focus selects the 42, so the 7 replaces it. This shows that the new windows
    // handle focus and characters as the first ones did.
    FocusSpin(u"s");
    Type(u"7");
    EXPECT_EQ("7", Shown(u"s"));
}

// The selection is carried by its characters and not by its positions. Regrouping 12345 puts a
// comma before the "5", so 4 to 5 becomes 5 to 6. Both paths that regroup the text, the focus loss
// and the apply, must do this.
TEST_F(SpinOnForm, TheSelectionKeepsItsCharactersWhenSeparatorsAreMadeAnew) {
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply ? "apply-data" : "focus loss");
        NewForm();
        // Max is raised because the default of 10000 would clamp 12345 when the focus leaves.
        ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"DisplayComma='TRUE' Max='100000'") + kOther));
        FocusSpin(u"s");
        // A text put into the window from outside, without its separators.
        SetWindowTextW(EditOf(u"s"), u"12345");
        Select(u"s", 4, 5); // the "5"
        if (apply)
            ASSERT_EQ(0, Apply(u"s"));
        else
            Leave();
        EXPECT_EQ("12,345", Shown(u"s"));
        EXPECT_EQ("12345", Prop(u"s", u"Value"));
        EXPECT_EQ(std::make_pair(5, 6), EditSel(u"s"));
    }
}

TEST_F(SpinOnForm, EnableAndVisibleReachBothChildren) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10) + kOther));
    ASSERT_EQ(0, Put(u"s", u"Enable", u"FALSE"));
    EXPECT_FALSE(IsWindowEnabled(EditOf(u"s")));
    EXPECT_FALSE(IsWindowEnabled(ButtonsOf(u"s")));
    ASSERT_EQ(0, Put(u"s", u"Enable", u"TRUE"));
    EXPECT_TRUE(IsWindowEnabled(EditOf(u"s")));
    EXPECT_TRUE(IsWindowEnabled(ButtonsOf(u"s")));
    ASSERT_EQ(0, Put(u"s", u"Visible", u"FALSE"));
    EXPECT_FALSE(IsWindowVisible(EditOf(u"s")));
    // IsWindowVisible is also false when a parent is hidden, so the style bit is read to show that
    // the button window itself was hidden.
    EXPECT_FALSE(GetWindowLongW(ButtonsOf(u"s"), GWL_STYLE) & WS_VISIBLE);
    ASSERT_EQ(0, Put(u"s", u"Visible", u"TRUE"));
    EXPECT_TRUE(IsWindowVisible(EditOf(u"s")));
    EXPECT_TRUE(IsWindowVisible(ButtonsOf(u"s")));
}

// Normally a focus gain selects the whole text and a click sets the caret. A selection set by
// script while the focus was elsewhere must win over both, but for that one focus gain.
TEST_F(SpinOnForm, AScriptSelectionBeforeTheFocusSurvivesTheClickThatGivesIt) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"Text='12345' OnClick='fnClick'") + kOther,
                             u"function fnClick(obj) {}\n"
                             u"function pick() { s.SetSel(1, 3); }"));
    // The focus has to start elsewhere, so that the script sets its selection in an unfocused edit
    // and the click is what brings the focus.
    Focus(u"other");
    Xe_Variant result;
    ASSERT_EQ(0, form->GetScriptFuncValue(Xe_WString(u"pick"), nullptr, result));
    POINT p{20, 8};
    ClientToScreen(EditOf(u"s"), &p);
    xeport::InputMouseMove(p.x, p.y);
    // False presses the button and true releases it; the two together make the one OnClick
    // expected below.
    xeport::InputMouseButton(VK_LBUTTON, false);
    xeport::InputMouseButton(VK_LBUTTON, true);
    Pump();
    ASSERT_EQ(EditOf(u"s"), GetFocus());
    EXPECT_EQ(std::make_pair(1, 3), EditSel(u"s"));
    EXPECT_EQ(1u, Events("OnClick").size());
    // The next focus gain selects all again.
    Leave();
    FocusSpin(u"s");
    EXPECT_EQ(std::make_pair(0, 5), EditSel(u"s"));
}

// A handler may end the spin itself: the window it runs in outlives the message.
TEST_F(SpinOnForm, ASpinDestroyedByItsOwnEventLeavesNothingBehind) {
    const struct {
        const char* event;
        // Several events share one action, since leaving the focus raises CanChange, OnKillFocus
        // and OnChanged in turn. Every row destroys the spin at a different point of the handling.
        int action; // 0 a character, 1 an up press, 2 the focus leaving, 3 a key
    } cases[] = {
        {"OnChar", 0}, {"OnCharChanged", 0}, {"OnClickUpDown", 1},
        {"OnFocus", 1}, {"CanChange", 2},    {"OnKillFocus", 2},
        {"OnChanged", 2}, {"OnKeyDown", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        NewForm();
        ASSERT_EQ(0, form->Build(Spin(u"s", 10, kLogged +
                                                    u"OnFocus='fnFocus' OnKillFocus='fnKill' "
                                                    u"OnKeyDown='fnKey'") +
                                     kOther,
                                 kCharLog + u"function fnFocus(obj) {}\n"
                                            u"function fnKill(obj) {}\n"
                                            u"function fnKey(obj, k, s, c, a, lo, hi) {}\n"));
        // A press brings the focus by itself. Focusing beforehand would raise OnFocus before the
        // hook below is set, and the OnFocus row would miss it.
        if (c.action != 1) FocusSpin(u"s");
        const std::string wanted = std::string(c.event) + "(";
        bool destroyed = false;
        // Destroys the spin from inside the named event, once: events that still arrive afterwards
        // pass through the flag. The names are compared whole, so OnChar does not match
        // OnCharChanged.
        form->onEvent = [&](XE_SENDMSG& m) {
            if (destroyed || U8(m.strEventName) + "(" != wanted) return;
            destroyed = true;
            form->DestroyComponent(Xe_WString(u"s"));
        };
        switch (c.action) {
        case 0:
            Type(u"5");
            break;
        case 1:
            Press(u"s", true);
            break;
        case 2:
            // A digit is typed first because CanChange and OnChanged need a changed value to
            // commit.
            Type(u"5");
            Leave();
            break;
        case 3:
            Key(VK_LEFT);
            break;
        }
        // Messages still queued for the destroyed windows are handled here, while the hook is in
        // place.
        Pump();
        // The hook refers to locals of this pass, so it must be removed before they go out of
        // scope.
        form->onEvent = nullptr;
        // Without this check a row whose event did not fire would pass untested.
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(nullptr, form->Part(u"s"));
    }
}

// The edit window asks for its colours by message. The text, background and shadow codes get the
// component's colours, an unknown code gets 0, and the code for drawing a border gets 0 so that
// the border is not drawn twice.
TEST_F(SpinOnForm, TheColourQueryAnswersTheComponentsColoursAndLeavesTheBorderToTheSpin) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"Color='#FF0000' BKColor='#0000FF' "
                                            u"ShadowColor='#00FF00' Border='FLAT'")));
    const HWND edit = EditOf(u"s");
    const struct {
        WPARAM code;
        // A COLORREF keeps red in its lowest byte, so '#FF0000' from the document must come back
        // as RGB(255, 0, 0) and not as the same digits read as a number.
        LRESULT answer;
    } cases[] = {
        {0x11, RGB(255, 0, 0)}, {0x12, RGB(255, 0, 0)}, {0x21, RGB(0, 0, 255)},
        {0x22, RGB(0, 0, 255)}, {0x32, RGB(0, 255, 0)},
        {0x30, 0}, // no border from the base: the spin draws its own
        {0x31, 1}, // the border style number, FLAT
        {0x99, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, SendMessageW(edit, XEEM_CTLCOLOR, c.code, 0)) << std::hex << c.code;
}

// The edit and the buttons are registered with the tooltip separately. When a new border replaces
// them, the old entries must go and the new ones come, which leaves the count unchanged and the
// text in place.
TEST_F(SpinOnForm, TheToolTipFollowsTheChildrenThroughANewBorder) {
    ASSERT_EQ(0, form->Build(Spin(u"s", 10, u"ToolTipText='tip'") + kOther));
    const int tools = ToolCount();
    EXPECT_EQ("tip", ToolText(EditOf(u"s")));
    EXPECT_EQ("tip", ToolText(ButtonsOf(u"s")));
    ASSERT_EQ(0, Put(u"s", u"Border", u"FLAT"));
    EXPECT_EQ(tools, ToolCount());
    EXPECT_EQ("tip", ToolText(EditOf(u"s")));
    EXPECT_EQ("tip", ToolText(ButtonsOf(u"s")));
    ASSERT_EQ(0, Put(u"s", u"ToolTipText", u"other"));
    EXPECT_EQ("other", ToolText(EditOf(u"s")));
    EXPECT_EQ("other", ToolText(ButtonsOf(u"s")));
    ASSERT_EQ(0, Put(u"s", u"ToolTipText", u""));
    EXPECT_EQ("", ToolText(EditOf(u"s")));
    EXPECT_EQ("", ToolText(ButtonsOf(u"s")));
    form->Part(u"s")->DestroyComponent();
    // Destroying the spin takes its entries out even though its text is already empty.
    EXPECT_EQ(0, ToolCount());
}

} // namespace
