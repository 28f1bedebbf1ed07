// The control: its COM faces over the framework object, activation in place,
// its window and drawing, persistence through the property exchange, events
// through the default source's connection point, and ambient properties.
#include <xeport/assert.h>
#include <xeport/codepage.h>
#include <xeport/mfcctl.h>
#include <xeport/module.h>
#include <xeport/muldiv.h>
#include <xeport/resource.h>
#include <xeport/sysparams.h>
#include <xeport/userclass.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/vkeys.h>
#include <xeport/wingdi.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstring>
#include <vector>

#include "port/mfc/faces.h"
#include "port/mfc/propexchange.h"

namespace {

// Assumes 96 pixels to the inch, whatever the real screen uses; an inch is 2540 HIMETRIC units of
// 0.01 mm. MulDiv rounds to the nearest unit, so 100 px gives 100 * 2540 / 96 = 2645.8, stored as
// 2646.
LONG PixelsToHimetric(int px) {
    return MulDiv(px, 2540, 96);
}

// The inverse of PixelsToHimetric with the same 96 per inch; both must change together. One pixel
// is about 26 units, so a pixel size survives the round trip: 100 px becomes 2646, and 2646 * 96 /
// 2540 = 100.006 comes back as 100.
int HimetricToPixels(LONG hm) {
    return MulDiv(hm, 96, 2540);
}

// CS_DBLCLKS is what makes Windows send double-click messages to windows of this class; without it
// the second click arrives as another plain button-down.
LPCWSTR ControlClass() {
    return xeport::RegisterLayerClass(u"XeOleControl", DefWindowProcW, CS_DBLCLKS);
}

// Takes the pointer by reference so that the caller's own variable ends up null. That makes a
// repeated call harmless, which ReleaseSite and the deactivation path rely on.
template <class T> void ReleaseInto(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// COM out strings are freed by the caller with CoTaskMemFree, so the text must live in task
// memory. The extra character carries the terminator; an empty string still allocates one, so null
// means only that memory ran out.
LPOLESTR TaskText(const std::u16string& s) {
    auto* out = (LPOLESTR)CoTaskMemAlloc((s.size() + 1) * sizeof(OLECHAR));
    if (!out) return nullptr;
    std::memcpy(out, s.c_str(), (s.size() + 1) * sizeof(OLECHAR));
    return out;
}

} // namespace

// The object must be polymorphic and the pointer must address its start, since the first word is
// read as the virtual table pointer. While a base constructor or destructor runs, that table is
// still the base's, and so is the module found.
HINSTANCE XeModuleOfObject(const void* object) {
    // The most derived class's virtual table lives in the module that defines it.
    const void* table = object ? *static_cast<const void* const*>(object) : nullptr;
    HMODULE module = nullptr;
    // FROM_ADDRESS makes the second argument an address inside the module instead of a name.
    // UNCHANGED_REFCOUNT means no reference is taken, so the caller must not free the handle.
    if (table)
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (LPCWSTR)table, &module);
    return module;
}

// Holds one small object per COM interface, each with a pointer back to the control, where nearly
// all the state lives. The faces are members by value, so the addresses GetInterfaceHook hands out
// are valid exactly as long as this structure.
struct COleControl::Impl {
    explicit Impl(COleControl* o)
        : owner(o), object{o}, control{o}, inPlace{o}, active{o}, view{o}, persistInit{o},
          persist{o}, memory{o}, bag{o}, classInfo{o}, pages{o}, points{o} {}

    COleControl* owner;

