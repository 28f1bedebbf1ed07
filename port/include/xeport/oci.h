// The call interface of Oracle databases, as far as the Oracle adapter calls it,
// over the Oracle-shaped engine (xeport/sqlora.h): handles, logon, transactions,
// statements bound by name, column descriptions, defines fetched in arrays or in
// pieces, and errors with their ORA numbers and texts. Texts cross the interface
// as UTF-8 (the client character set AL32UTF8).
#pragma once

#include <cstddef>
#include <cstdint>

#define XE_PORT_OCI_API __attribute__((visibility("default")))

typedef int32_t sword;
typedef int8_t sb1;
typedef uint8_t ub1;
typedef int16_t sb2;
typedef uint16_t ub2;
typedef int32_t sb4;
typedef uint32_t ub4;
typedef unsigned char OraText;
typedef void dvoid;

// Handles: opaque.
struct OCIEnv;
struct OCIError;
struct OCIServer;
struct OCISvcCtx;
struct OCIStmt;
struct OCIBind;
struct OCIDefine;
struct OCIParam;

// Results.
enum : sword {
    OCI_SUCCESS = 0,
    OCI_SUCCESS_WITH_INFO = 1,
    OCI_NEED_DATA = 99,
    OCI_NO_DATA = 100,
    OCI_ERROR = -1,
    OCI_INVALID_HANDLE = -2,
    OCI_STILL_EXECUTING = -3123,
    OCI_CONTINUE = -24200,
};

// Modes.
enum : ub4 {
    OCI_DEFAULT = 0x00,
    OCI_THREADED = 0x01,
    OCI_OBJECT = 0x02,
    OCI_DYNAMIC_FETCH = 0x02, // of OCIDefineByPos
    OCI_DESCRIBE_ONLY = 0x10, // of OCIStmtExecute
    OCI_COMMIT_ON_SUCCESS = 0x20,
};
enum : ub4 { OCI_NTV_SYNTAX = 1 };
enum : ub2 { OCI_FETCH_NEXT = 0x02 };

// Handle and descriptor types.
enum : ub4 {
    OCI_HTYPE_ENV = 1,
    OCI_HTYPE_ERROR = 2,
    OCI_HTYPE_SVCCTX = 3,
    OCI_HTYPE_STMT = 4,
    OCI_HTYPE_BIND = 5,
    OCI_HTYPE_DEFINE = 6,
    OCI_HTYPE_SERVER = 8,
    OCI_DTYPE_PARAM = 53,
};

// Attributes.
enum : ub4 {
    OCI_ATTR_DATA_SIZE = 1,
    OCI_ATTR_DATA_TYPE = 2,
    OCI_ATTR_NAME = 4,
    OCI_ATTR_PRECISION = 5,
    OCI_ATTR_SCALE = 6,
    OCI_ATTR_SERVER = 6, // of a service context
    OCI_ATTR_IS_NULL = 7,
    OCI_ATTR_ROW_COUNT = 9,
    OCI_ATTR_PARAM_COUNT = 18,
    OCI_ATTR_STMT_TYPE = 24,
};

// Statement types (OCI_ATTR_STMT_TYPE).
enum : ub2 {
    OCI_STMT_SELECT = 1,
    OCI_STMT_UPDATE = 2,
    OCI_STMT_DELETE = 3,
    OCI_STMT_INSERT = 4,
    OCI_STMT_CREATE = 5,
    OCI_STMT_DROP = 6,
    OCI_STMT_ALTER = 7,
    OCI_STMT_BEGIN = 8,
    OCI_STMT_DECLARE = 9,
};

