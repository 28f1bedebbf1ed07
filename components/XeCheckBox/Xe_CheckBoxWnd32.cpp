// The check box's window: creation and styles, the painting of label and box, the
// user's click with its write to the binding, keys, mouse and focus.
#include "components/XeCheckBox/Xe_CheckBoxWnd32.h"

#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/userpaint.h>
#include <xeport/vkeys.h>
#include <xeport/wingdi.h>

#include <algorithm>

#include "components/XeCheckBox/Xe_CheckBox.h"
#include "XeComCtl/Xe_ComText.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

namespace {

// Paints a check box on an owner-drawn button and turns its clicks into value changes. A draw
// request goes from OnDrawItem to PaintItem, which fills the background, has DrawLabel place and
// draw the text, and then places the box by the rectangle DrawLabel returns. A click goes through
// OnClicked, which toggles first and toggles back if the edit check or the write refuses. The
// state lives in m_nCheck, and Toggle copies it to the component. The component pointer can become
// null while an event runs, so it is tested again after each one.
constexpr int kBox = 13;

} // namespace

Xe_CheckBoxWnd32::Xe_CheckBoxWnd32(Xe_CheckBox* component) : m_pComponent(component) {}

// The component is told before the delete, so it drops its pointer while this object still exists.
// After Orphan the pointer is null and only the delete is left.
void Xe_CheckBoxWnd32::OnFinalMessage(HWND) {
    if (m_pComponent) m_pComponent->WindowGone();
    delete this;
}

Xe_Component* Xe_CheckBoxWnd32::SharedComponent() const {
    return m_pComponent;
}

COLORREF Xe_CheckBoxWnd32::Rgb(DWORD value) const {
    Xe_Container* form = m_pComponent ? m_pComponent->GetContainer() : nullptr;
    return GetRGBColor(value, form ? form->GetPlatformGlobal() : nullptr);
}

// ---- creation and styles

DWORD Xe_CheckBoxWnd32::ComputeStyle() const {
    // Needs a component: the pointer is not tested here. Painting asks the component for alignment
    // and flatness, so BS_LEFTTEXT and BS_FLAT do not steer PaintItem.
    const Xe_CheckBox* c = m_pComponent;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | BS_OWNERDRAW;
    if (c->GetTabStop() == 1) style |= WS_TABSTOP;
    if (c->GetEnable() == 0) style |= WS_DISABLED;
    if (c->GetAlignCode() == 0) style |= BS_LEFTTEXT;
    if (c->IsFlat()) style |= BS_FLAT;
    return style;
}

HWND Xe_CheckBoxWnd32::CreateControl(const RECT& rect, HWND parent, UINT id) {
    if (!CreateSubclassed(u"BUTTON", 0, ComputeStyle(), rect, parent, id)) return nullptr;
    // m_nCheck starts at 0, so a component state of 1 causes a repaint here and any other state
    // changes nothing.
    SetCheckState(m_pComponent->GetValueState() == 1 ? 1 : 0);
    SetCaption(m_pComponent->GetLabel());
    return m_hWnd;
}

void Xe_CheckBoxWnd32::SetCaption(const Xe_WString& text) {
    Xe_WString shown = text;
    // A button reads a single "&" as a mnemonic mark: "R&D" must be stored as "R&&D" to keep its
    // ampersand.
    shown.Replace(u"&", u"&&");
    SetWindowText(shown);
}

void Xe_CheckBoxWnd32::SetAlignStyle(int, int newAlign) {
    const DWORD style = GetStyle();
    // The whole style word is written back, so the bits read just before, such as WS_DISABLED,
    // survive the change.
    SetWindowLong(GWL_STYLE,
                  (LONG)(newAlign == 0 ? style | BS_LEFTTEXT : style & ~(DWORD)BS_LEFTTEXT));
}

void Xe_CheckBoxWnd32::SetAppearanceStyle(const Xe_WString& appearance) {
    const DWORD style = GetStyle();
    // Any text that does not compare equal to "3D" counts as flat, the empty one included.
    const bool flat = xe_stricmpW(appearance, u"3D") != 0;
    SetWindowLong(GWL_STYLE, (LONG)(flat ? style | BS_FLAT : style & ~(DWORD)BS_FLAT));
}

void Xe_CheckBoxWnd32::EnableControl(BOOL enable) {
    EnableWindow(enable);
}

void Xe_CheckBoxWnd32::SetCheckState(int state) {
    // Compared after reduction to 0 or 1, so going from 0 to 2 is no change and repaints nothing.
    // The component's own state is not touched here.
    const int now = state == 1 ? 1 : 0;
    if (now == m_nCheck) return;
    m_nCheck = now;
    Invalidate(TRUE);
}

