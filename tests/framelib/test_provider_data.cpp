/*
 * Checks the data that providers hold: environment values, variables and datasets, and the binary
 * blocks they are saved to and loaded from. Values go in through each overload and are read back
 * by id without regard to case, and what is added is copied, so the source and the provider can
 * change independently. Saving takes an offset and returns the offset after the block, which is
 * the value that loading from the same offset returns too. Negative results stand for refused
 * input. Text in the blocks depends on the process-wide code page, so the test that inspects bytes
 * pins it first.
 */
#include <cstring>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_Variant.h"
#include "frame_test_util.h"

namespace {

// Keeps apart three cases that are easily confused: no variant at all, a variant holding null, and
// an empty string. The first two get marker texts, so a failed comparison shows which one it was.
std::u16string Text(const Xe_Variant* v) {
    if (!v) return u"<none>";
    if (v->vt == XE_VAR_NULL) return u"<null>";
    const Xe_WString s = v->ToString();
    return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s);
}

// One dataset of columns a (INT) and b (STRING) with the given rows.
void Fill(Xe_Dataset& d, std::initializer_list<LONG> rows) {
    d.AddColumn(u"a", XE_COL_INT, 4, 1);
    d.AddColumn(u"b", XE_COL_STRING, 10, 1);
    for (LONG n : rows) {
        // The returned row index is used for both cells. Column 0 is "a" and column 1 is "b", in
        // the order in which they were added.
        const int r = d.AppendRow(0);
        d.SetColumn(r, 0, n);
        d.SetColumn(r, 1, Xe_WString(u"r"));
    }
}

// The locale code page pinned for one test, so that texts outside ASCII have a
// known form wherever the tests run.
class PinnedCodePage {
public:
    // XeSetLocaleCP returns the page that was set before, and the destructor puts it back. That
    // also happens when a failed ASSERT leaves the test early, so later tests are not affected.
    explicit PinnedCodePage(unsigned int cp) : m_old(XeSetLocaleCP(cp)) {}
    ~PinnedCodePage() { XeSetLocaleCP(m_old); }

private:
    unsigned int m_old;
};

TEST(EnvProvider, ValuesAreAddedReplacedAndFound) {
    Xe_EnvProvider env;
    EXPECT_EQ(0, env.GetEnvList()->Count());
    const Xe_Variant one(u"1");
    const Xe_WString id(u"HOME_DIR");
    // Every overload adds once, then replaces the same entry (ids ignore case).
    EXPECT_GE(env.SetEnv(id, one), 0);
    EXPECT_GE(env.SetEnv(id, &one), 0);
    EXPECT_GE(env.SetEnv(u"home_dir", Xe_Variant((LONG)7)), 0);
    EXPECT_EQ(1, env.GetEnvList()->Count());
    EXPECT_EQ(7, env.GetEnv(u"HOME_DIR")->ToInteger());
    // A null variant pointer is a valid value and not an error: the entry stays and now holds
    // null.
    EXPECT_GE(env.SetEnv(u"HOME_DIR", (const Xe_Variant*)nullptr), 0);
    EXPECT_EQ(u"<null>", Text(env.GetEnv(u"HOME_DIR")));
    EXPECT_GE(env.SetEnvStr(id, Xe_WString(u"a")), 0);
    EXPECT_GE(env.SetEnvStr(id, u"b"), 0);
    EXPECT_GE(env.SetEnvStr(u"HOME_DIR", Xe_WString(u"c")), 0);
    EXPECT_GE(env.SetEnvStr(u"WORKER_NO", u"3"), 0);
    // A null string is stored as an empty text, in contrast to the null variant above.
    EXPECT_GE(env.SetEnvStr(u"EMPTY", (const WCHAR*)nullptr), 0);
    // The entries are HOME_DIR, WORKER_NO and EMPTY; the many writes to HOME_DIR added only one.
    EXPECT_EQ(3, env.GetEnvList()->Count());
    EXPECT_EQ(u"c", Text(env.GetEnv(u"HOME_DIR")));
    EXPECT_EQ(u"", Text(env.GetEnv(u"EMPTY")));
    // An entry without an id is refused.
    EXPECT_EQ(-1, env.SetEnv(u"", one));
    EXPECT_EQ(-1, env.SetEnvStr((const WCHAR*)nullptr, u"x"));
    // A lookup without an id ends at the shared null variant like any unknown id, so callers may
    // dereference the result of GetEnv on an environment provider.
    EXPECT_EQ(&Xe_Variant::_XeNullVariant, env.GetEnv(nullptr));

    // The writable value is the stored one.
    Xe_Variant* safe = env.GetSafeEnv(u"worker_no");
    ASSERT_NE(nullptr, safe);
    *safe = Xe_Variant(u"4");
    EXPECT_EQ(u"4", Text(env.GetEnv(u"WORKER_NO")));

    // FreeAll empties the list but leaves the object usable, as the two calls after it rely on.
    EXPECT_EQ(0, env.FreeAll());
    EXPECT_EQ(0, env.GetEnvList()->Count());
    EXPECT_EQ(&Xe_Variant::_XeNullVariant, env.GetEnv(u"HOME_DIR"));
}

