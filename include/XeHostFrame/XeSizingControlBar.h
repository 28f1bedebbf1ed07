// The resizable docking bar of the desktop program: a bar that docks on any side
// of the frame in rows, or floats in a sizing floating frame, with a size pair for
// each of the three states, a gripper band with a close button, and sizing edges.
//
// Geometry. With Border on, the non-client area is a 1-pixel frame plus the four
// edge widths; a docked bar with XButton also has a kCaption-pixel band, at its
// left when docked at the top or bottom and at its top when docked at the left or
// right, whose first kCaption pixels (top, or right end) are the close button and
// the rest the gripper. A floating bar has neither: its floating frame's caption
// and close box stand for them. The sizes include the non-client area.
//
// Rows. The sizing bars of one row share its thickness (the largest of theirs)
// and the row's length, which they fill in proportion to their own lengths after
// the row's other bars took theirs. The edge facing the frame's client area sizes
// the row's thickness (unless FixedSize); the new thickness goes to every sizing
// bar of the row. The far end of a bar followed by another sizing bar moves the
// border between the two.
//
// Notifications. The dock context and the floating frame of the kit tell a
// docking form bar when a drag docked it (12) or floated it (11), when a toggle
// changed it (11), and when a double click on the floating caption docked it again
// (12). A bar closed by its close button or its floating frame's close box is
// hidden and, for a docking form bar, the frame gets 0x406 with the bar.
#pragma once

#include <xeport/mfcdock.h>

#include <vector>

class CSizingControlBar : public CControlBar {
    DECLARE_DYNAMIC(CSizingControlBar)

public:
    static constexpr int kCaption = 12;
    // Bits of m_dwSCBStyle: edges that size whatever the side (none: the edge
    // facing the client area), and the first child sized over the client area.
    static constexpr DWORD kEdgeLeft = 0x01, kEdgeRight = 0x02, kEdgeTop = 0x04, kEdgeBottom = 0x08;
    static constexpr DWORD kEdges = 0x0F;
    static constexpr DWORD kSizeChild = 0x20;

    CSizingControlBar();
    ~CSizingControlBar() override;

    // A child of the frame with the caption; style's CBRS_* bits are the bar's.
    using CWnd::Create;
    virtual BOOL Create(LPCWSTR title, CWnd* parent, UINT id,
                        DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP);
    // Docking with the kit's dock context.
    void EnableDocking(DWORD style);

    SIZE CalcFixedLayout(BOOL stretch, BOOL horz) override;
    SIZE CalcDynamicLayout(int length, DWORD mode) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    BOOL IsHorzDocked() const;
    BOOL IsVertDocked() const;
    // The visible sizing bars of the bar's row, in order (the bar among them).
    std::vector<CSizingControlBar*> RowBars() const;
    // Rows holding sizing bars before the bar's row; sizing bars before it in its
    // row. 0 when not docked.
    int GetRowIndex() const;
    int GetRowPosition() const;
    // The floating frame of the kit holding the bar, or null.
    class CSCBMiniDockFrameWnd* GetFloatingFrame() const;
    // The close button's and the floating close box's action.
    void CloseBar();
    // Where the parts lie, in window coordinates of a window of that size.
    RECT ClientPart(const RECT& window) const;
    RECT CaptionPart(const RECT& window) const; // empty without one
    RECT CloseButtonPart(const RECT& window) const;

    SIZE m_szHorz{200, 100}, m_szVert{100, 200}, m_szFloat{200, 100};
    SIZE m_szMin{16, 16};
    DWORD m_dwSCBStyle = 0;
    // Settings the frame hands over before creation.
    int m_nFixed = 1;
    int m_bXButton = 0;
    int m_nLEdge = 0, m_nTEdge = 0, m_nREdge = 0, m_nBEdge = 0;
    int m_bBorder = 1;
    int m_nIndex = -1, m_nSubIndex = 0;
    int m_bFixedSize = 0;

protected:
    DECLARE_MESSAGE_MAP()

protected:
    LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnNcHitTest(POINT screen);
    void OnNcPaint();
    void OnNcLButtonDown(UINT hit, POINT point);
    void OnNcLButtonUp(UINT hit, POINT point);
    void OnNcLButtonDblClk(UINT hit, POINT point);
    void OnSize(UINT type, int cx, int cy);
    // Follows a sizing edge until the button goes up.
    void TrackSize(UINT hit, POINT point);
    // The visible sizing bar after this one in its row, or null.
    CSizingControlBar* NextInRow() const;
    // Whether the hit is the border toward the next bar of the row.
    BOOL IsRowEdge(UINT hit) const;
    // The gripper band's drawing (the plain kit leaves it empty).
    virtual void DrawGripper(HDC dc, const RECT& caption, const RECT& close);
    BOOL m_bClosePressed = FALSE;
};

// The kit's bar with a drawn gripper and close button.
class CSizingControlBarG : public CSizingControlBar {
    DECLARE_DYNAMIC(CSizingControlBarG)

public:
    CSizingControlBarG();
    ~CSizingControlBarG() override;

protected:
    void DrawGripper(HDC dc, const RECT& caption, const RECT& close) override;
};

class CSCBDockContext : public CDockContext {
public:
    explicit CSCBDockContext(CControlBar* bar) : CDockContext(bar) {}
    void EndDrag() override;
    void ToggleDocking() override;
};

// The kit's floating frame: a sizing border whose size becomes the bar's
// floating size.
class CSCBMiniDockFrameWnd : public CMiniDockFrameWnd {
    DECLARE_DYNCREATE(CSCBMiniDockFrameWnd)

public:
    CSCBMiniDockFrameWnd();
    ~CSCBMiniDockFrameWnd() override;
    DWORD FrameStyle() const override;

protected:
    DECLARE_MESSAGE_MAP()

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    void OnNcLButtonDblClk(UINT hit, POINT point);
};

// Tells a docking form bar its new docking state (11 floated, 12 docked); other
// bars are not told.
void XeNotifyDockState(CControlBar* bar, int code);
