// File versions from the ELF note, read without loading the file; copies, moves that wait
// for the next start, and temporary names.
#include <xeport/file.h>
#include <xeport/sysdir.h>
#include <xeport/utf.h>
#include <xeport/version.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xe_peer.h"

namespace {

namespace fs = std::filesystem;

// Empties and recreates the folder, so files left by an earlier run cannot affect a test. The name
// must be one that no other test needs at the same time.
std::string Folder(const char* name) {
    const std::string f = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + name;
    fs::remove_all(f);
    fs::create_directories(f);
    return f;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Follows the usual order of calls: ask for the size, fill a block of that size, then query the
// block.
TEST(FileVersion, TheNoteOfAModuleIsReadWithoutLoadingIt) {
    const std::string module = XePeerProgram("XeKernelTestMod.so");
    // Starts at 7 so that the check for 0 proves the call wrote to it.
    DWORD handle = 7;
    const DWORD size = GetFileVersionInfoSizeA(module.c_str(), &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(0u, handle);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(module.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // By the contract of this call the result points into the block and is not a copy, so the
    // block must outlive it.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &length));
    EXPECT_EQ(sizeof(VS_FIXEDFILEINFO), length);
    EXPECT_EQ((DWORD)VS_FFI_SIGNATURE, info->dwSignature);
    // Each word holds two 16-bit parts, the higher first: 0x00010002 and 0x00030004 together mean
    // version 1.2.3.4.
    EXPECT_EQ(0x00010002u, info->dwFileVersionMS);
    EXPECT_EQ(0x00030004u, info->dwFileVersionLS);
    // The fixed information is there, but a query for string information fails.
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo", reinterpret_cast<LPVOID*>(&info), &length));
    // A block of 4 bytes is too small for the data and is refused, not filled in part.
    EXPECT_FALSE(GetFileVersionInfoA(module.c_str(), 0, 4, block.data()));

    // The same bytes in memory.
    const std::string bytes = Read(module);
    // The note gives four words; the first is the same high version word that the fixed
    // information showed.
    DWORD words[4] = {};
    ASSERT_TRUE(xeport::ReadVersionNote(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), words));
    EXPECT_EQ(0x00010002u, words[0]);
    // Cut short, the section table is out of reach: no version, and no read past the end.
    EXPECT_FALSE(xeport::ReadVersionNote(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() / 2, words));
}

TEST(FileVersion, OtherFilesHaveNone) {
    const std::string folder = Folder("versions");
    Write(folder + "/text", "not an ELF file at all, but long enough to be read as one maybe");
    DWORD handle = 0;
    // A file that exists but has no version and a file that does not exist both give size 0; the
    // error code tells them apart.
    EXPECT_EQ(0u, GetFileVersionInfoSizeA((folder + "/text").c_str(), &handle));
    EXPECT_EQ((DWORD)ERROR_RESOURCE_TYPE_NOT_FOUND, GetLastError());
    EXPECT_EQ(0u, GetFileVersionInfoSizeA((folder + "/missing").c_str(), &handle));
    EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
    EXPECT_EQ(0u, GetFileVersionInfoSizeA(folder.c_str(), &handle)); // a folder
    // A program built without the note counts as having no version, even though it is a real
    // executable.
    EXPECT_EQ(0u, GetFileVersionInfoSizeA(XePeerProgram("xe_kernel_peer").c_str(), &handle));
}

TEST(MovesAndCopies, CopiesMovesAndTemporaryNames) {
    const std::string folder = Folder("moves");
    const std::u16string f = xeport::Utf8ToUtf16(folder);
    Write(folder + "/a", "a");
    ASSERT_TRUE(CopyFileW((f + u"/a").c_str(), (f + u"/b").c_str(), FALSE));
    EXPECT_EQ("a", Read(folder + "/b"));
    // The last argument forbids overwriting, and b exists from the copy before.
    EXPECT_FALSE(CopyFileW((f + u"/a").c_str(), (f + u"/b").c_str(), TRUE));
    EXPECT_EQ((DWORD)ERROR_FILE_EXISTS, GetLastError());
    EXPECT_FALSE(CopyFileW((f + u"/none").c_str(), (f + u"/c").c_str(), FALSE));

    // Without the replace flag the move is refused and a stays, which the next call needs as its
    // source.
    EXPECT_FALSE(MoveFileExW((f + u"/a").c_str(), (f + u"/b").c_str(), 0)); // b exists
    EXPECT_TRUE(MoveFileExW((f + u"/a").c_str(), (f + u"/b").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(fs::exists(folder + "/a"));

    WCHAR name[MAX_PATH];
    // A number of 0 asks for a free name, and the empty file is created at once to reserve it.
    const UINT n = GetTempFileNameW(f.c_str(), u"KvUpdater", 0, name);
    ASSERT_NE(0u, n);
    const std::string made = xeport::Utf16ToUtf8(name);
    EXPECT_TRUE(fs::exists(made));
    EXPECT_EQ(0u, fs::file_size(made));
    // Three characters of the prefix are used: "KvUpdater" gives "KvU". The length of 4 counts the
    // slash as well.
    EXPECT_EQ(folder + "/KvU", made.substr(0, folder.size() + 4));
    EXPECT_EQ(".tmp", made.substr(made.size() - 4));
    WCHAR second[MAX_PATH];
    // The first file is still on disk, so the same request must arrive at another name.
    ASSERT_NE(0u, GetTempFileNameW(f.c_str(), u"KvUpdater", 0, second));
    EXPECT_NE(made, xeport::Utf16ToUtf8(second));
    // A number other than 0 is used as given and returned, written as four hex digits: 0x12 gives
    // 0012.
    EXPECT_EQ(0x12u, GetTempFileNameW(f.c_str(), u"x", 0x12, second));
    EXPECT_EQ(folder + "/x0012.tmp", xeport::Utf16ToUtf8(second));
}

// Needs an empty list of pending moves at the start, as the counts below include whatever is in
// it.
TEST(MovesAndCopies, AMoveForTheNextStartWaitsUntilItIsApplied) {
    const std::string folder = Folder("pending");
    const std::u16string f = xeport::Utf8ToUtf16(folder);
    Write(folder + "/new", "new");
    Write(folder + "/target", "old");
    Write(folder + "/gone", "x");
    Write(folder + "/stays", "x");
    ASSERT_TRUE(MoveFileExW((f + u"/new").c_str(), (f + u"/target").c_str(), MOVEFILE_DELAY_UNTIL_REBOOT));
    ASSERT_TRUE(MoveFileExA((folder + "/gone").c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)); // deleted then
    // The target folder does not exist. This is found out when the move is applied, not when it is
    // queued.
    ASSERT_TRUE(MoveFileExW((f + u"/stays").c_str(), (f + u"/no/such/folder/x").c_str(),
                            MOVEFILE_DELAY_UNTIL_REBOOT));
    // A missing source is refused right away and adds nothing, so three moves are pending and not
    // four.
    EXPECT_FALSE(MoveFileExW((f + u"/missing").c_str(), (f + u"/t").c_str(), MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_EQ("old", Read(folder + "/target"));
    const auto moves = xeport::PendingMoves();
    ASSERT_EQ(3u, moves.size());
    // The list keeps the order of the calls, and a deletion is held as a move with an empty
    // target.
    EXPECT_EQ(folder + "/new", moves[0].first);
    EXPECT_EQ("", moves[1].second);

    // The result counts the moves that were made: the replacement and the deletion, not the one
    // without a target folder.
    EXPECT_EQ(2, xeport::ApplyPendingMoves());
    EXPECT_EQ("new", Read(folder + "/target"));
    EXPECT_FALSE(fs::exists(folder + "/gone"));
    // The move that could not be made stays for the next start.
    ASSERT_EQ(1u, xeport::PendingMoves().size());
    fs::remove(folder + "/stays");
    // A move whose source has gone can never be made, so it is dropped from the list without being
    // counted.
    EXPECT_EQ(0, xeport::ApplyPendingMoves());
    EXPECT_TRUE(xeport::PendingMoves().empty());
}

} // namespace
