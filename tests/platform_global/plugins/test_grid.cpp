// A component module that only answers its interface version (set at build time),
// so that the loader's search can be followed from folder to folder.
extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return XE_TEST_GRID_VERSION;
}

__attribute__((visibility("default"))) void* CreateFrameObject(const char16_t*) {
    return nullptr;
}
}
