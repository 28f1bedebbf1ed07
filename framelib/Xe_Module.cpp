// Xe_Handle cells and Xe_Module: loading by folder and name, the version check,
// the object entry points and the installer retry.
#include "XeFrameLib/Xe_Module.h"

#include <xeport/module.h>
#include <xeport/process.h>

#include <climits>
#include <string>

#include "framelib/Xe_FrameStatics.h"

// ---------------------------------------------------------------- Xe_Handle

namespace {

// The pooled cell is laid out as an Xe_BufferData header followed directly by the slot that
// m_pData points to, so stepping back one header reaches the count. The slot must come from
// AllocBuffer; a pointer to any other void* would give a header made of unrelated memory.
inline Xe_BufferData* HeaderOf(void** slot) {
    return reinterpret_cast<Xe_BufferData*>(slot) - 1;
}

} // namespace

// Copying shares the cell: the count goes up by one and both handles then point to the same slot.
// An empty source leaves this one empty.
Xe_Handle::Xe_Handle(const Xe_Handle& other) : m_pData(nullptr) {
    if (other.m_pData) {
        HeaderOf(other.m_pData)->AddRef();
        m_pData = other.m_pData;
    }
}

Xe_Handle::Xe_Handle_Data* Xe_Handle::AllocBuffer() {
    Xe_Handle_Data* d = xe_frame::g_handlePool.Alloc();
    if (d) {
        // The slot is cleared because a cell from the pool may still hold the handle of its last
        // user.
        d->nDataLength = (int32_t)sizeof(void*);
        *reinterpret_cast<void**>(d->data()) = nullptr;
    }
    return d;
}

Xe_Handle::Xe_Handle_Data* Xe_Handle::GetData() const {
    return m_pData ? HeaderOf(m_pData) : nullptr;
}

void Xe_Handle::FreeData(Xe_Handle_Data* data) {
    if (data) xe_frame::g_handlePool.Free(data);
}

void Xe_Handle::Release(Xe_Handle_Data* data) {
    if (data && data->Release() <= 0) FreeData(data);
}

// m_pData is cleared before the count drops, so this object never points to a cell that has gone
// back to the pool.
void Xe_Handle::Release() {
    Xe_Handle_Data* d = GetData();
    m_pData = nullptr;
    Release(d);
}

// Copy on write. A sole owner gets its own slot back; a shared or absent cell is replaced by a
// fresh one that starts with the old value. With a count of 2, the other holder keeps its cell at
// 1 and does not see what is written here. Null means the pool gave no cell, and the old one is
// then still held.
void** Xe_Handle::GetSafeBuffer() {
    Xe_Handle_Data* d = GetData();
    if (d && d->nRefs <= 1) return m_pData;
    Xe_Handle_Data* fresh = AllocBuffer();
    if (!fresh) return nullptr;
    void** slot = reinterpret_cast<void**>(fresh->data());
    if (d) *slot = *m_pData;
    Release();
    m_pData = slot;
    return m_pData;
}

// The new cell is counted before the old one is let go. Two handles on the same cell return early,
// so the count stays as it was.
void Xe_Handle::Set(const Xe_Handle& other) {
    if (m_pData == other.m_pData) return;
    if (other.m_pData) HeaderOf(other.m_pData)->AddRef();
    Release();
    m_pData = other.m_pData;
}

// Null empties the handle without taking a cell. Otherwise a failed allocation leaves the old
// value in place, which is why Load reads the handle back afterwards.
void Xe_Handle::Set(void* handle) {
    if (!handle) {
        Release();
        return;
    }
    if (void** slot = GetSafeBuffer()) *slot = handle;
}

int Xe_Handle::GetRefs() const {
    Xe_Handle_Data* d = GetData();
    return d ? d->nRefs : 0;
}

// ---------------------------------------------------------------- paths

