// The member tables of the popup div. It is a form like the div: its tables start
// with the div's first 33 property rows, its methods and its first 19 event rows.
#include "components/XeDiv/Xe_DivRows.h"
#include "components/XePopupDiv/Xe_PopupDiv.h"

namespace {

// Builds the property, method and event tables through which the popup div's members are looked
// up. Each builder takes a copy of the div's rows, changes or extends it and hands it to a table
// object while static objects are being initialised. The macros at the end then tie those tables
// to the class. The order of the rows is the div's first, then the popup's own.
std::vector<Xe_ComWrittenProp> PopupRows() {
    std::vector<Xe_ComWrittenProp> rows = XeDivHeadRows();
    // Both rows are already among the div's 33 and are altered in place, so they add nothing to
    // the count. Only this copy changes; the div's own table keeps its kinds and defaults.
    XeComWritten(rows, u"TabOrder").Kind(5);
    XeComWritten(rows, u"TabStop").Kind(5).Default(u"FALSE");
    // ReturnValue is given no setter. ToolTipFont goes through the accessors of Xe_Div, not of
    // Xe_PopupDiv.
    rows.insert(rows.end(), {
                                XeComBaseProp(u"DragMode"),
                                XeComBaseProp(u"DropMode"),
                                XeComBaseProp(u"DragImageID"),
                                XeComBaseProp(u"LayoutRtl"),
                                XeComFormProp(u"DomainID").Describe(u"DomainInfo Property"),
                                XeComBaseProp(u"Enable"),
                                XeComBaseProp(u"WindowColor"),
                                XeComBaseProp(u"ButtonColor"),
                                XeComBaseProp(u"EditColor"),
                                XeComFormProp(u"Scroll"),
                                XeComFormProp(u"Ver"),
                                XeComFormProp(u"Url"),
                                XeComFormProp(u"SyncContents"),
                                XeComFormProp(u"Contents"),
                                XeComFormProp(u"PidAttrib"),
                                XeComFormProp(u"WorkArea"),
                                XeComFormProp(u"Title"),
                                XeComOwnProp(u"ReturnValue", XE_COM_GET(Xe_PopupDiv, ReturnValue),
                                             nullptr, 4, u"", u"", u"ReturnValue Property", 1),
                                XeComOwnProp(u"ToolTipFont", XE_COM_GET(Xe_Div, ToolTipFont),
                                             XE_COM_SET(Xe_Div, ToolTipFont), 6, u"", u"Default,-1",
                                             u"TooltipFont Property", 0),
                            });
    return rows;
}

std::vector<Xe_ComWrittenMethod> PopupMethods() {
    std::vector<Xe_ComWrittenMethod> rows = XeDivMethods();
    rows.insert(
        rows.end(),
        {
            XeComOwnMethod(u"TrackPopup", XE_COM_METHOD(Xe_PopupDiv, TrackPopup), 2, 1,
                           u"TrackPopup(nXPos,nYPos)\nTrackPopup(nLeft,nTop,nWidth,nHeight)"),
            XeComOwnMethod(u"IsPopup", XE_COM_METHOD(Xe_PopupDiv, IsPopup), 0, 1, u"IsPopup()"),
            XeComOwnMethod(u"ClosePopup", XE_COM_METHOD(Xe_PopupDiv, ClosePopup), 1, 1,
                           u"ClosePopup([RetVar])"),
        });
    return rows;
}

std::vector<_EXPR_OBJEVENT_INFO> PopupEvents() {
    std::vector<_EXPR_OBJEVENT_INFO> rows = XeDivHeadEvents();
    // These seven follow the div's 19 head events, which makes the 26 given to s_popupEvents.
    const std::vector<_EXPR_OBJEVENT_INFO> tail = XeComEvents(
        {XeComEv::OnDrag, XeComEv::OnDropDrag, XeComEv::OnDragOverBare, XeComEv::OnDragLeaveBare,
         XeComEv::OnDragEnterBare, XeComEv::OnCloseUp, XeComEv::OnDropDown});
    rows.insert(rows.end(), tail.begin(), tail.end());
    return rows;
}

// The count is 33 div rows plus the 19 appended in PopupRows; adding or dropping a row there means
// changing 52 as well.
Xe_ComPropTable s_popupProps("Xe_PopupDiv properties", 52, Xe_ComDefaults::Library, PopupRows());
Xe_ComMethodTable s_popupMethods("Xe_PopupDiv methods", 13, PopupMethods());
Xe_ComEventTable s_popupEvents("Xe_PopupDiv events", 26, PopupEvents());

} // namespace

// The tables are visible in this file only, so these lines have to stay here, below them.
XE_COM_PROPERTY_METHOD_BODIES(Xe_PopupDiv, s_popupProps, s_popupMethods)
XE_COM_EVENT_BODIES(Xe_PopupDiv, s_popupEvents)
