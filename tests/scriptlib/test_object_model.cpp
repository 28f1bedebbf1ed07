// The script object base, the lookup record, and member tables.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "script_doubles.h"

using namespace xetest;

namespace {

// Drives the script object layer through small in-memory doubles and checks its answers with
// gtest. A plain object must answer lookups with a failure value or null, and a child must pass
// lookups and error reports up its parent chain until one object takes them. A lookup record
// changes kind as setters are applied to it in turn. Member tables with several rows are sorted
// first and then searched by name, where a negative index means not found. The built-in function
// table is process-wide, so the test that swaps it puts it back.
TEST(ExprObject, BareObjectAnswers) {
    Xe_ExprObject bare;
    Xe_ExprObjInfo info;
    Xe_Variant v;
    Xe_WString n(u"x");
    EXPECT_EQ(bare.GetVarType(n, info), XE_EXPR_NOTFOUND);
    EXPECT_EQ(bare.GetMethodType(n, info), XE_EXPR_NOTFOUND);
    EXPECT_EQ(bare.GetCtxVar(n, nullptr, &v), XE_EXPR_NOTFOUND);
    EXPECT_EQ(bare.SetCtxVar(n, v, 1), XE_EXPR_NOTFOUND);
    EXPECT_EQ(bare.GetProperty(n, nullptr, v), XE_EXPR_NOMEMBER);
    EXPECT_EQ(bare.SetProperty(n, nullptr, v), XE_EXPR_NOMEMBER);
    EXPECT_EQ(bare.CallMethod(n, nullptr, v), XE_EXPR_NOMEMBER);
    // From here failure is -1 or null and no longer one of the XE_EXPR codes above, so a caller
    // has to test for the value that belongs to the call.
    EXPECT_EQ(bare.GetItem(0, v), -1);
    EXPECT_EQ(bare.GetItem(n, v), -1);
    EXPECT_EQ(bare.GetScriptFuncValue(n, nullptr, v), -1);
    EXPECT_EQ(bare.GetDefaultDataset(), nullptr);
    EXPECT_EQ(bare.GetChildDataset(n), nullptr);
    EXPECT_EQ(bare.GetComponent(n), nullptr);
    EXPECT_EQ(bare.GetChildContext(n), nullptr);
    EXPECT_EQ(bare.GetScript(), nullptr);
    EXPECT_EQ(bare.IsSystemLogMode(), 0);
    bare.OnRunTimeError(Xe_Result(1));
    Xe_ExprObject child(&bare);
    // Validity is not inherited through the parent link: an object is valid for itself, but a
    // child that names it as parent is not.
    EXPECT_TRUE(bare.IsValidComponent(&bare));
    EXPECT_FALSE(bare.IsValidComponent(&child));
}

TEST(ExprObject, ChainClimbsToTheAnsweringObject) {
    TestContext top;
    top.Set(u"a", Xe_Variant((LONG)1));
    top.logMode = 1;
    // Three objects without variables stand between the question and the answer: low2 asks low1,
    // low1 asks mid, and mid asks top. The name is stored as "a" and asked for as "A", so case is
    // ignored on the way.
    Xe_ExprObject mid(&top), low1(&mid), low2(&low1);
    Xe_ExprObjInfo info;
    EXPECT_EQ(low2.GetVarType(Xe_WString(u"A"), info), XE_EXPR_KIND_VARIABLE);
    EXPECT_EQ(low2.IsSystemLogMode(), 1);
    // Reports from the lowest object reach the one that takes them.
    XE_EXPR_REPORT(&low2, XE_ERR_SCRIPT_VARIABLE, u"q");
    ASSERT_EQ(top.reports.size(), 1u);
    EXPECT_EQ(top.reports[0], XE_ERR_SCRIPT_VARIABLE);
    EXPECT_EQ(top.reportArgs[0], "q");
    // The count staying at 1 shows that the same report is dropped once the top object is out of
    // log mode.
    top.logMode = 0;
    XE_EXPR_REPORT(&low2, XE_ERR_SCRIPT_VARIABLE, u"q");
    EXPECT_EQ(top.reports.size(), 1u);
}

TEST(ExprObjInfo, RecordsAndTheirConversions) {
    TestForm form(u"frm");
    TestDataset ds(u"ds", &form);
    Xe_ExprObjInfo info;
    // The stack op lives beside the record, not in it: Clear further down leaves it at 0x3316, and
    // Set does not carry it into the copy, which reads 0.
    info.SetStackOp(0x3316);
    info.SetDataset(&ds);
    EXPECT_EQ(info.GetKind(), XE_EXPR_KIND_DATASET);
    EXPECT_EQ(info.GetObjectW().GetContext(), &form);
    EXPECT_EQ(info.GetObjectW().GetComponent(), &ds);
    // A null object turns the dataset record into a column keeping the holder.
    info.SetColumnProp(nullptr, Xe_WString(u"amount"), 3, Xe_WString(u"sum"));
    EXPECT_EQ(info.GetKind(), XE_EXPR_KIND_AGGREGATE);
    EXPECT_EQ(info.GetObjColumn().holder.GetComponent(), &ds);
    EXPECT_EQ(info.GetObjColumn().row, 3);
    // ... and a property with a null object leaves a column record unchanged.
    info.SetObjProp(nullptr, Xe_WString(u"p"), 0, nullptr, nullptr);
    EXPECT_EQ(info.GetKind(), XE_EXPR_KIND_AGGREGATE);
    Xe_ExprObjInfo copy;
    copy.Set(info);
    EXPECT_EQ(copy.GetStackOp(), 0);
    EXPECT_TRUE(copy.GetObjColumn().aggregate == Xe_WString(u"sum"));
    info.Clear();
    EXPECT_EQ(info.GetKind(), XE_EXPR_KIND_NONE);
    EXPECT_EQ(info.GetStackOp(), 0x3316);
    // A null dataset given to an empty record leaves it empty, unlike the null column object
    // above, which relied on a dataset already held.
    info.SetDataset(nullptr);
    EXPECT_EQ(info.GetKind(), XE_EXPR_KIND_NONE);
    info.SetComposit(&form);
    EXPECT_EQ(info.GetObjectW().GetContext(), &form);
    EXPECT_EQ(info.GetObjectW().GetObjectW(), &form);
    info.SetVarType(&form, Xe_WString(u"v"), nullptr);
    EXPECT_EQ(info.GetKind(), XE_EXPR_KIND_VARIABLE);
    EXPECT_EQ(info.GetObjVar().owner, &form);
}

// ---------------------------------------------------------------- member tables

_EXPR_OBJPROP_INFO Prop(const char16_t* name) {
    _EXPR_OBJPROP_INFO r{};
    // Copies at most 31 units, so the zero from the initializer stays behind the name as its
    // terminator. A longer name is cut without notice.
    for (int i = 0; name[i] && i < 31; ++i) r.name[i] = name[i];
    return r;
}

TEST(MemberTable, SortAndSearch) {
    _EXPR_OBJPROP_INFO rows[] = {Prop(u"Width"), Prop(u"Left"), Prop(u"bkColor"), Prop(u"Top")};
    SortObjPropMap(rows, 4);
    // The order ignores case. By plain code unit values "bkColor" would come last, since
    // lower-case letters follow all upper-case ones, and the search would then miss rows.
    EXPECT_EQ(Narrow(rows[0].name), "bkColor");
    EXPECT_EQ(Narrow(rows[1].name), "Left");
    EXPECT_EQ(Narrow(rows[2].name), "Top");
    EXPECT_EQ(Narrow(rows[3].name), "Width");
    EXPECT_EQ(FindObjPropFuncIdx(rows, 4, u"BKCOLOR"), 0);
    EXPECT_EQ(FindObjPropFuncIdx(rows, 4, u"width"), 3);
    EXPECT_EQ(FindObjPropFuncIdx(rows, 4, u"top"), 2);
    // Only a whole name matches, neither a shorter beginning nor a longer text that begins with a
    // row's name.
    EXPECT_LT(FindObjPropFuncIdx(rows, 4, u"Lef"), 0);
    EXPECT_LT(FindObjPropFuncIdx(rows, 4, u"Lefts"), 0);
    EXPECT_LT(FindObjPropFuncIdx(nullptr, 4, u"Left"), 0);
    EXPECT_LT(FindObjPropFuncIdx(rows, 0, u"Left"), 0);

    _EXPR_OBJPROP_INFO prefix[] = {Prop(u"TextColor"), Prop(u"Align")};
    SortObjPropMap(prefix, 2);
    EXPECT_LT(FindObjPropFuncIdx(prefix, 2, u"Text"), 0);

    _EXPR_OBJPROP_INFO one[] = {Prop(u"Name")};
    EXPECT_EQ(FindObjPropFuncIdx(one, 1, u"nAmE"), 0);
    EXPECT_EQ(FindObjPropFuncIdx(one, 1, u"Other"), -1);
}

TEST(MemberTable, EveryRowOfALargerTableIsFound) {
    std::vector<_EXPR_OBJMETHOD_INFO> rows(57);
    std::vector<std::u16string> names;
    for (int i = 0; i < 57; ++i) {
        std::u16string n = u"M";
        // The 26-step letters repeat, and the digit keeps the names apart: rows 0, 26 and 52
        // become MaA0, MaA6 and MaA2.
        n += (char16_t)('a' + (i * 7) % 26);
        n += (char16_t)('A' + i % 26);
        n += (char16_t)('0' + i % 10);
        names.push_back(n);
        for (size_t j = 0; j < n.size(); ++j) rows[i].name[j] = n[j];
    }
    SortObjMethodMap(rows.data(), 57);
    for (const auto& n : names) {
        int i = FindObjMethodFuncIdx(rows.data(), 57, n.c_str());
        ASSERT_GE(i, 0) << Narrow(n.c_str());
        EXPECT_EQ(Lower(rows[i].name), Lower(n.c_str()));
    }
    // One miss lies behind the last row in order and one before the first, so both ends of the
    // search are covered.
    EXPECT_LT(FindObjMethodFuncIdx(rows.data(), 57, u"Mzz9"), 0);
    EXPECT_LT(FindObjMethodFuncIdx(rows.data(), 57, u"A"), 0);
}

TEST(MemberTable, FullNameFieldAndOtherTables) {
    // A run-time row filled with 32 units and no terminator.
    _EXPR_OBJPROP_INFO rows[2] = {Prop(u"Alpha"), {}};
    std::u16string longName(40, u'x');
    for (int i = 0; i < 32; ++i) rows[1].name[i] = longName[i];
    SortObjPropMap(rows, 2);
    // The comparison ends at the field's 32 units, so a 40-unit name matches the full row. A
    // 31-unit name still differs at the last unit.
    EXPECT_EQ(FindObjPropFuncIdx(rows, 2, longName.c_str()), 1);
    EXPECT_EQ(FindObjPropFuncIdx(rows, 2, longName.substr(0, 32).c_str()), 1);
    EXPECT_LT(FindObjPropFuncIdx(rows, 2, longName.substr(0, 31).c_str()), 0);

    _EXPR_OBJEVENT_INFO events[] = {{99909, u"OnError", 2, 0, u"", 1},
                                    {99907, u"OnClick", 0, 0, u"", 1}};
    SortObjEventMap(events, 2);
    EXPECT_EQ(events[0].eventNo, 99907);
    EXPECT_EQ(FindObjEventFuncIdx(events, 2, u"onerror"), 1);

    _EXPR_SIMPLEPROP_INFO simple[] = {{u"currow", nullptr, nullptr, 0, u""},
                                      {u"curdataid", nullptr, nullptr, 0, u""}};
    SortSimplePropMap(simple, 2);
    EXPECT_EQ(FindSimplePropFuncIdx(simple, 2, u"CURROW"), 1);
    EXPECT_LT(FindSimplePropFuncIdx(simple, 2, u"cur"), 0);
    _EXPR_EXTAPI_INFO ext[] = {{u"ExecProcEx", nullptr, 2, 1, u""}};
    EXPECT_EQ(FindExtApiFuncIdx(ext, 1, u"execprocex"), 0);
    EXPECT_LT(FindExtApiFuncIdx(nullptr, 1, u"x"), 0);
}

TEST(MemberTable, BuiltinLookup) {
    // Replaces the built-in table for the whole process with one of four functions. Without the
    // uninstall below, later tests would look names up in the small table.
    TestContext::InstallBuiltins();
    EXPECT_NE(Xe_ExprObject::GetIntFunc(u"ABS"), nullptr);
    EXPECT_EQ(Xe_ExprObject::GetIntFunc(u"absx"), nullptr);
    EXPECT_EQ(Xe_ExprObject::GetIntFunc(u"ab"), nullptr);
    EXPECT_EQ(Xe_ExprObject::GetIntFuncCount(), 4);
    TestContext::UninstallBuiltins();
    // The library's own table is back.
    EXPECT_NE(Xe_ExprObject::GetIntFunc(u"abs"), nullptr);
    EXPECT_EQ(Xe_ExprObject::GetIntFuncCount(), 96);
}

// Sorted by whichever thread comes first, exactly once; the others wait for it.
std::atomic<int> g_sorts{0};
int CountingSort(_EXPR_OBJPROP_INFO* t, int n) {
    ++g_sorts;
    // Holds the sort open for 20 ms so that the other threads arrive while it is still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return SortObjPropMap(t, n);
}

TEST(MemberTable, SortedOnceAcrossThreads) {
    // Table and guard are both static and so stay in step: when the test is repeated in one
    // process the table is already sorted and g_sorts remains 1.
    static _EXPR_OBJPROP_INFO rows[] = {Prop(u"Zed"), Prop(u"Mid"), Prop(u"Abc")};
    static Xe_ExprMapOnce once;
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            _EXPR_OBJPROP_INFO* t = once.Sorted(rows, 3, CountingSort);
            // Abc at 0 and Zed at 2 is the finished order. A thread let through too early would
            // see Zed in row 0 and not be counted.
            if (FindObjPropFuncIdx(t, 3, u"abc") == 0 && FindObjPropFuncIdx(t, 3, u"zed") == 2)
                ++found;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(g_sorts.load(), 1);
    EXPECT_EQ(found.load(), 8);
}

} // namespace
