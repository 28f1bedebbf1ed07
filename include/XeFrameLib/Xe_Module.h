// Plug-in modules: Xe_Handle, a shared cell holding one module handle, and
// Xe_Module, the holder of one loaded plug-in module with its version check,
// object entry points and the installer retry.
//
// Module paths: the folder, a "/" unless it already ends in a separator, then the
// name; a name without any "." gets the extension (".DLL" from LoadFrameModule,
// ".dll" from LoadFrameModule2), which the kernel layer maps to ".so". A name must
// be a plain identifier (letters, digits, "_"), optionally with one extension of
// the same characters; a folder must be one of the configured component folders,
// and an empty folder leaves the kernel layer to look in them. Anything else is
// not loaded (XE_FRAME_ERR_LOAD), though the path is kept.
#pragma once

#include <xeport/windef.h>

#include "XeBaseLib/Xe_BufferPool.h"
#include "XeFrameLib/Xe_FrameDefs.h"
#include "XeBaseLib/Xe_WString.h"

class XE_FRAME_API Xe_Handle {
public:
    typedef Xe_BufferData Xe_Handle_Data;

    Xe_Handle() : m_pData(nullptr) {}
    Xe_Handle(void* handle) : m_pData(nullptr) { Set(handle); }
    Xe_Handle(const Xe_Handle& other);
    ~Xe_Handle() { Release(); }
    Xe_Handle& operator=(const Xe_Handle& other) {
        Set(other);
        return *this;
    }
    Xe_Handle& operator=(HINSTANCE handle) {
        Set((void*)handle);
        return *this;
    }

    // Drops this value's reference; the cell goes back to the pool at zero.
    void Release();
    void Set(const Xe_Handle& other);
    // Non-null: the cell is made this value's own (copy on write), then written;
    // null: the cell is dropped.
    void Set(void* handle);

    void* GetHandle() const { return m_pData ? *m_pData : nullptr; }
    operator HINSTANCE() const { return (HINSTANCE)GetHandle(); }
    operator void*() const { return GetHandle(); }
    int GetRefs() const;
    bool SharesWith(const Xe_Handle& other) const { return m_pData == other.m_pData; }
    bool operator==(void* handle) const { return GetHandle() == handle; }
    bool operator!=(void* handle) const { return GetHandle() != handle; }

protected:
    Xe_Handle_Data* AllocBuffer();
    void** GetSafeBuffer();
    Xe_Handle_Data* GetData() const;
    static void Release(Xe_Handle_Data* data);
    static void FreeData(Xe_Handle_Data* data);

    void** m_pData; // the handle slot of a pooled cell, or null
};

class XE_FRAME_API Xe_Module {
public:
    Xe_Module() {}
    // Shares the other's module and copies its path.
    Xe_Module(const Xe_Module& other) = default;
    // Lets go of this holder's module first, then shares the other's.
    Xe_Module& operator=(const Xe_Module& other);
    ~Xe_Module();

    int LoadFrameModule(const WCHAR* dir, const WCHAR* name, int version);
    int LoadFrameModule2(const WCHAR* dir, const WCHAR* name, const WCHAR* source, int version);
    int LoadFrameModule2(const Xe_WString& dir, const Xe_WString& name, const Xe_WString& source,
                         int version);

    // CreateFrameObject(kind) when exported, else CreateFrameObject2(kind, id);
    // null without either or without a module.
    void* CreateFrameObject(const WCHAR* kind, const WCHAR* id);
    // 1 when the module's FreeFrameObject (or FreeFrameObject2) took the object;
    // 0 when it has neither or no module is loaded: the caller then deletes it.
    int FreeFrameObject(const WCHAR* id, void* object);
    // Unloads the module when this holder is its last, then lets go; always 0.
    int FreeFrameModule();

    void* GetHandle() const { return m_handle.GetHandle(); }
    const Xe_WString& GetPath() const { return m_path; }
    // References on the shared handle cell (0 when empty).
    int GetRefs() const { return m_handle.GetRefs(); }

    // The module path from folder, name and extension; the remote path from a
    // source and a name (no extension added).
    static Xe_WString MakeModulePath(const WCHAR* dir, const WCHAR* name, const WCHAR* ext);
    static Xe_WString MakeRemotePath(const WCHAR* source, const WCHAR* name);
    // Whether a module path may be loaded: identifier name, configured folder.
    static bool IsAllowedModulePath(const WCHAR* path);

protected:
    int Load(int version);
    int Load2(const Xe_WString& remote, int version);
    int DownLoadNewVersion(const WCHAR* local, const WCHAR* remote);

    Xe_Handle m_handle;
    Xe_WString m_path;
};
