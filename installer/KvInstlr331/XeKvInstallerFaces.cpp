// The interfaces the installer control answers beyond the class library's control:
// the dual interface, object safety, the extended view, windowless in-place
// activation, quick activation, the storage, stream and property-bag persistence of
// its property list, its data object, and the download callbacks.
#include <xeport/comimpl.h>
#include <xeport/oleidl.h>

#include "installer/KvInstlr331/XeKvInstallerDual.h"

// Lets one control answer many COM interfaces through small objects that forward to it.
// GetInterfaceHook picks the object for a requested identifier and leaves other identifiers to
// COleControl. The objects sit together in one Faces block, which CreateFaces must build before
// the first query and DestroyFaces removes. Work the base class already does goes back to it
// through BaseFace, while persistence goes to the control's own load and save functions. The macro
// sends identity and reference counting to the owner, so a reference taken on one of its objects
// is a reference on the control.
#define XE_KV_FACE_UNKNOWN                                                                         \
    HRESULT QueryInterface(REFIID iid, void** ppv) override {                                      \
        return o->InternalQueryInterface(iid, ppv);                                                \
    }                                                                                              \
    ULONG AddRef() override {                                                                      \
        return o->InternalAddRef();                                                                \
    }                                                                                              \
    ULONG Release() override {                                                                     \
        return o->InternalRelease();                                                               \
    }                                                                                              \
    CXeKvInstaller3* o = nullptr;

// The control owns this block, and the objects point back with plain, uncounted pointers. An
// interface pointer handed out is the address of a member here, so it is valid only while the
// block exists.
struct CXeKvInstaller3::Faces {
    // The members are already constructed when the body runs, so their owner pointers can be
    // filled in one loop; dual takes its owner through its constructor instead. A new face built
    // on the macro must be added to this list, or its owner stays null and its first call
    // dereferences it.
    explicit Faces(CXeKvInstaller3* owner) : dual(owner) {
        for (auto* f : {&safety.o, &view.o, &windowless.o, &quick.o, &streamInit.o, &storage.o,
                        &bag.o, &data.o, &bind.o, &negotiate.o, &auth.o, &security.o})
            *f = owner;
    }

    Dual dual;

