// The call interface over the Oracle-shaped engine: handles and their attributes,
// logon, transactions, statements, binds, defines, array and piecewise fetches, and
// the error handle's record.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <xeport/oci.h>
#include <xeport/sqlora.h>

namespace sq = xeport::sqlora;

namespace {

// Every handle begins with this mark, and As and OCIHandleFree compare it before they believe the
// pointer a caller passes in as dvoid.
constexpr uint32_t kMagic = 0x4f434931; // "OCI1"

} // namespace

// The common base of all handles. The caller's pointers arrive untyped, so As reads magic and type
// through this head and only then casts to the full type. The destructor is virtual because
// OCIHandleFree and the environment delete handles through a pointer to this base.
struct OCIHandleHead {
    uint32_t magic = kMagic;
    ub4 type;
    OCIEnv* env;
    explicit OCIHandleHead(ub4 t, OCIEnv* e) : type(t), env(e) {}
    virtual ~OCIHandleHead() { magic = 0; }
};

// The root of ownership: handles from OCIHandleAlloc, and service contexts made by OCILogon, are
// listed in children and die with the environment. Binds, defines and params point to it through
// env but are not listed, since their statement owns them.
struct OCIEnv : OCIHandleHead {
    OCIEnv() : OCIHandleHead(OCI_HTYPE_ENV, this) {}
    ~OCIEnv() override;
    std::vector<OCIHandleHead*> children;
    ub2 charset = OCI_AL32UTF8;
};

// Holds one record. Most calls clear it once their handles check out, so a caller should read it
// with OCIErrorGet before it makes the next call.
struct OCIError : OCIHandleHead {
    explicit OCIError(OCIEnv* e) : OCIHandleHead(OCI_HTYPE_ERROR, e) {}
    int code = 0; // ORA number, 0: none
    std::string text;
    void Set(const sq::OraError& e) {
        code = e.code;
        text = e.message;
    }
    // Looks the message up by number, for errors raised in this layer; the overload above takes a
    // message the engine has already worded.
    void Set(int oraCode, std::string_view detail = {}) {
        code = oraCode;
        text = sq::OraMessage(oraCode, detail);
    }
    void Clear() {
        code = 0;
        text.clear();
    }
};

// Keeps a database name for a later logon. OCILogon reads dblink only while attached is true and
// only when its own dbname is empty.
struct OCIServer : OCIHandleHead {
    explicit OCIServer(OCIEnv* e) : OCIHandleHead(OCI_HTYPE_SERVER, e) {}
    std::string dblink;
    bool attached = false;
};

// The session lives as long as this context holds it, because statements keep just a weak
// reference to it. The server is a plain pointer that the context does not own.
struct OCISvcCtx : OCIHandleHead {
    explicit OCISvcCtx(OCIEnv* e) : OCIHandleHead(OCI_HTYPE_SVCCTX, e) {}
    OCIServer* server = nullptr;
    std::shared_ptr<sq::Session> session;
    // True when OCILogon made this context itself; OCILogoff then deletes it, whereas one from
    // OCIHandleAlloc stays for another logon.
    bool madeByLogon = false;
};

// Stores the caller's addresses and not the values. ValueOf reads through them at each
// OCIStmtExecute, so the buffers must stay valid until then, and a changed buffer takes effect
// without binding again.
struct OCIBind : OCIHandleHead {
    explicit OCIBind(OCIEnv* e) : OCIHandleHead(OCI_HTYPE_BIND, e) {}
    std::string name; // upper case, no ":"
    dvoid* valuep = nullptr;
    sb4 size = 0;
    ub2 dty = 0;
    sb2* indp = nullptr;
    ub2* alenp = nullptr;
};

// Says where one column of a fetched row goes. An ordinary define is written straight into the
// caller's arrays by Sink::Put; a dynamic one is first held in value and then handed out by
// PieceStep.
struct OCIDefine : OCIHandleHead {
    explicit OCIDefine(OCIEnv* e) : OCIHandleHead(OCI_HTYPE_DEFINE, e) {}
    ub4 position = 0;
    char* valuep = nullptr;
    sb4 size = 0;
    ub2 dty = 0;
    sb2* indp = nullptr;
    ub2* rlenp = nullptr;
    ub2* rcodep = nullptr;
    // Set from OCI_DYNAMIC_FETCH. Such a define leaves valuep alone in a fetch; its buffers come
    // through OCIStmtSetPieceInfo, one for each piece.
    bool dynamic = false;
    // A piecewise value: the row's value and the buffer the next piece goes to.
    std::string value;
    bool null = false;
    const dvoid* pieceBuf = nullptr;
    ub4* pieceLen = nullptr;
    sb2* pieceInd = nullptr;
    ub2* pieceCode = nullptr;
};

// A copy of one column's description, taken by OCIParamGet so that OCIAttrGet can answer without
// going back to the statement.
struct OCIParam : OCIHandleHead {
    explicit OCIParam(OCIEnv* e) : OCIHandleHead(OCI_DTYPE_PARAM, e) {}
    sq::ColumnInfo column;
};

// Moves from prepared to executed to ended. Prepare fills the text and translation, execute
// creates or reuses st, and fetch runs until ended is set. While piece is 0 or more, the next
// OCIStmtFetch continues the current row instead of reading a new one.
struct OCIStmt : OCIHandleHead {
    explicit OCIStmt(OCIEnv* e) : OCIHandleHead(OCI_HTYPE_STMT, e) {}
    bool prepared = false;
    std::string text;
    sq::Translation translation;
    std::unique_ptr<sq::Statement> st;
    // Weak, so that a statement does not keep a session alive after logoff. OCIStmtFetch answers
    // 3114 once it has expired, and OCIStmtExecute builds a new sq::Statement when the context
    // holds a different session.
    std::weak_ptr<sq::Session> session;
    // Each bind is allocated on its own, so the OCIBind pointers given to the caller stay valid
    // when the vector grows. Defines and params are held by pointer for the same reason.
    std::vector<std::unique_ptr<OCIBind>> binds;
    std::vector<std::unique_ptr<OCIDefine>> defines; // by position - 1
    std::vector<std::unique_ptr<OCIParam>> params;
    std::vector<std::string> bindNames; // what OCIStmtGetBindInfo hands out
    ub4 rowCount = 0;
    bool executed = false;
    bool ended = false;
    // Piecewise fetch: the dynamic define whose piece is next.
    int piece = -1;
    // Counts the bytes of the current value already delivered.
    size_t pieceOffset = 0;
    bool pieceFirst = true;
    // Remembers that an ordinary define of the same row was cut short, which can be reported only
    // after the row's last piece.
    bool pieceTruncated = false;
};

