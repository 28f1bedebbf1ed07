// The script debugger link: its core rules on their own, and whole sessions with a
// fake debugger on the other end of the per-user socket. Every wait of the fake
// debugger is bounded; when one fails it closes its socket, which lets a stopped
// script run on, so no test can hang.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <xeport/usersock.h>

#include "XeScriptLib/Xe_DebugContext.h"
#include "XeScriptLib/Xe_Expr.h"
#include "XeScriptLib/Xe_Script.h"
#include "script_doubles.h"
#include "xe_fake_debugger.h"

namespace {

using xetest::Narrow;

using Msg = xetest::DebugMsg;
using xetest::FakeDebugger;
const int kWaitMs = FakeDebugger::kWaitMs;

// Each byte is widened on its own, which is right for the ASCII names used here but would garble
// UTF-8.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The text is cut by TextLength() instead of relying on a terminating zero in szText.
std::string TextOf(const Xe_DebugControlData& d) { return Narrow(Xe_WString(d.szText, d.TextLength())); }

// The argument is copied into m_ first because it is mostly a Read() or Ask(), which moves socket
// traffic; evaluating it three times would consume further messages. The checks are EXPECTs, so
// after a mismatch the debugger thread goes on with its dialogue and does not leave the script
// side waiting.
#define EXPECT_MSG(m, c, v, t)                                                                                 \
    do {                                                                                                       \
        const Msg m_ = (m);                                                                                    \
        EXPECT_EQ(m_.code, (c));                                                                               \
        EXPECT_EQ(m_.value, (v)) << "code " << m_.code;                                                        \
        EXPECT_EQ(m_.text, (t)) << "code " << m_.code;                                                         \
    } while (0)

// The numbers at the right count from 0, while break lines, run-to lines and the "main,N" of a
// stop count from 1: a stop at "main,10" is about to run the line marked 9. The values on the way:
// x becomes 2, y = sub(2) = 4, x = 4 + 1 = 5, y = sub(5) = 10, x = 0.
const char16_t* kMain = u"function sub(a) {\n"  // 0
                        u"  var r = a * 2;\n"   // 1
                        u"  return r;\n"        // 2
                        u"}\n"                  // 3
                        u"function main() {\n"  // 4
                        u"  var x = 1;\n"       // 5
                        u"  var y = 2;\n"       // 6
                        u"  x = x + 1;\n"       // 7
                        u"  y = sub(x);\n"      // 8
                        u"  x = y + 1;\n"       // 9
                        u"  y = sub(x);\n"      // 10
                        u"  x = 0;\n"           // 11
                        u"}\n";                 // 12

// The user pointer is the vector given to SetExitHook, so it has to outlive the link's last call
// of the hook.
void RecordExit(void* user, int code) { static_cast<std::vector<int>*>(user)->push_back(code); }

// The debugger thread plays its side in a fixed order while this thread runs InitContext and then
// the script; the two meet at the socket. A stop blocks the script until a run or step command
// arrives, so adding or moving one Read() or Write() shifts what the later ones receive.
TEST(DebugLinkSession, BreakQueriesStepsAndStopThroughTheHook) {
    FakeDebugger dbg;
    // Listening begins before the thread and before InitContext, so the connect finds a socket
    // even if the debugger has not reached Accept() yet.
    ASSERT_TRUE(dbg.Listen("s1"));
    std::thread debugger([&] {
        if (!dbg.Accept()) {
            ADD_FAILURE() << "no connection";
            return;
        }
        // The greeting comes unasked: the process id as its value and the part of the link text
        // before the colon as its text.
        EXPECT_MSG(dbg.Read(), 100, (int)getpid(), "s1");
        EXPECT_MSG(dbg.Ask(200, 10, "main"), 210, 1, "main");
        // Value 0 means nothing was added. Source names match without regard to case, so this line
        // is already set; the negative line and the empty source name below get the same answer.
        EXPECT_MSG(dbg.Ask(200, 10, "MAIN"), 210, 0, "MAIN");
        EXPECT_MSG(dbg.Ask(200, -1, "main"), 210, 0, "main");
        EXPECT_MSG(dbg.Ask(200, 4, ""), 210, 0, "");
        // 100 stores a text and 300 gives it back, ignoring the "x" sent with the request. The
        // script side reads the same text through GetStoredText().
        EXPECT_MSG(dbg.Ask(100, 0, "kept"), 110, 1, "kept");
        EXPECT_MSG(dbg.Ask(300, 0, "x"), 310, 1, "kept");
        EXPECT_MSG(dbg.Ask(777, 5, "odd"), 777, 5, "odd"); // unknown: comes back as sent
        // This gets no reply. It ends the exchange inside InitContext, which has been answering
        // the queries above and now returns 0.
        dbg.Write(600);

        EXPECT_MSG(dbg.Read(), 500, 0, "main,10");
        EXPECT_MSG(dbg.Ask(400), 401, 10, "main");
        const int length = (int)std::char_traits<char16_t>::length(kMain);
        EXPECT_MSG(dbg.Ask(410, 0, "main"), 411, length, "main");
        EXPECT_MSG(dbg.Ask(410, 0, "other"), 411, 0, "other");
        // The offset may lie anywhere in the source. Two characters before the end, the closing
        // brace and its newline are left, so the value, which counts the characters sent, is 2.
        EXPECT_MSG(dbg.Ask(420, length - 2, "main"), 421, 2, "}\n");
        EXPECT_MSG(dbg.Ask(430), 431, 1, "");
        EXPECT_MSG(dbg.Ask(440, 0), 441, 1, "main:main,9"); // the line from 0 here
        EXPECT_MSG(dbg.Ask(440, 1), 441, 0, "");
        EXPECT_MSG(dbg.Ask(460), 461, 2, "");
        // Value 1 says there is a variable at that index and 0 ends the list, as for index 2
        // below. The stop comes before its line runs, so x is still 2 and y is sub(2) = 4.
        EXPECT_MSG(dbg.Ask(470, 0), 471, 1, "x:2");
        EXPECT_MSG(dbg.Ask(470, 1), 471, 1, "y:4");
        EXPECT_MSG(dbg.Ask(470, 2), 471, 0, "");
        // The expression sees the variables of the stopped frame: 2 * 10 + 4 = 24. In the replies
        // to 500 the value is a status, 0 for success, and the result travels as text.
        EXPECT_MSG(dbg.Ask(500, 0, "x * 10 + y"), 510, 0, "24");
        EXPECT_MSG(dbg.Ask(500, 0, "sub(y)"), 510, 0, "8"); // no stop inside
        EXPECT_MSG(dbg.Ask(500, 0, ""), 510, 1, "");
        EXPECT_MSG(dbg.Ask(500, 0, "x - - y"), 510, XE_EXPR_SYNTAXERROR, "");

        dbg.Write(620); // the next line
        EXPECT_MSG(dbg.Read(), 500, 0, "main,11");
        dbg.Write(620); // into the call
        EXPECT_MSG(dbg.Read(), 500, 0, "main,2");
        EXPECT_MSG(dbg.Ask(430), 431, 2, "");
        EXPECT_MSG(dbg.Ask(440, 1), 441, 1, "main:sub,1");
        // Just the parameter a counts so far: the stop is before the line that declares r.
        EXPECT_MSG(dbg.Ask(460), 461, 1, "");
        EXPECT_MSG(dbg.Ask(470, 0), 471, 1, "a:5");
        // 450 selects the frame that variable queries look at. Frame 0 is main, the outermost, so
        // the next query finds x there although the script stands in sub; index 2 is refused
        // because there are two frames.
        EXPECT_MSG(dbg.Ask(450, 0), 451, 1, "");
        EXPECT_MSG(dbg.Ask(470, 0), 471, 1, "x:5");
        EXPECT_MSG(dbg.Ask(450, 2), 451, 0, "");
        dbg.Write(610); // the next line of the top frame's function, not the selected one
        EXPECT_MSG(dbg.Read(), 500, 0, "main,3");
        dbg.Write(630); // out of sub, then the next line of main
        EXPECT_MSG(dbg.Read(), 500, 0, "main,12");
        dbg.Write(640, 13, "MAIN");
        EXPECT_MSG(dbg.Read(), 500, 0, "main,13");
        dbg.Write(900);
        EXPECT_MSG(dbg.Read(), 900, 0, "");
        // Code 0 is what Read() gives once the other end has hung up.
        EXPECT_EQ(dbg.Read().code, 0);
    });

    std::vector<int> exits;
    LONG rc = -1;
    {
        Xe_DebugContext link;
        link.SetExitHook(RecordExit, &exits);
        EXPECT_EQ(link.InitContext(u"s1:4242"), 0);
        EXPECT_EQ(GetDebugContext(), &link);
        EXPECT_EQ(XeGetScriptDebugLink(), &link);
        EXPECT_EQ(link.GetStoredText(), Xe_WString(u"kept"));
        Xe_Script script;
        ASSERT_EQ(script.Parse(u"main", kMain, nullptr, nullptr), 0);
        Xe_Variant result;
        rc = script.ExecFunc(u"main", 0, nullptr, result);
        EXPECT_EQ(link.GetDebugMode(), 0);
        // The stop command reaches the hook once, with code -1.
        EXPECT_EQ(exits, std::vector<int>{-1});
        // Clear() takes the link out of both globals. It comes before the join because the
        // debugger thread is still reading until the connection ends.
        link.Clear();
        EXPECT_EQ(GetDebugContext(), nullptr);
        EXPECT_EQ(XeGetScriptDebugLink(), nullptr);
    }
    debugger.join();
    EXPECT_EQ(rc, XE_EXPR_HOSTGONE); // every running call ended, nothing exited
}

TEST(DebugLinkSession, AStoppedScriptRunsOnWhenTheDebuggerCloses) {
    FakeDebugger dbg;
    ASSERT_TRUE(dbg.Listen("s2"));
    std::thread debugger([&] {
        if (!dbg.Accept()) return;
        EXPECT_EQ(dbg.Read().code, 100);
        EXPECT_MSG(dbg.Ask(200, 8, "main"), 210, 1, "main");
        dbg.Write(600);
        EXPECT_MSG(dbg.Read(), 500, 0, "main,8");
        // The socket closes while the script is stopped and waits for a command. The run then ends
        // normally: ExecFunc gives 0 instead of XE_EXPR_HOSTGONE, and the exit hook is not called.
        dbg.Close();
    });
    std::vector<int> exits;
    Xe_DebugContext link;
    link.SetExitHook(RecordExit, &exits);
    ASSERT_EQ(link.InitContext(u"s2:1"), 0);
    Xe_Script script;
    ASSERT_EQ(script.Parse(u"main", kMain, nullptr, nullptr), 0);
    Xe_Variant result;
    EXPECT_EQ(script.ExecFunc(u"main", 0, nullptr, result), 0);
    debugger.join();
    EXPECT_EQ(link.GetDebugMode(), 0);
    EXPECT_FALSE(link.IsInit());
    EXPECT_TRUE(exits.empty());
    link.Clear();
    EXPECT_EQ(GetDebugContext(), nullptr);
}

// Only socket reads and writes have time-outs: a debugger that stops reading, or
// leaves a message half sent, loses the link and the script runs on.
TEST(DebugLinkSession, StalledDebuggerLosesTheLink) {
    FakeDebugger dbg;
    ASSERT_TRUE(dbg.Listen("s5"));
    // Written by the script side and polled by the debugger thread, hence atomic.
    std::atomic<bool> gaveUp{false};
    std::thread debugger([&] {
        if (!dbg.Accept()) return;
        EXPECT_EQ(dbg.Read().code, 100);
        dbg.Write(600);
        EXPECT_MSG(dbg.Read(), 200, 0, "start");
        // Reads nothing more until the runtime has given up on its writes.
        for (int i = 0; i < 500 && !gaveUp; ++i) usleep(10000);
        // Reads off the backlog until the hang-up gives code 0; the count bounds the loop.
        for (int i = 0; i < 100000 && dbg.Read().code > 0; ++i) {
        }
    });
    Xe_DebugContext link;
    // The time-out, in milliseconds, has to be set before the writes that are meant to fail.
    link.SetIoTimeout(50);
    ASSERT_EQ(link.InitContext(u"s5:1"), 0);
    link.SendMessageStr(Xe_WString(u"start"));
    // 255 characters is the longest text a message takes, so the unread socket fills up after
    // fewer messages.
    const Xe_WString trace(std::u16string(255, u't').c_str());
    int sent = 0;
    while (link.IsInit() && sent < 100000) link.SendMessageStr(trace), ++sent;
    EXPECT_FALSE(link.IsInit());
    EXPECT_LT(sent, 100000);
    // Raised before the join, or the debugger thread would sit out its 500 waits of 10 ms, about 5
    // seconds.
    gaveUp = true;
    link.Clear();
    debugger.join();

    FakeDebugger half;
    ASSERT_TRUE(half.Listen("s6"));
    std::thread debugger2([&] {
        if (!half.Accept()) return;
        EXPECT_EQ(half.Read().code, 100);
        half.Write(600);
        EXPECT_MSG(half.Read(), 500, 0, "main,8");
        // The stopped runtime gets these two bytes and no more, so its read runs into the 100 ms
        // time-out and the link is dropped.
        const BYTE start[2] = {8, 0};
        EXPECT_TRUE(xeport::UserSocketWrite(half.Fd(), start, 2, kWaitMs));
        EXPECT_EQ(half.Read().code, 0); // the runtime hung up
    });
    Xe_DebugContext link2;
    link2.SetIoTimeout(100);
    ASSERT_EQ(link2.InitContext(u"s6:1"), 0);
    // The break line is set by a direct call on the thread that later runs the script, so it is in
    // place before ExecFunc without any message from the debugger.
    Xe_DebugControlData q;
    q.nCommand = 200;
    q.nValue = 8;
    q.SetText(u"main");
    link2.DoDebugContol(q);
    Xe_Script script;
    ASSERT_EQ(script.Parse(u"main", kMain, nullptr, nullptr), 0);
    Xe_Variant result;
    EXPECT_EQ(script.ExecFunc(u"main", 0, nullptr, result), 0);
    EXPECT_EQ(link2.GetDebugMode(), 0);
    link2.Clear();
    debugger2.join();
}

TEST(DebugLinkSession, StopAsFirstCommandLeavesTheLinkOff) {
    FakeDebugger dbg;
    ASSERT_TRUE(dbg.Listen("s3"));
    std::thread debugger([&] {
        if (!dbg.Accept()) return;
        EXPECT_EQ(dbg.Read().code, 100);
        dbg.Write(900);
        EXPECT_EQ(dbg.Read().code, 900); // from Clear
    });
    Xe_DebugContext link;
    EXPECT_EQ(link.InitContext(u"s3:1"), -1);
    // Unlike a refused link text, a stop at this point leaves the link registered although
    // InitContext gives -1, so Clear() is still needed.
    EXPECT_EQ(GetDebugContext(), &link);
    EXPECT_EQ(link.GetDebugMode(), 0);
    EXPECT_EQ(link.AddCallFuncInfo(100, nullptr, nullptr, nullptr, 0, Xe_WString()), -1);
    // Sends the 900 the debugger thread is waiting for, so it must come before the join.
    link.Clear();
    debugger.join();
}

TEST(DebugLinkSession, RefusedLinkTexts) {
    // One character more than is taken, for the name and for the number.
    const std::string longName(32, 'n');
    const std::string longWindow(32, '1');
    // The refusals cover empty parts, a zero number, trailing letters, overlong parts and
    // characters a name may not have. The last text is well formed and fails because nobody
    // listens under that name.
    const std::vector<std::string> texts = {"", "nocolon", "s4:0", "s4:", ":5", "s4:12x", longName + ":5",
                                            "s4:" + longWindow, "../s4:5", "a b:5", "s4/x:5", "nolistener:5"};
    FakeDebugger dbg; // a listener under the right name: refusals are the text's
    ASSERT_TRUE(dbg.Listen("s4"));
    for (const std::string& t : texts) {
        Xe_DebugContext link;
        const std::u16string w = Wide(t);
        EXPECT_EQ(link.InitContext(w.c_str()), -1) << t;
        EXPECT_EQ(GetDebugContext(), nullptr) << t;
        EXPECT_FALSE(link.IsInit());
    }
    // 31 characters each is the most that is taken.
    std::thread debugger([&] {
        if (!dbg.Accept()) return;
        EXPECT_EQ(dbg.Read().code, 100);
        dbg.Write(600);
        EXPECT_EQ(dbg.Read().code, 900);
    });
    Xe_DebugContext link;
    // Thirty-one nines do not fit a 64-bit integer, yet the text is taken: the limit is on its
    // length, not on its value.
    EXPECT_EQ(link.InitContext(Wide("s4:" + std::string(31, '9')).c_str()), 0);
    link.Clear();
    debugger.join();
}

TEST(DebugLinkSocket, PeerIsTheSameUser) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both ends of a socketpair belong to this process, so the user ids must match.
    EXPECT_TRUE(xeport::UserSocketPeerIsSelf(pair[0]));
    close(pair[0]);
    close(pair[1]);
    std::string path;
    EXPECT_FALSE(xeport::UserSocketPath("../x", path));
    EXPECT_FALSE(xeport::UserSocketPath(".hidden", path));
    ASSERT_TRUE(xeport::UserSocketPath("debug-a", path));
    EXPECT_EQ(xeport::UserSocketConnect(path), -1); // nobody listens
}

