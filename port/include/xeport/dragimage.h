// The shell's drag-image helpers. No class is registered under CLSID_DragDropHelper
// here, so CoCreateInstance answers REGDB_E_CLASSNOTREG and callers go on without
// drag images and without the shell's drop feedback; a test may register one.
#pragma once

#include "xeport/com.h"
#include "xeport/oleidl.h"
#include "xeport/wingdi.h"

struct SHDRAGIMAGE {
    SIZE sizeDragImage;
    POINT ptOffset;
    HBITMAP hbmpDragImage;
    COLORREF crColorKey;
};
typedef SHDRAGIMAGE* LPSHDRAGIMAGE;

extern "C" XE_PORT_OLE_API const CLSID CLSID_DragDropHelper;
extern "C" XE_PORT_OLE_API const IID IID_IDragSourceHelper;
extern "C" XE_PORT_OLE_API const IID IID_IDropTargetHelper;

class IDragSourceHelper : public IUnknown {
public:
    STDMETHOD(InitializeFromBitmap)(LPSHDRAGIMAGE image, IDataObject* data) PURE;
    STDMETHOD(InitializeFromWindow)(HWND hwnd, POINT* pt, IDataObject* data) PURE;
};

class IDropTargetHelper : public IUnknown {
public:
    STDMETHOD(DragEnter)(HWND target, IDataObject* data, POINT* pt, DWORD effect) PURE;
    STDMETHOD(DragLeave)() PURE;
    STDMETHOD(DragOver)(POINT* pt, DWORD effect) PURE;
    STDMETHOD(Drop)(IDataObject* data, POINT* pt, DWORD effect) PURE;
    STDMETHOD(Show)(BOOL show) PURE;
};
