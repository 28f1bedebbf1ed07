// Xe_ImageCompWin32: the window object of the image. It holds the decoded picture and
// draws the image: border, background, the image-list bitmap or the picture by the
// fill type, and the text. A static image has no window of its own: the form asks the
// component to draw into its device context, and an animation paints into the form's
// window. A non-static image is a child window of its own class that paints itself,
// keeps the form's focus bookkeeping and turns mouse and key messages into events.
// Once its window exists the object deletes itself after the window's final message;
// the image clears its pointer (Orphan) before the window goes.
#pragma once

#include <xeport/atlwin.h>
#include <xeport/sysparams.h>
#include <xeport/windef.h>

#include "components/XeImage/CPictureEx.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XeComCtl/Xe_ComWindow.h"
#include "XeClassLib/Xe_Variant.h"

class Xe_Image;

class Xe_ImageCompWin32 : public ATL::CWindowImpl<Xe_ImageCompWin32>,
                          public Xe_ComWndHandlers<Xe_ImageCompWin32> {
public:
    static constexpr const WCHAR* kClassName = u"XeImageWindow";
    DECLARE_WND_CLASS_EX(kClassName, CS_DBLCLKS, COLOR_WINDOW)

    explicit Xe_ImageCompWin32(Xe_Image* image);
    ~Xe_ImageCompWin32() override;
    Xe_ImageCompWin32(const Xe_ImageCompWin32&) = delete;
    Xe_ImageCompWin32& operator=(const Xe_ImageCompWin32&) = delete;

    // The window handle, null for a static image (the picture then paints into the
    // parent window).
    HWND Create(const RECT& rect, HWND parent, UINT controlId);
    HWND CreateControl(const RECT& rect, HWND parent, UINT controlId) {
        return Create(rect, parent, controlId);
    }
    void GetCreateStyle(DWORD& style, DWORD& exStyle) const;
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
    void SetCursorName(const Xe_WString& name);
    void SetTransparent(int on);
    void OnMoveWindow(const RECT& rect);
    // The region of the bitmap's pixels of the colour, the bitmap stretched to
    // width x height; null on failure.
    HRGN CreateColorRegion(HBITMAP bitmap, COLORREF colour, int width, int height);
    CPictureEx& Picture() { return m_picture; }
    HWND Handle() const { return m_hWnd; }

    void Orphan() { m_pImage = nullptr; }
    Xe_Component* SharedComponent() const;

    BEGIN_MSG_MAP(Xe_ImageCompWin32)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnSharedMouseMove)
    MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_NCPAINT, OnNcPaintNothing)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrintClient)
    MESSAGE_HANDLER(WM_MBUTTONDOWN, OnMButton)
    MESSAGE_HANDLER(WM_MBUTTONUP, OnMButton)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButton)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnRButton)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnSharedMouseLeave)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCodeAllKeys)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_SYSKEYDOWN, OnSysKeyDown)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetFont(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnEraseBkgnd(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnPrintClient(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMButton(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnRButton(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSetCursor(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
        return KeyDown(message, wParam, lParam, handled, false);
    }
    LRESULT OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
        return SysKeyDown(message, wParam, lParam, handled, true);
    }

protected:
    void OnFinalMessage(HWND) override;

private:
    // The background of erasing and printing: the form's colour, or the image's
    // disabled one.
    COLORREF Background() const;
    // OnMouseDown or OnMouseUp with the button number as a text and the point.
    void FireButton(int eventId, const WCHAR* button, LPARAM lParam);

    // The see-through region of the list bitmap, with what it was made from.
    void DropRegion();

    Xe_Image* m_pImage;
    HCURSOR m_hCursor = nullptr;
    HRGN m_hRegion = nullptr;
    HBITMAP m_hRegionBitmap = nullptr;
    int m_nRegionWidth = 0;
    int m_nRegionHeight = 0;
    CPictureEx m_picture;
};
