// The text area window as a user meets it: the length limit in characters and in
// locale bytes for typing and pasting, Enter, tab and Delete, the answers of OnChar,
// Ctrl+A, the context menu, the wheel handed to the form, the commit and events at a
// focus loss, handlers that destroy their own area, and the recorded actions.
#include <xeport/display.h>
#include <xeport/editctl.h>
#include <xeport/hooks.h>
#include <xeport/threadid.h>
#include <xeport/menu.h>
#include <xeport/userpaint.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "components/XeTextArea/Xe_TextArea.h"
#include "mask_fixtures.h"
#include "textarea_fixtures.h"

namespace {

using namespace areatest;
using masktest::SetClipboard;

const char16_t kHangul = u'\uAC00'; // two bytes in code page 949

// The process code page for one test.
class CodePage {
public:
    // XeSetLocaleCP hands back the code page it replaces, and the destructor sets that one again.
    // An ASSERT that leaves a test early therefore still restores it, and later tests do not
    // inherit 949.
    explicit CodePage(unsigned int cp) : m_saved(XeSetLocaleCP(cp)) {}
    ~CodePage() { XeSetLocaleCP(m_saved); }

private:
    unsigned int m_saved;
};

TEST_F(AreaOnForm, TypingStopsAtTheLimitInCharactersUnlessItReplacesASelection) {
    ASSERT_EQ(0, form->Build(Area(u"t1", 10, u"MaxLength='5'")));
    Focus(u"t1");
    // The sixth character is dropped at the limit of five, while the first five stay.
    Type(u"abcdef");
    EXPECT_EQ("abcde", Prop(u"t1", u"Text"));
    // The selection covers "b", so X takes the place of one character and the length stays at
    // five; the full area accepts it for that reason.
    SendMessageW(form->Wnd(u"t1"), EM_SETSEL, 1, 2);
    Type(u"X");
    EXPECT_EQ("aXcde", WholeText(u"t1"));
    // The caret stands behind the X just typed, so Backspace removes that X and "aXcde" becomes
    // "acde".
    Key(VK_BACK);
    EXPECT_EQ("acde", WholeText(u"t1"));
    EXPECT_EQ("acde", Prop(u"t1", u"Text"));
}

TEST_F(AreaOnForm, TypingInBytesLeavesOutWhatNeedsTwoBytesWhenOneRemains) {
    CodePage cp(949);
    struct Case {
        const char* what;
        const WCHAR* text;
        std::pair<int, int> selection;
        char16_t typed;
        // Expected text in UTF-8, where EA B0 80 is U+AC00. The last literal is split before "cd"
        // because c and d are hex digits that the escape would otherwise swallow.
        const char* kept;
    } cases[] = {
        {"a double-byte character", u"abc", {3, 3}, kHangul, "abc"},
        {"Enter", u"abc", {3, 3}, u'\r', "abc"},
        {"a single byte", u"abc", {3, 3}, u'd', "abcd"},
        // The character replaces "a": one byte is free, too few for two.
        {"a double-byte character over one byte", u"abcd", {0, 1}, kHangul, "abcd"},
        {"a double-byte character over two bytes",
         u"abcd",
         {0, 2},
         kHangul,
         "\xEA\xB0\x80"
         "cd"},
    };
    // With a limit of 4 bytes, "abc" leaves one: the Hangul syllable and the CR LF of Enter need
    // two and stay out, "d" fits. Over "a" in "abcd" the sum is 4 - 1 + 2 = 5, so the text stays
    // whole, the selected "a" included; over "ab" it is 4 - 2 + 2 = 4, which fits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewForm();
        ASSERT_EQ(0, form->Build(Area(u"t1", 10, u"MaxLength='4' CheckLength='Byte'")));
        ASSERT_EQ(0, Put(u"t1", u"Text", c.text));
        Focus(u"t1");
        SendMessageW(form->Wnd(u"t1"), EM_SETSEL, c.selection.first, c.selection.second);
        SendMessageW(form->Wnd(u"t1"), WM_CHAR, c.typed, 1);
        Pump();
        EXPECT_EQ(c.kept, WholeText(u"t1"));
        EXPECT_EQ(c.kept, Prop(u"t1", u"Text"));
    }
}

