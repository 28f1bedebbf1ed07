// A hosted control's persisted text from arbitrary bytes: decoded by the hosting
// component (line breaks and blanks dropped, Base64, framed LZSS or raw) and the
// resulting buffer loaded by the test control through IPersistStreamInit. The
// decoding must always succeed with a buffer (possibly empty); the load answers
// a code, never crashes.
#include <cstdint>
#include <cstdlib>

#include <xeport/objidl.h>
#include <xeport/ocidl.h>

#include "XePlatformLib/Xe_AxComponent.h"
#include "xeaxtestctl.h"

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

class PersistComponent : public Xe_AxComponent {
public:
    PersistComponent() { m_bUsePersistData = 1; }
};

IPersistStreamInit* Control() {
    static IPersistStreamInit* control = [] {
        IClassFactory* factory = nullptr;
        Check(SUCCEEDED(DllGetClassObject(CLSID_XeAxTest, IID_IClassFactory, (void**)&factory)));
        IPersistStreamInit* p = nullptr;
        Check(SUCCEEDED(factory->CreateInstance(nullptr, IID_IPersistStreamInit, (void**)&p)));
        factory->Release();
        return p;
    }();
    return control;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    static PersistComponent component;
    Xe_WString text;
    for (size_t i = 0; i < size; ++i) text += (WCHAR)data[i];
    Check(component.SetPersistData(&text) == 0);
    const Xe_Buffer& buffer = component.GetPersistBuffer();
    IStream* stream = nullptr;
    Check(SUCCEEDED(xeport::CreateStreamOnBytes((const void*)buffer, (size_t)buffer.GetLength(), &stream)));
    Control()->Load(stream);
    stream->Release();
    return 0;
}
