// The splitter joint: its four bar ids, binding the bars they name, its limits, its drag
// and how it follows a bar that moves.
#include "components/XeSplit/Xe_SplitJoint.h"

#include <algorithm>

#include <xeport/synch.h>
#include <xeport/user.h>

#include "XePlatformLib/Xe_Container.h"
#include "components/XeSplit/Xe_Split.h"
#include "components/XeSplit/Xe_SplitWin32.h"
#include "components/XeSplit/Xe_SplitGeometry.h"
#include "XeClassLib/Xe_MsgCodes.h"

using namespace xe_split;

namespace {

constexpr LONG kRefusedNow = XE_MSG_VALUE_NOT_SET;
constexpr int kNoComponent = XE_MSG_NO_TARGET_COMPONENT;
constexpr int kWarning = XE_MSG_TWO_LINES;
// The pause before a joint dragged by itself takes its place.
constexpr DWORD kSettleMs = 30;

// Indexed by side number: left 0, top 1, right 2, bottom 3. The names in OnReqCache and the bits
// in VisibleSides follow the same order, so they have to change together.
const WCHAR* const kSideWords[4] = {u"Left", u"Top", u"Right", u"Bottom"};

int Opposite(int side) {
    return (side + 2) % 4;
}

// Corrects one axis to [low, high]: the high limit wins. Whether it moved.
bool Clamp(LONG& nearEdge, LONG& farEdge, int low, int high) {
    // Both edges get the same shift, so the size is kept. With limits 0 and 100, edges 90 and 110
    // become 80 and 100. A piece longer than the range, -5 to 15 within 0 to 10, ends at -10 and
    // 10: the second test replaces the first shift.
    int shift = 0;
    if (nearEdge < low) shift = Diff(low, nearEdge);
    if (Sum(farEdge, shift) > high) shift = Diff(high, farEdge);
    nearEdge = Sum(nearEdge, shift);
    farEdge = Sum(farEdge, shift);
    return shift != 0;
}

} // namespace

Xe_SplitJoint::Xe_SplitJoint() : Xe_SplitComp(1) {
    for (XE_SPLITBIND& record : m_records) record.Clear();
}

Xe_SplitJoint::~Xe_SplitJoint() = default;

// ---- the component base's operations

CWnd* Xe_SplitJoint::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*,
                                       int controlId) {
    CWnd* window = CreateDragWindow(controlId);
    // BindSide does nothing before the container has started, so a joint created earlier is bound
    // by its start event; one created later has to bind here.
    if (window && m_pContainer && m_pContainer->GetLoadState() == XE_CONTAINER_STARTED) BindAll();
    return window;
}

LONG Xe_SplitJoint::OnDefaultProperty() {
    Xe_SplitComp::OnDefaultProperty();
    for (Xe_WString& id : m_ids) id.Empty();
    return 0;
}

LONG Xe_SplitJoint::OnReqCache(Xe_NamedStrList& attributes) {
    Xe_SplitComp::OnReqCache(attributes);
    static const WCHAR* const kNames[4] = {u"JointLeft", u"JointTop", u"JointRight",
                                           u"JointBottom"};
    for (int side = 0; side < 4; ++side)
        if (!m_ids[side].IsEmpty()) attributes.AddStr(Xe_WString(kNames[side]), m_ids[side], 1);
    return 0;
}

LONG Xe_SplitJoint::OnStartEventForComponent(const Xe_VariantList* args, Xe_Variant* value) {
    if (!IsDesignTime()) BindAll();
    return Xe_SplitComp::OnStartEventForComponent(args, value);
}

// ---- binding the sides

void Xe_SplitJoint::BindAll() {
    // Bound sides are skipped, so this can run again without measuring their offsets anew.
    for (int side = 0; side < 4; ++side)
        if (!m_ids[side].IsEmpty() && !m_bars[side]) BindSide(side);
}

