// The resource compiler: reads a resource script and writes a C++ source that
// defines the table a binary exports as XeResourceTable (xeport/resource.h).
//
//   xe_rc <script.rc> <output.cpp> [<depfile>]
//
// The script holds the statements of a Windows resource script, in UTF-8:
//   #define NAME value, #include "header" (its #define lines), #include "other.rc"
//   (its statements, its files named relative to it), // and /* */ comments
//   LANGUAGE primary, sub
//   STRINGTABLE BEGIN id "text" ... END
//   name BITMAP "file.bmp" | name ICON "file.ico" | name CURSOR "file.cur"
//   | name <TYPE> "file"
//   name MENU BEGIN POPUP "text" BEGIN MENUITEM "text", id[, options] ...
//                                      MENUITEM SEPARATOR END END
//   name DIALOG x, y, cx, cy | name DIALOGEX x, y, cx, cy[, help id]
//       STYLE, EXSTYLE, CAPTION, FONT, CLASS, MENU
//   BEGIN controls (CONTROL, LTEXT, RTEXT, CTEXT, PUSHBUTTON, DEFPUSHBUTTON,
//       GROUPBOX, CHECKBOX, AUTOCHECKBOX, RADIOBUTTON, AUTORADIOBUTTON, STATE3,
//       AUTO3STATE, PUSHBOX, EDITTEXT, LISTBOX, COMBOBOX, SCROLLBAR, ICON) END
// with "{" and "}" for BEGIN and END. Files are named relative to the script.
// Strings, dialogs and menus are written in Windows' binary layouts; a bitmap is
// its file without the file header; an icon file becomes one RT_ICON resource per
// image and an RT_GROUP_ICON directory naming them; a cursor file one RT_CURSOR
// resource per image (its hot spot, two 16-bit words, before the image) and an
// RT_GROUP_CURSOR directory.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <xeport/utf.h>

namespace fs = std::filesystem;

namespace {

// Thrown by Fail and caught in main. It does not derive from std::exception, so main needs a
// handler of its own for it, and the message already carries the place in the script.
struct Failure {
    std::string what;
};

// Ends the compile: nothing in Compiler catches the exception, so no caller has to leave its state
// consistent first. Being [[noreturn]], it can also stand as the last statement of functions that
// return a value, as in TermOf, Constant and ControlStatement.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw Failure{where + ": " + what};
}

// ---- constants the scripts use ------------------------------------------------

