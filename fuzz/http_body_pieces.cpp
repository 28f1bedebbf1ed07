// An HTTP answer fed through the HTTP library's body path in pieces of every size,
// with the body limit of the class library's settings set low: on the gateway's
// socket (the library's own framing reader: chunked, Content-Length or up to the
// end) and as the direct transport hands the body over (framing already taken off
// by the engine). Whatever the answer, the kept body never passes the limit, a head
// declaring more fails at once, the decoder never passes it either, and a failed
// exchange gives nothing more.
//
// Input: a flags byte (bit 0: direct; bit 1: bytes behind the head arrive with it;
// bits 2-4: the limit), a piece byte (the largest piece, and the seed of the sizes),
// then the answer: status line, headers, empty line, body.
#define XEPORT_NATIVE_SOCKET_NAMES 1
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "XeClassLib/Xe_ClassSettings.h"
#include "XeHttpLib/Xe_HttpSet.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Probe : Xe_HttpSet {
    using Xe_HttpSet::FinishBody;
    using Xe_HttpSet::StartBody;
    using Xe_HttpSet::TakeBody;
};

// Piece sizes from 1 to most, varying along the answer.
struct Pieces {
    unsigned state;
    size_t most;
    size_t Next() {
        state = state * 214013 + 2531011;
        return 1 + ((state >> 16) & 0x7fff) % most;
    }
};

bool FailureKnown(int failure) {
    return failure == Xe_HttpSet::FAIL_NONE || failure == Xe_HttpSet::FAIL_TOO_LARGE ||
           failure == Xe_HttpSet::FAIL_BROKEN || failure == Xe_HttpSet::FAIL_CONNECT ||
           failure == Xe_HttpSet::FAIL_TIMEOUT;
}

// The head's end in the answer (after its empty line), or npos.
size_t HeadEnd(const std::string& answer) {
    for (size_t i = 0; i < answer.size(); ++i) {
        if (answer[i] != '\n') continue;
        if (i + 1 < answer.size() && answer[i + 1] == '\n') return i + 2;
        if (i + 2 < answer.size() && answer[i + 1] == '\r' && answer[i + 2] == '\n') return i + 3;
    }
    return std::string::npos;
}

void Direct(const std::string& answer, size_t headEnd, Pieces pieces, LONG limit) {
    Probe set;
    set.GetHttpStr(u"GET");
    set.Recv().SetContents(reinterpret_cast<const BYTE*>(answer.data()), static_cast<LONG>(headEnd));
    if (set.Recv().ParseHeader() < 0) return;
    set.Recv().ClearContents();
    int64_t declared = 0;
    const bool tooLong =
        set.Recv().BodyFraming("GET", declared) == Xe_HttpBodyReader::LENGTH && declared > limit;
    if (set.StartBody() != 0) {
        Check(tooLong && set.GetFailure() == Xe_HttpSet::FAIL_TOO_LARGE);
        return;
    }
    Check(!tooLong);
    bool failed = false;
    for (size_t at = headEnd; at < answer.size() && !failed;) {
        const size_t n = std::min(pieces.Next(), answer.size() - at);
        failed = set.TakeBody(answer.data() + at, n) != 0;
        at += n;
        Check(set.GetContentsLength() <= limit);
    }
    if (!failed) failed = set.FinishBody() != 0;
    Check(FailureKnown(set.GetFailure()));
    if (failed) {
        const int failure = set.GetFailure();
        Check(set.TakeBody("x", 1) != 0 && set.GetFailure() == failure);
    }
}

void Socket(const std::string& answer, size_t headEnd, bool early, Pieces pieces, LONG limit) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    Xe_HttpSet set;
    set.GetSocket().Attach(fds[0]);
    set.GetHttpStr(u"GET");
    size_t at = headEnd;
    if (early) at = std::min(answer.size(), headEnd + pieces.Next());
    set.Recv().SetContents(reinterpret_cast<const BYTE*>(answer.data()), static_cast<LONG>(at));
    const int head = set.ParseHeader();
    if (head < 0) {
        ::close(fds[1]);
        return;
    }
    set.CutContents(head);
    int64_t declared = 0;
    const bool tooLong =
        set.Recv().BodyFraming("GET", declared) == Xe_HttpBodyReader::LENGTH && declared > limit;
    // A piece is written, then read, so that no read waits; the end of the answer
    // closes the writing side.
    int rc;
    bool first = true, closed = false;
    do {
        if (at < answer.size()) {
            const size_t n = std::min(pieces.Next(), answer.size() - at);
            if (::send(fds[1], answer.data() + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) break;
            at += n;
        }
        if (at >= answer.size() && !closed) {
            ::shutdown(fds[1], SHUT_WR);
            closed = true;
        }
        rc = set.HttpRead(1);
        if (first) Check(!tooLong || (rc < 0 && set.GetFailure() == Xe_HttpSet::FAIL_TOO_LARGE));
        first = false;
        Check(set.GetContentsLength() <= limit);
    } while (rc > 0);
    Check(FailureKnown(set.GetFailure()));
    if (rc < 0) {
        // At once, and for the same reason: nothing more is read.
        const int failure = set.GetFailure();
        Check(set.HttpRead(1) < 0 && set.GetFailure() == failure);
    }
    ::close(fds[1]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 65536) return 0;
    // Low limits: the default's hundreds of megabytes would spend the run decoding.
    static const LONG kLimits[] = {0, 1, 16, 256, 1000, 4096, 65536, 1 << 20};
    const uint8_t flags = data[0];
    const LONG limit = kLimits[(flags >> 2) & 7];
    Xe_ClassSettings::Get().SetHttpBodyLimit(limit);
    Pieces pieces{data[1], 1 + static_cast<size_t>(data[1]) * 16};
    const std::string answer(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t headEnd = HeadEnd(answer);
    if (headEnd == std::string::npos) return 0;
    if (flags & 1)
        Direct(answer, headEnd, pieces, limit);
    else
        Socket(answer, headEnd, (flags & 2) != 0, pieces, limit);
    return 0;
}
