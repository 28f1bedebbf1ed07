// The member tables of the div and the popup div. Both are forms: most rows are the
// component base's and the form's; the two tables share their first 33 property rows
// and their first 19 event rows.
#include "Xe_Div.h"
#include "Xe_PopupDiv.h"

namespace {

// ID to TabStop, as both tables have them.
std::vector<Xe_ComWrittenProp> HeadRows() {
    return {
        XeComBaseProp(u"ID"),
        XeComBaseProp(u"Color"),
        XeComBaseProp(u"BkColor"),
        XeComBaseProp(u"Border"),
        XeComBaseProp(u"DisableBkColor"),
        XeComBaseProp(u"DisableColor"),
        XeComBaseProp(u"DkShadowColor"),
        XeComBaseProp(u"Hilight3dColor"),
        XeComBaseProp(u"HilightColor"),
        XeComBaseProp(u"HilightTextColor"),
        XeComBaseProp(u"ShadowColor"),
        XeComBaseProp(u"Face3dColor"),
        XeComBaseProp(u"Light3dColor"),
        XeComBaseProp(u"ArrowColor"),
        XeComBaseProp(u"ScrollbarColor"),
        XeComBaseProp(u"Left"),
        XeComBaseProp(u"Top"),
        XeComBaseProp(u"Right"),
        XeComBaseProp(u"Bottom"),
        XeComBaseProp(u"Width"),
        XeComBaseProp(u"Height").Describe(u"HEIGHT Property"),
        XeComBaseProp(u"Font"),
        XeComBaseProp(u"FontName"),
        XeComBaseProp(u"FontSize"),
        XeComBaseProp(u"DisplayFontName"),
        XeComBaseProp(u"DisplayFontSize"),
        XeComBaseProp(u"FixedFont"),
        XeComBaseProp(u"ToolTipText"),
        XeComBaseProp(u"Style"),
        XeComBaseProp(u"BorderColor"),
        XeComBaseProp(u"UserData"),
        XeComBaseProp(u"TabOrder"),
        XeComBaseProp(u"TabStop"),
    };
}

std::vector<Xe_ComWrittenProp> DivRows() {
    std::vector<Xe_ComWrittenProp> rows = HeadRows();
    rows.insert(rows.end(), {
                                XeComBaseProp(u"Text").DispId(-1).Kind(5).Group(5),
                                XeComBaseProp(u"DragMode"),
                                XeComBaseProp(u"DropMode"),
                                XeComBaseProp(u"DragImageID"),
                                XeComBaseProp(u"LayoutRtl"),
                                XeComFormProp(u"DomainID").Describe(u"DomainInfo Property"),
                                XeComBaseProp(u"Visible"),
                                XeComBaseProp(u"Enable"),
                                XeComBaseProp(u"WindowColor"),
                                XeComBaseProp(u"ButtonColor"),
                                XeComBaseProp(u"EditColor"),
                                XeComFormProp(u"Scroll"),
                                XeComFormProp(u"Ver"),
                                XeComFormProp(u"Url"),
                                XeComFormProp(u"SyncContents"),
                                XeComOwnProp(u"ToolTipFont", XE_COM_GET(Xe_Div, ToolTipFont),
                                             XE_COM_SET(Xe_Div, ToolTipFont), 6, u"", u"Default,-1",
                                             u"TooltipFont Property", 0),
                                XeComOwnProp(u"Contents", XE_COM_GET(Xe_Div, Contents),
                                             XE_COM_SET(Xe_Div, Contents), 10, u"", u"",
                                             u"Contents Property", 1),
                                XeComFormProp(u"PidAttrib"),
                                XeComFormProp(u"WorkArea"),
                                XeComFormProp(u"Title"),
                            });
    return rows;
}

std::vector<Xe_ComWrittenProp> PopupRows() {
    std::vector<Xe_ComWrittenProp> rows = HeadRows();
    XeComWritten(rows, u"TabOrder").Kind(5);
    XeComWritten(rows, u"TabStop").Kind(5).Default(u"FALSE");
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

std::vector<Xe_ComWrittenMethod> DivMethods() {
    return {
        XeComBaseMethod(u"Click"),       XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"SetFocus"),    XeComBaseMethod(u"SetFont").Args(2),
        XeComBaseMethod(u"MoveWindow"),  XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),     XeComFormMethod(u"IsExistVar"),
        XeComFormMethod(u"IsExistFunc"), XeComFormMethod(u"ResizeScroll"),
    };
}