const std::map<std::string, int64_t>& Builtins() {
    // Values are 64 bits wide so that 0x80000000 stays positive while IDC_STATIC can be -1. Users
    // narrow the result to the width of the field they fill. Lookup is case-sensitive, and
    // Constant consults this map only after the script's own #define names.
    static const std::map<std::string, int64_t> k = {
        {"WS_OVERLAPPED", 0}, {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000},
        {"WS_MINIMIZE", 0x20000000}, {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000},
        {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_CLIPCHILDREN", 0x02000000},
        {"WS_MAXIMIZE", 0x01000000}, {"WS_CAPTION", 0x00C00000}, {"WS_BORDER", 0x00800000},
        {"WS_DLGFRAME", 0x00400000}, {"WS_VSCROLL", 0x00200000}, {"WS_HSCROLL", 0x00100000},
        {"WS_SYSMENU", 0x00080000}, {"WS_THICKFRAME", 0x00040000}, {"WS_SIZEBOX", 0x00040000},
        {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000}, {"WS_MINIMIZEBOX", 0x00020000},
        {"WS_MAXIMIZEBOX", 0x00010000}, {"WS_OVERLAPPEDWINDOW", 0x00CF0000},
        {"WS_POPUPWINDOW", 0x80880000}, {"WS_CHILDWINDOW", 0x40000000},
        {"WS_EX_DLGMODALFRAME", 0x1}, {"WS_EX_NOPARENTNOTIFY", 0x4}, {"WS_EX_TOPMOST", 0x8},
        {"WS_EX_ACCEPTFILES", 0x10}, {"WS_EX_TRANSPARENT", 0x20}, {"WS_EX_MDICHILD", 0x40},
        {"WS_EX_TOOLWINDOW", 0x80}, {"WS_EX_WINDOWEDGE", 0x100}, {"WS_EX_CLIENTEDGE", 0x200},
        {"WS_EX_CONTEXTHELP", 0x400}, {"WS_EX_RIGHT", 0x1000}, {"WS_EX_LEFT", 0},
        {"WS_EX_RTLREADING", 0x2000}, {"WS_EX_LTRREADING", 0}, {"WS_EX_LEFTSCROLLBAR", 0x4000},
        {"WS_EX_RIGHTSCROLLBAR", 0}, {"WS_EX_CONTROLPARENT", 0x10000},
        {"WS_EX_STATICEDGE", 0x20000}, {"WS_EX_APPWINDOW", 0x40000},
        {"WS_EX_LAYOUTRTL", 0x400000}, {"WS_EX_NOACTIVATE", 0x08000000},
        {"DS_ABSALIGN", 0x1}, {"DS_SYSMODAL", 0x2}, {"DS_3DLOOK", 0x4}, {"DS_FIXEDSYS", 0x8},
        {"DS_NOFAILCREATE", 0x10}, {"DS_LOCALEDIT", 0x20}, {"DS_SETFONT", 0x40},
        {"DS_MODALFRAME", 0x80}, {"DS_NOIDLEMSG", 0x100}, {"DS_SETFOREGROUND", 0x200},
        {"DS_CONTROL", 0x400}, {"DS_CENTER", 0x800}, {"DS_CENTERMOUSE", 0x1000},
        {"DS_CONTEXTHELP", 0x2000}, {"DS_SHELLFONT", 0x48},
        {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_ICON", 0x3},
        {"SS_BLACKRECT", 0x4}, {"SS_GRAYRECT", 0x5}, {"SS_WHITERECT", 0x6},
        {"SS_BLACKFRAME", 0x7}, {"SS_GRAYFRAME", 0x8}, {"SS_WHITEFRAME", 0x9},
        {"SS_USERITEM", 0xA}, {"SS_SIMPLE", 0xB}, {"SS_LEFTNOWORDWRAP", 0xC},
        {"SS_OWNERDRAW", 0xD}, {"SS_BITMAP", 0xE}, {"SS_ENHMETAFILE", 0xF},
        {"SS_ETCHEDHORZ", 0x10}, {"SS_ETCHEDVERT", 0x11}, {"SS_ETCHEDFRAME", 0x12},
        {"SS_REALSIZECONTROL", 0x40}, {"SS_NOPREFIX", 0x80}, {"SS_NOTIFY", 0x100},
        {"SS_CENTERIMAGE", 0x200}, {"SS_RIGHTJUST", 0x400}, {"SS_REALSIZEIMAGE", 0x800},
        {"SS_SUNKEN", 0x1000}, {"SS_EDITCONTROL", 0x2000}, {"SS_ENDELLIPSIS", 0x4000},
        {"SS_PATHELLIPSIS", 0x8000}, {"SS_WORDELLIPSIS", 0xC000},
        {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2},
        {"BS_AUTOCHECKBOX", 0x3}, {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5},
        {"BS_AUTO3STATE", 0x6}, {"BS_GROUPBOX", 0x7}, {"BS_USERBUTTON", 0x8},
        {"BS_AUTORADIOBUTTON", 0x9}, {"BS_PUSHBOX", 0xA}, {"BS_OWNERDRAW", 0xB},
        {"BS_LEFTTEXT", 0x20}, {"BS_RIGHTBUTTON", 0x20}, {"BS_TEXT", 0x0}, {"BS_ICON", 0x40},
        {"BS_BITMAP", 0x80}, {"BS_LEFT", 0x100}, {"BS_RIGHT", 0x200}, {"BS_CENTER", 0x300},
        {"BS_TOP", 0x400}, {"BS_BOTTOM", 0x800}, {"BS_VCENTER", 0xC00},
        {"BS_PUSHLIKE", 0x1000}, {"BS_MULTILINE", 0x2000}, {"BS_NOTIFY", 0x4000},
        {"BS_FLAT", 0x8000},
        {"ES_LEFT", 0x0}, {"ES_CENTER", 0x1}, {"ES_RIGHT", 0x2}, {"ES_MULTILINE", 0x4},
        {"ES_UPPERCASE", 0x8}, {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20},
        {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80}, {"ES_NOHIDESEL", 0x100},
        {"ES_OEMCONVERT", 0x400}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000},
        {"ES_NUMBER", 0x2000},
        {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2}, {"LBS_NOREDRAW", 0x4},
        {"LBS_MULTIPLESEL", 0x8}, {"LBS_OWNERDRAWFIXED", 0x10},
        {"LBS_OWNERDRAWVARIABLE", 0x20}, {"LBS_HASSTRINGS", 0x40}, {"LBS_USETABSTOPS", 0x80},
        {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_MULTICOLUMN", 0x200},
        {"LBS_WANTKEYBOARDINPUT", 0x400}, {"LBS_EXTENDEDSEL", 0x800},
        {"LBS_DISABLENOSCROLL", 0x1000}, {"LBS_NODATA", 0x2000}, {"LBS_NOSEL", 0x4000},
        {"LBS_STANDARD", 0x00A00003},
        {"CBS_SIMPLE", 0x1}, {"CBS_DROPDOWN", 0x2}, {"CBS_DROPDOWNLIST", 0x3},
        {"CBS_OWNERDRAWFIXED", 0x10}, {"CBS_OWNERDRAWVARIABLE", 0x20},
        {"CBS_AUTOHSCROLL", 0x40}, {"CBS_OEMCONVERT", 0x80}, {"CBS_SORT", 0x100},
        {"CBS_HASSTRINGS", 0x200}, {"CBS_NOINTEGRALHEIGHT", 0x400},
        {"CBS_DISABLENOSCROLL", 0x800}, {"CBS_UPPERCASE", 0x2000}, {"CBS_LOWERCASE", 0x4000},
        {"SBS_HORZ", 0x0}, {"SBS_VERT", 0x1}, {"SBS_TOPALIGN", 0x2}, {"SBS_LEFTALIGN", 0x2},
        {"SBS_BOTTOMALIGN", 0x4}, {"SBS_RIGHTALIGN", 0x4}, {"SBS_SIZEBOX", 0x8},
        {"SBS_SIZEGRIP", 0x10},
        {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5},
        {"IDYES", 6}, {"IDNO", 7}, {"IDCLOSE", 8}, {"IDHELP", 9}, {"IDC_STATIC", -1},
        {"LANG_NEUTRAL", 0x00}, {"LANG_CHINESE", 0x04}, {"LANG_GERMAN", 0x07},
        {"LANG_ENGLISH", 0x09}, {"LANG_FRENCH", 0x0C}, {"LANG_JAPANESE", 0x11},
        {"LANG_KOREAN", 0x12}, {"SUBLANG_NEUTRAL", 0x00}, {"SUBLANG_DEFAULT", 0x01},
        {"SUBLANG_SYS_DEFAULT", 0x02}, {"SUBLANG_ENGLISH_US", 0x01},
        {"SUBLANG_KOREAN", 0x01}, {"SUBLANG_CHINESE_SIMPLIFIED", 0x02},
    };
    return k;
}

// ---- text ---------------------------------------------------------------------

std::u16string Utf8To16(const std::string& s, const std::string& where) {
    std::u16string out;
    if (!xeport::Utf8ToUtf16(s, out, true)) Fail(where, "text is not UTF-8");
    return out;
}

// Folds only a to z and leaves every other character as it is. Resource names and text types pass
// through here before they are stored, so Add sees "Logo" and "LOGO" as the same name.
std::u16string Upper(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z') c = (char16_t)(c - 32);
    return s;
}

// Independent of the locale, unlike toupper. Keywords, control classes and the ".rc" extension are
// compared through it.
std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    return s;
}

// ---- tokens -------------------------------------------------------------------

enum class Tok { End, Number, String, Word, Punct };

// Only Number tokens fill number; the other kinds use text. Punctuation is one character long, so
// IsPunct is only ever asked about single characters. The where field is "file:line" of the
// token's start and is kept with the token because the lexer has moved on by the time an error is
// reported.
struct Token {
    Tok kind = Tok::End;
    std::string text; // the word, the punctuation, or the string's UTF-8 contents
    int64_t number = 0;
    std::string where;
};

// Holds the whole text and a read position, and yields one token per call of Next. It knows
// nothing of keywords: BEGIN, NOT or ICON arrive as plain words and Compiler gives them their
// meaning.
class Lexer {
public:
    Lexer(std::string text, std::string file) : m_text(std::move(text)), m_file(std::move(file)) {}

    // Preprocessor lines are handed to the callback and skipped.
    template <class F> Token Next(F&& directive) {
        for (;;) {
            SkipSpace();
            // The end is sticky: m_at stays at the text's size, so further calls return End again.
            if (m_at >= m_text.size()) return Token{Tok::End, "", 0, Where()};
            const char c = m_text[m_at];
            // Only a "#" with nothing but blanks before it on its line starts a directive.
            // Anywhere else it falls through to the end of the function and becomes punctuation.
            if (c == '#' && AtLineStart()) {
                const size_t end = m_text.find('\n', m_at);
                std::string line = m_text.substr(m_at, end == std::string::npos ? std::string::npos : end - m_at);
                const std::string where = Where();
                // The position moves past the line before the callback runs, so the loop resumes
                // behind the directive whatever the callback did, even if it compiled a whole
                // other script. The newline itself is left for SkipSpace.
                m_at = end == std::string::npos ? m_text.size() : end;
                directive(line, where);
                continue;
            }
            Token t;
            t.where = Where();
            if (c == '"') {
                t.kind = Tok::String;
                t.text = ReadString(t.where);
                return t;
            }
            // The wide prefix in L"text" is dropped, since strings are converted to UTF-16 in any
            // case. This test has to come before the one for words, which would otherwise take the
            // L as a name of its own.
            if ((c == 'L' || c == 'l') && m_at + 1 < m_text.size() && m_text[m_at + 1] == '"') {
                ++m_at;
                t.kind = Tok::String;
                t.text = ReadString(t.where);
                return t;
            }
            if (c >= '0' && c <= '9') {
                t.kind = Tok::Number;
                size_t used = 0;
                // At most 24 characters are copied, enough for a number and its prefix, so that
                // each number does not copy the rest of the script.
                const std::string rest = m_text.substr(m_at, 24);
                // Base 0 lets the prefix choose: 0x10 is 16, 010 is 8 and 10 is 10. A value beyond
                // 64 bits makes stoull throw std::out_of_range, which main reports through its
                // std::exception handler. A minus sign is never part of the number; Term and
                // TermOf apply it.
                t.number = (int64_t)std::stoull(rest, &used, 0);
                m_at += used;
                // The C suffixes as in 0x10L or 5UL are skipped, or they would come back as a
                // separate word after the number.
                while (m_at < m_text.size() && (m_text[m_at] == 'L' || m_text[m_at] == 'l' ||
                                                m_text[m_at] == 'U' || m_text[m_at] == 'u'))
                    ++m_at;
                return t;
            }
            if (std::isalpha((unsigned char)c) || c == '_') {
                t.kind = Tok::Word;
                while (m_at < m_text.size() &&
                       (std::isalnum((unsigned char)m_text[m_at]) || m_text[m_at] == '_'))
                    t.text += m_text[m_at++];
                return t;
            }
            t.kind = Tok::Punct;
            t.text = std::string(1, c);
            ++m_at;
            return t;
        }
    }

private:
    // The line is counted afresh from the start of the text at each call, so there is no line
    // counter to keep in step with the places that move m_at. The first line is 1.
    std::string Where() const {
        return m_file + ":" + std::to_string(1 + std::count(m_text.begin(), m_text.begin() + (std::ptrdiff_t)m_at, '\n'));
    }
    // Looks backwards from m_at and accepts blanks and tabs up to the previous newline or the
    // start of the text. A comment before the "#" on the same line makes this false.
    bool AtLineStart() const {
        for (size_t i = m_at; i > 0; --i) {
            const char p = m_text[i - 1];
            if (p == '\n') return true;
            if (p != ' ' && p != '\t') return false;
        }
        return true;
    }
    void SkipSpace() {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++m_at;
            } else if (m_text.compare(m_at, 2, "//") == 0) {
                // Stops on the newline rather than behind it; the next round of the loop consumes
                // it as ordinary space.
                m_at = m_text.find('\n', m_at);
                if (m_at == std::string::npos) m_at = m_text.size();
            } else if (m_text.compare(m_at, 2, "/*") == 0) {
                const size_t end = m_text.find("*/", m_at + 2);
                if (end == std::string::npos) Fail(Where(), "comment not closed");
                m_at = end + 2;
            } else {
                return;
            }
        }
    }
    // Expects m_at on the opening quote and leaves it behind the closing one. The result is still
    // UTF-8; String and the other users convert it. For example "say ""hi""" yields say "hi".
    std::string ReadString(const std::string& where) {
        ++m_at; // the opening quote
        std::string out;
        for (;;) {
            if (m_at >= m_text.size() || m_text[m_at] == '\n') Fail(where, "string not closed");
            const char c = m_text[m_at++];
            if (c == '"') {
                if (m_at < m_text.size() && m_text[m_at] == '"') { // "" is a quote
                    out += '"';
                    ++m_at;
                    continue;
                }
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size()) Fail(where, "string not closed");
            const char e = m_text[m_at++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'a': out += '\b'; break;
            // A zero character is kept inside the string. In a string table it survives, because
            // texts there are counted; in a menu or dialog field it ends the text for a reader,
            // because those are zero-terminated.
            case '0': out += '\0'; break;
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            // An unknown escape keeps its backslash, so "res\main.bmp" comes through whole. The
            // escapes listed above are still translated in file names: "res\new.bmp" would hold a
            // line feed.
            default: out += '\\'; out += e; break;
            }
        }
    }

    std::string m_text;
    std::string m_file;
    size_t m_at = 0;
};

