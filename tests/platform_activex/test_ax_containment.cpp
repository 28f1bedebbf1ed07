// Control containment of the window objects: controls created in a parent's
// container with a window of their own or windowless, loaded from a persisted
// stream, their events reaching the window objects, ambient properties answered
// by the container window, windowless drawing, and teardown releasing the control.
#include <xeport/mfcfile.h>
#include <xeport/mfcocc.h>
#include <xeport/objidl.h>
#include <xeport/olectl.h>
#include <xeport/sysparams.h>
#include <xeport/userdraw.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <string>
#include <vector>

#include "ax_host_fixtures.h"

using namespace axhost;

namespace {

// The container window: ambient answers it was told to give, events it took.
class Host : public CWnd {
public:
    // Answers only the background colour, and only when backColor is 0 or more. Everything else
    // goes to CWnd, whose defaults the ambient test checks first.
    BOOL OnAmbientProperty(COleControlSite* site, DISPID id, VARIANT* value) override {
        if (id == DISPID_AMBIENT_BACKCOLOR && backColor >= 0) {
            V_VT(value) = VT_I4;
            V_I4(value) = backColor;
            return TRUE;
        }
        return CWnd::OnAmbientProperty(site, id, value);
    }
    // extra points to an AFX_EVENT only when the code is CN_EVENT, so the cast waits for that
    // check. Returning TRUE ends the routing; other commands keep their normal way through CWnd.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override {
        if (code == CN_EVENT) {
            events.push_back(static_cast<AFX_EVENT*>(extra)->m_dispid);
            ids.push_back(id);
            return TRUE;
        }
        return CWnd::OnCmdMsg(id, code, extra, info);
    }
    // A white background, so that what a control left behind is gone after a repaint.
    BOOL OnEraseBkgnd(HDC dc) {
        RECT r;
        GetClientRect(&r);
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
        return TRUE;
    }
    // -1 means no answer of its own. A colour is never negative here, so the two cannot be mixed
    // up.
    LONG backColor = -1;
    // events and ids grow together: entry n of one belongs to entry n of the other.
    std::vector<DISPID> events;
    std::vector<UINT> ids;
    DECLARE_MESSAGE_MAP()
};

// OnEraseBkgnd overrides nothing; it is reached only through this map. Without the entry the white
// fill would not run, and pixels of a moved or hidden control could stay on the window.
BEGIN_MESSAGE_MAP(Host, CWnd)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

// A control's window object that takes its events and answers them.
class EventWnd : public CWnd {
public:
    // With take off, the event goes on to CWnd and from there to the container window. With it on,
    // the event stops here, and answer becomes the result the control gets for it.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override {
        if (code != CN_EVENT || !take) return CWnd::OnCmdMsg(id, code, extra, info);
        auto* e = static_cast<AFX_EVENT*>(extra);
        events.push_back(e->m_dispid);
        // 99 stands for an event that came without parameters, so it cannot be confused with an
        // event of 0 arguments.
        args.push_back(e->m_pDispParams ? e->m_pDispParams->cArgs : 99);
        e->m_hResult = answer;
        return TRUE;
    }
    bool take = true;
    HRESULT answer = S_OK;
    std::vector<DISPID> events;
    std::vector<UINT> args;
};

// The pointer returned carries a reference of its own, which the caller must release.
// GetControlUnknown adds none, so the IUnknown is not released here. Null means there is no
// control or it has no IDispatch.
IDispatch* Dispatch(const CWnd& w) {
    IUnknown* u = w.GetControlUnknown();
    IDispatch* d = nullptr;
    if (u) u->QueryInterface(IID_IDispatch, (void**)&d);
    return d;
}

LONG GetLong(const CWnd& w, DISPID id) {
    IDispatch* d = Dispatch(w);
    // AX_NO_RESULT stands for a missing control and also for a value that cannot be turned into a
    // number, so neither passes for a real 0.
    if (!d) return AX_NO_RESULT;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT v;
    VariantInit(&v);
    d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr);
    d->Release();
    VARIANT asLong;
    VariantInit(&asLong);
    const LONG n = SUCCEEDED(VariantChangeType(&asLong, &v, 0, VT_I4)) ? asLong.lVal : AX_NO_RESULT;
    VariantClear(&v);
    return n;
}

