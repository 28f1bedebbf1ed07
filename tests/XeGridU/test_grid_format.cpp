// The grid's format reader: which format of the contents is loaded, the units and
// bands it builds, every cell attribute with its words, codes and expressions, what
// a change reports, the domain rules and bound columns, and the script members that
// switch contents and formats, with their errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "XeClassLib/Xe_DomainElement.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "grid_fixture.h"

namespace {

using gridtest::GridOnForm;
using gridtest::U8;

// The literals lie above INT_MAX, so they are unsigned; the cast turns them into the negative
// 32-bit values that the setters and methods return, and EXPECT_EQ then compares like with like.
constexpr int kContentsFailed = (int)0x83b01032;
// Reported by the XML reader with the text it could not parse, ahead of kContentsFailed, which
// carries the grid's id.
constexpr int kXmlFailed = (int)0x83b03001;
// Returned by the property setter where SetContents itself returns kContentsFailed, so the code
// tells which entry was used.
constexpr int kSetFailed = (int)0x83b01030;
constexpr int kBadArgument = (int)0x83b01008;

// Puts one grid on a form with a bound dataset and a change handler. Tests go one of two ways:
// Load and Cell send whole contents through the reader, while Sequence sets attributes on a loose
// cell in a chosen order. The form's logs of codes, arguments and events show what the grid
// reported.
class GridFormat : public GridOnForm {
protected:
    void SetUp() override {
        GridOnForm::SetUp();
        // The handler has an empty body: the tests read the calls from the form's event log, not
        // from anything the script does.
        ASSERT_EQ(0, Build(gridtest::Datasets(), u"function fnFormat(obj, reason, a, b) {}"));
        // The id "grid" comes back in reported arguments such as "grid,SetFormat", and
        // OnFormatChanged has to name a function of the script built above.
        grid = Place(u"<Grid Id='grid' Width='300' Height='200' OnFormatChanged='fnFormat'/>",
                     [](Xe_Grid& g) { g.m_BindDataset = u"ds"; });
        // A fatal check in SetUp keeps the test body from running, so the tests can use the
        // pointer without testing it again.
        ASSERT_NE(nullptr, grid);
        // Building and placing may leave entries behind; with the logs emptied here, a test can
        // compare a whole list with what it caused itself.
        form->codes.clear();
        form->arguments.clear();
        form->events.clear();
    }

    // Writes the format id straight into the field, so no setter runs and no change event fires;
    // SetContents then picks the format by that id. The id is written first because the choice is
    // made while the contents load. The default, an empty id, asks for the default format.
    LONG Load(const std::u16string& contents, const char16_t* format = u"") {
        grid->m_FormatID = format;
        return grid->SetContents(Xe_WString(contents.c_str()));
    }
    // The one body cell of a format of one cell element.
    const Xe_GridCell& Cell(const std::u16string& attributes) {
        // The returned reference points into the grid's own body list, which the next Load fills
        // anew. Read what is needed before calling Cell again, or copy the cell.
        EXPECT_EQ(0, Load(u"<c><body><cell col='0' " + attributes + u"/></body></c>"));
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_EQ(1, grid->m_BodyCells.Count()) << U8(attributes.c_str());
        return grid->m_BodyCells[0];
    }
    // A cell given attributes one after the other, as scripts give them. (A document
    // holds an element's attributes in name order, one value per name.)
    Xe_GridCell
    Sequence(std::initializer_list<std::pair<const char16_t*, const char16_t*>> attributes) {
        // The cell belongs to no band, so nothing but SetCellProp touches it: no domain rule, no
        // centring and no cutting to a parent can blur the result.
        Xe_GridCell cell;
        for (const auto& [name, text] : attributes) {
            const Xe_Variant value(text);
            grid->SetCellProp(&cell, Xe_WString(name), &value, 0);
        }
        // Returned by value, unlike the result of Cell, so it stays valid whatever the grid loads
        // later.
        return cell;
    }
    // Filters the form's log, so a test can compare the format changes exactly even when other
    // events were logged between them.
    std::vector<std::string> FormatEvents() const {
        std::vector<std::string> out;
        // With a start position of 0, rfind can match at the very beginning only, which makes this
        // a prefix test.
        for (const std::string& e : form->events)
            if (e.rfind("OnFormatChanged", 0) == 0) out.push_back(e);
        return out;
    }

    // Null until SetUp has placed the grid.
    Xe_Grid* grid = nullptr;
};

// ---- choosing the format

TEST_F(GridFormat, TheFormatIsChosenByItsIdOrTheContentsAreOneFormat) {
    // There is no format element here, so the root itself is the one format. It answers to an
    // empty id and to "default" in any case.
    const std::u16string plain = u"<c><columns><col width='40'/><col width='60'/></columns>"
                                 u"<body><cell col='0'/><cell col='1'/></body></c>";
    // Two named formats and no default: an empty id finds neither and the grid ends up with 0
    // units and 0 cells, yet the load still returns 0.
    const std::u16string two = u"<c><format id='a'><columns><col width='10'/></columns>"
                               u"<body><cell col='0'/></body></format>"
                               u"<format id='b'><body><cell col='0'/><cell col='1'/></body>"
                               u"</format></c>";
    // The default is found by its id and not by its place: it stands second and is written in
    // capitals, and an empty id still loads its 3 units.
    const std::u16string withDefault =
        u"<c><format id='x'><body><cell col='0'/></body></format>"
        u"<format id='DEFAULT'><columns><col/><col/><col/></columns></format></c>";
    const struct {
        const std::u16string* contents;
        const char16_t* format;
        // Unit and cell counts differ between the formats on purpose, so the pair tells which one
        // was loaded: "B" gives 0 units and 2 cells, which is format b and not a.
        int units, cells;
    } cases[] = {
        {&plain, u"", 2, 2},       {&plain, u"default", 2, 2}, {&plain, u"DeFault", 2, 2},
        {&two, u"", 0, 0},         {&two, u"a", 1, 1},         {&two, u"B", 0, 2},
        {&withDefault, u"", 3, 0}, {&withDefault, u"X", 0, 1},
    };
    // The cases run on one grid, each load over the previous one. The rows with 0 units or 0 cells
    // therefore also prove that a load empties what the format before it left.
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.format));
        ASSERT_EQ(0, Load(*c.contents, c.format));
        EXPECT_EQ(c.units, grid->m_ColUnits.Count());
        EXPECT_EQ(c.cells, grid->m_BodyCells.Count());
        EXPECT_EQ(-1, grid->m_ColUnits.m_State) << "not fitted";
    }
    // A named format that does not exist changes nothing.
    ASSERT_EQ(0, Load(two, u"a"));
    // A direct call with an unknown id fails with -1 and leaves both the cells and m_FormatID as
    // they were. The Format property behaves differently: it keeps the cells too, but stores the
    // unknown id.
    EXPECT_EQ(-1, grid->LoadContents(Xe_WString(u"nosuch")));
    EXPECT_EQ(1, grid->m_BodyCells.Count());
    EXPECT_EQ("a", U8(grid->m_FormatID));
    // Without contents the format is cleared.
    grid->SetContents((const Xe_DOMElement*)nullptr);
    // With no contents at all this is no error: the call returns 0 and empties the units and the
    // body, where an unknown id in existing contents returns -1 and empties nothing.
    EXPECT_EQ(0, grid->LoadContents(Xe_WString(u"a")));
    EXPECT_EQ(0, grid->m_BodyCells.Count());
    EXPECT_EQ(0, grid->m_ColUnits.Count());
}