// ---- binary output ------------------------------------------------------------

struct Bytes {
    // Grows by appending only, in little-endian order whatever the host's own order: U16(0x1234)
    // appends 34 12, and U32 appends its low half first.
    std::vector<uint8_t> b;
    void U8(uint32_t v) { b.push_back((uint8_t)v); }
    void U16(uint32_t v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    // Appends the code units and a terminating zero. String tables do not use it, since their
    // texts carry a count instead of a terminator.
    void Text(const std::u16string& s) {
        for (char16_t c : s) U16(c);
        U16(0);
    }
    // Pads with zeros to a multiple of four counted from the start of this buffer. That is right
    // only while the buffer holds one whole resource from its first byte, as it does in Dialog.
    void Align4() {
        while (b.size() % 4) U8(0);
    }
};

// A name, class or menu field of a template: none, an ordinal or a text.
struct Field {
    // With present false the other members are ignored. With present true, ordinal chooses between
    // id and text.
    bool present = false;
    bool ordinal = false;
    uint16_t id = 0;
    std::u16string text;
    // Three encodings share the slot: a single zero word for none, 0xFFFF and the id for an
    // ordinal, or a zero-terminated text. The Button class, for instance, is written as FF FF 80
    // 00. A text that is empty gives the same single zero word as none.
    void Write(Bytes& out) const {
        if (!present) {
            out.U16(0);
        } else if (ordinal) {
            out.U16(0xFFFF);
            out.U16(id);
        } else {
            out.Text(text);
        }
    }
};

// Type and name are each either a number or a text; a non-empty text means the text counts and the
// number stays 0. CheckId refuses 0 as an id, so 0 remains free for that meaning. The tuple of
// type, name and language identifies the resource.
struct Resource {
    uint16_t typeId = 0;
    std::u16string typeName;
    uint16_t nameId = 0;
    std::u16string name;
    uint16_t language = 0;
    std::vector<uint8_t> data;
};

// ---- the compiler -------------------------------------------------------------

class Compiler {
public:
    explicit Compiler(const fs::path& script) : m_script(script) {}

    // Meant to be called once, before Resources and Inputs are read. Advance loads the first
    // token, and from then on each parsing method starts with m_tok on its first unread token and
    // leaves it on the first one after its own text. The string tables are built last, because
    // statements anywhere in the script may add strings to the same block.
    void Run() {
        std::string text = ReadFile(m_script, "script");
        m_lex.reset(new Lexer(text, m_script.filename().string()));
        Advance();
        while (m_tok.kind != Tok::End) Statement();
        FinishStrings();
    }

    const std::vector<Resource>& Resources() const { return m_res; }
    // Holds the script and every file opened for it, for the dependency file.
    const std::set<std::string>& Inputs() const { return m_inputs; }

private:
    // -- reading

    std::string ReadFile(const fs::path& p, const char* what) {
        // Binary mode keeps the bytes of images and raw resources unchanged on platforms that
        // translate line ends. Scripts therefore arrive with any carriage returns they have, which
        // SkipSpace passes over.
        std::ifstream in(p, std::ios::binary);
        if (!in) Fail(m_script.string(), std::string("cannot read ") + what + " " + p.string());
        std::stringstream ss;
        ss << in.rdbuf();
        // Recorded only once the file has opened, as an absolute path with "." and ".." folded, so
        // that one file reached by two spellings appears once among the inputs.
        m_inputs.insert(fs::absolute(p).lexically_normal().string());
        return ss.str();
    }

    // The statements of another script, in the middle of this one's.
    void Include(const fs::path& script) {
        // The set holds only scripts whose inclusion is still in progress, so this refuses nesting
        // and not a second #include after the first has finished.
        if (m_including.count(fs::absolute(script).lexically_normal().string()))
            Fail(m_script.string(), "a script includes itself: " + script.string());
        const std::string text = ReadFile(script, "script");
        const std::string key = fs::absolute(script).lexically_normal().string();
        m_including.insert(key);
        // This runs inside the outer lexer's Next, through its directive callback. Moving the
        // unique_ptr hands over ownership but leaves the Lexer object where it is, so that the
        // interrupted Next can carry on when this method returns. Destroying or replacing the
        // object here would pull it from under its own running method.
        std::unique_ptr<Lexer> outer = std::move(m_lex);
        const fs::path outerScript = m_script;
        const Token outerToken = m_tok;
        // FileArg and Directive resolve names against m_script's folder, so it must change before
        // the first Advance, which may already meet another #include. Names defined and the
        // language set in the included script stay in force afterwards, since neither is saved
        // here.
        m_script = script;
        m_lex.reset(new Lexer(text, script.filename().string()));
        Advance();
        while (m_tok.kind != Tok::End) Statement();
        // From here the outer script is current again. Its lexer has to be back before the
        // callback returns, because the next Advance reads through m_lex.
        m_lex = std::move(outer);
        m_script = outerScript;
        m_tok = outerToken;
        m_including.erase(key);
    }

    // Expects a line that begins with "#", which is cut off; blanks between it and the word are
    // allowed. Called by the lexer for script lines and by itself for the #define lines of a
    // header. A directive takes effect when the token behind it is fetched, which is one token
    // ahead of what is being parsed.
    void Directive(const std::string& line, const std::string& where) {
        std::istringstream in(line.substr(1));
        std::string word;
        in >> word;
        if (word == "define") {
            std::string name;
            in >> name;
            std::string value;
            std::getline(in, value);
            // When the rest of the line is only blanks, find_first_not_of returns npos and the
            // erase empties the value, which leads to the case of a name without a value below.
            value.erase(0, value.find_first_not_of(" \t"));
            const size_t cut = value.find("//");
            if (cut != std::string::npos) value.erase(cut);
            // Files with CRLF line ends leave a carriage return at the end of the line, so it is
            // trimmed with the blanks.
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
                value.pop_back();
            // Macros with parameters, where the parenthesis touches the name, are passed over
            // without an error.
            if (name.empty() || name.find('(') != std::string::npos) return;
            if (value.empty()) {
                // A name without a value, such as an include guard, counts as 0. It is then a
                // known name in expressions, but CheckId rejects it as a resource name.
                m_defines[name] = 0;
                return;
            }
            // Evaluated at once, so a value can use only names defined earlier, and a later change
            // to one of those does not alter it. Defining a name again replaces its value. A value
            // that is not a number expression, such as a string, stops the compile.
            m_defines[name] = EvaluateText(value, where);
        } else if (word == "include") {
            std::string rest;
            std::getline(in, rest);
            // Both forms of include are read alike and looked up beside the current script. In
            // #include "res.h" the rest of the line is ' "res.h"', so a is 1, b is 7 and the five
            // characters between them are the name.
            const size_t a = rest.find_first_of("\"<");
            const size_t b = rest.find_last_of("\">");
            if (a == std::string::npos || b == a) Fail(where, "bad #include");
            const fs::path header = m_script.parent_path() / rest.substr(a + 1, b - a - 1);
            // Another resource script is compiled whole, its files named relative to it,
            // so two programs can carry the same resources from one script.
            if (UpperAscii(header.extension().string()) == ".RC") {
                Include(header);
                return;
            }
            // Only its #define lines matter; a system header it cannot find is skipped.
            if (!fs::exists(header)) return;
            const std::string text = ReadFile(header, "header");
            std::istringstream lines(text);
            std::string l;
            int n = 0;
            while (std::getline(lines, l)) {
                ++n;
                const size_t first = l.find_first_not_of(" \t");
                // Only lines that start with "#define" go back into Directive, so a header's own
                // #include lines are not followed. Conditions are not evaluated either: defines
                // from both sides of an #if are taken, and the last one wins.
                if (first != std::string::npos && l.compare(first, 7, "#define") == 0)
                    Directive(l.substr(first), header.filename().string() + ":" + std::to_string(n));
            }
        }
        // #pragma, #if and friends leave the statements alone.
    }

