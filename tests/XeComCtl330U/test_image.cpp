// Images of form documents: their properties and what they save, the kind of source an
// ImageID names, pictures that come as BLOB values (bad ones included), and what a
// static image paints through the form: background, picture by fill type and text.
#include <xeport/gditools.h>
#include <xeport/commctrl.h>
#include <xeport/imagecodec.h>
#include <xeport/userdraw.h>

#include <cstdio>

#include "XePlatformLib/Xe_DatasetComp.h"
#include "components/XeImage/Xe_Image.h"
#include "components/XeImage/Xe_ImageCompWin32.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "button_fixtures.h"
#include "picture_fixtures.h"

namespace {

using namespace buttontest;
using picturetest::GifBuilder;

// The paint tests count on this rectangle: drawn with its corner at the surface's origin, the
// image covers x 0 to 39 and y 0 to 19, and points beyond that must stay untouched.
std::u16string Image(const char16_t* id, const std::u16string& extra = u"") {
    return Element(u"XeImage", id, 10, 10, 40, 20, extra);
}

Xe_Variant Blob(const std::vector<BYTE>& bytes) {
    Xe_Variant value;
    value.SetBinary(bytes.data(), (int)bytes.size());
    return value;
}

class ImageTest : public ButtonOnForm {
protected:
    // gtest runs the constructor before SetUp, so the type name is in place by the time the form
    // is prepared.
    ImageTest() { typeNames = {u"XeImage"}; }
    // Gives null when there is no such part or when it is of another type, so tests dereference it
    // only for images they have built.
    Xe_Image* Img(const WCHAR* id) { return dynamic_cast<Xe_Image*>(form->Part(id)); }
    // Hands the value over as it is. Put passes text, which could not carry a BLOB or the null
    // value.
    LONG PutValue(const WCHAR* id, const Xe_Variant& value) {
        return form->Part(id)->SetProperty(Xe_WString(u"ImageID"), nullptr, value);
    }
    // An image without a picture answers "0x0"; the text "<no array>" means that the method did
    // not return a pair at all.
    std::string Size(const WCHAR* id) {
        Xe_Variant result;
        form->Part(id)->CallMethod(Xe_WString(u"GetImageSize"), nullptr, result);
        const Xe_VariantList* list = result.GetConstArray();
        if (!list || list->Count() != 2) return "<no array>";
        return Text(*list->GetItem(0)) + "x" + Text(*list->GetItem(1));
    }
};

TEST(ImageSource, KindOfAnImageIdText) {
    struct Case {
        const char16_t* text;
        int kind;
    } cases[] = {{u"logo", -1},        {u"logo.", -1},   {u"", -1},          {u"a.gif", 0},
                 {u"dir/a.b.png", 0},  {u"http://h", 0}, {u"x://y.", 0},     {u"a.b.", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, Xe_Image::GetImageSourceKind(Xe_WString(c.text))) << U8(c.text);
}

TEST_F(ImageTest, PropertiesReadBackAsSetAndFallBack) {
    ASSERT_EQ(0, form->Build(Image(u"i1", u"FillType='tile'")));
    EXPECT_EQ("1", Prop(u"i1", u"Static")); // never set
    EXPECT_EQ("TILE", Prop(u"i1", u"FillType"));
    // The rows run in order on one image and build on each other. The first starts from the TILE
    // of the document, and vCenter replaces the Bottom set just before with Middle. Unknown words
    // fall back to a fixed value and do not keep the old one: "odd" gives NONE and "nowhere" gives
    // Left.
    struct Case {
        const WCHAR* name;
        const WCHAR* value;
        const WCHAR* readName;
        const char* read;
    } cases[] = {
        {u"Stretch", u"FALSE", u"FillType", "NONE"}, // clears TILE too
        {u"Stretch", u"1", u"FillType", "STRETCH"},
        {u"FillType", u"odd", u"FillType", "NONE"},
        {u"VAlign", u"Bottom", u"VAlign", "Bottom"},
        {u"Align", u"vCenter", u"Align", "vCenter"},
        {u"Align", u"vCenter", u"VAlign", "Middle"},
        {u"Align", u"nowhere", u"Align", "Left"},
        {u"VAlign", u"somewhere", u"VAlign", "Top"},
        {u"Transparent", u"1", u"Transparent", "TRUE"},
        {u"Transparent", u"yes", u"Transparent", "FALSE"},
        {u"LeftMargin", u"5", u"LeftMargin", "5"},
        {u"Repeatcnt", u"3", u"Repeatcnt", "3"},
        {u"LastLoadDataOnly", u"TRUE", u"LastLoadDataOnly", "1"},
        {u"WordWrap", u"true", u"WordWrap", "1"},
        // Static is taken only before the window object exists.
        {u"Static", u"FALSE", u"Static", "1"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(0, Put(u"i1", c.name, c.value)) << U8(c.name);
        EXPECT_EQ(c.read, Prop(u"i1", c.readName)) << U8(c.name) << "=" << U8(c.value);
    }
    EXPECT_EQ("0x0", Size(u"i1"));
}

TEST_F(ImageTest, SavesOnlyWhatDiffersFromItsStart) {
    // One image keeps its start values and the other departs from them, so the test shows both
    // what is left out of the saved form and what has to be in it.
    ASSERT_EQ(0, form->Build(Image(u"plain") +
                             Image(u"set", u"ImageID='logo' Repeatcnt='2' Text='hi' "
                                           u"LeftMargin='3' FillType='STRETCH' Align='Right' "
                                           u"VAlign='Top' Transparent='TRUE' WordWrap='TRUE' "
                                           u"Border='Flat'")));
    EXPECT_EQ("<absent>", SavedAs(u"plain", "ImageID"));
    EXPECT_EQ("<absent>", SavedAs(u"plain", "FillType"));
    EXPECT_EQ("<absent>", SavedAs(u"plain", "Static"));
    const std::pair<const char*, const char*> saved[] = {
        {"ImageID", "logo"},   {"Repeatcnt", "2"}, {"Text", "hi"},         {"LeftMargin", "3"},
        {"FillType", "STRETCH"}, {"Align", "Right"}, {"VAlign", "Top"},    {"Transparent", "TRUE"},
        {"WordWrap", "TRUE"}};
    for (const auto& [name, value] : saved) EXPECT_EQ(value, SavedAs(u"set", name)) << name;
}

const char16_t kHandlers[] = u"OnLoadError='fnErr' OnLoadCompleted='fnDone'";
const char16_t kScript[] = u"function fnErr(obj, code, text) {}\nfunction fnDone(obj) {}";

TEST_F(ImageTest, BlobValuesAreDecodedAtOnceAndBadOnesReported) {
    ASSERT_EQ(0, form->Build(Image(u"i1", kHandlers), kScript));
    // Nine bytes that are no picture: the call itself returns -1 and the handler fires before it
    // returns, so no messages need to be pumped before looking at the events.
    EXPECT_EQ(-1, PutValue(u"i1", Blob({'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'})));
    ASSERT_EQ(1u, form->Named("OnLoadError").size());
    EXPECT_NE(std::string::npos,
              form->Named("OnLoadError")[0].find("-1,Fail to Loading BLOB image data"))
        << form->Named("OnLoadError")[0];
    EXPECT_TRUE(form->Named("OnLoadCompleted").empty());
    EXPECT_EQ("0x0", Size(u"i1"));

    EXPECT_EQ(0, PutValue(u"i1", Blob(picturetest::ThreeFrames(10, 0))));
    EXPECT_EQ(1u, form->Named("OnLoadCompleted").size());
    EXPECT_EQ("8x4", Size(u"i1"));
    // The picture came as data and not by name, so ImageID reads back empty.
    EXPECT_EQ("", Prop(u"i1", u"ImageID"));
    // A GIF from a BLOB keeps the count its data gives (0: without end).
    EXPECT_EQ(0, Img(u"i1")->GetImageWnd()->Picture().GetRepeatCount());

    // Null empties the picture and fires nothing.
    form->events.clear();
    EXPECT_EQ(0, PutValue(u"i1", Xe_Variant()));
    EXPECT_EQ("0x0", Size(u"i1"));
    EXPECT_TRUE(form->events.empty());
}

TEST_F(ImageTest, ANameWithoutExtensionTakesTheImageListsAndFiresNothing) {
    ASSERT_EQ(0, form->Build(Image(u"i1", kHandlers), kScript));
    // A name found in no image list is still accepted with 0. Looking it up is not a load, so
    // neither the error nor the completion handler runs.
    EXPECT_EQ(0, Put(u"i1", u"ImageID", u"nosuchimage"));
    EXPECT_EQ(-1, Img(u"i1")->GetSourceKind());
    EXPECT_TRUE(form->Named("OnLoadError").empty());
    EXPECT_TRUE(form->Named("OnLoadCompleted").empty());
    // The same text in another case does nothing.
    EXPECT_EQ(0, Put(u"i1", u"ImageID", u"NOSUCHIMAGE"));
    // The first spelling is kept, which shows that the second set ended at the comparison of
    // names, made without regard to case.
    EXPECT_EQ("nosuchimage", Prop(u"i1", u"ImageID"));
}

// A static image drawn through the form into a memory DC.
class ImagePaint : public ImageTest {
protected:
    // A gray 80 x 60 surface, larger than the 40 x 20 image. A pixel that still reads 0x808080 was
    // not painted, which is how the tests see clipping and transparency.
    struct Surface {
        Surface() {
            dc = CreateCompatibleDC(nullptr);
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof bi.bmiHeader;
            bi.bmiHeader.biWidth = 80;
            // A negative height stores the rows from the top down.
            bi.bmiHeader.biHeight = -60;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            void* bits = nullptr;
            bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
            old = SelectObject(dc, bitmap);
            RECT all{0, 0, 80, 60};
            HBRUSH gray = CreateSolidBrush(0x808080);
            FillRect(dc, &all, gray);
            DeleteObject(gray);
        }
        ~Surface() {
            // The old bitmap is selected back first, because GDI does not delete a bitmap that is
            // still selected into a device context.
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bitmap);
        }
        // The mask leaves the three colour bytes of a COLORREF, with red lowest: pure red reads as
        // 0x0000FF.
        COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
        HDC dc;
        HBITMAP bitmap;
        HGDIOBJ old;
    };
};

TEST_F(ImagePaint, AStillPictureTilesFromTheTopLeftOverTheFormColour) {
    // 16 x 16: red top-left quadrant, green top-right, blue bottom-left, white bottom-right.
    GifBuilder g(16, 16);
    // The pixel value is a colour index from 0 to 3: 1 is added in the right half and 2 in the
    // lower half. Pixel (9, 9) gets 1 + 2 = 3 and (1, 1) gets 0.
    std::vector<BYTE> px(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) px[(size_t)y * 16 + x] = (BYTE)((x >= 8) + 2 * (y >= 8));
    ASSERT_EQ(0, form->Build(Image(u"i1", u"FillType='TILE'")));
    ASSERT_EQ(0, PutValue(u"i1", Blob(g.Image(0, 0, 16, 16, 0, px).Done())));
    Surface s;
    // The image lies at (10, 10) of the form, 40 x 20; drawn with the origin there.
    form->Part(u"i1")->OnDraw(s.dc, 10, 10);
    // Tiles repeat every 16 pixels, so the 40 x 20 image ends inside the third column and the
    // second row. Point (39, 1) is column 7 of its tile and still red, (1, 17) is row 1 of the
    // second row of tiles, and 41 and 21 lie outside.
    struct Case {
        int x, y;
        COLORREF colour;
    } cases[] = {
        {1, 1, picturetest::kColours[0]},   {17, 1, picturetest::kColours[0]},
        {33, 1, picturetest::kColours[0]},  {39, 1, picturetest::kColours[0]}, // 8 wide
        {41, 1, 0x808080},                  {1, 17, picturetest::kColours[0]}, // 4 high
        {1, 21, 0x808080},                  {9, 9, picturetest::kColours[3]},
    };
    for (const Case& c : cases) EXPECT_EQ(c.colour, s.At(c.x, c.y)) << c.x << "," << c.y;
}

TEST_F(ImagePaint, ANonTransparentImageFillsWithTheFormColourOrItsDisabledOne) {
    ASSERT_EQ(0, form->Build(Image(u"i1") + Image(u"i2", u"Transparent='TRUE'") +
                             Image(u"i3", u"Enable='FALSE' DisableBkColor='#010203'")));
    const COLORREF bk = GetRGBColor(form->GetRealBKColor(), global.get());
    // The transparent image must leave the gray alone. The disabled one uses its own colour:
    // '#010203' is written red first, while a COLORREF keeps red in the lowest byte, so it becomes
    // 0x030201.
    struct Case {
        const WCHAR* id;
        COLORREF colour;
    } cases[] = {{u"i1", bk}, {u"i2", 0x808080}, {u"i3", 0x030201}};
    for (const Case& c : cases) {
        // All three images have the same rectangle, so each needs a fresh surface to show what it
        // painted itself.
        Surface s;
        form->Part(c.id)->OnDraw(s.dc, 10, 10);
        EXPECT_EQ(c.colour, s.At(5, 5)) << U8(c.id);
    }
}

TEST_F(ImagePaint, TheTextIsPlacedByVAlignAndMovedByTheLeftMargin) {
    struct Case {
        const char16_t* extra;
        int top;  // of the drawn text, from the image's top; -1: the measured height
        int left; // from the image's left
    } cases[] = {
        {u"VAlign='Middle'", -2, 0}, {u"VAlign='Bottom'", -3, 0}, {u"VAlign='Top'", 0, 0},
        {u"LeftMargin='5' VAlign='Top'", 0, 5}, {u"LeftMargin='-1' VAlign='Top'", 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(0, form->Build(Element(u"XeImage", u"i1", 10, 10, 100, 101,
                                         std::u16string(u"Text='hi' Align='Left' ") + c.extra)));
        // A recording device context keeps the drawing calls, so the text's rectangle can be read
        // exactly and need not be searched for among pixels.
        HDC dc = xeport::CreateRecordingDC(600, 440);
        form->Part(u"i1")->OnDraw(dc, 0, 0);
        const std::vector<std::string> drawn = TextsDrawn(xeport::TakeRecordedCalls(dc));
        DeleteDC(dc);
        ASSERT_EQ(1u, drawn.size()) << U8(c.extra);
        // The rectangle's four numbers follow the closing quote of the text. Searching from the
        // end finds that quote even if the text had quotes of its own.
        const size_t close = drawn[0].rfind('"');
        RECT r{};
        std::sscanf(drawn[0].c_str() + close + 1, "%d %d %d %d", &r.left, &r.top, &r.right,
                    &r.bottom);
        // The height depends on the font, so the text is measured with the font of the image
        // itself and no fixed number is expected.
        HFONT font = form->Part(u"i1")->GetFont();
        HDC measure = xeport::CreateRecordingDC(10, 10);
        HGDIOBJ old = font ? SelectObject(measure, font) : nullptr;
        SIZE size{};
        GetTextExtentPoint32W(measure, u"hi", 2, &size);
        if (old) SelectObject(measure, old);
        DeleteDC(measure);
        // -2 and -3 in the table stand for middle and bottom; other values are used as they are.
        // With a text 16 high the middle is (101 - 16) / 2 = 42, rounded down, and the bottom is
        // 101 - 16 = 85.
        const int top = c.top == -2 ? (101 - size.cy) / 2 : c.top == -3 ? 101 - size.cy : c.top;
        // The form is drawn with its origin at 0, so the image's own position of 10 comes on top.
        // A left margin of -1 counts as none.
        EXPECT_EQ(10 + top, r.top) << U8(c.extra);
        EXPECT_EQ(10 + c.left, r.left) << U8(c.extra);
    }
}

TEST_F(ImageTest, ABlobBeforeTheWindowObjectIsShownAtCreationWithoutADownload) {
    // Made directly and not by a form, so that the property can be set while no window object
    // exists.
    Xe_Image image;
    ASSERT_EQ(0, image.SetProperty(Xe_WString(u"ImageID"), nullptr,
                                   Blob(picturetest::ThreeFrames(10, 2))));
    // -2 marks a picture that came as data, beside the -1 and 0 that a text gives.
    EXPECT_EQ(-2, image.GetSourceKind());
    EXPECT_EQ(nullptr, image.GetImageWnd());
    image.OnCreateComponent(nullptr, nullptr, 100);
    ASSERT_NE(nullptr, image.GetImageWnd());
    // The three frames given before creation have to arrive in the window object, and with the
    // data at hand no download may be started.
    EXPECT_EQ(3u, image.GetImageWnd()->Picture().GetFrames().size());
    EXPECT_EQ(nullptr, image.GetPendingDownload());
}

TEST_F(ImageTest, BoundImagesFollowTheirColumnsOfNamesAndBlobsAsTheRowMoves) {
    const std::u16string datasets =
        u"<Datasets><Dataset Id='ds'><Contents><colinfo id='pic' type='BLOB' size='0'/>"
        u"<colinfo id='name' type='STRING' size='40'/>"
        u"<record><name>logo</name></record><record><name>pic.</name></record>"
        u"<record></record></Contents></Dataset></Datasets>";
    ASSERT_EQ(0, form->Build(datasets +
                                 Image(u"blob", std::u16string(kHandlers) +
                                                    u" BindDataset='ds' Column='pic'") +
                                 Image(u"named", u"BindDataset='ds' Column='name'"),
                             kScript));
    Xe_DatasetComp* ds = form->GetDatasetComp(u"ds");
    ASSERT_NE(nullptr, ds);
    const Xe_Variant gif = Blob(picturetest::ThreeFrames(10, 0));
    // Just row 1 gets a picture; in the other two the column stays empty.
    ds->GetDataset()->SetColumn(1, u"pic", &gif);
    struct Case {
        int row;
        const char* size;   // of the BLOB image
        const char* name;   // the named image's ImageID
        int kind;           // and its source kind
    } cases[] = {{1, "8x4", "pic.", -1}, {0, "0x0", "logo", -1}, {2, "0x0", "", -1}};
    // The row with the picture comes first, so the move to row 0 has to clear a picture already
    // shown. Row 2 has no name either and must empty the ImageID that row 0 has set. "pic." ends
    // in a dot and is therefore a list name, kind -1.
    for (const Case& c : cases) {
        ds->SetRowPosition(c.row);
        EXPECT_EQ(c.size, Size(u"blob")) << c.row;
        EXPECT_EQ(c.name, Prop(u"named", u"ImageID")) << c.row;
        EXPECT_EQ(c.kind, Img(u"named")->GetSourceKind()) << c.row;
    }
}

// ---- a non-static image: a window of its own

const char16_t kMouse[] =
    u"Static='FALSE' OnMouseDown='fnDown' OnMouseUp='fnUp' OnClick='fnClick' "
    u"OnRButtonDown='fnRDown' OnRButtonUp='fnRUp'";
// The handlers are empty because the tests read what was fired from form->events.
const char16_t kMouseScript[] =
    u"function fnDown(obj, b, x, y) {}\nfunction fnUp(obj, b, x, y) {}\n"
    u"function fnClick(obj, x, y) {}\nfunction fnRDown(obj, x, y) {}\n"
    u"function fnRUp(obj, x, y) {}";

TEST_F(ImageTest, ButtonsFireTheirNumbersAndTheLeftOneAClickAfter) {
    ASSERT_EQ(0, form->Build(Image(u"i1", kMouse), kMouseScript));
    ASSERT_NE(nullptr, form->Wnd(u"i1"));
    EXPECT_EQ("0", Prop(u"i1", u"Static"));
    // The button numbers are 0 for left, 1 for middle and 2 for right. OnClick belongs to the left
    // button and comes before its OnMouseUp. The right button fires its own event ahead of the
    // general one, both going down and coming up.
    struct Case {
        int button;
        std::vector<std::string> events;
    } cases[] = {
        {VK_LBUTTON, {"OnMouseDown(0,5,6)", "OnClick(5,6)", "OnMouseUp(0,5,6)"}},
        {VK_MBUTTON, {"OnMouseDown(1,5,6)", "OnMouseUp(1,5,6)"}},
        {VK_RBUTTON,
         {"OnRButtonDown(5,6)", "OnMouseDown(2,5,6)", "OnRButtonUp(5,6)", "OnMouseUp(2,5,6)"}},
    };
    for (const Case& c : cases) {
        form->events.clear();
        Click(u"i1", 5, 6, c.button);
        // Hover and focus events also arise from a click and are not the subject here, so they are
        // dropped by the beginning of their names.
        std::vector<std::string> mouse;
        for (const std::string& e : form->events)
            if (e.rfind("OnMouseOver", 0) != 0 && e.rfind("OnFocus", 0) != 0) mouse.push_back(e);
        EXPECT_EQ(c.events, mouse) << c.button;
    }
}

TEST_F(ImageTest, FocusEventsFollowTheFormsBookkeepingAndItsFocusState) {
    ASSERT_EQ(0, form->Build(Image(u"i1", u"Static='FALSE' OnFocus='fnIn' OnKillFocus='fnOut'") +
                                 Element(u"XeImage", u"i2", 10, 40, 40, 20,
                                         u"Static='FALSE' OnFocus='fnIn' OnKillFocus='fnOut'"),
                             u"function fnIn(obj) {}\nfunction fnOut(obj) {}"));
    Focus(u"i1");
    Focus(u"i2");
    // Moving on to i2 first takes the focus from i1 and then gives it to i2, which makes three
    // events for two calls.
    EXPECT_EQ((std::vector<std::string>{"OnFocus()", "OnKillFocus()", "OnFocus()"}), form->events);
    EXPECT_EQ(form->Wnd(u"i2"), form->GetFocusedHwnd());
    // With the form's focus state 0x31 the focus arrives silently.
    form->events.clear();
    global->m_nFocusState = 0x31;
    Focus(u"i1");
    EXPECT_TRUE(form->Named("OnFocus").empty());
    // Set back to 0 so that the silence does not last beyond this check.
    global->m_nFocusState = 0;
}

TEST_F(ImageTest, AHandlerDestroyingItsImageEndsTheHandlingThere) {
    ASSERT_EQ(0, form->Build(Image(u"i1", u"Static='FALSE' OnMouseDown='fnGone' OnClick='fnClick'"),
                             u"function fnGone(obj, b, x, y) { Destroy(\"i1\"); }\n"
                             u"function fnClick(obj, x, y) {}"));
    // The handle is kept beforehand, since the form can no longer give it once the image is
    // destroyed.
    HWND hwnd = form->Wnd(u"i1");
    ASSERT_NE(nullptr, hwnd);
    // The press runs the handler that destroys the image. The release that follows finds no image,
    // so the OnClick that normally goes with it must not fire.
    Click(u"i1", 5, 5);
    EXPECT_EQ(nullptr, form->Part(u"i1"));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(form->Named("OnClick").empty());
}

TEST_F(ImageTest, AWindowedImagePaintsItsPictureAndValidatesWithRedrawOff) {
    ASSERT_EQ(0, form->Build(Image(u"i1", u"Static='FALSE'")));
    HWND hwnd = form->Wnd(u"i1");
    ASSERT_NE(nullptr, hwnd);
    GifBuilder g(16, 16);
    // Colour index 2 fills the whole picture, the blue that is looked for below.
    ASSERT_EQ(0, PutValue(u"i1", Blob(g.Image(0, 0, 16, 16, 2).Done())));
    UpdateWindow(hwnd);
    EXPECT_EQ(0x0000FFu, PixelOf(hwnd, 3, 3) & 0xFFFFFF); // blue, as 0x00RRGGBB
    ASSERT_EQ(0, Put(u"i1", u"Redraw", u"FALSE"));
    // Windows keeps sending WM_PAINT while any part of a window is invalid. With redraw off
    // nothing is drawn, but the window has to validate itself all the same, or the messages would
    // never end.
    InvalidateRect(hwnd, nullptr, TRUE);
    Pump();
    RECT pending{};
    EXPECT_FALSE(GetUpdateRect(hwnd, &pending, FALSE));
}

// The see-through pixels of a list bitmap (0x808000) and what lies beside or below it
// are erased with the form's colour; the opaque pixels are left for the paint. The
// same image runs through the fill types, so a region kept from the last one shows.
TEST_F(ImagePaint, ErasingAListBitmapFillsOnlyItsSeeThroughPixels) {
    // 16 x 8, see-through in its first four columns.
    const auto bmp = BmpFile(16, 8, [](int x, int) { return x < 4 ? 0x008080u : 0xff0000u; });
    // Bitmap files give colours as 0xRRGGBB, so their 0x008080 is the COLORREF 0x808000 that
    // counts as see-through.
    ASSERT_EQ(0, form->Build(Image(u"i1", u"Static='FALSE' ImageID='strip'"), u"",
                             ImagesElement({{"strip", bmp}})));
    HWND hwnd = form->Wnd(u"i1");
    ASSERT_NE(nullptr, hwnd);
    ASSERT_NE(nullptr, Img(u"i1")->GetListBitmap());
    const COLORREF bk = GetRGBColor(form->GetRealBKColor(), global.get());
    // If the form's colour were the surface's gray, erased and untouched pixels would look the
    // same and the cases below would prove nothing.
    ASSERT_NE(0x808080u, bk);
    // NONE erases columns 0 to 3 and everything beside the 16 x 8 bitmap. STRETCH widens 16 to 40,
    // so the see-through part ends at 4 x 2.5 = 10: x 8 is erased and 12 is not. TILE repeats it:
    // 33 is column 1 of the third tile and erased, 37 is column 5 and left alone. Point 41 lies
    // outside the window.
    struct Case {
        const WCHAR* fill;
        int x, y;
        bool erased;
    } cases[] = {
        {u"NONE", 1, 1, true},      {u"NONE", 8, 1, false},      {u"NONE", 20, 1, true},
        {u"NONE", 8, 12, true},     {u"NONE", 41, 1, false},     {u"STRETCH", 8, 1, true},
        {u"STRETCH", 12, 1, false}, {u"STRETCH", 30, 15, false}, {u"TILE", 17, 1, true},
        {u"TILE", 24, 1, false},    {u"TILE", 8, 9, false},      {u"TILE", 33, 9, true},
        {u"TILE", 37, 17, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(0, Put(u"i1", u"FillType", c.fill));
        Surface s;
        // The message is sent directly with the test's surface, so what shows there comes from
        // erasing alone, without the paint that normally follows.
        SendMessageW(hwnd, WM_ERASEBKGND, (WPARAM)s.dc, 0);
        EXPECT_EQ(c.erased ? bk : 0x808080u, s.At(c.x, c.y))
            << U8(c.fill) << " " << c.x << "," << c.y;
    }
}

TEST_F(ImageTest, TheColourRegionFollowsTheBitmapStretched) {
    ASSERT_EQ(0, form->Build(Image(u"i1", u"Static='FALSE'")));
    Xe_ImageCompWin32* window = Img(u"i1")->GetImageWnd();
    ASSERT_NE(nullptr, window);
    // See-through where x equals y, so pixels (0, 0) and (1, 1). Doubled, they cover x 0 to 1 with
    // y 0 to 1, and x 2 to 3 with y 2 to 3, which the division by 2 below checks.
    const auto bmp = BmpFile(4, 2, [](int x, int y) { return x == y ? 0x008080u : 0xffffffu; });
    HBITMAP bitmap = xeport::DecodeImageFile(bmp.data(), bmp.size());
    ASSERT_NE(nullptr, bitmap);
    // Twice as wide and high: each see-through pixel becomes a 2 x 2 square.
    HRGN region = window->CreateColorRegion(bitmap, 0x808000, 8, 4);
    ASSERT_NE(nullptr, region);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(x / 2 == y / 2, PtInRegion(region, x, y) != FALSE) << x << "," << y;
    // The region belongs to the caller, who has to delete it.
    DeleteObject(region);
    EXPECT_EQ(nullptr, window->CreateColorRegion(nullptr, 0x808000, 8, 4));
    DeleteObject(bitmap);
}

// In design mode Static makes the window again as the other kind, with its tool tip
// and its picture; at run time the kind stays.
TEST_F(ImageTest, StaticInDesignModeRemakesTheWindowAndItsToolTip) {
    ASSERT_EQ(0, form->Build(Image(u"i1", u"Static='FALSE' ToolTipText='tip'") +
                             Image(u"i2", u"Static='FALSE'")));
    // -1 stands for a missing tool tip window, so it cannot be mistaken for a window without
    // tools, which gives 0.
    auto toolCount = [&] {
        HWND tips = form->GetFormWnd() ? form->GetFormWnd()->GetToolTipWnd() : nullptr;
        return tips ? (int)SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0) : -1;
    };
    HWND first = form->Wnd(u"i1");
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(1, toolCount());
    // Run time: ignored.
    ASSERT_EQ(0, Put(u"i2", u"Static", u"TRUE"));
    EXPECT_EQ("0", Prop(u"i2", u"Static"));
    EXPECT_NE(nullptr, form->Wnd(u"i2"));

    // From here on i1 may change its kind; i2 above was refused because it was not in design mode.
    Img(u"i1")->SetDesignTime(1);
    ASSERT_EQ(0, Put(u"i1", u"Static", u"TRUE"));
    EXPECT_EQ("1", Prop(u"i1", u"Static"));
    // The old window has to go together with its tool. A tool left behind would refer to a handle
    // that no longer exists, and the count of 0 below rules that out.
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(nullptr, form->Wnd(u"i1"));
    EXPECT_EQ(0, toolCount());
    // Drawn by the form now: the picture is there again once set.
    GifBuilder g(16, 16);
    ASSERT_EQ(0, PutValue(u"i1", Blob(g.Image(0, 0, 16, 16, 2).Done())));
    EXPECT_EQ("16x16", Size(u"i1"));

    ASSERT_EQ(0, Put(u"i1", u"Static", u"FALSE"));
    // Going back makes a new window, which has to be visible and have its tool tip registered
    // again without the document being read once more.
    HWND second = form->Wnd(u"i1");
    ASSERT_NE(nullptr, second);
    EXPECT_TRUE(IsWindowVisible(second));
    EXPECT_EQ(1, toolCount());
    UpdateWindow(second);
    // A set that keeps the kind makes nothing new.
    ASSERT_EQ(0, Put(u"i1", u"Static", u"FALSE"));
    EXPECT_EQ(second, form->Wnd(u"i1"));
}

// A list bitmap that no longer reads (the form made its image lists again) is taken
// again in design mode; at run time nothing of it is drawn.
TEST_F(ImagePaint, AListBitmapThatNoLongerReadsIsTakenAgainInDesignMode) {
    const auto red = BmpFile(16, 8, [](int, int) { return 0xff0000u; });
    ASSERT_EQ(0, form->Build(Image(u"i1", u"ImageID='red'"), u"", ImagesElement({{"red", red}})));
    const COLORREF bk = GetRGBColor(form->GetRealBKColor(), global.get());
    struct Case {
        int design;
        COLORREF colour;
    } cases[] = {{0, bk}, {1, 0x0000FF}};
    for (const Case& c : cases) {
        Xe_Image* image = Img(u"i1");
        image->SetDesignTime(c.design);
        // Emptied first because setting the name it already has does nothing; this way the second
        // set really looks the bitmap up again.
        ASSERT_EQ(0, Put(u"i1", u"ImageID", u""));
        ASSERT_EQ(0, Put(u"i1", u"ImageID", u"red"));
        ASSERT_NE(nullptr, image->GetListBitmap());
        // Deleting the bitmap behind the image's back leaves it with a handle that no longer
        // reads, as after the form has made its lists again.
        DeleteObject(image->GetListBitmap());
        Surface s;
        form->Part(u"i1")->OnDraw(s.dc, 10, 10);
        EXPECT_EQ(c.colour, s.At(3, 3)) << c.design;
        if (c.design) {
            BITMAP bm{};
            // GetObjectW returns the structure's size for a live bitmap and 0 for a dead handle,
            // so this shows that the image now holds a valid one.
            EXPECT_EQ((int)sizeof bm, GetObjectW(image->GetListBitmap(), sizeof bm, &bm));
        }
    }
}

// What the window does with keys, the cursor and moves of its component.
namespace seen {
// Filled by the procedure below and shared by whoever uses it, so a test clears it before sending
// its keys.
std::vector<std::pair<UINT, WPARAM>> messages;
LRESULT CALLBACK Default(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) messages.emplace_back(message, wParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
} // namespace seen

TEST_F(ImageTest, F10NeverReachesTheDefaultProcedureButTheScriptSeesIt) {
    ASSERT_EQ(0, form->Build(Image(u"i1", u"Static='FALSE' OnKeyDown='fnKey'"),
                             u"function fnKey(obj, key, shift, ctrl, alt, low, high) {}"));
    HWND hwnd = form->Wnd(u"i1");
    ASSERT_NE(nullptr, hwnd);
    Xe_ImageCompWin32* window = Img(u"i1")->GetImageWnd();
    // The window hands messages it does not finish itself to this pointer, so replacing it shows
    // which keys get that far.
    window->m_pfnSuperWindowProc = seen::Default;
    seen::messages.clear();
    // F10 comes as a system key, with Alt told in the key data or not.
    for (LPARAM data : {(LPARAM)1, (LPARAM)(1 | KF_ALTDOWN << 16)})
        SendMessageW(hwnd, WM_SYSKEYDOWN, VK_F10, data);
    // An ordinary key serves as the control: it has to be recorded, or an empty list would just
    // mean that the recorder never ran.
    SendMessageW(hwnd, WM_KEYDOWN, 'A', 1);
    // Put back before the checks, so that the window ends its life with the real default
    // procedure.
    window->m_pfnSuperWindowProc = DefWindowProcW;
    EXPECT_EQ((std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'A'}}), seen::messages);
    int f10 = 0;
    // VK_F10 is 121. Both presses above have to reach the script, with and without the Alt flag,
    // although neither reached the default procedure.
    for (const std::string& e : form->Named("OnKeyDown")) f10 += e.rfind("OnKeyDown(121,", 0) == 0;
    EXPECT_EQ(2, f10);
}

TEST_F(ImageTest, TheNamedCursorShowsOverTheWindow) {
    ASSERT_EQ(0, form->Build(Image(u"i1", u"Static='FALSE' Cursor='hand'")));
    HWND hwnd = form->Wnd(u"i1");
    ASSERT_NE(nullptr, hwnd);
    // Starting from the arrow makes sure that the hand seen afterwards was set by this message.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(hwnd, WM_SETCURSOR, (WPARAM)hwnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), GetCursor());
    ASSERT_EQ(0, Put(u"i1", u"Cursor", u"IBEAM"));
    // The new name takes effect with the next cursor message. Standard cursors are shared, so
    // loading one again gives the same handle to compare with.
    SendMessageW(hwnd, WM_SETCURSOR, (WPARAM)hwnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(LoadCursorW(nullptr, IDC_IBEAM), GetCursor());
}

TEST_F(ImageTest, AMovedImageTakesItsNewPlaceInTheScrolledParent) {
    ASSERT_EQ(0, form->Build(Image(u"i1", u"Static='FALSE'")));
    HWND hwnd = form->Wnd(u"i1");
    ASSERT_NE(nullptr, hwnd);
    auto place = [&] {
        RECT r{};
        GetWindowRect(hwnd, &r);
        // GetWindowRect answers in screen coordinates. Both corners are turned into the parent's
        // in one call, since a RECT is laid out as two points.
        MapWindowPoints(nullptr, GetParent(hwnd), (POINT*)&r, 2);
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
    };
    ASSERT_EQ("10,10,40x20", place());
    ASSERT_EQ(0, Put(u"i1", u"Left", u"30"));
    ASSERT_EQ(0, Put(u"i1", u"Height", u"25"));
    EXPECT_EQ("30,10,40x25", place());
    // Moved through the window object with the parent scrolled: the window lies where
    // the scrolled view shows the rectangle.
    HWND parent = GetParent(hwnd);
    // The parent is scrolled 7 across and, after the change to nPos, 3 down.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_POS | SIF_PAGE, 0, 500, 100, 7, 0};
    SetScrollInfo(parent, SB_HORZ, &info, FALSE);
    info.nPos = 3;
    SetScrollInfo(parent, SB_VERT, &info, FALSE);
    Img(u"i1")->GetImageWnd()->OnMoveWindow(RECT{20, 20, 60, 40});
    // The left edge is 20 - 7 = 13 and the top 20 - 3 = 17. Scrolling moves the window but leaves
    // its size at 40 x 20.
    EXPECT_EQ("13,17,40x20", place());
}

// A list bitmap larger than the image is cut at it for NONE and TILE and shrunk to it
// for STRETCH; its see-through pixels show the form's colour.
TEST_F(ImagePaint, AListBitmapLargerThanTheImageIsCutOrShrunkByTheFillType) {
    // 60 x 30: red left of x 30, blue right of it, see-through in its first two rows.
    const auto big = BmpFile(60, 30, [](int x, int y) {
        return y < 2 ? 0x008080u : x < 30 ? 0xff0000u : 0x0000ffu;
    });
    ASSERT_EQ(0, form->Build(Image(u"i1", u"ImageID='big'"), u"", ImagesElement({{"big", big}})));
    const COLORREF bk = GetRGBColor(form->GetRealBKColor(), global.get());
    const COLORREF red = 0x0000FF, blue = 0xFF0000;
    // NONE and TILE show the bitmap's first 40 x 20 pixels, so the change of colour stays at x 30.
    // STRETCH shrinks 60 to 40 and moves it to 20: x 18 comes from about column 27 and is red, x
    // 25 from about 37 and is blue. Points 41 and 21 lie outside the image and keep the gray.
    struct Case {
        const WCHAR* fill;
        int x, y;
        COLORREF colour;
    } cases[] = {
        {u"NONE", 25, 5, red},     {u"NONE", 35, 5, blue},   {u"NONE", 41, 5, 0x808080},
        {u"NONE", 5, 0, bk},       {u"NONE", 5, 21, 0x808080}, {u"TILE", 25, 5, red},
        {u"TILE", 39, 19, blue},   {u"STRETCH", 18, 5, red}, {u"STRETCH", 25, 5, blue},
        {u"STRETCH", 39, 19, blue},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(0, Put(u"i1", u"FillType", c.fill));
        Surface s;
        form->Part(u"i1")->OnDraw(s.dc, 10, 10);
        EXPECT_EQ(c.colour, s.At(c.x, c.y)) << U8(c.fill) << " " << c.x << "," << c.y;
    }
}

} // namespace
