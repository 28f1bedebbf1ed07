// The About command and the built-in About box on the program's own resources: the
// box without a start document, the application's own About form, and the box's
// lines made from the about text.
#include <xeport/dialog.h>
#include <xeport/msgbox.h>
#include <xeport/sysparams.h>
#include <xeport/userframe.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "hosts/Kestrova330/KestrovaSApp.h"
#include "XeHostFrame/MainFrame.h"
#include "XeHostFrame/XeHostWindows.h"

namespace {

std::u16string WindowText(HWND hwnd) {
    WCHAR text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

// Runs check on each modal dialog as it opens, then ends it.
struct ModalWatch {
    explicit ModalWatch(std::function<void(HWND)> check) : m_check(std::move(check)) {
        m_previous = xeport::SetDialogBoxService(&ModalWatch::Seen, this, &m_context);
    }
    ~ModalWatch() { xeport::SetDialogBoxService(m_previous, m_context); }
    static void Seen(void* self, HWND dialog) {
        auto* me = static_cast<ModalWatch*>(self);
        ++me->seen;
        me->m_check(dialog);
        EndDialog(dialog, IDOK);
    }
    int seen = 0;

private:
    std::function<void(HWND)> m_check;
    xeport::DialogBoxService m_previous = nullptr;
    void* m_context = nullptr;
};

std::u16string Line(const CScrollHotStatic& lines, int i) {
    const WCHAR* t = lines.GetLine(i).m_strText;
    return t ? t : u"";
}

} // namespace

TEST(AboutBox, WithoutAStartDocumentItShowsTheBuiltInTextLogoAndVersion) {
    CAboutDlg about;
    ModalWatch watch([&](HWND dialog) {
        EXPECT_EQ(CWnd::FromHandlePermanent(dialog), &about);
        EXPECT_EQ(WindowText(dialog), u"About Kestrova");
        EXPECT_EQ(about.m_bOwnLogo, 1);
        EXPECT_NE(about.m_hLogo, nullptr);
        ASSERT_EQ(about.m_lines.GetLineCount(), 4);
        EXPECT_EQ(Line(about.m_lines, 0), u"");
        EXPECT_EQ(Line(about.m_lines, 1), u"");
        EXPECT_NE(Line(about.m_lines, 2), u"");
        EXPECT_EQ(about.m_lines.m_bNoScroll, 1);
        EXPECT_EQ(WindowText(about.m_version.m_hWnd), u"ver 3.3");
        EXPECT_EQ(about.m_link.m_strLink, about.m_strWebAddress);
        EXPECT_EQ(about.m_lines.m_hWnd, GetDlgItem(dialog, 1011));
        // The logo at (15, 35), its teal left out: the corner of the picture shows the
        // dialog beneath, its middle the picture.
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        HDC dc = GetDC(dialog);
        EXPECT_NE(GetPixel(dc, 15, 35), (COLORREF)0x808000);
        EXPECT_EQ(GetPixel(dc, 15, 35), GetPixel(dc, 14, 34));
        EXPECT_EQ(GetPixel(dc, 15 + 40, 35 + 24), RGB(30, 80, 160));
        ReleaseDC(dialog, dc);
    });
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(watch.seen, 1);
}

TEST(AboutBox, TheAboutTextGivesOneLinePerLineFeedAsTextLinkAndIndent) {
    CAboutDlg about;
    about.AddLines(u"plain\n"
                   u"site|https://x\n"
                   u"\n"
                   u"moved|mailto:a@b|24|ignored\n"
                   u"\"a|b\"|file:///c");
    const CScrollHotStatic& lines = about.m_lines;
    ASSERT_EQ(lines.GetLineCount(), 5);
    struct Row {
        const char16_t* text;
        const char16_t* link;
        int indent;
    };
    const Row rows[] = {
        {u"plain", u"", 0}, {u"site", u"https://x", 0}, {u"", u"", 0},
        {u"moved", u"mailto:a@b", 24}, {u"a|b", u"file:///c", 0},
    };
    for (int i = 0; i < 5; ++i) {
        const Xe_StaticItem& line = lines.GetLine(i);
        EXPECT_EQ(line.m_strText, Xe_WString(rows[i].text)) << i;
        EXPECT_EQ(line.m_strLink, Xe_WString(rows[i].link)) << i;
        EXPECT_EQ(line.m_nIndent, rows[i].indent) << i;
        EXPECT_EQ(line.m_nFlags, 0) << i;
    }
}

// The command as the program's message map runs it, with a main frame that holds
// the About settings of the start document.
struct AboutCommand : testing::Test {
    void SetUp() override { app.m_pMainWnd = &frame; }
    void TearDown() override { app.m_pMainWnd = nullptr; }
    void Run() { app.OnCmdMsg(ID_APP_ABOUT, CN_COMMAND, nullptr, nullptr); }
    CKestrovaSApp app;
    CMainFrame frame;
};

TEST_F(AboutCommand, TheApplicationsOwnFormOpensInAModalPlatformDialog) {
    frame.m_strAboutDlgType = u"userdefine";
    frame.m_strAboutString = u"app::about.xml";
    app.m_strStartXML = u"http://h/start.xml";
    xeport::MessageBoxScript boxes;
    ModalWatch watch([&](HWND dialog) {
        auto* platform = dynamic_cast<Xe_PlatformDialog*>(CWnd::FromHandlePermanent(dialog));
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform->m_strURL, Xe_WString(u"app::about.xml"));
        EXPECT_EQ(platform->m_nLeft, 0);
        EXPECT_EQ(platform->m_nTop, 0);
        EXPECT_EQ(platform->m_bModal, 1);
        EXPECT_EQ(platform->m_pFrame, &frame);
        EXPECT_EQ(platform->m_strStartXMLOption, Xe_WString(u"http://h/start.xml"));
    });
    Run();
    EXPECT_EQ(watch.seen, 1);
    // This process has no form control to put in it: the dialog says so.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.At(0).text, u"Fail to Create Kestrova Control!\n please Register KestrovaX330U.ocx");

