// A scripted protocol adapter module. Its property "Script" is a text of ";"-separated
// settings that every request object follows:
//   kinds=9,10,10,11   part kind of the first answer, then of each further part
//   answer=TEXT        the bytes of every answer part ("" for an empty answer); "%3B"
//                      stands for a ";" of the text
//   vars=a=1 b=x       answer variables added with the first part
//   fail=N             the N-th call (0 the first request) fails with -1, kind unchanged
//   code=HEX           the failing call answers this result code instead of -1
//   delay=MS           each call waits that long unless the request is stopped
//   deaf=MS            a stopped call still takes that long to return
//   version=TEXT       the cache version answered
//   stream=PATH        instead of answer: the bytes of that file as a partial answer, read
//                      as an adapter reads one (part kinds and phases of its format)
//   cut=SEED,MAX       the stream arrives in chunks of 1 to MAX bytes drawn from SEED
// "Requests" answers how many calls were made, "Answered" how many returned, "SeenVersion" the cache version the last
// request carried, "Sent" what the last request carried ("address|a=1 b=x|body", the
// body as the bytes given), "Log" the calls ("Init", "Finalize", "Attr", "scriptpath=...").
// Built as XeTestAdpU and copied as the default adapter module XeHttpAdp330U.
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "partial_answer.h"

namespace {

// Answers requests from a script instead of a network, so that tests can choose part kinds,
// failures, delays and content. CreateFrameObject hands out a TestAdapter, which keeps the script
// text, the counters and a record of what it was sent. Each TestRequest takes a parsed copy of the
// script when it is created, and its calls pass through Answer into AnswerOnce, which replies with
// fixed text or goes on to StreamPart for a file. Calls may run on a worker thread while a test
// reads the properties, so the shared strings are guarded by one mutex and the counters are
// atomic. Set the script before the request is created.
std::u16string U16(const Xe_WString& text) {
    const WCHAR* p = text;
    return p ? std::u16string(p) : std::u16string();
}

struct Script {
    std::u16string kinds = u"0";
    std::u16string answer = u"answer";
    std::u16string vars;
    // Calls are numbered from 0, so -1 matches none and no failure is scripted.
    int fail = -1;
    int code = -1;
    int delay = 0;
    int deaf = 0;
    std::u16string version;
    std::u16string stream;
    unsigned seed = 1;
    int cutMax = 0;
};

// Starts from the defaults and overwrites what the text names. Unknown keys and items without "="
// are skipped, and of a repeated key the last one counts. An empty text is read as one empty item
// and so gives the defaults.
Script Parse(const std::u16string& text) {
    Script s;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(u';', at);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string item = text.substr(at, end - at);
        // Splits at the first "=" only, so that a value may hold more of them: "vars=a=1 b=x"
        // gives the key "vars" and the value "a=1 b=x".
        const size_t eq = item.find(u'=');
        if (eq != std::u16string::npos) {
            const std::u16string key = item.substr(0, eq), value = item.substr(eq + 1);
            const Xe_WString number(value.c_str());
            if (key == u"kinds") s.kinds = value;
            if (key == u"answer") {
                s.answer = value;
                // Runs after the split at ";", so a restored semicolon cannot end the item:
                // "a%3Bb" becomes "a;b". This inner at is a separate variable from the position in
                // the whole text; its step moves past the character just put in.
                for (size_t at = 0; (at = s.answer.find(u"%3B", at)) != std::u16string::npos; ++at)
                    s.answer.replace(at, 3, u";");
            }
            if (key == u"vars") s.vars = value;
            if (key == u"fail") s.fail = number.ToInteger();
            // Read as unsigned and then cast, so codes with the top bit set come out negative:
            // FFFFFFFF gives -1. An empty value is kept away from stoul, which throws on it.
            if (key == u"code" && !value.empty())
                s.code = (int)std::stoul(std::string(value.begin(), value.end()), nullptr, 16);
            if (key == u"delay") s.delay = number.ToInteger();
            if (key == u"deaf") s.deaf = number.ToInteger();
            if (key == u"version") s.version = value;
            if (key == u"stream") s.stream = value;
            if (key == u"cut") {
                const size_t comma = value.find(u',');
                // Without a comma, substr takes the whole value as the seed and cutMax stays 0,
                // which StreamPart reads as no limit other than the file size.
                s.seed = (unsigned)Xe_WString(value.substr(0, comma).c_str()).ToInteger();
                if (comma != std::u16string::npos)
                    s.cutMax = Xe_WString(value.substr(comma + 1).c_str()).ToInteger();
            }
        }
        at = end + 1;
    }
    return s;
}

