// The engine's own table of built-in functions and the functions themselves.
//
// Every built-in reads its arguments through the shared rules: a position beyond
// the count reads as the shared empty variant, and a built-in short of its first
// required argument succeeds with a null result.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <xeport/clock.h>
#include <xeport/locale.h>

#include "XeBaseLib/Xe_BaseUtil.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_Currency.h"
#include "XeBaseLib/Xe_Date.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeClassLib/Xe_ErrorMsg.h"
#include "XeScriptLib/Xe_Expr.h"
#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "XeScriptLib/Xe_ExprUtil.h"
#include "XeScriptLib/Xe_ExprObject.h"
#include "XeScriptLib/Xe_Script.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeClassLib/Xe_VarOperators.h"
#include "XeClassLib/Xe_MsgCodes.h"

// Implements the functions that script expressions can call, from text, number and date handling
// to object lookup, and lists them by name in a sorted table at the end. A table row ties a script
// name to a method of Xe_ExprObject that takes an argument list and a result variant and answers a
// status code, 0 for success. Arguments come in through Argc, Arg and Text, and families of
// similar functions hand over to one helper such as CharClass, Unary, TrimText or Pad. An early
// return of 0 often leaves the result as the caller passed it. Space, Replace and the two pads
// share one text limit from Xe_ScriptSettings.
#define XE_ERR_ARGUMENT (XE_MSG_BAD_ARGUMENT)
#define XE_ERR_CALL_METHOD (XE_MSG_METHOD_FAILED)

namespace {

// A null list counts as no arguments, so a method can be called without a list at all.
int Argc(const Xe_VariantList* args) { return args ? args->Count() : 0; }
// Hands out a reference, not a copy, so what it names must not be kept after the argument list is
// gone.
const Xe_Variant& Arg(const Xe_VariantList* args, int i) {
    return args ? *args->GetItemNN(i) : Xe_Variant::_XeNullVariant;
}
// Turns a null string pointer into an empty literal, so calls that need a real pointer can take it
// directly. The pointer is borrowed from s: with a temporary, as in Str(v.ToString()), it is good
// only to the end of that full expression.
const WCHAR* Str(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? p : u"";
}
Xe_WString Text(const Xe_VariantList* args, int i) { return Arg(args, i).ToString(); }

// Text to number in the process locale: locales writing decimals with a comma read
// the point as that comma.
double ReadNumber(Xe_WString text) {
    // The text came in by value, so the swap touches only this copy. In a comma locale "1.5"
    // becomes "1,5" before it is read.
    if (XeChkLCID(XeGetLCID())) text.Replace(u'.', u',');
    return text.ToDouble();
}

// Only "true" in either case or exactly "1" counts as true; "2", "yes" and " 1" are all false.
bool IsTrueText(const Xe_WString& s) {
    return s.CompareNoCase(u"TRUE") == 0 || s.Compare(u"1") == 0;
}

// These tests compare code units with fixed ASCII ranges and ignore the locale, so an accented or
// Hangul letter is neither Alpha nor Alnum.
bool Space(WCHAR c) { return c == 32 || c == 9 || c == 13 || c == 10; }
bool Digit(WCHAR c) { return c >= '0' && c <= '9'; }
bool Lower(WCHAR c) { return c >= 'a' && c <= 'z'; }
bool Upper(WCHAR c) { return c >= 'A' && c <= 'Z'; }
bool Alpha(WCHAR c) { return Lower(c) || Upper(c); }
bool Alnum(WCHAR c) { return Alpha(c) || Digit(c); }

// Shared body of the Is... character functions. An integer is taken as a character code and a
// string must pass in all its characters, so IsDigit("5") and IsDigit(53) give 1 but IsDigit(5)
// gives 0. Other types give 0, and any argument count but one is an error.
LONG CharClass(const Xe_VariantList* args, Xe_Variant& result, bool (*test)(WCHAR)) {
    if (Argc(args) != 1) return XE_ERR_ARGUMENT;
    const Xe_Variant& a = Arg(args, 0);
    LONG yes = 0;
    if (a.vt == XE_VAR_INTEGER) {
        LONG c = a.ToInteger();
        // The range is checked before the cast, because a cut to 16 bits would let 65585 pass as
        // 49, the digit "1".
        yes = c >= 0 && c <= 0xFFFF && test((WCHAR)c);
    } else if (a.vt == XE_VAR_STRING) {
        Xe_WString s = a.ToString();
        // An empty string has no character that passes, so it answers 0 instead of passing by
        // default.
        yes = s.GetLength() > 0;
        for (int i = 0; yes && i < s.GetLength(); ++i) yes = test(s[i]);
    }
    result.Set(yes);
    return 0;
}

// The first eight characters of a date argument, terminated.
struct Date8 {
    // Eight characters and a terminator. The array starts as zeros, so a shorter text is
    // terminated too.
    WCHAR d[9] = {0};
    // The length of the whole source text, not of the copy: "20240315123000" fills d with
    // "20240315" and leaves 14 here. Callers compare it with 8 to refuse a text too short to be a
    // date.
    int length = 0;
    explicit Date8(const Xe_WString& s) {
        length = s.GetLength();
        for (int i = 0; i < 8 && i < length; ++i) d[i] = s[i];
    }
};

using Math1 = double (*)(double);
// Runs one double function on the first argument. With no argument the answer is 0.0 without
// calling f, so Cos() gives 0, not 1. The function's own answer is passed on unchecked with status
// 0, so Sqrt(-1) yields a NaN, not an error.
LONG Unary(const Xe_VariantList* args, Xe_Variant& result, Math1 f) {
    result.Set(Argc(args) ? f(Arg(args, 0).ToDouble()) : 0.0);
    return 0;
}

// A number value through the reading rules of ToNumber.
double NumberOf(const Xe_Variant& v) {
    switch (v.vt) {
    case XE_VAR_INTEGER:
    case XE_VAR_DECIMAL:
    case XE_VAR_DATE:
        return v.ToDouble();
    case XE_VAR_CURRENCY:
    case XE_VAR_STRING:
        return ReadNumber(v.ToString());
    default:
        break;
    }
    // The reference mark is tested as a bit in the type word, not as a whole value, which is why
    // it stands outside the switch.
    if (v.vt & XE_VAR_REFERENCE) return v.ToDouble();
    if (v.vt == XE_VAR_OBJECT) {
        const Xe_ObjectHolder* h = v.GetConstObject();
        Xe_Object* o = h ? h->GetObjectW() : nullptr;
        const WCHAR* prop = o ? o->GetDefaultProp() : nullptr;
        if (!prop || !*prop) return 0;
        Xe_Variant value;
        if (o->GetProperty(Xe_WString(prop), nullptr, value) != 0) return 0;
        if (value.vt == XE_VAR_OBJECT) return 0; // a default property never recurses
        // The value is not an object at this point, so this call goes one level deep at most.
        return NumberOf(value);
    }
    return 0;
}

} // namespace

// ================================================================ conversion, type

LONG Xe_ExprObject::_toString(const Xe_VariantList* args, Xe_Variant& result) {
    int n = Argc(args);
    if (n == 0) return 0;
    const Xe_Variant& v = Arg(args, 0);
    Xe_WString text = v.ToString();
    if (n >= 2) {
        const Xe_Variant& option = Arg(args, 1);
        // This test comes before the type tests, so a value with empty text skips all formatting,
        // whatever the option says.
        if (text.GetLength() == 0) {
            result.Set(text);
        } else if (v.vt == XE_VAR_CURRENCY) {
            // A numeric option is the locale id itself; any other option is read as text and
            // looked up as a language name.
            DWORD lcid = option.vt == XE_VAR_INTEGER || option.vt == XE_VAR_DECIMAL
                             ? (DWORD)option.ToInteger()
                             : (DWORD)XeLangToLCID(Str(option.ToString()));
            result.Set(v.GetConstCurrency()->GetFormatString(lcid));
        } else if (v.vt == XE_VAR_DATE) {
            result.Set(v.GetConstDateTime()->ToString(Str(option.ToString())));
        } else {
            Xe_WString mask = option.ToString(), out;
            int next = 0;
            // Mask characters other than "@" are copied as they are: "20240315" with "@@@@-@@-@@"
            // gives "2024-03-15". Text left over when the mask ends is dropped.
            for (int i = 0; i < mask.GetLength(); ++i) {
                if (mask[i] != '@') {
                    out += mask[i];
                } else {
                    // The output stops at the first "@" that finds no character, so "2024" with
                    // "@@@@-@@" gives "2024-": signs before that point are already written.
                    if (next >= text.GetLength()) break;
                    out += text[next++];
                }
            }
            result.Set(out);
        }
        return 0;
    }
    if (v.vt == XE_VAR_CURRENCY) {
        result.Set(v.GetConstCurrency()->GetFormatString(0));
    } else if (v.vt == XE_VAR_DATE) {
        const Xe_DateTime* d = v.GetConstDateTime();
        // A time of exactly 00:00:00 counts as no time, so a date-time at midnight is written in
        // the same form as a plain date.
        bool timed = d->GetHour() || d->GetMinute() || d->GetSecond();
        result.Set(d->ToString(timed ? u"%G" : u"%d"));
    } else {
        result.Set(text);
    }
    return 0;
}

// No argument answers the text "null", so the result is a string in either case.
LONG Xe_ExprObject::_type(const Xe_VariantList* args, Xe_Variant& result) {
    result.Set(Argc(args) ? Arg(args, 0).GetTypeString() : u"null");
    return 0;
}

