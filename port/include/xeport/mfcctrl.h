// The framework's control classes: window objects over the standard controls,
// each member one message of its control. Create makes the control as a child of
// the parent object's window with this object attached, as CWnd::Create does.
//
// Owner-drawn lists, combo boxes and tab controls draw, measure, compare and forget
// their items in the virtual DrawItem, MeasureItem, CompareItem and DeleteItem,
// called when the parent hands the notification back to the control (OnChildNotify,
// or the reflected message sent to it).
#pragma once

#include <cstring>
#include <string>

#include "xeport/btnctl.h"
#include "xeport/commctrl.h"
#include "xeport/editctl.h"
#include "xeport/icon.h"
#include "xeport/listctl.h"
#include "xeport/mfc.h"
#include "xeport/module.h"
#include "xeport/staticctl.h"

// What the control classes share: questions to the control from const members.
class CXeControl : public CWnd {
protected:
    // Sends straight to the window handle so that const members can read the control. Const covers
    // only this object: where a message answers through a pointer in lParam, as EM_GETRECT does,
    // the caller's memory is still written.
    LRESULT Ask(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, msg, wParam, lParam);
    }
};

class CStatic : public CXeControl {
public:
    CStatic() = default;
    using CWnd::Create;
    // Declaring Create here would hide the base overloads, so the using-declaration above brings
    // them back. Statics made without an id all share 0xFFFF, so one that is to be looked up by
    // its id needs its own.
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
        return CWnd::Create(u"STATIC", text, style, rect, parent, id);
    }
    // Answers the bitmap shown before. Neither handle changes owner here, so the caller still has
    // to delete the old one when nothing else uses it.
    HBITMAP SetBitmap(HBITMAP bitmap) {
        return (HBITMAP)SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
    }
    HBITMAP GetBitmap() const {
        return (HBITMAP)Ask(STM_GETIMAGE, IMAGE_BITMAP, 0);
    }
    HICON SetIcon(HICON icon) { return (HICON)SendMessage(STM_SETICON, (WPARAM)icon); }
    HICON GetIcon() const { return (HICON)Ask(STM_GETICON, 0, 0); }
};

class CButton : public CXeControl {
public:
    CButton() = default;
    using CWnd::Create;
    BOOL Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(u"BUTTON", caption, style, rect, parent, id);
    }
    // A set of BST_ bits (check state, pushed, focus), so test it with a mask. GetCheck gives the
    // check state alone.
    UINT GetState() const { return (UINT)Ask(BM_GETSTATE, 0, 0); }
    // Changes only the pushed look; the check mark is SetCheck's, and no click is reported to the
    // parent.
    void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, (WPARAM)highlight); }
    int GetCheck() const { return (int)Ask(BM_GETCHECK, 0, 0); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, (WPARAM)check); }
    // The low 16 bits of a window style belong to the control's class and the high 16 to every
    // window, so the mask leaves the BS_ bits. A visible child auto check box, 0x50000003, gives
    // 3.
    UINT GetButtonStyle() const { return (UINT)GetStyle() & 0xFFFF; }
    // Takes BS_ bits only, in the form GetButtonStyle answers them; window styles such as
    // WS_VISIBLE are not set this way.
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) {
        SendMessage(BM_SETSTYLE, style, (LPARAM)redraw);
    }
    HBITMAP SetBitmap(HBITMAP bitmap) {
        return (HBITMAP)SendMessage(BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
    }
    HBITMAP GetBitmap() const {
        return (HBITMAP)Ask(BM_GETIMAGE, IMAGE_BITMAP, 0);
    }
};

class CEdit : public CXeControl {
public:
    CEdit() = default;
    using CWnd::Create;
    // The edit control starts empty, as no window text is passed; fill it with the window text or
    // ReplaceSel afterwards.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(u"EDIT", nullptr, style, rect, parent, id);
    }
    BOOL CanUndo() const { return (BOOL)Ask(EM_CANUNDO); }
    int GetLineCount() const { return (int)Ask(EM_GETLINECOUNT); }
    BOOL GetModify() const { return (BOOL)Ask(EM_GETMODIFY); }
    void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, (WPARAM)modified); }
    // The formatting rectangle, in which the text is laid out, not the window's or the client
    // rectangle.
    void GetRect(LPRECT rect) const { Ask(EM_GETRECT, 0, (LPARAM)rect); }
    // Both ends packed in one value, the start in the low word and the end in the high word, so it
    // serves only for positions that fit 16 bits. The overload with two references has no such
    // limit.
    DWORD GetSel() const { return (DWORD)Ask(EM_GETSEL); }
    // Lets the control write both ends as full 32-bit values through the two pointers, so
    // positions past 65535 come back whole. The message's own packed answer is ignored.
    void GetSel(int& start, int& end) const {
        DWORD s = 0, e = 0;
        Ask(EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
        start = (int)s;
        end = (int)e;
    }
    // Copies line (its first WORD set to maxCount); answers the characters copied.
    int GetLine(int line, LPWSTR buffer, int maxCount) const {
        // The room in the buffer is passed inside the buffer itself, so a null or empty one has to
        // be refused before the write below. A count above 65535 is cut to 0xFFFF, as the count
        // has only one WORD.
        if (!buffer || maxCount <= 0) return 0;
        *(WORD*)buffer = (WORD)(maxCount > 0xFFFF ? 0xFFFF : maxCount);
        // The control does not end the copied text with a null, so the caller has to add one at
        // the answered length and leave room for it.
        return (int)Ask(EM_GETLINE, (WPARAM)line, (LPARAM)buffer);
    }
    void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
    // Switches soft line breaks (CR CR LF at wrapped lines) on or off in the text the control
    // hands out. While they are on, text lengths count those extra characters.
    BOOL FmtLines(BOOL addEol) { return (BOOL)SendMessage(EM_FMTLINES, (WPARAM)addEol); }
    // 0 does not forbid typing: it asks for the control's largest limit. The limit holds for what
    // the user enters, not for text already there or set by the program.
    void LimitText(int chars = 0) { SendMessage(EM_LIMITTEXT, (WPARAM)chars); }
    void SetLimitText(UINT chars) { SendMessage(EM_SETLIMITTEXT, chars); }
    UINT GetLimitText() const { return (UINT)Ask(EM_GETLIMITTEXT); }
    // index is a character position; -1 asks for the line holding the caret, or the start of the
    // selection when there is one.
    int LineFromChar(int index = -1) const { return (int)Ask(EM_LINEFROMCHAR, (WPARAM)index); }
    // The position of a line's first character, -1 standing for the caret's line. A line past the
    // end gives -1, so check the answer before using it as a position.
    int LineIndex(int line = -1) const { return (int)Ask(EM_LINEINDEX, (WPARAM)line); }
    int LineLength(int index = -1) const { return (int)Ask(EM_LINELENGTH, (WPARAM)index); }
    void LineScroll(int lines, int chars = 0) {
        // The message wants the columns in wParam and the lines in lParam, the reverse of this
        // member's argument order.
        SendMessage(EM_LINESCROLL, (WPARAM)chars, (LPARAM)lines);
    }
    // With nothing selected the text goes in at the caret. With canUndo left FALSE, Undo cannot
    // take the replacement back.
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) {
        SendMessage(EM_REPLACESEL, (WPARAM)canUndo, (LPARAM)text);
    }
    // 0 takes the mask character away and shows the text as typed.
    void SetPasswordChar(WCHAR ch) { SendMessage(EM_SETPASSWORDCHAR, ch); }
    WCHAR GetPasswordChar() const { return (WCHAR)Ask(EM_GETPASSWORDCHAR); }
    void SetRect(const RECT* rect) { SendMessage(EM_SETRECT, 0, (LPARAM)rect); }
    // The same as SetRect but without repainting, for a caller that redraws the control itself.
    void SetRectNP(const RECT* rect) { SendMessage(EM_SETRECTNP, 0, (LPARAM)rect); }
    void SetSel(DWORD selection, BOOL noScroll = FALSE) {
        // Unpacks start from the low word and end from the high word. The short casts keep -1
        // working: 0xFFFF0000 becomes start 0, end -1, which selects everything. They also turn
        // positions above 32767 negative, so such positions need the overload with two ints.
        SetSel((int)(short)LOWORD(selection), (int)(short)HIWORD(selection), noScroll);
    }
    // start 0 with end -1 selects all the text, and start -1 removes the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE) {
        SendMessage(EM_SETSEL, (WPARAM)start, (LPARAM)end);
        // EM_SETSEL moves the selection without scrolling, so the caret is brought into view by a
        // second message, which has to follow it.
        if (!noScroll) SendMessage(EM_SCROLLCARET);
    }
    BOOL SetTabStops(int count, const int* stops) {
        return (BOOL)SendMessage(EM_SETTABSTOPS, (WPARAM)count, (LPARAM)stops);
    }
    // A second call undoes the undo, since the control keeps one step. CanUndo tells whether there
    // is one, and EmptyUndoBuffer drops it.
    BOOL Undo() { return (BOOL)SendMessage(EM_UNDO); }
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) {
        return (BOOL)SendMessage(EM_SETREADONLY, (WPARAM)readOnly);
    }
    int GetFirstVisibleLine() const { return (int)Ask(EM_GETFIRSTVISIBLELINE); }
    // Both flags are set, so both margins change together. Each width is in pixels and has one
    // word; GetMargins answers them in the same layout, left in the low word.
    void SetMargins(UINT left, UINT right) {
        SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(left, right));
    }
    DWORD GetMargins() const { return (DWORD)Ask(EM_GETMARGINS); }
    // The client point of a character, (-1, -1) for none.
    POINT PosFromChar(UINT index) const {
        // The failure value must be tested on the whole result, before it is split into words.
        const LRESULT r = Ask(EM_POSFROMCHAR, index);
        if (r == -1) return POINT{-1, -1};
        // Each word is a signed 16-bit coordinate, as a character scrolled out above or to the
        // left has a negative one. A low word of 0xFFF0 means x = -16; without the short cast it
        // would be 65520.
        return POINT{(short)LOWORD(r), (short)HIWORD(r)};
    }
    // The character in the low word, its line in the high word.
    int CharFromPos(POINT pt) const { return (int)Ask(EM_CHARFROMPOS, 0, MAKELPARAM(pt.x, pt.y)); }
};

// What the owner-drawn controls share: the item notifications their parent
// reflects become calls of the virtual members. A tab control draws its items only;
// lists and combo boxes also measure, compare and forget them.
class XE_PORT_MFC_API CXeDrawItemCtrl : public CXeControl {
public:
    // Each item is drawn by one call, with its index, state, rectangle and device context in the
    // structure. Leave the context as it was found, with the objects selected before put back.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Calls the member for an item notification; FALSE for any other message.
    virtual BOOL OnItemMessage(UINT message, LPARAM lParam, LRESULT* result);
};

