// The module application object of the multi-window control edition: the desktop
// program's application class built as a control module. It is never started from a
// process command line: a control's DoRun writes its start properties into the
// command-line fields and runs StartFromControl, the part of the desktop start the
// control edition needs (the Key and its notify window, the instance name, the start
// image and resource settings, the resource document). One object per module, shared
// by every control of the module; the host frame classes of the module find it as
// their application (XeHostApp::Get), whatever program loaded the module.
#pragma once

#include <xeport/mfcctl.h>

#include "XeHostFrame/XeHostStart.h"
#include "XeUxTheme/Xe_UxTheme.h"

class CKestrovaSApp : public COleControlModule, public XeHostStart {
public:
    CKestrovaSApp();
    ~CKestrovaSApp() override;

    // The module's start: control containment, the socket library (FALSE when it
    // cannot start: the module is not usable), no system fault boxes, COM on the
    // thread. Its end lets COM go.
    BOOL InitInstance() override;
    int ExitInstance() override;

    // The start of the fields a control wrote; always TRUE. Each call starts over:
    // the notify window and the resource paths of an earlier call do not stay.
    BOOL StartFromControl();

    // The notify window as the number the Key named, 0 for none.
    LONG GetNotifyWindow() const { return (LONG)(INT_PTR)m_hNotifyWnd; }

    // The module's object (the one made last), null before it is made.
    static CKestrovaSApp* Current();

    // The module's theme object, for whether a visual theme draws the captions.
    Xe_UxTheme m_theme;

private:
    BOOL m_bComStarted = FALSE;
};
