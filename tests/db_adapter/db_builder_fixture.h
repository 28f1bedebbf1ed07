// The fixture of the builders' tests: the recording driver connected without a
// database, an input dataset, and the calls it received.
#pragma once

#include "db_test_util.h"

class DbBuilderTest : public testing::Test {
protected:
    void SetUp() override {
        XeFakeReset();
        db = LoadFakeDriver(provider);
        ASSERT_NE(nullptr, db);
    }
    void TearDown() override { XeFakeReset(); }

    // Environment values first, then the connection.
    void Connect(const WCHAR* connectionString = nullptr) {
        if (connectionString) provider.SetEnvStr(u"ConnectionString", connectionString);
        ASSERT_EQ(0, db->InitConnection());
        ASSERT_EQ(0, db->Connect(u"", u""));
        XeFakeReset();
    }
    void Input(const Xe_Dataset& ds) { provider.AddDataset(u"input", &ds); }
    Xe_Dataset* InputRW() { return provider.GetSafeDataset(u"input"); }

    std::vector<XeFakeCall> Calls(const char* op) const { return XeFakeCallsOf(op); }
    // The statements handed to ExecuteSQL, in order.
    std::vector<std::string> Statements() const {
        std::vector<std::string> out;
        for (const XeFakeCall& c : XeFakeCallsOf("ExecuteSQL")) out.push_back(U8(c.statement));
        return out;
    }
    // Nothing reached the database.
    bool NothingRan() const {
        return XeFakeCallsOf("Run").empty() && XeFakeCallsOf("ExecuteSQL").empty() &&
               XeFakeCallsOf("ExecuteQuery").empty();
    }
    // The definition dataset of one row of texts.
    static Xe_Dataset Row(const std::vector<std::pair<const WCHAR*, const WCHAR*>>& cells) {
        Xe_Dataset ds(0, 0);
        for (const auto& c : cells) ds.AddColumn(c.first, XE_COL_STRING, 64, 0);
        ds.SetUpdate(0);
        const int r = ds.AppendRow(0);
        for (size_t k = 0; k < cells.size(); ++k)
            if (cells[k].second) ds.SetColumn(r, (int)k, Xe_WString(cells[k].second));
        return ds;
    }

    DbProvider provider;
    Xe_AdapterDB* db = nullptr;
};