// Kept apart from its base because the tab, header and list view classes have a DeleteItem(int) of
// their own. Derived from here, they would hide the virtual DeleteItem of the same name.
class XE_PORT_MFC_API CXeOwnerDrawCtrl : public CXeDrawItemCtrl {
public:
    // Fill in the item's height, and its width where that counts, before returning; the control
    // lays out its items by what the structure then holds.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    // The sort order of two items: negative when the first comes before the second, 0 when they
    // are equal, positive when it comes after. A sorted control whose items are not strings places
    // new ones by it.
    virtual int CompareItem(LPCOMPAREITEMSTRUCT item);
    // The place to free what an item's data points to. DeleteString and ResetContent can both lead
    // here, so such memory must not be freed by their callers as well.
    virtual void DeleteItem(LPDELETEITEMSTRUCT item);

protected:
    // Widens the base's handling from drawing to all four item notifications. Both ways in,
    // OnChildNotify and the reflected message, are declared only in the base, so a further
    // notification belongs in this override.
    BOOL OnItemMessage(UINT message, LPARAM lParam, LRESULT* result) override;
};

class XE_PORT_MFC_API CListBox : public CXeOwnerDrawCtrl {
public:
    CListBox() = default;
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(u"LISTBOX", nullptr, style, rect, parent, id);
    }
    int GetCount() const { return (int)Ask(LB_GETCOUNT); }
    int GetHorizontalExtent() const { return (int)Ask(LB_GETHORIZONTALEXTENT); }
    void SetHorizontalExtent(int extent) { SendMessage(LB_SETHORIZONTALEXTENT, (WPARAM)extent); }
    int GetTopIndex() const { return (int)Ask(LB_GETTOPINDEX); }
    int SetTopIndex(int index) { return (int)SendMessage(LB_SETTOPINDEX, (WPARAM)index); }
    // A bad index gives LB_ERR, which becomes all one bits after the cast and cannot be told from
    // an item whose data is -1.
    DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)Ask(LB_GETITEMDATA, (WPARAM)index); }
    int SetItemData(int index, DWORD_PTR data) {
        return (int)SendMessage(LB_SETITEMDATA, (WPARAM)index, (LPARAM)data);
    }
    // For a bad index the pointer is -1 and not null, because GetItemData passes LB_ERR through.
    // Check the index first rather than the pointer.
    void* GetItemDataPtr(int index) const { return (void*)GetItemData(index); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, (DWORD_PTR)data); }
    int GetItemRect(int index, LPRECT rect) const {
        return (int)Ask(LB_GETITEMRECT, (WPARAM)index, (LPARAM)rect);
    }
    // The nearest item to a client point; outside TRUE when the point is on none.
    UINT ItemFromPoint(POINT pt, BOOL& outside) const {
        // The answer holds the index in its low word and the outside flag in its high word, so
        // 0x00010004 means item 4 is nearest but the point is not on it. Indexes above 65535 do
        // not fit.
        const DWORD r = (DWORD)Ask(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
        outside = HIWORD(r) != 0;
        return LOWORD(r);
    }
    // index counts only when every item has its own height (LBS_OWNERDRAWVARIABLE); otherwise it
    // has to be 0 and the height holds for all items.
    int SetItemHeight(int index, UINT height) {
        return (int)SendMessage(LB_SETITEMHEIGHT, (WPARAM)index, MAKELPARAM(height, 0));
    }
    int GetItemHeight(int index) const { return (int)Ask(LB_GETITEMHEIGHT, (WPARAM)index); }
    int GetSel(int index) const { return (int)Ask(LB_GETSEL, (WPARAM)index); }
    // The message carries no buffer size, so the buffer needs GetTextLen(index) + 1 characters.
    int GetText(int index, LPWSTR buffer) const {
        return (int)Ask(LB_GETTEXT, (WPARAM)index, (LPARAM)buffer);
    }
    int GetTextLen(int index) const { return (int)Ask(LB_GETTEXTLEN, (WPARAM)index); }
    void SetColumnWidth(int width) { SendMessage(LB_SETCOLUMNWIDTH, (WPARAM)width); }
    BOOL SetTabStops(int count, const int* stops) {
        return (BOOL)SendMessage(LB_SETTABSTOPS, (WPARAM)count, (LPARAM)stops);
    }
    int GetCurSel() const { return (int)Ask(LB_GETCURSEL); }
    // For lists with single selection. -1 clears the selection and also answers -1, which is then
    // no error.
    int SetCurSel(int select) { return (int)SendMessage(LB_SETCURSEL, (WPARAM)select); }
    int SetSel(int index, BOOL select = TRUE) {
        // This message has its arguments the other way round: the state in wParam and the item in
        // lParam. It is for multiple-selection lists, where index -1 means every item.
        return (int)SendMessage(LB_SETSEL, (WPARAM)select, (LPARAM)index);
    }
    int GetCaretIndex() const { return (int)Ask(LB_GETCARETINDEX); }
    // Despite its name, scroll chooses how far to scroll: FALSE brings the item fully into view,
    // TRUE is content when part of it shows.
    int SetCaretIndex(int index, BOOL scroll = TRUE) {
        return (int)SendMessage(LB_SETCARETINDEX, (WPARAM)index, MAKELPARAM(scroll, 0));
    }
    int GetSelCount() const { return (int)Ask(LB_GETSELCOUNT); }
    // Fills items with the selected indexes, maxItems at most, and answers how many were written.
    // Ask GetSelCount first for the size of the array.
    int GetSelItems(int maxItems, LPINT items) const {
        return (int)Ask(LB_GETSELITEMS, (WPARAM)maxItems, (LPARAM)items);
    }
    int SelItemRange(BOOL select, int first, int last) {
        // first and last share one lParam as 16-bit words, so a range can reach item 65535 at
        // most.
        return (int)SendMessage(LB_SELITEMRANGE, (WPARAM)select, MAKELPARAM(first, last));
    }
    void SetAnchorIndex(int index) { SendMessage(LB_SETANCHORINDEX, (WPARAM)index); }
    int GetAnchorIndex() const { return (int)Ask(LB_GETANCHORINDEX); }
    // Answers the index the item got, which in a sorted list need not be the last. In an
    // owner-drawn list without LBS_HASSTRINGS the pointer itself is kept as the item's data, so
    // what it points to must live as long as the item.
    int AddString(LPCWSTR text) { return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)text); }
    int DeleteString(UINT index) { return (int)SendMessage(LB_DELETESTRING, index); }
    // index -1 appends. The item goes exactly where asked, even in a sorted list, so mixing this
    // with AddString can break the order.
    int InsertString(int index, LPCWSTR text) {
        return (int)SendMessage(LB_INSERTSTRING, (WPARAM)index, (LPARAM)text);
    }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    // Matches the start of an item's text, beginning after startAfter and going round to the top;
    // -1 searches from the first item. FindStringExact wants the whole text to match.
    int FindString(int startAfter, LPCWSTR text) const {
        return (int)Ask(LB_FINDSTRING, (WPARAM)startAfter, (LPARAM)text);
    }
    int FindStringExact(int startAfter, LPCWSTR text) const {
        return (int)Ask(LB_FINDSTRINGEXACT, (WPARAM)startAfter, (LPARAM)text);
    }
    int SelectString(int startAfter, LPCWSTR text) {
        return (int)SendMessage(LB_SELECTSTRING, (WPARAM)startAfter, (LPARAM)text);
    }
    // Only reserves memory ahead of adding many items, bytes being the room for all their strings
    // together; the number of items stays the same.
    int InitStorage(int items, UINT bytes) {
        return (int)SendMessage(LB_INITSTORAGE, (WPARAM)items, bytes);
    }
    LCID SetLocale(LCID locale) { return (LCID)SendMessage(LB_SETLOCALE, locale); }
    LCID GetLocale() const { return (LCID)Ask(LB_GETLOCALE); }
};

