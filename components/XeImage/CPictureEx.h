// The decoded picture of an image: a still OLE picture, or the frames of an animated
// GIF played on an off-screen canvas that is copied into the host window. GIF data is
// cut into its frames by our own block parser; each frame is decoded as a one-frame
// GIF of its own and held as what it is (its rectangle, its palette indexes, its
// colour table and transparent index), and composed onto the canvas when it is shown,
// so an animation costs the memory of its frames rather than frames times screen. The
// animation runs as steps of a timer of the host window, on the thread that owns it,
// one frame per step.
#pragma once

#include <xeport/olectl.h>

#include <cstdint>
#include <memory>
#include <vector>

class Xe_Buffer;
class Xe_Component;

class CPictureEx {
public:
    // Fill types of a still picture.
    enum { FILL_NONE = 0, FILL_STRETCH = 1, FILL_TILE = 2 };

    struct Frame {
        int width = 0, height = 0, left = 0, top = 0;
        int delay = -1;   // hundredths of a second; -1 without a graphic control extension
        int disposal = 0; // 0..7
        int transparent = -1;
        // 0x00RRGGBB; the global table is one list shared by the frames without their own.
        std::shared_ptr<const std::vector<uint32_t>> colours;
        std::vector<BYTE> indexes; // width x height, rows top-down
    };

    // The most bytes of palette indexes the frames of one picture may hold together;
    // data whose frames need more is refused whole (Load answers 0, the thread's last
    // error ERROR_NOT_ENOUGH_MEMORY) rather than played in part.
    static constexpr uint64_t kFrameBytes = (uint64_t)1 << 27;

    // A frame cut out of GIF data: a GIF of its own (header, logical screen and
    // global colour table, the frame's blocks, the trailer).
    struct Cut {
        std::vector<BYTE> gif;
        Frame frame;
    };

    CPictureEx();
    virtual ~CPictureEx();
    CPictureEx(const CPictureEx&) = delete;
    CPictureEx& operator=(const CPictureEx&) = delete;

    // 1 when a picture is ready to paint, else 0 (and the painter is empty).
    int Load(const Xe_Buffer& bytes);
    int Load(const BYTE* data, size_t size);
    int LoadFromMemory(HGLOBAL memory, DWORD size);
    void ReleasePicture();

    // 1 when a still picture was painted. The rectangle becomes the paint rectangle.
    int Draw(HDC dc, int fillType, int left, int top, int right, int bottom);
    // Copies the canvas (or the still picture) to the paint rectangle of dc.
    void DrawCanvas(HDC dc);
    void StopAnimation();
    int IsPlaying() const { return m_playing; }

    void SetBkColor(COLORREF color);
    // In still mode an animated GIF draws its first frame into the DC it is given and
    // starts no timer (a grid cell repaints its pictures itself).
    void SetStill(int still) { m_stillMode = still; }
    int IsStill() const { return m_stillMode; }
    COLORREF GetBkColor() const { return m_background; }
    void SetPaintRect(const RECT& rect) { m_paint = rect; }
    const RECT& GetPaintRect() const { return m_paint; }
    void SetHostWindow(HWND host, int ownWindow) {
        m_host = host;
        m_ownWindow = ownWindow;
    }
    void SetOwner(Xe_Component* owner) { m_owner = owner; }

    void ResetFinished() { m_finished = 0; }
    int IsFinished() const { return m_finished; }
    int IsInitialised() const { return m_initialised; }
    void SetRepeatCount(int count) { m_repeat = count; }
    int GetRepeatCount() const { return m_repeat; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int IsGif() const { return m_gif; }
    int GetCurrentFrame() const { return m_current; }
    const std::vector<Frame>& GetFrames() const { return m_frames; }
    HDC GetCanvas() const { return m_canvas; }
    // Milliseconds a frame of that delay stays on screen.
    static UINT FrameMilliseconds(int delay) { return delay >= 5 ? (UINT)delay * 10 : 100; }

    // The block parser over size bytes of GIF data; also used by tests and the fuzz
    // target. Sizes are -1 for a block not recognised or one whose fixed part or
    // sub-blocks pass the end.
    class Parser {
    public:
        enum Kind { NONE, PLAIN_TEXT, CONTROL, COMMENT, APPLICATION, IMAGE, TRAILER };
        Parser(const BYTE* data, size_t size) : m_data(data), m_size(size) {}
        // After the header, logical screen descriptor and global colour table; false
        // when the data is shorter than those.
        bool Start();
        int TableSize() const { return m_table; }
        size_t Offset() const { return m_at; }
        Kind KindAt(size_t at) const;
        long BlockSize(size_t at) const;
        bool SkipBlock();
        bool SkipFrame();
        bool ExtractFrame(Cut& out);
        // The last repeat count an application extension gave, -1 when none.
        int Repeat() const { return m_repeatFound; }
        int Width() const;
        int Height() const;
        // The global table's entry at the background index, or -1.
        long Background() const;

    private:
        long Chain(size_t at) const;
        long Size(Kind kind, size_t at);
        bool Lead(Kind& kind);
        const BYTE* m_data;
        size_t m_size;
        size_t m_at = 0;
        int m_table = 0;
        int m_repeatFound = -1;
    };

    static bool IsGifData(const BYTE* data, size_t size);

    // One step of the animation without showing it or waiting: the current frame is
    // disposed of and the next one (the first after the last) composed onto the
    // canvas. True when it was composed; false without a canvas or when the last pass
    // ended the animation.
    bool Advance();

private:
    int MakeCanvas(int width, int height);
    int m_stillMode = 0;
    void FreeCanvas();
    void FreeSaved();
    void RenderFrame(size_t i, HDC dc, bool* ok);
    void Dispose(size_t i);
    void TakeSaved(size_t i);
    void RenderUpTo(HDC dc, int index);
    void DrawStill(HDC dc, int fillType);
    void ShowOnHost();
    void StartAnimation();
    void Step();
    void Arm(UINT ms);
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD);

    int m_bufferLength = 0;
    int m_finished = 0;
    Xe_Component* m_owner = nullptr;
    HWND m_host = nullptr;
    int m_ownWindow = 0;
    RECT m_paint{};
    int m_width = 0, m_height = 0;
    COLORREF m_background = 0xFFFFFF;
    int m_current = 0;
    int m_gif = 0;
    int m_playing = 0;
    int m_repeat = 1;
    int m_passes = 0; // the running animation's own count
    int m_initialised = 0;
    HDC m_canvas = nullptr;
    HBITMAP m_canvasBitmap = nullptr;
    uint32_t* m_canvasBits = nullptr; // top-down, m_width x m_height
    HGDIOBJ m_canvasOld = nullptr;
    HDC m_saved = nullptr;
    HBITMAP m_savedBitmap = nullptr;
    HGDIOBJ m_savedOld = nullptr;
    UINT_PTR m_timer = 0;
    HWND m_timerWindow = nullptr;
    IPicture* m_still = nullptr;
    std::vector<Frame> m_frames;
};
