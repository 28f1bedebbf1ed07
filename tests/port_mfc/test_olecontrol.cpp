// The control side of ActiveX: a control of the framework hosted by the
// framework's own container, activated with and without a window, driven through
// its dispatch map, firing events, reading ambients, answering verbs, saving and
// loading its properties, and its property page.
#include <xeport/dialog.h>
#include <xeport/mfcctl.h>
#include <xeport/mfcocc.h>
#include <xeport/userdraw.h>

#include <string>
#include <vector>

#include "ui_test_util.h"
#include "xe_variant_values.h"

using namespace uitest;

namespace {

// Drives a control of the framework from both sides: as a container would, through COM interfaces,
// and directly through its C++ object. The fixture registers the class factory and makes a host
// window; a test then sets flags or ambients and calls Create, after which property calls go in
// through IDispatch and events come back through the container-side window object. The persistence
// tests need no container and build bare controls that are saved, damaged and loaded again. A
// global count of live controls ties the fixture tests together: after the control and host
// windows are destroyed it must be back at zero, or a reference has leaked.
const IID kDisp = {0x2C9F1A40, 0x6B3D, 0x4E21, {0x8F, 0x50, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x60}};
const IID kEvents = {0x2C9F1A40, 0x6B3D, 0x4E21, {0x8F, 0x50, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x61}};
const CLSID kPage = {0x2C9F1A40, 0x6B3D, 0x4E21, {0x8F, 0x50, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x62}};

// Raised by the constructor and lowered by the destructor, so a leaked reference leaves it above
// zero at teardown.
int g_controls = 0;

// The control under test. It keeps its draws, verbs and ambient notices in public fields, which
// the tests read through a plain pointer next to what the interfaces answer.
class TestCtl : public COleControl {
    DECLARE_DYNCREATE(TestCtl)

public:
    TestCtl() {
        InitializeIIDs(&kDisp, &kEvents);
        // In pixels. At 96 pixels to the inch, 100 by 50 becomes an extent of 2646 by 1323 in
        // HIMETRIC (100 * 2540 / 96 = 2645.8).
        SetInitialSize(100, 50);
        ++g_controls;
    }
    ~TestCtl() override { --g_controls; }

    // One routine serves saving, loading and resetting to defaults. The order of the calls is the
    // layout of the stream, so moving or inserting one changes the saved format, and the last
    // arguments are the values that InitNew or a failed load puts back.
    void DoPropExchange(CPropExchange* px) override {
        // Major version 1 in the high word and minor 0 in the low one; a property bag shows it as
        // 65536.
        ExchangeVersion(px, 0x10000);
        COleControl::DoPropExchange(px);
        PX_String(px, u"Caption", caption, u"cap");
        PX_Long(px, u"Value", value, 7);
        PX_Bool(px, u"Flag", flag, TRUE);
        PX_Short(px, u"Small", small, -1);
    }
    // Fills the bounds with solid blue, which the windowless test looks for on the host. The
    // bounds start at 0 in a window of the control's own, but at the control's place in the host
    // when it has none.
    void OnDraw(HDC dc, const RECT& bounds, const RECT&) override {
        ++draws;
        lastBounds = bounds;
        HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &bounds, b);
        DeleteObject(b);
    }
    // Notes the verb before acting on it, so verbs that the base class refuses are recorded as
    // well.
    BOOL OnDoVerb(LONG verb, LPMSG msg, HWND parent, LPCRECT rect) override {
        verbs.push_back(verb);
        if (verb == 5) return TRUE; // a verb of its own
        return COleControl::OnDoVerb(verb, msg, parent, rect);
    }
    // Claims F5 alone; the container sees the claim as S_OK from TranslateAccelerator.
    BOOL PreTranslateMessage(MSG* msg) override {
        return msg->message == WM_KEYDOWN && msg->wParam == VK_F5;
    }
    void OnAmbientPropertyChange(DISPID id) override { ambientChanges.push_back(id); }
    // Adds the test's extra flags to those of the base class.
    DWORD GetControlFlags() override { return COleControl::GetControlFlags() | flagsAdded; }

    LONG GetValue() { return value; }
    // Marks the control modified, which a test checks after a put through the dispatch map.
    void SetValue(LONG v) {
        value = v;
        SetModifiedFlag();
    }
    std::u16string GetCaption() { return caption; }
    void SetCaption(LPCOLESTR text) { caption = text; }
    // Fires the custom event with n by value, a flag and a count by reference, and a text. The
    // handler's answers land in the two locals before FireEvent returns: with n = 21 the
    // container's window sets cancel and doubles the count to 42.
    BOOL Ping(LONG n) {
        BOOL cancel = FALSE;
        LONG count = n;
        FireEvent(1, VTS_I4 VTS_PBOOL VTS_PI4 VTS_BSTR, n, &cancel, &count, u"why");
        lastCount = count;
        return cancel;
    }
    void SetReady(LONG state) { InternalSetReadyState(state); }

