// How rows get into a dataset component: whole answers and first parts (SetDSList),
// further parts read in place phase by phase (SetNextData), datasets of transaction
// answers (Assign), inline contents, and the link of a logical dataset to its source.
//
// The answer buffer of a job holds what is still to be read: after each part the
// reader leaves its unread rest there (a cut "dataset" line, a partial row) and the
// cache manager appends the next text part behind it.
#include <cstring>

#include "platform/Xe_PlatformPrivate.h"
#include "XeClassLib/Xe_AnswerReader.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_GroupTransaction.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "platform/Service/Comm/Xe_DatasetCompLoad.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

constexpr const char* kSource = "Xe_DHandler";
constexpr int kErrNotFound = XE_MSG_DATASET_NOT_FOUND;
constexpr int kErrMemory = XE_MSG_MEMORY_FAILURE;
constexpr int kErrAnalyze = XE_MSG_DATASET_BINARY;
constexpr int kErrParse = XE_MSG_XML_LOAD;
constexpr int kErrContents = XE_MSG_CONTENTS_LOAD;
constexpr int kErrSaveXml = XE_MSG_FORM_SAVE;
constexpr int kErrWarning = XE_MSG_TWO_LINES;

using xe_text::W;

using xe_text::Same;

// The last XML part is left out on purpose of this test: SetNextData checks for it separately, to
// end append mode, and does not copy the table back into the received dataset for it.
int IsLastPart(int kind) {
    return kind == XE_PART_BIN_LAST || kind == XE_PART_CSV_LAST;
}

} // namespace

// ---------------------------------------------------------------- shared helpers

void XeAnswerNotifyRows(Xe_DatasetComp& component, bool complete) {
    // A finished dataset raises the loaded event whatever the thresholds say. Both branches set
    // the last error first, because the event passes LastErrorMsg on as its text.
    if (complete) {
        component.SetError(0, u"Success to Load the Dataset");
        component.FireOnLoadCompleted(0, component.LastErrorMsg, XE_DSLOAD_LOADED);
        return;
    }
    int reason = 0;
    // The threshold call moves NextFireRow even when no event follows, so it must stay first in
    // the condition. With FireFirstCount 100 and FireNextCount 0, 120 rows raise the first event
    // and set NextFireRow to 121. At 200 rows the threshold is crossed again, but with the further
    // reason, and the test on FireNextCount drops it.
    if (XeDatasetCompThreshold(component, reason) &&
        (component.FireNextCount > 0 ||
         (component.FireFirstCount > 0 && reason == XE_DSLOAD_COLUMN))) {
        component.SetError(0, u"Success to Load the Dataset");
        component.FireOnLoadCompleted(0, component.LastErrorMsg, reason);
    }
}

Xe_Container* XeDatasetCompForm(const Xe_DatasetComp& dataset) {
    // The owner of the inner component is preferred and the context is the fallback. Both can be
    // null, so callers test the result before they use it.
    Xe_Container* form = dataset.Component.GetOwnerContainer();
    return form ? form : dataset.GetContext();
}

Xe_WString XeDatasetCompMessage(int code, const WCHAR* first, const WCHAR* second) {
    Xe_Result result;
    // The argument list ends at a null pointer. A null second argument therefore ends it early,
    // while a null first one is replaced by empty text so that it does not cut the list before the
    // second. The final null is cast because a variable argument list needs it passed as a pointer
    // of the right type.
    result.AddMsg(code, kSource, __LINE__, first ? first : u"", second, (const WCHAR*)nullptr);
    Xe_WString text;
    Xe_MsgView().GetMsgStr(XeGetLocaleCP(), text, &result, XE_MSGVIEW_DECCODE, u':', 0, 0);
    return text;
}

void XeDatasetCompReport(const Xe_DatasetComp& dataset, int code, const WCHAR* first,
                         const WCHAR* second) {
    Xe_Container* form = XeDatasetCompForm(dataset);
    // Outside system-log mode the message is dropped without a trace. A caller that has to make a
    // failure known must also return a code or raise the fail event.
    if (!form || !form->IsSystemLogMode()) return;
    Xe_Result result;
    result.AddMsg(code, kSource, __LINE__, first ? first : u"", second, (const WCHAR*)nullptr);
    form->OnSystemError(result);
}

int XeDatasetCompThreshold(Xe_DatasetComp& dataset, int& reason) {
    // A crossing needs both NextFireRow and FireFirstCount to be reached. The next threshold stays
    // on the grid of FireNextCount steps and lands above the present row count, so one large part
    // gives one crossing. With first 100, step 50, NextFireRow 100 and 230 rows, the reason is
    // "first" and the next threshold is 100 + 50 * (130 / 50 + 1) = 250. At 260 rows the reason is
    // "further" and the next one is 300.
    const int rows = dataset.DataTable.GetRowCountNF();
    const int next = dataset.NextFireRow;
    reason = XE_DSLOAD_NEXTPART;
    if (rows < next || rows < dataset.FireFirstCount) return 0;
    reason = next <= dataset.FireFirstCount ? XE_DSLOAD_COLUMN : XE_DSLOAD_NEXTPART;
    // Without a step the next threshold is one row above the present count, which also avoids the
    // division by zero. That value lies above FireFirstCount, so a later crossing no longer counts
    // as the first.
    if (dataset.FireNextCount > 0)
        dataset.NextFireRow =
            next + dataset.FireNextCount * ((rows - next) / dataset.FireNextCount + 1);
    else
        dataset.NextFireRow = rows + 1;
    return 1;
}

