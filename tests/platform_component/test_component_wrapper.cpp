// Component wrappers and the wrapper list: creation through the platform manager,
// the forwarders' answers without a component, lookups and the tab-order sort; and
// a component's own window through its life.
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>
#include <xeport/module.h>

#include <climits>

#include <vector>

#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "component_fixtures.h"

namespace {

// The values do not fit a signed int, so the casts turn them into the negative results that the
// wrappers return and the tests compare with.
enum : int {
    kNoObject = (int)0x83b03009,
    kNotFound = (int)0x83b01010,
    kEmptyObject = (int)0x83b03044,
};

// Reads at most 63 characters, since the buffer must also hold the terminator. The buffer starts
// zeroed, so a call that fails gives the same empty string as a window without text.
std::u16string WText(HWND hwnd) {
    WCHAR buf[64] = {};
    GetWindowTextW(hwnd, buf, 64);
    return buf;
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        // No WS_VISIBLE here: the parent stays hidden, which matters to tests that ask whether a
        // child is visible.
        m_top = CreateWindowExW(0, PlainClass(), u"top", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_top);
    }
    // The components under test are locals of the test body, so they are gone before their parent
    // window is destroyed here. Raw child windows still alive go down with it.
    void TearDown() override { DestroyWindow(m_top); }
    RecordingForm form;
    HWND m_top = nullptr;
};

TEST_F(WindowTest, TheWindowFollowsTheStateOnceCreated) {
    WindowComponent c(m_top);
    c.InitObject(&form, u"Edit");
    Xe_NamedStrList attrs;
    // Both attributes are only stored by CreateComponent. InitComponent is the step that carries
    // them to the window, so the order of the two calls decides when the text appears.
    attrs.AddStr(u"Text", u"first", 0);
    attrs.AddStr(u"Enable", u"false", 0);
    ASSERT_EQ(0, c.CreateComponent(u"e", &attrs, nullptr, 10, 0));
    HWND hwnd = c.GetHandle();
    ASSERT_NE(nullptr, hwnd);
    EXPECT_EQ(0, c.IsInit());
    EXPECT_EQ(std::u16string(), WText(hwnd)); // creation stores only
    EXPECT_EQ(0, c.InitComponent());
    EXPECT_EQ(std::u16string(u"first"), WText(hwnd));
    // IsWindowVisible is true only if every ancestor is visible as well, so the child is required
    // to be visible only when m_top is.
    EXPECT_TRUE(IsWindowVisible(hwnd) || !IsWindowVisible(m_top));
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    // Once InitComponent has run, a property change goes straight through to the window without
    // another call.
    c.SetProperty(u"Text", nullptr, Xe_Variant(u"second"));
    EXPECT_EQ(std::u16string(u"second"), WText(hwnd));
    EXPECT_EQ(0, c.DestroyComponent());
}

// The last argument, 1, selects design mode. A component with the window style must then end up
// with a window or its creation gives -1; a nonvisual one has none to make and gives 0.
// WindowComponent does make one under m_top, so it passes.
TEST_F(WindowTest, DesignModeWithoutAWindowFailsCreation) {
    HookComponent windowed(XE_COMSTYLE_WINDOW), hidden(XE_COMSTYLE_NONVISUAL);
    windowed.InitObject(&form, u"X");
    hidden.InitObject(&form, u"X");
    EXPECT_EQ(-1, windowed.CreateComponent(u"a", nullptr, nullptr, 10, 1));
    EXPECT_EQ(0, hidden.CreateComponent(u"b", nullptr, nullptr, 10, 1));
    WindowComponent real(m_top);
    real.InitObject(&form, u"X");
    EXPECT_EQ(0, real.CreateComponent(u"c", nullptr, nullptr, 10, 1));
}

