// Dispatch wrappers over the test objects: typed and late-bound calls,
// collections, by-reference arguments, fonts and pictures.
#include "ax_test_objects.h"
#include "ax_test_util.h"

#include "XePlatformLib/Xe_AxDispatch.h"
#include "XePlatformLib/Xe_Form.h"

using namespace axtest;

namespace {

// A wrapper owned by the fixture, over a fresh object.
class AxDispatchTest : public ::testing::Test {
protected:
    // The wrapper takes its own reference on the control, so the creation reference is dropped at
    // once. From then on m_control is a borrowed pointer that stays valid only while m_wrap holds
    // the object.
    void SetUp() override {
        AxResetCalls();
        IDispatch* control = AxCreateTestControl();
        m_control = control;
        m_wrap = new Xe_AxDispatchWrap(&m_owner, control, nullptr);
        control->Release();
        ASSERT_TRUE(m_wrap);
        ASSERT_TRUE(m_wrap->IsTyped());
    }
    // Runs even when an assertion in SetUp failed, hence the null check. The test body's variants
    // are destroyed before this point, so elements, fonts or pictures they held no longer count,
    // and anything still alive is a leaked reference.
    void TearDown() override {
        if (m_wrap) m_wrap->Release();
        EXPECT_EQ(0, AxLiveObjects());
    }
    static Xe_VariantList Args(std::initializer_list<Xe_Variant> items) {
        Xe_VariantList l;
        for (const Xe_Variant& v : items) l.Add(v);
        return l;
    }
    // Only the newest call is kept, so a test has to look at it before the next call through the
    // wrapper. Arguments are recorded in COM order, the last one first.
    const AxCall& Last() const { return *AxLastCall(); }

    Xe_ExprObject m_owner;
    IDispatch* m_control = nullptr; // not owned
    Xe_AxDispatchWrap* m_wrap = nullptr;
};

// The count is independent of the number of names: the names repeat, so element i is called
// names[i % names.size()]. Dropping d leaves the wrapper as the owner of the object, and the
// caller must release the wrapper.
Xe_AxDispatchWrap* Late(int count, std::initializer_list<const char16_t*> names) {
    std::vector<const char16_t*> n(names);
    IDispatch* d = AxCreateLateObject(count, n.data(), (int)n.size());
    Xe_AxDispatchWrap* w = Xe_AxDispatchWrap::Create(nullptr, d);
    d->Release();
    return w;
}

// A 2x1 24-bit BMP file.
std::string BmpBytes() {
    const unsigned char file[] = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
        40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 255, 0, 255, 0, 0, 0};
    // The length is passed explicitly because the data contains zero bytes, at which a plain C
    // string would end.
    return std::string((const char*)file, sizeof file);
}

} // namespace

TEST_F(AxDispatchTest, TypedPropertiesReadAndWrite) {
    Xe_Variant r;
    // Written as "value" and read back as "Value": member names are matched without regard to
    // case.
    EXPECT_EQ(0, m_wrap->SetProperty(Xe_WString(u"value"), nullptr, Xe_Variant((LONG)12)));
    EXPECT_EQ(0, m_wrap->GetProperty(Xe_WString(u"Value"), nullptr, r));
    EXPECT_EQ(12, r.ToInteger());
    // Enumeration names both ways.
    EXPECT_EQ(0, m_wrap->SetProperty(Xe_WString(u"Tint"), nullptr, Xe_Variant(u"tnBlue")));
    EXPECT_EQ(0, m_wrap->GetProperty(Xe_WString(u"Tint"), nullptr, r));
    EXPECT_EQ(u"tnBlue", Str(r.ToString()));
    // Arguments for a plain property are refused before anything is invoked.
    AxResetCalls();
    const Xe_VariantList one = Args({Xe_Variant((LONG)1)});
    EXPECT_EQ(XE_AXERR_ARGUMENT, m_wrap->GetProperty(Xe_WString(u"Plain"), &one, r));
    // The reset above left the id at 0, so an id that is still 0 shows that the refusal came from
    // the wrapper and no call reached the object.
    EXPECT_EQ(0, Last().id);
    // Unknown names and read-only properties.
    EXPECT_EQ(-1, m_wrap->GetProperty(Xe_WString(u"Nothing"), nullptr, r));
    EXPECT_EQ(-1, m_wrap->SetProperty(Xe_WString(u"Plain"), nullptr, Xe_Variant((LONG)1)));
    // By identifier.
    EXPECT_EQ(0, m_wrap->GetProperty((DISPID)AXT_PLAIN, nullptr, r));
    EXPECT_EQ(42, r.ToInteger());
}