    // ---- IOleObject
    struct OleObject final : IOleObject {
        COleControl* o;
        explicit OleObject(COleControl* c) : o(c) {}
        XE_FACE_UNKNOWN(o)
        HRESULT SetClientSite(IOleClientSite* site) override {
            // The old pointers go first, so a null site leaves every site pointer null. The three
            // interfaces queried below are optional: a site without one leaves that pointer null,
            // and users of the pointers test for it. OnSetClientSite runs in both cases, so an
            // override must cope with having no site.
            o->ReleaseSite();
            if (site) {
                site->AddRef();
                o->m_pClientSite = site;
                site->QueryInterface(IID_IOleInPlaceSite, (void**)&o->m_pInPlaceSite);
                site->QueryInterface(IID_IOleControlSite, (void**)&o->m_pControlSite);
                site->QueryInterface(IID_IDispatch, (void**)&o->m_pAmbientDispatch);
            }
            o->OnSetClientSite();
            return S_OK;
        }
        HRESULT GetClientSite(IOleClientSite** out) override {
            if (!out) return E_POINTER;
            *out = o->m_pClientSite;
            // The caller gets a reference of its own. With no site set the result is S_OK and a
            // null pointer, not an error.
            if (*out) (*out)->AddRef();
            return S_OK;
        }
        HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
        // The save option is not looked at: closing only ends the in-place state and its window.
        // The site stays attached until SetClientSite replaces it or the control is destroyed.
        HRESULT Close(DWORD) override {
            o->InPlaceDeactivate();
            return S_OK;
        }
        HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
        HRESULT GetMoniker(DWORD, DWORD, IMoniker** out) override {
            if (out) *out = nullptr;
            return E_NOTIMPL;
        }
        HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
        HRESULT GetClipboardData(DWORD, IDataObject** out) override {
            if (out) *out = nullptr;
            return E_NOTIMPL;
        }
        HRESULT DoVerb(LONG verb, MSG* msg, IOleClientSite*, LONG, HWND parent, LPCRECT rect) override {
            // Stored before the verb runs, because activation starts from m_rcPos and keeps it if
            // the site supplies no window context.
            if (rect) o->m_rcPos = *rect;
            // The control gets the verb first; TRUE from the hook ends the call with S_OK and none
            // of the standard handling below happens.
            if (o->OnDoVerb(verb, msg, parent, rect)) return S_OK;
            switch (verb) {
            case OLEIVERB_PRIMARY:
            case OLEIVERB_SHOW:
            case OLEIVERB_UIACTIVATE:
                return o->OnActivateInPlace(TRUE, msg);
            case OLEIVERB_INPLACEACTIVATE:
                return o->OnActivateInPlace(FALSE, msg);
            case OLEIVERB_HIDE:
                // Hiding gives up the user interface but not the in-place state: the window
                // survives, only hidden, and m_bInPlaceActive stays set.
                o->UIDeactivate();
                if (o->m_hWnd) ::ShowWindow(o->m_hWnd, SW_HIDE);
                return S_OK;
            case OLEIVERB_PROPERTIES:
                return o->OnProperties(msg, parent, rect) ? S_OK : E_FAIL;
            default:
                if (verb > 0) {
                    // Verbs of its own a control does not know run the primary one.
                    const HRESULT hr = o->OnActivateInPlace(TRUE, msg);
                    // For example, verb 3 activates the control with its user interface and
                    // returns OLEOBJ_S_INVALIDVERB, a success code that tells the container the
                    // verb was not known. A failed activation is reported instead. Unknown
                    // negative verbs never get here and activate nothing.
                    return FAILED(hr) ? hr : OLEOBJ_S_INVALIDVERB;
                }
                return E_NOTIMPL;
            }
        }
        HRESULT EnumVerbs(IEnumOLEVERB** out) override {
            if (out) *out = nullptr;
            return OLEOBJ_E_NOVERBS;
        }
        HRESULT Update() override { return S_OK; }
        HRESULT IsUpToDate() override { return S_OK; }
        HRESULT GetUserClassID(CLSID* clsid) override { return o->GetClassID(clsid); }
        HRESULT GetUserType(DWORD, LPOLESTR* out) override {
            if (!out) return E_POINTER;
            *out = TaskText(o->GetUserType());
            return *out ? S_OK : E_OUTOFMEMORY;
        }
        HRESULT SetExtent(DWORD aspect, SIZEL* size) override {
            if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
            if (!size) return E_POINTER;
            // The hook sees the size, in HIMETRIC, before it is stored. It may change it through
            // the pointer or refuse it with FALSE, which leaves m_extent as it was.
            if (!o->OnSetExtent(size)) return E_FAIL;
            o->m_extent = *size;
            return S_OK;
        }
        HRESULT GetExtent(DWORD aspect, SIZEL* size) override {
            if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
            if (!size) return E_POINTER;
            *size = o->m_extent;
            return S_OK;
        }
        HRESULT Advise(IAdviseSink*, DWORD* cookie) override {
            if (cookie) *cookie = 0;
            return OLE_E_ADVISENOTSUPPORTED;
        }
        HRESULT Unadvise(DWORD) override { return OLE_E_NOCONNECTION; }
        HRESULT EnumAdvise(IEnumSTATDATA** out) override {
            if (out) *out = nullptr;
            return OLE_E_ADVISENOTSUPPORTED;
        }
        HRESULT GetMiscStatus(DWORD, DWORD* status) override {
            if (!status) return E_POINTER;
            *status = o->GetMiscStatus();
            return S_OK;
        }
        HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }
    } object;

    // ---- IOleControl
    struct OleControl final : IOleControl {
        COleControl* o;
        explicit OleControl(COleControl* c) : o(c) {}
        XE_FACE_UNKNOWN(o)
        HRESULT GetControlInfo(void*) override { return E_NOTIMPL; }
        HRESULT OnMnemonic(MSG*) override { return S_OK; }
        HRESULT OnAmbientPropertyChange(DISPID id) override {
            o->OnAmbientPropertyChange(id);
            return S_OK;
        }
        HRESULT FreezeEvents(BOOL freeze) override {
            // Freezes nest, so this is a count. It is held at 0 because an unmatched unfreeze
            // would otherwise leave -1, and the next freeze would bring it only to 0, as if
            // nothing were frozen. With the clamp that freeze gives 1.
            o->m_nFreezeEvents += freeze ? 1 : -1;
            if (o->m_nFreezeEvents < 0) o->m_nFreezeEvents = 0;
            o->OnFreezeEvents(freeze);
            return S_OK;
        }
    } control;

    // ---- IOleInPlaceObject
    struct InPlaceObject final : IOleInPlaceObject {
        COleControl* o;
        explicit InPlaceObject(COleControl* c) : o(c) {}
        XE_FACE_UNKNOWN(o)
        HRESULT GetWindow(HWND* out) override {
            if (!out) return E_POINTER;
            *out = o->m_hWnd;
            // A control that is inactive or windowless has no window, so it answers E_FAIL along
            // with a null handle.
            return *out ? S_OK : E_FAIL;
        }
        HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
        HRESULT InPlaceDeactivate() override {
            o->InPlaceDeactivate();
            return S_OK;
        }
        HRESULT UIDeactivate() override {
            o->UIDeactivate();
            return S_OK;
        }
        HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) override {
            if (!position) return E_INVALIDARG;
            // A missing clip rectangle means the control is not clipped further than its own
            // position, so hooks can count on both pointers being set.
            return o->OnSetObjectRects(position, clip ? clip : position) ? S_OK : E_FAIL;
        }
        HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    } inPlace;

    // ---- IOleInPlaceActiveObject
    struct InPlaceActive final : IOleInPlaceActiveObject {
        COleControl* o;
        explicit InPlaceActive(COleControl* c) : o(c) {}
        XE_FACE_UNKNOWN(o)
        HRESULT GetWindow(HWND* out) override {
            if (!out) return E_POINTER;
            *out = o->m_hWnd;
            return *out ? S_OK : E_FAIL;
        }
        HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
        HRESULT TranslateAccelerator(MSG* msg) override {
            if (!msg) return E_INVALIDARG;
            // S_OK tells the container that the key was used up; S_FALSE lets it go on and treat
            // the message as its own accelerator.
            return o->PreTranslateMessage(msg) ? S_OK : S_FALSE;
        }
        HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
        HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
        HRESULT ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
        HRESULT EnableModeless(BOOL) override { return S_OK; }
    } active;

    // ---- IViewObject2
    struct ViewObject final : IViewObject2 {
        COleControl* o;
        IAdviseSink* sink = nullptr;
        DWORD aspects = 0, advf = 0;
        explicit ViewObject(COleControl* c) : o(c) {}
        ~ViewObject() { ReleaseInto(sink); }
        XE_FACE_UNKNOWN(o)
        HRESULT Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                     BOOL (*)(ULONG_PTR), ULONG_PTR) override {
            if (aspect != DVASPECT_CONTENT && aspect != DVASPECT_DOCPRINT) return DV_E_DVASPECT;
            if (!dc) return E_INVALIDARG;
            // Without bounds only a windowless control can be drawn, because its m_rcPos is
            // already in the container's coordinates. For any other control the missing rectangle
            // is an error.
            RECT r = o->m_rcPos;
            if (bounds) r = RECT{bounds->left, bounds->top, bounds->right, bounds->bottom};
            else if (!o->m_bWindowless) return E_INVALIDARG;
            // The device context belongs to the container. Saving and restoring it undoes whatever
            // objects, modes or clipping OnDraw leaves selected.
            const int saved = SaveDC(dc);
            // The same rectangle serves as bounds and as invalid area, so an OnDraw that paints
            // only the invalid part still paints everything here.
            o->OnDraw(dc, r, r);
            RestoreDC(dc, saved);
            return S_OK;
        }
        HRESULT GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** out) override {
            if (out) *out = nullptr;
            return E_NOTIMPL;
        }
        HRESULT Freeze(DWORD, LONG, void*, DWORD* freeze) override {
            if (freeze) *freeze = 0;
            return E_NOTIMPL;
        }
        HRESULT Unfreeze(DWORD) override { return E_NOTIMPL; }
        HRESULT SetAdvise(DWORD a, DWORD f, IAdviseSink* s) override {
            // The new sink is referenced before the old one is released. If the container passes
            // the sink already held, releasing first could destroy it. A null sink ends the
            // connection.
            if (s) s->AddRef();
            ReleaseInto(sink);
            sink = s;
            aspects = a;
            advf = f;
            return S_OK;
        }
        HRESULT GetAdvise(DWORD* a, DWORD* f, IAdviseSink** s) override {
            if (a) *a = aspects;
            if (f) *f = advf;
            if (s) {
                *s = sink;
                if (sink) sink->AddRef();
            }
            return S_OK;
        }
        HRESULT GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* size) override {
            if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
            if (!size) return E_POINTER;
            *size = o->m_extent;
            return S_OK;
        }
    } view;

    // ---- persistence
    static HRESULT LoadBlob(COleControl* o, const void* data, size_t size) {
        XePropExchangeBlob px(TRUE);
        px.SetInput(static_cast<const uint8_t*>(data), size);
        // Taken before the exchange, since ExchangeExtent may already have put the blob's size
        // into m_extent when a later property fails.
        const SIZEL extent = o->m_extent;
        o->DoPropExchange(&px);
        if (!px.Succeeded()) {
            // Nothing half-loaded: every property back to its default, the extent
            // (which a reset keeps) back to the one the container gave.
            o->m_extent = extent;
            o->OnResetState();
            return STG_E_READFAULT;
        }
        // Cleared after the exchange, so that property setters which mark the control modified
        // while loading do not leave it dirty.
        o->SetModifiedFlag(FALSE);
        return S_OK;
    }
    // Saving runs the same DoPropExchange as loading, with the direction turned round. Both
    // GetSizeMax methods call this too, so an override of DoPropExchange also runs when only the
    // size is wanted.
    static std::vector<uint8_t> SaveBlob(COleControl* o) {
        XePropExchangeBlob px(FALSE);
        o->DoPropExchange(&px);
        return px.TakeOutput();
    }
    // Used when the framing is bad, before any property has been read. The extent needs no saving
    // here, because ExchangeExtent leaves it alone during a reset.
    static HRESULT Unreadable(COleControl* o) {
        o->OnResetState();
        return STG_E_READFAULT;
    }
    static HRESULT LoadStream(COleControl* o, IStream* stream) {
        if (!stream) return E_POINTER;
        uint8_t head[4];
        ULONG got = 0;
        // A stream may succeed and still deliver fewer bytes than asked for, so the count is
        // checked as well as the result.
        if (FAILED(stream->Read(head, 4, &got)) || got != 4) return Unreadable(o);
        // The length is little-endian whatever the host's byte order: bytes 10 01 00 00 (hex) give
        // 16 + 256 = 272. The casts come before the shifts because a plain uint8_t would be
        // promoted to int, and a shift by 24 could run into its sign bit.
        const uint32_t size = (uint32_t)head[0] | (uint32_t)head[1] << 8 | (uint32_t)head[2] << 16 |
                              (uint32_t)head[3] << 24;
        if (size > XE_CONTROL_BLOB_LIMIT) return Unreadable(o);
        std::vector<uint8_t> blob;
        // Read in steps, so that a count the stream cannot hold costs nothing.
        while (blob.size() < size) {
            // A count of 150000 is read as 65536, 65536 and 18928 bytes. Memory grows only after
            // the previous step was delivered in full, so a false count fails early. A count of 0
            // skips the loop and passes on an empty blob.
            const size_t step = std::min<size_t>(size - blob.size(), 65536);
            const size_t at = blob.size();
            blob.resize(at + step);
            if (FAILED(stream->Read(blob.data() + at, (ULONG)step, &got)) || got != step)
                return Unreadable(o);
        }
        return LoadBlob(o, blob.data(), blob.size());
    }
    static HRESULT SaveStream(COleControl* o, IStream* stream, BOOL clear) {
        if (!stream) return E_POINTER;
        // The whole blob is built before anything is written, because its length has to go out
        // first.
        const std::vector<uint8_t> blob = SaveBlob(o);
        const uint32_t n = (uint32_t)blob.size();
        const uint8_t head[4] = {(uint8_t)n, (uint8_t)(n >> 8), (uint8_t)(n >> 16), (uint8_t)(n >> 24)};
        ULONG written = 0;
        if (FAILED(stream->Write(head, 4, &written)) || written != 4) return STG_E_WRITEFAULT;
        // An empty blob is stored as just four zero bytes, with no second write.
        if (n && (FAILED(stream->Write(blob.data(), n, &written)) || written != n)) return STG_E_WRITEFAULT;
        // Reached only after both writes succeeded, so a failed save leaves the control marked as
        // modified.
        if (clear) o->SetModifiedFlag(FALSE);
        return S_OK;
    }

    // Common InitNew for all the persistence faces. The flag is cleared last because the reset
    // runs the property exchange, which may mark the control modified; a new control should not
    // ask to be saved.
    static HRESULT InitNewOf(COleControl* o) {
        o->OnResetState();
        o->SetModifiedFlag(FALSE);
        return S_OK;
    }

    // IPersistStream, and IPersistStreamInit with InitNew.
    template <class Face> struct StreamFace : Face {
        COleControl* o;
        explicit StreamFace(COleControl* c) : o(c) {}
        XE_FACE_UNKNOWN(o)
        HRESULT GetClassID(CLSID* clsid) override { return o->GetClassID(clsid); }
        HRESULT IsDirty() override { return o->IsModified() ? S_OK : S_FALSE; }
        HRESULT Load(LPSTREAM stream) override { return LoadStream(o, stream); }
        HRESULT Save(LPSTREAM stream, BOOL clear) override { return SaveStream(o, stream, clear); }
        HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
            if (!size) return E_POINTER;
            // The size comes from a real save to memory, so it is exact for the present values.
            // The 4 is the length header: a 100-byte blob needs 104.
            size->QuadPart = SaveBlob(o).size() + 4;
            return S_OK;
        }
    };
    struct PersistStreamInit final : StreamFace<IPersistStreamInit> {
        using StreamFace::StreamFace;
        HRESULT InitNew() override { return InitNewOf(o); }
    } persistInit;
    StreamFace<IPersistStream> persist;

    // Uses the same layout as the stream faces, a four-byte little-endian length and then the
    // blob, so the two forms are interchangeable byte for byte.
    struct PersistMemory final : IPersistMemory {
        COleControl* o;
        explicit PersistMemory(COleControl* c) : o(c) {}
        XE_FACE_UNKNOWN(o)
        HRESULT GetClassID(CLSID* clsid) override { return o->GetClassID(clsid); }
        HRESULT IsDirty() override { return o->IsModified() ? S_OK : S_FALSE; }
        HRESULT Load(LPVOID mem, ULONG size) override {
            // A null pointer with size 0 passes this test and is caught by the next one as
            // unreadable, which resets the control. A null pointer with a size changes nothing.
            if (!mem && size) return E_POINTER;
            if (size < 4) return Unreadable(o);
            const auto* b = static_cast<const uint8_t*>(mem);
            const uint32_t n = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
            // The size is at least 4 here, so the subtraction cannot wrap; testing n + 4 > size
            // instead could wrap for a huge n. With 100 bytes given, n may be up to 96, and any
            // bytes after the blob are ignored.
            if (n > size - 4 || n > XE_CONTROL_BLOB_LIMIT) return Unreadable(o);
            return LoadBlob(o, b + 4, n);
        }
        HRESULT Save(LPVOID mem, BOOL clear, ULONG size) override {
            if (!mem) return E_POINTER;
            const std::vector<uint8_t> blob = SaveBlob(o);
            // Tested before the first byte is written, so a buffer that is too small is left
            // untouched. GetSizeMax tells how much is needed.
            if (blob.size() + 4 > size) return STG_E_MEDIUMFULL;
            auto* b = static_cast<uint8_t*>(mem);
            const uint32_t n = (uint32_t)blob.size();
            b[0] = (uint8_t)n, b[1] = (uint8_t)(n >> 8), b[2] = (uint8_t)(n >> 16), b[3] = (uint8_t)(n >> 24);
            if (n) std::memcpy(b + 4, blob.data(), n);
            if (clear) o->SetModifiedFlag(FALSE);
            return S_OK;
        }
        HRESULT GetSizeMax(ULONG* size) override {
            if (!size) return E_POINTER;
            *size = (ULONG)(SaveBlob(o).size() + 4);
            return S_OK;
        }
        HRESULT InitNew() override { return InitNewOf(o); }
    } memory;

    struct PersistBag final : IPersistPropertyBag {
        COleControl* o;
        explicit PersistBag(COleControl* c) : o(c) {}
        XE_FACE_UNKNOWN(o)
        HRESULT GetClassID(CLSID* clsid) override { return o->GetClassID(clsid); }
        HRESULT InitNew() override { return InitNewOf(o); }
        HRESULT Load(IPropertyBag* bag, IErrorLog* log) override {
            if (!bag) return E_POINTER;
            XePropExchangeBag px(bag, log, TRUE);
            o->DoPropExchange(&px);
            o->SetModifiedFlag(FALSE);
            return S_OK;
        }
        HRESULT Save(IPropertyBag* bag, BOOL clear, BOOL) override {
            if (!bag) return E_POINTER;
            XePropExchangeBag px(bag, nullptr, FALSE);
            o->DoPropExchange(&px);
            // A property that could not be written fails the save before the flag is touched, so
            // the control still counts as modified.
            if (!px.Succeeded()) return E_FAIL;
            if (clear) o->SetModifiedFlag(FALSE);
            return S_OK;
        }
    } bag;

    // ---- class information
    struct ClassInfo final : IProvideClassInfo2 {
        COleControl* o;
        explicit ClassInfo(COleControl* c) : o(c) {}
        XE_FACE_UNKNOWN(o)
        HRESULT GetClassInfo(ITypeInfo** out) override {
            if (!out) return E_POINTER;
            *out = nullptr;
            CLSID clsid;
            const HRESULT hr = o->GetClassID(&clsid);
            if (FAILED(hr)) return hr;
            // The type information is looked up by the control's own CLSID, that is, for the class
            // and not for its dispatch interface.
            return o->GetTypeInfoOfGuid(GetUserDefaultLCID(), clsid, out);
        }
        HRESULT GetGUID(DWORD kind, GUID* guid) override {
            if (!guid) return E_POINTER;
            if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
            *guid = o->m_iidEvents;
            // GUID_NULL means InitializeIIDs was never given an event interface, so there is no
            // default source to name.
            return IsEqualGUID(*guid, GUID_NULL) ? E_UNEXPECTED : S_OK;
        }
    } classInfo;

    struct PropPages final : ISpecifyPropertyPages {
        COleControl* o;
        explicit PropPages(COleControl* c) : o(c) {}
        XE_FACE_UNKNOWN(o)
        HRESULT GetPages(CAUUID* pages) override {
            if (!pages) return E_POINTER;
            ULONG n = 0;
            const CLSID* ids = o->GetPropPageIDs(n);
            // The result is emptied before anything can fail, and the count is set only after the
            // copy. A control without pages therefore gives S_OK with an empty list, and running
            // out of memory never leaves a count without an array. The caller frees the array with
            // CoTaskMemFree.
            pages->cElems = 0;
            pages->pElems = nullptr;
            if (!n || !ids) return S_OK;
            pages->pElems = (GUID*)CoTaskMemAlloc(n * sizeof(GUID));
            if (!pages->pElems) return E_OUTOFMEMORY;
            std::memcpy(pages->pElems, ids, n * sizeof(GUID));
            pages->cElems = n;
            return S_OK;
        }
    } pages;

    // ---- events
    struct PointContainer final : IConnectionPointContainer {
        COleControl* o;
        explicit PointContainer(COleControl* c) : o(c) {}
        XE_FACE_UNKNOWN(o)
        HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override {
            if (!out) return E_POINTER;
            IConnectionPoint* points[2];
            ULONG n = 0;
            // Either point may be missing: the event point exists only after InitializeIIDs was
            // given an event interface, the other only after EnablePropertyNotifications. The two
            // slots above are enough for both.
            if (o->m_impl->events) points[n++] = o->m_impl->events.get();
            if (o->m_impl->notify) points[n++] = o->m_impl->notify.get();
            return xeport::CreateEnumConnectionPoints(points, n, out);
        }
        HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
            if (!out) return E_POINTER;
            *out = nullptr;
            // The list may contain nulls for points that were not set up, hence the test of p
            // before its IID is read.
            for (xeport::ConnectionPoint* p : {o->m_impl->events.get(), o->m_impl->notify.get()})
                if (p && IsEqualIID(iid, p->iid())) {
                    p->AddRef();
                    *out = p;
                    return S_OK;
                }
            return CONNECT_E_NOCONNECTION;
        }
    } points;

    // Both points are built with the address of the container face above. Members are destroyed in
    // reverse order, so declaring them after it means they go before the container they refer to.
    std::unique_ptr<xeport::ConnectionPoint> events;
    std::unique_ptr<xeport::ConnectionPoint> notify;
};

