// The version check of a cached start document: which cache files of the running
// application a newer document makes stale, and how versions compare.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "global_test_util.h"
#include "wstring_print.h"
#include "xe_temp_dir.h"
#include "XePlatformLib/Xe_VersionCheckPlatformGlobal.h"

namespace fs = std::filesystem;

namespace {

const WCHAR kUrl[] = u"http://h/app/start.xml";

// The table fixes a natural order: digit runs compare by value, so 1.9 comes before 1.10, and
// letters compare without case, so 1.0B equals 1.0b. Leading zeros count only when nothing else
// differs: 01 sorts before 1, yet 1.01.5 sorts after 1.1.4, because the later 5 against 4 outranks
// the zero.
TEST(CompareVersion, DottedPartsWithNumbers) {
    struct Case {
        const WCHAR* a;
        const WCHAR* b;
        int sign;
    } cases[] = {
        {u"1.9", u"1.10", -1},   {u"1.10", u"1.9", 1},   {u"1.10", u"1.10", 0},
        {u"2", u"10", -1},       {u"1.2", u"1.2.1", -1}, {u"", u"1", -1},
        {u"", u"", 0},           {u"1.0a", u"1.0B", -1}, {u"1.0B", u"1.0b", 0},
        {u"01", u"1", -1},       {u"1", u"01", 1},       {u"1.01.5", u"1.1.4", 1},
        {u"v1.9", u"V1.10", -1}, {u"1.x", u"1.9", 1},    {u"0010", u"9", 1},
    };
    for (const Case& c : cases) {
        const int got = Xe_VersionCheckPlatformGlobal::CompareVersion(c.a, c.b);
        // Reduces the result to its sign, so its size does not matter: 7 gives 1 - 0 = 1, and -7
        // gives 0 - 1 = -1.
        EXPECT_EQ(c.sign, (got > 0) - (got < 0)) << Utf8(c.a) << " vs " << Utf8(c.b);
    }
}

// A running and a cached document built from untouched defaults carry equal versions, so a test
// changes just the fields whose difference it wants to see.
struct Versions {
    std::string document = "1.0", domain = "3", resource = "2", group = "4", script = "5",
                scriptLevel = "session", data = "6", dataLevel = "dynamic";
};

// Group app holds scr and rsc; img and svc stand outside it, and dom has no version at all.
// Resource rsc is fixed at version 1, so it can go stale only through its group or the whole
// document.
std::string Document(const Versions& v, bool withOldGroup = false) {
    return "<?xml version=\"1.0\"?><ConnectGroup Version=\"" + v.document +
           "\"><AppGroups>"
           "<AppGroup Prefix=\"app\" Version=\"" + v.group + "\">"
           "<Script Prefix=\"scr\" Url=\"http://h/scr\" Version=\"" + v.script +
           "\" CacheLevel=\"" + v.scriptLevel + "\"/>"
           "<Resource Prefix=\"rsc\" Url=\"http://h/rsc\" Version=\"1\"/></AppGroup>"
           "<AppGroup Prefix=\"dom\"><Script Url=\"http://h/dom\"/></AppGroup>" +
           (withOldGroup ? "<AppGroup Prefix=\"old\" Version=\"1\"><Script Prefix=\"olds\" "
                           "Url=\"http://h/old\" Version=\"1\"/></AppGroup>"
                         : "") +
           "<DataGroup Prefix=\"svc\" Url=\"http://h/svc\" Version=\"" + v.data +
           "\" CacheLevel=\"" + v.dataLevel + "\"/></AppGroups>"
           "<Resource Prefix=\"img\" Url=\"http://h/img\" Version=\"" + v.resource +
           "\"/><Domaininfo Url=\"dom::domain.xml\" Version=\"" + v.domain +
           "\"/></ConnectGroup>";
}

class VersionCheck : public ::testing::Test {
protected:
    void SetUp() override {
        current.m_strStartURL = kUrl;
        ASSERT_EQ(0, current.Init(u"Demo", dir.WPath(), u"", u"", u"", 1, 30, u"", 800, 600, 0,
                                  u""));
        root = Utf8(current.GetCacheMng()->GetCacheDir());
        // With an empty root the helpers below would create and look for folders relative to the
        // working directory.
        ASSERT_FALSE(root.empty());
    }
    // The current application reads its new document.
    void Current(const Versions& v) {
        Xe_Buffer bytes = Bytes(Document(v));
        // A failed ASSERT leaves only this helper, not the calling test, which then runs on.
        ASSERT_EQ(0, current.SetStream(kUrl, bytes, bytes.GetLength()));
    }
    // One file in the root and one in each group's folder.
    void Fill() {
        for (const char* folder : {"", "scr", "rsc", "img", "svc", "dom", "old", "olds", "app"}) {
            fs::create_directories(fs::path(root) / folder);
            // The temporary stream is closed at the end of the statement, so the file is on disk
            // before a check looks for it. The empty folder name stands for the root itself.
            std::ofstream(fs::path(root) / folder / "f.xml") << "x";
        }
        std::ofstream(fs::path(root) / "dom" / "domain.xml") << "x";
    }
    bool Has(const std::string& folder, const char* file = "f.xml") const {
        return fs::exists(fs::path(root) / folder / file);
    }
    // The cached document compared with the current application.
    LONG Check(const Versions& cached, bool withOldGroup = false) {
        Xe_VersionCheckPlatformGlobal check;
        Xe_Buffer bytes = Bytes(Document(cached, withOldGroup));
        const LONG read = check.SetStream(kUrl, bytes, bytes.GetLength()).GetLastCode();
        if (read != 0) return read;
        return check.ExecCacheControl(current).GetLastCode();
    }
    // Survivors come in this fixed order, each followed by a space except root. The f.xml in dom
    // is not reported, so no expectation on this text says what happens to it.
    std::string Left() const {
        std::string s;
        for (const char* f : {"scr", "rsc", "img", "svc", "old", "olds", "app"})
            if (Has(f)) s += std::string(f) + " ";
        if (Has("dom", "domain.xml")) s += "domain ";
        if (Has("")) s += "root";
        return s;
    }