LONG Xe_ExprObject::_DumpDataStatus(const Xe_VariantList*, Xe_Variant&) { return 0; }

// ================================================================ choice, evaluation

LONG Xe_ExprObject::_iif(const Xe_VariantList* args, Xe_Variant& result) {
    if (Argc(args) < 2) return 0;
    const Xe_Variant& c = Arg(args, 0);
    // An integer is simply compared with zero; other types are ANDed with 1, which leaves the
    // question of what counts as true to the script's own AND operator.
    bool yes = c.vt == XE_VAR_INTEGER ? c.ToInteger() != 0
                                      : Var_AndOr(c, Xe_Variant((LONG)1), XE_VAROP_AND) != 0;
    if (yes) result.Set(Arg(args, 1));
    else if (Argc(args) >= 3) result.Set(Arg(args, 2));
    return 0;
}

// Compares the first value with the cases in turn and answers the value beside the first one that
// matches. With no match and no default the result stays untouched.
LONG Xe_ExprObject::_decode(const Xe_VariantList* args, Xe_Variant& result) {
    int n = Argc(args);
    if (n < 2) return 0;
    const Xe_Variant& v = Arg(args, 0);
    // Cases sit at odd positions with their values after them, and i + 1 < n keeps a trailing
    // default from being taken for a case. With six arguments, 1 and 3 are cases and 5 is the
    // default.
    for (int i = 1; i + 1 < n; i += 2) {
        if (Var_Cmp(v, Arg(args, i), XE_VAROP_EQ)) {
            result.Set(Arg(args, i + 1));
            return 0;
        }
    }
    // An even count means one argument has no partner, and that is the default. With just two
    // arguments the loop does not run and the second one is the answer.
    if (n % 2 == 0) result.Set(Arg(args, n - 1));
    return 0;
}

// Keeps the position of the best argument, not a converted value, so the winner comes back in its
// own type. The comparison is strict, so the first of several equal arguments wins.
LONG Xe_ExprObject::_greatest(const Xe_VariantList* args, Xe_Variant& result) {
    int n = Argc(args);
    if (n == 0) return 0;
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (Var_Cmp(Arg(args, best), Arg(args, i), XE_VAROP_LT)) best = i;
    result.Set(Arg(args, best));
    return 0;
}

// The mirror of _greatest, with the same rule for ties: the first of equal arguments is kept.
LONG Xe_ExprObject::_least(const Xe_VariantList* args, Xe_Variant& result) {
    int n = Argc(args);
    if (n == 0) return 0;
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (Var_Cmp(Arg(args, best), Arg(args, i), XE_VAROP_GT)) best = i;
    result.Set(Arg(args, best));
    return 0;
}

// Compiles the text and runs it at once with this object as the context. A compile failure is
// reported with the text and its negative code goes back to the caller; otherwise the status is
// that of the run. Empty text gives a cleared result and success.
LONG Xe_ExprObject::_eval(const Xe_VariantList* args, Xe_Variant& result) {
    if (Argc(args) == 0) return 0;
    const Xe_WString text = Text(args, 0);
    result.Clear();
    if (text.IsEmpty()) return 0;
    // The compile answers its state (list, empty, name, constant ...); only a
    // negative state is a failure. The second form keeps a list's inner text.
    Xe_Expr expr;
    Xe_WString error;
    LONG rc = expr.Parse(error, text);
    if (rc < 0) {
        XE_EXPR_REPORT(this, XE_ERR_EXPR_SYNTAX, error, text);
        return rc;
    }
    return expr.ExecExpr(this, result);
}

// ================================================================ characters, case

LONG Xe_ExprObject::_IsAlnum(const Xe_VariantList* a, Xe_Variant& r) { return CharClass(a, r, Alnum); }
LONG Xe_ExprObject::_IsAlpha(const Xe_VariantList* a, Xe_Variant& r) { return CharClass(a, r, Alpha); }
LONG Xe_ExprObject::_IsDigit(const Xe_VariantList* a, Xe_Variant& r) { return CharClass(a, r, Digit); }
LONG Xe_ExprObject::_IsLower(const Xe_VariantList* a, Xe_Variant& r) { return CharClass(a, r, Lower); }
LONG Xe_ExprObject::_IsSpace(const Xe_VariantList* a, Xe_Variant& r) { return CharClass(a, r, Space); }
LONG Xe_ExprObject::_IsUpper(const Xe_VariantList* a, Xe_Variant& r) { return CharClass(a, r, Upper); }

// Changes only the letters a to z, so the length stays the same and accented letters pass through.
// _toLower does the same in the other direction.
LONG Xe_ExprObject::_toUpper(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    Xe_WString s = Text(args, 0);
    for (int i = 0; i < s.GetLength(); ++i)
        if (Lower(s[i])) s.SetAt(i, (WCHAR)(s[i] - 'a' + 'A'));
    result.Set(s);
    return 0;
}

LONG Xe_ExprObject::_toLower(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    Xe_WString s = Text(args, 0);
    for (int i = 0; i < s.GetLength(); ++i)
        if (Upper(s[i])) s.SetAt(i, (WCHAR)(s[i] - 'A' + 'a'));
    result.Set(s);
    return 0;
}

// Has no test for a missing argument: Quote() reads empty text and answers a pair of quotes, as
// Quote("") does.
LONG Xe_ExprObject::_Quote(const Xe_VariantList* args, Xe_Variant& result) {
    Xe_WString s = Text(args, 0);
    result.Set(s.GetLength() ? s.QuoteStr(u'"') : Xe_WString(u"\"\""));
    return 0;
}

// Without an argument the result is cleared, where most text functions here leave it as it was.
LONG Xe_ExprObject::_UnQuote(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) {
        result.Clear();
        return 0;
    }
    result.Set(Text(args, 0).UnQuoteStr());
    return 0;
}

LONG Xe_ExprObject::_urlEncode(const Xe_VariantList* args, Xe_Variant& result) {
    if (Argc(args)) result.Set(Text(args, 0).EncodeUrl());
    return 0;
}

LONG Xe_ExprObject::_urlDecode(const Xe_VariantList* args, Xe_Variant& result) {
    if (Argc(args)) result.Set(Text(args, 0).DecodeUrl());
    return 0;
}

// ================================================================ substrings

LONG Xe_ExprObject::_space(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    // The limit is checked before any memory is taken for the text. A count equal to the limit
    // still passes, and a negative one gives an empty text.
    LONG n = Arg(args, 0).ToInteger();
    if (n > Xe_ScriptSettings::Get().GetTextLimit())
        return XE_EXPR_REPORT(this, XE_ERR_SCRIPT_TEXTLIMIT, u"Space");
    // Made in one piece: appending a blank at a time costs a copy each time.
    std::u16string blanks(n > 0 ? (size_t)n : 0, u' ');
    result.SetStr(blanks.c_str(), (int)blanks.size());
    return 0;
}

LONG Xe_ExprObject::_chr(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    // Only the low 16 bits count, so 65601 gives the same character as 65, "A".
    WCHAR c = (WCHAR)(Arg(args, 0).ToInteger() & 0xFFFF);
    // The length is given because c is a single unit with no terminator behind it.
    result.SetStr(&c, 1);
    return 0;
}

// Answers the first UTF-16 unit, so a character outside the basic plane gives its high surrogate.
// Empty text gives 0.
LONG Xe_ExprObject::_asc(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    Xe_WString s = Text(args, 0);
    result.Set((LONG)(s.GetLength() ? s[0] : 0));
    return 0;
}

LONG Xe_ExprObject::_CharAt(const Xe_VariantList* args, Xe_Variant& result) {
    if (Argc(args) < 2) return 0;
    Xe_WString s = Text(args, 0);
    LONG i = Arg(args, 1).ToInteger();
    // The index counts from 0. A position outside the text answers an empty string, not a null
    // result.
    if (i >= 0 && i < s.GetLength()) result.SetStr(Str(s) + i, 1);
    else result.Set(Xe_WString());
    return 0;
}

LONG Xe_ExprObject::_left(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    Xe_WString s = Text(args, 0);
    LONG n = Arg(args, 1).ToInteger();
    // A count of 0 means the whole text, not none of it: Left("abcd", 0) is "abcd", Left("abcd",
    // 2) is "ab" and Left("abcd", -1) is empty. _right follows the same rule.
    if (n < 0) result.Set(Xe_WString());
    else result.Set(n == 0 || n >= s.GetLength() ? s : s.Left(n));
    return 0;
}

LONG Xe_ExprObject::_right(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    Xe_WString s = Text(args, 0);
    LONG n = Arg(args, 1).ToInteger();
    if (n < 0) result.Set(Xe_WString());
    else result.Set(n == 0 || n >= s.GetLength() ? s : s.Right(n));
    return 0;
}

// Takes a start that counts from 0 and an optional size, and pulls both into the text:
// Mid("abcdef", 2, 10) has 4 characters left after the start, so it gives "cdef". A start at or
// past the end gives an empty string.
LONG Xe_ExprObject::_mid(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    Xe_WString s = Text(args, 0);
    LONG len = s.GetLength();
    LONG i = Arg(args, 1).ToInteger();
    if (i < 0) i = 0;
    if (i >= len) {
        result.Set(Xe_WString());
        return 0;
    }
    // A missing size becomes the full length, and the limit below then cuts it to what remains
    // after the start.
    LONG n = Argc(args) >= 3 ? Arg(args, 2).ToInteger() : len;
    if (n < 0) n = 0;
    // Compared with len - i, not as i + n with len, because that sum could overflow for a very
    // large size.
    if (n > len - i) n = len - i;
    result.Set(s.Mid(i, n));
    return 0;
}