TEST(EnvProvider, LoadEnvsReplacesByCopies) {
    Xe_VariableList source;
    source.AddStr(Xe_WString(u"A"), Xe_WString(u"1"));
    source.AddStr(Xe_WString(u"B"), Xe_WString(u"2"));
    Xe_EnvProvider env;
    env.SetEnvStr(u"OLD", u"x");
    // The result is the number of values loaded. "OLD" disappears because the list is replaced and
    // not added to.
    EXPECT_EQ(2, env.LoadEnvs(&source));
    EXPECT_EQ(&Xe_Variant::_XeNullVariant, env.GetEnv(u"OLD"));
    // Changing one side leaves the other.
    source.SetStr(0, Xe_WString(u"changed"));
    env.SetEnvStr(u"B", u"mine");
    EXPECT_EQ(u"1", Text(env.GetEnv(u"A")));
    EXPECT_EQ(u"2", Text(&source.Var(u"B")));
    // Its own list loaded into itself keeps the values.
    EXPECT_EQ(2, env.LoadEnvs(env.GetEnvList()));
    EXPECT_EQ(u"mine", Text(env.GetEnv(u"B")));
    EXPECT_EQ(0, env.LoadEnvs(nullptr));
}

TEST(Provider, LoadEnvsMakesAnEnvironmentThatFreeAllDeletes) {
    Xe_VariableList source;
    source.AddStr(Xe_WString(u"CLIENT_IP"), Xe_WString(u"127.0.0.1"));
    Xe_Provider p(nullptr, nullptr);
    // Refused, as there is no environment yet. The same call succeeds further down, after LoadEnvs
    // has made one.
    EXPECT_EQ(-1, p.SetEnvStr(u"A", u"x"));
    EXPECT_EQ(nullptr, p.GetEnvProvider());
    EXPECT_EQ(1, p.LoadEnvs(&source));
    ASSERT_NE(nullptr, p.GetEnvProvider());
    EXPECT_EQ(1, p.OwnsEnvProvider());
    EXPECT_EQ(u"127.0.0.1", Text(p.GetEnv(u"CLIENT_IP")));
    EXPECT_GE(p.SetEnvStr(u"A", u"x"), 0);
    // CLIENT_IP from the source plus the "A" set afterwards.
    EXPECT_EQ(2, p.GetEnvList()->Count());
    EXPECT_EQ(0, p.FreeAll());
    EXPECT_EQ(nullptr, p.GetEnvProvider());
    // A provider without an environment answers with a null pointer, whereas an environment
    // provider answers with the null variant.
    EXPECT_EQ(nullptr, p.GetEnv(u"CLIENT_IP"));
}

