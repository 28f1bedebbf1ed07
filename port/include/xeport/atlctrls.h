// ATL-style wrappers of the standard controls: a window object over a button, a
// list box or an up-down control, usable as the base of a CWindowImpl (whose
// default class is then a superclass of the control's).
#pragma once

#include "xeport/atlwin.h"
#include "xeport/btnctl.h"
#include "xeport/codepage.h"
#include "xeport/commctrl.h"
#include "xeport/listctl.h"

namespace ATLControls {

// What every wrapper shares: made over a handle, and Create with the control's class.
template <class TBase, class TThis> class CControlT : public TBase {
public:
    CControlT(HWND hwnd = nullptr) : TBase(hwnd) {}
    HWND Create(HWND parent, ATL::_U_RECT rect = nullptr, LPCWSTR name = nullptr, DWORD style = 0,
                DWORD exStyle = 0, ATL::_U_MENUorID menuOrId = 0U, LPVOID param = nullptr) {
        return ATL::CWindow::Create(TThis::GetWndClassName(), parent, rect, name, style, exStyle,
                                    menuOrId, param);
    }
};

template <class TBase = ATL::CWindow> class CButtonT : public CControlT<TBase, CButtonT<TBase>> {
public:
    CButtonT(HWND hwnd = nullptr) : CControlT<TBase, CButtonT<TBase>>(hwnd) {}
    CButtonT& operator=(HWND hwnd) {
        this->m_hWnd = hwnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return u"BUTTON"; }
    UINT GetState() const { return (UINT)this->SendMessage(BM_GETSTATE); }
    void SetState(BOOL highlight) { this->SendMessage(BM_SETSTATE, highlight); }
    int GetCheck() const { return (int)this->SendMessage(BM_GETCHECK); }
    void SetCheck(int check) { this->SendMessage(BM_SETCHECK, (WPARAM)check); }
    UINT GetButtonStyle() const { return (UINT)this->GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) {
        this->SendMessage(BM_SETSTYLE, style, redraw);
    }
    HBITMAP GetBitmap() const { return (HBITMAP)this->SendMessage(BM_GETIMAGE, IMAGE_BITMAP); }
    HBITMAP SetBitmap(HBITMAP bitmap) {
        return (HBITMAP)this->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
    }
    HICON GetIcon() const { return (HICON)this->SendMessage(BM_GETIMAGE, IMAGE_ICON); }
    HICON SetIcon(HICON icon) {
        return (HICON)this->SendMessage(BM_SETIMAGE, IMAGE_ICON, (LPARAM)icon);
    }
    void Click() { this->SendMessage(BM_CLICK); }
};
typedef CButtonT<ATL::CWindow> CButton;

template <class TBase = ATL::CWindow> class CListBoxT : public CControlT<TBase, CListBoxT<TBase>> {
public:
    CListBoxT(HWND hwnd = nullptr) : CControlT<TBase, CListBoxT<TBase>>(hwnd) {}
    CListBoxT& operator=(HWND hwnd) {
        this->m_hWnd = hwnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return u"LISTBOX"; }
    int GetCount() const { return (int)this->SendMessage(LB_GETCOUNT); }
    int SetCount(int count) { return (int)this->SendMessage(LB_SETCOUNT, (WPARAM)count); }
    int GetHorizontalExtent() const { return (int)this->SendMessage(LB_GETHORIZONTALEXTENT); }
    void SetHorizontalExtent(int extent) {
        this->SendMessage(LB_SETHORIZONTALEXTENT, (WPARAM)extent);
    }
    int GetTopIndex() const { return (int)this->SendMessage(LB_GETTOPINDEX); }
    int SetTopIndex(int index) { return (int)this->SendMessage(LB_SETTOPINDEX, (WPARAM)index); }
    LCID GetLocale() const { return (LCID)this->SendMessage(LB_GETLOCALE); }
    LCID SetLocale(LCID locale) { return (LCID)this->SendMessage(LB_SETLOCALE, locale); }
    DWORD_PTR GetItemData(int index) const {
        return (DWORD_PTR)this->SendMessage(LB_GETITEMDATA, (WPARAM)index);
    }
    int SetItemData(int index, DWORD_PTR data) {
        return (int)this->SendMessage(LB_SETITEMDATA, (WPARAM)index, (LPARAM)data);
    }
    void* GetItemDataPtr(int index) const { return (void*)GetItemData(index); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, (DWORD_PTR)data); }
    int GetItemRect(int index, LPRECT rect) const {
        return (int)this->SendMessage(LB_GETITEMRECT, (WPARAM)index, (LPARAM)rect);
    }
    int GetText(int index, LPWSTR buffer) const {
        return (int)this->SendMessage(LB_GETTEXT, (WPARAM)index, (LPARAM)buffer);
    }
    int GetTextLen(int index) const { return (int)this->SendMessage(LB_GETTEXTLEN, (WPARAM)index); }
    int GetItemHeight(int index) const {
        return (int)this->SendMessage(LB_GETITEMHEIGHT, (WPARAM)index);
    }
    int SetItemHeight(int index, UINT height) {
        return (int)this->SendMessage(LB_SETITEMHEIGHT, (WPARAM)index, MAKELPARAM(height, 0));
    }
    void SetColumnWidth(int width) { this->SendMessage(LB_SETCOLUMNWIDTH, (WPARAM)width); }
    BOOL SetTabStops(int count, const int* stops) {
        return (BOOL)this->SendMessage(LB_SETTABSTOPS, (WPARAM)count, (LPARAM)stops);
    }
    // Single selection.
    int GetCurSel() const { return (int)this->SendMessage(LB_GETCURSEL); }
    int SetCurSel(int index) { return (int)this->SendMessage(LB_SETCURSEL, (WPARAM)index); }
    // Multiple selection.
    int GetSel(int index) const { return (int)this->SendMessage(LB_GETSEL, (WPARAM)index); }
    int SetSel(int index, BOOL select = TRUE) {
        return (int)this->SendMessage(LB_SETSEL, (WPARAM)select, (LPARAM)index);
    }
    int GetSelCount() const { return (int)this->SendMessage(LB_GETSELCOUNT); }
    int GetSelItems(int count, LPINT items) const {
        return (int)this->SendMessage(LB_GETSELITEMS, (WPARAM)count, (LPARAM)items);
    }
    int GetAnchorIndex() const { return (int)this->SendMessage(LB_GETANCHORINDEX); }
    void SetAnchorIndex(int index) { this->SendMessage(LB_SETANCHORINDEX, (WPARAM)index); }
    int GetCaretIndex() const { return (int)this->SendMessage(LB_GETCARETINDEX); }
    int SetCaretIndex(int index, BOOL scroll = TRUE) {
        return (int)this->SendMessage(LB_SETCARETINDEX, (WPARAM)index, MAKELPARAM(scroll, 0));
    }
    int SelItemRange(BOOL select, int first, int last) {
        return (int)this->SendMessage(LB_SELITEMRANGE, (WPARAM)select, MAKELPARAM(first, last));
    }
    int SelItemRangeEx(int first, int last) {
        return (int)this->SendMessage(LB_SELITEMRANGEEX, (WPARAM)first, (LPARAM)last);
    }
    // Strings.
    int AddString(LPCWSTR text) { return (int)this->SendMessage(LB_ADDSTRING, 0, (LPARAM)text); }
    int InsertString(int index, LPCWSTR text) {
        return (int)this->SendMessage(LB_INSERTSTRING, (WPARAM)index, (LPARAM)text);
    }
    int DeleteString(UINT index) { return (int)this->SendMessage(LB_DELETESTRING, index); }
    void ResetContent() { this->SendMessage(LB_RESETCONTENT); }
    int FindString(int startAfter, LPCWSTR text) const {
        return (int)this->SendMessage(LB_FINDSTRING, (WPARAM)startAfter, (LPARAM)text);
    }
    int FindStringExact(int startAfter, LPCWSTR text) const {
        return (int)this->SendMessage(LB_FINDSTRINGEXACT, (WPARAM)startAfter, (LPARAM)text);
    }
    int SelectString(int startAfter, LPCWSTR text) {
        return (int)this->SendMessage(LB_SELECTSTRING, (WPARAM)startAfter, (LPARAM)text);
    }
    int InitStorage(int items, UINT bytes) {
        return (int)this->SendMessage(LB_INITSTORAGE, (WPARAM)items, bytes);
    }
    // The item nearest a client point; outside is TRUE when the point is below or
    // beside every item.
    UINT ItemFromPoint(POINT pt, BOOL& outside) const {
        const DWORD r = (DWORD)this->SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
        outside = HIWORD(r) != 0;
        return LOWORD(r);
    }
};
typedef CListBoxT<ATL::CWindow> CListBox;

