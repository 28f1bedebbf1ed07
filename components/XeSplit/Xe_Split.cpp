// The splitter bar: its properties, its limits, its drag and the components and joints
// that follow it.
#include "components/XeSplit/Xe_Split.h"

#include <xeport/user.h>

#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_Container.h"
#include "components/XeSplit/Xe_SplitJoint.h"
#include "components/XeSplit/Xe_SplitWin32.h"
#include "components/XeSplit/Xe_SplitGeometry.h"
#include "XeClassLib/Xe_MsgCodes.h"

using namespace xe_split;

namespace {

// The codes differ in how they leave this code: kContentsNotSaved is only returned, for the caller
// to report, while the others go through Report or Warn here.
constexpr LONG kBadArgument = XE_MSG_BAD_ARGUMENT;
constexpr LONG kBadContents = XE_MSG_CONTENTS_LOAD;
constexpr int kBadXml = XE_MSG_XML_LOAD;
constexpr LONG kContentsNotSaved = XE_MSG_FORM_SAVE;
constexpr int kNoComponent = XE_MSG_NO_TARGET_COMPONENT;
constexpr int kWarning = XE_MSG_TWO_LINES;

// Tests that the attribute exists, not what it holds: an Offset of "0" is a fixed distance and
// must not be taken for a missing one.
bool HasAttr(const Xe_DOMElement& element, const WCHAR* name) {
    return element.GetAttrItem(name) != nullptr;
}

} // namespace

Xe_Split::Xe_Split() : Xe_SplitComp(0) {}

Xe_Split::~Xe_Split() = default;

int Xe_Split::Centre(const RECT& rect) const {
    return IsVertical() ? Mid(rect.top, rect.bottom) : Mid(rect.left, rect.right);
}

// ---- the component base's operations

CWnd* Xe_Split::OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement* element,
                                  int controlId) {
    // An element without children is not passed on, because SetContents would then empty the
    // contents already there.
    if (element && element->IsHaveChild()) SetContents(element);
    return CreateDragWindow(controlId);
}

// These defaults and the tests in OnReqCache must stay in step: a value equal to its default is
// not written out, so changing a default here alone changes what a saved form means.
LONG Xe_Split::OnDefaultProperty() {
    Xe_SplitComp::OnDefaultProperty();
    m_nMinPos = 0;
    // -1 stands for no fixed maximum; LimitMoveRect then takes the limit from the container.
    m_nMaxPos = -1;
    m_contents.Clear();
    m_nDirection = 0;
    return 0;
}

// Adds only what differs from OnDefaultProperty, so a horizontal bar with MinPos 0 and MaxPos -1
// adds nothing of its own to the base's attributes.
LONG Xe_Split::OnReqCache(Xe_NamedStrList& attributes) {
    Xe_SplitComp::OnReqCache(attributes);
    if (IsVertical()) attributes.AddStr(Xe_WString(u"Direct"), Xe_WString(u"VERT"), 1);
    if (m_nMinPos != 0) attributes.AddStr(Xe_WString(u"MinPos"), m_nMinPos, 1);
    if (m_nMaxPos != -1) attributes.AddStr(Xe_WString(u"MaxPos"), m_nMaxPos, 1);
    return 0;
}

LONG Xe_Split::SetContents(const Xe_WString& text) {
    if (text.IsEmpty()) {
        m_contents.Clear();
        return 0;
    }
    // Parsed apart, so that bad text leaves the contents as they were.
    Xe_XmlDOM parsed;
    if (!parsed.LoadXML(text)) {
        Report(kBadXml, text);
        return Report(kBadContents, m_strID);
    }
    m_contents = parsed;
    return 0;
}

// Replaces the contents in every case: a null or childless element leaves them empty, just as
// empty text does in the other overload.
LONG Xe_Split::SetContents(const Xe_DOMElement* element) {
    m_contents.Clear();
    if (element && element->IsHaveChild()) m_contents.Add(element);
    return 0;
}

const Xe_XmlDOM* Xe_Split::GetContents() {
    return &m_contents;
}

