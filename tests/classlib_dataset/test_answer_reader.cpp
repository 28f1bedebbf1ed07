// The reader of answers in parts: an answer cut into parts of every size, read the way
// an adapter and a receiver share it (the first part whole, every later one by Read),
// gives the datasets and variables the whole-stream reader gives; broken answers end in
// the failure that names them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "XeClassLib/Xe_AnswerReader.h"
#include "XeClassLib/Xe_DataStream.h"
#include "xe_ds_test.h"

namespace {

// Takes every dataset into the received list and logs what the reader told it.
class Collect : public Xe_AnswerReader::Receiver {
public:
    Collect(Xe_AnswerInfo& info, Xe_DatasetList& received, Xe_VariableList& variables,
            Xe_Buffer& answer)
        : m_info(info), m_received(received), m_variables(variables), m_answer(answer) {}

    void OnWhole() override { whole = true; }
    int OnVariables(Xe_VariableList& vars, bool ended, bool atDataset) override {
        m_variables.Append(&vars);
        return ended || atDataset ? XE_PHASE_HEAD : XE_PHASE_VARLIST;
    }
    void OnHead(Xe_Dataset& received) override { log += "head:" + Utf8(received.m_strId) + ";"; }
    Xe_Dataset* RowTarget(const Xe_WString&, Xe_Dataset* received, Xe_Dataset*&) override {
        return received;
    }
    void OnRows(const Xe_WString& name, bool complete) override {
        if (complete) log += "rows:" + Utf8(name) + ";";
    }
    void OnOver() override { log += "over;"; }
    void OnEnd() override { log += "end;"; }
    void OnFailure(Xe_AnswerReader::Failure what, const Xe_WString& name) override {
        log += "failure:" + std::to_string((int)what) + ":" + Utf8(name) + ";";
    }

    static std::string Utf8(const Xe_WString& s) {
        std::string out;
        for (int i = 0; i < s.GetLength(); ++i) out += (char)s.GetAt(i);
        return out;
    }

