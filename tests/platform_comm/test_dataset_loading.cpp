// Rows reaching a dataset component: whole answers and first parts, further parts read in
// place phase by phase with their load-completed thresholds, datasets of transaction
// answers, inline contents.
#include <gtest/gtest.h>

#include <random>

#include "XePlatformLib/Xe_CommBase.h"
#include "XeClassLib/Xe_DataStream.h"
#include "dataset_fixture.h"
#include "partial_answer.h"

using namespace dstest;

namespace {

// The codes expected below: a named service dataset that the answer lacks, contents that are
// refused, and a text that does not parse.
constexpr int kNotFound = (int)0x81000111;
constexpr int kContents = (int)0x83b01032;
constexpr int kParse = (int)0x83b03001;

// The job carries the state from one part to the next: the unread rest of the answer, the phase of
// the stream and the datasets received so far. Tests that reuse it must reset whatever the next
// case should not see.
struct Loading : ::testing::Test {
    DsForm form;
    Xe_DatasetComp ds;
    Xe_CommParam job;
    void SetUp() override { form.Attach(ds, u"ds"); }

    // A job whose first part the adapter has read: rows [0, rows) of "output" received,
    // the stream now in its rows (binary second layout).
    void FirstBinaryPart(const Xe_Dataset& all, int rows) {
        job.m_pStreamInfo = new Xe_StreamInfo_DatasetComm;
        job.m_pStreamInfo->m_nStreamKind = 34;
        job.m_pStreamInfo->m_nPhase = XE_PHASE_DATA;
        // Further rows go to the dataset named here, so the name must be the one the first part is
        // added under below.
        job.m_pStreamInfo->m_strReadDataset = u"output";
        // A copy is cut from its end, so the rows left keep their positions and the caller's
        // dataset stays whole for the parts that follow.
        Xe_Dataset first(all);
        while (first.GetRowCount() > rows) first.DeleteRow(first.GetRowCount() - 1);
        // The rows cut off would otherwise stay on record as deletions. Settling them makes the
        // first part look like received data, which the count of changed rows checks at the end.
        first.ApplyChange();
        job.m_datasets.AddDataset(u"output", &first);
        job.m_nPartKind = XE_PART_BIN_FIRST;
        ds.SetDSList(&job);
    }
    // Rows [from, from + count) of the same stream as a further part.
    void NextBinaryPart(const Xe_Dataset& all, int from, int count, bool last) {
        // The buffer is emptied first so that it holds the rows of this part alone. The text parts
        // further down do the opposite and add to what is left.
        job.m_answer.Empty();
        all.SaveNext2(job.m_answer, from, count, 0, last ? 1 : 0, 4000);
        // The flag given to SaveNext2 and the part kind must agree on which part is the last one.
        job.m_nPartKind = last ? XE_PART_BIN_LAST : XE_PART_BIN_NEXT;
        ds.SetNextData(&job);
    }
    // The text is added behind whatever an earlier part left unread, as a receiver would do it.
    // The length is in bytes without a terminator: "data" adds 8.
    void Text(const char16_t* text, int kind) {
        const Xe_WString t(text);
        job.m_answer.Append(reinterpret_cast<const BYTE*>((const WCHAR*)t),
                            (LONG)(t.GetLength() * sizeof(WCHAR)));
        job.m_nPartKind = kind;
        ds.SetNextData(&job);
    }
    // Returns what the component has not consumed yet, which shows where it stopped reading. An
    // empty buffer skips the copy, so no pointer into it is used.
    std::u16string Answer() const {
        const int n = job.m_answer.GetLength() / 2;
        std::u16string s((size_t)n, u'\0');
        if (n) memcpy(s.data(), job.m_answer.GetPtr(0), (size_t)n * 2);
        return s;
    }
};

// The first part brings 60 rows, below the 100 needed for the first event. The second makes it 120
// and raises reason 1. The next two bring 60 more each, at least the 50 needed, and raise reason
// 20 at 180 and 240. The last 20 rows raise reason 0, the end, whatever their number.
TEST_F(Loading, PartsRaiseFirstAndFurtherThresholdsThenTheEnd) {
    ds.FireFirstCount = 100;
    ds.FireNextCount = 50;
    const Xe_Dataset all = Rows(u"output", 260);
    std::vector<std::vector<int>> seen;
    // Reasons returns everything raised so far, so each entry collected in seen contains the one
    // before it.
    FirstBinaryPart(all, 60);
    seen.push_back(form.host.Reasons("ds"));
    for (int at : {60, 120, 180}) {
        NextBinaryPart(all, at, 60, false);
        seen.push_back(form.host.Reasons("ds"));
    }
    NextBinaryPart(all, 240, 20, true);
    seen.push_back(form.host.Reasons("ds"));
    const std::vector<std::vector<int>> expected = {
        {}, {1}, {1, 20}, {1, 20, 20}, {1, 20, 20, 0}};
    EXPECT_EQ(expected, seen);
    EXPECT_EQ(260, ds.RowCount());
    EXPECT_EQ(XE_PHASE_END, job.m_pStreamInfo->m_nPhase);
    EXPECT_EQ(0, ds.LastErrorCode);
    // Received rows are no changes.
    EXPECT_EQ(0, ds.DataTable.GetUpdateRowCount());
}

TEST_F(Loading, WholeAnswerTakesOutputElseTheFirstAndNamesAnAbsentServiceDataset) {
    const Xe_Dataset other = Rows(u"other", 2);
    const Xe_Dataset output = Rows(u"output", 3);
    // Without a service dataset id, output wins even when it comes second (3 rows), and the first
    // dataset is taken when there is no output (2 rows). A given id goes before output. An id that
    // was not received leaves no rows, although output is there.
    struct Case {
        const char16_t* serviceDSetID;
        std::vector<const Xe_Dataset*> received;
        int rows;
        int error;
    } cases[] = {
        {u"", {&other, &output}, 3, 0},
        {u"", {&other}, 2, 0},
        {u"other", {&output, &other}, 2, 0},
        {u"missing", {&output}, 0, kNotFound},
    };
    for (const Case& c : cases) {
        ds.ServiceDSetID = c.serviceDSetID;
        // The job is shared by all cases, so the datasets of the case before must go or they would
        // be found again.
        job.m_datasets.Clear();
        for (const Xe_Dataset* d : c.received) job.m_datasets.AddDataset(d->m_strId, d);
        form.host.events.clear();
        // Kind 0 marks a whole answer, so the end is raised at once and no further part is
        // expected.
        job.m_nPartKind = 0;
        ds.SetDSList(&job);
        EXPECT_EQ(c.rows, ds.RowCount()) << U8(c.serviceDSetID);
        EXPECT_EQ(c.error, ds.LastErrorCode);
        if (c.error) {
            const auto errors = form.host.Of("ds", "OnError");
            ASSERT_EQ(1u, errors.size());
            // The message has to name the dataset that was asked for, and OnError takes the place
            // of OnLoadCompleted.
            EXPECT_NE(std::string::npos, errors[0].find("missing")) << errors[0];
            EXPECT_EQ(0u, form.host.Of("ds", "OnLoadCompleted").size());
        } else {
            EXPECT_EQ(std::vector<int>{0}, form.host.Reasons("ds"));
            EXPECT_EQ("Success to Load the Data!", U8(ds.LastErrorMsg));
        }
    }
}

// The two rows present before are dropped, and the part kind goes from the first binary part back
// to 0, so no further part is read for this answer. Its code and message reach the script as they
// came.
TEST_F(Loading, AnswerWithMessagesOrANegativeCodeRaisesOnErrorWithRowsGone) {
    Xe_Dataset kept = Rows(u"x", 2);
    ds.DataTable.Assign(&kept);
    job.m_nErrorCode = -5;
    job.m_strErrorMsg = u"bad";
    job.m_nPartKind = XE_PART_BIN_FIRST;
    ds.SetDSList(&job);
    EXPECT_EQ(0, ds.RowCount());
    EXPECT_EQ(0, job.m_nPartKind);
    EXPECT_EQ(std::vector<std::string>{"OnError:-5,bad"}, form.host.Of("ds"));
}

TEST_F(Loading, AppendKeepsRowsAndTakesReceivedOnesUnchanged) {
    Xe_Dataset first = Rows(u"output", 2);
    ds.DataTable.Assign(&first);
    ds.AppendMode = 1;
    const Xe_Dataset more = Rows(u"output", 3, 10);
    job.m_datasets.AddDataset(u"output", &more);
    ds.SetDSList(&job);
    EXPECT_EQ(5, ds.RowCount());
    // Appending holds for a single load. The mode is back at 0 afterwards, and the next answer
    // would replace the rows.
    EXPECT_EQ(0, ds.AppendMode);
    EXPECT_EQ(0, ds.DataTable.GetUpdateRowCount());
}

// A text answer read part by part from the phases the adapter left.
struct CsvParts : Loading {
    // The phase decides what the reader expects next: XE_PHASE_HEAD a dataset line,
    // XE_PHASE_VARLIST the variables before it.
    void Start(int phase) {
        job.m_pStreamInfo = new Xe_StreamInfo_DatasetComm;
        job.m_pStreamInfo->m_nStreamKind = 49;
        job.m_pStreamInfo->m_nPhase = phase;
    }
};

TEST_F(CsvParts, ADatasetLineCutByThePartWaitsForTheNext) {
    Start(XE_PHASE_HEAD);
    // The third cut completes the dataset line, yet nothing is consumed. The head needs the line
    // of columns as well, so the phase stays and all the text waits in the buffer.
    for (const char16_t* cut : {u"data", u"set:out", u"put\r\n"}) {
        Text(cut, XE_PART_CSV_NEXT);
        EXPECT_EQ(XE_PHASE_HEAD, job.m_pStreamInfo->m_nPhase);
        EXPECT_EQ(0u, form.host.events.size());
    }
    EXPECT_EQ(u"dataset:output\r\n", Answer());
    // The columns and the row 1,a are complete. The row 2,b has no line end and could still grow
    // with the next part, so it is not counted yet.
    Text(u"id:INT,name:STRING(10)\r\n1,a\r\n2,b", XE_PART_CSV_NEXT);
    EXPECT_EQ(XE_PHASE_DATA, job.m_pStreamInfo->m_nPhase);
    EXPECT_EQ(1, ds.RowCount());
    EXPECT_EQ(u"2,b", Answer()); // a partial row waits too
    // The leading line end completes the second row, and the empty line after 3,c closes the
    // dataset. That gives three rows from one partial and one new line.
    Text(u"\r\n3,c\r\n\r\n", XE_PART_CSV_LAST);
    EXPECT_EQ(XE_PHASE_END, job.m_pStreamInfo->m_nPhase);
    EXPECT_EQ(3, ds.RowCount());
    EXPECT_EQ(u"c", std::u16string((const WCHAR*)ds.DataTable.GetColumnNN(2, u"name").ToString()));
    // Columns came first (reason 1 of the empty head), then the end.
    EXPECT_EQ(std::vector<int>{0}, form.host.Reasons("ds"));
}

TEST_F(CsvParts, DatasetsWithoutIdTakeOutputThenTemporaryNames) {
    Start(XE_PHASE_HEAD);
    // An empty line closes each dataset and one more closes the answer. The first dataset without
    // an id becomes output, the one the component shows, and the second gets a temporary name that
    // ends in a counter from 0.
    Text(u"dataset\r\na:INT\r\n1\r\n\r\ndataset\r\nb:INT\r\n2\r\n3\r\n\r\n\r\n", XE_PART_CSV_LAST);
    ASSERT_EQ(2, job.m_datasets.Count());
    EXPECT_EQ(0, job.m_datasets.FindId(u"output"));
    EXPECT_EQ(1, job.m_datasets.FindId(u"Transaction_Temporary_DataSet_ID_00000000"));
    EXPECT_EQ(1, ds.RowCount());
    EXPECT_EQ(2, job.m_datasets.GetItem(1)->GetRowCount());
    EXPECT_EQ(XE_PHASE_END, job.m_pStreamInfo->m_nPhase);
}

TEST_F(CsvParts, VariablesSetTheErrorAndANegativeCodeBreaksTheStream) {
    Start(XE_PHASE_VARLIST);
    // The same part already holds a dataset line, but the negative code stops the reading before
    // it: the script gets one OnError and no load event.
    Text(u"ErrorCode=-7,ErrorMsg=no\r\ndataset:output\r\n", XE_PART_CSV_NEXT);
    EXPECT_EQ(-7, job.m_nErrorCode);
    EXPECT_EQ(XE_PHASE_ERROR, job.m_pStreamInfo->m_nPhase);
    EXPECT_EQ(std::vector<std::string>{"OnError:-7,no"}, form.host.Of("ds"));
}

TEST_F(CsvParts, TextAfterTheDatasetsThatIsNoLineEndBreaksTheStream) {
    Start(XE_PHASE_HEAD);
    Text(u"garbage here", XE_PART_CSV_NEXT);
    EXPECT_EQ(XE_PHASE_ERROR, job.m_pStreamInfo->m_nPhase);
    // The part was handed over as one with more to come. Breaking the stream turns it into the
    // last one, so the reader does not wait for a rest.
    EXPECT_EQ(XE_PART_CSV_LAST, job.m_nPartKind);
}

// Whole streams of each format delivered in parts of random sizes give every row.
TEST_F(Loading, StreamsInRandomPartsGiveAllTheirRows) {
    Xe_VariableList vars;
    // A variable goes first, so the reader has to pass a variable list before any dataset, and
    // that list is cut by the parts as well.
    vars.AddStr(u"answer", u"42");
    const Xe_Dataset output = Rows(u"output", 300);
    const Xe_Dataset extra = Rows(u"extra", 7);
    struct Format {
        // The second dataset stands before output in the binary stream and after it in the text
        // stream, so output has to be found by its name and not by its place.
        const char* name;
        Xe_Buffer stream;
    } formats[] = {{"binary", BinaryStream(vars, {&extra, &output})},
                   {"csv", CsvStream(vars, {&output, &extra})},
                   {"xml", XmlStream(vars, {&output})}};
    // The seed is fixed, so the part sizes are the same in every run and a failing round can be
    // repeated.
    std::mt19937 random(7);
    for (Format& f : formats) {
        // The last round hands on one byte at a time: heads, rows and variables all cut,
        // and parts that bring no whole line.
        for (int round = 0; round < 5; ++round) {
            // The job, component and form are made anew for each round, since the phase and the
            // unread rest of one stream must not reach the next.
            Xe_CommParam part;
            part.m_nPartKind = 0;
            Xe_DatasetComp target;
            DsForm own;
            own.Attach(target, u"target");
            parttest::Delivery delivery(part);
            // The limit is 1 MiB in round 0, 1 in round 4, and between 1 and 700 in the others.
            // Each part then has 1 + random % limit bytes, which with a limit of 1 is always a
            // single byte.
            const int max = round == 0 ? 1 << 20 : round == 4 ? 1 : 1 + (int)(random() % 700);
            const int parts = delivery.Run(target, f.stream, [&] { return 1 + (int)(random() % max); });
            SCOPED_TRACE(std::string(f.name) + " max " + std::to_string(max) + " parts " +
                         std::to_string(parts));
            ASSERT_EQ(300, target.RowCount());
            EXPECT_EQ(299, target.DataTable.GetColumnNN(299, u"id").ToInteger());
            EXPECT_EQ("n150", U8(target.DataTable.GetColumnNN(150, u"name").ToString()));
            const std::vector<int> reasons = own.host.Reasons("target");
            ASSERT_FALSE(reasons.empty());
            // How many events come before the end depends on the sizes of the parts, so only the
            // last reason is fixed: 0.
            EXPECT_EQ(0, reasons.back());
            EXPECT_EQ(0u, own.host.Of("target", "OnError").size());
        }
    }
}

// A binary answer of count rows of "output" (the columns of Rows()), its records written
// straight after the head so that no second dataset of that size is built.
Xe_Buffer LargeBinaryAnswer(int count) {
    Xe_VariableList vars;
    vars.AddStr(u"ErrorCode", u"0");
    // A dataset without rows still writes its columns, which gives the head that the records below
    // belong to.
    const Xe_Dataset head = Rows(u"output", 0);
    Xe_Buffer stream = BinaryStream(vars, {&head});
    stream.Delete(stream.GetLength() - 4, 4); // the end mark goes after the rows
    // Values travel in the order of the dataset's columns, as its own writer puts them.
    const int cId = head.GetColIndex(u"id"), cName = head.GetColIndex(u"name"),
              cAmount = head.GetColIndex(u"amount");
    Xe_Record record(3);
    // The values are reused from row to row, so all three must be set again before each record is
    // saved.
    Xe_Variant id, name, amount;
    Xe_WString text;
    for (int i = 0; i < count; ++i) {
        id.Set((LONG)i);
        text.Format(u"n%d", i);
        name.Set(text);
        // Multiples of 1.5 of this size are exact in a double, so the amounts can be compared
        // after the transfer.
        amount.Set(i * 1.5);
        record.SetColumn(cId, &id);
        record.SetColumn(cName, &name);
        record.SetColumn(cAmount, &amount);
        // The records are written as normal rows and must arrive as such, not as inserted or
        // changed ones.
        record.Save2(stream, XE_ROW_NORMAL, nullptr);
    }
    // The end mark cut off above goes back behind the last record. Without it the reader would not
    // find the end of the rows.
    const BYTE end[4] = {0, 0, 0, 0};
    stream.Append(end, 4);
    return stream;
}

// An answer of the size a grid shows: every row arrives in the 64 KiB parts a socket
// read hands on, and a change to one row keeps that row's original alone.
TEST_F(Loading, AMillionRowAnswerArrivesWholeAndAnUpdateKeepsItsOriginal) {
    constexpr int kRows = 1000000;
    const Xe_Buffer stream = LargeBinaryAnswer(kRows);
    parttest::Delivery delivery(job);
    const int parts = delivery.Run(ds, stream, [] { return 64 * 1024; });
    // Makes sure the answer really came in pieces: more than 100 parts of 64 KiB are over 6.5
    // million bytes.
    EXPECT_GT(parts, 100);
    ASSERT_EQ(kRows, ds.RowCount());
    EXPECT_EQ(0u, form.host.Of("ds", "OnError").size());
    Xe_Dataset& rows = ds.DataTable;
    // The first, middle and last rows stand for the million. A row lost or doubled at a border
    // between parts would shift the values that follow it.
    struct Cell {
        int row;
        const char16_t* name;
    } cells[] = {{0, u"n0"}, {kRows / 2, u"n500000"}, {kRows - 1, u"n999999"}};
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(c.row, rows.GetColumnNN(c.row, u"id").ToInteger());
        EXPECT_EQ(U8(c.name), U8(rows.GetColumnNN(c.row, u"name").ToString()));
        EXPECT_DOUBLE_EQ(c.row * 1.5, rows.GetColumnNN(c.row, u"amount").ToDouble());
        EXPECT_EQ(XE_ROW_NORMAL, rows.GetRowType(c.row));
    }
    // Loading keeps no originals. The count has to be 0 here for the 1 after the change to mean
    // anything.
    EXPECT_EQ(0, rows.GetOrgBuffCount());

