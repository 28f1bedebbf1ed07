// Forms on several user-interface threads make and destroy bars and joints at once, all
// with the same ids: the registry every splitter joins serves them together, and each
// joint binds the bars of its own form only.
#include <gtest/gtest.h>
#include <xeport/mfc.h>
#include <xeport/user.h>

#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "components/XeSplit/Xe_Split.h"
#include "components/XeSplit/Xe_SplitJoint.h"
#include "thread_form.h"

namespace {

using xecomtest::ThreadForm;

Xe_NamedStrList
Attributes(std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs) {
    Xe_NamedStrList list;
    for (const auto& p : pairs) list.AddStr(Xe_WString(p.first), Xe_WString(p.second), 0);
    return list;
}

template <class T>
std::unique_ptr<T> Make(ThreadForm& form, const char16_t* id, const Xe_NamedStrList& attributes,
                        int controlId) {
    auto part = std::make_unique<T>();
    part->InitObject(&form, Xe_WString(u"split"));
    part->CreateComponent(Xe_WString(id), &attributes, nullptr, controlId, 0);
    return part;
}

// One thread's rounds: a form with two bars and a joint between them, checked and torn
// down again. What went wrong is counted.
struct Rounds {
    int unbound = 0;    // a side without its bar
    int foreign = 0;    // a side bound to a bar of another form
    int unrecorded = 0; // a bar without the joint's record
    int left = 0;       // a splitter still registered after its end
};

void RunRounds(std::latch& start, int rounds, Rounds& out) {
    start.arrive_and_wait();
    for (int round = 0; round < rounds; ++round) {
        CWnd window;
        if (!window.CreateEx(0, nullptr, u"form", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                             nullptr)) {
            ++out.unbound;
            continue;
        }
        auto form = std::make_unique<ThreadForm>(window.m_hWnd);
        auto left = Make<Xe_Split>(*form, u"L",
                                   Attributes({{u"Direct", u"VERT"},
                                               {u"Left", u"0"},
                                               {u"Top", u"100"},
                                               {u"Width", u"100"},
                                               {u"Height", u"6"}}),
                                   10);
        auto joint = Make<Xe_SplitJoint>(*form, u"J",
                                         Attributes({{u"Left", u"100"},
                                                     {u"Top", u"100"},
                                                     {u"Width", u"6"},
                                                     {u"Height", u"6"},
                                                     {u"JointLeft", u"L"},
                                                     {u"JointRight", u"R"}}),
                                         11);
        // The right bar comes after the joint: registering, it takes the joint's side.
        auto right = Make<Xe_Split>(*form, u"R",
                                    Attributes({{u"Direct", u"VERT"},
                                                {u"Left", u"106"},
                                                {u"Top", u"100"},
                                                {u"Width", u"100"},
                                                {u"Height", u"6"}}),
                                    12);
        for (int side : {XE_SPLIT_LEFT, XE_SPLIT_RIGHT}) {
            Xe_Split* bar = joint->BoundBar(side);
            Xe_Split* own = side == XE_SPLIT_LEFT ? left.get() : right.get();
            if (!bar)
                ++out.unbound;
            else if (bar != own)
                ++out.foreign;
            if (own->FindJointBinding(joint.get()) != 0) ++out.unrecorded;
        }
        // The ids set again look the bars up again while the other forms come and go.
        for (int again = 0; again < 20; ++again) {
            const char16_t* id = again % 2 ? u"L" : u"R";
            joint->SetProperty(Xe_WString(again % 2 ? u"JointLeft" : u"JointRight"), nullptr,
                               Xe_Variant(id));
        }
        if (joint->BoundBar(XE_SPLIT_LEFT) != left.get()) ++out.foreign;
        if (joint->BoundBar(XE_SPLIT_RIGHT) != right.get()) ++out.foreign;
        // A move of one bar reaches the joint of this form only.
        right->MoveWindow(106, 120, 100, 6);
        if (joint->GetRect().top != 120 || left->GetRect().top != 120) ++out.foreign;
        std::vector<Xe_SplitComp*> parts{left.get(), joint.get(), right.get()};
        for (Xe_SplitComp* part : parts) part->DestroyComponent();
        for (Xe_SplitComp* part : parts) out.left += Xe_SplitComp::IsRegistered(part) ? 1 : 0;
        right.reset();
        joint.reset();
        left.reset();
        form.reset();
        window.DestroyWindow();
    }
}

TEST(SplitThreads, JointsOnFormsOfSeveralThreadsBindTheirOwnFormsBars) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 60;
    std::latch start(kThreads);
    std::vector<Rounds> found(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] { RunRounds(start, kRounds, found[i]); });
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0, found[i].unbound);
        EXPECT_EQ(0, found[i].foreign);
        EXPECT_EQ(0, found[i].unrecorded);
        EXPECT_EQ(0, found[i].left);
    }
}

} // namespace