    frame.m_strAboutString = u"app::about.xml|30|40";
    ModalWatch placed([&](HWND dialog) {
        auto* platform = dynamic_cast<Xe_PlatformDialog*>(CWnd::FromHandlePermanent(dialog));
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform->m_nLeft, 30);
        EXPECT_EQ(platform->m_nTop, 40);
    });
    Run();
    EXPECT_EQ(placed.seen, 1);
}

TEST_F(AboutCommand, WithoutAnAboutTextOrOfAnotherTypeTheBuiltInBoxShows) {
    struct Case {
        const char16_t* type;
        const char16_t* text;
    };
    for (const Case& c : {Case{u"UserDefine", u""}, Case{u"", u"a|b"}, Case{u"Plain", u"app::about.xml"}}) {
        frame.m_strAboutDlgType = c.type;
        frame.m_strAboutString = c.text;
        bool builtIn = false;
        ModalWatch watch([&](HWND dialog) {
            auto* about = dynamic_cast<CAboutDlg*>(CWnd::FromHandlePermanent(dialog));
            ASSERT_NE(about, nullptr);
            builtIn = true;
            // The frame's application control answers nothing here: an empty version.
            EXPECT_EQ(WindowText(about->m_version.m_hWnd), u"Ver ");
            EXPECT_EQ(about->m_bOwnLogo, 1);
        });
        Run();
        EXPECT_TRUE(builtIn) << std::string(c.type, c.type + std::char_traits<char16_t>::length(c.type));
    }
    // Settings are handed out only when both are set.
    Xe_WString type, text;
    frame.m_strAboutDlgType = u"UserDefine";
    frame.m_strAboutString = u"";
    EXPECT_EQ(frame.GetAboutSettings(type, text), 0);
    frame.m_strAboutString = u"x";
    EXPECT_EQ(frame.GetAboutSettings(type, text), 1);
    EXPECT_EQ(text, Xe_WString(u"x"));
}
