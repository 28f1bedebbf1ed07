// Push buttons of form documents: their properties and roles, the caption from an
// expression or a domain element, what they save, how their window paints picture,
// edges and caption, and what keys, the mouse, the focus and a click do.
#include <xeport/btnctl.h>
#include <xeport/userdraw.h>
#include <xeport/userinput.h>
#include <xeport/vkeys.h>

#include "XePlatformLib/Xe_BindInfo.h"
#include "components/XeButton/Xe_Button.h"
#include "components/XeButton/Xe_ButtonWnd32.h"
#include "XePlatformLib/Xe_ComponentWrapper.h"
#include "XeClassLib/Xe_DomainElement.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "button_fixtures.h"

namespace {

using namespace buttontest;

// Both datasets have a column called name, so the same expression works on either one. The caption
// alone then tells which dataset and row answered: alpha or beta from ds, gamma from other.
const std::u16string kDatasets =
    u"<Datasets><Dataset Id='ds'><Contents><colinfo id='name' type='STRING' size='20'/>"
    u"<record><name>alpha</name></record><record><name>beta</name></record></Contents></Dataset>"
    u"<Dataset Id='other'><Contents><colinfo id='name' type='STRING' size='20'/>"
    u"<record><name>gamma</name></record></Contents></Dataset></Datasets>";

// Every button made here is 80 by 24, and the painting tests count on it: the fill 2 2 78 22 and
// the focus rectangle 3 3 77 21 are that box less 2 and 3 pixels on each side.
std::u16string Button(const char16_t* id, int left, int top, const std::u16string& extra = u"") {
    return Element(u"XeButton", id, left, top, 80, 24, extra);
}

// Four slices of 8 by 8, one colour each, the see-through colour (0x008080 as RGB)
// where see(x, y) says so.
std::vector<uint8_t> Strip(const std::function<bool(int, int)>& see = nullptr) {
    // One colour per slice, written as 0xRRGGBB, so a single pixel tells which of the four
    // pictures was drawn: x / 8 picks the slice, and x = 20 falls in slice 2, the blue one.
    static const uint32_t colours[] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00};
    return BmpFile(32, 8, [&](int x, int y) {
        // The predicate gets x counted within its slice, so one rule shapes all four pictures
        // alike: x = 19 is asked as 3.
        if (see && see(x % 8, y)) return (uint32_t)0x008080;
        return colours[x / 8];
    });
}

// The cast gives null both for a null part and for a component of another class. Callers that use
// the result at once rely on Build having made a button under that id.
Xe_Button* AsButton(Xe_Component* part) {
    return dynamic_cast<Xe_Button*>(part);
}

// Adds two views to the form fixture: what a button draws for a state the test chooses, and which
// component the form holds as its default.
class ButtonTest : public ButtonOnForm {
protected:
    // The drawing calls of the button's paint for an item state, on a recording DC.
    std::vector<std::string> Drawn(const WCHAR* id, UINT itemState) {
        // The window of the id must exist: its client size, control id and handle all go into the
        // draw request below.
        HWND hwnd = form->Wnd(id);
        RECT client{};
        GetClientRect(hwnd, &client);
        // The recording DC is as large as the client area and the item rectangle starts at 0,0, so
        // recorded coordinates can be read as client coordinates of the button.
        HDC dc = xeport::CreateRecordingDC(client.right, client.bottom);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = (UINT)GetDlgCtrlID(hwnd);
        item.itemAction = ODA_DRAWENTIRE;
        // The state is the caller's and not the window's, so a pressed, disabled or focused look
        // can be asked for without bringing the real button into that state.
        item.itemState = itemState;
        item.hwndItem = hwnd;
        item.hDC = dc;
        item.rcItem = client;
        // OCM_DRAWITEM is the form in which a parent hands WM_DRAWITEM back to its control.
        // Sending it straight to the button leaves the parent out, and since SendMessageW returns
        // only after the handling, the calls are complete on the next line.
        SendMessageW(hwnd, OCM_DRAWITEM, item.CtlID, (LPARAM)&item);
        // The calls are fetched by their DC, so this has to come before DeleteDC.
        std::vector<std::string> calls = xeport::TakeRecordedCalls(dc);
        DeleteDC(dc);
        return calls;
    }
    // A form without a default button holds a null wrapper, which is passed on as a null component
    // so that tests can compare it with Part().
    Xe_Component* DefaultOf() {
        Xe_ComponentWrapper* wrapper = form->m_pDefaultComponent;
        return wrapper ? wrapper->GetComponent() : nullptr;
    }
};

