// The recordset made from a dataset through the data control stand-in.
#include "ax_test_util.h"

#include <xeport/ado.h>

#include "XePlatformLib/Xe_AxDispatch.h"
#include "XeClassLib/Xe_Dataset.h"

using namespace axtest;

namespace {

// Owns one VARIANT: it starts as VT_EMPTY and whatever string or object ends up in it is released
// when the holder leaves scope.
struct Com {
    VARIANT v;
    Com() { VariantInit(&v); }
    ~Com() { VariantClear(&v); }
};

// s STRING(10), z STRING(0), i INT(4), d DECIMAL, and a constant column.
void Fill(Xe_Dataset& d) {
    // Columns are found by name when the rows are filled, so nothing here relies on the index the
    // dataset gives each of them.
    d.AddColumn(u"s", XE_COL_STRING, 10, 0);
    d.AddColumn(u"z", XE_COL_STRING, 0, 0);
    d.AddColumn(u"i", XE_COL_INT, 4, 0);
    d.AddColumn(u"d", XE_COL_DECIMAL, 8, 0);
    d.AddConstColumn(u"k", Xe_Variant((LONG)5));
    const struct {
        const char16_t* s;
        LONG i;
    } rows[] = {{u"abcdefghijkl", 123456789}, {u"0123456789", 7}, {u"short", -1}};
    for (const auto& r : rows) {
        // AppendRow answers the index of the new row, which addresses that row in the SetColumn
        // calls below.
        const int at = d.AppendRow(0);
        // The three texts probe the size of 10: twelve characters are too long, ten fit exactly
        // and five stay short.
        d.SetColumn(at, d.GetColIndex(u"s"), Xe_WString(r.s));
        d.SetColumn(at, d.GetColIndex(u"z"), Xe_WString(u"a longer text than any size"));
        d.SetColumn(at, d.GetColIndex(u"i"), r.i);
        if (r.i >= 0) d.SetColumn(at, d.GetColIndex(u"d"), 1.5); // the last row's d stays null
    }
}

// Converts into a variant of its own, so the source keeps its type. A failed conversion answers
// "?", which matches none of the expected texts.
std::u16string TextOf(const VARIANT& v) {
    Com t;
    if (FAILED(VariantChangeType(&t.v, &v, 0, VT_BSTR))) return u"?";
    return std::u16string(t.v.bstrVal, SysStringLen(t.v.bstrVal));
}

// Reads from the record the cursor stands on, so callers move the cursor first. The column is
// passed as VT_I4, while the field loop of the first test passes VT_I2, so both index types are
// covered.
Com FieldValue(_Recordset* rs, int column) {
    Ref<Fields> fields;
    EXPECT_EQ(S_OK, rs->get_Fields(fields.Out()));
    Com index, value;
    index.v.vt = VT_I4;
    index.v.lVal = column;
    Ref<Field> field;
    EXPECT_EQ(S_OK, fields->get_Item(index.v, field.Out()));
    // A failed get_Item leaves no field; the failure is already recorded and the caller gets
    // VT_EMPTY.
    if (field) EXPECT_EQ(S_OK, field->get_Value(&value.v));
    Com out;
    // The copy has its own string, because the one in value is freed on return.
    VariantCopy(&out.v, &value.v);
    return out;
}

} // namespace

