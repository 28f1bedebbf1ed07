// CRegistry, the holder of one registry key that every host uses, and
// Xe_ThreadSyncEvent, the one-shot event a worker waits on until the
// user-interface thread has handled its message.
#pragma once

#include <xeport/registry.h>

#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class XE_PLATFORM_API CRegistry {
public:
    // The predefined root keys.
    enum Keys : ULONG_PTR {
        classesRoot = (ULONG_PTR)(LONG)0x80000000,
        currentUser = (ULONG_PTR)(LONG)0x80000001,
        localMachine = (ULONG_PTR)(LONG)0x80000002,
    };

    CRegistry() : m_hKey(nullptr) {}
    // Closes the key.
    virtual ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // Every int result: 1 on success, 0 otherwise. A failed open or create leaves no key.
    int OpenKey(Keys root, const WCHAR* path); // full access
    int OpenKey(HKEY root, const WCHAR* path, REGSAM access);
    int CreateKey(Keys root, const WCHAR* path); // full access, non-volatile
    int CreateKey(HKEY root, const WCHAR* path, REGSAM access);
    // REG_SZ without a stored terminator; the key is flushed after a write.
    int SetValue(const WCHAR* name, const WCHAR* text);
    int SetValue(const WCHAR* name, DWORD value);
    // REG_SZ or REG_EXPAND_SZ (not expanded), cut at the first null; an empty value
    // leaves text as it was.
    int GetValue(const WCHAR* name, Xe_WString& text);
    // Up to four bytes of the value whatever its type; 0 first.
    int GetValue(const WCHAR* name, DWORD& value);
    // Text, an integer for REG_DWORD, else the raw bytes as a binary value.
    int GetValue(const WCHAR* name, Xe_Variant& value);
    int DeleteKey(Keys root, const WCHAR* path);
    int DeleteValue(const WCHAR* name);
    void CloseKey();
    // Saved subtrees of the open key.
    int SaveKey(const WCHAR* file);
    int RestoreKey(const WCHAR* file, DWORD flags);
    int LoadKey(Keys root, const WCHAR* path, const WCHAR* file);

    operator HKEY() const { return m_hKey; }

protected:
    HKEY m_hKey;
};

// Shared by one waiting thread and the user-interface thread; whichever of the two
// is last frees it. A waiter that ends without Lock gives up its share when it exits.
class XE_PLATFORM_API Xe_ThreadSyncEvent {
public:
    Xe_ThreadSyncEvent(const Xe_ThreadSyncEvent&) = delete;
    Xe_ThreadSyncEvent& operator=(const Xe_ThreadSyncEvent&) = delete;

    // Made on the waiting thread; null without memory.
    static Xe_ThreadSyncEvent* Create();
    // Waits without time-out until the event is set, then lets go of the object.
    void Lock();
    // Sets it from the user-interface side, then lets go of the object.
    void SetEvent();
    // 1 while the waiting thread runs.
    int IsLockThreadAlive() const;

    struct State; // opaque: the event and the shares

private:
    Xe_ThreadSyncEvent() : m_pState(nullptr) {}
    ~Xe_ThreadSyncEvent() {}
    State* m_pState;
};
