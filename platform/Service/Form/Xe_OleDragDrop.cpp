// The OLE objects of drag and drop and the script object over dragged data.
#include "XePlatformLib/Xe_OleDragDrop.h"

#include <cstring>
#include <new>

#include <xeport/clipboard.h>
#include <xeport/codepage.h>
#include <xeport/shellapi.h>
#include <xeport/taskmem.h>
#include <xeport/user.h>

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Both codes reach Report, which builds a different message for the argument error than for the
// format error.
constexpr LONG kArgumentError = XE_MSG_BAD_ARGUMENT;
constexpr LONG kUnavailableFormat = XE_MSG_DRAGDROP_FORMAT;

// Event numbers that the handlers of Xe_IDropTarget pass to FireEvent.
enum {
    kOnDrop = 99936,
    kOnDragOver = 99937,
    kOnDragEnter = 99938,
    kOnDragLeave = 99939,
};

// Describes whole content held in a global memory block: no target device, and an index of -1,
// which means all of the data rather than one page of it.
FORMATETC HGlobalFormat(CLIPFORMAT format) {
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

int ArgCount(const Xe_VariantList* args) {
    return args ? args->Count() : 0;
}

// The storage medium is left out on purpose: CIDataObject::SetData uses this to find the entry to
// replace, so text set as a stream takes the place of the same text held as a memory block.
bool SameFormat(const FORMATETC& a, const FORMATETC& b) {
    return a.cfFormat == b.cfFormat && a.dwAspect == b.dwAspect;
}

// The text of a block without reading past it: 8-bit in the locale code page up
// to its first zero or its end.
Xe_WString NarrowText(const char* bytes, SIZE_T size) {
    // A null pointer counts as empty text. For a block of 8 bytes holding "abc", a zero and four
    // stray bytes, n is 3 and the strays are ignored.
    const SIZE_T n = bytes ? strnlen(bytes, size) : 0;
    if (!n) return Xe_WString();
    // The first call only counts the units needed. Since n leaves out the zero, the count does
    // too, and the second call fills exactly that many.
    const int chars = MultiByteToWideChar(CP_ACP, 0, bytes, (int)n, nullptr, 0);
    if (chars <= 0) return Xe_WString();
    std::u16string wide((size_t)chars, u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes, (int)n, wide.data(), chars);
    return Xe_WString(wide.c_str(), chars);
}

Xe_WString WideText(const WCHAR* units, SIZE_T size) {
    // The size is in bytes, so it is divided down to whole units: a block of 7 bytes gives at most
    // 3, and the odd last byte is not read.
    const SIZE_T max = units ? size / sizeof(WCHAR) : 0;
    SIZE_T n = 0;
    while (n < max && units[n]) ++n;
    return n ? Xe_WString(units, (int)n) : Xe_WString();
}

// Copies the bytes into a new movable global block, the kind the clipboard formats expect. The
// caller owns the result and must free it or hand it on; null means the allocation failed.
HGLOBAL BlockOf(const void* bytes, SIZE_T size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

// The text's bytes in the locale code page with its terminating zero.
std::string NarrowBytes(const Xe_WString& text) {
    const int length = text.GetLength();
    std::string bytes;
    // Empty text skips the conversion, and so does one that yields nothing. The result is then the
    // single zero byte, so BlockOf is not asked for a block of size zero.
    if (length > 0) {
        const int n = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
        if (n > 0) {
            bytes.resize((size_t)n);
            WideCharToMultiByte(CP_ACP, 0, text, length, bytes.data(), n, nullptr, nullptr);
        }
    }
    // The conversion was given the length without a terminator, so the zero is added here: plain
    // "abc" becomes 4 bytes.
    bytes.push_back('\0');
    return bytes;
}

// The names of a dropped-file list, each read whole.
void FileNames(HDROP drop, Xe_VariantList& names) {
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // With no buffer the call returns the name's length without its zero, while the second
        // call takes a buffer size that includes it. A name of 12 units therefore needs a buffer
        // of 13.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::u16string name((size_t)length + 1, u'\0');
        const UINT got = DragQueryFileW(drop, i, name.data(), length + 1);
        names.Add(Xe_Variant(Xe_WString(name.c_str(), (int)got)));
    }
}

} // namespace

// ---- CEnumFormatEtc

