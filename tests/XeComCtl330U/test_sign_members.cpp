// The signature pad through its members (its tables are with the library's others in
// test_table_contents.cpp): the signature data it takes, the size of pixel rows, the kind
// of a background image id, its settings and its imaging kit.
#include <gtest/gtest.h>
#include <xeport/imagecodec.h>
#include <xeport/wingdi.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "components/XeSign/Xe_Sign.h"
#include "components/XeSign/Xe_SignImage.h"
#include "components/XeSign/Xe_SignSettings.h"
#include "components/XeSign/Xe_SignWin32.h"
#include "sign_data.h"
#include "table_fixtures.h"

namespace {

using namespace xecomtest;

// The settings' largest side for one test.
struct MaxSide {
    // Relies on SetMaxSide returning the value it replaces. The settings are one shared object for
    // the whole process, so a changed limit would carry over into later tests.
    explicit MaxSide(int side) : before(Xe_SignSettings::Get().SetMaxSide(side)) {}
    // Restoring in the destructor also covers a test that leaves early through a failed assertion.
    ~MaxSide() { Xe_SignSettings::Get().SetMaxSide(before); }
    int before;
};

// Starts from one good file and spoils a single property per case, so a refusal can be traced to
// that property. The good file is 3 x 2 pixels: a 62 byte header with its two colours, then two
// rows of 4 bytes, 70 bytes in all.
TEST(SignMembers, SignatureDataIsTakenOnlyInThePadsOwnForm) {
    using signtest::Put32;
    using signtest::SignData;
    // A small limit lets the largest accepted size and the first refused one, 16 and 17, be tested
    // with tiny files.
    const MaxSide limit(16);
    // Takes the string by value, so the good file stays intact for the other cases.
    auto with = [](std::string s, size_t at, uint32_t v) {
        Put32(s, at, v);
        return s;
    };
    const std::string good = SignData(3, 2, {{0, 0}});
    std::string planes2 = good, bits8 = good, nonBm = good;
    // Offsets 26 and 28 are the low bytes of the plane count and of the bits per pixel in a BMP
    // header; the good file has 1 in both.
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
        // Starting at -1 ensures that sizes left unset by an accepted file do not match by chance.
        int w = -1, h = -1;
        EXPECT_EQ(c.taken,
                  Xe_Sign::IsSignatureData((const BYTE*)c.bytes.data(), c.bytes.size(), &w, &h))
            << c.what;
        if (c.taken) {
            EXPECT_EQ(signtest::Width(c.bytes), w) << c.what;
            EXPECT_EQ(signtest::Height(c.bytes), h) << c.what;
        }
    }
    // A null pointer is refused even with a length that would hold a header, and the size outputs
    // may be null as well.
    EXPECT_EQ(0, Xe_Sign::IsSignatureData(nullptr, 100, nullptr, nullptr));
}

// Rows hold one bit a pixel and are rounded up to whole 32-bit units. A width of 33 needs two
// units, so 8 bytes a row and 16 for two rows; 200 pixels take 25 bytes, padded to 28. A zero or
// negative side gives 0.
TEST(SignMembers, RowsArePaddedToFourBytes) {
    const struct {
        int w, h;
        LONG bytes;
    } cases[] = {{1, 1, 4},          {32, 1, 4}, {33, 2, 16}, {8, 3, 12},
                 {200, 80, 28 * 80}, {0, 5, 0},  {5, 0, 0},   {-1, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes, Xe_SignWin32::GetBitsSize(c.w, c.h)) << c.w << "x" << c.h;
}

// Kind 0 is a file or URL, -1 an image of the form. A dot alone is not enough: "name." has nothing
// after it and counts as a form image, as does the empty id.
TEST(SignMembers, AnIdWithAnExtensionIsAFileTheOthersImagesOfTheForm) {
    const struct {
        const WCHAR* id;
        int kind;
    } cases[] = {{u"sign.bmp", 0}, {u"http://h/x.BMP", 0}, {u"logo", -1}, {u"name.", -1},
                 {u"", -1},        {u"a.b.c", 0}};
    for (const auto& c : cases) EXPECT_EQ(c.kind, Xe_Sign::GetBkImageKind(c.id)) << U8(c.id);
}

// A setter returns the value it replaces, or -1 when it refuses and leaves the setting as it was.
// Setting 50 therefore returns 90, and setting 90 again returns 50. The defaults are checked
// first, so a test that changes a setting has to put it back.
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
    // The folder must already exist, since saving does not create one.
    const char* base = getenv("XDG_CACHE_HOME");
    return std::string(base ? base : "/tmp");
}