    // A #define's value: an expression over numbers and names defined before.
    int64_t EvaluateText(const std::string& text, const std::string& where) {
        Lexer lex(text, where);
        std::vector<Token> toks;
        for (Token t = lex.Next([](const std::string&, const std::string&) {}); t.kind != Tok::End;
             t = lex.Next([](const std::string&, const std::string&) {}))
            toks.push_back(t);
        size_t at = 0;
        const int64_t v = ExprOf(toks, at, where);
        // ExprOf stops at the first token it cannot use. Without this check a value such as "5 6"
        // would quietly become 5.
        if (at != toks.size()) Fail(where, "cannot read the value of a #define");
        return v;
    }

    // Works from left to right with one level of precedence: 10 - 3 + 2 is (10 - 3) + 2 = 9. The
    // index at is shared with TermOf and ends on the first token not consumed.
    int64_t ExprOf(const std::vector<Token>& t, size_t& at, const std::string& where) {
        int64_t v = TermOf(t, at, where);
        while (at < t.size() && t[at].kind == Tok::Punct &&
               (t[at].text == "|" || t[at].text == "+" || t[at].text == "-")) {
            const std::string op = t[at++].text;
            const int64_t r = TermOf(t, at, where);
            v = op == "|" ? (v | r) : op == "+" ? v + r : v - r;
        }
        return v;
    }

    // Takes one operand and moves at past it. A parenthesis goes back to ExprOf, and a sign or "~"
    // applies to the next operand only: -2 + 5 is 3.
    int64_t TermOf(const std::vector<Token>& t, size_t& at, const std::string& where) {
        if (at >= t.size()) Fail(where, "value expected");
        const Token& k = t[at++];
        if (k.kind == Tok::Number) return k.number;
        if (k.kind == Tok::Punct && k.text == "(") {
            const int64_t v = ExprOf(t, at, where);
            if (at >= t.size() || t[at].text != ")") Fail(where, "\")\" expected");
            ++at;
            return v;
        }
        if (k.kind == Tok::Punct && (k.text == "~" || k.text == "-")) {
            const int64_t v = TermOf(t, at, where);
            return k.text == "~" ? ~v : -v;
        }
        if (k.kind == Tok::Word) return Constant(k.text, where);
        Fail(where, "value expected");
    }

    // The script's definitions are searched before the built-in ones, so a header that defines
    // WS_CHILD or IDOK itself takes precedence. A name found in neither map is an error and never
    // counts as 0.
    int64_t Constant(const std::string& name, const std::string& where) {
        auto d = m_defines.find(name);
        if (d != m_defines.end()) return d->second;
        auto b = Builtins().find(name);
        if (b != Builtins().end()) return b->second;
        Fail(where, "unknown name " + name);
    }

    // The single place that moves m_tok on. The callback runs Directive during the call, so by the
    // time the new token is stored, definitions and included scripts that stood before it have
    // been processed.
    void Advance() {
        m_tok = m_lex->Next([this](const std::string& l, const std::string& w) { Directive(l, w); });
    }

    // The argument must be in capitals, since only the token is folded; the script may write
    // "begin" or "Begin". A quoted string never matches, because its kind is String.
    bool IsWord(const char* w) const { return m_tok.kind == Tok::Word && UpperAscii(m_tok.text) == w; }
    bool IsPunct(const char* p) const { return m_tok.kind == Tok::Punct && m_tok.text == p; }
    bool IsBegin() const { return IsWord("BEGIN") || IsPunct("{"); }
    bool IsEnd() const { return IsWord("END") || IsPunct("}"); }

    void Expect(bool ok, const char* what) {
        if (!ok) Fail(m_tok.where, std::string(what) + " expected");
    }
    void ExpectBegin() {
        Expect(IsBegin(), "BEGIN");
        Advance();
    }
    void SkipComma() {
        if (IsPunct(",")) Advance();
    }
    void ExpectComma() {
        Expect(IsPunct(","), "\",\"");
        Advance();
    }

    // A value: numbers, names, "|", "+", "-", NOT and parentheses. Style values
    // combine with "|"; NOT clears the bits of what follows it.
    int64_t Value() {
        int64_t v = 0;
        bool first = true;
        for (;;) {
            bool clear = false;
            if (IsWord("NOT")) {
                clear = true;
                Advance();
            }
            int64_t term = Term();
            while (IsPunct("+") || IsPunct("-")) {
                const bool plus = IsPunct("+");
                Advance();
                const int64_t r = Term();
                term = plus ? term + r : term - r;
            }
            if (clear)
                v &= ~term;
            else
                v = first ? term : (v | term);
            first = false;
            if (!IsPunct("|")) return v;
            Advance();
        }
    }

    // The counterpart of TermOf for the script's running tokens. Parentheses go back to Value, so
    // "|" and NOT work inside them, and a sign or "~" covers only the operand right behind it.
    int64_t Term() {
        if (m_tok.kind == Tok::Number) {
            const int64_t v = m_tok.number;
            Advance();
            return v;
        }
        if (IsPunct("(")) {
            Advance();
            const int64_t v = Value();
            Expect(IsPunct(")"), "\")\"");
            Advance();
            return v;
        }
        if (IsPunct("~") || IsPunct("-")) {
            const bool neg = IsPunct("-");
            Advance();
            const int64_t v = Term();
            return neg ? -v : ~v;
        }
        Expect(m_tok.kind == Tok::Word, "a value");
        // Constant is called before Advance, while m_tok still holds the name and its place for
        // the message.
        const int64_t v = Constant(m_tok.text, m_tok.where);
        Advance();
        return v;
    }

    // Joining takes every string token that follows directly, so a grammar that allows two
    // separate strings in a row would need a token between them. In a string table the next
    // entry's id plays that part.
    std::u16string String() {
        Expect(m_tok.kind == Tok::String, "a string");
        std::u16string s = Utf8To16(m_tok.text, m_tok.where);
        Advance();
        // Adjacent strings join, as in C.
        while (m_tok.kind == Tok::String) {
            s += Utf8To16(m_tok.text, m_tok.where);
            Advance();
        }
        return s;
    }

    // The name is relative to the folder of the script being read, which during an #include is the
    // included one. An absolute path replaces that folder, as the "/" of std::filesystem::path
    // does.
    fs::path FileArg() {
        Expect(m_tok.kind == Tok::String, "a file name");
        fs::path p = m_script.parent_path() / m_tok.text;
        Advance();
        return p;
    }

    // A resource name: a number (or a defined name), else a text.
    void Name(Resource& r) {
        if (m_tok.kind == Tok::Number) {
            r.nameId = CheckId(m_tok.number, m_tok.where);
        } else if (m_tok.kind == Tok::Word && (m_defines.count(m_tok.text))) {
            r.nameId = CheckId(m_defines[m_tok.text], m_tok.where);
        } else if (m_tok.kind == Tok::Word || m_tok.kind == Tok::String) {
            r.name = Upper(Utf8To16(m_tok.text, m_tok.where));
        } else {
            Fail(m_tok.where, "a resource name expected");
        }
        Advance();
    }

    uint16_t CheckId(int64_t v, const std::string& where) {
        if (v < 1 || v > 0xFFFF) Fail(where, "resource ids run from 1 to 65535");
        return (uint16_t)v;
    }