class XE_PORT_MFC_API CComboBox : public CXeOwnerDrawCtrl {
public:
    CComboBox() = default;
    using CWnd::Create;
    // The height in rect includes the dropped list for the drop-down styles, so a rectangle only
    // as tall as the closed field can leave the list no room.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(u"COMBOBOX", nullptr, style, rect, parent, id);
    }
    int GetCount() const { return (int)Ask(CB_GETCOUNT); }
    int GetCurSel() const { return (int)Ask(CB_GETCURSEL); }
    // Also sets the text of the edit field. -1 clears both, and the parent gets no
    // selection-change notification, so update what depends on the choice yourself.
    int SetCurSel(int select) { return (int)SendMessage(CB_SETCURSEL, (WPARAM)select); }
    DWORD GetEditSel() const { return (DWORD)Ask(CB_GETEDITSEL); }
    BOOL LimitText(int chars) { return (BOOL)SendMessage(CB_LIMITTEXT, (WPARAM)chars); }
    BOOL SetEditSel(int start, int end) {
        // The ends travel as 16-bit words, start low and end high. start 0 with end -1 is sent as
        // 0xFFFF0000 and selects all the text.
        return (BOOL)SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end));
    }
    DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)Ask(CB_GETITEMDATA, (WPARAM)index); }
    int SetItemData(int index, DWORD_PTR data) {
        return (int)SendMessage(CB_SETITEMDATA, (WPARAM)index, (LPARAM)data);
    }
    void* GetItemDataPtr(int index) const { return (void*)GetItemData(index); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, (DWORD_PTR)data); }
    // As with a list box, no buffer size is sent: provide GetLBTextLen(index) + 1 characters.
    int GetLBText(int index, LPWSTR buffer) const {
        return (int)Ask(CB_GETLBTEXT, (WPARAM)index, (LPARAM)buffer);
    }
    int GetLBTextLen(int index) const { return (int)Ask(CB_GETLBTEXTLEN, (WPARAM)index); }
    // index -1 is the selection field.
    int SetItemHeight(int index, UINT height) {
        return (int)SendMessage(CB_SETITEMHEIGHT, (WPARAM)index, MAKELPARAM(height, 0));
    }
    int GetItemHeight(int index) const { return (int)Ask(CB_GETITEMHEIGHT, (WPARAM)index); }
    int FindString(int startAfter, LPCWSTR text) const {
        return (int)Ask(CB_FINDSTRING, (WPARAM)startAfter, (LPARAM)text);
    }
    int FindStringExact(int startAfter, LPCWSTR text) const {
        return (int)Ask(CB_FINDSTRINGEXACT, (WPARAM)startAfter, (LPARAM)text);
    }
    // Success is CB_OKAY, which is 0, and failure is CB_ERR, so the answer must not be used as a
    // truth value.
    int SetExtendedUI(BOOL extended = TRUE) {
        return (int)SendMessage(CB_SETEXTENDEDUI, (WPARAM)extended);
    }
    BOOL GetExtendedUI() const { return (BOOL)Ask(CB_GETEXTENDEDUI); }
    void GetDroppedControlRect(LPRECT rect) const {
        Ask(CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)rect);
    }
    BOOL GetDroppedState() const { return (BOOL)Ask(CB_GETDROPPEDSTATE); }
    int GetDroppedWidth() const { return (int)Ask(CB_GETDROPPEDWIDTH); }
    int SetDroppedWidth(UINT width) { return (int)SendMessage(CB_SETDROPPEDWIDTH, width); }
    UINT GetHorizontalExtent() const { return (UINT)Ask(CB_GETHORIZONTALEXTENT); }
    void SetHorizontalExtent(UINT extent) { SendMessage(CB_SETHORIZONTALEXTENT, extent); }
    int GetTopIndex() const { return (int)Ask(CB_GETTOPINDEX); }
    int SetTopIndex(int index) { return (int)SendMessage(CB_SETTOPINDEX, (WPARAM)index); }
    int InitStorage(int items, UINT bytes) {
        return (int)SendMessage(CB_INITSTORAGE, (WPARAM)items, bytes);
    }
    LCID SetLocale(LCID locale) { return (LCID)SendMessage(CB_SETLOCALE, locale); }
    LCID GetLocale() const { return (LCID)Ask(CB_GETLOCALE); }
    // The caller sets info->cbSize before the call; the control uses it to recognise the
    // structure.
    BOOL GetComboBoxInfo(PCOMBOBOXINFO info) const {
        return (BOOL)Ask(CB_GETCOMBOBOXINFO, 0, (LPARAM)info);
    }
    // With an owner-drawn combo box that lacks CBS_HASSTRINGS the pointer is stored as the item's
    // data instead of being read as text, and DrawItem finds it there.
    int AddString(LPCWSTR text) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)text); }
    int DeleteString(UINT index) { return (int)SendMessage(CB_DELETESTRING, index); }
    int InsertString(int index, LPCWSTR text) {
        return (int)SendMessage(CB_INSERTSTRING, (WPARAM)index, (LPARAM)text);
    }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    // Finds an item by the start of its text and selects it in one step. When none matches it
    // answers CB_ERR and leaves the selection alone.
    int SelectString(int startAfter, LPCWSTR text) {
        return (int)SendMessage(CB_SELECTSTRING, (WPARAM)startAfter, (LPARAM)text);
    }
    void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, (WPARAM)show); }
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
};

class CSpinButtonCtrl : public CXeControl {
public:
    CSpinButtonCtrl() = default;
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(UPDOWN_CLASSW, nullptr, style, rect, parent, id);
    }
    BOOL SetAccel(int count, UDACCEL* accel) {
        // The accelerations should be ordered by their nSec member, as the control steps through
        // them while a button is held down.
        return (BOOL)SendMessage(UDM_SETACCEL, (WPARAM)count, (LPARAM)accel);
    }
    UINT GetAccel(int count, UDACCEL* accel) const {
        return (UINT)Ask(UDM_GETACCEL, (WPARAM)count, (LPARAM)accel);
    }
    int SetBase(int base) { return (int)SendMessage(UDM_SETBASE, (WPARAM)base); }
    UINT GetBase() const { return (UINT)Ask(UDM_GETBASE); }
    CWnd* SetBuddy(CWnd* buddy) {
        // Answers the buddy before, as an object looked up from its handle. A null argument is
        // sent as a null handle.
        return CWnd::FromHandle((HWND)SendMessage(UDM_SETBUDDY, (WPARAM)(buddy ? buddy->m_hWnd : nullptr)));
    }
    CWnd* GetBuddy() const { return CWnd::FromHandle((HWND)Ask(UDM_GETBUDDY)); }
    // The position goes in one word and the earlier one comes back in one, so the short cast
    // restores the sign: -5 travels as 0xFFFB. Use SetPos32 for values outside -32768 to 32767.
    int SetPos(int pos) { return (int)(short)SendMessage(UDM_SETPOS, 0, MAKELPARAM(pos, 0)); }
    // The position in the low word; the high word is not 0 when the buddy's text is no
    // number in the range.
    int GetPos() const { return (int)Ask(UDM_GETPOS); }
    int SetPos32(int pos) { return (int)SendMessage(UDM_SETPOS32, 0, (LPARAM)pos); }
    // The position is the whole result, so failure has its own flag: *error is set when the value
    // could not be read from the buddy, and null skips that.
    int GetPos32(LPBOOL error = nullptr) const { return (int)Ask(UDM_GETPOS32, 0, (LPARAM)error); }
    // The upper bound goes in the low word, the opposite of the progress bar's SetRange. An upper
    // bound below the lower one is allowed and reverses the direction of the arrows.
    void SetRange(short lower, short upper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(upper, lower)); }
    void SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, (WPARAM)lower, (LPARAM)upper); }
    // The upper bound in the low word, the lower in the high word.
    DWORD GetRange() const { return (DWORD)Ask(UDM_GETRANGE); }
    // Splits the packed range and restores the signs. SetRange(-5, 10) is kept as low word 10 and
    // high word 0xFFFB, which the short casts read back as lower -5 and upper 10.
    void GetRange(int& lower, int& upper) const {
        const DWORD r = GetRange();
        lower = (short)HIWORD(r);
        upper = (short)LOWORD(r);
    }
    void GetRange32(int& lower, int& upper) const {
        Ask(UDM_GETRANGE32, (WPARAM)&lower, (LPARAM)&upper);
    }
};

class CProgressCtrl : public CXeControl {
public:
    CProgressCtrl() = default;
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(PROGRESS_CLASSW, nullptr, style, rect, parent, id);
    }
    // Here the lower bound is in the low word, and both travel as 16-bit words. Use SetRange32 for
    // a larger range, such as a count of bytes.
    void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, (WPARAM)lower, (LPARAM)upper); }
    // The message's own result holds just one of the limits, so both are taken from the structure,
    // which has them as full ints whichever SetRange was used.
    void GetRange(int& lower, int& upper) const {
        PBRANGE r{};
        Ask(PBM_GETRANGE, FALSE, (LPARAM)&r);
        lower = r.iLow;
        upper = r.iHigh;
    }
    int GetPos() const { return (int)Ask(PBM_GETPOS); }
    int SetPos(int pos) { return (int)SendMessage(PBM_SETPOS, (WPARAM)pos); }
    // Moves by delta from the present position, while StepIt moves by the step that SetStep gave.
    // Both answer the position before.
    int OffsetPos(int delta) { return (int)SendMessage(PBM_DELTAPOS, (WPARAM)delta); }
    int SetStep(int step) { return (int)SendMessage(PBM_SETSTEP, (WPARAM)step); }
    int GetStep() const { return (int)Ask(PBM_GETSTEP); }
    // Goes on from the lower bound after passing the upper one, so a loop that steps too often
    // shows a bar that starts over.
    int StepIt() { return (int)SendMessage(PBM_STEPIT); }
    COLORREF SetBarColor(COLORREF colour) { return (COLORREF)SendMessage(PBM_SETBARCOLOR, 0, (LPARAM)colour); }
    COLORREF GetBarColor() const { return (COLORREF)Ask(PBM_GETBARCOLOR); }
    COLORREF SetBkColor(COLORREF colour) { return (COLORREF)SendMessage(PBM_SETBKCOLOR, 0, (LPARAM)colour); }
    COLORREF GetBkColor() const { return (COLORREF)Ask(PBM_GETBKCOLOR); }
};

