/*
 * Looks up the message text for an error code in static tables, one for each supported code page,
 * and can format it with arguments. GetMsg copies the text and tries the exact code page, then the
 * one xe_activecodepage gives, then the default table. GetMsgPtr skips the middle step and points
 * into the table itself. GetPMsg and GetPMsgv build on GetMsg.
 */
#include "XeClassLib/Xe_ErrorMsg.h"

#include "XeBaseLib/Xe_CodePage.h"
#include "classlib/values/Xe_MsgTables.h"

namespace {

// English first: it is also the table of every code page without its own.
const Xe_ErrorMsgTable kTables[] = {
    {1252, xe_class::g_msgTableEn},
    {949, xe_class::g_msgTableKo},
    {932, xe_class::g_msgTableJa},
    {936, xe_class::g_msgTableZh},
    {0, nullptr},
};

const Xe_ErrorMsgRow* ScanTables(const Xe_ErrorMsgTable* tables, unsigned int codePage,
                                 bool& found) {
    // The list ends at an entry with neither code page nor rows. A match is reported through
    // found, so a matching entry with null rows still counts and keeps the default table out.
    for (const Xe_ErrorMsgTable* t = tables; t->nCodePage || t->pRows; ++t)
        if (t->nCodePage == codePage) {
            found = true;
            return t->pRows;
        }
    found = false;
    return nullptr;
}

} // namespace

Xe_ErrorMsg::Xe_ErrorMsg() : m_pDefault(xe_class::g_msgTableEn), m_pTables(kTables) {}

Xe_ErrorMsg::~Xe_ErrorMsg() = default;

const WCHAR* Xe_ErrorMsg::FindRow(const Xe_ErrorMsgRow* rows, int code) {
    if (!rows) return nullptr;
    // A null text ends the table, not a code of 0; the first row with the code wins.
    for (const Xe_ErrorMsgRow* r = rows; r->pszMsg; ++r)
        if (r->nCode == code) return r->pszMsg;
    return nullptr;
}

// The table of exactly this code page, or else the default one.
const Xe_ErrorMsgRow* Xe_ErrorMsg::FindTable(unsigned int codePage) const {
    bool found = false;
    const Xe_ErrorMsgRow* rows = ScanTables(m_pTables, codePage, found);
    return found ? rows : m_pDefault;
}

int Xe_ErrorMsg::GetMsg(unsigned int codePage, Xe_WString& out, int code) const {
    bool found = false;
    const Xe_ErrorMsgRow* rows = ScanTables(m_pTables, codePage, found);
    if (!found) rows = ScanTables(m_pTables, xe_activecodepage(codePage), found);
    if (!found) rows = m_pDefault;
    // A code missing from the chosen language never falls back to English.
    const WCHAR* text = FindRow(rows, code);
    // Here out is emptied on a miss, while GetPMsgv leaves its out as it was.
    if (!text) {
        out.Empty();
        return 0;
    }
    out = text;
    return 1;
}

const WCHAR* Xe_ErrorMsg::GetMsgPtr(unsigned int codePage, int code) const {
    return FindRow(FindTable(codePage), code);
}

int Xe_ErrorMsg::GetPMsgv(unsigned int codePage, Xe_WString& out, int code, va_list args) const {
    Xe_WString format;
    if (!GetMsg(codePage, format, code)) return 0;
    // The table text is the format, so the arguments must match its placeholders in every
    // language.
    out.Formatv(format, args);
    return 1;
}

int Xe_ErrorMsg::GetPMsg(unsigned int codePage, Xe_WString& out, int code, ...) const {
    va_list args;
    va_start(args, code);
    const int ok = GetPMsgv(codePage, out, code, args);
    va_end(args);
    return ok;
}
