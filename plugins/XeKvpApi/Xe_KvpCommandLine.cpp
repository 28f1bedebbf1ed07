// ExecProcEx's command-line rule, program search and argument vector.
#include "plugins/XeKvpApi/Xe_KvpCommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <xeport/process.h>
#include <xeport/utf.h>

#include "XeBaseLib/Xe_StrFunc.h"

namespace xekvp {

namespace {

// A text ends at its first NUL, as the wide texts it came from do.
std::u16string UpToNul(const std::u16string& s) {
    // The cut matters because std::u16string can carry text past a NUL, which c_str() readers such
    // as HoldsName would not see although size() still counts it. "ab", NUL, "cd" becomes "ab"; a
    // text without a NUL comes back whole.
    const size_t nul = s.find(u'\0');
    return nul == std::u16string::npos ? s : s.substr(0, nul);
}

bool IsQuote(char16_t c) {
    return c == u'"' || c == u'\'';
}

// Whether the occurrence ending at `after` stands as the program's own name.
bool EndsAName(const std::u16string& line, size_t after) {
    // `after` is the index just past the match. For the name calc.exe, the line calc.exe" /s
    // passes because the quote is followed by a blank, while calc.exe.bak fails on the dot.
    if (after >= line.size()) return true;
    const char16_t c = line[after];
    if (c == u' ') return true;
    if (!IsQuote(c)) return false;
    return after + 1 == line.size() || line[after + 1] == u' ';
}

bool HoldsName(const std::u16string& line, const std::u16string& name) {
    if (name.empty()) return true; // found at the very end, as an empty search is
    const WCHAR* text = line.c_str();
    // A hit that does not end as a name is not final: the search resumes one character later. In
    // "calc.exe.bak calc.exe" the hit at 0 fails on the dot, and the one at 13 ends at 21, the
    // line's length, so the name is held.
    for (const WCHAR* at = xe_stristrW(text, name.c_str()); at; at = xe_stristrW(at + 1, name.c_str())) {
        if (EndsAName(line, (size_t)(at - text) + name.size())) return true;
    }
    return false;
}

std::u16string Slashes(std::u16string s) {
    for (char16_t& c : s)
        if (c == u'\\') c = u'/';
    return s;
}

// Adds a slash only where the folder lacks one, so "/" and "ls" give "/ls", not "//ls". An empty
// folder leaves the name as it is. Only "/" is recognised as a trailing separator.
std::u16string Join(const std::u16string& folder, const std::u16string& name) {
    if (folder.empty()) return name;
    return folder.back() == u'/' ? folder + name : folder + u'/' + name;
}

bool IsRunnableFile(const std::u16string& file) {
    const std::string path = xeport::Utf16ToUtf8(file);
    struct stat st;
    // stat follows symbolic links, so a link to a regular file qualifies. The S_ISREG test is
    // needed because folders usually carry execute permission too and would pass access alone.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::u16string ProgramFileName(const std::u16string& program) {
    const size_t cut = program.find_last_of(u"\\/");
    return cut == std::u16string::npos ? program : program.substr(cut + 1);
}

std::u16string CommandLineFor(const std::u16string& program, const std::u16string& argLine) {
    const std::u16string line = UpToNul(argLine);
    // For the program C:\Tools\calc.exe, "calc.exe /s" is returned unchanged, while "/s" becomes
    // "C:\Tools\calc.exe" /s with the program in quotes. A program text ending in a slash has an
    // empty file name, which counts as held, so the line is then left alone.
    if (HoldsName(line, UpToNul(ProgramFileName(program)))) return line;
    return u"\"" + UpToNul(program) + u"\" " + line;
}

void SplitProgramName(const std::u16string& text, std::u16string& name, std::u16string& rest) {
    const std::u16string line = UpToNul(text);
    size_t end;
    if (!line.empty() && line[0] == u'"') {
        // For "a b" c with its quotes, close is 4: the name is the three characters a b, and rest
        // starts at 5 with the blank. Without a closing quote everything after the opening one is
        // the name and rest is empty.
        const size_t close = line.find(u'"', 1);
        name = line.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1);
        end = close == std::u16string::npos ? line.size() : close + 1;
    } else {
        end = line.find_first_of(u" \t");
        if (end == std::u16string::npos) end = line.size();
        name = line.substr(0, end);
    }
    rest = line.substr(end);
}

Launch LaunchFor(const std::u16string& commandLine) {
    Launch launch;
    std::u16string rest;
    // The name is taken off before the arguments are split because Windows reads it by a simpler
    // rule, in which a backslash does not escape a quote.
    SplitProgramName(commandLine, launch.name, rest);
    launch.args = xeport::CommandLineArguments(rest.c_str());
    return launch;
}

Places ProcessPlaces() {
    Places places;
    WCHAR small[1];
    // With size 0 the call returns the length needed including the terminator, and 0 for an unset
    // variable. The second call returns the length without it: "/bin" needs 5 and yields 4. If
    // PATH grew in between, got is not below need and the value is dropped rather than used half
    // filled.
    const DWORD need = GetEnvironmentVariableW(u"PATH", small, 0);
    if (need > 0) {
        std::u16string value(need, u'\0');
        const DWORD got = GetEnvironmentVariableW(u"PATH", value.data(), need);
        value.resize(got < need ? got : 0);
        places.path = value;
    }
    std::string cwd(4096, '\0');
    // When getcwd fails, for instance because the folder was removed, current stays empty and
    // FindProgram skips its last step.
    if (::getcwd(cwd.data(), cwd.size())) places.current = xeport::Utf8ToUtf16(cwd.c_str());
    places.isProgram = IsRunnableFile;
    return places;
}

std::u16string FindProgram(const std::u16string& given, const Places& places) {
    const std::u16string program = UpToNul(given);
    if (program.empty() || !places.isProgram) return std::u16string();
    // Any slash makes the program a path, which is tested at that one place: PATH is not searched
    // when it is missing there.
    const bool bare = program.find_first_of(u"\\/") == std::u16string::npos;
    if (!bare) {
        const std::u16string path = Slashes(program);
        const std::u16string file = path[0] == u'/' ? path : Join(Slashes(places.current), path);
        return places.isProgram(file) ? file : std::u16string();
    }
    // PATH ranks before the current folder.
    const std::u16string list = UpToNul(places.path);
    // The bound is inclusive, and `at` moves past the separator before an empty entry is skipped,
    // so the loop always advances. For "/bin:/usr/bin", 13 long, `at` takes 0 and 5, then 14 ends
    // it; an empty PATH makes one pass that finds nothing.
    for (size_t at = 0; at <= list.size();) {
        size_t end = list.find(u':', at);
        if (end == std::u16string::npos) end = list.size();
        const std::u16string folder = list.substr(at, end - at);
        at = end + 1;
        if (folder.empty()) continue;
        // A PATH entry that is not absolute is taken from the current folder, as a relative
        // program path is.
        const std::u16string file =
            Join(folder[0] == u'/' ? folder : Join(Slashes(places.current), folder), program);
        if (places.isProgram(file)) return file;
    }
    const std::u16string here = UpToNul(places.current);
    if (!here.empty() && here[0] == u'/') {
        const std::u16string file = Join(here, program);
        if (places.isProgram(file)) return file;
    }
    return std::u16string();
}

} // namespace xekvp
