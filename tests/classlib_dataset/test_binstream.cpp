// The binary stream: golden streams built byte by byte for both layouts and the
// three save modes, the partial readers, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "XeClassLib/Xe_DataStream.h"
#include "xe_ds_test.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Of(const Xe_Buffer& b) {
    const BYTE* p = b.GetPtr(0);
    return p ? Bytes(p, p + b.GetLength()) : Bytes();
}

Xe_Buffer Buf(const Bytes& v) {
    return Xe_Buffer(v.data(), (LONG)v.size());
}

void Cat(Bytes& out, std::initializer_list<unsigned char> part) {
    out.insert(out.end(), part);
}

// Columns a INT(4) and b STRING(10, text summary "T"); rows, in stored order, a
// normal (1,x), an updated (3,z) whose original is (3,w), an inserted (2,y), and the
// deleted (4,q) that stood at position 2.
void Fill(Xe_Dataset& d) {
    d.SetId(u"D");
    d.AddColumn(u"a", XE_COL_INT, 4, 1);
    Xe_ColInfo b(Xe_WString(u"b"));
    b.m_nType = XE_COL_STRING;
    b.m_nSize = 10;
    b.m_nFlags = 0x61;
    b.m_strSumText = u"T";
    d.AddColumn(&b);
    const char16_t* names = u"xwq";
    const LONG values[] = {1, 3, 4};
    for (int i = 0; i < 3; ++i) {
        const int r = d.AppendRow(0);
        d.SetColumn(r, 0, values[i]);
        const WCHAR s[2] = {names[i], 0};
        d.SetColumn(r, 1, Xe_WString(s));
    }
    d.SetUpdate(1);
    d.SetColumn(1, 1, Xe_WString(u"z"));
    d.DeleteRow(2);
    const int r = d.AppendRow(1);
    d.SetColumn(r, 0, (LONG)2);
    d.SetColumn(r, 1, Xe_WString(u"y"));
}

Xe_VariableList Vars() {
    Xe_VariableList v;
    v.AddVariable(u"v", Xe_Variant((LONG)7));
    return v;
}

// First-layout pieces (version 3100, code page 1252).
Bytes Head1() {
    Bytes b;
    Cat(b, {0x00, 0x02});
    Cat(b, {0xFF, 0x10, 0x0C, 0x1C, 0x04, 0xE4, 0x00, 0x01, 0x00, 0x01, 'v', 0x00, 0x03, 0, 0, 0, 7});
    Cat(b, {0xFF, 0x01, 0x0C, 0x1C, 0x00, 0x00, 0x04, 0xE4, 0x00, 0x01, 'D'});
    Cat(b, {0xFF, 0x10, 0x0C, 0x1C, 0x04, 0xE4, 0x00, 0x00});
    Cat(b, {0xFF, 0x08, 0x0C, 0x1C, 0x00, 0x02});
    Cat(b, {0x00, 0x01, 'a', 0x00, 0x02, 0x00, 0x04, 0x00, 0x01});
    Cat(b, {0x00, 0x01, 'b', 0x00, 0x01, 0x00, 0x0A, 0x00, 0x61, 0x00, 0x01, 'T'});
    return b;
}

void Rec1(Bytes& b, int type, unsigned org, int a, char s) {
    Cat(b, {0x00, 0x02, 0x00, (unsigned char)type, (unsigned char)(org >> 8), (unsigned char)org});
    Cat(b, {0x00, 0x03, 0, 0, 0, (unsigned char)a, 0x00, 0x08, 0x00, 0x01, (unsigned char)s});
}

Bytes Golden1(int mode) {
    Bytes b = Head1();
    if (mode == 0) {
        Cat(b, {0, 0, 0, 3});
        Rec1(b, 1, 0xFFFF, 1, 'x');
        Rec1(b, 1, 0xFFFF, 3, 'z');
        Rec1(b, 1, 0xFFFF, 2, 'y');
    } else {
        Cat(b, {0, 0, 0, (unsigned char)(mode == 1 ? 3 : 2)});
        if (mode == 1) Rec1(b, 1, 0xFFFF, 1, 'x');
        Rec1(b, 4, 0, 3, 'z');
        Rec1(b, 4, 0, 3, 'w');
        Rec1(b, 2, 0xFFFF, 2, 'y');
        Cat(b, {0, 0, 0, 1});
        Rec1(b, 8, 2, 4, 'q');
    }
    Cat(b, {0, 0, 0, 0});
    return b;
}

