// The module's instance of the theme wrapper.
#include "components/common/Xe_ComTheme.h"

namespace {
Xe_UxTheme g_comTheme;
} // namespace

Xe_UxTheme& XeComTheme() {
    return g_comTheme;
}