    std::string log;
    bool whole = false;

private:
    Xe_AnswerInfo& m_info;
    Xe_DatasetList& m_received;
    Xe_VariableList& m_variables;
    Xe_Buffer& m_answer;
};

void AppendText(Xe_Buffer& to, const Xe_WString& text, int from = 0) {
    const int n = text.GetLength() - from;
    if (n > 0)
        to.Append(reinterpret_cast<const BYTE*>((const WCHAR*)text + from), (LONG)(n * sizeof(WCHAR)));
}

// What a delivery of an answer ends with.
struct Outcome {
    Xe_DatasetList datasets{0};
    Xe_VariableList variables;
    std::string log;
    int phase = 0;
};

// An answer arriving in raw chunks of `chunk` bytes: the receive buffer hands on its
// units; the first is read whole as the adapter reads it (a text's unread rest goes on
// in front of the next part), every later one by the reader, as the receivers do.
void Deliver(const Xe_Buffer& raw, int chunk, Outcome& out) {
    Xe_DataStream stream;
    Xe_AnswerInfo info(1);
    Xe_Buffer answer;
    Collect collect(info, out.datasets, out.variables, answer);
    bool first = true;
    for (int at = 0; at < raw.GetLength(); at += chunk) {
        const int n = std::min(chunk, (int)raw.GetLength() - at);
        stream.AppendRawdata(raw.GetPtr(at), n);
        const bool last = at + n >= raw.GetLength();
        if (last) stream.EndRawdata();
        const bool text = stream.m_nKind == XE_STREAM_CSV;
        if (text ? stream.m_strText.GetLength() == 0 && !last : stream.GetDataSize() == 0 && !last)
            continue;
        const int kind = text ? XE_ANSWER_CSV : XE_ANSWER_BINARY;
        if (first) {
            // The adapter: whatever the variables are, the first unit is read whole;
            // one that stops in its variables is read whole again with the next.
            Xe_WString name;
            int phase = 0;
            const int loaded = Xe_AnswerReader::ReadWhole(kind, stream.m_binData, stream.m_strText,
                                                          out.variables, out.datasets, name, phase);
            if (phase == XE_PHASE_START && !last) continue;
            Xe_AnswerReader::Record(info, kind, phase, name);
            if (text && loaded > 0) AppendText(answer, stream.m_strText, loaded);
            stream.CutData(text ? stream.m_strText.GetLength() : stream.GetDataSize());
            first = false;
            if (!last) continue;
        } else if (text) {
            AppendText(answer, stream.m_strText);
            stream.CutData(stream.m_strText.GetLength());
        } else {
            answer.Append(stream.m_binData, stream.m_binData.GetLength());
            stream.CutData(stream.GetDataSize());
        }
        Xe_AnswerReader reader(info, out.datasets, answer, last);
        reader.Read(collect);
        ASSERT_FALSE(collect.whole) << "a later part asked to be read whole";
    }
    out.log = collect.log;
    out.phase = info.m_nPhase;
}

// A text answer whose later parts are cut anywhere, a line or a "dataset" line broken
// off at the end of a part: the first `first` characters (whole lines, as the receive
// buffer hands them on) are read whole, the rest goes to the reader `cut` characters at
// a time.
void DeliverText(const Xe_WString& text, int first, int cut, Outcome& out) {
    Xe_AnswerInfo info(1);
    Xe_Buffer answer;
    Collect collect(info, out.datasets, out.variables, answer);
    const int n = text.GetLength();
    int at = first < n ? first : n;
    Xe_WString name;
    int phase = 0;
    const Xe_WString head((const WCHAR*)text, at);
    const int loaded = Xe_AnswerReader::ReadWhole(XE_ANSWER_CSV, Xe_Buffer(), head, out.variables,
                                                  out.datasets, name, phase);
    Xe_AnswerReader::Record(info, XE_ANSWER_CSV, phase, name);
    AppendText(answer, head, loaded > 0 ? loaded : 0);
    while (at < n) {
        const int part = cut < n - at ? cut : n - at;
        AppendText(answer, Xe_WString((const WCHAR*)text + at, part));
        at += part;
        Xe_AnswerReader reader(info, out.datasets, answer, at >= n);
        reader.Read(collect);
        ASSERT_FALSE(collect.whole);
    }
    out.log = collect.log;
    out.phase = info.m_nPhase;
}

// Two datasets and two variables, written as the server writes them.
Xe_Buffer Answer(bool csv) {
    Xe_Dataset a(u"A"), b(u"B");
    FillAB(a, 40);
    FillAB(b, 7);
    Xe_DatasetList list(0);
    list.AddDataset(u"A", &a);
    list.AddDataset(u"B", &b);
    Xe_VariableList vars;
    vars.AddStr(u"ErrorCode", u"0");
    vars.AddStr(u"ErrorMsg", u"fine");
    Xe_Buffer out;
    if (csv)
        XeCsvStreamSave(vars, list, out, 65001, nullptr, 0);
    else
        XeBinStreamSave(vars, list, out, 65001, 4000);
    return out;
}

std::string Cells(Xe_DatasetList& list, const char16_t* id) {
    Xe_Dataset* d = list.GetSafeItem(id, 0);
    if (!d) return "<none>";
    std::string s;
    for (int r = 0; r < d->GetRowCountNF(); ++r)
        s += std::to_string(d->GetColumnNF(r, 0)->ToInteger()) + Collect::Utf8(d->GetColumnNF(r, 1)->ToString()) + " ";
    return s;
}

TEST(AnswerReader, AnAnswerInPartsOfEverySizeReadsAsTheWholeStream) {
    for (const bool csv : {false, true}) {
        const Xe_Buffer raw = Answer(csv);
        Xe_VariableList wholeVars;
        Xe_DatasetList whole(0);
        Xe_WString id;
        int phase = 0;
        if (csv) {
            Xe_DataStream stream;
            stream.AppendRawdata(raw, raw.GetLength());
            stream.EndRawdata();
            XeCsvStreamLoad(wholeVars, whole, stream.m_strText, id, phase);
        } else {
            XeBinStreamLoad2(wholeVars, whole, raw, id, phase);
        }
        // (A whole text that ends with its last dataset leaves the loader before a head.)
        ASSERT_EQ(csv ? XE_PHASE_HEAD : XE_PHASE_END, phase);
        for (int chunk = 1; chunk <= raw.GetLength(); chunk += chunk < 40 ? 1 : 37) {
            SCOPED_TRACE((csv ? "csv, chunk " : "binary, chunk ") + std::to_string(chunk));
            Outcome out;
            Deliver(raw, chunk, out);
            EXPECT_EQ(XE_PHASE_END, out.phase) << out.log;
            EXPECT_EQ(Cells(whole, u"A"), Cells(out.datasets, u"A"));
            EXPECT_EQ(Cells(whole, u"B"), Cells(out.datasets, u"B"));
            EXPECT_EQ(std::string::npos, out.log.find("failure")) << out.log;
            // Each dataset the reader met in a later part is told complete once.
            for (const char* name : {"A", "B"}) {
                const std::string heads = std::string("head:") + name + ";";
                const std::string rows = std::string("rows:") + name + ";";
                const size_t head = out.log.find(heads);
                if (head != std::string::npos) {
                    EXPECT_EQ(std::string::npos, out.log.find(heads, head + 1)) << out.log;
                    EXPECT_NE(std::string::npos, out.log.find(rows, head)) << out.log;
                }
            }
            EXPECT_GE(out.variables.FindId(u"ErrorMsg"), 0);
        }
    }
}

TEST(AnswerReader, TextCutAnywhereInItsLaterPartsReadsAsTheWholeStream) {
    Xe_DataStream stream;
    const Xe_Buffer raw = Answer(true);
    stream.AppendRawdata(raw, raw.GetLength());
    stream.EndRawdata();
    const Xe_WString text = stream.m_strText;
    Xe_VariableList wholeVars;
    Xe_DatasetList whole(0);
    Xe_WString id;
    int phase = 0;
    XeCsvStreamLoad(wholeVars, whole, text, id, phase);
    // The first part ends after the variables, after the first head, inside the rows.
    std::vector<int> lineEnds;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text.GetAt(i) == u'\n') lineEnds.push_back(i + 1);
    ASSERT_GT(lineEnds.size(), 5u);
    for (const int first : {lineEnds[0], lineEnds[2], lineEnds[4]}) {
        for (int cut = 1; cut <= 64; ++cut) {
            SCOPED_TRACE("first " + std::to_string(first) + ", cut " + std::to_string(cut));
            Outcome out;
            DeliverText(text, first, cut, out);
            EXPECT_EQ(XE_PHASE_END, out.phase) << out.log;
            EXPECT_EQ(Cells(whole, u"A"), Cells(out.datasets, u"A"));
            EXPECT_EQ(Cells(whole, u"B"), Cells(out.datasets, u"B"));
            EXPECT_EQ(std::string::npos, out.log.find("failure")) << out.log;
        }
    }
}

