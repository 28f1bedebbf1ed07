// The single-form module registered once for the whole test program, in private
// folders, so that windows of the desktop program make real form controls.
#pragma once

#include <xeport/module.h>

#include <gtest/gtest.h>

#include "xe_class_registry.h"
#include "xe_main_road.h"
#include "xe_peer.h"

struct ModuleRegistration : testing::Environment {
    void SetUp() override {
        environment = new xemainroad::Environment;
        registered = environment->Ok() && XeRunRegSvr(Module(), false) == 0u;
    }
    void TearDown() override {
        CoFreeUnusedLibraries();
        if (registered) {
            EXPECT_EQ(XeRunRegSvr(Module(), true), 0u);
        }
        delete environment;
        environment = nullptr;
    }
    static std::u16string Module() { return xeport::Utf8ToUtf16(XePeerProgram("KestrovaX330U.so")); }
    static inline xemainroad::Environment* environment = nullptr;
    static inline bool registered = false;
};
inline testing::Environment* const kModuleRegistration = testing::AddGlobalTestEnvironment(new ModuleRegistration);
