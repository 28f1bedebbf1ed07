/*
 * Exercises file handles, whole-file and piecewise writes, folders, system error texts and path
 * strings. The file tests get a scratch folder from a shared fixture: they prepare content in it
 * with Put, act through the library with wide paths, and check the outcome with Get, Exists or
 * std::filesystem, so the code under test does not confirm its own result. A failure is read in
 * two steps, the return value first and then the number GetLastError kept on the same object. Two
 * tests fork, to get a process that is gone or one that is killed while writing. The path tests at
 * the end work on strings alone.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "XeClassLib/Xe_File.h"
#include "XeClassLib/Xe_SysError.h"
#include "xe_temp_dir.h"

namespace {

// GoogleTest builds a new fixture object for each TEST_F, so dir is constructed anew every time.
// Tests that count the entries of the folder depend on finding nothing there but their own files.
class FileTest : public ::testing::Test {
protected:
    XeTempDir dir;
};

// ---------------------------------------------------------------- opening

TEST_F(FileTest, ModeLettersAreCheckedBeforeAnyFileIsTouched) {
    // The file has to exist beforehand, or "r" and "r+" would fail for a missing file rather than
    // pass on their letters.
    dir.Put("x.txt", "abcd");
    struct Case {
        const char* mode;
        int result;
    } cases[] = {
        {"rb+", 0}, {"r", 0}, {"w", 0}, {"a", 0}, {"r+", 0}, {"wb", 0},
        {"wa", -1}, {"tb", -1}, {"", -1}, {"rwab", -1}, {"+r", -1}, {"rx", -1},
    };
    // A new object per case keeps the error number of one refused mode from being read as the
    // result of the next.
    for (const Case& c : cases) {
        Xe_File file;
        EXPECT_EQ(file.Open(dir.WPath("x.txt"), c.mode), c.result) << c.mode;
        if (c.result < 0) {
            EXPECT_EQ(file.GetLastError(), 87u) << c.mode;
        }
    }
}

TEST_F(FileTest, NamesThatAreNotLocalFilesAreRefused) {
    Xe_File file;
    // An empty name and a null one give the same number. The object is reused after each refusal,
    // so a failed Open must leave it fit for another try.
    EXPECT_EQ(file.Open(u"", "r"), -1);
    EXPECT_EQ(file.GetLastError(), 123u);
    EXPECT_EQ(file.Open(nullptr, Xe_File::FILE_READ, 0), -1);
    EXPECT_EQ(file.GetLastError(), 123u);
    // The upper-case HTTP entry shows that the scheme is matched without regard to case. Reading
    // and writing are both refused, so "w" must not create a local file named after the URL.
    for (const char16_t* url : {u"http://host/a.txt", u"HTTP://host/a.txt", u"ftp://host/a.txt"}) {
        EXPECT_EQ(file.Open(url, "r"), -1);
        EXPECT_EQ(file.GetLastError(), 50u);
        EXPECT_EQ(file.Open(url, "w"), -1);
        EXPECT_EQ(file.GetLastError(), 50u);
    }
}

TEST_F(FileTest, MissingFilesAndFoldersGiveTheirNumbers) {
    Xe_File file;
    EXPECT_EQ(file.Open(dir.WPath("none.txt"), "r"), -1);
    EXPECT_EQ(file.GetLastError(), 2u);
    // With "w" a missing file would simply be created, so what is missing here is the folder "no",
    // and that has its own number, 3 instead of 2.
    EXPECT_EQ(file.Open(dir.WPath("no/such.txt"), "w"), -1);
    EXPECT_EQ(file.GetLastError(), 3u);
    EXPECT_EQ(file.Open(dir.WPath(), "r"), -1) << "a folder is no file";
    EXPECT_EQ(file.GetLastError(), 5u);

    // The same object has failed three times by now and still opens a file that did not exist.
    EXPECT_EQ(file.Open(dir.WPath("new.txt"), "w"), 0);
    EXPECT_TRUE(dir.Exists("new.txt"));
}

TEST_F(FileTest, FileUrlsAndBackslashesNameNativePaths) {
    dir.Put("x.txt", "data");
    Xe_File file;
    // The path follows the scheme directly, with no host between them. GetPath must give back the
    // native path with the scheme removed.
    const Xe_WString url = Xe_WString(u"file://") + dir.WPath("x.txt");
    ASSERT_EQ(file.Open(url, "r"), 0);
    EXPECT_EQ(XeUtf8(file.GetPath()), dir.Path("x.txt"));
    file.Close();

    // Every slash is turned round, the separators of the scratch folder's own path included.
    // GetPath must answer with forward slashes again.
    Xe_WString backslashed = dir.WPath("x.txt");
    backslashed.Replace(u'/', u'\\');
    ASSERT_EQ(file.Open(backslashed, "r"), 0);
    EXPECT_EQ(XeUtf8(file.GetPath()), dir.Path("x.txt"));
}

TEST_F(FileTest, RelativePathsAreReadOnlyWhenAskedForAKind) {
    // Open asks for no kind: a relative name cannot be read, and no error is kept.
    Xe_File file;
    // The result is -1 while the error number stays 0, so a caller has to test the return value;
    // GetLastError alone would look like success.
    EXPECT_EQ(file.Open(u"relative-name-that-is-not-here.txt", "r"), -1);
    EXPECT_EQ(file.GetLastError(), 0u);
}

TEST_F(FileTest, ReadStoresAZeroBehindTheBytes) {
    dir.Put("four.bin", "wxyz");
    Xe_File file;
    ASSERT_EQ(file.Open(dir.WPath("four.bin"), "rb"), 0);
    // The buffer has one byte more than the count of 10 passed in, which leaves room for the zero.
    // Four bytes arrive, so the zero lands in buffer[4], and the 'Q' still in buffer[5] proves
    // that nothing further is touched.
    char buffer[11];
    std::memset(buffer, 'Q', sizeof buffer);
    // Read takes the wanted number of bytes in count and overwrites it with the number it got, 10
    // becoming 4. A loop has to set it again before each call.
    int count = 10;
    EXPECT_EQ(file.Read(buffer, count, -1), 4);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::string(buffer, 5), std::string("wxyz\0", 5));
    EXPECT_EQ(buffer[5], 'Q');

    // A negative count is refused as a bad argument, with the number a bad mode gives, and not
    // taken as "read everything".
    int none = -1;
    EXPECT_EQ(file.Read(buffer, none, -1), -1);
    EXPECT_EQ(file.GetLastError(), 87u);
    EXPECT_EQ(file.Write("a", 1, -1), -1) << "opened for reading only";
    EXPECT_EQ(file.GetLastError(), 5u);
}

TEST_F(FileTest, AppendWritesEndUpAtTheEnd) {
    dir.Put("log.txt", "one\n");
    {
        Xe_File file;
        ASSERT_EQ(file.Open(dir.WPath("log.txt"), "a"), 0);
        // The seek to the start succeeds, yet the write still goes behind "one\n": 4 bytes old and
        // 4 new make the 8 that GetSize reports. In append mode the position does not choose where
        // bytes land.
        EXPECT_EQ(file.Seek(0, Seek_Set), 0);
        EXPECT_EQ(file.Write("two\n", 4, -1), 4);
        EXPECT_EQ(file.GetSize(), 8u);
    }
    EXPECT_EQ(dir.Get("log.txt"), "one\ntwo\n");
}

TEST_F(FileTest, SeekAndSetEndOfFileCutTheFile) {
    Xe_File file;
    ASSERT_EQ(file.Open(dir.WPath("cut.bin"), "w+"), 0);
    EXPECT_EQ(file.Write("0123456789", 10, -1), 10);
    // Four back from the end of 10 bytes is position 6. SetEndOfFile cuts at the current position,
    // so "012345" stays and the seek has to come first.
    EXPECT_EQ(file.Seek(-4, Seek_End), 6);
    EXPECT_EQ(file.SetEndOfFile(), 1);
    EXPECT_EQ(file.GetSize(), 6u);
    EXPECT_EQ(file.Seek(2, Seek_Set), 2);
    // Relative to the position 2 set just before, one step on gives 3; Seek returns the new
    // absolute position.
    EXPECT_EQ(file.Seek(1, Seek_Cur), 3);
    file.Close();
    // On a closed file Seek fails with -1 but GetSize gives 0, which is also the size of an empty
    // file.
    EXPECT_EQ(file.Seek(0, Seek_Set), -1);
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(dir.Get("cut.bin"), "012345");
}

TEST_F(FileTest, SharingIsHonouredBetweenHandles) {
    dir.Put("shared.txt", "abc");
    Xe_File writer;
    ASSERT_EQ(writer.Open(dir.WPath("shared.txt"), "r+"), 0);

    Xe_File other;
    // The last argument decides what happens when the open writer stands in the way. With 0 the
    // call fails with number 32; with 1 it falls back to reading and returns 1 instead of 0, so a
    // caller that must write has to tell 1 from 0.
    EXPECT_EQ(other.Open(dir.WPath("shared.txt"), Xe_File::FILE_READ | Xe_File::FILE_WRITE, 0), -1);
    EXPECT_EQ(other.GetLastError(), 32u);
    EXPECT_EQ(other.Open(dir.WPath("shared.txt"), Xe_File::FILE_READ | Xe_File::FILE_WRITE, 1), 1);
    char buffer[8];
    int count = 7;
    EXPECT_EQ(other.Read(buffer, count, -1), 3) << "the fallback reads";
    EXPECT_EQ(other.Write("x", 1, -1), -1);
    // Closed here so that the writer is the only handle left to block the calls that follow.
    other.Close();

    // Whole-file writes and deletion respect the open writer too.
    EXPECT_EQ(Xe_File::WriteFile(dir.WPath("shared.txt"), "new", 3), -1);
    // Delete answers 0 for a refusal and 1 for success, unlike Open, where 0 is success and -1 a
    // failure.
    EXPECT_EQ(Xe_File::Delete(dir.WPath("shared.txt")), 0);
    EXPECT_EQ(dir.Get("shared.txt"), "abc");
    writer.Close();
    EXPECT_EQ(Xe_File::WriteFile(dir.WPath("shared.txt"), "new", 3), 3);
    EXPECT_EQ(Xe_File::Delete(dir.WPath("shared.txt")), 1);
    EXPECT_FALSE(dir.Exists("shared.txt"));
}

TEST_F(FileTest, SetDuplicatesTheHandle) {
    dir.Put("dup.txt", "hello");
    Xe_File a;
    ASSERT_EQ(a.Open(dir.WPath("dup.txt"), "r"), 0);
    Xe_File b;
    // The assignment must stay a separate statement. Written as an initialisation it would call
    // the copy constructor, which leaves the new object closed, as the end of this test shows.
    b = a;
    EXPECT_TRUE(b.IsOpen());
    EXPECT_NE(b.GetHandle(), a.GetHandle());
    // Closing the source first proves that b owns a handle of its own; a shared one would make the
    // read below fail.
    a.Close();
    char buffer[8];
    int count = 5;
    EXPECT_EQ(b.Read(buffer, count, -1), 5);
    // The buffer was never initialised and all five bytes asked for arrive, so this string ends
    // only because Read put a zero in buffer[5]. A caller's buffer therefore needs one byte more
    // than count.
    EXPECT_EQ(std::string(buffer), "hello");

    const Xe_File copy(b);
    EXPECT_FALSE(copy.IsOpen()) << "the copy constructor opens nothing";
}

TEST_F(FileTest, FileDateIsTheLastWriteInLocalTime) {
    dir.Put("dated.txt", "x");
    // The access and modification times are both set to the same second, which fixes the last
    // write at a known moment.
    struct utimbuf times = {1700000000, 1700000000};
    ASSERT_EQ(utime(dir.Path("dated.txt").c_str(), &times), 0);
    Xe_File file;
    ASSERT_EQ(file.Open(dir.WPath("dated.txt"), "r"), 0);
    FILETIME ft = {};
    ASSERT_NE(file.GetFileDate(ft, nullptr), 0);
    // FILETIME splits a 64-bit number into two 32-bit halves. The high half is widened before the
    // shift, since shifting a 32-bit value by 32 is undefined.
    const uint64_t value = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    // FILETIME counts steps of 100 ns from 1601, so the seconds are multiplied by 10,000,000 and
    // the distance from 1601 to 1970 is added: 17000000000000000 + 116444736000000000 =
    // 133444736000000000.
    EXPECT_EQ(value, 1700000000ULL * 10000000ULL + 116444736000000000ULL) << "TZ is UTC in tests";
}

// ---------------------------------------------------------------- whole files

TEST_F(FileTest, ReadFileReportsMissingAndEmptyFiles) {
    Xe_Buffer data;
    // On a missing file the buffer is filled with a message instead of file content, so its bytes
    // mean nothing until the return value has been checked.
    EXPECT_EQ(Xe_File::ReadFile(dir.WPath("none.txt"), data), -1);
    EXPECT_EQ(std::string((const char*)data, (size_t)data.GetLength()),
              "File Not Exist: " + dir.Path("none.txt"));

    dir.Put("empty.txt", "");
    // An empty file returns 0 and leaves the buffer as it was, here with the four bytes of "keep".
    // A caller that reuses a buffer must go by the result, or it will take old content for new.
    Xe_Buffer untouched(reinterpret_cast<const BYTE*>("keep"), 4);
    EXPECT_EQ(Xe_File::ReadFile(dir.WPath("empty.txt"), untouched), 0);
    EXPECT_EQ(untouched.GetLength(), 4);

    // The length is given because the content holds a zero byte; without it the string would end
    // after "a".
    dir.Put("bytes.bin", std::string("a\0b\xff", 4));
    EXPECT_EQ(Xe_File::ReadFile(dir.WPath("bytes.bin"), data), 4);
    EXPECT_EQ(std::string((const char*)data, 4), std::string("a\0b\xff", 4));

    Xe_AString raw;
    EXPECT_EQ(Xe_File::ReadFile(dir.WPath("bytes.bin"), raw), 4);
    EXPECT_EQ(raw.GetLength(), 4);
}

TEST_F(FileTest, WriteFileReplacesTheWholeFile) {
    // The old text is longer on purpose: a write that did not cut the file would leave its tail
    // behind "new".
    dir.Put("out.txt", "an older and longer text");
    EXPECT_EQ(Xe_File::WriteFile(dir.WPath("out.txt"), "new", 3), 3);
    EXPECT_EQ(dir.Get("out.txt"), "new");
    // Nothing else is left in the folder.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    // A buffer brings its own length, so 2 bytes are written although the last argument is 0.
    const Xe_Buffer bytes(reinterpret_cast<const BYTE*>("\x01\x02"), 2);
    EXPECT_EQ(Xe_File::WriteFile(dir.WPath("out.bin"), bytes, 0u), 2);
    EXPECT_EQ(dir.Get("out.bin"), "\x01\x02");

    // Wide text in a named code page; and 8-bit text moved between code pages.
    EXPECT_EQ(Xe_File::WriteFile(dir.WPath("ko.txt"), u"\uD55C", -1, 0, 949), 2);
    // The results count the bytes written, not characters: one Korean character makes 2 bytes in
    // code page 949, and those 2 bytes become 3 in UTF-8.
    EXPECT_EQ(dir.Get("ko.txt"), "\xC7\xD1");
    EXPECT_EQ(Xe_File::WriteFile(dir.WPath("u8.txt"), "\xC7\xD1", 2, 949, 65001), 3);
    EXPECT_EQ(dir.Get("u8.txt"), "\xED\x95\x9C");

    EXPECT_EQ(Xe_File::WriteFile(dir.WPath("no/such/dir.txt"), "x", 1), -1);
    EXPECT_EQ(Xe_File::WriteFile(u"http://host/x", "x", 1), -1);
}

// length bytes through a piecewise writer in two pieces: length, or -1.
int WriteInPieces(const WCHAR* path, const char* data, int length, bool own) {
    Xe_FileReplace file(false, own);
    // An odd length gives the larger piece to the second write, so 3 bytes go as 1 and 2.
    const int half = length / 2;
    // The chain stops at the first failure, so Commit is reached only when both pieces were taken.
    // Otherwise file is destroyed uncommitted and the target keeps its content.
    const bool done = file.Begin(path) && file.Write(data, (size_t)half) &&
                      file.Write(data + half, (size_t)(length - half)) && file.Commit();
    return done ? length : -1;
}

// A symbolic link at the path of a whole-file write: a user's document keeps its link and
// the linked file takes the new bytes; a file of the system's own (the cache, settings and
// data folders, or written as one) replaces the link and never writes through it.
TEST_F(FileTest, WholeFileWritesReplaceLinksOnlyInTheSystemsOwnFolders) {
    using Writer = int (*)(const WCHAR*, const char*, int);
    // WriteOwnFile takes one argument more than a Writer. A lambda that captures nothing converts
    // to a plain function pointer, so it fits the table beside the static functions.
    auto own = [](const WCHAR* path, const char* data, int length) {
        return Xe_File::WriteOwnFile(path, data, length, 0);
    };
    // The piecewise writer, as a document's writer and as one of the system's own files.
    Writer documentPieces = [](const WCHAR* path, const char* data, int length) {
        return WriteInPieces(path, data, length, false);
    };
    Writer ownPieces = [](const WCHAR* path, const char* data, int length) {
        return WriteInPieces(path, data, length, true);
    };
    // The run has to set the XDG variables: an unset one gives an empty base, and the folder would
    // be created at the root of the file system.
    auto xdg = [](const char* variable) {
        const char* base = std::getenv(variable);
        return std::string(base ? base : "") + "/kestrova";
    };
    // The same functions appear with both outcomes. In docs only a writer marked as own replaces
    // the link; in the cache, settings and data folders the place alone decides, even for the
    // document's piecewise writer.
    struct Case {
        const char* name;
        Writer write;
        std::string folder;
        bool replaced;
    } cases[] = {
        {"document", &Xe_File::WriteFile, dir.Path("docs"), false},
        {"document, no sync", &Xe_File::WriteFileNoSync, dir.Path("docs"), false},
        {"document in pieces", documentPieces, dir.Path("docs"), false},
        {"own file", own, dir.Path("docs"), true},
        {"own file in pieces", ownPieces, dir.Path("docs"), true},
        {"cache", &Xe_File::WriteFileNoSync, xdg("XDG_CACHE_HOME") + "/app", true},
        {"cache in pieces", documentPieces, xdg("XDG_CACHE_HOME") + "/app", true},
        {"settings", &Xe_File::WriteFile, xdg("XDG_CONFIG_HOME"), true},
        {"data", &Xe_File::WriteFile, xdg("XDG_DATA_HOME"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(c.folder);
        std::filesystem::create_directories(dir.Path("elsewhere"));
        // Written afresh for each case, because the cases that follow the link overwrite it with
        // "new".
        dir.Put("elsewhere/target", "precious");
        const std::string link = c.folder + "/written.txt";
        // create_symlink throws if the name is taken, so anything left at this path goes first.
        std::filesystem::remove(link);
        std::filesystem::create_symlink(dir.Path("elsewhere/target"), link);
        EXPECT_EQ(c.write(Xe_WString(link.c_str(), -1, 65001), "new", 3), 3);
        // is_symlink looks at the name itself and does not follow it. The stream below does
        // follow, so it must read "new" whether the link was kept or replaced.
        EXPECT_EQ(std::filesystem::is_symlink(link), !c.replaced);
        EXPECT_EQ(dir.Get("elsewhere/target"), c.replaced ? "precious" : "new");
        std::ifstream in(link, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
        // The XDG folders are not the fixture's own, so the link is removed by hand.
        std::filesystem::remove(link);
    }
}

// The names in the test folder.
std::vector<std::string> Entries(const XeTempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(e.path().filename().string());
    // The order in which a directory is walked is unspecified; sorting makes the list fit for
    // comparison with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileTest, APieceWiseReplacementShowsOnlyOnceCommitted) {
    dir.Put("doc.txt", "old");
    {
        Xe_FileReplace file;
        ASSERT_TRUE(file.Begin(dir.WPath("doc.txt")));
        EXPECT_TRUE(file.Write("ne", 2));
        // An empty piece counts as success and neither ends nor spoils the replacement.
        EXPECT_TRUE(file.Write("", 0));
        EXPECT_TRUE(file.Write("w", 1));
        // The target is whole and old while the new file grows beside it.
        EXPECT_EQ(dir.Get("doc.txt"), "old");
        // Two names exist before the commit: the old document and the new file still being
        // written.
        EXPECT_EQ(Entries(dir).size(), 2u);
        EXPECT_TRUE(file.Commit());
        // Commit ends the object's work; a later Write is refused and cannot reach the file now in
        // place.
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(file.Write("x", 1));
    }
    EXPECT_EQ(dir.Get("doc.txt"), "new");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"doc.txt"});
}

TEST_F(FileTest, APieceWiseReplacementGivenUpLeavesTheTarget) {
    dir.Put("doc.txt", "old");
    {
        // Destroyed at the end of this block without a Commit, which must drop the half-written
        // data and its temporary before the entries are listed below.
        Xe_FileReplace dropped;
        ASSERT_TRUE(dropped.Begin(dir.WPath("doc.txt")));
        EXPECT_TRUE(dropped.Write("half", 4));
    }
    Xe_FileReplace aborted;
    ASSERT_TRUE(aborted.Begin(dir.WPath("new.txt")));
    aborted.Abort();
    // A Commit after Abort has nothing to put in place. new.txt must not appear, not even empty.
    EXPECT_FALSE(aborted.Commit());
    EXPECT_EQ(dir.Get("doc.txt"), "old");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"doc.txt"});

    // Targets that cannot be replaced say why.
    std::filesystem::create_directory(dir.Path("folder"));
    struct Case {
        const char* name;
        Xe_WString path;
        DWORD error;
    };
    for (const Case& c :
         {Case{"folder", dir.WPath("folder"), 5}, Case{"no folder", dir.WPath("no/such.txt"), 3},
          Case{"empty", Xe_WString(), 123}}) {
        SCOPED_TRACE(c.name);
        Xe_FileReplace file;
        // Begin itself reports these targets, before any data is written, with the numbers Open
        // gives for a folder, a missing folder and an empty name.
        EXPECT_FALSE(file.Begin(c.path));
        EXPECT_EQ(file.GetLastError(), c.error);
    }
}

TEST_F(FileTest, WriteFileRemovesTemporariesOfWritersThatAreGone) {
    // A process that is gone: a child that ended at once.
    const pid_t child = fork();
    // _exit skips exit handlers and the flushing of inherited output buffers, so the child prints
    // nothing of the parent's a second time.
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    // An ended child keeps its process number until it is waited for. Only after this call does
    // the number belong to no process.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string dead = ".out.txt.tmp" + std::to_string((long long)child) + "-3";
    // The parent of the test serves as the live writer: it is another process and it is running. A
    // temporary is named after its target, then the writer's process number and a counter.
    const std::string live = ".out.txt.tmp" + std::to_string((long long)getppid()) + "-3";
    const std::string other = ".other.txt.tmp" + std::to_string((long long)child) + "-3";
    const std::string odd = ".out.txt.tmp" + std::to_string((long long)child) + "-x";
    for (const std::string& n : {dead, live, other, odd}) dir.Put(n, std::string(1000, 'z'));
    EXPECT_EQ(Xe_File::WriteFile(dir.WPath("out.txt"), "new", 3), 3);
    EXPECT_EQ(dir.Get("out.txt"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir.Path(dead)));
    // A writer still running, another file's and a name of another shape stay.
    EXPECT_TRUE(std::filesystem::exists(dir.Path(live)));
    EXPECT_TRUE(std::filesystem::exists(dir.Path(other)));
    EXPECT_TRUE(std::filesystem::exists(dir.Path(odd)));
    // Nothing of the write itself is left behind.
    int left = 0;
    // rfind with position 0 matches only at the start of the name, and the comparison adds 1 or 0.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        left += e.path().filename().string().rfind(".out.txt.tmp", 0) == 0;
    // The two are live and odd; other has a different prefix, and dead is gone.
    EXPECT_EQ(left, 2);
}

// A writer killed at any moment of a whole-file write leaves the target as the old
// file or the new one, never part of either, synced to the disk or not.
TEST_F(FileTest, WriterKilledMidWriteLeavesTheOldOrTheNewFile) {
    using Writer = int (*)(const WCHAR*, const char*, int);
    const struct {
        const char* name;
        Writer write;
    } writers[] = {{"WriteFile", &Xe_File::WriteFile}, {"WriteFileNoSync", &Xe_File::WriteFileNoSync}};
    // Two contents of different lengths, each recognisable as a whole.
    const std::string first(200000, 'a'), second(300000, 'b');
    for (const auto& w : writers) {
        dir.Put("doc.bin", first);
        for (int round = 0; round < 12; ++round) {
            // The child sends a byte through the pipe just before its loop, so the delay before
            // the kill is measured from a running writer and not from the fork.
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(ready[0]);
                (void)!write(ready[1], "x", 1);
                // The loop has no end; only the kill stops it. It starts with second because the
                // file holds first in round 0, so the very first write already changes the
                // content.
                for (unsigned i = 0;; ++i) {
                    const std::string& next = i % 2 ? first : second;
                    w.write(dir.WPath("doc.bin"), next.data(), (int)next.size());
                }
            }
            // With the parent's write end closed, a child that dies early makes the read below
            // return 0 instead of blocking for ever.
            close(ready[1]);
            char c;
            ASSERT_EQ(read(ready[0], &c, 1), 1);
            close(ready[0]);
            // The delay grows from 200 to 7900 microseconds over the 12 rounds, so the kill
            // strikes at different stages of a write.
            usleep(200 + 700 * round);
            kill(child, SIGKILL);
            int status = 0;
            // Waiting makes sure that the writer is gone before the file is read, so the content
            // can no longer change.
            ASSERT_EQ(waitpid(child, &status, 0), child);
            const std::string now = dir.Get("doc.bin");
            ASSERT_TRUE(now == first || now == second)
                << w.name << " round " << round << ": " << now.size() << " bytes";
        }
        // The next write clears what the killed writer left behind.
        EXPECT_EQ(w.write(dir.WPath("doc.bin"), "done", 4), 4) << w.name;
        EXPECT_EQ(dir.Get("doc.bin"), "done");
        int left = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            left += e.path().filename().string().rfind(".doc.bin.tmp", 0) == 0;
        EXPECT_EQ(left, 0) << w.name;
    }
}

TEST_F(FileTest, ExistenceAndSize) {
    dir.Put("five.txt", "12345");
    EXPECT_EQ(Xe_File::IsExist(dir.WPath("five.txt")), 1);
    EXPECT_EQ(Xe_File::IsExist(dir.WPath("none.txt")), 0);
    // A folder is not counted as an existing file, so IsExist cannot be used to test for one.
    EXPECT_EQ(Xe_File::IsExist(dir.WPath()), 0);
    EXPECT_EQ(Xe_File::GetFileSize(dir.WPath("five.txt")), 5u);
    // By path, a missing file and an empty one both give 0; the stream version gives -1 for a null
    // stream.
    EXPECT_EQ(Xe_File::GetFileSize(dir.WPath("none.txt")), 0u);

    FILE* stream = fopen(dir.Path("five.txt").c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(Xe_File::GetFileSize(stream), 5);
    EXPECT_EQ(Xe_File::GetFileLinkCnt(stream), 1);
    fclose(stream);
    // The cast selects the version that takes a stream rather than a path.
    EXPECT_EQ(Xe_File::GetFileSize((FILE*)nullptr), -1);
    EXPECT_EQ(Xe_File::GetFileLinkCnt(nullptr), 0);
}

TEST_F(FileTest, MakeDirCreatesEveryMissingLevel) {
    EXPECT_EQ(Xe_File::MakeDir(dir.WPath("a/b/c")), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("a/b/c")));
    EXPECT_EQ(Xe_File::MakeDir(dir.WPath("a/b/c/")), 0) << "exists already";

    Xe_WString backslashed = dir.WPath("x/y");
    backslashed.Replace(u'/', u'\\');
    EXPECT_EQ(Xe_File::MakeDir(backslashed), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("x/y")));

    // An existing folder is accepted, but a plain file in the way is an error, both as a parent
    // and as the last level.
    dir.Put("file", "x");
    EXPECT_EQ(Xe_File::MakeDir(dir.WPath("file/sub")), (HRESULT)0x80004005);
    EXPECT_EQ(Xe_File::MakeDir(dir.WPath("file")), (HRESULT)0x80004005);
    EXPECT_EQ(Xe_File::MakeDir(u""), (HRESULT)0x80004005);
}

TEST(FileVersion, ModulesHaveNoVersionResource) {
    char16_t out[64] = u"unchanged";
    // The path names the running program itself, so the null result cannot come from a missing
    // file. The output keeps its old text, and the return value has to be checked before it is
    // used.
    EXPECT_EQ(GetWinFileVersion(u"/proc/self/exe", out), nullptr);
    EXPECT_EQ(std::u16string(out), u"unchanged");
}

// ---------------------------------------------------------------- system texts

TEST(SysError, TextsOfErrorNumbers) {
    Xe_WString out;
    XeSysErrorStr(2, out);
    EXPECT_EQ(XeUtf8(out), "2:No such file or directory");
    // The version that returns the text leaves out the number and colon that the version with an
    // output argument puts in front.
    EXPECT_EQ(XeUtf8(XeSysErrorStr(32)), "Device or resource busy");
    XeSysErrorStr(99999, out);
    EXPECT_EQ(XeUtf8(out), "99999:Unknown error.");
    EXPECT_EQ(XeUtf8(XeSysErrorStr(0)), "Unknown error.");

    // Five places hold four characters and the closing zero, so "2:No such file or directory" is
    // cut to "2:No". With a size of 0 there is no room even for the zero, and the result is null.
    char16_t buffer[5];
    EXPECT_EQ(xe_syserrstr(2, buffer, 5), buffer);
    EXPECT_EQ(std::u16string(buffer), u"2:No");
    EXPECT_EQ(xe_syserrstr(2, buffer, 0), nullptr);
}

// ---------------------------------------------------------------- paths

TEST(Path, SplitsIntoItsParts) {
    // The extension begins after the last dot, and neither the colon, the dot nor the slash before
    // the name is kept in a part. A text without any slash counts as folder, not as file name, and
    // a colon further inside a path makes no drive.
    struct Case {
        const char16_t* path;
        const char16_t *drive, *dir, *name, *ext, *full;
    } cases[] = {
        {u"/dir/sub/file.tar.gz", u"", u"/dir/sub", u"file.tar", u"gz", u"/dir/sub/file.tar.gz"},
        {u"c:\\dir\\sub\\file.tar.gz", u"c", u"/dir/sub", u"file.tar", u"gz", u"c:/dir/sub/file.tar.gz"},
        {u"file.txt", u"", u"file.txt", u"", u"", u"file.txt"},
        {u"/file.txt", u"", u"", u"file", u"txt", u"/file.txt"},
        {u"dir/noext", u"", u"dir", u"noext", u"", u"dir/noext"},
        {u"/srv/a:b/x.log", u"", u"/srv/a:b", u"x", u"log", u"/srv/a:b/x.log"},
        {u"", u"", u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        const Xe_Path p(c.path);
        // A part may come back as a null pointer; it is compared as empty text here, so the table
        // does not tell the two apart.
        EXPECT_EQ(std::u16string(p.GetDrive() ? (const char16_t*)p.GetDrive() : u""), c.drive);
        EXPECT_EQ(std::u16string(p.GetPath() ? (const char16_t*)p.GetPath() : u""), c.dir);
        EXPECT_EQ(std::u16string(p.GetFileName() ? (const char16_t*)p.GetFileName() : u""), c.name);
        EXPECT_EQ(std::u16string(p.GetFileExt() ? (const char16_t*)p.GetFileExt() : u""), c.ext);
        EXPECT_EQ(std::u16string(p.GetFullPath() ? (const char16_t*)p.GetFullPath() : u""), c.full);
    }
}

TEST(Path, PartsAreReplacedOneByOne) {
    Xe_Path p(u"/a/b/c.txt");
    // A file name sets the extension too: "d.tar.gz" becomes name "d.tar" and extension "gz",
    // which is why SetFileExt afterwards changes only the "gz".
    p.SetFileName(u"d.tar.gz");
    EXPECT_EQ(XeUtf8(p.GetFullPath()), "/a/b/d.tar.gz");
    p.SetFileExt(u"zip");
    EXPECT_EQ(XeUtf8(p.GetFullPath()), "/a/b/d.tar.zip");
    p.SetPath(u"/x\\y");
    EXPECT_EQ(XeUtf8(p.GetFullPath()), "/x/y/d.tar.zip");
    EXPECT_EQ(XeUtf8(p.GetPurePath()), "/x/y");
    p.SetPath(u"");
    p.SetFileName(nullptr);
    EXPECT_EQ(XeUtf8(p.GetFullPath()), "/x/y/d.tar.zip") << "empty arguments change nothing";

    Xe_Path name;
    name.SetFileName(u"only.txt");
    // The slash is put before the name even when no folder was set, so a bare name turns into an
    // absolute path.
    EXPECT_EQ(XeUtf8(name.GetFullPath()), "/only.txt");
}

TEST(Path, CompiledPathsCollapseDotSegments) {
    // A ".." removes the segment before it: in "/srv/app/../data" the "app" goes. Where more
    // levels are climbed than exist, the text stays as it was, "a/../../b" included. Backslashes
    // are kept, and a segment of three dots alone is dropped.
    struct Case {
        const char16_t *in, *out;
    } cases[] = {
        {u"a/./b", u"a/b"},
        {u"a/b/../c", u"a/c"},
        {u"a/b/..", u"a/"},
        {u"../b", u"../b"},
        {u"a/../../b", u"a/../../b"},
        {u"/srv/app/../data/./x.txt", u"/srv/data/x.txt"},
        {u"a\\b\\..\\c", u"a\\c"},
        {u"/x/.../y", u"/x/y"},
        {u"/x/...b", u"/x/...b"},
        {u"/x/.hidden", u"/x/.hidden"},
        {u"plain", u"plain"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        const Xe_WString got = Xe_Path::GetCompiledPath(Xe_WString(c.in));
        EXPECT_EQ(std::u16string(got.IsEmpty() ? u"" : (const char16_t*)got), c.out) << XeUtf8(c.in);
    }
}

} // namespace
