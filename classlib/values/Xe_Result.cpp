/*
 * Keeps a code together with a list of messages that several results may share. The list sits
 * right behind a counted slot header from g_resultPool, so the header is reached by stepping back
 * one element from the list pointer. Copying a result adds a reference, and the holder that drops
 * the last one destroys the list. The list is created with the first message, so a result without
 * messages has a null list. A message added through one holder is seen by the others sharing that
 * list.
 */
#include <xeport/clock.h>
#include <xeport/threadid.h>

#include "XeClassLib/Xe_MessageList.h"
#include "classlib/values/Xe_MessageStatics.h"

namespace {

// Valid only for lists made by MakeMessageList; with another pointer the step back would land
// outside a slot. The const is dropped because the count changes even for a holder that only
// reads.
Xe_ObjBufData* SlotOf(const Xe_MessageList* list) {
    return reinterpret_cast<Xe_ObjBufData*>(const_cast<Xe_MessageList*>(list)) - 1;
}

void AddRefList(Xe_MessageList* list) {
    if (list) SlotOf(list)->AddRef(&xe_class::g_resultPool);
}

} // namespace

// Puts a backslash before each quote and backslash, so a"b\c becomes a\"b\\c.
Xe_WString xe_class::EscapeMsgArg(const Xe_WString& arg) {
    if (arg.Find(u'\\') < 0 && arg.Find(u'"') < 0) return arg;
    Xe_WString out;
    for (const WCHAR* p = arg; *p; ++p) {
        if (*p == u'\\' || *p == u'"') out += u'\\';
        out += *p;
    }
    return out;
}

// ---------------------------------------------------------------- lifetime

Xe_Result::Xe_Result(const Xe_Result& r) : m_nCode(r.m_nCode), m_pList(r.m_pList) {
    AddRefList(m_pList);
}

Xe_Result::~Xe_Result() {
    ReleaseList();
}

// The list is destroyed before its slot goes back to the pool, because its memory is part of that
// slot.
void Xe_Result::ReleaseList() {
    Xe_MessageList* list = m_pList;
    m_pList = nullptr;
    if (!list) return;
    Xe_ObjBufData* slot = SlotOf(list);
    if (slot->Release(&xe_class::g_resultPool) <= 0) {
        Xe_MessageList::FreeWithMemory(list);
        xe_class::g_resultPool.Free(slot);
    }
}

// Null when the pool gives no slot, so callers must test the result.
Xe_MessageList* Xe_Result::MakeMessageList() {
    if (m_pList) return m_pList;
    Xe_ObjBufData* slot = xe_class::g_resultPool.Alloc();
    if (!slot) return nullptr;
    Xe_MessageList* list = static_cast<Xe_MessageList*>(slot->object());
    Xe_MessageList::InitWithMemory(list);
    m_pList = list;
    return list;
}

// Merges rather than replaces the messages; Set is the replacing form. With two lists, those of r
// are appended here, and a list shared by both sides is left alone so its messages don't double.
// If r has no list, only its code is taken over.
Xe_Result& Xe_Result::operator=(const Xe_Result& r) {
    if (this == &r) return *this;
    if (m_pList && r.m_pList) {
        if (m_pList != r.m_pList) m_pList->Append(r.m_pList);
    } else if (r.m_pList) {
        AddRefList(r.m_pList);
        m_pList = r.m_pList;
    }
    m_nCode = r.m_nCode;
    return *this;
}

void Xe_Result::Set(const Xe_Result& r) {
    if (this == &r) return;
    // Dropping the reference first is fine even when both share one list, since r still holds its
    // own.
    Clear();
    m_nCode = r.m_nCode;
    AddRefList(r.m_pList);
    m_pList = r.m_pList;
}

void Xe_Result::Clear() {
    m_nCode = 0;
    ReleaseList();
}

// ---------------------------------------------------------------- raising

int Xe_Result::AddMsg(int code, const char* file, int line, ...) {
    va_list args;
    va_start(args, line);
    AddMsgv(code, file, line, args);
    va_end(args);
    return code;
}

int Xe_Result::AddMsgv(int code, const char* file, int line, va_list args) {
    Xe_Message message;
    const int64_t nowMs = xeport::ClockUnixMs();
    int64_t seconds = nowMs / 1000;
    int64_t millis = nowMs % 1000;
    // Division rounds toward zero, so a time before 1970 leaves a negative remainder: -1 ms gives
    // 0 and -1, corrected here to second -1 and 999 ms.
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    Xe_MessageList* list = MakeMessageList();
    m_nCode = code;
    message.Set(seconds, (WORD)millis, (int)GetCurrentProcessId(), (int)GetCurrentThreadId(), file,
                line, code, args);
    // Without a list the message is lost, but the code is still set and returned.
    if (list) list->Add(&message);
    return code;
}