    std::u16string caption = u"cap";
    LONG value = 7;
    BOOL flag = TRUE;
    short small = -1;
    int draws = 0;
    RECT lastBounds{};
    LONG lastCount = 0;
    std::vector<LONG> verbs;
    std::vector<DISPID> ambientChanges;
    // Static, because the container creates the control itself and the flags have to be in place
    // before that. Teardown sets it back to 0 for the next test.
    static DWORD flagsAdded;

    DECLARE_OLECREATE_EX(TestCtl)
    DECLARE_OLECTLTYPE(TestCtl)
    DECLARE_PROPPAGEIDS(TestCtl)
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

DWORD TestCtl::flagsAdded = 0;

IMPLEMENT_DYNCREATE(TestCtl, COleControl)
IMPLEMENT_OLECREATE_EX(TestCtl, "XeTest.Ctl.1", 0x2C9F1A40, 0x6B3D, 0x4E21, 0x8F, 0x50, 0x1A, 0x2B, 0x3C, 0x4D,
                       0x5E, 0x63)
IMPLEMENT_OLECTLTYPE(TestCtl, 0, OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE)
BOOL TestCtl::TestCtlFactory::UpdateRegistry(BOOL) {
    // Reports success without writing anything; the fixture registers the factory in process
    // instead.
    return TRUE;
}

// The number is the count of page entries that follow and has to change with them.
BEGIN_PROPPAGEIDS(TestCtl, 1)
PROPPAGEID(kPage)
END_PROPPAGEIDS(TestCtl)

BEGIN_DISPATCH_MAP(TestCtl, COleControl)
DISP_PROPERTY_EX_ID(TestCtl, "Value", 1, GetValue, SetValue, VT_I4)
DISP_PROPERTY_EX_ID(TestCtl, "Caption", 2, GetCaption, SetCaption, VT_BSTR)
DISP_FUNCTION_ID(TestCtl, "Ping", 3, Ping, VT_BOOL, VTS_I4)
DISP_FUNCTION_ID(TestCtl, "SetReady", 4, SetReady, VT_EMPTY, VTS_I4)
DISP_STOCKPROP_READYSTATE()
DISP_STOCKPROP_HWND()
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(TestCtl, COleControl)
EVENT_CUSTOM_ID("Pinged", 1, FirePinged, VTS_I4 VTS_PBOOL VTS_PI4 VTS_BSTR)
EVENT_STOCK_MOUSEMOVE()
EVENT_STOCK_READYSTATECHANGE()
END_EVENT_MAP()

// The container window: ambients it was told to answer.
class Host : public CWnd {
public:
    // Answers for itself only when a test has changed the setting: user mode once it is off, the
    // back colour once it is not negative. Everything else goes to the base class.
    BOOL OnAmbientProperty(COleControlSite* site, DISPID id, VARIANT* value) override {
        if (id == DISPID_AMBIENT_USERMODE && !userMode) {
            V_VT(value) = VT_BOOL;
            V_BOOL(value) = VARIANT_FALSE;
            return TRUE;
        }
        if (id == DISPID_AMBIENT_BACKCOLOR && backColor >= 0) {
            V_VT(value) = VT_I4;
            V_I4(value) = backColor;
            return TRUE;
        }
        return CWnd::OnAmbientProperty(site, id, value);
    }
    bool userMode = true;
    // Negative means that the host has no colour of its own to offer.
    LONG backColor = -1;
};

// The control's window object on the container side: takes its events.
class EventWnd : public CWnd {
public:
    // Events arrive here as commands with the code CN_EVENT and the AFX_EVENT in extra; other
    // codes keep their normal route. Each event is recorded and reported as handled.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override {
        if (code != CN_EVENT) return CWnd::OnCmdMsg(id, code, extra, info);
        auto* e = static_cast<AFX_EVENT*>(extra);
        events.push_back(e->m_dispid);
        DISPPARAMS* p = e->m_pDispParams;
        // The argument count is checked before indexing. Writing through the references is what
        // carries the answers back to the control.
        if (e->m_dispid == 1 && p->cArgs == 4) {
            // Arguments run from the last: text, count, cancel, n.
            reason = V_BSTR(&p->rgvarg[0]);
            *V_BOOLREF(&p->rgvarg[2]) = VARIANT_TRUE;
            *V_I4REF(&p->rgvarg[1]) = V_I4(&p->rgvarg[3]) * 2;
        }
        // Arguments are stored last first, so reading from index 3 down to 0 gives button, shift
        // state, x and y.
        if (e->m_dispid == DISPID_MOUSEMOVE && p->cArgs == 4) {
            moves.push_back({V_I2(&p->rgvarg[3]), V_I2(&p->rgvarg[2]), V_I4(&p->rgvarg[1]), V_I4(&p->rgvarg[0])});
        }
        return TRUE;
    }
    std::vector<DISPID> events;
    std::u16string reason;
    std::vector<std::vector<LONG>> moves;
};

