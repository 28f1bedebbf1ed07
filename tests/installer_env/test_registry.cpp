// The PC's registry wrapper over the layer's 8-bit registry calls, and the snapshot
// holder.
#include <cstring>

#include <gtest/gtest.h>

#include "installer/env/Xe_Registry.h"
#include "installer/env/Xe_Tlhelp32.h"
#include "installer_test_util.h"

using namespace installertest;

namespace {

const char* const kKey = "Software\\Pellmora\\Test";

class RegistryWin32 : public testing::Test {
protected:
    void SetUp() override {
        // Every case on an empty user store.
        xeport::RegCloseStores();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(std::string(std::getenv("KESTROVA_REGISTRY")) + suffix);
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kKey, KEY_ALL_ACCESS));
    }
    void TearDown() override { key.Close(); }
    Xe_RegistryWin32 key;
};

TEST_F(RegistryWin32, TextIsWrittenWithoutTerminatorAndReadIntoAZeroedBuffer) {
    ASSERT_TRUE(key.WriteText("Name", "abc"));
    DWORD type = 0;
    std::vector<BYTE> raw;
    ASSERT_EQ(ERROR_SUCCESS,
              RawValue(HKEY_CURRENT_USER, u"Software\\Pellmora\\Test", u"Name", &type, &raw));
    EXPECT_EQ((DWORD)REG_SZ, type);
    EXPECT_EQ(Utf16Bytes(u"abc"), raw); // three characters, no terminator

    char buffer[261];
    std::memset(buffer, 'x', sizeof buffer);
    DWORD size = 260;
    ASSERT_TRUE(key.ReadText("Name", buffer, &size));
    EXPECT_EQ(3u, size);
    EXPECT_STREQ("abc", buffer);
    for (int i = 3; i < 260; ++i) ASSERT_EQ(0, buffer[i]) << i;
    EXPECT_EQ('x', buffer[260]);

    // A missing value: false, an empty buffer and no length.
    size = 260;
    EXPECT_FALSE(key.ReadText("Missing", buffer, &size));
    EXPECT_EQ(0u, size);
    EXPECT_EQ(0, buffer[0]);
}

TEST_F(RegistryWin32, ExistingKindsAreKeptAndOthersRefused) {
    ASSERT_TRUE(key.WriteDword("Number", 7));
    // A number value is no text: the write fails and the value stays.
    EXPECT_FALSE(key.WriteText("Number", "text"));
    DWORD number = 0;
    ASSERT_TRUE(key.ReadDword("Number", &number));
    EXPECT_EQ(7u, number);

    // An expandable text stays expandable when rewritten.
    ASSERT_TRUE(key.SetValue("Path", REG_EXPAND_SZ, "%X%", 3));
    ASSERT_TRUE(key.WriteText("Path", "%Y%\\z"));
    DWORD kind = 0, size = 0;
    ASSERT_TRUE(key.QueryValue("Path", &kind, nullptr, &size));
    EXPECT_EQ((DWORD)REG_EXPAND_SZ, kind);
    EXPECT_EQ(5u, size);

    // Text is no number.
    EXPECT_FALSE(key.WriteDword("Path", 1));
    EXPECT_FALSE(key.ReadDword("Path", &number));
    // Kinds outside the table are refused both ways.
    EXPECT_FALSE(key.SetValue("Q", REG_QWORD, "12345678", 8));
    ASSERT_EQ(ERROR_SUCCESS, SetRaw(HKEY_CURRENT_USER, u"Software\\Pellmora\\Test", u"Q",
                                    REG_QWORD, std::vector<BYTE>(8, 1)));
    EXPECT_FALSE(key.QueryValue("Q", &kind, nullptr, &size));
}

TEST_F(RegistryWin32, NumbersReadInTheirByteOrder) {
    struct Case {
        DWORD type;
        std::vector<BYTE> bytes;
        DWORD expected;
    } cases[] = {
        {REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}, 1},
        {REG_DWORD, {1, 0, 0, 0}, 1},
        {REG_DWORD, {0x08, 0x10, 0xb0, 0x83}, 0x83b01008u},
        // A short value reads as if zero-filled, never past its end.
        {REG_DWORD, {2}, 2},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ERROR_SUCCESS,
                  SetRaw(HKEY_CURRENT_USER, u"Software\\Pellmora\\Test", u"N", c.type, c.bytes));
        DWORD number = 0;
        EXPECT_TRUE(key.ReadDword("N", &number)) << c.type;
        EXPECT_EQ(c.expected, number) << c.type;
    }
    // A big-endian value stays big-endian when written.
    ASSERT_EQ(ERROR_SUCCESS, SetRaw(HKEY_CURRENT_USER, u"Software\\Pellmora\\Test", u"N",
                                    REG_DWORD_BIG_ENDIAN, {0, 0, 0, 0}));
    ASSERT_TRUE(key.WriteDword("N", 0x01020304));
    DWORD type = 0;
    std::vector<BYTE> raw;
    RawValue(HKEY_CURRENT_USER, u"Software\\Pellmora\\Test", u"N", &type, &raw);
    EXPECT_EQ((DWORD)REG_DWORD_BIG_ENDIAN, type);
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3, 4}), raw);
}