std::u16string GetText(const CWnd& w, DISPID id) {
    IDispatch* d = Dispatch(w);
    // "?" marks a missing control, while an empty string means that the control answered with no
    // text.
    if (!d) return u"?";
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT v;
    VariantInit(&v);
    d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr);
    d->Release();
    // Copied before VariantClear, which frees the string the variant owns.
    std::u16string s = v.vt == VT_BSTR && v.bstrVal ? std::u16string(v.bstrVal) : u"";
    VariantClear(&v);
    return s;
}

// Raise(which) on the control; its answer.
HRESULT Raise(IDispatch* d, LONG which) {
    if (!d) return E_POINTER;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    arg.lVal = which;
    DISPPARAMS p = {&arg, nullptr, 1, 0};
    VARIANT r;
    VariantInit(&r);
    d->Invoke(DISPID_AX_RAISE, IID_NULL, 0, DISPATCH_METHOD, &p, &r, nullptr, nullptr);
    // The control hands the event's HRESULT back as the return value of Raise. If Invoke fails, r
    // stays empty and the result is E_UNEXPECTED, so a failed call is not taken for S_OK.
    return r.vt == VT_I4 ? r.lVal : E_UNEXPECTED;
}

HRESULT Raise(const CWnd& w, LONG which) {
    IDispatch* d = Dispatch(w);
    const HRESULT hr = Raise(d, which);
    if (d) d->Release();
    return hr;
}

// The stream a plain control saves with the caption given.
std::vector<BYTE> SavedStream(const WCHAR* caption) {
    IDispatch* control = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_XeAxTest, nullptr, CLSCTX_ALL, IID_IDispatch,
                               (void**)&control),
              S_OK);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(caption);
    // A property put has to name its value argument with DISPID_PROPERTYPUT; the value is then the
    // one named argument of the call.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS p = {&v, &named, 1, 1};
    control->Invoke(DISPID_AX_CAPTION, IID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr,
                    nullptr);
    VariantClear(&v);
    IPersistStreamInit* persist = nullptr;
    control->QueryInterface(IID_IPersistStreamInit, (void**)&persist);
    IStream* stream = nullptr;
    // TRUE lets the stream free its memory with its last release, so the bytes are copied out
    // before that.
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    persist->Save(stream, TRUE);
    STATSTG stat{};
    stream->Stat(&stat, 1);
    std::vector<BYTE> bytes((size_t)stat.cbSize.QuadPart);
    // Save leaves the position behind the last byte written. Without going back to the start, Read
    // would return nothing.
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    stream->Read(bytes.data(), (ULONG)bytes.size(), &got);
    stream->Release();
    persist->Release();
    control->Release();
    return bytes;
}

// One reference taken on the control; true when it was the last one left after
// the control's window object let go.
struct Held {
    explicit Held(const CWnd& w) : unknown(w.GetControlUnknown()) {
        // Takes a reference of its own, so the control outlives its window object and its count
        // can still be asked for. It must therefore be made before DestroyWindow, while the window
        // object still knows the control.
        if (unknown) unknown->AddRef();
    }
    // Release returns the references that remain: if the window side let go, this one was the last
    // and the result is 0. A leaked reference gives 1 or more. The pointer is cleared, so a second
    // call returns false and the destructor does not release again.
    bool OnlyOneLeft() {
        if (!unknown) return false;
        const ULONG n = unknown->Release();
        unknown = nullptr;
        return n == 0;
    }
    ~Held() {
        if (unknown) unknown->Release();
    }
    IUnknown* unknown;
};