// Returns a counted reference that the caller releases, or null if there is no control or it lacks
// the interface.
IDispatch* DispatchOf(const CWnd& w) {
    IDispatch* d = nullptr;
    if (IUnknown* u = w.GetControlUnknown()) u->QueryInterface(IID_IDispatch, (void**)&d);
    return d;
}

// Returns a borrowed pointer: the reference taken here is released again, so the control lives
// only as long as the container holds it. Do not use the result after the control is destroyed.
TestCtl* ControlOf(const CWnd& w) {
    IDispatch* d = DispatchOf(w);
    auto* c = dynamic_cast<TestCtl*>(CCmdTarget::FromIDispatch(d));
    if (d) d->Release();
    return c;
}

// The returned variant belongs to the caller, who has to clear it if it holds a string or an
// interface. The numbers read in these tests need no clearing.
VARIANT Get(IDispatch* d, DISPID id, HRESULT* hr = nullptr, EXCEPINFO* excep = nullptr) {
    VARIANT v;
    VariantInit(&v);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    const HRESULT r = d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, excep, nullptr);
    if (hr) *hr = r;
    return v;
}

// A property put has to name its one argument DISPID_PROPERTYPUT. The variant is cleared
// afterwards, which frees any string in it, so pass a fresh value and do not use it again.
HRESULT Put(IDispatch* d, DISPID id, VARIANT v, EXCEPINFO* excep = nullptr) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS p = {&v, &named, 1, 1};
    const HRESULT hr = d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, excep, nullptr);
    VariantClear(&v);
    return hr;
}

// Container support, factory and host window have to exist before a control can be created. The
// control itself is left to each test, so that flags and ambients can be set first.
struct ControlTest : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        AfxEnableControlContainer();
        ASSERT_TRUE(TestCtl::factory.Register());
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                                  nullptr, nullptr));
    }
    // The control goes before the host that contains it, and the count of live controls is checked
    // only after both are gone.
    void TearDown() override {
        control.DestroyWindow();
        host.DestroyWindow();
        TestCtl::factory.Revoke();
        TestCtl::flagsAdded = 0;
        EXPECT_EQ(g_controls, 0);
        UiTest::TearDown();
    }
    // The place is 100 by 50 pixels, the same as the control's initial size.
    void Create() { ASSERT_TRUE(control.CreateControl(TestCtl::guid, nullptr, WS_CHILD | WS_VISIBLE, place, &host, 9)); }
    const RECT place{10, 20, 110, 70};
    Host host;
    EventWnd control;
};

} // namespace

TEST_F(ControlTest, InPlaceTheControlMakesItsWindowUnderTheContainerAndRoutesItItself) {
    Create();
    TestCtl* c = ControlOf(control);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsInPlaceActive());
    EXPECT_FALSE(c->IsWindowless());
    ASSERT_NE(c->m_hWnd, nullptr);
    // The container's object names the window; the control's own object routes it.
    EXPECT_EQ(control.m_hWnd, c->m_hWnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(c->m_hWnd), c);
    EXPECT_EQ(GetParent(c->m_hWnd), host.m_hWnd);
    RECT r;
    GetWindowRect(c->m_hWnd, &r);
    // GetWindowRect answers in screen coordinates, so the rectangle is converted before it is
    // compared with the place in the host.
    host.ScreenToClient(&r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 110);
    // Painting the window draws the control.
    UpdateWindow(c->m_hWnd);
    EXPECT_GE(c->draws, 1);
    // The control draws in its own window, so the right edge is the width, 110 - 10 = 100, and not
    // the position in the host.
    EXPECT_EQ(c->lastBounds.right, 100);
    // The container places it through SetObjectRects.
    control.GetControlSite()->MoveWindow(30, 40, 60, 30);
    GetWindowRect(c->m_hWnd, &r);
    host.ScreenToClient(&r);
    EXPECT_EQ(r.left, 30);
    // Top 40 plus height 30.
    EXPECT_EQ(r.bottom, 70);
    EXPECT_EQ(c->GetPositionRect().left, 30);
    // The handle is copied because destroying the control also ends the object c points to.
    const HWND gone = c->m_hWnd;
    control.DestroyWindow();
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(g_controls, 0);
}