TEST_F(AxDispatchTest, OptionalParametersAreLeftOut) {
    Xe_Variant r;
    const Xe_VariantList one = Args({Xe_Variant((LONG)5)});
    EXPECT_EQ(0, m_wrap->CallMethod(Xe_WString(u"Opt"), &one, r));
    // One argument is passed for one given; the optional parameters are not filled up with
    // placeholders. The result follows the number of arguments, not their values: 1 here for the
    // single 5, and 3 for the three below.
    EXPECT_EQ(1u, Last().types.size());
    EXPECT_EQ(1, r.ToInteger());
    // No argument: the required one is still passed, converted from no value.
    EXPECT_EQ(0, m_wrap->CallMethod(Xe_WString(u"Opt"), nullptr, r));
    ASSERT_EQ(1u, Last().types.size());
    EXPECT_EQ(VT_I4, Last().types[0]);
    EXPECT_EQ(u"0", Last().text[0]);
    const Xe_VariantList three = Args({Xe_Variant((LONG)1), Xe_Variant((LONG)2), Xe_Variant((LONG)3)});
    EXPECT_EQ(0, m_wrap->CallMethod(Xe_WString(u"Opt"), &three, r));
    EXPECT_EQ(3, r.ToInteger());
    // A method name not found as a method reads the property of that name.
    EXPECT_EQ(0, m_wrap->CallMethod(Xe_WString(u"Plain"), nullptr, r));
    EXPECT_EQ(42, r.ToInteger());
}

TEST_F(AxDispatchTest, IndexedPropertiesPassTheirIndexes) {
    Xe_Variant r;
    const Xe_VariantList idx = Args({Xe_Variant((LONG)3), Xe_Variant((LONG)4)});
    EXPECT_EQ(0, m_wrap->GetProperty(Xe_WString(u"Cell"), &idx, r));
    // The cell answers first index * 100 + second index, so 3 and 4 give 304. Swapped indexes
    // would give 403 and fail here.
    EXPECT_EQ(304, r.ToInteger());
    EXPECT_EQ(0, m_wrap->SetProperty(Xe_WString(u"Cell"), &idx, Xe_Variant((LONG)9)));
    // A property put carries the new value as its one named argument, in front of the indexes. The
    // indexes follow in reverse, so (3, 4) with the value 9 travels as 9, 4, 3.
    ASSERT_EQ(3u, Last().types.size());
    EXPECT_EQ(1u, Last().named);
    EXPECT_EQ(u"9", Last().text[0]);
    EXPECT_EQ(u"4", Last().text[1]);
    EXPECT_EQ(u"3", Last().text[2]);
    // Without indexes each one is passed as missing.
    m_wrap->SetProperty(Xe_WString(u"Cell"), nullptr, Xe_Variant((LONG)9));
    // The argument count stays at three: the value keeps position 0 and both index positions are
    // filled, so the object can tell an omitted index from a short call.
    ASSERT_EQ(3u, Last().types.size());
    EXPECT_EQ(VT_ERROR, Last().types[1]);
    EXPECT_EQ(VT_ERROR, Last().types[2]);
}

TEST_F(AxDispatchTest, CollectionsByIndexByNameAndItemWrites) {
    Xe_Variant items;
    ASSERT_EQ(0, m_wrap->GetProperty(Xe_WString(u"Items"), nullptr, items));
    ASSERT_EQ(XE_VAR_OBJECT, items.vt);
    // The collection comes back as a wrapper of its own, so counting, indexing and lookup by name
    // below all go through the same wrapper type as the control.
    const Xe_ObjectHolder* h = items.GetObjectW();
    EXPECT_EQ(XE_OBJTYPE_AXDISPATCH, h->GetObjType());
    EXPECT_EQ(3, h->GetItemCount());

    Xe_Variant e, name;
    EXPECT_EQ(0, h->GetItem(1, e));
    ASSERT_EQ(XE_VAR_OBJECT, e.vt);
    e.GetObjectW()->GetProperty(Xe_WString(u"Name"), nullptr, name);
    EXPECT_EQ(u"Beta", Str(name.ToString()));
    // By name: without regard to case, the first match.
    EXPECT_EQ(0, h->GetItem(Xe_WString(u"BETA"), e));
    e.GetObjectW()->GetProperty(Xe_WString(u"Name"), nullptr, name);
    EXPECT_EQ(u"Beta", Str(name.ToString()));
    EXPECT_EQ(-1, h->GetItem(Xe_WString(u"gamma"), e));

    // Writing with arguments to the read-only collection property writes its Item.
    const Xe_VariantList two = Args({Xe_Variant((LONG)2)});
    EXPECT_EQ(0, m_wrap->SetProperty(Xe_WString(u"Items"), &two, Xe_Variant(u"written")));
    // Read straight from the object through the borrowed pointer, so the check does not depend on
    // the wrapper that did the writing.
    EXPECT_EQ(u"written", std::u16string(AxItemName(m_control, 2)));
    // The elements belong to the wrapper's owner.
    EXPECT_EQ(&m_owner, e.GetObjectW()->GetComponent());
}

