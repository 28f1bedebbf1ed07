// Main of every test program: each test process gets its own configuration, data,
// cache and runtime folders, registry stores and time zone, and leaves nothing behind.
// The cases of a program share them (ctest runs a suite per process), so a case that
// changes them puts them back.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string g_root;

void MakeIsolatedEnvironment() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrova-test-XXXXXX";
    if (!mkdtemp(tmpl.data()))
        return;
    g_root = tmpl;
    const char* dirs[][2] = {{"XDG_CONFIG_HOME", "config"},
                             {"XDG_DATA_HOME", "data"},
                             {"XDG_CACHE_HOME", "cache"},
                             {"XDG_RUNTIME_DIR", "runtime"}};
    for (auto& d : dirs) {
        std::string path = g_root + "/" + d[1];
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        setenv(d[0], path.c_str(), 1);
    }
    setenv("KESTROVA_REGISTRY", (g_root + "/registry.db").c_str(), 1);
    // The machine store's default lies beside the program, where every test process
    // would share it.
    setenv("KESTROVA_MACHINE_REGISTRY", (g_root + "/machine.db").c_str(), 1);
    setenv("KESTROVA_DISPLAY", "headless", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TZ", "UTC", 1);
    tzset();
}

} // namespace

int main(int argc, char** argv) {
    MakeIsolatedEnvironment();
    testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    if (!g_root.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(g_root, ec);
    }
    // A ctest entry of one case learns that it was skipped from the exit code it names:
    // anything that fails later (a leak found at exit) ends the program with a code of
    // its own instead, where a skip read from the output would hide it.
    const char* skipped = std::getenv("XE_TEST_SKIPPED_EXIT");
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (rc == 0 && skipped && *skipped && run.skipped_test_count() > 0 &&
        run.successful_test_count() == 0)
        rc = std::atoi(skipped);
    return rc;
}
