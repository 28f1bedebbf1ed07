// The built-in About box: a logo, the version, lines of text and links that may
// scroll, and the maker's link, all taken from the application's start document
// when the program runs one.
#include <xeport/icon.h>
#include <xeport/resource.h>
#include <xeport/sysparams.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include "XeHostFrame/MainFrame.h"
#include "XePlatformLib/Xe_DrawHelpers.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeHostFrame/XeHostWindows.h"

namespace {

constexpr UINT kAboutTemplate = 100;
constexpr int kLinkLabel = 1008, kLines = 1011, kVersion = 1013;
constexpr COLORREF kLogoTransparent = 0x808000;

// Other texts count as false, the empty one too, so a missing AboutScroll attribute turns
// scrolling off.
bool OnlyTrueOrOne(const std::u16string& text) {
    const Xe_WString t(text.c_str());
    return t.CompareNoCase(u"TRUE") == 0 || t.CompareNoCase(u"1") == 0;
}

} // namespace

// OnInitDialog fills the controls and picks the logo, OnPaint draws it, and OnDestroy hands a
// borrowed picture back. The logo handle has two kinds of owner: with m_bOwnLogo set the
// destructor deletes it, otherwise it belongs to m_picture and must not be used after that is
// given back.
BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_WM_PAINT()
ON_WM_DESTROY()
// The version label is a plain text; a click on it does nothing.
XE_MSG_ROW(WM_COMMAND, 0, kVersion, kVersion, return 1;)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg()
    : CDialog(kAboutTemplate),
      m_strDefaultText(u"\n\nKestrova 3.3U\nVersion 3.3"),
      m_strWebAddress(u"https://www.pellmora.com/") {}

CAboutDlg::~CAboutDlg() {
    if (m_bOwnLogo && m_hLogo) ::DeleteObject(m_hLogo);
}

void CAboutDlg::DoDataExchange() {
    m_version.SubclassDlgItem(kVersion, this);
    m_lines.SubclassDlgItem(kLines, this);
    m_link.SubclassDlgItem(kLinkLabel, this);
}

BOOL CAboutDlg::OnInitDialog() {
    // The controls are attached before anything is written to them, because SetLink, AddLines and
    // the version text go through these members.
    DoDataExchange();
    const BOOL focus = CDialog::OnInitDialog();
    m_link.SetLink(m_strWebAddress);
    // Without a main frame there are no settings to read, and the built-in logo and text are
    // shown.
    if (!m_pFrame) m_pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (m_pFrame) {
        ReadSettings();
    } else {
        m_hLogo = ::LoadBitmapW(nullptr, u"IDB_LOGO");
        m_bOwnLogo = 1;
        AddLines(m_strDefaultText);
    }
    return focus;
}

void CAboutDlg::ReadSettings() {
    CMainFrame& frame = *m_pFrame;
    const WCHAR* start = frame.m_strStartXML;
    if (!start) start = u"";
    CXeAxDomDriver group;
    try {
        // A failed call leaves the group empty. The attr helper then answers with empty texts, so
        // the defaults below apply and the dialog still opens.
        group.AttachDispatch(frame.m_appControl.GetConnectionGroupInfo(start));
    } catch (const COleDispatchException&) {
    }
    auto attr = [&](const WCHAR* name) -> std::u16string {
        if (!group.m_lpDispatch) return {};
        try {
            return group.GetNamedAttribute(name);
        } catch (const COleDispatchException&) {
            return {};
        }
    };
    m_lines.m_bNoScroll = OnlyTrueOrOne(attr(u"AboutScroll")) ? 0 : 1;
    const std::u16string lines = attr(u"AboutString");
    AddLines(lines.empty() ? (const WCHAR*)m_strDefaultText : lines.c_str());

    const std::u16string image = attr(u"AboutImage");
    if (image.empty()) {
        m_hLogo = ::LoadBitmapW(nullptr, u"IDB_LOGO");
        m_bOwnLogo = 1;
    } else {
        // The attribute has the form image|x|y: "logo|20|10" takes the picture "logo" and paints
        // it at 20, 10. Missing numbers leave the position as it was.
        Xe_WStrList parts;
        parts.Parse(image.c_str(), u"|", '\\', 0, 0, 0, 1, 0);
        if (parts.Count() > 0) {
            // The picture stays the application's: it is handed back only when the
            // dialog that paints its bitmap goes.
            m_picture = TakePicture(parts[0]);
            try {
                // The handle lives inside the picture object, so m_picture has to be held as long
                // as OnPaint may draw it.
                if (m_picture.m_lpDispatch) m_hLogo = m_picture.GetHandle();
            } catch (const COleDispatchException&) {
                m_hLogo = nullptr;
            }
        }
        if (parts.Count() > 1) m_nLogoX = parts[1].ToInteger();
        if (parts.Count() > 2) m_nLogoY = parts[2].ToInteger();
    }
    const std::u16string version = u"Ver " + attr(u"Version");
    m_version.SetWindowText(version.c_str());
}

