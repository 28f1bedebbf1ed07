// URL groups: "prefix::path" names resolved through groups read from the start
// document, and the joining and splitting of locations underneath.
#include <gtest/gtest.h>

#include "wstring_print.h"
#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// These tests pin down how names become locations. The first ones call the free functions that
// join and split paths and the one that splits "prefix::path". The GroupTest cases read a group
// from XML, or build one by hand, and resolve names with MakeURL: the prefix selects a script
// sub-group and the rest of the name is joined to its base. The others check what groups take from
// their attributes, how lists find a group, and how resource sub-groups share image lists.
TEST(AppendPath, JoinsBaseAndName) {
    struct Case {
        const WCHAR* base;
        const WCHAR* name;
        const WCHAR* scheme;
        const WCHAR* location;
    } cases[] = {
        {u"x://h/app", u"form/a.xml", u"x", u"h/app/form/a.xml"},
        {u"x://h/app", u"x://g/b.xml", u"x", u"g/b.xml"},
        {u"x://h/app", u"?id=3", u"x", u"h/app?id=3"},
        {u"x://h/app", u"/a.xml", u"x", u"h/app/a.xml"},
        {u"x://h/app/", u"/a.xml", u"x", u"h/app//a.xml"},
        {u"x://h/app_", u"a.xml", u"x", u"h/app_a.xml"},
        {u"x://h/app", u"", u"x", u"h/app"},
        {u"", u"a.xml", u"keep", u""},
        // local folders: native paths, "\" read as a separator
        {u"/apps", u"sub/a.xml", u"file", u"/apps/sub/a.xml"},
        {u"/apps", u"\\x.xml", u"file", u"/x.xml"},
        {u"/apps/", u"sub\\a.xml", u"file", u"/apps/sub/a.xml"},
        {u"apps\\forms", u"a.xml", u"file", u"apps/forms/a.xml"},
        {u"file://h/d", u"a\\b.xml", u"file", u"h/d/a/b.xml"},
    };
    for (const Case& c : cases) {
        // The starting values show what is written: an empty base leaves the scheme at "keep" but
        // empties the location.
        Xe_WString scheme(u"keep"), location(u"old");
        EXPECT_EQ(0, Xe_AppendPath(scheme, location, c.base, c.name));
        EXPECT_EQ(Xe_WString(c.scheme), scheme) << Xe_WString(c.base).GetLength();
        EXPECT_EQ(Xe_WString(c.location), location) << Xe_WString(c.name).GetLength();
    }
}

TEST(SeperatePath, SplitsAtTheLastSeparator) {
    // The last of "/", "\", "?", "=" and "&" splits the text and stays with the folder: "a?x=1"
    // gives "a?x=" and "1". The kind is 2 for a location with a scheme and 1 otherwise.
    struct Case {
        const WCHAR* path;
        int result, kind;
        const WCHAR* folder;
        const WCHAR* file;
    } cases[] = {
        {u"x://h/a/b.xml", 1, 2, u"x://h/a/", u"b.xml"},
        {u"a?x=1", 1, 1, u"a?x=", u"1"},
        {u"abc", 0, 1, u"F", u"f"},
        {u"/abc", 1, 1, u"/", u"abc"},
        {u"d\\e.xml", 1, 1, u"d\\", u"e.xml"},
        {u"a&b", 1, 1, u"a&", u"b"},
    };
    for (const Case& c : cases) {
        // With no separator the result is 0 and both strings keep these values, as the "abc" row
        // shows. The kind is set even then.
        Xe_WString folder(u"F"), file(u"f");
        int kind = 0;
        EXPECT_EQ(c.result, Xe_SeperatePath(c.path, folder, file, &kind));
        EXPECT_EQ(c.kind, kind);
        EXPECT_EQ(Xe_WString(c.folder), folder);
        EXPECT_EQ(Xe_WString(c.file), file);
    }
}

TEST(AppGroup, NamesSplitAtTheFirstPrefixSeparator) {
    // The prefix starts filled, so the first check proves that a name beginning with "::" clears
    // it.
    Xe_WString prefix(u"p"), path;
    EXPECT_EQ(0, Xe_AppGroup::SeperateAppGroupID(u"::a", prefix, path));
    EXPECT_EQ(Xe_WString(), prefix);
    EXPECT_EQ(Xe_WString(u"::a"), path);
    EXPECT_EQ(1, Xe_AppGroup::SeperateAppGroupID(u"svc::x::y", prefix, path));
    EXPECT_EQ(Xe_WString(u"svc"), prefix);
    EXPECT_EQ(Xe_WString(u"x::y"), path);
    EXPECT_EQ(0, Xe_AppGroup::SeperateAppGroupID(u"plain", prefix, path));
    EXPECT_EQ(Xe_WString(u"plain"), path);
}