TEST_F(RegistryWin32, ReadValueHandsOutTextBlocksOnly) {
    ASSERT_TRUE(key.WriteDword("Number", 5));
    BYTE* block = reinterpret_cast<BYTE*>(1);
    DWORD size = 0;
    EXPECT_FALSE(key.ReadValue("Number", &block, &size));
    EXPECT_EQ(nullptr, block);

    const char list[] = "one\0two\0";
    ASSERT_TRUE(key.SetValue("List", REG_MULTI_SZ, list, sizeof list));
    ASSERT_TRUE(key.ReadValue("List", &block, &size));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(sizeof list, size);
    EXPECT_EQ(0, std::memcmp(block, list, sizeof list));
    Xe_Registry::FreeBlock(block);
}

TEST_F(RegistryWin32, OpeningClosesTheHeldKeyFirst) {
    Xe_RegistryWin32 other;
    ASSERT_TRUE(other.Create(HKEY_CURRENT_USER, "Software\\Pellmora\\Other", KEY_ALL_ACCESS));
    ASSERT_TRUE(other.WriteText("Where", "other"));
    ASSERT_TRUE(other.Open(HKEY_CURRENT_USER, kKey, KEY_READ));
    EXPECT_FALSE(other.WriteText("Where", "test")); // opened for reading only
    ASSERT_TRUE(other.Close());
    EXPECT_TRUE(other.Close()); // nothing held

    // A held key whose close fails: nothing is opened.
    ASSERT_TRUE(other.Open(HKEY_CURRENT_USER, kKey, KEY_READ));
    xeport::RegCloseStores(); // every open handle goes
    EXPECT_FALSE(other.Open(HKEY_CURRENT_USER, "Software\\Pellmora\\Other", KEY_READ));
    EXPECT_EQ(nullptr, other.GetKey());
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, other.GetError());
    // The next open works again.
    EXPECT_TRUE(other.Open(HKEY_CURRENT_USER, "Software\\Pellmora\\Other", KEY_READ));
    // The fixture's key went with the stores too: its first open fails, forgetting it.
    EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, kKey, KEY_ALL_ACCESS));
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kKey, KEY_ALL_ACCESS));
}

TEST_F(RegistryWin32, SubKeysAreMadeWithFullAccess) {
    Xe_RegistryWin32 sub;
    ASSERT_TRUE(sub.CreateSub(&key, "Child", KEY_READ));
    EXPECT_TRUE(sub.WriteText("Written", "yes")); // read was asked for, full access given
    Xe_RegistryWin32 again;
    ASSERT_TRUE(again.OpenSub(&key, "Child", KEY_READ));
    char buffer[8] = {};
    DWORD size = 7;
    EXPECT_TRUE(again.ReadText("Written", buffer, &size));
    EXPECT_STREQ("yes", buffer);

    Xe_RegistryWin32 none;
    EXPECT_FALSE(sub.CreateSub(nullptr, "X", KEY_READ));
    EXPECT_FALSE(sub.OpenSub(&none, "X", KEY_READ)); // holds no key
    EXPECT_FALSE(none.Create(nullptr, "X", KEY_ALL_ACCESS));
    EXPECT_FALSE(none.OpenSub(&key, "Missing", KEY_READ));
    EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, none.GetError());
    // Without a key nothing is read or written.
    EXPECT_FALSE(none.WriteText("X", "y"));
    DWORD kind = 0, length = 0;
    EXPECT_FALSE(none.QueryValue("X", &kind, nullptr, &length));
}

TEST_F(RegistryWin32, TextsConvertInTheProcessCodePage) {
    // "é" is one byte in code page 1252 and two bytes of UTF-16 in the store.
    ASSERT_TRUE(key.WriteText("Accent", "caf\xE9"));
    DWORD type = 0;
    std::vector<BYTE> raw;
    RawValue(HKEY_CURRENT_USER, u"Software\\Pellmora\\Test", u"Accent", &type, &raw);
    EXPECT_EQ(Utf16Bytes(u"caf\u00E9"), raw);
    char buffer[16] = {};
    DWORD size = 15;
    ASSERT_TRUE(key.ReadText("Accent", buffer, &size));
    EXPECT_EQ(4u, size);
    EXPECT_STREQ("caf\xE9", buffer);
}

TEST(Tlhelp32, EntriesNeedASnapshotAndAnEntry) {
    Xe_Tlhelp32 snapshot;
    EXPECT_FALSE(snapshot.FirstProcess(nullptr));
    EXPECT_FALSE(snapshot.IsOpen());
    PROCESSENTRY32 entry;
    EXPECT_FALSE(snapshot.FirstProcess(&entry)); // no snapshot held
    EXPECT_TRUE(snapshot.Close());
    ASSERT_TRUE(snapshot.CreateSnapshot(TH32CS_SNAPPROCESS, 0));
    EXPECT_FALSE(snapshot.FirstProcess(nullptr));
    ASSERT_TRUE(snapshot.FirstProcess(&entry));
    EXPECT_EQ(sizeof entry, entry.dwSize);
    bool self = false;
    do self = self || entry.th32ProcessID == (DWORD)getpid();
    while (snapshot.NextProcess(&entry));
    EXPECT_TRUE(self);
    EXPECT_TRUE(snapshot.Close());
    EXPECT_FALSE(snapshot.IsOpen());
}

} // namespace
