// A module for the loader's tests.
extern "C" __attribute__((visibility("default"))) int XeKernelTestAnswer() {
    return 42;
}

// The module's own handle, as a module finds it.
#include <xeport/module.h>

extern "C" __attribute__((visibility("default"))) HMODULE XeKernelTestSelf() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCWSTR)&XeKernelTestSelf, &self);
    return self;
}
