// The local service: its definition document, its script with the include
// files, the steps around a job and the nested call of another service.
#include "dbworker/Xe_NQDBService.h"

#include <cstring>
#include <memory>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "XeDBWorker/Xe_NQDBWorker.h"
#include "XeScriptLib/Xe_ScriptText.h"
#include "dbworker/Xe_NQDBHandles.h"
#include "dbworker/Xe_NQDBText.h"

namespace {

using xe_dbw::Same;
using xe_dbw::Text;

// Accepts the four node kinds that stand for an element. The loaders below use it to pass over
// other nodes between the elements they read.
bool IsElement(const Xe_DOMElement& e) {
    const int k = e.GetKind();
    return k == XE_DOM_ELEMENT || k == XE_DOM_EMPTY || k == XE_DOM_TEXTELEM ||
           k == XE_DOM_CDATAELEM;
}

// An element's character data: its own text, or its text and CDATA children.
Xe_WString ElementText(const Xe_DOMElement& e) {
    if (e.GetKind() == XE_DOM_TEXTELEM || e.GetKind() == XE_DOM_CDATAELEM) return e.GetText();
    // Text and CDATA children are joined in document order, so "a" followed by a CDATA "b" gives
    // "ab". The found flag keeps an empty child text apart from having no such child, in which
    // case the element's own text is used.
    Xe_WString text;
    bool found = false;
    for (int i = 0, n = e.GetChildCount(); i < n; ++i) {
        const Xe_DOMElement* c = e.GetChildItem(i);
        if (c && (c->GetKind() == XE_DOM_TEXT || c->GetKind() == XE_DOM_CDATA)) {
            text += c->GetText();
            found = true;
        }
    }
    return found ? text : e.GetText();
}

// A member's or constant column's value from its text by its type word.
Xe_Variant TypedValue(const Xe_WString& type, const Xe_WString& text) {
    // The cast picks the integer form of the variant: type INT with "42" gives the number 42. A
    // type word that is not known here keeps the text as it is.
    if (Same(type, u"INT") || Same(type, u"INTEGER")) return Xe_Variant((LONG)text.ToInteger());
    if (Same(type, u"DECIMAL")) return Xe_Variant(text.ToDouble());
    return Xe_Variant(text);
}

// An unknown or missing type word gives a string column, so a definition is not refused for it.
short ColumnType(const Xe_WString& type) {
    if (Same(type, u"INT") || Same(type, u"INTEGER")) return XE_COL_INT;
    if (Same(type, u"DECIMAL")) return XE_COL_DECIMAL;
    if (Same(type, u"CHAR")) return XE_COL_CHAR;
    if (Same(type, u"URL")) return XE_COL_URL;
    return XE_COL_STRING;
}

// A column size as the dataset keeps it; sizes out of its range are 0.
short ColumnSize(const Xe_WString& text) {
    const int size = text.ToInteger();
    // The test comes before the cast because a short ends at 32767; "40000" gives 0 here instead
    // of wrapping to a negative size.
    return size >= 0 && size <= 0x7fff ? (short)size : 0;
}

// Appends a name to an output list once (the first spelling stays).
void AddOutName(Xe_WStrList* list, const Xe_WString& name) {
    xe_dbw::AddOnce(list, name);
}

} // namespace

// ---------------------------------------------------------------- the context

Xe_NQDBServiceCtx::Xe_NQDBServiceCtx(Xe_NQDBService* service, Xe_Script* script)
    : Xe_DatasetCtx(nullptr, script, nullptr, nullptr, nullptr), m_pService(service),
      m_pExtAPI(nullptr) {
    Xe_Object::RegisterContainer(this);
}

Xe_NQDBServiceCtx::~Xe_NQDBServiceCtx() {
    // The counterpart of the constructor's registration. Both must stay paired, or the
    // registration would outlast the object.
    Xe_Object::UnRegisterContainer(this);
}

// The worker is looked up on each use and not kept, since the service can be given its provider
// after this context is built. With no worker, the mode questions below answer 0 and the reports
// are dropped.
Xe_NQDBWorker* Xe_NQDBServiceCtx::Worker() const {
    return m_pService ? m_pService->GetWorker() : nullptr;
}

int Xe_NQDBServiceCtx::IsSystemLogMode() {
    Xe_NQDBWorker* w = Worker();
    return w ? w->IsSystemLogMode() : 0;
}

int Xe_NQDBServiceCtx::IsDebugTraceMode() {
    Xe_NQDBWorker* w = Worker();
    return w ? w->IsDebugTraceMode() : 0;
}

