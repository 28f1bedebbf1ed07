// The registry calls over the two stores (store.h): handles, access masks, the
// merged HKEY_CLASSES_ROOT view, saved subtrees and recovery of a damaged store.
#include <xeport/registry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

#include <xeport/debug.h>
#include <xeport/module.h>

#include "port/registry/names.h"
#include "port/registry/savefile.h"
#include "port/registry/store.h"

using namespace xeport::reg;

namespace {

// Indices into stores_, epoch_, Node::id and txn_. Loops over both visit kUser first, and that
// order is what lets a user's value or row win over the machine's. Children also relies on the
// numbers, as it reads rows[0] as the user's list and rows[1] as the machine's.
enum { kUser = 0, kMachine = 1 };

// Any one of these bits makes a request count as a write. Grant refuses such a request on a key
// that cannot be written, and DeleteKey and RegRestoreKeyW accept a handle that holds at least one
// of them.
constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// Where HKEY_CLASSES_ROOT lies in each store, one element per level. Registry::Get gives the
// classes handle a depth of 2 to match, so the two must change together.
const std::u16string kClassesPath[] = {u"Software", u"Classes"};

// What a handle stands for. A plain handle holds a key of one store by id; a
// classes handle holds a path below HKEY_CLASSES_ROOT and is resolved in both
// stores at each call.
struct Handle {
    bool classes = false;
    int store = kUser;
    // Used by plain handles only; a classes handle leaves it 0 and is found again by path in
    // NodeOf.
    int64_t id = 0;
    // NodeOf compares it with the registry's current epoch, so that an id from a replaced file is
    // never looked up in the new one, where the same number could be another key. A value of 0
    // skips the test, which suits the predefined keys because they name a root and not a row of
    // one file.
    uint64_t epoch = 0; // of its store's file; 0 for the predefined keys
    std::vector<std::u16string> path;
    // The rights as granted, with generic bits already mapped and MAXIMUM_ALLOWED already
    // resolved, so later calls can test single bits.
    REGSAM access = 0;
    bool setup = false; // machine keys may be written
    // Counted from the store's root even for a classes handle, so the same kMaxDepth limit holds
    // whichever way a key is reached.
    int depth = 0;      // levels below the root of its store
};

// A key as seen through a handle: its id in each store, 0 where it is absent.
struct Node {
    // Both are set only for a key of the merged classes view that exists in both stores; a plain
    // handle fills one.
    int64_t id[2] = {0, 0};
    bool Any() const { return id[0] || id[1]; }
};

// An entry of the handle table. Slots are reused and the table never shrinks; gen is raised at
// each release, so an old handle value stops matching its slot.
struct Slot {
    Handle h;
    uint32_t gen = 1;
    bool used = false;
};

// Handle values: (generation << 20 | slot + 1) << 2, below 2^31 so that they
// never meet the predefined keys.
constexpr uint32_t kSlotBits = 20;
// Only the low 8 bits of a slot's generation go into the handle value: 8 + 20 + 2 = 30 bits, which
// keeps the value below 2^31.
constexpr uint32_t kGenMask = 0xFF;

// Turns generic rights into key rights and drops the generic and WOW64 bits, which select nothing
// here. MAXIMUM_ALLOWED passes through, because only Grant knows whether the key can be written.
// Mapping a mask twice changes nothing, so RegCreateKeyExW may map it before Grant does so again.
REGSAM MapGeneric(REGSAM sam) {
    if (sam & GENERIC_READ)
        sam |= KEY_READ;
    if (sam & GENERIC_WRITE)
        sam |= KEY_WRITE;
    if (sam & GENERIC_EXECUTE)
        sam |= KEY_EXECUTE;
    if (sam & GENERIC_ALL)
        sam |= KEY_ALL_ACCESS;
    return sam & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | KEY_WOW64_32KEY |
                   KEY_WOW64_64KEY);
}

