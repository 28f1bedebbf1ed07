// The process file system's readers over fixture trees: the input's NUL bytes split
// it into a process's stat text, its maps text and the target of its exe link, which
// are written as a process folder of a fixture root. Nothing may crash; every module
// read is a path with a span inside the address space, each once.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "fuzz_temp.h"
#include "xeport/tlhelp32.h"

namespace {

std::string g_root;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void RemoveDir() {
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
}

void CheckModules(const std::vector<xeport::ProcModule>& modules) {
    std::set<std::string> seen;
    for (const auto& m : modules) {
        Check(!m.path.empty() && m.path[0] == '/');
        Check(m.base + m.size >= m.base);
        Check(seen.insert(m.path).second);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string t = XeFuzzTempDir() + "/kestrova-fuzz-XXXXXX";
    if (!mkdtemp(t.data())) std::abort();
    g_root = t;
    std::filesystem::create_directories(g_root + "/4242");
    std::atexit(RemoveDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    std::string parts[3];
    int part = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && part < 2) ++part;
        else parts[part] += (char)data[i];
    }
    xeport::ProcProcess parsed;
    xeport::ProcParseStat(parts[0], parsed);
    CheckModules(xeport::ProcParseMaps(parts[1]));

    const std::string folder = g_root + "/4242";
    std::ofstream(folder + "/stat", std::ios::binary | std::ios::trunc) << parts[0];
    std::ofstream(folder + "/maps", std::ios::binary | std::ios::trunc) << parts[1];
    unlink((folder + "/exe").c_str());
    std::string target = parts[2].substr(0, 4000);
    if (target.find('\0') == std::string::npos && !target.empty())
        (void)symlink(target.c_str(), (folder + "/exe").c_str());

    const auto processes = xeport::ProcReadProcesses(g_root);
    Check(processes.size() <= 1);
    std::vector<xeport::ProcModule> modules;
    DWORD error = 0;
    const std::string exe = processes.empty() ? std::string() : processes[0].exe;
    if (xeport::ProcReadModules(g_root, 4242, exe, modules, &error)) {
        CheckModules(modules);
        if (!exe.empty() && !modules.empty())
            for (size_t i = 1; i < modules.size(); ++i) Check(modules[i].path != exe);
    }
    return 0;
}