// Checks the field descriptions first, then walks the records forward once, comparing each cell as
// text or by its variant type.
TEST(AxRecordset, FieldsFollowTheNormalColumns) {
    Xe_Dataset d(u"D");
    Fill(d);
    Ref<IDispatch> result;
    const Xe_Result r = CreateRecordsetFromDataset(&d, result);
    EXPECT_EQ(0, r.GetLastCode());
    ASSERT_TRUE(result);
    Ref<_Recordset> rs;
    ASSERT_EQ(S_OK, result->QueryInterface(IID__Recordset, rs.OutVoid()));

    Ref<Fields> fields;
    ASSERT_EQ(S_OK, rs->get_Fields(fields.Out()));
    LONG count = 0;
    fields->get_Count(&count);
    EXPECT_EQ(4, count); // the constant column is left out
    const struct {
        const char16_t* name;
        DataTypeEnum type;
        LONG size;
    } expected[] = {{u"s", adVarChar, 10}, {u"z", adVarChar, 0}, {u"i", adInteger, 4},
                    {u"d", adDouble, 8}};
    // Fields come in the dataset's column index order.
    for (int k = 0; k < 4; ++k) {
        // The expected list is in the order of adding; the name is turned into the dataset's index
        // before the field is asked for.
        const int i = d.GetColIndex(expected[k].name);
        ASSERT_GE(i, 0);
        Com index;
        index.v.vt = VT_I2;
        index.v.iVal = (SHORT)i;
        Ref<Field> f;
        ASSERT_EQ(S_OK, fields->get_Item(index.v, f.Out()));
        BSTR name = nullptr;
        f->get_Name(&name);
        EXPECT_EQ(expected[k].name, std::u16string(name));
        // get_Name hands over a string that the caller must free, after the comparison above has
        // read it.
        SysFreeString(name);
        DataTypeEnum t;
        LONG size;
        f->get_Type(&t);
        f->get_DefinedSize(&size);
        EXPECT_EQ(expected[k].type, t);
        EXPECT_EQ(expected[k].size, size);
    }

    LONG records = 0;
    rs->get_RecordCount(&records);
    EXPECT_EQ(3, records);
    // Row by row: strings cut to their size, sizes of 0 and integers whole, nulls empty.
    const char16_t* cut[] = {u"abcdefghij", u"0123456789", u"short"};
    // The INT column has a size of 4, yet 123456789 keeps all nine digits: that size counts bytes
    // and cuts no text.
    const char16_t* ints[] = {u"123456789", u"7", u"-1"};
    const int cs = d.GetColIndex(u"s"), cz = d.GetColIndex(u"z"), ci = d.GetColIndex(u"i"),
              cd = d.GetColIndex(u"d");
    // Starts as true so that a get_EOF that writes nothing fails the first check.
    VARIANT_BOOL eof = VARIANT_TRUE;
    for (int row = 0; row < 3; ++row) {
        rs->get_EOF(&eof);
        ASSERT_EQ(VARIANT_FALSE, eof) << row;
        EXPECT_EQ(cut[row], TextOf(FieldValue(rs.get(), cs).v));
        EXPECT_EQ(u"a longer text than any size", TextOf(FieldValue(rs.get(), cz).v));
        Com i = FieldValue(rs.get(), ci);
        EXPECT_EQ(VT_I4, i.v.vt);
        EXPECT_EQ(ints[row], TextOf(i.v));
        Com dec = FieldValue(rs.get(), cd);
        // Fill gives d no value in row 2, where i is -1, and such a cell arrives as VT_EMPTY, not
        // VT_NULL.
        EXPECT_EQ(row < 2 ? VT_R8 : VT_EMPTY, dec.v.vt) << row;
        // Leaving the last record succeeds as well; only afterwards does EOF turn true.
        EXPECT_EQ(S_OK, rs->MoveNext());
    }
    rs->get_EOF(&eof);
    EXPECT_EQ(VARIANT_TRUE, eof);
}

TEST(AxRecordset, ScriptsReachTheRecordsetLateBound) {
    Xe_Dataset d(u"D");
    Fill(d);
    Ref<IDispatch> result;
    ASSERT_EQ(0, CreateRecordsetFromDataset(&d, result).GetLastCode());
    // The wrapper gives access by name through IDispatch alone, and the reference from Create is
    // given back at the end.
    Xe_AxDispatchWrap* w = Xe_AxDispatchWrap::Create(nullptr, result.get());
    Xe_Variant count, fields, field, value;
    EXPECT_EQ(0, w->GetProperty(Xe_WString(u"RecordCount"), nullptr, count));
    EXPECT_EQ(3, count.ToInteger());
    ASSERT_EQ(0, w->GetProperty(Xe_WString(u"Fields"), nullptr, fields));
    ASSERT_EQ(0, fields.GetObjectW()->GetItem(d.GetColIndex(u"s"), field));
    ASSERT_EQ(0, field.GetObjectW()->GetProperty(Xe_WString(u"Value"), nullptr, value));
    // No move has happened, so this is the first row: "abcdefghijkl" cut to ten characters.
    EXPECT_EQ(u"abcdefghij", Str(value.ToString()));
    w->Release();
}

TEST(AxRecordset, EmptyAndMissingDatasets) {
    Xe_Dataset none(u"N");
    Ref<IDispatch> result;
    // A dataset without columns or rows still gives a recordset object; only a null dataset is an
    // error, and then the result stays unset.
    EXPECT_EQ(0, CreateRecordsetFromDataset(&none, result).GetLastCode());
    EXPECT_TRUE(result);
    Ref<IDispatch> kept;
    EXPECT_NE(0, CreateRecordsetFromDataset(nullptr, kept).GetCode());
    EXPECT_FALSE(kept);
}

namespace {

// A data control that cannot be made, serving one request.
class FailingFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The factory lives on the test's stack, so the counts are fixed and Release never destroys
    // it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown*, REFIID, void** ppv) override {
        *ppv = nullptr;
        // Tells the test whether the request reached this factory or one registered earlier.
        asked = true;
        return E_OUTOFMEMORY;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
    bool asked = false;
};

} // namespace

TEST(AxRecordset, AFailingComCallAnswersItsCode) {
    FailingFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_DataControl, &factory, CLSCTX_ALL,
                                          REGCLS_SINGLEUSE, &cookie));
    Xe_Dataset d(u"D");
    Fill(d);
    Ref<IDispatch> result;
    const Xe_Result r = CreateRecordsetFromDataset(&d, result);
    if (!factory.asked) {
        // The factory ends with this test, so its unused registration is withdrawn before
        // skipping.
        CoRevokeClassObject(cookie);
        GTEST_SKIP() << "the stand-in was registered first in this process";
    }
    // The HRESULT from CreateInstance comes through GetCode unchanged.
    EXPECT_EQ((int)E_OUTOFMEMORY, r.GetCode());
    EXPECT_FALSE(result);
}