OCIEnv::~OCIEnv() {
    // Children are freed with their environment, last made first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) delete *it;
}

namespace {

std::atomic<int> g_initialized{0};

// Checks and casts a handle from the caller. The result is null for a null pointer, a wrong mark
// or another handle type, and the calls turn that into OCI_INVALID_HANDLE.
template <class T> T* As(const dvoid* p, ub4 type) {
    auto* h = static_cast<OCIHandleHead*>(const_cast<dvoid*>(p));
    if (!h || h->magic != kMagic || h->type != type) return nullptr;
    return static_cast<T*>(h);
}

// Records the error and returns OCI_ERROR, so that a caller can fail in one statement. Without an
// error handle the record is skipped and the result is the same.
sword Fail(OCIError* err, int oraCode, std::string_view detail = {}) {
    if (err) err->Set(oraCode, detail);
    return OCI_ERROR;
}

sword Fail(OCIError* err, const sq::OraError& e) {
    if (err) err->Set(e);
    return OCI_ERROR;
}

// The end of a session's transaction: its commit or its rollback.
sword EndTransaction(OCISvcCtx* svchp, OCIError* errhp, bool commit) {
    OCISvcCtx* svc = As<OCISvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    OCIError* err = As<OCIError>(errhp, OCI_HTYPE_ERROR);
    if (!svc || !err) return OCI_INVALID_HANDLE;
    err->Clear();
    // A context that is not logged on has no session to end a transaction on, so the answer is
    // 3114.
    if (!svc->session) return Fail(err, 3114);
    sq::OraError e;
    const int rc = commit ? svc->session->Commit(e) : svc->session->Rollback(e);
    return rc ? Fail(err, e) : OCI_SUCCESS;
}

// An attribute's value into the caller's place, which is as wide as its type.
template <class T> sword PutAttr(dvoid* at, T value) {
    // Copies exactly the width of T, so the cast at each call site decides how many bytes the
    // caller's variable receives. Casting to a wider type there would write past it.
    std::memcpy(at, &value, sizeof value);
    return OCI_SUCCESS;
}

std::string_view TextOf(const OraText* p, size_t n) {
    // A null pointer gives an empty view whatever length came with it.
    return p ? std::string_view(reinterpret_cast<const char*>(p), n) : std::string_view();
}

// The longest start of s of at most n bytes that ends on a whole UTF-8 character.
size_t Cut(std::string_view s, size_t n) {
    // Text that fits is kept whole. This test also guarantees that s[n] below is a byte of s.
    if (s.size() <= n) return s.size();
    while (n > 0 && ((unsigned char)s[n] & 0xC0) == 0x80) --n;
    // The loop looks at the first byte to be dropped and steps back while it continues a
    // character. For the three bytes 61 C3 A9 and n = 2, s[2] is A9, so n becomes 1; s[1] is C3,
    // which starts a character, and the result is 1.
    return n;
}

OCIEnv* NewEnv() {
    return new (std::nothrow) OCIEnv;
}

void Unlink(OCIHandleHead* h) {
    // An environment is its own env and stands in no list, so there is nothing to remove.
    if (!h->env || h->env == h) return;
    auto& c = h->env->children;
    // Must come before the delete of a listed handle, or the environment's destructor would delete
    // it a second time.
    c.erase(std::remove(c.begin(), c.end(), h), c.end());
}

// ---- values read from a bind

int ValueOf(const OCIBind& b, sq::Value& v) {
    v = sq::Value();
    // An indicator of -1 or a missing buffer leaves the fresh value as it was constructed, with no
    // kind assigned. This comes before the type switch, so a null bind passes even with a type the
    // switch would refuse.
    if ((b.indp && *b.indp == -1) || !b.valuep) return 0;
    const char* p = static_cast<const char*>(b.valuep);
    switch (b.dty) {
    case SQLT_STR: {
        // The search for the terminator stops at the buffer's size. If there is none, the whole
        // buffer is the value, and a size of zero or less gives empty text.
        const size_t n = b.size > 0 ? strnlen(p, (size_t)b.size) : 0;
        v.kind = sq::Value::Text;
        v.s.assign(p, n);
        return 0;
    }
    case SQLT_CHR:
    case SQLT_AFC:
    case SQLT_LNG:
    case SQLT_BIN:
    case SQLT_LBI: {
        // The given length, never beyond the buffer.
        const size_t room = (size_t)std::max<sb4>(b.size, 0);
        // With a size of 10, a given length of 4 takes 4 bytes and a given length of 25 is held to
        // 10. With no length pointer the whole buffer is taken.
        const size_t n = b.alenp ? *b.alenp : room;
        v.kind = b.dty == SQLT_BIN || b.dty == SQLT_LBI ? sq::Value::Bytes : sq::Value::Text;
        v.s.assign(p, std::min(n, room));
        return 0;
    }
    case SQLT_INT:
    case SQLT_UIN: {
        v.kind = sq::Value::Int;
        const bool u = b.dty == SQLT_UIN;
        // The size picks the width to read and the type picks the sign: the single byte FF is 255
        // as SQLT_UIN and -1 as SQLT_INT. Wider values are copied with memcpy since the caller's
        // buffer need not be aligned.
        switch (b.size) {
        case 1:
            v.i = u ? (int64_t) * (const uint8_t*)p : (int64_t) * (const int8_t*)p;
            return 0;
        case 2: {
            int16_t x;
            std::memcpy(&x, p, 2);
            v.i = u ? (int64_t)(uint16_t)x : x;
            return 0;
        }
        case 4: {
            int32_t x;
            std::memcpy(&x, p, 4);
            v.i = u ? (int64_t)(uint32_t)x : x;
            return 0;
        }
        case 8:
            std::memcpy(&v.i, p, 8);
            return 0;
        default:
            return 3115;
        }
    }
    case SQLT_FLT:
        v.kind = sq::Value::Real;
        // The size tells a double from a float; a float is widened to double, and other sizes are
        // refused with 3115.
        if (b.size == 8) {
            std::memcpy(&v.r, p, 8);
        } else if (b.size == 4) {
            float f;
            std::memcpy(&f, p, 4);
            v.r = f;
        } else {
            return 3115;
        }
        return 0;
    case SQLT_ODT: {
        // The copy below reads a whole OCIDate, so a smaller buffer is refused first.
        if (b.size < (sb4)sizeof(OCIDate)) return 3115;
        OCIDate d;
        std::memcpy(&d, p, sizeof d);
        v.kind = sq::Value::Date;
        v.year = d.OCIDateYYYY;
        v.month = d.OCIDateMM;
        v.day = d.OCIDateDD;
        v.hour = d.OCIDateTime.OCITimeHH;
        v.minute = d.OCIDateTime.OCITimeMI;
        v.second = d.OCIDateTime.OCITimeSS;
        return 0;
    }
    default:
        return 3115;
    }
}

// ---- values written to a define

std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // The high half of each byte comes first, so the byte 1F becomes the two characters 1F.
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool IsTextType(ub2 dty) {
    return dty == SQLT_STR || dty == SQLT_CHR || dty == SQLT_AFC || dty == SQLT_LNG;
}

// The text of a cell as a character define receives it.
std::string CellText(const sq::Cell& c, int columnType, char decimal) {
    char buf[32];
    switch (c.kind) {
    case sq::Cell::Int: {
        const auto r = std::to_chars(buf, buf + sizeof buf, (long long)c.i);
        return std::string(buf, r.ptr);
    }
    case sq::Cell::Real:
        return sq::NumberText(c.r, decimal);
    case sq::Cell::Text:
        // A date arrives as a text cell, and only the column's type tells it from ordinary text,
        // which is why the type is passed down here from Row.
        if (columnType == sq::TYPE_DATE) return sq::DateText(c.bytes);
        return std::string(c.bytes);
    case sq::Cell::Bytes:
        return Hex(c.bytes);
    default:
        return std::string();
    }
}

// Turns a cell into a number for the numeric defines. It returns false for cells that have no
// number in them, and Put reports that as 1722.
bool CellNumber(const sq::Cell& c, char decimal, double& out) {
    switch (c.kind) {
    case sq::Cell::Int:
        out = (double)c.i;
        return true;
    case sq::Cell::Real:
        out = c.r;
        return true;
    case sq::Cell::Text: {
        std::string t(c.bytes);
        // from_chars knows only the point as decimal mark, so the session's own mark is replaced
        // first: with a comma as mark, "1,5" is read as 1.5.
        for (char& ch : t)
            if (ch == decimal) ch = '.';
        const char* b = t.data();
        const char* e = b + t.size();
        while (b < e && *b == ' ') ++b;
        // from_chars does not accept a leading plus sign, so one is stepped over.
        if (b < e && *b == '+') ++b;
        const auto r = std::from_chars(b, e, out);
        // The number must reach the end of the text. "12" passes; "12x", trailing spaces and empty
        // text do not.
        return r.ec == std::errc() && r.ptr == e;
    }
    default:
        return false;
    }
}

// Receives the rows of one sq::Statement::Fetch call and spreads their cells over the statement's
// defines. It cannot return a failure from Row, so it collects truncated and error, and
// OCIStmtFetch looks at them after the fetch.
struct Sink : sq::RowSink {
    OCIStmt* stmt;
    char decimal;
    bool truncated = false;
    int error = 0; // an ORA number of a value no define could take