// The Format setter stores the id and fires the event even when no format has it. The stored id
// matters later, because contents set afterwards are searched for it.
TEST_F(GridFormat, AFormatSetToAMissingIdKeepsTheCellsAndFiresTheChange) {
    const std::u16string contents = u"<c><format id='f1'><body><cell col='0'/></body></format>"
                                    u"<format id='f2'><body><cell col='0'/><cell col='1'/>"
                                    u"</body></format></c>";
    ASSERT_EQ(0, Load(contents, u"f1"));
    // Returns 0 although nothing was loaded; a caller can't tell from the result that the id is
    // unknown.
    EXPECT_EQ(0, grid->set_Format(nullptr, Xe_Variant(u"nosuch")));
    EXPECT_EQ(1, grid->m_BodyCells.Count());
    EXPECT_EQ("nosuch", U8(grid->m_FormatID));
    // The event carries the old id before the new one, so the setter has to keep the old id until
    // the event has fired.
    EXPECT_EQ((std::vector<std::string>{"OnFormatChanged(10,f1,nosuch)"}), FormatEvents());
    // The same id in another case changes nothing.
    form->events.clear();
    // Ids are compared without regard to case before anything else happens, so "NOSUCH" over
    // "nosuch" causes no load and no event.
    EXPECT_EQ(0, grid->set_Format(nullptr, Xe_Variant(u"NOSUCH")));
    EXPECT_TRUE(FormatEvents().empty());
    // Contents that have a format of that id load it.
    ASSERT_EQ(0, grid->SetContents(
                     Xe_WString(u"<c><format id='nosuch'><body><cell col='0'/><cell col='1'/>"
                                u"<cell col='2'/></body></format></c>")));
    // Three cells can only come from the new contents. The id stored by the failed change above
    // selected their format, with no further call to set_Format.
    EXPECT_EQ(3, grid->m_BodyCells.Count());
    // An existing one loads and fires too; the property is reachable by its row.
    ASSERT_EQ(0, Load(contents, u"f1"));
    // The log is emptied after the reload so that the next comparison sees the one event of the
    // property change.
    form->events.clear();
    // Goes through the lookup by property name, which must reach the same setter with the same
    // event as the direct call.
    EXPECT_EQ(0, grid->SetProperty(u"Format", nullptr, Xe_Variant(u"f2")));
    EXPECT_EQ(2, grid->m_BodyCells.Count());
    EXPECT_EQ((std::vector<std::string>{"OnFormatChanged(10,f1,f2)"}), FormatEvents());
}

// m_Editable is set once and stays, while m_EditOn follows the loaded format: 1 at the start, 0
// under "v", which has no editable cell, and 1 again under "e".
TEST_F(GridFormat, AFormatWithoutEditableCellsTurnsEditingOffAndMeasuresAgain) {
    ASSERT_EQ(0, Load(u"<c><format id='e'><body><cell col='0' edit='normal'/></body></format>"
                      u"<format id='v'><body><cell col='0'/></body></format></c>",
                      u"e"));
    grid->m_Editable = 1;
    grid->m_EditOn = 1;
    // Both flags are set by hand as if the size had been measured. A new format can need another
    // size, so the setter has to clear them, or the old measurement would stay in use.
    grid->m_Win.m_SizeMaxInit = grid->m_Win.m_SizeMaxDone = 1;
    EXPECT_EQ(0, grid->set_Format(nullptr, Xe_Variant(u"v")));
    EXPECT_EQ(0, grid->m_EditOn);
    EXPECT_EQ(0, grid->m_Win.m_SizeMaxInit);
    EXPECT_EQ(0, grid->m_Win.m_SizeMaxDone);
    // Loading a format with an editable cell turns it on again.
    EXPECT_EQ(0, grid->set_Format(nullptr, Xe_Variant(u"e")));
    // Nothing but the format change happened since the 0 above, so the editable cell of "e" is
    // what switches editing back on.
    EXPECT_EQ(1, grid->m_EditOn);
}

// Compares the script method with the property: the method fires no event and answers -1 for an
// unknown id, where the setter answers 0 and fires.
TEST_F(GridFormat, SetFormatLoadsANewIdOnlyAndNeedsItsArgument) {
    ASSERT_EQ(0, Load(u"<c><format id='a'><body><cell col='0'/></body></format>"
                      u"<format id='b'><body><cell col='0'/><cell col='1'/></body></format></c>",
                      u"a"));
    Xe_Variant result;
    Xe_VariantList args;
    args.Add(Xe_Variant(u"b"));
    // Called by name first, to check that the method table leads to it; the later calls go to the
    // method directly.
    EXPECT_EQ(0, grid->CallMethod(u"SetFormat", &args, result));
    EXPECT_EQ(2, grid->m_BodyCells.Count());
    EXPECT_TRUE(FormatEvents().empty()) << "the method fires nothing";
    Xe_VariantList missing;
    missing.Add(Xe_Variant(u"zz"));
    EXPECT_EQ(-1, grid->method_SetFormat(&missing, result));
    Xe_VariantList empty;
    empty.Add(Xe_Variant(u""));
    // An empty id is accepted but loads nothing. These contents have no default format, so a real
    // load with an empty id would have left 0 cells and not the 2 of format b.
    EXPECT_EQ(0, grid->method_SetFormat(&empty, result));
    EXPECT_EQ(2, grid->m_BodyCells.Count());
    // The returned code is the same in both modes; logMode decides only whether the form also
    // records it. Reported is therefore compared with logMode itself: 1 entry when on, 0 when off.
    for (int logMode : {1, 0}) {
        form->codes.clear();
        form->arguments.clear();
        form->logMode = logMode;
        EXPECT_EQ(kBadArgument, grid->method_SetFormat(nullptr, result));
        EXPECT_EQ(logMode, form->Reported(kBadArgument));
        if (logMode) {
            // The arguments are the grid's id and the method's name, joined by a comma.
            EXPECT_EQ("grid,SetFormat", form->Arguments(kBadArgument));
        }
    }
}

// Parsing has to succeed before the old format is given up. The two cells loaded first are the
// witness: they must outlive the failed calls in both log modes.
TEST_F(GridFormat, ContentsThatDoNotParseAreReportedAndLeaveTheFormat) {
    ASSERT_EQ(0, Load(u"<c><body><cell col='0'/><cell col='1'/></body></c>"));
    for (int logMode : {1, 0}) {
        SCOPED_TRACE(logMode);
        form->codes.clear();
        form->arguments.clear();
        form->logMode = logMode;
        // A closing tag with no opening one is not well-formed XML, so the failure comes from the
        // parser and not from the format reader.
        EXPECT_EQ(kContentsFailed, grid->SetContents(Xe_WString(u"</c>")));
        EXPECT_EQ(2, grid->m_BodyCells.Count()) << "the cells stay";
        if (logMode) {
            // The whole list is compared, so the order counts: the parser's code with the bad text
            // comes first, then the grid's code with its id.
            ASSERT_EQ((std::vector<int>{kXmlFailed, kContentsFailed}), form->codes);
            EXPECT_EQ("</c>", form->Arguments(kXmlFailed));
            EXPECT_EQ("grid", form->Arguments(kContentsFailed));
        } else {
            EXPECT_TRUE(form->codes.empty());
        }
        // Through the property the setter's own code follows.
        form->codes.clear();
        form->arguments.clear();
        // The setter replaces the code of SetContents with its own on return and adds a report
        // that names the property.
        EXPECT_EQ(kSetFailed, grid->set_Contents(nullptr, Xe_Variant(u"</c>")));
        EXPECT_EQ(logMode, form->Reported(kSetFailed));
        if (logMode) {
            EXPECT_EQ("grid,Contents", form->Arguments(kSetFailed));
        }
    }
    // Cleared by hand so that the 1 expected below can only come from setting the property.
    grid->m_Created = 0;
    EXPECT_EQ(0, grid->SetProperty(u"Contents", nullptr,
                                   Xe_Variant(u"<c><body><cell col='0'/></body></c>")));
    EXPECT_EQ(1, grid->m_BodyCells.Count());
    // A successful change of Contents through the property sets the flag again.
    EXPECT_EQ(1, grid->m_Created);
}

