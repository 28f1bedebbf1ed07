// The signature pad's value on forms of documents: signature data after strokes, plain
// and framed, set back and shown, refused when it is not the pad's, emptied, and saved
// as BMP, gray JPEG and GIF files.
#include <xeport/imagecodec.h>
#include <xeport/msgbox.h>

#include <fstream>
#include <sstream>

#include "sign_fixtures.h"
#include "xe_replace_temps.h"

namespace {

using namespace signtest;

// Result codes with the high bit set, so the casts make them negative ints that compare directly
// with the LONG answers. The first two are both returned and, in the system-log mode, reported.
// The third is only reported: a save that fails answers -1 and names its cause through the report.
constexpr int kBadArgument = (int)0x83b01008;
constexpr int kBadData = (int)0x81a90134;
constexpr int kNotSaved = (int)0x83aa0106;

// Rows of 200 pixels: 28 bytes; 80 of them.
constexpr size_t kPadBytes = 62 + 28 * 80;

// Ends of the level stroke most tests draw. Probes rely on it: (70, 30) lies on the ink and (70,
// 60) well below it, so moving these points means moving the probes too.
const POINT kFrom{20, 30}, kTo{120, 30};

std::string Folder() {
    const char* base = getenv("XDG_CACHE_HOME");
    return std::string(base ? base : "/tmp");
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the caller rather than as an error here.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// 65001 is the UTF-8 code page, so paths and type names given as bytes become the wide text a
// script would pass.
Xe_Variant Text(const std::string& s) {
    return Xe_Variant(Xe_WString(s.c_str(), -1, 65001));
}

using SignValue = SignOnForm;

TEST_F(SignValue, AStrokeMakesSignatureDataOfThePadsSize) {
    ASSERT_EQ(0, form->Build(Pad() + kEdit));
    EXPECT_EQ(XE_VAR_NULL, Value(u"s1").vt);
    Drag(u"s1", {kFrom, {70, 31}, kTo});
    const Xe_Variant v = Value(u"s1");
    ASSERT_EQ(XE_VAR_BLOB, v.vt);
    const std::string data = Bytes(v);
    // One bit a pixel: 200 pixels take 25 bytes, padded to 28 for the four-byte row alignment of a
    // BMP. With 80 rows and the 62 bytes of headers and two-colour palette that makes 2302 bytes.
    ASSERT_EQ(kPadBytes, data.size());
    EXPECT_EQ(Header(200, 80), data.substr(0, 62));
    // The stroke, two pixels thick, from its first point to its last.
    EXPECT_TRUE(IsStroke(data, 20, 30));
    EXPECT_TRUE(IsStroke(data, 100, 30));
    EXPECT_FALSE(IsStroke(data, 20, 60));
    const std::vector<int> box = DataInkBox(data);
    // The box is left, top, right, bottom. The right side need only reach 119, which allows for a
    // line that leaves out its end point. Rows 28 to 32 leave room for the pen's thickness and for
    // the middle point, one row lower at 31.
    EXPECT_LE(box[0], 20);
    EXPECT_GE(box[2], 119);
    EXPECT_GE(box[1], 28);
    EXPECT_LE(box[3], 32);
}

TEST_F(SignValue, APressWithoutMovementSignsThePad) {
    ASSERT_EQ(0, form->Build(Pad() + kEdit));
    const std::vector<uint32_t> prompt = Snapshot(u"s1");
    // Without a visible prompt the last comparison would prove only that ink appeared, not that
    // the prompt was there to be removed.
    ASSERT_GT(CountNot(u"s1", 0xFFFFFF), 0);
    Drag(u"s1", {{50, 40}});
    EXPECT_EQ(XE_VAR_BLOB, Value(u"s1").vt);
    EXPECT_EQ(kPadBytes, PadData(u"s1").size());
    // The prompt has gone.
    EXPECT_NE(prompt, Snapshot(u"s1"));
}

TEST_F(SignValue, CompressGivesTheFramedFormOfTheSameBytes) {
    ASSERT_EQ(0, form->Build(Pad() + kEdit));
    Drag(u"s1", {kFrom, kTo});
    const std::string plain = Bytes(Value(u"s1"));
    // Compress is switched on after the stroke, so the framing has to happen when the value is
    // read, from strokes already on the pad.
    ASSERT_EQ(0, Put(u"s1", u"Compress", u"TRUE"));
    EXPECT_EQ("1", Prop(u"s1", u"Compress"));
    const std::string framed = Bytes(Value(u"s1"));
    // An assertion that stops the test, because the next lines index into the string.
    ASSERT_GE(framed.size(), 6u);
    EXPECT_EQ('\xFF', framed[0]);
    EXPECT_EQ('\xAC', framed[1]);
    EXPECT_LT(framed.size(), plain.size());
    EXPECT_EQ(plain, PadData(u"s1"));
}

TEST_F(SignValue, DataSetBackShowsTheSamePictureOnADisabledPad) {
    for (bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "framed" : "plain");
        NewForm();
        // s1 is signed, s2 takes its value, s3 is an empty pad prompting the notice text.
        ASSERT_EQ(0, form->Build(Pad(framed ? u"Compress='TRUE'" : u"") + Pad(u"", u"s2", 100) +
                                 Pad(u"Text='Exist the signed data.'", u"s3", 190) + kEdit));
        Drag(u"s1", {kFrom, {60, 50}, kTo});
        const Xe_Variant signed1 = Value(u"s1");
        ASSERT_EQ(0, SetValue(u"s2", signed1));
        EXPECT_EQ(PadData(u"s1"), PadData(u"s2"));
        // Data from outside disables the window but not the Enable property, which still reads 1.
        // Code that derives one from the other would break this.
        EXPECT_FALSE(IsWindowEnabled(form->Wnd(u"s2")));
        EXPECT_EQ("1", Prop(u"s2", u"Enable"));
        // DisplaySignedData starts FALSE: the notice text in place of the picture.
        EXPECT_EQ("0", Prop(u"s2", u"DisplaySignedData"));
        // These two checks give the next one its meaning: the notice is visible and differs from
        // the strokes, so s2 cannot match s3 by both being blank or both showing the picture.
        EXPECT_GT(CountNot(u"s3", 0xFFFFFF), 0);
        EXPECT_NE(Snapshot(u"s3"), Snapshot(u"s1"));
        EXPECT_EQ(Snapshot(u"s3"), Snapshot(u"s2"));
        ASSERT_EQ(0, Put(u"s2", u"DisplaySignedData", u"TRUE"));
        EXPECT_EQ(Snapshot(u"s1"), Snapshot(u"s2"));
        // The notice text is the pad's to choose.
        ASSERT_EQ(0, Put(u"s2", u"DisplaySignedData", u"FALSE"));
        ASSERT_EQ(0, Put(u"s2", u"DisplaySignedDataText", u"Signed."));
        ASSERT_EQ(0, Put(u"s3", u"Text", u"Signed."));
        EXPECT_EQ(Snapshot(u"s3"), Snapshot(u"s2"));
    }
}

TEST_F(SignValue, DataThatIsNotThePadsIsRefusedAndChangesNothing) {
    const std::string own = SignData(200, 80, {{5, 5}});
    std::string rgb = own, huge = own, damaged = "\xFF\xAC\x00\x00\x00\x00" + own;
    // Offset 10 of a BMP is where the pixels start and offset 28 the bits per pixel. 54 is 14 + 40
    // bytes of headers with no palette, as a 24-bit file has.
    Put32(rgb, 10, 54);
    rgb[28] = 24;
    // Offsets 18 and 22 are width and height. At one bit a pixel the claim means rows of 12500
    // bytes and 1.25 billion bytes in all, while the buffer keeps the length of a 200 x 80
    // picture.
    Put32(huge, 18, 100000);
    Put32(huge, 22, 100000);
    struct Case {
        const char* what;
        Xe_Variant value;
    } cases[] = {
        {"a 24-bit BMP", Blob(rgb)},
        {"a header claiming 100000 x 100000", Blob(huge)},
        {"a frame whose check fails", Blob(damaged)},
        {"a text", Text("BM")},
        {"a number", Xe_Variant((LONG)7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewForm();
        ASSERT_EQ(0, form->Build(Pad() + kEdit));
        Drag(u"s1", {kFrom, kTo});
        const std::string before = PadData(u"s1");
        // Building and drawing may have left reports behind; clearing them makes the count below
        // belong to this one refusal.
        form->codes.clear();
        form->arguments.clear();
        EXPECT_EQ(kBadData, SetValue(u"s1", c.value));
        EXPECT_EQ(before, PadData(u"s1"));
        // Accepted data would have disabled the window, so this shows that the refusal came before
        // any change of state.
        EXPECT_TRUE(IsWindowEnabled(form->Wnd(u"s1")));
        ASSERT_EQ(1, form->Reported(kBadData));
        EXPECT_EQ("s1,Value()", form->arguments.back());
    }
    // Outside the system-log mode nothing is reported.
    form->logMode = 0;
    form->codes.clear();
    EXPECT_EQ(kBadData, SetValue(u"s1", Text("x")));
    EXPECT_EQ(0, form->Reported(kBadData));
}

TEST_F(SignValue, AnEmptyValueOrClearShowsThePromptAgain) {
    ASSERT_EQ(0, form->Build(Pad() + Pad(u"", u"s2", 100) + kEdit,
                             u"function fnClear() { s1.Clear(); }"));
    // s2 is never signed, so its picture serves as the reference for an empty pad throughout the
    // loop.
    const std::vector<uint32_t> prompt = Snapshot(u"s2");
    struct Case {
        const char* what;
        std::function<LONG()> empty;
    } cases[] = {
        {"null", [&] { return SetValue(u"s1", Xe_Variant()); }},
        {"the empty text", [&] { return SetValue(u"s1", Text("")); }},
        {"an empty BLOB", [&] { return SetValue(u"s1", Blob("")); }},
        {"Clear from script", [&] { return Run(u"fnClear"); }},
    };
    // The cases share one form, so each must leave the pad empty and enabled, or the next Drag
    // would find a pad that takes no press.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Strokes, and data set from outside, which disables the pad.
        Drag(u"s1", {kFrom, kTo});
        ASSERT_EQ(XE_VAR_BLOB, Value(u"s1").vt);
        EXPECT_EQ(0, c.empty());
        EXPECT_EQ(XE_VAR_NULL, Value(u"s1").vt);
        EXPECT_EQ(prompt, Snapshot(u"s1"));
        // The second round starts from a disabled pad: emptying has to enable the window again as
        // well as drop the data.
        ASSERT_EQ(0, SetValue(u"s1", Blob(SignData(200, 80, {{3, 3}}))));
        EXPECT_FALSE(IsWindowEnabled(form->Wnd(u"s1")));
        EXPECT_EQ(0, c.empty());
        EXPECT_TRUE(IsWindowEnabled(form->Wnd(u"s1")));
        EXPECT_EQ(XE_VAR_NULL, Value(u"s1").vt);
    }
    // Clear takes no argument.
    Drag(u"s1", {kFrom, kTo});
    form->codes.clear();
    Xe_Variant result;
    EXPECT_EQ(kBadArgument, Call(u"s1", u"Clear", {Xe_Variant((LONG)1)}, result));
    EXPECT_EQ(1, form->Reported(kBadArgument));
    EXPECT_EQ("s1,Clear()", form->arguments.back());
    // The refused call must not have cleared anything: the strokes drawn just before are still the
    // value.
    EXPECT_EQ(XE_VAR_BLOB, Value(u"s1").vt);
}

TEST_F(SignValue, SaveFileWritesBmpGrayJpegAndGif) {
    ASSERT_EQ(0, form->Build(Pad() + kEdit));
    Drag(u"s1", {kFrom, kTo});
    const std::string plain = PadData(u"s1");
    const std::string path = Folder() + "/pad.out";
    const Xe_Variant where = Text(path);
    struct Case {
        const char* type;
        bool compress;
        int kind; // of the file: 1 GIF, 2 JPEG, 3 BMP, 0 the framed bytes
    } cases[] = {{"BMP", false, 3}, {"bmp", true, 0}, {"JPG", false, 2},
                 {"gif", false, 1}, {"GIF", true, 1}, {"Gif", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Removes the file of the previous case, so a save that wrote nothing cannot pass on what
        // was left there.
        std::remove(path.c_str());
        ASSERT_EQ(0, Put(u"s1", u"Compress", c.compress ? u"TRUE" : u"FALSE"));
        Xe_Variant result;
        ASSERT_EQ(0, Call(u"s1", u"SaveFile", {Text(c.type), where}, result));
        EXPECT_EQ(1, result.ToInteger());
        const std::string file = FileText(path);
        // Compress changes only the BMP case, which then writes the framed bytes and is no known
        // image kind. A GIF stays a GIF with it on, and the type name matches in any mix of
        // letters.
        EXPECT_EQ(c.kind, xeport::ImageFileKind(file.data(), file.size()));
        if (c.kind == 3) {
            EXPECT_EQ(plain, file);
        } else if (c.kind == 0) {
            EXPECT_EQ(Bytes(Value(u"s1")), file);
        }
        if (c.kind == 1 || c.kind == 2) {
            HBITMAP b = xeport::DecodeImageFile(file.data(), file.size());
            ASSERT_NE(nullptr, b);
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, b);
            // Black strokes on white, in the data's own size.
            BITMAP bm{};
            GetObjectW(b, sizeof bm, &bm);
            EXPECT_EQ(200, bm.bmWidth);
            EXPECT_EQ(80, bm.bmHeight);
            // Limits instead of exact values, because JPEG is lossy and blurs the edge between
            // stroke and background.
            EXPECT_LT(GetRValue(GetPixel(dc, 70, 30)), 0x60);
            EXPECT_GT(GetRValue(GetPixel(dc, 70, 60)), 0xE0);
            // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
            // first.
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(b);
        }
        if (c.kind == 2) {
            // One gray component.
            const size_t sof = file.find("\xFF\xC0");
            ASSERT_NE(std::string::npos, sof);
            // FF C0 opens the frame header. Marker 2, length 2, precision 1, height 2 and width 2
            // bytes come to 9, the offset of the component count.
            EXPECT_EQ(1, file[sof + 9]);
        }
        EXPECT_EQ(0, XeTempsBeside(path));
    }
}

TEST_F(SignValue, AFailedSaveReportsAlwaysAndLeavesTheFileAsItWas) {
    ASSERT_EQ(0, form->Build(Pad() + kEdit));
    Drag(u"s1", {kFrom, kTo});
    const std::string path = Folder() + "/kept.bmp";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // first save is tried.
    std::ofstream(path, std::ios::binary) << "kept";
    form->logMode = 0;
    struct Case {
        const char* what;
        std::vector<Xe_Variant> args;
        LONG answer;
        int reported;
    } cases[] = {
        {"a type the pad does not save", {Text("PNG"), Text(path)}, -1, kNotSaved},
        {"a folder that does not exist",
         {Text("BMP"), Text(Folder() + "/none/x.bmp")},
         -1,
         kNotSaved},
        {"a path that is a folder", {Text("GIF"), Text(Folder())}, -1, kNotSaved},
        {"one argument", {Text("BMP")}, kBadArgument, 0},
        {"three arguments", {Text("BMP"), Text(path), Text("x")}, kBadArgument, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form->codes.clear();
        Xe_VariantList list;
        for (const Xe_Variant& a : c.args) list.Add(a);
        // Starts at 7 so that the zero checked below must have been written by the method, even
        // when it refuses its arguments.
        Xe_Variant result((LONG)7);
        EXPECT_EQ(c.answer, form->Part(u"s1")->CallMethod(u"SaveFile", &list, result));
        EXPECT_EQ(0, result.ToInteger());
        // With the log mode off, a failed save is still reported, but a wrong number of arguments
        // is only answered with its code.
        if (c.reported) {
            EXPECT_EQ(1, form->Reported(c.reported));
        }
        EXPECT_EQ(0, form->Reported(kBadArgument)); // outside the system-log mode
        EXPECT_EQ("kept", FileText(path));
    }
    // In the system-log mode the refused arguments are reported too.
    form->logMode = 1;
    Xe_Variant result;
    EXPECT_EQ(kBadArgument, Call(u"s1", u"SaveFile", {}, result));
    EXPECT_EQ(1, form->Reported(kBadArgument));
    EXPECT_EQ("s1,SaveFile(Type, FilePath)", form->arguments.back());
}

TEST_F(SignValue, APadTheKitCannotReadShowsItsErrorBeforeTheSaveFails) {
    ASSERT_EQ(0, form->Build(u"<XeSign Id='s1' Left='10' Top='10' Width='0' Height='0'/>" + kEdit));
    xeport::MessageBoxScript boxes;
    const Xe_Variant where = Text(Folder() + "/empty.gif");
    for (const char* type : {"GIF", "JPG"}) {
        SCOPED_TRACE(type);
        form->codes.clear();
        Xe_Variant result;
        EXPECT_EQ(-1, Call(u"s1", u"SaveFile", {Text(type), where}, result));
        EXPECT_EQ(0, result.ToInteger());
        EXPECT_EQ(1, form->Reported(kNotSaved));
    }
    // One box for each of the two types. The assertion stops the test before At(0) is asked for a
    // box that never came.
    ASSERT_EQ(2, boxes.Count());
    EXPECT_FALSE(boxes.At(0).text.empty());
    // The mask keeps only the button set, so an icon flag may change without failing the test.
    EXPECT_EQ((UINT)MB_OK, boxes.At(0).type & MB_TYPEMASK);
    EXPECT_EQ(form->Wnd(u"s1"), boxes.At(0).owner);
}

} // namespace
