// A window message with 1 KiB of copy data to a window of another process and its
// answer back (xeport::SendToProcessWindow), against the same kilobyte written to
// a process over a bare socketpair and echoed back: the floor of any round trip
// between two processes. The goal is at most twice the floor.
//
// Both peers are bench_host_ipc_peer, started once and ended when the program ends.
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <xeport/processmsg.h>

extern char** environ;

namespace {

std::string PeerPath() {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path(self, n > 0 ? (size_t)n : 0);
    return path.substr(0, path.rfind('/') + 1) + "bench_host_ipc_peer";
}

// Starts the peer with in as its standard input and out (when set) as its output.
pid_t Spawn(const char* mode, int in, int out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
    std::string program = PeerPath();
    std::string m = mode;
    char* args[] = {program.data(), m.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

struct WindowPeer {
    pid_t pid = -1;
    int control = -1; // the peer's standard input: closing it ends the peer
    DWORD window = 0;
    WindowPeer() {
        int in[2], out[2];
        // Close-on-exec: a peer that inherited the writing end of its own input would
        // never see it close, and the program would wait for it at exit for ever.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        pid = Spawn("window", in[0], out[1]);
        close(in[0]);
        close(out[1]);
        control = in[1];
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        window = (DWORD)std::strtoul(line.c_str(), nullptr, 10);
    }
    ~WindowPeer() {
        if (control >= 0) close(control);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
};

struct EchoPeer {
    pid_t pid = -1;
    int socket = -1;
    EchoPeer() {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
        pid = Spawn("echo", pair[1], -1);
        close(pair[1]);
        socket = pair[0];
    }
    ~EchoPeer() {
        if (socket >= 0) close(socket);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
};

void CopyData_OtherProcessWindow(benchmark::State& state) {
    static WindowPeer peer;
    if (!peer.window) {
        state.SkipWithError("the peer's window did not come up");
        return;
    }
    std::vector<uint8_t> data((size_t)state.range(0), 0x5A);
    COPYDATASTRUCT cds{1, (DWORD)data.size(), data.data()};
    for (auto _ : state) {
        LRESULT answer = 0;
        if (!xeport::SendToProcessWindow(peer.window, WM_COPYDATA, 0, (LPARAM)&cds, 5000, &answer) ||
            answer != (LRESULT)data.size()) {
            state.SkipWithError("the peer did not answer");
            return;
        }
        benchmark::DoNotOptimize(answer);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Echo_Socketpair(benchmark::State& state) {
    static EchoPeer peer;
    if (peer.socket < 0) {
        state.SkipWithError("no echo peer");
        return;
    }
    std::vector<uint8_t> data((size_t)state.range(0), 0x5A), back(data.size());
    for (auto _ : state) {
        if (write(peer.socket, data.data(), data.size()) != (ssize_t)data.size()) {
            state.SkipWithError("write failed");
            return;
        }
        for (size_t got = 0; got < back.size();) {
            const ssize_t n = read(peer.socket, back.data() + got, back.size() - got);
            if (n <= 0) {
                state.SkipWithError("read failed");
                return;
            }
            got += (size_t)n;
        }
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(CopyData_OtherProcessWindow)->Arg(1024);
BENCHMARK(Echo_Socketpair)->Arg(1024);