// A component with the window style answers for its own handle and for windows nested below it at
// any depth. A container answers for its own handle alone, so a child placed in it is not found.
TEST_F(WindowTest, FindByWindowReachesDescendantsOfWindowedComponentsOnly) {
    WindowComponent windowed(m_top, XE_COMSTYLE_WINDOW);
    WindowComponent boxed(m_top, XE_COMSTYLE_CONTAINER);
    windowed.InitObject(&form, u"A");
    boxed.InitObject(&form, u"B");
    windowed.CreateComponent(u"a", nullptr, nullptr, 10, 0);
    boxed.CreateComponent(u"b", nullptr, nullptr, 11, 0);
    HWND inA = CreateWindowExW(0, PlainClass(), u"", WS_CHILD, 0, 0, 5, 5, windowed.GetHandle(),
                               nullptr, nullptr, nullptr);
    HWND deep =
        CreateWindowExW(0, PlainClass(), u"", WS_CHILD, 0, 0, 5, 5, inA, nullptr, nullptr, nullptr);
    HWND inB = CreateWindowExW(0, PlainClass(), u"", WS_CHILD, 0, 0, 5, 5, boxed.GetHandle(),
                               nullptr, nullptr, nullptr);
    Xe_ComponentWrapper wa, wb;
    wa.SetComponent(&windowed);
    wb.SetComponent(&boxed);
    Xe_ComponentWrapperList list;
    // The null entry must be skipped by the search yet still counted, which is why the first real
    // wrapper is expected at position 1 and not 0.
    list.Add(nullptr);
    list.Add(&wa);
    list.Add(&wb);
    EXPECT_EQ(1, list.FindComponent(windowed.GetHandle()));
    // This window is a grandchild of the component's window, so looking at the direct parent alone
    // would miss it.
    EXPECT_EQ(1, list.FindComponent(deep));
    EXPECT_EQ(2, list.FindComponent(boxed.GetHandle()));
    EXPECT_EQ(kNotFound, list.FindComponent(inB));
    // The search climbs from the given window to its ancestors and never downwards, so the common
    // parent of both components belongs to neither.
    EXPECT_EQ(kNotFound, list.FindComponent(m_top));
    // The cast picks the overload that looks for an object rather than a window handle. It
    // compares the component held by each wrapper, whatever its style.
    EXPECT_EQ(2, list.FindComponent(static_cast<const Xe_Object*>(&boxed)));
    EXPECT_EQ(kNotFound, list.FindComponent(static_cast<const Xe_Object*>(&form)));
    // The components are stack objects, so the wrappers let go of them before either goes out of
    // scope.
    wa.SetComponent(nullptr);
    wb.SetComponent(nullptr);
}

// ---- the wrapper

TEST(Wrapper, CreateObjectFreesTheOwnedComponentFirstAndKeepsItsNames) {
    RecordingForm form;
    // The component records its own end here: FreeObject accounts for 1 and the destructor for 2,
    // so 3 means that both have run.
    int watch = 0;
    HookComponent* held = new HookComponent;
    held->m_pWatch = &watch;
    Xe_ComponentWrapper w;
    // The fields are set directly so that the wrapper starts out owning a component, the state in
    // which CreateObject has something to release first.
    w.m_pComponent = held;
    w.m_bOwns = 1;
    EXPECT_EQ(kNoObject,
              w.CreateObject(&form, u"Button", u"btn", u"NoSuchType", u"XeNoSuchModule"));
    EXPECT_EQ(1, watch); // FreeObject ran, the object was not deleted
    EXPECT_EQ(nullptr, w.GetComponent());
    EXPECT_EQ(0, w.IsInited());
    // The names are stored even though creation failed, so the wrapper still tells what it was
    // meant to hold.
    EXPECT_EQ(Xe_WString(u"btn"), w.m_strID);
    EXPECT_EQ(Xe_WString(u"NoSuchType"), w.m_strTypeName);
    EXPECT_EQ(Xe_WString(u"XeNoSuchModule"), w.m_strModuleName);
    EXPECT_EQ(&form, w.m_pContainer);
    // This has to be an ASSERT, because the next line indexes the first report. The missing type
    // travels to the form as the report's first argument.
    ASSERT_EQ(1, form.Reported(kNoObject));
    EXPECT_EQ(std::u16string(u"NoSuchType"), form.m_reports[0].args.at(0));
    // FreeObject leaves this fixture's memory alone, so the test deletes it, which brings the
    // counter from 1 to 3.
    delete held;
    EXPECT_EQ(3, watch);
}