// ---------------------------------------------------------------- the threshold rule

namespace {

// Selects the way the completed event goes out: through the component's OnLoadCompleted, as
// SetDSList asks, or straight through FireOnLoadCompleted, as SetNextData and Assign ask.
enum class Raise { Virtual, Fire };

void ApplyThreshold(Xe_DatasetComp& dataset, int kind, Raise raise) {
    int reason = 0;
    // This runs for every kind of part because it also moves NextFireRow. The default branch below
    // undoes that by setting it back to FireFirstCount, ready for the next load.
    const int crossed = XeDatasetCompThreshold(dataset, reason);
    int fire = -1;
    switch (kind) {
    case XE_PART_BIN_FIRST:
    case XE_PART_CSV_FIRST:
        // A first part raises its event at once when no first count is set. Otherwise it waits for
        // the count: with FireFirstCount 100, a first part of 40 rows raises nothing, and a later
        // part that brings the total to 100 or more raises the event with the first reason.
        if (dataset.FireFirstCount <= 0 || crossed) fire = XE_DSLOAD_COLUMN;
        break;
    case XE_PART_BIN_NEXT:
    case XE_PART_CSV_NEXT:
        if (crossed && (dataset.FireNextCount > 0 ||
                        (dataset.FireFirstCount > 0 && reason == XE_DSLOAD_COLUMN)))
            fire = reason;
        break;
    // XML parts in the middle of an answer raise nothing. The last XML part has its own kind and
    // falls into the default branch, which reports the dataset as loaded.
    case XE_PART_XML_FIRST:
    case XE_PART_XML_NEXT:
        break;
    default:
        dataset.NextFireRow = dataset.FireFirstCount;
        fire = XE_DSLOAD_LOADED;
        break;
    }
    if (fire < 0) return;
    const int code = dataset.LastErrorCode;
    const Xe_WString message = dataset.LastErrorMsg;
    if (raise == Raise::Virtual) dataset.OnLoadCompleted(code, message, fire);
    else dataset.FireOnLoadCompleted(code, message, fire);
}

bool IsIncremental(const Xe_CommParam* job) {
    return Xe_AnswerReader::IsPartial(job->m_pStreamInfo);
}

// The received dataset a whole answer or an XML part gives: by ServiceDSetID when it is
// set, else "output", else the first.
Xe_Dataset* ChooseReceived(Xe_DatasetComp& dataset, Xe_CommParam* job) {
    // A set ServiceDSetID is binding: when no received dataset has that name the result is null,
    // with no fallback to "output" or to the first one.
    if (!dataset.ServiceDSetID.IsEmpty())
        return job->m_datasets.GetSafeItem((const WCHAR*)dataset.ServiceDSetID, 0);
    if (Xe_Dataset* output = job->m_datasets.GetSafeItem(u"output", 0)) return output;
    return job->m_datasets.GetSafeItem(0, 0);
}

const WCHAR* TargetName(const Xe_DatasetComp& dataset) {
    return dataset.ServiceDSetID.IsEmpty() ? u"output" : W(dataset.ServiceDSetID);
}

// Rows of a received dataset into the own one (layout kept when asked), the received
// one emptied: what appending and keep-layout loading share.
void AppendReceived(Xe_DatasetComp& dataset, Xe_Dataset* received, int keepLayout) {
    // SetUpdate(0) returns the setting it replaces, and that setting is put back after the append.
    // Received rows are thus added with it off, and the caller's choice survives.
    const int tracking = dataset.DataTable.SetUpdate(0);
    dataset.DataTable.Append(received, keepLayout, keepLayout);
    dataset.DataTable.SetUpdate(tracking);
    received->DeleteAll();
    received->ApplyChange();
}

void TakeXmlPart(Xe_DatasetComp& dataset, Xe_CommParam* job) {
    Xe_Dataset* received = ChooseReceived(dataset, job);
    if (!received) return;
    const int keep = dataset.DataTable.GetKeepLayout();
    // Appending adds to the rows there are. Keeping the layout clears the rows but not the columns
    // and then appends. Otherwise the received dataset replaces the table, columns included, and
    // is itself left filled.
    if (dataset.AppendMode) {
        AppendReceived(dataset, received, keep);
    } else if (keep) {
        dataset.DeleteAllRows();
        AppendReceived(dataset, received, 1);
    } else {
        dataset.DataTable.Assign(received);
    }
}

// A dataset component receiving the further parts of a binary (second layout) or CSV
// answer: the dataset of its target name is its own, the others are received only.
class ComponentParts : public Xe_AnswerReader::Receiver {
public:
    // SetNextData builds this object for one part and lets it go after Run. The stream info is
    // dereferenced here, so the job must have passed IsIncremental first. Whether the part is the
    // last one is read once, now: a later change of m_nPartKind does not reach the value given to
    // the reader.
    ComponentParts(Xe_DatasetComp& dataset, Xe_CommParam* job)
        : m_ds(dataset), m_job(job), m_info(*job->m_pStreamInfo),
          m_text(Xe_AnswerReader::IsText(m_info.m_nStreamKind)),
          m_reader(m_info, job->m_datasets, job->m_answer, IsLastPart(job->m_nPartKind)) {}

