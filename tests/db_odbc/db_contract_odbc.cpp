// The ODBC adapter joins the contract over the SQLite ODBC driver (each case's
// folder holds a fresh database file) and over the PostgreSQL driver (a fresh
// database per case on the program's own server, a password login over TCP).
#include "db_contract.h"
#include "db_odbc_env.h"
#include "db_pg_server.h"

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

DbContractDriver OdbcPostgres() {
    DbContractDriver d;
    d.name = "OdbcPostgres";
    d.module = u"DbLinkOdbc";
    d.configure = [](Xe_Provider& p, const std::string&) {
        PgServer& server = PgServer::Get();
        ASSERT_TRUE(server.Running()) << server.error;
        static int cases = 0;
        const std::string name = "contract" + std::to_string(++cases);
        ASSERT_TRUE(server.CreateDatabase(name)) << "createdb " << name;
        p.SetEnvStr(u"ConnectionString", server.ConnectionString(name).c_str());
    };
    d.user = u"kestrova";
    d.password = PgServer::kPassword;
    return d;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Odbc, DbContract, testing::Values(OdbcSqlite(), OdbcPostgres()),
                         DbContractName);
