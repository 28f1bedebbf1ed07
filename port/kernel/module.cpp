// Modules by name over dlopen, with the name and folder rules of xeport/module.h.
#include <xeport/assert.h>
#include <xeport/lasterror.h>
#include <xeport/module.h>
#include <xeport/utf.h>

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Guards the tables below. It is not recursive, so code holding it must not call CurrentFolders,
// SplitPath or Resolve, which take it themselves. Loading and final closing run outside it,
// because a module's constructors and destructors may call back into these functions.
std::mutex& Lock() {
    static std::mutex m;
    return m;
}

struct Loaded {
    void* handle;
    // Counts the references given out here, each backed by one reference of dlopen's own.
    int refs;
};

// Both tables outlive every static destructor: modules may be freed late.
std::vector<Loaded>& Table() {
    static auto* v = new std::vector<Loaded>;
    return *v;
}
std::vector<std::string>& Folders() {
    static auto* v = new std::vector<std::string>;
    return *v;
}

std::string ProgramFolder() {
    const std::string p = xeport::ProgramPath();
    if (p.empty()) return "/";
    size_t slash = p.rfind('/');
    // "/opt/app/run" gives "/opt/app". A program directly under the root, or one whose path is
    // unknown, gives "/".
    return slash == 0 || slash == std::string::npos ? std::string("/") : p.substr(0, slash);
}

// The component folders; the program's folder until a caller adds its own.
std::vector<std::string> CurrentFolders() {
    // Returns a copy, so the folders can be searched without holding the lock. The program's
    // folder is a default and drops out of the search once a folder has been added, unless it is
    // added too.
    std::lock_guard<std::mutex> lock(Lock());
    if (Folders().empty()) return {ProgramFolder()};
    return Folders();
}