// A later part that cannot be read ends the answer in the failure that names what broke.
TEST(AnswerReader, ABrokenLaterPartEndsInTheFailureThatNamesIt) {
    struct Case {
        const char* name;
        bool csv;
        int phase;
        const char16_t* reading; // the dataset being read
        std::string bytes;       // binary; text is given as characters
        Xe_AnswerReader::Failure failure;
        const char* dataset;
    };
    const Case cases[] = {
        {"a binary head without its mark", false, XE_PHASE_HEAD, u"", std::string("\x12\x34\x00\x00", 4),
         Xe_AnswerReader::XE_ANSWER_BAD_HEAD, ""},
        {"text that is no dataset", true, XE_PHASE_HEAD, u"", "stray words\r\n",
         Xe_AnswerReader::XE_ANSWER_TRAILING, ""},
        {"rows with no dataset being read", false, XE_PHASE_DATA, u"", std::string("\x00\x00\x00\x00", 4),
         Xe_AnswerReader::XE_ANSWER_NO_NAME, ""},
        {"rows of a dataset never received", true, XE_PHASE_DATA, u"Z", "1,x\r\n",
         Xe_AnswerReader::XE_ANSWER_NO_TARGET, "Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Xe_AnswerInfo info(1);
        info.m_nStreamKind = c.csv ? XE_ANSWER_CSV : XE_ANSWER_BINARY;
        info.m_nPhase = c.phase;
        info.m_strReadDataset = c.reading;
        Xe_DatasetList received(0);
        Xe_VariableList vars;
        Xe_Buffer answer;
        if (c.csv)
            AppendText(answer, Xe_WString(c.bytes.c_str(), (int)c.bytes.size(), 65001));
        else
            answer.Set(reinterpret_cast<const BYTE*>(c.bytes.data()), (LONG)c.bytes.size());
        Collect collect(info, received, vars, answer);
        Xe_AnswerReader(info, received, answer, true).Read(collect);
        EXPECT_EQ(XE_PHASE_ERROR, info.m_nPhase);
        EXPECT_EQ("failure:" + std::to_string((int)c.failure) + ":" + c.dataset + ";", collect.log);
    }
}

TEST(AnswerReader, AnAnswerThatStopsInItsVariablesIsReadWholeAgain) {
    Xe_AnswerInfo info(1);
    info.m_nStreamKind = XE_ANSWER_BINARY;
    info.m_nPhase = XE_PHASE_START;
    Xe_DatasetList received(0);
    Xe_VariableList vars;
    Xe_Buffer answer(reinterpret_cast<const BYTE*>("\x00\x02\xFF\x10"), 4);
    Collect collect(info, received, vars, answer);
    Xe_AnswerReader(info, received, answer, false).Read(collect);
    EXPECT_TRUE(collect.whole);
    // Nothing of it was the reader's: the bytes stay for the whole read.
    EXPECT_EQ(4, answer.GetLength());
    EXPECT_EQ(XE_PHASE_START, info.m_nPhase);
}

TEST(AnswerReader, RecordKeepsOnlyReadingPhases) {
    struct Case {
        int phase;
        int kept;
        bool named;
    };
    const Case cases[] = {
        {XE_PHASE_START, XE_PHASE_START, false}, {XE_PHASE_VARLIST, XE_PHASE_VARLIST, false},
        {XE_PHASE_HEAD, XE_PHASE_HEAD, false},   {XE_PHASE_DATA, XE_PHASE_DATA, true},
        {XE_PHASE_END, XE_PHASE_END, false},     {0, XE_PHASE_ERROR, false},
        {XE_PHASE_NEXT, XE_PHASE_ERROR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        Xe_AnswerInfo info(1);
        Xe_AnswerReader::Record(info, XE_ANSWER_CSV, c.phase, Xe_WString(u"D"));
        EXPECT_EQ(c.kept, info.m_nPhase);
        EXPECT_EQ(XE_ANSWER_CSV, info.m_nStreamKind);
        EXPECT_EQ(c.named ? u"D" : u"", std::u16string(info.m_strReadDataset.IsEmpty() ? u"" : (const WCHAR*)info.m_strReadDataset));
    }
    Xe_AnswerInfo other(2);
    other.m_nStreamKind = XE_ANSWER_BINARY;
    EXPECT_FALSE(Xe_AnswerReader::IsPartial(&other));
    Xe_AnswerInfo binary(1), csv(1), xml(1);
    binary.m_nStreamKind = XE_ANSWER_BINARY;
    csv.m_nStreamKind = 0x3F;
    xml.m_nStreamKind = XE_STREAM_XML;
    EXPECT_TRUE(Xe_AnswerReader::IsPartial(&binary));
    EXPECT_TRUE(Xe_AnswerReader::IsPartial(&csv));
    EXPECT_FALSE(Xe_AnswerReader::IsPartial(&xml));
    EXPECT_FALSE(Xe_AnswerReader::IsPartial(nullptr));
}

} // namespace
