// Per-user folders of this system.
#pragma once

#include <string>

#include "xeport/export.h"

namespace xeport {

// The folder cache files lie under: $XDG_CACHE_HOME/kestrova/, else
// $HOME/.cache/kestrova/ (with its final "/"); not created.
XE_PORT_KERNEL_API std::string UserCacheFolder();

// The folder of the user's settings: $XDG_CONFIG_HOME/kestrova/, else
// $HOME/.config/kestrova/ (with its final "/"); empty when neither is known; not created.
XE_PORT_KERNEL_API std::string UserSettingsFolder();

// The user's data home, where desktop entries and MIME packages of the user's own
// lie: $XDG_DATA_HOME/, else $HOME/.local/share/ (with its final "/"); empty when
// neither is known; not created.
XE_PORT_KERNEL_API std::string UserDataHome();

// Whether a folder is, or lies in, one of this system's own folders: the running
// program's folder, the cache folder above, and the settings and data folders
// ($XDG_CONFIG_HOME/kestrova/ and $XDG_DATA_HOME/kestrova/, else below $HOME). Links are
// resolved on both sides; a folder that does not exist is none of them. Files there are
// the system's own, never a user's document.
XE_PORT_KERNEL_API bool IsOwnFolder(const std::string& folder);

} // namespace xeport