// ---------------------------------------------------------------- the core alone

Xe_DebugControlData Query(Xe_DebugContext& link, int code, int value = 0, const std::u16string& text = u"") {
    Xe_DebugControlData d;
    d.nCommand = code;
    d.nValue = value;
    d.SetText(text.c_str(), (int)text.size());
    // The answer is written over the request in d, which is why the same structure is returned.
    link.DoDebugContol(d);
    return d;
}

TEST(DebugLinkCore, BreakLinesPerSource) {
    Xe_DebugContext link;
    struct Case {
        int code, line;
        const char16_t* source;
        int reply, value;
    } cases[] = {
        {200, 3, u"a", 210, 1}, {200, 3, u"A", 210, 0}, {200, 1, u"a", 210, 1}, {200, 0, u"b", 210, 1},
        {220, 3, u"a", 230, 1}, {220, 3, u"a", 230, 0}, {220, 7, u"zz", 230, 0}, {220, 0, u"B", 230, 1},
    };
    for (const Case& c : cases) {
        Xe_DebugControlData d = Query(link, c.code, c.line, c.source);
        EXPECT_EQ(d.nCommand, c.reply) << c.code << " " << c.line;
        EXPECT_EQ(d.nValue, c.value) << c.code << " " << c.line;
        EXPECT_EQ(TextOf(d), Narrow(Xe_WString(c.source)));
    }
    EXPECT_EQ(link.IsBreakLine(u"A", 1), 1);
    EXPECT_EQ(link.IsBreakLine(u"a", 3), 0);
    EXPECT_EQ(link.IsBreakLine(u"b", 0), 0); // its entry went with its last line
    link.SetDebugMode(0);
    EXPECT_EQ(link.IsBreakLine(u"a", 1), 0);
}