    void Run() { m_reader.Read(*this); }

private:
    // Puts the answer into the error phase and changes the part kind. With the whole kind,
    // SetNextData no longer takes the part for a last one, so it does not copy an incomplete table
    // for the cache.
    void Broken(int kind) {
        m_info.m_nPhase = XE_PHASE_ERROR;
        m_job->m_nPartKind = kind;
    }

    bool Own(const Xe_WString& name) const { return Same(name, TargetName(m_ds)); }

    void OnWhole() override {
        Xe_WString name;
        int phase = 0;
        Xe_AnswerReader::ReadWhole(m_info.m_nStreamKind, m_job->m_answer,
                                   m_text ? m_reader.Text() : Xe_WString(), m_job->m_answerVars,
                                   m_job->m_datasets, name, phase);
        // A variable section longer than the parts so far is read again, from its start,
        // together with the next part.
        if (phase == XE_PHASE_START) return;
        // The phase and the name found by ReadWhole go into the stream info before they are
        // judged, so the tests below look at the recorded phase.
        Xe_AnswerReader::Record(m_info, m_info.m_nStreamKind, phase, name);
        if (m_info.m_nPhase == XE_PHASE_ERROR) {
            m_job->m_nPartKind = XE_PART_WHOLE;
            m_job->m_result.AddMsg(kErrAnalyze, kSource, __LINE__, W(m_job->m_strRequestId),
                                   (const WCHAR*)nullptr);
            m_job->m_answer.Empty();
            return;
        }
        if (m_info.m_nPhase == XE_PHASE_END) m_job->m_nPartKind = XE_PART_WHOLE;
        m_job->m_answer.Empty();
        // From here the answer is treated like a first part. SetDSList fills the table and raises
        // the event itself, which SetNextData does not do for answers read in parts.
        m_ds.SetDSList(m_job);
    }

    int OnVariables(Xe_VariableList& vars, bool, bool atDataset) override {
        if (const Xe_Variable* debug = m_job->m_answerVars.GetItem(u"__DebugMsg__")) {
            const Xe_WString value = debug->GetVar().ToString();
            if (!value.IsEmpty())
                XeDatasetCompReport(m_ds, kErrWarning, W(m_job->m_strRequestId), W(value));
        }
        // A section without ErrorCode leaves the job's code as it was. SetNextData turned negative
        // codes away before the reading began, so a negative value here comes from this section. A
        // missing ErrorMsg counts as "SUCC".
        if (const Xe_Variable* code = vars.GetItem(u"ErrorCode"))
            m_job->m_nErrorCode = (int)code->GetVar().ToInteger();
        const Xe_Variable* message = vars.GetItem(u"ErrorMsg");
        m_job->m_strErrorMsg = message ? message->GetVar().ToString() : Xe_WString(u"SUCC");
        // A negative code stops the reading in the error phase before any variable of the section
        // is handed to the form or added to the job's list.
        if (m_job->m_nErrorCode < 0) {
            m_ds.FireOnFail(m_job->m_nErrorCode, m_job->m_strErrorMsg, 1);
            return XE_PHASE_ERROR;
        }
        if (Xe_Container* form = XeDatasetCompForm(m_ds))
            for (int i = 0, n = vars.Count(); i < n; ++i)
                if (const Xe_Variable* v = vars.GetItem(i)) form->SetVariable(*v);
        m_job->m_answerVars.Append(&vars);
        // The section ends at a "dataset" line; one cut by the end of the part is read
        // again with the next.
        return atDataset ? XE_PHASE_HEAD : XE_PHASE_VARLIST;
    }

    // Registers the dataset whose head was just read and hands a head of the target to
    // the component, so that bound components get the columns before the rows.
    // Appending keeps the rows there are: the head is not taken over them.
    void OnHead(Xe_Dataset& received) override {
        // NextFireRow starts at 0 because the head brings columns but no rows yet. With
        // FireFirstCount 0 and FireNextCount 50, the empty table already crosses the threshold:
        // Assign raises the first event and the next threshold is 50. With FireFirstCount 100
        // nothing is raised until 100 rows are in.
        if (Own(received.m_strId) && !m_ds.AppendMode) {
            m_ds.NextFireRow = 0;
            m_ds.Assign(&received, XE_PART_BIN_NEXT);
        }
    }

    Xe_Dataset* RowTarget(const Xe_WString& name, Xe_Dataset* received,
                          Xe_Dataset*& appendTo) override {
        // Rows of other datasets stay in their received dataset. Rows of the target are read
        // straight into the component's table, unless its layout is kept: then they go into the
        // received one first and are appended to the table, since the columns of the two may
        // differ.
        if (!Own(name)) return received;
        if (!m_ds.DataTable.GetKeepLayout()) return &m_ds.DataTable;
        appendTo = &m_ds.DataTable;
        return received;
    }

    void OnRows(const Xe_WString& name, bool complete) override {
        if (Own(name)) XeAnswerNotifyRows(m_ds, complete);
    }

    void OnOver() override {
        if (m_text) m_job->m_nPartKind = XE_PART_CSV_LAST;
    }