static LONG TrimText(const Xe_VariantList* args, Xe_Variant& result, bool left, bool right) {
    Xe_WString s = Text(args, 0);
    // The test comes before trimming, so empty text leaves the result untouched, while a text of
    // blanks goes on and sets what is left of it.
    if (!s.GetLength()) return 0;
    if (left) s.TrimLeft();
    if (right) s.TrimRight();
    result.Set(s);
    return 0;
}
LONG Xe_ExprObject::_ltrim(const Xe_VariantList* a, Xe_Variant& r) { return TrimText(a, r, true, false); }
LONG Xe_ExprObject::_rtrim(const Xe_VariantList* a, Xe_Variant& r) { return TrimText(a, r, false, true); }
LONG Xe_ExprObject::_trim(const Xe_VariantList* a, Xe_Variant& r) { return TrimText(a, r, true, true); }

// With one argument the value comes back in its own type, not as text. A missing third argument
// deletes the matches, and an empty search text changes nothing.
LONG Xe_ExprObject::_replace(const Xe_VariantList* args, Xe_Variant& result) {
    int n = Argc(args);
    if (n == 0) return 0;
    if (n == 1) {
        result.Set(Arg(args, 0));
        return 0;
    }
    Xe_WString s = Text(args, 0), from = Text(args, 1), to = n >= 3 ? Text(args, 2) : Xe_WString();
    if (s.GetLength() && from.GetLength()) {
        // Measured first: a replacement longer than what it replaces may grow past the
        // limit.
        if (to.GetLength() > from.GetLength()) {
            // Counts matches without overlap by stepping over the whole search text. For "aXbX"
            // with "X" replaced by "abc" the new length is 4 + 2 * (3 - 1) = 8. The count is 64
            // bits wide so that the product cannot overflow on the way to the comparison.
            long long found = 0;
            for (const WCHAR* p = xe_strstrW(Str(s), Str(from)); p; p = xe_strstrW(p + from.GetLength(), Str(from)))
                ++found;
            if (s.GetLength() + found * (to.GetLength() - from.GetLength()) > Xe_ScriptSettings::Get().GetTextLimit())
                return XE_EXPR_REPORT(this, XE_ERR_SCRIPT_TEXTLIMIT, u"Replace");
        }
        s.Replace(Str(from), Str(to));
    }
    result.Set(s);
    return 0;
}

// Shared body of the two pads; the context is passed in only so that the limit error can be
// reported on it. LPad("7", "0", 3) adds two characters and gives "007". A text already as long as
// the width is kept whole, never cut, and fewer than three arguments hand back the first one
// unchanged.
static LONG Pad(Xe_ExprObject* context, const Xe_VariantList* args, Xe_Variant& result, bool left) {
    int n = Argc(args);
    if (n == 0) return 0;
    if (n < 3) {
        result.Set(Arg(args, 0));
        return 0;
    }
    Xe_WString s = Text(args, 0), fill = Text(args, 1);
    LONG width = Arg(args, 2).ToInteger();
    if (width > Xe_ScriptSettings::Get().GetTextLimit())
        return XE_EXPR_REPORT(context, XE_ERR_SCRIPT_TEXTLIMIT, left ? u"LPad" : u"RPad");
    // The two sides differ on an empty pad text: the right pad falls back to a blank, the left pad
    // adds nothing. Of a longer pad text only the first character is used.
    if (fill.GetLength() || !left) {
        WCHAR c = fill.GetLength() ? fill[0] : u' ';
        if (width > s.GetLength()) {
            std::u16string fillText((size_t)(width - s.GetLength()), c);
            Xe_WString pad(fillText.c_str(), (int)fillText.size());
            s = left ? pad + s : s + pad;
        }
    }
    result.Set(s);
    return 0;
}
LONG Xe_ExprObject::_lpad(const Xe_VariantList* a, Xe_Variant& r) { return Pad(this, a, r, true); }
LONG Xe_ExprObject::_rpad(const Xe_VariantList* a, Xe_Variant& r) { return Pad(this, a, r, false); }

// Positions count from 0 and -1 means not found: Pos("banana", "an", 2) gives 3. An empty pattern
// or a start outside the text also gives -1, without a search.
LONG Xe_ExprObject::_pos(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    Xe_WString s = Text(args, 0), pattern = Text(args, 1);
    LONG start = Argc(args) >= 3 ? Arg(args, 2).ToInteger() : 0;
    LONG at = -1;
    if (pattern.GetLength() && start >= 0 && start <= s.GetLength())
        at = s.Find(Str(pattern), start);
    result.Set(at);
    return 0;
}

// The unit depends on the type: characters, bytes, array elements or object items. Numbers and a
// missing argument give 0, so Length(123) is 0, not 3. The script name "bound" maps here too, and
// _lengthb falls back to it.
LONG Xe_ExprObject::_length(const Xe_VariantList* args, Xe_Variant& result) {
    const Xe_Variant& v = Arg(args, 0);
    LONG n = 0;
    switch (v.vt) {
    case XE_VAR_STRING: n = v.GetConstStr()->GetLength(); break;
    case XE_VAR_BLOB: n = v.GetConstBinary()->GetLength(); break;
    case XE_VAR_ARRAY: n = v.GetConstArray()->Count(); break;
    case XE_VAR_OBJECT: n = v.GetConstObject()->GetItemCount(); break;
    default: break;
    }
    result.Set(n);
    return 0;
}

// The whole delimiter is skipped between tokens, so a delimiter of several
// characters never leaks into the token after it.
LONG Xe_ExprObject::_NToken(const Xe_VariantList* args, Xe_Variant& result) {
    if (Argc(args) < 3) return 0;
    Xe_WString s = Text(args, 0), delim = Text(args, 1);
    LONG index = Arg(args, 2).ToInteger();
    if (index <= 0) {
        result.Set(Xe_WString());
        return 0;
    }
    // Empty text or an empty delimiter leaves the result unset, where an index below 1 or past the
    // last token sets an empty string.
    if (!s.GetLength() || !delim.GetLength()) return 0;
    int start = 0;
    for (LONG k = 1; k < index; ++k) {
        int at = s.Find(Str(delim), start);
        if (at < 0) {
            result.Set(Xe_WString());
            return 0;
        }
        start = at + delim.GetLength();
    }
    int end = s.Find(Str(delim), start);
    // No further delimiter means the token runs to the end of the text.
    result.Set(s.Mid(start, (end < 0 ? s.GetLength() : end) - start));
    return 0;
}

// Tests the list pointer, not the count, so an empty list still gives an empty array. Array(3)
// gives three empty elements.
LONG Xe_ExprObject::_array(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args) return 0;
    Xe_VariantList items;
    for (LONG n = Arg(args, 0).ToInteger(); n > 0; --n) items.Add(Xe_Variant());
    result.Set(items);
    return 0;
}

// ================================================================ numbers

LONG Xe_ExprObject::_abs(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) {
        result.Set(0.0);
        return 0;
    }
    const Xe_Variant& v = Arg(args, 0);
    if (v.vt == XE_VAR_INTEGER) {
        LONG n = v.ToInteger();
        // The smallest integer has no positive twin; it stays a number.
        if (n == INT32_MIN) result.Set(-(double)n);
        else result.Set((LONG)(n < 0 ? -n : n));
    } else {
        result.Set(std::fabs(v.ToDouble()));
    }
    return 0;
}

// These hand the first argument to the C++ math function of the same name, so angles are in
// radians and Log is the natural logarithm.
LONG Xe_ExprObject::_acos(const Xe_VariantList* a, Xe_Variant& r) { return Unary(a, r, std::acos); }
LONG Xe_ExprObject::_asin(const Xe_VariantList* a, Xe_Variant& r) { return Unary(a, r, std::asin); }
LONG Xe_ExprObject::_atan(const Xe_VariantList* a, Xe_Variant& r) { return Unary(a, r, std::atan); }
LONG Xe_ExprObject::_cos(const Xe_VariantList* a, Xe_Variant& r) { return Unary(a, r, std::cos); }
LONG Xe_ExprObject::_sin(const Xe_VariantList* a, Xe_Variant& r) { return Unary(a, r, std::sin); }
LONG Xe_ExprObject::_tan(const Xe_VariantList* a, Xe_Variant& r) { return Unary(a, r, std::tan); }
LONG Xe_ExprObject::_exp(const Xe_VariantList* a, Xe_Variant& r) { return Unary(a, r, std::exp); }
LONG Xe_ExprObject::_log(const Xe_VariantList* a, Xe_Variant& r) { return Unary(a, r, std::log); }
LONG Xe_ExprObject::_sqrt(const Xe_VariantList* a, Xe_Variant& r) { return Unary(a, r, std::sqrt); }
LONG Xe_ExprObject::_ceil(const Xe_VariantList* a, Xe_Variant& r) { return Unary(a, r, std::ceil); }
LONG Xe_ExprObject::_floor(const Xe_VariantList* a, Xe_Variant& r) { return Unary(a, r, std::floor); }

// The first argument is y and the second x, as in the C++ function. Fewer than two arguments give
// 0.0.
LONG Xe_ExprObject::_atan2(const Xe_VariantList* args, Xe_Variant& result) {
    result.Set(Argc(args) >= 2 ? std::atan2(Arg(args, 0).ToDouble(), Arg(args, 1).ToDouble()) : 0.0);
    return 0;
}

