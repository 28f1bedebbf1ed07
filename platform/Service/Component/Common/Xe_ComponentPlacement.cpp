// Moving a component: MoveWindow, the placement setters and how the window follows
// the rectangle within its (possibly scrolled) parent.
#include <xeport/user.h>
#include <xeport/userpaint.h>

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_Container.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {
enum : int {
    XE_COMP_ERR_ARGUMENT = XE_MSG_BAD_ARGUMENT,
    XE_COMP_WARN_NEGATIVE = XE_MSG_WARN_NEGATIVE,
};

// Coordinates wrap as 32-bit ones do: a document's numbers can be anything.
int Sum(int a, int b) {
    // The sum is formed in 64 bits because overflow of a signed int is undefined. 2147483647 plus
    // 1 comes back as -2147483648.
    return (int)((long long)a + b);
}
int Diff(int a, int b) {
    return (int)((long long)a - b);
}
} // namespace

// Answers 1 even when a non-visual component was left where it is.
int Xe_Component::MoveWindow(int x, int y, int width, int height) {
    // A non-visual component has no place on the form outside the designer.
    if (m_bDesignTime || m_nComponentStyle != XE_COMSTYLE_NONVISUAL)
        _MoveWindow(x, y, width, height);
    return 1;
}

LONG Xe_Component::OnMoveWindow(const RECT& newRect, const RECT& oldRect) {
    HWND hwnd = GetHandle();
    const int width = Diff(newRect.right, newRect.left);
    const int height = Diff(newRect.bottom, newRect.top);
    // The design-time path comes before the checks below, so it applies the rectangle even if it
    // is unchanged, during the initial phase or with redraw off.
    if (m_bDesignTime) {
        // The designer shows the form unscrolled.
        if (hwnd) ::MoveWindow(hwnd, newRect.left, newRect.top, width, height, TRUE);
        if (m_nComponentStyle == XE_COMSTYLE_WINDOWLESS ||
            m_nComponentStyle == XE_COMSTYLE_NONVISUAL)
            OnRedraw(1);
        return 0;
    }
    // _MoveWindow has already stored the new rectangle by now, so these cases hold back the window
    // or the redraw, not the component's own position.
    if (EqualRect(&newRect, &oldRect) || m_bInit || !m_bRedraw) return 0;
    switch (m_nComponentStyle) {
    case XE_COMSTYLE_WINDOW:
    case XE_COMSTYLE_CONTAINER:
        if (hwnd) {
            HWND parent = GetParent(hwnd);
            // With left 100 and the parent scrolled by 40 the window goes to 60. A window without
            // a parent is not shifted.
            const int dx = parent ? GetScrollPos(parent, SB_HORZ) : 0;
            const int dy = parent ? GetScrollPos(parent, SB_VERT) : 0;
            ::MoveWindow(hwnd, Diff(newRect.left, dx), Diff(newRect.top, dy), width, height, TRUE);
            // What lies beneath a transparent window shows through it, so moving it also asks for
            // a redraw.
            if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT) OnRedraw(1);
        }
        break;
    // There is no window to move, so the component is redrawn instead.
    case XE_COMSTYLE_WINDOWLESS:
        OnRedraw(1);
        break;
    default:
        break;
    }
    return 0;
}

LONG Xe_Component::_MoveWindow(int left, int top, int width, int height) {
    RECT old = m_rect;
    // The far edges are derived: left 10 and width 100 give right 110. The rectangle is stored
    // before the container and the window are told, so code they call back into sees the new
    // position.
    m_rect = {left, top, Sum(left, width), Sum(top, height)};
    if (m_pContainer) m_pContainer->MoveComponent(m_strID, left, top, width, height);
    return OnMoveWindow(m_rect, old);
}

void Xe_Component::SetLeft(int value) {
    if (value == m_rect.left) return;
    // The width is read before m_rect.left changes, so the component shifts without being resized.
    // Left 10 and right 110 moved to 50 give right 150.
    int width = GetWidth();
    if (m_bInit) {
        m_rect.left = value;
        m_rect.right = Sum(value, width);
        return;
    }
    MoveWindow(value, m_rect.top, width, GetHeight());
}

