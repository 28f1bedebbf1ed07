/*
 * Checks how the variant type turns into texts and numbers, changes its type, compares and
 * accumulates with +=. Most tests put values in a table, run one operation over every row in a
 * loop, and then handle apart the cases that cannot stand in a table, chiefly references and
 * objects. Those two kinds point at something outside the variant, so their targets are locals or
 * fixture members that must outlive it. The helpers at the top turn library strings into standard
 * ones, which gives readable failures and one form for null and empty text.
 */
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "XeClassLib/Xe_Currency.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeClassLib/Xe_Variant.h"
#include "test_object_double.h"

namespace {

// Building a std::u16string from a null pointer is undefined, so null is mapped to empty first. A
// test that goes through this helper therefore cannot tell a null string from an empty one.
std::u16string Str(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? std::u16string(p) : std::u16string();
}

std::u16string Text(const Xe_Variant& v) {
    return Str(v.ToString());
}

std::string AStr(const Xe_AString& s) {
    const char* p = s;
    return p ? std::string(p) : std::string();
}

// The length is given apart from the bytes, so the content may hold zeros and n = 0 makes an empty
// BLOB.
Xe_Variant Bytes(const char* bytes, int n) {
    Xe_Variant v;
    v.SetBinary(reinterpret_cast<const unsigned char*>(bytes), n);
    return v;
}

Xe_Variant Date(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return Xe_Variant(Xe_DateTime(y, m, d, hh, mm, ss));
}

// A reference to target. Copying a reference copies its target's value, so tables
// of values hold no references: the tests use these in place.
struct RefTo {
    // Holds the address of the target, not its value. The target must be a named variant that
    // outlives this object; a temporary would be gone by the next statement.
    Xe_Variant v;
    explicit RefTo(const Xe_Variant& target) { v.SetReference(&target); }
};

// An object variant held for a test; the object lives as long as the fixture.
struct ObjectValue {
    // Both objects are declared before v on purpose: members are destroyed in reverse order, so v
    // goes first, while what it points to still exists.
    TestObject context{u"form"};
    TestObject object{u"edit"};
    Xe_Variant v;
    ObjectValue() { v.SetObject(&context, nullptr, &object); }
};

} // namespace

