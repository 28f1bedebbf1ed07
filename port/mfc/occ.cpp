// Control containment: containers of windows, control sites, the event sink and
// the creation of controls through window objects.
#include <xeport/codepage.h>
#include <xeport/mfcfile.h>
#include <xeport/mfcocc.h>
#include <xeport/olectl.h>
#include <xeport/sysparams.h>

#include <algorithm>
#include <atomic>

#include <xeportcom/oneinterface.h>

namespace {

// Hosts COM controls inside framework windows. CWnd::CreateControl gives the parent a container,
// and a COleControlSite then creates the control, loads or initialises its state, connects its
// events and activates it in place. The control calls back through the COM objects Site and Sink,
// which pass events and ambient property requests on to window objects. Both are reference counted
// and may outlive the COleControlSite, so teardown clears their owner_ before releasing them.
// Containment has to be switched on with AfxEnableControlContainer before the first container can
// be made.
std::atomic<bool> g_containment{false};

// A read-only stream over a framework file, from the file's position on.
class FileStream final : public IStream {
public:
    // The file is borrowed: it has to stay open for as long as the stream is used.
    explicit FileStream(CFile* file) : file_(file) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IStream) &&
            !IsEqualIID(riid, IID_ISequentialStream))
            return E_NOINTERFACE;
        *ppv = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The result of the atomic decrement is kept in a local, because refs_ must not be read
        // once another thread may have deleted the object.
        const ULONG n = --refs_;
        if (!n) delete this;
        return n;
    }
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        const UINT n = cb ? file_->Read(pv, cb) : 0;
        if (pcbRead) *pcbRead = n;
        // A short read is not an error: asking for 100 bytes with 40 left delivers 40 and S_FALSE.
        return n == cb ? S_OK : S_FALSE;
    }
    HRESULT Write(const void*, ULONG, ULONG*) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override {
        // The stream origins 0, 1 and 2 match the file's begin, current and end, so the value
        // passes through unchanged.
        if (origin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
        // Positions are those of the file: a stream made while the file stands at 100 reports 100
        // for a zero move from the current place.
        const ULONGLONG at = file_->Seek(move.QuadPart, origin);
        if (newPos) newPos->QuadPart = at;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER) override { return STG_E_INVALIDFUNCTION; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT Stat(STATSTG* stat, DWORD) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = file_->GetLength();
        return S_OK;
    }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    // Private, so the stream cannot be put on the stack or deleted directly; Release is the way
    // out.
    ~FileStream() = default;
    // Starts at 1 for the creator, who owes one Release.
    std::atomic<ULONG> refs_{1};
    CFile* file_;
};

// Clearing the pointer along with the release lets a repeated teardown find null and do nothing.
template <class T> void ReleaseInto(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// IDispatch of objects answered by identifier alone: no type information, no names.
class UntypedDispatch : public xeport::com::NoTypeInfo<IDispatch> {
public:
    // Names are refused, so callers have to use the numeric ids that the Invoke methods below
    // take.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
};

} // namespace

void AfxEnableControlContainer() {
    g_containment = true;
}

BOOL AfxControlContainerEnabled() {
    return g_containment ? TRUE : FALSE;
}

// ---- the site's COM face: what the control calls back

