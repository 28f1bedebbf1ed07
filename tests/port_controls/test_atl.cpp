/*
 * Checks the ATL window layer on live windows: class records, subclassing, superclassing,
 * reflected notifications, the final message and the control wrappers. AtlTest adds a second
 * window, parent, beside top, and its message map sends notifications back to the control they
 * came from, so OwnButton can handle its own clicks and drawing. OwnButton's handlers append to
 * g_events, and the tests compare that list exactly, order included. Since these controls belong
 * to parent, Commands, which looks at top's messages, does not report them.
 */
#include "ctl_test_util.h"

#include <xeport/atlctrls.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>

using ctltest::ControlTest;

namespace {

std::vector<std::string> g_events;

class Parent : public ATL::CWindowImpl<Parent, ATL::CWindow, ATL::CFrameWinTraits> {
public:
    DECLARE_WND_CLASS(u"XeTestAtlParent")
    BEGIN_MSG_MAP(Parent)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
};

// An owner-drawn button as the component windows make them.
class OwnButton : public ATL::CWindowImpl<OwnButton, ATLControls::CButtonT<>> {
public:
    // Reflected messages arrive with the OCM_ numbers. Those without a handler here go through the
    // default reflection entry, which answers them as the original message, so it has to stay
    // last.
    BEGIN_MSG_MAP(OwnButton)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnDown)
    MESSAGE_HANDLER(WM_USER + 1, OnDestroyMe)
    REFLECTED_COMMAND_CODE_HANDLER(BN_CLICKED, OnClicked)
    MESSAGE_HANDLER(OCM_DRAWITEM, OnDraw)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnDown(UINT, WPARAM, LPARAM, BOOL& handled) {
        g_events.push_back("down");
        handled = FALSE; // the control presses itself
        return 0;
    }
    LRESULT OnClicked(WORD, WORD, HWND, BOOL&) {
        g_events.push_back("clicked");
        return 0;
    }
    LRESULT OnDraw(UINT, WPARAM, LPARAM l, BOOL&) {
        const auto* d = (const DRAWITEMSTRUCT*)l;
        g_events.push_back("draw " + std::to_string(d->itemAction));
        return TRUE;
    }
    LRESULT OnDestroyMe(UINT, WPARAM, LPARAM, BOOL&) {
        DestroyWindow();
        // DestroyWindow has already cleared m_hWnd by this point, although the object is still
        // inside its own handler and OnFinalMessage has yet to run.
        g_events.push_back(m_hWnd ? "handler still has its window" : "handler ends");
        return 0;
    }
    void OnFinalMessage(HWND) override {
        g_events.push_back("final");
        // With selfDeleting set the object must come from new, and nothing may touch it once the
        // window is gone. Objects on the stack keep the flag false.
        if (selfDeleting) delete this;
    }
    bool selfDeleting = false;
};

// Handles one message number, chosen at construction, and answers with that number, so a result
// shows which layer took the message. The rest falls through to the procedure that was there
// before.
class Layer : public ATL::CWindowImpl<Layer> {
public:
    explicit Layer(UINT own) : m_own(own) {}
    BEGIN_MSG_MAP(Layer)
    MESSAGE_HANDLER(m_own, OnOwn)
    END_MSG_MAP()
    LRESULT OnOwn(UINT msg, WPARAM, LPARAM, BOOL&) { return (LRESULT)msg; }

private:
    UINT m_own;
};

struct AtlTest : ControlTest {
    void SetUp() override {
        ControlTest::SetUp();
        // The list is global and outlives a test, so events of the previous one would otherwise
        // show up here.
        g_events.clear();
        RECT r{0, 0, 200, 100};
        ASSERT_NE(nullptr, parent.Create(nullptr, r, u"parent", WS_POPUP | WS_VISIBLE));
    }
    void TearDown() override {
        // The window has to go while the Parent object behind its procedure still exists; a test
        // may have destroyed it already.
        if (parent.IsWindow()) parent.DestroyWindow();
        ControlTest::TearDown();
    }
    Parent parent;
};

