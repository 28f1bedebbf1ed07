// Pies of form documents: where their values lie on the ellipse, the wedge, radius or
// whole ellipse they draw with their pen and brush, how their values keep in order
// once set up, and what they save.
#include <xeport/gditools.h>

#include "components/XePie/Xe_Pie.h"
#include "components/XePie/Xe_PieWin32.h"
#include "button_fixtures.h"

namespace {

using namespace buttontest;

// A pie of 100 by 100 at (10, 10): centre (60, 60), radius 50.
std::u16string Pie(const char16_t* id, const std::u16string& extra = u"") {
    return Element(u"XePie", id, 10, 10, 100, 100, extra);
}

class PieTest : public ButtonOnForm {
protected:
    PieTest() { typeNames = {u"XePie"}; }
    Xe_Pie* AsPie(const WCHAR* id) { return dynamic_cast<Xe_Pie*>(form->Part(id)); }
    std::vector<std::string> Paint(const WCHAR* id, LONG* result = nullptr) {
        HDC dc = xeport::CreateRecordingDC(200, 200);
        const LONG r = form->Part(id)->OnDraw(dc, 0, 0);
        if (result) *result = r;
        std::vector<std::string> calls = xeport::TakeRecordedCalls(dc);
        DeleteDC(dc);
        return calls;
    }
    // The figure drawn: the Pie call, or the radius as MoveToEx and LineTo.
    std::string Figure(const WCHAR* id) {
        std::string out;
        for (const std::string& call : Paint(id))
            if (call.rfind("Pie ", 0) == 0 || call.rfind("MoveToEx ", 0) == 0 ||
                call.rfind("LineTo ", 0) == 0)
                out += (out.empty() ? "" : "; ") + call;
        return out;
    }
    bool Selected(const WCHAR* id, const std::string& what) {
        const auto calls = Paint(id);
        return std::find(calls.begin(), calls.end(), "SelectObject " + what) != calls.end();
    }
};

TEST_F(PieTest, ValuesGoRoundClockwiseFromTheOrigin) {
    ASSERT_EQ(0, form->Build(Pie(u"p1")));
    struct Case {
        const WCHAR* origin;
        double value;
        POINT at;
    } cases[] = {
        {u"DEFAULT", 0, {60, 10}},   {u"DEFAULT", 25, {110, 60}}, {u"DEFAULT", 50, {60, 110}},
        {u"DEFAULT", 75, {10, 60}},  {u"90", 0, {110, 60}},       {u"90", 25, {60, 110}},
        {u"180", 25, {10, 60}},      {u"45", 0, {95, 25}},
        // Beyond the range the same ellipse goes on: 150 is half a turn past the end.
        {u"DEFAULT", 150, {60, 110}}, {u"DEFAULT", -25, {10, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.origin) + " " + std::to_string(c.value));
        ASSERT_EQ(0, Put(u"p1", u"Origin", c.origin));
        const POINT p = AsPie(u"p1")->GetPainter()->GetValuePoint(c.value, 0, 0);
        EXPECT_EQ(c.at.x, p.x);
        EXPECT_EQ(c.at.y, p.y);
    }
    // Moved by the form's scroll positions.
    ASSERT_EQ(0, Put(u"p1", u"Origin", u"DEFAULT"));
    const POINT scrolled = AsPie(u"p1")->GetPainter()->GetValuePoint(0, 5, 7);
    EXPECT_EQ(55, scrolled.x);
    EXPECT_EQ(3, scrolled.y);
}

TEST_F(PieTest, DrawsTheWedgeFromBeginToEndOrOneRadius) {
    ASSERT_EQ(0, form->Build(Pie(u"whole") + Pie(u"quarter", u"BeginValue='0' EndValue='25'") +
                             Pie(u"turned", u"BeginValue='0' EndValue='25' Origin='90'") +
                             Pie(u"radius", u"BeginValue='25' EndValue='25'") +
                             Pie(u"far", u"BeginValue='150' EndValue='150'")));
    // The platform's pie runs counter-clockwise from the end point to the begin point;
    // both the same: the whole ellipse.
    EXPECT_EQ("Pie 10 10 110 110 60 10 60 10", Figure(u"whole"));
    EXPECT_EQ("Pie 10 10 110 110 110 60 60 10", Figure(u"quarter"));
    EXPECT_EQ("Pie 10 10 110 110 60 110 110 60", Figure(u"turned"));
    EXPECT_EQ("MoveToEx 60 60; LineTo 110 60", Figure(u"radius"));
    // A begin value read from the form stays out of the range, and is saved as it is.
    EXPECT_EQ("150", Prop(u"far", u"BeginValue"));
    EXPECT_EQ("MoveToEx 60 60; LineTo 60 110", Figure(u"far"));
    EXPECT_EQ("150", SavedAs(u"far", "BeginValue"));
}

TEST_F(PieTest, FillsOnlyWithItsOwnColourInTheBackgroundStyle) {
    ASSERT_EQ(0,
              form->Build(Pie(u"plain") + Pie(u"red", u"BKColor='#ff0000'") +
                          Pie(u"cross", u"BKColor='#ff0000' BackgroundStyle='Cross'") +
                          Pie(u"hollowCross", u"BackgroundStyle='Cross'") +
                          Pie(u"null", u"BKColor='#ff0000' BackgroundStyle='null'")));
    ASSERT_EQ(0, form->set_BkColor(nullptr, Xe_Variant(Xe_WString(u"#0000ff"))));
    EXPECT_TRUE(Selected(u"plain", "brush null"));
    EXPECT_TRUE(Selected(u"red", "brush solid #ff0000"));
    EXPECT_TRUE(Selected(u"cross", "brush hatch " + std::to_string(HS_CROSS) + " #ff0000"));
    EXPECT_TRUE(Selected(u"hollowCross", "brush null"));
    EXPECT_TRUE(Selected(u"null", "brush null"));
    EXPECT_EQ("Cross", Prop(u"cross", u"BackgroundStyle"));
    EXPECT_EQ("Cross", SavedAs(u"cross", "BackgroundStyle"));
    // The hatch lies over the form's colour.
    const auto cross = Paint(u"cross");
    EXPECT_EQ("SetBkColor #0000ff", Named(cross, "SetBkColor").at(0));
    HDC dc = xeport::CreateRecordingDC(200, 200);
    SetBkMode(dc, OPAQUE);
    form->Part(u"cross")->OnDraw(dc, 0, 0);
    bool red = false, blue = false;
    for (int y = 40; y < 48; ++y)
        for (int x = 50; x < 70; ++x) {
            red |= GetPixel(dc, x, y) == RGB(255, 0, 0);
            blue |= GetPixel(dc, x, y) == RGB(0, 0, 255);
        }
    DeleteDC(dc);
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);
    ASSERT_EQ(0, Put(u"cross", u"BackgroundStyle", u"plaid"));
    EXPECT_EQ("SOLID", Prop(u"cross", u"BackgroundStyle"));
    EXPECT_EQ("<absent>", SavedAs(u"cross", "BackgroundStyle"));
}

