// The splitter base: its properties, the mouse events it raises, its moves by script
// or by the form, the drag steps both kinds share and the end of its window.
#include "components/XeSplit/Xe_SplitComp.h"

#include <xeport/user.h>
#include <xeport/userpaint.h>
#include <xeport/winmsg.h>

#include "XePlatformLib/Xe_Container.h"
#include "XeScriptLib/Xe_ExprObject.h"
#include "components/XeSplit/Xe_Split.h"
#include "components/XeSplit/Xe_SplitJoint.h"
#include "components/XeSplit/Xe_SplitWin32.h"
#include "components/XeSplit/Xe_SplitGeometry.h"
#include "XeClassLib/Xe_MsgCodes.h"

using namespace xe_split;

namespace {

constexpr int kBorderDefault = 4;
constexpr LONG kRefusedNow = XE_MSG_VALUE_NOT_SET;

// The word of a border kind as the writer puts it; null for Default.
const WCHAR* BorderWord(int kind) {
    // Kind 4, kBorderDefault, takes the default branch together with numbers that have no word, so
    // OnReqCache writes no Border attribute for it.
    switch (kind) {
    case 0:
        return u"None";
    case 1:
        return u"Flat";
    case 2:
        return u"Raised";
    case 3:
        return u"Sunken";
    case 5:
        return u"SunkenEdge";
    case 6:
        return u"RaisedEdge";
    default:
        return nullptr;
    }
}

bool IsTrue(const Xe_Variant& value) {
    // Text other than these two words counts as false, an empty text included: "true" and "1"
    // switch on, "yes" does not.
    const Xe_WString text = value.ToString();
    return text.CompareNoCase(u"TRUE") == 0 || text.CompareNoCase(u"1") == 0;
}

int ArgInt(const Xe_VariantList* args, int index) {
    // A null list or a null item counts as 0, so Click without arguments reports the point 0, 0.
    const Xe_Variant* item = args ? args->GetItem(index) : nullptr;
    return item ? item->ToInteger() : 0;
}

} // namespace

// The kind must match the derived class, 0 for Xe_Split and 1 for Xe_SplitJoint, because the base
// downcasts on this number alone. The border's word and number are set here as a pair.
Xe_SplitComp::Xe_SplitComp(int kind) : m_nKind(kind) {
    SetComponentStyle(XE_COMSTYLE_WINDOW);
    m_strBorder = u"Default";
    m_nBorder = kBorderDefault;
}

Xe_SplitComp::~Xe_SplitComp() {
    // A splitter deleted without being destroyed leaves nothing behind either.
    DestroyDragWindow();
    // After OnDestroyComponent this finds no entry and returns at once; the steps around it then
    // meet a null window and an emptied list, so running all three again does nothing.
    Unregister();
    DeleteJointBindings();
}

// ---- the component base's operations

LONG Xe_SplitComp::OnDefaultProperty() {
    m_bMoveOnDrag = false;
    SetBorderInfo(Xe_WString(u"Default"));
    return 0;
}

LONG Xe_SplitComp::GetDefaultBorderValue(Xe_WString& border) {
    border = u"Default";
    return 0;
}

LONG Xe_SplitComp::OnSetFocus() {
    return 0;
}

LONG Xe_SplitComp::OnReqCache(Xe_NamedStrList& attributes) {
    // The old attribute goes first, so a border that went back to Default does not keep its former
    // word.
    attributes.DelStr(u"Border");
    if (const WCHAR* word = BorderWord(m_nBorder))
        attributes.AddStr(Xe_WString(u"Border"), Xe_WString(word), 1);
    if (m_bMoveOnDrag) attributes.AddStr(Xe_WString(u"MoveOnDrag"), Xe_WString(u"TRUE"), 1);
    return 0;
}

LONG Xe_SplitComp::OnDestroyComponent() {
    DestroyDragWindow();
    Unregister();
    DeleteJointBindings();
    return 0;
}

void Xe_SplitComp::DestroyDragWindow() {
    if (!m_pDragWnd) return;
    // Both pointers are cleared before Release, so whatever runs during it finds no drag window,
    // and a second call returns at the top. m_pWnd is left alone when it names another window.
    if (m_pWnd == m_pDragWnd) m_pWnd = nullptr;
    Xe_SplitWin32* window = m_pDragWnd;
    m_pDragWnd = nullptr;
    window->Release();
}

void Xe_SplitComp::DeleteJointBindings() {
    for (int i = 0; i < m_jointBindings.Count(); ++i)
        delete static_cast<XE_SPLITBIND*>(m_jointBindings.Items(i));
    m_jointBindings.Clear();
}

