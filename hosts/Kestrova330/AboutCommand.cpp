// The About command: the application's own About form when its start document
// names one, else the built-in box.
#include <xeport/userinput.h>

#include "KestrovaSApp.h"
#include "MainFrame.h"
#include "Xe_StrList.h"
#include "XeHostWindows.h"

void CKestrovaSApp::OnAppAbout() {
    CMainFrame* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    Xe_WString type, text;
    if (frame && frame->GetAboutSettings(type, text) && type.CompareNoCase(u"UserDefine") == 0) {
        Xe_WStrList parts;
        parts.Parse(text, u"|", '\\', 0, 1, 1, 1, 0);
        if (parts.Count() == 0) return;
        Xe_PlatformDialog dialog(CWnd::FromHandle(::GetActiveWindow()));
        dialog.m_pFrame = frame;
        dialog.m_strStartXMLOption = m_strStartXML;
        dialog.m_strURL = parts[0];
        dialog.m_nLeft = parts.Count() > 1 ? parts[1].ToInteger() : 0;
        dialog.m_nTop = parts.Count() > 2 ? parts[2].ToInteger() : 0;
        dialog.m_bModal = 1;
        dialog.DoModal();
        return;
    }
    CAboutDlg about;
    about.m_pFrame = frame;
    about.DoModal();
}
