// The group window of a radio group: creation, painting and border, reflection to the
// item windows, arrow keys, the group's focus events and the retired items.
#include "components/XeRadio/Xe_RadioWnd.h"

#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/vkeys.h>

#include "XeComCtl/Xe_ComWindow.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "components/XeRadio/Xe_Radio.h"
#include "components/XeRadio/Xe_RadioInterface.h"

namespace {

// Messages enter through WindowProc, which raises the busy count, and the message map passes them
// on to the handlers here. Drawing, command and colour messages that reach DefWindowProc go back
// to the item window they name, while arrow keys are caught earlier, in PreTranslateMessage. An
// event fired on the way can make the component let this window go. Dispose then clears m_pRadio,
// so code that runs after an event tests that member again, and the busy count keeps the object in
// memory until the outermost handler is done.
constexpr UINT kDestroyRetired = WM_USER + 1;

COLORREF Rgb(Xe_Radio* radio, DWORD value) {
    Xe_Container* form = radio->GetContainer();
    return GetRGBColor(value, form ? form->GetPlatformGlobal() : nullptr);
}

// GetKeyState sets the high bit of a 16-bit value while the key is held, which makes it negative.
// The toggle bit alone gives 1 and does not count as down.
bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

} // namespace

BEGIN_MESSAGE_MAP(Xe_RadioWnd, CWnd)
ON_WM_PAINT()
ON_WM_NCPAINT()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_MESSAGE(kDestroyRetired, OnDestroyRetired)
END_MESSAGE_MAP()

Xe_RadioWnd::~Xe_RadioWnd() = default;

HWND Xe_RadioWnd::CreateGroupWindow(const RECT& rect, HWND parent, UINT id) {
    Xe_Radio* radio = m_pRadio;
    // WS_CLIPCHILDREN keeps the background fill in OnPaint off the item windows. WS_VISIBLE is
    // left out, so the window starts hidden.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (radio->GetTabStop() == 1) style |= WS_TABSTOP;
    if (radio->GetEnable() == 0) style |= WS_DISABLED;
    DWORD exStyle = 0;
    switch (radio->GetBorder()) {
    case 1:
        style |= WS_BORDER;
        break;
    case 2:
        exStyle = WS_EX_DLGMODALFRAME;
        break;
    // These styles reserve the room at the edge; OnNcPaint draws the border itself, so the four
    // values can share one style here and still look different.
    case 3:
    case 4:
    case 5:
    case 6:
        exStyle = WS_EX_CLIENTEDGE;
        break;
    default:
        break;
    }
    if (!CreateEx(exStyle, nullptr, nullptr, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, CWnd::FromHandle(parent)->GetSafeHwnd(),
                  (HMENU)(UINT_PTR)id))
        return nullptr;
    return m_hWnd;
}

// PtInRect leaves out the right and bottom edges: with items at 0..100 and 100..200, x = 100
// belongs to the second one only.
int Xe_RadioWnd::ItemFromPoint(POINT screen) const {
    if (!m_pRadio || !m_hWnd) return -1;
    for (int i = 0; i < m_pRadio->ItemCount(); ++i) {
        RECT r{};
        m_pRadio->Item(i)->GetScreenRect(r);
        if (PtInRect(&r, screen)) return i;
    }
    return -1;
}

void Xe_RadioWnd::Dispose() {
    // Cleared before the window goes, so that PostNcDestroy does not report a loss the component
    // asked for and the focus handlers return at once.
    m_pRadio = nullptr;
    DestroyWindow();
    // The messages sent by DestroyWindow have returned by now, so a count above zero belongs to a
    // handler further up the stack, whose Busy deletes the object. Setting m_bDisposed before
    // DestroyWindow would let one of those nested messages delete it too early.
    if (m_nBusy > 0)
        m_bDisposed = true;
    else
        delete this;
}

void Xe_RadioWnd::PostNcDestroy() {
    // A window destroyed with its parent leaves the component without one.
    if (m_pRadio) m_pRadio->GroupWindowGone();
}

LRESULT Xe_RadioWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    Busy busy(this);
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- reflection: the item windows answer their own notifications

