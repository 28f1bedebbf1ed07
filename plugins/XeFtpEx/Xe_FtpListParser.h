// Directory listings of FTP servers: one entry record per line, the line parser of
// each known listing format, and the driver that runs a whole LIST answer through
// them with the script's say on every line.
//
// Formats: 3 Unix ("ls -l"), 4 bracketed Unix (no parser: script only), 5 folder
// (Unix-like, with "folder" in place of the link count), 6 VMS (headers skipped,
// entries left to script), 7 DOS/Windows, 8 EPLF; 0 none known.
#pragma once

#include <string>

#include "XeClassLib/Xe_DateTime.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"
#include "XeClassLib/Xe_MsgCodes.h"

struct Xe_FtpListRecord {
    Xe_FtpListRecord();
    // Back to the reset values (times 1970-01-01 00:00).
    void Reset();
    // The size fields from a byte count: the 32-bit size shows 0x7FFFFFFF above
    // that, the decimal size keeps the count; size high stays 0.
    void SetSize(double bytes);

    Xe_WString m_strName;
    Xe_WString m_strLinkTarget;
    LONG m_nSize;
    DWORD m_nSizeHigh;
    Xe_WString m_strFullPath;
    int m_bDirectory;
    int m_bLink;
    Xe_DateTime m_AccessTime;
    Xe_DateTime m_WriteTime;
    Xe_DateTime m_CreateTime;
    double m_dDecSize;
};

class Xe_FtpListRecordHandler : public Xe_ItemHandler<Xe_FtpListRecord> {
public:
    Xe_FtpListRecordHandler();
    void _AssignItem(void* target, const void* source) override;
    // By name, code units exactly.
    int _CompareItem(const void* a, const void* b) override;
    // The module's one handler (pool "Xe_FtpListRecord", 32 a block).
    static Xe_FtpListRecordHandler& Instance();
};

// An unsorted list of records in listing order.
class Xe_FtpListRecordList : public Xe_ObjList {
public:
    Xe_FtpListRecordList() : Xe_ObjList(&Xe_FtpListRecordHandler::Instance(), 0) {}
    Xe_FtpListRecord* GetItem(int index) const {
        return static_cast<Xe_FtpListRecord*>(Xe_ObjList::GetItem(index));
    }
    int Add(const Xe_FtpListRecord& record) { return Xe_ObjList::Add(&record); }
    void ReleaseList() { Xe_ObjList::ReleaseList(); }
};

// What a line parser made of one line.
enum class Xe_FtpLineResult {
    Taken,     // the record is filled
    Skipped,   // a header or total line
    Switch,    // the Unix parser met the folder layout: parse again as folder
    Malformed, // counts as a line without a parser
    Failed,    // not parsable
};

class Xe_FtpListParser {
public:
    typedef Xe_FtpLineResult (Xe_FtpListParser::*LineParser)(const std::u16string& line,
                                                             Xe_FtpListRecord& record);

    // Chooses the format of a line and its line parser (null for formats 0 and
    // 4), clearing the learnt columns: the format number.
    int GetListFormat(const std::u16string& line);
    // Forces the folder format (after a Switch).
    void UseFolderFormat();
    int GetFormat() const { return m_nFormat; }
    // 1 when a format was chosen (format 4 included: its lines are not parsable).
    int HasFormat() const { return m_nFormat != 0; }
    // The chosen parser on one line; Failed for format 4, Malformed without one.
    Xe_FtpLineResult ParseLine(const std::u16string& line, Xe_FtpListRecord& record);

    Xe_FtpLineResult ParseUnixLine(const std::u16string& line, Xe_FtpListRecord& record);
    Xe_FtpLineResult ParseFolderLine(const std::u16string& line, Xe_FtpListRecord& record);
    Xe_FtpLineResult ParseDosLine(const std::u16string& line, Xe_FtpListRecord& record);
    Xe_FtpLineResult ParseEplfLine(const std::u16string& line, Xe_FtpListRecord& record);
    Xe_FtpLineResult ParseVmsLine(const std::u16string& line, Xe_FtpListRecord& record);

private:
    void Clear();

    LineParser m_pParser = nullptr;
    int m_nFormat = 0;
    // Columns learnt from earlier lines.
    int m_nSizeStart = 0;
    int m_nSizeWidth = 0;
    int m_nDateStart = 0;
    int m_nDateWidth = 0;
    int m_nNameStart = 0;
    int m_nDosNameStart = 0;
    int m_nSpare = 0;
};

// A listing date in the user's locale; a text that is no date gives an empty
// date (day 0). A date without a year takes the year of the layer's clock.
Xe_DateTime XeFtpParseDate(const Xe_WString& text);

// The script's part in a listing.
class Xe_FtpListScript {
public:
    virtual ~Xe_FtpListScript() = default;
    // 1 when a script handler is bound; then OnLine runs for every line.
    virtual int IsHandled() = 0;
    // Runs the handler for a line: 1 when it ran, its answer in result.
    virtual int OnLine(const Xe_WString& line, int index, Xe_Variant& result) = 0;
    // A line dropped without a parser (stop 0), or the line that stops the
    // listing (stop 1).
    virtual void OnWarning(const Xe_WString& line, int stop) = 0;
};

enum : LONG { XE_FTP_PARSE_STOPPED = XE_MSG_WARN_TWO_LINES };

// Parses LIST data (already text) into records appended to out; entries without
// a full path get base (a trailing "/" added) plus their name. 0 success, -1 when
// no line had a known format, XE_FTP_PARSE_STOPPED when a line stopped it. script
// may be null.
LONG XeFtpParseListing(const Xe_WString& text, const Xe_WString& base, Xe_FtpListRecordList& out,
                       Xe_FtpListScript* script);
