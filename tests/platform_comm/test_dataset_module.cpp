// A dataset component loading through the cache manager from the scripted adapter
// module, whose answers arrive as partial answers in chunks of random sizes: binary
// (kinds 3, 4, 5), CSV (6, 7, 8) and XML (9, 10, 11) give all their rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "comm_fixture.h"
#include "dataset_fixture.h"

namespace {

using dstest::U8;

class DatasetModule : public commtest::CommFixture {
protected:
    // Writes one encoded stream to disk and returns its path, which the caller puts into the
    // module script. The file lands in XDG_CACHE_HOME, or in /tmp when that variable is unset.
    std::string WriteStream(const char* name, const Xe_Buffer& bytes) {
        const char* base = getenv("XDG_CACHE_HOME");
        const std::string path = std::string(base ? base : "/tmp") + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(bytes.GetPtr(0), 1, (size_t)bytes.GetLength(), f);
        fclose(f);
        return path;
    }
};

TEST_F(DatasetModule, PartialAnswersOfEveryFormatGiveAllTheirRows) {
    dstest::EventHost host;
    form->SetEventHandler(&host);
    Xe_VariableList vars;
    vars.AddStr(u"Greeting", u"hello");
    // The two datasets differ in size, so a load that took "other" instead of "output" would show
    // 3 rows and fail the count of 500. The binary and CSV streams carry both, in opposite orders.
    const Xe_Dataset rows = dstest::Rows(u"output", 500);
    const Xe_Dataset other = dstest::Rows(u"other", 3);
    struct Format {
        const char* name;
        Xe_Buffer stream;
        int first, last;
    } formats[] = {{"binary", dstest::BinaryStream(vars, {&other, &rows}), 3, 5},
                   {"csv", dstest::CsvStream(vars, {&rows, &other}), 6, 8},
                   {"xml", dstest::XmlStream(vars, {&rows}), 9, 11}};
    // The seed runs on through formats and sizes, so the nine loads use seeds 1 to 9; the first
    // script ends in "cut=1,97".
    int seed = 1;
    for (Format& f : formats) {
        const std::string path = WriteStream(f.name, f.stream);
        for (int max : {97, 1500, 20000}) {
            SCOPED_TRACE(std::string(f.name) + " max " + std::to_string(max));
            std::string script = "stream=" + path + ";cut=" + std::to_string(seed++) + "," +
                                 std::to_string(max);
            Script(Xe_WString(script.c_str(), -1, 65001));
            // A new component for each load, so rows kept from an earlier pass cannot satisfy the
            // checks.
            Xe_DatasetComp ds;
            ds.SetID(u"ds");
            ds.Component.InitObject(form.get(), u"");
            ds.Initialize(form.get());
            ds.EventHandlers.AddStr(u"OnLoadCompleted", u"loaded", 0);
            // The host is shared by the nine loads; without clearing it, an earlier load's events
            // would count for this one.
            host.events.clear();
            ASSERT_EQ(0, ds.Load(u"data::query"));
            // The answers arrive after Load has returned, so the rows and events may only be read
            // once the queue has drained.
            ASSERT_TRUE(Drain());
            EXPECT_EQ(500, ds.RowCount());
            // Row numbers equal ids, so the last and a middle row show that nothing was lost or
            // shifted where chunks were cut.
            EXPECT_EQ(499, ds.DataTable.GetColumnNN(499, u"id").ToInteger());
            EXPECT_EQ("n250", U8(ds.DataTable.GetColumnNN(250, u"name").ToString()));
            const std::vector<int> reasons = host.Reasons("ds");
            ASSERT_FALSE(reasons.empty());
            EXPECT_EQ(0, reasons.back());
            EXPECT_TRUE(host.Of("ds", "OnError").empty());
            EXPECT_EQ(0, ds.LastErrorCode);
        }
    }
}

} // namespace
