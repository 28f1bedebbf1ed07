// The Windows, system and temporary folders (xeport/sysdir.h).
#include "xeport/sysdir.h"

#include <cstdlib>
#include <mutex>

#include "xeport/lasterror.h"
#include "xeport/module.h"
#include "xeport/utf.h"

namespace {

std::mutex g_lock;
std::string g_systemFolder; // empty: the program's folder

// The text before the last slash: "/opt/app/tool" gives "/opt/app" and "/tool" gives "/". A path
// without a slash gives an empty text, which CopyAnswer turns into ERROR_PATH_NOT_FOUND.
std::string ProgramFolder() {
    const std::string p = xeport::ProgramPath();
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : p.substr(0, slash);
}

// Windows' rule for folder answers: the length without the terminator when the
// text fits, else the size the caller needs.
DWORD CopyAnswer(const std::string& folder, LPWSTR buffer, DWORD size) {
    if (folder.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    const std::u16string wide = xeport::Utf8ToUtf16(folder);
    // The terminator counts here: for "/tmp/" a size of 5 returns 6 and leaves the buffer
    // untouched, while a size of 6 copies and returns 5.
    if (!buffer || size < wide.size() + 1) return (DWORD)wide.size() + 1;
    wide.copy(buffer, wide.size());
    buffer[wide.size()] = 0;
    return (DWORD)wide.size();
}

} // namespace

namespace xeport {

std::string SystemFolder() {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (!g_systemFolder.empty()) return g_systemFolder;
    }
    return ProgramFolder();
}

// An empty folder brings back the program's folder; a relative one is refused and the earlier
// setting stays. Trailing slashes are dropped, except for "/" itself.
bool SetSystemFolder(const std::string& folder) {
    if (!folder.empty() && folder[0] != '/') return false;
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    std::lock_guard<std::mutex> lock(g_lock);
    g_systemFolder = f;
    return true;
}

} // namespace xeport

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
    return CopyAnswer(xeport::SystemFolder(), buffer, size);
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
    return CopyAnswer(xeport::SystemFolder(), buffer, size);
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored, as its meaning would change with the working directory.
    std::string folder = tmp && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp");
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The answer ends in exactly one slash: "/var/tmp//" becomes "/var/tmp/".
    if (folder != "/") folder += '/';
    return CopyAnswer(folder, buffer, size);
}