TEST_F(AreaOnForm, EnterTabAndDeleteAsOnCharReportsThem) {
    ASSERT_EQ(0, form->Build(Area(u"t1", 10, u"Text='ab' OnChar='fnChar' OnKeyDown='fnKey'"),
                             u"function fnChar(obj, pre, ch, post, lo, hi) {}\n"
                             u"function fnKey(obj, ch, shift, ctrl, alt, lo, hi) {}"));
    Focus(u"t1");
    SendMessageW(form->Wnd(u"t1"), EM_SETSEL, 1, 1);
    // Focusing may already have raised events; clearing them here lets the count below cover Enter
    // alone.
    form->events.clear();
    Key(VK_RETURN);
    EXPECT_EQ("a\r\nb", WholeText(u"t1"));
    EXPECT_EQ("a\r\nb", Prop(u"t1", u"Text"));
    ASSERT_EQ(1u, Events("OnChar").size());
    // A result of 0 from find means the event starts with this text: the old value, the character
    // code 13 and the new value. The lo and hi arguments behind them are left out of the
    // comparison.
    EXPECT_EQ(0u, Events("OnChar")[0].find("OnChar(ab,13,a\r\nb,"));
    // A tab never goes in; the form moves the focus.
    SendMessageW(form->Wnd(u"t1"), WM_CHAR, u'\t', 1);
    EXPECT_EQ("a\r\nb", WholeText(u"t1"));
    // Delete: the key event first, then OnChar after the deletion.
    SendMessageW(form->Wnd(u"t1"), EM_SETSEL, 0, 0);
    form->events.clear();
    Key(VK_DELETE);
    EXPECT_EQ("\r\nb", WholeText(u"t1"));
    // Exactly two events, so the key event and the OnChar that follows are each raised once for a
    // single Delete; 46 is VK_DELETE in both.
    ASSERT_EQ(2u, form->events.size());
    EXPECT_EQ(0u, form->events[0].find("OnKeyDown(46,"));
    EXPECT_EQ(0u, form->events[1].find("OnChar(a\r\nb,46,\r\nb,"));
}

TEST_F(AreaOnForm, OnCharAnsweringZeroKeepsTheCharacterOut) {
    // Only an explicit 0 refuses the character. A handler that returns nothing counts as consent,
    // just like one returning 1.
    struct Case {
        const char16_t* body;
        const char* kept;
    } cases[] = {{u"return 0;", "ab"}, {u"", "abx"}, {u"return 1;", "abx"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.body));
        NewForm();
        ASSERT_EQ(0, form->Build(kDataset +
                                     Bound(u"t1", 10,
                                           u"OnChar='fnChar' OnCharChanged='fnChanged' "
                                           u"CanChange='fnCan'") +
                                     Area(u"t2", 80),
                                 u"function fnChar(obj, pre, ch, post, lo, hi) {" +
                                     std::u16string(c.body) +
                                     u"}\nfunction fnChanged(obj, pre, post) {}\n"
                                     u"function fnCan(obj, a, b) {}"));
        ASSERT_EQ(0, Put(u"t1", u"Text", u"ab"));
        Focus(u"t1");
        SendMessageW(form->Wnd(u"t1"), EM_SETSEL, 2, 2);
        // The text put in above must not show up among the events, since OnCharChanged is compared
        // as a complete list.
        form->events.clear();
        Type(u"x");
        EXPECT_EQ(c.kept, WholeText(u"t1"));
        EXPECT_EQ(c.kept, Prop(u"t1", u"Text"));
        const bool taken = std::string(c.kept) == "abx";
        // OnCharChanged comes once with the old and new text if the character went in, and not at
        // all if OnChar refused it.
        EXPECT_EQ(taken ? std::vector<std::string>{"OnCharChanged(ab,abx)"}
                        : std::vector<std::string>{},
                  Events("OnCharChanged"));
        // A refused character leaves nothing to commit.
        Focus(u"t2");
        EXPECT_EQ(taken ? 1u : 0u, Events("CanChange").size());
    }
}

