// Several processes on one store: each forked child opens its own connection
// (the layer closes its connections around fork()).
#include <csignal>
#include <sys/wait.h>

#include <sqlite3.h>

#include "reg_test_util.h"

using namespace regtest;

namespace {

// Widens char by char, which is right for ASCII such as the digits and temporary paths used here.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Runs body in a child process; its result is the child's exit code.
template <typename F>
pid_t Spawn(F body) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int rc = body();
        // The child must not return into the test runner, or it would carry on with the remaining
        // tests. _exit also skips the exit handlers and the flushing of output buffers copied from
        // the parent.
        _exit(rc);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // Folds both ways of ending into one number: a normal exit gives its code, and death by a
    // signal gives 128 plus the signal, so SIGKILL (9) gives 137. A failed waitpid gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

bool ReadByte(int fd) {
    char c;
    // At end of file read returns 0, so the result is false once the write ends of the pipe are
    // closed. A waiting parent thus learns of a child that died before it wrote.
    return read(fd, &c, 1) == 1;
}

void WriteByte(int fd) {
    const char c = 1;
    (void)!write(fd, &c, 1);
}

std::string IntegrityCheck(const std::string& db) {
    sqlite3* c = nullptr;
    std::string out = "cannot open";
    // Opening without SQLITE_OPEN_CREATE makes a missing file an error; otherwise an empty new
    // database would be made and pass the check. The connection is separate from those of the
    // registry layer.
    if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(c, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    // SQLite usually hands out a connection object even when opening fails, so it is closed on
    // both paths; a null one is accepted as well.
    sqlite3_close(c);
    return out;
}

using MultiProcessTest = RegistryTest;

TEST_F(MultiProcessTest, WriterKilledInTheMiddleLeavesTheStoreValid) {
    // Two saved versions of one 150-key subtree; the writer restores them in turn,
    // each restore one transaction that rewrites every key.
    const std::string files[2] = {userDb + ".A", userDb + ".B"};
    // Both versions have the same 150 key names and differ just in the text of "Which", so a
    // mixture of the two can be recognised key by key. The subtree is deleted after each save, so
    // B isn't built on top of A.
    for (int v = 0; v < 2; ++v) {
        HKEY h = Create(HKEY_CURRENT_USER, u"Software\\Version");
        for (int i = 0; i < 150; ++i) {
            HKEY k = Create(h, U("key" + std::to_string(i)).c_str());
            ASSERT_EQ(SetSz(k, u"Which", v ? u"B" : u"A"), ERROR_SUCCESS);
            RegCloseKey(k);
        }
        ASSERT_EQ(RegSaveKeyW(h, U(files[v]).c_str(), nullptr), ERROR_SUCCESS);
        RegCloseKey(h);
        ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Version"), ERROR_SUCCESS);
    }
    HKEY target = Create(HKEY_CURRENT_USER, u"Software\\Live");
    // The live key starts as version A, so it is complete before the first writer begins.
    ASSERT_EQ(RegRestoreKeyW(target, U(files[0]).c_str(), 0), ERROR_SUCCESS);
    RegCloseKey(target);

    for (int round = 0; round < 3; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = Spawn([&] {
            close(ready[0]);
            HKEY h = nullptr;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Live", 0, KEY_ALL_ACCESS, &h))
                return 2;
            // Even passes restore A and odd ones B, so each restore changes the content of all 150
            // keys. The return codes 2 to 4 tell which call failed if the loop ever ends.
            for (DWORD n = 0;; ++n) {
                if (RegRestoreKeyW(h, U(files[n % 2]).c_str(), 0) != ERROR_SUCCESS)
                    return 3;
                // The counter is written again after each restore, because a restore replaces
                // everything the key held.
                if (RegSetValueExW(h, u"Counter", 0, REG_DWORD, (const BYTE*)&n, 4))
                    return 4;
                // The parent is told after three complete passes, so the kill falls into a loop
                // that is already running and not into the start-up.
                if (n == 2)
                    WriteByte(ready[1]);
            }
        });
        // The parent gives up its copy of the write end; with it open, the read below would wait
        // forever if the child died early.
        close(ready[1]);
        ASSERT_TRUE(ReadByte(ready[0]));
        close(ready[0]);
        // The delays are 20, 57 and 94 ms, so the rounds interrupt the writer at different points
        // of its loop.
        usleep(20000 + round * 37000);
        kill(child, SIGKILL);
        // 137 shows that the child was still writing when it was killed; a failed call would have
        // ended it with 2, 3 or 4.
        ASSERT_EQ(Wait(child), 128 + SIGKILL);

        // The killed transaction is gone as a whole: the subtree is one version.
        xeport::RegCloseStores();
        setenv("KESTROVA_REGISTRY", userDb.c_str(), 1);
        // The check runs before the registry layer opens the store again, so it is this first
        // connection that makes SQLite roll back or recover what the killed writer left.
        ASSERT_EQ(IntegrityCheck(userDb), "ok");
        HKEY h = nullptr;
        ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Live", KEY_READ, &h), ERROR_SUCCESS);
        const std::vector<std::u16string> keys = SubkeyNames(h);
        // A restore stopped between clearing the old keys and writing the new ones would show up
        // here as a smaller count.
        ASSERT_EQ(keys.size(), 150u);
        // The first key's text is the reference for the others. The lambda has no ASSERT because
        // it returns a value, so a failed open shows up in the text instead.
        const std::u16string first = [&] {
            HKEY k = nullptr;
            Open(h, keys[0].c_str(), KEY_READ, &k);
            const std::u16string w = GetText(k, u"Which");
            RegCloseKey(k);
            return w;
        }();
        // Without this test, the same "<error N>" text from each key would pass as one consistent
        // version.
        ASSERT_TRUE(first == u"A" || first == u"B");
        for (const auto& name : keys) {
            HKEY k = nullptr;
            ASSERT_EQ(Open(h, name.c_str(), KEY_READ, &k), ERROR_SUCCESS);
            EXPECT_EQ(GetText(k, u"Which"), first);
            RegCloseKey(k);
        }
        RegCloseKey(h);
        LONG status = 0;
        status = xeport::RegStoreStatus(nullptr, 0);
        EXPECT_EQ(status, ERROR_SUCCESS);
    }
}

TEST_F(MultiProcessTest, TwoWritersOfOneKeyKeepBothSetsOfValues) {
    // The key exists before the forks, so the two writers compete over its values and not over its
    // creation.
    RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Shared"));
    auto writer = [](char tag) {
        // The tag is captured by value because the returned lambda outlives the call that made it.
        return [tag] {
            for (int i = 0; i < 150; ++i) {
                HKEY h = nullptr;
                // Opening the key anew in each pass mixes opens and writes of the two processes,
                // and makes each pass find the key as the other one left it.
                if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &h, nullptr))
                    return 2;
                // The names run from A0 to A149 and from B0 to B149 and never collide, so a
                // missing one means that a writer overwrote the other's work.
                const std::u16string name = std::u16string(1, (char16_t)tag) + U(std::to_string(i));
                const DWORD v = (DWORD)i;
                if (RegSetValueExW(h, name.c_str(), 0, REG_DWORD, (const BYTE*)&v, 4))
                    return 3;
                RegCloseKey(h);
            }
            return 0;
        };
    };
    const pid_t a = Spawn(writer('A'));
    const pid_t b = Spawn(writer('B'));
    ASSERT_EQ(Wait(a), 0);
    ASSERT_EQ(Wait(b), 0);