// ---- units and bands

TEST_F(GridFormat, ColumnsGiveUnitsWithTheirWidthsAndFixedSides) {
    // Eight elements give seven units: "other" is skipped and its width lost, while a col whose
    // width is no number still makes a unit, of size 0.
    ASSERT_EQ(0, Load(u"<c><columns><col width='30' fix='true'/><col width='40' style='fix'/>"
                      u"<col width='50'/><col width='x'/><other width='9'/>"
                      u"<col width='20' style='none' fix='left'/><col fix='right' width='15'/>"
                      u"<col fix='2' width='25'/></columns></c>"));
    // 0 is not fixed, 1 is fixed left and 2 is fixed right. "true" and the style word "fix" both
    // mean left.
    const int fix[] = {1, 1, 0, 0, 0, 2, 2};
    // The fifth: "fix" left, then "style" none.
    const int size[] = {30, 40, 50, 0, 20, 15, 25};
    ASSERT_EQ(7, grid->m_ColUnits.Count());
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // The last two units reach the same code 2 by different ways, one by the word "right" and
        // one by the number.
        EXPECT_EQ(fix[i], grid->m_ColUnits[i].m_Fix);
        EXPECT_EQ(size[i], grid->m_ColUnits[i].m_Size);
        // A load writes the width into all three size fields, so a later change to one of them can
        // be measured against the others.
        EXPECT_EQ(size[i], grid->m_ColUnits[i].m_OrgSize);
        EXPECT_EQ(size[i], grid->m_ColUnits[i].m_BaseSize);
    }
    EXPECT_EQ(2, grid->m_ColUnits.m_FixLeftCount);
    // Left is 30 + 40 = 70 and right is 15 + 25 = 40. The total of 180 covers all seven units,
    // fixed ones included: 30 + 40 + 50 + 0 + 20 + 15 + 25.
    EXPECT_EQ(70, grid->m_ColUnits.m_FixLeftSize);
    EXPECT_EQ(2, grid->m_ColUnits.m_FixRightCount);
    EXPECT_EQ(40, grid->m_ColUnits.m_FixRightSize);
    EXPECT_EQ(180, grid->m_ColUnits.m_Total);
    // "fix" words in any case. "style" and "fix" write the same value and are read in
    // the element's order, which is name order: "style" wins wherever it is written.
    ASSERT_EQ(0, Load(u"<c><columns><col fix='LEFT'/><col fix='None' style='fix'/>"
                      u"<col style='FIX' fix='FALSE'/><col style='fix' fix='7'/>"
                      u"<col fix='7'/></columns></c>"));
    // Unit by unit: LEFT gives 1, and in the next three "fix" is read first as None, FALSE or 7
    // and then overwritten with 1 by "style".
    EXPECT_EQ(1, grid->m_ColUnits[0].m_Fix);
    EXPECT_EQ(1, grid->m_ColUnits[1].m_Fix);
    EXPECT_EQ(1, grid->m_ColUnits[2].m_Fix);
    EXPECT_EQ(1, grid->m_ColUnits[3].m_Fix);
    // With no "style" to overwrite it, the number is stored as written; it is not limited to the
    // codes 0 to 2.
    EXPECT_EQ(7, grid->m_ColUnits[4].m_Fix);
}

TEST_F(GridFormat, BandsCollectTheirCellsAndTheRowUnitsFollowTheBody) {
    // Set before the load because the row units take their size from it while they are built.
    grid->m_RowHeight = 21;
    // Both body elements feed one band, and "summ" and "summary" feed one summary band. The
    // elements "x" and "text" make no cells, and the "rows" element adds no row units.
    ASSERT_EQ(0, Load(u"<c><body><cell col='0'/></body><head><cell col='0'/><x/></head>"
                      u"<body><cell col='1' rowspan='2'/><text/></body>"
                      u"<summ><cell col='0'/></summ><summary><cell col='1' row='1'/></summary>"
                      u"<body/><rows><row/></rows></c>"));
    EXPECT_EQ(2, grid->m_BodyCells.Count());
    EXPECT_EQ(1, grid->m_HeadCells.Count());
    EXPECT_EQ(2, grid->m_SummCells.Count());
    // The body gets its 2 sub-rows from a rowspan of 2 at row 0, the summary from a cell placed at
    // row 1: a band's span is the largest row plus rowspan of its cells.
    EXPECT_EQ(2, grid->GetBodyRowSpans());
    EXPECT_EQ(2, grid->GetSummRowSpans());
    EXPECT_EQ(2, grid->GetBodyColSpans());
    // One row unit for each body sub-row, of the height set above; the head and the summary add
    // none.
    ASSERT_EQ(2, grid->m_RowUnits.Count());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(21, grid->m_RowUnits[i].m_Size);
        EXPECT_EQ(21, grid->m_RowUnits[i].m_OrgSize);
        EXPECT_EQ(0, grid->m_RowUnits[i].m_Fix);
    }
    // An empty body still has one sub-row, one row unit, one column; an empty head none.
    ASSERT_EQ(0, Load(u"<c><columns><col/></columns></c>"));
    // The body's counts stop at 1 even with no cell in it, so code may divide the body into
    // sub-rows without a test for 0. The head has no such floor.
    EXPECT_EQ(1, grid->GetBodyRowSpans());
    EXPECT_EQ(1, grid->GetBodyColSpans());
    EXPECT_EQ(0, grid->GetHeadRowSpans());
    EXPECT_EQ(0, grid->GetHeadColSpans());
    EXPECT_EQ(1, grid->m_RowUnits.Count());
}

