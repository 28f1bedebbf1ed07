// Xe_ErrorMsg: the message catalogue, one template per result code in English,
// Korean, Japanese and Simplified Chinese, chosen by code page.
//
// Templates are UTF-16 and hold "%s" places for message arguments (a few also take
// printf-style conversions, which only GetPMsg fills); they may contain line feeds.
// The tables are constant data built into the library: any number of threads may
// look up texts at once.
#pragma once

#include <cstdarg>

#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_WString.h"

// One row of a language table; a table ends with a row whose template is null.
// The first row with a code wins.
struct Xe_ErrorMsgRow {
    int nCode;
    const WCHAR* pszMsg;
};

// One row of the table of language tables; it ends with code page 0 and no table.
struct Xe_ErrorMsgTable {
    unsigned int nCodePage;
    const Xe_ErrorMsgRow* pRows;
};

class XE_CLASS_API Xe_ErrorMsg {
public:
    // Binds the English table and the table of language tables.
    Xe_ErrorMsg();
    Xe_ErrorMsg(const Xe_ErrorMsg& other) = default;
    Xe_ErrorMsg& operator=(const Xe_ErrorMsg& other) = default;
    virtual ~Xe_ErrorMsg();

    // The template for the code page's language: a table of exactly that code page,
    // else of its canonical code page, else English. 1 and the text in out; 0 and
    // out emptied when that table lacks the code (no fallback to English then).
    int GetMsg(unsigned int codePage, Xe_WString& out, int code) const;
    // The template from the table of exactly that code page, or English when no
    // table has it; null when that table lacks the code.
    const WCHAR* GetMsgPtr(unsigned int codePage, int code) const;
    // GetMsg, then out formatted with the template as the format (the strings' own
    // engine). 0 with out untouched when the code has no template.
    int GetPMsgv(unsigned int codePage, Xe_WString& out, int code, va_list args) const;
    int GetPMsg(unsigned int codePage, Xe_WString& out, int code, ...) const;

    // The tables themselves (read-only): the English one, the table of tables.
    const Xe_ErrorMsgRow* GetDefaultTable() const { return m_pDefault; }
    const Xe_ErrorMsgTable* GetTables() const { return m_pTables; }

private:
    const Xe_ErrorMsgRow* FindTable(unsigned int codePage) const;
    static const WCHAR* FindRow(const Xe_ErrorMsgRow* rows, int code);

    const Xe_ErrorMsgRow* m_pDefault;
    const Xe_ErrorMsgTable* m_pTables;
};