// Second-layout pieces (version 4000).
void Rec2(Bytes& b, int type, int a, char s) {
    Cat(b, {0x00, 0x0F, 0x00, (unsigned char)type, 0x00, 0x02});
    Cat(b, {0x00, 0x03, 0, 0, 0, (unsigned char)a, 0x00, 0x08, 0x00, 0x01, (unsigned char)s});
}

Bytes Golden2(int mode) {
    Bytes b;
    Cat(b, {0x00, 0x02});
    Cat(b, {0xFE, 0x10, 0x0F, 0xA0, 0x00, 0x0B, 0x00, 0x01, 0x00, 0x01, 'v', 0x00, 0x03, 0, 0, 0, 7});
    Cat(b, {0xFE, 0x01, 0x0F, 0xA0, 0x00, 0x27, 0x00, 0x01, 'D'});
    Cat(b, {0xFE, 0x10, 0x0F, 0xA0, 0x00, 0x02, 0x00, 0x00});
    Cat(b, {0x00, 0x02, 0x00, 0x01, 'a', 0x00, 0x02, 0x00, 0x04, 0x00, 0x01});
    Cat(b, {0x00, 0x01, 'b', 0x00, 0x01, 0x00, 0x0A, 0x00, 0x61, 0x00, 0x06, 't', 'e', 'x', 't', ':', 'T'});
    if (mode == 0) {
        Rec2(b, 1, 1, 'x');
        Rec2(b, 1, 3, 'z');
        Rec2(b, 1, 2, 'y');
    } else {
        if (mode == 1) Rec2(b, 1, 1, 'x');
        Cat(b, {0x00, 0x1C, 0x00, 0x04, 0x00, 0x02, 0x00, 0x03, 0, 0, 0, 3, 0x00, 0x08, 0x00, 0x01, 'z'});
        Cat(b, {0x00, 0x00, 0x00, 0x03, 0, 0, 0, 3, 0x00, 0x08, 0x00, 0x01, 'w'});
        Rec2(b, 2, 2, 'y');
        Rec2(b, 8, 4, 'q');
    }
    Cat(b, {0, 0, 0, 0});
    return b;
}

// The rows, originals and links of a dataset as text.
std::string Shape(const Xe_Dataset& d) {
    std::string s;
    for (int i = 0; i < d.GetRowCountNF(); ++i) {
        s += std::to_string(d.GetRowTypeNF(i)) + ":" + std::to_string(d.GetColumnNFNN(i, 0).ToInteger());
        const std::u16string b = Text(d.GetColumnNF(i, 1));
        s += std::string(b.begin(), b.end());
        if (d.GetRowTypeNF(i) == XE_ROW_UPDATE) {
            const Xe_Variant* o = d.GetOrgColumnNF(i, 1);
            const std::u16string t = Text(o);
            s += "<" + std::string(t.begin(), t.end());
        }
        s += " ";
    }
    s += "| del " + std::to_string(d.GetDelRowCount());
    return s;
}

TEST(BinStream, GoldenStreamsBothLayoutsAllModes) {
    struct Case {
        int version, mode;
    };
    for (const Case c : {Case{3100, 0}, Case{3100, 1}, Case{3100, 2}, Case{4000, 0}, Case{4000, 1},
                         Case{4000, 2}}) {
        SCOPED_TRACE(std::to_string(c.version) + " mode " + std::to_string(c.mode));
        Xe_DatasetList list;
        Fill(*list.GetSafeItem(0, 1));
        Xe_Buffer out;
        const Bytes golden = c.version < 4000 ? Golden1(c.mode) : Golden2(c.mode);
        ASSERT_EQ(XeBinStreamSave(Vars(), list, out, 1252, c.version, c.mode), (int)golden.size());
        EXPECT_EQ(Of(out), golden);

        Xe_VariableList vars;
        Xe_DatasetList read;
        // The second layout answers dataCount.
        ASSERT_EQ(XeBinStreamLoad(vars, read, Buf(golden), 1252), c.version < 4000 ? 1 : 2);
        EXPECT_EQ(vars.Var(u"v").ToInteger(), 7);
        const Xe_Dataset& d = read[0];
        EXPECT_EQ(Str(d.m_strId), u"D");
        EXPECT_EQ(Str(d.GetColInfo(1)->m_strSumText), u"T");
        EXPECT_EQ(d.GetColInfo(1)->m_nFlags, 0x61);
        const char* shapes[] = {"1:1x 1:3z 1:2y | del 0", "1:1x 4:3z<w 2:2y | del 1", "4:3z<w 2:2y | del 1"};
        EXPECT_EQ(Shape(d), shapes[c.mode]);
        Xe_Buffer again;
        XeBinStreamSave(vars, read, again, 1252, c.version, c.mode);
        EXPECT_EQ(Of(again), golden);
    }
}

