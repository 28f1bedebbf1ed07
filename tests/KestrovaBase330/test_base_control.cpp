// The base control module KestrovaBase330 loaded by name: its self-registration
// below HKEY_CLASSES_ROOT (kept in the user's half) and its removal, the control
// made by ProgID with its identity and page, its picture (white with an ellipse) in
// a device context and in a container window, and its saved state.
#include <xeport/comreg.h>
#include <xeport/mfcctl.h>
#include <xeport/mfcocc.h>
#include <xeport/module.h>
#include <xeport/objidl.h>
#include <xeport/typeinfo.h>
#include <xeport/userdraw.h>
#include <xeport/utf.h>
#include <xeport/wingdi.h>

#include "base_module.h"
#include "hosts/KestrovaBase330/KestrovaBase330Ids.h"
#include "ui_test_util.h"
#include "xe_class_registry.h"

using namespace uitest;

namespace {

// The reference binds to a static inside BaseModulePath, so the path is built on the first call,
// whatever the start-up order of other files, and lives until the program ends.
const std::u16string& kModule = BaseModulePath();
const std::u16string kClass = XeGuidText(CLSID_KestrovaBase330);
const std::u16string kPage = XeGuidText(CLSID_KestrovaBase330PropPage);
const std::u16string kLib = XeGuidText(LIBID_KestrovaBase330Lib);

// Each test gets the container support it needs before it runs, and afterwards the module may be
// unloaded while the user interface set up by the base fixture still exists.
struct BaseControl : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        AfxEnableControlContainer();
    }
    void TearDown() override {
        // Only a module that no longer has live objects is unloaded here, so a test must release
        // every interface it took before it ends.
        CoFreeUnusedLibraries();
        UiTest::TearDown();
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test then runs
    // on into its own checks.
    void Register() { ASSERT_EQ(CallBaseModule("DllRegisterServer"), S_OK); }
};

// The ellipse's outline is dark where it touches the bounds' edges; inside and in
// the corners the picture is white.
void ExpectPicture(HDC dc, RECT r) {
    // For the bounds 10, 5, 70, 45 the middle is cx = 40 and cy = 25, well away from the outline.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    EXPECT_EQ(GetPixel(dc, cx, cy), RGB(255, 255, 255)) << "inside";
    // The ellipse does not reach into the corners, so these two points show the background. Right
    // and bottom lie outside the rectangle: for 70 and 45 the last pixel is (69, 44), and the
    // point one further in is (68, 43).
    EXPECT_EQ(GetPixel(dc, r.left + 1, r.top + 1), RGB(255, 255, 255)) << "corner";
    EXPECT_EQ(GetPixel(dc, r.right - 2, r.bottom - 2), RGB(255, 255, 255)) << "corner";
    // The outline touches the bounds only at the middle of each side, so the edge points need cx
    // or cy exactly: (10, 25), (40, 5) and (40, 44) for the bounds above.
    EXPECT_EQ(GetPixel(dc, r.left, cy), RGB(0, 0, 0)) << "left edge";
    EXPECT_EQ(GetPixel(dc, cx, r.top), RGB(0, 0, 0)) << "top edge";
    EXPECT_EQ(GetPixel(dc, cx, r.bottom - 1), RGB(0, 0, 0)) << "bottom edge";
}

