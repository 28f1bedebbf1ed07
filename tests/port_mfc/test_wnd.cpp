// Window objects: handle map, message maps, reflection, pre-translation, the
// main window and the wait cursor.
#include <xeport/mfc.h>

#include "ui_test_util.h"

using namespace uitest;

namespace {

// A parent that records what reached its own handlers.
class Parent : public CWnd {
public:
    std::vector<std::string> seen;
    int sizeCx = -1;
    LRESULT OnPing(WPARAM w, LPARAM l) {
        seen.push_back("ping");
        return (LRESULT)(w + l);
    }
    void OnSize(UINT type, int cx, int cy) {
        sizeCx = cx;
        CWnd::OnSize(type, cx, cy);
    }
    void OnCmd7() { seen.push_back("cmd7"); }
    void OnClicked9() { seen.push_back("clicked9"); }
    void OnNotify5(NMHDR* h, LRESULT* r) {
        seen.push_back("notify5");
        *r = 0x55 + h->code;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Parent, CWnd)
ON_MESSAGE(WM_USER + 1, OnPing)
ON_WM_SIZE()
ON_COMMAND(7, OnCmd7)
ON_BN_CLICKED(9, OnClicked9)
ON_NOTIFY(5, 3, OnNotify5)
END_MESSAGE_MAP()

// A derived map overrides one row and inherits the rest.
class Derived : public Parent {
public:
    LRESULT OnPing2(WPARAM, LPARAM) {
        seen.push_back("ping2");
        return 99;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Derived, Parent)
ON_MESSAGE(WM_USER + 1, OnPing2)
END_MESSAGE_MAP()

// A child control that takes its parent's notifications back.
class Child : public CWnd {
public:
    std::vector<UINT> reflected;
    HBRUSH brush = (HBRUSH)(UINT_PTR)0x1234;
    HBRUSH CtlColor(HDC, UINT kind) {
        reflected.push_back(OCM__BASE + WM_CTLCOLORMSGBOX + kind);
        return brush;
    }
    void OnChanged() { reflected.push_back(OCM_COMMAND); }
    void OnNotifyCode(NMHDR*, LRESULT* r) {
        reflected.push_back(OCM_NOTIFY);
        *r = 77;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Child, CWnd)
ON_WM_CTLCOLOR_REFLECT()
ON_CONTROL_REFLECT(EN_CHANGE, OnChanged)
ON_NOTIFY_REFLECT(12, OnNotifyCode)
END_MESSAGE_MAP()

// A child that only looks at reflected messages by number.
class RawChild : public CWnd {
public:
    UINT got = 0;
    LRESULT OnReflected(WPARAM, LPARAM) {
        got = OCM_CTLCOLOREDIT;
        return 0x4321;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RawChild, CWnd)
ON_MESSAGE(OCM_CTLCOLOREDIT, OnReflected)
END_MESSAGE_MAP()

struct MfcTest : UiTest {};

HWND MakeParentWindow(CWnd& w, int x = 10, int y = 10) {
    EXPECT_TRUE(w.CreateEx(0, nullptr, u"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 200, 150,
                           nullptr, nullptr));
    return w.m_hWnd;
}

} // namespace

TEST_F(MfcTest, CreationAttachesAndDestructionDetaches) {
    auto* p = new Parent;
    HWND h = MakeParentWindow(*p);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), p);
    EXPECT_EQ(CWnd::FromHandle(h), p);
    // WM_SIZE of creation already reached the object's handler.
    RECT rc;
    p->GetClientRect(&rc);
    EXPECT_EQ(p->sizeCx, rc.right);
    EXPECT_TRUE(p->DestroyWindow());
    EXPECT_EQ(p->m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    delete p;

    // Deleting an object that still has its window destroys the window.
    auto* q = new Parent;
    HWND hq = MakeParentWindow(*q);
    delete q;
    EXPECT_FALSE(IsWindow(hq));
}

TEST_F(MfcTest, TemporaryObjectsForPlainWindows) {
    HWND plain = MakeTop();
    CWnd* t = CWnd::FromHandle(plain);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_hWnd, plain);
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    EXPECT_EQ(CWnd::FromHandle(plain), t);
    EXPECT_FALSE(t->Attach(MakeTop())); // a temporary never becomes permanent
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    DestroyWindow(plain);
    EXPECT_EQ(CWnd::FromHandle(plain), nullptr);

