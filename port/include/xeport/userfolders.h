// Per-user folders of this system.
#pragma once

#include <string>

#include "export.h"

namespace xeport {

// The folder cache files lie under: $XDG_CACHE_HOME/kestrova/, else
// $HOME/.cache/kestrova/ (with its final "/"); not created.
XE_PORT_KERNEL_API std::string UserCacheFolder();

} // namespace xeport