COLORREF PixelAt(HWND hwnd, int x, int y) {
    const HDC dc = GetDC(hwnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

// Runs until the queue is empty. Paint messages are handed out only while part of a window is
// invalid, so pending painting is done when this returns, and pixels and draw counts can be read.
void PumpAll() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

class ContainmentTest : public testing::Test {
protected:
    // The container support must be on before any CreateControl. The host is created visible
    // because the drawing test reads pixels from its window.
    void SetUp() override {
        RegisterTestControl();
        AfxEnableControlContainer();
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                  200, nullptr, nullptr));
    }
    // 100 wide and 50 high in the host's client coordinates: left 10, top 20, right 110, bottom
    // 70.
    const RECT place{10, 20, 110, 70};
    Host host;
};

TEST_F(ContainmentTest, AWindowedControlGetsAChildWindowOfTheParentWithTheIdAndStyle) {
    CWnd control;
    ASSERT_TRUE(control.CreateControl(CLSID_XeAxTest, nullptr, WS_CHILD | WS_VISIBLE | WS_DISABLED,
                                      place, &host, 77));
    ASSERT_NE(control.m_hWnd, nullptr);
    // The permanent map must give this very object and not a temporary wrapper, since messages for
    // the control's window have to find it.
    EXPECT_EQ(CWnd::FromHandlePermanent(control.m_hWnd), &control);
    EXPECT_EQ(GetParent(control.m_hWnd), host.m_hWnd);
    EXPECT_EQ(control.GetDlgCtrlID(), 77);
    EXPECT_TRUE(control.IsWindowVisible());
    EXPECT_FALSE(control.IsWindowEnabled());
    RECT r;
    control.GetWindowRect(&r);
    // GetWindowRect gives screen coordinates. Converted to the host's client area they can be
    // compared with place, so left is 10 and bottom 70.
    host.ScreenToClient(&r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 70);
    EXPECT_EQ(GetLong(control, DISPID_AX_WINDOWED), 1);
    // The control's own window is the one it reports in place.
    IOleInPlaceObject* inPlace = nullptr;
    control.GetControlUnknown()->QueryInterface(IID_IOleInPlaceObject, (void**)&inPlace);
    HWND own = nullptr;
    inPlace->GetWindow(&own);
    inPlace->Release();
    EXPECT_EQ(own, control.m_hWnd);
    ASSERT_NE(host.GetControlContainer(), nullptr);
    EXPECT_EQ(host.GetControlContainer()->FindItem(77), control.GetControlSite());

    // Placing the window object places the control.
    control.MoveWindow(5, 6, 50, 40);
    // MoveWindow takes a width and not a right edge, so 5 plus 50 gives the 55 expected below.
    control.GetWindowRect(&r);
    host.ScreenToClient(&r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right, 55);

    // Saved first, because DestroyWindow clears m_hWnd and the old handle is needed to see that
    // the window is gone.
    const HWND gone = control.m_hWnd;
    Held held(control);
    EXPECT_TRUE(control.DestroyWindow());
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(control.m_hWnd, nullptr);
    EXPECT_EQ(control.GetControlUnknown(), nullptr);
    EXPECT_EQ(host.GetControlContainer()->GetSiteCount(), 0);
    EXPECT_TRUE(held.OnlyOneLeft());
}

TEST_F(ContainmentTest, ControlsThatCannotBeCreatedOrActivatedLeaveNothing) {
    // A class id the test does not register, so creation fails at the lookup. The other entry is a
    // registered variant, and both must leave the window object as empty as before.
    const CLSID unknown = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    for (const CLSID* clsid : {&CLSID_XeAxTestBroken, &unknown}) {
        CWnd control;
        EXPECT_FALSE(control.CreateControl(*clsid, nullptr, WS_CHILD | WS_VISIBLE, place, &host, 1));
        EXPECT_EQ(control.m_hWnd, nullptr);
        EXPECT_EQ(control.GetControlUnknown(), nullptr);
        EXPECT_EQ(control.GetControlSite(), nullptr);
    }
    // The container itself was made by the attempts and stays with the host; what must not stay is
    // a site for a failed control.
    EXPECT_EQ(host.GetControlContainer()->GetSiteCount(), 0);
    // Without a parent window there is no container to put it in.
    CWnd orphan, noWindow;
    EXPECT_FALSE(orphan.CreateControl(CLSID_XeAxTest, nullptr, WS_CHILD, place, &noWindow, 1));
    EXPECT_FALSE(orphan.CreateControl(CLSID_XeAxTest, nullptr, WS_CHILD, place, nullptr, 1));
}