// An unset variable and an empty one both give an empty string, so callers treat them alike.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result can always be opened
// as a folder name and is never empty for a path without a slash.
std::string Dirname(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the missing folders of dir, each private to the user.
void MakeDirs(const std::string& dir) {
    struct stat st;
    // The recursion climbs until it meets something that exists, then the folders are made on the
    // way back down, parents first.
    if (dir.empty() || stat(dir.c_str(), &st) == 0)
        return;
    MakeDirs(Dirname(dir));
    // The result is not checked: another process may have made the folder meanwhile, and a real
    // failure shows when the store itself is opened.
    mkdir(dir.c_str(), 0700);
}

// Uses lstat, so a symbolic link counts as existing even when its target is gone. KeepAside and
// WriteNewFile need this, since the name is taken either way.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A store that exists but holds no byte, its log none either, was cut short: no
// store that SQLite made looks like that once its first transaction is done.
bool IsEmptyStore(const std::string& path, const struct stat& st) {
    if (!S_ISREG(st.st_mode) || st.st_size != 0)
        return false;
    struct stat wal;
    // A log with bytes in it may hold committed pages that have not reached the main file yet, so
    // an empty main file beside it is not proof of a truncated store.
    return stat((path + "-wal").c_str(), &wal) != 0 || wal.st_size == 0;
}

// Opening or creating the store happens under an exclusive lock on its folder, so
// that another process's store in the making is never taken for a damaged one.
class FolderLock {
public:
    explicit FolderLock(const std::string& dir)
        : fd_(open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // A signal can interrupt the wait, hence the retry. If the folder cannot be opened, or
        // flock fails for another reason, the work goes on without the lock.
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (fd_ >= 0)
            close(fd_); // releases the lock
    }
    // A copy would close the same descriptor twice and give up the lock early.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// KESTROVA_REGISTRY is taken as it stands; otherwise the file goes below the user's configuration
// folder. With HOME=/home/u and no XDG_CONFIG_HOME the result is
// /home/u/.config/kestrova/registry.db. An empty result means that no place is known, and OpenUser
// reports it as an I/O failure.
std::string UserStorePath() {
    std::string p = Env("KESTROVA_REGISTRY");
    if (!p.empty())
        return p;
    std::string base = Env("XDG_CONFIG_HOME");
    // The XDG rules tell programs to ignore a relative path here, so it falls back to HOME just as
    // an empty one does.
    if (base.empty() || base[0] != '/') {
        const std::string home = Env("HOME");
        if (home.empty())
            return std::string();
        base = home + "/.config";
    }
    return base + "/kestrova/registry.db";
}

// Without the override the machine store lies in the program's own folder, so each installed copy
// has its own. An empty result makes an ordinary open fall back to an empty store.
std::string MachineStorePath() {
    std::string p = Env("KESTROVA_MACHINE_REGISTRY");
    if (!p.empty())
        return p;
    const std::string exe = xeport::ProgramPath();
    if (exe.empty())
        return std::string();
    return Dirname(exe) + "/kestrova-machine.db";
}

void DebugLine(const std::string& text) {
    const std::u16string w = xeport::Utf8ToUtf16(text + "\n");
    OutputDebugStringW(w.c_str());
}

// Translates the common file errors; the caller supplies the code for the rest, so that reading
// and writing can each report their own kind of failure.
LONG ErrnoCode(int e, LONG other) {
    switch (e) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    default:
        return other;
    }
}

// Holds the handle table and the two stores, which are opened at first use. Its methods do not
// lock: Run, RegCloseStores and the fork and exit handlers take mu first. The mutex is not
// recursive, so code that runs inside Run must not call a public registry function.
class Registry {
public:
    std::mutex mu;

    LONG Get(HKEY key, Handle* h);
    HKEY Alloc(Handle h);
    LONG Free(HKEY key);

    LONG Open(int s, Store** out);
    Store& At(int s) { return stores_[s]; }
    void CloseAll(bool forget);
    void AfterCall();
    LONG UserStatus(std::u16string* badPath);
    LONG OpenSetup(HKEY* out);

    uint64_t Epoch(int s) const { return epoch_[s]; }

private:
    // Opens the store for writing and sets userStatus_, which outlives the call so that
    // RegStoreStatus can report it later.
    LONG OpenUser();
    LONG OpenMachine();
    bool KeepAside(const std::string& path, const struct stat& seen, std::string* bad);

    Store stores_[2];
    uint64_t epoch_[2] = {1, 1};
    // Once set to ERROR_REGISTRY_RECOVERED it survives later successful opens, so the recovery can
    // still be reported after a fork made the store reopen.
    LONG userStatus_ = ERROR_SUCCESS;
    // Set even when the open fails, so that UserStatus returns the recorded failure instead of
    // trying again.
    bool userTried_ = false;
    std::string badPath_;
    // While true, the machine store is opened for writing. It stays on after a successful
    // OpenSetup until CloseAll(true).
    bool machineSetup_ = false;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

Registry& Reg();

// Runs in the parent just before fork(). The lock is held across the fork so that no other thread
// can be inside a call at that moment; the child would otherwise inherit a locked mutex whose
// owner does not exist there. UnlockAfterFork releases it on both sides.
void CloseForFork() {
    Registry& r = Reg();
    r.mu.lock();
    // A SQLite connection must not cross fork(): both sides reopen theirs.
    r.CloseAll(false);
}
void UnlockAfterFork() { Reg().mu.unlock(); }

void CloseAtExit() {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lk(r.mu);
    // Handles are kept, so a call made later during exit still works and simply reopens its store.
    r.CloseAll(false);
}

// The initialiser of a function's static runs once even when threads race for it, so the fork and
// exit handlers are registered a single time.
Registry& Reg() {
    // Never destroyed: static destructors of other libraries may still call in.
    static Registry* r = [] {
        auto* p = new Registry;
        pthread_atfork(CloseForFork, UnlockAfterFork, UnlockAfterFork);
        std::atexit(CloseAtExit);
        return p;
    }();
    return *r;
}

// Decodes a handle value into a copy of its Handle. A copy is needed because slots_ may grow or
// the slot may be released while the caller still uses it. A value that names no live slot gives
// ERROR_INVALID_HANDLE.
LONG Registry::Get(HKEY key, Handle* h) {
    *h = Handle();
    if (key == HKEY_CURRENT_USER) {
        h->store = kUser;
        h->id = kRootId;
        h->access = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    if (key == HKEY_LOCAL_MACHINE) {
        h->store = kMachine;
        h->id = kRootId;
        // Read rights only: writing machine keys takes the handle that OpenSetup makes.
        h->access = KEY_READ;
        return ERROR_SUCCESS;
    }
    if (key == HKEY_CLASSES_ROOT) {
        h->classes = true;
        h->access = KEY_ALL_ACCESS;
        // HKEY_CLASSES_ROOT stands for Software\Classes, already two levels below the root of a
        // store.
        h->depth = 2;
        return ERROR_SUCCESS;
    }
    const uintptr_t v = reinterpret_cast<uintptr_t>(key);
    if (v == 0 || (v & 3) != 0 || v >= (uintptr_t(1) << 31))
        return ERROR_INVALID_HANDLE;
    const uint32_t raw = (uint32_t)(v >> 2);
    // The slot part is stored plus one. A part of 0 therefore wraps to 0xFFFFFFFF here and fails
    // the range test below.
    const uint32_t index = (raw & ((1u << kSlotBits) - 1)) - 1;
    const uint32_t gen = raw >> kSlotBits;
    // The generation test catches a handle that was closed and whose slot now serves another key.
    if (index >= slots_.size() || !slots_[index].used || (slots_[index].gen & kGenMask) != gen)
        return ERROR_INVALID_HANDLE;
    *h = slots_[index].h;
    return ERROR_SUCCESS;
}

// Returns a null handle when the table is full. The first slot in its first generation gives (1 <<
// 20 | 1) << 2 = 0x400004. Released slots are taken again before the table grows.
HKEY Registry::Alloc(Handle h) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        // The slot number plus one has to fit in 20 bits, so the table stops at 2^20 - 1 entries.
        if (slots_.size() >= (1u << kSlotBits) - 1)
            return nullptr;
        index = (uint32_t)slots_.size();
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.h = std::move(h);
    s.used = true;
    // Skips a generation whose low 8 bits are 0: after 255 the counter reaches 256, which would be
    // encoded as 0, so it moves on to 257, encoded as 1.
    if ((s.gen & kGenMask) == 0)
        ++s.gen;
    const uintptr_t raw = ((uintptr_t)(s.gen & kGenMask) << kSlotBits) | (index + 1);
    return reinterpret_cast<HKEY>(raw << 2);
}

// Expects a handle from the table. Get also accepts the predefined keys, whose values name no
// slot, so RegCloseKey answers for those before it comes here.
LONG Registry::Free(HKEY key) {
    Handle h;
    const LONG e = Get(key, &h);
    if (e != ERROR_SUCCESS)
        return e;
    const uint32_t index = ((uint32_t)(reinterpret_cast<uintptr_t>(key) >> 2) &
                            ((1u << kSlotBits) - 1)) - 1;
    Slot& s = slots_[index];
    s.used = false;
    s.h = Handle();
    // Raised at release and not at reuse, so the closed value is stale at once.
    ++s.gen;
    free_.push_back(index);
    return ERROR_SUCCESS;
}

// Gives the store, opening it if need be. A failed open is not remembered here, so the next call
// tries again.
LONG Registry::Open(int s, Store** out) {
    *out = nullptr;
    if (!stores_[s].IsOpen()) {
        const LONG e = s == kUser ? OpenUser() : OpenMachine();
        if (e != ERROR_SUCCESS)
            return e;
    }
    *out = &stores_[s];
    return ERROR_SUCCESS;
}

// Moves a damaged store out of the way and returns its new name in bad. False means that nothing
// was moved, either because the file is no longer the one that was examined or because no name was
// free or the rename failed. OpenUser calls it while it holds the folder lock.
bool Registry::KeepAside(const std::string& path, const struct stat& seen, std::string* bad) {
    struct stat now;
    // Another process may have kept it aside already and made a new store.
    if (stat(path.c_str(), &now) != 0 || now.st_ino != seen.st_ino || now.st_dev != seen.st_dev)
        return false;
    std::string target = path + ".bad";
    // Tries registry.db.bad, then registry.db.1.bad and so on up to registry.db.999.bad. A
    // leftover log or index under a candidate name rules it out too, since SQLite would take it as
    // belonging to the file moved there.
    for (int n = 1; Exists(target) || Exists(target + "-wal") || Exists(target + "-shm"); ++n) {
        if (n > 999)
            return false;
        target = path + "." + std::to_string(n) + ".bad";
    }
    if (rename(path.c_str(), target.c_str()) != 0)
        return false;
    // Its log and index go with it, named so that SQLite finds them beside it
    // (and never beside the new store).
    for (const char* suffix : {"-wal", "-shm"})
        if (Exists(path + suffix))
            rename((path + suffix).c_str(), (target + suffix).c_str());
    *bad = target;
    return true;
}

// Opens the user's store, making it if it is missing and replacing it once if it is damaged. Each
// way out leaves the outcome in userStatus_, but a recovery still returns ERROR_SUCCESS, because
// the call that triggered it can go on with the new store.
LONG Registry::OpenUser() {
    userTried_ = true;
    const std::string path = UserStorePath();
    if (path.empty())
        return userStatus_ = ERROR_REGISTRY_IO_FAILED;
    MakeDirs(Dirname(path));
    // Held until the function returns, so the check for an empty file, the creation and the first
    // open are one step for other processes that use this lock.
    FolderLock lock(Dirname(path));
    auto create = [&] {
        // Made here and not left to SQLite, so that the file has mode 0600 from the start. An
        // existing file is opened without being changed.
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            close(fd);
    };
    struct stat seen {};
    LONG err = ERROR_REGISTRY_IO_FAILED;
    Store::Opened o;
    if (stat(path.c_str(), &seen) == 0 && IsEmptyStore(path, seen)) {
        // Truncated: kept aside like any damaged store, not taken as a new one.
        o = Store::Opened::Damaged;
    } else {
        create();
        // Taken again after create(), so that seen describes the very file about to be opened;
        // KeepAside compares against it.
        stat(path.c_str(), &seen);
        o = stores_[kUser].OpenReadWrite(path, true, &err);
    }
    if (o == Store::Opened::Damaged) {
        std::string bad;
        // A false result does not end the recovery. If another process has already replaced the
        // file, the second open below simply finds the new store; if the damaged file is still
        // there, that open reports it.
        if (KeepAside(path, seen, &bad)) {
            badPath_ = bad;
            userStatus_ = ERROR_REGISTRY_RECOVERED;
            DebugLine("Kestrova registry: the store " + path + " is damaged; it was kept as " +
                      bad + " and a new empty store is used.");
        }
        // Whatever handles held refers to the old store.
        ++epoch_[kUser];
        create();
        // Only one replacement is tried. A second finding of damage becomes
        // ERROR_REGISTRY_CORRUPT, so the call cannot loop and fill the folder with kept files.
        o = stores_[kUser].OpenReadWrite(path, true, &err);
        if (o == Store::Opened::Damaged)
            err = ERROR_REGISTRY_CORRUPT;
    }
    if (o != Store::Opened::Ok) {
        DebugLine("Kestrova registry: the store " + path + " cannot be opened.");
        return userStatus_ = err;
    }
    if (userStatus_ != ERROR_REGISTRY_RECOVERED)
        userStatus_ = ERROR_SUCCESS;
    return ERROR_SUCCESS;
}

// In setup mode the store is opened for writing and a failure is returned. Otherwise a missing or
// unreadable store is replaced by an empty one, so that reads find no machine keys instead of
// failing, and HKEY_CLASSES_ROOT still works from the user's half alone.
LONG Registry::OpenMachine() {
    const std::string path = MachineStorePath();
    Store& st = stores_[kMachine];
    LONG err = ERROR_REGISTRY_IO_FAILED;
    if (machineSetup_) {
        // Plain rollback journal, so that read-only readers need no -shm file.
        const Store::Opened o = st.OpenReadWrite(path, false, &err);
        if (o == Store::Opened::Ok)
            return ERROR_SUCCESS;
        // Unlike the user's store, a damaged machine store is not moved aside; setup gets the
        // error and the file stays where it is.
        return o == Store::Opened::Damaged ? ERROR_REGISTRY_CORRUPT : err;
    }
    if (!path.empty() && Exists(path)) {
        if (st.OpenReadOnly(path, &err) == Store::Opened::Ok)
            return ERROR_SUCCESS;
        DebugLine("Kestrova registry: the machine store " + path +
                  " cannot be read; machine keys are empty.");
    }
    return st.OpenEmpty();
}

// With forget false only the connections close: handles and epochs stay valid and the next call
// reopens the files. With forget true the registry also returns to its starting state.
void Registry::CloseAll(bool forget) {
    stores_[kUser].Close();
    stores_[kMachine].Close();
    if (!forget)
        return;
    for (uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].used) {
            slots_[i].used = false;
            slots_[i].h = Handle();
            // Raised as in Free, so that handles given out before the reset are refused even after
            // their slots are used again.
            ++slots_[i].gen;
            free_.push_back(i);
        }
    }
    // Epochs only ever go up, so an id tied to an earlier file cannot match again by chance.
    ++epoch_[kUser];
    ++epoch_[kMachine];
    userStatus_ = ERROR_SUCCESS;
    userTried_ = false;
    badPath_.clear();
    machineSetup_ = false;
}

