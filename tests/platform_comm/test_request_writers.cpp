// Request bodies of transactions in the binary and XML stream formats.
#include <gtest/gtest.h>

#include "XeClassLib/Xe_DataStream.h"
#include "XePlatformLib/Xe_DatasetComp.h"

namespace {

// Copies by length, so the zero bytes of the binary format survive and two buffers can be compared
// whole.
std::string Bytes(const Xe_Buffer& b) {
    return b.IsEmpty() ? std::string() : std::string(static_cast<const char*>(b), static_cast<size_t>(b.GetLength()));
}

// Column a counts from 1, and column b holds the characters XML has to escape, so a writer that
// forgets to escape them shows up.
void Fill(Xe_Dataset& d, int rows) {
    d.AddColumn(u"a", XE_COL_INT, 4, 1);
    d.AddColumn(u"b", XE_COL_STRING, 10, 1);
    for (int i = 0; i < rows; ++i) {
        const int r = d.AppendRow(0);
        d.SetColumn(r, 0, (LONG)(i + 1));
        d.SetColumn(r, 1, Xe_WString(u"x<&>"));
    }
}

// One request with two variables and two datasets: d1 with three untouched rows, and d2, which
// loses the first of its two rows after SetUpdate(1), so the writers meet a changed dataset too.
// The modes stay empty; each test adds one per dataset, in list order.
struct Body {
    Xe_VariableList vars;
    Xe_Dataset d1, d2;
    Xe_DatasetList list;
    Xe_IntList modes;
    Body() : list(0) {
        vars.AddVariable(u"Cmd", Xe_Variant(Xe_WString(u"save")));
        vars.AddVariable(u"N", Xe_Variant((LONG)7));
        Fill(d1, 3);
        Fill(d2, 2);
        d2.SetUpdate(1);
        d2.DeleteRow(0);
        list.AddDataset(u"in1", &d1);
        list.AddDataset(u"in2", &d2);
    }
};

} // namespace

TEST(RequestWriters, BinaryWithoutDatasetsIsTheCountOneAndTheVariables) {
    for (int version : {3000, 4000}) {
        Xe_VariableList vars;
        vars.AddVariable(u"Cmd", Xe_Variant(Xe_WString(u"q")));
        Xe_DatasetList none;
        Xe_IntList modes;
        Xe_Buffer out, expect;
        const int n = Xe_DatasetCompList::XeBinDatasetListSave(vars, none, modes, out, 65001, version);
        // A two-byte count, high byte first, of the parts that follow: the variables alone make 1,
        // and two datasets more make 3. The length is given because the leading zero would end a C
        // string.
        expect.Append(reinterpret_cast<const BYTE*>("\0\1"), 2);
        // From version 4000 on the parts are written by Save2 instead of Save.
        if (version < 4000)
            vars.Save(expect, 65001, version);
        else
            vars.Save2(expect, 65001, version);
        EXPECT_EQ(expect.GetLength(), n);
        EXPECT_EQ(Bytes(expect), Bytes(out)) << version;
    }
}

TEST(RequestWriters, BinaryKeepsEachDatasetsModeAndReadsBack) {
    for (int version : {3000, 4000}) {
        Body b;
        for (int mode : {0, 2}) {
            b.modes.Clear();
            b.modes.Add(mode);
            b.modes.Add(mode);
            Xe_Buffer out, stream;
            ASSERT_GT(Xe_DatasetCompList::XeBinDatasetListSave(b.vars, b.list, b.modes, out, 65001, version), 0);
            // XeBinStreamSave takes a single mode for all datasets, so it can serve as the
            // reference only while both entries are equal.
            if (version < 4000) {
                XeBinStreamSave(b.vars, b.list, stream, 65001, version, mode);
                EXPECT_EQ(Bytes(stream), Bytes(out)) << version << " " << mode;
            }
        }
        // Modes differ per dataset: each part is that dataset's own save.
        b.modes.Clear();
        // Mode 0 belongs to d1 and mode 2 to d2; a writer using one mode for both would fail the
        // comparison below.
        b.modes.Add(0);
        b.modes.Add(2);
        Xe_Buffer out, expect;
        Xe_DatasetCompList::XeBinDatasetListSave(b.vars, b.list, b.modes, out, 65001, version);
        expect.Append(reinterpret_cast<const BYTE*>("\0\3"), 2);
        if (version < 4000) {
            b.vars.Save(expect, 65001, version);
            b.list.GetItem(0)->Save(expect, 0, 65001, version);
            b.list.GetItem(1)->Save(expect, 2, 65001, version);
        } else {
            b.vars.Save2(expect, 65001, version);
            // Unlike Save, this call takes no code page.
            b.list.GetItem(0)->Save2(expect, 0, version);
            b.list.GetItem(1)->Save2(expect, 2, version);
        }
        EXPECT_EQ(Bytes(expect), Bytes(out));
        if (version < 4000) {
            Xe_VariableList vars;
            Xe_DatasetList back;
            ASSERT_GE(XeBinStreamLoad(vars, back, out, 65001), 0);
            EXPECT_EQ(2, vars.Count());
            ASSERT_EQ(2, back.Count());
            // The three rows of d1, which was saved whole with mode 0.
            EXPECT_EQ(3, back.GetItem(0)->GetRowCount());
        }
    }
}

// With equal modes the output must match XeXmlStreamSave byte for byte, and the result is the
// length written.
TEST(RequestWriters, XmlEqualsTheDocumentWriterAndSkipsEmptyEntries) {
    Body b;
    b.modes.Add(0);
    b.modes.Add(0);
    Xe_Buffer out, stream;
    const int n = Xe_DatasetCompList::XeXmlDatasetListSave(b.vars, b.list, b.modes, out, 65001, nullptr);
    ASSERT_GT(n, 0);
    EXPECT_EQ(out.GetLength(), n);
    XeXmlStreamSave(b.vars, b.list, stream, 65001, nullptr, 0);
    EXPECT_EQ(Bytes(stream), Bytes(out));
    // Position 0 means the text starts with the declaration. With no encoding name passed, "utf-8"
    // follows from code page 65001.
    EXPECT_EQ(0u, Bytes(out).find("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    EXPECT_NE(std::string::npos, Bytes(out).find("x&lt;&amp;&gt;"));

    Xe_Buffer named;
    // A name that is passed goes into the declaration as given.
    Xe_DatasetCompList::XeXmlDatasetListSave(b.vars, b.list, b.modes, named, 949, u"euc-kr");
    EXPECT_EQ(0u, Bytes(named).find("<?xml version=\"1.0\" encoding=\"euc-kr\"?>"));

    // Without variables the "params" element still stands first.
    Xe_VariableList none;
    Xe_DatasetList empty;
    Xe_Buffer bare;
    // The modes still hold two entries here although there is no dataset, and the save succeeds
    // all the same.
    ASSERT_GT(Xe_DatasetCompList::XeXmlDatasetListSave(none, empty, b.modes, bare, 65001, nullptr), 0);
    EXPECT_NE(std::string::npos, Bytes(bare).find("<params"));

    Xe_VariableList vars;
    Xe_DatasetList back;
    unsigned cp = 0;
    ASSERT_GE(XeXmlStreamLoad(vars, back, out, cp), 0);
    EXPECT_EQ(2, vars.Count());
    ASSERT_EQ(2, back.Count());
    EXPECT_EQ(3, back.GetItem(0)->GetRowCount());
}