// A file that cannot be opened gives an empty vector. Binary mode keeps the bytes as they are on
// disk.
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
    // Lies outside the 0x00RRGGBB range, so a failed decode cannot equal a real colour.
    if (!b) return 0xFFFFFFFF;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    const COLORREF c = GetPixel(dc, x, y);
    // A bitmap must not be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
    // Swaps red and blue, because a COLORREF has red in the low byte: 0x0000FF becomes 0xFF0000.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// 65001 is the UTF-8 code page, and -1 has the length taken from the terminating zero.
Xe_WString Wide(const std::string& path) {
    return Xe_WString(path.c_str(), -1, 65001);
}

// Saves the same image object twice, first as it was read and then after turning it gray in place,
// so the GIF has to come before GrayScale.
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
    // GIF keeps pixels exactly, so black and white can be compared for equality.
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
            // The FF C0 marker is followed by two bytes of length, one of precision, two of height
            // and two of width, which puts the component count 9 bytes after the marker's start. A
            // colour JPEG would normally have 3 there.
            EXPECT_EQ(1, jpgFile[i + 9]);
            break;
        }
    // JPEG is lossy, so only dark and light are required. Column 12 lies in the second 8 x 8
    // block, which the stroke in column 3 does not touch.
    EXPECT_LT(PixelOf(jpgFile, 3, 4) & 0xFF, 0x60u);
    EXPECT_GT(PixelOf(jpgFile, 12, 4) & 0xFF, 0xE0u);
}

TEST(SignImage, TheJpegQualityComesFromTheSettings) {
    std::vector<std::pair<int, int>> noise;
    // Scatters isolated points, one per column at y = 7x mod 64. Thus i = 3 gives (3,21), and i =
    // 195 gives the same point again. Many sharp edges make the file size react clearly to the
    // quality.
    for (int i = 0; i < 64 * 64; i += 3) noise.push_back({i % 64, (i * 7) % 64});
    const std::string data = signtest::SignData(64, 64, noise);
    const std::string path = Folder() + "/quality.jpg";
    size_t sizes[2] = {};
    const int qualities[2] = {95, 10};
    for (int i = 0; i < 2; ++i) {
        // The quality is in place before the image is made and stays until it is saved, then goes
        // back at once. The checks in between do not leave the test, so the restore is always
        // reached.
        const int before = Xe_SignSettings::Get().SetJpegQuality(qualities[i]);
        Xe_SignImage image((const BYTE*)data.data(), data.size(), Xe_SignImage::FORMAT_BMP);
        image.GrayScale();
        EXPECT_TRUE(image.Save(Wide(path), Xe_SignImage::FORMAT_JPG));
        Xe_SignSettings::Get().SetJpegQuality(before);
        // Both passes write to the same path, so the size must be read before the next one
        // overwrites the file.
        sizes[i] = FileBytes(path).size();
    }
    EXPECT_LT(sizes[1], sizes[0]);
}

TEST(SignImage, WhatCannotBeReadOrWrittenLeavesAnErrorText) {
    const std::string gif = "GIF89a\x01\x00\x01\x00";
    Xe_SignImage notBmp((const BYTE*)gif.data(), gif.size(), Xe_SignImage::FORMAT_BMP);
    EXPECT_FALSE(notBmp.IsValid());
    EXPECT_STRNE("", notBmp.GetLastError());
    // An image that could not be read refuses further work by returning false.
    EXPECT_FALSE(notBmp.GrayScale());
    EXPECT_FALSE(notBmp.Save(Wide(Folder() + "/none.gif"), Xe_SignImage::FORMAT_GIF));

    // The full file has 62 + 8 x 4 = 94 bytes. Cut to 70, it keeps the header and two of its eight
    // rows.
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
    // A failed save does not spoil the image: the next one succeeds and clears the error text.
    EXPECT_TRUE(image.Save(Wide(Folder() + "/kit4.gif"), Xe_SignImage::FORMAT_GIF));
    EXPECT_STREQ("", image.GetLastError());
}

} // namespace