TEST(DebugLinkCore, SourceTextsInChunks) {
    Xe_DebugContext link;
    std::u16string text(1000, u'q');
    // A marker at offset 300 shows that a chunk starts exactly at the offset asked for.
    text[300] = u'S';
    EXPECT_EQ(link.AddScriptSrcText(u"m", text.c_str()), 0);
    EXPECT_EQ(link.AddScriptSrcText(u"a", u"x"), 0);
    // The text now counts two uses, so the first delete below leaves its 1000 characters readable,
    // the second removes it and a third finds nothing.
    EXPECT_EQ(link.AddScriptSrcText(u"M", u"ignored"), 1); // counted, not replaced
    EXPECT_EQ(Query(link, 410, 0, u"m").nValue, 1000);
    // A chunk holds the smaller of 255 and what is left: at 300 that is 255 of 700, at 900 it is
    // 100. An offset at the end or below zero gives an empty chunk, not an error.
    struct Case {
        int offset, count;
    } cases[] = {{300, 255}, {900, 100}, {999, 1}, {1000, 0}, {-1, 0}};
    for (const Case& c : cases) {
        Xe_DebugControlData d = Query(link, 420, c.offset, u"m");
        EXPECT_EQ(d.nCommand, 421);
        EXPECT_EQ(d.nValue, c.count) << c.offset;
        EXPECT_EQ(d.TextLength(), c.count) << c.offset;
    }
    EXPECT_EQ(Query(link, 420, 300, u"m").szText[0], u'S');
    EXPECT_EQ(Query(link, 420, 0, u"none").nValue, 0);
    EXPECT_EQ(link.DeleteScriptSrcName(u"m"), 1);
    EXPECT_EQ(Query(link, 410, 0, u"m").nValue, 1000);
    EXPECT_EQ(link.DeleteScriptSrcName(u"m"), 1);
    EXPECT_EQ(Query(link, 410, 0, u"m").nValue, 0);
    EXPECT_EQ(link.DeleteScriptSrcName(u"m"), 0);
}