TEST(BinStream, FirstLayoutKeepsDeletedPositionsAndLinks) {
    Xe_VariableList vars;
    Xe_DatasetList list;
    ASSERT_EQ(XeBinStreamLoad(vars, list, Buf(Golden1(1)), 1252), 1);
    Xe_Dataset& d = *list.GetSafeItem(0, 0);
    EXPECT_EQ(d.GetOrgIdxNF(1), 0);
    d.SetUpdate(1);
    d.Reset(); // back to the rows as they were before the changes
    EXPECT_EQ(Shape(d), "1:1x 1:3w 1:4q | del 0");
}

TEST(BinStream, DataCountZeroKeepsVariables) {
    for (const int version : {3100, 4000}) {
        Xe_DatasetList none;
        Xe_Buffer out;
        XeBinStreamSave(Vars(), none, out, 1252, version, 0);
        Bytes b = Of(out);
        b[0] = b[1] = 0;
        Xe_VariableList vars;
        Xe_DatasetList read;
        EXPECT_EQ(XeBinStreamLoad(vars, read, Buf(b), 1252), XE_ERR_DATACOUNT);
        EXPECT_EQ(vars.Count(), 1);
        Xe_WString id;
        int phase = 0;
        const int r = XeBinStreamLoad2(vars, read, Buf(b), id, phase);
        EXPECT_EQ(vars.Count(), 1);
        if (version == 4000) {
            EXPECT_EQ(r, XE_ERR_DATACOUNT);
            EXPECT_EQ(phase, XE_PHASE_END);
        }
    }
}

TEST(BinStream, OriginalIndexAbove16BitsIsRefused) {
    Xe_Dataset big(u"B");
    big.AddColumn(u"a", XE_COL_INT, 4, 1);
    for (int i = 0; i < 0x10000; ++i) big.AppendRow(0);
    big.SetUpdate(1);
    // Originals 0 .. 0xFFFF: the last one's index reads as "none" in 16 bits.
    for (int i = 0; i < 0x10000; ++i) big.SetColumn(i, 0, (LONG)5);
    Xe_Buffer out;
    EXPECT_EQ(big.Save(out, 1, 1252, 3100), XE_BINSTREAM_ORGINDEX);
    EXPECT_EQ(big.Save2(out, 2, 4000), XE_BINSTREAM_ORGINDEX);
    EXPECT_EQ(out.GetLength(), 0);
    EXPECT_GT(big.Save(out, 0, 1252, 3100), 0); // mode 0 carries no index
    Xe_DatasetList list;
    list.AddDataset(u"B", &big);
    Xe_Buffer whole;
    EXPECT_EQ(XeBinStreamSave(Xe_VariableList(), list, whole, 1252, 4000, 1), XE_BINSTREAM_ORGINDEX);
    EXPECT_EQ(whole.GetLength(), 0);
    // A deleted row that stood at 0xFFFF cannot carry its place either.
    Xe_Dataset del(u"D");
    del.AddColumn(u"a", XE_COL_INT, 4, 1);
    for (int i = 0; i < 0x10000; ++i) del.AppendRow(0);
    del.SetUpdate(1);
    del.DeleteRow(0xFFFF);
    EXPECT_EQ(del.Save(out, 2, 1252, 3100), XE_BINSTREAM_ORGINDEX);
    EXPECT_GT(del.Save2(out, 2, 4000), 0); // the second layout carries no place
}

