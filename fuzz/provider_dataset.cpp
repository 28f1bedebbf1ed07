// A provider's "tempdata" dataset read from outside bytes: the first byte is the
// offset the block starts at. A block that reads must be written back by
// SaveDataset and read again to the same rows; no result points past the input.
#include <cstdint>
#include <cstdlib>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeFrameLib/Xe_Provider.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    const int offset = data[0] & 0x3F;
    const Xe_Buffer input(data + 1, (LONG)(size - 1));
    Xe_Provider provider(nullptr, nullptr);
    const int end = provider.LoadDataset(input, offset);
    Check(end <= input.GetLength());
    const Xe_Dataset* d = provider.GetDataset(u"tempdata");
    Check(d != nullptr);
    if (end <= 0) return 0;
    Xe_Buffer out;
    int length = 0;
    const int saved = provider.SaveDataset(u"tempdata", out, length, 0);
    if (saved < 0) return 0; // an original index that needs more than 16 bits
    Check(saved == length && saved == out.GetLength());
    Xe_Provider back(nullptr, nullptr);
    Check(back.LoadDataset(out, 0) == saved);
    Check(back.GetDataset(u"tempdata")->GetRowCountNF() == d->GetRowCountNF());
    return 0;
}