// A value that is not a true text is accepted and means off: Put still answers 0 for "yes", the
// property reads 0, and the form is left without a default.
TEST_F(ButtonTest, DefaultButtonTakesTrueTextsAndMakesTheButtonTheFormsDefault) {
    struct Case {
        const WCHAR* value;
        int on;
    } cases[] = {{u"true", 1}, {u"TRUE", 1}, {u"1", 1}, {u"yes", 0}, {u"0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.value));
        // The default belongs to the form, so a new form per case keeps one case's default out of
        // the next.
        NewForm();
        ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10) + Button(u"b2", 10, 40)));
        // Turning b1 on and off again has to clear the form's default too, otherwise the form
        // would go on pointing to b1 and the check for b2 would start from a wrong state.
        ASSERT_EQ(0, Put(u"b1", u"DefaultButton", u"TRUE"));
        ASSERT_EQ(0, Put(u"b1", u"DefaultButton", u"FALSE"));
        EXPECT_EQ(nullptr, DefaultOf());
        EXPECT_EQ(0, Put(u"b2", u"DefaultButton", c.value));
        // This property reads back as 1 or 0 but is saved as TRUE, and saved only while it is on.
        EXPECT_EQ(std::to_string(c.on), Prop(u"b2", u"DefaultButton"));
        EXPECT_EQ(c.on ? form->Part(u"b2") : nullptr, DefaultOf());
        EXPECT_EQ(c.on ? "TRUE" : "<absent>", SavedAs(u"b2", "DefaultButton"));
    }
    // A document's default button is the form's from the start, and Enter clicks it.
    NewForm();
    ASSERT_EQ(0, form->Build(Button(u"ok", 10, 10, u"DefaultButton='TRUE' OnClick='fnOk'") +
                                 Element(u"XeEdit", u"e1", 10, 40, 100, 22),
                             u"function fnOk(obj) {}"));
    EXPECT_EQ(form->Part(u"ok"), DefaultOf());
    // The focus is in the edit, so the click can come only from Enter being passed to the form's
    // default button, not from the button's own keys.
    Focus(u"e1");
    Key(VK_RETURN);
    EXPECT_EQ(1u, Events("OnClick").size());
}

// The status picks the slice by position: push is the second, select the third, disable the
// fourth. Case does not matter, and both POP and an unknown text show the first.
TEST_F(ButtonTest, ImageStatusChoosesThePictureShownWithoutAutoDraw) {
    ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10, u"ImageID='strip' AutoDraw='FALSE'"), u"",
                             ImagesElement({{"strip", Strip()}})));
    HWND hwnd = form->Wnd(u"b1");
    struct Case {
        const WCHAR* status;
        uint32_t colour;
    } cases[] = {{u"push", 0x00ff00},
                 {u"SELECT", 0x0000ff},
                 {u"Disable", 0xffff00},
                 {u"other", 0xff0000},
                 {u"POP", 0xff0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.status));
        ASSERT_EQ(0, Put(u"b1", u"ImageStatus", c.status));
        // The text is kept as it was written, in its own case and even when it names no known
        // status; only the choice of picture interprets it.
        EXPECT_EQ(U8(c.status), Prop(u"b1", u"ImageStatus"));
        // UpdateWindow paints only when an update region is pending, so this step counts on the
        // Put above to have invalidated the window.
        UpdateWindow(hwnd);
        EXPECT_EQ(c.colour, PixelOf(hwnd, 3, 3));
    }
    ASSERT_EQ(0, Put(u"b1", u"ImageStatus", u"push"));
    EXPECT_EQ("push", SavedAs(u"b1", "ImageStatus"));
    EXPECT_EQ("strip", SavedAs(u"b1", "ImageID"));
}

// Shows which values are rewritten on saving and which are left out: flat becomes FLAT, while left
// stays as written and a VAlign of MIDDLE is not saved at all.
TEST_F(ButtonTest, SavesItsOwnValuesByItsOwnRules) {
    ASSERT_EQ(0, form->Build(kDatasets +
                             Button(u"b1", 10, 10,
                                    u"Appearance='flat' Text='caption' LeftMargin='-3' "
                                    u"TopMargin='4' Align='left' VAlign='MIDDLE' AutoDraw='FALSE' "
                                    u"SwapDirectionKey='1' Cursor='hand'") +
                             Button(u"b2", 10, 40,
                                    u"Text='shown' Expr='name' BindDataset='ds' BKColor='red'")));
    const auto b1 = Saved(form->Part(u"b1"));
    EXPECT_EQ("FLAT", b1.at("Appearance"));
    EXPECT_EQ("caption", b1.at("Text"));
    EXPECT_EQ(0u, b1.count("LeftMargin")); // only margins above 0 are saved
    EXPECT_EQ("4", b1.at("TopMargin"));
    EXPECT_EQ("left", b1.at("Align"));
    EXPECT_EQ(0u, b1.count("VAlign"));
    EXPECT_EQ("FALSE", b1.at("AutoDraw"));
    // The document gave 1, but the flag is saved, and also read through the property, as TRUE.
    // That differs from DefaultButton, which reads back as 1.
    EXPECT_EQ("TRUE", b1.at("SwapDirectionKey"));
    EXPECT_EQ("hand", b1.at("Cursor"));
    EXPECT_EQ("TRUE", Prop(u"b1", u"SwapDirectionKey"));

    const auto b2 = Saved(form->Part(u"b2"));
    EXPECT_EQ("name", b2.at("Expr"));
    // The document gave this button a Text as well. With an expression the caption is a computed
    // value, so Expr is saved and Text is not.
    EXPECT_EQ(0u, b2.count("Text"));
    EXPECT_EQ("red", b2.at("BKColor"));
    // Setting BKColor must not bring a ButtonColor into the saved document.
    EXPECT_EQ(0u, b2.count("ButtonColor"));
}