// Looks up the bar, measures the offset record and registers it with the bar, so that moves can
// pass both ways. A result of 0 doesn't prove that a bar is bound, since it is also returned while
// the container hasn't started; m_bars tells.
LONG Xe_SplitJoint::BindSide(int side) {
    Xe_Split* bound = m_bars[side];
    if (bound && bound->GetID().CompareNoCase(m_ids[side]) == 0) return 0;
    if (!m_pContainer || m_pContainer->GetLoadState() != XE_CONTAINER_STARTED) return 0;
    if (bound) {
        // A bar that took another id leaves this side.
        m_bars[side] = nullptr;
        m_records[side].Clear();
        bound->RemoveJointBinding(this);
    }
    auto* bar = static_cast<Xe_Split*>(FindRegistered(m_pContainer, m_ids[side], 0));
    if (!bar) {
        Warn(kNoComponent, m_ids[side]);
        return kRefusedNow;
    }
    m_bars[side] = bar;
    if (!IsInit()) CheckPlace(side, *bar);
    XE_SPLITBIND& record = m_records[side];
    record.Measure(side, m_rect, bar->GetRect());
    record.joint = this;
    record.bar = bar;
    bar->AddJointBinding(record);
    return 0;
}

void Xe_SplitJoint::CheckPlace(int side, Xe_Split& bar) {
    const RECT j = m_rect;
    const RECT b = bar.GetRect();
    // An odd place only brings a warning; the binding stays. For a joint at (100, 50, 110, 60), a
    // left bar may reach as far as x 105, the centre, and has to meet the joint's height: a bottom
    // of 50 still counts as touching, a top of 60 doesn't.
    const bool apartVertically = b.bottom < j.top || b.top >= j.bottom;
    const bool apartHorizontally = b.left >= j.right || b.right < j.left;
    bool odd = false;
    switch (side) {
    case XE_SPLIT_LEFT:
        odd = !bar.IsVertical() || b.right > Mid(j.left, j.right) || apartVertically;
        break;
    case XE_SPLIT_TOP:
        odd = bar.IsVertical() || b.bottom > j.bottom || apartHorizontally;
        break;
    case XE_SPLIT_RIGHT:
        odd = !bar.IsVertical() || b.left < j.left || apartVertically;
        break;
    default:
        odd = bar.IsVertical() || b.top < j.top || apartHorizontally;
        break;
    }
    if (!odd) return;
    const WCHAR* direction = side == XE_SPLIT_LEFT || side == XE_SPLIT_RIGHT ? u"VERT" : u"HORZ";
    Xe_WString text;
    text.Format(u"Warning : Joint%s may be setted to bind with split that might not be placed %s "
                u"of Joint or not set \"direct\" property to %s.",
                kSideWords[side], kSideWords[side], direction);
    Warn(kWarning, m_strID, text);
}

Xe_Split* Xe_SplitJoint::GetSideBar(int side) {
    if (side < 0 || side > 3) return nullptr;
    // Not a plain getter: a side whose bar was missing earlier is tried again here, and that can
    // warn. The window reaches it through VisibleSides when it paints a joint or picks its cursor.
    if (!m_bars[side] && !m_ids[side].IsEmpty()) BindSide(side);
    return m_bars[side];
}

void Xe_SplitJoint::ForgetBar(const Xe_SplitComp* bar) {
    // There is no early exit, because one bar may fill several sides. Just the address is compared
    // and nothing is called on the bar, which may already be on its way out.
    for (int side = 0; side < 4; ++side) {
        if (static_cast<const Xe_SplitComp*>(m_bars[side]) != bar) continue;
        m_bars[side] = nullptr;
        m_records[side].Clear();
    }
}

void Xe_SplitJoint::OfferBar(const Xe_Split* bar) {
    const Xe_WString id = bar->GetID();
    // BindSide searches by id and doesn't take the pointer given here, so the bar has to be
    // registered before it is offered.
    for (int side = 0; side < 4; ++side)
        if (!m_bars[side] && !m_ids[side].IsEmpty() && m_ids[side].CompareNoCase(id) == 0)
            BindSide(side);
}

int Xe_SplitJoint::VisibleSides() {
    // Bits by side number, so top, side 1, gives 4 and right, side 2, gives 2. Visible left and
    // top bars together make 5.
    static const int kBits[4] = {1, 4, 2, 8};
    int sides = 0;
    for (int side = 0; side < 4; ++side)
        if (Xe_Split* bar = GetSideBar(side); bar && bar->GetVisible()) sides |= kBits[side];
    return sides;
}

// ---- the four ids