bool FileExists(const std::string& p) {
    // stat follows symbolic links, so a link to a regular file counts as a file.
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Bytes of multi-byte UTF-8 characters are left alone, so names match without regard to case in
// their ASCII letters only.
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

// The tail must be given in lower case, since only the end of s is lowered.
bool EndsWithNoCase(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && LowerAscii(s.substr(s.size() - n)) == tail;
}

// Separators normalised, doubled ones collapsed, a trailing one dropped; empty
// when a component is "." or "..".
std::string Normalise(std::string p) {
    for (char& c : p)
        if (c == '\\') c = '/';
    std::string out;
    size_t i = 0;
    while (i < p.size()) {
        if (p[i] == '/') {
            if (out.empty() || out.back() != '/') out += '/';
            ++i;
            continue;
        }
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string part = p.substr(i, j - i);
        // Such a path is refused, not resolved; callers treat the empty result as an invalid
        // folder.
        if (part == "." || part == "..") return {};
        out += part;
        i = j;
    }
    // The size test keeps the root: "/" stays "/", while "/opt//app/" becomes "/opt/app".
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// The file in folder whose name equals name without regard to case.
std::string FindNoCase(const std::string& folder, const std::string& name) {
    // The exact spelling is tried first and wins where a folder holds names that differ in case
    // alone. Otherwise the first match in readdir's order is taken, which is not sorted.
    std::string exact = folder == "/" ? "/" + name : folder + "/" + name;
    if (FileExists(exact)) return exact;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return {};
    std::string want = LowerAscii(name), found;
    while (dirent* e = ::readdir(d)) {
        std::string candidate =
            folder == "/" ? "/" + std::string(e->d_name) : folder + "/" + e->d_name;
        if (LowerAscii(e->d_name) == want && FileExists(candidate)) {
            found = candidate;
            break;
        }
    }
    ::closedir(d);
    return found;
}

struct Split {
    bool ok = false;
    std::vector<std::string> folders; // where to look, in order
    std::string name;                 // file name with the ".dll"/".ocx" mapping done
};

// Leaves ok false for an empty path, for a folder that is relative or holds "." or "..", and for a
// path that ends in a separator. Whether the file exists is not looked at here.
Split SplitPath(LPCWSTR path16) {
    Split s;
    if (!path16 || !*path16) return s;
    std::string p = xeport::Utf16ToUtf8(path16);
    if (p.find('\0') != std::string::npos) return s;
    // Quotes around a path with blanks, as registry entries sometimes carry them.
    if (p.size() >= 2 && p.front() == '"' && p.back() == '"') p = p.substr(1, p.size() - 2);
    for (char& c : p)
        if (c == '\\') c = '/';
    const size_t slash = p.rfind('/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return s;
    if (slash == std::string::npos) {
        // Only a bare name is looked for in the component folders; a path with a folder is tried
        // in that folder alone.
        s.folders = CurrentFolders();
    } else {
        if (p[0] != '/') return s; // never relative to the working directory
        // The slash is passed along so that "/x.so" yields the folder "/" and not an empty one,
        // which would be refused.
        std::string folder = Normalise(p.substr(0, slash + 1));
        if (folder.empty()) return s;
        s.folders.push_back(folder);
    }
    // "Grid.DLL" becomes "Grid.so": the stem keeps its case, and FindNoCase takes care of
    // differences.
    if (EndsWithNoCase(name, ".dll") || EndsWithNoCase(name, ".ocx"))
        name = name.substr(0, name.size() - 4) + ".so";
    s.name = name;
    s.ok = true;
    return s;
}

// The result is the path of an existing file, or empty. Must be called without Lock() held, as a
// bare name reads the folder list.
std::string Resolve(LPCWSTR path) {
    Split s = SplitPath(path);
    if (!s.ok) return {};
    const bool hasSo = EndsWithNoCase(s.name, ".so");
    for (const std::string& folder : s.folders) {
        std::string f = FindNoCase(folder, s.name);
        // Both spellings are tried in one folder before the next, so "grid.so" in the first folder
        // comes before "grid" in the second.
        if (f.empty() && !hasSo) f = FindNoCase(folder, s.name + ".so");
        if (!f.empty()) return f;
    }
    return {};
}

bool CopyOut(const std::string& file, char* out, size_t cb) {
    // cb has to cover the terminator: a path of 10 bytes needs 11. A path that does not fit is not
    // cut; the buffer gets an empty string instead.
    if (file.empty() || !out || file.size() + 1 > cb) {
        if (out && cb) *out = 0;
        return false;
    }
    std::memcpy(out, file.c_str(), file.size() + 1);
    return true;
}

// Modules the layer provides itself: a name (lower case, as given with ".dll")
// and a handle of its own that never reaches dlclose.
struct Builtin {
    std::string name;
    // The address has to stay the same for as long as the handle is in use, so a Builtin is
    // allocated once and not deleted.
    char tag = 0; // its address is the handle
    int refs = 0;
};
// Holds pointers, not objects: growth of the vector would otherwise move the tags and change the
// handles.
std::vector<Builtin*>& Builtins() {
    static auto* v = new std::vector<Builtin*>;
    return *v;
}

// Compares addresses without reading through the handle, so any value may be passed in. The caller
// holds Lock().
Builtin* FindBuiltin(const void* handle) {
    for (Builtin* b : Builtins())
        if (&b->tag == handle) return b;
    return nullptr;
}

// A bare name (no folder) of a built-in module, with or without its extension.
Builtin* BuiltinByName(LPCWSTR path) {
    if (!path) return nullptr;
    std::string p = LowerAscii(xeport::Utf16ToUtf8(path));
    if (p.find('/') != std::string::npos || p.find('\\') != std::string::npos) return nullptr;
    for (Builtin* b : Builtins()) {
        // A module registered as "x.dll" answers to "x.dll" and "x". For a name without a dot the
        // stem is the whole name.
        const std::string stem = b->name.substr(0, b->name.rfind('.'));
        if (p == b->name || p == stem) return b;
    }
    return nullptr;
}

// The pointer returned goes stale with the next insertion or removal in Table(), so it is used
// under the same lock.
Loaded* Find(void* handle) {
    for (auto& m : Table())
        if (m.handle == handle) return &m;
    return nullptr;
}

// Under Lock(): one more reference of ours on a module dlopen holds one more for.
void AddReferenceLocked(void* handle) {
    if (Loaded* m = Find(handle))
        ++m->refs;
    else
        Table().push_back({handle, 1});
}

// The program's own handle: never closed.
void* MainHandle() {
    static void* main = ::dlopen(nullptr, RTLD_LAZY);
    return main;
}

// Modules GetModuleHandleW found without taking a reference, with their files, so
// that a handle can be checked against what is still loaded before it is used.
std::unordered_map<void*, std::string>& Found() {
    static auto* m = new std::unordered_map<void*, std::string>;
    return *m;
}

// The handle of a loaded file without a reference of its own; null when it is not
// loaded.
void* LoadedHandleOf(const std::string& file) {
    // RTLD_NOLOAD gives a handle only if the file is already loaded, but still adds a reference,
    // which is given back at once. Nothing here keeps the module loaded afterwards.
    void* h = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (h) ::dlclose(h); // another reference keeps it loaded
    return h;
}

// Under Lock(): the handle names a module loaded now.
bool LiveLocked(void* h) {
    if (!h) return false;
    if (h == MainHandle() || Find(h)) return true;
    auto it = Found().find(h);
    if (it == Found().end()) return false;
    // The file is asked for again and the handles compared, because the module may have gone since
    // and its address may now belong to another. A stale entry is removed.
    if (LoadedHandleOf(it->second) == h) return true;
    Found().erase(it);
    return false;
}

// dlinfo reads through the handle, so it must belong to a loaded module. The program is handled
// apart because its link map carries an empty name.
std::string FileOfHandle(void* h) {
    if (h == MainHandle()) return xeport::ProgramPath();
    link_map* lm = nullptr;
    if (::dlinfo(h, RTLD_DI_LINKMAP, &lm) != 0 || !lm || !lm->l_name) return {};
    return lm->l_name;
}

} // namespace

HMODULE LoadLibraryW(LPCWSTR path) {
    {
        std::lock_guard<std::mutex> lock(Lock());
        // Built-in names are tested first and so take precedence over a file of the same name.
        if (Builtin* b = BuiltinByName(path)) {
            ++b->refs;
            return (HMODULE)&b->tag;
        }
    }
    std::string file = Resolve(path);
    if (file.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        // Reported for any failure of dlopen once the file has been found, a dependency that
        // cannot be loaded included.
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(Lock());
    // dlopen counts as well: one of its references per reference of ours.
    AddReferenceLocked(h);
    return (HMODULE)h;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    {
        std::lock_guard<std::mutex> lock(Lock());
        // A built-in handle is the address of a tag, not something dlsym could take, so the lookup
        // ends here.
        if (Builtin* b = FindBuiltin(module)) {
            (void)b;
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        if (!LiveLocked(module)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
    }
    void* p = name ? ::dlsym(module, name) : nullptr;
    if (!p) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(p);
}

BOOL FreeLibrary(HMODULE module) {
    {
        std::lock_guard<std::mutex> lock(Lock());
        if (Builtin* b = FindBuiltin(module)) {
            // A built-in handle can be known without having been loaded, as BuiltinModule gives it
            // out with a count of 0.
            if (b->refs <= 0) {
                SetLastError(ERROR_INVALID_HANDLE);
                return FALSE;
            }
            --b->refs;
            return TRUE;
        }
        // Handles that hold no counted reference, such as those from GetModuleHandleW alone, are
        // not in the table and are refused.
        Loaded* m = module ? Find(module) : nullptr;
        if (!m) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // A module stays in the table only while it holds references.
        XE_ASSERT(m->refs > 0);
        // The entry goes before dlclose runs. Afterwards the address could be given to another
        // module, which must not meet the old count.
        if (--m->refs == 0) {
            auto& t = Table();
            t.erase(t.begin() + (m - t.data()));
        }
    }
    ::dlclose(module);
    return TRUE;
}

std::string xeport::ProgramPath() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink writes no terminator, so the length comes from n. An empty result means the link
    // could not be read.
    return n > 0 ? std::string(buf, (size_t)n) : std::string();
}

bool xeport::ResolveModuleFile(LPCWSTR path, char* out, size_t cb) {
    return CopyOut(Resolve(path), out, cb);
}

bool xeport::ModuleTargetFile(LPCWSTR path, char* out, size_t cb) {
    std::string file = Resolve(path);
    if (file.empty()) {
        // Nothing exists yet, so the path names where the file would go: the first folder
        // searched. "grid" gives "grid.so" there, while a name that already has a dot is kept.
        Split s = SplitPath(path);
        if (s.ok && !s.folders.empty()) {
            const std::string& folder = s.folders.front();
            file = (folder == "/" ? "/" : folder + "/") + s.name;
            if (!EndsWithNoCase(s.name, ".so") && s.name.find('.') == std::string::npos)
                file += ".so";
        }
    }
    return CopyOut(file, out, cb);
}

// Folders are searched in the order they were added. A folder already present counts as success
// and keeps its place; whether it exists on disk is not checked.
bool xeport::ComponentFolderAdd(LPCWSTR folder) {
    if (!folder || !*folder) return false;
    std::string f = Normalise(xeport::Utf16ToUtf8(folder));
    if (f.empty() || f[0] != '/') return false;
    std::lock_guard<std::mutex> lock(Lock());
    for (const auto& have : Folders())
        if (have == f) return true;
    Folders().push_back(f);
    return true;
}

void xeport::ComponentFoldersReset() {
    std::lock_guard<std::mutex> lock(Lock());
    Folders().clear();
}

// Goes through CurrentFolders, so the program's folder counts for as long as no folder has been
// added.
bool xeport::IsComponentFolder(LPCWSTR folder) {
    if (!folder || !*folder) return false;
    std::string f = Normalise(xeport::Utf16ToUtf8(folder));
    if (f.empty() || f[0] != '/') return false;
    for (const auto& have : CurrentFolders())
        if (have == f) return true;
    return false;
}

// Gives the count kept here, not dlopen's; a module known only through GetModuleHandleW gives 0.
int xeport::ModuleRefCount(HMODULE module) {
    std::lock_guard<std::mutex> lock(Lock());
    if (Builtin* b = FindBuiltin(module)) return b->refs;
    Loaded* m = module ? Find(module) : nullptr;
    return m ? m->refs : 0;
}

// Registers the name on first use and returns the same handle afterwards, also for the bare stem:
// after "x.dll", "X" finds it. No reference is taken, so FreeLibrary fails until LoadLibraryW or
// GetModuleHandleExW has added one.
HMODULE xeport::BuiltinModule(LPCWSTR name) {
    std::lock_guard<std::mutex> lock(Lock());
    if (Builtin* b = BuiltinByName(name)) return (HMODULE)&b->tag;
    if (!name || !*name) return nullptr;
    std::string n = LowerAscii(xeport::Utf16ToUtf8(name));
    if (n.find('/') != std::string::npos || n.find('\\') != std::string::npos) return nullptr;
    auto* b = new Builtin;
    b->name = n;
    Builtins().push_back(b);
    return (HMODULE)&b->tag;
}

HMODULE xeport::LiveModule(HMODULE module) {
    std::lock_guard<std::mutex> lock(Lock());
    return LiveLocked(module) ? module : nullptr;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
    if (!name) return (HMODULE)MainHandle();
    {
        std::lock_guard<std::mutex> lock(Lock());
        if (Builtin* b = BuiltinByName(name)) return (HMODULE)&b->tag;
    }
    const std::string file = Resolve(name);
    void* h = file.empty() ? nullptr : LoadedHandleOf(file);
    if (!h) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(Lock());
    // Without this entry LiveLocked would not know the handle, and GetProcAddress would refuse it.
    // Modules in the table need none.
    if (!Find(h) && h != MainHandle()) Found()[h] = file;
    return (HMODULE)h;
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* module) {
    if (!module) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *module = nullptr;
    void* h = nullptr;
    std::string file;
    if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
        Dl_info info;
        link_map* lm = nullptr;
        // With this flag name is not a string but an address inside the module wanted.
        if (!::dladdr1((const void*)name, &info, (void**)&lm, RTLD_DL_LINKMAP) || !lm) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        // An empty name in the link map marks the program itself.
        if (!lm->l_name || !lm->l_name[0]) {
            *module = (HMODULE)MainHandle();
            return TRUE;
        }
        file = lm->l_name;
        h = LoadedHandleOf(file);
    } else {
        h = GetModuleHandleW(name);
        // The program is returned without counting. For null, GetModuleHandleW has already set the
        // last error.
        if (h == MainHandle() || !h) {
            *module = (HMODULE)h;
            return h != nullptr;
        }
        std::lock_guard<std::mutex> lock(Lock());
        if (Builtin* b = FindBuiltin(h)) {
            if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) ++b->refs;
            *module = (HMODULE)h;
            return TRUE;
        }
        file = FileOfHandle(h);
    }
    if (!h || file.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) {
        // The reference of LoadLibraryW: dlopen's own count goes with it.
        void* again = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        // The module may have been unloaded, or replaced, since h was obtained. A reference taken
        // on something else is given back.
        if (again != h) {
            if (again) ::dlclose(again);
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        std::lock_guard<std::mutex> lock(Lock());
        // The reference dlopen has just added is kept, and FreeLibrary later closes it. The table
        // now vouches for the handle, so its entry in Found() can go.
        AddReferenceLocked(h);
        Found().erase(h);
    } else {
        std::lock_guard<std::mutex> lock(Lock());
        if (!Find(h)) Found()[h] = file;
    }
    *module = (HMODULE)h;
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD size) {
    std::string file;
    {
        std::lock_guard<std::mutex> lock(Lock());
        void* h = module ? (void*)module : MainHandle();
        // The handle is checked first, since FileOfHandle would read through one that is no longer
        // loaded.
        if (LiveLocked(h)) file = FileOfHandle(h);
    }
    if (file.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    const std::u16string wide = xeport::Utf8ToUtf16(file);
    if (!out || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // With size 10 and a path of 20 units, 9 units and a terminator are written and 10 is
    // returned. A path that fits returns its length without the terminator, so a result equal to
    // size means it was cut.
    if (wide.size() + 1 > size) {
        wide.copy(out, size - 1);
        out[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    wide.copy(out, wide.size());
    out[wide.size()] = 0;
    return (DWORD)wide.size();
}
