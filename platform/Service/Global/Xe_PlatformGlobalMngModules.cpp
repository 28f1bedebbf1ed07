// Component modules of the platform manager: loading by name, records of the loaded
// modules, and making components through them.
#include <xeport/module.h>

#include "XeScriptLib/Xe_DebugContext.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

const int kErrLoad = XE_MSG_COMPONENT_MODULE_LOAD;
const int kErrLoaded = XE_MSG_COMPONENT_LIBRARY_LOADED;
const char kSource[] = "Xe_PlatformGlobalMng";

// An empty path counts as no file. The resolved file name is thrown away; only the answer matters,
// and it decides whether LoadFrom goes on to its next candidate.
bool FileExists(const Xe_WString& modulePath) {
    char file[4096];
    return !modulePath.IsEmpty() && xeport::ResolveModuleFile(modulePath, file, sizeof file);
}

Xe_Result LoadFailure(const Xe_WString& url, const Xe_WString& file) {
    Xe_WString arg(url);
    // Adds the slash only where one is needed: URL "a/b" with file "GridU" gives "a/b/GridU.dll",
    // "a/b/" gives the same text, and an empty URL gives "GridU.dll".
    if (!arg.IsEmpty() && arg[arg.GetLength() - 1] != u'/') arg += u"/";
    arg += file;
    arg += u".dll";
    Xe_Result r;
    r.AddMsg(kErrLoad, kSource, __LINE__, (const WCHAR*)arg, (const WCHAR*)nullptr);
    return r;
}

// One attempt in one folder: the name with "U" first, then the name as given when
// the first file is not there. 0 on success; otherwise exists tells whether a file
// was found (a module that refused to load, or the wrong version).
int LoadFrom(Xe_Module& module, const Xe_WString& dir, const Xe_WString& base,
             const Xe_WString& file, const Xe_WString& url, int version, bool moduleMode,
             bool& exists) {
    const Xe_WString names[] = {file, base};
    // Reset on each call, so the second folder's answer does not carry over what the first one
    // found.
    exists = false;
    for (const Xe_WString& name : names) {
        const int rc = moduleMode ? module.LoadFrameModule2(dir, name, url, version)
                                  : module.LoadFrameModule(dir, name, version);
        if (rc == 0) return 0;
        // A file that is present but would not load ends the search here. For base "Grid", a GridU
        // that is refused is reported, and the plain Grid is not tried in its place.
        if (FileExists(module.GetPath())) {
            exists = true;
            return rc;
        }
    }
    return -1;
}

} // namespace

// ---- records

void Xe_LibItem::Set(const Xe_LibItem& other) {
    // Skips assigning the members to themselves when a record is set from itself.
    if (&other == this) return;
    m_names = other.m_names;
    m_module = other.m_module;
}

Xe_LibItem& Xe_LibItemList::operator[](int index) const {
    static Xe_LibItem empty;
    Xe_LibItem* item = GetItem(index);
    return item ? *item : empty;
}

// One record can carry several component names. The answer is the index of the record, not of the
// name inside it.
int Xe_LibItemList::FindComponentName(const WCHAR* name) const {
    if (!name) return -1;
    for (int i = 0, n = Count(); i < n; ++i) {
        const Xe_LibItem* item = GetItem(i);
        if (!item) continue;
        for (int k = 0, m = item->m_names.Count(); k < m; ++k)
            if (xe_stricmp2W(item->m_names[k], name) == 0) return i;
    }
    return -1;
}

int Xe_LibItemList::FindModule(const WCHAR* path) const {
    if (!path) return -1;
    for (int i = 0, n = Count(); i < n; ++i) {
        const Xe_LibItem* item = GetItem(i);
        if (item && xe_stricmp2W(item->m_module.GetPath(), path) == 0) return i;
    }
    return -1;
}

// ---- loading

Xe_Result Xe_PlatformGlobalMng::LoadComponentDll(const Xe_WString& path, const Xe_WString& version,
                                                 const Xe_WString& url, const Xe_WString& module,
                                                 const Xe_WString& name) {
    // A module name selects LoadFrameModule2, which also takes the URL, and makes a missing file
    // an error. Without one, the component name doubles as the file name.
    const bool moduleMode = !module.IsEmpty();
    const Xe_WString base = moduleMode ? module : name;
    if (base.IsEmpty()) {
        Xe_Result r;
        r.AddMsg(kErrLoad, kSource, __LINE__, u"[NULL].dll", (const WCHAR*)nullptr);
        return r;
    }
    // The check goes by component name alone. A call that gives only a module name passes it, so
    // such a module is not recognised here as already loaded.
    if (!name.IsEmpty() && m_modules.FindComponentName(name) >= 0) return Xe_Result(kErrLoaded);

    Xe_LibItem* item = new Xe_LibItem;
    const Xe_WString file = base + u"U";
    const int ver = version.ToInteger();
    bool exists = false;
    int rc = LoadFrom(item->m_module, path, base, file, url, ver, moduleMode, exists);
    // The manager's own component folder is tried only when the first folder held no candidate
    // file. A file found there but refused keeps its error instead of being covered by another
    // copy.
    if (rc != 0 && !exists)
        rc = LoadFrom(item->m_module, m_strComponentPath, base, file, url, ver, moduleMode, exists);
    if (rc != 0) {
        delete item;
        // A component name alone that is found nowhere is simply not there.
        if (!exists && !moduleMode) return Xe_Result(0);
        return LoadFailure(url, file);
    }
    // Without a component name the record starts nameless and FindComponentName passes over it
    // until CreateFrameObject adds a name.
    if (!name.IsEmpty()) item->m_names.Add(name);
    // The debugger hears of the module in the form the system writes module paths.
    if (Xe_DebugContext* debug = GetDebugContext())
        debug->SendMessageStr(Xe_WString(u"Loaded ") + path + u"\\" + file + u".dll\n");
    // From here the list owns the record; FreeAllComponentDll deletes it, and the module goes with
    // it.
    m_modules.Add(item);
    return Xe_Result(0);
}

