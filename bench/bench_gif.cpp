// Loading an animated GIF of 100 frames of 320 x 240: the picture painter cuts it into
// frames, decodes each through the layer's OLE picture loader and makes its canvas,
// against giflib's DGifSlurp reading the whole file plus compositing every frame onto
// a 32-bit canvas of the logical screen (the peer). The goal is within 2x of the peer.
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

void BM_PictureLoad(benchmark::State& state) {
    const std::vector<BYTE>& file = File();
    for (auto _ : state) {
        CPictureEx picture;
        picture.SetHostWindow(Host(), 1);
        if (!picture.Load(file.data(), file.size()) || picture.GetFrames().size() != kFrames)
            state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(picture.GetCanvas());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_PictureLoad)->Unit(benchmark::kMillisecond);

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

void BM_GiflibSlurpAndComposite(benchmark::State& state) {
    const std::vector<BYTE>& file = File();
    for (auto _ : state) {
        // Fresh memory each time, as every load of a picture has.
        std::vector<uint32_t> canvas((size_t)kWidth * kHeight);
        std::vector<std::vector<uint32_t>> frames(kFrames);
        Reader reader{file.data(), file.size(), 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, Read, &error);
        if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount != kFrames) {
            state.SkipWithError("not read");
            if (gif) DGifCloseFile(gif, &error);
            break;
        }
        std::fill(canvas.begin(), canvas.end(), 0);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            const GifImageDesc& d = image.ImageDesc;
            const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x) {
                    const int px = d.Left + x, py = d.Top + y;
                    if (px >= kWidth || py >= kHeight) continue;
                    const GifColorType& c = map->Colors[image.RasterBits[(size_t)y * d.Width + x]];
                    canvas[(size_t)py * kWidth + px] =
                        (uint32_t)c.Blue | ((uint32_t)c.Green << 8) | ((uint32_t)c.Red << 16);
                }
            // Every frame kept composited, as the painter keeps every frame decoded.
            frames[(size_t)i] = canvas;
        }
        DGifCloseFile(gif, &error);
        benchmark::DoNotOptimize(frames.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_GiflibSlurpAndComposite)->Unit(benchmark::kMillisecond);

} // namespace
