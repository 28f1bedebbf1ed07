// The test control: an ActiveX-style object in its own module, described by a
// type library built in C++, with events, persistence and a class factory.
#include "xetestctl.h"

#include <xeport/comimpl.h>
#include <xeport/typeinfo.h>

#include <atomic>
#include <string>

namespace {

// Implements a scriptable control whose calls are driven by a type library built in memory.
// DllGetClassObject hands out a static factory, which creates a Control and calls Init to fetch
// its type information before anyone can use it. Invoke passes that information to DispInvoke
// together with the control as target, and InvokeMember does the work. Saving and loading use the
// same dispatch properties. g_objects and g_locks together tell DllCanUnloadNow whether the module
// is still in use.
std::atomic<int> g_objects{0};
// Counts LockServer calls and also outstanding references on the factory.
std::atomic<int> g_locks{0};

// Builds a new library on each call and leaves it to the caller to release. Types refer to one
// another by name, so a string such as "XeTestMode" or "_DXeTestCtl" must match the name it was
// added under. The member ids must match the cases in InvokeMember.
HRESULT BuildTypeLib(ITypeLib** out) {
    xeport::TypeLibBuilder b(u"XeTestCtlLib", LIBID_XeTestCtlLib, 1, 0);
    b.SetDoc(u"Kestrova test control library");
    b.AddEnum(u"XeTestMode", GUID_XeTestMode)
        .AddConst(u"tmNone", 0)
        .AddConst(u"tmFirst", 1)
        .AddConst(u"tmSecond", 2)
        .AddConst(u"tmBoth", 3);
    // The default value for the second parameter of Sum. It is passed by address and stays in
    // scope until Create has run.
    VARIANT ten;
    VariantInit(&ten);
    ten.vt = VT_I4;
    ten.lVal = 10;
    // One id may appear several times with different invoke kinds, which together form one
    // property: Font has a get, a put and a putref. FontName is marked read-only.
    b.AddDispInterface(u"_DXeTestCtl", DIID_DXeTestCtl)
        .SetDoc(u"Dispatch interface of the test control")
        .AddProperty(DISPID_XT_CAPTION, u"BSTR", u"Caption")
        .SetMemberDoc(u"The caption")
        .AddFunc(DISPID_XT_MODE, INVOKE_PROPERTYGET, u"XeTestMode", u"Mode")
        .AddFunc(DISPID_XT_MODE, INVOKE_PROPERTYPUT, u"void", u"Mode", {{u"XeTestMode", u"newValue"}})
        .AddFunc(DISPID_XT_FONT, INVOKE_PROPERTYGET, u"IFontDisp*", u"Font")
        .AddFunc(DISPID_XT_FONT, INVOKE_PROPERTYPUT, u"void", u"Font", {{u"IFontDisp*", u"newValue"}})
        .AddFunc(DISPID_XT_FONT, INVOKE_PROPERTYPUTREF, u"void", u"Font", {{u"IFontDisp*", u"newValue"}})
        .AddFunc(DISPID_XT_VALUE, INVOKE_PROPERTYGET, u"long", u"Value")
        .AddFunc(DISPID_XT_VALUE, INVOKE_PROPERTYPUT, u"void", u"Value", {{u"long", u"newValue"}})
        .AddMethod(DISPID_XT_MOVE, u"VARIANT_BOOL", u"Move",
                   {{u"long", u"x"},
                    {u"VARIANT", u"y", PARAMFLAG_FIN | PARAMFLAG_FOPT},
                    {u"BSTR*", u"text", PARAMFLAG_FIN | PARAMFLAG_FOUT}})
        .AddMethod(DISPID_XT_FIRE, u"VARIANT_BOOL", u"Fire", {{u"BSTR", u"reason"}})
        .AddMethod(DISPID_XT_SUM, u"long", u"Sum",
                   {{u"long", u"a"}, {u"long", u"b", PARAMFLAG_FIN, &ten}})
        .AddProperty(DISPID_XT_FONTNAME, u"BSTR", u"FontName", VARFLAG_FREADONLY);
    b.AddDispInterface(u"_DXeTestCtlEvents", DIID_DXeTestCtlEvents)
        .AddMethod(DISPID_XTE_BEFORECHANGE, u"void", u"BeforeChange",
                   {{u"BSTR", u"reason"}, {u"VARIANT_BOOL*", u"cancel", PARAMFLAG_FIN | PARAMFLAG_FOUT}})
        .AddMethod(DISPID_XTE_CHANGED, u"void", u"Changed");
    // Both interfaces are defaults, one for each direction. The source flag marks the events
    // interface as one the control calls and its clients implement.
    b.AddCoClass(u"XeTestCtl", CLSID_XeTestCtl)
        .SetFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL)
        .AddImplType(u"_DXeTestCtl", IMPLTYPEFLAG_FDEFAULT)
        .AddImplType(u"_DXeTestCtlEvents", IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    return b.Create(out);
}

// The module's own reference on its library, given back when it unloads.
struct LibHolder {
    ITypeLib* lib = nullptr;
    ~LibHolder() {
        if (lib)
            lib->Release();
    }
} g_lib;

// Builds the library on first use and keeps it in g_lib for the controls that follow. The type
// information returned carries a reference that the caller must release.
HRESULT ControlTypeInfo(ITypeInfo** out) {
    if (!g_lib.lib) {
        HRESULT hr = BuildTypeLib(&g_lib.lib);
        if (FAILED(hr))
            return hr;
    }
    return g_lib.lib->GetTypeInfoOfGuid(DIID_DXeTestCtl, out);
}

// Copies by stored length, not up to the first zero, so text with embedded zeros stays whole.
BSTR Copy(BSTR s) { return SysAllocStringLen(s, SysStringLen(s)); }

class Control final : public IDispatch,
                      public IConnectionPointContainer,
                      public IPersistStreamInit,
                      public IPersistMemory,
                      public IPersistPropertyBag,
                      public IProvideClassInfo,
                      public xeport::ITypeInvokeTarget {
public:
    // The connection point is given the control as its owner and the one event interface it
    // serves.
    Control() : events_(this, DIID_DXeTestCtlEvents) { ++g_objects; }

    // Must succeed before the control is used, since GetTypeInfo, the dispatch methods and saving
    // depend on info_.
    HRESULT Init() { return ControlTypeInfo(&info_); }

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // COM requires the same IUnknown pointer from each query on one object. Several bases have
        // their own IUnknown, so the IDispatch one is chosen for good. The control's dispatch
        // interface adds no functions of its own and is served by the same pointer.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            IsEqualIID(riid, DIID_DXeTestCtl))
            *ppv = static_cast<IDispatch*>(this);
        else if (IsEqualIID(riid, IID_IConnectionPointContainer))
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else if (IsEqualIID(riid, IID_IPersist) || IsEqualIID(riid, IID_IPersistStreamInit))
            *ppv = static_cast<IPersistStreamInit*>(this);
        else if (IsEqualIID(riid, IID_IPersistMemory))
            *ppv = static_cast<IPersistMemory*>(this);
        else if (IsEqualIID(riid, IID_IPersistPropertyBag))
            *ppv = static_cast<IPersistPropertyBag*>(this);
        else if (IsEqualIID(riid, IID_IProvideClassInfo))
            *ppv = static_cast<IProvideClassInfo*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // Read from a local afterwards, because the object may already be deleted.
        ULONG n = --refs_;
        if (!n)
            delete this;
        return n;
    }

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* n) override {
        if (!n)
            return E_POINTER;
        *n = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT i, LCID, ITypeInfo** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (i != 0)
            return DISP_E_BADINDEX;
        *out = info_;
        // The caller receives a reference of its own, apart from the one the control keeps until
        // its destructor.
        info_->AddRef();
        return S_OK;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids) override {
        return DispGetIDsOfNames(info_, names, n, ids);
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result,
                   EXCEPINFO* ex, UINT* argErr) override {
        // The cast picks the base through which the arguments come back to InvokeMember.
        return DispInvoke(static_cast<xeport::ITypeInvokeTarget*>(this), info_, id, flags, p,
                          result, ex, argErr);
    }

    // Members, reached through the type information.
    HRESULT InvokeMember(MEMBERID id, INVOKEKIND kind, VARIANT* args, UINT count, VARIANT* result,
                         EXCEPINFO*) override {
        const bool get = kind == INVOKE_PROPERTYGET;
        switch (id) {
        case DISPID_XT_CAPTION:
            if (get)
                return SetBstr(result, caption_);
            SysFreeString(caption_);
            caption_ = Copy(args[0].bstrVal);
            dirty_ = true;
            return S_OK;
        case DISPID_XT_MODE:
            if (get) {
                result->vt = VT_I4;
                result->lVal = mode_;
                return S_OK;
            }
            // Accepts 0 to 3, the values of the XeTestMode enumeration. A refused value changes
            // neither the mode nor the dirty flag.
            if (args[0].lVal < 0 || args[0].lVal > 3)
                return E_INVALIDARG;
            mode_ = args[0].lVal;
            dirty_ = true;
            return S_OK;
        case DISPID_XT_FONT:
            if (get) {
                result->vt = VT_DISPATCH;
                // The result owns a reference. Without a font it is still VT_DISPATCH, with a null
                // pointer.
                result->pdispVal = font_;
                if (font_)
                    font_->AddRef();
                return S_OK;
            }
            return PutFont(args[0], kind == INVOKE_PROPERTYPUTREF);
        case DISPID_XT_VALUE:
            if (get) {
                result->vt = VT_I4;
                result->lVal = value_;
                return S_OK;
            }
            value_ = args[0].lVal;
            dirty_ = true;
            return S_OK;
        case DISPID_XT_MOVE: {
            // x converted to long; y optional VARIANT; text by reference.
            if (count != 3 || args[2].vt != (VT_BYREF | VT_BSTR))
                return E_UNEXPECTED;
            // y starts as x and keeps that value when the caller leaves it out: Move(5) ends at
            // 5,5.
            LONG x = args[0].lVal, y = x;
            // An omitted optional argument arrives as VT_ERROR with this code, not as an empty
            // variant.
            if (!(args[1].vt == VT_ERROR && args[1].scode == DISP_E_PARAMNOTFOUND)) {
                VARIANT t;
                VariantInit(&t);
                // y is declared as VARIANT, so a value convertible to long will do, such as the
                // string "7".
                if (FAILED(VariantChangeType(&t, &args[1], 0, VT_I4)))
                    return DISP_E_TYPEMISMATCH;
                y = t.lVal;
            }
            // Stored after the checks, so a y that can't be converted leaves the old position in
            // place.
            x_ = x;
            y_ = y;
            // A null BSTR counts as empty text. With "go", x = 3 and y = 7, the string becomes
            // "go@3,7".
            std::u16string text(*args[2].pbstrVal ? *args[2].pbstrVal : u"",
                                SysStringLen(*args[2].pbstrVal));
            std::string pos = "@" + std::to_string(x) + "," + std::to_string(y);
            text.append(pos.begin(), pos.end());
            // The text goes in and out, so the old string is freed here and the caller owns the
            // new one.
            SysFreeString(*args[2].pbstrVal);
            *args[2].pbstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_TRUE;
            return S_OK;
        }
        case DISPID_XT_FIRE:
            return Fire(args[0].bstrVal, result);
        case DISPID_XT_SUM:
            result->vt = VT_I4;
            // An omitted b is expected to arrive as the library's default of 10, so Sum(5) gives
            // 15.
            result->lVal = args[0].lVal + args[1].lVal;
            return S_OK;
        case DISPID_XT_FONTNAME:
            return SetBstr(result, fontName_);
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override {
        // The control has a single connection point, so the list has one entry.
        IConnectionPoint* points[] = {&events_};
        return xeport::CreateEnumConnectionPoints(points, 1, out);
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(riid, DIID_DXeTestCtlEvents))
            return CONNECT_E_NOCONNECTION;
        *out = &events_;
        // The pointer handed out counts as a new reference, which the caller releases.
        events_.AddRef();
        return S_OK;
    }

    // Persistence: the three forms share the saved-state helpers.
    HRESULT GetClassID(CLSID* out) override {
        if (!out)
            return E_POINTER;
        *out = CLSID_XeTestCtl;
        return S_OK;
    }
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT Load(LPSTREAM s) override {
        HRESULT hr = xeport::LoadDispatchProperties(this, s);
        // Property puts set dirty_, so it is cleared once the load is through. A failed load
        // leaves it as it is.
        if (SUCCEEDED(hr))
            dirty_ = false;
        return hr;
    }
    HRESULT Save(LPSTREAM s, BOOL clearDirty) override {
        HRESULT hr = xeport::SaveDispatchProperties(this, info_, s);
        // The flag is cleared just when the write succeeded and the caller asked for it, so saving
        // a copy can leave the control dirty.
        if (SUCCEEDED(hr) && clearDirty)
            dirty_ = false;
        return hr;
    }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
        ULONG n = 0;
        HRESULT hr = SavedSize(&n);
        if (SUCCEEDED(hr) && size)
            size->QuadPart = n;
        return hr;
    }
    HRESULT InitNew() override {
        // The old caption is freed first because a string is there from construction. The values
        // below match the initial ones of the members.
        SysFreeString(caption_);
        caption_ = SysAllocString(u"Untitled");
        mode_ = 1;
        value_ = 0;
        dirty_ = false;
        return S_OK;
    }
    HRESULT Load(LPVOID mem, ULONG size) override {
        IStream* s = nullptr;
        HRESULT hr = xeport::CreateStreamOnBytes(mem, size, &s);
        if (FAILED(hr))
            return hr;
        // Wrapping the bytes in a stream lets the stream overload do the parsing, so both forms
        // share one format.
        hr = Load(s);
        s->Release();
        return hr;
    }
    HRESULT Save(LPVOID mem, BOOL clearDirty, ULONG size) override {
        IStream* s = nullptr;
        // The size isn't known beforehand, so the state goes to a growable memory stream first.
        // TRUE makes the stream free its memory when it is released.
        HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &s);
        if (FAILED(hr))
            return hr;
        hr = Save(s, clearDirty);
        STATSTG st{};
        if (SUCCEEDED(hr))
            hr = s->Stat(&st, STATFLAG_NONAME);
        // Compared before anything is copied, so a buffer that is too small isn't written to.
        if (SUCCEEDED(hr) && st.cbSize.QuadPart > size)
            hr = E_INVALIDARG;
        if (SUCCEEDED(hr)) {
            LARGE_INTEGER zero{};
            // After the save the stream stands at its end, and without the rewind Read would
            // return no bytes.
            s->Seek(zero, STREAM_SEEK_SET, nullptr);
            ULONG got = 0;
            hr = s->Read(mem, ULONG(st.cbSize.QuadPart), &got);
        }
        s->Release();
        return hr;
    }
    HRESULT GetSizeMax(ULONG* size) override { return SavedSize(size); }
    HRESULT Load(IPropertyBag* bag, IErrorLog* log) override {
        return xeport::LoadDispatchPropertiesFromBag(this, info_, bag, log);
    }
    HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL) override {
        HRESULT hr = xeport::SaveDispatchPropertiesToBag(this, info_, bag);
        if (SUCCEEDED(hr) && clearDirty)
            dirty_ = false;
        return hr;
    }

    // IProvideClassInfo
    HRESULT GetClassInfo(ITypeInfo** out) override {
        if (!out)
            return E_POINTER;
        // Gives the description of the class, which names both interfaces, where GetTypeInfo gives
        // just the dispatch interface. The library exists by now because Init had to build it or
        // find it.
        return g_lib.lib->GetTypeInfoOfGuid(CLSID_XeTestCtl, out);
    }