TEST_F(ControlTest, AControlThatMayGoWithoutAWindowIsDrawnByTheContainer) {
    // Has to come before Create, since the control is activated while it is being created.
    TestCtl::flagsAdded = COleControl::windowlessActivate;
    Create();
    TestCtl* c = ControlOf(control);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsWindowless());
    EXPECT_EQ(c->m_hWnd, nullptr);
    EXPECT_TRUE(control.GetControlSite()->m_bWindowless);
    InvalidateRect(host.m_hWnd, nullptr, TRUE);
    UpdateWindow(host.m_hWnd);
    EXPECT_GE(c->draws, 1);
    // Without a window of its own the control gets its bounds in the host's client coordinates,
    // here the place itself.
    EXPECT_EQ(c->lastBounds.left, 10);
    EXPECT_EQ(c->lastBounds.bottom, 70);
    const HDC dc = GetDC(host.m_hWnd);
    // The point (15, 25) lies inside the place, so the host's surface must show the control's
    // blue.
    EXPECT_EQ(GetPixel(dc, 15, 25), RGB(0, 0, 255));
    ReleaseDC(host.m_hWnd, dc);
}

TEST_F(ControlTest, TheDispatchMapAndStockPropertiesAnswerThroughTheContainer) {
    Create();
    IDispatch* d = DispatchOf(control);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Put(d, 1, XeVariantI4(42)), S_OK);
    VARIANT v = Get(d, 1);
    EXPECT_EQ(V_I4(&v), 42);
    TestCtl* c = ControlOf(control);
    EXPECT_TRUE(c->IsModified());
    v = Get(d, DISPID_HWND);
    // The handle travels as a 32-bit integer and is widened again before the comparison.
    EXPECT_EQ((HWND)(UINT_PTR)V_I4(&v), c->m_hWnd);
    v = Get(d, DISPID_READYSTATE);
    EXPECT_EQ(V_I4(&v), READYSTATE_COMPLETE);
    EXCEPINFO excep{};
    // The ready state is read-only from outside: the put fails with an exception whose scode gives
    // the reason.
    EXPECT_EQ(Put(d, DISPID_READYSTATE, XeVariantI4(1), &excep), DISP_E_EXCEPTION);
    EXPECT_EQ(excep.scode, CTL_E_SETNOTSUPPORTED);
    // The caller owns the strings in an EXCEPINFO.
    SysFreeString(excep.bstrDescription);
    LPOLESTR names[] = {(LPOLESTR)u"readystate"};
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, DISPID_READYSTATE);
    d->Release();
}

TEST_F(ControlTest, EventsReachTheContainerAndByReferenceAnswersComeBack) {
    Create();
    TestCtl* c = ControlOf(control);
    EXPECT_TRUE(c->Ping(21));
    EXPECT_EQ(c->lastCount, 42);
    EXPECT_EQ(control.reason, u"why");
    // The stock events: mouse moves over the window, ready-state changes.
    control.events.clear();
    // The event turns the key flags into two numbers: button 1 for the left one, and shift state 3
    // for Shift (1) plus Ctrl (2).
    SendMessageW(c->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT | MK_CONTROL, MAKELPARAM(12, 34));
    ASSERT_EQ(control.moves.size(), 1u);
    EXPECT_EQ(control.moves[0], (std::vector<LONG>{1, 3, 12, 34}));
    // Three calls give two events, because setting the state it already has fires nothing.
    c->SetReady(READYSTATE_LOADING);
    c->SetReady(READYSTATE_LOADING);
    c->SetReady(READYSTATE_COMPLETE);
    EXPECT_EQ(control.events, (std::vector<DISPID>{DISPID_MOUSEMOVE, DISPID_READYSTATECHANGE,
                                                   DISPID_READYSTATECHANGE}));
    // The source is the default one the class information names.
    IProvideClassInfo2* info = nullptr;
    ASSERT_EQ(control.GetControlUnknown()->QueryInterface(IID_IProvideClassInfo2, (void**)&info), S_OK);
    GUID source{};
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_TRUE(IsEqualGUID(source, kEvents));
    EXPECT_EQ(info->GetGUID(7, &source), E_INVALIDARG);
    info->Release();
}

TEST_F(ControlTest, AmbientPropertiesComeFromTheContainer) {
    host.backColor = 0x123456;
    Create();
    TestCtl* c = ControlOf(control);
    EXPECT_TRUE(c->AmbientUserMode());
    EXPECT_EQ(c->AmbientBackColor(), 0x123456u);
    IFontDisp* font = c->AmbientFont();
    ASSERT_NE(font, nullptr);
    IFont* f = nullptr;
    ASSERT_EQ(font->QueryInterface(IID_IFont, (void**)&f), S_OK);
    BSTR name = nullptr;
    f->get_Name(&name);
    EXPECT_EQ(std::u16string(name), u"MS Sans Serif");
    SysFreeString(name);
    f->Release();
    font->Release();
    // The control asks the container each time, so the new mode shows at once. The broadcast below
    // only brings the notification.
    host.userMode = false;
    EXPECT_FALSE(c->AmbientUserMode());
    host.GetControlContainer()->BroadcastAmbientPropertyChange(DISPID_AMBIENT_USERMODE);
    EXPECT_EQ(c->ambientChanges, std::vector<DISPID>{DISPID_AMBIENT_USERMODE});
}