// Steps over index commas and reads the number up to the next one. For "9,10,10,11", index 1
// starts at position 2, ends at 4 and gives 10; index 4 finds no further comma and gives -1.
int KindAt(const std::u16string& kinds, int index) {
    size_t at = 0;
    for (int i = 0; i < index; ++i) {
        at = kinds.find(u',', at);
        if (at == std::u16string::npos) return -1;
        ++at;
    }
    const size_t end = kinds.find(u',', at);
    return Xe_WString(kinds.substr(at, end == std::u16string::npos ? end : end - at).c_str())
        .ToInteger();
}

class TestAdapter;

class TestRequest : public Xe_ProtocolObject {
public:
    explicit TestRequest(TestAdapter* adapter);
    int CallBackFromMainWnd(void*) override { return 0; }
    int GetDataset(XE_PROTOCOLPARAM* record) override { return Answer(record); }
    int GetNextData(XE_PROTOCOLPARAM* record) override { return Answer(record); }
    int GetScript(XE_PROTOCOLPARAM* record) override {
        const int r = Answer(record);
        // Any result that is not negative is flattened to 0 here, whereas GetDataset and
        // GetNextData pass it on as it is.
        return r < 0 ? r : 0;
    }
    void Stop() override { m_stop = true; }

private:
    int Answer(XE_PROTOCOLPARAM* record);
    int AnswerOnce(XE_PROTOCOLPARAM* record);
    int StreamPart(XE_PROTOCOLPARAM* record);
    TestAdapter* m_adapter;
    std::vector<unsigned char> m_bytes;
    size_t m_at = 0;
    bool m_loaded = false;
    parttest::Adapter m_parts;
    // A private copy: changing the adapter's Script later affects only requests created
    // afterwards, and StreamPart can advance the seed in it without disturbing other requests.
    Script m_script;
    int m_call = 0;
    // Atomic because Stop can come from another thread while AnswerOnce waits. It is never reset,
    // so later calls on the same request end as stopped too.
    std::atomic<bool> m_stop{false};
};

class TestAdapter : public Xe_ProtocolAdp {
public:
    int OnInitialize(int, int, const Xe_WString&) override {
        Note(u"Init");
        return m_initResult;
    }
    void SetAgentName(const WCHAR*) override {}
    void SetContainer(Xe_Container*) override {}
    void GetError(int& code, Xe_WString& message) override {
        code = 0;
        message.Empty();
    }
    // Pairs with DestroyAdaptorObject, which deletes what is made here. The request keeps a raw
    // pointer to this adapter, so the adapter has to outlive it.
    Xe_ProtocolObject* CreateAdaptorObject() override { return new TestRequest(this); }
    void DestroyAdaptorObject(Xe_ProtocolObject* object) override { delete object; }
    int SetElement(const Xe_DOMElement*) override { return 0; }
    void OnFinalize() override { Note(u"Finalize"); }
    LONG SetAttribute(const Xe_NamedStrList* attributes, const Xe_DOMElement* element) override {
        Note(u"Attr");
        return Xe_ProtocolAdp::SetAttribute(attributes, element);
    }

    int GetObjPropMapCount() override;
    _EXPR_OBJPROP_INFO* GetObjPropertyMap() override;

