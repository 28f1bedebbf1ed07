// A dataset driven in step with a plain model of its rows (values, row types,
// original indexes and the original buffer) by random row operations, updates
// with change tracking, undo and accept, sorts, filters and groups; every cell,
// type and original is compared after each step. The streams written from the
// same random datasets are compared byte for byte with checked-in copies, so a
// change of the storage behind the rows cannot change what is written.
#include <gtest/gtest.h>
#include <xeport/crtlocale.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "XeClassLib/Xe_DataStream.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "xe_ds_view_test.h"

namespace {

// The C run-time's generator, so a seed names the same run everywhere.
struct Rng {
    // Unsigned, so the multiplication in Next wraps modulo 2^32 instead of overflowing as a signed
    // type could.
    uint32_t state;
    // Gives 0 to n-1 from the upper bits of the new state; n must be positive, since it is the
    // divisor. With state 1 the new state is 2745024, the shift leaves 41, and Next(100) returns
    // 41.
    int Next(int n) {
        state = state * 214013u + 2531011u;
        return (int)(((state >> 16) & 0x7FFF) % (uint32_t)n);
    }
    bool Chance(int percent) { return Next(100) < percent; }
};

// These values index the model's cells and are also passed to the dataset as column numbers, so
// they must follow the order in which MakeColumns adds the columns. RunModel asserts that before
// its first step.
enum { kA, kB, kC, kCols }; // INT, STRING, DECIMAL (summed)

// Used for current rows and for saved originals, and org differs between them. In a current row of
// type XE_ROW_UPDATE it is an index into Model::orgs; in an original of type XE_ROW_DELETE it is
// the position the row was deleted from. Otherwise it stays -1.
struct Row {
    std::vector<Xe_Variant> cells = std::vector<Xe_Variant>(kCols);
    int type = XE_ROW_NORMAL;
    int org = -1;
};

// A missing cell pointer and a stored null count as the same, because the dataset's getters hand
// back pointers while the model holds values.
bool IsNull(const Xe_Variant* v) {
    return !v || v->vt == XE_VAR_NULL;
}

// The dataset's rules for telling values apart, restated over plain values.
bool OriginalMatches(const Xe_Variant& org, const Xe_Variant& value) {
    // The original's type picks the comparison and the new value is converted to it, so the order
    // of the arguments matters. Only the text branch rules out a null value first; the number
    // branches compare whatever the conversion gives.
    switch (org.vt) {
    case XE_VAR_NULL:
        return value.vt == XE_VAR_NULL;
    case XE_VAR_INTEGER:
        return value.ToInteger() == org.ToInteger();
    case XE_VAR_DECIMAL:
        return value.ToDouble() == org.ToDouble();
    default:
        return value.vt != XE_VAR_NULL && xe_strcmp2W(value.ToString(), org.ToString()) == 0;
    }
}

// Two nulls are equal and a null never equals a value. Everything else goes to the variant's own
// comparison, without the conversion to one side's type that OriginalMatches does.
bool CellsEqual(const Xe_Variant& a, const Xe_Variant& b) {
    if (IsNull(&a) || IsNull(&b)) return IsNull(&a) && IsNull(&b);
    return (a == b) != 0;
}

// The direction d is 1 or -1 and also turns the place of nulls around. With nullsLast set and d =
// 1 a null sorts after a value; with nullsLast set and d = -1 the same pair gives -1, so nulls
// come first.
int SortCompare(const Xe_Variant& a, const Xe_Variant& b, int d, int nullsLast) {
    const bool an = IsNull(&a), bn = IsNull(&b);
    if (!an && bn) return nullsLast ? -d : d;
    if (an && !bn) return nullsLast ? d : -d;
    if (an && bn) return 0;
    const int c = a.vt == XE_VAR_STRING && b.vt == XE_VAR_STRING
                      ? xe_strcmpW(*a.GetConstStr(), *b.GetConstStr())
                      : a.Compare(b);
    return c == 0 ? 0 : c < 0 ? -d : d;
}

// The order users have always seen: these exact partition steps (not stable).
template <class Cmp, class Swap> void ReferenceSort(int lo, int hi, Cmp& cmp, Swap& swap) {
    // The left part is sorted by recursion and the right part by another turn of this loop. Rows
    // that tie end up wherever these swaps leave them, so even a harmless-looking change to the
    // order of comparisons gives another row order and fails the cell comparison.
    for (;;) {
        const int n = hi - lo;
        if (n <= 0) return;
        if (n == 1) {
            if (cmp(lo, hi) > 0) swap(lo, hi);
            return;
        }
        // Puts the first, middle and last element in order, which leaves the pivot at m and
        // settles ranges of three elements completely.
        int m = (lo + hi) / 2;
        if (cmp(m, lo) < 0) swap(m, lo);
        if (cmp(hi, m) < 0) {
            swap(m, hi);
            if (cmp(m, lo) < 0) swap(m, lo);
        }
        if (n == 2) return;
        // Four elements: three are in order already and k is the one left between m and hi, so it
        // is moved down past m, and perhaps lo, or up past hi.
        if (n == 3) {
            const int k = m + 1;
            if (cmp(k, m) < 0) {
                swap(k, m);
                if (cmp(m, lo) < 0) swap(m, lo);
            } else if (cmp(hi, k) < 0) {
                swap(k, hi);
            }
            return;
        }
        // Both scans pass over elements equal to the pivot, including the pivot itself, and stop
        // on a strictly larger or smaller one. The swap below therefore never touches position m,
        // and the pivot stays put until the scans have crossed.
        int j = lo + 1, i = hi - 1;
        for (;;) {
            while (cmp(j, m) <= 0) {
                ++j;
                if (j >= hi) break;
            }
            while (cmp(m, i) <= 0) {
                --i;
                if (i <= lo) break;
            }
            if (j >= i) break;
            swap(j, i);
        }
        int r;
        // Moves the pivot to the border of the two parts when a scan stopped on the far side of
        // it. What lies between i and r equals the pivot and is left out of both parts: for keys 1
        // 2 2 2 3 the scans end at j = 4 and i = 0, so just the two outer elements remain, each a
        // part of its own.
        if (j < m) {
            swap(j, m);
            r = j + 1;
        } else {
            r = j;
            if (m < i) {
                swap(i, m);
                --i;
            }
        }
        ReferenceSort(lo, i, cmp, swap);
        lo = r;
    }
}

// The plain counterpart of the dataset. A row of type XE_ROW_UPDATE points into orgs through its
// org, so whatever removes an entry from orgs must renumber the rows that point behind it.
struct Model {
    std::vector<Row> rows;
    // Holds two kinds of entry in the order they were made: cells saved before a row's first
    // tracked change, and deleted rows. A deletion of an updated row turns the first kind into the
    // second in place.
    std::vector<Row> orgs;
    bool tracking = false;
    // Counts tracked inserts. Deleting such a row while tracking is off leaves the count as it is.
    int inserts = 0;

