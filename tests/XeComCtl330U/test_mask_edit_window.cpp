// The masked edit's window as a user meets it: characters and keys through the engine
// with the OnChar answers that cancel them, undo by key and by message, the clipboard,
// the changes reported, selection on focus, the skip to the next field, system keys,
// the NullValue drawn, the right button, the actions recorded, the focus state word
// and the input method kept away from the engine.
#include <xeport/editctl.h>
#include <xeport/menu.h>

#include "components/XeMaskEdit/Xe_MaskEditWin32.h"
#include "mask_fixtures.h"

namespace {

using namespace masktest;

std::pair<int, int> EngineSel(Xe_MaskEdit* m) {
    return {m->GetEngine()->GetSelStart(), m->GetEngine()->GetSelEnd()};
}

// Every character, the 0x1A of Ctrl+Z among them, makes the text before it the undo
// text; the Z key going down comes first and undoes.
TEST_F(MaskOnForm, CtrlZUndoesAsAKeyAndNotAsItsCharacter) {
    ASSERT_EQ(0, form->Build(Mask(u"m1", 10, u"Value='12'")));
    Focus(u"m1");
    Type(u"3");
    EXPECT_EQ("123", Prop(u"m1", u"Text"));
    // Z with Shift as well is the engine's but changes nothing.
    xeport::InputKey(VK_CONTROL, false);
    xeport::InputKey(VK_SHIFT, false);
    Key('Z');
    xeport::InputKey(VK_SHIFT, true);
    xeport::InputKey(VK_CONTROL, true);
    Pump();
    EXPECT_EQ("123", Prop(u"m1", u"Text"));
    Hold({VK_CONTROL});
    SendMessageW(form->Wnd(u"m1"), WM_CHAR, 0x1A, 1);
    Hold({});
    EXPECT_EQ("123", Prop(u"m1", u"Text"));
    Type(u"4");
    EXPECT_EQ("1,234", Prop(u"m1", u"Text"));
    xeport::InputKey(VK_CONTROL, false);
    Key('Z');
    xeport::InputKey(VK_CONTROL, true);
    Pump();
    EXPECT_EQ("123", Prop(u"m1", u"Text"));
    EXPECT_EQ("123", Prop(u"m1", u"Value"));
    EXPECT_EQ("123", WindowText(u"m1"));
}

TEST_F(MaskOnForm, OnCharAnsweringZeroCancelsACharacterOrTheDeleteKey) {
    struct Case {
        const char16_t* answer; // the handler's body
        bool cancels;
    } cases[] = {{u"return 0;", true}, {u"", false}, {u"return \"1\";", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.answer));
        NewForm();
        ASSERT_EQ(0, form->Build(Mask(u"m1", 10, u"Value='12' OnChar='fnChar'"),
                                 u"function fnChar(obj, before, ch, after, lo, hi) {" +
                                     std::u16string(c.answer) + u"}"));
        Focus(u"m1");
        Xe_MaskEdit* m = MaskEdit(u"m1");
        Type(u"7");
        EXPECT_EQ(c.cancels ? "12" : "127", Prop(u"m1", u"Text"));
        EXPECT_EQ(c.cancels ? std::make_pair(2, 2) : std::make_pair(3, 3), Sel(u"m1"));
        SendMessageW(form->Wnd(u"m1"), EM_SETSEL, 0, 0);
        Key(VK_DELETE);
        EXPECT_EQ(c.cancels ? "12" : "27", Prop(u"m1", u"Text"));
        EXPECT_EQ(std::make_pair(0, 0), Sel(u"m1"));
        EXPECT_EQ(c.cancels ? "12" : "27", WindowText(u"m1"));
        EXPECT_EQ(U8(m->GetEngine()->GetDisplayText()), WindowText(u"m1"));
        // A number's texts are values; the Delete key's text before is the display.
        const std::vector<std::string> chars = Events("OnChar");
        ASSERT_EQ(2u, chars.size());
        EXPECT_EQ(0u, chars[0].rfind("OnChar(12,55,127,1,", 0)) << chars[0];
        EXPECT_EQ(0u, chars[1].rfind(c.cancels ? "OnChar(12,46,2,1," : "OnChar(127,46,27,1,", 0))
            << chars[1];
    }
}