TEST(BinStream, PartialRecordsAndLengthForms) {
    Xe_Dataset d(u"P");
    d.AddColumn(u"s", XE_COL_STRING, 0, 1);
    for (const int n : {0x7FFF - 8, 0x8000 - 8}) { // bodies of 0x7FFF and 0x8000 bytes
        const int r = d.AppendRow(0);
        d.SetColumn(r, 0, Xe_WString(std::u16string((size_t)n, u'a').c_str()));
    }
    Xe_Buffer out;
    d.Save2(out, 0, 4000);
    Xe_Dataset back;
    const int records = back.LoadHead2(out, 0);
    ASSERT_GT(records, 0);
    const BYTE* p = out.GetPtr(records);
    EXPECT_EQ(p[0], 0x7F);
    EXPECT_EQ(p[1], 0xFF);
    EXPECT_EQ(p[0x8001], 0x80); // the second record's 4-byte length
    EXPECT_EQ(p[0x8004], 0x00);
    // Cut in the middle of the second record: the first is taken, the second not.
    const Xe_Buffer cut(out.GetPtr(0), records + 0x8001 + 100);
    int count = 0, done = 0;
    EXPECT_EQ(back.LoadData2(cut, records, count, done), records + 0x8001);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(back.GetRowCountNF(), 1);
    EXPECT_EQ(back.LoadNext2(out, records + 0x8001, count, done), out.GetLength());
    EXPECT_EQ(count, 2);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(back.GetRowCountNF(), 2);
}

TEST(BinStream, EmptyStringsAndEmptyDatasets) {
    Xe_Dataset d(u"E");
    d.AddColumn(u"s", XE_COL_STRING, 4, 1);
    d.AddConstColumn(u"k", Xe_Variant(Xe_WString(u"")));
    d.SetColumn(d.AppendRow(0), 0, Xe_WString(u""));
    for (const int version : {3100, 4000}) {
        Xe_Buffer out;
        version < 4000 ? d.Save(out, 0, 1252, version) : d.Save2(out, 0, version);
        Xe_Dataset back(u"keep");
        ASSERT_EQ(back.Load(out, 0), out.GetLength());
        const Xe_Variant* cell = back.GetColumnNF(0, 0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->vt, version < 4000 ? XE_VAR_NULL : XE_VAR_STRING);
        EXPECT_EQ(back.GetConstColumn(u"k")->vt, XE_VAR_STRING);
    }
    // No rows: the head and the end mark directly; an empty id keeps the reader's.
    Xe_Dataset empty;
    empty.AddColumn(u"a", XE_COL_INT, 4, 1);
    Xe_Buffer out;
    empty.Save(out, 1, 1252, 3000);
    const Bytes b = Of(out);
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{0, 0, 0, 0}));
    // Version 3000: no code page in the variable block, no flags in the columns.
    const Bytes expect = {0xFF, 0x01, 0x0B, 0xB8, 0, 0, 0x04, 0xE4, 0, 0, 0xFF, 0x10, 0x0B, 0xB8, 0, 0,
                          0xFF, 0x08, 0x0B, 0xB8, 0, 1, 0, 1, 'a', 0, 2, 0, 4, 0, 0, 0, 0};
    EXPECT_EQ(b, expect);
    Xe_Dataset back(u"keep");
    EXPECT_EQ(back.Load(out, 0), (int)b.size());
    EXPECT_EQ(Str(back.m_strId), u"keep");
    EXPECT_EQ(back.GetColCount(), 1);
}

TEST(BinStream, IdsTheCodePageCannotCarryAreLeftOut) {
    // 1508 is no code page the converter knows: every id comes out empty, and an
    // empty id marks a missing entry to the reader.
    Xe_Dataset d(u"X");
    d.AddConstColumn(u"k", Xe_Variant((LONG)1));
    d.AddColumn(u"a", XE_COL_INT, 4, 1);
    d.SetColumn(d.AppendRow(0), 0, (LONG)3);
    Xe_Buffer out;
    ASSERT_GT(d.Save(out, 1, 1508, 3100), 0);
    Xe_Dataset back;
    EXPECT_EQ(back.Load(out, 0), out.GetLength());
    EXPECT_EQ(back.GetConstCount(), 0);
    EXPECT_EQ(back.GetRowCountNF(), 1);
}

