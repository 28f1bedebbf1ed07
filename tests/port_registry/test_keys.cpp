/*
 * Checks the wide registry calls on keys and values: listing order, buffer counts, deletion,
 * creation, and the merged view under HKEY_CLASSES_ROOT. The tests build small trees with the
 * fixture's helpers in fresh stores, then read them back as name lists, sizes and error codes.
 * Several handles to one key are often held at once, to see what one of them reports after a
 * change made through another. The class tests prepare the machine store first, close the stores
 * and then add the user's half, so each test starts with one class in both halves and one in the
 * machine's alone.
 */
#include <xeport/clock.h>

#include "reg_test_util.h"

using namespace regtest;

namespace {

using KeysTest = RegistryTest;

TEST_F(KeysTest, SubkeysInAlphabeticalOrderValuesInCreationOrder) {
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Order");
    // Compared upper-cased, code unit by code unit: "_" (0x5F) sorts after the
    // letters and "aB" before "a_b", as Windows lists them.
    for (const char16_t* n : {u"beta", u"_under", u"Alpha", u"gamma", u"ALPHA2", u"a_b", u"aB"})
        RegCloseKey(Create(h, n));
    // Upper-cased, "ALPHA" is a prefix of "ALPHA2" and so comes before it. Raw code units would
    // give another list: "ALPHA2" would come first and "_under" ahead of the lower-case names. The
    // names are returned in the spelling they were created with.
    const std::vector<std::u16string> keys = {u"aB",   u"Alpha", u"ALPHA2", u"a_b",
                                              u"beta", u"gamma", u"_under"};
    EXPECT_EQ(SubkeyNames(h), keys);

    for (const char16_t* n : {u"z", u"a", u"m"})
        ASSERT_EQ(SetSz(h, n, n), ERROR_SUCCESS);
    // "A" and "a" name the same value, so this replaces the data without adding an entry, and the
    // list below still shows the first spelling.
    ASSERT_EQ(SetSz(h, u"A", u"again"), ERROR_SUCCESS); // keeps its place
    EXPECT_EQ(ValueNames(h), (std::vector<std::u16string>{u"z", u"a", u"m"}));
    ASSERT_EQ(RegDeleteValueW(h, u"a"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(h, u"a"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(SetSz(h, u"a", u"new"), ERROR_SUCCESS); // a new value goes last
    EXPECT_EQ(ValueNames(h), (std::vector<std::u16string>{u"z", u"m", u"a"}));

    // Name buffers are counted in characters including the terminator.
    char16_t name[8];
    // Index 1 is "Alpha" in the sorted list: five characters and a terminator, so a count of 5 is
    // one short.
    DWORD cch = 5; // "Alpha" needs 6
    EXPECT_EQ(RegEnumKeyExW(h, 1, name, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    cch = 6;
    EXPECT_EQ(RegEnumKeyExW(h, 1, name, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // On success the count leaves the terminator out, though the count passed in had to include
    // it.
    EXPECT_EQ(cch, 5u);
    EXPECT_EQ(std::u16string(name), u"Alpha");
    cch = 8;
    // Seven subkeys have the indexes 0 to 6, so 7 is the first one past the end.
    EXPECT_EQ(RegEnumKeyExW(h, 7, name, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);

    // Value data through enumeration follows the query rules.
    DWORD type = 0, cb = 2;
    BYTE data[2];
    cch = 8;
    // Index 2 is now "a", re-created with the text "new". Its data takes (3 + 1) * 2 = 8 bytes
    // against the 2 offered, and the size comes back as the 8 needed, while the name buffer is
    // large enough.
    EXPECT_EQ(RegEnumValueW(h, 2, name, &cch, nullptr, &type, data, &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, Sz(u"new").size());

    DWORD subkeys = 0, maxKey = 0, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, &subkeys, &maxKey, nullptr, &values,
                               &maxName, &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 7u);
    // Name lengths are in characters without the terminator, while the longest data below is in
    // bytes with it: 8 for "new" against 4 for the one-letter texts.
    EXPECT_EQ(maxKey, 6u); // "ALPHA2", "_under"
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(maxName, 1u);
    EXPECT_EQ(maxData, Sz(u"new").size());
    RegCloseKey(h);
}

TEST_F(KeysTest, DeletingKeysAndSubtrees) {
    HKEY root = Create(HKEY_CURRENT_USER, u"Software\\Tree");
    // One call makes the missing parents "a" and "a\b" as well, which the steps below rely on.
    HKEY deep = Create(root, u"a\\b\\c");
    ASSERT_EQ(SetSz(deep, u"leaf", u"1"), ERROR_SUCCESS);
    HKEY b = nullptr;
    ASSERT_EQ(Open(root, u"a\\b", KEY_ALL_ACCESS, &b), ERROR_SUCCESS);
    ASSERT_EQ(SetSz(b, u"mid", u"2"), ERROR_SUCCESS);

    // A key with subkeys is not deleted on its own.
    EXPECT_EQ(RegDeleteKeyW(root, u"a"), ERROR_ACCESS_DENIED);
    // The key goes although a handle to it is still open. That handle then reports
    // ERROR_KEY_DELETED, whereas a lookup by path reports that nothing was found.
    EXPECT_EQ(RegDeleteKeyW(root, u"a\\b\\c"), ERROR_SUCCESS);
    EXPECT_EQ(SetSz(deep, u"leaf", u"again"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyW(root, u"a\\b\\c"), ERROR_FILE_NOT_FOUND);

    // The handle b still works, because only its child "c" was deleted. The new children give the
    // tree deletion below more than one level to remove.
    RegCloseKey(Create(b, u"c2\\d"));
    ASSERT_EQ(RegDeleteTreeW(root, u"A"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(Open(root, u"a", KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    DWORD cb = 0;
    // The value was there before the tree was deleted, so the error has to come from the state of
    // the key and not from a missing value.
    EXPECT_EQ(RegQueryValueExW(b, u"mid", nullptr, nullptr, nullptr, &cb), ERROR_KEY_DELETED);

    // Made again under the same names, nothing of the old tree comes back.
    HKEY again = Create(root, u"a\\b");
    // Starting at 9 keeps the zeros expected below from being met by a call that leaves the counts
    // untouched.
    DWORD subkeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKeyW(again, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                               &values, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_EQ(values, 0u);
    // The old handle stays dead even though a key exists at its path again: a handle belongs to
    // the key it was opened on, not to the name.
    EXPECT_EQ(RegQueryValueExW(b, u"mid", nullptr, nullptr, nullptr, &cb), ERROR_KEY_DELETED);

    // A null subkey empties the key and keeps it; an empty one deletes the key itself.
    ASSERT_EQ(SetSz(root, u"top", u"t"), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTreeW(root, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(SubkeyNames(root).empty());
    EXPECT_TRUE(ValueNames(root).empty());
    // This works because the tree deletion above left the key without subkeys; with some it would
    // be refused as "a" was.
    EXPECT_EQ(RegDeleteKeyW(root, u""), ERROR_SUCCESS);
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Tree", KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    // An empty path names the key behind the handle, here a predefined root, and that can't be
    // deleted.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
    // Closing must succeed for handles whose keys are gone too, so callers can release them as
    // usual.
    for (HKEY k : {root, deep, b, again})
        EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

TEST_F(KeysTest, CreateTellsNewFromExistingAndKeepsClassAndTime) {
    // 2024-01-02 03:04:05 UTC.
    xeport::ClockPin(1000, 1704164645000);
    HKEY h = nullptr;
    DWORD disp = 0;
    char16_t cls[] = u"KvClass";
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Made", 0, cls, 0, KEY_ALL_ACCESS,
                              nullptr, &h, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, (DWORD)REG_CREATED_NEW_KEY);
    HKEY h2 = nullptr;
    // The path differs in case and no class is given: the call must find the same key and leave
    // its class alone, which the query through h2 then confirms.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"software\\made", 0, nullptr, 0, KEY_READ,
                              nullptr, &h2, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, (DWORD)REG_OPENED_EXISTING_KEY);

    char16_t buf[16];
    DWORD cch = 16;
    FILETIME ft{};
    ASSERT_EQ(RegQueryInfoKeyW(h2, buf, &cch, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, &ft),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(buf, cch), u"KvClass");
    // A FILETIME counts steps of 100 ns since 1601. The Unix time is shifted by the 11644473600000
    // ms between 1601 and 1970, then multiplied by the 10000 steps in a millisecond.
    const uint64_t expected = (1704164645000ull + 11644473600000ull) * 10000ull;
    EXPECT_EQ(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime, expected);
    // "KvClass" has 7 characters and needs room for 8, so 3 is too small. The count reported back
    // is the length without the terminator, 7.
    cch = 3;
    EXPECT_EQ(RegQueryInfoKeyW(h2, buf, &cch, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    EXPECT_EQ(cch, 7u);

    // A write moves the key's time.
    xeport::ClockAdvance(60000);
    ASSERT_EQ(SetSz(h, u"V", u"v"), ERROR_SUCCESS);
    ASSERT_EQ(RegQueryInfoKeyW(h2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, &ft),
              ERROR_SUCCESS);
    EXPECT_EQ(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime, expected + 600000000ull);
    // TearDown doesn't undo the pin, so the test releases it itself for the tests that follow.
    xeport::ClockUnpin();
    RegCloseKey(h);
    RegCloseKey(h2);
}

// HKCR is the user's Software\Classes over the machine's.
class ClassesTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        HKEY root = nullptr;
        // The machine's half is written through this setup root, as the programs' own route to it
        // through HKEY_CLASSES_ROOT writes to the user's half.
        ASSERT_EQ(xeport::RegOpenMachineRootForSetup(&root), ERROR_SUCCESS);
        HKEY a = Create(root, u"Software\\Classes\\CLSID\\{A}\\InprocServer32");
        HKEY b = Create(root, u"Software\\Classes\\CLSID\\{B}\\InprocServer32");
        ASSERT_EQ(SetSz(a, nullptr, u"machine-a.so"), ERROR_SUCCESS);
        ASSERT_EQ(SetSz(a, u"ThreadingModel", u"Both"), ERROR_SUCCESS);
        ASSERT_EQ(SetSz(b, nullptr, u"machine-b.so"), ERROR_SUCCESS);
        for (HKEY k : {a, b, root})
            RegCloseKey(k);
        // From here on the machine store is what an installed program sees.
        xeport::RegCloseStores();
        // The path is spelled with other capitals than the machine's on purpose: the two halves
        // must be matched without regard to case.
        HKEY u = Create(HKEY_CURRENT_USER, u"SoftWare\\Classes\\CLSID\\{a}\\InprocServer32");
        ASSERT_EQ(SetSz(u, nullptr, u"user-a.so"), ERROR_SUCCESS);
        RegCloseKey(u);
    }
};

TEST_F(ClassesTest, ReadsTheUsersKeyFirstThenTheMachines) {
    HKEY a = nullptr, b = nullptr;
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID\\{A}\\InprocServer32", KEY_READ, &a), ERROR_SUCCESS);
    EXPECT_EQ(GetText(a, nullptr), u"user-a.so");
    EXPECT_EQ(GetText(a, u"ThreadingModel"), u"Both"); // only the machine has it
    // Both halves have a default value, yet it is listed once, and the machine's extra value
    // follows the user's.
    EXPECT_EQ(ValueNames(a), (std::vector<std::u16string>{u"", u"ThreadingModel"}));
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID\\{B}\\InprocServer32", KEY_READ, &b), ERROR_SUCCESS);
    EXPECT_EQ(GetText(b, nullptr), u"machine-b.so");

    HKEY clsid = nullptr;
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID", KEY_READ, &clsid), ERROR_SUCCESS);
    // "{A}" and "{a}" merge into one entry in the user's spelling, and the machine's "{B}" is
    // sorted in with it.
    EXPECT_EQ(SubkeyNames(clsid), (std::vector<std::u16string>{u"{a}", u"{B}"}));
    DWORD subkeys = 0;
    ASSERT_EQ(RegQueryInfoKeyW(clsid, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // The count is that of the merged list; adding the two halves up would give 3.
    EXPECT_EQ(subkeys, 2u);

    // The machine's half alone through HKEY_LOCAL_MACHINE.
    HKEY m = nullptr;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software\\Classes\\CLSID\\{A}\\InprocServer32", KEY_READ,
                   &m),
              ERROR_SUCCESS);
    EXPECT_EQ(GetText(m, nullptr), u"machine-a.so");
    for (HKEY k : {a, b, clsid, m})
        RegCloseKey(k);
}

TEST_F(ClassesTest, WritesGoToTheUsersHalf) {
    HKEY b = nullptr;
    // Only the machine has {B}: it cannot be opened for writing.
    EXPECT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID\\{B}", KEY_ALL_ACCESS, &b), ERROR_ACCESS_DENIED);
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID\\{B}", KEY_READ, &b), ERROR_SUCCESS);
    // The user has nothing under "{B}", so there is nothing this deletion may remove, and it is
    // refused instead of reporting success.
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID\\{B}"), ERROR_ACCESS_DENIED);
    RegCloseKey(b);

    // Registering a class per user through HKCR lands under HKCU\Software\Classes.
    HKEY c = Create(HKEY_CLASSES_ROOT, u"CLSID\\{C}\\InprocServer32");
    ASSERT_EQ(SetSz(c, nullptr, u"user-c.so"), ERROR_SUCCESS);
    RegCloseKey(c);
    HKEY u = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Classes\\CLSID\\{C}\\InprocServer32", KEY_READ, &u),
              ERROR_SUCCESS);
    EXPECT_EQ(GetText(u, nullptr), u"user-c.so");
    RegCloseKey(u);

    // Creating a machine key with write rights makes the user's own copy of it.
    HKEY b2 = Create(HKEY_CLASSES_ROOT, u"CLSID\\{B}\\InprocServer32");
    ASSERT_EQ(SetSz(b2, nullptr, u"user-b.so"), ERROR_SUCCESS);
    RegCloseKey(b2);
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID\\{B}\\InprocServer32", KEY_READ, &b), ERROR_SUCCESS);
    // The user's default value now covers the machine's, though the key was opened for reading
    // through the merged path.
    EXPECT_EQ(GetText(b, nullptr), u"user-b.so");
    RegCloseKey(b);

    // A machine value shows through the user's key but cannot be deleted there.
    HKEY a = nullptr;
    // This open with full rights succeeds, unlike that of "{B}", because the user has a key of
    // their own here.
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID\\{A}\\InprocServer32", KEY_ALL_ACCESS, &a),
              ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(a, u"ThreadingModel"), ERROR_ACCESS_DENIED);
    RegCloseKey(a);

    // Deleting the user's half uncovers the machine's again.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID\\{A}"), ERROR_SUCCESS);
    // The path still opens after the deletion, since reading falls back to the machine's key,
    // which the deletion didn't touch.
    ASSERT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID\\{A}\\InprocServer32", KEY_READ, &a), ERROR_SUCCESS);
    EXPECT_EQ(GetText(a, nullptr), u"machine-a.so");
    RegCloseKey(a);
    // With the user's half gone, "{A}" is in the same position as "{B}" at the start: a single
    // write right is enough for the open to be refused.
    EXPECT_EQ(Open(HKEY_CLASSES_ROOT, u"CLSID\\{A}", KEY_SET_VALUE, &a), ERROR_ACCESS_DENIED);
}

} // namespace