    // The options are kept once for the whole control in m_dwSafety. The interface identifier only
    // decides whether the request is answered, not which set of options is read or changed.
    struct Safety : IObjectSafety {
        XE_KV_FACE_UNKNOWN
        HRESULT GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override {
            if (!supported || !enabled) return E_POINTER;
            IUnknown* unk = nullptr;
            // The query serves only as a test of support. It takes a reference on success, which
            // is given back at once below.
            const HRESULT hr = o->InternalQueryInterface(iid, (void**)&unk);
            if (FAILED(hr)) {
                *supported = *enabled = 0;
                return hr;
            }
            unk->Release();
            *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
            *enabled = o->m_dwSafety;
            return S_OK;
        }
        // Changes just the option bits named in mask. A mask with a bit outside the two supported
        // ones is refused before anything is changed.
        HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) override {
            constexpr DWORD kSupported =
                INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
            if (mask & ~kSupported) return E_FAIL;
            IUnknown* unk = nullptr;
            const HRESULT hr = o->InternalQueryInterface(iid, (void**)&unk);
            if (FAILED(hr)) return E_NOINTERFACE;
            unk->Release();
            // Bits outside mask keep their old value, and bits of enabled outside mask are
            // dropped. With the stored value 1, mask 2 and enabled 2 this gives (1 & ~2) | (2 & 2)
            // = 3; then mask 1 and enabled 0 give 2.
            o->m_dwSafety = (o->m_dwSafety & ~mask) | (enabled & mask);
            return S_OK;
        }
    } safety;

    // The older view methods go to the control's default view object, fetched anew on each call.
    // The methods that IViewObjectEx adds are answered here.
    struct View : IViewObjectEx {
        XE_KV_FACE_UNKNOWN
        IViewObject2* v() { return o->GetDefaultViewObject(); }
        HRESULT Draw(DWORD a, LONG i, void* p, DVTARGETDEVICE* td, HDC t, HDC d, LPCRECTL b, LPCRECTL w,
                     BOOL (*c)(ULONG_PTR), ULONG_PTR dc) override {
            return v()->Draw(a, i, p, td, t, d, b, w, c, dc);
        }
        HRESULT GetColorSet(DWORD a, LONG i, void* p, DVTARGETDEVICE* td, HDC t, LOGPALETTE** s) override {
            return v()->GetColorSet(a, i, p, td, t, s);
        }
        HRESULT Freeze(DWORD a, LONG i, void* p, DWORD* f) override { return v()->Freeze(a, i, p, f); }
        HRESULT Unfreeze(DWORD f) override { return v()->Unfreeze(f); }
        HRESULT SetAdvise(DWORD a, DWORD f, IAdviseSink* s) override { return v()->SetAdvise(a, f, s); }
        HRESULT GetAdvise(DWORD* a, DWORD* f, IAdviseSink** s) override { return v()->GetAdvise(a, f, s); }
        HRESULT GetExtent(DWORD a, LONG i, DVTARGETDEVICE* td, SIZEL* s) override {
            return v()->GetExtent(a, i, td, s);
        }
        // Only the content aspect has a rectangle. RECT and RECTL are distinct types, so the
        // position is copied field by field.
        HRESULT GetRect(DWORD aspect, RECTL* rect) override {
            if (!rect) return E_POINTER;
            if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
            const RECT& r = o->GetPositionRect();
            *rect = RECTL{r.left, r.top, r.right, r.bottom};
            return S_OK;
        }
        // Zero sets none of the status bits, so the container is promised neither an opaque nor a
        // solid background.
        HRESULT GetViewStatus(DWORD* status) override {
            if (!status) return E_POINTER;
            *status = 0;
            return S_OK;
        }
        // PtInRect counts the left and top edges as inside but not the right and bottom ones. With
        // bounds 0,0,10,10 the point 9,9 is a hit and 10,5 is outside. The closeness hint is
        // ignored.
        HRESULT QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT pt, LONG, DWORD* hit) override {
            if (!bounds || !hit) return E_POINTER;
            if (aspect != DVASPECT_CONTENT) return E_FAIL;
            *hit = PtInRect(bounds, pt) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
            return S_OK;
        }
        HRESULT QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT loc, LONG, DWORD* hit) override {
            if (!bounds || !loc || !hit) return E_POINTER;
            if (aspect != DVASPECT_CONTENT) return E_FAIL;
            // IntersectRect needs somewhere to put the overlap, but only its return value matters.
            // Rectangles that merely touch do not overlap: bounds ending at x = 10 and a location
            // starting there give HITRESULT_OUTSIDE.
            RECT both;
            *hit = IntersectRect(&both, bounds, loc) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
            return S_OK;
        }
        HRESULT GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, SIZEL*) override {
            return E_NOTIMPL;
        }
    } view;

    // The in-place methods are passed on to the base class's IOleInPlaceObject. The static_cast
    // neither queries nor checks, so BaseFace has to return exactly that interface, and not null.
    struct Windowless : IOleInPlaceObjectWindowless {
        XE_KV_FACE_UNKNOWN
        IOleInPlaceObject* b() { return static_cast<IOleInPlaceObject*>(o->BaseFace(IID_IOleInPlaceObject)); }
        HRESULT GetWindow(HWND* w) override { return b()->GetWindow(w); }
        HRESULT ContextSensitiveHelp(BOOL e) override { return b()->ContextSensitiveHelp(e); }
        HRESULT InPlaceDeactivate() override { return b()->InPlaceDeactivate(); }
        HRESULT UIDeactivate() override { return b()->UIDeactivate(); }
        HRESULT SetObjectRects(LPCRECT p, LPCRECT c) override { return b()->SetObjectRects(p, c); }
        HRESULT ReactivateAndUndo() override { return b()->ReactivateAndUndo(); }
        // The control always has a window: its messages come through it.
        HRESULT OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT* result) override {
            // S_FALSE tells the container that the message was not handled here, so the zero
            // result is only a defined value for callers that read it anyway.
            if (result) *result = 0;
            return S_FALSE;
        }
        HRESULT GetDropTarget(IDropTarget** target) override {
            if (target) *target = nullptr;
            return E_NOTIMPL;
        }
    } windowless;

    // Does in one call what a container would otherwise do step by step: set the site, connect the
    // view, event and property sinks, and read the status bits.
    struct Quick : IQuickActivate {
        XE_KV_FACE_UNKNOWN
        HRESULT QuickActivate(QACONTAINER* container, QACONTROL* control) override {
            if (!container || !control) return E_POINTER;
            // The sizes are lower bounds, so a caller with a longer structure is accepted. Both
            // are checked before the control is touched.
            if (container->cbSize < sizeof(QACONTAINER) || control->cbSize < sizeof(QACONTROL))
                return E_INVALIDARG;
            IOleObject* object = static_cast<IOleObject*>(o->BaseFace(IID_IOleObject));
            // A null site leaves the present one in place; it does not disconnect the control.
            if (container->pClientSite) object->SetClientSite(container->pClientSite);
            if (container->pAdviseSink) {
                IViewObject2* v = o->GetDefaultViewObject();
                v->SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
            }
            // The size is the caller's input inside an output structure. It is saved before the
            // clearing and put back after it, since the assignment would otherwise zero it. The
            // clearing also leaves both cookies at zero when no sink is given or there is no
            // connection point.
            const ULONG size = control->cbSize;
            *control = QACONTROL{};
            control->cbSize = size;
            object->GetMiscStatus(DVASPECT_CONTENT, &control->dwMiscStatus);
            if (container->pUnkEventSink && o->GetEventConnectionPoint())
                o->GetEventConnectionPoint()->Advise(container->pUnkEventSink, &control->dwEventCookie);
            // IPropertyNotifySink derives from IUnknown alone, so the cast keeps the same address.
            if (container->pPropertyNotifySink && o->GetPropertyNotifyConnectionPoint())
                o->GetPropertyNotifyConnectionPoint()->Advise(reinterpret_cast<IUnknown*>(container->pPropertyNotifySink),
                                                              &control->dwPropNotifyCookie);
            return S_OK;
        }
        HRESULT SetContentExtent(SIZEL* size) override {
            if (!size) return E_POINTER;
            return static_cast<IOleObject*>(o->BaseFace(IID_IOleObject))->SetExtent(DVASPECT_CONTENT, size);
        }
        HRESULT GetContentExtent(SIZEL* size) override {
            if (!size) return E_POINTER;
            return static_cast<IOleObject*>(o->BaseFace(IID_IOleObject))->GetExtent(DVASPECT_CONTENT, size);
        }
    } quick;

    // Shares LoadInitText and SavePropertyStream with Storage, so both read and write the same
    // form; here the caller supplies the stream itself.
    struct StreamInit : IPersistStreamInit {
        XE_KV_FACE_UNKNOWN
        HRESULT GetClassID(CLSID* id) override { return o->GetClassID(id); }
        // In this interface S_OK means changed and S_FALSE unchanged, so SUCCEEDED cannot tell
        // them apart.
        HRESULT IsDirty() override { return o->IsModified() ? S_OK : S_FALSE; }
        HRESULT Load(LPSTREAM stream) override { return o->LoadInitText(stream); }
        HRESULT Save(LPSTREAM stream, BOOL clearDirty) override {
            return o->SavePropertyStream(stream, clearDirty);
        }
        HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
        HRESULT InitNew() override { return S_OK; }
    } streamInit;

    // The property list in the storage's stream "Contents".
    struct Storage : IPersistStorage {
        XE_KV_FACE_UNKNOWN
        HRESULT GetClassID(CLSID* id) override { return o->GetClassID(id); }
        HRESULT IsDirty() override { return o->IsModified() ? S_OK : S_FALSE; }
        HRESULT InitNew(IStorage*) override { return S_OK; }
        HRESULT Load(IStorage* storage) override {
            if (!storage) return E_POINTER;
            IStream* stream = nullptr;
            // A storage without this stream makes the load fail with the storage's own error,
            // before any property is read.
            HRESULT hr = storage->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
            if (FAILED(hr)) return hr;
            hr = o->LoadInitText(stream);
            // The stream is released whether or not the load succeeded. It was opened exclusively,
            // so one kept open would block the next open of the same name.
            stream->Release();
            return hr;
        }
        HRESULT Save(IStorage* storage, BOOL sameAsLoad) override {
            if (!storage) return E_POINTER;
            IStream* stream = nullptr;
            // STGM_CREATE replaces an existing stream, so a shorter property list leaves no tail
            // of the longer one before it.
            HRESULT hr = storage->CreateStream(u"Contents", STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE,
                                               0, 0, &stream);
            if (FAILED(hr)) return hr;
            // sameAsLoad takes the place of the clear-dirty flag: a save into the control's own
            // storage may mark it unchanged, while a copy saved elsewhere passes FALSE.
            hr = o->SavePropertyStream(stream, sameAsLoad);
            stream->Release();
            return hr;
        }
        HRESULT SaveCompleted(IStorage*) override { return S_OK; }
        // Load and Save keep no storage or stream pointer after they return, so there is nothing
        // to let go of here or to pick up again in SaveCompleted.
        HRESULT HandsOffStorage() override { return S_OK; }
    } storage;

    struct Bag : IPersistPropertyBag {
        XE_KV_FACE_UNKNOWN
        HRESULT GetClassID(CLSID* id) override { return o->GetClassID(id); }
        HRESULT InitNew() override { return S_OK; }
        HRESULT Load(IPropertyBag* bag, IErrorLog* log) override { return o->LoadPropertyBag(bag, log); }
        // The last argument, which asks for all properties to be saved, is ignored.
        HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL) override {
            return o->SavePropertyBag(bag, clearDirty);
        }
    } bag;

    // The control has no data formats to offer: its drawing is a placeholder.
    struct Data : IDataObject {
        XE_KV_FACE_UNKNOWN
        HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
        HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
        HRESULT QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
        HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
            // The target device is nulled even though the call fails, so the caller finds no stray
            // pointer to free.
            if (out) out->ptd = nullptr;
            return E_NOTIMPL;
        }
        HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
        HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** out) override {
            if (out) *out = nullptr;
            return E_NOTIMPL;
        }
        HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD* connection) override {
            if (connection) *connection = 0;
            return OLE_E_ADVISENOTSUPPORTED;
        }
        // DAdvise hands out no connection, so no number passed here can name one.
        HRESULT DUnadvise(DWORD) override { return OLE_E_NOCONNECTION; }
        HRESULT EnumDAdvise(IEnumSTATDATA** out) override {
            if (out) *out = nullptr;
            return OLE_E_ADVISENOTSUPPORTED;
        }
    } data;

    // The download callbacks: the downloads drive them; outside a download they
    // take note of nothing.
    struct Bind : IBindStatusCallback {
        XE_KV_FACE_UNKNOWN
        HRESULT OnStartBinding(DWORD, IBinding*) override { return S_OK; }
        HRESULT GetPriority(LONG* priority) override {
            if (!priority) return E_POINTER;
            *priority = 0;
            return S_OK;
        }
        HRESULT OnLowResource(DWORD) override { return S_OK; }
        HRESULT OnProgress(ULONG, ULONG, ULONG, LPCWSTR) override { return S_OK; }
        HRESULT OnStopBinding(HRESULT, LPCWSTR) override { return S_OK; }
        // No bind flags are asked for, and info is only checked for null; its fields stay as the
        // caller set them.
        HRESULT GetBindInfo(DWORD* flags, BINDINFO* info) override {
            if (!flags || !info) return E_INVALIDARG;
            *flags = 0;
            return S_OK;
        }
        HRESULT OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return S_OK; }
        HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }
    } bind;

    struct Negotiate : IHttpNegotiate {
        XE_KV_FACE_UNKNOWN
        HRESULT BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* extra) override {
            // The caller would have to free a returned header string, so the pointer is nulled
            // rather than left unset.
            if (extra) *extra = nullptr;
            return S_OK;
        }
        // Every response is accepted; no headers are added.
        HRESULT OnResponse(DWORD, LPCWSTR, LPCWSTR, LPWSTR* extra) override {
            if (extra) *extra = nullptr;
            return S_OK;
        }
    } negotiate;

    // Reports success with neither a window for a prompt nor a user name and password, so this
    // object supplies no credentials.
    struct Auth : IAuthenticate {
        XE_KV_FACE_UNKNOWN
        HRESULT Authenticate(HWND* window, LPWSTR* user, LPWSTR* password) override {
            if (!window || !user || !password) return E_INVALIDARG;
            *window = nullptr;
            *user = *password = nullptr;
            return S_OK;
        }
    } auth;

    // The window is the control's handle as it stands at the time of the call, whatever reason the
    // GUID gives.
    struct Security : IHttpSecurity {
        XE_KV_FACE_UNKNOWN
        HRESULT GetWindow(REFGUID, HWND* window) override {
            if (!window) return E_INVALIDARG;
            *window = o->m_hWnd;
            return S_OK;
        }
        // The system's own handling decides.
        HRESULT OnSecurityProblem(DWORD) override { return S_FALSE; }
    } security;
};