TEST_F(MaskOnForm, TheDeleteKeysTextBeforeIsTheDisplayOfANumber) {
    ASSERT_EQ(0, form->Build(Mask(u"m1", 10, u"Value='1234' OnChar='fnChar'"),
                             u"function fnChar(obj, before, ch, after, lo, hi) {}"));
    Focus(u"m1");
    SendMessageW(form->Wnd(u"m1"), EM_SETSEL, 0, 0);
    Key(VK_DELETE);
    const std::vector<std::string> chars = Events("OnChar");
    ASSERT_EQ(1u, chars.size());
    EXPECT_EQ(0u, chars[0].rfind("OnChar(1,234,46,234,1,", 0)) << chars[0];
    EXPECT_EQ("234", Prop(u"m1", u"Text"));
}

TEST_F(MaskOnForm, ACharacterBeyondAsciiFiresOnCharAndChangesNothing) {
    ASSERT_EQ(0, form->Build(Mask(u"m1", 10, u"Type='STRING' Mask='@@@' OnChar='fnChar'"),
                             u"function fnChar(obj, before, ch, after, lo, hi) {}"));
    Focus(u"m1");
    SendMessageW(form->Wnd(u"m1"), WM_CHAR, 0xE9, 1);
    EXPECT_EQ(std::vector<std::string>{"OnChar(___,233,___,1,0)"}, Events("OnChar"));
    EXPECT_EQ("___", Prop(u"m1", u"Text"));
    EXPECT_EQ("", Prop(u"m1", u"Value"));
}

TEST_F(MaskOnForm, CutTakesTheSelectionWithoutDecorationAndAReadOnlyEntryKeepsItsText) {
    struct Case {
        const char16_t* readOnly;
        const char* left;
    } cases[] = {{u"TRUE", "1,234"}, {u"FALSE", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.readOnly));
        NewForm();
        ASSERT_EQ(0, form->Build(Mask(u"m1", 10,
                                      u"Value='1234' Readonly='" + std::u16string(c.readOnly) + u"'")));
        SetClipboard(CF_UNICODETEXT, u"x", 2);
        SendMessageW(form->Wnd(u"m1"), EM_SETSEL, 0, -1);
        SendMessageW(form->Wnd(u"m1"), WM_CUT, 0, 0);
        EXPECT_EQ(c.left, Prop(u"m1", u"Text"));
        EXPECT_EQ(c.left, WindowText(u"m1"));
        EXPECT_EQ("1234", ClipboardText());
    }
    // Copy takes the same.
    SendMessageW(form->Wnd(u"m1"), WM_UNDO, 0, 0);
    EXPECT_EQ("1,234", Prop(u"m1", u"Text"));
    SetClipboard(CF_UNICODETEXT, u"x", 2);
    SendMessageW(form->Wnd(u"m1"), EM_SETSEL, 0, 3);
    SendMessageW(form->Wnd(u"m1"), WM_COPY, 0, 0);
    EXPECT_EQ("12", ClipboardText());
}

