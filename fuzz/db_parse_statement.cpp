// The adapter base's statement scan and literal binding on any text: the first
// byte picks the style (1 to 4) and stripping, the second seeds the values, the
// rest is the statement in UTF-16. Every marker must lie inside the prepared text
// and be what the scan wrote for its variable; after binding, every text
// parameter stands at a "?" written for it, one per text or date placeholder,
// and the substituted text is the prepared text with exactly the literals put in
// (so nothing written is read again, and no value enters the text).
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeFrameLib/Xe_Provider.h"
#include "db_scan_cursor.h"
#include "XeClassLib/Xe_Variable.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// A value of the kind the seed and the name give: null, number, amount, date,
// text (with quotes, placeholders and comment marks) or bytes.
Xe_Variant MakeValue(unsigned seed) {
    Xe_Variant v;
    switch (seed % 7) {
    case 0:
        break;
    case 1:
        v = (LONG)((int)seed - 1000);
        break;
    case 2:
        v = (double)seed / -7.0;
        break;
    case 3:
        v.SetCurrency((double)seed / 3.0);
        break;
    case 4:
        v.SetDate(2000 + (int)(seed % 50), 1 + (int)(seed % 12), 1 + (int)(seed % 28), 0, 0, 0);
        break;
    case 5: {
        static const char16_t* const kTexts[] = {
            u"it's", u"", u"?a?", u":a", u"--", u"/*", u"'); drop table t; --", u"\U0001F600"};
        v = Xe_WString(kTexts[seed % 8]);
        break;
    }
    default: {
        const BYTE b[2] = {1, 2};
        v.SetBinary(b, 2);
        break;
    }
    }
    return v;
}