// Does not look for an existing block, so a second call needs a DestroyFaces before it.
void CXeKvInstaller3::CreateFaces() {
    m_faces = new Faces(this);
}

// Can be called twice, since deleting null does nothing. After it, GetInterfaceHook and GetDual
// must not be called until the block is built again.
void CXeKvInstaller3::DestroyFaces() {
    delete m_faces;
    m_faces = nullptr;
}

// Names COleControl explicitly to bypass the override below. Going through the override would
// return this control's own object for the interfaces it replaces, not the base class's. The
// callers here use the pointer without releasing it.
LPUNKNOWN CXeKvInstaller3::BaseFace(REFIID iid) {
    return COleControl::GetInterfaceHook(iid);
}

// HIMETRIC units are hundredths of a millimetre, so 2540 is one inch. The size starts at zero, and
// a failed call that writes nothing returns 0 by 0.
SIZEL CXeKvInstaller3::GetExtentHimetric() {
    SIZEL size{};
    static_cast<IOleObject*>(BaseFace(IID_IOleObject))->GetExtent(DVASPECT_CONTENT, &size);
    return size;
}

void CXeKvInstaller3::SetExtentHimetric(SIZEL size) {
    static_cast<IOleObject*>(BaseFace(IID_IOleObject))->SetExtent(DVASPECT_CONTENT, &size);
}