TEST_F(AxDispatchTest, ByReferenceArgumentsAreWrittenBackToVariables) {
    Xe_Variant n((LONG)1), s(u"start");
    Xe_Variant refN, refS;
    // The list carries references to n and s, so the wrapper has somewhere to store what the
    // method changed. Both variables must outlive the call.
    refN.SetReference(&n);
    refS.SetReference(&s);
    Xe_VariantList args;
    args.AddRefVar(refN);
    args.AddRefVar(refS);
    Xe_Variant r;
    EXPECT_EQ(0, m_wrap->CallMethod(Xe_WString(u"Swap"), &args, r));
    EXPECT_EQ(2, n.ToInteger());
    EXPECT_EQ(u"swapped", Str(s.ToString()));
    EXPECT_EQ(0, r.ToInteger()); // a void method answers 0

    // Plain values are not written back.
    Xe_VariantList plain = Args({Xe_Variant((LONG)1), Xe_Variant(u"start")});
    EXPECT_EQ(0, m_wrap->CallMethod(Xe_WString(u"Swap"), &plain, r));
    EXPECT_EQ(1, plain[0].ToInteger());
    EXPECT_EQ(u"start", Str(plain[1].ToString()));
}

TEST_F(AxDispatchTest, ResultsFailuresAndExceptions) {
    Xe_Variant r;
    // A failing method gives its HRESULT twice, as the return code and as the result value. An
    // exception raised by the object is reported as plain -1 instead.
    EXPECT_EQ(E_FAIL, m_wrap->CallMethod(Xe_WString(u"Fail"), nullptr, r));
    EXPECT_EQ((LONG)E_FAIL, r.ToInteger());
    EXPECT_EQ(-1, m_wrap->CallMethod(Xe_WString(u"Throw"), nullptr, r));
    // A true value for a VARIANT_BOOL parameter travels as a 16-bit -1.
    const Xe_VariantList flags = Args({Xe_Variant((LONG)3), Xe_Variant((LONG)7)});
    EXPECT_EQ(0, m_wrap->CallMethod(Xe_WString(u"Flags"), &flags, r));
    // Position 0 is the last argument, so it is the 7 that was turned into the 16-bit true value.
    EXPECT_EQ(VT_I2, Last().types[0]);
    EXPECT_EQ(u"-1", Last().text[0]);
    EXPECT_EQ(31, r.ToInteger());

    // Result descriptions: "A" collects the return value and the marked arguments.
    const Xe_VariantList add = Args({Xe_Variant((LONG)2), Xe_Variant((LONG)5)});
    Xe_Variant arr;
    const Xe_AxMethodInfo* m = m_wrap->m_typeInfo.GetMethod(u"Add");
    // Each entry of the description stands for one value: first the return value, then the
    // arguments in order. For Add(2, 5) "A,A,x" collects the sum 7 and the first argument 2, and
    // leaves the 5 out, so the array has two elements.
    EXPECT_EQ(0, m_wrap->CallMethod(m, &add, arr, u"A,A,x"));
    ASSERT_EQ(XE_VAR_ARRAY, arr.vt);
    ASSERT_EQ(2, arr.GetConstArray()->Count());
    EXPECT_EQ(7, arr.GetConstArray()->GetItem(0)->ToInteger());
    EXPECT_EQ(2, arr.GetConstArray()->GetItem(1)->ToInteger());
    Xe_Variant single;
    // "R" asks for the return value alone, which arrives as a plain value and not as an array of
    // one.
    EXPECT_EQ(0, m_wrap->CallMethod(m, &add, single, u"R"));
    EXPECT_EQ(7, single.ToInteger());

    // COM-level calls.
    VARIANT com[2];
    VariantInit(&com[0]);
    VariantInit(&com[1]);
    com[0].vt = com[1].vt = VT_I4;
    com[0].lVal = 10; // last argument first
    com[1].lVal = 1;
    Xe_Variant sum;
    // At this level the caller supplies the arguments already reversed, and the wrapper passes
    // them on as they are: 1 + 10 gives 11. An unknown method name answers -2 here.
    EXPECT_EQ(0, m_wrap->InvokeMethod(Xe_WString(u"Add"), com, 2, &sum));
    EXPECT_EQ(11, sum.ToInteger());
    EXPECT_EQ(-2, m_wrap->InvokeMethod(Xe_WString(u"None"), com, 2, &sum));
    const Xe_AxPropInfo* cell = m_wrap->m_typeInfo.GetProperty(u"Cell");
    VARIANT out;
    VariantInit(&out);
    // Cell needs both indexes, so a count of 1 is refused with -1. With two, com[1] is the first
    // index and com[0] the second: 1 * 100 + 10 gives 110.
    EXPECT_EQ(-1, m_wrap->InvokeGetProperty(cell, com, 1, &out));
    EXPECT_EQ(0, m_wrap->InvokeGetProperty(cell, com, 2, &out));
    EXPECT_EQ(110, out.lVal);
    EXPECT_EQ(0, m_wrap->InvokeSetProperty(m_wrap->m_typeInfo.GetProperty(u"Value"), nullptr, 0, &com[0]));
    // The conditional guarantees that GetProperty has filled sum before it is read; a failed read
    // shows up as -1 rather than as the 11 left from Add.
    EXPECT_EQ(10, m_wrap->GetProperty(Xe_WString(u"Value"), nullptr, sum) == 0 ? sum.ToInteger() : -1);
}