// Owner-drawn tab controls (TCS_OWNERDRAWFIXED) draw their buttons in DrawItem.
class CTabCtrl : public CXeDrawItemCtrl {
public:
    CTabCtrl() = default;
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(WC_TABCONTROLW, nullptr, style, rect, parent, id);
    }
    HIMAGELIST GetImageList() const { return (HIMAGELIST)Ask(TCM_GETIMAGELIST); }
    HIMAGELIST SetImageList(HIMAGELIST images) {
        return (HIMAGELIST)SendMessage(TCM_SETIMAGELIST, 0, (LPARAM)images);
    }
    int GetItemCount() const { return (int)Ask(TCM_GETITEMCOUNT); }
    // info->mask chooses what is read. When it asks for the text, pszText and cchTextMax have to
    // name a buffer first.
    BOOL GetItem(int item, TCITEMW* info) const { return (BOOL)Ask(TCM_GETITEMW, (WPARAM)item, (LPARAM)info); }
    BOOL SetItem(int item, TCITEMW* info) { return (BOOL)SendMessage(TCM_SETITEMW, (WPARAM)item, (LPARAM)info); }
    // Has to be called while the control has no tabs, since it sets the room each tab gets for the
    // program's own data.
    BOOL SetItemExtra(int bytes) { return (BOOL)SendMessage(TCM_SETITEMEXTRA, (WPARAM)bytes); }
    BOOL GetItemRect(int item, LPRECT rect) const {
        return (BOOL)Ask(TCM_GETITEMRECT, (WPARAM)item, (LPARAM)rect);
    }
    int GetCurSel() const { return (int)Ask(TCM_GETCURSEL); }
    // Sends no TCN_SELCHANGING or TCN_SELCHANGE to the parent, so the caller has to switch the
    // shown page itself. Answers the tab selected before, or -1.
    int SetCurSel(int item) { return (int)SendMessage(TCM_SETCURSEL, (WPARAM)item); }
    void SetCurFocus(int item) { SendMessage(TCM_SETCURFOCUS, (WPARAM)item); }
    int GetCurFocus() const { return (int)Ask(TCM_GETCURFOCUS); }
    // Answers the size before.
    SIZE SetItemSize(SIZE size) {
        // The old size comes back packed, width low and height high; 0x00140060 is 96 wide and 20
        // high.
        const DWORD old = (DWORD)SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
        return SIZE{(LONG)LOWORD(old), (LONG)HIWORD(old)};
    }
    void SetPadding(SIZE size) { SendMessage(TCM_SETPADDING, 0, MAKELPARAM(size.cx, size.cy)); }
    int GetRowCount() const { return (int)Ask(TCM_GETROWCOUNT); }
    HWND GetToolTips() const { return (HWND)Ask(TCM_GETTOOLTIPS); }
    void SetToolTips(HWND tips) { SendMessage(TCM_SETTOOLTIPS, (WPARAM)tips); }
    int SetMinTabWidth(int width) { return (int)SendMessage(TCM_SETMINTABWIDTH, 0, (LPARAM)width); }
    DWORD GetExtendedStyle() const { return (DWORD)Ask(TCM_GETEXTENDEDSTYLE); }
    // mask 0 changes every bit.
    DWORD SetExtendedStyle(DWORD style, DWORD mask = 0) {
        return (DWORD)SendMessage(TCM_SETEXTENDEDSTYLE, mask, (LPARAM)style);
    }
    // A failed read answers 0, the same as a tab with none of the asked bits set.
    DWORD GetItemState(int item, DWORD mask) const {
        TCITEMW info{};
        info.mask = TCIF_STATE;
        info.dwStateMask = mask;
        return GetItem(item, &info) ? info.dwState : 0;
    }
    // Only the bits in mask change; the others keep their values whatever state holds for them.
    BOOL SetItemState(int item, DWORD mask, DWORD state) {
        TCITEMW info{};
        info.mask = TCIF_STATE;
        info.dwState = state;
        info.dwStateMask = mask;
        return SetItem(item, &info);
    }
    // Answers the new item's index, -1 when it failed.
    int InsertItem(int item, TCITEMW* info) {
        return (int)SendMessage(TCM_INSERTITEMW, (WPARAM)item, (LPARAM)info);
    }
    int InsertItem(int item, LPCWSTR text) { return InsertItem(TCIF_TEXT, item, text, 0, 0); }
    int InsertItem(int item, LPCWSTR text, int image) {
        return InsertItem(TCIF_TEXT | TCIF_IMAGE, item, text, image, 0);
    }
    // Every field is filled in, but the control reads just those that mask names, so the shorter
    // overloads can pass 0 for the rest. Structure and text are only needed during the call; the
    // cast is there because the same structure also serves for reading.
    int InsertItem(UINT mask, int item, LPCWSTR text, int image, LPARAM param) {
        TCITEMW info{};
        info.mask = mask;
        info.pszText = const_cast<LPWSTR>(text);
        info.iImage = image;
        info.lParam = param;
        return InsertItem(item, &info);
    }
    int InsertItem(UINT mask, int item, LPCWSTR text, int image, LPARAM param, DWORD state,
                   DWORD stateMask) {
        TCITEMW info{};
        info.mask = mask;
        info.pszText = const_cast<LPWSTR>(text);
        info.iImage = image;
        info.lParam = param;
        info.dwState = state;
        info.dwStateMask = stateMask;
        return InsertItem(item, &info);
    }
    BOOL DeleteItem(int item) { return (BOOL)SendMessage(TCM_DELETEITEM, (WPARAM)item); }
    BOOL DeleteAllItems() { return (BOOL)SendMessage(TCM_DELETEALLITEMS); }
    // larger FALSE: the display area of a window rectangle; TRUE: the other way.
    void AdjustRect(BOOL larger, LPRECT rect) { SendMessage(TCM_ADJUSTRECT, (WPARAM)larger, (LPARAM)rect); }
    // The images after the removed one move down by one, and the control corrects its tabs' image
    // indexes to match.
    void RemoveImage(int image) { SendMessage(TCM_REMOVEIMAGE, (WPARAM)image); }
    int HitTest(TCHITTESTINFO* info) const { return (int)Ask(TCM_HITTEST, 0, (LPARAM)info); }
    void DeselectAll(BOOL excludeFocus) { SendMessage(TCM_DESELECTALL, (WPARAM)excludeFocus); }
    BOOL HighlightItem(int item, BOOL highlight = TRUE) {
        return (BOOL)SendMessage(TCM_HIGHLIGHTITEM, (WPARAM)item, MAKELPARAM(highlight, 0));
    }
};

// An image list object: owns its list (destroyed with the object) unless detached.
class CImageList {
public:
    CImageList() = default;
    // Copying is forbidden because two objects with one handle would both destroy it.
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    virtual ~CImageList() { DeleteImageList(); }
    HIMAGELIST m_hImageList = nullptr;
    // Lends the handle without giving it up: the object still destroys the list. Detach is the way
    // to take it over.
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    // The object should hold no list at this point, as Attach takes one only while the member is
    // null. Call DeleteImageList or Detach before making another.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow) {
        return Attach(ImageList_Create(cx, cy, flags, initial, grow));
    }
    // The pictures of a bitmap resource, cx wide, the mask colour's pixels clear
    // (ImageList_LoadImageW), of the module given (null: the program).
    BOOL Create(LPCWSTR bitmap, int cx, int grow, COLORREF mask, HINSTANCE module = nullptr) {
        return Attach(ImageList_LoadImageW(module ? module : GetModuleHandleW(nullptr), bitmap, cx, grow, mask,
                                           IMAGE_BITMAP, LR_CREATEDIBSECTION));
    }
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask, HINSTANCE module = nullptr) {
        return Create(MAKEINTRESOURCEW(bitmapId), cx, grow, mask, module);
    }
    // Takes ownership on success. A null list or an object that already holds one gives FALSE, and
    // the list offered stays the caller's.
    BOOL Attach(HIMAGELIST list) {
        if (!list || m_hImageList) return FALSE;
        m_hImageList = list;
        return TRUE;
    }
    // Hands the list to the caller, who then has to destroy it; the object is empty afterwards and
    // can take another.
    HIMAGELIST Detach() {
        HIMAGELIST list = m_hImageList;
        m_hImageList = nullptr;
        return list;
    }
    BOOL DeleteImageList() {
        if (!m_hImageList) return FALSE;
        // Detach clears the member before the list goes, so a second call, or the destructor after
        // this one, finds null and does nothing.
        ImageList_Destroy(Detach());
        return TRUE;
    }
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    BOOL SetImageCount(UINT count) { return ImageList_SetImageCount(m_hImageList, count); }
    int Add(HBITMAP image, HBITMAP mask) { return ImageList_Add(m_hImageList, image, mask); }
    int Add(HBITMAP image, COLORREF mask) { return ImageList_AddMasked(m_hImageList, image, mask); }
    // Index -1 makes ImageList_ReplaceIcon append instead of replace. The image is copied, so the
    // icon stays the caller's to destroy.
    int Add(HICON icon) { return ImageList_ReplaceIcon(m_hImageList, -1, icon); }
    BOOL Replace(int index, HBITMAP image, HBITMAP mask) {
        return ImageList_Replace(m_hImageList, index, image, mask);
    }
    int Replace(int index, HICON icon) { return ImageList_ReplaceIcon(m_hImageList, index, icon); }
    BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
    // Makes a new icon on each call, which the caller has to destroy.
    HICON ExtractIcon(int index) { return ImageList_GetIcon(m_hImageList, index, ILD_NORMAL); }
    BOOL GetImageInfo(int index, IMAGEINFO* info) const { return ImageList_GetImageInfo(m_hImageList, index, info); }
    COLORREF SetBkColor(COLORREF colour) { return ImageList_SetBkColor(m_hImageList, colour); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
    // image is an index in the list and overlay a 1-based overlay number; drawing then names that
    // number through INDEXTOOVERLAYMASK in the style.
    BOOL SetOverlayImage(int image, int overlay) { return ImageList_SetOverlayImage(m_hImageList, image, overlay); }
    BOOL Draw(HDC dc, int index, POINT pt, UINT style) {
        return ImageList_Draw(m_hImageList, index, dc, pt.x, pt.y, style);
    }
    // Goes through ImageList_DrawEx, so the index, point, size, style and two colours are what
    // shape the result. A size of 0 by 0 draws the whole image.
    BOOL DrawIndirect(HDC dc, int index, POINT pt, SIZE size, POINT, UINT style = ILD_NORMAL,
                      DWORD = SRCCOPY, COLORREF bk = CLR_DEFAULT, COLORREF fg = CLR_DEFAULT) {
        return ImageList_DrawEx(m_hImageList, index, dc, pt.x, pt.y, size.cx, size.cy, bk, fg, style);
    }
    // A drag runs BeginDrag, DragEnter, DragMove for each mouse move, DragLeave, EndDrag. hotspot
    // is the cursor's place inside the image. The later steps are static because there is one drag
    // at a time, whichever list began it.
    BOOL BeginDrag(int index, POINT hotspot) { return ImageList_BeginDrag(m_hImageList, index, hotspot.x, hotspot.y); }
    static void EndDrag() { ImageList_EndDrag(); }
    // The point counts from the corner of the whole window, frame included, not from its client
    // area. Without a window the image is drawn on the desktop and the point is in screen
    // coordinates.
    static BOOL DragEnter(CWnd* lock, POINT pt) { return ImageList_DragEnter(lock ? lock->m_hWnd : nullptr, pt.x, pt.y); }
    static BOOL DragLeave(CWnd* lock) { return ImageList_DragLeave(lock ? lock->m_hWnd : nullptr); }
    static BOOL DragMove(POINT pt) { return ImageList_DragMove(pt.x, pt.y); }
    // Hide the image before repainting under it and show it again afterwards, or the drag leaves
    // traces of the old picture.
    static BOOL DragShowNolock(BOOL show) { return ImageList_DragShowNolock(show); }
};

// Owner-drawn titles (HDF_OWNERDRAW) draw in DrawItem.
class CHeaderCtrl : public CXeDrawItemCtrl {
public:
    CHeaderCtrl() = default;
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(WC_HEADERW, nullptr, style, rect, parent, id);
    }
    int GetItemCount() const { return (int)Ask(HDM_GETITEMCOUNT); }
    BOOL GetItem(int index, HDITEMW* item) const { return (BOOL)Ask(HDM_GETITEMW, (WPARAM)index, (LPARAM)item); }
    BOOL SetItem(int index, HDITEMW* item) { return (BOOL)SendMessage(HDM_SETITEMW, (WPARAM)index, (LPARAM)item); }
    int InsertItem(int index, HDITEMW* item) { return (int)SendMessage(HDM_INSERTITEMW, (WPARAM)index, (LPARAM)item); }
    BOOL DeleteItem(int index) { return (BOOL)SendMessage(HDM_DELETEITEM, (WPARAM)index); }
    // Moves nothing itself: it fills the WINDOWPOS in layout with the size and place the header
    // wants inside the given rectangle, for the caller to apply.
    BOOL Layout(HDLAYOUT* layout) { return (BOOL)SendMessage(HDM_LAYOUT, 0, (LPARAM)layout); }
    int HitTest(HDHITTESTINFO* info) { return (int)SendMessage(HDM_HITTEST, 0, (LPARAM)info); }
    BOOL GetItemRect(int index, LPRECT rect) const { return (BOOL)Ask(HDM_GETITEMRECT, (WPARAM)index, (LPARAM)rect); }
    HIMAGELIST SetImageList(HIMAGELIST list) { return (HIMAGELIST)SendMessage(HDM_SETIMAGELIST, 0, (LPARAM)list); }
    HIMAGELIST GetImageList() const { return (HIMAGELIST)Ask(HDM_GETIMAGELIST); }
    // order is the place on screen counted from the left, and the answer is the item's index. The
    // two differ once titles have been dragged.
    int OrderToIndex(int order) const { return (int)Ask(HDM_ORDERTOINDEX, (WPARAM)order); }
    // count has to equal GetItemCount, and order needs room for that many ints. The arguments are
    // the other way round in SetOrderArray.
    BOOL GetOrderArray(LPINT order, int count) const {
        return (BOOL)Ask(HDM_GETORDERARRAY, (WPARAM)count, (LPARAM)order);
    }
    BOOL SetOrderArray(int count, LPINT order) {
        return (BOOL)SendMessage(HDM_SETORDERARRAY, (WPARAM)count, (LPARAM)order);
    }
};

