// Dragging bars between the sides of their frame and floating frames.
//
// A bar that may dock (CControlBar::EnableDocking) has a dock context. StartDrag
// follows the mouse in a loop of its own (the bar holds the capture) until the left
// button goes up, Escape or the right button cancels, or the capture is lost.
// While the pointer lies on a dock site the bar may use, or within kDockZone
// pixels inside the frame from that site, the bar would dock there, in the row
// under the pointer; anywhere else it would float with its top-left corner moved
// by the pointer's travel. A press that never travels SM_CXDRAG / SM_CYDRAG pixels
// changes nothing. Sites are tried top, bottom, left, right.
//
// ToggleDocking floats a docked bar where it last floated (at its own place the
// first time) and docks a floating bar where it was last docked (the first side
// it may use the first time).
//
// The floating frame (CMiniDockFrameWnd) is a captioned tool window owned by the
// frame, holding one floating dock site (AFX_IDW_DOCKBAR_FLOAT) sized to the bars
// it holds. Its caption drags the bar; a double click on the caption toggles the
// bar's docking; its close box hides the bars. Once it holds no bar it hides and
// destroys itself from its queue (never from inside a handler of its own).
#pragma once

#include <functional>

#include "xeport/mfcframe.h"

#define AFX_IDW_DOCKBAR_FLOAT 0xE81F

// Rows of the mouse messages a dock site, a bar or a floating frame takes on its
// non-client area: void fn(UINT hitTest, POINT screen).
#define ON_NC_MOUSE_ROW(msg, fn)                                                                   \
    XE_MSG_ROW(msg, 0, 0, 0,                                                                       \
               me_->fn((UINT)wParam_, POINT{(short)LOWORD(lParam_), (short)HIWORD(lParam_)});      \
               return 0;)

// Follows the mouse with the capture on window until the left button goes up:
// moved gets each pointer position (screen), the release's too. FALSE when
// Escape, the right button, a lost capture, the window's end or WM_QUIT (posted
// again) cancelled it. Other messages are dispatched meanwhile, input aside.
XE_PORT_MFC_API BOOL AfxFollowMouse(HWND window, const std::function<void(POINT)>& moved);

class CMiniDockFrameWnd;

class XE_PORT_MFC_API CDockContext {
public:
    static constexpr int kDockZone = 16;

    explicit CDockContext(CControlBar* bar);
    virtual ~CDockContext();

    // Follows the mouse from a press at point (screen).
    virtual void StartDrag(POINT point);
    virtual void ToggleDocking();
    // The end of a drag that travelled: docks or floats the bar where the loop
    // left it.
    virtual void EndDrag();

    // The dock site a pointer at point (screen) would dock the bar on, or 0.
    UINT DockSiteAt(POINT point) const;
    // Docks the bar on the site (0: the last one, else the first allowed) with the
    // hint, or floats it at point, and remembers where.
    void DockAt(UINT siteId, LPCRECT rect);
    void FloatAt(POINT point);

    CControlBar* m_pBar;
    CFrameWnd* m_pDockSite = nullptr;
    BOOL m_bDragging = FALSE;
    // Where the bar was last docked and last floated.
    UINT m_uMRUDockID = 0;
    RECT m_rectMRUDockPos{};
    BOOL m_bHaveDockPos = FALSE;
    POINT m_ptMRUFloatPos{};
    BOOL m_bHaveFloatPos = FALSE;
    // The drag: where it began, the pointer now and what the release would do.
    POINT m_ptStart{};
    POINT m_ptLast{};
    RECT m_rectDragStart{};
    UINT m_uDropSite = 0; // 0: float
    RECT m_rectLast{};    // the dock hint, or the floating frame's place

protected:
    void Move(POINT point);
    void RememberDock();
};

class XE_PORT_MFC_API CMiniDockFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CMiniDockFrameWnd)

public:
    CMiniDockFrameWnd();
    ~CMiniDockFrameWnd() override;

    // A hidden floating frame owned by the frame parent.
    using CWnd::Create;
    virtual BOOL Create(CWnd* parent, DWORD barStyle);
    // Fits the window around its bars (their floating sizes) and lays them out.
    virtual void RecalcLayout(BOOL notify = TRUE);
    // The first bar it holds, or null.
    CControlBar* GetBar() const;
    // The window styles of the frame; a derived frame may add a sizing border.
    virtual DWORD FrameStyle() const;

    CDockBar m_wndDockBar;
    CFrameWnd* m_pDockSite = nullptr;

protected:
    DECLARE_MESSAGE_MAP()

protected:
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    void OnNcLButtonDown(UINT hit, POINT point);
    void OnNcLButtonDblClk(UINT hit, POINT point);
    LRESULT OnCheckEmpty(WPARAM, LPARAM);
    void PostNcDestroy() override;
    friend class CDockBar;
    BOOL m_bEmptyPosted = FALSE;
};
