// The desktop program's start.
#include "hosts/Kestrova330/KestrovaSApp.h"
#include "hosts/Kestrova330/EndRequests.h"

#include <algorithm>

#include <xeport/file.h>
#include <xeport/msgbox.h>
#include <xeport/processmsg.h>
#include <xeport/synch.h>
#include <xeport/sysparams.h>

#include "XeHostFrame/KestrovaSView.h"
#include "XeHostFrame/MainFrame.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XePlatformLib/Xe_SystemHelpers.h"

namespace {

constexpr UINT kStartDecided = 0x403;
constexpr UINT kDocTemplateId = 128;

bool IsMax(const Xe_WString& text) {
    return text.CompareNoCase(u"MAX") == 0;
}

} // namespace

void XeDocManager::OnFileNew() {
    if (CDocTemplate* t = GetDocTemplate(0)) t->OpenDocumentFile(nullptr, FALSE);
}

BEGIN_MESSAGE_MAP(CKestrovaSApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
END_MESSAGE_MAP()

CKestrovaSApp::CKestrovaSApp() : CWinApp(u"Kestrova330") {}

CKestrovaSApp::~CKestrovaSApp() {
    if (m_hInstanceMutex) CloseHandle(m_hInstanceMutex);
}

BOOL CKestrovaSApp::InitInstance() {
    // Files an update could not replace while they were in use go into place first.
    xeport::ApplyPendingMoves();
    if (!AfxSocketInit()) return FALSE;
    AfxEnableControlContainer();
    if (FAILED(OleInitialize(nullptr))) return FALSE;
    m_bComStarted = TRUE;
    SetRegistryKey(u"Pellmora");
    XeParseCommand::ParseCommandLine(m_lpCmdLine);
    m_startup = XeStartupPlacement();
    ReadKeyAndInstance();
    // No launching process hands a start-up size over here: the placement is
    // always computed.
    if (m_startup.dwXSize == 0 && m_startup.dwYSize == 0) InitWindowPlacement();
    ReadResourcePaths();
    LoadResourceXML();
    WM_INSTANCE_ACTIVATE = RegisterWindowMessageW(m_strInstanceName);
    if (!CheckSingleInstance()) {
        NotifyStartWindow();
        return FALSE;
    }
    NotifyStartWindow();
    if (m_strStartXML.IsEmpty()) {
        Xe_Variant stored;
        if (!GetRegistryValue(m_strKey, u"StartXML", stored) || stored.ToString().IsEmpty()) {
            MessageBoxW(GetActiveWindow(), u"Failed to find StartXML Information!", u"ERROR",
                        MB_OK);
            return FALSE;
        }
    }
    delete m_pDocManager;
    m_pDocManager = new XeDocManager;
    AddDocTemplate(new CSingleDocTemplate(kDocTemplateId, RUNTIME_CLASS(CKestrovaSDoc),
                                          RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CKestrovaSView)));
    CCommandLineInfo info;
    CWinApp::ParseCommandLine(info);
    info.m_nShellCommand = CCommandLineInfo::FileNew;
    info.m_strFileName.clear();
    if (!ProcessShellCommand(info)) return FALSE;
    m_pMainWnd->UpdateWindow();
    XeSetEndRequestFrame(m_pMainWnd->m_hWnd);
    return TRUE;
}

int CKestrovaSApp::ExitInstance() {
    XeSetEndRequestFrame(nullptr);
    // A program ended while its frame is still there (its start failed) lets the
    // frame's controls go while COM still runs.
    if (m_pMainWnd && ::IsWindow(m_pMainWnd->m_hWnd)) m_pMainWnd->DestroyWindow();
    if (m_bComStarted) OleUninitialize();
    m_bComStarted = FALSE;
    return CWinApp::ExitInstance();
}