    void OnEnd() override {
        // The target may be missing because the answer named its dataset differently. Without a
        // ServiceDSetID, SetDSList is asked again, and it falls back to the last received dataset.
        // With one, the missing name is an error and the fail event is raised.
        Xe_Dataset* received = m_job->m_datasets.GetSafeItem(TargetName(m_ds), 0);
        if (!received) {
            if (m_ds.ServiceDSetID.IsEmpty()) {
                m_ds.SetDSList(m_job);
                return;
            }
            m_ds.SetError(kErrNotFound, XeDatasetCompMessage(kErrNotFound, W(m_ds.ServiceDSetID)));
            m_job->m_nPartKind = XE_PART_WHOLE;
            m_ds.FireOnFail(m_ds.LastErrorCode, m_ds.LastErrorMsg, 1);
            return;
        }
        // The cache file is to hold every row.
        if (m_job->m_nCacheLevel != 0) received->Assign(&m_ds.DataTable);
    }

    void OnFailure(Xe_AnswerReader::Failure what, const Xe_WString& name) override {
        // A bad head or bad rows leave a message in the job's result and keep the part kind. A
        // missing dataset, name or target also breaks off the answer. Text behind the end just
        // marks a CSV answer as finished, and bad variables are passed over.
        switch (what) {
        case Xe_AnswerReader::XE_ANSWER_BAD_HEAD:
            m_job->m_result.AddMsg(kErrAnalyze, kSource, __LINE__, u"Unknown", (const WCHAR*)nullptr);
            break;
        case Xe_AnswerReader::XE_ANSWER_NO_DATASET:
        case Xe_AnswerReader::XE_ANSWER_NO_NAME:
        case Xe_AnswerReader::XE_ANSWER_NO_TARGET:
            m_job->m_result.AddMsg(kErrMemory, kSource, __LINE__, (const WCHAR*)nullptr);
            Broken(XE_PART_WHOLE);
            break;
        case Xe_AnswerReader::XE_ANSWER_BAD_ROWS:
            m_job->m_result.AddMsg(kErrAnalyze, kSource, __LINE__, W(name), (const WCHAR*)nullptr);
            break;
        case Xe_AnswerReader::XE_ANSWER_TRAILING:
            if (m_text) m_job->m_nPartKind = XE_PART_CSV_LAST;
            break;
        case Xe_AnswerReader::XE_ANSWER_BAD_VARIABLES: break;
        }
    }

    Xe_DatasetComp& m_ds;
    Xe_CommParam* m_job;
    // The order of these members matters: m_text and m_reader are initialised from m_info, and
    // members are initialised in the order of their declaration.
    Xe_StreamInfo_DatasetComm& m_info;
    const bool m_text;
    Xe_AnswerReader m_reader;
};

} // namespace

// ---------------------------------------------------------------- receiving

LONG Xe_DatasetComp::SetDSList(Xe_CommParam* job) {
    if (!job) return 0;
    // The adapter has read the first part of a partial answer; what it did not take it
    // keeps and sends in front of the next part.
    if (IsIncremental(job)) job->m_answer.Empty();
    Xe_Container* form = XeDatasetCompForm(*this);
    // The rows go before the answer is checked, so a failed load leaves an empty table, while a
    // failed append keeps the rows there are. The return value is 0 on every path; the outcome
    // shows in the events and in the last error.
    if (AppendMode != 1) DeleteAllRows();
    if (const Xe_Variable* debug = job->m_answerVars.GetItem(u"__DebugMsg__")) {
        const Xe_WString value = debug->GetVar().ToString();
        if (!value.IsEmpty()) XeDatasetCompReport(*this, kErrWarning, W(job->m_strRequestId), W(value));
    }
    // The variables reach the form before the errors are tested, so a form sees them for a failed
    // answer too.
    if (form)
        for (int i = 0, n = job->m_answerVars.Count(); i < n; ++i)
            if (const Xe_Variable* v = job->m_answerVars.GetItem(i)) form->SetVariable(*v);
    // Failures are tested in a fixed order: messages collected while reading, then a negative
    // error code of the service, then a missing dataset. The first that applies ends the job as a
    // whole answer and raises one fail event.
    if (job->m_result.Count() > 0) {
        Xe_WString text;
        Xe_MsgView().GetMsgStr(XeGetLocaleCP(), text, &job->m_result, XE_MSGVIEW_DECCODE, u':',
                               0, 0);
        job->m_nPartKind = XE_PART_WHOLE;
        FireOnFail(job->m_result.GetLastCode(), text, 1);
        return 0;
    }
    if (job->m_nErrorCode < 0) {
        job->m_nPartKind = XE_PART_WHOLE;
        FireOnFail(job->m_nErrorCode, job->m_strErrorMsg, 1);
        return 0;
    }
    SetError(job->m_nErrorCode, job->m_strErrorMsg);
    Xe_Dataset* received;
    const WCHAR* lookedFor = TargetName(*this);
    if (!IsIncremental(job)) {
        received = ChooseReceived(*this, job);
    } else {
        received = job->m_datasets.GetSafeItem(lookedFor, 0);
        const int kind = job->m_nPartKind;
        // A partial answer may carry several datasets, and the wanted one may come late. As long
        // as the phase is not the end and the kind is neither whole nor last binary, its absence
        // is no error and no event is raised.
        if (!received && job->m_pStreamInfo->m_nPhase != XE_PHASE_END &&
            kind != XE_PART_WHOLE && kind != XE_PART_BIN_LAST)
            return 0; // not there yet: a later part brings it
        // In a partial answer without a ServiceDSetID the last dataset received stands in for
        // "output", whereas ChooseReceived takes the first one of a whole answer.
        if (!received && ServiceDSetID.IsEmpty())
            received = job->m_datasets.GetSafeItem(job->m_datasets.Count() - 1, 0);
    }
    if (!received) {
        SetError(kErrNotFound, XeDatasetCompMessage(kErrNotFound, lookedFor));
        job->m_nPartKind = XE_PART_WHOLE;
        FireOnFail(LastErrorCode, LastErrorMsg, 1);
        return 0;
    }
    if (AppendMode) {
        AppendReceived(*this, received, DataTable.GetKeepLayout());
        DataTable.SetUpdate(1);
        // Append mode has to outlast the first part, or the next one would replace the rows. A
        // whole answer ends it here; otherwise SetNextData ends it with the last part.
        if (job->m_nPartKind == XE_PART_WHOLE) AppendMode = 0;
    } else {
        if (DataTable.GetKeepLayout()) {
            const int tracking = DataTable.SetUpdate(0);
            DataTable.Append(received, 1, 1);
            DataTable.SetUpdate(tracking);
        } else {
            DataTable.Assign(received);
        }
        DataTable.SetUpdate(1);
        SetRowPosition(0);
    }
    if (LastErrorMsg.IsEmpty()) LastErrorMsg = u"Success to Load the Data!";
    // The threshold is reset before the rule is applied, so counting starts anew with each first
    // part. With first 100, step 50 and 130 rows, the first event is raised and the next threshold
    // becomes 150.
    NextFireRow = FireFirstCount;
    ApplyThreshold(*this, job->m_nPartKind, Raise::Virtual);
    return 0;
}