// Owner-drawn rows (LVS_OWNERDRAWFIXED) draw in DrawItem.
class CListCtrl : public CXeDrawItemCtrl {
public:
    CListCtrl() = default;
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(WC_LISTVIEWW, nullptr, style, rect, parent, id);
    }
    COLORREF GetBkColor() const { return (COLORREF)Ask(LVM_GETBKCOLOR); }
    BOOL SetBkColor(COLORREF colour) { return (BOOL)SendMessage(LVM_SETBKCOLOR, 0, (LPARAM)colour); }
    COLORREF GetTextColor() const { return (COLORREF)Ask(LVM_GETTEXTCOLOR); }
    BOOL SetTextColor(COLORREF colour) { return (BOOL)SendMessage(LVM_SETTEXTCOLOR, 0, (LPARAM)colour); }
    COLORREF GetTextBkColor() const { return (COLORREF)Ask(LVM_GETTEXTBKCOLOR); }
    BOOL SetTextBkColor(COLORREF colour) { return (BOOL)SendMessage(LVM_SETTEXTBKCOLOR, 0, (LPARAM)colour); }
    // which: LVSIL_NORMAL, LVSIL_SMALL or LVSIL_STATE; answers the list before.
    HIMAGELIST SetImageList(HIMAGELIST list, int which) {
        // Whether the control or the program destroys the list depends on LVS_SHAREIMAGELISTS:
        // without that style a list view destroys its lists when it goes.
        return (HIMAGELIST)SendMessage(LVM_SETIMAGELIST, (WPARAM)which, (LPARAM)list);
    }
    // Passes only the handle, so the object still owns the list and must outlive its use. For a
    // control without LVS_SHAREIMAGELISTS, detach the list from the object, or both will destroy
    // it.
    HIMAGELIST SetImageList(CImageList* list, int which) { return SetImageList(list ? list->m_hImageList : nullptr, which); }
    HIMAGELIST GetImageList(int which) const { return (HIMAGELIST)Ask(LVM_GETIMAGELIST, (WPARAM)which); }
    int GetItemCount() const { return (int)Ask(LVM_GETITEMCOUNT); }
    // Under LVS_OWNERDATA this sets how many rows exist; otherwise it only reserves memory for
    // that many and adds none.
    BOOL SetItemCount(int count) { return (BOOL)SendMessage(LVM_SETITEMCOUNT, (WPARAM)count); }
    BOOL GetItem(LVITEMW* item) const { return (BOOL)Ask(LVM_GETITEMW, 0, (LPARAM)item); }
    BOOL SetItem(const LVITEMW* item) { return (BOOL)SendMessage(LVM_SETITEMW, 0, (LPARAM)item); }
    // Only what mask names is changed, the other arguments being ignored. image comes before the
    // state arguments here but after them in InsertItem, and the ints would be swapped without a
    // compiler error.
    BOOL SetItem(int item, int sub, UINT mask, LPCWSTR text, int image, UINT state, UINT stateMask, LPARAM param) {
        LVITEMW it{};
        it.mask = mask;
        it.iItem = item;
        it.iSubItem = sub;
        it.pszText = const_cast<LPWSTR>(text);
        it.iImage = image;
        it.state = state;
        it.stateMask = stateMask;
        it.lParam = param;
        return SetItem(&it);
    }
    // A failed read gives 0, just as an item whose data is 0 does.
    DWORD_PTR GetItemData(int item) const {
        LVITEMW it{};
        it.mask = LVIF_PARAM;
        it.iItem = item;
        return GetItem(&it) ? (DWORD_PTR)it.lParam : 0;
    }
    BOOL SetItemData(int item, DWORD_PTR data) { return SetItem(item, 0, LVIF_PARAM, nullptr, 0, 0, 0, (LPARAM)data); }
    UINT GetItemState(int item, UINT mask) const { return (UINT)Ask(LVM_GETITEMSTATE, (WPARAM)item, (LPARAM)mask); }
    BOOL SetItemState(int item, UINT state, UINT mask) {
        LVITEMW it{};
        it.state = state;
        it.stateMask = mask;
        // The item goes in wParam and not in the structure, and -1 changes every item.
        // SetItemState(-1, 0, LVIS_SELECTED) therefore clears the whole selection.
        return (BOOL)SendMessage(LVM_SETITEMSTATE, (WPARAM)item, (LPARAM)&it);
    }
    // Needs no mask, as the message is for text alone. length counts the ending null, so a longer
    // text is cut to length - 1 characters.
    int GetItemText(int item, int sub, LPWSTR text, int length) const {
        LVITEMW it{};
        it.iSubItem = sub;
        it.pszText = text;
        it.cchTextMax = length;
        return (int)Ask(LVM_GETITEMTEXTW, (WPARAM)item, (LPARAM)&it);
    }
    BOOL SetItemText(int item, int sub, LPCWSTR text) {
        LVITEMW it{};
        it.iSubItem = sub;
        it.pszText = const_cast<LPWSTR>(text);
        return (BOOL)SendMessage(LVM_SETITEMTEXTW, (WPARAM)item, (LPARAM)&it);
    }
    // The search starts after item, so -1 includes the first row. To walk the selection, pass each
    // answer back in with LVNI_SELECTED until -1 comes.
    int GetNextItem(int item, int flags) const { return (int)Ask(LVM_GETNEXTITEM, (WPARAM)item, MAKELPARAM(flags, 0)); }
    // code: LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL or LVIR_SELECTBOUNDS.
    BOOL GetItemRect(int item, LPRECT rect, UINT code) const {
        if (!rect) return FALSE;
        // The rectangle carries the question in as well as the answer out: left holds the wanted
        // part until the control overwrites it.
        rect->left = (LONG)code;
        return (BOOL)Ask(LVM_GETITEMRECT, (WPARAM)item, (LPARAM)rect);
    }
    BOOL GetSubItemRect(int item, int sub, int code, RECT& rect) const {
        // top takes the 1-based subitem and left the part wanted. Both are inputs that the control
        // replaces with coordinates, so the rectangle has to be set up anew for each call.
        rect.top = sub;
        rect.left = code;
        return (BOOL)Ask(LVM_GETSUBITEMRECT, (WPARAM)item, (LPARAM)&rect);
    }
    // Sends a pointer to the point, which keeps full 32-bit coordinates; packed into one lParam
    // they would be cut to 16 bits.
    BOOL SetItemPosition(int item, POINT pt) { return (BOOL)SendMessage(LVM_SETITEMPOSITION32, (WPARAM)item, (LPARAM)&pt); }
    BOOL GetItemPosition(int item, LPPOINT pt) const { return (BOOL)Ask(LVM_GETITEMPOSITION, (WPARAM)item, (LPARAM)pt); }
    int GetStringWidth(LPCWSTR text) const { return (int)Ask(LVM_GETSTRINGWIDTHW, 0, (LPARAM)text); }
    // The header's own object when it has one, else one of this list's that only
    // names it (not attached: it leaves the header alone when it goes).
    CHeaderCtrl* GetHeaderCtrl() {
        const HWND h = (HWND)Ask(LVM_GETHEADER);
        if (!h) return nullptr;
        if (auto* own = dynamic_cast<CHeaderCtrl*>(CWnd::FromHandlePermanent(h))) return own;
        // One object serves every such call, so the pointer lasts only as long as this list
        // object, and the handle is refreshed each time. A header whose own object is of another
        // class also comes here, as the cast above then gives null.
        m_header.m_hWnd = h;
        return &m_header;
    }
    BOOL GetColumn(int col, LVCOLUMNW* column) const { return (BOOL)Ask(LVM_GETCOLUMNW, (WPARAM)col, (LPARAM)column); }
    BOOL SetColumn(int col, const LVCOLUMNW* column) {
        return (BOOL)SendMessage(LVM_SETCOLUMNW, (WPARAM)col, (LPARAM)column);
    }
    int GetColumnWidth(int col) const { return (int)Ask(LVM_GETCOLUMNWIDTH, (WPARAM)col); }
    // The width is sent in the low word, so LVSCW_AUTOSIZE (-1) goes out as 0xFFFF.
    BOOL SetColumnWidth(int col, int cx) { return (BOOL)SendMessage(LVM_SETCOLUMNWIDTH, (WPARAM)col, MAKELPARAM(cx, 0)); }
    int InsertColumn(int col, const LVCOLUMNW* column) {
        return (int)SendMessage(LVM_INSERTCOLUMNW, (WPARAM)col, (LPARAM)column);
    }
    int InsertColumn(int col, LPCWSTR heading, int fmt = LVCFMT_LEFT, int width = -1, int sub = -1) {
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT | LVCF_FMT;
        c.pszText = const_cast<LPWSTR>(heading);
        c.fmt = fmt;
        // -1 means not given: the mask bit stays off and the control picks the value. The comma
        // joins both assignments under the one condition. With width 80 and sub left out, the mask
        // holds text, format and width, but no subitem.
        if (width != -1) c.mask |= LVCF_WIDTH, c.cx = width;
        if (sub != -1) c.mask |= LVCF_SUBITEM, c.iSubItem = sub;
        return InsertColumn(col, &c);
    }
    BOOL DeleteColumn(int col) { return (BOOL)SendMessage(LVM_DELETECOLUMN, (WPARAM)col); }
    int GetTopIndex() const { return (int)Ask(LVM_GETTOPINDEX); }
    int GetCountPerPage() const { return (int)Ask(LVM_GETCOUNTPERPAGE); }
    BOOL GetOrigin(LPPOINT pt) const { return (BOOL)Ask(LVM_GETORIGIN, 0, (LPARAM)pt); }
    BOOL GetViewRect(LPRECT rect) const { return (BOOL)Ask(LVM_GETVIEWRECT, 0, (LPARAM)rect); }
    UINT GetSelectedCount() const { return (UINT)Ask(LVM_GETSELECTEDCOUNT); }
    int GetSelectionMark() const { return (int)Ask(LVM_GETSELECTIONMARK); }
    int SetSelectionMark(int item) { return (int)SendMessage(LVM_SETSELECTIONMARK, 0, (LPARAM)item); }
    int GetHotItem() const { return (int)Ask(LVM_GETHOTITEM); }
    int SetHotItem(int item) { return (int)SendMessage(LVM_SETHOTITEM, (WPARAM)item); }
    DWORD GetExtendedStyle() const { return (DWORD)Ask(LVM_GETEXTENDEDLISTVIEWSTYLE); }
    DWORD SetExtendedStyle(DWORD style) { return (DWORD)SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)style); }
    UINT GetCallbackMask() const { return (UINT)Ask(LVM_GETCALLBACKMASK); }
    BOOL SetCallbackMask(UINT mask) { return (BOOL)SendMessage(LVM_SETCALLBACKMASK, mask); }
    DWORD GetItemSpacing(BOOL small) const { return (DWORD)Ask(LVM_GETITEMSPACING, (WPARAM)small); }
    // Answers the spacing before (width in the low word).
    DWORD SetIconSpacing(int cx, int cy) { return (DWORD)SendMessage(LVM_SETICONSPACING, 0, MAKELPARAM(cx, cy)); }
    int HitTest(LVHITTESTINFO* info) const { return (int)Ask(LVM_HITTEST, 0, (LPARAM)info); }
    int HitTest(POINT pt, UINT* flags = nullptr) const {
        // iItem starts at -1, the value for no item, and the flags at 0. The flags are filled in
        // by the control and passed on even when no item was hit, since they tell where the point
        // lies.
        LVHITTESTINFO info{pt, 0, -1, 0, 0};
        const int i = HitTest(&info);
        if (flags) *flags = info.flags;
        return i;
    }
    int SubItemHitTest(LVHITTESTINFO* info) { return (int)SendMessage(LVM_SUBITEMHITTEST, 0, (LPARAM)info); }
    BOOL EnsureVisible(int item, BOOL partialOK) {
        return (BOOL)SendMessage(LVM_ENSUREVISIBLE, (WPARAM)item, MAKELPARAM(partialOK, 0));
    }
    // In report view cy is in pixels but the list moves by whole rows, so the distance scrolled
    // can differ from the one asked for.
    BOOL Scroll(SIZE size) { return (BOOL)SendMessage(LVM_SCROLL, (WPARAM)size.cx, (LPARAM)size.cy); }
    // Only marks the rows for repainting; they are drawn at the next paint, or at once when the
    // window is updated.
    BOOL RedrawItems(int first, int last) { return (BOOL)SendMessage(LVM_REDRAWITEMS, (WPARAM)first, (LPARAM)last); }
    BOOL Update(int item) { return (BOOL)SendMessage(LVM_UPDATE, (WPARAM)item); }
    BOOL Arrange(UINT code) { return (BOOL)SendMessage(LVM_ARRANGE, code); }
    // iSubItem has to be 0, as this makes the row; its other columns are set afterwards with
    // SetItemText. In a sorted list the answered index can differ from the one asked for.
    int InsertItem(const LVITEMW* item) { return (int)SendMessage(LVM_INSERTITEMW, 0, (LPARAM)item); }
    int InsertItem(int item, LPCWSTR text) { return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0); }
    int InsertItem(int item, LPCWSTR text, int image) {
        return InsertItem(LVIF_TEXT | LVIF_IMAGE, item, text, 0, 0, image, 0);
    }
    int InsertItem(UINT mask, int item, LPCWSTR text, UINT state, UINT stateMask, int image, LPARAM param) {
        LVITEMW it{};
        it.mask = mask;
        it.iItem = item;
        it.pszText = const_cast<LPWSTR>(text);
        it.state = state;
        it.stateMask = stateMask;
        it.iImage = image;
        it.lParam = param;
        return InsertItem(&it);
    }
    BOOL DeleteItem(int item) { return (BOOL)SendMessage(LVM_DELETEITEM, (WPARAM)item); }
    BOOL DeleteAllItems() { return (BOOL)SendMessage(LVM_DELETEALLITEMS); }
    int FindItem(LVFINDINFOW* find, int start = -1) const {
        return (int)Ask(LVM_FINDITEMW, (WPARAM)start, (LPARAM)find);
    }
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
        // The callback gets the lParam of two items and data, not their indexes, so every item
        // needs its data set first. Indexes kept from before the sort no longer name the same
        // rows.
        return (BOOL)SendMessage(LVM_SORTITEMS, (WPARAM)data, (LPARAM)compare);
    }
    // A new image list object of the item's drag picture, the caller's to delete.
    CImageList* CreateDragImage(int item, LPPOINT upLeft) {
        HIMAGELIST list = (HIMAGELIST)SendMessage(LVM_CREATEDRAGIMAGE, (WPARAM)item, (LPARAM)upLeft);
        if (!list) return nullptr;
        auto* out = new CImageList;
        // The new object is empty, so it takes the list, and deleting the object destroys the list
        // too. upLeft receives the picture's corner in view coordinates.
        out->Attach(list);
        return out;
    }

