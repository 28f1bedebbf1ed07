// Xe_KestrovaForm: the top form of the single-form edition, the one form a form
// control shows in its window and the form each platform dialog embeds. It is the
// platform's top form with the points changed where a form talks to its ActiveX host:
// it raises the host control's events itself (status text, visibility, activation,
// clicks, the current point), runs its message boxes, sounds and programs, makes its
// own window, keeps the popup windows it opened, and asks the host before it closes.
#pragma once

#include <mutex>
#include <set>

#include "XePlatformLib/Xe_MainForm.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeClassLib/Xe_Variant.h"

class CKestrovaXCtrl;
class Xe_KestrovaWin32Form;

class Xe_KestrovaForm : public Xe_MainForm {
public:
    Xe_KestrovaForm();
    // The form window object goes before the base.
    ~Xe_KestrovaForm() override;

    // ---- the operations of the form's table it replaces, in their order
    // The form fills its host window: the host hears the request, the window fills
    // the parent's client area, which becomes the form's rectangle.
    LONG _MoveWindow(int x, int y, int width, int height) override;
    // The popup windows that still have windows go first, the last one first.
    LONG OnDestroyComponent() override;
    LONG OnSetVisible(int visible) override;
    LONG OnSetFocus() override;
    void SetPoint(int x, int y) override;
    void SetStatus(const Xe_WString& status) override;
    void SetTitle(const Xe_WString& title) override;
    LONG FireRButtonDown(Xe_Component* component, UINT flags, POINT point) override;
    LONG FireRButtonUp(Xe_Component* component, UINT flags, POINT point) override;
    void Alert(const Xe_WString& message) override;
    // The busy count of the platform global and of the form window in step; see the
    // source for the hand-over of a worker's call.
    void ShowProcDlg(Xe_CommParam* job, int begin) override;
    void ConnectOptionDialog(Xe_Variant& result) override;
    void Play(const Xe_WString& file) override;
    void Confirm(const Xe_WString& message, Xe_Variant& result) override;
    // 0 when the form closes, -1 when the host or the script refused.
    LONG Close(const Xe_Variant& returnValue) override;
    void InitWindowRect() override;
    void ExecUpdater() override;
    // 0 when the program started, else 0x83b01201.
    LONG ExecProcess(const Xe_WString& program, const Xe_WString& arguments) override;
    LONG OnCreateComponent(int controlId, HWND* window) override;

    // The overloads of the same names keep working on the form.
    using Xe_MainForm::Alert;
    using Xe_MainForm::Close;
    using Xe_MainForm::Confirm;
    using Xe_MainForm::ExecUpdater;
    using Xe_MainForm::FireRButtonDown;
    using Xe_MainForm::OnCreateComponent;
    using Xe_MainForm::Play;
    using Xe_MainForm::SetStatus;
    using Xe_MainForm::SetTitle;

    // ---- what the hosts call
    // Whether the script lets the form end; when it does, its service ends.
    BOOL CanClose();
    // WM_ACTIVATE to the form window: wParam 1 for state 1, else 0.
    void SendActivate(int state);
    // A form script event a host asks for by name ("OnCopyData", "OnSize", "OnFloat",
    // "OnDock", "OnUiStateChanged", "OnSysCommand", case ignored): 0; a refused system
    // command stores -1 in result.
    LONG FireHostEvent(const Xe_WString& name, const Xe_VariantList* args, Xe_Variant& result);
    // After a box: focus back to the remembered window when it still lives, is shown
    // and enabled; a gone one gives the first component, else the form window.
    void RestoreFocus(HWND remembered);
    // Moves the window to (0, 0) with the parent's client size unless it is there.
    void FitToParent();
    // When the form's size is no longer that of before, its script hears OnSize with
    // the new size and the window state ("Maximize", "Minimize", "Restore").
    void FireSizeChange(const RECT& before);

    Xe_KestrovaWin32Form* GetKestrovaWnd() const;
    // The form's icon, description, window-state and open-type texts.
    const Xe_WString& GetIconText() const { return m_strIcon; }
    const Xe_WString& GetDescriptionText() const { return m_strDescription; }
    const Xe_WString& GetWindowState() const { return m_strMDIStatus; }
    void SetWindowState(const Xe_WString& state) { m_strMDIStatus = state; }
    void SetOpenType(const Xe_WString& type) { m_strOpenType = type; }
    const Xe_WString& GetFormURL() const { return m_strFormURL; }

    // ---- the form's own members, in their order
    // The value handed to the last accepted Close (a modal dialog returns it).
    Xe_Variant m_closeResult;
    // The modeless windows opened for this form (CWnd objects, not owned).
    Xe_PtrList m_popupWindows;
    // The control on which the form raises its events; may be null.
    CKestrovaXCtrl* m_pHostControl = nullptr;
    // The container that last asked the host for a window or raised a mouse event.
    Xe_Container* m_pSelectedContext = nullptr;
    Xe_WString m_strFormKind;
    // 1 while a close request is handled.
    int m_bClosing = 0;

private:
    // The message box of Alert and Confirm around the activate switch, the lock and
    // the focus; the answer of the box.
    int Box(const Xe_WString& text, UINT type, bool needsWindow);
    // A busy signal to the form window: sent on its own thread, handed over from a
    // worker; false when a worker's hand-over was given up.
    bool DeliverBusy(Xe_CommParam* job, int begin);
    // The right-button events with the point in the host control's coordinates.
    LONG RightButton(bool down, Xe_Component* component, UINT flags, POINT point);

    // The jobs whose begin a worker's hand-over could not bring to the window: it counts
    // as their end, so a later end is not passed on again.
    std::mutex m_lostLock;
    std::set<Xe_CommParam*> m_lostBegins;
};
