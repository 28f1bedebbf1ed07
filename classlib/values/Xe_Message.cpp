/*
 * Holds diagnostic messages, each a code with string arguments and an origin (time, process,
 * thread, file, line), and the lists that collect them. Raised data enters through the Set
 * overloads, which write the origin in server mode alone and append arguments to those already
 * there, so Clear comes first when a message is to be refilled. Copy construction and assignment
 * take the origin in either mode. A list's Add makes a new item and fills it with Set, while its
 * handler assigns and orders items. The server mode flag is shared by all of this and also decides
 * the sort order.
 */
#include <new>

#include "XeClassLib/Xe_MessageList.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// Read without synchronisation by every message operation; programs set it once.
int g_serverMode = 0;

// The arguments are wide strings ended by a null pointer, so a null among them cuts the list
// short: "a", null, "b" adds only "a". The walk runs on a copy, which leaves the caller's own
// va_list where it was.
void AppendArgs(Xe_WStrList& target, va_list args) {
    va_list walk;
    va_copy(walk, args);
    while (const WCHAR* arg = va_arg(walk, const WCHAR*)) target.Add(arg);
    va_end(walk);
}

// Where and when a message was raised: what only server mode keeps.
void CopyOrigin(Xe_Message& target, const Xe_Message& m) {
    target.m_tTime = m.m_tTime;
    target.m_wMillis = m.m_wMillis;
    target.m_nProcessId = m.m_nProcessId;
    target.m_nThreadId = m.m_nThreadId;
    target.m_strFile = m.m_strFile;
    target.m_nLine = m.m_nLine;
}

} // namespace

extern "C" int IsServerMode() {
    return g_serverMode;
}

// Returns the value just stored, not the previous one.
extern "C" int SetServerMode(int on) {
    g_serverMode = on;
    return g_serverMode;
}

// ---------------------------------------------------------------- handler

Xe_MessageHandler::Xe_MessageHandler() : Xe_ItemHandler("Xe_Message", 64) {}

// Assignment copies the origin whatever the mode, unlike Xe_Message::Set.
void Xe_MessageHandler::_AssignItem(void* target, const void* source) {
    if (target != source)
        *static_cast<Xe_Message*>(target) = *static_cast<const Xe_Message*>(source);
}

// Server mode orders by file name and then line, other modes by code. A list sorted in one mode is
// therefore not in order for the other.
int Xe_MessageHandler::_CompareItem(const void* a, const void* b) {
    const Xe_Message* x = static_cast<const Xe_Message*>(a);
    const Xe_Message* y = static_cast<const Xe_Message*>(b);
    if (IsServerMode()) {
        const int c = xe_stricmp2W(x->m_strFile, y->m_strFile);
        if (c) return c;
        return x->m_nLine - y->m_nLine;
    }
    // Wrapping difference as the codes' own order would overflow for mixed signs.
    return x->m_nCode < y->m_nCode ? -1 : (x->m_nCode > y->m_nCode ? 1 : 0);
}

// ---------------------------------------------------------------- message

Xe_Message::Xe_Message()
    : m_tTime(0), m_wMillis(0), m_nProcessId(0), m_nThreadId(0), m_nLine(-1), m_nCode(0) {}

Xe_Message::Xe_Message(const Xe_Message& m)
    : m_tTime(m.m_tTime), m_wMillis(m.m_wMillis), m_nProcessId(m.m_nProcessId),
      m_nThreadId(m.m_nThreadId), m_strFile(m.m_strFile), m_nLine(m.m_nLine), m_nCode(m.m_nCode),
      m_args(m.m_args) {}

Xe_Message& Xe_Message::operator=(const Xe_Message& m) {
    if (this == &m) return *this;
    CopyOrigin(*this, m);
    m_nCode = m.m_nCode;
    m_args = m.m_args;
    return *this;
}

Xe_Message::~Xe_Message() {
    Clear();
}

void Xe_Message::Clear() {
    m_tTime = 0;
    m_wMillis = 0;
    m_nProcessId = 0;
    m_nThreadId = 0;
    m_strFile.Empty();
    m_nLine = -1;
    m_nCode = 0;
    m_args.Clear();
}

// Outside server mode the target keeps its own origin. Arguments accumulate: setting a message
// holding "x" from one holding "y" leaves "x", "y" under the new code.
void Xe_Message::Set(const Xe_Message& m) {
    if (IsServerMode()) CopyOrigin(*this, m);
    m_nCode = m.m_nCode;
    // Without this return a message set from itself would append its own arguments again.
    if (this == &m) return;
    if (m_args.Count() == 0)
        m_args = m.m_args; // shares the other's array: nothing to copy yet
    else
        m_args.Append(&m.m_args);
}

void Xe_Message::Set(int64_t time, WORD milliseconds, int processId, int threadId, const char* file,
                     int line, int code, va_list args) {
    if (IsServerMode()) {
        m_tTime = time;
        m_wMillis = milliseconds;
        m_nProcessId = processId;
        m_nThreadId = threadId;
        m_strFile.Set(file, -1, 0);
        m_nLine = line;
    }
    m_nCode = code;
    AppendArgs(m_args, args);
}

// With no time or ids to give, zeros are stored for them in server mode, replacing earlier values.
void Xe_Message::Set(const char* file, int line, int code, va_list args) {
    Set(0, 0, 0, 0, file, line, code, args);
}

// Constructs in memory the caller provides; FreeWithMemory runs just the destructor and leaves
// that memory to the caller.
void Xe_Message::InitWithMemory(Xe_Message* p) {
    if (p) ::new (p) Xe_Message;
}

void Xe_Message::FreeWithMemory(Xe_Message* p) {
    if (p) p->~Xe_Message();
}

// ---------------------------------------------------------------- list

Xe_MessageList::Xe_MessageList() : Xe_ObjList(&Xe_Message::_XeMessageHandler, 0) {}

Xe_MessageList::Xe_MessageList(const Xe_MessageList& other) : Xe_ObjList(other) {}

Xe_MessageList::~Xe_MessageList() = default;

// The item is added without a source and then filled by Set, so the origin is left out unless
// server mode is on. Returns the new index, or -1 on null or failure.
int Xe_MessageList::Add(const Xe_Message* m) {
    if (!m) return -1;
    const int index = Xe_ObjList::Add(nullptr);
    if (index < 0) return -1;
    Xe_Message* item = GetSafeItem(index);
    if (!item) {
        // Takes the new slot out again, so a failed add leaves no blank message behind.
        Delete(index, 1);
        return -1;
    }
    item->Set(*m);
    return index;
}

Xe_MessageList* Xe_MessageList::Append(const Xe_MessageList* other) {
    if (other) AppendList(*other);
    return this;
}

Xe_MessageList& Xe_MessageList::operator=(const Xe_MessageList& other) {
    AssignList(other);
    return *this;
}

const Xe_Message* Xe_MessageList::GetItem(int index) const {
    return static_cast<const Xe_Message*>(Xe_ObjList::GetItem(index));
}

// The index must belong to an existing item, as the pointer is dereferenced unchecked.
Xe_Message& Xe_MessageList::operator[](int index) const {
    return *static_cast<Xe_Message*>(Xe_ObjList::GetItem(index));
}

Xe_Message* Xe_MessageList::GetSafeItem(int index) {
    return static_cast<Xe_Message*>(Xe_ObjList::GetSafeItem(index, 0));
}

void Xe_MessageList::InitWithMemory(Xe_MessageList* p) {
    if (p) ::new (p) Xe_MessageList;
}

void Xe_MessageList::FreeWithMemory(Xe_MessageList* p) {
    if (p) p->~Xe_MessageList();
}