// One argument alone gives 0.0, not the base raised to some default power.
LONG Xe_ExprObject::_pow(const Xe_VariantList* args, Xe_Variant& result) {
    result.Set(Argc(args) >= 2 ? std::pow(Arg(args, 0).ToDouble(), Arg(args, 1).ToDouble()) : 0.0);
    return 0;
}

LONG Xe_ExprObject::_IsINF(const Xe_VariantList* args, Xe_Variant& result) {
    if (Argc(args) != 1) return XE_ERR_ARGUMENT;
    // Any non-zero answer of xe_isinf is turned into exactly 1.
    result.Set((LONG)(xe_isinf(Arg(args, 0).ToDouble()) != 0));
    return 0;
}

// An empty range (end one below start) has no value to give and is refused
// rather than divided by.
LONG Xe_ExprObject::_random(const Xe_VariantList* args, Xe_Variant& result) {
    int n = Argc(args);
    LONG start = Arg(args, 0).ToInteger();
    LONG end = n >= 2 ? Arg(args, 1).ToInteger() : 65536;
    if (n < 2 && n > 0) end = 65536;
    // Worked out in 64 bits, because the full 32-bit range, from the smallest to the largest
    // integer, would otherwise wrap to 0 and be refused. Random(5, 4) is the refused kind: 4 - 5 +
    // 1 = 0.
    if ((long long)end - start + 1 == 0) return XE_ERR_ARGUMENT;
    result.Set((LONG)xe_random(start, end));
    return 0;
}

// Halves go away from zero; the digits past the wanted ones are cut off the
// number's text. A value written in exponent form keeps its exponent.
LONG Xe_ExprObject::_round(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) {
        result.Set(0.0);
        return 0;
    }
    double x = Arg(args, 0).ToDouble();
    LONG digits = Arg(args, 1).ToInteger();
    if (digits < 0) digits = 0;
    double half = 0.5;
    LONG k = digits;
    // Together the two loops leave 0.5 divided by ten to the power of digits; 10 digits take one
    // step of 1e8 and two of 10.
    for (; k >= 8; k -= 8) half /= 1e8;
    for (; k > 0; --k) half /= 10;
    x = x >= 0 ? x + half : x - half;
    Xe_WString text;
    text.Set(x);
    if (text.Find(u'e') < 0 && text.Find(u'E') < 0) {
        int point = text.Find(u'.');
        // For "3.14659" and 2 digits the point is at 1, so four characters stay: "3.14". With 0
        // digits the point goes as well.
        if (point >= 0 && text.GetLength() - point - 1 > digits)
            text = text.Left(point + (digits ? digits + 1 : 0));
    }
    // The cut text still holds a point, which ReadNumber exchanges for a comma where the locale
    // needs it.
    result.Set(ReadNumber(text));
    return 0;
}

// Cuts toward zero without rounding at the cut. The number is written in exponent form, its digits
// are laid out again as a plain decimal text, and that text is cut, so no scaling by powers of ten
// is involved. Truncate(123.456, 1) passes through "123.456..." to "123.4".
LONG Xe_ExprObject::_truncate(const Xe_VariantList* args, Xe_Variant& result) {
    int n = Argc(args);
    if (!n) {
        result.Set(0.0);
        return 0;
    }
    double x = Arg(args, 0).ToDouble();
    LONG digits = Arg(args, 1).ToInteger();
    if (digits < 0) digits = 0;
    // A true third argument has the number read again from the argument's text by SetDouble, in
    // place of the variant's own conversion.
    if (n >= 3 && IsTrueText(Text(args, 2))) {
        Xe_Variant read;
        read.SetDouble(Str(Text(args, 0)));
        x = read.ToDouble();
    }
    // Infinity has no digits to take apart, so it is handed back before the formatting.
    if (xe_isinf(x) == 1) {
        result.Set(x);
        return 0;
    }
    Xe_WString text;
    // Fourteen decimals after the leading digit leave 15 significant digits to work with.
    text.ExponentFormat(x, 14);
    int e = text.Find(u'e');
    // The steps below need both the point and the exponent mark, so a text without them ends the
    // call with an error and the result unset.
    if (e < 0 || text.Find(u'.') < 0) return XE_ERR_CALL_METHOD;
    int exponent = text.Mid(e + 1).ToInteger();
    Xe_WString mantissa = text.Left(e);
    bool negative = mantissa.GetLength() && mantissa[0] == '-';
    Xe_WString digitsText;
    // Gathers the digits without sign or point; the sign is put back after the cut, so negative
    // numbers are cut by the same steps.
    for (int i = negative ? 1 : 0; i < mantissa.GetLength(); ++i)
        if (mantissa[i] != '.') digitsText += mantissa[i];
    Xe_WString plain;
    if (exponent < 0) {
        plain = u"0.";
        // An exponent of -2 needs one zero after the point, -(-2) - 1 = 1, so 1.23e-2 becomes
        // "0.0123".
        for (int z = 0; z < -exponent - 1; ++z) plain += u'0';
        plain += digitsText;
    } else {
        // The whole part has one digit more than the exponent. If the digits run out first, zeros
        // fill it: an exponent of 20 needs 21 digits, so 6 zeros follow the 15.
        int whole = exponent + 1;
        while (digitsText.GetLength() < whole) digitsText += u'0';
        plain = digitsText.Left(whole);
        if (digitsText.GetLength() > whole) plain += u"." + digitsText.Mid(whole);
    }
    int point = plain.Find(u'.');
    if (point >= 0 && plain.GetLength() - point - 1 > digits) plain = plain.Left(point + 1 + digits);
    if (negative) plain = u"-" + plain;
    result.Set(ReadNumber(plain));
    return 0;
}

// Radix 16 sums the place values modulo 2^32, so digits beyond the eighth wrap.
LONG Xe_ExprObject::_toInteger(const Xe_VariantList* args, Xe_Variant& result) {
    int n = Argc(args);
    if (n < 2 || Arg(args, 1).ToDouble() != 16) {
        result.Set(n ? Arg(args, 0).ToInteger() : (LONG)0);
        return 0;
    }
    Xe_WString s = Text(args, 0);
    s.Trim();
    if (s.GetLength() >= 2 && s[0] == '0' && s[1] == 'x') s = s.Mid(2);
    uint32_t sum = 0, place = 1;
    // Runs from the last digit to the first. The place value itself wraps to 0 after eight steps,
    // so earlier digits add nothing.
    for (int i = s.GetLength() - 1; i >= 0; --i, place *= 16) {
        WCHAR c = s[i];
        // A character that is no hex digit counts as 0 but still takes up a place, so "1G" gives
        // 16.
        uint32_t d = Digit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                      : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 0;
        sum += d * place;
    }
    result.Set((LONG)(int32_t)sum);
    return 0;
}

LONG Xe_ExprObject::_toNumber(const Xe_VariantList* args, Xe_Variant& result) {
    result.Set(Argc(args) ? NumberOf(Arg(args, 0)) : 0.0);
    return 0;
}

// Integers and decimals pass through, strings lose their grouping and currency signs and blanks
// before they are read, and other types leave the result untouched. "$1,234.50" is read as
// "1234.50".
LONG Xe_ExprObject::_stripNum(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    const Xe_Variant& v = Arg(args, 0);
    if (v.vt == XE_VAR_INTEGER || v.vt == XE_VAR_DECIMAL) {
        result.Set(v);
    } else if (v.vt == XE_VAR_STRING) {
        Xe_WString s = v.ToString();
        // An empty string stays an empty string, while a text that becomes empty only by the
        // stripping gives 0.0.
        if (!s.GetLength()) {
            result.Set(s);
            return 0;
        }
        WCHAR* buffer = s.GetSafeBuffer(-1);
        if (!buffer) return 0;
        // The packing works inside the string's own buffer, so FreeExtra has to follow at once to
        // bring the string to its new length before it is used again.
        s.FreeExtra(xe_packstrW(buffer, u",$\\\t\n\r "));
        result.Set(s.GetLength() ? ReadNumber(s) : 0.0);
    }
    return 0;
}

LONG Xe_ExprObject::_NumFormat(const Xe_VariantList* args, Xe_Variant& result) {
    Xe_WString s(u"0");
    if (Argc(args)) s.NumFormat(Arg(args, 0).ToDouble(), 1, Argc(args) >= 2 ? Arg(args, 1).ToInteger() : 0);
    result.Set(s);
    return 0;
}

LONG Xe_ExprObject::_ExponentFormat(const Xe_VariantList* args, Xe_Variant& result) {
    Xe_WString s(u"0");
    if (Argc(args)) s.ExponentFormat(Arg(args, 0).ToDouble(), Argc(args) >= 2 ? Arg(args, 1).ToInteger() : -1);
    result.Set(s);
    return 0;
}

// A currency passes unchanged, a number goes in as a double, and any other type is parsed from its
// text. No argument gives a currency of zero, whereas _toCurrency then gives a plain decimal 0.0.
LONG Xe_ExprObject::_currency(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) {
        result.SetCurrency(0.0);
        return 0;
    }
    const Xe_Variant& v = Arg(args, 0);
    if (v.vt == XE_VAR_CURRENCY) result.Set(v);
    else if (v.vt == XE_VAR_INTEGER || v.vt == XE_VAR_DECIMAL) result.SetCurrency(v.ToDouble());
    else result.SetCurrency(Str(v.ToString()));
    return 0;
}

LONG Xe_ExprObject::_toCurrency(const Xe_VariantList* args, Xe_Variant& result) {
    if (Argc(args)) result.Set(Arg(args, 0).ToCurrency());
    else result.Set(0.0);
    return 0;
}

