// WM_COPYDATA blocks of any size and content sent to a form window whose OnCopyData
// is bound: the text handed to the event is the block's units up to the first NUL and
// never more than the block holds, and the byte count is the one given.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <xeport/gditools.h>
#include <xeport/msgbox.h>

#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_MainForm.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeClassLib/Xe_Variant.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

class FuzzGlobal : public Xe_PlatformGlobal {
public:
    FuzzGlobal() { SetInit(0); }
    int IsSystemLogMode() override { return 1; }
    void AddLog(const Xe_WString&, int) override {}
};

class FuzzForm : public Xe_MainForm {
public:
    FuzzForm() {
        SetID(u"main");
        SetComponentStyle(XE_COMSTYLE_CONTAINER);
        SetEventFunction(Xe_WString(u"OnCopyData"), Xe_WString(u"OnCopyData"));
    }
    void Ready() { SetInit(0); }
    LONG FireEvent(XE_SENDMSG& message) override {
        Check(message.pArgs && message.pArgs->Count() == 2);
        text = (*message.pArgs)[0].ToString();
        bytes = (*message.pArgs)[1].ToInteger();
        ++raised;
        return 0;
    }
    using Xe_Container::FireEvent;
    Xe_WString text;
    LONG bytes = -1;
    int raised = 0;
};

struct Stage {
    FuzzGlobal global;
    HWND host = nullptr;
    FuzzForm form;
    Stage() {
        // The fixed face keeps system fonts (and their caches) out of the runs.
        xeport::SetFixedTestFont(true);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"XeFuzzCopyDataHost";
        RegisterClassW(&wc);
        host = CreateWindowExW(0, u"XeFuzzCopyDataHost", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                               0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        form.Init(&global, &global);
        RECT rect{0, 0, 400, 300};
        form.Create(host, rect, 10, 0);
        form.Ready();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Stage* stage = new Stage;
    HWND window = stage->form.GetFormWnd() ? stage->form.GetFormWnd()->GetSafeHwnd() : nullptr;
    Check(window != nullptr);
    if (size == 0) return 0;
    // First byte: bit 0 sends no data pointer, bit 1 a count below the block's size.
    const uint8_t mode = data[0];
    const size_t length = size - 1;
    // The block is exactly as long as the bytes it carries, so reading past it is seen.
    uint8_t* block = length ? static_cast<uint8_t*>(std::malloc(length)) : nullptr;
    if (length) std::memcpy(block, data + 1, length);
    DWORD count = (DWORD)length;
    if ((mode & 2) && length) count = (DWORD)(mode >> 2) % (DWORD)(length + 1);
    COPYDATASTRUCT cds{mode, count, (mode & 1) ? nullptr : block};
    const int before = stage->form.raised;
    SendMessageW(window, WM_COPYDATA, 0, (LPARAM)&cds);
    Check(stage->form.raised == before + 1);
    Check(stage->form.bytes == (LONG)count);
    const int units = stage->form.text.GetLength();
    const DWORD available = cds.lpData ? count / 2 : 0;
    Check(units >= 0 && (DWORD)units <= available);
    if (units) {
        Check(std::memcmp((const WCHAR*)stage->form.text, block, (size_t)units * 2) == 0);
        for (int i = 0; i < units; ++i) Check(((const WCHAR*)stage->form.text)[i] != 0);
    }
    if ((DWORD)units < available) {
        WCHAR next;
        std::memcpy(&next, block + (size_t)units * 2, 2);
        Check(next == 0);
    }
    std::free(block);
    return 0;
}
