// The input method: a scripted composition through the display's path, the
// strings a window reads, completion and cancellation, status and layouts.
#include <xeport/display.h>
#include <xeport/imm.h>

#include "ui_test_util.h"

using namespace uitest;

namespace {

// Drives the input method from the display side and from the program, and checks what a window
// receives and can read back. Display calls start, change or commit a composition; Pump delivers
// the messages; the handler set by Track records each one with the strings readable at that
// moment. Tests empty the record before each step they measure, then compare counts and order. The
// last test covers contexts, status, notifications and the input language through return values
// and the message log.
struct ImmTest : UiTest {};

// Reads in two calls: with no buffer the call returns the length in bytes, then the second fills a
// string of that size. One Hangul syllable gives n = 2, hence one char16_t. Zero or a negative
// error code yields an empty string.
std::u16string Read(HWND w, DWORD index) {
    HIMC imc = ImmGetContext(w);
    const LONG n = ImmGetCompositionStringW(imc, index, nullptr, 0);
    std::u16string s(n > 0 ? (size_t)n / 2 : 0, u'\0');
    if (n > 0) {
        EXPECT_EQ(ImmGetCompositionStringW(imc, index, s.data(), (DWORD)n), n);
    }
    ImmReleaseContext(w, imc);
    return s;
}

// What the window saw of the input method: the message and the strings then.
struct Seen {
    UINT msg;
    // lParam of the composition messages, telling which strings changed; 0 for character messages,
    // which fill ch instead.
    LPARAM flags;
    std::u16string comp;
    std::u16string result;
    WPARAM ch;
};

std::vector<Seen> g_seen;
// Starts a fresh record and hooks the window. The handler returns false so that default processing
// still runs, since that is what turns a result into WM_IME_CHAR and WM_CHAR.
void Track(HWND w) {
    g_seen.clear();
    SetHandler(w, [](HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT*) {
        switch (msg) {
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_ENDCOMPOSITION:
        case WM_IME_COMPOSITION:
            // The strings are read inside the handler because a later message replaces them. The
            // result is read only when the flags announce one.
            g_seen.push_back({msg, lParam, Read(h, GCS_COMPSTR),
                              (lParam & GCS_RESULTSTR) ? Read(h, GCS_RESULTSTR) : u"", 0});
            break;
        case WM_IME_CHAR:
        case WM_CHAR:
            g_seen.push_back({msg, 0, u"", u"", wParam});
            break;
        default:
            break;
        }
        return false;
    });
}
} // namespace

TEST_F(ImmTest, ScriptedHangulCompositionEndsInCharacters) {
    HWND top = MakeTop();
    HWND edit = MakeChild(top, 1, 0, 0, 100, 20);
    SetFocus(edit);
    Pump();
    Track(edit);
    for (const char16_t* step : {u"ㅎ", u"하", u"한"}) {
        xeport::DisplayComposition(step, 1);
        Pump(); // each step read before the next
    }
    HIMC imc = ImmGetContext(edit);
    // For GCS_CURSORPOS the return value is the position itself, not a byte length, so no buffer
    // is needed.
    EXPECT_EQ(ImmGetCompositionStringW(imc, GCS_CURSORPOS, nullptr, 0), 1);
    xeport::DisplayCompositionResult(u"한");
    Pump();
    const LPARAM comp = GCS_COMPSTR | GCS_CURSORPOS;
    // One start, three steps, one result, WM_IME_CHAR, the end, and the posted WM_CHAR.
    ASSERT_EQ(g_seen.size(), 8u);
    EXPECT_EQ(g_seen[0].msg, (UINT)WM_IME_STARTCOMPOSITION);
    const char16_t* steps[] = {u"ㅎ", u"하", u"한"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_seen[1 + i].msg, (UINT)WM_IME_COMPOSITION);
        // While composing, only the composition string and cursor are flagged; the result flag
        // comes alone with the commit.
        EXPECT_EQ(g_seen[1 + i].flags, comp);
        EXPECT_EQ(g_seen[1 + i].comp, steps[i]);
    }
    EXPECT_EQ(g_seen[4].msg, (UINT)WM_IME_COMPOSITION);
    EXPECT_EQ(g_seen[4].flags, (LPARAM)GCS_RESULTSTR);
    EXPECT_EQ(g_seen[4].result, u"한");
    EXPECT_EQ(g_seen[4].comp, u"");
    EXPECT_EQ(g_seen[5].msg, (UINT)WM_IME_CHAR); // sent from the default procedure
    EXPECT_EQ(g_seen[5].ch, (WPARAM)u'한');
    EXPECT_EQ(g_seen[6].msg, (UINT)WM_IME_ENDCOMPOSITION);
    EXPECT_EQ(g_seen[7].msg, (UINT)WM_CHAR); // posted, so after
    EXPECT_EQ(g_seen[7].ch, (WPARAM)u'한');
    // Committed text without a composition is plain characters.
    g_seen.clear();
    xeport::DisplayCompositionResult(u"ab");
    Pump();
    // One WM_CHAR for each of the two characters, with no start, end or WM_IME_CHAR around them.
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].msg, (UINT)WM_CHAR);
    EXPECT_EQ(g_seen[1].ch, (WPARAM)u'b');
}