TEST_F(ContainmentTest, APersistedStreamIsLoadedAtCreationOrTheCreationFails) {
    const std::vector<BYTE> saved = SavedStream(u"saved");
    // Gives each creation its own file, placed at the start. Write leaves the position at the end,
    // and a control loading from there would find no data.
    auto file = [&] {
        auto f = std::make_unique<CMemFile>(1024);
        f->Write(saved.data(), (UINT)saved.size());
        f->SeekToBegin();
        return f;
    };
    {
        CWnd control;
        auto f = file();
        ASSERT_TRUE(control.CreateControl(CLSID_XeAxTest, nullptr, WS_CHILD, place, &host, 1,
                                          f.get(), FALSE));
        EXPECT_EQ(GetText(control, DISPID_AX_CAPTION), u"saved");
        // Exactly one load: the stream is neither skipped nor read twice during creation.
        EXPECT_EQ(GetLong(control, DISPID_AX_LOADCOUNT), 1);
    }
    // A control that refuses the stream, one without a stream interface, and the
    // storage form (not offered) all fail.
    const struct {
        const CLSID* clsid;
        BOOL storage;
    } refused[] = {{&CLSID_XeAxTestLate, FALSE}, {&CLSID_XeAxTestMemory, FALSE},
                   {&CLSID_XeAxTest, TRUE}};
    for (const auto& c : refused) {
        CWnd control;
        auto f = file();
        EXPECT_FALSE(control.CreateControl(*c.clsid, nullptr, WS_CHILD, place, &host, 1, f.get(),
                                           c.storage));
        EXPECT_EQ(control.GetControlUnknown(), nullptr);
    }
    // Without a stream the control starts new.
    CWnd fresh;
    ASSERT_TRUE(fresh.CreateControl(CLSID_XeAxTestLate, nullptr, WS_CHILD, place, &host, 1));
    // The class that refused the stream above is created without one, so the earlier failure came
    // from the stream and not from the class.
    EXPECT_EQ(GetLong(fresh, DISPID_AX_LOADCOUNT), 0);
    // The loaded control went with its block and the refused ones left no site, so only fresh is
    // counted.
    EXPECT_EQ(host.GetControlContainer()->GetSiteCount(), 1);
}

TEST_F(ContainmentTest, EventsReachTheControlsWindowObjectAndAnswerTheControl) {
    EventWnd control;
    ASSERT_TRUE(control.CreateControl(CLSID_XeAxTest, nullptr, WS_CHILD, place, &host, 42));
    // The answer makes a full round: the window object sets it in the event, the control receives
    // it from its sink, and Raise returns it. An error code is used first because S_OK would also
    // come back if the answer were lost.
    control.answer = E_NOTIMPL;
    EXPECT_EQ(Raise(control, AX_RAISE_ASK), E_NOTIMPL);
    control.answer = S_OK;
    EXPECT_EQ(Raise(control, AX_RAISE_CHANGED), S_OK);
    EXPECT_EQ(control.events, (std::vector<DISPID>{DISPID_AXE_ASK, DISPID_AXE_CHANGED}));
    EXPECT_EQ(control.args, (std::vector<UINT>{3, 2}));
    // An event taken by the control's own window object goes no further.
    EXPECT_TRUE(host.events.empty());

    // A window object that does not take them leaves them to the container window.
    control.take = false;
    EXPECT_EQ(Raise(control, AX_RAISE_PING), S_OK);
    EXPECT_EQ(host.events, (std::vector<DISPID>{DISPID_AXE_PING}));
    // The container window is told the id given to CreateControl, which is how it tells its
    // controls apart.
    EXPECT_EQ(host.ids, (std::vector<UINT>{42}));

    // After teardown the control fires into nothing.
    Held held(control);
    control.DestroyWindow();
    IDispatch* d = nullptr;
    // The window object has already let go of the control, so the interface is asked for through
    // the held reference.
    held.unknown->QueryInterface(IID_IDispatch, (void**)&d);
    EXPECT_EQ(S_OK, Raise(d, AX_RAISE_PING));
    // Released before the count is asked for; otherwise this reference would make OnlyOneLeft
    // return false.
    d->Release();
    EXPECT_EQ(host.events.size(), 1u);
    EXPECT_TRUE(held.OnlyOneLeft());
}