    LONG get_Script(const Xe_VariantList*, Xe_Variant& result) {
        std::lock_guard<std::mutex> hold(m_lock);
        result = Xe_WString(m_script.c_str());
        return 0;
    }
    LONG set_Script(const Xe_VariantList*, const Xe_Variant& value) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_script = U16(value.ToString());
        return 0;
    }
    LONG get_Requests(const Xe_VariantList*, Xe_Variant& result) {
        result = m_requests.load();
        return 0;
    }
    LONG get_Answered(const Xe_VariantList*, Xe_Variant& result) {
        result = m_answered.load();
        return 0;
    }
    void Returned() { ++m_answered; }
    LONG get_SeenVersion(const Xe_VariantList*, Xe_Variant& result) {
        std::lock_guard<std::mutex> hold(m_lock);
        result = Xe_WString(m_seenVersion.c_str());
        return 0;
    }
    LONG get_Sent(const Xe_VariantList*, Xe_Variant& result) {
        std::lock_guard<std::mutex> hold(m_lock);
        result = Xe_WString(m_sent.c_str());
        return 0;
    }
    LONG get_Log(const Xe_VariantList*, Xe_Variant& result) {
        std::lock_guard<std::mutex> hold(m_lock);
        result = Xe_WString(m_log.c_str());
        return 0;
    }
    LONG set_ScriptPath(const Xe_VariantList*, const Xe_Variant& value) {
        Note((u"scriptpath=" + U16(value.ToString())).c_str());
        return 0;
    }
    LONG set_InitResult(const Xe_VariantList*, const Xe_Variant& value) {
        m_initResult = (int)value.ToInteger();
        return 0;
    }
    // Getter for the properties that are only meant to be set; reading them gives an empty string.
    LONG get_Nothing(const Xe_VariantList*, Xe_Variant& result) {
        result = Xe_WString();
        return 0;
    }

    Script Current() {
        std::lock_guard<std::mutex> hold(m_lock);
        return Parse(m_script);
    }
    // Counts the call on entry, before any scripted delay, while Returned counts it on the way
    // out. Requests minus Answered is therefore the number of calls still running. The recorded
    // strings are overwritten each time, further parts included.
    void Saw(const XE_PROTOCOLPARAM* record) {
        ++m_requests;
        std::lock_guard<std::mutex> hold(m_lock);
        m_seenVersion = U16(record->strCacheVersion);
        std::u16string vars;
        for (int i = 0; record->pInVars && i < record->pInVars->Count(); ++i)
            vars += (i ? u" " : u"") + U16(record->pInVars->Id(i)) + u"=" +
                    U16(record->pInVars->Var(i).ToString());
        const Xe_WString body((const char*)record->buffer, (int)record->buffer.GetLength(), 65001);
        m_sent = U16(record->strAddress) + u"|" + vars + u"|" + U16(body);
    }
    void Note(const char16_t* line) {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_log.empty()) m_log += u",";
        m_log += line;
    }

private:
    std::mutex m_lock;
    std::u16string m_script;
    std::u16string m_seenVersion;
    std::u16string m_sent;
    std::u16string m_log;
    std::atomic<int> m_requests{0};
    std::atomic<int> m_answered{0};
    int m_initResult = 0;
};

// The property table stores pointers to members of Xe_Object, so those of the derived classes have
// to be cast. Calling through one is valid only on an object that really has the member, here a
// TestAdapter.
#define G(x) static_cast<Xe_Object::Xe_PropGetter>(&x)
#define S(x) static_cast<Xe_Object::Xe_PropSetter>(&x)

