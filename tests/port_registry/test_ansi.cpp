// The 8-bit registry calls: names and text data in the process code page over the
// UTF-16 store, sizes in the caller's bytes.
#include <xeport/codepage.h>

#include "reg_test_util.h"

using namespace regtest;

namespace {

class AnsiTest : public RegistryTest {
protected:
    void SetUp() override {
        // The base fixture switches to fresh stores first; LANG is then changed before the reload,
        // which has to see the new value.
        RegistryTest::SetUp();
        const char* lang = std::getenv("LANG");
        // An unset LANG is kept as an empty string, and TearDown removes the variable for an empty
        // string instead of setting it.
        keepLang = lang ? lang : "";
        setenv("LANG", "en_US.UTF-8", 1); // code page 1252
        xeport::ReloadSystemLocale();
    }
    void TearDown() override {
        if (keepLang.empty()) unsetenv("LANG");
        else setenv("LANG", keepLang.c_str(), 1);
        // The locale is reloaded once LANG is back, so the code page chosen here doesn't carry
        // over into later tests of the process.
        xeport::ReloadSystemLocale();
        RegistryTest::TearDown();
    }
    std::string keepLang;
};

TEST_F(AnsiTest, TextConvertsBothWaysAndCountsEightBitBytes) {
    HKEY h = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Caf\xE9", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &h, &disposition));
    EXPECT_EQ((DWORD)REG_CREATED_NEW_KEY, disposition);
    // Without terminator as given; with one, the terminator is kept.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(h, "Na\xEFve", 0, REG_SZ, (const BYTE*)"\xE9t\xE9", 3));
    // The count 3 takes in the literal's own terminator after "ab", unlike the value above, whose
    // 3 bytes are all text.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(h, "Zero", 0, REG_SZ, (const BYTE*)"ab", 3));
    RegCloseKey(h);

    ASSERT_EQ(ERROR_SUCCESS, Open(HKEY_CURRENT_USER, u"Software\\Caf\u00E9", KEY_READ, &h));
    EXPECT_EQ(u"\u00E9t\u00E9", GetText(h, u"Na\u00EFve"));
    DWORD type = 0;
    std::vector<BYTE> raw;
    ASSERT_EQ(ERROR_SUCCESS, Get(h, u"Na\u00EFve", &type, &raw));
    // Three characters are stored as three UTF-16 units, 6 bytes; a terminator added on writing
    // would make it 8.
    EXPECT_EQ(6u, raw.size());
    RegCloseKey(h);

    // 0xC9 is the capital of 0xE9 in code page 1252, so this lookup shows that case is ignored
    // beyond ASCII as well. The value name below does the same with 0xCF for 0xEF.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\caf\xC9", 0, KEY_READ, &h));
    DWORD cb = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(h, "na\xCFve", nullptr, &type, nullptr, &cb));
    EXPECT_EQ((DWORD)REG_SZ, type);
    // The size is that of the 8-bit text, 3, and not the 6 bytes held in the store.
    EXPECT_EQ(3u, cb);
    char small[2] = {};
    cb = sizeof small;
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExA(h, "Na\xEFve", nullptr, &type, (BYTE*)small, &cb));
    // When the buffer is too small, the count still comes back as the size needed, so a caller can
    // retry with it.
    EXPECT_EQ(3u, cb);
    char room[8];
    // Filling with 'x' makes sure that the zero found after the text was written by the call and
    // wasn't there before.
    std::memset(room, 'x', sizeof room);
    cb = sizeof room;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(h, "Na\xEFve", nullptr, &type, (BYTE*)room, &cb));
    EXPECT_EQ(3u, cb);
    EXPECT_STREQ("\xE9t\xE9", room); // a terminator after the text when there is room
    cb = sizeof room;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(h, "Zero", nullptr, &type, (BYTE*)room, &cb));
    EXPECT_EQ(3u, cb); // the written terminator counts
    RegCloseKey(h);
}

TEST_F(AnsiTest, OtherKindsPassAsTheyAre) {
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Kinds");
    const BYTE number[4] = {1, 0, 0, 0};
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(h, "N", 0, REG_DWORD, number, 4));
    // The literal adds its own zero, so the list has 5 bytes: "a", zero, 0xE9, zero and the
    // closing zero. In the store that makes 5 UTF-16 units, which the expectation below builds
    // from 4 units plus the terminator of Sz.
    const char list[] = "a\0\xE9\0";
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(h, "L", 0, REG_MULTI_SZ, (const BYTE*)list, sizeof list));
    DWORD type = 0;
    std::vector<BYTE> raw;
    ASSERT_EQ(ERROR_SUCCESS, Get(h, u"N", &type, &raw));
    // The four bytes must arrive unchanged: text conversion would have widened them to eight.
    EXPECT_EQ(Dword(1), raw);
    ASSERT_EQ(ERROR_SUCCESS, Get(h, u"L", &type, &raw));
    EXPECT_EQ(Sz(std::u16string(u"a\0\u00E9\0", 4)), raw);
    BYTE back[16] = {};
    DWORD cb = sizeof back;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(h, "L", nullptr, &type, back, &cb));
    EXPECT_EQ(sizeof list, cb);
    EXPECT_EQ(0, std::memcmp(back, list, sizeof list));
    // The default value through a null name; a missing value as the wide call says.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(h, nullptr, 0, REG_SZ, (const BYTE*)"d", 1));
    EXPECT_EQ(u"d", GetText(h, u""));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(h, "None", nullptr, &type, nullptr, &cb));
    // A data buffer without a size pointer is refused, since the call couldn't know how much room
    // there is.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegQueryValueExA(h, "N", nullptr, &type, back, nullptr));
    RegCloseKey(h);
}

} // namespace
