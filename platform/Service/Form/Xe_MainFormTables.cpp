// The main form's script member tables: its properties, methods and events, sorted by
// name on first use.
#include "XeScriptLib/Xe_ExprTables.h"
#include "XePlatformLib/Xe_MainForm.h"

namespace {

// Turns a getter into the member pointer type shared by all rows. The cast also picks the overload
// with the matching signature, and a function without one fails to compile. A pointer to a derived
// class's member converted this way may only be called on an object of that class, so the rows fit
// main forms and not any Xe_Object.
#define G(cls, x) static_cast<Xe_Object::Xe_PropGetter>(&cls::x)
// The same conversion for setters. Rows without a setter hold a plain nullptr instead.
#define S(cls, x) static_cast<Xe_Object::Xe_PropSetter>(&cls::x)
// The overload choice matters most here: Xe_Form has a ResizeScroll that takes nothing and returns
// nothing, and a GetHandle used by C++ code, yet the rows need the versions with the script method
// signature. Naming the function without the cast would be ambiguous.
#define M(cls, x) static_cast<Xe_Object::Xe_MethodFunc>(&cls::x)

// Each row joins a script name to its getter and setter. The class named in a row decides whose
// rules apply: Left and Top use the main form's functions both ways, while Width and Height are
// read through the component but set through the main form, so that writing them passes through
// Size. DisplayFontName, DisplayFontSize and OpenType have no setter. MDIStatus alone fills the
// eighth field, with its comma-separated choices. The rows are not in name order here, so no code
// should depend on their position in this list.
_EXPR_OBJPROP_INFO s_props[] = {
    {u"ID", G(Xe_Component, get_ID), S(Xe_Component, set_ID), -1, 0, 0, 1, u"", u"", 0, u"ID Property", 5},
    {u"Left", G(Xe_MainForm, get_Left), S(Xe_MainForm, set_Left), -1, 0, 0, 0, u"", u"0", 0, u"Left Property", 3},
    {u"Top", G(Xe_MainForm, get_Top), S(Xe_MainForm, set_Top), -1, 0, 0, 0, u"", u"0", 0, u"Top Property", 3},
    {u"TabOrder", G(Xe_Component, get_TabOrder), S(Xe_Component, set_TabOrder), -1, 0, 0, 0, u"", u"", 0, u"TabOrder Property", 5},
    {u"Width", G(Xe_Component, get_Width), S(Xe_MainForm, set_Width), -1, 0, 0, 0, u"", u"0", 0, u"Width Property", 3},
    {u"Height", G(Xe_Component, get_Height), S(Xe_MainForm, set_Height), -1, 0, 0, 0, u"", u"0", 0, u"Height Property", 3},
    {u"Color", G(Xe_Component, get_Color), S(Xe_Component, set_Color), -1, 0, 0, 7, u"", u"-1", 0, u"Color Property", 2},
    {u"BkColor", G(Xe_Component, get_BkColor), S(Xe_Component, set_BkColor), -1, 0, 0, 7, u"", u"-1", 0, u"BkColor Property", 2},
    {u"DisableColor", G(Xe_Component, get_DisableColor), S(Xe_Component, set_DisableColor), -1, 0, 0, 7, u"", u"-1", 0, u"DisableColor Property", 2},
    {u"DisableBkColor", G(Xe_Component, get_DisableBkColor), S(Xe_Component, set_DisableBkColor), -1, 0, 0, 7, u"", u"-1", 0, u"DisableBkColor Property", 2},
    {u"BorderColor", G(Xe_Component, get_BorderColor), S(Xe_Component, set_BorderColor), -1, 0, 0, 7, u"", u"-1", 0, u"BorderColor Property", 2},
    {u"DkShadowColor", G(Xe_Component, get_DkShadowColor), S(Xe_Component, set_DkShadowColor), -1, 0, 0, 7, u"", u"-1", 0, u"DkShadowColor Property", 2},
    {u"Hilight3dColor", G(Xe_Component, get_Hilight3dColor), S(Xe_Component, set_Hilight3dColor), -1, 0, 0, 7, u"", u"-1", 0, u"Hilight3dColor Property", 2},
    {u"HilightColor", G(Xe_Component, get_HilightColor), S(Xe_Component, set_HilightColor), -1, 0, 0, 7, u"", u"-1", 0, u"HilightColor Property", 2},
    {u"HilightTextColor", G(Xe_Component, get_HilightTextColor), S(Xe_Component, set_HilightTextColor), -1, 0, 0, 7, u"", u"-1", 0, u"HilightTextColor Property", 2},
    {u"ShadowColor", G(Xe_Component, get_ShadowColor), S(Xe_Component, set_ShadowColor), -1, 0, 0, 7, u"", u"-1", 0, u"ShadowColor Property", 2},
    {u"Face3dColor", G(Xe_Component, get_Face3dColor), S(Xe_Component, set_Face3dColor), -1, 0, 0, 7, u"", u"-1", 0, u"Face3dColor Property", 2},
    {u"Light3dColor", G(Xe_Component, get_Light3dColor), S(Xe_Component, set_Light3dColor), -1, 0, 0, 7, u"", u"-1", 0, u"Light3dColor Property", 2},
    {u"ArrowColor", G(Xe_Component, get_ArrowColor), S(Xe_Component, set_ArrowColor), -1, 0, 0, 5, u"", u"-1", 0, u"ArrowColor Property", 2},
    {u"ScrollbarColor", G(Xe_Component, get_ScrollbarColor), S(Xe_Component, set_ScrollbarColor), -1, 0, 0, 5, u"", u"-1", 0, u"ScrollbarColor Property", 2},
    {u"FontName", G(Xe_Component, get_FontName), S(Xe_Component, set_FontName), -1, 0, 0, 5, u"", u"Default", 0, u"FontName Property", 0},
    {u"FontSize", G(Xe_Component, get_FontSize), S(Xe_Component, set_FontSize), -1, 0, 0, 5, u"", u"-1", 0, u"FontSize Property", 0},
    {u"Font", G(Xe_Component, get_Font), S(Xe_Component, set_Font), -1, 0, 0, 6, u"", u"Default,-1", 0, u"Font Property", 0},
    {u"DisplayFontName", G(Xe_Component, get_DisplayFontName), nullptr, -1, 0, 0, 4, u"", u"", 0, u"DisplayFontName Property", 0},
    {u"DisplayFontSize", G(Xe_Component, get_DisplayFontSize), nullptr, -1, 0, 0, 4, u"", u"", 0, u"DisplayFontSize Property", 0},
    {u"FixedFont", G(Xe_Component, get_FixedFont), S(Xe_Component, set_FixedFont), -1, 0, 0, 6, u"", u"Default,-1", 0, u"FixedFont Property", 0},
    {u"Visible", G(Xe_Component, get_Visible), S(Xe_Component, set_Visible), -1, 0, 0, 2, u"", u"TRUE", 0, u"Visible Property", 1},
    {u"Style", G(Xe_Component, get_Style), S(Xe_Component, set_Style), -1, 0, 0, 21, u"", u"", 0, u"Style Property", 5},
    {u"DragMode", G(Xe_Component, get_DragMode), S(Xe_Component, set_DragMode), -1, 0, 0, 2, u"", u"FALSE", 0, u"DragMode Property", 1},
    {u"DropMode", G(Xe_Component, get_DropMode), S(Xe_Component, set_DropMode), -1, 0, 0, 2, u"", u"FALSE", 0, u"DropMode Property", 1},
    {u"DragImageID", G(Xe_Component, get_DragImageID), S(Xe_Component, set_DragImageID), -1, 0, 0, 3, u"", u"", 0, u"DragImageID Property", 1},
    {u"DomainID", G(Xe_Component, get_DomainID), S(Xe_Component, set_DomainID), -1, 0, 0, 23, u"", u"", 0, u"DomainID Property", 1},
    {u"UserData", G(Xe_Component, get_UserData), S(Xe_Component, set_UserData), -1, 0, 0, 1, u"", u"", 0, u"UserData Property", 5},
    {u"WindowColor", G(Xe_Component, get_WindowColor), S(Xe_Component, set_WindowColor), -1, 0, 0, 7, u"", u"-1", 0, u"WindowColor Property", 2},
    {u"ButtonColor", G(Xe_Component, get_ButtonColor), S(Xe_Component, set_ButtonColor), -1, 0, 0, 7, u"", u"-1", 0, u"ButtonColor Property", 2},
    {u"EditColor", G(Xe_Component, get_EditColor), S(Xe_Component, set_EditColor), -1, 0, 0, 7, u"", u"-1", 0, u"EditColor Property", 2},
    {u"Enable", G(Xe_Form, get_Enable), S(Xe_Form, set_Enable), -1, 0, 0, 2, u"", u"TRUE", 0, u"Enable Property", 1},
    {u"Url", G(Xe_Form, get_Url), S(Xe_Form, set_Url), -1, 0, 0, 1, u"", u"", 0, u"Url Property", 5},
    {u"Title", G(Xe_Form, get_Title), S(Xe_Form, set_Title), -1, 0, 0, 1, u"", u"", 0, u"Title Property", 5},
    {u"Status", G(Xe_Form, get_Status), S(Xe_Form, set_Status), -1, 0, 0, 1, u"", u"", 0, u"Status Property", 5},
    {u"Ver", G(Xe_Form, get_Ver), S(Xe_Form, set_Ver), -1, 0, 0, 1, u"", u"", 0, u"Ver Property", 5},
    {u"Scroll", G(Xe_Form, get_Scroll), S(Xe_Form, set_Scroll), -1, 0, 0, 2, u"", u"TRUE", 0, u"Scroll Property", 1},
    {u"Icon", G(Xe_Form, get_Icon), S(Xe_Form, set_Icon), -1, 0, 0, 1, u"", u"", 0, u"Icon Property", 5},
    {u"MDIStatus", G(Xe_Form, get_MDIStatus), S(Xe_Form, set_MDIStatus), -1, 0, 0, 15, u"Max,Min,Normal", u"Normal", 0, u"MDIStatus Property", 5},
    {u"Description", G(Xe_Form, get_Description), S(Xe_Form, set_Description), -1, 0, 0, 1, u"", u"", 0, u"Description Property", 5},
    {u"PidAttrib", G(Xe_Form, get_PidAttrib), S(Xe_Form, set_PidAttrib), -1, 0, 0, 1, u"", u"7", 0, u"PidAttrib Property", 5},
    {u"WorkArea", G(Xe_Form, get_WorkArea), S(Xe_Form, set_WorkArea), -1, 0, 0, 2, u"", u"FALSE", 0, u"WorkArea Property", 1},
    {u"OpenType", G(Xe_Form, get_OpenType), nullptr, -1, 0, 0, 1, u"", u"Normal", 0, u"OpenType Property", 5},
    {u"ToolTipFont", G(Xe_Form, get_ToolTipFont), S(Xe_Form, set_ToolTipFont), -1, 0, 0, 6, u"", u"Default,-1", 0, u"ToolTipFont Property", 0},
};

// The functions come from Xe_Component and Xe_Form; the main form adds none of its own. The number
// after -1 cannot be derived from the signature text by one simple rule: MoveWindow has 4 for four
// arguments and IsExistVar has 2 with its optional one counted, but SetFont has 2 with its
// optional ones left out. The field after it is 1 in the rows that ask for something, such as
// GetForm or IsExistVar, and 0 in those that act, such as Click or SetFocus.
_EXPR_OBJMETHOD_INFO s_methods[] = {
    {u"Click", M(Xe_Component, method_Click), -1, 0, 0, u"Click()"},
    {u"IsComposite", M(Xe_Component, method_IsComposite), -1, 0, 1, u"IsComposite()"},
    {u"SetFocus", M(Xe_Component, method_SetFocus), -1, 0, 0, u"SetFocus()"},
    {u"SetFont", M(Xe_Component, method_SetFont), -1, 2, 0, u"SetFont(strFontName,nFontSize[,strType[...]])"},
    {u"MoveWindow", M(Xe_Component, method_MoveWindow), -1, 4, 0, u"MoveWindow(nLeft,nTop,nWidth,nHeight)"},
    {u"GetForm", M(Xe_Component, method_GetForm), -1, 0, 1, u"GetForm()"},
    {u"GetType", M(Xe_Component, method_GetType), -1, 0, 1, u"GetType()"},
    {u"IsExistVar", M(Xe_Form, IsExistVar), -1, 2, 1, u"IsExistVar(strVarID[,bSearchAllFlag])"},
    {u"IsExistFunc", M(Xe_Form, IsExistFunc), -1, 2, 1, u"IsExistFunc(strFuncID[,bSearchAllFlag])"},
    {u"ResizeScroll", M(Xe_Form, ResizeScroll), -1, 0, 0, u"ResizeScroll()"},
    {u"GetHandle", M(Xe_Form, GetHandle), -1, 0, 1, u"GetHandle()"},
};

// The first field is the event's number, and no number occurs twice. The numbers are neither
// continuous nor in order, with 10 listed before 9 and no 4, 7 or 8, so an event must be
// identified by its number and never by its row. The signature text shows the arguments a script
// handler gets, beginning with the object itself. OnHScroll and OnVScroll are the only rows with 2
// and 1 after the name; the others have 0 and 0.
_EXPR_OBJEVENT_INFO s_events[] = {
    {0, u"OnInit", 0, 0, u"OnInit(obj,nInitWidth,nInitHeight)", 1},
    {1, u"OnLoadCompleted", 0, 0, u"OnLoadCompleted(obj)", 1},
    {2, u"OnError", 0, 0, u"OnError(obj,nErrorCode,strErrorMsg,strID)", 1},
    {3, u"OnUnloadCompleted", 0, 0, u"OnUnloadCompleted(obj)", 1},
    {5, u"OnTimer", 0, 0, u"OnTimer(obj,nEventID)", 1},
    {6, u"OnCommunication", 0, 0, u"OnCommunication(obj,bStatus)", 1},
    {99922, u"OnActivate", 0, 0, u"OnActivate(obj)", 1},
    {99923, u"OnDeactivate", 0, 0, u"OnDeactivate(obj)", 1},
    {99907, u"OnClick", 0, 0, u"OnClick(obj,nX,nY)", 1},
    {99905, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
    {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1},
    {99904, u"OnKeyDown", 0, 0, u"OnKeyDown(obj,objSenderObj,nChar,bShift,bControl,bAlt,nLLParam,nHLParam)", 1},
    {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj,objSenderObj,nPosX,nPosY)", 1},
    {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,objSenderObj,nPosX,nPosY)", 1},
    {99918, u"OnMouseDown", 0, 0, u"OnMouseDown(obj,nButton,nX,nY)", 1},
    {99919, u"OnMouseUp", 0, 0, u"OnMouseUp(obj,nButton,nX,nY)", 1},
    {99931, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,objSenderObj,nX,nY)", 1},
    {99932, u"OnMouseOut", 0, 0, u"OnMouseOut(obj,objSenderObj)", 1},
    {99921, u"OnSize", 0, 0, u"OnSize(obj,nCx,nCy,nState)", 1},
    {99924, u"OnMove", 0, 0, u"OnMove(obj,nX,nY)", 1},
    {99935, u"OnDrag", 0, 0, u"OnDrag(obj,nX,nY,varKeyState)", 1},
    {99936, u"OnDrop", 0, 0, u"OnDrop(obj,objDragObj,objDataObj,nX,nY,varKeyState)", 1},
    {99937, u"OnDragOver", 0, 0, u"OnDragOver(obj,objDragObj,nX,nY,varKeyState)", 1},
    {99939, u"OnDragLeave", 0, 0, u"OnDragLeave(obj,objDragObj)", 1},
    {99938, u"OnDragEnter", 0, 0, u"OnDragEnter(obj,objDragObj,nX,nY,varKeyState)", 1},
    {99927, u"OnCopyData", 0, 0, u"OnCopyData(obj,strData,nLen)", 1},
    {99928, u"OnConnectMsg", 0, 0, u"OnConnectMsg(obj,nCode,strData)", 1},
    {99945, u"OnHScroll", 2, 1, u"OnHScroll(obj,strType,nPos)", 1},
    {99946, u"OnVScroll", 2, 1, u"OnVScroll(obj,strType,nPos)", 1},
    {10, u"OnCloseUp", 0, 0, u"OnCloseUp(obj,varReturn,bSelOk)", 1},
    {9, u"OnDropDown", 0, 0, u"OnDropDown(obj)", 1},
    {11, u"OnFloat", 0, 0, u"OnFloat(obj)", 1},
    {12, u"OnDock", 0, 0, u"OnDock(obj)", 1},
    {13, u"ONUIStateChanged", 0, 0, u"OnUIStateChanged(obj,strAction,UIElement)", 1},
    {14, u"OnSysCommand", 0, 0, u"OnSysCommand(obj, strID)", 1},
};

#undef G
#undef S
#undef M

// The counts are taken from the arrays themselves, so they follow when rows are added. This works
// only while the arrays are visible here as arrays; through a pointer the division would give a
// wrong number.
constexpr int kPropCount = (int)(sizeof s_props / sizeof s_props[0]);
constexpr int kMethodCount = (int)(sizeof s_methods / sizeof s_methods[0]);
constexpr int kEventCount = (int)(sizeof s_events / sizeof s_events[0]);
// Stops the build when a row is added or dropped without changing the number here, which catches a
// line lost by accident in these long lists. It checks only how many rows there are, not what they
// hold, so a wrong name or function still compiles.
static_assert(kPropCount == 49 && kMethodCount == 11 && kEventCount == 35);

// Holds the three tables with their counts, in the order properties, methods, events. There is one
// such object for the class, not one per form, so all main forms share it and a change to a row
// affects each of them.
Xe_ExprTables s_tables(s_props, kPropCount, s_methods, kMethodCount, s_events, kEventCount);

} // namespace

// The three macros connect the class to the same s_tables object, so its properties, methods and
// events come from one place. They have to stay in this source file, because s_tables is in an
// unnamed namespace and cannot be reached from another one.
XE_EXPR_PROP_TABLE(Xe_MainForm, s_tables)

XE_EXPR_METHOD_TABLE(Xe_MainForm, s_tables)

XE_EXPR_EVENT_TABLE(Xe_MainForm, s_tables)