// ---- the control

IMPLEMENT_DYNAMIC(COleControl, CWnd)

BEGIN_MESSAGE_MAP(COleControl, CWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_GETDLGCODE()
ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

COleControl::COleControl() : m_impl(std::make_unique<Impl>(this)) {
    // In MFC this is what allows the object to hand out its IDispatch, so it is done before anyone
    // can ask for it.
    EnableAutomation();
}

// The sinks are disconnected first, so no event goes out during the teardown. The window goes
// before the site, because destroying it can send messages whose handlers still use the site:
// OnKillFocus calls m_pControlSite.
COleControl::~COleControl() {
    if (m_impl->events) m_impl->events->UnadviseAll();
    if (m_impl->notify) m_impl->notify->UnadviseAll();
    if (m_hWnd) DestroyWindow();
    ReleaseSite();
}

// Drops everything obtained from the container, and the client site last, since the others were
// reached through it. Any of them may be null already.
void COleControl::ReleaseSite() {
    ReleaseInto(m_pInPlaceFrame);
    ReleaseInto(m_pAmbientDispatch);
    ReleaseInto(m_pControlSite);
    ReleaseInto(m_pInPlaceSite);
    ReleaseInto(m_pClientSite);
}

// Either argument may be null to leave that interface as it is. A second call with an event
// interface replaces the connection point, and sinks connected to the old one are no longer
// reached, so it belongs in the control's construction.
void COleControl::InitializeIIDs(const IID* dispatch, const IID* events) {
    if (dispatch) m_iidDispatch = *dispatch;
    if (events) {
        m_iidEvents = *events;
        m_impl->events = std::make_unique<xeport::ConnectionPoint>(&m_impl->points, *events);
    }
}

void COleControl::EnablePropertyNotifications() {
    // A repeated call keeps the existing point, and with it the sinks already connected.
    if (!m_impl->notify)
        m_impl->notify = std::make_unique<xeport::ConnectionPoint>(&m_impl->points, IID_IPropertyNotifySink);
}

// Returns a borrowed pointer with no reference added, or null when InitializeIIDs was given no
// event interface.
IConnectionPoint* COleControl::GetEventConnectionPoint() const {
    return m_impl->events.get();
}

IConnectionPoint* COleControl::GetPropertyNotifyConnectionPoint() const {
    return m_impl->notify.get();
}

BOOL COleControl::GetDispatchIID(IID* iid) {
    if (!iid || IsEqualGUID(m_iidDispatch, GUID_NULL)) return FALSE;
    *iid = m_iidDispatch;
    return TRUE;
}

UINT COleControl::GetUserTypeNameID() {
    // 0 stands for no name: GetUserType then skips the string table and returns an empty string.
    return 0;
}

DWORD COleControl::GetMiscStatus() {
    // A derived class returns its OLEMISC bits here. They go to the container through IOleObject,
    // and CreateControlWindow also reads them to decide whether the window starts visible.
    return 0;
}

DWORD COleControl::GetControlFlags() {
    // A derived class must add windowlessActivate to these flags, or OnActivateInPlace never asks
    // the site for windowless activation.
    return clipPaintDC;
}

HINSTANCE COleControl::GetResourceModule() const {
    // Goes by the virtual table of the most derived class, so a control built into another module
    // gets its strings from there without overriding this.
    return XeModuleOfObject(this);
}

std::u16string COleControl::GetUserType() {
    WCHAR text[256] = {};
    const UINT id = GetUserTypeNameID();
    // A missing string loads 0 characters and falls through to the empty result. The buffer holds
    // 255 characters and the terminator; longer names are cut.
    if (id && LoadStringW(GetResourceModule(), id, text, 256) > 0) return text;
    return std::u16string();
}

const CLSID* COleControl::GetPropPageIDs(ULONG& count) {
    // An override must set the count together with the array it returns. Both users, GetPages and
    // OnProperties, take a zero count or a null array as having no pages.
    count = 0;
    return nullptr;
}

// The pointers are returned without a reference added. A base interface is answered by a face that
// derives from it, as the base's methods come first in its table. IOleWindow could come from two
// faces, and IPersist from several; each always gets the same one, so the answer for an IID never
// changes.
LPUNKNOWN COleControl::GetInterfaceHook(REFIID iid) {
    Impl& m = *m_impl;
    if (IsEqualIID(iid, IID_IOleObject)) return &m.object;
    if (IsEqualIID(iid, IID_IOleControl)) return &m.control;
    if (IsEqualIID(iid, IID_IOleInPlaceObject) || IsEqualIID(iid, IID_IOleWindow)) return &m.inPlace;
    if (IsEqualIID(iid, IID_IOleInPlaceActiveObject)) return &m.active;
    if (IsEqualIID(iid, IID_IViewObject) || IsEqualIID(iid, IID_IViewObject2)) return &m.view;
    if (IsEqualIID(iid, IID_IPersistStreamInit)) return &m.persistInit;
    if (IsEqualIID(iid, IID_IPersistStream) || IsEqualIID(iid, IID_IPersist)) return &m.persist;
    if (IsEqualIID(iid, IID_IPersistMemory)) return &m.memory;
    if (IsEqualIID(iid, IID_IPersistPropertyBag)) return &m.bag;
    if (IsEqualIID(iid, IID_IProvideClassInfo) || IsEqualIID(iid, IID_IProvideClassInfo2))
        return &m.classInfo;
    if (IsEqualIID(iid, IID_ISpecifyPropertyPages)) return &m.pages;
    if (IsEqualIID(iid, IID_IConnectionPointContainer)) return &m.points;
    return nullptr;
}

IViewObject2* COleControl::GetDefaultViewObject() {
    return &m_impl->view;
}

// ---- persistence

void COleControl::DoPropExchange(CPropExchange* px) {
    // One list serves loading, saving and resetting; the kind of exchange decides the direction.
    // The property names are part of the saved form: a property bag written under an old name no
    // longer matches after a rename.
    ExchangeExtent(px);
    ExchangeStockProps(px);
}

void COleControl::OnResetState() {
    // Resetting is an exchange that hands every property its default. Because DoPropExchange is
    // virtual, the properties of a derived class are reset too. The modified flag is not cleared
    // here; InitNewOf does that itself.
    XePropExchangeReset px;
    DoPropExchange(&px);
}

BOOL COleControl::ExchangeVersion(CPropExchange* px, DWORD versionDefault, BOOL convert) {
    return px->ExchangeVersion(m_dwVersionLoaded, versionDefault, convert);
}

BOOL COleControl::ExchangeExtent(CPropExchange* px) {
    // A reset keeps the extent the container gave.
    if (dynamic_cast<XePropExchangeReset*>(px)) return TRUE;
    // Works on copies, so m_extent changes only when the whole size is acceptable. The current
    // extent is also the default, so a source without these two properties leaves the size alone.
    LONG cx = m_extent.cx, cy = m_extent.cy;
    const BOOL ok = PX_Long(px, u"_ExtentX", cx, cx) && PX_Long(px, u"_ExtentY", cy, cy);
    // A loaded size with a zero or negative side is ignored without failing the exchange. A valid
    // one still has to pass OnSetExtent, just like a size set by the container.
    if (px->IsLoading() && cx > 0 && cy > 0) {
        SIZEL size = {cx, cy};
        if (OnSetExtent(&size)) m_extent = size;
    }
    return ok;
}

void COleControl::ExchangeStockProps(CPropExchange* px) {
    // No stock property of this class library is persisted: the mask is 0.
    LONG mask = 0;
    PX_Long(px, u"_StockProps", mask, 0);
}

// ---- drawing and size

void COleControl::OnDraw(HDC, const RECT&, const RECT&) {}

void COleControl::InvalidateControl(const RECT* rect, BOOL erase) {
    if (m_hWnd) {
        ::InvalidateRect(m_hWnd, rect, erase);
        return;
    }
    // Without a window only the site can repaint the control, and only if it was activated
    // windowless. In any other state there is nothing on screen to invalidate and the call does
    // nothing.
    if (!m_bWindowless || !m_pInPlaceSite) return;
    IOleInPlaceSiteWindowless* wl = nullptr;
    if (SUCCEEDED(m_pInPlaceSite->QueryInterface(IID_IOleInPlaceSiteWindowless, (void**)&wl)) && wl) {
        // The site expects coordinates of the container's window, not of the control, so a null
        // rectangle becomes m_rcPos. With a window of its own the rectangle is in client
        // coordinates instead.
        wl->InvalidateRect(rect ? rect : &m_rcPos, erase);
        wl->Release();
    }
}

BOOL COleControl::OnSetExtent(SIZEL*) {
    // Accepts any size. An override may adjust the size in place or return FALSE to refuse it; the
    // caller does the storing.
    return TRUE;
}

BOOL COleControl::OnSetObjectRects(LPCRECT position, LPCRECT) {
    // Stored before the window moves, because MoveWindow sends its size messages at once and a
    // handler that calls GetControlSize should see the new rectangle.
    m_rcPos = *position;
    if (m_hWnd)
        ::MoveWindow(m_hWnd, position->left, position->top, position->right - position->left,
                     position->bottom - position->top, TRUE);
    return TRUE;
}

void COleControl::SetInitialSize(int cx, int cy) {
    // Sets the extent directly, without asking OnSetExtent. For example 200 x 100 px becomes 5292
    // x 2646 HIMETRIC.
    m_extent.cx = PixelsToHimetric(cx);
    m_extent.cy = PixelsToHimetric(cy);
}

BOOL COleControl::GetControlSize(int* cx, int* cy) {
    // While active in place the rectangle given by the container counts; otherwise m_rcPos may be
    // out of date or never set, and the size is worked out from the extent. Either pointer may be
    // null.
    if (m_bInPlaceActive) {
        if (cx) *cx = m_rcPos.right - m_rcPos.left;
        if (cy) *cy = m_rcPos.bottom - m_rcPos.top;
    } else {
        if (cx) *cx = HimetricToPixels(m_extent.cx);
        if (cy) *cy = HimetricToPixels(m_extent.cy);
    }
    return TRUE;
}

BOOL COleControl::SetRectInContainer(LPCRECT rect) {
    if (!rect) return FALSE;
    // While active this is only a request: the container decides and answers through
    // SetObjectRects, so m_rcPos is not changed here. When inactive only the width and height are
    // kept, since the position belongs to the container.
    if (m_bInPlaceActive && m_pInPlaceSite) return SUCCEEDED(m_pInPlaceSite->OnPosRectChange(rect));
    m_extent.cx = PixelsToHimetric(rect->right - rect->left);
    m_extent.cy = PixelsToHimetric(rect->bottom - rect->top);
    return TRUE;
}

// ---- activation

BOOL COleControl::OnDoVerb(LONG, LPMSG, HWND, LPCRECT) {
    // FALSE means not handled, and DoVerb goes on with the standard verbs.
    return FALSE;
}

BOOL COleControl::CreateControlWindow(HWND parent, const RECT& position) {
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // Only a control marked invisible at run time and running in user mode starts hidden. The same
    // control is shown in design mode, where it has to be seen to be placed.
    if (!(GetMiscStatus() & OLEMISC_INVISIBLEATRUNTIME) || !AmbientUserMode()) style |= WS_VISIBLE;
    return CreateEx(0, ControlClass(), nullptr, style, position.left, position.top,
                    position.right - position.left, position.bottom - position.top, parent, nullptr);
}

// Works in two stages, in place and then user interface, and skips a stage already reached. It can
// therefore be called again, for instance by OnMouseActivate, to raise a control that is in place
// to full activation.
HRESULT COleControl::OnActivateInPlace(BOOL uiActivate, LPMSG) {
    if (!m_pInPlaceSite) return E_FAIL;
    if (!m_bInPlaceActive) {
        // Compared with S_OK because a site refuses with S_FALSE, which SUCCEEDED would take for
        // consent.
        if (m_pInPlaceSite->CanInPlaceActivate() != S_OK) return E_FAIL;
        IOleInPlaceSiteEx* ex = nullptr;
        IOleInPlaceSiteWindowless* wl = nullptr;
        m_pInPlaceSite->QueryInterface(IID_IOleInPlaceSiteEx, (void**)&ex);
        if (GetControlFlags() & windowlessActivate)
            m_pInPlaceSite->QueryInterface(IID_IOleInPlaceSiteWindowless, (void**)&wl);
        // Windowless needs the consent of both sides: the control's flag, without which wl stays
        // null, and the container's S_OK.
        const bool windowless = wl && wl->CanWindowlessActivate() == S_OK;
        BOOL noRedraw = FALSE;
        // Exactly one activation call is made, the richest one available: windowless, then the Ex
        // form, then the plain one. Telling the site twice would upset its pairing of activation
        // and deactivation.
        HRESULT hr = windowless ? wl->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS)
                     : ex       ? ex->OnInPlaceActivateEx(&noRedraw, 0)
                                : m_pInPlaceSite->OnInPlaceActivate();
        ReleaseInto(wl);
        ReleaseInto(ex);
        if (FAILED(hr)) return hr;
        // Set before the window exists, so handlers run by its creation messages already see the
        // control as active and get their size from m_rcPos.
        m_bInPlaceActive = TRUE;
        m_bWindowless = windowless ? TRUE : FALSE;
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* doc = nullptr;
        // Starts from the known rectangle, which is replaced only if the site supplies its
        // context. The window below is created at the result.
        RECT pos = m_rcPos, clip = m_rcPos;
        OLEINPLACEFRAMEINFO info{};
        info.cb = sizeof info;
        if (SUCCEEDED(m_pInPlaceSite->GetWindowContext(&frame, &doc, &pos, &clip, &info))) m_rcPos = pos;
        ReleaseInto(m_pInPlaceFrame);
        m_pInPlaceFrame = frame; // kept while active in place
        ReleaseInto(doc);
        if (!m_bWindowless && !m_hWnd) {
            HWND parent = nullptr;
            m_pInPlaceSite->GetWindow(&parent);
            if (!parent || !CreateControlWindow(parent, m_rcPos)) {
                // Undoes the first stage: the flag, the frame pointer, and the site's view of the
                // control. The site was already told of the activation, so it must hear of the end
                // too, or it would go on treating the control as active.
                m_bInPlaceActive = FALSE;
                ReleaseInto(m_pInPlaceFrame);
                m_pInPlaceSite->OnInPlaceDeactivate();
                return E_FAIL;
            }
        }
    }
    // Without the user interface now, the control's focus brings it later.
    if (!uiActivate && !m_bUIActive && AmbientUserMode()) m_bPendingUIActivation = TRUE;
    if (uiActivate && !m_bUIActive) {
        m_bPendingUIActivation = FALSE;
        // Set before the site is told and the focus moves, since either can call back into the
        // control; OnMouseActivate, for one, tests this flag before activating.
        m_bUIActive = TRUE;
        m_pInPlaceSite->OnUIActivate();
        // The focus is left alone if it is already on the control or on a child window inside it;
        // taking it would pull the caret out of such a child. A windowless control has no window
        // to focus.
        if (m_hWnd && ::GetFocus() != m_hWnd && !::IsChild(m_hWnd, ::GetFocus())) ::SetFocus(m_hWnd);
    }
    return S_OK;
}

