// Shapes of a form document, made by the library loaded by name, painted through the
// form window on the headless display, repainted when they change or move, and
// driven by the form's script.
#include <gtest/gtest.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "comm_doubles.h"
#include "table_fixtures.h"
#include "xe_bin_dir.h"

namespace {

using namespace commtest;
using xecomtest::U8;

// Tests here build a form from document text, let the component library create the shapes named in
// it, and judge them by pixels read back or by the area the form window still has to paint. The
// fixture makes the library known, opens a host window and creates the form's window inside it, so
// a test calls Build before it looks up a shape with Part. PixelAt forces a full repaint and reads
// one pixel, while Invalidated clears pending painting, runs an action and returns the area it
// dirtied. Teardown destroys the objects first and unloads the library last.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// A top form with a window of its own inside a host window, built from a document.
class WindowForm : public CommForm {
public:
    // The form acts as its own container and asks for no login, so it can be built without a
    // session. Its 600 x 440 rectangle fits inside the 640 x 480 host window, and the scroll flag
    // is set for the tests that move the content by 30 pixels.
    WindowForm(CommPlatformGlobal& global, HWND parent) : CommForm(global), m_hParent(parent) {
        SetComponentStyle(XE_COMSTYLE_CONTAINER);
        SetInit(0);
        m_pContainer = this;
        SetLoginRequired(0);
        m_rect = RECT{0, 0, 600, 440};
        m_bScroll = 1;
    }
    HWND GetParentWnd() override { return m_hParent; }
    // What the form's components report, by the component's id.
    void OnSystemError(const Xe_Result& result) override {
        // The base class still handles the result; the loop only adds a record of who reported it.
        CommForm::OnSystemError(result);
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message* m = result.GetMessageW(i);
            // The first argument of a message is taken as the component's id. A message without
            // arguments adds an empty string, so there is one entry for each message.
            const Xe_WString* first = m->GetArgCount() ? m->GetArg(0) : nullptr;
            reportedBy.push_back(first ? U8(*first) : std::string());
        }
    }
    // Reports success without loading anything. A function in the document's own Script element
    // can still be called, as the last test does.
    LONG LoadScript(const Xe_WString&) override { return 0; }
    // Must run before Hwnd gives a handle. Returns null when the window could not be created,
    // which SetUp treats as fatal.
    HWND Make() {
        CWnd* window = OnCreateComponent(nullptr, nullptr, 0);
        return window ? window->GetSafeHwnd() : nullptr;
    }
    HWND Hwnd() const { return GetFormWnd() ? GetFormWnd()->GetSafeHwnd() : nullptr; }
    // Wraps the given elements in a complete form document, parses it and has MakeInfo create the
    // components. The result is MakeInfo's, with 0 as success. The form's window already exists at
    // this point, because SetUp calls Make first.
    LONG Build(const std::u16string& children, const std::u16string& script = u"") {
        m_formDocument.Clear();
        std::u16string xml = u"<Window>";
        // The script goes into the XML as it stands, so it must not contain a raw < or &, which
        // would end the text early.
        if (!script.empty()) xml += u"<Script>" + script + u"</Script>";
        xml += u"<Form>" + children + u"</Form></Window>";
        m_formDocument.LoadXML(Xe_WString(xml.c_str()));
        Xe_WString level;
        const LONG result =
            MakeInfo(level, Xe_WString(u"http://h/f.xml"), Xe_WString(u"http://h/a"), 1);
        // The load state is set by hand after MakeInfo, whatever its result, so the form counts as
        // started when a test changes properties or calls script.
        m_nLoadState = XE_CONTAINER_STARTED;
        return result;
    }
    // Gives null both for an unknown id and for a wrapper that holds no component, so tests assert
    // the pointer before they use it.
    Xe_Component* Part(const WCHAR* id) {
        Xe_ComponentWrapper* wrapper = FindComponent(Xe_WString(id));
        return wrapper ? wrapper->GetComponent() : nullptr;
    }
    using Xe_Container::m_nLoadState;
    // Grows over the whole life of the form and is not cleared by Build.
    std::vector<std::string> reportedBy;

private:
    HWND m_hParent;
};

