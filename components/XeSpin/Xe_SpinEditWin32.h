// The spin's windows. Xe_SpinContainWnd is the component's window as the form sees
// it; it holds Xe_SpinEditWin32, a one-line edit over the platform's own edit
// window, and Xe_SpinWin32, the up-down control attached to the edit as its buddy.
// The up-down control neither reads nor writes the edit text: a press only tells
// the edit window the direction, and the spin's own step, range and format apply.
//
// A script run from a handler may destroy the component, or only its windows: each
// window object outlives the message it is handling (Discard deletes it once the
// message returns), and every handler checks, after an event, that the component
// and its window are still there before it goes on.
#pragma once

#include <xeport/mfcctrl.h>

#include <initializer_list>
#include <memory>

#include "XeComCtl/Xe_ComHeldWindow.h"
#include "XePlatformLib/Xe_EditBase.h"
#include "XeClassLib/Xe_Variant.h"

class Xe_Spin;
class Xe_SpinEditWin32;
class Xe_SpinWin32;

class Xe_SpinContainWnd : public XeComHeldWindow<CWnd> {
public:
    explicit Xe_SpinContainWnd(Xe_Spin* component);
    ~Xe_SpinContainWnd() override;

    Xe_Spin* GetComponent() const { return m_pComponent; }
    // The component is gone: the windows go, and the object once its messages end.
    void Orphan();
    Xe_SpinEditWin32* GetEdit() const { return m_pEdit; }
    Xe_SpinWin32* GetButtons() const { return m_pButtons; }
    HWND EditHwnd() const;
    HWND ButtonsHwnd() const;
    int GetKeepSelection() const { return m_bKeepSelection; }
    void SetKeepSelection(int keep) { m_bKeepSelection = keep; }

    // ---- what the component calls
    using CWnd::Create;
    // The container and its children; the container, or null.
    CWnd* Create(const RECT& rect, HWND parent, UINT id);
    void DestroyChildren();
    void Move(const RECT& rect);
    void RecreateButtons();
    // x clamped into Min to Max, formatted, stored as Text and shown.
    void SetPos(double x);
    double GetPos();
    void Range(int min, int max);
    void SetText(const Xe_WString& text);
    void SetReadOnly(int readOnly);
    void Show(int show);
    void Enable(int enable);
    void SetEditAlign(int oldAlign, int newAlign);
    void SetEditVAlign(int align);
    void SetMargins(const RECT& margins);
    void ChangeFont();
    void SetCursorName(const Xe_WString& name);
    void SetSel(int start, int end);
    int GetCaretPos();
    Xe_VariantList GetSel();
    void GetEditSel(int& start, int& end);
    void SetToolTip(const Xe_WString& oldText, const Xe_WString& newText);
    void ApplyData();

protected:
    void OnSetFocus(HWND old);
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    void OnEnable(BOOL enable);
    DECLARE_MESSAGE_MAP()

private:
    // The up-down window on the side Align names, beside the edit.
    int CreateButtons();

    Xe_SpinEditWin32* m_pEdit = nullptr;
    Xe_SpinWin32* m_pButtons = nullptr;
    Xe_Spin* m_pComponent;
    int m_bKeepSelection = 0;
};

class Xe_SpinEditWin32 : public XeComHeldWindow<Xe_EditBase> {
    DECLARE_DYNAMIC(Xe_SpinEditWin32)

public:
    explicit Xe_SpinEditWin32(Xe_SpinContainWnd* owner);
    ~Xe_SpinEditWin32() override;

    BOOL PreTranslateMessage(MSG* msg) override;

    // 1 when the window was made.
    int CreateEdit(const RECT& rect, HWND parent, UINT id);
    void SetCursorName(const Xe_WString& name);
    // Shows the text with no selection change of its own; Text follows through the
    // change notification.
    void Show(const Xe_WString& text);
    // Focus loss and apply-data: the value written anew, its commit when it differs
    // from CommittedText; clamp also brings it into Min to Max.
    void Reformat(bool clamp);
    // A press on the up-down window: the value stepped up (delta at or above 0) or
    // down by Increment.
    void Step(int delta);
    int GetChanged() const { return m_bChanged; }
    int GetEditAllowed() const { return m_bEditAllowed; }
    void SetEditAllowed(int allowed) { m_bEditAllowed = allowed; }

protected:
    void OnDestroy();
    void OnChange();
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSetFocus(HWND old);
    void OnKillFocus(HWND next);
    void OnSysKeyUp(UINT key, UINT repeat, UINT flags);
    void OnMouseMove(UINT flags, POINT pt);
    UINT OnGetDlgCode();
    void OnLButtonDown(UINT flags, POINT pt);
    void OnLButtonDblClk(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    void OnNcPaint();
    void OnMouseLeave();
    LRESULT OnPaste(WPARAM, LPARAM);
    void OnRButtonUp(UINT flags, POINT pt);
    void OnRButtonDown(UINT flags, POINT pt);
    BOOL OnSetCursor(HWND hwnd, UINT hitTest, UINT message);
    LRESULT OnColorQuery(WPARAM code, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    Xe_Spin* Component() const;
    // The component is gone or this window is: a handler stops.
    bool Gone() const;
    // The component is there and has left its initialising state.
    bool Live() const;
    // The character typed with the separators shown; sign, point, digits, backspace.
    void CommaChar(UINT ch, UINT repeat, UINT flags, const Xe_WString& pre, Xe_WString shown,
                   int start, int end);
    // "-" and "+" on the shown text; false when the range refuses the result.
    bool ApplySign(UINT ch, const Xe_WString& pre, Xe_WString& shown, int& caret);
    // The text shown, Text following, and the caret placed.
    void ShowAt(const Xe_WString& shown, int caret);
    // OnChar with the key's texts; false when its answer cancels the key.
    bool CharEvent(const Xe_WString& pre, UINT ch, const Xe_WString& plain, UINT repeat,
                   UINT flags);
    void RecordAction(const WCHAR* action, std::initializer_list<LONG> args);
    POINT ToContainer(POINT pt) const;

    Xe_SpinContainWnd* m_pOwner;
    std::weak_ptr<int> m_life;
    int m_bChanged = 0;
    int m_bEditAllowed = 1;
    int m_nCaretPos = 0;
    HCURSOR m_hCursor = nullptr;
};

class Xe_SpinWin32 : public XeComHeldWindow<CSpinButtonCtrl> {
public:
    explicit Xe_SpinWin32(Xe_SpinContainWnd* owner);
    ~Xe_SpinWin32() override;

protected:
    void OnDeltaPos(NMHDR* header, LRESULT* result);
    void OnMouseMove(UINT flags, POINT pt);
    void OnRButtonDown(UINT flags, POINT pt);
    void OnRButtonUp(UINT flags, POINT pt);
    BOOL OnEraseBkgnd(HDC dc);
    DECLARE_MESSAGE_MAP()

private:
    Xe_SpinContainWnd* m_pOwner;
    std::weak_ptr<int> m_life;
};