    // An insert moves the former places of deleted rows behind it; an append
    // leaves them.
    void Add(int at, bool asInserted, bool append) {
        // at must lie between 0 and the number of rows. A request for an inserted row counts as
        // one only while tracking is on; otherwise the row is an ordinary one.
        Row r;
        const bool inserted = asInserted && tracking;
        r.type = inserted ? XE_ROW_INSERT : XE_ROW_NORMAL;
        // Only places strictly behind the new row move: after an insert at 2, a former place 2
        // stays 2 and a place 3 becomes 4. Originals of updated rows hold -1 here and are never
        // moved.
        for (Row& o : orgs)
            if (!append && o.org > at) ++o.org;
        rows.insert(rows.begin() + at, r);
        if (inserted) ++inserts;
    }

    // Three cases follow: a plain write, a further change to an updated row that may turn it back
    // to normal, and the first change, which saves the original.
    void Update(int i, int c, const Xe_Variant& value) {
        Row& row = rows[(size_t)i];
        // With tracking off, an updated row also takes the value directly and keeps its type and
        // its link to the original. An inserted row has no earlier state worth saving.
        if (!tracking || row.type == XE_ROW_INSERT) {
            row.cells[(size_t)c] = value;
            return;
        }
        if (row.type == XE_ROW_UPDATE) {
            const int o = row.org;
            const Row& org = orgs[(size_t)o];
            // The row returns to normal only if the new value matches the original and the other
            // cells already equal theirs. The changed cell is left out of the loop because it
            // still holds its old value.
            bool revert = OriginalMatches(org.cells[(size_t)c], value);
            for (int k = 0; revert && k < kCols; ++k)
                if (k != c && !CellsEqual(org.cells[(size_t)k], row.cells[(size_t)k]))
                    revert = false;
            if (revert) {
                // Erasing entry o moves the later ones down by one, so links behind it follow:
                // with originals 0, 1 and 2, dropping 1 makes the row that pointed to 2 point to
                // 1. Places held by deleted entries are row positions and are not touched.
                for (Row& r : rows)
                    if (r.org > o) --r.org;
                orgs.erase(orgs.begin() + o);
                row.org = -1;
                row.type = XE_ROW_NORMAL;
            }
            // The given value is stored even when the row reverts, not the saved one, so a value
            // that merely matches the original after conversion keeps its own form.
            row.cells[(size_t)c] = value;
            return;
        }
        // Writing an equal value makes no original and leaves the row normal.
        if (row.cells[(size_t)c].Compare(value) == 0) return;
        // The copy must be taken before the cell is written, or the original would already hold
        // the new value.
        Row original = row;
        original.type = XE_ROW_UPDATE;
        orgs.push_back(original);
        row.type = XE_ROW_UPDATE;
        row.org = (int)orgs.size() - 1;
        row.cells[(size_t)c] = value;
    }