TEST_F(ControlTest, VerbsActivateTheUserInterfaceAndOpenThePropertyFrame) {
    Create();
    TestCtl* c = ControlOf(control);
    IOleObject* ole = nullptr;
    ASSERT_EQ(control.GetControlUnknown()->QueryInterface(IID_IOleObject, (void**)&ole), S_OK);
    EXPECT_FALSE(c->IsUIActive());
    RECT r = place;
    EXPECT_EQ(ole->DoVerb(OLEIVERB_UIACTIVATE, nullptr, nullptr, 0, host.m_hWnd, &r), S_OK);
    EXPECT_TRUE(c->IsUIActive());
    EXPECT_EQ(GetFocus(), c->m_hWnd);
    // The control's own override takes verb 5, so it succeeds without the base class.
    EXPECT_EQ(ole->DoVerb(5, nullptr, nullptr, 0, host.m_hWnd, &r), S_OK);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_OPEN, nullptr, nullptr, 0, host.m_hWnd, &r), E_NOTIMPL);

    // Static, so that the lambda can reach it without a capture and still convert to a plain
    // function pointer. It is cleared because it outlives the test.
    static std::vector<CLSID> pagesShown;
    pagesShown.clear();
    auto previous = xeport::SetPropertyFrameService(
        [](HWND, LPCOLESTR, ULONG objects, LPUNKNOWN*, ULONG count, const CLSID* pages, LCID) -> HRESULT {
            if (objects != 1) return E_INVALIDARG;
            pagesShown.assign(pages, pages + count);
            return S_OK;
        });
    EXPECT_EQ(ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, host.m_hWnd, &r), S_OK);
    // Put back before the ASSERT that follows, which could otherwise leave the test with the
    // replacement still installed.
    xeport::SetPropertyFrameService(previous);
    ASSERT_EQ(pagesShown.size(), 1u);
    EXPECT_TRUE(IsEqualCLSID(pagesShown[0], kPage));
    // Recorded during Create, before any DoVerb call of this test.
    EXPECT_EQ(c->verbs.front(), OLEIVERB_INPLACEACTIVATE); // the container's own activation

    DWORD misc = 0;
    ole->GetMiscStatus(DVASPECT_CONTENT, &misc);
    // The same flags the control's type was declared with.
    EXPECT_EQ(misc, (DWORD)(OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE));
    SIZEL size{};
    ole->GetExtent(DVASPECT_CONTENT, &size);
    EXPECT_EQ(size.cx, 2646); // 100 pixels in HIMETRIC
    EXPECT_EQ(ole->GetExtent(DVASPECT_ICON, &size), DV_E_DVASPECT);
    ole->Release();

    ISpecifyPropertyPages* pages = nullptr;
    ASSERT_EQ(control.GetControlUnknown()->QueryInterface(IID_ISpecifyPropertyPages, (void**)&pages), S_OK);
    CAUUID list{};
    EXPECT_EQ(pages->GetPages(&list), S_OK);
    ASSERT_EQ(list.cElems, 1u);
    EXPECT_TRUE(IsEqualCLSID(list.pElems[0], kPage));
    // The array was allocated for the caller, who has to free it.
    CoTaskMemFree(list.pElems);
    pages->Release();

    // Keys reach the control through its in-place active object.
    IOleInPlaceActiveObject* activeObject = nullptr;
    ASSERT_EQ(control.GetControlUnknown()->QueryInterface(IID_IOleInPlaceActiveObject, (void**)&activeObject),
              S_OK);
    MSG f5{c->m_hWnd, WM_KEYDOWN, VK_F5, 0, 0, {}};
    MSG f6{c->m_hWnd, WM_KEYDOWN, VK_F6, 0, 0, {}};
    // F5 is claimed by the control's PreTranslateMessage; F6 is not and stays with the container.
    EXPECT_EQ(activeObject->TranslateAccelerator(&f5), S_OK);
    EXPECT_EQ(activeObject->TranslateAccelerator(&f6), S_FALSE);
    activeObject->Release();
}

