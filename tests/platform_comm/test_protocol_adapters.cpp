// Protocol adapters: the default adapter from its module, the start document's Protocol
// elements (reconfiguring, adding, failing), module folders, initialisation results, the
// manager's lookups and environment, and the adapter base's properties.
#include <filesystem>

#include "XeClassLib/Xe_XmlDOM.h"
#include "comm_fixture.h"

using commtest::CommFixture;

namespace {

// Kept apart from XeBinDir() itself, so that registering this folder decides which copy of the
// default adapter's module is found.
std::u16string TestComponentDir() {
    return XeBinDir() + u"/testcomp";
}

// Starts every test without an adapter: WithTestAdapter() answers false, and tests that want the
// scripted "tst" adapter call MakeTestAdapter() themselves. The exact counts and positions checked
// below depend on this empty start.
class ProtocolAdapters : public CommFixture {
protected:
    bool WithTestAdapter() const override { return false; }
    void SetUp() override {
        // The default adapter module is found in the test component folder first.
        xeport::ComponentFoldersReset();
        // A failed ASSERT returns from SetUp at once, so the base fixture is not set up when the
        // folder cannot be added.
        ASSERT_TRUE(xeport::ComponentFolderAdd(TestComponentDir().c_str()));
        CommFixture::SetUp();
    }
    // The Protocol elements of a "Protocols" element.
    const Xe_DOMElemList* Elements(const char16_t* xml) {
        // The fixture owns the document because the returned list points into it. Each call
        // replaces the document, so a list from an earlier call must not be used afterwards.
        dom = std::make_unique<Xe_XmlDOM>();
        // Only EXPECT works here, since gtest's ASSERT macros need a function returning void. A
        // text that fails to load is reported and the function carries on.
        EXPECT_GT(dom->LoadXML(Xe_WString(xml)), 0);
        const Xe_DOMElement* root = dom->GetItem(0);
        return root ? root->GetChildList() : nullptr;
    }
    // Returns the calls the scripted adapter has noted, joined by commas in the order they came,
    // such as "Init,Attr". The adapter is not checked for null, so the id must already exist.
    std::string AdapterLog(const char16_t* id) {
        Xe_Variant v;
        Adapter(id)->GetProperty(u"Log", nullptr, v);
        return commtest::Utf8(v.ToString());
    }
    std::unique_ptr<Xe_XmlDOM> dom;
};

// Ids are matched without regard to case: "HTTP" finds the "http" adapter, so the four lookups
// meet only three adapters.
TEST_F(ProtocolAdapters, TheDefaultAdapterServesHttpFileAndHttps) {
    EXPECT_EQ(0, protocols->MakeDefaultAdaptor(global.get()));
    for (const char16_t* id : {u"http", u"file", u"https", u"HTTP"}) {
        EXPECT_NE(nullptr, dynamic_cast<Xe_ProtocolAdp*>(Adapter(id))) << commtest::Utf8(id);
    }
    // Each made once, newest first, each initialised; the module came from its folder.
    EXPECT_EQ(3, protocols->m_adapters.Count());
    // New adapters go to the front of the list, so the one made last stands at index 0.
    EXPECT_EQ(0, protocols->FindComponent(u"https"));
    // A lone "Init" shows that nothing has been reconfigured yet, as that would add "Attr".
    EXPECT_EQ("Init", AdapterLog(u"file"));
    // The module of the default adapter is the scripted one of the test component folder.
    Xe_Variant script;
    EXPECT_EQ(0, Adapter(u"http")->GetProperty(u"Script", nullptr, script));
    EXPECT_GE(GetPlatformGlobalMng()->FindLibItem(u"XeHttpAdp"), 0);
    // Asked again, every id exists already.
    EXPECT_EQ(0, protocols->MakeDefaultAdaptor(nullptr));
    // Existing ids are skipped rather than made twice, and the call still returns 0, even with a
    // null global.
    EXPECT_EQ(3, protocols->m_adapters.Count());
}

// The module decides the match, not the Name, which is "Other" here. Both spellings stand for the
// default module, so case and the trailing 330 do not matter, and the adapters are changed in
// place instead of being added.
TEST_F(ProtocolAdapters, AProtocolOfTheDefaultModuleReconfiguresTheDefaultAdapter) {
    ASSERT_EQ(0, protocols->MakeDefaultAdaptor(global.get()));
    // Has to be set before MakeAdapter, which hands the path to the file adapter while it
    // reconfigures it.
    cache->m_strScriptPath = u"/scripts";
    for (const char16_t* module : {u"XeHttpAdp", u"xehttpadp330"}) {
        const Xe_WString xml = Xe_WString(u"<Protocols><Protocol Id='http' Name='Other' Module='") +
                               module + u"' UseCache='false'/><Protocol Id='file' Module='" +
                               module + u"'/></Protocols>";
        EXPECT_EQ(0, protocols->MakeAdapter(Elements(xml)));
        EXPECT_EQ(3, protocols->m_adapters.Count());
    }
    // One "Attr" for each of the two passes; a second "Init" would mean the adapter had been made
    // anew.
    EXPECT_EQ("Init,Attr,Attr", AdapterLog(u"http"));
    Xe_Variant useCache;
    Adapter(u"http")->GetProperty(u"UseCache", nullptr, useCache);
    EXPECT_EQ(0, useCache.ToInteger());
    // The file adapter is given the script path.
    EXPECT_EQ("Init,Attr,scriptpath=/scripts,Attr,scriptpath=/scripts", AdapterLog(u"file"));
}

// Two adapters may share an id when a newly loaded module brings the second one. Lookups then find
// the newer, because it stands in front.
TEST_F(ProtocolAdapters, ANewModulesAdapterGoesInFrontOfTheDefault) {
    ASSERT_EQ(0, protocols->MakeDefaultAdaptor(global.get()));
    // The test module is not loaded: loading it makes a second "http" adapter.
    const char16_t* xml =
        u"<Protocols><Protocol Id='http' Name='XeTestAdp' Module='XeTestAdp'/></Protocols>";
    // First pass: the module is not served yet, so the list grows from 3 to 4 and the new "http"
    // takes index 0.
    EXPECT_EQ(0, protocols->MakeAdapter(Elements(xml)));
    EXPECT_EQ(0, protocols->FindComponent(u"http"));
    EXPECT_EQ(4, protocols->m_adapters.Count());
    // Its module served now, the same element reconfigures the newest.
    EXPECT_EQ(0, protocols->MakeAdapter(Elements(xml)));
    EXPECT_EQ(4, protocols->m_adapters.Count());
    // "Init" comes from the first call and "Attr" from the second, which proves that both reached
    // the same adapter.
    EXPECT_EQ("Init,Attr", AdapterLog(u"http"));
}

// Nothing is rolled back on failure: a1 stays, a2 fails for want of its module, and a3 is never
// tried although its module is a good one.
TEST_F(ProtocolAdapters, TheFirstFailingElementEndsTheList) {
    const char16_t* xml = u"<Protocols>"
                          u"<Protocol Id='a1' Name='XeTestAdp' Module='XeTestAdp'/>"
                          u"<Protocol Id='a2' Name='NoSuch' Module='XeNoSuchAdp'/>"
                          u"<Protocol Id='a3' Name='XeTestAdp' Module='XeTestAdp'/>"
                          u"</Protocols>";
    // The cast turns the unsigned literal into the negative int that MakeAdapter returns.
    EXPECT_EQ((int)0x83b03035, protocols->MakeAdapter(Elements(xml)));
    EXPECT_GE(protocols->FindComponent(u"a1"), 0);
    EXPECT_EQ(-1, protocols->FindComponent(u"a2"));
    EXPECT_EQ(-1, protocols->FindComponent(u"a3"));
    // A list without elements is an error with a code of its own, not a success with nothing to
    // do.
    EXPECT_EQ((int)0x83b03001, protocols->MakeAdapter(Elements(u"<Protocols/>")));
}

TEST_F(ProtocolAdapters, AProtocolPathOutsideTheComponentFoldersIsRefused) {
    // A module that exists only in a folder that is no component folder.
    const std::string outside = std::string(getenv("XDG_CACHE_HOME")) + "/outside";
    const std::u16string binDir = XeBinDir();
    // Cuts each UTF-16 unit to one char, which keeps the path intact only while it is ASCII.
    const std::string bin(binDir.begin(), binDir.end());
    std::filesystem::create_directories(outside);
    // A copy of a module that does load elsewhere, so the refusal below comes from the folder and
    // not from a broken file. Overwriting lets the test run again over an old copy.
    std::filesystem::copy_file(bin + "/XeTestAdpU.so", outside + "/XeOutsideAdpU.so",
                               std::filesystem::copy_options::overwrite_existing);
    const Xe_WString xml = Xe_WString(u"<Protocols><Protocol Id='x' Name='XeOutsideAdp' Path='") +
                           Xe_WString(outside.c_str(), -1, 65001) + u"/'/></Protocols>";
    // The same code as for a module that does not exist.
    EXPECT_EQ((int)0x83b03035, protocols->MakeAdapter(Elements(xml)));
    EXPECT_EQ(-1, protocols->FindComponent(u"x"));
    // The library must not even have been loaded; a missing adapter alone would not show that.
    EXPECT_EQ(-1L, GetPlatformGlobalMng()->FindLibItem(u"XeOutsideAdp"));
    EXPECT_NE(0,
              protocols->LoadProtocol(u"XeOutsideAdp", Elements(xml)->GetItem(0)->GetAttrList()));
}

// The sign of the result tells the outcomes apart. An initialisation result of 3 becomes
// 0x13b04003, positive, and the adapter is kept as with 0; a result of -1 becomes 0x83b0303c,
// negative as a LONG, and the adapter is dropped.
TEST_F(ProtocolAdapters, InitialisationResultsRejectOrWarn) {
    MakeTestAdapter();
    struct {
        const char16_t* initResult;
        LONG expected;
        int made;
    } cases[] = {{u"0", 0, 1}, {u"3", (LONG)0x13b04003, 1}, {u"-1", (LONG)0x83b0303c, 0}};
    int n = 0;
    for (auto& c : cases) {
        Xe_NamedStrList attributes;
        attributes.AddStr(u"InitResult", c.initResult, 0);
        // Each case needs a fresh id (i0, i1, i2), since an id already in use is refused.
        const Xe_WString id = Xe_WString(u"i") + Xe_WString::FromInteger(n++);
        // Attributes are applied at creation, before OnInitialize.
        EXPECT_EQ(c.expected, protocols->CreateProtocol(id, u"XeTestAdp", u"XeTestAdp", &attributes,
                                                        nullptr, -1, 0))
            << commtest::Utf8(c.initResult);
        EXPECT_EQ(c.made, protocols->FindComponent(id) >= 0 ? 1 : 0);
    }
}

// Unknown schemes, a null adapter and an index past the end are all answered with a null, a zero,
// a -1 or an error code, so callers can ask without checking first.
TEST_F(ProtocolAdapters, LookupsAndRequestObjectsByScheme) {
    MakeTestAdapter();
    // Clashes with the existing "tst", because ids that differ only in case count as the same.
    EXPECT_EQ((LONG)0x83b01016, protocols->CreateProtocol(u"TST", u"XeTestAdp", u"XeTestAdp",
                                                          nullptr, nullptr, -1, 0));
    EXPECT_EQ(0, protocols->FindProtocol(Adapter()));
    EXPECT_EQ(-1, protocols->FindProtocol(nullptr));
    EXPECT_EQ(nullptr, (*protocols)[7].GetComponent());
    EXPECT_EQ(nullptr, protocols->CreateProtocolObject(u"none"));
    EXPECT_EQ(0, protocols->DestroyProtocolObject(u"none", nullptr));
    Xe_ProtocolObject* object = protocols->CreateProtocolObject(u"TsT");
    ASSERT_NE(nullptr, object);
    // The object goes back through the scheme that made it, and before that adapter is destroyed
    // below. The result is 1 here against 0 for an unknown scheme.
    EXPECT_EQ(1, protocols->DestroyProtocolObject(u"tst", object));
    EXPECT_EQ((LONG)0x83b0101a, protocols->SetAttribute(u"none", u"T", nullptr, nullptr));
    EXPECT_EQ((LONG)0x83b01022, protocols->DestroyComponent(u"none"));
    EXPECT_EQ(0, protocols->DestroyComponent(u"tst"));
    EXPECT_EQ(0, protocols->m_adapters.Count());
}

// Init and AddEnv leave a name that already has an entry alone, while LoadEnvs and SetEnv put the
// new value in force.
TEST_F(ProtocolAdapters, TheEnvironmentKeepsTheFirstEntryOfAName) {
    Xe_NamedStrList env;
    env.AddStr(u"URL", u"http://updates/", 0);
    env.AddStr(u"Version", u"2000", 0);
    protocols->Init(1, 2, u"a", u"/mods/", &env, 5);
    // The fixture's Init came first.
    EXPECT_EQ(Xe_WString(u"1000"), protocols->GetEnv(u"Version"));
    EXPECT_EQ(Xe_WString(u""), protocols->GetEnv(u"URL"));
    EXPECT_EQ(6, protocols->m_environment.Count());
    // The same list that Init could not apply now counts: Version turns from 1000 to 2000, and
    // Path, which the list lacks, reads as empty.
    protocols->LoadEnvs(env);
    EXPECT_EQ(Xe_WString(u"2000"), protocols->GetEnv(u"Version"));
    EXPECT_EQ(Xe_WString(u""), protocols->GetEnv(u"Path"));
    protocols->SetEnv(u"Path", u"/p/");
    // Comes after SetEnv has filled Path, so "/p/" has to survive.
    protocols->AddEnv(u"Path", u"/q/");
    EXPECT_EQ(Xe_WString(u"/p/"), protocols->GetEnv(u"Path"));
}

TEST_F(ProtocolAdapters, BaseProperties) {
    MakeTestAdapter();
    // Switches count as on for "true" in any case and for "1"; other text such as "yes" is off.
    // The UseCache rows go 1, 0, 1, so a setter that did nothing would be noticed.
    struct {
        const char16_t* name;
        const char16_t* value;
        int expected;
    } cases[] = {{u"UseCache", u"TRUE", 1},       {u"UseCache", u"yes", 0}, {u"UseCache", u"1", 1},
                 {u"UseWaitCursor", u"False", 0}, {u"Sync", u"1", 1},       {u"Sync", u"0", 0}};
    for (auto& c : cases) {
        SetAdapter(c.name, Xe_Variant(Xe_WString(c.value)));
        Xe_Variant v;
        Adapter()->GetProperty(c.name, nullptr, v);
        EXPECT_EQ(c.expected, (int)v.ToInteger())
            << commtest::Utf8(c.name) << "=" << commtest::Utf8(c.value);
    }
    SetAdapter(u"CodePage", Xe_Variant(Xe_WString(u"utf-8")));
    Xe_Variant page;
    Adapter()->GetProperty(u"CodePage", nullptr, page);
    // The code page is given by name and kept as its number.
    EXPECT_EQ(65001u, static_cast<Xe_ProtocolAdp*>(Adapter())->m_nCodePage);
    auto* base = static_cast<Xe_ProtocolAdp*>(Adapter());
    Xe_Variant name;
    // Properties can also be reached by number: 99950 takes a value and gives it back, whereas
    // reading 99952 yields -2.
    EXPECT_EQ(0, base->SetProperty(Xe_Variant(Xe_WString(u"n")), 99950));
    EXPECT_EQ(0, base->GetProperty(name, 99950));
    EXPECT_EQ(Xe_WString(u"n"), name.ToString());
    EXPECT_EQ(-2, base->GetProperty(name, 99952));
}

} // namespace
