// The database worker's tests: a worker whose local services run a hook of the
// test (or their real job), that keeps its reports
// and traces and serves definition documents from a folder of the test, with the
// recording driver DbLinkFakeU loaded by name.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <xeport/module.h>

#include "DbFakeJournal.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeDBWorker/Xe_NQDBWorker.h"
#include "XeFrameLib/Xe_Provider.h"
#include "XeScriptLib/Xe_Script.h"
#include "db_test_util.h"
#include "dbworker/Xe_NQDBHandles.h"
#include "dbworker/Xe_NQDBService.h"

// Runs database worker jobs inside a test and gathers their effects in one DbwShared that the
// fixture owns. Workers and services hold just a pointer to it, so a nested worker made by a
// service works with the same modes, hook and records. Job drives a worker through InitJob, Run
// and EndJob, and the local services created on the way run either the test's hook or the real
// job. Reports and traces are stored by a worker without a parent; one with a parent leaves them
// to the base class.
class DbwService;

// What every worker of one test shares: modes, what reached the top, the hook.
struct DbwShared {
    int logMode = 0;
    int traceMode = 0;
    std::filesystem::path docs;
    std::vector<DbReport> reports;
    std::vector<std::u16string> traces;
    std::vector<std::pair<std::u16string, std::u16string>> requests; // (path, file)
    // When set, it replaces the real job and its return value becomes the result of RunJob; when
    // empty, the real job runs.
    std::function<int(DbwService&)> run;
    int runs = 0;
};

class DbwWorker : public Xe_NQDBWorker {
public:
    DbwWorker(Xe_EnvProvider* env, Xe_NQDBWorker* parent, DbwShared* shared)
        : Xe_NQDBWorker(env, parent), m_shared(shared) {}
    // Called here because virtual calls made during FreeObject still reach this class's overrides;
    // from the base destructor they would not.
    ~DbwWorker() override { FreeObject(); }

    int IsSystemLogMode() override { return m_shared->logMode; }
    int IsDebugTraceMode() override { return m_shared->traceMode; }
    void OnSystemError(const Xe_Result& r) override {
        if (GetParent()) return Xe_NQDBWorker::OnSystemError(r);
        DbReport report;
        for (int i = 0; i < r.Count(); ++i) {
            report.codes.push_back(r[i].GetCode());
            const Xe_WString* a = r[i].GetArg(0);
            // An entry without an argument adds an empty string, so args[i] stays paired with
            // codes[i].
            report.args.push_back(a ? Str(*a) : std::u16string());
        }
        m_shared->reports.push_back(report);
    }
    void OnDebugTrace(const Xe_WString& text) override {
        if (GetParent()) return Xe_NQDBWorker::OnDebugTrace(text);
        m_shared->traces.push_back(Str(text));
    }
    // Documents are files below the folder: <path>/<file>, or <file> for no path.
    int RequestScript(const Xe_WString& path, const Xe_WString& file, Xe_Buffer& buffer) override {
        // Recorded before the checks, so refused and missing documents appear in the list too.
        m_shared->requests.emplace_back(Str(path), Str(file));
        const std::u16string p = Str(path), f = Str(file);
        // Two dots in a row refuse the request even inside a name such as "a..b.xml". A slash is
        // refused in the file alone: path "a/b" with file "c.xml" reads a/b/c.xml below docs.
        if (p.find(u"..") != std::u16string::npos || f.find(u"..") != std::u16string::npos ||
            f.find(u'/') != std::u16string::npos)
            return -1;
        std::filesystem::path at = m_shared->docs;
        if (!p.empty()) at /= U8(p);
        at /= U8(f);
        std::ifstream in(at, std::ios::binary);
        if (!in) return -1;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        buffer.Set((const BYTE*)bytes.data(), (LONG)bytes.size());
        return 0;
    }
    int CreateLocalService(const WCHAR* id, const WCHAR* type, Xe_Service*& out) override;

private:
    DbwShared* m_shared;
};