// A module loaded again keeps a fresh class record for a class its earlier load left
// registered: the record takes that class when it routes through the layer, and
// refuses a class of the name that does not.
TEST_F(AtlTest, AClassRecordTakesTheClassAnEarlierLoadLeft) {
    // Each call gives a record that holds no atom yet, as a newly loaded module would have, with
    // the layer's StartWindowProc as the class procedure.
    auto record = [](LPCWSTR name) {
        ATL::CWndClassInfo info = {
            {sizeof(WNDCLASSEXW), 0, xeport::atl::StartWindowProc, 0, 0, nullptr, nullptr,
             nullptr, nullptr, nullptr, name, nullptr},
            nullptr, nullptr, nullptr, TRUE, 0, u""};
        return info;
    };
    ATL::CWndClassInfo first = record(u"XeReloadedClass");
    WNDPROC super = nullptr;
    const ATOM atom = first.Register(&super);
    ASSERT_NE(0, atom);
    // The name is taken by now, so a plain registration would fail; getting the same atom back
    // shows that the existing class was adopted.
    ATL::CWndClassInfo again = record(u"XeReloadedClass");
    EXPECT_EQ(atom, again.Register(&super));

    WNDCLASSW other{};
    // This class goes straight to DefWindowProcW instead of the layer's start procedure, so a
    // window of it could not be tied to an object, and Register answers 0.
    other.lpfnWndProc = DefWindowProcW;
    other.lpszClassName = u"XeForeignClass";
    ASSERT_NE(0, RegisterClassW(&other));
    ATL::CWndClassInfo foreign = record(u"XeForeignClass");
    EXPECT_EQ(0, foreign.Register(&super));
    // Registered classes outlast the test; removing them lets it run again in the same process.
    UnregisterClassW(u"XeReloadedClass", nullptr);
    UnregisterClassW(u"XeForeignClass", nullptr);
}

TEST_F(AtlTest, SubclassedControlGetsItsMessagesAndReflectedNotifications) {
    HWND b = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 50,
                             20, parent, (HMENU)3, nullptr, nullptr);
    auto* own = new OwnButton;
    own->selfDeleting = true;
    ASSERT_TRUE(own->SubclassWindow(b));
    EXPECT_FALSE(own->SubclassWindow(b)); // once only
    RedrawWindow(parent, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Click(b, 5, 5);
    // The full redraw gives action 1. The click logs "down" before the button itself acts, then
    // come focus (4), pressed (2) and released (2), and the click is reported last.
    EXPECT_EQ((std::vector<std::string>{"draw 1", "down", "draw 4", "draw 2", "draw 2", "clicked"}),
              g_events);
    // A reflected message nobody handles answers as the message it reflects.
    HDC dc = GetDC(b);
    EXPECT_EQ((LRESULT)GetSysColorBrush(COLOR_3DFACE),
              SendMessageW(b, OCM_CTLCOLORBTN, (WPARAM)dc, (LPARAM)b));
    ReleaseDC(b, dc);
    g_events.clear();
    // Destroying the window runs OnFinalMessage, which deletes own, so the pointer is not used
    // after this.
    DestroyWindow(b);
    EXPECT_EQ((std::vector<std::string>{"final"}), g_events);
}