TEST_F(ImmTest, CompleteAndCancelFromTheProgram) {
    HWND top = MakeTop();
    SetFocus(top);
    Pump();
    Track(top);
    HIMC imc = ImmGetContext(top);
    xeport::DisplayComposition(u"한글", 2);
    Pump();
    int cursor = -1;
    EXPECT_EQ(xeport::DisplayCompositionText(&cursor), u"한글");
    g_seen.clear();
    // The composition is dropped, not committed. The end message is sent during the call, as the
    // record is checked before any Pump.
    ASSERT_TRUE(ImmNotifyIME(imc, NI_FINALIZECONVERSIONRESULT, CPS_CANCEL, 0));
    ASSERT_EQ(g_seen.size(), 1u); // no result
    EXPECT_EQ(g_seen[0].msg, (UINT)WM_IME_ENDCOMPOSITION);
    EXPECT_EQ(Read(top, GCS_COMPSTR), u"");
    EXPECT_EQ(xeport::DisplayCompositionText(&cursor), u""); // the display's ended too
    Pump();
    // Pumping again shows that ending the display's composition sends no second end message.
    EXPECT_EQ(g_seen.size(), 1u);

    xeport::DisplayComposition(u"가", 1);
    Pump();
    g_seen.clear();
    ASSERT_TRUE(ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0));
    // The first three messages are sent, but WM_CHAR is posted and needs this Pump to arrive.
    Pump();
    ASSERT_EQ(g_seen.size(), 4u);
    EXPECT_EQ(g_seen[0].result, u"가");
    EXPECT_EQ(g_seen[1].msg, (UINT)WM_IME_CHAR);
    EXPECT_EQ(g_seen[2].msg, (UINT)WM_IME_ENDCOMPOSITION);
    EXPECT_EQ(g_seen[3].msg, (UINT)WM_CHAR);
    // Nothing to complete: no messages.
    g_seen.clear();
    ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    EXPECT_TRUE(g_seen.empty());

    // The program's own composition string, and an empty one cancelling it. The result
    // of the composition before is not the new one's.
    const char16_t text[] = u"漢";
    // The length is in bytes, so 2 stands for one char16_t.
    ASSERT_TRUE(ImmSetCompositionStringW(imc, SCS_SETSTR, (LPVOID)text, 2, nullptr, 0));
    EXPECT_EQ(Read(top, GCS_COMPSTR), u"漢");
    EXPECT_EQ(Read(top, GCS_RESULTSTR), u"");
    // A length of zero ends the composition at once, without a Pump.
    ImmSetCompositionStringW(imc, SCS_SETSTR, (LPVOID)u"", 0, nullptr, 0);
    EXPECT_EQ(g_seen.back().msg, (UINT)WM_IME_ENDCOMPOSITION);
    // Reads are bounded by the buffer.
    xeport::DisplayComposition(u"abc", 3);
    char16_t two[2] = {0, 0};
    // Three bytes hold one whole char16_t, so 2 bytes are copied and reported. The second element
    // keeps its 0 because the call adds no terminator of its own.
    EXPECT_EQ(ImmGetCompositionStringW(imc, GCS_COMPSTR, two, 3), 2); // one whole character
    EXPECT_EQ(two[0], u'a');
    EXPECT_EQ(two[1], 0);
    // A null context gives an error code instead of a length.
    EXPECT_EQ(ImmGetCompositionStringW(nullptr, GCS_COMPSTR, two, 4), IMM_ERROR_GENERAL);
}