    const int mid = kRows / 2;
    rows.SetColumn(mid, u"name", Xe_WString(u"changed"));
    EXPECT_EQ("changed", U8(rows.GetColumnNN(mid, u"name").ToString()));
    EXPECT_EQ(XE_ROW_UPDATE, rows.GetRowType(mid));
    // The neighbours on both sides are checked because a change stored at the wrong position would
    // show there first.
    EXPECT_EQ(XE_ROW_NORMAL, rows.GetRowType(mid - 1));
    EXPECT_EQ(XE_ROW_NORMAL, rows.GetRowType(mid + 1));
    EXPECT_EQ(1, rows.GetUpdateRowCount());
    ASSERT_EQ(1, rows.GetOrgBuffCount());
    EXPECT_EQ(XE_ROW_UPDATE, rows.GetOrgBuffType(0));
    // The original can be reached in two ways: by the row's position in the dataset, here 500000,
    // or by its position among the originals, where it is the only entry and so has 0.
    EXPECT_EQ("n500000", U8(rows.GetOrgColumnNN(mid, u"name").ToString()));
    EXPECT_EQ(mid, rows.GetOrgColumnNN(mid, u"id").ToInteger());
    EXPECT_EQ("n500000", U8(rows.GetOrgBuffColumnNN(0, u"name").ToString()));
    EXPECT_EQ(kRows, ds.RowCount());
}