private:
    // Private, so the object is deleted through Release and can't be placed on the stack.
    ~Control() {
        // Lets go of connected sinks before the control's own members are freed.
        events_.UnadviseAll();
        SysFreeString(caption_);
        SysFreeString(fontName_);
        if (font_)
            font_->Release();
        if (info_)
            info_->Release();
        --g_objects;
    }

    static HRESULT SetBstr(VARIANT* v, BSTR s) {
        // The result gets its own copy, since its receiver will free the string while the control
        // keeps using the original.
        v->vt = VT_BSTR;
        v->bstrVal = Copy(s);
        return S_OK;
    }

    HRESULT PutFont(const VARIANT& v, bool byRef) {
        // A value that isn't an object counts as no font, which clears both the name and the kept
        // object.
        IDispatch* font = v.vt == VT_DISPATCH ? v.pdispVal : nullptr;
        // Put copies the font's name and keeps no object; putref keeps the object.
        SysFreeString(fontName_);
        fontName_ = nullptr;
        if (font) {
            VARIANT name;
            VariantInit(&name);
            // Converting an object to text reads its value property, which supplies the name.
            // Ownership of the new string passes to fontName_, so name isn't cleared.
            if (SUCCEEDED(VariantChangeType(&name, &v, 0, VT_BSTR)))
                fontName_ = name.bstrVal;
        }
        if (font_)
            font_->Release();
        // After a plain put this is null, so reading Font then returns no object although FontName
        // has a value.
        font_ = byRef ? font : nullptr;
        if (font_)
            font_->AddRef();
        dirty_ = true;
        return S_OK;
    }

    // Asks the listeners first and changes the caption just if none of them leaves the veto set.
    // The result is true when the change was vetoed, not when it was made.
    HRESULT Fire(BSTR reason, VARIANT* result) {
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT args[2];
        VariantInit(&args[0]);
        VariantInit(&args[1]);
        args[1].vt = VT_BSTR; // first argument last
        args[1].bstrVal = reason;
        // Listeners get the address of the local flag, so a value one of them writes is visible
        // here once the call returns.
        args[0].vt = VT_BYREF | VT_BOOL;
        args[0].pboolVal = &cancel;
        DISPPARAMS dp = {args, nullptr, 2, 0};
        events_.FireDispatch(DISPID_XTE_BEFORECHANGE, &dp);
        if (!cancel) {
            SysFreeString(caption_);
            // reason belongs to the caller, so the caption needs its own copy. Changed is raised
            // after it is stored, so a listener that reads Caption sees the new text.
            caption_ = Copy(reason);
            DISPPARAMS none = {nullptr, nullptr, 0, 0};
            events_.FireDispatch(DISPID_XTE_CHANGED, &none);
        }
        result->vt = VT_BOOL;
        result->boolVal = cancel ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // Measures the state by saving it to a temporary stream and asking for the length. The cost is
    // that of a full save.
    HRESULT SavedSize(ULONG* size) {
        IStream* s = nullptr;
        HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &s);
        if (FAILED(hr))
            return hr;
        // FALSE leaves dirty_ alone, because asking for the size isn't a save.
        hr = Save(s, FALSE);
        STATSTG st{};
        if (SUCCEEDED(hr))
            hr = s->Stat(&st, STATFLAG_NONAME);
        if (SUCCEEDED(hr) && size)
            *size = ULONG(st.cbSize.QuadPart);
        s->Release();
        return hr;
    }

    // Starts at 1 for the creator. CreateInstance gives that reference back at its end.
    std::atomic<ULONG> refs_{1};
    ITypeInfo* info_ = nullptr;
    xeport::ConnectionPoint events_;
    BSTR caption_ = SysAllocString(u"Untitled");
    BSTR fontName_ = nullptr;
    // Set by putref alone and holds a reference while not null.
    IDispatch* font_ = nullptr;
    LONG mode_ = 1, value_ = 0, x_ = 0, y_ = 0;
    bool dirty_ = false;
};

