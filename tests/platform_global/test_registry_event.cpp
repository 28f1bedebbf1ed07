// The registry key holder over the layer's store, and the one-shot thread sync event.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <thread>

#include "wstring_print.h"
#include "XePlatformLib/Xe_Registry.h"

#if defined(__SANITIZE_ADDRESS__)
#define XE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XE_TEST_ASAN 1
#endif
#endif
#ifdef XE_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Whether the sync event at that address has been freed. The address sanitizer keeps
// freed memory poisoned until it is reused, and a second free aborts the test; without
// it the test can only check that nothing hangs.
#ifdef XE_TEST_ASAN
#define EXPECT_FREED(p) EXPECT_TRUE(__asan_address_is_poisoned((const void*)(p))) << "not freed"
#define EXPECT_NOT_FREED(p) EXPECT_FALSE(__asan_address_is_poisoned((const void*)(p))) << "freed"
#else
#define EXPECT_FREED(p) (void)(p)
#define EXPECT_NOT_FREED(p) (void)(p)
#endif

class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, m_key.CreateKey(CRegistry::currentUser, u"Software\\G1"));
    }
    CRegistry m_key;
};

TEST_F(RegistryTest, TextRoundTripsWithoutAStoredTerminator) {
    ASSERT_EQ(1, m_key.SetValue(u"Name", u"hello"));
    DWORD type = 0, size = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(m_key, u"Name", nullptr, &type, nullptr, &size));
    EXPECT_EQ((DWORD)REG_SZ, type);
    EXPECT_EQ(10u, size);
    Xe_WString text(u"old");
    ASSERT_EQ(1, m_key.GetValue(u"Name", text));
    EXPECT_EQ(Xe_WString(u"hello"), text);
    Xe_Variant v;
    ASSERT_EQ(1, m_key.GetValue(u"Name", v));
    EXPECT_EQ(XE_VAR_STRING, v.vt);
    EXPECT_EQ(Xe_WString(u"hello"), *v.GetStr());

    // An empty text leaves the target as it was; a missing value fails.
    ASSERT_EQ(1, m_key.SetValue(u"Empty", u""));
    ASSERT_EQ(1, m_key.GetValue(u"Empty", text));
    EXPECT_EQ(Xe_WString(u"hello"), text);
    EXPECT_EQ(0, m_key.GetValue(u"Missing", text));
    EXPECT_EQ(0, m_key.GetValue(u"Missing", v));
}

TEST_F(RegistryTest, NumbersReadFourBytesWhateverTheType) {
    struct Case {
        const WCHAR* text;
        int ok;
        DWORD value;
    } cases[] = {
        {u"ab", 1, (DWORD)'a' | ((DWORD)'b' << 16)}, // two characters: four bytes
        {u"abc", 0, 0},                              // longer than four bytes
        {u"a", 1, (DWORD)'a'},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(1, m_key.SetValue(u"T", c.text));
        DWORD n = 77;
        EXPECT_EQ(c.ok, m_key.GetValue(u"T", n)) << Xe_WString(c.text).GetLength();
        EXPECT_EQ(c.value, n);
    }
    ASSERT_EQ(1, m_key.SetValue(u"N", (DWORD)0x12345678));
    DWORD n = 0;
    ASSERT_EQ(1, m_key.GetValue(u"N", n));
    EXPECT_EQ(0x12345678u, n);
    Xe_WString text;
    EXPECT_EQ(0, m_key.GetValue(u"N", text)); // not a text
    Xe_Variant v;
    ASSERT_EQ(1, m_key.GetValue(u"N", v));
    EXPECT_EQ(XE_VAR_INTEGER, v.vt);
    EXPECT_EQ(0x12345678, v.ToInteger());
}

TEST_F(RegistryTest, BinaryKeepsItsLength) {
    const BYTE bytes[] = {0, 1, 2, 0, 0xFF};
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(m_key, u"B", 0, REG_BINARY, bytes, sizeof bytes));
    Xe_Variant v;
    ASSERT_EQ(1, m_key.GetValue(u"B", v));
    ASSERT_EQ(XE_VAR_BLOB, v.vt);
    ASSERT_EQ((LONG)sizeof bytes, v.GetBinary()->GetLength());
    EXPECT_EQ(0, memcmp(bytes, (const BYTE*)*v.GetBinary(), sizeof bytes));
}