LONG Xe_DatasetComp::SetNextData(Xe_CommParam* job) {
    if (!job || job->m_nErrorCode < 0) return 0;
    DataTable.SetUpdate(0);
    // This is the kind on arrival and serves to choose the reader. The tests after the reading
    // look at the job again, because the reader may have changed the kind, for instance to the
    // last CSV part.
    const int kind = job->m_nPartKind;
    const bool xml = kind == XE_PART_XML_FIRST || kind == XE_PART_XML_NEXT || kind == XE_PART_XML_LAST;
    const bool incremental = !xml && IsIncremental(job);
    if (xml) {
        TakeXmlPart(*this, job);
        // The adapter has read the XML part itself; nothing of it is left to read.
        job->m_answer.Empty();
    } else if (incremental) {
        ComponentParts(*this, job).Run();
    } else {
        // First binary layout: the first pair of the output list names the received dataset.
        Xe_VariableList outputs;
        outputs.SetStr(job->m_strOutDatasets);
        // A list such as "ds1=Output", the form GetDatasetStream builds, gives "Output". An empty
        // list gives an empty name.
        const Xe_WString name = outputs.Count() > 0 ? outputs.Var(0).ToString() : Xe_WString();
        Xe_Dataset* received = job->m_datasets.GetSafeItem((const WCHAR*)name, 0);
        int count = 0;
        if (DataTable.GetKeepLayout() && received) {
            // The received dataset is emptied before it reads this part. Otherwise the rows of the
            // part before would be appended to the table a second time.
            received->DeleteAll();
            received->ApplyChange();
            received->LoadNext(job->m_answer, 0, count);
            const int tracking = DataTable.SetUpdate(0);
            DataTable.Append(received, 1, 1);
            DataTable.SetUpdate(tracking);
        } else {
            DataTable.LoadNext(job->m_answer, 0, count);
        }
    }
    if (IsLastPart(job->m_nPartKind) && job->m_nCacheLevel != 0)
        if (Xe_Dataset* received = ChooseReceived(*this, job)) received->Assign(&DataTable);
    if (IsLastPart(job->m_nPartKind) || job->m_nPartKind == XE_PART_XML_LAST) AppendMode = 0;
    DataTable.SetUpdate(1);
    // Answers read in parts have raised their events through OnRows or SetDSList by now; applying
    // the rule again would raise them twice.
    if (!incremental) ApplyThreshold(*this, job->m_nPartKind, Raise::Fire);
    return 0;
}

LONG Xe_DatasetComp::Assign(Xe_Dataset* received, int mode) {
    int failed = 0;
    // With a kept layout the rows are cleared even when there is nothing to assign, while without
    // it a null source leaves the table untouched. The result is 1 either way, so a failure shows
    // through the fail event.
    if (DataTable.GetKeepLayout()) {
        const int tracking = DataTable.SetUpdate(0);
        DataTable.DeleteAll();
        DataTable.ApplyChange();
        if (received) DataTable.Append(received, 1, 1);
        DataTable.SetUpdate(tracking);
        failed = received ? 0 : 1;
    } else {
        failed = !received || DataTable.Assign(received) < 0;
    }
    if (failed) {
        // A failed assignment leaves the grids drawing: nothing will end a pause.
        FireOnFail(-1, u"Fail to Assign the Dataset of Source", 1);
        return 1;
    }
    XePauseBoundGrids(*this);
    SetRowPosition(0);
    DataTable.SetUpdate(1);
    SetError(0, u"Success to Assign the Dataset of Source");
    // The mode is a part kind and decides the event. OnHead passes a further binary part, so the
    // event depends on the thresholds; SetContents passes the last one, which reports the dataset
    // as loaded.
    ApplyThreshold(*this, mode, Raise::Fire);
    return 1;
}

// ---------------------------------------------------------------- inline contents

