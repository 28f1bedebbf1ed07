// The row of cells stored by kind against the list of variants it stands for: the
// same values, the same sharing, the same pointer lifetimes.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "XeClassLib/Xe_CellRow.h"
#include "XeClassLib/Xe_Record.h"

namespace {

// The bytes of the second binary layout: kind and value exactly, strings by content.
std::vector<BYTE> Bytes(const Xe_Variant& v) {
    Xe_Buffer b;
    v.Save2(b);
    const BYTE* p = b;
    return std::vector<BYTE>(p, p + b.GetLength());
}

void ExpectSame(const Xe_CellRow& row, const Xe_VariantBufList& model, const char* step) {
    ASSERT_EQ(row.Count(), model.Count()) << step;
    for (int i = 0; i < model.Count(); ++i) {
        EXPECT_EQ(row.Code(i), model.GetItemNN(i)->vt) << step << " cell " << i;
        // Copies: a reference reads as its target's value.
        Xe_Variant want, got;
        want.Set(*model.GetItemNN(i));
        row.Get(i, got);
        EXPECT_EQ(got.vt, want.vt) << step << " cell " << i;
        EXPECT_EQ(Bytes(got), Bytes(want)) << step << " cell " << i;
    }
}

Xe_Variant Kind(int k, int n) {
    Xe_Variant v;
    switch (k) {
    case 0:
        break;
    case 1:
        v.Set((LONG)(n * 7 - 300));
        break;
    case 2:
        v.Set(n / 8.0 - 1.5);
        break;
    case 3:
        v.SetCurrency((LONG)n, (LONG)(n % 100));
        break;
    case 4:
        v.SetDate(2000 + n % 30, 1 + n % 12, 1 + n % 28, n % 24, 0, n % 60);
        break;
    case 5: {
        v.Set(Xe_WString(n % 2 ? u"cell odd" : u"cell "));
        break;
    }
    case 6: {
        const unsigned char bytes[] = {1, 2, (unsigned char)n, 0, 9};
        v.SetBinary(bytes, n % 5);
        break;
    }
    default: {
        Xe_VariantList items;
        items.Add(Xe_Variant((LONG)n));
        v.Set(items);
        break;
    }
    }
    return v;
}

} // namespace

TEST(CellRow, EveryKindReadsBackAsTheVariantItWasSetFrom) {
    const struct {
        int kind;
        unsigned short code;
        size_t boxes; // a heap variant stands behind the cell
    } cases[] = {{0, XE_VAR_NULL, 0},     {1, XE_VAR_INTEGER, 0}, {2, XE_VAR_DECIMAL, 0},
                 {3, XE_VAR_CURRENCY, 0}, {4, XE_VAR_DATE, 0},    {5, XE_VAR_STRING, 0},
                 {6, XE_VAR_BLOB, 0},     {7, XE_VAR_ARRAY, 1}};
    for (const auto& c : cases) {
        const Xe_Variant v = Kind(c.kind, 41);
        Xe_CellRow row;
        ASSERT_EQ(row.Set(3, v), 3) << c.kind;
        EXPECT_EQ(row.Count(), 4);
        EXPECT_EQ(row.Code(3), c.code) << c.kind;
        EXPECT_EQ(row.Code(0), XE_VAR_NULL);
        Xe_Variant back;
        row.Get(3, back);
        EXPECT_EQ(back.vt, c.code);
        EXPECT_EQ(Bytes(back), Bytes(v)) << c.kind;
        // The typed readers answer for their own kind only.
        EXPECT_EQ(row.Integer(3), c.code == XE_VAR_INTEGER ? v.ToInteger() : 0);
        EXPECT_EQ(row.Str(3) != nullptr, c.code == XE_VAR_STRING);
        EXPECT_EQ(row.Binary(3) != nullptr, c.code == XE_VAR_BLOB);
        if (c.code == XE_VAR_CURRENCY) {
            EXPECT_TRUE(row.Currency(3) == *v.GetConstCurrency());
        }
        if (c.code == XE_VAR_DATE) {
            EXPECT_TRUE(row.Date(3) == *v.GetConstDateTime());
        }
        if (c.code == XE_VAR_DECIMAL) {
            EXPECT_EQ(row.Decimal(3), v.ToDouble());
        }
        // A lent variant is the value, by address.
        const Xe_Variant* lent = row.Lend(3);
        ASSERT_NE(lent, nullptr);
        EXPECT_EQ(Bytes(*lent), Bytes(v));
        EXPECT_EQ(row.Lend(3), lent) << "a second lend of an unwritten cell is the same variant";
        EXPECT_EQ(row.Lend(4), nullptr);
    }
    EXPECT_EQ(Xe_CellRow().Set(-1, Kind(1, 1)), -1);
}

