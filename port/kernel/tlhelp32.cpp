// Toolhelp snapshots read from the process file system (xeport/tlhelp32.h).
#include "xeport/tlhelp32.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "xeport/codepage.h"
#include "xeport/utf.h"

#include "port/kernel/handles.h"

namespace {

// A maps file of a large process runs to a few hundred kilobytes; past this it is
// no process file system.
constexpr size_t kMaxFile = 16u << 20;

// Reads to the end in pieces, because files of the process file system do not tell their size
// beforehand. The error is written only on failure, and out may then hold a part of the text.
bool ReadSmallFile(const std::string& path, std::string& out, int* error) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = errno;
        return false;
    }
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (error) *error = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        if (out.size() + (size_t)n > kMaxFile) {
            if (error) *error = EFBIG;
            ::close(fd);
            return false;
        }
        out.append(buf, (size_t)n);
    }
    ::close(fd);
    return true;
}

// Takes only names made of digits, which passes over entries such as "self". Ten digits are enough
// for 4294967295 and keep v far from overflowing before the range check.
bool ParsePid(const char* name, DWORD& pid) {
    if (!*name) return false;
    uint64_t v = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9' || p - name >= 10) return false;
        v = v * 10 + (uint64_t)(*p - '0');
    }
    if (v == 0 || v > 0xFFFFFFFFull) return false;
    pid = (DWORD)v;
    return true;
}

// Skips blanks, reads one decimal number and leaves p behind it. A sign is stepped over but not
// kept in v, so that a field such as the terminal's process group, which can be -1, does not stop
// the walk through a stat line.
bool ParseNumber(const char*& p, const char* end, uint64_t& v) {
    while (p < end && *p == ' ') ++p;
    const char* start = p;
    v = 0;
    if (p < end && (*p == '-' || *p == '+')) ++p;
    bool digits = false;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10 + (uint64_t)(*p - '0');
        ++p;
        digits = true;
    }
    return digits && p > start;
}

// Reads up to the first character that is no hex digit and leaves p there: "1f-" gives 31 with p
// at the dash. Sixteen digits fill the 64 bits, so a seventeenth fails.
bool ParseHex(const char*& p, const char* end, uint64_t& v) {
    v = 0;
    int n = 0;
    for (; p < end; ++p, ++n) {
        const char c = *p;
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        if (n >= 16) return false;
        v = (v << 4) | (uint64_t)d;
    }
    return n > 0;
}

// The path in the process code page, when it fits the field whole.
bool ToAnsi(const std::string& utf8, char* out, size_t room) {
    std::u16string wide;
    if (utf8.empty() || !xeport::Utf8ToUtf16(utf8, wide, true)) return false;
    bool lossy = false;
    const std::string ansi = xeport::Utf16ToAnsi(wide.data(), wide.size(), &lossy);
    // A text that lost characters could name another file, so it is refused rather than shortened
    // or approximated. One byte of room is kept for the terminator.
    if (ansi.empty() || lossy || ansi.size() >= room) return false;
    ansi.copy(out, ansi.size());
    out[ansi.size()] = 0;
    return true;
}

std::string FileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The lists are filled before the handle exists and do not change afterwards; only the two
// positions move, under mu. Each list has its own position, so walking the modules does not
// disturb a walk through the processes.
struct Snapshot {
    std::mutex mu;
    std::vector<PROCESSENTRY32> processes;
    std::vector<MODULEENTRY32> modules;
    size_t nextProcess = 0;
    size_t nextModule = 0;
};

xeport::kernel::HandleTable<Snapshot>& T() {
    // Handles may be closed by late static destructors.
    static auto* t = new xeport::kernel::HandleTable<Snapshot>(0x7E000000u);
    return *t;
}

std::atomic<xeport::ModuleSnapshotHook> g_hook{nullptr};

bool FillProcesses(Snapshot& s) {
    for (const xeport::ProcProcess& p : xeport::ProcReadProcesses("/proc")) {
        PROCESSENTRY32 e{};
        e.dwSize = sizeof e;
        e.th32ProcessID = p.pid;
        e.th32ParentProcessID = p.parent;
        e.cntThreads = p.threads;
        e.pcPriClassBase = 8;
        // The full path when the exe link could be read, else the short name from the stat line. A
        // process whose text does not convert is left out of the snapshot.
        if (!ToAnsi(p.exe.empty() ? p.name : p.exe, e.szExeFile, sizeof e.szExeFile)) continue;
        s.processes.push_back(e);
    }
    return true;
}

