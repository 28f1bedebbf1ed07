/*
 * Checks that a subtree saved to a file comes back whole through restore and load, and that
 * damaged or malformed files are refused without touching the target. FileBuilder assembles files
 * by hand, so the reader is also tested on input the registry's own writer wouldn't produce.
 * SavedTest names the files after the test's user store and deletes them at the end. The refusal
 * tests first take a dump of the target, then feed it one bad file after another and compare the
 * dump at the end.
 */
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include <zlib.h>

#include "reg_test_util.h"

using namespace regtest;

namespace {

// Builds saved-subtree files byte by byte, independently of the writer.
struct FileBuilder {
    // Open to the tests, so that a case can patch single bytes before the checksum is added; the
    // newer version is made by changing byte 8.
    std::string out;

    // The header takes 16 bytes: the 8-character mark, the version at offset 8 and a 32-bit zero.
    // Numbers are written low byte first whatever the host's byte order, so 1 becomes 01 00 00 00.
    FileBuilder() {
        out = "KvRegKey";
        U32(1);
        U32(0);
    }
    FileBuilder& U16(uint16_t v) {
        out += (char)(v & 0xFF);
        out += (char)(v >> 8);
        return *this;
    }
    FileBuilder& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += (char)(v >> (8 * i));
        return *this;
    }
    FileBuilder& U64(uint64_t v) {
        U32((uint32_t)v);
        return U32((uint32_t)(v >> 32));
    }
    // The length counts UTF-16 units, not bytes, and no terminator follows: "v" becomes 01 00 76
    // 00. The count has 16 bits, so a text may have at most 65535 units.
    FileBuilder& Text(const std::u16string& s) {
        U16((uint16_t)s.size());
        for (char16_t c : s)
            U16(c);
        return *this;
    }
    // A key's header up to its value count.
    FileBuilder& Key(const std::u16string& name, uint32_t values) {
        // After the name come an empty class, a 64-bit zero and the number of values. The caller
        // must then add that many values, the number of subkeys as a U32, and each subkey in the
        // same form; nothing here checks the counts, which lets the tests write wrong ones.
        return Text(name).Text(u"").U64(0).U32(values);
    }
    FileBuilder& Value(const std::u16string& name, DWORD type, const std::string& data) {
        // The size is taken from the data and is in bytes, so a case that needs a false size
        // writes these fields one by one instead.
        Text(name).U32(type).U32((uint32_t)data.size());
        out += data;
        return *this;
    }
    std::string Finish() const {
        std::string f = out;
        // The checksum covers everything before it and goes last, low byte first. With it correct,
        // a faulty file can't be refused for its checksum, so the reader's structural checks are
        // what the test reaches. The builder itself isn't changed.
        const uint32_t crc = (uint32_t)crc32(0, reinterpret_cast<const Bytef*>(f.data()), (uInt)f.size());
        for (int i = 0; i < 4; ++i)
            f += (char)(crc >> (8 * i));
        return f;
    }
};