CEnumFormatEtc::CEnumFormatEtc(const std::vector<FORMATETC>& formats, ULONG position)
    : m_cRefCount(0), m_formats(formats), m_nIndex(position) {}

HRESULT CEnumFormatEtc::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IEnumFORMATETC) {
        *ppv = static_cast<IEnumFORMATETC*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CEnumFormatEtc::AddRef() {
    return (ULONG)++m_cRefCount;
}

ULONG CEnumFormatEtc::Release() {
    // The new count is kept in a local because the member no longer exists once delete has run.
    const LONG count = --m_cRefCount;
    if (count == 0) delete this;
    return (ULONG)count;
}

// Copies up to celt formats from the current position and moves the position past them. With 3
// formats and the position at 2, a request for 2 copies one, reports 1 and returns S_FALSE.
HRESULT CEnumFormatEtc::Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) {
    if (pceltFetched) *pceltFetched = 0;
    // The caller may leave out the fetched count only when asking for a single item, because S_OK
    // or S_FALSE then tells it everything. A larger request without it is refused before anything
    // is copied.
    if (!celt || !rgelt || m_nIndex >= m_formats.size() || (!pceltFetched && celt != 1))
        return S_FALSE;
    ULONG copied = 0;
    while (copied < celt && m_nIndex < m_formats.size()) rgelt[copied++] = m_formats[m_nIndex++];
    if (pceltFetched) *pceltFetched = copied;
    return copied == celt ? S_OK : S_FALSE;
}

HRESULT CEnumFormatEtc::Skip(ULONG celt) {
    // Too long a skip fails and leaves the position where it was. Next and Skip keep the position
    // from passing the size, so this unsigned subtraction does not wrap.
    if (m_formats.size() - m_nIndex < celt) return S_FALSE;
    m_nIndex += celt;
    return S_OK;
}

HRESULT CEnumFormatEtc::Reset() {
    m_nIndex = 0;
    return S_OK;
}

// The copy starts at the same position as this enumerator, and the two then move independently.
HRESULT CEnumFormatEtc::Clone(IEnumFORMATETC** ppenum) {
    if (!ppenum) return E_POINTER;
    CEnumFormatEtc* copy = new (std::nothrow) CEnumFormatEtc(m_formats, m_nIndex);
    *ppenum = copy;
    if (!copy) return E_OUTOFMEMORY;
    // A new enumerator starts with a count of zero, so this reference is the one the caller
    // receives and must release.
    copy->AddRef();
    return S_OK;
}

// ---- CIDataObject

CIDataObject::CIDataObject(CIDropSource* source) : m_pDropSource(source), m_cRefCount(0) {}

CIDataObject::~CIDataObject() {
    // m_formats and m_media run in parallel: entry i of one describes entry i of the other.
    // ReleaseStgMedium frees what the medium refers to, and delete frees the structure itself.
    for (size_t i = 0; i < m_formats.size(); ++i) {
        ReleaseStgMedium(m_media[i]);
        delete m_media[i];
        delete m_formats[i];
    }
}

HRESULT CIDataObject::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
        *ppv = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CIDataObject::AddRef() {
    return (ULONG)++m_cRefCount;
}

ULONG CIDataObject::Release() {
    const LONG count = --m_cRefCount;
    if (count == 0) delete this;
    return (ULONG)count;
}

// Gives the caller its own duplicate of the first entry that matches in format, aspect and medium,
// so the held entry stays usable for later requests. The caller releases the duplicate with
// ReleaseStgMedium.
HRESULT CIDataObject::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) {
    if (!pformatetcIn || !pmedium) return E_INVALIDARG;
    pmedium->hGlobal = nullptr;
    for (size_t i = 0; i < m_formats.size(); ++i) {
        const FORMATETC* held = m_formats[i];
        // tymed is a set of bits: a caller may accept several media at once, and sharing one bit
        // with the held entry is enough. Format and aspect must be equal.
        if ((pformatetcIn->tymed & held->tymed) && pformatetcIn->dwAspect == held->dwAspect &&
            pformatetcIn->cfFormat == held->cfFormat) {
            DuplicateMedium(pmedium, m_media[i], held);
            return S_OK;
        }
    }
    return DV_E_FORMATETC;
}

HRESULT CIDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) {
    return E_NOTIMPL;
}

