// The input-method helper over plain windows: which context a window gets for each
// mode, what the focus steps apply, keep and share, the kana lock of windows without
// an input method, compositions completed before a change, and the shared status of
// one thread kept apart from another's.
#include <gtest/gtest.h>

#include <xeport/imm.h>
#include <xeport/user.h>
#include <xeport/userinput.h>

#include <memory>
#include <thread>
#include <vector>

#include "XeComCtl/Xe_ImeContext.h"
#include "table_fixtures.h"

namespace {

// The log is shared by all windows of the class and outlives a test, so tests empty it just before
// the step whose messages they check.
std::vector<UINT>& Messages() {
    static std::vector<UINT> log;
    return log;
}

// Messages are noted and still handed to the default procedure, so recording does not alter how
// they are handled.
LRESULT CALLBACK Recording(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_IME_COMPOSITION || msg == WM_IME_ENDCOMPOSITION || msg == WM_KEYDOWN ||
        msg == WM_KEYUP)
        Messages().push_back(msg);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const WCHAR* WindowClass() {
    // The static initialiser registers the class once per process, as registering the same name
    // again would fail. If registration fails the name is null, no window can be created and SetUp
    // stops the test.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Recording;
        wc.lpszClassName = u"XeTestImeWindow";
        return RegisterClassW(&wc) != 0;
    }();
    return registered ? u"XeTestImeWindow" : nullptr;
}

// Handles what is queued for this thread and returns when the queue is empty; it does not wait for
// messages still to come.
void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

struct Status {
    DWORD conversion = 0, sentence = 0;
    BOOL open = FALSE;
};

// EXPECT is used because a fatal assertion cannot stand in a function that returns a value. If the
// query fails, the conversion and sentence values stay 0 unless the call wrote them.
Status Of(HIMC imc) {
    Status s;
    EXPECT_TRUE(ImmGetConversionStatus(imc, &s.conversion, &s.sentence));
    s.open = ImmGetOpenStatus(imc);
    return s;
}

class ImeContext : public testing::Test {
protected:
    void SetUp() override {
        // The shared status is static and would carry over from one test to the next. After a
        // reset both of its values read -1.
        Xe_ImeContext::ResetSharedStatus();
        // Korean is the starting language; tests that need the Japanese one, 0x0411, set it
        // themselves before attaching a helper.
        xeport::SetInputLanguage(0x412);
        top = CreateWindowExW(0, WindowClass(), u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                              200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, top);
        Messages().clear();
    }
    void TearDown() override {
        // Helpers go while their windows still exist. The child windows go before top, because
        // destroying top would destroy them too and leave stale handles in the list.
        helpers.clear();
        for (HWND w : windows) DestroyWindow(w);
        DestroyWindow(top);
        // The kana test can end with the lock switched on, so the key state is zeroed for whatever
        // runs next.
        BYTE keys[256] = {};
        SetKeyboardState(keys);
        Xe_ImeContext::ResetSharedStatus();
        xeport::SetInputLanguage(0);
        Pump();
    }
    HWND Window() {
        HWND w = CreateWindowExW(0, WindowClass(), u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, top,
                                 nullptr, nullptr, nullptr);
        windows.push_back(w);
        return w;
    }
    // The reference stays good when later calls make the vector grow, because the vector moves the
    // pointers and not the helpers. A use of 0 attaches the window without an input method.
    Xe_ImeContext& Attached(const WCHAR* mode, int use = 1) {
        helpers.push_back(std::make_unique<Xe_ImeContext>());
        helpers.back()->Attach(Window(), Xe_WString(mode), use);
        return *helpers.back();
    }
    HWND top = nullptr;
    std::vector<HWND> windows;
    std::vector<std::unique_ptr<Xe_ImeContext>> helpers;
};

