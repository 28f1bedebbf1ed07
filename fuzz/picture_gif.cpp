// The picture painter's Load over any bytes: the GIF block parser, the cutting of
// frames and the layer's decoders; a picture or 0, never a read past the buffer. When
// the first byte is odd the painter has a host window, so that a canvas is made, the
// picture painted by each fill type and an animation stepped through a few frames.
// When the second bit is set the picture is drawn once in still mode first.
#include <cstdint>
#include <cstdlib>

#include <xeport/clock.h>
#include <xeport/user.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include "components/XeImage/CPictureEx.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

HWND Host() {
    static HWND host = [] {
        xeport::ClockPin(1000000, 1700000000000);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"FuzzPictureHost";
        RegisterClassW(&wc);
        return CreateWindowExW(0, u"FuzzPictureHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 32, 32,
                               nullptr, nullptr, nullptr, nullptr);
    }();
    return host;
}

void Pump() {
    MSG m;
    for (int i = 0; i < 100 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i)
        DispatchMessageW(&m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool hosted = data[0] & 1;
    CPictureEx pic;
    if (hosted) pic.SetHostWindow(Host(), 1);
    const int loaded = pic.Load(data + 1, size - 1);
    Check(loaded == 0 || loaded == 1);
    if (!loaded) {
        Check(!pic.IsInitialised() && pic.GetFrames().empty());
        return 0;
    }
    for (const CPictureEx::Frame& f : pic.GetFrames())
        Check(f.colours != nullptr && f.indexes.size() == (size_t)f.width * (size_t)f.height);
    if (!pic.IsInitialised()) return 0;
    if (data[0] & 2) {
        // As a grid cell draws a picture: the first frame into the context, cut, and
        // never a timer.
        HDC screen = GetDC(Host());
        pic.SetStill(1);
        pic.Draw(screen, 0, 3, 2, 3 + 20, 2 + 9);
        Check(!pic.IsPlaying());
        ReleaseDC(Host(), screen);
        pic.SetStill(0);
    }
    if (!hosted) return 0;
    HDC dc = GetDC(Host());
    for (int fill = 0; fill < 3; ++fill) pic.Draw(dc, fill, 0, 0, 32, 32);
    // Every frame composed once, whatever its delays.
    for (size_t i = 0; i <= pic.GetFrames().size() && i < 64; ++i) pic.Advance();
    for (int step = 0; step < 4 && pic.IsPlaying(); ++step) {
        xeport::ClockAdvance(1000);
        Pump();
    }
    pic.Draw(dc, 0, 0, 0, 32, 32);
    ReleaseDC(Host(), dc);
    return 0;
}