TEST_F(PieTest, TheOutlineFollowsLineWidthStyleAndColour) {
    ASSERT_EQ(0, form->Build(Pie(u"p1", u"LineColor='#00ff00' LineStyle='dash'")));
    EXPECT_TRUE(Selected(u"p1", "pen dash 1 #00ff00"));
    // Wider, the platform draws a dashed pen solid.
    ASSERT_EQ(0, Put(u"p1", u"LineWidth", u"3"));
    EXPECT_TRUE(Selected(u"p1", "pen solid 3 #00ff00"));
    // The colour is the component's Color, saved under the pie's name.
    EXPECT_EQ(Prop(u"p1", u"LineColor"), SavedAs(u"p1", "LineColor"));
    EXPECT_EQ("<absent>", SavedAs(u"p1", "Color"));
    EXPECT_EQ("dash", SavedAs(u"p1", "LineStyle"));
    EXPECT_EQ("3", SavedAs(u"p1", "LineWidth"));
    // A negative width is refused and reported; the width stays.
    EXPECT_EQ((LONG)0x83b01008, Put(u"p1", u"LineWidth", u"-3"));
    EXPECT_EQ(1, form->Reported((int)0x83b01008));
    EXPECT_EQ("p1,LineWidth", form->arguments.back());
    EXPECT_EQ("3", Prop(u"p1", u"LineWidth"));
    ASSERT_EQ(0, Put(u"p1", u"LineWidth", u"0"));
    EXPECT_TRUE(Selected(u"p1", "pen null 0 #00ff00"));
    ASSERT_EQ(0, Put(u"p1", u"LineStyle", u"wavy"));
    EXPECT_EQ("SOLID", Prop(u"p1", u"LineStyle"));
}