    // Positions recorded by earlier deletions are not adjusted. With rows A B C, deleting position
    // 1 twice records place 1 for both B and C, and Reset relies on that.
    void Delete(int i) {
        Row& row = rows[(size_t)i];
        if (tracking) {
            // A row inserted under tracking disappears without leaving an original.
            if (row.type == XE_ROW_INSERT) {
                if (inserts > 0) --inserts;
            } else if (row.type == XE_ROW_UPDATE) {
                // The saved cells stay as they were before the updates, so undoing the deletion
                // brings back the original values and not the last ones written.
                orgs[(size_t)row.org].type = XE_ROW_DELETE;
                orgs[(size_t)row.org].org = i;
            } else {
                row.type = XE_ROW_DELETE;
                row.org = i;
                orgs.push_back(row);
            }
        }
        // Comes last because row refers into this vector and is still read above.
        rows.erase(rows.begin() + i);
    }

    // Accepts the current cells as the new starting point: deleted rows can no longer come back.
    // The tracking switch is not changed.
    void Apply() {
        for (Row& r : rows) {
            r.type = XE_ROW_NORMAL;
            r.org = -1;
        }
        orgs.clear();
        inserts = 0;
    }

    // The three steps depend on their order. Updated rows are restored while their links are
    // valid, deleted rows return next, and inserted rows go last because the former places were
    // recorded with inserted rows counted in.
    void Reset() {
        for (Row& r : rows) {
            if (r.type != XE_ROW_UPDATE || r.org < 0 || r.org >= (int)orgs.size()) continue;
            r.cells = orgs[(size_t)r.org].cells;
            r.type = XE_ROW_NORMAL;
            r.org = -1;
        }
        // Runs from the newest entry to the oldest, undoing later deletions first. For A B C with
        // position 1 deleted twice, C goes back to 1, then B to 1, giving A B C again. Entries
        // left behind by updates are skipped.
        for (int i = (int)orgs.size() - 1; i >= 0; --i) {
            const Row& o = orgs[(size_t)i];
            if (o.type != XE_ROW_DELETE || o.org < 0) continue;
            Row back = o;
            back.type = XE_ROW_NORMAL;
            back.org = -1;
            // A former place can lie behind the present end, as when rows were removed without
            // tracking; place 5 with three rows then means appending at 3.
            const int at = std::min(o.org, (int)rows.size());
            rows.insert(rows.begin() + at, back);
        }
        // Backwards, so that an erase does not shift rows still to be looked at.
        for (int i = (int)rows.size() - 1; i >= 0; --i)
            if (rows[(size_t)i].type == XE_ROW_INSERT) rows.erase(rows.begin() + i);
        orgs.clear();
        inserts = 0;
    }

