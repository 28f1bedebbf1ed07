// One Toolhelp snapshot of the processes or of one process's modules (the layer reads
// them from /proc), with the 8-bit entries.
#pragma once

#include "xeport/tlhelp32.h"

class Xe_Tlhelp32 {
public:
    Xe_Tlhelp32() = default;
    Xe_Tlhelp32(const Xe_Tlhelp32&) = delete;
    Xe_Tlhelp32& operator=(const Xe_Tlhelp32&) = delete;
    virtual ~Xe_Tlhelp32();

    bool CreateSnapshot(DWORD flags, DWORD processId);
    bool Close();
    bool FirstProcess(PROCESSENTRY32* entry);
    bool NextProcess(PROCESSENTRY32* entry);
    bool FirstModule(MODULEENTRY32* entry);
    bool NextModule(MODULEENTRY32* entry);
    bool IsOpen() const { return m_hSnapshot != nullptr; }

private:
    HANDLE m_hSnapshot = nullptr;
};