TEST_F(MaskOnForm, PasteGoesIntoTheEngineWithoutOnChar) {
    struct Case {
        const char* what;
        UINT format; // 0: nothing on the clipboard
        std::string bytes;
        const char16_t* readOnly;
        const char* shown;
    } cases[] = {
        {"unicode text", CF_UNICODETEXT, std::string("5\0" "6\0" "x\0", 6), u"FALSE", "1,256"},
        {"locale text", CF_TEXT, "78", u"FALSE", "1,278"},
        {"no text", 0, "", u"FALSE", "12"},
        {"read-only", CF_TEXT, "9", u"TRUE", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewForm();
        ASSERT_EQ(0, form->Build(Mask(u"m1", 10,
                                      u"Value='12' OnChar='fnChar' OnCharChanged='fnChanged' "
                                      u"Readonly='" +
                                          std::u16string(c.readOnly) + u"'"),
                                 u"function fnChar(obj, before, ch, after, lo, hi) {}\n"
                                 u"function fnChanged(obj, before, after) {}"));
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
        if (c.format) SetClipboard(c.format, c.bytes.data(), c.bytes.size());
        Focus(u"m1");
        SendMessageW(form->Wnd(u"m1"), WM_PASTE, 0, 0);
        EXPECT_EQ(c.shown, Prop(u"m1", u"Text"));
        EXPECT_EQ(c.shown, WindowText(u"m1"));
        EXPECT_TRUE(Events("OnChar").empty());
        EXPECT_EQ(std::string(c.shown) == "12" ? 0u : 1u, Events("OnCharChanged").size());
    }
}

TEST_F(MaskOnForm, OnCharChangedReportsEachChangeOfTheDisplayOnce) {
    ASSERT_EQ(0, form->Build(Mask(u"m1", 10,
                                  u"Type='STRING' Mask='##-##' OnCharChanged='fnChanged'"),
                             u"function fnChanged(obj, before, after) {}"));
    Focus(u"m1");
    Type(u"12x3");
    Key(VK_BACK);
    EXPECT_EQ((std::vector<std::string>{"OnCharChanged(__-__,1_-__)", "OnCharChanged(1_-__,12-__)",
                                        "OnCharChanged(12-__,12-3_)",
                                        "OnCharChanged(12-3_,12-__)"}),
              Events("OnCharChanged"));
    // A value the script sets is no change the user made.
    ASSERT_EQ(0, Put(u"m1", u"Value", u"9999"));
    EXPECT_EQ(4u, Events("OnCharChanged").size());
    EXPECT_EQ("99-99", Prop(u"m1", u"Text"));
}

TEST_F(MaskOnForm, ANumberSelectsALoneZeroOnFocusAndOtherwiseGoesToTheEnd) {
    ASSERT_EQ(0, form->Build(Mask(u"zero", 10, u"Value='0'") + Mask(u"some", 40, u"Value='1234'") +
                                 Mask(u"kept", 70, u"Value='1234'") +
                                 Mask(u"text", 100, u"Type='STRING' Mask='###' Value='1'") +
                                 Mask(u"other", 130),
                             u"function pick() { kept.SetSel(0, 1); }"));
    Xe_Variant result;
    struct Case {
        const WCHAR* id;
        std::pair<int, int> sel;
    } cases[] = {
        {u"zero", {0, 1}},
        {u"some", {5, 5}},
        {u"kept", {0, 1}}, // the script's selection made before the focus
        {u"text", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.id));
        Focus(u"other");
        if (U8(c.id) == "kept")
            ASSERT_EQ(0, form->GetScriptFuncValue(Xe_WString(u"pick"), nullptr, result));
        else
            SendMessageW(form->Wnd(c.id), EM_SETSEL, 0, 0);
        Focus(c.id);
        EXPECT_EQ(c.sel, Sel(c.id));
    }
    EXPECT_EQ(std::make_pair(0, 1), EngineSel(MaskEdit(u"kept")));
}

TEST_F(MaskOnForm, AutoSkipMovesOnWhenTheKeyThatCompletesTheMaskIsReleased) {
    ASSERT_EQ(0, form->Build(Mask(u"m1", 10, u"Type='STRING' Mask='##' AutoSkip='TRUE'") +
                             Mask(u"m2", 40)));
    Focus(u"m1");
    Type(u"1");
    EXPECT_EQ(form->Wnd(u"m1"), GetFocus());
    CharKey(u'2', false);
    Pump();
    EXPECT_EQ("12", Prop(u"m1", u"Text"));
    EXPECT_EQ(form->Wnd(u"m1"), GetFocus());
    CharKey(u'2', true);
    Pump();
    EXPECT_EQ(form->Wnd(u"m2"), GetFocus());
    // A character that changes nothing in a full mask moves nothing.
    Focus(u"m1");
    SendMessageW(form->Wnd(u"m1"), EM_SETSEL, 2, 2);
    CharKey(u'3', false);
    CharKey(u'3', true);
    Pump();
    EXPECT_EQ("12", Prop(u"m1", u"Text"));
    EXPECT_EQ(form->Wnd(u"m1"), GetFocus());
}