    // cols and dirs run in parallel, with 1 or -1 in dirs. A later key is looked at only when all
    // earlier ones tie.
    void Sort(const std::vector<int>& cols, const std::vector<int>& dirs, int nullsLast) {
        auto cmp = [&](int x, int y) {
            if (x == y) return 0;
            for (size_t k = 0; k < cols.size(); ++k) {
                const int c =
                    SortCompare(rows[(size_t)x].cells[(size_t)cols[k]],
                                rows[(size_t)y].cells[(size_t)cols[k]], dirs[k], nullsLast);
                if (c != 0) return c;
            }
            return 0;
        };
        // Whole rows change places, type and org included, so an updated row keeps its link to its
        // original.
        auto swap = [&](int x, int y) {
            if (x != y) std::swap(rows[(size_t)x], rows[(size_t)y]);
        };
        ReferenceSort(0, (int)rows.size() - 1, cmp, swap);
    }
};

// The type number in front tells apart values that print alike, such as an integer 1 and the text
// "1".
std::string Show(const Xe_Variant* v) {
    if (IsNull(v)) return "<null>";
    return std::to_string(v->vt) + ":" + Narrow(v->ToString());
}

// Stricter than CellsEqual: the types must agree and decimals must be exactly equal, so a cell
// that kept a neighbouring value within the tolerance is caught.
bool Same(const Xe_Variant* got, const Xe_Variant& want) {
    if (IsNull(got) || IsNull(&want)) return IsNull(got) && IsNull(&want);
    if (got->vt != want.vt) return false;
    switch (want.vt) {
    case XE_VAR_INTEGER:
        return got->ToInteger() == want.ToInteger();
    case XE_VAR_DECIMAL:
        return got->ToDouble() == want.ToDouble();
    default:
        return Str(got->ToString()) == Str(want.ToString());
    }
}

::testing::AssertionResult Matches(const Xe_Dataset& d, const Model& m) {
    auto fail = [](const std::string& what) { return ::testing::AssertionFailure() << what; };
    // Checked before the cells, because the loop below asks the dataset for positions counted from
    // the model's rows.
    if (d.GetRowCountNF() != (int)m.rows.size())
        return fail("rows " + std::to_string(d.GetRowCountNF()) + " want " +
                    std::to_string(m.rows.size()));
    for (int i = 0; i < (int)m.rows.size(); ++i) {
        const Row& r = m.rows[(size_t)i];
        if (d.GetRowTypeNF(i) != r.type)
            return fail("row " + std::to_string(i) + " type " + std::to_string(d.GetRowTypeNF(i)) +
                        " want " + std::to_string(r.type));
        if (d.GetOrgIdxNF(i) != r.org)
            return fail("row " + std::to_string(i) + " original index " +
                        std::to_string(d.GetOrgIdxNF(i)) + " want " + std::to_string(r.org));
        for (int c = 0; c < kCols; ++c)
            if (!Same(d.GetColumnNF(i, c), r.cells[(size_t)c]))
                return fail("cell " + std::to_string(i) + "," + std::to_string(c) + " " +
                            Show(d.GetColumnNF(i, c)) + " want " + Show(&r.cells[(size_t)c]));
    }
    // Originals must agree in order as well as content. The former place of a deleted one is not
    // compared here; a difference shows once Reset puts the row back.
    if (d.GetOrgBuffCount() != (int)m.orgs.size())
        return fail("originals " + std::to_string(d.GetOrgBuffCount()) + " want " +
                    std::to_string(m.orgs.size()));
    for (int i = 0; i < (int)m.orgs.size(); ++i) {
        const Row& o = m.orgs[(size_t)i];
        if (d.GetOrgBuffType(i) != o.type)
            return fail("original " + std::to_string(i) + " type " +
                        std::to_string(d.GetOrgBuffType(i)));
        for (int c = 0; c < kCols; ++c)
            if (!Same(d.GetOrgBuffColumn(i, c), o.cells[(size_t)c]))
                return fail("original cell " + std::to_string(i) + "," + std::to_string(c) + " " +
                            Show(d.GetOrgBuffColumn(i, c)) + " want " + Show(&o.cells[(size_t)c]));
    }
    if (d.GetInsertCount() != m.inserts)
        return fail("inserted " + std::to_string(d.GetInsertCount()) + " want " +
                    std::to_string(m.inserts));
    return ::testing::AssertionSuccess();
}

// The values a run draws from: short texts, or texts that share long beginnings
// (one a beginning of another) with decimals that differ below the tolerance.
struct Values {
    // Must not be empty, since its size is the divisor of the draw. A text listed twice comes up
    // twice as often and makes more ties.
    std::vector<const WCHAR*> texts;
    bool nearDecimals;
};
const Values kShort{{u"p", u"q", u"r", u"pq", u"", u"s"}, false};
const Values kLong{{u"prefix-long-a", u"prefix-long-b", u"prefix-long", u"prefix-l", u"prefix-",
                    u"prefix-long-a", u"q", u"prefix-long-ab"},
                   true};

Xe_Variant RandomValue(Rng& g, int c, const Values& values) {
    // The number of draws depends on the column and the value set, so an added or dropped draw
    // changes everything that follows for the same seed.
    if (g.Chance(15)) return Xe_Variant();
    switch (c) {
    case kA:
        return Xe_Variant((LONG)g.Next(8));
    case kB:
        return Xe_Variant(Xe_WString(values.texts[(size_t)g.Next((int)values.texts.size())]));
    default: {
        // Steps of a quarter from 0 to 1.75 are exact in binary, so sums of them carry no
        // rounding. The tiny addition makes pairs that differ only below the tolerance.
        double d = g.Next(8) * 0.25;
        if (values.nearDecimals && g.Chance(50)) d += 1e-11;
        return Xe_Variant(d);
    }
    }
}

// The summing flag on c is what GroupMatches reads back from subtotal rows. The model keeps texts
// for b whole, though some in kLong are longer than the 10 given here.
void MakeColumns(Xe_Dataset& d) {
    d.SetId(u"M");
    d.AddColumn(u"a", XE_COL_INT, 4, 1);
    d.AddColumn(u"b", XE_COL_STRING, 10, 1);
    d.AddColumn(u"c", XE_COL_DECIMAL, 8, 1 | XE_SUMM_SUM);
}

// One random operation on both; a text saying what it was.
std::string Step(Rng& g, Xe_Dataset& d, Model& m, const Values& values = kShort) {
    // The model's row count, not the dataset's, steers the choice, so both sides get the same
    // operation even after they have drifted apart.
    const int n = (int)m.rows.size();
    const int op = g.Next(100);
    // An empty dataset takes an append whatever was drawn, because the other branches draw a
    // position with Next(n), which needs n above zero.
    if (op < 18 || n == 0) {
        const bool asInserted = g.Chance(60);
        EXPECT_EQ(d.AppendRow(asInserted), n);
        m.Add(n, asInserted, true);
        return "append";
    }
    if (op < 28) {
        // Draws from -1 to n+1 to reach past both ends. With three rows, -1 is expected to insert
        // at 0 and 4 at 3.
        const int pos = g.Next(n + 3) - 1;
        const bool asInserted = g.Chance(60);
        const int at = pos < 0 ? 0 : std::min(pos, n);
        EXPECT_EQ(d.InsertRow(pos, asInserted), at);
        m.Add(at, asInserted, false);
        return "insert " + std::to_string(pos);
    }
    if (op < 58) {
        const int i = g.Next(n), c = g.Next(kCols);
        // A copy rather than a reference: when it is replaced by the original's cell below, Update
        // may erase that very original before it stores the value.
        Xe_Variant v = RandomValue(g, c, values);
        const Row& r = m.rows[(size_t)i];
        // Often back to the original or the same again, the paths that revert.
        if (r.type == XE_ROW_UPDATE && g.Chance(30))
            v = m.orgs[(size_t)r.org].cells[(size_t)c];
        else if (g.Chance(10))
            v = r.cells[(size_t)c];
        EXPECT_EQ(d.SetColumnNF(i, c, &v), 1);
        m.Update(i, c, v);
        return "update " + std::to_string(i) + "," + std::to_string(c) + "=" + Show(&v);
    }
    if (op < 68) {
        const int i = g.Next(n);
        EXPECT_EQ(d.DeleteRow(i), 0);
        m.Delete(i);
        return "delete " + std::to_string(i);
    }
    if (op < 74) {
        // A target behind the end means the last row: with four rows, 1>5 turns A B C D into A C D
        // B. Because the row is taken out before it is put back, the target is its final position.
        const int from = g.Next(n), to = g.Next(n + 2);
        EXPECT_EQ(d.MoveRow(from, to), 1);
        const int target = std::min(to, n - 1);
        if (from != to && from != target) {
            Row r = m.rows[(size_t)from];
            m.rows.erase(m.rows.begin() + from);
            m.rows.insert(m.rows.begin() + target, r);
        }
        return "move " + std::to_string(from) + ">" + std::to_string(to);
    }
    if (op < 78) {
        const int a = g.Next(n), b = g.Next(n);
        EXPECT_EQ(d.ExChangeRow(a, b), 1);
        std::swap(m.rows[(size_t)a], m.rows[(size_t)b]);
        return "exchange " + std::to_string(a) + "," + std::to_string(b);
    }
    if (op < 83) {
        // Switching only changes how later operations are recorded. Types and originals made so
        // far stay, so updated and inserted rows also occur while tracking is off.
        m.tracking = !m.tracking;
        d.SetUpdate(m.tracking ? 1 : 0);
        return m.tracking ? "track" : "untrack";
    }
    if (op < 86) {
        d.Reset();
        m.Reset();
        return "reset";
    }
    if (op < 88) {
        d.ApplyChange();
        m.Apply();
        return "apply";
    }
    // A sort on one to three keys, each with or without its own direction; now
    // and then a key that is no column, which the others sort without.
    const int ascending = g.Chance(70) ? 1 : 0;
    const int nullsLast = g.Next(2);
    const char16_t* ids[] = {u"a", u"b", u"c"};
    std::u16string text;
    std::vector<int> cols, dirs;
    bool unknown = false;
    // Builds a key text such as "a:A,zz,c". With ascending 0 the model then sorts on a with
    // direction 1 and on c with direction -1, and leaves zz out. A column may come up twice; the
    // second mention never decides anything.
    for (int k = 1 + g.Next(3); k > 0; --k) {
        if (!text.empty()) text += u",";
        if (g.Chance(8)) {
            text += u"zz";
            unknown = true;
            continue;
        }
        const int c = g.Next(kCols);
        text += ids[c];
        int dir = ascending == 1 ? 1 : -1;
        // Values 0 and 3 add no suffix, so about half the keys take the common direction.
        const int how = g.Next(4);
        if (how == 1) {
            text += u":A";
            dir = 1;
        } else if (how == 2) {
            text += u":d";
            dir = -1;
        }
        cols.push_back(c);
        dirs.push_back(dir);
    }
    const LONG got = d.Sort((const WCHAR*)text.c_str(), ascending, nullsLast, 0);
    // The return value and the effect are separate: one unknown key makes the result -1, yet the
    // rows are still sorted by the known ones. With no known key at all the rows must stay as they
    // are.
    if (!cols.empty()) m.Sort(cols, dirs, nullsLast);
    EXPECT_EQ(got, cols.empty() || unknown ? -1 : 0);
    std::string s = "sort ";
    for (char16_t ch : text) s += (char)ch;
    return s + " asc " + std::to_string(ascending) + " nulls " + std::to_string(nullsLast);
}

// The filter pass as scripts run it, from the last position to the first, over a
// copy: the positions must show the model's kept rows in order.
::testing::AssertionResult FilterMatches(const Xe_Dataset& d, const Model& m) {
    // Works on a copy so that the hidden rows do not disturb the run. Kept are the rows whose a is
    // a multiple of 3, here 0, 3 or 6; a null is hidden.
    Xe_Dataset v;
    v.Assign(&d);
    v.ResetRecIndex();
    v.SetFilterStat(1);
    std::vector<int> kept;
    for (int i = 0; i < (int)m.rows.size(); ++i) {
        const Xe_Variant& a = m.rows[(size_t)i].cells[kA];
        if (!IsNull(&a) && a.ToInteger() % 3 == 0) kept.push_back(i);
    }
    // Hiding a row moves those behind it up by one position. Going from the end, position p still
    // shows row p when its turn comes.
    for (int p = (int)m.rows.size() - 1; p >= 0; --p) {
        const Xe_Variant& a = m.rows[(size_t)p].cells[kA];
        if (IsNull(&a) || a.ToInteger() % 3 != 0) v.Filter(p);
    }
    if (v.GetRowCount() != (int)kept.size())
        return ::testing::AssertionFailure()
               << "filter shows " << v.GetRowCount() << " want " << kept.size();
    for (int p = 0; p < (int)kept.size(); ++p) {
        if (v.GetRowIndex(p) != kept[(size_t)p])
            return ::testing::AssertionFailure()
                   << "filter position " << p << " shows " << v.GetRowIndex(p);
        for (int c = 0; c < kCols; ++c)
            if (!Same(v.GetColumn(p, c), m.rows[(size_t)kept[(size_t)p]].cells[(size_t)c]))
                return ::testing::AssertionFailure() << "filter cell " << p << "," << c;
    }
    return ::testing::AssertionSuccess();
}

// Groups on b over a copy: a subtotal row after each run of equal keys (a null
// key next to a value starts no new group), naming the run's first position and
// summing c.
::testing::AssertionResult GroupMatches(const Xe_Dataset& d, const Model& m) {
    // Without rows there is no run to close, so nothing is compared.
    if (m.rows.empty()) return ::testing::AssertionSuccess();
    Xe_Dataset v;
    v.Assign(&d);
    v.SetGroupStr(Xe_WString(u"b"));
    v.SetReverseSubSumStat(0);
    v.RecalcGroup();
    // One expected line of the grouped view, in the order the positions are shown.
    struct Entry {
        int stored; // -1 for a subtotal row
        int named;  // the first position of a subtotal row's run
        double sum;
    };
    std::vector<Entry> want;
    int first = 0;
    double sum = 0;
    for (int i = 0; i < (int)m.rows.size(); ++i) {
        const Xe_Variant& c = m.rows[(size_t)i].cells[kC];
        want.push_back({i, 0, 0});
        sum += IsNull(&c) ? 0 : c.ToDouble();
        const bool last = i + 1 == (int)m.rows.size();
        const Xe_Variant& k = m.rows[(size_t)i].cells[kB];
        const Xe_Variant* next = last ? nullptr : &m.rows[(size_t)i + 1].cells[kB];
        // Each key is compared with its direct neighbour, not with the first key of its run. So p,
        // null, q stays a single group, while p, q makes two.
        if (last || (!IsNull(&k) && !IsNull(next) && k.Compare(*next) != 0)) {
            want.push_back({-1, first, sum});
            // A position in the grouped view, with earlier subtotal rows counted in. For keys p p
            // q the view is 0 1 S0 2 S3: the second run starts at position 3 although its stored
            // row is 2.
            first = (int)want.size();
            sum = 0;
        }
    }
    std::ostringstream shown;
    for (int p = 0; p < v.GetRowCount(); ++p)
        shown << (v.GetRowLevel(p) > 0 ? "S" : "") << v.GetRowIndex(p) << " ";
    if (v.GetRowCount() != (int)want.size())
        return ::testing::AssertionFailure() << "group rows " << v.GetRowCount() << " want "
                                             << want.size() << ": " << shown.str();
    for (int p = 0; p < (int)want.size(); ++p) {
        const Entry& e = want[(size_t)p];
        if (e.stored >= 0) {
            if (v.GetRowLevel(p) != 0 || v.GetRowIndex(p) != e.stored)
                return ::testing::AssertionFailure()
                       << "group position " << p << ": " << shown.str();
            continue;
        }
        if (v.GetRowLevel(p) != 1 || v.GetRowIndex(p) != e.named ||
            v.GetRowType(p) != XE_ROW_SUBSUM)
            return ::testing::AssertionFailure() << "subtotal at " << p << ": " << shown.str();
        Xe_Variant total;
        v.GetColumn(p, kC, total);
        // The margin takes up rounding in the summing; the values drawn differ by far more than
        // this, or by the tiny addition in kLong.
        if (std::fabs(total.ToDouble() - e.sum) > 1e-9)
            return ::testing::AssertionFailure()
                   << "subtotal at " << p << " sums " << total.ToDouble() << " want " << e.sum;
    }
    return ::testing::AssertionSuccess();
}

// One seed fixes the whole run, so the seed and step in a failure message are enough to repeat it.
void RunModel(uint32_t seed, const Values& values) {
    Rng g{seed};
    Xe_Dataset d;
    MakeColumns(d);
    ASSERT_EQ(d.GetColIndex(u"a"), kA);
    ASSERT_EQ(d.GetColIndex(u"b"), kB);
    ASSERT_EQ(d.GetColIndex(u"c"), kC);
    Model m;
    std::vector<std::string> trail;
    for (int step = 0; step < 400; ++step) {
        trail.push_back(Step(g, d, m, values));
        const ::testing::AssertionResult same = Matches(d, m);
        if (!same) {
            // Shows the last six operations at most, since a difference usually stems from what
            // was just done.
            std::string last;
            for (size_t i = trail.size() > 6 ? trail.size() - 6 : 0; i < trail.size(); ++i)
                last += "\n  " + trail[i];
            FAIL() << "seed " << seed << " step " << step << ": " << same.message() << last;
        }
        // Steps 19, 39 and so on to 399. Both checks work on copies and draw no random numbers, so
        // they could run more or less often without changing the run.
        if (step % 20 == 19) {
            ASSERT_TRUE(FilterMatches(d, m)) << "seed " << seed << " step " << step;
            ASSERT_TRUE(GroupMatches(d, m)) << "seed " << seed << " step " << step;
        }
    }
}

} // namespace

