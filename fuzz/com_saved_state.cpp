// Saved state of objects: VARIANTs read from a stream, and an object's
// properties loaded from a saved record through Invoke.
#include <xeport/comimpl.h>

#include <cstddef>
#include <cstdint>

namespace {

// The two GUIDs differ only in the last byte; Info looks the interface up by the second.
const GUID kLib = {0x7d3c1a20, 0x5b4e, 0x4f6a, {0x9c, 0x10, 0x2e, 0x44, 0x51, 0x6a, 0x7b, 0x01}};
const GUID kItf = {0x7d3c1a20, 0x5b4e, 0x4f6a, {0x9c, 0x10, 0x2e, 0x44, 0x51, 0x6a, 0x7b, 0x02}};

// An object with a few properties of different types; values are kept.
class Object final : public IDispatch, public xeport::ITypeInvokeTarget {
public:
    // The type info is borrowed without AddRef, which holds because Info keeps it for the whole
    // process. The slots must be initialised here, since copying into or clearing a raw VARIANT
    // would free garbage.
    explicit Object(ITypeInfo* ti) : ti_(ti) {
        for (auto& v : values_)
            VariantInit(&v);
    }
    ~Object() {
        for (auto& v : values_)
            VariantClear(&v);
    }
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = static_cast<IDispatch*>(this);
        return S_OK;
    }
    // The object lives on the stack of the entry function, so references are not counted and
    // Release never deletes.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids) override {
        return DispGetIDsOfNames(ti_, names, n, ids);
    }
    // DispInvoke matches the call against the type info and then comes back into InvokeMember,
    // which does the actual reading or storing.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* r, EXCEPINFO* e,
                   UINT* a) override {
        return DispInvoke(static_cast<xeport::ITypeInvokeTarget*>(this), ti_, id, flags, p, r, e, a);
    }
    HRESULT InvokeMember(MEMBERID id, INVOKEKIND kind, VARIANT* args, UINT count, VARIANT* result,
                         EXCEPINFO*) override {
        // Ids 1 to 4 are those declared in Info and map to slots 0 to 3; this test keeps the index
        // inside the array.
        if (id < 1 || id > 4)
            return DISP_E_MEMBERNOTFOUND;
        VARIANT& slot = values_[id - 1];
        if (kind == INVOKE_PROPERTYGET)
            return VariantCopy(result, &slot);
        // VariantCopyInd follows by-reference values, so the slot owns its copy. Without
        // arguments, count - 1 would wrap round, hence the error.
        return count ? VariantCopyInd(&slot, &args[count - 1]) : E_INVALIDARG;
    }

private:
    ITypeInfo* ti_;
    VARIANT values_[4];
};

// Built once and shared by all inputs. The properties are a string, an integer, an enum and a
// VARIANT, so loaded values meet different conversions. The result is null if the library cannot
// be created.
ITypeInfo* Info() {
    static ITypeInfo* ti = [] {
        xeport::TypeLibBuilder b(u"FuzzLib", kLib, 1, 0);
        b.AddEnum(u"Mode").AddConst(u"mA", 0).AddConst(u"mB", 1);
        b.AddDispInterface(u"DObj", kItf)
            .AddProperty(1, u"BSTR", u"Caption")
            .AddProperty(2, u"long", u"Count")
            .AddFunc(3, INVOKE_PROPERTYGET, u"Mode", u"Mode")
            .AddFunc(3, INVOKE_PROPERTYPUT, u"void", u"Mode", {{u"Mode", u"v"}})
            .AddProperty(4, u"VARIANT", u"Data");
        ITypeLib* lib = nullptr;
        ITypeInfo* info = nullptr;
        if (SUCCEEDED(b.Create(&lib))) {
            lib->GetTypeInfoOfGuid(kItf, &info);
            // The type info holds its own reference to the library, so this one can go.
            lib->Release();
        }
        return info;
    }();
    return ti;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One byte selects the path and the rest is the stream, which is empty for an input of size 1.
    if (size < 1)
        return 0;
    IStream* s = nullptr;
    if (FAILED(xeport::CreateStreamOnBytes(data + 1, size - 1, &s)))
        return 0;
    if (data[0] & 1) {
        Object obj(Info());
        xeport::LoadDispatchProperties(&obj, s);
        // What was loaded saves again.
        IStream* out = nullptr;
        // TRUE hands the memory block to the stream, so Release frees both.
        if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &out))) {
            xeport::SaveDispatchProperties(&obj, Info(), out);
            out->Release();
        }
    } else {
        // At most 16 values are read, and the first failure ends the loop.
        for (int i = 0; i < 16; ++i) {
            VARIANT v;
            if (FAILED(xeport::ReadVariantFromStream(s, &v)))
                break;
            VARIANT text;
            VariantInit(&text);
            // The conversion may fail; text was initialised, so clearing it is valid either way.
            VariantChangeType(&text, &v, 0, VT_BSTR);
            VariantClear(&text);
            VariantClear(&v);
        }
    }
    s->Release();
    return 0;
}
