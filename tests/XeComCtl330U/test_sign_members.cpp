// The signature pad through its members: its tables, the signature data it takes, the
// size of pixel rows, the kind of a background image id, its settings and its imaging
// kit.
#include <gtest/gtest.h>
#include <xeport/imagecodec.h>
#include <xeport/wingdi.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Xe_Sign.h"
#include "Xe_SignImage.h"
#include "Xe_SignSettings.h"
#include "Xe_SignWin32.h"
#include "sign_data.h"
#include "table_fixtures.h"

namespace {

using namespace xecomtest;

#define G(cls, x) static_cast<Xe_Object::Xe_PropGetter>(&cls::get_##x)
#define S(cls, x) static_cast<Xe_Object::Xe_PropSetter>(&cls::set_##x)
#define M(cls, x) static_cast<Xe_Object::Xe_MethodFunc>(&cls::method_##x)
#define B(x) G(Xe_Component, x), S(Xe_Component, x)
#define BR(x) G(Xe_Component, x), nullptr
#define OWNSET(x) G(Xe_Component, x), S(Xe_Sign, x)
#define OWN(x) G(Xe_Sign, x), S(Xe_Sign, x)
// A row: name, getter, setter, kind, choices, default, description, group.
#define P(name, ...) PropRow(u"" #name, __VA_ARGS__)

const WCHAR kBorders[] = u"None,Flat,Sunken,Raised,SunkenEdge,RaisedEdge,Default";

std::vector<_EXPR_OBJPROP_INFO> SignRows() {
    std::vector<_EXPR_OBJPROP_INFO> rows = {
        P(ID, B(ID), 1, u"", u"", u"ID Property", 5),
        P(Left, B(Left), 0, u"", u"0", u"LEFT Property", 3),
        P(Top, B(Top), 0, u"", u"0", u"TOP Property", 3),
        P(Right, B(Right), 0, u"", u"0", u"RIGHT Property", 3),
        P(Bottom, B(Bottom), 0, u"", u"0", u"BOTTOM Property", 3),
        P(Width, B(Width), 0, u"", u"0", u"WIDTH Property", 3),
        P(Height, B(Height), 0, u"", u"0", u"HEIGHT Property", 3),
        P(UserData, B(UserData), 1, u"", u"", u"UserData Property", 5),
        P(Visible, B(Visible), 2, u"", u"TRUE", u"VISIBLE Property", 1),
        P(Redraw, B(Redraw), 25, u"", u"TRUE", u"Redraw Property", 1),
        P(Font, B(Font), 6, u"", u"Default,-1", u"Font Property", 0),
        P(FontName, B(FontName), 5, u"", u"Default", u"FontName Property", 0),
        P(FontSize, B(FontSize), 5, u"", u"-1", u"FontSize Property", 0),
        P(DisplayFontName, BR(DisplayFontName), 4, u"", u"", u"DisplayFontName Property", 0),
        P(DisplayFontSize, BR(DisplayFontSize), 4, u"", u"", u"DisplayFontSize Property", 0),
        P(Border, B(Border), 15, kBorders, u"SUNKEN", u"Border Property", 2),
        P(BorderColor, B(BorderColor), 7, u"", u"black", u"BorderColor Property", 2),
        P(DkShadowColor, B(DkShadowColor), 7, u"", u"-1", u"DkShadowColor Property", 2),
        P(Hilight3dColor, B(Hilight3dColor), 7, u"", u"-1", u"Hilight3dColor Property", 2),
        P(ShadowColor, B(ShadowColor), 7, u"", u"-1", u"ShadowColor Property", 2),
        P(Face3dColor, B(Face3dColor), 7, u"", u"-1", u"Face3DColor Property", 2),
        P(Light3dColor, B(Light3dColor), 7, u"", u"-1", u"Light3dColor Property", 2),
        P(TabOrder, B(TabOrder), 0, u"", u"", u"TabOrder Property", 5),
        P(TabStop, B(TabStop), 2, u"", u"TRUE", u"TabStop Property", 1),
        P(Enable, B(Enable), 2, u"", u"TRUE", u"Enable Property", 1),
        P(BindDataset, B(BindDataset), 11, u"", u"", u"BindDataset Property", 4),
        P(Column, B(Column), 12, u"", u"", u"Column Property", 4),
        P(Text, OWNSET(Text), 22, u"", u"Sign here for this area", u"Text Property", 2),
        P(Value, OWN(Value), 25, u"", u"", u"Value Property", 2),
        P(Color, OWNSET(Color), 7, u"", u"-1", u"Color Property", 2),
        P(BkColor, OWNSET(BkColor), 7, u"", u"-1", u"BKColor Property", 2),
        P(DisableColor, OWNSET(DisableColor), 7, u"", u"-1", u"DisableColor Property", 2),
        P(DisableBkColor, OWNSET(DisableBkColor), 7, u"", u"-1", u"DisableBkColor Property", 2),
        P(WordWrap, OWN(WordWrap), 2, u"", u"FALSE", u"WordWrap Property", 2),
        P(BkImageID, OWN(BkImageID), 3, u"", u"", u"BkImageID Property", 1),
        P(Align, OWN(Align), 15, u"Left,Center,Right", u"Center", u"Align Property", 2),
        P(Valign, OWN(Valign), 15, u"Top,Middle,Bottom", u"Middle", u"Valign Property", 2),
        P(DisplaySignedData, OWN(DisplaySignedData), 2, u"", u"TRUE", u"DisplaySignedData Property",
          1),
        P(DisplaySignedDataText, OWN(DisplaySignedDataText), 22, u"", u"Exist the signed data.",
          u"DisplaySignedDataText Property", 2),
        P(Compress, OWN(Compress), 2, u"", u"FALSE", u"Compress Property", 1),
        P(LayoutRtl, B(LayoutRtl), 15, u"Language,False,True", u"Language", u"LayoutRtl Property",
          2),
    };
    // The value property carries the flag word 1.
    for (auto& row : rows)
        if (U8(row.name) == "Value") row.id = 1;
    return rows;
}

#undef P
#undef OWN
#undef OWNSET
#undef BR
#undef B

TEST(SignMembers, TablesHoldEveryRowAsDescribed) {
    Xe_Sign sign;
    std::vector<_EXPR_OBJPROP_INFO> props = SignRows();
    ASSERT_EQ(41u, props.size());
    SortObjPropMap(props.data(), (int)props.size());
    ASSERT_EQ(41, sign.GetObjPropMapCount());
    const _EXPR_OBJPROP_INFO* built = sign.GetObjPropertyMap();
    for (int i = 0; i < 41; ++i) ExpectSameRow(props[i], built[i]);

    std::vector<_EXPR_OBJMETHOD_INFO> methods = {
        {u"IsComposite", M(Xe_Component, IsComposite), -1, 0, 1, u"IsComposite()"},
        {u"GetForm", M(Xe_Component, GetForm), -1, 0, 1, u"GetForm()"},
        {u"GetType", M(Xe_Component, GetType), -1, 0, 1, u"GetType()"},
        {u"SetFont", M(Xe_Component, SetFont), -1, 3, 0,
         u"SetFont(strFontName,nFontSize[,strType[...]])"},
        {u"MoveWindow", M(Xe_Component, MoveWindow), -1, 4, 0,
         u"MoveWindow(nLeft,nTop,nWidth,nHeight)"},
        {u"SetFocus", M(Xe_Component, SetFocus), -1, 0, 0, u"SetFocus()"},
        {u"Clear", M(Xe_Sign, Clear), -1, 0, 1, u"Clear()"},
        {u"SaveFile", M(Xe_Sign, SaveFile), -1, 2, 1, u"SaveFile(Type, FilePath)"},
    };
    SortObjMethodMap(methods.data(), 8);
    ASSERT_EQ(8, sign.GetObjMethodMapCount());
    for (int i = 0; i < 8; ++i) ExpectSameRow(methods[i], sign.GetObjMethodMap()[i]);

    std::vector<_EXPR_OBJEVENT_INFO> events = {
        {99905, u"OnFocus", 0, 0, u"OnFocus(obj)", 1},
        {99906, u"OnKillFocus", 0, 0, u"OnKillFocus(obj)", 1},
        {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj, nXPos, nYPos)", 1},
        {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj, nXPos, nYPos)", 1},
    };
    SortObjEventMap(events.data(), 4);
    ASSERT_EQ(4, sign.GetObjEventMapCount());
    for (int i = 0; i < 4; ++i) ExpectSameRow(events[i], sign.GetObjEventMap()[i]);
    EXPECT_EQ("Value", U8(sign.GetDefaultProp()));
}

#undef M
#undef S
#undef G

// The settings' largest side for one test.
struct MaxSide {
    explicit MaxSide(int side) : before(Xe_SignSettings::Get().SetMaxSide(side)) {}
    ~MaxSide() { Xe_SignSettings::Get().SetMaxSide(before); }
    int before;
};

TEST(SignMembers, SignatureDataIsTakenOnlyInThePadsOwnForm) {
    using signtest::Put32;
    using signtest::SignData;
    const MaxSide limit(16);
    auto with = [](std::string s, size_t at, uint32_t v) {
        Put32(s, at, v);
        return s;
    };
    const std::string good = SignData(3, 2, {{0, 0}});
    std::string planes2 = good, bits8 = good, nonBm = good;
    planes2[26] = 2;
    bits8[28] = 8;
    nonBm[1] = 'A';
    struct Case {
        const char* what;
        std::string bytes;
        int taken;
    } cases[] = {
        {"the pad's own form", good, 1},
        {"with bytes after the rows", good + "tail", 1},
        {"as large as the setting allows", SignData(16, 16, {}), 1},
        {"the header alone", good.substr(0, 62), 0},
        {"shorter than the header", good.substr(0, 61), 0},
        {"a row byte missing", good.substr(0, good.size() - 1), 0},
        {"no BM", nonBm, 0},
        {"rows at 54, as in a 24-bit file", with(good, 10, 54), 0},
        {"two planes", planes2, 0},
        {"eight bits a pixel", bits8, 0},
        {"compressed rows", with(good, 30, 1), 0},
        {"no width", with(good, 18, 0), 0},
        {"no height", with(good, 22, 0), 0},
        {"rows top-down", with(good, 22, (uint32_t)-2), 0},
        {"wider than the setting", SignData(17, 1, {}), 0},
        {"claiming 100000 x 100000", with(with(good, 18, 100000), 22, 100000), 0},
    };
    for (const Case& c : cases) {
        int w = -1, h = -1;
        EXPECT_EQ(c.taken,
                  Xe_Sign::IsSignatureData((const BYTE*)c.bytes.data(), c.bytes.size(), &w, &h))
            << c.what;
        if (c.taken) {
            EXPECT_EQ(signtest::Width(c.bytes), w) << c.what;
            EXPECT_EQ(signtest::Height(c.bytes), h) << c.what;
        }
    }
    EXPECT_EQ(0, Xe_Sign::IsSignatureData(nullptr, 100, nullptr, nullptr));
}

TEST(SignMembers, RowsArePaddedToFourBytes) {
    const struct {
        int w, h;
        LONG bytes;
    } cases[] = {{1, 1, 4},          {32, 1, 4}, {33, 2, 16}, {8, 3, 12},
                 {200, 80, 28 * 80}, {0, 5, 0},  {5, 0, 0},   {-1, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes, Xe_SignWin32::GetBitsSize(c.w, c.h)) << c.w << "x" << c.h;
}

TEST(SignMembers, AnIdWithAnExtensionIsAFileTheOthersImagesOfTheForm) {
    const struct {
        const WCHAR* id;
        int kind;
    } cases[] = {{u"sign.bmp", 0}, {u"http://h/x.BMP", 0}, {u"logo", -1}, {u"name.", -1},
                 {u"", -1},        {u"a.b.c", 0}};
    for (const auto& c : cases) EXPECT_EQ(c.kind, Xe_Sign::GetBkImageKind(c.id)) << U8(c.id);
}

TEST(SignMembers, SettingsRefuseWhatCannotBeUsed) {
    Xe_SignSettings& settings = Xe_SignSettings::Get();
    EXPECT_EQ(90, settings.GetJpegQuality());
    EXPECT_EQ(8192, settings.GetMaxSide());
    EXPECT_EQ(-1, settings.SetJpegQuality(0));
    EXPECT_EQ(-1, settings.SetJpegQuality(101));
    EXPECT_EQ(-1, settings.SetMaxSide(0));
    EXPECT_EQ(90, settings.SetJpegQuality(50));
    EXPECT_EQ(50, settings.SetJpegQuality(90));
    EXPECT_EQ(90, settings.GetJpegQuality());
    EXPECT_EQ(8192, settings.GetMaxSide());
}

// ---- the imaging kit

std::string Folder() {
    const char* base = getenv("XDG_CACHE_HOME");
    return std::string(base ? base : "/tmp");
}

std::vector<BYTE> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    return std::vector<BYTE>(s.begin(), s.end());
}

// The pixel of a decoded picture file as 0x00RRGGBB.
uint32_t PixelOf(const std::vector<BYTE>& file, int x, int y) {
    HBITMAP b = xeport::DecodeImageFile(file.data(), file.size());
    if (!b) return 0xFFFFFFFF;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

Xe_WString Wide(const std::string& path) {
    return Xe_WString(path.c_str(), -1, 65001);
}

TEST(SignImage, APictureOfBmpBytesSavesAsGifAndGrayJpeg) {
    // 16 x 8, a stroke down column 3.
    std::vector<std::pair<int, int>> column;
    for (int y = 0; y < 8; ++y) column.push_back({3, y});
    const std::string data = signtest::SignData(16, 8, column);
    Xe_SignImage image((const BYTE*)data.data(), data.size(), Xe_SignImage::FORMAT_BMP);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(16, image.GetWidth());
    EXPECT_EQ(8, image.GetHeight());
    EXPECT_STREQ("", image.GetLastError());

    const std::string gif = Folder() + "/kit.gif";
    ASSERT_TRUE(image.Save(Wide(gif), Xe_SignImage::FORMAT_GIF));
    const std::vector<BYTE> gifFile = FileBytes(gif);
    EXPECT_EQ(1, xeport::ImageFileKind(gifFile.data(), gifFile.size()));
    EXPECT_EQ(0x000000u, PixelOf(gifFile, 3, 5));
    EXPECT_EQ(0xFFFFFFu, PixelOf(gifFile, 9, 5));

    ASSERT_TRUE(image.GrayScale());
    EXPECT_TRUE(image.IsGray());
    const std::string jpg = Folder() + "/kit.jpg";
    ASSERT_TRUE(image.Save(Wide(jpg), Xe_SignImage::FORMAT_JPG));
    const std::vector<BYTE> jpgFile = FileBytes(jpg);
    ASSERT_EQ(2, xeport::ImageFileKind(jpgFile.data(), jpgFile.size()));
    // One component in the frame header.
    for (size_t i = 2; i + 9 < jpgFile.size(); ++i)
        if (jpgFile[i] == 0xFF && jpgFile[i + 1] == 0xC0) {
            EXPECT_EQ(1, jpgFile[i + 9]);
            break;
        }
    EXPECT_LT(PixelOf(jpgFile, 3, 4) & 0xFF, 0x60u);
    EXPECT_GT(PixelOf(jpgFile, 12, 4) & 0xFF, 0xE0u);
}

TEST(SignImage, TheJpegQualityComesFromTheSettings) {
    std::vector<std::pair<int, int>> noise;
    for (int i = 0; i < 64 * 64; i += 3) noise.push_back({i % 64, (i * 7) % 64});
    const std::string data = signtest::SignData(64, 64, noise);
    const std::string path = Folder() + "/quality.jpg";
    size_t sizes[2] = {};
    const int qualities[2] = {95, 10};
    for (int i = 0; i < 2; ++i) {
        const int before = Xe_SignSettings::Get().SetJpegQuality(qualities[i]);
        Xe_SignImage image((const BYTE*)data.data(), data.size(), Xe_SignImage::FORMAT_BMP);
        image.GrayScale();
        EXPECT_TRUE(image.Save(Wide(path), Xe_SignImage::FORMAT_JPG));
        Xe_SignSettings::Get().SetJpegQuality(before);
        sizes[i] = FileBytes(path).size();
    }
    EXPECT_LT(sizes[1], sizes[0]);
}

TEST(SignImage, WhatCannotBeReadOrWrittenLeavesAnErrorText) {
    const std::string gif = "GIF89a\x01\x00\x01\x00";
    Xe_SignImage notBmp((const BYTE*)gif.data(), gif.size(), Xe_SignImage::FORMAT_BMP);
    EXPECT_FALSE(notBmp.IsValid());
    EXPECT_STRNE("", notBmp.GetLastError());
    EXPECT_FALSE(notBmp.GrayScale());
    EXPECT_FALSE(notBmp.Save(Wide(Folder() + "/none.gif"), Xe_SignImage::FORMAT_GIF));

    const std::string cut = signtest::SignData(8, 8, {}).substr(0, 70);
    Xe_SignImage damaged((const BYTE*)cut.data(), cut.size(), Xe_SignImage::FORMAT_BMP);
    EXPECT_FALSE(damaged.IsValid());
    EXPECT_STRNE("", damaged.GetLastError());

    const std::string data = signtest::SignData(4, 4, {{1, 1}});
    Xe_SignImage image((const BYTE*)data.data(), data.size(), Xe_SignImage::FORMAT_BMP);
    ASSERT_TRUE(image.IsValid());
    // The kit writes GIF and JPEG only, and into folders that exist.
    EXPECT_FALSE(image.Save(Wide(Folder() + "/kit.bmp"), Xe_SignImage::FORMAT_BMP));
    EXPECT_STRNE("", image.GetLastError());
    EXPECT_FALSE(image.Save(Wide(Folder() + "/no/such/folder/kit.gif"), Xe_SignImage::FORMAT_GIF));
    EXPECT_STRNE("", image.GetLastError());
    EXPECT_TRUE(image.Save(Wide(Folder() + "/kit4.gif"), Xe_SignImage::FORMAT_GIF));
    EXPECT_STREQ("", image.GetLastError());
}

} // namespace