TEST(DatasetModel, RandomOperationsAgreeWithThePlainModel) {
    // Every seed starts with a new dataset and model. A fatal failure leaves only that call of
    // RunModel, and the remaining seeds still run.
    for (uint32_t seed = 1; seed <= 24; ++seed) RunModel(seed, kShort);
}

// Sort keys that tie on long beginnings and decimals equal within the tolerance.
TEST(DatasetModel, LongTextsAndNearDecimalsSortAsBefore) {
    for (uint32_t seed = 101; seed <= 116; ++seed) RunModel(seed, kLong);
}

// Texts in another locale: case, accents, the word sort's ignored hyphen, and texts
// equal but for it, sorted by keys made once per sort in the order collating the
// cells pair by pair gives.
TEST(DatasetModel, TextsInAnotherLocaleSortAsBefore) {
    const Values texts{{u"\u00c4pfel", u"apfel", u"Apfel", u"co-op", u"coop", u"Coop", u"stra\u00dfe",
                        u"strasse", u"", u"co-op"},
                       false};
    ASSERT_TRUE(xeport::CrtSetLocale(1031, 1252, nullptr));
    for (uint32_t seed = 201; seed <= 212; ++seed) RunModel(seed, texts);
    // The locale outlives the test, so it is put back for the tests after it. This is reached even
    // if a run fails, because a fatal check inside RunModel returns only from there.
    xeport::CrtSetLocaleC();
}

