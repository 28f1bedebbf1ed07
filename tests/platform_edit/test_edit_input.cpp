// Keys, typed and pasted text, undo, the clipboard, the input method and the
// context menu of the edit window, driven through injected input.
#include <gtest/gtest.h>

#include <xeport/display.h>
#include <xeport/imm.h>
#include <xeport/threadid.h>
#include <xeport/userinput.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "edit_fixture.h"

using namespace edittest;

namespace {

// Shared steps for the input tests. Notices() hands over the collected notices and empties the
// list, so a call with the result dropped, as in Focus, keeps notices from the set-up out of later
// checks.
struct InputTest : EditTest {
    void Focus() {
        SetFocus(H());
        uitest::Pump();
        Notices();
    }
    // The text travels through the clipboard and stays there, so a test that checks the clipboard
    // later has to allow for it.
    void Paste(const std::u16string& s) {
        SetClipboardText(s);
        edit->SendMessage(WM_PASTE);
    }
};

// Vector equality compares order and count, so a swapped, missing or repeated notice fails the
// tests that use this.
const std::vector<WORD> kBoth{EN_CHANGE, EN_UPDATE};

} // namespace

TEST_F(InputTest, ReadOnlyMovesAndCopiesButNeverChanges) {
    Make(ES_READONLY, WS_EX_CLIENTEDGE, u"hello");
    Focus();
    Select(5, 5);
    Key(VK_LEFT);
    EXPECT_EQ(Caret(), 4);
    Key(VK_LEFT, {VK_SHIFT});
    EXPECT_EQ(Anchor(), 4);
    EXPECT_EQ(Caret(), 3);
    Key(VK_BACK);
    Key(VK_DELETE);
    Paste(u"zz");
    Type(u"q");
    edit->SendMessage(WM_UNDO);
    EXPECT_EQ(Text(), u"hello");
    SetClipboardText(u"");
    // The selection from 3 to 4 has outlived the refused edits, so the copy yields the one
    // character at index 3 of "hello".
    Key('C', {VK_CONTROL});
    EXPECT_EQ(ClipboardText(), u"l");
}

TEST_F(InputTest, NumberModeFiltersTypingAndPasting) {
    Make(ES_NUMBER);
    Focus();
    Type(u"1a");
    EXPECT_EQ(Text(), u"1");
    edit->SetWindowText(u"");
    // "12a3" is not a number as a whole, so the letter is filtered out and the caret stands after
    // the three characters kept, not after the four pasted.
    Paste(u"12a3");
    EXPECT_EQ(Text(), u"123");
    EXPECT_EQ(Caret(), 3);
    edit->SetWindowText(u"");
    Paste(u"-12.5");
    EXPECT_EQ(Text(), u"-12.5"); // a number as a whole stays as it is
}

// Code page 949 counts a Hangul syllable as two bytes and an ASCII letter as one. The limit of 5
// is in bytes because SetLimitText gets 0 as its second argument, so "abcd" leaves room for one
// byte.
TEST_F(InputTest, PastingIntoAByteLimit) {
    const unsigned int before = XeSetLocaleCP(949);
    Make();
    edit->SetLimitText(5, 0);
    edit->SetWindowText(u"abcd");
    Focus();
    Select(4, 4);
    Paste(u"xyz");
    EXPECT_EQ(Text(), u"abcdx");
    edit->SetWindowText(u"abcd");
    Select(4, 4);
    Paste(u"\uAC00"); // two bytes where one is left
    EXPECT_EQ(Text(), u"abcd");
    edit->SetWindowText(u"ab");
    Select(2, 2);
    Paste(u"\uAC00\uAC01"); // three bytes left: the first character only
    EXPECT_EQ(Text(), u"ab\uAC00");
    // The checks above are EXPECTs, which carry on after a failure, so the earlier code page comes
    // back for later tests either way.
    XeSetLocaleCP(before);
}

TEST_F(InputTest, PastedLineBreaksGoWhenTheWindowAsks) {
    Make();
    Focus();
    // With 1, both \r\n and a lone \n are dropped while a lone \r stays. With 0, the line feed is
    // kept even in a single-line window.
    edit->removeCrLf = 1;
    Paste(u"a\r\nb\nc\rd");
    EXPECT_EQ(Text(), u"abc\rd");
    edit->removeCrLf = 0;
    edit->SetWindowText(u"");
    Paste(u"a\nb");
    EXPECT_EQ(Text(), u"a\nb");
}