// Runs after the call's session is gone, since a store must not be closed while a transaction on
// it is still alive.
void Registry::AfterCall() {
    // A store that met damage is closed; the next call reopens it, finds the
    // damage and keeps the file aside.
    if (stores_[kUser].Broken())
        stores_[kUser].Close();
    if (stores_[kMachine].Broken()) {
        // The machine epoch goes up here because OpenMachine never raises it; for the user's store
        // OpenUser does so when it confirms the damage. Open machine handles then report
        // ERROR_KEY_DELETED.
        stores_[kMachine].Close();
        ++epoch_[kMachine];
    }
}

LONG Registry::UserStatus(std::u16string* badPath) {
    // Asking for the status before any other call opens the store, so that a damaged one is found
    // and reported straight away.
    if (!userTried_ && !stores_[kUser].IsOpen())
        OpenUser();
    *badPath = xeport::Utf8ToUtf16(badPath_);
    return userStatus_;
}

LONG Registry::OpenSetup(HKEY* out) {
    // Open hands back a store that is already open as it is, perhaps read-only. Closing it first
    // forces OpenMachine to run again in setup mode.
    stores_[kMachine].Close();
    machineSetup_ = true;
    Store* s;
    const LONG e = Open(kMachine, &s);
    if (e != ERROR_SUCCESS) {
        // Back to ordinary mode, so that later reads can still use the read-only or the empty
        // store.
        machineSetup_ = false;
        return e;
    }
    Handle h;
    h.store = kMachine;
    h.id = kRootId;
    h.epoch = epoch_[kMachine];
    h.access = KEY_ALL_ACCESS;
    // Keys opened or created through this handle inherit the flag, because the new handle starts
    // as a copy of its parent.
    h.setup = true;
    *out = Alloc(std::move(h));
    return *out ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

// Runs one call under the registry's lock.
template <typename F>
LONG Run(F&& f) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lk(r.mu);
    const LONG e = f(r);
    r.AfterCall();
    return e;
}

// The transactions of one call: a read or write transaction on each store the
// handle reaches. Reads of a classes handle span both stores; writes go to one.
class Session {
public:
    explicit Session(Registry& r) : r_(r) {}

    // Begin, then the key the handle stands for.
    LONG Open(const Handle& h, bool write, Node* n) {
        if (LONG e = Begin(h, write))
            return e;
        return NodeOf(h, n);
    }

    // A classes handle starts a transaction on both stores, but for a write only the user's is a
    // write transaction; the machine store is just read.
    LONG Begin(const Handle& h, bool write) {
        const int ws = WriteStore(h);
        if (h.classes || h.store == kUser)
            if (LONG e = Start(kUser, write && ws == kUser))
                return e;
        if (h.classes || h.store == kMachine)
            if (LONG e = Start(kMachine, write && ws == kMachine))
                return e;
        return ERROR_SUCCESS;
    }

