// The combo's FILTERED search popup over an inner dataset of 10,000 rows: each
// keystroke of a three-letter word typed into the edit field fills the popup's list
// (the first letter a full fill asking the component for every row's text, the next
// two narrowing the rows already listed, as the edit field does when the text grows at
// its end). The peer keeps the same texts in SQLite (in memory, one table) and asks
// for each keystroke's rows with a prefix LIKE; the floor compares the typed prefix
// with every text of a std::vector through xe_strnicmpW, without any list to fill.
// The goal: the popup within three times the floor.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "components/XeCombo/Xe_Combo.h"
#include "components/XeCombo/Xe_ComboSearchWin32.h"
#include "components/XeCombo/Xe_ComboWin32.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "bench_lcg.h"
#include "edit_host.h"

namespace {

constexpr int kRows = 10000;
const char16_t* const kTyped[] = {u"k", u"ka", u"kam"};

const char16_t kDatasets[] =
    u"<Datasets><Dataset Id='list'><Contents><colinfo id='code' type='STRING' size='10'/>"
    u"<colinfo id='name' type='STRING' size='40'/></Contents></Dataset></Datasets>";

// Words of three to nine letters: about one in 26 begins with a given letter.
std::vector<std::u16string> MakeTexts() {
    BenchLcg lcg(29);
    std::vector<std::u16string> texts;
    for (int i = 0; i < kRows; ++i) {
        std::u16string word;
        const int length = 3 + (int)(lcg.Next() % 7);
        for (int k = 0; k < length; ++k) word += (char16_t)(u'a' + lcg.Next() % 26);
        texts.push_back(word);
    }
    return texts;
}

// An editable FILTERED combo of a form whose inner dataset holds the texts.
struct Stage {
    EditHostStage host;
    std::unique_ptr<Xe_Combo> combo = std::make_unique<Xe_Combo>();
    explicit Stage(const std::vector<std::u16string>& texts) {
        host.form->Build(kDatasets);
        Xe_Dataset* table = host.form->GetDatasetComp(u"list")->GetDataset();
        const int code = table->GetColIndex(u"code"), name = table->GetColIndex(u"name");
        for (int i = 0; i < (int)texts.size(); ++i) {
            const int row = table->AppendRow(0);
            const std::string digits = std::to_string(i);
            const Xe_Variant c(Xe_WString(std::u16string(digits.begin(), digits.end()).c_str()));
            const Xe_Variant t(Xe_WString(texts[i].c_str()));
            table->SetColumn(row, code, &c);
            table->SetColumn(row, name, &t);
        }
        combo->InitObject(host.form, Xe_WString(u"XeComboEx"));
        Xe_NamedStrList attributes;
        for (const auto& [key, value] : {std::pair{u"Left", u"10"},
                                         {u"Top", u"10"},
                                         {u"Width", u"150"},
                                         {u"Height", u"22"},
                                         {u"Editable", u"TRUE"},
                                         {u"Search", u"FILTERED"},
                                         {u"InnerDataset", u"list"},
                                         {u"CodeColumn", u"code"},
                                         {u"DataColumn", u"name"}})
            attributes.AddStr(key, value, 0);
        combo->CreateComponent(Xe_WString(u"c1"), &attributes, nullptr, 10, 0);
    }
    ~Stage() {
        if (combo) combo->DestroyComponent();
    }
    Xe_ComboSearchWin32* Popup() {
        Xe_ComboWin32* window = combo->GetComboWnd();
        return window ? window->Search() : nullptr;
    }
};

void BM_Combo_FilteredFillSearch(benchmark::State& state) {
    Stage stage(MakeTexts());
    Xe_ComboSearchWin32* popup = stage.Popup();
    if (!popup || stage.combo->GetListCount() != kRows) {
        state.SkipWithError("no combo");
        return;
    }
    int listed = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) listed += popup->FillSearch(Xe_WString(kTyped[k]), k > 0);
    }
    benchmark::DoNotOptimize(listed);
    state.SetItemsProcessed(state.iterations() * 3);
    state.counters["listed"] = (double)listed / (double)state.iterations();
}

void BM_Combo_SqlitePrefixLike(benchmark::State& state) {
    const std::vector<std::u16string> texts = MakeTexts();
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE list(code TEXT, name TEXT)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO list VALUES(?1, ?2)", -1, &insert, nullptr);
    for (int i = 0; i < (int)texts.size(); ++i) {
        const std::string code = std::to_string(i);
        sqlite3_bind_text(insert, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text16(insert, 2, texts[i].c_str(), (int)(texts[i].size() * 2),
                            SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, name FROM list WHERE name LIKE ?1 || '%' ORDER BY name",
                       -1, &query, nullptr);
    int listed = 0;
    for (auto _ : state) {
        for (const char16_t* typed : kTyped) {
            sqlite3_bind_text16(query, 1, typed, -1, SQLITE_STATIC);
            while (sqlite3_step(query) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_text16(query, 1));
                ++listed;
            }
            sqlite3_reset(query);
        }
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * 3);
    state.counters["listed"] = (double)listed / (double)state.iterations();
}

void BM_Combo_VectorStrnicmpFloor(benchmark::State& state) {
    const std::vector<std::u16string> texts = MakeTexts();
    int listed = 0;
    for (auto _ : state) {
        for (const char16_t* typed : kTyped) {
            const int n = (int)std::char_traits<char16_t>::length(typed);
            for (const std::u16string& text : texts)
                if ((int)text.size() >= n && xe_strnicmpW(text.c_str(), typed, n) == 0) ++listed;
        }
    }
    benchmark::DoNotOptimize(listed);
    state.SetItemsProcessed(state.iterations() * 3);
    state.counters["listed"] = (double)listed / (double)state.iterations();
}

BENCHMARK(BM_Combo_FilteredFillSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Combo_SqlitePrefixLike)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Combo_VectorStrnicmpFloor)->Unit(benchmark::kMicrosecond);

} // namespace
