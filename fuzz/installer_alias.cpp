// The product configuration over any texts: the input's first byte picks the device
// index, the rest splits at newlines into the device type, version, instance name,
// alias, component path, exec path and program name given to the setters, three
// registry values (the product's EXECPATH, ComponentPath and CacheDir) and the texts
// expanded. Nothing may crash, every expansion ends, and outputs stay bounded by the
// input and the system's folders.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/env/Xe_KvpConfiguration.h"
#include "installer/env/Xe_Registry.h"
#include "fuzz_temp.h"
#include "xeport/registry.h"

namespace {

std::string g_dir;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void RemoveDir() {
    xeport::RegCloseStores();
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

void Write(const char* key, const char* name, const std::string& text) {
    Xe_RegistryWin32 r;
    if (r.Create(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS)) r.WriteText(name, text.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_dir = XeFuzzPrivateHome();
    std::atexit(RemoveDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    static const int kDevices[] = {0, 1, 99, 7};
    const int dev = kDevices[data[0] & 3];
    std::vector<std::string> texts;
    std::string current;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == '\n') {
            texts.push_back(current);
            current.clear();
        } else if (data[i] != 0) {
            current += (char)data[i];
        }
    }
    texts.push_back(current);
    texts.resize(texts.size() < 12 ? 12 : texts.size());

    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Pellmora");
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\AppDataLow");
    if (data[0] & 4) {
        Write("Software\\Pellmora\\Kestrova3", "EXECPATH", texts[7]);
        Write("Software\\Pellmora\\Kestrova3\\Settings", "ComponentPath", texts[8]);
        Write("Software\\AppDataLow\\SoftWare\\Pellmora\\Kestrova330\\Settings", "CacheDir", texts[9]);
        Write("Software\\Pellmora\\Kestrova3\\Demo", "ComponentPath", texts[8]);
    }

    Xe_KvpConfiguration c;
    if (data[0] & 8) c.SetDeviceType(texts[0].c_str());
    if (data[0] & 16) c.SetVersion(texts[1].c_str());
    if (data[0] & 32) c.SetInstanceName(texts[2].c_str());
    c.SetAlias(texts[3].c_str());
    c.SetComponentPath(texts[4].c_str());
    if (data[0] & 64) c.SetExecPath(texts[5].c_str());
    c.SetProgramName(texts[6].c_str());

    // Every folder of the system is short; each expansion level adds at most one
    // folder or stored text to the input.
    const int limit = 64 * ((int)size + 2048);
    for (size_t i = 9; i < texts.size(); ++i) {
        Xe_AString out;
        c.ExpandAlias(texts[i].c_str(), out, dev);
        Check(out.GetLength() <= limit);
        Check(out.Find('\\') < 0);
    }
    const Xe_AString folders[] = {
        c.GetMakerFolder(dev),        c.GetUserAppFolder(dev),     c.GetInstallFolder(dev),
        c.GetUserDataFolder(dev),     c.GetSetupFolder(dev),       c.GetEngineFolder(dev),
        c.GetDefaultExecFolder(dev),  c.GetExecFolder(dev),        c.GetAliasFolder(dev),
        c.GetProductComponentFolder(dev), c.GetComponentFolder(dev), c.GetProductCacheFolder(dev),
        c.GetCacheFolder(dev),        c.GetProductScriptFolder(dev), c.GetVersionFolder(dev),
        c.GetProgramPath(dev),        c.GetRegistryRoot(dev),      c.GetInstanceKey(dev),
    };
    for (const Xe_AString& f : folders) Check(f.GetLength() <= limit);
    c.IsCEDevice(texts[0].c_str());
    Check(c.GetCurrentRow() >= 0 && c.GetCurrentRow() < xekvp::kProductRowCount);
    return 0;
}