void Xe_Component::SetTop(int value) {
    if (value == m_rect.top) return;
    int height = GetHeight();
    if (m_bInit) {
        m_rect.top = value;
        m_rect.bottom = Sum(value, height);
        return;
    }
    MoveWindow(m_rect.left, value, GetWidth(), height);
}

void Xe_Component::SetWidth(int value) {
    if (value == GetWidth()) return;
    // Width and Left may load in either order. Width 100 at left 0 stores right 100, and a later
    // Left of 20 keeps that width and stores right 120.
    if (m_bInit) {
        m_rect.right = Sum(m_rect.left, value);
        return;
    }
    MoveWindow(m_rect.left, m_rect.top, value, GetHeight());
}

void Xe_Component::SetHeight(int value) {
    if (value == GetHeight()) return;
    if (m_bInit) {
        m_rect.bottom = Sum(m_rect.top, value);
        return;
    }
    MoveWindow(m_rect.left, m_rect.top, GetWidth(), value);
}

LONG Xe_Component::set_Left(const Xe_VariantList*, const Xe_Variant& value) {
    SetLeft(value.ToInteger());
    return 0;
}

LONG Xe_Component::set_Top(const Xe_VariantList*, const Xe_Variant& value) {
    SetTop(value.ToInteger());
    return 0;
}

LONG Xe_Component::set_Width(const Xe_VariantList*, const Xe_Variant& value) {
    int width = value.ToInteger();
    // A negative width is accepted silently in the initial phase. Afterwards the designer refuses
    // it and keeps the old one, while at run time it is reported as a warning and still applied.
    if (!m_bInit && width < 0) {
        if (m_bDesignTime) return Report(XE_COMP_ERR_ARGUMENT, m_strID, u"Width");
        Report(XE_COMP_WARN_NEGATIVE, u"Width");
    }
    SetWidth(width);
    return 0;
}

LONG Xe_Component::set_Height(const Xe_VariantList*, const Xe_Variant& value) {
    int height = value.ToInteger();
    if (!m_bInit && height < 0) {
        if (m_bDesignTime) return Report(XE_COMP_ERR_ARGUMENT, m_strID, u"Height");
        Report(XE_COMP_WARN_NEGATIVE, u"Height");
    }
    SetHeight(height);
    return 0;
}

LONG Xe_Component::set_Right(const Xe_VariantList*, const Xe_Variant& value) {
    int right = value.ToInteger();
    // The left edge stays fixed, so a right edge before it means a negative width: left 50 and
    // right 30 give -20. That is why the run-time warning names Width.
    if (!m_bInit && (right < 0 || right < m_rect.left)) {
        if (m_bDesignTime) return Report(XE_COMP_ERR_ARGUMENT, m_strID, u"Right");
        Report(XE_COMP_WARN_NEGATIVE, u"Width");
    }
    if (right == m_rect.right) return 0;
    // In the initial phase the edge alone is stored, so order matters. Right 200 followed by Left
    // 50 ends at right 250, since SetLeft keeps the width; Left first ends at 200.
    if (m_bInit)
        m_rect.right = right;
    else
        MoveWindow(m_rect.left, m_rect.top, Diff(right, m_rect.left), GetHeight());
    return 0;
}

LONG Xe_Component::set_Bottom(const Xe_VariantList*, const Xe_Variant& value) {
    int bottom = value.ToInteger();
    // Works as set_Right does, with the top edge fixed: top 30 and bottom 80 give a height of 50,
    // and the run-time warning names Height.
    if (!m_bInit && (bottom < 0 || bottom < m_rect.top)) {
        if (m_bDesignTime) return Report(XE_COMP_ERR_ARGUMENT, m_strID, u"Bottom");
        Report(XE_COMP_WARN_NEGATIVE, u"Height");
    }
    if (bottom == m_rect.bottom) return 0;
    if (m_bInit)
        m_rect.bottom = bottom;
    else
        MoveWindow(m_rect.left, m_rect.top, GetWidth(), Diff(bottom, m_rect.top));
    return 0;
}