TEST(VariantConv, Texts) {
    // A null item adds no characters but keeps its place, so 1, "a" and null give "[1,a,]" with a
    // trailing comma.
    Xe_VariantList items;
    items.Add(Xe_Variant((LONG)1));
    items.Add(Xe_Variant(u"a"));
    items.Add(Xe_Variant());
    Xe_VariantList withSlot;
    withSlot.Add(Xe_Variant(u"x"));
    withSlot.Set(2, Xe_Variant(u"z"), 1); // slot 1 stays empty
    const Xe_Variant target(u"aimed");
    struct Case {
        Xe_Variant value;
        const char16_t* text;
    } cases[] = {
        {Xe_Variant(), u""},
        {Xe_Variant((LONG)-5), u"-5"},
        {Xe_Variant(2.50), u"2.5"},
        {Xe_Variant(1e-11), u"0"},
        {Xe_Variant(Xe_Currency(1.5)), u"1.5"},
        {Xe_Variant(Xe_Currency(-2, 5000)), u"-1.5"},
        {Date(2024, 1, 15), u"20240115"},
        {Date(2024, 1, 15, 10, 30, 0), u"20240115103000"},
        {Xe_Variant(u"as is"), u"as is"},
        {Bytes("ab", 2), u"[binary]"},
        {Xe_Variant(items), u"[1,a,]"},
        {Xe_Variant(withSlot), u"[x,,z]"},
        {Xe_Variant(Xe_VariantList()), u"[]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(c.value), c.text) << c.value.vt;
        // The expected narrow text comes from the library's own conversion of the wide one, so
        // this checks that both forms agree, not the narrow bytes themselves.
        EXPECT_EQ(AStr(c.value.ToAString(0)), AStr(Xe_AString(c.text)));
    }

    EXPECT_EQ(Text(RefTo(target).v), u"aimed");
    EXPECT_EQ(AStr(RefTo(target).v.ToAString(0)), "aimed");

    // A reference without a target leaves the output as it was.
    Xe_Variant noTarget;
    // Writing the type code directly makes a reference for which no target was ever set, a state
    // that SetReference with a real address would not give.
    noTarget.vt = XE_VAR_REFERENCE;
    Xe_WString out(u"kept");
    noTarget.ToString(out);
    EXPECT_EQ(Str(out), u"kept");
    // The returning form has no earlier content to keep, so the same variant gives an empty text
    // here.
    EXPECT_EQ(Text(noTarget), u"");

    // Ten decimals for numbers in exponent form; array items stay plain.
    EXPECT_EQ(Str(Xe_Variant(2.5).ToNumberExp()), u"2.5000000000");
    Xe_VariantList decimals;
    decimals.Add(Xe_Variant(2.5));
    EXPECT_EQ(Str(Xe_Variant(decimals).ToNumberExp()), u"[2.5]");
    EXPECT_EQ(Str(Xe_Variant((LONG)3).ToNumberExp()), u"3");
}

TEST(VariantConv, ObjectTexts) {
    {
        ObjectValue o;
        o.object.ownText = u"own";
        EXPECT_EQ(Text(o.v), u"own");
    }
    {
        // With a default property set, every conversion goes through the value fetched from it: 12
        // becomes the text "12", the day number 12.0 and the amount 120000.
        ObjectValue o;
        o.object.defaultProp = u"Value";
        o.object.value = (LONG)12;
        EXPECT_EQ(Text(o.v), u"12");
        EXPECT_EQ(o.v.ToInteger(), 12);
        EXPECT_EQ(o.v.ToDouble(), 12.0);
        EXPECT_EQ(o.v.ToCurrency().GetAmount(), 120000);
        EXPECT_EQ(o.v.ToDateTime().ToDouble(), 12.0);
        // Once the fetch fails, the text falls back to the object's name in brackets, while the
        // numeric conversions fall back to 0.
        o.object.propertyResult = -1; // fetching fails
        EXPECT_EQ(Text(o.v), u"[object:edit]");
        EXPECT_EQ(o.v.ToInteger(), 0);
        EXPECT_EQ(o.v.ToDouble(), 0.0);
    }
    {
        TestObject context(u"form");
        TestObject nameless(u"");
        Xe_Variant v;
        v.SetObject(&context, nullptr, &nameless);
        EXPECT_EQ(Text(v), u"[object:Unknown]");
    }
    // Three null pointers still make a variant of the object type, but its text is empty and not
    // the "[object:...]" form.
    Xe_Variant none;
    none.SetObject(nullptr, nullptr, nullptr);
    EXPECT_EQ(none.vt, XE_VAR_OBJECT);
    EXPECT_EQ(Text(none), u"");
}

// An item that refers to its own array must not recurse without end.
TEST(VariantConv, SelfContainingArrayHasAText) {
    // The braces matter: with Xe_VariantList() in their place this line would declare a function.
    Xe_Variant array(Xe_VariantList{});
    // The list is empty, so item 0 has to be created by this call. The reference is set on the
    // stored item itself, because adding a copy of a reference would store the array's value and
    // close no cycle.
    array.GetArray()->GetSafeItem(0, 1)->SetReference(&array);
    const Xe_WString text = array.ToString();
    // Only the opening bracket and a non-empty result are required, which leaves open where the
    // nesting is cut off.
    EXPECT_GT(text.GetLength(), 0);
    EXPECT_EQ(text.GetAt(0), u'[');
}

// An object whose default property gives the object again has no number: every
// conversion ends instead of recursing without end.
TEST(VariantConv, ObjectThatIsItsOwnDefaultValueEnds) {
    ObjectValue o;
    o.object.defaultProp = u"Value";
    // Closes the cycle: fetching the default value of the object now gives a variant that holds
    // the same object.
    o.object.value = o.v;
    EXPECT_EQ(o.v.ToInteger(), 0);
    EXPECT_EQ(o.v.ToDouble(), 0.0);
    EXPECT_EQ(o.v.ToCurrency().GetAmount(), 0);
    EXPECT_EQ(o.v.ToDateTime().ToDouble(), 0.0);
    EXPECT_EQ(Text(o.v), u"");
    // An operand without a number adds 0, so the sum stays 1.
    Xe_Variant sum((LONG)1);
    sum += o.v;
    EXPECT_EQ(sum.ToInteger(), 1);
    o.object.value.Clear(); // the object's hold on itself goes before the object
}

TEST(VariantConv, Numbers) {
    const Xe_Variant five((LONG)5);
    // The two results are listed apart because they can disagree. "TRUE" is 1 as an integer but 0
    // as a double. ToInteger cuts towards zero (-2.7 gives -2), yet takes 2.9999999999999996 as 3,
    // and limits 1e12 to INT32_MAX. A BLOB gives 0 both ways, even when its bytes are digits.
    struct Case {
        Xe_Variant value;
        LONG integer;
        double number;
    } cases[] = {
        {Xe_Variant(u"TRUE"), 1, 0},
        {Xe_Variant(u"False"), 0, 0},
        {Xe_Variant(u"12abc"), 12, 12},
        {Xe_Variant(u""), 0, 0},
        {Xe_Variant(u"2.5"), 2, 2.5},
        {Xe_Variant(-2.7), -2, -2.7},
        {Xe_Variant(2.9999999999999996), 3, 2.9999999999999996},
        {Xe_Variant(-0.5), 0, -0.5},
        {Xe_Variant(1e12), INT32_MAX, 1e12},
        {Xe_Variant(Xe_Currency(-2.75)), -2, -2.75},
        {Date(2000, 1, 1, 12, 0, 0), 730485, 730485.5},
        {Bytes("12", 2), 0, 0},
        {Xe_Variant(), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.ToInteger(), c.integer) << Str(c.value.ToString()).size();
        EXPECT_DOUBLE_EQ(c.value.ToDouble(), c.number);
    }

    const RefTo ref(five);
    EXPECT_EQ(ref.v.vt, XE_VAR_REFERENCE);
    EXPECT_EQ(ref.v.ToInteger(), 5);
    EXPECT_EQ(ref.v.ToDouble(), 5.0);
    EXPECT_EQ(ref.v.ToCurrency().GetAmount(), 50000);
    EXPECT_EQ(ref.v.ToDateTime().ToDouble(), 5.0);

    // Amounts count ten-thousandths. 1.23456 is 12345.6 of them and rounds to 12346; 1 January of
    // year 1 is day 366 and gives 3660000.
    EXPECT_EQ(Xe_Variant((LONG)3).ToCurrency().GetAmount(), 30000);
    EXPECT_EQ(Xe_Variant(1.23456).ToCurrency().GetAmount(), 12346);
    EXPECT_EQ(Xe_Variant(u"12.5").ToCurrency().GetAmount(), 125000);
    EXPECT_EQ(Date(1, 1, 1).ToCurrency().GetAmount(), 3660000);
    EXPECT_EQ(Xe_Variant().ToCurrency().GetAmount(), 0);

    // A text is read as "yyyyMMddHHmmss" with every absent part 0.
    EXPECT_EQ(Xe_Variant(u"2024").ToDateTime().ToDouble(), 0.0);
    EXPECT_EQ(Xe_Variant(u"20240115").ToDateTime().ToDouble(),
              (double)Xe_DateTime::DayNumber(2024, 1, 15));
    EXPECT_EQ(Xe_Variant((LONG)366).ToDateTime().GetYear(), 1);
    EXPECT_EQ(Xe_Variant(Xe_Currency(1.5)).ToDateTime().ToDouble(), 1.5);
}

TEST(VariantConv, ChangeTypeTable) {
    // ChangeType does not always agree with the To... conversions. 2.9999999999999996 becomes 2
    // here but 3 in ToInteger. The text "2024" becomes 1 January 2024, absent month and day
    // counting as 1, whereas ToDateTime gives 0.0 for it.
    struct Case {
        Xe_Variant from;
        unsigned short type;
        // Differs from the requested type for an empty text asked to become INTEGER or DATE: the
        // variant ends up null, and the call still returns 0.
        unsigned short resultType;
        const char16_t* text;
    } cases[] = {
        {Xe_Variant(u""), XE_VAR_INTEGER, XE_VAR_NULL, u""},
        {Xe_Variant(u""), XE_VAR_DATE, XE_VAR_NULL, u""},
        {Xe_Variant(), XE_VAR_STRING, XE_VAR_STRING, u""},
        {Xe_Variant(2.9999999999999996), XE_VAR_INTEGER, XE_VAR_INTEGER, u"2"},
        {Xe_Variant(-2.7), XE_VAR_INTEGER, XE_VAR_INTEGER, u"-2"},
        {Xe_Variant(u"true"), XE_VAR_INTEGER, XE_VAR_INTEGER, u"1"},
        {Xe_Variant(Xe_Currency(7.5)), XE_VAR_INTEGER, XE_VAR_INTEGER, u"7"},
        {Bytes("1", 1), XE_VAR_INTEGER, XE_VAR_INTEGER, u"0"},
        {Xe_Variant(u"1.25"), XE_VAR_DECIMAL, XE_VAR_DECIMAL, u"1.25"},
        {Date(1, 1, 1, 12, 0, 0), XE_VAR_DECIMAL, XE_VAR_DECIMAL, u"366.5"},
        {Xe_Variant((LONG)4), XE_VAR_CURRENCY, XE_VAR_CURRENCY, u"4"},
        {Xe_Variant(u"12.5"), XE_VAR_CURRENCY, XE_VAR_CURRENCY, u"12.5"},
        {Xe_Variant(u"2024"), XE_VAR_DATE, XE_VAR_DATE, u"20240101"},
        {Xe_Variant(u"99"), XE_VAR_DATE, XE_VAR_DATE, u"00990101"},
        {Xe_Variant(u"202403"), XE_VAR_DATE, XE_VAR_DATE, u"20240301"},
        {Xe_Variant(u"2024031508"), XE_VAR_DATE, XE_VAR_DATE, u"20240315080000"},
        {Xe_Variant(u"20241340"), XE_VAR_DATE, XE_VAR_DATE, u""}, // invalid: day 0.0
        {Xe_Variant((LONG)366), XE_VAR_DATE, XE_VAR_DATE, u"00010101"},
        {Xe_Variant((LONG)-5), XE_VAR_STRING, XE_VAR_STRING, u"-5"},
        {Xe_Variant(Xe_Currency(0.5)), XE_VAR_STRING, XE_VAR_STRING, u"0.5"},
        {Bytes("ab", 2), XE_VAR_STRING, XE_VAR_STRING, u"[binary]"},
        {Xe_Variant(u"AB"), XE_VAR_BLOB, XE_VAR_BLOB, u"[binary]"},
        {Xe_Variant((LONG)3), XE_VAR_NULL, XE_VAR_NULL, u""},
    };
    for (const Case& c : cases) {
        Xe_Variant v(c.from);
        EXPECT_EQ(v.ChangeType(c.type), 0) << c.from.vt << "->" << c.type;
        EXPECT_EQ(v.vt, c.resultType) << c.from.vt << "->" << c.type;
        // An empty expected text in a DATE row marks an invalid date. It is checked by its number,
        // 0.0, and its text is not looked at.
        if (v.vt == XE_VAR_DATE && c.text[0] == 0) {
            EXPECT_EQ(v.ToDouble(), 0.0);
        } else {
            EXPECT_EQ(Text(v), c.text) << c.from.vt << "->" << c.type;
        }

        // From another variant the source stays as it was.
        Xe_Variant source(c.from);
        Xe_Variant target;
        target.ChangeType(c.type, &source);
        EXPECT_EQ(target.vt, c.resultType);
        // Compare gives 1 for different types, so 0 shows that both the type and the value of the
        // source are unchanged.
        EXPECT_EQ(source.Compare(c.from), 0);
    }

    // The conversion stores one byte per character here, two for "AB". Adding the same text to a
    // BLOB with += stores its UTF-16 form, four bytes.
    Xe_Variant ab(u"AB");
    ab.ChangeType(XE_VAR_BLOB);
    ASSERT_EQ(ab.GetBinary()->GetLength(), 2);
    EXPECT_EQ(ab.GetBinary()->GetAt(0), 0x41);
    EXPECT_EQ(ab.GetBinary()->GetAt(1), 0x42);
}

TEST(VariantConv, ChangeTypeThatCannotConvertChangesNothing) {
    const Xe_Variant values[] = {Xe_Variant((LONG)7), Xe_Variant(u"seven"), Bytes("7", 1)};
    for (const Xe_Variant& value : values) {
        // The casts give all elements one type, without which the braced list could not be
        // deduced.
        for (unsigned short type : {(unsigned short)XE_VAR_ARRAY, (unsigned short)XE_VAR_OBJECT,
                                    (unsigned short)XE_VAR_REFERENCE, (unsigned short)0x1234,
                                    (unsigned short)XE_VAR_BLOB}) {
            // Only the INTEGER is refused as a BLOB: a text converts, and a BLOB already has the
            // type.
            if (type == XE_VAR_BLOB && value.vt != XE_VAR_INTEGER) continue;
            Xe_Variant v(value);
            EXPECT_EQ(v.ChangeType(type), -1) << value.vt << "->" << type;
            EXPECT_EQ(v.vt, value.vt);
            EXPECT_EQ(v.Compare(value), 0);
        }
    }
    // A type already held changes nothing in place; from another variant it copies.
    Xe_Variant blob = Bytes("xy", 2);
    EXPECT_EQ(blob.ChangeType(XE_VAR_BLOB), 0);
    Xe_Variant copy;
    EXPECT_EQ(copy.ChangeType(XE_VAR_BLOB, &blob), 0);
    EXPECT_EQ(copy.Compare(blob), 0);
}

TEST(VariantConv, ChangeTypeThroughAReference) {
    // Must not be const, although RefTo accepts a const target: the conversion writes through the
    // reference into this variant, while the reference itself keeps its type.
    Xe_Variant target(u"42");
    RefTo ref(target);
    EXPECT_EQ(ref.v.ChangeType(XE_VAR_INTEGER), 0);
    EXPECT_EQ(ref.v.vt, XE_VAR_REFERENCE);
    EXPECT_EQ(target.vt, XE_VAR_INTEGER);
    EXPECT_EQ(target.ToInteger(), 42);
}

TEST(VariantConv, CompareTable) {
    const Xe_Variant one((LONG)1);
    // Rows worth knowing: 0.1 + 0.2 equals 0.3, so doubles compare with a tolerance, but 1.001 is
    // outside it. Texts rank by character code, which puts "a" (0x61) after "B" (0x42). Bytes rank
    // as unsigned, 0xFF above 0x7F.
    struct Case {
        Xe_Variant a, b;
        int sign; // of Compare; 2 for "different types" (1 both ways)
    } cases[] = {
        {Xe_Variant(), Xe_Variant(), 0},
        {Xe_Variant((LONG)1), Xe_Variant(1.0), 2},
        {Xe_Variant(), Xe_Variant((LONG)0), 2},
        {Xe_Variant((LONG)-3), Xe_Variant((LONG)2), -1},
        {Xe_Variant(0.1 + 0.2), Xe_Variant(0.3), 0},
        {Xe_Variant(1.0), Xe_Variant(1.001), -1},
        {Xe_Variant(Xe_Currency(2.5)), Xe_Variant(Xe_Currency(-2.5)), 1},
        {Date(2024, 1, 2), Date(2024, 1, 1), 1},
        {Xe_Variant(Xe_DateTime(-1.25)), Xe_Variant(Xe_DateTime(-1.5)), 1},
        {Xe_Variant(u"a"), Xe_Variant(u"B"), 1},
        {Xe_Variant(u"abc"), Xe_Variant(u"abc"), 0},
        {Bytes("\x01\xff", 2), Bytes("\x01\x7f", 2), 1},
        {Bytes("", 0), Bytes("", 0), 0},
        {Xe_Variant(Xe_VariantList()), Xe_Variant(Xe_VariantList()), 0},
    };
    for (const Case& c : cases) {
        const int ab = c.a.Compare(c.b);
        if (c.sign == 2) {
            EXPECT_EQ(ab, 1);
            EXPECT_EQ(c.b.Compare(c.a), 1);
        } else {
            // Compare may return more than -1, 0 or 1, so only the sign is taken. The next check
            // swaps the operands and reverses the subtraction, which demands the opposite sign.
            EXPECT_EQ((ab > 0) - (ab < 0), c.sign) << c.a.vt;
            EXPECT_EQ((c.b.Compare(c.a) < 0) - (c.b.Compare(c.a) > 0), c.sign) << c.a.vt;
        }
    }
    // When the shared bytes are equal the result is the difference in length, 3 - 5 = -2.
    EXPECT_EQ(Bytes("abc", 3).Compare(Bytes("abcde", 5)), -2);

    const Xe_Variant two(2.0);
    const RefTo refOne(one), refTwo(two);
    EXPECT_EQ(refOne.v.Compare(one), 0);
    EXPECT_EQ(one.Compare(refOne.v), 0);
    EXPECT_EQ(refOne.v.Compare(refOne.v), 0);
    EXPECT_EQ(refOne.v.Compare(refTwo.v), 1); // INTEGER against DECIMAL
    EXPECT_EQ(refTwo.v.Compare(Xe_Variant(3.0)), -1);

    EXPECT_EQ(one.IsComparable(Xe_Variant((LONG)9)), 1);
    EXPECT_EQ(one.IsComparable(Xe_Variant(1.0)), 0);
    // Being of one type is not enough: BLOBs are not comparable in this sense, nor are references,
    // although Compare handles both.
    EXPECT_EQ(Bytes("a", 1).IsComparable(Bytes("a", 1)), 0);
    EXPECT_EQ(refOne.v.IsComparable(refOne.v), 0);

    ObjectValue o;
    Xe_Variant same = o.v;
    EXPECT_EQ(o.v.Compare(same), 0);
    TestObject other(u"other");
    Xe_Variant different;
    // The context is the same as in o.v, so the object alone makes the two differ.
    different.SetObject(&o.context, nullptr, &other);
    EXPECT_EQ(o.v.Compare(different), 1);
}

TEST(VariantConv, EqualityForms) {
    EXPECT_EQ(Xe_Variant(0.1 + 0.2) == 0.3, 1);
    EXPECT_EQ(Xe_Variant(0.1 + 0.2) == Xe_Variant(0.3), 1);
    // Equality never parses a text: "5" is not equal to 5, although ToInteger would read it as 5.
    EXPECT_EQ(Xe_Variant(u"5") == (LONG)5, 0);
    EXPECT_EQ(Xe_Variant(u"5") == 5.0, 0);
    EXPECT_EQ(Xe_Variant(u"abc") == u"abc", 1);
    EXPECT_EQ(Xe_Variant(u"abc") == Xe_Variant(u"abc"), 1);
    EXPECT_EQ(Xe_Variant(u"abc") == Xe_Variant(u"ABC"), 0);
    EXPECT_EQ(Xe_Variant() == Xe_Variant(), 1);
    EXPECT_EQ(Xe_Variant((LONG)1) == Xe_Variant(1.0), 0);
    EXPECT_EQ(Bytes("ab", 2) == Bytes("ab", 2), 1);
    EXPECT_EQ(Bytes("ab", 2) == Bytes("ac", 2), 0);

    const Xe_Variant text(u"abc");
    const Xe_Variant three((LONG)3);
    // The variant form follows references only on both sides; the text form never.
    const RefTo refText(text), refThree(three);
    EXPECT_EQ(refText.v == refText.v, 1);
    EXPECT_EQ(refText.v == text, 0);
    EXPECT_EQ(refText.v == u"abc", 0);
    // Unlike the text form, the integer form looks through the reference.
    EXPECT_EQ(refThree.v == (LONG)3, 1);

    const Xe_Currency c(2.75);
    const Xe_DateTime d(730485.5);
    // Each value is held against four constants. Where an integer meets an amount or a date, the
    // fraction is dropped: INTEGER 2 equals the amount 2.75, and the amount 3.5 equals 3. INTEGER
    // 2 against the double 2.75 stays unequal.
    struct Case {
        Xe_Variant v;
        int withLong3, withDouble, withCurrency, withDate;
    } cases[] = {
        // vs 3, vs 2.75, vs 2.75 as amount, vs 730485.5
        {Xe_Variant((LONG)3), 1, 0, 0, 0},
        {Xe_Variant((LONG)2), 0, 0, 1, 0},
        {Xe_Variant((LONG)730485), 0, 0, 0, 1},
        {Xe_Variant(2.75), 0, 1, 1, 0},
        {Xe_Variant(730485.5), 0, 0, 0, 1},
        {Xe_Variant(Xe_Currency(3.5)), 1, 0, 0, 0},
        {Xe_Variant(Xe_Currency(2.75)), 0, 1, 1, 0},
        {Xe_Variant(Xe_Currency(730485.5)), 0, 0, 0, 1},
        {Xe_Variant(Xe_DateTime(3.25)), 1, 0, 0, 0},
        {Xe_Variant(Xe_DateTime(2.75)), 0, 1, 1, 0},
        {Xe_Variant(d), 0, 0, 0, 1},
        {Xe_Variant(u"3"), 0, 0, 0, 0},
    };
    for (const Case& e : cases) {
        EXPECT_EQ(e.v == (LONG)3, e.withLong3) << e.v.vt;
        EXPECT_EQ(e.v == 2.75, e.withDouble) << e.v.vt;
        EXPECT_EQ(e.v == c, e.withCurrency) << e.v.vt;
        EXPECT_EQ(e.v == d, e.withDate) << e.v.vt;
    }
}

TEST(VariantConv, AccumulateByKind) {
    // A null variant takes the type of the first value added. From then on each operand is cut to
    // an integer before it is added, so 2.9 counts as 2, "3x" as 3 and "true" as 1.
    Xe_Variant v;
    v += (LONG)4;
    EXPECT_EQ(v.vt, XE_VAR_INTEGER);
    v += 2.9;
    v += Xe_WString(u"10");
    v += u"3x";
    v += Xe_Currency(1.75);
    v += Xe_Variant(u"true");
    EXPECT_EQ(v.ToInteger(), 4 + 2 + 10 + 3 + 1 + 1);
    v += Xe_DateTime(366.9);
    EXPECT_EQ(v.ToInteger(), 21 + 366);
    v = (LONG)INT32_MAX;
    // Integer accumulation wraps around, in contrast to ToInteger, which limits a large double to
    // INT32_MAX.
    v += (LONG)1;
    EXPECT_EQ(v.ToInteger(), INT32_MIN);

    Xe_Variant d(1.5);
    d += (LONG)1;
    d += u"0.25";
    d += Xe_Variant(Xe_Currency(0.25));
    EXPECT_DOUBLE_EQ(d.ToDouble(), 3.0);

    // The sum is 1.5 + 2 + 0.25 + 1000.5 = 1004.25, stored as 10042500.
    Xe_Variant c(Xe_Currency(1.5));
    c += (LONG)2;
    c += 0.25;
    c += u"1,000.5"; // thousands separators do not scale the amount
    EXPECT_EQ(c.GetCurrency()->GetAmount(), 10042500);
    // One step from the upper limit, so the next addition must be flagged as an overflow and not
    // wrap.
    c.Set(Xe_Currency::FromAmount(INT64_MAX));
    c += Xe_Currency(1.0);
    EXPECT_TRUE(c.GetCurrency()->IsOverflow());

    // Numbers added to a date are days: 31 January plus 1 plus 0.5 is noon on 1 February. Another
    // half day reaches midnight, and the text then drops its time part.
    Xe_Variant date = Date(2024, 1, 31);
    date += (LONG)1;
    date += 0.5;
    EXPECT_EQ(Text(date), u"20240201120000");
    date += Xe_Variant(u"0.5");
    EXPECT_EQ(Text(date), u"20240202");

    // A text appends each operand's plain text with no separator, so 2.5, 0.5 and the date run
    // together.
    Xe_Variant s(u"n=");
    s += (LONG)5;
    s += u",";
    s += 2.5;
    s += Xe_Variant(Xe_Currency(0.5));
    s += Date(2024, 1, 1);
    EXPECT_EQ(Text(s), u"n=5,2.50.520240101");
    s = u"ab";
    // Source and destination are the same string, so the operand must survive the growth of the
    // destination.
    s += s;
    EXPECT_EQ(Text(s), u"abab");

    Xe_Variant nothing;
    nothing += Xe_Variant(u"copy");
    EXPECT_EQ(Text(nothing), u"copy");
    Xe_Variant obj;
    obj.SetObject(nullptr, nullptr, nullptr);
    obj += (LONG)1;
    EXPECT_EQ(obj.vt, XE_VAR_OBJECT);
}

TEST(VariantConv, AccumulateBlobsAndArrays) {
    Xe_Variant blob = Bytes("\x01\x02", 2);
    blob += Bytes("\x03", 1);
    EXPECT_EQ(blob.GetBinary()->GetLength(), 3);
    blob += (LONG)7; // nothing
    blob += u"text"; // nothing: only the variant form takes a text
    EXPECT_EQ(blob.GetBinary()->GetLength(), 3);
    // The whole UTF-16 text, two bytes per code unit.
    blob += Xe_Variant(u"AB");
    // The three bytes held before plus two code units of two bytes make 7.
    ASSERT_EQ(blob.GetBinary()->GetLength(), 7);
    EXPECT_EQ(std::memcmp(blob.GetBinary()->GetPtr(3), u"AB", 4), 0);
    blob += blob;
    EXPECT_EQ(blob.GetBinary()->GetLength(), 14);

    Xe_VariantList two;
    two.Add(Xe_Variant((LONG)1));
    two.Set(2, Xe_Variant((LONG)3), 1);
    Xe_Variant array(two);
    // An array operand is appended item by item, not nested, and its empty slot is kept. Any other
    // operand, such as the text below, becomes one new item.
    array += Xe_Variant(two);
    EXPECT_EQ(Text(array), u"[1,,3,1,,3]");
    array += Xe_Variant(u"x");
    EXPECT_EQ(Text(array), u"[1,,3,1,,3,x]");
    // The array grows while it is its own source, so the copying must stop after the seven items
    // it began with: 14, not an endless loop.
    array += array;
    EXPECT_EQ(array.GetArray()->Count(), 14);
    // Appended items are copies: writing one leaves the source alone.
    Xe_Variant source(two);
    Xe_Variant grown(Xe_VariantList{});
    grown += source;
    (*grown.GetArray())[0] = (LONG)9;
    EXPECT_EQ(Text(source), u"[1,,3]");

    // += through a reference accumulates into the target.
    Xe_Variant total((LONG)1);
    RefTo ref(total);
    ref.v += (LONG)2;
    ref.v += Xe_Variant((LONG)3);
    EXPECT_EQ(total.ToInteger(), 6);
}
