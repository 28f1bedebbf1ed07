// The CSV and XML streams and the cells they fill: every reader sets cells by kind and
// every writer reads them so, leaving no row laid out as variants; and the CSV
// reader's own reading of amounts and dates gives what converting the field's text
// gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "XeClassLib/Xe_DataStream.h"
#include "xe_xml_stream_test.h"

namespace {

// Columns of every kind the text streams carry, and rows with nulls, empty texts and
// an updated row with its original (the change-carrying saves write both).
void Kinds(Xe_Dataset& d) {
    d.AddColumn(u"n", XE_COL_INT, 4, 1);
    d.AddColumn(u"x", XE_COL_DECIMAL, 8, 1);
    d.AddColumn(u"s", XE_COL_STRING, 20, 1);
    d.AddColumn(u"c", XE_COL_CURRENCY, 8, 1);
    d.AddColumn(u"d", XE_COL_DATE, 8, 1);
    d.AddColumn(u"b", XE_COL_BLOB, 8, 1);
    const BYTE bytes[] = {0, 1, 2, 250};
    Xe_Buffer blob;
    blob.Set(bytes, 4);
    for (int i = 0; i < 5; ++i) {
        const int r = d.AppendRow(0);
        d.SetColumnNF(r, u"n", (LONG)(i * 1000 - 7));
        if (i != 1) d.SetColumnNF(r, u"x", i * 0.5 - 1);
        d.SetColumnNF(r, u"s", i == 2 ? Xe_WString(u"") : Xe_WString(u"text, \"quoted\" <&>"));
        Xe_Variant v;
        v.Set(Xe_Currency(i * 100 - 150, 2500));
        if (i != 3) d.SetColumnNF(r, u"c", &v);
        v.Set(Xe_DateTime(2024, 2, i + 1, 10, 30, i));
        d.SetColumnNF(r, u"d", &v);
        v.SetBinary(blob);
        if (i != 4) d.SetColumnNF(r, u"b", &v);
    }
    d.SetUpdate(1);
    d.SetColumn(1, u"s", Xe_WString(u"changed"));
}

void KindsList(Xe_DatasetList& list) {
    Xe_Dataset d(u"kinds");
    Kinds(d);
    list.AddDataset(u"kinds", &d);
}

// The first row laid out as variants among the stored rows and the originals, or
// "" when every one keeps its cells by kind.
std::string LaidOut(Xe_Dataset& d) {
    for (int r = 0; r < d.GetRowCountNF(); ++r)
        if (const Xe_Record* rec = d.GetStoredRecord(r))
            if (rec->IsLaidOutAsVariants()) return "row " + std::to_string(r);
    for (int r = 0; r < d.GetOrgBuffCount(); ++r)
        if (const Xe_Record* rec = d.GetOrgRecord(r))
            if (rec->IsLaidOutAsVariants()) return "original " + std::to_string(r);
    return "";
}

struct Saved {
    std::string csv, xml;
};

Saved SaveBoth(const Xe_VariableList& vars, Xe_DatasetList& list, int mode) {
    Xe_Buffer csv, xml;
    XeCsvStreamSave(vars, list, csv, 65001, nullptr, mode);
    XeXmlStreamSave(vars, list, xml, 65001, nullptr, mode);
    return {xe_xml_stream_test::Bytes(csv), xe_xml_stream_test::Bytes(xml)};
}

Xe_WString Utf8Text(const std::string& bytes) {
    Xe_WString t;
    t.Set(bytes.data(), (int)bytes.size(), 65001);
    return t;
}

TEST(TextStreamCells, ReadersAndWritersKeepRowsByKind) {
    Xe_VariableList vars;
    Xe_DatasetList source;
    KindsList(source);
    const Saved plain = SaveBoth(vars, source, 0);
    const Saved changes = SaveBoth(vars, source, 1);

    const struct {
        const char* reader;
        const std::string& bytes;
        std::function<void(const std::string&, Xe_DatasetList&)> read;
    } readers[] = {
        {"csv", plain.csv,
         [](const std::string& b, Xe_DatasetList& out) {
             Xe_VariableList v;
             Xe_WString id;
             int phase = 0;
             XeCsvStreamLoad(v, out, Utf8Text(b), id, phase);
         }},
        {"xml document", changes.xml,
         [](const std::string& b, Xe_DatasetList& out) {
             Xe_VariableList v;
             Xe_Buffer in;
             in.Set(reinterpret_cast<const BYTE*>(b.data()), (int)b.size());
             unsigned cp = 0;
             XeXmlStreamLoad(v, out, in, cp);
         }},
        {"xml streaming", changes.xml,
         [](const std::string& b, Xe_DatasetList& out) {
             Xe_VariableList v;
             xe_xml_stream_test::StreamRead(Utf8Text(b), v, out);
         }},
        {"xml tree", changes.xml,
         [](const std::string& b, Xe_DatasetList& out) {
             Xe_Dataset d;
             Xe_Buffer in;
             in.Set(reinterpret_cast<const BYTE*>(b.data()), (int)b.size());
             // The tree reader takes the dataset element at the top.
             Xe_XmlDOM doc;
             ASSERT_TRUE(doc.LoadXML(in));
             const Xe_DOMElement* root = xe_xml_stream_test::FindTop(doc, u"root");
             ASSERT_NE(root, nullptr);
             const int at = root->FindChildItem(u"dataset", 0);
             ASSERT_GE(at, 0);
             d.LoadDataXml2(*root->GetChildItem(at), 1, -1);
             out.AddDataset(u"kinds", &d);
         }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.reader);
        Xe_DatasetList loaded;
        r.read(r.bytes, loaded);
        ASSERT_EQ(loaded.Count(), 1);
        Xe_Dataset& d = *loaded.GetSafeItem(0, 0);
        ASSERT_EQ(d.GetRowCountNF(), 5);
        EXPECT_EQ(LaidOut(d), "");
        // Each cell holds its column's kind (the CSV form has no originals).
        const bool csv = std::string(r.reader) == "csv";
        const int n = d.GetColIndex(u"n"), x = d.GetColIndex(u"x"), s = d.GetColIndex(u"s"),
                  c = d.GetColIndex(u"c"), dt = d.GetColIndex(u"d"), b = d.GetColIndex(u"b");
        for (int row = 0; row < d.GetRowCountNF(); ++row) {
            const Xe_Record& rec = *d.GetStoredRecord(row);
            EXPECT_EQ(rec.Code(n), XE_VAR_INTEGER) << row;
            EXPECT_EQ(rec.Integer(n), row * 1000 - 7) << row;
            EXPECT_EQ(rec.Code(x), row == 1 ? XE_VAR_NULL : XE_VAR_DECIMAL) << row;
            // The CSV form writes no amount as 0.
            EXPECT_EQ(rec.Code(c), row == 3 && !csv ? XE_VAR_NULL : XE_VAR_CURRENCY) << row;
            EXPECT_EQ(rec.Code(dt), XE_VAR_DATE) << row;
            EXPECT_EQ(rec.Date(dt), Xe_DateTime(2024, 2, row + 1, 10, 30, row)) << row;
            EXPECT_EQ(rec.Code(b), row == 4 ? XE_VAR_NULL : XE_VAR_BLOB) << row;
        }
        if (!csv) {
            ASSERT_EQ(d.GetOrgBuffCount(), 1);
            EXPECT_EQ(d.GetOrgRecord(0)->Code(s), XE_VAR_STRING);
            // An element without content is an empty text, not null.
            EXPECT_EQ(d.GetStoredRecord(2)->Code(s), XE_VAR_STRING);
        }
        // Written again, by kind, to the same bytes.
        const Saved again = SaveBoth(vars, loaded, csv ? 0 : 1);
        EXPECT_EQ(LaidOut(d), "");
        if (csv) {
            EXPECT_EQ(again.csv, plain.csv);
        } else {
            EXPECT_EQ(again.xml, changes.xml);
            EXPECT_EQ(again.csv, changes.csv);
        }
    }
}

// A cell read by address still sees what the reader stored, and a write through it
// reaches the stream.
TEST(TextStreamCells, CellsLentAfterAReadWriteThrough) {
    Xe_VariableList vars;
    Xe_DatasetList source;
    KindsList(source);
    const Saved plain = SaveBoth(vars, source, 0);
    Xe_DatasetList loaded;
    Xe_WString id;
    int phase = 0;
    XeCsvStreamLoad(vars, loaded, Utf8Text(plain.csv), id, phase);
    ASSERT_EQ(loaded.Count(), 1);
    Xe_Dataset& d = *loaded.GetSafeItem(0, 0);
    Xe_Variant* cell = d.GetStoredRecord(0)->GetSafeItem(d.GetColIndex(u"n"));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->ToInteger(), -7);
    cell->Set((LONG)4242);
    const Saved after = SaveBoth(vars, loaded, 0);
    EXPECT_NE(after.csv.find(",4242,"), std::string::npos) << after.csv;
    EXPECT_NE(after.xml.find("<n>4242</n>"), std::string::npos) << after.xml;
}