// ---- painting

LRESULT Xe_CheckBoxWnd32::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!m_pComponent || !item) {
        // Left unhandled, the message goes on to the default reflection handler at the end of the
        // map.
        handled = FALSE;
        return 0;
    }
    PaintItem(item->hDC, item->rcItem);
    return 0;
}

void Xe_CheckBoxWnd32::PaintItem(HDC dc, const RECT& item) {
    const Xe_CheckBox* c = m_pComponent;
    // The saved state brings back the background mode and whatever else was changed in the
    // caller's device context.
    const int saved = SaveDC(dc);
    HBRUSH brush = CreateSolidBrush(Rgb(IsWindowEnabled() ? m_pComponent->GetRealBKColor()
                                                          : m_pComponent->GetRealDisableBKColor()));
    FillRect(dc, &item, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);

    const RECT area{item.left + c->GetMargin(0), item.top + c->GetMargin(1),
                    item.right - c->GetMargin(2), item.bottom - c->GetMargin(3)};
    const bool labelLeft = c->GetAlignCode() == 0;
    RECT room = area;
    // With an area from 0 to 100 and a text margin of 5, a label on the left gets 1 to 82 and a
    // label on the right gets 18 to 100.
    if (labelLeft) {
        room.left = area.left + 1;
        room.right = area.right - kBox - c->GetTextMargin();
    } else {
        room.left = area.left + kBox + c->GetTextMargin();
    }
    const RECT label = DrawLabel(dc, room);
    // The box is centred on the label, not on the area.
    RECT box{labelLeft ? area.right - kBox : area.left, 0, 0, 0};
    box.right = box.left + kBox;
    // Half of the 13 pixels, rounded down, is the 6: a label from 2 to 18 has its middle at 10, so
    // the box runs from 4 to 17.
    box.top = label.top + (label.bottom - label.top) / 2 - 6;
    box.bottom = box.top + kBox;
    DrawBox(dc, box);
    RestoreDC(dc, saved);
}

RECT Xe_CheckBoxWnd32::DrawLabel(HDC dc, const RECT& room) {
    Xe_CheckBox* c = m_pComponent;
    Xe_WString text = c->GetLabel();
    if (c->IsDesignTime() && !c->GetDomainID().IsEmpty() && c->GetContainer()) {
        if (const Xe_DomainElement* domain = c->GetContainer()->GetDomainElement(c->GetDomainID()))
            text = domain->GetText();
    }
    // Replaced before measuring, so the width measured is that of the text drawn.
    if (!text.IsEmpty()) text.Replace(u"\t", u"        ");
    const bool enabled = IsWindowEnabled() != FALSE;
    const COLORREF fore = Rgb(enabled ? c->GetRealColor() : c->GetRealDisableColor());
    const COLORREF back = Rgb(enabled ? c->GetRealBKColor() : c->GetRealDisableBKColor());
    HFONT font = c->GetFont();
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    const COLORREF oldBack = SetBkColor(dc, back);
    const COLORREF oldFore = SetTextColor(dc, fore);

    RECT measured{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and only fills the rectangle; the font must already be selected
    // for the size to be right.
    DrawTextW(dc, text, -1, &measured, DT_NOPREFIX | DT_CALCRECT | DT_NOCLIP | DT_SINGLELINE);
    const int w = measured.right - measured.left, h = measured.bottom - measured.top;

    RECT label = room;
    // In a room from 18 to 100, a text 40 wide lands at 60 to 100 for code 2, at 39 to 79 for code
    // 1 and at 18 to 58 otherwise.
    switch (c->GetTextAlignCode()) {
    case 2:
        label.left = room.right - w;
        break;
    case 1:
        label.left = room.left + (room.right - room.left - w) / 2;
        label.right = label.left + w;
        break;
    default:
        label.right = room.left + w;
        break;
    }
    switch (c->GetVAlignCode()) {
    case 0:
        label.bottom = room.top + h;
        break;
    case 2:
        label.top = room.bottom - h;
        break;
    default:
        label.top = room.top + (room.bottom - room.top - h) / 2;
        label.bottom = label.top + h;
        break;
    }
    // Kept inside the room; a room turned inside out leaves an empty label at its
    // right or bottom edge.
    label.left = std::max(label.left, room.left);
    // A centred text 120 wide in a room from 18 to 100 starts out at -1 to 119 and is cut to 18 to
    // 100, so an overlong label loses its end and keeps its beginning.
    label.top = std::max(label.top, room.top);
    label.right = std::min(label.right, room.right);
    label.bottom = std::min(label.bottom, room.bottom);
    if (label.right < label.left) label.left = label.right;
    if (label.bottom < label.top) label.top = label.bottom;

    DrawTextW(dc, text, -1, &label, DT_NOPREFIX | DT_SINGLELINE);
    if (oldFont) SelectObject(dc, oldFont);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldFore);
    // An empty label shows no focus mark. DrawFocusRect inverts pixels, so it relies on PaintItem
    // having filled the background first.
    if (::GetFocus() == m_hWnd && !text.IsEmpty()) {
        const RECT focus{label.left - 1, label.top - 2, label.right + 1, label.bottom + 1};
        DrawFocusRect(dc, &focus);
    }
    return label;
}