TEST(DebugLinkCore, FramesAndModes) {
    Xe_DebugContext link;
    // These serve as identities: the link compares their addresses, and neither function is run.
    Xe_ScriptFunc f, g;
    Xe_ScriptContext* ctx = nullptr;
    EXPECT_EQ(link.AddCallFuncInfo(0, nullptr, nullptr, ctx, 0, Xe_WString(u"Event:b1.OnClick")), 1);
    EXPECT_EQ(link.AddCallFuncInfo(100, nullptr, &f, ctx, 4, Xe_WString(u"Function:f:5")), 1);
    // A function that is already on top is not pushed a second time; the 0 reports this and the
    // depth stays 2.
    EXPECT_EQ(link.AddCallFuncInfo(100, nullptr, &f, ctx, 4, Xe_WString(u"Function:f:5")), 0);
    EXPECT_EQ(link.GetCallDepth(), 2);
    EXPECT_EQ(TextOf(Query(link, 440, 0)), "Event:b1.OnClick");
    // Deleting gives the depth that remains, but 0 also when the function is not on top. The two
    // zeros differ in effect, as the unchanged depth shows; an empty stack gives -1.
    EXPECT_EQ(link.DeleteCallFuncInfo(100, nullptr, &g, ctx), 0); // not on top: nothing
    EXPECT_EQ(link.GetCallDepth(), 2);
    link.SetCurLineNo(7);
    Xe_DebugControlData d = Query(link, 440, 1);
    EXPECT_EQ(d.nValue, 1);
    EXPECT_EQ(TextOf(d), ":,7"); // a function without source or name
    // Leaving the stepped function in mode 300 stops at the next line anywhere...
    link.SetDebugBreakMode(300, &f, -1);
    EXPECT_EQ(link.DeleteCallFuncInfo(100, nullptr, &f, ctx), 1);
    // ...unless that is an event frame, where the run goes on.
    EXPECT_EQ(link.GetDebugMode(), 100);
    link.SetDebugBreakMode(300, &f, -1);
    EXPECT_EQ(link.AddCallFuncInfo(100, nullptr, &g, ctx, 0, Xe_WString()), 1);
    EXPECT_EQ(link.AddCallFuncInfo(100, nullptr, &f, ctx, 0, Xe_WString()), 1);
    // Here g lies below f, so leaving the stepped function changes mode 300 to 200 instead of 100.
    EXPECT_EQ(link.DeleteCallFuncInfo(100, nullptr, &f, ctx), 2);
    EXPECT_EQ(link.GetDebugMode(), 200);
    EXPECT_EQ(link.DeleteCallFuncInfo(100, nullptr, &g, ctx), 1);
    EXPECT_EQ(link.DeleteCallFuncInfo(0, nullptr, nullptr, ctx), 0);
    EXPECT_EQ(link.DeleteCallFuncInfo(0, nullptr, nullptr, ctx), -1);
    // Contexts are not read while no script is stopped.
    EXPECT_EQ(Query(link, 460).nValue, 0);
    d = Query(link, 500, 0, u"1 + 1");
    EXPECT_EQ(d.nCommand, 510);
    EXPECT_EQ(d.nValue, 1);
    link.SetDebugMode(0);
    EXPECT_EQ(link.AddCallFuncInfo(100, nullptr, &f, ctx, 0, Xe_WString()), -1);
    EXPECT_EQ(link.DeleteCallFuncInfo(100, nullptr, &f, ctx), -1);
    EXPECT_EQ(link.SendMessageStr(Xe_WString(u"trace")), 0);
}