class ShapeOnForm : public testing::Test {
protected:
    // The order matters: the start document and the library come before the form, and the host
    // window before the form's window, which needs it as parent. If an assertion fails here the
    // test body is skipped but TearDown still runs, so it has to cope with a form that was never
    // made.
    void SetUp() override {
        global = std::make_unique<CommPlatformGlobal>(handOver);
        global->SetInit(0);
        std::u16string start = u"<Start><Container><Component Id='XeShape' Name='XeShape' "
                               u"Module='XeComctl330' Path='BIN'/></Container></Start>";
        // BIN is a placeholder for the folder of the test binaries, known only at run time. The
        // search is case-sensitive and the three letters occur nowhere earlier in the text.
        start.replace(start.find(u"BIN"), 3, XeBinDir());
        ASSERT_NE(0, global->m_startDocument.LoadXML(Xe_WString(start.c_str())));
        // The platform object is pointed at the Container section, where the XeShape entry names
        // its module and path.
        global->m_pContainerSection = global->m_startDocument.FindTagRecurs(u"Container", 0);
        GetPlatformGlobalMng()->LoadDefaultComponentDll(Xe_WString(XeBinDir().c_str()),
                                                        Xe_WString(u"1000"), Xe_WString());
        // Stops here if no library was loaded, since later failures would only show up as missing
        // components.
        ASSERT_NE(nullptr, GetPlatformGlobalMng()->GetLibItem(0));
        ASSERT_TRUE(hostWnd.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                     640, 480, nullptr, nullptr));
        form = std::make_unique<WindowForm>(*global, hostWnd.m_hWnd);
        ASSERT_NE(nullptr, form->Make());
        // A hidden window gets nothing to paint, so both the pixel reads and the update areas
        // depend on this call.
        form->GetFormWnd()->ShowWindow(1);
    }
    void TearDown() override {
        // The objects go before the module whose code they run.
        form.reset();
        // The form's window is a child of this one, and destroying a parent destroys its children.
        // Resetting the form first lets it take down its own window.
        hostWnd.DestroyWindow();
        global.reset();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
    }
    // Gives the form a known background, so that a kWhite probe means nothing was drawn there. It
    // is called after Build and needs no repaint of its own, because PixelAt repaints.
    void White() { ASSERT_EQ(0, form->set_BkColor(nullptr, Xe_Variant(Xe_WString(u"#ffffff")))); }
    // Coordinates are those of the form window's client area, after scrolling. UpdateWindow paints
    // before it returns, so the pixel reflects the current properties without running a message
    // loop.
    COLORREF PixelAt(int x, int y) {
        HWND hwnd = form->Hwnd();
        ::InvalidateRect(hwnd, nullptr, TRUE);
        ::UpdateWindow(hwnd);
        HDC dc = ::GetDC(hwnd);
        const COLORREF c = GetPixel(dc, x, y);
        ::ReleaseDC(hwnd, dc);
        return c;
    }
    // The area the window has to paint after the action, with nothing to paint before.
    template <class Action> RECT Invalidated(Action action) {
        // Pending painting is carried out and whatever remains is validated, so changes made
        // before the call cannot leak into the measured area.
        HWND hwnd = form->Hwnd();
        ::UpdateWindow(hwnd);
        ::ValidateRect(hwnd, nullptr);
        action();
        // GetUpdateRect gives the bounding box of the dirty region, so two separate rectangles
        // come back as one that encloses both. It stays empty when the action invalidates nothing.
        RECT r{};
        ::GetUpdateRect(hwnd, &r, FALSE);
        return r;
    }

    // Declared before global, which is constructed with it, so it is destroyed after global.
    HandOver handOver;
    CWnd hostWnd;
    std::unique_ptr<CommPlatformGlobal> global;
    std::unique_ptr<WindowForm> form;
};

// Makes failure messages readable. A COLORREF keeps red in its low byte, so kRed prints as #0000ff
// and kBlue as #ff0000, the reverse of the order used in the document's colour attributes.
std::string Hex(COLORREF c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", (unsigned)c);
    return text;
}

// Digits and the minus sign are ASCII, so each char widens to one UTF-16 unit unchanged.
std::u16string Num(int n) {
    const std::string text = std::to_string(n);
    return std::u16string(text.begin(), text.end());
}