// The pointer is borrowed: no reference is added, and it lasts only as long as the block.
IXeKvInstaller321* CXeKvInstaller3::GetDual() {
    return &m_faces->dual;
}

// Own objects are tried before the base class, which is how they replace its versions. Pointers
// are returned without AddRef, so the caller must take the reference.
LPUNKNOWN CXeKvInstaller3::GetInterfaceHook(REFIID iid) {
    Faces& f = *m_faces;
    // The dual interface derives from IDispatch, so one pointer serves early-bound and late-bound
    // callers.
    if (IsEqualIID(iid, IID_IXeKvInstaller321) || IsEqualIID(iid, IID_IDispatch))
        return static_cast<IXeKvInstaller321*>(&f.dual);
    if (IsEqualIID(iid, IID_IObjectSafety)) return &f.safety;
    // IViewObjectEx extends the two older view interfaces, so the same object answers for them.
    if (IsEqualIID(iid, IID_IViewObjectEx) || IsEqualIID(iid, IID_IViewObject2) ||
        IsEqualIID(iid, IID_IViewObject))
        return &f.view;
    // Only the windowless identifier is matched; a request for plain IOleInPlaceObject goes on to
    // the base class.
    if (IsEqualIID(iid, IID_IOleInPlaceObjectWindowless)) return &f.windowless;
    if (IsEqualIID(iid, IID_IQuickActivate)) return &f.quick;
    if (IsEqualIID(iid, IID_IPersistStorage)) return &f.storage;
    // Several objects here derive from IPersist. The stream form is the one that answers for it,
    // so a caller gets the same pointer each time.
    if (IsEqualIID(iid, IID_IPersistStreamInit) || IsEqualIID(iid, IID_IPersist)) return &f.streamInit;
    if (IsEqualIID(iid, IID_IPersistPropertyBag)) return &f.bag;
    if (IsEqualIID(iid, IID_IDataObject)) return &f.data;
    if (IsEqualIID(iid, IID_IBindStatusCallback)) return &f.bind;
    if (IsEqualIID(iid, IID_IHttpNegotiate)) return &f.negotiate;
    if (IsEqualIID(iid, IID_IAuthenticate)) return &f.auth;
    if (IsEqualIID(iid, IID_IHttpSecurity) || IsEqualIID(iid, IID_IWindowForBindingUI))
        return &f.security;
    // The class library's other persistence forms are not this control's.
    if (IsEqualIID(iid, IID_IPersistStream) || IsEqualIID(iid, IID_IPersistMemory)) return nullptr;
    return COleControl::GetInterfaceHook(iid);
}
