// Cache files: names, the header with its continuation record and request check, the
// real-mode reads and writes with the session serial, the session key file, split
// forms, and the folder clean-ups.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "wstring_print.h"
#include "xeport/utf.h"

namespace {

// Takes the length along with the pointer, so the conversion does not depend on a terminating
// zero.
std::string U8(const Xe_WString& s) {
    return xeport::Utf16ToUtf8(std::u16string_view(s, s.GetLength()));
}

Xe_WString W(const std::string& s) {
    return Xe_WString(xeport::Utf8ToUtf16(s).c_str());
}

Xe_Buffer Bytes(const std::string& s) {
    return Xe_Buffer(reinterpret_cast<const BYTE*>(s.data()), (LONG)s.size());
}

std::string Str(const Xe_Buffer& b) {
    // The explicit length keeps zero bytes; the header checks compare binary data in which bytes 3
    // and 62 to 63 may be 0.
    return std::string((const char*)b, b.GetLength());
}

void WriteRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Uses lstat, so a symbolic link counts as itself, even when its target is gone. The clean-up test
// needs that to see whether the link was removed.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Gives each test its own cache root, named after the test, and a manager in real mode with
// session serial 7. Files stay on disk after a test; the next run of the same test clears them in
// SetUp.
class CacheFiles : public ::testing::Test {
protected:
    void SetUp() override {
        SetRealMode(1);
        const char* base = std::getenv("XDG_CACHE_HOME");
        root = std::string(base ? base : "/tmp") + "/kestrova/test_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Leftovers of an earlier run must go first, or a test could read an old copy as its own.
        // The quotes keep a path with blanks in one piece.
        std::string cmd = "rm -rf '" + root + "' && mkdir -p '" + root + "'";
        ASSERT_EQ(0, std::system(cmd.c_str()));
        mng.m_strCacheRoot = W(root);
        // Files written in real mode carry this serial in their header. Tests set it to a higher
        // value to act as a later session.
        mng.m_nSessionSerial = 7;
    }
    // Real mode is a global switch that some tests turn off, so it is put back even when a test
    // stops early.
    void TearDown() override { SetRealMode(1); }

    // Writes a document answer in the group folder "grp" and reads it back.
    int Write(const std::string& name, const std::string& body, int level, DWORD serial = 0,
              const std::string& folder = "grp", int data = 0, const std::string& arg = "") {
        // The default serial 0 is below the session serial 7, so the write is not skipped as
        // already current. The result is above 0 for a stored answer, 0 for a refused folder and
        // -1 when writing fails.
        return mng.WriteCacheFile(W(name), W(folder), u"xml", W(arg), Bytes(body), data, 0, level,
                                  u"v1", serial, u"Thu, 17 Dec 2026 10:00:00 GMT", 1);
    }
    // level goes in and out: it keeps the caller's value unless the header supplies another. The
    // result is the body's length, or 0 when there is no usable copy; body is then empty, because
    // the buffer is new for every call.
    int Read(const std::string& name, std::string& body, int& level, DWORD& serial,
             const std::string& folder = "grp", int data = 0, const std::string& arg = "") {
        Xe_Buffer out;
        Xe_WString date, version;
        const int n = mng.ReadCacheFile(W(name), u"utf-8", W(folder), u"xml", W(arg), out, date,
                                        data, 0, level, version, serial);
        body = Str(out);
        return n;
    }

