// The printer "Kestrova PDF": its page, a picture and a title printed as a PNG
// page where they were placed, as a one-page PDF, and documents that end early.
#include <dirent.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/gditools.h>
#include <xeport/print.h>
#include <xeport/wingdi.h>

namespace {

// Builds a folder path under XDG_DATA_HOME, which must be set, and makes it the print folder as a
// side effect. It must run before the printing it is meant to catch.
std::string Folder(const char* leaf) {
    const std::string f = std::string(std::getenv("XDG_DATA_HOME")) + "/" + leaf;
    xeport::SetPrintSettings(xeport::PrintSettings{f, false});
    return f;
}

// Returns bare names in directory order, unsorted. Entries starting with a dot are skipped, which
// drops "." and "..", and a folder that can't be opened gives an empty list.
std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> out;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

// PD_RETURNDEFAULT asks for the default printer without a dialog, so this works with no host
// service set. The caller owns the returned DC and must delete it.
HDC DefaultPrinter() {
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    EXPECT_TRUE(PrintDlgW(&pd));
    EXPECT_NE(pd.hDevNames, nullptr);
    if (pd.hDevNames) {
        // wDeviceOffset counts characters, not bytes, hence the cast to char16_t before adding it.
        auto* n = (const DEVNAMES*)GlobalLock(pd.hDevNames);
        EXPECT_EQ(std::u16string((const char16_t*)n + n->wDeviceOffset), u"Kestrova PDF");
        GlobalUnlock(pd.hDevNames);
    }
    GlobalFree(pd.hDevNames);
    GlobalFree(pd.hDevMode);
    return pd.hDC;
}

// One page: a 200 x 100 picture (red, a blue square at its left) doubled at
// (300, 600), and a title above it.
void PrintPicture(HDC dc, LPCWSTR title) {
    // A row is 200 * 3 = 600 bytes, already a multiple of 4, so the DIB rows need no padding.
    std::vector<uint8_t> bits((size_t)200 * 100 * 3);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            uint8_t* p = &bits[((size_t)y * 200 + x) * 3]; // B, G, R
            const bool blue = x < 50 && y < 50;
            p[0] = blue ? 255 : 0;
            p[2] = blue ? 0 : 255;
        }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 200;
    // The negative height makes the rows run top-down, so y = 0 is the top row and the blue square
    // lands in the upper left corner.
    bi.bmiHeader.biHeight = -100;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    DOCINFOW di{sizeof di, title, nullptr, nullptr, 0};
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_GT(StartDocW(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_NE(StretchDIBits(dc, 300, 600, 400, 200, 0, 0, 200, 100, bits.data(), &bi,
                            DIB_RGB_COLORS, SRCCOPY),
              GDI_ERROR);
    // The negative height sets the character height, not the cell height, to 50 units.
    HFONT font = CreateFontW(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(dc, font);
    TextOutW(dc, 300, 500, title, (int)std::char_traits<char16_t>::length(title));
    // The font must be out of the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
}

} // namespace

TEST(Print, PrinterPageIsA4At300Dpi) {
    Folder("caps");
    HDC dc = DefaultPrinter();
    ASSERT_NE(dc, nullptr);
    // 210 mm at 300 dpi is 210 / 25.4 * 300 = 2480.3 pixels, and 297 mm is 3507.9, rounded to
    // 3508.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2480);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 3508);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    HDC screen = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    DeleteDC(screen);
    EXPECT_TRUE(DeleteDC(dc));
    // The same printer by name.
    HDC named = CreateDCW(u"WINSPOOL", u"kestrova pdf", nullptr, nullptr);
    // The lower-case name finds the printer, so case is ignored; an unknown name must give null.
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(GetDeviceCaps(named, HORZRES), 2480);
    DeleteDC(named);
    EXPECT_EQ(CreateDCW(u"WINSPOOL", u"Other", nullptr, nullptr), nullptr);
}

TEST(Print, PictureAndTitleAsPngPage) {
    const std::string folder = Folder("png");
    // Folder has just set this flag to false, which gives a PDF; true gives one PNG per page.
    xeport::SetPrintSettings(xeport::PrintSettings{folder, true});
    HDC dc = DefaultPrinter();
    ASSERT_NE(dc, nullptr);
    PrintPicture(dc, u"Report");
    DeleteDC(dc);
    const std::vector<std::string> files = xeport::LastPrintedFiles();
    ASSERT_EQ(files.size(), 1u);
    // The name is made of the title, the document's number and the page's number.
    EXPECT_EQ(files[0], folder + "/Report-1-p1.png");
    EXPECT_EQ(Files(folder), (std::vector<std::string>{"Report-1-p1.png"}));

    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, files[0].c_str()));
    // The format must be set between the two read calls: the first fills in the size from the
    // file, and PNG_IMAGE_SIZE depends on both.
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(img.width, 2480u);
    ASSERT_EQ(img.height, 3508u);
    // Packs a pixel as 0xRRGGBB, the reverse of COLORREF's byte order.
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgb[((size_t)y * img.width + x) * 3];
        return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    };
    EXPECT_EQ(at(300, 600), 0x0000FFu); // the blue corner, doubled
    EXPECT_EQ(at(399, 699), 0x0000FFu);
    // The 50-pixel square doubles to 100, so blue ends at x = 399 and y = 699. The whole picture
    // ends at 300 + 400 - 1 = 699 and 600 + 200 - 1 = 799.
    EXPECT_EQ(at(400, 700), 0xFF0000u);
    EXPECT_EQ(at(699, 799), 0xFF0000u);
    EXPECT_EQ(at(700, 600), 0xFFFFFFu); // right of the picture
    EXPECT_EQ(at(299, 600), 0xFFFFFFu);
    EXPECT_EQ(at(300, 800), 0xFFFFFFu); // below it
    // Any pixel that isn't pure white counts, smoothed edges included. The low threshold keeps the
    // test free of exact glyph shapes, and the box ends above the picture's first row, 600.
    int ink = 0;
    for (int y = 500; y < 560; ++y)
        for (int x = 300; x < 500; ++x) ink += at(x, y) != 0xFFFFFFu;
    EXPECT_GT(ink, 200); // the title
    // A second document of the same name takes the next number.
    dc = DefaultPrinter();
    PrintPicture(dc, u"Report");
    DeleteDC(dc);
    EXPECT_EQ(xeport::LastPrintedFiles()[0], folder + "/Report-2-p1.png");
}

