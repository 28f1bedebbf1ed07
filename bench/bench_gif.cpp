// An animated GIF of 100 frames on a 320 x 240 screen. Loading: the picture painter
// cuts it into frames, decodes each into the indexes of its own rectangle and makes
// its canvas; and loading plus showing every frame once, composed onto the canvas as
// the animation does. The peer is giflib's DGifSlurp reading the whole file plus
// compositing every frame onto a 32-bit canvas of the logical screen: once per frame
// (as a player shows them), and keeping a composed copy of every frame (as the
// painter once held its frames). The goal is within 1.5x of the peer.
#include <algorithm>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <xeport/user.h>

#include "components/XeImage/CPictureEx.h"
#include "picture_fixtures.h"

namespace {

constexpr int kWidth = 320, kHeight = 240, kFrames = 100;

// Frames that move a band of colour over the screen, each covering a quarter of it,
// the first the whole screen.
const std::vector<BYTE>& File() {
    static const std::vector<BYTE> file = [] {
        picturetest::GifBuilder g(kWidth, kHeight);
        g.Repeat(0);
        std::vector<BYTE> full((size_t)kWidth * kHeight);
        for (size_t i = 0; i < full.size(); ++i) full[i] = (BYTE)((i / 7) % 4);
        g.Control(10).Image(0, 0, kWidth, kHeight, 0, full);
        const int w = kWidth / 2, h = kHeight / 2;
        std::vector<BYTE> part((size_t)w * h);
        for (int f = 1; f < kFrames; ++f) {
            for (size_t i = 0; i < part.size(); ++i) part[i] = (BYTE)((i / 5 + (size_t)f) % 4);
            g.Control(10, f % 3 == 0 ? 2 : 1)
                .Image((f * 13) % (kWidth - w), (f * 7) % (kHeight - h), w, h, 0, part);
        }
        return g.Done();
    }();
    return file;
}

HWND Host() {
    static HWND host = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"BenchGifHost";
        RegisterClassW(&wc);
        return CreateWindowExW(0, u"BenchGifHost", u"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                               nullptr, nullptr, nullptr);
    }();
    return host;
}

// Argument 0: loading alone; 1: loading and then every frame shown once.
void BM_PictureLoad(benchmark::State& state) {
    const std::vector<BYTE>& file = File();
    const bool show = state.range(0) != 0;
    for (auto _ : state) {
        CPictureEx picture;
        picture.SetHostWindow(Host(), 1);
        if (!picture.Load(file.data(), file.size()) || picture.GetFrames().size() != kFrames)
            state.SkipWithError("not loaded");
        for (int i = 0; show && i < kFrames; ++i) picture.Advance();
        benchmark::DoNotOptimize(picture.GetCanvas());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_PictureLoad)->ArgName("show")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct Reader {
    const BYTE* data;
    size_t size, at;
};

int Read(GifFileType* gif, GifByteType* out, int n) {
    auto* r = static_cast<Reader*>(gif->UserData);
    const size_t take = std::min((size_t)n, r->size - r->at);
    std::memcpy(out, r->data + r->at, take);
    r->at += take;
    return (int)take;
}

// DGifSlurp, then each frame composed onto one canvas in turn, its transparent index
// and disposal applied. Argument 0: once per frame, as a player shows them; 1: a
// composed copy of every frame kept as well, as the painter once held its frames.
void BM_GiflibSlurpAndComposite(benchmark::State& state) {
    const std::vector<BYTE>& file = File();
    const bool keep = state.range(0) != 0;
    for (auto _ : state) {
        // Fresh memory each time, as every load of a picture has.
        std::vector<uint32_t> canvas((size_t)kWidth * kHeight, 0);
        std::vector<std::vector<uint32_t>> frames(keep ? kFrames : 0);
        Reader reader{file.data(), file.size(), 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, Read, &error);
        if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount != kFrames) {
            state.SkipWithError("not read");
            if (gif) DGifCloseFile(gif, &error);
            break;
        }
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            GraphicsControlBlock gcb{};
            DGifSavedExtensionToGCB(gif, i, &gcb);
            const GifImageDesc& d = image.ImageDesc;
            const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
            for (int y = 0; y < d.Height && d.Top + y < kHeight; ++y) {
                const GifByteType* row = image.RasterBits + (size_t)y * d.Width;
                uint32_t* to = canvas.data() + (size_t)(d.Top + y) * kWidth;
                for (int x = 0; x < d.Width && d.Left + x < kWidth; ++x) {
                    if (row[x] == gcb.TransparentColor || row[x] >= map->ColorCount) continue;
                    const GifColorType& c = map->Colors[row[x]];
                    to[d.Left + x] =
                        (uint32_t)c.Blue | ((uint32_t)c.Green << 8) | ((uint32_t)c.Red << 16);
                }
            }
            if (keep) frames[(size_t)i] = canvas;
            benchmark::DoNotOptimize(canvas.data());
            if (gcb.DisposalMode == DISPOSE_BACKGROUND)
                for (int y = d.Top; y < d.Top + d.Height && y < kHeight; ++y)
                    std::fill_n(canvas.data() + (size_t)y * kWidth + d.Left,
                                std::min(d.Width, kWidth - d.Left), 0u);
        }
        DGifCloseFile(gif, &error);
        benchmark::DoNotOptimize(frames.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_GiflibSlurpAndComposite)->ArgName("keep")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
