/*
 * Drives an Edit control through messages, typed keys and the mouse, then checks its text,
 * selection, notifications, scrolling, hit testing and pixels. The fixture's helpers make an edit
 * and read its state back, and others move text through the clipboard. The geometry checks rest on
 * the fixed font, so positions follow from counting characters. Notifications collect in a shared
 * log and the clipboard outlives a single step, so tests clear the one and fill the other before
 * relying on them. Keys sent with Tap need the edit focused first, whereas messages sent to its
 * handle do not.
 */
#include "ctl_test_util.h"

#include <cstring>

#include <xeport/clipboard.h>
#include <xeport/editctl.h>
#include <xeport/globalmem.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

// The fixed font draws every character 8 pixels wide and 16 high.
const int kW = 8, kH = 16;

struct EditTest : ControlTest {
    // No border style is added, so text starts at the window's own corner and positions come out
    // as multiples of kW and kH. The default size holds 20 characters on one line.
    HWND Edit(DWORD style, int w = 160, int h = 20, LPCWSTR text = u"") {
        return Make(u"Edit", style | WS_VISIBLE, 10, 10, w, h, 5, text);
    }
    static void Type(HWND e, const std::u16string& s) {
        // Sends the characters straight to the edit, so it needs no focus and sees no key-down
        // messages.
        for (char16_t c : s) SendMessageW(e, WM_CHAR, c, 1);
    }
    static std::u16string Text(HWND e) {
        const int n = GetWindowTextLengthW(e);
        // The extra element takes the terminator that GetWindowTextW writes; the later resize
        // drops it again.
        std::u16string s((size_t)n + 1, u'\0');
        GetWindowTextW(e, s.data(), n + 1);
        s.resize((size_t)n);
        return s;
    }
    static std::pair<int, int> Sel(HWND e) {
        DWORD a = 0, b = 0;
        // Through the two pointers the positions arrive as full 32-bit values; the message's
        // return value has just 16 bits for each.
        SendMessageW(e, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
        return {(int)a, (int)b};
    }
    // Changes the edit: the selection is collapsed afterwards, so a caller must set it again
    // before testing more of it.
    static int Caret(HWND e) {
        // The moving end: collapse to it with EM_SETSEL(-1) and read it back.
        const auto before = Sel(e);
        SendMessageW(e, EM_SETSEL, (WPARAM)-1, 0);
        const int c = Sel(e).first;
        (void)before;
        return c;
    }
    static void Clip(const std::u16string& s) {
        // A fatal assertion only leaves this helper, not the test that called it, and needs a void
        // return type.
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // The clipboard wants movable memory. The size is in bytes with the terminator, so "xyz"
        // takes (3 + 1) * 2 = 8.
        HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * 2);
        std::memcpy(GlobalLock(m), s.c_str(), (s.size() + 1) * 2);
        GlobalUnlock(m);
        // From here the system owns the memory, so it is not freed.
        SetClipboardData(CF_UNICODETEXT, m);
        CloseClipboard();
    }
    // Gives an empty string when the clipboard cannot be opened or holds no Unicode text.
    static std::u16string FromClip() {
        std::u16string s;
        if (!OpenClipboard(nullptr)) return s;
        if (HANDLE m = GetClipboardData(CF_UNICODETEXT)) {
            // Copies the characters while the memory is locked; the handle stays the clipboard's
            // and is not freed.
            s = (const char16_t*)GlobalLock(m);
            GlobalUnlock(m);
        }
        CloseClipboard();
        return s;
    }
    // Gives the index of the line's first character, or -1 for a line past the last.
    static int LineIndex(HWND e, int line) { return (int)SendMessageW(e, EM_LINEINDEX, line, 0); }
    static int Lines(HWND e) { return (int)SendMessageW(e, EM_GETLINECOUNT, 0, 0); }
};

