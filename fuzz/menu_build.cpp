// The menu model over element trees of any shape: the input is a stream of steps
// (open a popup entry, close it, a command, a separator, another tag) written out
// as a document, read, and built twice, into owner-drawn menus and without menus.
// Building ends, both builds number the same entries 257 upwards, and no menu is
// built deeper than the handler's limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hosts/KestrovaX/XeAxDom.h"
#include "XeHostFrame/XeMenus.h"
#include "XeClassLib/Xe_XmlDOM.h"
#include "fuzz_input.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Captions and enable values from a small alphabet that needs no escaping.
std::u16string Word(FuzzReader& in) {
    static const char16_t kChars[] = u"aB&-0fFlLsSeE\t ";
    std::u16string s;
    for (size_t n = in.byte() % 6; n-- > 0;)
        s.push_back(kChars[in.byte() % (sizeof kChars / sizeof kChars[0] - 1)]);
    return s;
}

std::u16string Attrs(FuzzReader& in) {
    std::u16string a;
    const uint8_t which = in.byte();
    if (which & 1) a += u" Text='" + Word(in) + u"'";
    if (which & 2) a += u" Enable='" + Word(in) + u"'";
    if (which & 4) a += u" url='" + Word(in) + u"'";
    return a;
}

int Depth(HMENU menu, int level) {
    int deepest = level;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (HMENU sub = GetSubMenu(menu, i)) deepest = std::max(deepest, Depth(sub, level + 1));
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in{data, size};
    const int limit = 1 + in.byte() % 80;
    std::u16string xml = u"<Menu>";
    int open = 0;
    while (in.more()) {
        switch (in.byte() % 6) {
        case 0:
        case 1:
            xml += u"<Item" + Attrs(in) + u">";
            ++open;
            break;
        case 2:
            if (open) {
                xml += u"</Item>";
                --open;
            }
            break;
        case 3:
            xml += u"<Item" + Attrs(in) + u"/>";
            break;
        case 4:
            xml += u"<Item Text='-'/>";
            break;
        default:
            xml += u"<Other" + Attrs(in) + u"/>";
            break;
        }
    }
    while (open-- > 0) xml += u"</Item>";
    xml += u"</Menu>";

    Xe_XmlDOM doc;
    Check(doc.LoadXML(Xe_WString(xml.c_str())) == 1);
    const Xe_DOMElement* top = doc.GetItem(u"Menu", 0);
    Check(top != nullptr);
    CXeAxDomDriver element(CXeAxDom::Create(top)->GetDispatch(), TRUE);

    Xe_MenuHandler built, counted;
    built.m_nMaxDepth = counted.m_nMaxDepth = limit;
    Xe_Menu menu;
    Check(menu.CreatePopupMenu());
    const int r = built.LoadMenu(menu, element.m_lpDispatch);
    int counter = 0;
    Check(counted.BuildMenu(nullptr, element, counter) == r);
    Check(built.m_items.Count() == counter && counted.m_items.Count() == counter);
    for (int p = 0; p < counter; ++p) {
        auto* a = static_cast<Xe_MenuItem*>(built.m_items.GetItem(p));
        auto* b = static_cast<Xe_MenuItem*>(counted.m_items.GetItem(p));
        Check(a && b && a->m_nID == 257 + p && b->m_nID == 257 + p);
        built.IsItemEnabled(p);
        built.GetItemURL(p);
    }
    Check(Depth(menu.GetHandle(), 1) <= limit);
    Check(menu.DestroyMenu());
    return 0;
}
