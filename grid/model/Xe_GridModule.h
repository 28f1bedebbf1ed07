// The grid module's own objects, made when the module loads and destroyed when it
// unloads: its theme wrapper (each module keeps its own record of the theme library)
// and an empty string. The object pools are the static handlers of the pooled
// classes (Xe_GridModel.h, Xe_GridExprCache.h).
#pragma once

#include "XeUxTheme/Xe_UxTheme.h"
#include "XeBaseLib/Xe_WString.h"

Xe_UxTheme& XeGridTheme();
const Xe_WString& XeGridEmptyString();