unsigned Hash(const Xe_WString& name, unsigned seed) {
    unsigned h = seed * 2654435761u;
    for (int i = 0; i < name.GetLength(); ++i) h = h * 31 + (unsigned)name[i];
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 8192) return 0;
    const int style = 1 + (data[0] & 3);
    const int strip = (data[0] >> 2) & 1;
    const unsigned seed = data[1];
    std::u16string text;
    for (size_t i = 2; i + 1 < size; i += 2) text += (char16_t)(data[i] | (data[i + 1] << 8));
    const Xe_WString statement(text.data(), (int)text.size());

    DbScanCursor cursor;
    Check(cursor.ParseStatement(statement, style, strip) == 0);
    if (!cursor.IsPrepared()) {
        Check(statement.IsEmpty());
        return 0;
    }
    const Xe_WString& preparedText = cursor.GetPreparedText();
    const std::u16string prepared((const WCHAR*)preparedText ? (const WCHAR*)preparedText : u"",
                                  (size_t)preparedText.GetLength());
    const Xe_WStrList scanned = cursor.GetInputVars();
    for (const auto& m : cursor.GetMarkers()) {
        Check(m.pos >= 0 && m.len > 0 && (size_t)(m.pos + m.len) <= prepared.size());
        Check(m.var >= 0 && m.var < scanned.Count());
        const Xe_WString& item = *scanned.GetItemNN(m.var);
        const std::u16string name((const WCHAR*)item ? (const WCHAR*)item : u"",
                                  (size_t)item.GetLength());
        const std::u16string written = prepared.substr((size_t)m.pos, (size_t)m.len);
        if (m.kind == Xe_AdapterDBCursor::MARK_PARAM)
            Check(written == u"?");
        else if (m.kind == Xe_AdapterDBCursor::MARK_LITERAL)
            Check(written == u"?" + name + u"?");
        else
            Check(written == u":" + name);
    }
    if (strip)
        Check((int)cursor.GetMarkers().size() == scanned.Count());
    else
        Check(cursor.GetMarkers().empty());
    // A second scan changes nothing.
    Check(cursor.ParseStatement(u"select 1", style, strip) == scanned.Count());
    cursor.RemoveDupVars();

    // Values: some from the provider, the rest from a dataset with an updated and
    // a deleted row; names ending in "_old" read the original.
    Xe_Provider provider(nullptr, nullptr);
    Xe_Dataset ds;
    const Xe_WStrList& inputs = cursor.GetInputVars();
    for (int v = 0; v < inputs.Count(); ++v) {
        const Xe_WString& name = *inputs.GetItemNN(v);
        const unsigned h = Hash(name, seed);
        if (h % 5 == 0) continue; // no value at all
        if (h % 5 == 1)
            provider.SetVar(name, MakeValue(h >> 3));
        else
            ds.AddColumn(name, (short)((h >> 3) % 3 == 0 ? XE_COL_STRING : XE_COL_INT), 20, 0);
    }
    ds.SetUpdate(0);
    for (int r = 0; r < 3; ++r) {
        const int at = ds.AppendRow(0);
        for (int c = 0; c < ds.GetNormalCount(); ++c) {
            const Xe_Variant value = MakeValue(seed + (unsigned)(r * 7 + c));
            if (value.vt != XE_VAR_NULL) ds.SetColumn(at, c, &value);
        }
    }
    ds.SetUpdate(1);
    if (ds.GetNormalCount() > 0) ds.SetColumn(0, 0, Xe_WString(u"changed"));
    ds.DeleteRow(2);

    const int row = (int)(seed % 3) - 1;
    const int fromDeleted = (seed >> 2) & 1;
    const Xe_Result bound = cursor.ReplaceBindValues(&provider, nullptr, &ds, row, fromDeleted);
    if (bound.GetLastCode() != 0) {
        Check(bound.GetLastCode() == XE_DBERR_NO_VALUE ||
              bound.GetLastCode() == XE_DBERR_BIND_TYPE);
        Check(bound.Count() == 1);
        return 0;
    }
    const Xe_WString& out = cursor.GetSubstitutedText();
    const std::u16string substituted((const WCHAR*)out ? (const WCHAR*)out : u"",
                                     (size_t)out.GetLength());
    const auto& positions = cursor.GetTextParamPositions();
    Check((int)positions.size() == cursor.GetTextParams().Count());
    int last = -1;
    for (int at : positions) {
        Check(at > last && (size_t)at < substituted.size() && substituted[(size_t)at] == u'?');
        last = at;
    }
    // The substituted text rebuilt from the prepared one: the pieces between the
    // literal markers unchanged, each literal NULL, the number's text or "?".
    std::u16string expected;
    size_t from = 0, texts = 0;
    for (const auto& m : cursor.GetMarkers()) {
        if (m.kind != Xe_AdapterDBCursor::MARK_LITERAL) continue;
        expected.append(prepared, from, (size_t)m.pos - from);
        from = (size_t)m.pos + (size_t)m.len;
        const Xe_WString name((const WCHAR*)*scanned.GetItemNN(m.var));
        Xe_Variant value;
        Check(Xe_AdapterDBCursor::FindBindValue(&provider, nullptr, &ds, row, fromDeleted, name,
                                                value) == 0);
        std::u16string literal;
        if (value.vt == XE_VAR_NULL) {
            literal = u"NULL";
        } else if (value.vt == XE_VAR_STRING || value.vt == XE_VAR_DATE) {
            literal = u"?";
            ++texts;
        } else {
            char number[64];
            std::to_chars_result r{};
            if (value.vt == XE_VAR_INTEGER)
                r = std::to_chars(number, number + 64, (int)value.ToInteger());
            else if (value.vt == XE_VAR_DECIMAL)
                r = std::to_chars(number, number + 64, value.ToDouble());
            if (value.vt == XE_VAR_CURRENCY) {
                const Xe_WString t = value.GetConstCurrency()->ToString();
                literal.assign((const WCHAR*)t, (size_t)t.GetLength());
            } else {
                Check(r.ec == std::errc());
                for (char* c = number; c < r.ptr; ++c) literal += (char16_t)*c;
            }
            if (literal[0] == u'-' && !expected.empty() && expected.back() == u'-')
                expected += u' ';
        }
        expected += literal;
    }
    expected.append(prepared, from, std::u16string::npos);
    Check(expected == substituted);
    Check(texts == positions.size());
    (void)cursor.GetDisplayText();
    return 0;
}