HRESULT CIDataObject::QueryGetData(FORMATETC* pformatetc) {
    if (!pformatetc) return E_INVALIDARG;
    if (!(DVASPECT_CONTENT & pformatetc->dwAspect)) return DV_E_DVASPECT;
    // The error tells how close the request came. It stays DV_E_TYMED when no entry shares a
    // medium with it, which includes an empty object, and becomes DV_E_CLIPFORMAT once a medium
    // matched but the format did not.
    HRESULT answer = DV_E_TYMED;
    for (const FORMATETC* held : m_formats) {
        if (!(pformatetc->tymed & held->tymed)) continue;
        if (pformatetc->cfFormat == held->cfFormat) return S_OK;
        answer = DV_E_CLIPFORMAT;
    }
    return answer;
}

HRESULT CIDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pformatetcOut) {
    if (!pformatetcOut) return E_INVALIDARG;
    return DATA_S_SAMEFORMATETC;
}

// Stores one entry per format and aspect. With fRelease set, success passes ownership of the
// medium to this object; on failure it stays with the caller, who must still free it. Without
// fRelease the object stores a duplicate and the caller keeps the original.
HRESULT CIDataObject::SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) {
    if (!pformatetc || !pmedium) return E_INVALIDARG;
    // Both structures are allocated before anything held is changed, so running out of memory here
    // leaves the object as it was.
    FORMATETC* format = new (std::nothrow) FORMATETC(*pformatetc);
    STGMEDIUM* medium = new (std::nothrow) STGMEDIUM{};
    if (!format || !medium) {
        delete format;
        delete medium;
        return E_OUTOFMEMORY;
    }
    // A plain structure copy takes over the caller's handle itself, with no duplicate made.
    if (fRelease)
        *medium = *pmedium;
    else
        DuplicateMedium(medium, pmedium, format);
    // A matching entry is replaced in its own slot, so the order that EnumFormatEtc reports does
    // not change.
    for (size_t i = 0; i < m_formats.size(); ++i) {
        if (!SameFormat(*m_formats[i], *format)) continue;
        ReleaseStgMedium(m_media[i]);
        delete m_media[i];
        delete m_formats[i];
        m_formats[i] = format;
        m_media[i] = medium;
        return S_OK;
    }
    try {
        m_formats.push_back(format);
        m_media.push_back(medium);
    } catch (const std::bad_alloc&) {
        // If the second push fails, the format is already in its array. Taking it out again keeps
        // the two arrays the same length, which the destructor and the lookups rely on.
        if (m_formats.size() > m_media.size()) m_formats.pop_back();
        // Only a duplicate made here is released. A medium passed with fRelease still belongs to
        // the caller after a failure, and releasing it would make the caller free it twice.
        if (!fRelease) ReleaseStgMedium(medium);
        delete medium;
        delete format;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CIDataObject::EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) {
    if (!ppenumFormatEtc) return E_POINTER;
    *ppenumFormatEtc = nullptr;
    if (dwDirection != DATADIR_GET) return E_NOTIMPL;
    // The enumerator works on a snapshot, so a later SetData does not disturb a listing in
    // progress.
    std::vector<FORMATETC> copies;
    for (const FORMATETC* held : m_formats) copies.push_back(*held);
    CEnumFormatEtc* list = new (std::nothrow) CEnumFormatEtc(copies);
    if (!list) return E_OUTOFMEMORY;
    list->AddRef();
    *ppenumFormatEtc = list;
    return S_OK;
}

HRESULT CIDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CIDataObject::DUnadvise(DWORD) {
    return E_NOTIMPL;
}

HRESULT CIDataObject::EnumDAdvise(IEnumSTATDATA**) {
    return OLE_E_ADVISENOTSUPPORTED;
}

// Fills the destination according to the kind of medium: handles are duplicated, a file name is
// copied, and streams and storages are shared by adding a reference.
void CIDataObject::DuplicateMedium(STGMEDIUM* destination, const STGMEDIUM* source,
                                   const FORMATETC* format) {
    // The handle and pointer members of STGMEDIUM share one union, so tymed decides which of them
    // may be read. The four handle kinds can all go through hGlobal for that reason.
    switch (source->tymed) {
    case TYMED_HGLOBAL:
    case TYMED_GDI:
    case TYMED_MFPICT:
    case TYMED_ENHMF:
        // OleDuplicateData needs the clipboard format to know how to copy the handle, since a
        // bitmap, a metafile and a memory block are copied differently.
        destination->hGlobal =
            (HGLOBAL)OleDuplicateData(source->hGlobal, format ? format->cfFormat : 0, 0);
        break;
    case TYMED_FILE:
        destination->lpszFileName = nullptr;
        if (source->lpszFileName) {
            size_t n = 0;
            while (source->lpszFileName[n]) ++n;
            // The name comes from the COM task allocator because ReleaseStgMedium frees it with
            // the matching call. The extra unit holds the terminating zero.
            auto* name = (LPOLESTR)CoTaskMemAlloc((n + 1) * sizeof(WCHAR));
            if (name) std::memcpy(name, source->lpszFileName, (n + 1) * sizeof(WCHAR));
            destination->lpszFileName = name;
        }
        break;
    case TYMED_ISTREAM:
        // Both media refer to the same stream, so its seek position is shared as well: reading
        // through one moves the other.
        destination->pstm = source->pstm;
        if (source->pstm) source->pstm->AddRef();
        break;
    case TYMED_ISTORAGE:
        destination->pstg = source->pstg;
        if (source->pstg) source->pstg->AddRef();
        break;
    default:
        break;
    }
    destination->tymed = source->tymed;
    destination->pUnkForRelease = source->pUnkForRelease;
    if (source->pUnkForRelease) source->pUnkForRelease->AddRef();
}

// ---- CIDropSource

HRESULT CIDropSource::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropSource) {
        *ppv = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CIDropSource::AddRef() {
    return (ULONG)++m_cRefCount;
}

ULONG CIDropSource::Release() {
    const LONG count = --m_cRefCount;
    if (count == 0) delete this;
    return (ULONG)count;
}

HRESULT CIDropSource::QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) {
    // Escape is tested first, so it cancels even if the buttons are released at the same moment.
    // Otherwise the drag goes on while the left or the right button is down, and releasing both
    // makes the drop.
    if (fEscapePressed) return DRAGDROP_S_CANCEL;
    if (grfKeyState & (MK_LBUTTON | MK_RBUTTON)) return S_OK;
    m_bDropped = 1;
    return DRAGDROP_S_DROP;
}

