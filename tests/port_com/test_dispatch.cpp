// Invoke over type information: which member is called, and how the
// arguments reach it.
#include "com_test_util.h"

#include <vector>

using namespace comtest;

namespace {

// The three ids differ only in their last byte. SetUp gives kDisp and kItf to the library to fetch
// the two type infos.
const GUID kLib = {0x22222222, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01}};
const GUID kDisp = {0x22222222, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x02}};
const GUID kItf = {0x22222222, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x03}};

// Records every call as the member sees it.
class Recorder final : public xeport::ITypeInvokeTarget {
public:
    struct Call {
        MEMBERID id;
        INVOKEKIND kind;
        std::vector<VARTYPE> types;
        std::vector<LONG> ints;
    };
    // Notes the arguments in the order they arrive, then acts on member 3 and leaves a fixed
    // result. The tests pass arguments last first, so the recorded order shows whether DispInvoke
    // turned them round.
    HRESULT InvokeMember(MEMBERID id, INVOKEKIND kind, VARIANT* args, UINT count, VARIANT* result,
                         EXCEPINFO*) override {
        Call c{id, kind, {}, {}};
        for (UINT i = 0; i < count; ++i) {
            c.types.push_back(args[i].vt);
            // A value that is not a VT_I4 is noted as 0, which keeps ints in step with types.
            c.ints.push_back(args[i].vt == VT_I4 ? args[i].lVal : 0);
        }
        // Stored before member 3 writes through its pointers, so the record shows the arguments as
        // they came in.
        calls.push_back(c);
        if (id == 3) { // Swap(VARIANT* v, long* n): writes through both
            VARIANT* v = args[0].pvarVal;
            // The VARIANT may own a text, which has to be freed before the type and value are
            // overwritten.
            VariantClear(v);
            v->vt = VT_I4;
            v->lVal = 77;
            *args[1].plVal = 88;
        }
        // Written without a null check, so DispInvoke must supply a VARIANT here even when the
        // test passes no result.
        result->vt = VT_R8;
        result->dblVal = 1.5;
        return S_OK;
    }
    std::vector<Call> calls;
};

// SetUp builds a small library and keeps two type infos from it. Each test calls through Invoke or
// DispInvoke, which picks a member from the type info and calls target_; the tests then read
// target_.calls.back().
class DispatchTest : public testing::Test {
protected:
    void SetUp() override {
        xeport::TypeLibBuilder b(u"L", kLib, 1, 0);
        b.AddEnum(u"Kind").AddConst(u"kA", 1).AddConst(u"kB", 2);
        // Id 2 has a getter and a putter but no put by reference, so only the flags can tell which
        // one is meant. Id 3 takes its arguments by pointer, and id 4 has two plain parameters for
        // the tests of named arguments.
        b.AddDispInterface(u"D", kDisp)
            .AddProperty(1, u"long", u"Plain")
            .AddFunc(2, INVOKE_PROPERTYGET, u"long", u"Item", {{u"Kind", u"index"}})
            .AddFunc(2, INVOKE_PROPERTYPUT, u"void", u"Item", {{u"Kind", u"index"}, {u"long", u"value"}})
            .AddMethod(3, u"void", u"Swap", {{u"VARIANT*", u"v"}, {u"long*", u"n"}})
            .AddMethod(4, u"void", u"Pair", {{u"long", u"a"}, {u"long", u"b"}});
        b.AddInterface(u"I", kItf, u"IDispatch")
            .SetFlags(TYPEFLAG_FDUAL)
            .AddMethod(10, u"HRESULT", u"Value", {{u"double*", u"v", PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}});
        ASSERT_EQ(S_OK, b.Create(lib_.Out()));
        ASSERT_EQ(S_OK, lib_->GetTypeInfoOfGuid(kDisp, disp_.Out()));
        ASSERT_EQ(S_OK, lib_->GetTypeInfoOfGuid(kItf, itf_.Out()));
    }

    // The arguments go in last first, with named ones at the front, as DISPPARAMS wants them. The
    // vector is a copy, so a caller cannot see what a member writes into its elements.
    HRESULT Invoke(ITypeInfo* ti, MEMBERID id, WORD flags, std::vector<VARIANT> args,
                   std::vector<DISPID> named = {}, VARIANT* result = nullptr, UINT* argErr = nullptr) {
        DISPPARAMS dp = {args.data(), named.data(), UINT(args.size()), UINT(named.size())};
        return DispInvoke(&target_, ti, id, flags, &dp, result, nullptr, argErr);
    }

    Ref<ITypeLib> lib_;
    Ref<ITypeInfo> disp_, itf_;
    Recorder target_;
};