TEST(DebugLinkCore, CommandsSetModes) {
    Xe_DebugContext link;
    Xe_ScriptFunc f;
    // The step commands take their function from the top frame, so f has to be on the stack first.
    link.AddCallFuncInfo(100, nullptr, &f, nullptr, 0, Xe_WString());
    // Each case sends value 12, but 640 alone keeps it as the target line; the 900 after it puts
    // the line back to -1. The order therefore matters.
    struct Case {
        int command, mode;
        bool steps;
    } cases[] = {{600, 100, false}, {610, 300, true}, {620, 200, true},
                 {630, 400, true},  {640, 500, false}, {900, 0, false}};
    for (const Case& c : cases) {
        Xe_DebugControlData d;
        d.nCommand = c.command;
        d.nValue = 12;
        d.SetText(u"src");
        EXPECT_EQ(link.ApplyControlCmd(d), 1);
        EXPECT_EQ(link.GetDebugMode(), c.mode) << c.command;
        EXPECT_EQ(link.GetStepFunc(), c.steps ? &f : nullptr) << c.command;
        EXPECT_EQ(link.GetTargetLine(), c.command == 640 ? 12 : -1);
    }
    EXPECT_EQ(link.GetTargetSrc(), Xe_WString(u"src"));
    Xe_DebugControlData d;
    d.nCommand = 601;
    // An unknown command gives 0 and leaves the mode as the last case set it.
    EXPECT_EQ(link.ApplyControlCmd(d), 0);
    EXPECT_EQ(link.GetDebugMode(), 0);
}