    // The scan compares the whole identity: the same name may appear again under another language
    // or type. The position in the message is that of the current token, which is the first one
    // after the statement.
    void Add(Resource r) {
        for (const Resource& o : m_res)
            if (o.typeId == r.typeId && o.typeName == r.typeName && o.nameId == r.nameId &&
                o.name == r.name && o.language == r.language)
                Fail(m_tok.where, "a resource of that type and name is there already");
        m_res.push_back(std::move(r));
    }

    // -- statements

    void Statement() {
        // LANGUAGE and STRINGTABLE are tested before a name is read, because these statements have
        // none. Type keywords are compared only after the name, so a resource may itself be called
        // ICON or MENU.
        if (IsWord("LANGUAGE")) {
            Advance();
            const int64_t primary = Value();
            ExpectComma();
            const int64_t sub = Value();
            // The primary language fills the low 10 bits and the sublanguage the bits above.
            // LANG_KOREAN with SUBLANG_KOREAN gives (1 << 10) | 0x12 = 0x412. It applies to the
            // statements that follow, until the next LANGUAGE.
            m_language = (uint16_t)((sub << 10) | primary);
            return;
        }
        if (IsWord("STRINGTABLE")) {
            Advance();
            StringTable();
            return;
        }
        Resource r;
        r.language = m_language;
        Name(r);
        if (IsWord("BITMAP")) {
            Advance();
            Bitmap(r);
        } else if (IsWord("ICON")) {
            Advance();
            Icon(r);
        } else if (IsWord("CURSOR")) {
            Advance();
            Cursor(r);
        } else if (IsWord("MENU")) {
            Advance();
            Menu(r);
        } else if (IsWord("DIALOG") || IsWord("DIALOGEX")) {
            const bool ex = IsWord("DIALOGEX");
            Advance();
            Dialog(r, ex);
        } else if (m_tok.kind == Tok::Number || m_tok.kind == Tok::Word || m_tok.kind == Tok::String) {
            // Any other type: the file's bytes as they are.
            if (m_tok.kind == Tok::Number)
                r.typeId = CheckId(m_tok.number, m_tok.where);
            else if (IsWord("RCDATA"))
                r.typeId = 10;
            else
                r.typeName = Upper(Utf8To16(m_tok.text, m_tok.where));
            Advance();
            const fs::path p = FileArg();
            const std::string bytes = ReadFile(p, "file");
            r.data.assign(bytes.begin(), bytes.end());
            Add(std::move(r));
        } else {
            Fail(m_tok.where, "a resource type expected");
        }
    }

    void StringTable() {
        while (!IsBegin()) {
            Expect(m_tok.kind == Tok::Word, "BEGIN");
            Advance(); // options such as DISCARDABLE
        }
        Advance();
        // Each entry is an id, an optional comma and a text. The entries only gather in m_strings
        // here, so several tables of one language can fill the same block; FinishStrings turns
        // them into resources.
        while (!IsEnd()) {
            const std::string where = m_tok.where;
            const int64_t id = Value();
            SkipComma();
            if (id < 0 || id > 0xFFFF) Fail(where, "string ids run from 0 to 65535");
            const std::u16string text = String();
            // The length is stored as a 16-bit count of UTF-16 units, so a longer text could not
            // be described.
            if (text.size() > 0xFFFF) Fail(where, "string too long");
            // The map's emplace leaves an existing entry alone and reports it, which turns a
            // repeated id within one language into an error. The same id under another language is
            // a separate string.
            if (!m_strings[m_language].emplace((uint16_t)id, text).second)
                Fail(where, "string " + std::to_string(id) + " is there already");
        }
        Advance();
    }

    // Sixteen counted texts per block; block n holds ids 16(n-1) to 16n-1.
    void FinishStrings() {
        for (const auto& [language, strings] : m_strings) {
            std::map<uint16_t, std::vector<std::u16string>> blocks;
            for (const auto& [id, text] : strings) {
                // Id 100 gives 100 >> 4 = 6, so block 7, and 100 & 15 = 4, its fifth slot. Id
                // 65535 falls into block 4096, so the block number fits its 16 bits.
                auto& block = blocks[(uint16_t)((id >> 4) + 1)];
                // Sizes a new block to sixteen empty texts and does nothing for one that exists.
                // Slots without a string must still be written, since a reader finds a text by
                // skipping the counts before it.
                block.resize(16);
                block[id & 15] = text;
            }
            for (const auto& [blockId, texts] : blocks) {
                Resource r;
                r.typeId = 6;
                r.nameId = blockId;
                r.language = language;
                Bytes b;
                for (const std::u16string& t : texts) {
                    // An empty slot comes out as a zero count with no characters, two bytes in
                    // all.
                    b.U16((uint32_t)t.size());
                    for (char16_t c : t) b.U16(c);
                }
                r.data = std::move(b.b);
                m_res.push_back(std::move(r));
            }
        }
    }