// While a composition is open the change tracking waits; what the window changed
// meanwhile (here an undo) reaches the value when the composition ends.
TEST_F(AreaOnForm, AChangeDuringACompositionReachesTheValueWhenItEnds) {
    CodePage cp(949);
    // 0x412 is the Korean language identifier, matching the Hangul input mode the area asks for
    // below.
    xeport::SetInputLanguage(0x412);
    ASSERT_EQ(0, form->Build(Area(u"t1", 10, u"ImeMode='hangul'")));
    Focus(u"t1");
    Type(u"ab");
    // The caret goes to the front, so the composition opens before "ab" and not behind it.
    SendMessageW(form->Wnd(u"t1"), EM_SETSEL, 0, 0);
    xeport::DisplayComposition(u"\uD55C", 1);
    Pump();
    SendMessageW(form->Wnd(u"t1"), WM_CHAR, 0x1A, 1); // Ctrl+Z
    Pump();
    // Only the window's text is checked here, because the value is not expected to follow until
    // the composition has ended.
    EXPECT_EQ("", WholeText(u"t1"));
    // An empty composition string closes the open one, which is the moment the area compares its
    // window with its value again.
    xeport::DisplayComposition(u"", 0);
    Pump();
    EXPECT_EQ("", Prop(u"t1", u"Text"));
}

