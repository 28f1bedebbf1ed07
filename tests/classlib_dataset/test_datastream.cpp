// Xe_DataStream recognition and incremental hand-over, the CSV and XML streams, and
// the end-to-end road of all three formats through compression and piecewise
// delivery.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "XeClassLib/Xe_ClassSettings.h"
#include "XeClassLib/Xe_Compress.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "xe_ds_test.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A null pointer from GetPtr gives an empty vector, so buffers can be compared with EXPECT_EQ
// without a check at the call site.
Bytes Of(const Xe_Buffer& b) {
    const BYTE* p = b.GetPtr(0);
    return p ? Bytes(p, p + b.GetLength()) : Bytes();
}

// Stops at the first zero byte, since the length comes from strlen. Inputs that contain zeros are
// therefore written as brace lists in the tests below.
Bytes Of(const char* s) {
    return Bytes(s, s + std::strlen(s));
}

Xe_Buffer Buf(const Bytes& v) {
    return Xe_Buffer(v.data(), (LONG)v.size());
}

// Datasets of several column types, with changes when asked.
void Sample(Xe_DatasetList& list, int rows, bool changes) {
    Xe_Dataset d(u"main");
    d.AddColumn(u"n", XE_COL_INT, 4, 1);
    d.AddColumn(u"x", XE_COL_DECIMAL, 8, 0x21);
    d.AddColumn(u"s", XE_COL_STRING, 20, 1);
    d.AddColumn(u"c", XE_COL_CURRENCY, 8, 1);
    // A constant column has one value for the whole dataset. Dump names it in the heading but
    // prints no value for it, so the tests that care about the 42 ask GetConstColumn.
    d.AddConstColumn(u"k", Xe_Variant((LONG)42));
    for (int i = 0; i < rows; ++i) {
        const int r = d.AppendRow(0);
        d.SetColumn(r, 0, (LONG)(i * 7 - 3));
        d.SetColumn(r, 1, i * 0.25 + 0.5);
        // By row number modulo 5: 0 gives a comma and quotes, 1 a line feed inside the text, the
        // rest a plain two-letter text such as "tc" for row 2. The first two are the ones a CSV
        // reader could mistake for field or row ends.
        const std::u16string s = i % 5 == 0 ? u"with, comma \"q\"" : i % 5 == 1 ? u"line\nfeed" : u"t" + std::u16string(1, (char16_t)(u'a' + i % 26));
        d.SetColumn(r, 2, Xe_WString(s.c_str()));
        Xe_Variant cur;
        cur.SetCurrency((double)i + 0.5);
        d.SetColumn(r, 3, &cur);
    }
    // More than three rows are required because rows 1 and 2 are touched and ordinary rows should
    // remain around them. Tracking is switched on only now, so the rows filled above stay normal.
    // The result holds one updated, one deleted and one inserted row; the inserted one has a
    // single value and nulls elsewhere.
    if (changes && rows > 3) {
        d.SetUpdate(1);
        d.SetColumn(1, 0, (LONG)999);
        d.DeleteRow(2);
        d.SetColumn(d.AppendRow(1), 0, (LONG)5);
    }
    list.AddDataset(u"main", &d);
    Xe_Dataset e(u"second");
    e.AddColumn(u"id", XE_COL_STRING, 10, 1);
    // The middle row holds an empty text, not a null, so a format that mixes up the two shows a
    // difference in a typed Dump.
    for (int i = 0; i < 3; ++i) e.SetColumn(e.AppendRow(0), 0, Xe_WString(i == 1 ? u"" : u"v"));
    list.AddDataset(u"second", &e);
}

// Turns a dataset into text so that two can be compared with one EXPECT_EQ and a failure prints
// readably. UTF-16 is narrowed character by character, which keeps ASCII only; test data compared
// this way should stay within ASCII. With types on, a normal row reads "1:1|x & y|" and an updated
// one starts with "4:".
std::string Dump(const Xe_Dataset& d, bool withTypes) {
    std::string s = "[";
    const std::u16string id = Str(d.m_strId);
    s += std::string(id.begin(), id.end()) + "]";
    for (int k = 0; k < d.GetColCount(); ++k) {
        const std::u16string c = Str(d.GetColID(k));
        s += " " + std::string(c.begin(), c.end());
    }
    for (int i = 0; i < d.GetRowCountNF(); ++i) {
        s += "\n";
        if (withTypes) s += std::to_string(d.GetRowTypeNF(i)) + ":";
        // Rows run over the normal columns, while the heading above runs over all columns,
        // constant ones included. That is why "[D] a b k" is followed by rows of two fields.
        for (int k = 0; k < d.GetNormalCount(); ++k) {
            std::u16string t = Text(d.GetColumnNF(i, k));
            if (!withTypes && t.empty()) t = u"<null>"; // CSV reads an empty text as null
            s += std::string(t.begin(), t.end()) + "|";
        }
    }
    // Deleted rows appear as a count, not with their values, so a typed comparison doesn't notice
    // a changed value in a deleted row.
    if (withTypes) s += "\ndel " + std::to_string(d.GetDelRowCount());
    return s;
}

std::string Dump(const Xe_DatasetList& l, bool withTypes) {
    std::string s;
    for (int i = 0; i < l.Count(); ++i) s += Dump(l[i], withTypes) + "\n";
    return s;
}

// Feeds bytes to a stream in chunks (size 0: random sizes 1..max).
template <class Take> void Feed(Xe_DataStream& ds, const Bytes& b, int size, unsigned seed, Take take) {
    // The generator is seeded by the caller, so a failing random split comes back on the next run.
    // The take callback runs after each chunk and once more after EndRawdata, because ending the
    // input can release text that was held back as unfinished. A failed ASSERT leaves this
    // function only; the calling test goes on.
    std::mt19937 rng(seed);
    size_t pos = 0;
    while (pos < b.size()) {
        // Random sizes run from 1 to 97. Zero must not occur, since AppendRawdata answers an empty
        // chunk with -1 and the ASSERT below would fail.
        size_t n = size > 0 ? (size_t)size : 1 + rng() % 97;
        // Shortens the last chunk to what is left: with 100 bytes and pos at 97, n becomes 3.
        if (n > b.size() - pos) n = b.size() - pos;
        const int r = ds.AppendRawdata(b.data() + pos, (int)n);
        ASSERT_GE(r, 0);
        pos += n;
        take();
    }
    ASSERT_GE(ds.EndRawdata(), 0);
    take();
}