    void Bitmap(Resource& r) {
        const fs::path p = FileArg();
        const std::string bytes = ReadFile(p, "bitmap");
        // 14 bytes are the file header that is cut off below, and 12 are the smallest bitmap
        // header that can follow it. The length is tested first, so that the two signature bytes
        // exist when they are read.
        if (bytes.size() < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M')
            Fail(p.string(), "not a BMP file");
        r.typeId = 2;
        r.data.assign(bytes.begin() + 14, bytes.end());
        Add(std::move(r));
    }

    // The cast to uint8_t keeps a byte such as 0x80 from being sign-extended where char is signed.
    // There is no bounds check here: callers make sure that at and the byte after it lie inside
    // the string.
    static uint32_t Le16(const std::string& s, size_t at) {
        return (uint32_t)(uint8_t)s[at] | ((uint32_t)(uint8_t)s[at + 1] << 8);
    }
    static uint32_t Le32(const std::string& s, size_t at) { return Le16(s, at) | (Le16(s, at + 2) << 16); }

    // One image as the file's directory describes it. The offset and size are checked before an
    // entry is made, so its holders can slice the file's bytes without testing again.
    struct ImageEntry {
        size_t at; // of the directory entry
        uint32_t size;
        uint32_t offset;
    };

    // The directory of an icon (type 1) or cursor (type 2) file: every image of at
    // least the size lies inside the file.
    std::vector<ImageEntry> ImageDirectory(const fs::path& p, const std::string& bytes,
                                           uint32_t type, const std::string& what, uint32_t least) {
        if (bytes.size() < 6 || Le16(bytes, 0) != 0 || Le16(bytes, 2) != type)
            Fail(p.string(), (type == 1 ? "not an " : "not a ") + what + " file");
        const uint32_t count = Le16(bytes, 4);
        // The directory is a 6-byte header and 16 bytes per image, so two images need at least 38
        // bytes. This makes the reads in the loop below stay inside the file.
        if (count == 0 || bytes.size() < 6 + 16 * (size_t)count)
            Fail(p.string(), what + " directory cut short");
        std::vector<ImageEntry> entries;
        for (uint32_t i = 0; i < count; ++i) {
            const size_t e = 6 + 16 * (size_t)i;
            const uint32_t size = Le32(bytes, e + 8);
            const uint32_t offset = Le32(bytes, e + 12);
            // The offset is compared first, so the subtraction cannot wrap. In a file of 100
            // bytes, offset 90 leaves 10, and an image of 20 is refused. Adding offset and size in
            // 32 bits could wrap around and let a huge size through.
            if (size < least || offset > bytes.size() || size > bytes.size() - offset)
                Fail(p.string(), what + " image " + std::to_string(i) + " lies outside the file");
            entries.push_back(ImageEntry{e, size, offset});
        }
        return entries;
    }

    // Splits the file into one resource per image and turns the resource passed in, which already
    // has its name and language, into the directory. The file's 16-byte entries become 14 bytes:
    // the first 8 are copied, the size follows, and a 16-bit id takes the place of the 32-bit file
    // offset.
    void Icon(Resource& group) {
        const fs::path p = FileArg();
        const std::string bytes = ReadFile(p, "icon");
        const std::vector<ImageEntry> entries = ImageDirectory(p, bytes, 1, "icon", 1);
        Bytes dir;
        dir.U16(0);
        dir.U16(1);
        dir.U16((uint32_t)entries.size());
        for (const ImageEntry& e : entries) {
            Resource image;
            image.typeId = 3;
            // Numbers run through the whole compile, starting at 1, so images of different icon
            // files do not share an id. The images take the group's language, so both belong to
            // the same one.
            image.nameId = ++m_nextIcon;
            image.language = group.language;
            image.data.assign(bytes.begin() + e.offset, bytes.begin() + e.offset + e.size);
            for (int k = 0; k < 8; ++k)
                dir.U8((uint8_t)bytes[e.at + (size_t)k]); // sizes, colours, planes, bits
            dir.U32(e.size);
            dir.U16(image.nameId);
            Add(std::move(image));
        }
        group.typeId = 14;
        group.data = std::move(dir.b);
        Add(std::move(group));
    }

    // A cursor file's directory entries carry each image's hot spot where an icon's
    // carry planes and bits; the group directory of the resources carries the
    // image's width, its height as a device-independent bitmap's (colour and mask
    // rows), planes, bits per pixel, the size of the resource and its id.
    void Cursor(Resource& group) {
        const fs::path p = FileArg();
        const std::string bytes = ReadFile(p, "cursor");
        // Sixteen bytes is the least an image may have, because the bit count read below sits at
        // bytes 14 and 15 of the image.
        const std::vector<ImageEntry> entries = ImageDirectory(p, bytes, 2, "cursor", 16);
        Bytes dir;
        dir.U16(0);
        dir.U16(2);
        dir.U16((uint32_t)entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const ImageEntry& e = entries[i];
            // A PNG image has no bitmap header, so neither the header size nor the bit count can
            // be read from it; its depth is entered as 32.
            const bool png = bytes.compare(e.offset, 4, "\x89PNG") == 0;
            // The first four bytes of a bitmap are the size of its header. One smaller than 16
            // would not reach as far as the bit count at byte 14, so the value there would be
            // something else.
            if (!png && Le32(bytes, e.offset) < 16)
                Fail(p.string(), "cursor image " + std::to_string(i) + " is no bitmap");
            // The file stores each side in one byte, in which 0 stands for 256. The group
            // directory has 16 bits for it and gets the real number.
            const uint32_t width = (uint8_t)bytes[e.at] ? (uint8_t)bytes[e.at] : 256;
            const uint32_t height = (uint8_t)bytes[e.at + 1] ? (uint8_t)bytes[e.at + 1] : 256;
            const uint32_t bits = png ? 32 : Le16(bytes, e.offset + 14);
            Resource image;
            image.typeId = 1;
            image.nameId = ++m_nextCursor;
            image.language = group.language;
            Bytes data;
            // The resource begins with the hot spot, x and then y, taken from the entry's bytes 4
            // to 7. The image's own bytes follow unchanged.
            data.U16(Le16(bytes, e.at + 4)); // hot spot
            data.U16(Le16(bytes, e.at + 6));
            data.b.insert(data.b.end(), bytes.begin() + e.offset,
                          bytes.begin() + e.offset + e.size);
            image.data = std::move(data.b);
            dir.U16(width);
            // Doubled for the colour rows and the mask rows together: a cursor of 32 by 32 is
            // entered as 32 by 64.
            dir.U16(height * 2);
            dir.U16(1);
            dir.U16(bits);
            // The four extra bytes are the hot spot written in front of the image; the size has to
            // cover the whole resource.
            dir.U32(e.size + 4);
            dir.U16(image.nameId);
            Add(std::move(image));
        }
        group.typeId = 12;
        group.data = std::move(dir.b);
        Add(std::move(group));
    }

    // -- menus

    void Menu(Resource& r) {
        // Words between MENU and BEGIN, such as DISCARDABLE, are passed over without effect.
        // Anything that is not a word is an error.
        while (!IsBegin()) {
            Expect(m_tok.kind == Tok::Word, "BEGIN");
            Advance();
        }
        Bytes b;
        b.U16(0); // version
        b.U16(0); // header size
        MenuItems(b, 0);
        r.typeId = 4;
        r.data = std::move(b.b);
        Add(std::move(r));
    }

    // Items are held until their level is complete, because which one is the last is known only at
    // END. The children of a popup are already in their final binary form.
    struct Item {
        uint16_t flags = 0;
        uint16_t id = 0;
        std::u16string text;
        bool popup = false;
        Bytes children;
    };

    // BEGIN items END at the current token; each level's last item carries MF_END.
    void MenuItems(Bytes& out, int depth) {
        // Bounds the recursion, so a script with endless nesting ends in a message and not in an
        // exhausted stack. The menu itself is depth 0.
        if (depth > 16) Fail(m_tok.where, "menus nest too deep");
        ExpectBegin();
        std::vector<Item> items;
        while (!IsEnd()) {
            Item it;
            if (IsWord("POPUP")) {
                Advance();
                it.popup = true;
                it.flags = 0x10; // MF_POPUP
                it.text = String();
                it.flags |= MenuOptions();
                MenuItems(it.children, depth + 1);
            } else {
                Expect(IsWord("MENUITEM"), "MENUITEM or POPUP");
                Advance();
                // A separator keeps the defaults: flags 0, id 0 and an empty text, which is
                // written as three zero words.
                if (IsWord("SEPARATOR")) {
                    Advance();
                } else {
                    it.text = String();
                    ExpectComma();
                    const std::string where = m_tok.where;
                    const int64_t id = Value();
                    if (id < 0 || id > 0xFFFF) Fail(where, "menu ids run from 0 to 65535");
                    it.id = (uint16_t)id;
                    it.flags |= MenuOptions();
                }
            }
            items.push_back(std::move(it));
        }
        Advance();
        // A level without items has nothing to carry the end mark, and back() on an empty vector
        // is undefined, so it is refused before that call.
        if (items.empty()) Fail(m_tok.where, "an empty menu");
        items.back().flags |= 0x80; // MF_END
        for (Item& it : items) {
            out.U16(it.flags);
            // A popup has no id in this layout. Its text follows the flags directly, and the flag
            // 0x10 tells a reader which of the two forms it has before it.
            if (!it.popup) out.U16(it.id);
            out.Text(it.text);
            out.b.insert(out.b.end(), it.children.b.begin(), it.children.b.end());
        }
    }

    // Gathers options until the first token that is neither a comma nor one of the words below,
    // and leaves that token for the caller, usually the next MENUITEM, BEGIN or END. Commas are
    // optional, so "GRAYED CHECKED" and ", GRAYED, CHECKED" both give 0x9.
    uint16_t MenuOptions() {
        uint16_t flags = 0;
        for (;;) {
            if (IsPunct(",")) {
                Advance();
                continue;
            }
            if (IsWord("GRAYED")) flags |= 0x1;
            else if (IsWord("INACTIVE")) flags |= 0x2;
            else if (IsWord("CHECKED")) flags |= 0x8;
            else if (IsWord("MENUBARBREAK")) flags |= 0x20;
            else if (IsWord("MENUBREAK")) flags |= 0x40;
            else if (IsWord("HELP")) flags |= 0x4000;
            else return flags;
            Advance();
        }
    }

    // -- dialogs

    struct Control {
        uint32_t style = 0;
        uint32_t exStyle = 0;
        int64_t x = 0, y = 0, cx = 0, cy = 0;
        int64_t id = 0;
        uint32_t helpId = 0;
        Field cls;
        Field title;
    };

    // The six predefined window classes have fixed ordinals and match in any case. Any other name
    // is written as text with its spelling kept.
    static Field ClassField(const std::string& name) {
        static const std::pair<const char*, uint16_t> kClasses[] = {
            {"BUTTON", 0x80}, {"EDIT", 0x81},      {"STATIC", 0x82},
            {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};
        Field f;
        f.present = true;
        for (const auto& [n, ord] : kClasses)
            if (UpperAscii(name) == n) {
                f.ordinal = true;
                f.id = ord;
                return f;
            }
        f.text = Utf8To16(name, "class");
        return f;
    }

    // Reads a title or a class. A string becomes text, and anything else must be a value, which is
    // cut to 16 bits and used as an ordinal, such as the id of an icon.
    Field TextOrOrdinal() {
        Field f;
        f.present = true;
        if (m_tok.kind == Tok::String) {
            f.text = String();
            if (f.text.empty()) f.present = false;
        } else {
            f.ordinal = true;
            f.id = (uint16_t)Value();
        }
        return f;
    }

    // Parses the whole dialog before writing a byte, because the header holds the style, which
    // CAPTION and FONT may still change, and the number of controls, which is known only at END.
    void Dialog(Resource& r, bool ex) {
        const int64_t x = Value();
        ExpectComma();
        const int64_t y = Value();
        ExpectComma();
        const int64_t cx = Value();
        ExpectComma();
        const int64_t cy = Value();
        uint32_t helpId = 0;
        if (ex && IsPunct(",")) {
            Advance();
            helpId = (uint32_t)Value();
        }
        // Used only when the dialog has no STYLE of its own; STYLE replaces it completely and does
        // not add to it.
        uint32_t style = 0x80880000; // WS_POPUP | WS_BORDER | WS_SYSMENU
        uint32_t exStyle = 0;
        bool hasCaption = false, hasFont = false;
        Field menu, cls, caption;
        uint16_t points = 0, weight = 0;
        uint8_t italic = 0, charset = 1;
        std::u16string face;
        while (!IsBegin()) {
            if (IsWord("STYLE")) {
                Advance();
                style = (uint32_t)Value();
            } else if (IsWord("EXSTYLE")) {
                Advance();
                exStyle = (uint32_t)Value();
            } else if (IsWord("CAPTION")) {
                Advance();
                caption.present = true;
                caption.text = String();
                hasCaption = true;
            } else if (IsWord("FONT")) {
                Advance();
                points = (uint16_t)Value();
                ExpectComma();
                face = String();
                hasFont = true;
                if (IsPunct(",")) {
                    Advance();
                    weight = (uint16_t)Value();
                    if (IsPunct(",")) {
                        Advance();
                        italic = (uint8_t)Value();
                        if (IsPunct(",")) {
                            Advance();
                            charset = (uint8_t)Value();
                        }
                    }
                }
            } else if (IsWord("CLASS")) {
                Advance();
                cls = TextOrOrdinal();
            } else if (IsWord("MENU")) {
                Advance();
                menu.present = true;
                // A number or a #define name gives an ordinal menu. Other text is stored in
                // capitals, as Name stores the menu resource it has to match.
                if (m_tok.kind == Tok::Number || m_defines.count(m_tok.text)) {
                    menu.ordinal = true;
                    menu.id = (uint16_t)Value();
                } else {
                    menu.text = Upper(Utf8To16(m_tok.text, m_tok.where));
                    Advance();
                }
            } else if (IsWord("LANGUAGE")) {
                Advance();
                const int64_t primary = Value();
                ExpectComma();
                // Changes the language of this dialog alone; m_language keeps its value for the
                // statements that follow.
                r.language = (uint16_t)((Value() << 10) | primary);
            } else if (IsWord("CHARACTERISTICS") || IsWord("VERSION")) {
                Advance();
                // Read so that the parser gets past the number; the value itself is not used.
                Value();
            } else {
                Fail(m_tok.where, "a dialog option or BEGIN expected");
            }
        }
        // The two bits are added after all options are read, so a STYLE that comes after CAPTION
        // or FONT cannot drop them again.
        if (hasCaption) style |= 0x00C00000;
        if (hasFont) style |= 0x40;
        Advance();
        std::vector<Control> controls;
        while (!IsEnd()) controls.push_back(ControlStatement(ex));
        Advance();
        if (controls.size() > 0xFFFF) Fail(m_tok.where, "too many controls");

        Bytes b;
        // The extended template starts with a version word and 0xFFFF, by which a reader tells it
        // from the plain one. It also puts the extended style before the style, the reverse of the
        // plain order; the controls below follow the same pattern.
        if (ex) {
            b.U16(1);
            b.U16(0xFFFF);
            b.U32(helpId);
            b.U32(exStyle);
            b.U32(style);
        } else {
            b.U32(style);
            b.U32(exStyle);
        }
        b.U16((uint32_t)controls.size());
        // Coordinates are signed 16-bit values, so -1 is written as FF FF.
        for (int64_t v : {x, y, cx, cy}) b.U16((uint32_t)(int16_t)v);
        menu.Write(b);
        cls.Write(b);
        caption.Write(b);
        // The style bit decides here and not hasFont, because a reader looks for font fields
        // exactly when the bit is set. A STYLE with DS_SHELLFONT, which is 0x48, contains that
        // bit, so the fields must be written even when no FONT was given; they are then size 0 and
        // an empty face.
        if (style & 0x40) {
            b.U16(points);
            if (ex) {
                b.U16(weight);
                b.U8(italic);
                b.U8(charset);
            }
            b.Text(face);
        }
        for (const Control& c : controls) {
            // Each control starts on a four-byte boundary. The padding stands before the control
            // and not after it, so the template ends without any.
            b.Align4();
            if (ex) {
                b.U32(c.helpId);
                b.U32(c.exStyle);
                b.U32(c.style);
            } else {
                b.U32(c.style);
                b.U32(c.exStyle);
            }
            for (int64_t v : {c.x, c.y, c.cx, c.cy}) b.U16((uint32_t)(int16_t)v);
            // IDC_STATIC, which is -1, becomes 0xFFFFFFFF in the extended template and 0xFFFF in
            // the plain one.
            if (ex)
                b.U32((uint32_t)c.id);
            else
                b.U16((uint32_t)c.id);
            c.cls.Write(b);
            c.title.Write(b);
            b.U16(0); // no creation data
        }
        r.typeId = 5;
        r.data = std::move(b.b);
        Add(std::move(r));
    }

    void Position(Control& c) {
        c.x = Value();
        ExpectComma();
        c.y = Value();
        ExpectComma();
        c.cx = Value();
        ExpectComma();
        c.cy = Value();
    }

    // The optional style (added to the statement's own), extended style and help id.
    void Tail(Control& c, bool ex) {
        if (!IsPunct(",")) return;
        Advance();
        c.style = Merge(c.style);
        if (!IsPunct(",")) return;
        Advance();
        c.exStyle = (uint32_t)Value();
        if (ex && IsPunct(",")) {
            Advance();
            c.helpId = (uint32_t)Value();
        }
    }

    // A style list added to base: "NOT x" clears bits of base as well.
    uint32_t Merge(uint32_t base) {
        uint32_t v = base;
        for (;;) {
            bool clear = false;
            if (IsWord("NOT")) {
                clear = true;
                Advance();
            }
            const uint32_t term = (uint32_t)Term();
            v = clear ? (v & ~term) : (v | term);
            if (!IsPunct("|")) return v;
            Advance();
        }
    }

    Control ControlStatement(bool ex) {
        // One row per shorthand statement: its word, the style bits it implies besides child and
        // visible, its window class, and whether a title comes before the id. EDITTEXT, for
        // example, implies 0x00810000, a border and a tab stop, and has no title.
        struct Kind {
            const char* word;
            uint32_t style;
            const char* cls;
            bool text;
        };
        static const Kind kKinds[] = {
            {"LTEXT", 0x00020000, "STATIC", true},   {"RTEXT", 0x00020002, "STATIC", true},
            {"CTEXT", 0x00020001, "STATIC", true},   {"PUSHBUTTON", 0x00010000, "BUTTON", true},
            {"DEFPUSHBUTTON", 0x00010001, "BUTTON", true}, {"PUSHBOX", 0x0001000A, "BUTTON", true},
            {"GROUPBOX", 0x00000007, "BUTTON", true}, {"CHECKBOX", 0x00010002, "BUTTON", true},
            {"AUTOCHECKBOX", 0x00010003, "BUTTON", true}, {"RADIOBUTTON", 0x00000004, "BUTTON", true},
            {"AUTORADIOBUTTON", 0x00000009, "BUTTON", true}, {"STATE3", 0x00010005, "BUTTON", true},
            {"AUTO3STATE", 0x00010006, "BUTTON", true}, {"EDITTEXT", 0x00810000, "EDIT", false},
            {"LISTBOX", 0x00800001, "LISTBOX", false}, {"COMBOBOX", 0x00010001, "COMBOBOX", false},
            {"SCROLLBAR", 0x00000000, "SCROLLBAR", false},
        };
        // WS_CHILD and WS_VISIBLE, which every control gets unless its style list clears them with
        // NOT.
        const uint32_t kChildVisible = 0x50000000;
        Control c;
        if (IsWord("CONTROL")) {
            Advance();
            c.title = TextOrOrdinal();
            ExpectComma();
            c.id = Value();
            ExpectComma();
            // The class may be quoted or a bare word, so both "Button" and Button work. The word
            // is used as a class name and is not looked up among the defined names.
            if (m_tok.kind == Tok::String) {
                c.cls = ClassField(m_tok.text);
                Advance();
            } else {
                Expect(m_tok.kind == Tok::Word, "a class");
                c.cls = ClassField(m_tok.text);
                Advance();
            }
            ExpectComma();
            // CONTROL gives its style before the position, and the shorthand statements give it
            // after, so Tail cannot be used here and the optional parts are read by hand below.
            c.style = Merge(kChildVisible);
            ExpectComma();
            Position(c);
            if (IsPunct(",")) {
                Advance();
                c.exStyle = (uint32_t)Value();
                if (ex && IsPunct(",")) {
                    Advance();
                    c.helpId = (uint32_t)Value();
                }
            }
            return c;
        }
        if (IsWord("ICON")) {
            Advance();
            c.title = TextOrOrdinal();
            ExpectComma();
            c.id = Value();
            ExpectComma();
            c.x = Value();
            ExpectComma();
            c.y = Value();
            c.cls = ClassField("STATIC");
            c.style = kChildVisible | 0x3; // SS_ICON
            // An icon may stop after its position; width and height then stay 0. A style can
            // follow only when both sizes are given.
            if (IsPunct(",")) {
                Advance();
                c.cx = Value();
                ExpectComma();
                c.cy = Value();
                Tail(c, ex);
            }
            return c;
        }
        // A linear search by keyword. IsWord compares the whole word, so the order of the rows
        // does not matter, although CHECKBOX is a part of AUTOCHECKBOX.
        for (const Kind& k : kKinds) {
            if (!IsWord(k.word)) continue;
            Advance();
            if (k.text) {
                c.title = TextOrOrdinal();
                ExpectComma();
            }
            c.id = Value();
            ExpectComma();
            Position(c);
            c.cls = ClassField(k.cls);
            c.style = kChildVisible | k.style;
            Tail(c, ex);
            return c;
        }
        Fail(m_tok.where, "a control statement expected");
    }

    fs::path m_script;
    std::unique_ptr<Lexer> m_lex;
    Token m_tok;
    // Shared by all scripts and headers of one compile and never cleared, so names from an
    // included file are known to everything after it.
    std::map<std::string, int64_t> m_defines;
    std::vector<Resource> m_res;
    // Ordered maps, so that blocks and the texts within them come out by id whatever the order in
    // the script.
    std::map<uint16_t, std::map<uint16_t, std::u16string>> m_strings; // by language, then id
    std::set<std::string> m_inputs;
    std::set<std::string> m_including; // the scripts being read, to refuse a loop
    uint16_t m_language = 0;
    uint16_t m_nextIcon = 0;
    uint16_t m_nextCursor = 0;
};

// ---- the generated source -----------------------------------------------------

std::string Utf16Literal(const std::u16string& s) {
    std::string out = "u\"";
    char buf[8];
    for (char16_t c : s) {
        // The question mark is escaped as well, because two of them followed by certain characters
        // form a trigraph in older C++ modes.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += (char)c;
        } else {
            std::snprintf(buf, sizeof buf, "\\x%04x", (unsigned)c);
            // For é followed by a, the output is u"\x00e9" u"a". Without closing the literal, the
            // a would be read as another digit of the escape.
            out += buf;
            out += "\" u\""; // a hex escape ends only at the literal's end
        }
    }
    return out + "\"";
}

// Windows' order: by type, texts before ordinals; within a type, names likewise.
bool Before(const Resource& a, const Resource& b) {
    auto key = [](uint16_t id, const std::u16string& text) {
        // The leading 0 or 1 puts texts before numbers. Among texts the comparison is by code unit
        // and the id is 0 on both sides; among numbers the texts are both empty, so the id
        // decides.
        return std::make_tuple(text.empty() ? 1 : 0, text, id);
    };
    const auto ta = key(a.typeId, a.typeName), tb = key(b.typeId, b.typeName);
    if (ta != tb) return ta < tb;
    const auto na = key(a.nameId, a.name), nb = key(b.nameId, b.name);
    if (na != nb) return na < nb;
    // The language comes last, so one resource in several languages stays together, and resources
    // that Add accepted never compare as equal.
    return a.language < b.language;
}

// Takes the list by value, since sorting must not disturb the compiler's own. The arrays and the
// entries are written in two passes over the same sorted list, so kData with a given number
// belongs to the entry at that index.
std::string Generate(std::vector<Resource> res, const std::string& script) {
    std::sort(res.begin(), res.end(), Before);
    std::ostringstream out;
    out << "// Written by xe_rc from " << script << ".\n";
    out << "#include <xeport/resource.h>\n\nnamespace {\n\n";
    for (size_t i = 0; i < res.size(); ++i) {
        out << "alignas(8) const unsigned char kData" << i << "[] = {";
        const auto& d = res[i].data;
        // An array with an empty initialiser list has no size in C++, so an empty file gets one
        // filler byte. The entry still states a size of 0, taken from the data itself.
        if (d.empty()) out << "0";
        for (size_t k = 0; k < d.size(); ++k) {
            if (k % 16 == 0) out << "\n   ";
            out << " " << (unsigned)d[k] << ",";
        }
        out << "\n};\n";
    }
    out << "\nconst XeResourceEntry kEntries[] = {\n";
    for (size_t i = 0; i < res.size(); ++i) {
        const Resource& r = res[i];
        out << "    {" << r.typeId << ", " << (r.typeName.empty() ? "nullptr" : Utf16Literal(r.typeName))
            << ", " << r.nameId << ", " << (r.name.empty() ? "nullptr" : Utf16Literal(r.name)) << ", "
            << r.language << ", " << r.data.size() << ", kData" << i << "},\n";
    }
    // An array of no elements is not allowed either, so an empty script gets one blank entry,
    // while the head below gives the count as 0.
    if (res.empty()) out << "    {0, nullptr, 0, nullptr, 0, 0, nullptr},\n";
    out << "};\n\n} // namespace\n\n";
    // The entries sit in the unnamed namespace and stay private to the generated source. The table
    // itself needs extern "C": it keeps the name unmangled, and it gives external linkage to an
    // object that would be local to its file for being const.
    out << "extern \"C\" XE_VISIBLE const XeResourceTableHead XeResourceTable = {\n"
        << "    XE_RESOURCE_TABLE_MAGIC, 1, " << res.size() << ", kEntries};\n";
    return out.str();
}

bool WriteWhole(const fs::path& p, const std::string& text) {
    // Written beside the target and then renamed over it, so a failed write leaves the previous
    // output as it was, and the target's name never stands for a half-written text.
    const fs::path tmp = p.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // This return and the end of the block both close the stream before the rename, which some
        // platforms refuse for a file that is still open.
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
    return !ec;
}

std::string DepEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '#' || c == '$') out += '\\';
        out += c;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: xe_rc <script.rc> <output.cpp> [<depfile>]\n");
        return 2;
    }
    try {
        // All parsing ends before anything is written, so an error in the script leaves the
        // existing output file alone.
        Compiler c(argv[1]);
        c.Run();
        if (!WriteWhole(argv[2], Generate(c.Resources(), fs::path(argv[1]).filename().string()))) {
            std::fprintf(stderr, "xe_rc: cannot write %s\n", argv[2]);
            return 1;
        }
        // Written only after the source has succeeded. The rule names the output as the target and
        // every file that was read as a prerequisite, one per continued line, in the sorted order
        // of the set.
        if (argc == 4) {
            std::string dep = DepEscape(argv[2]) + ":";
            for (const std::string& in : c.Inputs()) dep += " \\\n  " + DepEscape(in);
            dep += "\n";
            if (!WriteWhole(argv[3], dep)) {
                std::fprintf(stderr, "xe_rc: cannot write %s\n", argv[3]);
                return 1;
            }
        }
    } catch (const Failure& f) {
        std::fprintf(stderr, "xe_rc: %s\n", f.what.c_str());
        return 1;
    } catch (const std::exception& e) {
        // Library exceptions, for instance from stoull or std::filesystem, do not know the place
        // in the script, so the script's name is put before their text.
        std::fprintf(stderr, "xe_rc: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
