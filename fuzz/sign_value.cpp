// The signature pad's Value given any bytes, framed or not: the frame is decoded, the
// data recognised or refused, and shown on a pad of one of several sizes. The setter
// answers a picture (0) exactly when the decoded bytes are the pad's own form, or
// 0x81a90134; a picture taken reads back in its own size, paints and saves within its
// rows. The first byte chooses the pad's size, the framing and what is shown.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <xeport/gditools.h>
#include <xeport/userpaint.h>

#include "XeClassLib/Xe_Compress.h"
#include "components/XeSign/Xe_Sign.h"
#include "components/XeSign/Xe_SignWin32.h"
#include "edit_host.h"
#include "fuzz_temp.h"

namespace {

constexpr LONG kBadData = (LONG)0x81a90134;

EditHostStage& Shared() {
    static EditHostStage* place = new EditHostStage;
    return *place;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

int32_t Read32(const Xe_Buffer& b, int at) {
    return (int32_t)((uint32_t)b.GetAt(at) | ((uint32_t)b.GetAt(at + 1) << 8) |
                     ((uint32_t)b.GetAt(at + 2) << 16) | ((uint32_t)b.GetAt(at + 3) << 24));
}

const char* const kSizes[][2] = {{"200", "80"}, {"50", "20"}, {"1", "1"}, {"0", "0"}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    EditHostStage& place = Shared();
    EditHostForm& form = *place.form;
    if (form.Build(u"") != 0) return 0;
    const uint8_t mode = data[0];
    Xe_Buffer given((const BYTE*)data + 1, (LONG)(size - 1));
    if (mode & 4) {
        Xe_Buffer framed;
        if (Xe_Compress().Encode(given, framed, 1, -1) == 0) given = framed;
    }
    {
        Xe_Sign pad;
        Xe_NamedStrList attributes;
        attributes.AddStr(u"Width", Xe_WString(kSizes[mode & 3][0], -1, 0), 0);
        attributes.AddStr(u"Height", Xe_WString(kSizes[mode & 3][1], -1, 0), 0);
        if (mode & 8) attributes.AddStr(u"DisplaySignedData", u"TRUE", 0);
        if (mode & 16) attributes.AddStr(u"Compress", u"TRUE", 0);
        pad.InitObject(&form, Xe_WString(u"XeSign"));
        pad.CreateComponent(Xe_WString(u"s1"), &attributes, nullptr, 10, 0);

        Xe_Variant value;
        value.SetBinary(given);
        const LONG answer = pad.SetProperty(u"Value", nullptr, value);
        Check(answer == 0 || answer == kBadData);
        Xe_Buffer decoded;
        const LONG unframed = Xe_Compress().Decode(given, decoded);
        int w = 0, h = 0;
        const bool own = unframed == 0 &&
                         Xe_Sign::IsSignatureData(decoded, (size_t)decoded.GetLength(), &w, &h);
        Check(given.IsEmpty() || own == (answer == 0));
        if (HWND hwnd = pad.GetHandle()) {
            ShowWindow(hwnd, SW_SHOW);
            RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
        Xe_Variant back;
        pad.GetProperty(u"Value", nullptr, back);
        if (own && !given.IsEmpty()) {
            // Read back in its own size, the rows as given.
            Check(back.vt == XE_VAR_BLOB);
            Xe_Buffer plain;
            Check(Xe_Compress().Decode(*back.GetConstBinary(), plain) == 0);
            Check(Read32(plain, 18) == w && Read32(plain, 22) == h);
            const LONG rows = Xe_SignWin32::GetBitsSize(w, h);
            Check(plain.GetLength() == 62 + rows);
            Check(std::memcmp(plain.GetPtr(62), decoded.GetPtr(62), (size_t)rows) == 0);
            if (mode & 32) {
                Xe_VariantList args;
                args.Add(Xe_Variant(u"GIF"));
                args.Add(Xe_Variant(Xe_WString((XeFuzzTempDir() + "/sign_value.gif").c_str(), -1, 0)));
                Xe_Variant saved;
                pad.CallMethod(u"SaveFile", &args, saved);
            }
        }
        pad.DestroyComponent();
    }
    PumpEditHost();
    return 0;
}
