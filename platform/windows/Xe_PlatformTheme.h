// The platform library's own theme wrapper: the form windows ask it whether visual
// styles are active. Made when the library loads and destroyed when it unloads.
#pragma once

#include "XeUxTheme/Xe_UxTheme.h"

Xe_UxTheme& XePlatformTheme();