class DbwService : public Xe_NQDBService {
public:
    explicit DbwService(DbwShared* shared) : m_shared(shared) {}
    int RunJob() override {
        // Counted before the work starts, so failing runs are included.
        ++m_shared->runs;
        if (m_shared->run) return m_shared->run(*this);
        return Xe_NQDBService::RunJob();
    }
    Xe_NQDBWorker* NewNestedWorker(Xe_NQDBWorker* caller) override {
        return new DbwWorker(caller->GetEnvProvider(), caller, m_shared);
    }

private:
    DbwShared* m_shared;
};

// The base class decides whether the id and type are accepted. Its object is then deleted and
// replaced by a DbwService; on an error code, out is left untouched. The body stands here because
// it needs the complete DbwService.
inline int DbwWorker::CreateLocalService(const WCHAR* id, const WCHAR* type, Xe_Service*& out) {
    Xe_Service* base = nullptr;
    const int rc = Xe_NQDBWorker::CreateLocalService(id, type, base);
    if (rc != 0) return rc;
    delete base;
    out = new DbwService(m_shared);
    return 0;
}

// A temporary folder per test, with the documents below it.
class DbwTest : public testing::Test {
protected:
    void SetUp() override {
        XeFakeReset();
        const char* tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/dbworker-XXXXXX";
        // mkdtemp writes the final name into the buffer, so dir may be taken from tmpl only
        // afterwards.
        ASSERT_NE(nullptr, mkdtemp(tmpl.data()));
        dir = tmpl;
        shared.docs = dir / "docs";
        std::filesystem::create_directories(shared.docs);
    }
    void TearDown() override {
        // Workers go first, since their destructors run FreeObject while env and shared still
        // exist; the reset after it also clears whatever that recorded.
        workers.clear();
        XeFakeReset();
        xeport::ComponentFoldersReset();
        std::error_code ec;
        // With the error code, a failed removal does not throw out of the teardown.
        std::filesystem::remove_all(dir, ec);
    }

    // A worker on the test's environment with the recording driver configured.
    DbwWorker* Worker(bool driver = true) {
        // The returned raw pointer stays valid until TearDown, even when the vector grows, because
        // the worker itself does not move.
        workers.push_back(std::make_unique<DbwWorker>(&env, nullptr, &shared));
        DbwWorker* w = workers.back().get();
        if (driver) {
            w->SetDriverPath(XeDir().c_str());
            w->SetDriverID(u"fake");
            w->SetDriverName(u"DbLinkFake");
            w->SetDriverVer(XE_ADAPTERDB_VERSION);
        }
        return w;
    }
    static std::u16string XeDir() { return U16(DbBinDir()); }

    void Doc(const std::string& name, const std::string& text) {
        const std::filesystem::path at = shared.docs / name;
        // Lets name contain folders: "sub/a.xml" creates docs/sub first.
        std::filesystem::create_directories(at.parent_path());
        std::ofstream(at, std::ios::binary) << text;
    }

    // One whole job: InitJob, Run, then check, then EndJob.
    int Job(DbwWorker* w, const WCHAR* service,
            const std::function<void(DbwWorker*)>& before = nullptr,
            const std::function<void(DbwWorker*)>& after = nullptr) {
        const int init = w->InitJob(nullptr, service);
        if (init != 0) {
            // A failed InitJob is still closed with EndJob, but neither callback runs.
            w->EndJob();
            return init;
        }
        if (before) before(w);
        const int rc = w->Run(nullptr, nullptr);
        // Runs even when Run failed, and before EndJob, so that the test can look at the job
        // before it is closed.
        if (after) after(w);
        w->EndJob();
        return rc;
    }

    // The transaction calls the driver received, in order.
    static std::vector<std::string> TransactionCalls() {
        std::vector<std::string> out;
        for (const XeFakeCall& c : XeFakeCalls())
            if (c.op == "BeginTr" || c.op == "Commit" || c.op == "Rollback") out.push_back(c.op);
        return out;
    }
    static int Count(const char* op) { return (int)XeFakeCallsOf(op).size(); }

    std::filesystem::path dir;
    DbwShared shared;
    Xe_EnvProvider env;
    // Declared after shared and env, so it is destroyed before the objects its workers point to.
    std::vector<std::unique_ptr<DbwWorker>> workers;
};

inline std::string Msg(const Xe_WString& s) {
    return U8(Str(s));
}