namespace {

// An exported function by name, as the type it is called through.
template <class F> F Entry(HMODULE h, const char* name) {
    // A missing export comes back as null, so callers test the result before calling it. The cast
    // goes through a plain function pointer type on its way to F.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(h, name)));
}

bool IsSeparator(WCHAR c) {
    return c == u'/' || c == u'\\';
}

bool IsIdentChar(WCHAR c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

bool HasDot(const WCHAR* s) {
    for (; s && *s; ++s)
        if (*s == u'.') return true;
    return false;
}

// Letters, digits and "_", optionally one "." and an extension of the same.
bool IsPlainModuleName(const std::u16string& name) {
    // "Grid.dll" stops at the dot with i = 4, and j runs from 5 to the end at 8, so it passes.
    // "a.b.c" fails because j stops at the second dot, "lib." because nothing follows the dot, and
    // ".dll" because i is 0.
    size_t i = 0;
    while (i < name.size() && IsIdentChar(name[i])) ++i;
    if (i == 0) return false;
    if (i == name.size()) return true;
    if (name[i] != u'.') return false;
    size_t j = i + 1;
    while (j < name.size() && IsIdentChar(name[j])) ++j;
    return j > i + 1 && j == name.size();
}

} // namespace

// Joins "/opt/mods" and "Grid" with ".dll" to "/opt/mods/Grid.dll". A separator is added only
// where the folder lacks one, and an empty folder gives the bare name. A dot anywhere in the name
// counts as an extension, so "Grid.so" stays as it is.
Xe_WString Xe_Module::MakeModulePath(const WCHAR* dir, const WCHAR* name, const WCHAR* ext) {
    Xe_WString path(dir);
    const int n = path.GetLength();
    if (n > 0 && !IsSeparator(path[n - 1])) path += u'/';
    path += name;
    if (!name || !HasDot(name)) path += ext;
    return path;
}

// Unlike MakeModulePath this adds no extension; the source must offer the module under the name
// exactly as given.
Xe_WString Xe_Module::MakeRemotePath(const WCHAR* source, const WCHAR* name) {
    Xe_WString path(source);
    const int n = path.GetLength();
    if (n > 0 && !IsSeparator(path[n - 1])) path += u'/';
    path += name;
    return path;
}

// Splits at the last slash of either kind. The name must be plain and the folder must be one
// xeport accepts as a component folder; a bare name passes without a folder test.
bool Xe_Module::IsAllowedModulePath(const WCHAR* path) {
    if (!path || !*path) return false;
    std::u16string p(path);
    const size_t cut = p.find_last_of(u"/\\");
    if (cut == std::u16string::npos) return IsPlainModuleName(p);
    if (!IsPlainModuleName(p.substr(cut + 1))) return false;
    std::u16string folder = p.substr(0, cut);
    // For "/x.dll" the cut is at 0 and the folder comes out empty, though it means the root.
    if (folder.empty()) folder = u"/";
    return xeport::IsComponentFolder(folder.c_str());
}

// ---------------------------------------------------------------- Xe_Module

Xe_Module& Xe_Module::operator=(const Xe_Module& other) {
    if (this != &other) {
        // Set would give up the old cell without unloading its library, so the old module is freed
        // first. When both share one cell there is nothing to free, and Set returns at once.
        if (!m_handle.SharesWith(other.m_handle)) FreeFrameModule();
        m_handle.Set(other.m_handle);
        m_path = other.m_path;
    }
    return *this;
}

Xe_Module::~Xe_Module() {
    m_path.Empty();
    FreeFrameModule();
}

// The old module goes first: Load judges success by whether m_handle is filled, so a handle left
// from before would pass for the new one.
int Xe_Module::LoadFrameModule(const WCHAR* dir, const WCHAR* name, int version) {
    FreeFrameModule();
    m_path = MakeModulePath(dir, name, u".DLL");
    return Load(version);
}

int Xe_Module::LoadFrameModule2(const WCHAR* dir, const WCHAR* name, const WCHAR* source,
                                int version) {
    FreeFrameModule();
    m_path = MakeModulePath(dir, name, u".dll");
    if (source && *source) return Load2(MakeRemotePath(source, name), version);
    return Load(version);
}

int Xe_Module::LoadFrameModule2(const Xe_WString& dir, const Xe_WString& name,
                                const Xe_WString& source, int version) {
    return LoadFrameModule2((const WCHAR*)dir, (const WCHAR*)name, (const WCHAR*)source, version);
}

// The result is 0 only when the library is loaded, exports GetFrameObjectVersion and reports
// exactly the version asked for. A missing export counts as a wrong version, and in both cases the
// module is unloaded again.
int Xe_Module::Load(int version) {
    if (!m_path.IsEmpty() && IsAllowedModulePath(m_path)) {
        if (HMODULE h = LoadLibraryW(m_path)) {
            m_handle.Set((void*)h);
            if (!m_handle.GetHandle()) FreeLibrary(h); // no cell could be had
        }
    }
    if (!m_handle.GetHandle()) return XE_FRAME_ERR_LOAD;
    auto getVersion =
        Entry<XE_GETFRAMEOBJECTVERSION>((HMODULE)m_handle.GetHandle(), "GetFrameObjectVersion");
    if (!getVersion || getVersion() != version) {
        FreeFrameModule();
        return XE_FRAME_ERR_VERSION;
    }
    return 0;
}

int Xe_Module::Load2(const Xe_WString& remote, int version) {
    const int rc = Load(version);
    // Only a module that is not there is fetched: another version of it is kept.
    if (rc == 0 || rc == XE_FRAME_ERR_VERSION) return rc;
    // The installer's result is not looked at; the second Load decides, and its code is what the
    // caller gets.
    DownLoadNewVersion(m_path, remote);
    return Load(version);
}

namespace {

std::u16string Utf8To16(const char* s) {
    Xe_WString w(s, -1, 65001);
    return std::u16string(w.IsEmpty() ? u"" : (const WCHAR*)w);
}

std::u16string DefaultInstaller() {
    const std::string p = xeport::ProgramPath();
    if (p.empty()) return {};
    // "/opt/app/run" gives "/opt/app/xeinstlr". Without a slash rfind gives npos, adding 1 wraps
    // to 0, and the bare installer name remains.
    return Utf8To16((p.substr(0, p.rfind('/') + 1) + "xeinstlr").c_str());
}

} // namespace

int Xe_Module::DownLoadNewVersion(const WCHAR* local, const WCHAR* remote) {
    // The installer places the file where the loader will look for it.
    char target[PATH_MAX];
    if (!local || !IsAllowedModulePath(local) ||
        !xeport::ModuleTargetFile(local, target, sizeof target))
        return XE_FRAME_ERR_DOWNLOAD;
    const WCHAR* set = Xe_FrameSettings::GetInstallerPath();
    std::u16string program = set ? std::u16string(set) : DefaultInstaller();
    std::u16string localArg = Utf8To16(target);
    std::u16string remoteArg = remote ? remote : u"";
    // The array holds pointers into localArg and remoteArg, so both strings must outlive the start
    // of the process.
    const LPCWSTR args[] = {localArg.c_str(), remoteArg.c_str(), u"WEB"};
    xeport::ProcessHandle* p = xeport::ProcessStart(program.c_str(), args, 3);
    if (!p) return XE_FRAME_ERR_DOWNLOAD;
    // Starts as a failure, so an exit code that was never filled in cannot read as success.
    DWORD code = 1;
    const int waited = xeport::ProcessWait(p, Xe_FrameSettings::GetInstallerTimeout(), &code);
    xeport::ProcessClose(p); // one still running past the limit is ended here
    return waited == 0 && code == 0 ? 0 : XE_FRAME_ERR_DOWNLOAD;
}

// CreateFrameObject is preferred; a module exporting both entry points never sees the id. Null
// means no module, no entry point or a refusal by the module.
void* Xe_Module::CreateFrameObject(const WCHAR* kind, const WCHAR* id) {
    HMODULE h = (HMODULE)m_handle.GetHandle();
    if (!h) return nullptr;
    if (auto create = Entry<XE_CREATEFRAMEOBJECT>(h, "CreateFrameObject")) return create(kind);
    if (auto create2 = Entry<XE_CREATEFRAMEOBJECT2>(h, "CreateFrameObject2"))
        return create2(kind, id);
    return nullptr;
}

// Returns 1 when the module took the object back and 0 when it has no entry point for that. On 0
// the object still exists and the caller must delete it, as Xe_SvcWrapper::FreeService does.
int Xe_Module::FreeFrameObject(const WCHAR* id, void* object) {
    HMODULE h = (HMODULE)m_handle.GetHandle();
    if (!h) return 0;
    if (auto free1 = Entry<XE_FREEFRAMEOBJECT>(h, "FreeFrameObject")) {
        free1(object);
        return 1;
    }
    if (auto free2 = Entry<XE_FREEFRAMEOBJECT2>(h, "FreeFrameObject2")) {
        free2(id, object);
        return 1;
    }
    return 0;
}

int Xe_Module::FreeFrameModule() {
    if (void* h = m_handle.GetHandle()) {
        // The library is unloaded by the last holder. With two modules on one cell, the first sees
        // a count of 2 and just lets go; the second sees 1 and calls FreeLibrary. The count must
        // be read before Release, which clears the handle.
        if (m_handle.GetRefs() <= 1) FreeLibrary((HMODULE)h);
        m_handle.Release();
    }
    return 0;
}
