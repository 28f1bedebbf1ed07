// The signature pad's window on forms of documents: strokes that leave it, colours and
// their renewal, data of another size, the prompt's placement over a fill or a
// background image, focus and right-button events, the value written to the bound
// column, the pad resized, and the attributes a saved form keeps.
#include "XeClassLib/Xe_DataStream.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_ImageItem.h"
#include "sign_fixtures.h"

namespace {

using namespace signtest;

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF;

const std::u16string kBlobDataset =
    u"<Datasets><Dataset Id='ds'><Contents><colinfo id='sig' type='BLOB' size='0'/>"
    u"<colinfo id='name' type='STRING' size='10'/><record><name>a</name></record>"
    u"</Contents></Dataset></Datasets>";

using SignWindow = SignOnForm;

TEST_F(SignWindow, AStrokeLeavingOnTheLeftResumesWithASegmentFromInside) {
    ASSERT_EQ(0, form->Build(Pad() + kEdit));
    // Out across the left edge, back in at (10, 44), on to (30, 44).
    Drag(u"s1", {{20, 40}, {-10, 40}, {-5, 42}, {10, 44}, {30, 44}});
    const std::string data = PadData(u"s1");
    ASSERT_FALSE(data.empty());
    EXPECT_TRUE(IsStroke(data, 5, 40));  // the segment out began inside
    EXPECT_TRUE(IsStroke(data, 0, 40));  // and is cut at the edge
    EXPECT_FALSE(IsStroke(data, 4, 43)); // the one from outside was not drawn
    EXPECT_TRUE(IsStroke(data, 20, 44)); // the next, from inside, was
    EXPECT_FALSE(IsStroke(data, 40, 44));
    // What the window shows is what the data holds.
    EXPECT_EQ(kBlack, PixelAt(u"s1", 20, 44));
    EXPECT_EQ(kWhite, PixelAt(u"s1", 4, 43));
}

TEST_F(SignWindow, ColourChangesRecolourEarlierStrokesAtTheNextPaint) {
    ASSERT_EQ(0, form->Build(Pad(u"DisableColor='#00ff00' DisableBkColor='#808080'") + kEdit));
    Drag(u"s1", {{20, 30}, {120, 30}});
    const std::string data = PadData(u"s1");
    EXPECT_EQ(kBlack, PixelAt(u"s1", 60, 30));
    ASSERT_EQ(0, Put(u"s1", u"Color", u"#ff0000"));
    ASSERT_EQ(0, Put(u"s1", u"BkColor", u"#0000ff"));
    EXPECT_EQ(kRed, PixelAt(u"s1", 60, 30));
    EXPECT_EQ(kBlue, PixelAt(u"s1", 60, 60));
    // Disabled, the other pair; the data stays black on white.
    ASSERT_EQ(0, Put(u"s1", u"Enable", u"FALSE"));
    EXPECT_EQ(0x00FF00u, PixelAt(u"s1", 60, 30));
    EXPECT_EQ(0x808080u, PixelAt(u"s1", 60, 60));
    EXPECT_EQ(data, PadData(u"s1"));
}

TEST_F(SignWindow, AStrokeInAColourChangedSinceThePaintIsKept) {
    // The focus event turns the strokes light gray, nearer to the white than to the black
    // the pad painted with last, just before the press draws.
    ASSERT_EQ(0, form->Build(Pad(u"OnFocus='fnFocus'") + kEdit,
                             u"function fnFocus(obj) { obj.Color = \"#c8c8c8\"; }"));
    Snapshot(u"s1");
    // Pressed and moved at once: no paint comes between.
    POINT from{20, 30}, to{120, 30};
    ClientToScreen(form->Wnd(u"s1"), &from);
    ClientToScreen(form->Wnd(u"s1"), &to);
    xeport::InputMouseMove(from.x, from.y);
    Pump();
    xeport::InputMouseButton(VK_LBUTTON, false);
    xeport::InputMouseMove(to.x, to.y);
    xeport::InputMouseButton(VK_LBUTTON, true);
    Pump();
    const std::string data = PadData(u"s1");
    EXPECT_TRUE(IsStroke(data, 60, 30));
    EXPECT_EQ(0xC8C8C8u, PixelAt(u"s1", 60, 30));
}

TEST_F(SignWindow, EqualColoursLeaveNoVisibleMarkButKeepTheStrokes) {
    ASSERT_EQ(0, form->Build(Pad(u"", u"s1") + kEdit));
    ASSERT_EQ(0, Put(u"s1", u"Color", u"#ffffff"));
    Drag(u"s1", {{20, 30}, {120, 30}});
    EXPECT_EQ(0, CountNot(u"s1", kWhite));
    // Cleared, the pad is empty; strokes afterwards are still strokes.
    Xe_Variant result;
    ASSERT_EQ(0, Call(u"s1", u"Clear", {}, result));
    Drag(u"s1", {{20, 50}, {60, 50}});
    const std::string data = PadData(u"s1");
    EXPECT_TRUE(IsStroke(data, 40, 50));
    EXPECT_FALSE(IsStroke(data, 40, 30));
    EXPECT_FALSE(IsStroke(data, 150, 70));
}

TEST_F(SignWindow, DataOfAnotherSizeShowsTopLeftUnstretchedAndIsWrittenBackInItsSize) {
    ASSERT_EQ(0, form->Build(Pad(u"DisplaySignedData='TRUE'") + kEdit));
    // 50 x 20, a block at its lower right corner.
    std::vector<std::pair<int, int>> block;
    for (int y = 15; y < 20; ++y)
        for (int x = 45; x < 50; ++x) block.push_back({x, y});
    const std::string small = SignData(50, 20, block);
    ASSERT_EQ(0, SetValue(u"s1", Blob(small)));
    EXPECT_EQ(small, PadData(u"s1"));
    EXPECT_EQ(kBlack, PixelAt(u"s1", 47, 17));
    EXPECT_EQ(kWhite, PixelAt(u"s1", 47, 12));
    EXPECT_EQ(kWhite, PixelAt(u"s1", 190, 70)); // not stretched over the pad
    EXPECT_EQ((std::vector<int>{45, 15, 49, 19}), WindowInkBox(u"s1", kWhite));
    // Larger than the pad: shown cut, kept whole.
    const std::string large = SignData(300, 100, {{250, 90}, {5, 5}});
    ASSERT_EQ(0, SetValue(u"s1", Blob(large)));
    EXPECT_EQ(large, PadData(u"s1"));
    EXPECT_EQ(kBlack, PixelAt(u"s1", 5, 5));
}

TEST_F(SignWindow, ThePromptIsPlacedByValignWithoutCaseAndByAlignWithCase) {
    ASSERT_EQ(0, form->Build(Pad(u"Text='Sign'") + kEdit));
    RECT client{};
    GetClientRect(form->Wnd(u"s1"), &client);
    auto placed = [&](const char16_t* align, const char16_t* valign) {
        Put(u"s1", u"Align", align);
        Put(u"s1", u"Valign", valign);
        return WindowInkBox(u"s1", kWhite);
    };
    // Where the text lands at each side: left and top, centre and middle, right and
    // bottom.
    const std::vector<int> lt = placed(u"Left", u"Top"), cm = placed(u"Center", u"Middle"),
                           rb = placed(u"Right", u"Bottom");
    ASSERT_GE(lt[0], 0);
    EXPECT_LE(lt[0], 4);
    EXPECT_LE(lt[1], 4);
    EXPECT_LE(rb[2], client.right - 2);
    EXPECT_GT(rb[2], client.right - 8);
    EXPECT_LE(rb[3], client.bottom - 2);
    EXPECT_GT(rb[3], client.bottom - 12);
    EXPECT_NEAR((lt[0] + rb[0]) / 2, cm[0], 1);
    EXPECT_NEAR((lt[1] + rb[1]) / 2, cm[1], 1);
    struct Case {
        const char16_t* align;
        const char16_t* valign;
        const char* where; // l, c, r and t, m, b
    } cases[] = {
        {u"Center", u"MIDDLE", "cm"}, {u"Center", u"middle", "cm"}, {u"center", u"Middle", "lm"},
        {u"CENTER", u"Middle", "lm"}, {u"Right", u"BOTTOM", "rb"},  {u"right", u"Top", "lt"},
        {u"Justify", u"Other", "lt"}, {u"Left", u"bottom", "lb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.align) + " " + U8(c.valign));
        const std::vector<int> box = placed(c.align, c.valign);
        EXPECT_EQ(U8(c.align), Prop(u"s1", u"Align")); // stored as given
        const std::vector<int>& x = c.where[0] == 'l' ? lt : c.where[0] == 'c' ? cm : rb;
        const std::vector<int>& y = c.where[1] == 't' ? lt : c.where[1] == 'm' ? cm : rb;
        EXPECT_EQ(x[0], box[0]);
        EXPECT_EQ(x[2], box[2]);
        EXPECT_EQ(y[1], box[1]);
        EXPECT_EQ(y[3], box[3]);
    }
}

TEST_F(SignWindow, AnAmpersandShowsItselfAndWrappedWordsTakeLines) {
    ASSERT_EQ(0, form->Build(Pad(u"Text='A&amp;B' Align='Left' Valign='Top'") +
                             Pad(u"Text='AxB' Align='Left' Valign='Top'", u"s2", 100) + kEdit));
    const std::vector<int> amp = WindowInkBox(u"s1", kWhite), three = WindowInkBox(u"s2", kWhite);
    EXPECT_EQ(three[2] - three[0], amp[2] - amp[0]);
    // Words beyond the width go to the next line only with WordWrap.
    const char16_t* longText = u"word word word word word word word word word word word word";
    ASSERT_EQ(0, Put(u"s2", u"Text", longText));
    const int oneLine = WindowInkBox(u"s2", kWhite)[3];
    ASSERT_EQ(0, Put(u"s2", u"WordWrap", u"TRUE"));
    EXPECT_GT(WindowInkBox(u"s2", kWhite)[3], oneLine);
}

// A picture of the form's image list: an 8 x 8 file, all red.
void AddRedImage(edittest::EditForm& form, const char16_t* id) {
    std::string file = SignData(8, 8, {});
    for (int at : {54, 58}) {
        file[at] = 0;
        file[at + 1] = 0;
        file[at + 2] = (char)0xFF;
    }
    Xe_ImageItem item;
    item.m_strID = id;
    item.m_bytes.Set((const BYTE*)file.data(), (LONG)file.size());
    item.m_nKind = 0;
    form.m_images.Add(&item);
}

TEST_F(SignWindow, AnImageOfTheImageListsLiesUnderThePromptAndTheStrokes) {
    AddRedImage(*form, u"paper");
    ASSERT_EQ(0, form->Build(Pad(u"BkImageID='paper' Text='Sign'") + kEdit));
    // Stretched over the pad, the prompt over it without a fill.
    EXPECT_EQ(kRed, PixelAt(u"s1", 3, 3));
    EXPECT_EQ(kRed, PixelAt(u"s1", 190, 70));
    EXPECT_GT(CountNot(u"s1", kRed), 0);
    for (uint32_t p : Snapshot(u"s1")) EXPECT_TRUE(p == kRed || p == kBlack) << std::hex << p;
    Drag(u"s1", {{20, 30}, {120, 30}});
    EXPECT_EQ(kBlack, PixelAt(u"s1", 60, 30));
    EXPECT_EQ(kRed, PixelAt(u"s1", 60, 60));
    // The same id in other letters changes nothing; an id the lists lack keeps the image.
    ASSERT_EQ(0, Put(u"s1", u"BkImageID", u"PAPER"));
    EXPECT_EQ("paper", Prop(u"s1", u"BkImageID"));
    ASSERT_EQ(0, Put(u"s1", u"BkImageID", u"nothing"));
    EXPECT_EQ(kRed, PixelAt(u"s1", 60, 60));
    // Gone with the empty id.
    ASSERT_EQ(0, Put(u"s1", u"BkImageID", u""));
    EXPECT_EQ(kWhite, PixelAt(u"s1", 60, 60));
}

TEST_F(SignWindow, TheValueReachesTheBoundColumnWhenTheFocusLeavesOnApplyDataAndClear) {
    ASSERT_EQ(0, form->Build(kBlobDataset +
                                 Pad(u"BindDataset='ds' Column='sig' OnFocus='fnFocus' "
                                     u"OnKillFocus='fnKill'") +
                                 kEdit,
                             u"function fnFocus(obj) {}\nfunction fnKill(obj) {}"));
    EXPECT_EQ("<null>", form->Cell(u"ds", u"sig"));
    Drag(u"s1", {{20, 30}, {120, 30}});
    EXPECT_EQ((std::vector<std::string>{"OnFocus()"}), Events("OnFocus"));
    // Strokes alone write nothing.
    EXPECT_EQ("<null>", form->Cell(u"ds", u"sig"));
    auto column = [&] {
        Xe_Variant v;
        form->GetDatasetComp(u"ds")->GetColumn(Xe_WString(u"sig"), v, -1);
        return v;
    };
    Focus(u"e2");
    EXPECT_EQ((std::vector<std::string>{"OnKillFocus()"}), Events("OnKillFocus"));
    ASSERT_EQ(XE_VAR_BLOB, column().vt);
    EXPECT_EQ(PadData(u"s1"), Bytes(column()));
    // The pad still shows its own strokes, not data from outside.
    EXPECT_TRUE(IsWindowEnabled(form->Wnd(u"s1")));
    Drag(u"s1", {{20, 60}, {120, 60}});
    EXPECT_NE(PadData(u"s1"), Bytes(column()));
    EXPECT_EQ(0, Apply(u"s1"));
    EXPECT_EQ(PadData(u"s1"), Bytes(column()));
    Xe_Variant result;
    ASSERT_EQ(0, Call(u"s1", u"Clear", {}, result));
    EXPECT_EQ(XE_VAR_NULL, column().vt);
}

TEST_F(SignWindow, FocusMovesOfTheFormRuntimeFireNoEventAndWriteNothing) {
    struct Case {
        DWORD state; // the focus state word while the focus leaves
        bool fired;  // OnKillFocus, and the value written to the column
    } cases[] = {{0x00, true},  {0x04, false},  {0x20, false}, {0x01, false},
                 {0x11, false}, {0x401, false}, {0x400, true}, {0x02, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        NewForm();
        ASSERT_EQ(0, form->Build(kBlobDataset +
                                     Pad(u"BindDataset='ds' Column='sig' OnKillFocus='fnKill'") +
                                     kEdit,
                                 u"function fnKill(obj) {}"));
        Drag(u"s1", {{20, 30}, {120, 30}});
        global->m_nFocusState = c.state;
        Focus(u"e2");
        global->m_nFocusState = 0;
        EXPECT_EQ(c.fired ? 1u : 0u, Events("OnKillFocus").size());
        Xe_Variant column;
        form->GetDatasetComp(u"ds")->GetColumn(Xe_WString(u"sig"), column, -1);
        if (c.fired) {
            EXPECT_EQ(PadData(u"s1"), Bytes(column));
        } else {
            EXPECT_EQ(XE_VAR_NULL, column.vt);
        }
    }
}

TEST_F(SignWindow, ABoundValueRoundTripsThroughTheBinaryStream) {
    ASSERT_EQ(0, form->Build(kBlobDataset + Pad(u"BindDataset='ds' Column='sig' Compress='TRUE'") +
                             Pad(u"", u"s2", 100) + kEdit));
    Drag(u"s1", {{20, 30}, {60, 70}, {120, 30}});
    ASSERT_EQ(0, Apply(u"s1"));
    Xe_DatasetComp* ds = form->GetDatasetComp(u"ds");
    ASSERT_NE(nullptr, ds);
    Xe_DatasetList sent;
    sent.AddDataset(u"ds", ds->GetDataset());
    Xe_VariableList noVariables;
    Xe_Buffer stream;
    ASSERT_GE(XeBinStreamSave(noVariables, sent, stream, 65001, 4000), 0);
    Xe_VariableList variables;
    Xe_DatasetList received;
    ASSERT_GE(XeBinStreamLoad(variables, received, stream, 65001), 0);
    ASSERT_EQ(1, received.Count());
    Xe_Variant arrived;
    received.GetItem(0)->GetColumn(0, u"sig", arrived);
    ASSERT_EQ(XE_VAR_BLOB, arrived.vt);
    EXPECT_EQ(Bytes(Value(u"s1")), Bytes(arrived));
    ASSERT_EQ(0, SetValue(u"s2", arrived));
    EXPECT_EQ(PadData(u"s1"), PadData(u"s2"));
}

TEST_F(SignWindow, RightButtonsFireTheirEventsWithTheClientPoint) {
    ASSERT_EQ(0, form->Build(Pad(u"OnRButtonDown='fnDown' OnRButtonUp='fnUp'") + kEdit,
                             u"function fnDown(obj, x, y) {}\nfunction fnUp(obj, x, y) {}"));
    Click(u"s1", 33, 21, VK_RBUTTON);
    EXPECT_EQ((std::vector<std::string>{"OnRButtonDown(33,21)"}), Events("OnRButtonDown"));
    EXPECT_EQ((std::vector<std::string>{"OnRButtonUp(33,21)"}), Events("OnRButtonUp"));
    EXPECT_EQ(XE_VAR_NULL, Value(u"s1").vt);
}

TEST_F(SignWindow, AResizedPadKeepsItsStrokesAndItsValueWithinTheCanvas) {
    // No border: even a pad of one pixel takes a press.
    ASSERT_EQ(0, form->Build(Pad(u"Border='None'") + kEdit));
    auto resize = [&](int w, int h) {
        form->Part(u"s1")->MoveWindow(10, 10, w, h);
        Snapshot(u"s1");
    };
    Xe_Variant result;
    // Signed at one size, then made another: the strokes stay at the top left, the value
    // takes the new size. A pad of no size keeps its canvas.
    const struct {
        int w, h;
        int dataW, dataH;
    } cases[] = {{300, 120, 300, 120}, {60, 30, 60, 30}, {1, 1, 1, 1}, {0, 0, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ASSERT_EQ(0, Call(u"s1", u"Clear", {}, result));
        Drag(u"s1", {{0, 0}, {4, 0}});
        resize(c.w, c.h);
        const std::string data = PadData(u"s1");
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(c.dataW, Width(data));
        EXPECT_EQ(c.dataH, Height(data));
        EXPECT_EQ(62 + RowBytes(c.dataW) * c.dataH, data.size());
        EXPECT_TRUE(IsStroke(data, 0, 0));
        EXPECT_EQ(std::min(c.dataW, 5), StrokeCount(data) > 0 ? DataInkBox(data)[2] + 1 : 0);
    }
    // Cleared at a size again, the pad is empty in that size.
    resize(250, 90);
    ASSERT_EQ(0, Call(u"s1", u"Clear", {}, result));
    EXPECT_EQ(XE_VAR_NULL, Value(u"s1").vt);
    Drag(u"s1", {{240, 80}, {249, 89}});
    const std::string data = PadData(u"s1");
    EXPECT_EQ(250, Width(data));
    EXPECT_EQ(90, Height(data));
    EXPECT_TRUE(IsStroke(data, 245, 85));
    EXPECT_FALSE(IsStroke(data, 0, 0));
}

TEST_F(SignWindow, ASavedFormKeepsTheBorderUnlessItIsDefault) {
    struct Case {
        const char16_t* attributes;
        std::vector<std::pair<std::string, std::string>> saved; // "" for absent
    } cases[] = {
        {u"", {{"Border", "FLAT"}, {"Align", ""}, {"Valign", ""}, {"Compress", ""}}},
        {u"Border='DEFAULT'", {{"Border", ""}}},
        {u"Border='Sunken'", {{"Border", "Sunken"}}},
        {u"Border='nonsense'", {{"Border", "FLAT"}}},
        {u"Align='center' Valign='MIDDLE' WordWrap='true' Compress='1' DisplaySignedData='TRUE'",
         {{"Align", "center"},
          {"Valign", "MIDDLE"},
          {"WordWrap", "TRUE"},
          {"Compress", "TRUE"},
          {"DisplaySignedData", "TRUE"}}},
        {u"Text='Sign here' DisplaySignedDataText='Done.' BkImageID='x.bmp'",
         {{"Text", "Sign here"}, {"DisplaySignedDataText", "Done."}, {"BkImageID", "x.bmp"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.attributes));
        NewForm();
        ASSERT_EQ(0, form->Build(u"<XeSign Id='s1' Left='10' Top='10' Width='100' Height='40' " +
                                 std::u16string(c.attributes) + u"/>"));
        Xe_NamedStrList saved;
        ASSERT_EQ(0, form->Part(u"s1")->ReqCache(saved));
        for (const auto& [name, value] : c.saved) {
            const std::u16string id(name.begin(), name.end());
            const Xe_NamedStr* pair = saved.GetItem(id.c_str());
            EXPECT_EQ(value, pair ? U8(pair->Str()) : std::string()) << name;
        }
    }
}

} // namespace
