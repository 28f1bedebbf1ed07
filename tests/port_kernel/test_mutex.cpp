#include <xeport/process.h>
#include <xeport/synch.h>
#include <xeport/usersock.h>
#include <xeport/utf.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "xe_peer.h"

namespace {

// A name of this test process alone, so that test programs running side by side
// never share one.
std::u16string UniqueName(const char* base) {
    return xeport::Utf8ToUtf16(std::string(base) + "." + std::to_string(getpid()));
}

struct Peer {
    xeport::ProcessHandle* process = nullptr;
    std::string report;

    // Starts the peer on the mutex and waits for what it reports.
    std::string Start(const std::u16string& name, bool own) {
        static int n = 0;
        report = std::string(std::getenv("XDG_DATA_HOME")) + "/peer" + std::to_string(++n);
        const std::u16string program = xeport::Utf8ToUtf16(XePeerProgram("xe_kernel_peer"));
        const std::u16string report16 = xeport::Utf8ToUtf16(report);
        const LPCWSTR args[] = {u"mutex", name.c_str(), own ? u"1" : u"0", report16.c_str()};
        process = xeport::ProcessStart(program.c_str(), args, 4);
        std::string text;
        if (!process || !XeWaitForFile(report, 10000, &text)) return "no report";
        return text;
    }
    void Kill() {
        xeport::ProcessClose(process);
        process = nullptr;
    }
    ~Peer() { xeport::ProcessClose(process); }
};

} // namespace

TEST(NamedMutex, ANameHeldByAnotherProcessExistsUntilThatProcessEnds) {
    const std::u16string name = UniqueName("Kestrova_Demo");
    Peer peer;
    ASSERT_EQ(peer.Start(name, false), "created");
    HANDLE h = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    // initialOwner is ignored for an existing name.
    EXPECT_FALSE(ReleaseMutex(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_OWNER);
    EXPECT_TRUE(CloseHandle(h));

    peer.Kill();
    h = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    // And once this process lets go, the name is free for the next peer.
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(peer.Start(name, false), "created");
}

TEST(NamedMutex, OwnershipCrossesProcessesAndAKilledOwnerAbandonsIt) {
    const std::u16string name = UniqueName("Kestrova_Owned");
    Peer peer;
    ASSERT_EQ(peer.Start(name, true), "created owned");
    HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, 0), (DWORD)WAIT_TIMEOUT);
    peer.Kill();
    EXPECT_EQ(WaitForSingleObject(h, 10000), (DWORD)WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(h));
    // Released properly, the next wait is an ordinary one.
    EXPECT_EQ(WaitForSingleObject(h, 0), (DWORD)WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(CloseHandle(h));
}

TEST(NamedMutex, HandlesOfOneProcessShareTheObject) {
    const std::u16string name = UniqueName("Kestrova_Local");
    HANDLE a = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    HANDLE b = CreateMutexW(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_NE(a, b);
    // The owner waits again through either handle; another thread cannot take it.
    EXPECT_EQ(WaitForSingleObject(b, 0), (DWORD)WAIT_OBJECT_0);
    DWORD other = 0;
    BOOL released = TRUE;
    std::thread([&] {
        other = WaitForSingleObject(a, 0);
        released = ReleaseMutex(a);
    }).join();
    EXPECT_EQ(other, (DWORD)WAIT_TIMEOUT);
    EXPECT_FALSE(released);
    EXPECT_TRUE(ReleaseMutex(a));
    EXPECT_TRUE(ReleaseMutex(b)); // the second of two counted waits
    EXPECT_FALSE(ReleaseMutex(a));
    std::thread([&] { other = WaitForSingleObject(a, 0); }).join();
    EXPECT_EQ(other, (DWORD)WAIT_OBJECT_0); // that thread ended owning it

    EXPECT_TRUE(CloseHandle(a));
    HANDLE c = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    EXPECT_NE(c, nullptr);
    EXPECT_TRUE(CloseHandle(b));
    EXPECT_TRUE(CloseHandle(c));
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // The last handle of the user took the lock files with it.
    std::string folder;
    ASSERT_TRUE(xeport::UserSocketFolder(folder));
    const std::string file = folder + "/mutex-" + xeport::UserObjectKey(xeport::Utf16ToUtf8(name));
    EXPECT_NE(access(file.c_str(), F_OK), 0);
    EXPECT_NE(access((file + ".owner").c_str(), F_OK), 0);
}

TEST(NamedMutex, NamesCompareAsWrittenWhateverTheirLength) {
    const std::u16string base = UniqueName("Kestrova");
    const std::u16string names[] = {
        base + u"_a", base + u"_A", base + u"_한글",
        // Past the length kept in full: two names alike but for their last letter.
        base + u"_a_long_name_that_is_kept_as_a_digest_x",
        base + u"_a_long_name_that_is_kept_as_a_digest_y"};
    HANDLE handles[5];
    for (int i = 0; i < 5; ++i) {
        handles[i] = CreateMutexW(nullptr, FALSE, names[i].c_str());
        ASSERT_NE(handles[i], nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS) << i;
    }
    for (HANDLE h : handles) EXPECT_TRUE(CloseHandle(h));
}

TEST(NamedMutex, UnnamedMutexesAndBadHandles) {
    HANDLE a = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE b = CreateMutexW(nullptr, TRUE, u"");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    EXPECT_TRUE(ReleaseMutex(b));
    EXPECT_EQ(WaitForSingleObject(a, INFINITE), (DWORD)WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(a));
    EXPECT_TRUE(CloseHandle(a));
    EXPECT_TRUE(CloseHandle(b));
    EXPECT_FALSE(CloseHandle(a));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_FAILED);
    EXPECT_FALSE(ReleaseMutex(nullptr));
}
