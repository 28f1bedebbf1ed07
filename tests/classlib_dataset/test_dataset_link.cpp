// Datasets linked to a node list of an XML document: columns from the first node,
// cells by name and by MapValue path, live and copy mode, row changes and the
// rows handed to the stream writers.
#include "XeClassLib/Xe_Dataset.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_XmlDOM.h"

#include "msxml_test_util.h"

using namespace domtest;

// Reaches the grouping state that the key text normally fills.
struct Xe_DatasetTestAccess {
    static void SetGroupKeys(Xe_Dataset& d, std::initializer_list<int> entries) {
        d.m_groupKeys.Clear();
        for (int e : entries) d.m_groupKeys.Add(e);
    }
    static int Regroup(Xe_Dataset& d) { return d.RecalcGroupByLink(); }
    static int AppendRowByLink(Xe_Dataset& d) { return d.AppendRowByLink(0); }
    static int SetColumnByLink(Xe_Dataset& d, int node, int child, const Xe_Variant& v) {
        return d.SetColumnByLink(node, child, &v);
    }
};

namespace {

std::u16string Cell(const Xe_Dataset& d, int row, int column) {
    Xe_Variant v;
    d.GetColumn(row, column, v);
    const Xe_WString t = v.ToString();
    return std::u16string(t.IsEmpty() ? u"" : (const WCHAR*)t);
}

struct Linked {
    Ref<IXMLDOMDocument2> doc;
    Xe_Dataset ds;
    Linked(const char16_t* xml, const char16_t* xpath, int editable = 0) : doc(LoadDoc(xml)) {
        ds.SetEditableFlag(editable);
        Link(xpath);
    }
    void Link(const char16_t* xpath) {
        Ref<IXMLDOMNodeList> l = Select(doc.get(), xpath);
        EXPECT_EQ(ds.SetXMLDomNodList(l.get()), 0);
    }
};

const char16_t* kRows =
    u"<rows><row a='1' b='2'>text<c>x</c></row><row a='3' b='4'><c>y</c></row>"
    u"<row a='5' b='6'><c>z</c></row></rows>";

} // namespace

TEST(DatasetLink, ColumnsComeFromTheFirstNode) {
    Linked t(kRows, u"/rows/row");
    Xe_Dataset& d = t.ds;
    ASSERT_EQ(d.GetNormalCount(), 3);
    const struct {
        const char16_t* id;
        short size;
    } cols[] = {{u"a", 0}, {u"b", 0}, {u"c", 256}};
    for (const auto& c : cols) {
        const int i = d.GetColIndex(c.id);
        ASSERT_GE(i, 0) << (const char*)nullptr;
        EXPECT_EQ(d.GetColInfo(i)->GetSize(), c.size);
        EXPECT_EQ(d.GetColInfo(i)->GetType(), XE_COL_STRING);
    }
    EXPECT_EQ(d.GetColIndex(u"#text"), -1);
    EXPECT_TRUE(d.IsLinkedLive());
    EXPECT_EQ(d.GetRowCount(), 3);
    EXPECT_EQ(d.GetRowCountNF(), 3);
    EXPECT_EQ(d.GetRowType(0), XE_ROW_NORMAL);
    EXPECT_EQ(d.GetRowType(3), 0);
    EXPECT_EQ(Cell(d, 0, d.GetColIndex(u"a")), u"1");
    EXPECT_EQ(Cell(d, 1, d.GetColIndex(u"b")), u"4");
    EXPECT_EQ(Cell(d, 2, d.GetColIndex(u"c")), u"z");
    // The pointer form finds no stored row; writes through SetColumn change nothing.
    EXPECT_EQ(d.GetColumn(0, 0), nullptr);
    EXPECT_EQ(d.SetColumn(0, 0, Xe_WString(u"new")), 1);
    EXPECT_EQ(Cell(d, 0, 0), u"1");
}