// One document holds the shapes of the whole table, each 100 x 50, in columns 120 apart and rows
// 70 apart. The 20 pixel gaps keep neighbours out of each other's probes and let a probe check
// just outside a shape: with the 5 wide pen, x = 96 is still red and x = 104 is white again.
TEST_F(ShapeOnForm, ShapesOfTheDocumentArePaintedAsTheirPropertiesSay) {
    struct Probe {
        int x, y; // from the shape's top left corner
        COLORREF colour;
    };
    struct Case {
        const char* what;
        int left, top;
        std::u16string attributes;
        std::vector<Probe> probes;
    } cases[] = {
        {"a thin solid horizontal line through the middle",
         10,
         10,
         u"LineColor='#ff0000'",
         {{50, 25, kRed}, {2, 25, kRed}, {97, 25, kRed}, {50, 24, kWhite}, {50, 26, kWhite}}},
        {"a rectangle with a wide pen inset by half of it, not filled",
         130,
         10,
         u"Type='Rectangle' LineWidth='5' LineColor='#ff0000'",
         {{1, 25, kRed},
          {3, 25, kRed},
          {9, 25, kWhite},
          {96, 25, kRed},
          {90, 25, kWhite},
          {50, 1, kRed},
          {50, 3, kRed},
          {50, 46, kRed},
          {50, 40, kWhite},
          {50, 25, kWhite},
          {104, 25, kWhite}}},
        {"a filled rectangle",
         250,
         10,
         u"Type='RECTANGLE' LineColor='#ff0000' BkColor='#0000ff'",
         {{50, 25, kBlue}, {0, 25, kRed}, {99, 25, kRed}, {50, 0, kRed}, {50, 49, kRed}}},
        {"no outline at width zero, only the fill",
         370,
         10,
         u"Type='Rectangle' LineWidth='0' LineColor='#ff0000' BkColor='#0000ff'",
         {{0, 25, kBlue}, {50, 0, kBlue}, {50, 25, kBlue}, {98, 48, kBlue}}},
        {"a line of width zero is not drawn",
         10,
         80,
         u"LineWidth='0' LineColor='#ff0000'",
         {{50, 25, kWhite}, {10, 25, kWhite}}},
        {"an unfilled ellipse",
         130,
         80,
         u"Type='ellipse' LineColor='#ff0000'",
         {{50, 0, kRed}, {0, 25, kRed}, {99, 25, kRed}, {2, 2, kWhite}, {50, 25, kWhite}}},
        {"rounded corners",
         250,
         80,
         u"Type='RoundRect' RoundUnit='Pixel' RoundWidth='40' RoundHeight='30' "
         u"LineColor='#ff0000'",
         {{50, 0, kRed}, {0, 25, kRed}, {1, 1, kWhite}, {98, 48, kWhite}, {50, 25, kWhite}}},
        {"the left diagonal from top left to bottom right",
         10,
         150,
         u"LineKind='LDIAGONAL' LineColor='#ff0000'",
         {{20, 10, kRed}, {50, 25, kRed}, {80, 40, kRed}, {20, 40, kWhite}, {80, 10, kWhite}}},
        {"the right diagonal from top right to bottom left",
         130,
         150,
         u"LineKind='rdiagonal' LineColor='#ff0000'",
         {{80, 10, kRed}, {50, 25, kRed}, {20, 40, kRed}, {20, 10, kWhite}, {80, 40, kWhite}}},
        {"a vertical line through the middle",
         250,
         150,
         u"LineKind='Vertical' LineColor='#ff0000'",
         {{50, 5, kRed}, {50, 45, kRed}, {48, 25, kWhite}, {52, 25, kWhite}}},
        {"hidden shapes are not painted",
         10,
         220,
         u"Type='Rectangle' LineColor='#ff0000' BkColor='#0000ff' Visible='false'",
         {{50, 25, kWhite}, {0, 25, kWhite}}},
    };
    std::u16string children;
    int n = 0;
    for (const Case& c : cases) {
        // Ids run sa, sb, sc and so on, one letter per case, which keeps them unique for up to 26
        // cases.
        const std::u16string id = u"s" + std::u16string(1, (char16_t)(u'a' + n++));
        children += u"<XeShape Id='" + id + u"' Left='" + Num(c.left) + u"' Top='" + Num(c.top) +
                    u"' Width='100' Height='50' " + c.attributes + u"/>";
    }
    ASSERT_EQ(0, form->Build(children));
    // A shape that failed to be created would otherwise pass the probes that expect white, the
    // hidden one above all.
    ASSERT_EQ(n, form->GetComponentList().Count());
    White();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Probe& p : c.probes)
            EXPECT_EQ(Hex(p.colour), Hex(PixelAt(c.left + p.x, c.top + p.y))) << p.x << "," << p.y;
    }
}

