// The event rows of the library's components: each event a component fires has one row
// here, with its number, its name and its signature text, and every table that lists
// the event names that row. Where the components of one kind fire an event with a
// signature of their own (the grid's cell arguments, the tab's index, the sub-forms'
// sender), that signature is a row of its own beside the common one, so that a text
// is written once and a drift between two tables shows as two names. Events only one
// component fires stay rows of that component, written as constants beside its table.
//
// A table of events is the list of its rows in the order its class gives them:
//
//     Xe_ComEventTable s_events("Xe_Edit events", 17,
//                               XeComEvents({XeComEv::OnChar, XeComEv::Focus,
//                                            XeComEv::Drag}));
//
// where a run (XeComEv::Focus, XeComEv::Drag...) stands for the rows most components
// list together in that order.
#pragma once

#include <initializer_list>
#include <vector>

#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeScriptLib/Xe_ExprMember.h"

// Event ids the form-type tables take from the form; ids below 1000 belong to one class.
enum : int {
    // Every number is written out, so a name can be added without moving the others; 4 and 6 to 8
    // have no name here. OnInit is number 0, which means a zeroed event number reads as OnInit and
    // cannot stand for "no event".
    XE_COM_EVENT_ONINIT = 0,
    XE_COM_EVENT_ONLOADCOMPLETED = 1,
    XE_COM_EVENT_ONERROR = 2,
    XE_COM_EVENT_ONUNLOADCOMPLETED = 3,
    XE_COM_EVENT_ONTIMER = 5,
    XE_COM_EVENT_ONDROPDOWN = 9,
    XE_COM_EVENT_ONCLOSEUP = 10,
};