void COleControl::UIDeactivate() {
    if (!m_bUIActive) return;
    // Cleared before the site is told, so a container that calls UIDeactivate again from its
    // handler returns at the test above.
    m_bUIActive = FALSE;
    if (m_pInPlaceSite) m_pInPlaceSite->OnUIDeactivate(FALSE);
}

void COleControl::InPlaceDeactivate() {
    if (!m_bInPlaceActive) return;
    // Deactivation unwinds in the reverse order of activation: user interface, window, flags, then
    // the notice to the site. The flag is already clear when the site is told, so a nested call
    // from there does nothing.
    UIDeactivate();
    if (m_hWnd) DestroyWindow();
    m_bInPlaceActive = FALSE;
    m_bPendingUIActivation = FALSE;
    ReleaseInto(m_pInPlaceFrame);
    // The mode is still needed for the notice below, after the member has been reset.
    const bool windowless = m_bWindowless;
    m_bWindowless = FALSE;
    if (!m_pInPlaceSite) return;
    IOleInPlaceSiteEx* ex = nullptr;
    if (SUCCEEDED(m_pInPlaceSite->QueryInterface(IID_IOleInPlaceSiteEx, (void**)&ex)) && ex) {
        // The argument says that no redraw is needed. A windowless control was drawn on the
        // container's own surface, so it passes FALSE to have that area repainted.
        ex->OnInPlaceDeactivateEx(windowless ? FALSE : TRUE);
        ex->Release();
    } else {
        m_pInPlaceSite->OnInPlaceDeactivate();
    }
}

