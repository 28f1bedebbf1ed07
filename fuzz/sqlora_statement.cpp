// The Oracle-shaped engine's statement hook and error mapping over any text: the
// first byte picks what happens to the rest. 0-3: the text is read by the hook,
// and every refusal is a known ORA number; 4-7: the text is also run in a session
// of a database made once per process (its steps bounded), and every failure is a
// known ORA number; else: a SQLite result code (the second byte) and a message
// (the rest) are mapped, never to 0 and never to a number without its text.
#include <xeport/sqlora.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace sq = xeport::sqlora;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Known(int code) {
    return code > 0 && sq::OraMessage(code).find("not found") == std::string::npos;
}

std::string g_folder;

sq::Session* Shared() {
    static sq::Session* session = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/sqlora-fuzz-XXXXXX";
        if (!mkdtemp(folder.data())) std::abort();
        // The database goes with the process.
        g_folder = folder;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(g_folder, ec);
        });
        sq::Settings s = sq::GetSettings();
        s.folder = folder;
        s.stepLimit = 20000;
        s.busyTimeoutMs = 0;
        sq::SetSettings(s);
        sq::OraError e;
        Check(sq::CreateAccount("orcl", "scott", "tiger", e) == 0);
        auto owned = sq::Session::Logon("orcl", "scott", "tiger", e);
        Check(owned != nullptr);
        sq::Statement t(owned.get());
        t.SetText("create table emp (id number(10) primary key, name varchar2(40), d date)");
        Check(t.Execute(false, e) == 0);
        return owned.release();
    }();
    return session;
}

struct Drain : sq::RowSink {
    void Row(int, const sq::Cell*, int) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned mode = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode < 8) {
        const sq::Translation t = sq::Translate(text);
        Check(t.error == 0 || Known(t.error));
        if (mode < 4) return 0;
        sq::Session* s = Shared();
        sq::Statement st(s);
        st.SetText(text);
        sq::OraError e;
        sq::Value v;
        v.kind = sq::Value::Text;
        v.s = "x";
        for (const std::string& name : st.GetTranslation().binds) st.Bind(name, v, e);
        int rc = st.Execute(false, e);
        Check(rc == 0 || (Known(rc) && e.code == rc));
        if (rc == 0 && st.IsQuery()) {
            Drain sink;
            int got = 0;
            for (int calls = 0; calls < 50 && (rc = st.Fetch(20, sink, got, e)) == 0; ++calls) {
            }
            Check(rc == 0 || rc == 100 || Known(rc));
        }
        sq::OraError ignored;
        s->Rollback(ignored);
        return 0;
    }
    const int code = size > 1 ? data[1] | (mode << 8 & 0xff00) : 1;
    std::string detail;
    const int ora = sq::MapSqliteError(code, std::string_view(text).substr(text.empty() ? 0 : 1),
                                       detail);
    Check(Known(ora));
    return 0;
}
