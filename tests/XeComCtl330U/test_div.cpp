// The div on forms of documents: what it saves, its contents given inline or replaced
// from script, the rule that holds its form's script start back, the tool-tip font
// it inherits, and the hit test of its scroll bars under visual styles.
#include <xeport/sysparams.h>
#include <xeport/userpaint.h>
#include <xeport/wingdi.h>

#include "components/XeDiv/Xe_Div.h"
#include "div_fixtures.h"
#include "theme_folder.h"

namespace {

using namespace divtest;

std::string Saved(Xe_NamedStrList& list, const WCHAR* name) {
    const int at = list.FindId(name);
    return at < 0 ? "<none>" : U8(list.Str(at));
}

using Divs = DivStage;

// Compares two views of the border: the list the form saves for a div, and the property read from
// the live component. A div with no Border attribute still reads as "NONE" but leaves no entry in
// the saved list, so a default never turns into markup.
TEST_F(Divs, ANewDivSavesNoBorderAndAFlatOneKeepsItsOwn) {
    ASSERT_EQ(0, form->Build(u"<XeDiv Id='plain' Width='60' Height='40'/>"
                             u"<XeDiv Id='flat' Border='Flat' Left='70' Width='60' Height='40'/>"));
    Xe_Component* plain = Part(u"plain");
    Xe_Component* flat = Part(u"flat");
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, flat);
    Xe_NamedStrList saved = form->Saved(u"plain");
    EXPECT_EQ("<none>", Saved(saved, u"Border"));
    EXPECT_EQ("NONE", Prop(plain, u"Border"));
    saved = form->Saved(u"flat");
    EXPECT_EQ("Flat", Saved(saved, u"Border"));
    EXPECT_EQ(1, flat->GetBorder());
    // The border value has to reach the real window too, so the style bits are read from the
    // handle and not only from the component.
    EXPECT_TRUE(GetWindowLongW(flat->GetHandle(), GWL_STYLE) & WS_BORDER);
    // The defaults a form puts back leave a div's border alone.
    flat->OnDefaultProperty();
    EXPECT_EQ("Flat", Prop(flat, u"Border"));
    EXPECT_EQ(1, flat->GetBorder());
    // The div's window: a clipping child dialog without the control-parent style.
    EXPECT_FALSE(GetWindowLongW(plain->GetHandle(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    EXPECT_TRUE(GetWindowLongW(plain->GetHandle(), GWL_STYLE) & WS_CLIPCHILDREN);
}

// The saved texts are written from the parsed values, not copied from the markup: TRUE comes back
// as "true", and the font's "Underline" comes back as "UnderLine". Expectations here must use the
// written form.
TEST_F(Divs, SavesItsOwnAttributesOnly) {
    Serve(u"tst", SubDocument());
    ASSERT_EQ(0, form->Build(u"<XeDiv Id='d' Url='tst://host/app/d.xml' Scroll='TRUE' "
                             u"SyncContents='TRUE' ToolTipFont='Arial,9,Bold,Underline' "
                             u"Title='t' Width='60' Height='40'/>"));
    Xe_NamedStrList saved = form->Saved(u"d");
    EXPECT_EQ("tst://host/app/d.xml", Saved(saved, u"Url"));
    EXPECT_EQ("true", Saved(saved, u"scroll"));
    EXPECT_EQ("true", Saved(saved, u"SyncContents"));
    EXPECT_EQ("Arial,9,Bold,UnderLine", Saved(saved, u"ToolTipFont"));
    // The form's own attributes are not the div's to write.
    EXPECT_EQ("<none>", Saved(saved, u"Title"));
}

// A div made for a designer, as a form designer places one.
class DesignDiv : public Xe_Div {
public:
    // Reads the protected document of the form part of the div, so a test can see the parsed
    // elements without going through the saved attributes.
    int Elements() const { return m_formDocument.Count(); }
    // An empty document gives "" here, because GetItem(0) is asked for only when there is an
    // element to return.
    std::string FirstTag() const {
        return m_formDocument.Count() ? U8(m_formDocument.GetItem(0)->GetTag()) : "";
    }
};

// Runs the same creation with the design flag on and then off. With it on, a div without contents
// ends up with one element tagged Contents; with it off its document stays empty. Both reach the
// started state, so empty contents don't keep a div from starting.
TEST_F(Divs, AnEmptyDivOfADesignerGetsEmptyContents) {
    for (int design : {1, 0}) {
        SCOPED_TRACE(design);
        DesignDiv div;
        div.InitObject(form, u"XeDiv");
        Xe_NamedStrList attributes;
        attributes.AddStr(u"Width", 80, 0);
        attributes.AddStr(u"Height", 50, 0);
        // The call names the base class's CreateComponent explicitly and passes the design flag
        // last. There is no Contents or Url in the attributes, so whatever element is found
        // afterwards was added during creation.
        ASSERT_EQ(0, div.Xe_Component::CreateComponent(u"dd", &attributes, nullptr, 1000, design));
        ASSERT_NE(nullptr, div.GetHandle());
        EXPECT_EQ(design ? 1 : 0, div.Elements());
        EXPECT_EQ(design ? "Contents" : "", div.FirstTag());
        EXPECT_EQ(XE_CONTAINER_STARTED, div.GetLoadState());
        // The div lives on the stack, so its window is destroyed and the queue pumped before the
        // end of the loop body runs the destructor. A message still queued for it would otherwise
        // be handled after the object is gone.
        div.DestroyComponent();
        PumpEditHost();
    }
}

const char16_t kWithShape[] = u"<XeDiv Id='d' Width='200' Height='100'><Contents>"
                              u"<XeShape Id='first' Width='10' Height='10'/></Contents></XeDiv>";

// Follows one div through three replacements: queued, immediate and refused. The shape ids tell
// which contents are in place: first comes from the markup, later from the queued setter, now from
// the immediate one.
TEST_F(Divs, ContentsFromScriptAreBuiltLaterUnlessSyncContentsIsOn) {
    ASSERT_EQ(0, form->Build(kWithShape));
    Xe_Component* div = Part(u"d");
    ASSERT_NE(nullptr, Inside(u"d", u"first"));
    ASSERT_EQ(XE_CONTAINER_STARTED, AsForm(div)->GetLoadState());

    EXPECT_EQ(0, Put(div, u"Contents",
                     u"<Contents><XeShape Id='later' Width='5' Height='5'/>"
                     u"</Contents>"));
    // The setter has answered 0, but the old shape is still there and the new one is not. Script
    // that reads the contents straight after setting them sees the old ones until the queue has
    // run.
    EXPECT_NE(nullptr, Inside(u"d", u"first"));
    EXPECT_EQ(nullptr, Inside(u"d", u"later"));
    PumpEditHost();
    EXPECT_EQ(nullptr, Inside(u"d", u"first"));
    EXPECT_NE(nullptr, Inside(u"d", u"later"));
    EXPECT_EQ(XE_CONTAINER_STARTED, AsForm(div)->GetLoadState());

    // With SyncContents on, the next setter swaps the contents before it returns, so the checks
    // after it need no pump.
    EXPECT_EQ(0, Put(div, u"SyncContents", u"TRUE"));
    EXPECT_EQ(0, Put(div, u"Contents",
                     u"<Contents><XeShape Id='now' Width='5' Height='5'/>"
                     u"</Contents>"));
    EXPECT_NE(nullptr, Inside(u"d", u"now"));
    EXPECT_EQ(nullptr, Inside(u"d", u"later"));

    // Text that is no XML leaves the sub-form as it was; the setter still answers 0.
    form->codes.clear();
    EXPECT_EQ(0, Put(div, u"Contents", u"not xml"));
    EXPECT_NE(nullptr, Inside(u"d", u"now"));
    // Since the setter's answer doesn't show the failure, the reported codes are the only sign of
    // it. Each of the two is expected exactly once.
    EXPECT_EQ(1, form->Reported((int)0x83b03001));
    EXPECT_EQ(1, form->Reported((int)0x83b01032));
}

// When the markup gives both a Url and inline Contents, the document at the Url is the one built.
// Contents set later from script win over the Url and clear it.
TEST_F(Divs, ContentsFromScriptReplaceTheUrlButNotInTheDocument) {
    Serve(u"tst", SubDocument(u"<XeShape Id='fromUrl' Width='5' Height='5'/>"));
    ASSERT_EQ(0,
              form->Build(
                  u"<XeDiv Id='d' Url='tst://host/app/d.xml' Width='200' Height='100' "
                  u"Contents='&lt;Contents&gt;&lt;XeShape Id=\"inline\"/&gt;&lt;/Contents&gt;'/>"));
    Xe_Component* div = Part(u"d");
    EXPECT_EQ("tst://host/app/d.xml", Prop(div, u"Url"));
    // The served document is already in place when Build returns, so no pump is needed before this
    // check.
    EXPECT_NE(nullptr, Inside(u"d", u"fromUrl"));

    EXPECT_EQ(0, Put(div, u"Contents",
                     u"<Contents><XeShape Id='mine' Width='5' Height='5'/>"
                     u"</Contents>"));
    // The Url is emptied by the setter itself, ahead of the pump that brings in the new shape.
    // Between the two steps the div has no Url but still holds the old contents.
    EXPECT_EQ("", Prop(div, u"Url"));
    PumpEditHost();
    EXPECT_NE(nullptr, Inside(u"d", u"mine"));
    EXPECT_EQ(nullptr, Inside(u"d", u"fromUrl"));
}

// The inner div's document is served under tsa, whose answer stays queued after Build until Drain
// runs. That leaves a window in which the inner div exists but isn't loaded, and the whole chain
// above it has to wait.
TEST_F(Divs, ANestedDivStillLoadingHoldsTheStartBackUntilItIsReady) {
    Serve(u"tsa", SubDocument());
    ASSERT_EQ(0, form->Build(u"<XeDiv Id='outer' Width='200' Height='100'><Contents>"
                             u"<XeDiv Id='inner' Url='tsa://host/app/inner.xml' Width='50' "
                             u"Height='50'/></Contents></XeDiv>"));
    Xe_Component* outer = Part(u"outer");
    Xe_Component* inner = Inside(u"outer", u"inner");
    ASSERT_NE(nullptr, inner);
    // The answer waits in the queue: nothing of it is handled yet.
    EXPECT_EQ(0, inner->CanStartScript());
    EXPECT_EQ(0, outer->CanStartScript());
    // The two questions differ: CheckCanStartScript answers 1 for the outer div although
    // CanStartScript answers 0 because of the div inside it.
    EXPECT_EQ(1, outer->CheckCanStartScript());
    ASSERT_TRUE(Drain());
    EXPECT_EQ(XE_CONTAINER_STARTED, AsForm(inner)->GetLoadState());
    EXPECT_EQ(XE_CONTAINER_STARTED, AsForm(outer)->GetLoadState());
    EXPECT_EQ(1, outer->CanStartScript());
    // Asked a second time on purpose: the answer must stay 1 and not be used up by the first call.
    EXPECT_EQ(1, outer->CanStartScript());
}

// The counterpart of the nested case above: a div that is still loading holds back its own form,
// but not the parent whose script created it. That parent had already started, and must stay so.
TEST_F(Divs, ADivMadeByCreateNeverHoldsItsParentBack) {
    Serve(u"tsb", SubDocument());
    ASSERT_EQ(0, form->Build(u"<XeDiv Id='outer' Width='200' Height='100'><Contents>"
                             u"</Contents></XeDiv>"));
    Xe_Form* outer = AsForm(Part(u"outer"));
    ASSERT_EQ(XE_CONTAINER_STARTED, outer->GetLoadState());
    // Made by the div's script, holding a div of its own document that is still loading.
    Xe_VariantList args;
    // Create takes the type, the id and then the attributes as one text. The Contents value is
    // wrapped in double quotes there because the markup inside it uses single ones.
    args.Add(Xe_Variant(u"XeDiv"));
    args.Add(Xe_Variant(u"late"));
    args.Add(Xe_Variant(u"Width='80' Height='60' Contents=\"<Contents><XeDiv Id='n' "
                        u"Url='tsb://host/app/n.xml' Width='20' Height='20'/></Contents>\""));
    Xe_Variant made;
    ASSERT_EQ(0, outer->CallMethod(u"Create", &args, made));
    Xe_ComponentWrapper* wrapper = outer->FindComponent(Xe_WString(u"late"));
    ASSERT_NE(nullptr, wrapper);
    Xe_Component* late = wrapper->GetComponent();
    EXPECT_EQ(0, late->CanStartScript());
    // The late div answers 0 at this moment while its parent answers 1, so the wait doesn't travel
    // up through a div made by Create.
    EXPECT_EQ(1, outer->CanStartScript());
    ASSERT_TRUE(Drain());
    EXPECT_EQ(1, late->CanStartScript());
}

TEST_F(Divs, TheToolTipFontOfTheEnclosingFormReachesDivsWithoutOne) {
    // The form's font is set before Build, so it is already known when the divs are created.
    ASSERT_EQ(0, form->set_ToolTipFont(nullptr, Xe_Variant(u"Arial,9")));
    ASSERT_EQ(0, form->Build(u"<XeDiv Id='outer' Width='200' Height='100'><Contents>"
                             u"<XeDiv Id='inner' Width='50' Height='50'/></Contents></XeDiv>"
                             u"<XeDiv Id='own' ToolTipFont='Courier New,10' Left='210' "
                             u"Width='100' Height='100'><Contents>"
                             u"<XeDiv Id='ownInner' Width='50' Height='50'/></Contents></XeDiv>"));
    // Each row holds the property a div reports and the font it really uses. ownInner, for
    // instance, reports "Default,-1" but shows "Courier New,10", taken from its nearest enclosing
    // div and not from the top form's "Arial,9".
    struct Case {
        const WCHAR* sub; // null: a div of the top form
        const WCHAR* id;
        const char* own;
        const char* shown;
    } cases[] = {
        {nullptr, u"outer", "Default,-1", "Arial,9"},
        {u"outer", u"inner", "Default,-1", "Arial,9"},
        {nullptr, u"own", "Courier New,10", "Courier New,10"},
        {u"own", u"ownInner", "Default,-1", "Courier New,10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.id));
        Xe_Component* div = c.sub ? Inside(c.sub, c.id) : Part(c.id);
        ASSERT_NE(nullptr, div);
        EXPECT_EQ(c.own, Prop(div, u"ToolTipFont"));
        Xe_Form* sub = AsForm(div);
        ASSERT_NE(nullptr, sub->GetToolTipFont());
        EXPECT_EQ(c.shown, U8(sub->GetToolTipFont()->GetStr()));
        // The form's tool tips show in it.
        HWND tips = sub->GetFormWnd()->GetToolTipWnd();
        ASSERT_NE(nullptr, tips);
        LOGFONTW font{};
        // Asks the tool-tip window for its font and reads the face from it, so the check covers
        // what is drawn and not only what the form stores.
        ASSERT_NE(0, GetObjectW((HGDIOBJ)SendMessageW(tips, WM_GETFONT, 0, 0), sizeof font, &font));
        // Keeps the text before the first comma: in "Courier New,10" the comma is at index 11, so
        // Left(11) gives "Courier New". The size isn't compared.
        EXPECT_EQ(U8(Xe_WString(c.shown).Left(Xe_WString(c.shown).Find(u','))),
                  U8(Xe_WString(font.lfFaceName)));
    }
}

// Without visual styles the hit code is the window's own.
TEST_F(Divs, WithoutAThemeTheHitCodeIsLeftAlone) {
    ASSERT_EQ(0, form->Build(u"<XeDiv Id='d' Width='200' Height='100'/>"));
    const HWND hwnd = Part(u"d")->GetHandle();
    ShowScrollBar(hwnd, SB_HORZ, TRUE);
    RECT r;
    GetWindowRect(hwnd, &r);
    // A window rectangle excludes its bottom edge, so bottom - 1 is the last row inside the
    // window, where the horizontal bar lies.
    const POINT strip{r.left + 10, r.bottom - 1};
    // The same point gives two answers: the themed test returns the HTCLIENT it was handed, while
    // the window's own handling of the message finds the bar.
    EXPECT_EQ(HTCLIENT, Xe_DivWin32::ThemedHitTest(hwnd, strip, HTCLIENT, 1));
    EXPECT_EQ(HTHSCROLL, SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(strip.x, strip.y)));
}

// The library's theme wrapper is made when the library loads, from the system folder
// as it is then, and goes when the library is unloaded.
class ThemedDivs : public DivStage {
protected:
    // The theme folder must exist before the base SetUp, because the wrapper looks for the theme
    // as the library loads. Made afterwards, it would not be found.
    void SetUp() override {
        theme = std::make_unique<ThemeFolder>(true);
        DivStage::SetUp();
    }
    // Reverse order of SetUp: the form and library go first, and the folder only once nothing
    // loaded from it is needed.
    void TearDown() override {
        DivStage::TearDown();
        theme.reset();
    }
    // GetModuleHandleW finds a module only if it is already loaded and adds no reference. So the
    // check neither loads the theme nor keeps it loaded, and null means it is gone. Copying the
    // path character by character suits plain ASCII paths.
    HMODULE LoadedTheme() {
        const std::string path = theme->Path() + "/UxTheme.so";
        return GetModuleHandleW(std::u16string(path.begin(), path.end()).c_str());
    }
    std::unique_ptr<ThemeFolder> theme;
};

TEST_F(ThemedDivs, ScrollBarsOfAnEmbeddedFormAreHitInTheirStripOnly) {
    ASSERT_EQ(0, form->Build(u"<XeDiv Id='d' Width='200' Height='100'/>"));
    const HMODULE library = LoadedTheme();
    ASSERT_NE(nullptr, library) << "the library's theme wrapper did not load the theme";
    EXPECT_EQ(1, FakeThemeCount(library, "active", 1));
    const HWND hwnd = Part(u"d")->GetHandle();
    // WM_NCHITTEST takes screen coordinates, which is why the points are built from GetWindowRect
    // and not from the client area.
    auto hit = [&](int x, int y) {
        return (LRESULT)SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y));
    };
    RECT r;
    GetWindowRect(hwnd, &r);
    const int bar = GetSystemMetrics(SM_CYHSCROLL);
    EXPECT_EQ(HTCLIENT, hit(r.left + 10, r.bottom - 1)); // no bar shown yet
    ShowScrollBar(hwnd, SB_HORZ, TRUE);
    EXPECT_EQ(HTHSCROLL, hit(r.left + 10, r.bottom - 1));
    // The strip covers the rows from bottom - bar to bottom - 1. With a bar height of 17, bottom -
    // 16 is inside it and bottom - 18 is just above it, so this pair of checks pins the upper
    // edge.
    EXPECT_EQ(HTHSCROLL, hit(r.left + 10, r.bottom - bar + 1));
    EXPECT_EQ(HTCLIENT, hit(r.left + 10, r.bottom - bar - 1));
    // Only the horizontal bar is shown so far, so a point at the right edge is still client area.
    // It becomes HTVSCROLL once the vertical bar is shown.
    EXPECT_EQ(HTCLIENT, hit(r.right - 1, r.top + 10));
    ShowScrollBar(hwnd, SB_VERT, TRUE);
    EXPECT_EQ(HTVSCROLL, hit(r.right - 1, r.top + 10));
    ShowScrollBar(hwnd, SB_BOTH, FALSE);
    EXPECT_EQ(HTCLIENT, hit(r.left + 10, r.bottom - 1));

    // Unloading the library destroys its wrapper, which frees the theme library.
    on.reset();
    global.reset();
    PumpEditHost();
    // The holders are reset and the queue pumped before this call, since nothing may call into the
    // library's code once it is unloaded.
    GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
    EXPECT_EQ(nullptr, LoadedTheme());
}

} // namespace
