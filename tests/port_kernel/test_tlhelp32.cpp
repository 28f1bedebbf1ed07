// Toolhelp snapshots from the process file system: a child of this test seen by its
// full path with the module it loaded; the readers over fixture trees.
#include <xeport/process.h>
#include <xeport/synch.h>
#include <xeport/tlhelp32.h>
#include <xeport/utf.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xe_peer.h"

namespace {

namespace fs = std::filesystem;

// Empties the folder before handing it out, so nothing from an earlier run is left and two uses in
// one test need different names. The path is made canonical because the "/../" in it would never
// equal the resolved paths that snapshots report.
std::string CaseFolder(const char* name) {
    const std::string folder = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/../" + name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return fs::canonical(folder).string();
}

// A peer that loaded a module and waits to be killed.
struct LoadingPeer {
    LoadingPeer(const std::string& program, const std::string& module, const std::string& report) {
        const std::u16string p = xeport::Utf8ToUtf16(program);
        // argv only points into these strings, so they have to live until the child is started.
        const std::u16string args[] = {u"load", xeport::Utf8ToUtf16(module), xeport::Utf8ToUtf16(report)};
        LPCWSTR argv[] = {args[0].c_str(), args[1].c_str(), args[2].c_str()};
        handle = xeport::ProcessStart(p.c_str(), argv, 3);
        std::string text;
        // The peer reports "loaded " and its process id, and the number starts after those 7
        // characters. If the start, the wait or the text fails, pid stays 0, which the tests check
        // before going on.
        if (handle && XeWaitForFile(report, 30000, &text) && text.rfind("loaded ", 0) == 0)
            pid = (DWORD)std::strtoul(text.c_str() + 7, nullptr, 10);
    }
    ~LoadingPeer() { xeport::ProcessClose(handle); }
    xeport::ProcessHandle* handle = nullptr;
    DWORD pid = 0;
};

std::vector<PROCESSENTRY32> Processes() {
    std::vector<PROCESSENTRY32> out;
    HANDLE h = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    EXPECT_NE(INVALID_HANDLE_VALUE, h);
    PROCESSENTRY32 e{};
    // The size has to be set before the first call, which refuses a record of another size.
    e.dwSize = sizeof e;
    for (BOOL ok = Process32First(h, &e); ok; ok = Process32Next(h, &e)) out.push_back(e);
    // The loop also ends when a call fails, and only this code tells the end of the list from an
    // error. It is read before CloseHandle can change it.
    EXPECT_EQ((DWORD)ERROR_NO_MORE_FILES, GetLastError());
    EXPECT_TRUE(CloseHandle(h));
    return out;
}

std::vector<MODULEENTRY32> Modules(DWORD pid) {
    std::vector<MODULEENTRY32> out;
    HANDLE h = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    // No snapshot gives an empty list, so callers check for that before they look at entries.
    if (h == INVALID_HANDLE_VALUE) return out;
    MODULEENTRY32 e{};
    e.dwSize = sizeof e;
    for (BOOL ok = Module32First(h, &e); ok; ok = Module32Next(h, &e)) out.push_back(e);
    CloseHandle(h);
    return out;
}

// The result points into the list, so the caller has to keep the list alive while using it.
const PROCESSENTRY32* FindPid(const std::vector<PROCESSENTRY32>& list, DWORD pid) {
    for (const auto& e : list)
        if (e.th32ProcessID == pid) return &e;
    return nullptr;
}

TEST(Tlhelp32Snapshot, AChildIsListedByItsPathWithTheModuleItLoaded) {
    const std::string folder = CaseFolder("tlhelp-child");
    const std::string program = XePeerProgram("xe_kernel_peer");
    const std::string module = XePeerProgram("XeKernelTestMod.so");
    LoadingPeer peer(program, module, folder + "/report");
    ASSERT_NE(0u, peer.pid);

    const auto processes = Processes();
    const PROCESSENTRY32* child = FindPid(processes, peer.pid);
    ASSERT_NE(nullptr, child);
    EXPECT_STREQ(program.c_str(), child->szExeFile);
    EXPECT_EQ((DWORD)getpid(), child->th32ParentProcessID);
    EXPECT_GE(child->cntThreads, 1u);

    const auto modules = Modules(peer.pid);
    ASSERT_FALSE(modules.empty());
    EXPECT_STREQ(program.c_str(), modules[0].szExePath); // the executable first
    EXPECT_STREQ("xe_kernel_peer", modules[0].szModule);
    bool loaded = false;
    for (const auto& m : modules) {
        EXPECT_EQ(peer.pid, m.th32ProcessID);
        EXPECT_GT(m.modBaseSize, 0u);
        // Matched by full path, so a file of the same name elsewhere does not count.
        if (std::strcmp(m.szExePath, module.c_str()) == 0) {
            loaded = true;
            EXPECT_STREQ("XeKernelTestMod.so", m.szModule);
            // A module's handle is the address it is loaded at in the process that was listed.
            EXPECT_EQ((HMODULE)m.modBaseAddr, m.hModule);
        }
    }
    EXPECT_TRUE(loaded);
    // Each file once.
    for (size_t i = 0; i < modules.size(); ++i)
        for (size_t j = i + 1; j < modules.size(); ++j)
            EXPECT_STRNE(modules[i].szExePath, modules[j].szExePath);
}

TEST(Tlhelp32Snapshot, APathThatDoesNotFitIsLeftOutNotCut) {
    // Each pass adds 30 characters, and at 300 the folder alone is longer than MAX_PATH, so the
    // program's path cannot fit in an entry.
    std::string folder = CaseFolder("tlhelp-long");
    while (folder.size() < 300) folder += "/a-folder-of-thirty-characters";
    fs::create_directories(folder);
    const std::string program = folder + "/xe_kernel_peer";
    fs::copy_file(XePeerProgram("xe_kernel_peer"), program);
    // The copy finds the layer beside its original.
    const std::string bin = XePeerProgram("");
    const char* old = std::getenv("LD_LIBRARY_PATH");
    // An owned copy, since setenv may invalidate what getenv returned. An empty value is treated
    // as unset when it is put back.
    const std::string keep = old ? old : "";
    // The child inherits the environment as it starts, so this is set before the peer and put back
    // right after. The colon is added only if something follows, because the loader reads an empty
    // entry as the current folder.
    setenv("LD_LIBRARY_PATH", (bin + (keep.empty() ? "" : ":" + keep)).c_str(), 1);
    LoadingPeer peer(program, XePeerProgram("XeKernelTestMod.so"), CaseFolder("tlhelp-long-report") + "/r");
    if (keep.empty()) unsetenv("LD_LIBRARY_PATH");
    else setenv("LD_LIBRARY_PATH", keep.c_str(), 1);
    ASSERT_NE(0u, peer.pid);

    // The process is missing from the list altogether, not present under a shortened path.
    EXPECT_EQ(nullptr, FindPid(Processes(), peer.pid));
    const auto modules = Modules(peer.pid);
    ASSERT_FALSE(modules.empty());
    for (const auto& m : modules) {
        EXPECT_LT(std::strlen(m.szExePath), (size_t)MAX_PATH);
        // Compares over the entry's own length, so it fails for any beginning of the program's
        // path, such as its first 259 characters.
        EXPECT_NE(0, std::strncmp(m.szExePath, program.c_str(), std::strlen(m.szExePath)))
            << "a cut path: " << m.szExePath;
    }
}

TEST(Tlhelp32Snapshot, HandlesAndEntriesAreChecked) {
    // This number lies far above the highest process id Linux hands out, so no such process can
    // exist.
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0x7FFFFFF0u));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());

    HANDLE h = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    PROCESSENTRY32 e{};
    e.dwSize = 100;
    EXPECT_FALSE(Process32First(h, &e));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
    EXPECT_FALSE(Process32First(h, nullptr));
    MODULEENTRY32 m{};
    m.dwSize = sizeof m;
    EXPECT_FALSE(Module32First(h, &m)); // a process snapshot has no modules
    EXPECT_EQ((DWORD)ERROR_NO_MORE_FILES, GetLastError());
    EXPECT_TRUE(CloseHandle(h));
    // The first close ended the handle, so a second one is refused.
    EXPECT_FALSE(CloseHandle(h));
    // With the size right again, the failure below can only come from the closed handle.
    e.dwSize = sizeof e;
    EXPECT_FALSE(Process32First(h, &e));
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());

    // This process's own modules: pid 0.
    const auto own = Modules(0);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ((DWORD)getpid(), own[0].th32ProcessID);
}