// An empty wrapper must take every one of these calls without touching a component. Calls that
// could not be carried out give -1, while the yes/no questions, FireEvent, MoveWindow,
// SetEventFunction and OnStartEventForComponent give 0. Handles and contexts come back null and
// texts empty.
TEST(Wrapper, ForwardersAnswerWithoutAComponent) {
    Xe_ComponentWrapper w;
    Xe_Variant v;
    Xe_NamedStrList attrs;
    Xe_DOMElement e;
    SIZE size{};
    Xe_WString text;
    EXPECT_EQ(-1, w.OnDraw(nullptr, 0, 0));
    EXPECT_EQ(-1, w.GetComponentStyle());
    EXPECT_EQ(0, w.IsDefault());
    EXPECT_EQ(0, w.IsEscape());
    EXPECT_EQ(nullptr, w.GetHandle());
    RECT r = w.GetRect();
    // The four edges are or-ed together, so the result is 0 only if each of them is 0.
    EXPECT_EQ(0, r.left | r.top | r.right | r.bottom);
    EXPECT_EQ(-1, w.GetTabIndex());
    EXPECT_EQ(0, w.FireEvent(99907));
    EXPECT_EQ(nullptr, w.GetContext(u"x"));
    EXPECT_EQ(nullptr, w.GetContext());
    EXPECT_EQ(-1, w.GetProperty(u"Text", nullptr, v));
    EXPECT_EQ(-1, w.SetProperty(u"Text", nullptr, v));
    EXPECT_EQ(-1, w.CallMethod(u"GetType", nullptr, v));
    EXPECT_EQ(0, w.MoveWindow(1, 2, 3, 4));
    EXPECT_EQ(-1, w.ReqCache(attrs));
    EXPECT_EQ(-1, w.GetWorkArea(size));
    EXPECT_EQ(-1, w.SaveXML(e, u"x"));
    EXPECT_EQ(-1, w.SetPIDBitmap(nullptr));
    EXPECT_EQ(-1, w.HasDesignBitmap());
    EXPECT_EQ(-1, w.SetComponentStyle(u"s"));
    EXPECT_EQ(Xe_WString(), w.GetEventFunction(u"OnClick"));
    EXPECT_EQ(0, w.SetEventFunction(u"OnClick", u"f"));
    EXPECT_EQ(-1, w.ResetProperty(&e));
    EXPECT_EQ(-1, w.GetContents(text));
    EXPECT_EQ(-1, w.SetContents(text));
    EXPECT_EQ(-1, w.SetPersistData(&text));
    EXPECT_EQ(Xe_WString(), w.GetPersistData());
    EXPECT_EQ(-1, w.EditPersistData(nullptr));
    EXPECT_EQ(0, w.OnStartEventForComponent(nullptr, &v));
    // The one forwarder here with an error code of its own; callers that test for -1 would miss
    // it.
    EXPECT_EQ(kEmptyObject, w.CallReservedMethod(u"x", nullptr, nullptr));
    EXPECT_EQ(-1, w.OnLoadCompleted(u"d", 0, u"", 0));
    EXPECT_EQ(-1, w.OnFail(u"d", 0, u""));
    EXPECT_EQ(-1, w.CanColumnChange(u"d", u"c", v, v, 0));
    EXPECT_EQ(-1, w.OnColumnChanged(u"d", u"c", v, v, 0));
    EXPECT_EQ(-1, w.CanRowPosChange(u"d", 0, 1));
    EXPECT_EQ(-1, w.OnRowPosChanged(u"d", 0, 1));
    EXPECT_EQ(-1, w.OnRowInserted(u"d", 0, 1));
    EXPECT_EQ(-1, w.OnRowDeleting(u"d", 0, 1));
    EXPECT_EQ(-1, w.OnRowDeleted(u"d", 0, 1));
    // CreateComponent only sets up a component that is already there. Without an earlier
    // CreateObject or SetComponent it has nothing to work on.
    EXPECT_EQ(-1, w.CreateComponent(u"x", nullptr, nullptr, nullptr, 10, 0));
    EXPECT_EQ(-1, w.DestroyComponent());
}