// Undo exchanges the text with one saved state, so a second undo acts as a redo. After typing a
// and b the saved state is "a", and each WM_UNDO or Ctrl+Z flips the text between "a" and "ab".
TEST_F(InputTest, UndoSwapsOneLevel) {
    Make();
    Focus();
    Type(u"a");
    Type(u"b");
    edit->SendMessage(WM_UNDO);
    EXPECT_EQ(Text(), u"a");
    edit->SendMessage(WM_UNDO);
    EXPECT_EQ(Text(), u"ab");
    Key('Z', {VK_CONTROL});
    EXPECT_EQ(Text(), u"a");
    Key('Z', {VK_CONTROL}); // the character of Ctrl+Z leaves the undo buffer alone
    EXPECT_EQ(Text(), u"ab");
    Key('Z', {VK_CONTROL});
    EXPECT_EQ(Text(), u"a");
    // EM_UNDO does nothing here although Ctrl+Z has just swapped the texts: the two messages are
    // not interchangeable in this window.
    EXPECT_EQ(edit->SendMessage(EM_UNDO), 0);
    EXPECT_EQ(Text(), u"a");
    // Alt+Backspace brings the undo buffer back only when EM_CANUNDO says so.
    EXPECT_EQ(edit->InputKey(VK_BACK, 0, 1, 0), 0);
    edit->ReplaceSel(u"x", TRUE);
    EXPECT_TRUE(edit->CanUndo());
    EXPECT_EQ(Text(), u"ax");
    // The saved state is still the "ab" of the last swap. ReplaceSel made undo available without
    // storing the "a" it started from, so Alt+Backspace turns "ax" into "ab".
    EXPECT_EQ(edit->InputKey(VK_BACK, 0, 1, 0), 1);
    EXPECT_EQ(Text(), u"ab");
}

TEST_F(InputTest, MovementKeysInASingleLineWindow) {
    Make(0, WS_EX_CLIENTEDGE, u"hello world");
    Focus();
    // Each case starts with an empty selection at from. Ctrl+Right from 2 and Ctrl+Left from 8
    // both land on 6, the start of "world", and Up and Down step one character like Left and
    // Right. Left at 0 moves nothing but still has to notify.
    struct Case {
        int from;
        WORD vk;
        std::vector<WORD> mods;
        int anchor, caret;
    } cases[] = {
        {5, VK_HOME, {VK_SHIFT}, 5, 0},
        {11, VK_RIGHT, {VK_CONTROL}, 11, 11},
        {2, VK_RIGHT, {VK_CONTROL}, 6, 6},
        {8, VK_LEFT, {VK_CONTROL}, 6, 6},
        {3, VK_UP, {}, 2, 2},
        {3, VK_DOWN, {}, 4, 4},
        {3, VK_END, {VK_SHIFT}, 3, 11},
        {0, VK_LEFT, {}, 0, 0},
        {4, VK_PRIOR, {}, 4, 4},
    };
    for (const Case& c : cases) {
        Select(c.from, c.from);
        // Drops whatever Select may have caused, so the check below sees the key alone.
        Notices();
        Key(c.vk, c.mods);
        EXPECT_EQ(Anchor(), c.anchor) << c.vk << " from " << c.from;
        EXPECT_EQ(Caret(), c.caret) << c.vk << " from " << c.from;
        if (c.vk != VK_PRIOR)
            EXPECT_EQ(Notices(), kBoth) << "every handled key notifies";
        else
            EXPECT_TRUE(Notices().empty()) << "Page Up is not a single-line key";
    }
    Select(5, 5);
    Key(VK_RETURN);
    EXPECT_EQ(Text(), u"hello world");
}