HWND Xe_SplitComp::GetFormWnd() {
    return GetParentWnd();
}

CWnd* Xe_SplitComp::CreateDragWindow(int controlId) {
    auto* window = new Xe_SplitWin32(this);
    // The last argument is the disabled state, hence the negation. On failure m_pDragWnd is still
    // null and nothing has been registered, so deleting the window is all the cleanup needed.
    if (!window->CreateSplit(m_rect, GetParentWnd(), controlId, !GetEnable())) {
        delete window;
        return nullptr;
    }
    m_pDragWnd = window;
    CreateComponent(window);
    // Registering comes last because a bar is offered to the form's joints inside this call, and
    // they should meet a splitter that already has its window.
    Register();
    return window;
}

// ---- properties and the method

LONG Xe_SplitComp::set_Border(const Xe_VariantList*, const Xe_Variant& value) {
    SetBorderInfo(value.ToString());
    // While initialising nothing is repainted; later a repaint needs redraw to be on, except in
    // design mode, which repaints regardless.
    if (!IsInit() && (IsDesignTime() || GetRedraw()))
        if (HWND hwnd = GetHandle()) InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LONG Xe_SplitComp::get_MoveOnDrag(const Xe_VariantList*, Xe_Variant& result) {
    result = Xe_WString(m_bMoveOnDrag ? u"TRUE" : u"FALSE");
    return 0;
}

LONG Xe_SplitComp::set_MoveOnDrag(const Xe_VariantList*, const Xe_Variant& value) {
    // The flag decides whether a drag is measured from m_rect or from m_trackRect and whether the
    // tracking rectangle is drawn. Switching it halfway would change the reference between two
    // steps.
    if (m_bSplitDragging && !IsInit() && !IsDesignTime()) return RefuseDuringDrag(u"MoveOnDrag");
    m_bMoveOnDrag = IsTrue(value);
    return 0;
}

LONG Xe_SplitComp::method_Click(const Xe_VariantList* args, Xe_Variant&) {
    Xe_VariantList point;
    point.Add(Xe_Variant((LONG)ArgInt(args, 0)));
    point.Add(Xe_Variant((LONG)ArgInt(args, 1)));
    // Only the click event is raised: no mouse-down comes with it and the stored press position
    // stays as it was.
    return FireEvent(XE_EVENT_ONCLICK, &point, nullptr);
}

LONG Xe_SplitComp::RefuseDuringDrag(const WCHAR* property) {
    return Report(kRefusedNow, m_strID, Xe_WString(property));
}

void Xe_SplitComp::Warn(int code, const Xe_WString& first) {
    if (m_pContainer && m_pContainer->IsSystemLogMode() && !XeIsWarningDisabled())
        Report(code, first);
}

void Xe_SplitComp::Warn(int code, const Xe_WString& first, const Xe_WString& second) {
    if (m_pContainer && m_pContainer->IsSystemLogMode() && !XeIsWarningDisabled())
        Report(code, first, second);
}

// ---- mouse events: button names are "0" left, "1" middle, "2" right

namespace {

Xe_VariantList ButtonArgs(const WCHAR* button, int x, int y) {
    Xe_VariantList args;
    args.Add(Xe_Variant(Xe_WString(button)));
    args.Add(Xe_Variant((LONG)x));
    args.Add(Xe_Variant((LONG)y));
    return args;
}

Xe_VariantList PointArgs(int x, int y) {
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)x));
    args.Add(Xe_Variant((LONG)y));
    return args;
}

LPARAM Packed(int x, int y) {
    // The casts keep the low 16 bits, so a negative coordinate survives as a signed word: -5
    // becomes 0xFFFB, which a reader of signed words takes as -5 again.
    return MAKELPARAM((WORD)x, (WORD)y);
}

} // namespace

UINT Xe_SplitComp::MouseKeys(int keys) {
    // The two sets of bits differ, so a keys word must not be passed on as it is: 0x10 is the left
    // button here but MK_MBUTTON in Windows. Left with Shift, 0x14, becomes MK_LBUTTON and
    // MK_SHIFT, 0x05.
    UINT flags = 0;
    if (keys & XE_SPLIT_KEY_RBUTTON) flags |= MK_RBUTTON;
    if (keys & XE_SPLIT_KEY_LBUTTON) flags |= MK_LBUTTON;
    if (keys & XE_SPLIT_KEY_SHIFT) flags |= MK_SHIFT;
    if (keys & XE_SPLIT_KEY_CTRL) flags |= MK_CONTROL;
    if (keys & XE_SPLIT_KEY_MBUTTON) flags |= MK_MBUTTON;
    return flags;
}