    // Members are destroyed in reverse order, so current goes before the directory that its Init
    // was given.
    ManagerSettings keep;
    XeTempDir dir;
    RecordingGlobal current;
    std::string root;
};

TEST_F(VersionCheck, NewerDocumentVersionEmptiesTheCacheFolder) {
    Versions now;
    // As plain text 1.10 would sort before 1.9; the folder is emptied only if the parts compare as
    // numbers.
    now.document = "1.10";
    Current(now);
    Fill();
    Versions cached;
    cached.document = "1.9";
    EXPECT_EQ(0, Check(cached));
    EXPECT_EQ("", Left());
    EXPECT_TRUE(fs::exists(root));
}

TEST_F(VersionCheck, UnchangedVersionsDeleteNothing) {
    Current(Versions());
    Fill();
    EXPECT_EQ(0, Check(Versions(), true));
    EXPECT_EQ("scr rsc img svc old olds app domain root", Left());
}

// Document 1.0 against a cached 2.0 rules out emptying everything, but domain 4 against 3, img 3
// against 2, scr 6 against 5 and svc 7 against 6 still cost those parts their files.
TEST_F(VersionCheck, GreaterCachedVersionStillComparesTheParts) {
    Versions now;
    now.domain = "4";
    now.resource = "3";
    now.script = "6";
    now.data = "7";
    Current(now);
    Fill();
    Versions cached;
    cached.document = "2.0";
    EXPECT_EQ(0, Check(cached, true));
    // The group only in the cached document is ignored.
    EXPECT_EQ("rsc old olds app root", Left());
}

TEST_F(VersionCheck, GroupVersions) {
    Versions now;
    // Group 4.10 is newer than 4.9, so scr and rsc go although their own versions are equal; the
    // folder app, named like the group itself, stays.
    now.group = "4.10";
    Current(now);
    Fill();
    Versions older;
    older.group = "4.9";
    EXPECT_EQ(0, Check(older));
    // Every sub-group of an older group goes.
    EXPECT_EQ("img svc old olds app domain root", Left());

    Fill();
    Versions newer;
    newer.group = "5";
    // The running script 5 is newer than this 1, yet nothing goes: a cached group newer than the
    // running one keeps its sub-groups from being compared.
    newer.script = "1";
    EXPECT_EQ(0, Check(newer));
    EXPECT_EQ("scr rsc img svc old olds app domain root", Left());
}

TEST_F(VersionCheck, ChangedCacheLevelsDeleteAtEqualVersions) {
    Current(Versions());
    Fill();
    Versions cached;
    cached.scriptLevel = "static";
    cached.dataLevel = "session";
    EXPECT_EQ(0, Check(cached));
    EXPECT_EQ("rsc img old olds app domain root", Left());
}

TEST_F(VersionCheck, ServerErrorAnswerDeletesNothing) {
    Versions now;
    now.document = "9";
    Current(now);
    Fill();
    const std::string answer = "<?xml version=\"1.0\"?><root><params>"
                               "<param id=\"ErrorCode\" type=\"INTEGER\">-3</param>"
                               "<param id=\"ErrorMsg\" type=\"STRING\">gone</param></params></root>";
    Xe_VersionCheckPlatformGlobal check;
    Xe_Buffer bytes = Bytes(answer);
    const Xe_Result read = check.SetStream(kUrl, bytes, bytes.GetLength());
    EXPECT_EQ((int)0x83b03026, read.GetLastCode());
    EXPECT_EQ(Xe_WString(u"gone[http://h/app/start.xml]"), check.m_strLastDocError);
    EXPECT_EQ("scr rsc img svc old olds app domain root", Left());

    Xe_VersionCheckPlatformGlobal broken;
    Xe_Buffer garbage = Bytes("<ConnectGroup <<");
    EXPECT_EQ((int)0x83b03001, broken.SetStream(kUrl, garbage, garbage.GetLength()).GetLastCode());
    EXPECT_EQ((int)0x83b03001, broken.m_nLastDocError);
}

TEST_F(VersionCheck, NoCacheFolderNoControl) {
    Xe_VersionCheckPlatformGlobal check;
    RecordingGlobal bare;
    // Init was never called on bare, so it has no cache folder and the check gives up with -1.
    EXPECT_EQ(-1, check.ExecCacheControl(bare).GetLastCode());
}

// The platform global runs the check itself on the cached copy of its document.
TEST_F(VersionCheck, ReadingANewDocumentChecksTheCachedCopy) {
    Versions cached;
    cached.document = "1.9";
    Xe_Buffer copy = Bytes(Document(cached));
    // The copy must be stored under kUrl before Current runs, since reading the new document is
    // what triggers the comparison.
    ASSERT_GT(current.GetCacheMng()->WriteCacheFile(kUrl, Xe_WString(), Xe_WString(), Xe_WString(),
                                                    copy, 0, 0, XE_CACHELEVEL_DYNAMIC, u"",
                                                    0, u"", 0),
              0);
    Fill();
    Versions now;
    now.document = "1.10";
    Current(now);
    EXPECT_EQ("", Left());

    // A cached copy that is a server's error answer compares with nothing.
    const std::string answer = "<?xml version=\"1.0\"?><root><params>"
                               "<param id=\"ErrorCode\">-3</param>"
                               "<param id=\"ErrorMsg\">gone</param></params></root>";
    Xe_Buffer error = Bytes(answer);
    current.GetCacheMng()->WriteCacheFile(kUrl, Xe_WString(), Xe_WString(), Xe_WString(), error, 0,
                                          0, XE_CACHELEVEL_DYNAMIC, u"", 0, u"", 0);
    Fill();
    // 2.0 is above the 1.10 read before, so a copy taken for an older document would have emptied
    // the folder.
    now.document = "2.0";
    Current(now);
    EXPECT_EQ("scr rsc img svc old olds app domain root", Left());
}

} // namespace
