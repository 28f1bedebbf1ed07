/*
 * Runs a Python FTP script as a child process over a fresh temporary folder and learns its port
 * from the first line the child prints. The file helpers work straight on that folder through the
 * file system, so a test can prepare or check files without an FTP client. The destructor stops
 * the child first and then deletes the folder.
 */
#include "xe_ftp_server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

XeTestFtpServer::XeTestFtpServer() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrova-ftp.XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    // Set only once the folder exists, so the destructor has nothing to delete after a failed
    // mkdtemp.
    m_root = pattern;
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The distribution's interpreter, which the python3-pyftpdlib package serves.
    std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    std::string script = XE_FTP_SERVER_SCRIPT;
    char* args[] = {python.data(), script.data(), m_root.data(), nullptr};
    const int rc = posix_spawnp(&m_pid, python.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without this the read below would never see end of file when the child exits before printing
    // a line.
    close(fds[1]);
    if (rc != 0) {
        m_pid = -1;
        close(fds[0]);
        return;
    }
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(fds[0]);
    // Empty or non-numeric output gives 0, which makes Ok() false.
    m_port = std::atoi(line.c_str());
}

XeTestFtpServer::~XeTestFtpServer() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    if (!m_root.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
}

void XeTestFtpServer::WriteFile(const std::string& path, const std::string& contents) const {
    std::ofstream out(m_root + "/" + path, std::ios::binary);
    out << contents;
}

std::string XeTestFtpServer::ReadFile(const std::string& path) const {
    std::ifstream in(m_root + "/" + path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

bool XeTestFtpServer::Exists(const std::string& path) const {
    struct stat st;
    // lstat does not follow links, so a dangling link still counts as existing.
    return lstat((m_root + "/" + path).c_str(), &st) == 0;
}

void XeTestFtpServer::MakeDir(const std::string& path) const {
    std::filesystem::create_directories(m_root + "/" + path);
}

void XeTestFtpServer::Link(const std::string& target, const std::string& path) const {
    std::filesystem::create_symlink(target, m_root + "/" + path);
}
