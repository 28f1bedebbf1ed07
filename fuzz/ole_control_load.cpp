// A control's saved state over any bytes: the first byte chooses the way in (bit 0
// clear: IPersistStreamInit::Load of the rest; set: IPersistPropertyBag::Load of a
// bag whose names and texts are the rest, UTF-16LE split at 0 units into name,
// text, name, text...) and the control (bit 1 clear: one with a property of every
// kind; set: the base control KestrovaBase330, which keeps only its version and its
// extent). A load either takes every property or leaves every one at its default;
// what a control saves after a load loads again into the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <xeport/mfcctl.h>

#include "hosts/KestrovaBase330/KestrovaBase330Ctrl.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

const IID kDisp = {0x6E1B2F30, 0x1C4D, 0x4A77, {0x9B, 0x21, 0x5D, 0x7E, 0x0F, 0x3A, 0x44, 0x10}};
const IID kEvents = {0x6E1B2F30, 0x1C4D, 0x4A77, {0x9B, 0x21, 0x5D, 0x7E, 0x0F, 0x3A, 0x44, 0x11}};

class FuzzCtl : public COleControl {
public:
    FuzzCtl() { InitializeIIDs(&kDisp, &kEvents); }
    void DoPropExchange(CPropExchange* px) override {
        ExchangeVersion(px, 0x10000);
        COleControl::DoPropExchange(px);
        PX_String(px, u"Text", text, u"default");
        PX_Long(px, u"Long", number, 7);
        PX_Short(px, u"Short", small, -1);
        PX_Bool(px, u"Flag", flag, TRUE);
        PX_ULong(px, u"Unsigned", unsignedValue, 9);
        PX_Color(px, u"Colour", colour, 0x80000005);
        PX_Double(px, u"Double", real, 0.5);
        PX_Float(px, u"Float", single, 1.5f);
        PX_String(px, u"Second", second, u"");
    }
    bool AtDefaults() const {
        return text == u"default" && number == 7 && small == -1 && flag == TRUE && unsignedValue == 9 &&
               colour == 0x80000005 && real == 0.5 && single == 1.5f && second.empty();
    }
    bool SameAs(const FuzzCtl& o) const {
        auto same = [](double a, double b) { return a == b || (a != a && b != b); };
        return text == o.text && number == o.number && small == o.small && flag == o.flag &&
               unsignedValue == o.unsignedValue && colour == o.colour && same(real, o.real) &&
               same(single, o.single) && second == o.second;
    }
    std::u16string text = u"x";
    LONG number = 0;
    short small = 0;
    BOOL flag = FALSE;
    ULONG unsignedValue = 0;
    OLE_COLOR colour = 0;
    double real = 0;
    float single = 0;
    std::u16string second = u"y";
};

// The base control as it stands after a load: what it keeps of a saved state.
struct BaseCtl : CKestrovaBase330Ctrl {
    bool AtDefaults() {
        SIZEL extent{};
        Extent(extent);
        return extent.cx == 2540 && extent.cy == 2540 && GetVersionLoaded() == 0x10000;
    }
    // The copy has the extent; an older version is saved converted to 1.0.
    bool SameAs(BaseCtl& copy) {
        SIZEL a{}, b{};
        Extent(a);
        copy.Extent(b);
        return a.cx == b.cx && a.cy == b.cy && copy.GetVersionLoaded() == 0x10000;
    }
    void Extent(SIZEL& out) {
        IOleObject* object = nullptr;
        GetControllingUnknown()->QueryInterface(IID_IOleObject, (void**)&object);
        Check(object != nullptr);
        object->GetExtent(DVASPECT_CONTENT, &out);
        object->Release();
    }
};

template <class C, class I> I* Face(C* c, REFIID iid) {
    I* out = nullptr;
    c->GetControllingUnknown()->QueryInterface(iid, (void**)&out);
    return out;
}

// The state the control saves, loaded into a new control: the same values.
template <class C> void RoundTrip(C* c) {
    IPersistStreamInit* from = Face<C, IPersistStreamInit>(c, IID_IPersistStreamInit);
    IStream* s = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &s);
    Check(from->Save(s, TRUE) == S_OK);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    auto* copy = new C;
    IPersistStreamInit* to = Face<C, IPersistStreamInit>(copy, IID_IPersistStreamInit);
    Check(to->Load(s) == S_OK);
    Check(c->SameAs(*copy));
    to->Release();
    copy->GetControllingUnknown()->Release();
    s->Release();
    from->Release();
}

// One load of the bytes after the first into a new control of the kind.
template <class C> void LoadInto(const uint8_t* data, size_t size) {
    auto* c = new C;
    if ((data[0] & 1) == 0) {
        IPersistStreamInit* p = Face<C, IPersistStreamInit>(c, IID_IPersistStreamInit);
        IStream* in = nullptr;
        xeport::CreateStreamOnBytes(data + 1, size - 1, &in);
        const HRESULT hr = p->Load(in);
        Check(hr == S_OK || hr == STG_E_READFAULT);
        if (hr != S_OK) Check(c->AtDefaults());
        in->Release();
        p->Release();
    } else {
        IPropertyBag* bag = nullptr;
        xeport::CreateMemoryPropertyBag(&bag);
        std::u16string name, field;
        bool haveName = false;
        for (size_t i = 1; i + 1 < size; i += 2) {
            const char16_t u = (char16_t)(data[i] | data[i + 1] << 8);
            if (u != 0) {
                field += u;
                continue;
            }
            if (!haveName) {
                name = field;
                haveName = true;
            } else if (!name.empty()) {
                VARIANT v;
                VariantInit(&v);
                V_VT(&v) = VT_BSTR;
                V_BSTR(&v) = SysAllocStringLen(field.data(), (UINT)field.size());
                bag->Write(name.c_str(), &v);
                VariantClear(&v);
                haveName = false;
            } else {
                haveName = false;
            }
            field.clear();
        }
        IPersistPropertyBag* p = Face<C, IPersistPropertyBag>(c, IID_IPersistPropertyBag);
        Check(p->Load(bag, nullptr) == S_OK);
        p->Release();
        bag->Release();
    }
    RoundTrip(c);
    c->GetControllingUnknown()->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 2)
        LoadInto<BaseCtl>(data, size);
    else
        LoadInto<FuzzCtl>(data, size);
    return 0;
}
