// The recording DC and the recording of windows' DCs.
#include <xeport/gditools.h>

#include "port/gdi/gdi.h"

namespace xeport::gdi {
// dc.cpp
void SetRecordedLocked(HWND hwnd, bool on);
} // namespace xeport::gdi

namespace xeport {

using namespace gdi;

HDC CreateRecordingDC(int width, int height) {
    // The DC is made before the mutex is taken; the steps after it use shared GDI state and run
    // under the lock.
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return nullptr;
    Guard g(Mutex());
    DcState* s = Dc(dc);
    // Sizes below 1 are raised to 1, so a call with 0 and -5 still asks for a 1 x 1 bitmap to draw
    // on.
    auto bm = MakeBitmap(width > 0 ? width : 1, height > 0 ? height : 1, 32, true, true);
    if (!s || !bm) return dc;
    HGDIOBJ h = AddObject(bm);
    SelectLocked(s, h);
    s->ownedBitmap = h;
    s->recording = true;
    s->log = std::make_shared<Recorder>();
    return dc;
}

size_t GdiObjectCount() {
    Guard g(Mutex());
    return ObjectCount();
}

void RecordWindowDrawing(HWND hwnd, bool on) {
    Guard g(Mutex());
    SetRecordedLocked(hwnd, on);
}

std::vector<std::string> TakeRecordedCalls(HDC dc) {
    Guard g(Mutex());
    DcState* s = Dc(dc);
    std::vector<std::string> out;
    // The swap hands the lines over and leaves the log empty, so the next call gives only what was
    // recorded since. A DC without a log gives an empty list.
    if (s && s->log) out.swap(s->log->lines);
    return out;
}

std::vector<std::string> TakeRecordedCalls(HWND hwnd) {
    Guard g(Mutex());
    std::vector<std::string> out;
    if (std::shared_ptr<Recorder> r = WindowRecorder(hwnd)) out.swap(r->lines);
    return out;
}

} // namespace xeport
