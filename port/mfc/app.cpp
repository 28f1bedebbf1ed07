// The application object: its start and end, the message pump with idle
// processing, its documents and command line; the program's entry; message boxes
// of the application and the report of caught exceptions.
#include <cstring>

#include <xeport/display.h>
#include <xeport/msgbox.h>
#include <xeport/mfcdisp.h>
#include <xeport/mfcframe.h>
#include <xeport/resource.h>
#include <xeport/utf.h>

// Runs an application from entry to exit around one registered application object. AfxWinMain
// takes the object that the CWinApp constructor put into g_app, fills in its arguments, command
// line and module handle, then calls InitInstance and, if that succeeds, Run. Run alternates idle
// processing with PumpMessage until GetMessageW ends the loop, and ExitInstance gives the exit
// code. Document calls go on to a document manager made on first need. Message boxes and exception
// reports read the same g_app for caption, owner and string module, and have fallbacks for when it
// is null.
void XeSetAppThread(CWinThread* app);

namespace {

CWinApp* g_app = nullptr;

// Only windows with a permanent CWnd are kept. TRUE goes back for the skipped ones too, since
// FALSE would end the enumeration.
BOOL CALLBACK CollectPermanent(HWND h, LPARAM p) {
    if (CWnd::FromHandlePermanent(h)) ((std::vector<HWND>*)p)->push_back(h);
    return TRUE;
}

} // namespace

CWinApp* AfxGetApp() {
    return g_app;
}

// ---- CWinApp

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR appName) : m_strAppName(appName ? appName : u"") {
    // Points into the buffer of m_strAppName, so a later change of that string must set this
    // pointer again.
    m_pszAppName = m_strAppName.c_str();
    // The object constructed last is the one AfxGetApp returns. It has to exist before AfxWinMain
    // runs, for instance as a global.
    g_app = this;
    XeSetAppThread(this);
}

CWinApp::~CWinApp() {
    delete m_pDocManager;
    m_pDocManager = nullptr;
    // An object that is no longer the registered one must not clear the registration of its
    // successor.
    if (g_app == this) g_app = nullptr;
    XeSetAppThread(nullptr);
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return m_nExitCode;
}

void CWinApp::SetRegistryKey(LPCWSTR company) {
    m_strRegistryKey = company ? company : u"";
    // The assignment above may move the string's buffer, so the pointer is taken anew each time.
    m_pszRegistryKey = m_strRegistryKey.c_str();
}

void CWinApp::AddDocTemplate(CDocTemplate* tpl) {
    // The first template creates the manager. Until then OpenDocumentFile returns null, and
    // OnFileNew and OnFileOpen do nothing.
    if (!m_pDocManager) m_pDocManager = new CDocManager;
    m_pDocManager->AddDocTemplate(tpl);
}

CDocument* CWinApp::OpenDocumentFile(LPCWSTR path) {
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(path) : nullptr;
}

