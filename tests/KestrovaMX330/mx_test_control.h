// A control on the control-hosted frame for the tests, with a document, a frame
// holding a tool bar and a view holding one child window (with an edit in it, the
// form control a key is typed into), each of which writes down the keys it is
// offered. What the control's templates are is the test's choice.
#pragma once

#include <xeport/editctl.h>
#include <xeport/mfcctl.h>
#include <xeport/mfcframe.h>
#include <xeport/mfcocc.h>

#include <functional>
#include <string>
#include <vector>

#include "hosts/KestrovaMX330/ActiveXAdapters.h"
#include "hosts/KestrovaMX330/ActiveXDocTemplates.h"
#include "hosts/KestrovaMX330/ActiveXOleControl.h"

namespace mxtest {

constexpr UINT kFrameResource = 128;
constexpr UINT kBarCommand = 4300;     // the tool bar's button, enabled by the frame
constexpr UINT kControlCommand = 4301; // taken by the control alone
constexpr int kEditId = 77;
constexpr COLORREF kViewColour = RGB(0, 0, 200);
constexpr COLORREF kControlColour = RGB(200, 0, 0); // the control's own picture

// Who was offered a key, in order (the thread's own).
std::vector<std::string>& Offered();

// What each step answers when a key is offered; a nested call runs first.
struct KeyAnswers {
    BOOL child = FALSE, view = FALSE, frame = FALSE;
    std::function<void(MSG*)> insideChild;
};
KeyAnswers& Answers();

class TestDoc : public CActiveXDocument<CDocument> {
    DECLARE_DYNCREATE(TestDoc)

public:
    BOOL OnNewDocument() override;
    // Fails when failOpen is set, having changed the document first when
    // touchOnFailedOpen is.
    BOOL OnOpenDocument(LPCWSTR path) override;
    int newDocuments = 0;
    static bool failNew;
    static bool failOpen;
    static bool touchOnFailedOpen;
};

class ChildWindow : public CWnd {
public:
    BOOL PreTranslateMessage(MSG* msg) override;
    CEdit edit;
};

class TestViewBase : public CView {
public:
    CWnd* GetActiveChild() const { return child.m_hWnd ? const_cast<ChildWindow*>(&child) : nullptr; }
    BOOL PreTranslateMessage(MSG* msg) override;
    // The view's own colour, kViewColour.
    void OnDraw(HDC dc) override;
    ChildWindow child;

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    DECLARE_MESSAGE_MAP()
};

class TestView : public CActiveXView<TestViewBase> {
    DECLARE_DYNCREATE(TestView)
};

// A second view class, for switching.
class OtherView : public CActiveXView<CView> {
    DECLARE_DYNCREATE(OtherView)
};

// A bar that shows whether its one button's command is enabled, asked of the frame
// on every idle update.
class ToolBar : public CControlBar {
public:
    BOOL Create(CWnd* parent);
    SIZE CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    int updates = 0;
    int buttonEnabled = -1; // not asked yet
};

class TestFrameBase : public CFrameWnd {
public:
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnUpdateBarCommand(CCmdUI* ui) { ui->Enable(barEnabled); }
    ToolBar bar;
    BOOL barEnabled = TRUE;

protected:
    int OnCreate(LPCREATESTRUCTW cs);
    DECLARE_MESSAGE_MAP()
};

class TestFrame : public CActiveXFrameWnd<TestFrameBase> {
    DECLARE_DYNCREATE(TestFrame)
};

// What InitDocTemplates registers.
enum class Templates { Single, Multi, NullOnly, None };

class TestControl : public CActiveXOleControl {
    DECLARE_DYNCREATE(TestControl)

public:
    TestControl();
    ~TestControl() override;
    BOOL InitDocTemplates() override;
    int OnDestroyFrameHook() override;
    void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) override;
    void OnControlCommand() { ++controlCommands; }

    static Templates templates;
    static int live;
    int controlCommands = 0;
    int destroyHooks = 0;
    CDocTemplate* tpl = nullptr; // the one registered

    DECLARE_OLECREATE_EX(TestControl)
    DECLARE_OLECTLTYPE(TestControl)

protected:
    DECLARE_MESSAGE_MAP()
};

// The control of a container window.
TestControl* ControlOf(const CWnd& site);

// A top-level window holding one test control at (10, 20), 200 x 100.
struct Host {
    Host();
    ~Host();
    bool Create();
    CWnd window;
    CWnd site;
    TestControl* control = nullptr;
};

} // namespace mxtest
