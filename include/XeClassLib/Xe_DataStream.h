// The three stream formats in which variables and datasets travel (binary in two
// layouts, XML, CSV), and Xe_DataStream, the receive buffer that recognises a stream
// by its first bytes and hands complete units to the readers as they arrive.
#pragma once

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeClassLib/Xe_Compress.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_SAXIterator.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeBaseLib/Xe_WString.h"
#include "XeClassLib/Xe_MsgCodes.h"

// Reading phases shared by the stream readers and the incremental readers.
enum : int {
    XE_PHASE_START = 1,
    XE_PHASE_NEXT = 2,
    XE_PHASE_VARLIST = 0x1001,
    XE_PHASE_HEAD = 0x2002,
    XE_PHASE_DATA = 0x2003,
    XE_PHASE_END = 0x3000,
    XE_PHASE_ERROR = 0xFFFF,
};

// dataCount below 1 in a stream's header.
constexpr int XE_ERR_DATACOUNT = XE_MSG_DATA_COUNT;

// ---- binary stream (a version below 4000 writes the first layout)
XE_CLASS_API int XeBinStreamSave(const Xe_VariableList& variables, Xe_DatasetList& datasets,
                                 Xe_Buffer& out, unsigned int codePage, int version, int mode = 0);
XE_CLASS_API int XeBinStreamSave2(const Xe_VariableList& variables, Xe_DatasetList& datasets,
                                  short dataCount, Xe_Buffer& out, int version, int mode, int whole);
XE_CLASS_API int XeBinStreamLoad(Xe_VariableList& variables, Xe_DatasetList& datasets,
                                 const Xe_Buffer& in, unsigned int codePage);
XE_CLASS_API int XeBinStreamLoad2(Xe_VariableList& variables, Xe_DatasetList& datasets,
                                  const Xe_Buffer& in, Xe_WString& datasetId, int& phase);

// ---- CSV stream
XE_CLASS_API int XeCsvStreamSave(const Xe_VariableList& variables, Xe_DatasetList& datasets,
                                 Xe_Buffer& out, unsigned int codePage, const WCHAR* charset,
                                 int mode);
XE_CLASS_API int XeCsvStreamLoad(Xe_VariableList& variables, Xe_DatasetList& datasets,
                                 const Xe_WString& text, Xe_WString& datasetId, int& phase);
XE_CLASS_API int XeCsvVarListLoad(int position, Xe_VariableList& variables, const Xe_WString& text,
                                  int& atEnd);

// ---- XML stream
XE_CLASS_API int XeXmlStreamSave2(const Xe_VariableList& variables, Xe_DatasetList& datasets,
                                  Xe_Buffer& out, unsigned int codePage, const WCHAR* encoding,
                                  int mode, int lcid);
XE_CLASS_API int XeXmlStreamSave(const Xe_VariableList& variables, Xe_DatasetList& datasets,
                                 Xe_Buffer& out, unsigned int codePage, const WCHAR* encoding,
                                 int mode);
XE_CLASS_API int XeXmlStreamLoad(Xe_VariableList& variables, Xe_DatasetList& datasets,
                                 const Xe_Buffer& in, unsigned int& codePage);
XE_CLASS_API Xe_WString ToStringForLang(const Xe_Variant& value, int lcid);
XE_CLASS_API double ToDoubleForLang(const Xe_WString& text, int lcid);

// The streaming XML dataset reader: fills one dataset, or a variable list and a
// dataset list, from tokenizer callbacks. It owns nothing it fills. Where the
// document reader and this one could differ, this one gives what the document
// reader gives.
class XE_CLASS_API Xe_DataSAXCtxHandler : public Xe_SAXCtxHandler {
public:
    Xe_DataSAXCtxHandler(Xe_Dataset* dataset, Xe_VariableList* variables, Xe_DatasetList* datasets);
    Xe_DataSAXCtxHandler(const Xe_DataSAXCtxHandler& other) = default;
    Xe_DataSAXCtxHandler& operator=(const Xe_DataSAXCtxHandler& other) = default;
    ~Xe_DataSAXCtxHandler() override = default;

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

    int GetMode() const { return m_nMode; }
    Xe_Dataset* GetDataset() const { return m_pDataset; }

protected:
    void Element(const Xe_WString& name, const WCHAR* attributes, int length, bool single);
    void Value(const WCHAR* text, int length, bool cdata);
    void Finish();
    Xe_Record* Current();