void Xe_SplitComp::OnLButtonDown(int x, int y, int) {
    // The press position is stored before either event, so it is in place while the handlers run.
    // The click is raised on the press, right after the mouse-down, and not on the release.
    m_nPressX = x;
    m_nPressY = y;
    Xe_VariantList down = ButtonArgs(u"0", x, y);
    FireEvent(XE_EVENT_ONMOUSEDOWN, &down, nullptr);
    Xe_VariantList click = PointArgs(x, y);
    FireEvent(XE_EVENT_ONCLICK, &click, nullptr);
}

int Xe_SplitComp::OnLButtonUp(int x, int y, int) {
    Xe_VariantList up = ButtonArgs(u"0", x, y);
    FireEvent(XE_EVENT_ONMOUSEUP, &up, nullptr);
    // The position is reset only after the event, so it still holds the press while the mouse-up
    // handler runs.
    m_nPressX = -1;
    m_nPressY = -1;
    return -1;
}

void Xe_SplitComp::OnLButtonDblClk(int x, int y, int) {
    Xe_VariantList args = PointArgs(x, y);
    FireEvent(XE_EVENT_ONDBLCLICK, &args, nullptr);
}

void Xe_SplitComp::OnRButtonDown(int x, int y, int keys) {
    // The component base's default event goes first, then the script's own mouse-down; the
    // default's answer does not hold the second back.
    FireDefaultRButtonDownEvent(WM_RBUTTONDOWN, MouseKeys(keys), Packed(x, y));
    Xe_VariantList down = ButtonArgs(u"2", x, y);
    FireEvent(XE_EVENT_ONMOUSEDOWN, &down, nullptr);
}

void Xe_SplitComp::OnRButtonUp(int x, int y, int keys) {
    FireDefaultRButtonUpEvent(WM_RBUTTONUP, MouseKeys(keys), Packed(x, y));
    Xe_VariantList up = ButtonArgs(u"2", x, y);
    FireEvent(XE_EVENT_ONMOUSEUP, &up, nullptr);
}

void Xe_SplitComp::OnMButtonDown(int x, int y, int) {
    Xe_VariantList down = ButtonArgs(u"1", x, y);
    FireEvent(XE_EVENT_ONMOUSEDOWN, &down, nullptr);
}

void Xe_SplitComp::OnMButtonUp(int x, int y, int) {
    Xe_VariantList up = ButtonArgs(u"1", x, y);
    FireEvent(XE_EVENT_ONMOUSEUP, &up, nullptr);
}

int Xe_SplitComp::OnMouseMove(int x, int y, int keys) {
    return FireDefaultMouseMoveEvent(WM_MOUSEMOVE, MouseKeys(keys), Packed(x, y));
}

int Xe_SplitComp::OnMouseLeave() {
    return FireDefaultMouseLeaveEvent(WM_MOUSELEAVE, 0, 0);
}

int Xe_SplitComp::OnJointMove(Xe_SplitJoint*, const RECT&, int) {
    return 0;
}

// ---- moves by script or by the form

LONG Xe_SplitComp::_MoveWindow(int left, int top, int width, int height) {
    // Moves asked for by a CanMove handler, or coming back while the window is being moved below,
    // are dropped and still answered with 0. This stops the move from entering itself.
    if (m_bInCanMove || m_bInOwnMove) return 0;
    const RECT old = m_rect;
    const RECT proposed{left, top, Sum(left, width), Sum(top, height)};
    RECT moved = proposed;
    LimitMoveRect(old, proposed, moved);
    // The container is told the limited rectangle, not the one asked for, and even when it equals
    // the present one.
    if (m_pContainer)
        m_pContainer->MoveComponent(m_strID, moved.left, moved.top, Diff(moved.right, moved.left),
                                    Diff(moved.bottom, moved.top));
    // The tracking rectangle is drawn by inversion. If the window moved beneath it, the second
    // inversion would meet other pixels and leave marks, so it is taken off first.
    const bool tracking = m_bSplitDragging && !m_bMoveOnDrag;
    if (tracking) TrackingOff();
    if (!Same(moved, m_rect)) {
        m_rect = moved;
        // Inside an OnMove handler only m_rect changes. TryMove sees the difference when the event
        // returns and hands that rectangle to its caller, which then does the real move.
        if (!m_bInOnMove) {
            m_bInOwnMove = true;
            if (HWND hwnd = GetHandle()) {
                HWND parent = GetParent(hwnd);
                // m_rect counts from the form's origin, the child window from the visible corner.
                // With left at 300 and the form scrolled by 120, the window goes to 180.
                const int dx = parent ? GetScrollPos(parent, SB_HORZ) : 0;
                const int dy = parent ? GetScrollPos(parent, SB_VERT) : 0;
                ::MoveWindow(hwnd, Diff(moved.left, dx), Diff(moved.top, dy),
                             Diff(moved.right, moved.left), Diff(moved.bottom, moved.top),
                             GetRedraw() ? TRUE : FALSE);
            }
            // The followers move after the window, while m_bInOwnMove is still set, so a move they
            // send back to this splitter is ignored.
            OnRectMoved(old, moved);
            m_bInOwnMove = false;
        }
    }
    // What ran during the move may have ended the drag, so the flag is read again before the
    // rectangle is drawn.
    if (tracking && m_bSplitDragging) TrackingOn();
    return 0;
}

