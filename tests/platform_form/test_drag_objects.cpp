// The OLE objects of drag and drop on their own: the data object's formats and
// media, its enumerator, the source's end of a drag, the target's effect rule and
// call order, and the drag data object's script methods over held and foreign blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <xeport/clipboard.h>
#include <xeport/shellapi.h>

#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_OleDragDrop.h"
#include "XeClassLib/Xe_Variant.h"

namespace {

// The drag data object returns and reports this code when a method gets the wrong number of
// arguments, for example GetData with none or with two.
constexpr LONG kArgumentError = (LONG)0x83b01008;
// The answer to a format name that a method does not take, such as "CF_BITMAP" for GetData, or
// "CF_FILE" for SetData although GetData reads it.
constexpr LONG kUnavailable = (LONG)0x83b03063;

// A null target device and an index of -1 ask for the whole content on no particular device. The
// defaults describe plain global memory, so a test names only the field it wants to differ.
FORMATETC Format(CLIPFORMAT cf, DWORD tymed = TYMED_HGLOBAL, DWORD aspect = DVASPECT_CONTENT) {
    return FORMATETC{cf, nullptr, aspect, -1, tymed};
}

// The caller owns the returned block: it either frees it or hands it on through SetData with TRUE.
// With a size of 0 there is nothing to copy, so the memory is not touched.
HGLOBAL Block(const void* bytes, size_t size) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
    if (size) std::memcpy(GlobalLock(g), bytes, size);
    GlobalUnlock(g);
    return g;
}

// Passing TRUE gives the block to the data object, so it is not freed here. The assertion ends
// only this helper and not the calling test, which goes on with the failure recorded.
void Put(IDataObject* data, CLIPFORMAT cf, const void* bytes, size_t size) {
    FORMATETC f = Format(cf);
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = Block(bytes, size);
    ASSERT_EQ(data->SetData(&f, &m, TRUE), S_OK);
}

// The length comes from GlobalSize and not from a terminator, so zeros at the end count. Expected
// values therefore need an explicit length, as in std::string("a\0", 2). The block stays with the
// caller.
std::string Bytes(HGLOBAL g) {
    std::string s((const char*)GlobalLock(g), GlobalSize(g));
    GlobalUnlock(g);
    return s;
}

// Keeps the low byte of each unit, so it suits ASCII only: U+4E2D would come out as 0x2D, a
// hyphen. Tests with other text compare Xe_WString values directly.
std::string Narrow(const Xe_WString& s) {
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i) out.push_back((char)((const WCHAR*)s)[i]);
    return out;
}

// The context a drag data object reports to, in a mode that is not system-log.
class Reports : public Xe_ExprObject {
public:
    int IsSystemLogMode() override { return 0; }
    // Flattens each message to one line, its code followed by the arguments with a colon before
    // each. A message with arguments A and B becomes "code:A:B", which lets a test compare whole
    // reports as strings.
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message* m = result.GetMessageW(i);
            std::string line = std::to_string(m->GetCode());
            for (int a = 0; a < m->GetArgCount(); ++a) line += ":" + Narrow(*m->GetArg(a));
            lines.push_back(line);
        }
    }
    std::vector<std::string> lines;
};

