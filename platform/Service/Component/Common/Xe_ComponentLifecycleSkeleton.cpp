// Placeholder body of the component's window handle: the framework window object
// it is read from comes with the framework layer. The work that brings that layer
// replaces it and removes this file.
#include "Xe_Component.h"

HWND Xe_Component::GetHandle() {
    return nullptr;
}
