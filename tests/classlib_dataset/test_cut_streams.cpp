// Answers that stop where a network read or a file block ends, in every stream format
// and through compression, taken the way an adapter takes them: the bytes given to a
// data stream, the input ended, and whatever the stream hands on read by the reader of
// its kind. Each read either fails or gives the first rows of the whole answer, cell
// for cell; a row is never made up from bytes of two rows. The binary readers take
// whole records only. The text readers take each row as it starts (a CSV line left
// at the end of the input, a "record" element as it opens), so the row the cut went
// through may stand as far as it came, and the reader then says the answer is not
// over: the CSV phase stays in the rows, the streaming XML reader inside the dataset.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "XeClassLib/Xe_Compress.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "xe_ds_test.h"
#include "xe_xml_stream_test.h"

namespace {

constexpr int kRows = 1200;
constexpr int kColumns = 5;

void Answer(Xe_DatasetList& list, Xe_VariableList& vars) {
    Xe_Dataset d(u"output");
    FillCutAnswer(d, kRows);
    list.AddDataset(u"output", &d);
    vars.AddStr(u"ErrorCode", u"0");
}

enum Wrap { kPlain, kZlib, kGzip };

Xe_Buffer Wrapped(const Xe_Buffer& in, Wrap w) {
    Xe_Buffer out;
    if (w == kPlain) return in;
    if (w == kZlib) {
        Xe_Compress c;
        c.Encode(in, out, 2, -1);
    } else {
        Xe_Compress2 c;
        c.EncodeGzip(in, out, -1);
    }
    return out;
}

struct Read {
    int result = -1;         // negative: the stream or the reader failed
    bool unfinished = false; // the reader says its last dataset goes on
};

// What a data stream hands on from the bytes, read by its kind's reader.
Read ReadThroughStream(const Xe_Buffer& bytes, Xe_DatasetList& out) {
    Xe_DataStream ds;
    Read r;
    const int length = bytes.GetLength();
    if (ds.AppendRawdata(bytes.GetPtr(0), length) < 0 || ds.EndRawdata() < 0) {
        // A failure ends the stream; what it handed on before still reads as it is.
        if (ds.GetDataSize() == 0) return r;
    }
    Xe_VariableList v;
    Xe_WString id;
    int phase = 0;
    switch (ds.m_nKind) {
    case XE_STREAM_CSV:
        r.result = XeCsvStreamLoad(v, out, ds.m_strText, id, phase);
        r.unfinished = phase == XE_PHASE_DATA;
        break;
    case XE_STREAM_XML:
        r.unfinished = xe_xml_stream_test::StreamRead(ds.m_strText, v, out) != 0;
        r.result = out.Count();
        break;
    case XE_STREAM_BIN2_PART:
    case XE_STREAM_BIN2_END: r.result = XeBinStreamLoad2(v, out, ds.m_binData, id, phase); break;
    default: r.result = ds.GetDataSize() > 0 ? XeBinStreamLoad(v, out, ds.m_binData, 0) : -1; break;
    }
    return r;
}

struct Format {
    const char* name;
    std::function<void(const Xe_VariableList&, Xe_DatasetList&, Xe_Buffer&)> save;
    bool text;     // rows are taken as they start (see above)
    bool document; // also read by the document reader, which takes the whole bytes
};

// The rows of got are the first rows of all, cell for cell; with asStarted the last
// one may stand as far as the cut let it come.
void ExpectLeadingRows(const Xe_Dataset& all, const Xe_Dataset& got, bool asStarted) {
    ASSERT_LE(got.GetRowCountNF(), all.GetRowCountNF());
    ASSERT_EQ(got.GetColCount(), all.GetColCount());
    const int exact = asStarted && got.GetRowCountNF() > 0 ? got.GetRowCountNF() - 1 : got.GetRowCountNF();
    for (int r = 0; r < exact; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const Xe_Variant* a = all.GetColumnNF(r, c);
            const Xe_Variant* b = got.GetColumnNF(r, c);
            ASSERT_EQ(Text(a), Text(b)) << "row " << r << " column " << c;
            ASSERT_EQ(a ? a->vt : -1, b ? b->vt : -1) << "row " << r << " column " << c;
        }
}

bool SameRow(const Xe_Dataset& a, const Xe_Dataset& b, int r) {
    for (int c = 0; c < kColumns; ++c)
        if (Text(a.GetColumnNF(r, c)) != Text(b.GetColumnNF(r, c))) return false;
    return true;
}

TEST(CutStreams, EveryFormatAndWrapReadsLeadingRowsOrFails) {
    Xe_DatasetList list(0);
    Xe_VariableList vars;
    Answer(list, vars);
    const Format formats[] = {
        {"binary",
         [](const Xe_VariableList& v, Xe_DatasetList& l, Xe_Buffer& out) { XeBinStreamSave(v, l, out, 65001, 4000, 0); },
         false, false},
        {"csv",
         [](const Xe_VariableList& v, Xe_DatasetList& l, Xe_Buffer& out) {
             XeCsvStreamSave(v, l, out, 65001, nullptr, 0);
         },
         true, false},
        {"xml",
         [](const Xe_VariableList& v, Xe_DatasetList& l, Xe_Buffer& out) {
             XeXmlStreamSave(v, l, out, 65001, nullptr, 0);
         },
         true, true},
    };
    for (const Format& f : formats) {
        Xe_Buffer whole;
        f.save(vars, list, whole);
        for (const Wrap w : {kPlain, kZlib, kGzip}) {
            const Xe_Buffer wire = Wrapped(whole, w);
            Xe_DatasetList full;
            const Read whole = ReadThroughStream(wire, full);
            ASSERT_GT(whole.result, 0) << f.name << " wrap " << w;
            ASSERT_FALSE(whole.unfinished) << f.name << " wrap " << w;
            ASSERT_EQ(kRows, full[0].GetRowCountNF()) << f.name << " wrap " << w;
            int partial = 0;
            for (int block = 4096; block < wire.GetLength(); block += 4096) {
                for (const int cut : {block - 1, block}) {
                    SCOPED_TRACE(::testing::Message() << f.name << " wrap " << w << " cut " << cut);
                    const Xe_Buffer bytes(wire.GetPtr(0), cut);
                    Xe_DatasetList got;
                    const Read read = ReadThroughStream(bytes, got);
                    if (read.result >= 0 && got.Count() > 0) {
                        const Xe_Dataset& rows = got[0];
                        ASSERT_LT(rows.GetRowCountNF(), kRows);
                        if (rows.GetRowCountNF() > 0) ++partial;
                        ExpectLeadingRows(full[0], rows, f.text);
                        // A row the cut went through is only ever the last of an
                        // answer its reader calls unfinished.
                        const int last = rows.GetRowCountNF() - 1;
                        if (last >= 0 && !SameRow(full[0], rows, last)) {
                            EXPECT_TRUE(read.unfinished) << "row " << last;
                        }
                    }
                    if (!f.document || w != kPlain) continue;
                    Xe_VariableList v;
                    Xe_DatasetList doc;
                    unsigned cp = 0;
                    if (XeXmlStreamLoad(v, doc, bytes, cp) < 0 || doc.Count() == 0) continue;
                    ExpectLeadingRows(full[0], doc[0], true);
                }
            }
            // The cuts reached the rows: the plain streams give partial answers.
            if (w == kPlain) {
                EXPECT_GT(partial, 0) << f.name;
            }
        }
    }
}

} // namespace