struct DragData : ::testing::Test {
    void SetUp() override {
        drag = new Xe_DragDataObject;
        // The context is a member of the fixture and not a heap object. This reference is never
        // given back, so a release by the drag object does not bring the count to zero.
        context.AddRef();
        drag->SetParent(&context);
    }
    // Gives back the reference that came with creation; unlike CIDataObject, this class gets no
    // AddRef after new. It runs before the fixture's members are destroyed, so the context is
    // still alive while the drag object goes.
    void TearDown() override { drag->Release(); }
    // Goes through CallMethod by name, as a script call does. The argument list lives only for the
    // call, and the result is the caller's own variant.
    LONG Call(const char16_t* method, std::vector<Xe_Variant> values, Xe_Variant& result) {
        Xe_VariantList args;
        for (auto& v : values) args.Add(v);
        return drag->CallMethod(Xe_WString(method), &args, result);
    }
    LONG Set(const char16_t* format, const char16_t* text) {
        Xe_Variant r;
        return Call(u"SetData", {Xe_Variant(Xe_WString(format)), Xe_Variant(Xe_WString(text))}, r);
    }
    // On failure the returned variant is still the empty one made here. Pass a code pointer to
    // tell that apart from a real value.
    Xe_Variant Get(const char16_t* format, LONG* code = nullptr) {
        Xe_Variant r;
        LONG c = Call(u"GetData", {Xe_Variant(Xe_WString(format))}, r);
        if (code) *code = c;
        return r;
    }
    Reports context;
    Xe_DragDataObject* drag = nullptr;
};

// A target that records its own calls.
class Target final : public CIDropTarget {
public:
    explicit Target(HWND hwnd) : CIDropTarget(hwnd) {}
    // Reads the block during the call and leaves the medium unreleased, because it belongs to the
    // caller. The recorded effect is the one already chosen from keys and source, not yet the
    // answer to the source.
    BOOL OnDrop(IDataObject*, DWORD, FORMATETC* f, STGMEDIUM* m, POINTL, DWORD* e) override {
        trail.push_back("drop " + std::to_string(f->cfFormat) + " " + std::to_string(*e));
        dropped = Bytes(m->hGlobal);
        return TRUE;
    }
    // The effect arriving here has already been decided: when nothing acceptable is dragged, the
    // trail shows "enter 0" even though the source offered a copy.
    BOOL OnDragEnter(IDataObject*, DWORD, POINTL, DWORD* e) override {
        trail.push_back("enter " + std::to_string(*e));
        return TRUE;
    }
    BOOL OnDragOver(DWORD, POINTL, DWORD* e) override {
        trail.push_back("over " + std::to_string(*e));
        return TRUE;
    }
    BOOL OnDragLeave() override {
        trail.push_back("leave");
        return TRUE;
    }
    int Allowed() const { return m_bAllowDrop; }
    std::vector<std::string> trail;
    std::string dropped;
};

} // namespace

TEST(DragObjects, DataObjectAnswersByFormatAspectAndMedium) {
    auto* data = new CIDataObject(nullptr);
    EXPECT_EQ(data->AddRef(), 1u); // counts start at 0
    Put(data, CF_TEXT, "a", 2);
    // The two calls fail differently. QueryGetData names the field that did not match, while
    // GetData answers DV_E_FORMATETC for each mismatch. Media are compared as bit masks, so asking
    // for global memory or a stream succeeds with global memory alone.
    struct Case {
        FORMATETC format;
        HRESULT query;
        HRESULT get;
    } cases[] = {
        {Format(CF_TEXT), S_OK, S_OK},
        {Format(CF_TEXT, TYMED_HGLOBAL | TYMED_ISTREAM), S_OK, S_OK},
        {Format(CF_UNICODETEXT), DV_E_CLIPFORMAT, DV_E_FORMATETC},
        {Format(CF_TEXT, TYMED_ISTREAM), DV_E_TYMED, DV_E_FORMATETC},
        {Format(CF_TEXT, TYMED_HGLOBAL, DVASPECT_ICON), DV_E_DVASPECT, DV_E_FORMATETC},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.format.cfFormat);
        EXPECT_EQ(data->QueryGetData(&c.format), c.query);
        STGMEDIUM m{};
        EXPECT_EQ(data->GetData(&c.format, &m), c.get);
        if (c.get == S_OK) {
            EXPECT_EQ(Bytes(m.hGlobal), std::string("a\0", 2));
            // GetData hands out a medium that the receiver must release. The object's own block is
            // unaffected, which is why the next case can read the same bytes again.
            ReleaseStgMedium(&m);
        }
    }
    EXPECT_EQ(data->QueryGetData(nullptr), E_INVALIDARG);
    STGMEDIUM m{};
    EXPECT_EQ(data->GetData(nullptr, &m), E_INVALIDARG);
    FORMATETC f = Format(CF_TEXT), out{};
    EXPECT_EQ(data->GetCanonicalFormatEtc(&f, &out), DATA_S_SAMEFORMATETC);
    EXPECT_EQ(data->GetCanonicalFormatEtc(&f, nullptr), E_INVALIDARG);
    EXPECT_EQ(data->SetData(nullptr, &m, TRUE), E_INVALIDARG);
    EXPECT_EQ(data->SetData(&f, nullptr, TRUE), E_INVALIDARG);
    EXPECT_EQ(data->GetDataHere(&f, &m), E_NOTIMPL);
    EXPECT_EQ(data->DAdvise(&f, 0, nullptr, nullptr), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->EnumDAdvise(nullptr), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(0), E_NOTIMPL);
    IUnknown* unk = nullptr;
    EXPECT_EQ(data->QueryInterface(IID_IDropTarget, (void**)&unk), E_NOINTERFACE);
    EXPECT_EQ(unk, nullptr);
    // A count of 0 shows that none of the calls above, the failed ones included, kept a reference.
    EXPECT_EQ(data->Release(), 0u);
}

