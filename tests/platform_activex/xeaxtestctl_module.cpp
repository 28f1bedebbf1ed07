// The hosting test control: a type library read from its description text, plain
// stored properties of every kind a host publishes, events with by-reference
// arguments and a result, and the three persistence forms.
#include "xeaxtestctl.h"

#include <xeport/comimpl.h>
#include <xeport/olectl.h>
#include <xeport/oleobject.h>
#include <xeport/typeinfo.h>
#include <xeport/user.h>
#include <xeport/userdraw.h>
#include <xeport/wingdi.h>

#include <atomic>
#include <cstring>
#include <map>

namespace {

// Implements an in-process COM server for a test control in five flavours that share one Control
// class. DllGetClassObject picks a static Factory, whose CreateInstance builds a Control of its
// flavour and reads the member list from the text below before handing it out. Property calls go
// from Invoke through DispInvoke to InvokeMember, which keeps values in slots_; Raise fires an
// event and stores what the sink sent back in the same slots, so a test reads it as ordinary
// properties. In-place activation needs a site, from SetClientSite or the DoVerb call. The member
// numbers in the text must agree with the DISPID constants in the header.
const char kTypeLib[] = R"(typelib 1
library XeAxTestLib {7B2C3D50-1111-4A5B-9C8D-0E1F2A3B4C50} 1.0
enum AxAlign {7B2C3D51-1111-4A5B-9C8D-0E1F2A3B4C50}
    const axLeft = 0
    const axRight = 1
end
enum AxMode {7B2C3D52-1111-4A5B-9C8D-0E1F2A3B4C50}
    const axLeft = 7
    const axWide = 2
end
dispinterface _DXeAxTest {7B2C3D53-1111-4A5B-9C8D-0E1F2A3B4C50}
    property 1 BSTR Caption
    property 2 long Count
    property 3 VARIANT_BOOL Active
    property 4 AxAlign Align
    property 5 double Ratio
    property -501 OLE_COLOR BackColor
    property -512 IFontDisp* Font
    property -513 OLE_COLOR ForeColor
    property -514 VARIANT_BOOL Enabled
    property -701 OLE_COLOR AmbientBackColor
    property -704 OLE_COLOR AmbientForeColor
    propget 7 IPictureDisp* Picture()
    propput 7 void Picture([in] IPictureDisp* p)
    property 8 long Visible
    property 9 long Left
    property 10 BSTR AVeryLongPropertyNameOfFortyCharacters12
    property 11 IDispatch* Child
    property 12 long Secret flags 0x40
    propget 13 BSTR Item([in] long index)
    propput 14 void WriteOnly([in] long v)
    property 15 BSTR Source
    method 20 long Raise([in] long which)
    method 21 VARIANT_BOOL Move([in] long x, [in, optional] VARIANT y, [in, out] BSTR* text)
    property 30 long LastCount
    property 31 long LastResult
    property 32 long LastB
    property 33 long LastC
    property 34 BSTR LastReason
    property 35 long LastVerb
    property 36 long LoadCount
    property 37 long DrawCount
    property 38 long SiteBackColor
    property 39 long SiteUserMode
    property 40 long Windowed
end
dispinterface _DXeAxTestEvents {7B2C3D54-1111-4A5B-9C8D-0E1F2A3B4C50}
    method 1 void Changed([in] BSTR reason, [in, out] long* count)
    method 2 long Ask([in, out] long* b, [in, out] long* c, [in] long a)
    method 3 void Ping()
end
coclass XeAxTest {7B2C3D55-1111-4A5B-9C8D-0E1F2A3B4C50}
    implements _DXeAxTest default
    implements _DXeAxTestEvents default source
end
coclass XeAxTestWindowless {7B2C3D55-1111-4A5B-9C8D-0E1F2A3B4C51}
    implements _DXeAxTest default
    implements _DXeAxTestEvents default source
end
coclass XeAxTestMemory {7B2C3D55-1111-4A5B-9C8D-0E1F2A3B4C52}
    implements _DXeAxTest default
    implements _DXeAxTestEvents default source
end
coclass XeAxTestLate {7B2C3D55-1111-4A5B-9C8D-0E1F2A3B4C53}
    implements _DXeAxTest default
    implements _DXeAxTestEvents default source
end
coclass XeAxTestBroken {7B2C3D55-1111-4A5B-9C8D-0E1F2A3B4C54}
    implements _DXeAxTest default
    implements _DXeAxTestEvents default source
end
)";

