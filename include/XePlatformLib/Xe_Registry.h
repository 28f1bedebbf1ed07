// CRegistry, the holder of one registry key that every host uses, and
// Xe_ThreadSyncEvent, the one-shot event a worker waits on until the
// user-interface thread has handled its message.
#pragma once

#include <xeport/registry.h>

#include "Xe_PlatformDefs.h"
#include "Xe_Variant.h"

class XE_PLATFORM_API CRegistry {
public:
    CRegistry() : m_hKey(nullptr) {}
    // Closes the key.
    virtual ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // 1 on success, 0 otherwise.
    int OpenKey(HKEY root, const WCHAR* path, REGSAM access);
    // null: the default value. 1 on success, the value by its registry type.
    int GetValue(const WCHAR* name, Xe_Variant& value);
    int GetValue(const WCHAR* name, DWORD& value);
    void CloseKey();

protected:
    HKEY m_hKey;
};

class XE_PLATFORM_API Xe_ThreadSyncEvent {
public:
    Xe_ThreadSyncEvent() {}
    virtual ~Xe_ThreadSyncEvent() {}
    Xe_ThreadSyncEvent(const Xe_ThreadSyncEvent&) = delete;
    Xe_ThreadSyncEvent& operator=(const Xe_ThreadSyncEvent&) = delete;

    // Makes the one-shot sync object.
    int Create();
    // Waits without time-out until the event is set, then frees the object.
    void Lock();
    // Sets it from the user-interface side.
    void SetEvent();
};
