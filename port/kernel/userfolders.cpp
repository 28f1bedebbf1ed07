/*
 * Builds the user's cache, settings and data folders from the XDG variables and HOME, and tells
 * whether a given folder lies in one of the program's own. The builders only join text, ending
 * each path with a slash, and create nothing on disk. A relative XDG value counts as unset.
 * IsOwnFolder resolves both sides before it compares them.
 */
#include "xeport/userfolders.h"

#include <cstdlib>

#include "xeport/file.h"
#include "xeport/module.h"

namespace xeport {

namespace {

// $variable/kestrova/, else $HOME/fallback/kestrova/; empty without either.
std::string XdgFolder(const char* variable, const char* fallback) {
    const char* base = std::getenv(variable);
    if (base && *base == '/') return std::string(base) + "/kestrova/";
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::string();
    return std::string(home) + "/" + fallback + "/kestrova/";
}

bool Within(const std::string& folder, const std::string& own) {
    std::string resolved;
    // The root folder holds everything: it is no folder of the system's own.
    if (own.empty() || !PathResolve(own.c_str(), resolved) || resolved == "/") return false;
    if (folder == resolved) return true;
    // The added slash ends the match at a folder boundary: with /a/b resolved, /a/b/c is inside
    // and /a/bc is not.
    resolved += '/';
    return folder.compare(0, resolved.size(), resolved) == 0;
}

} // namespace

// Does not come back empty, unlike the settings folder: without HOME it falls back to /tmp/.cache.
std::string UserCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/') return std::string(cache) + "/kestrova/";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.cache/kestrova/";
}

std::string UserSettingsFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string UserDataHome() {
    const char* base = std::getenv("XDG_DATA_HOME");
    if (base && *base == '/') return std::string(base) + "/";
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::string();
    return std::string(home) + "/.local/share/";
}

bool IsOwnFolder(const std::string& folder) {
    std::string resolved;
    if (folder.empty() || !PathResolve(folder.c_str(), resolved)) return false;
    const std::string program = ProgramPath();
    const size_t slash = program.rfind('/');
    // An entry may be empty, for lack of HOME or of a slash in the program path; Within then
    // answers false.
    const std::string owns[] = {
        slash == std::string::npos ? std::string() : program.substr(0, slash + 1),
        UserCacheFolder(),
        UserSettingsFolder(),
        XdgFolder("XDG_DATA_HOME", ".local/share"),
    };
    for (const std::string& own : owns)
        if (Within(resolved, own)) return true;
    return false;
}

} // namespace xeport
