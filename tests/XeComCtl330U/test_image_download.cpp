// Pictures named by URL are downloaded from a loopback server through the platform's
// HTTP adapter into the cache and decoded; a missing one and undecodable bytes fire
// OnLoadError with their codes, and the image's Repeatcnt replaces the count a
// downloaded GIF gives.
#include <xeport/module.h>

#include <condition_variable>
#include <mutex>

#include "XePlatformLib/Xe_CacheMng.h"
#include "components/XeImage/Xe_Image.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"
#include "button_fixtures.h"
#include "comm_doubles.h"
#include "download_fixtures.h"
#include "picture_fixtures.h"
#include "xe_http_server.h"

namespace {

using namespace buttontest;

// Test and server handler run on different threads: the handler can sit at the gate while the test
// thread pumps messages and later calls Open().
class ImageDownload : public ButtonOnForm {
protected:
    ImageDownload() { typeNames = {u"XeImage"}; }
    void SetUp() override {
        ButtonOnForm::SetUp();
        downloadtest::Ready(*global, "image");
        // A fatal assertion inside a called function ends that function alone, so SetUp has to ask
        // for itself whether to go on.
        if (HasFatalFailure()) return;
        server.SetHandler([this](const xetest::HttpRequestSeen& request) {
            xetest::HttpAnswer answer;
            if (request.target == "/held.gif") {
                // Answered once the test lets it go: a download still running.
                std::unique_lock<std::mutex> hold(gateLock);
                // The wait gives up gateLock while it sleeps, which lets Open() take it. With the
                // gate already open the predicate holds at once and the answer is not delayed.
                gateOpen.wait(hold, [this] { return open; });
            }
            if (request.target == "/anim.gif" || request.target == "/held.gif") {
                const std::vector<BYTE> gif = picturetest::ThreeFrames(10, 0);
                answer.body.assign(gif.begin(), gif.end());
            } else if (request.target == "/still.gif") {
                // One 16x16 frame, unlike the three-frame picture, which shows as 8x4. Size() can
                // therefore tell which download an image is showing.
                picturetest::GifBuilder g(16, 16);
                const std::vector<BYTE> gif = g.Image(0, 0, 16, 16, 1).Done();
                answer.body.assign(gif.begin(), gif.end());
            } else if (request.target == "/junk.gif") {
                answer.body = "no picture here";
            } else {
                answer.status = 404;
                answer.reason = "Not Found";
            }
            return answer;
        });
    }
    void TearDown() override {
        // The gate is opened before the server is stopped; a handler still waiting for /held.gif
        // would otherwise have nothing to wake it.
        Open();
        server.Stop();
        global->GetCacheMng()->Clear();
        ButtonOnForm::TearDown();
        xeport::ComponentFoldersReset();
    }
    Xe_WString Url(const char* path) { return Xe_WString(server.Url(path).c_str(), -1, 65001); }
    // Any event of that name counts, even one from an earlier step, so a test that waits for the
    // same name twice has to clear form->events in between.
    bool Fired(const char* name) {
        return commtest::Pump([&] { return !form->Named(name).empty(); });
    }
    Xe_Image* Img(const WCHAR* id) { return dynamic_cast<Xe_Image*>(form->Part(id)); }
    void Open() {
        {
            // The flag changes under the lock so that a handler cannot test it, find it false and
            // miss the notification before it starts to sleep.
            std::lock_guard<std::mutex> hold(gateLock);
            open = true;
        }
        gateOpen.notify_all();
    }
    // Counts since the server's list began, so a test looks at the growth of the number and not at
    // the number itself.
    int Fetched(const char* path) {
        int n = 0;
        for (const auto& r : server.Requests()) n += r.target == path;
        return n;
    }
    std::string Size(const WCHAR* id) {
        Xe_Variant result;
        form->Part(id)->CallMethod(Xe_WString(u"GetImageSize"), nullptr, result);
        const Xe_VariantList* list = result.GetConstArray();
        return list ? Text(*list->GetItem(0)) + "x" + Text(*list->GetItem(1)) : "<none>";
    }
    std::mutex gateLock;
    std::condition_variable gateOpen;
    bool open = false;
    // Declared last and so destroyed first, while the lock, the condition variable and the flag
    // its handler uses still exist.
    xetest::TestHttpServer server;
};

const char16_t kHandlers[] = u"OnLoadError='fnErr' OnLoadCompleted='fnDone' Repeatcnt='2'";
const char16_t kScript[] = u"function fnErr(obj, code, text) {}\nfunction fnDone(obj) {}";

TEST_F(ImageDownload, AGifIsDownloadedDecodedAndTakesTheImagesRepeatCount) {
    ASSERT_EQ(0, form->Build(Element(u"XeImage", u"i1", 10, 10, 40, 20, kHandlers), kScript));
    // The call returns before the picture has arrived; its 0 says nothing about the download,
    // which is why the event is awaited next.
    ASSERT_EQ(0, form->Part(u"i1")->SetProperty(u"ImageID", nullptr, Xe_Variant(Url("/anim.gif"))));
    ASSERT_TRUE(Fired("OnLoadCompleted"));
    EXPECT_TRUE(form->Named("OnLoadError").empty());
    CPictureEx& picture = Img(u"i1")->GetImageWnd()->Picture();
    EXPECT_EQ(3u, picture.GetFrames().size());
    // The data says 0 (without end); the image's count replaces it.
    EXPECT_EQ(2, picture.GetRepeatCount());
}

TEST_F(ImageDownload, AMissingPictureAndUndecodableBytesFireOnLoadError) {
    ASSERT_EQ(0, form->Build(Element(u"XeImage", u"i1", 10, 10, 40, 20, kHandlers), kScript));
    ASSERT_EQ(0, form->Part(u"i1")->SetProperty(u"ImageID", nullptr, Xe_Variant(Url("/none.gif"))));
    ASSERT_TRUE(Fired("OnLoadError"));
    const std::string missing = form->Named("OnLoadError")[0];
    // A 404: the adapter's failure as the code, and every message of the job's result
    // as "code:text".
    const std::string url = U8(Url("/none.gif"));
    // The first code appears twice, as the event's code argument and at the head of the first
    // message. Each message ends in a newline, so the closing bracket stands on a line of its own.
    // As unsigned 32-bit values the two codes are 0x83b01200 and 0x83b04010.
    EXPECT_EQ("OnLoadError(-2085613056,-2085613056:An error occurred in " + url +
                  " Protocol Adaptor.\n-2085601264:failed to find the file in appropriate path.(" +
                  url + ")\n)",
              missing);

    // Without this, Fired() would return at once on the 404's event and index 0 would still be the
    // old text.
    form->events.clear();
    ASSERT_EQ(0, form->Part(u"i1")->SetProperty(u"ImageID", nullptr, Xe_Variant(Url("/junk.gif"))));
    ASSERT_TRUE(Fired("OnLoadError"));
    const std::string junk = form->Named("OnLoadError")[0];
    EXPECT_NE(std::string::npos, junk.find("0x83b03056")) << junk;
    EXPECT_NE(std::string::npos, junk.find("i1")) << junk;
    EXPECT_TRUE(form->Named("OnLoadCompleted").empty());
}

TEST_F(ImageDownload, LastLoadDataOnlyDecidesWhetherAnEarlierDownloadStillArrives) {
    // With TRUE the held download is dropped: one completion, and the 16x16 picture stays. With
    // FALSE it still arrives: two completions, and its 8x4 picture replaces the later request's.
    struct Case {
        const char16_t* last;
        size_t completed;
        const char* shown;
    } cases[] = {{u"TRUE", 1, "16x16"}, {u"FALSE", 2, "8x4"}};
    for (const Case& c : cases) {
        NewForm();
        {
            // The previous case left the gate open, and /held.gif would then be answered straight
            // away.
            std::lock_guard<std::mutex> hold(gateLock);
            open = false;
        }
        ASSERT_EQ(0, form->Build(Element(u"XeImage", u"i1", 10, 10, 40, 20,
                                         std::u16string(kHandlers) + u" LastLoadDataOnly='" +
                                             c.last + u"'"),
                                 kScript));
        const int before = Fetched("/held.gif");
        ASSERT_EQ(0,
                  form->Part(u"i1")->SetProperty(u"ImageID", nullptr, Xe_Variant(Url("/held.gif"))));
        // The second URL may be set only once the first request has reached the server; otherwise
        // there might be no running download for it to overtake.
        ASSERT_TRUE(commtest::Pump([&] { return Fetched("/held.gif") == before + 1; }));
        ASSERT_EQ(0, form->Part(u"i1")->SetProperty(u"ImageID", nullptr,
                                                    Xe_Variant(Url("/still.gif"))));
        ASSERT_TRUE(Fired("OnLoadCompleted"));
        EXPECT_EQ("16x16", Size(u"i1"));
        // The earlier download is answered after the later one.
        Open();
        // Arriving, the earlier one would make a second OnLoadCompleted.
        const bool second =
            commtest::Pump([&] { return form->Named("OnLoadCompleted").size() >= 2; },
                           c.completed == 2 ? 5000 : 500);
        // For FALSE the 5000 is an upper limit, since the pump ends with the second event. For
        // TRUE the whole 500 passes, because an event that must not come can only be waited out.
        EXPECT_EQ(c.completed == 2, second) << U8(c.last);
        EXPECT_EQ(c.completed, form->Named("OnLoadCompleted").size()) << U8(c.last);
        EXPECT_EQ(c.shown, Size(u"i1")) << U8(c.last);
    }
}

} // namespace
