// The configuration readers on arbitrary bytes: the binary stream form (from an
// exact copy of the input) and the INI text file (the input written to a file).
// A stream that was read must write and read back to the same sections.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "XeClassLib/Xe_Config.h"
#include "XeClassLib/Xe_File.h"
#include "fuzz_temp.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Dump(const Xe_Config& config) {
    std::u16string out;
    for (int i = 0; i < config.GetSectionCount(); ++i) {
        const Xe_ConfigSection* s = config.GetSection(i);
        out += u"[";
        out.append(s->GetId(), (size_t)s->GetId().GetLength());
        for (int k = 0; k < s->m_Items.Count(); ++k) {
            out.append(s->m_Items.Id(k), (size_t)s->m_Items.Id(k).GetLength());
            out += u'=';
            out.append(s->m_Items.Str(k), (size_t)s->m_Items.Str(k).GetLength());
            out += u'\n';
        }
    }
    return std::string(reinterpret_cast<const char*>(out.data()), out.size() * 2);
}

const Xe_WString& TempPath() {
    static const Xe_WString path = [] {
        std::string p = XeFuzzTempDir() + "/xe-config-fuzz-" +
                        std::to_string((long long)getpid()) + ".ini";
        return Xe_WString(p.c_str(), -1, 65001);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    {
        Xe_Buffer stream(data, (LONG)size);
        Xe_Config config;
        const int count = config.LoadFromStream(stream);
        Check(count == config.GetSectionCount());
        Xe_Buffer again;
        Check(config.SaveToStream(again) == count);
        Xe_Config back;
        Check(back.LoadFromStream(again) == count);
        Check(Dump(back) == Dump(config));
    }
    {
        Xe_Buffer bytes(data, (LONG)size);
        if (Xe_File::WriteFile(TempPath(), bytes, 0u) < 0) return 0;
        Xe_Config config;
        const int count = config.Load(TempPath());
        Check(count == config.GetSectionCount());
        (void)config.GetItemNN(u"a", u"b");
        if (config.Save(TempPath()) == count) Check(config.Load(TempPath()) >= 0);
        Xe_File::Delete(TempPath());
    }
    return 0;
}