struct COleControlSite::Site final : public IOleClientSite,
                                     public IOleInPlaceSiteWindowless,
                                     public IOleControlSite,
                                     public UntypedDispatch {
    explicit Site(COleControlSite* owner) : owner_(owner) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Several bases carry their own IUnknown part. The IOleClientSite one is always given for
        // IUnknown, because COM compares that pointer to decide whether two interfaces belong to
        // one object.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
            *ppv = static_cast<IOleClientSite*>(this);
        else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite) ||
                 IsEqualIID(riid, IID_IOleInPlaceSiteEx) ||
                 IsEqualIID(riid, IID_IOleInPlaceSiteWindowless))
            *ppv = static_cast<IOleInPlaceSiteWindowless*>(this);
        else if (IsEqualIID(riid, IID_IOleControlSite))
            *ppv = static_cast<IOleControlSite*>(this);
        else if (IsEqualIID(riid, IID_IDispatch))
            *ppv = static_cast<IDispatch*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (!n) delete this;
        return n;
    }

    // Null once the site is torn down, or when the container has no window; the callers turn that
    // into a failure or a "no" for the control.
    HWND ContainerWindow() const {
        return owner_ && owner_->m_pCtrlCont && owner_->m_pCtrlCont->m_pWnd
                   ? owner_->m_pCtrlCont->m_pWnd->m_hWnd
                   : nullptr;
    }

    // IOleClientSite
    HRESULT SaveObject() override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetContainer(IOleContainer** out) override {
        if (!out) return E_POINTER;
        *out = owner_ && owner_->m_pCtrlCont ? owner_->m_pCtrlCont->GetDocument() : nullptr;
        // The container document is optional, and a null result must not reach the AddRef below.
        if (!*out) return E_NOINTERFACE;
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow
    HRESULT GetWindow(HWND* out) override {
        if (!out) return E_POINTER;
        *out = ContainerWindow();
        return *out ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT CanInPlaceActivate() override { return owner_ && ContainerWindow() ? S_OK : S_FALSE; }
    // This older call carries no flags and stands for a control with its own window, so
    // m_bWindowless is cleared. OnInPlaceActivateEx is the one that can set it.
    HRESULT OnInPlaceActivate() override {
        if (!owner_) return E_UNEXPECTED;
        owner_->m_bInPlaceActive = TRUE;
        owner_->m_bWindowless = FALSE;
        return S_OK;
    }
    HRESULT OnUIActivate() override { return S_OK; }
    HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                             LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
        // No frame or document window interface is offered, and both pointers are cleared even
        // when the call fails after this.
        if (frame) *frame = nullptr;
        if (doc) *doc = nullptr;
        if (!owner_) return E_UNEXPECTED;
        // Position and clip are the same rectangle, so the control is clipped to its own bounds
        // and nothing narrower.
        if (pos) *pos = owner_->m_rect;
        if (clip) *clip = owner_->m_rect;
        if (info) {
            info->fMDIApp = FALSE;
            info->hwndFrame = ContainerWindow();
            info->haccel = nullptr;
            info->cAccelEntries = 0;
        }
        return S_OK;
    }
    HRESULT Scroll(SIZE) override { return S_FALSE; }
    HRESULT OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT OnInPlaceDeactivate() override {
        if (owner_) owner_->m_bInPlaceActive = FALSE;
        return S_OK;
    }
    HRESULT DiscardUndoState() override { return S_OK; }
    HRESULT DeactivateAndUndo() override { return S_OK; }
    HRESULT OnPosRectChange(LPCRECT rect) override {
        if (!owner_ || !rect) return E_INVALIDARG;
        // The new rectangle is stored before the control is told, so calls it makes from
        // SetObjectRects, such as GetWindowContext, already see it.
        owner_->m_rect = *rect;
        if (owner_->m_pInPlaceObject) owner_->m_pInPlaceObject->SetObjectRects(rect, rect);
        return S_OK;
    }

    // IOleInPlaceSiteEx
    HRESULT OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) override {
        if (!owner_) return E_UNEXPECTED;
        if (noRedraw) *noRedraw = FALSE;
        owner_->m_bInPlaceActive = TRUE;
        // CreateControl reads this after activation to decide whether the control must have a
        // window of its own.
        owner_->m_bWindowless = (flags & ACTIVATE_WINDOWLESS) ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT OnInPlaceDeactivateEx(BOOL) override { return OnInPlaceDeactivate(); }
    HRESULT RequestUIActivate() override { return S_OK; }

    // IOleInPlaceSiteWindowless
    HRESULT CanWindowlessActivate() override { return owner_ ? S_OK : S_FALSE; }
    // A windowless control has no window for capture, focus or drawing, so the container's window
    // stands in for it in this group of methods.
    HRESULT GetCapture() override {
        return ContainerWindow() && ::GetCapture() == ContainerWindow() ? S_OK : S_FALSE;
    }
    HRESULT SetCapture(BOOL capture) override {
        const HWND h = ContainerWindow();
        if (!h) return E_FAIL;
        // Capture is released only while the container's window holds it, so another window's
        // capture is not taken away.
        if (capture)
            ::SetCapture(h);
        else if (::GetCapture() == h)
            ::ReleaseCapture();
        return S_OK;
    }
    HRESULT GetFocus() override {
        return ContainerWindow() && ::GetFocus() == ContainerWindow() ? S_OK : S_FALSE;
    }
    HRESULT SetFocus(BOOL focus) override {
        if (focus && ContainerWindow()) ::SetFocus(ContainerWindow());
        return S_OK;
    }
    // The context belongs to the whole container window and is not clipped to the control, which
    // has to draw in container coordinates and hand it back through ReleaseDC.
    HRESULT GetDC(LPCRECT, DWORD, HDC* out) override {
        if (!out) return E_POINTER;
        *out = ContainerWindow() ? ::GetDC(ContainerWindow()) : nullptr;
        return *out ? S_OK : E_FAIL;
    }
    HRESULT ReleaseDC(HDC dc) override {
        return ::ReleaseDC(ContainerWindow(), dc) ? S_OK : E_FAIL;
    }
    // A null rectangle means the whole control, so m_rect takes its place; passed on as null, it
    // would invalidate the whole container window.
    HRESULT InvalidateRect(LPCRECT rect, BOOL erase) override {
        if (!owner_ || !ContainerWindow()) return E_FAIL;
        ::InvalidateRect(ContainerWindow(), rect ? rect : &owner_->m_rect, erase);
        return S_OK;
    }
    HRESULT InvalidateRgn(HRGN region, BOOL erase) override {
        if (!owner_ || !ContainerWindow()) return E_FAIL;
        if (region)
            ::InvalidateRgn(ContainerWindow(), region, erase);
        else
            ::InvalidateRect(ContainerWindow(), &owner_->m_rect, erase);
        return S_OK;
    }
    HRESULT ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return E_NOTIMPL; }
    HRESULT AdjustRect(LPRECT rect) override { return rect ? S_OK : E_INVALIDARG; }
    HRESULT OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT* result) override {
        if (result) *result = 0;
        return S_FALSE;
    }

    // IOleControlSite
    HRESULT OnControlInfoChanged() override { return S_OK; }
    HRESULT LockInPlaceActive(BOOL) override { return S_OK; }
    HRESULT GetExtendedControl(IDispatch** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    HRESULT OnFocus(BOOL) override { return S_OK; }
    HRESULT ShowPropertyFrame() override { return E_NOTIMPL; }

    // IDispatch: the ambient properties.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        // Ambient properties can only be read here; puts and method calls are refused.
        if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        if (!owner_ || !owner_->m_pCtrlCont || !owner_->m_pCtrlCont->m_pWnd)
            return DISP_E_MEMBERNOTFOUND;
        VARIANT value;
        VariantInit(&value);
        // The question goes through the window object, whose OnAmbientProperty forwards it to the
        // container's GetAmbientProp. On refusal the variant is cleared, in case it was partly
        // filled.
        if (!owner_->m_pCtrlCont->m_pWnd->OnAmbientProperty(owner_, id, &value)) {
            VariantClear(&value);
            return DISP_E_MEMBERNOTFOUND;
        }
        // The contents move to the caller, who then has to clear them. Without a result they are
        // cleared here, or the font object of DISPID_AMBIENT_FONT would leak.
        if (result)
            *result = value;
        else
            VariantClear(&value);
        return S_OK;
    }

    COleControlSite* owner_; // null once the site is torn down
    // The first reference belongs to COleControlSite and is released at the end of DestroyControl;
    // the control adds its own.
    std::atomic<ULONG> refs_{1};
};