// The lines start at 0, 7 and 10, since each \n takes one position. From 5, Down stops at 9 and
// the next Down reaches 10 + 5 = 15, so passing the shorter line must not overwrite the remembered
// column.
TEST_F(InputTest, MultiLineKeysAndOneLineFeedPerReturn) {
    Make(ES_MULTILINE, WS_EX_CLIENTEDGE, u"abcdef\nxy\nlmnop", 200, 80);
    Focus();
    Select(5, 5);
    Key(VK_DOWN);
    EXPECT_EQ(Caret(), 9); // end of the shorter line
    Key(VK_DOWN);
    EXPECT_EQ(Caret(), 15);   // the remembered column 5
    Key(VK_UP, {VK_CONTROL}); // refused
    EXPECT_EQ(Caret(), 15);
    Select(2, 2);
    Key(VK_RETURN);
    Key(VK_TAB);
    EXPECT_EQ(Text(), u"ab\n\tcdef\nxy\nlmnop");
    Key(VK_DELETE, {VK_CONTROL}); // to the end of the line
    EXPECT_EQ(Text(), u"ab\n\t\nxy\nlmnop");
    EXPECT_EQ(edit->SendMessage(EM_GETLINECOUNT), 4);
    EXPECT_EQ(edit->SendMessage(EM_LINEINDEX, 2), 5);
    EXPECT_EQ(edit->SendMessage(EM_LINELENGTH, 3), 5);
    EXPECT_EQ(edit->SendMessage(EM_LINEFROMCHAR, 6), 2);
}

TEST_F(InputTest, SelectAllThenDeleteNotifiesInOrder) {
    Make(0, WS_EX_CLIENTEDGE, u"some text");
    Focus();
    Key('A', {VK_CONTROL});
    EXPECT_EQ(Anchor(), 0);
    EXPECT_EQ(Caret(), 9);
    // Clears the notices of the steps before, so the pair below belongs to Delete.
    Notices();
    Key(VK_DELETE);
    EXPECT_EQ(Text(), u"");
    EXPECT_EQ(Notices(), kBoth);
    // Backspace and Delete without a selection.
    edit->SetWindowText(u"abc");
    Select(2, 2);
    // Backspace removes the b before the caret and moves the caret to 1; Delete then removes the c
    // after it and the caret stays.
    Key(VK_BACK);
    EXPECT_EQ(Text(), u"ac");
    Key(VK_DELETE);
    EXPECT_EQ(Text(), u"a");
    EXPECT_EQ(Caret(), 1);
}

TEST_F(InputTest, PasswordDisplayRefusesCopiesAndWideCharacters) {
    Make(ES_PASSWORD, WS_EX_CLIENTEDGE, u"secret");
    Focus();
    SetClipboardText(u"keep");
    Key('A', {VK_CONTROL});
    edit->SendMessage(WM_COPY);
    // A refused cut has to leave the text alone as well: skipping just the copy would lose the
    // selected text.
    edit->SendMessage(WM_CUT);
    EXPECT_EQ(ClipboardText(), u"keep");
    EXPECT_EQ(Text(), u"secret");
    Select(6, 6);
    // The accented letter is dropped by itself; the A typed after it still goes in.
    Type(u"\u00e9A");
    EXPECT_EQ(Text(), u"secretA");
}

TEST_F(InputTest, CutCopyAndClearThroughKeys) {
    Make(0, WS_EX_CLIENTEDGE, u"abcdef");
    Focus();
    Select(1, 3);
    Key(VK_INSERT, {VK_CONTROL});
    EXPECT_EQ(ClipboardText(), u"bc");
    Key('X', {VK_CONTROL});
    EXPECT_EQ(Text(), u"adef");
    Select(4, 4);
    // Pastes the "bc" that Ctrl+X put on the clipboard at the caret, which stands at the end.
    Key(VK_INSERT, {VK_SHIFT});
    EXPECT_EQ(Text(), u"adefbc");
    Select(0, 1);
    edit->SendMessage(WM_CLEAR);
    EXPECT_EQ(Text(), u"defbc");
    edit->SetWindowText(u"abcdef");
    Select(1, 3);
    Key('X', {VK_CONTROL});
    EXPECT_EQ(Text(), u"adef");
    Key('Z', {VK_CONTROL}); // the cut saved the state before it
    EXPECT_EQ(Text(), u"abcdef");
}

