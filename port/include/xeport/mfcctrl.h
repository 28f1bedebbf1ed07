// The framework's control classes: window objects over the standard controls,
// each member one message of its control. Create makes the control as a child of
// the parent object's window with this object attached, as CWnd::Create does.
//
// Owner-drawn lists, combo boxes and tab controls draw, measure, compare and forget
// their items in the virtual DrawItem, MeasureItem, CompareItem and DeleteItem,
// called when the parent hands the notification back to the control (OnChildNotify,
// or the reflected message sent to it).
#pragma once

#include "btnctl.h"
#include "commctrl.h"
#include "editctl.h"
#include "listctl.h"
#include "mfc.h"
#include "staticctl.h"

// What the control classes share: questions to the control from const members.
class CXeControl : public CWnd {
protected:
    LRESULT Ask(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, msg, wParam, lParam);
    }
};

class CStatic : public CXeControl {
public:
    CStatic() = default;
    using CWnd::Create;
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) {
        return CWnd::Create(u"STATIC", text, style, rect, parent, id);
    }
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
    UINT GetState() const { return (UINT)Ask(BM_GETSTATE, 0, 0); }
    void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, (WPARAM)highlight); }
    int GetCheck() const { return (int)Ask(BM_GETCHECK, 0, 0); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, (WPARAM)check); }
    UINT GetButtonStyle() const { return (UINT)GetStyle() & 0xFFFF; }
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
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(u"EDIT", nullptr, style, rect, parent, id);
    }
    BOOL CanUndo() const { return (BOOL)Ask(EM_CANUNDO); }
    int GetLineCount() const { return (int)Ask(EM_GETLINECOUNT); }
    BOOL GetModify() const { return (BOOL)Ask(EM_GETMODIFY); }
    void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, (WPARAM)modified); }
    void GetRect(LPRECT rect) const { Ask(EM_GETRECT, 0, (LPARAM)rect); }
    DWORD GetSel() const { return (DWORD)Ask(EM_GETSEL); }
    void GetSel(int& start, int& end) const {
        DWORD s = 0, e = 0;
        Ask(EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
        start = (int)s;
        end = (int)e;
    }
    // Copies line (its first WORD set to maxCount); answers the characters copied.
    int GetLine(int line, LPWSTR buffer, int maxCount) const {
        if (!buffer || maxCount <= 0) return 0;
        *(WORD*)buffer = (WORD)(maxCount > 0xFFFF ? 0xFFFF : maxCount);
        return (int)Ask(EM_GETLINE, (WPARAM)line, (LPARAM)buffer);
    }
    void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
    BOOL FmtLines(BOOL addEol) { return (BOOL)SendMessage(EM_FMTLINES, (WPARAM)addEol); }
    void LimitText(int chars = 0) { SendMessage(EM_LIMITTEXT, (WPARAM)chars); }
    void SetLimitText(UINT chars) { SendMessage(EM_SETLIMITTEXT, chars); }
    UINT GetLimitText() const { return (UINT)Ask(EM_GETLIMITTEXT); }
    int LineFromChar(int index = -1) const { return (int)Ask(EM_LINEFROMCHAR, (WPARAM)index); }
    int LineIndex(int line = -1) const { return (int)Ask(EM_LINEINDEX, (WPARAM)line); }
    int LineLength(int index = -1) const { return (int)Ask(EM_LINELENGTH, (WPARAM)index); }
    void LineScroll(int lines, int chars = 0) {
        SendMessage(EM_LINESCROLL, (WPARAM)chars, (LPARAM)lines);
    }
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) {
        SendMessage(EM_REPLACESEL, (WPARAM)canUndo, (LPARAM)text);
    }
    void SetPasswordChar(WCHAR ch) { SendMessage(EM_SETPASSWORDCHAR, ch); }
    WCHAR GetPasswordChar() const { return (WCHAR)Ask(EM_GETPASSWORDCHAR); }
    void SetRect(const RECT* rect) { SendMessage(EM_SETRECT, 0, (LPARAM)rect); }
    void SetRectNP(const RECT* rect) { SendMessage(EM_SETRECTNP, 0, (LPARAM)rect); }
    void SetSel(DWORD selection, BOOL noScroll = FALSE) {
        SetSel((int)(short)LOWORD(selection), (int)(short)HIWORD(selection), noScroll);
    }
    void SetSel(int start, int end, BOOL noScroll = FALSE) {
        SendMessage(EM_SETSEL, (WPARAM)start, (LPARAM)end);
        if (!noScroll) SendMessage(EM_SCROLLCARET);
    }
    BOOL SetTabStops(int count, const int* stops) {
        return (BOOL)SendMessage(EM_SETTABSTOPS, (WPARAM)count, (LPARAM)stops);
    }
    BOOL Undo() { return (BOOL)SendMessage(EM_UNDO); }
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) {
        return (BOOL)SendMessage(EM_SETREADONLY, (WPARAM)readOnly);
    }
    int GetFirstVisibleLine() const { return (int)Ask(EM_GETFIRSTVISIBLELINE); }
    void SetMargins(UINT left, UINT right) {
        SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(left, right));
    }
    DWORD GetMargins() const { return (DWORD)Ask(EM_GETMARGINS); }
    // The client point of a character, (-1, -1) for none.
    POINT PosFromChar(UINT index) const {
        const LRESULT r = Ask(EM_POSFROMCHAR, index);
        if (r == -1) return POINT{-1, -1};
        return POINT{(short)LOWORD(r), (short)HIWORD(r)};
    }
    // The character in the low word, its line in the high word.
    int CharFromPos(POINT pt) const { return (int)Ask(EM_CHARFROMPOS, 0, MAKELPARAM(pt.x, pt.y)); }
};