TEST(DragObjects, SetDataCopiesOrTakesOverAndReplacesTheSameFormat) {
    auto* data = new CIDataObject(nullptr);
    data->AddRef();
    // Not released: the caller keeps its block and the object holds a copy.
    HGLOBAL mine = Block("one", 4);
    FORMATETC f = Format(CF_TEXT);
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = mine;
    ASSERT_EQ(data->SetData(&f, &m, FALSE), S_OK);
    // Changing and freeing the block after SetData exposes a shared handle: the read below would
    // then give "xxx" or freed memory instead of "one".
    std::memcpy(GlobalLock(mine), "xxx", 3);
    GlobalUnlock(mine);
    GlobalFree(mine);
    STGMEDIUM got{};
    ASSERT_EQ(data->GetData(&f, &got), S_OK);
    EXPECT_EQ(Bytes(got.hGlobal), std::string("one\0", 4));
    ReleaseStgMedium(&got);
    // A second value of the format replaces the first.
    Put(data, CF_TEXT, "two", 4);
    EXPECT_EQ(data->GetFormatCount(), 1);
    ASSERT_EQ(data->GetData(&f, &got), S_OK);
    EXPECT_EQ(Bytes(got.hGlobal), std::string("two\0", 4));
    ReleaseStgMedium(&got);
    data->Release();
}

TEST(DragObjects, EnumeratorWalksCopiesOfTheFormats) {
    auto* data = new CIDataObject(nullptr);
    data->AddRef();
    Put(data, CF_TEXT, "a", 2);
    // Two units of two bytes each, the letter and its terminator.
    Put(data, CF_UNICODETEXT, u"a", 4);
    // Only the format matters to the enumerator, so the content is just the literal's terminator
    // and no real file list.
    Put(data, CF_HDROP, "", 1);
    IEnumFORMATETC* e = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, nullptr), E_POINTER);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &e), S_OK);
    data->Release(); // the enumerator holds copies of its own

    FORMATETC got[4]{};
    // Starts away from 0 so that the count written by the call can be seen.
    ULONG n = 7;
    EXPECT_EQ(e->Next(2, got, nullptr), S_FALSE); // more than one needs a count
    EXPECT_EQ(e->Next(0, got, &n), S_FALSE);
    EXPECT_EQ(n, 0u);
    // A single element may be fetched without a count. Getting CF_TEXT also proves that the two
    // calls before did not move the position, which now becomes 1.
    EXPECT_EQ(e->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_TEXT);
    // The clone takes over position 1, with CF_UNICODETEXT and CF_HDROP still ahead. Moving or
    // resetting the first enumerator later must not affect it.
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    EXPECT_EQ(e->Clone(nullptr), E_POINTER);
    EXPECT_EQ(e->Skip(3), S_FALSE); // fewer remain: the position stays
    EXPECT_EQ(e->Skip(2), S_OK);    // exactly the rest
    EXPECT_EQ(e->Next(1, got, &n), S_FALSE);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(e->Reset(), S_OK);
    // Four are asked for and three exist: the three are delivered and counted, and S_FALSE says
    // that the request was not filled.
    EXPECT_EQ(e->Next(4, got, &n), S_FALSE);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(got[2].cfFormat, CF_HDROP);
    // The clone went on from where it was made.
    EXPECT_EQ(clone->Next(2, got, &n), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_UNICODETEXT);
    EXPECT_EQ(got[1].cfFormat, CF_HDROP);
    clone->Release();
    e->Release();
}