// A reader of the second binary layout that takes everything it is handed.
struct Bin2Reader {
    // State kept between calls of Take, because a dataset's records may be spread over many
    // pieces. While inRows is true, current is the dataset that receives them; otherwise the next
    // bytes are a dataset head, which sets current anew.
    Xe_VariableList vars;
    Xe_DatasetList list;
    int phase = 0;
    bool started = false;
    Xe_Dataset* current = nullptr;
    bool inRows = false;
    int dataCount = 0;
    void Take(Xe_DataStream& ds) {
        if (!ds.IsBinary() || ds.GetDataSize() == 0) return;
        // The piece is copied before CutData removes it from the stream, as the loading below
        // still reads from it.
        const Xe_Buffer piece = ds.m_binData;
        ds.CutData(piece.GetLength());
        int pos = 0;
        // The first piece opens the stream and goes to XeBinStreamLoad2, which reads the variables
        // and whatever datasets came along with them. The phase it reports tells how to go on:
        // XE_PHASE_DATA means the last dataset is still open and the next piece continues its
        // records, anything else that a head comes next.
        if (!started) {
            started = true;
            Xe_WString id;
            dataCount = XeBinStreamLoad2(vars, list, piece, id, phase);
            ASSERT_GE(dataCount, 0);
            current = list.Count() ? list.GetSafeItem(list.Count() - 1, 0) : nullptr;
            inRows = phase == XE_PHASE_DATA;
            return;
        }
        // Later pieces can hold several units, so heads and records are read in turn until the
        // position reaches the end. This relies on the stream handing over complete units: neither
        // branch keeps a partial one for the next call.
        while (pos < piece.GetLength()) {
            if (!inRows) {
                // The index one past the end, together with the second argument 1, asks the list
                // for a new dataset.
                current = list.GetSafeItem(list.Count(), 1);
                pos = current->LoadHead2(piece, pos, 1);
                ASSERT_GT(pos, 0);
                inRows = true;
                continue;
            }
            int count = 0, done = 0;
            pos = current->LoadNext2(piece, pos, count, done);
            ASSERT_GE(pos, 0);
            // The end mark closes the dataset, so what follows in this or the next piece is read
            // as a head.
            if (done) inRows = false;
        }
    }
};