// What the owner-drawn controls share: the item notifications their parent
// reflects become calls of the virtual members. A tab control draws its items only;
// lists and combo boxes also measure, compare and forget them.
class XE_PORT_COM_API CXeDrawItemCtrl : public CXeControl {
public:
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Calls the member for an item notification; FALSE for any other message.
    virtual BOOL OnItemMessage(UINT message, LPARAM lParam, LRESULT* result);
};

class XE_PORT_COM_API CXeOwnerDrawCtrl : public CXeDrawItemCtrl {
public:
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT item);
    virtual void DeleteItem(LPDELETEITEMSTRUCT item);

protected:
    BOOL OnItemMessage(UINT message, LPARAM lParam, LRESULT* result) override;
};

class XE_PORT_COM_API CListBox : public CXeOwnerDrawCtrl {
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
    DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)Ask(LB_GETITEMDATA, (WPARAM)index); }
    int SetItemData(int index, DWORD_PTR data) {
        return (int)SendMessage(LB_SETITEMDATA, (WPARAM)index, (LPARAM)data);
    }
    void* GetItemDataPtr(int index) const { return (void*)GetItemData(index); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, (DWORD_PTR)data); }
    int GetItemRect(int index, LPRECT rect) const {
        return (int)Ask(LB_GETITEMRECT, (WPARAM)index, (LPARAM)rect);
    }
    // The nearest item to a client point; outside TRUE when the point is on none.
    UINT ItemFromPoint(POINT pt, BOOL& outside) const {
        const DWORD r = (DWORD)Ask(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
        outside = HIWORD(r) != 0;
        return LOWORD(r);
    }
    int SetItemHeight(int index, UINT height) {
        return (int)SendMessage(LB_SETITEMHEIGHT, (WPARAM)index, MAKELPARAM(height, 0));
    }
    int GetItemHeight(int index) const { return (int)Ask(LB_GETITEMHEIGHT, (WPARAM)index); }
    int GetSel(int index) const { return (int)Ask(LB_GETSEL, (WPARAM)index); }
    int GetText(int index, LPWSTR buffer) const {
        return (int)Ask(LB_GETTEXT, (WPARAM)index, (LPARAM)buffer);
    }
    int GetTextLen(int index) const { return (int)Ask(LB_GETTEXTLEN, (WPARAM)index); }
    void SetColumnWidth(int width) { SendMessage(LB_SETCOLUMNWIDTH, (WPARAM)width); }
    BOOL SetTabStops(int count, const int* stops) {
        return (BOOL)SendMessage(LB_SETTABSTOPS, (WPARAM)count, (LPARAM)stops);
    }
    int GetCurSel() const { return (int)Ask(LB_GETCURSEL); }
    int SetCurSel(int select) { return (int)SendMessage(LB_SETCURSEL, (WPARAM)select); }
    int SetSel(int index, BOOL select = TRUE) {
        return (int)SendMessage(LB_SETSEL, (WPARAM)select, (LPARAM)index);
    }
    int GetCaretIndex() const { return (int)Ask(LB_GETCARETINDEX); }
    int SetCaretIndex(int index, BOOL scroll = TRUE) {
        return (int)SendMessage(LB_SETCARETINDEX, (WPARAM)index, MAKELPARAM(scroll, 0));
    }
    int GetSelCount() const { return (int)Ask(LB_GETSELCOUNT); }
    int GetSelItems(int maxItems, LPINT items) const {
        return (int)Ask(LB_GETSELITEMS, (WPARAM)maxItems, (LPARAM)items);
    }
    int SelItemRange(BOOL select, int first, int last) {
        return (int)SendMessage(LB_SELITEMRANGE, (WPARAM)select, MAKELPARAM(first, last));
    }
    void SetAnchorIndex(int index) { SendMessage(LB_SETANCHORINDEX, (WPARAM)index); }
    int GetAnchorIndex() const { return (int)Ask(LB_GETANCHORINDEX); }
    int AddString(LPCWSTR text) { return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)text); }
    int DeleteString(UINT index) { return (int)SendMessage(LB_DELETESTRING, index); }
    int InsertString(int index, LPCWSTR text) {
        return (int)SendMessage(LB_INSERTSTRING, (WPARAM)index, (LPARAM)text);
    }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int FindString(int startAfter, LPCWSTR text) const {
        return (int)Ask(LB_FINDSTRING, (WPARAM)startAfter, (LPARAM)text);
    }
    int FindStringExact(int startAfter, LPCWSTR text) const {
        return (int)Ask(LB_FINDSTRINGEXACT, (WPARAM)startAfter, (LPARAM)text);
    }
    int SelectString(int startAfter, LPCWSTR text) {
        return (int)SendMessage(LB_SELECTSTRING, (WPARAM)startAfter, (LPARAM)text);
    }
    int InitStorage(int items, UINT bytes) {
        return (int)SendMessage(LB_INITSTORAGE, (WPARAM)items, bytes);
    }
    LCID SetLocale(LCID locale) { return (LCID)SendMessage(LB_SETLOCALE, locale); }
    LCID GetLocale() const { return (LCID)Ask(LB_GETLOCALE); }
};

