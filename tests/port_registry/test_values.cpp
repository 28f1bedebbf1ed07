/*
 * Checks values, key paths, handles and access masks through the Windows registry calls. The tests
 * create keys under the current user, write through one handle and read through another, sometimes
 * after closing the stores so that the answer must come from disk. Sizes count bytes of UTF-16
 * text, names match without regard to case, and the rights asked for at opening decide what a
 * handle may do later. Since the size argument is both capacity and result, it is set anew before
 * each read into a buffer.
 */
#include "reg_test_util.h"

using namespace regtest;

namespace {

using ValuesTest = RegistryTest;

// One value as it is written and as it must come back, byte for byte, with its type.
struct TypedValue {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
};

TEST_F(ValuesTest, EveryTypeRoundTripsThroughTheDisk) {
    // Zeros at the start, middle and end, and bytes above 0x7F, would show up any handling of the
    // blob as text.
    const std::vector<BYTE> binary = {0, 1, 2, 0, 0xFF, 0x80, 0};
    const TypedValue values[] = {
        {u"Text", REG_SZ, Sz(u"Grüße, 世界")},
        // What CRegistry::SetValue writes: the characters without a terminator.
        {u"Unterminated", REG_SZ, Sz(u"abc", false)},
        {u"Path", REG_EXPAND_SZ, Sz(u"%USERAPP%\\cache")},
        {u"Retry", REG_DWORD, Dword(0x83b01008u)},
        {u"Blob", REG_BINARY, binary},
        {u"EmptyBlob", REG_BINARY, {}},
        {u"EmptyText", REG_SZ, Sz(u"")},
        {u"", REG_SZ, Sz(u"default value")},
    };
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Pellmora\\kestrova330U\\Demo");
    for (const auto& v : values)
        ASSERT_EQ(Set(h, v.name, v.type, v.data), ERROR_SUCCESS) << (int)v.type;
    // The handle is closed before the stores are, and a new one is opened afterwards for reading.
    RegCloseKey(h);

    // A fresh start reads everything back from the database file.
    xeport::RegCloseStores();
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Pellmora\\kestrova330U\\Demo", KEY_READ, &h),
              ERROR_SUCCESS);
    for (const auto& v : values) {
        // Starts as a type that none of the values has, so a match must have been written by the
        // call.
        DWORD type = 0xDEAD;
        std::vector<BYTE> data;
        ASSERT_EQ(Get(h, v.name, &type, &data), ERROR_SUCCESS);
        EXPECT_EQ(type, v.type);
        EXPECT_EQ(data, v.data);
    }
    // The default value is also reached with a null name.
    DWORD cb = 0;
    EXPECT_EQ(RegQueryValueExW(h, nullptr, nullptr, nullptr, nullptr, &cb), ERROR_SUCCESS);
    // 13 characters and the terminator, 14 units of two bytes: 28.
    EXPECT_EQ(cb, Sz(u"default value").size());
    RegCloseKey(h);
}

