// Service definition documents of the local database worker: Load over any bytes,
// in the text and the binary XML form, with include files served from the input.
// The input is cut at "\x01\x01": the first piece is the document, the others
// are the include files, the file of a name picked by the name's length. Load
// gives -1 or 0, and after -1 the worker holds nothing the document declared.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeDBWorker/Xe_NQDBWorker.h"
#include "XeFrameLib/Xe_Provider.h"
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

FuzzWorker& Worker() {
    static Xe_EnvProvider* env = new Xe_EnvProvider;
    static FuzzWorker* worker = new FuzzWorker(env);
    return *worker;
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
        svc.FreeObject();
    }
    return 0;
}