// Dashes and dots leave gaps along the line that a solid pen fills.
TEST_F(ShapeOnForm, DashedAndDottedLinesLeaveGaps) {
    ASSERT_EQ(0, form->Build(u"<XeShape Id='solid' Left='10' Top='10' Width='200' Height='20' "
                             u"LineColor='#ff0000'/>"
                             u"<XeShape Id='dash' Left='10' Top='40' Width='200' Height='20' "
                             u"LineColor='#ff0000' LineStyle='Dash'/>"
                             u"<XeShape Id='dot' Left='10' Top='70' Width='200' Height='20' "
                             u"LineColor='#ff0000' LineStyle='dot'/>"));
    White();
    struct Case {
        const char* what;
        int y;
        bool gaps;
    } cases[] = {{"solid", 20, false}, {"dash", 50, true}, {"dot", 80, true}};
    // Called only for its repaint; the pixel is ignored. The loop can then read many pixels
    // through one device context without painting again for each.
    PixelAt(0, 0);
    HDC dc = ::GetDC(form->Hwnd());
    for (const Case& c : cases) {
        int red = 0, white = 0;
        // The lines run from x = 10 to 210, so two pixels at either end are left out and only gaps
        // inside the line count. Each y is the shape's top plus half its height of 20.
        for (int x = 12; x < 208; ++x) {
            const COLORREF pixel = GetPixel(dc, x, c.y);
            red += pixel == kRed;
            white += pixel == kWhite;
        }
        EXPECT_GT(red, 0) << c.what;
        // The solid line must show no white pixel at all, the other two at least one. The length
        // of dashes and gaps is left open.
        EXPECT_EQ(c.gaps, white > 0) << c.what << " " << white;
    }
    ::ReleaseDC(form->Hwnd(), dc);
}

// Without a LineColor attribute the pen colour has to come from the component's own colour, which
// is converted to RGB with the platform object's help.
TEST_F(ShapeOnForm, TheLineIsInTheColourTheComponentPaintsWith) {
    ASSERT_EQ(0, form->Build(u"<XeShape Id='plain' Left='10' Top='10' Width='100' Height='50'/>"));
    White();
    Xe_Component* shape = form->Part(u"plain");
    ASSERT_NE(nullptr, shape);
    const COLORREF expected = GetRGBColor(shape->GetRealColor(), global.get());
    // If the expected colour were white, the next check would pass even with no line drawn.
    EXPECT_NE(Hex(kWhite), Hex(expected));
    EXPECT_EQ(Hex(expected), Hex(PixelAt(60, 35)));
}

TEST_F(ShapeOnForm, AScrolledFormPaintsTheShapeHigher) {
    ASSERT_EQ(0, form->Build(u"<XeShape Id='low' Left='10' Top='300' Width='100' Height='50' "
                             u"LineColor='#ff0000'/>"));
    White();
    EXPECT_EQ(Hex(kRed), Hex(PixelAt(60, 325)));
    // Content 2000 high in a form 440 high gives the vertical scroll bar a range that allows
    // position 30.
    form->GetFormWnd()->ResetScrollPos(SIZE{600, 2000});
    form->GetFormWnd()->SetScroll(0, 30);
    ASSERT_EQ(30, GetScrollPos(form->Hwnd(), SB_VERT));
    // The line lies at 300 + 25 = 325 in the document and is shown at 325 - 30 = 295. Its old
    // place must be white again.
    EXPECT_EQ(Hex(kRed), Hex(PixelAt(60, 295)));
    EXPECT_EQ(Hex(kWhite), Hex(PixelAt(60, 325)));
}