private:
    // Stands in for a header without an object of its own; GetHeaderCtrl sets its handle, which
    // means nothing before that call.
    CHeaderCtrl m_header;
};

// A tree view object: each member one message of the control.
class CTreeCtrl : public CXeControl {
public:
    CTreeCtrl() = default;
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(WC_TREEVIEWW, nullptr, style, rect, parent, id);
    }
    BOOL CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        // Turns the rectangle's corners into position and size: left 10, right 210 gives x 10 and
        // a width of 200. For a child window the menu argument is the control id, hence the casts.
        return CWnd::CreateEx(exStyle, WC_TREEVIEWW, nullptr, style, rect.left, rect.top, rect.right - rect.left,
                              rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, (HMENU)(UINT_PTR)id);
    }

    HTREEITEM InsertItem(LPTVINSERTSTRUCTW insert) {
        return (HTREEITEM)SendMessage(TVM_INSERTITEMW, 0, (LPARAM)insert);
    }
    // Only the item fields named by mask are read, while parent and after are used in any case.
    // The shorter overloads below end here, with zeros for what they leave out of the mask.
    HTREEITEM InsertItem(UINT mask, LPCWSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                         LPARAM param, HTREEITEM parent, HTREEITEM after) {
        TVINSERTSTRUCTW in{};
        in.hParent = parent;
        in.hInsertAfter = after;
        in.item.mask = mask;
        in.item.pszText = const_cast<LPWSTR>(text);
        in.item.iImage = image;
        in.item.iSelectedImage = selectedImage;
        in.item.state = state;
        in.item.stateMask = stateMask;
        in.item.lParam = param;
        return InsertItem(&in);
    }
    HTREEITEM InsertItem(LPCWSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST) {
        return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
    }
    HTREEITEM InsertItem(LPCWSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST) {
        return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent,
                          after);
    }
    // Takes the item's whole subtree with it, so handles kept to anything below it are stale
    // afterwards.
    BOOL DeleteItem(HTREEITEM item) { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)item); }
    BOOL DeleteAllItems() { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT); }
    // code: TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE.
    BOOL Expand(HTREEITEM item, UINT code) { return (BOOL)SendMessage(TVM_EXPAND, code, (LPARAM)item); }
    BOOL EnsureVisible(HTREEITEM item) { return (BOOL)SendMessage(TVM_ENSUREVISIBLE, 0, (LPARAM)item); }
    // code decides what is chosen: the selection, the drop highlight or the first visible row. A
    // null item with TVGN_CARET clears the selection.
    BOOL Select(HTREEITEM item, UINT code) { return (BOOL)SendMessage(TVM_SELECTITEM, code, (LPARAM)item); }
    BOOL SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
    BOOL SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
    BOOL SelectSetFirstVisible(HTREEITEM item) { return Select(item, TVGN_FIRSTVISIBLE); }

    // Each walk through the tree goes through this message; null means there is no such item. Take
    // the next handle before deleting the current one, as a deleted item has no siblings to ask
    // for.
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const {
        return (HTREEITEM)Ask(TVM_GETNEXTITEM, code, (LPARAM)item);
    }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }
    HTREEITEM GetLastVisibleItem() const { return GetNextItem(nullptr, TVGN_LASTVISIBLE); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }

    BOOL GetItem(TVITEMW* item) const { return (BOOL)Ask(TVM_GETITEMW, 0, (LPARAM)item); }
    BOOL SetItem(TVITEMW* item) { return (BOOL)SendMessage(TVM_SETITEMW, 0, (LPARAM)item); }
    BOOL SetItem(HTREEITEM item, UINT mask, LPCWSTR text, int image, int selectedImage, UINT state,
                 UINT stateMask, LPARAM param) {
        TVITEMW it{};
        // The handle bit is added for the caller, since the control would otherwise not look at
        // hItem and could not tell which item is meant.
        it.mask = mask | TVIF_HANDLE;
        it.hItem = item;
        it.pszText = const_cast<LPWSTR>(text);
        it.iImage = image;
        it.iSelectedImage = selectedImage;
        it.state = state;
        it.stateMask = stateMask;
        it.lParam = param;
        return SetItem(&it);
    }
    // Reads through a fixed buffer, so a label longer than 1023 characters comes back cut. A
    // failed read and an empty label both give an empty string.
    std::u16string GetItemText(HTREEITEM item) const {
        WCHAR text[1024] = {};
        TVITEMW it{};
        it.mask = TVIF_HANDLE | TVIF_TEXT;
        it.hItem = item;
        it.pszText = text;
        it.cchTextMax = 1024;
        return GetItem(&it) ? std::u16string(text) : std::u16string();
    }
    BOOL SetItemText(HTREEITEM item, LPCWSTR text) { return SetItem(item, TVIF_TEXT, text, 0, 0, 0, 0, 0); }
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
        TVITEMW it{};
        it.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        it.hItem = item;
        // On failure both references keep their old values, so test the answer before using them.
        if (!GetItem(&it)) return FALSE;
        image = it.iImage;
        selectedImage = it.iSelectedImage;
        return TRUE;
    }
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage) {
        return SetItem(item, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, image, selectedImage, 0, 0, 0);
    }
    UINT GetItemState(HTREEITEM item, UINT mask) const {
        // mask tells which bits are wanted, so the answer can be compared directly only when the
        // mask covers what is being tested.
        return (UINT)Ask(TVM_GETITEMSTATE, (WPARAM)item, (LPARAM)mask);
    }
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask) {
        return SetItem(item, TVIF_STATE, nullptr, 0, 0, state, mask, 0);
    }
    DWORD_PTR GetItemData(HTREEITEM item) const {
        TVITEMW it{};
        it.mask = TVIF_HANDLE | TVIF_PARAM;
        it.hItem = item;
        // 0 stands for a failed read as well as for an item whose data is 0.
        return GetItem(&it) ? (DWORD_PTR)it.lParam : 0;
    }
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data) {
        return SetItem(item, TVIF_PARAM, nullptr, 0, 0, 0, 0, (LPARAM)data);
    }
    BOOL ItemHasChildren(HTREEITEM item) const {
        TVITEMW it{};
        it.mask = TVIF_HANDLE | TVIF_CHILDREN;
        it.hItem = item;
        // Reads the item's children flag instead of looking for a child, so an item inserted with
        // cChildren set counts as a parent before it has any.
        return GetItem(&it) && it.cChildren;
    }
    // The check box is state image 2 when checked, 1 when not.
    BOOL GetCheck(HTREEITEM item) const { return (GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == 2; }
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE) {
        // Writes the image index into bits 12 to 15, where GetCheck reads it: checked is 2 << 12 =
        // 0x2000, unchecked 0x1000. The mask leaves the item's other state bits alone.
        return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2u : 1u), TVIS_STATEIMAGEMASK);
    }

    // textOnly: the label; else the whole row. FALSE for an item that is not shown.
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
        if (!rect) return FALSE;
        // The control expects the item's handle at the start of the rectangle it will fill.
        // Copying bytes is needed because a handle can be wider than one LONG: at 8 bytes it
        // covers left and top.
        std::memcpy(rect, &item, sizeof item);
        return (BOOL)Ask(TVM_GETITEMRECT, (WPARAM)textOnly, (LPARAM)rect);
    }
    HTREEITEM HitTest(TVHITTESTINFO* info) const { return (HTREEITEM)Ask(TVM_HITTEST, 0, (LPARAM)info); }
    // A null answer means the point is on no item. The flags are still handed out then, and say
    // whether it lies below the rows or beside the window.
    HTREEITEM HitTest(POINT pt, UINT* flags = nullptr) const {
        TVHITTESTINFO info{pt, 0, nullptr};
        const HTREEITEM item = HitTest(&info);
        if (flags) *flags = info.flags;
        return item;
    }

    UINT GetCount() const { return (UINT)Ask(TVM_GETCOUNT); }
    UINT GetVisibleCount() const { return (UINT)Ask(TVM_GETVISIBLECOUNT); }
    UINT GetIndent() const { return (UINT)Ask(TVM_GETINDENT); }
    // The smallest indent is the control's own, so a lower value is raised and GetIndent can
    // answer more than was set.
    void SetIndent(UINT indent) { SendMessage(TVM_SETINDENT, indent); }
    SHORT GetItemHeight() const { return (SHORT)Ask(TVM_GETITEMHEIGHT); }
    // -1 restores the system's height; answers the height before.
    SHORT SetItemHeight(SHORT height) { return (SHORT)SendMessage(TVM_SETITEMHEIGHT, (WPARAM)(WORD)height); }
    COLORREF GetBkColor() const { return (COLORREF)Ask(TVM_GETBKCOLOR); }
    COLORREF SetBkColor(COLORREF colour) { return (COLORREF)SendMessage(TVM_SETBKCOLOR, 0, (LPARAM)colour); }
    COLORREF GetTextColor() const { return (COLORREF)Ask(TVM_GETTEXTCOLOR); }
    COLORREF SetTextColor(COLORREF colour) { return (COLORREF)SendMessage(TVM_SETTEXTCOLOR, 0, (LPARAM)colour); }
    COLORREF GetLineColor() const { return (COLORREF)Ask(TVM_GETLINECOLOR); }
    COLORREF SetLineColor(COLORREF colour = CLR_DEFAULT) {
        return (COLORREF)SendMessage(TVM_SETLINECOLOR, 0, (LPARAM)colour);
    }
    // which: TVSIL_NORMAL or TVSIL_STATE; answers the list before.
    HIMAGELIST GetImageList(int which) const { return (HIMAGELIST)Ask(TVM_GETIMAGELIST, (WPARAM)which); }
    HIMAGELIST SetImageList(HIMAGELIST list, int which) {
        return (HIMAGELIST)SendMessage(TVM_SETIMAGELIST, (WPARAM)which, (LPARAM)list);
    }
    // The tree gets the bare handle and does not destroy the list, so the object has to stay alive
    // while the tree shows its images.
    HIMAGELIST SetImageList(CImageList* list, int which) { return SetImageList(list ? list->m_hImageList : nullptr, which); }
};