// Returns the error code instead of setting it, so that CreateToolhelp32Snapshot decides what the
// caller sees. A pid of 0 means the calling process.
DWORD FillModules(Snapshot& s, DWORD pid) {
    if (pid == 0) pid = (DWORD)::getpid();
    const std::string folder = "/proc/" + std::to_string(pid);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return ERROR_INVALID_PARAMETER;
    if (st.st_uid != ::geteuid()) return ERROR_ACCESS_DENIED;
    // Called on the snapshot's own thread, once the process is known to belong to this user and
    // before its maps are read.
    if (xeport::ModuleSnapshotHook hook = g_hook.load()) hook(pid);
    char exe[4096];
    const ssize_t n = ::readlink((folder + "/exe").c_str(), exe, sizeof exe - 1);
    // readlink does not terminate its result, so the length must come from n. An empty path leaves
    // the modules in address order.
    const std::string exePath = n > 0 ? std::string(exe, (size_t)n) : std::string();
    std::vector<xeport::ProcModule> modules;
    DWORD error = 0;
    if (!xeport::ProcReadModules("/proc", pid, exePath, modules, &error)) return error;
    for (const xeport::ProcModule& m : modules) {
        MODULEENTRY32 e{};
        e.dwSize = sizeof e;
        e.th32ModuleID = 1;
        e.th32ProcessID = pid;
        e.GlblcntUsage = 0xFFFF;
        e.ProccntUsage = 0xFFFF;
        e.modBaseAddr = reinterpret_cast<BYTE*>((uintptr_t)m.base);
        // The field holds 32 bits; a larger span is reported as the largest value instead of being
        // cut to its low bits.
        e.modBaseSize = m.size > 0xFFFFFFFFull ? 0xFFFFFFFFu : (DWORD)m.size;
        e.hModule = reinterpret_cast<HMODULE>((uintptr_t)m.base);
        if (!ToAnsi(m.path, e.szExePath, sizeof e.szExePath)) continue;
        if (!ToAnsi(FileName(m.path), e.szModule, sizeof e.szModule)) continue;
        s.modules.push_back(e);
    }
    return ERROR_SUCCESS;
}

// The shared body of the First and Next calls; the member pointers choose the list and its
// position. The caller must set dwSize beforehand. The shared pointer keeps the snapshot alive to
// the end of the call, even when another thread closes the handle meanwhile.
template <class Entry>
BOOL Step(HANDLE h, Entry* entry, bool first, std::vector<Entry> Snapshot::*list,
          size_t Snapshot::*next) {
    if (!entry || entry->dwSize < sizeof(Entry)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<Snapshot> s = T().Find(h);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(s->mu);
    size_t& at = (*s).*next;
    // First rewinds, so a list can be walked again. Next without a First starts at the first
    // entry, as positions begin at 0.
    if (first) at = 0;
    const std::vector<Entry>& entries = (*s).*list;
    if (at >= entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    // The copy overwrites dwSize with the stored entry's size, so the caller's own value is put
    // back.
    const DWORD size = entry->dwSize;
    *entry = entries[at++];
    entry->dwSize = size;
    return TRUE;
}

} // namespace

// The name may itself hold blanks and parentheses, so it runs from the first "(" to the last ")":
// "12 (a) b) S 1" gives the name "a) b". When a later field is missing the result is false, though
// the name is already set.
bool xeport::ProcParseStat(const std::string& text, ProcProcess& out) {
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    out.name = text.substr(open + 1, close - open - 1);
    const char* p = text.data() + close + 1;
    const char* end = text.data() + text.size();
    // Fields after the name: state, then parent (4) ... thread count (20).
    while (p < end && *p == ' ') ++p;
    if (p >= end) return false;
    ++p; // the state letter
    uint64_t v = 0;
    // Every field in between must be read too, since fields are found only by counting.
    for (int field = 4; field <= 20; ++field) {
        if (!ParseNumber(p, end, v)) return false;
        if (field == 4) out.parent = (DWORD)v;
        if (field == 20) out.threads = (DWORD)v;
    }
    return true;
}

// Joins all mappings of one file into a single module that spans from its lowest to its highest
// address, and returns the modules sorted by base. A line that does not parse is skipped without
// ending the walk.
std::vector<xeport::ProcModule> xeport::ProcParseMaps(const std::string& text) {
    std::vector<ProcModule> out;
    std::map<std::string, size_t> index;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', (size_t)(end - p)));
        if (!eol) eol = end;
        const char* q = p;
        uint64_t start = 0, stop = 0;
        bool ok = ParseHex(q, eol, start) && q < eol && *q == '-' && ParseHex(++q, eol, stop) &&
                  stop >= start;
        // perms, offset, device and inode, then the path after blanks.
        for (int field = 0; ok && field < 4; ++field) {
            // Each turn steps over the blanks and one field; a line that ends too early is
            // dropped.
            if (q >= eol || *q != ' ') ok = false;
            while (q < eol && *q == ' ') ++q;
            while (q < eol && *q != ' ') ++q;
        }
        if (ok) {
            while (q < eol && *q == ' ') ++q;
            // Only mappings of files have a path with a leading slash; anonymous memory and names
            // like [heap] are passed over. The path takes the rest of the line, as it may contain
            // blanks.
            if (q < eol && *q == '/') {
                std::string path(q, (size_t)(eol - q));
                auto it = index.find(path);
                if (it == index.end()) {
                    index.emplace(path, out.size());
                    out.push_back(ProcModule{path, start, stop - start});
                } else {
                    ProcModule& m = out[it->second];
                    // The top is worked out before the base moves, because the size counts from
                    // the old base. With 0x1000-0x2000 known, 0x3000-0x5000 gives top 0x5000 and
                    // size 0x4000, the gap included.
                    const uint64_t top = std::max(m.base + m.size, stop);
                    m.base = std::min(m.base, start);
                    m.size = top - m.base;
                }
            }
        }
        p = eol + 1;
    }
    // Sorting has to wait until here, as index holds positions in out.
    std::stable_sort(out.begin(), out.end(),
                     [](const ProcModule& a, const ProcModule& b) { return a.base < b.base; });
    return out;
}