TEST(DatasetLink, CopiesInDatasetListsKeepTheLinkedRows) {
    Linked t(kRows, u"/rows/row");
    Xe_DatasetList list;
    ASSERT_GE(list.AddDataset(u"d", &t.ds), 0);
    const Xe_Dataset* copy = list.GetItem(u"d");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsLinkedLive());
    ASSERT_EQ(copy->GetRowCount(), 3);
    EXPECT_EQ(Cell(*copy, 2, copy->GetColIndex(u"a")), u"5");
    Xe_Dataset plain;
    plain.AssignNF(&t.ds);
    t.ds.ExChangeRow(0, 2); // the copies keep their own row order
    EXPECT_EQ(Cell(plain, 0, plain.GetColIndex(u"a")), u"1");
}

TEST(DatasetLink, LiveCellsFollowTheDocument) {
    Linked t(kRows, u"/rows/row");
    Ref<IXMLDOMNode> c = One(t.doc.get(), u"/rows/row[2]/c");
    Bstr text(u"changed");
    c->put_text(text);
    EXPECT_EQ(Cell(t.ds, 1, t.ds.GetColIndex(u"c")), u"changed");
    // Child text written through the link reaches the document.
    EXPECT_EQ(Xe_DatasetTestAccess::SetColumnByLink(t.ds, 2, 0, Xe_Variant(Xe_WString(u"w"))), 1);
    EXPECT_EQ(Text(One(t.doc.get(), u"/rows/row[3]/c").get()), u"w");
    EXPECT_EQ(Xe_DatasetTestAccess::SetColumnByLink(t.ds, 7, 0, Xe_Variant((LONG)1)), 0);
    // Added nodes show only after linking again.
    Ref<IXMLDOMNode> root = One(t.doc.get(), u"/rows"), row = One(t.doc.get(), u"/rows/row"), copy, out;
    row->cloneNode(VARIANT_TRUE, copy.Out());
    root->appendChild(copy.get(), out.Out());
    EXPECT_EQ(t.ds.GetRowCount(), 3);
    t.Link(u"/rows/row");
    EXPECT_EQ(t.ds.GetRowCount(), 4);
    // Once the list is released the rows read as nothing.
    t.ds.ReleaseXMLDomNodeList();
    Xe_Variant v;
    EXPECT_EQ(t.ds.GetColumn(0, 0, v), 0);
}

TEST(DatasetLink, MapValuePathsWithParentsIndexesAttributesAndTypes) {
    Ref<IXMLDOMDocument2> doc = LoadDoc(
        u"<root><list><x>PX</x>"
        u"<row id='r1'><name a='first'/><name a='second'>t</name><v>7</v><blob>AQID</blob>"
        u"<when>2026-12-17</when><sub><deep>D</deep></sub></row></list></root>");
    Xe_Dataset d;
    d.AddColumn(u"px", XE_COL_STRING, 10, u"<parent>.x", 0);
    d.AddColumn(u"second", XE_COL_STRING, 10, u"name[1]@a", 0);
    d.AddColumn(u"firstText", XE_COL_STRING, 10, u"name[0]", 0);
    d.AddColumn(u"v", XE_COL_INT, 4, u"v", 0);
    d.AddColumn(u"bin", XE_COL_BLOB, 0, u"blob", 0);
    d.AddColumn(u"self", XE_COL_STRING, 10, u"<this>@id", 0);
    d.AddColumn(u"deep", XE_COL_STRING, 10, u"sub.deep", 0);
    d.AddColumn(u"none", XE_COL_STRING, 10, u"missing", 0);
    Ref<IXMLDOMNodeList> l = Select(doc.get(), u"//row");
    ASSERT_EQ(d.SetXMLDomNodList(l.get()), 0);
    EXPECT_EQ(Cell(d, 0, d.GetColIndex(u"px")), u"PX");
    EXPECT_EQ(Cell(d, 0, d.GetColIndex(u"second")), u"second");
    EXPECT_EQ(Cell(d, 0, d.GetColIndex(u"self")), u"r1");
    EXPECT_EQ(Cell(d, 0, d.GetColIndex(u"deep")), u"D");
    // An empty element falls back to its "value", then "text" attribute, then empty.
    EXPECT_EQ(Cell(d, 0, d.GetColIndex(u"firstText")), u"");
    Xe_Variant v;
    d.GetColumn(0, d.GetColIndex(u"v"), v);
    EXPECT_EQ(v.vt, XE_VAR_INTEGER);
    EXPECT_EQ(v.ToInteger(), 7);
    d.GetColumn(0, d.GetColIndex(u"bin"), v);
    ASSERT_EQ(v.vt, XE_VAR_BLOB);
    ASSERT_EQ(v.GetConstBinary()->GetLength(), 3);
    EXPECT_EQ((*v.GetConstBinary())[2], 3);
    Xe_Variant untouched(Xe_WString(u"keep"));
    d.GetColumn(0, d.GetColIndex(u"none"), untouched);
    EXPECT_EQ(untouched.ToString(), Xe_WString(u"keep"));
}

