// The edit window as a user meets it on a form: selection on focus, skipping to the
// next field, the script events of characters and keys with what their answers
// cancel, compositions left open, Enter and the default component, the context menu,
// the colours the window answers, its flat border and the actions it records.
#include <xeport/editctl.h>
#include <xeport/menu.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "components/XeEdit/Xe_Edit.h"
#include "components/XeEdit/Xe_EditWin32.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "edit_fixtures.h"

namespace {

using namespace edittest;

// One text column and one record, so an edit bound to ds and name starts with alpha, and Cell
// shows what a commit wrote.
const std::u16string kDataset =
    u"<Datasets><Dataset Id='ds'><Contents><colinfo id='name' type='STRING' size='20'/>"
    u"<record><name>alpha</name></record></Contents></Dataset></Datasets>";

// The extra text is pasted into the tag unchanged, so it must be complete name='value' pairs. The
// unnamed namespace keeps this function apart from others of the same name in the test program.
std::u16string Edit(const char16_t* id, int top, const std::u16string& extra = u"") {
    const std::string at = std::to_string(top);
    return u"<XeEdit Id='" + std::u16string(id) + u"' Left='10' Top='" +
           std::u16string(at.begin(), at.end()) + u"' Width='200' Height='22' " + extra + u"/>";
}

// AutoSelect acts on the gain of the focus, whether by Tab or by mouse. The first click therefore
// selects all five characters, and only a click on the already focused edit places the caret.
TEST_F(EditOnForm, AutoSelectSelectsAllOnTabAndOnAClickUntilTheSecondClick) {
    ASSERT_EQ(0, form->Build(Edit(u"e0", 10) + Edit(u"e1", 40, u"Text='hello' AutoSelect='TRUE'")));
    Focus(u"e0");
    Key(VK_TAB);
    ASSERT_EQ(form->Wnd(u"e1"), GetFocus());
    EXPECT_EQ(std::make_pair(0, 5), Sel(u"e1"));

    // The focus goes back to e0 so that the next click is again the first one on an unfocused
    // edit.
    Focus(u"e0");
    Click(u"e1", 20, 8);
    ASSERT_EQ(form->Wnd(u"e1"), GetFocus());
    EXPECT_EQ(std::make_pair(0, 5), Sel(u"e1"));
    Click(u"e1", 20, 8);
    const auto caret = Sel(u"e1");
    // Equal ends mean an empty selection. The position is only required to be above 0, because the
    // exact character under x 20 depends on the font.
    EXPECT_EQ(caret.first, caret.second);
    EXPECT_GT(caret.first, 0);
}

TEST_F(EditOnForm, AScriptSelectionBeforeTheFocusSurvivesIt) {
    ASSERT_EQ(0, form->Build(Edit(u"e0", 10) + Edit(u"e1", 40, u"Text='hello' AutoSelect='TRUE'"),
                             u"function pick() { e1.SetSel(1, 3); }"));
    Focus(u"e0");
    // The selection is made by a script while e1 is unfocused, and it must outweigh AutoSelect at
    // the next focus gain, but only at that one.
    Xe_Variant result;
    ASSERT_EQ(0, form->GetScriptFuncValue(Xe_WString(u"pick"), nullptr, result));
    Click(u"e1", 60, 8); // a click of an unfocused edit only gives it the focus
    ASSERT_EQ(form->Wnd(u"e1"), GetFocus());
    EXPECT_EQ(std::make_pair(1, 3), Sel(u"e1"));
    // The next focus gain selects all again.
    Focus(u"e0");
    Key(VK_TAB);
    EXPECT_EQ(std::make_pair(0, 5), Sel(u"e1"));
}

// The move waits for the key release. If it came with the press, the release of the same key would
// arrive at the next field.
TEST_F(EditOnForm, AutoSkipMovesOnWhenTheKeyOfTheLastCharacterIsReleased) {
    ASSERT_EQ(0, form->Build(Edit(u"e1", 10, u"AutoSkip='TRUE' MaxLength='3'") + Edit(u"e2", 40)));
    Focus(u"e1");
    Type(u"ab");
    EXPECT_EQ(form->Wnd(u"e1"), GetFocus());
    // The press alone brings the text to its limit of 3, and the focus must still be on e1.
    CharKey(u'c', false);
    Pump();
    EXPECT_EQ("abc", Prop(u"e1", u"Text"));
    EXPECT_EQ(form->Wnd(u"e1"), GetFocus());
    CharKey(u'c', true);
    Pump();
    EXPECT_EQ(form->Wnd(u"e2"), GetFocus());
    EXPECT_EQ("abc", WindowText(u"e1"));
}

// Only an answer of 0 cancels; no answer and the text "1" both keep the character. For the Delete
// key ch is the key code 46. From ab, x is refused, y and z are kept, and Delete is refused, which
// leaves abyz.
TEST_F(EditOnForm, OnCharAnsweringZeroCancelsTheCharacterOrTheDeleteKey) {
    ASSERT_EQ(0, form->Build(Edit(u"e1", 10, u"Text='ab' OnChar='fnChar'"),
                             u"function fnChar(obj, before, ch, after, repeat, flags) {\n"
                             u"  if (ch == 120 || ch == 46) return 0;\n"
                             u"  if (ch == 122) return \"1\";\n"
                             u"}"));
    Focus(u"e1");
    // The caret is put behind ab so that typed characters are appended, which the expected after
    // texts abx and aby rely on.
    SendMessageW(form->Wnd(u"e1"), EM_SETSEL, 2, 2);
    Type(u"x"); // refused
    Type(u"y"); // no answer: kept
    Type(u"z"); // any other answer: kept
    EXPECT_EQ("abyz", Prop(u"e1", u"Text"));
    SendMessageW(form->Wnd(u"e1"), EM_SETSEL, 0, 0);
    Key(VK_DELETE);
    EXPECT_EQ("abyz", Prop(u"e1", u"Text"));
    const std::vector<std::string> chars = Events("OnChar");
    // Refused characters raise the event too: three typed characters and one Delete make four.
    ASSERT_EQ(4u, chars.size());
    // A result of 0 from rfind at position 0 means the line begins with this text, so the final
    // argument, the key flags, stays unchecked. The after text abx is what the edit would have
    // held had the handler agreed.
    EXPECT_EQ(0u, chars[0].rfind("OnChar(ab,120,abx,1,", 0)) << chars[0];
    EXPECT_EQ(0u, chars[1].rfind("OnChar(ab,121,aby,1,", 0)) << chars[1];
    EXPECT_EQ(0u, chars[3].rfind("OnChar(abyz,46,byz,1,", 0)) << chars[3];
}

TEST_F(EditOnForm, TheDeleteKeyIsKeptWithoutAnAnswer) {
    ASSERT_EQ(0, form->Build(Edit(u"e1", 10, u"Text='ab' OnChar='fnChar'"),
                             u"function fnChar(obj, before, ch, after, repeat, flags) {}"));
    Focus(u"e1");
    SendMessageW(form->Wnd(u"e1"), EM_SETSEL, 0, 0);
    // With the caret at 0 the key removes the a, because a handler that returns nothing does not
    // cancel.
    Key(VK_DELETE);
    EXPECT_EQ("b", Prop(u"e1", u"Text"));
}

// If setting Text inside the handler raised the event again, each call would add another "!"
// without end. Exactly one event is expected, with an empty before text, and the handler's text
// wins in both the property and the window.
TEST_F(EditOnForm, AnOnCharChangedHandlerSettingTextGetsNoNestedEvent) {
    ASSERT_EQ(0,
              form->Build(Edit(u"e1", 10, u"OnCharChanged='fnChanged'"),
                          u"function fnChanged(obj, before, after) { e1.Text = after + \"!\"; }"));
    Focus(u"e1");
    Type(u"a");
    EXPECT_EQ(std::vector<std::string>{"OnCharChanged(,a)"}, Events("OnCharChanged"));
    EXPECT_EQ("a!", Prop(u"e1", u"Text"));
    EXPECT_EQ("a!", WindowText(u"e1"));
}

// A script may destroy the edit from one of the events the edit raises itself: the
// window stops there.
TEST_F(EditOnForm, AHandlerDestroyingItsEditEndsTheHandlingThere) {
    // The act is the user step that raises the event of the row: typing, moving to e2, or
    // clicking.
    enum Act { kType, kLeave, kClick };
    struct Case {
        const char16_t* event;
        Act act;
    } cases[] = {
        {u"OnChar", kType},       {u"OnCharChanged", kType}, {u"CanChange", kLeave},
        {u"OnKillFocus", kLeave}, {u"OnChanged", kLeave},    {u"OnFocus", kLeave},
        {u"OnClick", kClick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.event));
        NewForm();
        ASSERT_EQ(0, form->Build(Edit(u"e1", 10, std::u16string(c.event) + u"='fnGone'") +
                                     Edit(u"e2", 40),
                                 u"function fnGone(obj) { Destroy(\"e1\"); }"));
        // The focus and the first character may already raise the row's event. The character also
        // gives e1 a changed text, so that leaving it has something to ask CanChange and OnChanged
        // about.
        Focus(u"e1");
        Type(u"a");
        // Each act runs only while the window still exists, since a handler may have destroyed the
        // edit in an earlier step.
        if (c.act == kType && form->Wnd(u"e1")) Type(u"x");
        if (c.act == kLeave && form->Wnd(u"e1")) Focus(u"e2");
        if (c.act == kClick && form->Wnd(u"e1")) Click(u"e1", 5, 5);
        EXPECT_EQ(nullptr, form->Part(u"e1"));
    }
}