LONG Xe_SplitJoint::SetSide(int side, const WCHAR* property, const Xe_Variant& value) {
    const Xe_WString id = value.ToString();
    const bool live = !IsInit() && !IsDesignTime();
    if (live && !m_ids[side].IsEmpty() && m_bars[side]) {
        Xe_Split* bar = m_bars[side];
        m_bars[side] = nullptr;
        m_records[side].Clear();
        // RemoveJointBinding is given the joint and no side, so it is called only when no other
        // side still holds this bar.
        bool elsewhere = false;
        for (Xe_Split* other : m_bars) elsewhere = elsewhere || other == bar;
        if (!elsewhere) bar->RemoveJointBinding(this);
    }
    // The id is kept even if the binding below fails, so that OfferBar or GetSideBar can fill the
    // side later.
    m_ids[side] = id;
    if (!id.IsEmpty() && live && BindSide(side) == kRefusedNow)
        return Report(kRefusedNow, m_strID, Xe_WString(property));
    // The painted border is open towards sides with a visible bar, so a changed side changes the
    // picture.
    if (live)
        if (HWND hwnd = GetHandle()) InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

#define XE_JOINT_SIDE(name, side)                                                                  \
    LONG Xe_SplitJoint::get_##name(const Xe_VariantList*, Xe_Variant& result) {                    \
        result = m_ids[side];                                                                      \
        return 0;                                                                                  \
    }                                                                                              \
    LONG Xe_SplitJoint::set_##name(const Xe_VariantList*, const Xe_Variant& value) {               \
        return SetSide(side, u"" #name, value);                                                    \
    }
XE_JOINT_SIDE(JointLeft, XE_SPLIT_LEFT)
XE_JOINT_SIDE(JointTop, XE_SPLIT_TOP)
XE_JOINT_SIDE(JointRight, XE_SPLIT_RIGHT)
XE_JOINT_SIDE(JointBottom, XE_SPLIT_BOTTOM)
#undef XE_JOINT_SIDE

// ---- limits

int Xe_SplitJoint::LimitMoveRect(const RECT& oldRect, const RECT& proposed, RECT& out) {
    out = proposed;
    if (IsDesignTime()) return 1;
    int hMin = 0, vMin = 0, hMax = 0, vMax = 0;
    if (m_pContainer) {
        hMax = std::max(m_pContainer->GetWidth(), m_pContainer->GetCompRight());
        vMax = std::max(m_pContainer->GetHeight(), m_pContainer->GetCompBottom());
    }
    for (Xe_Split* bar : m_bars) {
        if (!bar) continue;
        // A bar with IsVertical true limits the joint's top and bottom, any other its left and
        // right. The tightest limit wins: minimums of 20 and 50 give 50, and a MaxPos of -1 sets
        // none.
        int& low = bar->IsVertical() ? vMin : hMin;
        int& high = bar->IsVertical() ? vMax : hMax;
        low = std::max(low, bar->GetMinPos());
        if (bar->GetMaxPos() != -1) high = std::min(high, bar->GetMaxPos());
    }
    const bool sidesOnly = m_bars[XE_SPLIT_LEFT] && m_bars[XE_SPLIT_RIGHT] &&
                           !m_bars[XE_SPLIT_TOP] && !m_bars[XE_SPLIT_BOTTOM];
    const bool endsOnly = m_bars[XE_SPLIT_TOP] && m_bars[XE_SPLIT_BOTTOM] &&
                          !m_bars[XE_SPLIT_LEFT] && !m_bars[XE_SPLIT_RIGHT];
    bool corrected = false;
    if (sidesOnly) {
        // Bars on both sides move vertically: so does the joint between them.
        corrected = proposed.left != oldRect.left;
        out.left = oldRect.left;
        out.right = oldRect.right;
    } else {
        corrected = Clamp(out.left, out.right, hMin, hMax);
    }
    if (endsOnly) {
        corrected = corrected || proposed.top != oldRect.top;
        out.top = oldRect.top;
        out.bottom = oldRect.bottom;
    } else {
        // Clamp stands first because || would skip it, leaving the vertical axis unlimited, once
        // the horizontal one had been corrected.
        corrected = Clamp(out.top, out.bottom, vMin, vMax) || corrected;
    }
    return corrected ? 0 : 1;
}

// ---- the drag

void Xe_SplitJoint::TellBars(const RECT& rect, int step) {
    for (int side = 0; side < 4; ++side) {
        // Worked on as a copy, so the call keeps its data if the bar's handling clears or measures
        // this side's record again. Sides without a bar are called too, with a cleared record.
        const XE_SPLITBIND record = m_records[side];
        record.MoveBarFromJoint(rect, step);
    }
}

