/*
 * Pins the behaviour of the variant value type and its list: which kind each setter leaves, how
 * text and dates are read, and what the accessors return for a kind they do not match. Copies
 * share their buffers until one side is written, so several tests compare addresses before a write
 * and contents after it. References pass reads and writes on to a target, except that pointing one
 * at an object variant copies the object instead. The list tests at the end cover growing, gaps,
 * links between lists and copy-on-write.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "XeClassLib/Xe_Currency.h"
#include "XeClassLib/Xe_DateTime.h"
#include "XeClassLib/Xe_Variant.h"
#include "test_object_double.h"

namespace {

// A text without a buffer comes back as a null pointer and is treated as empty, because building a
// std::u16string from null is undefined.
std::u16string Text(const Xe_Variant& v) {
    const WCHAR* s = *v.GetConstStr();
    return s ? std::u16string(s) : std::u16string();
}

// Days are whole numbers and the time of day is the fraction, so 730485.5 is noon on 2000-01-01.
double Days(const Xe_Variant& v) {
    return v.GetConstDateTime()->ToDouble();
}

} // namespace

TEST(Variant, SettersGiveTheirKinds) {
    Xe_Variant v;
    EXPECT_EQ(v.vt, XE_VAR_NULL);
    EXPECT_EQ(std::u16string(v.GetTypeString()), u"null");

    v = (LONG)-7;
    EXPECT_EQ(v.vt, XE_VAR_INTEGER);
    EXPECT_EQ(v.ToInteger(), -7);
    v = 2.5;
    EXPECT_EQ(v.vt, XE_VAR_DECIMAL);
    EXPECT_EQ(v.ToDouble(), 2.5);
    v = u"abc";
    EXPECT_EQ(v.vt, XE_VAR_STRING);
    EXPECT_EQ(Text(v), u"abc");
    v.SetStr(u"abcdef", 2);
    EXPECT_EQ(Text(v), u"ab");
    // A null pointer gives an empty text, not a null variant; the kind still changes to string.
    v.SetStr(nullptr, -1);
    EXPECT_EQ(v.vt, XE_VAR_STRING);
    EXPECT_TRUE(v.GetStr()->IsEmpty());
    // Amounts are kept in ten-thousandths, and the second argument is added without taking the
    // sign of the first: -2 * 10000 + 5000 = -15000, which is -1.5.
    v.SetCurrency(-2, 5000);
    EXPECT_EQ(v.vt, XE_VAR_CURRENCY);
    EXPECT_EQ(v.GetCurrency()->GetAmount(), -15000);
    v.SetCurrency(u"12.5");
    EXPECT_EQ(v.GetCurrency()->GetAmount(), 125000);
    // 1.23456 is 12345.6 ten-thousandths and is rounded, not cut, to 12346.
    v.SetCurrency(1.23456);
    EXPECT_EQ(v.GetCurrency()->GetAmount(), 12346);
    v.SetDate(730485.5);
    EXPECT_EQ(v.vt, XE_VAR_DATE);
    EXPECT_EQ(Days(v), 730485.5);
    v.SetDate(2000, 1, 1, 12, 0, 0);
    EXPECT_EQ(Days(v), 730485.5);
    // 30 February does not exist, so the date falls back to day 0 while the kind stays date.
    v.SetDate(2000, 2, 30, 0, 0, 0);
    EXPECT_EQ(Days(v), 0.0);
    // The cast selects the overload that counts from 1970. A plain 0 would convert equally well to
    // the floating-point overload, which takes a day count.
    v.SetDate((int64_t)0); // 1970-01-01 00:00 in UTC
    EXPECT_EQ(Days(v), 719528.0);
    const unsigned char bytes[] = {1, 2, 3};
    v.SetBinary(bytes, 3);
    EXPECT_EQ(v.vt, XE_VAR_BLOB);
    EXPECT_EQ(v.GetBinary()->GetLength(), 3);
    // Zero bytes still make a blob, so an empty blob and null remain different values.
    v.SetBinary(bytes, 0);
    EXPECT_EQ(v.vt, XE_VAR_BLOB);
    EXPECT_EQ(v.GetBinary()->GetLength(), 0);
    Xe_VariantList list;
    list.Add(Xe_Variant((LONG)1));
    v = list;
    EXPECT_EQ(v.vt, XE_VAR_ARRAY);
    EXPECT_EQ(v.GetArray()->Count(), 1);
    v.Clear();
    EXPECT_EQ(v.vt, XE_VAR_NULL);
    // Clear must zero the whole value area and not just the kind. GetConstStr serves here as a way
    // to the address of that area, and no text is read through it.
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(v.GetConstStr());
    for (int i = 0; i < Xe_Variant::VALUE_SIZE; ++i) EXPECT_EQ(raw[i], 0) << i;
}

// Reading skips leading white space and stops at the first character that does not fit, so "
// 42abc" gives 42. The integer setter stops at the "e" of "+3e2" and gets 3, while the decimal
// setter reads 300. Too large a number is held at INT32_MAX instead of wrapping, and null or
// unreadable text gives 0 with the kind still set.
TEST(Variant, TextSettersReadLikeTheRunTimeLibrary) {
    struct Case {
        const WCHAR* text;
        LONG integer;
        double number;
    } cases[] = {
        {u"  42abc", 42, 42}, {u"", 0, 0},         {nullptr, 0, 0},
        {u"true", 0, 0},      {u"-7.5", -7, -7.5}, {u"99999999999", INT32_MAX, 99999999999.0},
        {u"\t+3e2", 3, 300},
    };
    for (const Case& c : cases) {
        Xe_Variant v;
        v.SetInteger(c.text);
        EXPECT_EQ(v.vt, XE_VAR_INTEGER);
        EXPECT_EQ(v.ToInteger(), c.integer) << (c.text ? (const char*)Xe_AString(c.text) : "null");
        v.SetDouble(c.text);
        EXPECT_EQ(v.vt, XE_VAR_DECIMAL);
        EXPECT_EQ(v.ToDouble(), c.number);
    }
}

// Missing time digits count as zero, so "2024011510" is ten o'clock, and digits after the
// fourteenth are ignored. A missing day is not filled in: "202401" gives day 0.
TEST(Variant, DateFromDigitsReadsByPosition) {
    const double jan15 = Xe_DateTime::DayNumber(2024, 1, 15);
    struct Case {
        const WCHAR* digits;
        double days;
    } cases[] = {
        {u"20240115", jan15},
        {u"202401", 0.0}, // day 0 is invalid
        {u"20240115103000", jan15 + 10.5 / 24},
        {u"20240115103000999", jan15 + 10.5 / 24},
        {u"2024011510", jan15 + 10.0 / 24},
        {u"", 0.0},
    };
    for (const Case& c : cases) {
        Xe_Variant v;
        v.SetDate(Xe_WString(c.digits));
        EXPECT_EQ(v.vt, XE_VAR_DATE);
        // The time fraction comes from a division and may differ in its last bits, so a tolerant
        // comparison is used here.
        EXPECT_DOUBLE_EQ(Days(v), c.days) << (const char*)Xe_AString(c.digits);
    }
}

TEST(Variant, CopiesShareBuffers) {
    Xe_Variant a(u"shared text");
    Xe_Variant b(a);
    // Equal addresses prove that the copy took no new buffer. The append that follows has to give
    // b a buffer of its own, or a would change as well.
    EXPECT_EQ((const WCHAR*)*a.GetStr(), (const WCHAR*)*b.GetStr());
    b += u"!";
    EXPECT_EQ(Text(a), u"shared text");
    EXPECT_EQ(Text(b), u"shared text!");

    const unsigned char bytes[] = {9, 8, 7};
    Xe_Variant c;
    c.SetBinary(bytes, 3);
    Xe_Variant d = c;
    EXPECT_EQ(c.GetBinary()->GetPtr(0), d.GetBinary()->GetPtr(0));
}

// A value taken from the variant itself must stay alive while it is copied in.
TEST(Variant, SettingFromOwnContents) {
    Xe_VariantList list;
    list.Add(Xe_Variant(u"inner"));
    Xe_Variant v(list);
    list.Clear(); // the variant's array now holds the only reference
    // The assigned item lives inside the array that this assignment releases. The new value must
    // be secured before the old one is freed, or the source would be gone halfway through.
    v = *v.GetArray()->GetItem(0);
    EXPECT_EQ(v.vt, XE_VAR_STRING);
    EXPECT_EQ(Text(v), u"inner");

    Xe_Variant s(u"self");
    s = *s.GetStr();
    EXPECT_EQ(Text(s), u"self");
    const Xe_Variant& alias = s;
    // Plain self-assignment has the same hazard: releasing the old text first would destroy the
    // source.
    s = alias;
    EXPECT_EQ(Text(s), u"self");
}

TEST(Variant, ReferencesStandForTheirTarget) {
    Xe_Variant target((LONG)5);
    Xe_Variant ref;
    ref.SetReference(&target);
    EXPECT_EQ(ref.vt, XE_VAR_REFERENCE);
    EXPECT_EQ(ref.GetReference(), &target);
    // The type name describes the reference itself, while value reads such as ToInteger go through
    // to the target.
    EXPECT_EQ(std::u16string(ref.GetTypeString()), u"UNKNOWN");
    EXPECT_EQ(ref.ToInteger(), 5);

    // Setters write the target; Set from the reference copies the target's value.
    ref = u"via reference";
    EXPECT_EQ(ref.vt, XE_VAR_REFERENCE);
    EXPECT_EQ(Text(target), u"via reference");
    Xe_Variant copy(ref);
    EXPECT_EQ(copy.vt, XE_VAR_STRING);

    // A reference to a reference points at the second one's target.
    Xe_Variant second;
    // The chain is shortened when it is set, so second does not depend on ref staying a reference.
    second.SetReference(&ref);
    EXPECT_EQ(second.GetReference(), &target);

    // Assigning a variant to a reference that leads to itself changes nothing.
    ref = target;
    EXPECT_EQ(Text(target), u"via reference");
    // Here the source is itself a reference to the same target, so both sides must be followed to
    // the end before they are compared.
    ref = second;
    EXPECT_EQ(Text(target), u"via reference");

    // Through a chain: target <- ref <- chained (ref made a reference later).
    Xe_Variant end((LONG)1);
    Xe_Variant middle((LONG)0);
    Xe_Variant chained;
    chained.SetReference(&middle);
    // SetReference shortens chains only at the moment it is called. A real chain of two therefore
    // needs this order: chained points at middle first, and middle becomes a reference afterwards.
    // The write then has to walk on to end and leave middle a reference.
    middle.SetReference(&end);
    chained = (LONG)9;
    EXPECT_EQ(end.ToInteger(), 9);
    EXPECT_EQ(middle.vt, XE_VAR_REFERENCE);

    // A null pointer clears a reference's target, and leaves a plain variant.
    ref = static_cast<const Xe_Variant*>(nullptr);
    EXPECT_EQ(target.vt, XE_VAR_NULL);
    EXPECT_EQ(ref.vt, XE_VAR_REFERENCE);
    Xe_Variant plain((LONG)3);
    plain = static_cast<const Xe_Variant*>(nullptr);
    EXPECT_EQ(plain.ToInteger(), 3);

    // Clear forgets the target without touching it.
    target = (LONG)4;
    // Clearing differs from assigning null through the reference, which empties the target as
    // shown above.
    ref.Clear();
    EXPECT_EQ(ref.vt, XE_VAR_NULL);
    EXPECT_EQ(target.ToInteger(), 4);
}

TEST(Variant, SetReferenceEdgeCases) {
    Xe_Variant v((LONG)1);
    v.SetReference(nullptr);
    EXPECT_EQ(v.vt, XE_VAR_NULL);

    Xe_Variant noTarget;
    Xe_Variant loaded;
    Xe_Buffer data;
    data.Set(reinterpret_cast<const BYTE*>("\x80\x00\x00"), 3);
    // Loading is used to reach a state SetReference does not leave behind: the reference kind with
    // no target.
    ASSERT_EQ(loaded.Load(data, 0, 0), 2);
    ASSERT_EQ(loaded.vt, XE_VAR_REFERENCE);
    ASSERT_EQ(loaded.GetReference(), nullptr);
    noTarget.SetReference(&loaded); // a reference without target
    EXPECT_EQ(noTarget.vt, XE_VAR_NULL);
    // Without a target a reference takes a value itself.
    loaded = (LONG)8;
    EXPECT_EQ(loaded.vt, XE_VAR_INTEGER);

    // A chain that would lead back to the variant itself is refused.
    Xe_Variant a((LONG)1);
    Xe_Variant b((LONG)2);
    a.SetReference(&b);
    // a already leads to b, so accepting this would make each read or write loop forever. b loses
    // its old value 2 and becomes null.
    b.SetReference(&a);
    EXPECT_EQ(b.vt, XE_VAR_NULL);
    Xe_Variant self;
    self.SetReference(&self);
    EXPECT_EQ(self.vt, XE_VAR_NULL);
}

TEST(Variant, ObjectsAreCopiedNotReferenced) {
    TestObject context(u"form");
    TestObject* object = new TestObject(u"button");
    // The object is on the heap and the test holds the first count, so the Release at the end is
    // what gives it up.
    object->deleteOnDestroy = true;
    {
        Xe_Variant v;
        v.SetObject(&context, nullptr, object);
        EXPECT_EQ(v.vt, XE_VAR_OBJECT);
        EXPECT_EQ(std::u16string(v.GetTypeString()), u"object");
        EXPECT_EQ(v.GetObjectW()->GetObjectW(), object);
        // The count is taken after SetObject, so the checks below depend on changes alone and not
        // on how many counts one holder takes.
        const int held = object->GetRefCount();

        Xe_Variant ref;
        // For an object variant this stores a copy of the holder, not a pointer to v. That is why
        // the count rises by one and falls again on Clear.
        ref.SetReference(&v);
        EXPECT_EQ(ref.vt, XE_VAR_OBJECT);
        EXPECT_EQ(ref.GetObjectW()->GetObjectW(), object);
        EXPECT_EQ(object->GetRefCount(), held + 1);
        EXPECT_EQ(ref.Compare(v), 0);
        ref.Clear();
        EXPECT_EQ(object->GetRefCount(), held);

        // Also when the object is reached through a reference.
        Xe_Variant before((LONG)0);
        Xe_Variant toBefore;
        toBefore.SetReference(&before);
        // The target turns into an object only after toBefore points at it, so toBefore remains a
        // real reference. Following it later must still end in a copy of the object.
        before = v;
        Xe_Variant collapsed;
        collapsed.SetReference(&toBefore);
        EXPECT_EQ(collapsed.vt, XE_VAR_OBJECT);
        EXPECT_EQ(collapsed.GetObjectW()->GetObjectW(), object);
    }
    // The variants of the inner block are gone, so only the test's own count is left.
    EXPECT_EQ(object->GetRefCount(), 1);
    object->Release();
}

// The list and the holder live behind an address in the value area: read as the
// wrong kind, another kind's bytes (a small number, a text's address, a reference's
// target) would be followed as one. Each accessor must answer safely instead.
TEST(Variant, ListAndHolderAccessorsOfOtherKindsHandOutNothingToFollow) {
    TestObject context(u"form");
    TestObject object(u"button");
    Xe_VariantList items;
    items.Add(Xe_Variant((LONG)5));
    Xe_Variant array(items), holder;
    holder.SetObject(&context, nullptr, &object);
    const unsigned char bytes[] = {1, 2, 3};
    Xe_Variant blob, date, amount, toArray, toObject;
    blob.SetBinary(bytes, 3);
    date.SetDate(730485.5);
    amount.SetCurrency(16, 0);
    toArray.SetReference(&array);
    Xe_Variant target((LONG)1);
    // The target has to be an integer at this point. Pointing at an object variant would copy the
    // object, and the case of a reference to an object would not exist.
    toObject.SetReference(&target);
    target = holder;

    struct Case {
        const char* name;
        const Xe_Variant* v;
    };
    const Xe_Variant none, small((LONG)16), number(2.5), text(u"some text");
    const Case cases[] = {
        {"null", &none},      {"integer", &small},        {"decimal", &number},
        {"currency", &amount}, {"date", &date},           {"string", &text},
        {"blob", &blob},       {"array", &array},         {"object", &holder},
        {"reference to an array", &toArray}, {"reference to an object", &toObject},
    };
    // Filled by the first case of another kind; each later one must hand out the same address,
    // which shows that one shared empty instance is used.
    const Xe_VariantList* sharedList = nullptr;
    const Xe_ObjectHolder* sharedHolder = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast opens the non-const accessors. Some of the cases are const variables, so
        // nothing in this loop may write through v.
        Xe_Variant& v = const_cast<Xe_Variant&>(*c.v);
        const unsigned short kind = v.vt;
        const Xe_WString before = v.ToString();

        const Xe_VariantList* list = v.GetConstArray();
        ASSERT_NE(nullptr, list);
        if (kind == XE_VAR_ARRAY) {
            EXPECT_EQ(1, list->Count());
            EXPECT_EQ(list, v.GetArray());
        } else {
            // References take this branch too: a reference to an array yields no list here, so the
            // list accessors do not follow targets the way ToInteger does.
            EXPECT_EQ(nullptr, v.GetArray());
            EXPECT_EQ(0, list->Count());
            EXPECT_EQ(nullptr, list->GetItem(0));
            // GetItemNN must give a usable null variant even for an empty list, where GetItem
            // gives a null pointer.
            EXPECT_EQ(XE_VAR_NULL, list->GetItemNN(0)->vt);
            if (!sharedList) sharedList = list;
            EXPECT_EQ(sharedList, list);
        }

        const Xe_ObjectHolder* h = v.GetConstObject();
        ASSERT_NE(nullptr, h);
        if (kind == XE_VAR_OBJECT) {
            EXPECT_EQ(&object, h->GetObjectW());
            EXPECT_EQ(h, v.GetObjectW());
        } else {
            EXPECT_EQ(nullptr, v.GetObjectW());
            EXPECT_EQ(nullptr, h->GetObjectW());
            EXPECT_EQ(nullptr, h->GetComponent());
            // The shared holder has to behave like a newly made one, so it is compared with a
            // fresh holder instead of fixed values.
            const Xe_ObjectHolder fresh;
            EXPECT_EQ(0, h->Compare(&fresh));
            EXPECT_EQ(fresh.IsValid(), h->IsValid());
            EXPECT_EQ(nullptr, h->GetDefaultProp());
            EXPECT_TRUE(h->GetID().IsEmpty());
            EXPECT_EQ(0, h->GetItemCount());
            Xe_Variant got;
            // Reading a property without an object must report failure by a nonzero result.
            EXPECT_NE(0, h->GetProperty(Xe_WString(u"Value"), nullptr, got));
            if (!sharedHolder) sharedHolder = h;
            EXPECT_EQ(sharedHolder, h);
        }
        // Reading never changes the variant.
        EXPECT_EQ(kind, v.vt);
        EXPECT_TRUE(before == v.ToString());
    }

    // A copy of the shared empty list grows on its own; the shared one stays empty.
    Xe_VariantList copy(*text.GetConstArray());
    copy.Add(Xe_Variant((LONG)1));
    Xe_ObjectHolder holderCopy(*text.GetConstObject());
    // Setting the copied holder must not reach the shared one; otherwise the unrelated variant
    // checked below would suddenly show an object.
    holderCopy.Set(&context, nullptr, &object);
    EXPECT_EQ(0, none.GetConstArray()->Count());
    EXPECT_EQ(nullptr, none.GetConstObject()->GetObjectW());
}

// Case does not matter, and a matching beginning can be enough: INTERVAL counts as an integer and
// BINARYX as a blob. Too short a name is not accepted, so DEC gives null, as do unknown, empty and
// null names.
TEST(Variant, TypeNames) {
    struct Case {
        const WCHAR* name;
        unsigned short type;
    } cases[] = {
        {u"int", XE_VAR_INTEGER},       {u"Integer", XE_VAR_INTEGER}, {u"INTERVAL", XE_VAR_INTEGER},
        {u"decimal", XE_VAR_DECIMAL},   {u"DEC", XE_VAR_NULL},        {u"string", XE_VAR_STRING},
        {u"Currency", XE_VAR_CURRENCY}, {u"DATETIME", XE_VAR_DATE},   {u"Binary", XE_VAR_BLOB},
        {u"blob", XE_VAR_BLOB},         {u"BINARYX", XE_VAR_BLOB},    {u"array", XE_VAR_ARRAY},
        {u"LONG", XE_VAR_NULL},         {u"", XE_VAR_NULL},           {nullptr, XE_VAR_NULL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Xe_Variant::GetTypeNo(c.name), c.type)
            << (c.name ? (const char*)Xe_AString(c.name) : "null");

    Xe_Variant v;
    v.vt = 0x1234; // as a reader may leave it
    EXPECT_EQ(std::u16string(v.GetTypeString()), u"UNKNOWN");
    // A setter must also work from an unknown kind, replacing it without treating the old bytes as
    // something to release.
    v = 1.0;
    EXPECT_EQ(std::u16string(v.GetTypeString()), u"DECIMAL");
}

TEST(VariantList, NeverNullAndGrowing) {
    Xe_VariantList list;
    list.Add(Xe_Variant((LONG)1));
    list.Add(Xe_Variant((LONG)2));
    // The two getters differ only for missing items: GetItemNN returns the shared null variant,
    // GetItem a null pointer. Do not write through the former, since others see the same variant.
    EXPECT_EQ(list.GetItemNN(5), &Xe_Variant::_XeNullVariant);
    EXPECT_EQ(list.GetItem(5), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);

    const Xe_Variant v(u"x");
    // The last argument decides about growing: with 0 an index past the end is refused with -1 and
    // the list stays as it is, with 1 the list is extended.
    EXPECT_EQ(list.Set(3, v, 0), -1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Set(3, v, 1), 0);
    EXPECT_EQ(list.Count(), 4);
    // Growing from 2 to 4 items leaves slot 2 empty, without a variant in it, so code that walks a
    // list must expect null pointers below Count.
    EXPECT_EQ(list.GetItem(2), nullptr);
    EXPECT_EQ(list.GetItemNN(2), &Xe_Variant::_XeNullVariant);
    EXPECT_EQ(Text(list[3]), u"x");
    EXPECT_EQ(list.Set(0, &v, 0), 0);
    EXPECT_EQ(Text(list[0]), u"x");

    EXPECT_EQ(list.Insert(-1, v), -1);
    EXPECT_EQ(list.Insert(1, Xe_Variant((LONG)7)), 1);
    // An index past the end is moved to the end. The list held 5 items after the insert before, so
    // this one lands at 5 and the count becomes 6.
    EXPECT_EQ(list.Insert(99, Xe_Variant((LONG)8)), 5);
    EXPECT_EQ(list[1].ToInteger(), 7);
    EXPECT_EQ(list[5].ToInteger(), 8);

    // A null list is ignored: the contents stay, and the current count is returned.
    EXPECT_EQ(list.Assign(nullptr), 6);
    EXPECT_EQ(list.Append(nullptr), 6);
    // No value is ever found, not even an identical one.
    EXPECT_EQ(list.FindItem(&list[1]), -1);

    Xe_VariantList safe;
    EXPECT_EQ(safe.GetSafeItem(-1, 1), nullptr);
    EXPECT_EQ(safe.GetSafeItem(0, 0), nullptr);
    // With the second argument 1 the missing item is created as a null variant and the list grows
    // to reach it, so index 2 gives a count of 3.
    Xe_Variant* created = safe.GetSafeItem(2, 1);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->vt, XE_VAR_NULL);
    EXPECT_EQ(safe.Count(), 3);
}

TEST(VariantList, ReferencesAndLinks) {
    Xe_Variant outside((LONG)1);
    Xe_Variant ref;
    ref.SetReference(&outside);

    Xe_VariantList list;
    EXPECT_EQ(list.Add(ref), 0);
    EXPECT_EQ(list[0].vt, XE_VAR_INTEGER); // a copy of the value
    // Add copied the value 1 and later misses the change to outside, while AddRefVar keeps the
    // reference and sees it.
    EXPECT_EQ(list.AddRefVar(ref), 1);
    EXPECT_EQ(list[1].vt, XE_VAR_REFERENCE);
    outside = (LONG)2;
    EXPECT_EQ(list[0].ToInteger(), 1);
    EXPECT_EQ(list[1].ToInteger(), 2);
    list[1] = (LONG)3; // writes the outside value
    EXPECT_EQ(outside.ToInteger(), 3);
    // Given something that is not a reference, AddRefVar stores an ordinary copy.
    EXPECT_EQ(list.AddRefVar(Xe_Variant((LONG)4)), 2);
    EXPECT_EQ(list[2].vt, XE_VAR_INTEGER);

    // A link makes both lists see one variant.
    Xe_VariantList other;
    EXPECT_EQ(other.AddLink(list.GetItem(0)), 0);
    EXPECT_EQ(other.GetItem(0), list.GetItem(0));
    EXPECT_EQ(other.InsertLink(0, list.GetItem(2)), 0);
    // After the insert at 0, other holds list's items 2 and 0. This replaces the link at 1, so the
    // slot now leads to list's item 1.
    EXPECT_EQ(other.SetLink(1, list.GetItem(1), 0), 0);
    EXPECT_EQ(other.GetItem(1), list.GetItem(1));
}

TEST(VariantList, CopiesAreCopyOnWrite) {
    Xe_VariantList first;
    first.Add(Xe_Variant(u"old"));
    Xe_VariantList second(first);
    EXPECT_EQ(second.GetItem(0), first.GetItem(0));
    // GetSafeItem gives second its own item before handing it out. The check above shows that
    // GetItem returns the shared one, so a write through that pointer would reach first as well.
    Xe_Variant* mine = second.GetSafeItem(0, 0);
    ASSERT_NE(mine, nullptr);
    *mine = u"new";
    EXPECT_EQ(Text(first[0]), u"old");
    EXPECT_EQ(Text(second[0]), u"new");

    // The same through array variants.
    Xe_Variant a(first);
    Xe_Variant b(a);
    *b.GetArray()->GetSafeItem(0, 0) = (LONG)5;
    EXPECT_EQ(Text((*a.GetArray())[0]), u"old");
    EXPECT_EQ((*b.GetArray())[0].ToInteger(), 5);

    Xe_VariantList third;
    third = first;
    third += &second;
    // Adding a null list changes nothing, so the count is 1 from first plus 1 from second.
    // Assigning null below also keeps the contents and does not empty the list.
    third += static_cast<const Xe_VariantList*>(nullptr);
    EXPECT_EQ(third.Count(), 2);
    third = static_cast<const Xe_VariantList*>(nullptr);
    EXPECT_EQ(third.Count(), 2);
    third += first;
    EXPECT_EQ(third.Count(), 3);
}
