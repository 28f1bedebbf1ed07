// The library-wide catalogue accessor, built with the library's other statics in
// their start-up order; the message views and log readers look texts up through it.
#pragma once

#include "XeClassLib/Xe_ErrorMsg.h"

namespace xe_class {

extern Xe_ErrorMsg g_errorMsg;

} // namespace xe_class
