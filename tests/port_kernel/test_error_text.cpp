// The system's texts: error numbers through FormatMessageA, and string tables of
// several languages chosen by the user's interface language, in 8-bit by LoadStringA.
#include <xeport/codepage.h>
#include <xeport/globalmem.h>
#include <xeport/lasterror.h>
#include <xeport/resource.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

TEST(ErrorText, NumbersGiveTheSystemsEnglishText) {
    char buffer[256];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 2, 0, buffer, sizeof buffer, nullptr);
    EXPECT_EQ(std::string("The system cannot find the file specified.\r\n"), std::string(buffer, n));
    n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr, 1167, 0x0409,
                       buffer, sizeof buffer, nullptr);
    EXPECT_STREQ("The device is not connected.", buffer);
    EXPECT_EQ(28u, n);
    // No text, another language, too small a buffer, a text from a string.
    EXPECT_EQ(0u, FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 60000, 0, buffer, sizeof buffer, nullptr));
    EXPECT_EQ((DWORD)ERROR_MR_MID_NOT_FOUND, GetLastError());
    EXPECT_EQ(0u, FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 2, 0x0412, buffer, sizeof buffer, nullptr));
    EXPECT_EQ(1815u, GetLastError());
    EXPECT_EQ(0u, FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 2, 0, buffer, 10, nullptr));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_EQ(0u, FormatMessageA(FORMAT_MESSAGE_FROM_STRING, "x", 0, 0, buffer, sizeof buffer, nullptr));
    // An allocated block.
    char* block = nullptr;
    n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, 5, 0,
                       (char*)&block, 0, nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string("Access is denied.\r\n"), std::string(block, n));
    LocalFree(block);
}

namespace {

// The user's language for one case; the process's again afterwards.
class UserLanguage {
public:
    explicit UserLanguage(const char* lang) {
        const char* before = std::getenv("LANG");
        saved_ = before ? before : "";
        had_ = before != nullptr;
        setenv("LANG", lang, 1);
        xeport::ReloadSystemLocale();
    }
    ~UserLanguage() {
        if (had_) setenv("LANG", saved_.c_str(), 1);
        else unsetenv("LANG");
        xeport::ReloadSystemLocale();
    }

private:
    std::string saved_;
    bool had_;
};

} // namespace

TEST(ErrorText, TheUsersLanguageChoosesAStringTable) {
    WCHAR wide[64];
    {
        UserLanguage english("en_US.UTF-8");
        EXPECT_EQ(0x0409, GetUserDefaultUILanguage());
        ASSERT_EQ(7, LoadStringW(nullptr, 6000, wide, 64));
        EXPECT_EQ(u"English", std::u16string(wide));
    }
    {
        UserLanguage korean("ko_KR.UTF-8");
        EXPECT_EQ(0x0412, GetUserDefaultUILanguage());
        ASSERT_GT(LoadStringW(nullptr, 6000, wide, 64), 0);
        EXPECT_EQ(u"한국어 글", std::u16string(wide));
        // A block of texts only in English is still found.
        ASSERT_GT(LoadStringW(nullptr, 6020, wide, 64), 0);
        EXPECT_EQ(u"Only English", std::u16string(wide));
        // In 8 bits, in the code page: cut whole characters only.
        char bytes[64];
        const int n = LoadStringA(nullptr, 6000, bytes, 64);
        EXPECT_EQ(xeport::AnsiToUtf16(bytes, n), u"한국어 글");
        EXPECT_EQ(4, LoadStringA(nullptr, 6000, bytes, 6));
        EXPECT_EQ(xeport::AnsiToUtf16(bytes), u"한국");
    }
    // Another language takes the US English table.
    UserLanguage german("de_DE.UTF-8");
    ASSERT_GT(LoadStringW(nullptr, 6000, wide, 64), 0);
    EXPECT_EQ(u"English", std::u16string(wide));
    char bytes[4];
    EXPECT_EQ(0, LoadStringA(nullptr, 9999, bytes, 4));
    EXPECT_EQ(0, bytes[0]);
}