TEST_F(AxDispatchTest, FontsAndPicturesReachTheControlAndComeBackWrapped) {
    EXPECT_EQ(0, m_wrap->SetProperty(Xe_WString(u"Font"), nullptr, Xe_Variant(u"Arial,12,Bold")));
    Xe_Variant font;
    ASSERT_EQ(0, m_wrap->GetProperty(Xe_WString(u"Font"), nullptr, font));
    ASSERT_EQ(XE_VAR_OBJECT, font.vt);
    Xe_WString text;
    // The outer GetObjectW gives the holder in the variant, the inner one the wrapped font, whose
    // text form is compared with what was set.
    font.GetObjectW()->GetObjectW()->ConvToString(text);
    EXPECT_EQ(u"Arial,12,Bold", Str(text));
    Xe_Variant name;
    const Xe_VariantList withFont = Args({font});
    // The wrapped font is handed back as an argument, so the wrapper has to unwrap it into the
    // font object the control expects.
    EXPECT_EQ(0, m_wrap->CallMethod(Xe_WString(u"FontName"), &withFont, name));
    EXPECT_EQ(u"Arial", Str(name.ToString()));

    const std::string bmp = BmpBytes();
    // The environment must provide XDG_DATA_HOME, naming an existing folder, before this test
    // runs.
    const std::string file = std::string(std::getenv("XDG_DATA_HOME")) + "/ax.bmp";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the property is set from its path. Binary mode keeps the bytes unchanged.
    std::ofstream(file, std::ios::binary).write(bmp.data(), (std::streamsize)bmp.size());
    const std::u16string path = U16(file);
    EXPECT_EQ(0, m_wrap->SetProperty(Xe_WString(u"Picture"), nullptr, Xe_Variant(path.c_str())));
    Xe_Variant picture, width;
    ASSERT_EQ(0, m_wrap->GetProperty(Xe_WString(u"Picture"), nullptr, picture));
    ASSERT_EQ(XE_VAR_OBJECT, picture.vt);
    const Xe_VariantList withPicture = Args({picture});
    EXPECT_EQ(0, m_wrap->CallMethod(Xe_WString(u"PictureWidth"), &withPicture, width));
    // At 96 dots per inch 2 pixels are 2 * 2540 / 96 = 52.9 HIMETRIC units, rounded to 53.
    EXPECT_EQ(53, width.ToInteger()); // 2 pixels in HIMETRIC
}