// Builds one packet: 0xFF, a second byte of 0xA0 plus which, the payload length in four bytes with
// the highest first, then the payload. "first" with which 0 becomes FF A0 00 00 00 05 and its five
// letters. The tests use 0 for a plain payload and 1 or 2 for a compressed one.
Bytes Framed(const Bytes& payload, int which) {
    Bytes b = {0xFF, (unsigned char)(0xA0 + which), (unsigned char)(payload.size() >> 24),
               (unsigned char)(payload.size() >> 16), (unsigned char)(payload.size() >> 8),
               (unsigned char)payload.size()};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

enum Wrap { kPlain, kLzss, kZlib, kGzip };

// Plain data returns early, so out stays unused in that case. The third argument of Encode selects
// the method, 1 for kLzss and 2 for kZlib; gzip goes through the other compressor class.
Bytes Wrapped(const Bytes& b, Wrap w) {
    Xe_Buffer in = Buf(b), out;
    Xe_Compress c;
    Xe_Compress2 c2;
    switch (w) {
    case kPlain: return b;
    case kLzss: c.Encode(in, out, 1, -1); break;
    case kZlib: c.Encode(in, out, 2, -1); break;
    case kGzip: c2.EncodeGzip(in, out, -1); break;
    }
    return Of(out);
}

// The kind must be settled by a single append without EndRawdata. The table also covers less
// regular starts: line feeds before the XML declaration, "csv" in lower case without a colon, and
// a UTF-16 byte order mark followed by single-byte text. Its last two rows differ in the fourth
// byte, 0x10 or 0x01, and both count as the second binary layout.
TEST(DataStream, RecognitionByFirstBytes) {
    struct Case {
        Bytes bytes;
        int kind;
    };
    // The literal is split after the byte order mark because C is a hex digit: written in one
    // piece, the escape \xBF would swallow it and no longer fit a char.
    const Bytes csv = Of("\xEF\xBB\xBF" "CSV:utf-8\r\nv=1\r\n");
    const std::vector<Case> cases = {
        {Of("\n\n\n<?xml version=\"1.0\"?><root/>"), XE_STREAM_XML},
        {csv, XE_STREAM_CSV},
        {Of("csv\n"), XE_STREAM_CSV},
        {Of("\xFF\xFE<?xml?>"), XE_STREAM_XML},
        {{0xFE, 0x11, 1, 2, 3}, XE_STREAM_FE11},
        {{0xFF, 0xAC, 0, 0, 0, 0, 1}, XE_STREAM_COMPRESSED},
        {{0xFF, 0xA1, 0, 0, 0, 1, 9}, XE_STREAM_FRAME_A1},
        {{0x00, 0x02, 0xFF, 0x10, 0x0C, 0x1C, 0x04, 0xE4, 0, 0}, XE_STREAM_RAW},
        {{0x00, 0x02, 0xFE, 0x10, 0x0F, 0xA0, 0x00, 0x02, 0x00}, XE_STREAM_BIN2_PART},
        {{0x00, 0x02, 0xFE, 0x01, 0x0F, 0xA0, 0x00, 0x02, 0x00}, XE_STREAM_BIN2_PART},
    };
    for (const Case& c : cases) {
        Xe_DataStream ds;
        ds.AppendRawdata(c.bytes.data(), (int)c.bytes.size());
        // The cases have no names, so the byte count is printed to tell which one failed.
        EXPECT_EQ(ds.m_nKind, c.kind) << c.bytes.size();
    }
    Xe_DataStream ds;
    ds.AppendRawdata(csv.data(), (int)csv.size());
    EXPECT_EQ(Str(ds.m_strText), u"v=1\r\n"); // the first line is not handed on
    // A null pointer or a length of zero is answered with -1, whatever the other argument holds.
    EXPECT_EQ(ds.AppendRawdata(nullptr, 3), -1);
    EXPECT_EQ(ds.AppendRawdata(csv.data(), 0), -1);
    // A first chunk of 9 bytes of the second layout moves nothing on.
    Xe_DataStream nine;
    const Bytes b = {0x00, 0x02, 0xFE, 0x10, 0x0F, 0xA0, 0x00, 0x0B, 0x00};
    // Zero is no error here: the return value is positive when something was handed on, and so far
    // nothing has been. The phase stays at the start accordingly.
    EXPECT_EQ(nine.AppendRawdata(b.data(), 9), 0);
    EXPECT_EQ(nine.GetPhase(), XE_PHASE_START);
}

// Feeds a saved stream one byte at a time and notes the appends that return more than zero. Each
// of those must be the byte that completes a unit, so the number of notes equals the number of
// units: 1 + 2 + 7 + 2 = 12.
TEST(DataStream, SecondLayoutUnitsAsTheyComplete) {
    Xe_DatasetList list;
    Sample(list, 4, false);
    Xe_VariableList vars;
    vars.AddVariable(u"v", Xe_Variant((LONG)1));
    Xe_Buffer out;
    XeBinStreamSave(vars, list, out, 0, 4000, 0);
    const Bytes b = Of(out);
    Xe_DataStream ds;
    std::vector<int> moved;
    for (size_t i = 0; i < b.size(); ++i) {
        const int r = ds.AppendRawdata(&b[i], 1);
        if (r > 0) moved.push_back((int)i);
    }
    // dataCount with the variable block, then 2 heads, 4 + 3 records and 2 end marks.
    EXPECT_EQ(moved.size(), 1u + 2 + 7 + 2);
    EXPECT_EQ(ds.m_nKind, XE_STREAM_BIN2_END);
    // Nothing was cut along the way, so the handed-over pieces have piled up in m_binData and must
    // add up to the input, byte for byte.
    EXPECT_EQ(Of(ds.m_binData), b);
}

// Two packets arrive in one append, the first plain and the second compressed. What comes out is
// the payloads joined together, without their headers and already unpacked.
TEST(DataStream, FramedPacketsAndLimit) {
    const Bytes a = Of("first"), c = Of("second packet");
    Bytes two = Framed(a, 0);
    const Bytes f2 = Framed(Wrapped(c, kLzss), 2);
    two.insert(two.end(), f2.begin(), f2.end());
    Xe_DataStream ds;
    EXPECT_GT(ds.AppendRawdata(two.data(), (int)two.size()), 0);
    ds.EndRawdata();
    EXPECT_EQ(Of(ds.m_binData), Of("firstsecond packet"));

    // The limit is a setting shared by the whole process, so the old value is kept and put back
    // below; otherwise later tests would run with 16. The checks in between are EXPECTs, which
    // don't leave the test, so the restoring line is reached even when one fails.
    const LONG old = Xe_ClassSettings::Get().SetPacketLimit(16);
    Xe_DataStream big;
    const Bytes head = {0xFF, 0xA0, 0x00, 0x00, 0x00, 0x11};
    // The header declares 0x11, that is 17 bytes, one more than the limit of 16. The refusal comes
    // from the header alone, before a single payload byte has arrived.
    EXPECT_EQ(big.AppendRawdata(head.data(), 6), XE_DS_ERR_PACKET);
    EXPECT_EQ(big.AppendRawdata(head.data(), 6), XE_DS_ERR_PACKET); // the stream has ended
    Xe_ClassSettings::Get().SetPacketLimit(old);
    // Taken as a signed 32-bit number, this length would be -1 and slip under a simple upper
    // limit. Here the limit is the restored one, not 16.
    Xe_DataStream huge; // 0xFFFFFFFF declared: refused before anything is gathered
    const Bytes h2 = {0xFF, 0xA0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2};
    EXPECT_EQ(huge.AppendRawdata(h2.data(), 8), XE_DS_ERR_PACKET);
}

TEST(DataStream, BrokenCompressionEndsTheStream) {
    Bytes z = Wrapped(Of("some text that compresses somewhat somewhat somewhat"), kZlib);
    // The first four bytes stay intact so that the data is still recognised as compressed;
    // everything behind them is spoilt.
    for (size_t i = 4; i < z.size(); ++i) z[i] ^= 0x5A;
    Xe_DataStream ds;
    int r = 0;
    // Where the damage shows depends on the data, so the error may come from an append or only
    // from the end of input. Either is accepted, and the append after it must report the same
    // error again.
    for (size_t i = 0; i < z.size() && r >= 0; ++i) r = ds.AppendRawdata(&z[i], 1);
    if (r >= 0) r = ds.EndRawdata();
    EXPECT_EQ(r, XE_DS_ERR_DECOMPRESS);
    EXPECT_EQ(ds.AppendRawdata(z.data(), 1), XE_DS_ERR_DECOMPRESS);
    // A whole compressed stream that does not decode.
    Bytes l = Wrapped(Of("0123456789abcdefghijklmnopqrstuvwxyz"), kLzss);
    // One flipped bit in the fourth byte. The kind is still compressed, and the failure is
    // expected from EndRawdata, once all the data is there.
    l[3] ^= 1;
    Xe_DataStream whole;
    whole.AppendRawdata(l.data(), (int)l.size());
    EXPECT_EQ(whole.m_nKind, XE_STREAM_COMPRESSED);
    EXPECT_EQ(whole.EndRawdata(), XE_DS_ERR_DECOMPRESS);
}

// Checks that text is handed on only up to a point where a reader can stop: a finished tag in XML,
// a finished line in CSV. The rest waits for more input or for the end of input.
TEST(DataStream, TextCutsAtTagsAndLines) {
    Xe_DataStream x;
    const Bytes a = Of("<?xml version=\"1.0\" encoding=\"utf-8\"?><root><a x=\"1"), b = Of("\"/></root>");
    x.AppendRawdata(a.data(), (int)a.size());
    // The tag of a is cut off inside its attribute value, so all of it is held back, not just the
    // value. The second append completes it.
    EXPECT_EQ(Str(x.m_strText), u"<?xml version=\"1.0\" encoding=\"utf-8\"?><root>");
    x.AppendRawdata(b.data(), (int)b.size());
    EXPECT_EQ(Str(x.m_strText), u"<?xml version=\"1.0\" encoding=\"utf-8\"?><root><a x=\"1\"/></root>");
    Xe_DataStream c;
    const Bytes t = Of("CSV:utf-8\r\n\r\ndataset:D\r\na:STRING\r\n\"x\ny\"\r\n\"z");
    c.AppendRawdata(t.data(), (int)t.size());
    // The line feed between x and y lies within quotes and doesn't end the row, so that row is
    // handed on whole. The text from "z on has no closing quote and stays behind.
    EXPECT_EQ(Str(c.m_strText), u"\r\ndataset:D\r\na:STRING\r\n\"x\ny\"\r\n");
    // Takes off the blank line, a CR and an LF. CutData returns the number of characters still
    // there, not the number removed.
    const int left = c.CutData(2);
    EXPECT_EQ(left, c.GetDataSize());
    c.EndRawdata();
    // Ending the input releases the unfinished last row as it is, open quote included.
    EXPECT_EQ(Str(c.m_strText), u"dataset:D\r\na:STRING\r\n\"x\ny\"\r\n\"z");
    // A "dataset" line waits for its head line.
    Xe_DataStream h;
    const Bytes u = Of("CSV:utf-8\n\ndataset:D\n");
    h.AppendRawdata(u.data(), (int)u.size());
    // Only the blank line is handed on, so a reader never gets the dataset name without its
    // columns.
    EXPECT_EQ(Str(h.m_strText), u"\n");
}

TEST(CsvStream, HeadQuotesAndModes) {
    Xe_Dataset d(u"D");
    // Added as b, a, x, u, but the dataset keeps its columns by name, a, b, u, x, which is also
    // their order in the CSV head. An index is therefore not the order of adding, which is why the
    // values below are set by name.
    d.AddColumn(u"b", XE_COL_INT, 4, 1);
    d.AddColumn(u"a", XE_COL_STRING, 10, 0x21);
    Xe_ColInfo x(Xe_WString(u"x"));
    x.m_nType = XE_COL_DECIMAL;
    x.m_nFlags = 0x61;
    x.m_strSumText = u"Total";
    d.AddColumn(&x);
    d.AddColumn(u"u", XE_COL_URL, 0, 1);
    int r = d.AppendRow(0);
    d.SetColumn(r, u"a", Xe_WString(u"say \"hi\"\nbye"));
    d.SetColumn(r, u"b", (LONG)3);
    d.SetColumn(r, u"u", Xe_WString(u"http://h/p?a=1,b=2"));
    r = d.AppendRow(0); // nulls
    Xe_WString head;
    EXPECT_EQ(d.SaveCSVHead(head), 4);
    // A size of 0, as for u, leaves out the parentheses. The flags 0x21 are written as "summ",
    // while 0x61 together with a sum text becomes "text:Total".
    EXPECT_EQ(Str(head), u"dataset:D\r\na:STRING(10):summ,b:INT(4),u:URL,x:DECIMAL:text:Total\r\n");
    Xe_WString rows;
    d.SaveCSVData(rows, 0);
    // Quotes inside a text are escaped with a backslash, not doubled, and the line feed stays as
    // it is. In the second row the nulls of the text and URL columns are written as "" and those
    // of the number columns as nothing.
    EXPECT_EQ(Str(rows), u"\"say \\\"hi\\\"\nbye\",3,\"http://h/p?a=1,b=2\",\r\n\"\",,\"\",\r\n");

    Xe_Buffer out;
    EXPECT_EQ(d.SaveCSV(out, 1, 0, 65001), 2);
    Xe_Dataset back;
    ASSERT_EQ(back.LoadCSV(out, 1), 2);
    EXPECT_EQ(Str(back.m_strId), u"D");
    EXPECT_EQ(Str(back.GetColID(0)), u"a");
    // Column a had 0x21. The low bit has no place in the CSV head, so 0x20 is what comes back.
    EXPECT_EQ(back.GetColInfo(0)->m_nFlags, 0x20);
    EXPECT_EQ(Str(back.GetColInfo(3)->m_strSumText), u"Total");
    EXPECT_EQ(Dump(back, false), Dump(d, false).replace(0, 3, "[D]"));

    // Mode 1: an updated row carries its original's fields; it reads back as one row.
    d.SetUpdate(1);
    d.SetColumn(0, u"b", (LONG)4);
    Xe_WString changed;
    d.SaveCSVData(changed, 1);
    // Cuts at the first CR LF to get the first row. The line feed inside the text has no CR before
    // it, so it doesn't end the search early. The row then holds four current fields followed by
    // the four original ones, with b as 4 and then 3.
    EXPECT_EQ(Str(changed).substr(0, Str(changed).find(u"\r\n")),
              u"\"say \\\"hi\\\"\nbye\",4,\"http://h/p?a=1,b=2\",,\"say \\\"hi\\\"\nbye\",3,\"http://h/p?a=1,b=2\",");
    Xe_Buffer again;
    d.SaveCSV(again, 1, 1, 65001);
    Xe_Dataset back1;
    EXPECT_EQ(back1.LoadCSV(again, 1), 2);
    // The reader takes as many fields as the head has columns, so b is the new 4 and the
    // original's fields are passed over. The row counts as normal: the change itself isn't
    // carried.
    EXPECT_EQ(back1.GetColumnNFNN(0, 1).ToInteger(), 4);
    EXPECT_EQ(back1.GetRowTypeNF(0), XE_ROW_NORMAL);
}

TEST(CsvStream, VariablesDefaultsAndPieces) {
    Xe_VariableList v;
    int atEnd = 0;
    // The 17 is the position behind the variable line: 5 characters for "a=1" with its quotes, 7
    // for "b=x y", 1 for c, two commas and the CR LF. Values are read as strings even when they
    // look like numbers, and a name without an equals sign becomes a null variable.
    EXPECT_EQ(XeCsvVarListLoad(0, v, Xe_WString(u"\"a=1\",\"b=x y\",c\r\ndataset:Q\r\n"), atEnd), 17);
    EXPECT_EQ(v.Count(), 3);
    EXPECT_EQ(Str(v.Var(u"b").ToString()), u"x y");
    EXPECT_EQ(v.Var(u"a").vt, XE_VAR_STRING);
    EXPECT_EQ(v.Var(u"c").vt, XE_VAR_NULL);

    Xe_Dataset d;
    EXPECT_GT(d.LoadCSVHead(Xe_WString(u"p,,q:INT\r\n"), 0), 0);
    // The empty name in the middle becomes Column1 and, in name order, stands before p. So index 1
    // is p, which has no type and gets size 255, and index 2 is q.
    EXPECT_EQ(Str(d.GetColID(0)), u"Column1");
    EXPECT_EQ(d.GetColInfo(1)->m_nSize, 255);
    EXPECT_EQ(d.GetColInfo(2)->m_nType, XE_COL_INT);

    const Xe_WString text(u"\"v=1\"\r\ndataset:A\r\nn:INT,s:STRING\r\n1,\"x\"\r\n2,\"y\"\r\n");
    Xe_VariableList vars;
    Xe_DatasetList list;
    Xe_WString id;
    int phase = 0;
    const int pos = XeCsvStreamLoad(vars, list, text, id, phase);
    EXPECT_EQ(pos, text.GetLength());
    // No blank line has closed dataset A yet, so the phase says that more rows may follow. The
    // piece loaded next adds the row with 3, and its blank line sets end.
    EXPECT_EQ(phase, XE_PHASE_DATA);
    EXPECT_EQ(Str(id), u"A");
    int added = 0, end = 0;
    list.GetSafeItem(u"A", 0)->LoadCSVNext(Xe_WString(u"3,\"z\"\r\n\r\n"), 0, added, end);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(Column0(list[0]), "1,2,3");

    // A first piece that holds nothing after the "CSV:" line has not reached the
    // variables; one with the variable line expects a dataset head next.
    struct {
        const char16_t* piece;
        int phase;
        int variables;
    } pieces[] = {{u"", XE_PHASE_VARLIST, 0},
                  {u"CSV:utf-8\r\n", XE_PHASE_VARLIST, 0},
                  {u"\"v=1\"\r\n", XE_PHASE_HEAD, 1}};
    // vars and list still hold v and A from above, so the expected counts of 0 also prove that a
    // load clears what it is given.
    for (const auto& c : pieces) {
        const Xe_WString t(c.piece);
        phase = 0;
        EXPECT_EQ(XeCsvStreamLoad(vars, list, t, id, phase), t.GetLength());
        EXPECT_EQ(phase, c.phase) << t.GetLength();
        EXPECT_EQ(vars.Count(), c.variables);
        EXPECT_EQ(list.Count(), 0);
    }
}

// Reads a document with a variable, a constant column and normal, updated and deleted rows, writes
// it back and compares the bytes, then reads the result again. Finally the streaming reader gets
// the same document and must reach the same dataset.
TEST(XmlStream, GoldenDocumentRoundTrips) {
    const char* golden =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<root>\n"
        "\t<params>\n"
        "\t\t<param id=\"p\" type=\"INTEGER\">5</param>\n"
        "\t</params>\n"
        "\t<dataset id=\"D\">\n"
        "\t\t<column id=\"k\" type=\"STRING\">kv</column>\n"
        "\t\t<colinfo id=\"a\" size=\"4\" type=\"INT\" summ=\"countnn\"/>\n"
        "\t\t<colinfo id=\"b\" size=\"10\" type=\"STRING\" summ=\"text:Tot\"/>\n"
        "\t\t<record>\n"
        "\t\t\t<a>1</a>\n"
        "\t\t\t<b>x &amp; y</b>\n"
        "\t\t</record>\n"
        "\t\t<record type=\"update\">\n"
        "\t\t\t<a>2</a>\n"
        "\t\t\t<b></b>\n"
        "\t\t\t<org_record>\n"
        "\t\t\t\t<a>3</a>\n"
        "\t\t\t\t<b/>\n"
        "\t\t\t</org_record>\n"
        "\t\t</record>\n"
        "\t\t<record type=\"delete\">\n"
        "\t\t\t<a>4</a>\n"
        "\t\t\t<b>q</b>\n"
        "\t\t</record>\n"
        "\t</dataset>\n"
        "</root>\n";
    Xe_VariableList vars;
    Xe_DatasetList list;
    unsigned cp = 0;
    ASSERT_EQ(XeXmlStreamLoad(vars, list, Buf(Of(golden)), cp), 1);
    EXPECT_EQ(cp, 65001u);
    EXPECT_EQ(vars.Var(u"p").ToInteger(), 5);
    const Xe_Dataset& d = list[0];
    // The summ value "countnn" reads as 0x81, whereas "text:" puts what follows it into the sum
    // text of the next column.
    EXPECT_EQ(d.GetColInfo(0)->m_nFlags, 0x81);
    EXPECT_EQ(Str(d.GetColInfo(1)->m_strSumText), u"Tot");
    EXPECT_EQ(Dump(d, true), "[D] a b k\n1:1|x & y|\n4:2||\ndel 1");
    // The two spellings of an empty element differ for a string column: <b/> in the original
    // record is a null, <b></b> in the current one an empty text.
    EXPECT_EQ(d.GetOrgColumnNF(1, 1)->vt, XE_VAR_NULL);
    EXPECT_EQ(d.GetColumnNF(1, 1)->vt, XE_VAR_STRING);
    Xe_Buffer out;
    ASSERT_GT(XeXmlStreamSave(vars, list, out, 65001, nullptr, 1), 0);
    // The writer's own form: attributes in name order, CR LF, blanks as references.
    const char* written =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<root>\r\n\t<params>\r\n"
        "\t\t<param id=\"p\" type=\"INTEGER\">5</param>\r\n\t</params>\r\n\t<dataset id=\"D\">\r\n"
        "\t\t<column id=\"k\" type=\"STRING\">kv</column>\r\n"
        "\t\t<colinfo id=\"a\" size=\"4\" summ=\"countnn\" type=\"INT\"/>\r\n"
        "\t\t<colinfo id=\"b\" size=\"10\" summ=\"text:Tot\" type=\"STRING\"/>\r\n"
        "\t\t<record>\r\n\t\t\t<a>1</a>\r\n\t\t\t<b>x&#32;&amp;&#32;y</b>\r\n\t\t</record>\r\n"
        "\t\t<record type=\"update\">\r\n\t\t\t<a>2</a>\r\n\t\t\t<b></b>\r\n"
        "\t\t\t<org_record>\r\n\t\t\t\t<a>3</a>\r\n\t\t\t\t<b/>\r\n\t\t\t</org_record>\r\n"
        "\t\t</record>\r\n\t\t<record type=\"delete\">\r\n\t\t\t<a>4</a>\r\n\t\t\t<b>q</b>\r\n"
        "\t\t</record>\r\n\t</dataset>\r\n</root>";
    EXPECT_EQ(std::string(out.GetPtr(0), out.GetPtr(0) + out.GetLength()), std::string(written));
    Xe_VariableList v2;
    Xe_DatasetList l2;
    ASSERT_EQ(XeXmlStreamLoad(v2, l2, out, cp), 1);
    EXPECT_EQ(Dump(l2, true), Dump(list, true));
    // A streaming reader of one dataset given the whole document.
    Xe_Dataset single;
    // Without lists for variables and datasets, the handler fills the one dataset it was given and
    // the params block goes nowhere. The mode must be back at 0 once the document is closed.
    Xe_DataSAXCtxHandler h(&single, nullptr, nullptr);
    Xe_SAXIterator it(&h);
    Xe_WString text;
    text.Set(golden, -1, 65001);
    EXPECT_GT(it.Parse((const WCHAR*)text, text.GetLength()), 0);
    EXPECT_EQ(Dump(single, true), Dump(list[0], true));
    EXPECT_EQ(h.GetMode(), 0);
}

// The unset value of i is a null and is written as an empty element, while the empty text of s is
// an element with start and end tag. Reading back has to keep them apart. The decimal column
// checks that writer and reader use the same language, 1031.
TEST(XmlStream, EmptyValuesAndLcid) {
    Xe_Dataset d(u"E");
    d.AddColumn(u"i", XE_COL_INT, 4, 1);
    d.AddColumn(u"s", XE_COL_STRING, 4, 1);
    d.AddColumn(u"x", XE_COL_DECIMAL, 8, 1);
    const int r = d.AppendRow(0);
    d.SetColumn(r, 1, Xe_WString(u""));
    d.SetColumn(r, 2, 1.5);
    Xe_DOMElement holder;
    ASSERT_GE(d.SaveDataXml2(holder, 0, 0, 1031), 0); // German writes a decimal comma
    const Xe_DOMElement* rec = holder.GetChildItem(0)->GetChildItem(u"record", 0);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->GetChildItem(u"i", 0)->GetKind(), XE_DOM_EMPTY);
    EXPECT_EQ(rec->GetChildItem(u"s", 0)->GetKind(), XE_DOM_ELEMENT);
    EXPECT_EQ(Str(rec->GetChildItem(u"x", 0)->GetText()), u"1,5");
    EXPECT_DOUBLE_EQ(ToDoubleForLang(Xe_WString(u"1,5"), 1031), 1.5);
    Xe_Dataset back;
    // Must be given the language used for saving, since "1,5" is 1.5 only where the comma is the
    // decimal sign.
    back.LoadDataXml2(*holder.GetChildItem(0), 1, 1031);
    EXPECT_EQ(back.GetColumnNF(0, 0)->vt, XE_VAR_NULL);
    EXPECT_EQ(back.GetColumnNF(0, 1)->vt, XE_VAR_STRING);
    EXPECT_DOUBLE_EQ(back.GetColumnNF(0, 2)->ToDouble(), 1.5);
    Xe_WString t(u"<dataset><colinfo id=\"a\" type=\"INT\"/><record type=\"upd\"><a></a></record>"
                 u"<record type=\"x\"/></dataset>");
    Xe_Dataset e;
    // Checks lenient reading: "upd" is enough for an update, an unknown type such as "x" gives a
    // normal row, and a missing size becomes 255. An empty element in an INT column is null,
    // unlike in a string column.
    EXPECT_EQ(e.LoadDataXml(t, 1), 2);
    EXPECT_EQ(e.GetColInfo(0)->m_nSize, 255);
    EXPECT_EQ(e.GetRowTypeNF(0), XE_ROW_UPDATE);
    EXPECT_EQ(e.GetRowTypeNF(1), XE_ROW_NORMAL);
    EXPECT_EQ(e.GetColumnNF(0, 0)->vt, XE_VAR_NULL);
}