    Xe_Dataset* m_pDataset;         // current dataset, not owned
    Xe_VariableList* m_pVariables;  // not owned
    Xe_DatasetList* m_pDatasets;    // not owned
    int m_nRecord;                  // the current record: its row (or original, mode 15/17)
    unsigned int m_nCodePage;
    int m_nMode;
    Xe_WString m_strId;             // current constant column or variable
    int m_nType;                    // its type
    int m_nRow;                     // current row's stored index
    int m_nOrgIdx;                  // current original's index in the original buffer
    int m_nColIdx;                  // current column, -1 none
    int m_nValueText;               // the value element got text
    int m_nElemKind;                // depth of an element passed over whole, 0 none

private:
    // The column of a value element's name: looked up once per name while the
    // current dataset's columns stay as they were.
    int ColumnOf(const Xe_WString& name);
    // A value text with nothing to cut, trim or decode, set into its cell as the
    // general way would set it: a plain number of a number column without a string,
    // the text of a text column as it stands; false when the general way reads it.
    bool PlainValue(const WCHAR* text, int length);
    struct NameSlot {
        Xe_WString name;
        int col = -1;
        bool used = false;
    };
    enum { NAME_SLOTS = 32 };
    NameSlot m_names[NAME_SLOTS];
    const Xe_Dataset* m_pNamesOf = nullptr;
    ULONGLONG m_nNamesColumns = 0;
    unsigned int m_nNamesConstants = 0;
};

// ---- stream kinds of Xe_DataStream
enum : int {
    XE_STREAM_UNKNOWN = 0,
    XE_STREAM_BIN = 16,
    XE_STREAM_BIN2 = 17,
    XE_STREAM_BIN2_PART = 18,
    XE_STREAM_BIN2_END = 19,
    XE_STREAM_FRAME_A0 = 33,
    XE_STREAM_FRAME_A1 = 34,
    XE_STREAM_FRAME_A2 = 35,
    XE_STREAM_FE11 = 48,
    XE_STREAM_XML = 64,
    XE_STREAM_CSV = 80,
    XE_STREAM_TEXT = 96,
    XE_STREAM_RAW = 112,
    XE_STREAM_COMPRESSED = 144,
};

// Results of Xe_DataStream beyond the amounts moved on.
enum : int {
    XE_DS_ERR_PACKET = -2,     // a framed packet declares more than the packet limit
    XE_DS_ERR_DECOMPRESS = -3, // compressed input cannot be decoded; the stream has ended
};

class XE_CLASS_API Xe_DataStream {
public:
    Xe_DataStream();
    Xe_DataStream(const Xe_DataStream& other) = default;
    Xe_DataStream& operator=(const Xe_DataStream& other) = default;
    ~Xe_DataStream() = default;

    // The amount moved on by this call, 0 when nothing is complete yet, -1 for null
    // data or a length of 0, XE_DS_ERR_* once the stream is broken (every later call
    // gives the same error).
    int AppendRawdata(const unsigned char* data, int length);
    int EndRawdata();
    // Drops the first count units of the parsed data; the amount left.
    int CutData(int count);
    int GetDataSize() const;
    int IsBinary() const;
    int IsText() const;
    void ClearAll();
    int GetError() const { return m_nError; }
    int GetPhase() const { return m_nPhase; }

    int m_nKind;
    Xe_Buffer m_rawData;
    Xe_Buffer m_binData;
    Xe_WString m_strText;

protected:
    int CheckDataType(int previousKind);
    int MakeStreamData(int more);

private:
    int MakeBin2();
    int MakeXml(int more);
    int MakeCsv(int more);
    int Fail(int code);

    int m_nReceived;
    int m_nExpected;
    unsigned int m_nTextCodePage;
    int m_nDecompressing;
    Xe_Compress2 m_decoder;
    int m_nPhase;
    int m_nDatasetsLeft;
    Xe_Buffer m_pending;
    int m_nError;
    int m_nCsvCalls;  // MakeCsv calls so far
    int m_nConverted; // characters of CSV text handed on so far
};

// The base of stream-information records kept by the communication layer.
class XE_CLASS_API Xe_StreamInfo {
public:
    explicit Xe_StreamInfo(int type) : m_nType(type) {}
    Xe_StreamInfo(const Xe_StreamInfo&) = default;
    Xe_StreamInfo& operator=(const Xe_StreamInfo&) = default;
    virtual ~Xe_StreamInfo();
    // Frees the record; the default deletes it.
    virtual void Delete();
    int GetType() const { return m_nType; }

protected:
    int m_nType;
};