TEST_F(GridFormat, CellsOutsideTheirBandOrParentAreDroppedOrCut) {
    // Dropped from the body are the cells with no col, a negative place, or an end past 1024 rows
    // or 16384 columns. Row 1023 with span 1 ends at 1024 and stays, while col 16383 with colspan
    // 2 would end at 16385 and goes. The end has to be checked without overflow, as the INT_MAX
    // cell shows.
    ASSERT_EQ(
        0, Load(u"<c><head><cell col='0' text='h'><cell col='0' text='s'/></cell></head>"
                u"<body>"
                u"<cell text='no col'/><cell col='0' row='-1'/><cell col='-2'/>"
                u"<cell col='0' colspan='0' rowspan='-3'/>"
                u"<cell col='1' colspan='2'><cell col='0' row='1'/><cell col='1' colspan='5'/>"
                u"<cell col='2'/><cell col='0' row='-1'/><x/><cell col='0'><cell col='0'/></cell>"
                u"</cell>"
                u"<cell col='0' row='1023'/><cell col='0' row='1024'/>"
                u"<cell col='16383'/><cell col='16383' colspan='2'/>"
                u"<cell col='2147483647' colspan='2147483647'/>"
                u"</body></c>"));
    // The four that stay are the one with bad spans, the parent, the one at row 1023 and the one
    // at col 16383.
    ASSERT_EQ(4, grid->m_BodyCells.Count());
    const Xe_GridCell& one = grid->m_BodyCells[0];
    // Spans of 0 and -3 are raised to 1; unlike a bad place, a bad span does not cost the cell.
    EXPECT_EQ(1, one.m_ColSpan);
    EXPECT_EQ(1, one.m_RowSpan);
    EXPECT_EQ(0, one.m_Align) << "body cells are not aligned";
    const Xe_GridCell& parent = grid->m_BodyCells[1];
    EXPECT_EQ(XE_GRID_VALUE_COMPOUND, parent.m_ValueKind);
    // The parent is 2 columns by 1 row and its sub-cells are placed relative to it. Those at row
    // 1, col 2 and row -1 fall outside and are dropped, which leaves col 1 and then col 0, in
    // document order.
    ASSERT_EQ(2, parent.m_SubCells.Count());
    EXPECT_EQ(1, parent.m_SubCells[0].m_Col);
    // A sub-cell at col 1 of a parent 2 columns wide has 2 - 1 = 1 column left, so its colspan of
    // 5 becomes 1.
    EXPECT_EQ(1, parent.m_SubCells[0].m_ColSpan) << "cut to the parent";
    EXPECT_EQ(0, parent.m_SubCells[1].m_SubCells.Count()) << "no deeper cells";
    EXPECT_EQ(1023, grid->m_BodyCells[2].m_Row);
    EXPECT_EQ(16383, grid->m_BodyCells[3].m_Col);
    // The spans reach exactly the limits: 1023 + 1 and 16383 + 1.
    EXPECT_EQ(1024, grid->GetBodyRowSpans());
    EXPECT_EQ(16384, grid->GetBodyColSpans());
    // Head cells and their sub-cells are centred.
    ASSERT_EQ(1, grid->m_HeadCells.Count());
    // The centring is horizontal only; the vertical alignment of a head cell keeps its 0.
    EXPECT_EQ(2, grid->m_HeadCells[0].m_Align);
    EXPECT_EQ(2, grid->m_HeadCells[0].m_SubCells[0].m_Align);
    EXPECT_EQ(0, grid->m_HeadCells[0].m_VAlign);
}

// Widths and places at the ends of the int range: sums wrap as 32-bit sums do, and a
// band's span stops at the range's end, never undefined.
TEST_F(GridFormat, HugeWidthsAndPlacesStayWithinTheIntRange) {
    ASSERT_EQ(0, Load(u"<c><columns><col width='2147483647'/><col width='2147483647'/>"
                      u"<col width='-2147483648'/><col width='99999999999'/></columns></c>"));
    ASSERT_EQ(4, grid->m_ColUnits.Count());
    // The third unit starts after two widths of 2147483647; their sum, 4294967294, is -2 in 32
    // bits.
    EXPECT_EQ(-2, grid->m_ColUnits[2].m_Pos) << "2 x INT_MAX wraps";
    int total = 0;
    // The sum is made in 64 bits and then cut to 32, so the test itself has no signed overflow. It
    // adds the sizes actually stored, and so does not depend on how the last, too long width was
    // read.
    for (int i = 0; i < 4; ++i) total = (int)((int64_t)total + grid->m_ColUnits[i].m_Size);
    EXPECT_EQ(total, grid->m_ColUnits.m_Total);
    // The band is filled directly because the reader would drop a cell placed this far out, and
    // the limit inside Add would not be reached.
    Xe_GridCellList band;
    Xe_GridCell cell;
    cell.m_Col = cell.m_Row = INT32_MAX;
    cell.m_ColSpan = cell.m_RowSpan = 5;
    ASSERT_EQ(0, band.Add(cell));
    // INT32_MAX + 5 does not fit, so the span stays at INT32_MAX where a wrapped sum would be
    // negative.
    EXPECT_EQ(INT32_MAX, band.m_ColSpan);
    EXPECT_EQ(INT32_MAX, band.m_RowSpan);
}

// ---- attributes

