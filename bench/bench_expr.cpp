// Expression evaluation over the rows of a dataset: the engine (compiled once,
// evaluated per row against a row context: a host context of its own, and the
// dataset-row context over a real dataset), SQLite evaluating the same WHERE over
// the same table in memory, and Lua 5.4 evaluating the same expression in a loop;
// and the dataset object's conditional sum against SUM(CASE WHEN ...).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_Expr.h"
#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XeScriptLib/Xe_Script.h"

#ifdef XE_BENCH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

// Each data source below is filled with this many rows and the expected counts run over the same
// range, so a count from the engine, SQLite or Lua can be checked against one number.
constexpr int kRows = 1000000;

// The cell values depend on the row index alone, so each store can be filled separately and still
// hold the same table. Row 9 has a = 9, b = 2 and c = "x"; 9*2+2 = 20 is above 10, so the
// arithmetic condition counts it.
LONG ValueA(int i) { return i % 10; }
LONG ValueB(int i) { return i % 7; }
// Widened before multiplying: row 999999 gives 7918992081, more than a 32-bit int holds. Row 1
// gives 919, row 2 gives 838.
LONG Amount(int i) { return (LONG)(((long long)i * 7919) % 1000); }
// Returns string literals, which live as long as the program; the SQLite insert binds them without
// a copy and depends on that.
const char* ValueC(int i) { return i % 3 == 0 ? "x" : i % 3 == 1 ? "yz" : "xq"; }

// A dataset of three columns a, b (integers) and c (text).
class BenchDataset : public Xe_ExprDataset {
public:
    BenchDataset() {
        a.resize(kRows);
        b.resize(kRows);
        c.resize(kRows);
        for (int i = 0; i < kRows; ++i) {
            a[i] = ValueA(i);
            b[i] = ValueB(i);
            c[i] = Xe_WString(ValueC(i));
        }
    }
    int HasDataset() const override { return 1; }
    int DsGetRowCount() const override { return kRows; }
    // Setting bit 0x20 folds ASCII capitals, so "B" (0x42) becomes 'b' (0x62) and gives index 1. A
    // name of another length or letter gives -1, which BenchContext::GetVarType takes as "not a
    // column".
    int DsGetColIndex(const Xe_WString& column) const override {
        if (column.GetLength() != 1) return -1;
        WCHAR ch = column[0] | 0x20;
        return ch >= 'a' && ch <= 'c' ? ch - 'a' : -1;
    }
    // A row out of range gives a cleared value. Any column index other than 0 and 1 reads c.
    void DsGetColumn(int row, int column, Xe_Variant& value, int) const override {
        if (row < 0 || row >= kRows) {
            value.Clear();
            return;
        }
        switch (column) {
        case 0:
            value = a[row];
            break;
        case 1:
            value = b[row];
            break;
        default:
            value = c[row];
            break;
        }
    }
    std::vector<LONG> a, b;
    std::vector<Xe_WString> c;
};

// The row context: column names of its dataset, and the built-in Left.
class BenchContext : public Xe_ExprObject {
public:
    explicit BenchContext(BenchDataset* ds) : m_ds(ds) {}
    // Columns are asked first, so a column name wins over whatever the base class knows under it.
    // "Left" has four letters, fails the column lookup and goes on to the base class.
    int GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) override {
        if (m_ds->DsGetColIndex(name) >= 0) return XE_EXPR_KIND_COLUMN;
        return Xe_ExprObject::GetVarType(name, info);
    }
    Xe_ExprDataset* GetDefaultDataset() override { return m_ds; }
    // With fewer than two arguments result stays as the caller passed it. The return value is 0
    // either way, so it does not tell the cases apart.
    LONG bi_Left(const Xe_VariantList* args, Xe_Variant& result) {
        if (!args || args->Count() < 2) return 0;
        const Xe_Variant* s = args->GetItemNN(0);
        int n = args->GetItemNN(1)->ToInteger();
        // A string argument is cut in place from its own text; other types are converted to text
        // first.
        if (s->vt == XE_VAR_STRING) result = s->GetConstStr()->Left(n);
        else result = s->ToString().Left(n);
        return 0;
    }

private:
    BenchDataset* m_ds;
};

