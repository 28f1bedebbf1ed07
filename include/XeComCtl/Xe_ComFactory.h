// The factory of the standard component library: the type names of the form
// documents it answers, and the class each one makes.
#pragma once

#include "XePlatformLib/Xe_Component.h"

// A new component of the type name (compared without regard to case), not attached
// to a form and without a window; the caller frees it through its virtual
// destructor. Null for a name of no row, a null or empty name, a row whose class is
// not part of the library yet, and when the object cannot be made.
Xe_Component* XeComCreateComponent(const WCHAR* typeName);