TEST_F(Loading, AssignRaisesByModeAndAFailureRaisesOnError) {
    const Xe_Dataset rows = Rows(u"r", 4);
    struct Case {
        int mode;
        // Modes 5 and 0 raise the end, reason 0, and mode 3 raises reason 1. Modes 4 and 9 take
        // the rows without an event. All five return 1 and leave four rows.
        std::vector<int> reasons;
    } cases[] = {{5, {0}}, {3, {1}}, {4, {}}, {9, {}}, {0, {0}}};
    for (const Case& c : cases) {
        form.host.events.clear();
        EXPECT_EQ(1, ds.Assign(const_cast<Xe_Dataset*>(&rows), c.mode));
        EXPECT_EQ(4, ds.RowCount());
        EXPECT_EQ(c.reasons, form.host.Reasons("ds")) << c.mode;
    }
    form.host.events.clear();
    // The return value is 1 for a missing source as well, so a caller learns of the failure from
    // OnError and not from the result.
    EXPECT_EQ(1, ds.Assign(nullptr, 5));
    EXPECT_EQ(std::vector<std::string>{"OnError:-1,Fail to Assign the Dataset of Source"},
              form.host.Of("ds"));
}

// ---- inline contents

// Two rows as inline contents: a dataset element named "Contents".
Xe_WString ContentsXml() {
    Xe_DOMElement holder;
    // SaveDataXml adds the dataset as a child of the element it is given, so the holder is there
    // to receive it and child 0 is the dataset itself.
    Rows(u"c", 2).SaveDataXml(holder, 0, 0);
    Xe_DOMElement* element = holder.GetChildElement(0);
    // The tag is what SetContents looks for; the refusal of an Other element in the next test
    // shows that.
    element->SetTag(u"Contents");
    Xe_XmlDOM doc;
    doc.Add(*element);
    Xe_WString text;
    doc.SaveXML(text, 0);
    return text;
}