namespace {

bool TakesNoContents(const Xe_DatasetComp& dataset) {
    // Type 32 itself and type 35 still take contents, and so does type 0 unless it is logical. For
    // the others, each SetContents returns 0 and changes nothing.
    const int type = dataset.DatasetTypeCode;
    return (type > 32 && type != 35) || (type == 0 && dataset.IsLogicalFlag);
}

const Xe_DOMElement* FirstElement(const Xe_DOMElemList* list) {
    for (int i = 0, n = list ? list->Count() : 0; i < n; ++i)
        if (xe_platform::IsElement(list->GetItem(i))) return list->GetItem(i);
    return nullptr;
}

// The element to load from: the first top element when it is "Contents", else its first
// child when that is.
const Xe_DOMElement* ContentsElement(const Xe_XmlDOM& document) {
    const Xe_DOMElement* top = FirstElement(&document);
    if (!top) return nullptr;
    if (Same(top->GetTag(), u"Contents")) return top;
    const Xe_DOMElement* child = FirstElement(top->GetChildList());
    return child && Same(child->GetTag(), u"Contents") ? child : nullptr;
}

LONG LoadContents(Xe_DatasetComp& dataset, const Xe_DOMElement& element) {
    // The table is cleared before the load, columns included, so contents that do not load leave
    // it empty rather than with its earlier rows.
    dataset.DataTable.ClearAll();
    if (dataset.DataTable.LoadDataXml(element, 1) < 0) {
        dataset.SetError(kErrAnalyze, XeDatasetCompMessage(kErrAnalyze, W(dataset.GetID())));
        dataset.FireOnFail(dataset.LastErrorCode, dataset.LastErrorMsg, 1);
        return -1;
    }
    dataset.DataTable.SetUpdate(1);
    dataset.SetError(0, u"Success to Load the Dataset");
    dataset.OnLoadCompleted(0, dataset.LastErrorMsg, XE_DSLOAD_LOADED);
    return 0;
}

} // namespace

LONG Xe_DatasetComp::SetContents(Xe_WString& text) {
    if (TakesNoContents(*this)) return 0;
    // Parsed and checked before anything is cleared: text that does not load leaves the
    // rows and the contents as they were.
    Xe_XmlDOM parsed;
    if (!text.IsEmpty() && parsed.LoadXML(text) == 0) {
        // One report: the text that did not load, then the contents refused.
        if (Xe_Container* form = XeDatasetCompForm(*this)) {
            const Xe_WString id = GetID();
            xe_platform::ReportTo(*form, kSource, __LINE__,
                                  {{kErrParse, W(text)}, {kErrContents, W(id)}});
        }
        return kErrContents;
    }
    // Empty text is not parsed at all and arrives here with an empty document. It is a request to
    // clear: contents and table are emptied, 0 is returned and no event is raised.
    if (!FirstElement(&parsed)) {
        Contents.Clear();
        DataTable.ClearAll();
        return 0;
    }
    const Xe_DOMElement* element = ContentsElement(parsed);
    if (!element) {
        XeDatasetCompReport(*this, kErrContents, W(GetID()));
        return kErrContents;
    }
    // The whole document is kept, with any element around "Contents". The element to load still
    // points into the parsed document, which lives until this call returns.
    Contents = parsed;
    return LoadContents(*this, *element);
}

LONG Xe_DatasetComp::SetContents(const Xe_DOMElement* element) {
    if (TakesNoContents(*this)) return 0;
    // A null element empties the contents but leaves the table's rows, unlike empty text in the
    // overload above. An element with another tag is added before it is refused, so it stays in
    // the contents.
    Contents.Clear();
    if (!element) return 0;
    Contents.Add(element);
    if (!Same(element->GetTag(), u"Contents")) {
        XeDatasetCompReport(*this, kErrContents, W(GetID()));
        return kErrContents;
    }
    return LoadContents(*this, *element);
}

LONG Xe_DatasetComp::SetContents(Xe_Dataset* dataset) {
    if (TakesNoContents(*this)) return 0;
    Contents.Clear();
    Xe_DOMElement scratch;
    if (!dataset || dataset->SaveDataXml(scratch, 0, 0) < 0) {
        XeDatasetCompReport(*this, kErrSaveXml, W(GetID()));
        return kErrSaveXml;
    }
    Xe_DOMElement* written = nullptr;
    for (int i = 0, n = scratch.GetChildCount(); i < n && !written; ++i) {
        Xe_DOMElement* child = scratch.GetChildElement(i);
        if (child && Same(child->GetTag(), u"Dataset")) written = child;
    }
    if (!written) return 0;
    // The saved "Dataset" element is renamed and loses its attributes, so that the stored contents
    // have the tag the other overloads accept.
    written->ClearAttrList();
    written->SetTag(u"Contents");
    for (int i = 0, n = scratch.GetChildCount(); i < n; ++i)
        if (const Xe_DOMElement* child = scratch.GetChildItem(i)) Contents.Add(*child);
    // Its own table is already what it would take.
    if (dataset == &DataTable) return 0;
    DataTable.ClearAll();
    Assign(dataset, XE_PART_BIN_LAST);
    return 0;
}