// A global, because the hook is a lambda without captures and has nowhere else to leave the id.
DWORD g_hooked = 0;

TEST(Tlhelp32Snapshot, TheModuleHookSeesEachModuleSnapshot) {
    xeport::SetModuleSnapshotHook([](DWORD pid) { g_hooked = pid; });
    HANDLE h = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    // Cleared before the assertion, so a failure there does not leave the hook in place for later
    // tests.
    xeport::SetModuleSnapshotHook(nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);
    // Pid 0 reaches the hook as the real process id. No entry has been read, so taking the
    // snapshot is enough to call it.
    EXPECT_EQ((DWORD)getpid(), g_hooked);
}

TEST(ProcReaders, StatAndMapsTexts) {
    xeport::ProcProcess p;
    // The name may hold spaces and brackets, so it runs to the last ")". Counted from there, the
    // state comes first, the parent second (7) and the thread count eighteenth (5).
    ASSERT_TRUE(xeport::ProcParseStat("42 (a (b) c) S 7 1 1 0 -1 4194560 1 0 0 0 2 3 0 0 20 0 5 0 9", p));
    EXPECT_EQ("a (b) c", p.name);
    EXPECT_EQ(7u, p.parent);
    EXPECT_EQ(5u, p.threads);
    EXPECT_FALSE(xeport::ProcParseStat("42 no name", p));
    EXPECT_FALSE(xeport::ProcParseStat("42 (x) S 7 1", p)); // cut short

    const std::string maps =
        "7f0000002000-7f0000003000 r-xp 00001000 08:01 12 /lib/b.so\n"
        "55aa00000000-55aa00001000 r--p 00000000 08:01 11 /opt/my program\n"
        "7f0000000000-7f0000001000 r--p 00000000 08:01 12 /lib/b.so\n"
        "7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0 [stack]\n"
        "7f0000004000-7f0000005000 rw-p 00000000 00:00 0\n"
        "garbage line\n"
        "55aa00001000-55aa00003000 r-xp 00001000 08:01 11 /opt/my program";
    // Lines with the same path become one module, from the lowest start to the highest end, gaps
    // included: /lib/b.so runs from 7f0000000000 to 7f0000003000, which makes 0x3000 although only
    // 0x2000 is mapped. The order follows the base address, not the text. Stack, unnamed and
    // malformed lines are dropped, and a path may contain a space.
    const auto modules = xeport::ProcParseMaps(maps);
    ASSERT_EQ(2u, modules.size());
    EXPECT_EQ("/opt/my program", modules[0].path);
    EXPECT_EQ(0x55aa00000000ull, modules[0].base);
    EXPECT_EQ(0x3000ull, modules[0].size);
    EXPECT_EQ("/lib/b.so", modules[1].path);
    EXPECT_EQ(0x7f0000000000ull, modules[1].base);
    EXPECT_EQ(0x3000ull, modules[1].size);
}

