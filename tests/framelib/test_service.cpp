/*
 * Tests how services are created, found and freed through providers and the wrappers that hold
 * them. A provider loads a test module from BinDir() or, given null for path and module, makes the
 * service itself in CreateLocalService; either way the wrapper joins the provider's list and comes
 * back through an out parameter. The modules count their calls in XeJournal(), so expected numbers
 * are running totals within one test and depend on the calls before them. RecordingProvider
 * collects the error codes of failed creations in reports, one entry per report.
 */
#include "frame_test_util.h"
#include "XeFrameLib/Xe_ExtAPIService.h"

namespace {

class ServiceTest : public FrameTest {
protected:
    std::u16string bin = U16(BinDir());
};

int Probe(Xe_SvcWrapper* w) {
    // The cast is unchecked: w must hold a service, and it must be the XeTestService that the test
    // modules make for TESTSVC. A plain Xe_Service from CreateLocalService must not be passed
    // here.
    return static_cast<XeTestService*>(w->GetService())->Probe();
}

TEST_F(ServiceTest, ModuleNamesFallBackFromUTo330U) {
    Xe_Provider p(nullptr, nullptr);
    Xe_SvcWrapper* out = nullptr;
    // XeTestPlugU does not exist; XeTestPlug330U does.
    ASSERT_EQ(0, p.CreateFrameService(bin.c_str(), u"XeTestPlug", u"S1", u"TESTSVC", 1000, u"one",
                                      out, 1));
    ASSERT_NE(nullptr, out);
    // The comparison is exact, down to the case of the ending: CreateFrameService yields .DLL,
    // while CreateFrameService2 further down yields .dll for the same module.
    EXPECT_EQ(BinDir() + "/XeTestPlug330U.DLL", U8(out->GetModule().GetPath()));
    // Probe shows which module made the object: XeTestPlug330U answers 1000, XeTestAdaptU answers
    // 10000.
    EXPECT_EQ(1000, Probe(out));
    EXPECT_EQ("one", U8(out->GetService()->GetName()));
    EXPECT_EQ("TESTSVC", U8(out->GetService()->GetType()));
    EXPECT_EQ(&p, out->GetService()->GetProvider());
    // One start-up, not two: the attempt with XeTestPlugU found no module and so made no service
    // to start.
    EXPECT_EQ(1, XeJournal().svcInit);
    // The "U" module when it is there.
    Xe_SvcWrapper* adapt = nullptr;
    ASSERT_EQ(0, p.CreateFrameService(bin.c_str(), u"XeTestAdapt", u"S2", u"TESTSVC", 10000, u"two",
                                      adapt, 1));
    EXPECT_EQ(10000, Probe(adapt));
    EXPECT_EQ(2, p.GetServiceList().Count());
}

TEST_F(ServiceTest, TheSecondNameIsTriedWhenTheFirstHasAnotherVersion) {
    UseTmpFolder();
    // Both names exist here. XeDualU is the module that goes with 10000 and XeDual330U the one
    // that goes with 1000, so a request for 1000 is turned down by the first and met by the
    // second.
    LinkModule("XeTestAdaptU", "XeDualU");
    LinkModule("XeTestPlug330U", "XeDual330U");
    RecordingProvider p;
    Xe_SvcWrapper* out = nullptr;
    ASSERT_EQ(
        0, p.CreateFrameService(U16(tmp).c_str(), u"XeDual", u"S", u"TESTSVC", 1000, u"n", out, 1));
    EXPECT_EQ(1000, Probe(out));
    EXPECT_EQ(tmp + "/XeDual330U.DLL", U8(out->GetModule().GetPath()));
    // The failed first attempt was reported by the wrapper.
    ASSERT_EQ(1u, p.reports.size());
    // The codes stand innermost first: no object, then the wrapper giving up. No provider code
    // follows, because the second name succeeded.
    EXPECT_EQ((std::vector<int>{XE_FRAME_ERR_CREATE_OBJECT, XE_FRAME_ERR_WRAPPER_SVC}),
              p.reports[0]);
}

TEST_F(ServiceTest, BothNamesFailingLeaveNothingBehind) {
    RecordingProvider p;
    // A marker address that is never used as a wrapper. It shows whether a failed call wrote to
    // out, which a null start value could not.
    Xe_SvcWrapper* out = reinterpret_cast<Xe_SvcWrapper*>(&p);
    EXPECT_EQ(XE_FRAME_ERR_CREATE_SVC,
              p.CreateFrameService(bin.c_str(), u"XeNoSuch", u"S", u"TESTSVC", 1000, u"n", out, 1));
    EXPECT_EQ(reinterpret_cast<Xe_SvcWrapper*>(&p), out); // untouched
    EXPECT_EQ(0, p.GetServiceList().Count());
    // Two reports come from the wrapper, one for each name tried, and the third from the provider
    // once both have failed.
    ASSERT_EQ(3u, p.reports.size());
    EXPECT_EQ((std::vector<int>{XE_FRAME_ERR_REGISTER_SVC, XE_FRAME_ERR_CREATE_SVC}), p.reports[2]);
    // A module that makes no object, or an object whose start-up fails.
    p.logMode = 0;
    EXPECT_EQ(XE_FRAME_ERR_CREATE_SVC, p.CreateFrameService(bin.c_str(), u"XeTestPlug", u"S",
                                                            u"NOKIND", 1000, u"n", out, 1));
    EXPECT_EQ(XE_FRAME_ERR_CREATE_SVC, p.CreateFrameService(bin.c_str(), u"XeTestPlug", u"S",
                                                            u"REFUSING", 1000, u"n", out, 1));
    EXPECT_EQ(0, p.GetServiceList().Count());
    // NOKIND adds nothing to this count, since no object was made. REFUSING does: the object
    // existed before its start-up failed, so it had to be destroyed.
    EXPECT_EQ(1, XeJournal().destroyed); // the refusing service went
    // Still the three from XeNoSuch: with logMode at 0 the two later failures add no report.
    EXPECT_EQ(3u, p.reports.size());
    // One attempt, name as given: out is cleared.
    out = reinterpret_cast<Xe_SvcWrapper*>(&p);
    // XeTestPlug without U or 330U names no module, so this fails where CreateFrameService would
    // go on to XeTestPlug330U.
    EXPECT_EQ(XE_FRAME_ERR_CREATE_SVC,
              p.CreateFrameService2(bin.c_str(), u"XeTestPlug", u"S", u"TESTSVC", nullptr, 1000,
                                    u"n", out, 1));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0, p.CreateFrameService2(bin.c_str(), u"XeTestPlug330U", u"S", u"TESTSVC", nullptr,
                                       1000, u"n", out, 1));
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(BinDir() + "/XeTestPlug330U.dll", U8(out->GetModule().GetPath()));
}

