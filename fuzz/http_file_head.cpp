// What the HTTP file component's layer reads from outside: URLs split into their
// parts, and Set-Cookie lines of answer heads kept per server. The first line is
// a URL, the rest an answer head. A kept cookie never yields a Cookie line that
// could split a request head.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <xeport/afxinet.h>
#include <xeport/utf.h>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t eol = text.find('\n');
    const std::u16string url = xeport::Utf8ToUtf16(text.substr(0, eol));
    unsigned service = 0;
    std::u16string server, object, user, password;
    int port = 0;
    if (xeport::inet::AfxParseURLEx(url.c_str(), service, server, object, port, user, password)) {
        Check(!server.empty() && port >= 0 && port <= 65535);
        Check(!object.empty() && object[0] == u'/');
    }
    xeport::inet::CInternetSession session(u"fuzz");
    const std::string head = eol == std::string::npos ? "" : text.substr(eol + 1);
    session.TakeCookies("host", head);
    session.SetCookie(url.c_str(), u"FileParam", url.c_str());
    const std::string line = session.CookieHeader("host");
    Check(line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
    return 0;
}
