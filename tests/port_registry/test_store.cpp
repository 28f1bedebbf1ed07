/*
 * Checks what the registry calls do with the SQLite files beneath them: where a new user store is
 * put, and how a damaged, emptied or foreign one is set aside and replaced. A typical recovery
 * test writes values through the API, closes the stores so that everything sits in the database
 * file, spoils that file from outside, and hands over to ExpectRecovered, whose first call makes
 * the store open again and meet the damage. The machine store follows another rule: when unusable
 * it reads as empty and its file stays as it was.
 */
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include <sqlite3.h>

#include "reg_test_util.h"

using namespace regtest;

namespace {

// Gives an empty string for a file that cannot be opened, the same as for an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of the statement, so the bytes are flushed and
    // the file closed before the caller goes on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Returns the first column of the first row through a connection of its own, or an empty string if
// opening or preparing fails. Opening read-only keeps a missing database from being created by the
// check itself.
std::string Pragma(const std::string& db, const char* sql) {
    sqlite3* c = nullptr;
    std::string out;
    if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(c, sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // The text pointer from the column lives only until this call, so it is copied into out
        // first. The statement must also go before sqlite3_close, which refuses to close a
        // connection with statements left.
        sqlite3_finalize(st);
    }
    sqlite3_close(c);
    return out;
}

// Spoils every page after the header page (the tables' own pages), page types
// included, so that any read of them fails.
void Damage(std::string* bytes) {
    // Writes at 4096, 4103, 4110 and so on. The length does not change, and a file of 4096 bytes
    // or fewer is left untouched.
    for (size_t i = 4096; i < bytes->size(); i += 7)
        (*bytes)[i] = (char)0xA5;
}

std::u16string StatusPath(LONG* status) {
    char16_t buf[1024];
    *status = xeport::RegStoreStatus(buf, 1024);
    return buf;
}

class StoreTest : public RegistryTest {
protected:
    // Fills the user store and leaves it closed. The number of values sets the file size: 3 are
    // enough when the whole file is overwritten later, 400 when damage must land in pages past the
    // first.
    void Populate(int values) {
        HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Kept");
        for (int i = 0; i < values; ++i) {
            const std::string n = "value" + std::to_string(i);
            ASSERT_EQ(SetSz(h, std::u16string(n.begin(), n.end()).c_str(),
                            u"some text to fill the pages of the store"),
                      ERROR_SUCCESS);
        }
        RegCloseKey(h);
        // Without this the data could still sit in the write-ahead log, and overwriting the main
        // file would not be the whole damage.
        xeport::RegCloseStores();
        ASSERT_FALSE(Exists(userDb + "-wal")); // folded back at close
    }