TEST(BinStream, PieceReaderPhases) {
    const Bytes g = Golden2(1);
    Xe_VariableList vars;
    Xe_DatasetList list;
    Xe_WString id;
    int phase = 0;
    // The variable block alone: the head comes next.
    EXPECT_EQ(XeBinStreamLoad2(vars, list, Buf(Bytes(g.begin(), g.begin() + 19)), id, phase), 2);
    EXPECT_EQ(phase, XE_PHASE_HEAD);
    // Up to the end of the head.
    EXPECT_EQ(XeBinStreamLoad2(vars, list, Buf(Bytes(g.begin(), g.begin() + 19 + 45)), id, phase), 2);
    EXPECT_EQ(phase, XE_PHASE_DATA);
    EXPECT_EQ(Str(id), u"D");
    // A head that claims more than is there.
    EXPECT_EQ(XeBinStreamLoad2(vars, list, Buf(Bytes(g.begin(), g.begin() + 19 + 20)), id, phase), -1);
    EXPECT_EQ(phase, XE_PHASE_ERROR);
    EXPECT_EQ(XeBinStreamLoad2(vars, list, Buf(g), id, phase), 2);
    EXPECT_EQ(phase, XE_PHASE_END);
    // A broken record empties the dataset.
    Bytes bad = g;
    bad[19 + 45 + 5] = 0x09; // the first record claims 9 values in 15 bytes
    EXPECT_EQ(XeBinStreamLoad2(vars, list, Buf(bad), id, phase), -1);
    EXPECT_EQ(phase, XE_PHASE_ERROR);
}

TEST(BinStream, HostileCountsAndCuts) {
    const Bytes g1 = Golden1(1), g2 = Golden2(1);
    for (const Bytes* g : {&g1, &g2}) {
        for (size_t n = 0; n <= g->size(); ++n) {
            Xe_VariableList vars;
            Xe_DatasetList list;
            XeBinStreamLoad(vars, list, Buf(Bytes(g->begin(), g->begin() + n)), 1252);
        }
    }
    Bytes huge = Head1();
    Cat(huge, {0x7F, 0xFF, 0xFF, 0xFF}); // a row count far past the data
    Xe_VariableList vars;
    Xe_DatasetList list;
    EXPECT_EQ(XeBinStreamLoad(vars, list, Buf(huge), 1252), 1);
    EXPECT_EQ(list[0].GetRowCountNF(), 0);
}

// An answer cut where a network read or a file block ends: every dataset read from the
// cut stream holds the first rows of the whole answer, cell for cell, or the read fails;
// a row is never made up from bytes of two rows or from a record cut short.
TEST(BinStream, CutAnswersReadAsLeadingRowsOrFail) {
    constexpr int kRows = 1200; // a stream of some 70 KB, cut at each 4 KB block end
    Xe_Dataset d(u"output");
    FillCutAnswer(d, kRows);
    Xe_DatasetList list(0);
    list.AddDataset(u"output", &d);
    Xe_VariableList vars;
    vars.AddStr(u"ErrorCode", u"0");
    struct Layout {
        int version;
        bool pieces; // read by the piece reader, as answers arriving are
    } layouts[] = {{3100, false}, {4000, false}, {4000, true}};
    for (const Layout& layout : layouts) {
        Xe_Buffer whole;
        XeBinStreamSave(vars, list, whole, 65001, layout.version, 0);
        auto read = [&](const Xe_Buffer& in, Xe_DatasetList& out) {
            Xe_VariableList v;
            Xe_WString id;
            int phase = 0;
            return layout.pieces ? XeBinStreamLoad2(v, out, in, id, phase)
                                 : XeBinStreamLoad(v, out, in, 65001);
        };
        Xe_DatasetList full;
        ASSERT_GT(read(whole, full), 0);
        ASSERT_EQ(kRows, full[0].GetRowCountNF());
        const Xe_Dataset& all = full[0];
        int partial = 0;
        for (int block = 4096; block < whole.GetLength(); block += 4096) {
            for (const int cut : {block - 1, block}) {
                SCOPED_TRACE(::testing::Message() << "version " << layout.version << " pieces "
                                                  << layout.pieces << " cut " << cut);
                Xe_DatasetList got;
                if (read(Xe_Buffer(whole.GetPtr(0), cut), got) < 0 || got.Count() == 0) continue;
                const Xe_Dataset& rows = got[0];
                ASSERT_LT(rows.GetRowCountNF(), kRows);
                if (rows.GetRowCountNF() > 0) ++partial;
                for (int r = 0; r < rows.GetRowCountNF(); ++r)
                    for (int c = 0; c < 5; ++c) {
                        const Xe_Variant* a = all.GetColumnNF(r, c);
                        const Xe_Variant* b = rows.GetColumnNF(r, c);
                        ASSERT_EQ(Text(a), Text(b)) << "row " << r << " column " << c;
                        ASSERT_EQ(a ? a->vt : -1, b ? b->vt : -1) << "row " << r << " column " << c;
                    }
            }
        }
        // The cuts did reach the rows: most of them give a partial answer.
        EXPECT_GT(partial, 0) << layout.version;
    }
}

