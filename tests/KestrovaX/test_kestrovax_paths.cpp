// The form control's path macros over the base folders of its Key, and its
// resource file.
#include <xeport/utf.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "hosts/KestrovaX/KestrovaXIds.h"
#include "hosts/KestrovaX/KestrovaXPaths.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "XePlatformLib/Xe_Registry.h"
#include "xeport/registry.h"

namespace {

// A null text is read as empty, so comparisons never build a string from a null pointer.
std::u16string Text(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? p : u"";
}

// ResolvePathMacro rewrites its argument in place, so it gets a copy and the result is read from
// that.
std::u16string Resolved(const Xe_KestrovaPaths& paths, const char16_t* path) {
    Xe_WString p(path);
    paths.ResolvePathMacro(p);
    return Text(p);
}

// A failing ASSERT leaves only this helper. The test that called it goes on, already marked as
// failed.
void SetText(const std::u16string& key, const WCHAR* name, const char16_t* value) {
    CRegistry k;
    ASSERT_TRUE(k.CreateKey(CRegistry::currentUser, key.c_str()));
    ASSERT_TRUE(k.SetValue(name, value));
}

// Deletes the whole settings tree after each test, so no value written for one key is still there
// for the next test. XDG_DATA_HOME has to be set in the environment.
struct Paths : testing::Test {
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, KESTROVA_SETTINGS_KEY);
    }
    const std::u16string data = xeport::Utf8ToUtf16(std::getenv("XDG_DATA_HOME"));
};

} // namespace

TEST_F(Paths, BeforeTheBaseFoldersOnlyTheUserFolderResolves) {
    Xe_KestrovaPaths paths;
    // The component folder is still empty, so the macro vanishes together with the backslash
    // behind it.
    EXPECT_EQ(Resolved(paths, u"%COMPONENT%\\f.ico"), u"f.ico");
    EXPECT_EQ(Resolved(paths, u"%USERAPP%/a/b.ico"), std::u16string(Xe_GetUserApp()) + u"a/b.ico");
}

TEST_F(Paths, TheBaseFoldersFollowTheKeyThenTheSharedSettings) {
    SetText(std::u16string(KESTROVA_SETTINGS_KEY) + u"Settings", u"ComponentPath", u"/shared/comp/");
    Xe_KestrovaPaths paths;
    paths.InitBaseFolders(u"abc");
    EXPECT_EQ(Text(paths.m_strKeyCopy), u"abc");
    // Case and the blanks inside the percent signs do not matter. The backslash is dropped because
    // the folder already ends in a slash.
    EXPECT_EQ(Resolved(paths, u"% component %\\x"), u"/shared/comp/x");
    EXPECT_EQ(Resolved(paths, u"/abs/x"), u"/abs/x");
    // An unknown macro is removed and the rest lands in the data folder. Without a closing percent
    // sign, as in the next line, the text is kept whole and treated as a relative path.
    EXPECT_EQ(Resolved(paths, u"%FOO%a"), data + u"/Pellmora/a");
    EXPECT_EQ(Resolved(paths, u"%abc"), data + u"/Pellmora/%abc");
    EXPECT_TRUE(std::filesystem::is_directory(xeport::Utf16ToUtf8(data + u"/Pellmora")));

    // The Key's own settings win over the shared value, which is still there. InitBaseFolders is
    // called again to take them up.
    SetText(std::u16string(KESTROVA_SETTINGS_KEY) + u"abc\\Settings", u"ComponentPath", u"/key/comp/");
    paths.InitBaseFolders(u"abc");
    EXPECT_EQ(Resolved(paths, u"%COMPONENT%x"), u"/key/comp/x");
}

TEST_F(Paths, RegistryTextsAreReadBelowTheSettingsKey) {
    SetText(std::u16string(KESTROVA_SETTINGS_KEY) + u"abc", u"Resource", u"res/app.xml");
    Xe_WString text = u"old";
    EXPECT_EQ(Xe_KestrovaPaths::ReadRegistryString(HKEY_CURRENT_USER, u"abc", u"Resource", text), 1);
    EXPECT_EQ(Text(text), u"res/app.xml");
    EXPECT_EQ(Xe_KestrovaPaths::ReadRegistryString(HKEY_CURRENT_USER, u"abc", u"Missing", text), 0);
    EXPECT_EQ(Text(text), u"");
    // Filled again so that the clearing is visible: a failed read answers 0 and empties the text,
    // whether the value or the whole key is missing.
    text = u"old";
    EXPECT_EQ(Xe_KestrovaPaths::ReadRegistryString(HKEY_CURRENT_USER, u"nokey", u"Resource", text), 0);
    EXPECT_EQ(Text(text), u"");
}

TEST_F(Paths, TheResourceFileNamesBothIcons) {
    SetText(std::u16string(KESTROVA_SETTINGS_KEY) + u"Settings", u"ComponentPath", u"/comp/");
    Xe_KestrovaPaths paths;
    paths.m_strResourcePath = xeport::Utf8ToUtf16(XE_FIXTURES "/kestrovax/resource.xml").c_str();
    // No InitBaseFolders comes before this, yet the main icon lies in the component folder, so
    // loading has to set the base folders up itself.
    paths.LoadResourceXml(u"abc");
    EXPECT_EQ(Text(paths.m_strMainIconPath), u"/comp/icons/main.ico");
    EXPECT_EQ(Text(paths.m_strSubIconPath), std::u16string(Xe_GetUserApp()) + u"icons/sub.ico");

    // Nothing without ".xml" in the path, nor for a file that is not there.
    Xe_KestrovaPaths other;
    // This path contains ".xml" but no such file exists, while the later one exists but lacks
    // ".xml". Each case fails just one of the two conditions.
    other.m_strResourcePath = xeport::Utf8ToUtf16(XE_FIXTURES "/kestrovax/resource.xml.missing").c_str();
    other.LoadResourceXml(u"abc");
    EXPECT_TRUE(other.m_strMainIconPath.IsEmpty());
    other.m_strResourcePath = xeport::Utf8ToUtf16(XE_FIXTURES "/kestrovax").c_str();
    other.LoadResourceXml(u"abc");
    EXPECT_TRUE(other.m_strMainIconPath.IsEmpty());
    // After both refusals not even the base folders have been filled in.
    EXPECT_TRUE(other.m_bases.strMaker.IsEmpty());
}
