// A grid's life on a form: creation with its window, contents, binding, tool tip and
// dataset context; what it reports when binding or unbinding fails; redrawing
// switched off and on; what the drop event gets from it; its contents as text; and
// the entries it adds when the form saves.
#include <gtest/gtest.h>

#include <xeport/commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "XeClassLib/Xe_NamedStr.h"
#include "grid_fixture.h"

namespace {

using gridtest::GridOnForm;
using gridtest::U8;

// Reported when a bind fails while the grid is being created, which does not stop the creation.
// The literal is too large for int and is therefore unsigned; the cast gives the negative int that
// the form's codes are compared with.
constexpr int kCreateFailed = (int)0x83b03022;
constexpr int kDestroyFailed = (int)0x83b01022;

// One format with one column is enough for the tests that count format elements or look for the
// format in the text. No dataset is named here; tests that need one set it in the function they
// pass to Place.
const char16_t kGrid[] = u"<Grid Id='grid' Left='10' Top='20' Width='300' Height='200'>"
                         u"<Contents><format id='f1'><columns><col width='80'/></columns>"
                         u"</format></Contents></Grid>";

// No state of its own: what the tests share is the form, the placing and the destroying of the
// base fixture.
class GridLife : public GridOnForm {};

TEST_F(GridLife, CreationMakesTheWindowWithItsMarkContentsToolAndContext) {
    // The datasets have to be on the form before the grid is placed, because the grid binds to its
    // dataset during its creation.
    ASSERT_EQ(0, Build(gridtest::Datasets()));
    // The function runs before the window and the bind are made, so the values set in it already
    // take part in creation. Set afterwards, the dataset name would only be stored.
    Xe_Grid* grid = Place(kGrid, [](Xe_Grid& g) {
        g.m_BindDataset = u"ds";
        g.m_ToolTipText = u"tip";
        g.m_FormatID = u"f1";
    });
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(grid, Grid());
    HWND hwnd = Hwnd();
    ASSERT_TRUE(IsWindow(hwnd));
    ExpectGridWindow(hwnd, 300, 200);
    const DWORD style = (DWORD)GetWindowLongW(hwnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(style & WS_CLIPSIBLINGS);
    EXPECT_TRUE(style & WS_CLIPCHILDREN);
    EXPECT_TRUE(style & WS_TABSTOP);
    // No border was chosen, so this also fixes the default: the sunken edge, an extended style,
    // and not WS_BORDER.
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << "SUNKEN";
    EXPECT_EQ(0, grid->IsInit());
    EXPECT_EQ(1, grid->m_Created);
    EXPECT_EQ(hwnd, grid->GetHandle());
    // The contents element is held, its children the format definitions.
    ASSERT_NE(nullptr, grid->m_FormatElems);
    EXPECT_EQ(1, grid->m_FormatElems->Count());
    EXPECT_EQ("format", U8(grid->m_FormatElems->GetItem(0)->GetTag()));
    // The bound dataset is the expression context's.
    ASSERT_NE(nullptr, grid->m_pDataset);
    EXPECT_EQ(3, grid->m_pDataset->GetRowCount());
    // The same pointer is expected, not an equal copy, so expressions see the rows of the very
    // dataset the grid shows.
    EXPECT_EQ(grid->m_pDataset, grid->m_DatasetCtx.GetDatasetObject().GetDataset());
    EXPECT_EQ(0, grid->m_IsPivot);
    // The tool tip holds the window's one tool.
    ASSERT_TRUE(IsWindow(grid->m_Win.m_ToolTip.m_hWnd));
    EXPECT_EQ(1, grid->m_Win.m_ToolTip.GetToolCount());
    // An empty list shows that the successful bind reported nothing. The failing binds further
    // down leave their codes in this same list.
    EXPECT_TRUE(form->codes.empty());
    // Destroyed as the form destroys it: window, tool and bind go.
    HWND tip = grid->m_Win.m_ToolTip.m_hWnd;
    EXPECT_EQ(0, Destroy(u"grid"));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_TRUE(form->codes.empty());
}

TEST_F(GridLife, BordersTabStopAndEnableGiveTheWindowStyles) {
    // Each row gives the bits that must be set and the bits that must be missing. Both are needed:
    // a required mask of 0 passes for every window, so for code 0 it is the missing bits alone
    // that test anything. Codes 65 and 7 give the same styles as 1 and 3.
    const struct {
        int code;
        DWORD style, exStyle, noStyle, noExStyle;
    } cases[] = {
        {0, 0, 0, WS_BORDER, WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME},
        {1, WS_BORDER, 0, 0, WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME},
        {65, WS_BORDER, 0, 0, WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME},
        {2, 0, WS_EX_DLGMODALFRAME, WS_BORDER, WS_EX_CLIENTEDGE},
        {3, 0, WS_EX_CLIENTEDGE, WS_BORDER, WS_EX_DLGMODALFRAME},
        {7, 0, WS_EX_CLIENTEDGE, WS_BORDER, WS_EX_DLGMODALFRAME},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // A new form for each code, since the border is looked at as creation gives it. No dataset
        // is needed.
        ASSERT_EQ(0, Build(u""));
        Xe_Grid* grid =
            Place(u"<Grid Id='grid' Width='100' Height='50' TabStop='FALSE' Enable='FALSE'/>",
                  [&](Xe_Grid& g) { g.m_BorderCode = c.code; });
        ASSERT_NE(nullptr, grid);
        const DWORD style = (DWORD)GetWindowLongW(Hwnd(), GWL_STYLE);
        const DWORD ex = (DWORD)GetWindowLongW(Hwnd(), GWL_EXSTYLE);
        // Masking with the expected bits ignores every other style the window has, so the table
        // need only name those that concern the border.
        EXPECT_EQ(c.style, style & c.style);
        EXPECT_EQ(0u, style & c.noStyle);
        EXPECT_EQ(c.exStyle, ex & c.exStyle);
        EXPECT_EQ(0u, ex & c.noExStyle);
        EXPECT_TRUE(ex & WS_EX_NOINHERITLAYOUT);
        EXPECT_FALSE(style & WS_TABSTOP);
        // The grid was placed with Enable and TabStop at FALSE. The first shows as a disabled
        // window, the second as the missing style above.
        EXPECT_FALSE(IsWindowEnabled(Hwnd()));
        // The border applied again later takes the same styles.
        grid->m_Win.SetGridBorder(3);
        grid->m_Win.SetGridBorder(c.code);
        // Only the border bits are compared with those from creation, as other styles of the
        // window may have changed in the meantime.
        EXPECT_EQ(style & (WS_BORDER), (DWORD)GetWindowLongW(Hwnd(), GWL_STYLE) & WS_BORDER);
        EXPECT_EQ(ex & (WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME),
                  (DWORD)GetWindowLongW(Hwnd(), GWL_EXSTYLE) &
                      (WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME));
    }
}

// A bind that fails at creation is reported in system-log mode only, and the grid is
// made all the same; so is an unbind that fails at destruction.
TEST_F(GridLife, FailedBindsAreReportedInSystemLogModeAndCreationGoesOn) {
    // The expected report count equals the mode itself: one report with the mode at 1, none at 0.
    for (int logMode : {1, 0}) {
        SCOPED_TRACE(logMode);
        ASSERT_EQ(0, Build(gridtest::Datasets()));
        form->logMode = logMode;
        Xe_Grid* grid = Place(kGrid, [](Xe_Grid& g) { g.m_BindDataset = u"nosuch"; });
        ASSERT_NE(nullptr, grid);
        // The window exists and the dataset pointer is null: a failed bind leaves a usable grid
        // without data.
        EXPECT_TRUE(IsWindow(Hwnd()));
        EXPECT_EQ(nullptr, grid->m_pDataset);
        EXPECT_EQ(logMode, form->Reported(kCreateFailed));
        if (logMode) {
            // The message's argument is the Id of the grid, which tells the reader of the log
            // which control failed.
            EXPECT_EQ("grid", form->Arguments(kCreateFailed));
        }
        // The codes from creation are dropped, so that what is found after Destroy comes from the
        // binding below or from the destruction.
        form->codes.clear();
        grid->m_BindDataset = u"ds";
        // This bind succeeds and gives the grid something to undo. The name is changed only
        // afterwards; with the name left at "ds" the unbinding would find its dataset and report
        // nothing.
        ASSERT_EQ(0, grid->AddBind(u"ds", Xe_WString(), Xe_WString()));
        // The dataset the grid names at its end is not the one it is bound to.
        grid->m_BindDataset = u"nosuch";
        Destroy(u"grid");
        EXPECT_EQ(logMode, form->Reported(kDestroyFailed));
        if (logMode) {
            EXPECT_EQ("grid", form->Arguments(kDestroyFailed));
        }
    }
}

// A window procedure in front of the grid window's that keeps what it is sent.
std::vector<std::pair<UINT, WPARAM>> g_seen;
// The procedure that Watch replaced. It is set each time Watch is installed and put back into the
// window when the watching ends.
WNDPROC g_gridProc = nullptr;
// Each message is recorded and then passed on, so the grid behaves as usual while it is watched.
// CallWindowProcW is used because the value that SetWindowLongPtrW returns may be a handle and not
// a plain function address. Only the message and its wParam are kept, which is enough to tell
// redraw on from redraw off.
LRESULT CALLBACK Watch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back({message, wParam});
    return CallWindowProcW(g_gridProc, hwnd, message, wParam, lParam);
}

TEST_F(GridLife, RedrawOffSendsOnlyTheRedrawMessage) {
    // Before the window exists nothing happens.
    {
        // A grid that was never placed has no window to send to. Both the direct call and the
        // property report success, so a property may be set before creation.
        Xe_Grid lone;
        EXPECT_EQ(0, lone.OnSetRedraw(1));
        EXPECT_EQ(0, lone.SetProperty(u"Redraw", nullptr, Xe_Variant(u"FALSE")));
        EXPECT_EQ(0, lone.OnSetRedraw(0));
    }
    ASSERT_EQ(0, Build(gridtest::Datasets()));
    Xe_Grid* grid = Place(kGrid);
    ASSERT_NE(nullptr, grid);
    // The list is global and may still hold messages from an earlier use, so it is emptied before
    // the watching starts.
    g_seen.clear();
    g_gridProc = (WNDPROC)SetWindowLongPtrW(Hwnd(), GWLP_WNDPROC, (LONG_PTR)&Watch);
    EXPECT_EQ(0, grid->SetProperty(u"Redraw", nullptr, Xe_Variant(u"FALSE")));
    // The whole list is compared, not just searched: a repaint, move or style change sent along
    // with the redraw message would make it fail.
    const std::vector<std::pair<UINT, WPARAM>> off = {{(UINT)WM_SETREDRAW, 0}};
    EXPECT_EQ(off, g_seen);
    // Back on: the redraw message first, the state, border and place applied again.
    EnableWindow(Hwnd(), FALSE);
    // EnableWindow sends messages of its own through Watch. They have to be removed, or the redraw
    // message could not be the first one.
    g_seen.clear();
    EXPECT_EQ(0, grid->SetProperty(u"Redraw", nullptr, Xe_Variant(u"TRUE")));
    ASSERT_FALSE(g_seen.empty());
    // Only the first message is compared, because applying the state, border and place again sends
    // further ones whose number and kind are not fixed here.
    EXPECT_EQ((std::pair<UINT, WPARAM>{(UINT)WM_SETREDRAW, 1}), g_seen.front());
    EXPECT_TRUE(IsWindowEnabled(Hwnd()));
    // The window gets its own procedure back before the grid is hidden, so the messages of hiding
    // it are not recorded.
    SetWindowLongPtrW(Hwnd(), GWLP_WNDPROC, (LONG_PTR)g_gridProc);
    // An invisible grid is left alone.
    grid->SetVisible(0);
    g_seen.clear();
    g_gridProc = (WNDPROC)SetWindowLongPtrW(Hwnd(), GWLP_WNDPROC, (LONG_PTR)&Watch);
    // With the grid visible this call would send WM_SETREDRAW with 0, as seen above. Here the list
    // has to stay empty, so the visibility is tested before anything is sent.
    grid->OnSetRedraw(0);
    EXPECT_TRUE(g_seen.empty());
    // Put back before the test ends, so that the window is not destroyed while Watch is still in
    // front of it.
    SetWindowLongPtrW(Hwnd(), GWLP_WNDPROC, (LONG_PTR)g_gridProc);
}

// Turns each value into text so that a whole argument list can be compared at once. The type is
// lost on the way and has to be checked separately.
std::vector<std::string> Texts(const Xe_VariantList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(U8(list.GetItem(i)->ToString()));
    return out;
}

TEST_F(GridLife, TheDropEventGetsNoCellBeforeTheWindowExists) {
    Xe_Grid lone;
    Xe_VariantList args;
    // The point is an ordinary one, yet without a window there is no cell it could be in. The
    // event still gets its three arguments, each -1, so a handler can rely on their number.
    lone.GetExtraDropArgument(args, POINT{5, 5});
    EXPECT_EQ((std::vector<std::string>{"-1", "-1", "-1"}), Texts(args));
    // As text the integer -1 and the string "-1" look the same, so the type is looked at directly.
    EXPECT_EQ(XE_VAR_INTEGER, args.GetItem(0)->vt);
}

TEST_F(GridLife, ContentsAsTextAndFromText) {
    ASSERT_EQ(0, Build(u""));
    Xe_Grid* grid = Place(kGrid);
    ASSERT_NE(nullptr, grid);
    Xe_WString text;
    EXPECT_EQ(0, grid->GetContents(text));
    // Only a part of the text is looked for, so the test does not depend on how the rest of the
    // contents is written out.
    EXPECT_NE(std::string::npos, U8(text).find("<format id=\"f1\">")) << U8(text);
    // Without an argument the method returns the grid's own document and not a copy, so it changes
    // with the next SetContents.
    EXPECT_EQ(&grid->m_ContentsDOM, grid->GetContents());
    // New contents from text: the root's children become the format definitions.
    EXPECT_EQ(
        0, grid->SetContents(Xe_WString(u"<contents><format id='a'/><format id='b'/></contents>")));
    ASSERT_NE(nullptr, grid->m_FormatElems);
    // Two, not three: the format from creation is replaced by the new contents, not added to.
    EXPECT_EQ(2, grid->m_FormatElems->Count());
    // Text that does not parse: both messages in system-log mode, no format elements.
    for (int logMode : {1, 0}) {
        form->codes.clear();
        form->logMode = logMode;
        // An end tag without a start tag cannot be parsed. The code is returned in both modes; the
        // mode decides only whether it is reported as well. The formats loaded just before are
        // gone too, so a failed call does not keep the earlier contents.
        EXPECT_EQ((int)0x83b01032, grid->SetContents(Xe_WString(u"</contents>")));
        EXPECT_EQ(nullptr, grid->m_FormatElems);
        EXPECT_EQ(logMode, form->Reported((int)0x83b03001));
        // The second message has the same code as the return value, the first a code of its own.
        EXPECT_EQ(logMode, form->Reported((int)0x83b01032));
    }
    // The element form; a null element only drops the contents.
    Xe_XmlDOM doc;
    doc.LoadXML(Xe_WString(u"<Contents><format id='c'/></Contents>"));
    // The element passed is the root of the test's own document. As with text, its children become
    // the format definitions, here a single one.
    EXPECT_EQ(0, grid->SetContents(doc.GetItem(0)));
    ASSERT_NE(nullptr, grid->m_FormatElems);
    EXPECT_EQ(1, grid->m_FormatElems->Count());
    // The cast picks the overload that takes an element, as a bare nullptr does not say which one
    // is meant. The call succeeds and leaves the document empty, so this is the way to clear the
    // contents.
    EXPECT_EQ(0, grid->SetContents((const Xe_DOMElement*)nullptr));
    EXPECT_EQ(nullptr, grid->m_FormatElems);
    EXPECT_EQ(0, grid->m_ContentsDOM.Count());
}

// The entries the grid adds to a property list, in their order.
std::vector<std::pair<std::string, std::string>> Added(Xe_Grid& grid,
                                                       const Xe_NamedStrList* start = nullptr) {
    // The caller's list is copied and not changed, so one starting list can serve several calls.
    // What comes back holds the starting entries as well, as far as the grid has left them there.
    Xe_NamedStrList list;
    if (start) list = *start;
    grid.OnReqCache(list);
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back({U8(list.GetItem(i)->Id()), U8(list.GetItem(i)->Str())});
    return out;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST_F(GridLife, SavedEntriesAtTheDefaultsAndForTheFormat) {
    Xe_Grid grid;
    // The grid has no window here; saving needs only the members. This call gives them their
    // starting values, against which the saving decides what to write.
    grid.OnDefaultProperty();
    // InputPanel is written while it is 0, and 0 is where it starts, so even an untouched grid
    // adds this one entry.
    EXPECT_EQ((Entries{{"InputPanel", "FALSE"}}), Added(grid));
    // The name "Default" is left out in any mixture of upper and lower case, and so is an empty
    // name. "default2" shows that the whole name is compared and not just its beginning.
    const struct {
        const char16_t* format;
        bool written;
    } formats[] = {{u"Default", false}, {u"DEFAULT", false}, {u"default", false},
                   {u"default2", true}, {u"f1", true},       {u"", false}};
    for (const auto& f : formats) {
        SCOPED_TRACE(U8(f.format));
        grid.m_FormatID = f.format;
        Entries want = {};
        // The format comes before InputPanel. The order matters, since the lists are compared
        // entry by entry.
        if (f.written) want.push_back({"Format", U8(f.format)});
        want.push_back({"InputPanel", "FALSE"});
        EXPECT_EQ(want, Added(grid));
    }
}

TEST_F(GridLife, BkColorReplacesWindowColorOnlyWhenThatColourWasSet) {
    Xe_Grid grid;
    grid.OnDefaultProperty();
    // With this at 1 the InputPanel entry is not written, so the lists below hold nothing but the
    // colour.
    grid.m_InputPanel = 1;
    Xe_NamedStrList base;
    base.AddStr(Xe_WString(u"WindowColor"), Xe_WString(u"#102030"), 0);
    EXPECT_EQ((Entries{{"WindowColor", "#102030"}}), Added(grid, &base)) << "not set: left alone";
    // The colour set is the very one already in the list. What counts is that it was set, not that
    // it differs: WindowColor is then taken out and BKColor put in its place.
    EXPECT_EQ(0, grid.set_WindowColor(nullptr, Xe_Variant(u"#102030")));
    EXPECT_EQ((Entries{{"BKColor", "#102030"}}), Added(grid, &base));
}

// Each entry appears exactly when its member leaves its starting value, in the order
// of the list; all at once they come in that order.
TEST_F(GridLife, EveryEntryInItsOrderWhenItsMemberDiffers) {
    // One case: a name for the failure trace, a change to a grid at its defaults, and exactly the
    // entries this change must produce. Without entries the change must leave no trace in the
    // list.
    struct Row {
        const char* name;
        std::function<void(Xe_Grid&)> set;
        std::vector<std::pair<const char*, const char*>> entries;
    };
    // Where a member has both a code and a text, the code decides whether the entry is written and
    // the text is what is written; the text alone gives nothing. Colours hold red in the lowest
    // byte, so 0x00332211 is written as #112233, while black, white and red are written by name.
    // Some entries hang on another member: MinWidth appears with AutoFit even at its starting
    // value of 100, and AutoEnterType needs AutoEnter.
    const std::vector<Row> rows = {
        {"BindDataset", [](Xe_Grid& g) { g.m_BindDataset = u"ds"; }, {{"BindDataset", "ds"}}},
        {"Border",
         [](Xe_Grid& g) { g.m_BorderCode = 0, g.m_Border = u"none"; },
         {{"Border", "none"}}},
        {"HeadBorder",
         [](Xe_Grid& g) { g.m_HeadBorderCode = 1, g.m_HeadBorder = u"Flat"; },
         {{"HeadBorder", "Flat"}}},
        {"HeadHeight", [](Xe_Grid& g) { g.m_HeadHeight = 20; }, {{"HeadHeight", "20"}}},
        {"RowHeight", [](Xe_Grid& g) { g.m_RowHeight = 0; }, {{"RowHeight", "0"}}},
        {"LineColor", [](Xe_Grid& g) { g.m_LineColor = 0x00332211; }, {{"LineColor", "#112233"}}},
        {"UseSelColor", [](Xe_Grid& g) { g.m_UseSelColor = 0; }, {{"UseSelColor", "FALSE"}}},
        {"BkSelColor", [](Xe_Grid& g) { g.m_BkSelColor = 0; }, {{"BkSelColor", "black"}}},
        {"SelColor", [](Xe_Grid& g) { g.m_SelColor = 0x00FFFFFF; }, {{"SelColor", "white"}}},
        {"FillArea", [](Xe_Grid& g) { g.m_FillArea = 2; }, {{"FillArea", "TRUE"}}},
        {"ColSelect", [](Xe_Grid& g) { g.m_ColSelect = 1; }, {{"ColSelect", "TRUE"}}},
        {"MultiSelect", [](Xe_Grid& g) { g.m_MultiSelect = 1; }, {{"MultiSelect", "TRUE"}}},
        {"ColSizing", [](Xe_Grid& g) { g.m_ColSizing = 1; }, {{"ColSizing", "TRUE"}}},
        {"Editable", [](Xe_Grid& g) { g.m_Editable = 1; }, {{"Editable", "TRUE"}}},
        {"AutoEnter", [](Xe_Grid& g) { g.m_AutoEnter = 1; }, {{"AutoEnter", "TRUE"}}},
        {"AutoEnterType",
         [](Xe_Grid& g) {
             // All three are needed: AutoEnter lets the type be written at all, the code marks it
             // as changed, and the text is its value. That is why this case expects two entries.
             g.m_AutoEnter = 1, g.m_AutoEnterTypeCode = 2, g.m_AutoEnterType = u"Key";
         },
         {{"AutoEnter", "TRUE"}, {"AutoEnterType", "Key"}}},
        {"AutoEnterType without AutoEnter", [](Xe_Grid& g) { g.m_AutoEnterTypeCode = 2; }, {}},
        {"CellMoving", [](Xe_Grid& g) { g.m_CellMoving = 1; }, {{"CellMoving", "TRUE"}}},
        {"BoldHead", [](Xe_Grid& g) { g.m_BoldHead = 0; }, {{"BoldHead", "FALSE"}}},
        {"TopSummary", [](Xe_Grid& g) { g.m_TopSummary = 1; }, {{"TopSummary", "TRUE"}}},
        {"TopSummary other than 1", [](Xe_Grid& g) { g.m_TopSummary = 2; }, {}},
        {"NoDataText", [](Xe_Grid& g) { g.m_NoDataText = u"none"; }, {{"NoDataText", "none"}}},
        {"NoDataImage", [](Xe_Grid& g) { g.m_NoDataImage = u"img"; }, {{"NoDataImage", "img"}}},
        {"AutoFit",
         [](Xe_Grid& g) { g.m_AutoFit = 1; },
         {{"AutoFit", "TRUE"}, {"MinWidth", "100"}}},
        {"MinWidth without AutoFit", [](Xe_Grid& g) { g.m_MinWidth = 5; }, {}},
        {"AreaSelect in force", [](Xe_Grid& g) { g.m_AreaSelectOn = 1; }, {{"AreaSelect", "TRUE"}}},
        {"AreaSelect not in force", [](Xe_Grid& g) { g.m_AreaSelect = 1; }, {}},
        {"Format", [](Xe_Grid& g) { g.m_FormatID = u"f"; }, {{"Format", "f"}}},
        {"FixedColSizing",
         [](Xe_Grid& g) { g.m_FixedColSizing = 1; },
         {{"FixedColSizing", "TRUE"}}},
        {"FillAreaType",
         [](Xe_Grid& g) { g.m_FillAreaTypeCode = 3, g.m_FillAreaType = u"All"; },
         {{"FillAreaType", "All"}}},
        {"AutoScrollBar",
         [](Xe_Grid& g) { g.m_AutoScrollBarCode = 0, g.m_AutoScrollBar = u"None"; },
         {{"AutoScrollBar", "None"}}},
        {"EndLineColor",
         [](Xe_Grid& g) { g.m_EndLineColor = 0x000000FF; },
         {{"EndLineColor", "red"}}},
        {"SuppressSameLevel",
         [](Xe_Grid& g) { g.m_SuppressSameLevelCode = 0, g.m_SuppressSameLevel = u"skip"; },
         {{"SuppressSameLevel", "skip"}}},
        {"ShowProgressUsingExcel",
         [](Xe_Grid& g) { g.m_ShowProgressUsingExcel = 0; },
         {{"ShowProgressUsingExcel", "FALSE"}}},
        {"VLineColor",
         [](Xe_Grid& g) { g.m_VLineColor = 0x00010203; },
         {{"VLineColor", "#030201"}}},
        {"LineType",
         [](Xe_Grid& g) { g.m_LineTypeCode = 5, g.m_LineType = u"NONE"; },
         {{"LineType", "NONE"}}},
        {"ToolTipType",
         [](Xe_Grid& g) { g.m_ToolTipTypeCode = 0, g.m_ToolTipType = u"Default"; },
         {{"ToolTipType", "Default"}}},
        {"AutoFitEndLine",
         [](Xe_Grid& g) { g.m_AutoFitEndLineCode = 0, g.m_AutoFitEndLine = u"Hide"; },
         {{"AutoFitEndLine", "Hide"}}},
        {"UseDBuff", [](Xe_Grid& g) { g.m_UseDBuff = 0; }, {{"UseDBuff", "FALSE"}}},
        {"WheelScrollRow", [](Xe_Grid& g) { g.m_WheelScrollRow = 3; }, {{"WheelScrollRow", "3"}}},
        {"UsePopupMenu", [](Xe_Grid& g) { g.m_UsePopupMenu = 0; }, {{"UsePopupMenu", "FALSE"}}},
        {"UseExSizing",
         [](Xe_Grid& g) { g.m_ExSizingRow = 1, g.m_UseExSizing = u"Row"; },
         {{"UseExSizing", "Row"}}},
        {"UseExSizing text alone", [](Xe_Grid& g) { g.m_UseExSizing = u"Row"; }, {}},
        {"UseAutoSizing",
         [](Xe_Grid& g) { g.m_AutoSizingCode = 6, g.m_UseAutoSizing = u"Col"; },
         {{"UseAutoSizing", "Col"}}},
        {"UseExprCache",
         [](Xe_Grid& g) { g.m_UseColExprCache = 1, g.m_UseExprCache = u"col"; },
         {{"UseExprCache", "col"}}},
        {"AutoSelect", [](Xe_Grid& g) { g.m_AutoSelect = 1; }, {{"AutoSelect", "TRUE"}}},
        {"SuppressHorzCell",
         [](Xe_Grid& g) { g.m_SuppressHorzCell = 1; },
         {{"SuppressHorzCell", "TRUE"}}},
        {"CellEditAutoSize",
         [](Xe_Grid& g) { g.m_CellEditAutoSize = 1; },
         {{"CellEditAutoSize", "TRUE"}}},
        {"HScrollCell", [](Xe_Grid& g) { g.m_HScrollCell = 1; }, {{"HScrollCell", "TRUE"}}},
        {"UseGlobalLang", [](Xe_Grid& g) { g.m_UseGlobalLang = 1; }, {{"UseGlobalLang", "TRUE"}}},
        {"RightFixLine", [](Xe_Grid& g) { g.m_RightFixLine = 1; }, {{"RightFixLine", "TRUE"}}},
    };
    // InputPanel last of all those, since every case keeps it at its start value.
    auto expect = [](const Row& r) {
        // Builds the std::string pairs that Added returns from the table's plain character
        // pointers, so that the two lists can be compared directly.
        Entries want;
        for (const auto& e : r.entries) want.push_back({e.first, e.second});
        return want;
    };
    Entries all;
    // This one grid collects the changes of all the rows, while each row is also tested on a new
    // grid of its own.
    Xe_Grid everything;
    everything.OnDefaultProperty();
    everything.m_InputPanel = 1;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Xe_Grid grid;
        grid.OnDefaultProperty();
        // Keeps the InputPanel entry out of every case, so that the table need not repeat it.
        grid.m_InputPanel = 1;
        r.set(grid);
        // The complete lists are compared, so a change that also wrote some unrelated entry would
        // fail here.
        EXPECT_EQ(expect(r), Added(grid));
        // Rows without entries are left out because they could undo an earlier one: TopSummary set
        // to 2 after it was set to 1 would make its entry vanish from the combined list.
        if (!r.entries.empty()) r.set(everything);
    }
    // All at once: the order of the list, each entry once.
    const std::vector<std::string> order = {"BindDataset",
                                            "Border",
                                            "HeadBorder",
                                            "HeadHeight",
                                            "RowHeight",
                                            "LineColor",
                                            "UseSelColor",
                                            "BkSelColor",
                                            "SelColor",
                                            "FillArea",
                                            "ColSelect",
                                            "MultiSelect",
                                            "ColSizing",
                                            "Editable",
                                            "AutoEnter",
                                            "AutoEnterType",
                                            "CellMoving",
                                            "BoldHead",
                                            "TopSummary",
                                            "NoDataText",
                                            "NoDataImage",
                                            "AutoFit",
                                            "MinWidth",
                                            "AreaSelect",
                                            "Format",
                                            "FixedColSizing",
                                            "FillAreaType",
                                            "AutoScrollBar",
                                            "EndLineColor",
                                            "SuppressSameLevel",
                                            "ShowProgressUsingExcel",
                                            "VLineColor",
                                            "LineType",
                                            "ToolTipType",
                                            "AutoFitEndLine",
                                            "UseDBuff",
                                            "WheelScrollRow",
                                            "UsePopupMenu",
                                            "UseExSizing",
                                            "UseAutoSizing",
                                            "UseExprCache",
                                            "AutoSelect",
                                            "SuppressHorzCell",
                                            "CellEditAutoSize",
                                            "HScrollCell",
                                            "UseGlobalLang",
                                            "RightFixLine"};
    std::vector<std::string> names;
    // Only the names are collected here. The values have been checked row by row above, and this
    // part is about the order and about nothing appearing twice.
    for (const auto& e : Added(everything)) names.push_back(e.first);
    EXPECT_EQ(order, names);
    // InputPanel back at 0 comes between BKColor's place and FixedColSizing.
    everything.m_InputPanel = 0;
    names.clear();
    for (const auto& e : Added(everything)) names.push_back(e.first);
    std::vector<std::string> withPanel = order;
    // Counted from 0, position 25 is that of FixedColSizing, so InputPanel lands directly after
    // Format. A new name placed earlier in the list above moves this number as well.
    withPanel.insert(withPanel.begin() + 25, "InputPanel");
    EXPECT_EQ(withPanel, names);
}

} // namespace
