// A headless process shows windows, paints and draws text without mapping a display,
// window-system or printing library: those live in modules loaded only when chosen.
#include "ui_test_util.h"

#include <fstream>
#include <string>
#include <vector>

#include <xeport/display.h>
#include <xeport/mmsystem.h>
#include <xeport/wingdi.h>

namespace {

std::vector<std::string> MappedFiles() {
    std::vector<std::string> files;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.find('/');
        if (slash != std::string::npos) files.push_back(line.substr(slash));
    }
    return files;
}

bool Mapped(const std::vector<std::string>& files, const std::string& name) {
    for (const std::string& f : files)
        if (f.find(name) != std::string::npos) return true;
    return false;
}

using Headless = uitest::UiTest;

TEST_F(Headless, WindowsPaintAndTextMapNoDisplayLibrary) {
    ASSERT_TRUE(xeport::DisplayStart());
    EXPECT_EQ("headless", xeport::DisplayBackendName());
    HWND w = uitest::MakeTop();
    ASSERT_TRUE(w);
    HDC dc = GetDC(w);
    EXPECT_TRUE(TextOutW(dc, 4, 4, u"Tahoma", 6));
    ReleaseDC(w, dc);
    UpdateWindow(w);
    uitest::Pump();
    EXPECT_TRUE(xeport::DisplaySync());
    // Stopping sounds and asking what is queued load nothing either.
    EXPECT_TRUE(sndPlaySoundW(nullptr, 0));
    EXPECT_EQ(0u, xeport::QueuedSoundBytes());

    const std::vector<std::string> files = MappedFiles();
    ASSERT_TRUE(Mapped(files, "libXePortUI.so")) << "the map was not read";
    for (const char* lib : {"libSDL2", "libX11", "libxcb", "libwayland", "libcairo", "XePortSdl.so",
                            "XePortPdf.so"})
        EXPECT_FALSE(Mapped(files, lib)) << lib;
    DestroyWindow(w);
}

} // namespace
