// The clipboard: formats, text conversions, deferred rendering, ownership.
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <xeport/clipboard.h>
#include <xeport/codepage.h>

#include "ui_test_util.h"

using namespace uitest;

namespace {

// Makes a block of exactly n bytes, so the caller decides whether a terminator is included. A
// successful SetClipboardData takes the block over, which is why the tests don't free what they
// set.
HANDLE Bytes(const void* p, size_t n) {
    HANDLE h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), p, n);
    GlobalUnlock(h);
    return h;
}

std::string ReadBytes(HANDLE h) {
    const char* p = (const char*)GlobalLock(h);
    // The whole block is copied, terminators included, so comparisons also check the size of the
    // block.
    std::string s(p, GlobalSize(h));
    GlobalUnlock(h);
    return s;
}

std::u16string ReadWide(HANDLE h) {
    const WCHAR* p = (const WCHAR*)GlobalLock(h);
    // Stops at the first NUL, so the block must hold one. The text is copied before the unlock,
    // and the handle stays the clipboard's.
    std::u16string s(p);
    GlobalUnlock(h);
    return s;
}

// Runs a test with Korean as the system locale. LANG has to change before ReloadSystemLocale,
// which reads it anew; TearDown reloads once more so that later tests don't run in code page 949.
struct Korean : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        setenv("LANG", "ko_KR.UTF-8", 1);
        xeport::ReloadSystemLocale();
    }
    void TearDown() override {
        unsetenv("LANG");
        xeport::ReloadSystemLocale();
        UiTest::TearDown();
    }
};

} // namespace

struct Clipboard : UiTest {};

TEST_F(Clipboard, KeepsSeveralFormatsAtOnce) {
    HWND w = MakeTop(WS_POPUP);
    const UINT csv = RegisterClipboardFormatW(u"Csv");
    // Registered formats have numbers from 0xC000 up, apart from the predefined ones. Names are
    // compared without regard to case, so "CSV" gives the same number.
    ASSERT_GE(csv, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatW(u"CSV"), csv);
    ASSERT_TRUE(OpenClipboard(w));
    // Emptying is what makes w the owner; opening alone does not.
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), w);
    const char rows[] = "a,b\r\n1,2\r\n";
    ASSERT_TRUE(SetClipboardData(csv, Bytes(rows, sizeof rows)));
    ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, Bytes(u"a\tb", 8)));
    const BYTE blob[3] = {1, 2, 3};
    ASSERT_TRUE(SetClipboardData(CF_PRIVATEFIRST, Bytes(blob, 3)));
    // Taken after the last change and compared at the end: closing, reopening, reading and
    // converting must not count as changes.
    const DWORD seq = GetClipboardSequenceNumber();
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(csv));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT)); // made from the Unicode text
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(CountClipboardFormats(), 6);     // three set, CF_TEXT, CF_OEMTEXT and CF_LOCALE made
    // Asking which formats there are works on a closed clipboard, but reading the data needs it
    // open.
    EXPECT_EQ(GetClipboardData(csv), nullptr); // not open
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(ReadBytes(GetClipboardData(csv)), std::string(rows, sizeof rows));
    EXPECT_EQ(ReadWide(GetClipboardData(CF_UNICODETEXT)), u"a\tb");
    EXPECT_EQ(ReadBytes(GetClipboardData(CF_PRIVATEFIRST)), std::string("\1\2\3", 3));
    std::vector<UINT> formats;
    // Zero both starts the enumeration and ends it. Formats come in the order they were set,
    // followed by those made from them.
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) formats.push_back(f);
    EXPECT_EQ(formats, (std::vector<UINT>{csv, CF_UNICODETEXT, CF_PRIVATEFIRST, CF_TEXT, CF_OEMTEXT,
                                          CF_LOCALE}));
    WCHAR name[8];
    // The length leaves out the terminator, and the spelling is that of the first registration.
    EXPECT_EQ(GetClipboardFormatNameW(csv, name, 8), 3);
    EXPECT_EQ(std::u16string(name), u"Csv");
    EXPECT_EQ(GetClipboardSequenceNumber(), seq);
    CloseClipboard();
}

TEST_F(Korean, TextFormatsStandForEachOtherInTheSystemCodePage) {
    ASSERT_EQ(GetACP(), 949u);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Two characters and a terminator, 6 bytes in UTF-16. In code page 949 each character takes
    // two bytes, so the text read back is 4 bytes and a NUL.
    SetClipboardData(CF_UNICODETEXT, Bytes(u"한글", 6));
    std::string ansi = ReadBytes(GetClipboardData(CF_TEXT));
    EXPECT_EQ(ansi, std::string("\xC7\xD1\xB1\xDB\0", 5));
    // And back: 8-bit text set, Unicode asked for.
    EmptyClipboard();
    SetClipboardData(CF_TEXT, Bytes("\xC7\xD1 ok", 6));
    EXPECT_EQ(ReadWide(GetClipboardData(CF_UNICODETEXT)), u"한 ok");
    const HANDLE locale = GetClipboardData(CF_LOCALE);
    ASSERT_TRUE(locale);
    // 1042 is the Korean locale; the clipboard made this entry itself, as only CF_TEXT was set.
    EXPECT_EQ(*(const DWORD*)GlobalLock(locale), 1042u);
    GlobalUnlock(locale);
    CloseClipboard();
}