HRESULT CIDropSource::GiveFeedback(DWORD) {
    // Leaves the cursor to OLE, which picks one for the current effect.
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// ---- CIDropTarget

CIDropTarget::CIDropTarget(HWND hwnd)
    : m_cRefCount(0), m_bAllowDrop(0), m_pDropTargetHelper(nullptr), m_pSupportedFormat(nullptr),
      m_hTargetWnd(hwnd) {
    // The shell helper only draws the drag image. If it can't be created the pointer stays null,
    // each use tests for that, and dropping works without the picture.
    if (FAILED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IDropTargetHelper, (void**)&m_pDropTargetHelper)))
        m_pDropTargetHelper = nullptr;
}

CIDropTarget::~CIDropTarget() {
    if (m_pDropTargetHelper) m_pDropTargetHelper->Release();
}

HRESULT CIDropTarget::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropTarget) {
        *ppv = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CIDropTarget::AddRef() {
    return (ULONG)++m_cRefCount;
}

ULONG CIDropTarget::Release() {
    const LONG count = --m_cRefCount;
    if (count == 0) delete this;
    return (ULONG)count;
}

// DragEnter tries the formats in the order they were added and takes the first one offered, so the
// preferred format belongs first.
void CIDropTarget::AddAcceptedFormat(const FORMATETC& format) {
    // The accepted format points into the array, which may move as it grows.
    const ptrdiff_t at = m_pSupportedFormat ? m_pSupportedFormat - m_formats.data() : -1;
    m_formats.push_back(format);
    if (at >= 0) m_pSupportedFormat = m_formats.data() + at;
}

// On entry *effect holds the effects the source allows, and on return the single one chosen. The
// result is FALSE when that is none, which makes Drop skip fetching the data.
BOOL CIDropTarget::ChooseDropEffect(DWORD keyState, DWORD* effect) {
    if (!m_bAllowDrop) {
        *effect = DROPEFFECT_NONE;
        return FALSE;
    }
    const DWORD allowed = *effect;
    DWORD asked = DROPEFFECT_NONE;
    if ((keyState & MK_CONTROL) && (keyState & MK_SHIFT))
        asked = DROPEFFECT_LINK;
    else if (keyState & MK_CONTROL)
        asked = DROPEFFECT_COPY;
    else if (keyState & MK_SHIFT)
        asked = DROPEFFECT_MOVE;
    // Keys are a firm request: Shift asks for a move, and if the source allows only copy the
    // effect is none, not copy. Without keys the order is move, copy, link, so a source allowing
    // copy and link gets copy.
    if (asked != DROPEFFECT_NONE)
        *effect = (allowed & asked) ? asked : DROPEFFECT_NONE;
    else if (allowed & DROPEFFECT_MOVE)
        *effect = DROPEFFECT_MOVE;
    else if (allowed & DROPEFFECT_COPY)
        *effect = DROPEFFECT_COPY;
    else if (allowed & DROPEFFECT_LINK)
        *effect = DROPEFFECT_LINK;
    else
        *effect = DROPEFFECT_NONE;
    return *effect != DROPEFFECT_NONE;
}

HRESULT CIDropTarget::DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                                DWORD* pdwEffect) {
    if (!pDataObj || !pdwEffect) return E_INVALIDARG;
    POINT point{pt.x, pt.y};
    if (m_pDropTargetHelper)
        m_pDropTargetHelper->DragEnter(m_hTargetWnd, pDataObj, &point, *pdwEffect);
    // State from an earlier drag is cleared first, so a drag that offers no accepted format is
    // refused by ChooseDropEffect.
    m_pSupportedFormat = nullptr;
    m_bAllowDrop = 0;
    for (FORMATETC& format : m_formats) {
        if (pDataObj->QueryGetData(&format) == S_OK) {
            // Points into m_formats and is kept until DragLeave or Drop, where it decides the
            // format that is fetched.
            m_pSupportedFormat = &format;
            m_bAllowDrop = 1;
            break;
        }
    }
    ChooseDropEffect(grfKeyState, pdwEffect);
    // The handler runs after the default effect is set, so what it writes to pdwEffect is what the
    // source sees.
    OnDragEnter(pDataObj, grfKeyState, pt, pdwEffect);
    return S_OK;
}

