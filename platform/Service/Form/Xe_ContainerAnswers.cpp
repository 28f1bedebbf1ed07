// Transaction answers reaching a form: a whole answer or first part (SetDSList) and the
// further parts of a partial answer read phase by phase into the output datasets
// (SetNextData), ending in the transaction's callback.
//
// The answer buffer of a job holds what is still to be read: after each part the reader
// leaves its unread rest there and the cache manager appends the next part behind it.
#include "../Comm/Xe_DatasetCompLoad.h"
#include "Xe_CodePage.h"
#include "Xe_Container.h"
#include "Xe_ContainerPrivate.h"
#include "Xe_DataStream.h"
#include "Xe_StrFunc.h"
#include "Xe_TextHelpers.h"

using xe_form::W;

namespace {

const char kSource[] = "Service\\Form\\Xe_ContainerAnswers";

enum : int {
    XE_ERR_NOT_FOUND = (int)0x81000111,
    XE_ERR_MEMORY = (int)0x81000112,
    XE_ERR_ANALYZE = (int)0x83b03034,
    XE_WARN_VALUE = (int)0x83b06000,
    XE_FORMAT_BIN2 = 34,
    // The stream kind of an answer whose callback has run: later parts are ignored.
    XE_FORMAT_ANSWERED = -2,
};

using xe_text::Same;

bool IsTextFormat(int format) {
    return (format & 0xF0) == 0x30;
}

bool IsLastPart(int kind) {
    return kind == XE_PART_BIN_LAST || kind == XE_PART_CSV_LAST;
}

// The stream state of a partial binary (second layout) or CSV answer, else null.
Xe_StreamInfo_DatasetComm* PartialState(Xe_CommParam* job) {
    Xe_StreamInfo_DatasetComm* info = job->m_pStreamInfo;
    if (!info || info->GetType() != 1) return nullptr;
    return info->m_nStreamKind == XE_FORMAT_BIN2 || IsTextFormat(info->m_nStreamKind) ? info
                                                                                      : nullptr;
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
        int code = 0;
        Xe_WString message;
        FirstError(*this, job, code, message);
        if (callback.IsEmpty()) FireOnError(Xe_WString(), job->m_result);
        if (!callback.IsEmpty() || inGroup) Call_CallBack(serviceId, callback, code, message, job);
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
            Call_CallBack(serviceId, callback, job->m_nErrorCode, job->m_strErrorMsg, job);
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
        Call_CallBack(serviceId, callback, code, message, job);
    return 0;
}

// ---------------------------------------------------------------- partial answers

namespace {

// The reader of further parts of a binary (second layout) or CSV answer for a form: each
// dataset read goes to the local dataset its output item names.
class AnswerReader {
public:
    AnswerReader(Xe_Container& form, Xe_CommParam* job, Xe_StreamInfo_DatasetComm& info)
        : m_form(form), m_job(job), m_info(info), m_text(IsTextFormat(info.m_nStreamKind)) {}

    // False when the job went to SetDSList, which ends the answer itself.
    bool Run() {
        if (m_text) m_chars = XeAnswerText(m_job->m_answer);
        for (bool go = true; go;) {
            switch (m_info.m_nPhase) {
            case XE_PHASE_START: return WholeStream();
            case XE_PHASE_VARLIST: go = m_text ? Variables() : Broken(); break;
            case XE_PHASE_HEAD: go = Head(); break;
            case XE_PHASE_DATA: go = Rows(); break;
            case XE_PHASE_END: End(); go = false; break;
            default: m_job->m_nPartKind = XE_PART_BIN_LAST; go = false; break;
            }
            if (go && Left() <= 0 && m_info.m_nPhase != XE_PHASE_END) go = false;
        }
        if (m_info.m_nPhase == XE_PHASE_ERROR) m_job->m_nPartKind = XE_PART_BIN_LAST;
        if (m_text)
            XeAnswerKeepText(m_job->m_answer, m_chars, m_pos);
        else
            XeAnswerKeepBytes(m_job->m_answer, m_pos);
        return true;
    }

private:
    int Length() const { return m_text ? m_chars.GetLength() : m_job->m_answer.GetLength(); }
    int Left() const { return Length() - m_pos; }
    bool Last() const { return IsLastPart(m_job->m_nPartKind); }

