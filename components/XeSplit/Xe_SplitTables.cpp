// The member tables of the splitter bar and the splitter joint: 25 properties, 5
// methods and 13 events each. Both share their first 21 property rows and their
// methods; the events differ in a few argument counts and in their usage texts.
#include "components/XeSplit/Xe_Split.h"
#include "components/XeSplit/Xe_SplitJoint.h"

namespace {

// ID to Style and the base's two rows, as both tables have them.
std::vector<Xe_ComWrittenProp> SharedRows() {
    // A row added here shifts the rows after it in both tables. The chained calls set single
    // fields of a base row, as Border does with its setter, choices and default. The accessors
    // named here belong to Xe_SplitComp, the common base, which lets one row serve bar and joint.
    return {
        XeComBaseProp(u"ID"),
        XeComBaseProp(u"Left").Describe(u"LEFT Property"),
        XeComBaseProp(u"Top").Describe(u"TOP Property"),
        XeComBaseProp(u"Right").Describe(u"RIGHT Property"),
        XeComBaseProp(u"Bottom").Describe(u"BOTTOM Property"),
        XeComBaseProp(u"Width").Describe(u"WIDTH Property"),
        XeComBaseProp(u"Height").Describe(u"HEIGHT Property"),
        XeComBaseProp(u"UserData"),
        XeComBaseProp(u"Enable"),
        XeComBaseProp(u"Redraw"),
        XeComBaseProp(u"Visible").Describe(u"VISIBLE Property"),
        XeComBaseProp(u"BkColor").Describe(u"BkColor Property"),
        XeComBaseProp(u"DisableBkColor"),
        XeComBaseProp(u"BorderColor"),
        XeComBaseProp(u"DkShadowColor"),
        XeComBaseProp(u"Hilight3dColor"),
        XeComBaseProp(u"ShadowColor"),
        XeComBaseProp(u"Face3dColor"),
        XeComBaseProp(u"Style").Group(2),
        XeComBaseProp(u"Border")
            .Setter(XE_COM_SET(Xe_SplitComp, Border))
            .Choices(u"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default")
            .Default(u"Default"),
        XeComOwnProp(u"MoveOnDrag", XE_COM_GET(Xe_SplitComp, MoveOnDrag),
                     XE_COM_SET(Xe_SplitComp, MoveOnDrag), 2, u"", u"FALSE", u"MoveOnDrag Property",
                     1),
    };
}

// Starts from its own copy of the shared rows, so what is added here doesn't reach the joint's
// table. The joint's LimitMoveRect takes a MaxPos of -1 as no upper limit, so with the defaults 0
// and -1 a bar adds no bound of its own.
std::vector<Xe_ComWrittenProp> BarRows() {
    std::vector<Xe_ComWrittenProp> rows = SharedRows();
    rows.insert(
        rows.end(),
        {
            XeComBaseProp(u"Contents").Group(1),
            XeComOwnProp(u"Direct", XE_COM_GET(Xe_Split, Direct), XE_COM_SET(Xe_Split, Direct), 15,
                         u"HORZ,VERT", u"HORZ", u"Direct Property", 1),
            XeComOwnProp(u"MinPos", XE_COM_GET(Xe_Split, MinPos), XE_COM_SET(Xe_Split, MinPos), 0,
                         u"", u"0", u"MinPos Property", 1),
            XeComOwnProp(u"MaxPos", XE_COM_GET(Xe_Split, MaxPos), XE_COM_SET(Xe_Split, MaxPos), 0,
                         u"", u"-1", u"MaxPos Property", 1),
        });
    return rows;
}

// The four side rows differ in name, accessors and description, which the caller passes; the rest
// is fixed here. The empty default agrees with OnDefaultProperty, which empties the four ids.
Xe_ComWrittenProp JointRow(const WCHAR* name, Xe_Object::Xe_PropGetter getter,
                           Xe_Object::Xe_PropSetter setter, const WCHAR* description) {
    return XeComOwnProp(name, getter, setter, 26, u"XeSplit", u"", description, 1);
}

std::vector<Xe_ComWrittenProp> JointRows() {
    std::vector<Xe_ComWrittenProp> rows = SharedRows();
    // The rows run left, right, top, bottom, while side numbers run left, top, right, bottom. This
    // works because a row reaches its side through its own accessors, not through its position.
    rows.insert(rows.end(),
                {
                    JointRow(u"JointLeft", XE_COM_GET(Xe_SplitJoint, JointLeft),
                             XE_COM_SET(Xe_SplitJoint, JointLeft), u"JointLeft Property"),
                    JointRow(u"JointRight", XE_COM_GET(Xe_SplitJoint, JointRight),
                             XE_COM_SET(Xe_SplitJoint, JointRight), u"JointRight Property"),
                    JointRow(u"JointTop", XE_COM_GET(Xe_SplitJoint, JointTop),
                             XE_COM_SET(Xe_SplitJoint, JointTop), u"JointTop Property"),
                    JointRow(u"JointBottom", XE_COM_GET(Xe_SplitJoint, JointBottom),
                             XE_COM_SET(Xe_SplitJoint, JointBottom), u"JointBottom Property"),
                });
    return rows;
}

std::vector<Xe_ComWrittenMethod> SplitMethods() {
    // Built afresh for each table. Click points into Xe_SplitComp, so bar and joint share one
    // entry; its 2 matches the two arguments in the usage text, nXPos and nYPos.
    return {
        XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),
        XeComBaseMethod(u"MoveWindow"),
        XeComOwnMethod(u"Click", XE_COM_METHOD(Xe_SplitComp, Click), 2, 0, u"Click(nXPos,nYPos)"),
    };
}