TEST(Provider, VariablesOfItsOwn) {
    Xe_Provider p(nullptr, nullptr);
    EXPECT_EQ(0, p.GetVarList()->Count());
    EXPECT_EQ(nullptr, p.GetVar(u"x"));
    const Xe_Variant v((LONG)5);
    // Three writes under "n" and "N" go to one entry, and the last one also changes its type from
    // integer to 2.5.
    EXPECT_GE(p.SetVar(Xe_WString(u"n"), v), 0);
    EXPECT_GE(p.SetVar(Xe_WString(u"N"), &v), 0);
    EXPECT_GE(p.SetVar(u"n", Xe_Variant(2.5)), 0);
    EXPECT_GE(p.SetVar(u"m", (const Xe_Variant*)nullptr), 0);
    EXPECT_GE(p.SetVarStr(Xe_WString(u"s"), Xe_WString(u"a")), 0);
    EXPECT_GE(p.SetVarStr(Xe_WString(u"s"), u"b"), 0);
    EXPECT_GE(p.SetVarStr(u"s", Xe_WString(u"c")), 0);
    EXPECT_GE(p.SetVarStr(u"t", u"d"), 0);
    EXPECT_EQ(-1, p.SetVar(u"", v));
    EXPECT_EQ(-1, p.SetVarStr(Xe_WString(), u"x"));
    // The entries are n, m, s and t; the two calls with an empty id were refused and added
    // nothing.
    EXPECT_EQ(4, p.GetVarList()->Count());
    EXPECT_EQ(2.5, p.GetVar(u"N")->ToDouble());
    EXPECT_EQ(u"<null>", Text(p.GetVar(u"m")));
    EXPECT_EQ(u"c", Text(p.GetVar(u"s")));
    Xe_Variant* safe = p.GetSafeVar(u"T");
    ASSERT_NE(nullptr, safe);
    *safe = Xe_Variant(u"e");
    EXPECT_EQ(u"e", Text(p.GetVar(u"t")));
    // A job's data goes; the provider stays usable.
    EXPECT_EQ(0, p.FreeDynamicData());
    EXPECT_EQ(nullptr, p.GetVar(u"s"));
    EXPECT_EQ(0, p.GetSafeVarList()->Count());
    EXPECT_GE(p.SetVarStr(u"again", u"1"), 0);
    EXPECT_EQ(u"1", Text(p.GetVar(u"again")));
}

TEST(Provider, GetVarReachesTheGrandparentsOwnValue) {
    Xe_Provider top(nullptr, nullptr), middle(nullptr, &top), child(nullptr, &middle);
    ASSERT_GE(top.SetVarStr(u"deep", u"from top"), 0);
    ASSERT_GE(top.SetVarStr(u"both", u"top"), 0);
    ASSERT_GE(middle.SetVarStr(u"both", u"middle"), 0);
    // The same address is expected, so the child hands out top's stored value even though the id
    // is written in another case.
    EXPECT_EQ(top.GetSafeVar(u"deep"), child.GetVar(u"DEEP"));
    EXPECT_EQ(u"from top", Text(child.GetVar(u"deep")));
    EXPECT_EQ(nullptr, child.GetSafeVar(u"deep"));
    EXPECT_EQ(u"middle", Text(child.GetVar(u"both"))); // the nearest wins
    EXPECT_EQ(nullptr, child.GetVar(u"nowhere"));
    // Datasets look up the same way.
    Xe_Dataset d(u"rows");
    Fill(d, {1, 2});
    // The dataset is copied into top, which is why the lookup below is compared with top's own
    // pointer and not with &d.
    ASSERT_GE(top.AddDataset(u"rows", &d), 0);
    const Xe_Dataset* found = child.GetDataset(u"rows");
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(top.GetSafeDataset(u"rows"), found);
    EXPECT_EQ(2, found->GetRowCount());
    EXPECT_EQ(nullptr, child.GetSafeDataset(u"rows"));
}