// Four buttons for the sources of a caption: a counting function, a dataset column, a domain
// element without a text and one with a text.
TEST_F(ButtonTest, TheCaptionComesFromTheExpressionAtEveryPaintThenTheDomainThenText) {
    Xe_XmlDOM domains;
    domains.LoadXML(Xe_WString(u"<domain><item id='blank'/><item id='named' text='From domain'/>"
                               u"</domain>"));
    ASSERT_LT(0, global->m_domain.GetDomains().Load(domains));
    ASSERT_EQ(0, form->Build(kDatasets + Button(u"count", 10, 10, u"Text='t' Expr='Next()'") +
                                 Button(u"row", 10, 40, u"Expr='name' BindDataset='ds'") +
                                 Button(u"blank", 10, 70, u"Text='kept' DomainID='blank'") +
                                 Button(u"named", 10, 100, u"DomainID='named'"),
                             u"var n = 0;\nfunction Next() { n = n + 1; return \"#\" + n; }"));
    Xe_Button* count = AsButton(form->Part(u"count"));
    ASSERT_NE(nullptr, count);
    // Next() counts up at each evaluation, so two equal answers would mean that a cached one was
    // used. The texts are compared with each other and not with "#1" and "#2", as earlier
    // evaluations may have moved the counter.
    const std::string first = U8(count->GetDisplayText());
    const std::string second = U8(count->GetDisplayText());
    EXPECT_NE(first, second);
    EXPECT_EQ(second, Prop(u"count", u"Text")); // the answer is kept as Text
    EXPECT_EQ("alpha", U8(AsButton(form->Part(u"row"))->GetDisplayText()));
    // Rows count from 0, so position 1 is the second record, beta. The next call must evaluate the
    // expression again to see it.
    form->GetDatasetComp(u"ds")->SetRowPosition(1);
    EXPECT_EQ("beta", U8(AsButton(form->Part(u"row"))->GetDisplayText()));
    // A domain element without a text gives an empty caption. The button's own Text of "kept" is
    // not used as a way out, because the element was found.
    EXPECT_EQ("", U8(AsButton(form->Part(u"blank"))->GetDisplayText()));
    EXPECT_EQ("From domain", U8(AsButton(form->Part(u"named"))->GetDisplayText()));
    // As with an expression, the caption taken from the domain is kept as the Text property.
    EXPECT_EQ("From domain", Prop(u"named", u"Text"));
}

// The expression's record with its dataset is made once, whatever the number of
// paints, moves with BindDataset and goes with the button.
TEST_F(ButtonTest, TheExpressionKeepsOneRecordWithItsDataset) {
    ASSERT_EQ(0, form->Build(kDatasets + Button(u"b1", 10, 10, u"Expr='name' BindDataset='ds'")));
    Xe_Component* b1 = form->Part(u"b1");
    // Counts the records in a dataset's bind list that point to the button. Each comparison adds 0
    // or 1, so a duplicate shows as 2 and is not hidden as a mere "found" would hide it.
    auto records = [&](const WCHAR* dataset) {
        int n = 0;
        Xe_BindInfoList& list = form->GetDatasetComp(dataset)->GetBindInfoList();
        for (int i = 0; i < list.Count(); ++i) n += list.GetSafeItem(i)->Target == b1;
        return n;
    };
    HWND hwnd = form->Wnd(u"b1");
    // InvalidateRect gives each UpdateWindow something to paint. If a paint added a record instead
    // of using the one there, the count after the loop would be near 200.
    for (int i = 0; i < 200; ++i) {
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
    }
    EXPECT_EQ(1, records(u"ds"));
    // The record brings the caption up to date when the row changes.
    form->GetDatasetComp(u"ds")->SetRowPosition(1);
    // Nothing is invalidated by hand here, so the new caption rests on what the row change itself
    // set off.
    UpdateWindow(hwnd);
    EXPECT_EQ("beta", Prop(u"b1", u"Text"));
    EXPECT_EQ(1, records(u"ds"));

    // The old dataset loses its record as soon as the property changes. The new dataset's record
    // is looked for only after a paint, since that evaluates the expression again.
    ASSERT_EQ(0, Put(u"b1", u"BindDataset", u"other"));
    EXPECT_EQ(0, records(u"ds"));
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    EXPECT_EQ(1, records(u"other"));
    EXPECT_EQ("gamma", Prop(u"b1", u"Text"));

    // A record left behind would keep a Target that no longer exists, and the next row change of
    // the dataset would go to it.
    ASSERT_EQ(0, form->DestroyComponent(Xe_WString(u"b1")));
    EXPECT_EQ(0, records(u"other"));
}

// Repainting is measured by the window's pending update region, so nothing may paint between a Put
// and its check.
TEST_F(ButtonTest, TheSameTextAgainRepaintsNothing) {
    ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10, u"Text='one'")));
    HWND hwnd = form->Wnd(u"b1");
    // FALSE keeps GetUpdateRect from erasing the background, so the question only looks. It
    // answers zero when nothing is waiting to be painted.
    auto dirty = [&] {
        RECT r{};
        return GetUpdateRect(hwnd, &r, FALSE) != FALSE;
    };
    // Paints what creation left pending; otherwise the first check would find the window dirty for
    // a reason that has nothing to do with the text.
    UpdateWindow(hwnd);
    ASSERT_EQ(0, Put(u"b1", u"Text", u"one"));
    EXPECT_FALSE(dirty());
    ASSERT_EQ(0, Put(u"b1", u"Text", u"two"));
    EXPECT_TRUE(dirty());
}

// ---- painting