TEST_F(ImeContext, ModeWordsGiveFlagsAndDecideTheOwnContext) {
    // A window gets an own context when 0x40 or 0x80 is set. Words are taken in order:
    // "none,native" ends as 0x43, while "native,none" loses 0x40 and ends as 0x03. With keep, 0x80
    // stands in place of 0x40, so "native,keep" is 0x83 and not 0xC3.
    struct Case {
        const WCHAR* mode;
        int flags;
        bool own;
    } cases[] = {
        {u"", 0x00, false},
        {u"unknown", 0x00, false},
        {u"hangul", 0x43, true},
        {u"HANGUEL", 0x43, true},
        {u"native,keep", 0x83, true},
        {u"keep", 0x80, true},
        {u"english", 0x40, true},
        {u"full", 0x42, true},
        {u"none,native", 0x43, true},
        {u"native,none", 0x03, false}, // recognised cleared by none: no own context
        {u"katakana,english", 0x40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(xecomtest::U8(c.mode));
        Xe_ImeContext& ime = Attached(c.mode);
        EXPECT_EQ(c.flags, ime.GetModeFlags());
        EXPECT_EQ(c.own, ime.GetOwnContext() != nullptr);
        // The context the helper reports must be the one the window really has, whether it is an
        // own one or not.
        EXPECT_EQ(ime.GetContext(), ImmGetContext(ime.GetWindow()));
        if (c.own) {
            EXPECT_NE(ime.GetPreviousContext(), ime.GetOwnContext());
        }
    }
}

TEST_F(ImeContext, HangulOpensItsOwnContextNativeAndModeLessWindowsShareTheUsersStatus) {
    Xe_ImeContext& first = Attached(u"");
    Xe_ImeContext& hangul = Attached(u"hangul");
    Xe_ImeContext& number = Attached(u"", 0); // digits only: no input method
    Xe_ImeContext& second = Attached(u"");

    first.OnSetFocus();
    // The user switches the first mode-less window to native input, then moves on.
    ASSERT_TRUE(ImmSetConversionStatus(first.GetContext(), IME_CMODE_NATIVE, IME_SMODE_AUTOMATIC));
    // Losing the focus is the moment when a mode-less window's status becomes the shared one, here
    // native and automatic.
    first.OnKillFocus();

    hangul.OnSetFocus();
    const Status own = Of(hangul.GetOwnContext());
    EXPECT_EQ((DWORD)IME_CMODE_NATIVE, own.conversion);
    EXPECT_TRUE(own.open);
    // Leaving the hangul window shares nothing.
    ImmSetConversionStatus(hangul.GetOwnContext(), IME_CMODE_ALPHANUMERIC, IME_SMODE_AUTOMATIC);
    hangul.OnKillFocus();
    // Nor does a window left without a context.
    number.OnSetFocus();
    number.OnKillFocus();

    // The second window comes up native, as the first was left, and not alphanumeric, as the
    // hangul window was left in between.
    second.OnSetFocus();
    EXPECT_EQ((DWORD)IME_CMODE_NATIVE, Of(second.GetContext()).conversion);
    int conversion = 0, sentence = 0;
    Xe_ImeContext::GetSharedStatus(conversion, sentence);
    EXPECT_EQ(IME_CMODE_NATIVE, conversion);
    EXPECT_EQ(IME_SMODE_AUTOMATIC, sentence);
}

TEST_F(ImeContext, KeepRestoresWhatTheUserLeftWhereANativeModeAppliesItselfAgain) {
    Xe_ImeContext& kept = Attached(u"native,keep");
    Xe_ImeContext& plain = Attached(u"native");
    for (Xe_ImeContext* ime : {&kept, &plain}) {
        ime->OnSetFocus();
        // On the first focus nothing has been kept yet, so the keep mode applies its native part
        // just like the plain one.
        EXPECT_EQ((DWORD)IME_CMODE_NATIVE, Of(ime->GetOwnContext()).conversion);
        ImmSetConversionStatus(ime->GetOwnContext(), IME_CMODE_ALPHANUMERIC, IME_SMODE_NONE);
        ime->OnKillFocus();
        // Something else changes the context while the window is away.
        ImmSetConversionStatus(ime->GetOwnContext(), IME_CMODE_FULLSHAPE, IME_SMODE_AUTOMATIC);
        ime->OnSetFocus();
    }
    // The kept window left alphanumeric with no sentence mode, was changed to full shape and
    // automatic while away, and gets the first pair back. The plain one ignores both and returns
    // to native.
    const Status back = Of(kept.GetOwnContext());
    EXPECT_EQ((DWORD)IME_CMODE_ALPHANUMERIC, back.conversion);
    EXPECT_EQ((DWORD)IME_SMODE_NONE, back.sentence);
    EXPECT_EQ((DWORD)IME_CMODE_NATIVE, Of(plain.GetOwnContext()).conversion);
}

TEST_F(ImeContext, EnglishOnAJapaneseKeyboardLeavesTheOpenStatus) {
    // English clears the conversion mode for both languages, but closes the input method only for
    // 0x0412.
    struct Case {
        LANGID language;
        BOOL openAfter;
    } cases[] = {{0x0411, TRUE}, {0x0412, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        xeport::SetInputLanguage(c.language);
        Xe_ImeContext& ime = Attached(u"english");
        // Starting native and open makes both effects visible: the conversion has to drop to 0,
        // and the open status has to be either kept or cleared.
        ImmSetConversionStatus(ime.GetOwnContext(), IME_CMODE_NATIVE, IME_SMODE_AUTOMATIC);
        ImmSetOpenStatus(ime.GetOwnContext(), TRUE);
        ime.OnSetFocus();
        const Status s = Of(ime.GetOwnContext());
        EXPECT_EQ(0u, s.conversion);
        EXPECT_EQ(c.openAfter, s.open);
    }
}

TEST_F(ImeContext, AWindowWithoutInputMethodHasNoContextAndTurnsTheKanaLockOff) {
    // The key is pressed only when the language is Japanese and the lock is on. A Korean window
    // leaves a lock that is on as it is.
    struct Case {
        LANGID language;
        bool kanaBefore;
        bool pressed; // a VK_KANA press and release was sent
    } cases[] = {{0x0411, true, true}, {0x0411, false, false}, {0x0412, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " kana " << c.kanaBefore);
        xeport::SetInputLanguage(c.language);
        BYTE keys[256] = {};
        // In a key state byte the lowest bit is the toggle, so 1 means locked on without the key
        // being held down.
        keys[VK_KANA] = c.kanaBefore ? 1 : 0;
        SetKeyboardState(keys);
        // Even a mode that would normally get an own context gets none when the input method is
        // off.
        Xe_ImeContext& ime = Attached(u"hangul", 0);
        EXPECT_EQ(nullptr, ImmGetContext(ime.GetWindow()));
        EXPECT_EQ(nullptr, ime.GetContext());
        EXPECT_EQ(nullptr, ime.GetOwnContext());
        // Keyboard input goes to the focused window, so the window needs the real focus for a sent
        // key press to reach Recording. What the focus change itself produces is pumped and
        // cleared before the step under test.
        SetFocus(ime.GetWindow());
        Pump();
        Messages().clear();
        ime.OnSetFocus();
        // The sent keys have to be taken from the queue before they show up in the log and in
        // GetKeyState.
        Pump();
        const std::vector<UINT> pressed = {WM_KEYDOWN, WM_KEYUP};
        EXPECT_EQ(c.pressed ? pressed : std::vector<UINT>{}, Messages());
        EXPECT_EQ(c.language == 0x0411 ? 0 : (c.kanaBefore ? 1 : 0), GetKeyState(VK_KANA) & 1);
    }
}

TEST_F(ImeContext, SwitchingTheInputMethodOffCompletesTheCompositionFirst) {
    Xe_ImeContext& ime = Attached(u"");
    HWND w = ime.GetWindow();
    SetFocus(w);
    // Fetched now because the window has no context after the switch, and the completed text is
    // read from this one.
    HIMC context = ime.GetContext();
    ASSERT_NE(nullptr, context);
    xeport::DisplayComposition(u"\uD55C", 1);
    Pump();
    Messages().clear();
    ime.SetUseIme(0);
    // The composition went out as a result before the window lost its context.
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ((UINT)WM_IME_COMPOSITION, Messages().front());
    WCHAR result[4] = {};
    // The length is in bytes, so one UTF-16 unit gives 2. No terminator is written; the zeroed
    // buffer supplies it.
    EXPECT_EQ(2, ImmGetCompositionStringW(context, GCS_RESULTSTR, result, sizeof result));
    EXPECT_EQ(u'\uD55C', result[0]);
    EXPECT_EQ(nullptr, ImmGetContext(w));
    EXPECT_EQ(nullptr, ime.GetContext());
    // And on again: the window has its context back.
    ime.SetUseIme(1);
    EXPECT_EQ(context, ImmGetContext(w));
}

TEST_F(ImeContext, TheSameModeInOtherCaseChangesNothing) {
    Xe_ImeContext& ime = Attached(u"hangul");
    HIMC own = ime.GetOwnContext();
    ime.SetImeMode(Xe_WString(u"HANGUL"));
    EXPECT_EQ(own, ime.GetOwnContext());
    // The stored word keeps its first spelling, which shows that the second call did not replace
    // it.
    EXPECT_EQ(Xe_WString(u"hangul"), ime.GetImeMode());
    // Another keep mode over a keep mode applies itself to the same context.
    Xe_ImeContext& kept = Attached(u"native,keep");
    own = kept.GetOwnContext();
    kept.SetImeMode(Xe_WString(u"full,keep"));
    EXPECT_EQ(own, kept.GetOwnContext());
    // The new mode takes effect without a focus change: full shape has replaced native in the
    // context that was kept.
    EXPECT_EQ((DWORD)IME_CMODE_FULLSHAPE, Of(own).conversion);
    // A mode-less window that stays mode-less keeps its context; one that gets a mode
    // gets an own one.
    Xe_ImeContext& plain = Attached(u"");
    HIMC window = plain.GetContext();
    // An unrecognised word gives flags of 0, the same as no mode, so there is nothing to switch.
    plain.SetImeMode(Xe_WString(u"unknown"));
    EXPECT_EQ(window, plain.GetContext());
    plain.SetImeMode(Xe_WString(u"native"));
    EXPECT_NE(nullptr, plain.GetOwnContext());
    // The new context is attached to the window at once and does not wait for the next focus.
    EXPECT_EQ(plain.GetOwnContext(), ImmGetContext(plain.GetWindow()));
}

TEST_F(ImeContext, NoneThenNativeOpensNativeWhileNativeThenNoneAppliesAndSharesNothing) {
    Xe_ImeContext& opened = Attached(u"none,native");
    opened.OnSetFocus();
    const Status s = Of(opened.GetOwnContext());
    EXPECT_EQ((DWORD)IME_CMODE_NATIVE, s.conversion);
    EXPECT_TRUE(s.open);

    // The flags are 0x03, neither 0 as for a mode-less window nor marked with 0x40 or 0x80. Focus
    // therefore leaves the full shape set here alone, and losing the focus does not write the
    // shared status, which stays at -1 from the reset.
    Xe_ImeContext& neither = Attached(u"native,none");
    EXPECT_EQ(0x03, neither.GetModeFlags());
    HIMC context = neither.GetContext();
    ImmSetConversionStatus(context, IME_CMODE_FULLSHAPE, IME_SMODE_NONE);
    neither.OnSetFocus();
    EXPECT_EQ((DWORD)IME_CMODE_FULLSHAPE, Of(context).conversion);
    neither.OnKillFocus();
    int conversion = 0, sentence = 0;
    Xe_ImeContext::GetSharedStatus(conversion, sentence);
    EXPECT_EQ(-1, conversion);
    EXPECT_EQ(-1, sentence);
}

TEST_F(ImeContext, DetachGivesTheWindowItsContextBackAndForgetsTheMode) {
    Xe_ImeContext& ime = Attached(u"hangul");
    // Window and previous context are read first because Detach clears the helper's window, which
    // could not be asked for afterwards.
    HWND w = ime.GetWindow();
    HIMC previous = ime.GetPreviousContext();
    ASSERT_NE(nullptr, previous);
    ime.Detach();
    EXPECT_EQ(previous, ImmGetContext(w));
    EXPECT_EQ(nullptr, ime.GetOwnContext());
    EXPECT_EQ(nullptr, ime.GetWindow());
    EXPECT_EQ(0, ime.GetModeFlags());
    EXPECT_TRUE(ime.GetImeMode().IsEmpty());

    Xe_ImeContext& none = Attached(u"", 0);
    HWND bare = none.GetWindow();
    none.Detach();
    EXPECT_NE(nullptr, ImmGetContext(bare)); // its own context again
}

TEST_F(ImeContext, AHelperGoneWithoutDetachLeavesNoContextOfItsOwn) {
    HIMC own = nullptr;
    {
        // A local helper, so that the end of the block runs its destructor without Detach; its
        // window lives on until TearDown.
        Xe_ImeContext ime;
        ime.Attach(Window(), Xe_WString(u"hangul"), 1);
        own = ime.GetOwnContext();
        ASSERT_NE(nullptr, own);
    }
    DWORD conversion = 0, sentence = 0;
    // The query fails because the context has been destroyed with its helper, and not merely taken
    // off the window.
    EXPECT_FALSE(ImmGetConversionStatus(own, &conversion, &sentence));
}

TEST_F(ImeContext, EachThreadKeepsItsOwnSharedStatus) {
    Xe_ImeContext& here = Attached(u"");
    here.OnSetFocus();
    ImmSetConversionStatus(here.GetContext(), IME_CMODE_NATIVE, IME_SMODE_AUTOMATIC);
    here.OnKillFocus();
    // Starts at 0 so that the -1 expected below can only come from the other thread's read. The
    // join makes that write visible here.
    int seen = 0;
    std::thread other([&] {
        int conversion = 0, sentence = 0;
        Xe_ImeContext::GetSharedStatus(conversion, sentence);
        seen = conversion;
    });
    other.join();
    EXPECT_EQ(-1, seen);
    // This thread's status is read again after the other thread has ended and must still be the
    // native one it shared.
    int conversion = 0, sentence = 0;
    Xe_ImeContext::GetSharedStatus(conversion, sentence);
    EXPECT_EQ(IME_CMODE_NATIVE, conversion);
}

} // namespace
