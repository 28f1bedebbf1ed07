// Pending downloads of a form: when a document arrives the loader hands it over and
// tells its container; the list collects finished loaders.
#include <gtest/gtest.h>

#include "wstring_print.h"
#include "XePlatformLib/Xe_CommBase.h"
#include <string>
#include <vector>

#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_ScriptLoader.h"

namespace {

// Drives script loaders by hand, without any download: a case binds a loader to a form with Init,
// passes an Xe_CommParam to SetStream, then reads what the loader, its executor and the form
// recorded. The form and the executor only count their calls, so a case can tell who heard of a
// finished download and who did not. The list cases set m_bDone themselves and check which loaders
// survive gc, Delete and Clear.
class WatchedForm : public Xe_Form {
public:
    WatchedForm() { Xe_Object::RegisterContainer(this); }
    // Writes the state directly, so a case can put the form in any load state without loading a
    // document.
    void SetState(XE_CONTAINERSTATUS s) { m_nLoadState = s; }
    void SetEmbedded(int embedded) { m_bEmbedded = embedded; }
    // Does not call the base class, so an error that also reaches the platform global did not get
    // there through this override.
    void FireOnError(const Xe_WString& source, Xe_Result&) override {
        ++errors;
        lastSource = source;
    }
    // Counts without calling the base class, so the climb to the parents tested below cannot come
    // from this override.
    LONG OnDownLoadCompleted() override {
        ++completed;
        return 0;
    }
    int errors = 0, completed = 0;
    Xe_WString lastSource;
};

// Returns 0 for every script and never looks at the job; with it a loader ends up done, while the
// loader without an executor does not.
class Executor : public Xe_ScriptLoaderExecutor {
public:
    LONG OnLoadScript(Xe_CommParam*) override {
        ++calls;
        return 0;
    }
    int calls = 0;
};

TEST(ScriptLoader, WithoutAnExecutorTheLoaderIsNeverDone) {
    WatchedForm form;
    Xe_ScriptLoaderList list;
    auto* loader = new Xe_ScriptLoader(nullptr);
    loader->Init(&form, u"app::inc.js", u"script");
    list.Add(loader);
    EXPECT_EQ(Xe_WString(u"script"), loader->m_strName);
    Xe_CommParam job;
    loader->SetStream(&job);
    EXPECT_EQ(0, loader->m_bDone);
    EXPECT_EQ(0, list.IsDownLoadCompleted());
    // The form is told although the loader is not done: the news of an arrived document does not
    // depend on the executor.
    EXPECT_EQ(1, form.completed);
    // Find compares URLs without regard to case and returns the index, here 0, or -1 when nothing
    // matches.
    EXPECT_EQ(0, list.Find(u"APP::INC.JS"));
    EXPECT_EQ(-1, list.Find(u"app::other.js"));
}

TEST(ScriptLoader, AFailedDownloadMarksTheContainerUnlessItHasStarted) {
    struct Case {
        XE_CONTAINERSTATUS before, after;
    } cases[] = {{XE_CONTAINER_STARTED, XE_CONTAINER_STARTED},
                 {XE_CONTAINER_LOADINGDATA, XE_CONTAINER_LOADING},
                 {XE_CONTAINER_IDLE, XE_CONTAINER_LOADING}};
    for (const Case& c : cases) {
        WatchedForm form;
        form.SetState(c.before);
        Executor exec;
        Xe_ScriptLoader loader(&exec);
        loader.Init(&form, u"a", u"script");
        Xe_CommParam job;
        // The failure has to be in the job before SetStream. A form in LOADINGDATA or IDLE then
        // reads LOADING, while a STARTED one keeps its state.
        job.m_result = -5;
        loader.SetStream(&job);
        EXPECT_EQ(1, exec.calls); // the executor decides on a failed job itself
        EXPECT_EQ(1, loader.m_bDone);
        EXPECT_EQ((int)c.after, form.GetLoadState());
        EXPECT_EQ(1, form.completed);
    }
}

// The news of a finished download climbs from the form through the forms it is embedded
// in, up to and including the first one that is not embedded, whatever their load states.
TEST(ScriptLoader, ParentsAreToldUpToTheFirstThatIsNotEmbedded) {
    // The flag of the loader's own form plays no part: "ETET" and "TTTT" both give "1100", because
    // the second form is always told and, not being embedded, ends the climb. In "EETT" the second
    // is embedded, so the third hears of it too and stops it there: "1110".
    struct Case {
        const char* chain;         // the forms from the loader's outwards: E embedded, T not
        XE_CONTAINERSTATUS state;  // of every form
        const char* told;          // who heard of it, 1 or 0 each
    } cases[] = {
        {"EETT", XE_CONTAINER_STARTED, "1110"},
        {"EETT", XE_CONTAINER_LOADING, "1110"},
        {"EETT", XE_CONTAINER_LOADINGDATA, "1110"},
        {"ETET", XE_CONTAINER_STARTED, "1100"},
        {"TTTT", XE_CONTAINER_LOADING, "1100"},
        {"TEET", XE_CONTAINER_IDLE, "1111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chain) + " " + std::to_string((int)c.state));
        WatchedForm forms[4];
        for (int i = 0; i < 4; ++i) {
            forms[i].SetEmbedded(c.chain[i] == 'E');
            forms[i].SetState(c.state);
            if (i > 0) forms[i - 1].SetParent(&forms[i]);
        }
        Executor exec;
        Xe_ScriptLoader loader(&exec);
        loader.Init(&forms[0], u"a", u"script");
        Xe_CommParam job;
        loader.SetStream(&job);
        std::string told;
        // Joins the counts innermost form first; a form told twice would show as 2 and fail the
        // comparison.
        for (const WatchedForm& f : forms) told += std::to_string(f.completed);
        EXPECT_EQ(c.told, told);
    }
}

TEST(ScriptLoader, AContainerThatHasGoneIsNotTouched) {
    WatchedForm parent;
    Executor exec;
    Xe_ScriptLoader loader(&exec);
    {
        // The inner block destroys this form while the loader is still bound to it. Its parent
        // lives on, so a climb that still took place would show in the parent's count.
        WatchedForm gone;
        gone.SetParent(&parent);
        loader.Init(&gone, u"a", u"script");
    }
    Xe_CommParam job;
    job.m_result = -5;
    loader.SetStream(&job);
    EXPECT_EQ(1, exec.calls);
    EXPECT_EQ(0, parent.completed);
    EXPECT_EQ(0, parent.errors);
}

TEST(ScriptLoaderList, GcKeepsTheLoadersOfOtherLiveForms) {
    WatchedForm mine, other;
    Executor exec;
    Xe_ScriptLoaderList list;
    auto add = [&](Xe_Container* c, bool done) {
        auto* l = new Xe_ScriptLoader(&exec);
        l->Init(c, u"u", u"k");
        l->m_bDone = done;
        list.Add(l);
        return l;
    };
    Xe_ScriptLoader* keepOther = add(&other, true);
    Xe_ScriptLoader* keepPending = add(&mine, false);
    add(&mine, true);
    {
        WatchedForm gone;
        add(&gone, true);
    }
    // Two of the four loaders go: the finished one of this form and the one whose form was
    // destroyed. The finished loader of the other form and the unfinished one of this form stay,
    // in their old order.
    EXPECT_EQ(1, list.gc(&mine));
    ASSERT_EQ(2, list.Count());
    EXPECT_EQ(keepOther, list.GetItem(0));
    EXPECT_EQ(keepPending, list.GetItem(1));
    EXPECT_EQ(0, list.IsDownLoadCompleted());
    EXPECT_EQ(1, list.Delete(keepPending));
    EXPECT_EQ(0, list.Delete(keepPending));
    // Only the other form's loader is left and it is done; an empty list, below, counts as
    // completed as well.
    EXPECT_EQ(1, list.IsDownLoadCompleted());
    list.Clear();
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(1, list.IsDownLoadCompleted());
}

} // namespace

namespace {

// Source and code are pushed together, so the same index in both vectors belongs to one error.
class WatchedGlobal : public Xe_PlatformGlobal {
public:
    void FireOnError(const Xe_WString& source, Xe_Result& result) override {
        sources.push_back(source);
        codes.push_back(result.GetLastCode());
    }
    std::vector<Xe_WString> sources;
    std::vector<int> codes;
};

// A server's error answer in place of a script: the form and its platform global
// each raise it once, both as the loader's.
TEST(ScriptLoader, ServerErrorAnswerIsRaisedByTheFormAndItsPlatformGlobal) {
    WatchedGlobal global;
    WatchedForm form;
    form.SetPlatformGlobal(&global);
    Executor executor;
    Xe_ScriptLoader loader(&executor);
    loader.Init(&form, u"app::inc.js", u"script");
    Xe_CommParam job;
    const char answer[] = "<?xml version=\"1.0\"?><root><params>"
                          "<param id=\"ErrorCode\" type=\"INTEGER\">-5</param>"
                          "<param id=\"ErrorMsg\" type=\"STRING\">denied</param></params></root>";
    // The length leaves out the literal's terminating zero, which is no part of the document.
    job.m_answer.Set(reinterpret_cast<const BYTE*>(answer), (LONG)sizeof(answer) - 1);
    loader.SetStream(&job);
    // The job came without a failure; the loader reads the answer and stores its own code for a
    // server error, not the -5 from the text.
    EXPECT_EQ((int)0x83b03026, (int)job.m_result);
    EXPECT_EQ(1, form.errors);
    EXPECT_EQ(Xe_WString(u"ScriptLoader"), form.lastSource);
    ASSERT_EQ(1u, global.sources.size());
    EXPECT_EQ(Xe_WString(u"ScriptLoader"), global.sources[0]);
    EXPECT_EQ((int)0x83b03026, global.codes[0]);
    EXPECT_EQ(1, executor.calls);
}

} // namespace