void Xe_NQDBServiceCtx::OnSystemError(const Xe_Result& result) {
    if (Xe_NQDBWorker* w = Worker()) w->OnSystemError(result);
}

void Xe_NQDBServiceCtx::OnRunTimeError(const Xe_Result& result) {
    if (Xe_NQDBWorker* w = Worker()) w->OnRunTimeError(result);
}

void Xe_NQDBServiceCtx::OnDebugTrace(const Xe_WString& text) {
    if (Xe_NQDBWorker* w = Worker()) w->OnDebugTrace(text);
}

// ---------------------------------------------------------------- the service

Xe_NQDBService::Xe_NQDBService()
    : m_script(), m_ctx(this, &m_script), m_nIncludesDone(0), m_pAdapter(nullptr),
      m_pExtAPI(nullptr) {
    // The context already got the script's address in its constructor; this closes the link the
    // other way, so that running script code reaches the context.
    m_script.SetExternalContext(&m_ctx);
}

Xe_NQDBService::~Xe_NQDBService() {
    m_includes.Clear();
    m_script.Clear();
}

Xe_NQDBWorker* Xe_NQDBService::GetWorker() const {
    // Gives null both when no provider is set and when the provider is not a worker, so callers
    // have to test the result.
    return dynamic_cast<Xe_NQDBWorker*>(m_pProvider);
}

int Xe_NQDBService::InitService() {
    // Gives the script context the provider's variable and dataset lists, so the provider has to
    // be set before this call. Without one nothing is linked and the result is still 0.
    if (Xe_Provider* p = m_pProvider) m_ctx.SetExtraLists(p->GetSafeVarList(), p->GetSafeDatasetList());
    return 0;
}

// Takes the place of Load for a service that has no document. RunJob recognises a built-in by the
// id alone; the "_system_" type matches none of its job types.
int Xe_NQDBService::SetBuiltin(const Xe_WString& name) {
    m_strTemplate = u"_system_";
    m_strSvcGroup = u"_system_";
    m_strSvcId = name;
    return 0;
}

// Reads a definition, in binary or in XML form, and declares its datasets, members and script at
// the worker. Group and id are set before anything can fail, so they are known even after -1. An
// empty buffer, an unreadable document or one without a Class2 element gives -1.
int Xe_NQDBService::Load(const Xe_WString& path, const Xe_WString& name, const Xe_Buffer& buffer) {
    m_strSvcGroup = path;
    m_strSvcId = name;
    if (buffer.IsEmpty() || buffer.GetLength() <= 0) return -1;
    Xe_XmlDOM dom(0);
    if (Xe_XmlDOM::IsBin(buffer)) {
        if (dom.LoadBin(buffer) < 0) return -1;
    } else if (!dom.LoadXML(buffer)) {
        return -1;
    }
    const Xe_DOMElement* root = nullptr;
    for (int i = 0, n = dom.Count(); i < n && !root; ++i) {
        const Xe_DOMElement* e = dom.GetItem(i);
        if (e && IsElement(*e) && Same(e->GetTag(), u"Class2")) root = e;
    }
    if (!root) return -1;
    // Without the attribute the job type stays as it was, and RunJob later decides whether it can
    // run it.
    if (const Xe_NamedStr* t = root->GetAttrItem(u"template")) m_strTemplate = t->Str();
    if (!root->IsHaveChild()) return 0;
    Xe_NQDBWorker* worker = GetWorker();
    if (!worker) return 0;
    // The children are handled in document order, so a Source is parsed when only the datasets and
    // members above it have been declared.
    for (int i = 0, n = root->GetChildCount(); i < n; ++i) {
        const Xe_DOMElement* e = root->GetChildItem(i);
        if (!e || !IsElement(*e)) continue;
        if (Same(e->GetTag(), u"Dataset"))
            DeclareDataset(worker, *e);
        else if (Same(e->GetTag(), u"Member_Var"))
            DeclareMembers(worker, *e);
        else if (Same(e->GetTag(), u"Source"))
            ParseSource(worker, ElementText(*e));
    }
    return 0;
}