TEST(Provider, SaveVarListAndLoadVarListRoundTrip) {
    // Without the pin, both the bytes of the accented text and the code page written into the
    // block would depend on the machine.
    const PinnedCodePage pinned(1252);
    Xe_Provider from(nullptr, nullptr);
    from.SetVarStr(u"name", u"\u00e9t\u00e9"); // one byte each in 1252
    from.SetVar(u"count", Xe_Variant((LONG)-42));
    from.SetVar(u"rate", Xe_Variant(0.125));
    from.SetVar(u"nothing", (const Xe_Variant*)nullptr);

    // Written at an offset, the bytes before it stay; the result is offset + length.
    Xe_Buffer buffer(reinterpret_cast<const BYTE*>("HEAD"), 4);
    // An impossible length to begin with, so the check below proves that the call has set it.
    int length = -5;
    const int end = from.SaveVarList(buffer, length, 4);
    ASSERT_GT(length, 0);
    EXPECT_EQ(4 + length, end);
    EXPECT_EQ(end, buffer.GetLength());
    EXPECT_EQ(0, std::memcmp(buffer.GetPtr(0), "HEAD", 4));
    // The block carries format version 3100 and the locale code page.
    EXPECT_EQ(0x0C, buffer[6]);
    EXPECT_EQ(0x1C, buffer[7]);
    // The code page follows in the same byte order: 1252 is 4 * 256 + 228, stored as 4 and 228.
    EXPECT_EQ(1252 >> 8, buffer[8]);
    EXPECT_EQ(1252 & 0xFF, buffer[9]);
    // The list's own Save, written at the start of an empty buffer, must give the same bytes, so
    // the content of a block does not depend on its offset.
    Xe_Buffer expected;
    from.GetVarList()->Save(expected, 1252, 3100);
    ASSERT_EQ(expected.GetLength(), length);
    EXPECT_EQ(0, std::memcmp(buffer.GetPtr(4), expected.GetPtr(0), (size_t)length));

    Xe_Provider to(nullptr, nullptr);
    to.SetVarStr(u"stale", u"x");
    // Loading reports the offset just after the block, the same number SaveVarList returned, so a
    // caller can read on from there.
    EXPECT_EQ(end, to.LoadVarList(buffer, 4));
    EXPECT_EQ(4, to.GetVarList()->Count());
    EXPECT_EQ(nullptr, to.GetVar(u"stale")); // replaced, not merged
    EXPECT_EQ(u"\u00e9t\u00e9", Text(to.GetVar(u"name")));
    EXPECT_EQ(-42, to.GetVar(u"count")->ToInteger());
    EXPECT_EQ(0.125, to.GetVar(u"rate")->ToDouble());
    EXPECT_EQ(u"<null>", Text(to.GetVar(u"nothing")));

    // Saved into the middle of a longer buffer, the bytes after the block stay.
    const char digits[] = "0123456789012345678901234567890123456789";
    Xe_Buffer longer(reinterpret_cast<const BYTE*>(digits), 40);
    Xe_Provider small(nullptr, nullptr);
    small.SetVarStr(u"a", u"b");
    // The 40 digits make any overwritten or lost byte visible: index 0 lies before the block and
    // index 39 after it.
    const int mid = small.SaveVarList(longer, length, 1);
    EXPECT_EQ(1 + length, mid);
    // Guards the checks that follow: if the block reached the end of the buffer, the last byte
    // would say nothing about what is kept.
    ASSERT_GT(40, mid);
    EXPECT_EQ(40, longer.GetLength());
    EXPECT_EQ('0', longer[0]);
    EXPECT_EQ('9', longer[39]);

    // An empty list is still a block; a negative offset writes nothing.
    Xe_Provider empty(nullptr, nullptr);
    Xe_Buffer out;
    EXPECT_EQ(out.GetLength(), empty.SaveVarList(out, length, 0));
    EXPECT_EQ(out.GetLength(), length);
    EXPECT_GT(length, 0);
    // A negative offset also sets length to 0, so the value of an earlier save is not left
    // standing.
    EXPECT_EQ(-1, empty.SaveVarList(out, length, -1));
    EXPECT_EQ(0, length);

    // Bytes that are not a variable block leave no variables.
    const Xe_Buffer junk(reinterpret_cast<const BYTE*>("\x12\x34\x00\x00"), 4);
    // The four variables loaded earlier are gone too: a failed load leaves the list empty and does
    // not restore the old content.
    EXPECT_LT(to.LoadVarList(junk, 0), 0);
    EXPECT_EQ(0, to.GetVarList()->Count());
}

