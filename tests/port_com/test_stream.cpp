// Streams on memory blocks, VARIANTs on streams and the property bag in memory.
#include "com_test_util.h"

#include <cstring>
#include <vector>

using namespace comtest;

namespace {

LARGE_INTEGER Li(LONGLONG v) {
    LARGE_INTEGER l;
    l.QuadPart = v;
    return l;
}

// Copies the stream's content straight from its memory block, so the stream's position does not
// move. The length comes from Stat, since a block may be larger than the stream on it.
std::vector<BYTE> Bytes(IStream* s) {
    HGLOBAL mem = nullptr;
    EXPECT_EQ(S_OK, GetHGlobalFromStream(s, &mem));
    STATSTG st{};
    EXPECT_EQ(S_OK, s->Stat(&st, STATFLAG_NONAME));
    BYTE* p = (BYTE*)GlobalLock(mem);
    std::vector<BYTE> out(p, p + st.cbSize.QuadPart);
    GlobalUnlock(mem);
    return out;
}

TEST(ComStream, MemoryBlockStreamReadsWritesSeeksAndClones) {
    // A stream over an existing block starts with the block's bytes.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
    std::memcpy(GlobalLock(mem), "abcd", 4);
    GlobalUnlock(mem);
    Ref<IStream> s;
    // FALSE leaves the block with the test, which frees it at the end.
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(mem, FALSE, s.Out()));
    char buf[8] = {};
    ULONG got = 0;
    ASSERT_EQ(S_OK, s->Read(buf, 8, &got));
    EXPECT_EQ(4u, got); // short only at the end
    EXPECT_EQ(0, std::memcmp(buf, "abcd", 4));
    // At the end of the stream a read still succeeds and reports 0 bytes, so callers must look at
    // the count.
    ASSERT_EQ(S_OK, s->Read(buf, 8, &got));
    EXPECT_EQ(0u, got);

    // Writing past the end grows the block; a gap reads as zeros.
    ULARGE_INTEGER pos;
    // Two past the end of 4 bytes is 6. The write then fills bytes 6 and 7, and bytes 4 and 5
    // become the gap.
    ASSERT_EQ(S_OK, s->Seek(Li(2), STREAM_SEEK_END, &pos));
    EXPECT_EQ(6u, pos.QuadPart);
    ULONG put = 0;
    ASSERT_EQ(S_OK, s->Write("xy", 2, &put));
    EXPECT_EQ(2u, put);
    std::vector<BYTE> want = {'a', 'b', 'c', 'd', 0, 0, 'x', 'y'};
    EXPECT_EQ(want, Bytes(s.get()));
    // The position is 8 after the write, so moving back 9 would put it before the start.
    EXPECT_EQ(STG_E_INVALIDFUNCTION, s->Seek(Li(-9), STREAM_SEEK_CUR, &pos));
    EXPECT_EQ(STG_E_INVALIDFUNCTION, s->Seek(Li(0), 7, &pos));

    // A clone shares the bytes and has its own position.
    Ref<IStream> c;
    ASSERT_EQ(S_OK, s->Clone(c.Out()));
    // Moves only the clone. The original stays at 8 and writes its "z" there, while the clone
    // reads from 0.
    ASSERT_EQ(S_OK, c->Seek(Li(0), STREAM_SEEK_SET, nullptr));
    ASSERT_EQ(S_OK, s->Write("z", 1, nullptr));
    ASSERT_EQ(S_OK, c->Read(buf, 2, &got));
    EXPECT_EQ(0, std::memcmp(buf, "ab", 2));
    ULARGE_INTEGER size;
    size.QuadPart = 3;
    // Cut to 3 bytes through the clone, and the original reports the new size too.
    ASSERT_EQ(S_OK, c->SetSize(size));
    STATSTG st{};
    ASSERT_EQ(S_OK, s->Stat(&st, STATFLAG_NONAME));
    EXPECT_EQ(3u, st.cbSize.QuadPart);
    EXPECT_EQ(STGTY_STREAM, st.type);

    // CopyTo moves bytes from the position on.
    Ref<IStream> target;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, target.Out()));
    // The original stood at 9, beyond the new end, so it needs a valid place before copying.
    ASSERT_EQ(S_OK, s->Seek(Li(1), STREAM_SEEK_SET, nullptr));
    ULARGE_INTEGER all, r, w;
    all.QuadPart = 100;
    // 100 bytes are asked for, but only 3 - 1 = 2 are left; the shorter copy still counts as
    // success.
    ASSERT_EQ(S_OK, s->CopyTo(target.get(), all, &r, &w));
    EXPECT_EQ(2u, r.QuadPart);
    EXPECT_EQ((std::vector<BYTE>{'b', 'c'}), Bytes(target.get()));

    // Without deleteOnRelease the block outlives the streams.
    s.Reset();
    c.Reset();
    // GlobalFree returns null on success.
    EXPECT_EQ(nullptr, GlobalFree(mem));
    Ref<IStream> none;
    EXPECT_EQ(E_INVALIDARG, CreateStreamOnHGlobal(mem, TRUE, none.Out())); // freed handle
    HGLOBAL h;
    EXPECT_EQ(E_INVALIDARG, GetHGlobalFromStream(nullptr, &h));
}