Xe_Result Xe_PlatformGlobalMng::LoadDefaultComponentDll(const Xe_WString& path,
                                                        const Xe_WString& version,
                                                        const Xe_WString& url) {
    // Only the second load's result reaches the caller. That load gets an empty path first and
    // then falls back on the manager's component folder. It also carries a component name, so a
    // repeated call answers that the library is already loaded.
    LoadComponentDll(path, version, url, u"XeComctl330", Xe_WString());
    return LoadComponentDll(Xe_WString(), version, url, u"XeAxCommon330", u"XeAxCommon330");
}

Xe_Result Xe_PlatformGlobalMng::LoadAllComponentDll(const Xe_WString& path,
                                                    const Xe_DOMElement* container) {
    if (!container) return Xe_Result(-1);
    const Xe_WString& url = container->GetAttrStr(u"URL");
    const Xe_WString& version = container->GetAttrStr(u"Version");
    Xe_Result r = LoadDefaultComponentDll(path, version, url);
    for (int i = 0, n = container->GetChildCount(); i < n; ++i) {
        const Xe_DOMElement* child = container->GetChildItem(i);
        if (!child || xe_stricmp2W(child->GetTag(), u"Component") != 0) continue;
        // The loop goes on after a component that fails, so later components in the container
        // still get their chance.
        r.Set(LoadComponentDll(path, version, url, child->GetAttrStr(u"Module"),
                               child->GetAttrStr(u"Name")));
    }
    return r;
}

void Xe_PlatformGlobalMng::FreeAllComponentDll(const Xe_DOMElement* container) {
    // Null means every module; a container limits the work to the components it names.
    if (!container) {
        // Last loaded goes first, so a module that depends on an earlier one is released before
        // it.
        for (int i = m_modules.Count() - 1; i >= 0; --i) {
            try {
                delete m_modules.GetItem(i);
            } catch (...) {
                // One module failing to let go does not keep the others loaded.
            }
        }
        // The entries point at deleted records by now and must not outlive this call.
        m_modules.Clear();
        return;
    }
    for (int i = container->GetChildCount() - 1; i >= 0; --i) {
        const Xe_DOMElement* child = container->GetChildItem(i);
        if (!child || xe_stricmp2W(child->GetTag(), u"Component") != 0) continue;
        // Dropping a record drops all of its names. If two children name components of one module,
        // the first one handled unloads it and the second finds -1 and is skipped.
        const int k = m_modules.FindComponentName(child->GetAttrStr(u"Name"));
        if (k < 0) continue;
        delete m_modules.GetItem(k);
        m_modules.Delete(k, 1);
    }
}

// ---- components

Xe_Component* Xe_PlatformGlobalMng::CreateFrameObject(const Xe_WString& kind,
                                                      const Xe_WString& name) {
    // Modules are asked in list order and the first that makes the object wins, so load order
    // decides between two modules that know the same name.
    for (int i = 0, n = m_modules.Count(); i < n; ++i) {
        Xe_LibItem* item = m_modules.GetItem(i);
        if (!item) continue;
        void* made = item->m_module.CreateFrameObject(kind, name);
        if (!made) continue;
        // The record learns the name from the successful call. After that FindLibItem finds it,
        // and LoadComponentDll with this name answers that it is already loaded.
        if (!name.IsEmpty() && item->m_names.Find(name) < 0) item->m_names.Add(name);
        // The cast from void* adjusts nothing, so the module must hand out the address of the
        // Xe_Component part itself.
        return static_cast<Xe_Component*>(made);
    }
    return nullptr;
}

// The index is good only until a record is removed, since later records then move down; -1 means
// no record carries the name.
LONG Xe_PlatformGlobalMng::FindLibItem(const Xe_WString& name) {
    return m_modules.FindComponentName(name);
}

Xe_LibItem* Xe_PlatformGlobalMng::GetLibItem(int index) {
    return m_modules.GetItem(index);
}

// The list takes the record over despite the const parameter: FreeAllComponentDll will delete it,
// so it must come from new and must not be freed by the caller.
LONG Xe_PlatformGlobalMng::AddLib(const Xe_LibItem* item) {
    return m_modules.Add(const_cast<Xe_LibItem*>(item));
}