// Old and new position must both be invalidated, or the shape would leave its former picture
// behind.
TEST_F(ShapeOnForm, AMoveRepaintsTheOldAndTheNewRectangleGrownByOne) {
    ASSERT_EQ(0, form->Build(u"<XeShape Id='m' Left='10' Top='20' Width='100' Height='50'/>"));
    Xe_Component* shape = form->Part(u"m");
    ASSERT_NE(nullptr, shape);
    // The old rectangle is (10,20)-(110,70) and the new one (200,250)-(260,280). Their bounding
    // box is (10,20)-(260,280), and one pixel on each side makes it (9,19)-(261,281).
    RECT r = Invalidated([&] { shape->MoveWindow(200, 250, 60, 30); });
    EXPECT_EQ(9, r.left);
    EXPECT_EQ(19, r.top);
    EXPECT_EQ(261, r.right);
    EXPECT_EQ(281, r.bottom);

    // Scrolled, both rectangles are where the form shows them.
    form->GetFormWnd()->ResetScrollPos(SIZE{600, 2000});
    form->GetFormWnd()->SetScroll(0, 30);
    // In window coordinates the old rectangle is now (200,220)-(260,250) and the new one
    // (100,70)-(120,90). The box around both, grown by one, is (99,69)-(261,251).
    r = Invalidated([&] { shape->MoveWindow(100, 100, 20, 20); });
    EXPECT_EQ(99, r.left);
    EXPECT_EQ(69, r.top);
    EXPECT_EQ(261, r.right);
    EXPECT_EQ(251, r.bottom);
}

// Windows over the form that a move leaves waiting to be painted, or not.
TEST_F(ShapeOnForm, AMoveRepaintsSeeThroughButtonsOverTheForm) {
    ASSERT_EQ(0, form->Build(u"<XeShape Id='m' Left='10' Top='20' Width='100' Height='50'/>"));
    // The class may be the layer's own button; any window of that name serves.
    for (const WCHAR* name : {u"button", u"XeShapeTestPlain"}) {
        // The result of RegisterClassW is ignored, because the name button may be registered
        // already. The default window procedure is enough, as it validates the window when asked
        // to paint.
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = name;
        RegisterClassW(&wc);
    }
    struct Case {
        const char* what;
        const WCHAR* windowClass;
        DWORD exStyle;
        int left;
        // True when the move makes the window paint at once, which empties its pending area.
        bool repainted;
    } cases[] = {
        {"a see-through button", u"button", WS_EX_TRANSPARENT, 300, true},
        {"a solid button", u"button", 0, 300, false},
        {"a see-through window of another class", u"XeShapeTestPlain", WS_EX_TRANSPARENT, 300,
         false},
        {"a see-through button outside the form", u"button", WS_EX_TRANSPARENT, 3000, false},
    };
    HWND hwnd = form->Hwnd();
    std::vector<HWND> children;
    for (const Case& c : cases)
        children.push_back(CreateWindowExW(c.exStyle, c.windowClass, u"", WS_CHILD | WS_VISIBLE,
                                           c.left, 300, 40, 20, hwnd, nullptr, nullptr, nullptr));
    ::UpdateWindow(hwnd);
    for (HWND child : children) {
        ASSERT_NE(nullptr, child);
        ::InvalidateRect(child, nullptr, TRUE);
    }
    Xe_Component* shape = form->Part(u"m");
    ASSERT_NE(nullptr, shape);
    // Neither the old nor the new rectangle of the shape reaches the windows at (300,300), so what
    // they do does not depend on overlapping it.
    shape->MoveWindow(20, 30, 100, 50);
    for (size_t i = 0; i < children.size(); ++i) {
        RECT pending{};
        ::GetUpdateRect(children[i], &pending, FALSE);
        // Each window was invalidated before the move, so an empty area means it has been painted
        // since, and a filled one that the move left it alone.
        EXPECT_EQ(cases[i].repainted, IsRectEmpty(&pending) != 0) << cases[i].what;
    }
    for (HWND child : children) DestroyWindow(child);
}