void CWinApp::OnFileNew() {
    if (m_pDocManager) m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen() {
    if (m_pDocManager) m_pDocManager->OnFileOpen();
}

BOOL CWinApp::DoPromptFileName(std::u16string& fileName, UINT titleId, DWORD flags, BOOL openDialog,
                               CDocTemplate* tpl) {
    // Asking for a file name works without any template, so the manager is created here as well.
    if (!m_pDocManager) m_pDocManager = new CDocManager;
    return m_pDocManager->DoPromptFileName(fileName, titleId, flags, openDialog, tpl);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    for (size_t i = 0; i < m_args.size(); ++i) {
        const std::u16string& a = m_args[i];
        const bool flag = !a.empty() && (a[0] == u'-' || a[0] == u'/');
        // The leading sign is cut off and the last argument is marked: "-Automation" and "a.txt"
        // become ("Automation", TRUE, FALSE) and ("a.txt", FALSE, TRUE).
        info.ParseParam(flag ? a.c_str() + 1 : a.c_str(), flag ? TRUE : FALSE, i + 1 == m_args.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // The command is routed first, so that a handler for ID_FILE_NEW takes precedence; the
        // direct call is the fallback.
        if (!OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr)) OnFileNew();
        break;
    case CCommandLineInfo::FileOpen:
        if (!OpenDocumentFile(info.m_strFileName.c_str())) return FALSE;
        break;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    default:
        break;
    }
    // Opening a document counts as success only if a main window exists by now. FileNothing has
    // returned before this test.
    return m_pMainWnd != nullptr && m_pMainWnd->m_hWnd != nullptr;
}

BOOL CWinApp::PumpMessage() {
    // GetMessageW gives 0 for WM_QUIT and -1 for an error, and both stop the loop. With WM_QUIT,
    // wParam is the code passed to PostQuitMessage.
    if (GetMessageW(&m_msgCur, nullptr, 0, 0) <= 0) {
        m_nExitCode = (int)m_msgCur.wParam;
        return FALSE;
    }
    // A posted kick of the idle processing is for the pump alone.
    if (m_msgCur.message != WM_KICKIDLE && !PreTranslateMessage(&m_msgCur)) {
        TranslateMessage(&m_msgCur);
        DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinApp::IsIdleMessage(const MSG* msg) {
    // Painting and the caret's timer come back by themselves: they are no reason
    // to run the idle updates again.
    return msg->message != WM_PAINT && msg->message != 0x0118 /* WM_SYSTIMER */;
}

int CWinApp::Run() {
    bool idle = true;
    m_nIdleCount = 0;
    for (;;) {
        MSG m;
        // While the queue is empty, OnIdle gets 0, 1, 2 and so on until it returns FALSE. After
        // that PumpMessage may block in GetMessageW without using the processor.
        while (idle && !PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE))
            if (!OnIdle(m_nIdleCount++)) idle = false;
        // The queue is drained completely before idle work is considered again.
        do {
            if (!PumpMessage()) return ExitInstance();
            // WM_KICKIDLE passes this test although it was not dispatched, so posting it is enough
            // to start a new idle round.
            if (IsIdleMessage(&m_msgCur)) {
                idle = true;
                m_nIdleCount = 0;
            }
        } while (PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinApp::OnIdle(LONG count) {
    // The updates run once per round, at count 0, even if an override keeps the round going by
    // returning TRUE.
    if (count > 0) return FALSE;
    CWnd* main = m_pMainWnd;
    if (main && main->m_hWnd && ::IsWindow(main->m_hWnd)) {
        // The handles are gathered before anything is sent, because a handler may destroy windows.
        // Those gone in the meantime are dropped by the IsWindow test in the loop.
        std::vector<HWND> tree{main->m_hWnd};
        EnumChildWindows(main->m_hWnd, CollectPermanent, (LPARAM)&tree);
        for (HWND h : tree)
            if (::IsWindow(h)) ::SendMessageW(h, WM_IDLEUPDATECMDUI, TRUE, 0);
    }
    return FALSE;
}

// ---- CCommandLineInfo

void CCommandLineInfo::ParseParam(LPCWSTR param, BOOL flag, BOOL) {
    if (!param) return;
    if (flag) {
        const std::u16string p = param;
        // Flags match in two spellings only: "Embedding" and "embedding" work, "EMBEDDING" does
        // not.
        if (p == u"Embedding" || p == u"embedding") {
            m_bRunEmbedded = TRUE;
            m_bShowSplash = FALSE;
        } else if (p == u"Automation" || p == u"automation") {
            m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
        } else if (p == u"Unregserver" || p == u"unregserver" || p == u"Unregister" ||
                   p == u"unregister") {
            m_nShellCommand = AppUnregister;
        } else if (p == u"Regserver" || p == u"regserver" || p == u"Register" || p == u"register") {
            m_nShellCommand = AppRegister;
        }
        // Unknown flags end here too, so a flag is never taken for a file name.
        return;
    }
    // The first plain argument becomes the file name; later ones are ignored.
    if (m_strFileName.empty()) {
        m_strFileName = param;
        // Only FileNew turns into FileOpen, so a register or unregister command given earlier
        // stays in force.
        if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
    }
}

// ---- the entry

std::u16string AfxJoinCommandLine(const std::vector<std::u16string>& args) {
    std::u16string line;
    for (const std::u16string& a : args) {
        std::u16string kept;
        // Quotes inside an argument are dropped, as the joined line has no escape for them. The
        // arguments [a b], [c"d] and an empty one give: "a b" cd "".
        for (char16_t c : a)
            if (c != u'"') kept += c;
        if (!line.empty()) line += u' ';
        if (kept.empty() || kept.find_first_of(u" '") != std::u16string::npos)
            line += u'"' + kept + u'"';
        else
            line += kept;
    }
    return line;
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    app->m_args.clear();
    // The program name in argv[0] is left out, so m_args holds arguments only.
    for (int i = 1; i < argc; ++i) app->m_args.push_back(xeport::Utf8ToUtf16(argv[i] ? argv[i] : ""));
    app->m_strCmdLine = AfxJoinCommandLine(app->m_args);
    app->m_lpCmdLine = app->m_strCmdLine.c_str();
    // A handle set earlier is kept. It must be there before InitInstance, since strings are loaded
    // from this module.
    if (!app->m_hInstance) app->m_hInstance = GetModuleHandleW(nullptr);
    int code;
    if (!app->InitInstance()) {
        // A failed start may leave a main window behind; it is destroyed before ExitInstance, and
        // the message loop is not entered.
        if (app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd)) app->m_pMainWnd->DestroyWindow();
        code = app->ExitInstance();
    } else {
        // Run calls ExitInstance itself, so either branch calls it once.
        code = app->Run();
    }
    // The display's own thread is let go while the libraries it draws with are still
    // there: the process's exit handlers tear them down in an order of their own.
    xeport::DisplayStop();
    return code;
}

// ---- message boxes and exceptions

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
    CWinApp* app = AfxGetApp();
    LPCWSTR caption = app && !app->m_strAppName.empty() ? app->m_pszAppName : u"Kestrova";
    HWND owner = ::GetActiveWindow();
    // With neither an active nor a main window the owner stays null and the box is unowned.
    if (!owner && app && app->m_pMainWnd) owner = app->m_pMainWnd->m_hWnd;
    return MessageBoxW(owner, text ? text : u"", caption, type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT) {
    const std::u16string text = xeport::FrameworkString(promptId);
    return AfxMessageBox(text.c_str(), type);
}

std::u16string xeport::FrameworkString(UINT id) {
    WCHAR text[1024] = {};
    CWinApp* app = AfxGetApp();
    const HINSTANCE module = app && app->m_hInstance ? app->m_hInstance : GetModuleHandleW(nullptr);
    // The module's own string resources come first, so an application can replace the built-in
    // texts below. An id found in neither gives an empty string.
    if (LoadStringW(module, id, text, 1024) > 0) return text;
    static const struct {
        UINT id;
        const char16_t* text;
    } kTexts[] = {
        {AFX_IDS_OPENFILE, u"Open"},
        {AFX_IDS_SAVEFILE, u"Save As"},
        {AFX_IDS_ALLFILTER, u"All Files (*.*)"},
        {AFX_IDS_UNTITLED, u"Untitled"},
        {AFX_IDS_SAVEFILECOPY, u"Save As"},
        {AFX_IDP_INVALID_FILENAME, u"Invalid filename."},
        {AFX_IDP_FAILED_TO_OPEN_DOC, u"Failed to open document."},
        {AFX_IDP_FAILED_TO_SAVE_DOC, u"Failed to save document."},
        {AFX_IDP_ASK_TO_SAVE, u"Save changes to %1?"},
        {AFX_IDP_FAILED_TO_CREATE_DOC, u"Failed to create empty document."},
    };
    for (const auto& t : kTexts)
        if (t.id == id) return t.text;
    return {};
}

BOOL CException::GetErrorMessage(LPWSTR text, UINT maxCount, UINT* helpContext) const {
    if (helpContext) *helpContext = 0;
    // The base has no text of its own, but it still terminates the buffer so that a caller can
    // read it.
    if (text && maxCount) text[0] = 0;
    return FALSE;
}

int CException::ReportError(UINT type, UINT) const {
    WCHAR text[1024] = {};
    // Both tests are needed: an override may return TRUE and yet leave the text empty.
    if (GetErrorMessage(text, 1024) && text[0]) return AfxMessageBox(text, type);
    return AfxMessageBox(u"No error message is available.", type);
}

BOOL COleDispatchException::GetErrorMessage(LPWSTR text, UINT maxCount, UINT* helpContext) const {
    // The help context is delivered even when no text buffer is given.
    if (helpContext) *helpContext = m_dwHelpContext;
    if (!text || !maxCount) return FALSE;
    // One place is kept for the terminator: with maxCount 4, "Error" becomes "Err". A shortened
    // text still counts as success.
    const size_t n = std::min<size_t>(m_strDescription.size(), maxCount - 1);
    std::memcpy(text, m_strDescription.data(), n * sizeof(WCHAR));
    text[n] = 0;
    return !m_strDescription.empty();
}