class XE_PORT_COM_API CComboBox : public CXeOwnerDrawCtrl {
public:
    CComboBox() = default;
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(u"COMBOBOX", nullptr, style, rect, parent, id);
    }
    int GetCount() const { return (int)Ask(CB_GETCOUNT); }
    int GetCurSel() const { return (int)Ask(CB_GETCURSEL); }
    int SetCurSel(int select) { return (int)SendMessage(CB_SETCURSEL, (WPARAM)select); }
    DWORD GetEditSel() const { return (DWORD)Ask(CB_GETEDITSEL); }
    BOOL LimitText(int chars) { return (BOOL)SendMessage(CB_LIMITTEXT, (WPARAM)chars); }
    BOOL SetEditSel(int start, int end) {
        return (BOOL)SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end));
    }
    DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)Ask(CB_GETITEMDATA, (WPARAM)index); }
    int SetItemData(int index, DWORD_PTR data) {
        return (int)SendMessage(CB_SETITEMDATA, (WPARAM)index, (LPARAM)data);
    }
    void* GetItemDataPtr(int index) const { return (void*)GetItemData(index); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, (DWORD_PTR)data); }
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
    BOOL GetComboBoxInfo(PCOMBOBOXINFO info) const {
        return (BOOL)Ask(CB_GETCOMBOBOXINFO, 0, (LPARAM)info);
    }
    int AddString(LPCWSTR text) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)text); }
    int DeleteString(UINT index) { return (int)SendMessage(CB_DELETESTRING, index); }
    int InsertString(int index, LPCWSTR text) {
        return (int)SendMessage(CB_INSERTSTRING, (WPARAM)index, (LPARAM)text);
    }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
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
        return (BOOL)SendMessage(UDM_SETACCEL, (WPARAM)count, (LPARAM)accel);
    }
    UINT GetAccel(int count, UDACCEL* accel) const {
        return (UINT)Ask(UDM_GETACCEL, (WPARAM)count, (LPARAM)accel);
    }
    int SetBase(int base) { return (int)SendMessage(UDM_SETBASE, (WPARAM)base); }
    UINT GetBase() const { return (UINT)Ask(UDM_GETBASE); }
    CWnd* SetBuddy(CWnd* buddy) {
        return CWnd::FromHandle((HWND)SendMessage(UDM_SETBUDDY, (WPARAM)(buddy ? buddy->m_hWnd : nullptr)));
    }
    CWnd* GetBuddy() const { return CWnd::FromHandle((HWND)Ask(UDM_GETBUDDY)); }
    int SetPos(int pos) { return (int)(short)SendMessage(UDM_SETPOS, 0, MAKELPARAM(pos, 0)); }
    // The position in the low word; the high word is not 0 when the buddy's text is no
    // number in the range.
    int GetPos() const { return (int)Ask(UDM_GETPOS); }
    int SetPos32(int pos) { return (int)SendMessage(UDM_SETPOS32, 0, (LPARAM)pos); }
    int GetPos32(LPBOOL error = nullptr) const { return (int)Ask(UDM_GETPOS32, 0, (LPARAM)error); }
    void SetRange(short lower, short upper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(upper, lower)); }
    void SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, (WPARAM)lower, (LPARAM)upper); }
    // The upper bound in the low word, the lower in the high word.
    DWORD GetRange() const { return (DWORD)Ask(UDM_GETRANGE); }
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
    void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, (WPARAM)lower, (LPARAM)upper); }
    void GetRange(int& lower, int& upper) const {
        PBRANGE r{};
        Ask(PBM_GETRANGE, FALSE, (LPARAM)&r);
        lower = r.iLow;
        upper = r.iHigh;
    }
    int GetPos() const { return (int)Ask(PBM_GETPOS); }
    int SetPos(int pos) { return (int)SendMessage(PBM_SETPOS, (WPARAM)pos); }
    int OffsetPos(int delta) { return (int)SendMessage(PBM_DELTAPOS, (WPARAM)delta); }
    int SetStep(int step) { return (int)SendMessage(PBM_SETSTEP, (WPARAM)step); }
    int GetStep() const { return (int)Ask(PBM_GETSTEP); }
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
    BOOL GetItem(int item, TCITEMW* info) const { return (BOOL)Ask(TCM_GETITEMW, (WPARAM)item, (LPARAM)info); }
    BOOL SetItem(int item, TCITEMW* info) { return (BOOL)SendMessage(TCM_SETITEMW, (WPARAM)item, (LPARAM)info); }
    BOOL SetItemExtra(int bytes) { return (BOOL)SendMessage(TCM_SETITEMEXTRA, (WPARAM)bytes); }
    BOOL GetItemRect(int item, LPRECT rect) const {
        return (BOOL)Ask(TCM_GETITEMRECT, (WPARAM)item, (LPARAM)rect);
    }
    int GetCurSel() const { return (int)Ask(TCM_GETCURSEL); }
    int SetCurSel(int item) { return (int)SendMessage(TCM_SETCURSEL, (WPARAM)item); }
    void SetCurFocus(int item) { SendMessage(TCM_SETCURFOCUS, (WPARAM)item); }
    int GetCurFocus() const { return (int)Ask(TCM_GETCURFOCUS); }
    // Answers the size before.
    SIZE SetItemSize(SIZE size) {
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
    DWORD GetItemState(int item, DWORD mask) const {
        TCITEMW info{};
        info.mask = TCIF_STATE;
        info.dwStateMask = mask;
        return GetItem(item, &info) ? info.dwState : 0;
    }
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
    void RemoveImage(int image) { SendMessage(TCM_REMOVEIMAGE, (WPARAM)image); }
    int HitTest(TCHITTESTINFO* info) const { return (int)Ask(TCM_HITTEST, 0, (LPARAM)info); }
    void DeselectAll(BOOL excludeFocus) { SendMessage(TCM_DESELECTALL, (WPARAM)excludeFocus); }
    BOOL HighlightItem(int item, BOOL highlight = TRUE) {
        return (BOOL)SendMessage(TCM_HIGHLIGHTITEM, (WPARAM)item, MAKELPARAM(highlight, 0));
    }
};
