// Transaction answers reaching a form: a whole answer or first part (SetDSList) and the
// further parts of a partial answer, read by the answer reader into the output datasets
// (SetNextData), ending in the transaction's callback.
//
// The answer buffer of a job holds what is still to be read: after each part the reader
// leaves its unread rest there and the cache manager appends the next part behind it.
#include "platform/Xe_AnswerParts.h"
#include "XeClassLib/Xe_AnswerReader.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "XeClassLib/Xe_DataStream.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_TextHelpers.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_form::W;

namespace {

const char kSource[] = "Service\\Form\\Xe_ContainerAnswers";

enum : int {
    XE_ERR_NOT_FOUND = XE_MSG_DATASET_NOT_FOUND,
    XE_ERR_MEMORY = XE_MSG_MEMORY_FAILURE,
    XE_ERR_ANALYZE = XE_MSG_DATASET_BINARY,
    XE_ERR_STREAM = XE_MSG_STREAM_ANALYZE, // the answer's stream ended before its end
    XE_WARN_VALUE = XE_MSG_TWO_LINES,
    // The stream kind of an answer whose callback has run: later parts are ignored.
    XE_FORMAT_ANSWERED = -2,
};

using xe_text::Same;

bool IsLastPart(int kind) {
    return kind == XE_PART_BIN_LAST || kind == XE_PART_CSV_LAST;
}

// The stream state of a partial binary (second layout) or CSV answer, else null.
Xe_StreamInfo_DatasetComm* PartialState(Xe_CommParam* job) {
    return Xe_AnswerReader::IsPartial(job->m_pStreamInfo) ? job->m_pStreamInfo : nullptr;
}

// Every message of the result as display lines, decimal codes and ":" as separator.
Xe_WString ResultText(const Xe_Result& result) {
    Xe_WString text;
    Xe_MsgView().GetMsgStr(XeGetLocaleCP(), text, &result, XE_MSGVIEW_DECCODE, u':', 0, 0);
    return text;
}

void Add(Xe_CommParam* job, int code, const WCHAR* first = nullptr) {
    if (first)
        job->m_result.AddMsg(code, kSource, __LINE__, first, (const WCHAR*)nullptr);
    else
        job->m_result.AddMsg(code, kSource, __LINE__, (const WCHAR*)nullptr);
}

// Before a part of an answer first replaces a dataset's rows, they are kept: an answer
// that fails gives them back, so that nothing of it stays applied.
void KeepRows(Xe_StreamInfo_DatasetComm* info, const Xe_WString& local, Xe_DatasetComp* component) {
    if (!info || !component || info->m_keptOutputs.FindId(W(local)) >= 0) return;
    info->m_keptOutputs.AddDataset(W(local), component->GetSafeDataset());
}

// A failed answer: the datasets its parts changed get their rows back, unless the
// server framed the answer in parts, whose completed parts stay applied.
void GiveRowsBack(Xe_Container& form, Xe_CommParam* job) {
    Xe_StreamInfo_DatasetComm* info = job->m_pStreamInfo;
    if (!info || info->m_keptOutputs.Count() == 0) return;
    if (!info->m_bFramedParts) {
        int code = job->m_result.GetFirstError();
        if (!code) code = job->m_nErrorCode;
        for (int i = 0, n = info->m_keptOutputs.Count(); i < n; ++i) {
            const Xe_Dataset* kept = info->m_keptOutputs.GetItem(i);
            Xe_DatasetComp* component = kept ? form.GetDatasetComp(kept->m_strId) : nullptr;
            if (!component) continue;
            Xe_Dataset* rows = component->GetSafeDataset();
            const int tracking = rows->SetUpdate(0);
            rows->Assign(kept);
            rows->SetUpdate(tracking);
            component->FireOnLoadCompleted(code, job->m_strErrorMsg, 0);
        }
    }
    info->m_keptOutputs.Clear();
}

// The answer failed (transport, a stream cut short or broken); an output without its
// local dataset is reported but fails nothing else.
bool Failed(const Xe_CommParam* job) {
    for (int i = 0, n = job->m_result.Count(); i < n; ++i) {
        const int code = job->m_result.GetMessageW(i)->GetCode();
        if (code < 0 && code != XE_ERR_NOT_FOUND) return true;
    }
    return false;
}

// The output item names (local ids) by their values (answer names); the first match.
const Xe_WString* LocalOf(const Xe_VariableList& outputs, const Xe_WString& answerName) {
    for (int i = 0, n = outputs.Count(); i < n; ++i)
        if (Same(W(outputs.Var(i).ToString()), W(answerName))) return &outputs.Id(i);
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- whole answers

namespace {

// The outcome of a job that failed in transport or parsing: its first error and the
// display text of that error's message.
void FirstError(Xe_Container& form, const Xe_CommParam* job, int& code, Xe_WString& message) {
    code = job->m_result.GetFirstError();
    if (!code) code = job->m_result.GetLastCode();
    const Xe_Message* first = job->m_result.GetFirstErrorMsg();
    message = first ? form.GetResultMessage(*first) : Xe_WString();
}

} // namespace

LONG Xe_Container::SetDSList(Xe_CommParam* job) {
    if (!job) return 0;
    const Xe_WString serviceId = job->m_strRequestId;
    const Xe_WString callback = job->m_strCallback;
    const int kind = job->m_nPartKind;
    // A group waits for every entry: its bookkeeping runs even without a callback name.
    const bool inGroup = job->m_pOwningGroup && job->m_pRootGroup;

    if (const Xe_Variable* debug = job->m_answerVars.GetItem(u"__DebugMsg__")) {
        const Xe_WString text = debug->GetVar().ToString();
        if (!text.IsEmpty())
            xe_form::ReportTo(*this, kSource, __LINE__, {{XE_WARN_VALUE, W(serviceId), W(text)}});
    }
    for (int i = 0, n = job->m_answerVars.Count(); i < n; ++i)
        if (const Xe_Variable* v = job->m_answerVars.GetItem(i)) SetVariable(*v);

    if (job->m_result.GetLastCode() != 0) {
        GiveRowsBack(*this, job);
        int code = 0;
        Xe_WString message;
        FirstError(*this, job, code, message);
        if (callback.IsEmpty()) FireOnError(Xe_WString(), job->m_result);
        if (!callback.IsEmpty() || inGroup) Call_CallBack(callback, serviceId, code, message, job);
        return 0;
    }

    Xe_StreamInfo_DatasetComm* partial = PartialState(job);
    Xe_VariableList outputs(0);
    if (partial)
        outputs = partial->m_outMap;
    else
        outputs.SetStr(W(job->m_strOutDatasets));
    if (kind == XE_PART_XML_FIRST) return 0;

    if (job->m_nErrorCode < 0) {
        if (callback.IsEmpty()) {
            tag_XE_ERRORMSG record;
            record.strSource = serviceId;
            record.nCode = job->m_nErrorCode;
            record.strMessage = job->m_strErrorMsg;
            record.result.AddMsg(job->m_nErrorCode, kSource, __LINE__, W(job->m_strErrorMsg),
                                 (const WCHAR*)nullptr);
            FireOnError(&record);
        }
        if ((!callback.IsEmpty() || inGroup) && kind != XE_PART_BIN_FIRST)
            Call_CallBack(callback, serviceId, job->m_nErrorCode, job->m_strErrorMsg, job);
        return 0;
    }

    const int before = job->m_result.Count();
    for (int i = 0, n = outputs.Count(); i < n; ++i) {
        const Xe_WString local = outputs.Id(i);
        const Xe_WString answerName = outputs.Var(i).ToString();
        Xe_Dataset* received = job->m_datasets.GetSafeItem(W(answerName), 0);
        if (!received) continue;
        Xe_DatasetComp* component = GetDatasetComp(local);
        if (!component) {
            Add(job, XE_ERR_NOT_FOUND, W(local));
            continue;
        }
        component->SetError(job->m_nErrorCode, job->m_strErrorMsg);
        if (partial && (kind == XE_PART_BIN_FIRST || kind == XE_PART_CSV_FIRST)) KeepRows(partial, local, component);
        int mode = i == n - 1 ? kind : XE_PART_BIN_LAST;
        if (partial) {
            if (partial->m_nPhase == XE_PHASE_DATA &&
                Same(W(received->m_strId), W(partial->m_strReadDataset))) {
                component->NextFireRow = 0;
                mode = kind == XE_PART_WHOLE ? XE_PART_WHOLE : XE_PART_BIN_NEXT;
            } else {
                mode = XE_PART_BIN_LAST;
            }
        }
        component->Assign(received, mode);
    }

    int code = job->m_nErrorCode;
    Xe_WString message = job->m_strErrorMsg;
    if (job->m_result.Count() > before) {
        message = ResultText(job->m_result);
        code = job->m_result.GetLastCode();
    }

    Xe_VariableList inputs(0);
    inputs.SetStr(W(job->m_strInDatasets));
    for (int i = 0, n = inputs.Count(); i < n; ++i) {
        const Xe_WString value = inputs.Var(i).ToString();
        const WCHAR* text = W(value);
        const WCHAR* colon = text[0] ? xe_strchrW(text + 1, u':') : nullptr;
        const Xe_WString id = colon ? Xe_WString(text, (int)(colon - text)) : value;
        Xe_DatasetComp* component = GetDatasetComp(id);
        if (!component) continue;
        component->GetSafeDataset()->ApplyChange();
        if (outputs.FindId(W(id)) < 0) component->FireOnLoadCompleted(0, Xe_WString(), XE_DSLOAD_STATE);
    }

    if ((!callback.IsEmpty() || inGroup) && kind != XE_PART_BIN_FIRST && kind != XE_PART_CSV_FIRST)
        Call_CallBack(callback, serviceId, code, message, job);
    return 0;
}

// ---------------------------------------------------------------- partial answers

namespace {

// A form receiving the further parts of a binary (second layout) or CSV answer: each
// dataset read goes to the local dataset its output item names.
class FormParts : public Xe_AnswerReader::Receiver {
public:
    FormParts(Xe_Container& form, Xe_CommParam* job, Xe_StreamInfo_DatasetComm& info)
        : m_form(form), m_job(job), m_info(info), m_text(Xe_AnswerReader::IsText(info.m_nStreamKind)),
          m_reader(info, job->m_datasets, job->m_answer, IsLastPart(job->m_nPartKind)) {}

    // False when the job went to SetDSList, which ends the answer itself.
    bool Run() {
        m_reader.Read(*this);
        if (m_whole) return m_wait;
        // The last part came and the stream has not ended: it was cut short.
        if (Last() && !Xe_AnswerReader::Ended(m_info)) {
            m_info.m_nPhase = XE_PHASE_ERROR;
            Add(m_job, XE_ERR_STREAM, W(m_job->m_strAddress));
        }
        switch (m_info.m_nPhase) {
        case XE_PHASE_START:
        case XE_PHASE_VARLIST:
        case XE_PHASE_HEAD:
        case XE_PHASE_DATA:
        case XE_PHASE_END: break;
        default: m_job->m_nPartKind = XE_PART_BIN_LAST; break;
        }
        return true;
    }

private:
    bool Last() const { return IsLastPart(m_job->m_nPartKind); }
    int LastKind() const { return m_text ? XE_PART_CSV_LAST : XE_PART_BIN_LAST; }

    Xe_DatasetComp* Local(const Xe_WString& answerName) {
        const Xe_WString* local = LocalOf(m_info.m_outMap, answerName);
        return local ? m_form.GetDatasetComp(*local) : nullptr;
    }

    void OnWhole() override {
        m_whole = true;
        Xe_WString name;
        int phase = 0;
        Xe_WString text = m_text ? m_reader.Text() : Xe_WString();
        if (m_text && Last()) Xe_AnswerReader::DropUnfinishedRow(text);
        const int loaded = Xe_AnswerReader::ReadWhole(m_info.m_nStreamKind, m_job->m_answer, text,
                                                      m_job->m_answerVars, m_job->m_datasets, name, phase);
        // Not even the variables are whole yet: read again with the next part.
        if (phase == XE_PHASE_START && !Last()) {
            m_wait = true;
            return;
        }
        if (phase == XE_PHASE_START) phase = XE_PHASE_ERROR;
        // All of a binary answer is here and its stream has not ended: cut short.
        if (!m_text && Last() && phase != XE_PHASE_ERROR && loaded >= 0 &&
            !Xe_AnswerReader::BinaryEnded(phase, loaded, m_job->m_datasets)) {
            phase = XE_PHASE_ERROR;
            Add(m_job, XE_ERR_STREAM, W(m_job->m_strAddress));
        }
        Xe_AnswerReader::Record(m_info, m_info.m_nStreamKind, phase, name);
        if (!m_text && loaded >= 0) {
            m_info.m_nDeclared = loaded;
            m_info.m_nHeads = m_job->m_datasets.Count();
        }
        if (m_info.m_nPhase == XE_PHASE_END || m_info.m_nPhase == XE_PHASE_ERROR)
            m_job->m_nPartKind = XE_PART_BIN_LAST;
        m_job->m_answer.Empty();
        // While the answer goes on, what was read is applied as a first part would be,
        // without its callback.
        const int kind = m_job->m_nPartKind;
        const bool goesOn = m_info.m_nPhase != XE_PHASE_END && m_info.m_nPhase != XE_PHASE_ERROR;
        if (goesOn) m_job->m_nPartKind = m_text ? XE_PART_CSV_FIRST : XE_PART_BIN_FIRST;
        m_form.SetDSList(m_job);
        if (goesOn)
            m_job->m_nPartKind = kind;
        else
            m_info.m_nStreamKind = XE_FORMAT_ANSWERED;
    }

    int OnVariables(Xe_VariableList& vars, bool ended, bool atDataset) override {
        if (const Xe_Variable* debug = vars.GetItem(u"__DebugMsg__")) {
            const Xe_WString text = debug->GetVar().ToString();
            if (!text.IsEmpty())
                xe_form::ReportTo(m_form, kSource, __LINE__,
                                  {{XE_WARN_VALUE, W(m_job->m_strRequestId), W(text)}});
        }
        if (const Xe_Variable* code = vars.GetItem(u"ErrorCode"))
            m_job->m_nErrorCode = (int)code->GetVar().ToInteger();
        const Xe_Variable* message = vars.GetItem(u"ErrorMsg");
        m_job->m_strErrorMsg = message ? message->GetVar().ToString() : Xe_WString(u"SUCC");
        m_job->m_answerVars.Append(&vars);
        if (m_job->m_nErrorCode < 0) {
            // The answer ends here; the callback (or OnError) comes once, at the end.
            m_job->m_nPartKind = XE_PART_CSV_LAST;
            return XE_PHASE_ERROR;
        }
        for (int i = 0, n = vars.Count(); i < n; ++i)
            if (const Xe_Variable* v = vars.GetItem(i)) m_form.SetVariable(*v);
        if (!ended && !atDataset) return Last() ? XE_PHASE_END : XE_PHASE_VARLIST;
        return XE_PHASE_HEAD;
    }

    // "output", then "Transaction_Temporary_DataSet_ID_%08X" from 0: counted over the
    // whole answer, since complete datasets may have left the job's list.
    Xe_WString Unnamed(const Xe_DatasetList& received) override {
        const int seen = m_info.m_nUnnamed++;
        if (seen == 0 && received.FindId(u"output") < 0) return Xe_WString(u"output");
        Xe_WString name;
        for (unsigned i = seen > 0 ? (unsigned)(seen - 1) : 0;; ++i) {
            name.Format(u"Transaction_Temporary_DataSet_ID_%08X", i);
            if (received.FindId(name) < 0) return name;
        }
    }

    void OnHead(Xe_Dataset& received) override {
        if (Xe_DatasetComp* component = Local(received.m_strId)) {
            if (const Xe_WString* local = LocalOf(m_info.m_outMap, received.m_strId))
                KeepRows(&m_info, *local, component);
            component->NextFireRow = 0;
            component->Assign(&received, XE_PART_BIN_NEXT);
        }
    }

    Xe_Dataset* RowTarget(const Xe_WString& name, Xe_Dataset* received,
                          Xe_Dataset*& appendTo) override {
        Xe_DatasetComp* component = Local(name);
        if (component && component->UseClientLayout && received) {
            appendTo = component->GetSafeDataset();
            return received;
        }
        return component ? component->GetSafeDataset() : received;
    }

    void OnRows(const Xe_WString& name, bool complete) override {
        if (Xe_DatasetComp* component = Local(name)) XeAnswerNotifyRows(*component, complete);
        if (complete && m_job->m_nCacheLevel == 0) m_job->m_datasets.DeleteDataset(W(name));
    }

    void OnOver() override { m_job->m_nPartKind = LastKind(); }

    void OnEnd() override {
        if (m_job->m_nCacheLevel != 0) {
            // The cache file is to hold the whole answer.
            const Xe_VariableList& outputs = m_info.m_outMap;
            for (int i = 0, n = outputs.Count(); i < n; ++i) {
                Xe_Dataset* received =
                    m_job->m_datasets.GetSafeItem(W(outputs.Var(i).ToString()), 0);
                Xe_DatasetComp* component = m_form.GetDatasetComp(outputs.Id(i));
                if (received && component)
                    received->Assign(component->GetSafeDataset());
                else
                    Add(m_job, XE_ERR_NOT_FOUND, W(outputs.Id(i)));
            }
        }
        m_job->m_nPartKind = XE_PART_BIN_LAST;
    }

    void OnFailure(Xe_AnswerReader::Failure what, const Xe_WString& name) override {
        switch (what) {
        case Xe_AnswerReader::XE_ANSWER_BAD_HEAD:
        case Xe_AnswerReader::XE_ANSWER_NO_NAME:
            Add(m_job, XE_ERR_ANALYZE, name.IsEmpty() ? u"(Unknown)" : W(name));
            break;
        case Xe_AnswerReader::XE_ANSWER_NO_DATASET: Add(m_job, XE_ERR_MEMORY); break;
        case Xe_AnswerReader::XE_ANSWER_BAD_ROWS: Add(m_job, XE_ERR_ANALYZE, W(name)); break;
        case Xe_AnswerReader::XE_ANSWER_TRAILING: m_job->m_nPartKind = LastKind(); break;
        case Xe_AnswerReader::XE_ANSWER_BAD_VARIABLES:
        case Xe_AnswerReader::XE_ANSWER_NO_TARGET: break;
        }
    }

    Xe_Container& m_form;
    Xe_CommParam* m_job;
    Xe_StreamInfo_DatasetComm& m_info;
    const bool m_text;
    Xe_AnswerReader m_reader;
    bool m_whole = false; // the stream was read from its start
    bool m_wait = false;  // ... and its variables are not all there yet
};

} // namespace

LONG Xe_Container::SetNextData(Xe_CommParam* job) {
    if (!job || job->m_nPartKind == XE_PART_XML_NEXT) return 0;
    if (job->m_pStreamInfo && job->m_pStreamInfo->m_nStreamKind == XE_FORMAT_ANSWERED) return 0;
    if (job->m_nPartKind == XE_PART_XML_LAST) return SetDSList(job);

    if (Xe_StreamInfo_DatasetComm* partial = PartialState(job)) {
        // An answer already ended delivers nothing more but its last part's callback.
        if (partial->m_nPhase == XE_PHASE_ERROR) {
            if (!IsLastPart(job->m_nPartKind)) return 0;
        } else if (!FormParts(*this, job, *partial).Run()) {
            return 0;
        }
    } else {
        Xe_VariableList outputs(0);
        outputs.SetStr(W(job->m_strOutDatasets));
        if (outputs.Count() > 0 &&
            job->m_datasets.FindId(W(outputs.Var(0).ToString())) >= 0) {
            if (Xe_DatasetComp* component = GetDatasetComp(outputs.Id(0)))
                component->SetNextData(job);
            else
                Add(job, XE_ERR_NOT_FOUND, W(outputs.Id(0)));
        }
    }

    if (!IsLastPart(job->m_nPartKind)) return 0;
    if (Failed(job) || job->m_nErrorCode < 0)
        GiveRowsBack(*this, job);
    else if (job->m_pStreamInfo)
        job->m_pStreamInfo->m_keptOutputs.Clear();
    const Xe_WString callback = job->m_strCallback;
    const bool inGroup = job->m_pOwningGroup && job->m_pRootGroup;
    if (callback.IsEmpty()) {
        if (job->m_nErrorCode < 0) {
            tag_XE_ERRORMSG record;
            record.strSource = job->m_strRequestId;
            record.nCode = job->m_nErrorCode;
            record.strMessage = job->m_strErrorMsg;
            record.result.AddMsg(job->m_nErrorCode, kSource, __LINE__, W(job->m_strErrorMsg),
                                 (const WCHAR*)nullptr);
            FireOnError(&record);
        } else if (job->m_result.Count() > 0) {
            FireOnError(Xe_WString(), job->m_result);
        }
        if (!inGroup) return 0;
    }
    int code = job->m_nErrorCode;
    Xe_WString message = job->m_strErrorMsg;
    if (job->m_result.GetLastCode() != 0 || job->m_result.GetFirstError() != 0)
        FirstError(*this, job, code, message);
    if (job->m_pStreamInfo) job->m_pStreamInfo->m_nStreamKind = XE_FORMAT_ANSWERED;
    Call_CallBack(callback, job->m_strRequestId, code, message, job);
    return 0;
}