// The cast turns a BenchContext member pointer into one of the base class, so the entry may only
// be called on a BenchContext. That is why the table is installed just for the run in EngineRun.
_EXPR_INTFUNC_INFO g_builtins[] = {
    {u"Left", static_cast<Xe_ExprIntFuncPtr>(&BenchContext::bi_Left), 2, 1, u"Left(str,n)"},
};

// Filled on the first call, which EngineRun makes before the timed loop, and then shared by later
// runs.
BenchDataset& Data() {
    static BenchDataset ds;
    return ds;
}

// Evaluates the expression on every row (at puts the context on a row) and counts
// the rows where it holds.
template <class Ctx, class At>
void CountRows(benchmark::State& state, const WCHAR* text, Ctx& ctx, At at, LONG expect) {
    Xe_Expr expr(text);
    for (auto _ : state) {
        LONG count = 0;
        Xe_Variant v;
        for (int r = 0; r < kRows; ++r) {
            // The row has to be set before ExecExpr, since the column reads depend on the current
            // row.
            at(r);
            expr.ExecExpr(&ctx, v);
            // Adds up the results themselves, so the expression must give 1 where it holds and 0
            // where it does not.
            count += v.ToInteger();
        }
        // Checked on each pass, so a wrong answer is reported as an error and not just as a time.
        if (count != expect) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void EngineRun(benchmark::State& state, const WCHAR* text, LONG expect) {
    // The function map is static state shared by all expression objects. It is set before the
    // expression is built and emptied at the end, so no later context meets an entry meant for
    // BenchContext. The count must follow the size of g_builtins.
    Xe_ExprObject::SetIntFuncMap(g_builtins, 1);
    BenchDataset& ds = Data();
    BenchContext ctx(&ds);
    // The current row is kept in the dataset here; the context reaches it through
    // GetDefaultDataset.
    CountRows(state, text, ctx, [&](int r) { ds.SetCurRow(r, 0, r); }, expect);
    Xe_ExprObject::SetIntFuncMap(nullptr, 0);
}

// Works out the answer in plain C++, apart from the engines measured. 0 selects the arithmetic
// condition, any other value the text one. The text one drops only the rows with i % 3 == 1,
// 333333 of them, which leaves 666667.
LONG Expected(int which) {
    LONG n = 0;
    for (int i = 0; i < kRows; ++i) {
        std::string c = ValueC(i);
        if (which == 0 ? (ValueA(i) * 2 + ValueB(i) > 10 && c == "x") : c[0] == 'x') ++n;
    }
    return n;
}

void BM_Engine_Arith(benchmark::State& state) {
    EngineRun(state, u"a*2+b>10 and c==\"x\"", Expected(0));
}
void BM_Engine_String(benchmark::State& state) {
    EngineRun(state, u"Left(c, 1) == \"x\"", Expected(1));
}

sqlite3* Database() {
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        sqlite3_exec(d, "CREATE TABLE t(a INTEGER, b INTEGER, c TEXT, amount INTEGER)", nullptr,
                     nullptr, nullptr);
        // One transaction around all the inserts, so that each row does not become a commit of its
        // own.
        sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(d, "INSERT INTO t VALUES(?,?,?,?)", -1, &ins, nullptr);
        for (int i = 0; i < kRows; ++i) {
            sqlite3_bind_int(ins, 1, ValueA(i));
            sqlite3_bind_int(ins, 2, ValueB(i));
            // SQLITE_STATIC promises that the text stays valid, which holds because ValueC returns
            // literals.
            sqlite3_bind_text(ins, 3, ValueC(i), -1, SQLITE_STATIC);
            sqlite3_bind_int(ins, 4, Amount(i));
            sqlite3_step(ins);
            // A statement must be reset before it can be bound and stepped again; the next round
            // overwrites all four bindings.
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
        return d;
    }();
    return db;
}

// Expects a query that returns one row with the count in its first column. It is prepared outside
// the loop, as the expression is, so only running it is timed.
void SqliteRun(benchmark::State& state, const char* sql, LONG expect) {
    sqlite3* db = Database();
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &q, nullptr);
    for (auto _ : state) {
        // An aggregate without GROUP BY gives a single row, so this one step scans the whole
        // table.
        sqlite3_step(q);
        LONG count = sqlite3_column_int(q, 0);
        // Comes after the column is read, as the reset ends the row; without it the next step
        // would not start the query afresh.
        sqlite3_reset(q);
        if (count != expect) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(count);
    }
    sqlite3_finalize(q);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Sqlite_Arith(benchmark::State& state) {
    SqliteRun(state, "SELECT count(*) FROM t WHERE a*2+b>10 and c=='x'", Expected(0));
}
void BM_Sqlite_String(benchmark::State& state) {
    SqliteRun(state, "SELECT count(*) FROM t WHERE substr(c, 1, 1)=='x'", Expected(1));
}

BENCHMARK(BM_Engine_Arith)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_Arith)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_String)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_String)->Unit(benchmark::kMillisecond);


