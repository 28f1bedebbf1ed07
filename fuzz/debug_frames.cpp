// The debugger link's reader of frames from the peer: arbitrary bytes are cut into
// frames as the listener cuts them, and each frame is handled as the listener
// would (a command sets a mode, anything else is answered as a query) on a link
// with sources, break lines and call frames. Replies stay within one frame and
// re-read as written.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "XeScriptLib/Xe_DebugContext.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    Xe_DebugContext link;
    Xe_ScriptFunc f;
    link.AddScriptSrcText(Xe_WString(u"main"), u"function main() {\n  x = 1;\n}\n");
    link.AddScriptSrcText(Xe_WString(u"lib"), u"");
    link.AddCallFuncInfo(0, nullptr, nullptr, nullptr, 0, Xe_WString(u"Event:b1.OnClick"));
    link.AddCallFuncInfo(100, nullptr, &f, nullptr, 1, Xe_WString(u"Function:main:1"));
    size_t at = 0;
    while (at < size) {
        Xe_DebugControlData msg;
        size_t used = 0;
        const int r = msg.Decode(data + at, size - at, used);
        if (r <= 0) break; // the listener drops the link on a bad or cut frame
        Check(used >= 12 && used <= size - at && used <= (size_t)Xe_DebugControlData::MAX_FRAME);
        at += used;
        const int code = msg.nCommand;
        if (code == 600 || code == 610 || code == 620 || code == 630 || code == 640 || code == 900) {
            Check(link.ApplyControlCmd(msg) == 1);
            continue;
        }
        Xe_DebugControlData before = msg;
        if (link.DoDebugContol(msg) != 0) Check(!std::memcmp(&before, &msg, sizeof(msg)));
        Check(msg.TextLength() <= Xe_DebugControlData::MAX_TEXT);
        BYTE frame[Xe_DebugControlData::MAX_FRAME];
        const size_t n = msg.Encode(frame);
        Xe_DebugControlData back;
        size_t backUsed = 0;
        Check(back.Decode(frame, n, backUsed) == 1 && backUsed == n);
        Check(back.nCommand == msg.nCommand && back.nValue == msg.nValue);
        Check(back.TextLength() == msg.TextLength());
    }
    return 0;
}