TEST(DragObjects, SourceEndsOnEscapeOrWhenBothButtonsAreUp) {
    // Escape wins even while a button is held. Otherwise the left or right button keeps the drag
    // going, and modifier keys make no difference. The middle button does not count, so holding it
    // with Ctrl still ends in a drop.
    struct Case {
        BOOL escape;
        DWORD keys;
        HRESULT answer;
    } cases[] = {
        {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
        {FALSE, MK_LBUTTON, S_OK},
        {FALSE, MK_RBUTTON, S_OK},
        {FALSE, MK_RBUTTON | MK_SHIFT, S_OK},
        {FALSE, MK_MBUTTON | MK_CONTROL, DRAGDROP_S_DROP},
        {FALSE, 0, DRAGDROP_S_DROP},
    };
    for (auto& c : cases) {
        // A new source for each case, because IsDropped reports state left by the last answer and
        // a drop would carry over.
        auto* source = new CIDropSource;
        source->AddRef();
        EXPECT_EQ(source->QueryContinueDrag(c.escape, c.keys), c.answer) << c.keys;
        // A cancelled drag and one still going on both read as not dropped.
        EXPECT_EQ(source->IsDropped(), c.answer == DRAGDROP_S_DROP);
        EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
        source->Release();
    }
}

TEST(DragObjects, DropEffectFollowsTheKeysAndWhatTheSourceAllows) {
    const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    // With no keys the order of preference is move, copy, link, limited to what the source allows:
    // copy and link allowed gives copy. Ctrl asks for copy, Shift for move and both for link, with
    // no fallback, so Ctrl against a source that allows only move gives none.
    struct Case {
        DWORD keys;
        DWORD allowed;
        DWORD effect;
    } cases[] = {
        {0, all, DROPEFFECT_MOVE},
        {0, DROPEFFECT_COPY | DROPEFFECT_LINK, DROPEFFECT_COPY},
        {0, DROPEFFECT_LINK, DROPEFFECT_LINK},
        {0, DROPEFFECT_NONE, DROPEFFECT_NONE},
        {MK_CONTROL, all, DROPEFFECT_COPY},
        {MK_CONTROL, DROPEFFECT_MOVE, DROPEFFECT_NONE},
        {MK_SHIFT, all, DROPEFFECT_MOVE},
        {MK_SHIFT, DROPEFFECT_COPY, DROPEFFECT_NONE},
        {MK_CONTROL | MK_SHIFT, all, DROPEFFECT_LINK},
        {MK_CONTROL | MK_SHIFT, DROPEFFECT_COPY, DROPEFFECT_NONE},
    };
    auto* target = new Target(nullptr);
    target->AddRef();
    target->AddAcceptedFormat(Format(CF_TEXT));
    auto* data = new CIDataObject(nullptr);
    data->AddRef();
    Put(data, CF_TEXT, "a", 2);
    DWORD effect = all;
    // DragEnter must come first: it finds out whether the data has an accepted format, and
    // ChooseDropEffect grants nothing without that.
    ASSERT_EQ(target->DragEnter(data, 0, POINTL{0, 0}, &effect), S_OK);
    ASSERT_TRUE(target->Allowed());
    for (auto& c : cases) {
        // The same variable carries the mask of allowed effects in and the single chosen effect
        // out, so it is loaded afresh for each case.
        DWORD e = c.allowed;
        EXPECT_EQ(target->ChooseDropEffect(c.keys, &e), c.effect != DROPEFFECT_NONE);
        EXPECT_EQ(e, c.effect) << c.keys << " " << c.allowed;
    }
    // Leaving withdraws the acceptance, so the same request that gave a move in the first case now
    // gives none.
    target->DragLeave();
    DWORD e = all;
    EXPECT_FALSE(target->ChooseDropEffect(0, &e)); // nothing acceptable is dragged
    EXPECT_EQ(e, (DWORD)DROPEFFECT_NONE);
    data->Release();
    target->Release();
}

TEST(DragObjects, TargetTakesTheFirstAcceptedFormatAndAnswersNoneToTheSource) {
    auto* target = new Target(nullptr);
    EXPECT_EQ(target->AddRef(), 1u);
    const CLIPFORMAT csv = Xe_DragDataObject::GetCsvFormat();
    // The order of these calls is the order of preference when the dragged object offers several
    // accepted formats.
    for (CLIPFORMAT cf :
         {(CLIPFORMAT)CF_TEXT, (CLIPFORMAT)CF_UNICODETEXT, csv, (CLIPFORMAT)CF_HDROP})
        target->AddAcceptedFormat(Format(cf));
    auto* data = new CIDataObject(nullptr);
    data->AddRef();
    // "Csv" goes in first on purpose: a target that followed the object's order would report the
    // Csv number below instead of 13.
    Put(data, csv, "1,2", 4);
    Put(data, CF_UNICODETEXT, u"a", 4);
    DWORD effect = DROPEFFECT_MOVE;
    // A call without data is refused before the target's handler runs, so it leaves no entry in
    // the trail.
    EXPECT_EQ(target->DragEnter(nullptr, 0, POINTL{}, &effect), E_INVALIDARG);
    EXPECT_EQ(target->DragEnter(data, 0, POINTL{}, &effect), S_OK);
    // Each call overwrites the effect with its answer, so the source's allowance is set again
    // before the next one.
    effect = DROPEFFECT_MOVE;
    target->DragOver(MK_LBUTTON, POINTL{}, &effect);
    effect = DROPEFFECT_MOVE;
    // OnDrop returned TRUE, yet the source is told none. In OLE a move answer would tell the
    // source to delete its data.
    EXPECT_EQ(target->Drop(data, 0, POINTL{}, &effect), S_OK);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
    EXPECT_FALSE(target->Allowed());
    // Unicode text comes before "Csv" in the target's order, whatever the object's.
    EXPECT_EQ(target->trail, (std::vector<std::string>{"enter 2", "over 2", "drop 13 2"}));
    EXPECT_EQ(target->dropped, std::string("a\0\0\0", 4));

    // Nothing acceptable: enter, over and leave run, the drop does not.
    target->trail.clear();
    auto* other = new CIDataObject(nullptr);
    other->AddRef();
    // This format is not in the target's list.
    Put(other, (CLIPFORMAT)0xC7F0, "x", 1);
    effect = DROPEFFECT_COPY;
    target->DragEnter(other, 0, POINTL{}, &effect);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
    effect = DROPEFFECT_COPY;
    target->DragOver(0, POINTL{}, &effect);
    target->DragLeave();
    effect = DROPEFFECT_COPY;
    target->Drop(other, 0, POINTL{}, &effect);
    EXPECT_EQ(target->trail, (std::vector<std::string>{"enter 0", "over 0", "leave"}));
    // A drop after a key change recomputes: Ctrl asks for a copy the source refuses.
    target->trail.clear();
    effect = DROPEFFECT_MOVE;
    target->DragEnter(data, 0, POINTL{}, &effect);
    effect = DROPEFFECT_MOVE;
    // The drag entered with a move allowed, but Ctrl wants a copy and the source still offers only
    // a move. The effect becomes none, so OnDrop is not called and the trail ends at "enter 2".
    target->Drop(data, MK_CONTROL, POINTL{}, &effect);
    EXPECT_EQ(target->trail, (std::vector<std::string>{"enter 2"}));
    other->Release();
    data->Release();
    target->Release();
}

TEST(DragObjects, DragSourceHelperIsAbsentHere) {
    CDragSourceHelper helper;
    EXPECT_FALSE(helper.HasHelper());
    // With no helper present the call fails with E_FAIL, so code that starts a drag cannot count
    // on an image.
    POINT pt{};
    RECT rc{};
    EXPECT_EQ(helper.InitializeFromBitmap(nullptr, pt, rc, nullptr, 0), E_FAIL);
}

TEST_F(DragData, TextFormatsRoundTripAndReplace) {
    // All three formats are stored before any is read back, so a value that pushed out another
    // format would show.
    EXPECT_EQ(Set(u"CF_TEXT", u"a"), 0);
    EXPECT_EQ(Set(u"CF_CSV", u"1,2"), 0);
    EXPECT_EQ(Set(u"CF_UNICODETEXT", u"\u00e9\u4e2d"), 0);
    EXPECT_EQ(Narrow(Get(u"CF_TEXT").ToString()), "a");
    EXPECT_EQ(Narrow(Get(u"CF_CSV").ToString()), "1,2");
    EXPECT_EQ(Get(u"CF_UNICODETEXT").ToString(), Xe_WString(u"\u00e9\u4e2d"));
    // The blocks hold the text and its terminator, "Csv" under its registered format.
    FORMATETC f = Format(Xe_DragDataObject::GetCsvFormat());
    STGMEDIUM m{};
    // The test does not release the object from GetDataObject, only the medium it fills. The four
    // bytes below are three characters and a terminator.
    ASSERT_EQ(drag->GetDataObject()->GetData(&f, &m), S_OK);
    EXPECT_EQ(Bytes(m.hGlobal), std::string("1,2\0", 4));
    ReleaseStgMedium(&m);
    // The second value of a format is the one read.
    EXPECT_EQ(Set(u"CF_TEXT", u"second"), 0);
    EXPECT_EQ(Narrow(Get(u"CF_TEXT").ToString()), "second");
    // A format the object lacks is no error and leaves the result as it was.
    auto* fresh = new Xe_DragDataObject;
    Xe_VariantList args;
    args.Add(Xe_Variant(Xe_WString(u"CF_TEXT")));
    Xe_Variant untouched(Xe_WString(u"before"));
    // The method name matches in lower case too, unlike the text format names, where "cf_text" is
    // refused.
    EXPECT_EQ(fresh->CallMethod(Xe_WString(u"getdata"), &args, untouched), 0);
    EXPECT_EQ(Narrow(untouched.ToString()), "before");
    fresh->Release();
    EXPECT_TRUE(context.lines.empty());
}

TEST_F(DragData, FormatNamesAndArgumentCountsAreReportedInEveryMode) {
    // Text format names must match in case, and SetData takes no file list. The report names the
    // method alone for a bad format, but puts the object's name before it for a bad argument
    // count.
    struct Case {
        const char16_t* method;
        std::vector<const char16_t*> args;
        LONG code;
        std::string line;
    } cases[] = {
        {u"GetData", {u"cf_text"}, kUnavailable, "GetData"},
        {u"GetData", {u"CF_BITMAP"}, kUnavailable, "GetData"},
        {u"SetData", {u"CF_FILE", u"/a"}, kUnavailable, "SetData"},
        {u"SetData", {u"cf_csv", u"1"}, kUnavailable, "SetData"},
        {u"GetData", {}, kArgumentError, "DragDataObject:GetData"},
        {u"GetData", {u"CF_TEXT", u"x"}, kArgumentError, "DragDataObject:GetData"},
        {u"SetData", {u"CF_TEXT"}, kArgumentError, "DragDataObject:SetData"},
    };
    for (auto& c : cases) {
        // The context is shared by all the cases, and the comparison below expects exactly one
        // line for each call.
        context.lines.clear();
        std::vector<Xe_Variant> values;
        for (auto* a : c.args) values.push_back(Xe_Variant(Xe_WString(a)));
        Xe_Variant r;
        EXPECT_EQ(Call(c.method, values, r), c.code) << c.line;
        EXPECT_EQ(context.lines, (std::vector<std::string>{std::to_string(c.code) + ":" + c.line}));
    }
    Xe_Variant r;
    // An unknown method gives -2, distinct from both error codes above.
    EXPECT_EQ(Call(u"Other", {}, r), -2);
    EXPECT_EQ(drag->GetID(), Xe_WString(u"DragDataObject"));
}

TEST_F(DragData, BlocksFromOtherProgramsAreReadWithinTheirSize) {
    // Texts without terminators, as another program may hand them over.
    auto* outside = new CIDataObject(nullptr);
    outside->AddRef();
    // Three bytes and no zero: the length has to come from the block's size, since a search for
    // the terminator would run past the end.
    Put(outside, CF_TEXT, "abc", 3);
    // Five bytes make 5 / 2 = 2 whole units, so the result is "xy" and the lone byte of "z" is
    // dropped.
    Put(outside, CF_UNICODETEXT, u"xyz", 5); // two whole units and a stray byte
    auto* dropped = new Xe_DragDataObject(outside);
    // The drag object holds its own reference to the data, so the test can give up its own before
    // reading.
    outside->Release();
    Xe_VariantList args;
    args.Add(Xe_Variant(Xe_WString(u"CF_TEXT")));
    Xe_Variant r;
    dropped->CallMethod(Xe_WString(u"GetData"), &args, r);
    EXPECT_EQ(Narrow(r.ToString()), "abc");
    // GetItem gives access to the list's own element, so this changes the argument for the next
    // call without building a new list.
    args.GetItem(0)->Set(Xe_WString(u"CF_UNICODETEXT"));
    dropped->CallMethod(Xe_WString(u"GetData"), &args, r);
    EXPECT_EQ(Narrow(r.ToString()), "xy");
    dropped->Release();
}

TEST_F(DragData, FileListsComeBackWholeUnderAnyCaseOfTheName) {
    // One slash and 599 letters make 600 units, well above the 260 of MAX_PATH, so a fixed buffer
    // of that size would cut the name.
    const std::u16string longName = u"/" + std::u16string(599, u'n');
    auto* outside = new CIDataObject(nullptr);
    outside->AddRef();
    FORMATETC f = Format(CF_HDROP);
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = xeport::MakeDropFiles({u"/tmp/a b.txt", longName}, POINT{1, 2});
    ASSERT_EQ(outside->SetData(&f, &m, TRUE), S_OK);
    auto* dropped = new Xe_DragDataObject(outside);
    outside->Release();
    Xe_VariantList args;
    // File lists accept the name in mixed case, whereas the text formats do not.
    args.Add(Xe_Variant(Xe_WString(u"cf_FILE")));
    Xe_Variant r;
    ASSERT_EQ(dropped->CallMethod(Xe_WString(u"GetData"), &args, r), 0);
    ASSERT_EQ(r.vt, XE_VAR_ARRAY);
    // The list belongs to the variant, so the pointer is good only while r keeps its value.
    const Xe_VariantList* names = r.GetArray();
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->Count(), 2);
    EXPECT_EQ(Narrow(names->GetItem(0)->ToString()), "/tmp/a b.txt");
    EXPECT_EQ(names->GetItem(1)->ToString().GetLength(), 600);
    EXPECT_EQ(names->GetItem(1)->ToString(), Xe_WString(longName.c_str()));
    dropped->Release();
}