// The adapter answers with this table alone, which is why the properties of Xe_ProtocolAdp are
// listed again beside its own. A nullptr in the third place means that the property has no setter.
_EXPR_OBJPROP_INFO s_props[] = {
    {u"Name", G(Xe_ProtocolAdp::get_Name), S(Xe_ProtocolAdp::set_Name), -1, 0, 0, 1, u"", u"", 0,
     u"", 1},
    {u"Version", G(Xe_ProtocolAdp::get_Version), S(Xe_ProtocolAdp::set_Version), -1, 0, 0, 1, u"",
     u"", 0, u"", 1},
    {u"CodePage", G(Xe_ProtocolAdp::get_CodePage), S(Xe_ProtocolAdp::set_CodePage), -1, 0, 0, 1,
     u"", u"", 0, u"", 1},
    {u"UseCache", G(Xe_ProtocolAdp::get_UseCache), S(Xe_ProtocolAdp::set_UseCache), -1, 0, 0, 2,
     u"", u"", 0, u"", 1},
    {u"Sync", G(Xe_ProtocolAdp::get_Sync), S(Xe_ProtocolAdp::set_Sync), -1, 0, 0, 2, u"", u"", 0,
     u"", 1},
    {u"UseWaitCursor", G(Xe_ProtocolAdp::get_UseWaitCursor), S(Xe_ProtocolAdp::set_UseWaitCursor),
     -1, 0, 0, 2, u"", u"", 0, u"", 1},
    {u"Script", G(TestAdapter::get_Script), S(TestAdapter::set_Script), -1, 0, 0, 1, u"", u"", 0,
     u"", 1},
    {u"Requests", G(TestAdapter::get_Requests), nullptr, -1, 0, 0, 1, u"", u"", 0, u"", 1},
    {u"Answered", G(TestAdapter::get_Answered), nullptr, -1, 0, 0, 1, u"", u"", 0, u"", 1},
    {u"SeenVersion", G(TestAdapter::get_SeenVersion), nullptr, -1, 0, 0, 1, u"", u"", 0, u"", 1},
    {u"Log", G(TestAdapter::get_Log), nullptr, -1, 0, 0, 1, u"", u"", 0, u"", 1},
    {u"Sent", G(TestAdapter::get_Sent), nullptr, -1, 0, 0, 1, u"", u"", 0, u"", 1},
    {u"scriptpath", G(TestAdapter::get_Nothing), S(TestAdapter::set_ScriptPath), -1, 0, 0, 1, u"",
     u"", 0, u"", 1},
    {u"InitResult", G(TestAdapter::get_Nothing), S(TestAdapter::set_InitResult), -1, 0, 0, 1, u"",
     u"", 0, u"", 1},
};
constexpr int kPropCount = (int)(sizeof s_props / sizeof s_props[0]);
Xe_ExprMapOnce s_once;

int TestAdapter::GetObjPropMapCount() {
    return kPropCount;
}

_EXPR_OBJPROP_INFO* TestAdapter::GetObjPropertyMap() {
    return s_once.Sorted(s_props, kPropCount, SortObjPropMap);
}

TestRequest::TestRequest(TestAdapter* adapter) : m_adapter(adapter), m_script(adapter->Current()) {}

// Wraps AnswerOnce so that each of its return paths, whether answer, failure or stop, raises
// Answered once.
int TestRequest::Answer(XE_PROTOCOLPARAM* record) {
    const int r = AnswerOnce(record);
    m_adapter->Returned();
    return r;
}