TEST(Wrapper, CreateComponentAppliesPersistedDataThenCreatesAndDestroyDeletes) {
    RecordingForm form;
    // Stands in for a component that keeps persisted data: it records what the wrapper passes to
    // it so that the test can compare it afterwards.
    struct Persisting : HookComponent {
        LONG SetPersistData(const Xe_WString* data) override {
            m_persist = *data;
            return 0;
        }
        LONG OnSetProperty(const _EXPR_OBJPROP_INFO*, const Xe_VariantList*,
                           const Xe_Variant&) override {
            return -2;
        }
        // Keeps the persistence switch for the test and passes every other property on to the base
        // class, so an attribute such as Width still takes effect.
        LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                         const Xe_Variant& value) override {
            if (name.CompareNoCase(u"UsePersistData") == 0) {
                m_use = value.ToString();
                return 0;
            }
            return Xe_Component::SetProperty(name, args, value);
        }
        Xe_WString m_persist, m_use;
    };
    int watch = 0;
    Persisting* p = new Persisting;
    p->m_pWatch = &watch;
    p->InitObject(&form, u"Grid");
    Xe_ComponentWrapper w;
    w.SetComponent(p);
    Xe_NamedStrList attrs;
    // Spelled with a small d, unlike the name in Persisting::SetProperty, so the test also depends
    // on property names being matched without regard to case.
    attrs.AddStr(u"UsePersistdata", u"TRUE", 0);
    attrs.AddStr(u"Width", u"40", 0);
    Xe_WString data(u"saved");
    // One call does both halves: the persisted text reaches SetPersistData and the attributes
    // reach the properties. The number 12 passed here comes back as tab index 3 below.
    EXPECT_EQ(0, w.CreateComponent(u"grid1", &attrs, nullptr, &data, 12, 0));
    EXPECT_EQ(Xe_WString(u"TRUE"), p->m_use);
    EXPECT_EQ(Xe_WString(u"saved"), p->m_persist);
    EXPECT_EQ(3, w.GetTabIndex());
    EXPECT_EQ(40, w.GetRect().right);
    EXPECT_EQ(Xe_WString(u"Grid"), p->GetTagID());
    // ResetProperty gives the wrapper the component's new id.
    Xe_DOMElement e;
    e.AddAttrStr(u"id", u"grid2", 1);
    w.ResetProperty(&e);
    EXPECT_EQ(Xe_WString(u"grid2"), w.m_strID);
    // DestroyComponent deletes the component, so the test neither deletes p nor uses it after this
    // line.
    EXPECT_EQ(0, w.DestroyComponent());
    EXPECT_EQ(2, watch); // deleted through its destructor, never freed
    EXPECT_EQ(nullptr, w.GetComponent());
}

// Set takes over the component and the id but leaves the target's ownership flag as it was, so
// copying a wrapper does not by itself change who must delete the component.
TEST(Wrapper, SetKeepsItsOwnOwnership) {
    HookComponent c;
    Xe_ComponentWrapper a, b;
    a.SetComponent(&c);
    a.m_strID = u"x";
    b.m_bOwns = 1;
    EXPECT_EQ(1, b.Set(a));
    EXPECT_EQ(&c, b.GetComponent());
    EXPECT_EQ(Xe_WString(u"x"), b.m_strID);
    EXPECT_EQ(1, b.m_bOwns);
    // The wrapper still points at the stack object, so its claim to own it is withdrawn before it
    // goes out of scope.
    b.m_bOwns = 0;
    a.SetComponent(nullptr);
}

TEST(Wrapper, DesignBitmapsOnlyOutsideRealMode) {
    HookComponent c;
    c.CreateComponent(u"c", nullptr, nullptr, 10, 1);
    Xe_ComponentWrapper w;
    w.SetComponent(&c);
    // Any non-null value will do as a handle, because the bitmap is only stored and asked about,
    // not drawn.
    HBITMAP bitmap = (HBITMAP)(INT_PTR)0x1234;
    ASSERT_EQ(1, IsRealMode());
    EXPECT_EQ(-1, w.SetPIDBitmap(bitmap));
    EXPECT_EQ(-1, w.HasDesignBitmap());
    // Called on the component itself, past the wrapper's own check. The first question after
    // leaving real mode still gets -1, which shows that nothing was stored here.
    c.SetPIDBitmap(bitmap); // ignored in real mode
    SetRealMode(0);
    EXPECT_EQ(-1, w.HasDesignBitmap());
    EXPECT_EQ(0, w.SetPIDBitmap(bitmap));
    EXPECT_EQ(0, w.HasDesignBitmap());
    // The mode is shared by the whole process, so it is put back for the tests that follow.
    SetRealMode(1);
    w.SetComponent(nullptr);
}

// ---- the list

