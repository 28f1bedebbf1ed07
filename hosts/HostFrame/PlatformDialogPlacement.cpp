// The platform dialog's options and where it stands: the frame it adds to a form's
// size, centring on its opener, and the form control fitted to its client area.
#include <xeport/sysparams.h>

#include "XeHostFrame/MainFrame.h"
#include "XeHostFrame/XeHostWindows.h"
#include "hosts/HostFrame/XeWindowOptions.h"

namespace {

// GetFrameAdjust adds this to the window's height and FitControl takes it off the client area, so
// both must use the same value for the control to get the height that was asked for.
constexpr int kStatusHeight = 19;

// Where a window of size starts on one axis: centred in [low, high) and kept inside
// it, else at wanted, or where it is when wanted is -1.
int Place(int centre, int low, int high, int size, int wanted, int current) {
    // -1 is the marker for "no position given", so a window that is not centred keeps its place
    // until an option, a move or an earlier placement has stored one.
    if (!centre) return wanted == -1 ? current : wanted;
    const int at = low + ((high - low) - size) / 2;
    // A window larger than the range keeps its near edge in view: size 1000 in [0, 800) gives 0 +
    // (-200) / 2 = -100, which becomes 0.
    if (at < low) return low;
    return at + size > high ? high - size : at;
}

} // namespace

// Names match without regard to case. Two spellings can lead to one field ("title" and "titlebar",
// "status" and "statusbar"), so the one set last wins.
void Xe_PlatformDialog::SetOption(const Xe_WString& name, const Xe_WString& value) {
    if (name.IsEmpty()) return;
    struct Flag {
        const WCHAR* name;
        int Xe_PlatformDialog::*field;
    };
    static const Flag kFlags[] = {
        {u"title", &Xe_PlatformDialog::m_bTitle},         {u"status", &Xe_PlatformDialog::m_bStatusBar},
        {u"closeflag", &Xe_PlatformDialog::m_bCloseFlag}, {u"border", &Xe_PlatformDialog::m_bBorder},
        {u"autosize", &Xe_PlatformDialog::m_bAutoSize},   {u"resize", &Xe_PlatformDialog::m_bResize},
        {u"session", &Xe_PlatformDialog::m_bSession},     {u"scroll", &Xe_PlatformDialog::m_bScroll},
        {u"titlebar", &Xe_PlatformDialog::m_bTitle},      {u"statusbar", &Xe_PlatformDialog::m_bStatusBar},
        {u"nomove", &Xe_PlatformDialog::m_bNoMove},       {u"restore", &Xe_PlatformDialog::m_bRestore},
    };
    for (const Flag& f : kFlags)
        if (name.CompareNoCase(f.name) == 0) {
            this->*f.field = XeOptionBool(value);
            return;
        }
    if (name.CompareNoCase(u"winlevel") == 0) {
        m_nWinLevel = value.ToInteger();
    } else if (name.CompareNoCase(u"startxml") == 0) {
        m_strStartXMLOption = value;
    } else if (name.CompareNoCase(u"width") == 0) {
        m_nWidth = value.ToInteger();
    } else if (name.CompareNoCase(u"height") == 0) {
        m_nHeight = value.ToInteger();
    } else if (name.CompareNoCase(u"taskbar") == 0) {
        // Stricter than the flags above, which go through XeOptionBool: only TRUE in any case or
        // exactly 1 turns it on, and any other text writes 0.
        m_bTaskbar = value.CompareNoCase(u"TRUE") == 0 || value.Compare(u"1") == 0 ? 1 : 0;
    }
    // "openstyle", "instance", "overlapped" and unknown names change nothing.
}

// Gives what must be added to the form's size to get the window's size. With title, border and
// status bar on, a caption of 23 and a frame of 4, dx is 8 and dy is 23 + 8 + 19 = 50.
void Xe_PlatformDialog::GetFrameAdjust(int& dx, int& dy) const {
    const int caption = ::GetSystemMetrics(SM_CYCAPTION);
    int fx = ::GetSystemMetrics(SM_CXDLGFRAME), fy = ::GetSystemMetrics(SM_CYDLGFRAME);
    if (m_bResize) {
        fx = ::GetSystemMetrics(SM_CXSIZEFRAME);
        fy = ::GetSystemMetrics(SM_CYSIZEFRAME);
        // With neither border nor title the sizing frame is counted one border thinner on each
        // side.
        if (!m_bBorder && !m_bTitle) {
            fx -= ::GetSystemMetrics(SM_CXBORDER);
            fy -= ::GetSystemMetrics(SM_CYBORDER);
        }
    }
    if (m_bTitle) {
        dy = m_bBorder ? caption + 2 * fy : 2 * fy;
        dx = 2 * fx;
    } else if (m_bBorder || m_bResize) {
        dy = 2 * fy;
        dx = 2 * fx;
    } else {
        dx = dy = 0;
    }
    // Added after the branches, so a window without any frame still makes room for the status bar.
    if (m_bStatusBar) dy += kStatusHeight;
}