HRESULT CIDropTarget::DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) {
    if (!pdwEffect) return E_INVALIDARG;
    POINT point{pt.x, pt.y};
    if (m_pDropTargetHelper) m_pDropTargetHelper->DragOver(&point, *pdwEffect);
    // The effect is worked out again on each move because the modifier keys can change during the
    // drag. The format found in DragEnter is reused without asking the data object.
    ChooseDropEffect(grfKeyState, pdwEffect);
    OnDragOver(grfKeyState, pt, pdwEffect);
    return S_OK;
}

HRESULT CIDropTarget::DragLeave() {
    if (m_pDropTargetHelper) m_pDropTargetHelper->DragLeave();
    m_bAllowDrop = 0;
    m_pSupportedFormat = nullptr;
    OnDragLeave();
    return S_OK;
}

HRESULT CIDropTarget::Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) {
    if (!pDataObj || !pdwEffect) return E_INVALIDARG;
    POINT point{pt.x, pt.y};
    if (m_pDropTargetHelper) m_pDropTargetHelper->Drop(pDataObj, &point, *pdwEffect);
    STGMEDIUM medium{};
    // The order matters: ChooseDropEffect fails when DragEnter found no format, and only after
    // that is the data fetched, through the format remembered there.
    if (ChooseDropEffect(grfKeyState, pdwEffect) && m_bAllowDrop && m_pSupportedFormat &&
        pDataObj->GetData(m_pSupportedFormat, &medium) == S_OK) {
        // A TRUE from OnDrop leaves the medium to be released here. An override that returns FALSE
        // has taken it over and must release it itself.
        if (OnDrop(pDataObj, grfKeyState, m_pSupportedFormat, &medium, pt, pdwEffect))
            ReleaseStgMedium(&medium);
    }
    // The source is never told of a move, so it never deletes what it offered.
    m_bAllowDrop = 0;
    *pdwEffect = DROPEFFECT_NONE;
    m_pSupportedFormat = nullptr;
    return S_OK;
}

// ---- Xe_IDropTarget

Xe_IDropTarget::Xe_IDropTarget(HWND hwnd, Xe_Component* component)
    : CIDropTarget(hwnd), m_pComponent(component) {}