TEST_F(ButtonTest, APressedDisabledButtonDrawsPushedInTheDisabledColours) {
    // Four different colours, so each recorded call names the property it came from: blue and
    // #111111 for the normal state, green and red for the disabled one.
    ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10,
                                    u"Text='x' DisableColor='#ff0000' DisableBkColor='#00ff00' "
                                    u"BKColor='#0000ff' Color='#111111'")));
    const auto normal = Drawn(u"b1", 0);
    const auto pushed = Drawn(u"b1", ODS_SELECTED | ODS_DISABLED);
    // The fill leaves 2 pixels for the edges on each side of the 80 by 24 button, which gives 2 2
    // 78 22.
    EXPECT_EQ(std::vector<std::string>{"FillRect 2 2 78 22 #0000ff"}, Named(normal, "FillRect"));
    // Pushed: the caption's room moves one pixel right and down.
    EXPECT_EQ(std::vector<std::string>{"FillRect 3 3 79 23 #00ff00"}, Named(pushed, "FillRect"));
    // at(0) throws when no such call was recorded, so a paint that sets no text colour fails the
    // test as well.
    EXPECT_EQ("SetTextColor #ff0000", Named(pushed, "SetTextColor").at(0));
    EXPECT_EQ("SetTextColor #111111", Named(normal, "SetTextColor").at(0));
}

// Three buttons separate the conditions: a picture alone, a picture with ButtonStyle, and no
// picture at all.
TEST_F(ButtonTest, APictureWithoutButtonStyleShowsOnlyThePicture) {
    ASSERT_EQ(0, form->Build(Button(u"plain", 10, 10, u"ImageID='strip' Text='x'") +
                                 Button(u"styled", 10, 40,
                                        u"ImageID='strip' Text='x' ButtonStyle='TRUE' "
                                        u"Align='Right' LeftMargin='5'") +
                                 Button(u"none", 10, 70, u"Text='x' Align='Right' LeftMargin='5'"),
                             u"", ImagesElement({{"strip", Strip()}})));
    // Focus is part of the asked state so that the missing focus rectangle means something:
    // without ODS_FOCUS none would be expected anyway.
    const auto plain = Drawn(u"plain", ODS_FOCUS);
    EXPECT_TRUE(TextsDrawn(plain).empty());
    EXPECT_TRUE(Named(plain, "DrawFocusRect").empty());
    EXPECT_TRUE(Named(plain, "Polyline").empty());
    EXPECT_TRUE(Named(plain, "FillRect").empty());
    // With ButtonStyle the picture is drawn as a button: edges, and the caption over
    // the picture, at the left once the left margin is positive, without the
    // background fill.
    EXPECT_FALSE(Named(Drawn(u"styled", 0), "Polyline").empty());
    const auto styled = TextsDrawn(Drawn(u"styled", 0));
    ASSERT_EQ(1u, styled.size());
    // The last word of a recorded text call is its format number. DT_LEFT is 0, so the expected
    // value is DT_NOPREFIX alone, 2048, although the document asks for Align='Right'.
    EXPECT_EQ(std::to_string(DT_NOPREFIX | DT_LEFT), styled[0].substr(styled[0].rfind(' ') + 1));
    EXPECT_TRUE(Named(Drawn(u"styled", 0), "FillRect").empty());
    const auto none = TextsDrawn(Drawn(u"none", 0));
    ASSERT_EQ(1u, none.size());
    // The same Align and LeftMargin without a picture: here the alignment wins over the margin,
    // and the number is 2048 + 2 = 2050.
    EXPECT_EQ(std::to_string(DT_NOPREFIX | DT_RIGHT), none[0].substr(none[0].rfind(' ') + 1));
}

// The shift is the left margin less the right one, and the top less the bottom, with negative
// margins counted as 0. So 10 and 10 cancel out, a right margin of 7 alone gives -7, and 3 above
// with 1 below gives 2.
TEST_F(ButtonTest, MarginsMoveTheCaptionBoxWithoutShrinkingIt) {
    struct Case {
        const char16_t* margins;
        int dx, dy;
    } cases[] = {
        {u"", 0, 0},
        {u"LeftMargin='10' RightMargin='10'", 0, 0},
        {u"LeftMargin='7'", 7, 0},
        {u"RightMargin='7'", -7, 0},
        {u"TopMargin='3' BottomMargin='1'", 0, 2},
        {u"LeftMargin='-4' TopMargin='-4'", 0, 0},
    };
    // Set by the first case and kept for the rest, so the case without margins has to stay first
    // in the table.
    std::string base;
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.margins));
        NewForm();
        ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10, u"Text='ab' " + std::u16string(c.margins))));
        const auto drawn = TextsDrawn(Drawn(u"b1", 0));
        ASSERT_EQ(1u, drawn.size());
        int l, t, r, b;
        // The caption is part of the pattern, so four converted numbers also prove that the text
        // drawn was "ab".
        ASSERT_EQ(4, std::sscanf(drawn[0].c_str(), "DrawTextW \"ab\" %d %d %d %d", &l, &t, &r, &b));
        if (base.empty()) base = drawn[0];
        int l0, t0, r0, b0;
        std::sscanf(base.c_str(), "DrawTextW \"ab\" %d %d %d %d", &l0, &t0, &r0, &b0);
        // Opposite edges must move by the same amount; that is what shows the box being moved and
        // not made narrower or lower.
        EXPECT_EQ(l0 + c.dx, l);
        EXPECT_EQ(r0 + c.dx, r);
        EXPECT_EQ(t0 + c.dy, t);
        EXPECT_EQ(b0 + c.dy, b);
    }
}

