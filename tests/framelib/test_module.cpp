/*
 * Checks how a module handle is shared, how a plug-in library is found, version-checked and
 * unloaded, and how a missing one is fetched through an installer program. The tests load real
 * plug-ins from the build folder and read the effects from three places: the result code, the
 * loader's reference count and the journal, which stays loaded when a plug-in goes. The installer
 * tests put a fake program in place of the real one, steer it through environment variables and
 * read its log file. Settings changed for a test are global, so the fixtures set them up and take
 * them back around each test.
 */
#include <cstdlib>
#include <fstream>

#include "XeFrameLib/Xe_Module.h"
#include "frame_test_util.h"

namespace {

class ModuleTest : public FrameTest {};

// Exposes the installer step.
class Downloader : public Xe_Module {
public:
    using Xe_Module::DownLoadNewVersion;
};

TEST(Handle, CellsAreSharedAndCopiedOnWrite) {
    int a = 0, b = 0;
    Xe_Handle empty;
    // A handle without a value has no cell, hence a count of 0 and not 1.
    EXPECT_EQ(0, empty.GetRefs());
    EXPECT_EQ(nullptr, empty.GetHandle());
    EXPECT_TRUE(empty == nullptr);

    Xe_Handle h1(&a);
    Xe_Handle h2(h1);
    EXPECT_EQ(2, h1.GetRefs());
    EXPECT_TRUE(h2.SharesWith(h1));
    h2.Set(&b); // the writer gets a cell of its own
    EXPECT_EQ(&a, h1.GetHandle());
    EXPECT_EQ(&b, h2.GetHandle());
    EXPECT_EQ(1, h1.GetRefs());
    EXPECT_EQ(1, h2.GetRefs());
    // h2 gives up its own cell and joins that of h1, which brings the count back to 2.
    h2.Set(h1);
    EXPECT_EQ(2, h1.GetRefs());
    h2.Set(h1); // already shared: nothing changes
    EXPECT_EQ(2, h1.GetRefs());
    // Setting null leaves the shared cell instead of writing null into it: h1 keeps its pointer
    // and its count falls from 2 to 1.
    h2.Set((void*)nullptr);
    EXPECT_EQ(0, h2.GetRefs());
    EXPECT_EQ(1, h1.GetRefs());
    h2.Set(empty);
    EXPECT_EQ(0, h2.GetRefs());
    EXPECT_TRUE(h1 != &b);
    EXPECT_EQ((void*)&a, (void*)h1);
}

TEST_F(ModuleTest, PathsAreBuiltFromFolderNameAndExtension) {
    // A module of that name is built nowhere: every load fails and keeps its path.
    struct {
        const WCHAR* dir;
        const WCHAR* name;
        // Zero calls LoadFrameModule, which appends ".DLL"; non-zero calls LoadFrameModule2, which
        // appends ".dll". A name that already has an extension, such as grid.bin, gets neither.
        int second;
        const char* path;
    } cases[] = {
        {u"/srv/mods", u"XeAbsentU", 0, "/srv/mods/XeAbsentU.DLL"},
        {u"/srv/mods", u"XeAbsentU", 1, "/srv/mods/XeAbsentU.dll"},
        {u"/srv/mods/", u"XeAbsentU", 0, "/srv/mods/XeAbsentU.DLL"},
        {u"\\srv\\mods\\", u"XeAbsentU", 1, "\\srv\\mods\\XeAbsentU.dll"},
        {u"/srv/mods", u"grid.bin", 0, "/srv/mods/grid.bin"},
        {u"/srv/mods", u"grid.bin", 1, "/srv/mods/grid.bin"},
        {u"", u"XeAbsentU", 0, "XeAbsentU.DLL"},
        {nullptr, u"XeAbsentU", 1, "XeAbsentU.dll"},
        {u"/srv/mods", nullptr, 0, "/srv/mods/.DLL"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A new module for each case, so that the path compared cannot be left over from the case
        // before.
        Xe_Module m;
        const int rc = c.second ? m.LoadFrameModule2(c.dir, c.name, nullptr, 1000)
                                : m.LoadFrameModule(c.dir, c.name, 1000);
        EXPECT_EQ(XE_FRAME_ERR_LOAD, rc);
        EXPECT_EQ(c.path, U8(m.GetPath()));
        EXPECT_EQ(nullptr, m.GetHandle());
    }
    // The separator put in is a forward slash even after a backslashed share, and a folder that
    // already ends in a slash gets no second one. No extension is appended here, unlike for local
    // paths.
    EXPECT_EQ("\\\\server\\share/XeGridU",
              U8(Xe_Module::MakeRemotePath(u"\\\\server\\share", u"XeGridU")));
    EXPECT_EQ("http://h/m/XeGridU", U8(Xe_Module::MakeRemotePath(u"http://h/m/", u"XeGridU")));
}

TEST_F(ModuleTest, OnlyPlainNamesFromComponentFoldersAreLoaded) {
    const std::u16string bin = U16(BinDir());
    Xe_Module m;
    EXPECT_EQ(0, m.LoadFrameModule(bin.c_str(), u"XeTestPlug330U", 1000));
    EXPECT_NE(nullptr, m.GetHandle());
    EXPECT_EQ(0, m.LoadFrameModule(u"", u"xetestplug330u", 1000)); // bare: component folders
    EXPECT_NE(nullptr, m.GetHandle());
    // Names that are not plain identifiers are refused even where a file exists.
    LinkModule("XeTestPlug330U", "Other");
    // The first two literals join into "../bin/XeTestPlug330U", a path that climbs out of the
    // folder and comes back to the real file. The module still holds a library when the loop
    // starts, so the null handle also shows that a refused load lets go of what was held.
    for (const WCHAR* name :
         {u"../"
          "bin/XeTestPlug330U",
          u"XeTestPlug330U.so.1", u"Xe Test", u"XeTestPlug330U/", u".DLL", u"a.b.c"}) {
        SCOPED_TRACE(U8(name));
        EXPECT_EQ(XE_FRAME_ERR_LOAD, m.LoadFrameModule(bin.c_str(), name, 1000));
        EXPECT_EQ(nullptr, m.GetHandle());
    }
    // A folder that is not configured is refused, relative folders always.
    EXPECT_EQ(XE_FRAME_ERR_LOAD, m.LoadFrameModule(U16(tmp).c_str(), u"Other", 1000));
    EXPECT_EQ(XE_FRAME_ERR_LOAD, m.LoadFrameModule(u"bin", u"XeTestPlug330U", 1000));
    // From here on the temporary folder counts as a component folder, so the load that was refused
    // above succeeds with the same arguments.
    UseTmpFolder();
    EXPECT_EQ(0, m.LoadFrameModule(U16(tmp).c_str(), u"Other", 1000));
    // The file was linked as "Other": letter case, a given extension and a trailing slash on the
    // folder make no difference to finding it.
    EXPECT_EQ(0, m.LoadFrameModule(U16(tmp + "/").c_str(), u"OTHER.dll", 1000));
}

TEST_F(ModuleTest, AVersionMismatchUnloadsAndKeepsThePath) {
    const std::string path = BinDir() + "/XeTestAdaptU.DLL";
    // This reference keeps the library loaded for the whole test, so its count can be read even
    // after the module has let go. One means only the probe holds it, two means the module does as
    // well.
    HMODULE probe = LoadLibraryW(U16(path).c_str()); // watches the module's references
    ASSERT_NE(nullptr, probe);
    Xe_Module m;
    EXPECT_EQ(XE_FRAME_ERR_VERSION,
              m.LoadFrameModule(U16(BinDir()).c_str(), u"XeTestAdaptU", 1000));
    EXPECT_EQ(nullptr, m.GetHandle());
    EXPECT_EQ(path, U8(m.GetPath()));
    EXPECT_EQ(1, xeport::ModuleRefCount(probe));
    // The same file loads once the expected version is 10000, so the refusal above came from the
    // version alone and not from the path.
    EXPECT_EQ(0, m.LoadFrameModule(U16(BinDir()).c_str(), u"XeTestAdaptU", 10000));
    EXPECT_EQ(2, xeport::ModuleRefCount(probe));
    m.FreeFrameModule();
    EXPECT_EQ(1, xeport::ModuleRefCount(probe));
    FreeLibrary(probe);
    // A library without the version entry is refused the same way.
    EXPECT_EQ(XE_FRAME_ERR_VERSION,
              m.LoadFrameModule(U16(BinDir()).c_str(), u"libXeFrameTestJournal.so", 1000));
    EXPECT_EQ(nullptr, m.GetHandle());
}

// Copies of a module share one handle cell and with it a single loader reference: GetRefs reaches
// 3 while ModuleRefCount stays at 1. Only the holder that frees last unloads the library, in
// whatever way the copy was made.
TEST_F(ModuleTest, SharedHoldersUnloadAtTheLast) {
    Xe_Module first;
    ASSERT_EQ(0, first.LoadFrameModule(U16(BinDir()).c_str(), u"XeTestPlug330U", 1000));
    HMODULE h = (HMODULE)first.GetHandle();
    EXPECT_EQ(1, xeport::ModuleRefCount(h));
    Xe_Module second(first);
    Xe_Module third;
    third = second;
    EXPECT_EQ(3, first.GetRefs());
    EXPECT_EQ(first.GetPath().Compare(third.GetPath()), 0);
    EXPECT_EQ(0, first.FreeFrameModule());
    EXPECT_EQ(nullptr, first.GetHandle());
    EXPECT_EQ(1, xeport::ModuleRefCount(h)); // still loaded
    EXPECT_EQ(h, (HMODULE)second.GetHandle());
    second.FreeFrameModule();
    EXPECT_EQ(1, xeport::ModuleRefCount(h));
    third.FreeFrameModule();
    // By now h is merely a value to ask the loader about; nothing may be called through it after
    // the unload.
    EXPECT_EQ(0, xeport::ModuleRefCount(h));
    EXPECT_EQ(0, third.FreeFrameModule()); // empty: nothing
}

TEST_F(ModuleTest, EntryPointsAreChosenAsTheModuleOffersThem) {
    const std::u16string bin = U16(BinDir());
    Xe_Module empty;
    EXPECT_EQ(nullptr, empty.CreateFrameObject(u"TESTSVC", u"id"));
    int dummy = 0;
    // With no module loaded the object is not touched and 0 comes back, so the address of a plain
    // int does no harm here.
    EXPECT_EQ(0, empty.FreeFrameObject(u"id", &dummy));

    Xe_Module both;
    ASSERT_EQ(0, both.LoadFrameModule(bin.c_str(), u"XeTestPlug330U", 1000));
    void* o = both.CreateFrameObject(u"TESTSVC", u"id1");
    ASSERT_NE(nullptr, o);
    // This module is served by the first form, which takes no id; create2 staying at 0 shows that
    // only one of the two entries was called.
    EXPECT_EQ(1, XeJournal().create1);
    EXPECT_EQ(0, XeJournal().create2);
    EXPECT_EQ(nullptr, both.CreateFrameObject(u"UNKNOWN", u"id1"));
    // The result 1 says that the module freed the object itself; 0 leaves that to the caller, as
    // with the module without a free entry below.
    EXPECT_EQ(1, both.FreeFrameObject(u"id1", o));
    EXPECT_EQ(1, XeJournal().free1);
    EXPECT_EQ(0, XeJournal().free2);

    Xe_Module second;
    ASSERT_EQ(0, second.LoadFrameModule2(bin.c_str(), u"XeTestCreate2U", nullptr, 1000));
    o = second.CreateFrameObject(u"TESTSVC", u"id2");
    ASSERT_NE(nullptr, o);
    EXPECT_EQ(1, XeJournal().create2);
    EXPECT_EQ("id2", U8(XeJournal().lastId));
    // Freed under another id on purpose: lastId changing from "id2" to "id3" proves that the id
    // reached the free entry. The object is still found, because the plug-in looks it up by
    // address.
    EXPECT_EQ(1, second.FreeFrameObject(u"id3", o));
    EXPECT_EQ(1, XeJournal().free2);
    EXPECT_EQ("id3", U8(XeJournal().lastId));

    Xe_Module noFree;
    ASSERT_EQ(0, noFree.LoadFrameModule(bin.c_str(), u"XeTestNoFreeU", 1000));
    o = noFree.CreateFrameObject(u"TESTSVC", nullptr);
    ASSERT_NE(nullptr, o);
    // The object is still alive after this call, since the module has no entry to free it with.
    EXPECT_EQ(0, noFree.FreeFrameObject(nullptr, o));
    const int before = XeJournal().destroyed;
    // The cast must name Xe_Service, the base the plug-in converted to before it returned the void
    // pointer. The module has to stay loaded until this is done, because the destructor's code
    // lies in it.
    delete static_cast<Xe_Service*>(o); // the caller's part, through the virtual destructor
    EXPECT_EQ(before + 1, XeJournal().destroyed);
}

class InstallerTest : public FrameTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, as the log path below is built from tmp.
        FrameTest::SetUp();
        UseTmpFolder();
        log = tmp + "/installer.log";
        Xe_FrameSettings::SetInstallerPath(U16(BinDir() + "/fake_xeinstlr").c_str());
        Xe_FrameSettings::SetInstallerTimeout(20000);
        setenv("XE_FAKE_INSTLR_LOG", log.c_str(), 1);
        // Environment variables belong to the process and outlive a test, so each test begins by
        // removing or overwriting what an earlier one may have set.
        unsetenv("XE_FAKE_INSTLR_FILE");
        unsetenv("XE_FAKE_INSTLR_SLEEP");
        setenv("XE_FAKE_INSTLR_EXIT", "0", 1);
    }
    void TearDown() override {
        // Without this the fake installer would stay configured for later tests in the same
        // process.
        Xe_FrameSettings::SetInstallerPath(nullptr);
        FrameTest::TearDown();
    }
    // Returns the log line by line, four lines for each run of the installer. A log that was never
    // written cannot be opened and yields an empty list, which is how a test sees that nothing was
    // started.
    std::vector<std::string> Calls() {
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string log;
};

TEST_F(InstallerTest, AMissingModuleIsFetchedAndLoadedOnceMore) {
    setenv("XE_FAKE_INSTLR_FILE", (BinDir() + "/XeTestPlug330U.so").c_str(), 1);
    Xe_Module m;
    EXPECT_EQ(0, m.LoadFrameModule2(U16(tmp).c_str(), u"XeFetched", u"\\\\server\\share", 1000));
    EXPECT_NE(nullptr, m.GetHandle());
    // Target file, remote path without extension, the word WEB: one call.
    EXPECT_EQ((std::vector<std::string>{tmp + "/XeFetched.so", "\\\\server\\share/XeFetched", "WEB",
                                        "--"}),
              Calls());
    // Loaded now: no second fetch.
    EXPECT_EQ(0, m.LoadFrameModule2(U16(tmp).c_str(), u"XeFetched", u"\\\\server\\share", 1000));
    // Still the four lines of the first run; a second fetch would have made it eight.
    EXPECT_EQ(4u, Calls().size());
}

TEST_F(InstallerTest, AFailedFetchLeavesTheModuleUnloaded) {
    // No file is offered to the fake installer at this point, so the load after its run finds
    // nothing.
    setenv("XE_FAKE_INSTLR_EXIT", "1", 1);
    Xe_Module m;
    EXPECT_EQ(XE_FRAME_ERR_LOAD,
              m.LoadFrameModule2(U16(tmp).c_str(), u"XeMissing", u"http://h/mods", 1000));
    EXPECT_EQ(
        (std::vector<std::string>{tmp + "/XeMissing.so", "http://h/mods/XeMissing", "WEB", "--"}),
        Calls());
    // Even an exit code of 1 is followed by one more load: a file placed anyway loads.
    setenv("XE_FAKE_INSTLR_FILE", (BinDir() + "/XeTestPlug330U.so").c_str(), 1);
    EXPECT_EQ(0, m.LoadFrameModule2(U16(tmp).c_str(), u"XeMissing", u"http://h/mods", 1000));
}

TEST_F(InstallerTest, NoFetchWithoutSourceOrForAnotherVersion) {
    Xe_Module m;
    EXPECT_EQ(XE_FRAME_ERR_LOAD, m.LoadFrameModule2(U16(tmp).c_str(), u"XeMissing", u"", 1000));
    EXPECT_EQ(XE_FRAME_ERR_LOAD, m.LoadFrameModule2(U16(tmp).c_str(), u"XeMissing", nullptr, 1000));
    LinkModule("XeTestAdaptU", "XeOld");
    // The file exists but has the wrong version. The error stays a version error and the installer
    // is not started, though a source is given.
    EXPECT_EQ(XE_FRAME_ERR_VERSION,
              m.LoadFrameModule2(U16(tmp).c_str(), u"XeOld", u"http://h/mods", 1000));
    // A name that may not be loaded is not fetched either.
    EXPECT_EQ(XE_FRAME_ERR_LOAD,
              m.LoadFrameModule2(U16(tmp).c_str(), u"../x", u"http://h/mods", 1000));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(InstallerTest, TheInstallerIsWaitedForWithALimit) {
    Downloader d;
    const std::u16string local = U16(tmp + "/XeSlow.dll");
    EXPECT_EQ(0, d.DownLoadNewVersion(local.c_str(), u"r"));
    setenv("XE_FAKE_INSTLR_EXIT", "2", 1);
    // An exit code of 2 counts as a failed download, whereas 0 in the call before gave success.
    EXPECT_EQ(XE_FRAME_ERR_DOWNLOAD, d.DownLoadNewVersion(local.c_str(), u"r"));
    setenv("XE_FAKE_INSTLR_SLEEP", "30", 1);
    // The exit code goes back to 0 so that the error can come only from the wait running out, with
    // the limit cut from 20000 to 100.
    setenv("XE_FAKE_INSTLR_EXIT", "0", 1);
    Xe_FrameSettings::SetInstallerTimeout(100);
    EXPECT_EQ(XE_FRAME_ERR_DOWNLOAD, d.DownLoadNewVersion(local.c_str(), u"r"));
    Xe_FrameSettings::SetInstallerPath(U16(tmp + "/no-such-installer").c_str());
    EXPECT_EQ(XE_FRAME_ERR_DOWNLOAD, d.DownLoadNewVersion(local.c_str(), u"r"));
    // Four calls were made but only three started a program: 3 times 4 lines is 12. The slow run
    // is among them, so it wrote its lines before the limit ended the wait.
    EXPECT_EQ(12u, Calls().size());
}

} // namespace