TEST_F(EditTest, ChangesNotifyUpdateThenChange) {
    HWND e = Edit(ES_AUTOHSCROLL);
    Type(e, u"ab");
    EXPECT_EQ(u"ab", Text(e));
    EXPECT_EQ((std::pair<int, int>{2, 2}), Sel(e));
    // The pair comes once per character, so two characters give four codes.
    EXPECT_EQ((std::vector<UINT>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}), Commands(e));
    EXPECT_TRUE(SendMessageW(e, EM_GETMODIFY, 0, 0));
    uitest::ClearLog();
    // Setting the text still notifies in a single-line edit, but it counts as a fresh start:
    // modified flag off, caret at 0, nothing to undo.
    SetWindowTextW(e, u"xyz");
    EXPECT_EQ((std::vector<UINT>{EN_UPDATE, EN_CHANGE}), Commands(e));
    EXPECT_FALSE(SendMessageW(e, EM_GETMODIFY, 0, 0));
    EXPECT_EQ((std::pair<int, int>{0, 0}), Sel(e));
    EXPECT_FALSE(SendMessageW(e, EM_CANUNDO, 0, 0));
    // A multi-line edit hears nothing of its own WM_SETTEXT.
    HWND m = Edit(ES_MULTILINE, 160, 60);
    uitest::ClearLog();
    SetWindowTextW(m, u"a\r\nb");
    EXPECT_TRUE(Commands(m).empty());
    EXPECT_EQ(2, Lines(m));
    SetFocus(e);
    SetFocus(m);
    // The log was cleared before the focus moved, so these two are all that the first edit has
    // told since.
    EXPECT_EQ((std::vector<UINT>{EN_SETFOCUS, EN_KILLFOCUS}), Commands(e));
}

TEST_F(EditTest, SetSelTakesWindowsRanges) {
    HWND e = Edit(ES_AUTOHSCROLL, 160, 20, u"hello");
    const struct {
        int start, end;
        std::pair<int, int> sel;
        int caret;
    } cases[] = {
        {0, -1, {0, 5}, 5},  // all
        {1, 3, {1, 3}, 3},   // a range
        {4, 2, {2, 4}, 2},   // backwards: the caret at the start asked
        {-2, -1, {5, 5}, 5}, // both out of range: the end
        {2, 99, {2, 5}, 5},  // past the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.end));
        SendMessageW(e, EM_SETSEL, (WPARAM)c.start, (LPARAM)c.end);
        EXPECT_EQ(c.sel, Sel(e));
        SendMessageW(e, EM_SETSEL, (WPARAM)c.start, (LPARAM)c.end);
        // Caret collapses the selection, so it comes last in the round.
        EXPECT_EQ(c.caret, Caret(e));
    }
    // A start of -1 selects nothing and keeps the caret.
    SendMessageW(e, EM_SETSEL, 4, 2);
    SendMessageW(e, EM_SETSEL, (WPARAM)-1, 0);
    // After 4, 2 the moving end is at 2, and that is where the selection collapses.
    EXPECT_EQ((std::pair<int, int>{2, 2}), Sel(e));
    // With null pointers the answer is packed into the result, start in the low word and end in
    // the high word.
    EXPECT_EQ(MAKELRESULT(1, 3), [&] {
        SendMessageW(e, EM_SETSEL, 1, 3);
        return SendMessageW(e, EM_GETSEL, 0, 0);
    }());
}

TEST_F(EditTest, TheLimitCutsInputAndReportsMaxText) {
    HWND e = Edit(ES_AUTOHSCROLL);
    SendMessageW(e, EM_LIMITTEXT, 3, 0);
    EXPECT_EQ(3, SendMessageW(e, EM_GETLIMITTEXT, 0, 0));
    Type(e, u"abcd");
    EXPECT_EQ(u"abc", Text(e));
    int maxText = 0;
    // Counts one code among the others, since the accepted characters log their own. Only the d is
    // refused.
    for (UINT code : Commands(e)) maxText += code == EN_MAXTEXT;
    EXPECT_EQ(1, maxText);
    // A paste over one selected character has room for one.
    SendMessageW(e, EM_SETSEL, 1, 2);
    Clip(u"xyz");
    // Replacing the b leaves two characters under a limit of 3, so only the x of "xyz" goes in
    // between a and c.
    SendMessageW(e, WM_PASTE, 0, 0);
    EXPECT_EQ(u"axc", Text(e));
    // WM_SETTEXT is not held to the limit.
    SetWindowTextW(e, u"longer than three");
    EXPECT_EQ(u"longer than three", Text(e));
    // A limit of 0 asks for the largest one.
    SendMessageW(e, EM_LIMITTEXT, 0, 0);
    EXPECT_EQ(0x7FFFFFFF, SendMessageW(e, EM_GETLIMITTEXT, 0, 0));
}

