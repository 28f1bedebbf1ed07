// A background image named by a file name or URL is downloaded from a loopback server
// through the platform's HTTP adapter into the cache and shown under the pad; the same
// id in other letters starts nothing, a failed download keeps the image shown, and a pad
// destroyed while its download runs is not called when it ends.
#include <xeport/module.h>

#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"
#include "comm_doubles.h"
#include "download_fixtures.h"
#include "sign_fixtures.h"
#include "xe_http_server.h"

namespace {

using namespace signtest;

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

// A BMP file of 8 x 8 pixels of one colour.
std::string PlainBmp(uint8_t r, uint8_t g, uint8_t b) {
    std::string file = SignData(8, 8, {});
    for (int at : {54, 58}) {
        file[at] = (char)b;
        file[at + 1] = (char)g;
        file[at + 2] = (char)r;
    }
    return file;
}

class SignDownload : public SignOnForm {
protected:
    void SetUp() override {
        SignOnForm::SetUp();
        downloadtest::Ready(*global, "sign");
        if (HasFatalFailure()) return;
        server.SetHandler([this](const xetest::HttpRequestSeen& request) {
            xetest::HttpAnswer answer;
            if (request.target == "/red.bmp") {
                answer.body = PlainBmp(255, 0, 0);
            } else if (request.target == "/blue.bmp") {
                answer.body = PlainBmp(0, 0, 255);
            } else if (request.target == "/slow.bmp") {
                answer.stall = true;
            } else {
                answer.status = 404;
                answer.reason = "Not Found";
            }
            return answer;
        });
    }
    void TearDown() override {
        server.Stop();
        global->GetCacheMng()->Clear();
        SignOnForm::TearDown();
        xeport::ComponentFoldersReset();
    }
    Xe_WString Url(const char* path) { return Xe_WString(server.Url(path).c_str(), -1, 65001); }
    int Fetched(const char* path) {
        int n = 0;
        for (const auto& r : server.Requests()) n += r.target == path;
        return n;
    }
    // Runs the queue until the pad's pixel is of the colour.
    bool Shows(const WCHAR* id, uint32_t colour) {
        return commtest::Pump([&] { return PixelAt(id, 100, 60) == colour; });
    }
    bool JobsDone() {
        return commtest::Pump([&] { return global->GetCacheMng()->m_jobs.Count() == 0; });
    }

    xetest::TestHttpServer server;
};

TEST_F(SignDownload, AnIdWithAnExtensionIsDownloadedIntoTheCacheAndShown) {
    ASSERT_EQ(0, form->Build(Pad() + kEdit));
    EXPECT_EQ(kWhite, PixelAt(u"s1", 100, 60));
    ASSERT_EQ(0,
              form->Part(u"s1")->SetProperty(u"BkImageID", nullptr, Xe_Variant(Url("/red.bmp"))));
    ASSERT_TRUE(Shows(u"s1", kRed));
    EXPECT_EQ(1, Fetched("/red.bmp"));
    // Strokes over it, the prompt gone.
    Drag(u"s1", {{20, 30}, {120, 30}});
    EXPECT_EQ(0x000000u, PixelAt(u"s1", 60, 30));
    EXPECT_EQ(kRed, PixelAt(u"s1", 60, 60));
    // The same id in other letters starts nothing.
    std::string upper = server.Url("/RED.BMP");
    ASSERT_EQ(0, form->Part(u"s1")->SetProperty(u"BkImageID", nullptr,
                                                Xe_Variant(Xe_WString(upper.c_str(), -1, 65001))));
    ASSERT_TRUE(JobsDone());
    EXPECT_EQ(0, Fetched("/RED.BMP"));
    // A download that fails keeps the image shown; a new one replaces it.
    ASSERT_EQ(0,
              form->Part(u"s1")->SetProperty(u"BkImageID", nullptr, Xe_Variant(Url("/none.bmp"))));
    ASSERT_TRUE(JobsDone());
    EXPECT_EQ(1, Fetched("/none.bmp"));
    EXPECT_EQ(kRed, PixelAt(u"s1", 100, 60));
    ASSERT_EQ(0,
              form->Part(u"s1")->SetProperty(u"BkImageID", nullptr, Xe_Variant(Url("/blue.bmp"))));
    EXPECT_TRUE(Shows(u"s1", kBlue));
}

TEST_F(SignDownload, AnIdOfTheDocumentIsDownloadedWhenThePadIsMade) {
    const std::string url = server.Url("/blue.bmp");
    ASSERT_EQ(0, form->Build(Pad(u"BkImageID='" + std::u16string(url.begin(), url.end()) + u"'") +
                             kEdit));
    EXPECT_TRUE(Shows(u"s1", kBlue));
    EXPECT_EQ(1, Fetched("/blue.bmp"));
}

TEST_F(SignDownload, APadDestroyedWhileItsDownloadRunsIsNotCalledWhenItEnds) {
    ASSERT_EQ(0, form->Build(Pad() + kEdit, u"function fnDrop() { Destroy(\"s1\"); }"));
    ASSERT_EQ(0,
              form->Part(u"s1")->SetProperty(u"BkImageID", nullptr, Xe_Variant(Url("/slow.bmp"))));
    ASSERT_TRUE(commtest::Pump([&] { return Fetched("/slow.bmp") == 1; }));
    // The pad goes; then the server lets the download fail.
    Run(u"fnDrop");
    EXPECT_EQ(nullptr, form->Part(u"s1"));
    server.Stop();
    EXPECT_TRUE(JobsDone());
}

} // namespace