    bool Broken() {
        m_info.m_nPhase = XE_PHASE_ERROR;
        return false;
    }

    Xe_DatasetComp* Local(const Xe_WString& answerName) {
        const Xe_WString* local = LocalOf(m_info.m_outMap, answerName);
        return local ? m_form.GetDatasetComp(*local) : nullptr;
    }

    bool WholeStream() {
        Xe_WString name;
        int phase = 0;
        if (m_text)
            XeCsvStreamLoad(m_job->m_answerVars, m_job->m_datasets, m_chars, name, phase);
        else
            XeBinStreamLoad2(m_job->m_answerVars, m_job->m_datasets, m_job->m_answer, name, phase);
        // Not even the variables are whole yet: read again with the next part.
        if (phase == XE_PHASE_START && !Last()) return true;
        if (phase == XE_PHASE_VARLIST || phase == XE_PHASE_HEAD || phase == XE_PHASE_DATA) {
            m_info.m_nPhase = phase;
            m_info.m_strReadDataset = name;
        } else {
            m_info.m_nPhase = phase == XE_PHASE_END ? XE_PHASE_END : XE_PHASE_ERROR;
            m_job->m_nPartKind = XE_PART_BIN_LAST;
        }
        m_job->m_answer.Empty();
        // While the answer goes on, what was read is applied as a first part would be,
        // without its callback.
        const int kind = m_job->m_nPartKind;
        if (m_info.m_nPhase != XE_PHASE_END && m_info.m_nPhase != XE_PHASE_ERROR)
            m_job->m_nPartKind = m_text ? XE_PART_CSV_FIRST : XE_PART_BIN_FIRST;
        m_form.SetDSList(m_job);
        if (m_info.m_nPhase != XE_PHASE_END && m_info.m_nPhase != XE_PHASE_ERROR)
            m_job->m_nPartKind = kind;
        else
            m_info.m_nStreamKind = XE_FORMAT_ANSWERED;
        return false;
    }

    bool Variables() {
        // Only whole lines: a line cut by the end of the part is read with the next one.
        const WCHAR* p = m_chars;
        int end = Length();
        if (!Last())
            while (end > m_pos && p[end - 1] != u'\n') --end;
        if (end <= m_pos && !Last()) return false; // no whole line yet
        const Xe_WString lines(p ? p + m_pos : u"", end - m_pos);
        Xe_VariableList vars;
        int atDataset = 0;
        const int used = XeCsvVarListLoad(0, vars, lines, atDataset);
        if (used < 0) return Broken();
        m_pos += used;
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
            return Broken();
        }
        for (int i = 0, n = vars.Count(); i < n; ++i)
            if (const Xe_Variable* v = vars.GetItem(i)) m_form.SetVariable(*v);
        if (!atDataset && !XeAnswerAtDataset(m_chars, m_pos)) {
            if (Last()) m_info.m_nPhase = XE_PHASE_END;
            return m_info.m_nPhase == XE_PHASE_END;
        }
        m_info.m_nPhase = XE_PHASE_HEAD;
        return true;
    }

    bool Named(Xe_Dataset& head) {
        if (head.m_strId.IsEmpty()) head.SetId(UnnamedId());
        if (m_job->m_datasets.AddDataset(head.m_strId, &head) < 0) {
            Add(m_job, XE_ERR_MEMORY);
            return Broken();
        }
        m_info.m_strReadDataset = head.m_strId;
        m_info.m_nPhase = XE_PHASE_DATA;
        if (Xe_DatasetComp* component = Local(head.m_strId)) {
            component->NextFireRow = 0;
            component->Assign(m_job->m_datasets.GetSafeItem(W(head.m_strId), 0), XE_PART_BIN_NEXT);
        }
        return Left() > 0 || Last();
    }