TEST(WrapperList, IndexPastTheEndGivesTheEmptyWrapper) {
    Xe_ComponentWrapperList list;
    HookComponent c;
    Xe_ComponentWrapper w;
    w.SetComponent(&c);
    list.Add(&w);
    EXPECT_EQ(&w, &list[0]);
    // Indexing never fails: any position outside the list leads to one empty wrapper, which
    // answers like a wrapper without a component. GetSafeItem gives null instead, so only its
    // callers can tell a missing entry.
    Xe_ComponentWrapper& empty = list[5];
    EXPECT_EQ(-1, empty.GetTabIndex());
    EXPECT_EQ(nullptr, empty.GetHandle());
    // The same object serves positions below and above the range, so anything written through one
    // would be seen through the other.
    EXPECT_EQ(&empty, &list[-1]);
    EXPECT_EQ(nullptr, list.GetSafeItem(5));
    w.SetComponent(nullptr);
}

// Wrappers over components with tab indexes; -1 in the input stands for a null entry.
struct TabList {
    explicit TabList(std::vector<int> tabs) {
        for (int t : tabs) {
            // A null entry takes a place in the list but not in the wrappers vector. For {4, -1,
            // 2} the list has three entries, while the tab index 2 belongs to wrapper 1.
            if (t < 0) {
                list.Add(nullptr);
                continue;
            }
            comps.push_back(new HookComponent);
            comps.back()->SetTabIndex(t);
            wrappers.push_back(new Xe_ComponentWrapper);
            wrappers.back()->SetComponent(comps.back());
            list.Add(wrappers.back());
        }
    }
    ~TabList() {
        for (auto* w : wrappers) {
            // The components are deleted separately below, so each wrapper must let go of its own
            // before it is deleted.
            w->SetComponent(nullptr);
            delete w;
        }
        for (auto* c : comps) delete c;
    }
    // Reads the list back in the notation of the input, with -1 for a null entry, so that cases
    // can be written as plain numbers.
    std::vector<int> Order() {
        std::vector<int> out;
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(list.GetItem(i) ? list.GetItem(i)->GetTabIndex() : -1);
        return out;
    }
    Xe_ComponentWrapperList list;
    std::vector<HookComponent*> comps;
    std::vector<Xe_ComponentWrapper*> wrappers;
};

TEST(WrapperList, SortByTabIndex) {
    struct {
        std::vector<int> in;
        // 1 sorts upwards, while 0 and 2 both sort downwards. A null entry ranks below every
        // index: {4, -1, 2} gives -1 first going up and last going down.
        int order;
        std::vector<int> out;
    } cases[] = {
        {{5, 3, 9}, 1, {3, 5, 9}},
        {{5, 9, 3, 1}, 1, {1, 3, 5, 9}},
        {{5, 9, 3, 1}, 0, {9, 5, 3, 1}},
        {{5, 9, 3, 1}, 2, {9, 5, 3, 1}},
        {{7}, 1, {7}},
        {{}, 1, {}},
        {{4, -1, 2}, 1, {-1, 2, 4}},
        {{4, -1, 2}, 0, {4, 2, -1}},
        {{2, 2, 1, 2}, 1, {1, 2, 2, 2}},
    };
    for (auto& k : cases) {
        TabList t(k.in);
        EXPECT_EQ(0, t.list.Sort(k.order));
        EXPECT_EQ(k.out, t.Order()) << k.in.size() << " order " << k.order;
    }
}