TEST_F(PieTest, SetValuesKeepInOrderOnceSetUp) {
    ASSERT_EQ(0, form->Build(Pie(u"p1", u"BeginValue='10' EndValue='60'")));
    struct Step {
        const WCHAR* name;
        const WCHAR* value;
        const char* min;
        const char* max;
        const char* begin;
        const char* end;
    } steps[] = {
        {u"BeginValue", u"80", "0", "100", "60", "60"},  // not past the end
        {u"BeginValue", u"-5", "0", "100", "0", "60"},   // not below the minimum
        {u"EndValue", u"500", "0", "100", "0", "100"},   // not past the maximum
        {u"MinValue", u"50", "50", "100", "50", "100"},  // raises the begin value
        {u"MaxValue", u"30", "50", "50", "50", "50"},    // not below the minimum
        {u"MinValue", u"70", "50", "50", "50", "50"},    // not above the maximum
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(U8(s.name) + "=" + U8(s.value));
        ASSERT_EQ(0, Put(u"p1", s.name, s.value));
        EXPECT_EQ(s.min, Prop(u"p1", u"MinValue"));
        EXPECT_EQ(s.max, Prop(u"p1", u"MaxValue"));
        EXPECT_EQ(s.begin, Prop(u"p1", u"BeginValue"));
        EXPECT_EQ(s.end, Prop(u"p1", u"EndValue"));
    }
    // A minimum equal to the maximum puts every value at the origin.
    EXPECT_EQ("MoveToEx 60 60; LineTo 60 10", Figure(u"p1"));
    // Half of 50 to 80: the wedge from twelve to six o'clock.
    ASSERT_EQ(0, Put(u"p1", u"MaxValue", u"80"));
    ASSERT_EQ(0, Put(u"p1", u"EndValue", u"65"));
    EXPECT_EQ("Pie 10 10 110 110 60 110 60 10", Figure(u"p1"));
}

TEST_F(PieTest, AnOriginOutsideTheCircleIsDefault) {
    ASSERT_EQ(0, form->Build(Pie(u"p1")));
    for (const WCHAR* bad : {u"360", u"-1", u"north", u""}) {
        ASSERT_EQ(0, Put(u"p1", u"Origin", u"45"));
        ASSERT_EQ(0, Put(u"p1", u"Origin", bad));
        EXPECT_EQ("DEFAULT", Prop(u"p1", u"Origin")) << U8(bad);
    }
    ASSERT_EQ(0, Put(u"p1", u"Origin", u"359"));
    EXPECT_EQ("359", SavedAs(u"p1", "Origin"));
}

TEST_F(PieTest, APieTooNarrowDrawsNothing) {
    ASSERT_EQ(0, form->Build(Element(u"XePie", u"thin", 10, 10, 1, 100) +
                             Element(u"XePie", u"flat", 10, 10, 100, 1)));
    for (const WCHAR* id : {u"thin", u"flat"}) {
        LONG result = -1;
        EXPECT_TRUE(Named(Paint(id, &result), "Pie").empty());
        EXPECT_EQ(0, result);
    }
}

TEST_F(PieTest, TheDefaultsAreNotSaved) {
    ASSERT_EQ(0, form->Build(Pie(u"p1")));
    const auto saved = Saved(form->Part(u"p1"));
    for (const char* name : {"BackgroundStyle", "LineColor", "Color", "LineStyle", "LineWidth",
                             "Origin", "MinValue", "MaxValue", "BeginValue", "EndValue"})
        EXPECT_EQ(0u, saved.count(name)) << name;
}

} // namespace
