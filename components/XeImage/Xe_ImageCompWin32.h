// Xe_ImageCompWin32: the window object of the image. It holds the decoded picture and
// draws the image: border, background, the image-list bitmap or the picture by the
// fill type, and the text. A static image has no window of its own: the form asks the
// component to draw into its device context, and an animation paints into the form's
// window.
#pragma once

#include <xeport/windef.h>

#include "CPictureEx.h"
#include "Xe_Buffer.h"
#include "Xe_Variant.h"

class Xe_Image;

class Xe_ImageCompWin32 {
public:
    explicit Xe_ImageCompWin32(Xe_Image* image);
    ~Xe_ImageCompWin32();
    Xe_ImageCompWin32(const Xe_ImageCompWin32&) = delete;
    Xe_ImageCompWin32& operator=(const Xe_ImageCompWin32&) = delete;

    // The window handle, null for a static image (the picture then paints into the
    // parent window).
    HWND Create(const RECT& rect, HWND parent, UINT controlId);
    // The whole image into dc, whose origin is (x, y) in form coordinates.
    LONG Draw(HDC dc, int x, int y);
    void DrawImageText(HDC dc, RECT rect);

    int LoadPicture(const Xe_Buffer& bytes) { return m_picture.Load(bytes); }
    void UnloadPicture();
    void StopAnimation() { m_picture.StopAnimation(); }
    void ResetFinished() { m_picture.ResetFinished(); }
    int IsPictureReady() const { return m_picture.IsInitialised(); }
    void SetPaintRect(const RECT& rect) { m_picture.SetPaintRect(rect); }
    void SetRepeatCount(int count) { m_picture.SetRepeatCount(count); }
    Xe_Variant GetImageSize() const;
    void OnMoveWindow(const RECT& rect) { m_picture.SetPaintRect(rect); }
    CPictureEx& Picture() { return m_picture; }
    HWND Handle() const { return m_hWnd; }

private:
    Xe_Image* m_pImage;
    HWND m_hWnd = nullptr;
    CPictureEx m_picture;
};