TEST(DatasetLink, MapValueWithTheNamespaceListMatchesByUri) {
    // The dataset's prefix differs from the document's; the URI decides.
    Ref<IXMLDOMDocument2> doc = LoadDoc(
        u"<r xmlns:p='urn:p' xmlns:o='urn:o'><p:row p:k='K' k='plain'><o:v>other</o:v><p:v>9</p:v></p:row></r>");
    Xe_Dataset d;
    d.MakeNameSpaceList(Xe_WString(u"xmlns:q=urn:p;z=urn:o;broken"));
    d.AddColumn(u"v", XE_COL_INT, 4, u"q:v", 0);
    d.AddColumn(u"o", XE_COL_STRING, 8, u"z:v", 0);
    d.AddColumn(u"k", XE_COL_STRING, 8, u"<this>@q:k", 0);
    d.AddColumn(u"plain", XE_COL_STRING, 8, u"<this>@k", 0);
    Ref<IXMLDOMNodeList> l = Select(doc.get(), u"/r/*");
    ASSERT_EQ(d.SetXMLDomNodList(l.get()), 0);
    EXPECT_EQ(Cell(d, 0, d.GetColIndex(u"v")), u"9");
    EXPECT_EQ(Cell(d, 0, d.GetColIndex(u"o")), u"other");
    EXPECT_EQ(Cell(d, 0, d.GetColIndex(u"k")), u"K");
    // Without a prefix the first attribute of that local name wins, whatever its namespace.
    EXPECT_EQ(Cell(d, 0, d.GetColIndex(u"plain")), u"K");
    // The public readers on a node.
    Ref<IXMLDOMNode> row = One(doc.get(), u"/r/*");
    Xe_Variant out;
    EXPECT_EQ(d.GetAttributeNamedItem(row.get(), Xe_WString(u"q:k"), out), 0);
    EXPECT_EQ(out.ToString(), Xe_WString(u"K"));
    EXPECT_EQ(d.GetAttributeNamedItem(row.get(), Xe_WString(u"q:none"), out), -1);
    EXPECT_EQ(d.GetNodeValue(nullptr, Xe_WString(u"x"), Xe_WString(), out), -1);
    EXPECT_EQ(d.GetNodeValue(row.get(), Xe_WString(u"z:v"), Xe_WString(), out), 0);
    EXPECT_EQ(out.ToString(), Xe_WString(u"other"));
}

TEST(DatasetLink, CopyModeDetachesFromTheDocument) {
    Linked t(kRows, u"/rows/row", 1);
    Xe_Dataset& d = t.ds;
    EXPECT_FALSE(d.IsLinkedLive());
    ASSERT_EQ(d.GetRowCount(), 3);
    const int c = d.GetColIndex(u"c");
    ASSERT_NE(d.GetColumn(1, c), nullptr); // ordinary stored rows
    EXPECT_EQ(d.GetColumn(1, c)->ToString(), Xe_WString(u"y"));
    Ref<IXMLDOMNode> node = One(t.doc.get(), u"/rows/row[2]/c");
    Bstr text(u"changed");
    node->put_text(text);
    EXPECT_EQ(d.GetColumn(1, c)->ToString(), Xe_WString(u"y"));
    t.doc.Reset();
    EXPECT_EQ(d.SetColumn(1, c, Xe_WString(u"mine")), 1);
    EXPECT_EQ(d.GetColumn(1, c)->ToString(), Xe_WString(u"mine"));
    EXPECT_EQ(d.AppendRow(0), 3);
}