// A form whose "expr:" texts compute to a fixed base.
class ExprForm : public Xe_Form {
public:
    // The expression itself is ignored; each text that begins with "expr:" gives the same base,
    // and other texts come back unchanged.
    Xe_WString GetPropValue(const Xe_WString& text) override {
        if (text.Find(u"expr:") == 0) return Xe_WString(u"x://computed/");
        return text;
    }
};

class GroupTest : public testing::Test {
protected:
    Xe_AppGroup* Read(const WCHAR* xml) {
        m_dom.LoadXML(Xe_WString(xml));
        const Xe_DOMElement* e = m_dom.GetItem(u"AppGroup", 0);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing element is
        // only recorded. SetAppGroup then gets null and answers 0, which fails the check below.
        EXPECT_NE(nullptr, e);
        m_group.Init(nullptr);
        EXPECT_EQ(1, m_group.SetAppGroup(0, 0, e, u"agent", 0, 60, 5));
        return &m_group;
    }
    Xe_WString Url(const WCHAR* name, XeFileType type = XE_FILETYPE_DOCUMENT,
                   Xe_Container* container = nullptr) {
        Xe_WString url(u"old");
        m_group.MakeURL(url, name, type, container);
        return url;
    }
    Xe_XmlDOM m_dom;
    Xe_AppGroup m_group;
};

TEST_F(GroupTest, OneScriptChildServesEveryPrefix) {
    Read(u"<AppGroup Prefix='app' CacheLevel='static' Ext='xml'>"
         u"<Script Url='x://h/app' ScriptUrl='x://h/js'/></AppGroup>");
    EXPECT_EQ(Xe_WString(u"x://h/app/form/a.xml"), Url(u"app::form/a.xml"));
    // A single script child is used without comparing prefixes, so "other" resolves like "app".
    EXPECT_EQ(Xe_WString(u"x://h/app/a.xml"), Url(u"other::a.xml"));
    // "::" at the start is no prefix: the whole name is the path.
    EXPECT_EQ(Xe_WString(u"x://h/app/:a.xml"), Url(u"::a.xml"));
    // For script files the child's ScriptUrl is the base instead of its Url.
    EXPECT_EQ(Xe_WString(u"x://h/js/s.js"), Url(u"app::s.js", XE_FILETYPE_SCRIPT));
    Xe_AppGroup* child = m_group.m_scriptGroups.GetItem(0);
    ASSERT_NE(nullptr, child);
    // The child has no Prefix, CacheLevel or Ext of its own and takes all three from the group.
    EXPECT_EQ(Xe_WString(u"app"), child->m_strPrefix); // the group's prefix
    EXPECT_EQ(XE_CACHELEVEL_STATIC, child->m_nCacheLevel);
    EXPECT_EQ(Xe_WString(u"xml"), child->m_strExt);
    XeFileType doc = XE_FILETYPE_DOCUMENT;
    EXPECT_EQ(Xe_WString(u"xml"), m_group.GetExt(u"app::a", doc));
    // Here the prefix does have to match, unlike in MakeURL: "zz" gets the default "log", as does
    // a name that is a full URL.
    EXPECT_EQ(Xe_WString(u"log"), m_group.GetExt(u"zz::a", doc));
    EXPECT_EQ(Xe_WString(u"log"), m_group.GetExt(u"x://h/a", doc));
    // No resources: no image list, and nothing to wait for.
    EXPECT_EQ(nullptr, m_group.GetImageList(u"agent"));
    EXPECT_EQ(1, m_group.IsLoadCompletedImage(u"agent"));
}

