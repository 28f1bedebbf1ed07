// Xe_FormWin32: the window of a form. A modeless child dialog on template 3000 that
// shows one Xe_Form, holds its component windows as children and carries the two
// private messages through which a form is closed (0x401) and loaded (0x464). The
// single-form hosts and the container components derive their own windows from it.
// Everything here runs on the user-interface thread of the form.
#pragma once

#include <vector>

#include <xeport/mfc.h>
#include <xeport/oleauto.h>

#include "XePlatformLib/Xe_PlatformDefs.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Component;
class Xe_ComponentWrapper;
class Xe_Form;
class Xe_FontInfo;
class Xe_Variant;
class COleControlSite;

// The dialog template every form window is made from.
#define XE_FORM_TEMPLATE 3000
// wParam 1 is handed to the host's OnClose.
#define XE_WM_FORM_CLOSE (WM_USER + 1)
// Loads on the form's own thread: 0 the queued URL, -1 no URL (clear the form), 1 and 2
// contents text in lParam (a heap Xe_WString the handler frees; 2 also starts a form
// that was loading).
#define XE_WM_FORM_LOAD (WM_USER + 100)

class XE_PLATFORM_API Xe_FormWin32 : public CDialog {
public:
    Xe_FormWin32(Xe_Form* form, CWnd* parent);
    // The base and the members only: for derived windows that set the fields themselves.
    Xe_FormWin32();
    ~Xe_FormWin32() override;

    // ---- the window's own operations, in their order
    // Makes the window on the template inside parent and places it on rect; the window
    // handle, or null (after a message box) when the dialog cannot be made.
    virtual HWND Create(const RECT& rect, HWND parent, UINT unused);
    using CDialog::Create;
    virtual void Destroy();
    // 1 shows the window; any other value hides it.
    virtual void ShowWindow(int show);
    // The whole client area, erased.
    virtual void Invalidate();
    // Queues the form's URL and posts the load; without a URL posts (at design time
    // sends) the clearing load.
    virtual void LoadForm();
    // Applies the contents later, from the message loop.
    virtual void PostSetContents(Xe_WString text);
    virtual void InitScroll(int recalc);
    // A popup menu of the rows of a dataset at (x, y) of a component's client area; the
    // chosen command reaches the script function callback (object, id, row, cell).
    // object is the component (an object or its name), or an array of it and options.
    void TrackPopupMenu(const Xe_WString& datasetId, const Xe_WString& levelColumn,
                        const Xe_WString& idColumn, const Xe_WString& textColumn,
                        const Xe_WString& statusColumn, const Xe_WString& imageColumn, int x,
                        int y, const Xe_WString& callback, const Xe_Variant& object, int row,
                        int cell);

    // ---- scrolling: positions are pixels of the form's content
    // To (x, y), the upper end limited by the bars; 0.
    LONG SetScroll(int x, int y);
    int GetHScroll();
    int GetVScroll();
    long GetScrollWidth();
    long GetScrollHeight();
    // Shows or hides the bars and sets their ranges for a content size.
    void ResetScrollPos(const SIZE& content);
    // By a delta, within the bars; FALSE when nothing would move.
    BOOL OnScrollBy(SIZE delta, BOOL doScroll);
    BOOL DoMouseWheel(UINT flags, short delta, POINT point);
    // Scrolls the window, and the form windows around it, until it is in view; TRUE.
    BOOL ShowVisibleChildWindow(HWND window);
    // The pixels one wheel delta scrolls with lines per notch (-1: a page) in a form of
    // that extent; positive scrolls down.
    static int WheelDistance(short delta, int lines, int extent);

