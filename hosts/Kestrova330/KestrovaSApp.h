// The desktop program's application object: from process start to a running main
// frame. It reads the command line, derives the instance name under which the
// per-instance settings, the single-instance rule and the activation message live,
// computes where the main frame opens, loads the optional resource document (icons
// and error messages), applies the single-instance rule, checks that a start
// document is known, and lets the framework create the document, the main frame
// and the view.
#pragma once

#include <xeport/mfcframe.h>

#include "XeHostFrame/XeHostStart.h"

// Opens a new document without showing its frame: the main frame shows itself
// once the platform has started.
class XeDocManager : public CDocManager {
public:
    void OnFileNew() override;
};

// Where the main frame opens: the position and size the start computes (no
// launching process hands them over here). A size of 9999 x 9999 opens it maximised.
struct XeStartupPlacement {
    DWORD dwX = 0, dwY = 0;
    DWORD dwXSize = 0, dwYSize = 0;
};

// The shared start steps are XeHostStart's; the program adds its placement, the
// single-instance rule and the start window's notice.
class CKestrovaSApp : public CWinApp, public XeHostStart {
public:
    CKestrovaSApp();
    ~CKestrovaSApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    BOOL GetStartupPlacement(DWORD& x, DWORD& y, DWORD& cx, DWORD& cy) const override {
        x = m_startup.dwX;
        y = m_startup.dwY;
        cx = m_startup.dwXSize;
        cy = m_startup.dwYSize;
        return cx != 0 && cy != 0;
    }

    // Steps of the start of the program's own.
    void InitWindowPlacement();
    // 1 go on, 0 another instance of the same name runs (it was asked forward).
    int CheckSingleInstance();
    // Tells the window named by the Key that the start was decided, once.
    void NotifyStartWindow();

    // The primary monitor's work area and bounds.
    static void GetMonitorAreas(RECT& work, RECT& monitor);

    XeStartupPlacement m_startup;

protected:
    DECLARE_MESSAGE_MAP()
    void OnAppAbout();

private:
    HANDLE m_hInstanceMutex = nullptr; // kept while the process runs
    BOOL m_bComStarted = FALSE;
};
