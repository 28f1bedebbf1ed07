// Xe_SignWin32: the window of the signature pad, a plain child window of the class
// library. It keeps the picture in a one-bit canvas whose two colours are the pad's
// stroke and background colours (bit 0 a stroke pixel, bit 1 background), turns mouse
// drags into strokes drawn into the window and the canvas, paints the canvas through a
// mask over the background image or fill, or the prompt and notice texts, reads and
// writes the pixels as signature data, and fires the pad's focus and right-button
// events.
//
// The canvas follows the component's size: whenever the two differ it is made anew at
// the component's size, the strokes kept from the top left. Signature data of another
// size is kept in a bitmap of its own size, shown from the top left and written back
// in that size. Each window takes its stroke colour when a stroke begins, so pads of
// several user-interface threads stroke in their own colours.
//
// Scripts run from the handlers may destroy the pad: after every event a handler
// checks that its component is still there, and the window object outlives the
// message it is handling.
#pragma once

#include <xeport/mfc.h>

#include <memory>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Sign;
class Xe_SignImage;

class Xe_SignWin32 : public CWnd {
    DECLARE_DYNAMIC(Xe_SignWin32)

public:
    explicit Xe_SignWin32(Xe_Sign* owner);
    ~Xe_SignWin32() override;

    // ---- what the component calls
    // 1 when the window was made.
    int Create(UINT controlId, HWND parent, const RECT& rect);
    using CWnd::Create;
    // The component lets go: the images and bitmaps go at once, the window is
    // destroyed, and the object deletes itself once no message of its own is being
    // handled.
    void Release();
    void ClearCanvas();
    // Appends the signature data of the picture on display.
    void WriteBitmapData(Xe_Buffer& data);
    // Shows signature data (Xe_Sign::IsSignatureData); anything else is ignored.
    void LoadBitmapData(const BYTE* data, size_t size);
    // 1 when the background image was replaced, 0 when the new one cannot be made.
    int LoadBkImage(int kind, const Xe_WString& name);
    // 1 saved, 0 not.
    int SaveBmp(const Xe_WString& path);
    int SaveJpeg(const Xe_WString& path);
    int SaveGif(const Xe_WString& path);
    int HasSignature() const { return m_bHasSignature; }
    int IsLoaded() const { return m_bLoaded; }
    // The colour table is renewed before the canvas is drawn into or painted next.
    void RenewColourTable() { m_bRenewColours = 1; }

    // The pixel bytes of a picture of that size: rows of (width + 7) / 8 bytes rounded
    // up to a multiple of 4.
    static LONG GetBitsSize(int width, int height);

    // What is on display, for tests and the fuzz target: its size and pixel rows.
    int GetCanvasWidth() const;
    int GetCanvasHeight() const;
    const BYTE* GetCanvasBits() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PostNcDestroy() override;

    void OnPaint();
    void OnNcPaint();
    void OnLButtonDown(UINT flags, POINT pt);
    void OnMouseMove(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    void OnCaptureChanged(HWND capture);
    void OnRButtonDown(UINT flags, POINT pt);
    void OnRButtonUp(UINT flags, POINT pt);
    void OnSetFocus(HWND old);
    void OnKillFocus(HWND next);

    DECLARE_MESSAGE_MAP()

private:
    struct Colours {
        COLORREF stroke;
        COLORREF background;
    };
    // The pair of the component's enable state, as RGB.
    Colours CurrentColours() const;
    DWORD GetCreateStyle(DWORD* exStyle) const;
    // A one-bit DIB section of that size in the current colours, all background; null
    // when it cannot be made.
    HBITMAP CreateMonoBitmap(int width, int height, BYTE** bits) const;
    void CreateCanvas();
    // The canvas made anew at the component's size when the two differ (within the
    // settings' largest side), what it held kept from the top left.
    void FitCanvas();
    // The colours of the current enable state into both bitmaps' tables when they
    // are to be renewed.
    void RenewColours();
    // The bitmap on display: the loaded one for data of its own size, else the canvas.
    HBITMAP Picture() const { return m_hLoaded && m_bOwnSizeData ? m_hLoaded : m_hCanvas; }
    // Puts the picture into the canvas context, ready to be drawn into.
    void PrepareCanvas();
    void SelectIntoCanvas(HBITMAP bitmap);
    // The bitmap of loaded data of another size goes.
    void DropLoaded();
    void DrawSegment(POINT from, POINT to);
    static void DrawStroke(HDC dc, int width, POINT from, POINT to, COLORREF colour);
    void DrawPrompt(HDC dc, const Xe_WString& text, HFONT font, RECT rect);
    void ReleaseBkImage();
    // Fires a right-button event with the client point.
    void FireButtonEvent(int eventId, POINT pt);
    // Saves through the imaging kit in the format, gray first when asked.
    int SaveThroughKit(const Xe_WString& path, int format, bool gray);
    // 1 when the component and its form are there and the set-up phase is over.
    int Ready() const;

    Xe_Sign* m_pOwner; // null once the component let go
    int m_bLoaded = 0;
    int m_bOwnSizeData = 0; // loaded data lives in the loaded bitmap
    int m_bDrawing = 0;
    int m_bHasSignature = 0;
    HDC m_hCanvasDC = nullptr;
    POINT m_last{-1, -1};
    COLORREF m_stroke = 0; // taken when a stroke begins
    HBITMAP m_hCanvas = nullptr;
    BYTE* m_pCanvasBits = nullptr;
    int m_nCanvasBitmapWidth = 0;
    int m_nCanvasBitmapHeight = 0;
    HGDIOBJ m_hFirstBitmap = nullptr;
    HBITMAP m_hSelected = nullptr; // in the canvas context
    HBITMAP m_hLoaded = nullptr;
    BYTE* m_pLoadedBits = nullptr;
    int m_nLoadedWidth = 0;
    int m_nLoadedHeight = 0;
    int m_bRenewColours = 0;
    std::unique_ptr<Xe_SignImage> m_pImage;
    HBITMAP m_hBkImage = nullptr;
    int m_nBkImageKind = -1;
    int m_bHasBackground = 0;
    int m_nDepth = 0; // messages being handled, nested
    bool m_bReleased = false;
    bool m_bDeleteLater = false;
};