// QueryInterface of an object with one interface besides IUnknown.
template <class I> HRESULT AnswerOne(I* self, REFIID riid, const IID& iid, void** ppv) {
    // Factory and VerbEnum share this. The out pointer is cleared before the test, so a refused
    // interface leaves null behind, and a granted one carries a reference the caller must release.
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, iid)) return E_NOINTERFACE;
    *ppv = self;
    self->AddRef();
    return S_OK;
}

// Controls alive: the constructor adds one and the destructor takes it away as its last step.
// DllCanUnloadNow reads it.
std::atomic<int> g_objects{0};

// Fixed when the control is built; QueryInterface, Load and ActivateInPlace branch on it.
enum class Flavour { Plain, Windowless, Memory, Late, Broken };

// The plain control's window: the default procedure is all it needs.
LPCWSTR WindowClass() {
    // The static initialiser runs once, on the first windowed activation, so later controls reuse
    // the registered class instead of registering the name again.
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        // A global class can be found whatever module instance a window is created with;
        // ActivateInPlace passes a null one.
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = XEAXTEST_WINDOW_CLASS;
        return RegisterClassW(&wc);
    }();
    (void)atom;
    return XEAXTEST_WINDOW_CLASS;
}
// Sum of LockServer calls and of references held on the static factories, kept apart from the
// controls counted in g_objects.
std::atomic<int> g_locks{0};

// Reads the text anew on each call and gives the caller its own library reference. The size leaves
// out the literal's terminating null.
HRESULT BuildTypeLib(ITypeLib** out) {
    return xeport::TypeLibFromText(kTypeLib, sizeof kTypeLib - 1, out);
}

