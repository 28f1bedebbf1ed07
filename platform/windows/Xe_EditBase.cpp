// The edit window's outside shape: class registration, construction, the two
// creation forms and their records.
#include <xeport/locale.h>
#include <xeport/userinput.h>
#include <xeport/wingdi.h>

#include <cstdlib>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_EditBase.h"
#include "platform/windows/Xe_EditShared.h"

// Registers the edit window class, ties each C++ edit object to its entries in two shared record
// lists, and creates the window itself. The constructor adds a draw-run record and the first
// CreateEx form a right-to-left record; one mutex guards both lists, and the destructor takes out
// the entries that bear this object's address. Of the creation forms here, the Create that takes a
// class name registers the window class first; the others need InitXe_EditBase to have run.
const WCHAR* const Xe_EditBase::s_strClassName = u"EditPell";

thread_local DWORD Xe_EditBase::s_SavedImeConversion = 0;
thread_local DWORD Xe_EditBase::s_SavedImeSentence = 0;
thread_local int Xe_EditBase::s_HanjaConvSet = 0;

namespace {

// The language id of the process LCID, as LOCALE_ILANGUAGE gives it (hexadecimal).
LANGID ProcessLangId() {
    WCHAR text[16] = {0};
    if (GetLocaleInfoW(XeGetLCID(), LOCALE_ILANGUAGE, text, 16) <= 0) return 0;
    unsigned v = 0;
    for (int i = 0; text[i]; ++i) {
        const WCHAR c = text[i];
        const int d = c >= u'0' && c <= u'9'   ? c - u'0'
                      : c >= u'a' && c <= u'f' ? c - u'a' + 10
                      : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                               : -1;
        if (d < 0) break;
        // For "0409" the value goes 0, 4, 0x40, 0x409. A character that is no hexadecimal digit
        // ends the number and keeps what was read so far.
        v = v * 16 + (unsigned)d;
    }
    return (LANGID)v;
}

} // namespace

Xe_EditBase::Xe_EditBase() : m_pMeter(new Xe_EditMeter) {
    m_VScreen.m_pWnd = this;
    m_LangId = ProcessLangId();
    auto* runs = new XE_EDIT_DRAWRUNS;
    runs->wnd = this;
    std::lock_guard<std::mutex> g(XeEditRecordsLock());
    s_DrawRuns.Add(runs);
}

Xe_EditBase::~Xe_EditBase() {
    {
        // The lock ends with this block, before DestroyWindow: a message handler that looks up a
        // record takes the same mutex, which is not recursive.
        std::lock_guard<std::mutex> g(XeEditRecordsLock());
        // Walking backwards keeps the indexes still to be visited valid after a Delete. The loop
        // goes on past a match because each call of the first CreateEx adds a record.
        for (int i = s_RtlInfos.Count() - 1; i >= 0; --i) {
            auto* r = static_cast<XE_EDIT_RTLINFO*>(s_RtlInfos.Items(i));
            if (r && r->wnd == this) {
                XeEditFreeItems(r);
                delete r;
                s_RtlInfos.Delete(i, 1);
            }
        }
        for (int i = s_DrawRuns.Count() - 1; i >= 0; --i) {
            auto* r = static_cast<XE_EDIT_DRAWRUNS*>(s_DrawRuns.Items(i));
            if (r && r->wnd == this) {
                delete r;
                s_DrawRuns.Delete(i, 1);
            }
        }
    }
    // The window goes while this object is still an edit window.
    if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this) DestroyWindow();
    // The meter outlives the window, so it is still there while the window's last messages are
    // handled.
    delete m_pMeter;
    m_pMeter = nullptr;
}

int Xe_EditBase::InitXe_EditBase() {
    WNDCLASSEXW have{};
    have.cbSize = sizeof have;
    if (GetClassInfoExW(nullptr, s_strClassName, &have)) return 1;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = XeFrameWndProc;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    wc.lpszClassName = s_strClassName;
    if (RegisterClassExW(&wc)) return 1;
    // Another user-interface thread may have registered it since the look above.
    return GetClassInfoExW(nullptr, s_strClassName, &have) ? 1 : 0;
}

BOOL Xe_EditBase::CreateEx(DWORD exStyle, LPCWSTR windowName, DWORD style, const RECT& rect,
                           CWnd* parent, UINT id, LPVOID param) {
    auto* r = new XE_EDIT_RTLINFO;
    r->wnd = this;
    r->rtl = (exStyle & WS_EX_LAYOUTRTL) ? 1 : 0;
    {
        std::lock_guard<std::mutex> g(XeEditRecordsLock());
        // The record is in the list before the window exists, so messages sent during creation
        // already find it.
        s_RtlInfos.Add(r);
    }
    // The corners become a size: left 10 and right 110 give a width of 100. For a child window the
    // menu argument carries the control id.
    return CWnd::CreateEx(exStyle, s_strClassName, windowName, style, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top,
                          parent ? parent->m_hWnd : nullptr, (HMENU)(UINT_PTR)id, param);
}

BOOL Xe_EditBase::CreateEx(DWORD exStyle, LPCWSTR windowName, DWORD style, int x, int y, int width,
                           int height, HWND parent, HMENU menu, LPVOID param) {
    return CWnd::CreateEx(exStyle, s_strClassName, windowName, style, x, y, width, height, parent,
                          menu, param);
}

BOOL Xe_EditBase::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(WS_EX_CLIENTEDGE, u"", style, rect, parent, id);
}

BOOL Xe_EditBase::Create(LPCWSTR, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                         UINT id, LPVOID param) {
    // The class name passed in is ignored; the window is made with s_strClassName, which must be
    // registered by now.
    if (!InitXe_EditBase()) return FALSE;
    return CWnd::CreateEx(0, s_strClassName, windowName, style, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top,
                          parent ? parent->m_hWnd : nullptr, (HMENU)(UINT_PTR)id, param);
}

void Xe_EditBase::OnOwnerDraw(HDC) {}
