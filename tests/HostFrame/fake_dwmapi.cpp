// A stand-in for the desktop window manager's library: two of its functions, which
// answer what a test can see.
#include <cstdint>

extern "C" {

__attribute__((visibility("default"))) int32_t DwmGetWindowAttribute(void*, uint32_t attribute,
                                                                     void* data, uint32_t size) {
    if (size != 4 || !data) return (int32_t)0x80070057;
    *static_cast<uint32_t*>(data) = 0x1000 + attribute;
    return 0;
}

__attribute__((visibility("default"))) int32_t DwmSetWindowAttribute(void*, uint32_t attribute,
                                                                     const void*, uint32_t) {
    return attribute == 2 ? 0 : (int32_t)0x80070057;
}

__attribute__((visibility("default"))) int32_t DwmFlush() {
    return 0;
}
}
