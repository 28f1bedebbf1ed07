// Xe_PlatformDialog: the window of the single-form edition for a form a script opens
// when the host leaves the request alone: a popup for Open, a modal dialog for
// Dialog. It embeds its own top form, styles and places itself from the request's
// open-style text, answers its form's platform requests (most go on to the form
// control that opened the first window of the chain), routes keys as the control
// does, opens further popups and dialogs for its form, and hands the form's close
// result back to a modal caller.
//
// A modal dialog lives on its opener's stack. A popup is allocated by its opener and
// deletes itself once its window is gone.
//
// The desktop program has a window class of the same name and loads this module, and
// its tests link both: this one lives in the module's namespace.
#pragma once

#include <xeport/mfc.h>

#include "hosts/KestrovaX/KestrovaXResource.h"
#include "hosts/KestrovaX/Xe_KestrovaForm.h"
#include "hosts/KestrovaX/Xe_KestrovaWin32Form.h"
#include "hosts/KestrovaX/Xe_PlatformDialogStyle.h"
#include "hosts/KestrovaX/Xe_PlatformEventOverrides.h"
#include "XeBaseLib/Xe_WString.h"

class CKestrovaXCtrl;
class Xe_Container;

namespace kestrovax {

class Xe_PlatformDialog : public CDialog,
                          public Xe_PlatformEventHandler,
                          public Xe_KestrovaDialogWindow {
public:
    // parent: the window placement centres over (null: the application's main window).
    explicit Xe_PlatformDialog(CWnd* parent = nullptr);
    ~Xe_PlatformDialog() override;

    int SetArgument(const Xe_WString& argument);
    int ParseOpenStyle(const Xe_WString& style);
    // A popup's window on template 130 under parent (the desktop when null).
    BOOL CreatePopup(HWND parent);
    INT_PTR DoModal() override;

    // The extra width and height of the window beyond its client area.
    SIZE FrameSize() const;
    int GetNoMove() const override { return m_style.noMove; }
    BOOL PreTranslateMessage(MSG* msg) override;

    // What the opener fills before the window is made.
    Xe_WString m_strArgument;
    Xe_WString m_strURL;
    Xe_KestrovaForm m_form;
    CKestrovaXCtrl* m_pOwner = nullptr;
    // Requested client size, -1 when not given; after placement the outer size.
    int m_nWidth = -1;
    int m_nHeight = -1;
    // Requested screen position, -1 when not given.
    int m_nLeft = -1;
    int m_nTop = -1;
    int m_bModal = 1;
    // The open-style options; its closeFlag is the close flag.
    Xe_PlatformDialogStyle m_style;
    Xe_WString m_strSpare;
    Xe_WString m_strSmallIcon;
    Xe_WString m_strMainIcon;
    // Centred again on every load when set at initialisation.
    int m_bTopUnset = 0;
    int m_bLeftUnset = 0;
    int m_bCapture = 0;
    // The container that asked for the window: the form's parent context.
    Xe_Container* m_pParentContext = nullptr;
    // The form whose lists a popup joined, which it leaves when its window goes.
    Xe_KestrovaForm* m_pOpenerForm = nullptr;

    // ---- Xe_PlatformEventHandler
    XE_PLATFORM_EVENT_HANDLER_OVERRIDES

    // The chain's shared steps for a window the owner's host left alone: a dialog
    // filled from the request (owner, parent context, geometry, close flag, style and
    // icon paths), made as a popup under parent (the desktop for a taskbar window),
    // its form in the opener's lists and its window in the opener's popup list, then
    // shown at once (a taskbar window of level -2 at the bottom of the Z order). The
    // popup, or null when it could not be made.
    static Xe_PlatformDialog* OpenPopup(CKestrovaXCtrl* owner, Xe_KestrovaForm* openerForm,
                                        CWnd* centreOver, HWND parent, Xe_Container* context,
                                        const Xe_WString& url, const Xe_WString& argument,
                                        int width, int height, const Xe_WString& style, int left,
                                        int top, const Xe_WString& mainIcon,
                                        const Xe_WString& smallIcon);
    // Fills a dialog as OpenPopup does, before its window is made.
    void Fill(CKestrovaXCtrl* owner, Xe_Container* context, const Xe_WString& url,
              const Xe_WString& argument, int width, int height, const Xe_WString& style, int left,
              int top, const Xe_WString& mainIcon, const Xe_WString& smallIcon);
    // The close flag a request's whole style text gives: 0 for "false" or "0".
    static int CloseFlagOf(const Xe_WString& style);
    // The lists a dialog's form joins while it is open: the opener form's container
    // list and the application's window and form lists; leaving also takes it off the
    // application's load list. Lists of objects already gone are left alone.
    static void JoinLists(Xe_Container* opener, Xe_PlatformGlobal* global, Xe_KestrovaForm* form);
    static void LeaveLists(Xe_Container* opener, Xe_PlatformGlobal* global, Xe_KestrovaForm* form);
    // The icon this dialog hands on to the windows it opens: the main one, else the small.
    const Xe_WString& IconPath() const {
        return m_strMainIcon.IsEmpty() ? m_strSmallIcon : m_strMainIcon;
    }

protected:
    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override;

private:
    void Place(int width, int height);
    void FitForm();
    void SetWindowTitle(const Xe_WString& title);
    void LeaveOpenerLists();
    Xe_PlatformGlobal* OwnersGlobal() const;
    // 1: handled; 0: go on with the default processing.
    BOOL OnSysCommand(WPARAM command);
    // The key routing's Enter and Escape rules; -1 when neither applies.
    int RouteReturnOrEscape(MSG* msg, bool locked);

    CWnd* m_pCentreOver = nullptr;
    // The window handle this object was made for, to tell after a nested loop whether
    // the window, and so the object, still lives.
    HWND m_hSaved = nullptr;
    // The icon loaded from a file for the window, the window's to show and ours to free.
    HICON m_hFileIcon = nullptr;
    // Set when the object is deleted while its opener still looks at it.
    bool* m_pGone = nullptr;
};

} // namespace kestrovax
