// The control edition's module application object.
#include "hosts/KestrovaMX330/KestrovaMXApp.h"

#include <xeport/mfcocc.h>
#include <xeport/process.h>

namespace {
CKestrovaSApp* g_current = nullptr;
} // namespace

CKestrovaSApp::CKestrovaSApp() {
    g_current = this;
    XeHostApp::Register(this);
}

CKestrovaSApp::~CKestrovaSApp() {
    // The registration is taken back only while it still points here, so the end of an older
    // object leaves a newer one in place.
    if (XeHostApp::Get() == this) XeHostApp::Register(nullptr);
    if (g_current == this) g_current = nullptr;
}

CKestrovaSApp* CKestrovaSApp::Current() {
    return g_current;
}

BOOL CKestrovaSApp::InitInstance() {
    if (!COleControlModule::InitInstance()) return FALSE;
    AfxEnableControlContainer();
    if (!AfxSocketInit()) return FALSE;
    // SetErrorMode(0) answers the old mode, which the outer call restores with the one bit added.
    SetErrorMode(SetErrorMode(0) | SEM_NOGPFAULTERRORBOX);
    // A thread whose COM runs already keeps it as it is.
    m_bComStarted = SUCCEEDED(CoInitialize(nullptr));
    return TRUE;
}

int CKestrovaSApp::ExitInstance() {
    // CoUninitialize has to pair with each CoInitialize that succeeded, S_FALSE included; clearing
    // the flag keeps a second call from undoing COM twice.
    if (m_bComStarted) CoUninitialize();
    m_bComStarted = FALSE;
    return COleControlModule::ExitInstance();
}

BOOL CKestrovaSApp::StartFromControl() {
    m_hNotifyWnd = nullptr;
    m_strSiteName.Empty();
    ReadKeyAndInstance();
    m_strResourcePath.Empty();
    m_strResourcePath2.Empty();
    ReadResourcePaths();
    LoadResourceXML();
    return TRUE;
}