    void Put(OCIDefine& d, int row, const sq::Cell& c, int columnType) {
        // The indicator, length and return code are arrays with one entry for each row of the
        // fetch, and each of them is optional.
        sb2* ind = d.indp ? d.indp + row : nullptr;
        ub2* rlen = d.rlenp ? d.rlenp + row : nullptr;
        ub2* rcode = d.rcodep ? d.rcodep + row : nullptr;
        if (rcode) *rcode = 0;
        if (c.kind == sq::Cell::Null) {
            if (ind) *ind = -1;
            if (rlen) *rlen = 0;
            // With no indicator the caller could not tell a null from a value, so the null becomes
            // error 1405.
            if (!ind) error = 1405;
            return;
        }
        if (ind) *ind = 0;
        // Rows lie one after another in the caller's buffer, d.size bytes apart. With a size of
        // 20, row 3 starts at byte 60.
        char* out = d.valuep ? d.valuep + (size_t)row * (size_t)std::max<sb4>(d.size, 0) : nullptr;
        if (!out) return;
        if (IsTextType(d.dty) || d.dty == SQLT_BIN || d.dty == SQLT_LBI) {
            const bool bytes = d.dty == SQLT_BIN || d.dty == SQLT_LBI;
            // Raw bytes are copied unchanged only from a byte cell into a binary define. Other
            // pairings go through CellText, so a byte cell fetched as text arrives in hexadecimal.
            const std::string text = bytes && c.kind == sq::Cell::Bytes
                                         ? std::string(c.bytes)
                                         : CellText(c, columnType, decimal);
            // SQLT_STR gives up one byte for the terminator: a size of 10 leaves room for 9. A
            // size of 0 would give -1, which the clamp turns into no room at all.
            const size_t room = (size_t)std::max<sb4>(d.size - (d.dty == SQLT_STR ? 1 : 0), 0);
            // Text is shortened at a character boundary, so n can be smaller than room even when
            // the value is cut. Binary data is cut at the exact byte.
            const size_t n = bytes ? std::min(text.size(), room) : Cut(text, room);
            std::memcpy(out, text.data(), n);
            if (d.dty == SQLT_STR && d.size > 0) out[n] = 0;
            if (rlen) *rlen = (ub2)std::min<size_t>(n, 65535);
            if (n < text.size()) {
                truncated = true;
                // A cut value reports its full length in the indicator, so the caller can see what
                // size it needed. Lengths above 32767 do not fit an sb2 and are given as -2.
                if (ind) *ind = text.size() > 32767 ? (sb2)-2 : (sb2)text.size();
                if (rcode) *rcode = 1406;
            }
            return;
        }
        double x;
        if (d.dty == SQLT_ODT) {
            const std::string t(c.bytes);
            OCIDate od{};
            int y, mo, dd, h = 0, mi = 0, s = 0;
            // The year, month and day must be there and the time may be missing: "2024-03-05"
            // yields three fields and keeps the time at 00:00:00. Fewer than three fields, or a
            // cell that is not text, is error 1858.
            if (c.kind != sq::Cell::Text ||
                std::sscanf(t.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &dd, &h, &mi, &s) < 3) {
                error = 1858;
                return;
            }
            od.OCIDateYYYY = (sb2)y;
            od.OCIDateMM = (ub1)mo;
            od.OCIDateDD = (ub1)dd;
            od.OCIDateTime = {(ub1)h, (ub1)mi, (ub1)s};
            std::memcpy(out, &od, sizeof od);
            if (rlen) *rlen = sizeof od;
            return;
        }
        if (!CellNumber(c, decimal, x)) {
            error = 1722;
            return;
        }
        if (d.dty == SQLT_FLT) {
            // OCIDefineByPos admits only sizes 4 and 8 for SQLT_FLT, so the other branch is the
            // float.
            if (d.size == 8) {
                std::memcpy(out, &x, 8);
            } else {
                const float f = (float)x;
                std::memcpy(out, &f, 4);
            }
        } else {
            // llround rounds halves away from zero, so 2.5 is stored as 3 and -2.5 as -3.
            const long long v = std::isfinite(x) ? std::llround(x) : 0;
            switch (d.size) {
            case 1: {
                const int8_t t = (int8_t)v;
                std::memcpy(out, &t, 1);
                break;
            }
            case 2: {
                const int16_t t = (int16_t)v;
                std::memcpy(out, &t, 2);
                break;
            }
            case 4: {
                const int32_t t = (int32_t)v;
                std::memcpy(out, &t, 4);
                break;
            }
            // This is size 8, as OCIDefineByPos admits only 1, 2, 4 and 8 for integers.
            default:
                std::memcpy(out, &v, 8);
                break;
            }
        }
        if (rlen) *rlen = (ub2)d.size;
    }

