// OLE pictures: IPicture over a bitmap, and OleLoadPicture, which reads a GIF, JPEG
// or BMP file from a stream into one.
#pragma once

#include <atomic>
#include <vector>

#include "xeport/objidl.h"
#include "xeport/oleauto.h"
#include "xeport/wingdi.h"

// Handles travel whole: pointer-sized here.
typedef UINT_PTR OLE_HANDLE;
typedef LONG OLE_XSIZE_HIMETRIC;
typedef LONG OLE_YSIZE_HIMETRIC;
typedef LONG OLE_XPOS_HIMETRIC;
typedef LONG OLE_YPOS_HIMETRIC;

#define PICTYPE_UNINITIALIZED (-1)
#define PICTYPE_NONE 0
#define PICTYPE_BITMAP 1

// Ambient properties a control reads from its container.
#define DISPID_AMBIENT_BACKCOLOR (-701)
#define DISPID_AMBIENT_FORECOLOR (-704)
#define DISPID_AMBIENT_LOCALEID (-705)
#define DISPID_AMBIENT_USERMODE (-709)
#define DISPID_AMBIENT_AUTOCLIP (-715)
#define DISPID_AMBIENT_CODEPAGE (-725)
// The further ambient properties containers answer by default.
#define DISPID_AMBIENT_FONT (-703)
#define DISPID_AMBIENT_MESSAGEREFLECT (-706)
#define DISPID_AMBIENT_UIDEAD (-710)
#define DISPID_AMBIENT_SHOWGRABHANDLES (-711)
#define DISPID_AMBIENT_SHOWHATCHING (-712)
#define DISPID_AMBIENT_DISPLAYASDEFAULT (-713)
#define DISPID_AMBIENT_SUPPORTSMNEMONICS (-714)

#define CTL_E_INVALIDPICTURE XE_HR(0x800A017C)

extern "C" XE_PORT_OLE_API const IID IID_IPicture;

class IPicture : public IUnknown {
public:
    // The bitmap; it belongs to the picture and goes with its last reference.
    STDMETHOD(get_Handle)(OLE_HANDLE* handle) PURE;
    STDMETHOD(get_hPal)(OLE_HANDLE* palette) PURE;
    STDMETHOD(get_Type)(SHORT* type) PURE;
    // In hundredths of a millimetre, at 96 pixels per inch.
    STDMETHOD(get_Width)(OLE_XSIZE_HIMETRIC* width) PURE;
    STDMETHOD(get_Height)(OLE_YSIZE_HIMETRIC* height) PURE;
    // Draws the source rectangle into (x, y, cx, cy) of dc, stretched. The source is in
    // HIMETRIC from the picture's bottom-left corner, y upwards: (0, height) with the
    // extent (width, -height) is the whole picture upright. Pixels a GIF marks
    // transparent leave dc unchanged. bounds is for metafiles and unused here.
    STDMETHOD(Render)(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
                      OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc,
                      OLE_YSIZE_HIMETRIC cySrc, LPCRECT bounds) PURE;
};

// Reads size bytes of the stream (all that remains when size is 0 or less) as a GIF,
// JPEG or BMP file. A GIF gives its first image. CTL_E_INVALIDPICTURE for anything
// else or damaged data; E_POINTER without a stream or an out pointer.
extern "C" XE_PORT_OLE_API HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL runMode,
                                                  REFIID riid, void** out);

// ---------------------------------------------------------------------------
// The dispatch forms of fonts and pictures: plain IDispatch, answered under
// their own identifiers. Pictures: Handle (0), hPal (2), Type (3), Width (4),
// Height (5), read-only. Fonts: Name (0), Size (2, currency points), Bold (3),
// Italic (4), Underline (5), Strikethrough (6), Weight (7), Charset (8).
class IPictureDisp : public IDispatch {};
class IFontDisp : public IDispatch {};

#define DISPID_PICT_HANDLE 0
#define DISPID_PICT_HPAL 2
#define DISPID_PICT_TYPE 3
#define DISPID_PICT_WIDTH 4
#define DISPID_PICT_HEIGHT 5
#define DISPID_FONT_NAME 0
#define DISPID_FONT_SIZE 2
#define DISPID_FONT_BOLD 3
#define DISPID_FONT_ITALIC 4
#define DISPID_FONT_UNDER 5
#define DISPID_FONT_STRIKE 6
#define DISPID_FONT_WEIGHT 7
#define DISPID_FONT_CHARSET 8

// A picture over a bitmap. With own set the picture deletes the bitmap with its
// last reference; otherwise the bitmap stays the caller's and must outlive it.
struct PICTDESC {
    UINT cbSizeofstruct;
    UINT picType; // PICTYPE_BITMAP only
    union {
        struct {
            HBITMAP hbitmap;
            HPALETTE hpal;
        } bmp;
    };
};
typedef PICTDESC* LPPICTDESC;

