// The reader of XML answers in the older dataset layout ("params" of "param"
// elements, "dataset" sections of "colinfo", "column" and "record" elements with
// "org_record" originals), driven by the system's tokenizer. It stops the tokenizer
// at the end of each section so that a caller can deliver what is complete while
// the rest of the answer is still arriving. It owns nothing it fills.
#pragma once

#include "XeClassLib/Xe_DataStream.h"

class Xe_DataSAXCtxHandler_OLD : public Xe_DataSAXCtxHandler {
public:
    // Reader states (the base's m_nMode).
    enum {
        S_OUTSIDE = 0,
        S_PARAMS = 1,
        S_PARAM = 2,
        S_DATASET = 10,
        S_SKIP_COLINFO = 11, // inside a "colinfo" without id: only that element is passed over
        S_CONST = 12,
        S_COLINFO = 13,
        S_RECORD = 14,
        S_ORG_RECORD = 15,
        S_VALUE = 16,
        S_ORG_VALUE = 17,
    };

    Xe_DataSAXCtxHandler_OLD(Xe_Dataset* dataset, Xe_VariableList* variables, Xe_DatasetList* datasets);
    ~Xe_DataSAXCtxHandler_OLD() override = default;

    int OnGetCodePage(unsigned int codePage) override;
    int OnXmlElement(const Xe_WString& name, const WCHAR* text, int length) override;
    int OnDocType(const Xe_WString& name, const WCHAR* text, int length) override;
    int OnSingleElement(const Xe_WString& name, const WCHAR* attributes, int length) override;
    int OnBeginElement(const Xe_WString& name, const WCHAR* attributes, int length) override;
    int OnEndElement(const Xe_WString& name, int& stop) override;
    int OnSpace(const WCHAR* text, int length) override;
    int OnText(const WCHAR* text, int length) override;
    int OnCData(const WCHAR* text, int length) override;
    int OnComment(const WCHAR* text, int length) override;

    int GetState() const { return m_nMode; }

    // Values by the type names of parameters (Xe_Variant) and of columns.
    static Xe_Variant ParamValue(const Xe_WString& text, int type, bool decode);
    static Xe_Variant ColumnValue(const Xe_WString& text, int columnType, bool decode);

private:
    void Element(const Xe_WString& name, const WCHAR* attributes, int length, bool single);
    void Value(const WCHAR* text, int length, bool cdata);
    Xe_Record* Record();
    void SetCell(const Xe_WString& text, bool decode);

    int m_nSkipDepth = 0; // elements open inside a passed-over "colinfo"
};
