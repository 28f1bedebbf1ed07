// Font descriptions and their text form, the shared font cache, and styles with
// their defaults from the machine's code-page database.
#include <gtest/gtest.h>
#include <xeport/wingdi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "wstring_print.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_FontInfo.h"
#include "XePlatformLib/Xe_Registry.h"
#include "XePlatformLib/Xe_StyleInfo.h"
#include "XeClassLib/Xe_XmlDOM.h"

namespace {

// Checks how font text such as Arial,9,Bold is parsed, printed and compared, how a cache shares
// one handle between equal descriptions, and how styles fill their gaps and merge by id. Parse
// makes the descriptions for nearly all cases and hands out SetStr's return value and change flag
// on request. The cache cases read the finished font back through FontOf. The style cases run
// against a registry database of their own, which has no faces until WriteFaces is called.
Xe_FontInfo Parse(const WCHAR* text, int* ok = nullptr, int* changed = nullptr) {
    Xe_FontInfo f;
    int c = -1;
    const int r = f.SetStr(text, c);
    if (ok) *ok = r;
    if (changed) *changed = c;
    return f;
}

TEST(FontInfo, TextFormsParse) {
    struct Case {
        const WCHAR* text;
        const WCHAR* face;
        // A size the text leaves out is -1 and a missing face is Default. Quotes keep a comma
        // inside the face. An unknown word, like Other in the sixth row, is skipped and the parse
        // still returns 1.
        int size, bold, italic, underline, strike;
    } cases[] = {
        {u"Arial,9", u"Arial", 9, 0, 0, 0, 0},
        {u"Arial", u"Arial", -1, 0, 0, 0, 0},
        {u",12", u"Default", 12, 0, 0, 0, 0},
        {u"default,8", u"Default", 8, 0, 0, 0, 0},
        {u"  Times New Roman , 10 , bold ", u"Times New Roman", 10, 1, 0, 0, 0},
        {u"A,-13,Italic,UNDERLINE,strikeout,Other", u"A", -13, 0, 1, 1, 1},
        {u"\"Face, Inc\",11", u"Face, Inc", 11, 0, 0, 0, 0},
        {u"A,,Bold", u"A", -1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int ok = 0;
        Xe_FontInfo f = Parse(c.text, &ok);
        SCOPED_TRACE(std::u16string(c.text).size());
        EXPECT_EQ(1, ok);
        EXPECT_EQ(Xe_WString(c.face), f.m_strFace);
        EXPECT_EQ(c.size, f.m_nSize);
        EXPECT_EQ(c.bold, f.m_bBold);
        EXPECT_EQ(c.italic, f.m_bItalic);
        EXPECT_EQ(c.underline, f.m_bUnderline);
        EXPECT_EQ(c.strike, f.m_bStrikeOut);
    }
}

TEST(FontInfo, LongFacesAndEmptyTextAreRefusedAndChangeNothing) {
    Xe_FontInfo f = Parse(u"Arial,9");
    int changed = -1;
    EXPECT_EQ(0, f.SetStr(u"", changed));
    // The limit is 32 characters: 33 are refused here, and 32 are accepted below.
    EXPECT_EQ(0, f.SetStr(Xe_WString(u'x', 33) + u",9", changed));
    // The flag started at -1, so 0 shows that a refused call writes it too.
    EXPECT_EQ(0, changed);
    EXPECT_EQ(Xe_WString(u"Arial"), f.m_strFace);
    EXPECT_EQ(1, f.SetStr(Xe_WString(u'x', 32) + u",9", changed));
    EXPECT_EQ(32, f.m_strFace.GetLength());
}

TEST(FontInfo, PrintedAndParsedAgainIsUnchanged) {
    Xe_FontInfo unset;
    EXPECT_EQ(Xe_WString(u"Default,-1"), unset.GetStr());
    EXPECT_EQ(1, unset.IsDefault());
    EXPECT_EQ(0, unset.IsSetted());

    Xe_FontInfo f = Parse(u"Arial,10,Italic,Bold");
    // Style words are printed with Bold before Italic, whatever order they were given in.
    EXPECT_EQ(Xe_WString(u"Arial,10,Bold,Italic"), f.GetStr());
    int changed = 0;
    Xe_FontInfo plain = Parse(u"Arial,9");
    ASSERT_EQ(1, plain.SetStr(plain.GetStr(), changed));
    EXPECT_EQ(0, changed);
    // Faces are compared without regard to case, so ARIAL is no change from Arial.
    ASSERT_EQ(1, plain.SetStr(u"ARIAL,9", changed));
    EXPECT_EQ(0, changed);
    // A text that names a style always counts as a change.
    ASSERT_EQ(1, f.SetStr(f.GetStr(), changed));
    EXPECT_EQ(1, changed);
    EXPECT_EQ(1, f.IsSetted());
}

TEST(FontInfo, OrderAndFillingGaps) {
    EXPECT_EQ(0, Parse(u"arial,9").Compare(Parse(u"ARIAL,9")));
    // Sizes compare as numbers: 9 comes before 10, although as text "10" would sort first.
    EXPECT_LT(Parse(u"Arial,9").Compare(Parse(u"Arial,10")), 0);
    EXPECT_GT(Parse(u"Arial,9,Bold").Compare(Parse(u"Arial,9")), 0);
    EXPECT_LT(Parse(u"Arial,9").Compare(Parse(u"Courier,9")), 0);

    Xe_FontInfo f;
    f.m_bItalic = 1;
    Xe_FontInfo other = Parse(u"Arial,12,Bold");
    // Only gaps are filled: the unset face, size and bold come from other, while the italic set
    // here stays although other has none. The null call after it changes nothing.
    f.ChangeSettedValue(&other);
    f.ChangeSettedValue(nullptr);
    EXPECT_EQ(Xe_WString(u"Arial,12,Bold,Italic"), f.GetStr());
}

LOGFONTW FontOf(HFONT h) {
    LOGFONTW lf{};
    // GetObjectW returns the number of bytes stored, so a handle that is no longer a font fails
    // here.
    EXPECT_EQ((int)sizeof lf, GetObjectW(h, sizeof lf, &lf));
    return lf;
}

TEST(FontCache, HeightsFromSizes) {
    struct Case {
        const WCHAR* text;
        // Positive sizes are points and turn into negative pixel heights. The numbers fit 96 dots
        // per inch: 9 * 96 / 72 = 12, and 10 gives 13.3, which becomes 13. Negative sizes other
        // than the unset -1 pass through as pixels, and 0 stays 0.
        LONG height;
    } cases[] = {
        {u"Arial,-13", -13}, // a pixel height
        {u"Arial", -12},     // unset: nine points, not one pixel
        {u"Arial,9", -12},   {u"Arial,10", -13}, {u"Arial,0", 0},
    };
    Xe_FontItemList cache;
    for (const Case& c : cases) {
        HFONT h = cache.CreateFontW(Parse(c.text));
        ASSERT_NE(nullptr, h);
        LOGFONTW lf = FontOf(h);
        EXPECT_EQ(c.height, lf.lfHeight) << Parse(c.text).m_nSize;
        EXPECT_EQ(Xe_WString(u"Arial"), Xe_WString(lf.lfFaceName));
        // Each round releases its only reference, which is why the cache is empty after the loop.
        EXPECT_EQ(1, cache.DestroyFont(h));
    }
    EXPECT_EQ(0, cache.Count());

    HFONT h = cache.CreateFontW(Parse(u"Default,9,Bold,Underline"));
    LOGFONTW lf = FontOf(h);
    // Default is a placeholder and not a real face, so the font is made with an empty face name.
    EXPECT_EQ(0, lf.lfFaceName[0]);
    EXPECT_EQ(FW_BOLD, lf.lfWeight);
    EXPECT_EQ(1, lf.lfUnderline);
    EXPECT_EQ(0, lf.lfItalic);
    cache.DestroyFont(h);
}

TEST(FontCache, EqualDescriptionsShareOneHandle) {
    Xe_FontItemList cache;
    HFONT a = cache.CreateFontW(Parse(u"Arial,9"));
    // A second request for an equal description adds a reference to the existing item, so each of
    // the two creations needs its own DestroyFont.
    HFONT b = cache.CreateFontW(Parse(u"ARIAL,9"));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(1, cache.Count());
    ASSERT_NE(nullptr, cache.FindFontInfo(a));
    EXPECT_EQ(9, cache.FindFontInfo(a)->m_nSize);
    EXPECT_EQ(1, cache.DestroyFont(a));
    EXPECT_EQ(1, cache.Count());        // still held once
    EXPECT_EQ(-12, FontOf(a).lfHeight); // the font is still there
    EXPECT_EQ(1, cache.DestroyFont(b));
    EXPECT_EQ(0, cache.Count());
    EXPECT_EQ(nullptr, cache.FindFontInfo(a));
    // With both references gone the handle is unknown to the cache, and the answer is 0, as it is
    // for null.
    EXPECT_EQ(0, cache.DestroyFont(a));
    EXPECT_EQ(0, cache.DestroyFont(nullptr));
    // An index past the end gives a default description.
    EXPECT_EQ(Xe_WString(u"Default,-1"), cache[5].GetStr());
}

TEST(FontCache, AFaceOfThirtyTwoCharactersMakesNoFontAndLeavesNoItem) {
    Xe_FontItemList cache;
    // LOGFONTW has room for 32 characters including the terminator, so this face passes the parser
    // but does not fit into a font.
    Xe_FontInfo f = Parse((Xe_WString(u'x', 32) + u",9"));
    ASSERT_EQ(32, f.m_strFace.GetLength());
    EXPECT_EQ(nullptr, cache.CreateFontW(f));
    EXPECT_EQ(0, cache.Count());
    // The item refuses the face by itself, without the cache around it.
    Xe_FontItem item;
    item.Set(f);
    EXPECT_EQ(nullptr, item.CreateFontW());
}

// ---- styles

std::u16string Wide(const std::string& s) {
    // Widens byte by byte, which is right only for ASCII such as the digits passed here.
    return std::u16string(s.begin(), s.end());
}

// Points the machine store at a database of the case's own, and back afterwards, so
// that the faces one case writes reach no other case of the process.
class StyleTest : public testing::Test {
protected:
    void SetUp() override {
        const char* before = getenv("KESTROVA_MACHINE_REGISTRY");
        // Copied at once, since the setenv below may invalidate the text getenv points to.
        s_before = before ? before : "";
        s_path = std::string(getenv("XDG_CONFIG_HOME")) + "/style-machine.db";
        setenv("KESTROVA_MACHINE_REGISTRY", s_path.c_str(), 1);
        // Stores that are already open would still belong to the earlier path, so they are closed
        // after the variable changes.
        xeport::RegCloseStores();
    }
    void TearDown() override {
        xeport::RegCloseStores();
        // An empty earlier value is treated like a missing one, and the variable is removed.
        if (s_before.empty())
            unsetenv("KESTROVA_MACHINE_REGISTRY");
        else
            setenv("KESTROVA_MACHINE_REGISTRY", s_before.c_str(), 1);
        // SQLite can leave -wal and -shm files beside its database. Removing them as well lets the
        // next case start without any faces.
        for (const char* end : {"", "-wal", "-shm"}) std::remove((s_path + end).c_str());
    }
    static inline std::string s_before, s_path;
    static void WriteFaces(const WCHAR* proportional, const WCHAR* fixed) {
        HKEY root = nullptr;
        // The normal machine root refuses full access, so the faces are written through the root
        // meant for setup.
        ASSERT_EQ(ERROR_SUCCESS, xeport::RegOpenMachineRootForSetup(&root));
        // The last part of the key is the current code page, for example 1252 when XeGetLocaleCP
        // returns that.
        const std::u16string path = u"SOFTWARE\\Classes\\MIME\\Database\\Codepage\\" +
                                    Wide(std::to_string(XeGetLocaleCP()));
        CRegistry key;
        ASSERT_EQ(1, key.CreateKey(root, path.c_str(), KEY_ALL_ACCESS));
        ASSERT_EQ(1, key.SetValue(u"ProportionalFont", proportional));
        ASSERT_EQ(1, key.SetValue(u"FixedWidthFont", fixed));
        RegCloseKey(root);
    }
    // The element comes out of dom, so dom has to outlive every use of it. Callers pass a separate
    // dom for each element.
    static const Xe_DOMElement* Element(Xe_XmlDOM& dom, const WCHAR* xml) {
        dom.LoadXML(Xe_WString(xml));
        return dom.GetItem(u"Style", 0);
    }
};

TEST_F(StyleTest, AMissingCodePageKeyGivesTahoma) {
    Xe_StyleInfo s;
    // No faces were written, so both fonts fall back to Tahoma at nine points.
    s.SetDefaultStyle();
    EXPECT_EQ(Xe_WString(u"Tahoma,9"), s.m_font.GetStr());
    EXPECT_EQ(Xe_WString(u"Tahoma,9"), s.m_fixedFont.GetStr());
}

TEST_F(StyleTest, DefaultFacesComeFromTheReadOnlyMachineStore) {
    WriteFaces(u"Prop Face", u"Fixed Face");
    Xe_StyleInfo s;
    s.m_font = Parse(u"Default,12");
    // Only the face is replaced: the size 12 set above stays, while the fixed font had no size and
    // gets 9.
    s.SetDefaultFont();
    s.SetDefaultFixedFont();
    EXPECT_EQ(Xe_WString(u"Prop Face,12"), s.m_font.GetStr());
    EXPECT_EQ(Xe_WString(u"Fixed Face,9"), s.m_fixedFont.GetStr());
    // Full access is refused there: only a read opens the key.
    CRegistry full;
    EXPECT_EQ(
        0, full.OpenKey(CRegistry::localMachine, (u"SOFTWARE\\Classes\\MIME\\Database\\Codepage\\" +
                                                  Wide(std::to_string(XeGetLocaleCP())))
                                                     .c_str()));

    Xe_StyleInfo t;
    t.m_font = Parse(u"Arial,-1,Bold");
    t.SetDefaultStyle();
    EXPECT_EQ(Xe_WString(u"Arial,9,Bold"), t.m_font.GetStr());
    for (DWORD c : t.m_colors) EXPECT_NE((DWORD)-1, c);
}

TEST_F(StyleTest, ElementsReadAndTheSameIdInOtherLettersMerges) {
    Xe_XmlDOM dom1, dom2, dom3;
    Xe_StyleTemplate first, second, noId;
    ASSERT_EQ(0,
              first.Set(Element(dom1, u"<Style ID='Blue' Font='Arial,9' Scrollbarwidth='20'/>")));
    ASSERT_EQ(0,
              second.Set(Element(dom2, u"<Style ID='BLUE' FixedFont='Courier,10' TextColor=''/>")));
    // An empty id and a null element are both refused with -1, and the Font attribute beside the
    // empty id is not taken over.
    EXPECT_EQ(-1, noId.Set(Element(dom3, u"<Style ID='' Font='Arial,9'/>")));
    EXPECT_EQ(-1, noId.Set((const Xe_DOMElement*)nullptr));
    EXPECT_TRUE(noId.m_info.m_font.IsDefault());
    EXPECT_EQ(20, first.m_info.m_nScrollbarWidth);

    Xe_StyleInfo colours;
    colours.m_strID = u"blue";
    colours.m_colors[XE_STYLECOLOR_EDIT] = 0x00FF00;
    // Adds the edit colour to second and keeps the Courier font its element gave, as the merged
    // result below shows.
    second.Set(colours);

    Xe_StyleTemplateList list;
    list.AddTemplate(first);
    // BLUE matches Blue, so no second entry appears. The existing one keeps Arial from first and
    // gains Courier and the edit colour from second.
    list.AddTemplate(second);
    ASSERT_EQ(1, list.Count());
    const Xe_StyleTemplate* t = list.Find(u"bLuE");
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(Xe_WString(u"Arial,9"), t->GetFont(XE_STYLEFONT_FONT)->GetStr());
    // A kind with no font of its own gives the main font.
    EXPECT_EQ(Xe_WString(u"Arial,9"), t->GetFont((Xe_StyleFontKind)5)->GetStr());
    EXPECT_EQ(Xe_WString(u"Courier,10"), t->GetFont(XE_STYLEFONT_FIXED)->GetStr());
    EXPECT_EQ(0x00FF00u, t->GetColor(XE_STYLECOLOR_EDIT));
    // The empty TextColor attribute leaves the colour unset, which reads as -1, and so do the
    // kinds out of range below.
    EXPECT_EQ((DWORD)-1, t->GetColor(XE_STYLECOLOR_TEXT));
    EXPECT_EQ((DWORD)-1, t->GetColor((Xe_StyleColorKind)17));
    EXPECT_EQ((DWORD)-1, t->GetColor((Xe_StyleColorKind)-1));
    EXPECT_EQ(nullptr, list.Find(u"Red"));
    EXPECT_EQ(Xe_WString(), list[3].m_info.GetID());
}

} // namespace