LRESULT Xe_RadioWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND child = nullptr;
    // WM_DRAWITEM names its control inside the structure, the others in lParam. A WM_COMMAND with
    // a zero lParam comes from a menu or accelerator and gets the default handling.
    if (message == WM_DRAWITEM && lParam)
        child = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
    else if ((message == WM_COMMAND && lParam) || message == 0x19 ||
             (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC))
        child = (HWND)lParam;
    // The offset turns WM_DRAWITEM into the OCM_DRAWITEM of the item's message map. The item's
    // answer is returned as it is, since a colour request needs the brush back.
    if (child && ::IsWindow(child)) return ::SendMessageW(child, message + 0x2000, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// ---- painting

void Xe_RadioWnd::OnPaint() {
    PAINTSTRUCT ps;
    // Called even when nothing is drawn: BeginPaint validates the update region, and without it
    // Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(m_hWnd, &ps);
    Xe_Radio* radio = m_pRadio;
    if (radio && (radio->IsDesignTime() || radio->GetVisible())) {
        const bool disabled = radio->GetEnable() == 0 || radio->GetNotRequestEdit() != 0;
        const COLORREF back =
            Rgb(radio, disabled ? radio->GetRealDisableBKColor() : radio->GetRealBKColor());
        const COLORREF oldBack = SetBkColor(dc, back);
        const COLORREF oldFore = SetTextColor(dc, Rgb(radio, radio->GetRealColor()));
        RECT client{};
        GetClientRect(&client);
        HBRUSH brush = CreateSolidBrush(back);
        FillRect(dc, &client, brush);
        if (radio->IsDesignTime() && radio->ItemCount() == 0) {
            const Xe_WString id = radio->GetID();
            DrawTextW(dc, id, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        SetBkColor(dc, oldBack);
        SetTextColor(dc, oldFore);
        DeleteObject(brush);
    }
    EndPaint(m_hWnd, &ps);
}

void Xe_RadioWnd::OnNcPaint() {
    Xe_Radio* radio = m_pRadio;
    if (!radio) return;
    HDC dc = GetDCEx(m_hWnd, nullptr, DCX_WINDOW | DCX_CLIPSIBLINGS | DCX_PARENTCLIP);
    if (!dc) return;
    RECT window{};
    // The window DC has its origin at the window's corner, so the frame starts at 0,0: a window
    // from 50,30 to 250,90 gives 200 by 60.
    GetWindowRect(&window);
    const RECT frame{0, 0, window.right - window.left, window.bottom - window.top};
    const int border = radio->GetBorder();
    DrawWindowBorder(
        dc, &frame, border == 4 ? 5 : border, Rgb(radio, radio->GetRealBorderColor()),
        Rgb(radio, radio->GetRealShadowColor()), Rgb(radio, radio->GetReal3dHilightColor()),
        Rgb(radio, radio->GetRealDarkShadowColor()), Rgb(radio, radio->GetReal3dFaceColor()));
    ReleaseDC(m_hWnd, dc);
}

// ---- arrow keys: the previous or next item is chosen as a click would

BOOL Xe_RadioWnd::PreTranslateMessage(MSG* msg) {
    if (msg->message != WM_KEYDOWN || !m_pRadio) return FALSE;
    if (Down(VK_CONTROL) || Down(VK_MENU) || Down(VK_SHIFT)) return FALSE;
    const WPARAM vk = msg->wParam;
    const bool back = vk == VK_LEFT || vk == VK_UP;
    if (!back && vk != VK_RIGHT && vk != VK_DOWN) return FALSE;
    // This call does not come through WindowProc, so it needs its own guard: the focus change or
    // the click may dispose of the window.
    Busy busy(this);
    Xe_Radio* radio = m_pRadio;
    // The choice wraps. With three items, back from 0 gives 2 and forward from 2 gives 0; with
    // nothing selected (-1) both directions give 0.
    const int count = radio->ItemCount(), index = radio->GetIndex();
    int target;
    if (back)
        target = index == 0 ? count - 1 : index < 0 ? 0 : index - 1;
    else
        target = index == count - 1 ? 0 : index + 1;
    if (Xe_RadioInterface* item = radio->Item(target)) {
        XeComRecord(radio, u"KeyDown", {(LONG)item->GetNumber()});
        item->SetFocus();
        // The focus events may have changed the items.
        if (m_pRadio && radio->PositionOf(item) >= 0) radio->ClickItem(item);
    }
    return TRUE;
}

// ---- focus: moving between the items fires nothing

void Xe_RadioWnd::OnSetFocus(HWND losing) {
    Xe_Radio* radio = m_pRadio;
    if (!radio || radio->IsInit()) return;
    const Xe_ComFocusContext context = XeComFocusContext(radio);
    if (!context.Complete()) return;
    if (!XeComFocusGainMuted(context)) {
        XeComRecordFocused(context, m_hWnd);
        radio->FireEventCounted(XE_EVENT_ONFOCUS, nullptr, nullptr);
        // The event may have ended the component. The local radio pointer cannot show that;
        // m_pRadio can.
        if (!m_pRadio) return;
    }
    // Tabbing into the group lands on the selected item; without one the group
    // window keeps the focus.
    Xe_RadioInterface* selected = radio->Item(radio->GetIndex());
    // Focus that comes from one of the group's own children stays on the group window.
    if (selected && !(losing && ::IsChild(m_hWnd, losing))) selected->SetFocus();
}

void Xe_RadioWnd::OnKillFocus(HWND gaining) {
    Xe_Radio* radio = m_pRadio;
    if (!radio || radio->IsInit()) return;
    const Xe_ComFocusContext context = XeComFocusContext(radio);
    if (!context.Complete()) return;
    const Xe_ComFocusLoss loss = XeComFocusLossOf(context, gaining);
    // Focus passing to an item is still within the group, so no event is raised.
    if (gaining && ::IsChild(m_hWnd, gaining)) return;
    if (XeComFocusLossMuted(context, m_hWnd)) return;
    if (!loss.toForm) {
        XeComRaiseKillFocus(radio, context.global, loss.inside);
        if (!m_pRadio) return;
    }
    if (!loss.inside) XeComRecordFocused(context, gaining);
}

// ---- retired items

LRESULT Xe_RadioWnd::OnDestroyRetired(WPARAM, LPARAM) {
    // Posting again instead of looping lets the handlers now running return before the next try.
    if (m_pRadio && !m_pRadio->DestroyRetired()) PostMessage(kDestroyRetired, 0, 0);
    return 0;
}
