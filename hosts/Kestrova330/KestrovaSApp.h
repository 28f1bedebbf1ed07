// The desktop program's application object: from process start to a running main
// frame. It reads the command line, derives the instance name under which the
// per-instance settings, the single-instance rule and the activation message live,
// computes where the main frame opens, loads the optional resource document (icons
// and error messages), applies the single-instance rule, checks that a start
// document is known, and lets the framework create the document, the main frame
// and the view.
#pragma once

#include <xeport/mfcframe.h>
#include <xeport/registry.h>

#include "XeHostFrame/XeHostApp.h"
#include "XeHostFrame/XeParseCommand.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XePlatformLib/Xe_PathMacro.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

// The settings root of the runtime under HKEY_CURRENT_USER.
#define KESTROVA330_SETTINGS_KEY u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\"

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

class CKestrovaSApp : public CWinApp, public XeParseCommand, public XeHostApp {
public:
    CKestrovaSApp();
    ~CKestrovaSApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    const XeParseCommand& GetCommand() const override { return *this; }
    const Xe_Dataset& GetMessageTable() const override { return m_messageTable; }
    BOOL GetStartupPlacement(DWORD& x, DWORD& y, DWORD& cx, DWORD& cy) const override {
        x = m_startup.dwX;
        y = m_startup.dwY;
        cx = m_startup.dwXSize;
        cy = m_startup.dwYSize;
        return cx != 0 && cy != 0;
    }

    // Steps of the start, in their order.
    // The Key's notify window ("key;window"), "Demo" for no Key, the instance name.
    void ReadKeyAndInstance();
    void InitWindowPlacement();
    void ReadResourcePaths();
    void LoadResourceXML();
    // 1 go on, 0 another instance of the same name runs (it was asked forward).
    int CheckSingleInstance();
    // Tells the window named by the Key that the start was decided, once.
    void NotifyStartWindow();

    void InitFolders();
    // A leading alias of the path resolved in place over the folders.
    void ExpandPathAlias(Xe_WString& path);
    // A text value of the settings root followed by subKey; 1 when found, else 0
    // with the text empty.
    static int GetRegistryString(HKEY root, const WCHAR* subKey, const WCHAR* name,
                                 Xe_WString& text);
    // A typed value under HKEY_CURRENT_USER; 1 when found.
    static int GetRegistryValue(const WCHAR* subKey, const WCHAR* name, Xe_Variant& value);
    // The primary monitor's work area and bounds.
    static void GetMonitorAreas(RECT& work, RECT& monitor);
    // The site name of a Base64 site key: its bytes read as UTF-16LE text.
    static Xe_WString DecodeSiteKey(const Xe_WString& siteKey);

    XeStartupPlacement m_startup;
    Xe_Dataset m_messageTable;
    Xe_PathMacroBases m_folders; // system, program, program files, maker, Windows, component
    Xe_WString m_strSiteName;
    Xe_WString m_strResourcePath;
    Xe_WString m_strResourcePath2;
    HWND m_hNotifyWnd = nullptr;
    Xe_WString m_strInstanceName;

protected:
    DECLARE_MESSAGE_MAP()
    void OnAppAbout();

private:
    HANDLE m_hInstanceMutex = nullptr; // kept while the process runs
    BOOL m_bComStarted = FALSE;
};