// A provider that makes its own script services.
class LocalMaker : public RecordingProvider {
public:
    // Notes id and type before looking at refuse, so that a refused call can be checked as well.
    // On refusal out is left as it was; otherwise the new service passes to the caller, as no
    // pointer to it is kept here.
    int CreateLocalService(const WCHAR* id, const WCHAR* type, Xe_Service*& out) override {
        lastId = U8(id);
        lastType = U8(type);
        if (refuse) return refuse;
        out = new Xe_Service;
        return 0;
    }
    std::string lastId, lastType;
    // The code CreateLocalService answers with; 0 means that it makes the service.
    int refuse = 0;
};

// Serves by its address: the tests compare it with what GetAPI returns and do not call it.
LONG ExtHello(Xe_ExprObject*, const Xe_VariantList*, Xe_Variant&) { return 0; }

// An extension service with a two-row table (sorted by name).
class TwoFunctions : public Xe_ExtAPIService {
public:
    // Must stay equal to the length of rows, since GetExtApiMap returns a bare pointer that
    // carries no length.
    int GetExtApiMapCount() override { return 2; }
    _EXPR_EXTAPI_INFO* GetExtApiMap() override { return rows; }
    // Goes through the rows one by one and compares without regard to case. The result points into
    // this object, so it is valid only as long as the service lives; an unknown name gives null.
    _EXPR_EXTAPI_INFO* FindExtApiInfo(const Xe_WString& name) override {
        for (auto& r : rows)
            if (xe_stricmpW(r.name, name) == 0) return &r;
        return nullptr;
    }
    // The null function in Sum separates the two questions a wrapper answers: IsAPI asks whether
    // there is a row (1 for Sum), GetAPI which function it holds (null for Sum).
    _EXPR_EXTAPI_INFO rows[2] = {{u"Hello", ExtHello, 0, 1, u"Hello()"},
                                 {u"Sum", nullptr, 2, 1, u"Sum(a,b)"}};
};