TEST(BinStream, SaveNextPieces) {
    Xe_Dataset d;
    FillAB(d, 5);
    d.SetId(u"N");
    Xe_VariableList vars;
    Xe_DatasetList list;
    list.AddDataset(u"N", &d);
    Xe_Buffer first;
    short count = 0;
    const unsigned char two[2] = {0, 2};
    std::memcpy(&count, two, 2);
    ASSERT_GT(XeBinStreamSave2(vars, list, count, first, 4000, 0, 0), 0);
    Xe_WString id;
    int phase = 0;
    Xe_DatasetList read;
    EXPECT_EQ(XeBinStreamLoad2(vars, read, first, id, phase), 2);
    EXPECT_EQ(phase, XE_PHASE_DATA);
    EXPECT_EQ(read[0].GetRowCountNF(), 5);
    Xe_Buffer more;
    d.SaveNext2(more, 3, -1, 0, 1, 4000);
    int added = 0, done = 0;
    read.GetSafeItem(0, 0)->LoadNext2(more, 0, added, done);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Column0(read[0]), "1,2,3,4,5,4,5");
    EXPECT_EQ(XeBinStreamSave2(vars, list, count, more, 4001, 0, 1), -1);
}

// A cell's kind and value as the second layout writes them: equal bytes, equal cells.
Bytes CellBytes(const Xe_CellRow& row, int i) {
    Xe_Variant v;
    row.Get(i, v);
    Xe_Buffer b;
    v.Save2(b);
    return Of(b);
}

// Every stored row of back holds the cells of the same row of from, by kind: the
// readers fill cells, they do not lend them.
void ExpectSameRowsByKind(Xe_Dataset& from, Xe_Dataset& back, const char* step) {
    ASSERT_EQ(back.GetRowCountNF(), from.GetRowCountNF()) << step;
    for (int r = 0; r < back.GetRowCountNF(); ++r) {
        const Xe_Record* got = back.GetStoredRecord(r);
        const Xe_Record* want = from.GetStoredRecord(r);
        ASSERT_TRUE(got && want) << step << " row " << r;
        EXPECT_FALSE(got->IsLaidOutAsVariants()) << step << " row " << r;
        ASSERT_EQ(got->Count(), want->Count()) << step << " row " << r;
        for (int c = 0; c < got->Count(); ++c)
            EXPECT_EQ(CellBytes(*got, c), CellBytes(*want, c)) << step << " row " << r << " cell " << c;
    }
}

TEST(BinStream, LoadedRowsStayByKindAndAnUpdateKeepsTheLoadedOriginal) {
    Xe_Dataset from(u"A");
    FillCutAnswer(from, 40);
    const int name = from.GetColIndex(u"name");
    for (const int version : {3100, 4000}) {
        SCOPED_TRACE(version);
        const auto save = [version](const Xe_Dataset& d, int mode) {
            Xe_Buffer out;
            version < 4000 ? d.Save(out, mode, 65001, version) : d.Save2(out, mode, version);
            return out;
        };
        const Xe_Buffer saved = save(from, 0);
        Xe_Dataset back(u"B");
        ASSERT_EQ(back.Load(saved, 0), saved.GetLength());
        ExpectSameRowsByKind(from, back, "loaded");
        // The writers read the cells by kind too, and give the same bytes again.
        EXPECT_EQ(Of(save(back, 0)), Of(saved));
        ExpectSameRowsByKind(from, back, "saved again");

        // An update keeps the value the row was loaded with as its original, and the
        // original travels with the row and is read back by kind.
        back.SetUpdate(1);
        const int row = 12;
        ASSERT_GE(back.SetColumnNF(row, name, Xe_WString(u"changed \u00e9")), 0);
        const Xe_Record* updated = back.GetStoredRecord(row);
        ASSERT_EQ(updated->GetType(), XE_ROW_UPDATE);
        const Xe_Record* org = back.GetOrgRecord(updated->GetOrgIdx());
        ASSERT_TRUE(org);
        const Xe_Record* source = from.GetStoredRecord(row);
        ASSERT_EQ(org->Count(), source->Count());
        for (int c = 0; c < org->Count(); ++c) EXPECT_EQ(CellBytes(*org, c), CellBytes(*source, c)) << c;

        const Xe_Buffer changes = save(back, 1);
        Xe_Dataset again(u"C");
        ASSERT_EQ(again.Load(changes, 0), changes.GetLength());
        const Xe_Record* row2 = again.GetStoredRecord(row);
        ASSERT_TRUE(row2);
        EXPECT_EQ(row2->GetType(), XE_ROW_UPDATE);
        EXPECT_EQ(Str(*row2->Str(name)), u"changed \u00e9");
        const Xe_Record* org2 = again.GetOrgRecord(row2->GetOrgIdx());
        ASSERT_TRUE(org2);
        EXPECT_FALSE(org2->IsLaidOutAsVariants());
        ASSERT_EQ(org2->Count(), source->Count());
        for (int c = 0; c < org2->Count(); ++c) EXPECT_EQ(CellBytes(*org2, c), CellBytes(*source, c)) << c;
        EXPECT_EQ(Of(save(again, 1)), Of(changes));
    }
}