    void Row(int index, const sq::Cell* cells, int count) override {
        for (auto& d : stmt->defines) {
            // Positions that were skipped when defines were made leave empty slots in the vector.
            if (!d) continue;
            const int col = (int)d->position - 1;
            // A define may be made before the column count is known, so a position past the last
            // column is passed over here.
            if (col < 0 || col >= count) continue;
            const sq::Cell& c = cells[col];
            const int type = stmt->st->Column(col).type;
            if (d->dynamic) {
                // The define keeps the whole value as its own copy, since the pieces are handed
                // out in later calls, after the cells of this row are gone. It has room for one
                // row, which is why OCIStmtFetch refuses more than one row with a dynamic define.
                d->null = c.kind == sq::Cell::Null;
                const bool bytes = d->dty == SQLT_BIN || d->dty == SQLT_LBI;
                d->value = d->null ? std::string()
                           : bytes && c.kind == sq::Cell::Bytes ? std::string(c.bytes)
                                                                : CellText(c, type, decimal);
            } else {
                Put(*d, index, c, type);
            }
        }
    }
};

// Finds the next dynamic define past the index after, or -1. Starting from -1 finds the first;
// PieceStep passes the current index, so long values are delivered in order of position.
int FirstDynamic(const OCIStmt& s, int after) {
    for (int k = after + 1; k < (int)s.defines.size(); ++k)
        if (s.defines[(size_t)k] && s.defines[(size_t)k]->dynamic) return k;
    return -1;
}

sword PieceStep(OCIStmt* s, OCIError* err) {
    // The piece whose buffer was given goes there; then the next one is asked for.
    OCIDefine& d = *s->defines[(size_t)s->piece];
    // Each piece needs its own OCIStmtSetPieceInfo call, because the pointers are cleared once
    // used. Fetching again without one fails with 1002 and leaves the position unchanged.
    if (!d.pieceBuf || !d.pieceLen) return Fail(err, 1002);
    const size_t room = *d.pieceLen;
    const size_t left = d.value.size() - std::min(s->pieceOffset, d.value.size());
    // A value of 10 bytes with buffers of 4 comes as 4, 4 and 2 bytes. The offset goes 0, 4, 8,
    // 10, and the first two calls end in the OCI_NEED_DATA just below.
    const size_t n = std::min(room, left);
    if (n) std::memcpy(const_cast<dvoid*>(d.pieceBuf), d.value.data() + s->pieceOffset, n);
    *d.pieceLen = (ub4)n;
    // A null has an empty value, so it takes one piece of length 0 with the indicator at -1.
    if (d.pieceInd) *d.pieceInd = d.null ? -1 : 0;
    if (d.pieceCode) *d.pieceCode = 0;
    s->pieceOffset += n;
    d.pieceBuf = nullptr;
    d.pieceLen = nullptr;
    // Only unread bytes ask for another piece. A value that exactly fills the last buffer is
    // finished at once, with no empty piece after it.
    if (s->pieceOffset < d.value.size()) {
        s->pieceFirst = false;
        return OCI_NEED_DATA;
    }
    // This value is done, so the next dynamic define of the row takes over from its first byte.
    s->piece = FirstDynamic(*s, s->piece);
    s->pieceOffset = 0;
    s->pieceFirst = true;
    if (s->piece >= 0) return OCI_NEED_DATA;
    // The row is counted here and not when it was read, so the row count takes it in only after
    // its last piece has been delivered.
    ++s->rowCount;
    // The cut happened in an ordinary define when the row was read; reporting it earlier would
    // have hidden OCI_NEED_DATA from the caller.
    if (s->pieceTruncated) {
        if (err) err->Set(1406);
        return OCI_SUCCESS_WITH_INFO;
    }
    return OCI_SUCCESS;
}

} // namespace