TEST_F(BaseControl, RegistersItsClassPageAndLibraryAndTakesThemAwayAgain) {
    Register();
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass), u"KestrovaBase330 Control");
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\ProgID"), u"KESTROVABASE33.KestrovaBase33Ctrl.1");
    // Creating the control later loads whatever file is named here, so it has to be the very path
    // the test called the entry point in.
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\InprocServer32"), kModule);
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\ToolboxBitmap32"), kModule + u", 1");
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\MiscStatus"), u"0");
    // 131217 is 0x20091 in decimal, the same status the next test expects from the live object.
    // The subkey 1 holds the status for DVASPECT_CONTENT.
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\MiscStatus\\1"), u"131217");
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\Control"), u"");
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\TypeLib"), kLib);
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass + u"\\Version"), u"1.0");
    EXPECT_EQ(XeClassValue(u"KESTROVABASE33.KestrovaBase33Ctrl.1"), u"KestrovaBase330 Control");
    // The name leads to the class and the class key's ProgID leads back to the name, so lookups in
    // both directions agree.
    EXPECT_EQ(XeClassValue(u"KESTROVABASE33.KestrovaBase33Ctrl.1\\CLSID"), kClass);
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kPage), u"KestrovaBase330 Property Page");
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kPage + u"\\InprocServer32"), kModule);
    EXPECT_TRUE(XeClassKeyExists(u"TypeLib\\" + kLib + u"\\1.0"));
    // Machine-wide, without component categories.
    EXPECT_FALSE(XeClassKeyExists(u"CLSID\\" + kClass + u"\\Implemented Categories"));
    EXPECT_FALSE(XeClassKeyExists(u"Component Categories"));
    // Twice is the same.
    Register();
    EXPECT_EQ(XeClassValue(u"CLSID\\" + kClass), u"KestrovaBase330 Control");

    EXPECT_EQ(CallBaseModule("DllUnregisterServer"), S_OK);
    // Every top-level key checked after registration is checked again: the class, its page, the
    // ProgID and the library's version.
    EXPECT_FALSE(XeClassKeyExists(u"CLSID\\" + kClass));
    EXPECT_FALSE(XeClassKeyExists(u"CLSID\\" + kPage));
    EXPECT_FALSE(XeClassKeyExists(u"KESTROVABASE33.KestrovaBase33Ctrl.1"));
    EXPECT_FALSE(XeClassKeyExists(u"TypeLib\\" + kLib + u"\\1.0"));
    // The library is gone, so its removal fails the second time.
    EXPECT_EQ(CallBaseModule("DllUnregisterServer"), SELFREG_E_TYPELIB);
    IUnknown* none = nullptr;
    // With the class key gone there is no module path to load from, so creation fails before any
    // object exists and there is nothing to release.
    EXPECT_EQ(CoCreateInstance(CLSID_KestrovaBase330, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, (void**)&none),
              REGDB_E_CLASSNOTREG);
}

