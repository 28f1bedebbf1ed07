// Mutexes, named ones shared between the processes of the user through lock files
// (xeport/synch.h).
#include "xeport/synch.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <unordered_map>

#include "xeport/clock.h"
#include "xeport/file.h"
#include "xeport/threadid.h"
#include "xeport/usersock.h"
#include "xeport/utf.h"

#include "port/kernel/folderlock.h"
#include "port/kernel/handles.h"

namespace {

struct MutexObj {
    std::string name; // UTF-8; empty for a mutex of one process
    std::string folder;
    std::string path;      // the name's lock file: shared while a handle is open
    std::string ownerPath; // exclusive while this process owns the mutex
    int nameFd = -1;
    int ownerFd = -1;

    std::mutex mu;
    std::condition_variable cv;
    DWORD ownerThread = 0;
    int recursion = 0;
    bool acquiring = false; // a thread of this process waits for the other processes

    ~MutexObj();
};

struct Table {
    std::mutex mu;
    std::unordered_map<uintptr_t, std::shared_ptr<MutexObj>> handles;
    std::unordered_map<std::string, std::weak_ptr<MutexObj>> names;
    uintptr_t next = 0;
};

// Outlives every static destructor: handles may be closed late.
Table& T() {
    static auto* t = new Table;
    return *t;
}

constexpr uintptr_t kHandleBase = 0x6D000000u;

bool Lock(int fd, int op) {
    int r;
    do r = flock(fd, op);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

DWORD ReadOwnerPid(int fd) {
    char buf[16] = {};
    const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    return (DWORD)std::strtoul(buf, nullptr, 10);
}

void WriteOwnerPid(int fd, DWORD pid) {
    if (ftruncate(fd, 0) != 0) return;
    if (!pid) return;
    const std::string text = std::to_string(pid);
    (void)!pwrite(fd, text.data(), text.size(), 0);
}

MutexObj::~MutexObj() {
    if (nameFd < 0) return;
    // The files go with the last holder of the name among all the processes;
    // deciding that is one step under the folder's lock, as making a name is.
    xeport::kernel::FolderLock guard(folder);
    if (guard.Held() && Lock(nameFd, LOCK_EX | LOCK_NB)) {
        unlink(path.c_str());
        unlink(ownerPath.c_str());
    }
    close(nameFd);
    if (ownerFd >= 0) close(ownerFd);
}

HANDLE AddHandle(Table& t, const std::shared_ptr<MutexObj>& obj) {
    t.next += 4;
    const uintptr_t h = kHandleBase + t.next;
    t.handles[h] = obj;
    return (HANDLE)h;
}

std::shared_ptr<MutexObj> FindHandle(HANDLE h) {
    Table& t = T();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.handles.find((uintptr_t)h);
    return it == t.handles.end() ? nullptr : it->second;
}

// The named object of this process, opening its files: created tells whether no
// process of the user held the name before. Null with the last error set.
std::shared_ptr<MutexObj> OpenNamed(const std::string& name, bool* created, bool mustExist) {
    std::string folder;
    if (!xeport::UserSocketFolder(folder)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto obj = std::make_shared<MutexObj>();
    obj->name = name;
    obj->folder = folder;
    obj->path = folder + "/mutex-" + xeport::UserObjectKey(name);
    obj->ownerPath = obj->path + ".owner";
    xeport::kernel::FolderLock guard(folder);
    if (!guard.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
    obj->nameFd = open(obj->path.c_str(), flags | O_CREAT, 0600);
    if (obj->nameFd < 0) {
        xeport::SetLastErrorFromErrno(errno);
        return nullptr;
    }
    // Every holder keeps a shared lock and every newcomer decides under the
    // folder's lock, so an exclusive lock succeeds only where nobody holds the name.
    *created = Lock(obj->nameFd, LOCK_EX | LOCK_NB);
    if (*created && mustExist) {
        unlink(obj->path.c_str());
        close(obj->nameFd);
        obj->nameFd = -1;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (!Lock(obj->nameFd, LOCK_SH)) {
        xeport::SetLastErrorFromErrno(errno);
        return nullptr; // the destructor lets go of the file
    }
    obj->ownerFd = open(obj->ownerPath.c_str(), flags | O_CREAT, 0600);
    if (obj->ownerFd < 0) {
        xeport::SetLastErrorFromErrno(errno);
        return nullptr;
    }
    // What a process that held the name before left behind means nothing now.
    if (*created) WriteOwnerPid(obj->ownerFd, 0);
    return obj;
}

HANDLE Make(BOOL initialOwner, LPCWSTR name16, bool mustExist) {
    Table& t = T();
    if (!name16 || !*name16) {
        if (mustExist) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto obj = std::make_shared<MutexObj>();
        if (initialOwner) {
            obj->ownerThread = GetCurrentThreadId();
            obj->recursion = 1;
        }
        std::lock_guard<std::mutex> lock(t.mu);
        HANDLE h = AddHandle(t, obj);
        SetLastError(ERROR_SUCCESS);
        return h;
    }
    const std::string name = xeport::Utf16ToUtf8(name16);
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.names.find(name);
    if (it != t.names.end()) {
        if (std::shared_ptr<MutexObj> obj = it->second.lock()) {
            HANDLE h = AddHandle(t, obj);
            SetLastError(ERROR_ALREADY_EXISTS);
            return h;
        }
    }
    bool created = false;
    std::shared_ptr<MutexObj> obj = OpenNamed(name, &created, mustExist);
    if (!obj) return nullptr;
    if (created && initialOwner && Lock(obj->ownerFd, LOCK_EX | LOCK_NB)) {
        WriteOwnerPid(obj->ownerFd, GetCurrentProcessId());
        obj->ownerThread = GetCurrentThreadId();
        obj->recursion = 1;
    }
    t.names[name] = obj;
    HANDLE h = AddHandle(t, obj);
    SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return h;
}

// Waits out the time left on the layer's clock in short steps, so that a test that
// pins the clock ends a wait by moving it.
bool TimeLeft(uint64_t start, DWORD ms) {
    return ms == INFINITE || xeport::ClockTickMs() - start < ms;
}

} // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    return Make(initialOwner, name, false);
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
    return Make(FALSE, name, true);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
    std::shared_ptr<MutexObj> obj = FindHandle(handle);
    if (!obj) {
        DWORD result = WAIT_FAILED;
        if (xeport::kernel::WaitEventHandle(handle, ms, &result)) return result;
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    const DWORD me = GetCurrentThreadId();
    const uint64_t start = xeport::ClockTickMs();
    std::unique_lock<std::mutex> lock(obj->mu);
    if (obj->ownerThread == me) {
        ++obj->recursion;
        return WAIT_OBJECT_0;
    }
    while (obj->ownerThread != 0 || obj->acquiring) {
        if (!TimeLeft(start, ms)) return WAIT_TIMEOUT;
        obj->cv.wait_for(lock, std::chrono::milliseconds(2));
    }
    DWORD result = WAIT_OBJECT_0;
    if (obj->ownerFd >= 0) {
        obj->acquiring = true;
        lock.unlock();
        bool got = false;
        for (;;) {
            got = Lock(obj->ownerFd, LOCK_EX | LOCK_NB);
            if (got || !TimeLeft(start, ms)) break;
            usleep(2000);
        }
        if (got) {
            // A process that owned the mutex and ended left its id behind.
            const DWORD before = ReadOwnerPid(obj->ownerFd);
            if (before && before != GetCurrentProcessId()) result = WAIT_ABANDONED;
            WriteOwnerPid(obj->ownerFd, GetCurrentProcessId());
        }
        lock.lock();
        obj->acquiring = false;
        if (!got) {
            obj->cv.notify_all();
            return WAIT_TIMEOUT;
        }
    }
    obj->ownerThread = me;
    obj->recursion = 1;
    return result;
}

BOOL ReleaseMutex(HANDLE handle) {
    std::shared_ptr<MutexObj> obj = FindHandle(handle);
    if (!obj) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(obj->mu);
    if (obj->ownerThread != GetCurrentThreadId()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--obj->recursion > 0) return TRUE;
    if (obj->ownerFd >= 0) {
        WriteOwnerPid(obj->ownerFd, 0);
        Lock(obj->ownerFd, LOCK_UN);
    }
    obj->ownerThread = 0;
    obj->cv.notify_all();
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<MutexObj> last;
    {
        Table& t = T();
        std::lock_guard<std::mutex> lock(t.mu);
        auto it = t.handles.find((uintptr_t)handle);
        if (it == t.handles.end()) {
            if (xeport::kernel::CloseSnapshotHandle(handle)) return TRUE;
            if (xeport::kernel::CloseEventHandle(handle)) return TRUE;
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        last = std::move(it->second);
        t.handles.erase(it);
        // The name stays while another handle of the process holds the object.
        if (last.use_count() == 1 && !last->name.empty()) t.names.erase(last->name);
    }
    // The files close once no waiter holds the object either.
    return TRUE;
}
