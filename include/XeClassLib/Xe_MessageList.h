// Results and coded messages: Xe_Message, Xe_MessageList, Xe_Result; their text
// forms and log lines (Xe_MsgView, Xe_LogMsg, Xe_LogMsgList).
//
// Result codes are signed 32-bit values: class digit (8 error, 1 warning or
// question, 2 information, 3 control), three digits of module group, four of
// number. 0 is success, -1 plain failure; a code is an error exactly when it is
// negative. A result holds its own current code and, once the first message is
// added, one reference on a pooled message list that every copy of the result
// shares: copying a result costs one interlocked increment.
//
// Message arguments are wide texts (WCHAR). The variadic members take WCHAR
// pointers ended by a null pointer:
//   res.AddMsg(XE_ERR_SOMETHING, __FILE__, __LINE__, name.c_str(), nullptr);
//
// The log and display members (Save, Load, Write, GetMsgWithFormat, the
// three-argument GetMessageStr, Xe_MsgView, Xe_LogMsgList) are built in the log
// sources of the library (classlib/values/Xe_ResultLog.cpp and friends).
#pragma once

#include <cstdarg>
#include <cstdint>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_MsgCodes.h"
#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_Message;
class Xe_MessageList;
class Xe_Result;

// ---------------------------------------------------------------- result codes

// The codes are the catalogue's (XE_MSG_<NAME>): the start mark written by
// Xe_Result::MarkStart is XE_MSG_START_MARK, and XE_MSG_QUESTION_YESNO, a yes/no question
// to the user, is the one code outside the class scheme.

// Parts of a code.
constexpr int XeMsgClass(int code) {
    return (int)(((unsigned)code >> 28) & 0xF);
}
constexpr int XeMsgGroup(int code) {
    return (int)(((unsigned)code >> 16) & 0xFFF);
}
constexpr int XeMsgNumber(int code) {
    return (int)((unsigned)code & 0xFFFF);
}
constexpr bool XeIsErrorCode(int code) {
    return code < 0;
}

// Message classes.
enum : int {
    XE_MSGCLASS_ERROR = 8,
    XE_MSGCLASS_WARNING = 1, // also a question to the user
    XE_MSGCLASS_INFO = 2,
    XE_MSGCLASS_CONTROL = 3,
};

// The module groups the catalogue defines.
enum : int {
    XE_MSGGROUP_GENERAL = 0x100,   // memory, not implemented, log and config files, ports
    XE_MSGGROUP_FILE = 0x103,      // files
    XE_MSGGROUP_IPC = 0x104,       // shared memory, sockets, signals, pipes
    XE_MSGGROUP_FRAME = 0x124,     // dynamic libraries, frame objects, services, workers
    XE_MSGGROUP_EVENT = 0x125,     // event notification, generic texts
    XE_MSGGROUP_LOGGER = 0x127,    // log writer
    XE_MSGGROUP_DATABASE = 0x1A5,  // database access
    XE_MSGGROUP_ENV = 0x1A9,       // environment files, external and security modules
    XE_MSGGROUP_INFO = 0x200,      // one information code with an empty text
    XE_MSGGROUP_STATUS = 0x2A3,    // server status queries
    XE_MSGGROUP_SCRIPT = 0x3AA,    // script runs, scrap and session commands, HTTP codes
    XE_MSGGROUP_SITE = 0x3AB,      // site automation: encryption, authentication, locks
    XE_MSGGROUP_RUNTIME = 0x3B0,   // the runtime: platform, forms, components, datasets
    XE_MSGGROUP_DBWORKER = 0x3B1,  // the database worker
    XE_MSGGROUP_BIZ = 0x424,       // business services, their datasets and adaptors
    XE_MSGGROUP_BIZWORKER = 0x425, // business workers and processes
    XE_MSGGROUP_MONITOR = 0x4A0,   // server monitor
    XE_MSGGROUP_LISTENER = 0x4A1,  // listener and its processes
    XE_MSGGROUP_ADAPTOR = 0x4A6,   // communication adaptor
    XE_MSGGROUP_GATEWAY = 0x4A7,   // gateway
    XE_MSGGROUP_SERVER = 0x4AE,    // generic server errors
};