TEST_F(AtlTest, TheFinalMessageWaitsForTheHandlerThatDestroyedTheWindow) {
    OwnButton own;
    RECT r{0, 0, 40, 20};
    HWND b = own.Create(parent, r, u"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 4U);
    ASSERT_NE(nullptr, b);
    // A superclass of the button: a class of its own, the button's behaviour.
    WCHAR name[64] = {};
    GetClassNameW(b, name, 64);
    EXPECT_EQ(std::u16string(u"ATL:"), std::u16string(name).substr(0, 4));
    // The dialog code comes from the standard button procedure, which shows that the superclass
    // still passes messages on to it.
    EXPECT_EQ(DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, own.SendMessage(WM_GETDLGCODE));
    WCHAR text[8] = {};
    own.GetWindowText(text, 8);
    EXPECT_EQ(std::u16string(u"Go"), text);
    // OnDestroyMe destroys the window from inside the message being handled. The final message is
    // held back until that handler returns, hence "handler ends" before "final".
    own.SendMessage(WM_USER + 1);
    EXPECT_EQ((std::vector<std::string>{"handler ends", "final"}), g_events);
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(nullptr, own.m_hWnd);
}

TEST_F(AtlTest, ObjectsOnOneWindowPassOnWhatTheyDoNotHandle) {
    HWND w = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 10, 10, parent,
                             nullptr, nullptr, nullptr);
    const WNDPROC original = (WNDPROC)GetWindowLongPtrW(w, GWLP_WNDPROC);
    Layer inner(WM_USER + 3), outer(WM_USER + 2);
    ASSERT_TRUE(inner.SubclassWindow(w));
    // Subclassed last, outer sees messages first. WM_USER + 3 passes through it to inner, and the
    // BM_ messages pass through both to the button.
    ASSERT_TRUE(outer.SubclassWindow(w));
    EXPECT_EQ(WM_USER + 2, SendMessageW(w, WM_USER + 2, 0, 0));
    EXPECT_EQ(WM_USER + 3, SendMessageW(w, WM_USER + 3, 0, 0));
    SendMessageW(w, BM_SETCHECK, BST_CHECKED, 0); // reaches the control
    EXPECT_EQ(BST_CHECKED, SendMessageW(w, BM_GETCHECK, 0, 0));
    // The inner one cannot leave while the outer one holds the window.
    EXPECT_EQ(nullptr, inner.UnsubclassWindow());
    EXPECT_EQ(w, outer.UnsubclassWindow());
    // With outer gone its message reaches the button, which does not know it and answers 0.
    EXPECT_EQ(0, SendMessageW(w, WM_USER + 2, 0, 0));
    EXPECT_EQ(w, inner.UnsubclassWindow());
    EXPECT_EQ(original, (WNDPROC)GetWindowLongPtrW(w, GWLP_WNDPROC));
    EXPECT_EQ(0, SendMessageW(w, WM_USER + 3, 0, 0));
    DestroyWindow(w);
}

TEST_F(AtlTest, ButtonWrapperSendsTheButtonMessages) {
    ATLControls::CButton b;
    RECT r{0, 0, 60, 20};
    ASSERT_NE(nullptr, b.Create(parent, r, u"x", WS_CHILD | BS_AUTOCHECKBOX, 0, 5U));
    b.SetCheck(BST_CHECKED);
    EXPECT_EQ(BST_CHECKED, b.GetCheck());
    // A click toggles the automatic box through the control's own logic, from checked back to
    // unchecked.
    b.Click();
    EXPECT_EQ(BST_UNCHECKED, b.GetCheck());
    b.SetState(TRUE);
    // GetState also carries the check and focus bits, so the pushed bit is masked out for the
    // comparison.
    EXPECT_EQ((UINT)BST_PUSHED, b.GetState() & BST_PUSHED);
    b.SetButtonStyle(BS_CHECKBOX);
    EXPECT_EQ((UINT)BS_CHECKBOX, b.GetButtonStyle());
    EXPECT_EQ(5, b.GetDlgCtrlID());
    EXPECT_EQ(parent.m_hWnd, b.GetParent().m_hWnd);
}

TEST_F(AtlTest, ListBoxWrapperSendsTheListMessages) {
    ATLControls::CListBox l;
    RECT r{0, 0, 80, 64};
    ASSERT_NE(nullptr,
              l.Create(parent, r, nullptr,
                       WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT, 0, 7U));
    for (const char16_t* t : {u"a", u"b", u"c"}) l.AddString(t);
    EXPECT_EQ(3, l.GetCount());
    // Both ends of the range count: 0 to 1 selects two items.
    l.SelItemRange(TRUE, 0, 1);
    int items[4] = {};
    EXPECT_EQ(2, l.GetSelItems(4, items));
    EXPECT_EQ(1, items[1]);
    BOOL outside = FALSE;
    // The 64-pixel box leaves space below its three items. A point there answers the nearest item,
    // 2, and sets the outside flag.
    EXPECT_EQ(2u, l.ItemFromPoint(POINT{5, 60}, outside));
    EXPECT_TRUE(outside);
    l.SetCaretIndex(2);
    EXPECT_EQ(2, l.GetCaretIndex());
    // Index 9 is past the end, so the call reports an error and writes nothing to the null buffer.
    EXPECT_EQ(LB_ERR, l.GetText(9, nullptr));
}

} // namespace