Xe_IDropTarget::~Xe_IDropTarget() {
    // Only this target's own registration is taken back, never a later one's.
    if (IDropTarget* registered = xeport::RegisteredDropTarget(m_hTargetWnd)) {
        const bool own = registered == static_cast<IDropTarget*>(this);
        registered->Release();
        if (own) RevokeDragDrop(m_hTargetWnd);
    }
}

// Adds the component that started the drag within this program. When there is none, an empty value
// is added all the same, so the later arguments keep their places.
void Xe_IDropTarget::AddDragObject(Xe_VariantList& args) {
    Xe_Variant dragObject;
    Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
    if (Xe_Component* source = manager ? manager->m_pDragSource : nullptr)
        dragObject.SetObject(source->GetOwnerContainer(), source, source);
    args.Add(dragObject);
}

// Adds the client x and y, the key list and whatever the component appends. The component is used
// without a test, so callers check it first.
void Xe_IDropTarget::AddPointAndKeys(Xe_VariantList& args, POINTL pt, DWORD keyState) {
    POINT client{pt.x, pt.y};
    // OLE gives screen coordinates, while the event's x and y are relative to the target window.
    ScreenToClient(m_hTargetWnd, &client);
    args.Add(Xe_Variant((LONG)client.x));
    args.Add(Xe_Variant((LONG)client.y));
    // The order of this table is the order of the list handed to the event. With the left button
    // and Control down the list is 1, 0, 0, 0, 1, 0.
    static const DWORD kKeys[] = {MK_LBUTTON, MK_MBUTTON, MK_RBUTTON, MK_SHIFT, MK_CONTROL, MK_ALT};
    Xe_VariantList keys;
    for (DWORD key : kKeys) keys.Add(Xe_Variant((LONG)((keyState & key) ? 1 : 0)));
    Xe_Variant keyValue;
    keyValue = keys;
    args.Add(keyValue);
    // The component gets the original screen point, not the converted one.
    m_pComponent->GetExtraDropArgument(args, POINT{pt.x, pt.y});
}

void Xe_IDropTarget::AnswerEffect(LONG fired, const Xe_Variant& answer, DWORD* effect) {
    // The default effect stands unless the event returned 0 and its answer is a string. A string
    // other than the four words below also leaves it alone.
    if (fired != 0 || answer.vt != XE_VAR_STRING) return;
    const Xe_WString text = answer.ToString();
    if (text.CompareNoCase(u"NONE") == 0)
        *effect = DROPEFFECT_NONE;
    else if (text.CompareNoCase(u"MOVE") == 0)
        *effect = DROPEFFECT_MOVE;
    else if (text.CompareNoCase(u"COPY") == 0)
        *effect = DROPEFFECT_COPY;
    else if (text.CompareNoCase(u"LINK") == 0)
        *effect = DROPEFFECT_LINK;
}

BOOL Xe_IDropTarget::OnDragEnter(IDataObject*, DWORD keyState, POINTL pt, DWORD* effect) {
    // Events are fired only in drop mode 1. Otherwise the effect chosen by CIDropTarget stays as
    // it is.
    if (!m_pComponent || m_pComponent->GetDropMode() != 1) return TRUE;
    Xe_VariantList args;
    AddDragObject(args);
    AddPointAndKeys(args, pt, keyState);
    Xe_Variant answer;
    // The answer is passed by reference, so AnswerEffect sees what FireEvent stored in it,
    // whatever order the arguments are evaluated in.
    AnswerEffect(m_pComponent->FireEvent(kOnDragEnter, &args, &answer), answer, effect);
    return TRUE;
}

BOOL Xe_IDropTarget::OnDragOver(DWORD keyState, POINTL pt, DWORD* effect) {
    if (!m_pComponent || m_pComponent->GetDropMode() != 1) return TRUE;
    Xe_VariantList args;
    AddDragObject(args);
    AddPointAndKeys(args, pt, keyState);
    Xe_Variant answer;
    AnswerEffect(m_pComponent->FireEvent(kOnDragOver, &args, &answer), answer, effect);
    return TRUE;
}

BOOL Xe_IDropTarget::OnDragLeave() {
    if (!m_pComponent || m_pComponent->GetDropMode() != 1) return TRUE;
    Xe_VariantList args;
    AddDragObject(args);
    m_pComponent->FireEvent(kOnDragLeave, &args, nullptr);
    return TRUE;
}