namespace {

// Saves a control into a new stream and returns it rewound, ready for loading; the caller releases
// it. With clear set, the save also resets the control's modified flag.
IStream* SavedBy(IUnknown* control, bool clear = true) {
    IPersistStreamInit* p = nullptr;
    control->QueryInterface(IID_IPersistStreamInit, (void**)&p);
    IStream* s = nullptr;
    // TRUE lets the stream free its memory with its last release.
    CreateStreamOnHGlobal(nullptr, TRUE, &s);
    EXPECT_EQ(p->Save(s, clear), S_OK);
    p->Release();
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    return s;
}

// Reads the whole stream from the start, whatever its position, and rewinds it afterwards so that
// a Load can follow on the same stream.
std::vector<uint8_t> BytesOf(IStream* s) {
    STATSTG st{};
    s->Stat(&st, STATFLAG_NONAME);
    std::vector<uint8_t> b((size_t)st.cbSize.QuadPart);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    s->Read(b.data(), (ULONG)b.size(), &got);
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    return b;
}

// A control without a container. The destructor gives up the reference, so c must not be used once
// this object has gone.
struct Made {
    Made() {
        c = new TestCtl;
        unk = c->GetControllingUnknown();
    }
    ~Made() { unk->Release(); }
    TestCtl* c;
    IUnknown* unk;
};

} // namespace

TEST(ControlPersistence, StreamsAndMemoryKeepEveryExchangedProperty) {
    Made a;
    a.c->caption = u"saved";
    a.c->value = -5;
    a.c->flag = FALSE;
    a.c->small = 300;
    a.c->SetModifiedFlag();
    IStream* s = SavedBy(a.unk);
    EXPECT_FALSE(a.c->IsModified());
    const std::vector<uint8_t> bytes = BytesOf(s);
    // The count, then version, extent, stock mask, and the class's own.
    ASSERT_GE(bytes.size(), 4u);
    // The first four bytes are a little-endian count of all that follows. The blob is short enough
    // for the low two to hold it.
    EXPECT_EQ(bytes.size() - 4, (size_t)(bytes[0] | bytes[1] << 8));
    // Little-endian as well: the bytes 0, 0, 1 read as 0x10000.
    EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16, 0x10000);

    Made b;
    IPersistStreamInit* p = nullptr;
    b.unk->QueryInterface(IID_IPersistStreamInit, (void**)&p);
    // Works from the start because BytesOf has rewound the stream.
    EXPECT_EQ(p->Load(s), S_OK);
    EXPECT_EQ(b.c->caption, u"saved");
    EXPECT_EQ(b.c->value, -5);
    EXPECT_FALSE(b.c->flag);
    EXPECT_EQ(b.c->small, 300);
    EXPECT_EQ(b.c->GetVersionLoaded(), 0x10000u);
    ULARGE_INTEGER max{};
    p->GetSizeMax(&max);
    EXPECT_EQ(max.QuadPart, bytes.size());
    // Runs the exchange with defaults, so the values just loaded are replaced.
    EXPECT_EQ(p->InitNew(), S_OK);
    EXPECT_EQ(b.c->caption, u"cap");
    EXPECT_EQ(b.c->value, 7);
    p->Release();
    s->Release();

    // Memory holds the same bytes.
    IPersistMemory* m = nullptr;
    a.unk->QueryInterface(IID_IPersistMemory, (void**)&m);
    std::vector<uint8_t> mem(bytes.size());
    // A buffer one byte too small is refused outright.
    EXPECT_EQ(m->Save(mem.data(), TRUE, (ULONG)mem.size() - 1), STG_E_MEDIUMFULL);
    EXPECT_EQ(m->Save(mem.data(), TRUE, (ULONG)mem.size()), S_OK);
    EXPECT_EQ(mem, bytes);
    Made c;
    IPersistMemory* mc = nullptr;
    c.unk->QueryInterface(IID_IPersistMemory, (void**)&mc);
    EXPECT_EQ(mc->Load(mem.data(), (ULONG)mem.size()), S_OK);
    EXPECT_EQ(c.c->caption, u"saved");
    mc->Release();
    m->Release();
}

// The extent of a control through its object.
SIZEL ExtentOf(IUnknown* unk) {
    IOleObject* object = nullptr;
    unk->QueryInterface(IID_IOleObject, (void**)&object);
    SIZEL size{};
    // Without the interface the size stays 0 by 0.
    if (object) {
        object->GetExtent(DVASPECT_CONTENT, &size);
        object->Release();
    }
    return size;
}