    // ---- tab order: tab stops are components of their own window or sub-forms whose
    // windows are tab stops, shown and enabled, in the order of the form's list. With
    // descend 1 a sub-form stands for its own current component.
    Xe_Component* GetFirstComponent(int descend);
    Xe_Component* GetLastComponent(int descend);
    // The component holding the focused window the form remembers.
    Xe_Component* GetCurrentComponent(int descend);
    // After (before) a list index; a top form wraps, a sub-form does not.
    Xe_Component* GetNextTabComp(int index);
    Xe_Component* StepComponent(int descend, int forward);
    Xe_Component* GetPrevTabComp(int index);
    // The window of the next (forward 1) or previous tab stop from a window, across
    // sub-forms and on into the form around this one.
    HWND GetNextTabComponent(HWND from, int forward);
    // The tab stop after (before) the current component; with descend 1 a sub-form
    // answers from inside first. Past the end a top form starts again at its first
    // (last) component, a sub-form descending answers null so its form goes on.
    Xe_Component* GetNextComponent(int descend) { return StepComponent(descend, 1); }
    Xe_Component* GetPrevComponent(int descend) { return StepComponent(descend, 0); }
    void SetFocusWnd(HWND hwnd) { m_hFocusWnd = hwnd; }
    // The wrapper of the component whose window this is, in the form or its sub-forms.
    static Xe_ComponentWrapper* FindWrapper(Xe_Form& form, HWND hwnd, int depth = 0);

    // ---- focus: the remembered focused window, else the first tab stop (inside
    // sub-forms); a form without one takes the focus itself. Nothing at design time.
    void SetFocus();
    // ActiveX control sites on this window: the hosting code registers each control's
    // window. A site takes the system focus directly and the form is told.
    void AddControlSite(HWND site);
    void RemoveControlSite(HWND site);
    BOOL IsControlSite(HWND hwnd) const;
    // Whether ActiveX controls live on this window.
    BOOL HasControlSites() const { return !m_controlSites.empty(); }

    // ---- members the form and derived windows call
    // Places the window in its parent's scrolled view; moves only when something changed.
    void MoveWindow(int x, int y, int width, int height);
    // Takes and dispatches the thread's queued messages until none is left or a WM_QUIT
    // is taken; that WM_QUIT is posted again so the loop that owns it still ends.
    void Idle();
    HWND GetDefaultHandle() const { return m_hWnd; }
    Xe_Form* GetForm() const { return m_pForm; }
    // A form that goes away first: loads still queued for the window are then dropped.
    void DetachForm() { m_pForm = nullptr; }

    // ---- closing, timers, size and tool tips
    // Posts 0x401 with wParam 1: the host decides whether the form goes.
    void CloseParentWindow();
    HWND GetFocusedHwnd() const { return m_hFocusWnd; }
    void SetFocuseHwnd(HWND hwnd) { m_hFocusWnd = hwnd; }
    LONG FireContainerStatus(int status);
    // Raises OnMove as if the window had moved to (x, y).
    void FireSetMove(int x, int y);
    void SetTimer(Xe_Variant& id, Xe_Variant& elapse);
    void KillTimer(Xe_Variant& id);
    // The form rectangle's size; the client area's without a form.
    int GetWidth();
    int GetHeight();
    // Tools of the form's tool-tip window; an id of (UINT)-1 stands for this window's
    // own control id. Nothing at design time or without a tool-tip window.
    void AddToolTip(CWnd* tool, const WCHAR* text, UINT id);
    void DeleteToolTip(CWnd* tool, UINT id);
    void UpdateToolTip(CWnd* tool, const WCHAR* text, UINT id);
    void SetToolTipFont(Xe_FontInfo* info);
    void DestroyToolTipFont();
    // The form is loaded: its tool tips start showing.
    void OnLoadCompleted();
    HWND GetToolTipWnd() const { return m_hToolTip; }
    // What ActiveX controls on the form read as their ambient properties; FALSE leaves
    // the answer to the site.
    BOOL OnAmbientProperty(COleControlSite* site, DISPID id, VARIANT* value) override;