TEST(CellRow, StringsShareTheirBufferWithTheVariant) {
    Xe_Variant v(Xe_WString(u"shared text"));
    Xe_CellRow row;
    row.Set(0, v);
    ASSERT_NE(row.Str(0), nullptr);
    EXPECT_EQ((const WCHAR*)*row.Str(0), (const WCHAR*)*v.GetConstStr());
}

TEST(CellRow, SharedRowsPartOnTheirFirstWriteAndLentCellsStayValid) {
    Xe_CellRow a;
    for (int i = 0; i < 6; ++i) a.Set(i, Kind(i, i + 10));
    Xe_CellRow b(a);
    EXPECT_TRUE(a.IsShared());
    const Xe_Variant* lentByB = b.Lend(5);
    ASSERT_NE(lentByB, nullptr);
    const std::vector<BYTE> before = Bytes(*lentByB);

    // a writes the cell b lent: b's variant and value stay.
    a.Set(5, Kind(1, 99));
    EXPECT_FALSE(a.IsShared());
    EXPECT_EQ(Bytes(*lentByB), before);
    EXPECT_EQ(b.Lend(5), lentByB);
    EXPECT_EQ(a.Integer(5), Kind(1, 99).ToInteger());

    // b writes through its writable variant: a does not see it.
    Xe_Variant* w = b.Writable(2);
    ASSERT_NE(w, nullptr);
    w->Set((LONG)1234);
    EXPECT_EQ(b.Code(2), XE_VAR_INTEGER);
    Xe_Variant got;
    b.Get(2, got);
    EXPECT_EQ(got.ToInteger(), 1234);
    EXPECT_EQ(a.Code(2), XE_VAR_DECIMAL);

    // Assigning a row its own cells' owner and dropping the last sharer keep the values.
    b = b;
    a = b;
    b.Clear();
    a.Get(2, got);
    EXPECT_EQ(got.ToInteger(), 1234);
}

// Filling null cells (as the stream readers do) must still part shared rows and
// write rows laid out as variants in place.
TEST(CellRow, FillingNullCellsPartsSharedRowsAndKeepsLentCells) {
    const struct Setter {
        const char* name;
        void (*set)(Xe_CellRow&, int);
        unsigned short code;
    } setters[] = {
        {"integer", [](Xe_CellRow& r, int i) { r.SetInteger(i, 41); }, XE_VAR_INTEGER},
        {"decimal", [](Xe_CellRow& r, int i) { r.SetDecimal(i, 2.5); }, XE_VAR_DECIMAL},
        {"currency", [](Xe_CellRow& r, int i) { r.SetCurrency(i, Xe_Currency::FromAmount(77)); }, XE_VAR_CURRENCY},
        {"date", [](Xe_CellRow& r, int i) { r.SetDate(i, Xe_DateTime(40000.5)); }, XE_VAR_DATE},
        {"moved text", [](Xe_CellRow& r, int i) {
             Xe_WString s(u"moved");
             r.SetStr(i, static_cast<Xe_WString&&>(s));
             EXPECT_TRUE(s.IsEmpty());
         }, XE_VAR_STRING},
    };
    for (const Setter& c : setters) {
        SCOPED_TRACE(c.name);
        Xe_CellRow a(3);
        c.set(a, 0);
        EXPECT_EQ(a.Code(0), c.code);
        Xe_Variant first;
        a.Get(0, first);

        // A sharer's null cell: the other row keeps its null.
        Xe_CellRow b(a);
        c.set(b, 1);
        EXPECT_EQ(b.Code(1), c.code);
        EXPECT_EQ(a.Code(1), XE_VAR_NULL);
        EXPECT_FALSE(a.IsShared());

        // A row laid out as variants: written in place, the lent cell sees the value.
        const Xe_Variant* lent = a.Lend(2);
        ASSERT_NE(lent, nullptr);
        c.set(a, 2);
        EXPECT_EQ(a.Lend(2), lent);
        EXPECT_EQ(lent->vt, c.code);
        EXPECT_EQ(lent->Compare(first), 0);

        // Past the end: grown as before.
        c.set(b, 4);
        EXPECT_EQ(b.Count(), 5);
        EXPECT_EQ(b.Code(3), XE_VAR_NULL);
        EXPECT_EQ(b.Code(4), c.code);
    }
}