    std::string root;
    Xe_CacheMng mng;
};

TEST(CacheNames, HashOfEmptyTextAndFileNames) {
    // The hash comes back already percent-escaped, so none of its characters can act as a path
    // separator in a file name.
    EXPECT_EQ(Xe_WString(u"%2F%2F%2F%2F%2F%2F%2F%2F%2FwA%3D"), Xe_CacheMng::MakeHashString(u""));
    // Only low bytes enter the fold: these two collide, which the header check catches.
    EXPECT_EQ(Xe_CacheMng::MakeHashString(u"\uAC00"), Xe_CacheMng::MakeHashString(u"\uB000"));

    const Xe_WString hash = Xe_CacheMng::MakeHashString(u"q");
    // With data 0 the name is the last path component plus the extension, which is not added
    // twice. With data 1 it is the hash of the name, the escaped argument and the extension. A
    // percent sign in the argument becomes %25, so it can't be mistaken for an escape, and a slash
    // becomes %2F, so "../../etc/x" stays one file name.
    struct Case {
        const char* name;
        const char* ext;
        const char* arg;
        int data;
        std::string expected;
    } cases[] = {
        {"forms/main.xml", "xml", "", 0, "main.xml"},
        {"main", "xml", "", 0, "main.xml"},
        {"a\\b\\page", "js", "", 0, "page.js"},
        {"forms/..", "xml", "", 0, "%2E%2E"},
        {"q", "dat", "id=1", 1, U8(hash) + "id=1.dat"},
        {"q", "dat", "../../etc/x", 1, U8(hash) + "..%2F..%2Fetc%2Fx.dat"},
        {"q", "dat", "a\\b%\n", 1, U8(hash) + "a%5Cb%25%0A.dat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected,
                  U8(Xe_CacheMng::GetCacheFileName(W(c.name), W(c.ext), W(c.arg), c.data)))
            << c.name << " " << c.arg;

    // Spelled out, a 300-character argument would exceed the 255 bytes that common file systems
    // allow for a name. The short form has a fixed length: 1 + 40 + 4 = 45.
    const std::string longName =
        U8(Xe_CacheMng::GetCacheFileName(u"q", u"dat", W(std::string(300, 'x')), 1));
    EXPECT_EQ(45u, longName.size()) << longName; // "~", 40 hex digits, ".dat"
    EXPECT_EQ('~', longName[0]);
    EXPECT_EQ(".dat", longName.substr(41));
}

TEST(CacheHeader, VersionContinuationAndDamagedData) {
    const Xe_Buffer body = Bytes("BODY");
    // The two lengths lie on either side of what the fixed 64-byte header can hold: 23 characters
    // fit, the 24th needs a continuation record.
    for (int length : {23, 24}) {
        const std::string version(length, 'v');
        Xe_Buffer data;
        ASSERT_EQ(1, Xe_CacheMng::SetCacheInfo(body, 3, W(version), 0x01020304, u"date", data, 0));
        const std::string raw = Str(data);
        // The record takes 5 bytes here, two of marker, two of length and one of text, so the body
        // moves from 64 to 69.
        const size_t bodyAt = length == 23 ? 64 : 69;
        ASSERT_EQ(bodyAt + 4, raw.size());
        EXPECT_EQ("BODY", raw.substr(bodyAt));
        // Two marker bytes come first, then the level in byte 2, and from byte 4 the serial with
        // its lowest byte first: 0x01020304 is stored as 04 03 02 01. The length 8 is given
        // because the literal contains a zero byte.
        EXPECT_EQ(std::string("\x0F\x0F\x03\x00\x04\x03\x02\x01", 8), raw.substr(0, 8));
        if (length == 24) {
            // After the marker 10 FE comes the length 1, low byte first, and then the one
            // character that did not fit.
            EXPECT_EQ(std::string("\x10\xFE\x01\x00v", 5), raw.substr(64, 5));
        }

        // Starting from 0 and empty values shows that everything checked below was taken from the
        // stored bytes.
        int level = 0;
        DWORD serial = 0;
        Xe_WString v, date;
        Xe_Buffer back;
        ASSERT_EQ(1, Xe_CacheMng::GetCacheInfo(data, level, v, serial, date, back));
        EXPECT_EQ(W(version), v);
        EXPECT_EQ(3, level);
        EXPECT_EQ(0x01020304u, serial);
        EXPECT_EQ(Xe_WString(u"date"), date);
        EXPECT_EQ("BODY", Str(back));

        // A continuation record longer than what follows is no cached copy.
        if (length == 24) {
            // Keeps the header and the record's marker but claims 255 more bytes where none
            // follow. The reader must compare the length with what is left before it uses it.
            std::string cut = raw.substr(0, 66) + std::string("\xFF\x00", 2);
            EXPECT_EQ(0, Xe_CacheMng::GetCacheInfo(Bytes(cut), level, v, serial, date, back));
        }
    }
    Xe_Buffer data;
    // Level 0 means no caching: the call reports 0 and leaves the output empty.
    EXPECT_EQ(0, Xe_CacheMng::SetCacheInfo(body, 0, u"v", 1, u"d", data));
    EXPECT_EQ(0, data.GetLength());

    // The values are set to something other than 0 or empty, so the checks below can tell an
    // output that was cleared from one that was left alone.
    int level = 2;
    DWORD serial = 9;
    Xe_WString v = u"x", date = u"y";
    Xe_Buffer back;
    // 63 bytes are one short of the fixed header.
    EXPECT_EQ(0,
              Xe_CacheMng::GetCacheInfo(Bytes(std::string(63, 'a')), level, v, serial, date, back));
    // Long enough for a header but without its marker, so the whole content is handed back as the
    // body. The level keeps the caller's 2, while serial and version are cleared.
    const std::string foreign(80, 'a');
    ASSERT_EQ(1, Xe_CacheMng::GetCacheInfo(Bytes(foreign), level, v, serial, date, back));
    EXPECT_EQ(foreign, Str(back));
    EXPECT_EQ(2, level);
    EXPECT_EQ(0u, serial);
    EXPECT_TRUE(v.IsEmpty());
}

TEST_F(CacheFiles, RoundTripLevelsAndTheRootFolder) {
    const std::string body = "<window>" + std::string(200, 'x') + "</window>";
    ASSERT_GT(Write("forms/main.xml", body, 3), 0);
    const std::string path = root + "/grp/Win32/main.xml";
    EXPECT_FALSE(Exists(path)); // documents only go below the device folder for scripts
    ASSERT_TRUE(Exists(root + "/grp/main.xml"));
    EXPECT_NE(body, ReadRaw(root + "/grp/main.xml")); // compressed behind a header

    std::string back;
    // Differs from the 3 that was written, so the check below proves that the header's level
    // replaces the caller's.
    int level = 2;
    DWORD serial = 0;
    EXPECT_EQ((int)body.size(), Read("forms/main.xml", back, level, serial));
    EXPECT_EQ(body, back);
    EXPECT_EQ(3, level);
    EXPECT_EQ(7u, serial);

    // Directly in the cache root the header says 1, which leaves the job's level alone.
    ASSERT_GT(Write("top", body, 4, 0, ""), 0);
    // Byte 2 is the level. 4 was passed to the write, yet 1 is stored because the folder name is
    // empty.
    EXPECT_EQ(1, (unsigned char)ReadRaw(root + "/top.xml")[2]);
    level = 2;
    EXPECT_EQ((int)body.size(), Read("top", back, level, serial, ""));
    EXPECT_EQ(2, level);

    // Outside real mode answers are plain files and come back with serial 0.
    SetRealMode(0);
    // Here the result is exactly the body's length, since neither header nor compression is
    // applied.
    ASSERT_EQ((int)body.size(), Write("plain", body, 3));
    EXPECT_EQ(body, ReadRaw(root + "/grp/plain.xml"));
    // A value other than 0 shows that the read resets the serial instead of leaving it alone.
    serial = 5;
    EXPECT_EQ((int)body.size(), Read("plain", back, level, serial));
    EXPECT_EQ(0u, serial);
}

TEST_F(CacheFiles, CollidingNamesAndDamagedBodiesAreNoCopy) {
    // Two documents with one last component, and two data requests whose names fold
    // alike: each reads only its own answer.
    ASSERT_GT(Write("a/main.xml", "first answer", 3), 0);
    std::string back;
    int level = 3;
    DWORD serial = 0;
    // Both requests map to grp/main.xml. The check stored in the header belongs to "a/main.xml",
    // so this read must report no copy rather than the wrong answer.
    EXPECT_EQ(0, Read("b/main.xml", back, level, serial));
    EXPECT_EQ(12, Read("a/main.xml", back, level, serial));
    ASSERT_GT(Write("b/main.xml", "second answer", 3), 0); // the fresh answer replaces it
    EXPECT_EQ(13, Read("b/main.xml", back, level, serial));
    EXPECT_EQ(0, Read("a/main.xml", back, level, serial));

    // As data requests these names are hashed from their low bytes, 00 for both, and so share one
    // file. Again only the header check keeps them apart.
    ASSERT_GT(Write("\uAC00", "hangul ga", 3, 0, "grp", 1), 0);
    EXPECT_EQ(0, Read("\uB000", back, level, serial, "grp", 1));
    EXPECT_EQ(9, Read("\uAC00", back, level, serial, "grp", 1));

    // A file from before the check (0 stored) still counts.
    const std::string path = root + "/grp/main.xml";
    std::string raw = ReadRaw(path);
    // These three bytes hold the request check. With 0 in them the file matches any request, which
    // is why "a/main.xml" now gets the 13 bytes written for "b/main.xml".
    raw[3] = raw[62] = raw[63] = 0;
    WriteRaw(path, raw);
    EXPECT_EQ(13, Read("a/main.xml", back, level, serial));

    // A body whose CRC does not match is no copy.
    ASSERT_GT(Write("crc", std::string(300, 'z'), 3), 0);
    raw = ReadRaw(root + "/grp/crc.xml");
    // XOR with a value other than 0 changes the byte whatever it was, so the damage is certain.
    raw[raw.size() - 1] ^= 0x55;
    WriteRaw(root + "/grp/crc.xml", raw);
    EXPECT_EQ(0, Read("crc", back, level, serial));
    EXPECT_TRUE(back.empty());

    // Short files are no copy either, nor an empty one (what a crash right after an
    // unsynced write may leave); the next answer replaces it.
    WriteRaw(root + "/grp/short.xml", "tiny");
    // Four bytes can't hold the 64-byte header that real mode expects.
    EXPECT_EQ(0, Read("short", back, level, serial));
    WriteRaw(root + "/grp/empty.xml", "");
    EXPECT_EQ(0, Read("empty", back, level, serial));
    EXPECT_TRUE(back.empty());
    ASSERT_GT(Write("empty", "fresh", 3), 0);
    EXPECT_EQ(5, Read("empty", back, level, serial));
    EXPECT_EQ("fresh", back);
}

TEST_F(CacheFiles, SessionSerialsAndRefreshInPlace) {
    const std::string body(100, 'q');
    ASSERT_GT(Write("s3", body, 3), 0);
    ASSERT_GT(Write("s4", body, 4), 0);
    const std::string before3 = ReadRaw(root + "/grp/s3.xml");

    // Acts as a later session: both files still carry serial 7.
    mng.m_nSessionSerial = 9;
    // The serial the job read equals the current one: nothing is written.
    EXPECT_EQ(1, Write("s3", "other", 3, 9));
    EXPECT_EQ(before3, ReadRaw(root + "/grp/s3.xml"));
    // Lower: only the header's serial moves, and only for levels 3 and 1.
    EXPECT_EQ((int)body.size(), Write("s3", body, 3, 7));
    // Level 4 reports the same length, but its serial stays at 7, as the read below shows.
    EXPECT_EQ((int)body.size(), Write("s4", body, 4, 7));
    std::string back;
    int level = 0;
    DWORD serial = 0;
    EXPECT_EQ(100, Read("s3", back, level, serial));
    EXPECT_EQ(9u, serial);
    EXPECT_EQ(100, Read("s4", back, level, serial));
    EXPECT_EQ(7u, serial);
    EXPECT_EQ(4, level);
    // Level 3 makes a session file, level 4 does not; the answer comes from the file's own header.
    EXPECT_EQ(1, Xe_CacheMng::IsSessionFile(W(root + "/grp/s3.xml")));
    EXPECT_EQ(0, Xe_CacheMng::IsSessionFile(W(root + "/grp/s4.xml")));
}

TEST_F(CacheFiles, FailedWriteLeavesTheOldFile) {
    ASSERT_GT(Write("keep", "old answer", 3), 0);
    const std::string before = ReadRaw(root + "/grp/keep.xml");
    // A file-size limit makes the write fail part-way, even for root.
    struct rlimit old, small = {4096, 4096};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    // By default SIGXFSZ ends the process. When it is ignored, the write returns an error instead,
    // which is the path under test.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit stays as it was, because a process without privileges could not raise it
    // again afterwards.
    small.rlim_max = old.rlim_max;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    // Calls the manager directly with a last argument of 0, where Write passes 1. A run of 20000
    // equal letters would shrink far below the 4096-byte limit if it were compressed, and then
    // nothing would fail.
    const int n = mng.WriteCacheFile(u"keep", u"grp", u"xml", u"", Bytes(std::string(20000, 'n')),
                                     0, 0, 3, u"", 0, u"", 0);
    // Limit and signal handler hold for the whole process, so both are restored before any check
    // can print or end the test.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(-1, n);
    EXPECT_EQ(before, ReadRaw(root + "/grp/keep.xml"));
}

// The folder must be one plain name. Parent steps and both kinds of slash are refused with 0 on
// writing and on reading, before a folder is made.
TEST_F(CacheFiles, PrefixThatIsNoFolderNameGetsNoFile) {
    for (const char* prefix : {"../out", "a/b", "..", "x\\y"}) {
        EXPECT_EQ(0, Write("doc", "body", 3, 0, prefix)) << prefix;
        std::string back;
        int level = 3;
        DWORD serial = 0;
        EXPECT_EQ(0, Read("doc", back, level, serial, prefix)) << prefix;
    }
    // This is where "../out" would have led, and the next line looks for the first folder of
    // "a/b".
    EXPECT_FALSE(Exists(root + "/../out"));
    EXPECT_FALSE(Exists(root + "/a"));
}

TEST_F(CacheFiles, SessionKeyFileAndFirstStart) {
    // Old cache content, a link to a folder outside the root, no "Sessionkey".
    const std::string outside = root + "_outside";
    // The folder lies beside the test's root, so SetUp does not clear it. It is emptied here in
    // case an earlier run stopped before its last line.
    ASSERT_EQ(0, std::system(("rm -rf '" + outside + "' && mkdir -p '" + outside + "'").c_str()));
    WriteRaw(outside + "/precious", "keep me");
    ASSERT_EQ(0, std::system(("mkdir -p '" + root + "/grp/sub'").c_str()));
    WriteRaw(root + "/grp/sub/old.xml", "old");
    WriteRaw(root + "/old.dat", "old");
    ASSERT_EQ(0, symlink(outside.c_str(), (root + "/link").c_str()));

    // In real mode a root without "Sessionkey" counts as a first start: everything below it is
    // removed and the serial begins at 1.
    EXPECT_EQ(0, mng.InitSessionFiles(W(root)));
    EXPECT_EQ(1u, mng.m_nSessionSerial);
    EXPECT_FALSE(Exists(root + "/grp"));
    EXPECT_FALSE(Exists(root + "/old.dat"));
    // The link itself has to go, but the clean-up must not follow it, or the file outside the root
    // would be lost as well.
    EXPECT_FALSE(Exists(root + "/link"));
    EXPECT_EQ("keep me", ReadRaw(outside + "/precious"));
    // The key file is the bare serial in four bytes, lowest byte first.
    EXPECT_EQ(std::string("\x01\x00\x00\x00", 4), ReadRaw(root + "/Sessionkey"));

    WriteRaw(root + "/new.xml", "new");
    // A second manager stands for the next start. It finds 1 in the key file, counts on to 2 and
    // keeps the cached files; the slash at the end of the root makes no difference.
    Xe_CacheMng again;
    EXPECT_EQ(0, again.InitSessionFiles(W(root + "/")));
    EXPECT_EQ(2u, again.m_nSessionSerial);
    EXPECT_TRUE(Exists(root + "/new.xml"));
    EXPECT_EQ(2u, Xe_CacheMng::ReadSessionKeyFile(W(root)));

    // Outside real mode a missing key stays 0 and nothing is removed.
    SetRealMode(0);
    unlink((root + "/Sessionkey").c_str());
    EXPECT_EQ(0, again.InitSessionFiles(W(root)));
    // The manager held 2 from the start before, so the 0 shows that the serial is set anew and not
    // just left alone.
    EXPECT_EQ(0u, again.m_nSessionSerial);
    EXPECT_TRUE(Exists(root + "/new.xml"));
    std::system(("rm -rf '" + outside + "'").c_str());
}

// A link planted in the cache folder is replaced by the file written there, never written
// through: the file it points to outside the cache keeps its bytes.
TEST_F(CacheFiles, APlantedLinkIsReplacedNeverWrittenThrough) {
    const std::string outside = root + "_outside";
    ASSERT_EQ(0, std::system(("rm -rf '" + outside + "' && mkdir -p '" + outside + "'").c_str()));
    ASSERT_EQ(0, std::system(("mkdir -p '" + root + "/grp'").c_str()));
    // Leaves a valid session file whose bytes are used below, since InitSessionFile works on a
    // file that already exists.
    ASSERT_GT(Write("session", "answer", 3), 0);
    const std::string session = ReadRaw(root + "/grp/session.xml");
    // Pairs each file with the call that writes it. The success values differ: Write gives a
    // length above 0, the other two calls give exactly 1.
    struct Case {
        const char* file;
        std::function<bool()> write;
    } cases[] = {
        {"/grp/main.xml", [&] { return Write("forms/main.xml", "<window/>", 3) > 0; }},
        {"/Sessionkey", [&] { return mng.WriteSessionKeyFile(W(root), 5) == 1; }},
        {"/grp/session.xml", [&] { return mng.InitSessionFile(W(root + "/grp/session.xml"), 8) == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = root + c.file;
        // The linked file holds what the cache would read through the link.
        WriteRaw(outside + "/target", c.file == std::string("/grp/session.xml") ? session : "keep");
        const std::string before = ReadRaw(outside + "/target");
        // symlink fails when the name is taken. Only the session file exists at this point, so the
        // result of unlink is not checked.
        unlink(path.c_str());
        ASSERT_EQ(0, symlink((outside + "/target").c_str(), path.c_str()));
        EXPECT_TRUE(c.write());
        EXPECT_EQ(before, ReadRaw(outside + "/target"));
        struct stat st;
        // stat would follow a link and report a regular file either way; lstat shows whether the
        // link was really replaced.
        ASSERT_EQ(0, lstat(path.c_str(), &st));
        EXPECT_TRUE(S_ISREG(st.st_mode));
    }
    std::string back;
    int level = 0;
    DWORD serial = 0;
    // The length of "<window/>" proves that the replacement is a complete, readable copy.
    EXPECT_EQ(9, Read("forms/main.xml", back, level, serial));
    EXPECT_EQ(5u, Xe_CacheMng::ReadSessionKeyFile(W(root)));
    std::system(("rm -rf '" + outside + "'").c_str());
}

TEST_F(CacheFiles, SplitFormsAndPlainFallbacks) {
    WriteRaw(root + "/form.sxml", "<button/>");
    WriteRaw(root + "/form.js", "var s = \"]]>\";");
    Xe_Buffer out;
    ASSERT_GT(mng.LoadFile(W(root + "/form.sxml"), u"utf-8", out, 1), 0);
    // The script contains "]]>", which would end the CDATA section early. It is cut after "]]" and
    // carried on in a second section, so an XML parser joins it to the same text again. The
    // encoding in the first line is the one passed in.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<window>\n<button/>\n<script>\n"
              "<![CDATA[\nvar s = \"]]]]><![CDATA[>\";\n]]>\n</script>\n</window>\n",
              Str(out));

    // No extension: the split form beside it with its script in the script path, else
    // the ".xml" file.
    mng.m_strScriptPath = W(root + "/scripts");
    ASSERT_EQ(0, mkdir((root + "/scripts").c_str(), 0755));
    WriteRaw(root + "/scripts/page.js", "f();");
    WriteRaw(root + "/page.sxml", "<edit/>");
    WriteRaw(root + "/only.xml", "<only/>");
    // The form lies in the root and its script in the script path, so both places must be searched
    // to build this one document.
    ASSERT_GT(mng.LoadFile(W(root + "/page"), u"euc-kr", out, 0), 0);
    EXPECT_NE(std::string::npos, Str(out).find("<edit/>\n<script>\n<![CDATA[\nf();"));
    // "<only/>" has 7 bytes: a plain file comes back as it is, without the added declaration and
    // window element.
    EXPECT_EQ(7, mng.LoadFile(W(root + "/only"), u"utf-8", out, 0));
    EXPECT_EQ(7, mng.LoadFile(W(root + "/only"), u"utf-8", out, 1));
    // With 1 as the last argument the same name finds nothing, although page.sxml exists.
    EXPECT_EQ(-1, mng.LoadFile(W(root + "/page"), u"utf-8", out, 1));
    EXPECT_EQ(-1, mng.LoadFile(W(root + "/missing.xml"), u"utf-8", out, 0));
    // An empty path has its own code, -2, apart from the -1 for a file that can't be found.
    EXPECT_EQ(-2, mng.LoadFile(u"", u"utf-8", out, 0));
}

TEST_F(CacheFiles, DeleteFilesByGroupExtension) {
    ASSERT_EQ(0, std::system(("mkdir -p '" + root + "/grp/Win32/keep'").c_str()));
    for (const char* name : {"a.xml", "b.js", "c.dat", "Win32/d.xml"})
        WriteRaw(root + "/grp/" + name, "x");
    Xe_AppGroup group;
    group.m_strPrefix = u"grp";
    // The list is split at semicolons and compared without regard to case, so "JS" removes b.js.
    group.m_strExt = u"xml;JS";
    EXPECT_EQ(0, mng.DeleteFiles(&group, 0));
    EXPECT_FALSE(Exists(root + "/grp/a.xml"));
    EXPECT_FALSE(Exists(root + "/grp/b.js"));
    EXPECT_TRUE(Exists(root + "/grp/c.dat"));
    // Only files directly in the group's folder are touched; the one in the device folder below it
    // stays.
    EXPECT_TRUE(Exists(root + "/grp/Win32/d.xml"));
    group.m_strExt = u"log"; // every file, in the device folder for scripts
    EXPECT_EQ(0, mng.DeleteFiles(&group, 1));
    EXPECT_FALSE(Exists(root + "/grp/Win32/d.xml"));
    // Even when every file goes, subfolders remain, and the files of the parent folder are not
    // reached.
    EXPECT_TRUE(Exists(root + "/grp/Win32/keep"));
    EXPECT_TRUE(Exists(root + "/grp/c.dat"));
}

TEST_F(CacheFiles, FileDateIsAnHttpDate) {
    WriteRaw(root + "/dated", "x");
    // The first entry is the access time, the second the modification time. Equal values leave the
    // result independent of which one is read.
    struct timespec times[2] = {{1797501845, 0}, {1797501845, 0}}; // 2026-12-17 10:04:05
    ASSERT_EQ(0, utimensat(AT_FDCWD, (root + "/dated").c_str(), times, 0));
    EXPECT_EQ("Thu, 17 Dec 2026 10:04:05 GMT",
              U8(Xe_CacheMng::GetFileDateString(W(root + "/dated"))));
    // A missing file gives an empty text, not a date such as the start of 1970.
    EXPECT_TRUE(Xe_CacheMng::GetFileDateString(W(root + "/none")).IsEmpty());
}

} // namespace

namespace {

TEST(CommAnswers, StatusesErrorAnswersAndCacheVariable) {
    // Statuses below 400 and from 600 up are no error. Some have a code of their own; the rest of
    // a range shares one, as 418 does for the 4xx and 502 for the 5xx range.
    struct {
        int status;
        DWORD code;
    } statuses[] = {{200, 0},          {302, 0},          {399, 0},          {400, 0x83b04009},
                    {404, 0x83b04010}, {405, 0x83b04011}, {418, 0x83b04014}, {500, 0x83b04012},
                    {503, 0x83b04013}, {502, 0x83b04015}, {600, 0}};
    for (const auto& s : statuses)
        EXPECT_EQ(s.code, (DWORD)Xe_CacheMng::GetHttpReturnError(s.status)) << s.status;

    const std::string html = "<html><body>Not Found</body></html>";
    int code = 0;
    Xe_WString message;
    // A web page is not an error answer in the expected form, so the whole text becomes the
    // message under a general code.
    EXPECT_EQ(0, Xe_CacheMng::GetWebListnerError(Bytes(html), code, message));
    EXPECT_EQ(0x83b03017u, (DWORD)code);
    EXPECT_EQ(W(html), message);

    Xe_CommParam job;
    job.m_nCacheLevel = 3;
    // An unknown word leaves the level alone; known words are matched without regard to case.
    job.SetCache(u"foo");
    EXPECT_EQ(3, job.m_nCacheLevel);
    job.SetCache(u"Dynamic");
    EXPECT_EQ(4, job.m_nCacheLevel);
    job.SetCache(u"NoNe");
    EXPECT_EQ(0, job.m_nCacheLevel);
}

} // namespace

namespace {

TEST(CacheSetup, InitMakesTheApplicationsCacheRoot) {
    Xe_CacheMng mng;
    // The start address has no slash, so no base URL can be cut from it. Init fails and leaves the
    // cache folder unset.
    EXPECT_EQ(-1, (int)mng.Init(nullptr, u"App", u"nofolder", u"", u"/scripts", 3, 40, u"Win32",
                                1024, 768, 0));
    EXPECT_TRUE(mng.GetCacheDir().IsEmpty());

    ASSERT_EQ(0, (int)mng.Init(nullptr, u"App", u"http://host/app/start.xml", u"", u"/scripts", 3,
                               40, u"Win32", 1024, 768, 0));
    EXPECT_EQ(Xe_WString(u"http://host/app/"), mng.GetBaseURL());
    // The folder name joins the key and the hash of the base URL, not of the full start address.
    // Percent signs are turned into underscores.
    Xe_WString hash = Xe_CacheMng::MakeHashString(u"http://host/app/");
    hash.Replace(u'%', u'_');
    const std::string expected =
        std::string(std::getenv("XDG_CACHE_HOME")) + "/kestrova/App_" + U8(hash);
    EXPECT_EQ(expected, U8(mng.GetCacheDir()));
    EXPECT_TRUE(Exists(expected));
    EXPECT_EQ(Xe_WString(u"Kestrova 3.3;Win32;1024x768"), mng.GetAgentInfo());
    EXPECT_EQ(40, mng.GetMaxWaitTime());
    EXPECT_EQ(3, mng.GetRetryCnt());
    EXPECT_EQ(Xe_WString(u"/scripts"), mng.GetScriptPath());
}

TEST(CacheSetup, AKeyThatIsNoPlainFolderNameIsRefusedAndNothingIsMade) {
    const std::string base = std::string(std::getenv("XDG_CACHE_HOME")) + "/kestrova";
    // Covers steps to a parent, the folder itself, both kinds of slash, an absolute path and a
    // control character.
    for (const char16_t* key : {u"../../../../outside-key", u"../outside-key", u"..", u".", u"a/b",
                                u"a\\b", u"/tmp/outside-key", u"tab\there"}) {
        SCOPED_TRACE(U8(key));
        Xe_CacheMng mng;
        EXPECT_EQ((int)0x83b03030, (int)mng.Init(nullptr, key, u"http://host/app/start.xml", u"",
                                                  u"/scripts", 3, 40, u"Win32", 1024, 768, 0));
        EXPECT_TRUE(mng.GetCacheDir().IsEmpty());
    }
    // Looks one level above the cache's base folder, where "../outside-key" would have landed. It
    // searches for a part of the name because Init appends a hash to the key.
    for (const auto& entry : std::filesystem::directory_iterator(std::getenv("XDG_CACHE_HOME")))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find("outside-key"))
            << entry.path();
    // A plain name with dots and blanks inside is still a name.
    Xe_CacheMng plain;
    EXPECT_EQ(0, (int)plain.Init(nullptr, u"my app.v2", u"http://host/app/start.xml", u"",
                                 u"/scripts", 3, 40, u"Win32", 1024, 768, 0));
    // Position 0 means the path starts with this text; only the hash follows.
    EXPECT_EQ(0u, U8(plain.GetCacheDir()).find(base + "/my app.v2_"));
}

} // namespace

namespace {

// Accepts answers and drops them. The jobs below need a receiver only because its name decides how
// their file is written.
class NullReceiver : public Xe_CommBase {
public:
    LONG SetStream(Xe_CommParam*) override { return 0; }
    LONG SetDSList(Xe_CommParam*) override { return 0; }
    LONG SetNextData(Xe_CommParam*) override { return 0; }
};

TEST_F(CacheFiles, JobAnswersGoToTheirCacheFile) {
    NullReceiver receiver;
    // Builds a finished document job by hand. The job only points to the manager and the receiver,
    // so both must outlive it.
    auto job = [&](const char* name, const char* folder) {
        auto* j = new Xe_CommParam;
        j->m_pCacheMng = &mng;
        j->m_pReceiver = &receiver;
        j->m_strScheme = u"http";
        j->m_strRequestName = W(name);
        j->m_strCacheFolder = W(folder);
        j->m_strCacheExt = u"xml";
        j->m_nCacheLevel = 3;
        j->m_answer = Bytes(std::string(100, 'a'));
        return std::unique_ptr<Xe_CommParam>(j);
    };
    // Documents are script answers: they lie in the device folder.
    auto stored = job("doc", "grp");
    EXPECT_EQ(1, stored->WriteCacheFile());
    // The header's first marker byte shows that this answer was stored in the real-mode form.
    EXPECT_EQ(0x0F, (unsigned char)ReadRaw(root + "/grp/Win32/doc.xml")[0]);

    // The receiver is shared, so all jobs from here on run under this name.
    receiver.m_strName = u"User"; // a component's own download stays plain
    auto plain = job("own", "grp");
    EXPECT_EQ(1, plain->WriteCacheFile());
    EXPECT_EQ(std::string(100, 'a'), ReadRaw(root + "/grp/Win32/own.xml"));

    // An answer that came from the cache is not written back, and neither is one of level 0. Both
    // would otherwise leave a file in the device folder.
    auto cached = job("again", "grp");
    cached->m_bFromCache = 1;
    cached->WriteCacheFile();
    auto none = job("none", "grp");
    none->m_nCacheLevel = 0;
    none->WriteCacheFile();
    EXPECT_FALSE(Exists(root + "/grp/Win32/again.xml"));
    EXPECT_FALSE(Exists(root + "/grp/Win32/none.xml"));

    auto refused = job("doc", "../elsewhere");
    EXPECT_EQ(0, refused->WriteCacheFile());
    // The same code that Init gives for a key that is no folder name; here the job carries it in
    // its result.
    EXPECT_EQ(0x83b03030u, (DWORD)(int)refused->m_result);
}

} // namespace
