// Common definitions of the base library: its export macro and the Windows types
// its interfaces use.
#pragma once

#include <xeport/export.h>
#include <xeport/wintypes.h>

#define XE_BASE_API XE_VISIBLE
