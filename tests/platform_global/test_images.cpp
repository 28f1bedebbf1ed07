// Pictures: image packages and compiled resource files read into items, bitmaps made
// from them (GIF scan, the three decoders, packed bitmaps) and the file form.
#include <gtest/gtest.h>
#include <xeport/wingdi.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Service/Global/Xe_ImageWin32.h"
#include "wstring_print.h"
#include "XePlatformLib/Xe_AppGroup.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_ImageItem.h"

namespace {

using Bytes = std::vector<BYTE>;

// Appends the value low byte first, the order that both file forms in these tests use: 0x01020304
// goes in as 04 03 02 01.
void U32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((BYTE)(v >> (8 * i)));
}
void U16(Bytes& b, uint16_t v) {
    b.push_back((BYTE)v);
    b.push_back((BYTE)(v >> 8));
}
// Length in four bytes, then the characters with no terminator: "a" becomes 01 00 00 00 61. The
// reader has only this length to find the next field.
void Text(Bytes& b, const std::string& s) {
    U32(b, (uint32_t)s.size());
    b.insert(b.end(), s.begin(), s.end());
}

// The path is relative to the working directory of the test run. A file that cannot be opened
// gives an empty vector, which Decode then passes on as a null pointer.
Bytes Fixture(const char* name) {
    std::ifstream f(std::string("../fixtures/images/") + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A package of records (id, URL, image bytes) and the count at the end.
Bytes Package(const std::vector<std::string>& ids, uint32_t count, size_t padding = 0) {
    // One record with the id "a" takes 5 + 11 + 8 bytes, so with these two letters and the count
    // the package is 30 bytes long.
    Bytes b{'Q', 'R'};
    for (const std::string& id : ids) {
        Text(b, id);
        Text(b, "x://h/" + id);
        Text(b, "IMG" + id);
    }
    b.insert(b.end(), padding, 0);
    // The count comes from the caller and not from ids.size(), so a test can let the two disagree.
    U32(b, count);
    return b;
}

// A packed 2x2 bitmap of 32 bits per pixel (pixels bottom-up, as stored).
Bytes PackedBitmap(uint32_t imageSize, int extraTail = 0) {
    Bytes b;
    // The header is 40 bytes and the four pixels are 16, so the whole is 56 bytes without a tail.
    // No file header stands in front.
    U32(b, 40);
    U32(b, 2);
    U32(b, 2);
    U16(b, 1);
    U16(b, 32);
    U32(b, 0);
    // Either 0, which leaves the reader to work out the size, or a number that may differ from the
    // real 16 bytes.
    U32(b, imageSize);
    for (int i = 0; i < 4; ++i) U32(b, 0);
    // Each value is 0x00RRGGBB. The bottom row comes first: blue and green below, red and white
    // above.
    const uint32_t pixels[] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FFFFFF};
    for (uint32_t p : pixels) U32(b, p);
    b.insert(b.end(), (size_t)extraTail, 0);
    return b;
}

// A resource entry: data size, header size, type, name, the fixed fields, data.
void Entry(Bytes& b, const Bytes& type, const Bytes& name, const Bytes& data) {
    // Built apart from b because its size must be written before it. Type and name vary in length
    // and are padded together, so the fixed fields start on a multiple of 4.
    Bytes header;
    header.insert(header.end(), type.begin(), type.end());
    header.insert(header.end(), name.begin(), name.end());
    while (header.size() % 4) header.push_back(0);
    for (int i = 0; i < 16; ++i) header.push_back(0); // version, flags, language, ...
    while (b.size() % 4) b.push_back(0);
    // The entry itself starts on a multiple of 4, but the padding before it belongs to neither
    // size: after 3 bytes of data one zero follows that no entry counts.
    U32(b, (uint32_t)data.size());
    // The 8 stands for the two size fields. With a numbered type and name this is 8 + 4 + 4 + 16 =
    // 32; with the name "Banner" it is 8 + 4 + 14 + 2 of padding + 16 = 44.
    U32(b, (uint32_t)(8 + header.size()));
    b.insert(b.end(), header.begin(), header.end());
    b.insert(b.end(), data.begin(), data.end());
}
// 0xFFFF in the place of the first character says that a number follows instead of text, so no
// terminator is needed.
Bytes Ordinal(uint16_t n) {
    Bytes b;
    U16(b, 0xFFFF);
    U16(b, n);
    return b;
}
Bytes Name(const std::u16string& s) {
    Bytes b;
    for (char16_t c : s) U16(b, (uint16_t)c);
    U16(b, 0);
    return b;
}

// Narrows each character to one byte, which is enough for the plain ASCII ids used here and lets a
// failed comparison print readable text.
std::vector<std::string> Ids(const Xe_ImageItemList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) {
        const Xe_WString& id = list[i].m_strID;
        std::string s;
        for (int k = 0; k < id.GetLength(); ++k) s += (char)id[k];
        out.push_back(s);
    }
    return out;
}

