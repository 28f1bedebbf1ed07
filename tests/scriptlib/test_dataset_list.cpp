// Lists of dataset objects: items are pooled objects that wrap the dataset of the
// object added, found again by the dataset they wrap.
#include <gtest/gtest.h>

#include <cstring>

#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_ExprDataset.h"
#include "script_doubles.h"

using namespace xetest;

namespace {

// Pins down what a list takes from an added object and how items are found and compared. Add makes
// a separate item holding the same dataset pointer and parent context, and FindComp then searches
// by that pointer. The handler test runs the item steps directly on raw memory: construct, assign,
// clear, free.
TEST(ExprDatasetList, AddKeepsTheDatasetAndParentOnly) {
    TestContext ctx;
    Xe_Dataset d1, d2;
    d1.AddColumn(u"a", XE_COL_INT, 4, 1);
    d1.AppendRow(0);
    d1.AppendRow(0);
    Xe_ExprDataset a(&d1, &ctx), b(&d2, nullptr);
    // These three settings differ from a new object's, so any of them carried into the item would
    // show below. Position 1 is valid because d1 has two rows.
    a.SetFireEvent(1);
    a.SetRowPosition(1);
    a.SetBindDataset(&b);

    Xe_ExprDatasetList list;
    EXPECT_EQ(list.Add(&a), 0);
    EXPECT_EQ(list.Add(&b), 1);
    EXPECT_EQ(list.Count(), 2);
    Xe_ExprDataset* item = list.GetItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item, &a);
    EXPECT_EQ(item->GetDataset(), &d1);
    EXPECT_EQ(item->GetParentCtx(), &ctx);
    // Everything else starts anew.
    EXPECT_EQ(item->GetRowPosition(), -1);
    EXPECT_EQ(item->IsFireEvent(), 0);
    EXPECT_EQ(item->GetBindDataset(), nullptr);
    EXPECT_EQ(item->GetRefCount(), 1);
    EXPECT_EQ(list.GetItem(1)->GetDataset(), &d2);
    EXPECT_EQ(list.GetItem(1)->GetParentCtx(), nullptr);
    EXPECT_EQ(list.GetItem(2), nullptr);
    // The item is an object of its own: moving it leaves the original alone.
    EXPECT_EQ(item->SetRowPosition(0), 1);
    EXPECT_EQ(a.GetRowPosition(), 1);
}

TEST(ExprDatasetList, FindCompFindsTheFirstItemOverADataset) {
    Xe_Dataset d1, d2, d3;
    Xe_ExprDataset a(&d1, nullptr), b(&d2, nullptr), a2(&d1, nullptr), unbound;
    Xe_ExprDatasetList list;
    EXPECT_EQ(list.FindComp(&d1), -1);
    list.Add(&b);
    list.Add(&a);
    list.Add(&a2);
    // Items 1 and 2 both wrap d1; the lower index wins.
    EXPECT_EQ(list.FindComp(&d1), 1);
    EXPECT_EQ(list.FindComp(&d2), 0);
    EXPECT_EQ(list.FindComp(&d3), -1);
    EXPECT_EQ(list.FindComp(nullptr), -1);
    list.Add(&unbound);
    // Null is compared like any other pointer, so it matches the unbound item at index 3 but found
    // nothing before that was added.
    EXPECT_EQ(list.FindComp(nullptr), 3);
}

TEST(ExprDatasetList, HandlerComparesForEqualityAndAssignsTheBinding) {
    Xe_ExprDatasetHandler& h = Xe_ExprDataset::_XeExprDatasetHandler;
    EXPECT_STREQ(h.m_pool.m_szName, "Xe_ExprDataset");
    EXPECT_EQ(h.m_pool.GetObjectSize(), (int)sizeof(Xe_ExprDataset));

    Xe_Dataset d1, d2;
    Xe_ExprDataset a(&d1, nullptr), b(&d2, nullptr), a2(&d1, nullptr);
    struct Case {
        const Xe_ExprDataset* x;
        const Xe_ExprDataset* y;
        // Two wrappers of one dataset compare equal. Different datasets give 1 in both directions,
        // so the answer is no ordering to sort by; only a null first item against a real one gives
        // -1.
        int answer;
    } cases[] = {
        {&a, &a, 0},       {&a, &a2, 0},     {&a, &b, 1},           {&b, &a, 1},
        {nullptr, &a, -1}, {&a, nullptr, 1}, {nullptr, nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(h._CompareItem(c.x, c.y), c.answer)
            << (const void*)c.x << " " << (const void*)c.y;

    TestContext ctx;
    Xe_ExprDataset source(&d2, &ctx);
    // Raw aligned storage runs no constructor or destructor by itself, so _InitItem must come
    // before any use and _FreeItem must end the item.
    alignas(Xe_ExprDataset) unsigned char memory[sizeof(Xe_ExprDataset)];
    auto* t = static_cast<Xe_ExprDataset*>(h._InitItem(memory));
    EXPECT_EQ(t->GetDataset(), nullptr);
    EXPECT_EQ(t->GetRowPosition(), -1);
    EXPECT_EQ(t->GetWriteThrough(), 1);
    h._AssignItem(t, &source);
    EXPECT_EQ(t->GetDataset(), &d2);
    EXPECT_EQ(t->GetParentCtx(), &ctx);
    // A null source resets both dataset and parent instead of leaving the old binding.
    h._AssignItem(t, nullptr);
    EXPECT_EQ(t->GetDataset(), nullptr);
    EXPECT_EQ(t->GetParentCtx(), nullptr);
    h._FreeItem(t);
}

} // namespace