// ---- the event sink: the control's outgoing interface, answered as events

struct COleControlSite::Sink final : public UntypedDispatch {
    Sink(COleControlSite* owner, const IID& iid) : owner_(owner), iid_(iid) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // The event interface is answered with the plain IDispatch pointer, which suits a dispatch
        // interface, where events arrive through Invoke.
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch) &&
            !IsEqualIID(riid, iid_))
            return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (!n) delete this;
        return n;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO* excep,
                   UINT* argErr) override {
        // A control that still fires after teardown gets success, and the event is dropped.
        if (!owner_) return S_OK;
        // Handlers can read an argument record even when the control passes none; it then has zero
        // arguments.
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        AFX_EVENT event(AFX_EVENT::event, id, params ? params : &none, excep, argErr);
        owner_->OnEvent(&event);
        return event.m_hResult;
    }

    COleControlSite* owner_;
    IID iid_;
    std::atomic<ULONG> refs_{1};
};

// ---- the container

COleControlContainer::COleControlContainer(CWnd* wnd) : m_pWnd(wnd) {}

COleControlContainer::~COleControlContainer() {
    // Sites left when the window goes are torn down with it.
    while (!m_sites.empty()) {
        COleControlSite* site = m_sites.back();
        // The site leaves the list before it is torn down, so lookups made during the teardown no
        // longer find it.
        m_sites.pop_back();
        // Without this the window object would keep a pointer to a deleted site, and
        // XeDestroyControlSite would tear it down again.
        if (site->m_pWndCtrl) site->m_pWndCtrl->m_pCtrlSite = nullptr;
        site->DestroyControl();
        delete site;
    }
    SetDocument(nullptr);
}