// The two paints differ in ODS_SELECTED only, so the shift of the caption box can come from
// nothing else.
TEST_F(ButtonTest, ThePushedCaptionMovesOnePixelRightAndDown) {
    ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10, u"Text='ab'")));
    int l0, t0, r0, b0, l1, t1, r1, b1;
    const auto up = TextsDrawn(Drawn(u"b1", 0));
    const auto down = TextsDrawn(Drawn(u"b1", ODS_SELECTED));
    ASSERT_EQ(1u, up.size());
    ASSERT_EQ(1u, down.size());
    std::sscanf(up[0].c_str(), "DrawTextW \"ab\" %d %d %d %d", &l0, &t0, &r0, &b0);
    std::sscanf(down[0].c_str(), "DrawTextW \"ab\" %d %d %d %d", &l1, &t1, &r1, &b1);
    // All four edges move by one, so the pushed caption keeps the size of its box and is neither
    // cut nor wrapped differently.
    EXPECT_EQ(l0 + 1, l1);
    EXPECT_EQ(t0 + 1, t1);
    EXPECT_EQ(r0 + 1, r1);
    EXPECT_EQ(b0 + 1, b1);
}

// In the document &#9; is a tab and &amp; an ampersand, so the control gets a, tab, b, ampersand,
// c. The drawn text has eight spaces for the tab and the ampersand as it was.
TEST_F(ButtonTest, TabsBecomeEightSpacesAndAnAmpersandStays) {
    ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10, u"Text='a&#9;b&amp;c'")));
    const auto drawn = TextsDrawn(Drawn(u"b1", ODS_FOCUS));
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(0u, drawn[0].find("DrawTextW \"a        b&c\""));
    // Without DT_NOPREFIX, DrawText would take the ampersand as the mark of an access key: it
    // would vanish and the c would be underlined.
    EXPECT_NE(0u, std::stoul(drawn[0].substr(drawn[0].rfind(' ') + 1)) & DT_NOPREFIX);
    // Focused without a picture: the focus rectangle 3 pixels inside.
    EXPECT_EQ(std::vector<std::string>{"DrawFocusRect 3 3 77 21"},
              Named(Drawn(u"b1", ODS_FOCUS), "DrawFocusRect"));
}

// The background under a picture shows through its see-through pixels only, and
// beside and below the picture.
TEST_F(ButtonTest, SeeThroughPixelsShowTheBackgroundWhereTheyAre) {
    // The top two rows of every slice carry the see-through colour, so rows 0 and 1 must show the
    // background and row 2 the red of the first slice.
    ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10, u"ImageID='strip' AutoDraw='FALSE'"), u"",
                             ImagesElement({{"strip", Strip([](int, int y) { return y < 2; })}})));
    HWND hwnd = form->Wnd(u"b1");
    Xe_Component* b1 = form->Part(u"b1");
    const uint32_t bk = GetRGBColor(b1->GetRealBKColor(), global.get());
    // A COLORREF holds red in its low byte while the pixels are compared as 0xRRGGBB, so the outer
    // bytes change places: 0xC08040 becomes 0x4080C0.
    const uint32_t bkPixel = ((bk & 0xff) << 16) | (bk & 0xff00) | ((bk >> 16) & 0xff);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    EXPECT_EQ(bkPixel, PixelOf(hwnd, 3, 0));
    EXPECT_EQ(bkPixel, PixelOf(hwnd, 3, 1));
    EXPECT_EQ(0xff0000u, PixelOf(hwnd, 3, 2));
    EXPECT_EQ(0xff0000u, PixelOf(hwnd, 3, 7));
    // In the whole strip x = 20 would be blue. Finding the background there shows that one slice
    // is drawn and not the strip.
    EXPECT_EQ(bkPixel, PixelOf(hwnd, 20, 3)); // right of the slice
    EXPECT_EQ(bkPixel, PixelOf(hwnd, 3, 12)); // below it
}

TEST_F(ButtonTest, TheColourRegionCoversTheRunsOfTheColourRowByRow) {
    // Checks the region pixel by pixel, inside and outside of the runs, on a bitmap whose runs
    // outnumber the room first taken for them.
    ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10)));
    Xe_ButtonWnd32* window = AsButton(form->Part(u"b1"))->GetButtonWnd();
    // 40 runs, more than the first room of 32.
    const int width = 80, height = 2;
    HDC screen = GetDC(nullptr);
    // Made from the screen DC on purpose: a new memory DC holds a one-colour bitmap, and a bitmap
    // compatible with that would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // In each row two pixels of the colour alternate with two white ones, which makes 80 / 4 = 20
    // runs a row and 40 in both.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SetPixel(dc, x, y, x % 4 < 2 ? 0x808000 : 0xffffff);
    // The bitmap is taken out of this DC before it is handed on, because GDI lets a bitmap be
    // selected into only one DC at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // The colour is passed as a COLORREF, blue first: 0x808000 is what the picture file's RGB
    // value 0x008080 becomes.
    HRGN region = window->MakeColorRegion(bitmap, 0x808000);
    ASSERT_NE(nullptr, region);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(x % 4 < 2, PtInRegion(region, x, y) != FALSE) << x << "," << y;
    EXPECT_EQ(nullptr, window->MakeColorRegion(nullptr, 0x808000));
    // The region was made for the caller, who has to delete it like any other GDI object.
    DeleteObject(region);
    DeleteObject(bitmap);
}

// ---- cursor, keys, mouse, focus and the click

