// The composition wrapper loads the library once for all its users, frees it with
// the last, and answers E_FAIL where there is no library.
#include <xeport/com.h>
#include <xeport/sysdir.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "XeHostFrame/Xe_DwmWrapper.h"
#include "xe_peer.h"

namespace {

// The wrapper's user count and library handle are reached through static calls, so they outlive a
// single test: each test has to give back every load it made, or the next one starts from a count
// above zero.
struct DwmWrapper : testing::Test {
    // An empty system folder of the test's own, with the fake library or without.
    void UseSystemFolder(bool withLibrary) {
        // XDG_DATA_HOME must be set, since a std::string cannot be built from null. The two folder
        // names keep the bare case bare even after another test has copied the library.
        const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) +
                                   (withLibrary ? "/system-dwm" : "/system-bare");
        std::filesystem::create_directories(folder);
        // The folder outlives the test, so a copy from an earlier run may be there; without
        // overwrite_existing copy_file would throw.
        if (withLibrary)
            std::filesystem::copy_file(XePeerProgram("fakedwm/dwmapi.so"), folder + "/dwmapi.so",
                                       std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(xeport::SetSystemFolder(folder));
    }
    void TearDown() override { xeport::SetSystemFolder(""); }
};

} // namespace

TEST_F(DwmWrapper, TwoWrappersShareOneLoadAndTheLastFreesIt) {
    UseSystemFolder(true);
    auto first = std::make_unique<Xe_DwmWrapper>();
    HMODULE library = Xe_DwmWrapper::LoadedLibrary();
    ASSERT_NE(library, nullptr);
    auto second = std::make_unique<Xe_DwmWrapper>();
    EXPECT_EQ(Xe_DwmWrapper::LoadedLibrary(), library);
    EXPECT_EQ(Xe_DwmWrapper::UserCount(), 2);
    // Entries are asked for by index, and one that is missing answers null while the library stays
    // loaded.
    EXPECT_NE(Xe_DwmWrapper::EntryPoint(7), nullptr) << "DwmGetWindowAttribute";
    EXPECT_NE(Xe_DwmWrapper::EntryPoint(19), nullptr) << "DwmFlush";
    EXPECT_EQ(Xe_DwmWrapper::EntryPoint(0), nullptr) << "not in the library";

    DWORD value = 0;
    EXPECT_EQ(second->DwmGetWindowAttribute(nullptr, 1, &value, 4), S_OK);
    EXPECT_EQ(value, 0x1001u);
    const DWORD policy = 1;
    EXPECT_EQ(second->DwmSetWindowAttribute(nullptr, 2, &policy, 4), S_OK);

    first.reset();
    EXPECT_EQ(Xe_DwmWrapper::LoadedLibrary(), library);
    EXPECT_EQ(Xe_DwmWrapper::UserCount(), 1);
    second.reset();
    EXPECT_EQ(Xe_DwmWrapper::LoadedLibrary(), nullptr);
    EXPECT_EQ(Xe_DwmWrapper::UserCount(), 0);
    EXPECT_EQ(Xe_DwmWrapper::EntryPoint(7), nullptr);
}

TEST_F(DwmWrapper, WithoutTheLibraryLaterWrappersOnlyCount) {
    UseSystemFolder(false);
    // The answers are 0, then 1, though neither call finds a library: a 1 here does not mean that
    // one is loaded.
    EXPECT_EQ(Xe_DwmWrapper::LoadDwmApi(), 0);
    EXPECT_EQ(Xe_DwmWrapper::LoadDwmApi(), 1);
    EXPECT_EQ(Xe_DwmWrapper::UserCount(), 2);
    EXPECT_EQ(Xe_DwmWrapper::LoadedLibrary(), nullptr);
    {
        // The block ends this wrapper's life before the calls below, taking the count from 3 back
        // to 2.
        Xe_DwmWrapper wrapper;
        EXPECT_EQ(Xe_DwmWrapper::UserCount(), 3);
        DWORD value = 7;
        EXPECT_EQ(wrapper.DwmGetWindowAttribute(nullptr, 1, &value, 4), E_FAIL);
        EXPECT_EQ(value, 7u);
        EXPECT_EQ(wrapper.DwmSetWindowAttribute(nullptr, 2, &value, 4), E_FAIL);
    }
    // One free for each direct load above: 2, 1, 0.
    Xe_DwmWrapper::FreeDwmApi();
    Xe_DwmWrapper::FreeDwmApi();
    EXPECT_EQ(Xe_DwmWrapper::UserCount(), 0);
    // Once nobody counts, a wrapper tries the library again.
    UseSystemFolder(true);
    // Destroyed when the body ends, before TearDown resets the system folder.
    Xe_DwmWrapper again;
    EXPECT_NE(Xe_DwmWrapper::LoadedLibrary(), nullptr);
}