    HKEY h = nullptr;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, u"Software\\Shared", KEY_READ, &h), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(h).size(), 300u);
    for (char tag : {'A', 'B'})
        for (int i = 0; i < 150; ++i) {
            const std::u16string name = std::u16string(1, (char16_t)tag) + U(std::to_string(i));
            DWORD type = 0;
            std::vector<BYTE> data;
            ASSERT_EQ(Get(h, name.c_str(), &type, &data), ERROR_SUCCESS);
            // The count alone would miss data stored under the wrong name, so each value is
            // compared with the number in its name.
            EXPECT_EQ(data, Dword((DWORD)i));
        }
    RegCloseKey(h);
}

TEST_F(MultiProcessTest, ChangesAreSeenByTheOtherProcessAtOnce) {
    // The two pipes enforce strict turns: the child waits on go until Ping is written, and the
    // parent waits on done until Pong is. Neither side needs a delay or a retry, so a stale read
    // is an error and not a matter of timing.
    int go[2], done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = Spawn([&] {
        for (int round = 0; round < 3; ++round) {
            if (!ReadByte(go[0]))
                return 2;
            HKEY h = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\PingPong", 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &h, nullptr))
                return 3;
            DWORD ping = 0, cb = 4;
            // Ping differs in each round, so a value left from the round before ends the child
            // with 4.
            if (RegQueryValueExW(h, u"Ping", nullptr, nullptr, (LPBYTE)&ping, &cb) ||
                ping != (DWORD)round)
                return 4;
            // Pong is 100, 101 and 102. In the second round a stale read would give the parent 100
            // where it expects 101.
            const DWORD pong = round + 100;
            if (RegSetValueExW(h, u"Pong", 0, REG_DWORD, (const BYTE*)&pong, 4))
                return 5;
            RegCloseKey(h);
            WriteByte(done[1]);
        }
        return 0;
    });
    // The parent's connection and handle stay open across the child's writes.
    HKEY h = Create(HKEY_CURRENT_USER, u"Software\\PingPong");
    for (int round = 0; round < 3; ++round) {
        const DWORD ping = round;
        ASSERT_EQ(RegSetValueExW(h, u"Ping", 0, REG_DWORD, (const BYTE*)&ping, 4), ERROR_SUCCESS);
        WriteByte(go[1]);
        ASSERT_TRUE(ReadByte(done[0]));
        DWORD pong = 0, cb = 4;
        ASSERT_EQ(RegQueryValueExW(h, u"Pong", nullptr, nullptr, (LPBYTE)&pong, &cb), ERROR_SUCCESS);
        EXPECT_EQ(pong, (DWORD)round + 100);
    }
    RegCloseKey(h);
    EXPECT_EQ(Wait(child), 0);
}

} // namespace
