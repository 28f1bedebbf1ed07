// The ODBC driver manager's declarations (unixODBC) beside the layer's Windows
// types: the layer already has the basic types, so the driver manager's own copies
// stay out and only those it adds are declared. SQLWCHAR is the layer's 16-bit
// WCHAR, which is what the UTF-16 entry points take.
#pragma once

#include <xeport/wintypes.h>

#define ALREADY_HAVE_WINDOWS_TYPE
#ifndef SQL_API
#define SQL_API
#endif
#ifndef FAR
#define FAR
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
typedef unsigned char UCHAR;
typedef signed char SCHAR;
typedef SCHAR SQLSCHAR;
typedef int SDWORD;
typedef unsigned int UDWORD;
typedef short SWORD;
typedef unsigned short UWORD;
typedef long SLONG;
typedef short SSHORT;
typedef double SDOUBLE;
typedef double LDOUBLE;
typedef float SFLOAT;
typedef void* PTR;
typedef short RETCODE;
typedef void* SQLHWND;

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

static_assert(sizeof(SQLWCHAR) == 2, "the UTF-16 entry points take 16-bit characters");

inline bool XeOdbcOk(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}