// External data types.
enum : ub2 {
    SQLT_CHR = 1,   // text with a length, no terminator
    SQLT_NUM = 2,
    SQLT_INT = 3,   // signed integer of 1, 2, 4 or 8 bytes
    SQLT_FLT = 4,   // float or double
    SQLT_STR = 5,   // zero-terminated text
    SQLT_LNG = 8,   // long text
    SQLT_DAT = 12,
    SQLT_BIN = 23,  // bytes
    SQLT_LBI = 24,  // long bytes
    SQLT_UIN = 68,  // unsigned integer
    SQLT_AFC = 96,  // fixed text
    SQLT_CLOB = 112,
    SQLT_BLOB = 113,
    SQLT_ODT = 156, // OCIDate
};

// Pieces of a piecewise fetch.
enum : ub1 { OCI_ONE_PIECE = 0, OCI_FIRST_PIECE = 1, OCI_NEXT_PIECE = 2, OCI_LAST_PIECE = 3 };
enum : ub1 { OCI_PARAM_IN = 0x01, OCI_PARAM_OUT = 0x02 };

// The client character sets OCIEnvNlsCreate takes.
enum : ub2 { OCI_AL32UTF8 = 873, OCI_UTF8 = 871 };

// A date as SQLT_ODT carries it.
struct OCITime {
    ub1 OCITimeHH;
    ub1 OCITimeMI;
    ub1 OCITimeSS;
};
struct OCIDate {
    sb2 OCIDateYYYY;
    ub1 OCIDateMM;
    ub1 OCIDateDD;
    OCITime OCIDateTime;
};
static_assert(sizeof(OCIDate) == 8, "an OCIDate is eight bytes");

