// OLE drag and drop of forms and components: the dragged data (CIDataObject with
// its format enumerator), the source that decides when a drag ends, the target
// that decides whether and how data may drop and the one that turns its calls into
// a component's script events, the wrapper of the shell's drag-image helper, and
// the script object that fills and reads dragged data.
//
// The COM objects here live in this process only: their counts start at 0 and the
// creator takes the first reference. Nothing here is thread-safe; all calls come on
// the thread that registered the window.
#pragma once

#include <vector>

#include <xeport/dragimage.h>
#include <xeport/oleidl.h>

#include "XeScriptLib/Xe_ExprObject.h"
#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Component;
class Xe_VariantList;

class CIDropSource;

class XE_PLATFORM_API CEnumFormatEtc : public IEnumFORMATETC {
public:
    explicit CEnumFormatEtc(const std::vector<FORMATETC>& formats, ULONG position = 0);
    virtual ~CEnumFormatEtc() {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFORMATETC** ppenum) override;

private:
    LONG m_cRefCount;
    std::vector<FORMATETC> m_formats;
    ULONG m_nIndex;
};

class XE_PLATFORM_API CIDataObject : public IDataObject {
public:
    explicit CIDataObject(CIDropSource* source);
    virtual ~CIDataObject();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
    HRESULT QueryGetData(FORMATETC* pformatetc) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) override;
    // A format already held is replaced, its old medium released: a script that
    // sets a format twice means the second value.
    HRESULT SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) override;
    HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
    HRESULT DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink,
                    DWORD* pdwConnection) override;
    HRESULT DUnadvise(DWORD dwConnection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** ppenumAdvise) override;

    // A copy of the source medium into the destination, by its kind.
    static void DuplicateMedium(STGMEDIUM* destination, const STGMEDIUM* source,
                                const FORMATETC* format);
    int GetFormatCount() const { return (int)m_formats.size(); }

private:
    CIDropSource* m_pDropSource; // not referenced
    LONG m_cRefCount;
    std::vector<FORMATETC*> m_formats; // owned
    std::vector<STGMEDIUM*> m_media;   // owned; entry i belongs to format i
};

class XE_PLATFORM_API CIDropSource : public IDropSource {
public:
    CIDropSource() : m_cRefCount(0), m_bDropped(0) {}
    virtual ~CIDropSource() {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) override;
    HRESULT GiveFeedback(DWORD dwEffect) override;

    int IsDropped() const { return m_bDropped; }

private:
    LONG m_cRefCount;
    int m_bDropped;
};

class XE_PLATFORM_API CIDropTarget : public IDropTarget {
public:
    explicit CIDropTarget(HWND hwnd);
    virtual ~CIDropTarget();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                      DWORD* pdwEffect) override;
    HRESULT DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;

    // What a derived class does with the calls. When OnDrop answers TRUE the medium
    // is released after it; the other answers are not read.
    virtual BOOL OnDrop(IDataObject* data, DWORD keyState, FORMATETC* format, STGMEDIUM* medium,
                        POINTL pt, DWORD* effect) = 0;
    virtual BOOL OnDragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) = 0;
    virtual BOOL OnDragOver(DWORD keyState, POINTL pt, DWORD* effect) = 0;
    virtual BOOL OnDragLeave() = 0;

    void AddAcceptedFormat(const FORMATETC& format);
    // Leaves in *effect the effect for the keys among those allowed; whether it is one.
    BOOL ChooseDropEffect(DWORD keyState, DWORD* effect);
    HWND GetHwnd() const { return m_hTargetWnd; }

protected:
    LONG m_cRefCount;
    int m_bAllowDrop;
    IDropTargetHelper* m_pDropTargetHelper; // null when the system has none
    std::vector<FORMATETC> m_formats;
    FORMATETC* m_pSupportedFormat; // one of m_formats, or null
    HWND m_hTargetWnd;
};

class XE_PLATFORM_API Xe_IDropTarget : public CIDropTarget {
public:
    Xe_IDropTarget(HWND hwnd, Xe_Component* component);
    ~Xe_IDropTarget() override;

    BOOL OnDrop(IDataObject* data, DWORD keyState, FORMATETC* format, STGMEDIUM* medium, POINTL pt,
                DWORD* effect) override;
    BOOL OnDragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override;
    BOOL OnDragOver(DWORD keyState, POINTL pt, DWORD* effect) override;
    BOOL OnDragLeave() override;

    Xe_Component* GetComponent() const { return m_pComponent; }

private:
    // obj is added by the event's sender; these are the arguments after it.
    void AddDragObject(Xe_VariantList& args);
    void AddPointAndKeys(Xe_VariantList& args, POINTL pt, DWORD keyState);
    void AnswerEffect(LONG fired, const Xe_Variant& answer, DWORD* effect);

    Xe_Component* m_pComponent; // not owned
};

class XE_PLATFORM_API CDragSourceHelper {
public:
    CDragSourceHelper();
    virtual ~CDragSourceHelper();
    CDragSourceHelper(const CDragSourceHelper&) = delete;
    CDragSourceHelper& operator=(const CDragSourceHelper&) = delete;

    HRESULT InitializeFromBitmap(HBITMAP bitmap, POINT& pt, RECT& rc, IDataObject* data,
                                 COLORREF colorKey);
    int HasHelper() const { return m_pDragSourceHelper != nullptr; }

private:
    IDragSourceHelper* m_pDragSourceHelper;
};

class XE_PLATFORM_API Xe_DragDataObject : public Xe_ExprObject {
public:
    // A new, empty data object with its own drop source.
    Xe_DragDataObject();
    // Over a data object from a drop (referenced), with a new drop source.
    explicit Xe_DragDataObject(IDataObject* data);
    ~Xe_DragDataObject() override;
    Xe_DragDataObject(const Xe_DragDataObject&) = delete;
    Xe_DragDataObject& operator=(const Xe_DragDataObject&) = delete;

    void DestroyObject() override { delete this; }
    void* GetInnerObject() const override { return nullptr; }
    Xe_WString GetID() const override { return Xe_WString(u"DragDataObject"); }
    const WCHAR* GetDefaultProp() const override { return nullptr; }
    // SetData and GetData (names without regard to case); -2 for any other name.
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    LONG ReservedMethod(const Xe_WString&, void*, void*) { return -2; }

    LONG SetData(const Xe_VariantList* args, Xe_Variant& result);
    LONG GetData(const Xe_VariantList* args, Xe_Variant& result);

    IDataObject* GetDataObject() const { return m_pDataObject; }
    CIDropSource* GetDropSource() const { return m_pDropSource; }

    // The clipboard format registered as "Csv".
    static CLIPFORMAT GetCsvFormat();

private:
    LONG Report(LONG code, const WCHAR* method);

    IDataObject* m_pDataObject;  // one reference
    CIDropSource* m_pDropSource; // one reference
};