// Equal tab indexes keep the places the sort has always given them (the tab order of
// a form with repeated indexes), with null entries among them; a long sorted list, the
// slow case of the pivot, still ends in order.
TEST(WrapperList, SortKeepsThePlacesOfEqualIndexes) {
    struct {
        std::vector<int> in;
        int order;
        // In the first case position 6 holds index 0, then 1, 9, 4 hold index 1, then 3, 8, 7 hold
        // index 2, and 2, 5, 0 hold index 3. A stable sort would give 1, 4, 9 for the second
        // group, so replacing the algorithm changes the tab order.
        std::vector<int> wrappers; // positions in the input's wrappers, -1 for a null entry
    } cases[] = {
        {{3, 1, 3, 2, 1, 3, 0, 2, 2, 1}, 1, {6, 1, 9, 4, 3, 8, 7, 2, 5, 0}},
        {{3, 1, 3, 2, 1, 3, 0, 2, 2, 1}, 0, {0, 5, 2, 3, 7, 8, 4, 1, 9, 6}},
        {{2, -1, 2, 1, -1, 2, 1}, 1, {-1, -1, 4, 2, 1, 3, 0}},
        {{4, 4, 4, 4, 4}, 1, {0, 1, 2, 3, 4}},
    };
    for (auto& k : cases) {
        TabList t(k.in);
        EXPECT_EQ(0, t.list.Sort(k.order));
        std::vector<int> got;
        for (int i = 0; i < t.list.Count(); ++i) {
            // Null entries are never put into the wrappers vector, so the search runs to its end
            // for them and they are recorded as -1.
            auto at = std::find(t.wrappers.begin(), t.wrappers.end(), t.list.GetItem(i));
            got.push_back(at == t.wrappers.end() ? -1 : (int)(at - t.wrappers.begin()));
        }
        EXPECT_EQ(k.wrappers, got) << k.in.size() << " order " << k.order;
    }
    std::vector<int> sorted(3000);
    // The input ascends and the sort below descends, so the expected result is the exact reverse
    // and every entry has to move.
    for (int i = 0; i < 3000; ++i) sorted[i] = i;
    TabList t(sorted);
    EXPECT_EQ(0, t.list.Sort(0));
    std::vector<int> expected(sorted.rbegin(), sorted.rend());
    EXPECT_EQ(expected, t.Order());
}

TEST(WrapperList, CompareTabIndexPutsMissingEntriesBelow) {
    TabList t({5, -1, 3});
    // Two present entries compare by the difference of their indexes, 5 - 3 = 2, and order 0 flips
    // the sign. With one entry null the answer is a fixed 1 or -1 rather than a difference, and
    // two nulls are equal.
    EXPECT_EQ(2, t.list.CompareTabIndex(0, 2, 1));
    EXPECT_EQ(-2, t.list.CompareTabIndex(0, 2, 0));
    EXPECT_EQ(-1, t.list.CompareTabIndex(1, 0, 1));
    EXPECT_EQ(1, t.list.CompareTabIndex(0, 1, 1));
    EXPECT_EQ(1, t.list.CompareTabIndex(1, 0, 0));
    EXPECT_EQ(0, t.list.CompareTabIndex(1, 1, 1));
}

// Ids live in the wrapper and tags in the component. A wrapper without a component can therefore
// be found by id but takes no part in lookups or counts by tag.
TEST(WrapperList, LookupsByIdAndTag) {
    RecordingForm form;
    HookComponent a, b, c, d;
    a.InitObject(&form, u"Button");
    b.InitObject(&form, u"Edit");
    c.InitObject(&form, u"BUTTON");
    d.InitObject(&form, u"button");
    Xe_ComponentWrapper wa, wb, wc, wd, none;
    wa.SetComponent(&a);
    wb.SetComponent(&b);
    wc.SetComponent(&c);
    wd.SetComponent(&d);
    wa.m_strID = u"ok";
    wb.m_strID = u"name";
    none.m_strID = u"ghost";
    Xe_ComponentWrapperList list;
    // Positions are wa 0, none 1, wb 2, wc 3 and wd 4, the numbers expected from the id lookups
    // below.
    for (auto* w : {&wa, &none, &wb, &wc, &wd}) list.Add(w);
    EXPECT_EQ(2, list.FindComponent(Xe_WString(u"NAME")));
    EXPECT_EQ(1, list.FindComponent(Xe_WString(u"ghost")));
    // A missing id gives -1, unlike the lookups by window or object, which give the not-found
    // code.
    EXPECT_EQ(-1, list.FindComponent(Xe_WString(u"nope")));
    // The number is a rank among the matching tags, not a list position. Button matches wa, wc and
    // wd in any case, so rank 1 is wc and rank 3 is past the last one.
    EXPECT_EQ(&wc, list.GetSafeItem(Xe_WString(u"Button"), 1));
    EXPECT_EQ(&wa, list.GetSafeItem(Xe_WString(u"button"), 0));
    EXPECT_EQ(nullptr, list.GetSafeItem(Xe_WString(u"Button"), 3));
    EXPECT_EQ(3, list.Count(Xe_WString(u"Button")));
    EXPECT_EQ(1, list.Count(Xe_WString(u"edit")));
    EXPECT_EQ(0, list.Count(Xe_WString(u"Grid")));
    for (auto* w : {&wa, &wb, &wc, &wd}) w->SetComponent(nullptr);
}

