// The registry key holder and the one-shot thread sync event.
#include "XePlatformLib/Xe_Registry.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <vector>

#include "XeBaseLib/Xe_Buffer.h"

namespace {

// Wraps one open registry key and supplies an event on which one thread waits for another.
// CRegistry holds at most one key: opening or creating another closes the current one, and the
// value methods work on whichever key is held. Xe_ThreadSyncEvent is shared by the thread that
// created it, which waits in Lock, and the one that calls SetEvent; each side gives up one share
// and the later one frees the object.
HKEY Root(CRegistry::Keys root) {
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(root));
}

int Ok(LSTATUS rc) {
    return rc == ERROR_SUCCESS ? 1 : 0;
}

} // namespace

int CRegistry::OpenKey(Keys root, const WCHAR* path) {
    return OpenKey(Root(root), path, KEY_ALL_ACCESS);
}

int CRegistry::OpenKey(HKEY root, const WCHAR* path, REGSAM access) {
    // The old key is closed before the new one is tried, so after a failed open the holder is
    // empty, not back on its former key.
    CloseKey();
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, access, &key) != ERROR_SUCCESS) return 0;
    m_hKey = key;
    return 1;
}

int CRegistry::CreateKey(Keys root, const WCHAR* path) {
    return CreateKey(Root(root), path, KEY_ALL_ACCESS);
}

int CRegistry::CreateKey(HKEY root, const WCHAR* path, REGSAM access) {
    CloseKey();
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return 0;
    m_hKey = key;
    return 1;
}

int CRegistry::SetValue(const WCHAR* name, const WCHAR* text) {
    DWORD n = 0;
    while (text && text[n]) ++n;
    const LSTATUS rc = RegSetValueExW(m_hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                      n * (DWORD)sizeof(WCHAR));
    if (rc != ERROR_SUCCESS) return 0;
    // Forces the change to disk at once instead of leaving it to the system's lazy write; the
    // outcome is not checked.
    RegFlushKey(m_hKey);
    return 1;
}

int CRegistry::SetValue(const WCHAR* name, DWORD value) {
    const LSTATUS rc = RegSetValueExW(m_hKey, name, 0, REG_DWORD,
                                      reinterpret_cast<const BYTE*>(&value), sizeof value);
    if (rc != ERROR_SUCCESS) return 0;
    RegFlushKey(m_hKey);
    return 1;
}

namespace {

// Type and size of a value; false when the query fails other than for room.
bool QueryValue(HKEY key, const WCHAR* name, DWORD& type, DWORD& size) {
    type = REG_NONE;
    size = 0;
    const LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    return rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
}

// A text value cut at its first null; false when it cannot be read.
bool ReadText(HKEY key, const WCHAR* name, DWORD size, Xe_WString& text) {
    // Registry text may be stored without a terminator, so one element more than the query may
    // fill stays zero. For 10 bytes the buffer has 7 characters and the query is offered 12 bytes,
    // leaving the seventh as the end.
    std::vector<WCHAR> buf(size / sizeof(WCHAR) + 2, 0);
    DWORD type = 0, got = (DWORD)((buf.size() - 1) * sizeof(WCHAR));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &got) !=
        ERROR_SUCCESS)
        return false;
    text = buf.data();
    return true;
}

} // namespace

int CRegistry::GetValue(const WCHAR* name, Xe_WString& text) {
    DWORD type, size;
    if (!QueryValue(m_hKey, name, type, size)) return 0;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return 0;
    // An empty value counts as read, and text keeps whatever the caller had in it.
    if (size == 0) return 1;
    return ReadText(m_hKey, name, size, text) ? 1 : 0;
}

int CRegistry::GetValue(const WCHAR* name, DWORD& value) {
    value = 0;
    // Only four bytes are offered, so a longer value makes the query fail and the method return 0.
    DWORD type = 0, size = sizeof value;
    return Ok(
        RegQueryValueExW(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size));
}

int CRegistry::GetValue(const WCHAR* name, Xe_Variant& value) {
    DWORD type, size;
    if (!QueryValue(m_hKey, name, type, size)) return 0;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        Xe_WString text;
        if (!ReadText(m_hKey, name, size, text)) return 0;
        value = text;
        return 1;
    }
    if (type == REG_DWORD) {
        DWORD n = 0, got = sizeof n;
        if (RegQueryValueExW(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&n), &got) !=
            ERROR_SUCCESS)
            return 0;
        // Stored as signed: 0xFFFFFFFF reads back as -1.
        value = (LONG)n;
        return 1;
    }
    // Every other type is returned as raw bytes. An empty value skips the allocation and yields an
    // empty binary, and SetSize trims the buffer to what the second query delivered.
    Xe_Buffer bytes;
    BYTE* p = size ? bytes.GetSafeBuffer((LONG)size) : nullptr;
    DWORD got = size;
    if (size && !p) return 0;
    if (RegQueryValueExW(m_hKey, name, nullptr, &type, p, &got) != ERROR_SUCCESS) return 0;
    if (size) bytes.SetSize((LONG)got);
    value.SetBinary(bytes);
    return 1;
}