namespace {

// Every stream the datasets of a seed write, one section per writer.
std::string AllStreams(uint32_t seed) {
    // The model is not compared here; it only steers Step. Any change to the draws in Step or
    // RandomValue gives other datasets and thus other streams, although the writers are unchanged.
    Rng g{seed};
    Xe_Dataset d;
    MakeColumns(d);
    Model m;
    for (int step = 0; step < 80; ++step) Step(g, d, m);
    Xe_VariableList vars;
    vars.AddVariable(u"user", Xe_Variant(Xe_WString(u"kim")));
    vars.AddVariable(u"n", Xe_Variant((LONG)seed));
    Xe_DatasetList list;
    list.AddDataset(u"M", &d);
    std::string all;
    // The heading holds the writer's result and the byte count, so a changed return value is
    // noticed too. FirstDifference searches for its "== " mark.
    auto section = [&](const std::string& name, int result, const Xe_Buffer& out) {
        all += "== " + name + " -> " + std::to_string(result) + " " +
               std::to_string(out.GetLength()) + "\n";
        // Appended by length, because the binary streams can contain zero bytes that would end a C
        // string.
        if (const BYTE* p = out.GetPtr(0)) all.append((const char*)p, (size_t)out.GetLength());
        all += "\n";
    };
    // Six binary sections, followed by three for XML and two for CSV: eleven in a fixed order,
    // which the checked-in copies depend on.
    for (int version : {3100, 4000})
        for (int mode : {0, 1, 2}) {
            Xe_Buffer out;
            const int r = XeBinStreamSave(vars, list, out, 65001, version, mode);
            section("bin " + std::to_string(version) + " " + std::to_string(mode), r, out);
        }
    for (int mode : {0, 1, 2}) {
        Xe_Buffer out;
        const int r = XeXmlStreamSave(vars, list, out, 65001, nullptr, mode);
        section("xml " + std::to_string(mode), r, out);
    }
    for (int mode : {0, 1}) {
        Xe_Buffer out;
        const int r = XeCsvStreamSave(vars, list, out, 65001, u"utf-8", mode);
        section("csv " + std::to_string(mode), r, out);
    }
    return all;
}

// If one text is the beginning of the other, the position is the end of the shorter one. The
// section is named by the last heading that starts at or before it, or "?" if there is none.
std::string FirstDifference(const std::string& got, const std::string& want) {
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    const size_t header = want.rfind("== ", at);
    return "byte " + std::to_string(at) + " in section " +
           (header == std::string::npos ? std::string("?")
                                        : want.substr(header, want.find('\n', header) - header));
}

} // namespace

// XE_WRITE_GOLDEN=1 writes the copies anew (only after a deliberate format change).
TEST(DatasetModel, StreamsOfRandomDatasetsStayByteIdentical) {
    // Only the presence of the variable counts, not its value.
    const bool write = std::getenv("XE_WRITE_GOLDEN") != nullptr;
    for (uint32_t seed : {7u, 19u, 23u}) {
        const std::string got = AllStreams(seed);
        // The streams are built twice from the same seed, which exposes output that depends on
        // anything but the data before it is blamed on a format change or written as a new copy.
        EXPECT_EQ(got, AllStreams(seed)) << "a writer that is not repeatable, seed " << seed;
        // Relative to the working directory, so the test has to be started from a directory that
        // lies next to fixtures.
        const std::string path = "../fixtures/dataset_streams/seed" + std::to_string(seed) + ".txt";
        if (write) {
            std::ofstream(path, std::ios::binary) << got;
            continue;
        }
        // Binary mode for reading and writing, because a text mode that translates line ends would
        // alter the bytes being compared.
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        const std::string want((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        // Compared as a plain truth value so that a failure prints the first differing place
        // instead of two whole streams.
        EXPECT_TRUE(got == want) << "seed " << seed << ": " << FirstDifference(got, want);
    }
}