TEST_F(ButtonTest, CursorNamesAShareSystemCursor) {
    struct Case {
        const WCHAR* name;
        LPCWSTR id; // null: none of its own
    } cases[] = {{u"hand", IDC_HAND}, {u"WAIT", IDC_WAIT}, {u"", nullptr}, {u"pointer", nullptr}};
    ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10)));
    Xe_ButtonWnd32* window = AsButton(form->Part(u"b1"))->GetButtonWnd();
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.name));
        // A cursor is set before each case, so an empty or unknown name has to take it away again.
        // Without this line, a Put that ignored such names would pass too.
        ASSERT_EQ(0, Put(u"b1", u"Cursor", u"IBEAM"));
        ASSERT_EQ(0, Put(u"b1", u"Cursor", c.name));
        // With a null instance LoadCursorW gives the shared system cursor, so the handles can be
        // compared, and nobody has to destroy them.
        EXPECT_EQ(c.id ? LoadCursorW(nullptr, c.id) : nullptr, window->GetOwnCursor());
    }
    ASSERT_EQ(0, Put(u"b1", u"Cursor", u"hand"));
    // Stands for a mouse move over the client area: the window answers WM_SETCURSOR itself, and
    // GetCursor then tells what it set.
    SendMessageW(form->Wnd(u"b1"), WM_SETCURSOR, (WPARAM)form->Wnd(u"b1"),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), GetCursor());
}

// The form's own keys turn arrows on buttons into moves of the focus; a button
// window that gets them anyway keeps them from the control unless it takes them.
TEST_F(ButtonTest, ArrowsAreSwallowedUnlessTheButtonTakesThem) {
    // The spy logs what gets through to the button control, while the form's events tell what
    // reached the script. The two are checked apart because a key can reach one and not the other.
    ASSERT_TRUE(Spy());
    ASSERT_EQ(0,
              form->Build(Button(u"b1", 10, 10, u"OnKeyDown='fnKey'") +
                              Button(u"b2", 10, 40, u"OnKeyDown='fnKey' SwapDirectionKey='TRUE'"),
                          u"function fnKey(obj, key, shift, ctrl, alt, low, high) {}"));
    for (const WCHAR* id : {u"b1", u"b2"}) {
        SCOPED_TRACE(U8(id));
        const bool takes = id[1] == u'2';
        HWND hwnd = form->Wnd(id);
        form->events.clear();
        ButtonClassSpy::Log().clear();
        for (WORD key : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) {
            // Sent straight to the window, past the form's own key handling, which would otherwise
            // turn the arrow into a move of the focus.
            const LRESULT answer = SendMessageW(hwnd, WM_KEYDOWN, key, 1);
            if (!takes) {
                // A swallowed arrow is answered with -1. For the button that takes arrows the
                // answer is whatever the handling gives, so it is left unchecked.
                EXPECT_EQ(-1, answer);
            }
        }
        EXPECT_EQ(takes ? 4u : 0u, Events("OnKeyDown").size());
        EXPECT_EQ(takes, ButtonClassSpy::Saw(hwnd, WM_KEYDOWN, VK_LEFT));
        // Other keys always reach the control and the script.
        SendMessageW(hwnd, WM_KEYDOWN, 'A', 1);
        EXPECT_TRUE(ButtonClassSpy::Saw(hwnd, WM_KEYDOWN, 'A'));
        // The events were not cleared after the arrows, so the letter adds one to them: 4 + 1 for
        // b2 and 0 + 1 for b1.
        EXPECT_EQ(takes ? 5u : 1u, Events("OnKeyDown").size());
    }
}

// Windows sends F10 as WM_SYSKEYDOWN even without Alt, so both presses are looked for under that
// message.
TEST_F(ButtonTest, F10NeverReachesTheControl) {
    ASSERT_TRUE(Spy());
    ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10, u"OnKeyDown='fnKey'"),
                             u"function fnKey(obj, key, shift, ctrl, alt, low, high) {}"));
    HWND hwnd = form->Wnd(u"b1");
    Focus(u"b1");
    ButtonClassSpy::Log().clear();
    Key(VK_F10);
    // Alt is held down around the second F10; true as the second argument releases it.
    xeport::InputKey(VK_MENU, false);
    Key(VK_F10);
    xeport::InputKey(VK_MENU, true);
    Pump();
    EXPECT_FALSE(ButtonClassSpy::Saw(hwnd, WM_SYSKEYDOWN, VK_F10));
    // The Alt press does get through. That proves the spy was listening, and that the window holds
    // back F10 and not system keys in general.
    EXPECT_TRUE(ButtonClassSpy::Saw(hwnd, WM_SYSKEYDOWN, VK_MENU));
    // Each press still reaches the script, with Alt told the second time.
    int f10 = 0;
    // VK_F10 is 121, and rfind with position 0 is a test for the beginning of the text, so the
    // parameters after the key code are left open.
    for (const std::string& e : Events("OnKeyDown")) f10 += e.rfind("OnKeyDown(121,", 0) == 0;
    EXPECT_EQ(2, f10);
}

TEST_F(ButtonTest, AClickFiresOnClickOnceAndNothingWhileAnotherWindowIsFocused) {
    ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10, u"OnClick='fnClick'") +
                                 Element(u"XeEdit", u"e1", 10, 40, 100, 22),
                             u"function fnClick(obj) {}"));
    // The click also moves the focus to b1, and the form records it. The second half of the test
    // relies on that record.
    Click(u"b1", 20, 10);
    EXPECT_EQ(std::vector<std::string>{"OnClick()"}, Events("OnClick"));
    EXPECT_EQ(form->Wnd(u"b1"), form->GetFocusedHwnd());

    // The space bar clicks the focused control; the form records another window.
    form->SetFocuseHwnd(form->Wnd(u"e1"));
    form->events.clear();
    Key(VK_SPACE);
    EXPECT_TRUE(Events("OnClick").empty());
    form->SetFocuseHwnd(form->Wnd(u"b1"));
    Key(VK_SPACE);
    EXPECT_EQ(1u, Events("OnClick").size());
}

