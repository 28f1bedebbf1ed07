// Component colours and fonts: the setters' text rules and announcements, evaluated
// colours and their expressions, the colour and font chains, and font changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Service/Component/Common/Xe_ComponentPrivate.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "component_fixtures.h"

namespace {

// The value of a colour that is not there, with all 32 bits set. Whether the property reads as
// "-1" or "default" then depends on a separate set flag, as SetterTextRules shows.
const DWORD kUnset = (DWORD)-1;

// Records each redraw with its erase flag and each ambient change with its flag.
class PaintLog : public HookComponent {
public:
    using HookComponent::HookComponent;
    // The flag is noted before the call goes on to HookComponent, so its own counting still works.
    LONG OnRedraw(int erase) override {
        m_erase.push_back(erase);
        return HookComponent::OnRedraw(erase);
    }
    LONG OnAmbientPropertyChange(const Xe_WString& name, int flag, const Xe_VariantList* args,
                                 const Xe_Variant& value) override {
        // HookComponent records the name in m_ambient while this class adds the flag and the
        // value. Entries with the same index in the three lists belong to one call.
        m_flags.push_back(flag);
        m_values.push_back(U(value.ToString()));
        return HookComponent::OnAmbientPropertyChange(name, flag, args, value);
    }
    // All lists are emptied together; clearing one alone would break the matching of names, flags
    // and values by index.
    void Forget() {
        m_erase.clear();
        m_flags.clear();
        m_values.clear();
        m_ambient.clear();
    }
    std::vector<int> m_erase, m_flags;
    std::vector<std::u16string> m_values;
};

Xe_WString ColorText(Xe_Component& c, int kind) {
    return Prop(c, XeColorSlot(kind).property);
}

// The base property table lacks three colours; their members take them directly.
void SetColorProp(Xe_Component& c, int kind, const WCHAR* text) {
    // The braces matter: with round brackets this would be parsed as the declaration of a function
    // and not as a variable.
    Xe_Variant v{Xe_WString(text)};
    switch (kind) {
    case XE_CK_WINDOW:
        c.set_WindowColor(nullptr, v);
        break;
    case XE_CK_BUTTON:
        c.set_ButtonColor(nullptr, v);
        break;
    case XE_CK_EDIT:
        c.set_EditColor(nullptr, v);
        break;
    default:
        // The remaining kinds have a row and go through the property lookup by name, as a script
        // or a document would.
        Put(c, XeColorSlot(kind).property, v);
    }
}

Xe_WString GetColorProp(Xe_Component& c, int kind) {
    Xe_Variant v;
    switch (kind) {
    case XE_CK_WINDOW:
        c.get_WindowColor(nullptr, v);
        break;
    case XE_CK_BUTTON:
        c.get_ButtonColor(nullptr, v);
        break;
    case XE_CK_EDIT:
        c.get_EditColor(nullptr, v);
        break;
    default:
        return ColorText(c, kind);
    }
    return v.ToString();
}

// The members are declared in the order global, form, component and destroyed in reverse, so what
// an object points to outlives it.
class ColorTest : public testing::Test {
protected:
    void SetUp() override {
        // The form gets the application data before the component is linked, so a Style named in a
        // test can find its template at once.
        form.SetPlatformGlobal(&global);
        c.InitObject(&form, u"Button");
    }
    // Creation without attributes ends the first phase and leaves alone what a test has set
    // before.
    void Create(Xe_Component& one) { one.CreateComponent(u"c", nullptr, nullptr, 10, 0); }
    Xe_PlatformGlobal global;
    RecordingForm form;
    PaintLog c;
};

// ---- the setters

TEST_F(ColorTest, SetterTextRules) {
    // Text such as #102030 gives red, green and blue in that order, while the stored number has
    // red in its lowest byte: 0x302010.
    struct {
        int kind;
        // Some rules show just when a colour is already there: "none" must leave #102030 in place
        // for one kind and replace it with the unset value for another.
        const WCHAR* before; // set first, or null
        const WCHAR* text;
        // The flag is kept apart from the value. A colour can be marked as set and still hold
        // kUnset, for example after an unknown name.
        int set;
        DWORD value;
        // The text read back follows from both: "-1" when the flag is 0, "default" when it is 1
        // without a real value, a name where the colour has one (#ff0000 becomes red), and
        // otherwise the hexadecimal form.
        const WCHAR* shown;
    } cases[] = {
        {XE_CK_COLOR, u"#102030", u"none", 1, 0x302010, u"#102030"},
        {XE_CK_COLOR, u"#102030", u"NONE", 1, 0x302010, u"#102030"},
        {XE_CK_WINDOW, u"#102030", u"none", 1, kUnset, u"default"},
        {XE_CK_WINDOW, u"#102030", u"default", 0, kUnset, u"-1"},
        {XE_CK_EDIT, u"#102030", u"DEFAULT", 0, kUnset, u"-1"},
        {XE_CK_COLOR, nullptr, u"default", 1, kUnset, u"default"},
        {XE_CK_BK, u"#102030", u"", 0, kUnset, u"-1"},
        {XE_CK_BK, u"#102030", u"-5", 0, kUnset, u"-1"},
        {XE_CK_BORDER, nullptr, u"#ff0000", 1, 0x0000ff, u"red"},
        {XE_CK_SHADOW, nullptr, u"#123456", 1, 0x563412, u"#123456"},
        {XE_CK_ARROW, nullptr, u"Navy", 1, 0x800000, u"navy"},
        {XE_CK_BUTTON, nullptr, u"nosuchname", 1, kUnset, u"default"},
    };
    for (auto& k : cases) {
        PaintLog one;
        one.InitObject(&form, u"X");
        if (k.before) SetColorProp(one, k.kind, k.before);
        SetColorProp(one, k.kind, k.text);
        std::string label = N(Xe_WString(XeColorSlot(k.kind).property)) + " " + N(Xe_WString(k.text));
        EXPECT_EQ(k.set, one.IsSettedColor(k.kind)) << label;
        EXPECT_EQ(k.value, one.GetSettedColor(k.kind)) << label;
        EXPECT_EQ(Xe_WString(k.shown), GetColorProp(one, k.kind)) << label;
    }
}

TEST_F(ColorTest, KindOperationsOutsideTheKinds) {
    // The kinds are the five main colours and twelve others, numbered 0 to 16, so 17 is the first
    // index past the end. Such an index answers as an unset colour and must not reach the arrays.
    for (int kind : {-1, 17, 100}) {
        EXPECT_EQ(0, c.IsSettedColor(kind));
        EXPECT_EQ(kUnset, c.GetSettedColor(kind));
    }
}

TEST_F(ColorTest, SettersRedrawAndAnnounceAsTheirKindSays) {
    // A container is used because it also announces the five main colours; an ordinary component
    // redraws for them without telling anyone, as the end of this test shows.
    PaintLog box(XE_COMSTYLE_CONTAINER);
    box.InitObject(&form, u"Div");
    for (int kind = 0; kind < XE_COLOR_KIND_COUNT; ++kind) {
        const Xe_ComponentColorSlot& slot = XeColorSlot(kind);
        std::string label = N(Xe_WString(slot.property));
        // During the first creation phase the five main colours stay quiet; the
        // others redraw (which does nothing yet) and announce.
        box.Forget();
        SetColorProp(box, kind, u"#010101");
        // afterCreation marks the kinds that do nothing until the component exists, so for them
        // both lists must be empty in this round.
        EXPECT_EQ(slot.afterCreation ? 0u : 1u, box.m_erase.size()) << label;
        EXPECT_EQ(slot.afterCreation ? 0u : 1u, box.m_ambient.size()) << label;
    }
    Create(box);
    for (int kind = 0; kind < XE_COLOR_KIND_COUNT; ++kind) {
        const Xe_ComponentColorSlot& slot = XeColorSlot(kind);
        std::string label = N(Xe_WString(slot.property));
        box.Forget();
        // The colour differs from the one in the first round, so for each kind this is a real
        // change.
        SetColorProp(box, kind, u"#020202");
        ASSERT_EQ(1u, box.m_erase.size()) << label;
        // The slot says whether the background must be erased for this kind; a wrong flag would
        // leave old pixels or cause needless flicker.
        EXPECT_EQ(slot.erase, box.m_erase[0]) << label;
        ASSERT_EQ(1u, box.m_ambient.size()) << label;
        EXPECT_EQ(std::u16string(slot.ambient), box.m_ambient[0]);
        EXPECT_EQ(slot.ambientFlag, box.m_flags[0]) << label;
        EXPECT_EQ(std::u16string(u"#020202"), box.m_values[0]) << label;
    }
    // With Redraw off only the twelve that always announce do.
    Put(box, u"Redraw", Xe_Variant(u"FALSE"));
    box.Forget();
    Put(box, u"BkColor", Xe_Variant(u"red"));
    Put(box, u"ShadowColor", Xe_Variant(u"red"));
    // BkColor is one of the main colours and stays quiet while Redraw is off, but ShadowColor is
    // announced all the same.
    EXPECT_EQ(std::vector<std::u16string>{u"ShadowColor"}, box.m_ambient);
    // A component that holds no form is redrawn but told nothing.
    Create(c);
    c.Forget();
    Put(c, u"BkColor", Xe_Variant(u"red"));
    EXPECT_EQ(std::vector<int>{1}, c.m_erase);
    EXPECT_TRUE(c.m_ambient.empty());
    // "none" on a colour that ignores it does nothing at all.
    c.Forget();
    Put(c, u"BkColor", Xe_Variant(u"none"));
    EXPECT_TRUE(c.m_erase.empty());
}

TEST_F(ColorTest, ValueSettersStoreChangesAndRedrawAfterCreation) {
    // The four setters that take a number are called through member pointers, each with the kind
    // it stores and the erase flag it should pass.
    struct {
        void (Xe_Component::*set)(DWORD);
        int kind, erase;
    } cases[] = {{&Xe_Component::SetColor, XE_CK_COLOR, 0},
                 {&Xe_Component::SetBKColor, XE_CK_BK, 1},
                 {&Xe_Component::SetDisableColor, XE_CK_DISABLE, 0},
                 {&Xe_Component::SetDisableBKColor, XE_CK_DISABLEBK, 1}};
    for (auto& k : cases) {
        PaintLog one;
        one.InitObject(&form, u"X");
        (one.*k.set)(0x111111);
        EXPECT_EQ(1, one.IsSettedColor(k.kind));
        // Before creation the value is stored and nothing is painted.
        EXPECT_TRUE(one.m_erase.empty());
        Create(one);
        (one.*k.set)(0x111111);
        // The number is the one already stored, so the setter must see no change and must not
        // paint.
        EXPECT_TRUE(one.m_erase.empty()) << k.kind;
        (one.*k.set)(0x222222);
        // One real change gives exactly one redraw, and just the two backgrounds ask for erasing.
        EXPECT_EQ(std::vector<int>{k.erase}, one.m_erase) << k.kind;
        EXPECT_EQ(0x222222u, one.GetSettedColor(k.kind));
    }
}

// ---- evaluated colours

TEST_F(ColorTest, ExpressionColoursFollowTheFormsVariables) {
    form.AddCtxVar(Xe_WString(u"shade"), Xe_Variant(Xe_WString(u"red")));
    form.AddCtxVar(Xe_WString(u"dim"), Xe_Variant(Xe_WString(u"gray")));
    Put(c, u"BkColor", Xe_Variant(u"expr:shade"));
    Put(c, u"DisableBkColor", Xe_Variant(u"expr:dim"));
    EXPECT_EQ(1, c.IsChangedExprValue()); // first evaluation: unset to red
    EXPECT_EQ(0x0000ffu, c.GetBKColor());
    // The check stores what it evaluates, so it answers 1 once for a change and 0 when asked
    // again. Calling it twice in one paint cycle would lose the change.
    EXPECT_EQ(0, c.IsChangedExprValue());
    // Nothing tells the component about the new variable. The change is found when the expression
    // is next evaluated, here #00ff00 against the red kept from before.
    form.SetCtxVar(Xe_WString(u"shade"), Xe_Variant(Xe_WString(u"#00ff00")), 0);
    EXPECT_EQ(1, c.IsChangedExprValue());
    EXPECT_EQ(0x00ff00u, c.GetRealBKColor());
    EXPECT_EQ(0, c.IsChangedExprValue());
    // Disabled, the disabled colours are the ones watched.
    Put(c, u"Enable", Xe_Variant(u"FALSE"));
    // The first look after disabling finds a change, because gray from the other expression had
    // not been evaluated before.
    EXPECT_EQ(1, c.IsChangedExprValue());
    EXPECT_EQ(0, c.IsChangedExprValue());
    form.SetCtxVar(Xe_WString(u"shade"), Xe_Variant(Xe_WString(u"blue")), 0);
    // A new value for the enabled background does not count while the component is disabled; the
    // next change, to the disabled one, does.
    EXPECT_EQ(0, c.IsChangedExprValue());
    form.SetCtxVar(Xe_WString(u"dim"), Xe_Variant(Xe_WString(u"black")), 0);
    EXPECT_EQ(1, c.IsChangedExprValue());
}

TEST_F(ColorTest, ExpressionsThatFailOrHaveNoFormGiveUnset) {
    Put(c, u"Color", Xe_Variant(u"expr:nosuchfunction("));
    // A broken expression is no error for the caller: the colour just counts as unset.
    EXPECT_EQ(kUnset, c.GetColor());
    Put(c, u"Color", Xe_Variant(u"expr:'navy'"));
    EXPECT_EQ(0x800000u, c.GetColor());
    HookComponent alone;
    Put(alone, u"Color", Xe_Variant(u"expr:'navy'"));
    // Even a constant expression needs the form to be evaluated. Without one the answer is unset,
    // though the same text gave navy above.
    EXPECT_EQ(kUnset, alone.GetColor());
    // Without any expression nothing is watched.
    HookComponent plain;
    plain.InitObject(&form, u"X");
    Put(plain, u"Color", Xe_Variant(u"red"));
    EXPECT_EQ(0, plain.IsChangedExprValue());
}

// ---- the chain

TEST_F(ColorTest, ColourChainByWhereTheColourComesFrom) {
    // The first template has a background alone and the second a background and a shadow. A colour
    // missing in one must come from the next place in the chain, which the different numbers make
    // visible.
    Xe_StyleTemplate style, chosen;
    style.m_info.m_strID = u"Loud";
    style.m_info.m_colors[XE_CK_BK] = 0x000001;
    chosen.m_info.m_strID = u"Chosen";
    chosen.m_info.m_colors[XE_CK_BK] = 0x000002;
    chosen.m_info.m_colors[XE_CK_SHADOW] = 0x000003;
    global.m_styleTemplates.AddTemplate(style);
    global.m_styleTemplates.AddTemplate(chosen);
    global.m_currentStyle.m_info.m_colors[XE_CK_BK] = 0x0000aa;
    global.m_currentStyle.m_info.m_colors[XE_CK_SHADOW] = 0x0000bb;
    global.m_currentStyle.m_info.m_colors[XE_CK_EDIT] = 0x0000cc;

    // Nothing set anywhere: the application's default.
    EXPECT_EQ(0x0000aau, c.GetColor(XE_CK_BK));
    // The form's own colour comes before the default.
    form.set_BkColor(nullptr, Xe_Variant(u"#000010"));
    EXPECT_EQ(0x100000u, c.GetColor(XE_CK_BK));
    // The container's chosen template comes before the form.
    c.SetComponentStyle(u"chosen");
    EXPECT_EQ(0x000002u, c.GetColor(XE_CK_BK));
    EXPECT_EQ(0x000003u, c.GetColor(XE_CK_SHADOW));
    // The Style property's template comes before that; where it has no colour the
    // chain goes on.
    Put(c, u"Style", Xe_Variant(u"LOUD"));
    EXPECT_EQ(0x000001u, c.GetColor(XE_CK_BK));
    // The background now comes from Loud, but Loud has no shadow, so the chain goes on to Chosen
    // and gives 3.
    EXPECT_EQ(0x000003u, c.GetColor(XE_CK_SHADOW));
    // Neither template nor the form has this colour, so the search runs through to the
    // application's default.
    EXPECT_EQ(0x0000ccu, c.GetColor(XE_CK_EDIT));
    // The own colour first of all.
    Put(c, u"BkColor", Xe_Variant(u"#000020"));
    EXPECT_EQ(0x200000u, c.GetColor(XE_CK_BK));
    EXPECT_EQ(0x200000u, c.GetRealBKColor());
    EXPECT_EQ(0x200000u, c.GetDesignBkColor());
    // Without an application the chain answers 0.
    HookComponent lost;
    RecordingForm bare;
    lost.InitObject(&bare, u"X");
    // Without an application the answer is 0, which is a valid black, and not kUnset; callers
    // cannot tell the two cases apart by the value.
    EXPECT_EQ(0u, lost.GetColor(XE_CK_BK));
    EXPECT_EQ(0u, lost.GetRealShadowColor());
}

TEST_F(ColorTest, AFormEndsItsChainAtTheDefaultWithoutClimbing) {
    global.m_currentStyle.m_info.m_colors[XE_CK_COLOR] = 0x0000aa;
    RecordingForm inner;
    inner.SetPlatformGlobal(&global);
    inner.InitObject(&form, u"Form");
    form.set_Color(nullptr, Xe_Variant(u"#000010"));
    // The inner form has no colour of its own. The outer form's #000010 must not show through, as
    // it would for an ordinary component, so the default 0x0000aa is the answer.
    EXPECT_EQ(0x0000aau, inner.GetColor(XE_CK_COLOR));
    EXPECT_EQ(0x0000aau, inner.GetRealColor());
    EXPECT_EQ(0x100000u, form.GetRealColor());
    // A form that names itself its container.
    RecordingForm self;
    self.SetPlatformGlobal(&global);
    // Here climbing from container to container would never end, so the result also proves that a
    // form stops at itself.
    self.InitObject(&self, u"Form");
    EXPECT_EQ(0x0000aau, self.GetColor(XE_CK_COLOR));
}

// When no link of the chain has a button colour, the whole background chain is asked instead. A
// button colour from the application's default is enough to stop that, even against a background
// set on the form.
TEST_F(ColorTest, ButtonWithoutButtonColourPaintsWithTheBackground) {
    global.m_currentStyle.m_info.m_colors[XE_CK_BUTTON] = kUnset;
    global.m_currentStyle.m_info.m_colors[XE_CK_BK] = 0x0000aa;
    EXPECT_EQ(0x0000aau, c.GetRealButtonColor());
    form.set_BkColor(nullptr, Xe_Variant(u"#000010"));
    EXPECT_EQ(0x100000u, c.GetRealButtonColor());
    global.m_currentStyle.m_info.m_colors[XE_CK_BUTTON] = 0x0000bb;
    EXPECT_EQ(0x0000bbu, c.GetRealButtonColor());
    c.set_ButtonColor(nullptr, Xe_Variant(u"#000001"));
    EXPECT_EQ(0x010000u, c.GetRealButtonColor());
}

TEST_F(ColorTest, DesignModeFindsTheTemplateAgainByName) {
    // The style was named while the form had no application, so no template was
    // taken; the designer looks it up on every request.
    RecordingForm early;
    PaintLog run, design;
    // Both components name the style too early. They differ in that one is then created in design
    // mode, and just that one may find the template later.
    for (PaintLog* one : {&run, &design}) {
        one->InitObject(&early, u"X");
        Put(*one, u"Style", Xe_Variant(u"Late"));
    }
    design.CreateComponent(u"d", nullptr, nullptr, 10, 1);
    early.SetPlatformGlobal(&global);
    Xe_StyleTemplate late;
    late.m_info.m_strID = u"Late";
    late.m_info.m_colors[XE_CK_ARROW] = 0x000005;
    global.m_styleTemplates.AddTemplate(late);
    EXPECT_EQ(0x000005u, design.GetColor(XE_CK_ARROW));
    // The running component looked for its template when Style was set and does not look again, so
    // adding the template later has no effect on it.
    EXPECT_NE(0x000005u, run.GetColor(XE_CK_ARROW));
}

// ---- fonts

TEST_F(ColorTest, FontChainFillsWhatIsUnset) {
    Xe_StyleTemplate style;
    style.m_info.m_strID = u"Big";
    // SetStr demands this variable to report a change; the test does not use the result.
    int changed = 0;
    style.m_info.m_font.SetStr(u"Courier New,20,Bold", changed);
    global.m_styleTemplates.AddTemplate(style);
    global.m_currentStyle.m_info.m_font.SetStr(u"Tahoma,9", changed);
    global.m_currentStyle.m_info.m_fixedFont.SetStr(u"Courier,10", changed);

    // Face and size are filled separately: -1 is an unset size and Default an unset face. So
    // "Arial,-1" takes 9 from the application, and "Default,14" takes Verdana from the form but
    // keeps its own 14.
    struct {
        const WCHAR* own;   // the component's Font, or null
        const WCHAR* form;  // the form's Font, or null
        const WCHAR* style; // the Style property, or null
        const WCHAR* face;
        int size;
    } cases[] = {
        {nullptr, nullptr, nullptr, u"Tahoma", 9},
        {u"Arial,12", nullptr, nullptr, u"Arial", 12},
        {nullptr, u"Verdana,11", nullptr, u"Verdana", 11},
        {nullptr, u"Verdana,11", u"Big", u"Courier New", 20},
        {u"Arial,-1", nullptr, nullptr, u"Arial", 9},
        {u"Default,14", u"Verdana,11", nullptr, u"Verdana", 14},
    };
    for (auto& k : cases) {
        // A new form for each case, so that a form font from one row cannot reach the next.
        RecordingForm f;
        f.SetPlatformGlobal(&global);
        HookComponent one;
        one.InitObject(&f, u"X");
        if (k.own) Put(one, u"Font", Xe_Variant(k.own));
        if (k.form) f.set_Font(nullptr, Xe_Variant(k.form));
        if (k.style) Put(one, u"Style", Xe_Variant(k.style));
        std::string label = N(Xe_WString(k.own ? k.own : u"-")) + " " +
                            N(Xe_WString(k.form ? k.form : u"-"));
        // The Display properties give the result of the chain, while Font gives what was set on
        // the component itself.
        EXPECT_EQ(Xe_WString(k.face), Prop(one, u"DisplayFontName")) << label;
        EXPECT_EQ(k.size, Prop(one, u"DisplayFontSize").ToInteger()) << label;
        // The component's own description is left as it was.
        EXPECT_EQ(Xe_WString(k.own ? k.own : u"Default,-1"), Prop(one, u"Font")) << label;
    }
    // The fixed font ends at the application's fixed default.
    Xe_FontInfo fixed;
    // GetFont fills the object passed in and also returns a pointer, which is null when no place
    // in the chain supplies a font.
    const Xe_FontInfo* from = c.GetFont(fixed, XE_STYLEFONT_FIXED);
    ASSERT_NE(nullptr, from);
    EXPECT_EQ(Xe_WString(u"Courier,10"), fixed.GetStr());
    // Without an application nothing supplies a font.
    HookComponent alone;
    Xe_FontInfo none;
    EXPECT_EQ(nullptr, alone.GetFont(none, XE_STYLEFONT_FONT));
    EXPECT_EQ(Xe_WString(u"Default,-1"), none.GetStr());
    // There are two font kinds, so index 2 lies outside and must give null and 0.
    EXPECT_EQ(nullptr, c.GetSettedFont(2));
    EXPECT_EQ(0, c.IsSettedFont(2));
}

// A change is passed on by style: a windowless component redraws itself, a container announces the
// font to its children, and the other two styles do neither.
TEST_F(ColorTest, FontChangesReachTheWindowTheFormOrTheParent) {
    struct {
        XE_COMSTYLE style;
        size_t redraws;
        const WCHAR* ambient;
    } cases[] = {{XE_COMSTYLE_WINDOW, 0, nullptr},
                 {XE_COMSTYLE_WINDOWLESS, 1, nullptr},
                 {XE_COMSTYLE_CONTAINER, 0, u"font"},
                 {XE_COMSTYLE_NONVISUAL, 0, nullptr}};
    for (auto& k : cases) {
        PaintLog one(k.style);
        one.InitObject(&form, u"X");
        Put(one, u"Font", Xe_Variant(u"Arial,10"));
        // Before creation no style reacts, so loading a document does not cause a redraw for each
        // font attribute.
        EXPECT_TRUE(one.m_erase.empty() && one.m_ambient.empty()) << k.style;
        Create(one);
        one.Forget();
        // Just the size changes, yet the announcement carries the whole description, "Arial,12",
        // so a receiver needs no second request.
        Put(one, u"FontSize", Xe_Variant((LONG)12));
        EXPECT_EQ(k.redraws, one.m_erase.size()) << k.style;
        if (k.ambient) {
            ASSERT_EQ(1u, one.m_ambient.size());
            EXPECT_EQ(std::u16string(k.ambient), one.m_ambient[0]);
            EXPECT_EQ(std::u16string(u"Arial,12"), one.m_values[0]);
            EXPECT_EQ(0, one.m_flags[0]);
        } else {
            EXPECT_TRUE(one.m_ambient.empty()) << k.style;
        }
        // The same face in another case is no change.
        one.Forget();
        Put(one, u"FontName", Xe_Variant(u"ARIAL"));
        EXPECT_TRUE(one.m_erase.empty() && one.m_ambient.empty());
    }
    PaintLog box(XE_COMSTYLE_CONTAINER);
    box.InitObject(&form, u"Div");
    Create(box);
    // The base table has no FixedFont row, so the setter is called directly. The change is
    // announced under its own name, apart from the ordinary font.
    box.set_FixedFont(nullptr, Xe_Variant(u"Courier,8"));
    EXPECT_EQ(std::vector<std::u16string>{u"Fixedfont"}, box.m_ambient);
    EXPECT_EQ(std::u16string(u"Courier,8"), box.m_values.at(0));
}

TEST_F(ColorTest, AContainerComponentLeftToTheBaseReactionDoesNotRecurse) {
    // Derived straight from Xe_Component, so the base reactions run without the recording
    // overrides of HookComponent in between.
    struct Plain : Xe_Component {
        Plain() { SetComponentStyle(XE_COMSTYLE_CONTAINER); }
        LONG OnRedraw(int) override { return ++redraws; }
        int redraws = 0;
    } box;
    box.InitObject(&form, u"Div");
    box.CreateComponent(u"b", nullptr, nullptr, 10, 0);
    // The cast picks the overload that takes a window pointer, and null stands for no parent
    // window.
    box.CreateComponent((CWnd*)nullptr);
    Put(box, u"Font", Xe_Variant(u"Arial,10"));
    box.set_FixedFont(nullptr, Xe_Variant(u"Courier,8"));
    Put(box, u"Style", Xe_Variant(u"Any"));
    // Reaching this point is the main check: an announcement that came back to its sender would
    // recurse until the stack ran out. The count shows that the reactions ran at all.
    EXPECT_GT(box.redraws, 0);
}

TEST_F(ColorTest, SetFontCopiesTheDescription) {
    PaintLog one(XE_COMSTYLE_WINDOWLESS);
    one.InitObject(&form, u"X");
    Create(one);
    Xe_FontInfo font;
    int changed = 0;
    // Styles are included along with face and size, so a copy that took just the first two parts
    // would fail.
    font.SetStr(u"Verdana,7,Italic,StrikeOut", changed);
    one.SetFont(font);
    EXPECT_EQ(Xe_WString(u"Verdana,7,Italic,StrikeOut"), Prop(one, u"Font"));
    // The description is taken over as one change, so there is one redraw and not one for each
    // part.
    EXPECT_EQ(1u, one.m_erase.size());
}

} // namespace
