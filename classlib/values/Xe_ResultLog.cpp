// The log forms of a result: layout S (Save and Load), the dated log files of
// layout W (Write), layout A (GetMessageStr with an address) and layout F.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <xeport/clock.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_Date.h"
#include "XeClassLib/Xe_File.h"
#include "classlib/values/Xe_LogText.h"
#include "XeClassLib/Xe_MessageList.h"

namespace xe_class {

// Takes seconds since 1970 and gives local time. A failed conversion yields zeros in the same
// 19-character shape, so the column keeps its width. tm_year counts from 1900 and tm_mon from 0:
// 124 and 0 print as 2024-01.
std::string LogDate(int64_t seconds) {
    std::tm local = {};
    if (!xeport::LocalTimeOf(seconds, local)) return std::string("0000-00-00 00:00:00");
    Xe_AString text;
    text.Format("%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return std::string((const char*)text, (size_t)text.GetLength());
}

Xe_WString SourceName(const Xe_WString& file) {
    if (file.IsEmpty()) return Xe_WString();
    // A bare name still has a name: split it as a path below a folder.
    const bool bare = file.Find(u'/') < 0 && file.Find(u'\\') < 0;
    // A bare main.cpp is split as /main.cpp; a text with either kind of slash is passed on
    // unchanged.
    const Xe_Path path(bare ? (const WCHAR*)(Xe_WString(u"/") + file) : (const WCHAR*)file);
    return path.GetFileName();
}

} // namespace xe_class

namespace {

using xe_class::AppendEscaped;

std::string Decimal(int64_t v) {
    return std::to_string((long long)v);
}

// 8-bit text of a wide one in a code page (empty for none).
std::string Narrow(const Xe_WString& text, unsigned int codePage) {
    const Xe_AString bytes(text, -1, codePage);
    return std::string((const char*)bytes ? (const char*)bytes : "", (size_t)bytes.GetLength());
}

// Adds the outer quotes only and escapes nothing inside.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string Hex(int code) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Unsigned, so that the shift brings in zeros and the loop ends for negative codes too: -1
    // gives 0xffffffff. The do-while still writes one digit for 0, giving 0x0.
    uint32_t v = (uint32_t)code;
    do {
        text.insert(text.begin(), digits[v & 0xF]);
        v >>= 4;
    } while (v);
    return "0x" + text;
}

// Pads to three digits, so 7 becomes .007 and lines up as a fraction behind the seconds of
// LogDate.
std::string Millis(WORD ms) {
    std::string text = std::to_string((unsigned)ms);
    while (text.size() < 3) text.insert(text.begin(), '0');
    return "." + text;
}

// ,"<argument>" for each argument, in the locale code page, escaped.
void AppendArgs(std::string& line, const Xe_Message& m) {
    for (int a = 0; a < m.GetArgCount(); ++a) {
        line += ",\"";
        AppendEscaped(line, *m.m_args.GetItemNN(a), 0);
        line += '"';
    }
}

// The prefix of layouts W and A after their first columns: date, source and counts.
void AppendDated(std::string& line, const Xe_Message& m, const Xe_WString& file) {
    line += Quoted(Decimal(m.m_nProcessId)) + "," + Quoted(Decimal(m.m_nThreadId)) + ",";
    line += Quoted(xe_class::LogDate(m.m_tTime) + Millis(m.m_wMillis)) + ",";
    line += Quoted(Narrow(file, 0)) + ",";
    line += Quoted(Decimal(m.m_nLine)) + "," + Quoted(Decimal(m.GetArgCount()));
    // Each argument brings its own leading comma, so a message without arguments ends right after
    // the count.
    AppendArgs(line, m);
    line += '\n';
}

// Reads decimal only, the form Save writes, not the hex codes of Write. Text that doesn't start
// with a number reads as 0.
int64_t ReadInteger(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

} // namespace

// Layout S. Arguments (and the source file) are escaped as in layout W, so quotes,
// commas, backslashes and empty arguments come back as they were.
int Xe_Result::Save(Xe_AString& out, unsigned int codePage) const {
    // Emptied before the count is looked at, so a result without messages leaves no old text
    // behind.
    out.Empty();
    const int count = Count();
    if (count == 0) return 0;
    const bool server = IsServerMode() != 0;
    std::string text;
    for (int i = 0; i < count; ++i) {
        const Xe_Message* m = m_pList->GetItem(i);
        if (!m) continue;
        // The newline goes between messages, not after the last one.
        if (!text.empty()) text += '\n';
        if (server) {
            text += "\"";
            AppendEscaped(text, m->m_strFile, codePage);
            text += "\"," + Quoted(Decimal(m->m_nLine)) + "," + Quoted(Decimal(m->m_nProcessId)) +
                    "," + Quoted(Decimal(m->m_nThreadId)) + "," + Quoted(Decimal(m->m_tTime)) +
                    "," + Quoted(Decimal(m->m_wMillis)) + ",";
        } else {
            // Six filler columns keep the code in the seventh place, where Load looks for it in
            // both modes.
            text += "\"\",\"0\",\"0\",\"0\",\"0\",\"0\",";
        }
        text += Quoted(Decimal(m->m_nCode));
        if (m->GetArgCount() > 0) text += ',';
        for (int a = 0; a < m->GetArgCount(); ++a) {
            text += '"';
            if (const Xe_WString* arg = m->m_args.GetItem(a))
                AppendEscaped(text, *arg, codePage);
            text += '"';
            text += "\"\",";
        }
    }
    out.Set(text.data(), (int)text.size());
    return out.GetLength();
}

// With clear set, the loaded messages replace the old ones; otherwise they are added behind them.
// The return value is the count of the whole list, not of the lines read. Loading doesn't take the
// result's own code from the messages: after a clear it stays 0.
int Xe_Result::Load(const char* text, int clear, unsigned int codePage) {
    if (clear) Clear();
    if (!text) return Count();
    const bool server = IsServerMode() != 0;
    // Code page 0 means the locale's, which is looked up here for the two splitters; the text
    // conversions below get codePage as it was passed.
    const unsigned int leadCodePage = codePage ? codePage : XeGetLocaleCP();
    for (const std::string& line :
         xe_class::SplitLogLines(text, std::strlen(text), false, leadCodePage)) {
        const std::vector<std::string> columns = xe_class::SplitLogColumns(line, leadCodePage);
        // Six leading columns and the code are the minimum, so blank or cut lines are skipped.
        if (columns.size() < 7) continue;
        Xe_MessageList* list = MakeMessageList();
        if (!list) break;
        Xe_Message m;
        // Outside server mode the first six columns are ignored and the message keeps its initial
        // values for them.
        if (server) {
            m.m_strFile.Set(columns[0].data(), (int)columns[0].size(), codePage);
            m.m_nLine = (int)ReadInteger(columns[1]);
            m.m_nProcessId = (int)ReadInteger(columns[2]);
            m.m_nThreadId = (int)ReadInteger(columns[3]);
            m.m_tTime = ReadInteger(columns[4]);
            m.m_wMillis = (WORD)ReadInteger(columns[5]);
        }
        // Read as 64 bits and then cut to 32, so -1 and 4294967295 both load as code -1.
        m.m_nCode = (int)(uint32_t)ReadInteger(columns[6]);
        for (size_t a = 7; a < columns.size(); ++a)
            m.m_args.Add(Xe_WString(columns[a].data(), (int)columns[a].size(), codePage));
        list->Add(&m);
    }
    return Count();
}

// Layout W, appended to directory/name/yyyymmdd_n.log; n moves on while that file
// has reached the maximum size.
void Xe_Result::Write(const WCHAR* directory, const WCHAR* name, int maximumSize,
                      unsigned int) const {
    if (!IsServerMode() || Count() == 0) return;
    Xe_WString folder(directory);
    // The empty test comes first because the last character of an empty text would be at index -1.
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != u'/') folder += u'/';
    folder += name;
    // The folder must exist before the open below, as append mode creates a file but no folders.
    if (Xe_File::MakeDir(folder) != 0) return;
    WCHAR today[16] = {};
    if (!xe_todayW(today)) return;
    // The first eight characters are the yyyymmdd part.
    const Xe_WString day(today, 8);