// Without a description the picture is empty (PICTYPE_NONE). E_INVALIDARG for
// another type or a missing bitmap.
extern "C" XE_PORT_OLE_API HRESULT OleCreatePictureIndirect(LPPICTDESC desc, REFIID riid,
                                                            BOOL own, void** out);

// A picture file by path: a local path, "file://" followed by one, or an
// "http://" / "https://" URL fetched with the peer verified and at most
// xeport::PicturePathLimit() bytes (larger answers E_OUTOFMEMORY). A file that
// cannot be read answers INET_E_RESOURCE_NOT_FOUND, bytes that are no picture
// CTL_E_INVALIDPICTURE.
#define INET_E_RESOURCE_NOT_FOUND XE_HR(0x800C0005)
#define INET_E_DOWNLOAD_FAILURE XE_HR(0x800C0008)
extern "C" XE_PORT_OLE_API HRESULT OleLoadPicturePath(LPOLESTR path, LPUNKNOWN caller,
                                                      DWORD reserved, DWORD clrReserved,
                                                      REFIID riid, void** out);

namespace xeport {
// Largest download OleLoadPicturePath takes; 16 MiB unless set.
XE_PORT_OLE_API size_t PicturePathLimit();
XE_PORT_OLE_API void SetPicturePathLimit(size_t bytes);
// The bytes a path names, read as OleLoadPicturePath reads them: a local path (a "\"
// read as "/"), "file://" followed by one, or an "http://" / "https://" URL. At most
// limit bytes (E_OUTOFMEMORY past it); INET_E_RESOURCE_NOT_FOUND for a file that
// cannot be read, INET_E_DOWNLOAD_FAILURE for a fetch that failed, E_INVALIDARG for an
// empty path. A fetch goes through the layer's HTTP engine (xeport/inet.h), follows
// five redirects at most and gives up after 120 s, or 30 s without a byte. While
// cancel is given and becomes true the read stops with E_ABORT (a fetch also while it
// waits for the server). Blocks.
XE_PORT_OLE_API HRESULT ReadPathBytes(LPCWSTR path, std::vector<BYTE>& out, size_t limit,
                                      const std::atomic<bool>* cancel = nullptr);
} // namespace xeport

// OLE colours: 0x00bbggrr plain, 0x80000000 + n system colour n (GetSysColor),
// 0x02bbggrr a palette RGB taken as plain. E_INVALIDARG for anything else
// (palette indexes included: no palettes here).
typedef DWORD OLE_COLOR;
extern "C" XE_PORT_OLE_API HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE palette,
                                                     COLORREF* out);

// Fonts.
struct FONTDESC {
    UINT cbSizeofstruct;
    LPOLESTR lpstrName;
    CY cySize; // points, in currency units
    SHORT sWeight;
    SHORT sCharset;
    BOOL fItalic;
    BOOL fUnderline;
    BOOL fStrikethrough;
};
typedef FONTDESC* LPFONTDESC;

extern "C" XE_PORT_OLE_API const IID IID_IFont;

class IFont : public IUnknown {
public:
    STDMETHOD(get_Name)(BSTR* name) PURE;
    STDMETHOD(put_Name)(BSTR name) PURE;
    STDMETHOD(get_Size)(CY* size) PURE;
    STDMETHOD(put_Size)(CY size) PURE;
    STDMETHOD(get_Bold)(BOOL* bold) PURE;
    STDMETHOD(put_Bold)(BOOL bold) PURE;
    STDMETHOD(get_Italic)(BOOL* italic) PURE;
    STDMETHOD(put_Italic)(BOOL italic) PURE;
    STDMETHOD(get_Underline)(BOOL* underline) PURE;
    STDMETHOD(put_Underline)(BOOL underline) PURE;
    STDMETHOD(get_Strikethrough)(BOOL* strike) PURE;
    STDMETHOD(put_Strikethrough)(BOOL strike) PURE;
    STDMETHOD(get_Weight)(SHORT* weight) PURE;
    STDMETHOD(put_Weight)(SHORT weight) PURE;
    STDMETHOD(get_Charset)(SHORT* charset) PURE;
    STDMETHOD(put_Charset)(SHORT charset) PURE;
};

// A font object answering IFont and IFontDisp. Without a description: "MS Sans
// Serif", 8 points, weight 400. Bold is a weight of 600 or more; setting it
// gives 700 or 400.
extern "C" XE_PORT_OLE_API HRESULT OleCreateFontIndirect(LPFONTDESC desc, REFIID riid, void** out);
