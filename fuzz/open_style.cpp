// Open-style texts over any UTF-16LE text: parsing never fails, every switch stays
// 0 or 1, and a text without a letter (so without a keyword) leaves every option at
// its default.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hosts/KestrovaX/Xe_PlatformDialogStyle.h"
#include "fuzz_switches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) text += (char16_t)(data[i] | data[i + 1] << 8);
    Xe_PlatformDialogStyle style;
    FuzzCheck(style.Parse(Xe_WString(text.c_str(), (int)text.size())) == 1);
    FuzzCheck(FuzzBit(style.title) && FuzzBit(style.closeFlag) && FuzzBit(style.border) &&
              FuzzBit(style.autoSize));
    FuzzCheck(FuzzBit(style.resize) && FuzzBit(style.scroll) && FuzzBit(style.taskbar) &&
              FuzzBit(style.noMove));
    FuzzCheck(FuzzBit(style.session));
    bool letter = false;
    for (char16_t c : text) letter |= (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!letter) {
        const Xe_PlatformDialogStyle fresh;
        FuzzCheck(style.title == fresh.title && style.width == fresh.width &&
                  style.height == fresh.height && style.level == fresh.level &&
                  style.startXML.IsEmpty());
    }
    return 0;
}
