// The drawing layer: device contexts, pens, brushes, fonts, bitmaps, DIB sections,
// regions, lines and shapes, block transfers and text.
//
// Pixels are ours: every primitive is rasterised by the layer's own code into 32-bit
// surfaces (a top-level window's surface, a bitmap selected into a memory DC), with
// GDI's pixel rules and no anti-aliasing: a line leaves out its end point, a
// rectangle (l, t, r, b) covers l..r-1 and t..b-1, the pen of Rectangle and Ellipse
// lies inside the rectangle and a null pen makes the filled area one pixel smaller
// on the right and bottom. Text is drawn from FreeType glyphs (shaped by HarfBuzz,
// right-to-left runs ordered by FriBidi) into the same pixels, through the same
// clipping.
//
// Coordinates are MM_TEXT: a logical point maps to a device point by the window and
// viewport origins only (SetMapMode keeps the mode it is given but scales nothing).
// Handles of drawing objects are 32-bit ids from a table, carried in pointer-typed
// values, so a stale handle is refused; stock objects are never deleted.
#pragma once

#include "xeport/windef.h"

typedef float FLOAT;

#define CLR_INVALID 0xFFFFFFFF
#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L
#define GDI_ERROR 0xFFFFFFFFL
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))

// Object types (GetObjectType)
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// Binary raster operations (SetROP2)
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Ternary raster operations. Bits 16..23 are the truth table over pattern, source
// and destination (bit index P*4 + S*2 + D); every one of the 256 is carried out.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
#define NOMIRRORBITMAP 0x80000000
#define CAPTUREBLT 0x40000000

// Background modes
#define TRANSPARENT 1
#define OPAQUE 2

// Stretching modes
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// Polygon fill modes
#define ALTERNATE 1
#define WINDING 2

// Arc directions
#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// Mapping modes
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// Layout
#define LAYOUT_RTL 0x00000001
#define LAYOUT_BITMAPORIENTATIONPRESERVED 0x00000008

// Text alignment
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256
#define TA_MASK (TA_BASELINE + TA_CENTER + TA_UPDATECP + TA_RTLREADING)

// ExtTextOutW
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
#define ETO_RTLREADING 0x0080
#define ETO_NUMERICSLOCAL 0x0400
#define ETO_NUMERICSLATIN 0x0800
#define ETO_IGNORELANGUAGE 0x1000
#define ETO_PDY 0x2000

// Pens
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

// Brushes
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define BS_PATTERN8X8 7
#define BS_DIBPATTERN8X8 8
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Regions
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define RGN_MIN RGN_AND
#define RGN_MAX RGN_COPY
#define RDH_RECTANGLES 1
#ifndef NULLREGION
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#endif

// Bitmaps
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
#define BI_JPEG 4L
#define BI_PNG 5L
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04L

// Device capabilities
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define SCALINGFACTORX 114
#define SCALINGFACTORY 115
#define VREFRESH 116
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define BLTALIGNMENT 119
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

// Fonts
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_ULTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_DEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_ULTRABOLD 800
#define FW_HEAVY 900
#define FW_BLACK 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define MAC_CHARSET 77
#define SHIFTJIS_CHARSET 128
#define HANGEUL_CHARSET 129
#define HANGUL_CHARSET 129
#define JOHAB_CHARSET 130
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
// tmPitchAndFamily: TMPF_FIXED_PITCH set means a variable-pitch font, as in GDI.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
typedef BITMAP* LPBITMAP;

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};

struct EXTLOGPEN {
    DWORD elpPenStyle;
    DWORD elpWidth;
    UINT elpBrushStyle;
    COLORREF elpColor;
    ULONG_PTR elpHatch;
    DWORD elpNumEntries;
    DWORD elpStyleEntry[1];
};

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTW* LPLOGFONTW;

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICW* LPTEXTMETRICW;

struct ABC {
    int abcA;
    UINT abcB;
    int abcC;
};
typedef ABC* LPABC;

struct RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
};

struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
};
typedef RGNDATA* LPRGNDATA;

struct XFORM {
    FLOAT eM11;
    FLOAT eM12;
    FLOAT eM21;
    FLOAT eM22;
    FLOAT eDx;
    FLOAT eDy;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

XE_DECLARE_HANDLE(HPALETTE);

// Device contexts. Memory DCs start with a 1 x 1 monochrome bitmap, the black pen,
// the white brush, the system font, white background, black text, OPAQUE,
// R2_COPYPEN and BLACKONWHITE, as on Windows. CreateDCW knows "DISPLAY" (the
// screen: every top-level window's surface over the desktop colour).
XE_PORT_UI_API HDC CreateCompatibleDC(HDC dc);
XE_PORT_UI_API HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* devmode);
XE_PORT_UI_API BOOL DeleteDC(HDC dc);
XE_PORT_UI_API int SaveDC(HDC dc);
XE_PORT_UI_API BOOL RestoreDC(HDC dc, int saved);
XE_PORT_UI_API int GetDeviceCaps(HDC dc, int index);
XE_PORT_UI_API BOOL GdiFlush();

