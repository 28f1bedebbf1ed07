// Visibility of the layer's own interfaces. Symbols are hidden by default; what
// other libraries call is marked with the macro of the library that holds it.
#pragma once

#define XE_VISIBLE __attribute__((visibility("default")))

#define XE_PORT_KERNEL_API XE_VISIBLE
