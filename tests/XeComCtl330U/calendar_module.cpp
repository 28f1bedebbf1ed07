// A component module that makes what its host program's factory makes: forms built
// from documents then get components of the program's own build of the library,
// whose window makers the program chooses. The program hands its factory over
// after loading the module.
#include <cstddef>

namespace {

void* (*s_factory)(const char16_t* kind) = nullptr;

} // namespace

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

__attribute__((visibility("default"))) void* CreateFrameObject(const char16_t* kind) {
    return s_factory ? s_factory(kind) : nullptr;
}

__attribute__((visibility("default"))) void
XeCalendarTestSetFactory(void* (*factory)(const char16_t*)) {
    s_factory = factory;
}
}
