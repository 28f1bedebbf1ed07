// The module object of the single-form control module: what the module does when
// it is loaded (search path, sockets, screen, device name, the crash hook), the
// one-time set-up of the first control window (pending file renames, per-user
// defaults, the platform manager), the list of live form controls, and the
// shutdown of the platform manager when the module is unloaded.
#pragma once

#include <xeport/hooks.h>
#include <xeport/mfcctl.h>

#include "XeBaseLib/Xe_PtrList.h"
#include "XeBaseLib/Xe_WString.h"

// The crash hook of the module: a fault of the process starts the reporter program
// beside the module, which writes and shows the report. Removed with its owner.
class CExceptionHandler {
public:
    CExceptionHandler() = default;
    virtual ~CExceptionHandler();
    CExceptionHandler(const CExceptionHandler&) = delete;
    CExceptionHandler& operator=(const CExceptionHandler&) = delete;
    // The reporter at that absolute path; FALSE when the hook cannot be set.
    BOOL Install(const Xe_WString& reporter);
    void Remove();
    BOOL IsInstalled() const { return m_bInstalled; }

private:
    BOOL m_bInstalled = FALSE;
};

class CKestrovaXApp : public COleControlModule {
public:
    CKestrovaXApp();
    ~CKestrovaXApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // The first control window of the process runs it; later calls do nothing.
    void InitModuleOnce();
    BOOL IsModuleSetUp() const { return m_bSetUp; }
    // The module's main-window object goes over the topmost child of the window
    // and becomes the module's main window.
    void AttachMainWindow(HWND window);
    void DetachMainWindow();

    // The pieces of the one-time set-up.
    void ApplyRenameLists();
    void InitSettingsDefaults();

    // The module object of this module (the last one made).
    static CKestrovaXApp* Current();
    // The runtime's folder of the user: the local application data folder +
    // "Pellmora/Kestrova330U" (no trailing "/").
    static Xe_WString ApplicationFolder();
    // The folder of the module's file, with its trailing "/".
    Xe_WString ModuleFolder() const;

    CExceptionHandler m_exceptionHandler;
    int m_nScreenHeight = 0;
    int m_nScreenWidth = 0;
    Xe_WString m_strDeviceName;
    // The Key of the form control that started last.
    Xe_WString m_strKey;
    // The live form controls, not owned.
    Xe_PtrList m_lsControls;
    // The form controls' windows that exist, and the message hook of the thread of
    // the first of them, which goes with the last.
    int m_nControlWindows = 0;
    HHOOK m_hMessageHook = nullptr;

private:
    BOOL m_bSetUp = FALSE;
    CWnd m_mainWindow;
};

// The reporter program beside the module.
#define KESTROVA_CRASH_REPORTER u"KestrovaCrashReport"