// A window of the masked edit with a default procedure the test sees, over an edit of
// the test's own: what reaches default processing, and the context menu it opens.
class ProbeMask : public Xe_MaskEditWin32 {
public:
    using Xe_MaskEditWin32::Xe_MaskEditWin32;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SYSKEYDOWN) defaults.push_back((UINT)wParam);
        return Xe_MaskEditWin32::DefWindowProc(message, wParam, lParam);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_INITMENUPOPUP) ++menus;
        if (message == WM_ENTERIDLE) {
            xeport::InputKey(VK_ESCAPE, false);
            xeport::InputKey(VK_ESCAPE, true);
        }
        return Xe_MaskEditWin32::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> defaults;
    int menus = 0;
};

TEST_F(MaskOnForm, F10IsSwallowedAndTheRightButtonFiresBothEventsWithOrWithoutMenu) {
    ASSERT_EQ(0, form->Build(u"", u"function fnDown(obj, x, y) {}\n"
                                  u"function fnUp(obj, x, y) {}"));
    struct Case {
        const WCHAR* popup;
        int menus;
    } cases[] = {{u"TRUE", 1}, {u"FALSE", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.popup));
        form->events.clear();
        Xe_MaskEdit edit;
        edit.InitObject(form, Xe_WString(u"XeMaskEdit"));
        Xe_NamedStrList attributes;
        attributes.AddStr(u"UsePopupMenu", c.popup, 0);
        attributes.AddStr(u"OnRButtonDown", u"fnDown", 0);
        attributes.AddStr(u"OnRButtonUp", u"fnUp", 0);
        attributes.AddStr(u"Width", u"100", 0);
        attributes.AddStr(u"Height", u"20", 0);
        ASSERT_EQ(0, edit.CreateComponent(Xe_WString(u"probe"), &attributes, nullptr, 30, 0));
        ProbeMask probe(&edit);
        ASSERT_EQ(1, probe.CreateEdit(RECT{10, 100, 110, 120}, form->Hwnd(), 31));
        probe.ShowWindow(SW_SHOW);
        probe.SendMessage(WM_SYSKEYDOWN, VK_F10, 0x20000001);
        probe.SendMessage(WM_SYSKEYDOWN, VK_F9, 0x20000001);
        EXPECT_EQ(std::vector<UINT>{VK_F9}, probe.defaults);
        probe.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(4, 4));
        probe.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(4, 4));
        Pump();
        EXPECT_EQ(c.menus, probe.menus);
        EXPECT_EQ(std::vector<std::string>{"OnRButtonDown(4,4)"}, Events("OnRButtonDown"));
        EXPECT_EQ(std::vector<std::string>{"OnRButtonUp(4,4)"}, Events("OnRButtonUp"));
        probe.DestroyEdit();
        edit.DestroyComponent();
    }
}