// ---- the drag steps both kinds share

void Xe_SplitComp::AddCentres(Xe_VariantList& args, const RECT& rect) {
    // A bar adds one number and a joint two, so the length of each event's argument list depends
    // on the kind.
    if (m_nKind == 0) {
        args.Add(Xe_Variant((LONG) static_cast<Xe_Split*>(this)->Centre(rect)));
        return;
    }
    args.Add(Xe_Variant((LONG)Mid(rect.left, rect.right)));
    args.Add(Xe_Variant((LONG)Mid(rect.top, rect.bottom)));
}

RECT Xe_SplitComp::DragProposal(int x, int y) {
    RECT proposal = m_rect;
    // A joint shifts on both axes, a bar on one. With the spot at x 50 and the mouse at 65, a bar
    // that is not vertical goes from left 100 to 115 and ignores y.
    const bool horizontal = m_nKind == 1 || !static_cast<Xe_Split*>(this)->IsVertical();
    const bool vertical = m_nKind == 1 || static_cast<Xe_Split*>(this)->IsVertical();
    if (horizontal) OffsetRect(&proposal, Diff(x, m_nSpotX), 0);
    if (vertical) OffsetRect(&proposal, 0, Diff(y, m_nSpotY));
    return proposal;
}

bool Xe_SplitComp::Refused(int eventId, const Xe_VariantList& args) {
    Xe_Variant result;
    const LONG status = FireEvent(eventId, &args, &result);
    // An event that fails or leaves a null result does not refuse; the handler has to answer
    // "FALSE" or "0" explicitly.
    if (status != 0 || result.vt == XE_VAR_NULL) return false;
    const Xe_WString text = result.ToString();
    return text.CompareNoCase(u"FALSE") == 0 || text.CompareNoCase(u"0") == 0;
}

int Xe_SplitComp::CommonBegin() {
    // The spot and m_trackRect must be set before this call: the event reports the spot and
    // TrackingOn draws m_trackRect. A bar's handler gets three numbers, a joint's four. A refusal
    // returns before any drag state changes.
    if (IsHandledEvent(XE_SPLIT_EVT_BEGINMOVE)) {
        Xe_VariantList args;
        AddCentres(args, m_rect);
        args.Add(Xe_Variant((LONG)m_nSpotX));
        args.Add(Xe_Variant((LONG)m_nSpotY));
        if (Refused(XE_SPLIT_EVT_BEGINMOVE, args)) return 0;
    }
    m_bSplitDragging = true;
    if (!m_bMoveOnDrag) TrackingOn();
    return 1;
}

namespace {

// The centres of the new rectangle and their change from the reference.
Xe_VariantList MoveReport(const Xe_VariantList& now, const Xe_VariantList& before) {
    Xe_VariantList args;
    // Both lists must be equally long, since they are read by the same index. A joint going from
    // 200, 150 to 230, 140 reports 230, 140, 30, -10; a bar going from 200 to 230 reports 230, 30.
    for (int i = 0; i < now.Count(); ++i) args.Add(*now.GetItem(i));
    for (int i = 0; i < now.Count(); ++i)
        args.Add(
            Xe_Variant((LONG)Diff(now.GetItem(i)->ToInteger(), before.GetItem(i)->ToInteger())));
    return args;
}

} // namespace