// Without an argument the result is the decimal 0.0, not a date.
LONG Xe_ExprObject::_toDate(const Xe_VariantList* args, Xe_Variant& result) {
    if (Argc(args)) result.Set(Arg(args, 0).ToDateTime());
    else result.Set(0.0);
    return 0;
}

// ================================================================ dates

LONG Xe_ExprObject::_getDay(const Xe_VariantList* args, Xe_Variant& result) {
    LONG day = -1;
    if (Argc(args)) day = xe_calc_weekdayW(Date8(Text(args, 0)).d);
    result.Set(day < 0 ? (LONG)-1 : day);
    return 0;
}

// Only the first eight characters are used, so a time behind the date is dropped from the answer.
// The offset is one day when omitted and may be negative. "20240228" plus 2 days gives "20240301".
LONG Xe_ExprObject::_addDate(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    Date8 d(Text(args, 0));
    LONG days = Argc(args) >= 2 ? Arg(args, 1).ToInteger() : 1;
    WCHAR out[9] = {0};
    // A text too short or a failed call gives an empty string with status 0; resetting the first
    // character also discards anything the failed call wrote.
    if (d.length < 8 || xe_add_daysW(d.d, days, out) < 0) out[0] = 0;
    result.Set(out);
    return 0;
}

// Works like _addDate, with months as the unit: one month by default and an empty string for a
// date that cannot be used.
LONG Xe_ExprObject::_addMonth(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    Date8 d(Text(args, 0));
    LONG months = Argc(args) >= 2 ? Arg(args, 1).ToInteger() : 1;
    WCHAR out[9] = {0};
    if (d.length < 8 || xe_add_monthW(d.d, months, out) < 0) out[0] = 0;
    result.Set(out);
    return 0;
}

// Answers the date itself if it is a workday, or else the nearest workday before it. Unlike
// _addDate, a bad date is an error here: the result is set to an empty string and the status is
// XE_ERR_ARGUMENT.
LONG Xe_ExprObject::_WorkDate(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    Date8 d(Text(args, 0));
    if (d.length < 8 || !xe_is_dateW(d.d)) {
        result.Set(Xe_WString());
        return XE_ERR_ARGUMENT;
    }
    if (xe_is_workdayW(d.d)) {
        // The original argument is returned, not the eight-character copy, so a longer text keeps
        // its time part. A date found by stepping back has eight characters.
        result.Set(Arg(args, 0));
        return 0;
    }
    WCHAR cur[9], prev[9];
    for (int i = 0; i < 9; ++i) cur[i] = d.d[i];
    // Holidays never run for more than a few days; the bound only guards the
    // first day of the calendar.
    for (int step = 0; step < 400; ++step) {
        // The earlier day is written to a second buffer and copied back, so the call never reads
        // and writes the same one.
        if (xe_add_daysW(cur, -1, prev) < 0) break;
        for (int i = 0; i < 9; ++i) cur[i] = prev[i];
        if (xe_is_workdayW(cur)) {
            result.Set(cur);
            return 0;
        }
    }
    result.Set(Xe_WString());
    return XE_ERR_ARGUMENT;
}

// ================================================================ lunar calendar

LONG Xe_ExprObject::_solar2lunar(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    WCHAR out[9] = {0};
    if (xe_solar2lunarExW(Date8(Text(args, 0)).d, out) < 0) return -1;
    result.Set(out);
    return 0;
}

// Answers an array of two elements: the lunar date and 1 or 0 for a leap month.
LONG Xe_ExprObject::_solar2lunarEx(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    WCHAR out[9] = {0};
    int leap = xe_solar2lunarExW(Date8(Text(args, 0)).d, out);
    if (leap < 0) return -1;
    Xe_VariantList items;
    items.Add(Xe_Variant(out));
    items.Add(Xe_Variant((LONG)(leap == 1)));
    result.Set(items);
    return 0;
}

LONG Xe_ExprObject::_lunar2solar(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    WCHAR out[9] = {0};
    // The leap mark is on only for "true" or "1"; a missing one means an ordinary month.
    int leap = Argc(args) >= 2 && IsTrueText(Text(args, 1)) ? 1 : 0;
    if (xe_lunar2solarW(Date8(Text(args, 0)).d, leap, out) < 0) return -1;
    result.Set(out);
    return 0;
}

// Takes and answers the same as _lunar2solar; no array is made here, unlike _solar2lunarEx.
LONG Xe_ExprObject::_lunar2solarEx(const Xe_VariantList* args, Xe_Variant& result) {
    return _lunar2solar(args, result);
}

// ================================================================ objects

LONG Xe_ExprObject::_isValid(const Xe_VariantList* args, Xe_Variant& result) {
    const Xe_Variant& v = Arg(args, 0);
    const Xe_ObjectHolder* h = v.vt == XE_VAR_OBJECT ? v.GetConstObject() : nullptr;
    result.Set((LONG)(h && h->IsValid() ? 1 : 0));
    return 0;
}

namespace {

// Null both for no object and for an object of another class, so callers need one test.
Xe_ExprObject* AsExprObject(Xe_Object* o) { return o ? dynamic_cast<Xe_ExprObject*>(o) : nullptr; }

// A missing object is only logged, and only in system log mode with warnings on. The callers still
// return 0, so the script goes on with an unset result.
void ReportMissingObject(Xe_ExprObject* context, const Xe_WString& name) {
    if (!context->IsSystemLogMode() || XeIsWarningDisabled()) return;
    XE_EXPR_REPORT(context, XE_ERR_SCRIPT_OBJECT, Str(name));
}

} // namespace