// The first wrapper whose id equals the name without regard to case, found the slow way.
int ScanFor(const Xe_ComponentWrapperList& list, const char16_t* name) {
    // Reads each wrapper's present id and keeps no state, so its answer cannot go stale and can
    // serve as the reference for FindComponent.
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetItem(i) && list.GetItem(i)->m_strID.CompareNoCase(name) == 0) return i;
    return -1;
}

TEST(WrapperList, IdLookupsFollowEveryChangeOfTheList) {
    // "\u212A" (Kelvin sign) folds to "k" at run time; "\u00C9" has no ASCII fold.
    const char16_t* ids[] = {u"ok", u"Name", u"NAME", u"\u212Aey", u"key", u"", u"\u00C9t\u00E9", u"Grid"};
    // The expected positions come from ScanFor, so whatever CompareNoCase decides about letters
    // outside ASCII is what the lookup has to match. "gri" is only the beginning of an id and must
    // not be taken for "Grid".
    const char16_t* names[] = {u"OK",  u"name", u"KEY",  u"\u212Aey", u"\u00E9T\u00C9",
                               u"\u00C9t\u00E9", u"",  u"grid", u"gri", u"nope"};
    // Sized once and never grown, because the list keeps the addresses of these elements.
    std::vector<Xe_ComponentWrapper> wrappers(std::size(ids));
    for (size_t i = 0; i < std::size(ids); ++i) wrappers[i].m_strID = ids[i];
    HookComponent hooked;
    // Gives this wrapper a component, which the later step through ResetProperty needs in order to
    // take over an id.
    wrappers[7].SetComponent(&hooked);
    Xe_ComponentWrapperList list;
    for (auto& w : wrappers) list.Add(&w);

    // Run after each step, this both checks the answers and leaves the list having just served
    // lookups, so the next change has to renew anything the list remembered from them.
    auto expectLikeTheScan = [&](const char* step) {
        for (const char16_t* name : names)
            EXPECT_EQ(ScanFor(list, name), list.FindComponent(Xe_WString(name)))
                << step << ": " << Xe_WString(name).GetLength();
    };
    struct Step {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; they reach the
        // list and the wrappers through their parameters.
        void (*change)(Xe_ComponentWrapperList&, std::vector<Xe_ComponentWrapper>&);
    };
    // Each step works on what the one before left. When wrappers[4] becomes "OK", the "ok" at
    // position 0 still wins; once wrappers[0] is renamed, the answer moves to position 3, since
    // one entry was removed earlier.
    const Step steps[] = {
        {"added", [](auto&, auto&) {}},
        {"first of two equal ids removed", [](auto& l, auto&) { l.Delete(1, 1); }},
        {"renamed to an earlier id", [](auto&, auto& w) { w[4].SetID(u"OK"); }},
        {"renamed away", [](auto&, auto& w) { w[0].SetID(u"gone"); }},
        {"inserted in front", [](auto& l, auto& w) { l.Insert(0, &w[4]); }},
        {"exchanged", [](auto& l, auto&) { l.Exchange(0, l.Count() - 1); }},
        {"moved", [](auto& l, auto&) { l.Move(l.Count() - 1, 1); }},
        {"set over", [](auto& l, auto& w) { l.Set(2, &w[1]); }},
        {"entry nulled and packed", [](auto& l, auto&) { l.Set(0, nullptr); }},
        {"packed", [](auto& l, auto&) { l.Pack(); }},
        {"changed in place, told", [](auto& l, auto& w) { w[6].m_strID = u"name"; l.Reindex(); }},
        {"sorted", [](auto& l, auto&) { l.Sort(1); }},
        {"renamed by the component's id",
         [](auto&, auto& w) {
             Xe_DOMElement e;
             e.AddAttrStr(u"id", u"Key", 1);
             w[7].ResetProperty(&e);
         }},
        {"appended after lookups", [](auto& l, auto& w) { l.Add(&w[1]); }},
        {"cleared", [](auto& l, auto&) { l.Clear(); }},
        {"refilled", [](auto& l, auto& w) {
             for (auto& x : w) l.Add(&x);
         }},
    };
    for (const Step& step : steps) {
        step.change(list, wrappers);
        expectLikeTheScan(step.what);
    }
    // A copy keeps answering for its own entries after the original changes.
    Xe_ComponentWrapperList copy = list;
    list.Delete(0, 3);
    EXPECT_EQ(ScanFor(copy, u"grid"), copy.FindComponent(Xe_WString(u"grid")));
    EXPECT_EQ(ScanFor(list, u"grid"), list.FindComponent(Xe_WString(u"grid")));
    // Declared after the vector, the component is destroyed first, so the wrapper must not go on
    // pointing at it.
    wrappers[7].SetComponent(nullptr);
}