TEST_F(Loading, ContentsThatDoNotParseLeaveTheRows) {
    Xe_WString good = ContentsXml();
    // Good contents go in first, so that the refusals below have two rows and one contents entry
    // they could damage.
    ASSERT_EQ(0, ds.SetContents(good));
    ASSERT_EQ(2, ds.RowCount());
    EXPECT_EQ(std::vector<int>{0}, form.host.Reasons("ds"));
    // Each refusal is one report: a text that does not load names itself, then the
    // contents refused.
    const struct {
        const char16_t* text;
        std::vector<int> report;
    } refused[] = {
        {u"<Contents></Other>", {kParse, kContents}},
        {u"<Other/>", {kContents}},
        {u"<a><b/></a>", {kContents}},
    };
    for (const auto& c : refused) {
        // The log is emptied for each text, so the comparison below covers the reports of this one
        // alone, their number and the order of the codes within them.
        form.results.clear();
        Xe_WString text(c.text);
        EXPECT_EQ(kContents, ds.SetContents(text)) << U8(c.text);
        EXPECT_EQ(2, ds.RowCount()) << U8(c.text);
        // The contents accepted before stay in place. A refused text neither replaces them nor
        // adds an entry.
        EXPECT_EQ(1, ds.Contents.Count());
        EXPECT_EQ(form.results, std::vector<std::vector<int>>{c.report}) << U8(c.text);
    }
    // Under a wrapper element the contents are found too.
    Xe_WString wrapped(Xe_WString(u"<Dataset>") + ContentsXml() + u"</Dataset>");
    // The old rows are cleared first, or the two rows expected below could be left over from the
    // earlier load.
    ds.DataTable.ClearAll();
    EXPECT_EQ(0, ds.SetContents(wrapped));
    EXPECT_EQ(2, ds.RowCount());
}

