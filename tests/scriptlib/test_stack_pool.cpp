// The pooled evaluation stacks: deep expressions grow the stack, and threads share
// the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "script_doubles.h"

using namespace xetest;

namespace {

// 1+(2+(3+(...))) nested n deep: every level holds an operator and a group open.
std::u16string Nested(int n) {
    std::u16string s;
    for (int i = 1; i <= n; ++i) {
        s += std::u16string(u"") + (char16_t)('0' + i % 10) + u"+(";
    }
    s += u"0";
    for (int i = 0; i < n; ++i) s += u")";
    return s;
}
LONG NestedSum(int n) {
    LONG sum = 0;
    for (int i = 1; i <= n; ++i) sum += i % 10;
    return sum;
}

TEST(StackPool, DeepExpressionsGrowTheStack) {
    TestContext ctx;
    for (int n : {10, 15, 16, 17, 40, 200}) {
        Xe_Variant v;
        std::u16string text = Nested(n);
        EXPECT_EQ(Eval(&ctx, text.c_str(), v), 0) << n;
        EXPECT_EQ(v.ToInteger(), NestedSum(n)) << n;
    }
    // A call with many pending arguments and operators.
    ctx.functions[u"f"] = [](const Xe_VariantList* args, Xe_Variant& r) {
        LONG s = 0;
        for (int i = 0; args && i < args->Count(); ++i) s += args->GetItemNN(i)->ToInteger();
        r = s;
        return 0;
    };
    std::u16string call;
    for (int i = 0; i < 50; ++i) call += u"f(1, 1 * ";
    call += u"1";
    for (int i = 0; i < 50; ++i) call += u")";
    Xe_Variant v;
    EXPECT_EQ(Eval(&ctx, call.c_str(), v), 0);
    EXPECT_EQ(v.ToInteger(), 51);
    // Blocks go back to the pool after use.
    EXPECT_GE(XeExprStackPoolFree(), 1);
}

TEST(StackPool, EightThreads) {
    // The pool is the process's: what earlier cases gave back is free already.
    const int freeBefore = XeExprStackPoolFree();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &wrong] {
            TestContext ctx;
            ctx.Set(u"x", Xe_Variant((LONG)t));
            Xe_Expr simple(u"x * 2 + (x - 1) * 3");
            std::u16string deepText = Nested(40);
            Xe_Expr deep(deepText.c_str());
            for (int i = 0; i < 400; ++i) {
                Xe_Variant v;
                if (simple.ExecExpr(&ctx, v) != 0 || v.ToInteger() != t * 2 + (t - 1) * 3) ++wrong;
                if (deep.ExecExpr(&ctx, v) != 0 || v.ToInteger() != NestedSum(40)) ++wrong;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    int free = XeExprStackPoolFree();
    EXPECT_GE(free, 1);
    // Never more blocks than the threads held at once, or than were free before.
    EXPECT_LE(free, std::max(freeBefore, 8 * 3 + 8));
}

} // namespace