TEST(ProcReaders, AFixtureTree) {
    const std::string root = CaseFolder("proc-fixture");
    auto write = [](const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << text;
    };
    write(root + "/12/stat", "12 (prog) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 3 0 9");
    write(root + "/12/maps", "1000-2000 r-xp 00000000 08:01 5 /opt/prog\n3000-4000 r--p 0 08:01 6 /opt/lib.so\n");
    // The target need not exist, since only the text of the link is expected back.
    fs::create_symlink("/opt/prog", root + "/12/exe");
    // Without an exe link the process is still listed, with an empty path and the name from stat.
    write(root + "/9/stat", "9 (kernel) S 2 0 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 9");
    write(root + "/34/maps", "");               // no stat: gone meanwhile
    write(root + "/self/stat", "1 (x) S 0 0 0 0"); // no process id
    // Only 9 and 12 remain, ordered as numbers; as text, "12" would come before "9".
    const auto processes = xeport::ProcReadProcesses(root);
    ASSERT_EQ(2u, processes.size());
    EXPECT_EQ(9u, processes[0].pid);
    EXPECT_TRUE(processes[0].exe.empty());
    EXPECT_EQ("kernel", processes[0].name);
    EXPECT_EQ(12u, processes[1].pid);
    EXPECT_EQ("/opt/prog", processes[1].exe);
    EXPECT_TRUE(processes[1].ownUser);
    EXPECT_EQ(3u, processes[1].threads);

    std::vector<xeport::ProcModule> modules;
    DWORD error = 0;
    // /opt/prog has the lower base and would come first, so naming the other file shows that the
    // name decides.
    ASSERT_TRUE(xeport::ProcReadModules(root, 12, "/opt/lib.so", modules, &error));
    ASSERT_EQ(2u, modules.size());
    EXPECT_EQ("/opt/lib.so", modules[0].path); // the executable named goes first
    // Process 9 has no maps file, and that is reported as a failure instead of an empty list.
    EXPECT_FALSE(xeport::ProcReadModules(root, 9, "", modules, &error));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, error);
}

} // namespace