TEST_F(InputTest, CaseModesAndControlCharacters) {
    Make(ES_UPPERCASE);
    Focus();
    Type(u"ab\x01\x1f");
    EXPECT_EQ(Text(), u"AB\x1f");      // U+001E and U+001F pass
    Make(ES_LOWERCASE | ES_UPPERCASE); // both: neither
    Focus();
    Type(u"aB");
    EXPECT_EQ(Text(), u"aB");
}

// While composing, the text lives in m_CompStr and Text() stays empty. The result then has to
// enter the text one time, clear m_Composing and bring the caret back to one pixel wide.
TEST_F(InputTest, AKoreanCompositionIsInlineAndCommitsOnce) {
    xeport::SetInputLanguage(0x412);
    Make();
    Focus();
    HIMC imc = ImmGetContext(H());
    ImmSetConversionStatus(imc, IME_CMODE_NATIVE, IME_SMODE_AUTOMATIC);
    xeport::DisplayComposition(u"\uD55C", 1);
    uitest::Pump();
    EXPECT_EQ(edit->Status().m_Composing, 1);
    EXPECT_EQ(edit->Status().m_CompStr, Xe_WString(u"\uD55C"));
    GUITHREADINFO gui{};
    // GetGUIThreadInfo fails unless cbSize holds the size of the structure.
    gui.cbSize = sizeof gui;
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &gui));
    EXPECT_EQ(gui.rcCaret.right - gui.rcCaret.left, 16); // as wide as "00"
    EXPECT_EQ(Text(), u"");
    xeport::DisplayCompositionResult(u"\uD55C");
    uitest::Pump();
    EXPECT_EQ(Text(), u"\uD55C");
    EXPECT_EQ(edit->Status().m_Composing, 0);
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &gui));
    EXPECT_EQ(gui.rcCaret.right - gui.rcCaret.left, 1);
    xeport::SetInputLanguage(0x409);
}

TEST_F(InputTest, ACompositionThatDoesNotFitIsCancelled) {
    const unsigned int before = XeSetLocaleCP(949);
    xeport::SetInputLanguage(0x412);
    Make(0, WS_EX_CLIENTEDGE, u"ab");
    edit->SetLimitText(3, 0);
    Focus();
    Select(2, 2);
    xeport::DisplayComposition(u"\uD55C", 1); // two bytes where one is left
    uitest::Pump();
    EXPECT_EQ(edit->Status().m_Composing, 0);
    EXPECT_TRUE(xeport::DisplayCompositionText(nullptr).empty());
    // A result that still arrives after the cancel must add nothing: "ab" and the syllable would
    // take four bytes against a limit of 3.
    xeport::DisplayCompositionResult(u"\uD55C");
    uitest::Pump();
    EXPECT_EQ(Text(), u"ab");
    // Read-only and number windows take no composition at all.
    Make(ES_NUMBER);
    Focus();
    xeport::DisplayComposition(u"\uD55C", 1);
    uitest::Pump();
    EXPECT_EQ(edit->Status().m_Composing, 0);
    // Nor one the program gives them (the Hanja key), whatever was committed before:
    // the earlier result is no part of the new composition.
    Make(ES_READONLY, WS_EX_CLIENTEDGE, u"abc");
    Focus();
    // Gives the input method an earlier result before the Hanja key is pressed. The read-only
    // window must not take it, as the last check on the text shows.
    xeport::DisplayCompositionResult(u"et");
    uitest::Pump();
    Select(1, 3);
    Key(VK_HANJA);
    EXPECT_EQ(edit->Status().m_Composing, 0);
    EXPECT_EQ(Text(), u"abc");
    xeport::SetInputLanguage(0x409);
    XeSetLocaleCP(before);
}

