/*
 * Loads local form files and wraps them as an XML window document. ReadForm looks for the form
 * under the given name, then with ".sxml" and ".xml" added, and finds a matching script in the
 * script folder. ReadWholeFile does the reading within the body limit, and WrapForm joins form and
 * script into one document.
 */
#include "XeHttpLib/Xe_HttpLocalFile.h"

#include <cstdio>

#include "XeBaseLib/Xe_AString.h"
#include "XeClassLib/Xe_ClassSettings.h"

// Returns the byte count, 0 for an empty file, -1 when it can't be opened and -2 when it passes
// the limit. The buffer is empty after either failure.
long Xe_HttpLocalFile::ReadWholeFile(const Xe_WString& path, Xe_Buffer& buffer) {
    buffer.Empty();
    const Xe_AString name(path, -1, 65001);
    const char* p = name;
    std::FILE* f = p ? std::fopen(p, "rb") : nullptr;
    if (!f) return -1;
    // A device or a file that grows while it is read ends at the limit, as an answer does.
    const long limit = Xe_ClassSettings::Get().GetHttpBodyLimit();
    char piece[65536];
    long total = 0;
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) {
        // Compares with the room left, so total never exceeds the limit.
        if ((long)n > limit - total) {
            std::fclose(f);
            buffer.Empty();
            return -2;
        }
        buffer.Append(reinterpret_cast<const BYTE*>(piece), (LONG)n);
        total += (long)n;
    }
    std::fclose(f);
    return total;
}

// Returns 0 with the document in body, or -1. tried receives the last form name attempted, for use
// by the caller.
int Xe_HttpLocalFile::ReadForm(const std::u16string& path, const std::u16string& scriptFolder,
                               const char* charset, Xe_Buffer& body, std::u16string& tried) {
    body.Empty();
    const size_t slash = path.find_last_of(u"/\\");
    const std::u16string last = slash == std::u16string::npos ? path : path.substr(slash + 1);
    const bool noDot = last.find(u'.') == std::u16string::npos;
    std::u16string folder = scriptFolder;
    if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
    Xe_Buffer form, script;
    tried = path;
    const long first = ReadWholeFile(Xe_WString(path.c_str()), form);
    if (first == -2) return -1;
    if (first >= 0) {
        if (path.find(u".sxml", 1) == std::u16string::npos) {
            body = form;
            return 0;
        }
        const size_t dot = last.find(u'.');
        // "main.sxml" gives "main." + "js". A missing script is no error: the buffer stays empty
        // and WrapForm leaves the script block out.
        if (ReadWholeFile(Xe_WString((folder + last.substr(0, dot + 1) + u"js").c_str()), script) == -2) return -1;
    } else {
        if (noDot) tried = path + u".sxml";
        const long second = noDot ? ReadWholeFile(Xe_WString(tried.c_str()), form) : -1;
        if (second == -2) return -1;
        // An empty ".sxml" counts as missing, so ".xml" gets its turn; that file is returned as it
        // is, without wrapping.
        if (second <= 0) {
            tried = noDot ? path + u".xml" : path;
            if (ReadWholeFile(Xe_WString(tried.c_str()), body) <= 0) return -1;
            return 0;
        }
        if (ReadWholeFile(Xe_WString((folder + last + u".js").c_str()), script) == -2) return -1;
    }
    WrapForm(form, script, charset, body);
    return 0;
}

void Xe_HttpLocalFile::WrapForm(const Xe_Buffer& form, const Xe_Buffer& script, const char* charset,
                                Xe_Buffer& out) {
    out.Empty();
    out.AppendStr("<?xml version=\"1.0\" encoding=\"");
    out.AppendStr(charset ? charset : "");
    out.AppendStr("\" ?>\n<window>\n");
    out.Append(form, form.GetLength());
    if (script.GetLength() <= 0) {
        out.AppendStr("\n</window>\n");
        return;
    }
    out.AppendStr("\n<script>\n<![CDATA[\n");
    // A "]]>" inside the script would end the section early: it is split across two.
    const std::string text((const char*)script, (size_t)script.GetLength());
    std::string safe;
    size_t at = 0, hit;
    while ((hit = text.find("]]>", at)) != std::string::npos) {
        // "a]]>b" becomes "a]]]]><![CDATA[>b": the first section ends after "a]]" and the next
        // begins with ">b", so a parser reads the same text back.
        safe.append(text, at, hit - at).append("]]]]><![CDATA[>");
        at = hit + 3;
    }
    safe.append(text, at, std::string::npos);
    out.Append(reinterpret_cast<const BYTE*>(safe.data()), (LONG)safe.size());
    out.AppendStr("\n]]>\n</script>\n</window>\n");
}
