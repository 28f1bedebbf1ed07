// The process-wide records of edit windows shared by several user-interface
// threads, the display runs of a focused right-to-left window, and the hanja key.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <xeport/imm.h>

#include "edit_fixture.h"

using namespace edittest;

namespace {
struct RecordTest : EditTest {};
} // namespace

TEST(EditRecords, ThreadsMakeAndDropWindowObjectsAtOnce) {
    const int before = Xe_EditBase::s_DrawRuns.Count();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 300; ++i) {
                Xe_EditBase a, b;
                // Creation without a parent fails for a child; the record stays
                // until the object goes.
                a.CreateEx(WS_EX_LAYOUTRTL, u"", WS_CHILD, RECT{0, 0, 1, 1}, nullptr, 1);
                EXPECT_EQ(Xe_EditBase::isRTL(&a), 1);
                EXPECT_EQ(Xe_EditBase::isRTL(&b), 0);
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(Xe_EditBase::s_DrawRuns.Count(), before);
}

// Threads making their first edit window at the same moment all find the class
// missing; each must still have it registered.
TEST(EditRecords, ThreadsRegisteringTheClassAtOnceAllGetIt) {
    constexpr int kThreads = 6;
    for (int round = 0; round < 100; ++round) {
        UnregisterClassW(Xe_EditBase::s_strClassName, nullptr);
        std::atomic<int> waiting{kThreads}, refused{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                --waiting;
                while (waiting.load() > 0) std::this_thread::yield();
                if (!Xe_EditBase::InitXe_EditBase()) ++refused;
            });
        for (std::thread& thread : threads) thread.join();
        ASSERT_EQ(0, refused.load()) << "round " << round;
    }
}

TEST_F(RecordTest, AFocusedRightToLeftWindowDrawsItsRuns) {
    Make(0, WS_EX_LAYOUTRTL | WS_EX_CLIENTEDGE, u"abc");
    SetFocus(H());
    Select(3, 3);
    EXPECT_EQ(edit->GetText(), Xe_WString(u"abc")); // one run holds the whole text
    Select(0, -1);
    XE_EDIT_DRAWRUNS* runs = nullptr;
    for (int i = 0; i < Xe_EditBase::s_DrawRuns.Count(); ++i) {
        auto* r = static_cast<XE_EDIT_DRAWRUNS*>(Xe_EditBase::s_DrawRuns.Items(i));
        if (r->wnd == edit.get()) runs = r;
    }
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(runs->runs[1], Xe_WString(u"abc")); // all of it selected
    const Picture p = Render(*edit);
    EXPECT_TRUE(p.Has(CodeColour(24)));
    // Typing goes through the order map and the text stays whole.
    Select(3, 3);
    Type(u"\u0627d");
    EXPECT_EQ(Text().size(), 5u);
    SetFocus(parent);
    EXPECT_EQ(edit->GetText().GetLength(), 5);
}

TEST_F(RecordTest, TheHanjaKeyConvertsOneCharacterAndRestoresTheModes) {
    Make(0, WS_EX_CLIENTEDGE, u"abc");
    SetFocus(H());
    HIMC imc = ImmGetContext(H());
    ImmSetConversionStatus(imc, IME_CMODE_ALPHANUMERIC, IME_SMODE_NONE);
    Select(1, 3);
    Key(VK_HANJA);
    EXPECT_EQ(Anchor(), 1);
    EXPECT_EQ(Caret(), 2);
    DWORD c = 99, s = 99;
    ImmGetConversionStatus(imc, &c, &s);
    EXPECT_EQ(c, (DWORD)IME_CMODE_NATIVE);
    edit->SendMessage(WM_IME_NOTIFY, IMN_CLOSECANDIDATE, 0);
    ImmGetConversionStatus(imc, &c, &s);
    EXPECT_EQ(c, (DWORD)IME_CMODE_ALPHANUMERIC);
    EXPECT_EQ(s, (DWORD)IME_SMODE_NONE);
}