void Xe_NQDBService::DeclareDataset(Xe_NQDBWorker* worker, const Xe_DOMElement& element) {
    const Xe_WString id = element.GetAttrStr(u"id");
    // The dataset is built in full first and then offered to the worker, which takes it only when
    // it has none of that id.
    Xe_Dataset ds(0, 1);
    ds.SetId(id);
    for (int i = 0, n = element.GetChildCount(); i < n; ++i) {
        const Xe_DOMElement* c = element.GetChildItem(i);
        if (!c || !IsElement(*c)) continue;
        if (Same(c->GetTag(), u"colInfo")) {
            ds.AddColumn(c->GetAttrStr(u"id"), ColumnType(c->GetAttrStr(u"type")),
                         ColumnSize(c->GetAttrStr(u"size")), 1);
        } else if (Same(c->GetTag(), u"column")) {
            const Xe_Variant value = TypedValue(c->GetAttrStr(u"type"), ElementText(*c));
            ds.AddConstColumn(c->GetAttrStr(u"id"), value);
        }
    }
    // A dataset the caller passed in stays as it came.
    if (!worker->GetSafeDataset(Text(id))) worker->AddDataset(id, &ds);
    // The mark counts whether or not the declared dataset was added, so one that was already there
    // is returned as well.
    if (Same(element.GetAttrStr(u"IO"), u"OUTPUT")) AddOutName(worker->GetOutDataNameList(), id);
}

void Xe_NQDBService::DeclareMembers(Xe_NQDBWorker* worker, const Xe_DOMElement& element) {
    for (int i = 0, n = element.GetChildCount(); i < n; ++i) {
        const Xe_DOMElement* c = element.GetChildItem(i);
        if (!c || !IsElement(*c)) continue;
        const Xe_WString id = c->GetAttrStr(u"id");
        const Xe_WString type = c->GetAttrStr(u"type");
        const Xe_WString text = ElementText(*c);
        // Statements go to the service's own list, where the job types look for them, and do not
        // become worker variables. The other members do.
        if (Same(type, u"Sql")) {
            m_sqlMembers.AddVariable(id, Xe_Variant(text));
        } else if (!worker->GetVar(Text(id))) {
            // A value the caller passed in wins.
            worker->SetVar(id, TypedValue(type, text));
        }
        if (Same(c->GetAttrStr(u"IO"), u"OUTPUT")) AddOutName(worker->GetOutVarNameList(), id);
    }
}

// Syntax errors do not stop the load: they are written to the debug trace when it is on, and the
// caller is not told. The service passes itself along so that LoadExternalScript can collect the
// include names.
void Xe_NQDBService::ParseInto(Xe_NQDBWorker* worker, const Xe_WString& scriptName,
                               const Xe_WString& text) {
    Xe_WStrList errors;
    m_script.Parse(scriptName, Text(text), this, &errors);
    if (errors.Count() > 0 && worker->IsDebugTraceMode())
        worker->OnDebugTrace(Xe_ScriptUtil::GetSyntexError(&errors));
}

void Xe_NQDBService::ParseSource(Xe_NQDBWorker* worker, const Xe_WString& text) {
    if (text.IsEmpty()) return;
    // The main text and all its includes are parsed under this one name, such as "group::service".
    Xe_WString scriptName = m_strSvcGroup;
    scriptName += u"::";
    scriptName += m_strSvcId;
    // Drops what an earlier Source element had put into the script. The includes below are parsed
    // into the same script without clearing it, so they add to the main text.
    m_script.Clear();
    ParseInto(worker, scriptName, text);
    // Include names met while parsing an include are appended and loaded in turn;
    // each name is loaded once in the service's life.
    for (; m_nIncludesDone < m_includes.Count(); ++m_nIncludesDone) {
        // A copy and not a reference, because parsing this include can append to the list and move
        // its entries.
        const Xe_WString include = m_includes[m_nIncludesDone];
        if (include.IsEmpty()) continue;
        Xe_WString group = m_strSvcGroup, file = include;
        // "common::util" is cut at 6 into group "common" and file "util". A name without "::", or
        // one that starts with it, is requested whole from the service's own group.
        const int cut = include.Find(u"::");
        if (cut >= 1) {
            group = include.Left(cut);
            file = include.Mid(cut + 2);
        }
        Xe_Buffer buffer;
        // An include that cannot be had is passed over and the others still load. The counter
        // moves on all the same, so it is not asked for again.
        if (worker->RequestScript(group, file, buffer) != 0 || buffer.GetLength() <= 0) continue;
        const char* bytes = (const char*)buffer;
        // The text ends at the first zero byte, if there is one: for "abc" followed by two zeros
        // only three bytes are decoded. A buffer that starts with a zero has nothing to parse.
        const void* zero = std::memchr(bytes, 0, (size_t)buffer.GetLength());
        const int length = zero ? (int)((const char*)zero - bytes) : (int)buffer.GetLength();
        if (length <= 0) continue;
        ParseInto(worker, scriptName, Xe_WString(bytes, length, XeGetLocaleCP()));
    }
}

