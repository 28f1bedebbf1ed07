// Bytes on a window or broadcast socket, in pieces of any size: the reader gives
// only frames whose layout holds, each exactly the bytes it took, and once it
// stops on a bad or too large frame it gives nothing more. The first byte chooses
// the size of the pieces, the second the data limit.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <xeport/processmsg.h>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t piece = 1 + data[0] % 64;
    const size_t limit = (size_t)data[1] * 16;
    data += 2;
    size -= 2;
    xeport::ProcessFrameReader reader(limit);
    size_t at = 0, frameStart = 0;
    bool stopped = false;
    while (at < size) {
        const size_t n = piece < size - at ? piece : size - at;
        size_t used = 0;
        const auto r = reader.Feed(data + at, n, &used);
        Check(used <= n);
        if (stopped) Check(used == 0 && (r == xeport::ProcessFrameReader::Bad || r == xeport::ProcessFrameReader::TooLarge));
        at += used;
        if (r == xeport::ProcessFrameReader::Ready) {
            const xeport::ProcessFrame f = reader.Take();
            Check(f.kind == xeport::ProcessFrame::Window || f.kind == xeport::ProcessFrame::Broadcast);
            if (f.kind == xeport::ProcessFrame::Window) {
                Check(f.data.size() <= limit);
                Check(f.data.empty() || f.msg == WM_COPYDATA);
            } else {
                Check(f.msg >= 1 && f.msg <= 255 && f.data.size() == 2 * (size_t)f.msg);
                for (size_t i = 0; i < f.data.size(); i += 2) Check(f.data[i] || f.data[i + 1]);
            }
            // A frame is the bytes it came from, no more and no less.
            const std::vector<uint8_t> again = xeport::EncodeProcessFrame(f);
            Check(again.size() == at - frameStart && std::memcmp(again.data(), data + frameStart, again.size()) == 0);
            frameStart = at;
        } else if (r == xeport::ProcessFrameReader::NeedMore) {
            Check(used == n);
        } else {
            if (stopped) break;
            stopped = true;
            Check(reader.Take().data.empty());
        }
    }
    return 0;
}
