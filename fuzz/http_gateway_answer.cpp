// The HTTP/1.1 answer reader of the gateway path on arbitrary bytes: the head
// parser, the body framing reader fed in pieces, and the content decoder. Nothing
// reads past the input and the body never outgrows what came in (before decoding).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "XeHttpLib/Xe_HttpData.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    const size_t piece = 1 + data[0] % 64;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    Xe_HttpRecv recv;
    recv.SetContents(reinterpret_cast<const BYTE*>(text), static_cast<LONG>(length));
    const int head = recv.ParseHeader();
    Check(head <= static_cast<int>(length));
    if (head < 0) return 0;
    Check(recv.GetReturnCode() >= 100 && recv.GetReturnCode() <= 999);
    for (int i = 0; i < recv.GetCookieCount(); ++i) recv.GetCookieValue(i);
    int64_t declared = 0;
    Xe_HttpBodyReader body;
    body.Start(recv.BodyFraming("GET", declared), declared);
    std::string out;
    size_t at = static_cast<size_t>(head);
    while (at < length && !body.Done()) {
        const size_t n = length - at < piece ? length - at : piece;
        const long used = body.Feed(text + at, n, out);
        if (used < 0) return 0;
        Check(static_cast<size_t>(used) <= n);
        at += static_cast<size_t>(used);
        if (static_cast<size_t>(used) < n) break;
    }
    body.Close();
    Check(out.size() <= length);
    recv.SetContents(reinterpret_cast<const BYTE*>(out.data()), static_cast<LONG>(out.size()));
    const int decoded = recv.DecodeContents();
    Check(decoded >= -1 && decoded <= 1);
    // The same body decoded piece by piece agrees with the whole.
    Xe_HttpDecoder pieces;
    if (pieces.Start(recv.GetHeaderA("Content-Encoding")) == 0 && decoded == 0) {
        Xe_Buffer again;
        int rc = 0;
        for (size_t k = 0; k < out.size() && rc == 0; k += piece)
            rc = pieces.Feed(reinterpret_cast<const BYTE*>(out.data() + k), out.size() - k < piece ? out.size() - k : piece,
                             again);
        if (rc == 0 && pieces.Finish() == 0) Check(again.GetLength() == recv.GetContentsLength());
    }
    return 0;
}