TEST(ImagePackage, RecordsAreReadUntilTheCountOrTheEnd) {
    struct Case {
        Bytes data;
        std::vector<std::string> ids;
    } cases[] = {
        {Package({"a", "b"}, 2), {"a", "b"}}, {Package({"a", "b", "c"}, 2), {"a", "b"}},
        {Package({"a", "b"}, 0), {"a"}}, // the count is checked after each record
        {Package({"a", "b"}, 9), {"a", "b"}}, {Bytes{'Q', 'R', 1, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        Xe_ImageItemList list;
        // The result is 0 even for the five-byte case that yields no record, so success does not
        // mean that the list has items.
        EXPECT_EQ(0, list.SetStream(c.data.data(), (int)c.data.size()));
        EXPECT_EQ(c.ids, Ids(list));
        EXPECT_EQ(0, list.m_bResourceForm);
    }
    Xe_ImageItemList list;
    Bytes p = Package({"a"}, 1);
    ASSERT_EQ(0, list.SetStream(p.data(), (int)p.size()));
    const Xe_ImageItem& item = list[0];
    EXPECT_EQ(0, item.m_nKind);
    EXPECT_EQ(Xe_WString(u"x://h/a"), item.m_strURL);
    EXPECT_EQ(4, item.m_bytes.GetLength());
    // The list has one item, so index 3 is out of range; reading it gives an item with an empty
    // id.
    EXPECT_EQ(Xe_WString(), list[3].m_strID);
}

TEST(ImagePackage, ARecordReachingTheLastByteIsDropped) {
    Bytes b = Package({"a"}, 2);
    b.resize(b.size() - 4); // no room for the count: the last record now ends the data
    Text(b, "b");
    Text(b, "u");
    U32(b, 4);
    // Written by hand as length 4 and four bytes, this image ends exactly at the end of the data.
    // That alone sets it apart from the record "a", which has more bytes behind it.
    b.insert(b.end(), {'I', 'M', 'G', 'b'});
    Xe_ImageItemList list;
    list.SetStream(b.data(), (int)b.size());
    EXPECT_EQ(std::vector<std::string>{"a"}, Ids(list));

    // Lengths far beyond the data, or names longer than 255 bytes, stop the reading.
    Bytes huge{'Q', 'R'};
    // As a signed int this length is -16. Added to position 6 it gives -10, which a signed
    // comparison with the end of the data would let through.
    U32(huge, 0xFFFFFFF0u);
    U32(huge, 1);
    // The list still holds "a" from the first read, so the count of 0 also shows that a new read
    // drops the old items.
    list.SetStream(huge.data(), (int)huge.size());
    EXPECT_EQ(0, list.Count());
    Bytes longName{'Q', 'R'};
    // One byte over the limit. The rest of the record and the count are well formed, so only the
    // length of the name can stop the reading.
    Text(longName, std::string(256, 'n'));
    Text(longName, "u");
    Text(longName, "i");
    U32(longName, 1);
    list.SetStream(longName.data(), (int)longName.size());
    EXPECT_EQ(0, list.Count());
}

TEST(ResourceFile, BitmapEntriesBecomePackedBitmaps) {
    Bytes b;
    Entry(b, Ordinal(0), Ordinal(0), {}); // the empty 32-byte entry
    ASSERT_EQ(32u, b.size());
    Entry(b, Ordinal(2), Ordinal(101), PackedBitmap(0));
    Entry(b, Ordinal(3), Ordinal(102), {1, 2, 3});    // an icon: skipped
    Entry(b, Name(u"PNG"), Name(u"LOGO"), {1, 2, 3}); // a string type: skipped
    // Here the image size is given as 2 * 2 * 4 = 16, while entry 101 leaves it 0; both forms are
    // accepted.
    Entry(b, Ordinal(2), Name(u"Banner"), PackedBitmap(16));
    Xe_ImageItemList list;
    EXPECT_EQ(0, list.SetStream(b.data(), (int)b.size()));
    // A numbered name becomes its decimal text, and a text name keeps its capitals.
    EXPECT_EQ((std::vector<std::string>{"101", "Banner"}), Ids(list));
    EXPECT_EQ(1, list.m_bResourceForm);
    EXPECT_EQ(1, list[0].m_nKind);
    // A good read from memory leaves this at 0. It becomes 1 after a damaged resource file or a
    // package that came through a job.
    EXPECT_EQ(0, list.m_bCompleted);

    // "Q" in front of resource data makes it a package.
    Bytes q = b;
    // Only the first byte changes; the second stays 0, so "R" is not needed. Read as a package,
    // the first length is the bytes 00 00 20 00 at offset 2, or 2097152, far beyond the data, and
    // no record results.
    q[0] = 'Q';
    Xe_ImageItemList package;
    EXPECT_EQ(0, package.SetStream(q.data(), (int)q.size()));
    EXPECT_EQ(0, package.m_bResourceForm);
    EXPECT_EQ(0, package.Count());
}

TEST(ResourceFile, DamagedEntriesEndTheReadingWithMinusOne) {
    Bytes good;
    // This entry is 32 + 56 = 88 bytes. The first case cuts one byte of its pixels, the second
    // leaves 6 bytes, fewer than the two size fields need.
    Entry(good, Ordinal(2), Ordinal(1), PackedBitmap(0));
    struct Case {
        Bytes data;
        int ids;
    } cases[] = {
        {Bytes(good.begin(), good.end() - 1), 0}, // data beyond the end
        {Bytes(good.begin(), good.begin() + 6), 0},
    };
    for (const Case& c : cases) {
        Xe_ImageItemList list;
        EXPECT_EQ(-1, list.SetStream(c.data.data(), (int)c.data.size()));
        EXPECT_EQ(c.ids, list.Count());
        EXPECT_EQ(1, list.m_bCompleted);
    }
    // A name that runs past the header size.
    Bytes b;
    U32(b, 0);
    // A header of 16 bytes leaves 16 - 8 - 4 = 4 for the name, room for two characters. More
    // letters follow behind it, so a search that ignores the header size would go on through them.
    U32(b, 16);
    Bytes type = Ordinal(2);
    b.insert(b.end(), type.begin(), type.end());
    for (int i = 0; i < 8; ++i) U16(b, 'A'); // no terminator within the header
    Xe_ImageItemList list;
    EXPECT_EQ(-1, list.SetStream(b.data(), (int)b.size()));
    // Kept so far: entries before a damaged one.
    Bytes two = good;
    Entry(two, Ordinal(2), Ordinal(2), PackedBitmap(0));
    // Both entries are 88 bytes, so the cut leaves 173 of 176 and touches only the pixels of the
    // second.
    two.resize(two.size() - 3);
    EXPECT_EQ(-1, list.SetStream(two.data(), (int)two.size()));
    EXPECT_EQ(std::vector<std::string>{"1"}, Ids(list));
}

TEST(ImageDownload, AnXmlAnswerIsAServerErrorAndLeavesTheListIncomplete) {
    Xe_ImageItemList list;
    Xe_CommParam job;
    job.m_strScheme = u"x";
    job.m_strAddress = u"h/img.res";
    const char xml[] = "<?xml version='1.0'?><root><ErrorCode>5</ErrorCode></root>";
    // The terminating zero of the literal is left out, so the answer holds just the text.
    job.m_answer.Set(reinterpret_cast<const BYTE*>(xml), (LONG)sizeof xml - 1);
    // The return value is 0 although the answer is an error. The failure shows in m_nErrorCode,
    // m_bCompleted and the results added to the job.
    EXPECT_EQ(0, list.SetStream(&job));
    EXPECT_EQ(0, list.m_bCompleted);
    EXPECT_EQ(-1, list.m_nErrorCode);
    ASSERT_EQ(2, job.m_result.Count());
    EXPECT_EQ((int)0x83b03026, job.m_result[0].GetCode());
    EXPECT_EQ((int)0x83b03040, job.m_result[1].GetCode());
    // The second result carries the address, put together from the job's scheme and address with
    // "://" between them.
    EXPECT_EQ(Xe_WString(u"x://h/img.res"), *job.m_result[1].GetArg(0));

    // An HTML page is the same; a package is read and completes the list.
    Xe_CommParam page;
    const char html[] = "<html><body>no</body></html>";
    page.m_answer.Set(reinterpret_cast<const BYTE*>(html), (LONG)sizeof html - 1);
    list.SetStream(&page);
    EXPECT_EQ(2, page.m_result.Count());
    Xe_CommParam ok;
    Bytes p = Package({"a"}, 1);
    ok.m_answer.Set(p.data(), (LONG)p.size());
    // The same list has failed twice by now; a good answer must still complete it.
    list.SetStream(&ok);
    EXPECT_EQ(1, list.m_bCompleted);
    EXPECT_EQ(1, list.Count());
}

// ---- bitmaps

std::vector<uint32_t> Pixels(HBITMAP h, int& width, int& height) {
    BITMAP bm{};
    EXPECT_EQ((int)sizeof bm, GetObjectW(h, sizeof bm, &bm));
    width = bm.bmWidth;
    height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height asks for the rows from the top down, so out[0] is the top left pixel
    // however the bitmap stores them.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    // Rows of 32-bit pixels need no padding, so width * height values are exactly what GetDIBits
    // writes.
    std::vector<uint32_t> out((size_t)width * height);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(height, GetDIBits(dc, h, 0, (UINT)height, out.data(), &bi, DIB_RGB_COLORS));
    DeleteDC(dc);
    // The top byte is not part of the colour and may hold anything, so it is cleared before pixels
    // are compared.
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
}

// Kind 0 is for whole picture files (BMP, JPEG, GIF), kind 1 for a packed bitmap without a file
// header.
HBITMAP Decode(const Bytes& b, int kind, Xe_ImageWin32& d) {
    return d.CreateBitmap(b.empty() ? nullptr : b.data(), (int)b.size(), kind);
}

TEST(ImageDecoding, BmpAndJpegFilesGiveTheirPixels) {
    Xe_ImageWin32 d;
    HBITMAP bmp = Decode(Fixture("three_by_two.bmp"), 0, d);
    ASSERT_NE(nullptr, bmp);
    int w = 0, h = 0;
    std::vector<uint32_t> px = Pixels(bmp, w, h);
    ASSERT_EQ(3, w);
    ASSERT_EQ(2, h);
    EXPECT_EQ((std::vector<uint32_t>{0xFFFFFF, 0x000000, 0x204080, 0xFF0000, 0x00FF00, 0x0000FF}),
              px);
    d.DestroyBitmap(bmp);

    Xe_ImageWin32 j;
    HBITMAP jpg = Decode(Fixture("two_colours.jpg"), 0, j);
    ASSERT_NE(nullptr, jpg);
    px = Pixels(jpg, w, h);
    ASSERT_EQ(16, w);
    ASSERT_EQ(8, h);
    // JPEG loses detail, so each of the three channels may be off by up to 12. Both differences
    // are tested because either value may be the larger.
    auto near = [](uint32_t p, uint32_t want) {
        for (int s = 0; s < 24; s += 8) {
            const int a = (int)((p >> s) & 0xFF), b = (int)((want >> s) & 0xFF);
            if (a - b > 12 || b - a > 12) return false;
        }
        return true;
    };
    EXPECT_TRUE(near(px[0], 0xFF0000)) << std::hex << px[0];            // red on the left
    // Index 8 * 16 - 1 = 127 is the last pixel of the bottom row.
    EXPECT_TRUE(near(px[8 * 16 - 1], 0x0000FF)) << std::hex << px[127]; // blue on the right
    j.DestroyBitmap(jpg);
}

TEST(ImageDecoding, AGifWithOneImageGivesABitmapAndTwoImagesNone) {
    Xe_ImageWin32 d;
    HBITMAP gif = Decode(Fixture("one_image.gif"), 0, d);
    ASSERT_NE(nullptr, gif);
    int w = 0, h = 0;
    std::vector<uint32_t> px = Pixels(gif, w, h);
    EXPECT_EQ((std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0, 0x0000FF, 0x0000FF, 0xFF0000,
                                     0xFF0000}),
              px);
    d.DestroyBitmap(gif);
    Xe_ImageWin32 two;
    EXPECT_EQ(nullptr, Decode(Fixture("two_images.gif"), 0, two));
}

TEST(ImageDecoding, TheGifScanStaysWithinTheData) {
    // The colour table of size bits 7 puts the first block at 13 + 768.
    Bytes b{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x87, 0, 0};
    b.resize(13 + 768, 0);
    b.push_back(0x3B);
    // LoadPicture takes a global memory handle. A movable block has an address only while locked,
    // hence the lock around the copy.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, b.size());
    memcpy(GlobalLock(block), b.data(), b.size());
    GlobalUnlock(block);
    Xe_ImageWin32 d;
    EXPECT_EQ(0, d.LoadPicture(block, (int)b.size()));
    // Size bits 7 mean 2^8 = 256 colours of 3 bytes, or 768. The position of 781 is that of the
    // last byte, the end mark 0x3B.
    EXPECT_EQ(13 + 768, d.GetPos());
    GlobalFree(block);

    // A size of -1 means that the block does not fit in the data. The comment block with one
    // letter is 2 + 1 + 1 + 1 = 5 bytes. The image block has all 10 bytes of its descriptor, but
    // its flag 0x80 announces a colour table of 6 bytes that is not there.
    struct Case {
        Bytes data;
        int pos, kind, size;
    } cases[] = {
        {{0x21}, 0, 0, -1},                    // an introducer cut at the end
        {{0x21, 0xF9}, 2, 0, -1},              // the position at the end
        {{0x21, 0xFE, 3, 'a', 'b'}, 0, 2, -1}, // a chain that runs out
        {{0x21, 0xFE, 1, 'a', 0}, 0, 2, 5},
        {{0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}, 0, 5, -1},
        {{0x3B}, 0, 6, 1},
    };
    for (const Case& c : cases) {
        Xe_ImageWin32 s;
        s.SetPos(c.pos);
        EXPECT_EQ(c.kind, s.GetGifBlockType(c.data.data(), (int)c.data.size()));
        // Asked at the same position as the type, so finding the type must not move the position.
        EXPECT_EQ(c.size, s.GetGifBlockSize(c.data.data(), (int)c.data.size()));
        EXPECT_EQ(0, s.FindNextGifImage(c.data.data(), (int)c.data.size()));
    }
}

TEST(ImageDecoding, PackedBitmapsMustHoldTheirPixels) {
    Xe_ImageWin32 d;
    EXPECT_EQ(nullptr, d.CreateBitmap(nullptr, 10, 1));
    Bytes packed = PackedBitmap(0);
    EXPECT_EQ(nullptr, d.CreateBitmap(packed.data(), 0, 1));
    HBITMAP h = Decode(packed, 1, d); // image size 0: computed from the header
    ASSERT_NE(nullptr, h);
    int w = 0, ht = 0;
    // Pixels returns the top row first, so red and white, stored last, come before blue and green.
    EXPECT_EQ((std::vector<uint32_t>{0xFF0000, 0xFFFFFF, 0x0000FF, 0x00FF00}), Pixels(h, w, ht));
    d.DestroyBitmap(h);
    // The data is 40 + 16 + 8 = 64 bytes, so pixels counted from the end start at 48 and not right
    // after the header at 40.
    Bytes tail = PackedBitmap(16, 8); // extra bytes: the pixels are the last ones
    Xe_ImageWin32 t;
    h = Decode(tail, 1, t);
    ASSERT_NE(nullptr, h);
    t.DestroyBitmap(h);
    // Too few bytes for the pixels, or for the header, give none.
    Bytes shortPixels(packed.begin(), packed.end() - 1);
    EXPECT_EQ(nullptr, Decode(shortPixels, 1, d));
    Bytes shortHeader(packed.begin(), packed.begin() + 20);
    EXPECT_EQ(nullptr, Decode(shortHeader, 1, d));
    EXPECT_EQ(nullptr, Decode(Bytes{'J', 'U', 'N', 'K'}, 0, d));
}

TEST(ImageItem, BitmapsAreCountedAndSavedAsFiles) {
    Xe_ImageItemList list;
    Bytes b;
    Entry(b, Ordinal(2), Ordinal(7), PackedBitmap(0));
    ASSERT_EQ(0, list.SetStream(b.data(), (int)b.size()));
    HBITMAP h1 = list.CreateBitmap(u"7");
    ASSERT_NE(nullptr, h1);
    // The second call returns the same handle and counts one more use, so two calls of
    // DestroyBitmap are needed before it goes.
    EXPECT_EQ(h1, list.CreateBitmap(u"7"));
    EXPECT_EQ(nullptr, list.CreateBitmap(u"8"));
    Xe_ImageItem other;
    other.DestroyBitmap(h1); // another item's handle: nothing
    // The result 1 says that the handle was found, not that the bitmap is gone: the item still has
    // it until the next call.
    EXPECT_EQ(1, list.DestroyBitmap(h1));
    EXPECT_EQ(h1, list[0].GetBitmap());
    EXPECT_EQ(1, list.DestroyBitmap(h1));
    EXPECT_EQ(nullptr, list[0].GetBitmap());
    EXPECT_EQ(0, list.DestroyBitmap(h1));

    Xe_Buffer file;
    list[0].GetSaveBuffer(file);
    // The file form puts a 14-byte file header in front of the packed bitmap: 14 + 56 = 70.
    ASSERT_EQ(14 + (LONG)PackedBitmap(0).size(), file.GetLength());
    const BYTE* f = file;
    EXPECT_EQ('B', f[0]);
    // Bytes 10 and 11 are the low half of the offset to the pixels: 14 + 40 = 54.
    EXPECT_EQ(54u, (uint32_t)f[10] | (f[11] << 8));
    // An image size larger than the bytes never puts the pixels inside the header.
    Xe_ImageItem odd;
    Bytes big = PackedBitmap(1000);
    odd.m_bytes.Set(big.data(), (LONG)big.size());
    odd.GetSaveBuffer(file);
    // The buffer is converted again instead of using f, since the second save may have moved its
    // memory.
    EXPECT_EQ(54u, (uint32_t)((const BYTE*)file)[10] | (((const BYTE*)file)[11] << 8));

    Xe_WStrList ids;
    EXPECT_EQ(1, list.GetIDStrList(ids));
}

TEST(ImageResources, AnEmptyUrlFindsNothing) {
    Xe_ImgResourceList resources;
    // This resource has an empty URL, so a plain comparison with u"" would find it at index 0.
    resources.Add(new Xe_ImgResource);
    EXPECT_EQ(-1, resources.FindResourceW(u"", nullptr));
    Xe_ImgResource* r = new Xe_ImgResource;
    r->m_group.m_strURL = u"x://h/Pkg.res";
    resources.Add(r);
    // URLs are compared without regard to case, and the result is the index in the list.
    EXPECT_EQ(1, resources.FindResourceW(u"X://H/pkg.res", nullptr));
    EXPECT_EQ(-1, resources.FindResourceW(u"x://other", nullptr));
}

} // namespace