// ---- the same rows in a class-library dataset, read through the dataset-row
// context: bare column names, the row context's own lookup and cell reads.

const Xe_Dataset& RowData() {
    // Built once and never deleted, so the dataset stays valid for all benchmarks that take a
    // pointer to it.
    static Xe_Dataset* d = [] {
        auto* p = new Xe_Dataset();
        p->SetId(u"ds");
        p->AddColumn(u"a", XE_COL_INT, 4, 1);
        p->AddColumn(u"b", XE_COL_INT, 4, 1);
        p->AddColumn(u"c", XE_COL_STRING, 8, 1);
        p->AddColumn(u"amount", XE_COL_INT, 4, 1);
        const int a = p->GetColIndex(u"a"), b = p->GetColIndex(u"b"), c = p->GetColIndex(u"c"),
                  amount = p->GetColIndex(u"amount");
        Xe_Variant v;
        for (int i = 0; i < kRows; ++i) {
            // The cells are written to the index AppendRow returns, with one variant reused for
            // all four columns.
            const int at = p->AppendRow(0);
            v.Set(ValueA(i));
            p->UpdateColumn(at, a, &v);
            v.Set(ValueB(i));
            p->UpdateColumn(at, b, &v);
            v.Set(Xe_WString(ValueC(i)));
            p->UpdateColumn(at, c, &v);
            v.Set(Amount(i));
            p->UpdateColumn(at, amount, &v);
        }
        return p;
    }();
    return *d;
}

// parent: what the row context stands under (a grid's cells under their form's
// script), asked before the built-ins.
void RowCtxRun(benchmark::State& state, const WCHAR* text, LONG expect, Xe_ExprObject* parent = nullptr) {
    // Empties the map so that Left is resolved without the BenchContext entry, which must not be
    // called on this context.
    Xe_ExprObject::SetIntFuncMap(nullptr, 0);
    // The context takes a non-const pointer. The object behind RowData was not created const, so
    // the cast is valid.
    Xe_Dataset& ds = const_cast<Xe_Dataset&>(RowData());
    Xe_DatasetCtx ctx(parent, nullptr, &ds, nullptr, nullptr);
    // The current row is kept in the context here, not in the dataset as in EngineRun.
    CountRows(state, text, ctx, [&](int r) { ctx.SetCurRow(r, 0, r); }, expect);
}

void BM_RowCtx_Arith(benchmark::State& state) {
    RowCtxRun(state, u"a*2+b>10 and c==\"x\"", Expected(0));
}
void BM_RowCtx_String(benchmark::State& state) {
    RowCtxRun(state, u"Left(c, 1) == \"x\"", Expected(1));
}
void BM_RowCtx_StringUnderScript(benchmark::State& state) {
    // The script defines only onRow, so looking up Left finds nothing in it. Set against
    // BM_RowCtx_String, the run shows what having a parent costs.
    Xe_Script form;
    form.Parse(u"form", u"function onRow(x) { return x; }", nullptr, nullptr);
    RowCtxRun(state, u"Left(c, 1) == \"x\"", Expected(1), &form);
}
BENCHMARK(BM_RowCtx_Arith)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowCtx_String)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowCtx_StringUnderScript)->Unit(benchmark::kMillisecond);

