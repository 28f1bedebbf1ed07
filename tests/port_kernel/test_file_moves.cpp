// Moves that never replace, and the read-only attribute.
#include <xeport/file.h>
#include <xeport/lasterror.h>
#include <xeport/utf.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// Gives the tests one folder under XDG_DATA_HOME. It is not emptied between tests and an existing
// one is accepted, so each test uses file names of its own.
struct FileMoves : testing::Test {
    void SetUp() override {
        folder = std::string(std::getenv("XDG_DATA_HOME")) + "/moves";
        ::mkdir(folder.c_str(), 0700);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = folder + "/" + name;
        // The stream is a temporary, so the text is flushed and the file closed by the end of this
        // statement, before the path is used.
        std::ofstream(path) << text;
        return path;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::u16string W(const std::string& s) { return xeport::Utf8ToUtf16(s); }
    std::string folder;
};

} // namespace

TEST_F(FileMoves, AnExistingTargetIsNeverReplaced) {
    const std::string a = Write("a", "new"), b = Write("b", "old");
    EXPECT_FALSE(MoveFileW(W(a).c_str(), W(b).c_str()));
    // 183 is ERROR_ALREADY_EXISTS. Both files are then read to show that the refused move changed
    // neither of them.
    EXPECT_EQ(GetLastError(), 183u);
    EXPECT_EQ(Read(b), "old");
    EXPECT_EQ(Read(a), "new");
    // With the target gone the same call succeeds, so its existence was the reason for the
    // refusal.
    ASSERT_EQ(::unlink(b.c_str()), 0);
    EXPECT_TRUE(MoveFileW(W(a).c_str(), W(b).c_str()));
    EXPECT_EQ(Read(b), "new");
    EXPECT_NE(::access(a.c_str(), F_OK), 0);
}

TEST_F(FileMoves, AMissingSourceFails) {
    EXPECT_FALSE(MoveFileW(W(folder + "/none").c_str(), W(folder + "/x").c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // An empty source name is a bad parameter, not a missing file.
    EXPECT_FALSE(MoveFileW(u"", W(folder + "/x").c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// The attribute is kept in the permission bits, not stored apart: setting it clears the write
// bits, and setting NORMAL brings back a file that reports ARCHIVE.
TEST_F(FileMoves, TheReadOnlyAttributeIsTheOwnersWriteBit) {
    const std::string f = Write("ro", "x");
    EXPECT_EQ(GetFileAttributesW(W(f).c_str()), (DWORD)FILE_ATTRIBUTE_ARCHIVE);
    ASSERT_TRUE(SetFileAttributesW(W(f).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(W(f).c_str()), (DWORD)FILE_ATTRIBUTE_READONLY);
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    // 0222 covers the write bits of owner, group and others; all three must be clear.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    ASSERT_TRUE(SetFileAttributesW(W(f).c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(W(f).c_str()), (DWORD)FILE_ATTRIBUTE_ARCHIVE);
    // Masked, because a folder may carry further attributes beside this one.
    EXPECT_EQ(GetFileAttributesW(W(folder).c_str()) & FILE_ATTRIBUTE_DIRECTORY, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(W(folder + "/none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetFileAttributesW(W(folder + "/none").c_str(), FILE_ATTRIBUTE_NORMAL));
}

TEST_F(FileMoves, AFileOnAnotherFileSystemIsCopiedAndItsSourceRemoved) {
    struct stat here {}, shm {};
    // Differing device numbers mean that a plain rename cannot work and the move has to copy. On a
    // machine with one file system for both there is nothing to test.
    if (::stat(folder.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system to move from";
    // The process number keeps test runs side by side from sharing a file in this common folder.
    const std::string from = "/dev/shm/xe_move_" + std::to_string(::getpid());
    std::ofstream(from) << "across";
    ::chmod(from.c_str(), 0640);
    const std::string to = folder + "/across";
    ASSERT_TRUE(MoveFileW(W(from).c_str(), W(to).c_str())) << GetLastError();
    EXPECT_EQ(Read(to), "across");
    EXPECT_NE(::access(from.c_str(), F_OK), 0);
    struct stat st {};
    ASSERT_EQ(::stat(to.c_str(), &st), 0);
    // The copy is a new file, so its mode has to be carried over from the source: 0640, as set
    // above.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The target exists now: a second copy across is refused and leaves no temporary.
    std::ofstream(from) << "again";
    // The rule of never replacing holds on the copying path too, with the same error as for a
    // rename.
    EXPECT_FALSE(MoveFileW(W(from).c_str(), W(to).c_str()));
    EXPECT_EQ(GetLastError(), 183u);
    EXPECT_EQ(Read(to), "across");
    ::unlink(from.c_str());
}

// The working folder belongs to the whole process, so it is noted first and put back at the end.
TEST_F(FileMoves, TheWorkingFolderChangesOnlyToAFolder) {
    std::string before;
    ASSERT_TRUE(xeport::WorkingFolder(before));
    const std::string file = Write("plain", "x");
    struct Case {
        std::string path;
        bool entered;
    } cases[] = {{folder, true}, {folder + "/", true}, {file, false}, {folder + "/none", false},
                 {"\\Windows", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case starts from the same folder, so a refusal shows as no change at all.
        ASSERT_EQ(::chdir(before.c_str()), 0);
        EXPECT_EQ(SetCurrentDirectoryW(W(c.path).c_str()) != FALSE, c.entered);
        std::string now;
        ASSERT_TRUE(xeport::WorkingFolder(now));
        // The folder given with a trailing slash is reported without it, hence one expected text
        // for both accepted cases.
        EXPECT_EQ(now, c.entered ? folder : before);
    }
    EXPECT_EQ(::chdir(before.c_str()), 0);
}
