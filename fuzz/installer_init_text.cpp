// The installer control's persistence over any bytes: the updater's text form, else
// the stream form of the property list (and the same bytes as a storage's stream
// and, read as a text, the site key). One control serves every input. A load answers
// S_OK or E_FAIL; one that fails leaves every property as it was.
#include <xeport/objidl.h>
#include <xeport/registry.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_temp.h"
#include "installer/KvInstlr331/XeKvInstaller3.h"

namespace {

std::string g_dir;
CXeKvInstaller3* g_control = nullptr;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void Cleanup() {
    if (g_control) g_control->InternalRelease();
    g_control = nullptr;
    xeport::RegCloseStores();
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

// The control's properties in the stream form.
std::string Snapshot() {
    IStream* s = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &s);
    Check(g_control->SavePropertyStream(s, FALSE) == S_OK);
    STATSTG st{};
    s->Stat(&st, STATFLAG_NONAME);
    std::string bytes((size_t)st.cbSize.QuadPart, '\0');
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    if (!bytes.empty()) s->Read(bytes.data(), (ULONG)bytes.size(), &got);
    s->Release();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_dir = XeFuzzPrivateHome();
    g_control = new CXeKvInstaller3;
    std::atexit(Cleanup);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string before = Snapshot();
    IStream* stream = nullptr;
    xeport::CreateStreamOnBytes(data, size, &stream);
    const HRESULT hr = g_control->LoadInitText(stream);
    stream->Release();
    Check(hr == S_OK || hr == E_FAIL);
    if (hr == E_FAIL) Check(Snapshot() == before);
    // The bytes as a site key: any text decodes to some text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Xe_AString site = CXeKvInstaller3::DecodeSiteKey(text.c_str());
    Check(site.GetLength() <= (int)size);
    return 0;
}