class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            // Raises g_locks, so the module reports itself in use while a client holds the
            // factory.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is static; its references only count as locks of the module.
    ULONG AddRef() override { return ULONG(++g_locks); }
    ULONG Release() override { return ULONG(--g_locks); }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* c = new Control;
        // Runs before the interface is handed out, so a client doesn't get a control without type
        // information.
        HRESULT hr = c->Init();
        if (SUCCEEDED(hr))
            hr = c->QueryInterface(riid, ppv);
        // If the query worked, the client's reference remains. If Init or the query failed, this
        // is the last one and deletes the control.
        c->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override {
        lock ? ++g_locks : --g_locks;
        return S_OK;
    }
} g_factory;

} // namespace

extern "C" XE_VISIBLE HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_XeTestCtl))
        return CLASS_E_CLASSNOTAVAILABLE;
    // On success the query adds the reference that the caller must release.
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" XE_VISIBLE HRESULT DllCanUnloadNow() {
    // Both counts must be zero: a living control or a held factory still needs the code of this
    // module.
    return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}

extern "C" XE_VISIBLE HRESULT DllGetTypeLib(ITypeLib** out) {
    if (!out)
        return E_POINTER;
    // Returns a library built for this caller, separate from the one g_lib keeps for the controls.
    return BuildTypeLib(out);
}
