// ExecProcEx's command line over any program and argument line (UTF-16LE, the first
// byte giving the program's length): the line is the argument line or the quoted
// program before it, and what the child would be started with holds no NUL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <xeport/process.h>

#include "plugins/XeKvpApi/Xe_KvpCommandLine.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool FreeOfNul(const std::u16string& s) {
    return s.find(u'\0') == std::u16string::npos;
}

std::u16string UpToNul(const std::u16string& s) {
    return s.substr(0, s.find(u'\0'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::u16string units;
    for (size_t i = 1; i + 1 < size; i += 2) units.push_back((char16_t)(data[i] | data[i + 1] << 8));
    const size_t cut = data[0] < units.size() ? data[0] : units.size();
    const std::u16string program = units.substr(0, cut), argLine = units.substr(cut);

    const std::u16string line = xekvp::CommandLineFor(program, argLine);
    Check(FreeOfNul(line));
    const std::u16string given = UpToNul(argLine);
    Check(line == given || line == u"\"" + UpToNul(program) + u"\" " + given);
    Check(xekvp::ProgramFileName(program).size() <= program.size());

    const std::u16string* texts[] = {&line, &units};
    for (const std::u16string* text : texts) {
        const xekvp::Launch launch = xekvp::LaunchFor(*text);
        Check(FreeOfNul(launch.name));
        Check(launch.name.size() <= text->size());
        for (const std::u16string& a : launch.args) {
            Check(FreeOfNul(a));
            Check(a.size() <= text->size());
        }
        const std::u16string ended = UpToNul(*text);
        for (const std::u16string& a : xeport::CommandLineArguments(ended.c_str())) Check(FreeOfNul(a));
    }
    return 0;
}
