// Common definitions of the class library: its export macro.
#pragma once

#include "XeBaseLib/Xe_BaseDefs.h"

#define XE_CLASS_API XE_VISIBLE