LONG Xe_Split::GetContents(Xe_WString& text) {
    text.Empty();
    bool elements = false;
    for (int i = 0; i < m_contents.Count() && !elements; ++i) {
        const Xe_DOMElement* item = m_contents.GetItem(i);
        elements = item && !item->GetTag().IsEmpty();
    }
    // Contents without a single tagged item at the top level count as empty: the answer is empty
    // text and success, and SaveXML is not tried.
    if (!elements) return 0;
    // The component base reports a failure of the text.
    return m_contents.SaveXML(text, 0) ? 0 : kContentsNotSaved;
}

// ---- properties

LONG Xe_Split::get_Direct(const Xe_VariantList*, Xe_Variant& result) {
    result = Xe_WString(IsVertical() ? u"VERT" : u"HORZ");
    return 0;
}

LONG Xe_Split::set_Direct(const Xe_VariantList*, const Xe_Variant& value) {
    // The limits and the distances of the bound components are read along the current axis, so the
    // axis must not turn while a drag runs. Loading and design time are exempt.
    if (m_bSplitDragging && !IsInit() && !IsDesignTime()) return RefuseDuringDrag(u"Direct");
    // Case is ignored, and any text other than VERT means HORZ; no value is refused.
    m_nDirection = value.ToString().CompareNoCase(u"VERT") == 0 ? 1 : 0;
    if (!IsInit())
        if (HWND hwnd = GetHandle()) InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LONG Xe_Split::get_MinPos(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_nMinPos;
    return 0;
}

LONG Xe_Split::set_MinPos(const Xe_VariantList*, const Xe_Variant& value) {
    const int pos = value.ToInteger();
    if (pos < 0) return Report(kBadArgument, m_strID, Xe_WString(u"MinPos"));
    // The conflict only warns, at design time, and the value is stored all the same. Refusing it
    // would make it matter which of the two limits is set first.
    if (IsDesignTime() && !IsInit() && m_nMaxPos != -1 && m_nMaxPos < pos)
        Warn(kWarning, m_strID, Xe_WString(u"Warning : MinPos have to smaller value then MaxPos."));
    m_nMinPos = pos;
    return 0;
}

LONG Xe_Split::get_MaxPos(const Xe_VariantList*, Xe_Variant& result) {
    result = (LONG)m_nMaxPos;
    return 0;
}

LONG Xe_Split::set_MaxPos(const Xe_VariantList*, const Xe_Variant& value) {
    const int pos = value.ToInteger();
    // -1 is let through because it means no fixed maximum; anything lower is refused and the old
    // value stays.
    if (pos < -1) return Report(kBadArgument, m_strID, Xe_WString(u"MaxPos"));
    if (IsDesignTime() && !IsInit() && pos != -1 && pos < m_nMinPos)
        Warn(kWarning, m_strID, Xe_WString(u"Warning : MaxPos have to larger value then MinPos."));
    m_nMaxPos = pos;
    return 0;
}

// ---- limits

int Xe_Split::LimitMoveRect(const RECT&, const RECT& proposed, RECT& out) {
    out = proposed;
    // At design time the bar goes where it is put, and the answer is 1 as for a rectangle within
    // the limits.
    if (IsDesignTime()) return 1;
    int limit = m_nMaxPos;
    // Without a fixed maximum the limit is the container's size or the far end of its components,
    // whichever is larger. With a width of 400 and components reaching to 650, the bar may go to
    // 650.
    if (limit == -1) {
        limit = 0;
        if (m_pContainer) {
            limit = IsVertical() ? m_pContainer->GetHeight() : m_pContainer->GetWidth();
            const int extent =
                IsVertical() ? m_pContainer->GetCompBottom() : m_pContainer->GetCompRight();
            if (extent > limit) limit = extent;
        }
    }
    // References into out, so that the one shift below moves both edges for either axis and the
    // bar keeps its thickness.
    LONG& nearEdge = IsVertical() ? out.top : out.left;
    LONG& farEdge = IsVertical() ? out.bottom : out.right;
    int shift = 0;
    // MaxPos bounds the far edge and MinPos the near one, and the maximum is tested first. With
    // MaxPos 300, a proposal from 298 to 304 gets shift -4 and becomes 294 to 300; the answer is
    // then 0, for a corrected rectangle.
    if (farEdge > limit)
        shift = Diff(limit, farEdge);
    else if (nearEdge < m_nMinPos)
        shift = Diff(m_nMinPos, nearEdge);
    nearEdge = Sum(nearEdge, shift);
    farEdge = Sum(farEdge, shift);
    return shift == 0 ? 1 : 0;
}

// ---- the components that follow

Xe_DOMElement* Xe_Split::ContentsElement() {
    return m_contents.GetSafeItem(u"Contents", 0);
}

Xe_DOMElement* Xe_Split::Group(const WCHAR* name, int n) {
    Xe_DOMElement* contents = ContentsElement();
    Xe_DOMElement* group = contents ? contents->GetSafeChildItem(name, n) : nullptr;
    return group && group->IsHaveChild() ? group : nullptr;
}

namespace {

// The same group of a document that is only read.
const Xe_DOMElement* GroupOf(const Xe_XmlDOM& doc, const WCHAR* name, int n) {
    const Xe_DOMElement* contents = doc.GetItem(u"Contents", 0);
    const Xe_DOMElement* group = contents ? contents->GetChildItem(name, n) : nullptr;
    return group && group->IsHaveChild() ? group : nullptr;
}

} // namespace

// An empty CompID or a missing container gives null silently; an id that leads to no component
// also warns. Callers skip the bind and go on with the next.
Xe_Component* Xe_Split::BoundComponent(const Xe_DOMElement& bind) {
    const Xe_WString& id = bind.GetAttrStr(u"CompID");
    if (id.IsEmpty() || !m_pContainer) return nullptr;
    Xe_ComponentWrapper* wrapper = m_pContainer->FindComponent(id);
    Xe_Component* component = wrapper ? wrapper->GetComponent() : nullptr;
    if (!component) Warn(kNoComponent, id);
    return component;
}

// The gap between the facing edges, negative when they overlap. On the near side, a component
// ending at 96 and a bar starting at 100 give 4.
int Xe_Split::Distance(const RECT& c, const RECT& bar, bool nearSide) const {
    if (nearSide) return IsVertical() ? Diff(bar.top, c.bottom) : Diff(bar.left, c.right);
    return IsVertical() ? Diff(c.top, bar.bottom) : Diff(c.left, bar.right);
}

// Fixes the distances before the bar first moves under a drag. Follow prefers a recorded distance
// to a measured one, so a component that did not land where it was sent is brought back to its
// distance on the next move instead of keeping the error.
void Xe_Split::RecordWorkOffsets() {
    if (IsDesignTime() || IsInit()) return;
    for (const WCHAR* name : {u"LeftOrTop", u"RightOrBottom"}) {
        // The group name's first letter tells the side, so a renamed group must still begin with L
        // for the near side only.
        const bool nearSide = name[0] == u'L';
        // Groups of one name are numbered from 0, and the walk ends at the first that is missing
        // or has no children.
        for (int n = 0; Xe_DOMElement* group = Group(name, n); ++n) {
            for (int i = 0; i < group->GetChildCount(); ++i) {
                Xe_DOMElement* bind = group->GetChildElement(i);
                if (!bind || bind->GetTag().CompareNoCase(u"Bind") != 0) continue;
                // A fixed Offset needs no record, and a WorkOffset from an earlier drag is kept,
                // not measured again.
                if (HasAttr(*bind, u"Offset") || HasAttr(*bind, u"WorkOffset")) continue;
                Xe_Component* component = BoundComponent(*bind);
                if (!component) continue;
                const int d = Distance(component->GetRect(), m_rect, nearSide);
                bind->AddAttrStr(Xe_WString(u"WorkOffset"), Xe_WString::FromInteger(d), 1);
            }
        }
    }
}

void Xe_Split::ResizeScroll() {
    // The method is optional for a form, so it is looked up before the call; its result is not
    // used.
    if (!m_pContainer || !m_pContainer->FindObjMethodInfo(Xe_WString(u"ResizeScroll"))) return;
    Xe_Variant result;
    m_pContainer->CallMethod(Xe_WString(u"ResizeScroll"), nullptr, result);
}

int Xe_Split::OnRectMoved(const RECT& oldRect, const RECT& newRect) {
    if (IsDesignTime() || IsInit() || m_bBindingBusy) return 0;
    // Moving components and telling joints can move this bar again. The flag makes such a nested
    // call return at once, which keeps the walk from starting over inside itself.
    m_bBindingBusy = true;
    // The components' moves may run script that replaces the contents: the walk keeps
    // the document it started with.
    const Xe_XmlDOM contents = m_contents;
    if (contents.GetItem(u"Contents", 0)) {
        for (const WCHAR* name : {u"LeftOrTop", u"RightOrBottom"}) {
            const bool nearSide = name[0] == u'L';
            for (int n = 0; const Xe_DOMElement* group = GroupOf(contents, name, n); ++n) {
                for (int i = 0; i < group->GetChildCount(); ++i) {
                    const Xe_DOMElement* bind = group->GetChildItem(i);
                    if (!bind || bind->GetTag().CompareNoCase(u"Bind") != 0) continue;
                    Xe_Component* component = BoundComponent(*bind);
                    if (!component) continue;
                    Follow(*component, *bind, oldRect, newRect, nearSide);
                }
            }
        }
        ResizeScroll();
    }
    // Outside the test for contents, since joints must learn the new place even when no component
    // is bound.
    TellJoints(newRect, XE_SPLIT_COMMIT, nullptr);
    m_bBindingBusy = false;
    return 0;
}

// Works from the wanted distance, not from how far the bar went: Offset first, then WorkOffset,
// then the gap to the bar's old place. The shift is what the component still lacks to stand at
// that distance.
void Xe_Split::Follow(Xe_Component& component, const Xe_DOMElement& bind, const RECT& oldRect,
                      const RECT& newRect, bool nearSide) {
    const RECT c = component.GetRect();
    int d = 0;
    if (HasAttr(bind, u"Offset"))
        d = bind.GetAttrStr(u"Offset").ToInteger();
    else if (HasAttr(bind, u"WorkOffset"))
        d = bind.GetAttrStr(u"WorkOffset").ToInteger();
    else
        d = Distance(c, oldRect, nearSide);
    // BindType "Move" shifts both edges and keeps the size; any other value moves only the edge
    // facing the bar, so the component is resized.
    const bool keepSize = bind.GetAttrStr(u"BindType").CompareNoCase(u"Move") == 0;
    RECT to = c;
    LONG& cNear = IsVertical() ? to.top : to.left;
    LONG& cFar = IsVertical() ? to.bottom : to.right;
    int shift = 0;
    // Near side: the bar's left edge goes from 100 to 120, the component ends at 96 and d is 4.
    // The shift is 120 - 96 - 4 = 20, so it now ends at 116, still 4 before the bar.
    if (nearSide) {
        // The far edge keeps its distance before the bar's near edge.
        shift = Diff(Diff(IsVertical() ? newRect.top : newRect.left, cFar), d);
        cFar = Sum(cFar, shift);
        if (keepSize) cNear = Sum(cNear, shift);
    } else {
        // The near edge keeps its distance after the bar's far edge.
        shift = Diff(Sum(IsVertical() ? newRect.bottom : newRect.right, d), cNear);
        cNear = Sum(cNear, shift);
        if (keepSize) cFar = Sum(cFar, shift);
    }
    // A component already at its distance gets no MoveWindow, and so causes no ResizeScroll
    // either.
    if (shift == 0) return;
    component.MoveWindow(to.left, to.top, Diff(to.right, to.left), Diff(to.bottom, to.top));
    if (!nearSide) ResizeScroll();
}

// ---- telling the joints

int Xe_Split::TellJoints(const RECT& rect, int step, const Xe_SplitJoint* except) {
    // A copy: a joint that goes during the walk takes its record with it.
    std::vector<Xe_SplitJoint*> joints;
    for (int i = 0; i < GetJointBindingCount(); ++i) joints.push_back(GetJointBinding(i)->joint);
    for (Xe_SplitJoint* joint : joints) {
        if (joint == except) continue;
        // Looked up again by pointer before each call, because an earlier joint's answer may have
        // removed this one; the pointer is only compared until it is found.
        const int at = FindJointBinding(joint);
        if (at < 0) continue;
        // Copied by value, as the call may change the list the record lives in.
        const XE_SPLITBIND record = *GetJointBinding(at);
        const int answer = record.MoveJointFromBar(rect, step);
        // Only a begin step can be refused; the answers to the other steps are ignored and the
        // walk goes on.
        if (step == XE_SPLIT_BEGIN && answer == 0) return 0;
    }
    return 1;
}

int Xe_Split::BeginJoints(const RECT& rect, const Xe_SplitJoint* except) {
    std::vector<Xe_SplitJoint*> told;
    for (int i = 0; i < GetJointBindingCount(); ++i) {
        const XE_SPLITBIND record = *GetJointBinding(i);
        if (record.joint == except) continue;
        if (record.MoveJointFromBar(rect, XE_SPLIT_BEGIN) == 0) {
            // The refusing joint gets no cancel, as it never began; those told before it are
            // looked up again, since any may have gone meanwhile.
            for (Xe_SplitJoint* joint : told) {
                const int at = FindJointBinding(joint);
                if (at >= 0) GetJointBinding(at)->MoveJointFromBar(rect, XE_SPLIT_CANCEL);
            }
            return 0;
        }
        told.push_back(record.joint);
    }
    return 1;
}

// ---- the drag

int Xe_Split::BeginBar() {
    // Must come before CommonBegin, while the bar still stands at its old place.
    RecordWorkOffsets();
    return CommonBegin();
}

int Xe_Split::BeginDrag(int x, int y) {
    if (m_bSplitDragging) return 0;
    m_trackRect = m_rect;
    m_nSpotX = x;
    m_nSpotY = y;
    if (!BeginBar()) return 0;
    if (!BeginJoints(m_rect, nullptr)) {
        // BeginBar has already started the drag, so it is stopped here; BeginJoints has cancelled
        // the joints itself.
        StopDrag();
        return 0;
    }
    return 1;
}

int Xe_Split::DragTo(int x, int y) {
    const RECT proposal = DragProposal(x, y);
    RECT limited = proposal;
    if (!Track(Reference(), proposal, limited)) return 0;
    // Joints follow the limited rectangle in every tracking step, while the bar itself moves along
    // only with m_bMoveOnDrag set.
    TellJoints(limited, XE_SPLIT_TRACK, nullptr);
    if (m_bMoveOnDrag) MoveByTry(proposal);
    return 0;
}

int Xe_Split::EndDrag(int x, int y) {
    if (!m_bSplitDragging) return 0;
    const RECT proposal = DragProposal(x, y);
    RECT limited = proposal;
    const int ended = Ending(Reference(), proposal, limited);
    // The joints hear of the end before the bar takes its final place. The answer is that of
    // Ending, whatever becomes of the move.
    TellJoints(limited, XE_SPLIT_END, nullptr);
    MoveByTry(proposal);
    return ended;
}

// The bar's side of a move led by a joint. The sending joint is passed as the exception, so that
// the step goes on to the bar's other joints and not straight back.
int Xe_Split::OnJointMove(Xe_SplitJoint* joint, const RECT& rect, int step) {
    switch (step) {
    case XE_SPLIT_BEGIN: {
        // A drag of its own keeps its tracking rectangle.
        if (m_bSplitDragging) return 0;
        m_trackRect = m_rect;
        // No mouse point is involved: a joint sends whole rectangles, which the later steps use as
        // they are.
        m_nSpotX = 0;
        m_nSpotY = 0;
        const int begun = BeginBar();
        if (begun) BeginJoints(m_rect, joint);
        return begun;
    }
    case XE_SPLIT_TRACK: {
        RECT limited = rect;
        if (Track(Reference(), rect, limited)) TellJoints(limited, XE_SPLIT_TRACK, joint);
        return 0;
    }
    case XE_SPLIT_END: {
        if (!m_bSplitDragging) return 0;
        RECT limited = rect;
        Ending(Reference(), rect, limited);
        TellJoints(limited, XE_SPLIT_END, joint);
        return 0;
    }
    case XE_SPLIT_COMMIT:
        if (!Same(rect, m_rect)) MoveByTry(rect);
        // Sent even when the bar did not need to move, and with m_rect, where the bar really
        // stands, not the rectangle asked for.
        TellJoints(m_rect, XE_SPLIT_COMMIT, joint);
        return 0;
    case XE_SPLIT_CANCEL:
        // Without a running drag there is nothing to cancel, and the step is not passed on.
        if (!m_bSplitDragging) return 0;
        StopDrag();
        TellJoints(rect, XE_SPLIT_CANCEL, joint);
        return 0;
    default:
        return 0;
    }
}
