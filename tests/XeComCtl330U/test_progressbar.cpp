// Progress bars of form documents: the settings that reach the progress control, the
// control remade for a new direction, the colours that follow the form, what they save,
// and the events of a click and of the focus.
#include <xeport/commctrl.h>
#include <xeport/user.h>

#include "components/XeProgressBar/Xe_ProgressBar.h"
#include "button_fixtures.h"

namespace {

using namespace buttontest;

// Every bar has the same place and size, 200 by 20 at (10, 10); tests differ in the extra
// attributes.
std::u16string Bar(const char16_t* id, const std::u16string& extra = u"") {
    return Element(u"XeProgressBar", id, 10, 10, 200, 20, extra);
}

class ProgressBarTest : public ButtonOnForm {
protected:
    // This asks the control itself, so a test can tell a value that reached it from one the
    // component merely stored.
    LRESULT Ask(const WCHAR* id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(form->Wnd(id), message, wParam, lParam);
    }
    std::pair<int, int> Range(const WCHAR* id) {
        // With FALSE the message returns the upper limit alone; both limits come through the
        // structure.
        PBRANGE range{};
        Ask(id, PBM_GETRANGE, FALSE, (LPARAM)&range);
        return {range.iLow, range.iHigh};
    }
    Xe_Variant Call(const WCHAR* id, const WCHAR* method) {
        Xe_Variant result;
        form->Part(id)->CallMethod(Xe_WString(method), nullptr, result);
        return result;
    }
};

TEST_F(ProgressBarTest, SettingsReachTheControlAndAStepOf0Is10) {
    // The step of 0 becomes 10, so StepIt moves 20 to 30. A step of -3 then moves it back to 27.
    ASSERT_EQ(0, form->Build(Bar(u"p1", u"Min='5' Max='50' Pos='20' Step='0'")));
    EXPECT_EQ(std::make_pair(5, 50), Range(u"p1"));
    EXPECT_EQ(20, Ask(u"p1", PBM_GETPOS));
    EXPECT_EQ("10", Prop(u"p1", u"Step"));
    EXPECT_EQ(10, Ask(u"p1", PBM_GETSTEP));
    Call(u"p1", u"StepIt");
    EXPECT_EQ("30", Prop(u"p1", u"Pos"));
    ASSERT_EQ(0, Put(u"p1", u"Step", u"-3"));
    Call(u"p1", u"StepIt");
    EXPECT_EQ("27", Prop(u"p1", u"Pos"));
    // Set after the start, each value goes to the control at once; the range is not
    // checked.
    ASSERT_EQ(0, Put(u"p1", u"Min", u"60"));
    EXPECT_EQ(std::make_pair(60, 50), Range(u"p1"));
    // The lower limit goes back to 0 first, so that the positions below are tested against a range
    // of 0 to 50. The control cuts 500 to 50.
    ASSERT_EQ(0, Put(u"p1", u"Min", u"0"));
    ASSERT_EQ(0, Put(u"p1", u"Pos", u"45"));
    EXPECT_EQ(45, Ask(u"p1", PBM_GETPOS));
    // The position read is the control's.
    ASSERT_EQ(0, Put(u"p1", u"Pos", u"500"));
    EXPECT_EQ("50", Prop(u"p1", u"Pos"));
}

TEST_F(ProgressBarTest, ThePositionReadBeforeTheControlExistsIs0) {
    Xe_ProgressBar bar;
    // Setting succeeds without a window, but reading does not give the 5 back. The read also
    // overwrites the stored value, so nothing is left to save.
    ASSERT_EQ(0, bar.SetProperty(Xe_WString(u"Pos"), nullptr, Xe_Variant(u"5")));
    Xe_Variant pos;
    ASSERT_EQ(0, bar.GetProperty(Xe_WString(u"Pos"), nullptr, pos));
    EXPECT_EQ("0", Text(pos));
    // And the stored position is 0 from then on.
    EXPECT_EQ(0u, Saved(&bar).count("Pos"));
}

TEST_F(ProgressBarTest, OriginMakesTheControlAgainInTheNewDirection) {
    ASSERT_EQ(0, form->Build(Bar(u"p1", u"Origin='vertical' Smooth='FALSE' Pos='30'")));
    HWND first = form->Wnd(u"p1");
    const int id = GetDlgCtrlID(first);
    DWORD style = (DWORD)GetWindowLongW(first, GWL_STYLE);
    EXPECT_NE(0u, style & PBS_VERTICAL);
    EXPECT_EQ(0u, style & PBS_SMOOTH);
    // The change of direction destroys the first window, so its handle must be fetched again. The
    // new control keeps the id, the visibility and the position of 30.
    ASSERT_EQ(0, Put(u"p1", u"Origin", u"Horizontal"));
    HWND second = form->Wnd(u"p1");
    EXPECT_FALSE(IsWindow(first));
    ASSERT_TRUE(IsWindow(second));
    style = (DWORD)GetWindowLongW(second, GWL_STYLE);
    EXPECT_EQ(0u, style & PBS_VERTICAL);
    EXPECT_EQ(id, GetDlgCtrlID(second));
    EXPECT_TRUE(IsWindowVisible(second));
    EXPECT_EQ(30, Ask(u"p1", PBM_GETPOS));
    // Smooth, in contrast, changes the style of the existing control: the same handle shows it.
    ASSERT_EQ(0, Put(u"p1", u"Smooth", u"TRUE"));
    EXPECT_NE(0, GetWindowLongW(second, GWL_STYLE) & PBS_SMOOTH);
    EXPECT_EQ("1", Prop(u"p1", u"Smooth"));
}

TEST_F(ProgressBarTest, AClickAndTheFocusRaiseTheBarsOwnEvents) {
    ASSERT_EQ(0, form->Build(Bar(u"p1", u"OnClick='fnClick' OnFocus='fnIn' OnKillFocus='fnOut'") +
                                 Element(u"XeButton", u"b1", 10, 60, 80, 24),
                             u"function fnClick(obj) {}\nfunction fnIn(obj) {}\n"
                             u"function fnOut(obj) {}"));
    // Recording is on for the click alone, so the focus changes below do not add to the global
    // record.
    global->recording = 1;
    Click(u"p1", 20, 5);
    global->recording = 0;
    EXPECT_EQ(std::vector<std::string>{"OnClick()"}, form->events);
    EXPECT_EQ(std::vector<std::string>{"Click[]"}, global->recorded);
    form->events.clear();
    Focus(u"p1");
    // Moving the focus to the button is what takes it from the bar and raises OnKillFocus.
    Focus(u"b1");
    EXPECT_EQ((std::vector<std::string>{"OnFocus()", "OnKillFocus()"}), form->events);
}

// The form's style, window and highlight colours reach the bar only where its own
// colours are unset.
TEST_F(ProgressBarTest, TheFormsColoursReplaceOnlyTheBarsUnsetColours) {
    // A BarColor of -1 counts as unset, while BkColor is the bar's own. The form's highlight
    // colour can therefore replace the first and its window colour must not replace the second.
    ASSERT_EQ(0, form->Build(Bar(u"p1", u"BarColor='-1' BkColor='#ff0000'")));
    EXPECT_EQ((LRESULT)RGB(255, 0, 0), Ask(u"p1", PBM_GETBKCOLOR));
    ASSERT_EQ(0, form->set_HilightColor(nullptr, Xe_Variant(u"#00ff00")));
    ASSERT_EQ(0, form->set_WindowColor(nullptr, Xe_Variant(u"#0000ff")));
    // The form's colours are handed on by this notification; setting them on the form comes first.
    form->OnAmbientPropertyChange(Xe_WString(u"Style"), 1, nullptr, Xe_Variant());
    EXPECT_EQ((LRESULT)RGB(0, 255, 0), Ask(u"p1", PBM_GETBARCOLOR));
    EXPECT_EQ((LRESULT)RGB(255, 0, 0), Ask(u"p1", PBM_GETBKCOLOR));
    // Its own colours go to the control as they are set.
    ASSERT_EQ(0, Put(u"p1", u"BarColor", u"#102030"));
    EXPECT_EQ((LRESULT)RGB(0x10, 0x20, 0x30), Ask(u"p1", PBM_GETBARCOLOR));
    EXPECT_EQ("#102030", Prop(u"p1", u"BarColor"));
}

TEST_F(ProgressBarTest, SavesEveryRangeAndPositionThatWouldNotReloadAsItWas) {
    struct Case {
        const char16_t* attributes;
        // The text <absent> stands for an attribute that was not saved. Min and Pos are left out
        // at 0, but Max is written even at 100, and a Max of 0 is written too.
        const char* min;
        const char* max;
        const char* pos;
    } cases[] = {
        {u"", "<absent>", "100", "<absent>"},
        {u"Min='-50' Max='0' Pos='-5'", "-50", "0", "-5"},
        {u"Min='3' Max='300' Pos='7'", "3", "300", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.attributes));
        // Each case gets a fresh form, as they all use the id p1.
        NewForm();
        ASSERT_EQ(0, form->Build(Bar(u"p1", c.attributes)));
        EXPECT_EQ(c.min, SavedAs(u"p1", "Min"));
        EXPECT_EQ(c.max, SavedAs(u"p1", "Max"));
        EXPECT_EQ(c.pos, SavedAs(u"p1", "Pos"));
        EXPECT_EQ("10", SavedAs(u"p1", "Step"));
        EXPECT_EQ("Horizontal", SavedAs(u"p1", "Origin"));
        EXPECT_EQ("<absent>", SavedAs(u"p1", "Smooth"));
        EXPECT_EQ("<absent>", SavedAs(u"p1", "BarColor"));
        EXPECT_EQ("<absent>", SavedAs(u"p1", "BkColor"));
        EXPECT_EQ("<absent>", SavedAs(u"p1", "HilightColor"));
        EXPECT_EQ("<absent>", SavedAs(u"p1", "WindowColor"));
    }
    NewForm();
    ASSERT_EQ(0, form->Build(Bar(u"p1", u"Smooth='FALSE' BarColor='red' BkColor='expr:\"#000000\"' "
                                        u"Origin='Vertical'")));
    // Values set in the document are saved as they were written: red stays a name and the
    // expression stays an expression, not its result.
    EXPECT_EQ("FALSE", SavedAs(u"p1", "Smooth"));
    EXPECT_EQ("red", SavedAs(u"p1", "BarColor"));
    EXPECT_EQ("expr:\"#000000\"", SavedAs(u"p1", "BkColor"));
    EXPECT_EQ("Vertical", SavedAs(u"p1", "Origin"));
}

TEST_F(ProgressBarTest, AHandlerDestroyingItsBarEndsTheHandlingThere) {
    ASSERT_EQ(0, form->Build(Bar(u"p1", u"OnClick='fnGone'"),
                             u"function fnGone(obj) { Destroy(\"p1\"); }"));
    // The handle is taken before the click, because the handler destroys the bar while its own
    // click is still being handled. Click has to come back normally, with both the component and
    // its window gone.
    HWND hwnd = form->Wnd(u"p1");
    Click(u"p1", 20, 5);
    EXPECT_EQ(nullptr, form->Part(u"p1"));
    EXPECT_FALSE(IsWindow(hwnd));
}

} // namespace
