// The multi-window control module beside the test program, and its entry points
// called in the test's process.
#pragma once

#include "xe_control_module.h"

inline const std::u16string& MxModulePath() {
    static const std::u16string path = XeControlModulePath("KestrovaMX330.so");
    return path;
}

inline HRESULT CallMxModule(const char* entry) {
    return XeCallControlModule(MxModulePath(), entry);
}
