// The grid module's theme wrapper and empty string.
#include "grid/model/Xe_GridModule.h"

namespace {
Xe_UxTheme g_gridTheme;
const Xe_WString g_empty;
} // namespace

Xe_UxTheme& XeGridTheme() {
    return g_gridTheme;
}

const Xe_WString& XeGridEmptyString() {
    return g_empty;
}