TEST_F(RegistryTest, KeysAreOpenedDeletedSavedAndRestored) {
    ASSERT_EQ(1, m_key.SetValue(u"Keep", u"1"));
    ASSERT_EQ(1, m_key.DeleteValue(u"Keep"));
    EXPECT_EQ(0, m_key.DeleteValue(u"Keep"));

    ASSERT_EQ(1, m_key.SetValue(u"Saved", u"yes"));
    const char* dir = getenv("XDG_DATA_HOME");
    std::u16string file;
    for (const char* p = dir; *p; ++p) file += (char16_t)*p;
    file += u"/g1.hive";
    // Saving refuses a file that exists: the process may have run this case before.
    std::remove((std::string(dir) + "/g1.hive").c_str());
    ASSERT_EQ(1, m_key.SaveKey(file.c_str()));
    ASSERT_EQ(1, m_key.SetValue(u"Saved", u"changed"));
    ASSERT_EQ(1, m_key.RestoreKey(file.c_str(), 0));
    Xe_WString text;
    ASSERT_EQ(1, m_key.GetValue(u"Saved", text));
    EXPECT_EQ(Xe_WString(u"yes"), text);

    CRegistry loaded;
    ASSERT_EQ(1, loaded.LoadKey(CRegistry::currentUser, u"Software\\G1Copy", file.c_str()));
    ASSERT_EQ(1, loaded.OpenKey(CRegistry::currentUser, u"Software\\G1Copy"));
    ASSERT_EQ(1, loaded.GetValue(u"Saved", text));
    loaded.CloseKey();
    EXPECT_EQ(1, loaded.DeleteKey(CRegistry::currentUser, u"Software\\G1Copy"));
    EXPECT_EQ(0, loaded.OpenKey(CRegistry::currentUser, u"Software\\G1Copy"));
    EXPECT_EQ(nullptr, (HKEY)loaded);

    // Closing twice, or with no key, does no harm.
    m_key.CloseKey();
    m_key.CloseKey();
    EXPECT_EQ(0, m_key.SetValue(u"x", u"y"));
}

// ---- the sync event (run under the address sanitizer: each case frees exactly once)

TEST(ThreadSyncEvent, TheWaiterFreesWhenSignalledWhileWaiting) {
    std::atomic<Xe_ThreadSyncEvent*> shared{nullptr};
    std::atomic<bool> woke{false};
    std::thread worker([&] {
        Xe_ThreadSyncEvent* e = Xe_ThreadSyncEvent::Create();
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(1, e->IsLockThreadAlive());
        shared = e;
        e->Lock();
        woke = true;
    });
    while (!shared) std::this_thread::yield();
    Xe_ThreadSyncEvent* const e = shared.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(woke);
    EXPECT_NOT_FREED(e);
    e->SetEvent();
    worker.join();
    EXPECT_TRUE(woke);
    EXPECT_FREED(e);
}

TEST(ThreadSyncEvent, SignallingAfterTheWaiterEndedFreesOnce) {
    Xe_ThreadSyncEvent* e = nullptr;
    std::thread worker([&] { e = Xe_ThreadSyncEvent::Create(); });
    worker.join();
    ASSERT_NE(nullptr, e);
    // The waiter's end gave up its share only: the event lives on for the signal.
    EXPECT_EQ(0, e->IsLockThreadAlive());
    EXPECT_NOT_FREED(e);
    e->SetEvent(); // the last share
    EXPECT_FREED(e);
}

TEST(ThreadSyncEvent, SignalledBeforeTheWaitTheWaiterStillFrees) {
    std::atomic<Xe_ThreadSyncEvent*> shared{nullptr};
    std::atomic<bool> signalled{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        Xe_ThreadSyncEvent* e = Xe_ThreadSyncEvent::Create();
        shared = e;
        while (!signalled) std::this_thread::yield();
        e->Lock(); // already set: returns at once
        returned = true;
    });
    while (!shared) std::this_thread::yield();
    Xe_ThreadSyncEvent* const e = shared.load();
    EXPECT_EQ(1, e->IsLockThreadAlive());
    e->SetEvent();
    // The waiter still holds its share: the signal alone frees nothing.
    EXPECT_NOT_FREED(e);
    signalled = true;
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_FREED(e);
}

} // namespace