TEST_F(GridFormat, WordsGiveTheirCodesWithoutRegardToCase) {
    // Unknown words have a result of their own by attribute: "sparkle" gives 16 for display but 0
    // for edit, and "middle" gives 0 for align. Attributes that also take numbers, such as
    // wordwrap and expandshow, store 7 or 5 unchanged.
    const struct {
        const char16_t* attribute;
        // A plain function pointer is enough because the lambdas capture nothing; it lets one
        // table read members of different types and depths.
        int (*read)(const Xe_GridCell&);
        // For imemode the order of the words matters: "english,full" gives 8, but in
        // "full,english" the later word starts again from 0. "hangul,full" gives 9, the 8 of
        // "full" added to 1. An empty text or NONE gives -1, which differs from the 0 of "ENG".
        int code;
    } cases[] = {
        {u"display='sparkle'", [](const Xe_GridCell& c) { return c.m_DispInfo.m_DisplayType; }, 16},
        {u"display='CoMbO'", [](const Xe_GridCell& c) { return c.m_DispInfo.m_DisplayType; }, 33},
        {u"display='null'", [](const Xe_GridCell& c) { return c.m_DispInfo.m_DisplayType; }, 153},
        {u"display='bar_notext'", [](const Xe_GridCell& c) { return c.m_DispInfo.m_DisplayType; },
         50},
        {u"edit='sparkle'", [](const Xe_GridCell& c) { return c.m_EditInfo.m_EditType; }, 0},
        {u"edit='Mask'", [](const Xe_GridCell& c) { return c.m_EditInfo.m_EditType; }, 17},
        {u"edit='regexprupper'", [](const Xe_GridCell& c) { return c.m_EditInfo.m_EditType; },
         1282},
        {u"edit='button'", [](const Xe_GridCell& c) { return c.m_EditInfo.m_EditType; }, 1026},
        {u"align='Right'", [](const Xe_GridCell& c) { return c.m_Align; }, 3},
        {u"align='middle'", [](const Xe_GridCell& c) { return c.m_Align; }, 0},
        {u"valign='CENTER'", [](const Xe_GridCell& c) { return c.m_VAlign; }, 3},
        {u"suppressalign='last'", [](const Xe_GridCell& c) { return c.m_SuppressAlign; }, 2},
        {u"cursor='wait'", [](const Xe_GridCell& c) { return c.m_Cursor; }, 7},
        {u"bkimagealign='stretch'",
         [](const Xe_GridCell& c) { return c.m_DispInfo.m_BkImageAlign; }, 1},
        {u"wordwrap='allchar'", [](const Xe_GridCell& c) { return c.m_DispInfo.m_WordWrap; }, 3},
        {u"wordwrap='7'", [](const Xe_GridCell& c) { return c.m_DispInfo.m_WordWrap; }, 7},
        {u"celltype='Summary'", [](const Xe_GridCell& c) { return c.m_DispInfo.m_CellType; }, 3},
        {u"layoutrtl='language'", [](const Xe_GridCell& c) { return c.m_DispInfo.m_LayoutRtl; }, 3},
        {u"expandshow='true'", [](const Xe_GridCell& c) { return c.m_DispInfo.m_ExpandShow; }, 1},
        {u"expandshow='5'", [](const Xe_GridCell& c) { return c.m_DispInfo.m_ExpandShow; }, 5},
        {u"clipmode='includespace'", [](const Xe_GridCell& c) { return c.m_EditInfo.m_ClipMode; },
         2},
        {u"trimtype='both'", [](const Xe_GridCell& c) { return c.m_EditInfo.m_TrimType; }, 3},
        {u"autosizing='keep'", [](const Xe_GridCell& c) { return c.m_AutoSizing; }, -9},
        {u"autosizing='AUTO'", [](const Xe_GridCell& c) { return c.m_AutoSizing; }, -1},
        {u"autosizing='12'", [](const Xe_GridCell& c) { return c.m_AutoSizing; }, 12},
        {u"InputZeroTime='TRUE'", [](const Xe_GridCell& c) { return c.m_EditInfo.m_InputZeroTime; },
         1},
        {u"scrollbar='vert'", [](const Xe_GridCell& c) { return c.m_EditInfo.m_ScrollBar; }, 2},
        {u"displaymaskchar=''",
         [](const Xe_GridCell& c) { return (int)c.m_EditInfo.m_DisplayMaskChar; }, '_'},
        {u"displaymaskchar='#*'",
         [](const Xe_GridCell& c) { return (int)c.m_EditInfo.m_DisplayMaskChar; }, '#'},
        {u"imemode='hangul,full'", [](const Xe_GridCell& c) { return c.m_EditInfo.m_ImeMode; }, 9},
        {u"imemode='english,full'", [](const Xe_GridCell& c) { return c.m_EditInfo.m_ImeMode; }, 8},
        {u"imemode='full,english'", [](const Xe_GridCell& c) { return c.m_EditInfo.m_ImeMode; }, 0},
        {u"imemode='katakana,japanese,full'",
         [](const Xe_GridCell& c) { return c.m_EditInfo.m_ImeMode; }, 11},
        {u"imemode='keep'", [](const Xe_GridCell& c) { return c.m_EditInfo.m_ImeMode; }, 0},
        {u"imemode='keep'", [](const Xe_GridCell& c) { return c.m_EditInfo.m_ImeKeep; }, 1},
        {u"imemode='ENG'", [](const Xe_GridCell& c) { return c.m_EditInfo.m_ImeMode; }, 0},
        {u"imemode=''", [](const Xe_GridCell& c) { return c.m_EditInfo.m_ImeMode; }, -1},
        {u"imemode='NONE'", [](const Xe_GridCell& c) { return c.m_EditInfo.m_ImeMode; }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.attribute));
        // The cell is read in the same expression that loads it, since the next case replaces the
        // body list.
        EXPECT_EQ(c.code, c.read(Cell(c.attribute)));
    }
    // Each input-method value starts the keep flag over.
    EXPECT_EQ(0, Sequence({{u"imemode", u"keep"}, {u"imemode", u"full"}}).m_EditInfo.m_ImeKeep);
}

// An attribute has two forms, a fixed value or an expression after the prefix "expr:", which is
// matched in any case and cut off before storing. The second half of the test goes from one form
// to the other, where marks or texts of the old form could be left behind.
TEST_F(GridFormat, ExpressionsMarkTheirAttributesAndOtherTextsStayLiteral) {
    const Xe_GridCell& cell =
        Cell(u"text='expr:a+1' align='EXPR:x' display='expr:d' edit='expr:e' bkcolor='expr:b' "
             u"font='expr:f' mask='expr:m' bkimageid='expr:i' "
             u"celltype='expr:t' scrollbar='expr:s' limit='expr:l' expandcolor='expr:c' "
             u"subsumexpr='s1' cursor='expr:cu' combofilter='expr:cf' regexprfilter='expr:r'");
    // The text attribute knows no prefix: "expr:a+1" is kept whole and shown as it stands. An
    // expression to be shown comes through "expr".
    EXPECT_EQ("expr:a+1", U8(cell.m_Text));
    EXPECT_EQ(XE_GRID_VALUE_TEXT, cell.m_ValueKind);
    // Where a field holds a code, one reserved value marks an expression: 255 for align, cursor
    // and scrollbar, 128 for display, 2048 for edit and XE_GRID_EXPRCOLOR for colours. The marks
    // are not interchangeable: 128 in the edit type is the code of a date editor.
    EXPECT_EQ(255, cell.m_Align);
    EXPECT_EQ("x", U8(cell.m_AlignExpr.GetText()));
    EXPECT_EQ(128, cell.m_DispInfo.m_DisplayType);
    EXPECT_EQ("d", U8(cell.m_DispInfo.m_TypeExpr.GetText()));
    EXPECT_EQ(2048, cell.m_EditInfo.m_EditType);
    EXPECT_EQ("e", U8(cell.m_EditInfo.m_TypeExpr.GetText()));
    EXPECT_EQ(XE_GRID_EXPRCOLOR, cell.m_BkColor);
    EXPECT_EQ("b", U8(cell.m_BkColorExpr.GetText()));
    // Fonts, masks, images, limits and filters have no spare value for a mark, so a separate flag
    // tells whether the expression applies.
    EXPECT_EQ(1, cell.m_DispInfo.m_FontIsExpr);
    EXPECT_EQ(1, cell.m_DispInfo.m_MaskIsExpr);
    EXPECT_EQ(1, cell.m_DispInfo.m_BkImageIsExpr);
    EXPECT_EQ(1, cell.m_DispInfo.m_CellTypeIsExpr);
    EXPECT_EQ(255, cell.m_EditInfo.m_ScrollBar);
    EXPECT_EQ(1, cell.m_EditInfo.m_LimitIsExpr);
    EXPECT_EQ("l", U8(cell.m_EditInfo.m_LimitExpr.GetText()));
    EXPECT_EQ(XE_GRID_EXPRCOLOR, cell.m_DispInfo.m_ExpandColor);
    // This attribute is an expression by nature and is stored without needing the prefix.
    EXPECT_EQ("s1", U8(cell.m_SubSumExpr.GetText()));
    EXPECT_EQ(255, cell.m_Cursor);
    EXPECT_EQ(1, cell.m_EditInfo.m_ComboFilterIsExpr);
    EXPECT_EQ(1, cell.m_EditInfo.m_RegExprFilterIsExpr);
    EXPECT_EQ("r", U8(cell.m_EditInfo.m_RegExprFilterExpr.GetText()));

    // Fixed values clear the marks; an expression colour kept beside a fixed one only
    // for the expand colour.
    const Xe_GridCell fixed = Sequence({{u"align", u"expr:x"},
                                        {u"align", u"left"},
                                        {u"display", u"expr:d"},
                                        {u"display", u"date"},
                                        {u"bkcolor", u"expr:b"},
                                        {u"bkcolor", u"#102030"},
                                        {u"expandcolor", u"expr:c"},
                                        {u"expandcolor", u"red"},
                                        {u"mask", u"expr:m"},
                                        {u"mask", u"#,##0"},
                                        {u"scrollbar", u"expr:s"},
                                        {u"scrollbar", u"both"},
                                        {u"bkimageid", u"img"},
                                        {u"bkimageid", u"expr:i"}});
    EXPECT_EQ("", U8(fixed.m_DispInfo.m_BkImageID)) << "an expression empties the fixed id";
    EXPECT_EQ(1, fixed.m_Align);
    EXPECT_EQ("", U8(fixed.m_AlignExpr.GetText()));
    EXPECT_EQ(20, fixed.m_DispInfo.m_DisplayType);
    EXPECT_EQ("", U8(fixed.m_DispInfo.m_TypeExpr.GetText()));
    // Colours are stored with red in the lowest byte: #102030 has red 0x10, green 0x20 and blue
    // 0x30, which gives 0x302010. For the same reason "red" is 0x0000FF.
    EXPECT_EQ(0x302010u, fixed.m_BkColor);
    EXPECT_EQ("", U8(fixed.m_BkColorExpr.GetText()));
    EXPECT_EQ(0x0000FFu, fixed.m_DispInfo.m_ExpandColor);
    // The old expression is still stored, but the colour field no longer holds the expression
    // mark. Look at the colour first and not at whether the expression text is empty.
    EXPECT_EQ("c", U8(fixed.m_DispInfo.m_ExpandColorExpr.GetText()));
    EXPECT_EQ(0, fixed.m_DispInfo.m_MaskIsExpr);
    EXPECT_EQ("#,##0", U8(fixed.m_DispInfo.m_Mask));
    EXPECT_EQ(3, fixed.m_EditInfo.m_ScrollBar);
}