// Only notes the names; ParseSource's loop does the loading, so one parse does not start another
// inside it. As a name is listed once, two files that include each other do not loop: a adds b,
// and b's request for a adds nothing.
LONG Xe_NQDBService::LoadExternalScript(Xe_Script* script, Xe_WStrList& includes) {
    if (script != &m_script) return -1;
    for (int i = 0, n = includes.Count(); i < n; ++i) {
        const Xe_WString& name = includes[i];
        if (name.IsEmpty()) continue;
        AddOutName(&m_includes, name);
    }
    return 0;
}

// Finds the adapter and the script extension service by the type and name set in the environment.
// A missing one is no error at this point; RunJob refuses to run without an adapter.
int Xe_NQDBService::InitJob() {
    Xe_NQDBWorker* worker = GetWorker();
    if (!worker) return 0;
    m_pAdapter = worker->GetFrameService(Text(worker->GetEnvText(u"_ADAPTOR_DB_TYPE_")),
                                         Text(worker->GetEnvText(u"_ADAPTOR_DB_NAME_")));
    // The job types read the adapter's error code to judge a failure, so one left by earlier work
    // must not be taken for this job's.
    if (m_pAdapter) Xe_AdapterDBHandle(m_pAdapter).ClearError();
    m_pExtAPI = worker->GetFrameService(Text(worker->GetEnvText(u"_EXTAPI_TYPE_")),
                                        Text(worker->GetEnvText(u"_EXTAPI_NAME_")));
    m_ctx.SetExtAPIHandle(m_pExtAPI);
    return 0;
}

// Fills in a result message only where none was set. A code of 0 or above gives SUCCESS; a
// negative one gives the database's text when there is one, and ERROR otherwise.
int Xe_NQDBService::EndJob() {
    Xe_NQDBWorker* worker = GetWorker();
    if (!worker || !worker->GetResultMsg().IsEmpty()) return 0;
    if (worker->GetResultCode() >= 0)
        worker->SetResultMsg(u"SUCCESS");
    else if (!worker->GetDBErrorMsg().IsEmpty())
        worker->SetResultMsg(worker->GetDBErrorMsg());
    else
        worker->SetResultMsg(u"ERROR");
    return 0;
}

// ---------------------------------------------------------------- forwarders

void Xe_NQDBService::SetResultCode(int code, const WCHAR* text) {
    // Without a worker there is nowhere to keep a result, so this and the other setters drop it,
    // and the getters answer 0 and the empty text.
    if (Xe_NQDBWorker* w = GetWorker()) w->SetResultCode(code, text);
}
void Xe_NQDBService::SetResultDBCode(int code, const WCHAR* text) {
    if (Xe_NQDBWorker* w = GetWorker()) w->SetResultDBCode(code, text);
}
void Xe_NQDBService::SetResultMsg(const WCHAR* text) {
    if (Xe_NQDBWorker* w = GetWorker()) w->SetResultMsg(text);
}
void Xe_NQDBService::SetResultMessage(const Xe_Message* message) {
    if (Xe_NQDBWorker* w = GetWorker()) w->SetResultMessage(message);
}
int Xe_NQDBService::GetResultCode() {
    Xe_NQDBWorker* w = GetWorker();
    return w ? w->GetResultCode() : 0;
}
Xe_WString Xe_NQDBService::GetResultMsg() {
    Xe_NQDBWorker* w = GetWorker();
    return w ? w->GetResultMsg() : Xe_WString();
}

// ---------------------------------------------------------------- nested calls

Xe_NQDBWorker* Xe_NQDBService::NewNestedWorker(Xe_NQDBWorker* caller) {
    // The nested worker shares the caller's environment and is tied to the caller itself. The
    // object belongs to whoever calls this; CallService holds it in a unique_ptr.
    return new Xe_NQDBWorker(caller->GetEnvProvider(), caller);
}

