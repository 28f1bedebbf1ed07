// Small helpers the platform global's sources share.
#pragma once

#include "XeBaseLib/Xe_WString.h"

namespace xe_global {

// "none" 0, "static" 2, "session" 3, "dynamic" 4 (case ignored); another word leaves
// the level.
void ReadCacheLevel(const Xe_WString& word, int& level);

} // namespace xe_global
