// The owner-drawn menu built from a menu template of any bytes: the build ends, a
// refused template leaves an empty menu, and an accepted one has a record for every
// entry of every level it made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "XeHostFrame/XeMenus.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckRecords(CMenuEx& menu) {
    Check(menu.GetMenuItemCount() == (int)menu.m_items.size());
    for (int p = 0; p < menu.GetMenuItemCount(); ++p)
        Check(menu.GetItemData(p) != nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMenuEx menu;
    if (!menu.BuildFromTemplate(data, size)) {
        Check(menu.GetMenuItemCount() == 0 && menu.m_items.empty() && menu.m_subMenus.empty());
        return 0;
    }
    CheckRecords(menu);
    for (CMenuEx* sub : menu.m_subMenus)
        CheckRecords(*sub);
    menu.RefreshItems();
    CheckRecords(menu);
    for (UINT ch : {u'a', u'&', u'x'})
        CMenuEx::MenuChar(ch, MF_POPUP, menu.m_subMenus.empty() ? &menu : menu.m_subMenus.front());
    return 0;
}