XE_PORT_UI_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
XE_PORT_UI_API HGDIOBJ GetCurrentObject(HDC dc, UINT type);
XE_PORT_UI_API HGDIOBJ GetStockObject(int index);
// Deleting a pen, brush or font still selected into a DC frees its handle at once
// and the object when the DC lets it go; a bitmap selected into a DC is refused.
XE_PORT_UI_API BOOL DeleteObject(HGDIOBJ obj);
XE_PORT_UI_API int GetObjectW(HGDIOBJ obj, int size, LPVOID out);
XE_PORT_UI_API DWORD GetObjectType(HGDIOBJ obj);

XE_PORT_UI_API COLORREF SetBkColor(HDC dc, COLORREF color);
XE_PORT_UI_API COLORREF GetBkColor(HDC dc);
XE_PORT_UI_API int SetBkMode(HDC dc, int mode);
XE_PORT_UI_API int GetBkMode(HDC dc);
XE_PORT_UI_API COLORREF SetTextColor(HDC dc, COLORREF color);
XE_PORT_UI_API COLORREF GetTextColor(HDC dc);
XE_PORT_UI_API int SetROP2(HDC dc, int rop2);
XE_PORT_UI_API int GetROP2(HDC dc);
XE_PORT_UI_API UINT SetTextAlign(HDC dc, UINT align);
XE_PORT_UI_API UINT GetTextAlign(HDC dc);
XE_PORT_UI_API int SetStretchBltMode(HDC dc, int mode);
XE_PORT_UI_API int GetStretchBltMode(HDC dc);
XE_PORT_UI_API int SetPolyFillMode(HDC dc, int mode);
XE_PORT_UI_API int GetPolyFillMode(HDC dc);
XE_PORT_UI_API int SetArcDirection(HDC dc, int direction);
XE_PORT_UI_API int GetArcDirection(HDC dc);
XE_PORT_UI_API int SetMapMode(HDC dc, int mode);
XE_PORT_UI_API int GetMapMode(HDC dc);
XE_PORT_UI_API DWORD SetLayout(HDC dc, DWORD layout);
XE_PORT_UI_API DWORD GetLayout(HDC dc);
XE_PORT_UI_API int SetTextCharacterExtra(HDC dc, int extra);
XE_PORT_UI_API int GetTextCharacterExtra(HDC dc);
XE_PORT_UI_API COLORREF SetDCBrushColor(HDC dc, COLORREF color);
XE_PORT_UI_API COLORREF GetDCBrushColor(HDC dc);
XE_PORT_UI_API COLORREF SetDCPenColor(HDC dc, COLORREF color);
XE_PORT_UI_API COLORREF GetDCPenColor(HDC dc);
XE_PORT_UI_API BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
XE_PORT_UI_API BOOL GetBrushOrgEx(HDC dc, LPPOINT pt);
XE_PORT_UI_API BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
XE_PORT_UI_API BOOL GetViewportOrgEx(HDC dc, LPPOINT pt);
XE_PORT_UI_API BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
XE_PORT_UI_API BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
XE_PORT_UI_API BOOL GetWindowOrgEx(HDC dc, LPPOINT pt);
XE_PORT_UI_API BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old);
XE_PORT_UI_API BOOL LPtoDP(HDC dc, LPPOINT points, int count);
XE_PORT_UI_API BOOL DPtoLP(HDC dc, LPPOINT points, int count);
// The DC's origin on the screen (a window DC's window or client origin).
XE_PORT_UI_API BOOL GetDCOrgEx(HDC dc, LPPOINT pt);
XE_PORT_UI_API BOOL GetCurrentPositionEx(HDC dc, LPPOINT pt);

// Clipping. The clip region is kept in device coordinates, as on Windows; a null
// region with SelectClipRgn removes it. RectVisible and PtVisible test logical
// coordinates against the clip region and the visible part of the window.
XE_PORT_UI_API int SelectClipRgn(HDC dc, HRGN region);
XE_PORT_UI_API int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
XE_PORT_UI_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
XE_PORT_UI_API int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
XE_PORT_UI_API int OffsetClipRgn(HDC dc, int dx, int dy);
XE_PORT_UI_API int GetClipBox(HDC dc, LPRECT rect);
// 1 and a copy of the clip region, 0 when the DC has none, -1 on error.
XE_PORT_UI_API int GetClipRgn(HDC dc, HRGN region);
XE_PORT_UI_API BOOL RectVisible(HDC dc, const RECT* rect);
XE_PORT_UI_API BOOL PtVisible(HDC dc, int x, int y);