TEST_F(AxDispatchTest, TextsAndReservedCalls) {
    Xe_WString text;
    EXPECT_EQ(1, m_wrap->ConvToString(text));
    EXPECT_EQ(u"-IDispatch", Str(text));
    m_wrap->m_strDisplay = u"http://host/file";
    m_wrap->ConvToString(text);
    EXPECT_EQ(u"http://host/file", Str(text));
    EXPECT_EQ(u"._DAxTest", Str(m_wrap->GetID()));
    EXPECT_EQ(-2, m_wrap->ReservedMethod(Xe_WString(u"addtypeinfo"), nullptr, nullptr));
    Xe_Variant missing(u"/no/such/library.xtl");
    EXPECT_LT(m_wrap->ReservedMethod(Xe_WString(u"AddTypeInfo"), &missing, nullptr), 0);
}

TEST(AxDispatchLate, NamesGoThroughGetIDsOfNames) {
    AxResetCalls();
    // The count is above 65535 on purpose: cut to 16 bits, 70000 would become 4464.
    Xe_AxDispatchWrap* w = Late(70000, {u"alpha", u"Beta", u"beta"});
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->IsTyped());
    Xe_Variant r;
    // An unknown name answers the lookup's failure and invokes nothing.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, w->CallMethod(Xe_WString(u"Missing"), nullptr, r));
    EXPECT_EQ(-100, AxLastCall()->id);
    // All 32 bits of Count.
    EXPECT_EQ(70000, w->GetItemCount());
    // The index reaches Item.
    Xe_Variant e, name;
    // The last valid index, again beyond 16 bits. Cut short it would be 4463, and 4463 % 3 == 2
    // would pick "beta" instead of "alpha".
    EXPECT_EQ(0, w->GetItem(69999, e));
    ASSERT_EQ(1u, AxLastCall()->types.size());
    EXPECT_EQ(VT_I4, AxLastCall()->types[0]);
    EXPECT_EQ(u"69999", AxLastCall()->text[0]);
    e.GetObjectW()->GetProperty(Xe_WString(u"Name"), nullptr, name);
    EXPECT_EQ(u"alpha", Str(name.ToString())); // 69999 % 3 == 0
    // Reads pass no arguments whatever is given; calls pass them all.
    Xe_VariantList two;
    two.Add(Xe_Variant((LONG)1));
    two.Add(Xe_Variant((LONG)2));
    // The same two arguments are given to a read, a call and a write in turn, because without type
    // information the wrapper cannot check them against a declaration.
    EXPECT_EQ(0, w->GetProperty(Xe_WString(u"Value"), &two, r));
    EXPECT_EQ(0u, AxLastCall()->types.size());
    EXPECT_EQ(0, w->CallMethod(Xe_WString(u"Echo"), &two, r));
    EXPECT_EQ(2, r.ToInteger());
    EXPECT_EQ(0, w->SetProperty(Xe_WString(u"Value"), &two, Xe_Variant((LONG)8)));
    EXPECT_EQ(DISPATCH_PROPERTYPUT, AxLastCall()->flags);
    EXPECT_EQ(0, w->GetProperty(Xe_WString(u"Value"), nullptr, r));
    EXPECT_EQ(8, r.ToInteger());
    w->Release();

    Xe_AxDispatchWrap* small = Late(3, {u"alpha", u"Beta", u"beta"});
    EXPECT_EQ(0, small->GetItem(Xe_WString(u"BETA"), e));
    e.GetObjectW()->GetProperty(Xe_WString(u"Name"), nullptr, name);
    EXPECT_EQ(u"Beta", Str(name.ToString())); // the first match, not the last
    small->Release();
    Xe_AxDispatchWrap* empty = Late(0, {});
    EXPECT_EQ(-1, empty->GetItem(Xe_WString(u"alpha"), e));
    empty->Release();
    // There is no fixture here to end the variant's life first: e may still hold an element, so it
    // is cleared before the live objects are counted.
    e.Clear();
    EXPECT_EQ(0, AxLiveObjects());
}

