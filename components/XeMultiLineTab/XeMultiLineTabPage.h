// XeMultiLineTabPage: one page of a multi-line tab. It is the tab page with an image
// that stretches over rows as well as columns (ImageEdgeHeight).
#pragma once

#include "components/XeTab/XeTabPage.h"

class Xe_MultiLineTab;

class XeMultiLineTabPage : public XeTabPage {
public:
    explicit XeMultiLineTabPage(Xe_MultiLineTab* owner = nullptr);

    XE_COM_PROPERTY_METHOD_TABLES;
    XE_COM_EVENT_TABLE;

    LONG OnDefaultProperty() override;
    int GetImageEdgeHeight() const override { return m_nImageEdgeHeight; }

    XE_COM_DECLARE_GET(ImageEdgeHeight);
    XE_COM_DECLARE_SET(ImageEdgeHeight);

private:
    int m_nImageEdgeHeight = 0;
};
