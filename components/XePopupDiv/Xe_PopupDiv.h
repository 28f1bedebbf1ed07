// Xe_PopupDiv: a div ("XePopupDiv") whose sub-form is shown on demand in a top-most
// pop-up window next to a point or under an anchor rectangle of the screen. A script
// shows it with TrackPopup, which runs the pop-up's own message loop and returns when
// the pop-up closes: by ClosePopup (with the value TrackPopup then returns), a press
// outside it, its deactivation by another thread or program, or the system close
// command. A designer sees a plain form inside its parent instead.
#pragma once

#include <memory>

#include "components/XeDiv/Xe_Div.h"

class Xe_PopupDivWin32;
class Xe_PopupFormWin32;

class Xe_PopupDiv : public Xe_Div {
public:
    Xe_PopupDiv();
    ~Xe_PopupDiv() override;

    LONG _MoveWindow(int left, int top, int width, int height) override;
    LONG OnDestroyComponent() override;
    LONG OnDefaultProperty() override;
    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;
    // While the pop-up is up, its form shows no boxes and opens no windows; closing the
    // form or the application ends the pop-up first.
    void Alert(const Xe_WString& message) override;
    LONG Open(const Xe_WString& url, const Xe_WString& argument, int width, int height,
              const Xe_WString& openStyle, int left, int top, Xe_Variant& result) override;
    LONG NewWindow(const Xe_WString& id, const Xe_WString& url, const Xe_WString& argument,
                   int width, int height, const Xe_WString& openStyle, int left, int top,
                   Xe_Variant& result) override;
    LONG NewWindowEx(const Xe_WString& id, const Xe_WString& startUrl, const Xe_WString& sessionUrl,
                     const Xe_WString& url, const Xe_WString& argument, int width, int height,
                     const Xe_WString& openStyle, int left, int top, Xe_Variant& result) override;
    void Dialog(const Xe_WString& url, const Xe_WString& argument, int width, int height,
                const Xe_WString& openStyle, int left, int top, Xe_Variant& result) override;
    void Confirm(const Xe_WString& message, Xe_Variant& result) override;
    LONG Close(const Xe_Variant& returnValue) override;
    int Exit() override;
    LONG OnCreateComponent(int controlId, HWND* window) override;
    using Xe_Div::OnCreateComponent;
    using Xe_Form::Alert;
    using Xe_Form::Confirm;
    using Xe_Form::Dialog;
    using Xe_Form::Exit;
    using Xe_Form::NewWindow;
    using Xe_Form::NewWindowEx;
    using Xe_Form::Open;

    XE_COM_DECLARE_GET(ReturnValue);
    XE_COM_DECLARE_METHOD(TrackPopup);
    XE_COM_DECLARE_METHOD(IsPopup);
    XE_COM_DECLARE_METHOD(ClosePopup);

    // Shows the pop-up at the point (x, y), or under the anchor rectangle of that corner
    // and size, and runs its loop; the activate events of the forms under it are off
    // meanwhile. -1 without a pop-up window (a designer's).
    LONG TrackPopup(int x, int y, int width, int height);
    int IsTracking() const;
    // The pop-up's own events; each answers what the script call answered.
    LONG FireOnDropDown();
    LONG FireOnActivate();
    LONG FireOnCloseUp(const Xe_Variant& value, int selected);
    void SetReturnValue(const Xe_Variant& value) { m_returnValue = value; }
    Xe_PopupDivWin32* GetPopupWindow() const { return m_pPopupWnd; }

private:
    // A coded message with one text through the pop-up's own system-error handler, in
    // system-log mode unless always.
    void Tell(int code, const Xe_WString& text, bool always = false);
    // 0x83b06000 with the refusal text, in system-log mode.
    void Refuse(const WCHAR* text);
    // The pop-up window object goes with the component, or, while it is still running
    // its loop or its own destruction, when it has finished.
    void ReleasePopupWindow();

    Xe_Variant m_returnValue;
    Xe_PopupDivWin32* m_pPopupWnd; // owned; null at design time
};

// The pop-up's top-level window ("XE_POPUPDIV"): it holds the form window of the
// sub-form, places itself on the work area, runs the loop in which the pop-up is up,
// and filters the mouse so that a press outside it closes it.
class Xe_PopupDivWin32 : public CWnd {
public:
    explicit Xe_PopupDivWin32(Xe_PopupDiv* component);
    ~Xe_PopupDivWin32() override;

    // Hidden, owned by the owner's top-level window, over the rectangle.
    BOOL CreatePopupWindow(const RECT& rect, HWND owner);
    void DestroyPopupWindow();
    LONG TrackPopup(int x, int y, int width, int height);
    LONG RunPopupLoop();
    // 1 while the loop goes on; a close under way that has no reason yet fires
    // OnCloseUp with an empty value and 0, which ends it unless the handler fails.
    int ContinuePopupLoop();
    // The close ClosePopup, the form's Close and Exit and deactivation make: OnCloseUp
    // with the value and 1, whatever the handler answers; 1.
    int RequestClose(const Xe_Variant& value);
    // TRUE when the loop dispatches the message: everything but presses and releases of
    // the mouse outside the pop-up and lists of combo boxes opened from it; a press
    // outside closes it.
    BOOL FilterPopupMessage(const MSG& msg);

    int IsTracking() const { return m_nTracking; }
    int IsArmed() const { return m_nArmed; }
    int GetCloseCode() const { return m_nCloseCode; }
    Xe_PopupFormWin32* GetInnerForm() const { return m_pInnerForm; }
    // While the object runs its loop or its window's destruction it may not go; the
    // component lets it go, and it deletes itself when that ends.
    bool IsBusy() const { return m_nBusy > 0; }
    void Orphan();

    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    void OnActivate(UINT state, HWND other, BOOL minimized);
    void OnDestroy();
    void OnShowWindow(BOOL show, UINT status);
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()

private:
    void LeaveBusy();
    // The window itself or one inside it.
    bool Holds(HWND hwnd) const;

    Xe_PopupFormWin32* m_pInnerForm; // owned
    Xe_PopupDiv* m_pComponent;       // not owned; null once orphaned
    int m_nArmed;
    int m_nTracking;
    int m_nCloseCode;
    int m_nBusy = 0;
    bool m_bOrphaned = false;
    bool m_bDestroying = false; // from WM_DESTROY on
};

// The form window inside the pop-up: Tab and the arrows between buttons stay within the
// pop-up's own components.
class Xe_PopupFormWin32 : public Xe_FormWin32 {
public:
    Xe_PopupFormWin32(Xe_Form* form, CWnd* parent);
    ~Xe_PopupFormWin32() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    BOOL TabWithin(MSG* msg, bool forward);
    void Focus(HWND hwnd);
};
