// The trace log: records appended with the local time in front and their line ends
// as "\r\n"; nothing written where the file cannot be made.
#include <xeport/clock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "XeHostFrame/XeHostApp.h"
#include "XePlatformLib/Xe_PlatformUtil.h"

namespace {

// Binary mode keeps "\r\n" as it stands in the file. A file that cannot be opened reads as an
// empty string.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct TraceLog : testing::Test {
    void SetUp() override {
        // The stamp is in local time, so the zone is fixed to make the expected text the same on
        // every machine.
        setenv("TZ", "UTC", 1);
        tzset();
        // 2026-12-19 08:05:09 UTC.
        xeport::ClockPin(1000, 1797667509000);
    }
    void TearDown() override { xeport::ClockUnpin(); }
    const std::string user = std::string(std::getenv("XDG_DATA_HOME"));
};

} // namespace

TEST_F(TraceLog, RecordsAreAppendedWithTheirStamp) {
    WriteTraceLog(u"first\nline");
    // 61000 ms is one minute and one second, which takes the stamp from 08:05:09 to 08:06:10.
    xeport::ClockAdvance(61000);
    WriteTraceLog(u"second\r\nthird\r");
    WriteTraceLog(nullptr);
    const std::string path = std::filesystem::path(std::u16string(Xe_GetUserApp())).string() +
                             "Pellmora/Kestrova330U/TraceLog_Kestrova.txt";
    // Only the lone "\n" gains a "\r"; "\r\n" and a lone "\r" stay as they are. No line end is
    // added between records, and a null text leaves just its stamp.
    EXPECT_EQ(Read(path), "[20261219:08:05:09]first\r\nline"
                          "[20261219:08:06:10]second\r\nthird\r"
                          "[20261219:08:06:10]");
}

TEST_F(TraceLog, NothingIsWrittenWhereTheFolderCannotBeMade) {
    const std::string base = std::filesystem::path(std::u16string(Xe_GetUserApp())).string();
    // Clears whatever an earlier test left, so that a plain file can take the folder's name and
    // block it.
    std::filesystem::remove_all(base + "Pellmora");
    std::filesystem::create_directories(base);
    std::ofstream(base + "Pellmora") << "a file in the folder's place";
    WriteTraceLog(u"lost");
    EXPECT_EQ(Read(base + "Pellmora"), "a file in the folder's place");
    EXPECT_FALSE(std::filesystem::exists(base + "Pellmora/Kestrova330U"));
}