TEST_F(GroupTest, WithTwoChildrenPrefixesMustMatch) {
    Read(u"<AppGroup Prefix='app'><Script Prefix='a' Url='x://a'/>"
         u"<Script Prefix='b' Url='x://b' CacheLevel='bogus'/><Menu Url='x://m'/></AppGroup>");
    EXPECT_EQ(2, m_group.m_scriptGroups.Count());
    // Prefixes are compared without regard to case, so "B" finds "b".
    EXPECT_EQ(Xe_WString(u"x://b/f.xml"), Url(u"B::f.xml"));
    EXPECT_EQ(Xe_WString(u"f.xml"), Url(u"c::f.xml")); // no base: the path alone
    // An unknown cache level falls back to session.
    EXPECT_EQ(XE_CACHELEVEL_SESSION, m_group.m_scriptGroups.GetItem(1)->m_nCacheLevel);
}

TEST_F(GroupTest, BasesJoinTheirPaths) {
    struct Case {
        const WCHAR* base;
        const WCHAR* name;
        const WCHAR* url;
    } cases[] = {
        {u"x://h/app", u"p::form/main.xml", u"x://h/app/form/main.xml"},
        {u"x://h/app/", u"p::form/main.xml", u"x://h/app/form/main.xml"},
        {u"x://h/app", u"p::/main.xml", u"x://h/app/main.xml"},
        {u"x://h/get?name=", u"p::/main.xml", u"x://h/get?name=/main.xml"},
        {u"x://h/get?", u"p::main.xml", u"x://h/get?main.xml"},
        {u"", u"p::main.xml", u"main.xml"},
        {u"x://h/app", u"y://full/a.xml", u"y://full/a.xml"},
        {u"x://h/app", u"://odd", u"x://h/app///odd"},
        {u"/srv/app", u"p::form/a.xml", u"/srv/app/form/a.xml"},
        {u"/srv/app", u"p::\\a.xml", u"/a.xml"},
    };
    for (const Case& c : cases) {
        m_group.m_scriptGroups.Clear();
        Xe_AppGroup* g = new Xe_AppGroup;
        g->m_strURL = c.base;
        m_group.m_scriptGroups.Add(g);
        EXPECT_EQ(Xe_WString(c.url), Url(c.name)) << Xe_WString(c.base).GetLength();
    }
}

TEST_F(GroupTest, AnExpressionBaseIsComputedFirst) {
    Read(u"<AppGroup Prefix='app'><Script Url='expr:Base()'/></AppGroup>");
    ExprForm form;
    // The container computes the base before the path is joined. The result already ends in "/",
    // so no other is added.
    EXPECT_EQ(Xe_WString(u"x://computed/a.xml"), Url(u"app::a.xml", XE_FILETYPE_DOCUMENT, &form));
    EXPECT_EQ(Xe_WString(u"x://computed/"), m_group.m_scriptGroups.GetItem(0)->GetURL(&form));
}

// An extension of up to 16 letters and digits is taken. An empty one, a longer one or one with any
// other character becomes "log". The same rule holds for the Ext attribute and for the argument of
// SetResGroup.
TEST_F(GroupTest, CacheExtensionsAreOnlyLettersAndDigits) {
    struct Case {
        const WCHAR* ext;
        const WCHAR* taken;
    } cases[] = {
        {u"xml", u"xml"},
        {u"", u"log"},
        {u"../x", u"log"},
        {u"a/b", u"log"},
        {u"a.b", u"log"},
        {u"abcdefghijklmnop", u"abcdefghijklmnop"},
        {u"abcdefghijklmnopq", u"log"},
    };
    for (const Case& c : cases) {
        Xe_XmlDOM dom;
        Xe_WString xml(u"<DataGroup Ext='");
        xml += c.ext;
        xml += u"'/>";
        dom.LoadXML(xml);
        Xe_AppGroup g;
        ASSERT_EQ(1, g.SetDataGroup(0, 0, dom.GetItem(u"DataGroup", 0), 7, 30, 2));
        EXPECT_EQ(Xe_WString(c.taken), g.m_strExt);
        EXPECT_EQ(1, g.SetResGroup(u"", u"1", u"x://r", 2, c.ext));
        EXPECT_EQ(Xe_WString(c.taken), g.m_strExt);
        // The empty prefix passed to SetResGroup is replaced by "none".
        EXPECT_EQ(Xe_WString(u"none"), g.m_strPrefix);
    }
}

