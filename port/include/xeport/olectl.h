// OLE pictures: IPicture over a bitmap, and OleLoadPicture, which reads a GIF, JPEG
// or BMP file from a stream into one.
#pragma once

#include "objidl.h"
#include "oleauto.h"

// Handles travel whole: pointer-sized here.
typedef UINT_PTR OLE_HANDLE;
typedef LONG OLE_XSIZE_HIMETRIC;
typedef LONG OLE_YSIZE_HIMETRIC;

#define PICTYPE_UNINITIALIZED (-1)
#define PICTYPE_NONE 0
#define PICTYPE_BITMAP 1

#define CTL_E_INVALIDPICTURE XE_HR(0x800A017C)

extern "C" XE_PORT_COM_API const IID IID_IPicture;

class IPicture : public IUnknown {
public:
    // The bitmap; it belongs to the picture and goes with its last reference.
    STDMETHOD(get_Handle)(OLE_HANDLE* handle) PURE;
    STDMETHOD(get_hPal)(OLE_HANDLE* palette) PURE;
    STDMETHOD(get_Type)(SHORT* type) PURE;
    // In hundredths of a millimetre, at 96 pixels per inch.
    STDMETHOD(get_Width)(OLE_XSIZE_HIMETRIC* width) PURE;
    STDMETHOD(get_Height)(OLE_YSIZE_HIMETRIC* height) PURE;
};

// Reads size bytes of the stream (all that remains when size is 0 or less) as a GIF,
// JPEG or BMP file. A GIF gives its first image. CTL_E_INVALIDPICTURE for anything
// else or damaged data; E_POINTER without a stream or an out pointer.
extern "C" XE_PORT_COM_API HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL runMode,
                                                  REFIID riid, void** out);
