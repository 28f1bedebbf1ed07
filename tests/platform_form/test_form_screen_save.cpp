// Saving the screen picture of a form as a bitmap file: the file layout, the area cut
// to the parent's client area, and an answer of 0 whenever the file was not written.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <xeport/wingdi.h>

#include "XePlatformLib/Xe_FormWin32.h"
#include "event_fixtures.h"
#include "window_fixtures.h"

namespace {

class SaveForm : public EventForm {
public:
    SaveForm() : EventForm(u"f", 1) {}
    void SetWindow(CWnd* wnd) { m_pWnd = wnd; }
    // The form as the whole of a window opened in a way: its own window context.
    void OpenAs(const char16_t* type, Xe_FormWin32* wnd) {
        m_bEmbedded = 0;
        m_strOpenType = type;
        m_pFormWnd = wnd;
    }
    ~SaveForm() override { m_pFormWnd = nullptr; } // the test owns the window
};

// The screen's colour depth for one test.
struct ScreenDepth {
    explicit ScreenDepth(int bits) { xeport::SetScreenBitsPerPixel(bits); }
    ~ScreenDepth() { xeport::SetScreenBitsPerPixel(32); }
};

std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

struct ScreenSave : ::testing::Test {
    void SetUp() override {
        top = CreateWindowExW(0, PlainWindowClass(), u"", WS_POPUP | WS_VISIBLE, 10, 10, 200, 150,
                              nullptr, nullptr, nullptr, nullptr);
        window = std::make_unique<Xe_FormWin32>(&form, nullptr);
        // Partly outside the parent to the right and below, and above.
        ASSERT_NE(nullptr, window->Create(RECT{-5, 100, 295, 180}, top, 0));
        window->ShowWindow(1);
        form.SetWindow(window.get());
        dir = "/tmp/xe_save_" + std::to_string(getpid());
        mkdir(dir.c_str(), 0700);
    }
    void TearDown() override {
        form.SetWindow(nullptr);
        window->Destroy();
        window.reset();
        DestroyWindow(top);
        std::remove((dir + "/f.bmp").c_str());
        rmdir(dir.c_str());
    }
    int Save(const std::string& path) {
        Xe_VariantList args;
        args.Add(Xe_Variant(Xe_WString(std::u16string(path.begin(), path.end()).c_str())));
        Xe_Variant result;
        EXPECT_EQ(0, form.SaveScreen(&args, result));
        return (int)result.ToInteger();
    }
    SaveForm form;
    HWND top = nullptr;
    std::unique_ptr<Xe_FormWin32> window;
    std::string dir;
};

TEST_F(ScreenSave, WritesABitmapFileOfTheVisiblePart) {
    ASSERT_EQ(1, Save(dir + "/f.bmp"));
    const std::vector<unsigned char> b = ReadAll(dir + "/f.bmp");
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ('B', b[0]);
    EXPECT_EQ('M', b[1]);
    EXPECT_EQ(b.size(), U32(b, 2));
    EXPECT_EQ(54u, U32(b, 10));
    EXPECT_EQ(40u, U32(b, 14));
    // Cut to the parent's client area on the right and below; the width was wider
    // than the client, so both side edges are the client's.
    RECT client;
    GetClientRect(top, &client);
    EXPECT_EQ((uint32_t)client.right, U32(b, 18));
    EXPECT_EQ((uint32_t)(client.bottom - 100), U32(b, 22));
    EXPECT_EQ(24, b[28]);
    const uint32_t row = ((24 * U32(b, 18) + 31) / 32) * 4;
    EXPECT_EQ(54 + row * U32(b, 22), b.size());
}

TEST_F(ScreenSave, AnEightBitScreenWritesAFullColourTable) {
    ScreenDepth depth(8);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(8, GetDeviceCaps(screen, BITSPIXEL));
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(1, Save(dir + "/f.bmp"));
    const std::vector<unsigned char> b = ReadAll(dir + "/f.bmp");
    ASSERT_GE(b.size(), 1078u);
    EXPECT_EQ(1078u, U32(b, 10));
    EXPECT_EQ(8, b[28]);
    const uint32_t row = ((8 * U32(b, 18) + 31) / 32) * 4;
    EXPECT_EQ(1078 + row * U32(b, 22), b.size());
    EXPECT_EQ(b.size(), U32(b, 2));
}

TEST_F(ScreenSave, DeeperScreensAreSavedWithTwentyFourBits) {
    for (int bits : {16, 24, 32}) {
        SCOPED_TRACE(bits);
        ScreenDepth depth(bits);
        ASSERT_EQ(1, Save(dir + "/f.bmp"));
        const std::vector<unsigned char> b = ReadAll(dir + "/f.bmp");
        ASSERT_GE(b.size(), 54u);
        EXPECT_EQ(24, b[28]);
        EXPECT_EQ(54u, U32(b, 10));
    }
}

// The whole of a dialog or open window is taken with its frame, however far it reaches
// out of its parent; a form opened otherwise is cut to the parent's client area.
TEST_F(ScreenSave, AFormThatIsAWholeDialogKeepsItsFrame) {
    const struct {
        const char16_t* type;
        bool whole;
    } cases[] = {{u"Dialog", true}, {u"OPEN", true}, {u"normal", false}};
    RECT outer;
    GetWindowRect(window->GetDefaultHandle(), &outer);
    for (const auto& k : cases) {
        SCOPED_TRACE(Text(Xe_WString(k.type)));
        form.OpenAs(k.type, window.get());
        ASSERT_EQ(1, Save(dir + "/f.bmp"));
        const std::vector<unsigned char> b = ReadAll(dir + "/f.bmp");
        ASSERT_GE(b.size(), 54u);
        EXPECT_EQ(k.whole, U32(b, 18) == (uint32_t)(outer.right - outer.left));
        EXPECT_EQ(k.whole, U32(b, 22) == (uint32_t)(outer.bottom - outer.top));
    }
}

TEST_F(ScreenSave, NothingWrittenAnswersZeroAndKeepsTheOldFile) {
    EXPECT_EQ(0, Save(dir + "/missing/f.bmp"));
    // A folder in the file's place cannot be replaced.
    mkdir((dir + "/f.bmp").c_str(), 0700);
    EXPECT_EQ(0, Save(dir + "/f.bmp"));
    rmdir((dir + "/f.bmp").c_str());
    // Without a window there is no picture.
    form.SetWindow(nullptr);
    EXPECT_EQ(0, Save(dir + "/f.bmp"));
    EXPECT_TRUE(ReadAll(dir + "/f.bmp").empty());
}

} // namespace