// Pens and brushes. Cosmetic styled pens (dash 18-6, dot 3-3, dash-dot 9-6-3-6,
// dash-dot-dot 9-3-3-3-3-3 pixels) draw their gaps in the background colour when the
// mode is OPAQUE; a pen wider than one pixel is solid with round ends and joins.
XE_PORT_UI_API HPEN CreatePen(int style, int width, COLORREF color);
XE_PORT_UI_API HPEN CreatePenIndirect(const LOGPEN* pen);
XE_PORT_UI_API HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                                 const DWORD* styles);
XE_PORT_UI_API HBRUSH CreateSolidBrush(COLORREF color);
XE_PORT_UI_API HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// A monochrome pattern draws its 0 bits in the DC's text colour and its 1 bits in
// its background colour; a colour pattern draws its own pixels.
XE_PORT_UI_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
XE_PORT_UI_API HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
XE_PORT_UI_API HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage);

// Fonts. A LOGFONTW is realised through fontconfig when it is first drawn with or
// measured: "MS Sans Serif", "Tahoma", "Arial", "System" and the other Windows sans
// faces map to Liberation Sans, "Times New Roman" to Liberation Serif, "Courier New"
// to Liberation Mono (metric-compatible), the Korean, Japanese and Chinese system
// faces to WenQuanYi Micro Hei; characters the face lacks come from WenQuanYi Micro
// Hei, then DejaVu Sans. A negative height is the character (em) height in pixels, a
// positive one the cell height, 0 a 16-pixel cell.
XE_PORT_UI_API HFONT CreateFontIndirectW(const LOGFONTW* font);
XE_PORT_UI_API HFONT CreateFontW(int height, int width, int escapement, int orientation,
                                 int weight, DWORD italic, DWORD underline, DWORD strikeOut,
                                 DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                                 DWORD quality, DWORD pitchAndFamily, LPCWSTR face);

// Palettes: only what DIB_PAL_COLORS and the default palette need.
XE_PORT_UI_API HPALETTE CreatePalette(const LOGPALETTE* palette);
XE_PORT_UI_API HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
XE_PORT_UI_API UINT RealizePalette(HDC dc);
XE_PORT_UI_API COLORREF GetNearestColor(HDC dc, COLORREF color);

// Bitmaps. Compatible bitmaps of window and screen DCs have the screen's depth; a
// compatible bitmap of a memory DC takes the format of the bitmap selected into it
// (so one from a new memory DC is monochrome), as on Windows. DIB sections have 1,
// 4, 8, 16 (5-5-5, or BI_BITFIELDS 5-6-5), 24 or 32 bits per pixel, top-down for a
// negative height; their bits stay where CreateDIBSection put them and drawing goes
// straight into them. Copies between a monochrome bitmap and colour follow GDI: to
// colour, 0 bits take the destination's text colour and 1 bits its background
// colour; from colour, pixels of the source's background colour become 1.
XE_PORT_UI_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                                    const void* bits);
XE_PORT_UI_API HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
XE_PORT_UI_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
XE_PORT_UI_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                        HANDLE section, DWORD offset);
XE_PORT_UI_API HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init,
                                      const void* bits, const BITMAPINFO* info, UINT usage);
XE_PORT_UI_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                             LPBITMAPINFO info, UINT usage);
XE_PORT_UI_API int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                             const BITMAPINFO* info, UINT usage);
XE_PORT_UI_API int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height,
                                     int xSrc, int ySrc, UINT startScan, UINT lines,
                                     const void* bits, const BITMAPINFO* info, UINT usage);
XE_PORT_UI_API int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight,
                                 int xSrc, int ySrc, int srcWidth, int srcHeight, const void* bits,
                                 const BITMAPINFO* info, UINT usage, DWORD rop);
XE_PORT_UI_API LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
XE_PORT_UI_API LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
XE_PORT_UI_API UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
XE_PORT_UI_API UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);

// Regions: rectangles kept in bands (sorted by top, then left, with no overlaps).
XE_PORT_UI_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
XE_PORT_UI_API HRGN CreateRectRgnIndirect(const RECT* rect);
XE_PORT_UI_API HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width,
                                       int height);