TEST_F(InputTest, TheContextMenuOffersTheEnabledItems) {
    Make(0, WS_EX_CLIENTEDGE, u"abc");
    Focus();
    SetClipboardText(u"x");
    // The pair a, c is passed to Select. An empty selection disables Cut, Copy and Delete, and a
    // selection of the whole text disables Select All. Paste is enabled in both cases, with text
    // on the clipboard.
    struct Case {
        int a, c;
        std::vector<std::pair<UINT, bool>> want; // Undo, Cut, Copy, Paste, Delete, Select All
    } cases[] = {
        {0,
         0,
         {{0x304, true},
          {0x300, false},
          {0x301, false},
          {0x302, true},
          {0x303, false},
          {0xb1, true}}},
        {0,
         3,
         {{0x304, true},
          {0x300, true},
          {0x301, true},
          {0x302, true},
          {0x303, true},
          {0xb1, false}}},
    };
    for (const Case& c : cases) {
        Select(c.a, c.c);
        edit->menuItems.clear();
        // These keys drive the open menu; Escape closes it without a choice, so the text is the
        // same for the next case.
        edit->menuKeys = {VK_ESCAPE};
        edit->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(edit->menuItems, c.want);
    }
    // Choosing an item sends its command; the commands reach the messages.
    Select(0, 3);
    edit->menuKeys = {VK_DOWN, VK_DOWN, VK_RETURN}; // Undo, Cut
    edit->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    // The chosen command has to be dispatched before the text is read.
    uitest::Pump();
    EXPECT_EQ(Text(), u"");
    // Each id equals the number of the message it leads to: WM_CUT is 0x300, WM_UNDO is 0x304 and
    // EM_SETSEL is 0xb1.
    struct Command {
        UINT id, message;
    } commands[] = {{0x300, WM_CUT},   {0x301, WM_COPY}, {0x302, WM_PASTE},
                    {0x303, WM_CLEAR}, {0x304, WM_UNDO}, {0xb1, EM_SETSEL}};
    for (const Command& c : commands) {
        edit->seen.clear();
        edit->SendMessage(WM_COMMAND, c.id, 0);
        // Looks for the message anywhere in the list, since handling a command may bring other
        // messages too.
        EXPECT_NE(std::find(edit->seen.begin(), edit->seen.end(), c.message), edit->seen.end())
            << c.id;
    }
}

TEST_F(InputTest, DoubleClickSelectsAWord) {
    Make(0, WS_EX_CLIENTEDGE, u"hello world");
    // Character 7 is the o of "world"; the small offsets put the click inside it, and the
    // selection has to widen to the whole word, 6 to 11.
    const POINT p = At(7);
    edit->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x + 2, p.y + 4));
    EXPECT_EQ(Anchor(), 6);
    EXPECT_EQ(Caret(), 11);
}

// The press sets the anchor, takes the focus and captures the mouse, the move carries the caret,
// and the release has to end both the capture and m_Selecting.
TEST_F(InputTest, DraggingSelects) {
    Make(0, WS_EX_CLIENTEDGE, u"abcdef");
    const POINT a = At(1), b = At(4);
    edit->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x + 1, a.y + 4));
    EXPECT_EQ(GetCapture(), H());
    EXPECT_EQ(GetFocus(), H());
    edit->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x + 1, b.y + 4));
    edit->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(b.x + 1, b.y + 4));
    EXPECT_EQ(Anchor(), 1);
    EXPECT_EQ(Caret(), 4);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(edit->Status().m_Selecting, 0);
}

TEST_F(InputTest, ARefusedStringTellsTheParentTheLimitIsReached) {
    Make(0, WS_EX_CLIENTEDGE, u"abc");
    edit->SetLimitText(3, 1);
    Focus();
    Select(3, 3);
    // With no room left the string is refused outright, and EN_MAXTEXT is the one notice: no
    // change or update is reported for unchanged text.
    EXPECT_EQ(edit->InputText(u"de"), 0);
    EXPECT_EQ(Text(), u"abc");
    EXPECT_EQ(Notices(), (std::vector<WORD>{EN_MAXTEXT}));
    Type(u"d"); // a refused character is silent
    EXPECT_TRUE(Notices().empty());
    // A preview leaves the window as it is.
    Xe_EditBase::Xe_EditBuffer out;
    int handled = 0;
    // The preview writes its result to out: Backspace at 3 would leave "ab". AfterText returns 0
    // for z because the text is already at its limit.
    EXPECT_EQ(edit->AfterKey(out, VK_BACK, 0, 0, 0, handled), 1);
    EXPECT_EQ(out.m_Text, Xe_WString(u"ab"));
    EXPECT_EQ(edit->AfterText(out, u'z'), 0);
    EXPECT_EQ(Text(), u"abc");
    EXPECT_TRUE(Notices().empty());
}