int CRegistry::DeleteKey(Keys root, const WCHAR* path) {
    // Windows refuses to delete a key that still has subkeys, which gives 0 here.
    return Ok(RegDeleteKeyW(Root(root), path));
}

int CRegistry::DeleteValue(const WCHAR* name) {
    return Ok(RegDeleteValueW(m_hKey, name));
}

void CRegistry::CloseKey() {
    if (m_hKey) RegCloseKey(m_hKey);
    // Clearing the handle makes a repeated close harmless; OpenKey, CreateKey and the destructor
    // rely on that.
    m_hKey = nullptr;
}

int CRegistry::SaveKey(const WCHAR* file) {
    return Ok(RegSaveKeyW(m_hKey, file, nullptr));
}

int CRegistry::RestoreKey(const WCHAR* file, DWORD flags) {
    return Ok(RegRestoreKeyW(m_hKey, file, flags));
}

int CRegistry::LoadKey(Keys root, const WCHAR* path, const WCHAR* file) {
    return Ok(RegLoadKeyW(Root(root), path, file));
}

// ---- the thread sync event

struct Xe_ThreadSyncEvent::State {
    std::mutex lock;
    std::condition_variable signalled;
    bool set = false;
    std::atomic<bool> waiterAlive{true};
    std::atomic<bool> waiterDone{false}; // Lock has run, or the waiter has exited
    // One share for the waiting thread and one for the setter.
    std::atomic<int> shares{2};
};

namespace {

void DropShare(Xe_ThreadSyncEvent* event, Xe_ThreadSyncEvent::State* state);

// Events the current thread made and has not yet waited on: its share of each is
// given up when the thread ends.
struct PendingWaits {
    std::vector<std::pair<Xe_ThreadSyncEvent*, Xe_ThreadSyncEvent::State*>> items;
    // Runs when the thread ends. Events it never waited on are marked as abandoned and lose its
    // share, so the setter's later SetEvent frees them.
    ~PendingWaits() {
        for (auto& [event, state] : items) {
            state->waiterAlive = false;
            state->waiterDone = true;
            DropShare(event, state);
        }
    }
    void Remove(Xe_ThreadSyncEvent::State* state) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].second == state) {
                items.erase(items.begin() + (long)i);
                return;
            }
    }
};

thread_local PendingWaits t_pending;

} // namespace

// Frees the pair when this was the last share (the object is trivially destructible
// raw storage made by Create).
namespace {
void DropShare(Xe_ThreadSyncEvent* event, Xe_ThreadSyncEvent::State* state) {
    // fetch_sub returns the count before the subtraction: the first side sees 2 and leaves, the
    // second sees 1 and frees.
    if (state->shares.fetch_sub(1) != 1) return;
    delete state;
    ::operator delete(static_cast<void*>(event));
}
} // namespace

// The calling thread is registered as the waiter, so Lock must run on that same thread: elsewhere
// the entry would stay in this thread's list and the waiter's share would be dropped twice.
// Returns null when memory runs out.
Xe_ThreadSyncEvent* Xe_ThreadSyncEvent::Create() {
    void* memory = ::operator new(sizeof(Xe_ThreadSyncEvent), std::nothrow);
    if (!memory) return nullptr;
    State* state = new (std::nothrow) State;
    if (!state) {
        ::operator delete(memory);
        return nullptr;
    }
    Xe_ThreadSyncEvent* event = new (memory) Xe_ThreadSyncEvent;
    event->m_pState = state;
    t_pending.items.emplace_back(event, state);
    return event;
}

void Xe_ThreadSyncEvent::Lock() {
    State* state = m_pState;
    {
        std::unique_lock<std::mutex> hold(state->lock);
        // Testing the flag lets Lock return at once if SetEvent came first, and ignores spurious
        // wake-ups.
        state->signalled.wait(hold, [state] { return state->set; });
    }
    // Taken off the list before the share is dropped, otherwise the thread's end would drop it
    // again on a freed object.
    t_pending.Remove(state);
    state->waiterDone = true;
    DropShare(this, state);
}

// To be called once per event, since each call gives up a share and the setter has just one.
void Xe_ThreadSyncEvent::SetEvent() {
    State* state = m_pState;
    {
        std::lock_guard<std::mutex> hold(state->lock);
        state->set = true;
        state->signalled.notify_all();
    }
    // From here the waiter may free the object at any moment: only the share is dropped.
    DropShare(this, state);
}

int Xe_ThreadSyncEvent::IsLockThreadAlive() const {
    // Gives 1 from Create until Lock has passed its wait or the creating thread ends. The caller
    // must still hold its share, so ask before SetEvent.
    return m_pState->waiterAlive && !m_pState->waiterDone ? 1 : 0;
}
