// The recording driver over a SQLite database joins the contract: in both of its
// ways of binding, ordered typed parameters and literal binding with text
// parameters.
#include "db_contract.h"

namespace {

DbContractDriver Fake(const char* name, const WCHAR* bindMethod) {
    DbContractDriver d;
    d.name = name;
    d.module = u"DbLinkFake";
    d.configure = [bindMethod](Xe_Provider& p, const std::string& folder) {
        const std::string cs = "sqlite:" + folder + "/contract.db";
        p.SetEnvStr(u"ConnectionString", Xe_WString(cs.c_str(), -1, 65001));
        p.SetEnvStr(u"BindMethod", bindMethod);
    };
    d.user = u"scott";
    d.password = u"tiger";
    return d;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Fake, DbContract,
                         testing::Values(Fake("Ordered", u"Ordered"), Fake("Literal", u"Replace"),
                                         Fake("Mixed", u"Mixed")),
                         DbContractName);