TEST(CellRow, ACellHoldingAReferenceWritesThroughItAsAVariantDoes) {
    // Assigning a reference stores its target's value, in a list as in a row.
    Xe_Variant target((LONG)5);
    Xe_Variant ref;
    ref.SetReference(&target);
    Xe_VariantBufList model;
    Xe_CellRow row;
    model.Set(0, ref, 1);
    row.Set(0, ref);
    EXPECT_EQ(row.Code(0), model.GetItemNN(0)->vt);
    EXPECT_EQ(row.Code(0), XE_VAR_INTEGER);

    // A reference made in the cell itself is written through.
    Xe_Variant modelTarget((LONG)5);
    model.GetSafeItem(0, 1)->SetReference(&modelTarget);
    row.Writable(0)->SetReference(&target);
    EXPECT_EQ(row.Code(0), XE_VAR_REFERENCE);
    const Xe_Variant text(Xe_WString(u"through"));
    model.Set(0, text, 1);
    row.Set(0, text);
    EXPECT_EQ(Bytes(target), Bytes(modelTarget));
    EXPECT_EQ(target.vt, XE_VAR_STRING);
    EXPECT_EQ(row.Code(0), model.GetItemNN(0)->vt);

    // Lent from a shared row the reference stays one; the first write of the row
    // takes its value, as the shared list's first write does.
    Xe_CellRow other(row);
    Xe_VariantBufList otherModel(model);
    EXPECT_EQ(other.Lend(0)->vt, XE_VAR_REFERENCE);
    EXPECT_EQ(otherModel.GetItemNN(0)->vt, XE_VAR_REFERENCE);
    other.Set(1, text);
    otherModel.Set(1, text, 1);
    EXPECT_EQ(other.Code(0), otherModel.GetItemNN(0)->vt);
    EXPECT_EQ(other.Code(0), XE_VAR_STRING);

    // Null empties the cell itself, as it does a list's item.
    model.Set(0, nullptr, 1);
    row.Set(0, nullptr);
    EXPECT_EQ(row.Code(0), model.GetItemNN(0)->vt);
    EXPECT_EQ(target.vt, XE_VAR_STRING);
}

TEST(CellRow, SettingACellFromItsOwnLentVariantKeepsTheValue) {
    Xe_CellRow row;
    row.Set(0, Kind(5, 3));
    row.Set(1, Kind(7, 3));
    for (int i = 0; i < 2; ++i) {
        const std::vector<BYTE> want = Bytes(*row.Lend(i));
        row.Set(i, row.Lend(i));
        Xe_Variant got;
        row.Get(i, got);
        EXPECT_EQ(Bytes(got), want) << i;
    }
    row.SetStr(0, *row.Str(0));
    EXPECT_EQ(Xe_WString(*row.Str(0)), Xe_WString(u"cell odd"));
}

