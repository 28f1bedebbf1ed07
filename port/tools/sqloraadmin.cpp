// XeSqlOraAdmin: makes the databases and accounts of the Oracle-shaped engine.
//
//   XeSqlOraAdmin [--folder DIR] database NAME
//   XeSqlOraAdmin [--folder DIR] account NAME USER     (the password on standard input)
//
// The password is read from the first line of standard input (without echo on a
// terminal) and never taken from the command line, where other users would see it.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <xeport/sqlora.h>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: XeSqlOraAdmin [--folder DIR] database NAME\n"
                         "       XeSqlOraAdmin [--folder DIR] account NAME USER"
                         "  (password on standard input)\n");
    return 2;
}

std::string ReadPassword() {
    const bool tty = isatty(STDIN_FILENO);
    termios before{};
    if (tty) {
        std::fprintf(stderr, "Password: ");
        tcgetattr(STDIN_FILENO, &before);
        termios quiet = before;
        quiet.c_lflag &= ~(tcflag_t)ECHO;
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &before);
        std::fprintf(stderr, "\n");
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

} // namespace

int main(int argc, char** argv) {
    int at = 1;
    xeport::sqlora::Settings settings = xeport::sqlora::GetSettings();
    if (at + 1 < argc && std::strcmp(argv[at], "--folder") == 0) {
        settings.folder = argv[at + 1];
        xeport::sqlora::SetSettings(settings);
        at += 2;
    }
    if (at >= argc) return Usage();
    const std::string what = argv[at];
    xeport::sqlora::OraError error;
    int rc;
    if (what == "database" && at + 2 == argc) {
        rc = xeport::sqlora::CreateDatabase(argv[at + 1], error);
    } else if (what == "account" && at + 3 == argc) {
        const std::string password = ReadPassword();
        rc = xeport::sqlora::CreateAccount(argv[at + 1], argv[at + 2], password, error);
    } else {
        return Usage();
    }
    if (rc != 0) {
        std::fprintf(stderr, "XeSqlOraAdmin: %s\n", error.message.c_str());
        return 1;
    }
    std::printf("%s\n", xeport::sqlora::DatabaseFile(argv[at + 1]).c_str());
    return 0;
}