extern "C" {

sword OCIInitialize(ub4, dvoid*, dvoid* (*)(dvoid*, size_t), dvoid* (*)(dvoid*, dvoid*, size_t),
                    void (*)(dvoid*, dvoid*)) {
    g_initialized = 1;
    return OCI_SUCCESS;
}

sword OCIEnvInit(OCIEnv** envp, ub4, size_t, dvoid**) {
    if (!envp) return OCI_INVALID_HANDLE;
    *envp = NewEnv();
    return *envp ? OCI_SUCCESS : OCI_ERROR;
}

sword OCIEnvNlsCreate(OCIEnv** envp, ub4, dvoid*, dvoid* (*)(dvoid*, size_t),
                      dvoid* (*)(dvoid*, dvoid*, size_t), void (*)(dvoid*, dvoid*), size_t, dvoid**,
                      ub2 charset, ub2 ncharset) {
    if (!envp) return OCI_INVALID_HANDLE;
    *envp = nullptr;
    // Zero and the two UTF-8 character sets are accepted for both arguments. Another set fails
    // with the caller's environment pointer left null.
    for (ub2 cs : {charset, ncharset})
        if (cs != 0 && cs != OCI_AL32UTF8 && cs != OCI_UTF8) return OCI_ERROR;
    *envp = NewEnv();
    return *envp ? OCI_SUCCESS : OCI_ERROR;
}

sword OCIHandleAlloc(const dvoid* parenth, dvoid** hndlpp, ub4 type, size_t, dvoid**) {
    OCIEnv* env = As<OCIEnv>(parenth, OCI_HTYPE_ENV);
    // The parent must be an environment, which then owns the new handle.
    if (!env || !hndlpp) return OCI_INVALID_HANDLE;
    OCIHandleHead* h = nullptr;
    switch (type) {
    case OCI_HTYPE_ERROR:
        h = new (std::nothrow) OCIError(env);
        break;
    case OCI_HTYPE_SERVER:
        h = new (std::nothrow) OCIServer(env);
        break;
    case OCI_HTYPE_SVCCTX:
        h = new (std::nothrow) OCISvcCtx(env);
        break;
    case OCI_HTYPE_STMT:
        h = new (std::nothrow) OCIStmt(env);
        break;
    // Binds, defines and params cannot be made here; they come from OCIBindByName, OCIDefineByPos
    // and OCIParamGet.
    default:
        return OCI_INVALID_HANDLE;
    }
    if (!h) return OCI_ERROR;
    env->children.push_back(h);
    *hndlpp = h;
    return OCI_SUCCESS;
}

sword OCIHandleFree(dvoid* hndlp, ub4 type) {
    auto* h = static_cast<OCIHandleHead*>(hndlp);
    if (!h || h->magic != kMagic || h->type != type) return OCI_INVALID_HANDLE;
    // Their statement holds them in unique_ptr, so deleting one here would free it twice.
    if (type == OCI_HTYPE_BIND || type == OCI_HTYPE_DEFINE || type == OCI_DTYPE_PARAM)
        return OCI_INVALID_HANDLE; // they go with their statement
    // Does nothing for an environment, whose delete then takes all its listed children along.
    Unlink(h);
    delete h;
    return OCI_SUCCESS;
}

sword OCIServerAttach(OCIServer* srvhp, OCIError* errhp, const OraText* dblink, sb4 dblink_len,
                      ub4) {
    OCIServer* srv = As<OCIServer>(srvhp, OCI_HTYPE_SERVER);
    OCIError* err = As<OCIError>(errhp, OCI_HTYPE_ERROR);
    if (!srv || !err) return OCI_INVALID_HANDLE;
    // Nothing is connected at this point; the name just waits for OCILogon. A negative length
    // counts as zero.
    srv->dblink = std::string(TextOf(dblink, (size_t)std::max<sb4>(dblink_len, 0)));
    srv->attached = true;
    err->Clear();
    return OCI_SUCCESS;
}

sword OCIServerDetach(OCIServer* srvhp, OCIError* errhp, ub4) {
    OCIServer* srv = As<OCIServer>(srvhp, OCI_HTYPE_SERVER);
    if (!srv || !As<OCIError>(errhp, OCI_HTYPE_ERROR)) return OCI_INVALID_HANDLE;
    srv->attached = false;
    return OCI_SUCCESS;
}

sword OCIAttrSet(dvoid* trgthndlp, ub4 trghndltyp, dvoid* attributep, ub4, ub4 attrtype,
                 OCIError* errhp) {
    OCIError* err = As<OCIError>(errhp, OCI_HTYPE_ERROR);
    if (!err) return OCI_INVALID_HANDLE;
    // The one attribute that can be set is the server of a service context, and it must be set
    // before OCILogon to supply the database name.
    if (trghndltyp == OCI_HTYPE_SVCCTX && attrtype == OCI_ATTR_SERVER) {
        OCISvcCtx* svc = As<OCISvcCtx>(trgthndlp, OCI_HTYPE_SVCCTX);
        OCIServer* srv = As<OCIServer>(attributep, OCI_HTYPE_SERVER);
        if (!svc || !srv) return OCI_INVALID_HANDLE;
        svc->server = srv;
        return OCI_SUCCESS;
    }
    return Fail(err, 24315);
}

sword OCIAttrGet(const dvoid* trgthndlp, ub4 trghndltyp, dvoid* attributep, ub4* sizep,
                 ub4 attrtype, OCIError* errhp) {
    OCIError* err = As<OCIError>(errhp, OCI_HTYPE_ERROR);
    if (!err || !attributep) return OCI_INVALID_HANDLE;
    if (trghndltyp == OCI_HTYPE_STMT) {
        OCIStmt* s = As<OCIStmt>(trgthndlp, OCI_HTYPE_STMT);
        if (!s) return OCI_INVALID_HANDLE;
        switch (attrtype) {
        case OCI_ATTR_ROW_COUNT: {
            // Rows fetched of a query; rows touched by a change.
            ub4 n = s->rowCount;
            // For a change the count is asked of the engine's statement; for a query it is the
            // total kept by OCIStmtFetch and PieceStep.
            if (s->st && !s->st->IsQuery()) n = (ub4)s->st->RowCount();
            return PutAttr(attributep, n);
        }
        case OCI_ATTR_STMT_TYPE:
            return PutAttr(attributep, (ub2)s->translation.stmtType);
        case OCI_ATTR_PARAM_COUNT:
            // The columns are reported only after an execute, which may be one with
            // OCI_DESCRIBE_ONLY. Until then the count is 0.
            return PutAttr(attributep, s->st && s->executed ? (ub4)s->st->ColumnCount() : (ub4)0);
        default:
            return Fail(err, 24315);
        }
    }
    if (trghndltyp == OCI_DTYPE_PARAM) {
        OCIParam* p = As<OCIParam>(trgthndlp, OCI_DTYPE_PARAM);
        if (!p) return OCI_INVALID_HANDLE;
        switch (attrtype) {
        case OCI_ATTR_DATA_TYPE:
            return PutAttr(attributep, (ub2)p->column.type);
        case OCI_ATTR_DATA_SIZE:
            // The attribute is two bytes wide, so a larger size is reported as 65535 rather than
            // wrapping round.
            return PutAttr(attributep, (ub2)std::min(p->column.size, 65535));
        case OCI_ATTR_NAME: {
            const OraText* name = reinterpret_cast<const OraText*>(p->column.name.c_str());
            // The caller gets a pointer into the param's own string, not a copy. It ends with the
            // param, which the next prepare or execute of the statement frees.
            std::memcpy(attributep, &name, sizeof name);
            if (sizep) *sizep = (ub4)p->column.name.size();
            return OCI_SUCCESS;
        }
        case OCI_ATTR_PRECISION:
            return PutAttr(attributep, (sb2)p->column.precision);
        case OCI_ATTR_SCALE:
            return PutAttr(attributep, (sb1)p->column.scale);
        case OCI_ATTR_IS_NULL:
            return PutAttr(attributep, (ub1)(p->column.nullable ? 1 : 0));
        default:
            return Fail(err, 24315);
        }
    }
    if (trghndltyp == OCI_HTYPE_SVCCTX && attrtype == OCI_ATTR_SERVER) {
        OCISvcCtx* svc = As<OCISvcCtx>(trgthndlp, OCI_HTYPE_SVCCTX);
        if (!svc) return OCI_INVALID_HANDLE;
        std::memcpy(attributep, &svc->server, sizeof svc->server);
        return OCI_SUCCESS;
    }
    return Fail(err, 24315);
}

sword OCILogon(OCIEnv* envhp, OCIError* errhp, OCISvcCtx** svchp, const OraText* username,
               ub4 uname_len, const OraText* password, ub4 passwd_len, const OraText* dbname,
               ub4 dbname_len) {
    OCIEnv* env = As<OCIEnv>(envhp, OCI_HTYPE_ENV);
    OCIError* err = As<OCIError>(errhp, OCI_HTYPE_ERROR);
    if (!env || !err || !svchp) return OCI_INVALID_HANDLE;
    OCISvcCtx* svc = *svchp ? As<OCISvcCtx>(*svchp, OCI_HTYPE_SVCCTX) : nullptr;
    // A service context passed in must be a real one. The caller has to set the pointer to null to
    // have one made, since an uninitialised pointer would be taken for a handle.
    if (*svchp && !svc) return OCI_INVALID_HANDLE;
    err->Clear();
    std::string db(TextOf(dbname, dbname_len));
    // The name given in the call wins; the attached server's name fills in only when it is empty.
    if (db.empty() && svc && svc->server && svc->server->attached) db = svc->server->dblink;
    sq::OraError e;
    std::unique_ptr<sq::Session> session =
        sq::Session::Logon(db, TextOf(username, uname_len), TextOf(password, passwd_len), e);
    // Leaves before the context is touched, so a failed logon creates no handle and keeps whatever
    // session the context had.
    if (!session) return Fail(err, e);
    if (!svc) {
        svc = new (std::nothrow) OCISvcCtx(env);
        if (!svc) return Fail(err, 4030, "service context");
        svc->madeByLogon = true;
        env->children.push_back(svc);
        *svchp = svc;
    }
    // Replaces a session the context already held.
    svc->session = std::move(session);
    return OCI_SUCCESS;
}

sword OCILogoff(OCISvcCtx* svchp, OCIError* errhp) {
    OCISvcCtx* svc = As<OCISvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    OCIError* err = As<OCIError>(errhp, OCI_HTYPE_ERROR);
    if (!svc || !err) return OCI_INVALID_HANDLE;
    err->Clear();
    if (!svc->session) return Fail(err, 3114);
    sq::OraError e;
    // The line has to be checked first, as there is no session left to ask after the reset.
    const int broken = svc->session->Check(e);
    // The session ends whatever the line says; open work is rolled back.
    svc->session.reset();
    // The context is deleted even when 3114 is returned below, so the caller must drop its pointer
    // after either result.
    if (svc->madeByLogon) {
        Unlink(svc);
        delete svc;
    }
    return broken ? Fail(err, 3114) : OCI_SUCCESS;
}

sword OCITransCommit(OCISvcCtx* svchp, OCIError* errhp, ub4) {
    return EndTransaction(svchp, errhp, true);
}

sword OCITransRollback(OCISvcCtx* svchp, OCIError* errhp, ub4) {
    return EndTransaction(svchp, errhp, false);
}

sword OCIErrorGet(dvoid* hndlp, ub4 recordno, OraText*, sb4* errcodep, OraText* bufp, ub4 bufsiz,
                  ub4 type) {
    // Handles other than the error handle carry no record; type 0 matches none of them, so As
    // returns null.
    OCIError* err = As<OCIError>(hndlp, type == OCI_HTYPE_ERROR ? (ub4)OCI_HTYPE_ERROR : 0u);
    if (!err) return OCI_INVALID_HANDLE;
    // There is one record at most, and it is numbered 1. Reading it does not clear it, so it can
    // be read again.
    if (recordno != 1 || err->code == 0) return OCI_NO_DATA;
    if (errcodep) *errcodep = err->code;
    if (bufp && bufsiz > 0) {
        const std::string text = err->text + "\n";
        // One byte is kept for the terminator, and a message that is too long is cut at a whole
        // character.
        const size_t n = Cut(text, bufsiz - 1);
        std::memcpy(bufp, text.data(), n);
        bufp[n] = 0;
    }
    return OCI_SUCCESS;
}

sword OCIStmtPrepare(OCIStmt* stmtp, OCIError* errhp, const OraText* stmt, ub4 stmt_len, ub4,
                     ub4) {
    OCIStmt* s = As<OCIStmt>(stmtp, OCI_HTYPE_STMT);
    OCIError* err = As<OCIError>(errhp, OCI_HTYPE_ERROR);
    if (!s || !err) return OCI_INVALID_HANDLE;
    err->Clear();
    if (!stmt) return Fail(err, 900);
    // The client's part: the text and its placeholders. The server sees it at the
    // first execute.
    s->text.assign(reinterpret_cast<const char*>(stmt), stmt_len);
    // An error found by the translation does not fail the prepare. It stays in the translation,
    // which OCIStmtExecute passes on to the engine's statement.
    s->translation = sq::Translate(s->text);
    // OCIStmtGetBindInfo hands out pointers into these strings, so they stay unchanged until the
    // next prepare.
    s->bindNames = s->translation.binds;
    s->st.reset();
    s->session.reset();
    // Frees the handles of the former text. Bind, define and param pointers the caller still has
    // are invalid from here on and must be obtained again.
    s->binds.clear();
    s->defines.clear();
    s->params.clear();
    s->rowCount = 0;
    s->executed = s->ended = false;
    s->piece = -1;
    s->prepared = true;
    return OCI_SUCCESS;
}

sword OCIStmtGetBindInfo(OCIStmt* stmtp, OCIError* errhp, ub4 size, ub4 startloc, sb4* found,
                         OraText* bvnp[], ub1 bvnl[], OraText* invp[], ub1 inpl[], ub1 dupl[],
                         OCIBind** hndl) {
    OCIStmt* s = As<OCIStmt>(stmtp, OCI_HTYPE_STMT);
    OCIError* err = As<OCIError>(errhp, OCI_HTYPE_ERROR);
    if (!s || !err) return OCI_INVALID_HANDLE;
    err->Clear();
    if (!s->prepared) return Fail(err, 24337);
    const size_t total = s->bindNames.size();
    // More names than the caller has room for: their number, negated.
    const sb4 count = (sb4)std::min<size_t>(total, 0x7fffffff);
    // With 5 names and room for 2, found becomes -5 and the call still succeeds; the caller asks
    // again with more room or a later start.
    if (found) *found = total > size ? -count : count;
    if (total == 0) return OCI_NO_DATA;
    // The start counts from 1, and 0 is taken as 1. A start of 3 with a size of 2 gives the third
    // and fourth names.
    const size_t from = startloc > 0 ? startloc - 1 : 0;
    for (size_t k = 0; k < size && from + k < total; ++k) {
        const std::string& name = s->bindNames[from + k];
        if (bvnp) bvnp[k] = reinterpret_cast<OraText*>(const_cast<char*>(name.c_str()));
        // The length array holds single bytes, so a longer name is reported as 255; its text is
        // still complete and terminated.
        if (bvnl) bvnl[k] = (ub1)std::min<size_t>(name.size(), 255);
        if (invp) invp[k] = nullptr;
        if (inpl) inpl[k] = 0;
        if (dupl) dupl[k] = 0;
        if (hndl) {
            // Stays null for a placeholder that has not been bound yet.
            hndl[k] = nullptr;
            for (auto& b : s->binds)
                if (b->name == name) hndl[k] = b.get();
        }
    }
    return OCI_SUCCESS;
}

sword OCIBindByName(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, const OraText* placeholder,
                    sb4 placeh_len, dvoid* valuep, sb4 value_sz, ub2 dty, dvoid* indp, ub2* alenp,
                    ub2*, ub4 maxarr_len, ub4*, ub4) {
    OCIStmt* s = As<OCIStmt>(stmtp, OCI_HTYPE_STMT);
    OCIError* err = As<OCIError>(errhp, OCI_HTYPE_ERROR);
    if (!s || !err || !bindpp) return OCI_INVALID_HANDLE;
    err->Clear();
    if (!s->prepared) return Fail(err, 24337);
    // Only single values can be bound, so an array bind is refused here.
    if (maxarr_len > 1) return Fail(err, 3115);
    std::string_view name =
        placeh_len < 0 ? TextOf(placeholder, placeholder ? std::strlen((const char*)placeholder) : 0)
                       : TextOf(placeholder, (size_t)placeh_len);
    // The colon is optional, so ":id" and "id" both become ID, the form in which names are stored.
    if (!name.empty() && name[0] == ':') name.remove_prefix(1);
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    if (std::find(s->bindNames.begin(), s->bindNames.end(), upper) == s->bindNames.end())
        return Fail(err, 1036);
    OCIBind* b = nullptr;
    for (auto& have : s->binds)
        if (have->name == upper) b = have.get();
    // Binding a name again updates the existing handle, so a pointer from the first call stays
    // valid and there is one bind for each name.
    if (!b) {
        s->binds.push_back(std::make_unique<OCIBind>(s->env));
        b = s->binds.back().get();
        b->name = upper;
    }
    b->valuep = valuep;
    b->size = value_sz;
    // The type is not checked here; ValueOf refuses an unsupported one with 3115 when the
    // statement is executed.
    b->dty = dty;
    b->indp = static_cast<sb2*>(indp);
    b->alenp = alenp;
    *bindpp = b;
    return OCI_SUCCESS;
}

sword OCIStmtExecute(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters, ub4,
                     const dvoid*, dvoid*, ub4 mode) {
    OCISvcCtx* svc = As<OCISvcCtx>(svchp, OCI_HTYPE_SVCCTX);
    OCIStmt* s = As<OCIStmt>(stmtp, OCI_HTYPE_STMT);
    OCIError* err = As<OCIError>(errhp, OCI_HTYPE_ERROR);
    if (!svc || !s || !err) return OCI_INVALID_HANDLE;
    err->Clear();
    if (!s->prepared) return Fail(err, 24337);
    if (!svc->session) return Fail(err, 3114);
    const bool query = s->translation.error == 0 && s->translation.kind == sq::Kind::Query;
    const bool describe = (mode & OCI_DESCRIBE_ONLY) != 0;
    // A query may run with 0 iterations, leaving the rows to OCIStmtFetch. Other statements need
    // one, unless they are only described.
    if (iters == 0 && !query && !describe) return Fail(err, 24333);
    if (iters > 1 && !query) return Fail(err, 3115);

    // A statement runs on the session it was first run on while that lasts.
    std::shared_ptr<sq::Session> session = s->session.lock();
    if (!s->st || session != svc->session) {
        s->st = std::make_unique<sq::Statement>(svc->session.get());
        // Hands over the translation made at prepare, so the text is not translated again for each
        // new session.
        s->st->SetTranslation(s->translation);
        s->session = svc->session;
    }
    // The former result is dropped before anything can fail, so after a failed execute
    // OCIStmtFetch answers 24338 instead of going on with old rows. Clearing params also frees the
    // param handles given out before.
    s->executed = s->ended = false;
    s->rowCount = 0;
    s->piece = -1;
    s->params.clear();

    sq::OraError e;
    // The values are read from the caller's buffers anew on every execute, so a loop can change
    // the buffers and simply execute again.
    for (auto& b : s->binds) {
        sq::Value v;
        if (const int bad = ValueOf(*b, v)) return Fail(err, bad);
        if (s->st->Bind(b->name, v, e)) return Fail(err, e);
    }
    if (s->st->Execute(describe, e)) return Fail(err, e);
    s->executed = true;
    // The commit is attempted only when the flag asks for it and the statement itself has
    // succeeded.
    if ((mode & OCI_COMMIT_ON_SUCCESS) && svc->session->Commit(e)) return Fail(err, e);
    if (!s->st->IsQuery()) s->rowCount = (ub4)s->st->RowCount();
    return OCI_SUCCESS;
}

sword OCIParamGet(const dvoid* hndlp, ub4 htype, OCIError* errhp, dvoid** parmdpp, ub4 pos) {
    OCIStmt* s = As<OCIStmt>(hndlp, htype == OCI_HTYPE_STMT ? (ub4)OCI_HTYPE_STMT : 0u);
    OCIError* err = As<OCIError>(errhp, OCI_HTYPE_ERROR);
    if (!s || !err || !parmdpp) return OCI_INVALID_HANDLE;
    if (!s->executed || !s->st) return Fail(err, 24338);
    if (pos < 1 || (int)pos > s->st->ColumnCount()) return Fail(err, 24334);
    if (s->params.size() < pos) s->params.resize(pos);
    auto& p = s->params[pos - 1];
    // A param is made when its position is first asked for and then reused, so asking twice gives
    // the same handle with a refreshed description.
    if (!p) p = std::make_unique<OCIParam>(s->env);
    p->column = s->st->Column((int)pos - 1);
    *parmdpp = p.get();
    return OCI_SUCCESS;
}

sword OCIDefineByPos(OCIStmt* stmtp, OCIDefine** defnpp, OCIError* errhp, ub4 position,
                     dvoid* valuep, sb4 value_sz, ub2 dty, dvoid* indp, ub2* rlenp, ub2* rcodep,
                     ub4 mode) {
    OCIStmt* s = As<OCIStmt>(stmtp, OCI_HTYPE_STMT);
    OCIError* err = As<OCIError>(errhp, OCI_HTYPE_ERROR);
    if (!s || !err || !defnpp) return OCI_INVALID_HANDLE;
    err->Clear();
    if (!s->prepared) return Fail(err, 24337);
    // The limit also bounds the vector, which is grown to the highest position used.
    if (position < 1 || position > 1000) return Fail(err, 1007);
    switch (dty) {
    case SQLT_STR:
    case SQLT_CHR:
    case SQLT_AFC:
    case SQLT_LNG:
    case SQLT_BIN:
    case SQLT_LBI:
    case SQLT_ODT:
        break;
    case SQLT_INT:
        // Put relies on this check: it picks the store by size and takes any size it has no case
        // for as 8 bytes.
        if (value_sz != 1 && value_sz != 2 && value_sz != 4 && value_sz != 8) return Fail(err, 3115);
        break;
    case SQLT_FLT:
        if (value_sz != 4 && value_sz != 8) return Fail(err, 3115);
        break;
    default:
        return Fail(err, 3115);
    }
    // Put copies a whole OCIDate, so a smaller buffer has to be refused here.
    if (dty == SQLT_ODT && value_sz < (sb4)sizeof(OCIDate)) return Fail(err, 3115);
    if (s->defines.size() < position) s->defines.resize(position);
    auto& d = s->defines[position - 1];
    // Defining a position again changes the existing handle, so pointers given out earlier remain
    // valid.
    if (!d) d = std::make_unique<OCIDefine>(s->env);
    d->position = position;
    d->valuep = static_cast<char*>(valuep);
    d->size = value_sz;
    d->dty = dty;
    d->indp = static_cast<sb2*>(indp);
    d->rlenp = rlenp;
    d->rcodep = rcodep;
    d->dynamic = (mode & OCI_DYNAMIC_FETCH) != 0;
    if (d->dynamic && !IsTextType(dty) && dty != SQLT_BIN && dty != SQLT_LBI) return Fail(err, 3115);
    *defnpp = d.get();
    return OCI_SUCCESS;
}

sword OCIStmtFetch(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2, ub4) {
    OCIStmt* s = As<OCIStmt>(stmtp, OCI_HTYPE_STMT);
    OCIError* err = As<OCIError>(errhp, OCI_HTYPE_ERROR);
    if (!s || !err) return OCI_INVALID_HANDLE;
    err->Clear();
    if (!s->executed || !s->st) return Fail(err, 24338);
    if (!s->st->IsQuery()) return Fail(err, 1002);
    std::shared_ptr<sq::Session> session = s->session.lock();
    if (!session) return Fail(err, 3114);
    // A row in the middle of its pieces must be finished first. This stands before the tests of
    // ended and nrows because the row may be the last one, with ended already set.
    if (s->piece >= 0) return PieceStep(s, err);
    if (s->ended) return OCI_NO_DATA;
    if (nrows == 0) return OCI_SUCCESS;
    const int dynamic = FirstDynamic(*s, -1);
    if (dynamic >= 0 && nrows > 1) return Fail(err, 1002);

    Sink sink;
    sink.stmt = s;
    sink.decimal = session->DecimalChar();
    int got = 0;
    sq::OraError e;
    // The limit of 1048576 rows keeps the count within int. When it applies, fewer rows than asked
    // for come back, and the row count attribute tells how many.
    const int rc = s->st->Fetch((int)std::min<ub4>(nrows, 1 << 20), sink, got, e);
    // Two results are not failures: 0, and 100 for the end of the rows.
    if (rc != 0 && rc != 100) return Fail(err, e);
    if (sink.error) return Fail(err, sink.error);
    // Remembered because the call may still have rows to deliver, in particular a last row in
    // pieces. The next fetch of a new row then returns OCI_NO_DATA without asking the engine.
    if (rc == 100) s->ended = true;
    if (dynamic >= 0 && got == 1) {
        // The row's long values come piece by piece.
        s->piece = dynamic;
        s->pieceOffset = 0;
        s->pieceFirst = true;
        s->pieceTruncated = sink.truncated;
        // The caller now asks OCIStmtGetPieceInfo which define is due, gives it a buffer with
        // OCIStmtSetPieceInfo and fetches again, repeating this as long as OCI_NEED_DATA comes
        // back.
        return OCI_NEED_DATA;
    }
    // Done before the end is reported, because rows can arrive together with it. If 7 rows come
    // when 10 were asked for, the result may be OCI_NO_DATA, and the caller must take the 7 from
    // the row count.
    s->rowCount += (ub4)got;
    if (rc == 100) return OCI_NO_DATA;
    if (sink.truncated) {
        err->Set(1406);
        return OCI_SUCCESS_WITH_INFO;
    }
    return OCI_SUCCESS;
}

sword OCIStmtGetPieceInfo(OCIStmt* stmtp, OCIError* errhp, dvoid** hndlpp, ub4* typep,
                          ub1* in_outp, ub4* iterp, ub4* idxp, ub1* piecep) {
    OCIStmt* s = As<OCIStmt>(stmtp, OCI_HTYPE_STMT);
    OCIError* err = As<OCIError>(errhp, OCI_HTYPE_ERROR);
    if (!s || !err) return OCI_INVALID_HANDLE;
    if (s->piece < 0) return Fail(err, 1002);
    // This is the handle to pass to OCIStmtSetPieceInfo, which takes a define and not a statement.
    if (hndlpp) *hndlpp = s->defines[(size_t)s->piece].get();
    if (typep) *typep = OCI_HTYPE_DEFINE;
    if (in_outp) *in_outp = OCI_PARAM_OUT;
    // Row and index are both 0, since a piecewise fetch handles a single row at a time.
    if (iterp) *iterp = 0;
    if (idxp) *idxp = 0;
    if (piecep) *piecep = s->pieceFirst ? OCI_FIRST_PIECE : OCI_NEXT_PIECE;
    return OCI_SUCCESS;
}

sword OCIStmtSetPieceInfo(dvoid* hndlp, ub4 type, OCIError* errhp, const dvoid* bufp, ub4* alenp,
                          ub1, const dvoid* indp, ub2* rcodep) {
    OCIError* err = As<OCIError>(errhp, OCI_HTYPE_ERROR);
    OCIDefine* d = type == OCI_HTYPE_DEFINE ? As<OCIDefine>(hndlp, OCI_HTYPE_DEFINE) : nullptr;
    if (!err || !d) return OCI_INVALID_HANDLE;
    if (!bufp || !alenp) return Fail(err, 1002);
    d->pieceBuf = bufp;
    // The length works both ways: the next OCIStmtFetch reads the buffer's capacity from it and
    // writes back the bytes delivered. This pointer and the others are only stored here, so they
    // must stay valid until that call.
    d->pieceLen = alenp;
    d->pieceInd = static_cast<sb2*>(const_cast<dvoid*>(indp));
    d->pieceCode = rcodep;
    return OCI_SUCCESS;
}

} // extern "C"