// Follows the usual two-step use: ask for the size with a null buffer, then read into a buffer of
// that size. Each outcome, too small, exact and roomy, also fixes what the size argument holds
// afterwards.
TEST_F(ValuesTest, QuerySizeThenReadLikeWindows) {
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Sizes");
    ASSERT_EQ(SetSz(h, u"Name", u"kestrova"), ERROR_SUCCESS); // 18 bytes with terminator

    DWORD type = 0, cb = 0;
    // With no buffer the call succeeds and reports the size, whatever cb held before: 8 characters
    // and a terminator make 9 units, 18 bytes.
    ASSERT_EQ(RegQueryValueExW(h, u"Name", nullptr, &type, nullptr, &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    EXPECT_EQ(cb, 18u);

    BYTE small[8];
    std::memset(small, 0x5A, sizeof small);
    cb = sizeof small;
    type = 0;
    // Even when the data does not fit, the type and the full size are reported, so a caller can
    // allocate 18 bytes and try again.
    EXPECT_EQ(RegQueryValueExW(h, u"Name", nullptr, &type, small, &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, 18u);
    EXPECT_EQ(type, (DWORD)REG_SZ);

    BYTE exact[18];
    cb = sizeof exact;
    EXPECT_EQ(RegQueryValueExW(h, u"Name", nullptr, nullptr, exact, &cb), ERROR_SUCCESS);
    EXPECT_EQ(cb, 18u);
    EXPECT_EQ(std::memcmp(exact, Sz(u"kestrova").data(), 18), 0);

    // A string stored without terminator is read back with one when there is room,
    // and the size still counts only the stored bytes.
    ASSERT_EQ(Set(h, u"Raw", REG_SZ, Sz(u"ab", false)), ERROR_SUCCESS);
    BYTE roomy[16];
    // The filler is not zero, so the zeros found at bytes 4 and 5 must have been written by the
    // query.
    std::memset(roomy, 0x5A, sizeof roomy);
    cb = sizeof roomy;
    EXPECT_EQ(RegQueryValueExW(h, u"Raw", nullptr, nullptr, roomy, &cb), ERROR_SUCCESS);
    EXPECT_EQ(cb, 4u);
    EXPECT_EQ(roomy[4], 0);
    EXPECT_EQ(roomy[5], 0);

    // Four bytes of text read as a number, as CRegistry::GetValue(name, DWORD&) does;
    // anything longer does not fit.
    DWORD number = 0;
    // Exactly the stored size, so there is no room for the added terminator, and the read still
    // succeeds. The bytes 61 00 62 00 taken as a little-endian number give 0x00620061.
    cb = 4;
    EXPECT_EQ(RegQueryValueExW(h, u"Raw", nullptr, nullptr, (LPBYTE)&number, &cb), ERROR_SUCCESS);
    EXPECT_EQ(number, 0x00620061u);
    // The size was overwritten by the previous call and has to state the capacity again. The 18
    // bytes of Name do not fit in 4.
    cb = 4;
    EXPECT_EQ(RegQueryValueExW(h, u"Name", nullptr, nullptr, (LPBYTE)&number, &cb),
              ERROR_MORE_DATA);

    // Data without a size to hold it is refused, as is the reserved argument.
    DWORD reserved = 0;
    EXPECT_EQ(RegQueryValueExW(h, u"Name", nullptr, nullptr, exact, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(h, u"Name", &reserved, nullptr, nullptr, &cb),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(h, u"Missing", nullptr, nullptr, nullptr, &cb),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(h);
}

TEST_F(ValuesTest, NamesCompareWithoutRegardToCase) {
    // The control module writes "Timeout"; the platform start reads "TimeOut".
    HKEY w = Create(HKEY_CURRENT_USER, u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings");
    ASSERT_EQ(Set(w, u"Timeout", REG_DWORD, Dword(30)), ERROR_SUCCESS);
    RegCloseKey(w);

    HKEY r = nullptr;
    // Every component differs in case from the created path, and the doubled separator before the
    // last one counts as one.
    ASSERT_EQ(Open(HKEY_CURRENT_USER,
                   u"software\\appdatalow\\SOFTWARE\\pellmora\\KESTROVA330U\\\\settings", KEY_READ,
                   &r),
              ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Get(r, u"TimeOut", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, Dword(30));

    // Rewriting under another case changes the value, not its name.
    HKEY w2 = Create(HKEY_CURRENT_USER, u"Software\\AppDataLow\\Software\\Pellmora\\kestrova330U\\SETTINGS");
    ASSERT_EQ(Set(w2, u"TIMEOUT", REG_DWORD, Dword(60)), ERROR_SUCCESS);
    // A single name in its first spelling shows that the second write found the existing value and
    // did not add another beside it.
    EXPECT_EQ(ValueNames(r), std::vector<std::u16string>{u"Timeout"});
    ASSERT_EQ(Get(r, u"timeout", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, Dword(60));

    // Unicode simple case folding, not only ASCII.
    ASSERT_EQ(SetSz(w2, u"ΣΟΦΙΑ", u"greek"), ERROR_SUCCESS);
    // The Kelvin sign U+212A folds to a plain k. The escape takes exactly four hex digits, so the
    // e after it belongs to the text.
    ASSERT_EQ(SetSz(w2, u"\u212Aelvin", u"kelvin sign"), ERROR_SUCCESS);
    EXPECT_EQ(GetText(r, u"σοφια"), u"greek");
    EXPECT_EQ(GetText(r, u"KELVIN"), u"kelvin sign");
    HKEY k = Create(w2, u"ÄRGER");
    RegCloseKey(k);
    // Created through one handle and found through the other: both opened the same key under
    // different spellings, and key names fold like value names.
    EXPECT_EQ(Open(r, u"ärger", KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
    RegCloseKey(w2);
    RegCloseKey(r);
}

// Forward slashes separate like backslashes, and empty components are dropped wherever they stand:
// at the start, at the end or between two separators.
TEST_F(ValuesTest, SeparatorsAndEmptyComponents) {
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Sep\\Inner");
    ASSERT_EQ(SetSz(h, u"V", u"here"), ERROR_SUCCESS);
    RegCloseKey(h);
    const char16_t* paths[] = {u"Software\\Sep\\Inner", u"Software\\\\Sep\\Inner",
                               u"Software/Sep/Inner", u"\\Software\\Sep\\Inner\\",
                               u"Software//Sep\\/Inner"};
    for (const char16_t* p : paths) {
        HKEY k = nullptr;
        ASSERT_EQ(Open(HKEY_CURRENT_USER, p, KEY_READ, &k), ERROR_SUCCESS);
        EXPECT_EQ(GetText(k, u"V"), u"here");
        RegCloseKey(k);
    }
    // The settings key text ends with a separator and "\\Settings" is appended to it.
    HKEY k = Create(HKEY_CURRENT_USER, u"Software\\Sep\\" u"\\Settings");
    RegCloseKey(k);
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Sep\\Settings", KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
}

TEST_F(ValuesTest, BadArgumentsAndHandles) {
    HKEY h = nullptr;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"No\\Such\\Key", KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    // A failed open leaves no handle behind.
    EXPECT_EQ(h, nullptr);

    // A Windows key name holds at most 255 characters, so this is the shortest one that is too
    // long.
    const std::u16string longName(256, u'x');
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h, nullptr),
              ERROR_INVALID_PARAMETER);
    // A volatile key is refused instead of being quietly created as a lasting one.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Volatile", 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_INVALID_PARAMETER);

    h = Create(HKEY_CURRENT_USER, u"Software\\Handles");
    // A null pointer with a size of 4 is reported as an error, not read through.
    EXPECT_EQ(RegSetValueExW(h, u"Null", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    ASSERT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    DWORD cb = 0;
    EXPECT_EQ(RegQueryValueExW(h, u"x", nullptr, nullptr, nullptr, &cb), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(uintptr_t(0x1234))), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    // Closing a predefined root succeeds and has no effect on it: the next Create uses it again.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

    // A handle closed and its slot reused does not reach the new key.
    HKEY other = Create(HKEY_CURRENT_USER, u"Software\\Other");
    // The new handle has to differ from the closed one, or the stale h would write into
    // Software\Other.
    EXPECT_NE(other, h);
    EXPECT_EQ(RegSetValueExW(h, u"x", 0, REG_DWORD, Dword(1).data(), 4), ERROR_INVALID_HANDLE);
    RegCloseKey(other);
}

TEST_F(ValuesTest, AccessMasksAreHonoured) {
    HKEY setup = Create(HKEY_CURRENT_USER, u"Software\\Masks\\Child");
    ASSERT_EQ(SetSz(setup, u"V", u"v"), ERROR_SUCCESS);
    RegCloseKey(setup);

    HKEY ro = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Masks", KEY_READ, &ro), ERROR_SUCCESS);
    // The key belongs to the user and is writable; what denies the change is the KEY_READ mask
    // this handle was opened with.
    EXPECT_EQ(SetSz(ro, u"V", u"w"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(ro, u"V"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(ro, u"Child"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExW(ro, u"New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    // Opening what exists needs no right to create.
    DWORD disp = 0;
    EXPECT_EQ(RegCreateKeyExW(ro, u"Child", 0, nullptr, 0, KEY_READ, nullptr, &sub, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, (DWORD)REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(GetText(sub, u"V"), u"v");
    RegCloseKey(sub);
    EXPECT_EQ(SubkeyNames(ro), std::vector<std::u16string>{u"Child"});
    RegCloseKey(ro);

    HKEY wo = nullptr;
    // The opposite case: with only the right to set values, writing works while reading and
    // listing are denied.
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Masks\\Child", KEY_SET_VALUE, &wo),
              ERROR_SUCCESS);
    EXPECT_EQ(SetSz(wo, u"V", u"written"), ERROR_SUCCESS);
    DWORD cb = 0;
    EXPECT_EQ(RegQueryValueExW(wo, u"V", nullptr, nullptr, nullptr, &cb), ERROR_ACCESS_DENIED);
    char16_t name[32];
    DWORD cch = 32;
    EXPECT_EQ(RegEnumKeyExW(wo, 0, name, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_ACCESS_DENIED);
    RegCloseKey(wo);

    // Machine keys read, never write: a full-access open fails as it does for a
    // user without administrator rights.
    HKEY m = nullptr;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"", KEY_ALL_ACCESS, &m), ERROR_ACCESS_DENIED);
    EXPECT_EQ(m, nullptr);
    // Asking for whatever is allowed succeeds where full access failed, but the handle obtained
    // still cannot write.
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"", MAXIMUM_ALLOWED, &m), ERROR_SUCCESS);
    EXPECT_EQ(SetSz(m, u"V", u"x"), ERROR_ACCESS_DENIED);
    RegCloseKey(m);
    EXPECT_EQ(SetSz(HKEY_LOCAL_MACHINE, u"V", u"x"), ERROR_ACCESS_DENIED);
    // Asking only for KEY_READ does not help, because the key does not exist and creating it would
    // be a write.
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\New", 0, nullptr, 0, KEY_READ,
                              nullptr, &m, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software"), ERROR_ACCESS_DENIED);
}

} // namespace
