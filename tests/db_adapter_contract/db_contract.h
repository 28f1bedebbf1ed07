// The contract every database adapter driver keeps, as cases that run per
// driver. A driver joins with one source file that describes it and
// instantiates the suite:
//
//   static DbContractDriver Odbc() {
//       DbContractDriver d;
//       d.name = "OdbcSqlite";
//       d.module = u"DbLinkOdbc";       // loaded as the worker loads it: + "U"
//       d.configure = [](Xe_Provider& p, const std::string& folder) {
//           p.SetEnvStr(u"ConnectionString", ...a fresh database in folder...);
//       };
//       return d;
//   }
//   INSTANTIATE_TEST_SUITE_P(Odbc, DbContract, testing::Values(Odbc()), DbContractName);
//
// and one line in CMakeLists.txt: xe_add_db_contract(odbc SOURCES ... MODULE DbLinkOdbcU).
// Every case starts with a fresh, empty database (configure is called once per
// case, with a folder of the case's own) and makes its tables with plain SQL
// through the driver: integer, varchar(n) and decimal(p,s) columns.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeFrameLib/Xe_Provider.h"

struct DbContractDriver {
    std::string name;
    std::u16string module;
    std::function<void(Xe_Provider& provider, const std::string& folder)> configure;
    std::u16string user;
    std::u16string password;
};

// The folder of the test program, where the driver modules are.
std::string DbContractBinDir();

inline void PrintTo(const DbContractDriver& d, std::ostream* os) {
    *os << d.name;
}

std::string DbContractName(const testing::TestParamInfo<DbContractDriver>& info);

// The environment a provider reads, made before it and gone after it.
struct DbContractEnv {
    Xe_EnvProvider env;
};

// The job's provider: the worker's part in the tests. It keeps what reaches
// OnSystemError; system-log mode is on.
class DbContractProvider : private DbContractEnv, public Xe_Provider {
public:
    DbContractProvider() : Xe_Provider(&env, nullptr) {}
    ~DbContractProvider() override { FreeAll(); }
    int IsSystemLogMode() override { return 1; }
    void OnSystemError(const Xe_Result& r) override { reports += r.Count(); }
    int reports = 0;
};

class DbContract : public testing::TestWithParam<DbContractDriver> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The driver as the worker makes it, configured and connected.
    Xe_AdapterDB* Load(DbContractProvider& provider);
    // Runs a statement with the job's variables; fails the case when it fails.
    void Sql(const std::u16string& statement);
    // A query's rows into the dataset "out"; null when it failed.
    const Xe_Dataset* Query(const std::u16string& statement);
    // The one value of a query of one row and column, as text.
    std::u16string Scalar(const std::u16string& statement);
    // ct_emp (id integer primary key, name varchar(40), amount decimal(10,2))
    // with rows (k, "n<k>", k * 1.5) for k = 1..count.
    void MakeEmp(int count);
    // A query's rows as the job's dataset "input", change tracking on: what the
    // client changes and hands back to ModifyRec. Null when the query failed.
    Xe_Dataset* LoadInput(const std::u16string& statement);
    void Var(const WCHAR* name, const Xe_Variant& value) { provider.SetVar(name, value); }

    std::string folder;
    DbContractProvider provider;
    Xe_AdapterDB* db = nullptr;
};
