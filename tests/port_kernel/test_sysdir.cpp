/*
 * Checks the folders reported as system, Windows and temporary folder: the program's own folder by
 * default, another one once it is set, and a temporary path taken from TMPDIR. The set folder and
 * TMPDIR belong to the whole process, so the tests put them back, the folder through SetFolder's
 * destructor and the variable by hand at the end.
 */
#include <xeport/module.h>
#include <xeport/shlobj.h>
#include <xeport/sysdir.h>
#include <xeport/utf.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string ProgramFolder() {
    const std::string p = xeport::ProgramPath();
    return p.substr(0, p.rfind('/'));
}

std::string Folder(UINT (*get)(LPWSTR, UINT)) {
    WCHAR buf[MAX_PATH];
    const UINT n = get(buf, MAX_PATH);
    EXPECT_GT(n, 0u);
    // A result of MAX_PATH or more would be a size asked for, not a length, and buf would not hold
    // the path.
    EXPECT_LT(n, (UINT)MAX_PATH);
    return xeport::Utf16ToUtf8(std::u16string(buf, n));
}

std::string Special(int csidl) {
    WCHAR buf[MAX_PATH] = {};
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, buf, csidl, FALSE)) << csidl;
    return xeport::Utf16ToUtf8(buf);
}

// The folder a test sets is put back however the test ends.
struct SetFolder {
    explicit SetFolder(const std::string& f) { EXPECT_TRUE(xeport::SetSystemFolder(f)); }
    ~SetFolder() { xeport::SetSystemFolder(""); }
};

} // namespace

TEST(SystemFolders, AreTheProgramFolderUnlessOneIsSet) {
    const std::string program = ProgramFolder();
    for (auto get : {GetSystemDirectoryW, GetWindowsDirectoryW})
        EXPECT_EQ(Folder(get), program);
    EXPECT_EQ(Special(CSIDL_SYSTEM), program);
    EXPECT_EQ(Special(CSIDL_WINDOWS), program);
    {
        // The slash at the end is dropped, so callers can append "/name" whichever form was set.
        SetFolder set("/srv/sys/");
        for (auto get : {GetSystemDirectoryW, GetWindowsDirectoryW})
            EXPECT_EQ(Folder(get), "/srv/sys");
        EXPECT_EQ(Special(CSIDL_SYSTEM), "/srv/sys");
        EXPECT_EQ(Special(CSIDL_WINDOWS), "/srv/sys");
        // A relative folder would resolve against whatever the working folder is.
        EXPECT_FALSE(xeport::SetSystemFolder("sys"));
        // A refused folder leaves the one set before in force.
        EXPECT_EQ(xeport::SystemFolder(), "/srv/sys");
    }
    // SetFolder went out of scope with the block above, which brought the default back.
    EXPECT_EQ(xeport::SystemFolder(), program);
}

TEST(SystemFolders, AnswersCountTheTerminatorOnlyWhenTheBufferIsShort) {
    SetFolder set("/srv/sys");
    WCHAR buf[9];
    buf[0] = u'x';
    // The path has 8 characters, so 8 units are one too few: the answer is the size needed, 9, and
    // the buffer stays untouched.
    EXPECT_EQ(GetSystemDirectoryW(buf, 8), 9u); // "/srv/sys" and its terminator
    EXPECT_EQ(buf[0], u'x');
    EXPECT_EQ(GetSystemDirectoryW(nullptr, 0), 9u);
    EXPECT_EQ(GetSystemDirectoryW(buf, 9), 8u);
    EXPECT_EQ(std::u16string(buf), u"/srv/sys");
}

TEST(SystemFolders, TempPathFollowsTmpdir) {
    const char* old = std::getenv("TMPDIR");
    // Copied at once, because setenv below may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    struct Case {
        const char* tmpdir; // null: unset
        const char16_t* expected;
    } cases[] = {
        {"/var/tmp", u"/var/tmp/"},
        {"/var/tmp//", u"/var/tmp/"},
        {"relative", u"/tmp/"},
        {nullptr, u"/tmp/"},
    };
    for (const Case& c : cases) {
        if (c.tmpdir)
            setenv("TMPDIR", c.tmpdir, 1);
        else
            unsetenv("TMPDIR");
        WCHAR buf[MAX_PATH];
        const DWORD n = GetTempPathW(MAX_PATH, buf);
        EXPECT_EQ(std::u16string(buf, n), c.expected) << (c.tmpdir ? c.tmpdir : "(unset)");
        // Two units are too few for any of these paths, so the answer counts the terminator: 6 for
        // "/tmp/", whose length is 5.
        EXPECT_EQ(GetTempPathW(2, buf), n + 1);
    }
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}