TEST_F(EditTest, WithoutScrollingTheTextStaysInItsRoom) {
    // Five characters fit 40 pixels; without ES_AUTOHSCROLL the sixth is refused.
    HWND fixed = Edit(0, 5 * kW, 20);
    Type(fixed, u"abcdef");
    EXPECT_EQ(u"abcde", Text(fixed));
    EXPECT_EQ(EN_MAXTEXT, Commands(fixed).back());
    HWND scrolls = Edit(ES_AUTOHSCROLL, 5 * kW, 20);
    Type(scrolls, u"abcdefgh");
    EXPECT_EQ(u"abcdefgh", Text(scrolls));
    // For a single-line edit this message gives the first visible character. Eight characters in a
    // room of five must have scrolled.
    EXPECT_GT(SendMessageW(scrolls, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // A multi-line edit without vertical scrolling takes no more lines than it
    // shows (two of 16 pixels in 40).
    HWND tall = Edit(ES_MULTILINE | ES_AUTOHSCROLL, 100, 40);
    // A typed CR starts a new line. The second one would need a third line, 48 pixels in 40, and
    // is refused, yet the c after it still goes in.
    Type(tall, u"a\rb\rc");
    EXPECT_EQ(u"a\r\nbc", Text(tall));
}

TEST_F(EditTest, APasteIntoOneLineKeepsItsFirstLine) {
    // Holds both kinds of line break, CR LF and a lone LF.
    Clip(u"first\r\nsecond\nthird");
    HWND one = Edit(ES_AUTOHSCROLL);
    SendMessageW(one, WM_PASTE, 0, 0);
    EXPECT_EQ(u"first", Text(one));
    // Goes in at the caret the paste left after "first", and is cut at its line break in the same
    // way.
    SendMessageW(one, EM_REPLACESEL, TRUE, (LPARAM)u"x\ny");
    EXPECT_EQ(u"firstx", Text(one));
    HWND many = Edit(ES_MULTILINE | ES_AUTOVSCROLL, 160, 80);
    SendMessageW(many, WM_PASTE, 0, 0);
    EXPECT_EQ(u"first\r\nsecond\nthird", Text(many));
    EXPECT_EQ(3, Lines(many));
    EXPECT_EQ(7, LineIndex(many, 1));
    EXPECT_EQ(14, LineIndex(many, 2));
}

TEST_F(EditTest, MultiLineTextWrapsUnlessItScrollsSideways) {
    // The starts are the expected index of each line's first character. In the second case the
    // words fill 0 to 9 and the three blanks 10 to 12 hang at the end of that line, so the next
    // one starts at 13.
    const struct {
        const char* what;
        DWORD style;
        const char16_t* text;
        std::vector<int> starts;
    } cases[] = {
        // Ten characters fit 80 pixels; the blank stays at the end of its line.
        {"words", 0, u"aaaa bbbb cccc", {0, 10}},
        {"blanks at the break", 0, u"aaaa bbbbb   cc", {0, 13}},
        {"a word wider than the line", 0, u"abcdefghijklmn", {0, 10}},
        {"hard breaks", 0, u"ab\r\ncd\nef", {0, 4, 7}},
        {"an empty last line", 0, u"ab\r\n", {0, 4}},
        {"horizontal scroll bar", WS_HSCROLL, u"aaaa bbbb cccc", {0}},
        {"automatic horizontal scrolling", ES_AUTOHSCROLL, u"aaaa bbbb cccc dddd", {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // ES_AUTOVSCROLL is in every case, so the height of the edit does not limit the number of
        // lines.
        HWND e = Edit(ES_MULTILINE | ES_AUTOVSCROLL | c.style, 10 * kW, 100, c.text);
        ASSERT_EQ((int)c.starts.size(), Lines(e));
        for (size_t i = 0; i < c.starts.size(); ++i) EXPECT_EQ(c.starts[i], LineIndex(e, (int)i));
        // One line past the last has no index, which also confirms the count.
        EXPECT_EQ(-1, LineIndex(e, (int)c.starts.size()));
        DestroyWindow(e);
    }
    // Resizing wraps again.
    HWND e = Edit(ES_MULTILINE | ES_AUTOVSCROLL, 10 * kW, 100, u"aaaa bbbb cccc");
    // Twice the width holds 20 characters, so the text of 14 joins into one line.
    SetWindowPos(e, nullptr, 0, 0, 20 * kW, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(1, Lines(e));
}

TEST_F(EditTest, KeysMoveAndDelete) {
    // The first line takes 0 to 4, CR LF takes 5 and 6, and xyz takes 7 to 9, so the end of the
    // text is 10. Column 2 of the second line is therefore 7 + 2 = 9.
    HWND e = Edit(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL, 200, 100, u"ab cd\r\nxyz");
    SetFocus(e);
    const struct {
        const char* what;
        std::vector<WORD> keys;
        bool shift;
        std::pair<int, int> sel;
    } moves[] = {
        {"end of line", {VK_END}, false, {5, 5}},
        {"right over the line break", {VK_END, VK_RIGHT}, false, {7, 7}},
        {"left over the line break", {VK_END, VK_RIGHT, VK_LEFT}, false, {5, 5}},
        {"down keeps the column", {VK_HOME, VK_RIGHT, VK_RIGHT, VK_DOWN}, false, {9, 9}},
        {"up at the top stays", {VK_HOME, VK_UP}, false, {0, 0}},
        {"shift selects", {VK_HOME, VK_RIGHT}, true, {0, 1}},
        {"end again", {VK_END}, false, {5, 5}},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        // Starts each case from the beginning of the text, so none depends on the one before.
        SendMessageW(e, EM_SETSEL, 0, 0);
        for (WORD k : m.keys) {
            // Shift is held only around the keys that should select; Home just places the caret.
            if (m.shift && k != VK_HOME) Key(VK_SHIFT, false);
            Tap(k);
            if (m.shift && k != VK_HOME) Key(VK_SHIFT, true);
        }
        EXPECT_EQ(m.sel, Sel(e));
    }
    Key(VK_CONTROL, false);
    Tap(VK_END);
    Key(VK_CONTROL, true);
    EXPECT_EQ((std::pair<int, int>{10, 10}), Sel(e));
    // Backspace at the start of a line takes the whole line break.
    SendMessageW(e, EM_SETSEL, 7, 7);
    // Character 8 is backspace. From 7 it removes both 6 and 5, as a CR left alone would be half a
    // line break.
    SendMessageW(e, WM_CHAR, 8, 0);
    EXPECT_EQ(u"ab cdxyz", Text(e));
    // Delete before a selection takes the selection only.
    SendMessageW(e, EM_SETSEL, 0, 3);
    Tap(VK_DELETE);
    EXPECT_EQ(u"cdxyz", Text(e));
    // A selection end inside CR LF moves before it.
    SetWindowTextW(e, u"a\r\nb");
    // Position 2 lies between the CR at 1 and the LF at 2, so both ends fall back to 1.
    SendMessageW(e, EM_SETSEL, 2, 2);
    EXPECT_EQ((std::pair<int, int>{1, 1}), Sel(e));
}

// Ctrl+A typed selects all in a single-line edit; a multi-line edit leaves the key
// to its owner, which decides with the modifiers it sees.
TEST_F(EditTest, CtrlATypedSelectsAllInASingleLineEditOnly) {
    struct Case {
        DWORD style;
        // The multi-line edit is expected to keep the bare caret at 1 that is set before the key.
        std::pair<int, int> selection;
    } cases[] = {{ES_AUTOHSCROLL, {0, 3}}, {ES_MULTILINE | ES_WANTRETURN, {1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND e = Edit(c.style, 160, 40, u"abc");
        SendMessageW(e, EM_SETSEL, 1, 1);
        // Ctrl+A arrives as character 1. The text is compared as well, so the control character
        // must not be inserted either.
        SendMessageW(e, WM_CHAR, 0x01, 0);
        EXPECT_EQ(c.selection, Sel(e));
        EXPECT_EQ(u"abc", Text(e));
        DestroyWindow(e);
    }
}

TEST_F(EditTest, UndoTakesBackTheLastChangeAndAgainRedoes) {
    HWND e = Edit(ES_AUTOHSCROLL, 160, 20, u"x");
    SendMessageW(e, EM_SETSEL, 1, 1);
    Type(e, u"ab");
    EXPECT_TRUE(SendMessageW(e, EM_CANUNDO, 0, 0));
    // The two typed characters form one change, so a single undo removes both.
    EXPECT_TRUE(SendMessageW(e, EM_UNDO, 0, 0));
    EXPECT_EQ(u"x", Text(e));
    // Undoing is itself a change that can be undone, so the second call brings "ab" back.
    SendMessageW(e, WM_UNDO, 0, 0);
    EXPECT_EQ(u"xab", Text(e));
    // Ctrl+Z typed does the same.
    SendMessageW(e, WM_CHAR, 0x1A, 0);
    EXPECT_EQ(u"x", Text(e));
    SendMessageW(e, EM_EMPTYUNDOBUFFER, 0, 0);
    // With the buffer emptied there is nothing to take back, and the message says so by returning
    // false.
    EXPECT_FALSE(SendMessageW(e, EM_UNDO, 0, 0));
}

TEST_F(EditTest, ClipboardAndReadOnly) {
    HWND e = Edit(ES_AUTOHSCROLL, 160, 20, u"hello world");
    SendMessageW(e, EM_SETSEL, 0, 5);
    SendMessageW(e, WM_CUT, 0, 0);
    EXPECT_EQ(u" world", Text(e));
    EXPECT_EQ(u"hello", FromClip());
    // Puts the caret after the six characters of " world", where the paste then adds "hello".
    SendMessageW(e, EM_SETSEL, 6, 6);
    SendMessageW(e, WM_PASTE, 0, 0);
    EXPECT_EQ(u" worldhello", Text(e));
    SendMessageW(e, EM_SETSEL, 0, 6);
    SendMessageW(e, WM_CLEAR, 0, 0);
    EXPECT_EQ(u"hello", Text(e));
    // Read-only: copies, takes nothing in.
    SendMessageW(e, EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(GetWindowLongW(e, GWL_STYLE) & ES_READONLY);
    SendMessageW(e, EM_SETSEL, 0, 2);
    SendMessageW(e, WM_COPY, 0, 0);
    EXPECT_EQ(u"he", FromClip());
    // With "he" selected, a cut, paste, typed character or backspace that got through would show
    // in the text.
    SendMessageW(e, WM_CUT, 0, 0);
    SendMessageW(e, WM_PASTE, 0, 0);
    Type(e, u"zz");
    SendMessageW(e, WM_CHAR, 8, 0);
    EXPECT_EQ(u"hello", Text(e));
    // Which colours it asks for.
    std::vector<UINT> asked;
    uitest::SetHandler(top, [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORSTATIC) asked.push_back(msg);
        return false;
    });
    Pixels(e);
    ASSERT_FALSE(asked.empty());
    // Only the latest request counts, since one painting may ask more than once. A read-only edit
    // asks for the static colours.
    EXPECT_EQ((UINT)WM_CTLCOLORSTATIC, asked.back());
    SendMessageW(e, EM_SETREADONLY, FALSE, 0);
    InvalidateRect(e, nullptr, TRUE);
    Pixels(e);
    EXPECT_EQ((UINT)WM_CTLCOLOREDIT, asked.back());
    EnableWindow(e, FALSE);
    Pixels(e);
    // Disabled asks for the static colours too, although the edit can be written again.
    EXPECT_EQ((UINT)WM_CTLCOLORSTATIC, asked.back());
}

TEST_F(EditTest, PositionsAndPointsAgree) {
    HWND e = Edit(ES_AUTOHSCROLL, 10 * kW, 20, u"abc");
    // The result packs x into the low word and y into the high word.
    EXPECT_EQ(MAKELRESULT(kW, 0), SendMessageW(e, EM_POSFROMCHAR, 1, 0));
    // Position 3 is the end of the text, with no character to report on.
    EXPECT_EQ(-1, SendMessageW(e, EM_POSFROMCHAR, 3, 0));
    // The nearer edge of the character under the point.
    EXPECT_EQ(MAKELRESULT(1, 0), SendMessageW(e, EM_CHARFROMPOS, 0, MAKELPARAM(kW + 3, 2)));
    // Character 1 covers x from 8 to 15 with its middle at 12. The point 11 above is nearer its
    // left edge and gives 1; 13 is nearer the right edge and gives 2.
    EXPECT_EQ(MAKELRESULT(2, 0), SendMessageW(e, EM_CHARFROMPOS, 0, MAKELPARAM(kW + 5, 2)));
    // x = 70 is past the text but inside the edit, so it gives the end; x = 500 is outside and
    // gives -1.
    EXPECT_EQ(MAKELRESULT(3, 0), SendMessageW(e, EM_CHARFROMPOS, 0, MAKELPARAM(70, 2)));
    EXPECT_EQ(-1, SendMessageW(e, EM_CHARFROMPOS, 0, MAKELPARAM(500, 2)));
    // Right and centred text take the room left over.
    HWND right = Edit(ES_RIGHT | ES_MULTILINE, 10 * kW, 40, u"abc");
    // The three characters take 24 of 80 pixels, so the text starts at 56 = 7 * 8.
    EXPECT_EQ(MAKELRESULT(7 * kW, 0), SendMessageW(right, EM_POSFROMCHAR, 0, 0));
    HWND centre = Edit(ES_CENTER | ES_MULTILINE, 10 * kW, 40, u"abcd\r\nxy");
    // Lines are centred one by one: "abcd" leaves 48 pixels and starts at 24, "xy" leaves 64 and
    // starts at 32. Position 6 is the x, after four characters and CR LF.
    EXPECT_EQ(MAKELRESULT(3 * kW, 0), SendMessageW(centre, EM_POSFROMCHAR, 0, 0));
    EXPECT_EQ(MAKELRESULT(4 * kW, kH), SendMessageW(centre, EM_POSFROMCHAR, 6, 0));
    // x = 40 is the left edge of the y, character 7; the high word holds its line, 1.
    EXPECT_EQ(MAKELRESULT(7, 1),
              SendMessageW(centre, EM_CHARFROMPOS, 0, MAKELPARAM(5 * kW, kH + 2)));
    // The caret stands at the caret's character while the edit has the focus.
    SetFocus(centre);
    SendMessageW(centre, EM_SETSEL, 7, 7);
    POINT caret{};
    GetCaretPos(&caret);
    // Position 7 is one character into the second line: 32 + 8 = 40.
    EXPECT_EQ(5 * kW, caret.x);
    EXPECT_EQ(kH, caret.y);
    // Margins move the formatting rectangle.
    SendMessageW(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(3, 4));
    EXPECT_EQ(MAKELRESULT(3, 4), SendMessageW(e, EM_GETMARGINS, 0, 0));
    RECT r;
    SendMessageW(e, EM_GETRECT, 0, (LPARAM)&r);
    EXPECT_EQ(3, r.left);
    EXPECT_EQ(10 * kW - 4, r.right);
    // The left margin shifts the text, so character 1 is at 3 + 8 = 11.
    EXPECT_EQ(MAKELRESULT(3 + kW, 0), SendMessageW(e, EM_POSFROMCHAR, 1, 0));
    // Tabs stop every 8 average widths.
    SetWindowTextW(e, u"a\tb");
    // Tab stops count from the left margin, not the window's edge: 3 + 64 = 67.
    EXPECT_EQ(MAKELRESULT(3 + 8 * kW, 0), SendMessageW(e, EM_POSFROMCHAR, 2, 0));
}

TEST_F(EditTest, ScrollsLinesByCaretBarAndWheel) {
    // Exactly three lines are visible, so with ten lines the last possible first line is 10 - 3 =
    // 7.
    HWND e = Edit(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 120, 3 * kH);
    std::u16string text;
    for (int i = 0; i < 10; ++i) text += i ? u"\r\nline" : u"line";
    SetWindowTextW(e, text.c_str());
    EXPECT_EQ(0, SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    // Both ends out of range put the caret at the end of the text. The view is moved by the next
    // message.
    SendMessageW(e, EM_SETSEL, (WPARAM)-2, -1);
    SendMessageW(e, EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(7, SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(e, SB_VERT, &si);
    // The bar counts lines from 0, so ten lines end at 9. The greatest position is 9 - 3 + 1 = 7.
    EXPECT_EQ(9, si.nMax);
    EXPECT_EQ(3u, si.nPage);
    EXPECT_EQ(7, si.nPos);
    SendMessageW(e, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    // One wheel notch upwards goes back three lines, 7 - 3 = 4.
    EXPECT_EQ(4, SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    SendMessageW(e, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(0, SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    // The low word tells how many lines were scrolled, here a page of three; the high word tells
    // that it worked.
    EXPECT_EQ(MAKELRESULT(3, TRUE), SendMessageW(e, EM_SCROLL, SB_PAGEDOWN, 0));
    // Far too many lines are cut to what is left, so the view stops at 7 again.
    SendMessageW(e, EM_LINESCROLL, 0, 100);
    EXPECT_EQ(7, SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_EQ(EN_VSCROLL, Commands(e).back());
}

TEST_F(EditTest, DialogCodesFollowTheKeyAsked) {
    HWND one = Edit(ES_AUTOHSCROLL);
    HWND many = Edit(ES_MULTILINE);
    HWND wants = Edit(ES_MULTILINE | ES_WANTRETURN);
    // What the edits answer whatever key is asked about; only DLGC_WANTALLKEYS varies below.
    const LRESULT base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    MSG enter{nullptr, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    MSG tab{nullptr, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_EQ(base, SendMessageW(one, WM_GETDLGCODE, 0, 0));
    EXPECT_EQ(base | DLGC_WANTALLKEYS, SendMessageW(many, WM_GETDLGCODE, 0, 0));
    // Given the message itself, the edit answers for that key. Without ES_WANTRETURN it leaves
    // Enter to the dialog.
    EXPECT_EQ(base, SendMessageW(many, WM_GETDLGCODE, VK_RETURN, (LPARAM)&enter));
    EXPECT_EQ(base | DLGC_WANTALLKEYS,
              SendMessageW(wants, WM_GETDLGCODE, VK_RETURN, (LPARAM)&enter));
    // Tab stays with the dialog even when the edit wants Enter, so the user can still leave the
    // field.
    EXPECT_EQ(base, SendMessageW(wants, WM_GETDLGCODE, VK_TAB, (LPARAM)&tab));
}

TEST_F(EditTest, MouseSetsTheCaretAndSelects) {
    HWND e = Edit(ES_AUTOHSCROLL, 160, 20, u"one two three");
    Click(e, 2 * kW + 1, 5);
    EXPECT_EQ(e, GetFocus());
    EXPECT_EQ((std::pair<int, int>{2, 2}), Sel(e));
    // x = 9 is nearest position 1 and x = 50 nearest position 6, so the drag selects 1 to 6.
    Press(e, kW + 1, 5);
    MoveTo(e, 6 * kW + 2, 5);
    Release(e, 6 * kW + 2, 5);
    EXPECT_EQ((std::pair<int, int>{1, 6}), Sel(e));
    EXPECT_NE(e, GetCapture());
    // Moves the clock on so that the next press is not taken as a double click with the earlier
    // ones.
    xeport::ClockAdvance(1000);
    Press(e, 5 * kW, 5);
    Release(e, 5 * kW, 5);
    // The second press at the same point, with the clock unmoved, is a double click. x = 40 is in
    // "two", which takes 4 to 6, and the blank after it is left out.
    Press(e, 5 * kW, 5);
    Release(e, 5 * kW, 5);
    EXPECT_EQ((std::pair<int, int>{4, 7}), Sel(e));
}

// The edit's own field: the window colour, then each run of text by the rule.
void Field(HDC dc, int w, int h) {
    RECT r{0, 0, w, h};
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    // Keeps text from filling its own background, which would paint over the selection's colour.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
}

// Relies on Field having set the text colour and background mode of the same DC; x is in pixels.
void TextRun(HDC dc, const char16_t* text, int x) {
    const int n = (int)std::char_traits<char16_t>::length(text);
    RECT r{x, 0, x + n * kW, kH};
    DrawTextW(dc, text, n, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
}

TEST_F(EditTest, PaintsTextAndSelection) {
    const int w = 80, h = 20;
    HWND e = Edit(ES_AUTOHSCROLL, w, h, u"ab\tc");
    SetFocus(e);
    SendMessageW(e, EM_SETSEL, 1, 3);
    // A blinking caret would otherwise make the pixels depend on the moment they are read.
    HideCaret(e);
    const auto want = ctltest::Drawn(w, h, [&](HDC dc) {
        Field(dc, w, h);
        TextRun(dc, u"a", 0);
        // The tab after "ab" runs to the first stop, 8 * 8 = 64, where the c begins.
        TextRun(dc, u"c", 64);
        // "b" and the tab selected.
        RECT sel{kW, 0, 64, kH};
        // The highlight goes down before the b that stands on it. The plain runs come earlier,
        // while the DC still has the normal text colour.
        FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextRun(dc, u"b", kW);
    });
    EXPECT_EQ("", ctltest::Difference(Pixels(e), want, w));
    // Without the focus the selection is not shown.
    SetFocus(top);
    const auto plain = ctltest::Drawn(w, h, [&](HDC dc) {
        Field(dc, w, h);
        TextRun(dc, u"ab", 0);
        TextRun(dc, u"c", 64);
    });
    EXPECT_EQ("", ctltest::Difference(Pixels(e), plain, w));
}

TEST_F(EditTest, PasswordsShowTheirCharacterAndDoNotCopy) {
    HWND e = Edit(ES_PASSWORD | ES_AUTOHSCROLL, 160, 20, u"secret");
    EXPECT_EQ(u'*', SendMessageW(e, EM_GETPASSWORDCHAR, 0, 0));
    // Puts known text on the clipboard, so a refused copy shows by leaving it unchanged.
    Clip(u"before");
    SendMessageW(e, EM_SETSEL, 0, -1);
    SendMessageW(e, WM_COPY, 0, 0);
    EXPECT_EQ(u"before", FromClip());
    // Setting no password character also takes the style away. The whole text is still selected,
    // so the same copy now works.
    SendMessageW(e, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_FALSE(GetWindowLongW(e, GWL_STYLE) & ES_PASSWORD);
    SendMessageW(e, WM_COPY, 0, 0);
    EXPECT_EQ(u"secret", FromClip());
}

TEST_F(EditTest, CaseAndNumberStyles) {
    HWND up = Edit(ES_UPPERCASE | ES_AUTOHSCROLL);
    // The accented letter shows that conversion goes beyond ASCII: U+00E9 becomes U+00C9.
    Type(up, u"abc\u00e9");
    EXPECT_EQ(u"ABC\u00c9", Text(up));
    HWND num = Edit(ES_NUMBER | ES_AUTOHSCROLL);
    // The a and the minus are dropped one by one, and the digits after them still go in.
    Type(num, u"1a2-3");
    EXPECT_EQ(u"123", Text(num));
}

} // namespace