    // Calls that change something must reach this; a session that is left early on an error ends
    // without committing.
    LONG Commit() {
        for (auto& t : txn_)
            if (t)
                if (LONG e = t->Commit())
                    return e;
        return ERROR_SUCCESS;
    }

    Store& S(int s) { return r_.At(s); }
    bool Has(int s) const { return txn_[s].has_value(); }

    static int WriteStore(const Handle& h) { return h.classes ? kUser : h.store; }

    // The handle's key in each store; ERROR_KEY_DELETED when it is gone.
    LONG NodeOf(const Handle& h, Node* n) {
        *n = Node();
        if (!h.classes) {
            // An id is only meaningful within the file it came from. After a store was replaced,
            // the handle reports a deleted key instead of finding some other key with the same
            // number.
            if (h.epoch && h.epoch != r_.Epoch(h.store))
                return ERROR_KEY_DELETED;
            bool yes = false;
            if (LONG e = S(h.store).Exists(h.id, &yes))
                return e;
            if (!yes)
                return ERROR_KEY_DELETED;
            n->id[h.store] = h.id;
            return ERROR_SUCCESS;
        }
        // Each store is searched from its own root, so a classes handle follows changes: a key
        // created later in the user's half is seen by a handle that was opened when only the
        // machine had it.
        for (int s : {kUser, kMachine}) {
            if (!Has(s))
                continue;
            int64_t id = kRootId;
            for (const auto& part : kClassesPath)
                if (id)
                    if (LONG e = S(s).Child(id, part, &id))
                        return e;
            if (LONG e = Walk(s, id, h.path.begin(), h.path.end(), &id))
                return e;
            n->id[s] = id;
        }
        // The root of HKEY_CLASSES_ROOT is let through even when neither store has
        // Software\Classes; it then reads as an empty key. With a longer path, absence from both
        // stores means the key is gone.
        if (!h.path.empty() && !n->Any())
            return ERROR_KEY_DELETED;
        return ERROR_SUCCESS;
    }

    // Follows parts from id in one store; *out is 0 when a part is missing.
    template <typename It>
    LONG Walk(int s, int64_t id, It first, It last, int64_t* out) {
        for (; id && first != last; ++first)
            if (LONG e = S(s).Child(id, *first, &id))
                return e;
        *out = id;
        return ERROR_SUCCESS;
    }

    // The two halves are followed separately. For a\b, where the user has only a and the machine
    // has both, the result has no user id and the machine's id of b.
    LONG WalkNode(const Node& from, const std::vector<std::u16string>& parts, Node* out) {
        *out = Node();
        for (int s : {kUser, kMachine})
            if (from.id[s])
                if (LONG e = Walk(s, from.id[s], parts.begin(), parts.end(), &out->id[s]))
                    return e;
        return ERROR_SUCCESS;
    }

    // Follows parts from id, creating what is missing. created tells whether any
    // key was made.
    LONG WalkCreate(int s, int64_t id, const std::vector<std::u16string>& parts,
                    std::u16string_view cls, int64_t* out, bool* created) {
        for (size_t i = 0; i < parts.size(); ++i) {
            int64_t next = 0;
            if (LONG e = S(s).Child(id, parts[i], &next))
                return e;
            if (!next) {
                // The class belongs to the last part only. With a\b\c and only a present, b is
                // made with an empty class and c with cls; a key that already exists keeps its
                // class.
                const std::u16string_view c = i + 1 == parts.size() ? cls : std::u16string_view();
                if (LONG e = S(s).AddChild(id, parts[i], c, &next))
                    return e;
                *created = true;
            }
            id = next;
        }
        *out = id;
        return ERROR_SUCCESS;
    }

    // The key a write through h goes to. The user's half of HKEY_CLASSES_ROOT
    // itself is made on demand; a handle's missing half is a deleted key.
    LONG WriteTarget(const Handle& h, const Node& n, int64_t* id) {
        const int ws = WriteStore(h);
        if (n.id[ws]) {
            *id = n.id[ws];
            return ERROR_SUCCESS;
        }
        if (h.classes && h.path.empty()) {
            // Made inside the caller's transaction, so Software\Classes does not stay behind when
            // the write itself fails.
            bool created = false;
            return WalkCreate(kUser, kRootId, {kClassesPath[0], kClassesPath[1]}, u"", id,
                              &created);
        }
        // The handle's key is left in the machine store only, as when the user's half was deleted
        // after the handle was opened. Writing through it is refused rather than making the half
        // anew.
        return n.id[kMachine] && ws == kUser ? ERROR_ACCESS_DENIED : ERROR_KEY_DELETED;
    }

    struct Child {
        KeyRow row;
        Node node;
    };

    // Subkeys of a node in enumeration order; where both stores have a subkey of
    // one name, the user's row stands for it.
    LONG Children(const Node& n, std::vector<Child>* out) {
        out->clear();
        std::vector<KeyRow> rows[2];
        for (int s : {kUser, kMachine})
            if (n.id[s])
                if (LONG e = S(s).Children(n.id[s], &rows[s]))
                    return e;
        size_t i = 0, j = 0;
        auto less = [](const KeyRow& a, const KeyRow& b) {
            return a.sort != b.sort ? a.sort < b.sort : a.fold < b.fold;
        };
        while (i < rows[0].size() || j < rows[1].size()) {
            Child c;
            if (j == rows[1].size() || (i < rows[0].size() && less(rows[0][i], rows[1][j]))) {
                // The id is read before the row is moved from and the index steps on.
                c.node.id[kUser] = rows[0][i].id;
                c.row = std::move(rows[0][i++]);
            } else if (i == rows[0].size() || less(rows[1][j], rows[0][i])) {
                c.node.id[kMachine] = rows[1][j].id;
                c.row = std::move(rows[1][j++]);
            } else {
                // Neither row sorts before the other, so this is one key in two stores. Both lists
                // advance, otherwise the name would be listed twice.
                c.node.id[kUser] = rows[0][i].id;
                c.node.id[kMachine] = rows[1][j++].id;
                c.row = std::move(rows[0][i++]);
            }
            out->push_back(std::move(c));
        }
        return ERROR_SUCCESS;
    }

    // Values of a node in enumeration order: the user's, then the machine's that
    // the user's do not hide.
    LONG Values(const Node& n, std::vector<ValueRow>* out) {
        out->clear();
        if (n.id[kUser])
            if (LONG e = S(kUser).Values(n.id[kUser], out))
                return e;
        if (n.id[kMachine]) {
            std::vector<ValueRow> more;
            if (LONG e = S(kMachine).Values(n.id[kMachine], &more))
                return e;
            // Values are matched by fold and not by the spelling of the name. User folds x, y and
            // machine folds y, z give x, y, z, with y taken from the user.
            std::unordered_set<std::string> seen;
            for (const ValueRow& v : *out)
                seen.insert(v.fold);
            for (ValueRow& v : more)
                if (!seen.count(v.fold))
                    out->push_back(std::move(v));
        }
        return ERROR_SUCCESS;
    }

