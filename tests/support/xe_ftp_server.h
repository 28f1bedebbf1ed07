// XeTestFtpServer: a pyftpdlib server on 127.0.0.1 (port 0) serving a new
// temporary folder, started for one test and stopped with it. The user "user"
// (password "secret") may do everything; anonymous users may read.
#pragma once

#include <string>
#include <sys/types.h>

class XeTestFtpServer {
public:
    XeTestFtpServer();
    ~XeTestFtpServer();
    XeTestFtpServer(const XeTestFtpServer&) = delete;
    XeTestFtpServer& operator=(const XeTestFtpServer&) = delete;

    // false when the server did not come up (python3-pyftpdlib missing).
    bool Ok() const { return m_port > 0; }
    int Port() const { return m_port; }
    // The served folder, without a trailing "/".
    const std::string& Root() const { return m_root; }
    // Files and folders under the root (path relative to it).
    void WriteFile(const std::string& path, const std::string& contents) const;
    std::string ReadFile(const std::string& path) const;
    bool Exists(const std::string& path) const;
    void MakeDir(const std::string& path) const;
    void Link(const std::string& target, const std::string& path) const;

private:
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_root;
};
