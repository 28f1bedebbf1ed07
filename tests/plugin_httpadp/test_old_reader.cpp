// The reader of the older XML dataset layout, fed whole and in pieces.
#include <gtest/gtest.h>

#include <string>

#include "plugins/XeHttpAdp/Xe_DataSAXCtxHandler_OLD.h"

namespace {

std::u16string U(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(); }
// Missing and null values get different marker texts, so a test can tell a variable that was never
// stored from one stored as null.
std::u16string T(const Xe_Variant* v) {
    if (!v) return u"<none>";
    if (v->vt == XE_VAR_NULL) return u"<null>";
    return U(v->ToString());
}

// The pointer goes into the list itself, so it is good only while the list lives and is not
// changed. A negative index from FindId becomes a null pointer.
const Xe_Variant* Var(const Xe_VariableList& l, const WCHAR* id) {
    const int at = l.FindId(id);
    return at < 0 ? nullptr : &l.Var(at);
}

// The handler and the iterator live only inside the constructor. What they filled stays in vars
// and sets, and stops counts how often Parse returned with a section consumed.
struct Read {
    Xe_VariableList vars;
    Xe_DatasetList sets{0};
    int stops = 0;
    int state = -1;
    // Parses as a caller that delivers each section: after every stop the rest is
    // parsed again. piece > 0 feeds the text growing by that many units at a time.
    explicit Read(const std::u16string& text, size_t piece = 0) {
        Xe_DataSAXCtxHandler_OLD h(nullptr, &vars, &sets);
        Xe_SAXIterator it(&h);
        std::u16string pending;
        size_t fed = 0;
        // A piece of 0 makes one step of the whole text. An empty text never enters the loop, so
        // the step of 0 it would give does no harm.
        const size_t step = piece ? piece : text.size();
        while (fed < text.size() || !pending.empty()) {
            if (fed < text.size()) {
                pending += text.substr(fed, step);
                // fed may run past the end: 10 units in steps of 7 give 7, then 14. substr cuts
                // the last piece short, and the comparisons with text.size() use < and >=, so the
                // overshoot does not matter.
                fed += step;
            }
            // One feed can hold several finished sections, so Parse is called until it reports no
            // more. Each time it gets the unconsumed text from its first unit.
            for (;;) {
                const int n = it.Parse(pending.data(), static_cast<int>(pending.size()));
                // Nothing was consumed to a stop. The pending text must stay as it is, because the
                // next piece is appended to it and the whole is parsed again.
                if (n <= 0) break;
                pending.erase(0, static_cast<size_t>(n));
                ++stops;
                if (pending.empty()) break;
            }
            // With all text fed, a remainder such as the white space after the last tag can bring
            // no further stop. Without this break the outer loop would run forever, since pending
            // is not empty.
            if (fed >= text.size()) break;
        }
        state = h.GetState();
    }
    const Xe_Dataset* Set(const WCHAR* id) const { return sets.GetItem(id); }
};

// The text mixes the forms a value can take: element text, a value attribute, entities, CDATA and
// nothing at all. Counts and indexes in the tests below depend on its order, so an added param,
// column, record or dataset changes them.
const char16_t kAnswer[] =
    u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
    u"<params>\n"
    u"  <param id=\"ErrorCode\" type=\"INTEGER\">0</param>\n"
    u"  <param id=\"ErrorMsg\" type=\"STRING\">a &amp; b</param>\n"
    u"  <param id=\"Empty\" type=\"STRING\"></param>\n"
    u"  <param id=\"Skipped\" type=\"STRING\" value=\"\"/>\n"
    u"  <param id=\"N\" type=\"INTEGER\" value=\"5\"/>\n"
    u"  <param id=\"Bin\" type=\"BLOB\">QUJD</param>\n"
    u"</params>\n"
    u"<dataset id=\"out\">\n"
    u"  <colinfo id=\"a\" type=\"INT\" size=\"4\" summ=\"sum\"/>\n"
    u"  <colinfo type=\"STRING\"><x/></colinfo>\n"
    u"  <colinfo id=\"b\" type=\"STRING\" size=\"20\" summ=\"text:label\"/>\n"
    u"  <colinfo id=\"c\" type=\"BLOB\"/>\n"
    u"  <column id=\"k\" type=\"INT\" value=\"7\"/>\n"
    u"  <column id=\"s\" type=\"STRING\">x &lt; y</column>\n"
    u"  <record><a>1</a><b value=\"one &amp; only\"/><c>QUJD</c></record>\n"
    u"  <record type=\"update\"><a value=\"2\"/><b><![CDATA[raw &amp; kept]]></b>"
    u"<org_record><a>20</a><b>old</b></org_record></record>\n"
    u"  <record type=\"insert\"><a>3</a><zz>ignored</zz><k>8</k></record>\n"
    u"  <record/>\n"
    u"</dataset>\n"
    u"<dataset><colinfo id=\"v\" type=\"STRING\" summ=\"bogus\"/></dataset>\n"
    u"<dataset id=\"empty\"/>\n"
    u"</root>\n";

} // namespace

