// The desktop program's start, headless: from the process start of
// `Kestrova330 -K demo -X <start URL>` (KESTROVA_DISPLAY=headless, the form control
// registered once in a registry store shared by the runs) to the main form's load
// completion, its trace "main shown" in the trace log. The floor is the headless demo
// runner (run_demo) from its process start to the same trace, on its output: the same
// demo from the same server, with the same empty folders. What lies between the two is
// what the host adds: the frame, its menu and status bars, the form control and its
// registration look-up.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "xe_main_road.h"

#ifndef XE_DEMO_FOLDER
#error "XE_DEMO_FOLDER names the demo application's folder"
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace xemainroad;

std::string Beside(const char* name) {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path = n > 0 ? std::string(self, (size_t)n) : std::string();
    return path.substr(0, path.find_last_of('/') + 1) + name;
}

FolderServer& Server() {
    static FolderServer* server = new FolderServer(XE_DEMO_FOLDER);
    return *server;
}

pid_t Spawn(const std::vector<std::string>& args, int out) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void End(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// The registry store every run shares, with the form control registered in it.
const std::string& Registry() {
    static const std::string path = [] {
        static Environment* keep = new Environment;
        const std::string store = keep->Root() + "/registry.db";
        const pid_t pid = Spawn({Beside("XeRegSvr"), Beside("KestrovaX330U.so")}, -1);
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? store : std::string();
    }();
    return path;
}

bool Traced(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("]main shown") != std::string::npos;
}

void BM_DesktopProgramToMainShown(benchmark::State& state) {
    if (Registry().empty()) {
        state.SkipWithError("the form control could not be registered");
        return;
    }
    const std::string url = Server().Url("start.xml");
    for (auto _ : state) {
        state.PauseTiming();
        auto env = std::make_unique<Environment>();
        setenv("KESTROVA_REGISTRY", Registry().c_str(), 1);
        const std::string trace = env->Root() + "/data/kestrova/Pellmora/Kestrova330U/TraceLog_Kestrova.txt";
        state.ResumeTiming();
        const pid_t pid = Spawn({Beside("Kestrova330"), "-K", "demo", "-X", url}, -1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool shown = false;
        while (pid > 0 && !(shown = Traced(trace)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.PauseTiming();
        End(pid);
        env.reset();
        if (!shown) {
            state.SkipWithError("the program did not trace \"main shown\"");
            break;
        }
        state.ResumeTiming();
    }
}

void BM_DemoRunnerToMainShown(benchmark::State& state) {
    const std::string folder = XE_DEMO_FOLDER;
    for (auto _ : state) {
        state.PauseTiming();
        auto env = std::make_unique<Environment>();
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        state.ResumeTiming();
        const pid_t pid = Spawn({Beside("run_demo"), folder}, fds[1]);
        close(fds[1]);
        std::string out;
        char buf[4096];
        bool shown = false;
        while (pid > 0 && !shown) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0) break;
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, (size_t)n);
            shown = out.find("trace: main shown\n") != std::string::npos;
        }
        state.PauseTiming();
        close(fds[0]);
        End(pid);
        env.reset();
        if (!shown) {
            state.SkipWithError("the demo runner did not trace \"main shown\"");
            break;
        }
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_DesktopProgramToMainShown)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DemoRunnerToMainShown)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