    // Attach without subclassing: the object is found, messages go on as before.
    HWND other = MakeTop();
    CWnd a;
    ASSERT_TRUE(a.Attach(other));
    EXPECT_EQ(CWnd::FromHandlePermanent(other), &a);
    CWnd b;
    EXPECT_FALSE(b.Attach(other)); // one permanent object per window
    EXPECT_EQ(a.Detach(), other);
    EXPECT_EQ(CWnd::FromHandlePermanent(other), nullptr);
    EXPECT_TRUE(IsWindow(other));
}

TEST_F(MfcTest, MessageMapsRouteAndFallBack) {
    Derived d;
    HWND h = MakeParentWindow(d);
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 2, 3), 99); // the derived row wins
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(7, 0), 0);  // inherited rows
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(9, BN_CLICKED), 0);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(8, 0), 0); // no row
    NMHDR nm{h, 3, 5};
    EXPECT_EQ(SendMessageW(h, WM_NOTIFY, 3, (LPARAM)&nm), 0x55 + 5);
    nm.idFrom = 4; // other id: no row, default answer
    EXPECT_EQ(SendMessageW(h, WM_NOTIFY, 4, (LPARAM)&nm), 0);
    EXPECT_EQ(d.seen, (std::vector<std::string>{"ping2", "cmd7", "clicked9", "notify5"}));
    // Unmapped messages reach the default procedure: text round trip.
    d.SetWindowText(u"abc");
    WCHAR buf[8] = {};
    EXPECT_EQ(d.GetWindowText(buf, 8), 3);
    EXPECT_EQ(std::u16string(buf), u"abc");
}

TEST_F(MfcTest, SubclassingKeepsTheOldProcedureAsDefault) {
    HWND top = MakeTop();
    HWND child = MakeChild(top, 42, 0, 0, 50, 20);
    Parent p;
    ASSERT_TRUE(p.SubclassDlgItem(42, CWnd::FromHandle(top)));
    ClearLog();
    EXPECT_EQ(SendMessageW(child, WM_USER + 1, 1, 1), 2); // taken by the map
    SendMessageW(child, WM_USER + 2, 0, 0);               // not mapped: the old procedure
    EXPECT_EQ(MessagesOf(child), (std::vector<UINT>{WM_USER + 2}));
    EXPECT_EQ(p.UnsubclassWindow(), child);
    SendMessageW(child, WM_USER + 1, 1, 1);
    EXPECT_EQ(MessagesOf(child), (std::vector<UINT>{WM_USER + 2, WM_USER + 1}));
}

TEST_F(MfcTest, ChildNotificationsAreReflected) {
    Parent p;
    HWND top = MakeParentWindow(p);
    Child c;
    ASSERT_TRUE(c.Create(nullptr, u"c", WS_VISIBLE, RECT{0, 0, 50, 20}, &p, 11));
    RawChild raw;
    ASSERT_TRUE(raw.Create(nullptr, u"r", WS_VISIBLE, RECT{0, 30, 50, 50}, &p, 12));
    HWND plain = MakeChild(top, 13, 0, 60, 50, 20);

    HDC dc = (HDC)(UINT_PTR)0x99;
    EXPECT_EQ(SendMessageW(top, WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)c.m_hWnd), (LRESULT)c.brush);
    EXPECT_EQ(SendMessageW(top, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)c.m_hWnd), (LRESULT)c.brush);
    EXPECT_EQ(c.reflected, (std::vector<UINT>{OCM_CTLCOLOREDIT, OCM_CTLCOLORSTATIC}));
    // The reflected number reaches a plain ON_MESSAGE row of the child.
    EXPECT_EQ(SendMessageW(top, WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)raw.m_hWnd), 0x4321);
    EXPECT_EQ(raw.got, (UINT)OCM_CTLCOLOREDIT);
    // A child without an object leaves the message to the parent's default.
    EXPECT_EQ(SendMessageW(top, WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)plain),
              DefWindowProcW(top, WM_CTLCOLOREDIT, (WPARAM)dc, (LPARAM)plain));

    // A command the child takes back never reaches the parent's rows.
    c.reflected.clear();
    SendMessageW(top, WM_COMMAND, MAKEWPARAM(9, EN_CHANGE), (LPARAM)c.m_hWnd);
    NMHDR nm{c.m_hWnd, 11, 12};
    EXPECT_EQ(SendMessageW(top, WM_NOTIFY, 11, (LPARAM)&nm), 77);
    EXPECT_EQ(c.reflected, (std::vector<UINT>{OCM_COMMAND, OCM_NOTIFY}));
    // What the child does not take goes on to the parent.
    SendMessageW(top, WM_COMMAND, MAKEWPARAM(9, BN_CLICKED), (LPARAM)c.m_hWnd);
    EXPECT_EQ(p.seen, (std::vector<std::string>{"clicked9"}));
    // The reflected message can also be sent to the child directly.
    EXPECT_EQ(SendMessageW(c.m_hWnd, OCM_CTLCOLORBTN, (WPARAM)dc, (LPARAM)c.m_hWnd),
              (LRESULT)c.brush);
}