TEST(OldLayoutReader, ReadsParametersByTheirTypes) {
    Read r(kAnswer);
    const Xe_Variant* code = Var(r.vars, u"ErrorCode");
    ASSERT_TRUE(code);
    EXPECT_EQ(XE_VAR_INTEGER, code->vt);
    EXPECT_EQ(0, code->ToInteger());
    EXPECT_EQ(u"a & b", T(Var(r.vars, u"ErrorMsg")));
    // An element with empty text still makes a variable, holding null, while the self-closing one
    // with an empty value attribute makes none.
    EXPECT_EQ(u"<null>", T(Var(r.vars, u"Empty")));
    EXPECT_EQ(nullptr, Var(r.vars, u"Skipped"));
    EXPECT_EQ(5, Var(r.vars, u"N")->ToInteger());
    const Xe_Variant* bin = Var(r.vars, u"Bin");
    ASSERT_TRUE(bin && bin->vt == XE_VAR_BLOB);
    // Four characters of text give three bytes, so the value is decoded and not stored as text.
    EXPECT_EQ(3, const_cast<Xe_Variant*>(bin)->GetBinary()->GetLength());
}

TEST(OldLayoutReader, ReadsColumnsSummariesConstantsRowsAndOriginals) {
    Read r(kAnswer);
    ASSERT_EQ(3, r.sets.Count());
    const Xe_Dataset* d = r.Set(u"out");
    ASSERT_TRUE(d);
    // The colinfo without id is passed over alone; the columns after it count.
    EXPECT_EQ(2, d->GetConstCount());
    // GetColCount includes the constant columns: five in all less the two constants leaves a, b
    // and c.
    ASSERT_EQ(3, d->GetColCount() - d->GetConstCount());
    struct Col {
        const WCHAR* id;
        int type, size, flags;
        const WCHAR* text;
    } cols[] = {{u"a", XE_COL_INT, 4, 33, u""}, {u"b", XE_COL_STRING, 20, 97, u"label"}, {u"c", XE_COL_BLOB, 0, 1, u""}};
    // The table shows two defaults: a colinfo without size reads as 0, and the summary text is
    // filled only by the text: form, which keeps what follows the colon.
    for (const auto& c : cols) {
        const Xe_ColInfo* info = d->GetColInfo(d->GetColIndex(c.id));
        ASSERT_TRUE(info) << (char)c.id[0];
        EXPECT_EQ(c.type, info->GetType());
        EXPECT_EQ(c.size, info->GetSize());
        EXPECT_EQ(c.flags, info->GetFlags());
        EXPECT_EQ(U(c.text), U(info->m_strSumText));
    }
    EXPECT_EQ(u"7", T(d->GetConstColumn(u"k")));
    EXPECT_EQ(u"x < y", T(d->GetConstColumn(u"s")));

    // The self-closing record counts as a row too; its values are null, as the check on row 3
    // shows.
    ASSERT_EQ(4, d->GetRowCountNF());
    const int a = d->GetColIndex(u"a"), b = d->GetColIndex(u"b"), c = d->GetColIndex(u"c");
    EXPECT_EQ(u"1", T(d->GetColumnNF(0, a)));
    EXPECT_EQ(u"one & only", T(d->GetColumnNF(0, b)));
    EXPECT_EQ(XE_VAR_BLOB, d->GetColumnNF(0, c)->vt);
    EXPECT_EQ(u"2", T(d->GetColumnNF(1, a)));
    EXPECT_EQ(u"raw &amp; kept", T(d->GetColumnNF(1, b))); // CDATA is taken as it stands
    EXPECT_EQ(XE_ROW_UPDATE, d->GetRowTypeNF(1));
    EXPECT_EQ(XE_ROW_INSERT, d->GetRowTypeNF(2));
    EXPECT_EQ(u"<null>", T(d->GetColumnNF(3, a)));
    // Every value of an original goes into the original, none into the row.
    ASSERT_EQ(1, d->GetOrgBuffCount());
    // Row 1 is the one record with an org_record, so it points at entry 0 of the original buffer.
    // Its own a stays 2 while the original holds 20.
    EXPECT_EQ(0, d->GetOrgIdxNF(1));
    EXPECT_EQ(u"20", T(d->GetOrgBuffColumn(0, a)));
    EXPECT_EQ(u"old", T(d->GetOrgBuffColumn(0, b)));

    const Xe_Dataset* noName = r.Set(u"__NoName__");
    ASSERT_TRUE(noName);
    // An unknown summ word leaves the flags at 1, the same as column c, which has no summ.
    EXPECT_EQ(1, noName->GetColInfo(0)->GetFlags());
    ASSERT_TRUE(r.Set(u"empty"));
    EXPECT_EQ(0, r.state);
}