TEST_F(ButtonTest, FocusEventsFollowTheFormsBookkeeping) {
    ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10, u"OnFocus='fnIn' OnKillFocus='fnOut'") +
                                 Button(u"b2", 10, 40, u"OnFocus='fnIn' OnKillFocus='fnOut'"),
                             u"function fnIn(obj) {}\nfunction fnOut(obj) {}"));
    Focus(u"b1");
    Focus(u"b2");
    // The events share one list, so the order is checked across both buttons: b1 gains the focus,
    // b1 loses it, and only then b2 gains it.
    EXPECT_EQ((std::vector<std::string>{"OnFocus()", "OnKillFocus()", "OnFocus()"}), form->events);
    EXPECT_EQ(form->Wnd(u"b2"), form->GetFocusedHwnd());
    EXPECT_EQ(0u, global->m_nFocusState & 0x21); // the bits around OnKillFocus are cleared

    // While the form moves the focus itself, the buttons raise nothing.
    form->events.clear();
    // The bit is set by hand to play the part of the form while it moves the focus.
    global->m_nFocusState = 0x01;
    Focus(u"b1");
    EXPECT_TRUE(form->events.empty());
    // The real focus went to b1, but under this bit the form's record stays on b2 as well; the
    // button leaves both events and record alone.
    EXPECT_EQ(form->Wnd(u"b2"), form->GetFocusedHwnd());
    global->m_nFocusState = 0;
}

TEST_F(ButtonTest, MouseOverAndOutAreRaisedThroughTheSharedHandlers) {
    ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10, u"OnMouseOver='fnOver' OnMouseOut='fnOut'"),
                             u"function fnOver(obj, x, y) {}\nfunction fnOut(obj) {}"));
    // The input works in screen coordinates and the event reports client ones, so 5,6 has to come
    // back unchanged from the trip.
    POINT in{5, 6};
    ClientToScreen(form->Wnd(u"b1"), &in);
    xeport::InputMouseMove(in.x, in.y);
    Pump();
    EXPECT_EQ(std::vector<std::string>{"OnMouseOver(5,6)"}, Events("OnMouseOver"));
    // 300 pixels further is well outside of an 80 by 24 button, so the pointer has left it.
    xeport::InputMouseMove(in.x + 300, in.y + 300);
    Pump();
    EXPECT_EQ(std::vector<std::string>{"OnMouseOut()"}, Events("OnMouseOut"));
}

TEST_F(ButtonTest, UserActionsAreRecordedUnderTheirNames) {
    ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10)));
    // Recording is on only around the actions, so building the form adds nothing and the list can
    // be checked from index 0.
    global->recording = 1;
    Click(u"b1", 5, 6);
    Click(u"b1", 7, 8, VK_RBUTTON);
    Key('A');
    global->recording = 0;
    // Asserted before the list is indexed up to 5. More entries are allowed, as only the first six
    // are of interest.
    ASSERT_LE(6u, global->recorded.size());
    // The first number is the mouse button, 1 for left and 2 for right, and the position follows
    // in client coordinates.
    EXPECT_EQ("MouseDown[1,5,6]", global->recorded[0]);
    EXPECT_EQ("MouseUp[1,5,6]", global->recorded[1]);
    EXPECT_EQ("MouseDown[2,7,8]", global->recorded[2]);
    EXPECT_EQ("MouseUp[2,7,8]", global->recorded[3]);
    EXPECT_EQ(0u, global->recorded[4].rfind("KeyDown[65,", 0));
    EXPECT_EQ(",0]", global->recorded[4].substr(global->recorded[4].size() - 3));
    EXPECT_EQ(0u, global->recorded[5].rfind("KeyUp[65,", 0));
}

