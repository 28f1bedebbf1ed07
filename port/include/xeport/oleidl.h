// Data transfer and drag and drop in process: IDataObject with its formats and
// media, IDropSource, IDropTarget, the registered drop targets and the modal drag
// loop.
//
// DoDragDrop runs its own loop over the thread's input: the pointer's position is
// that of the last mouse message taken (so input injected ahead plays back in
// order), the keys are the thread's key state, and Escape sets the source's
// escape flag. Each turn asks the source (QueryContinueDrag): S_OK keeps going,
// DRAGDROP_S_DROP drops on the current target (Drop, whose effect is answered),
// DRAGDROP_S_CANCEL leaves it (DragLeave). The current target is the drop target
// registered for the window under the pointer or its nearest ancestor that has
// one; when it changes, the old one gets DragLeave and the new one DragEnter,
// otherwise DragOver; GiveFeedback follows each with the target's effect as it
// answered it (even one the source does not offer), and with
// DRAGDROP_S_USEDEFAULTCURSORS the arrow shows for an effect and the no-drop
// cursor for none. Only the effect of a drop is held to what the source offers.
// Other messages are dispatched. There is no drag image.
#pragma once

#include "xeport/objidl.h"
#include "xeport/user.h"

#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#define DROPEFFECT_SCROLL 0x80000000

#define DRAGDROP_S_DROP ((HRESULT)0x00040100L)
#define DRAGDROP_S_CANCEL ((HRESULT)0x00040101L)
#define DRAGDROP_S_USEDEFAULTCURSORS ((HRESULT)0x00040102L)
#define DRAGDROP_E_NOTREGISTERED ((HRESULT)0x80040100L)
#define DRAGDROP_E_ALREADYREGISTERED ((HRESULT)0x80040101L)
#define DRAGDROP_E_INVALIDHWND ((HRESULT)0x80040102L)
#define DV_E_FORMATETC ((HRESULT)0x80040064L)
#define DV_E_DVTARGETDEVICE ((HRESULT)0x80040065L)
#define DV_E_STGMEDIUM ((HRESULT)0x80040066L)
#define DV_E_TYMED ((HRESULT)0x80040069L)
#define DV_E_CLIPFORMAT ((HRESULT)0x8004006AL)
#define DV_E_DVASPECT ((HRESULT)0x8004006BL)
#define DATA_S_SAMEFORMATETC ((HRESULT)0x00040130L)
#define OLE_E_ADVISENOTSUPPORTED ((HRESULT)0x80040003L)

#define MK_ALT 0x20

typedef WORD CLIPFORMAT;

struct POINTL {
    LONG x;
    LONG y;
};

enum DVASPECT {
    DVASPECT_CONTENT = 1,
    DVASPECT_THUMBNAIL = 2,
    DVASPECT_ICON = 4,
    DVASPECT_DOCPRINT = 8
};
enum TYMED {
    TYMED_NULL = 0,
    TYMED_HGLOBAL = 1,
    TYMED_FILE = 2,
    TYMED_ISTREAM = 4,
    TYMED_ISTORAGE = 8,
    TYMED_GDI = 16,
    TYMED_MFPICT = 32,
    TYMED_ENHMF = 64
};
enum DATADIR { DATADIR_GET = 1, DATADIR_SET = 2 };

struct DVTARGETDEVICE;
struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};
typedef FORMATETC* LPFORMATETC;

struct STGMEDIUM {
    DWORD tymed;
    union {
        HBITMAP hBitmap;
        HANDLE hMetaFilePict;
        HANDLE hEnhMetaFile;
        HGLOBAL hGlobal;
        LPOLESTR lpszFileName;
        IStream* pstm;
        IUnknown* pstg;
    };
    IUnknown* pUnkForRelease;
};
typedef STGMEDIUM* LPSTGMEDIUM;

extern "C" XE_PORT_OLE_API const IID IID_IDataObject;
extern "C" XE_PORT_OLE_API const IID IID_IEnumFORMATETC;
extern "C" XE_PORT_OLE_API const IID IID_IDropSource;
extern "C" XE_PORT_OLE_API const IID IID_IDropTarget;

class IEnumSTATDATA;
class IMoniker;

// Told of changes of an object's data or view.
class IAdviseSink : public IUnknown {
public:
    STDMETHOD_(void, OnDataChange)(FORMATETC* pFormatetc, STGMEDIUM* pStgmed) PURE;
    STDMETHOD_(void, OnViewChange)(DWORD dwAspect, LONG lindex) PURE;
    STDMETHOD_(void, OnRename)(IMoniker* pmk) PURE;
    STDMETHOD_(void, OnSave)() PURE;
    STDMETHOD_(void, OnClose)() PURE;
};

class IEnumFORMATETC : public IUnknown {
public:
    STDMETHOD(Next)(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) PURE;
    STDMETHOD(Skip)(ULONG celt) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumFORMATETC** ppenum) PURE;
};

class IDataObject : public IUnknown {
public:
    STDMETHOD(GetData)(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) PURE;
    STDMETHOD(GetDataHere)(FORMATETC* pformatetc, STGMEDIUM* pmedium) PURE;
    STDMETHOD(QueryGetData)(FORMATETC* pformatetc) PURE;
    STDMETHOD(GetCanonicalFormatEtc)(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) PURE;
    STDMETHOD(SetData)(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) PURE;
    STDMETHOD(EnumFormatEtc)(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) PURE;
    STDMETHOD(DAdvise)
    (FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) PURE;
    STDMETHOD(DUnadvise)(DWORD dwConnection) PURE;
    STDMETHOD(EnumDAdvise)(IEnumSTATDATA** ppenumAdvise) PURE;
};
typedef IDataObject* LPDATAOBJECT;

class IDropSource : public IUnknown {
public:
    STDMETHOD(QueryContinueDrag)(BOOL fEscapePressed, DWORD grfKeyState) PURE;
    STDMETHOD(GiveFeedback)(DWORD dwEffect) PURE;
};

class IDropTarget : public IUnknown {
public:
    STDMETHOD(DragEnter)
    (IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) PURE;
    STDMETHOD(DragOver)(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) PURE;
    STDMETHOD(DragLeave)() PURE;
    STDMETHOD(Drop)(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) PURE;
};

STDAPI RegisterDragDrop(HWND hwnd, IDropTarget* target);
STDAPI RevokeDragDrop(HWND hwnd);
STDAPI DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect);
extern "C" XE_PORT_OLE_API void ReleaseStgMedium(STGMEDIUM* medium);
// A copy of an HGLOBAL (any format; flags other than GMEM_* ignored), or of a
// bitmap (CF_BITMAP); null for other handles.
extern "C" XE_PORT_OLE_API HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT flags);

namespace xeport {

// A data object that keeps what SetData gives it (HGLOBAL media, copied or taken
// over) and answers GetData with copies; one reference.
XE_PORT_OLE_API HRESULT CreateMemoryDataObject(IDataObject** out);
// The drop target registered for a window, with a reference, or null.
XE_PORT_OLE_API IDropTarget* RegisteredDropTarget(HWND hwnd);

} // namespace xeport