int Xe_SplitJoint::BeginDrag(int x, int y) {
    if (m_bSplitDragging) return 0;
    m_trackRect = m_rect;
    m_nSpotX = x;
    m_nSpotY = y;
    if (!CommonBegin()) return 0;
    for (int side = 0; side < 4; ++side) {
        const XE_SPLITBIND record = m_records[side];
        // One refusal ends the whole drag: the cancel then goes to the four records, including
        // those not yet asked to begin. A cleared record must answer nonzero, or a joint with
        // fewer than four bars could not be dragged.
        if (record.MoveBarFromJoint(m_rect, XE_SPLIT_BEGIN) != 0) continue;
        StopDrag();
        TellBars(m_rect, XE_SPLIT_CANCEL);
        return 0;
    }
    return 1;
}

int Xe_SplitJoint::DragTo(int x, int y) {
    const RECT proposal = DragProposal(x, y);
    RECT limited = proposal;
    if (!Track(Reference(), proposal, limited)) return 0;
    TellBars(limited, XE_SPLIT_TRACK);
    if (m_bMoveOnDrag) MoveByTry(proposal);
    return 0;
}

int Xe_SplitJoint::EndDrag(int x, int y) {
    if (!m_bSplitDragging) return 0;
    const RECT proposal = DragProposal(x, y);
    RECT limited = proposal;
    const int ended = Ending(Reference(), proposal, limited);
    TellBars(limited, XE_SPLIT_END);
    const RECT old = m_rect;
    RECT result = old;
    const int moves = TryMove(proposal, result);
    // The old rectangle is put back after the trial, so MoveWindow starts from it and not from a
    // trial position.
    m_rect = old;
    if (moves) {
        Sleep(kSettleMs);
        MoveWindow(result.left, result.top, Diff(result.right, result.left),
                   Diff(result.bottom, result.top));
    }
    return ended;
}

int Xe_SplitJoint::OnRectMoved(const RECT&, const RECT& newRect) {
    if (IsInit() || IsDesignTime()) return 0;
    TellBars(newRect, XE_SPLIT_COMMIT);
    return 0;
}

int Xe_SplitJoint::OnBarMove(int side, const RECT& rect, int step) {
    if (side < 0 || side > 3) return 0;
    // A bar's drag runs through the joint to the facing bar: a step from the left bar, side 0,
    // goes on to side 2. The commit step chooses its records by changed edges instead.
    const int other = Opposite(side);
    switch (step) {
    case XE_SPLIT_BEGIN: {
        if (m_bSplitDragging) return 0;
        m_trackRect = m_rect;
        // The bar hands over joint rectangles, not mouse points, so there is no grab offset to
        // keep.
        m_nSpotX = 0;
        m_nSpotY = 0;
        const int begun = CommonBegin();
        if (begun) {
            const XE_SPLITBIND record = m_records[other];
            record.MoveBarFromJoint(m_rect, XE_SPLIT_BEGIN);
        }
        return begun;
    }
    case XE_SPLIT_TRACK: {
        RECT limited = rect;
        if (Track(Reference(), rect, limited)) {
            const XE_SPLITBIND record = m_records[other];
            record.MoveBarFromJoint(limited, XE_SPLIT_TRACK);
        }
        return 0;
    }
    case XE_SPLIT_END: {
        if (!m_bSplitDragging) return 0;
        RECT limited = rect;
        Ending(Reference(), rect, limited);
        const XE_SPLITBIND record = m_records[other];
        record.MoveBarFromJoint(limited, XE_SPLIT_END);
        return 0;
    }
    case XE_SPLIT_COMMIT: {
        const RECT before = m_rect;
        if (!Same(rect, m_rect)) MoveByTry(rect);
        // Compared with the rectangle saved before MoveByTry, which can change m_rect. From (100,
        // 50, 110, 60) to (100, 70, 110, 80) the top and bottom edges differ, so the records of
        // sides 1 and 3 get the commit.
        const bool changed[4] = {before.left != rect.left, before.top != rect.top,
                                 before.right != rect.right, before.bottom != rect.bottom};
        for (int s = 0; s < 4; ++s) {
            if (!changed[s]) continue;
            const XE_SPLITBIND record = m_records[s];
            record.MoveBarFromJoint(rect, XE_SPLIT_COMMIT);
        }
        return 0;
    }
    case XE_SPLIT_CANCEL: {
        if (!m_bSplitDragging) return 0;
        StopDrag();
        const XE_SPLITBIND record = m_records[other];
        record.MoveBarFromJoint(rect, XE_SPLIT_CANCEL);
        return 0;
    }
    default:
        return 0;
    }
}