namespace XeComEv {

// ---- focus and activation
inline constexpr _EXPR_OBJEVENT_INFO OnFocus{XE_EVENT_ONFOCUS, u"OnFocus", 0, 0,
                                             u"OnFocus(obj)",  1};
inline constexpr _EXPR_OBJEVENT_INFO OnKillFocus{
    XE_EVENT_ONKILLFOCUS, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnActivate{
    XE_EVENT_ONACTIVATE, u"OnActivate", 0, 0, u"OnActivate(obj)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnDeactivate{
    XE_EVENT_ONDEACTIVATE, u"OnDeactivate", 0, 0, u"OnDeactivate(obj)", 1};

// ---- keys and typed text
inline constexpr _EXPR_OBJEVENT_INFO OnKeyDown{
    XE_EVENT_ONKEYDOWN,
    u"OnKeyDown",
    0,
    0,
    u"OnKeyDown(obj,nChar,bShift,bCtrl,bAlt,nLLParam,nHLParam)",
    1};
// Shares number and name with OnKeyDown; only the last two arguments differ, LLParam and HLParam
// here against nLLParam and nHLParam there.
inline constexpr _EXPR_OBJEVENT_INFO OnKeyDownBare{
    XE_EVENT_ONKEYDOWN,
    u"OnKeyDown",
    0,
    0,
    u"OnKeyDown(obj,nChar,bShift,bCtrl,bAlt,LLParam,HLParam)",
    1};
// The sending object comes second, so nChar moves from the second to the third place and whatever
// follows moves with it. The control key is spelled bControl here, not bCtrl.
inline constexpr _EXPR_OBJEVENT_INFO OnKeyDownSender{
    XE_EVENT_ONKEYDOWN,
    u"OnKeyDown",
    0,
    0,
    u"OnKeyDown(obj,objSenderObj,nChar,bShift,bControl,bAlt,nLLParam,nHLParam)",
    1};
// Differs from OnKeyDownSender in one word of the text, objSender for objSenderObj; the places of
// the arguments are the same.
inline constexpr _EXPR_OBJEVENT_INFO OnKeyDownSenderShort{
    XE_EVENT_ONKEYDOWN,
    u"OnKeyDown",
    0,
    0,
    u"OnKeyDown(obj,objSender,nChar,bShift,bControl,bAlt,nLLParam,nHLParam)",
    1};
// The text of OnKeyDownBare with a blank before bAlt. The blank is part of the literal and is all
// that separates the two rows, so tidying it would make them equal.
inline constexpr _EXPR_OBJEVENT_INFO OnKeyDownSpaced{
    XE_EVENT_ONKEYDOWN,
    u"OnKeyDown",
    0,
    0,
    u"OnKeyDown(obj,nChar,bShift,bCtrl, bAlt,LLParam,HLParam)",
    1};
// The typed character stands between the text before it and the text after it, so nChar is the
// third argument here but the second in OnKeyDown.
inline constexpr _EXPR_OBJEVENT_INFO OnChar{
    XE_EVENT_ONCHAR,
    u"OnChar",
    0,
    0,
    u"OnChar(obj,strPreText,nChar,strPostText,nLLParam,nHLParam)",
    1};
// OnChar with the last two arguments spelled LLParam and HLParam, the same difference as between
// OnKeyDown and OnKeyDownBare.
inline constexpr _EXPR_OBJEVENT_INFO OnCharBare{
    XE_EVENT_ONCHAR,
    u"OnChar",
    0,
    0,
    u"OnChar(obj,strPreText,nChar,strPostText,LLParam,HLParam)",
    1};
// The six arguments of OnChar keep their places and the cell follows them: nRow is seventh, nCell
// eighth, nPivotIndex ninth.
inline constexpr _EXPR_OBJEVENT_INFO OnCharCell{
    XE_EVENT_ONCHAR,
    u"OnChar",
    0,
    0,
    u"OnChar(obj,strPreText,nChar,strPostText,nLLParam,nHLParam,nRow,nCell,nPivotIndex)",
    1};
// An event with a number of its own, not another signature of OnChar: it carries two texts and
// neither the character nor the two key parameters.
inline constexpr _EXPR_OBJEVENT_INFO OnCharChanged{XE_EVENT_ONCHARCHANGED,
                                                   u"OnCharChanged",
                                                   0,
                                                   0,
                                                   u"OnCharChanged(obj,strPreText,strPostText)",
                                                   1};
inline constexpr _EXPR_OBJEVENT_INFO CanChange{
    XE_EVENT_CANCHANGE, u"CanChange", 0, 0, u"CanChange(obj,strOldText,strText)", 1};
// CanChange with a small o in stroldText; the number, the name and the other values are the same.
inline constexpr _EXPR_OBJEVENT_INFO CanChangeLower{
    XE_EVENT_CANCHANGE, u"CanChange", 0, 0, u"CanChange(obj,stroldText,strText)", 1};
// The fourth value is 2 here, as in OnChangedIndex, the other row that passes just an old and a
// new index; the text rows of this group have 0 there.
inline constexpr _EXPR_OBJEVENT_INFO OnChanging{
    XE_EVENT_ONCHANGING, u"OnChanging", 0, 2, u"OnChanging(obj,nOldIndex,nNewIndex)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnChanged{
    XE_EVENT_ONCHANGED, u"OnChanged", 0, 0, u"OnChanged(obj,strText)", 1};
// Carries the code and text as well as both indexes; its argument list is the one OnDblClick uses,
// name for name.
inline constexpr _EXPR_OBJEVENT_INFO OnChangedCode{
    XE_EVENT_ONCHANGED,
    u"OnChanged",
    0,
    0,
    u"OnChanged(obj,strCode,strText,nOldIndex,nNewIndex)",
    1};
// Only the two indexes are passed, and the second is spelled nNewindex, unlike nNewIndex in
// OnChanging and OnChangedCode.
inline constexpr _EXPR_OBJEVENT_INFO OnChangedIndex{
    XE_EVENT_ONCHANGED, u"OnChanged", 0, 2, u"OnChanged(obj,nOldIndex,nNewindex)", 1};
// Both texts are passed, old before new. In OnChanged the second argument is the one text strText,
// while here the second argument is the old text.
inline constexpr _EXPR_OBJEVENT_INFO OnChangedOldNew{
    XE_EVENT_ONCHANGED, u"OnChanged", 0, 0, u"OnChanged(obj,strOldText,strNewText)", 1};

// ---- clicks and the mouse
inline constexpr _EXPR_OBJEVENT_INFO OnClick{XE_EVENT_ONCLICK, u"OnClick", 0, 0,
                                             u"OnClick(obj)",  1};
// The same arguments as OnMouseDown and OnMouseUp, with the button before the point; in
// OnClickPoint the point follows obj directly.
inline constexpr _EXPR_OBJEVENT_INFO OnClickButton{
    XE_EVENT_ONCLICK, u"OnClick", 0, 0, u"OnClick(obj,nButton,nX,nY)", 1};
// An object takes the second place, where OnClickButton has a number; the point is third and
// fourth in both.
inline constexpr _EXPR_OBJEVENT_INFO OnClickDrag{
    XE_EVENT_ONCLICK, u"OnClick", 0, 0, u"OnClick(obj,objDragObj,nX,nY)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnClickPoint{XE_EVENT_ONCLICK,      u"OnClick", 0, 0,
                                                  u"OnClick(obj,nX,nY)", 1};
// Has the same number, name and text as OnClickPoint; only the third value tells them apart, 2
// here and 0 there. Comparing signatures alone would therefore take the two rows for one.
inline constexpr _EXPR_OBJEVENT_INFO OnClickWords{XE_EVENT_ONCLICK,      u"OnClick", 2, 0,
                                                  u"OnClick(obj,nX,nY)", 1};
// The one click row here that passes a value and no point.
inline constexpr _EXPR_OBJEVENT_INFO OnClickValue{XE_EVENT_ONCLICK,         u"OnClick", 0, 0,
                                                  u"OnClick(obj,strValue)", 1};
// Describes the entry and the change of index, not the place of the mouse; a table that needs the
// point lists OnDblClickWords.
inline constexpr _EXPR_OBJEVENT_INFO OnDblClick{
    XE_EVENT_ONDBLCLICK,
    u"OnDblClick",
    0,
    0,
    u"OnDblClick(obj,strCode,strText,nOldIndex,nNewIndex)",
    1};
// Passes the point and has 2 as its third value, as OnClickWords does for the single click.
inline constexpr _EXPR_OBJEVENT_INFO OnDblClickWords{
    XE_EVENT_ONDBLCLICK, u"OnDblClick", 2, 0, u"OnDblClick(obj,nX,nY)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnMouseDown{
    XE_EVENT_ONMOUSEDOWN, u"OnMouseDown", 0, 0, u"OnMouseDown(obj,nButton,nX,nY)", 1};
// The text ends in a blank after the closing bracket, and that blank is its only difference from
// OnMouseDown. Trimming the literal would leave two equal rows under two names.
inline constexpr _EXPR_OBJEVENT_INFO OnMouseDownTrail{
    XE_EVENT_ONMOUSEDOWN, u"OnMouseDown", 0, 0, u"OnMouseDown(obj,nButton,nX,nY) ", 1};
// Differs from OnMouseDown in two ways: the point is spelled nPosX, nPosY, and the third and
// fourth values are 2 and 1 instead of 0 and 0.
inline constexpr _EXPR_OBJEVENT_INFO OnMouseDownWords{
    XE_EVENT_ONMOUSEDOWN, u"OnMouseDown", 2, 1, u"OnMouseDown(obj,nButton,nPosX,nPosY)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnMouseUp{
    XE_EVENT_ONMOUSEUP, u"OnMouseUp", 0, 0, u"OnMouseUp(obj,nButton,nX,nY)", 1};
// The third value is 3 here but 2 in OnMouseDownWords, although both list obj, a button and a
// point. The two rows must not be brought into line with each other by their looks.
inline constexpr _EXPR_OBJEVENT_INFO OnMouseUpWords{
    XE_EVENT_ONMOUSEUP, u"OnMouseUp", 3, 1, u"OnMouseUp(obj,nButton,nPosX,nPosY)", 1};
// The text is that of OnMouseUpWords; the rows differ in the third value alone, 2 here against 3
// there.
inline constexpr _EXPR_OBJEVENT_INFO OnMouseUpJoint{
    XE_EVENT_ONMOUSEUP, u"OnMouseUp", 2, 1, u"OnMouseUp(obj,nButton,nPosX,nPosY)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnRButtonDown{
    XE_EVENT_ONRBUTTONDOWN, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj,nPosX,nPosY)", 1};
// The cell follows the point, so nRow is the fourth argument; OnRButtonUpCell and OnMouseOverCell
// have it in the same place.
inline constexpr _EXPR_OBJEVENT_INFO OnRButtonDownCell{
    XE_EVENT_ONRBUTTONDOWN,
    u"OnRButtonDown",
    0,
    0,
    u"OnRButtonDown(obj,nPosX,nPosY,nRow,nCell,nPivotIndex)",
    1};
// The sender is put between obj and the point, which moves nPosX from the second place to the
// third.
inline constexpr _EXPR_OBJEVENT_INFO OnRButtonDownSender{
    XE_EVENT_ONRBUTTONDOWN,
    u"OnRButtonDown",
    0,
    0,
    u"OnRButtonDown(obj,objSenderObj,nPosX,nPosY)",
    1};
// Has a blank after each comma and spells the point nXPos, nYPos, where OnRButtonDown has nPosX,
// nPosY; the order of the arguments is the same.
inline constexpr _EXPR_OBJEVENT_INFO OnRButtonDownSpaced{
    XE_EVENT_ONRBUTTONDOWN, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj, nXPos, nYPos)", 1};
// Repeats the text of OnRButtonDown exactly. What differs is the third and fourth values, 2 and 1
// here, so a choice between the two rows has to be made by name.
inline constexpr _EXPR_OBJEVENT_INFO OnRButtonDownWords{
    XE_EVENT_ONRBUTTONDOWN, u"OnRButtonDown", 2, 1, u"OnRButtonDown(obj,nPosX,nPosY)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnRButtonUp{
    XE_EVENT_ONRBUTTONUP, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,nPosX,nPosY)", 1};
// Mirrors OnRButtonDownCell argument for argument, so a handler can read both events of the button
// alike.
inline constexpr _EXPR_OBJEVENT_INFO OnRButtonUpCell{
    XE_EVENT_ONRBUTTONUP,
    u"OnRButtonUp",
    0,
    0,
    u"OnRButtonUp(obj,nPosX,nPosY,nRow,nCell,nPivotIndex)",
    1};
inline constexpr _EXPR_OBJEVENT_INFO OnRButtonUpSender{
    XE_EVENT_ONRBUTTONUP, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,objSenderObj,nPosX,nPosY)", 1};
// The release that goes with OnRButtonDownSpaced, with the same blanks and the same nXPos, nYPos.
inline constexpr _EXPR_OBJEVENT_INFO OnRButtonUpSpaced{
    XE_EVENT_ONRBUTTONUP, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj, nXPos, nYPos)", 1};
// Has the text of OnRButtonUp, with 2 and 1 as third and fourth values, as OnRButtonDownWords has
// for the press.
inline constexpr _EXPR_OBJEVENT_INFO OnRButtonUpWords{
    XE_EVENT_ONRBUTTONUP, u"OnRButtonUp", 2, 1, u"OnRButtonUp(obj,nPosX,nPosY)", 1};
// The point is nX, nY here, but nPosX, nPosY in the cell and words rows of the same event.
inline constexpr _EXPR_OBJEVENT_INFO OnMouseOver{
    XE_EVENT_ONMOUSEOVER, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,nX,nY)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnMouseOverCell{
    XE_EVENT_ONMOUSEOVER,
    u"OnMouseOver",
    0,
    0,
    u"OnMouseOver(obj,nPosX,nPosY,nRow,nCell,nPivotIndex)",
    1};
// Keeps the spelling nX, nY of the common row, whereas the sender rows of the right button use
// nPosX, nPosY.
inline constexpr _EXPR_OBJEVENT_INFO OnMouseOverSender{
    XE_EVENT_ONMOUSEOVER, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,objSenderObj,nX,nY)", 1};
// Differs from OnMouseOver both in the spelling of the point and in the third and fourth values, 2
// and 1.
inline constexpr _EXPR_OBJEVENT_INFO OnMouseOverWords{
    XE_EVENT_ONMOUSEOVER, u"OnMouseOver", 2, 1, u"OnMouseOver(obj,nPosX,nPosY)", 1};
// No point is passed in any OnMouseOut row; a handler that needs the last place has to keep it
// from OnMouseOver.
inline constexpr _EXPR_OBJEVENT_INFO OnMouseOut{
    XE_EVENT_ONMOUSEOUT, u"OnMouseOut", 0, 0, u"OnMouseOut(obj)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnMouseOutSender{
    XE_EVENT_ONMOUSEOUT, u"OnMouseOut", 0, 0, u"OnMouseOut(obj,objSenderObj)", 1};
// Of the three rows with the text OnMouseOut(obj), this one has 0 and 1 as third and fourth
// values; OnMouseOut has 0 and 0, OnMouseOutJoint 2 and 1.
inline constexpr _EXPR_OBJEVENT_INFO OnMouseOutWords{
    XE_EVENT_ONMOUSEOUT, u"OnMouseOut", 0, 1, u"OnMouseOut(obj)", 1};
// Has 2 as its third value although obj is the only argument, so that value cannot be worked out
// from the length of the argument list.
inline constexpr _EXPR_OBJEVENT_INFO OnMouseOutJoint{
    XE_EVENT_ONMOUSEOUT, u"OnMouseOut", 2, 1, u"OnMouseOut(obj)", 1};

// ---- dragging and dropping
inline constexpr _EXPR_OBJEVENT_INFO OnDrag{
    XE_EVENT_ONDRAG, u"OnDrag", 0, 0, u"OnDrag(obj,nX,nY,varKeyState)", 1};
// The point is spelled nPosX, nPosY here and nX, nY in the other OnDrag rows; nRow is the fifth
// argument, after varKeyState.
inline constexpr _EXPR_OBJEVENT_INFO OnDragCell{
    XE_EVENT_ONDRAG,
    u"OnDrag",
    0,
    0,
    u"OnDrag(obj,nPosX,nPosY,varKeyState,nRow,nCell,nPivotIndex)",
    1};
// Appends one index to the arguments of OnDrag; OnDragRow has the same shape and differs only in
// calling the fifth argument nRow.
inline constexpr _EXPR_OBJEVENT_INFO OnDragIndex{
    XE_EVENT_ONDRAG, u"OnDrag", 0, 0, u"OnDrag(obj,nX,nY,varKeyState,nIndex)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnDragRow{
    XE_EVENT_ONDRAG, u"OnDrag", 0, 0, u"OnDrag(obj,nX,nY,varKeyState,nRow)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnDrop{
    XE_EVENT_ONDROP, u"OnDrop", 0, 0, u"OnDrop(obj,objDragObj,objDataObj,nX,nY,varKeyState)", 1};
// Takes the nPosX, nPosY spelling like OnDragCell. Two objects come before the point, so nRow is
// seventh here where it is fifth there.
inline constexpr _EXPR_OBJEVENT_INFO OnDropCell{
    XE_EVENT_ONDROP,
    u"OnDrop",
    0,
    0,
    u"OnDrop(obj,objDragObj,objDataObj,nPosX,nPosY,varKeyState,nRow,nCell,nPivotIndex)",
    1};
// Ends at the point: this is the only OnDrop row without varKeyState, so its handler is not told
// the key state through its arguments.
inline constexpr _EXPR_OBJEVENT_INFO OnDropDrag{
    XE_EVENT_ONDROP, u"OnDrop", 0, 0, u"OnDrop(obj,objDragObj,objDataObj,nX,nY)", 1};
// The index is the seventh argument here, the sixth in OnDragOverIndex and OnDragEnterIndex and
// the fifth in OnDragIndex, since the number of objects before the point differs.
inline constexpr _EXPR_OBJEVENT_INFO OnDropIndex{
    XE_EVENT_ONDROP,
    u"OnDrop",
    0,
    0,
    u"OnDrop(obj,objDragObj,objDataObj,nX,nY,varKeyState,nIndex)",
    1};
// Differs from OnDrop only in the names dragObj and dataObj, which stand for objDragObj and
// objDataObj in the same places.
inline constexpr _EXPR_OBJEVENT_INFO OnDropLower{
    XE_EVENT_ONDROP, u"OnDrop", 0, 0, u"OnDrop(obj,dragObj,dataObj,nX,nY,varKeyState)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnDropRow{
    XE_EVENT_ONDROP,
    u"OnDrop",
    0,
    0,
    u"OnDrop(obj,objDragObj,objDataObj,nX,nY,varKeyState,nRow)",
    1};
inline constexpr _EXPR_OBJEVENT_INFO OnDragOver{
    XE_EVENT_ONDRAGOVER, u"OnDragOver", 0, 0, u"OnDragOver(obj,objDragObj,nX,nY,varKeyState)", 1};
// Passes obj alone, without the dragged object or a point. OnDragLeaveBare and OnDragEnterBare do
// the same for their events; the drag and the drop have no such row here.
inline constexpr _EXPR_OBJEVENT_INFO OnDragOverBare{
    XE_EVENT_ONDRAGOVER, u"OnDragOver", 0, 0, u"OnDragOver(obj)", 1};
// Keeps nX, nY, unlike the cell rows of OnDrag and OnDrop, which say nPosX, nPosY.
inline constexpr _EXPR_OBJEVENT_INFO OnDragOverCell{
    XE_EVENT_ONDRAGOVER,
    u"OnDragOver",
    0,
    0,
    u"OnDragOver(obj,objDragObj,nX,nY,varKeyState,nRow,nCell,nPivotIndex)",
    1};
inline constexpr _EXPR_OBJEVENT_INFO OnDragOverIndex{
    XE_EVENT_ONDRAGOVER,
    u"OnDragOver",
    0,
    0,
    u"OnDragOver(obj,objDragObj,nX,nY,varKeyState,nIndex)",
    1};
inline constexpr _EXPR_OBJEVENT_INFO OnDragOverRow{
    XE_EVENT_ONDRAGOVER,
    u"OnDragOver",
    0,
    0,
    u"OnDragOver(obj,objDragObj,nX,nY,varKeyState,nRow)",
    1};
// Has the dragged object but neither point nor key state, which is why this event needs no cell,
// index or row variant.
inline constexpr _EXPR_OBJEVENT_INFO OnDragLeave{
    XE_EVENT_ONDRAGLEAVE, u"OnDragLeave", 0, 0, u"OnDragLeave(obj,objDragObj)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnDragLeaveBare{
    XE_EVENT_ONDRAGLEAVE, u"OnDragLeave", 0, 0, u"OnDragLeave(obj)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnDragEnter{XE_EVENT_ONDRAGENTER,
                                                 u"OnDragEnter",
                                                 0,
                                                 0,
                                                 u"OnDragEnter(obj,objDragObj,nX,nY,varKeyState)",
                                                 1};
inline constexpr _EXPR_OBJEVENT_INFO OnDragEnterBare{
    XE_EVENT_ONDRAGENTER, u"OnDragEnter", 0, 0, u"OnDragEnter(obj)", 1};
// The argument list is that of OnDragOverCell, so entering a cell and moving over it hand the
// script the same values in the same places.
inline constexpr _EXPR_OBJEVENT_INFO OnDragEnterCell{
    XE_EVENT_ONDRAGENTER,
    u"OnDragEnter",
    0,
    0,
    u"OnDragEnter(obj,objDragObj,nX,nY,varKeyState,nRow,nCell,nPivotIndex)",
    1};
inline constexpr _EXPR_OBJEVENT_INFO OnDragEnterIndex{
    XE_EVENT_ONDRAGENTER,
    u"OnDragEnter",
    0,
    0,
    u"OnDragEnter(obj,objDragObj,nX,nY,varKeyState,nIndex)",
    1};
// As with OnDragOverRow, nRow is the sixth argument; a row component thus reads it from one place
// in both events.
inline constexpr _EXPR_OBJEVENT_INFO OnDragEnterRow{
    XE_EVENT_ONDRAGENTER,
    u"OnDragEnter",
    0,
    0,
    u"OnDragEnter(obj,objDragObj,nX,nY,varKeyState,nRow)",
    1};

// ---- the place of a window
inline constexpr _EXPR_OBJEVENT_INFO OnMove{XE_EVENT_ONMOVE,      u"OnMove", 0, 0,
                                            u"OnMove(obj,nX,nY)", 1};
// Passes one position before and one after the move, not a point: the second argument is the old
// position, where OnMove has nX.
inline constexpr _EXPR_OBJEVENT_INFO OnMoveWords{
    XE_EVENT_ONMOVE, u"OnMove", 2, 0, u"OnMove(obj,nBeforePos,nPos)", 1};
// The positions of both axes, old pair before new pair and horizontal before vertical in each. Its
// third and fourth values are those of OnMoveWords, 2 and 0, though it passes twice as many
// positions.
inline constexpr _EXPR_OBJEVENT_INFO OnMoveJoint{
    XE_EVENT_ONMOVE, u"OnMove", 2, 0, u"OnMove(obj,nBeforeHPos,nBeforeVPos,nHPos,nVPos)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnSize{XE_EVENT_ONSIZE,        u"OnSize", 0, 0,
                                            u"OnSize(obj,nCx,nCy)", 1};
// The kind of scrolling is passed as text before the position; OnVScroll has the same arguments,
// so one handler body can serve both axes.
inline constexpr _EXPR_OBJEVENT_INFO OnHScroll{
    XE_EVENT_ONHSCROLL, u"OnHScroll", 2, 1, u"OnHScroll(obj,strType,nPos)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnVScroll{
    XE_EVENT_ONVSCROLL, u"OnVScroll", 2, 1, u"OnVScroll(obj,strType,nPos)", 1};

// ---- sub-forms and drop-downs
inline constexpr _EXPR_OBJEVENT_INFO OnInitForm{XE_COM_EVENT_ONINIT, u"OnInit", 0, 0,
                                                u"OnInit(obj)",      5};
// The name is OnInit but the text says Oninit, with a small i, so a search for the name that minds
// case does not find this text. The last value is 1, where the other two OnInit rows have 5.
inline constexpr _EXPR_OBJEVENT_INFO OnInitLower{XE_COM_EVENT_ONINIT, u"OnInit", 0, 0,
                                                 u"Oninit(obj)",      1};
// OnInitLower with 5 as its last value; against OnInitForm the difference is the small i in the
// text.
inline constexpr _EXPR_OBJEVENT_INFO OnInitLowerForm{XE_COM_EVENT_ONINIT, u"OnInit", 0, 0,
                                                     u"Oninit(obj)",      5};
inline constexpr _EXPR_OBJEVENT_INFO OnLoadCompleted{
    XE_COM_EVENT_ONLOADCOMPLETED, u"OnLoadCompleted", 0, 0, u"OnLoadCompleted(obj)", 1};
// Equal to OnLoadCompleted but for the last value, 5 instead of 1. The same pairing holds for
// OnUnloadCompletedForm and OnErrorForm: the Form row has 5, the plain one 1.
inline constexpr _EXPR_OBJEVENT_INFO OnLoadCompletedForm{
    XE_COM_EVENT_ONLOADCOMPLETED, u"OnLoadCompleted", 0, 0, u"OnLoadCompleted(obj)", 5};
inline constexpr _EXPR_OBJEVENT_INFO OnUnloadCompleted{
    XE_COM_EVENT_ONUNLOADCOMPLETED, u"OnUnloadCompleted", 0, 0, u"OnUnloadCompleted(obj)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnUnloadCompletedForm{
    XE_COM_EVENT_ONUNLOADCOMPLETED, u"OnUnloadCompleted", 0, 0, u"OnUnloadCompleted(obj)", 5};
inline constexpr _EXPR_OBJEVENT_INFO OnError{
    XE_COM_EVENT_ONERROR, u"OnError", 0, 0, u"OnError(obj,nErrorCode,strErrorMsg)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnErrorForm{
    XE_COM_EVENT_ONERROR, u"OnError", 0, 0, u"OnError(obj,nErrorCode,strErrorMsg)", 5};
inline constexpr _EXPR_OBJEVENT_INFO OnTimerForm{XE_COM_EVENT_ONTIMER,     u"OnTimer", 0, 0,
                                                 u"OnTimer(obj,nEventID)", 5};
// The timer is named by a text here and by the number nEventID in OnTimerForm, so a handler
// written for one gets another type from the other. The last value differs too, 1 against 5.
inline constexpr _EXPR_OBJEVENT_INFO OnTimerText{XE_COM_EVENT_ONTIMER,       u"OnTimer", 0, 0,
                                                 u"OnTimer(obj,strEventid)", 1};
inline constexpr _EXPR_OBJEVENT_INFO OnDropDown{
    XE_COM_EVENT_ONDROPDOWN, u"OnDropDown", 0, 0, u"OnDropDown(obj)", 1};
// Unlike OnDropDown, closing passes a value and a flag besides obj.
inline constexpr _EXPR_OBJEVENT_INFO OnCloseUp{
    XE_COM_EVENT_ONCLOSEUP, u"OnCloseUp", 0, 0, u"OnCloseUp(obj,varReturn,bSelOk)", 1};

// Every shared row, for the tests that look for a row of the library outside them.
inline constexpr const _EXPR_OBJEVENT_INFO* kAll[] = {&OnFocus,
                                                      &OnKillFocus,
                                                      &OnActivate,
                                                      &OnDeactivate,
                                                      &OnKeyDown,
                                                      &OnKeyDownBare,
                                                      &OnKeyDownSender,
                                                      &OnKeyDownSenderShort,
                                                      &OnKeyDownSpaced,
                                                      &OnChar,
                                                      &OnCharBare,
                                                      &OnCharCell,
                                                      &OnCharChanged,
                                                      &CanChange,
                                                      &CanChangeLower,
                                                      &OnChanging,
                                                      &OnChanged,
                                                      &OnChangedCode,
                                                      &OnChangedIndex,
                                                      &OnChangedOldNew,
                                                      &OnClick,
                                                      &OnClickButton,
                                                      &OnClickDrag,
                                                      &OnClickPoint,
                                                      &OnClickWords,
                                                      &OnClickValue,
                                                      &OnDblClick,
                                                      &OnDblClickWords,
                                                      &OnMouseDown,
                                                      &OnMouseDownTrail,
                                                      &OnMouseDownWords,
                                                      &OnMouseUp,
                                                      &OnMouseUpWords,
                                                      &OnMouseUpJoint,
                                                      &OnRButtonDown,
                                                      &OnRButtonDownCell,
                                                      &OnRButtonDownSender,
                                                      &OnRButtonDownSpaced,
                                                      &OnRButtonDownWords,
                                                      &OnRButtonUp,
                                                      &OnRButtonUpCell,
                                                      &OnRButtonUpSender,
                                                      &OnRButtonUpSpaced,
                                                      &OnRButtonUpWords,
                                                      &OnMouseOver,
                                                      &OnMouseOverCell,
                                                      &OnMouseOverSender,
                                                      &OnMouseOverWords,
                                                      &OnMouseOut,
                                                      &OnMouseOutSender,
                                                      &OnMouseOutWords,
                                                      &OnMouseOutJoint,
                                                      &OnDrag,
                                                      &OnDragCell,
                                                      &OnDragIndex,
                                                      &OnDragRow,
                                                      &OnDrop,
                                                      &OnDropCell,
                                                      &OnDropDrag,
                                                      &OnDropIndex,
                                                      &OnDropLower,
                                                      &OnDropRow,
                                                      &OnDragOver,
                                                      &OnDragOverBare,
                                                      &OnDragOverCell,
                                                      &OnDragOverIndex,
                                                      &OnDragOverRow,
                                                      &OnDragLeave,
                                                      &OnDragLeaveBare,
                                                      &OnDragEnter,
                                                      &OnDragEnterBare,
                                                      &OnDragEnterCell,
                                                      &OnDragEnterIndex,
                                                      &OnDragEnterRow,
                                                      &OnMove,
                                                      &OnMoveWords,
                                                      &OnMoveJoint,
                                                      &OnSize,
                                                      &OnHScroll,
                                                      &OnVScroll,
                                                      &OnInitForm,
                                                      &OnInitLower,
                                                      &OnInitLowerForm,
                                                      &OnLoadCompleted,
                                                      &OnLoadCompletedForm,
                                                      &OnUnloadCompleted,
                                                      &OnUnloadCompletedForm,
                                                      &OnError,
                                                      &OnErrorForm,
                                                      &OnTimerForm,
                                                      &OnTimerText,
                                                      &OnDropDown,
                                                      &OnCloseUp};

// ---- runs: rows most components list together, in this order
inline constexpr _EXPR_OBJEVENT_INFO Focus[] = {OnFocus, OnKillFocus};
// The runs hold copies of the rows, not references to them: the address of RButton[0] is not that
// of OnRButtonDown, so looking a run's row up in kAll must compare contents, not pointers.
inline constexpr _EXPR_OBJEVENT_INFO RButton[] = {OnRButtonDown, OnRButtonUp};
inline constexpr _EXPR_OBJEVENT_INFO Hover[] = {OnMouseOver, OnMouseOut};
// Entering comes last, after leaving, and this becomes the order in every table that names the
// run. A run is taken whole: a component that needs OnDropRow in place of OnDrop lists its five
// drag rows one by one.
inline constexpr _EXPR_OBJEVENT_INFO Drag[] = {OnDrag, OnDrop, OnDragOver, OnDragLeave,
                                               OnDragEnter};

} // namespace XeComEv

// One row or a run of rows of an event list.
class Xe_ComEventRun {
public:
    // Not explicit on purpose of use: a row and a run can stand side by side in one braced list
    // and each converts by itself. Only the address is kept, so the row has to outlive this
    // object, as the constants of XeComEv do.
    constexpr Xe_ComEventRun(const _EXPR_OBJEVENT_INFO& row) : m_rows(&row), m_count(1) {}
    // The length is taken from the array's type, so adding a row to a run needs no count changed
    // anywhere. Only a true array fits; a pointer or a vector has no N to deduce.
    template <size_t N>
    constexpr Xe_ComEventRun(const _EXPR_OBJEVENT_INFO (&rows)[N]) : m_rows(rows), m_count(N) {}
    // With end() this gives a half-open range, which is what the vector's insert takes; a single
    // row is handled as an array of one.
    const _EXPR_OBJEVENT_INFO* begin() const { return m_rows; }
    // One past the last row, not to be read through; for a single row it is the address of that
    // row plus one.
    const _EXPR_OBJEVENT_INFO* end() const { return m_rows + m_count; }

private:
    // Borrowed, never freed here; copying a run copies this pointer and not the rows.
    const _EXPR_OBJEVENT_INFO* m_rows;
    // 1 for a single row, otherwise the array's length, for example 2 for Focus and 5 for Drag; it
    // cannot be 0, as an array has at least one row.
    size_t m_count;
};

// The rows of the runs, in order.
inline std::vector<_EXPR_OBJEVENT_INFO> XeComEvents(std::initializer_list<Xe_ComEventRun> runs) {
    // Holds its own copies of the row structures, so the result stays usable after the list of
    // runs passed in is gone.
    std::vector<_EXPR_OBJEVENT_INFO> rows;
    // Appends at the end, so the order of the call is the order of the table. With OnChar, Focus
    // and Drag the result has 1 + 2 + 5 = 8 rows: OnChar at 0, the focus pair at 1 and 2, the drag
    // rows at 3 to 7. A row named twice is kept twice, and an empty list gives an empty vector.
    for (const Xe_ComEventRun& run : runs) rows.insert(rows.end(), run.begin(), run.end());
    return rows;
}