// The library-wide server-mode switch (initially 0). Only in server mode do
// messages carry time, ids, source file and line, and only then do the log
// writers produce anything.
extern "C" XE_CLASS_API int IsServerMode();
// Stores the flag; gives the value stored.
extern "C" XE_CLASS_API int SetServerMode(int on);

// ---------------------------------------------------------------- messages

// Item handler of messages (pool "Xe_Message"). Compares, in server mode, source
// files (ordinal, without regard to case) and then lines; otherwise codes.
class XE_CLASS_API Xe_MessageHandler : public Xe_ItemHandler<Xe_Message> {
public:
    Xe_MessageHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

class XE_CLASS_API Xe_Message {
public:
    // Times, ids and code 0, empty source file, line -1, no arguments.
    Xe_Message();
    // Every field whatever the mode; the argument list is shared.
    Xe_Message(const Xe_Message& m);
    Xe_Message& operator=(const Xe_Message& m);
    ~Xe_Message();

    void Clear();
    // Server mode: time, milliseconds, ids, source file and line. Always: the code,
    // and m's arguments appended to this message's.
    void Set(const Xe_Message& m);
    // Server mode: time, milliseconds, ids, file (8-bit, converted with the locale
    // code page) and line. Always: the code, and the WCHAR pointers of args (ended
    // by a null pointer) appended as arguments.
    void Set(int64_t time, WORD milliseconds, int processId, int threadId, const char* file,
             int line, int code, va_list args);
    // As above with time, milliseconds and ids 0.
    void Set(const char* file, int line, int code, va_list args);

    int GetCode() const { return m_nCode; }
    int GetArgCount() const { return m_args.Count(); }
    // The argument at index, or null.
    const Xe_WString* GetArg(int index) const { return m_args.GetItem(index); }

    // In-place construction and destruction for pools; null is ignored.
    static void InitWithMemory(Xe_Message* p);
    static void FreeWithMemory(Xe_Message* p);

    static Xe_MessageHandler _XeMessageHandler;

    int64_t m_tTime;      // seconds since 1970-01-01 UTC (server mode; else 0)
    WORD m_wMillis;       // milliseconds of that second (server mode; else 0)
    int m_nProcessId;     // raising process (server mode; else 0)
    int m_nThreadId;      // raising thread (server mode; else 0)
    Xe_WString m_strFile; // raiser's source file (server mode; else empty)
    int m_nLine;          // raiser's source line (server mode; else -1)
    int m_nCode;          // the result code
    Xe_WStrList m_args;   // arguments for the "%s" places of the code's template
};

// Unsorted list of pooled messages. Copies share the messages.
class XE_CLASS_API Xe_MessageList : public Xe_ObjList {
public:
    Xe_MessageList();
    // Shares the other's items.
    Xe_MessageList(const Xe_MessageList& other);
    ~Xe_MessageList();

    // Appends a new message filled by Set(*m); gives its index (-1 for null).
    int Add(const Xe_Message* m);
    // Appends the other's messages, shared; null adds nothing.
    Xe_MessageList* Append(const Xe_MessageList* other);
    Xe_MessageList& operator=(const Xe_MessageList& other);

    // Null outside 0..Count()-1.
    const Xe_Message* GetItem(int index) const;
    // Only for a valid index.
    Xe_Message& operator[](int index) const;
    // A message of this list's own (a shared one is copied first); null outside.
    Xe_Message* GetSafeItem(int index);

    static void InitWithMemory(Xe_MessageList* p);
    static void FreeWithMemory(Xe_MessageList* p);
};

// ---------------------------------------------------------------- results

class XE_CLASS_API Xe_Result {
public:
    Xe_Result() : m_nCode(0), m_pList(nullptr) {}
    Xe_Result(int code) : m_nCode(code), m_pList(nullptr) {}
    // The code copied, the list shared.
    Xe_Result(const Xe_Result& r);
    ~Xe_Result();

    // Sets the code only.
    Xe_Result& operator=(int code) {
        m_nCode = code;
        return *this;
    }
    // Code copied. With lists on both sides r's messages are appended to this list
    // (nothing when they share one); without a list of its own this result shares
    // r's.
    Xe_Result& operator=(const Xe_Result& r);
    // Clear, then the code of r and its list shared.
    void Set(const Xe_Result& r);
    // Code 0, list released.
    void Clear();