// A toolbar object: each member one message of the control; buttons are named by
// command id unless a member says index.
class CToolBarCtrl : public CXeControl {
public:
    CToolBarCtrl() = default;
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        if (!CWnd::Create(TOOLBARCLASSNAMEW, nullptr, style, rect, parent, id)) return FALSE;
        // Has to come before any button or bitmap is added, as the control learns from it which
        // TBBUTTON layout the program uses. A toolbar made through one of the base Create
        // overloads needs this call from its owner.
        SetButtonStructSize(sizeof(TBBUTTON));
        return TRUE;
    }
    void SetButtonStructSize(int size) { SendMessage(TB_BUTTONSTRUCTSIZE, (WPARAM)size); }
    // Answers the index of the first string added, -1 when none was.
    int AddStrings(LPCWSTR strings) { return (int)SendMessage(TB_ADDSTRINGW, 0, (LPARAM)strings); }
    int AddString(UINT stringId, HINSTANCE module = nullptr) {
        // A module in wParam tells the control that lParam is a string resource id and not a
        // pointer. It must therefore not be null, and the program's own module stands in when none
        // is given.
        return (int)SendMessage(TB_ADDSTRINGW, (WPARAM)(module ? module : GetModuleHandleW(nullptr)),
                                (LPARAM)stringId);
    }
    BOOL AddButtons(int count, LPCTBBUTTON buttons) {
        return (BOOL)SendMessage(TB_ADDBUTTONSW, (WPARAM)count, (LPARAM)buttons);
    }
    BOOL InsertButton(int index, LPCTBBUTTON button) {
        return (BOOL)SendMessage(TB_INSERTBUTTONW, (WPARAM)index, (LPARAM)button);
    }
    BOOL DeleteButton(int index) { return (BOOL)SendMessage(TB_DELETEBUTTON, (WPARAM)index); }
    int GetButtonCount() const { return (int)Ask(TB_BUTTONCOUNT); }
    BOOL GetButton(int index, LPTBBUTTON button) const {
        return (BOOL)Ask(TB_GETBUTTON, (WPARAM)index, (LPARAM)button);
    }
    // The bridge from ids to the members that work by index, such as DeleteButton; -1 when no
    // button has the id.
    int CommandToIndex(UINT id) const { return (int)Ask(TB_COMMANDTOINDEX, id); }
    BOOL SetBitmapSize(SIZE size) { return (BOOL)SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy)); }
    BOOL SetButtonSize(SIZE size) { return (BOOL)SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy)); }
    // The width of buttons that are not BTNS_AUTOSIZE in the low word, the height in the high.
    DWORD GetButtonSize() const { return (DWORD)Ask(TB_GETBUTTONSIZE); }
    HIMAGELIST SetImageList(HIMAGELIST list) { return (HIMAGELIST)SendMessage(TB_SETIMAGELIST, 0, (LPARAM)list); }
    HIMAGELIST SetImageList(CImageList* list) { return SetImageList(list ? list->m_hImageList : nullptr); }
    HIMAGELIST GetImageList() const { return (HIMAGELIST)Ask(TB_GETIMAGELIST); }
    BOOL EnableButton(int id, BOOL enable = TRUE) {
        return (BOOL)SendMessage(TB_ENABLEBUTTON, (WPARAM)id, MAKELPARAM(enable, 0));
    }
    BOOL CheckButton(int id, BOOL check = TRUE) {
        return (BOOL)SendMessage(TB_CHECKBUTTON, (WPARAM)id, MAKELPARAM(check, 0));
    }
    BOOL PressButton(int id, BOOL press = TRUE) {
        return (BOOL)SendMessage(TB_PRESSBUTTON, (WPARAM)id, MAKELPARAM(press, 0));
    }
    BOOL HideButton(int id, BOOL hide = TRUE) {
        return (BOOL)SendMessage(TB_HIDEBUTTON, (WPARAM)id, MAKELPARAM(hide, 0));
    }
    // The message answers -1 for an unknown id, which would count as true, so only values above 0
    // become TRUE. The three questions below need the same test.
    BOOL IsButtonEnabled(int id) const { return Ask(TB_ISBUTTONENABLED, (WPARAM)id) > 0; }
    BOOL IsButtonChecked(int id) const { return Ask(TB_ISBUTTONCHECKED, (WPARAM)id) > 0; }
    BOOL IsButtonPressed(int id) const { return Ask(TB_ISBUTTONPRESSED, (WPARAM)id) > 0; }
    BOOL IsButtonHidden(int id) const { return Ask(TB_ISBUTTONHIDDEN, (WPARAM)id) > 0; }
    // -1 for no such button.
    int GetState(int id) const { return (int)Ask(TB_GETSTATE, (WPARAM)id); }
    // Replaces all the TBSTATE_ bits at once: leaving out TBSTATE_ENABLED disables the button.
    // Start from GetState to change a single bit.
    BOOL SetState(int id, UINT state) { return (BOOL)SendMessage(TB_SETSTATE, (WPARAM)id, MAKELPARAM(state, 0)); }
    // By index.
    BOOL GetItemRect(int index, LPRECT rect) const { return (BOOL)Ask(TB_GETITEMRECT, (WPARAM)index, (LPARAM)rect); }
    BOOL GetRect(int id, LPRECT rect) const { return (BOOL)Ask(TB_GETRECT, (WPARAM)id, (LPARAM)rect); }
    // The index of the button under a client point; negative off the buttons.
    int HitTest(LPPOINT pt) const { return (int)Ask(TB_HITTEST, 0, (LPARAM)pt); }
    int GetHotItem() const { return (int)Ask(TB_GETHOTITEM); }
    // By index; answers the hot button before.
    int SetHotItem(int index) { return (int)SendMessage(TB_SETHOTITEM, (WPARAM)index); }
    // Call it after changing the buttons or their size, or when the parent is resized, so that the
    // toolbar fits itself again.
    void AutoSize() { SendMessage(TB_AUTOSIZE); }
    // Hides the CWnd member of the same name, so on a toolbar object the style comes from the
    // control's own message, and SetStyle below is its counterpart.
    DWORD GetStyle() const { return (DWORD)Ask(TB_GETSTYLE); }
    void SetStyle(DWORD style) { SendMessage(TB_SETSTYLE, 0, (LPARAM)style); }
    DWORD GetExtendedStyle() const { return (DWORD)Ask(TB_GETEXTENDEDSTYLE); }
    DWORD SetExtendedStyle(DWORD style) { return (DWORD)SendMessage(TB_SETEXTENDEDSTYLE, 0, (LPARAM)style); }
    // The text of a button (by id), "" for none.
    std::u16string GetButtonText(int id) const {
        // Without a buffer the message answers just the length, not counting the null, so the
        // string can be sized before the second call. An unknown id gives -1 and ends here like an
        // empty text.
        const int n = (int)Ask(TB_GETBUTTONTEXTW, (WPARAM)id);
        if (n <= 0) return std::u16string();
        // One character more than the length, because the control writes the ending null too; the
        // resize below drops it again. "Open" gives 4, a buffer of 5 and a result of 4.
        std::u16string t((size_t)n + 1, u'\0');
        Ask(TB_GETBUTTONTEXTW, (WPARAM)id, (LPARAM)t.data());
        t.resize((size_t)n);
        return t;
    }
};

