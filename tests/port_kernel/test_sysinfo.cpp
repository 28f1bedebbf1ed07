/*
 * Checks the version query, the user name and the expansion of environment names, above all how
 * each deals with sizes. The version query goes by the size field in the record, the user name by
 * a count that is both read and written, and the expansion by the buffer length, returning the
 * size needed.
 */
#include <xeport/lasterror.h>
#include <xeport/sysinfo.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

TEST(VersionQuery, AnswersNtSixOneWorkstationInBothRecordSizes) {
    OSVERSIONINFOEXW ex{};
    // The size field tells the call which of the two records it was given. The cast works because
    // the longer record begins with the fields of the shorter one.
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
    EXPECT_EQ(ex.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(ex.dwMajorVersion, 6u);
    EXPECT_EQ(ex.dwMinorVersion, 1u);
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
    EXPECT_EQ(ex.szCSDVersion[0], 0);

    OSVERSIONINFOW plain{};
    plain.dwOSVersionInfoSize = sizeof plain;
    ASSERT_TRUE(GetVersionExW(&plain));
    EXPECT_EQ(plain.dwMajorVersion, 6u);
}

TEST(VersionQuery, RefusesAnUnknownRecordSize) {
    OSVERSIONINFOW plain{};
    // One byte less matches neither record.
    plain.dwOSVersionInfoSize = sizeof plain - 1;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExW(&plain));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetVersionExW(nullptr));
}

TEST(UserName, AsksForRoomThenFillsWithTheTerminatorCounted) {
    DWORD size = 0;
    SetLastError(0);
    ASSERT_FALSE(GetUserNameW(nullptr, &size));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    ASSERT_GT(size, 1u);

    std::u16string name(size, u'x');
    // One unit short is refused, and room is overwritten with the full size needed.
    DWORD room = size - 1;
    EXPECT_FALSE(GetUserNameW(name.data(), &room));
    EXPECT_EQ(room, size);

    room = size;
    ASSERT_TRUE(GetUserNameW(name.data(), &room));
    EXPECT_EQ(room, size);
    EXPECT_EQ(name[size - 1], 0);
    EXPECT_EQ(std::char_traits<char16_t>::length(name.c_str()), size_t(size - 1));

    EXPECT_FALSE(GetUserNameW(name.data(), nullptr));
}

TEST(EnvironmentExpansion, ReplacesKnownNamesAndKeepsTheRest) {
    setenv("XE_EXPAND_DIR", "/opt/x", 1);
    unsetenv("XE_EXPAND_MISSING");
    // An unset name stays with its percent signs, and a lone or doubled sign is not taken for a
    // name.
    struct Case {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"%XE_EXPAND_DIR%/ctl.so", u"/opt/x/ctl.so"},
        {u"a%XE_EXPAND_MISSING%b%XE_EXPAND_DIR%", u"a%XE_EXPAND_MISSING%b/opt/x"},
        {u"50%", u"50%"},
        {u"%%", u"%%"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        char16_t buf[64];
        const DWORD n = ExpandEnvironmentStringsW(c.in, buf, 64);
        EXPECT_EQ(std::u16string(buf), std::u16string(c.out));
        // The count includes the terminator: "/opt/x/ctl.so" has 13 characters and gives 14.
        EXPECT_EQ(n, std::char_traits<char16_t>::length(c.out) + 1);
    }
    // Too small a buffer: the size needed, nothing written.
    char16_t small[4] = {u'z', 0};
    EXPECT_EQ(ExpandEnvironmentStringsW(u"%XE_EXPAND_DIR%", small, 4), 7u);
    EXPECT_EQ(small[0], u'z');
    EXPECT_EQ(ExpandEnvironmentStringsW(nullptr, small, 4), 0u);
}