TEST(DatasetLink, CopyModeByMapValue) {
    Ref<IXMLDOMDocument2> doc = LoadDoc(u"<r><i><n>1</n></i><i><n>2</n></i><i/></r>");
    Xe_Dataset d;
    d.SetEditableFlag(1);
    d.AddColumn(u"n", XE_COL_INT, 4, u"n", 0);
    Ref<IXMLDOMNodeList> l = Select(doc.get(), u"/r/i");
    ASSERT_EQ(d.SetXMLDomNodList(l.get()), 0);
    ASSERT_EQ(d.GetRowCount(), 2); // a node without children makes no row
    EXPECT_EQ(d.GetColumn(1, 0)->ToInteger(), 2);
}

TEST(DatasetLink, ExchangeAndMoveChangeRowsButNotTheDocument) {
    Linked t(kRows, u"/rows/row");
    const std::u16string before = Xml(t.doc.get());
    const int a = t.ds.GetColIndex(u"a");
    EXPECT_EQ(t.ds.ExChangeRow(0, 2), 1);
    EXPECT_EQ(Xml(t.doc.get()), before);
    EXPECT_EQ(Cell(t.ds, 0, a), u"5");
    EXPECT_EQ(Cell(t.ds, 2, a), u"1");
    EXPECT_EQ(t.ds.ExChangeRow(-1, 0), 0);
    EXPECT_EQ(t.ds.ExChangeRow(1, 1), 1);
    EXPECT_EQ(t.ds.MoveRow(0, 2), 1); // 5 3 1 -> 3 1 5
    EXPECT_EQ(Xml(t.doc.get()), before);
    EXPECT_EQ(Cell(t.ds, 0, a) + Cell(t.ds, 1, a) + Cell(t.ds, 2, a), u"315");
    EXPECT_EQ(t.ds.MoveRow(0, 9), 0);
}

TEST(DatasetLink, DeleteRowRemovesTheNodeAndKeepsTheRow) {
    Linked t(kRows, u"/rows/row");
    EXPECT_EQ(t.ds.DeleteRow(1), 0);
    EXPECT_EQ(Length(Select(t.doc.get(), u"/rows/row").get()), 2);
    EXPECT_FALSE(One(t.doc.get(), u"/rows/row[@a='3']"));
    EXPECT_EQ(t.ds.GetRowCount(), 3);
    // The row's node lives on outside the document and still reads.
    EXPECT_EQ(Cell(t.ds, 1, t.ds.GetColIndex(u"a")), u"3");
    EXPECT_EQ(t.ds.DeleteRow(1), -1); // no longer a child of anything
    EXPECT_EQ(t.ds.DeleteRow(7), -1);
    t.Link(u"/rows/row");
    EXPECT_EQ(t.ds.GetRowCount(), 2);
}

TEST(DatasetLink, InsertedAndAppendedRowsJoinTheDocument) {
    Linked t(kRows, u"/rows/row");
    const int a = t.ds.GetColIndex(u"a"), c = t.ds.GetColIndex(u"c");
    EXPECT_EQ(t.ds.InsertRow(1, 0), 1);
    // An element like the row's, with one empty element per child element.
    EXPECT_EQ(Xml(One(t.doc.get(), u"/rows").get()),
              u"<rows><row a=\"1\" b=\"2\">text<c>x</c></row><row><c/></row><row a=\"3\" b=\"4\">"
              u"<c>y</c></row><row a=\"5\" b=\"6\"><c>z</c></row></rows>");
    ASSERT_EQ(t.ds.GetRowCount(), 4);
    EXPECT_EQ(Cell(t.ds, 1, c), u"");
    EXPECT_EQ(Cell(t.ds, 2, a), u"3");
    EXPECT_EQ(Xe_DatasetTestAccess::AppendRowByLink(t.ds), 4);
    EXPECT_EQ(Length(Select(t.doc.get(), u"/rows/row").get()), 5);
    EXPECT_EQ(Xml(One(t.doc.get(), u"/rows/row[5]").get()), u"<row><c/></row>");
    EXPECT_EQ(t.ds.GetRowCount(), 5);
    // Ordinary appends stay refused; positions without a row insert nothing.
    EXPECT_EQ(t.ds.AppendRow(0), -2);
    EXPECT_EQ(t.ds.InsertRow(9, 0), -1);
    EXPECT_EQ(t.ds.GetRowCount(), 5);
}