// Fills the 64-bit member of the union; the narrower types read its low bytes. Callers mask a
// negative constant where the upper bytes should stay zero.
VARIANT Scalar(VARTYPE vt, LONGLONG bits) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    v.llVal = bits;
    return v;
}

// Round trip, then every shorter prefix fails cleanly.
void RoundTrip(const VARIANT& v) {
    Ref<IStream> s;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, s.Out()));
    ASSERT_EQ(S_OK, xeport::WriteVariantToStream(s.get(), &v));
    std::vector<BYTE> bytes = Bytes(s.get());
    Ref<IStream> in;
    ASSERT_EQ(S_OK, xeport::CreateStreamOnBytes(bytes.data(), bytes.size(), in.Out()));
    Var back;
    ASSERT_EQ(S_OK, xeport::ReadVariantFromStream(in.get(), &back.v));
    Ref<IStream> again;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, again.Out()));
    ASSERT_EQ(S_OK, xeport::WriteVariantToStream(again.get(), &back.v));
    // Comparing the second writing with the first avoids a comparison per type and also covers the
    // content of nested arrays.
    EXPECT_EQ(bytes, Bytes(again.get())) << "type " << v.vt;
    // Runs from the empty stream up to one byte short. Each cut must fail and leave the output
    // VT_EMPTY, with no half-read value in it.
    for (size_t n = 0; n < bytes.size(); ++n) {
        Ref<IStream> cut;
        ASSERT_EQ(S_OK, xeport::CreateStreamOnBytes(bytes.data(), n, cut.Out()));
        Var partial;
        EXPECT_TRUE(FAILED(xeport::ReadVariantFromStream(cut.get(), &partial.v))) << n;
        EXPECT_EQ(VT_EMPTY, partial.v.vt);
    }
}