void COleControlContainer::SetDocument(IOleContainer* document) {
    // Adding the reference first keeps the document alive when the same one is set again and this
    // was its last reference.
    if (document) document->AddRef();
    if (m_pDocument) m_pDocument->Release();
    m_pDocument = document;
}

void COleControlContainer::RemoveSite(COleControlSite* site) {
    // Only takes the site off the list; deleting it is left to the caller.
    m_sites.erase(std::remove(m_sites.begin(), m_sites.end(), site), m_sites.end());
}

COleControlSite* COleControlContainer::FindItem(UINT id) const {
    for (COleControlSite* s : m_sites)
        if (s->m_nID == id) return s;
    return nullptr;
}

COleControlSite* COleControlContainer::FindSiteOfWindow(HWND window) const {
    // Windowless sites have a null m_hWnd, so a null argument would match the first of them.
    if (!window) return nullptr;
    for (COleControlSite* s : m_sites)
        if (s->m_hWnd == window) return s;
    return nullptr;
}

BOOL COleControlContainer::HasWindowlessControls() const {
    for (COleControlSite* s : m_sites)
        if (s->m_bWindowless) return TRUE;
    return FALSE;
}

// FALSE means the property is not known here; Site::Invoke then reports a missing member and the
// control has to use its own default.
BOOL COleControlContainer::GetAmbientProp(COleControlSite*, DISPID id, VARIANT* value) {
    if (!value) return FALSE;
    auto boolean = [&](bool b) {
        V_VT(value) = VT_BOOL;
        V_BOOL(value) = b ? VARIANT_TRUE : VARIANT_FALSE;
        return TRUE;
    };
    switch (id) {
    case DISPID_AMBIENT_USERMODE:
    case DISPID_AMBIENT_AUTOCLIP:
    case DISPID_AMBIENT_MESSAGEREFLECT:
    case DISPID_AMBIENT_SUPPORTSMNEMONICS:
        return boolean(true);
    case DISPID_AMBIENT_UIDEAD:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_DISPLAYASDEFAULT:
        return boolean(false);
    case DISPID_AMBIENT_LOCALEID:
        V_VT(value) = VT_I4;
        V_I4(value) = (LONG)GetUserDefaultLCID();
        return TRUE;
    case DISPID_AMBIENT_FONT: {
        // The default font of objects, a new one for each control that asks.
        IDispatch* font = nullptr;
        if (FAILED(OleCreateFontIndirect(nullptr, IID_IFontDisp, (void**)&font)) || !font) return FALSE;
        // The variant takes over the font's reference, and clearing it releases the font.
        V_VT(value) = VT_DISPATCH;
        V_DISPATCH(value) = font;
        return TRUE;
    }
    case DISPID_AMBIENT_BACKCOLOR:
    case DISPID_AMBIENT_FORECOLOR:
        // System colours in their OLE_COLOR form.
        V_VT(value) = VT_I4;
        // The high bit marks the low bits as a system colour index: COLOR_BTNFACE is 15, giving
        // 0x8000000F, and COLOR_BTNTEXT is 18, giving 0x80000012.
        V_I4(value) = (LONG)(0x80000000u | (id == DISPID_AMBIENT_BACKCOLOR ? COLOR_BTNFACE
                                                                             : COLOR_BTNTEXT));
        return TRUE;
    default:
        return FALSE;
    }
}

