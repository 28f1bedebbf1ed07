// The other process of bench_host_ipc:
//   bench_host_ipc_peer window   exposes a window that answers WM_COPYDATA with the
//                                byte count it got, writes its handle to standard
//                                output and runs until standard input closes
//   bench_host_ipc_peer echo     writes back every byte read from standard input, a
//                                socket, until it closes
#include <xeport/processmsg.h>
#include <xeport/threadid.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_COPYDATA) return (LRESULT)((const COPYDATASTRUCT*)l)->cbData;
    return DefWindowProcW(h, msg, w, l);
}

int Window() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"XeBenchPeer";
    RegisterClassExW(&wc);
    HWND w = CreateWindowExW(0, u"XeBenchPeer", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (!w || !xeport::ExposeWindow(w, {WM_COPYDATA})) return 2;
    const std::string handle = std::to_string((DWORD)(uintptr_t)w) + "\n";
    if (write(1, handle.data(), handle.size()) != (ssize_t)handle.size()) return 3;
    const DWORD main = GetCurrentThreadId();
    std::thread([main] {
        char c;
        while (read(0, &c, 1) > 0) {
        }
        PostThreadMessageW(main, WM_QUIT, 0, 0);
    }).detach();
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    return 0;
}

int Echo() {
    char buf[65536];
    for (;;) {
        const ssize_t n = read(0, buf, sizeof buf);
        if (n <= 0) return 0;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(0, buf + done, (size_t)(n - done));
            if (w <= 0) return 1;
            done += w;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    setenv("KESTROVA_DISPLAY", "headless", 1);
    if (argc == 2 && std::strcmp(argv[1], "window") == 0) return Window();
    if (argc == 2 && std::strcmp(argv[1], "echo") == 0) return Echo();
    return 1;
}