// A see-through button lying over an opaque one is drawn again after the opaque one
// paints; one that does not meet it is not.
TEST_F(ButtonTest, ASeeThroughButtonAboveIsRepaintedAfterTheOneBelow) {
    ASSERT_TRUE(Spy());
    // below spans x 10 to 90 and y 10 to 34, over spans 40 to 120 and 20 to 44, so they share 40
    // to 90 by 20 to 34. apart touches neither.
    ASSERT_EQ(0, form->Build(Button(u"below", 10, 10, u"Text='below'") +
                             Button(u"over", 40, 20, u"Transparent='TRUE' Text='over'") +
                             Button(u"apart", 300, 300, u"Transparent='TRUE' Text='apart'")));
    HWND below = form->Wnd(u"below"), over = form->Wnd(u"over"), apart = form->Wnd(u"apart");
    ASSERT_NE(0, GetWindowLongW(over, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    // Paints what is pending and then empties the log, so that the WM_PAINT entries below come
    // from the one redraw.
    UpdateWindow(form->Hwnd());
    ButtonClassSpy::Log().clear();
    // Only the opaque button is invalidated. A paint of the other window must therefore have been
    // caused by this one.
    RedrawWindow(below, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    std::vector<HWND> painted;
    for (const auto& seen : ButtonClassSpy::Log())
        if (seen.message == WM_PAINT) painted.push_back(seen.hwnd);
    // The number of paints is left open; first and last fix the order, which decides whether the
    // see-through caption ends up on top.
    ASSERT_LE(2u, painted.size());
    EXPECT_EQ(below, painted.front());
    EXPECT_EQ(over, painted.back());
    EXPECT_EQ(painted.end(), std::find(painted.begin(), painted.end(), apart));
}

// Switching Transparent hides the window around the change, and a hidden button stays
// hidden.
TEST_F(ButtonTest, TransparentSwitchesTheStyleAndKeepsAHiddenButtonHidden) {
    ASSERT_EQ(
        0, form->Build(Button(u"shown", 10, 10) + Button(u"hidden", 10, 40, u"Visible='FALSE'")));
    for (const WCHAR* id : {u"shown", u"hidden"}) {
        SCOPED_TRACE(U8(id));
        HWND hwnd = form->Wnd(id);
        // Taken before the first change and compared after each switch, because hiding the window
        // around the change must end in the state it had.
        const BOOL visible = IsWindowVisible(hwnd);
        ASSERT_EQ(0, Put(id, u"Transparent", u"TRUE"));
        EXPECT_NE(0, GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
        EXPECT_EQ("TRUE", Prop(id, u"Transparent"));
        EXPECT_EQ(visible, IsWindowVisible(hwnd));
        ASSERT_EQ(0, Put(id, u"Transparent", u"FALSE"));
        EXPECT_EQ(0, GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
        EXPECT_EQ(visible, IsWindowVisible(hwnd));
    }
    // Without this a window that was never visible would pass all comparisons above, as hidden
    // equals hidden.
    EXPECT_TRUE(IsWindowVisible(form->Wnd(u"shown")));
}

TEST_F(ButtonTest, TheWindowLeavesItsKindTag) {
    ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10)));
    // The slot holds a pointer to a zero-ended text. Storing another kind of value there would
    // break any reader that takes it for the tag.
    const auto* tag =
        reinterpret_cast<const WCHAR*>(GetWindowLongPtrW(form->Wnd(u"b1"), GWLP_USERDATA));
    ASSERT_NE(nullptr, tag);
    EXPECT_EQ("Button", U8(tag));
    const DWORD style = (DWORD)GetWindowLongW(form->Wnd(u"b1"), GWL_STYLE);
    // Button kinds are numbers in the low bits of the style and not separate flags, so the mask is
    // needed: testing the BS_OWNERDRAW bits alone would also accept other combinations.
    EXPECT_EQ((DWORD)BS_OWNERDRAW, style & BS_TYPEMASK);
    EXPECT_NE(0u, style & WS_TABSTOP);
}

// The road of a click: the script's OnClick sets Text and BKColor, and the button
// shows them.
TEST_F(ButtonTest, AClickRunsTheScriptWhoseChangesTheButtonShows) {
    ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10, u"Text='before' OnClick='fnClick'"),
                             u"function fnClick(obj) { obj.Text = \"after\"; "
                             u"obj.BKColor = \"#00ff00\"; }"));
    HWND hwnd = form->Wnd(u"b1");
    UpdateWindow(hwnd);
    // The point lies inside the background fill, which begins at y = 2, and is read before the
    // click to show that green was not there from the start.
    EXPECT_NE(0x00ff00u, PixelOf(hwnd, 40, 3));
    Click(u"b1", 20, 10);
    UpdateWindow(hwnd);
    EXPECT_EQ("after", Prop(u"b1", u"Text"));
    EXPECT_EQ(0x00ff00u, PixelOf(hwnd, 40, 3));
    const auto drawn = TextsDrawn(Repainted(hwnd));
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(0u, drawn[0].find("DrawTextW \"after\""));
}

// A handler may destroy its own button from any event the window raises itself.
TEST_F(ButtonTest, AHandlerDestroyingItsButtonEndsTheHandlingThere) {
    // Each event is raised from a different place in the window's handling, and each of those has
    // to stop once the handler has destroyed the button.
    struct Case {
        const char16_t* event;
        int act; // 0 click, 1 focus away, 2 key, 3 right click, 4 mouse move
    } cases[] = {
        {u"OnClick", 0},   {u"OnFocus", 0},       {u"OnKillFocus", 1},
        {u"OnKeyDown", 2}, {u"OnRButtonDown", 3}, {u"OnMouseOver", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.event));
        NewForm();
        ASSERT_EQ(0, form->Build(Button(u"b1", 10, 10, std::u16string(c.event) + u"='fnGone'") +
                                     Button(u"b2", 10, 40),
                                 u"function fnGone(obj) { Destroy(\"b1\"); }"));
        // Losing the focus needs a button that holds it, so this comes before the action. The
        // other actions start from the fresh form.
        if (c.act == 1) Focus(u"b1");
        switch (c.act) {
        case 0:
            Click(u"b1", 5, 5);
            break;
        case 1:
            Focus(u"b2");
            break;
        case 2:
            Focus(u"b1");
            // Focusing the button could already have ended it, so the key is sent only while the
            // window is there.
            if (form->Wnd(u"b1")) Key('A');
            break;
        case 3:
            Click(u"b1", 5, 5, VK_RBUTTON);
            break;
        default: {
            // The screen position is worked out first, since the window may be gone after the
            // moves. The pointer then goes away and comes back, so that it really enters the
            // button even if it was resting there from an earlier case.
            POINT p{5, 5};
            ClientToScreen(form->Wnd(u"b1"), &p);
            xeport::InputMouseMove(p.x + 300, p.y + 300);
            xeport::InputMouseMove(p.x, p.y);
            Pump();
        }
        }
        // Reaching this line matters as much as the check: the handling that raised the event had
        // to finish without touching the destroyed button.
        EXPECT_EQ(nullptr, form->Part(u"b1"));
    }
}

} // namespace