    // Raises one message: the code becomes this result's code and the message is
    // appended to the shared list (created on first use). The arguments are WCHAR
    // pointers ended by a null pointer. Gives the code.
    int AddMsg(int code, const char* file, int line, ...);
    int AddMsgv(int code, const char* file, int line, va_list args);
    // With a list already present: raises the start mark with no arguments.
    void MarkStart();

    int GetLastCode() const { return m_nCode; }
    operator int() const { return m_nCode; }
    // The code, or 0 while there is no message list.
    int GetCode() const { return m_pList ? m_nCode : 0; }
    int Mask(int mask) const { return m_pList ? (m_nCode & mask) : 0; }
    int Count() const;

    // Only for an index below Count().
    const Xe_Message& operator[](int index) const;
    // Null without a list or outside 0..Count()-1.
    const Xe_Message* GetMessageW(int index) const;
    Xe_Message* GetSafeMessage(int index);

    // The code of the last error, the first error, or the first error at or after
    // the last start mark; 0 when none.
    int GetLastError() const;
    int GetFirstError() const;
    int GetStartError() const;
    // The messages those codes come from; null when none.
    const Xe_Message* GetLastErrorMsg() const;
    const Xe_Message* GetFirstErrorMsg() const;
    const Xe_Message* GetStartErrorMsg() const;

    // The list, null while there is none; neither creates it.
    const Xe_MessageList* GetMessageList() const { return m_pList; }
    Xe_MessageList* GetSafeMessageList() { return m_pList; }

    // One line per message: "0x<code>","<argument count>" then each argument as
    // ,"<argument>" with backslash and double quote escaped; each line ends in LF.
    Xe_WString GetMessageStr() const;
    // The arguments of one message joined by commas, backslash and double quote
    // escaped; "No Message" when there is no such message. The code page is unused.
    Xe_WString GetMessageStr(int index, unsigned int codePage) const;
    // GetMessageStr of the last message; empty without messages.
    Xe_WString GetLastMsg() const;

    // ---- log lines (log sources)
    // Layout S of all messages into out (8-bit, arguments in codePage); gives out's
    // length in bytes, 0 without messages.
    int Save(Xe_AString& out, unsigned int codePage) const;
    // Reads layout S lines back as messages (clearing first when clear is set);
    // gives the number of messages then held.
    int Load(const char* text, int clear, unsigned int codePage);
    // Server mode: appends all messages in layout W to the day's log file
    // directory/name/yyyymmdd_n.log, moving to the next n once a file has reached
    // maximumSize bytes.
    void Write(const WCHAR* directory, const WCHAR* name, int maximumSize,
               unsigned int unused) const;
    // Server mode: all messages in layout A; empty otherwise.
    Xe_WString GetMessageStr(const char* address, unsigned int firstKey,
                             unsigned int secondKey) const;
    // All messages in layout F.
    Xe_WString GetMsgWithFormat(unsigned int codePage) const;

private:
    // The shared list, created (one reference) when missing.
    Xe_MessageList* MakeMessageList();
    void ReleaseList();

    int m_nCode;
    Xe_MessageList* m_pList; // one reference on a list of the "Xe_Result" pool
};

// ---------------------------------------------------------------- display lines

// Flags of Xe_MsgView::GetMsgStr.
enum : int {
    XE_MSGVIEW_HEXCODE = 0x1,      // the code as 0x%08x
    XE_MSGVIEW_DECCODE = 0x2,      // the code in signed decimal (when not hex)
    XE_MSGVIEW_PROCESS = 0x10,     // process id
    XE_MSGVIEW_THREAD = 0x20,      // thread id
    XE_MSGVIEW_TIME = 0x100,       // %H:%M:%S
    XE_MSGVIEW_MILLIS = 0x200,     // milliseconds
    XE_MSGVIEW_DATE = 0x1000,      // %Y-%m-%d
    XE_MSGVIEW_FILE = 0x10000,     // full source file
    XE_MSGVIEW_FILENAME = 0x20000, // source file after its last backslash
    XE_MSGVIEW_LINE = 0x40000,     // source line
};

// Display text of messages: optional date, time, ids, file, line and code, then
// the catalogue template filled with the arguments. No state.
class XE_CLASS_API Xe_MsgView {
public:
    Xe_MsgView() {}
    Xe_MsgView(const Xe_MsgView&) {}
    Xe_MsgView& operator=(const Xe_MsgView&) { return *this; }
    virtual ~Xe_MsgView();

