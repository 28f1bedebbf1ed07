// The module's entry points, through which the platform binds the library: its
// version, and the factory of components by type name. Objects are freed by the
// platform through their virtual destructor, so nothing frees them here. Nothing
// needs setting up when the module loads: module-wide objects of the components are
// statics of their own, made at load and destroyed at unload.
#include "XeComCtl/Xe_ComFactory.h"

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

__attribute__((visibility("default"))) void* CreateFrameObject(const WCHAR* typeName) {
    return static_cast<Xe_Component*>(XeComCreateComponent(typeName));
}
}
