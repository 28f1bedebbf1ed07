// Composition text as a display's input method hands it over (arbitrary UTF-16,
// unpaired surrogates and NULs included, any cursor), read back by the focus
// window through ImmGetCompositionStringW with buffers of every size, committed,
// completed and cancelled: reads stay inside their buffers, the cursor inside the
// text, and nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <xeport/display.h>
#include <xeport/imm.h>
#include <xeport/user.h>
#include <xeport/userinput.h>

namespace {

HWND Window() {
    static HWND w = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"XeFuzzIme";
        RegisterClassW(&wc);
        HWND h = CreateWindowExW(0, u"XeFuzzIme", u"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
        SetFocus(h);
        return h;
    }();
    return w;
}

void Pump() {
    MSG m;
    for (int i = 0; i < 4096 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i)
        DispatchMessageW(&m);
}

void CheckRead(HIMC imc, DWORD index, DWORD bytes) {
    std::vector<uint8_t> buf(bytes + 8, 0xA5);
    const LONG need = ImmGetCompositionStringW(imc, index, nullptr, 0);
    const LONG got = ImmGetCompositionStringW(imc, index, buf.data(), bytes);
    const bool wide = index != GCS_COMPATTR;
    // No room is a question for the size.
    if (!bytes && got != need) std::abort();
    if (bytes && (need < 0 || got < 0 || (DWORD)got > bytes || got > need || (wide && (got & 1))))
        std::abort();
    for (size_t i = bytes; i < buf.size(); ++i)
        if (buf[i] != 0xA5) std::abort(); // wrote past the buffer
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HWND w = Window();
    HIMC imc = ImmGetContext(w);
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t op = data[at];
        const int cursor = (int8_t)data[at + 1];
        size_t n = data[at + 2];
        at += 3;
        n = std::min(n, (size - at) / 2);
        std::u16string text(n, u'\0');
        if (n) std::memcpy(text.data(), data + at, n * 2);
        at += n * 2;
        switch (op % 7) {
        case 0:
            xeport::DisplayComposition(text, cursor);
            break;
        case 1:
            xeport::DisplayCompositionResult(text);
            break;
        case 2:
            ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
            break;
        case 3:
            ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
            break;
        case 4:
            ImmSetCompositionStringW(imc, SCS_SETSTR, text.data(), (DWORD)(n * 2), nullptr, 0);
            break;
        case 5: {
            const LONG c = ImmGetCompositionStringW(imc, GCS_CURSORPOS, nullptr, 0);
            const LONG len = ImmGetCompositionStringW(imc, GCS_COMPSTR, nullptr, 0) / 2;
            if (c < 0 || c > len) std::abort();
            break;
        }
        default:
            CheckRead(imc, GCS_COMPSTR, (DWORD)(cursor & 0x3F));
            CheckRead(imc, GCS_RESULTSTR, (DWORD)(n & 0x3F));
            CheckRead(imc, GCS_COMPATTR, (DWORD)(cursor & 0x1F));
            break;
        }
        Pump();
    }
    ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    Pump();
    ImmReleaseContext(w, imc);
    return 0;
}