TEST_F(AreaOnForm, CtrlASelectsAllButNotWithShift) {
    ASSERT_EQ(0, form->Build(Area(u"t1", 10, u"Text='one\ntwo'")));
    Focus(u"t1");
    struct Case {
        bool shift;
        // The line break is held as CR LF, so "one", the break and "two" make 3 + 2 + 3 = 8
        // positions, and selecting all gives 0 to 8. With Shift held the caret has to stay at 2.
        std::pair<int, int> selection;
    } cases[] = {{true, {2, 2}}, {false, {0, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        SendMessageW(form->Wnd(u"t1"), EM_SETSEL, 2, 2);
        // The modifiers go down before A and come up after it, so A is handled while they are
        // held. One left down would carry over into the next case.
        xeport::InputKey(VK_CONTROL, false);
        if (c.shift) xeport::InputKey(VK_SHIFT, false);
        xeport::InputKey('A', false);
        xeport::InputKey('A', true);
        if (c.shift) xeport::InputKey(VK_SHIFT, true);
        xeport::InputKey(VK_CONTROL, true);
        Pump();
        EXPECT_EQ(c.selection, Sel(u"t1"));
    }
}

TEST_F(AreaOnForm, ThePasteIsCutToTheRoomAndNeverEndsOnALeadByte) {
    CodePage cp(949);
    const std::u16string hangul = u"\uAC00\uAC01";
    struct Case {
        const char* what;
        const char16_t* attributes;
        UINT format;
        // Raw clipboard bytes, built with an explicit length because UTF-16 text such as "wxyz"
        // has zero bytes in it that would end a plain C string early.
        std::string data;
        const char* shown;
    } cases[] = {
        {"characters", u"MaxLength='4'", CF_UNICODETEXT, std::string((const char*)u"wxyz", 8),
         "abwx"},
        {"bytes, the lead byte left out", u"MaxLength='5' CheckLength='Byte'", CF_UNICODETEXT,
         std::string((const char*)hangul.data(), 4), "ab\xEA\xB0\x80"},
        {"8-bit text", u"MaxLength='5' CheckLength='Byte'", CF_TEXT, "wxyz", "abwxy"},
        {"nothing fits", u"MaxLength='3' CheckLength='Byte'", CF_UNICODETEXT,
         std::string((const char*)hangul.data(), 4), "ab"},
        {"read-only", u"Readonly='TRUE'", CF_UNICODETEXT, std::string((const char*)u"w", 2), "ab"},
        {"no text", u"", 0, "", "ab"},
    };
    // "ab" is there already, so a limit of 4 characters leaves room for "wx". A limit of 5 bytes
    // leaves three: one Hangul syllable takes two and the next no longer fits, whereas three
    // single-byte letters do. A limit of 3 bytes leaves one, too few for any syllable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewForm();
        ASSERT_EQ(0, form->Build(Area(u"t1", 10, u"Text='ab' " + std::u16string(c.attributes))));
        // Data from the previous case would otherwise still be there to paste. The case with
        // format 0 relies on this, as it puts nothing on the clipboard.
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
        if (c.format) SetClipboard(c.format, c.data.data(), c.data.size());
        Focus(u"t1");
        SendMessageW(form->Wnd(u"t1"), EM_SETSEL, 2, 2);
        SendMessageW(form->Wnd(u"t1"), WM_PASTE, 0, 0);
        Pump();
        EXPECT_EQ(c.shown, WholeText(u"t1"));
        EXPECT_EQ(c.shown, Prop(u"t1", u"Text"));
        // Selections count UTF-16 units while Prop answers in UTF-8, so the text is converted back
        // (65001 is UTF-8) before measuring. The Hangul case has five bytes but a length of 3.
        const int n = (int)Xe_WString(Prop(u"t1", u"Text").c_str(), -1, 65001).GetLength();
        // The caret is expected behind the pasted text only where something went in; the cases
        // that keep "ab" make no claim about it.
        if (std::string(c.shown) != "ab") {
            EXPECT_EQ(std::make_pair(n, n), Sel(u"t1"));
        }
    }
}

TEST_F(AreaOnForm, TheWheelGoesToTheFormWithoutBarsAndAtTheBottom) {
    std::u16string lines;
    for (int i = 0; i < 30; ++i) lines += u"line\n";
    ASSERT_EQ(0, form->Build(Area(u"t1", 10) + Area(u"t2", 80, u"VScroll='TRUE'")));
    ASSERT_EQ(0, Put(u"t2", u"Text", lines.c_str()));
    // Tells whether the area passed the wheel on, by looking for a wheel message in the form's
    // queue. Older ones are drained first, and the one found is removed, so each call sees only
    // its own result.
    auto wheel = [&](const WCHAR* id, int distance) {
        MSG stale;
        while (PeekMessageW(&stale, form->Hwnd(), WM_MOUSEWHEEL, WM_MOUSEWHEEL, PM_REMOVE)) {
        }
        // The distance is a signed value in the high word, so -120 has to be narrowed to 16 bits
        // (0xFF88) before it is packed.
        SendMessageW(form->Wnd(id), WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)distance),
                     MAKELPARAM(20, 20));
        MSG m;
        return PeekMessageW(&m, form->Hwnd(), WM_MOUSEWHEEL, WM_MOUSEWHEEL, PM_REMOVE) != 0;
    };
    EXPECT_TRUE(wheel(u"t1", -120));
    EXPECT_TRUE(wheel(u"t1", 120));
    // A vertical bar at its top: down scrolls the area, up goes to the form.
    const HWND t2 = form->Wnd(u"t2");
    EXPECT_TRUE(wheel(u"t2", 120));
    EXPECT_FALSE(wheel(u"t2", -120));
    EXPECT_LT(0, (int)SendMessageW(t2, EM_GETFIRSTVISIBLELINE, 0, 0));
    // At its bottom: down goes to the form, up scrolls.
    SendMessageW(t2, EM_SETSEL, 200, 200);
    // Position 200 lies past the end of the 30 short lines, so the caret lands at the end of the
    // text and scrolling to it brings the area to its lowest position.
    SendMessageW(t2, EM_SCROLLCARET, 0, 0);
    const int bottom = (int)SendMessageW(t2, EM_GETFIRSTVISIBLELINE, 0, 0);
    EXPECT_TRUE(wheel(u"t2", -120));
    EXPECT_EQ(bottom, (int)SendMessageW(t2, EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_FALSE(wheel(u"t2", 120));
    EXPECT_GT(bottom, (int)SendMessageW(t2, EM_GETFIRSTVISIBLELINE, 0, 0));
}

TEST_F(AreaOnForm, LeavingForAComponentCommitsThenRaisesOnKillFocus) {
    const std::u16string events = u"CanChange='fnEvent' OnChanged='fnEvent' OnKillFocus='fnEvent'";
    ASSERT_EQ(0, form->Build(kDataset + Bound(u"t1", 10, events) + Area(u"t2", 80),
                             u"function fnEvent(obj) {}"));
    Focus(u"t1");
    Type(u"x");
    // The events of typing are dropped, leaving only what the focus change raises.
    form->events.clear();
    Focus(u"t2");
    std::vector<std::string> seen;
    // Other events may come in between; the filter ignores them but keeps the order of these
    // three, which is what the test is about.
    for (const std::string& e : form->events)
        if (e.rfind("CanChange(", 0) == 0 || e.rfind("OnChanged(", 0) == 0 ||
            e.rfind("OnKillFocus(", 0) == 0)
            seen.push_back(e);
    EXPECT_EQ(
        (std::vector<std::string>{"CanChange(alpha,xalpha)", "OnChanged(xalpha)", "OnKillFocus()"}),
        seen);
    // The edit has reached the bound column of the dataset, not just the area's own value.
    EXPECT_EQ("xalpha", form->Cell(u"ds", u"memo"));
}

TEST_F(AreaOnForm, LeavingForTheFormWindowAloneRaisesNoOnKillFocus) {
    ASSERT_EQ(0, form->Build(Area(u"t1", 10, u"OnKillFocus='fnEvent' Visible='TRUE'"),
                             u"function fnEvent(obj) {}"));
    Focus(u"t1");
    // Nothing visible to go back to: the area itself is hidden.
    form->events.clear();
    ShowWindow(form->Wnd(u"t1"), SW_HIDE);
    ::SetFocus(form->Hwnd());
    Pump();
    EXPECT_TRUE(Events("OnKillFocus").empty());
}

// The popups opened on this thread, each cancelled as it opens.
int t_popups = 0;
// Runs before each window on the thread is created. The class #32768 is the system's menu window;
// the Escape queued here ends the menu's modal loop, which would otherwise keep the WM_RBUTTONUP
// call in the test from returning.
LRESULT CALLBACK CountPopups(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        WCHAR name[16] = {};
        GetClassNameW((HWND)wParam, name, 16);
        if (std::u16string(name) == u"#32768") {
            ++t_popups;
            xeport::InputKey(VK_ESCAPE, false);
            xeport::InputKey(VK_ESCAPE, true);
        }
    }
    // Passing the call on lets the window be created as usual; a nonzero answer to HCBT_CREATEWND
    // would prevent it.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(AreaOnForm, TheContextMenuFollowsUsePopupMenuAndOnRButtonUpFiresAlways) {
    HHOOK hook = SetWindowsHookExW(WH_CBT, CountPopups, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    struct Case {
        const char16_t* popup;
        int menus;
    } cases[] = {{u"TRUE", 1}, {u"FALSE", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.popup));
        NewForm();
        ASSERT_EQ(0, form->Build(Area(u"t1", 10,
                                      u"OnRButtonUp='fnUp' UsePopupMenu='" +
                                          std::u16string(c.popup) + u"'"),
                                 u"function fnUp(obj, x, y) {}"));
        t_popups = 0;
        SendMessageW(form->Wnd(u"t1"), WM_RBUTTONUP, 0, MAKELPARAM(4, 4));
        Pump();
        EXPECT_EQ(c.menus, t_popups);
        // The handler gets the click position and runs exactly once, whether or not a menu opened.
        EXPECT_EQ(std::vector<std::string>{"OnRButtonUp(4,4)"}, Events("OnRButtonUp"));
    }
    UnhookWindowsHookEx(hook);
}