// Reference-counted and born with one reference, which belongs to whoever called new. Init must
// succeed before the dispatch methods are used, because they rely on info_.
class Control final : public IDispatch,
                      public IConnectionPointContainer,
                      public IPersistStreamInit,
                      public IPersistMemory,
                      public IPersistPropertyBag,
                      public IOleObject,
                      public ISpecifyPropertyPages,
                      public IOleInPlaceObject,
                      public IViewObject,
                      public xeport::ITypeInvokeTarget {
public:
    explicit Control(Flavour flavour) : events_(this, DIID_DXeAxTestEvents), flavour_(flavour) {
        ++g_objects;
    }

    HRESULT Init() {
        ITypeLib* lib = nullptr;
        HRESULT hr = BuildTypeLib(&lib);
        if (FAILED(hr)) return hr;
        // The type info is kept and the library reference dropped straight after. On failure info_
        // stays null, which the destructor allows for.
        hr = lib->GetTypeInfoOfGuid(DIID_DXeAxTest, &info_);
        lib->Release();
        return hr;
    }

    // The answer depends on the flavour: Memory refuses IPersistStreamInit and answers IPersist
    // from its IPersistMemory base, while the others answer IPersist from the stream base.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // With many bases the object has several IUnknown parts. COM compares IUnknown pointers to
        // tell whether two objects are the same, so this request must give the IDispatch part
        // every time.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            IsEqualIID(riid, DIID_DXeAxTest))
            *ppv = static_cast<IDispatch*>(this);
        else if (IsEqualIID(riid, IID_IConnectionPointContainer))
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else if (flavour_ != Flavour::Memory &&
                 (IsEqualIID(riid, IID_IPersist) || IsEqualIID(riid, IID_IPersistStreamInit)))
            *ppv = static_cast<IPersistStreamInit*>(this);
        else if (flavour_ == Flavour::Memory && IsEqualIID(riid, IID_IPersist))
            *ppv = static_cast<IPersistMemory*>(this);
        else if (IsEqualIID(riid, IID_IPersistMemory))
            *ppv = static_cast<IPersistMemory*>(this);
        else if (IsEqualIID(riid, IID_IPersistPropertyBag))
            *ppv = static_cast<IPersistPropertyBag*>(this);
        else if (IsEqualIID(riid, IID_IOleObject))
            *ppv = static_cast<IOleObject*>(this);
        else if (IsEqualIID(riid, IID_ISpecifyPropertyPages))
            *ppv = static_cast<ISpecifyPropertyPages*>(this);
        else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceObject))
            *ppv = static_cast<IOleInPlaceObject*>(this);
        else if (IsEqualIID(riid, IID_IViewObject))
            *ppv = static_cast<IViewObject*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is copied first because refs_ is gone once the object deletes itself.
        ULONG n = --refs_;
        if (!n) delete this;
        return n;
    }

    HRESULT GetTypeInfoCount(UINT* n) override {
        if (!n) return E_POINTER;
        *n = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT i, LCID, ITypeInfo** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // GetTypeInfoCount reports one type info, so index 0 is the sole valid one.
        if (i != 0) return DISP_E_BADINDEX;
        info_->AddRef();
        *out = info_;
        return S_OK;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids) override {
        return DispGetIDsOfNames(info_, names, n, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result,
                   EXCEPINFO* ex, UINT* argErr) override {
        // The cast picks the ITypeInvokeTarget part of the object, through which InvokeMember is
        // reached; with several bases it does not share its address with the IDispatch part.
        return DispInvoke(static_cast<xeport::ITypeInvokeTarget*>(this), info_, id, flags, p,
                          result, ex, argErr);
    }

    // Every property is a stored value; the event members record what came back.
    HRESULT InvokeMember(MEMBERID id, INVOKEKIND kind, VARIANT* args, UINT count, VARIANT* result,
                         EXCEPINFO*) override {
        if (id == DISPID_AX_RAISE) return Raise(args[0].lVal, result);
        if (id == DISPID_AX_ITEM) {
            result->vt = VT_BSTR;
            // Item is computed, not stored: index 1 gives "one", and 0, 2 or a negative index
            // gives "other". The new string belongs to the caller through result.
            result->bstrVal = SysAllocString(args[0].lVal == 1 ? u"one" : u"other");
            return S_OK;
        }
        // This range test relies on identifiers 36 to 40 being consecutive in the header and all
        // being read-only. A new stored property numbered inside the range would silently ignore
        // writes.
        if (id >= DISPID_AX_LOADCOUNT && id <= DISPID_AX_WINDOWED) {
            // Read-only state; writes (a persisted stream) leave it.
            if (kind != INVOKE_PROPERTYGET) return S_OK;
            result->vt = VT_I4;
            result->lVal = id == DISPID_AX_LOADCOUNT   ? loads_
                           : id == DISPID_AX_DRAWCOUNT ? draws_
                           : id == DISPID_AX_SITEBACK  ? siteBack_
                           : id == DISPID_AX_SITEUSER  ? siteUser_
                           : !inPlace_                 ? 0
                           : hwnd_                     ? 1
                                                       : 2;
            return S_OK;
        }
        // A property that was never set reads as VT_EMPTY, since Slot creates an empty entry on
        // first use. The copy is deep for strings and adds a reference for objects, so the caller
        // can clear it freely.
        if (kind == INVOKE_PROPERTYGET) return VariantCopy(result, &Slot(id));
        if (kind == INVOKE_PROPERTYPUT || kind == INVOKE_PROPERTYPUTREF) {
            dirty_ = true;
            // VariantCopy frees the slot's old value before storing the new one. The value put is
            // the last argument; a plain property has one, so that is args[0].
            return VariantCopy(&Slot(id), &args[count - 1]);
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override {
        IConnectionPoint* points[] = {&events_};
        return xeport::CreateEnumConnectionPoints(points, 1, out);
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(riid, DIID_DXeAxTestEvents)) return CONNECT_E_NOCONNECTION;
        // The connection point is a member of the control, not a separate allocation; the caller
        // still gets a counted reference to release.
        events_.AddRef();
        *out = &events_;
        return S_OK;
    }

    HRESULT GetClassID(CLSID* out) override {
        if (!out) return E_POINTER;
        *out = CLSID_XeAxTest;
        return S_OK;
    }
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    // The Late flavour fails here until ActivateInPlace has set inPlace_. A refused call is not
    // counted, whereas one that passes the check counts even if reading the stream then fails.
    HRESULT Load(LPSTREAM s) override {
        if (flavour_ == Flavour::Late && !inPlace_) return E_FAIL;
        ++loads_;
        return xeport::LoadDispatchProperties(this, s);
    }
    HRESULT Save(LPSTREAM s, BOOL clearDirty) override {
        HRESULT hr = xeport::SaveDispatchProperties(this, info_, s);
        // The flag survives a failed save, or one where the caller did not ask to clear it, so
        // IsDirty keeps answering S_OK.
        if (SUCCEEDED(hr) && clearDirty) dirty_ = false;
        return hr;
    }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT InitNew() override { return S_OK; }
    // Wraps the block in a stream and goes through the stream overload, so the Late check and the
    // load count apply here as well.
    HRESULT Load(LPVOID mem, ULONG size) override {
        IStream* s = nullptr;
        HRESULT hr = xeport::CreateStreamOnBytes(mem, size, &s);
        if (FAILED(hr)) return hr;
        hr = Control::Load(s);
        s->Release();
        return hr;
    }
    HRESULT Save(LPVOID, BOOL, ULONG) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(ULONG*) override { return E_NOTIMPL; }
    // Unlike the other two forms, loading from a bag neither checks the Late flavour nor raises
    // LoadCount.
    HRESULT Load(IPropertyBag* bag, IErrorLog* log) override {
        return xeport::LoadDispatchPropertiesFromBag(this, info_, bag, log);
    }
    HRESULT Save(IPropertyBag* bag, BOOL, BOOL) override {
        return xeport::SaveDispatchPropertiesToBag(this, info_, bag);
    }

    // IOleObject: the verbs and the client site; the rest is not offered.
    HRESULT SetClientSite(IOleClientSite* site) override {
        // The new site is referenced before the old one is released, so passing the site already
        // held cannot destroy it in between.
        if (site) site->AddRef();
        if (site_) site_->Release();
        site_ = site;
        if (site) {
            // The ambients are read once per site, after site_ is set because Ambient queries it.
            // A null site leaves the earlier readings in place.
            siteBack_ = Ambient(DISPID_AMBIENT_BACKCOLOR);
            siteUser_ = Ambient(DISPID_AMBIENT_USERMODE);
        }
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** out) override {
        if (!out) return E_POINTER;
        // With no site set, the caller gets null together with S_OK.
        if ((*out = site_)) site_->AddRef();
        return S_OK;
    }
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT Close(DWORD) override {
        // The save option is ignored. The client site stays held, so the control can be activated
        // again afterwards.
        InPlaceDeactivate();
        return S_OK;
    }
    HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT DoVerb(LONG verb, MSG*, IOleClientSite* active, LONG, HWND parent,
                   LPCRECT rect) override {
        // The activation verbs are negative and cannot clash with the control's own. The standard
        // primary verb is 0, so it runs AX_VERB_EDIT. The site passed with the call wins over the
        // stored one.
        if (verb == OLEIVERB_INPLACEACTIVATE || verb == OLEIVERB_SHOW ||
            verb == OLEIVERB_UIACTIVATE)
            return ActivateInPlace(active ? active : site_, parent, rect);
        if (verb != AX_VERB_EDIT && verb != AX_VERB_RESET && verb != AX_VERB_FAIL)
            return OLEOBJ_E_INVALIDVERB;
        // Recorded before the result is chosen, so a failing verb shows up too: verb 5 sets
        // LastVerb to 5 and answers E_FAIL, while verb 4 was turned away above and leaves LastVerb
        // as it was.
        SetLong(DISPID_AX_LASTVERB, verb);
        return verb == AX_VERB_FAIL ? E_FAIL : S_OK;
    }
    HRESULT EnumVerbs(IEnumOLEVERB** out) override {
        if (!out) return E_POINTER;
        *out = new VerbEnum;
        return S_OK;
    }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* out) override { return GetClassID(out); }
    HRESULT GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(DWORD, DWORD* status) override {
        if (status) *status = 0;
        return S_OK;
    }
    HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // ISpecifyPropertyPages: one page.
    HRESULT GetPages(CAUUID* pages) override {
        if (!pages) return E_POINTER;
        pages->cElems = 1;
        pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
        pages->pElems[0] = CLSID_XeAxTestPage;
        return S_OK;
    }

    // IOleInPlaceObject
    HRESULT GetWindow(HWND* out) override {
        if (!out) return E_POINTER;
        *out = hwnd_;
        // A windowless or inactive control has no window and answers E_FAIL with a null handle.
        return hwnd_ ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // Undoes ActivateInPlace and may be called at any time, as Close and the destructor do.
    HRESULT InPlaceDeactivate() override {
        if (!inPlace_) return S_OK;
        // Cleared before the window and the site are touched, so a call back into this method from
        // either returns at once instead of tearing down twice.
        inPlace_ = false;
        if (hwnd_) DestroyWindow(hwnd_);
        hwnd_ = nullptr;
        if (inPlaceSite_) {
            inPlaceSite_->OnInPlaceDeactivate();
            inPlaceSite_->Release();
            inPlaceSite_ = nullptr;
        }
        return S_OK;
    }
    HRESULT UIDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(LPCRECT pos, LPCRECT) override {
        if (!pos) return E_INVALIDARG;
        // The edges become a position and a size: left 10, top 20, right 110, bottom 70 gives a
        // 100 by 50 window. Without a window the rectangle is accepted and not kept, since Draw
        // receives its own bounds.
        if (hwnd_)
            MoveWindow(hwnd_, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top,
                       TRUE);
        return S_OK;
    }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }

    // IViewObject: a fill of BackColor (green while unset).
    HRESULT Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds,
                 LPCRECTL, BOOL (*)(ULONG_PTR), ULONG_PTR) override {
        if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        if (!dc || !bounds) return E_INVALIDARG;
        // Calls refused above for their aspect, device context or bounds are not counted.
        ++draws_;
        COLORREF colour = RGB(0, 255, 0);
        const VARIANT& back = Slot(-501);
        // An OLE_COLOR with the high bit set names a system colour instead of holding RGB, so it
        // leaves the green in place. A value of 0x0000FF fills red, as COLORREF keeps red in the
        // low byte.
        if (back.vt == VT_I4 && !(back.lVal & 0x80000000)) colour = (COLORREF)back.lVal;
        const RECT r = {bounds->left, bounds->top, bounds->right, bounds->bottom};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        return S_OK;
    }
    HRESULT GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override {
        return E_NOTIMPL;
    }
    HRESULT Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unfreeze(DWORD) override { return E_NOTIMPL; }
    HRESULT SetAdvise(DWORD, DWORD, IAdviseSink*) override { return E_NOTIMPL; }
    HRESULT GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }

private:
    // An ambient property of the site as an integer, AX_NO_RESULT when it has none.
    LONG Ambient(DISPID id) {
        IDispatch* ambient = nullptr;
        if (FAILED(site_->QueryInterface(IID_IDispatch, (void**)&ambient)) || !ambient) return -1;
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        VARIANT v;
        VariantInit(&v);
        LONG answer = AX_NO_RESULT;
        if (SUCCEEDED(ambient->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr,
                                      nullptr))) {
            VARIANT asLong;
            VariantInit(&asLong);
            // Converting brings ambients of different types to one integer form. A boolean true is
            // VARIANT_TRUE, so a UserMode of true is recorded as -1, not 1.
            if (SUCCEEDED(VariantChangeType(&asLong, &v, 0, VT_I4))) answer = asLong.lVal;
        }
        VariantClear(&v);
        ambient->Release();
        return answer;
    }

    // Returns S_OK straight away when already in place, so repeated activation verbs do not notify
    // the site twice. inPlace_ is set only at the very end, after each step that can fail.
    HRESULT ActivateInPlace(IOleClientSite* site, HWND parent, LPCRECT rect) {
        if (flavour_ == Flavour::Broken) return E_FAIL;
        if (inPlace_) return S_OK;
        if (!site) return E_UNEXPECTED;
        IOleInPlaceSite* ip = nullptr;
        if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, (void**)&ip)) || !ip)
            return E_NOINTERFACE;
        // Compared with S_OK because a site says no with S_FALSE, which SUCCEEDED would accept.
        if (ip->CanInPlaceActivate() != S_OK) {
            ip->Release();
            return E_FAIL;
        }
        IOleInPlaceSiteWindowless* wl = nullptr;
        // Windowless mode needs the flavour, a site offering the interface and its consent. If one
        // is lacking, the control falls back to a child window, so Windowed then reads 1 instead
        // of 2.
        if (flavour_ == Flavour::Windowless &&
            SUCCEEDED(ip->QueryInterface(IID_IOleInPlaceSiteWindowless, (void**)&wl)) && wl &&
            wl->CanWindowlessActivate() == S_OK) {
            BOOL noRedraw = FALSE;
            wl->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
        } else {
            ip->OnInPlaceActivate();
            HWND host = parent;
            // A caller may leave the parent out; the site's own window is used then.
            if (!host) ip->GetWindow(&host);
            const RECT r = rect ? *rect : RECT{0, 0, 0, 0};
            hwnd_ = CreateWindowExW(0, WindowClass(), u"", WS_CHILD, r.left, r.top,
                                    r.right - r.left, r.bottom - r.top, host, nullptr, nullptr,
                                    nullptr);
            if (!hwnd_) {
                // The site has already been told of the activation, so it must hear of the
                // deactivation before the references are dropped.
                ip->OnInPlaceDeactivate();
                ip->Release();
                if (wl) wl->Release();
                return E_FAIL;
            }
        }
        if (wl) wl->Release();
        // The reference obtained by QueryInterface passes to the member here; InPlaceDeactivate
        // releases it.
        inPlaceSite_ = ip;
        inPlace_ = true;
        return S_OK;
    }

    // Walks the control's three verbs. It holds nothing of the control, so it can outlive it.
    class VerbEnum final : public IEnumOLEVERB {
    public:
        HRESULT QueryInterface(REFIID riid, void** ppv) override {
            return AnswerOne<IEnumOLEVERB>(this, riid, IID_IEnumOLEVERB, ppv);
        }
        ULONG AddRef() override { return ++refs_; }
        ULONG Release() override {
            ULONG n = --refs_;
            if (!n) delete this;
            return n;
        }
        HRESULT Next(ULONG n, LPOLEVERB out, ULONG* got) override {
            static const struct {
                LONG verb;
                const char16_t* name;
            } verbs[] = {
                {AX_VERB_EDIT, u"&Edit"}, {AX_VERB_RESET, u"Reset"}, {AX_VERB_FAIL, u"Fail"}};
            ULONG k = 0;
            // Stops at the request or at the end of the table; the 3 must follow the number of
            // entries. From the start, a request for 5 fills 3 elements, sets the count to 3 and
            // answers S_FALSE.
            for (; k < n && at_ < 3; ++k, ++at_) {
                out[k].lVerb = verbs[at_].verb;
                // Size in bytes with the terminating null: "Reset" takes (5 + 1) * 2 = 12.
                const size_t bytes = (std::char_traits<char16_t>::length(verbs[at_].name) + 1) * 2;
                // Each name is a task memory block that the caller must free with CoTaskMemFree.
                out[k].lpszVerbName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
                std::memcpy(out[k].lpszVerbName, verbs[at_].name, bytes);
                out[k].fuFlags = 0;
                out[k].grfAttribs = OLEVERBATTRIB_ONCONTAINERMENU;
            }
            if (got) *got = k;
            return k == n ? S_OK : S_FALSE;
        }
        HRESULT Skip(ULONG n) override {
            // The position may move beyond the table, after which Next yields nothing until Reset.
            // From the start, skipping 3 answers S_OK and skipping 4 answers S_FALSE.
            at_ += n;
            return at_ <= 3 ? S_OK : S_FALSE;
        }
        HRESULT Reset() override {
            at_ = 0;
            return S_OK;
        }
        HRESULT Clone(IEnumOLEVERB**) override { return E_NOTIMPL; }

    private:
        // Private, so the object can end only through Release and never on the stack.
        ~VerbEnum() = default;
        std::atomic<ULONG> refs_{1};
        ULONG at_ = 0;
    };

    ~Control() {
        // Deactivation comes first because it still notifies the in-place site and destroys the
        // window. The sinks, the stored values and the type info are let go after it.
        InPlaceDeactivate();
        if (site_) site_->Release();
        events_.UnadviseAll();
        for (auto& [id, v] : slots_) VariantClear(&v);
        if (info_) info_->Release();
        --g_objects;
    }

    // Finds or creates the entry, so even a read adds an empty one. References into a std::map
    // stay valid while others are added.
    VARIANT& Slot(DISPID id) {
        auto it = slots_.find(id);
        if (it == slots_.end()) {
            VARIANT v;
            VariantInit(&v);
            it = slots_.emplace(id, v).first;
        }
        return it->second;
    }
    void SetLong(DISPID id, LONG value) {
        // Clearing first frees a string or object the slot may hold; overwriting the type alone
        // would leak it. Writes made here bypass InvokeMember and so do not mark the control
        // dirty.
        VariantClear(&Slot(id));
        Slot(id).vt = VT_I4;
        Slot(id).lVal = value;
    }

    // The call itself succeeds even when the event fails: the event's HRESULT travels as the long
    // return value. A number matching no branch fires nothing and returns 0.
    HRESULT Raise(LONG which, VARIANT* result) {
        HRESULT hr = S_OK;
        if (which == AX_RAISE_CHANGED || which == AX_RAISE_SHORT) {
            LONG count = 1;
            VARIANT args[2];
            VariantInit(&args[0]);
            VariantInit(&args[1]);
            BSTR reason = SysAllocString(u"go");
            // DISPPARAMS lists arguments last to first, so reason, the first parameter, sits in
            // args[1] and count in args[0].
            args[1].vt = VT_BSTR;
            args[1].bstrVal = reason;
            args[0].vt = VT_BYREF | VT_I4;
            args[0].plVal = &count;
            // The short form passes the reason alone.
            DISPPARAMS dp = which == AX_RAISE_SHORT ? DISPPARAMS{&args[1], nullptr, 1, 0}
                                                    : DISPPARAMS{args, nullptr, 2, 0};
            hr = events_.FireDispatch(DISPID_AXE_CHANGED, &dp);
            // The sink writes through the pointer, so if it stores 7 then LastCount reads 7. In
            // the short form count is never passed and LastCount is 1.
            SetLong(DISPID_AX_LASTCOUNT, count);
            VariantClear(&Slot(DISPID_AX_LASTREASON));
            Slot(DISPID_AX_LASTREASON).vt = VT_BSTR;
            // The slot gets its own copy of the string, because clearing args[1] next frees the
            // one that was passed.
            Slot(DISPID_AX_LASTREASON).bstrVal = SysAllocString(args[1].bstrVal);
            VariantClear(&args[1]);
        } else if (which == AX_RAISE_ASK) {
            LONG b = 10, c = 20;
            VARIANT args[3];
            for (VARIANT& a : args) VariantInit(&a);
            // Reversed order again: b is in args[2], c in args[1] and a, the plain 5, in args[0].
            // If the sink changes neither reference, LastB and LastC read 10 and 20.
            args[2].vt = VT_BYREF | VT_I4;
            args[2].plVal = &b;
            args[1].vt = VT_BYREF | VT_I4;
            args[1].plVal = &c;
            args[0].vt = VT_I4;
            args[0].lVal = 5;
            DISPPARAMS dp = {args, nullptr, 3, 0};
            VARIANT out;
            VariantInit(&out);
            hr = events_.FireDispatch(DISPID_AXE_ASK, &dp, &out);
            VARIANT asLong;
            VariantInit(&asLong);
            // An empty result is told apart from a returned 0 by AX_NO_RESULT. A result that
            // cannot be converted to a long is recorded as -1.
            SetLong(DISPID_AX_LASTRESULT, out.vt == VT_EMPTY ? AX_NO_RESULT
                                          : SUCCEEDED(VariantChangeType(&asLong, &out, 0, VT_I4))
                                              ? asLong.lVal
                                              : -1);
            VariantClear(&out);
            SetLong(DISPID_AX_LASTB, b);
            SetLong(DISPID_AX_LASTC, c);
        } else if (which == AX_RAISE_PING || which == AX_RAISE_UNKNOWN) {
            DISPPARAMS none = {nullptr, nullptr, 0, 0};
            VARIANT out;
            VariantInit(&out);
            hr = events_.FireDispatch(which == AX_RAISE_PING ? DISPID_AXE_PING : 77, &none, &out);
            // Records the type of the result, not its value: a sink that returns a VT_I4 gives 3,
            // and one that leaves the result alone gives AX_NO_RESULT.
            SetLong(DISPID_AX_LASTRESULT, out.vt == VT_EMPTY ? AX_NO_RESULT : LONG(out.vt));
            VariantClear(&out);
        }
        result->vt = VT_I4;
        result->lVal = hr;
        return S_OK;
    }

    std::atomic<ULONG> refs_{1};
    ITypeInfo* info_ = nullptr;
    xeport::ConnectionPoint events_;
    // Stored property values by member number. Each VARIANT owns its content, which the destructor
    // clears.
    std::map<DISPID, VARIANT> slots_;
    IOleClientSite* site_ = nullptr;
    // Held only while in place, and separate from site_, since DoVerb may activate on a different
    // site.
    IOleInPlaceSite* inPlaceSite_ = nullptr;
    HWND hwnd_ = nullptr;
    // Needed beside hwnd_, because a windowless control is in place with a null handle.
    bool inPlace_ = false;
    Flavour flavour_;
    LONG siteBack_ = AX_NO_RESULT;
    LONG siteUser_ = AX_NO_RESULT;
    int draws_ = 0;
    int loads_ = 0;
    bool dirty_ = false;
};