TEST(OldLayoutReader, StopsAfterEachSectionAndReadsTheSameInPieces) {
    Read whole(kAnswer);
    // "params", then the two dataset sections; the self-closing one does not stop.
    EXPECT_EQ(4, whole.stops);
    // Pieces of one unit cut through every tag, entity and CDATA mark; 7 and 64 put the cuts
    // elsewhere. Rows, originals and variables must neither double nor go missing when unfinished
    // text is parsed again.
    for (size_t piece : {1, 7, 64}) {
        Read parts(kAnswer, piece);
        ASSERT_EQ(whole.sets.Count(), parts.sets.Count()) << piece;
        const Xe_Dataset* d = parts.Set(u"out");
        ASSERT_TRUE(d);
        EXPECT_EQ(4, d->GetRowCountNF());
        EXPECT_EQ(u"one & only", T(d->GetColumnNF(0, d->GetColIndex(u"b")))) << piece;
        EXPECT_EQ(u"old", T(d->GetOrgBuffColumn(0, d->GetColIndex(u"b")))) << piece;
        // Five of the six params are stored, since Skipped makes no variable. A higher count would
        // mean that parsing again had added one twice.
        EXPECT_EQ(5, parts.vars.Count());
        EXPECT_EQ(u"a & b", T(Var(parts.vars, u"ErrorMsg"))) << piece;
    }
}

TEST(OldLayoutReader, WithoutListsFillsTheDatasetGiven) {
    Xe_Dataset d;
    // With both lists null the handler writes into the dataset passed first, which also takes its
    // id from the dataset tag. The dataset must outlive the handler.
    Xe_DataSAXCtxHandler_OLD h(&d, nullptr, nullptr);
    Xe_SAXIterator it(&h);
    const std::u16string text = u"<dataset id=\"mine\"><colinfo id=\"a\" type=\"INT\"/><record><a>9</a></record></dataset>";
    // A positive result is the number of units consumed up to the stop, here after the closing
    // dataset tag.
    EXPECT_GT(it.Parse(text.data(), static_cast<int>(text.size())), 0);
    EXPECT_EQ(u"mine", U(d.m_strId));
    ASSERT_EQ(1, d.GetRowCountNF());
    EXPECT_EQ(u"9", T(d.GetColumnNF(0, 0)));
}
