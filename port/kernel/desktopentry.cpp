// Desktop Entry files (xeport/desktopentry.h). An Exec value is written as the
// format's readers take it apart again: each argument quoted when it holds a
// reserved character, with """, "`", "$" and "\" escaped inside the quotes, "%" doubled,
// and the whole value then given the string escapes (\\, \n, \t, \r).
#include "xeport/desktopentry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "xeport/file.h"
#include "xeport/lasterror.h"
#include "xeport/utf.h"

namespace {

// Whether text may be written at all: it must convert from UTF-8 (the converted text is thrown
// away) and hold no control character but tab, newline and carriage return, the three that Escaped
// has a form for.
bool Carryable(const std::string& text) {
    std::u16string wide;
    if (!xeport::Utf8ToUtf16(text, wide, true)) return false;
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
    return true;
}

// The string escapes of a value.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    // A leading blank would be trimmed by readers.
    if (!out.empty() && out[0] == ' ') out = "\\s" + out.substr(1);
    return out;
}

// "media/subtype" of printable ASCII, nothing a desktop file or an attribute breaks on.
bool MimeTypeName(const std::string& type) {
    // Exactly one slash, with something on both sides: "text/" has its slash at 4 and size 5, so
    // it is refused.
    const size_t slash = type.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 >= type.size() ||
        type.find('/', slash + 1) != std::string::npos)
        return false;
    // Types go unescaped into the MimeType list, which is separated by semicolons, and into XML
    // attributes, so the characters that would end either are refused here.
    for (unsigned char c : type)
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '&' || c == ';' ||
            c == '\'')
            return false;
    return true;
}

// Writer and reader share this set: QuotedArgument quotes for these characters and
// DesktopExecArguments refuses them unquoted. It leaves out % and =, which QuotedArgument handles
// itself.
bool Reserved(char c) {
    static const char kReserved[] = " \t\n\"'\\><~|&;$*?#()`";
    for (const char* p = kReserved; *p; ++p)
        if (*p == c) return true;
    return c == '\r';
}

std::string QuotedArgument(const std::string& arg) {
    // An empty argument needs its quotes, or it would vanish between the blanks.
    bool quote = arg.empty() || arg.find('=') != std::string::npos;
    for (char c : arg) quote = quote || Reserved(c);
    std::string out;
    if (quote) out += '"';
    for (char c : arg) {
        // These four are all in Reserved, so an argument holding one is quoted: a$5% becomes
        // "a\$5%%".
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
        if (c == '%') out += '%';
    }
    if (quote) out += '"';
    return out;
}

// Undoes Escaped, the outer layer of an Exec value. A backslash before any other character stays
// with it, so \" reaches the quote parser intact; a backslash at the very end fails.
bool Unescaped(const std::string& value, std::string& out) {
    out.clear();
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i >= value.size()) return false;
        switch (value[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 's': out += ' '; break;
        default: out += '\\'; out += value[i]; // left for the quoting rules
        }
    }
    return true;
}

} // namespace

// Works in two passes: string escapes over the whole value, then blanks, quotes and % codes. On
// false, argv may already hold the arguments before the bad one; an empty value gives true and no
// arguments.
bool xeport::DesktopExecArguments(const std::string& value, std::vector<std::string>& argv) {
    argv.clear();
    std::string text;
    if (!Unescaped(value, text)) return false;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        std::string arg;
        bool field = false;
        if (text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i >= text.size()) return false;
                    const char e = text[i++];
                    if (e != '"' && e != '`' && e != '$' && e != '\\') return false;
                    arg += e;
                } else if (c == '%') {
                    // Inside quotes only %% is accepted; a field code there fails the whole value.
                    if (i < text.size() && text[i] == '%') ++i;
                    else return false;
                    arg += '%';
                } else {
                    arg += c;
                }
            }
            // A closing quote must end the argument, so "a"b is refused.
            if (!closed || (i < text.size() && text[i] != ' ')) return false;
        } else {
            while (i < text.size() && text[i] != ' ') {
                const char c = text[i++];
                if (c == '%') {
                    if (i >= text.size()) return false;
                    if (text[i] == '%') arg += '%';
                    else field = true; // a field code stands for nothing here
                    ++i;
                } else if (Reserved(c)) {
                    return false; // reserved characters appear only quoted
                } else {
                    arg += c;
                }
            }
        }
        // An argument that was only a field code, such as %f, is dropped, while "" is kept as an
        // empty argument because field stays false. From --in=%f the code goes and --in= remains.
        if (!field || !arg.empty()) argv.push_back(arg);
    }
    return true;
}

