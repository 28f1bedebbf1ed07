// The Oracle adapter joins the contract over the Oracle-shaped engine: each case's
// folder holds the database orcl with the account scott.
#include <xeport/sqlora.h>

#include "db_contract.h"

namespace {

DbContractDriver Oracle() {
    DbContractDriver d;
    d.name = "Oracle";
    d.module = u"DbLinkOra";
    d.configure = [](Xe_Provider& p, const std::string& folder) {
        xeport::sqlora::Settings s = xeport::sqlora::GetSettings();
        s.folder = folder;
        xeport::sqlora::SetSettings(s);
        xeport::sqlora::OraError e;
        ASSERT_EQ(0, xeport::sqlora::CreateAccount("orcl", "scott", "tiger", e)) << e.message;
        p.SetEnvStr(u"ConnectionString", u"orcl");
    };
    d.user = u"scott";
    d.password = u"tiger";
    return d;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Oracle, DbContract, testing::Values(Oracle()), DbContractName);
