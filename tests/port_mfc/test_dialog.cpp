// Modeless dialogs: the form template's size, initialisation, Enter and Escape
// through pre-translation.
#include <xeport/gditools.h>
#include <xeport/mfc.h>
#include <xeport/vkeys.h>

#include <vector>

#include "ui_test_util.h"

using namespace uitest;

namespace {

// Notes each hook in the order it is called, so a test can compare the whole sequence at once.
// Apart from OnInitDialog, the overrides don't call CDialog.
class FormDialog : public CDialog {
public:
    FormDialog(CWnd* parent) : CDialog(3000, parent) {}
    std::vector<std::string> calls;
    BOOL OnInitDialog() override {
        calls.push_back("init");
        CDialog::OnInitDialog();
        // FALSE tells the dialog manager to leave the focus alone; TRUE would let it focus the
        // default control.
        return FALSE;
    }
    void PreInitDialog() override { calls.push_back("pre"); }
    // Without the base call the dialog is neither hidden nor ended, so Escape can still be tried
    // after Enter on the same window.
    void OnOK() override { calls.push_back("ok"); }
    void OnCancel() override { calls.push_back("cancel"); }
};

struct CDialogTest : FixedFontUiTest {};

// Sends a press and a release, then drains the queue. PM_NOREMOVE only looks: the message must
// stay queued so that PumpMessage fetches it itself and passes it through pre-translation before
// dispatch.
void Key(WORD vk) {
    xeport::InputKey(vk, false);
    xeport::InputKey(vk, true);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) AfxGetThread()->PumpMessage();
}

} // namespace

TEST_F(CDialogTest, FormTemplateSizeAndKeysReachOkAndCancel) {
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 500,
                              nullptr, nullptr));
    FormDialog dlg(&host);
    ASSERT_TRUE(dlg.Create(3000, &host));
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"pre", "init"}));
    EXPECT_EQ(::GetParent(dlg.m_hWnd), host.m_hWnd);
    RECT rc;
    dlg.GetClientRect(&rc);
    // "MS Sans Serif" 8 with the fixed font: units of 5/4 x 11/8 pixels.
    EXPECT_EQ(rc.right, 400);
    // At 11/8 pixels a unit, 201 units give 276.375, cut to 276; at 5/4, 320 units give the width
    // of 400.
    EXPECT_EQ(rc.bottom, 276);
    RECT u{0, 0, 4, 8};
    dlg.MapDialogRect(&u);
    EXPECT_EQ(u.right, 5);
    EXPECT_EQ(u.bottom, 11);

    // The focus goes to a child, so the keys are addressed to the edit and not to the dialog,
    // which can only see them through pre-translation.
    HWND edit = MakeChild(dlg.m_hWnd, 21, 10, 10, 80, 20, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    dlg.ShowWindow(SW_SHOW);
    SetFocus(edit);
    Key(VK_RETURN);
    Key(VK_ESCAPE);
    EXPECT_EQ(dlg.calls, (std::vector<std::string>{"pre", "init", "ok", "cancel"}));
    // A key the dialog manager leaves alone reaches the control.
    ClearLog();
    Key('A');
    // The list names messages to leave out of the comparison. WM_CHAR shows that the key was also
    // translated, not merely dispatched.
    EXPECT_EQ(MessagesOf(edit, {WM_KEYUP, WM_GETDLGCODE}),
              (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
}

TEST_F(CDialogTest, DefaultOkHidesAndDestroyDetaches) {
    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(xeport::FindDialogTemplate(MAKEINTRESOURCEW(3000)),
                                   CWnd::FromHandle(GetDesktopWindow())));
    dlg.ShowWindow(SW_SHOW);
    EXPECT_TRUE(dlg.IsWindowVisible());
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_FALSE(dlg.IsWindowVisible());
    // Kept aside because DestroyWindow clears m_hWnd, and the old handle is needed to check that
    // the permanent map forgot it.
    HWND h = dlg.m_hWnd;
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_FALSE(dlg.Create(2999)); // no such template
}

namespace {

class ModalDialog : public CDialog {
public:
    ModalDialog() : CDialog(4100, nullptr) {}
    BOOL OnInitDialog() override {
        initialised = true;
        // True only if the handle is already mapped to this object while the dialog initialises.
        routed = CWnd::FromHandlePermanent(m_hWnd) == this;
        return CDialog::OnInitDialog();
    }
    bool initialised = false, routed = false;
};

// Records the keys its pre-translation sees and takes F2.
class KeyedDialog : public CDialog {
public:
    KeyedDialog() : CDialog(4100, nullptr) {}
    // Returning TRUE consumes F2. Other key presses are recorded and go on to dispatch, and
    // messages other than WM_KEYDOWN take the base's path.
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message != WM_KEYDOWN) return CDialog::PreTranslateMessage(msg);
        keys.push_back(msg->wParam);
        return msg->wParam == VK_F2;
    }
    std::vector<WPARAM> keys;
};

// Queues two keys for the dialog and lets its loop run.
void QueueKeys(void*, HWND dialog) {
    // Posted rather than sent, so both keys wait in the queue until the modal loop fetches them.
    PostMessageW(dialog, WM_KEYDOWN, VK_F2, 0);
    PostMessageW(dialog, WM_KEYDOWN, 'A', 0);
}

// Ends each modal dialog it sees with the id of its first child, when it has one.
void EndWithFirstChild(void*, HWND dialog) {
    HWND child = GetWindow(dialog, GW_CHILD);
    EndDialog(dialog, child ? GetDlgCtrlID(child) : 77);
}

} // namespace

TEST_F(CDialogTest, AModalDialogRunsThroughItsObjectAndAnswersItsEnd) {
    xeport::DialogTemplateBuilder tpl(WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 100, 50, u"modal", 8,
                                      u"MS Sans Serif");
    xeport::RegisterDialogTemplate(MAKEINTRESOURCEW(4100), tpl.Bytes());
    // Receives the context of the service being replaced. It goes back together with the function,
    // as the service would otherwise stay in place for later dialogs.
    void* before = nullptr;
    auto previous = xeport::SetDialogBoxService(EndWithFirstChild, nullptr, &before);
    ModalDialog dlg;
    // The template has no controls, so the service finds no child and ends the dialog with 77.
    EXPECT_EQ(dlg.DoModal(), 77);
    xeport::SetDialogBoxService(previous, before);
    EXPECT_TRUE(dlg.initialised);
    EXPECT_TRUE(dlg.routed);
    EXPECT_EQ(dlg.m_hWnd, nullptr);

    CDialog missing(4999, nullptr);
    EXPECT_EQ(missing.DoModal(), -1);

    // The modal loop offers the dialog's messages to its pre-translation.
    previous = xeport::SetDialogBoxService(QueueKeys, nullptr, &before);
    KeyedDialog keyed;
    EXPECT_EQ(keyed.DoModal(), IDCANCEL);
    xeport::SetDialogBoxService(previous, before);
    EXPECT_EQ(keyed.keys, (std::vector<WPARAM>{VK_F2, 'A'}));
}
