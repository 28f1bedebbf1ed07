// The framework's control classes: window objects over the standard controls,
// each member one message of its control. Create makes the control as a child of
// the parent object's window with this object attached, as CWnd::Create does.
#pragma once

#include "btnctl.h"
#include "editctl.h"
#include "mfc.h"
#include "staticctl.h"

class CStatic : public CWnd {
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
        return (HBITMAP)::SendMessageW(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0);
    }
    HICON SetIcon(HICON icon) { return (HICON)SendMessage(STM_SETICON, (WPARAM)icon); }
    HICON GetIcon() const { return (HICON)::SendMessageW(m_hWnd, STM_GETICON, 0, 0); }
};

class CButton : public CWnd {
public:
    CButton() = default;
    using CWnd::Create;
    BOOL Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
        return CWnd::Create(u"BUTTON", caption, style, rect, parent, id);
    }
    UINT GetState() const { return (UINT)::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0); }
    void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, (WPARAM)highlight); }
    int GetCheck() const { return (int)::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, (WPARAM)check); }
    UINT GetButtonStyle() const { return (UINT)GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) {
        SendMessage(BM_SETSTYLE, style, (LPARAM)redraw);
    }
    HBITMAP SetBitmap(HBITMAP bitmap) {
        return (HBITMAP)SendMessage(BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap);
    }
    HBITMAP GetBitmap() const {
        return (HBITMAP)::SendMessageW(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0);
    }
};

class CEdit : public CWnd {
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

private:
    LRESULT Ask(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, msg, wParam, lParam);
    }
};
