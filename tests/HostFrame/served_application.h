// An application's files served over loopback with the single-form module
// registered for the process, as the tests of the desktop program's windows run
// the real controls on it.
#pragma once

#include <xeport/clock.h>
#include <xeport/mfcocc.h>
#include <xeport/module.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "xe_class_registry.h"
#include "xe_main_road.h"
#include "served_start_document.h"
#include "xe_peer.h"

struct ServedApplication {
    // Registers the module, adds the component folders, pins the clock and serves
    // the files (name, text) from a folder of the run.
    void Start(const std::vector<std::pair<std::string, std::string>>& files) {
        ASSERT_TRUE(env.Ok());
        ASSERT_EQ(XeRunRegSvr(Module(), false), 0u);
        AfxEnableControlContainer();
        const std::string program = XePeerProgram("");
        xeport::ComponentFolderAdd(xeport::Utf8ToUtf16(program.substr(0, program.rfind('/'))).c_str());
        xeport::ComponentFolderAdd(xeport::Utf8ToUtf16(env.ComponentFolder()).c_str());
        xeport::ClockPin(xeport::ClockTickMs(), xeport::ClockUnixMs());
        const std::filesystem::path folder = std::filesystem::path(env.Root()) / "run";
        std::filesystem::create_directories(folder);
        for (const auto& [name, text] : files) std::ofstream(folder / name) << text;
        server = std::make_unique<xemainroad::FolderServer>(folder.string());
    }
    // Ends the application of the start document that owner (a reference the
    // caller hands over) runs, once destroyWindows took the controls' windows away,
    // and lets the module go.
    void Stop(IUnknown* owner, const std::function<void()>& destroyWindows) {
        destroyWindows();
        pump.RunFor(50);
        // Looked up only now: a main frame going lets every application go with it.
        Xe_PlatformGlobalMng* manager = GetPlatformGlobalMng();
        Xe_PlatformGlobal* global = manager->GetPlatformGlobal(Xe_WString(StartUrl().c_str()), owner);
        if (global) {
            global->SetEventHandler(nullptr);
            manager->DestroyPlatformGlobal(global);
        }
        if (owner) owner->Release();
        LetGo();
    }
    // Lets the module go once no control or application is left.
    void LetGo() {
        xeport::ClockUnpin();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
        CoFreeUnusedLibraries();
        EXPECT_EQ(XeRunRegSvr(Module(), true), 0u);
    }
    std::u16string StartUrl() const { return xeport::Utf8ToUtf16(server->Url("start.xml")); }
    static std::u16string Module() { return xeport::Utf8ToUtf16(XePeerProgram("KestrovaX330U.so")); }

    // The process's private folders, made once: a process keeps the registry
    // store it opened first, so each registration of the module must go there.
    static xemainroad::Environment& SharedEnvironment() {
        static xemainroad::Environment shared;
        return shared;
    }

    xemainroad::Environment& env = SharedEnvironment();
    std::unique_ptr<xemainroad::FolderServer> server;
    xemainroad::Road pump{env};
};