// Checks everything before text is assigned, so on false text is empty. The first element of exec
// must not be empty; name may be, and WriteDesktopEntry fills it in beforehand.
bool xeport::DesktopEntryText(const DesktopEntry& entry, std::string& text) {
    text.clear();
    if (entry.exec.empty() || entry.exec[0].empty()) return false;
    for (const std::string* s : {&entry.name, &entry.comment, &entry.path, &entry.icon})
        if (!Carryable(*s)) return false;
    std::string exec;
    for (const std::string& arg : entry.exec) {
        if (!Carryable(arg)) return false;
        if (!exec.empty()) exec += ' ';
        exec += QuotedArgument(arg);
    }
    // Added after QuotedArgument has run, since that would double the % and turn the field code
    // into a literal.
    if (entry.takesFile) exec += " %f";
    std::string mime;
    for (const std::string& type : entry.mimeTypes) {
        if (!MimeTypeName(type)) return false;
        mime += type + ";";
    }
    text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + Escaped(entry.name) + "\n";
    if (!entry.comment.empty()) text += "Comment=" + Escaped(entry.comment) + "\n";
    // The second layer: the argument a$b is "a\$b" after quoting and "a\\$b" in the file, which
    // DesktopExecArguments turns back into a$b.
    text += "Exec=" + Escaped(exec) + "\n";
    if (!entry.path.empty()) text += "Path=" + Escaped(entry.path) + "\n";
    if (!entry.icon.empty()) text += "Icon=" + Escaped(entry.icon) + "\n";
    if (!mime.empty()) text += "MimeType=" + mime + "\n";
    if (entry.noDisplay) text += "NoDisplay=true\n";
    return true;
}

namespace {

// The text written at path under a new name renamed into place.
bool WriteReplacing(const std::string& path, const std::string& text, mode_t mode) {
    // Beside the target, so the rename stays in one directory; the process id keeps two processes
    // writing the same path out of each other's temporary.
    const std::string temp = path + ".new-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        xeport::SetLastErrorFromErrno(errno);
        return false;
    }
    bool ok = xeport::FileWrite(fd, text.data(), text.size()) == (int64_t)text.size();
    // The mode given to open is cut by the umask and ignored for an existing file, so it is set
    // again here. With ok last, fchmod and close run even after a failed write.
    ok = ::fchmod(fd, mode) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = xeport::PathRename(temp.c_str(), path.c_str());
    if (!ok) {
        // Read before unlink and set again after it, so the cleanup cannot replace the error the
        // caller reads.
        const DWORD error = GetLastError();
        ::unlink(temp.c_str());
        SetLastError(error ? error : ERROR_WRITE_FAULT);
    }
    return ok;
}

// The apostrophe passes unchanged, which is enough because MimePackageText puts attribute values
// in double quotes.
std::string XmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

bool xeport::MimePackageText(const MimeTypeInfo& info, std::string& text) {
    text.clear();
    if (!MimeTypeName(info.type) || (!info.subClassOf.empty() && !MimeTypeName(info.subClassOf)) ||
        !Carryable(info.comment))
        return false;
    // Built apart from text because a bad glob is found only midway; text then stays empty.
    std::string body;
    body += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    body += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    body += "  <mime-type type=\"" + info.type + "\">\n";
    if (!info.comment.empty()) body += "    <comment>" + XmlText(info.comment) + "</comment>\n";
    if (!info.subClassOf.empty()) body += "    <sub-class-of type=\"" + info.subClassOf + "\"/>\n";
    for (const std::string& glob : info.globs) {
        if (glob.empty() || !Carryable(glob)) return false;
        body += "    <glob pattern=\"" + XmlText(glob) + "\"/>\n";
    }
    body += "  </mime-type>\n</mime-info>\n";
    text = body;
    return true;
}

bool xeport::WriteMimePackage(const std::string& path, const MimeTypeInfo& info) {
    std::string text;
    if (!MimePackageText(info, text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return WriteReplacing(path, text, 0644);
}

bool xeport::WriteDesktopEntry(const std::string& path, const DesktopEntry& entry) {
    DesktopEntry e = entry;
    if (e.name.empty()) {
        const size_t slash = path.rfind('/');
        e.name = path.substr(slash == std::string::npos ? 0 : slash + 1);
        const size_t dot = e.name.rfind(".desktop");
        // Only a final .desktop is cut: /a/tool.desktop gives tool, while tool.desktop.bak keeps
        // its whole name.
        if (dot != std::string::npos && dot + 8 == e.name.size()) e.name.resize(dot);
    }
    std::string text;
    if (!DesktopEntryText(e, text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return WriteReplacing(path, text, 0755);
}