void Xe_CheckBoxWnd32::DrawBox(HDC dc, RECT box) {
    // The box is a copy, so the two-pixel shift stays in here: 87 to 100 is drawn at 85 to 98.
    if (m_pComponent->GetAlignCode() == 0) OffsetRect(&box, -2, 0);
    UINT state = DFCS_BUTTONCHECK;
    if (m_nCheck) state |= DFCS_CHECKED;
    if (!IsWindowEnabled()) state |= DFCS_INACTIVE;
    if (m_pComponent->IsFlat()) state |= DFCS_FLAT;
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
}

// ---- the user's click

void Xe_CheckBoxWnd32::Toggle() {
    // Calling it twice restores both the window's and the component's state, which is how
    // OnClicked takes a click back.
    SetCheckState(m_nCheck ? 0 : 1);
    m_pComponent->SetValueState(m_nCheck);
}

LRESULT Xe_CheckBoxWnd32::OnClicked(WORD, WORD, HWND, BOOL&) {
    Xe_CheckBox* c = m_pComponent;
    if (!c || c->IsInit()) return 0;
    // Toggled before any event, so a handler that reads Value already sees the new state.
    Toggle();
    if (c->FireOnRequestEdit(Xe_WString(u"Value")) != 0) {
        // A value the row does not take is not shown either.
        if (m_pComponent) Toggle();
        return 0;
    }
    if (!m_pComponent) return 0;
    // Worked out once, so the binding and OnClick get the same value even if a handler changes the
    // state in between.
    const Xe_Variant value = c->ValueOf(m_nCheck);
    const LONG written = c->FireOnChanged(Xe_WString(u"Value"), value);
    if (!m_pComponent) return 0;
    Xe_VariantList args;
    args.Add(value);
    // OnClick fires even when the write was refused; the toggle back comes after it.
    c->FireEvent(XE_EVENT_ONCLICK, &args, nullptr);
    // The box and Value go back to what the binding still holds.
    if (written != 0 && m_pComponent) Toggle();
    return 0;
}

// ---- the mouse and keys

LRESULT Xe_CheckBoxWnd32::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    return PressLeft(message, wParam, lParam, handled, false);
}

LRESULT Xe_CheckBoxWnd32::OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    return ReleaseLeft(message, wParam, lParam, handled, false);
}

// No key is swallowed and nothing repainted: the arrows reach the control.
LRESULT Xe_CheckBoxWnd32::OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    return KeyDown(message, wParam, lParam, handled, false);
}

// Nothing is recorded for a system key.
LRESULT Xe_CheckBoxWnd32::OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    return SysKeyDown(message, wParam, lParam, handled, false);
}

LRESULT Xe_CheckBoxWnd32::OnGetDlgCode(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The default answer is kept and the button flag added, so the dialog code sees a button in
    // spite of the owner drawing.
    return DefWindowProc(message, wParam, lParam) | DLGC_BUTTON;
}

// ---- focus

// The focus handling is the push button window's, without repainting; a window of a
// component being set up passes nothing on to the control.
LRESULT Xe_CheckBoxWnd32::OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    Xe_CheckBox* c = m_pComponent;
    if (!c || !c->GetContainer() || c->IsInit()) return 0;
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    // The default handling may end with the component gone; then its plain result is returned and
    // no focus work is done.
    return m_pComponent ? FocusArrived(result, false) : result;
}

LRESULT Xe_CheckBoxWnd32::OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    Xe_CheckBox* c = m_pComponent;
    if (!c || !c->GetContainer() || c->IsInit()) return 0;
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    // For this message wParam is the window receiving the focus, and it can be null.
    return m_pComponent ? FocusLeft(result, (HWND)wParam, false) : result;
}