TEST(Provider, DatasetsOfItsOwn) {
    Xe_Provider p(nullptr, nullptr);
    EXPECT_EQ(0, p.GetDatasetList()->Count());
    EXPECT_EQ(nullptr, p.GetDataset(0));
    EXPECT_EQ(-1, p.DeleteDataset(u"rows"));
    // There is nothing to copy from a null dataset, so it is refused, unlike a null variant, which
    // is stored as a null value.
    EXPECT_EQ(-1, p.AddDataset(u"rows", nullptr));

    Xe_Dataset d(u"source");
    Fill(d, {1, 2, 3});
    const int at = p.AddDataset(Xe_WString(u"rows"), &d);
    ASSERT_GE(at, 0);
    const Xe_Dataset* own = p.GetDataset(at);
    ASSERT_NE(nullptr, own);
    EXPECT_NE(&d, own); // a copy
    // The copy goes by the id given to AddDataset and not by "source", the id of the original.
    EXPECT_EQ(u"rows", std::u16string((const WCHAR*)own->m_strId));
    EXPECT_EQ(3, own->GetRowCount());
    EXPECT_EQ(own, p.GetDataset(u"ROWS"));
    EXPECT_EQ(own, p.GetSafeDataset(at));
    EXPECT_EQ(own, p.GetSafeDataset(u"rows"));
    // An index outside the list, on either side, gives null.
    EXPECT_EQ(nullptr, p.GetSafeDataset(at + 1));
    EXPECT_EQ(nullptr, p.GetSafeDataset(-1));

    // Added again under the same id: the content is assigned to the one held.
    Xe_Dataset other;
    Fill(other, {9});
    // Index and address stay the same while the content changes, so a pointer obtained earlier,
    // like own, now shows one row with the value 9 in place of three rows.
    EXPECT_EQ(at, p.AddDataset(u"rows", &other));
    EXPECT_EQ(1, p.GetDatasetList()->Count());
    EXPECT_EQ(own, p.GetDataset(u"rows"));
    EXPECT_EQ(1, own->GetRowCount());
    EXPECT_EQ(9, own->GetColumn(0, 0)->ToInteger());

    // A held dataset goes into the buffer at the offset in its binary block; an
    // absent one leaves offset and length alone.
    Xe_Buffer buffer;
    int length = 3;
    const int end = p.SaveDataset(u"rows", buffer, length, 4);
    EXPECT_GT(length, 0);
    EXPECT_EQ(4 + length, end);
    EXPECT_EQ(end, buffer.GetLength());
    int byIndex = 0;
    Xe_Buffer second;
    // The same dataset saved by index at offset 0 has the same length as by name at offset 4, so
    // here the end offset equals the length.
    const int secondEnd = p.SaveDataset(at, second, byIndex, 0);
    EXPECT_EQ(byIndex, secondEnd);
    EXPECT_EQ(length, byIndex);
    // Set to a known value again, because the earlier save changed it and the next check needs to
    // see it untouched.
    length = 3;
    EXPECT_EQ(6, p.SaveDataset(u"none", buffer, length, 6));
    EXPECT_EQ(3, length);
    EXPECT_EQ(-1, p.SaveDataset(u"rows", buffer, length, -2));

    // Two loads replace the content of the one "tempdata" dataset.
    EXPECT_EQ(end, p.LoadDataset(buffer, 4));
    const Xe_Dataset* temp = p.GetDataset(u"tempdata");
    ASSERT_NE(nullptr, temp);
    EXPECT_EQ(1, temp->GetRowCount());
    EXPECT_EQ(9, temp->GetColumn(0, 0)->ToInteger());
    Xe_Dataset three;
    Fill(three, {4, 5, 6});
    p.AddDataset(u"three", &three);
    Xe_Buffer block;
    const int otherEnd = p.SaveDataset(u"three", block, length, 0);
    EXPECT_EQ(otherEnd, p.LoadDataset(block, 0));
    // The second load reuses the dataset object, so temp stays valid but now shows the rows 4, 5
    // and 6. Whoever needs the first content must copy it before loading again.
    EXPECT_EQ(temp, p.GetDataset(u"tempdata"));
    EXPECT_EQ(3, temp->GetRowCount());
    EXPECT_EQ(6, temp->GetColumn(2, 0)->ToInteger());
    // These are "rows", "three" and the single "tempdata" that both loads went into.
    EXPECT_EQ(3, p.GetDatasetList()->Count());
    // Offset 1 points into the middle of the header, so the bytes are not recognised and the
    // result is negative.
    EXPECT_GT(0, p.LoadDataset(block, 1)); // not a dataset block
    p.DeleteDataset(u"three");
    p.DeleteDataset(u"tempdata");

    // Deleting ignores case as well, and the second attempt gives -1 because the entry is gone.
    EXPECT_EQ(0, p.DeleteDataset(u"Rows"));
    EXPECT_EQ(nullptr, p.GetDataset(u"rows"));
    EXPECT_EQ(-1, p.DeleteDataset(u"rows"));
    p.AddDataset(u"again", &d);
    // Datasets are dropped along with the variables, so pointers to them end here too.
    EXPECT_EQ(0, p.FreeDynamicData());
    EXPECT_EQ(0, p.GetDatasetList()->Count());
}

} // namespace
