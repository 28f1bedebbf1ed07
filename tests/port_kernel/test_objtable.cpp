#include <xeport/objtable.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

int g_a = 1, g_b = 2;

TEST(ObjectTable, AnIdResolvesOnlyWithItsKindUntilRemoved) {
    const UINT32 a = XeObjectAdd(XE_OBJKIND_GRIDCALL, &g_a);
    const UINT32 b = XeObjectAdd(XE_OBJKIND_EXCEL, &g_b);
    ASSERT_NE(0u, a);
    ASSERT_NE(0u, b);
    EXPECT_NE(a, b);
    // Ids travel as positive 32-bit numbers.
    EXPECT_GT((int32_t)a, 0);
    EXPECT_EQ(&g_a, XeObjectGet(XE_OBJKIND_GRIDCALL, a));
    EXPECT_EQ(nullptr, XeObjectGet(XE_OBJKIND_EXCEL, a));
    EXPECT_EQ(nullptr, XeObjectGet(XE_OBJKIND_EXPORTPROGRESS, a));
    EXPECT_EQ(&g_b, XeObjectGet(XE_OBJKIND_EXCEL, b));

    EXPECT_TRUE(XeObjectRemove(a));
    EXPECT_EQ(nullptr, XeObjectGet(XE_OBJKIND_GRIDCALL, a));
    EXPECT_FALSE(XeObjectRemove(a));
    // The next object never gets the id just given back.
    const UINT32 again = XeObjectAdd(XE_OBJKIND_GRIDCALL, &g_a);
    EXPECT_NE(a, again);
    EXPECT_EQ(nullptr, XeObjectGet(XE_OBJKIND_GRIDCALL, a));
    EXPECT_EQ(&g_a, XeObjectGet(XE_OBJKIND_GRIDCALL, again));
    EXPECT_TRUE(XeObjectRemove(again));
    EXPECT_TRUE(XeObjectRemove(b));

    // Nothing to hold, no kind: no id.
    EXPECT_EQ(0u, XeObjectAdd(XE_OBJKIND_EXCEL, nullptr));
    EXPECT_EQ(0u, XeObjectAdd(0, &g_a));
}

// Numbers that arrive from scripts and messages: none reaches an object it was not
// given for.
TEST(ObjectTable, MadeUpNumbersResolveToNothing) {
    const UINT32 live = XeObjectAdd(XE_OBJKIND_EXPORTPROGRESS, &g_a);
    ASSERT_NE(0u, live);
    EXPECT_EQ(nullptr, XeObjectGet(XE_OBJKIND_EXPORTPROGRESS, 0));
    EXPECT_FALSE(XeObjectRemove(0));
    // The same linear congruential steps every run: a fixed set of random numbers.
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    int hits = 0;
    for (int i = 0; i < 200000; ++i) {
        const UINT32 id = next();
        for (UINT32 kind = 0; kind <= 4; ++kind) {
            void* got = XeObjectGet(kind, id);
            if (got) {
                // Only the live id of its own kind may resolve.
                EXPECT_EQ(live, id);
                EXPECT_EQ((UINT32)XE_OBJKIND_EXPORTPROGRESS, kind);
                ++hits;
            }
        }
        if (id != live) {
            EXPECT_FALSE(XeObjectRemove(id));
        }
    }
    EXPECT_LE(hits, 1);
    EXPECT_EQ(&g_a, XeObjectGet(XE_OBJKIND_EXPORTPROGRESS, live));
    EXPECT_TRUE(XeObjectRemove(live));
}

// Eight threads add, read and remove 100,000 objects in all: every id reads back its
// own object and kind, no two live objects share an id, none is lost.
TEST(ObjectTable, ThreadsLoseAndMixNothing) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 100000 / kThreads;
    constexpr int kBatch = 500;
    std::vector<std::vector<int>> objects(kThreads, std::vector<int>(kBatch));
    std::atomic<int> wrong{0}, full{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const UINT32 kind = 1 + (UINT32)t % 3;
            std::vector<UINT32> ids(kBatch);
            for (int done = 0; done < kPerThread; done += kBatch) {
                for (int i = 0; i < kBatch; ++i) {
                    ids[i] = XeObjectAdd(kind, &objects[t][i]);
                    if (!ids[i]) ++full;
                }
                for (int i = 0; i < kBatch; ++i) {
                    if (XeObjectGet(kind, ids[i]) != &objects[t][i]) ++wrong;
                    if (XeObjectGet(kind % 3 + 1, ids[i]) != nullptr) ++wrong;
                }
                for (int i = 0; i < kBatch; ++i) {
                    if (!XeObjectRemove(ids[i])) ++wrong;
                    if (XeObjectGet(kind, ids[i]) != nullptr) ++wrong;
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(0, full.load());
}

TEST(ObjectTable, AFullTableAnswersZero) {
    std::vector<UINT32> ids;
    for (;;) {
        const UINT32 id = XeObjectAdd(XE_OBJKIND_GRIDCALL, &g_b);
        if (!id) break;
        ids.push_back(id);
        ASSERT_LT(ids.size(), 70000u);
    }
    std::set<UINT32> distinct(ids.begin(), ids.end());
    EXPECT_EQ(ids.size(), distinct.size());
    EXPECT_GT(ids.size(), 60000u);
    for (UINT32 id : ids) EXPECT_TRUE(XeObjectRemove(id));
    const UINT32 after = XeObjectAdd(XE_OBJKIND_GRIDCALL, &g_b);
    EXPECT_NE(0u, after);
    EXPECT_TRUE(XeObjectRemove(after));
}

} // namespace