XE_PORT_UI_API HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
XE_PORT_UI_API HRGN CreateEllipticRgnIndirect(const RECT* rect);
XE_PORT_UI_API HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
XE_PORT_UI_API int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
// Reads count bytes of RGNDATA: a 32-byte header of type RDH_RECTANGLES and
// nCount rectangles; the transform may scale and move them.
XE_PORT_UI_API HRGN ExtCreateRegion(const XFORM* xform, DWORD count, const RGNDATA* data);
// Bytes written, or the bytes needed when data is null or too small.
XE_PORT_UI_API DWORD GetRegionData(HRGN region, DWORD count, LPRGNDATA data);
XE_PORT_UI_API int OffsetRgn(HRGN region, int dx, int dy);
XE_PORT_UI_API BOOL PtInRegion(HRGN region, int x, int y);
XE_PORT_UI_API BOOL RectInRegion(HRGN region, const RECT* rect);
XE_PORT_UI_API BOOL EqualRgn(HRGN a, HRGN b);
XE_PORT_UI_API int GetRgnBox(HRGN region, LPRECT rect);
XE_PORT_UI_API BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
XE_PORT_UI_API BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
XE_PORT_UI_API BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
XE_PORT_UI_API BOOL PaintRgn(HDC dc, HRGN region);
XE_PORT_UI_API BOOL InvertRgn(HDC dc, HRGN region);

// Lines and shapes, with the selected pen and brush and the binary raster operation.
XE_PORT_UI_API BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
XE_PORT_UI_API BOOL LineTo(HDC dc, int x, int y);
XE_PORT_UI_API BOOL Polyline(HDC dc, const POINT* points, int count);
XE_PORT_UI_API BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
XE_PORT_UI_API BOOL Polygon(HDC dc, const POINT* points, int count);
XE_PORT_UI_API BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
XE_PORT_UI_API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
XE_PORT_UI_API BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width,
                              int height);
XE_PORT_UI_API BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
XE_PORT_UI_API BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart,
                        int xEnd, int yEnd);
XE_PORT_UI_API BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart,
                          int yStart, int xEnd, int yEnd);
XE_PORT_UI_API BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart,
                        int xEnd, int yEnd);
// The colour actually set, or -1 outside the clipping.
XE_PORT_UI_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
XE_PORT_UI_API BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
// CLR_INVALID outside the clipping.
XE_PORT_UI_API COLORREF GetPixel(HDC dc, int x, int y);

// Block transfers with any ternary raster operation. StretchBlt stretches with
// the DC's mode: BLACKONWHITE and WHITEONBLACK AND or OR the pixels they drop,
// COLORONCOLOR drops them, HALFTONE averages the source area of each pixel.
XE_PORT_UI_API BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
XE_PORT_UI_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc,
                           int ySrc, DWORD rop);
XE_PORT_UI_API BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc,
                               int ySrc, int srcWidth, int srcHeight, DWORD rop);

// Text, in the selected font and the text colour; OPAQUE fills the text's cell (or,
// with ETO_OPAQUE, the given rectangle) with the background colour first. Widths
// follow GDI's per-character model: each UTF-16 unit has an integral advance (a
// character made of several units, or several characters joined into one glyph,
// gives its advance to the first and 0 to the others), plus the character extra.
XE_PORT_UI_API BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
XE_PORT_UI_API BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect,
                                LPCWSTR text, UINT count, const INT* dx);
XE_PORT_UI_API BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
XE_PORT_UI_API BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent,
                                          LPINT fit, LPINT dx, LPSIZE size);
XE_PORT_UI_API BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, LPABC abc);
XE_PORT_UI_API BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths);
XE_PORT_UI_API BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW tm);
// The face name the font was asked for (the installed face that stands in for it
// when none was named).
XE_PORT_UI_API int GetTextFaceW(HDC dc, int count, LPWSTR face);

namespace xeport {

// The colour depth the screen reports (GetDeviceCaps BITSPIXEL of every display and
// memory DC) and gives compatible colour bitmaps: 8, 16, 24 or 32 (the default);
// other values are ignored. An 8-bit depth has the default 256-colour table.
XE_PORT_UI_API void SetScreenBitsPerPixel(int bits);
XE_PORT_UI_API int GetScreenBitsPerPixel();

// The layout of a packed DIB (a BITMAPINFO or BITMAPCOREHEADER, its masks and
// colour table, then the pixels) held in size bytes: the bytes before the pixels
// and the bytes of the pixels (biSizeImage for RLE). False when the header is not
// one GDI reads, or when size bytes do not hold header, table and pixels.
XE_PORT_UI_API bool PackedDibSizes(const void* data, size_t size, UINT usage, size_t* headerBytes,
                                   size_t* imageBytes);

// A DIB section of a packed DIB's header (as PackedDibSizes reads it) with imageBytes
// of its pixels, cut to what the section holds. RLE8 and RLE4 pictures are expanded
// into an uncompressed section of their depth and colour table; one of more pixels
// than 128 for each byte of its data (and at least 1M) or than 16M is refused. Null
// when the header is not one GDI reads or the section cannot be made.
XE_PORT_UI_API HBITMAP SectionOfPackedDib(const void* info, const BYTE* pixels, size_t imageBytes);

} // namespace xeport
