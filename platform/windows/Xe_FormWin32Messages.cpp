// The form window's messages: painting of background, components and border, size and
// move, activation, timers, the close message, copy-data, ambient properties for ActiveX
// controls and the reflection of child notifications back to the child.
#include <xeport/oleauto.h>
#include <xeport/olectl.h>
#include <xeport/userdraw.h>
#include <xeport/userpaint.h>
#include <xeport/sysparams.h>
#include <xeport/wingdi.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformEventHandler.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_SystemHelpers.h"
#include "platform/windows/Xe_PlatformTheme.h"
#include "XeClassLib/Xe_Variant.h"

namespace {

// The event number OnTimer hands to Raise; the other handlers here name their events by XE_EVENT
// constants.
const int kOnTimer = 5;

// Notifications for a child control come back to it as the message plus this.
const UINT kReflect = 0x2000;

// The form's colours go through its platform global before GDI gets them, so form must not be
// null.
DWORD Rgb(Xe_Form* form, DWORD value) {
    return GetRGBColor(value, form->GetPlatformGlobal());
}

// Wraps each value as a LONG variant in the order given, so that order is the order of the event's
// arguments. The answer is dropped; only FireEvent's code comes back, which OnTimer tests for a
// negative value. The handler may end the form's life, so a caller that goes on to use the form
// checks Xe_Object::IsValid first.
LONG Raise(Xe_Form* form, int event, std::initializer_list<LONG> values) {
    Xe_VariantList args;
    for (LONG v : values) args.Add(Xe_Variant(v));
    Xe_Variant answer;
    return form->FireEvent(event, &args, &answer);
}

} // namespace

// Posted, not sent: the call returns before the close message is handled, so code still running on
// this window can finish first.
void Xe_FormWin32::CloseParentWindow() {
    if (m_hWnd) PostMessage(XE_WM_FORM_CLOSE, 1, 0);
}

LONG Xe_FormWin32::FireContainerStatus(int) {
    return 0;
}

// The coordinates passed in are ignored, because RaiseMove reads the real position from the
// window.
void Xe_FormWin32::FireSetMove(int, int) {
    RaiseMove();
}

// With no callback given, ticks arrive as WM_TIMER and reach OnTimer with this id. Setting an id
// that is already running on the window replaces that timer and does not add a second one. The
// elapse time is in milliseconds.
void Xe_FormWin32::SetTimer(Xe_Variant& id, Xe_Variant& elapse) {
    if (m_hWnd) ::SetTimer(m_hWnd, (UINT_PTR)id.ToInteger(), (UINT)elapse.ToInteger(), nullptr);
}

// Takes the id that was given to SetTimer. A WM_TIMER already in the queue is not removed, so
// OnTimer can still see one more tick after this.
void Xe_FormWin32::KillTimer(Xe_Variant& id) {
    if (m_hWnd) ::KillTimer(m_hWnd, (UINT_PTR)id.ToInteger());
}

// The form rectangle's extent on one axis, whichever way round its edges are; the
// client area's without a form.
int Xe_FormWin32::Extent(bool horizontal) {
    if (m_pForm) {
        const RECT r = m_pForm->GetRect();
        const int d = horizontal ? r.right - r.left : r.bottom - r.top;
        // A left edge of 300 and a right edge of 100 give -200, returned as 200.
        return d < 0 ? -d : d;
    }
    // Starts as zeros, so with neither a form nor a window both extents are 0.
    RECT client{0, 0, 0, 0};
    if (m_hWnd) GetClientRect(&client);
    return horizontal ? client.right - client.left : client.bottom - client.top;
}

int Xe_FormWin32::GetWidth() {
    return Extent(true);
}

int Xe_FormWin32::GetHeight() {
    return Extent(false);
}