// Parses text with the streaming reader in chunks, the way an adapter feeds it.
void Stream(const Xe_WString& text, Xe_VariableList& vars, Xe_DatasetList& list, unsigned seed) {
    // Parse returns how many characters it has used up. The unused rest stays in pending and is
    // put before the next chunk, so a tag cut in two is offered again once it is longer. Seed 0
    // hands over the whole text at once, other seeds give chunks of 1 to 40 characters.
    Xe_DataSAXCtxHandler h(nullptr, &vars, &list);
    Xe_SAXIterator it(&h);
    std::mt19937 rng(seed);
    std::u16string pending;
    const std::u16string all = Str(text);
    size_t pos = 0;
    while (pos < all.size() || !pending.empty()) {
        const size_t n = seed == 0 ? all.size() : 1 + rng() % 40;
        if (pos < all.size()) {
            pending += all.substr(pos, n);
            pos += n;
        }
        int used;
        // One call needn't use up all it could, so parsing repeats until a call uses nothing or
        // reports an error with a negative value.
        do {
            used = it.Parse(pending.c_str(), (int)pending.size());
            if (used > 0) pending.erase(0, (size_t)used);
        } while (used > 0 && !pending.empty());
        // Needed to get out when the input is used up but pending isn't empty: the loop condition
        // alone would then stay true for ever. Errors aren't reported here; they show up as a
        // difference in what was read.
        if (pos >= all.size()) break;
    }
}

