// Xe_Split: the splitter bar ("XeSplit"). A thin bar that moves along one axis:
// Direct "HORZ" moves it horizontally (a vertical bar between a left and a right
// area), "VERT" vertically. The components its contents name follow it: those on its
// left or top side and those on its right or bottom side keep their distance to the
// bar, resized or moved. It moves when the user drags it, when a script or the form
// moves it, and when a joint at one of its ends moves; MinPos and MaxPos limit it,
// CanMove may refuse a move, and OnBeginMove, OnMoving, OnEndMove and OnMove tell the
// script.
#pragma once

#include "components/XeSplit/Xe_SplitComp.h"
#include "XeClassLib/Xe_XmlDOM.h"

class Xe_Split : public Xe_SplitComp {
public:
    Xe_Split();
    ~Xe_Split() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    // ---- the component base's operations
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG SetContents(const Xe_WString& text) override;
    LONG SetContents(const Xe_DOMElement* element) override;
    const Xe_XmlDOM* GetContents() override;
    LONG GetContents(Xe_WString& text) override;

    // ---- the splitter operations
    int LimitMoveRect(const RECT& oldRect, const RECT& proposed, RECT& out) override;
    int OnRectMoved(const RECT& oldRect, const RECT& newRect) override;
    int BeginDrag(int x, int y) override;
    int DragTo(int x, int y) override;
    int EndDrag(int x, int y) override;
    int OnJointMove(Xe_SplitJoint* joint, const RECT& rect, int step) override;

    XE_COM_DECLARE_GET(Direct);
    XE_COM_DECLARE_SET(Direct);
    XE_COM_DECLARE_GET(MinPos);
    XE_COM_DECLARE_SET(MinPos);
    XE_COM_DECLARE_GET(MaxPos);
    XE_COM_DECLARE_SET(MaxPos);

    // Direct "VERT": the bar moves vertically.
    bool IsVertical() const { return m_nDirection == 1; }
    int GetMinPos() const { return m_nMinPos; }
    int GetMaxPos() const { return m_nMaxPos; }
    // The position reported to scripts: the centre along the moving axis.
    int Centre(const RECT& rect) const;

private:
    // The common part of a drag's beginning: the distances of the bound components are
    // recorded, then OnBeginMove may refuse; 1 when the drag runs.
    int BeginBar();
    // Each joint record but that of except gets the step with the rectangle; for the
    // begin step the records up to the first refusal, which is answered (1: none).
    int TellJoints(const RECT& rect, int step, const Xe_SplitJoint* except);
    // The begin step to the joints in order; a refusal cancels those told before it.
    int BeginJoints(const RECT& rect, const Xe_SplitJoint* except);
    // The "Contents" element of the contents, or null.
    Xe_DOMElement* ContentsElement();
    // The n-th group of the name, or null when it is missing or has no children.
    Xe_DOMElement* Group(const WCHAR* name, int n);
    // The component a Bind names, or null (an unknown id is reported).
    Xe_Component* BoundComponent(const Xe_DOMElement& bind);
    // The distance of a component on the near (left or top) or far side of the bar.
    int Distance(const RECT& component, const RECT& bar, bool nearSide) const;
    // Moves one bound component after the bar went from oldRect to newRect.
    void Follow(Xe_Component& component, const Xe_DOMElement& bind, const RECT& oldRect,
                const RECT& newRect, bool nearSide);
    // Records the distances of the binds that have no fixed one yet.
    void RecordWorkOffsets();
    // The form's script method "ResizeScroll", when it has one.
    void ResizeScroll();

    Xe_XmlDOM m_contents;
    int m_nDirection = 0; // 0 HORZ, 1 VERT
    int m_nMinPos = 0;
    int m_nMaxPos = -1;
};