// Controls with a window paint themselves, so only visible windowless ones are drawn. Where two
// overlap, the later one in the list covers the earlier.
void COleControlContainer::OnPaint(HDC dc) {
    for (COleControlSite* s : m_sites)
        if (s->m_bWindowless && s->IsVisible()) s->Draw(dc);
}

void COleControlContainer::BroadcastAmbientPropertyChange(DISPID id) {
    for (COleControlSite* s : m_sites) {
        IOleControl* control = nullptr;
        // Controls without IOleControl cannot be told and are passed over.
        if (s->m_pObject &&
            SUCCEEDED(s->m_pObject->QueryInterface(IID_IOleControl, (void**)&control)) &&
            control) {
            control->OnAmbientPropertyChange(id);
            control->Release();
        }
    }
}

// ---- the site

COleControlSite::COleControlSite(COleControlContainer* container) : m_pCtrlCont(container) {}

COleControlSite::~COleControlSite() {
    // After an earlier DestroyControl the pointers are null, and this call has nothing left to
    // release.
    DestroyControl();
}

IUnknown* COleControlSite::GetSiteUnknown() const {
    return m_site ? static_cast<IOleClientSite*>(m_site) : nullptr;
}

// The order of steps matters. The client site is set before the state is loaded, so the control
// can already ask for ambient properties; events are connected before activation; the window is
// adjusted last. A failure in hr skips the remaining steps and ends in one DestroyControl call.
HRESULT COleControlSite::CreateControl(CWnd* wndCtrl, REFCLSID clsid, LPCWSTR, DWORD style,
                                       const RECT& rect, UINT id, CFile* persist, BOOL storage) {
    // Refuses a second control while one is held, since its pointers would be overwritten and
    // leaked.
    if (m_pObject || !m_pCtrlCont || !m_pCtrlCont->m_pWnd || !m_pCtrlCont->m_pWnd->m_hWnd)
        return E_UNEXPECTED;
    m_pWndCtrl = wndCtrl;
    m_nID = id;
    m_rect = rect;
    m_dwStyle = style;
    m_site = new Site(this);

    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  (void**)&m_pObject);
    if (SUCCEEDED(hr))
        hr = m_pObject->QueryInterface(IID_IOleObject, (void**)&m_pOleObject);
    if (SUCCEEDED(hr)) {
        m_pOleObject->GetMiscStatus(DVASPECT_CONTENT, &m_dwMiscStatus);
        hr = m_pOleObject->SetClientSite(static_cast<IOleClientSite*>(m_site));
    }
    if (SUCCEEDED(hr)) {
        IPersistStreamInit* init = nullptr;
        // The result is not checked because the interface is optional; init stays null without it.
        m_pObject->QueryInterface(IID_IPersistStreamInit, (void**)&init);
        if (persist && storage) {
            // Structured storage is not offered by this layer.
            hr = STG_E_INVALIDFUNCTION;
        } else if (persist) {
            IStream* stream = new FileStream(persist);
            if (init) {
                hr = init->Load(stream);
            } else {
                // A control without IPersistStreamInit may still load through IPersistStream. That
                // interface has no InitNew, so it matters only when there is data to load.
                IPersistStream* ps = nullptr;
                hr = m_pObject->QueryInterface(IID_IPersistStream, (void**)&ps);
                if (SUCCEEDED(hr) && ps) hr = ps->Load(stream);
                if (ps) ps->Release();
                if (FAILED(hr)) hr = E_NOINTERFACE;
            }
            stream->Release();
        } else if (init) {
            // A control is initialised either by Load or by InitNew, not by both, hence the
            // separate branches.
            init->InitNew();
        }
        if (init) init->Release();
    }
    if (SUCCEEDED(hr)) {
        // The first outgoing interface that is not property notification (those
        // are not events).
        IConnectionPointContainer* points = nullptr;
        // Events are optional too: a control without connection points goes straight on to
        // activation.
        if (SUCCEEDED(m_pObject->QueryInterface(IID_IConnectionPointContainer, (void**)&points)) &&
            points) {
            IEnumConnectionPoints* list = nullptr;
            if (SUCCEEDED(points->EnumConnectionPoints(&list)) && list) {
                IConnectionPoint* point = nullptr;
                ULONG got = 0;
                // Stops at the first point that accepts the sink; a refused Advise moves on to the
                // next one.
                while (!m_pEventPoint && list->Next(1, &point, &got) == S_OK && got == 1) {
                    IID iid{};
                    if (SUCCEEDED(point->GetConnectionInterface(&iid)) &&
                        !IsEqualIID(iid, IID_IPropertyNotifySink)) {
                        // The sink needs the interface id before Advise, because the control may
                        // ask it for that interface during the call.
                        m_sink = new Sink(this, iid);
                        if (SUCCEEDED(point->Advise(static_cast<IDispatch*>(m_sink),
                                                    &m_dwEventCookie))) {
                            m_pEventPoint = point;
                            // The reference now belongs to m_pEventPoint; null keeps the
                            // ReleaseInto below from dropping it.
                            point = nullptr;
                        } else {
                            // The control may have kept a reference in spite of the failure, so
                            // the sink is cut off before it is released.
                            m_sink->owner_ = nullptr;
                            ReleaseInto(m_sink);
                        }
                    }
                    ReleaseInto(point);
                }
                list->Release();
            }
            points->Release();
        }
        RECT place = m_rect;
        // The control calls back into Site during this verb, and those calls set m_bWindowless,
        // which the window check below depends on.
        hr = m_pOleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr,
                                  static_cast<IOleClientSite*>(m_site), 0,
                                  m_pCtrlCont->m_pWnd->m_hWnd, &place);
    }
    if (SUCCEEDED(hr)) {
        m_pObject->QueryInterface(IID_IOleInPlaceObject, (void**)&m_pInPlaceObject);
        HWND own = nullptr;
        if (!m_bWindowless && m_pInPlaceObject &&
            SUCCEEDED(m_pInPlaceObject->GetWindow(&own)) && own && ::IsWindow(own)) {
            // Stays null for a windowless control, and MoveWindow, ShowWindow and IsVisible choose
            // their path by that.
            m_hWnd = own;
        } else if (!m_bWindowless) {
            // Neither a window of its own nor windowless: nothing to host.
            hr = E_FAIL;
        }
    }
    if (FAILED(hr)) {
        // Works from any stage reached, since pointers of steps not yet taken are still null.
        DestroyControl();
        return hr;
    }

    // Sets the control id as well, so that lookups by id such as GetDlgItem find the window.
    if (m_hWnd) {
        ::SetWindowLongPtrW(m_hWnd, GWLP_ID, (LONG_PTR)id);
        // These bits follow the caller's style and the others stay as the control set them:
        // without WS_TABSTOP in style, the bit is removed even if the control had it. Visibility
        // and the disabled state go through ShowWindow and EnableWindow instead.
        const DWORD keep = WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | WS_GROUP;
        const DWORD now = (DWORD)::GetWindowLongW(m_hWnd, GWL_STYLE);
        ::SetWindowLongW(m_hWnd, GWL_STYLE, (LONG)((now & ~keep) | (style & keep) | WS_CHILD));
        ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
        ::EnableWindow(m_hWnd, (style & WS_DISABLED) ? FALSE : TRUE);
        ::ShowWindow(m_hWnd, (style & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
        // A control of the framework routes its window through its own object: the
        // container's object then names the window without taking it over.
        if (wndCtrl && !wndCtrl->Attach(m_hWnd) && !wndCtrl->m_hWnd) wndCtrl->m_hWnd = m_hWnd;
    } else if (style & WS_VISIBLE) {
        ::InvalidateRect(m_pCtrlCont->m_pWnd->m_hWnd, &m_rect, TRUE);
    }
    return S_OK;
}

// Ends the connection first and then cuts the sink's link to its owner, because a control that
// keeps the sink could still call it.
void COleControlSite::Disconnect() {
    if (m_pEventPoint) {
        m_pEventPoint->Unadvise(m_dwEventCookie);
        ReleaseInto(m_pEventPoint);
    }
    m_dwEventCookie = 0;
    if (m_sink) {
        m_sink->owner_ = nullptr;
        ReleaseInto(m_sink);
    }
}

void COleControlSite::DestroyControl() {
    // Events stop before anything else, so the steps below cannot run handlers on objects that are
    // being taken apart.
    Disconnect();
    const HWND own = m_hWnd;
    // The window object lets go of the handle before the window is destroyed, and only if it still
    // names this window.
    if (own && m_pWndCtrl && m_pWndCtrl->m_hWnd == own) m_pWndCtrl->Detach();
    // The control answers with OnInPlaceDeactivate, so m_site has to be alive and still linked
    // here.
    if (m_pInPlaceObject) m_pInPlaceObject->InPlaceDeactivate();
    ReleaseInto(m_pInPlaceObject);
    // A control that leaves its window behind loses it here.
    if (own && ::IsWindow(own)) ::DestroyWindow(own);
    m_hWnd = nullptr;
    if (m_pOleObject) {
        m_pOleObject->Close(OLECLOSE_NOSAVE);
        // Makes the control give back its reference to the client site, breaking the cycle in
        // which each holds the other.
        m_pOleObject->SetClientSite(nullptr);
    }
    ReleaseInto(m_pOleObject);
    ReleaseInto(m_pObject);
    // The image of a windowless control remains in the container's window, so that area is
    // repainted. OnInPlaceDeactivate leaves m_bWindowless alone, which is why it can still be
    // tested here.
    if (m_bWindowless && m_pCtrlCont && m_pCtrlCont->m_pWnd && m_pCtrlCont->m_pWnd->m_hWnd &&
        ::IsWindow(m_pCtrlCont->m_pWnd->m_hWnd))
        ::InvalidateRect(m_pCtrlCont->m_pWnd->m_hWnd, &m_rect, TRUE);
    m_bWindowless = FALSE;
    m_bInPlaceActive = FALSE;
    if (m_site) {
        // The control may hold the site beyond this point; its calls then find no owner instead of
        // a deleted one.
        m_site->owner_ = nullptr;
        ReleaseInto(m_site);
    }
}

BOOL COleControlSite::OnEvent(AFX_EVENT* event) {
    // The control's own window object gets the event first. Only if it does not handle it does the
    // container's window get the same id and event.
    if (m_pWndCtrl && m_pWndCtrl->OnCmdMsg(m_nID, CN_EVENT, event, nullptr)) return TRUE;
    CWnd* container = m_pCtrlCont ? m_pCtrlCont->m_pWnd : nullptr;
    return container && container->OnCmdMsg(m_nID, CN_EVENT, event, nullptr);
}

void COleControlSite::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    // A windowless control has to be erased at its old place as well as drawn at the new one, so
    // both rectangles are needed.
    const RECT old = m_rect;
    m_rect = RECT{x, y, x + width, y + height};
    if (m_pInPlaceObject) m_pInPlaceObject->SetObjectRects(&m_rect, &m_rect);
    if (m_hWnd) {
        if (::IsWindow(m_hWnd)) ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    } else if (repaint && IsVisible() && m_pCtrlCont && m_pCtrlCont->m_pWnd &&
               m_pCtrlCont->m_pWnd->m_hWnd) {
        ::InvalidateRect(m_pCtrlCont->m_pWnd->m_hWnd, &old, TRUE);
        ::InvalidateRect(m_pCtrlCont->m_pWnd->m_hWnd, &m_rect, TRUE);
    }
}