template <class TBase = ATL::CWindow>
class CUpDownCtrlT : public CControlT<TBase, CUpDownCtrlT<TBase>> {
public:
    CUpDownCtrlT(HWND hwnd = nullptr) : CControlT<TBase, CUpDownCtrlT<TBase>>(hwnd) {}
    CUpDownCtrlT& operator=(HWND hwnd) {
        this->m_hWnd = hwnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return UPDOWN_CLASSW; }
    UINT GetAccel(int count, UDACCEL* accel) const {
        return (UINT)this->SendMessage(UDM_GETACCEL, (WPARAM)count, (LPARAM)accel);
    }
    BOOL SetAccel(int count, const UDACCEL* accel) {
        return (BOOL)this->SendMessage(UDM_SETACCEL, (WPARAM)count, (LPARAM)accel);
    }
    UINT GetBase() const { return (UINT)this->SendMessage(UDM_GETBASE); }
    int SetBase(int base) { return (int)this->SendMessage(UDM_SETBASE, (WPARAM)base); }
    HWND GetBuddy() const { return (HWND)this->SendMessage(UDM_GETBUDDY); }
    HWND SetBuddy(HWND buddy) { return (HWND)this->SendMessage(UDM_SETBUDDY, (WPARAM)buddy); }
    // The position in its low word; the high word is not 0 on an error.
    int GetPos() const { return (int)this->SendMessage(UDM_GETPOS); }
    int SetPos(int pos) { return (int)(short)this->SendMessage(UDM_SETPOS, 0, MAKELPARAM(pos, 0)); }
    DWORD GetRange() const { return (DWORD)this->SendMessage(UDM_GETRANGE); }
    void GetRange(int& lower, int& upper) const {
        const DWORD r = GetRange();
        lower = (short)HIWORD(r);
        upper = (short)LOWORD(r);
    }
    void SetRange(int lower, int upper) {
        this->SendMessage(UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
    }
    void SetRange32(int lower, int upper) {
        this->SendMessage(UDM_SETRANGE32, (WPARAM)lower, (LPARAM)upper);
    }
    void GetRange32(int& lower, int& upper) const {
        this->SendMessage(UDM_GETRANGE32, (WPARAM)&lower, (LPARAM)&upper);
    }
    int GetPos32(BOOL* error = nullptr) const {
        return (int)this->SendMessage(UDM_GETPOS32, 0, (LPARAM)error);
    }
    int SetPos32(int pos) { return (int)this->SendMessage(UDM_SETPOS32, 0, (LPARAM)pos); }
};
typedef CUpDownCtrlT<ATL::CWindow> CUpDownCtrl;

} // namespace ATLControls