void CAboutDlg::AddLines(const WCHAR* text) {
    Xe_WStrList lines;
    lines.Parse(text ? text : u"", u"\n", '\\', 0, 0, 0, 1, 0);
    for (int i = 0; i < lines.Count(); ++i) {
        // Lines are split at line feeds first, then each at "|" into up to three fields. "A|B"
        // passes A, B and null for the third.
        Xe_WStrList parts;
        parts.Parse(lines[i], u"|", '\\', 0, 1, 1, 1, 0);
        const int n = parts.Count();
        m_lines.AddLine(n > 0 ? (const WCHAR*)parts[0] : u"", n > 1 ? (const WCHAR*)parts[1] : nullptr,
                        n > 2 ? (const WCHAR*)parts[2] : nullptr);
    }
}

void CAboutDlg::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    ::SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, ::GetSysColor(COLOR_MENU));
    if (m_hLogo) DrawTransparentBitmap(dc, m_hLogo, m_nLogoX, m_nLogoY, kLogoTransparent, 0, 0, 0, 0);
    ::EndPaint(m_hWnd, &ps);
}

CXePictureDriver CAboutDlg::TakePicture(const WCHAR* imageId) {
    if (!m_pFrame) return CXePictureDriver();
    const WCHAR* start = m_pFrame->m_strStartXML;
    // A picture taken here has to go back through GivePictureBack, which names the same start
    // document. A failure gives an empty driver, and the dialog then has no logo.
    try {
        return m_pFrame->m_appControl.CreateBitmap(start ? start : u"", imageId);
    } catch (const COleDispatchException&) {
        return CXePictureDriver();
    }
}

void CAboutDlg::GivePictureBack(LPDISPATCH picture) {
    if (!m_pFrame) return;
    const WCHAR* start = m_pFrame->m_strStartXML;
    try {
        m_pFrame->m_appControl.DestroyBitmap(start ? start : u"", picture);
    } catch (const COleDispatchException&) {
    }
}

void CAboutDlg::OnDestroy() {
    if (m_picture.m_lpDispatch) {
        GivePictureBack(m_picture.m_lpDispatch);
        // The picture's bitmap is no longer this dialog's to draw once the picture is given back.
        // The reference is released after that, because the call above still needs the object.
        if (!m_bOwnLogo) m_hLogo = nullptr;
    }
    m_picture.ReleaseDispatch();
    Default();
}

bool XeAboutFormPlace(const WCHAR* text, Xe_WString& url, int& left, int& top) {
    Xe_WStrList parts;
    // "form|10|20" gives the address "form", left 10 and top 20; missing numbers become 0. When
    // nothing is parsed the answer is false and the outputs stay untouched.
    parts.Parse(text ? text : u"", u"|", '\\', 0, 1, 1, 1, 0);
    if (parts.Count() == 0) return false;
    url = parts[0];
    left = parts.Count() > 1 ? parts[1].ToInteger() : 0;
    top = parts.Count() > 2 ? parts[2].ToInteger() : 0;
    return true;
}

int CMainFrame::GetAboutSettings(Xe_WString& type, Xe_WString& text) const {
    // Both settings are needed; if one is empty the answer is 0 and the outputs are not written.
    if (m_strAboutDlgType.IsEmpty() || m_strAboutString.IsEmpty()) return 0;
    type = m_strAboutDlgType;
    text = m_strAboutString;
    return 1;
}
