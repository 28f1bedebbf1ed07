// Icons and loaded images: icons from icon files and from module resources (frames
// stored as DIBs or as PNG), bitmaps from resources and BMP files, copies at other
// sizes, and icon drawing.
//
// An icon keeps 32-bit pixels and its AND mask. A frame with an alpha channel is
// drawn blended; one without is drawn by its mask (AND) and colour (XOR), as GDI
// draws icons. Where a size is asked that no frame has, the frame nearest to it
// (the larger of two equally near, then the one with most colours) is scaled to
// it. Icons of the system (LoadIconW with no module) are marks without pixels:
// they draw nothing and are never destroyed.
#pragma once

#include <cstddef>

#include "xeport/wingdi.h"

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_COLOR 0x00000002
#define LR_COPYRETURNORG 0x00000004
#define LR_COPYDELETEORG 0x00000008
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_VGACOLOR 0x00000080
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
#define LR_COPYFROMRESOURCE 0x00004000
#define LR_SHARED 0x00008000

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008
#define DI_NOMIRROR 0x0010

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};
typedef ICONINFO* PICONINFO;

// An icon, cursor or bitmap of the module's resources (null module and an ordinal:
// the system's icons and cursors), or of a file with LR_LOADFROMFILE (name is the
// path: an icon file, or a BMP file). cx and cy 0 mean the resource's own size, or
// the system's icon size with LR_DEFAULTSIZE. Bitmaps are device-dependent unless
// LR_CREATEDIBSECTION asks for a DIB section. LR_SHARED answers the same handle for
// the same resource and size; such a handle is never destroyed. Null with the last
// error when there is no such resource or file, or it cannot be read.
XE_PORT_UI_API HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy,
                                 UINT flags);
XE_PORT_UI_API HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// A new bitmap or icon of cx x cy (0: the original's size), stretched; with
// LR_COPYDELETEORG the original is deleted, with LR_COPYRETURNORG an original of
// that size is answered itself.
XE_PORT_UI_API HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT flags);

// Icons from bitmaps: the mask (monochrome; with no colour bitmap its upper half
// is the AND mask and its lower half the XOR image) and the colour bitmap, whose
// alpha channel counts when any pixel has one. The bitmaps stay the caller's.
XE_PORT_UI_API HICON CreateIconIndirect(PICONINFO info);
// New bitmaps the caller deletes: a monochrome mask and a 32-bit colour bitmap.
XE_PORT_UI_API BOOL GetIconInfo(HICON icon, PICONINFO info);
XE_PORT_UI_API HICON CopyIcon(HICON icon);
XE_PORT_UI_API BOOL DestroyIcon(HICON icon);
// One image of an icon resource (RT_ICON: a DIB with its mask, or a PNG; a cursor's
// has its hot spot in two WORDs first) of size bytes.
XE_PORT_UI_API HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL icon,
                                              DWORD version, int cx, int cy, UINT flags);
// The RT_ICON id an icon directory resource (RT_GROUP_ICON) names for that size; 0
// when it names none.
XE_PORT_UI_API int LookupIconIdFromDirectoryEx(const BYTE* dir, BOOL icon, int cx, int cy,
                                               UINT flags);

// Draws the icon at cx x cy (0: its own size, or the system's icon size with
// DI_DEFAULTSIZE). With a brush the picture is made off the screen over that brush
// and copied at once. DI_NORMAL draws the icon, DI_IMAGE its colours alone,
// DI_MASK its mask alone.
XE_PORT_UI_API BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step,
                               HBRUSH flickerFree, UINT flags);
XE_PORT_UI_API BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

namespace xeport {

// The icon reader on its own: the frame of an icon file (size bytes) nearest to
// cx x cy, scaled to that size (0: the frame's own), or null for anything that is
// not a readable icon file. Reads never go past the bytes.
XE_PORT_UI_API HICON IconFromFileBytes(const void* data, size_t size, int cx, int cy);
// The frames of an icon file (0 for anything else).
XE_PORT_UI_API int IconFileFrameCount(const void* data, size_t size);
// The pixel size of an icon; false for a handle that is none (or a system icon).
XE_PORT_UI_API bool IconSize(HICON icon, int* cx, int* cy);
// Icons alive, for leak checks.
XE_PORT_UI_API int IconCount();

} // namespace xeport