TEST(DebugLinkCore, FramesOnTheWire) {
    Xe_DebugControlData d;
    d.nCommand = 500;
    d.nValue = -2;
    // 45 characters over the limit: SetText cuts the text to 255, which makes the frame exactly
    // MAX_FRAME bytes.
    std::u16string longText(300, u'z');
    d.SetText(longText.c_str());
    EXPECT_EQ(d.TextLength(), 255);
    BYTE frame[Xe_DebugControlData::MAX_FRAME];
    const size_t n = d.Encode(frame);
    EXPECT_EQ(n, (size_t)Xe_DebugControlData::MAX_FRAME);
    Xe_DebugControlData back;
    size_t used = 0;
    // One byte short gives 0, meaning that more input is needed, while a malformed frame gives -1.
    // A reader has to keep the two apart: wait on the first, give up on the second.
    EXPECT_EQ(back.Decode(frame, n - 1, used), 0);
    EXPECT_EQ(back.Decode(frame, n, used), 1);
    EXPECT_EQ(used, n);
    EXPECT_EQ(back.nCommand, 500);
    EXPECT_EQ(back.nValue, -2);
    EXPECT_EQ(back.TextLength(), 255);
    const BYTE tooShort[] = {6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const BYTE odd[] = {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Refused from the announced length alone, 0x0210 = 528 in little-endian order, without
    // waiting for the body.
    const BYTE tooLong[] = {0x10, 2, 0, 0};
    EXPECT_EQ(back.Decode(tooShort, sizeof(tooShort), used), -1);
    EXPECT_EQ(back.Decode(odd, sizeof(odd), used), -1);
    EXPECT_EQ(back.Decode(tooLong, sizeof(tooLong), used), -1);
}

} // namespace