// 7919 and 1000 share no factor, so each 1000 rows take every amount from 0 to 999 once. Those
// above 100 add up to 499500 - 5050 = 494450, and 1000 such blocks give 494450000.
long long ExpectedCaseSum() {
    long long n = 0;
    for (int i = 0; i < kRows; ++i) {
        const LONG amount = Amount(i);
        if (amount > 100) n += amount;
    }
    return n;
}

void BM_Engine_CaseSum(benchmark::State& state) {
    Xe_ExprObject::SetIntFuncMap(nullptr, 0);
    Xe_ExprDataset object(const_cast<Xe_Dataset*>(&RowData()), nullptr);
    Xe_VariantList args;
    // Condition first, then the value to add, both passed as expression text.
    args.Add(Xe_Variant(Xe_WString(u"amount > 100")));
    args.Add(Xe_Variant(Xe_WString(u"amount")));
    Xe_Variant result;
    for (auto _ : state) {
        object.CallMethod(Xe_WString(u"CaseSum"), &args, result);
        benchmark::DoNotOptimize(result.ToDouble());
    }
    // Only the last pass is checked. The sum is far below 2^53, so the double holds it exactly.
    if ((long long)result.ToDouble() != ExpectedCaseSum()) state.SkipWithError("wrong sum");
    // Detaches the shared dataset before the object is destroyed.
    object.SetDataset(nullptr);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Engine_CaseSum)->Unit(benchmark::kMillisecond);

void BM_Sqlite_SumCase(benchmark::State& state) {
    sqlite3* db = Database();
    sqlite3_stmt* q = nullptr;
    // Without an ELSE the other rows give NULL, which SUM ignores.
    sqlite3_prepare_v2(db, "SELECT SUM(CASE WHEN amount > 100 THEN amount END) FROM t", -1, &q,
                       nullptr);
    long long sum = 0;
    for (auto _ : state) {
        sqlite3_step(q);
        sum = sqlite3_column_int64(q, 0);
        sqlite3_reset(q);
        benchmark::DoNotOptimize(sum);
    }
    if (sum != ExpectedCaseSum()) state.SkipWithError("wrong sum");
    sqlite3_finalize(q);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Sqlite_SumCase)->Unit(benchmark::kMillisecond);

#ifdef XE_BENCH_LUA
lua_State* Lua() {
    static lua_State* L = [] {
        lua_State* l = luaL_newstate();
        luaL_openlibs(l);
        // Repeats the formulas of ValueA, ValueB and ValueC in Lua, so they must change together.
        // Lua's for includes its upper bound, hence kRows - 1, and row 0 is stored at index 1.
        std::string setup =
            "A, B, C = {}, {}, {}\n"
            "for i = 0, " + std::to_string(kRows - 1) + " do\n"
            "  A[i + 1] = i % 10; B[i + 1] = i % 7\n"
            "  local k = i % 3\n"
            "  C[i + 1] = (k == 0 and 'x') or (k == 1 and 'yz') or 'xq'\n"
            "end\n"
            "function arith()\n"
            "  local n = 0\n"
            "  for i = 1, #A do if A[i] * 2 + B[i] > 10 and C[i] == 'x' then n = n + 1 end end\n"
            "  return n\n"
            "end\n"
            "function str()\n"
            "  local n, sub = 0, string.sub\n"
            "  for i = 1, #C do if sub(C[i], 1, 1) == 'x' then n = n + 1 end end\n"
            "  return n\n"
            "end\n";
        luaL_dostring(l, setup.c_str());
        return l;
    }();
    return L;
}

void LuaRun(benchmark::State& state, const char* function, LONG expect) {
    lua_State* L = Lua();
    for (auto _ : state) {
        lua_getglobal(L, function);
        lua_call(L, 0, 1);
        LONG count = (LONG)lua_tointeger(L, -1);
        // lua_call replaces the function with its one result; popping that keeps the stack from
        // growing with each pass.
        lua_pop(L, 1);
        if (count != expect) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Lua_Arith(benchmark::State& state) { LuaRun(state, "arith", Expected(0)); }
void BM_Lua_String(benchmark::State& state) { LuaRun(state, "str", Expected(1)); }
BENCHMARK(BM_Lua_Arith)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_String)->Unit(benchmark::kMillisecond);
#endif

} // namespace
