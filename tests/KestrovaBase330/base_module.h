// The base control module beside the test program, and its entry points called
// in the test's process.
#pragma once

#include "xe_control_module.h"

inline const std::u16string& BaseModulePath() {
    static const std::u16string path = XeControlModulePath("KestrovaBase330.so");
    return path;
}

inline HRESULT CallBaseModule(const char* entry) {
    return XeCallControlModule(BaseModulePath(), entry);
}