TEST_F(ContainmentTest, AmbientPropertiesComeFromTheContainerWindowThenItsDefaults) {
    {
        CWnd control;
        ASSERT_TRUE(control.CreateControl(CLSID_XeAxTest, nullptr, WS_CHILD, place, &host, 1));
        // The defaults: the system's button face, user mode.
        EXPECT_EQ(GetLong(control, DISPID_AX_SITEBACK), (LONG)(0x80000000u | COLOR_BTNFACE));
        // -1 is Automation's true. The background above is in the OLE form of a system colour, an
        // index with the top bit set, and not an RGB value.
        EXPECT_EQ(GetLong(control, DISPID_AX_SITEUSER), -1);
    }
    // Set before the second control is created, so the test does not depend on telling an existing
    // control about a change.
    host.backColor = 0x123456;
    CWnd control;
    ASSERT_TRUE(control.CreateControl(CLSID_XeAxTest, nullptr, WS_CHILD, place, &host, 1));
    EXPECT_EQ(GetLong(control, DISPID_AX_SITEBACK), 0x123456);
}

TEST_F(ContainmentTest, AWindowlessControlIsDrawnInItsParentsPaint) {
    CWnd control;
    ASSERT_TRUE(control.CreateControl(CLSID_XeAxTestWindowless, nullptr, WS_CHILD | WS_VISIBLE,
                                      place, &host, 5));
    // Creation succeeds although there is no window handle, so m_hWnd cannot be used to tell
    // whether a windowless control exists; the control's unknown can.
    EXPECT_EQ(control.m_hWnd, nullptr);
    ASSERT_NE(control.GetControlUnknown(), nullptr);
    EXPECT_EQ(GetLong(control, DISPID_AX_WINDOWED), 2);
    EXPECT_TRUE(control.IsWindowVisible());
    // Drawing happens in the host's WM_PAINT, so the queue has to be emptied before the count or
    // the pixels mean anything.
    PumpAll();
    EXPECT_GE(GetLong(control, DISPID_AX_DRAWCOUNT), 1);
    // (50, 40) lies inside 10 to 110 by 20 to 70, where the control fills with green; (200, 150)
    // lies outside, so the control must not draw past its place.
    EXPECT_EQ(PixelAt(host.m_hWnd, 50, 40), RGB(0, 255, 0));
    EXPECT_NE(PixelAt(host.m_hWnd, 200, 150), RGB(0, 255, 0));

    // Moved, it is drawn at its new place; hidden, it is not drawn.
    control.MoveWindow(150, 100, 40, 40);
    PumpAll();
    // The new place runs from 150 to 190 and from 100 to 140, so (160, 110) is inside it. The old
    // point must have been repainted with the host's white background.
    EXPECT_EQ(PixelAt(host.m_hWnd, 160, 110), RGB(0, 255, 0));
    EXPECT_NE(PixelAt(host.m_hWnd, 50, 40), RGB(0, 255, 0));
    control.ShowWindow(SW_HIDE);
    EXPECT_FALSE(control.IsWindowVisible());
    PumpAll();
    // Read after the repaint caused by hiding has run, so the full repaint forced next is the only
    // thing that could raise the count.
    const LONG draws = GetLong(control, DISPID_AX_DRAWCOUNT);
    InvalidateRect(host.m_hWnd, nullptr, TRUE);
    PumpAll();
    EXPECT_EQ(GetLong(control, DISPID_AX_DRAWCOUNT), draws);
    EXPECT_NE(PixelAt(host.m_hWnd, 160, 110), RGB(0, 255, 0));

    // The container draws it into any device context on request.
    control.ShowWindow(SW_SHOW);
    // The queue is not pumped after ShowWindow, so the paint it may have caused is still waiting.
    // The one extra draw comes from the direct OnPaint call alone.
    const HDC dc = GetDC(host.m_hWnd);
    host.GetControlContainer()->OnPaint(dc);
    ReleaseDC(host.m_hWnd, dc);
    EXPECT_EQ(GetLong(control, DISPID_AX_DRAWCOUNT), draws + 1);

    Held held(control);
    control.DestroyWindow();
    EXPECT_TRUE(held.OnlyOneLeft());
}