VARIANT I4(LONG v) {
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

TEST_F(DispatchTest, ChoosesTheAccessorByFlags) {
    Var r;
    // Scripts often ask for a method or a property at once.
    ASSERT_EQ(S_OK, Invoke(disp_.get(), 2, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {I4(1)}, {}, &r.v));
    EXPECT_EQ(INVOKE_PROPERTYGET, target_.calls.back().kind);
    // A put's value: named, or else the last positional argument; the index
    // comes first in declaration order.
    DISPID put = DISPID_PROPERTYPUT;
    // The name covers the first entry, 50, as the value; 2 remains as the index, and the member
    // sees {2, 50}.
    ASSERT_EQ(S_OK, Invoke(disp_.get(), 2, DISPATCH_PROPERTYPUT, {I4(50), I4(2)}, {put}));
    EXPECT_EQ(INVOKE_PROPERTYPUT, target_.calls.back().kind);
    EXPECT_EQ((std::vector<LONG>{2, 50}), target_.calls.back().ints);
    ASSERT_EQ(S_OK, Invoke(disp_.get(), 2, DISPATCH_PROPERTYPUT, {I4(60), I4(1)}));
    EXPECT_EQ((std::vector<LONG>{1, 60}), target_.calls.back().ints);
    // Item has no put by reference, and a plain put does not stand in for it.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Invoke(disp_.get(), 2, DISPATCH_PROPERTYPUTREF, {I4(1), I4(1)}, {put}));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Invoke(disp_.get(), 3, DISPATCH_PROPERTYGET, {}));
    // Pair is a method, so the name for a put's value matches none of its parameters.
    EXPECT_EQ(DISP_E_PARAMNOTFOUND, Invoke(disp_.get(), 4, DISPATCH_METHOD, {I4(1)}, {put}));

    // A variable: get and put, no index.
    ASSERT_EQ(S_OK, Invoke(disp_.get(), 1, DISPATCH_PROPERTYPUT, {I4(5)}, {put}));
    EXPECT_EQ(INVOKE_PROPERTYPUT, target_.calls.back().kind);
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, Invoke(disp_.get(), 1, DISPATCH_PROPERTYGET, {I4(5)}));

    // [retval] is the result, not an argument.
    VariantClear(&r.v);
    // The declared parameter v is left out of the call, and the recorder's 1.5 comes back in r
    // instead.
    ASSERT_EQ(S_OK, Invoke(itf_.get(), 10, DISPATCH_METHOD, {}, {}, &r.v));
    EXPECT_TRUE(target_.calls.back().types.empty());
    EXPECT_EQ(1.5, r.v.dblVal);
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Invoke(itf_.get(), 0x60010003, DISPATCH_METHOD, {}));
}

TEST_F(DispatchTest, ConvertsAndPassesReferences) {
    // An enumeration parameter takes a text number.
    Var two(u"2");
    ASSERT_EQ(S_OK, Invoke(disp_.get(), 2, DISPATCH_PROPERTYGET, {two.v}));
    EXPECT_EQ((std::vector<VARTYPE>{VT_I4}), target_.calls.back().types);
    EXPECT_EQ(2, target_.calls.back().ints[0]);

    // VARIANT* takes a plain argument by pointing at it; long* takes a
    // reference to a VARIANT that holds a long.
    Var plain(u"before");
    Var holder(3);
    VARIANT refHolder;
    VariantInit(&refHolder);
    refHolder.vt = VT_BYREF | VT_VARIANT;
    refHolder.pvarVal = &holder.v;
    // Last first: plain is v and refHolder is n. args[1] is a flat copy that shares its BSTR with
    // plain.
    std::vector<VARIANT> args = {refHolder, plain.v};
    DISPPARAMS dp = {args.data(), nullptr, 2, 0};
    ASSERT_EQ(S_OK, DispInvoke(&target_, disp_.get(), 3, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr));
    EXPECT_EQ((std::vector<VARTYPE>{VT_BYREF | VT_VARIANT, VT_BYREF | VT_I4}), target_.calls.back().types);
    EXPECT_EQ(VT_I4, args[1].vt); // the caller's own variant was rewritten
    EXPECT_EQ(77, args[1].lVal);
    EXPECT_EQ(88, holder.v.lVal);
    // The member freed the text that plain.v still points to, so the new value is copied over the
    // stale pointer.
    plain.v = args[1];

    // Named positions; a missing required one with named arguments given.
    LPOLESTR names[3] = {const_cast<LPOLESTR>(u"pair"), const_cast<LPOLESTR>(u"B"),
                         const_cast<LPOLESTR>(u"a")};
    DISPID ids[3];
    ASSERT_EQ(S_OK, disp_->GetIDsOfNames(names, 3, ids));
    // The first name is the member, 4; the others are parameter positions, b at 1 and a at 0,
    // found without regard to case.
    EXPECT_EQ((std::vector<DISPID>{4, 1, 0}), std::vector<DISPID>(ids, ids + 3));
    // 20 goes to position 1 and 10 to position 0, so the member sees {10, 20}.
    ASSERT_EQ(S_OK, Invoke(disp_.get(), 4, DISPATCH_METHOD, {I4(20), I4(10)}, {1, 0}));
    EXPECT_EQ((std::vector<LONG>{10, 20}), target_.calls.back().ints);
    EXPECT_EQ(DISP_E_PARAMNOTOPTIONAL, Invoke(disp_.get(), 4, DISPATCH_METHOD, {I4(20)}, {1}));
    UINT argErr = 9;
    EXPECT_EQ(DISP_E_PARAMNOTFOUND, Invoke(disp_.get(), 4, DISPATCH_METHOD, {I4(1)}, {5}, nullptr, &argErr));
    EXPECT_EQ(0u, argErr);
    Var big(u"1e20");
    // 1e20 does not fit a long. The text is entry 1 of the array, though it is the first
    // parameter, and argErr counts by array entry.
    EXPECT_EQ(DISP_E_OVERFLOW, Invoke(disp_.get(), 4, DISPATCH_METHOD, {I4(1), big.v}, {}, nullptr, &argErr));
    EXPECT_EQ(1u, argErr);
}

} // namespace
