/*
 * Exercises the lookup, loading and release of shared objects under Windows-style module names,
 * with test modules that lie beside the test binary. Paths are built from the binary's own folder,
 * widened to char16_t and given to the resolver or to LoadLibraryW. The component folders are
 * state shared between calls, so the fixture resets them after each of its tests. The last test
 * runs a separate child program, because what it checks is how a process ends.
 */
#include <xeport/lasterror.h>
#include <xeport/module.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// readlink writes no terminator, so the string is cut to the returned length. If the link cannot
// be read, the string is empty, rfind finds nothing and the result is empty too.
std::string BinDir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? (size_t)n : 0);
    return p.substr(0, p.rfind('/'));
}

// Each byte becomes one char16_t without UTF-8 decoding, so only ASCII paths come through
// unchanged.
std::u16string U16(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// Turns a refusal into an empty string, so that hits and misses can both be checked with one
// string comparison.
std::string Resolve(const char16_t* path) {
    char out[PATH_MAX];
    return xeport::ResolveModuleFile(path, out, sizeof out) ? std::string(out) : std::string();
}

class ModuleLoader : public testing::Test {
protected:
    // Without this, folders added by one test would still be searched in the next. After a reset
    // the binary's own folder counts as a component folder again, which the tests using bare names
    // rely on.
    void TearDown() override { xeport::ComponentFoldersReset(); }
};

TEST_F(ModuleLoader, NamesMapToSharedObjectsWithoutRegardToCase) {
    const std::string file = BinDir() + "/XeKernelTestMod.so";
    const std::u16string bin = U16(BinDir());
    struct {
        std::u16string path;
        bool found;
    } cases[] = {
        {u"XeKernelTestMod.dll", true},
        {u"XEKERNELTESTMOD.DLL", true},
        {u"xekerneltestmod.ocx", true},
        {u"XeKernelTestMod", true},
        {u"XeKernelTestMod.so", true},
        {bin + u"/xeKernelTestMod.Dll", true},
        {bin + u"\\XeKernelTestMod.dll", true},
        {bin + u"//XeKernelTestMod.dll", true},
        {u"\"" + bin + u"/XeKernelTestMod.dll\"", true},
        {u"XeKernelTestMod.exe", false},
        {u"NoSuchModule.dll", false},
        {u"bin/XeKernelTestMod.dll", false}, // relative folder
        {u"./XeKernelTestMod.dll", false},   // working directory
        {bin + u"/../" + bin.substr(bin.rfind(u'/') + 1) + u"/XeKernelTestMod.dll", false},
        {u"", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        // A hit must carry the spelling found on disk, not the one asked for: XEKERNELTESTMOD.DLL
        // still gives XeKernelTestMod.so.
        EXPECT_EQ(c.found ? file : std::string(), Resolve(c.path.c_str()));
    }
    EXPECT_EQ("", Resolve(nullptr));
}

TEST_F(ModuleLoader, BareNamesComeOnlyFromTheComponentFolders) {
    // Neither the working directory nor the linker's search path is looked at.
    ASSERT_EQ(0, chdir(BinDir().c_str()));
    setenv("LD_LIBRARY_PATH", BinDir().c_str(), 1);
    const std::string other = std::filesystem::temp_directory_path().string();
    ASSERT_TRUE(xeport::ComponentFolderAdd(U16(other).c_str()));
    EXPECT_TRUE(xeport::IsComponentFolder(U16(other + "/").c_str()));
    // Adding a folder displaces the default: the binary's folder no longer counts until it is
    // added by name further down.
    EXPECT_FALSE(xeport::IsComponentFolder(U16(BinDir()).c_str()));
    EXPECT_EQ("", Resolve(u"XeKernelTestMod.dll"));
    EXPECT_EQ(nullptr, LoadLibraryW(u"XeKernelTestMod.dll"));
    EXPECT_EQ((DWORD)ERROR_MOD_NOT_FOUND, GetLastError());
    // A second folder is searched after the first.
    ASSERT_TRUE(xeport::ComponentFolderAdd(U16(BinDir()).c_str()));
    EXPECT_EQ(BinDir() + "/XeKernelTestMod.so", Resolve(u"XeKernelTestMod.dll"));
    EXPECT_FALSE(xeport::ComponentFolderAdd(u"relative/dir"));
    EXPECT_FALSE(xeport::ComponentFolderAdd(u"/a/../b"));
    xeport::ComponentFoldersReset();
    EXPECT_TRUE(xeport::IsComponentFolder(U16(BinDir()).c_str()));
}

TEST_F(ModuleLoader, LoadsCountsAndFrees) {
    HMODULE a = LoadLibraryW(u"XeKernelTestMod.dll");
    ASSERT_NE(nullptr, a);
    HMODULE b = LoadLibraryW(U16(BinDir() + "/XEKERNELTESTMOD.DLL").c_str());
    // The bare name and the full path in capitals lead to the same file, so the second load hands
    // back the same handle and raises its count to 2.
    EXPECT_EQ(a, b);
    EXPECT_EQ(2, xeport::ModuleRefCount(a));
    // The step through void (*)() avoids compiler warnings about casting between unlike function
    // types. The call itself must go through the function's real type, int (*)().
    auto answer = reinterpret_cast<int (*)()>(
        reinterpret_cast<void (*)()>(GetProcAddress(a, "XeKernelTestAnswer")));
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(42, answer());
    EXPECT_EQ(nullptr, GetProcAddress(a, "NoSuchEntry"));
    EXPECT_EQ((DWORD)ERROR_PROC_NOT_FOUND, GetLastError());
    EXPECT_EQ(nullptr, GetProcAddress(a, nullptr));
    // Each successful load needs its own free. As a and b are the same handle, these two calls
    // take the count from 2 to 1 and then to 0.
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(1, xeport::ModuleRefCount(a));
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_EQ(0, xeport::ModuleRefCount(a));
    // A handle that holds no reference is refused, never passed to the system.
    EXPECT_FALSE(FreeLibrary(a));
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_EQ(nullptr, GetProcAddress(a, "XeKernelTestAnswer"));
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST_F(ModuleLoader, AFileThatIsNoModuleIsRefused) {
    const std::string dir = std::filesystem::temp_directory_path().string() + "/xe-mod-test";
    std::filesystem::create_directories(dir);
    {
        FILE* f = fopen((dir + "/Broken.so").c_str(), "w");
        ASSERT_NE(nullptr, f);
        fputs("not a module", f);
        fclose(f);
    }
    // Broken.so is found under its .dll name but holds plain text, so it is the loading that
    // fails. That is why the error differs from the ERROR_MOD_NOT_FOUND of a name that resolves to
    // nothing.
    EXPECT_EQ(nullptr, LoadLibraryW(U16(dir + "/Broken.dll").c_str()));
    EXPECT_EQ((DWORD)ERROR_BAD_EXE_FORMAT, GetLastError());
    char out[PATH_MAX];
    // Where a missing module would be placed.
    ASSERT_TRUE(xeport::ModuleTargetFile(U16(dir + "/Fetched.DLL").c_str(), out, sizeof out));
    // No such file exists yet, so the name keeps its given spelling and only the extension
    // changes.
    EXPECT_EQ(dir + "/Fetched.so", std::string(out));
    ASSERT_TRUE(xeport::ModuleTargetFile(U16(dir + "/broken.dll").c_str(), out, sizeof out));
    // Here a file exists that differs only in case, so its spelling on disk wins over the
    // requested one.
    EXPECT_EQ(dir + "/Broken.so", std::string(out));
    EXPECT_FALSE(xeport::ModuleTargetFile(u"rel/x.dll", out, sizeof out));
    std::filesystem::remove_all(dir);
}

// A module with thread-local state, freed while threads that used it live on: the
// process still ends cleanly, the leak scan at exit included.
TEST(ModuleUnload, AModuleWithThreadStateFreedUnderLiveThreadsLetsTheProcessEndCleanly) {
    // The child's error output is merged into the pipe, so a report printed at exit lands in out
    // and breaks the exact comparison with "done". The single quotes keep a folder name with
    // blanks in one piece for the shell.
    const std::string cmd = "'" + BinDir() + "/xe_tls_unload_child' '" + BinDir() + "/XeKernelTlsMod.so' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(nullptr, p);
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    // pclose closes the pipe, so the output has to be read to its end first. It returns a wait
    // status rather than an exit code, hence the macros below.
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(0, WEXITSTATUS(status)) << out;
    EXPECT_EQ("done\n", out);
}

} // namespace