// The document reader sets the expected result, and the streaming reader must match it for the
// whole text and for five random splits. The variable a<b makes sure that an escaped character is
// read back properly, also when a chunk ends inside it.
TEST(XmlStream, StreamingReaderAgreesWithTheDocumentReader) {
    Xe_DatasetList list;
    Sample(list, 12, true);
    Xe_VariableList vars;
    vars.AddVariable(u"n", Xe_Variant((LONG)3));
    vars.AddVariable(u"s", Xe_Variant(Xe_WString(u"a<b")));
    Xe_Buffer out;
    ASSERT_GT(XeXmlStreamSave(vars, list, out, 65001, nullptr, 1), 0);
    Xe_VariableList dv;
    Xe_DatasetList dl;
    unsigned cp = 0;
    ASSERT_EQ(XeXmlStreamLoad(dv, dl, out, cp), 2);
    const std::string expect = Dump(dl, true);
    EXPECT_EQ(expect, Dump(list, true));
    Xe_WString text;
    text.Set((const char*)out.GetPtr(0), out.GetLength(), 65001);
    for (unsigned seed : {0u, 1u, 2u, 3u, 4u, 5u}) {
        Xe_VariableList sv;
        Xe_DatasetList sl;
        Stream(text, sv, sl, seed);
        EXPECT_EQ(Dump(sl, true), expect) << seed;
        EXPECT_EQ(sv.Count(), 2);
        EXPECT_EQ(Str(sv.Var(u"s").ToString()), u"a<b");
        // Asked for separately because Dump leaves out the values of constant columns.
        EXPECT_EQ(sl[0].GetConstColumn(u"k")->ToInteger(), 42);
    }
    // The documented differences: the streaming reader follows the document reader.
    const Xe_WString odd(u"<root><dataset id=\"O\"><colinfo id=\"a\" type=\"INT\" summ=\"countnn\"/>"
                         u"<colinfo id=\"m\" type=\"STRING\" MapValue=\"p.q\"/>"
                         u"<record><a></a><m></m></record></dataset></root>");
    Xe_DatasetList sl, ol;
    Xe_VariableList sv, ov;
    Stream(odd, sv, sl, 0);
    Xe_Buffer ob;
    ob.AppendStr((const WCHAR*)odd, odd.GetLength(), 65001);
    XeXmlStreamLoad(ov, ol, ob, cp);
    for (const Xe_DatasetList* l : {&sl, &ol}) {
        const Xe_Dataset& d = (*l)[0];
        EXPECT_EQ(d.GetColInfo(0)->m_nFlags, 0x81);
        EXPECT_EQ(d.GetColInfo(0)->m_nSize, 255);
        EXPECT_EQ(Str(d.GetColInfo(1)->m_strMapValue), u"p.q");
        EXPECT_EQ(d.GetColumnNF(0, 0)->vt, XE_VAR_NULL);
        EXPECT_EQ(d.GetColumnNF(0, 1)->vt, XE_VAR_STRING);
    }
}