int Xe_DatasetComp::LoadDataXML(Xe_WString& xml) {
    SetError(0, u"Success to LoadXML!");
    AppendMode = 0;
    Xe_XmlDOM parsed;
    if (xml.IsEmpty() || parsed.LoadXML(xml) == 0) return 0;
    const Xe_DOMElement* root = FirstElement(&parsed);
    // The expected shape is a "root" element with a "Dataset" child. Text of any other shape
    // returns 0, keeps the rows and raises no event; 1 is returned after a successful load.
    if (!root || !Same(root->GetTag(), u"root")) return 0;
    const Xe_DOMElement* element = nullptr;
    for (int i = 0, n = root->GetChildCount(); i < n && !element; ++i) {
        const Xe_DOMElement* child = root->GetChildItem(i);
        if (xe_platform::IsNamed(child, u"Dataset")) element = child;
    }
    if (!element) return 0;
    if (DataTable.LoadDataXml(*element, 1) < 0) {
        SetError(kErrAnalyze, XeDatasetCompMessage(kErrAnalyze, W(GetID())));
        FireOnFail(LastErrorCode, LastErrorMsg, 1);
        return 0;
    }
    // The table gets the component's id again, whatever id the loaded element brought along.
    DataTable.SetId(Component.GetID());
    DataTable.SetUpdate(1);
    SetError(0, u"Success to Load the Dataset");
    OnLoadCompleted(0, LastErrorMsg, XE_DSLOAD_LOADED);
    return 1;
}

LONG Xe_DatasetComp::AppendDataset(const Xe_WString& datasetId, int, int) {
    Xe_Container* form = XeDatasetCompForm(*this);
    Xe_DatasetComp* other = form ? form->GetDatasetComp(datasetId) : nullptr;
    if (!other) return 0;
    const int appended = DataTable.Append(&other->DataTable, 0, 0);
    // Success is judged by the table having columns, not by the number of rows appended. Appending
    // an empty dataset to a table with columns thus still raises the append event.
    if (DataTable.GetColCount() > 0) {
        SetError(0, u"Success to Append the Data!");
        OnLoadCompleted(0, LastErrorMsg, XE_DSLOAD_APPEND);
        return appended;
    }
    FireOnFail(-1, u"Fail to Append!", 0);
    return 0;
}

int Xe_DatasetComp::SaveDatasetXml(Xe_Buffer& buffer, int pretty, int declaration) {
    return DataTable.SaveDataXml(buffer, pretty, declaration, 0, 0);
}

// ---------------------------------------------------------------- data object and source

LONG Xe_DatasetComp::AddBindDataObject() {
    Xe_Container* form = XeDatasetCompForm(*this);
    if (IsXmlBound && !DataObject.IsEmpty() && form) form->AddBindDataObject(DataObject, this);
    if (DatasetTypeCode <= 32) return 0;
    // A view is tied to its source twice, table to table and component to component, and both ties
    // are set or cleared together. The form's record is deleted before it is added, so that a
    // repeated call does not leave a second one.
    if (IsLogicalFlag && SourceDataset) {
        DataTable.SetBindDataSet(&SourceDataset->DataTable);
        SetBindDataset(SourceDataset);
        if (!DataObject.IsEmpty() && form) {
            form->DeleteBind(DataObject, Xe_WString(), this, Xe_WString(), 0);
            form->AddBind(DataObject, Xe_WString(), this, Xe_WString(), 1);
        }
    } else {
        DataTable.SetBindDataSet(nullptr);
        SetBindDataset(nullptr);
    }
    return 0;
}