// The same for the events every component shares (keys, right button, mouse over and
// out), whose raisers would pass an event nobody took up to the form.
TEST_F(EditOnForm, AHandlerDestroyingItsEditEndsTheSharedEventsThere) {
    struct Case {
        const char16_t* event;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {u"OnKeyDown", WM_KEYDOWN, VK_LEFT, 1},
        {u"OnKeyDown", WM_SYSKEYDOWN, 'A', 0x20000001},
        {u"OnRButtonDown", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 8)},
        {u"OnRButtonUp", WM_RBUTTONUP, 0, MAKELPARAM(7, 8)},
        {u"OnMouseOver", WM_MOUSEMOVE, 0, MAKELPARAM(7, 8)},
        {u"OnMouseOut", WM_MOUSELEAVE, 0, 0},
    };
    // Outside real mode an untaken right-button press goes on to the form's handling.
    const int was = SetRealMode(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.event) + " from message " + std::to_string(c.message));
        NewForm();
        // UsePopupMenu is off so that the right-button release opens no context menu, whose own
        // message loop would wait for input.
        ASSERT_EQ(0, form->Build(Edit(u"e1", 10,
                                      std::u16string(c.event) + u"='fnGone' UsePopupMenu='FALSE'") +
                                     Edit(u"e2", 40),
                                 u"var gone = 0;\n"
                                 u"function fnGone(obj) { gone = gone + 1; Destroy(\"e1\"); }"));
        Focus(u"e1");
        SendMessageW(form->Wnd(u"e1"), c.message, c.wParam, c.lParam);
        Pump();
        EXPECT_EQ(nullptr, form->Part(u"e1"));
        // The counter shows that the handler ran once: after the edit is gone, the event is
        // neither raised again nor passed on to run it a second time.
        EXPECT_EQ("1", form->Var(u"gone"));
    }
    // The mode outlives this test, so the earlier value is put back.
    SetRealMode(was);
}