extern "C" {

// Once per process, before any environment.
XE_PORT_OCI_API sword OCIInitialize(ub4 mode, dvoid* ctxp,
                                    dvoid* (*malocfp)(dvoid* ctxp, size_t size),
                                    dvoid* (*ralocfp)(dvoid* ctxp, dvoid* memptr, size_t newsize),
                                    void (*mfreefp)(dvoid* ctxp, dvoid* memptr));
XE_PORT_OCI_API sword OCIEnvInit(OCIEnv** envp, ub4 mode, size_t xtramem_sz, dvoid** usrmempp);
// An environment whose texts are in the character set given (0: the default,
// AL32UTF8); only the Unicode sets are taken.
XE_PORT_OCI_API sword OCIEnvNlsCreate(OCIEnv** envp, ub4 mode, dvoid* ctxp,
                                      dvoid* (*malocfp)(dvoid* ctxp, size_t size),
                                      dvoid* (*ralocfp)(dvoid* ctxp, dvoid* memptr, size_t newsize),
                                      void (*mfreefp)(dvoid* ctxp, dvoid* memptr),
                                      size_t xtramem_sz, dvoid** usrmempp, ub2 charset,
                                      ub2 ncharset);
XE_PORT_OCI_API sword OCIHandleAlloc(const dvoid* parenth, dvoid** hndlpp, ub4 type,
                                     size_t xtramem_sz, dvoid** usrmempp);
// Freeing an environment frees every handle made under it.
XE_PORT_OCI_API sword OCIHandleFree(dvoid* hndlp, ub4 type);
XE_PORT_OCI_API sword OCIServerAttach(OCIServer* srvhp, OCIError* errhp, const OraText* dblink,
                                      sb4 dblink_len, ub4 mode);
XE_PORT_OCI_API sword OCIServerDetach(OCIServer* srvhp, OCIError* errhp, ub4 mode);
XE_PORT_OCI_API sword OCIAttrSet(dvoid* trgthndlp, ub4 trghndltyp, dvoid* attributep, ub4 size,
                                 ub4 attrtype, OCIError* errhp);
XE_PORT_OCI_API sword OCIAttrGet(const dvoid* trgthndlp, ub4 trghndltyp, dvoid* attributep,
                                 ub4* sizep, ub4 attrtype, OCIError* errhp);
// Logs on. A service context handed in (*svchp set) is used, else one is made,
// which OCILogoff frees again. The database is a connect string, empty for the
// one the server handle attached to, else the default.
XE_PORT_OCI_API sword OCILogon(OCIEnv* envhp, OCIError* errhp, OCISvcCtx** svchp,
                               const OraText* username, ub4 uname_len, const OraText* password,
                               ub4 passwd_len, const OraText* dbname, ub4 dbname_len);
XE_PORT_OCI_API sword OCILogoff(OCISvcCtx* svchp, OCIError* errhp);
XE_PORT_OCI_API sword OCITransCommit(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
XE_PORT_OCI_API sword OCITransRollback(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
// The last error of a handle: its ORA number and its text (ending in a line feed),
// cut to the buffer. OCI_NO_DATA when the handle holds no error.
XE_PORT_OCI_API sword OCIErrorGet(dvoid* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep,
                                  OraText* bufp, ub4 bufsiz, ub4 type);
XE_PORT_OCI_API sword OCIStmtPrepare(OCIStmt* stmtp, OCIError* errhp, const OraText* stmt,
                                     ub4 stmt_len, ub4 language, ub4 mode);
// The placeholders of a prepared statement, each name once, in upper case without
// ":". found is their number, negated when it exceeds size (then size are given);
// OCI_NO_DATA when there is none.
XE_PORT_OCI_API sword OCIStmtGetBindInfo(OCIStmt* stmtp, OCIError* errhp, ub4 size, ub4 startloc,
                                         sb4* found, OraText* bvnp[], ub1 bvnl[],
                                         OraText* invp[], ub1 inpl[], ub1 dupl[],
                                         OCIBind** hndl);
// Binds a placeholder by name (with or without ":", any case). The value is read
// when the statement runs.
XE_PORT_OCI_API sword OCIBindByName(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp,
                                    const OraText* placeholder, sb4 placeh_len, dvoid* valuep,
                                    sb4 value_sz, ub2 dty, dvoid* indp, ub2* alenp, ub2* rcodep,
                                    ub4 maxarr_len, ub4* curelep, ub4 mode);
// Runs a statement: a query with iters 0 is positioned before its first row; other
// statements run once (iters 1).
XE_PORT_OCI_API sword OCIStmtExecute(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp,
                                     ub4 iters, ub4 rowoff, const dvoid* snap_in,
                                     dvoid* snap_out, ub4 mode);
// The description of a result column (pos from 1), valid while the statement is.
XE_PORT_OCI_API sword OCIParamGet(const dvoid* hndlp, ub4 htype, OCIError* errhp,
                                  dvoid** parmdpp, ub4 pos);
XE_PORT_OCI_API sword OCIDefineByPos(OCIStmt* stmtp, OCIDefine** defnpp, OCIError* errhp,
                                     ub4 position, dvoid* valuep, sb4 value_sz, ub2 dty,
                                     dvoid* indp, ub2* rlenp, ub2* rcodep, ub4 mode);
// Fetches up to nrows rows into the defines (array position k at valuep + k *
// value_sz). OCI_NO_DATA once the result ends (OCI_ATTR_ROW_COUNT counts the rows
// fetched, this call's too); OCI_SUCCESS_WITH_INFO when a value was cut; with
// dynamic defines (one row at a time) OCI_NEED_DATA for every piece.
XE_PORT_OCI_API sword OCIStmtFetch(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2 orientation,
                                   ub4 mode);
// The piece a fetch that answered OCI_NEED_DATA wants, and where it goes.
XE_PORT_OCI_API sword OCIStmtGetPieceInfo(OCIStmt* stmtp, OCIError* errhp, dvoid** hndlpp,
                                          ub4* typep, ub1* in_outp, ub4* iterp, ub4* idxp,
                                          ub1* piecep);
XE_PORT_OCI_API sword OCIStmtSetPieceInfo(dvoid* hndlp, ub4 type, OCIError* errhp,
                                          const dvoid* bufp, ub4* alenp, ub1 piece,
                                          const dvoid* indp, ub2* rcodep);

} // extern "C"
