// The type-library description text (format in xeport/typeinfo.h): a line
// reader over a small tokenizer that feeds TypeLibBuilder.
#include <xeportcom/comutil.h>

#include <xeport/typeinfo.h>

#include <charconv>
#include <memory>
#include <string>
#include <vector>

using namespace xeport;
using namespace xeport::com;

namespace {

// Parses a description text and replays it as calls on a TypeLibBuilder, whose Create yields the
// ITypeLib. Reader cuts the text into lines, Tokenize turns each into tokens, and a Line cursor
// consumes them through small typed readers. Reader's stages enforce the order of header, library
// line and types, and cur_ marks the open block that receives members. There is no recovery: a
// line that does not parse ends the run with its number, so a helper may leave tokens half
// consumed when it fails.
constexpr size_t kMaxLine = 4096;
// Counted over the whole text, not for each block.
constexpr size_t kMaxMembers = 4096;
constexpr size_t kMaxParams = 64;
// Aliases count towards this limit as well as the block types.
constexpr size_t kMaxTypes = 4096;

enum class Tok { Ident, Number, String, Guid, Punct, End };

struct Token {
    Tok kind = Tok::End;
    std::string text; // identifier, number text, string contents, GUID text, punctuation
};

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdent(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// Splits one line without judging its meaning. It fails on an unclosed string or GUID and on a
// character outside the grammar; a blank or comment line succeeds with no tokens.
bool Tokenize(const std::string& line, std::vector<Token>* out) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (IsIdentStart(c)) {
            size_t j = i;
            while (j < line.size() && IsIdent(line[j]))
                ++j;
            out->push_back({Tok::Ident, line.substr(i, j - i)});
            i = j;
        } else if ((c >= '0' && c <= '9') || (c == '-' && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9')) {
            size_t j = i + 1;
            // Letters and dots are swallowed too, so "0x1F", "1.0" and even "12abc" each become
            // one token. The readers in Line decide which of these is a valid number, and they
            // refuse "12abc".
            while (j < line.size() && (IsIdent(line[j]) || line[j] == '.'))
                ++j;
            out->push_back({Tok::Number, line.substr(i, j - i)});
            i = j;
        } else if (c == '"') {
            std::string s;
            size_t j = i + 1;
            bool closed = false;
            while (j < line.size()) {
                char d = line[j++];
                // A backslash takes the next character as it is: \" gives a quote and \n gives the
                // letter n. A backslash at the end of the line leaves the string unclosed.
                if (d == '\\' && j < line.size()) {
                    s += line[j++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    s += d;
                }
            }
            if (!closed)
                return false;
            out->push_back({Tok::String, s});
            i = j;
        } else if (c == '{') {
            size_t j = line.find('}', i);
            if (j == std::string::npos)
                return false;
            // The braces stay in the text because IIDFromString, called from Line::Guid, expects
            // them.
            out->push_back({Tok::Guid, line.substr(i, j - i + 1)});
            i = j + 1;
        } else if (std::string("()[],=:*").find(c) != std::string::npos) {
            out->push_back({Tok::Punct, std::string(1, c)});
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// A forward cursor over the tokens of one line. Word and Punct leave the position alone when they
// do not match, which lets callers try alternatives in turn; the composite readers may have
// advanced before they fail.
class Line {
public:
    explicit Line(std::vector<Token> t) : t_(std::move(t)) {}
    bool AtEnd() const { return i_ >= t_.size(); }
    const Token& Peek() const {
        // A shared End token stands in past the last one, so the readers can test the kind without
        // checking the position first. Its text is empty, which is why IsPunct compares the kind
        // before looking at text[0].
        static const Token end;
        return AtEnd() ? end : t_[i_];
    }
    bool IsPunct(char c) const { return Peek().kind == Tok::Punct && Peek().text[0] == c; }
    bool IsWord(const char* w) const { return Peek().kind == Tok::Ident && Peek().text == w; }
    bool Punct(char c) {
        if (!IsPunct(c))
            return false;
        ++i_;
        return true;
    }
    bool Word(const char* w) {
        if (!IsWord(w))
            return false;
        ++i_;
        return true;
    }
    bool Ident(std::string* out) {
        if (Peek().kind != Tok::Ident)
            return false;
        *out = t_[i_++].text;
        return true;
    }
    // Accepts the signed and unsigned 32-bit ranges together, from -2147483648 to 4294967295, in
    // decimal or with 0x. The token is consumed only on success, but out may already be written
    // when the lower bound fails.
    bool Int(int64_t* out) {
        if (Peek().kind != Tok::Number)
            return false;
        const std::string& s = t_[i_].text;
        bool neg = s[0] == '-';
        std::string body = neg ? s.substr(1) : s;
        int base = 10;
        if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
            base = 16;
            body = body.substr(2);
        }
        uint64_t v = 0;
        auto r = std::from_chars(body.data(), body.data() + body.size(), v, base);
        // The pointer check demands that the whole text was used, so "12abc" and "1.5" fail
        // instead of being read as 12 and 1.
        if (r.ec != std::errc() || r.ptr != body.data() + body.size() || v > 0xFFFFFFFFull)
            return false;
        *out = neg ? -int64_t(v) : int64_t(v);
        if (*out < INT32_MIN)
            return false;
        ++i_;
        return true;
    }
    // Values above INT32_MAX keep their bit pattern, so an id written as 0xFFFFFFFC arrives as -4.
    bool Int32(int32_t* out) {
        int64_t v;
        if (!Int(&v))
            return false;
        *out = int32_t(uint32_t(v));
        return true;
    }
    // An out-of-range number has already been consumed by Int when this returns false, so it
    // cannot be retried as something else.
    bool Word16(WORD* out) {
        int64_t v;
        if (!Int(&v) || v < 0 || v > 0xFFFF)
            return false;
        *out = WORD(v);
        return true;
    }
    bool String(std::u16string* out) {
        if (Peek().kind != Tok::String)
            return false;
        *out = Utf8ToUtf16(t_[i_++].text);
        return true;
    }
    bool Guid(GUID* out) {
        if (Peek().kind != Tok::Guid)
            return false;
        std::u16string g = Utf8ToUtf16(t_[i_].text);
        if (FAILED(IIDFromString(g.c_str(), out)))
            return false;
        ++i_;
        return true;
    }
    // Both parts are decimal and exactly one dot is required: "1.10" gives major 1 and minor 10,
    // while "1", "1.2.3" and "1." fail.
    bool Version(WORD* major, WORD* minor) {
        if (Peek().kind != Tok::Number)
            return false;
        const std::string& s = t_[i_].text;
        size_t dot = s.find('.');
        if (dot == std::string::npos || s.find('.', dot + 1) != std::string::npos)
            return false;
        unsigned a = 0, b = 0;
        auto r1 = std::from_chars(s.data(), s.data() + dot, a);
        auto r2 = std::from_chars(s.data() + dot + 1, s.data() + s.size(), b);
        if (r1.ec != std::errc() || r1.ptr != s.data() + dot || r2.ec != std::errc() ||
            r2.ptr != s.data() + s.size() || a > 0xFFFF || b > 0xFFFF)
            return false;
        *major = WORD(a);
        *minor = WORD(b);
        ++i_;
        return true;
    }
    // A value: a number (I4, or R8 with a fraction) or a text (BSTR).
    bool Value(VARIANT* v) {
        // Initialised before the first test, so a failed read leaves an empty VARIANT with nothing
        // to clear. On success the caller owns the value and must use VariantClear, since it may
        // hold a BSTR.
        VariantInit(v);
        if (Peek().kind == Tok::String) {
            std::u16string s;
            String(&s);
            v->vt = VT_BSTR;
            v->bstrVal = SysAllocStringLen(s.data(), UINT(s.size()));
            return true;
        }
        // The dot alone selects the type: "1" becomes VT_I4 and "1.0" becomes VT_R8. Without a dot
        // the text must be an integer, so "1e3" is refused.
        if (Peek().kind == Tok::Number && Peek().text.find('.') != std::string::npos) {
            const std::string& s = Peek().text;
            double d;
            auto r = std::from_chars(s.data(), s.data() + s.size(), d);
            if (r.ec != std::errc() || r.ptr != s.data() + s.size())
                return false;
            ++i_;
            v->vt = VT_R8;
            v->dblVal = d;
            return true;
        }
        int32_t n;
        if (!Int32(&n))
            return false;
        v->vt = VT_I4;
        v->lVal = n;
        return true;
    }
    // A type: words ("unsigned long"), SAFEARRAY(type), then pointer stars.
    bool Type(std::u16string* out, int depth = 0) {
        std::string name;
        // Limits the recursion that input can cause: eight nested SAFEARRAYs are accepted and a
        // ninth fails.
        if (depth > 8 || !Ident(&name))
            return false;
        std::string text;
        if (name == "unsigned") {
            std::string next;
            if (!Ident(&next))
                return false;
            text = "unsigned " + next;
        } else if (name == "SAFEARRAY") {
            std::u16string inner;
            if (!Punct('(') || !Type(&inner, depth + 1) || !Punct(')'))
                return false;
            text = "SAFEARRAY(" + Utf16ToUtf8(inner) + ")";
        } else {
            text = name;
        }
        // The text is rebuilt from tokens, so spacing in the source disappears: "SAFEARRAY ( BSTR
        // ) * *" becomes "SAFEARRAY(BSTR)**". Names are not looked up here.
        while (Punct('*'))
            text += "*";
        *out = Utf8ToUtf16(text);
        return true;
    }

private:
    std::vector<Token> t_;
    size_t i_ = 0;
};

// Owns what the ParamDefs point at, so it must outlive the AddFunc call that receives them. It is
// filled through a pointer and not copied: a copy's defs would point into the original, and both
// destructors would clear the same default values.
struct Member {
    std::vector<ParamDef> defs;
    std::vector<std::u16string> strings; // keeps the texts the defs point at
    std::vector<VARIANT> defaults;
    ~Member() {
        for (auto& v : defaults)
            VariantClear(&v);
    }
};

// "(" [attrs] TYPE NAME, ... ")"
bool ParseParams(Line& ln, Member* m) {
    if (!ln.Punct('('))
        return false;
    std::vector<std::pair<std::u16string, std::u16string>> texts;
    std::vector<USHORT> flags;
    std::vector<int> defIndex;
    if (!ln.Punct(')')) {
        for (;;) {
            if (texts.size() >= kMaxParams)
                return false;
            USHORT f = 0;
            int def = -1;
            if (ln.Punct('[')) {
                for (;;) {
                    std::string a;
                    if (!ln.Ident(&a))
                        return false;
                    if (a == "in")
                        f |= PARAMFLAG_FIN;
                    else if (a == "out")
                        f |= PARAMFLAG_FOUT;
                    else if (a == "retval")
                        f |= PARAMFLAG_FRETVAL;
                    else if (a == "optional")
                        f |= PARAMFLAG_FOPT;
                    else if (a == "lcid")
                        f |= PARAMFLAG_FLCID;
                    else if (a == "defaultvalue") {
                        VARIANT v;
                        if (def >= 0 || !ln.Punct('(') || !ln.Value(&v))
                            return false;
                        // Handed to the Member before the closing bracket is checked, so a BSTR
                        // default is freed even when the line turns out to be malformed.
                        m->defaults.push_back(v);
                        // An index is kept instead of a pointer, because a later push_back can
                        // move the elements of defaults.
                        def = int(m->defaults.size() - 1);
                        if (!ln.Punct(')'))
                            return false;
                    } else
                        return false;
                    if (ln.Punct(']'))
                        break;
                    if (!ln.Punct(','))
                        return false;
                }
            }
            // Applies without a bracket list and also when the list held just a defaultvalue.
            // Another attribute counts as a choice: "[optional]" alone does not gain the in flag.
            if (!f)
                f = PARAMFLAG_FIN;
            std::u16string type;
            std::string name;
            if (!ln.Type(&type) || !ln.Ident(&name))
                return false;
            texts.emplace_back(type, Utf8ToUtf16(name));
            flags.push_back(f);
            defIndex.push_back(def);
            if (ln.Punct(')'))
                break;
            if (!ln.Punct(','))
                return false;
        }
    }
    m->strings.reserve(texts.size() * 2);
    for (size_t i = 0; i < texts.size(); ++i) {
        m->strings.push_back(texts[i].first);
        m->strings.push_back(texts[i].second);
    }
    // Must run after the loop above is complete. Short strings keep their characters inside the
    // string object, so if strings moved its elements, earlier c_str pointers would dangle.
    for (size_t i = 0; i < texts.size(); ++i) {
        ParamDef p{m->strings[2 * i].c_str(), m->strings[2 * i + 1].c_str(), flags[i], nullptr};
        if (defIndex[i] >= 0)
            p.defaultValue = &m->defaults[size_t(defIndex[i])];
        m->defs.push_back(p);
    }
    return true;
}

// Trailing options: flags N, doc "TEXT", helpcontext N, readonly.
bool ParseOptions(Line& ln, WORD* flags, std::u16string* doc, DWORD* help, bool* readonly) {
    while (!ln.AtEnd()) {
        if (ln.Word("flags")) {
            if (!ln.Word16(flags))
                return false;
        } else if (ln.Word("doc")) {
            if (!ln.String(doc))
                return false;
        } else if (ln.Word("helpcontext")) {
            int32_t h;
            if (!ln.Int32(&h))
                return false;
            *help = DWORD(h);
        } else if (readonly && ln.Word("readonly")) {
            *readonly = true;
        } else {
            return false;
        }
    }
    return true;
}

// A member line inside an interface block.
bool ParseMember(Line& ln, TypeBuilder& t, const std::string& word) {
    int32_t id;
    std::u16string type;
    std::string name;
    if (!ln.Int32(&id) || !ln.Type(&type) || !ln.Ident(&name))
        return false;
    std::u16string n = Utf8ToUtf16(name), doc;
    WORD flags = 0;
    DWORD help = 0;
    if (word == "property") {
        bool ro = false;
        if (!ParseOptions(ln, &flags, &doc, &help, &ro))
            return false;
        t.AddProperty(id, type.c_str(), n.c_str(), WORD(flags | (ro ? VARFLAG_FREADONLY : 0)));
    } else {
        // The last branch stands for propputref, the one keyword left after TypeLine's check. A
        // new member keyword would need a case here too, or it would silently become a propputref.
        INVOKEKIND kind = word == "method"       ? INVOKE_FUNC
                          : word == "propget"    ? INVOKE_PROPERTYGET
                          : word == "propput"    ? INVOKE_PROPERTYPUT
                                                 : INVOKE_PROPERTYPUTREF;
        Member m;
        if (!ParseParams(ln, &m) || !ParseOptions(ln, &flags, &doc, &help, nullptr))
            return false;
        t.AddFunc(id, kind, type.c_str(), n.c_str(), m.defs.data(), m.defs.size(), flags);
    }
    // SetMemberDoc takes no id, so it must directly follow the Add call of the member it
    // describes.
    if (!doc.empty() || help)
        t.SetMemberDoc(doc.c_str(), help);
    return true;
}

// The header, then one declaration or member per line.
class Reader {
public:
    HRESULT Run(const char* text, size_t size, ITypeLib** out, int* errorLine);

private:
    bool Next(std::string* line);
    bool Header(Line& ln);
    bool Library(Line& ln);
    bool TypeLine(Line& ln);

    const char* p_ = nullptr;
    const char* end_ = nullptr;
    int lineNo_ = 0;
    std::unique_ptr<TypeLibBuilder> lib_;
    // Non-null exactly while a block is open. It points at a builder obtained from lib_, which
    // therefore has to stay alive while this is in use.
    TypeBuilder* cur_ = nullptr;
    std::string block_; // the open block's keyword
    size_t types_ = 0, members_ = 0;
};

// Returns the line without its newline; a carriage return stays and is skipped by Tokenize. A last
// line without a newline is still delivered. Blank lines are counted as well, so lineNo_ matches
// an editor's numbering from 1.
bool Reader::Next(std::string* line) {
    if (p_ >= end_)
        return false;
    const char* nl = p_;
    while (nl < end_ && *nl != '\n')
        ++nl;
    line->assign(p_, nl);
    p_ = nl < end_ ? nl + 1 : end_;
    ++lineNo_;
    return true;
}

bool Reader::Header(Line& ln) {
    int64_t v;
    return ln.Word("typelib") && ln.Int(&v) && v == 1 && ln.AtEnd();
}

// Reads the whole line before creating the builder, since name, id, version and locale are
// constructor arguments. It has its own option loop because lcid and helpfile are valid here and
// not in ParseOptions.
bool Reader::Library(Line& ln) {
    std::string name;
    GUID id;
    WORD major, minor;
    if (!ln.Word("library") || !ln.Ident(&name) || !ln.Guid(&id) || !ln.Version(&major, &minor))
        return false;
    LCID lcid = 0;
    WORD flags = 0;
    std::u16string doc, help;
    while (!ln.AtEnd()) {
        int32_t n;
        if (ln.Word("lcid")) {
            if (!ln.Int32(&n))
                return false;
            lcid = LCID(n);
        } else if (ln.Word("flags")) {
            if (!ln.Word16(&flags))
                return false;
        } else if (ln.Word("doc")) {
            if (!ln.String(&doc))
                return false;
        } else if (ln.Word("helpfile")) {
            if (!ln.String(&help))
                return false;
        } else {
            return false;
        }
    }
    lib_ = std::make_unique<TypeLibBuilder>(Utf8ToUtf16(name).c_str(), id, major, minor, lcid);
    lib_->SetFlags(flags);
    lib_->SetDoc(doc.c_str(), help.empty() ? nullptr : help.c_str());
    return true;
}

// Handles one line in either of two states. With a block open the line is "end" or a member;
// otherwise it declares a type. Blocks therefore cannot nest, and a declaration inside one fails
// as an unknown member.
bool Reader::TypeLine(Line& ln) {
    std::string word;
    if (!ln.Ident(&word))
        return false;
    if (cur_) {
        if (word == "end") {
            cur_ = nullptr;
            return ln.AtEnd();
        }
        if (++members_ > kMaxMembers)
            return false;
        if (block_ == "enum") {
            std::string name;
            VARIANT v;
            // Value comes last in the chain and is what initialises v, so the early return must
            // not clear it. Once Value succeeds, the code falls through to VariantClear below.
            if (word != "const" || !ln.Ident(&name) || !ln.Punct('=') || !ln.Value(&v))
                return false;
            cur_->AddConst(Utf8ToUtf16(name).c_str(), v);
            VariantClear(&v);
            return ln.AtEnd();
        }
        if (block_ == "coclass") {
            std::string name;
            if (word != "implements" || !ln.Ident(&name))
                return false;
            INT flags = 0;
            while (!ln.AtEnd()) {
                if (ln.Word("default"))
                    flags |= IMPLTYPEFLAG_FDEFAULT;
                else if (ln.Word("source"))
                    flags |= IMPLTYPEFLAG_FSOURCE;
                else if (ln.Word("restricted"))
                    flags |= IMPLTYPEFLAG_FRESTRICTED;
                else
                    return false;
            }
            cur_->AddImplType(Utf8ToUtf16(name).c_str(), flags);
            return true;
        }
        // Properties are declared only in dispinterfaces; a plain interface has to spell out
        // propget and propput.
        if (word == "property" && block_ != "dispinterface")
            return false;
        if (word != "property" && word != "method" && word != "propget" && word != "propput" &&
            word != "propputref")
            return false;
        return ParseMember(ln, *cur_, word);
    }
    if (++types_ > kMaxTypes)
        return false;
    std::string name;
    if (!ln.Ident(&name))
        return false;
    std::u16string n = Utf8ToUtf16(name);
    if (word == "alias") {
        std::u16string type;
        if (!ln.Type(&type) || !ln.AtEnd())
            return false;
        // An alias is complete on its line, so cur_ stays null and no "end" follows. It takes no
        // options either.
        lib_->AddAlias(n.c_str(), type.c_str());
        return true;
    }
    GUID g = GUID_NULL;
    if (word == "enum") {
        // The GUID is optional for an enum only when nothing else follows the name: "enum Color"
        // is accepted, but "enum Color flags 1" fails because the next token must then be a GUID.
        if (!ln.AtEnd() && !ln.Guid(&g))
            return false;
        cur_ = &lib_->AddEnum(n.c_str(), g);
    } else if (word == "dispinterface") {
        if (!ln.Guid(&g))
            return false;
        cur_ = &lib_->AddDispInterface(n.c_str(), g);
    } else if (word == "interface") {
        if (!ln.Guid(&g))
            return false;
        std::string base = "IUnknown";
        // Without a colon the base stays IUnknown. A colon must be followed by a name.
        if (ln.Punct(':') && !ln.Ident(&base))
            return false;
        cur_ = &lib_->AddInterface(n.c_str(), g, Utf8ToUtf16(base).c_str());
    } else if (word == "coclass") {
        if (!ln.Guid(&g))
            return false;
        cur_ = &lib_->AddCoClass(n.c_str(), g);
    } else {
        return false;
    }
    block_ = word;
    WORD flags = 0;
    std::u16string doc;
    DWORD help = 0;
    // cur_ is already set when the options fail, which does no harm because Run stops at that line
    // and does not use the block again.
    if (!ParseOptions(ln, &flags, &doc, &help, nullptr))
        return false;
    cur_->SetFlags(flags);
    if (!doc.empty() || help)
        cur_->SetDoc(doc.c_str(), help);
    return true;
}

HRESULT Reader::Run(const char* text, size_t size, ITypeLib** out, int* errorLine) {
    p_ = text;
    end_ = text + size;
    // Moves forward by one after each successful line and stays at 2, so a second header or
    // library line is parsed as a type and fails.
    int stage = 0; // 0 header, 1 library, 2 types
    std::string line;
    auto fail = [&]() {
        if (errorLine)
            *errorLine = lineNo_;
        return TYPE_E_UNSUPFORMAT;
    };
    while (Next(&line)) {
        // Checked before tokenizing, so it applies to comment lines too.
        if (line.size() > kMaxLine)
            return fail();
        std::vector<Token> toks;
        if (!Tokenize(line, &toks))
            return fail();
        // Blank and comment lines do not advance the stage, so they may stand before the header.
        if (toks.empty())
            continue;
        Line ln(std::move(toks));
        bool ok = stage == 0 ? Header(ln) : stage == 1 ? Library(ln) : TypeLine(ln);
        if (!ok)
            return fail();
        if (stage < 2)
            ++stage;
    }
    // The text must have reached the types stage and closed its last block. The reported line is
    // then the last one read, or 0 for empty text. A library without types passes this check.
    if (stage < 2 || cur_)
        return fail();
    // An error from Create is returned as it is and leaves the caller's errorLine at 0, which
    // tells it apart from a syntax error in a line.
    return lib_->Create(out);
}

} // namespace

// Null text is allowed when size is 0 and is treated as empty, which then fails as a missing
// header. The text needs no terminating zero, because Reader stops at size. The errorLine pointer
// may be null.
HRESULT xeport::TypeLibFromText(const char* text, size_t size, ITypeLib** out, int* errorLine) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (errorLine)
        *errorLine = 0;
    if (!text && size)
        return E_INVALIDARG;
    Reader r;
    HRESULT hr = r.Run(text ? text : "", size, out, errorLine);
    return hr;
}