// Each damaged blob has to fail as a whole: the load reports a read fault, the exchanged
// properties take their defaults, and the extent stays what it was before.
TEST(ControlPersistence, ADamagedBlobLeavesEveryPropertyAtItsDefault) {
    Made a;
    a.c->caption = u"long enough text";
    a.c->value = 99;
    // The extent comes before the damage: it must not stay either.
    IOleObject* object = nullptr;
    a.unk->QueryInterface(IID_IOleObject, (void**)&object);
    // Differs from the default 2646 by 1323, so an extent kept from a damaged blob would show.
    SIZEL size{5000, 4000};
    ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &size), S_OK);
    object->Release();
    IStream* s = SavedBy(a.unk);
    const std::vector<uint8_t> good = BytesOf(s);
    s->Release();
    std::vector<std::vector<uint8_t>> damaged;
    damaged.push_back({good.begin(), good.begin() + 3});          // no count
    damaged.push_back({good.begin(), good.end() - 1});            // the last byte missing
    std::vector<uint8_t> longer = good;                           // more than its values
    longer.push_back(0);
    // The count grows with the added byte, so the blob's length is consistent and only the unread
    // surplus is wrong.
    longer[0] = (uint8_t)(longer[0] + 1);
    damaged.push_back(longer);
    std::vector<uint8_t> huge = good;                             // a text count past the end
    // Offset of the caption's length: the leading count (4), then the three parts named here, 20
    // in all. Setting its third byte to 0x7F claims at least 0x7F0000 characters.
    const size_t text = 4 + 4 + 8 + 4;                            // version, extent, stock mask
    huge[text + 2] = 0x7F;
    damaged.push_back(huge);
    std::vector<uint8_t> over = good;                             // a count past the limit
    // The top byte of the leading count, which now claims at least 0x7F000000 bytes.
    over[3] = 0x7F;
    damaged.push_back(over);
    for (const auto& bytes : damaged) {
        Made b;
        // Neither value is a default, so finding u"cap" and 7 afterwards proves a reset and not
        // just an untouched control.
        b.c->caption = u"before";
        b.c->value = 1;
        const SIZEL given = ExtentOf(b.unk);
        IPersistStreamInit* p = nullptr;
        b.unk->QueryInterface(IID_IPersistStreamInit, (void**)&p);
        IStream* in = nullptr;
        xeport::CreateStreamOnBytes(bytes.data(), bytes.size(), &in);
        EXPECT_EQ(p->Load(in), STG_E_READFAULT) << bytes.size();
        EXPECT_EQ(b.c->caption, u"cap");
        EXPECT_EQ(b.c->value, 7);
        EXPECT_EQ(ExtentOf(b.unk).cx, given.cx);
        EXPECT_EQ(ExtentOf(b.unk).cy, given.cy);
        in->Release();
        p->Release();
    }
}

TEST(ControlPersistence, PropertyBagsHoldPropertiesByName) {
    Made a;
    a.c->caption = u"bag";
    a.c->value = 12;
    IPropertyBag* bag = nullptr;
    ASSERT_EQ(xeport::CreateMemoryPropertyBag(&bag), S_OK);
    IPersistPropertyBag* p = nullptr;
    a.unk->QueryInterface(IID_IPersistPropertyBag, (void**)&p);
    // The second TRUE asks for all properties, so those still at their defaults, such as Flag and
    // Small, are written too.
    EXPECT_EQ(p->Save(bag, TRUE, TRUE), S_OK);
    p->Release();
    // Expected texts: the version 0x10000 reads 65536, and a true flag is written as -1, the value
    // of VARIANT_TRUE.
    struct Row {
        const char16_t* name;
        const char16_t* text;
    } rows[] = {{u"_Version", u"65536"}, {u"_ExtentX", u"2646"}, {u"_ExtentY", u"1323"},
                {u"_StockProps", u"0"},  {u"Caption", u"bag"},   {u"Value", u"12"},
                {u"Flag", u"-1"},        {u"Small", u"-1"}};
    for (const Row& r : rows) {
        VARIANT v;
        VariantInit(&v);
        // The type set beforehand asks the bag for text, so numbers come back as strings as well.
        V_VT(&v) = VT_BSTR;
        ASSERT_EQ(bag->Read(r.name, &v, nullptr), S_OK);
        EXPECT_EQ(std::u16string(V_BSTR(&v)), r.text);
        VariantClear(&v);
    }
    bag->Release();

    // Page parameters are texts; what does not read as the type takes the default.
    IPropertyBag* page = nullptr;
    xeport::CreateMemoryPropertyBag(&page);
    VARIANT v = XeVariantText(u"not a number");
    page->Write(u"Value", &v);
    VariantClear(&v);
    v = XeVariantText(u"True");
    // Here and for the caption the case differs from the name the control exchanges, and the value
    // must still be found.
    page->Write(u"flag", &v);
    VariantClear(&v);
    v = XeVariantText(u"from page");
    page->Write(u"CAPTION", &v);
    VariantClear(&v);
    Made b;
    // Set away from the defaults first, so that 7 can only come from the fallback and TRUE only
    // from the page.
    b.c->value = 1;
    b.c->flag = FALSE;
    IPersistPropertyBag* pb = nullptr;
    b.unk->QueryInterface(IID_IPersistPropertyBag, (void**)&pb);
    EXPECT_EQ(pb->Load(page, nullptr), S_OK);
    EXPECT_EQ(b.c->value, 7);
    EXPECT_TRUE(b.c->flag);
    EXPECT_EQ(b.c->caption, u"from page");
    // The bag has no entry for this property, so it gets its default.
    EXPECT_EQ(b.c->small, -1);
    pb->Release();
    page->Release();
}

