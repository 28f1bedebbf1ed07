// The hosts' path macros: the rule over given base folders, and the base folders
// of this system.
#include "XePlatformLib/Xe_PathMacro.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "xeport/sysdir.h"
#include "xeport/utf.h"

namespace {

// All bases but strApplication end in a slash, so the expected results show that a separator is
// added just where one is missing: "/comp/" plus "x" stays "/comp/x", while the application folder
// gains a slash before "img/a.ico".
Xe_PathMacroBases Bases() {
    Xe_PathMacroBases b;
    b.strProgramFiles = u"/opt/";
    b.strMaker = u"/home/u/.local/share/Pellmora/";
    b.strApplication = u"/home/u/.local/share/Pellmora/Kestrova330U";
    b.strWindows = u"/win/";
    b.strSystem = u"/win/System32/";
    b.strComponent = u"/comp/";
    return b;
}

// XeResolvePathMacro rewrites its string in place, so it works on the copy p. The null check
// matters because a std::u16string must not be built from a null pointer.
std::u16string Resolved(const char16_t* path, const Xe_PathMacroBases& b) {
    Xe_WString p(path);
    XeResolvePathMacro(p, b);
    const WCHAR* text = p;
    return text ? text : u"";
}

} // namespace

// Macro names match without regard to case or blanks around them. An unknown name such as %FOO%
// gives the maker folder, an unclosed percent sign stays as text below that same folder, and a
// relative path with no macro goes below the application folder.
TEST(PathMacro, EachMacroChoosesItsBaseAndRelativeRestsAreJoined) {
    const std::u16string userApp = Xe_GetUserApp();
    ASSERT_FALSE(userApp.empty());
    const struct {
        const char16_t* path;
        std::u16string resolved;
    } cases[] = {
        {u"%USERAPP%/a/b.ico", userApp + u"a/b.ico"},
        {u"% component %\\x", u"/comp/x"},
        {u"%COMPONENT%/img/main.ico", u"/comp/img/main.ico"},
        {u"%Component%img\\a\\b.ico", u"/comp/img/a/b.ico"},
        {u"%SYSTEM%lib.so", u"/win/System32/lib.so"},
        {u"%programfiles%x", u"/opt/x"},
        {u"%PELL%x", u"/home/u/.local/share/Pellmora/x"},
        {u"%WINDOW%x", u"/win/x"},
        {u"%ALIAS%x", u"/home/u/.local/share/Pellmora/Kestrova330U/x"},
        {u"%KESTROVA%/x", u"/home/u/.local/share/Pellmora/Kestrova330U/x"},
        {u"%FOO%a", u"/home/u/.local/share/Pellmora/a"},
        {u"%abc", u"/home/u/.local/share/Pellmora/%abc"},
        {u"img\\a.ico", u"/home/u/.local/share/Pellmora/Kestrova330U/img/a.ico"},
        // Absolute paths are taken as they stand, also after a macro.
        {u"/abs/x", u"/abs/x"},
        {u"\\abs\\x", u"/abs/x"},
        {u"%COMPONENT%//abs", u"/abs"},
        {u"%COMPONENT%", u"/comp/"},
        {u"", u""},
    };
    const Xe_PathMacroBases b = Bases();
    for (const auto& c : cases) EXPECT_EQ(Resolved(c.path, b), c.resolved) << (const char*)xeport::Utf16ToUtf8(c.path).c_str();
}

// With an empty base the backslash after the macro is dropped as well. Keeping it would turn
// "f.ico" into a path from the root.
TEST(PathMacro, AnEmptyBaseLeavesTheRestAlone) {
    const Xe_PathMacroBases none;
    EXPECT_EQ(Resolved(u"%COMPONENT%\\f.ico", none), u"f.ico");
    EXPECT_EQ(Resolved(u"f.ico", none), u"f.ico");
}

TEST(PathMacro, TheBaseFoldersOfThisSystem) {
    Xe_PathMacroBases b;
    XeGetPathMacroFolders(b);
    const std::u16string data = xeport::Utf8ToUtf16(std::getenv("XDG_DATA_HOME"));
    EXPECT_EQ(std::u16string((const WCHAR*)b.strMaker), data + u"/Pellmora/");
    EXPECT_EQ(std::u16string((const WCHAR*)b.strApplication), data + u"/Pellmora/Kestrova330U");
    const std::u16string system = xeport::Utf8ToUtf16(xeport::SystemFolder());
    EXPECT_EQ(std::u16string((const WCHAR*)b.strWindows), system + u"/");
    EXPECT_EQ(std::u16string((const WCHAR*)b.strSystem), system + u"/");
    // Programs of the user are installed below the data folder.
    EXPECT_EQ(std::u16string((const WCHAR*)b.strProgramFiles), data + u"/");
    EXPECT_TRUE(b.strComponent.IsEmpty());

    // Without a home for the shell's data folder, the temporary folder stands in,
    // with the separator before "Pellmora/".
    const std::string keepData = std::getenv("XDG_DATA_HOME"), keepHome = std::getenv("HOME");
    // By the XDG rules an unset XDG_DATA_HOME means .local/share below HOME, so both variables
    // have to go before the temporary folder is used.
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    setenv("TMPDIR", "/tmp/xe-no-slash", 1);
    XeGetPathMacroFolders(b);
    // The environment belongs to the whole process, so both variables are put back before the
    // result is checked.
    setenv("XDG_DATA_HOME", keepData.c_str(), 1);
    setenv("HOME", keepHome.c_str(), 1);
    unsetenv("TMPDIR");
    EXPECT_EQ(std::u16string((const WCHAR*)b.strMaker), u"/tmp/xe-no-slash/Pellmora/");
}
