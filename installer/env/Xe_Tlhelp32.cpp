#include "installer/env/Xe_Tlhelp32.h"

#include <cstring>

#include "xeport/synch.h"

Xe_Tlhelp32::~Xe_Tlhelp32() {
    if (m_hSnapshot) Close();
}

bool Xe_Tlhelp32::CreateSnapshot(DWORD flags, DWORD processId) {
    Close();
    HANDLE h = CreateToolhelp32Snapshot(flags, processId);
    m_hSnapshot = h == INVALID_HANDLE_VALUE ? nullptr : h;
    return m_hSnapshot != nullptr;
}

bool Xe_Tlhelp32::Close() {
    if (!m_hSnapshot) return true;
    if (!CloseHandle(m_hSnapshot)) return false;
    m_hSnapshot = nullptr;
    return true;
}

bool Xe_Tlhelp32::FirstProcess(PROCESSENTRY32* entry) {
    if (!entry) return false;
    std::memset(entry, 0, sizeof *entry);
    entry->dwSize = sizeof *entry;
    return Process32First(m_hSnapshot, entry) != FALSE;
}

bool Xe_Tlhelp32::NextProcess(PROCESSENTRY32* entry) {
    if (!entry) return false;
    std::memset(entry, 0, sizeof *entry);
    entry->dwSize = sizeof *entry;
    return Process32Next(m_hSnapshot, entry) != FALSE;
}

bool Xe_Tlhelp32::FirstModule(MODULEENTRY32* entry) {
    if (!entry) return false;
    std::memset(entry, 0, sizeof *entry);
    entry->dwSize = sizeof *entry;
    return Module32First(m_hSnapshot, entry) != FALSE;
}

bool Xe_Tlhelp32::NextModule(MODULEENTRY32* entry) {
    if (!entry) return false;
    std::memset(entry, 0, sizeof *entry);
    entry->dwSize = sizeof *entry;
    return Module32Next(m_hSnapshot, entry) != FALSE;
}
