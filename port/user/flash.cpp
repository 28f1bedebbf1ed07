// FlashWindowEx: a per-window flash state that the display shows.
#include <xeport/clock.h>
#include <xeport/lasterror.h>
#include <xeport/userflash.h>

#include "port/user/state.h"

namespace xeport::ui {

FlashState FlashNowLocked(const Window* w) {
    FlashState f = w->flash;
    // A counted flash (neither timer form) runs out after its flashes; a count of 0
    // flashes nothing.
    if (f.flags != FLASHW_STOP && !(f.flags & FLASHW_TIMER)) {
        const uint64_t length = (uint64_t)f.count * (f.rateMs ? f.rateMs : 1);
        if (ClockTickMs() - w->flashStart >= length) f = FlashState{};
    }
    return f;
}

void EndForegroundFlashLocked(Window* w) {
    if ((w->flash.flags & FLASHW_TIMERNOFG) != FLASHW_TIMERNOFG) return;
    w->flash = FlashState{};
    NoteTopLocked(w);
}

} // namespace xeport::ui

using namespace xeport::ui;

BOOL FlashWindowEx(PFLASHWINFO info) {
    if (!info || info->cbSize != sizeof(FLASHWINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Read before the lock: the blink time takes it itself.
    const DWORD rate = info->dwTimeout ? info->dwTimeout : (DWORD)GetCaretBlinkTime();
    Lock lock(S().mu);
    Window* w = WinOrError(info->hwnd);
    if (!w) return FALSE;
    const bool was = FlashNowLocked(w).flags != FLASHW_STOP;
    if (info->dwFlags == FLASHW_STOP) {
        w->flash = xeport::FlashState{};
    } else {
        w->flash = xeport::FlashState{info->dwFlags, info->uCount, rate};
        w->flashStart = xeport::ClockTickMs();
        ++w->flashSerial;
    }
    NoteTopLocked(w);
    return was ? TRUE : FALSE;
}

bool xeport::GetFlashState(HWND hwnd, FlashState* state) {
    Lock lock(S().mu);
    const Window* w = Win(hwnd);
    if (state) *state = w ? FlashNowLocked(w) : FlashState{};
    return w != nullptr;
}