TEST(ComStream, VariantsSurviveTheStreamAndDamageIsRefused) {
    // Taken before any text is made, so the check at the end counts only this test's own strings.
    const int64_t bstrs = xeport::LiveBstrCount();
    RoundTrip(Scalar(VT_EMPTY, 0));
    RoundTrip(Scalar(VT_NULL, 0));
    RoundTrip(Scalar(VT_I1, 0x7F));
    RoundTrip(Scalar(VT_I2, -2));
    RoundTrip(Scalar(VT_BOOL, VARIANT_TRUE & 0xFFFF));
    RoundTrip(Scalar(VT_I4, -123456));
    RoundTrip(Scalar(VT_ERROR, DISP_E_PARAMNOTFOUND & 0xFFFFFFFFll));
    RoundTrip(Scalar(VT_I8, -1234567890123ll));
    VARIANT r8 = Scalar(VT_R8, 0);
    // Shares its storage with llVal, so it is set after Scalar has filled that.
    r8.dblVal = 3.25;
    RoundTrip(r8);
    RoundTrip(Scalar(VT_CY, 12345));
    Var dec(u"-1.5");
    ASSERT_EQ(S_OK, VariantChangeType(&dec.v, &dec.v, 0, VT_DECIMAL));
    RoundTrip(dec.v);
    Var text(u"h\u00e9llo");
    RoundTrip(text.v);
    Var empty;
    empty.v.vt = VT_BSTR; // a null BSTR is the empty text
    RoundTrip(empty.v);

    // A 2 x 2 array of VARIANTs holding a text and a nested array.
    SAFEARRAYBOUND b[2] = {{2, -1}, {2, 5}};
    Var arr;
    arr.v.vt = VT_ARRAY | VT_VARIANT;
    arr.v.parray = SafeArrayCreate(VT_VARIANT, 2, b);
    LONG idx[2] = {-1, 6};
    Var cell(u"cell");
    // The array stores its own copy, so cell keeps its text and is cleared separately below.
    ASSERT_EQ(S_OK, SafeArrayPutElement(arr.v.parray, idx, &cell.v));
    Var inner;
    inner.v.vt = VT_ARRAY | VT_UI1;
    inner.v.parray = SafeArrayCreateVector(VT_UI1, 0, 3);
    idx[0] = 0;
    ASSERT_EQ(S_OK, SafeArrayPutElement(arr.v.parray, idx, &inner.v));
    RoundTrip(arr.v);

    // Objects and references cannot be saved.
    auto* obj = new ValueObject(u"o");
    Var d;
    d.v.vt = VT_DISPATCH;
    d.v.pdispVal = obj;
    Ref<IStream> s;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, s.Out()));
    EXPECT_EQ(DISP_E_BADVARTYPE, xeport::WriteVariantToStream(s.get(), &d.v));
    VARIANT ref = Scalar(VT_BYREF | VT_I4, 0);
    // Points at real storage, so the refusal comes from the by-reference type and not from a null
    // pointer.
    ref.plVal = &d.v.lVal;
    EXPECT_EQ(DISP_E_BADVARTYPE, xeport::WriteVariantToStream(s.get(), &ref));
    VariantClear(&d.v);

    // Counts larger than what follows are refused before anything is allocated.
    struct Bad {
        std::vector<BYTE> bytes;
        HRESULT hr;
    } bad[] = {
        {{VT_BSTR, 0, 0xFF, 0xFF, 0xFF, 0x7F}, STG_E_READFAULT},
        {{0x11, 0x20, 1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, STG_E_READFAULT},
        {{0x11, 0x20, 0, 0}, STG_E_INVALIDHEADER},                   // no dimensions
        {{0x11, 0x20, 9, 0}, STG_E_INVALIDHEADER},                   // too many
        {{0x09, 0x20, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}, STG_E_INVALIDHEADER}, // objects
        {{VT_DISPATCH, 0}, STG_E_INVALIDHEADER},
        {{0x03, 0x40, 0, 0, 0, 0}, STG_E_INVALIDHEADER},             // by reference
        {{VT_DECIMAL, 0, 0, 0, 29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, STG_E_INVALIDHEADER},
        {{0x7F, 0}, STG_E_INVALIDHEADER},
    };
    for (const Bad& c : bad) {
        Ref<IStream> in;
        ASSERT_EQ(S_OK, xeport::CreateStreamOnBytes(c.bytes.data(), c.bytes.size(), in.Out()));
        Var out;
        EXPECT_EQ(c.hr, xeport::ReadVariantFromStream(in.get(), &out.v));
        // A refused value must leave the caller's VARIANT empty, so nothing half built is handed
        // over.
        EXPECT_EQ(VT_EMPTY, out.v.vt);
    }
    // Deep nesting ends at a fixed depth.
    std::vector<BYTE> deep;
    for (int i = 0; i < 100; ++i)
        deep.insert(deep.end(), {0x0C, 0x20, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    // A complete value closes the nesting, so the depth is what makes the read fail and not a lack
    // of data.
    deep.insert(deep.end(), {VT_I2, 0, 1, 0});
    Ref<IStream> in;
    ASSERT_EQ(S_OK, xeport::CreateStreamOnBytes(deep.data(), deep.size(), in.Out()));
    Var out;
    EXPECT_EQ(STG_E_INVALIDHEADER, xeport::ReadVariantFromStream(in.get(), &out.v));

    // These clears come before the count, because the Vars themselves live until the end of the
    // test.
    VariantClear(&arr.v);
    VariantClear(&cell.v);
    VariantClear(&text.v);
    EXPECT_EQ(bstrs, xeport::LiveBstrCount());
    // The object made for the refused write must be gone too, so that write may not have kept a
    // reference.
    EXPECT_EQ(0, TestDispatch::live());
}

TEST(ComStream, MemoryPropertyBagConvertsOnRead) {
    Ref<IPropertyBag> bag;
    ASSERT_EQ(S_OK, xeport::CreateMemoryPropertyBag(bag.Out()));
    Var n(42), s(u"first");
    ASSERT_EQ(S_OK, bag->Write(u"Count", &n.v));
    ASSERT_EQ(S_OK, bag->Write(u"Name", &s.v));
    Var s2(u"second");
    ASSERT_EQ(S_OK, bag->Write(u"NAME", &s2.v)); // replaces, names without regard to case
    Var asText;
    // The type set before Read is the type asked for: the stored number 42 comes back as the text
    // "42".
    asText.v.vt = VT_BSTR;
    ASSERT_EQ(S_OK, bag->Read(u"count", &asText.v, nullptr));
    EXPECT_EQ(u"42", Text(asText.v.bstrVal));
    Var stored;
    // An empty VARIANT asks for no type and gets the value as it was stored. "second" shows that
    // the write to NAME replaced the one to Name.
    ASSERT_EQ(S_OK, bag->Read(u"name", &stored.v, nullptr));
    EXPECT_EQ(u"second", Text(stored.v.bstrVal));
    Var asInt;
    asInt.v.vt = VT_I4;
    // The name exists, but "second" is not a number. A missing name gives a different error, so
    // callers can tell the two apart.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, bag->Read(u"Name", &asInt.v, nullptr));
    EXPECT_EQ(E_INVALIDARG, bag->Read(u"Missing", &asInt.v, nullptr));
    EXPECT_EQ(E_POINTER, bag->Write(nullptr, &n.v));
}

} // namespace