TEST_F(Loading, ContentsGoToPhysicalAndGroupDatasetsOnly) {
    struct Case {
        int type;
        int logical;
        int rows;
    } cases[] = {{1, 0, 2}, {35, 1, 2}, {34, 1, 0}, {33, 1, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        Xe_DatasetComp view;
        DsForm own;
        own.Attach(view, u"v");
        view.DatasetTypeCode = c.type;
        view.IsLogicalFlag = c.logical;
        Xe_WString text = ContentsXml();
        EXPECT_EQ(0, view.SetContents(text)) << c.type;
        EXPECT_EQ(c.rows, view.RowCount()) << c.type;
    }
}

// A dataset given as contents: its rows are taken and its XML kept as the contents,
// a "Contents" element without the dataset's attributes.
TEST_F(Loading, ContentsFromAnotherDatasetTakeItsRowsAndKeepItsXml) {
    // The id src is an attribute of the written dataset. It must not survive in the kept element,
    // where no attributes are expected.
    Xe_Dataset rows = Rows(u"src", 3);
    EXPECT_EQ(0, ds.SetContents(&rows));
    EXPECT_EQ(3, ds.RowCount());
    EXPECT_EQ(std::vector<int>{0}, form.host.Reasons("ds"));
    ASSERT_EQ(1, ds.Contents.Count());
    const Xe_DOMElement* kept = ds.Contents.GetItem(0);
    EXPECT_EQ("Contents", U8(kept->GetTag()));
    EXPECT_EQ(0, kept->GetAttrCount());
    // What was kept loads the same rows again.
    Xe_DatasetComp again;
    DsForm other;
    other.Attach(again, u"again");
    // The kept element is read by a second component on its own form, so the load cannot draw on
    // anything ds still holds.
    EXPECT_EQ(0, again.SetContents(kept));
    EXPECT_EQ(3, again.RowCount());

    // A view takes no contents; a dataset that cannot be written is refused and reported.
    Xe_DatasetComp view;
    form.Attach(view, u"view");
    view.DatasetTypeCode = 34;
    view.IsLogicalFlag = 1;
    EXPECT_EQ(0, view.SetContents(&rows));
    EXPECT_EQ(0, view.RowCount());
    form.Detach(view);
    Xe_Dataset filter = Rows(u"f", 1);
    // Logical type 34 makes this a dataset that cannot be written as XML. It gets the same code as
    // a null pointer, each is reported once, and the three rows loaded earlier stay.
    filter.SetLogicalType(34);
    EXPECT_EQ((int)0x83b03053, ds.SetContents(&filter));
    EXPECT_EQ((int)0x83b03053, ds.SetContents((Xe_Dataset*)nullptr));
    EXPECT_EQ(2, form.Reported((int)0x83b03053));
    EXPECT_EQ(3, ds.RowCount());
}

// Dataset XML under a "root" element: loaded and named after the component, or refused
// without a word when the text holds none; a dataset that cannot take rows says so.
TEST_F(Loading, LoadDataXmlTakesTheDatasetUnderRoot) {
    Xe_DOMElement root;
    root.SetTag(u"root");
    root.SetKind(XE_DOM_ELEMENT);
    Rows(u"served", 2).SaveDataXml(root, 0, 0);
    Xe_XmlDOM doc;
    doc.Add(root);
    Xe_WString text;
    doc.SaveXML(text, 0);
    // Append mode is set so that the test can see it reset by the load, as it is after a received
    // answer.
    ds.AppendMode = 1;
    EXPECT_EQ(1, ds.LoadDataXML(text));
    EXPECT_EQ(2, ds.RowCount());
    // The XML names the dataset served, but the table takes the id of the component that loads it.
    EXPECT_EQ("ds", U8(ds.DataTable.m_strId));
    EXPECT_EQ(0, ds.AppendMode);
    EXPECT_EQ(0, ds.LastErrorCode);
    EXPECT_EQ("Success to Load the Dataset", U8(ds.LastErrorMsg));
    EXPECT_EQ(std::vector<int>{0}, form.host.Reasons("ds"));

    // In turn: a root without a dataset, a dataset under another element, a text that does not
    // parse and an empty text. Each returns 0, raises no event and leaves the two rows.
    for (const char16_t* none : {u"<root/>", u"<other><dataset/></other>", u"<root", u""}) {
        form.host.events.clear();
        Xe_WString bad(none);
        EXPECT_EQ(0, ds.LoadDataXML(bad)) << U8(none);
        EXPECT_TRUE(form.host.events.empty()) << U8(none);
        EXPECT_EQ(2, ds.RowCount()) << U8(none);
    }

    // The same text loaded before, so the change of the table's type is the sole cause of this
    // failure. Unlike a text without a dataset, it sets an error code and raises OnError.
    ds.DataTable.SetLogicalType(34);
    EXPECT_EQ(0, ds.LoadDataXML(text));
    EXPECT_EQ((int)0x83b03034, ds.LastErrorCode);
    ASSERT_EQ(1u, form.host.Of("ds", "OnError").size());
    // A find result of 0 means that the event begins with this code. The message after it is left
    // open.
    EXPECT_EQ(0u, form.host.Of("ds", "OnError")[0].find("OnError:" +
                                                          std::to_string((int)0x83b03034)));
}

TEST_F(Loading, AppendDatasetAddsTheRowsOfAnotherDatasetOfTheForm) {
    Xe_DatasetComp other, empty;
    form.Attach(other, u"other");
    form.Attach(empty, u"empty");
    const Xe_Dataset rows = Rows(u"x", 2);
    other.DataTable.Assign(&rows);
    // An unknown id returns 0 like a failed append, but raises nothing. The empty dataset below
    // returns 0 and raises OnError, so the result alone does not tell the two apart.
    EXPECT_EQ(0, ds.AppendDataset(Xe_WString(u"nobody"), 0, 0));
    EXPECT_TRUE(form.host.events.empty());
    // An empty dataset appended to one without columns fails.
    EXPECT_EQ(0, ds.AppendDataset(Xe_WString(u"empty"), 0, 0));
    EXPECT_EQ(std::vector<std::string>{"OnError:-1,Fail to Append!"}, form.host.Of("ds"));
    form.host.events.clear();
    // The result is the number of rows after the append, not the number added: 2, then 4. The id
    // is found without regard to case, each append raises reason 4, and the source keeps its rows.
    EXPECT_EQ(2, ds.AppendDataset(Xe_WString(u"OTHER"), 0, 0));
    EXPECT_EQ(4, ds.AppendDataset(Xe_WString(u"other"), 0, 0));
    EXPECT_EQ(4, ds.RowCount());
    EXPECT_EQ(2, other.RowCount());
    EXPECT_EQ((std::vector<int>{4, 4}), form.host.Reasons("ds"));
    EXPECT_EQ("Success to Append the Data!", U8(ds.LastErrorMsg));
    // Both components are locals and are destroyed before the form of the fixture, so they must
    // leave it first.
    form.Detach(other);
    form.Detach(empty);
}

TEST_F(Loading, SaveDatasetXmlWritesTheDatasetAsDatasetXml) {
    const Xe_Dataset rows = Rows(u"ds", 2);
    ds.DataTable.Assign(&rows);
    // All four combinations of the two flags are compared with the dataset's own writer, so flags
    // swapped or dropped on the way would show.
    for (const int pretty : {0, 1})
        for (const int declaration : {0, 1}) {
            Xe_Buffer mine, direct;
            ds.SaveDatasetXml(mine, pretty, declaration);
            rows.SaveDataXml(direct, pretty, declaration, 0, 0);
            // Two empty buffers would compare equal, so the output must first be shown to hold
            // something.
            ASSERT_GT(mine.GetLength(), 0);
            EXPECT_EQ(std::string((const char*)direct, direct.GetLength()),
                      std::string((const char*)mine, mine.GetLength()))
                << pretty << declaration;
        }
}

} // namespace