// The NullValue over an empty entry without the focus: a number as a number, to the
// right at its vertical alignment, any other text centred (DrawTextW's format last).
TEST_F(MaskOnForm, TheNullValueIsDrawnOverAnEmptyUnfocusedEntry) {
    struct Case {
        const char16_t* attributes;
        const char* drawn; // the DrawTextW line's text and format; null: none
    } cases[] = {
        {u"NullValue='1,234.5'", "\"1,234.5\" 2086"},
        {u"NullValue='-12' VAlign='Top'", "\"-12\" 2082"},
        {u"NullValue='+3' VAlign='Bottom'", "\"+3\" 2090"},
        {u"NullValue='1,234.5' Type='STRING' Mask='###'", "\"1,234.5\" 2085"},
        {u"NullValue='n/a'", "\"n/a\" 2085"},
        {u"NullValue='n/a' Type='STRING' Mask='###'", "\"n/a\" 2085"},
        {u"NullValue='.5'", "\".5\" 2085"},
        {u"NullValue='a\tb'", "\"a        b\" 2085"},
        {u"NullValue='n/a' Value='7'", nullptr},
        {u"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.attributes));
        NewForm();
        ASSERT_EQ(0, form->Build(Mask(u"m1", 10, c.attributes) + Mask(u"m2", 40)));
        // The window draws on a recording DC as it draws on its own.
        auto drawn = [&] {
            HDC dc = xeport::CreateRecordingDC(200, 22);
            MaskEdit(u"m1")->GetEditWnd()->Draw(dc);
            const std::vector<std::string> calls = xeport::TakeRecordedCalls(dc);
            DeleteDC(dc);
            // Only the NullValue is drawn in these formats.
            std::vector<std::string> lines;
            for (const std::string& line : calls) {
                const std::string format = line.substr(line.rfind(' ') + 1);
                if (line.rfind("DrawTextW ", 0) == 0 &&
                    (format == "2082" || format == "2085" || format == "2086" || format == "2090"))
                    lines.push_back(line);
            }
            return lines;
        };
        const std::vector<std::string> lines = drawn();
        if (!c.drawn) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(1u, lines.size());
        const std::string& line = lines[0];
        const std::string text = std::string(c.drawn).substr(0, std::string(c.drawn).rfind(' '));
        const std::string format = std::string(c.drawn).substr(std::string(c.drawn).rfind(' '));
        EXPECT_EQ(0u, line.find("DrawTextW " + text)) << line;
        EXPECT_EQ(line.size() - format.size(), line.rfind(format)) << line;
        // The focused entry shows its own empty text.
        Focus(u"m1");
        EXPECT_TRUE(drawn().empty());
    }
}

TEST_F(MaskOnForm, ActionsAreRecordedWithTheirModifiersAndOnlyAppliedCharacters) {
    ASSERT_EQ(0, form->Build(Mask(u"m1", 10)));
    global->recording = 1;
    Focus(u"m1");
    Type(u"1x");
    HWND hwnd = form->Wnd(u"m1");
    Hold({VK_CONTROL});
    SendMessageW(hwnd, WM_KEYDOWN, VK_LEFT, 1);
    Hold({VK_SHIFT});
    SendMessageW(hwnd, WM_KEYDOWN, VK_LEFT, 1);
    Hold({VK_CONTROL, VK_SHIFT});
    SendMessageW(hwnd, WM_KEYDOWN, VK_HOME, 0x20000001);
    Hold({});
    SendMessageW(hwnd, WM_SYSKEYDOWN, 'A', 0x20000001);
    global->recording = 0;
    std::vector<std::string> keys;
    for (const std::string& line : global->recorded)
        if (line.rfind("Char", 0) == 0 || line.rfind("OnKeyDown[3", 0) == 0 ||
            line.rfind("OnKeyDown[65", 0) == 0)
            keys.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"Char[49]", "OnKeyDown[37,2]", "OnKeyDown[37,4]",
                                        "OnKeyDown[36,7]", "OnKeyDown[65,0]"}),
              keys);
}

// A focus loss the focus state word mutes leaves the word as it found it.
TEST_F(MaskOnForm, AMutedFocusLossLeavesTheFocusStateWord) {
    ASSERT_EQ(0, form->Build(Mask(u"m1", 10, u"CanChange='fnCan' OnKillFocus='fnKill'") +
                                 Mask(u"m2", 40),
                             u"function fnCan(obj, before, now) {}\n"
                             u"function fnKill(obj) {}"));
    Focus(u"m1");
    Type(u"5");
    global->m_nFocusState = 0x04;
    ::SetFocus(form->Wnd(u"m2"));
    EXPECT_EQ(0x04u, global->m_nFocusState);
    EXPECT_TRUE(Events("CanChange").empty());
    EXPECT_TRUE(Events("OnKillFocus").empty());
    global->m_nFocusState = 0;
    Pump();
}

// Undo shows what it brings back as a display and reads the value from it: under a
// locale that groups with points, "1.234,5" is 1234.5, not 1.2345.
TEST_F(MaskOnForm, UndoByMessageReadsTheValueFromTheDisplayItBringsBack) {
    UseGermanNumbers();
    ASSERT_EQ(0, form->Build(Mask(u"m1", 10, u"Value='1234,5'")));
    Focus(u"m1");
    Type(u"6");
    EXPECT_EQ("1.234,56", Prop(u"m1", u"Text"));
    EXPECT_EQ(1, (int)SendMessageW(form->Wnd(u"m1"), WM_UNDO, 0, 0));
    EXPECT_EQ("1.234,5", Prop(u"m1", u"Text"));
    EXPECT_EQ("1.234,5", WindowText(u"m1"));
    EXPECT_EQ("1234.5", EngineValue(u"m1"));
    EXPECT_EQ("1234,5", Prop(u"m1", u"Value"));
    // The undo text stays: undo again shows the same.
    EXPECT_EQ("1.234,5", U8(MaskEdit(u"m1")->GetEngine()->GetUndoText()));
    // A read-only entry undoes nothing.
    ASSERT_EQ(0, Put(u"m1", u"Readonly", u"TRUE"));
    EXPECT_EQ(0, (int)SendMessageW(form->Wnd(u"m1"), WM_UNDO, 0, 0));
}