// The fetched medium is not used here. The event gets an object wrapped around the source's data
// instead, so a script can ask for other formats than the one accepted. Returning TRUE leaves the
// medium for Drop to release.
BOOL Xe_IDropTarget::OnDrop(IDataObject* data, DWORD keyState, FORMATETC*, STGMEDIUM*, POINTL pt,
                            DWORD*) {
    if (!m_pComponent || m_pComponent->GetDropMode() != 1) return TRUE;
    Xe_VariantList args;
    AddDragObject(args);
    Xe_DragDataObject* dropped = new Xe_DragDataObject(data);
    Xe_Variant droppedValue;
    droppedValue.SetObject(m_pComponent->GetOwnerContainer(), nullptr, dropped);
    // Gives up the reference held since creation, after the variant has been given the object.
    dropped->Release();
    args.Add(droppedValue);
    // Drops the local hold before the event runs, leaving the argument list to carry the object.
    droppedValue.Clear();
    AddPointAndKeys(args, pt, keyState);
    m_pComponent->FireEvent(kOnDrop, &args, nullptr);
    return TRUE;
}

// ---- CDragSourceHelper

CDragSourceHelper::CDragSourceHelper() : m_pDragSourceHelper(nullptr) {
    if (FAILED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IDragSourceHelper, (void**)&m_pDragSourceHelper)))
        m_pDragSourceHelper = nullptr;
}

CDragSourceHelper::~CDragSourceHelper() {
    if (m_pDragSourceHelper) m_pDragSourceHelper->Release();
}

HRESULT CDragSourceHelper::InitializeFromBitmap(HBITMAP bitmap, POINT& pt, RECT& rc,
                                                IDataObject* data, COLORREF colorKey) {
    if (!m_pDragSourceHelper) return E_FAIL;
    SHDRAGIMAGE image{};
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    image.sizeDragImage.cx = info.bmWidth;
    image.sizeDragImage.cy = info.bmHeight;
    // The offset is the cursor's place inside the image: a cursor at (130, 75) over a rectangle
    // starting at (100, 50) gives (30, 25), so the picture stays under the point where it was
    // grabbed.
    image.ptOffset.x = pt.x - rc.left;
    image.ptOffset.y = pt.y - rc.top;
    image.hbmpDragImage = bitmap;
    image.crColorKey = colorKey;
    return m_pDragSourceHelper->InitializeFromBitmap(&image, data);
}

// ---- Xe_DragDataObject

Xe_DragDataObject::Xe_DragDataObject() : m_pDataObject(nullptr), m_pDropSource(nullptr) {
    // This form starts with an empty data object for SetData to fill. The source is created first
    // because the data object is given a pointer to it.
    m_pDropSource = new CIDropSource;
    m_pDropSource->AddRef();
    m_pDataObject = new CIDataObject(m_pDropSource);
    m_pDataObject->AddRef();
}

Xe_DragDataObject::Xe_DragDataObject(IDataObject* data)
    : m_pDataObject(data), m_pDropSource(nullptr) {
    // This form wraps data owned by someone else, often another program. The added reference keeps
    // it alive for as long as a script holds this object.
    if (m_pDataObject) m_pDataObject->AddRef();
    m_pDropSource = new CIDropSource;
    m_pDropSource->AddRef();
}

Xe_DragDataObject::~Xe_DragDataObject() {
    // The data object goes first: CIDataObject keeps its pointer to the drop source without a
    // reference of its own.
    if (m_pDataObject) m_pDataObject->Release();
    if (m_pDropSource) m_pDropSource->Release();
}

CLIPFORMAT Xe_DragDataObject::GetCsvFormat() {
    // Windows returns the same number each time a name is registered, in other programs too, so
    // data exchanged under this name is recognised on both sides.
    return (CLIPFORMAT)RegisterClipboardFormatW(u"Csv");
}

// Passes the error to the parent context, if there is one, and returns the code so that callers
// can report and leave in one statement.
LONG Xe_DragDataObject::Report(LONG code, const WCHAR* method) {
    Xe_Result result;
    if (code == kArgumentError)
        result.AddMsg(code, __FILE__, __LINE__, u"DragDataObject", method, (const WCHAR*)nullptr);
    else
        result.AddMsg(code, __FILE__, __LINE__, method, (const WCHAR*)nullptr);
    if (Xe_ExprObject* parent = GetParentCtx()) parent->OnSystemError(result);
    return code;
}