std::vector<Xe_ComWrittenMethod> PopupMethods() {
    std::vector<Xe_ComWrittenMethod> rows = DivMethods();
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

// OnClick to OnMove, as both tables have them.
std::vector<_EXPR_OBJEVENT_INFO> HeadEvents() {
    return {
        {XE_EVENT_ONCLICK, u"OnClick", 0, 0, u"OnClick(obj,nX,nY)", 1},
        {XE_EVENT_ONFOCUS, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
        {XE_EVENT_ONKILLFOCUS, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1},
        {XE_COM_EVENT_ONINIT, u"OnInit", 0, 0, u"Oninit(obj)", 5},
        {XE_COM_EVENT_ONLOADCOMPLETED, u"OnLoadCompleted", 0, 0, u"OnLoadCompleted(obj)", 5},
        {XE_COM_EVENT_ONERROR, u"OnError", 0, 0, u"OnError(obj,nErrorCode,strErrorMsg)", 5},
        {XE_COM_EVENT_ONUNLOADCOMPLETED, u"OnUnloadCompleted", 0, 0, u"OnUnloadCompleted(obj)", 5},
        {XE_COM_EVENT_ONTIMER, u"OnTimer", 0, 0, u"OnTimer(obj,nEventID)", 5},
        {XE_EVENT_ONACTIVATE, u"OnActivate", 0, 0, u"OnActivate(obj)", 1},
        {XE_EVENT_ONDEACTIVATE, u"OnDeactivate", 0, 0, u"OnDeactivate(obj)", 1},
        {XE_EVENT_ONKEYDOWN, u"OnKeyDown", 0, 0,
         u"OnKeyDown(obj,objSenderObj,nChar,bShift,bControl,bAlt,nLLParam,nHLParam)", 1},
        {XE_EVENT_ONMOUSEDOWN, u"OnMouseDown", 0, 0, u"OnMouseDown(obj,nButton,nX,nY)", 1},
        {XE_EVENT_ONMOUSEUP, u"OnMouseUp", 0, 0, u"OnMouseUp(obj,nButton,nX,nY)", 1},
        {XE_EVENT_ONSIZE, u"OnSize", 0, 0, u"OnSize(obj,nCx,nCy)", 1},
        {XE_EVENT_ONRBUTTONDOWN, u"OnRButtonDown", 0, 0,
         u"OnRButtonDown(obj,objSenderObj,nPosX,nPosY)", 1},
        {XE_EVENT_ONRBUTTONUP, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,objSenderObj,nPosX,nPosY)",
         1},
        {XE_EVENT_ONMOUSEOVER, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,objSenderObj,nX,nY)", 1},
        {XE_EVENT_ONMOUSEOUT, u"OnMouseOut", 0, 0, u"OnMouseOut(obj,objSenderObj)", 1},
        {XE_EVENT_ONMOVE, u"OnMove", 0, 0, u"OnMove(obj,nX,nY)", 1},
    };
}

std::vector<_EXPR_OBJEVENT_INFO> DivEvents() {
    std::vector<_EXPR_OBJEVENT_INFO> rows = HeadEvents();
    rows.insert(rows.end(),
                {
                    {XE_EVENT_ONHSCROLL, u"OnHScroll", 2, 1, u"OnHScroll(obj,strType,nPos)", 1},
                    {XE_EVENT_ONVSCROLL, u"OnVScroll", 2, 1, u"OnVScroll(obj,strType,nPos)", 1},
                    {XE_EVENT_ONDRAG, u"OnDrag", 0, 0, u"OnDrag(obj,nX,nY,varKeyState)", 1},
                    {XE_EVENT_ONDROP, u"OnDrop", 0, 0,
                     u"OnDrop(obj,objDragObj,objDataObj,nX,nY,varKeyState)", 1},
                    {XE_EVENT_ONDRAGOVER, u"OnDragOver", 0, 0,
                     u"OnDragOver(obj,objDragObj,nX,nY,varKeyState)", 1},
                    {XE_EVENT_ONDRAGLEAVE, u"OnDragLeave", 0, 0, u"OnDragLeave(obj,objDragObj)", 1},
                    {XE_EVENT_ONDRAGENTER, u"OnDragEnter", 0, 0,
                     u"OnDragEnter(obj,objDragObj,nX,nY,varKeyState)", 1},
                });
    return rows;
}

std::vector<_EXPR_OBJEVENT_INFO> PopupEvents() {
    std::vector<_EXPR_OBJEVENT_INFO> rows = HeadEvents();
    rows.insert(
        rows.end(),
        {
            {XE_EVENT_ONDRAG, u"OnDrag", 0, 0, u"OnDrag(obj,nX,nY,varKeyState)", 1},
            {XE_EVENT_ONDROP, u"OnDrop", 0, 0, u"OnDrop(obj,objDragObj,objDataObj,nX,nY)", 1},
            {XE_EVENT_ONDRAGOVER, u"OnDragOver", 0, 0, u"OnDragOver(obj)", 1},
            {XE_EVENT_ONDRAGLEAVE, u"OnDragLeave", 0, 0, u"OnDragLeave(obj)", 1},
            {XE_EVENT_ONDRAGENTER, u"OnDragEnter", 0, 0, u"OnDragEnter(obj)", 1},
            {XE_COM_EVENT_ONCLOSEUP, u"OnCloseUp", 0, 0, u"OnCloseUp(obj,varReturn,bSelOk)", 1},
            {XE_COM_EVENT_ONDROPDOWN, u"OnDropDown", 0, 0, u"OnDropDown(obj)", 1},
        });
    return rows;
}

Xe_ComPropTable s_divProps("Xe_Div properties", 53, Xe_ComDefaults::Library, DivRows());
Xe_ComMethodTable s_divMethods("Xe_Div methods", 10, DivMethods());
Xe_ComEventTable s_divEvents("Xe_Div events", 26, DivEvents());

Xe_ComPropTable s_popupProps("Xe_PopupDiv properties", 52, Xe_ComDefaults::Library, PopupRows());
Xe_ComMethodTable s_popupMethods("Xe_PopupDiv methods", 13, PopupMethods());
Xe_ComEventTable s_popupEvents("Xe_PopupDiv events", 26, PopupEvents());

} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_Div, s_divProps, s_divMethods)
XE_COM_EVENT_BODIES(Xe_Div, s_divEvents)
XE_COM_PROPERTY_METHOD_BODIES(Xe_PopupDiv, s_popupProps, s_popupMethods)
XE_COM_EVENT_BODIES(Xe_PopupDiv, s_popupEvents)