    // One message: 1; 0 with out untouched for null; 0 with out emptied when the
    // code has no template for exactly this code page or English.
    int GetMsgStr(unsigned int codePage, Xe_WString& out, const Xe_Message* message, int flags,
                  WCHAR separator, int enclose, WCHAR enclosing);
    // Each message's line ("(null)" for one without template), lines separated by
    // LF; 0 for a null list.
    int GetMsgStr(unsigned int codePage, Xe_WString& out, const Xe_MessageList* list, int flags,
                  WCHAR separator, int enclose, WCHAR enclosing);
    // The list form on the result's messages; 0 for null or a result without any.
    int GetMsgStr(unsigned int codePage, Xe_WString& out, const Xe_Result* result, int flags,
                  WCHAR separator, int enclose, WCHAR enclosing);
};

// ---------------------------------------------------------------- log entries

class Xe_LogMsg;

// Item handler of log entries (pool "Xe_LogMsg"); compare gives 0 when the first
// twelve text fields are equal, else 1.
class XE_CLASS_API Xe_LogMsgHandler : public Xe_ItemHandler<Xe_LogMsg> {
public:
    Xe_LogMsgHandler();
    void _AssignItem(void* target, const void* source) override;
    int _CompareItem(const void* a, const void* b) override;
};

// One entry read back from a log.
class XE_CLASS_API Xe_LogMsg {
public:
    Xe_LogMsg();
    Xe_LogMsg(const Xe_LogMsg& other);
    Xe_LogMsg& operator=(const Xe_LogMsg& other);
    virtual ~Xe_LogMsg();

    void Assign(const Xe_LogMsg& other);
    // Text fields emptied, pair -1.
    void Clear();

    static void InitWithMemory(Xe_LogMsg* p);
    static void FreeWithMemory(Xe_LogMsg* p);

    static Xe_LogMsgHandler _Xe_LogMsgHandler;

    Xe_WString m_strKey1;    // pairing key 1
    Xe_WString m_strKey2;    // pairing key 2
    Xe_WString m_strAddress; // client address
    Xe_WString m_strDate;    // date and time
    Xe_WString m_strCode;    // the code as text (0x hexadecimal or decimal)
    Xe_WString m_strProcessId;
    Xe_WString m_strThreadId;
    Xe_WString m_strSrcFile;
    Xe_WString m_strLine;
    Xe_WString m_strExtra1;
    Xe_WString m_strExtra2;
    Xe_WString m_strExtra3;
    Xe_WString m_strMessage; // composed text, or the whole line when it is short
    int m_nPair;             // index of the paired entry, -1 when unpaired
};

// Unsorted list of log entries plus the code page for catalogue lookups.
class XE_CLASS_API Xe_LogMsgList : public Xe_ObjList {
public:
    // Code page 0 becomes the locale code page.
    explicit Xe_LogMsgList(unsigned int codePage = 0);
    Xe_LogMsgList(const Xe_LogMsgList& other);
    Xe_LogMsgList& operator=(const Xe_LogMsgList& other);
    ~Xe_LogMsgList();

    void Clear();
    // Replaces the list by the entries of an 8-bit log text in a layout (0, 1, 2,
    // 4); gives the entry count.
    int Load(Xe_Buffer& text, int layout);
    // Writes nothing; 0.
    int Save(Xe_Buffer& text, int layout);
    // Appends the other's entries, shared; the new count, 0 for null.
    int Append(const Xe_LogMsgList* other);

    const Xe_LogMsg* GetItems(int index) const;
    Xe_LogMsg* GetSafeItems(int index);
    // The entry, or a shared empty entry out of range.
    const Xe_LogMsg* GetItemNN(int index) const;
    const Xe_LogMsg& operator[](int index) const { return *GetItemNN(index); }

    unsigned int GetCodePage() const { return m_nCodePage; }

    // The catalogue template of code filled from columns[first...], or the columns
    // joined by commas when the code has none.
    static void GetErrorMsg(unsigned int codePage, int code, int first, int count,
                            const Xe_WStrList& columns, Xe_WString& out);
    // -1 for null or empty; else hexadecimal, an optional "0x" skipped.
    static int GetErrCodeAsInt(const WCHAR* text);

protected:
    unsigned int m_nCodePage;
};