    // When the node has a single half, that store answers by index directly. With two halves the
    // index counts in the merged list, so the whole list is built. An index past the end leaves
    // found false and is not an error.
    LONG ChildAt(const Node& n, DWORD index, Child* out, bool* found) {
        *found = false;
        if (!(n.id[kUser] && n.id[kMachine])) {
            const int s = n.id[kUser] ? kUser : kMachine;
            if (!n.id[s])
                return ERROR_SUCCESS;
            out->node = Node();
            if (LONG e = S(s).ChildAt(n.id[s], index, &out->row, found))
                return e;
            out->node.id[s] = out->row.id;
            return ERROR_SUCCESS;
        }
        std::vector<Child> all;
        if (LONG e = Children(n, &all))
            return e;
        if (index < all.size()) {
            *out = std::move(all[index]);
            *found = true;
        }
        return ERROR_SUCCESS;
    }

    LONG ValueAt(const Node& n, DWORD index, ValueRow* out, bool* found) {
        *found = false;
        if (!(n.id[kUser] && n.id[kMachine])) {
            const int s = n.id[kUser] ? kUser : kMachine;
            return n.id[s] ? S(s).ValueAt(n.id[s], index, out, found) : ERROR_SUCCESS;
        }
        // Built by Values, so an index here counts in the same order and with the same hidden
        // values as RegQueryInfoKeyW reports.
        std::vector<ValueRow> all;
        if (LONG e = Values(n, &all))
            return e;
        if (index < all.size()) {
            *out = std::move(all[index]);
            *found = true;
        }
        return ERROR_SUCCESS;
    }

    LONG Value(const Node& n, std::u16string_view name, ValueRow* out, bool* found) {
        *found = false;
        // The machine's store is asked only if the user's had no such value, so a user's value
        // hides the machine's of the same name even when its type differs.
        for (int s : {kUser, kMachine})
            if (n.id[s] && !*found)
                if (LONG e = S(s).Value(n.id[s], name, out, found))
                    return e;
        return ERROR_SUCCESS;
    }

    // The key's own row: the user's half first.
    LONG Row(const Node& n, KeyRow* out) {
        for (int s : {kUser, kMachine})
            if (n.id[s])
                return S(s).KeyInfo(n.id[s], out);
        *out = KeyRow();
        return ERROR_SUCCESS;
    }

private:
    LONG Start(int s, bool write) {
        Store* st;
        if (LONG e = r_.Open(s, &st))
            return e;
        txn_[s].emplace(*st);
        const LONG e = txn_[s]->Begin(write);
        // Drops a transaction that did not begin, so that Has and Commit see only those that did.
        if (e != ERROR_SUCCESS)
            txn_[s].reset();
        return e;
    }

    Registry& r_;
    // Empty for a store that the handle does not reach. The session owns them, so they end with
    // it.
    std::optional<Store::Txn> txn_[2];
};

// A classes key is writable if the user's half exists; the root of the view also counts, since
// WriteTarget can make its user half. Plain machine keys need the setup flag.
bool Writable(const Handle& h, const Node& n) {
    if (h.classes)
        return h.path.empty() || n.id[kUser] != 0;
    return h.store == kUser || h.setup;
}

// The rights a new handle gets, or ERROR_ACCESS_DENIED when it asks to write a
// key that cannot be written through it (a machine key).
LONG Grant(const Handle& h, const Node& n, REGSAM sam, REGSAM* granted) {
    sam = MapGeneric(sam);
    const bool writable = Writable(h, n);
    // MAXIMUM_ALLOWED never fails by itself: on a machine key it becomes KEY_READ. A write right
    // asked for beside it is kept and still refused below, as is KEY_ALL_ACCESS.
    if (sam & MAXIMUM_ALLOWED)
        sam = (sam & ~MAXIMUM_ALLOWED) | (writable ? KEY_ALL_ACCESS : KEY_READ);
    if ((sam & kWriteRights) && !writable)
        return ERROR_ACCESS_DENIED;
    *granted = sam;
    return ERROR_SUCCESS;
}

// A call on an open key: the handle, the transactions on the stores it reaches
// and the key it stands for.
struct KeyCall {
    // The members are built in the order they are declared. The session begins no transaction
    // until WithKey calls Open, after the handle and its rights were checked.
    explicit KeyCall(Registry& reg) : r(reg), s(reg) {}
    Registry& r;
    Handle h;
    Session s;
    Node n;
};

// Under the registry's lock: checks the handle and the right it needs (any of
// need), starts the transactions (write or read) and runs f on the key.
template <typename F>
LONG WithKey(Registry& r, HKEY key, REGSAM need, bool write, F&& f) {
    KeyCall k(r);
    if (LONG e = r.Get(key, &k.h))
        return e;
    // Tested before any store is opened, so a refused call neither waits for a database lock nor
    // creates a file. With need 0 any valid handle will do.
    if (need && !(k.h.access & need))
        return ERROR_ACCESS_DENIED;
    if (LONG e = k.s.Open(k.h, write, &k.n))
        return e;
    // The KeyCall and its transactions end when this returns, so f must copy out whatever the
    // caller is to keep.
    return f(k);
}

// A whole call on an open key.
template <typename F>
LONG OnKey(HKEY key, REGSAM need, bool write, F&& f) {
    return Run([&](Registry& r) { return WithKey(r, key, need, write, f); });
}

// Splits the 64-bit time into two halves: 0x180000002 gives a high part of 1 and a low part of
// 0x80000002. A null target is skipped, as callers may pass none.
void PutFileTime(LPFILETIME ft, int64_t t) {
    if (!ft)
        return;
    ft->dwLowDateTime = (DWORD)(uint64_t)t;
    ft->dwHighDateTime = (DWORD)((uint64_t)t >> 32);
}

bool IsStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Windows' read rule for value data: size only, ERROR_MORE_DATA with the size,
// or the data (strings get a terminator after them when there is room).
LONG CopyData(const ValueRow& v, LPBYTE data, LPDWORD cb) {
    const DWORD size = (DWORD)v.data.size();
    if (!data) {
        if (cb)
            *cb = size;
        return ERROR_SUCCESS;
    }
    if (*cb < size) {
        *cb = size;
        return ERROR_MORE_DATA;
    }
    if (size)
        std::memcpy(data, v.data.data(), size);
    // The added terminator is not counted in the size returned. Four bytes of text without one,
    // read into a 6-byte buffer, get zeros at offsets 4 and 5 and still report 4; with a 5-byte
    // buffer nothing is added.
    if (IsStringType(v.type) && (size_t)*cb >= (size_t)size + 2) {
        const bool terminated =
            size >= 2 && size % 2 == 0 && v.data[size - 1] == 0 && v.data[size - 2] == 0;
        if (!terminated) {
            data[size] = 0;
            data[size + 1] = 0;
        }
    }
    *cb = size;
    return ERROR_SUCCESS;
}

// Copies a name into a caller's buffer of *cch characters (terminator included).
LONG CopyName(const std::u16string& name, LPWSTR buf, LPDWORD cch) {
    if ((size_t)*cch < name.size() + 1)
        return ERROR_MORE_DATA;
    std::memcpy(buf, name.data(), name.size() * sizeof(char16_t));
    buf[name.size()] = 0;
    *cch = (DWORD)name.size();
    return ERROR_SUCCESS;
}

// A null name and an empty one both mean the key's unnamed default value.
std::u16string ValueName(LPCWSTR name) { return name ? std::u16string(name) : std::u16string(); }

LONG CheckValueName(LPCWSTR name) {
    return Length(name) > kMaxValueName ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
}