// Returns whether the control was visible before, as the system call does. A windowless control
// keeps this state as WS_VISIBLE in m_dwStyle, and a command other than SW_HIDE shows it.
BOOL COleControlSite::ShowWindow(int cmd) {
    if (m_hWnd) return ::ShowWindow(m_hWnd, cmd);
    const BOOL was = IsVisible();
    if (cmd == SW_HIDE)
        m_dwStyle &= ~WS_VISIBLE;
    else
        m_dwStyle |= WS_VISIBLE;
    if (was != IsVisible() && m_pCtrlCont && m_pCtrlCont->m_pWnd && m_pCtrlCont->m_pWnd->m_hWnd)
        ::InvalidateRect(m_pCtrlCont->m_pWnd->m_hWnd, &m_rect, TRUE);
    return was;
}

BOOL COleControlSite::IsVisible() const {
    // The system's answer also depends on the parents being visible, while the flag used for
    // windowless controls speaks for the control alone.
    if (m_hWnd) return ::IsWindowVisible(m_hWnd);
    return (m_dwStyle & WS_VISIBLE) ? TRUE : FALSE;
}

HRESULT COleControlSite::Draw(HDC dc) {
    if (!m_pObject || !dc) return E_UNEXPECTED;
    IViewObject* view = nullptr;
    HRESULT hr = m_pObject->QueryInterface(IID_IViewObject, (void**)&view);
    if (FAILED(hr) || !view) return FAILED(hr) ? hr : E_NOINTERFACE;
    const RECTL bounds = {m_rect.left, m_rect.top, m_rect.right, m_rect.bottom};
    // The index -1 asks for the whole object, drawn into its rectangle in the container's
    // coordinates.
    hr = view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr,
                    0);
    view->Release();
    return hr;
}