// The CSV reader converts amounts and dates without the text's conversion where it
// can; each field must read as setting the text and changing its kind does.
TEST(TextStreamCells, CsvAmountsAndDatesReadAsTheirTextsConvert) {
    const WCHAR* const texts[] = {
        u"0", u"1", u"-1", u"+2", u"-0", u"12", u"123", u"1234", u"12345", u"123456", u"1234567",
        u"20240229", u"20230229", u"20241301", u"20240132", u"00000000", u"00010101", u"99991231",
        u"19000101", u"2024123", u"20241231235959", u"20241231246161", u"202412312359", u"2024123123595",
        u"202412312359599", u"99999999999999999999", u"2024-12-31", u"2024/12/31 10:00", u" 20241231",
        u"20241231 ", u"true", u"TRUE1231", u"-2024", u"+2024", u"1.5", u"-1.25", u"+0.0001", u".5",
        u"5.", u"1e3", u"-1e-2", u"1E+300", u"922337203685477.5807", u"922337203685477.5808",
        u"-922337203685477.5808", u"-922337203685477.5809", u"12.345678", u"1,5", u"abc", u"-",
        u"+", u"  7  ", u"0x1A", u"inf", u"nan", u"\u0661\u0662",
    };
    Xe_WString csv(u"dataset:t\r\nc:");
    csv += Xe_ColList::GetTypeStr(XE_COL_CURRENCY);
    csv += u",d:";
    csv += Xe_ColList::GetTypeStr(XE_COL_DATE);
    csv += u"\r\n";
    for (const WCHAR* t : texts) {
        // Quoted, so that a comma or a blank stays in the field.
        csv += u"\"";
        csv += t;
        csv += u"\",\"";
        csv += t;
        csv += u"\"\r\n";
    }
    csv += u"\r\n";
    Xe_Dataset d;
    ASSERT_GE(d.LoadCSV(csv, 0, 0, 1), 0);
    ASSERT_EQ(d.GetRowCountNF(), (int)(sizeof texts / sizeof *texts));
    EXPECT_EQ(LaidOut(d), "");
    for (int r = 0; r < d.GetRowCountNF(); ++r) {
        const Xe_WString text(texts[r]);
        SCOPED_TRACE(std::string(Xe_AString(text, -1, 65001)));
        const Xe_Record& rec = *d.GetStoredRecord(r);
        Xe_Variant amount(text), date(text);
        amount.ChangeType(XE_VAR_CURRENCY);
        date.ChangeType(XE_VAR_DATE);
        ASSERT_EQ(rec.Code(0), amount.vt);
        EXPECT_EQ(rec.Currency(0).GetAmount(), amount.GetConstCurrency()->GetAmount());
        ASSERT_EQ(rec.Code(1), date.vt);
        EXPECT_EQ(rec.Date(1).GetStoredValue(), date.GetConstDateTime()->GetStoredValue());
    }
}

} // namespace

namespace {

// A cell's text read from a document tree is the cell's own: sharing the node's
// would keep the tree's arena chunk, and so the whole document, for as long as the
// cell lives.
TEST(TextStreamCells, TreeReaderCopiesTextsOutOfTheDocument) {
    Xe_XmlDOM doc;
    ASSERT_TRUE(doc.LoadXML(Xe_WString(u"<dataset><colinfo id=\"s\" type=\"STRING\"/>"
                                       u"<record><s>abc</s></record></dataset>")));
    const Xe_DOMElement* ds = xe_xml_stream_test::FindTop(doc, u"dataset");
    ASSERT_NE(ds, nullptr);
    const int at = ds->FindChildItem(u"record", 0);
    ASSERT_GE(at, 0);
    const Xe_DOMElement* value = ds->GetChildItem(at)->GetChildItem(0);
    ASSERT_NE(value, nullptr);
    Xe_Dataset d;
    ASSERT_EQ(d.LoadDataXml2(*ds, 1, -1), 1);
    const Xe_WString* cell = d.GetStoredRecord(0)->Str(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(*cell, Xe_WString(u"abc"));
    EXPECT_NE((const WCHAR*)*cell, (const WCHAR*)value->GetText());
}

} // namespace