TEST(DatasetLink, ListsThatAreNoNodeListsAreRefused) {
    Ref<IXMLDOMDocument2> doc = LoadDoc(kRows);
    Xe_Dataset d;
    EXPECT_EQ(d.SetXMLDomNodList(doc.get()), E_NOINTERFACE);
    EXPECT_FALSE(d.IsLinkedLive());
    EXPECT_EQ(d.SetXMLDomNodList(nullptr), 0);
    // An empty list links with no columns and no rows.
    Ref<IXMLDOMNodeList> none = Select(doc.get(), u"//nothing");
    EXPECT_EQ(d.SetXMLDomNodList(none.get()), 0);
    EXPECT_TRUE(d.IsLinkedLive());
    EXPECT_EQ(d.GetRowCount(), 0);
    EXPECT_EQ(d.GetNormalCount(), 0);
    EXPECT_EQ(d.ExChangeRow(0, 1), 1);
}

TEST(DatasetLink, RegroupingPutsSubtotalsAfterTheirGroups) {
    Linked t(u"<r><i g='A' n='1'/><i g='A' n='2'/><i g='B' n='4'/></r>", u"/r/i");
    Xe_Dataset& d = t.ds;
    const int g = d.GetColIndex(u"g");
    Xe_DatasetTestAccess::SetGroupKeys(d, {g | (1 << 24)});
    EXPECT_EQ(Xe_DatasetTestAccess::Regroup(d), 1);
    ASSERT_EQ(d.GetRowCount(), 5); // A A sub B sub
    const int types[] = {1, 1, XE_ROW_SUBSUM, 1, XE_ROW_SUBSUM};
    for (int p = 0; p < 5; ++p) EXPECT_EQ(d.GetRowType(p), types[p]) << p;
    EXPECT_EQ(Cell(d, 2, g), u"A"); // the group's key
    EXPECT_EQ(Cell(d, 3, g), u"B");
    // Other columns by summary kind: a group of one row shows that row's cell.
    const int n = d.GetColIndex(u"n");
    EXPECT_EQ(Cell(d, 4, n), u"4");
    EXPECT_EQ(Cell(d, 2, n), u"");
    d.GetSafeColInfo(n)->m_nFlags = XE_SUMM_COUNT;
    EXPECT_EQ(Cell(d, 2, n), u"2");
    // Moving and exchanging regroup; a subtotal position is refused.
    EXPECT_EQ(d.ExChangeRow(2, 0), 0);
    EXPECT_EQ(d.ExChangeRow(0, 3), 1); // B sub A A sub
    ASSERT_EQ(d.GetRowCount(), 5);
    EXPECT_EQ(Cell(d, 0, g) + Cell(d, 2, g) + Cell(d, 3, g), u"BAA");
    EXPECT_EQ(d.GetRowType(1), XE_ROW_SUBSUM);
    EXPECT_EQ(d.GetRowType(4), XE_ROW_SUBSUM);
    EXPECT_EQ(d.MoveRow(0, 3), 1); // A A sub B sub
    EXPECT_EQ(d.GetRowCount(), 5);
    EXPECT_EQ(Cell(d, 3, g), u"B");
    // The dataset's own grouping members hand over to the node index.
    EXPECT_EQ(d.ClearGroup(), 1);
    EXPECT_EQ(d.GetRowCount(), 3);
    d.SetGroupStr(u"g");
    EXPECT_EQ(d.RecalcGroup(), 1);
    EXPECT_EQ(d.GetRowCount(), 5);
    EXPECT_EQ(d.GetRowType(2), XE_ROW_SUBSUM);
}

