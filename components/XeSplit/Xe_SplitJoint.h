// Xe_SplitJoint: the splitter joint ("XeSplitJoint"), a small square where up to four
// splitter bars meet, one on each side, named by JointLeft, JointTop, JointRight and
// JointBottom. Dragging the joint moves the bars that end at it; dragging a bar moves
// the joint and the bar on its other side. A joint with bars left and right only
// keeps its horizontal position; one with bars top and bottom only its vertical one.
#pragma once

#include "components/XeSplit/Xe_SplitComp.h"

class Xe_SplitJoint : public Xe_SplitComp {
public:
    Xe_SplitJoint();
    ~Xe_SplitJoint() override;

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    // ---- the component base's operations
    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    LONG OnReqCache(Xe_NamedStrList& attributes) override;
    LONG OnDefaultProperty() override;
    LONG OnStartEventForComponent(const Xe_VariantList* args, Xe_Variant* value) override;

    // ---- the splitter operations
    int LimitMoveRect(const RECT& oldRect, const RECT& proposed, RECT& out) override;
    int OnRectMoved(const RECT& oldRect, const RECT& newRect) override;
    int BeginDrag(int x, int y) override;
    int DragTo(int x, int y) override;
    int EndDrag(int x, int y) override;

    // ---- the joint's own operations
    // Binds the side to the bar its id names: 0, or 0x83b01030 when the form has no
    // such bar.
    LONG BindSide(int side);
    // The bar bound on the side, binding it first when the id is set; null when none.
    Xe_Split* GetSideBar(int side);
    // A bar bound on the side moved; rect is the joint rectangle that keeps the
    // record's offsets.
    int OnBarMove(int side, const RECT& rect, int step);

    // The bar bound on the side, without binding; null when none.
    Xe_Split* BoundBar(int side) const { return side >= 0 && side < 4 ? m_bars[side] : nullptr; }
    const Xe_WString& GetJointId(int side) const { return m_ids[side]; }
    const XE_SPLITBIND& GetRecord(int side) const { return m_records[side]; }
    // The registry's news: a bar of the form is gone, or a new one may fill a side.
    void ForgetBar(const Xe_SplitComp* bar);
    void OfferBar(const Xe_Split* bar);

    XE_COM_DECLARE_GET(JointLeft);
    XE_COM_DECLARE_SET(JointLeft);
    XE_COM_DECLARE_GET(JointTop);
    XE_COM_DECLARE_SET(JointTop);
    XE_COM_DECLARE_GET(JointRight);
    XE_COM_DECLARE_SET(JointRight);
    XE_COM_DECLARE_GET(JointBottom);
    XE_COM_DECLARE_SET(JointBottom);

    // The bars of the sides that are bound and visible: left 1, right 2, top 4,
    // bottom 8; each side asked through GetSideBar.
    int VisibleSides();

private:
    LONG SetSide(int side, const WCHAR* property, const Xe_Variant& value);
    // Binds every side whose id is set and has no bar.
    void BindAll();
    // Each of the four records gets the step with the rectangle (left, top, right,
    // bottom).
    void TellBars(const RECT& rect, int step);
    // The warning of a bar in an unlikely place or of the other direction.
    void CheckPlace(int side, Xe_Split& bar);

    Xe_WString m_ids[4];
    Xe_Split* m_bars[4] = {nullptr, nullptr, nullptr, nullptr}; // not owned
    XE_SPLITBIND m_records[4];
};