// Setting bkcolor also writes bkcolor2 for as long as m_BkColor2Follow is 1. A different fixed
// bkcolor2 sets it to 0, and from then on bkcolor leaves the second colour alone.
TEST_F(GridFormat, TheSecondBackgroundFollowsTheFirstUntilItHasItsOwn) {
    using Steps = std::initializer_list<std::pair<const char16_t*, const char16_t*>>;
    const struct {
        // The order of the steps is the point: with bkcolor, bkcolor2, bkcolor the last step
        // changes the first colour to 0x060504 and leaves the second at 0x0c0b0a.
        Steps steps;
        DWORD bk, bk2;
        // A bkcolor2 equal to the colour already held is no change, so following goes on: #010203
        // over #010203 leaves the flag at 1.
        int follow;
    } cases[] = {
        {{{u"bkcolor", u"#010203"}}, 0x030201, 0x030201, 1},
        {{{u"bkcolor", u"#010203"}, {u"bkcolor", u"#040506"}}, 0x060504, 0x060504, 1},
        {{{u"bkcolor2", u"#0a0b0c"}, {u"bkcolor", u"#010203"}}, 0x030201, 0x0c0b0a, 0},
        {{{u"bkcolor", u"#010203"}, {u"bkcolor2", u"#0a0b0c"}, {u"bkcolor", u"#040506"}},
         0x060504,
         0x0c0b0a,
         0},
        {{{u"bkcolor", u"#010203"}, {u"bkcolor2", u"#010203"}}, 0x030201, 0x030201, 1},
        {{{u"bkcolor", u"#010203"}, {u"bkcolor2", u"expr:x"}}, 0x030201, XE_GRID_EXPRCOLOR, 1},
        {{{u"bkcolor", u"expr:y"}}, XE_GRID_EXPRCOLOR, XE_GRID_EXPRCOLOR, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bk);
        const Xe_GridCell cell = Sequence(c.steps);
        EXPECT_EQ(c.bk, cell.m_BkColor);
        EXPECT_EQ(c.bk2, cell.m_BkColor2);
        EXPECT_EQ(c.follow, cell.m_BkColor2Follow);
    }
    // The expression follows with the colour.
    EXPECT_EQ("y", U8(Cell(u"bkcolor='expr:y'").m_BkColor2Expr.GetText()));
    // A document gives "bkcolor" before "bkcolor2" whatever it writes first.
    const Xe_GridCell& written = Cell(u"bkcolor2='#0a0b0c' bkcolor='#010203'");
    // Here the document's name order works for the cell: bkcolor first fills both colours, then
    // bkcolor2 takes its own value and ends the following.
    EXPECT_EQ(0x0c0b0au, written.m_BkColor2);
    EXPECT_EQ(0, written.m_BkColor2Follow);
    EXPECT_EQ(0x030201u, Cell(u"bkcolor='#010203'").m_BkColor2);
}

// An expression wins over a column and a column over a text, whatever the order of setting.
// "value" fills the text as "text" does, and a cell with none of them has the kind NONE.
TEST_F(GridFormat, TextExpressionAndColumnShowByTheirPriority) {
    const struct {
        const char16_t* attributes;
        int kind;
    } cases[] = {
        {u"text='t' colid='code'", XE_GRID_VALUE_COLUMN},
        {u"colid='code' text='t'", XE_GRID_VALUE_COLUMN},
        {u"expr='a' colid='code'", XE_GRID_VALUE_EXPR},
        {u"colid='code' expr='a'", XE_GRID_VALUE_EXPR},
        {u"expr='a' text='t'", XE_GRID_VALUE_EXPR},
        {u"text='t' expr='a'", XE_GRID_VALUE_EXPR},
        {u"value='v'", XE_GRID_VALUE_TEXT},
        {u"col='0'", XE_GRID_VALUE_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.attributes));
        EXPECT_EQ(c.kind, Cell(c.attributes).m_ValueKind);
    }
    // In either order as a script gives them; an emptied expression shows the column
    // or the text.
    EXPECT_EQ(XE_GRID_VALUE_COLUMN, Sequence({{u"text", u"t"}, {u"colid", u"c"}}).m_ValueKind);
    // The harder order: the text comes last and must not take the display away from the column
    // already there.
    EXPECT_EQ(XE_GRID_VALUE_COLUMN, Sequence({{u"colid", u"c"}, {u"text", u"t"}}).m_ValueKind);
    EXPECT_EQ(XE_GRID_VALUE_EXPR, Sequence({{u"colid", u"c"}, {u"expr", u"a"}}).m_ValueKind);
    EXPECT_EQ(XE_GRID_VALUE_EXPR, Sequence({{u"expr", u"a"}, {u"colid", u"c"}}).m_ValueKind);
    // Emptying the expression has to choose the kind again from what else is set: a column here,
    // the text in the next case.
    EXPECT_EQ(XE_GRID_VALUE_COLUMN,
              Sequence({{u"colid", u"c"}, {u"expr", u"a"}, {u"expr", u""}}).m_ValueKind);
    EXPECT_EQ(XE_GRID_VALUE_TEXT,
              Sequence({{u"text", u"t"}, {u"expr", u"a"}, {u"expr", u""}}).m_ValueKind);
    const Xe_GridCell& both = Cell(u"colid='code' text='t'");
    // The priority decides only what is shown. The text that lost is still stored.
    EXPECT_EQ("t", U8(both.m_Text));
    EXPECT_EQ("code", U8(both.m_ColID));
    // An emptied expression stays stored; set again, it shows again.
    Xe_GridCell cell;
    const Xe_Variant a(u"a"), none(u"");
    EXPECT_EQ(1, grid->SetCellProp(&cell, u"expr", &a, 0));
    EXPECT_EQ(1, grid->SetCellProp(&cell, u"expr", &none, 0));
    // With neither column nor text set, an emptied expression falls back to TEXT and not to NONE.
    EXPECT_EQ(XE_GRID_VALUE_TEXT, cell.m_ValueKind);
    EXPECT_EQ("a", U8(cell.m_Expr.GetText()));
    // The stored text is "a" before and after, yet a change is reported because the kind goes from
    // TEXT back to EXPR. Comparing the texts alone would miss it; the repeat below changes neither
    // and gives 0.
    EXPECT_EQ(1, grid->SetCellProp(&cell, u"expr", &a, 0));
    EXPECT_EQ(XE_GRID_VALUE_EXPR, cell.m_ValueKind);
    EXPECT_EQ(0, grid->SetCellProp(&cell, u"expr", &a, 0));
}

