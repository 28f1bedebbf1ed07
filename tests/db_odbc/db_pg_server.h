// A PostgreSQL 15 server of the test program's own: made with initdb in the
// program's temporary folder (local connections trusted, loopback TCP with
// SCRAM-SHA-256 passwords), started on a free loopback port and stopped at exit.
// Run as root (CI) it runs as the package's user postgres. A missing server binary
// fails the case that needs it.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string>

#include "db_odbc_env.h"

struct PgServer {
    static constexpr const char* kBin = "/usr/lib/postgresql/15/bin";
    static constexpr const char* kUser = "kestrova";
    // The login's password: a ";" that the connection string must carry braced.
    static constexpr const char16_t* kPassword = u"a;b";

    std::string folder; // data in folder/pg, socket in folder
    int port = 0;
    std::string error; // why the server is not there

    bool Running() const { return error.empty() && port > 0; }

    // "Driver=...;Server=127.0.0.1;Port=...;Database=name;"
    std::u16string ConnectionString(const std::string& database) const {
        const std::string s = "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" +
                              std::to_string(port) + ";Database=" + database + ";";
        return std::u16string(s.begin(), s.end());
    }

    // Runs a server program (as postgres when root); its exit status.
    int Run(const std::string& args) const {
        std::string command;
        if (geteuid() == 0) command = "setpriv --reuid=postgres --regid=postgres --clear-groups ";
        command += std::string(kBin) + "/" + args + " >>" + folder + "/server.log 2>&1";
        return std::system(command.c_str());
    }

    // A database of that name, made over the local socket.
    bool CreateDatabase(const std::string& name) const {
        return Run("createdb -h " + folder + " -p " + std::to_string(port) + " -U " + kUser +
                   " " + name) == 0;
    }

    static PgServer& Get() {
        static PgServer* server = [] {
            auto* s = new PgServer;
            s->Start();
            return s;
        }();
        return *server;
    }

private:
    static int FreePort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        int port = 0;
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port = ntohs(a.sin_port);
        if (fd >= 0) close(fd);
        return port;
    }

    void Start() {
        if (access((std::string(kBin) + "/initdb").c_str(), X_OK) != 0 ||
            access((std::string(kBin) + "/pg_ctl").c_str(), X_OK) != 0) {
            error = std::string("no PostgreSQL server programs in ") + kBin;
            return;
        }
        folder = OdbcCaseFolder();
        // The server's user reaches its folder through the program's.
        chmod(OdbcTestFolder().c_str(), 0755);
        chmod(folder.c_str(), 0700);
        if (geteuid() == 0) {
            const passwd* pw = getpwnam("postgres");
            if (!pw) {
                error = "no user postgres";
                return;
            }
            if (chown(folder.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                error = "cannot give the server its folder";
                return;
            }
        }
        const std::string pwfile = folder + "/pw";
        {
            std::ofstream out(pwfile);
            const std::u16string p = kPassword;
            out << std::string(p.begin(), p.end()) << "\n";
        }
        if (geteuid() == 0) {
            const passwd* pw = getpwnam("postgres");
            if (chown(pwfile.c_str(), pw->pw_uid, pw->pw_gid) != 0) error = "cannot chown";
        }
        if (Run("initdb -D " + folder + "/pg -U " + kUser + " -E UTF8 --locale=C.UTF-8 " +
                "--auth-local=trust --auth-host=scram-sha-256 --pwfile=" + pwfile) != 0) {
            error = "initdb failed (see " + folder + "/server.log)";
            return;
        }
        unlink(pwfile.c_str());
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = FreePort();
            if (Run("pg_ctl -w -t 30 -D " + folder + "/pg -l " + folder + "/pg.log start -o \"-c " +
                    "listen_addresses=127.0.0.1 -p " + std::to_string(port) + " -k " + folder +
                    "\"") == 0)
                break;
            port = 0;
        }
        if (port == 0) {
            error = "the server did not start (see " + folder + "/pg.log)";
            return;
        }
        std::atexit([] {
            PgServer& s = Get();
            if (s.port) s.Run("pg_ctl -D " + s.folder + "/pg -m fast -w -t 30 stop");
        });
        WatchForAnEndWithoutExit();
    }

    // A program killed by a time limit or a signal runs no exit handlers, and the
    // server, a daemon, would outlive it. A watcher waits for the program's end
    // and stops the server then (after a normal exit it finds it stopped). It is
    // made a grandchild, outside the program's process tree and session, since
    // ctest kills a timed-out test's descendants with it.
    void WatchForAnEndWithoutExit() const {
        const std::string stop = (geteuid() == 0 ? std::string("setpriv --reuid=postgres "
                                                               "--regid=postgres --clear-groups ")
                                                 : std::string()) +
                                 kBin + "/pg_ctl -D " + folder + "/pg -m immediate -w -t 30 stop";
        const pid_t program = getpid();
        const pid_t child = fork();
        if (child < 0) return;
        if (child > 0) {
            int status = 0;
            waitpid(child, &status, 0);
            return;
        }
        setsid();
        if (fork() != 0) _exit(0);
        // No descriptor of the program stays open here: ctest waits for its
        // output pipe to close.
        const int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, program, 0));
        if (pidfd >= 0) {
            pollfd end{pidfd, POLLIN, 0};
            while (poll(&end, 1, -1) < 0 && errno == EINTR) {
            }
        }
        execl("/bin/sh", "sh", "-c", stop.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
};