TEST_F(EditOnForm, AReadOnlyEditTakesNoCharacterAndFiresNoOnChar) {
    ASSERT_EQ(0, form->Build(Edit(u"e1", 10, u"Text='abc' Readonly='TRUE' OnChar='fnChar'"),
                             u"function fnChar(obj, before, ch, after, repeat, flags) {}"));
    Focus(u"e1");
    Type(u"x");
    EXPECT_EQ("abc", Prop(u"e1", u"Text"));
    // The handler exists and is bound, so an empty list means the character was refused before the
    // script was asked.
    EXPECT_TRUE(Events("OnChar").empty());
}

// The text an open composition shows and the text of the window differ until it is completed.
// Leaving the edit completes it first, then asks CanChange with the full text, and only then does
// the column hold it.
TEST_F(EditOnForm, LeavingWithAnOpenCompositionCommitsItWithTheText) {
    const unsigned int cp = XeSetLocaleCP(949);
    // 0x412 is the Korean language id; the composed syllable also belongs to code page 949 set
    // above.
    xeport::SetInputLanguage(0x412);
    ASSERT_EQ(0,
              form->Build(kDataset +
                              Edit(u"e1", 10, u"BindDataset='ds' Column='name' CanChange='fnCan'") +
                              Edit(u"e2", 40),
                          u"function fnCan(obj, before, now) {}"));
    Focus(u"e1");
    // The caret goes behind the five letters of alpha, so the composition is appended to them.
    SendMessageW(form->Wnd(u"e1"), EM_SETSEL, 5, 5);
    xeport::DisplayComposition(u"\uD55C", 1);
    Pump();
    EXPECT_EQ("alpha\xED\x95\x9C", Prop(u"e1", u"Text")); // the composition shows in Text
    EXPECT_EQ("alpha", WindowText(u"e1"));
    Focus(u"e2");
    // A single CanChange is expected, and its second argument already includes the composed
    // syllable.
    EXPECT_EQ(std::vector<std::string>{"CanChange(alpha,alpha\xED\x95\x9C)"}, Events("CanChange"));
    EXPECT_EQ("alpha\xED\x95\x9C", form->Cell(u"ds", u"name"));
    // The completed composition reaches the window as typed characters.
    EXPECT_EQ("alpha\xED\x95\x9C", WindowText(u"e1"));
    EXPECT_EQ("alpha\xED\x95\x9C", Prop(u"e1", u"Text"));
    XeSetLocaleCP(cp);
}