class SavedTest : public RegistryTest {
protected:
    // Makes up a name and notes it for TearDown, but creates no file, so it serves for files the
    // registry is to write and for one that must be missing.
    std::u16string File(const std::string& name) {
        const std::string p = userDb + "." + name;
        paths.push_back(p);
        return std::u16string(p.begin(), p.end());
    }
    void Write(const std::u16string& file, const std::string& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of the statement,
        // before a registry call reads the file.
        std::ofstream(std::string(file.begin(), file.end()), std::ios::binary | std::ios::trunc)
            << bytes;
    }
    static std::string Read(const std::u16string& file) {
        std::ifstream in(std::string(file.begin(), file.end()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void TearDown() override {
        // Some noted files may never have been written; unlink then just fails, and its result
        // isn't used.
        for (const auto& p : paths)
            unlink(p.c_str());
        RegistryTest::TearDown();
    }

    // A small tree with every type, nesting and a class.
    HKEY MakeSample(const char16_t* path) {
        HKEY h = Create(HKEY_CURRENT_USER, path);
        EXPECT_EQ(SetSz(h, nullptr, u"root default"), ERROR_SUCCESS);
        EXPECT_EQ(Set(h, u"Count", REG_DWORD, Dword(7)), ERROR_SUCCESS);
        EXPECT_EQ(Set(h, u"Bytes", REG_BINARY, {0, 1, 0xFE}), ERROR_SUCCESS);
        HKEY sub = nullptr;
        // An array and not a literal, because the class parameter points to characters that aren't
        // const.
        char16_t cls[] = u"Cls";
        EXPECT_EQ(RegCreateKeyExW(h, u"Sub\\Deeper", 0, cls, 0, KEY_ALL_ACCESS, nullptr, &sub,
                                  nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(Set(sub, u"Expand", REG_EXPAND_SZ, Sz(u"%TEMP%\\x")), ERROR_SUCCESS);
        RegCloseKey(sub);
        RegCloseKey(Create(h, u"Empty"));
        // The caller gets the open handle and has to close it; the two subkeys are closed here.
        return h;
    }

    std::vector<std::string> paths;
};

TEST_F(SavedTest, SaveRestoreAndLoadGiveBackTheSubtree) {
    HKEY src = MakeSample(u"Software\\Source");
    // The dump leaves out the name of the key it starts from, so trees under Source, Target and
    // Loaded can be compared as plain text.
    const std::string expected = Dump(src);
    const std::u16string file = File("saved");
    ASSERT_EQ(RegSaveKeyW(src, file.c_str(), nullptr), ERROR_SUCCESS);
    struct stat st;
    ASSERT_EQ(stat(std::string(file.begin(), file.end()).c_str(), &st), 0);
    // The mask drops the file type and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // An existing file is never overwritten.
    const std::string bytes = Read(file);
    EXPECT_EQ(RegSaveKeyW(src, file.c_str(), nullptr), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(Read(file), bytes);

    // Restoring replaces whatever the target held.
    HKEY dst = Create(HKEY_CURRENT_USER, u"Software\\Target");
    ASSERT_EQ(SetSz(dst, u"Old", u"gone"), ERROR_SUCCESS);
    RegCloseKey(Create(dst, u"OldKey\\Child"));
    ASSERT_EQ(RegRestoreKeyW(dst, file.c_str(), 0), ERROR_SUCCESS);
    EXPECT_EQ(Dump(dst), expected);

    ASSERT_EQ(RegLoadKeyW(HKEY_CURRENT_USER, u"Software\\Loaded", file.c_str()), ERROR_SUCCESS);
    HKEY loaded = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Loaded", KEY_READ, &loaded), ERROR_SUCCESS);
    EXPECT_EQ(Dump(loaded), expected);
    // The name differs from the loaded key in case alone and must still count as taken.
    EXPECT_EQ(RegLoadKeyW(HKEY_CURRENT_USER, u"Software\\loaded", file.c_str()),
              ERROR_ALREADY_EXISTS);

    // Rights and missing files.
    HKEY ro = nullptr;
    // The handle lacks write rights although it is opened on the same key as dst, so the refusal
    // below depends on the handle and not on the key.
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Target", KEY_READ, &ro), ERROR_SUCCESS);
    EXPECT_EQ(RegRestoreKeyW(ro, file.c_str(), 0), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegLoadKeyW(HKEY_LOCAL_MACHINE, u"Loaded", file.c_str()), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegRestoreKeyW(dst, File("missing").c_str(), 0), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegSaveKeyW(src, u"/nonexistent-folder/x", nullptr), ERROR_FILE_NOT_FOUND);
    // The refused calls above must have left the target as the successful restore made it.
    EXPECT_EQ(Dump(dst), expected);
    for (HKEY k : {src, dst, loaded, ro})
        RegCloseKey(k);
}

TEST_F(SavedTest, EveryTruncationAndFlippedBitIsRefused) {
    HKEY src = MakeSample(u"Software\\Source");
    const std::u16string file = File("good");
    ASSERT_EQ(RegSaveKeyW(src, file.c_str(), nullptr), ERROR_SUCCESS);
    const std::string good = Read(file);
    // The lower bound makes sure there is content to damage beyond the header, and the upper one
    // keeps the loops short, as they go through the file byte by byte with registry calls each
    // time.
    ASSERT_GT(good.size(), 40u);
    ASSERT_LT(good.size(), 1000u);

    HKEY dst = Create(HKEY_CURRENT_USER, u"Software\\Target");
    ASSERT_EQ(SetSz(dst, u"Keep", u"me"), ERROR_SUCCESS);
    const std::string before = Dump(dst);
    const std::u16string bad = File("bad");
    // Starts with an empty file and stops one byte short of the whole, so the intact file isn't
    // among the cases.
    for (size_t len = 0; len < good.size(); ++len) {
        Write(bad, good.substr(0, len));
        ASSERT_EQ(RegRestoreKeyW(dst, bad.c_str(), 0), ERROR_NOT_REGISTRY_FILE) << len;
    }
    for (size_t i = 0; i < good.size(); ++i) {
        std::string flipped = good;
        // One bit is flipped in each byte, its position moving with the index: byte 10 has bit 2
        // flipped, which changes its value by 4. CRC-32 detects any single flipped bit, so no byte
        // of the file may be changed without notice.
        flipped[i] = (char)(flipped[i] ^ (1 << (i % 8)));
        Write(bad, flipped);
        ASSERT_EQ(RegRestoreKeyW(dst, bad.c_str(), 0), ERROR_NOT_REGISTRY_FILE) << i;
        ASSERT_EQ(RegLoadKeyW(HKEY_CURRENT_USER, u"Software\\L", bad.c_str()),
                  ERROR_NOT_REGISTRY_FILE) << i;
    }
    EXPECT_EQ(Dump(dst), before);
    HKEY l = nullptr;
    // The refused loads must not leave an empty key behind under the name they were given.
    EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\L", KEY_READ, &l), ERROR_FILE_NOT_FOUND);
    RegCloseKey(src);
    RegCloseKey(dst);
}

TEST_F(SavedTest, StructuralFaultsAreRefusedEvenWithAGoodChecksum) {
    // Builds a chain of keys in which depth counts the levels below the root: each pass writes a
    // subkey count of 1 and then that subkey. The last count of 0 closes the innermost key, and
    // with it the whole file.
    auto nested = [](int depth) {
        FileBuilder b;
        b.Key(u"", 0);
        for (int i = 0; i < depth; ++i)
            b.U32(1).Key(u"k", 0);
        b.U32(0);
        return b.Finish();
    };
    // The control: a hand-built file of the same shapes is accepted.
    const std::string good = FileBuilder()
                                 .Key(u"root", 1)
                                 .Value(u"v", REG_SZ, std::string("a\0\0\0", 4))
                                 .U32(2)
                                 .Key(u"a", 0)
                                 .U32(0)
                                 .Key(u"b", 0)
                                 .U32(0)
                                 .Finish();
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::u16string backslash = u"a\\b";
    // Each case but the last has a correct checksum and, as a rule, a single fault. The duplicates
    // differ in case only; the count 0xFFFFFFFF and the data size 1000 promise far more than the
    // few bytes that follow; and the trailing bytes are a second zero count after a complete tree.
    const Case cases[] = {
        {"duplicate subkeys", FileBuilder().Key(u"", 0).U32(2).Key(u"a", 0).U32(0).Key(u"A", 0).U32(0).Finish()},
        {"duplicate values", FileBuilder().Key(u"", 2).Value(u"v", 4, "1234").Value(u"V", 4, "5678").U32(0).Finish()},
        {"separator in a key name", FileBuilder().Key(u"", 0).U32(1).Key(backslash, 0).U32(0).Finish()},
        {"slash in a key name", FileBuilder().Key(u"", 0).U32(1).Key(u"a/b", 0).U32(0).Finish()},
        {"empty key name", FileBuilder().Key(u"", 0).U32(1).Key(u"", 0).U32(0).Finish()},
        {"key name too long", FileBuilder().Key(u"", 0).U32(1).Key(std::u16string(256, u'k'), 0).U32(0).Finish()},
        {"zero in a name", FileBuilder().Key(u"", 1).Value(std::u16string(u"a\0b", 3), 1, "").U32(0).Finish()},
        {"more values than bytes", FileBuilder().Key(u"", 5).Value(u"v", 4, "1234").U32(0).Finish()},
        {"more subkeys than bytes", FileBuilder().Key(u"", 0).U32(0xFFFFFFFF).Finish()},
        {"data past the end", FileBuilder().Key(u"", 1).Text(u"v").U32(3).U32(1000).U32(0).Finish()},
        {"trailing bytes", FileBuilder().Key(u"", 0).U32(0).U32(0).Finish()},
        {"newer version", [] { FileBuilder b; b.out[8] = 2; return b.Key(u"", 0).U32(0).Finish(); }()},
        {"nested too deep", nested(513)},
        {"not ours at all", std::string(64, 'x')},
    };
    HKEY dst = Create(HKEY_CURRENT_USER, u"Software\\Target");
    const std::u16string file = File("crafted");
    Write(file, good);
    ASSERT_EQ(RegRestoreKeyW(dst, file.c_str(), 0), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(dst), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(GetText(dst, u"v"), u"a");
    // A chain of 500 levels must pass, so the refusal at 513 comes from a limit on depth and not
    // from nesting as such.
    Write(file, nested(500));
    EXPECT_EQ(RegRestoreKeyW(dst, file.c_str(), 0), ERROR_SUCCESS);

    // The deep chain has replaced the target's content, so the small tree is put back before the
    // dump that the refusals are measured against.
    Write(file, good);
    ASSERT_EQ(RegRestoreKeyW(dst, file.c_str(), 0), ERROR_SUCCESS);
    const std::string before = Dump(dst);
    for (const Case& c : cases) {
        Write(file, c.bytes);
        EXPECT_EQ(RegRestoreKeyW(dst, file.c_str(), 0), ERROR_NOT_REGISTRY_FILE) << c.what;
    }
    EXPECT_EQ(Dump(dst), before);
    RegCloseKey(dst);
}

} // namespace
