// The contract suite's fixture: a fresh database per case, the driver loaded by
// name through the frame library as the worker loads it.
#include "db_contract.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

// readlink writes no end mark, so the string is built from the returned length; a failure gives an
// empty path. From "/opt/t/run" the result is "/opt/t".
std::string DbContractBinDir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? (size_t)n : 0);
    return p.substr(0, p.rfind('/'));
}

std::string DbContractName(const testing::TestParamInfo<DbContractDriver>& info) {
    return info.param.name;
}

void DbContract::SetUp() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/db-contract-XXXXXX";
    // mkdtemp replaces the six X in place, so it needs the string's own buffer, and folder is
    // taken only afterwards.
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    folder = pattern;
    db = Load(provider);
    ASSERT_NE(nullptr, db);
}

void DbContract::TearDown() {
    // TearDown also runs when SetUp has failed, and db may then be null. The connection is closed
    // before its folder is removed.
    if (db) db->DisConnect();
    provider.FreeAll();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

Xe_AdapterDB* DbContract::Load(DbContractProvider& p) {
    const DbContractDriver& d = GetParam();
    // Runs before the driver is loaded, so that the settings are there when InitConnection and
    // Connect need them.
    if (d.configure) d.configure(p, folder);
    Xe_SvcWrapper* wrapper = nullptr;
    const std::string bin = DbContractBinDir();
    // The path is converted as UTF-8, which is code page 65001.
    const Xe_WString dir(bin.c_str(), -1, 65001);
    const Xe_WString module(d.module.c_str());
    if (p.CreateFrameService(dir, module, module, u"AdaptDB", XE_ADAPTERDB_VERSION, u"db", wrapper,
                             0) != 0 ||
        !wrapper)
        return nullptr;
    auto* service = dynamic_cast<Xe_AdapterDB*>(wrapper->GetService());
    if (!service) return nullptr;
    if (service->InitConnection() != 0) return nullptr;
    if (service->Connect(Xe_WString(d.user.c_str()), Xe_WString(d.password.c_str())) != 0)
        return nullptr;
    // Starts the caller with no error left over from connecting.
    service->ClearError();
    return service;
}

void DbContract::Sql(const std::u16string& statement) {
    const int rc =
        db->ExecuteSQL(&provider, Xe_WString(statement.c_str()), nullptr, Xe_WString(), -1, 0);
    // A failed assert leaves only this helper; the calling test goes on unless it checks for the
    // failure itself.
    ASSERT_EQ(0, rc) << std::string(statement.begin(), statement.end()) << ": " << std::hex
                     << db->GetErrorCode();
}

const Xe_Dataset* DbContract::Query(const std::u16string& statement) {
    if (db->ExecuteQuery(&provider, Xe_WString(statement.c_str()), nullptr, Xe_WString(), -1,
                         u"out", 0) != 0)
        return nullptr;
    // The provider owns the result, and each call uses the name "out" again, so read it before the
    // next query.
    return provider.GetDataset(u"out");
}

std::u16string DbContract::Scalar(const std::u16string& statement) {
    const Xe_Dataset* out = Query(statement);
    // A failed query and any row count other than one give the same marker text.
    if (!out || out->GetRowCount() != 1) return u"<no row>";
    const Xe_WString s = out->GetColumnNN(0, 0).ToString();
    return std::u16string((const WCHAR*)s ? (const WCHAR*)s : u"", (size_t)s.GetLength());
}

Xe_Dataset* DbContract::LoadInput(const std::u16string& statement) {
    const Xe_Dataset* out = Query(statement);
    if (!out) return nullptr;
    // Works from a copy under its own name, so later queries into "out" leave the input alone.
    // Tracking goes on after loading, so only the caller's edits count as changes.
    const Xe_Dataset loaded(*out);
    provider.AddDataset(u"input", &loaded);
    Xe_Dataset* input = provider.GetSafeDataset(u"input");
    if (input) input->SetUpdate(1);
    return input;
}

void DbContract::MakeEmp(int count) {
    Sql(u"create table ct_emp (id integer primary key, name varchar(40), amount decimal(10,2))");
    // The rows from a dataset, so that no variable of the job shadows a column.
    Xe_Dataset rows(0, 0);
    rows.AddColumn(u"id", XE_COL_INT, 4, 0);
    rows.AddColumn(u"name", XE_COL_STRING, 40, 0);
    rows.AddColumn(u"amount", XE_COL_DECIMAL, 12, 0);
    // With count 3 the amounts are 1.5, 3 and 4.5.
    for (int k = 1; k <= count; ++k) {
        const int r = rows.AppendRow(0);
        rows.SetColumn(r, 0, (LONG)k);
        rows.SetColumn(r, 1, Xe_WString(u"n") + Xe_WString::FromInteger(k));
        rows.SetColumn(r, 2, k * 1.5);
    }
    provider.AddDataset(u"emp_rows", &rows);
    if (count > 0) {
        // Row -1 runs the insert for the whole dataset, and the affected rows add up to count.
        ASSERT_EQ(
            0, db->ExecuteSQL(&provider,
                              u"insert into ct_emp (id, name, amount) values (:id, :name, :amount)",
                              nullptr, u"emp_rows", -1, 0));
        ASSERT_EQ(count, db->GetAffectedRows());
    }
    provider.DeleteDataset(u"emp_rows");
    ASSERT_EQ(0, db->Commit());
}