class CToolTipCtrl : public CXeControl {
public:
    CToolTipCtrl() = default;
    using CWnd::Create;
    // A tip owned by the parent's window.
    BOOL Create(CWnd* parent, DWORD style = 0) {
        // A popup with an owner, not a child, so the tip can reach beyond the parent's client
        // area. Position and size are 0 because the control sets them whenever it shows a tip.
        return CreateEx(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, 0, 0, 0, 0,
                        parent ? parent->m_hWnd : nullptr, nullptr);
    }
    void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, (WPARAM)activate); }
    // Without a rectangle and an id the tool is the window itself; otherwise the
    // rectangle of the window's client area with that id.
    BOOL AddTool(CWnd* wnd, LPCWSTR text, LPCRECT rect = nullptr, UINT_PTR id = 0) {
        TOOLINFOW ti{};
        // Must agree with what DelTool, GetText and UpdateTipText build: those take id 0 for the
        // window itself, so give a rectangle tool an id other than 0 to reach it again later.
        Fill(ti, wnd, id, text, !rect && !id);
        if (rect) ti.rect = *rect;
        return (BOOL)SendMessage(TTM_ADDTOOLW, 0, (LPARAM)&ti);
    }
    void DelTool(CWnd* wnd, UINT_PTR id = 0) {
        TOOLINFOW ti{};
        // Finds the tool by the same window and id it was added with; an id of 0 means the tool
        // for the window itself.
        Fill(ti, wnd, id, nullptr, !id);
        SendMessage(TTM_DELTOOLW, 0, (LPARAM)&ti);
    }
    // No buffer size is passed on, so text needs room for the whole tip and its ending null.
    void GetText(LPWSTR text, CWnd* wnd, UINT_PTR id = 0) const {
        TOOLINFOW ti{};
        Fill(ti, wnd, id, text, !id);
        Ask(TTM_GETTEXTW, 0, (LPARAM)&ti);
    }
    int GetToolCount() const { return (int)Ask(TTM_GETTOOLCOUNT); }
    // The tools are added without TTF_SUBCLASS, so the control sees no mouse messages of their
    // windows by itself. They have to be passed in here, usually from the message loop, or no tip
    // appears.
    void RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)msg); }
    // Sets all three times in proportion from the one value. The overload with which sets one of
    // them and sends its delay in a single word, in milliseconds.
    void SetDelayTime(UINT delay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, (LPARAM)delay); }
    void SetDelayTime(DWORD which, int delay) { SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(delay, 0)); }
    // Any width other than -1 also allows several lines, so a tip with line breaks needs this call
    // first.
    int SetMaxTipWidth(int width) { return (int)SendMessage(TTM_SETMAXTIPWIDTH, 0, (LPARAM)width); }
    int GetMaxTipWidth() const { return (int)Ask(TTM_GETMAXTIPWIDTH); }
    void SetMargin(LPRECT rect) { SendMessage(TTM_SETMARGIN, 0, (LPARAM)rect); }
    void GetMargin(LPRECT rect) const { Ask(TTM_GETMARGIN, 0, (LPARAM)rect); }
    void SetTipBkColor(COLORREF colour) { SendMessage(TTM_SETTIPBKCOLOR, (WPARAM)colour); }
    void SetTipTextColor(COLORREF colour) { SendMessage(TTM_SETTIPTEXTCOLOR, (WPARAM)colour); }
    COLORREF GetTipBkColor() const { return (COLORREF)Ask(TTM_GETTIPBKCOLOR); }
    COLORREF GetTipTextColor() const { return (COLORREF)Ask(TTM_GETTIPTEXTCOLOR); }
    void Pop() { SendMessage(TTM_POP); }
    // For tools added with TTF_TRACK, whose tip the program shows and moves itself. info needs
    // cbSize, hwnd and uId filled in to name the tool; TrackPosition then moves the tip in screen
    // coordinates.
    void TrackActivate(LPTOOLINFOW info, BOOL activate) {
        SendMessage(TTM_TRACKACTIVATE, (WPARAM)activate, (LPARAM)info);
    }
    void TrackPosition(int x, int y) { SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(x, y)); }
    // larger TRUE turns a text rectangle into the window rectangle that holds it, FALSE the
    // reverse.
    BOOL AdjustRect(LPRECT rect, BOOL larger = TRUE) {
        return (BOOL)SendMessage(TTM_ADJUSTRECT, (WPARAM)larger, (LPARAM)rect);
    }
    void Update() { SendMessage(TTM_UPDATE); }
    void UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR id = 0) {
        TOOLINFOW ti{};
        Fill(ti, wnd, id, text, !id);
        SendMessage(TTM_UPDATETIPTEXTW, 0, (LPARAM)&ti);
    }

private:
    // A window tool is named by its handle, with its parent as the tool's window.
    static void Fill(TOOLINFOW& ti, CWnd* wnd, UINT_PTR id, LPCWSTR text, bool windowTool) {
        // The control recognises the version of the structure by its size, so this has to be set
        // for every message.
        ti.cbSize = sizeof ti;
        HWND h = wnd ? wnd->m_hWnd : nullptr;
        if (windowTool) {
            // A top-level window has no parent and then serves as the tool's window itself. For a
            // button in a dialog, hwnd is the dialog and uId the button's handle; the two together
            // identify the tool, so a window given another parent in between is no longer found.
            HWND parent = h ? ::GetParent(h) : nullptr;
            ti.hwnd = parent ? parent : h;
            ti.uId = (UINT_PTR)h;
            ti.uFlags = TTF_IDISHWND;
        } else {
            // The flags stay 0 from the caller's initialisation, so the control takes uId as a
            // plain number and the rectangle as client coordinates of this window.
            ti.hwnd = h;
            ti.uId = id;
        }
        ti.lpszText = const_cast<LPWSTR>(text);
    }
};

class CStatusBarCtrl : public CXeControl {
public:
    CStatusBarCtrl() = default;
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(STATUSCLASSNAMEW, nullptr, style, rect, parent, id);
    }
    // type: 0, SBT_NOBORDERS, SBT_POPOUT or SBT_OWNERDRAW (text is then the data).
    BOOL SetText(LPCWSTR text, int pane, int type) {
        // The part number is in the low byte and the drawing type in the bits above, so they can
        // be joined: part 1 with SBT_NOBORDERS (0x0100) is sent as 0x0101.
        return (BOOL)SendMessage(SB_SETTEXTW, (WPARAM)(pane | type), (LPARAM)text);
    }
    // Answers the length; *type the part's SBT_ bits.
    int GetText(LPWSTR text, int pane, int* type = nullptr) const {
        const DWORD r = (DWORD)Ask(SB_GETTEXTW, (WPARAM)pane, (LPARAM)text);
        if (type) *type = HIWORD(r);
        return LOWORD(r);
    }
    int GetTextLength(int pane, int* type = nullptr) const {
        const DWORD r = (DWORD)Ask(SB_GETTEXTLENGTHW, (WPARAM)pane);
        if (type) *type = HIWORD(r);
        return LOWORD(r);
    }
    // rights holds the right edge of each part in client coordinates, not its width; -1 as the
    // last one stretches that part to the window's end. Edges 100, 250, -1 make parts 100 and 150
    // wide and one with the rest.
    BOOL SetParts(int count, int* rights) { return (BOOL)SendMessage(SB_SETPARTS, (WPARAM)count, (LPARAM)rights); }
    // Answers how many parts there are, whatever count was, so a call with 0 and null tells how
    // large the array must be.
    int GetParts(int count, int* rights) const { return (int)Ask(SB_GETPARTS, (WPARAM)count, (LPARAM)rights); }
    // Needs room for three ints: the horizontal border, the vertical border and the gap between
    // parts.
    BOOL GetBorders(int* borders) const { return (BOOL)Ask(SB_GETBORDERS, 0, (LPARAM)borders); }
    // Takes effect when the bar is next laid out, so send it a WM_SIZE afterwards.
    void SetMinHeight(int height) { SendMessage(SB_SETMINHEIGHT, (WPARAM)height); }
    BOOL SetSimple(BOOL simple = TRUE) {
        // Simple mode shows one text over the whole bar and keeps the parts for later. The message
        // has no useful answer, hence the fixed TRUE.
        SendMessage(SB_SIMPLE, (WPARAM)simple);
        return TRUE;
    }
    BOOL IsSimple() const { return (BOOL)Ask(SB_ISSIMPLE); }
    BOOL GetRect(int pane, LPRECT rect) const { return (BOOL)Ask(SB_GETRECT, (WPARAM)pane, (LPARAM)rect); }
    // The bar does not take the icon over, so the caller destroys it once the part no longer shows
    // it. A null icon removes the one shown.
    BOOL SetIcon(int pane, HICON icon) { return (BOOL)SendMessage(SB_SETICON, (WPARAM)pane, (LPARAM)icon); }
    HICON GetIcon(int pane) const { return (HICON)Ask(SB_GETICON, (WPARAM)pane); }
    COLORREF SetBkColor(COLORREF colour) { return (COLORREF)SendMessage(SB_SETBKCOLOR, 0, (LPARAM)colour); }
};