TEST(XmlStream, DeletedRowsReadCarryNoFormerPlace) {
    // A stream names no place a deleted row had: both readers leave its original
    // index at -1, so undoing the changes does not bring it back anywhere.
    const Xe_WString doc(u"<root><dataset id=\"D\"><colinfo id=\"a\" size=\"4\" type=\"INT\"/>"
                         u"<record><a>1</a></record>"
                         u"<record type=\"update\"><a>2</a><org_record><a>3</a></org_record></record>"
                         u"<record type=\"delete\"><a>4</a></record>"
                         u"<record type=\"insert\"><a>5</a></record></dataset></root>");
    Xe_Buffer bytes;
    bytes.AppendStr((const WCHAR*)doc, doc.GetLength(), 65001);
    Xe_VariableList dv, sv;
    Xe_DatasetList dl, sl;
    unsigned cp = 0;
    ASSERT_EQ(XeXmlStreamLoad(dv, dl, bytes, cp), 1);
    Stream(doc, sv, sl, 3);
    ASSERT_EQ(sl.Count(), 1);
    for (Xe_DatasetList* l : {&dl, &sl}) {
        Xe_Dataset& d = *l->GetSafeItem(0, 0);
        ASSERT_EQ(d.GetDelRowCount(), 1);
        EXPECT_EQ(Dump(d, true), "[D] a\n1:1|\n4:2|\n2:5|\ndel 1");
        // Written back in every layout and mode, the deleted row is what it was.
        for (int mode : {0, 1, 2}) {
            Xe_DatasetList one;
            one.AddDataset(u"D", &d);
            Xe_VariableList none;
            const char* expect[] = {"[D] a\n1:1|\n1:2|\n1:5|\ndel 0", "[D] a\n1:1|\n4:2|\n2:5|\ndel 1",
                                    "[D] a\n4:2|\n2:5|\ndel 1"};
            for (int version : {3100, 4000}) {
                Xe_Buffer bin;
                ASSERT_GT(XeBinStreamSave(none, one, bin, 65001, version, mode), 0);
                Xe_VariableList bv;
                Xe_DatasetList bl;
                // Only a lower bound, because the number returned isn't the dataset count in both
                // layouts: the end-to-end test gets 3 for two datasets from the second one.
                ASSERT_GE(XeBinStreamLoad(bv, bl, bin, 0), 1);
                EXPECT_EQ(Dump(bl[0], true), expect[mode]) << mode << " " << version;
            }
            Xe_Buffer xml;
            ASSERT_GT(XeXmlStreamSave(none, one, xml, 65001, nullptr, mode), 0);
            Xe_VariableList xv;
            Xe_DatasetList xl;
            ASSERT_EQ(XeXmlStreamLoad(xv, xl, xml, cp), 1);
            EXPECT_EQ(Dump(xl[0], true), expect[mode]) << mode;
        }
        // Undoing: the updated row takes its original, the inserted row goes, and
        // the deleted one has no place to go back to.
        d.Reset();
        EXPECT_EQ(d.GetDelRowCount(), 0);
        EXPECT_EQ(Dump(d, true), "[D] a\n1:1|\n1:3|\ndel 0");
    }
}