namespace {

// The name=value items of a call's text.
void ParseItems(const Xe_WString& text, Xe_VariableList& out) {
    out.SetStr(Text(text));
}

// For each item name=source of the text, the dataset source of one worker (its
// own only, or along its chain) added to the other under the name.
void CopyDatasets(const Xe_WString& text, Xe_NQDBWorker& from, Xe_NQDBWorker& to, bool ownOnly) {
    if (text.IsEmpty()) return;
    Xe_VariableList items;
    ParseItems(text, items);
    for (int i = 0, n = items.Count(); i < n; ++i) {
        // The item's name is the target and its value the source: "input=orders" reads "orders"
        // from one worker and adds it to the other as "input". A source that is not found is
        // passed over without an error.
        const Xe_WString source = items.Var(i).ToString();
        const Xe_Dataset* ds =
            ownOnly ? from.GetSafeDataset(Text(source)) : from.GetDataset(Text(source));
        if (ds) to.AddDataset(items.Id(i), ds);
    }
}

} // namespace

// Runs another service in a worker of its own: set up, hand over variables and input datasets,
// run, take back result and output datasets, free. The return value is that of the step that ended
// the call, while the nested result code and message are copied to the caller when the code is not
// 0.
int Xe_NQDBService::CallService(const Xe_WString& serviceId, const Xe_WString& inputs,
                                const Xe_WString& outputs, const Xe_WString& variables) {
    Xe_NQDBWorker* caller = GetWorker();
    if (!caller) return -1;
    const WCHAR* id = Text(serviceId);
    // A service that calls itself would nest workers until the stack ends.
    if (caller->GetNestingDepth() + 1 > XE_DBW_MAX_NESTING) {
        // Refused before a worker is created. A caller whose depth equals XE_DBW_MAX_NESTING gets
        // this error, and one a level above it can still make a call.
        Xe_Result r;
        r.AddMsg(XE_DBW_ERR_INITJOB, __FILE__, __LINE__, id, (const WCHAR*)nullptr);
        if (caller->IsSystemLogMode()) caller->OnSystemError(r);
        if (caller->GetResultCode() == 0) caller->SetResultMessage(r.GetMessageW(0));
        return XE_DBW_ERR_INITJOB;
    }
    std::unique_ptr<Xe_NQDBWorker> nested(NewNestedWorker(caller));
    if (!nested) return -1;
    // The two modes are passed on in one direction each: logging is only switched off and tracing
    // only switched on. Otherwise the nested worker keeps its own setting.
    if (!caller->IsSystemLogMode()) nested->SetSystemLog(0);
    if (caller->IsDebugTraceMode()) nested->SetDebugTrace(1);
    const int trace = caller->IsDebugTraceMode();
    // The START and END lines frame the nested service's own trace. A call that fails while it is
    // being set up returns before END is written.
    auto traceLine = [&](const WCHAR* head) {
        if (!trace) return;
        Xe_WString line = head;
        line += serviceId;
        line += u" ============================";
        caller->OnDebugTrace(line);
    };
    traceLine(u"============================ START : ");

    const int init = nested->InitObject(0, u"");
    if (init < 0) {
        // No job has begun at this point, so the worker is freed without the EndJob that the later
        // ways out need.
        nested->FreeObject();
        return init;
    }
    const int job = nested->InitJob(nullptr, id);
    // A negative result code counts as failure even when the call itself returned 0 or more. Code
    // and text are copied before EndJob and FreeObject.
    if (job < 0 || nested->GetResultCode() < 0) {
        if (nested->GetResultCode() != 0)
            SetResultCode(nested->GetResultCode(), Text(nested->GetResultMsg()));
        nested->EndJob();
        nested->FreeObject();
        return job;
    }
    nested->SetServicePath(Text(caller->GetServicePath()));
    nested->SetServiceName(id);
    if (!variables.IsEmpty()) {
        Xe_VariableList items;
        ParseItems(variables, items);
        nested->GetSafeVarList()->Append(&items);
    }
    // The input lookup follows the caller's chain, so a service that was itself called can pass on
    // a dataset held further up.
    CopyDatasets(inputs, *caller, *nested, false);
    const int run = nested->Run(nullptr, nullptr);
    // A nested code of 0 is not copied, so it does not wipe out a code the caller already has. The
    // outputs below are copied even when the run failed.
    if (nested->GetResultCode() != 0)
        SetResultCode(nested->GetResultCode(), Text(nested->GetResultMsg()));
    // The nested worker's own datasets: its lookup would go on to this one's.
    CopyDatasets(outputs, *nested, *caller, true);
    // Comes after the outputs are copied, since the datasets read there are held by the nested
    // worker.
    nested->EndJob();
    nested->FreeObject();
    traceLine(u"============================= END : ");
    return run;
}