// What the commit at a focus loss writes is what the window holds once the completed
// composition reached it: a limit lowered while it was open, or an OnChar handler
// refusing its character, keeps it out of the window, of Text and of the column.
TEST_F(EditOnForm, ACompositionTheWindowRefusesAtTheFocusLossStaysOutOfTheCommit) {
    const unsigned int cp = XeSetLocaleCP(949);
    xeport::SetInputLanguage(0x412);
    struct Case {
        const char* what;
        const char16_t* composition;
        // With the limit lowered to 3, alpha itself is not cut although it is longer; the edit
        // just takes no further character, so the composed 5 is lost.
        const char16_t* limitAfter; // MaxLength set while composing; null: none
        const char* committed;
    } cases[] = {
        {"a limit lowered under it", u"5", u"3", "alpha"},
        {"a character OnChar refuses", u"q", nullptr, "alpha"},
        {"one the window takes", u"x", nullptr, "xalpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with a new form and so with the record alpha again, as the previous
        // one may have written to the column.
        NewForm();
        ASSERT_EQ(0, form->Build(kDataset +
                                     Edit(u"e1", 10,
                                          u"BindDataset='ds' Column='name' OnChar='fnChar' "
                                          u"CanChange='fnCan'") +
                                     Edit(u"e2", 40),
                                 u"function fnChar(obj, before, ch, after, lo, hi) {\n"
                                 u"  if (ch == 113) return 0;\n"
                                 u"}\n"
                                 u"function fnCan(obj, before, now) {}"));
        Focus(u"e1");
        // At position 0 the composition stands in front of the text, so the accepted x gives
        // xalpha.
        SendMessageW(form->Wnd(u"e1"), EM_SETSEL, 0, 0);
        xeport::DisplayComposition(c.composition, 1);
        Pump();
        // The limit must change while the composition is open: the character was still allowed
        // when composed and is refused when it is completed.
        if (c.limitAfter) {
            ASSERT_EQ(0, Put(u"e1", u"MaxLength", c.limitAfter));
        }
        Focus(u"e2");
        // The window, Text and the column must agree. A commit that took the composed text before
        // the window judged it would write a character the window never got.
        EXPECT_EQ(c.committed, WindowText(u"e1"));
        EXPECT_EQ(c.committed, Prop(u"e1", u"Text"));
        EXPECT_EQ(c.committed, form->Cell(u"ds", u"name"));
    }
    XeSetLocaleCP(cp);
}

// Text shows an open composition as far as the window will take its characters: not
// what its input rules refuse, not past its limit (a Korean syllable that does not fit
// is given up), so what a commit writes is what the window ends with.
TEST_F(EditOnForm, ACompositionFoldsIntoTextOnlyWhatTheWindowWillTake) {
    const unsigned int cp = XeSetLocaleCP(949);
    struct Case {
        const char* what;
        LANGID language;
        const char16_t* limit;
        const char16_t* composition;
        const char* shown; // Text while composing, and after leaving
    } cases[] = {
        {"a control character", 0x412, u"0", u"\x03\uD55C", "ab\xED\x95\x9C"},
        {"past the limit", 0x411, u"3", u"\u3042\u3044", "ab\xE3\x81\x82"},
        {"a Korean syllable past a byte limit", 0x412, u"3", u"\uD55C", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xeport::SetInputLanguage(c.language);
        NewForm();
        // The Korean rows count bytes and the Japanese row counts characters, so the same limit of
        // 3 leaves room for one kana but for no syllable.
        ASSERT_EQ(0, form->Build(Edit(u"e1", 10,
                                      u"Text='ab' MaxLength='" + std::u16string(c.limit) +
                                          u"' CheckLength='" +
                                          (c.language == 0x412 ? u"Byte" : u"Char") + u"'") +
                                 Edit(u"e2", 40)));
        Focus(u"e1");
        SendMessageW(form->Wnd(u"e1"), EM_SETSEL, 2, 2);
        xeport::DisplayComposition(c.composition, 1);
        Pump();
        // The text is compared while the composition is open and again after leaving, with the
        // same expected value, since completing it must not change what Text showed.
        EXPECT_EQ(c.shown, Prop(u"e1", u"Text"));
        Focus(u"e2");
        EXPECT_EQ(c.shown, Prop(u"e1", u"Text"));
        EXPECT_EQ(c.shown, WindowText(u"e1"));
    }
    XeSetLocaleCP(cp);
}

TEST_F(EditOnForm, ACompositionTheInputMethodGivesUpLeavesText) {
    xeport::SetInputLanguage(0x412);
    ASSERT_EQ(0, form->Build(Edit(u"e1", 10, u"Text='ab' CanChange='fnCan'") + Edit(u"e2", 40),
                             u"function fnCan(obj, before, now) {}"));
    Focus(u"e1");
    SendMessageW(form->Wnd(u"e1"), EM_SETSEL, 2, 2);
    xeport::DisplayComposition(u"\uD55C", 1);
    Pump();
    EXPECT_EQ("ab\xED\x95\x9C", Prop(u"e1", u"Text"));
    // An empty composition stands for the input method dropping it. Nothing is completed, so Text
    // must fall back to what the window holds.
    xeport::DisplayComposition(u"", 0);
    Pump();
    EXPECT_EQ("ab", Prop(u"e1", u"Text"));
    // The typed c makes a real change, so that CanChange fires; its arguments ab and abc show no
    // trace of the dropped syllable.
    Type(u"c");
    Focus(u"e2");
    EXPECT_EQ(std::vector<std::string>{"CanChange(ab,abc)"}, Events("CanChange"));
    EXPECT_EQ("abc", WindowText(u"e1"));
}

TEST_F(EditOnForm, ANumberEditRaisesNoKeyDownForKeysFromPunctuationOn) {
    struct Case {
        const char16_t* number;
        // VK_OEM_1 and VK_PROCESSKEY have codes well above those of the digits. The row with
        // Number off uses VK_OEM_1 again, to show that the switch and not the key is the reason
        // for the silence.
        WORD key;
        bool fired;
    } cases[] = {{u"TRUE", VK_OEM_1, false},
                 {u"TRUE", VK_PROCESSKEY, false},
                 {u"TRUE", '5', true},
                 {u"FALSE", VK_OEM_1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << U8(c.number) << " " << c.key);
        NewForm();
        ASSERT_EQ(0,
                  form->Build(Edit(u"e1", 10,
                                   u"Number='" + std::u16string(c.number) + u"' OnKeyDown='fnKey'"),
                              u"function fnKey(obj, key, shift, ctrl, alt, lo, hi) {}"));
        Focus(u"e1");
        Key(c.key);
        EXPECT_EQ(c.fired ? 1u : 0u, Events("OnKeyDown").size());
    }
}

// Enter clicks the default component without moving the focus, so the edit has not committed yet.
// The click handler sees alpha in the dataset while Text is already xalpha; only leaving the edit
// writes it.
TEST_F(EditOnForm, EnterClicksTheDefaultComponentBeforeTheTextReachesTheDataset) {
    ASSERT_EQ(0, form->Build(kDataset + Edit(u"e1", 10, u"BindDataset='ds' Column='name'") +
                                 Edit(u"ok", 40, u"OnClick='fnClick'"),
                             u"function fnClick(obj) {}"));
    // The default component is looked up after Build, since the components do not exist before.
    form->m_pDefaultComponent = form->FindComponent(Xe_WString(u"ok"));
    std::string seen;
    HWND focused = nullptr;
    // The hook runs while the event is being raised, so it catches the cell and the focus at the
    // moment of the click; after Key returns it would be too late to tell the order.
    form->onEvent = [&](XE_SENDMSG& m) {
        // CompareNoCase answers 0 for equal names, so every event but OnClick is passed over.
        if (m.strEventName.CompareNoCase(u"OnClick") != 0) return;
        seen = form->Cell(u"ds", u"name");
        focused = GetFocus();
    };
    Focus(u"e1");
    Type(u"x");
    Key(VK_RETURN);
    EXPECT_EQ(std::vector<std::string>{"OnClick()"}, Events("OnClick"));
    EXPECT_EQ("alpha", seen);
    EXPECT_EQ(form->Wnd(u"e1"), focused);
    EXPECT_EQ("xalpha", Prop(u"e1", u"Text"));
    Focus(u"ok");
    EXPECT_EQ("xalpha", form->Cell(u"ds", u"name"));
}

// In this table codes 0x11 to 0x14 answer text colours, 0x21 to 0x24 background colours and 0x32
// to 0x35 the four shades of the border. 0x30 answers a number for the kind of border: 1 for Flat,
// 3 for the edit without a Border.
TEST_F(EditOnForm, TheColourQueryAnswersFromTheComponent) {
    ASSERT_EQ(0, form->Build(Edit(u"e1", 10,
                                  u"BKColor='#102030' Color='#405060' DisableBkColor='#708090' "
                                  u"DisableColor='#a0b0c0' ShadowColor='#010203' "
                                  u"Hilight3dColor='#040506' DkShadowColor='#070809' "
                                  u"Face3dColor='#0a0b0c' BorderColor='#ff0000'") +
                             Edit(u"e2", 40, u"Border='Flat'")));
    const int rgb = GetColorValue(u"#102030", 0, nullptr);
    struct Case {
        const WCHAR* id;
        int code;
        const WCHAR* colour; // null: the number below
        LRESULT number;
    } cases[] = {
        {u"e1", 0x21, u"#102030", 0}, {u"e1", 0x22, u"#102030", 0},
        {u"e1", 0x24, u"#708090", 0}, {u"e1", 0x2F, nullptr, 0xFFFFFF},
        {u"e1", 0x11, u"#405060", 0}, {u"e1", 0x12, u"#405060", 0},
        {u"e1", 0x14, u"#a0b0c0", 0}, {u"e1", 0x1F, nullptr, 0xFFFFFF},
        {u"e1", 0x30, nullptr, 3},    {u"e2", 0x30, nullptr, 1},
        {u"e1", 0x31, nullptr, 0},    {u"e1", 0x32, u"#010203", 0},
        {u"e1", 0x33, u"#040506", 0}, {u"e1", 0x34, u"#070809", 0},
        {u"e1", 0x35, u"#0a0b0c", 0}, {u"e1", 0x40, nullptr, 0},
    };
    // The text is written red first, but a COLORREF keeps red in the lowest byte: #102030 becomes
    // 0x302010. This pins the parser that the expected values below depend on.
    EXPECT_EQ(RGB(0x10, 0x20, 0x30), (COLORREF)rgb);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        // A colour text in the row takes precedence; the number is only used where the text is
        // null.
        const LRESULT expected = c.colour ? GetColorValue(c.colour, 0, nullptr) : c.number;
        EXPECT_EQ(expected, SendMessageW(form->Wnd(c.id), XEEM_CTLCOLOR, c.code, 0));
    }
}

// The window's non-client ring against the helper's drawing of the same border.
TEST_F(EditOnForm, TheFlatBorderIsTheHelpersBorderInTheBorderColour) {
    // Five different colours are set, so that a border drawn with one of the shades instead of
    // BorderColor would be noticed.
    ASSERT_EQ(0, form->Build(Edit(u"e1", 10,
                                  u"Border='Flat' BorderColor='#ff0000' ShadowColor='#00ff00' "
                                  u"Hilight3dColor='#0000ff' DkShadowColor='#ffff00' "
                                  u"Face3dColor='#00ffff'")));
    HWND hwnd = form->Wnd(u"e1");
    ASSERT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER);
    // Nothing is moved or resized; SWP_FRAMECHANGED alone makes Windows work out the non-client
    // area again.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    // RDW_FRAME includes the non-client area, which a plain invalidation leaves out, and
    // RDW_UPDATENOW has it painted before the call returns.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    RECT r;
    GetWindowRect(hwnd, &r);
    // A window DC has its origin at the window's top left corner, so the screen rectangle is moved
    // to 0,0 to fit both drawings.
    OffsetRect(&r, -r.left, -r.top);
    // The border lies outside the client area, so the DC of the whole window is needed to read it.
    HDC screen = GetWindowDC(hwnd);
    HDC mem = CreateCompatibleDC(screen);
    // The bitmap is made from the window's DC, because a new memory DC is monochrome and would
    // give a bitmap that cannot hold the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(mem, bitmap);
    DrawWindowBorder(mem, &r, 1, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0),
                     RGB(0, 255, 255));
    int compared = 0, red = 0;
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) {
            // Only the outer ring, one pixel wide, is compared; the inside belongs to the edit's
            // own painting.
            if (x != 0 && y != 0 && x != r.right - 1 && y != r.bottom - 1) continue;
            ++compared;
            const COLORREF drawn = GetPixel(mem, x, y);
            red += drawn == RGB(255, 0, 0);
            ASSERT_EQ(drawn, GetPixel(screen, x, y)) << x << "," << y;
        }
    // Comparing the two drawings would also pass if both were wrong in the same way, so each pixel
    // of the ring must be red as well. A window of 200 by 22 has 440 of them.
    EXPECT_EQ(compared, red);
    // The old bitmap is selected back first, because a bitmap cannot be deleted while it is
    // selected into a DC.
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(hwnd, screen);
}