// Instances are static objects, so Release never deletes. AddRef and Release move the shared
// g_locks, which means the value they return is a total over all factories, not a count for this
// one.
class Factory final : public IClassFactory {
public:
    explicit Factory(Flavour flavour) : flavour_(flavour) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return AnswerOne<IClassFactory>(this, riid, IID_IClassFactory, ppv);
    }
    ULONG AddRef() override { return ULONG(++g_locks); }
    ULONG Release() override { return ULONG(--g_locks); }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // Aggregation is refused because Control answers QueryInterface for itself and keeps no
        // outer object.
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* c = new Control(flavour_);
        HRESULT hr = c->Init();
        if (SUCCEEDED(hr)) hr = c->QueryInterface(riid, ppv);
        // Gives up the reference from new. On success the caller's reference from QueryInterface
        // remains; if Init or QueryInterface failed, this one was the last and the control is
        // destroyed.
        c->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override {
        // Locks must be balanced by unlocks, as the counter is shared with the factory references.
        lock ? ++g_locks : --g_locks;
        return S_OK;
    }

private:
    Flavour flavour_;
};

Factory g_plain(Flavour::Plain), g_windowless(Flavour::Windowless), g_memory(Flavour::Memory),
    g_late(Flavour::Late), g_broken(Flavour::Broken);

} // namespace

