// Editing a long text leaves the window as a fresh window given the same text at once:
// the same text, caret, selection, positions and painted pixels, and the
// notifications of each change. Lines of 10, 1,000 and 100,000 characters and a
// 10,000-line text area, typed into, deleted from, pasted over and selected in.
#include <gtest/gtest.h>

#include <xeport/gditools.h>
#include <xeport/userinput.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "edit_fixture.h"

using namespace edittest;

namespace {

// A text of n units: words, digits, a tab now and then and, when asked, a combining
// mark past the first hundred (a character the drawing layer lays out with its
// neighbour, so that the text around it is measured whole).
std::u16string Filler(int n, bool lines, bool mark = false) {
    static const char16_t kWords[] = u"lorem ipsum 0123 dolor\tsit amet WMiil ";
    std::u16string s;
    s.reserve((size_t)n);
    for (int i = 0; (int)s.size() < n; ++i) {
        if (lines && i % 23 == 22)
            s += u"\r\n";
        else if (mark && i == 150)
            s += u'\u0301';
        else
            s += kWords[i % (sizeof kWords / sizeof kWords[0] - 1)];
    }
    s.resize((size_t)n);
    // A line break is never cut in two.
    if (!s.empty() && s.back() == u'\r') s.back() = u'x';
    return s;
}

struct Step {
    const char* name;
    // What is done to the window, and how many text changes it makes.
    std::function<void(EditTest&, int length)> act;
    int changes;
};

std::vector<uint32_t> Pixels(HWND h) {
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    uitest::Pump();
    std::vector<uint32_t> px;
    int w = 0, hh = 0;
    EXPECT_TRUE(xeport::ReadWindowPixels(h, &px, &w, &hh));
    return px;
}

struct State {
    std::u16string text;
    DWORD sel = 0;
    POINT caret{0, 0};
    std::vector<POINT> at;
    int firstLine = 0;
    std::vector<uint32_t> px;
};

State Read(EditTest& t, HWND h, const std::vector<int>& positions) {
    State s;
    std::u16string text((size_t)GetWindowTextLengthW(h) + 1, u'\0');
    text.resize((size_t)GetWindowTextW(h, text.data(), (int)text.size()));
    s.text = text;
    s.sel = (DWORD)SendMessageW(h, EM_GETSEL, 0, 0);
    GetCaretPos(&s.caret);
    for (int p : positions) {
        const DWORD v = (DWORD)SendMessageW(h, EM_POSFROMCHAR, (WPARAM)p, 0);
        s.at.push_back(POINT{(short)LOWORD(v), (short)HIWORD(v)});
    }
    s.firstLine = (int)SendMessageW(h, EM_GETFIRSTVISIBLELINE, 0, 0);
    s.px = Pixels(h);
    (void)t;
    return s;
}

// The window's view brought to its text's start or end (the scroll the caret's path
// left is the window's own), then the selection given back.
State Aligned(EditTest& t, HWND h, int anchor, int caret, bool toEnd,
              const std::vector<int>& positions) {
    const int end = GetWindowTextLengthW(h);
    SendMessageW(h, EM_SETSEL, 0, 0);
    SendMessageW(h, EM_SCROLLCARET, 0, 0);
    if (toEnd) {
        SendMessageW(h, EM_SETSEL, (WPARAM)end, (LPARAM)end);
        SendMessageW(h, EM_SCROLLCARET, 0, 0);
    }
    SendMessageW(h, EM_SETSEL, (WPARAM)anchor, (LPARAM)caret);
    return Read(t, h, positions);
}

struct IncrementalTest : EditTest {
    // Runs the step on a window holding text, then gives a fresh window the text the
    // first ended with and the same selection, and compares the two with their views
    // at the text's start and at its end.
    void Check(DWORD style, const std::u16string& text, const Step& step, const char* row) {
        SCOPED_TRACE(std::string(row) + " / " + step.name);
        const int width = 300, height = (style & ES_MULTILINE) ? 120 : 24;
        Make(style, WS_EX_CLIENTEDGE, (const WCHAR*)text.c_str(), width, height);
        ::SetFocus(H());
        uitest::Pump();
        Notices();
        step.act(*this, (int)text.size());
        const std::vector<WORD> notices = Notices();
        std::vector<WORD> expected;
        for (int i = 0; i < step.changes; ++i) {
            expected.push_back(EN_CHANGE);
            expected.push_back(EN_UPDATE);
        }
        EXPECT_EQ(notices, expected);
        const int anchor = Anchor(), caret = Caret();
        const int end = GetWindowTextLengthW(H());
        const std::vector<int> positions{0, anchor, caret, end / 2, end};
        State edited[2];
        for (int toEnd = 0; toEnd < 2; ++toEnd)
            edited[toEnd] = Aligned(*this, H(), anchor, caret, toEnd != 0, positions);

        // The fresh window: its text at once, then the selection.
        std::unique_ptr<TestEdit> done = std::move(edit);
        Make(style, WS_EX_CLIENTEDGE, (const WCHAR*)edited[0].text.c_str(), width, height);
        ::SetFocus(H());
        uitest::Pump();
        for (int toEnd = 0; toEnd < 2; ++toEnd) {
            SCOPED_TRACE(toEnd ? "seen at the end" : "seen at the start");
            const State fresh = Aligned(*this, H(), anchor, caret, toEnd != 0, positions);
            const State& e = edited[toEnd];
            EXPECT_TRUE(e.text == fresh.text);
            EXPECT_EQ(e.sel, fresh.sel);
            EXPECT_EQ(e.caret.x, fresh.caret.x);
            EXPECT_EQ(e.caret.y, fresh.caret.y);
            EXPECT_EQ(e.firstLine, fresh.firstLine);
            ASSERT_EQ(e.at.size(), fresh.at.size());
            for (size_t i = 0; i < e.at.size(); ++i) {
                EXPECT_EQ(e.at[i].x, fresh.at[i].x) << "position " << positions[i];
                EXPECT_EQ(e.at[i].y, fresh.at[i].y) << "position " << positions[i];
            }
            EXPECT_TRUE(e.px == fresh.px) << "the painted pixels differ";
        }
        done.reset();
    }
};

void Repeat(EditTest& t, WORD vk, int n, std::vector<WORD> mods = {}) {
    for (int i = 0; i < n; ++i) t.Key(vk, mods);
}

const std::vector<Step>& Steps() {
    static const std::vector<Step> steps{
        {"types at the end",
         [](EditTest& t, int n) {
             t.Select(n, n);
             t.Type(u"typed at end");
         },
         12},
        {"types in the middle",
         [](EditTest& t, int n) {
             t.Select(n / 2, n / 2);
             t.Type(u"in the middle");
         },
         13},
        {"types at the start",
         [](EditTest& t, int) {
             t.Select(0, 0);
             t.Type(u"WW");
         },
         2},
        {"deletes forward and back",
         [](EditTest& t, int n) {
             t.Select(n / 3, n / 3);
             Repeat(t, VK_DELETE, 4);
             Repeat(t, VK_BACK, 3);
         },
         7},
        {"types over a selection",
         [](EditTest& t, int n) {
             t.Select(n / 4, n / 4 + n / 8 + 1);
             t.Type(u"m");
         },
         1},
        {"pastes over a selection",
         [](EditTest& t, int n) {
             SetClipboardText(u"pasted\ttext");
             t.Select(n / 5, n / 5 + 3);
             t.Key('V', {VK_CONTROL});
         },
         1},
        {"selects with the keys",
         [](EditTest& t, int n) {
             t.Select(n / 2, n / 2);
             Repeat(t, VK_LEFT, 3, {VK_SHIFT});
             t.Key(VK_END, {VK_SHIFT});
         },
         4},
    };
    return steps;
}

} // namespace