TEST_F(ContainmentTest, ControlsGoWithTheirWindowObjectOrTheirParent) {
    // Kept on the heap because it has to outlive the block in which the control's window object
    // lives and is destroyed.
    Held* first = nullptr;
    {
        CWnd control;
        ASSERT_TRUE(control.CreateControl(CLSID_XeAxTestWindowless, nullptr, WS_CHILD, place,
                                          &host, 1));
        first = new Held(control);
    }
    EXPECT_TRUE(first->OnlyOneLeft());
    delete first;

    // Owned separately so that the parent can be destroyed while the control's window object still
    // exists.
    auto parent = std::make_unique<CWnd>();
    ASSERT_TRUE(parent->CreateEx(0, nullptr, u"p", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                 nullptr));
    CWnd control;
    ASSERT_TRUE(control.CreateControl(CLSID_XeAxTest, nullptr, WS_CHILD, place, parent.get(), 1));
    Held held(control);
    // Destroying the parent takes its container and the site with it. The control's window object
    // survives but must be cut off, or its later destructor would work on a site that is gone.
    parent.reset();
    EXPECT_EQ(control.GetControlSite(), nullptr);
    EXPECT_EQ(control.GetControlUnknown(), nullptr);
    EXPECT_TRUE(held.OnlyOneLeft());
}

TEST(MemFile, GrowsInStepsAndReadsBackWhatWasWritten) {
    // Grows in steps of 4 bytes, so six bytes need more than one step. The length reported is the
    // 6 bytes written and not the space reserved.
    CMemFile f(4);
    EXPECT_TRUE(f.Write("abcdef", 6));
    EXPECT_EQ(f.GetLength(), 6u);
    f.SeekToBegin();
    // Filled with zeros, so the six bytes read are followed by a terminator and can be compared as
    // a string. Asking for 8 returns the 6 there are.
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 8), 6u);
    EXPECT_STREQ(buf, "abcdef");
    // Two before the end of 6 is position 4. The next call would lead to -6; it returns 4, so the
    // position has not moved.
    EXPECT_EQ(f.Seek(-2, CFile::end), 4u);
    EXPECT_EQ(f.Seek(-10, CFile::current), 4u); // before the start: refused
    // A block attached without growing reads as it is and cannot grow.
    BYTE fixed[3] = {'x', 'y', 'z'};
    CMemFile g(fixed, 3);
    EXPECT_EQ(g.Read(buf, 2), 2u);
    EXPECT_EQ(g.Seek(0, CFile::end), 3u);
    EXPECT_FALSE(g.Write("q", 1));
}

TEST(RuntimeClass, NamesBasesAndMakesObjects) {
    const CRuntimeClass* wnd = RUNTIME_CLASS(CWnd);
    EXPECT_STREQ(wnd->m_lpszClassName, "CWnd");
    EXPECT_TRUE(wnd->IsDerivedFrom(RUNTIME_CLASS(CCmdTarget)));
    EXPECT_FALSE(RUNTIME_CLASS(CCmdTarget)->IsDerivedFrom(wnd));
    // The object is made from the class description alone and belongs to the caller, who deletes
    // it through CObject.
    CObject* made = wnd->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    delete made;
    // CCmdTarget has a class description for type checks but cannot be created from it, so callers
    // of CreateObject must be ready for null.
    EXPECT_EQ(RUNTIME_CLASS(CCmdTarget)->CreateObject(), nullptr);
}

} // namespace
