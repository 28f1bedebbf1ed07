// The library's instance of the theme wrapper (its record is the library's own).
#include "platform/windows/Xe_PlatformTheme.h"

namespace {
Xe_UxTheme g_platformTheme;
} // namespace

Xe_UxTheme& XePlatformTheme() {
    return g_platformTheme;
}