// What SetCellProp reports for a value set on a cell that holds a given one.
TEST_F(GridFormat, AChangeIsReportedWhereTheAttributeSaysSo) {
    // Comparison is by attribute. Colours compare as values, so "red" and "#ff0000" are equal, and
    // expressions compare without case. Limits and combo filters report 0 even when they change,
    // while expdec, domainid, autosizing and scrollbar report 1 even for the same value. A 0
    // therefore does not prove that the cell is unchanged.
    const struct {
        const char16_t* name;
        const char16_t* first;
        const char16_t* second;
        int reported;
    } cases[] = {
        {u"col", u"1", u"1", 0},
        {u"col", u"1", u"2", 1},
        {u"bkcolor", u"red", u"#ff0000", 0},
        {u"bkcolor", u"red", u"blue", 1},
        {u"bkcolor", u"expr:a", u"EXPR:A", 0},
        {u"bkcolor", u"expr:a", u"expr:b", 1},
        {u"align", u"expr:a", u"expr:a", 0},
        {u"align", u"expr:a", u"left", 1},
        {u"cursor", u"hand", u"wait", 0},
        {u"cursor", u"expr:a", u"expr:b", 1},
        {u"limit", u"expr:a", u"expr:b", 0},
        {u"limit", u"3", u"4", 0},
        {u"combofilter", u"expr:a", u"expr:b", 0},
        {u"regexprfilter", u"[0-9]", u"[a-z]", 0},
        {u"expdec", u"2", u"2", 1},
        {u"domainid", u"d", u"d", 1},
        {u"autosizing", u"1", u"1", 1},
        {u"scrollbar", u"horz", u"", 1},
        {u"scrollbar", u"horz", u"horz", 1},
        {u"mask", u"#,##0", u"#,##0", 0},
        {u"mask", u"#,##0", u"#,##0.0", 1},
        {u"mask", u"expr:m", u"#,##0", 1},
        {u"font", u"Arial,10", u"Arial,10", 0},
        {u"font", u"Arial,10", u"Arial,12", 1},
        {u"font", u"expr:a", u"expr:a", 0},
        {u"editfont", u"expr:a", u"expr:A", 0},
        {u"cellstyle", u"s1", u"S1", 0},
        {u"cellstyle", u"s1", u"", 0},
        {u"cellstyle", u"s1", u"s2", 1},
        {u"displaymaskchar", u"*", u"*x", 0},
        {u"imemode", u"full", u"full,keep", 0},
        {u"imemode", u"full", u"native", 1},
        {u"useime", u"0", u"1", 0},
        {u"bkimageid", u"a", u"a", 0},
        {u"bkimageid", u"expr:a", u"a", 1},
        {u"expandshow", u"TRUE", u"1", 0},
        {u"text", u"t", u"t", 0},
        {u"colid", u"c", u"c", 0},
        {u"nosuch", u"1", u"2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.name) + " " + U8(c.first) + " -> " + U8(c.second));
        // A fresh cell for each case, so that the first value is the only thing the second is
        // compared with.
        Xe_GridCell cell;
        const Xe_Variant first(c.first), second(c.second);
        grid->SetCellProp(&cell, Xe_WString(c.name), &first, 0);
        // Only this second result is checked; the first call just prepares the cell.
        EXPECT_EQ(c.reported, grid->SetCellProp(&cell, Xe_WString(c.name), &second, 1));
    }
    // An empty scroll-bar value keeps the bars.
    Xe_GridCell cell;
    const Xe_Variant horz(u"horz"), empty(u"");
    grid->SetCellProp(&cell, u"scrollbar", &horz, 0);
    grid->SetCellProp(&cell, u"scrollbar", &empty, 0);
    // The table shows this same step reporting 1, so here the report and the stored value
    // disagree: the bars keep the 1 of "horz".
    EXPECT_EQ(1, cell.m_EditInfo.m_ScrollBar);
    // Nothing for a missing cell, value or name.
    EXPECT_EQ(0, grid->SetCellProp(nullptr, u"col", &horz, 0));
    EXPECT_EQ(0, grid->SetCellProp(&cell, u"col", nullptr, 0));
    // The value passed is valid, so it is the empty name alone that makes the call do nothing.
    EXPECT_EQ(0, grid->SetCellProp(&cell, Xe_WString(), &horz, 0));
    // An integer from a script is a colour as it is.
    const Xe_Variant blue((LONG)0xFF0000);
    // The number is already in the stored order, red lowest, and is taken without swapping bytes:
    // 0xFF0000 is blue, while the text "#FF0000" would be red. The name in capitals shows that
    // attribute names ignore case.
    EXPECT_EQ(1, grid->SetCellProp(&cell, u"COLOR", &blue, 1));
    EXPECT_EQ(0xFF0000u, cell.m_Color);
}

TEST_F(GridFormat, TheComboTextColumnFollowsTheCodeColumnItNamed) {
    // The first combocol also sets the text column to c1. When c2 comes, the text column still
    // equals the old code column, so it moves along to c2.
    EXPECT_EQ("c2",
              U8(Sequence({{u"combocol", u"c1"}, {u"combocol", u"c2"}}).m_EditInfo.m_ComboText));
    const Xe_GridCell own =
        Sequence({{u"combodata", u"c1"}, {u"combotext", u"t"}, {u"combocol", u"c2"}});
    // "t" differs from the code column it was set beside, so it counts as chosen and stays when
    // combocol changes.
    EXPECT_EQ("t", U8(own.m_EditInfo.m_ComboText));
    EXPECT_EQ("c2", U8(own.m_EditInfo.m_ComboCol));
}

// The cell keeps a font handle made from the description. A handle left in place after the
// description changed would go on giving the old font, so a changed description must clear it and
// an equal one must not.
TEST_F(GridFormat, FontsReleaseTheHandleMadeForTheOldDescription) {
    Xe_GridCell cell;
    const Xe_Variant arial(u"Arial,10,Bold"), expr(u"expr:f");
    EXPECT_EQ(1, grid->SetCellProp(&cell, u"font", &arial, 0));
    EXPECT_EQ("Arial,10,Bold", U8(cell.m_DispInfo.m_Font.GetStr()));
    // The handle is made by hand here, because setting the attribute stores the description only.
    cell.m_DispInfo.m_hFont = form->CreateFontW(cell.m_DispInfo.m_Font);
    ASSERT_NE(nullptr, cell.m_DispInfo.m_hFont);
    EXPECT_EQ(0, grid->SetCellProp(&cell, u"font", &arial, 0));
    EXPECT_NE(nullptr, cell.m_DispInfo.m_hFont) << "the same description keeps its font";
    EXPECT_EQ(1, grid->SetCellProp(&cell, u"font", &expr, 0));
    // An expression has no one fixed font, so the handle of the earlier description must go as
    // well.
    EXPECT_EQ(nullptr, cell.m_DispInfo.m_hFont);
    EXPECT_EQ(1, cell.m_DispInfo.m_FontIsExpr);
    // A fixed font after the expression, then the same expression again.
    EXPECT_EQ(1, grid->SetCellProp(&cell, u"editfont", &expr, 0));
    const Xe_Variant courier(u"Courier,9");
    EXPECT_EQ(1, grid->SetCellProp(&cell, u"editfont", &courier, 0));
    EXPECT_EQ(0, cell.m_DispInfo.m_EditFontIsExpr);
    // Reported as a change because Courier came between; the same expression set twice in a row
    // reports 0, as the table of changes above shows.
    EXPECT_EQ(1, grid->SetCellProp(&cell, u"editfont", &expr, 0));
    EXPECT_EQ(1, cell.m_DispInfo.m_EditFontIsExpr);
}

TEST_F(GridFormat, AStyleNameFindsItsTemplate) {
    Xe_GridCell cell;
    const Xe_Variant name(u"nosuch");
    // An unknown style is no error: the name is stored and reported as a change, and the template
    // pointer stays null, so users of the pointer have to test it.
    EXPECT_EQ(1, grid->SetCellProp(&cell, u"cellstyle", &name, 0));
    EXPECT_EQ("nosuch", U8(cell.m_DispInfo.m_CellStyle));
    EXPECT_EQ(nullptr, cell.m_DispInfo.m_pCellStyle);
}

// ---- domain rules and bound columns

TEST_F(GridFormat, DomainRulesCompleteTheirCells) {
    // The rules go into the shared domain list before the contents are loaded, because the reader
    // applies them while it builds the cells and marks a cell whose rule it can't find.
    Xe_XmlDOM domain;
    ASSERT_TRUE(domain.LoadXML(
        Xe_WString(u"<domain><item id='day' text='Day' format='####' type='DATE' limit='8'/>"
                   u"<item id='money' type='CURRENCY' DECIMAL='2'/><item id='big' type='upper'/>"
                   u"<item id='odd' type='sparkle'/><item id='plain' text=''/></domain>")));
    ASSERT_LT(0, global->m_domain.GetDomains().Load(domain));
    ASSERT_EQ(0, Load(u"<c><head><cell col='0' domainid='day'/></head><body>"
                      u"<cell col='0' domainid='day' edit='normal' text='t'/>"
                      u"<cell col='1' domainid='money' edit='normal'/>"
                      u"<cell col='2' domainid='big' edit='normal'/>"
                      u"<cell col='3' domainid='big' edit='date'/>"
                      u"<cell col='4' domainid='odd' edit='normal'/>"
                      u"<cell col='5' domainid='none'/></body></c>"));
    const Xe_GridCell& day = grid->m_BodyCells[0];
    // The rule's text replaces the "t" that the cell brought along.
    EXPECT_EQ("Day", U8(day.m_Text));
    EXPECT_EQ("####", U8(day.m_DispInfo.m_Mask));
    // One type sets two codes: DATE gives display 20, the same as display='date', and turns a
    // normal edit into 128, the code of edit='date'.
    EXPECT_EQ(20, day.m_DispInfo.m_DisplayType);
    EXPECT_EQ(128, day.m_EditInfo.m_EditType);
    EXPECT_EQ(8, day.m_EditInfo.m_Limit);
    const Xe_GridCell& money = grid->m_BodyCells[1];
    EXPECT_EQ(21, money.m_DispInfo.m_DisplayType);
    EXPECT_EQ(4, money.m_EditInfo.m_EditType);
    // The rule writes this attribute as DECIMAL, so a rule's attribute names are matched without
    // regard to case.
    EXPECT_EQ(2, money.m_DispInfo.m_MaskDecimals);
    EXPECT_EQ(32, grid->m_BodyCells[2].m_EditInfo.m_EditType);
    EXPECT_EQ(128, grid->m_BodyCells[3].m_EditInfo.m_EditType) << "only normal cells change";
    // A type that is not known leaves the edit type at 0, the code an unknown edit word also
    // gives.
    EXPECT_EQ(0, grid->m_BodyCells[4].m_EditInfo.m_EditType);
    // Head cells take the text only.
    EXPECT_EQ("Day", U8(grid->m_HeadCells[0].m_Text));
    EXPECT_EQ("", U8(grid->m_HeadCells[0].m_DispInfo.m_Mask));

    // A rule found is applied once; one not found is marked and not looked up again
    // until the domain id is set anew.
    Xe_GridCell cell;
    const Xe_Variant none(u"none"), day2(u"day");
    grid->SetCellProp(&cell, u"domainid", &none, 0);
    // The 0 means that nothing was applied. The marker then stored differs from null: null means
    // not looked up yet, the marker means looked up and not found. Test for it before using
    // m_pDomain as a rule.
    EXPECT_EQ(0, grid->ApplyDomainInfo(&cell, 0));
    EXPECT_EQ(XE_GRID_NODOMAIN, cell.m_pDomain);
    grid->SetCellProp(&cell, u"domainid", &day2, 0);
    // A new domain id sets the pointer back to null; with the marker left there, the rule for
    // "day" would not be looked up.
    EXPECT_EQ(nullptr, cell.m_pDomain);
    EXPECT_EQ(1, grid->ApplyDomainInfo(&cell, 0));
    // The second call finds the rule already in place and returns 0, so the values are not written
    // twice over later changes.
    EXPECT_EQ(0, grid->ApplyDomainInfo(&cell, 0));
    Xe_GridCell head;
    grid->SetCellProp(&head, u"domainid", &day2, 0);
    // For a head cell the result is 0 although the text is filled in, so the result can't be used
    // to learn whether a head cell changed.
    EXPECT_EQ(0, grid->ApplyDomainInfo(&head, 1));
    EXPECT_EQ("Day", U8(head.m_Text));
    EXPECT_EQ(0, grid->ApplyDomainInfo(nullptr, 0));
    Xe_GridCell bare;
    // A cell without a domain id is left alone, as is a null cell.
    EXPECT_EQ(0, grid->ApplyDomainInfo(&bare, 0));
}

TEST_F(GridFormat, BodyCellsAreBoundWhereTheDatasetHasTheirColumn) {
    // Covers a known column, an unknown one, a cell with no column at all and a second known one.
    ASSERT_EQ(0, Load(u"<c><body><cell col='0' colid='code'/><cell col='1' colid='nosuch'/>"
                      u"<cell col='2'/><cell col='3' colid='AMOUNT'/></body></c>"));
    EXPECT_EQ(0, grid->UpdateEditBindInfo());
    const int bound[] = {1, 0, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bound[i], grid->m_BodyCells[i].m_EditInfo.m_ColBound) << i;
    grid->m_BindDataset = u"nosuch";
    // The field was written directly, so the bindings have to be worked out again by this call.
    grid->UpdateEditBindInfo();
    // Cells 0 and 3 were bound a moment ago. With the dataset not found they must be set back to 0
    // and not just skipped.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0, grid->m_BodyCells[i].m_EditInfo.m_ColBound) << i;
}

} // namespace
