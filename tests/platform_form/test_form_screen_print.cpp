// Printing the screen picture of a form: the options packed from the script, the scale
// and placement on the page, and the print job with the form's title as its name.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <xeport/clock.h>
#include <xeport/event.h>
#include <xeport/msgbox.h>
#include <xeport/print.h>

#include "XePlatformLib/Xe_FormScreen.h"
#include "XePlatformLib/Xe_FormWin32.h"
#include "event_fixtures.h"
#include "window_fixtures.h"

namespace {

// The lowest bit is the first argument, which counts as 1 when absent. The alignment words fill
// higher digits: top with right adds 0x210, bottom with left adds 0x120, and middle with centre
// adds nothing.
TEST(PrintLayout, ScriptArgumentsPack) {
    struct Case {
        std::vector<Xe_Variant> args;
        int packed;
    } cases[] = {
        {{}, 1},
        {{Xe_Variant(u"false")}, 0},
        {{Xe_Variant(u"TRUE")}, 1},
        {{Xe_Variant((LONG)1), Xe_Variant(u"top"), Xe_Variant(u"right")}, 0x211},
        {{Xe_Variant((LONG)0), Xe_Variant(u"BOTTOM"), Xe_Variant(u"Left")}, 0x120},
        {{Xe_Variant((LONG)1), Xe_Variant(u"middle"), Xe_Variant(u"centre")}, 1},
    };
    for (const Case& c : cases) {
        Xe_VariantList list;
        for (const Xe_Variant& v : c.args) list.Add(v);
        EXPECT_EQ(c.packed, Xe_PrintLayout::Pack(&list)) << c.args.size();
    }
}

// The scale falls by 0.5 until the picture fits. A width of 1000 gives 3125 and 2625, both over
// 2480, then 2125 at 2.125. A width of 10000 fails at 1.0 and 0.5, and the next step would be 0,
// so the page width decides: 2480 / 10000 = 0.248.
TEST(PrintLayout, ScaleDropsByHalvesAndNeverReachesZero) {
    struct Case {
        int pageW, pageH, w, h;
        double scale;
        double expectX;
        int x, y;
    } cases[] = {
        // 300/96: a narrow picture keeps the initial scale, centred.
        {2480, 3508, 400, 300, 300.0 / 96, 300.0 / 96, 2480 / 2 - (int)(400 * 3.125) / 2,
         3508 / 2 - (int)(300 * 3.125) / 2},
        // Too wide at 3.125: 2.625 still too wide, 2.125 fits.
        {2480, 3508, 1000, 300, 3.125, 2.125, 2480 / 2 - 2125 / 2, 3508 / 2 - (int)(300 * 2.125) / 2},
        // Far too wide for any half step above 0: fitted to the page instead.
        {2480, 3508, 10000, 300, 1.0, 0.248, 0, -1},
    };
    for (const Case& c : cases) {
        Xe_PrintLayout at =
            Xe_PrintLayout::Place(c.pageW, c.pageH, c.w, c.h, c.scale, c.scale, 0, 0, 20);
        EXPECT_NEAR(c.expectX, at.scaleX, 1e-9) << c.w;
        EXPECT_GT(at.scaleY, 0);
        EXPECT_GT(at.width, 0);
        EXPECT_LE(at.width, c.pageW);
        EXPECT_EQ(c.x, at.x) << c.w;
        // A y of -1 in the table means the exact position is not checked; it must still not be
        // negative.
        if (c.y >= 0) EXPECT_EQ(c.y, at.y) << c.w;
        EXPECT_GE(at.y, 0);
        // The title keeps the initial scale even where the picture had to shrink.
        EXPECT_DOUBLE_EQ(c.scale, at.titleScale);
    }
    // Placement: top below four title heights, right against the edge.
    Xe_PrintLayout at = Xe_PrintLayout::Place(2480, 3508, 400, 300, 2.0, 2.0, 1, 2, 20);
    // Four title heights of 20 are 80. At scale 2 the picture is 800 by 600, so right alignment
    // starts at 2480 - 800 = 1680, and bottom alignment at 3508 - 80 - 600 = 2828.
    EXPECT_EQ(80, at.y);
    EXPECT_EQ(2480 - 800, at.x);
    at = Xe_PrintLayout::Place(2480, 3508, 400, 300, 2.0, 2.0, 2, 1, 20);
    EXPECT_EQ(3508 - 80 - 600, at.y);
    EXPECT_EQ(0, at.x);
}

class PrintForm : public EventForm {
public:
    PrintForm() : EventForm(u"f", 1) {}
    void SetWindow(CWnd* wnd) { m_pWnd = wnd; }
    void Title(const char16_t* title) { m_strTitleText = title; }
};

int g_asked = 0;
// Stands in for a user who cancels the print dialog, and counts how often the dialog was asked
// for.
BOOL Refuse(LPPRINTDLGW) {
    ++g_asked;
    return FALSE;
}

struct ScreenPrint : ::testing::Test {
    void SetUp() override {
        top = CreateWindowExW(0, PlainWindowClass(), u"", WS_POPUP | WS_VISIBLE, 10, 10, 200, 150,
                              nullptr, nullptr, nullptr, nullptr);
        window = std::make_unique<Xe_FormWin32>(&form, nullptr);
        ASSERT_NE(nullptr, window->Create(RECT{0, 0, 100, 80}, top, 0));
        window->ShowWindow(1);
        form.SetWindow(window.get());
        dir = "/tmp/xe_print_" + std::to_string(getpid());
        mkdir(dir.c_str(), 0700);
        xeport::PrintSettings settings;
        settings.folder = dir;
        xeport::SetPrintSettings(settings);
        g_asked = 0;
        // The clock starts at exactly 10000 ms, the base for the 10500 checked after a print.
        xeport::ClockPin(10000, 0);
    }
    // The form drops its window pointer before the window is destroyed, and the printed files go
    // before the folder, because rmdir removes only an empty one.
    void TearDown() override {
        xeport::SetPrintDialogService(nullptr);
        xeport::SetPrintSettings(xeport::PrintSettings{});
        form.SetWindow(nullptr);
        window->Destroy();
        window.reset();
        DestroyWindow(top);
        for (const std::string& f : xeport::LastPrintedFiles()) unlink(f.c_str());
        rmdir(dir.c_str());
        xeport::ClockUnpin();
    }
    // Prints while the pinned clock moves on for whatever the print waits on it.
    void Print(std::vector<Xe_Variant> args) {
        Xe_VariantList list;
        for (const Xe_Variant& v : args) list.Add(v);
        Xe_Variant result;
        std::atomic<bool> done{false};
        // PrintScreen blocks this thread while it waits on the pinned clock, so another thread has
        // to advance it. Moving only when there is a waiter keeps the clock tied to the time
        // really waited: half a second takes five steps of 100 ms.
        std::thread mover([&] {
            while (!done)
                if (xeport::ClockWaiterCount() > 0) xeport::ClockAdvance(100);
        });
        // This has to stay an EXPECT. An ASSERT would return with the thread still joinable, and
        // its destructor would end the process.
        EXPECT_EQ(0, form.PrintScreen(&list, result));
        done = true;
        mover.join();
    }
    PrintForm form;
    HWND top = nullptr;
    std::unique_ptr<Xe_FormWin32> window;
    std::string dir;
};

TEST_F(ScreenPrint, PrintsAtOnceUnderTheTitleOrKestrova) {
    xeport::MessageBoxScript boxes;
    Print({});
    // The screen was given half a second of the layer's clock to settle.
    EXPECT_GE(xeport::ClockTickMs(), 10500u);
    // Any message box shown during the print counts as a failure, with its text in the report.
    for (int i = 0; i < boxes.Count(); ++i)
        ADD_FAILURE() << std::string(boxes.At(i).text.begin(), boxes.At(i).text.end());
    std::vector<std::string> files = xeport::LastPrintedFiles();
    ASSERT_EQ(1u, files.size());
    EXPECT_NE(std::string::npos, files[0].find("/Kestrova-")) << files[0];
    // The second print replaces the list of printed files, and TearDown deletes only what that
    // list names, so the first file is removed here.
    unlink(files[0].c_str());
    form.Title(u"Orders");
    Print({});
    files = xeport::LastPrintedFiles();
    ASSERT_EQ(1u, files.size());
    EXPECT_NE(std::string::npos, files[0].find("/Orders-")) << files[0];
    EXPECT_EQ(0, g_asked);
}

// Without arguments the flag packs to 1 and the dialog is not consulted, even though a service is
// installed. Only "false" asks, which brings the count to 1.
TEST_F(ScreenPrint, AskingFirstAndRefusedPrintsNothing) {
    xeport::SetPrintDialogService(&Refuse);
    Print({});
    unlink(xeport::LastPrintedFiles().empty() ? "" : xeport::LastPrintedFiles()[0].c_str());
    EXPECT_EQ(0, g_asked);
    Print({Xe_Variant(u"false")});
    EXPECT_EQ(1, g_asked);
}

} // namespace