class ExtMaker : public RecordingProvider {
public:
    // The type alone decides and the id is ignored. Any type but EXTAPI gives a service without a
    // function table, which the wrapper must tell apart before it looks for functions.
    int CreateLocalService(const WCHAR*, const WCHAR* type, Xe_Service*& out) override {
        if (xe_stricmpW(type, u"EXTAPI") == 0)
            out = new TwoFunctions;
        else
            out = new Xe_Service;
        return 0;
    }
};

TEST_F(ServiceTest, ExtensionFunctionsAreFoundThroughTheHeldService) {
    ExtMaker p;
    Xe_SvcWrapper* ext = nullptr;
    Xe_SvcWrapper* plain = nullptr;
    // Null for both path and module name sends the creation to CreateLocalService instead of
    // loading a module.
    ASSERT_EQ(0, p.CreateFrameService(nullptr, nullptr, u"Ext", u"EXTAPI", 0, u"e", ext, 0));
    ASSERT_EQ(0, p.CreateFrameService(nullptr, nullptr, u"Plain", u"PLAIN", 0, u"p", plain, 0));
    EXPECT_EQ(1, ext->IsAPI(Xe_WString(u"hello"))); // without regard to case
    EXPECT_EQ(&ExtHello, ext->GetAPI(Xe_WString(u"HELLO")));
    EXPECT_EQ(1, ext->IsAPI(Xe_WString(u"Sum"))); // a row without a function
    EXPECT_EQ(nullptr, ext->GetAPI(Xe_WString(u"Sum")));
    EXPECT_EQ(0, ext->IsAPI(Xe_WString(u"Nothing")));
    EXPECT_EQ(nullptr, ext->GetAPI(Xe_WString(u"Nothing")));
    // A service that is no extension service, and a wrapper holding none.
    EXPECT_EQ(0, plain->IsAPI(Xe_WString(u"Hello")));
    EXPECT_EQ(nullptr, plain->GetAPI(Xe_WString(u"Hello")));
    Xe_SvcWrapper empty;
    EXPECT_EQ(0, empty.IsAPI(Xe_WString(u"Hello")));
    EXPECT_EQ(nullptr, empty.GetAPI(Xe_WString(u"Hello")));
}

TEST_F(ServiceTest, LocalServicesComeFromTheProvider) {
    LocalMaker p;
    Xe_SvcWrapper* out = nullptr;
    ASSERT_EQ(
        0, p.CreateFrameService(nullptr, nullptr, u"ScriptSvc", u"ScriptSvc", 0, u"job", out, 0));
    EXPECT_EQ("ScriptSvc", p.lastId);
    EXPECT_EQ("ScriptSvc", p.lastType);
    EXPECT_EQ(nullptr, out->GetModule().GetHandle());
    EXPECT_EQ("job", U8(out->GetService()->GetName()));

    // The base provider makes none.
    Xe_Provider base(nullptr, nullptr);
    Xe_SvcWrapper w;
    // The cast picks the overload with WCHAR pointers. The one with Xe_WString, tried below,
    // answers a failure with a different code.
    EXPECT_EQ(XE_FRAME_ERR_WRAPPER_SVC, w.CreateSvc(&base, (const WCHAR*)nullptr, nullptr,
                                                    u"ScriptSvc", u"ScriptSvc", 0, u"job", 0));
    EXPECT_EQ(0, w.IsInited());
    // The same failure seen one level up: the provider answers with its own code in place of the
    // wrapper's.
    EXPECT_EQ(XE_FRAME_ERR_CREATE_SVC, base.CreateFrameService(nullptr, nullptr, u"ScriptSvc",
                                                               u"ScriptSvc", 0, u"job", out, 0));
    // A refusal: the wide form answers its own code, the string form passes it on.
    p.refuse = 55;
    EXPECT_EQ(XE_FRAME_ERR_WRAPPER_SVC,
              w.CreateSvc(&p, (const WCHAR*)nullptr, nullptr, u"a.b", u"T", 0, u"job", 0));
    EXPECT_EQ("a.b", p.lastId); // the id is used whole
    EXPECT_EQ(55, w.CreateSvc(&p, Xe_WString(), Xe_WString(), Xe_WString(u"a"), Xe_WString(u"T"), 0,
                              Xe_WString(u"job"), 0));
}

