// The test browser with the shell's double loaded from beside the program, and
// what every case checks at its end: nothing of the browser's left with the
// plug-in once it shut down.
#pragma once

#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

#include "np_double_counts.h"
#include "npbrowser.h"
#include "xe_bin_dir.h"


constexpr char kDoubleMime[] = "application/x-kestrova-npshell-double";

inline std::string DoublePath() {
    const std::u16string dir = XeBinDir();
    return std::string(dir.begin(), dir.end()) + "/npXeNpDouble.so";
}

struct NpShellFixture : testing::Test {
    npbrowser::Browser browser;
    XeNpDoubleCounts* counts = nullptr;
    bool initialized = false;

    void SetUp() override {
        ASSERT_EQ(browser.Load(DoublePath()), "");
        void* self = dlopen(DoublePath().c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_TRUE(self);
        auto countsOf = reinterpret_cast<XeNpDoubleCounts* (*)()>(dlsym(self, "XeNpDoubleCountsOf"));
        dlclose(self);
        ASSERT_TRUE(countsOf);
        counts = countsOf();
        *counts = XeNpDoubleCounts{};
    }

    void Initialize() {
        ASSERT_EQ(browser.Initialize(), NPERR_NO_ERROR);
        initialized = true;
    }

    void TearDown() override {
        if (!initialized) return;
        npbrowser::Audit audit;
        EXPECT_EQ(browser.Shutdown(&audit), NPERR_NO_ERROR);
        EXPECT_EQ(audit.blocks, 0u) << "blocks of the browser's memory left";
        EXPECT_EQ(audit.objects, 0u) << "objects left";
        EXPECT_TRUE(audit.faults.empty()) << audit.faults.front();
        EXPECT_EQ(counts->made, counts->ended) << "instances not ended";
    }

    // A property of the plug-in's object as a number, and as a flag.
    int32_t Number(NPObject* o, const char* name) {
        NPVariant v;
        EXPECT_TRUE(browser.Get(o, name, &v)) << name;
        EXPECT_EQ(v.type, NPVariantType_Int32) << name;
        return v.type == NPVariantType_Int32 ? v.value.intValue : -1;
    }
    bool Flag(NPObject* o, const char* name) {
        NPVariant v;
        EXPECT_TRUE(browser.Get(o, name, &v)) << name;
        EXPECT_EQ(v.type, NPVariantType_Bool) << name;
        return v.type == NPVariantType_Bool && v.value.boolValue;
    }

    // A message the double posts from a worker wakes the browser's GLib loop, which
    // runs it through the thread's WH_GETMESSAGE hook to its window.
    void ExpectPostRunsFromTheLoop(NPObject* o) {
        const int hooked = Number(o, "Hooked");
        const int delivered = Number(o, "Delivered");
        NPVariant ignored;
        ASSERT_TRUE(browser.Invoke(o, "Post", {}, &ignored));
        EXPECT_TRUE(browser.RunUntil([&] { return Number(o, "Delivered") == delivered + 1; }));
        EXPECT_EQ(Number(o, "Hooked"), hooked + 1);
    }
};