    // The store after damage: calls work on a new empty store, the old file
    // is kept aside unchanged.
    void ExpectRecovered(const std::string& damaged, const std::string& badName) {
        // This open must come first: it is what makes the store look at the file and replace it,
        // so the status read below has something to tell.
        HKEY h = nullptr;
        EXPECT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Kept", KEY_READ, &h), ERROR_FILE_NOT_FOUND);
        LONG status = 0;
        const std::u16string bad = StatusPath(&status);
        EXPECT_EQ(status, ERROR_REGISTRY_RECOVERED);
        // Narrowing unit by unit is enough as long as the path is plain ASCII.
        EXPECT_EQ(std::string(bad.begin(), bad.end()), badName);
        EXPECT_TRUE(ReadFile(badName) == damaged) << "the file kept aside differs";
        h = Create(HKEY_CURRENT_USER, u"Software\\Fresh");
        EXPECT_EQ(SetSz(h, u"V", u"works"), ERROR_SUCCESS);
        EXPECT_EQ(GetText(h, u"V"), u"works");
        RegCloseKey(h);
        EXPECT_EQ(Pragma(userDb, "PRAGMA integrity_check"), "ok");
    }
};

TEST_F(StoreTest, LivesPrivatelyUnderTheConfigFolderInWalMode) {
    unsetenv("KESTROVA_REGISTRY");
    const std::string dir = userDb + ".xdg";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    // The stores are closed after the environment changes, so the next call opens one at the new
    // place instead of going on with the old.
    xeport::RegCloseStores();
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Where");
    ASSERT_EQ(SetSz(h, u"V", u"v"), ERROR_SUCCESS);
    const std::string db = dir + "/kestrova/registry.db";
    struct stat st;
    ASSERT_EQ(stat((dir + "/kestrova").c_str(), &st), 0);
    // The mask drops the file type bits, leaving only the permissions: the folder and the database
    // are open to their owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(db.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Pragma(db, "PRAGMA journal_mode"), "wal");
    RegCloseKey(h);
    // Starts at a value other than success, so the check below proves that the call wrote it.
    LONG status = -1;
    EXPECT_EQ(StatusPath(&status), u"");
    EXPECT_EQ(status, ERROR_SUCCESS);
    setenv("XDG_CONFIG_HOME", TempRoot().c_str(), 1);
}

TEST_F(StoreTest, GarbageIsKeptAsideAndANewStoreUsed) {
    Populate(3);
    const std::string garbage(3000, 'G');
    WriteFile(userDb, garbage);
    ExpectRecovered(garbage, userDb + ".bad");

    // A second damage does not touch the first file kept aside.
    xeport::RegCloseStores();
    // These 15 bytes are the start of a SQLite header, whose magic is 16 bytes with its closing
    // zero, so the file looks right at first but is cut short. The name .bad is taken by now,
    // hence .1.bad.
    WriteFile(userDb, "SQLite format 3");
    ExpectRecovered("SQLite format 3", userDb + ".1.bad");
    EXPECT_EQ(ReadFile(userDb + ".bad"), garbage);
}

TEST_F(StoreTest, AStoreCutToNothingIsKeptAsideToo) {
    Populate(3);
    // SQLite itself accepts a zero-length file as a new database, so this loss has to be noticed
    // by the store and not by an SQLite error.
    WriteFile(userDb, "");
    ExpectRecovered("", userDb + ".bad");
    // The new store, closed and opened again, is a store like any other.
    xeport::RegCloseStores();
    HKEY h = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Fresh", KEY_READ, &h), ERROR_SUCCESS);
    EXPECT_EQ(GetText(h, u"V"), u"works");
    RegCloseKey(h);
}

TEST_F(StoreTest, DamagedPagesAreFoundAtOpening) {
    Populate(400);
    std::string bytes = ReadFile(userDb);
    // More than four pages' worth, so that Damage, which starts at 4096, has table pages to hit.
    ASSERT_GT(bytes.size(), 4096u * 4);
    Damage(&bytes);
    WriteFile(userDb, bytes);
    ExpectRecovered(bytes, userDb + ".bad");
}

// The file is a sound SQLite database, so only its content can tell that it is not a registry
// store.
TEST_F(StoreTest, ADatabaseThatIsNotOursIsKeptAside) {
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(userDb.c_str(), &c), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(c, "CREATE TABLE other(x); INSERT INTO other VALUES(1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(c);
    const std::string foreign = ReadFile(userDb);
    ExpectRecovered(foreign, userDb + ".bad");
}

TEST_F(StoreTest, DamageMetWhileRunningIsReportedThenRecovered) {
    Populate(400);
    HKEY h = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Kept", KEY_READ, &h), ERROR_SUCCESS);
    std::string bytes = ReadFile(userDb);
    Damage(&bytes);
    WriteFile(userDb, bytes);
    // Another process's commit makes this one drop its cached pages and read the
    // damaged ones.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(userDb.c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "PRAGMA user_version=1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Read again after the other connection's write, since the file set aside must match the bytes
    // as they are now, not as Damage left them.
    bytes = ReadFile(userDb);
    // Some call meets the damage and says so; the store is then replaced and the
    // old handle no longer reaches anything.
    LONG first = ERROR_SUCCESS;
    // Which name meets a spoiled page first depends on where the values lie, so the names are
    // tried in turn until one fails.
    for (int i = 0; i < 400 && first == ERROR_SUCCESS; ++i) {
        const std::string n = "value" + std::to_string(i);
        DWORD cb = 0;
        first = RegQueryValueExW(h, std::u16string(n.begin(), n.end()).c_str(), nullptr, nullptr,
                                 nullptr, &cb);
    }
    EXPECT_EQ(first, ERROR_REGISTRY_CORRUPT);
    DWORD cb = 0;
    // The same handle gives a different error the second time: the first call reported the damage,
    // and by now the key it stood for is gone.
    EXPECT_EQ(RegQueryValueExW(h, u"value0", nullptr, nullptr, nullptr, &cb), ERROR_KEY_DELETED);
    RegCloseKey(h);
    ExpectRecovered(bytes, userDb + ".bad");
}

TEST_F(StoreTest, MissingOrDamagedMachineStoreReadsEmpty) {
    HKEY h = nullptr;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software", KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(SubkeyNames(HKEY_LOCAL_MACHINE).empty());
    xeport::RegCloseStores();
    // Unlike the user store, this file is neither renamed nor replaced, which the unchanged bytes
    // below confirm.
    WriteFile(machineDb, std::string(2048, 'M'));
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, u"Software", KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadFile(machineDb), std::string(2048, 'M')); // never altered
    // HKCR still has the user's half.
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Classes\\.klf"));
    // HKEY_CLASSES_ROOT shows the user's Software\Classes merged with the machine's, so an
    // unreadable machine half must not hide the user's.
    EXPECT_EQ(SubkeyNames(HKEY_CLASSES_ROOT), std::vector<std::u16string>{u".klf"});
}

} // namespace