TEST_F(ServiceTest, FindingFreeingAndKeepFlags) {
    Xe_Provider parent(nullptr, nullptr);
    // The child searches its parent, so the parent must outlive it. Locals are destroyed in
    // reverse order, which is why parent is declared first.
    Xe_Provider child(nullptr, &parent);
    Xe_SvcWrapper* out = nullptr;
    ASSERT_EQ(0, parent.CreateFrameService(bin.c_str(), u"XeTestPlug", u"P", u"TESTSVC", 1000,
                                           u"shared", out, 1));
    // The last argument settles what FreeDynamicService does later: alpha with 1 stays, beta with
    // 0 and gamma with 2 go.
    ASSERT_EQ(0, child.CreateFrameService(bin.c_str(), u"XeTestPlug", u"A", u"TESTSVC", 1000,
                                          u"alpha", out, 1));
    ASSERT_EQ(0, child.CreateFrameService(bin.c_str(), u"XeTestPlug", u"B", u"TESTSVC", 1000,
                                          u"beta", out, 0));
    ASSERT_EQ(0, child.CreateFrameService(bin.c_str(), u"XeTestPlug", u"C", u"TESTSVC", 1000,
                                          u"gamma", out, 2));
    // Type and name without regard to case; the parent's through the chain.
    Xe_SvcWrapper* alpha = child.GetFrameService(u"testsvc", u"ALPHA");
    ASSERT_NE(nullptr, alpha);
    EXPECT_EQ("A", U8(alpha->GetId()));
    EXPECT_EQ("B", U8(child.GetFrameService(u"TestSvc", u"Beta")->GetId()));
    EXPECT_EQ("P", U8(child.GetFrameService(u"TESTSVC", u"shared")->GetId()));
    EXPECT_EQ(nullptr, child.GetFrameService(u"TESTSVC", u"none"));
    // The search goes up the chain and not down: a parent does not see its child's services.
    EXPECT_EQ(nullptr, parent.GetFrameService(u"TESTSVC", u"alpha"));
    // Freeing does not follow the chain. The child can find shared, but only the provider that
    // holds it can free it.
    EXPECT_EQ(XE_FRAME_ERR_NO_SVC, child.FreeFrameService(u"TESTSVC", u"shared"));

    // Per-job services go, kept ones stay.
    EXPECT_EQ(0, child.FreeDynamicService());
    EXPECT_EQ(1, child.GetServiceList().Count());
    EXPECT_EQ("alpha", U8(child.GetServiceList()[0].GetName()));
    EXPECT_EQ(2, XeJournal().free1); // freed by the module that made them
    EXPECT_EQ(2, XeJournal().svcFree);
    EXPECT_EQ(0, child.FreeFrameService(u"TESTSVC", u"Alpha"));
    EXPECT_EQ(0, child.GetServiceList().Count());
    EXPECT_EQ(XE_FRAME_ERR_NO_SVC, child.FreeFrameService(u"TESTSVC", u"alpha"));
    // An index past the end is allowed when reading: it gives an empty wrapper, so callers test
    // IsInited() and not the address.
    EXPECT_EQ(0, child.GetServiceList()[5].IsInited()); // the shared empty wrapper
}

TEST_F(ServiceTest, FreeingFollowsTheModulesEntries) {
    Xe_Provider p(nullptr, nullptr);
    Xe_SvcWrapper* out = nullptr;
    ASSERT_EQ(0, p.CreateFrameService(bin.c_str(), u"XeTestNoFree", u"N", u"TESTSVC", 1000, u"n",
                                      out, 1));
    ASSERT_EQ(0, p.CreateFrameService(bin.c_str(), u"XeTestCreate2", u"C2", u"TESTSVC", 1000, u"c",
                                      out, 1));
    EXPECT_EQ("C2", U8(XeJournal().lastId)); // the id reaches CreateFrameObject2
    EXPECT_EQ(0, p.FreeFrameService(u"TESTSVC", u"n"));
    // XeTestNoFree takes no part in the release, so free1 stays at 0 and the object goes by
    // delete.
    EXPECT_EQ(1, XeJournal().destroyed); // the virtual destructor
    EXPECT_EQ(0, XeJournal().free1);
    EXPECT_EQ(0, p.FreeAll());
    EXPECT_EQ(1, XeJournal().free2);
    EXPECT_EQ("C2", U8(XeJournal().lastId));
    // A running total: N went by its destructor, C2 through the module's second free entry, which
    // destroys the object too.
    EXPECT_EQ(2, XeJournal().destroyed);
}