int TestRequest::AnswerOnce(XE_PROTOCOLPARAM* record) {
    m_adapter->Saw(record);
    // The number of this call within the request, used both for fail and for the position in
    // kinds. Stopped and failed calls use up a number as well.
    const int call = m_call++;
    // Sleeps in steps of 5 ms so that a stop is noticed soon. The delay is rounded up to whole
    // steps: delay=12 sleeps at 0, 5 and 10, at least 15 ms in all.
    for (int waited = 0; waited < m_script.delay && !m_stop; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // One unbroken sleep, taken only after a stop, which lets a test see a worker that is slow to
    // react.
    if (m_stop && m_script.deaf > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_script.deaf));
    // Checked before the scripted failure, so a stop wins over it. A scripted kind of 3 or more is
    // turned into 11, and anything else, including a position past the end of kinds, into 0.
    if (m_stop) {
        // A stopped request ends its answer.
        record->nPartKind = KindAt(m_script.kinds, call) >= 3 ? 11 : 0;
        return -1;
    }
    if (call == m_script.fail) return m_script.code;
    // From here StreamPart sets the kind, the buffer and the variables, so answer, vars and
    // version play no part when a stream is given.
    if (!m_script.stream.empty()) return StreamPart(record);
    const int kind = KindAt(m_script.kinds, call);
    // Past the end of the list KindAt gives -1, and the record keeps the kind the caller put in.
    if (kind >= 0) record->nPartKind = kind;
    const Xe_AString bytes(Xe_WString(m_script.answer.c_str()), -1, 65001);
    record->buffer.Set(reinterpret_cast<const BYTE*>((const char*)bytes), bytes.GetLength());
    // Only the first call adds them, so an answer of several parts does not repeat its variables.
    if (call == 0 && !m_script.vars.empty() && record->pAnswerVars) {
        Xe_VariableList vars;
        vars.SetStr(m_script.vars.c_str());
        record->pAnswerVars->Append(&vars);
    }
    if (!m_script.version.empty()) record->strCacheVersion = m_script.version.c_str();
    return 0;
}

int TestRequest::StreamPart(XE_PROTOCOLPARAM* record) {
    // The file is read once per request and kept across its calls. The flag, not the size of
    // m_bytes, tells whether that was done, so an empty file is not opened again.
    if (!m_loaded) {
        m_loaded = true;
        const Xe_AString path(Xe_WString(m_script.stream.c_str()), -1, 65001);
        std::ifstream in((const char*)path, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Stands in when the caller gives no dataset list, since Feed needs one; what it collects is
    // dropped on return.
    Xe_DatasetList scratch;
    Xe_DatasetList& datasets = record->pDatasets ? *record->pDatasets : scratch;
    Xe_VariableList vars;
    for (;;) {
        // The seed moves on with every chunk, so the same seed and file always give the same cuts
        // and a failing split can be repeated.
        m_script.seed = m_script.seed * 214013u + 2531011u;
        const size_t max = m_script.cutMax > 0 ? (size_t)m_script.cutMax : m_bytes.size();
        // With cut=1,10 the seed becomes 2745024, shifted down by 16 bits 41, and 41 % 10 + 1
        // makes a first chunk of 2 bytes. The inner test avoids a division by zero for an empty
        // file.
        size_t n = 1 + ((m_script.seed >> 16) % (max ? max : 1));
        // Cuts the chunk to what is left. Once the file is used up, n is 0 and last is true, so a
        // further call feeds an empty final chunk.
        if (n > m_bytes.size() - m_at) n = m_bytes.size() - m_at;
        const bool last = m_at + n >= m_bytes.size();
        int kind = 0;
        const bool ready = m_parts.Feed(m_bytes.data() + m_at, (int)n, last, record->buffer, vars,
                                        datasets, record->pStreamInfo, kind);
        m_at += n;
        // Keeps feeding until a part is ready. The last chunk returns in either case, as there are
        // no more bytes and the loop would not end otherwise.
        if (!ready && !last) continue;
        record->nPartKind = kind;
        if (record->pAnswerVars) record->pAnswerVars->Append(&vars);
        return 0;
    }
}

bool SameKind(const char16_t* a, const char16_t* b) {
    return a && xe_stricmp2W(a, b) == 0;
}

} // namespace

extern "C" {

// The C linkage and default visibility keep the plain name in the module's symbol table, where a
// loader can look it up.
__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

// The three names give the same class, so the module also works when it is loaded in place of the
// default adapter. Any other name, or null, gives nullptr.
__attribute__((visibility("default"))) void* CreateFrameObject(const char16_t* kind) {
    if (SameKind(kind, u"PLATFORMCOMPONENT") || SameKind(kind, u"XeHttpAdp") ||
        SameKind(kind, u"XeTestAdp"))
        return static_cast<Xe_Component*>(new TestAdapter);
    return nullptr;
}
}