void Xe_Result::MarkStart() {
    // Going through AddMsg also makes the mark the current code.
    if (m_pList) AddMsg(XE_MSG_START_MARK, "Xe_Result.cpp", __LINE__, nullptr);
}

// ---------------------------------------------------------------- reading

int Xe_Result::Count() const {
    return m_pList ? m_pList->Count() : 0;
}

// Needs a list; GetMessageW is the form that copes without one.
const Xe_Message& Xe_Result::operator[](int index) const {
    return (*m_pList)[index];
}

const Xe_Message* Xe_Result::GetMessageW(int index) const {
    return m_pList ? m_pList->GetItem(index) : nullptr;
}

Xe_Message* Xe_Result::GetSafeMessage(int index) {
    return m_pList ? m_pList->GetSafeItem(index) : nullptr;
}

namespace {

// Walks from the given index in steps of +1 or -1. An index outside the list, such as -1 for the
// last item of an empty one, ends the search at once.
int FindError(const Xe_MessageList* list, int from, int step) {
    if (!list) return -1;
    const int count = list->Count();
    for (int i = from; i >= 0 && i < count; i += step) {
        const Xe_Message* m = list->GetItem(i);
        if (m && XeIsErrorCode(m->m_nCode)) return i;
    }
    return -1;
}

// The last start mark, or the first message when there is none.
int FindStart(const Xe_MessageList* list) {
    if (!list) return 0;
    for (int i = list->Count() - 1; i >= 0; --i) {
        const Xe_Message* m = list->GetItem(i);
        if (m && m->m_nCode == XE_MSG_START_MARK) return i;
    }
    return 0;
}

} // namespace

const Xe_Message* Xe_Result::GetLastErrorMsg() const {
    return m_pList ? m_pList->GetItem(FindError(m_pList, m_pList->Count() - 1, -1)) : nullptr;
}

const Xe_Message* Xe_Result::GetFirstErrorMsg() const {
    return m_pList ? m_pList->GetItem(FindError(m_pList, 0, 1)) : nullptr;
}

// Passes over errors from before the last mark: with error A, a mark and error B, the search
// begins at the mark, while GetFirstErrorMsg finds A.
const Xe_Message* Xe_Result::GetStartErrorMsg() const {
    return m_pList ? m_pList->GetItem(FindError(m_pList, FindStart(m_pList), 1)) : nullptr;
}

int Xe_Result::GetLastError() const {
    const Xe_Message* m = GetLastErrorMsg();
    return m ? m->m_nCode : 0;
}

int Xe_Result::GetFirstError() const {
    const Xe_Message* m = GetFirstErrorMsg();
    return m ? m->m_nCode : 0;
}

int Xe_Result::GetStartError() const {
    const Xe_Message* m = GetStartErrorMsg();
    return m ? m->m_nCode : 0;
}

// ---------------------------------------------------------------- text forms

Xe_WString Xe_Result::GetMessageStr() const {
    Xe_WString out;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const Xe_Message* m = m_pList->GetItem(i);
        if (!m) continue;
        Xe_AString line;
        // A code of 16 with the argument a"b gives the line "0x10","1","a\"b".
        line.Format("\"0x%x\",\"%d\"", (unsigned)m->m_nCode, m->GetArgCount());
        for (int a = 0; a < m->GetArgCount(); ++a) {
            line += ",\"";
            line += Xe_AString(xe_class::EscapeMsgArg(*m->m_args.GetItemNN(a)), -1, 0);
            line += '"';
        }
        line += '\n';
        out += (const char*)line;
    }
    return out;
}

// Joins the arguments with commas and puts no quotes around them; the second parameter is not
// used.
Xe_WString Xe_Result::GetMessageStr(int index, unsigned int) const {
    const Xe_Message* m = GetMessageW(index);
    if (!m) return Xe_WString(u"No Message");
    Xe_WString out;
    for (int a = 0; a < m->GetArgCount(); ++a) {
        if (a) out += u',';
        out += xe_class::EscapeMsgArg(*m->m_args.GetItemNN(a));
    }
    return out;
}

Xe_WString Xe_Result::GetLastMsg() const {
    // No list gives an empty text here, not "No Message".
    if (!m_pList) return Xe_WString();
    return GetMessageStr(Count() - 1, 0);
}
