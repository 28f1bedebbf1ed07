// The ODBC adapter joins the contract over the SQLite ODBC driver: each case's
// folder holds a fresh database file.
#include "db_contract.h"
#include "db_odbc_env.h"

namespace {

DbContractDriver OdbcSqlite() {
    DbContractDriver d;
    d.name = "OdbcSqlite";
    d.module = u"DbLinkOdbc";
    d.configure = [](Xe_Provider& p, const std::string& folder) {
        OdbcTestFolder();
        p.SetEnvStr(u"ConnectionString", OdbcSqliteString(folder + "/contract.db").c_str());
    };
    return d;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Odbc, DbContract, testing::Values(OdbcSqlite()), DbContractName);