TEST_F(EditOnForm, UserActionsAreRecordedUnderTheirNames) {
    ASSERT_EQ(0, form->Build(Edit(u"e1", 10, u"UsePopupMenu='FALSE'")));
    // Recording starts after the form is built and stops before the checks, so the list holds what
    // happened in between.
    global->recording = 1;
    Focus(u"e1");
    Type(u"a");
    Key(VK_LEFT);
    // A key with Alt is recorded with a second number, as OnKeyDown[65,0], while a plain key such
    // as VK_LEFT has just its code, 37.
    SendMessageW(form->Wnd(u"e1"), WM_SYSKEYDOWN, 'A', 0x20000001);
    SendMessageW(form->Wnd(u"e1"), WM_SYSKEYUP, 'A', 0xC0000001);
    Click(u"e1", 5, 6);
    SendMessageW(form->Wnd(u"e1"), WM_RBUTTONUP, 0, MAKELPARAM(7, 8));
    global->recording = 0;
    // A line may stand anywhere in the list, so neither the order nor additional lines are
    // checked.
    auto has = [&](const std::string& line) {
        return std::find(global->recorded.begin(), global->recorded.end(), line) !=
               global->recorded.end();
    };
    for (const char* line : {"Char[97]", "OnKeyDown[37]", "OnKeyUp[37]", "OnKeyDown[65,0]",
                             "LDown[5,6]", "LUp[5,6]", "RButtonUp[7,8]"})
        EXPECT_TRUE(has(line)) << line;
}