// Reads the tree below a node into a saved key.
LONG Collect(Session& s, const Node& n, int depth, SavedKey* k) {
    // The calls that create keys refuse anything deeper, so a longer chain points to a broken
    // store. The limit also ends the recursion if parent links form a loop.
    if (depth > kMaxDepth)
        return ERROR_REGISTRY_CORRUPT;
    KeyRow row;
    if (LONG e = s.Row(n, &row))
        return e;
    k->name = row.name;
    k->cls = row.cls;
    k->mtime = row.mtime;
    std::vector<ValueRow> values;
    if (LONG e = s.Values(n, &values))
        return e;
    for (ValueRow& v : values)
        k->values.push_back(SavedValue{std::move(v.name), v.type, std::move(v.data)});
    std::vector<Session::Child> children;
    if (LONG e = s.Children(n, &children))
        return e;
    for (const Session::Child& c : children) {
        k->subkeys.emplace_back();
        // The pointer to the new element stays valid during the call, because the recursion adds
        // to that element's own lists and not to this one.
        if (LONG e = Collect(s, c.node, depth + 1, &k->subkeys.back()))
            return e;
    }
    return ERROR_SUCCESS;
}

// Writes a saved key's values and subkeys below id.
LONG Apply(Store& st, int64_t id, const SavedKey& k) {
    for (const SavedValue& v : k.values)
        if (LONG e = st.PutValue(id, v.name, v.type, v.data.data(), v.data.size()))
            return e;
    for (const SavedKey& sub : k.subkeys) {
        int64_t child = 0;
        if (LONG e = st.AddChild(id, sub.name, sub.cls, &child))
            return e;
        if (LONG e = Apply(st, child, sub))
            return e;
    }
    return ERROR_SUCCESS;
}

// maxDepth is the number of levels still free below the key that will receive the content; callers
// subtract that key's depth from kMaxDepth.
LONG ReadSavedFile(LPCWSTR file, int maxDepth, SavedKey* k) {
    if (!file || !*file)
        return ERROR_INVALID_PARAMETER;
    const std::string path = NativePath(file);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ErrnoCode(errno, ERROR_CANTREAD);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ERROR_NOT_REGISTRY_FILE;
    }
    // Tested before the buffer is allocated, so an oversized file cannot make the process ask for
    // that much memory.
    if ((uint64_t)st.st_size > kMaxSavedFile) {
        close(fd);
        return ERROR_NOT_REGISTRY_FILE;
    }
    std::string bytes((size_t)st.st_size, '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        // An early end means that the file shrank after fstat. The byte count is then short and
        // the call fails instead of parsing part of a file.
        if (n <= 0)
            break;
        got += (size_t)n;
    }
    close(fd);
    if (got != bytes.size())
        return ERROR_CANTREAD;
    return ParseSavedKey(bytes.data(), bytes.size(), maxDepth, k);
}