TEST(Print, OnePagePdf) {
    const std::string folder = Folder("pdf");
    HDC dc = DefaultPrinter();
    ASSERT_NE(dc, nullptr);
    PrintPicture(dc, u"../Screen");
    DeleteDC(dc);
    const std::vector<std::string> files = xeport::LastPrintedFiles();
    ASSERT_EQ(files.size(), 1u);
    // The document name never leaves the print folder.
    EXPECT_EQ(files[0], folder + "/___Screen-1.pdf");
    // Binary mode keeps the bytes as written.
    std::ifstream in(files[0], std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string pdf = ss.str();
    ASSERT_GT(pdf.size(), 100u);
    EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
    int pages = 0;
    // "/Type /Page" also begins "/Type /Pages", the page tree node, so the longer match is left
    // out of the count.
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    EXPECT_EQ(pages, 1);
    // 2480 pixels * 72 / 300 = 595.2 points.
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 595.2"), std::string::npos); // A4 in points
}

TEST(Print, AbortedAndDeletedDocumentsLeaveNothing) {
    const std::string folder = Folder("abort");
    HDC dc = DefaultPrinter();
    DOCINFOW di{sizeof di, u"Gone", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    // The refused call must not disturb the open document, which still takes a page and an abort
    // below.
    EXPECT_EQ(StartDocW(dc, &di), SP_ERROR); // one document at a time
    StartPage(dc);
    EndPage(dc);
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    // The DC can be used again after an abort.
    ASSERT_GT(StartDocW(dc, &di), 0);
    StartPage(dc);
    DeleteDC(dc); // mid-document
    EXPECT_TRUE(Files(folder).empty());
    // The deleted handle must be refused with an error.
    EXPECT_EQ(EndPage(dc), SP_ERROR);
}

TEST(Print, DialogIsAHostService) {
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDC;
    EXPECT_FALSE(PrintDlgW(&pd)); // no host: cancelled
    // FALSE with an error code of zero is how PrintDlgW reports a cancel rather than a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd.hDC, nullptr);
    // The service only sets the copies and accepts; the DC checked below comes from PrintDlgW
    // itself, because PD_RETURNDC is set.
    xeport::SetPrintDialogService([](LPPRINTDLGW p) -> BOOL {
        p->nCopies = 2;
        return TRUE;
    });
    EXPECT_TRUE(PrintDlgW(&pd));
    EXPECT_EQ(pd.nCopies, 2);
    ASSERT_NE(pd.hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSX), 300);
    DeleteDC(pd.hDC);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
    // The service outlives the test unless cleared, and would answer later dialogs.
    xeport::SetPrintDialogService(nullptr);
}
