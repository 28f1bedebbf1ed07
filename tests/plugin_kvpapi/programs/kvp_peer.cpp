// The other process of the extension module's multi-process tests:
//   kvp_peer onlyone <key> <report> [<release>]
//       EnableOnlyOne(key), its result written to report; then, with a release
//       file named, waits until it exists (30 s at most) before it ends.
//   kvp_peer receive <ready> <report>
//       a top-level window exposed for WM_COPYDATA; its handle written to ready; the
//       first copy-data block it gets written to report as "<data word> <size> <hex>"
//       (30 s at most).
//   kvp_peer hung <ready> <release>
//       the same window, whose thread then handles no message until the release
//       file exists (30 s at most).
#include <xeport/processmsg.h>
#include <xeport/user.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "plugins/XeKvpApi/XeKvpExtApi.h"
#include "kvp_windows.h"
#include "XeClassLib/Xe_Variant.h"
#include "xe_peer.h"

namespace {

std::string g_report;

LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COPYDATA) {
        if (!g_report.empty()) XeWriteFileWhole(g_report, KvpCopyDataText((const COPYDATASTRUCT*)lParam));
        PostQuitMessage(0);
        return 1;
    }
    if (msg == WM_TIMER) {
        PostQuitMessage(4);
        return 0;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

HWND ExposedWindow(const char* ready) {
    HWND h = KvpTopWindow(u"KvpPeer", Proc);
    if (!h || !xeport::ExposeWindow(h, {WM_COPYDATA})) return nullptr;
    if (!XeWriteFileWhole(ready, std::to_string((unsigned long)(uintptr_t)h))) return nullptr;
    return h;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "onlyone" && (argc == 4 || argc == 5)) {
        XeKvpExtApi api;
        const _EXPR_EXTAPI_INFO* row = api.FindExtApiInfo(Xe_WString(u"EnableOnlyOne"));
        if (!row) return 2;
        Xe_VariantList args;
        args.Add(Xe_Variant(Xe_WString(std::u16string(argv[2], argv[2] + std::char_traits<char>::length(argv[2])).c_str())));
        Xe_Variant result;
        const LONG rc = row->function(nullptr, &args, result);
        const Xe_WString text = result.ToString();
        std::string answer = std::to_string(rc) + " ";
        for (int i = 0; i < text.GetLength(); ++i) answer += (char)((const WCHAR*)text)[i];
        if (!XeWriteFileWhole(argv[3], answer)) return 3;
        if (argc == 5 && !XeWaitForFile(argv[4], 30000)) return 4;
        return 0;
    }
    if (mode == "receive" && argc == 4) {
        g_report = argv[3];
        HWND h = ExposedWindow(argv[2]);
        if (!h) return 2;
        SetTimer(h, 1, 30000, nullptr);
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        DestroyWindow(h);
        return (int)m.wParam;
    }
    if (mode == "hung" && argc == 4) {
        HWND h = ExposedWindow(argv[2]);
        if (!h) return 2;
        const bool released = XeWaitForFile(argv[3], 30000);
        DestroyWindow(h);
        return released ? 0 : 4;
    }
    return 1;
}
