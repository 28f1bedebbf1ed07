// The picture painter: GIF data cut into frames by its block parser (damaged and cut
// data included), still pictures by fill type, and animations stepped on the layer's
// clock in a window of their own, with delays, passes, disposal and transparency.
#include <gtest/gtest.h>

#include <xeport/clock.h>
#include <xeport/lasterror.h>
#include <xeport/user.h>
#include <xeport/userdraw.h>

#include "components/XeImage/CPictureEx.h"
#include "picture_fixtures.h"

using picturetest::GifBuilder;
using picturetest::kColours;

namespace {

using Bytes = std::vector<BYTE>;

TEST(PictureParser, BlockSizesAndFixedPartsPastTheEnd) {
    GifBuilder g(8, 4);
    g.Repeat(7).Comment("hi").Control(10).Image(0, 0, 4, 4, 1);
    Bytes all = g.Done();
    CPictureEx::Parser p(all.data(), all.size());
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(p.TableSize(), 12);
    EXPECT_EQ(p.Width(), 8);
    EXPECT_EQ(p.Height(), 4);
    EXPECT_EQ(p.Background(), (long)kColours[3]);
    size_t at = p.Offset();
    EXPECT_EQ(p.KindAt(at), CPictureEx::Parser::APPLICATION);
    EXPECT_EQ(p.BlockSize(at), 19);
    at += 19;
    EXPECT_EQ(p.KindAt(at), CPictureEx::Parser::COMMENT);
    EXPECT_EQ(p.BlockSize(at), 2 + 1 + 2 + 1);
    at += 6;
    EXPECT_EQ(p.KindAt(at), CPictureEx::Parser::CONTROL);
    EXPECT_EQ(p.BlockSize(at), 8);
    at += 8;
    EXPECT_EQ(p.KindAt(at), CPictureEx::Parser::IMAGE);
    const long image = p.BlockSize(at);
    EXPECT_GT(image, 11);
    EXPECT_EQ(p.KindAt(at + (size_t)image), CPictureEx::Parser::TRAILER);
    EXPECT_EQ(at + (size_t)image + 1, all.size());

    // Every block cut anywhere inside is not recognised as a whole; the sizes never
    // look past the cut.
    for (size_t cut = p.Offset(); cut < all.size() - 1; ++cut) {
        Bytes part(all.begin(), all.begin() + (long)cut);
        CPictureEx::Parser q(part.data(), part.size());
        ASSERT_TRUE(q.Start());
        EXPECT_FALSE(q.SkipFrame()) << "cut at " << cut;
    }
    Bytes unknown = {0x21, 0x02, 0};
    CPictureEx::Parser u(unknown.data(), unknown.size());
    EXPECT_EQ(u.KindAt(0), CPictureEx::Parser::NONE);
    EXPECT_EQ(u.BlockSize(0), -1);
}

TEST(PictureLoad, DataShorterThanItsScreenOrTableIsNoPicture) {
    Bytes full = picturetest::ThreeFrames();
    for (size_t n : {0, 6, 12, 13, 24}) {
        CPictureEx pic;
        Bytes part(full.begin(), full.begin() + (long)n);
        EXPECT_EQ(pic.Load(part.data(), part.size()), 0) << n;
        EXPECT_TRUE(pic.GetFrames().empty());
        EXPECT_FALSE(pic.IsInitialised());
    }
    // A trailer first, an unknown block first.
    for (BYTE first : {0x3B, 0x99}) {
        GifBuilder g(4, 4);
        g.bytes.push_back(first);
        Bytes b = g.Done();
        CPictureEx pic;
        EXPECT_EQ(pic.Load(b.data(), b.size()), 0);
    }
}

TEST(PictureLoad, FramesCarryTheirPlaceDelayAndDisposal) {
    GifBuilder g(8, 6);
    g.Repeat(3).Control(0, 2).Image(0, 0, 4, 4, 0);
    // Application and comment extensions between the control and the descriptor.
    g.Control(100, 3).Repeat(3).Comment("x").Image(4, 2, 4, 4, 1);
    g.Image(1, 1, 2, 2, 2); // without graphic control
    Bytes b = g.Done();
    CPictureEx pic;
    ASSERT_EQ(pic.Load(b.data(), b.size()), 1);
    ASSERT_EQ(pic.GetFrames().size(), 3u);
    struct Want {
        int left, top, width, height, delay, disposal;
    } want[] = {{0, 0, 4, 4, 0, 2}, {4, 2, 4, 4, 100, 3}, {1, 1, 2, 2, -1, 0}};
    for (size_t i = 0; i < 3; ++i) {
        const CPictureEx::Frame& f = pic.GetFrames()[i];
        EXPECT_EQ(f.left, want[i].left) << i;
        EXPECT_EQ(f.top, want[i].top) << i;
        EXPECT_EQ(f.width, want[i].width) << i;
        EXPECT_EQ(f.height, want[i].height) << i;
        EXPECT_EQ(f.delay, want[i].delay) << i;
        EXPECT_EQ(f.disposal, want[i].disposal) << i;
        // Held as what it is: its own pixels as indexes, the global table's colours.
        EXPECT_EQ(f.indexes.size(), (size_t)(want[i].width * want[i].height)) << i;
        ASSERT_NE(f.colours, nullptr);
        EXPECT_EQ(f.colours->size(), 4u);
        EXPECT_EQ(f.colours, pic.GetFrames()[0].colours);
    }
    EXPECT_EQ(pic.GetRepeatCount(), 3);
    EXPECT_EQ(pic.GetWidth(), 8);
    EXPECT_EQ(pic.GetHeight(), 6);
    // Without a host window there is no canvas: nothing to paint yet.
    EXPECT_FALSE(pic.IsInitialised());
    pic.ReleasePicture();
    EXPECT_EQ(pic.GetRepeatCount(), 1);
    EXPECT_EQ(pic.GetBkColor(), 0xFFFFFFu);
}

TEST(PictureLoad, CutInsideALaterFrameKeepsTheWholeFramesBefore) {
    Bytes b = picturetest::ThreeFrames();
    GifBuilder head(8, 4);
    Bytes two = head.Control(10).Image(0, 0, 4, 4, 0).Control(10).Image(4, 0, 4, 4, 1).bytes;
    // Into the third frame's image data.
    Bytes cut(b.begin(), b.begin() + (long)two.size() + 8 + 14);
    CPictureEx pic;
    ASSERT_EQ(pic.Load(cut.data(), cut.size()), 1);
    EXPECT_EQ(pic.GetFrames().size(), 2u);
    // Cut inside the second: one whole frame, a still picture.
    Bytes one(b.begin(), b.begin() + (long)two.size() - 5);
    ASSERT_EQ(pic.Load(one.data(), one.size()), 1);
    EXPECT_TRUE(pic.GetFrames().empty());
    EXPECT_TRUE(pic.IsInitialised());
}

TEST(PictureLoad, OnlyExactGifHeadersAreCutIntoFrames) {
    struct Case {
        const char* version;
        bool frames;
    } cases[] = {{"GIF89a", true}, {"GIF87a", true}, {"GIF88a", false}, {"gif89a", false}};
    for (const Case& c : cases) {
        GifBuilder g(8, 4, c.version);
        g.Control(10).Image(0, 0, 4, 4, 0).Control(10).Image(4, 0, 4, 4, 1);
        Bytes b = g.Done();
        CPictureEx pic;
        pic.Load(b.data(), b.size());
        EXPECT_EQ(pic.IsGif() != 0, c.frames) << c.version;
        EXPECT_EQ(pic.GetFrames().size(), c.frames ? 2u : 0u) << c.version;
    }
    // Not a picture at all.
    Bytes junk = {'B', 'M', 1, 2, 3};
    CPictureEx pic;
    EXPECT_EQ(pic.Load(junk.data(), junk.size()), 0);
}

TEST(PictureLoad, LongAnimationsLoadEveryFrameAsTheFrameItIs) {
    // A thousand small frames on a large screen: each holds its own rectangle only,
    // so all of them load, however many screens they would fill.
    GifBuilder g(1024, 768);
    const int kFrames = 1000;
    for (int i = 0; i < kFrames; ++i) g.Control(4).Image((i * 7) % 960, (i * 3) % 704, 64, 64, i % 4);
    Bytes b = g.Done();
    CPictureEx pic;
    ASSERT_EQ(pic.Load(b.data(), b.size()), 1);
    ASSERT_EQ(pic.GetFrames().size(), (size_t)kFrames);
    size_t held = 0;
    for (const CPictureEx::Frame& f : pic.GetFrames()) held += f.indexes.size();
    EXPECT_EQ(held, (size_t)kFrames * 64 * 64);
    EXPECT_EQ(pic.GetFrames()[999].indexes[0], 999 % 4);

    // Tiny frames on a huge screen cost their own size.
    GifBuilder huge(4096, 4096);
    for (int i = 0; i < 12; ++i) huge.Control(10).Image(0, 0, 1, 1, 0);
    b = huge.Done();
    ASSERT_EQ(pic.Load(b.data(), b.size()), 1);
    EXPECT_EQ(pic.GetFrames().size(), 12u);
}

TEST(PictureLoad, FramesDeclaringMoreThanTheBoundRefuseTheWholePicture) {
    // Frames whose descriptors claim 4096 x 4096 each: past the bound by the ninth,
    // which ends the load with a code instead of playing the frames before it.
    GifBuilder g(64, 64);
    for (int i = 0; i < 9; ++i) {
        g.Control(10);
        const size_t at = g.bytes.size();
        g.Image(0, 0, 1, 1, 0);
        for (size_t field : {5, 7}) {
            g.bytes[at + field] = 0x00;
            g.bytes[at + field + 1] = 0x10;
        }
    }
    Bytes b = g.Done();
    CPictureEx pic;
    SetLastError(0);
    EXPECT_EQ(pic.Load(b.data(), b.size()), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_TRUE(pic.GetFrames().empty());
    EXPECT_FALSE(pic.IsInitialised());
    EXPECT_EQ(9 * 4096ull * 4096ull > CPictureEx::kFrameBytes, true);
    EXPECT_LE(8 * 4096ull * 4096ull, CPictureEx::kFrameBytes);
}

// ---- painting into windows

struct Canvas {
    explicit Canvas(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        HBRUSH gray = CreateSolidBrush(0x808080);
        FillRect(dc, &all, gray);
        DeleteObject(gray);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

class HostWindow : public testing::Test {
protected:
    void SetUp() override {
        xeport::ClockPin(1000000, 1700000000000);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"PictureHost";
        RegisterClassW(&wc);
        host = CreateWindowExW(0, u"PictureHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64,
                               nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override {
        pic.ReleasePicture();
        DestroyWindow(host);
        xeport::ClockUnpin();
    }
    void Pump() {
        MSG m;
        for (int i = 0; i < 1000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i)
            DispatchMessageW(&m);
    }
    void Advance(int ms) {
        xeport::ClockAdvance(ms);
        Pump();
    }
    void Load(const Bytes& b) {
        pic.SetHostWindow(host, 1);
        ASSERT_EQ(pic.Load(b.data(), b.size()), 1);
        ASSERT_TRUE(pic.IsInitialised());
    }
    void Start() {
        Canvas screen(64, 64);
        EXPECT_EQ(pic.Draw(screen.dc, CPictureEx::FILL_NONE, 0, 0, 8, 4), 0);
        ASSERT_TRUE(pic.IsPlaying());
    }
    COLORREF CanvasAt(int x, int y) { return GetPixel(pic.GetCanvas(), x, y) & 0xFFFFFF; }
    HWND host = nullptr;
    CPictureEx pic;
};

TEST_F(HostWindow, FramesStayForTheirDelays) {
    struct Case {
        int delay;
        int ms;
    } cases[] = {{0, 100}, {4, 100}, {5, 50}, {10, 100}, {100, 1000}};
    for (const Case& c : cases) {
        Load(picturetest::ThreeFrames(c.delay, 0));
        Start();
        EXPECT_EQ(pic.GetCurrentFrame(), 0);
        Advance(c.ms - 1);
        EXPECT_EQ(pic.GetCurrentFrame(), 0) << c.delay;
        Advance(1);
        EXPECT_EQ(pic.GetCurrentFrame(), 1) << c.delay;
    }
    // A frame without graphic control stays 100 ms.
    GifBuilder g(8, 4);
    Load(g.Image(0, 0, 4, 4, 0).Image(4, 0, 4, 4, 1).Done());
    Start();
    Advance(99);
    EXPECT_EQ(pic.GetCurrentFrame(), 0);
    Advance(1);
    EXPECT_EQ(pic.GetCurrentFrame(), 1);
}

TEST_F(HostWindow, RepeatCountsGivePasses) {
    struct Case {
        int repeat;
        int passes; // -1: still playing after ten
    } cases[] = {{1, 1}, {3, 3}, {0, -1}};
    for (const Case& c : cases) {
        Load(picturetest::ThreeFrames(10, c.repeat));
        EXPECT_EQ(pic.GetRepeatCount(), c.repeat);
        Start();
        int steps = 0;
        while (pic.IsPlaying() && steps < 30) {
            Advance(100);
            ++steps;
        }
        if (c.passes < 0) {
            EXPECT_TRUE(pic.IsPlaying());
            EXPECT_FALSE(pic.IsFinished());
        } else {
            EXPECT_EQ(steps, 3 * c.passes) << c.repeat;
            EXPECT_TRUE(pic.IsFinished());
            EXPECT_EQ(pic.GetCurrentFrame(), 0);
            // A repaint shows the first frame, red at the top-left.
            Canvas screen(64, 64);
            pic.Draw(screen.dc, CPictureEx::FILL_NONE, 0, 0, 8, 4);
            EXPECT_EQ(screen.At(1, 1), kColours[0]);
            EXPECT_FALSE(pic.IsPlaying());
        }
    }
}

TEST_F(HostWindow, StopEndsAtOnceAndWithoutAnimationOnlyMarksFinished) {
    CPictureEx idle;
    idle.StopAnimation();
    EXPECT_TRUE(idle.IsFinished());
    EXPECT_FALSE(idle.IsPlaying());
    EXPECT_FALSE(idle.IsInitialised());

    Load(picturetest::ThreeFrames(10, 0));
    Start();
    Advance(100);
    pic.StopAnimation();
    EXPECT_FALSE(pic.IsPlaying());
    const int at = pic.GetCurrentFrame();
    Advance(500);
    EXPECT_EQ(pic.GetCurrentFrame(), at);
    // Cleared, the next paint starts again from where it stopped.
    pic.ResetFinished();
    Start();
    EXPECT_EQ(pic.GetCurrentFrame(), at);
}

TEST_F(HostWindow, DisposalRestoresTheCanvas) {
    // Frame 1 covers the left half, frame 2 (disposal d) the right half, frame 3 one
    // pixel; after frame 2 is disposed of, the right half shows what d leaves.
    struct Case {
        int disposal;
        bool restored; // the pixels under frame 2 are those before it
        bool background;
    } cases[] = {{1, false, false}, {2, false, true}, {3, true, false}};
    for (const Case& c : cases) {
        GifBuilder g(8, 4);
        g.Control(10).Image(0, 0, 8, 4, 0);
        g.Control(10, c.disposal).Image(4, 0, 4, 4, 1);
        g.Control(10).Image(0, 0, 1, 1, 2);
        Load(g.Done());
        Start();
        Advance(100);
        EXPECT_EQ(CanvasAt(5, 1), kColours[1]) << c.disposal;
        Advance(100);
        const COLORREF after = CanvasAt(5, 1);
        const COLORREF want =
            c.restored ? kColours[0] : c.background ? pic.GetBkColor() : kColours[1];
        EXPECT_EQ(after, want) << c.disposal;
        EXPECT_EQ(CanvasAt(0, 0), kColours[2]);
    }
}

TEST_F(HostWindow, TransparentPixelsShowWhatLiesBehind) {
    GifBuilder g(8, 4);
    // Index 3 transparent in the second frame's left column.
    Bytes second(16, 1);
    for (int y = 0; y < 4; ++y) second[(size_t)y * 4] = 3;
    g.Control(10, 2).Image(0, 0, 8, 4, 0);
    g.Control(10, 0, 3).Image(0, 0, 4, 4, 0, second);
    Load(g.Done());
    Start();
    // Frame 1 disposed to the background; frame 2's column 0 leaves it.
    Advance(100);
    EXPECT_EQ(CanvasAt(0, 2), pic.GetBkColor());
    EXPECT_EQ(CanvasAt(1, 2), kColours[1]);
}

TEST_F(HostWindow, StillPicturesByFillType) {
    // One 16 × 16 frame: a still picture, no animation.
    GifBuilder g(16, 16);
    Bytes px(256, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) px[(size_t)y * 16 + x] = (BYTE)((x >= 8) + 2 * (y >= 8));
    Bytes b = g.Control(10).Image(0, 0, 16, 16, 0, px).Done();
    Load(b);
    EXPECT_TRUE(pic.GetFrames().empty());
    EXPECT_EQ(pic.GetWidth(), 16);
    Xe_Component* owner = reinterpret_cast<Xe_Component*>(this); // only tested for null
    struct Case {
        int fill;
        bool owner;
        POINT p;
        COLORREF want;
    } cases[] = {
        {CPictureEx::FILL_NONE, false, {3, 3}, kColours[0]},
        {CPictureEx::FILL_NONE, false, {20, 3}, 0x808080},   // cut at the picture
        {CPictureEx::FILL_STRETCH, true, {30, 5}, kColours[1]}, // 40 × 20: top right
        {CPictureEx::FILL_STRETCH, false, {3, 3}, 0x808080},
        {CPictureEx::FILL_TILE, true, {16 + 3, 3}, kColours[0]},
        {CPictureEx::FILL_TILE, true, {32 + 3, 16 + 1}, kColours[0]}, // last column, row 2
        {CPictureEx::FILL_TILE, true, {39, 19}, kColours[0]},
        {CPictureEx::FILL_TILE, false, {3, 3}, 0x808080},
    };
    for (const Case& c : cases) {
        Canvas screen(64, 64);
        pic.SetOwner(c.owner ? owner : nullptr);
        EXPECT_EQ(pic.Draw(screen.dc, c.fill, 0, 0, 40, 20), 1);
        EXPECT_EQ(screen.At(c.p.x, c.p.y), c.want) << c.fill << " " << c.p.x << "," << c.p.y;
        // Nothing outside the rectangle.
        EXPECT_EQ(screen.At(41, 21), 0x808080u);
    }
    pic.SetOwner(nullptr);
    EXPECT_FALSE(pic.IsPlaying());
}

} // namespace

TEST_F(HostWindow, StillModeDrawsTheFirstFrameIntoTheContextWithoutATimer) {
    // Three frames of three colours; the grid draws such a picture cut and centred.
    GifBuilder g(8, 4);
    g.Control(10).Image(0, 0, 8, 4, 0);
    g.Control(10).Image(0, 0, 8, 4, 1);
    g.Control(10).Image(0, 0, 8, 4, 2);
    Load(g.Done());
    ASSERT_EQ(pic.GetFrames().size(), 3u);
    pic.SetStill(1);
    Canvas screen(64, 64);
    // Cut to 6 × 3 at (10, 20).
    EXPECT_EQ(pic.Draw(screen.dc, CPictureEx::FILL_NONE, 10, 20, 16, 23), 1);
    EXPECT_FALSE(pic.IsPlaying());
    EXPECT_EQ(screen.At(10, 20), kColours[0]);
    EXPECT_EQ(screen.At(15, 22), kColours[0]);
    EXPECT_EQ(screen.At(16, 22), 0x808080u) << "cut at the rectangle";
    EXPECT_EQ(screen.At(15, 23), 0x808080u);
    // Drawn again: still the first frame, and no timer ever ran.
    Advance(500);
    Canvas again(64, 64);
    EXPECT_EQ(pic.Draw(again.dc, CPictureEx::FILL_NONE, 0, 0, 8, 4), 1);
    EXPECT_EQ(again.At(7, 3), kColours[0]);
    EXPECT_EQ(pic.GetCurrentFrame(), 0);
    EXPECT_FALSE(pic.IsPlaying());
}