// Random edits, copies and pointer writes on rows and on the variant lists they
// stand for: after every step each row holds what its list holds.
TEST(CellRow, RandomEditsAgreeWithAListOfVariants) {
    std::mt19937 rng(20261219);
    // Targets of references made in cells: the rows' and the lists' own.
    Xe_Variant rowTargets[3], modelTargets[3];
    constexpr int ROWS = 4;
    std::vector<Xe_CellRow> rows(ROWS);
    std::vector<Xe_VariantBufList> models(ROWS);
    for (int step = 0; step < 4000; ++step) {
        const int r = (int)(rng() % ROWS);
        const int op = (int)(rng() % 10);
        const int at = (int)(rng() % 9);
        const int n = (int)(rng() % 1000);
        Xe_CellRow& row = rows[r];
        Xe_VariantBufList& model = models[r];
        switch (op) {
        case 0:
        case 1:
        case 2: {
            const Xe_Variant v = Kind((int)(rng() % 8), n);
            row.Set(at, v);
            model.Set(at, v, 1);
            break;
        }
        case 3: {
            // Row 0 holds the references and is never shared (see the header).
            const int from = 1 + (int)(rng() % (ROWS - 1));
            row = rows[from];
            model = models[from];
            break;
        }
        case 4:
            if (at <= model.Count()) {
                row.Insert(at);
                model.InsertNull(at);
            }
            break;
        case 5:
            if (at < model.Count()) {
                row.Delete(at, 1 + n % 3);
                model.Delete(at, 1 + n % 3);
            }
            break;
        case 6: {
            Xe_Variant* w = row.Writable(at);
            Xe_Variant* m = model.GetSafeItem(at, 1);
            ASSERT_NE(w, nullptr);
            ASSERT_NE(m, nullptr);
            const Xe_Variant v = Kind((int)(rng() % 8), n);
            w->Set(v);
            m->Set(v);
            break;
        }
        case 7:
            if (const Xe_Variant* lent = row.Lend(at)) {
                EXPECT_EQ(Bytes(*lent), Bytes(*model.GetItemNN(at)));
            }
            break;
        case 8: {
            Xe_Variant src;
            rows[(r + 1) % ROWS].Get(at, src);
            row.Set(at, src);
            model.Set(at, *models[(r + 1) % ROWS].GetItemNN(at), 1);
            break;
        }
        default:
            if (n % 7 == 0) {
                row.Clear();
                model.Clear();
            } else if (n % 2 && r == 0) {
                row.Writable(at)->SetReference(&rowTargets[n % 3]);
                model.GetSafeItem(at, 1)->SetReference(&modelTargets[n % 3]);
            }
            break;
        }
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Bytes(rowTargets[k]), Bytes(modelTargets[k]));
        for (int k = 0; k < ROWS; ++k) {
            ExpectSame(rows[k], models[k], "step");
            if (testing::Test::HasFailure()) {
                ADD_FAILURE() << "at step " << step << " op " << op << " row " << r;
                return;
            }
        }
    }
}