TEST_F(ImmTest, ContextsStatusAndLayouts) {
    HWND a = MakeTop();
    HWND b = MakeTop();
    HIMC ia = ImmGetContext(a);
    HIMC ib = ImmGetContext(b);
    ASSERT_NE(ia, nullptr);
    EXPECT_NE(ia, ib); // one per window
    EXPECT_EQ(ImmGetContext(a), ia);
    // ImmAssociateContext returns the context it replaces. Null detaches the window, and the call
    // two lines below must put ia back, since later steps expect notifications for window a.
    EXPECT_EQ(ImmAssociateContext(a, nullptr), ia);
    EXPECT_EQ(ImmGetContext(a), nullptr);
    EXPECT_EQ(ImmAssociateContext(a, ia), nullptr);

    ClearLog();
    // Starts at 9, a value the default mode does not have, so the check proves that the call wrote
    // to it.
    DWORD conv = 9, sent = 9;
    ASSERT_TRUE(ImmGetConversionStatus(ia, &conv, &sent));
    EXPECT_EQ(conv, (DWORD)IME_CMODE_ALPHANUMERIC);
    ASSERT_TRUE(ImmSetConversionStatus(ia, IME_CMODE_NATIVE, IME_SMODE_AUTOMATIC));
    ImmGetConversionStatus(ia, &conv, &sent);
    EXPECT_EQ(conv, (DWORD)IME_CMODE_NATIVE);
    LOGFONTW lf{};
    lf.lfHeight = -13;
    ImmSetCompositionFontW(ia, &lf);
    COMPOSITIONFORM cf{CFS_FORCE_POSITION, POINT{10, 20}, RECT{}};
    ImmSetCompositionWindow(ia, &cf);
    CANDIDATEFORM cand{0, CFS_CANDIDATEPOS, POINT{10, 40}, RECT{}};
    ImmSetCandidateWindow(ia, &cand);
    POINT sp{5, 6};
    ImmSetStatusWindowPos(ia, &sp);
    // Each setter above sends its own WM_IME_NOTIFY; collecting the wParams in log order checks
    // both the kind and the sequence. No Pump is needed before reading them.
    std::vector<WPARAM> notes;
    for (const Logged& l : Log())
        if (l.hwnd == a && l.msg == WM_IME_NOTIFY) notes.push_back(l.wParam);
    EXPECT_EQ(notes, (std::vector<WPARAM>{IMN_SETCONVERSIONMODE, IMN_SETCOMPOSITIONFONT,
                                          IMN_SETCOMPOSITIONWINDOW, IMN_SETCANDIDATEPOS,
                                          IMN_SETSTATUSWINDOWPOS}));
    // Zeroed first, so the 20 can only come from the context.
    COMPOSITIONFORM back{};
    ImmGetCompositionWindow(ia, &back);
    EXPECT_EQ(back.ptCurrentPos.y, 20);
    CANDIDATEFORM cb{};
    // Index 0 matches the dwIndex of the form stored above.
    ImmGetCandidateWindow(ia, 0, &cb);
    EXPECT_EQ(cb.ptCurrentPos.y, 40);
    EXPECT_EQ(ImmEscapeW(GetKeyboardLayout(0), ia, IME_ESC_HANJA_MODE, nullptr), 0);

    // The input language: a setting, told to the focus window.
    SetFocus(a);
    Pump();
    xeport::SetInputLanguage(0x412);
    // The layout handle repeats the language in both halves: 0x412 becomes 0x04120412.
    EXPECT_EQ((uintptr_t)GetKeyboardLayout(0), 0x04120412u);
    EXPECT_TRUE(ImmIsIME(GetKeyboardLayout(0)));
    // Clears the notice of the first switch, so only the change to 0x409 can satisfy the search.
    ClearLog();
    xeport::SetInputLanguage(0x409);
    Pump();
    // Looks for the message at window a, which has the focus, with the new layout handle in
    // lParam.
    bool told = false;
    for (const Logged& l : Log())
        if (l.hwnd == a && l.msg == WM_INPUTLANGCHANGE && (uintptr_t)l.lParam == 0x04090409u)
            told = true;
    EXPECT_TRUE(told);
    EXPECT_FALSE(ImmIsIME(GetKeyboardLayout(0)));
    // The setting outlives the windows of this test, so it is put back for the tests that follow.
    xeport::SetInputLanguage(0); // back to the default from LANG
}