namespace {

constexpr int kErrNoContainer = XE_MSG_NO_CONTAINER;
constexpr int kErrLoad = XE_MSG_DATASET_INFO_LOAD;
constexpr int kErrNoGlobal = XE_MSG_NO_GLOBAL_INFO;
constexpr int kErrRefused = XE_MSG_LOGICAL_BIND_REFUSED;

// Whether the dataset may view the source: a source that is itself a view (other than a
// Group dataset) or bound to a data object is refused, and so is one whose chain of
// sources leads back to the dataset, which would view itself.
bool MayView(const Xe_DatasetComp& dataset, const Xe_DatasetComp& source) {
    if (source.IsXmlBound || source.XmlDataObject) return false;
    // For a source that is not of type 35 this excludes a further source, so the walk below looks
    // at one dataset. Longer chains can start only at a type 35 source.
    if (source.DatasetTypeCode != 35 && (source.DatasetTypeCode > 32 || source.SourceDataset))
        return false;
    int steps = 0;
    // If the dataset is already the source's own source, the second step meets it and the view is
    // refused. The limit of 4096 steps ends a walk through a ring that does not contain the
    // dataset.
    for (const Xe_DatasetComp* at = &source; at; at = at->SourceDataset)
        if (at == &dataset || ++steps > 4096) return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- the DataObject link

LONG Xe_DatasetComp::set_DataObject(const Xe_VariantList*, const Xe_Variant& value) {
    Xe_Container* form = XeDatasetCompForm(*this);
    // Before the component is loaded, its fields and table links are set but nothing is registered
    // with the form. After that, the records under the old name must go first, while DataObject
    // and the two flags still describe them.
    const bool linked = LoadedFlag != 0;
    if (linked && !DataObject.IsEmpty() && form) {
        if (IsXmlBound) form->DeleteBindDataObject(DataObject, this);
        if (IsLogicalFlag) form->DeleteBind(DataObject, Xe_WString(), this, Xe_WString(), 0);
    }
    DataObject = value.ToString();
    // The name is looked up both as a data object and as a dataset. A dataset found makes this one
    // logical only for type 0 or a type above 32.
    XmlDataObject = form && !DataObject.IsEmpty() ? form->FindDataObject(DataObject) : nullptr;
    IsXmlBound = XmlDataObject ? 1 : 0;
    SourceDataset = form && !DataObject.IsEmpty() ? form->GetDatasetComp(DataObject) : nullptr;
    IsLogicalFlag = SourceDataset && (DatasetTypeCode == 0 || DatasetTypeCode > 32) ? 1 : 0;
    if (linked && IsXmlBound && form) form->AddBindDataObject(DataObject, this);
    if (SourceDataset && !MayView(*this, *SourceDataset)) {
        XeDatasetCompReport(*this, kErrRefused, W(GetID()));
        return -1;
    }
    if (!SourceDataset && !linked) return 0;
    if (IsLogicalFlag && SourceDataset) {
        if (linked) DataTable.SetLogicalType(DatasetTypeCode);
        DataTable.SetBindDataSet(&SourceDataset->DataTable);
        SetBindDataset(SourceDataset);
        if (linked) {
            if (form) form->AddBind(DataObject, Xe_WString(), this, Xe_WString(), 1);
            if (DataTable.GetRecalcSwitch()) ApplyDataFrmDataObject(0);
        }
    } else {
        DataTable.SetBindDataSet(nullptr);
        SetBindDataset(nullptr);
    }
    if (linked && DataTable.GetRecalcSwitch()) OnLoadCompleted(0, Xe_WString(), XE_DSLOAD_LOADED);
    return 0;
}

LONG Xe_DatasetComp::method_LoadFromDataObject(const Xe_VariantList* args, Xe_Variant&) {
    if (args && args->Count() > 0) {
        const Xe_WString text = (*args)[0].ToString();
        // The one argument has two meanings: a path for a component bound to a data object, else
        // the pivot key of a logical one. It is stored before the data is applied and remains for
        // later calls.
        if (IsXmlBound) XPath = text;
        else if (IsLogicalFlag) PivotKey = text;
    }
    if (DataObject.IsEmpty()) return 0;
    if (ApplyDataFrmDataObject(1) != 0) return 0;
    // The loaded event needs a logical dataset, or a data object together with a path. In other
    // cases the data is applied without an event.
    if (!IsLogicalFlag && !(XmlDataObject && !XPath.IsEmpty())) return 0;
    OnLoadCompleted(0, Xe_WString(), XE_DSLOAD_LOADED);
    return 0;
}

// ---------------------------------------------------------------- requests

namespace {

// A load that replaces the rows (append 0) or adds to them (append 1); a refused
// request is reported.
LONG StartLoad(Xe_DatasetComp& comp, int append) {
    // The mode is stored now because SetDSList reads it when the answer arrives. Clearing
    // LoadedFlag makes the dataset list count an automatic dataset as not yet loaded.
    comp.AppendMode = append;
    comp.LoadedFlag = 0;
    Xe_Buffer unused;
    const LONG result = comp.GetDatasetStream(unused, 0);
    if (result != 0) XeDatasetCompReport(comp, kErrLoad, W(comp.GetID()));
    return result;
}

} // namespace

LONG Xe_DatasetComp::LoadData(int) { return StartLoad(*this, 0); }

LONG Xe_DatasetComp::Append() { return StartLoad(*this, 1); }

LONG Xe_DatasetComp::Load(const WCHAR* url) {
    // The address stays in ServiceID, so a later LoadData or Append asks the same service again.
    // Null gives an empty one, which GetDatasetStream treats as nothing to request.
    ServiceID = url ? url : u"";
    return LoadData(0);
}

LONG Xe_DatasetComp::GetDatasetStream(Xe_Buffer&, int) {
    SetError(1, Xe_WString());
    Xe_Container* form = XeDatasetCompForm(*this);
    if (!form) return kErrNoContainer;
    Xe_PlatformGlobal* global = form->GetPlatformGlobal();
    if (!global) {
        XeDatasetCompReport(*this, kErrNoGlobal, nullptr);
        return kErrNoGlobal;
    }
    // Without a service there is nothing to wait for, so the component counts as loaded at once.
    // Rows it already has are announced, but only when the form has started.
    if (ServiceID.IsEmpty()) {
        LoadedFlag = 1;
        if (DataTable.GetColCount() > 0 && DataTable.GetRowCount() > 0) {
            SetError(0, u"data is ready,but there is no URL data!");
            if (form->GetLoadState() == XE_CONTAINER_STARTED)
                OnLoadCompleted(0, LastErrorMsg, XE_DSLOAD_LOADED);
        }
        return 0;
    }
    const Xe_WString id = GetID();
    const Xe_WString output = id + u"=Output";
    // A priority rule other than "Normal" hands the request to the form's real-time group. A form
    // without such a group falls through to the cache manager, like an ordinary request.
    if (!PriorityRule.IsEmpty() && !Same(PriorityRule, u"Normal"))
        if (Xe_GroupTransactionObject* group = form->GetRealTimeGroup())
            return group->AddTR(form, id, ServiceID, Xe_WString(), output, Argument, Xe_WString(),
                                PriorityRule, 0);
    Xe_CacheMng* manager = global->GetCacheMng();
    if (!manager) return 0;
    return (int)manager->GetDataset(this, id, ServiceID, Xe_WString(), nullptr, nullptr, output,
                                    Argument, Xe_WString(), global->GetShareVarList(), -1, nullptr,
                                    0, nullptr, -1);
}