namespace {

class Eater : public CWnd {
public:
    std::vector<std::string>* trail = nullptr;
    std::string name;
    bool eat = false;
    BOOL PreTranslateMessage(MSG* m) override {
        if (m->message != WM_KEYDOWN) return FALSE;
        trail->push_back(name);
        return eat;
    }
};

} // namespace

TEST_F(MfcTest, PreTranslationWalksPermanentObjectsUpward) {
    std::vector<std::string> trail;
    Eater top;
    top.trail = &trail;
    top.name = "top";
    MakeParentWindow(top);
    Eater mid;
    mid.trail = &trail;
    mid.name = "mid";
    ASSERT_TRUE(mid.Create(nullptr, nullptr, WS_VISIBLE, RECT{0, 0, 100, 100}, &top, 1));
    HWND plain = MakeChild(mid.m_hWnd, 2, 0, 0, 50, 50); // no object: skipped
    SetFocus(plain);
    Pump();
    ClearLog();

    xeport::InputKey('A', false);
    EXPECT_TRUE(AfxGetThread()->PumpMessage());
    EXPECT_EQ(trail, (std::vector<std::string>{"mid", "top"}));
    EXPECT_EQ(MessagesOf(plain), (std::vector<UINT>{WM_KEYDOWN})); // dispatched

    trail.clear();
    mid.eat = true;
    xeport::InputKey('A', true);
    xeport::InputKey('B', false);
    Pump(); // the key up passes
    ClearLog();
    xeport::InputKey('B', false);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_TRUE(AfxPreTranslateMessage(&m));
    EXPECT_EQ(trail.back(), "mid");
    EXPECT_TRUE(MessagesOf(plain).empty());
}

TEST_F(MfcTest, MainWindowEndsTheThreadLoop) {
    CWinThread* t = AfxGetThread();
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    Parent main;
    MakeParentWindow(main);
    t->m_pMainWnd = &main;
    EXPECT_EQ(AfxGetMainWnd(), &main);
    main.PostMessage(WM_CLOSE); // the default procedure destroys it
    EXPECT_EQ(t->Run(), 0);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(main.m_hWnd, nullptr);
}

namespace {

class SelfDeleting : public CWnd {
public:
    static int deleted;
    ~SelfDeleting() override { ++deleted; }
    void PostNcDestroy() override { delete this; }
};
int SelfDeleting::deleted = 0;

} // namespace

TEST_F(MfcTest, PostNcDestroyMayDeleteTheObject) {
    auto* w = new SelfDeleting;
    HWND h = MakeParentWindow(*w);
    DestroyWindow(h);
    EXPECT_EQ(SelfDeleting::deleted, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST_F(MfcTest, WaitCursorIsCountedAndKeptOverSetCursor) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    SetCursor(arrow);
    Parent p;
    HWND h = MakeParentWindow(p);
    {
        CWaitCursor outer;
        EXPECT_EQ(GetCursor(), wait);
        {
            CWaitCursor inner;
            SetCursor(arrow);
            // The window asking for its cursor gets the wait cursor again.
            EXPECT_EQ(SendMessageW(h, WM_SETCURSOR, (WPARAM)h, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
                      TRUE);
            EXPECT_EQ(GetCursor(), wait);
        }
        EXPECT_EQ(GetCursor(), wait); // one count left
        EXPECT_EQ(AfxGetThread()->WaitCursorCount(), 1);
    }
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(AfxGetThread()->WaitCursorCount(), 0);
    AfxGetThread()->DoWaitCursor(-1); // never below 0
    EXPECT_EQ(AfxGetThread()->WaitCursorCount(), 0);
}