    BOOL OnInitDialog() override;
    // Keys for the form's windows before the dialog manager: Tab and arrows between
    // buttons move in tab order, Enter and Escape click the default and escape
    // components, Control keys other than C, V, X, Z and Tab are left alone.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Enter and Escape never end the form's dialog.
    void OnOK() override {}
    void OnCancel() override {}

protected:
    LRESULT OnLoadForm(WPARAM wParam, LPARAM lParam);
    void OnVScroll(UINT code, UINT pos, HWND bar);
    void OnHScroll(UINT code, UINT pos, HWND bar);
    BOOL OnMouseWheel(UINT flags, short delta, POINT point);
    void Scrolled(UINT code, HWND bar, bool vertical);
    bool IsTopForm() const;
    BOOL DialogPreTranslate(MSG* msg);
    BOOL TabKey(MSG* msg, bool forward);
    // Scrolls the window into view and focuses it; TRUE.
    BOOL FocusTo(HWND hwnd);
    // Focuses through the window object, a control site first with the system call.
    void FocusWindow(HWND hwnd);
    void FocusSite(HWND site);
    // The form window holding hwnd as a control site, or null.
    static Xe_FormWin32* SiteContainer(HWND hwnd);
    // The key-target's component with its context, else the form.
    Xe_Variant KeySender();
    LONG RaiseKeyDown(const Xe_Variant& sender, UINT key, UINT repeat, UINT flags,
                      Xe_Variant& answer);
    BOOL SiteKeys(MSG* msg, HWND site);
    HWND SiteOf(HWND hwnd);
    // The step to the next or previous tab stop, with the wrap of a top form.
    BOOL TabStep(MSG* msg, bool forward);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSetFocus(HWND old);
    void OnKillFocus(HWND next);
    // ---- mouse buttons, pointer and its leaving
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    void OnMButtonDown(UINT flags, POINT point);
    void OnMButtonUp(UINT flags, POINT point);
    void OnRButtonDown(UINT flags, POINT point);
    void OnRButtonUp(UINT flags, POINT point);
    void OnMouseMove(UINT flags, POINT point);
    void OnMouseLeave();
    // Records a button action and raises OnMouseDown or OnMouseUp with the button code;
    // a failing script goes to the form's error event.
    void RaiseButton(const char16_t* action, int eventId, const char16_t* button, POINT point);
    // The same, then default processing: the left release and the middle button.
    void PlainButton(const char16_t* action, int eventId, const char16_t* button, POINT point);
    void RightButton(bool down, UINT flags, POINT point);
    // Unanswered pointer events climb to the container: a sub-form's, or the one a top
    // form stands in when that is not the form itself.
    bool PassesToContainer() const;
    Xe_Component* Descend(Xe_Component* component, int descend);
    // A notch this window cannot take goes to the plain form window above it.
    BOOL ForwardWheel(UINT flags, short delta, POINT point);
    void OnDestroy();
    // The window ignores WM_CLOSE: closing goes through 0x401 and the host.
    void OnClose() {}

    // ---- painting, size, activation, timers, copy-data and reflection
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT Xe_Close(WPARAM wParam, LPARAM lParam);
    void OnPaint();
    BOOL OnEraseBkgnd(HDC dc);
    void OnNcPaint();
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor);
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    // OnMove with the window's screen position, unless the form initialises.
    void RaiseMove();
    void OnActivate(UINT state, HWND other, BOOL minimized);
    void OnShowWindow(BOOL show, UINT status);
    void OnTimer(UINT_PTR id);
    BOOL OnCopyData(HWND from, COPYDATASTRUCT* data);
    UINT OnGetDlgCode();
    void OnSysCommand(UINT id, LPARAM lParam);
    // Creates the tool-tip window on this one (run time only).
    void CreateToolTip();
    int Extent(bool horizontal);

    DWORD m_nBkColor;
    HBRUSH m_brBackground;
    HWND m_hKeyTarget;
    HWND m_hFocusWnd;
    RECT m_rcWindow;
    Xe_Form* m_pForm; // not owned
    BOOL m_bHScroll;
    BOOL m_bVScroll;
    BOOL m_bInResetScroll;
    HWND m_hToolTip;
    HFONT m_hToolTipFont;
    std::vector<HWND> m_controlSites;

    DECLARE_MESSAGE_MAP()
};