// Method names are matched without regard to case. Any other name gives -2.
LONG Xe_DragDataObject::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                                   Xe_Variant& result) {
    if (name.CompareNoCase(u"SetData") == 0) return SetData(args, result);
    if (name.CompareNoCase(u"GetData") == 0) return GetData(args, result);
    return -2;
}

LONG Xe_DragDataObject::SetData(const Xe_VariantList* args, Xe_Variant&) {
    if (ArgCount(args) != 2) return Report(kArgumentError, u"SetData");
    const Xe_WString format = args->GetItemNN(0)->ToString();
    const Xe_WString text = args->GetItemNN(1)->ToString();
    CLIPFORMAT clip = 0;
    HGLOBAL block = nullptr;
    if (format == u"CF_UNICODETEXT") {
        clip = CF_UNICODETEXT;
        const int length = text.GetLength();
        // The copy guarantees a terminating zero behind the text, and the block takes it along: 3
        // units make a block of (3 + 1) * 2 = 8 bytes.
        std::u16string units(text.IsEmpty() ? u"" : (const WCHAR*)text, (size_t)length);
        block = BlockOf(units.c_str(), ((SIZE_T)length + 1) * sizeof(WCHAR));
    } else if (format == u"CF_TEXT" || format == u"CF_CSV") {
        clip = format == u"CF_TEXT" ? (CLIPFORMAT)CF_TEXT : GetCsvFormat();
        const std::string bytes = NarrowBytes(text);
        block = BlockOf(bytes.data(), bytes.size());
    } else {
        // File lists end up here too: CF_FILE can be read by GetData but not set.
        return Report(kUnavailableFormat, u"SetData");
    }
    if (!block || !m_pDataObject) {
        if (block) GlobalFree(block);
        return 0;
    }
    FORMATETC etc = HGlobalFormat(clip);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    // With TRUE the data object owns the block after success, so freeing it then would leave a
    // dead handle inside. Only a refusal leaves the block to be freed here.
    if (m_pDataObject->SetData(&etc, &medium, TRUE) != S_OK) GlobalFree(block);
    return 0;
}

// Fills result with text, or with a list of names for CF_FILE. Wrong arguments and unknown formats
// are reported; data that is merely absent returns 0 and leaves result untouched.
LONG Xe_DragDataObject::GetData(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) != 1) return Report(kArgumentError, u"GetData");
    const Xe_WString format = args->GetItemNN(0)->ToString();
    CLIPFORMAT clip = 0;
    const bool files = format.CompareNoCase(u"CF_FILE") == 0;
    if (format == u"CF_TEXT")
        clip = CF_TEXT;
    else if (format == u"CF_UNICODETEXT")
        clip = CF_UNICODETEXT;
    else if (format == u"CF_CSV")
        clip = GetCsvFormat();
    else if (files)
        clip = CF_HDROP;
    else
        return Report(kUnavailableFormat, u"GetData");
    if (!m_pDataObject) return 0;

    FORMATETC etc = HGlobalFormat(clip);
    STGMEDIUM medium{};
    if (m_pDataObject->GetData(&etc, &medium) != S_OK) return 0;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        if (files) {
            // The file list is read through its handle by DragQueryFileW, so unlike the text
            // formats it needs no lock.
            Xe_VariantList names;
            FileNames((HDROP)medium.hGlobal, names);
            result = names;
        } else if (const void* bytes = GlobalLock(medium.hGlobal)) {
            // Blocks from other programs need not end in a zero: the block's size bounds it.
            const SIZE_T size = GlobalSize(medium.hGlobal);
            // Only CF_UNICODETEXT is read as 16-bit units; plain text and CSV are both 8-bit in
            // the locale code page.
            result = clip == CF_UNICODETEXT ? WideText((const WCHAR*)bytes, size)
                                            : NarrowText((const char*)bytes, size);
            GlobalUnlock(medium.hGlobal);
        }
    }
    // The medium from GetData belongs to this method, so it is released even when nothing could be
    // read from it. The result holds its own text or names by then.
    ReleaseStgMedium(&medium);
    return 0;
}