TEST_F(ServiceTest, AServiceFromAnotherProvidersModuleKeepsTheModule) {
    RecordingProvider source;
    RecordingProvider user;
    Xe_SvcWrapper* origin = nullptr;
    ASSERT_EQ(0, source.CreateFrameService(bin.c_str(), u"XeTestPlug", u"O", u"TESTSVC", 1000,
                                           u"db", origin, 1));
    // Kept now, because origin is gone after FreeFrameService and the module could no longer be
    // asked for through it.
    HMODULE h = (HMODULE)origin->GetModule().GetHandle();
    Xe_SvcWrapper* made = nullptr;
    // This form names no path or module: it looks up db in source and makes a new service from
    // that one's module. The new wrapper belongs to user, and its keep flag of 0 lets
    // FreeDynamicService free it.
    ASSERT_EQ(0, user.CreateFrameService(&source, u"M", u"TESTSVC", u"db", made, 0));
    EXPECT_EQ(&user, made->GetService()->GetProvider());
    EXPECT_EQ("M", U8(made->GetId()));
    // The original goes first; the module stays for the service made from it.
    EXPECT_EQ(0, source.FreeFrameService(u"TESTSVC", u"db"));
    // The one reference left is that of made. Without it the code behind the service would be
    // unloaded and Probe below would call into nothing.
    EXPECT_EQ(1, xeport::ModuleRefCount(h));
    EXPECT_EQ(1000, Probe(made));
    EXPECT_EQ(0, user.FreeDynamicService());
    EXPECT_EQ(0, xeport::ModuleRefCount(h));
    EXPECT_EQ(2, XeJournal().free1);

    // Nothing to make it from.
    EXPECT_EQ(XE_FRAME_ERR_CREATE_SVC,
              user.CreateFrameService(&source, u"M", u"TESTSVC", u"db", made, 0));
    // source no longer holds db, so the lookup fails first and the creation after it. The last
    // report is read, as this failure is the latest.
    EXPECT_EQ((std::vector<int>{XE_FRAME_ERR_ACCESS_SVC, XE_FRAME_ERR_CREATE_SVC}),
              user.reports.back());
    EXPECT_EQ(0, user.GetServiceList().Count());
}

TEST_F(ServiceTest, TheStringFormOfCreateSvc2LeavesNameAndTypeEmpty) {
    Xe_Provider p(nullptr, nullptr);
    Xe_SvcWrapper w;
    ASSERT_EQ(0, w.CreateSvc2(&p, Xe_WString(bin.c_str()), Xe_WString(u"XeTestPlug330U"),
                              Xe_WString(u"i"), Xe_WString(u"TESTSVC"), Xe_WString(), 1000,
                              Xe_WString(u"nm"), 1));
    // The wrapper has the name nm while the service itself has none: this overload does not pass
    // name and type on to the service.
    EXPECT_TRUE(w.GetService()->GetName().IsEmpty());
    EXPECT_TRUE(w.GetService()->GetType().IsEmpty());
    EXPECT_EQ("nm", U8(w.GetName()));
    EXPECT_EQ(0, w.FreeService());
    EXPECT_EQ(0, w.IsInited());
    EXPECT_EQ(nullptr, w.GetProvider());
    // The freed wrapper can be used again. This module goes with 1000, so asking for 10000 is
    // refused, and this form gives the version code itself and not a general wrapper error.
    EXPECT_EQ(XE_FRAME_ERR_VERSION, w.CreateSvc2(&p, bin.c_str(), u"XeTestPlug330U", u"i",
                                                 u"TESTSVC", nullptr, 10000, u"nm", 1));
}

} // namespace
