// Common definitions of the class library: its export macro.
#pragma once

#include "XeBaseLib/Xe_BaseDefs.h"

// A static build of the library's sources (the installer's own) defines it empty.
#ifndef XE_CLASS_API
#define XE_CLASS_API XE_VISIBLE
#endif
