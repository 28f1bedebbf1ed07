// Common definitions of the base library: its export macro and the Windows types
// its interfaces use.
#pragma once

#include <xeport/export.h>
#include <xeport/wintypes.h>

// A static build of the library's sources (the installer's own) defines it empty.
#ifndef XE_BASE_API
#define XE_BASE_API XE_VISIBLE
#endif