// Takes the form's size without the frame; a negative width or height keeps the present one.
// MovePosition goes the other way, from an outer rectangle to the stored fields.
void Xe_PlatformDialog::PlaceWindow(int width, int height) {
    if (!m_hWnd || !::IsWindow(m_hWnd)) return;
    int dx = 0, dy = 0;
    GetFrameAdjust(dx, dy);
    RECT before;
    GetWindowRect(&before);
    RECT r = before;
    if (width >= 0) r.right = r.left + width + dx;
    if (height >= 0) r.bottom = r.top + height + dy;
    const int w = r.right - r.left, h = r.bottom - r.top;

    RECT ref{0, 0, 0, 0};
    // The reference rectangle is needed only for centring; Place ignores its range otherwise. The
    // first branch that matches decides, so a frame dialog of a hidden frame is centred on the
    // desktop even when it has a parent object.
    if (m_bCenterH || m_bCenterV) {
        HWND refWindow = nullptr;
        if (m_pFrame && m_pFrame->m_bHideFrame && m_bFrameDialog)
            refWindow = ::GetDesktopWindow();
        else if (m_hParentObject && ::IsWindow(m_hParentObject))
            refWindow = m_hParentObject;
        else if (m_bStartMode)
            refWindow = ::GetDesktopWindow();
        else if (CWnd* main = AfxGetMainWnd())
            refWindow = main->m_hWnd;
        // Covers a missing main window as well as one without a handle.
        if (!refWindow) refWindow = ::GetDesktopWindow();
        ::GetWindowRect(refWindow, &ref);
    }
    const int x = Place(m_bCenterH, ref.left, ref.right, w, m_nLeft, before.left);
    const int y = Place(m_bCenterV, ref.top, ref.bottom, h, m_nTop, before.top);
    const RECT after{x, y, x + w, y + h};
    if (after.left != before.left || after.top != before.top || after.right != before.right ||
        after.bottom != before.bottom)
        MoveWindow(&after);
    // A window whose size stays the same gets no WM_SIZE, so the control is fitted from here.
    if (w == before.right - before.left && h == before.bottom - before.top) FitControl();
    m_nLeft = x;
    m_nTop = y;
    // Stored without the frame, so that it can be passed in again: width 400 with dx 8 makes a
    // window 408 wide and stores 400.
    m_nWidth = w - dx;
    m_nHeight = h - dy;
}

void Xe_PlatformDialog::FitControl() {
    if (!m_formControl.m_hWnd || !::IsWindow(m_formControl.m_hWnd)) return;
    RECT client;
    GetClientRect(&client);
    if (m_bStatusBar) client.bottom -= kStatusHeight;
    RECT now;
    m_formControl.GetClientRect(&now);
    // Only the sizes are compared. When they agree the control is neither moved nor asked to reset
    // its position.
    if (now.right - now.left == client.right - client.left && now.bottom - now.top == client.bottom - client.top)
        return;
    m_formControl.MoveWindow(&client);
    // A dispatch error from the control is swallowed, since by now it already has its new size;
    // other exceptions still reach the caller.
    try {
        m_formControl.ResetPosition();
    } catch (const COleDispatchException&) {
    }
}

void Xe_PlatformDialog::MovePosition(const RECT& rect) {
    int dx = 0, dy = 0;
    GetFrameAdjust(dx, dy);
    // The fields are set before the window moves, so message handlers that run inside MoveWindow
    // already see the new position and size.
    m_nLeft = rect.left;
    m_nTop = rect.top;
    m_nWidth = rect.right - rect.left - dx;
    m_nHeight = rect.bottom - rect.top - dy;
    RECT now;
    GetWindowRect(&now);
    if (now.left != rect.left || now.top != rect.top || now.right != rect.right || now.bottom != rect.bottom)
        MoveWindow(&rect);
}