// ImeMode gives an edit its own context in the asked mode, UseIME='FALSE' leaves it with none, and
// Number takes the context away for as long as it is on.
TEST_F(EditOnForm, TheInputMethodFollowsTheEditsModeAndSwitches) {
    xeport::SetInputLanguage(0x412);
    ASSERT_EQ(0, form->Build(Edit(u"e1", 10, u"ImeMode='hangul'") +
                             Edit(u"e2", 40, u"UseIME='FALSE'") + Edit(u"e3", 70)));
    Focus(u"e1");
    HIMC own = ImmGetContext(form->Wnd(u"e1"));
    ASSERT_NE(nullptr, own);
    DWORD conversion = 0, sentence = 0;
    ImmGetConversionStatus(own, &conversion, &sentence);
    EXPECT_EQ((DWORD)IME_CMODE_NATIVE, conversion);
    EXPECT_TRUE(ImmGetOpenStatus(own));
    EXPECT_EQ(nullptr, ImmGetContext(form->Wnd(u"e2")));

    // Number switched on at run time completes the open composition, then leaves the
    // window without a context.
    Focus(u"e3");
    // The handle is kept, because after Number is switched on the window no longer leads to it,
    // yet its composition still has to be examined.
    HIMC context = ImmGetContext(form->Wnd(u"e3"));
    ASSERT_NE(nullptr, context);
    xeport::DisplayComposition(u"\uD55C", 1);
    Pump();
    ASSERT_EQ(0, Put(u"e3", u"Number", u"TRUE"));
    EXPECT_EQ(nullptr, ImmGetContext(form->Wnd(u"e3")));
    WCHAR text[4] = {};
    EXPECT_EQ(0, ImmGetCompositionStringW(context, GCS_COMPSTR, text, sizeof text));
    // The size is in bytes, so 2 is the one UTF-16 unit of the syllable. With an empty GCS_COMPSTR
    // above, it shows that the composition was completed and not cancelled.
    EXPECT_EQ(2, ImmGetCompositionStringW(context, GCS_RESULTSTR, text, sizeof text));
    // Its characters are refused by the digits-only entry: Text shows it no more.
    Pump();
    EXPECT_EQ("", Prop(u"e3", u"Text"));
    EXPECT_EQ("", WindowText(u"e3"));
    ASSERT_EQ(0, Put(u"e3", u"Number", u"FALSE"));
    // Switching Number off gives back the very context the window had before.
    EXPECT_EQ(context, ImmGetContext(form->Wnd(u"e3")));
    // A mode given at run time gives the window a context of its own.
    ASSERT_EQ(0, Put(u"e3", u"ImeMode", u"native"));
    EXPECT_NE(context, ImmGetContext(form->Wnd(u"e3")));
}