namespace {

class TestPage : public COlePropertyPage {
    DECLARE_DYNCREATE(TestPage)

public:
    // 4000 is the number its dialog template has to be registered under before activation. With 0
    // for the caption, the page's title is empty.
    TestPage() : COlePropertyPage(4000, 0) {}
    void OnObjectsChanged() override { ++changes; }
    int changes = 0;
};

IMPLEMENT_DYNCREATE(TestPage, COlePropertyPage)

} // namespace

TEST_F(ControlTest, APropertyPageShowsItsTemplateOverTheObjects) {
    xeport::DialogTemplateBuilder tpl(WS_CHILD | DS_SETFONT, 0, 0, 0, 200, 100, u"", 8, u"MS Shell Dlg");
    xeport::RegisterDialogTemplate(MAKEINTRESOURCEW(4000), tpl.Bytes());
    auto* page = new TestPage;
    IPropertyPage* p = nullptr;
    ASSERT_EQ(page->GetControllingUnknown()->QueryInterface(IID_IPropertyPage, (void**)&p), S_OK);
    // The interface pointer p now holds its own reference, so the one from creation is dropped and
    // p->Release() at the end gives up the last that the test holds.
    page->InternalRelease();
    Made target;
    IUnknown* objects[] = {target.unk};
    EXPECT_EQ(p->SetObjects(1, objects), S_OK);
    EXPECT_EQ(page->changes, 1);
    ULONG n = 0;
    // The array stays the page's own, so neither it nor its entries are released here.
    IDispatch** got = page->GetObjectArray(&n);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(CCmdTarget::FromIDispatch(got[0]), target.c);
    RECT r{5, 5, 205, 105};
    EXPECT_EQ(p->Activate(host.m_hWnd, &r, TRUE), S_OK);
    ASSERT_NE(page->m_hWnd, nullptr);
    EXPECT_EQ(GetParent(page->m_hWnd), host.m_hWnd);
    PROPPAGEINFO info{};
    EXPECT_EQ(p->GetPageInfo(&info), S_OK);
    EXPECT_EQ(std::u16string(info.pszTitle), u"");
    CoTaskMemFree(info.pszTitle);
    // S_OK means dirty and S_FALSE clean; Apply brings the page back to clean.
    EXPECT_EQ(p->IsPageDirty(), S_FALSE);
    page->SetModifiedFlag();
    EXPECT_EQ(p->IsPageDirty(), S_OK);
    EXPECT_EQ(p->Apply(), S_OK);
    EXPECT_EQ(p->IsPageDirty(), S_FALSE);
    EXPECT_EQ(p->Deactivate(), S_OK);
    // Deactivating destroys the window only. The page object lives on until its last reference
    // goes.
    EXPECT_EQ(page->m_hWnd, nullptr);
    // An empty list makes the page let go of the target before either is destroyed.
    EXPECT_EQ(p->SetObjects(0, nullptr), S_OK);
    p->Release();
}

namespace {
// Counts how often the framework really calls into the module, apart from how often Start and Stop
// are called.
struct Module : COleControlModule {
        BOOL InitInstance() override {
            ++starts;
            return answer;
        }
        int ExitInstance() override {
            ++stops;
            return 0;
        }
        int starts = 0, stops = 0;
        // FALSE stands for a module that refuses to start, so the test can tell started from
        // started successfully.
        BOOL answer = FALSE;
};
// A module object lives in its module, as theApp does.
Module g_module;
} // namespace

TEST(ControlModule, StartsOnceAndStopsOnlyAfterAStart) {
    Module& m = g_module;
    // Without a start before it, Stop must not reach ExitInstance.
    m.Stop();
    EXPECT_EQ(m.stops, 0);
    EXPECT_FALSE(m.Start());
    // The second call repeats the first answer without running InitInstance again.
    EXPECT_FALSE(m.Start());
    EXPECT_EQ(m.starts, 1);
    EXPECT_TRUE(m.IsStarted());
    EXPECT_FALSE(m.StartSucceeded());
    EXPECT_NE(m.m_hInstance, nullptr);
    // Even after a refused start the first Stop runs ExitInstance; the second does nothing.
    m.Stop();
    m.Stop();
    EXPECT_EQ(m.stops, 1);
}
