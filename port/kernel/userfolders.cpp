#include "xeport/userfolders.h"

#include <cstdlib>

namespace xeport {

std::string UserCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/') return std::string(cache) + "/kestrova/";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.cache/kestrova/";
}

} // namespace xeport