// Writes bytes as a new file: complete under its name or not there at all, and
// never over an existing file.
LONG WriteNewFile(const std::string& path, const std::string& bytes) {
    // An early answer that spares the writing. It is not the guarantee, since the name can still
    // be taken before the final step, where the rename or link refuses it.
    if (Exists(path))
        return ERROR_ALREADY_EXISTS;
    // The temporary file is made beside the target because neither rename nor link can cross file
    // systems.
    std::string tmp = path + ".XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0)
        return ErrnoCode(errno, ERROR_CANTWRITE);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += (size_t)n;
    }
    const int writeErr = done == bytes.size() ? 0 : (errno ? errno : EIO);
    // The content has to reach the disk before the file gets its final name; otherwise a crash
    // could leave a complete name on an incomplete file.
    const bool synced = writeErr == 0 && fsync(fd) == 0;
    close(fd);
    if (!synced) {
        unlink(tmp.c_str());
        return ErrnoCode(writeErr ? writeErr : errno, ERROR_CANTWRITE);
    }
    int rc = renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without RENAME_NOREPLACE: link() refuses an existing name too.
        rc = link(tmp.c_str(), path.c_str());
    }
    // Kept before unlink, which may change errno. After a rename the temporary name is already
    // gone and unlink merely fails; after link it removes the second name of the file.
    const int e = rc == 0 ? 0 : errno;
    unlink(tmp.c_str());
    return e ? ErrnoCode(e, ERROR_CANTWRITE) : ERROR_SUCCESS;
}

} // namespace

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                      PHKEY phkResult) {
    (void)ulOptions;
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::vector<std::u16string> parts;
    if (LONG e = SplitPath(lpSubKey, &parts))
        return e;
    // Asks for no right on the parent handle: what the new handle may do depends on the key and on
    // samDesired.
    return OnKey(hKey, 0, false, [&](KeyCall& k) -> LONG {
        Node n;
        if (LONG e = k.s.WalkNode(k.n, parts, &n))
            return e;
        if (!n.Any())
            return ERROR_FILE_NOT_FOUND;
        // The new handle starts as a copy of the parent's, so it keeps the store, the classes view
        // and the setup flag; only depth, position, rights and epoch change.
        Handle h = k.h;
        h.depth += (int)parts.size();
        if (h.classes)
            h.path.insert(h.path.end(), parts.begin(), parts.end());
        else
            h.id = n.id[h.store];
        if (LONG e = Grant(h, n, samDesired, &h.access))
            return e;
        if (LONG e = k.s.Commit())
            return e;
        // Ties the id to the store file it was read from. A child of a predefined key gets a real
        // epoch here, although its parent had 0.
        h.epoch = k.r.Epoch(h.store);
        *phkResult = k.r.Alloc(std::move(h));
        return *phkResult ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
    });
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass,
                        DWORD dwOptions, REGSAM samDesired,
                        LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition) {
    (void)Reserved;
    (void)lpSecurityAttributes;
    if (!phkResult || !lpSubKey)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    // Volatile keys would need a second, per-session store; nothing asks for them.
    if (dwOptions & (REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK))
        return ERROR_INVALID_PARAMETER;
    return Run([&](Registry& r) -> LONG {
        Handle parent;
        if (LONG e = r.Get(hKey, &parent))
            return e;
        std::vector<std::u16string> parts;
        if (LONG e = SplitPath(lpSubKey, &parts))
            return e;
        // Checked before any transaction starts. WalkCreate has no depth limit of its own.
        if (parent.depth + (int)parts.size() > kMaxDepth)
            return ERROR_INVALID_PARAMETER;
        Session s(r);
        const int ws = Session::WriteStore(parent);
        // Opening a machine key for reading must not need a write lock it cannot get.
        const bool storeWritable = parent.classes || parent.store == kUser || parent.setup;
        Node from, n;
        if (LONG e = s.Open(parent, storeWritable, &from))
            return e;
        if (LONG e = s.WalkNode(from, parts, &n))
            return e;
        // Recorded before anything is made, and true if either store has the key. Making the
        // user's half of a machine class therefore still reports REG_OPENED_EXISTING_KEY.
        const bool existed = n.Any();
        Handle h = parent;
        h.depth += (int)parts.size();
        if (h.classes)
            h.path.insert(h.path.end(), parts.begin(), parts.end());
        const REGSAM sam = MapGeneric(samDesired);
        // A machine key asked for with write rights is made in the user's half
        // of HKEY_CLASSES_ROOT; read-only, it is opened where it is.
        const bool needOwn = !n.id[ws] && (!existed || (h.classes && (sam & kWriteRights)));
        bool created = false;
        if (needOwn) {
            // Only making a key needs KEY_CREATE_SUB_KEY on the parent; opening an existing one
            // through this call does not.
            if (!storeWritable || !(parent.access & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            int64_t base = 0;
            if (LONG e = s.WriteTarget(parent, from, &base))
                return e;
            const std::u16string cls = lpClass ? std::u16string(lpClass) : std::u16string();
            // Starts from the parent's user half, so the missing levels between are made there
            // too. The new id goes into n, and Grant then sees a writable key.
            if (LONG e = s.WalkCreate(ws, base, parts, cls, &n.id[ws], &created))
                return e;
        }
        if (!h.classes)
            h.id = n.id[h.store];
        // Comes before Commit, so a refusal leaves no new key behind.
        if (LONG e = Grant(h, n, sam, &h.access))
            return e;
        if (LONG e = s.Commit())
            return e;
        h.epoch = r.Epoch(h.store);
        *phkResult = r.Alloc(std::move(h));
        if (!*phkResult)
            return ERROR_NOT_ENOUGH_MEMORY;
        if (lpdwDisposition)
            *lpdwDisposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegCloseKey(HKEY hKey) {
    // Predefined keys are never allocated and closing them does nothing; they must not reach Free.
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CLASSES_ROOT)
        return ERROR_SUCCESS;
    return Run([&](Registry& r) { return r.Free(hKey); });
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                         LPBYTE lpData, LPDWORD lpcbData) {
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    return OnKey(hKey, KEY_QUERY_VALUE, false, [&](KeyCall& k) -> LONG {
        ValueRow v;
        bool found = false;
        if (LONG e = k.s.Value(k.n, ValueName(lpValueName), &v, &found))
            return e;
        if (!found)
            return ERROR_FILE_NOT_FOUND;
        if (lpType)
            *lpType = v.type;
        return CopyData(v, lpData, lpcbData);
    });
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                       const BYTE* lpData, DWORD cbData) {
    (void)Reserved;
    if (!lpData && cbData)
        return ERROR_NOACCESS;
    // Tested before the registry is locked and a write transaction begun.
    if (LONG e = CheckValueName(lpValueName))
        return e;
    return OnKey(hKey, KEY_SET_VALUE, true, [&](KeyCall& k) -> LONG {
        int64_t id = 0;
        if (LONG e = k.s.WriteTarget(k.h, k.n, &id))
            return e;
        if (LONG e = k.s.S(Session::WriteStore(k.h))
                         .PutValue(id, ValueName(lpValueName), dwType, lpData, cbData))
            return e;
        return k.s.Commit();
    });
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    return OnKey(hKey, KEY_SET_VALUE, true, [&](KeyCall& k) -> LONG {
        const int ws = Session::WriteStore(k.h);
        const std::u16string name = ValueName(lpValueName);
        bool found = false;
        if (k.n.id[ws])
            if (LONG e = k.s.S(ws).RemoveValue(k.n.id[ws], name, &found))
                return e;
        // The user's half has no such value. If the merged view still shows one from the machine,
        // the answer is access denied, since the value exists but cannot be removed from here.
        // Removing a user's value, in turn, uncovers a machine value of the same name.
        if (!found) {
            ValueRow v;
            if (k.h.classes && k.n.id[kMachine])
                if (LONG e = k.s.S(kMachine).Value(k.n.id[kMachine], name, &v, &found))
                    return e;
            return found ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        }
        return k.s.Commit();
    });
}

namespace {

// Deletes the subkey (or, with an empty path, the key itself) through h: with
// tree, everything below it too; keepKey empties it instead.
LONG DeleteKey(HKEY hKey, LPCWSTR lpSubKey, bool tree, bool keepKey) {
    std::vector<std::u16string> parts;
    if (LONG e = SplitPath(lpSubKey, &parts))
        return e;
    return OnKey(hKey, kWriteRights, true, [&](KeyCall& k) -> LONG {
        Session& s = k.s;
        const Handle& h = k.h;
        Node n;
        if (LONG e = s.WalkNode(k.n, parts, &n))
            return e;
        const int ws = Session::WriteStore(h);
        // A key that only the machine has is visible but cannot be deleted. The exception is
        // emptying the root of HKEY_CLASSES_ROOT when the user has no half of it: there is nothing
        // to remove, and the call succeeds.
        if (!n.id[ws] && !(keepKey && h.classes && h.path.empty() && parts.empty()))
            return n.Any() ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        if (!keepKey) {
            // The roots of the stores and of HKEY_CLASSES_ROOT stay.
            if (n.id[ws] == kRootId || (h.classes && h.path.empty() && parts.empty()))
                return ERROR_ACCESS_DENIED;
            if (!tree) {
                bool children = false;
                // Only the store being written is asked, so subkeys in the machine's half do not
                // stop the user's half from being deleted.
                if (LONG e = s.S(ws).HasChildren(n.id[ws], &children))
                    return e;
                if (children)
                    return ERROR_ACCESS_DENIED;
            }
        }
        if (n.id[ws])
            if (LONG e = s.S(ws).RemoveTree(n.id[ws], keepKey))
                return e;
        return s.Commit();
    });
}

} // namespace

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    return DeleteKey(hKey, lpSubKey, false, false);
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
    // Without a subkey the handle's own key is emptied but kept, so the handle stays usable; with
    // one, the named key goes as well.
    return DeleteKey(hKey, lpSubKey, true, Length(lpSubKey) == 0);
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                      LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                      LPFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    return OnKey(hKey, KEY_ENUMERATE_SUB_KEYS, false, [&](KeyCall& k) -> LONG {
        Session::Child c;
        bool found = false;
        if (LONG e = k.s.ChildAt(k.n, dwIndex, &c, &found))
            return e;
        if (!found)
            return ERROR_NO_MORE_ITEMS;
        // Tested before the name is copied, so that a class buffer that is too small leaves the
        // name buffer and both counts as they were. The later copy of the class therefore has
        // room.
        if (lpClass && (size_t)*lpcchClass < c.row.cls.size() + 1)
            return ERROR_MORE_DATA;
        if (LONG e = CopyName(c.row.name, lpName, lpcchName))
            return e;
        if (lpClass)
            CopyName(c.row.cls, lpClass, lpcchClass);
        PutFileTime(lpftLastWriteTime, c.row.mtime);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                      LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    return OnKey(hKey, KEY_QUERY_VALUE, false, [&](KeyCall& k) -> LONG {
        ValueRow v;
        bool found = false;
        if (LONG e = k.s.ValueAt(k.n, dwIndex, &v, &found))
            return e;
        if (!found)
            return ERROR_NO_MORE_ITEMS;
        if (LONG e = CopyName(v.name, lpValueName, lpcchValueName))
            return e;
        if (lpType)
            *lpType = v.type;
        // By now the name, its length and the type are filled in, so a result of ERROR_MORE_DATA
        // concerns the data alone.
        return CopyData(v, lpData, lpcbData);
    });
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                         LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                         LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                         LPDWORD lpcbSecurityDescriptor, LPFILETIME lpftLastWriteTime) {
    if (lpReserved || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    return OnKey(hKey, KEY_QUERY_VALUE, false, [&](KeyCall& k) -> LONG {
        Session& s = k.s;
        const Node& n = k.n;
        KeyRow row;
        if (LONG e = s.Row(n, &row))
            return e;
        // Counts and maxima are taken from the merged lists, so they agree with what RegEnumKeyExW
        // and RegEnumValueW return for the same key.
        std::vector<Session::Child> children;
        std::vector<ValueRow> values;
        if (LONG e = s.Children(n, &children))
            return e;
        if (LONG e = s.Values(n, &values))
            return e;
        DWORD maxKey = 0, maxClass = 0, maxName = 0, maxData = 0;
        int64_t mtime = row.mtime;
        for (const auto& c : children) {
            // Counted in characters without the terminator, so a caller adds one for its buffer.
            // The data maximum below is in bytes.
            maxKey = std::max(maxKey, (DWORD)c.row.name.size());
            maxClass = std::max(maxClass, (DWORD)c.row.cls.size());
        }
        for (const auto& v : values) {
            maxName = std::max(maxName, (DWORD)v.name.size());
            maxData = std::max(maxData, (DWORD)v.data.size());
        }
        // Row gave the user's time only; the later of the two halves stands for the merged key.
        if (n.id[kUser] && n.id[kMachine]) {
            KeyRow other;
            if (LONG e = s.S(kMachine).KeyInfo(n.id[kMachine], &other))
                return e;
            mtime = std::max(mtime, other.mtime);
        }
        LONG result = ERROR_SUCCESS;
        if (lpClass)
            result = CopyName(row.cls, lpClass, lpcchClass);
        // Gives the class length when no buffer was passed or when it was too small, so the caller
        // can try again. After a successful copy CopyName has already set it.
        if (lpcchClass && (result != ERROR_SUCCESS || !lpClass))
            *lpcchClass = (DWORD)row.cls.size();
        if (lpcSubKeys)
            *lpcSubKeys = (DWORD)children.size();
        if (lpcbMaxSubKeyLen)
            *lpcbMaxSubKeyLen = maxKey;
        if (lpcbMaxClassLen)
            *lpcbMaxClassLen = maxClass;
        if (lpcValues)
            *lpcValues = (DWORD)values.size();
        if (lpcbMaxValueNameLen)
            *lpcbMaxValueNameLen = maxName;
        if (lpcbMaxValueLen)
            *lpcbMaxValueLen = maxData;
        if (lpcbSecurityDescriptor)
            *lpcbSecurityDescriptor = 0;
        PutFileTime(lpftLastWriteTime, mtime);
        // A class buffer that is too small does not cut the call short: all other results are set
        // before its error is returned.
        return result;
    });
}

LSTATUS RegFlushKey(HKEY hKey) {
    // Needs no right and no transaction; a classes handle flushes both stores.
    return Run([&](Registry& r) -> LONG {
        Handle h;
        if (LONG e = r.Get(hKey, &h))
            return e;
        for (int st : {kUser, kMachine}) {
            if (!h.classes && h.store != st)
                continue;
            Store* s;
            if (LONG e = r.Open(st, &s))
                return e;
            if (LONG e = s->Flush())
                return e;
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS RegSaveKeyW(HKEY hKey, LPCWSTR lpFile, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
    (void)lpSecurityAttributes;
    if (!lpFile || !*lpFile)
        return ERROR_INVALID_PARAMETER;
    return Run([&](Registry& r) -> LONG {
        SavedKey root;
        // The transactions end before the file is written.
        if (LONG e = WithKey(r, hKey, KEY_QUERY_VALUE, false,
                             [&](KeyCall& k) { return Collect(k.s, k.n, k.h.depth, &root); }))
            return e;
        return WriteNewFile(NativePath(lpFile), SerializeSavedKey(root));
    });
}

LSTATUS RegRestoreKeyW(HKEY hKey, LPCWSTR lpFile, DWORD dwFlags) {
    if (dwFlags & REG_WHOLE_HIVE_VOLATILE)
        return ERROR_INVALID_PARAMETER;
    return Run([&](Registry& r) -> LONG {
        Handle h;
        if (LONG e = r.Get(hKey, &h))
            return e;
        if (!(h.access & kWriteRights))
            return ERROR_ACCESS_DENIED;
        // Read and parsed before the write transaction starts, so a bad file leaves the key
        // untouched and no lock is held during the file's reading.
        SavedKey k;
        if (LONG e = ReadSavedFile(lpFile, kMaxDepth - h.depth, &k))
            return e;
        Session s(r);
        Node n;
        if (LONG e = s.Open(h, true, &n))
            return e;
        int64_t id = 0;
        if (LONG e = s.WriteTarget(h, n, &id))
            return e;
        Store& st = s.S(Session::WriteStore(h));
        // Emptying and refilling share one transaction. If Apply fails, the session ends without a
        // commit and the old content remains.
        if (LONG e = st.RemoveTree(id, true))
            return e;
        if (LONG e = Apply(st, id, k))
            return e;
        return s.Commit();
    });
}

// Copies the file's content into the store as ordinary keys. The file is not kept attached, so
// later changes go to the store only.
LSTATUS RegLoadKeyW(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpFile) {
    return Run([&](Registry& r) -> LONG {
        Handle h;
        if (LONG e = r.Get(hKey, &h))
            return e;
        std::vector<std::u16string> parts;
        if (LONG e = SplitPath(lpSubKey, &parts))
            return e;
        if (parts.empty())
            return ERROR_INVALID_PARAMETER;
        if (!(h.access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        const int depth = h.depth + (int)parts.size();
        if (depth > kMaxDepth)
            return ERROR_INVALID_PARAMETER;
        SavedKey k;
        if (LONG e = ReadSavedFile(lpFile, kMaxDepth - depth, &k))
            return e;
        Session s(r);
        Node from, n;
        if (LONG e = s.Open(h, true, &from))
            return e;
        if (LONG e = s.WalkNode(from, parts, &n))
            return e;
        // Refused if either store has the key, so the loaded tree is never mixed with existing
        // content.
        if (n.Any())
            return ERROR_ALREADY_EXISTS;
        int64_t base = 0, id = 0;
        if (LONG e = s.WriteTarget(h, from, &base))
            return e;
        const int ws = Session::WriteStore(h);
        bool created = false;
        // Gives the last part the class saved with the root; the saved name of the root is not
        // used, since lpSubKey names the key.
        if (LONG e = s.WalkCreate(ws, base, parts, k.cls, &id, &created))
            return e;
        if (LONG e = Apply(s.S(ws), id, k))
            return e;
        return s.Commit();
    });
}

namespace xeport {

LSTATUS RegStoreStatus(LPWSTR badPath, DWORD cch) {
    return Run([&](Registry& r) -> LONG {
        std::u16string bad;
        const LONG status = r.UserStatus(&bad);
        if (badPath && cch) {
            // Cuts the path to fit and always terminates it. A cch of 1 gives an empty string, and
            // 0 writes nothing, so cch - 1 cannot wrap.
            const size_t n = std::min<size_t>(bad.size(), cch - 1);
            std::memcpy(badPath, bad.data(), n * sizeof(char16_t));
            badPath[n] = 0;
        }
        return status;
    });
}

void RegCloseStores() {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lk(r.mu);
    // Makes every handle given out so far invalid; the predefined keys go on working and reopen
    // the stores at their next use.
    r.CloseAll(true);
}

LSTATUS RegOpenMachineRootForSetup(PHKEY phkResult) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    return Run([&](Registry& r) { return r.OpenSetup(phkResult); });
}

} // namespace xeport