TEST(DatasetLink, FilterHidesNodeRowsAndUnFilterShowsThemAgain) {
    Linked t(u"<r><i n='1'/><i n='2'/><i n='3'/></r>", u"/r/i");
    Xe_Dataset& d = t.ds;
    const int n = d.GetColIndex(u"n");
    EXPECT_EQ(d.Filter(1), 0); // the row view starts over every node
    ASSERT_EQ(d.GetRowCount(), 2);
    EXPECT_EQ(Cell(d, 0, n) + Cell(d, 1, n), u"13");
    EXPECT_EQ(d.Filter(0), 0);
    ASSERT_EQ(d.GetRowCount(), 1);
    EXPECT_EQ(Cell(d, 0, n), u"3");
    EXPECT_EQ(d.Filter(5), 0); // outside: nothing
    EXPECT_EQ(d.GetRowCount(), 1);
    EXPECT_EQ(d.UnFilter(), 0);
    ASSERT_EQ(d.GetRowCount(), 3);
    EXPECT_EQ(Cell(d, 1, n), u"2");
}

TEST(DatasetLink, RowsForTheStreamWriters) {
    Linked t(u"<r><i n='1' s='a,b'/><i n='2' s=''/><i n='3' s='x'/></r>", u"/r/i");
    // Second binary layout: three records of type 1 and the end mark.
    Xe_Buffer b;
    const int len = t.ds.SaveData2ByLink(b, 1);
    ASSERT_EQ(len, b.GetLength());
    int at = 0, records = 0;
    for (;;) {
        ASSERT_LE(at + 2, len);
        const int size = (b[at] << 8) | b[at + 1];
        if (size == 0) {
            EXPECT_EQ(at + 4, len);
            EXPECT_EQ(b[at + 2] | b[at + 3], 0);
            break;
        }
        EXPECT_EQ((b[at + 2] << 8) | b[at + 3], XE_ROW_NORMAL);
        EXPECT_EQ((b[at + 4] << 8) | b[at + 5], 2);
        Xe_Variant v;
        const int next = v.Load2(b, at + 6);
        ASSERT_GT(next, 0);
        EXPECT_EQ(v.ToString(), Xe_WString(records == 0 ? u"1" : records == 1 ? u"2" : u"3"));
        at += 2 + size;
        ++records;
    }
    EXPECT_EQ(records, 3);
    // CSV: cells followed by commas, the last one replaced by CR LF, then CR LF.
    Xe_WString csv;
    EXPECT_EQ(t.ds.SaveCSVDataByLink(csv, 0), 3);
    // Fields follow the stored rows' rules: an empty text is a pair of quotes.
    EXPECT_EQ(std::u16string((const WCHAR*)csv), u"\"1\",\"a,b\"\r\n\"2\",\"\"\r\n\"3\",\"x\"\r\n\r\n");
    // XML: one "record" per node row, one element per column.
    Xe_DOMElement ds;
    ds.SetTag(u"dataset");
    EXPECT_EQ(t.ds.SaveXmlDataByLink(ds, 2), 3);
    ASSERT_EQ(ds.GetChildCount(), 3);
    const Xe_DOMElement* r1 = ds.GetChildItem(1);
    EXPECT_EQ(r1->GetTag(), Xe_WString(u"record"));
    EXPECT_EQ(r1->GetAttrCount(), 0);
    ASSERT_EQ(r1->GetChildCount(), 2);
    EXPECT_EQ(r1->GetChildItem(0)->GetText(), Xe_WString(u"2"));
    EXPECT_EQ(r1->GetChildItem(1)->GetKind(), 48); // an empty string
}

