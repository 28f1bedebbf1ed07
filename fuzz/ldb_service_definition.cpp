// Service definition documents of the local database worker: Load over any bytes,
// in the text and the binary XML form, with include files served from the input.
// The input is cut at "\x01\x01": the first piece is the document, the others
// are the include files, the file of a name picked by the name's length. Load
// gives -1 or 0, and after -1 the worker holds nothing the document declared.
// A document that loads then runs as a job (its template, events and script, with
// a bounded number of script steps) over the recording driver DbLinkFakeU and an
// "input" dataset holding every kind of row.
#include <limits.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeDBWorker/Xe_NQDBWorker.h"
#include "XeFrameLib/Xe_Provider.h"
#include "XeScriptLib/Xe_Script.h"
#include "DbFakeJournal.h"
#include "XeAdapterDB/Xe_AdapterDB.h"
#include "dbworker/Xe_NQDBService.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::vector<std::string> g_files;
int g_requests = 0;

class FuzzWorker : public Xe_NQDBWorker {
public:
    explicit FuzzWorker(Xe_EnvProvider* env) : Xe_NQDBWorker(env, nullptr) {}
    int IsSystemLogMode() override { return 1; }
    int IsDebugTraceMode() override { return 1; }
    int RequestScript(const Xe_WString&, const Xe_WString& file, Xe_Buffer& buffer) override {
        ++g_requests;
        if (g_files.empty()) return -1;
        const std::string& f = g_files[(size_t)file.GetLength() % g_files.size()];
        buffer.Set((const BYTE*)f.data(), (LONG)f.size());
        return 0;
    }
};

Xe_EnvProvider* g_env = nullptr;
FuzzWorker* g_worker = nullptr;

FuzzWorker& Worker() {
    static Xe_EnvProvider* env = g_env = new Xe_EnvProvider;
    static FuzzWorker* worker = [] {
        char buf[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        std::string bin(buf, n > 0 ? (size_t)n : 0);
        bin = bin.substr(0, bin.rfind('/'));
        auto* w = new FuzzWorker(env);
        w->SetDriverPath(Xe_WString(bin.c_str(), -1, 65001));
        w->SetDriverID(u"fake");
        w->SetDriverName(u"DbLinkFake");
        w->SetDriverVer(XE_ADAPTERDB_VERSION);
        // A folder that is not there: load_svc of a script reads nothing.
        w->SetEnvStr(u"SERVICE_DIR", u"/nonexistent-service-folder");
        Check(w->InitObject(0, u"") == 0);
        Xe_ScriptSettings::Get().SetStepLimit(20000);
        // The adapter and what it holds end with the worker, before the module goes.
        g_worker = w;
        std::atexit([] {
            delete g_worker;
            delete g_env;
        });
        return w;
    }();
    return *worker;
}

// Rows of every kind: normal, inserted, updated, removed, with and without marks.
Xe_Dataset Input() {
    Xe_Dataset ds(0, 0);
    ds.AddColumn(u"id", 2, 0, 0);
    ds.AddColumn(u"_RowStatus_", 1, 8, 0);
    ds.SetUpdate(0);
    const WCHAR* marks[] = {u"", u"U", u"d", u"I", u""};
    for (int i = 0; i < 5; ++i) {
        const int r = ds.AppendRow(0);
        ds.SetColumn(r, 0, (LONG)i);
        ds.SetColumn(r, 1, Xe_WString(marks[i]));
    }
    ds.SetUpdate(1);
    ds.SetColumn(3, 0, (LONG)30);
    ds.DeleteRow(4);
    ds.SetColumn(ds.AppendRow(1), 0, (LONG)9);
    return ds;
}

int Count(const Xe_VariableList* list) { return list ? list->Count() : 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input((const char*)data, size);
    std::vector<std::string> pieces;
    for (size_t at = 0;;) {
        const size_t cut = input.find("\x01\x01", at);
        pieces.push_back(input.substr(at, cut == std::string::npos ? std::string::npos : cut - at));
        if (cut == std::string::npos) break;
        at = cut + 2;
    }
    g_files.assign(pieces.begin() + 1, pieces.end());
    g_requests = 0;

    FuzzWorker& w = Worker();
    w.FreeDynamicData();
    w.ClearOutDataName();
    w.ClearOutVarName();
    XeFakeReset();
    {
        Xe_NQDBService svc;
        Check(svc.InitObject(&w, u"svc", u"ScriptSvc") == 0);
        Xe_Buffer doc;
        doc.Set((const BYTE*)pieces[0].data(), (LONG)pieces[0].size());
        const int rc = svc.Load(u"group", u"svc", doc);
        Check(rc == 0 || rc == -1);
        if (rc == -1) {
            Check(Count(w.GetVarList()) == 0);
            Check(!w.GetDatasetList() || w.GetDatasetList()->Count() == 0);
            Check(w.GetOutDSList()->Count() == 0 && w.GetOutVarList()->Count() == 0);
            Check(svc.GetSqlMembers().Count() == 0 && g_requests == 0);
        }
        // Each include name is fetched once.
        Check(g_requests <= svc.GetIncludeNames().Count());
        if (rc == 0) {
            if (!w.GetSafeDataset(u"input")) {
                const Xe_Dataset input = Input();
                w.AddDataset(u"input", &input);
            }
            svc.InitJob();
            svc.RunJob();
            svc.EndJob();
            // Output names are listed once each.
            const Xe_WStrList* out = w.GetOutDSList();
            for (int i = 0; i < out->Count(); ++i)
                for (int j = 0; j < i; ++j)
                    Check(xe_stricmp2W((*out)[i].IsEmpty() ? u"" : (const WCHAR*)(*out)[i],
                                       (*out)[j].IsEmpty() ? u"" : (const WCHAR*)(*out)[j]) != 0);
        }
        svc.FreeObject();
    }
    // Nothing of this input stays for the next.
    w.FreeDynamicData();
    return 0;
}
