// Kernel handles of the kinds other than mutexes, which CloseHandle and
// WaitForSingleObject (mutex.cpp) hand on when the handle is none of their own. Each
// answers false for a handle it did not make.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "xeport/wintypes.h"

namespace xeport::kernel {

// The handles of one kind: values from a base of their own, each naming a shared object
// that lives while a handle or a user holds it.
template <class T>
class HandleTable {
public:
    explicit HandleTable(uintptr_t base) : m_base(base) {}
    HANDLE Add(std::shared_ptr<T> object) {
        std::lock_guard<std::mutex> lock(m_mu);
        const uintptr_t h = m_base + (++m_next & 0xFFFFFF);
        m_objects[h] = std::move(object);
        return (HANDLE)h;
    }
    std::shared_ptr<T> Find(HANDLE h) {
        std::lock_guard<std::mutex> lock(m_mu);
        auto it = m_objects.find((uintptr_t)h);
        return it == m_objects.end() ? nullptr : it->second;
    }
    bool Remove(HANDLE h) {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_objects.erase((uintptr_t)h) > 0;
    }

private:
    std::mutex m_mu;
    std::map<uintptr_t, std::shared_ptr<T>> m_objects;
    uintptr_t m_base;
    uintptr_t m_next = 0;
};

bool CloseSnapshotHandle(HANDLE handle);
bool CloseEventHandle(HANDLE handle);
// The wait's answer in *result when the handle is an event.
bool WaitEventHandle(HANDLE handle, DWORD ms, DWORD* result);

} // namespace xeport::kernel