// A root that cannot be opened gives an empty list. Processes may end during the walk, so one
// whose stat cannot be read or parsed is skipped.
std::vector<xeport::ProcProcess> xeport::ProcReadProcesses(const std::string& root) {
    std::vector<ProcProcess> out;
    DIR* dir = ::opendir(root.c_str());
    if (!dir) return out;
    const uid_t me = ::geteuid();
    while (dirent* d = ::readdir(dir)) {
        ProcProcess p;
        if (!ParsePid(d->d_name, p.pid)) continue;
        const std::string folder = root + "/" + d->d_name;
        std::string stat;
        if (!ReadSmallFile(folder + "/stat", stat, nullptr)) continue; // ended meanwhile
        if (!ProcParseStat(stat, p)) continue;
        struct stat st;
        p.ownUser = ::stat(folder.c_str(), &st) == 0 && st.st_uid == me;
        char exe[4096];
        const ssize_t n = ::readlink((folder + "/exe").c_str(), exe, sizeof exe - 1);
        // Without a readable link, exe stays empty and the name from the stat line is all there
        // is.
        if (n > 0) p.exe.assign(exe, (size_t)n);
        out.push_back(std::move(p));
    }
    ::closedir(dir);
    // The directory promises no order, so the list is sorted by pid.
    std::sort(out.begin(), out.end(),
              [](const ProcProcess& a, const ProcProcess& b) { return a.pid < b.pid; });
    return out;
}

bool xeport::ProcReadModules(const std::string& root, DWORD pid, const std::string& exe,
                             std::vector<ProcModule>& out, DWORD* error) {
    out.clear();
    std::string text;
    int e = 0;
    if (!ReadSmallFile(root + "/" + std::to_string(pid) + "/maps", text, &e)) {
        // Other failures, such as a process that has ended or a file above the size limit, count
        // as a wrong process id.
        if (error) *error = e == EACCES || e == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER;
        return false;
    }
    out = ProcParseMaps(text);
    if (!exe.empty()) {
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const ProcModule& m) { return m.path == exe; });
        // Brings the program itself to the front, where Module32First finds it, and keeps the
        // others in address order: a, b, exe, c becomes exe, a, b, c.
        if (it != out.end()) std::rotate(out.begin(), it, it + 1);
    }
    return true;
}

void xeport::SetModuleSnapshotHook(ModuleSnapshotHook hook) { g_hook.store(hook); }

bool xeport::kernel::CloseSnapshotHandle(HANDLE handle) { return T().Remove(handle); }

// The flags can be combined, and a list that was not asked for stays empty, so its First call ends
// with ERROR_NO_MORE_FILES. A failure to read the modules fails the whole snapshot, even if the
// processes were already gathered.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId) {
    auto s = std::make_shared<Snapshot>();
    if (flags & TH32CS_SNAPPROCESS) FillProcesses(*s);
    if (flags & (TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32)) {
        if (DWORD e = FillModules(*s, processId)) {
            SetLastError(e);
            return INVALID_HANDLE_VALUE;
        }
    }
    return T().Add(std::move(s));
}

BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry) {
    return Step(snapshot, entry, true, &Snapshot::processes, &Snapshot::nextProcess);
}

BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry) {
    return Step(snapshot, entry, false, &Snapshot::processes, &Snapshot::nextProcess);
}

BOOL Module32First(HANDLE snapshot, LPMODULEENTRY32 entry) {
    return Step(snapshot, entry, true, &Snapshot::modules, &Snapshot::nextModule);
}

BOOL Module32Next(HANDLE snapshot, LPMODULEENTRY32 entry) {
    return Step(snapshot, entry, false, &Snapshot::modules, &Snapshot::nextModule);
}