// The window has no input context: a composition never reaches the engine, and a
// character of one that arrives as WM_IME_CHAR applies to nothing.
TEST_F(MaskOnForm, TheInputMethodNeverReachesTheEngine) {
    xeport::SetInputLanguage(0x412);
    ASSERT_EQ(0, form->Build(Mask(u"m1", 10, u"Type='STRING' Mask='@@@' Value='ab'") +
                             Mask(u"m2", 40)));
    Focus(u"m1");
    EXPECT_EQ(nullptr, ImmGetContext(form->Wnd(u"m1")));
    xeport::DisplayComposition(u"\uD55C", 1);
    Pump();
    SendMessageW(form->Wnd(u"m1"), WM_IME_CHAR, 0xD55C, 1);
    Pump();
    Focus(u"m2");
    EXPECT_EQ("ab_", Prop(u"m1", u"Text"));
    EXPECT_EQ("ab_", WindowText(u"m1"));
    EXPECT_EQ("ab", Prop(u"m1", u"Value"));
}

} // namespace

namespace {

// A handler that destroys its masked edit ends the handling where it ran: nothing of
// the component or its window is read after it, whichever event it answered.
TEST_F(MaskOnForm, AHandlerDestroyingItsEntryEndsTheHandlingThere) {
    enum Act { kType, kDelete, kLeave, kMessage };
    struct Case {
        const char16_t* event;
        Act act;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {u"OnChar", kType, 0, 0, 0},
        {u"OnCharChanged", kType, 0, 0, 0},
        {u"OnChar", kDelete, 0, 0, 0},
        {u"CanChange", kLeave, 0, 0, 0},
        {u"OnChanged", kLeave, 0, 0, 0},
        {u"OnKillFocus", kLeave, 0, 0, 0},
        {u"OnKeyDown", kMessage, WM_KEYDOWN, VK_LEFT, 1},
        {u"OnKeyDown", kMessage, WM_SYSKEYDOWN, 'A', 0x20000001},
        {u"OnClick", kMessage, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 8)},
        {u"OnRButtonDown", kMessage, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 8)},
        {u"OnRButtonUp", kMessage, WM_RBUTTONUP, 0, MAKELPARAM(7, 8)},
        {u"OnMouseOver", kMessage, WM_MOUSEMOVE, 0, MAKELPARAM(7, 8)},
        {u"OnMouseOut", kMessage, WM_MOUSELEAVE, 0, 0},
    };
    // Outside real mode an untaken right-button press goes on to the form's handling.
    const int was = SetRealMode(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.event) + " " + std::to_string(c.act) + " " + std::to_string(c.message));
        NewForm();
        ASSERT_EQ(0, form->Build(Mask(u"m1", 10,
                                      std::u16string(c.event) +
                                          u"='fnGone' Value='12' UsePopupMenu='FALSE'") +
                                     Mask(u"m2", 40),
                                 u"var gone = 0;\n"
                                 u"function fnGone(obj) { gone = gone + 1; Destroy(\"m1\"); }"));
        Focus(u"m1");
        HWND hwnd = form->Wnd(u"m1");
        switch (c.act) {
        case kType:
            Type(u"3");
            break;
        case kDelete:
            SendMessageW(hwnd, EM_SETSEL, 0, 0);
            Key(VK_DELETE);
            break;
        case kLeave:
            Type(u"3");
            if (form->Wnd(u"m1")) Focus(u"m2");
            break;
        case kMessage:
            SendMessageW(hwnd, c.message, c.wParam, c.lParam);
            break;
        }
        Pump();
        EXPECT_EQ(nullptr, form->Part(u"m1"));
        EXPECT_EQ("1", form->Var(u"gone"));
    }
    SetRealMode(was);
}

} // namespace