// The form's event handler does the closing. Without a form or a handler nothing happens, and the
// result is 0 either way.
LRESULT Xe_FormWin32::Xe_Close(WPARAM wParam, LPARAM) {
    if (m_pForm) {
        if (Xe_PlatformEventHandler* handler = m_pForm->GetEventHandler()) {
            (void)wParam;
            handler->OnClose(m_pForm);
        }
    }
    return 0;
}

// At run time the form is drawn into a bitmap as large as the update rectangle and copied to the
// screen in one step, which avoids flicker; at design time it is drawn straight to the screen.
// BeginPaint and EndPaint must stay paired on every path after the null check, since BeginPaint is
// what marks the area as painted.
void Xe_FormWin32::OnPaint() {
    PAINTSTRUCT ps;
    HDC screen = BeginPaint(m_hWnd, &ps);
    if (!screen) return;
    Xe_Form* form = m_pForm;
    const int design = form && form->IsDesignTime();
    const RECT area = ps.rcPaint;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    HDC dc = screen;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    // An empty update rectangle needs no bitmap, and if GDI cannot supply one, dc stays the screen
    // and painting goes on unbuffered.
    if (!design && width > 0 && height > 0) {
        memory = CreateCompatibleDC(screen);
        bitmap = memory ? CreateCompatibleBitmap(screen, width, height) : nullptr;
        if (bitmap) {
            oldBitmap = SelectObject(memory, bitmap);
            // Lets the drawing below use client coordinates in both cases. With an update
            // rectangle starting at (40, 30) the origin becomes (-40, -30), so client point (40,
            // 30) lands on bitmap pixel (0, 0).
            SetViewportOrgEx(memory, -area.left, -area.top, nullptr);
            dc = memory;
        } else if (memory) {
            DeleteDC(memory);
            memory = nullptr;
        }
    }
    if (form) {
        // The brush is made anew on each paint, so a changed colour or enabled state shows at
        // once. The old one is deleted first, or a GDI object would be lost with every paint.
        // OnCtlColor shares this member.
        if (m_brBackground) DeleteObject(m_brBackground);
        const DWORD colour =
            form->GetEnable() ? form->GetRealBKColor() : form->GetRealDisableBKColor();
        m_brBackground = CreateSolidBrush(Rgb(form, colour));
        RECT client{0, 0, 0, 0};
        GetClientRect(&client);
        FillRect(dc, &client, m_brBackground);
        // The scroll position is asked for only when the form has that bar; otherwise the offset
        // is 0.
        const int x = m_bHScroll ? GetScrollPos(m_hWnd, SB_HORZ) : 0;
        const int y = m_bVScroll ? GetScrollPos(m_hWnd, SB_VERT) : 0;
        if (form->IsHaveChild()) {
            form->OnDraw(dc, x, y);
        } else if (design) {
            // A form with no children shows its ID in the middle at design time; at run time it is
            // left as plain background.
            Xe_WString id = form->GetID();
            DrawTextW(dc, id, id.GetLength(), &client,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    if (memory) {
        // The shift is undone before the copy, so that source point (0, 0) means the bitmap's own
        // corner again.
        SetViewportOrgEx(memory, 0, 0, nullptr);
        BitBlt(screen, area.left, area.top, width, height, memory, 0, 0, SRCCOPY);
        // The bitmap must be out of the device context before it is deleted, as GDI does not
        // delete a bitmap that is still selected.
        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    // Transparent children show what lies beneath them, so they are redrawn after the form's new
    // pixels have reached the screen. Doing this before the copy would blend them with the old
    // picture. Design time and the idle and closing states skip it.
    if (form && !design && form->m_nLoadState != XE_CONTAINER_IDLE &&
        form->m_nLoadState != XE_CONTAINER_CLOSING) {
        const int x = m_bHScroll ? GetScrollPos(m_hWnd, SB_HORZ) : 0;
        const int y = m_bVScroll ? GetScrollPos(m_hWnd, SB_VERT) : 0;
        // When this is set, each transparent child is redrawn without asking RectVisible.
        const int everyOne = IsWin98();
        Xe_ComponentWrapperList& list = form->GetComponentList();
        for (int i = 0; i < list.Count(); ++i) {
            Xe_ComponentWrapper* wrapper = list.GetItem(i);
            HWND child = wrapper ? wrapper->GetHandle() : nullptr;
            if (!child || !IsWindow(child) ||
                !(GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_TRANSPARENT))
                continue;
            RECT r = wrapper->GetRect();
            // Component rectangles are in content coordinates, so the scroll position is taken off
            // to get client ones: a left edge of 500 with the bar at 120 is at 380 in the window.
            // RectVisible then tests it against the area being painted.
            OffsetRect(&r, -x, -y);
            if (everyOne || RectVisible(screen, &r)) {
                ::RedrawWindow(child, nullptr, nullptr,
                               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW |
                                   RDW_ERASENOW | RDW_FRAME);
                ::SendMessageW(child, WM_PAINT, 0, 0);
            }
        }
    }
    EndPaint(m_hWnd, &ps);
}

BOOL Xe_FormWin32::OnEraseBkgnd(HDC) {
    // TRUE tells Windows the background is done, and OnPaint fills it later. That holds only for a
    // started form whose MDI status is not "Normal"; all others get the default erase.
    if (m_pForm && m_pForm->m_nLoadState == XE_CONTAINER_STARTED &&
        m_pForm->m_strMDIStatus.Compare(u"Normal") != 0)
        return TRUE;
    return (BOOL)Default();
}

void Xe_FormWin32::OnNcPaint() {
    if (XePlatformTheme().IsThemeActive())
        XePlatformTheme().SetWindowTheme(m_hWnd, nullptr, nullptr);
    // The default frame comes first, because the form's own border is drawn over it.
    Default();
    if (!m_pForm) return;
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    HRGN clip = CreateRectRgn(window.left, window.top, window.right, window.bottom);
    HDC dc = GetDCEx(m_hWnd, clip, DCX_WINDOW | DCX_CLIPSIBLINGS | DCX_PARENTCLIP);
    if (dc) {
        // A window device context has its origin at the window's top left corner, so the screen
        // rectangle is moved to zero: edges 100 and 500 become 0 and 400.
        RECT whole{0, 0, window.right - window.left, window.bottom - window.top};
        Xe_Form* form = m_pForm;
        DrawWindowBorder(dc, &whole, form->GetBorder(), Rgb(form, form->GetRealBorderColor()),
                         Rgb(form, form->GetRealShadowColor()),
                         Rgb(form, form->GetReal3dHilightColor()),
                         Rgb(form, form->GetRealDarkShadowColor()),
                         Rgb(form, form->GetReal3dFaceColor()));
        ::ReleaseDC(m_hWnd, dc);
    } else if (clip) {
        DeleteObject(clip);
    }
}

// Answers only for the dialog background and leaves the other kinds to the base class. The
// returned brush still belongs to this window through m_brBackground, so the caller must not
// delete it.
HBRUSH Xe_FormWin32::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
    if (ctlColor != CTLCOLOR_DLG) return CDialog::OnCtlColor(dc, control, ctlColor);
    Xe_Form* form = m_pForm;
    if (form && form->m_nLoadState != XE_CONTAINER_CLOSING) {
        const int enabled = form->GetEnable();
        const DWORD back = enabled ? form->GetRealBKColor() : form->GetRealDisableBKColor();
        const DWORD text = enabled ? form->GetRealColor() : form->GetRealDisableColor();
        const COLORREF rgb = Rgb(form, back);
        // The translated colour is compared, so the brush is replaced only when there is none or
        // the colour differs from the one last noted here.
        if (!m_brBackground || m_nBkColor != rgb) {
            if (m_brBackground) DeleteObject(m_brBackground);
            m_brBackground = CreateSolidBrush(rgb);
        }
        m_nBkColor = rgb;
        SetBkColor(dc, rgb);
        SetTextColor(dc, Rgb(form, text));
        return m_brBackground;
    }
    // With no form, or one that is closing, the form's colours are not asked for: the window's
    // current background colour is used, or the button face colour if no device context can be
    // had. A brush that already exists is returned as it is.
    HDC own = ::GetDC(m_hWnd);
    const COLORREF back = own ? GetBkColor(own) : GetSysColor(COLOR_BTNFACE);
    if (!m_brBackground) m_brBackground = CreateSolidBrush(back);
    SetBkColor(dc, back);
    if (own) ::ReleaseDC(m_hWnd, own);
    return m_brBackground;
}

// The event reports the outer size, borders included, while cx and cy are the client size and go
// into m_rcWindow. While m_bInResetScroll is set, a size change neither raises the event nor
// resets the scrolling again.
void Xe_FormWin32::OnSize(UINT, int cx, int cy) {
    Default();
    if (m_pForm && !m_pForm->IsInit() && !m_bInResetScroll) {
        RECT window;
        ::GetWindowRect(m_hWnd, &window);
        Xe_Form* form = m_pForm;
        Raise(form, XE_EVENT_ONSIZE, {window.right - window.left, window.bottom - window.top});
        // The script may have destroyed the form or detached it from this window, so both are
        // checked before the form is used again.
        if (Xe_Object::IsValid(form) && m_pForm == form && form->IsScroll())
            ResetScrollPos(SIZE{form->GetCompRight(), form->GetCompBottom()});
    }
    m_rcWindow = RECT{0, 0, cx, cy};
}

void Xe_FormWin32::OnMove(int, int) {
    Default();
    RaiseMove();
}

// Shared by OnMove and FireSetMove. It reports the window's top left corner in screen coordinates,
// and stays silent while the form is initialising.
void Xe_FormWin32::RaiseMove() {
    if (m_hWnd && m_pForm && !m_pForm->IsInit()) {
        RECT window;
        ::GetWindowRect(m_hWnd, &window);
        Raise(m_pForm, XE_EVENT_ONMOVE, {window.left, window.top});
    }
}

void Xe_FormWin32::OnActivate(UINT state, HWND, BOOL) {
    // Activation by click and by other means raise the same event; only WA_INACTIVE counts as
    // deactivation.
    if (m_pForm && m_pForm->m_bActivateEvents)
        Raise(m_pForm, state == WA_INACTIVE ? XE_EVENT_ONDEACTIVATE : XE_EVENT_ONACTIVATE, {});
}

void Xe_FormWin32::OnShowWindow(BOOL show, UINT) {
    Default();
    // Showing and hiding raise the same events as activation, so a script can receive them
    // although no other window took or gave up activation.
    if (m_pForm && m_pForm->m_bActivateEvents) Raise(m_pForm, show ? XE_EVENT_ONACTIVATE : XE_EVENT_ONDEACTIVATE, {});
}

void Xe_FormWin32::OnTimer(UINT_PTR id) {
    if (!m_pForm || m_pForm->IsInit()) return;
    Xe_Form* form = m_pForm;
    // The local copy of the form is kept because the script may clear m_pForm. A negative code
    // becomes an error event, but only if the form outlived the handler.
    const LONG code = Raise(form, kOnTimer, {(LONG)id});
    if (code < 0 && Xe_Object::IsValid(form)) {
        Xe_Result report;
        report.AddMsg((int)code, "windows\\Xe_FormWin32", __LINE__, (const WCHAR*)nullptr);
        form->FireOnError(report);
    }
    if (m_hWnd) Default();
}

BOOL Xe_FormWin32::OnCopyData(HWND, COPYDATASTRUCT* data) {
    if (m_pForm && data && m_pForm->IsHandledEvent(XE_EVENT_ONCOPYDATA)) {
        // The sender's block need not end in a NUL: read no further than it reaches.
        const DWORD units = data->lpData ? data->cbData / 2 : 0;
        const WCHAR* text = static_cast<const WCHAR*>(data->lpData);
        // Stops at the first NUL or at the end of the block. Ten bytes are 5 units; if they hold
        // "abc", a NUL and one more unit, length is 3. An odd last byte is left out: 7 bytes are 3
        // units.
        DWORD length = 0;
        while (length < units && text[length] != 0) ++length;
        Xe_VariantList args;
        args.Add(Xe_Variant(Xe_WString(text, (int)length)));
        // The second argument is the block's size in bytes as sent, not the length of the text
        // found.
        args.Add(Xe_Variant((LONG)data->cbData));
        Xe_Variant answer;
        m_pForm->FireEvent(XE_EVENT_ONCOPYDATA, &args, &answer);
    }
    return (BOOL)Default();
}

UINT Xe_FormWin32::OnGetDlgCode() {
    // PreTranslateMessage asks for this code on Enter and Escape. With the all-keys bit set it
    // lets them through to the window and does not click the default or escape component.
    return (UINT)Default() | DLGC_WANTALLKEYS;
}

void Xe_FormWin32::OnSysCommand(UINT, LPARAM) {
    Default();
}

// ActiveX controls ask their container for these values. Each answer sets the variant's type along
// with its value and returns TRUE; what cannot be answered here goes to the base class.
BOOL Xe_FormWin32::OnAmbientProperty(COleControlSite* site, DISPID id, VARIANT* value) {
    Xe_Form* form = m_pForm;
    switch (id) {
    case DISPID_AMBIENT_CODEPAGE:
        if (value) {
            V_VT(value) = VT_I4;
            V_I4(value) = (LONG)XeGetLocaleCP();
        }
        return TRUE;
    case DISPID_AMBIENT_USERMODE:
        if (!m_hWnd || !IsWindow(m_hWnd) || !value)
            return CDialog::OnAmbientProperty(site, id, value);
        V_VT(value) = VT_BOOL;
        // Only a form at design time gives false; a window without a form counts as running.
        V_BOOL(value) = form && form->IsDesignTime() ? VARIANT_FALSE : VARIANT_TRUE;
        return TRUE;
    case DISPID_AMBIENT_LOCALEID:
        if (!value) return CDialog::OnAmbientProperty(site, id, value);
        V_VT(value) = VT_UI4;
        V_UI4(value) = (ULONG)XeGetLCID();
        return TRUE;
    case DISPID_AMBIENT_FORECOLOR:
    case DISPID_AMBIENT_BACKCOLOR: {
        if (!value || !form) return CDialog::OnAmbientProperty(site, id, value);
        const int enabled = form->GetEnable();
        DWORD colour;
        if (id == DISPID_AMBIENT_FORECOLOR)
            colour = enabled ? form->GetRealColor() : form->GetRealDisableColor();
        else
            colour = enabled ? form->GetRealBKColor() : form->GetRealDisableBKColor();
        // The colour goes out as the form holds it, without the Rgb translation that painting
        // uses.
        V_VT(value) = VT_I4;
        V_I4(value) = (LONG)colour;
        return TRUE;
    }
    default:
        return CDialog::OnAmbientProperty(site, id, value);
    }
}

// A reflected message keeps its parameters and is only renumbered: WM_COMMAND, 0x111, reaches the
// child as 0x2111. The child's result is returned as this window's own, and the base class sees
// only messages for which no child was found.
LRESULT Xe_FormWin32::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Owner-draw, scroll, command, notify, colour and parent notifications go back to
    // the child they are about, which answers them itself.
    if (HWND child = ReflectionTarget(m_hWnd, message, wParam, lParam))
        return ::SendMessageW(child, message + kReflect, wParam, lParam);
    return CDialog::DefWindowProc(message, wParam, lParam);
}
