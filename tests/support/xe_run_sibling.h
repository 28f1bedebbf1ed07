// Runs a program that sits beside the running test program and gives the lines it
// writes to its standard output; status receives its wait status (-1 when it could
// not be started).
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

extern char** environ;

inline std::vector<std::string> XeRunSibling(const char* program, int& status) {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, (size_t)n) : std::string();
    path = path.substr(0, path.find_last_of('/') + 1) + program;

    status = -1;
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
    close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t got; rc == 0 && (got = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, (size_t)got);
    close(fds[0]);
    if (rc == 0) waitpid(pid, &status, 0);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(out.substr(at, end - at));
    return lines;
}
