// The desktop program's command line: options in pairs ("-K" and its value, in any
// order, names without regard to case), or, when no option is recognised, the values
// one after another in a fixed order (Key, StartXML, InitURL, ScriptPath,
// ComponentPath, ExeValue). The parser reports nothing: unknown names, a name
// without its value and surplus values are ignored.
#pragma once

#include "XeBaseLib/Xe_WString.h"

class XeParseCommand {
public:
    // The most tokens the option form keeps; a pair cut by the limit is ignored.
    static constexpr int kMaxTokens = 256;

    XeParseCommand() = default;
    virtual ~XeParseCommand() = default;

    // Fills the fields from the command line (the program path first, as the
    // system hands it over); always 1.
    int ParseCommandLine(const WCHAR* commandLine);
    // The option form: 1 when at least one option was stored, else 0.
    int ParseOptions(const WCHAR* commandLine);
    // The next blank-separated token, quotes honoured and dropped, appended to token.
    // A text starts a new tokenization; null goes on where the last call stopped.
    // 1 when a blank ended the token (also an empty one) or text remained, else 0.
    int GetNextToken(const WCHAR* text, Xe_WString& token);

    Xe_WString m_strKey;
    Xe_WString m_strStartXML;
    Xe_WString m_strInitURL;
    Xe_WString m_strScriptPath;
    Xe_WString m_strComponentPath;
    Xe_WString m_strStartImage;
    Xe_WString m_strLeft;
    Xe_WString m_strTop;
    Xe_WString m_strWidth;
    Xe_WString m_strHeight;
    Xe_WString m_strSc; // accepted and kept; nothing reads it
    Xe_WString m_strSiteKey;
    Xe_WString m_strDebugLink;
    Xe_WString m_strMainIcon; // from the resource document, not the command line
    Xe_WString m_strSubIcon;
    Xe_WString m_strExeValue;
    int m_nPos = 0;
    Xe_WString m_strCommandText;
};
