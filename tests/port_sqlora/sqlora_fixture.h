// Fixture of the engine's tests: a database folder of the case's own with the
// database orcl and the account scott/tiger, and helpers that run statements.
#pragma once

#include <xeport/sqlora.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace sqloratest {

namespace sq = xeport::sqlora;

// Every cell of a result as the OCI layer would show it in a text define.
struct Rows : sq::RowSink {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<int>> kinds;
    // Appends one row per call, so a Rows passed to several fetches gathers them all in order. The
    // text of a cell cannot tell a NULL from a real text "<null>"; the entry at the same place in
    // kinds can.
    void Row(int, const sq::Cell* cells, int count) override {
        std::vector<std::string> row;
        std::vector<int> kind;
        for (int i = 0; i < count; ++i) {
            const sq::Cell& c = cells[i];
            kind.push_back(c.kind);
            switch (c.kind) {
            case sq::Cell::Int:
                row.push_back(std::to_string(c.i));
                break;
            case sq::Cell::Real:
                row.push_back(sq::NumberText(c.r, '.'));
                break;
            case sq::Cell::Null:
                row.push_back("<null>");
                break;
            default:
                row.push_back(std::string(c.bytes));
                break;
            }
        }
        rows.push_back(row);
        kinds.push_back(kind);
    }
};

// Each case gets a folder of its own, so tables made in one case cannot turn up in another.
// Statement errors come back as numbers and stay in last, for the case to compare or print.
class SqlOraTest : public testing::Test {
protected:
    // mkdtemp replaces the six X in place, which is why the pattern is a mutable string and is
    // copied to folder only afterwards. The settings are saved before the folder is changed, and
    // the account is made after it, so that orcl lands in the new folder.
    void SetUp() override {
        const char* data = std::getenv("XDG_DATA_HOME");
        std::string pattern = std::string(data && *data ? data : "/tmp") + "/sqlora-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
        saved = sq::GetSettings();
        sq::Settings s = saved;
        s.folder = folder;
        sq::SetSettings(s);
        sq::OraError e;
        ASSERT_EQ(0, sq::CreateAccount("orcl", "scott", "tiger", e)) << e.message;
        // The counters start from zero after the setup, so a case can compare them with its own
        // calls alone.
        sq::ResetCounters();
    }
    // Settings go back before the folder is removed. The error_code form of remove_all does not
    // throw when a file cannot be deleted, so cleaning up cannot fail a case.
    void TearDown() override {
        sq::SetSettings(saved);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // A failed logon is recorded as a test failure, but the null pointer is still returned;
    // callers check it with ASSERT_TRUE before they use the session.
    std::unique_ptr<sq::Session> Logon(const char* connect = "orcl") {
        sq::OraError e;
        auto s = sq::Session::Logon(connect, "scott", "tiger", e);
        EXPECT_TRUE(s) << e.message;
        return s;
    }
    // Runs a statement; its ORA number (0 for success).
    int Run(sq::Session* s, const std::string& text, int64_t* rows = nullptr) {
        sq::Statement st(s);
        st.SetText(text);
        sq::OraError e;
        const int rc = st.Execute(false, e);
        // Set on success too, so last describes the latest Run or Query and not the latest
        // failure.
        last = e;
        if (rows) *rows = st.RowCount();
        return rc;
    }
    // A query's rows; empty (and last set) when it failed.
    Rows Query(sq::Session* s, const std::string& text,
               const std::vector<std::pair<std::string, sq::Value>>& binds = {}) {
        Rows out;
        sq::Statement st(s);
        st.SetText(text);
        sq::OraError e;
        for (const auto& b : binds) st.Bind(b.first, b.second, e);
        if (st.Execute(false, e)) {
            last = e;
            return out;
        }
        int got = 0, rc;
        // Seven rows a call makes any longer result cross several fetches: 0 means go on, 100 is
        // the end of the rows, anything else is an error.
        while ((rc = st.Fetch(7, out, got, e)) == 0) {
        }
        last = e;
        // Rows fetched before an error are dropped, so a case cannot take a partial result for a
        // full one.
        if (rc != 100) out.rows.clear();
        return out;
    }
    static sq::Value Text(const std::string& s) {
        sq::Value v;
        v.kind = sq::Value::Text;
        v.s = s;
        return v;
    }
    static sq::Value Int(int64_t i) {
        sq::Value v;
        v.kind = sq::Value::Int;
        v.i = i;
        return v;
    }

    std::string folder;
    sq::Settings saved;
    sq::OraError last;
};

} // namespace sqloratest
