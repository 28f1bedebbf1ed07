// The About command: the application's own About form when its start document
// names one, else the built-in box.
#include <xeport/userinput.h>

#include "hosts/Kestrova330/KestrovaSApp.h"
#include "XeHostFrame/MainFrame.h"
#include "XeHostFrame/XeHostWindows.h"

void CKestrovaSApp::OnAppAbout() {
    CMainFrame* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    Xe_WString type, text;
    if (frame && frame->GetAboutSettings(type, text) && type.CompareNoCase(u"UserDefine") == 0) {
        Xe_WString url;
        int left = 0, top = 0;
        if (!XeAboutFormPlace(text, url, left, top)) return;
        Xe_PlatformDialog dialog(CWnd::FromHandle(::GetActiveWindow()));
        dialog.m_pFrame = frame;
        dialog.m_strStartXMLOption = m_strStartXML;
        dialog.m_strURL = url;
        dialog.m_nLeft = left;
        dialog.m_nTop = top;
        dialog.m_bModal = 1;
        dialog.DoModal();
        return;
    }
    CAboutDlg about;
    about.m_pFrame = frame;
    about.DoModal();
}