// Saves one set of data in the three formats, wraps each in several ways and feeds it byte by byte
// and in random chunks. The readers take what they can after each chunk, and the result must equal
// a Dump made directly from the source.
TEST(EndToEnd, AllFormatsThroughCompressionAndPieces) {
    Xe_DatasetList list;
    Sample(list, 40, true);
    Xe_VariableList vars;
    vars.AddVariable(u"user", Xe_Variant(Xe_WString(u"kim")));
    const std::string changed = Dump(list, true);

    Xe_Buffer bin;
    ASSERT_GT(XeBinStreamSave(vars, list, bin, 0, 4000, 1), 0);
    for (const Wrap w : {kPlain, kLzss, kZlib, kGzip}) {
        for (const int chunk : {1, 0}) {
            SCOPED_TRACE("binary wrap " + std::to_string(w) + " chunk " + std::to_string(chunk));
            const Bytes b = w == kLzss ? Framed(Wrapped(Of(bin), kLzss), 1) : Wrapped(Of(bin), w);
            Xe_DataStream ds;
            Bin2Reader reader;
            // For the framed packet nothing is taken during feeding, so the unpacked payload
            // gathers in m_binData and can be loaded in one go below. In the other cases the
            // reader empties the stream as it goes.
            Feed(ds, b, chunk, 7u + (unsigned)w, [&] {
                if (w != kLzss) reader.Take(ds);
            });
            if (w == kLzss) {
                // A framed packet: its payload is a whole stream.
                Xe_VariableList v2;
                Xe_DatasetList l2;
                ASSERT_EQ(XeBinStreamLoad(v2, l2, ds.m_binData, 0), 3); // dataCount of the second layout
                EXPECT_EQ(Dump(l2, true), changed);
                continue;
            }
            // The kind is that of the unpacked content, not of the compression around it.
            EXPECT_EQ(ds.m_nKind, XE_STREAM_BIN2_END);
            EXPECT_EQ(Dump(reader.list, true), changed);
            EXPECT_EQ(Str(reader.vars.Var(u"user").ToString()), u"kim");
        }
    }

    Xe_Buffer xml;
    ASSERT_GT(XeXmlStreamSave(vars, list, xml, 65001, nullptr, 1), 0);
    Xe_Buffer csv;
    ASSERT_GT(XeCsvStreamSave(vars, list, csv, 65001, nullptr, 0), 0);
    Xe_DatasetList plain;
    Sample(plain, 40, false);
    Xe_DatasetList asCsv; // CSV carries no changes: the rows of mode 0
    for (int i = 0; i < list.Count(); ++i) {
        Xe_Dataset d;
        d.Copy(&list[i]);
        asCsv.AddDataset(d.m_strId, &d);
    }
    std::string csvExpect = Dump(asCsv, false);
    // Removes the two characters " k" from the first heading and keeps the line end. If the
    // constant column were missing from Sample, find would return npos and replace would throw.
    csvExpect.replace(csvExpect.find(" k\n"), 2, ""); // CSV has no place for constant columns
    for (const Wrap w : {kPlain, kZlib, kGzip}) {
        for (const int chunk : {1, 0}) {
            SCOPED_TRACE("text wrap " + std::to_string(w) + " chunk " + std::to_string(chunk));
            {
                Xe_DataStream ds;
                Xe_VariableList sv;
                Xe_DatasetList sl;
                Xe_DataSAXCtxHandler h(nullptr, &sv, &sl);
                Xe_SAXIterator it(&h);
                // Here the stream itself keeps the unused rest: only what Parse has used is cut,
                // and the remainder is offered again with the next chunk.
                Feed(ds, Wrapped(Of(xml), w), chunk, 3, [&] {
                    int used;
                    do {
                        used = ds.GetDataSize() > 0 ? it.Parse((const WCHAR*)ds.m_strText, ds.GetDataSize()) : 0;
                        if (used > 0) ds.CutData(used);
                    } while (used > 0 && ds.GetDataSize() > 0);
                });
                EXPECT_EQ(ds.m_nKind, XE_STREAM_XML);
                EXPECT_EQ(Dump(sl, true), changed);
            }
            {
                Xe_DataStream ds;
                Xe_VariableList cv;
                Xe_DatasetList cl;
                bool started = false;
                Xe_WString id;
                int phase = 0;
                Feed(ds, Wrapped(Of(csv), w), chunk, 5, [&] {
                  // Repeats as long as a turn has shortened the text. The start value -1 equals no
                  // size, so a first turn takes place whenever there is data.
                  for (int before = -1; ds.GetDataSize() > 0 && ds.GetDataSize() != before;) {
                    before = ds.GetDataSize();
                    // XeCsvStreamLoad reads the variable line at the start and later every further
                    // dataset head, with phase carried from call to call. It clears the lists it
                    // fills, so it gets fresh ones and the datasets are gathered in cl; the
                    // variables count only from the first call.
                    if (!started || phase == XE_PHASE_HEAD) {
                        Xe_VariableList v;
                        Xe_DatasetList l;
                        const int used = XeCsvStreamLoad(v, l, ds.m_strText, id, phase);
                        ASSERT_GE(used, 0);
                        if (!started) cv = v;
                        started = true;
                        for (int i = 0; i < l.Count(); ++i) cl.AddDataset(l[i].m_strId, &l[i]);
                        ds.CutData(used);
                        continue;
                    }
                    if (phase == XE_PHASE_DATA) {
                        int added = 0, end = 0;
                        // The id set by the last load names the dataset that these rows belong to.
                        // A blank line sets end, and the next turn then expects a head.
                        const int used = cl.GetSafeItem(id, 0)->LoadCSVNext(ds.m_strText, 0, added, end);
                        ds.CutData(used);
                        if (end) phase = XE_PHASE_HEAD;
                    }
                  }
                });
                EXPECT_EQ(ds.m_nKind, XE_STREAM_CSV);
                EXPECT_EQ(Dump(cl, false), csvExpect);
                EXPECT_EQ(Str(cv.Var(u"user").ToString()), u"kim");
            }
        }
    }
}

} // namespace