// An unknown class is reported before the interface is looked at. The pointer handed back carries
// a reference counted in g_locks, so the module reports itself busy until it is released.
extern "C" XE_VISIBLE HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    Factory* f = IsEqualCLSID(clsid, CLSID_XeAxTest)             ? &g_plain
                 : IsEqualCLSID(clsid, CLSID_XeAxTestWindowless) ? &g_windowless
                 : IsEqualCLSID(clsid, CLSID_XeAxTestMemory)     ? &g_memory
                 : IsEqualCLSID(clsid, CLSID_XeAxTestLate)       ? &g_late
                 : IsEqualCLSID(clsid, CLSID_XeAxTestBroken)     ? &g_broken
                                                                 : nullptr;
    if (!f) return CLASS_E_CLASSNOTAVAILABLE;
    return f->QueryInterface(riid, ppv);
}

extern "C" XE_VISIBLE HRESULT DllCanUnloadNow() {
    // S_OK needs both counters at zero: a living control, a held factory or an open lock each give
    // S_FALSE.
    return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}

// Gives access to the type library without creating a control. The caller owns the returned
// reference.
extern "C" XE_VISIBLE HRESULT DllGetTypeLib(ITypeLib** out) {
    if (!out) return E_POINTER;
    return BuildTypeLib(out);
}