namespace {

// ---- the source link of logical datasets

TEST(DatasetSource, AViewOfAViewOrOfItselfIsRefused) {
    DsForm form;
    Xe_DatasetComp plain, pivot, other, group, second;
    form.Attach(plain, u"plain");
    form.Attach(pivot, u"pivot");
    form.Attach(other, u"other");
    form.Attach(group, u"group");
    form.Attach(second, u"second");
    plain.DatasetTypeCode = 1;
    // Type 33 is Pivot and 35 is Group. What a view may be linked to depends on both types, which
    // is why two of each are needed.
    for (Xe_DatasetComp* d : {&pivot, &other}) d->DatasetTypeCode = 33;
    for (Xe_DatasetComp* d : {&group, &second}) d->DatasetTypeCode = 35;
    // The link goes through the DataObject property setter, which gives 0 for a link made and -1
    // for one refused.
    const auto link = [](Xe_DatasetComp& d, const char16_t* source) {
        return d.set_DataObject(nullptr, Xe_Variant(Xe_WString(source)));
    };
    EXPECT_EQ(0, link(pivot, u"plain"));
    EXPECT_EQ(1, pivot.IsLogicalFlag);
    // Linking the components also binds their tables, so the view's table reads from the source's
    // table.
    EXPECT_EQ(&plain.DataTable, pivot.DataTable.GetBindDataSet());
    EXPECT_EQ(-1, link(other, u"pivot")); // Pivot onto Pivot
    EXPECT_EQ(0, link(other, u"group"));  // onto Group
    EXPECT_EQ(-1, link(group, u"group")); // itself
    // Groups viewing each other would view themselves through the chain.
    EXPECT_EQ(0, link(group, u"second"));
    // The group already views second, so this link would close a circle of two. Checking the
    // direct source alone would not be enough for longer chains.
    EXPECT_EQ(-1, link(second, u"group"));
    // Each of the three refusals above is reported once.
    EXPECT_EQ(3, form.Reported((int)0x83b01532));
    // Locals are destroyed in reverse order, so second goes while group still views it. All links
    // are cut first, and then the order no longer matters.
    for (Xe_DatasetComp* d : {&pivot, &other, &group, &second}) {
        d->DataTable.SetBindDataSet(nullptr);
        d->SetBindDataset(nullptr);
        d->SourceDataset = nullptr;
    }
}

TEST(DatasetSource, ALoadWithoutPlatformGlobalFailsAndIsReported) {
    DsForm form;
    Xe_DatasetComp ds;
    form.Attach(ds, u"ds");
    // The call returns one code and reports two, that one and a second that goes with it.
    EXPECT_EQ((LONG)0x83b03050, ds.Load(u"data::x"));
    EXPECT_EQ(1, form.Reported((int)0x83b03050));
    EXPECT_EQ(1, form.Reported((int)0x83b01108));
    // The service id is stored although the load failed, and in full, with the part before the
    // colons.
    EXPECT_EQ(u"data::x", std::u16string((const WCHAR*)ds.ServiceID));
}

} // namespace
