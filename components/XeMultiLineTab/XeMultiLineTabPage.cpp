// The multi-line tab page's own value: the height of its image's stretched rows.
#include "components/XeMultiLineTab/XeMultiLineTabPage.h"

#include "XeComCtl/Xe_ComText.h"
#include "components/XeMultiLineTab/Xe_MultiLineTab.h"

// Holds a page's image edge height, 0 by default, and has the owning tab refresh the page when it
// changes.
XeMultiLineTabPage::XeMultiLineTabPage(Xe_MultiLineTab* owner) : XeTabPage(owner) {}

LONG XeMultiLineTabPage::OnDefaultProperty() {
    m_nImageEdgeHeight = 0;
    return XeTabPage::OnDefaultProperty();
}

LONG XeMultiLineTabPage::get_ImageEdgeHeight(const Xe_VariantList*, Xe_Variant& result) {
    return XeComAnswer(result, m_nImageEdgeHeight);
}

LONG XeMultiLineTabPage::set_ImageEdgeHeight(const Xe_VariantList*, const Xe_Variant& value) {
    const int height = (int)value.ToInteger();
    // Setting the same height twice refreshes the page once.
    if (height == m_nImageEdgeHeight) return 0;
    m_nImageEdgeHeight = height;
    // The new height is stored before this call; during init, or with no owner, storing it is all
    // that happens.
    if (!IsInit() && GetOwnerTab()) GetOwnerTab()->UpdatePageImage(this);
    return 0;
}
