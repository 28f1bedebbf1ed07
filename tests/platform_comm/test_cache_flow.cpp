// The cache in real mode through whole jobs: session documents served from their file
// within one session and revalidated after a new serial, dynamic answers never refreshed in
// place, failures writing nothing, and documents fetched on the calling thread.
#include <filesystem>

#include "comm_fixture.h"

using commtest::CommFixture;

namespace {

// Starts every test with an empty cache folder and session serial 5, so a request count or a
// stored serial can come only from the test's own jobs.
class CacheFlow : public CommFixture {
protected:
    void SetUp() override {
        // The base class goes first, because the cache manager and its root are used right after
        // it.
        CommFixture::SetUp();
        std::filesystem::remove_all(std::filesystem::path(CacheRoot()));
        std::filesystem::create_directories(std::filesystem::path(CacheRoot()));
        cache->m_nSessionSerial = 5;
    }
    // GetScript only starts the job; the answer may be looked at after Drain. A failed ASSERT
    // leaves this helper but not the calling test.
    void Document(const char16_t* name = u"doc.xml") {
        ASSERT_EQ(0, (int)cache->GetScript(receiver.get(), name, nullptr, 0, 1, nullptr));
        ASSERT_TRUE(Drain());
    }
    void Query() {
        ASSERT_EQ(0, (int)Transaction(u"data::query", u"a=1"));
        ASSERT_TRUE(Drain());
    }
    // The serial and length of a cached copy; -1 when there is none.
    int CachedSerial(const char16_t* name, const char16_t* folder, const char16_t* ext,
                     const char16_t* argument, int data) {
        Xe_Buffer body;
        Xe_WString date, version;
        int level = 0;
        DWORD serial = 0;
        // Reads through the manager, so a copy with a failed check or an empty body also counts as
        // none. The flag after data is its opposite: documents pass 0 and 1, data requests 1 and
        // 0.
        if (cache->ReadCacheFile(name, u"utf-8", folder, ext, argument, body, date, data, !data,
                                 level, version, serial) <= 0)
            return -1;
        return (int)serial;
    }
    // The version that the adapter received with a request, which shows whether the stored one was
    // sent along for revalidation.
    std::string SeenVersion() {
        Xe_Variant v;
        Adapter()->GetProperty(u"SeenVersion", nullptr, v);
        return commtest::Utf8(v.ToString());
    }
};

TEST_F(CacheFlow, ASessionDocumentIsRequestedOncePerSessionAndRevalidatedAfter) {
    Script(u"kinds=0;answer=DOC;version=v1");
    Document();
    Document();
    // The copy's serial 5 equals the session's, so the second call is served from the file.
    EXPECT_EQ(1, Requests());
    EXPECT_EQ(Xe_WString(u"DOC"), receiver->answer);
    EXPECT_EQ(5, CachedSerial(u"doc.xml", u"", u"xml", u"", 0));

    // A new start: the copy is revalidated; an empty answer means unchanged.
    cache->m_nSessionSerial = 6;
    Script(u"kinds=0;answer=");
    Document();
    EXPECT_EQ(2, Requests());
    EXPECT_EQ("v1", SeenVersion());
    EXPECT_EQ(Xe_WString(u"DOC"), receiver->answer);
    // The unchanged answer moved the copy's serial from 5 to 6, and that is why the next call
    // needs no request.
    EXPECT_EQ(6, CachedSerial(u"doc.xml", u"", u"xml", u"", 0));
    Document();
    EXPECT_EQ(2, Requests());

    // Changed content replaces the copy.
    cache->m_nSessionSerial = 7;
    Script(u"kinds=0;answer=NEW");
    Document();
    EXPECT_EQ(Xe_WString(u"NEW"), receiver->answer);
    Document();
    // One request brought the new content; the second call already found it in the file with
    // serial 7.
    EXPECT_EQ(3, Requests());
    EXPECT_EQ(Xe_WString(u"NEW"), receiver->answer);
}

TEST_F(CacheFlow, DynamicAnswersAreAlwaysAskedForAndNeverRefreshedInPlace) {
    dataGroups.GetItem(0)->m_nCacheLevel = XE_CACHELEVEL_DYNAMIC;
    Script(u"kinds=0;answer=raw;version=e1;vars=Total=3");
    Query();
    EXPECT_EQ(5, CachedSerial(u"query", u"data", u"dat", u"a=1", 1));
    // This script sets no variables, so a Total in the answer can come only from the cached
    // stream.
    Script(u"kinds=0;answer=");
    Query();
    // Both calls ran in the same session, yet each asked the server: a matching serial does not
    // spare a dynamic answer its request.
    EXPECT_EQ(2, Requests());
    EXPECT_EQ("e1", SeenVersion());
    // The cached stream answered: its variables are back.
    bool total = false;
    for (auto& id : receiver->answerVarIds) total |= id == u"Total";
    EXPECT_TRUE(total);
    cache->m_nSessionSerial = 6;
    Query();
    EXPECT_EQ(3, Requests());
    // An unchanged answer would have moved a session copy to 6; the dynamic one keeps the serial
    // of its first write.
    EXPECT_EQ(5, CachedSerial(u"query", u"data", u"dat", u"a=1", 1));
}

TEST_F(CacheFlow, StaticAnswersNeedNoRequestAndFailuresWriteNothing) {
    dataGroups.GetItem(0)->m_nCacheLevel = XE_CACHELEVEL_STATIC;
    Script(u"kinds=0;fail=0");
    Query();
    // The failed job must leave no file, or a static level would go on serving it without asking
    // again.
    EXPECT_EQ(-1, CachedSerial(u"query", u"data", u"dat", u"a=1", 1));
    Script(u"kinds=0;answer=x");
    Query();
    Query();
    // The failed request and the first good one; the third query was answered from the file.
    EXPECT_EQ(2, Requests());
    // A new session makes no difference to a static copy, so the count stays at 2.
    cache->m_nSessionSerial = 9;
    Query();
    EXPECT_EQ(2, Requests());
}

TEST_F(CacheFlow, TheServersCacheVariableChangesTheLevelOfItsCopy) {
    dataGroups.GetItem(0)->m_nCacheLevel = XE_CACHELEVEL_SESSION;
    Script(u"kinds=0;answer=x;vars=ErrorCode=0 ErrorMsg=ok Cache=none");
    Query();
    // The server's "none" lowers the level to 0 before the answer is stored, which overrides the
    // group's session level.
    EXPECT_EQ(-1, CachedSerial(u"query", u"data", u"dat", u"a=1", 1));
    // "Cache" without "ErrorCode" is not read: the level stays.
    Script(u"kinds=0;answer=x;vars=Cache=none");
    Query();
    // The query before left no copy, so the one found here was written by this answer.
    EXPECT_EQ(5, CachedSerial(u"query", u"data", u"dat", u"a=1", 1));
}

TEST_F(CacheFlow, ADocumentFetchedOnTheCallingThread) {
    Script(u"kinds=0;answer=SYNC;version=v9");
    Xe_Buffer buffer;
    Xe_WString version, date;
    // Starts at 1 so that the 0 expected below must have been set by the call.
    DWORD serial = 1;
    const Xe_Result r = cache->GetSyncScript(form.get(), nullptr, u"lib.xml", nullptr, buffer,
                                             version, serial, date, 0, 1);
    EXPECT_EQ(0, (int)r);
    EXPECT_EQ(std::string("SYNC"), std::string((const char*)buffer, buffer.GetLength()));
    EXPECT_EQ(Xe_WString(u"v9"), version);
    EXPECT_EQ(0u, serial);
    // Nothing written, nothing left in the pool.
    EXPECT_EQ(-1, CachedSerial(u"lib.xml", u"", u"xml", u"", 0));
    // The job must be taken out of the pool before the call returns, as no Drain follows to
    // collect it.
    EXPECT_EQ(0, cache->m_jobs.Count());
    // An address that can't be served is reported through the return value, since no receiver is
    // involved.
    EXPECT_EQ((int)0x83b0303d,
              (int)cache->GetSyncScript(form.get(), nullptr, u"none://h/x", nullptr, buffer,
                                        version, serial, date, 0, 0));
}

TEST_F(CacheFlow, DocumentsOfAUrlGroupTakeItsFolderExtensionAndLevel) {
    Xe_AppGroup app;
    app.m_strPrefix = u"app";
    // The inner group is handed to the list of app and is not deleted here.
    auto* forms = new Xe_AppGroup;
    forms->m_strPrefix = u"forms";
    forms->m_strExt = u"frm";
    forms->m_nCacheLevel = XE_CACHELEVEL_STATIC;
    forms->SetURL(u"tst://host/forms/");
    forms->m_strScriptURL = u"tst://host/js/";
    app.m_scriptGroups.Add(forms);
    cache->SetAppGroup(&app);
    Xe_WString address, package, folder, ext, name;
    // Copies the fields while the job is at hand. Each delivery overwrites the one before.
    receiver->onDelivery = [&](Xe_CommParam* job) {
        address = job->m_strAddress;
        package = job->m_strPackageURL;
        folder = job->m_strCacheFolder;
        ext = job->m_strCacheExt;
        name = job->m_strRequestName;
    };
    Script(u"kinds=0;answer=F");
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(
            0, (int)cache->GetScript(receiver.get(), u"forms::main.xml", nullptr, 1, 0, nullptr));
        ASSERT_TRUE(Drain());
        EXPECT_EQ(Xe_WString(u"F"), receiver->answer);
    }
    // Static: the second came from its file.
    EXPECT_EQ(1, Requests());
    // The group's URL without its scheme, followed by the name after "::".
    EXPECT_EQ(Xe_WString(u"host/forms/main.xml"), address);
    EXPECT_EQ(Xe_WString(u"host/js/"), package);
    // The folder is the prefix of the document's own group, not that of the application group
    // around it.
    EXPECT_EQ(Xe_WString(u"forms"), folder);
    EXPECT_EQ(Xe_WString(u"frm"), ext);
    EXPECT_EQ(Xe_WString(u"main.xml"), name);
    // The group lives on this test's stack, so the manager must let go of it before the test
    // returns.
    cache->SetAppGroup(nullptr);
}

} // namespace