// ---- the window object's side

BOOL CWnd::InitControlContainer() {
    // The container is made for the first control and reused for later ones.
    if (m_pCtrlCont) return TRUE;
    if (!AfxControlContainerEnabled()) return FALSE;
    m_pCtrlCont = new COleControlContainer(this);
    return TRUE;
}

BOOL CWnd::CreateControl(REFCLSID clsid, LPCWSTR windowName, DWORD style, const RECT& rect,
                         CWnd* parent, UINT id, CFile* persist, BOOL storage, BSTR) {
    // The object must not have a window or a control yet, and the parent needs a live window,
    // because the control is activated inside it.
    if (m_hWnd || m_pCtrlSite || !parent || !parent->m_hWnd || !::IsWindow(parent->m_hWnd))
        return FALSE;
    if (!parent->InitControlContainer()) return FALSE;
    auto* site = new COleControlSite(parent->m_pCtrlCont);
    if (FAILED(site->CreateControl(this, clsid, windowName, style, rect, id, persist, storage))) {
        // The site has already undone its steps. The parent keeps its container, even an empty
        // one, for the next attempt.
        delete site;
        return FALSE;
    }
    // The site joins the list only after success, so a failed one never has to be removed. From
    // here the container deletes it if the parent goes first.
    parent->m_pCtrlCont->AddSite(site);
    m_pCtrlSite = site;
    return TRUE;
}