void CKestrovaSApp::GetMonitorAreas(RECT& work, RECT& monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTONEAREST), &info)) {
        work = info.rcWork;
        monitor = info.rcMonitor;
        return;
    }
    // No monitor: the screen's size stands for both.
    work = monitor = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void CKestrovaSApp::InitWindowPlacement() {
    // A stored width or height: "MAX" as it stands, else its number.
    auto stored = [&](const WCHAR* name, const WCHAR* fallback) {
        Xe_Variant v;
        if (!GetRegistryValue(m_strInstanceName, name, v)) return Xe_WString(fallback);
        const Xe_WString text = v.ToString();
        return IsMax(text) ? Xe_WString(u"MAX") : Xe_WString::FromInteger(XeWtoi(text));
    };
    const Xe_WString widthText = !m_strWidth.IsEmpty() ? m_strWidth : stored(u"Width", u"1024");
    const Xe_WString heightText = !m_strHeight.IsEmpty() ? m_strHeight : stored(u"Height", u"768");
    const Xe_WString leftText = !m_strLeft.IsEmpty() ? m_strLeft : stored(u"Left", u"-1");
    const Xe_WString topText = !m_strTop.IsEmpty() ? m_strTop : stored(u"Top", u"-1");
    const bool max = IsMax(widthText) || IsMax(heightText);
    const int w = max ? -1 : XeWtoi(widthText), h = max ? -1 : XeWtoi(heightText);
    int left = XeWtoi(leftText), top = XeWtoi(topText);
    RECT work{}, monitor{};
    GetMonitorAreas(work, monitor);
    const int workW = std::max(0, (int)work.right - (int)work.left);
    const int workH = std::max(0, (int)work.bottom - (int)work.top);
    int width = 0, height = 0;
    bool maximised = false;
    if (w < 0 || h < 0) {
        if (monitor.right == work.right || max) {
            width = height = 9999;
            maximised = true;
        } else {
            width = workW;
            height = workH;
        }
    } else if (w > 0 && h > 0) {
        int dx = 0, dy = 0;
        GetCurrentClientAreaAdjust(1, 1, 1, &dx, &dy, nullptr);
        // Values from outside (the command line, the registry) may be anything an
        // integer holds: a frame is at most the screen it opens on, so that its edges
        // stay within what a rectangle holds.
        const int screenW = std::max(workW, (int)monitor.right - (int)monitor.left);
        const int screenH = std::max(workH, (int)monitor.bottom - (int)monitor.top);
        width = (int)std::clamp<long long>((long long)w + dx - 12, 0, screenW);
        height = (int)std::clamp<long long>((long long)h + dy - 69, 0, screenH);
    }
    if (left == -1 && width) left = workW > width ? (workW - width) / 2 : 0;
    if (top == -1 && height) top = workH > height ? (workH - height) / 2 : 0;
    // A frame placed past the work area comes back to its edge.
    if (left > 0) left = std::min(left, std::max(0, workW - (maximised ? 0 : width)));
    if (top > 0) top = std::min(top, std::max(0, workH - (maximised ? 0 : height)));
    if (left >= 0 && top >= 0) {
        m_startup.dwX = (DWORD)left;
        m_startup.dwY = (DWORD)top;
    }
    m_startup.dwXSize = (DWORD)width;
    m_startup.dwYSize = (DWORD)height;
}

int CKestrovaSApp::CheckSingleInstance() {
    Xe_WString onlyOne;
    GetRegistryString(HKEY_CURRENT_USER, m_strInstanceName, u"OnlyOne", onlyOne);
    if (onlyOne.CompareNoCase(u"true") != 0) return 1;
    if (m_hInstanceMutex) CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = CreateMutexW(nullptr, TRUE, m_strInstanceName);
    const DWORD error = GetLastError();
    if (m_hInstanceMutex) ReleaseMutex(m_hInstanceMutex);
    if (error != ERROR_ALREADY_EXISTS) return 1;
    DWORD recipients = BSM_APPLICATIONS;
    BroadcastSystemMessageW(BSF_POSTMESSAGE | BSF_IGNORECURRENTTASK, &recipients,
                            WM_INSTANCE_ACTIVATE, 0, 0);
    return 0;
}

void CKestrovaSApp::NotifyStartWindow() {
    HWND target = m_hNotifyWnd;
    m_hNotifyWnd = nullptr;
    if (!target) return;
    // The launcher's window is of another process: it takes the message only when
    // it exposed itself for it.
    if (IsWindow(target)) {
        SendMessageW(target, kStartDecided, 1, 0);
        return;
    }
    LRESULT answer = 0;
    xeport::SendToProcessWindow((DWORD)(UINT_PTR)target, kStartDecided, 1, 0, 0, &answer);
}