    Xe_WString path;
    for (int n = 0; n < 1000000; ++n) {
        // The size is tested before writing, so a file just below the maximum still takes the
        // whole batch and may end above it. With a maximum of 0 each existing file counts as full,
        // and the next free number is used.
        path = folder + u"/" + day + u"_" + Xe_WString::FromInteger(n) + u".log";
        if (!Xe_File::IsExist(path) || (int64_t)Xe_File::GetFileSize(path) < (int64_t)maximumSize)
            break;
    }

    std::string lines;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const Xe_Message* m = m_pList->GetItem(i);
        if (!m) continue;
        lines += Quoted(Hex(m->m_nCode)) + ",";
        AppendDated(lines, *m, m->m_strFile);
    }
    Xe_File file;
    // A failed open drops the lines without telling the caller.
    if (file.Open(path, "a") < 0) return;
    file.Write(lines.data(), (int)lines.size(), -1);
    file.Close();
}

// Layout A.
Xe_WString Xe_Result::GetMessageStr(const char* address, unsigned int firstKey,
                                    unsigned int secondKey) const {
    Xe_WString out;
    // Outside server mode the text is empty, however many messages there are.
    if (!IsServerMode()) return out;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const Xe_Message* m = m_pList->GetItem(i);
        if (!m) continue;
        std::string line = Quoted(std::to_string(firstKey)) + "," + Quoted(std::to_string(secondKey)) +
                           "," + Quoted(address ? address : "0.0.0.0") + "," +
                           Quoted(Hex(m->m_nCode)) + ",";
        // Only the file name is printed here, where Write prints the source path as stored.
        AppendDated(line, *m, xe_class::SourceName(m->m_strFile));
        out += Xe_WString(line.data(), (int)line.size(), 0);
    }
    return out;
}

// Layout F; outside server mode with the time, ids, file and line of an empty
// message.
Xe_WString Xe_Result::GetMsgWithFormat(unsigned int) const {
    Xe_WString out;
    const bool server = IsServerMode() != 0;
    const Xe_Message empty;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const Xe_Message* m = m_pList->GetItem(i);
        if (!m) continue;
        // Only the time, ids, file and line switch to the empty message; the code and arguments
        // come from the real one in both modes.
        const Xe_Message& when = server ? *m : empty;
        const std::string date = xe_class::LogDate(when.m_tTime) + Millis(when.m_wMillis);
        const Xe_WString name = xe_class::SourceName(when.m_strFile);
        // All arguments share the last column, joined by commas.
        const Xe_WString args = GetMessageStr(i, 0);
        Xe_WString line;
        line.Format(u"\"%hs\",\"0x%x\",\"%d\",\"%d\",\"%s\",\"%d\",\"%s\"\n", date.c_str(),
                    (unsigned)m->m_nCode, when.m_nProcessId, when.m_nThreadId,
                    name.IsEmpty() ? u"" : (const WCHAR*)name, when.m_nLine,
                    args.IsEmpty() ? u"" : (const WCHAR*)args);
        out += line;
    }
    return out;
}
