/*
 * Checks how results carry a code together with a list of messages, and how messages behave when
 * they are raised, copied, searched, printed and compared. A result keeps its code to itself but
 * shares its list with its copies, so a message added through one is seen through the others.
 * Server mode is a process-wide switch that decides whether a message records where and when it
 * was raised, and tests that need it turn it on for their own scope. Variable argument lists end
 * with a null pointer, which AddMsg needs in order to stop.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/clock.h>
#include <xeport/threadid.h>

#include "XeClassLib/Xe_MessageList.h"

namespace {

std::u16string S(const Xe_WString& s) {
    return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s);
}

// A null message gives an empty list, because the loop condition tests the pointer before it asks
// for the count.
std::vector<std::u16string> Args(const Xe_Message* m) {
    std::vector<std::u16string> out;
    for (int i = 0; m && i < m->GetArgCount(); ++i) out.push_back(S(*m->GetArg(i)));
    return out;
}

std::vector<int> Codes(const Xe_Result& r) {
    std::vector<int> out;
    for (int i = 0; i < r.Count(); ++i) out.push_back(r.GetMessageW(i)->GetCode());
    return out;
}

// Server mode is one process-wide flag: every test leaves it off.
struct ServerMode {
    // The destructor sets the mode to 0 rather than to its earlier value, so guards must not be
    // nested: the inner one would switch the mode off for the outer.
    explicit ServerMode(int on) { SetServerMode(on); }
    ~ServerMode() { SetServerMode(0); }
};

// The error codes have their top bit set and are negative as int, while the warning is positive.
// The casts from unsigned make that conversion explicit.
constexpr int kXml = (int)0x83B03001u;
constexpr int kErrA = (int)0x83B00001u;
constexpr int kErrB = (int)0x83B00002u;
constexpr int kWarn = 0x13B00001;

} // namespace

TEST(ResultCodes, ClassGroupAndNumber) {
    EXPECT_EQ(XeMsgClass(kXml), XE_MSGCLASS_ERROR);
    EXPECT_EQ(XeMsgGroup(kXml), XE_MSGGROUP_RUNTIME);
    // The number is the low 16 bits, so 0x83B03001 gives 0x3001.
    EXPECT_EQ(XeMsgNumber(kXml), 0x3001);
    EXPECT_TRUE(XeIsErrorCode(kXml));
    // -1 counts as an error like the composed codes, whereas the start mark belongs to the control
    // class and must not be found by error searches.
    EXPECT_TRUE(XeIsErrorCode(-1));
    EXPECT_FALSE(XeIsErrorCode(kWarn));
    EXPECT_FALSE(XeIsErrorCode(XE_MSG_START_MARK));
    EXPECT_EQ(XeMsgClass(XE_MSG_START_MARK), XE_MSGCLASS_CONTROL);
}

TEST(Result, CodeWithoutMessages) {
    Xe_Result r(5);
    EXPECT_EQ(r.GetLastCode(), 5);
    EXPECT_EQ((int)r, 5);
    // GetCode answers 0 as long as the result has no message list, even though GetLastCode and the
    // int conversion give the stored 5.
    EXPECT_EQ(r.GetCode(), 0);
    EXPECT_EQ(r.Mask(-1), 0);
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(r.GetMessageList(), nullptr);
    EXPECT_EQ(r.GetMessageW(0), nullptr);
    EXPECT_EQ(r.GetLastError(), 0);
    EXPECT_EQ(r.GetStartErrorMsg(), nullptr);
    // Marking needs an existing list; on a bare result it neither adds an entry nor creates a
    // list.
    r.MarkStart();
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(r.GetMessageList(), nullptr);
    EXPECT_TRUE(r.GetLastMsg().IsEmpty());

    r.AddMsg(kXml, "x.cpp", 10, u"a", nullptr);
    EXPECT_EQ(r.GetCode(), kXml);
    EXPECT_EQ(r.Mask(0xFFFF), 0x3001);
    // Assigning a number leaves the list as it is. GetCode now gives 7 because a list exists,
    // although its one message still has the code kXml.
    r = 7; // the code alone
    EXPECT_EQ(r.GetCode(), 7);
    EXPECT_EQ(r.Count(), 1);
}

TEST(Result, AddMsgOutsideServerModeKeepsCodeAndArguments) {
    // The clock is pinned to a time other than 0, so the zero fields below show that no time was
    // recorded.
    xeport::ClockPin(1000, 1700000000123);
    Xe_Result r;
    EXPECT_EQ(r.AddMsg(kXml, "x.cpp", 10, u"a", nullptr), kXml);
    xeport::ClockUnpin();
    ASSERT_EQ(r.Count(), 1);
    const Xe_Message& m = r[0];
    EXPECT_EQ(m.m_tTime, 0);
    EXPECT_EQ(m.m_wMillis, 0);
    EXPECT_EQ(m.m_nProcessId, 0);
    EXPECT_EQ(m.m_nThreadId, 0);
    EXPECT_EQ(m.m_nLine, -1);
    EXPECT_TRUE(m.m_strFile.IsEmpty());
    EXPECT_EQ(m.GetCode(), kXml);
    EXPECT_EQ(Args(&m), std::vector<std::u16string>{u"a"});
}

TEST(Result, AddMsgInServerModeCarriesWhereAndWhen) {
    ServerMode on(1);
    EXPECT_EQ(IsServerMode(), 1);
    xeport::ClockPin(1000, 1700000000123);
    Xe_Result r;
    r.AddMsg(kXml, "x.cpp", 10, u"a", u"b", nullptr);
    xeport::ClockUnpin();
    const Xe_Message* m = r.GetMessageW(0);
    ASSERT_NE(m, nullptr);
    // The pinned 1700000000123 milliseconds are split into 1700000000 seconds and a remainder of
    // 123.
    EXPECT_EQ(m->m_tTime, 1700000000);
    EXPECT_EQ(m->m_wMillis, 123);
    EXPECT_EQ(m->m_nProcessId, (int)GetCurrentProcessId());
    EXPECT_EQ(m->m_nThreadId, (int)GetCurrentThreadId());
    EXPECT_EQ(S(m->m_strFile), u"x.cpp");
    EXPECT_EQ(m->m_nLine, 10);
    EXPECT_EQ(Args(m), (std::vector<std::u16string>{u"a", u"b"}));
}

TEST(Result, CopiesShareMessagesButNotTheCode) {
    Xe_Result a;
    a.AddMsg(kErrA, __FILE__, __LINE__, nullptr);
    Xe_Result b(a);
    EXPECT_EQ(b.GetMessageList(), a.GetMessageList());
    // The second message reaches b through the shared list, but b keeps kErrA as its own code
    // while a moves on to kErrB.
    a.AddMsg(kErrB, __FILE__, __LINE__, u"later", nullptr);
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(b.GetLastCode(), kErrA);
    EXPECT_EQ(a.GetLastCode(), kErrB);
    EXPECT_EQ(Args(b.GetMessageW(1)), std::vector<std::u16string>{u"later"});

    // The list lives as long as any result holds it.
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.GetLastCode(), 0);
    EXPECT_EQ(b.Count(), 2);
    Xe_Result c;
    // Set shares the list as the copy constructor does and takes over b's code, so c still has
    // both messages once a and b have let go.
    c.Set(b);
    b.Clear();
    EXPECT_EQ(Codes(c), (std::vector<int>{kErrA, kErrB}));
    EXPECT_EQ(c.GetLastCode(), kErrA);
}

TEST(Result, AssignmentAppendsOrShares) {
    Xe_Result own, other;
    own.AddMsg(kErrA, __FILE__, __LINE__, nullptr);
    other.AddMsg(kErrB, __FILE__, __LINE__, nullptr);
    other.AddMsg(kWarn, __FILE__, __LINE__, nullptr);

    // This second holder of the list makes the next assignment one between equal lists. Appending
    // there would double the message.
    Xe_Result sharing(own);
    own = sharing; // one list: nothing appended
    EXPECT_EQ(Codes(own), std::vector<int>{kErrA});

    own = other; // own messages first, then the other's
    EXPECT_EQ(Codes(own), (std::vector<int>{kErrA, kErrB, kWarn}));
    EXPECT_EQ(own.GetLastCode(), kWarn);
    EXPECT_EQ(Codes(other), (std::vector<int>{kErrB, kWarn}));
    // The append went into the list itself and not into a new one, so the other holder sees the
    // added messages too.
    EXPECT_EQ(Codes(sharing), (std::vector<int>{kErrA, kErrB, kWarn}));

    Xe_Result empty(3);
    empty = other; // without a list of its own it shares the other's
    EXPECT_EQ(empty.GetMessageList(), other.GetMessageList());
    EXPECT_EQ(empty.GetLastCode(), kWarn);

    // Assigned to itself through a reference, the list must stay at 3 messages and not grow to 6.
    Xe_Result& self = own;
    own = self;
    EXPECT_EQ(own.Count(), 3);
}

TEST(Result, ErrorSearches) {
    Xe_Result r;
    r.AddMsg(kWarn, __FILE__, __LINE__, nullptr);
    EXPECT_EQ(r.GetFirstError(), 0);
    EXPECT_EQ(r.GetLastErrorMsg(), nullptr);
    r.AddMsg(-1, __FILE__, __LINE__, nullptr);
    r.AddMsg(kErrA, __FILE__, __LINE__, nullptr);
    r.AddMsg(2, __FILE__, __LINE__, nullptr);
    // The list is warning, -1, kErrA, 2. The searches skip both ends, so the first error is at
    // index 1 and the last at index 2.
    EXPECT_EQ(r.GetFirstError(), -1);
    EXPECT_EQ(r.GetLastError(), kErrA);
    EXPECT_EQ(r.GetFirstErrorMsg(), r.GetMessageW(1));
    EXPECT_EQ(r.GetLastErrorMsg(), r.GetMessageW(2));
    EXPECT_EQ(r.GetStartError(), -1); // no mark: from the first message
}

TEST(Result, StartErrorLooksAfterTheLastMark) {
    struct Case {
        // A row must not begin with 0: MarkStart adds nothing while the result has no list, and
        // the later indexes would be one too high.
        std::vector<int> codes; // 0 stands for MarkStart
        int expected;
        int expectedIndex; // of the message GetStartErrorMsg gives, -1 for none
    };
    // The answer is the first error behind the last mark. In the third row the marks are at 1 and
    // 3, so kErrA at 0 is ignored and kErrB at 5 comes before kErrA at 6. The second row has
    // nothing after its mark, so it gives 0 and null.
    const Case cases[] = {
        {{kErrA, 0, kErrB}, kErrB, 2},
        {{kErrA, kErrB, 0}, 0, -1},
        {{kErrA, 0, kWarn, 0, kWarn, kErrB, kErrA}, kErrB, 5},
        {{kWarn, kErrA}, kErrA, 1},
    };
    for (const Case& c : cases) {
        Xe_Result r;
        for (int code : c.codes) {
            if (code)
                r.AddMsg(code, __FILE__, __LINE__, nullptr);
            else
                r.MarkStart();
        }
        EXPECT_EQ(r.GetStartError(), c.expected);
        EXPECT_EQ(r.GetStartErrorMsg(),
                  c.expectedIndex < 0 ? nullptr : r.GetMessageW(c.expectedIndex));
    }
    // A mark is an ordinary entry without arguments. It counts as a message and replaces the last
    // code.
    Xe_Result marked;
    marked.AddMsg(kWarn, __FILE__, __LINE__, nullptr);
    marked.MarkStart();
    ASSERT_EQ(marked.Count(), 2);
    EXPECT_EQ(marked[1].GetCode(), XE_MSG_START_MARK);
    EXPECT_EQ(marked[1].GetArgCount(), 0);
    EXPECT_EQ(marked.GetLastCode(), XE_MSG_START_MARK);
}

TEST(Result, MessageTexts) {
    Xe_Result r;
    r.AddMsg(kXml, __FILE__, __LINE__, u"a\\b", u"say \"hi\"", nullptr);
    r.AddMsg(5, __FILE__, __LINE__, nullptr);
    // The whole list is printed one message to a line: code in hex, number of arguments, then the
    // arguments, each in quotes with inner quotes and backslashes escaped.
    EXPECT_EQ(S(r.GetMessageStr()),
              u"\"0x83b03001\",\"2\",\"a\\\\b\",\"say \\\"hi\\\"\"\n\"0x5\",\"0\"\n");
    // With an index only the arguments are given, joined by commas and without outer quotes,
    // though still escaped. A message without arguments gives an empty text, while an index out of
    // range gives "No Message".
    EXPECT_EQ(S(r.GetMessageStr(0, 1252)), u"a\\\\b,say \\\"hi\\\"");
    EXPECT_EQ(S(r.GetMessageStr(1, 1252)), u"");
    EXPECT_EQ(S(r.GetMessageStr(7, 1252)), u"No Message");
    EXPECT_EQ(S(r.GetMessageStr(-1, 1252)), u"No Message");
    EXPECT_EQ(S(r.GetLastMsg()), u"");
    r.AddMsg(kErrA, __FILE__, __LINE__, u"x", u"y", nullptr);
    EXPECT_EQ(S(r.GetLastMsg()), u"x,y");
    EXPECT_EQ(S(Xe_Result().GetMessageStr()), u"");
}

TEST(Message, SetCopiesWhereAndWhenOnlyInServerMode) {
    Xe_Message source;
    source.m_tTime = 99;
    source.m_wMillis = 7;
    source.m_nProcessId = 3;
    source.m_nThreadId = 4;
    source.m_strFile = u"f.cpp";
    source.m_nLine = 12;
    source.m_nCode = kErrA;
    source.m_args.Add(u"one");

    Xe_Message plain;
    plain.m_args.Add(u"zero");
    // Set appends the arguments but replaces the code. A target that should hold only the source's
    // arguments has to be cleared first.
    plain.Set(source);
    EXPECT_EQ(plain.GetCode(), kErrA);
    EXPECT_EQ(plain.m_tTime, 0);
    EXPECT_EQ(plain.m_nLine, -1);
    EXPECT_EQ(Args(&plain), (std::vector<std::u16string>{u"zero", u"one"})); // appended

    ServerMode on(1);
    Xe_Message server;
    server.Set(source);
    EXPECT_EQ(server.m_tTime, 99);
    EXPECT_EQ(server.m_wMillis, 7);
    EXPECT_EQ(server.m_nThreadId, 4);
    EXPECT_EQ(S(server.m_strFile), u"f.cpp");
    EXPECT_EQ(server.m_nLine, 12);

    // Copies take every field whatever the mode.
    SetServerMode(0);
    const Xe_Message copy(source);
    EXPECT_EQ(copy.m_nProcessId, 3);
    EXPECT_EQ(copy.m_nLine, 12);
    Xe_Message cleared(copy);
    // Clear brings the line back to -1, its value for an unknown place, and not to 0. The copy it
    // was made from keeps its argument.
    cleared.Clear();
    EXPECT_EQ(cleared.m_nLine, -1);
    EXPECT_EQ(cleared.GetCode(), 0);
    EXPECT_EQ(cleared.GetArgCount(), 0);
    EXPECT_EQ(copy.GetArgCount(), 1);
}

TEST(MessageList, SharedItemsAreCopiedBeforeWriting) {
    Xe_Message m;
    m.m_nCode = kErrA;
    m.m_args.Add(u"a");
    Xe_MessageList first;
    EXPECT_EQ(first.Add(&m), 0);
    EXPECT_EQ(first.Add(nullptr), -1);
    Xe_MessageList second(first);
    // The copied list shares its items, so a write must go through GetSafeItem, which gives this
    // list an item of its own first. Otherwise the change to kErrB would show up in the first list
    // as well.
    Xe_Message* mine = second.GetSafeItem(0);
    ASSERT_NE(mine, nullptr);
    mine->m_nCode = kErrB;
    EXPECT_EQ(first[0].GetCode(), kErrA);
    EXPECT_EQ(second[0].GetCode(), kErrB);
    EXPECT_EQ(second.GetSafeItem(1), nullptr);
    EXPECT_EQ(second.GetItem(-1), nullptr);

    // Append returns the list, which allows the chained call, and a null list adds nothing.
    second.Append(&first)->Append(nullptr);
    ASSERT_EQ(second.Count(), 2);
    EXPECT_EQ(second.GetItem(1), first.GetItem(0)); // appended items are shared
}

TEST(MessageHandler, ComparesByCodeOrBySourceInServerMode) {
    Xe_MessageHandler& h = Xe_Message::_XeMessageHandler;
    Xe_Message a, b;
    // The two codes lie so far apart that their difference does not fit an int: 0x83B00001 minus
    // 0x7FFFFFFF wraps to the positive 0x03B00002. The order therefore has to come from comparing
    // and not from subtracting.
    a.m_nCode = kErrA; // negative
    b.m_nCode = 0x7FFFFFFF;
    a.m_strFile = u"B.cpp";
    b.m_strFile = u"a.cpp";
    a.m_nLine = 5;
    b.m_nLine = 9;
    EXPECT_LT(h._CompareItem(&a, &b), 0);
    EXPECT_GT(h._CompareItem(&b, &a), 0);
    // In server mode the file name decides first, ignoring case, and the line number second. The
    // codes no longer matter: with the same file and line the items are equal despite different
    // codes.
    ServerMode on(1);
    EXPECT_GT(h._CompareItem(&a, &b), 0);
    b.m_strFile = u"b.CPP";
    EXPECT_LT(h._CompareItem(&a, &b), 0);
    b.m_nLine = 5;
    EXPECT_EQ(h._CompareItem(&a, &b), 0);
}
