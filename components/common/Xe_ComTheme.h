// The component library's theme wrapper: one instance for the whole life of the
// module, made when it loads and destroyed when it unloads; the components ask it
// whether visual styles are active and draw through it.
#pragma once

#include "XeUxTheme/Xe_UxTheme.h"

Xe_UxTheme& XeComTheme();
