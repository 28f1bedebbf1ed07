/*
 * Starts real system programs and checks their exit codes, arguments, bounded waits and forced
 * ends, then covers command-line splitting and environment variables. A handle from ProcessStart
 * is waited on and finally given to ProcessClose, while a detached child leaves only an id that
 * can be polled. The process tests need true, false, sleep and sh to be present in /bin.
 */
#include <xeport/lasterror.h>
#include <xeport/process.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Copies each byte into one char16_t, which keeps ASCII text intact but does not decode UTF-8.
std::u16string U16(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

TEST(Process, ExitCodesAndArgumentVector) {
    // Starts at 99 so that a wait which stored nothing could not pass for exit code 0.
    DWORD code = 99;
    xeport::ProcessHandle* p = xeport::ProcessStart(u"/bin/true", nullptr, 0);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, xeport::ProcessWait(p, 10000, &code));
    EXPECT_EQ(0u, code);
    xeport::ProcessClose(p);

    p = xeport::ProcessStart(u"/bin/false", nullptr, 0);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, xeport::ProcessWait(p, 10000, &code));
    EXPECT_EQ(1u, code);
    xeport::ProcessClose(p);

    // Each argument arrives whole: blanks, quotes and shell characters included.
    const std::string out = std::filesystem::temp_directory_path().string() + "/xe-proc-args";
    // printf repeats its format for each argument and the quoted "$@" keeps them separate, so the
    // file gets one line per argument received.
    const std::u16string script = u"printf '%s\\n' \"$@\" > " + U16(out);
    // sh takes the first argument after the script as $0. Of the seven passed here, only the last
    // four therefore reach "$@" and show up in the file.
    const LPCWSTR args[] = {u"-c",    script.c_str(), u"sh",   u"a b",
                            u"\"q\"", u"x;rm -rf y",  u"$HOME"};
    p = xeport::ProcessStart(u"/bin/sh", args, 7);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, xeport::ProcessWait(p, 10000, &code));
    xeport::ProcessClose(p);
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"a b", "\"q\"", "x;rm -rf y", "$HOME"}), lines);
    std::remove(out.c_str());
}

TEST(Process, TheWaitIsBoundedAndAStragglerIsEnded) {
    const LPCWSTR args[] = {u"30"};
    xeport::ProcessHandle* p = xeport::ProcessStart(u"/bin/sleep", args, 1);
    ASSERT_NE(nullptr, p);
    DWORD code = 0;
    // A result of 1 means that the time ran out with the child still running; the handle stays
    // usable for the kill and the second wait.
    EXPECT_EQ(1, xeport::ProcessWait(p, 50, &code));
    xeport::ProcessKill(p);
    // With a timeout of 0 there is no time left to wait, so the child's end must already be
    // visible once ProcessKill has returned.
    EXPECT_EQ(0, xeport::ProcessWait(p, 0, &code));
    // An end by signal is reported as 128 plus the signal number, as shells do; SIGKILL is 9,
    // which gives 137.
    EXPECT_EQ(128u + 9u, code);
    xeport::ProcessClose(p);
    EXPECT_EQ(-1, xeport::ProcessWait(nullptr, 0, &code));
}

TEST(Process, WhatCannotStart) {
    EXPECT_EQ(nullptr, xeport::ProcessStart(u"/no/such/program", nullptr, 0));
    EXPECT_EQ(nullptr, xeport::ProcessStart(u"true", nullptr, 0)); // no search of PATH
    EXPECT_EQ(nullptr, xeport::ProcessStart(u"", nullptr, 0));
    EXPECT_EQ(nullptr, xeport::ProcessStart(nullptr, nullptr, 0));
}

TEST(Process, ADetachedChildRunsOnItsOwnAndIsCollectedWhenItEnds) {
    DWORD id = 0;
    const LPCWSTR args[] = {u"0.05"};
    ASSERT_TRUE(xeport::ProcessStartDetached(u"/bin/sleep", args, 1, &id));
    ASSERT_NE(0u, id);
    // It runs on after the call; once it has ended nothing of it is left (a child that
    // was never collected would stay behind as a zombie).
    EXPECT_FALSE(xeport::ProcessIsGone(id));
    bool gone = false;
    // Polling 1000 times at 10 ms allows about ten seconds for a child that sleeps 0.05 s, so a
    // slow machine does not fail the test, while a quick one leaves the loop early.
    for (int i = 0; i < 1000 && !gone; ++i) {
        gone = xeport::ProcessIsGone(id);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);

    EXPECT_FALSE(xeport::ProcessStartDetached(u"/no/such/program", nullptr, 0));
    EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
    EXPECT_FALSE(xeport::ProcessStartDetached(u"sleep", args, 1)); // no search of PATH
}

} // namespace

// The arguments after a program name as a Windows program reads its command line.
TEST(Process, CommandLineTextSplitsByTheWindowsRules) {
    // Two backslashes before a quote give one backslash and the quote still opens a quoted part;
    // three give one backslash and a literal quote. Backslashes not followed by a quote stay as
    // they are. Inside quotes, a doubled quote stands for one literal quote. Empty quotes still
    // produce an argument, single quotes have no special meaning, and an unclosed quote runs to
    // the end of the text.
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> args;
    } cases[] = {
        {u"", {}},
        {u"  \t ", {}},
        {u"a b", {u"a", u"b"}},
        {u"\"a b\" c", {u"a b", u"c"}},
        {u"\"\"", {u""}},
        {u"x\"y z\"w", {u"xy zw"}},
        {u"a\\\\\"b c\"", {u"a\\b c"}},
        {u"a\\\\\\\"b", {u"a\\\"b"}},
        {u"a\\b", {u"a\\b"}},
        {u"\"a\"\"b\" c", {u"a\"b", u"c"}},
        {u"'a b'", {u"'a", u"b'"}},
        {u"\"open", {u"open"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(xeport::CommandLineArguments(c.text), c.args);
    }
    EXPECT_TRUE(xeport::CommandLineArguments(nullptr).empty());
}

TEST(Environment, VariablesAreSetReadAndRemoved) {
    ASSERT_TRUE(SetEnvironmentVariableW(u"XE_TEST_VAR", u"값 value"));
    WCHAR buffer[32] = {};
    // The count is in UTF-16 units without the terminator: one for the Korean syllable, one for
    // the blank and five for the word make 7.
    EXPECT_EQ(GetEnvironmentVariableW(u"XE_TEST_VAR", buffer, 32), 7u);
    EXPECT_EQ(std::u16string(buffer), u"값 value");
    // Too small: the size needed with the terminator.
    EXPECT_EQ(GetEnvironmentVariableW(u"XE_TEST_VAR", buffer, 7), 8u);
    EXPECT_EQ(GetEnvironmentVariableW(u"XE_TEST_VAR", nullptr, 0), 8u);
    ASSERT_TRUE(SetEnvironmentVariableW(u"XE_TEST_VAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(u"XE_TEST_VAR", buffer, 32), 0u);
    // A length of 0 could also come from an empty value, so the error code is checked as well.
    EXPECT_EQ(GetLastError(), 203u);
    // The equals sign separates name from value in an environment entry, so it cannot be part of a
    // name.
    EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
    EXPECT_FALSE(SetEnvironmentVariableW(u"", u"x"));
}