// In the bar's four move events the number after the name equals the count of values listed after
// obj: 2 here, 3 for OnBeginMove.
constexpr _EXPR_OBJEVENT_INFO kCanMove{XE_SPLIT_EVT_CANMOVE,           u"CanMove", 2, 1,
                                       u"CanMove(obj,nPos,nAfterPos)", 1};
constexpr _EXPR_OBJEVENT_INFO kOnBeginMove{
    XE_SPLIT_EVT_BEGINMOVE, u"OnBeginMove", 3, 1, u"OnBeginMove(obj, nPos, nSpotX, nSpotY)", 1};
constexpr _EXPR_OBJEVENT_INFO kOnMoving{
    XE_SPLIT_EVT_MOVING, u"OnMoving", 2, 0, u"OnMoving(obj, nPos, nDelta)", 1};
constexpr _EXPR_OBJEVENT_INFO kOnEndMove{
    XE_SPLIT_EVT_ENDMOVE, u"OnEndMove", 2, 0, u"OnEndMove(obj, nPos, nDelta)", 1};

std::vector<_EXPR_OBJEVENT_INFO> BarEvents() {
    return XeComEvents({kCanMove, XeComEv::OnMoveWords, kOnBeginMove, kOnMoving, kOnEndMove,
                        XeComEv::OnClickWords, XeComEv::OnDblClickWords,
                        XeComEv::OnRButtonDownWords, XeComEv::OnRButtonUpWords,
                        XeComEv::OnMouseDownWords, XeComEv::OnMouseUpWords,
                        XeComEv::OnMouseOverWords, XeComEv::OnMouseOutWords});
}

// The joint moves in two directions: its moves name both positions, and its mouse-up and
// mouse-out read two words.
constexpr _EXPR_OBJEVENT_INFO kJointCanMove{
    XE_SPLIT_EVT_CANMOVE, u"CanMove", 2, 1, u"CanMove(obj,nHPos,nVPos,nAfterHPos,nAfterVPos)", 1};
// The id, name and numbers are those of the bar's OnBeginMove, and the joint's other three move
// events follow their bar counterparts in the same way. The usage text differs, with a horizontal
// and a vertical value where the bar has one.
constexpr _EXPR_OBJEVENT_INFO kJointOnBeginMove{XE_SPLIT_EVT_BEGINMOVE,
                                                u"OnBeginMove",
                                                3,
                                                1,
                                                u"OnBeginMove(obj, nHPos, nVPos, nSpotX, nSpotY)",
                                                1};
constexpr _EXPR_OBJEVENT_INFO kJointOnMoving{
    XE_SPLIT_EVT_MOVING, u"OnMoving", 2, 0, u"OnMoving(obj, nHPos, nVPos, nHDelta, nVDelta)", 1};
constexpr _EXPR_OBJEVENT_INFO kJointOnEndMove{
    XE_SPLIT_EVT_ENDMOVE, u"OnEndMove", 2, 0, u"OnEndMove(obj, nHPos, nVPos, nHDelta, nVDelta)", 1};

std::vector<_EXPR_OBJEVENT_INFO> JointEvents() {
    // Same order as BarEvents, so an event has the same position in both tables. Joint entries
    // stand in for the move, mouse-up and mouse-out rows.
    return XeComEvents({kJointCanMove, XeComEv::OnMoveJoint, kJointOnBeginMove, kJointOnMoving,
                        kJointOnEndMove, XeComEv::OnClickWords, XeComEv::OnDblClickWords,
                        XeComEv::OnRButtonDownWords, XeComEv::OnRButtonUpWords,
                        XeComEv::OnMouseDownWords, XeComEv::OnMouseUpJoint,
                        XeComEv::OnMouseOverWords, XeComEv::OnMouseOutJoint});
}

// The row functions above run once for each table, while the program's static objects are set up.
// The counts are written by hand, 25 being 21 shared rows and 4 of the bar's own, so a row added
// above means raising its number here and, for a shared one, in the joint's table too.
Xe_ComPropTable s_barProps("Xe_Split properties", 25, Xe_ComDefaults::Base, BarRows());
Xe_ComMethodTable s_barMethods("Xe_Split methods", 5, SplitMethods());
Xe_ComEventTable s_barEvents("Xe_Split events", 13, BarEvents());

Xe_ComPropTable s_jointProps("Xe_SplitJoint properties", 25, Xe_ComDefaults::Base, JointRows());
Xe_ComMethodTable s_jointMethods("Xe_SplitJoint methods", 5, SplitMethods());
Xe_ComEventTable s_jointEvents("Xe_SplitJoint events", 13, JointEvents());

} // namespace

// The tables are local to this file, so the functions that hand them out have to be defined here,
// after them.
XE_COM_PROPERTY_METHOD_BODIES(Xe_Split, s_barProps, s_barMethods)
XE_COM_EVENT_BODIES(Xe_Split, s_barEvents)
XE_COM_PROPERTY_METHOD_BODIES(Xe_SplitJoint, s_jointProps, s_jointMethods)
XE_COM_EVENT_BODIES(Xe_SplitJoint, s_jointEvents)