BOOL COleControl::OnProperties(LPMSG, HWND parent, LPCRECT) {
    ULONG n = 0;
    const CLSID* pages = GetPropPageIDs(n);
    // A control without pages fails here, before the container is asked to show anything.
    if (!n || !pages) return FALSE;
    IUnknown* self = GetControllingUnknown();
    const std::u16string caption = GetUserType();
    // A container that shows the frame itself says so.
    if (m_pControlSite && m_pControlSite->ShowPropertyFrame() == S_OK) return TRUE;
    // The standard frame is the fallback, with this control as its single object. The caption is
    // the user type name, empty if the control has none, and the control's own window is the owner
    // if no parent was given.
    return SUCCEEDED(OleCreatePropertyFrame(parent ? parent : m_hWnd, 0, 0, caption.c_str(), 1, &self, n,
                                            (LPCLSID)pages, AmbientLocaleID(), 0, nullptr))
               ? TRUE
               : FALSE;
}

void COleControl::OnSetClientSite() {}

void COleControl::OnFreezeEvents(BOOL) {}

void COleControl::OnAmbientPropertyChange(DISPID) {}

BOOL COleControl::PreTranslateMessage(MSG* msg) {
    return CWnd::PreTranslateMessage(msg);
}

// The object must not end with its window: InPlaceDeactivate destroys the window and then goes on
// using the control, which may be activated again later.
void COleControl::PostNcDestroy() {}