TEST_F(EditOnForm, AnEditWithoutInputMethodTurnsTheKanaLockOffOnAJapaneseKeyboard) {
    xeport::SetInputLanguage(0x411);
    ASSERT_EQ(0, form->Build(Edit(u"e0", 10) + Edit(u"e1", 40, u"UseIME='FALSE'")));
    Focus(u"e0");
    BYTE keys[256] = {};
    // The low bit of a key's state is its toggle, so 1 means the lock is on without the key being
    // held.
    keys[VK_KANA] = 1;
    SetKeyboardState(keys);
    // Only the gain of the focus by an edit without input method clears the lock; e0 had the focus
    // while it was set.
    Focus(u"e1");
    EXPECT_EQ(0, GetKeyState(VK_KANA) & 1);
}

// Two forms, each on a user-interface thread of its own, whose OnCharChanged handlers
// run at the same time: neither silences the other.
TEST_F(EditOnForm, OnCharChangedFiresOnTwoThreadsAtOnce) {
    std::mutex lock;
    std::condition_variable met;
    int arrived = 0;
    int fired[2] = {0, 0};
    auto thread = [&](int n) {
        // Each thread makes its own global and form, because a window's messages are handled on
        // the thread that created it.
        EditGlobal own;
        FormOnHost place(own);
        ASSERT_EQ(0, place.form->Build(Edit(u"e1", 10, u"OnCharChanged='fnChanged'"),
                                       u"function fnChanged(obj, before, after) {}"));
        // The hook holds the first handler inside its event until the second has begun, so the two
        // really overlap. State shared between threads, such as one flag against nested events,
        // would then silence one of them.
        place.form->onEvent = [&](XE_SENDMSG& m) {
            if (m.strEventName.CompareNoCase(u"OnCharChanged") != 0) return;
            std::unique_lock<std::mutex> hold(lock);
            ++fired[n];
            ++arrived;
            met.notify_all();
            // Each handler waits inside its event until the other thread's has begun.
            met.wait_for(hold, std::chrono::seconds(20), [&] { return arrived >= 2; });
        };
        // Sent on the thread that owns the window, the message runs the handler before the call
        // returns.
        SendMessageW(place.form->Wnd(u"e1"), WM_CHAR, u'a', 1);
        Pump();
    };
    std::thread first(thread, 0), second(thread, 1);
    // Both threads use the locals above by reference, so they must end before the function does.
    first.join();
    second.join();
    EXPECT_EQ(1, fired[0]);
    EXPECT_EQ(1, fired[1]);
}

