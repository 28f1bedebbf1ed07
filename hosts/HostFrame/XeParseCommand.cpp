// The command line of the desktop program.
#include "XeHostFrame/XeParseCommand.h"

#include <vector>

#include "XeBaseLib/Xe_StrList.h"

namespace {

// Turns the program's command line into the string fields of XeParseCommand. ParseCommandLine
// first lets ParseOptions read the line as name and value pairs, cut by GetNextToken and looked up
// in the table below. Only when no pair was stored is the line split again at blanks and its items
// assigned by position. Both readings skip a leading program path.
struct Option {
    const WCHAR* name;
    Xe_WString XeParseCommand::*field;
};

// ParseOptions compares whole names without regard to case, so "-S" and "-sc" stay distinct. A row
// added here needs no other change there.
const Option kOptions[] = {
    {u"-K", &XeParseCommand::m_strKey},           {u"-X", &XeParseCommand::m_strStartXML},
    {u"-I", &XeParseCommand::m_strInitURL},       {u"-S", &XeParseCommand::m_strScriptPath},
    {u"-C", &XeParseCommand::m_strComponentPath}, {u"-G", &XeParseCommand::m_strStartImage},
    {u"-Lf", &XeParseCommand::m_strLeft},         {u"-Tp", &XeParseCommand::m_strTop},
    {u"-Wd", &XeParseCommand::m_strWidth},        {u"-Ht", &XeParseCommand::m_strHeight},
    {u"-sc", &XeParseCommand::m_strSc},           {u"-sk", &XeParseCommand::m_strSiteKey},
    {u"-D", &XeParseCommand::m_strDebugLink},     {u"-EV", &XeParseCommand::m_strExeValue},
};

// The program path comes first when the system passed it.
bool IsProgramPath(const Xe_WString& token) {
    // MakeLower works in place, so a copy keeps the caller's token as it was.
    Xe_WString lower(token);
    lower.MakeLower();
    return lower.Find(u".exe") >= 0;
}

} // namespace

// Appends to token, so the caller empties it between calls. A non-null text starts a new line;
// null continues at m_nPos. Quotes group and are dropped: -X "a b.xml" gives -X, then a b.xml.
int XeParseCommand::GetNextToken(const WCHAR* text, Xe_WString& token) {
    if (text) {
        m_strCommandText = text;
        m_nPos = 0;
    }
    const WCHAR* line = m_strCommandText;
    if (!line) return 0;
    const int length = m_strCommandText.GetLength();
    enum { kNone, kDouble, kSingle } state = kNone;
    // Characters are collected first: appending one at a time to the string would
    // copy it each time.
    std::u16string collected;
    while (m_nPos < length) {
        const WCHAR c = line[m_nPos++];
        if (c == u'"') {
            state = state == kNone ? kDouble : kNone;
        } else if (c == u'\'' && state != kDouble) {
            // An apostrophe within double quotes is plain text and falls through to the last
            // branch.
            state = state == kNone ? kSingle : kNone;
        } else if (c == u' ' && state == kNone) {
            token += Xe_WString(collected.data(), (int)collected.size());
            // A blank ends a token even if nothing was collected, so two blanks in a row give an
            // empty token with result 1; ParseOptions drops it.
            return 1;
        } else {
            collected.push_back(c);
        }
    }
    if (!collected.empty()) token += Xe_WString(collected.data(), (int)collected.size());
    return collected.empty() ? 0 : 1;
}

int XeParseCommand::ParseOptions(const WCHAR* commandLine) {
    // The whole line is read: a fixed working copy would cut a value in two and let
    // its second half pass for an option.
    std::vector<Xe_WString> tokens;
    Xe_WString token;
    // A null line becomes an empty one here, since null would make GetNextToken go on with the
    // previous text.
    for (int more = GetNextToken(commandLine ? commandLine : u"", token);
         more && (int)tokens.size() < kMaxTokens; more = GetNextToken(nullptr, token)) {
        token.TrimLeft(u"\t\n\r ").TrimRight(u"\t\n\r ");
        if (!token.IsEmpty()) tokens.push_back(token);
        token.Empty();
    }
    if (tokens.empty()) return 0;
    size_t i = IsProgramPath(tokens[0]) ? 1 : 0;
    int stored = 0;
    // An unknown name is skipped together with its value, and a last name without a value is
    // ignored. From "app.exe -K abc -Wd 800" i starts at 1 and two fields are stored.
    for (; i + 1 < tokens.size(); i += 2) {
        const Xe_WString& name = tokens[i];
        for (const Option& o : kOptions) {
            if (name.CompareNoCase(o.name) != 0) continue;
            this->*o.field = tokens[i + 1];
            ++stored;
            break;
        }
    }
    return stored ? 1 : 0;
}

int XeParseCommand::ParseCommandLine(const WCHAR* commandLine) {
    if (!commandLine || !*commandLine) return 1;
    if (ParseOptions(commandLine)) return 1;
    Xe_WStrList items;
    items.Parse(commandLine, u" ", 0, 1, 1, 1, 1, 0);
    int first = 0;
    const Xe_WString* head = items.GetItem(0);
    if (head && IsProgramPath(*head)) first = 1;
    Xe_WString XeParseCommand::*const order[] = {
        &XeParseCommand::m_strKey,           &XeParseCommand::m_strStartXML,
        &XeParseCommand::m_strInitURL,       &XeParseCommand::m_strScriptPath,
        &XeParseCommand::m_strComponentPath, &XeParseCommand::m_strExeValue,
    };
    // Fields past the last item keep their values: "app.exe K1 a.xml" sets only m_strKey and
    // m_strStartXML.
    for (int k = 0; k < 6 && first + k < items.Count(); ++k) {
        const Xe_WString* item = items.GetItem(first + k);
        this->*order[k] = item ? *item : Xe_WString();
    }
    return 1;
}
