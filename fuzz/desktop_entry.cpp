// The Desktop Entry writer over any texts: the input's NUL bytes split it into the name,
// comment, working folder, icon and the Exec arguments. A text no entry can carry is
// refused; any entry written is one key per line, with an Exec line whose arguments a
// desktop's reader gets back exactly.
#include <cstdint>
#include <string>
#include <vector>

#include "xeport/desktopentry.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) parts.emplace_back();
        else parts.back() += (char)data[i];
    }
    parts.resize(parts.size() < 5 ? 5 : parts.size());
    xeport::DesktopEntry e;
    e.name = parts[0];
    e.comment = parts[1];
    e.path = parts[2];
    e.icon = parts[3];
    e.exec.assign(parts.begin() + 4, parts.end());
    std::string text;
    if (!xeport::DesktopEntryText(e, text)) return 0;
    Check(text.rfind("[Desktop Entry]\n", 0) == 0);
    Check(!text.empty() && text.back() == '\n');
    std::string exec;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        if (at > 0) Check(line.find('=') != std::string::npos); // a key on every line
        for (unsigned char c : line) Check(c >= 0x20 || c == '\t');
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
        at = end + 1;
    }
    std::vector<std::string> argv;
    Check(xeport::DesktopExecArguments(exec, argv));
    Check(argv == e.exec);
    return 0;
}