TEST(DomNodeList, OwnsItsNodesAndCountsUnfilteredOnes) {
    Ref<IXMLDOMDocument2> doc = LoadDoc(u"<r><a/><b/><c/></r>");
    Ref<IXMLDOMNodeList> l = Select(doc.get(), u"/r/*");
    Xe_DomNodeList list;
    for (LONG i = 0; i < 3; ++i) {
        Ref<IXMLDOMNode> n;
        l->get_item(i, n.Out());
        list.Add(new Xe_DomNode(n.get()));
    }
    list.GetItem(0)->SetFilter(1);
    EXPECT_EQ(list.GetRowCount(), 2);
    EXPECT_EQ(list.GetRowIdx(0), 1);
    EXPECT_EQ(list.GetRowIdx(5), 3);
    Xe_DomNodeList copy(list); // nodes of its own: both lists destroy theirs
    EXPECT_EQ(copy.Getlength(), 3);
    EXPECT_NE(copy.GetItem(0), list.GetItem(0));
    EXPECT_EQ(copy.GetItem(0)->GetNode(), list.GetItem(0)->GetNode());
    EXPECT_EQ(copy.GetItem(0)->GetFilter(), 0x100);
    EXPECT_EQ(list.Delete(nullptr, 2), 0);
    EXPECT_EQ(list.Getlength(), 1);
    EXPECT_EQ(list.FindId(u""), 0);
    EXPECT_EQ(list.GetItem(u"x"), nullptr);
    Xe_DomNode row;
    EXPECT_EQ(row.GetType(), XE_ROW_NORMAL);
    EXPECT_EQ(row.SetDisp(l.get()), 0); // a list is no node
    EXPECT_EQ(row.GetNode(), nullptr);
    EXPECT_EQ(row.SetDisp(doc.get()), 1);
    Xe_DomNode other;
    other.m_dwWord = 7;
    other.SetType(XE_ROW_UPDATE);
    row.Set(other);
    EXPECT_EQ(row.m_dwWord, 7u);
    EXPECT_EQ(row.GetType(), XE_ROW_NORMAL); // Set copies node and word only
    Xe_DomNodeList empty;
    EXPECT_EQ(empty.Delete(nullptr, 1), -1);
}

// The dataset's own writers take a live-linked dataset's rows from its nodes, in
// every save mode, and each format reads back the same cells.
TEST(DatasetLink, StreamWritersTakeTheRowsFromTheNodes) {
    Linked t(u"<r><i n='1' s='a,b'/><i n='2' s='q'/><i n='3' s='x'/></r>", u"/r/i");
    auto expectRows = [](const Xe_Dataset& back, const char* form) {
        ASSERT_EQ(back.GetRowCount(), 3) << form;
        const int n = back.GetColIndex(Xe_WString(u"n")), s = back.GetColIndex(Xe_WString(u"s"));
        ASSERT_GE(n, 0) << form;
        ASSERT_GE(s, 0) << form;
        const char16_t* texts[] = {u"a,b", u"q", u"x"};
        for (int r = 0; r < 3; ++r) {
            Xe_Variant v;
            back.GetColumn(r, n, v);
            EXPECT_EQ(v.ToString(), Xe_WString(r == 0 ? u"1" : r == 1 ? u"2" : u"3")) << form;
            back.GetColumn(r, s, v);
            EXPECT_EQ(v.ToString(), Xe_WString(texts[r])) << form;
        }
    };
    for (int mode = 0; mode <= 1; ++mode) {
        Xe_Buffer bin;
        ASSERT_GT(t.ds.Save2(bin, mode, 4000), 0);
        Xe_Dataset b;
        int at = b.LoadHead2(bin, 0);
        ASSERT_GT(at, 0);
        int count = 0, done = 0;
        at = b.LoadData2(bin, at, count, done);
        EXPECT_EQ(at, bin.GetLength());
        EXPECT_EQ(done, 1);
        expectRows(b, "binary");

        Xe_Buffer csv;
        ASSERT_GE(t.ds.SaveCSV(csv, 1, mode, 65001), 0);
        Xe_Dataset c;
        ASSERT_GE(c.LoadCSV(csv, 1), 0);
        expectRows(c, "csv");

        Xe_Buffer xml;
        ASSERT_GE(t.ds.SaveDataXml(xml, 0, 1, mode, 65001), 0);
        Xe_Dataset x;
        ASSERT_GE(x.LoadDataXml(xml, 1), 0);
        expectRows(x, "xml");
    }
}