TEST_F(AreaOnForm, AHandlerDestroyingItsAreaEndsTheHandlingThere) {
    // The user action that leads to the event under test. Several events share one action, since
    // leaving the area or clicking it raises more than one.
    enum Act { kType, kLeave, kClick, kDelete, kKey, kMove };
    struct Case {
        const char16_t* event;
        Act act;
    } cases[] = {
        {u"OnChar", kType},       {u"OnCharChanged", kType}, {u"CanChange", kLeave},
        {u"OnKillFocus", kLeave}, {u"OnChanged", kLeave},    {u"OnFocus", kLeave},
        {u"OnClick", kClick},     {u"OnChar", kDelete},      {u"OnKeyDown", kKey},
        {u"OnMouseOver", kMove},  {u"OnRButtonUp", kClick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.event));
        NewForm();
        ASSERT_EQ(
            0, form->Build(kDataset +
                               Bound(u"t1", 10,
                                     std::u16string(c.event) + u"='fnGone' UsePopupMenu='FALSE'") +
                               Area(u"t2", 80),
                           u"function fnGone(obj) { Destroy(\"t1\"); }"));
        // The handler may already run here or in any later step, as OnFocus does, so each
        // following step first checks that the window still exists.
        Focus(u"t1");
        // Typed in every case, so that leaving the area has a change to commit and CanChange and
        // OnChanged have a reason to fire.
        if (form->Wnd(u"t1")) Type(u"a");
        if (c.act == kType && form->Wnd(u"t1")) Type(u"x");
        if (c.act == kLeave && form->Wnd(u"t1")) Focus(u"t2");
        // Both buttons are clicked, left for OnClick and right for OnRButtonUp. The popup menu is
        // switched off in the markup because no hook is installed here to cancel it.
        if (c.act == kClick && form->Wnd(u"t1")) Click(u"t1", 5, 5, VK_LBUTTON);
        if (c.act == kClick && form->Wnd(u"t1")) Click(u"t1", 5, 5, VK_RBUTTON);
        if (c.act == kDelete && form->Wnd(u"t1")) {
            SendMessageW(form->Wnd(u"t1"), EM_SETSEL, 0, 0);
            Key(VK_DELETE);
        }
        if (c.act == kKey && form->Wnd(u"t1")) Key(VK_LEFT);
        if (c.act == kMove && form->Wnd(u"t1")) {
            SendMessageW(form->Wnd(u"t1"), WM_MOUSEMOVE, 0, MAKELPARAM(7, 7));
            Pump();
        }
        EXPECT_EQ(nullptr, form->Part(u"t1"));
    }
}

TEST_F(AreaOnForm, UserActionsAreRecordedUnderTheirNames) {
    ASSERT_EQ(0, form->Build(Area(u"t1", 10, u"UsePopupMenu='FALSE'")));
    Focus(u"t1");
    // Recording starts only after the focus is set, so the recorded list begins with the typing.
    global->recording = 1;
    Type(u"q");
    Click(u"t1", 6, 7);
    Click(u"t1", 6, 7, VK_RBUTTON);
    global->recording = 0;
    std::vector<std::string> seen;
    for (const std::string& r : global->recorded)
        if (r.rfind("Char[", 0) == 0 || r.rfind("LDown[", 0) == 0 || r.rfind("LUp[", 0) == 0 ||
            r.rfind("RUp[", 0) == 0 || r.rfind("OnKeyDown[", 0) == 0)
            seen.push_back(r);
    // Key code 231 is VK_PACKET, the key under which injected Unicode characters arrive, and 113
    // is "q". The right click appears as RUp only, because the filter lets no record of its button
    // press through.
    EXPECT_EQ((std::vector<std::string>{"OnKeyDown[231,0]", "Char[113]", "LDown[6,7]", "LUp[6,7]",
                                        "RUp[6,7]"}),
              seen);
}

} // namespace
