// The desktop's opener for documents and URLs.
#include <mutex>
#include <thread>

#include <xeport/process.h>
#include <xeport/shellexec.h>

namespace {

std::mutex g_lock;
std::u16string g_opener = u"/usr/bin/xdg-open";

bool IsOpen(LPCWSTR verb) {
    if (!verb || !*verb) return true;
    return std::u16string_view(verb) == u"open";
}

} // namespace

void xeport::SetShellOpener(const std::u16string& path) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_opener = path.empty() ? u"/usr/bin/xdg-open" : path;
}

std::u16string xeport::GetShellOpener() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_opener;
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, int) {
    if (!IsOpen(verb) || !file || !*file) return (HINSTANCE)(UINT_PTR)SE_ERR_NOASSOC;
    const std::u16string opener = xeport::GetShellOpener();
    const LPCWSTR argv[] = {file};
    xeport::ProcessHandle* process = xeport::ProcessStart(opener.c_str(), argv, 1);
    if (!process) return (HINSTANCE)(UINT_PTR)SE_ERR_FNF;
    // The opener hands the target to the desktop and ends; it is collected once it has,
    // never killed.
    std::thread([process] {
        DWORD code = 0;
        while (xeport::ProcessWait(process, 60000, &code) == 1) {
        }
        xeport::ProcessClose(process);
    }).detach();
    return (HINSTANCE)(UINT_PTR)42;
}