TEST(AxDispatchLate, WrappersLiveInZeroedTaskMemory) {
    // A wrapper without an object has to stay usable: reads fail with -1, the count is 0 and
    // nothing is dereferenced.
    Xe_AxDispatchWrap* w = Xe_AxDispatchWrap::Create(nullptr, nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(nullptr, w->GetInnerObject());
    Xe_Variant r;
    EXPECT_EQ(-1, w->GetProperty(Xe_WString(u"Any"), nullptr, r));
    EXPECT_EQ(0, w->GetItemCount());
    // Filled beforehand so that a conversion that leaves the text alone can be told from one that
    // empties it.
    Xe_WString text(u"kept");
    w->ConvToString(text);
    EXPECT_EQ(u"kept", Str(text));
    EXPECT_EQ(0, w->Release());
}

namespace {

// Low byte first, whatever the byte order of the machine: 40 becomes 28 00 00 00 in hexadecimal.
void U32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((char)(v >> (8 * i)));
}
void U16(std::string& b, uint16_t v) {
    b.push_back((char)v);
    b.push_back((char)(v >> 8));
}

// An image list holding one 2x2 bitmap under the name "LOGO".
std::string ImageStream() {
    // The entry has the layout of a Win32 resource: type, zero-terminated name, padding to four
    // bytes, then 16 bytes of fixed fields. For LOGO that is 2 + 2 + 8 + 2 = 14 bytes, padded to
    // 16, and 32 with the fixed fields.
    std::string header;
    U16(header, 0xFFFF);
    U16(header, 2);
    for (char16_t c : std::u16string(u"LOGO")) U16(header, (uint16_t)c);
    U16(header, 0);
    while (header.size() % 4) header.push_back(0);
    header.append(16, '\0');
    std::string dib;
    U32(dib, 40);
    U32(dib, 2);
    U32(dib, 2);
    U16(dib, 1);
    U16(dib, 32);
    U32(dib, 0);
    U32(dib, 0);
    // These four zeros complete the 40-byte bitmap header announced in its first field. The pixels
    // follow directly: 2 * 2 at 4 bytes each, 16 bytes, with no row padding at 32 bits. The whole
    // bitmap is 56 bytes.
    for (int i = 0; i < 4; ++i) U32(dib, 0);
    for (int i = 0; i < 4; ++i) U32(dib, 0x00FF00FF);
    std::string b;
    U32(b, (uint32_t)dib.size());
    // The header size includes the two size fields themselves, hence the 8: 8 + 32 = 40. A reader
    // that adds it to the start of the entry lands on the bitmap.
    U32(b, (uint32_t)(8 + header.size()));
    return b + header + dib;
}

// Makes the container's image list public so that the test can fill it directly, without loading a
// form document.
class ImageForm : public Xe_Form {
public:
    using Xe_Container::m_images;
};

} // namespace

TEST(AxDispatchPicture, NamedImagesGiveAPictureOfTheirOwn) {
    ImageForm form;
    const std::string stream = ImageStream();
    ASSERT_EQ(0, form.m_images.SetStream((const BYTE*)stream.data(), (int)stream.size()));
    IDispatch* control = AxCreateTestControl();
    // The form is passed as the owner because the name LOGO is looked up in the owner's images. It
    // is declared first and so outlives the wrapper.
    Xe_AxDispatchWrap* w = new Xe_AxDispatchWrap(&form, control, nullptr);
    control->Release();
    EXPECT_EQ(0, w->SetProperty(Xe_WString(u"Picture"), nullptr, Xe_Variant(u"LOGO")));
    // The container has its bitmap back; the picture keeps a copy of its own.
    EXPECT_EQ(nullptr, form.m_images[0].GetBitmap());
    Xe_Variant picture, width;
    ASSERT_EQ(0, w->GetProperty(Xe_WString(u"Picture"), nullptr, picture));
    ASSERT_EQ(XE_VAR_OBJECT, picture.vt);
    EXPECT_EQ(&form, picture.GetObjectW()->GetComponent());
    Xe_VariantList args;
    args.Add(picture);
    EXPECT_EQ(0, w->CallMethod(Xe_WString(u"PictureWidth"), &args, width));
    EXPECT_EQ(53, width.ToInteger());
    // Without an owner nothing is made.
    Xe_AxDispatchWrap* bare = Xe_AxDispatchWrap::Create(nullptr, w->GetDispatch());
    // Clears the record so that the single argument seen below can only come from the wrapper
    // without an owner. The property is still put, but with an empty value in place of a picture.
    AxResetCalls();
    bare->SetProperty(Xe_WString(u"Picture"), nullptr, Xe_Variant(u"LOGO"));
    ASSERT_EQ(1u, AxLastCall()->types.size());
    EXPECT_EQ(VT_EMPTY, AxLastCall()->types[0]);
    bare->Release();
    // The variant and the argument list both hold the wrapped picture, so both are emptied before
    // the count at the end.
    picture.Clear();
    args.Clear();
    w->Release();
    EXPECT_EQ(0, AxLiveObjects());
}