// ---- window messages

void COleControl::OnPaint() {
    PAINTSTRUCT ps;
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (!dc) return;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // The whole client area is the bounds and the update region's rectangle the invalid part, so
    // OnDraw can limit itself to what needs repainting.
    OnDraw(dc, client, ps.rcPaint);
    ::EndPaint(m_hWnd, &ps);
}

void COleControl::OnMouseMove(UINT flags, POINT pt) {
    // A control that does not list the event spends nothing on collecting its arguments. Default
    // runs in either case.
    if (IsEventInMap(DISPID_MOUSEMOVE)) {
        // The masks add up: left is 1, right 2, middle 4, so left and middle together give 5.
        const short button = (short)(((flags & MK_LBUTTON) ? 1 : 0) | ((flags & MK_RBUTTON) ? 2 : 0) |
                                     ((flags & MK_MBUTTON) ? 4 : 0));
        // Shift is 1, Ctrl 2 and Alt 4. The message flags have no bit for Alt, so it is read from
        // the key state, which is negative while the key is down.
        const short shift = (short)(((flags & MK_SHIFT) ? 1 : 0) | ((flags & MK_CONTROL) ? 2 : 0) |
                                    ((GetKeyState(VK_MENU) < 0) ? 4 : 0));
        FireMouseMove(button, shift, pt.x, pt.y);
    }
    Default();
}

