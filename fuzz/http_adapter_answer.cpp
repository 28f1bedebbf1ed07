// The HTTP adapter's reading of dataset answers on arbitrary bytes: every stream
// kind, whole or in parts, delivered as a local file in pieces of 4096 bytes, with
// and without the job's stream info and with either XML reader. The parts must come
// to an end once the file has nothing more to give. With a low body limit, a file
// past it fails as a dataset answer and as a document, and gives nothing.
//
// Flags byte: bit 0 the old XML reader, bit 1 stream info, bit 2 a body limit of
// 8192 bytes, bit 3 the file read as a document too.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "XeClassLib/Xe_ClassSettings.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "plugins/XeHttpAdp/Xe_HttpAdp.h"
#include "plugins/XeHttpAdp/Xe_HttpAdpObject.h"
#include "fuzz_temp.h"

namespace {

bool MoreFollows(int partKind) {
    return partKind == 3 || partKind == 4 || partKind == 6 || partKind == 7 || partKind == 9 ||
           partKind == 10;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    const uint8_t flags = data[0];
    // One adapter for the run, as the platform keeps its adapters.
    static Xe_HttpAdp* adapter = new Xe_HttpAdp;
    adapter->SetProperty(u"XmlParser310", nullptr, Xe_Variant(Xe_WString(flags & 1 ? u"true" : u"false")));
    static const std::string path = XeFuzzTempDir() + "/http_adapter_answer." + std::to_string(getpid());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    constexpr LONG kLowLimit = 8192;
    const LONG limit = flags & 4 ? kLowLimit : Xe_ClassSettings::kDefaultHttpBodyLimit;
    Xe_ClassSettings::Get().SetHttpBodyLimit(limit);
    const bool past = static_cast<LONG>(size - 1) > limit;

    Xe_HttpAdpObject request(adapter);
    XE_PROTOCOLPARAM record;
    record.strScheme = u"file";
    record.strAddress = Xe_WString(path.c_str(), -1, 65001);
    Xe_StreamInfo_DatasetComm info;
    Xe_DatasetList datasets;
    Xe_VariableList answers;
    if (flags & 2) record.pStreamInfo = &info;
    record.pDatasets = &datasets;
    record.pAnswerVars = &answers;
    int rc = request.GetDataset(&record);
    if (past && rc != static_cast<int>(0x83b04002)) std::abort();
    // Every further read takes a piece of the file; past its end the answer is over.
    const int bound = static_cast<int>(size / 4096) + 8;
    int reads = 0;
    while (rc == 0 && MoreFollows(record.nPartKind)) {
        if (++reads > bound) std::abort();
        rc = request.GetNextData(&record);
    }
    record.pStreamInfo = nullptr;
    record.pDatasets = nullptr;
    record.pAnswerVars = nullptr;
    if (flags & 8) {
        Xe_HttpAdpObject document(adapter);
        XE_PROTOCOLPARAM whole;
        whole.strScheme = u"file";
        whole.strAddress = Xe_WString(path.c_str(), -1, 65001);
        const int got = document.GetScript(&whole);
        if (past && (got != static_cast<int>(0x83b04002) || whole.buffer.GetLength() != 0)) std::abort();
    }
    return 0;
}