// The pointer is borrowed, without an added reference; it ends with the control unless the caller
// adds one.
IUnknown* CWnd::GetControlUnknown() const {
    return m_pCtrlSite ? m_pCtrlSite->m_pObject : nullptr;
}

BOOL CWnd::OnAmbientProperty(COleControlSite* site, DISPID id, VARIANT* value) {
    return m_pCtrlCont ? m_pCtrlCont->GetAmbientProp(site, id, value) : FALSE;
}

// Tears down the control of a window object that is one; TRUE when it was.
BOOL XeDestroyControlSite(CWnd* wnd) {
    COleControlSite* site = wnd->m_pCtrlSite;
    if (!site) return FALSE;
    // Cleared first, so a call that comes back here during the teardown finds no site and returns
    // FALSE.
    wnd->m_pCtrlSite = nullptr;
    // Off the list before the delete, or the container would delete the site a second time.
    if (site->m_pCtrlCont) site->m_pCtrlCont->RemoveSite(site);
    site->DestroyControl();
    delete site;
    return TRUE;
}

// Ends the control container of a window object that holds controls.
void XeDestroyControlContainer(CWnd* wnd) {
    COleControlContainer* c = wnd->m_pCtrlCont;
    // Cleared before the delete, so messages that arrive while the controls are destroyed do not
    // reach a container that is going away.
    wnd->m_pCtrlCont = nullptr;
    delete c;
}

// Draws the windowless controls of a window after its own painting.
void XePaintWindowlessControls(CWnd* wnd) {
    // Leaves early without a windowless control, so ordinary windows do not pay for a device
    // context.
    if (!wnd->m_pCtrlCont || !wnd->m_hWnd || !wnd->m_pCtrlCont->HasWindowlessControls()) return;
    // This context is not limited to the update region, so the controls are drawn in full whatever
    // part the window has just painted.
    const HDC dc = ::GetDC(wnd->m_hWnd);
    if (!dc) return;
    wnd->m_pCtrlCont->OnPaint(dc);
    ::ReleaseDC(wnd->m_hWnd, dc);
}
