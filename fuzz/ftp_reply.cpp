// Replies of an FTP control connection on arbitrary bytes, read one after the
// other as the client reads them: each is refused with its code or keeps a
// three-digit code and text within the bounds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugins/XeFtpEx/Xe_FtpInet.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Bytes : xeftp::Xe_FtpLineSource {
    const char* p;
    const char* end;
    int ReadLine(std::string& line, size_t max) override {
        if (p >= end) return 0;
        const char* q = p;
        while (q < end && (size_t)(q - p) < max && *q++ != '\n') {
        }
        line.assign(p, (size_t)(q - p));
        p = q;
        return 1;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    Bytes source;
    source.p = reinterpret_cast<const char*>(data);
    source.end = source.p + size;
    for (int i = 0; i < 64; ++i) {
        xeftp::Xe_FtpReply reply;
        const int rc = xeftp::XeFtpReadReply(source, reply);
        Check(rc == 0 || rc == -1 || rc == -2 || rc == -3);
        if (rc != 0) break;
        Check(reply.code >= 0 && reply.code <= 999);
        Check(reply.text.size() <= xeftp::XE_FTP_REPLY_MAX + xeftp::XE_FTP_REPLY_LINE_MAX);
    }
    return 0;
}