void COleControl::OnSetFocus(HWND old) {
    if (m_pControlSite) m_pControlSite->OnFocus(TRUE);
    CWnd::OnSetFocus(old);
}

void COleControl::OnKillFocus(HWND next) {
    if (m_pControlSite) m_pControlSite->OnFocus(FALSE);
    CWnd::OnKillFocus(next);
}

UINT COleControl::OnGetDlgCode() {
    // DLGC_WANTCHARS makes a dialog send character messages to the control instead of treating
    // them as mnemonics. What the default asks for is kept.
    return (UINT)Default() | DLGC_WANTCHARS;
}

int COleControl::OnMouseActivate(HWND desktop, UINT hitTest, UINT message) {
    // A click brings up the user interface only in user mode; in design mode it is left to the
    // container for selecting and moving. The base class gives the answer to the message whether
    // or not the activation succeeded.
    if (!m_bUIActive && AmbientUserMode()) OnActivateInPlace(TRUE, nullptr);
    return CWnd::OnMouseActivate(desktop, hitTest, message);
}

// ---- ambient properties

BOOL COleControl::GetAmbientProperty(DISPID id, VARTYPE vt, void* value) {
    // The value must point to storage that fits vt: a BOOL for VT_BOOL, a LONG for VT_I4. Without
    // a site that offers IDispatch the answer is FALSE, and callers supply their own default.
    if (!m_pAmbientDispatch || !value) return FALSE;
    VARIANT got;
    VariantInit(&got);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (FAILED(m_pAmbientDispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &got, nullptr,
                                          nullptr)))
        return FALSE;
    // The VARIANT is handed over by plain assignment and not cleared here, so whatever it holds
    // becomes the caller's to clear.
    if (vt == VT_VARIANT) {
        *static_cast<VARIANT*>(value) = got;
        return TRUE;
    }
    if (vt == VT_BSTR || vt == VT_DISPATCH) {
        // The caller's now.
        if (V_VT(&got) != vt && FAILED(VariantChangeType(&got, &got, 0, vt))) {
            VariantClear(&got);
            return FALSE;
        }
        if (vt == VT_BSTR)
            *static_cast<BSTR*>(value) = V_BSTR(&got);
        else
            *static_cast<IDispatch**>(value) = V_DISPATCH(&got);
        return TRUE;
    }
    // Plain values are converted into the caller's variable, so the VARIANT is cleared whether or
    // not the conversion worked.
    const bool ok = XePropFromVariant(vt, got, value);
    VariantClear(&got);
    return ok ? TRUE : FALSE;
}

BOOL COleControl::AmbientUserMode() {
    BOOL user = TRUE;
    // With no site or no answer the control assumes it is running, not being designed.
    return GetAmbientProperty(DISPID_AMBIENT_USERMODE, VT_BOOL, &user) ? user : TRUE;
}

OLE_COLOR COleControl::AmbientBackColor() {
    LONG color = 0;
    // Without an ambient colour the system window colour is used, as the RGB value of this moment.
    if (GetAmbientProperty(DISPID_AMBIENT_BACKCOLOR, VT_I4, &color)) return (OLE_COLOR)color;
    return (OLE_COLOR)GetSysColor(COLOR_WINDOW);
}

