// An application served over loopback for the tests of the wrappers and the frame
// over the real controls: its start document (forms named "app::", fetched over the
// HTTP adapter; the connection group takes the attributes and elements a test adds),
// the folder the server serves, and the single-form module registered for the test.
#pragma once

#include <xeport/clock.h>
#include <xeport/mfcocc.h>
#include <xeport/module.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Xe_PlatformGlobalMng.h"
#include "xe_class_registry.h"
#include "xe_main_road.h"
#include "xe_peer.h"

inline std::string ServedStartDocument(const std::string& groupAttributes,
                                       const std::string& elements) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<ConnectGroup Id="run" Title="Run" Version="1.0" Initurl="app::form.xml" Prefix="app" style="plain" )" +
           groupAttributes + R"(>
  <GlobalStyle><style ID="plain" Font="Arial,9"/></GlobalStyle>
  <AppGroups>
    <AppGroup Prefix="app" Version="1.0" CacheLevel="none" Ext="xml">
      <Script Prefix="app" Url="${ORIGIN}/" Version="1.0"/>
    </AppGroup>
  </AppGroups>
  <Protocols>
    <Protocol Id="http" Name="XeHttpAdp" Module="XeHttpAdp330" XmlFormat="false" Compress="false"/>
  </Protocols>
)" + elements +
           "</ConnectGroup>\n";
}

struct ServedApplication : testing::Test {
    // Registers the module, lets the platform find its components and serves the two
    // documents; a failure stops the test.
    void Serve(const std::string& start, const std::string& form) {
        ASSERT_TRUE(env.Ok());
        ASSERT_EQ(XeRunRegSvr(Module(), false), 0u);
        AfxEnableControlContainer();
        const std::string program = XePeerProgram("");
        xeport::ComponentFolderAdd(
            xeport::Utf8ToUtf16(program.substr(0, program.rfind('/'))).c_str());
        xeport::ComponentFolderAdd(xeport::Utf8ToUtf16(env.ComponentFolder()).c_str());
        xeport::ClockPin(xeport::ClockTickMs(), xeport::ClockUnixMs());
        const std::filesystem::path folder = std::filesystem::path(env.Root()) / "run";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "start.xml") << start;
        std::ofstream(folder / "form.xml") << form;
        server = std::make_unique<xemainroad::FolderServer>(folder.string());
    }
    // Once the controls and applications are gone.
    void Unserve() {
        xeport::ClockUnpin();
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
        CoFreeUnusedLibraries();
        EXPECT_EQ(XeRunRegSvr(Module(), true), 0u);
    }
    static std::u16string Module() {
        return xeport::Utf8ToUtf16(XePeerProgram("KestrovaX330U.so"));
    }
    std::u16string Start() const { return xeport::Utf8ToUtf16(server->Url("start.xml")); }

    xemainroad::Environment env;
    std::unique_ptr<xemainroad::FolderServer> server;
    xemainroad::Road pump{env};
};