// The shape covers (40,40)-(140,90). Left and top move out by the line width w, right and bottom
// by w - 1, so w = 3 gives (37,37)-(142,92). The shape is not reset between cases, so each builds
// on the properties set before it.
TEST_F(ShapeOnForm, AChangeRepaintsTheRectangleWidenedByTheLineWidth) {
    struct Case {
        const char* what;
        const WCHAR* property;
        const WCHAR* value;
        int lineWidth;
        // For the line width case the area follows the value being set: going from 2 to 4 yields
        // 40 - 4 = 36 on the left and 140 + 3 = 143 on the right.
        RECT area;
    } cases[] = {
        {"type, thin pen", u"Type", u"ELLIPSE", 1, {39, 39, 140, 90}},
        {"style, wide pen", u"LineStyle", u"DOT", 3, {37, 37, 142, 92}},
        {"line width: the new width", u"LineWidth", u"4", 2, {36, 36, 143, 93}},
        {"corners", u"RoundWidth", u"5", 1, {39, 39, 140, 90}},
    };
    ASSERT_EQ(0, form->Build(u"<XeShape Id='c' Left='40' Top='40' Width='100' Height='50'/>"));
    Xe_Component* shape = form->Part(u"c");
    ASSERT_NE(nullptr, shape);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set outside the measured action; Invalidated clears any repaint this causes before it
        // runs the real change.
        ASSERT_EQ(0, shape->SetProperty(u"LineWidth", nullptr, Xe_Variant((LONG)c.lineWidth)));
        const RECT r = Invalidated(
            [&] { EXPECT_EQ(0, shape->SetProperty(c.property, nullptr, Xe_Variant(c.value))); });
        EXPECT_EQ(c.area.left, r.left);
        EXPECT_EQ(c.area.top, r.top);
        EXPECT_EQ(c.area.right, r.right);
        EXPECT_EQ(c.area.bottom, r.bottom);
    }
    // With Redraw off the type changes without repainting.
    ASSERT_EQ(0, shape->SetProperty(u"Redraw", nullptr, Xe_Variant(u"FALSE")));
    // The type is still ELLIPSE from the first case, so RECTANGLE is a real change and the empty
    // area is due to Redraw.
    const RECT none =
        Invalidated([&] { shape->SetProperty(u"Type", nullptr, Xe_Variant(u"RECTANGLE")); });
    EXPECT_TRUE(IsRectEmpty(&none));
}

// Script and C++ must reach the same object: the function sets two properties and moves the shape,
// and the test then reads the results through the component itself.
TEST_F(ShapeOnForm, TheFormsScriptDrivesTheShape) {
    ASSERT_EQ(0, form->Build(u"<XeShape Id='shape' Left='0' Top='0' Width='100' Height='50'/>",
                             u"function change() {\n"
                             u"  shape.Type = \"ellipse\";\n"
                             u"  shape.LineStyle = \"dash\";\n"
                             u"  shape.MoveWindow(10, 10, 50, 20);\n"
                             u"  return shape.GetType();\n"
                             u"}\n"));
    Xe_Variant result;
    ASSERT_EQ(0, form->GetScriptFuncValue(Xe_WString(u"change"), nullptr, result));
    // GetType names the kind of component and is separate from the Type property, which the script
    // has just set to ellipse.
    EXPECT_EQ("XeShape", U8(result.ToString()));
    Xe_Component* shape = form->Part(u"shape");
    ASSERT_NE(nullptr, shape);
    Xe_Variant value;
    EXPECT_EQ(0, shape->GetProperty(u"Type", nullptr, value));
    EXPECT_EQ("ellipse", U8(value.ToString()));
    EXPECT_EQ(0, shape->GetProperty(u"LineStyle", nullptr, value));
    EXPECT_EQ("dash", U8(value.ToString()));
    // MoveWindow takes a position and a size, while the rectangle holds edges: 10 + 50 = 60 and 10
    // + 20 = 30.
    const RECT r = shape->GetRect();
    EXPECT_EQ(10, r.left);
    EXPECT_EQ(10, r.top);
    EXPECT_EQ(60, r.right);
    EXPECT_EQ(30, r.bottom);
    // A script call that fails inside the component may surface only as a reported error, so the
    // shape's id must not appear among the reports.
    for (const std::string& id : form->reportedBy) EXPECT_NE("shape", id);
}

} // namespace
