// The log readers on arbitrary text: Xe_Result::Load (layout S) and
// Xe_LogMsgList::Load (its layouts). The first byte picks the code page, the
// server mode and the list layout. Messages read must save and read back to the
// same codes and argument counts, and display without fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "XeClassLib/Xe_MessageList.h"

namespace {

const unsigned int kCodePages[] = {1252, 949, 932, 65001};

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 20)) return 0;
    const unsigned int codePage = kCodePages[data[0] & 3];
    const int server = (data[0] >> 2) & 1;
    const int layout = (data[0] >> 3) % 6;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    SetServerMode(server);

    Xe_Result result;
    const int count = result.Load(text.c_str(), 1, codePage);
    Check(count == result.Count());
    Xe_AString saved;
    result.Save(saved, codePage);
    Xe_Result back;
    Check(back.Load(saved, 1, codePage) == count);
    for (int i = 0; i < count; ++i) {
        Check(back.GetMessageW(i)->GetCode() == result.GetMessageW(i)->GetCode());
        Check(back.GetMessageW(i)->GetArgCount() == result.GetMessageW(i)->GetArgCount());
    }
    Xe_MsgView view;
    Xe_WString line;
    view.GetMsgStr(codePage, line, &result, 0x71333, u':', 1, u'"');
    (void)result.GetMsgWithFormat(0);
    (void)result.GetMessageStr("127.0.0.1", 1, 2);

    Xe_Buffer bytes(data + 1, (LONG)(size - 1));
    Xe_LogMsgList list(codePage);
    const int entries = list.Load(bytes, layout);
    Check(entries == list.Count());
    for (int i = 0; i < entries; ++i) {
        const int pair = list[i].m_nPair;
        Check(pair == -1 || (pair >= 0 && pair < entries && list[pair].m_nPair == i));
    }
    SetServerMode(0);
    return 0;
}
