// Xe_SplitWin32: the window of a splitter bar or joint, a child of the form's window.
// It paints the splitter, turns mouse input into the splitter's operations, holds the
// mouse capture during a drag, shows the resize cursor and draws the tracking
// rectangle that shows where a bar lands when MoveOnDrag is off. It takes no keys.
#pragma once

#include <xeport/mfc.h>

class Xe_SplitComp;

class Xe_SplitWin32 : public CWnd {
public:
    explicit Xe_SplitWin32(Xe_SplitComp* owner) : m_pOwner(owner) {}
    ~Xe_SplitWin32() override = default;

    // The class library's default child class, WS_CHILD | WS_CLIPSIBLINGS |
    // WS_CLIPCHILDREN, and WS_DISABLED for a disabled splitter.
    BOOL CreateSplit(const RECT& rect, HWND parent, int controlId, bool disabled);
    // The splitter lets go of its window: the window forgets it, is destroyed and
    // deletes itself once no message of its own is being handled.
    void Release();

    // Inverts the rectangles (form client coordinates) on the display with the
    // every-other-pixel pattern: drawing one twice restores what was there. Either
    // may be null.
    static void InvertTracking(HWND parent, const RECT* first, const RECT* second);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PostNcDestroy() override;

    void OnPaint();
    BOOL OnEraseBkgnd(HDC dc);
    void OnLButtonDblClk(UINT flags, POINT pt);
    void OnLButtonDown(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    void OnMButtonDown(UINT flags, POINT pt);
    void OnMButtonUp(UINT flags, POINT pt);
    void OnMouseMove(UINT flags, POINT pt);
    void OnRButtonDown(UINT flags, POINT pt);
    void OnRButtonUp(UINT flags, POINT pt);
    void OnCaptureChanged(HWND capture);
    BOOL OnSetCursor(HWND hwnd, UINT hitTest, UINT message);
    void OnMouseLeave();

    DECLARE_MESSAGE_MAP()

private:
    // The owner when it takes mouse input now, else null.
    Xe_SplitComp* Input() const;
    static int Keys(UINT flags);
    void PaintBar(HDC dc, const RECT& client);
    void PaintJoint(HDC dc, const RECT& client);

    Xe_SplitComp* m_pOwner; // not owned; null once the splitter let go
    int m_nDepth = 0;       // messages of this window being handled
    bool m_bReleased = false;
    bool m_bDeleteLater = false;
};
