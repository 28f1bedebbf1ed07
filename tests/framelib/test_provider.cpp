/*
 * Checks how providers are linked: lookups that climb from child to parent, and the environment
 * provider that several of them can share. Chains are built in the constructor or with InitChain,
 * and most checks compare addresses, which shows that the stored object itself is handed out. The
 * environment tests follow who owns what: a provider deletes an environment it made itself and
 * leaves a linked one alone. The last tests cover the lists of output names and the text of the
 * key constants.
 */
#include "XeClassLib/Xe_Variant.h"
#include "frame_test_util.h"

namespace {

// The end of a chain that answers for one variable and one dataset.
class Answering : public Xe_Provider {
public:
    Answering() : Xe_Provider(nullptr, nullptr) {}
    const Xe_Variant* GetVar(const WCHAR* id) override {
        return Xe_WString(id).Compare(u"deep") == 0 ? &value : nullptr;
    }
    const Xe_Dataset* GetDataset(const WCHAR* id) override {
        // The variant's address merely poses as a dataset. The test compares the pointer and must
        // never read through it.
        return Xe_WString(id).Compare(u"rows") == 0 ? reinterpret_cast<const Xe_Dataset*>(&value)
                                                    : nullptr;
    }
    Xe_Variant value{u"found"};
};

TEST(Provider, LookupsContinueThroughTheParents) {
    Answering top;
    Xe_Provider middle(nullptr, &top);
    Xe_Provider child(nullptr, &middle);
    // The question passes from child through middle, which has no such variable, to top. Getting
    // the address of top's member shows that no copy is made on the way.
    EXPECT_EQ(&top.value, child.GetVar(u"deep"));
    EXPECT_EQ(nullptr, child.GetSafeVar(u"deep")); // this provider only
    EXPECT_EQ(nullptr, child.GetVar(u"other"));
    EXPECT_EQ(reinterpret_cast<const Xe_Dataset*>(&top.value), child.GetDataset(u"rows"));
    EXPECT_EQ(nullptr, child.GetSafeDataset(u"rows"));
    EXPECT_EQ(nullptr, child.GetDataset(u"none"));
    // Re-linked, the old parent is out of the chain.
    EXPECT_EQ(0, child.InitChain(nullptr, nullptr));
    EXPECT_EQ(nullptr, child.GetVar(u"deep"));
    // Nothing of this provider's own: the offset comes back, length untouched.
    Xe_Buffer buffer;
    // An arbitrary start value that no save may change; the check at the end covers both calls,
    // the one by name and the one by index.
    int length = 77;
    EXPECT_EQ(12, child.SaveDataset(u"none", buffer, length, 12));
    EXPECT_EQ(5, child.SaveDataset(3, buffer, length, 5));
    EXPECT_EQ(77, length);
}

TEST(Provider, WithoutAnEnvironmentProvider) {
    Xe_Provider p(nullptr, nullptr);
    EXPECT_EQ(nullptr, p.GetEnv(u"HOME_DIR"));
    EXPECT_EQ(nullptr, p.GetSafeEnv(u"HOME_DIR"));
    EXPECT_EQ(nullptr, p.GetEnvList());
    // Setting a value does not create an environment provider, so there is nowhere to store it and
    // -1 comes back. SetConfig and LoadEnvs with a list are the calls that do create one.
    EXPECT_EQ(-1, p.SetEnv(u"A", Xe_Variant(u"x")));
    EXPECT_EQ(-1, p.SetEnvStr(u"A", u"x"));
    EXPECT_EQ(-1, p.SetEnvStr(Xe_WString(u"A"), Xe_WString(u"x")));
    EXPECT_EQ(0, p.LoadEnvs(nullptr));
    int sink = 0;
    p.SetDebug(&sink);
    p.SetError(&sink);
    p.SetEvent(&sink);
    EXPECT_EQ(nullptr, p.GetEnvProvider()); // none of these makes one
    EXPECT_EQ(nullptr, p.GetDebug());
    EXPECT_EQ(nullptr, p.GetConfig());
}

TEST(Provider, EnvironmentSinksAndOwnership) {
    // This object lives on the stack, so a provider that deleted it would corrupt the program. It
    // is also declared before the providers that point to it and is therefore destroyed after
    // them.
    Xe_EnvProvider env;
    EXPECT_EQ(&Xe_Variant::_XeNullVariant, env.GetEnv(u"MISSING")); // never null
    EXPECT_EQ(nullptr, env.GetSafeEnv(u"MISSING"));
    int a = 0, b = 0;
    env.SetDebug(&a);
    env.SetDebug(nullptr); // kept
    EXPECT_EQ(&a, env.GetDebug());
    env.SetSvcLog(&b);
    env.SetConfig(&a);
    env.SetEvent(&b);
    env.SetError(&b);

    // Shared: both see the same sinks; neither deletes it.
    Xe_Provider one(&env, nullptr), two(nullptr, nullptr);
    EXPECT_EQ(0, two.InitChain(&env, &one));
    EXPECT_EQ(&a, two.GetDebug());
    EXPECT_EQ(&b, two.GetSvcLog());
    EXPECT_EQ(&a, two.GetConfig());
    EXPECT_EQ(&b, two.GetEvent());
    EXPECT_EQ(&b, two.GetError());
    // Written through one provider and read through the other: the pointer is stored in the shared
    // environment and not in the provider.
    two.SetError(&a);
    EXPECT_EQ(&a, one.GetError());
    EXPECT_EQ(0, one.FreeAll());
    EXPECT_EQ(0, two.FreeAll());
    EXPECT_EQ(&a, env.GetDebug());

    // A configuration pointer makes an environment provider of its own.
    Xe_Provider own(nullptr, nullptr);
    // A null configuration is no reason to create an environment, while the real pointer two lines
    // on is.
    own.SetConfig(nullptr);
    EXPECT_EQ(nullptr, own.GetEnvProvider());
    own.SetConfig(&a);
    ASSERT_NE(nullptr, own.GetEnvProvider());
    EXPECT_EQ(1, own.OwnsEnvProvider());
    EXPECT_EQ(&a, own.GetConfig());
    EXPECT_EQ(&Xe_Variant::_XeNullVariant, own.GetEnv(u"MISSING"));
    EXPECT_EQ(0, own.FreeAll());
    EXPECT_EQ(nullptr, own.GetEnvProvider());
    EXPECT_EQ(0, own.OwnsEnvProvider());

    // Linked to a shared one, a provider lets its own go and never deletes the shared.
    own.SetConfig(&b);
    // The environment that own made for &b is given up here. Its configuration is not carried
    // over, so the shared one still answers &a at the end.
    EXPECT_EQ(0, own.InitChain(&env, nullptr));
    EXPECT_EQ(0, own.OwnsEnvProvider());
    EXPECT_EQ(0, own.FreeAll());
    EXPECT_EQ(&env, own.GetEnvProvider());
    EXPECT_EQ(&a, env.GetConfig());
}

TEST(Provider, OutputNames) {
    Xe_Provider p(nullptr, nullptr);
    // The result is the number of names after the addition, so "b" gives 2 and is found at index
    // 1.
    EXPECT_EQ(1, p.AddOutVarName(u"a"));
    EXPECT_EQ(2, p.AddOutVarName(u"b"));
    EXPECT_EQ(1, p.AddOutDataName(u"ds"));
    EXPECT_EQ("b", U8((*p.GetOutVarNameList())[1]));
    // Variable names and dataset names are separate lists, and clearing one leaves the other's
    // entry in place.
    p.ClearOutVarName();
    EXPECT_EQ(0, p.GetOutVarNameList()->Count());
    EXPECT_EQ(1, p.GetOutDataNameList()->Count());
    p.ClearOutDataName();
    EXPECT_EQ(0, p.GetOutDataNameList()->Count());
}

TEST(Provider, EnvironmentKeyConstants) {
    struct {
        const WCHAR* constant;
        const char* text;
    } cases[] = {
        {_NO, "NO"},
        {_YES, "YES"},
        {_ON, "ON"},
        {_OFF, "OFF"},
        {_COMMA, ","},
        {_QUOTE, "\""},
        {_ESCQUOTE, "\\\""},
        {_ESC, "\\"},
        {_ESCESC, "\\\\"},
        {_HOME_DIR, "HOME_DIR"},
        {_DEFAULT_SERVICE_DIR, "DEFAULT_SERVICE_DIR"},
        {_IS_RESTART_PROCESS, "IS_RESTART_PROCESS"},
        {_PacketLog, "PacketLog"},
        {_EVENT_CONN_EVENT_BS, "EVENT_CONN_EVENT_BS"},
        {_LOG_BIT, "LOG_BIT"},
    };
    // Both sides are compared as text, so a constant with a changed spelling or escape fails here.
    for (auto& c : cases) EXPECT_EQ(c.text, U8(c.constant));
}

} // namespace
