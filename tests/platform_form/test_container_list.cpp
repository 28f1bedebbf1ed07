// Lists and stacks of containers: lookups by object and id, occurrences, and entries
// whose container has been destroyed since it was listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "XePlatformLib/Xe_ContainerList.h"
#include "XePlatformLib/Xe_Form.h"

namespace {

std::unique_ptr<Xe_Form> FormWithId(const WCHAR* id) {
    auto form = std::make_unique<Xe_Form>();
    form->SetID(id);
    return form;
}

TEST(ContainerList, DeleteRemovesOnlyTheFirstOccurrence) {
    auto a = FormWithId(u"a");
    auto b = FormWithId(u"b");
    Xe_ContainerList list;
    list.Add(a.get());
    list.Add(b.get());
    list.Add(a.get());
    EXPECT_EQ(1, list.Delete(a.get()));
    ASSERT_EQ(2, list.Count());
    EXPECT_EQ(b.get(), list[0]);
    EXPECT_EQ(a.get(), list[1]);
    EXPECT_EQ(0, list.Find(b.get()));
    EXPECT_EQ(1, list.FindContainer(static_cast<Xe_Object*>(a.get())));
    EXPECT_EQ(1, list.Delete(a.get()));
    EXPECT_EQ(0, list.Delete(a.get()));
    EXPECT_EQ(-1, list.Find(a.get()));
}

TEST(ContainerList, OccurrencesOfAnIdIgnoreCase) {
    auto w1 = FormWithId(u"Win");
    auto other = FormWithId(u"other");
    auto w2 = FormWithId(u"WIN");
    auto w3 = FormWithId(u"win");
    Xe_ContainerList list;
    for (Xe_Form* f : {w1.get(), other.get(), w2.get(), w3.get()}) list.Add(f);

    EXPECT_EQ(w1.get(), list.GetSafeItem(0, Xe_WString(u"win")));
    EXPECT_EQ(w2.get(), list.GetSafeItem(1, Xe_WString(u"win")));
    EXPECT_EQ(w3.get(), list.GetSafeItem(2, Xe_WString(u"win")));
    EXPECT_EQ(nullptr, list.GetSafeItem(3, Xe_WString(u"win")));
    EXPECT_EQ(3, list.CountWindow(u"win"));
    EXPECT_EQ(0, list.CountWindow(u"none"));
    EXPECT_EQ(0, list.Find(Xe_WString(u"win")));
    EXPECT_EQ(other.get(), list.FindContainer(Xe_WString(u"OTHER")));
    EXPECT_EQ(nullptr, list.FindContainer(Xe_WString(u"none")));
}

// A destroyed container stays in the list (the list does not own it); no lookup may
// touch it, and the id lookups go on to the live entries after it.
TEST(ContainerList, LookupsSkipDestroyedContainers) {
    auto gone = FormWithId(u"w");
    auto live = FormWithId(u"w");
    Xe_ContainerList list;
    list.Add(gone.get());
    list.Add(live.get());
    gone.reset();

    EXPECT_EQ(1, list.Find(Xe_WString(u"w")));
    EXPECT_EQ(live.get(), list.FindContainer(Xe_WString(u"w")));
    EXPECT_EQ(live.get(), list.GetSafeItem(0, Xe_WString(u"w")));
    EXPECT_EQ(nullptr, list.GetSafeItem(1, Xe_WString(u"w")));
    EXPECT_EQ(1, list.CountWindow(u"w"));
    list.CloseAll();
    EXPECT_EQ(0, list.OnDraw(nullptr, 0, 0).GetLastCode());
    EXPECT_EQ(0, list.LoadForm(-1).GetLastCode());
    EXPECT_EQ(0, list.LoadForm(0).GetLastCode());
}

TEST(ContainerStack, PopTakesTheLastAndAnEmptyStackGivesNone) {
    auto a = FormWithId(u"a");
    auto b = FormWithId(u"b");
    Xe_ContainerStack stack;
    EXPECT_EQ(nullptr, stack.Pop());
    stack.Push(a.get());
    stack.Push(b.get());
    EXPECT_EQ(b.get(), stack.Pop());
    EXPECT_EQ(a.get(), stack.Pop());
    EXPECT_EQ(nullptr, stack.Pop());
}

} // namespace

// A form passed as a number names that form while it lives and nothing after, even
// when a new form takes over its address.
TEST(ContainerNumbers, ANumberNamesItsLiveFormOnly) {
    EXPECT_EQ(0, XeContainerNumber(nullptr));
    for (LONG bad : {0, -1, 0x7FFFFFFF}) EXPECT_EQ(nullptr, XeContainerFromNumber(bad));
    // One place that holds a form, then another one.
    void* place = ::operator new(sizeof(Xe_Form));
    Xe_Form* a = new (place) Xe_Form;
    auto b = FormWithId(u"b");
    const LONG na = XeContainerNumber(a), nb = XeContainerNumber(b.get());
    EXPECT_GT(na, 0);
    EXPECT_GT(nb, 0);
    EXPECT_NE(na, nb);
    EXPECT_EQ(na, XeContainerNumber(a));
    EXPECT_EQ(a, XeContainerFromNumber(na));
    EXPECT_EQ(b.get(), XeContainerFromNumber(nb));

    a->~Xe_Form();
    EXPECT_EQ(nullptr, XeContainerFromNumber(na));
    Xe_Form* c = new (place) Xe_Form;
    ASSERT_EQ(static_cast<void*>(a), static_cast<void*>(c));
    EXPECT_EQ(nullptr, XeContainerFromNumber(na));
    const LONG nc = XeContainerNumber(c);
    EXPECT_NE(na, nc);
    EXPECT_EQ(c, XeContainerFromNumber(nc));
    // A form taken out of the live registry (closed) is named by its number no more.
    Xe_Object::UnRegisterContainer(b.get());
    EXPECT_EQ(nullptr, XeContainerFromNumber(nb));
    c->~Xe_Form();
    ::operator delete(place);
}

// The table holds the forms alive, not every form that was ever numbered.
TEST(ContainerNumbers, NumbersOfFormsGoneAreLetGo) {
    std::vector<LONG> numbers;
    for (int i = 0; i < 500; ++i) {
        auto form = FormWithId(u"f");
        numbers.push_back(XeContainerNumber(form.get()));
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers.end(), std::unique(numbers.begin(), numbers.end()));
    for (LONG n : numbers) EXPECT_EQ(nullptr, XeContainerFromNumber(n));
}