// Finds an object by name or dotted path. The parts before the last one move the search to a child
// context or note the owner of a property; the last part is then looked up there and its kind
// decides which call fetches the object. Empty text clears the result without a report.
LONG Xe_ExprObject::_object(const Xe_VariantList* args, Xe_Variant& result) {
    Xe_WString text = Text(args, 0);
    if (!text.GetLength()) {
        result.Clear();
        return 0;
    }
    Xe_ExprObject* current = this;
    Xe_ExprObject* owner = nullptr; // the owner of a property named on the way
    Xe_WString name = text;
    // The first point must have something before it, so a name that starts with a point is looked
    // up whole.
    if (text.Find(u'.') >= 1) {
        Xe_WStrList path;
        path.Parse(Str(text), u".", 0, 2, 0, 0, 1, 0);
        if (path.Count() >= 2) {
            // Stops one short of the end, as the last part names the object wanted and is resolved
            // after the loop.
            for (int i = 0; i + 1 < path.Count(); ++i) {
                const Xe_WString& part = path[i];
                Xe_ExprObjInfo info;
                int kind = Xe_ExprUtil::GetExprVarType(current, part, info);
                // A kind recorded in info is more precise and takes precedence over the returned
                // one; the last part is treated the same way.
                if (info.GetKind()) kind = info.GetKind();
                if (kind == XE_EXPR_KIND_COMPOSIT) {
                    Xe_ExprObject* next = info.GetKind() == XE_EXPR_KIND_COMPOSIT
                                              ? AsExprObject(info.GetObjectW().GetContext())
                                              : nullptr;
                    // The second way to the child, by name, for when info gave no context or one
                    // that is not an Xe_ExprObject.
                    if (!next) next = current->GetChildContext(part);
                    if (!next) {
                        // Reported on the object the script called, not on the context reached so
                        // far, and with only the part that failed.
                        ReportMissingObject(this, part);
                        return 0;
                    }
                    current = next;
                } else if (kind == XE_EXPR_KIND_PROPERTY && part.CompareNoCase(u"this") != 0) {
                    Xe_ExprObject* o = info.GetKind() == XE_EXPR_KIND_PROPERTY
                                           ? AsExprObject(info.GetObjProperty().holder.GetObjectW())
                                           : nullptr;
                    // If the property holds no usable object, the context that has the property is
                    // taken as the owner.
                    owner = o ? o : current;
                }
            }
            name = path[path.Count() - 1];
        }
    }
    Xe_ExprObjInfo info;
    int kind = Xe_ExprUtil::GetExprVarType(current, name, info);
    if (info.GetKind()) kind = info.GetKind();
    switch (kind) {
    case XE_EXPR_KIND_DATASET: {
        // Only a dataset is looked for in the property's owner; components and child contexts come
        // from the context the path reached.
        Xe_ExprDataset* ds = (owner ? owner : current)->GetChildDataset(name);
        if (ds) {
            result.SetObject(ds->GetContainer(), ds, nullptr);
            return 0;
        }
        break;
    }
    case XE_EXPR_KIND_COMPONENT: {
        Xe_Object* c = current->GetComponent(name);
        if (c) {
            result.SetObject(c->GetContainer(), c, nullptr);
            return 0;
        }
        break;
    }
    case XE_EXPR_KIND_COMPOSIT: {
        Xe_ExprObject* c = current->GetChildContext(name);
        if (c) {
            // A child context is stored as its own container, where datasets and components bring
            // theirs.
            result.SetObject(c, c, nullptr);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    // Reached both for a kind not handled above and for a lookup that found nothing.
    ReportMissingObject(this, name);
    return 0;
}

// ================================================================ code pages

namespace {

// A code-page argument: a number, a text of digits, or a charset name; 0 (the
// locale code page) when absent or empty.
unsigned int CodePageOf(const Xe_Variant& v) {
    if (v.vt == XE_VAR_INTEGER || v.vt == XE_VAR_DECIMAL) return (unsigned int)v.ToInteger();
    Xe_WString s = v.ToString();
    if (!s.GetLength()) return 0;
    bool digits = true;
    // One character that is no digit makes the whole text a name: "932" is a number, while "cp932"
    // goes to the charset lookup.
    for (int i = 0; digits && i < s.GetLength(); ++i) digits = Digit(s[i]);
    return digits ? (unsigned int)s.ToInteger() : xe_findcodepageW(Str(s));
}

// The text's bytes in a code page; 1200 gives its UTF-16 little-endian units.
Xe_Buffer BytesOf(const Xe_WString& s, unsigned int codePage) {
    if (codePage == 1200) {
        Xe_Buffer b;
        std::vector<BYTE> bytes;
        bytes.reserve((size_t)s.GetLength() * 2);
        for (int i = 0; i < s.GetLength(); ++i) {
            // Low byte first, so U+AC00 becomes 00 AC, whatever the byte order of the machine.
            bytes.push_back((BYTE)(s[i] & 0xFF));
            bytes.push_back((BYTE)(s[i] >> 8));
        }
        if (!bytes.empty()) b.Set(bytes.data(), (LONG)bytes.size());
        return b;
    }
    Xe_AString a;
    if (s.GetLength()) a.Set(Str(s), s.GetLength(), codePage);
    Xe_Buffer b;
    // The inner cast picks the string's own conversion to const char*; only that pointer may be
    // reinterpreted as bytes.
    if (a.GetLength()) b.Set(reinterpret_cast<const BYTE*>((const char*)a), a.GetLength());
    return b;
}

// The reverse of BytesOf. No bytes or a null pointer give an empty string.
Xe_WString TextOf(const BYTE* bytes, LONG n, unsigned int codePage) {
    Xe_WString s;
    if (n <= 0 || !bytes) return s;
    if (codePage == 1200) {
        std::u16string units;
        // Units are put together by shifts, so the buffer needs no alignment. A last odd byte is
        // dropped: 5 bytes give 2 characters.
        for (LONG i = 0; i + 1 < n; i += 2) units.push_back((WCHAR)(bytes[i] | (bytes[i + 1] << 8)));
        Xe_Variant v;
        v.SetStr(units.data(), (int)units.size());
        return v.ToString();
    }
    s.Set(reinterpret_cast<const char*>(bytes), (int)n, codePage);
    return s;
}

} // namespace

// A string passes through and only a binary value is decoded, with the locale code page if none is
// given. Other types give an empty string.
LONG Xe_ExprObject::_binToText(const Xe_VariantList* args, Xe_Variant& result) {
    if (!Argc(args)) return 0;
    const Xe_Variant& v = Arg(args, 0);
    if (v.vt == XE_VAR_STRING) {
        result.Set(v.ToString());
    } else if (v.vt == XE_VAR_BLOB) {
        const Xe_Buffer* b = v.GetConstBinary();
        result.Set(TextOf(b->GetPtr(0), b->GetLength(), CodePageOf(Arg(args, 1))));
    } else {
        result.Set(Xe_WString());
    }
    return 0;
}

// A binary value is returned as it is, even when a code page is given. Any other type is first
// turned into text and then encoded.
LONG Xe_ExprObject::_TextToBin(const Xe_VariantList* args, Xe_Variant& result) {
    int n = Argc(args);
    if (!n) return 0;
    const Xe_Variant& v = Arg(args, 0);
    if (v.vt == XE_VAR_BLOB) {
        result.Set(v);
        return 0;
    }
    result.SetBinary(BytesOf(v.ToString(), n >= 2 ? CodePageOf(Arg(args, 1)) : 0));
    return 0;
}

// Counts the bytes the text takes in the code page, so "abc" in 1200 gives 6. A value that is no
// string goes to _length, which answers bytes for a binary value and elements for an array.
LONG Xe_ExprObject::_lengthb(const Xe_VariantList* args, Xe_Variant& result) {
    const Xe_Variant& v = Arg(args, 0);
    if (v.vt != XE_VAR_STRING) return _length(args, result);
    unsigned int cp = CodePageOf(Arg(args, 1));
    Xe_WString s = v.ToString();
    result.Set((LONG)BytesOf(s, cp).GetLength());
    return 0;
}

// Start and size count bytes of the encoded text, and the piece is decoded again with the same
// code page, given as a fourth argument. Midb("abcd", 2, 4, 1200) takes bytes 2 to 5 and gives
// "bc". A cut can fall inside a character of several bytes.
LONG Xe_ExprObject::_midb(const Xe_VariantList* args, Xe_Variant& result) {
    int argc = Argc(args);
    if (!argc) return 0;
    unsigned int cp = CodePageOf(Arg(args, 3));
    Xe_Buffer bytes = BytesOf(Text(args, 0), cp);
    LONG len = bytes.GetLength();
    LONG i = Arg(args, 1).ToInteger();
    if (i < 0) i = 0;
    if (i >= len) {
        result.Set(Xe_WString());
        return 0;
    }
    LONG n = argc >= 3 ? Arg(args, 2).ToInteger() : len;
    // A size of -1 asks for the rest, so it is tested before other negative sizes are raised to 0.
    if (n == -1 || n > len - i) n = len - i;
    if (n < 0) n = 0;
    result.Set(TextOf(bytes.GetPtr(i), n, cp));
    return 0;
}

// ================================================================ width

namespace {

// Shared body of the two width functions. A value that is no string, an empty text and a failed
// mapping all return 0 with the result unset.
LONG MapWidth(const Xe_VariantList* args, Xe_Variant& result, DWORD flag) {
    const Xe_Variant& v = Arg(args, 0);
    if (v.vt != XE_VAR_STRING) return 0;
    Xe_WString s = v.ToString();
    if (!s.GetLength()) return 0;
    LCID lcid = XeGetLocaleCP() == 932 ? 0x0011 : LOCALE_USER_DEFAULT;
    // The room is asked for first: going half, a voiced letter becomes two.
    int need = LCMapStringW(lcid, flag, Str(s), s.GetLength(), nullptr, 0);
    if (need <= 0) return 0;
    std::vector<WCHAR> out((size_t)need + 1, 0);
    int made = LCMapStringW(lcid, flag, Str(s), s.GetLength(), out.data(), need);
    if (made <= 0) return 0;
    // The length is passed on because LCMapStringW, given an explicit source length, writes no
    // terminator.
    result.SetStr(out.data(), made);
    return 0;
}

} // namespace

LONG Xe_ExprObject::_Half2Full(const Xe_VariantList* a, Xe_Variant& r) { return MapWidth(a, r, LCMAP_FULLWIDTH); }
LONG Xe_ExprObject::_Full2Half(const Xe_VariantList* a, Xe_Variant& r) { return MapWidth(a, r, LCMAP_HALFWIDTH); }

// ================================================================ splitting

namespace {

// "0", "f" or "F" at the start turns a flag off.
bool FlagOn(const Xe_VariantList* args, int i) {
    if (Argc(args) <= i) return true;
    Xe_WString s = Text(args, i);
    return !(s.GetLength() && (s[0] == '0' || s[0] == 'f' || s[0] == 'F'));
}

Xe_Variant ArrayOf(const Xe_WStrList& items) {
    Xe_VariantList list;
    for (int i = 0; i < items.Count(); ++i) list.Add(Xe_Variant(items[i]));
    return Xe_Variant(list);
}

} // namespace

// An empty delimiter in the whole-delimiter form cuts nothing: the text is the
// one item.
LONG Xe_ExprObject::_split(const Xe_VariantList* args, Xe_Variant& result) {
    int n = Argc(args);
    if (!n) return 0;
    Xe_WString text = Text(args, 0);
    Xe_WStrList items;
    if (n == 1) {
        items.Add(text);
        result.Set(ArrayOf(items));
        return 0;
    }
    Xe_WString delim = Text(args, 1);
    const Xe_Variant& mode = Arg(args, 2);
    Xe_WString modeText = mode.ToString();
    // An empty mode text also chooses the whole-delimiter form, while a text such as "1" is
    // treated like the number.
    if (n >= 3 && mode.vt == XE_VAR_STRING && !(modeText.GetLength() && Digit(modeText[0]))) {
        int start = 0;
        if (delim.GetLength()) {
            // Split("1AND2and3", "and", "x") finds delimiters at 1 and 5, so start moves from 0 to
            // 4 to 8 and the items are "1", "2" and "3".
            for (int at; (at = text.Findi(Str(delim), start)) >= 0; start = at + delim.GetLength())
                items.Add(text.Mid(start, at - start));
        }
        // Whatever follows the last delimiter is always added, so a text without a delimiter comes
        // back as one item.
        items.Add(text.Mid(start));
        result.Set(ArrayOf(items));
        return 0;
    }
    LONG multi = n >= 3 ? mode.ToInteger() : 0;
    // In mode 1 only the first character of the delimiter is used.
    if (multi == 1 && delim.GetLength() > 1) delim = delim.Left(1);
    // Stays zero unless a sixth argument has text; only the first byte of that text is taken.
    char escape = 0;
    if (n >= 6) {
        Xe_AString e = Arg(args, 5).ToAString(0);
        if (e.GetLength()) escape = ((const char*)e)[0];
    }
    items.Parse(Str(text), Str(delim), escape, multi == 0 ? 1 : 2, FlagOn(args, 3) ? 1 : 0,
                FlagOn(args, 4) ? 1 : 0, 1, 0);
    result.Set(ArrayOf(items));
    return 0;
}

// Answers an array of arrays: Split2("a,b;c", ";", ",") gives one row with "a" and "b" and one
// with "c". Only the first character of each delimiter counts. With fewer than three arguments the
// result is a flat array with the text in it.
LONG Xe_ExprObject::_split2(const Xe_VariantList* args, Xe_Variant& result) {
    int n = Argc(args);
    if (!n) return 0;
    Xe_WString text = Text(args, 0);
    if (n < 3) {
        Xe_WStrList one;
        one.Add(text);
        result.Set(ArrayOf(one));
        return 0;
    }
    Xe_WString d1 = Text(args, 1).Left(1), d2 = Text(args, 2).Left(1);
    Xe_WStrList rows;
    // The flags that _split fills from its quote arguments are 0 for the rows and 1 for the
    // columns, which leaves quotes to the second pass.
    rows.Parse(Str(text), Str(d1), 0, 0, 0, 0, 1, 0);
    Xe_VariantList table;
    for (int r = 0; r < rows.Count(); ++r) {
        Xe_WStrList cols;
        // An empty row is not parsed but still adds an empty array, so later rows keep their
        // numbers.
        if (rows[r].GetLength()) cols.Parse(Str(rows[r]), Str(d2), 0, 0, 1, 1, 1, 0);
        table.Add(ArrayOf(cols));
    }
    result.Set(table);
    return 0;
}

// ================================================================ date-times and clocks

LONG Xe_ExprObject::_datetime(const Xe_VariantList* args, Xe_Variant& result) {
    int n = Argc(args);
    Xe_DateTime d;
    if (n == 1) {
        const Xe_Variant& v = Arg(args, 0);
        if (v.vt == XE_VAR_INTEGER || v.vt == XE_VAR_DECIMAL || v.vt == XE_VAR_CURRENCY)
            d = Xe_DateTime(v.ToDouble());
        else
            d.SetDateTime(Str(v.ToString()));
    } else if (n >= 3) {
        int part[6];
        // All six parts are read whatever the count, since missing time parts read as the empty
        // variant.
        for (int i = 0; i < 6; ++i) part[i] = (int)Arg(args, i).ToInteger();
        d.SetDateTime(part[0], part[1], part[2], part[3], part[4], part[5]);
    }
    result.Set(d);
    return 0;
}

// Local time, not UTC, in the eight-digit form that Date8 cuts out of longer texts.
LONG Xe_ExprObject::_today(const Xe_VariantList*, Xe_Variant& result) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    Xe_WString s;
    s.Format(u"%04d%02d%02d", st.wYear, st.wMonth, st.wDay);
    result.Set(s);
    return 0;
}

// Fourteen digits of local time. The date comes first, so the text can go straight into _addDate
// and the other date functions.
LONG Xe_ExprObject::_getDate(const Xe_VariantList*, Xe_Variant& result) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    Xe_WString s;
    s.Format(u"%04d%02d%02d%02d%02d%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
             st.wSecond);
    result.Set(s);
    return 0;
}

LONG Xe_ExprObject::_time(const Xe_VariantList*, Xe_Variant& result) {
    int64_t ms = xeport::ClockUnixMs();
    // Rounds down for times before 1970 too, where a plain division would round toward zero: -1 ms
    // gives -1 and -1001 ms gives -2.
    int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    // Keeps the low 32 bits, so the count turns negative after 2147483647.
    result.Set((LONG)(int32_t)(uint32_t)(uint64_t)seconds);
    return 0;
}

// A double, because milliseconds since 1970 do not fit a 32-bit integer while a double holds them
// exactly.
LONG Xe_ExprObject::_timem(const Xe_VariantList*, Xe_Variant& result) {
    result.Set((double)xeport::ClockUnixMs());
    return 0;
}

// ================================================================ locale number format

namespace {

// Reads one locale setting and gives an empty string on failure. A limit above 0 cuts the text to
// that many characters; 0 means no cut.
Xe_WString LocaleText(LCID lcid, LCTYPE type, int limit) {
    WCHAR buffer[64] = {0};
    if (GetLocaleInfoW(lcid, type, buffer, 64) <= 0) buffer[0] = 0;
    if (limit > 0 && limit < 64) buffer[limit] = 0;
    return Xe_WString(buffer);
}

} // namespace

// Takes the separators, digits and grouping from the locale and lets GetNumberFormatW do the
// formatting. A third argument replaces the thousands separator and a fourth the decimal sign,
// unless they are empty.
LONG Xe_ExprObject::_NumFormatLoc(const Xe_VariantList* args, Xe_Variant& result) {
    int n = Argc(args);
    if (n < 2) return 0;
    const Xe_Variant& where = Arg(args, 1);
    LCID lcid = where.vt == XE_VAR_INTEGER || where.vt == XE_VAR_DECIMAL
                    ? (LCID)where.ToInteger()
                    : (LCID)XeLangToLCID(Str(where.ToString()));
    Xe_WString grouping = LocaleText(lcid, LOCALE_SGROUPING, 0);
    UINT group = 0;
    // Turns the locale's list into the single number NUMBERFMTW wants: "3;0" becomes 3 and "3;2;0"
    // becomes 32.
    for (int i = 0; i < grouping.GetLength(); ++i)
        if (grouping[i] >= '1' && grouping[i] <= '9') group = group * 10 + (grouping[i] - '0');
    // A list that does not end in 0 means the last group does not repeat, which the structure
    // marks with a trailing zero, so "3" becomes 30.
    if (grouping.GetLength() && grouping[grouping.GetLength() - 1] != '0') group *= 10;
    Xe_WString decimal = LocaleText(lcid, LOCALE_SDECIMAL, 9);
    Xe_WString thousand = LocaleText(lcid, LOCALE_STHOUSAND, 9);
    if (n >= 3 && Text(args, 2).GetLength()) thousand = Text(args, 2);
    if (n >= 4 && Text(args, 3).GetLength()) decimal = Text(args, 3);
    // The structure wants writable pointers, so these copies supply them. They must live until the
    // second GetNumberFormatW call.
    std::u16string dec(Str(decimal)), thou(Str(thousand));
    NUMBERFMTW f;
    f.NumDigits = (UINT)LocaleText(lcid, LOCALE_IDIGITS, 0).ToInteger();
    f.LeadingZero = (UINT)LocaleText(lcid, LOCALE_ILZERO, 0).ToInteger();
    f.Grouping = group;
    f.lpDecimalSep = dec.data();
    f.lpThousandSep = thou.data();
    f.NegativeOrder = (UINT)LocaleText(lcid, LOCALE_INEGNUMBER, 0).ToInteger();
    Xe_WString value = Text(args, 0);
    // The first call only asks for the size, terminator included. A text that is not a plain
    // number makes it fail, and the answer is then an empty string.
    int need = GetNumberFormatW(lcid, 0, Str(value), &f, nullptr, 0);
    // Holds at least one unit, so the terminator can be written even when the size call failed.
    std::vector<WCHAR> out(need > 0 ? (size_t)need : 1, 0);
    if (need <= 0 || GetNumberFormatW(lcid, 0, Str(value), &f, out.data(), need) <= 0) out[0] = 0;
    result.Set(out.data());
    return 0;
}

// ================================================================ the table

// Sorted by the lookup's order (code units without regard to case), so it needs
// no sorting at run time.
extern const _EXPR_INTFUNC_INFO g_xeExprBuiltins[] = {
    {u"abs", &Xe_ExprObject::_abs, 1, 1, u"Abs(dValue)"},
    {u"acos", &Xe_ExprObject::_acos, 1, 1, u"Acos(dValue)"},
    {u"addDate", &Xe_ExprObject::_addDate, 1, 1, u"AddDate(date[,nOffSet])"},
    {u"addMonth", &Xe_ExprObject::_addMonth, 1, 1, u"AddMonth(date[,nOffSet])"},
    {u"array", &Xe_ExprObject::_array, 0, 1, u"Array([nCount])"},
    {u"asc", &Xe_ExprObject::_asc, 1, 1, u"Asc(strString)"},
    {u"asin", &Xe_ExprObject::_asin, 1, 1, u"Asin(dValue)"},
    {u"atan", &Xe_ExprObject::_atan, 1, 1, u"Atan(dValue)"},
    {u"atan2", &Xe_ExprObject::_atan2, 2, 1, u"Atan2(dYValue,dXValue)"},
    {u"binToText", &Xe_ExprObject::_binToText, 1, 1, u"BinToText(varBuffer[,nCodePage])"},
    {u"bound", &Xe_ExprObject::_length, 1, 1, u"Bound(varValue)"},
    {u"ceil", &Xe_ExprObject::_ceil, 1, 1, u"Ceil(dValue)"},
    {u"charat", &Xe_ExprObject::_CharAt, 2, 1, u"CharAt(strString,nIndex)"},
    {u"chr", &Xe_ExprObject::_chr, 1, 1, u"Chr(nCharCode)"},
    {u"cos", &Xe_ExprObject::_cos, 1, 1, u"Cos(dRadian)"},
    {u"currency", &Xe_ExprObject::_currency, 1, 1, u"Currency([varValue])"},
    {u"datetime", &Xe_ExprObject::_datetime, 1, 1, u"DateTime(strDate)\nDateTime(dDate)\nDateTime(nYear,nMonth,nDay[,nHour,nMinute,nSecond])"},
    {u"decode", &Xe_ExprObject::_decode, 2, 1, u"Decode(varValue[,varCase,varRetValue[...][,varDefault]])"},
    {u"dumpdatastatus", &Xe_ExprObject::_DumpDataStatus, 0, 0, u"DumpDataStatus()"},
    {u"eval", &Xe_ExprObject::_eval, 1, 1, u"Eval(strExpr)"},
    {u"exp", &Xe_ExprObject::_exp, 1, 1, u"Exp(dValue)"},
    {u"ExponentFormat", &Xe_ExprObject::_ExponentFormat, 1, 1, u"ExponentFormat(dNumber)\nExponentFormat(dNumber[,nDetail])"},
    {u"floor", &Xe_ExprObject::_floor, 1, 1, u"Floor(dValue)"},
    {u"full2half", &Xe_ExprObject::_Full2Half, 1, 1, u"Full2Half(strString)"},
    {u"getDate", &Xe_ExprObject::_getDate, 0, 1, u"GetDate()"},
    {u"getDay", &Xe_ExprObject::_getDay, 1, 1, u"GetDay(strDate)"},
    {u"greatest", &Xe_ExprObject::_greatest, 1, 1, u"Greatest(varValue[...])"},
    {u"Half2Full", &Xe_ExprObject::_Half2Full, 1, 1, u"Half2Full(strString)"},
    {u"iif", &Xe_ExprObject::_iif, 2, 1, u"iif(varValue,varTrue[,varFalse])"},
    {u"indexOf", &Xe_ExprObject::_pos, 1, 1, u"IndexOf(strString,strPattern[,nOffset])"},
    {u"isalnum", &Xe_ExprObject::_IsAlnum, 1, 1, u"IsAlnum(nChar)\nIsAlnum(strText)"},
    {u"isalpha", &Xe_ExprObject::_IsAlpha, 1, 1, u"IsAlpha(nChar)\nIsAlpha(strText)"},
    {u"isdigit", &Xe_ExprObject::_IsDigit, 1, 1, u"IsDigit(nChar)\nIsDigit(strText)"},
    {u"isinf", &Xe_ExprObject::_IsINF, 1, 1, u"IsINF(dDecimal)"},
    {u"islower", &Xe_ExprObject::_IsLower, 1, 1, u"IsLower(nChar)\nIsLower(strText)"},
    {u"isspace", &Xe_ExprObject::_IsSpace, 1, 1, u"IsSpace(nChar)\nIsSpace(strText)"},
    {u"isupper", &Xe_ExprObject::_IsUpper, 1, 1, u"IsUpper(nChar)\nIsUpper(strText)"},
    {u"isValid", &Xe_ExprObject::_isValid, 1, 1, u"IsValid(objObject)"},
    {u"isValidObject", &Xe_ExprObject::_isValid, 1, 1, u"IsValidObject(objObject)"},
    {u"least", &Xe_ExprObject::_least, 1, 1, u"Least(varValue[...])"},
    {u"left", &Xe_ExprObject::_left, 1, 1, u"Left(strString[,nSize])"},
    {u"length", &Xe_ExprObject::_length, 1, 1, u"Length(varValue)"},
    {u"lengthb", &Xe_ExprObject::_lengthb, 1, 1, u"Lengthb(varValue[,nCodePage])"},
    {u"log", &Xe_ExprObject::_log, 1, 1, u"Log(dValue)"},
    {u"lpad", &Xe_ExprObject::_lpad, 3, 1, u"LPad(strString,strPadChar,nCount)"},
    {u"ltrim", &Xe_ExprObject::_ltrim, 1, 1, u"LTrim(strString)"},
    {u"lunar2solar", &Xe_ExprObject::_lunar2solar, 2, 1, u"Lunar2Solar(strDate[, bLeap])"},
    {u"lunar2solarEx", &Xe_ExprObject::_lunar2solarEx, 2, 1, u"Lunar2SolarEx(strDate[, bLeap])"},
    {u"mid", &Xe_ExprObject::_mid, 1, 1, u"Mid(strString,nIndex[,nSize])"},
    {u"midb", &Xe_ExprObject::_midb, 1, 1, u"Midb(strString,nIndex[,nSize])"},
    {u"NToken", &Xe_ExprObject::_NToken, 3, 1, u"NToken(strString,strDelimiter,nIndex)"},
    {u"NumFormat", &Xe_ExprObject::_NumFormat, 1, 1, u"NumFormat(dNumber[,nDetail])"},
    {u"NumFormatLoc", &Xe_ExprObject::_NumFormatLoc, 2, 1, u"NumFormatLoc(dNumber,nLocation)\nNumFormatLoc(dNumber,strLocation)"},
    {u"object", &Xe_ExprObject::_object, 1, 1, u"Object(strObjectID)"},
    {u"parseCurrency", &Xe_ExprObject::_toCurrency, 1, 1, u"ParseCurrency(varValue)"},
    {u"parseDateTime", &Xe_ExprObject::_toDate, 1, 1, u"ParseDate(varValue)"},
    {u"parseFloat", &Xe_ExprObject::_toNumber, 1, 1, u"ParseFloat(varValue)"},
    {u"parseInt", &Xe_ExprObject::_toInteger, 1, 1, u"ParseInt(varValue)"},
    {u"pos", &Xe_ExprObject::_pos, 1, 1, u"Pos(strString,strPattern[,nOffset])"},
    {u"pow", &Xe_ExprObject::_pow, 2, 1, u"Pow(dBase,dExponet)"},
    {u"quote", &Xe_ExprObject::_Quote, 1, 1, u"Quote(strString)"},
    {u"random", &Xe_ExprObject::_random, 0, 1, u"Random([nStart[,nEnd]])"},
    {u"replace", &Xe_ExprObject::_replace, 1, 1, u"Replace(strString,strOld[,strNew])"},
    {u"right", &Xe_ExprObject::_right, 1, 1, u"Right(strString[,nSize])"},
    {u"round", &Xe_ExprObject::_round, 1, 1, u"Round(dValue[,nDetail])"},
    {u"rpad", &Xe_ExprObject::_rpad, 3, 1, u"RPad(strString,strPadChar,nCount)"},
    {u"rtrim", &Xe_ExprObject::_rtrim, 1, 1, u"RTrim(strString)"},
    {u"sin", &Xe_ExprObject::_sin, 1, 1, u"Sin(dRadian)"},
    {u"solar2lunar", &Xe_ExprObject::_solar2lunar, 1, 1, u"Solar2Lunar(strDate)"},
    {u"solar2lunarEx", &Xe_ExprObject::_solar2lunarEx, 1, 1, u"Solar2LunarEx(strDate)"},
    {u"space", &Xe_ExprObject::_space, 1, 1, u"Space(nSize)"},
    {u"split", &Xe_ExprObject::_split, 2, 1, u"Split(strString,strDelimiter[,bNotMultiDim[,bCheckQuote[,bDelQuote[,strEscape]]]])"},
    {u"split2", &Xe_ExprObject::_split2, 3, 1, u"Split2(strString,strDelimiter1,strDelimiter2)"},
    {u"sqrt", &Xe_ExprObject::_sqrt, 1, 1, u"Sqrt(dValue)"},
    {u"stripNum", &Xe_ExprObject::_stripNum, 1, 1, u"StripNum(varValue)"},
    {u"substr", &Xe_ExprObject::_mid, 1, 1, u"SubStr(strString,nIndex[,nSize])"},
    {u"tan", &Xe_ExprObject::_tan, 1, 1, u"Tan(dRadian)"},
    {u"textToBin", &Xe_ExprObject::_TextToBin, 1, 1, u"TextToBin(varStr[,nCodePage])"},
    {u"time", &Xe_ExprObject::_time, 0, 1, u"Time()"},
    {u"timem", &Xe_ExprObject::_timem, 0, 1, u"Timem()"},
    {u"today", &Xe_ExprObject::_today, 0, 1, u"Today()"},
    {u"toFloat", &Xe_ExprObject::_toNumber, 1, 1, u"ToFloat(varValue)"},
    {u"toInteger", &Xe_ExprObject::_toInteger, 1, 1, u"ToInteger(varValue)"},
    {u"toLower", &Xe_ExprObject::_toLower, 1, 1, u"ToLower(strString)"},
    {u"toLowerCase", &Xe_ExprObject::_toLower, 1, 1, u"ToLowerCase(strString)"},
    {u"toNumber", &Xe_ExprObject::_toNumber, 1, 1, u"ToNumber(varValue)"},
    {u"toString", &Xe_ExprObject::_toString, 1, 1, u"ToString(varValue[,strOption])"},
    {u"toUpper", &Xe_ExprObject::_toUpper, 1, 1, u"ToUpper(strString)"},
    {u"toUpperCase", &Xe_ExprObject::_toUpper, 1, 1, u"ToUpperCase(strString)"},
    {u"trim", &Xe_ExprObject::_trim, 1, 1, u"Trim(strString)"},
    {u"truncate", &Xe_ExprObject::_truncate, 1, 1, u"Truncate(dValue[,nDetail])"},
    {u"type", &Xe_ExprObject::_type, 1, 1, u"Type(varObject)"},
    {u"unquote", &Xe_ExprObject::_UnQuote, 1, 1, u"UnQuote(strString)"},
    {u"urlDecode", &Xe_ExprObject::_urlDecode, 1, 1, u"UrlDecode(strString)"},
    {u"urlEncode", &Xe_ExprObject::_urlEncode, 1, 1, u"UrlEncode(strString)"},
    {u"WorkDate", &Xe_ExprObject::_WorkDate, 1, 1, u"WorkDate(strDate)"},
};
// Worked out from the array, so a new row is counted by itself, but it must still be put in its
// sorted place. Without extern, a const at this level would be visible in this file alone.
extern const int g_xeExprBuiltinCount = (int)(sizeof(g_xeExprBuiltins) / sizeof(g_xeExprBuiltins[0]));