LPFONTDISP COleControl::AmbientFont() {
    IDispatch* font = nullptr;
    // The caller must release the font in both cases. The ambient one has its own reference from
    // QueryInterface, so the dispatch pointer can be released at once; otherwise a default font is
    // made, and null comes back if that fails.
    if (GetAmbientProperty(DISPID_AMBIENT_FONT, VT_DISPATCH, &font) && font) {
        IFontDisp* disp = nullptr;
        font->QueryInterface(IID_IFontDisp, (void**)&disp);
        font->Release();
        if (disp) return disp;
    }
    IFontDisp* made = nullptr;
    OleCreateFontIndirect(nullptr, IID_IFontDisp, (void**)&made);
    return made;
}

LCID COleControl::AmbientLocaleID() {
    LONG lcid = 0;
    return GetAmbientProperty(DISPID_AMBIENT_LOCALEID, VT_I4, &lcid) ? (LCID)lcid : GetUserDefaultLCID();
}

// ---- events

const XE_EVENTMAP* COleControl::GetThisEventMap() {
    // The base of every event map chain: the entry with a null name ends the table, and the null
    // base function ends the walk in IsEventInMap.
    static const XE_EVENTMAP_ENTRY entries[] = {{nullptr, 0, nullptr}};
    static const XE_EVENTMAP map = {nullptr, entries};
    return &map;
}

const XE_EVENTMAP* COleControl::GetEventMap() const {
    return GetThisEventMap();
}

BOOL COleControl::IsEventInMap(DISPID id) const {
    // Goes from the most derived map towards the base. A null name ends each table, so an entry
    // without a name would hide those after it.
    for (const XE_EVENTMAP* map = GetEventMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const XE_EVENTMAP_ENTRY* e = map->lpEntries; e && e->lpszName; ++e)
            if (e->dispid == id) return TRUE;
    return FALSE;
}

HRESULT COleControl::FireEvent(DISPID id, const char* params, ...) {
    // Each character of params is the type code of one argument, so its length is the argument
    // count. The arguments after it must match the codes in number and type, as nothing else
    // describes them.
    xeport::ConnectionPoint* point = m_impl->events.get();
    const size_t n = params ? std::strlen(params) : 0;
    // The codes are the control's own (its event table's): never more than an event
    // may carry.
    XE_ASSERT(n <= (size_t)kXeDispMaxArgs);
    if (!point || n > (size_t)kXeDispMaxArgs) return E_UNEXPECTED;
    VARIANT args[kXeDispMaxArgs];
    // Automation's VARIANT_BOOL is 16 bits with -1 for true, while callers use a 32-bit BOOL.
    // By-reference flags therefore go to the sinks as these temporaries and are copied back after
    // the call.
    VARIANT_BOOL bools[kXeDispMaxArgs];
    BOOL* boolTargets[kXeDispMaxArgs] = {};
    bool madeText[kXeDispMaxArgs] = {};
    va_list ap;
    va_start(ap, params);
    for (size_t i = 0; i < n; ++i) {
        // DISPPARAMS holds arguments in reverse. For FireMouseMove with four arguments, button
        // goes to args[3] and y to args[0].
        VARIANT& v = args[n - 1 - i]; // the first argument goes last
        VariantInit(&v);
        const char code = params[i];
        const VARTYPE vt = (VARTYPE)(code & ~XE_VTS_BYREF);
        if (code & XE_VTS_BYREF) {
            V_VT(&v) = (VARTYPE)(vt | VT_BYREF);
            if (vt == VT_BOOL) {
                boolTargets[i] = va_arg(ap, BOOL*);
                bools[i] = *boolTargets[i] ? VARIANT_TRUE : VARIANT_FALSE;
                V_BOOLREF(&v) = &bools[i];
            } else {
                // Other by-reference arguments pass the caller's own pointer, so a sink writes
                // straight into that variable and nothing is copied back.
                V_BYREF(&v) = va_arg(ap, void*);
            }
            continue;
        }
        V_VT(&v) = vt;
        switch (vt) {
        case VT_I2:
            // Variable arguments are promoted: a short arrives as an int and a float as a double,
            // so they must be read in the wider type.
            V_I2(&v) = (SHORT)va_arg(ap, int);
            break;
        case VT_BOOL:
            V_BOOL(&v) = va_arg(ap, BOOL) ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case VT_R4:
            V_R4(&v) = (float)va_arg(ap, double);
            break;
        case VT_R8:
            V_R8(&v) = va_arg(ap, double);
            break;
        case VT_BSTR: {
            LPCOLESTR s = va_arg(ap, LPCOLESTR);
            // Null text goes out as an empty string. The copy is made here, and the mark below has
            // it freed after the call.
            V_BSTR(&v) = SysAllocString(s ? s : u"");
            madeText[i] = true;
            break;
        }
        case VT_DISPATCH:
            // Borrowed from the caller for the length of the call: no reference is added, and the
            // loop at the end releases none.
            V_DISPATCH(&v) = va_arg(ap, IDispatch*);
            break;
        case VT_UNKNOWN:
            V_UNKNOWN(&v) = va_arg(ap, IUnknown*);
            break;
        case VT_VARIANT: {
            const VARIANT* given = va_arg(ap, const VARIANT*);
            // Passed as it is: the sinks must not keep it past the call.
            v = given ? *given : VARIANT{};
            if (!given) V_VT(&v) = VT_EMPTY;
            break;
        }
        case VT_UI4:
            V_UI4(&v) = va_arg(ap, ULONG);
            break;
        default:
            // Any other code is read as a LONG and relabelled VT_I4, so the sinks see a plain
            // integer.
            V_I4(&v) = va_arg(ap, LONG);
            V_VT(&v) = VT_I4;
            break;
        }
    }
    va_end(ap);
    DISPPARAMS dp = {n ? args : nullptr, nullptr, (UINT)n, 0};
    // The control must outlive its sinks' calls.
    InternalAddRef();
    const HRESULT hr = point->FireDispatch(id, &dp);
    for (size_t i = 0; i < n; ++i) {
        // The flags are indexed in the caller's order but the VARIANTs in reverse, hence the two
        // different subscripts. A sink may store any nonzero value; the caller gets TRUE.
        if (boolTargets[i]) *boolTargets[i] = bools[i] ? TRUE : FALSE;
        if (madeText[i]) SysFreeString(V_BSTR(&args[n - 1 - i]));
    }
    InternalRelease();
    return hr;
}

void COleControl::FireMouseMove(short button, short shift, LONG x, LONG y) {
    FireEvent(DISPID_MOUSEMOVE, VTS_I2 VTS_I2 VTS_XPOS_PIXELS VTS_YPOS_PIXELS, (int)button, (int)shift, x, y);
}

void COleControl::FireReadyStateChange() {
    FireEvent(DISPID_READYSTATECHANGE, VTS_NONE);
}

void COleControl::InternalSetReadyState(LONG state) {
    // Setting the same state again fires nothing. The new state is stored before the event, so a
    // sink that reads it back during the call gets the new value.
    if (state == m_lReadyState) return;
    m_lReadyState = state;
    if (IsEventInMap(DISPID_READYSTATECHANGE)) FireReadyStateChange();
}

void COleControl::ThrowError(SCODE sc, LPCWSTR description, UINT helpId) {
    XeThrowOleDispatchScode(sc, description, helpId);
}
