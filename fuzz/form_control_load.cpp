// The form control's saved state and site keys over any bytes. The first byte
// chooses the way in: 0 mod 3 a stream (IPersistStreamInit::Load of the rest), 1 mod 3
// a property bag whose names and texts are the rest (UTF-16LE split at 0 units into
// name, text, name, text...), 2 mod 3 a site key (the rest as UTF-16LE text, put
// through the control's dispatch interface, after the defaults). A stream load takes
// every property or leaves every one at its default (as a new state would); whatever
// was loaded saves and loads again into the same values (the font's text from the
// second time on); a site key names a site of at most half its decoded bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <xeport/comimpl.h>
#include <xeport/mfcctl.h>

#include "hosts/KestrovaX/KestrovaXCtrl.h"
#include "XeBaseLib/Xe_Buffer.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

template <class I> I* Face(CKestrovaXCtrl* c, REFIID iid) {
    I* out = nullptr;
    c->GetControllingUnknown()->QueryInterface(iid, (void**)&out);
    return out;
}

// The saved properties by dispatch identifier, read back as the host reads them.
const DISPID kSaved[] = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 13, 14, 16, 18, 19, 21, 22, 26, 27, 28, 29, 30};

std::u16string Read(CKestrovaXCtrl* c, DISPID id) {
    VARIANT v;
    VariantInit(&v);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    Check(c->GetIDispatch(FALSE)->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr) ==
          S_OK);
    VARIANT text;
    VariantInit(&text);
    std::u16string out;
    if (SUCCEEDED(VariantChangeType(&text, &v, 0, VT_BSTR)) && V_BSTR(&text)) out = V_BSTR(&text);
    VariantClear(&text);
    VariantClear(&v);
    return out;
}

bool SameAs(CKestrovaXCtrl* a, CKestrovaXCtrl* b, DISPID except = DISPID_UNKNOWN) {
    for (DISPID id : kSaved)
        if (id != except && Read(a, id) != Read(b, id)) return false;
    return true;
}

// A control as a host makes one that loads nothing: its properties at their defaults.
void InitNew(CKestrovaXCtrl* c) {
    IPersistStreamInit* p = Face<IPersistStreamInit>(c, IID_IPersistStreamInit);
    Check(p->InitNew() == S_OK);
    p->Release();
}

// The state a control saves, loaded into a new control.
CKestrovaXCtrl* Copy(CKestrovaXCtrl* c) {
    IPersistStreamInit* from = Face<IPersistStreamInit>(c, IID_IPersistStreamInit);
    IStream* s = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &s);
    Check(from->Save(s, TRUE) == S_OK);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    auto* copy = new CKestrovaXCtrl;
    IPersistStreamInit* to = Face<IPersistStreamInit>(copy, IID_IPersistStreamInit);
    Check(to->Load(s) == S_OK);
    to->Release();
    s->Release();
    from->Release();
    return copy;
}

// The same values again; only the font's text may settle on the first way round, as
// its text form cannot hold a face that was written with a quoted comma.
void RoundTrip(CKestrovaXCtrl* c) {
    CKestrovaXCtrl* once = Copy(c);
    Check(SameAs(once, c, 30));
    CKestrovaXCtrl* twice = Copy(once);
    Check(SameAs(twice, once));
    twice->GetControllingUnknown()->Release();
    once->GetControllingUnknown()->Release();
}

std::u16string Units(const uint8_t* data, size_t size) {
    std::u16string out;
    for (size_t i = 0; i + 1 < size; i += 2) out += (char16_t)(data[i] | data[i + 1] << 8);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    auto* c = new CKestrovaXCtrl;
    auto* fresh = new CKestrovaXCtrl;
    InitNew(fresh);
    switch (data[0] % 3) {
    case 0: {
        IPersistStreamInit* p = Face<IPersistStreamInit>(c, IID_IPersistStreamInit);
        IStream* in = nullptr;
        xeport::CreateStreamOnBytes(data + 1, size - 1, &in);
        const HRESULT hr = p->Load(in);
        Check(hr == S_OK || hr == STG_E_READFAULT);
        if (hr != S_OK) Check(SameAs(c, fresh));
        in->Release();
        p->Release();
        break;
    }
    case 1: {
        IPropertyBag* bag = nullptr;
        xeport::CreateMemoryPropertyBag(&bag);
        const std::u16string units = Units(data + 1, size - 1);
        std::u16string name, field;
        bool haveName = false;
        for (char16_t u : units) {
            if (u != 0) {
                field += u;
                continue;
            }
            if (!haveName) {
                name = field;
                haveName = true;
            } else {
                if (!name.empty()) {
                    VARIANT v;
                    VariantInit(&v);
                    V_VT(&v) = VT_BSTR;
                    V_BSTR(&v) = SysAllocStringLen(field.data(), (UINT)field.size());
                    bag->Write(name.c_str(), &v);
                    VariantClear(&v);
                }
                haveName = false;
            }
            field.clear();
        }
        IPersistPropertyBag* p = Face<IPersistPropertyBag>(c, IID_IPersistPropertyBag);
        Check(p->Load(bag, nullptr) == S_OK);
        p->Release();
        bag->Release();
        break;
    }
    default: {
        InitNew(c);
        const std::u16string key = Units(data + 1, size - 1);
        const std::u16string z(key.c_str());
        const Xe_WString name = CKestrovaXCtrl::DecodeSiteKey(Xe_WString(z.c_str(), (int)z.size()));
        Check(name.GetLength() <= (int)z.size());
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_BSTR;
        V_BSTR(&v) = SysAllocStringLen(z.data(), (UINT)z.size());
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS put = {&v, &named, 1, 1};
        Check(c->GetIDispatch(FALSE)->Invoke(18, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr,
                                             nullptr) == S_OK);
        VariantClear(&v);
        Check(Read(c, 18) == z);
        if (!z.empty()) Check(c->GetSiteName().GetLength() == name.GetLength());
        break;
    }
    }
    RoundTrip(c);
    fresh->GetControllingUnknown()->Release();
    c->GetControllingUnknown()->Release();
    return 0;
}