// A window of the edit with a default procedure the test sees, over an edit of the
// test's own: what reaches default processing, and the context menu it opens.
class ProbeEdit : public Xe_EditWin32 {
public:
    using Xe_EditWin32::Xe_EditWin32;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Only system keys are noted, and the call still goes on to the base class, so the window
        // behaves as it would without the probe.
        if (message == WM_SYSKEYDOWN) defaults.push_back((UINT)wParam);
        return Xe_EditWin32::DefWindowProc(message, wParam, lParam);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_INITMENUPOPUP) ++menus;
        // Windows sends WM_ENTERIDLE to the owner while an open menu waits for input. Pressing
        // Escape at that moment closes it; without this the call that opened the menu would not
        // return.
        if (message == WM_ENTERIDLE) {
            xeport::InputKey(VK_ESCAPE, false);
            xeport::InputKey(VK_ESCAPE, true);
        }
        return Xe_EditWin32::WindowProc(message, wParam, lParam);
    }
    // The codes of the system keys that reached default processing, in order of arrival.
    std::vector<UINT> defaults;
    // Counted at WM_INITMENUPOPUP, which is sent when a popup is about to open, so it works
    // although the menu closes at once.
    int menus = 0;
};

TEST_F(EditOnForm, F10AndTheContextMenuOfTheWindow) {
    ASSERT_EQ(0, form->Build(u"", u"function fnUp(obj, x, y) {}"));
    struct Case {
        const WCHAR* popup;
        int menus;
    } cases[] = {{u"TRUE", 1}, {u"FALSE", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.popup));
        // Both cases use one form, so the events of the first are removed before the second.
        form->events.clear();
        Xe_Edit edit;
        edit.InitObject(form, Xe_WString(u"XeEdit"));
        Xe_NamedStrList attributes;
        attributes.AddStr(u"UsePopupMenu", c.popup, 0);
        attributes.AddStr(u"OnRButtonUp", u"fnUp", 0);
        attributes.AddStr(u"Width", u"100", 0);
        attributes.AddStr(u"Height", u"20", 0);
        ASSERT_EQ(0, edit.CreateComponent(Xe_WString(u"probe"), &attributes, nullptr, 30, 0));
        // The probe is a second window over the same component. The edit keeps the one
        // CreateComponent made, and the probe's messages still raise the component's events.
        ProbeEdit probe(&edit);
        ASSERT_EQ(1, probe.CreateEdit(RECT{10, 100, 110, 120}, form->Hwnd(), 31));
        probe.ShowWindow(SW_SHOW);
        probe.SendMessage(WM_SYSKEYDOWN, VK_F10, 0);
        probe.SendMessage(WM_SYSKEYDOWN, VK_F9, 0);
        // F10 must not arrive, as default processing would turn it into menu activation. F9 is the
        // control: it does arrive, which shows that the probe sees system keys at all.
        EXPECT_EQ(std::vector<UINT>{VK_F9}, probe.defaults);
        probe.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(4, 4));
        Pump();
        // UsePopupMenu decides only about the menu. The script event is expected once in both
        // cases.
        EXPECT_EQ(c.menus, probe.menus);
        EXPECT_EQ(std::vector<std::string>{"OnRButtonUp(4,4)"}, Events("OnRButtonUp"));
        // The probe holds a pointer to the edit, so its window goes before the component is
        // destroyed.
        probe.DestroyEdit();
        edit.DestroyComponent();
    }
}

} // namespace