int Xe_SplitComp::Track(const RECT& reference, const RECT& proposal, RECT& limited) {
    if (!m_bSplitDragging) return 0;
    // The limits are applied from the component's rectangle, while the reported change is measured
    // from the reference. Without MoveOnDrag the two differ as soon as the tracking rectangle has
    // moved.
    LimitMoveRect(m_rect, proposal, limited);
    if (Same(limited, reference)) return 0;
    Xe_VariantList now, before;
    AddCentres(now, limited);
    AddCentres(before, reference);
    Xe_VariantList args = MoveReport(now, before);
    FireEvent(XE_SPLIT_EVT_MOVING, &args, nullptr);
    // The OnMoving handler may have stopped the drag; drawing then would leave a rectangle that no
    // later step removes.
    if (!m_bMoveOnDrag && m_bSplitDragging) TrackingMove(limited);
    return 1;
}

int Xe_SplitComp::Ending(const RECT& reference, const RECT& proposal, RECT& limited) {
    const RECT from = reference;
    // The drag is over and the tracking rectangle gone before the script hears of it, so the
    // handler runs with the dragging flag off. The event fires even when nothing moved.
    StopDrag();
    LimitMoveRect(m_rect, proposal, limited);
    Xe_VariantList now, before;
    AddCentres(now, limited);
    AddCentres(before, from);
    Xe_VariantList args = MoveReport(now, before);
    FireEvent(XE_SPLIT_EVT_ENDMOVE, &args, nullptr);
    // The comparison uses the rectangle as it stands after the event, so a move made by the
    // handler counts.
    return Same(limited, m_rect) ? 0 : 1;
}

void Xe_SplitComp::StopDrag() {
    m_bSplitDragging = false;
    TrackingOff();
}

int Xe_SplitComp::TryMove(const RECT& proposal, RECT& result) {
    RECT limited = proposal;
    // When the limits leave nothing to move, result is not written; callers must go by the return
    // value.
    LimitMoveRect(m_rect, proposal, limited);
    if (Same(limited, m_rect)) return 0;
    result = limited;
    const RECT old = m_rect;
    // During the splitter's own move neither event is raised and m_rect is left alone; only the
    // limited rectangle is handed back.
    if (!m_bInOwnMove) {
        Xe_VariantList args;
        AddCentres(args, old);
        AddCentres(args, limited);
        if (IsHandledEvent(XE_SPLIT_EVT_CANMOVE)) {
            // While the script is being asked, _MoveWindow ignores calls, so the handler can
            // answer but not move the splitter.
            m_bInCanMove = true;
            const bool refused = Refused(XE_SPLIT_EVT_CANMOVE, args);
            m_bInCanMove = false;
            if (refused) return 0;
        }
        // OnMove handlers must already see the new place. m_rect stays changed on return, which is
        // why MoveByTry puts the old one back before moving.
        m_rect = limited;
        if (IsHandledEvent(XE_EVENT_ONMOVE)) {
            m_bInOnMove = true;
            FireEvent(XE_EVENT_ONMOVE, &args, nullptr);
            m_bInOnMove = false;
            // A handler that moved the splitter chose where it goes.
            if (!Same(m_rect, limited)) result = m_rect;
        }
    }
    // A handler that put the splitter back where it started turns the move into none, and 0 is
    // returned.
    return Same(result, old) ? 0 : 1;
}

int Xe_SplitComp::MoveByTry(const RECT& proposal) {
    const RECT old = m_rect;
    RECT result = old;
    const int moves = TryMove(proposal, result);
    // The window follows from where it stands, so that the move and what follows it run.
    m_rect = old;
    if (moves)
        MoveWindow(result.left, result.top, Diff(result.right, result.left),
                   Diff(result.bottom, result.top));
    return moves;
}

// ---- the tracking rectangle

void Xe_SplitComp::TrackingOn() {
    if (m_bTrackShown) return;
    // Inverting the same pixels twice restores them, so showing and hiding make the same call and
    // only m_bTrackShown tells them apart. m_trackRect must not change while shown except through
    // TrackingMove, or the old outline could not be removed.
    Xe_SplitWin32::InvertTracking(GetParentWnd(), &m_trackRect, nullptr);
    m_bTrackShown = true;
}

void Xe_SplitComp::TrackingOff() {
    if (!m_bTrackShown) return;
    Xe_SplitWin32::InvertTracking(GetParentWnd(), &m_trackRect, nullptr);
    m_bTrackShown = false;
}

void Xe_SplitComp::TrackingMove(const RECT& to) {
    // The old place is copied before it is overwritten, because it has to be inverted once more to
    // vanish. When nothing is shown, null is passed and only the new place is drawn.
    const RECT from = m_trackRect;
    m_trackRect = to;
    Xe_SplitWin32::InvertTracking(GetParentWnd(), m_bTrackShown ? &from : nullptr, &m_trackRect);
    m_bTrackShown = true;
}