// 8-bit text is in the code page of the locale put with it, else of the application's
// locale, whatever the system's code page: Korean bytes copied by a Korean application
// paste as Korean under an English system.
TEST_F(Clipboard, EightBitTextFollowsTheLocaleNotTheSystemCodePage) {
    // The first row depends on this: with no locale given, C7 D1 is read as two Western letters,
    // while Korean reads the same bytes as one syllable.
    ASSERT_EQ(GetACP(), 1252u);
    // The rows go through the order of precedence: the system's locale when nothing else is given,
    // the application's over the system's, and the writer's CF_LOCALE over both. In the fourth row
    // Russian (1049) wins over a Korean application.
    struct Case {
        LCID application;   // 0: none set
        LCID written;       // the writer's CF_LOCALE; 0: none
        const char* ansi;   // CF_TEXT set
        const char16_t* unicode;
        LCID reported;      // CF_LOCALE read back
    } cases[] = {
        {0, 0, "\xC7\xD1", u"\u00C7\u00D1", 1033},
        {1042, 0, "\xC7\xD1", u"\uD55C", 1042},
        {1033, 1042, "\xC7\xD1", u"\uD55C", 1042},
        {1042, 1049, "\xC4\xE0", u"\u0414\u0430", 1049},
        {1041, 0, "\x82\xA0", u"\u3042", 1041},
    };
    for (const Case& k : cases) {
        xeport::SetApplicationLocale(k.application);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(CF_TEXT, Bytes(k.ansi, std::strlen(k.ansi) + 1));
        // The locale is put after the text and still governs it, so the text can't be converted
        // for good at the moment it is set.
        if (k.written) SetClipboardData(CF_LOCALE, Bytes(&k.written, sizeof k.written));
        EXPECT_EQ(ReadWide(GetClipboardData(CF_UNICODETEXT)), k.unicode) << k.application << " " << k.written;
        const HANDLE locale = GetClipboardData(CF_LOCALE);
        ASSERT_TRUE(locale);
        EXPECT_EQ(*(const DWORD*)GlobalLock(locale), k.reported);
        GlobalUnlock(locale);
        // And back: Unicode set, 8-bit text asked for in the same code page.
        EmptyClipboard();
        // The length is counted in characters, so the terminator is added first and the sum
        // doubled to get bytes.
        SetClipboardData(CF_UNICODETEXT, Bytes(k.unicode, (std::char_traits<char16_t>::length(k.unicode) + 1) * 2));
        if (k.written) SetClipboardData(CF_LOCALE, Bytes(&k.written, sizeof k.written));
        EXPECT_EQ(ReadBytes(GetClipboardData(CF_TEXT)), std::string(k.ansi, std::strlen(k.ansi) + 1));
        EmptyClipboard();
        CloseClipboard();
    }
    // The application's locale is not part of the clipboard and outlives EmptyClipboard, so it is
    // taken back for the tests that follow.
    xeport::SetApplicationLocale(0);
}

TEST_F(Clipboard, EightBitTextEndsAtItsBlockWithoutATerminator) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The conversion has to stop at the block's size of 3 bytes, as there is no NUL to find.
    SetClipboardData(CF_TEXT, Bytes("abc", 3)); // no NUL
    EXPECT_EQ(ReadWide(GetClipboardData(CF_UNICODETEXT)), u"abc");
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, Bytes(u"xy", 4)); // no NUL either
    // The converted text gets a terminator although its source had none: 2 characters give 3
    // bytes.
    EXPECT_EQ(ReadBytes(GetClipboardData(CF_TEXT)), std::string("xy\0", 3));
    // A handle that is no global memory block gives empty text, not a crash.
    EmptyClipboard();
    // Static because the clipboard holds on to this address until it is emptied.
    static char notABlock[4] = "bad";
    SetClipboardData(CF_TEXT, (HANDLE)notABlock);
    EXPECT_EQ(ReadWide(GetClipboardData(CF_UNICODETEXT)), u"");
    EmptyClipboard();
    CloseClipboard();
}

TEST_F(Clipboard, DeferredRenderingAndOwnership) {
    HWND owner = MakeTop(WS_POPUP);
    HWND other = MakeTop(WS_POPUP);
    // The owner renders while the other window has the clipboard open, so it sets the data without
    // opening the clipboard itself.
    SetHandler(owner, [](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
        if (m == WM_RENDERFORMAT && w == CF_UNICODETEXT)
            SetClipboardData(CF_UNICODETEXT, Bytes(u"late", 10));
        return false;
    });
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // A null handle only promises the format. The data is asked for with WM_RENDERFORMAT when
    // somebody reads it.
    SetClipboardData(CF_UNICODETEXT, nullptr);
    CloseClipboard();
    // Leaves out the messages sent so far, so that the lists below hold only what reading and
    // emptying cause.
    ClearLog();
    ASSERT_TRUE(OpenClipboard(other));
    EXPECT_EQ(ReadWide(GetClipboardData(CF_UNICODETEXT)), u"late");
    EXPECT_EQ(MessagesOf(owner), (std::vector<UINT>{WM_RENDERFORMAT}));
    // The old owner is told that its contents are gone, and the ownership passes to the window
    // that has the clipboard open.
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(MessagesOf(owner), (std::vector<UINT>{WM_RENDERFORMAT, WM_DESTROYCLIPBOARD}));
    EXPECT_EQ(GetClipboardOwner(), other);
    EXPECT_EQ(CountClipboardFormats(), 0);
    // Another thread cannot open it meanwhile.
    bool opened = true;
    // The flag starts as true, so false can only come from the refused call.
    std::thread t([&] { opened = OpenClipboard(nullptr); });
    t.join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(GetOpenClipboardWindow(), other);
    CloseClipboard();
    HANDLE x = Bytes("x", 2);
    EXPECT_EQ(SetClipboardData(CF_TEXT, x), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLIPBOARD_NOT_OPEN);
    // A failed SetClipboardData does not take the block, so it is still the test's to free.
    GlobalFree(x);
}
