// Saved registry subtrees are outside input: restoring or loading any bytes must
// give ERROR_NOT_REGISTRY_FILE or a sound subtree that saves and loads again.
// Each input is tried as it is and with its checksum made right, so that the
// checks behind the checksum are reached too.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <zlib.h>

#include <xeport/registry.h>

#include "fuzz_temp.h"

namespace {

std::string g_dir;
std::u16string g_input, g_saved;
HKEY g_target = nullptr;

std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void RemoveDir() {
    xeport::RegCloseStores();
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string t = XeFuzzTempDir() + "/kestrova-fuzz-XXXXXX";
    if (!mkdtemp(t.data()))
        std::abort();
    g_dir = t;
    setenv("KESTROVA_REGISTRY", (g_dir + "/user.db").c_str(), 1);
    setenv("KESTROVA_MACHINE_REGISTRY", (g_dir + "/machine.db").c_str(), 1);
    g_input = U(g_dir + "/input");
    g_saved = U(g_dir + "/saved");
    std::atexit(RemoveDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g_target)
        Check(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &g_target, nullptr) == ERROR_SUCCESS);
    for (int pass = 0; pass < 2; ++pass) {
        std::string bytes(reinterpret_cast<const char*>(data), size);
        if (pass == 1) {
            if (size < 4)
                break;
            const uint32_t crc =
                (uint32_t)crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), (uInt)(size - 4));
            for (int i = 0; i < 4; ++i)
                bytes[size - 4 + i] = (char)(crc >> (8 * i));
        }
        std::ofstream(std::string(g_input.begin(), g_input.end()), std::ios::binary | std::ios::trunc)
            << bytes;
        const LONG e = RegRestoreKeyW(g_target, g_input.c_str(), 0);
        const LONG l = RegLoadKeyW(HKEY_CURRENT_USER, u"Software\\FuzzLoaded", g_input.c_str());
        Check(e == ERROR_SUCCESS || e == ERROR_NOT_REGISTRY_FILE);
        Check(l == e);
        if (e != ERROR_SUCCESS)
            continue;
        Check(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\FuzzLoaded") == ERROR_SUCCESS);
        // What was restored saves and comes back.
        unlink(std::string(g_saved.begin(), g_saved.end()).c_str());
        Check(RegSaveKeyW(g_target, g_saved.c_str(), nullptr) == ERROR_SUCCESS);
        Check(RegRestoreKeyW(g_target, g_saved.c_str(), 0) == ERROR_SUCCESS);
    }
    return 0;
}