TEST_F(IncrementalTest, ALineEditedEqualsTheSameLineGivenAtOnce) {
    for (int length : {10, 1000, 100000}) {
        const std::u16string text = Filler(length, false);
        const std::string row = "line of " + std::to_string(length);
        for (const Step& step : Steps()) Check(ES_AUTOHSCROLL, text, step, row.c_str());
    }
    for (const Step& step : Steps())
        Check(ES_AUTOHSCROLL, Filler(1000, false, true), step, "line with a combining mark");
}

TEST_F(IncrementalTest, APasswordLineEditedEqualsTheSameLineGivenAtOnce) {
    const std::u16string text = Filler(1000, false);
    for (const Step& step : Steps()) Check(ES_AUTOHSCROLL | ES_PASSWORD, text, step, "password line");
}

TEST_F(IncrementalTest, ATextAreaEditedEqualsTheSameTextGivenAtOnce) {
    // 10,000 lines.
    const std::u16string text = Filler(24 * 10000 - 2, true, true);
    ASSERT_EQ(std::count(text.begin(), text.end(), u'\n'), 9999);
    std::vector<Step> steps = Steps();
    steps.push_back({"breaks and joins lines",
                     [](EditTest& t, int n) {
                         t.Select(n / 2, n / 2);
                         t.Key(VK_RETURN);
                         t.Type(u"new line");
                         t.Key(VK_RETURN);
                         t.Key(VK_BACK);
                     },
                     11});
    steps.push_back({"selects down the lines",
                     [](EditTest& t, int n) {
                         t.Select(n / 3, n / 3);
                         Repeat(t, VK_DOWN, 4, {VK_SHIFT});
                     },
                     4});
    for (const Step& step : steps)
        Check(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, text, step, "text area");
}

TEST_F(IncrementalTest, ATextAreaWithALongLineEditedEqualsTheSameTextGivenAtOnce) {
    // A line of 3,000 characters between short ones: its widths come in blocks.
    const std::u16string text = Filler(100, true) + u"\r\n" + Filler(3000, false) + u"\r\n" +
                                Filler(100, true);
    for (const Step& step : Steps())
        Check(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, text, step, "text area, long line");
}