TEST_F(GroupTest, DataGroupsReadKeepAlive) {
    // "True" gives 1 and "False" gives the fourth argument of SetDataGroup, 7 here. A missing or
    // unknown value gives 0.
    struct Case {
        const WCHAR* attr;
        int keepAlive;
    } cases[] = {
        {u"", 0}, {u"KeepAlive='True'", 1}, {u"KeepAlive='False'", 7}, {u"KeepAlive='maybe'", 0}};
    for (const Case& c : cases) {
        Xe_XmlDOM dom;
        Xe_WString xml(u"<DataGroup Prefix='d' Url='x://d' TrMethod='update' StreamVer='5000' ");
        xml += c.attr;
        xml += u"/>";
        dom.LoadXML(xml);
        Xe_AppGroup g;
        ASSERT_EQ(1, g.SetDataGroup(0, 0, dom.GetItem(u"DataGroup", 0), 7, 30, 2));
        EXPECT_EQ(c.keepAlive, g.m_bKeepAlive);
        // The element names neither a keep-alive time nor a socket count, so both come from the
        // arguments.
        EXPECT_EQ(30, g.m_nKeepAliveTime);
        EXPECT_EQ(2, g.m_nSocketCount);
        EXPECT_EQ(2, g.m_nTrMethod);
        EXPECT_EQ(5000u, g.m_nStreamVer);
        EXPECT_EQ(Xe_WString(u"x://d"), g.m_strURL);
    }
    Xe_AppGroup g;
    // Each reader answers 0 for a missing element instead of failing.
    EXPECT_EQ(0, g.SetDataGroup(0, 0, nullptr, 0, 0, 0));
    EXPECT_EQ(0, g.SetAppGroup(0, 0, nullptr, u"", 0, 0, 0));
    EXPECT_EQ(0, g.SetResGroup(nullptr));
}

TEST_F(GroupTest, ListsFindGroupsByPrefix) {
    Xe_AppGroupList list;
    Xe_AppGroup* none = new Xe_AppGroup;
    Xe_AppGroup* app = new Xe_AppGroup;
    app->m_strPrefix = u"App";
    list.Add(none);
    list.Add(app);
    EXPECT_EQ(app, list.GetGroupFromPrefix(u"app"));
    // An empty prefix finds the group that has none, whereas GetItem with an empty string finds
    // nothing.
    EXPECT_EQ(none, list.GetGroupFromPrefix(u""));
    EXPECT_EQ(nullptr, list.GetItem(Xe_WString()));
    // A name without "::" belongs to the group without a prefix. An unknown prefix does not fall
    // back to it.
    EXPECT_EQ(none, list.GetGroupFromID(u"form.xml"));
    EXPECT_EQ(app, list.GetGroupFromID(u"APP::form.xml"));
    EXPECT_EQ(nullptr, list.GetGroupFromID(u"x::form.xml"));
}

TEST_F(GroupTest, ResourceChildrenShareOneImageListPerDevice) {
    Read(u"<AppGroup Prefix='app'><Resource Url='x://r1'/><Resource Url='x://r2'/>"
         u"</AppGroup>");
    ASSERT_EQ(2, m_group.m_resourceGroups.Count());
    // Lists are counted by device, not by resource: both sub-groups fill the one made for "agent".
    EXPECT_EQ(1, m_group.m_imageLists.Count());
    Xe_ImageItemList* list = m_group.GetImageList(u"AGENT");
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(0, m_group.IsLoadCompletedImage(u"agent"));
    // The walk hands out each resource sub-group once, then stops.
    Xe_AppGroup* from = nullptr;
    // The walk keeps its place in "from": null starts it, and each call moves it to the sub-group
    // just handed out.
    EXPECT_EQ(list, m_group.GetNotLoadImageList(from, u"agent"));
    EXPECT_EQ(m_group.m_resourceGroups.GetItem(0), from);
    EXPECT_EQ(list, m_group.GetNotLoadImageList(from, u"agent"));
    EXPECT_EQ(m_group.m_resourceGroups.GetItem(1), from);
    EXPECT_EQ(nullptr, m_group.GetNotLoadImageList(from, u"agent"));
    m_group.AddImageList(u"other");
    EXPECT_EQ(2, m_group.m_imageLists.Count());
    // After the null that ended the walk, the same variable begins a new one. The list added for
    // the other device does not change which list "agent" gets.
    EXPECT_EQ(list, m_group.GetNotLoadImageList(from, u"agent"));
    // Completion is judged for each device, so "agent" is done although nothing marked the list of
    // "other".
    list->m_bCompleted = 1;
    EXPECT_EQ(1, m_group.IsLoadCompletedImage(u"agent"));
}

} // namespace