TEST_F(BaseControl, MadeByProgIdItDrawsWhiteWithAnEllipse) {
    Register();
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"KESTROVABASE33.KestrovaBase33Ctrl.1", &clsid), S_OK);
    // The class found by name is compared with the constant, since the rest of the test creates
    // the control once through the one and once through the other.
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_KestrovaBase330));
    IOleObject* object = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, (void**)&object), S_OK);
    // Its one page is the empty "General" page.
    XeExpectControlIdentity(object, u"KestrovaBase330 Control", 0x20091u, CLSID_KestrovaBase330PropPage, u"General");
    // A fatal failure inside the helper returns only from the helper, so the test has to ask for
    // it and stop here itself.
    if (HasFatalFailure()) return;
    // The class information comes from the registered library; both interfaces are
    // empty.
    IProvideClassInfo* classInfo = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IProvideClassInfo, (void**)&classInfo), S_OK);
    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(classInfo->GetClassInfo(&coclass), S_OK);
    BSTR name = nullptr;
    // MEMBERID_NIL asks for the name of the type itself rather than of a member. The returned
    // string belongs to the caller, which is why it is freed below.
    coclass->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::u16string(name), u"KestrovaBase330");
    SysFreeString(name);
    coclass->Release();
    classInfo->Release();
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IDispatch, (void**)&dispatch), S_OK);
    LPOLESTR member[] = {(LPOLESTR)u"AboutBox"};
    DISPID id = 0;
    // The dispatch interface has no members, so even a name that many controls offer must not be
    // found.
    EXPECT_NE(dispatch->GetIDsOfNames(IID_NULL, member, 1, 0, &id), S_OK);
    dispatch->Release();
    // Drawn into a bitmap of a device context over black.
    IViewObject* view = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IViewObject, (void**)&view), S_OK);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 50);
    ReleaseDC(nullptr, screen);
    // The bitmap selected before is kept, because ours can be deleted only after it has been
    // selected out of the device context again.
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all{0, 0, 80, 50};
    // On a black ground any white pixel must come from the control, and a pixel outside the bounds
    // shows whether it painted too far.
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // The bounds are smaller than the 80 x 50 bitmap: 10 pixels are left over at each side and 5
    // above and below.
    const RECTL bounds{10, 5, 70, 45};
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
    ExpectPicture(dc, RECT{10, 5, 70, 45});
    // The point (5, 5) is left of the bounds, which begin at x = 10, so it must keep the black
    // fill.
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0)) << "nothing outside the bounds";
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    view->Release();
    object->Release();
    // In a container's window the same picture fills the control's window.
    CWnd host, control;
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    // The place is 20, 10 to 120, 70 in the host, so the control's own client area is 100 x 60,
    // and the picture is checked with the origin at 0, 0.
    ASSERT_TRUE(control.CreateControl(CLSID_KestrovaBase330, nullptr, WS_CHILD | WS_VISIBLE, RECT{20, 10, 120, 70},
                                      &host, 5));
    // This paints at once instead of waiting for a message loop, so the pixels are there when they
    // are read.
    UpdateWindow(control.m_hWnd);
    HDC wdc = GetDC(control.m_hWnd);
    ExpectPicture(wdc, RECT{0, 0, 100, 60});
    ReleaseDC(control.m_hWnd, wdc);
    // The child goes before its parent, and both windows go before the fixture is taken down.
    control.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(BaseControl, ItsSavedStateIsTheVersionAndTheExtent) {
    Register();
    IPersistStreamInit* first = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_KestrovaBase330, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStreamInit,
                               (void**)&first),
              S_OK);
    IOleObject* object = nullptr;
    first->QueryInterface(IID_IOleObject, (void**)&object);
    // Extents are in hundredths of a millimetre, so this is 50 mm by 25 mm. The two differing
    // values would show a swap of width and height.
    SIZEL size{5000, 2500};
    ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &size), S_OK);
    IStream* s = nullptr;
    // TRUE makes the stream own its memory, which is freed with the last Release.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    ASSERT_EQ(first->Save(s, TRUE), S_OK);
    // The blob: its count, then the version 1.0, the extent and the stock mask.
    STATSTG stat{};
    s->Stat(&stat, STATFLAG_NONAME);
    // The count takes 4 bytes; the 16 it announces are 4 for the version, 8 for the two extent
    // values and 4 for the mask.
    EXPECT_EQ(stat.cbSize.QuadPart, 4u + 16u);
    LARGE_INTEGER zero{};
    // Saving leaves the stream's position at the end, so it has to go back to the start before
    // reading.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    uint8_t bytes[20] = {};
    ULONG got = 0;
    s->Read(bytes, 20, &got);
    EXPECT_EQ(bytes[0], 16);
    // The number is stored with its lowest byte first. The major version sits in the upper half,
    // so 1.0 is 0x00010000 and its 1 is in bytes[6].
    EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24, 0x10000);
    // An older version is converted; the extent comes back.
    bytes[6] = 0;
    // Clearing bytes[6] takes away the major 1, and the 9 here makes the version 0x00000900, which
    // is below 0x00010000.
    bytes[5] = 9;
    IStream* older = nullptr;
    xeport::CreateStreamOnBytes(bytes, 20, &older);
    IPersistStreamInit* second = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_KestrovaBase330, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStreamInit,
                               (void**)&second),
              S_OK);
    EXPECT_EQ(second->Load(older), S_OK);
    IOleObject* secondObject = nullptr;
    second->QueryInterface(IID_IOleObject, (void**)&secondObject);
    SIZEL back{};
    secondObject->GetExtent(DVASPECT_CONTENT, &back);
    // The second control was never given an extent directly, so these values can only have come
    // out of the changed bytes.
    EXPECT_EQ(back.cx, 5000);
    EXPECT_EQ(back.cy, 2500);
    secondObject->Release();
    second->Release();
    older->Release();
    s->Release();
    object->Release();
    first->Release();
}

} // namespace