// Comparing a cell read in place against comparing the variant lent for it: every
// pair of kinds (a missing cell and references among them) gives the same order and
// the same equality, and the read leaves both rows laid out by kind.
TEST(CellRow, CellsReadInPlaceCompareAsTheirLentVariants) {
    // Targets equal to cells of the table: a reference compares as its target.
    const Xe_Variant one((LONG)1), text(Kind(5, 1));
    struct Cell {
        const char* name;
        int kind;       // Kind(kind, n); -1 no cell, -2 a reference
        int n;
        const Xe_Variant* target; // of the reference
    };
    const Cell cells[] = {
        {"missing", -1, 0, nullptr},      {"null", 0, 0, nullptr},
        {"int 1", 1, 43, nullptr},        {"int other", 1, 2, nullptr},
        {"decimal", 2, 52, nullptr},      {"decimal other", 2, 53, nullptr},
        {"currency", 3, 5, nullptr},      {"date", 4, 5, nullptr},
        {"string", 5, 1, nullptr},        {"string other", 5, 2, nullptr},
        {"blob", 6, 3, nullptr},          {"blob empty", 6, 5, nullptr},
        {"array", 7, 5, nullptr},         {"ref to int 1", -2, 0, &one},
        {"ref to text", -2, 0, &text},    {"ref without target", -2, 0, nullptr},
    };
    auto make = [](const Cell& c) {
        Xe_CellRow row;
        row.Set(1, Xe_Variant((LONG)1));
        if (c.kind >= 0) row.Set(0, Kind(c.kind, c.n));
        else if (c.kind == -2) row.Writable(0)->SetReference(c.target);
        // Laid out by kind again (Writable laid it out as variants), the reference kept.
        row.Insert(2);
        return row;
    };
    for (const Cell& a : cells) {
        for (const Cell& b : cells) {
            // One column: a missing cell lies past the end of its row.
            Xe_CellRow ra = make(a), rb = make(b);
            const int ia = a.kind == -1 ? 5 : 0, ib = b.kind == -1 ? 5 : 0;
            ASSERT_FALSE(ra.IsLaidOutAsVariants()) << a.name;
            Xe_Variant sa, sb;
            const Xe_Variant& va = ra.Read(ia, sa);
            const Xe_Variant& vb = rb.Read(ib, sb);
            const int gotCompare = va.Compare(vb), gotEqual = va == vb;
            const unsigned short gotCode = va.vt;
            EXPECT_FALSE(ra.IsLaidOutAsVariants()) << a.name;
            EXPECT_FALSE(rb.IsLaidOutAsVariants()) << b.name;

            const Xe_Variant* la = ra.Lend(ia);
            const Xe_Variant* lb = rb.Lend(ib);
            const Xe_Variant& wa = la ? *la : Xe_Variant::_XeNullVariant;
            const Xe_Variant& wb = lb ? *lb : Xe_Variant::_XeNullVariant;
            EXPECT_EQ(gotCompare, wa.Compare(wb)) << a.name << " vs " << b.name;
            EXPECT_EQ(gotEqual, wa == wb) << a.name << " vs " << b.name;
            EXPECT_EQ(gotCode, wa.vt) << a.name;
        }
    }
}

// Rows sharing a row that lent from a shared row: the first write of one takes its
// references' values for itself alone; the others keep the references, as lists
// sharing one buffer of variants do when one of them is written.
TEST(CellRow, AWriteLeavesTheReferencesOfRowsSharingItsReadCopy) {
    Xe_Variant target((LONG)5);
    Xe_CellRow row;
    row.Writable(0)->SetReference(&target);
    row.Insert(1); // laid out by kind, the reference boxed
    Xe_VariantBufList model;
    model.GetSafeItem(0, 1)->SetReference(&target);
    model.InsertNull(1);

    Xe_CellRow a(row);
    Xe_VariantBufList modelA(model);
    ASSERT_EQ(a.Lend(0)->vt, XE_VAR_REFERENCE);
    Xe_CellRow b(a);
    Xe_VariantBufList modelB(modelA);
    const Xe_Variant text(Xe_WString(u"written"));
    a.Set(1, text);
    modelA.Set(1, text, 1);
    EXPECT_EQ(a.Code(0), modelA.GetItemNN(0)->vt);
    EXPECT_EQ(b.Lend(0)->vt, modelB.GetItemNN(0)->vt);
    EXPECT_EQ(b.Lend(0)->vt, XE_VAR_REFERENCE);
    EXPECT_EQ(b.Code(1), XE_VAR_NULL);
}

// A row's blocks go back to the pools when it is released: rows made, read by address
// and dropped over and over reuse the same few buffers.
TEST(CellRow, ReleasedRowsGiveTheirBlocksBackToThePools) {
    for (const int cells : {6, 200}) {
        std::set<const void*> lent;
        for (int i = 0; i < 500; ++i) {
            Xe_CellRow row(cells);
            row.SetInteger(0, i);
            row.SetStr(1, Xe_WString(u"text"));
            lent.insert(row.Lend(0));
        }
        EXPECT_LE(lent.size(), 4u) << cells << " cells";
    }
}
