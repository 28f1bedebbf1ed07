/*
 * Runs a separate probe process, captures its standard output through a pipe, and compares the
 * lines with one fixed sequence of static construction and destruction. A child process is needed
 * because the destruction lines appear only while that process exits. RunProbe hands back the
 * lines and the wait status, and the test checks the status before the lines.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

// Runs the probe program that sits beside this test program and gives its lines.
std::vector<std::string> RunProbe(int& status) {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, (size_t)n) : std::string();
    // If readlink failed, npos + 1 wraps to 0, leaving the bare program name relative to the
    // current directory.
    path = path.substr(0, path.find_last_of('/') + 1) + "statics_probe";

    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* args[] = {path.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end, or read would never see end of file.
    close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t got; rc == 0 && (got = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, (size_t)got);
    close(fds[0]);
    // Stays -1 when the spawn fails, which WIFEXITED rejects.
    status = -1;
    if (rc == 0) waitpid(pid, &status, 0);
    std::vector<std::string> lines;
    // Text after the last newline is dropped.
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(out.substr(at, end - at));
    return lines;
}

} // namespace

TEST(BaseStatics, BuiltInOrderAndDestroyedInReverse) {
    int status = 0;
    const std::vector<std::string> lines = RunProbe(status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The six "-" lines mirror the six "+" lines in reverse.
    const std::vector<std::string> expected = {
        "+Xe_AString::_XeNullString empty",
        "+Xe_AString::_XeAStringHandler pool Xe_AString, 256 per block",
        "+Xe_Buffer::_XeBufferHandler pool Xe_Buffer, 128 per block",
        "+size-class pools 16 32 64 128 256 512 1024 2048 4096 8192",
        "+Xe_WString::_XeNullString empty",
        "+Xe_WString::_XeWStringHandler pool Xe_WString, 256 per block",
        "loaded",
        "-Xe_WString::_XeWStringHandler",
        "-Xe_WString::_XeNullString",
        "-size-class pools",
        "-Xe_Buffer::_XeBufferHandler",
        "-Xe_AString::_XeAStringHandler",
        "-Xe_AString::_XeNullString",
    };
    EXPECT_EQ(lines, expected);
}
