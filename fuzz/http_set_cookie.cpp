// Set-Cookie values and cookie dates into a jar, on arbitrary text: the first line
// is the host, every further line an answer's Set-Cookie value. The jar stays within
// its bounds and never hands out a cookie line that could split a request head.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "XeHttpLib/Xe_HttpCookieJar.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Xe_HttpCookieJar jar;
    const int64_t now = 1800000000;
    size_t at = text.find('\n');
    const std::string host = text.substr(0, at == std::string::npos ? text.size() : at);
    int lines = 0;
    while (at != std::string::npos && at < text.size()) {
        const size_t next = text.find('\n', at + 1);
        const std::string line = text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        at = next;
        Xe_HttpCookieJar::ParseDate(line);
        const int rc = jar.Store(line, host, "/a/b", (lines & 1) != 0, now + lines);
        Check(rc >= -1 && rc <= 1);
        ++lines;
    }
    Check(jar.Count() <= Xe_HttpCookieJar::MAX_COOKIES);
    for (const char* path : {"/", "/a", "/a/b/c", ""}) {
        for (bool secure : {false, true}) {
            const std::string header = jar.Header(host, path, secure, now + lines);
            Check(header.find('\r') == std::string::npos && header.find('\n') == std::string::npos);
            Check(header.find('\0') == std::string::npos);
        }
    }
    return 0;
}
