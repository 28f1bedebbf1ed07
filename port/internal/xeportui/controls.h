// Between the window manager and the standard controls, inside the UI library.
#pragma once

#include <cstddef>

#include <xeport/user.h>

namespace xeport::controls {

// One standard control class. The window manager registers each when it starts,
// in a tier of its own: found after the classes of the module asked and the
// global ones, so a program may register a class of the same name for itself.
struct SystemClass {
    const char16_t* name;
    WNDPROC proc;
    UINT style;
    int wndExtra;
    UINT cursorId;  // a system cursor (IDC_ number), 0 for none
    int background; // a system colour + 1 as the class brush, 0 for none
};

const SystemClass* SystemClasses(size_t* count);

} // namespace xeport::controls