TEST(WrapperList, AnIdChangedInPlaceIsNotFoundUnderItsOldName) {
    Xe_ComponentWrapper a, b;
    a.m_strID = u"a";
    b.m_strID = u"b";
    Xe_ComponentWrapperList list;
    list.Add(&a);
    list.Add(&b);
    EXPECT_EQ(0, list.FindComponent(Xe_WString(u"A")));
    a.m_strID = u"c"; // behind the list's back
    // A remembered position must be checked against the entry's present id before it is returned,
    // or the old name would still give 0 here.
    EXPECT_EQ(-1, list.FindComponent(Xe_WString(u"a")));
    // A miss cannot be taken at its word either: the new id has to be found although neither SetID
    // nor Reindex was called.
    EXPECT_EQ(0, list.FindComponent(Xe_WString(u"C")));
}

// ---- making components through the platform manager's modules

class ModuleWrapperTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xeport::ComponentFolderAdd(BinDir().c_str()));
        Xe_Result r = GetPlatformGlobalMng()->LoadComponentDll(BinDir().c_str(), u"1000", u"",
                                                               u"XeTestButton", u"XeTestButton");
        ASSERT_EQ(0, (int)r);
    }
    void TearDown() override {
        // The destructors of module components are code inside the module, so every test must
        // destroy its components before this unloads it.
        GetPlatformGlobalMng()->FreeAllComponentDll(nullptr);
        xeport::ComponentFoldersReset();
    }
    RecordingForm form;
};

TEST_F(ModuleWrapperTest, TheRegisteredModuleMakesTheTypeOrItsDefaultComponent) {
    // The first type is one the module makes and the second is not. Both must yield a component,
    // because a registered module falls back to its default one.
    struct {
        const WCHAR* type;
    } cases[] = {{u"TestButton"}, {u"NotMadeHere"}};
    for (auto& k : cases) {
        Xe_ComponentWrapper w;
        EXPECT_EQ(0, w.CreateObject(&form, u"Button", u"b1", k.type, u"XeTestButton"));
        ASSERT_NE(nullptr, w.GetComponent()) << N(Xe_WString(k.type));
        EXPECT_EQ(1, w.m_bOwns);
        // The module's own component, linked to the form with the tag.
        EXPECT_EQ(Xe_WString(u"caption"), Xe_WString(w.GetComponent()->GetDefaultProp()));
        EXPECT_EQ(Xe_WString(u"Button"), w.GetComponent()->GetTagID());
        EXPECT_EQ(static_cast<Xe_Object*>(&form), w.GetComponent()->GetParentContext());
        int watch = 0;
        // The component comes from another module, so the test passes its counter through
        // ReservedMethod instead of setting a field as it does with its own fixtures.
        w.GetComponent()->ReservedMethod(u"watch", &watch, nullptr);
        EXPECT_EQ(0, w.DestroyComponent());
        EXPECT_EQ(2, watch); // its destructor ran, in its module
    }
    // Falling back to the default component does not count as a failure, so nothing is reported to
    // the form.
    EXPECT_EQ(0, form.Reported(kNoObject));
}

TEST_F(ModuleWrapperTest, AnUnregisteredModuleNameIsServedByAnyLoadedModule) {
    Xe_ComponentWrapper w;
    EXPECT_EQ(0, w.CreateObject(&form, u"Button", u"b1", u"TestButton", u"XeAliasModule"));
    ASSERT_NE(nullptr, w.GetComponent());
    // The name now leads to the module that answered.
    EXPECT_GE(GetPlatformGlobalMng()->FindLibItem(u"XeAliasModule"), 0);
    // Destroyed here, while the module that holds its code is still loaded.
    w.DestroyComponent();
    Xe_ComponentWrapper none;
    // With an unregistered module name an unknown type gets no default component, unlike the
    // registered name in the test above.
    EXPECT_EQ(kNoObject, none.CreateObject(&form, u"Grid", u"g", u"NoType", u"XeOtherAlias"));
    EXPECT_EQ(nullptr, none.GetComponent());
}

} // namespace