    // "output", then "Transaction_Temporary_DataSet_ID_%08X" from 0: counted over the
    // whole answer, since complete datasets may have left the job's list.
    Xe_WString UnnamedId() {
        const int seen = m_info.m_nUnnamed++;
        if (seen == 0 && m_job->m_datasets.FindId(u"output") < 0) return Xe_WString(u"output");
        Xe_WString name;
        for (unsigned i = seen > 0 ? (unsigned)(seen - 1) : 0;; ++i) {
            name.Format(u"Transaction_Temporary_DataSet_ID_%08X", i);
            if (m_job->m_datasets.FindId(name) < 0) return name;
        }
    }

    bool HeadBroken(const Xe_WString& id) {
        Add(m_job, XE_ERR_ANALYZE, id.IsEmpty() ? u"(Unknown)" : W(id));
        m_info.m_strReadDataset.Empty();
        return Broken();
    }

    bool Head() {
        Xe_Dataset head;
        switch (XeAnswerReadHead(head, m_text, m_chars, m_job->m_answer, m_pos, Last())) {
        case XeAnswerHead::More: return false;
        case XeAnswerHead::Read: return Named(head);
        case XeAnswerHead::Broken: return HeadBroken(m_text ? head.m_strId : Xe_WString());
        case XeAnswerHead::Over:
            // No further dataset: the answer is over.
            m_job->m_nPartKind = m_text ? XE_PART_CSV_LAST : XE_PART_BIN_LAST;
            m_info.m_nPhase = XE_PHASE_END;
            return true;
        case XeAnswerHead::Trailing:
            m_job->m_nPartKind = m_text ? XE_PART_CSV_LAST : XE_PART_BIN_LAST;
            return Broken();
        }
        return false;
    }

    bool Rows() {
        const Xe_WString name = m_info.m_strReadDataset;
        if (name.IsEmpty()) return HeadBroken(Xe_WString());
        Xe_DatasetComp* component = Local(name);
        Xe_Dataset* received = m_job->m_datasets.GetSafeItem(W(name), 0);
        const bool keep = component && component->UseClientLayout && received;
        Xe_Dataset* into = component && !keep ? component->GetSafeDataset() : received;
        if (!into) return Broken();
        if (keep) {
            received->DeleteAll();
            received->ApplyChange();
        }
        const bool last = Last();
        int count = 0, ended = 0;
        const int next = XeAnswerReadRows(*into, m_text, m_chars, m_job->m_answer, m_pos, last,
                                          count, ended);
        if (next < 0) {
            Add(m_job, XE_ERR_ANALYZE, W(name));
            return Broken();
        }
        if (keep) {
            Xe_Dataset* own = component->GetSafeDataset();
            const int ownTracking = own->SetUpdate(0);
            own->Append(received, 1, 1);
            own->SetUpdate(ownTracking);
        }
        m_pos = next > m_pos ? next : m_pos;
        if (last && m_pos >= Length()) ended = 1;
        if (component) XeAnswerNotifyRows(*component, ended != 0);
        if (!ended) return false;
        if (m_job->m_nCacheLevel == 0) m_job->m_datasets.DeleteDataset(W(name));
        m_info.m_strReadDataset.Empty();
        m_info.m_nPhase = last && m_pos >= Length() ? XE_PHASE_END : XE_PHASE_HEAD;
        return true;
    }

    void End() {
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

    Xe_Container& m_form;
    Xe_CommParam* m_job;
    Xe_StreamInfo_DatasetComm& m_info;
    const bool m_text;
    Xe_WString m_chars;
    int m_pos = 0; // bytes (binary) or characters (text)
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
        } else if (!AnswerReader(*this, job, *partial).Run()) {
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
    Call_CallBack(job->m_strRequestId, callback, code, message, job);
    return 0;
}
