// Module names and folders as a document would give them: the path Xe_Module
// builds, whether it may be loaded, and the kernel layer's resolution of it. The
// first byte chooses the extension; the rest is UTF-16LE text, a 0 unit splitting
// folder from name. Nothing is loaded. A path allowed to load never climbs out of
// its folder and names a plain file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <xeport/module.h>

#include "XeFrameLib/Xe_Module.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const WCHAR* ext = (data[0] & 1) ? u".dll" : u".DLL";
    std::vector<WCHAR> dir, name;
    bool inName = false;
    for (size_t i = 1; i + 1 < size; i += 2) {
        const WCHAR c = (WCHAR)(data[i] | (data[i + 1] << 8));
        if (c == 0 && !inName) {
            inName = true;
            continue;
        }
        if (c) (inName ? name : dir).push_back(c);
    }
    dir.push_back(0);
    name.push_back(0);
    const WCHAR* n = (data[0] & 2) ? nullptr : name.data();

    Xe_WString path = Xe_Module::MakeModulePath(dir.data(), n, ext);
    Xe_WString remote = Xe_Module::MakeRemotePath(dir.data(), n);
    (void)remote;
    const WCHAR* p = path.IsEmpty() ? u"" : (const WCHAR*)path;
    if (Xe_Module::IsAllowedModulePath(p)) {
        std::u16string s(p);
        const size_t cut = s.find_last_of(u"/\\");
        const std::u16string file = cut == std::u16string::npos ? s : s.substr(cut + 1);
        Check(!file.empty() && file.find(u"..") == std::u16string::npos);
        Check(cut == std::u16string::npos || s[0] == u'/' || s[0] == u'\\');
    }
    char out[4096];
    if (xeport::ResolveModuleFile(p, out, sizeof out)) Check(out[0] == '/');
    if (xeport::ModuleTargetFile(p, out, sizeof out)) Check(out[0] == '/');
    return 0;
}
