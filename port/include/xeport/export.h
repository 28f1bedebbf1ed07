// Visibility of the layer's own interfaces. Symbols are hidden by default; what
// other libraries call is marked with the macro of the library that holds it.
#pragma once

#define XE_VISIBLE __attribute__((visibility("default")))

#define XE_PORT_KERNEL_API XE_VISIBLE
// The OLE pieces that need windows (pictures, fonts, drag and drop, embedded objects)
// and the framework's window classes: libraries over both COM and the window layer.
#define XE_PORT_OLE_API XE_VISIBLE
#define XE_PORT_MFC_API XE_VISIBLE