// Kinds the row keeps as variants (a list, an unknown code) and the numbers the two
// layouts read differently (an infinite number; an empty text) next to cells stored
// by kind, through both record readers.
TEST(BinStream, RecordsMixKindsHeldAsVariants) {
    Xe_Record rec;
    Xe_Variant v((LONG)-7);
    rec.Add(v);
    Xe_VariantList list;
    v.Set(list);
    rec.Add(v);
    v.Set(Xe_WString(u"\u00e9t\u00e9"));
    rec.Add(v);
    v.Set(Xe_WString(u""));
    rec.Add(v);
    const unsigned char raw[3] = {1, 0, 2};
    v.SetBinary(raw, 3);
    rec.Add(v);
    v.Set(HUGE_VAL);
    rec.Add(v);
    const unsigned char unknown[2] = {0x42, 0x42};
    ASSERT_EQ(v.Load2(Xe_Buffer(unknown, 2), 0), 2);
    rec.Add(v);
    // The first layout reads a code without payload only when bytes follow it.
    v.Set((LONG)9);
    rec.Add(v);
    struct Want {
        int layout;
        std::vector<unsigned short> codes;
    } wants[] = {
        // The first layout: the list, the unknown code alone; an empty text is null,
        // the infinite number is written as null.
        {1, {XE_VAR_INTEGER, XE_VAR_ARRAY, XE_VAR_STRING, XE_VAR_NULL, XE_VAR_BLOB, XE_VAR_NULL, 0x4242, XE_VAR_INTEGER}},
        {2, {XE_VAR_INTEGER, XE_VAR_ARRAY, XE_VAR_STRING, XE_VAR_STRING, XE_VAR_BLOB, XE_VAR_NULL, 0x4242, XE_VAR_INTEGER}},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.layout);
        Xe_Buffer out;
        ASSERT_GT(w.layout == 1 ? rec.Save(out, XE_ROW_NORMAL, 65001) : rec.Save2(out, XE_ROW_NORMAL, nullptr), 0);
        Xe_Record back;
        ASSERT_EQ(w.layout == 1 ? back.Load(out, 0, 65001) : back.Load2(out, 0), out.GetLength());
        ASSERT_EQ(back.Count(), (int)w.codes.size());
        for (int i = 0; i < back.Count(); ++i) EXPECT_EQ(back.Code(i), w.codes[i]) << i;
        EXPECT_EQ(back.Integer(0), -7);
        EXPECT_EQ(back.Integer(7), 9);
        EXPECT_EQ(Str(*back.Str(2)), u"\u00e9t\u00e9");
        EXPECT_EQ(Of(*back.Binary(4)), (Bytes{1, 0, 2}));
        // Written again from what was read: the same bytes (the first layout's empty
        // text came back as null, so only the second layout can give them).
        if (w.layout == 2) {
            Xe_Buffer again;
            back.Save2(again, XE_ROW_NORMAL, nullptr);
            EXPECT_EQ(Of(again), Of(out));
        }
    }
}

} // namespace
