// The member tables of the div. It is a form: most rows are the component base's and
// the form's. The popup div's tables (XePopupDiv) start with the same rows.
#include "components/XeDiv/Xe_Div.h"
#include "components/XeDiv/Xe_DivRows.h"

// ID to TabStop, as the div and the popup div have them.
std::vector<Xe_ComWrittenProp> XeDivHeadRows() {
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

std::vector<Xe_ComWrittenMethod> XeDivMethods() {
    return {
        XeComBaseMethod(u"Click"),       XeComBaseMethod(u"IsComposite"),
        XeComBaseMethod(u"SetFocus"),    XeComBaseMethod(u"SetFont").Args(2),
        XeComBaseMethod(u"MoveWindow"),  XeComBaseMethod(u"GetForm"),
        XeComBaseMethod(u"GetType"),     XeComFormMethod(u"IsExistVar"),
        XeComFormMethod(u"IsExistFunc"), XeComFormMethod(u"ResizeScroll"),
    };
}

// OnClick to OnMove, as the div and the popup div have them.
std::vector<_EXPR_OBJEVENT_INFO> XeDivHeadEvents() {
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

namespace {

std::vector<Xe_ComWrittenProp> DivRows() {
    std::vector<Xe_ComWrittenProp> rows = XeDivHeadRows();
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

std::vector<_EXPR_OBJEVENT_INFO> DivEvents() {
    std::vector<_EXPR_OBJEVENT_INFO> rows = XeDivHeadEvents();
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

Xe_ComPropTable s_divProps("Xe_Div properties", 53, Xe_ComDefaults::Library, DivRows());
Xe_ComMethodTable s_divMethods("Xe_Div methods", 10, XeDivMethods());
Xe_ComEventTable s_divEvents("Xe_Div events", 26, DivEvents());

} // namespace

XE_COM_PROPERTY_METHOD_BODIES(Xe_Div, s_divProps, s_divMethods)
XE_COM_EVENT_BODIES(Xe_Div, s_divEvents)
