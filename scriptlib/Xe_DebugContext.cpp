// The script debugger link: the core kept for the interpreter, and its transport
// over a per-user Unix-domain socket with a listener thread for the queries.
#include "XeScriptLib/Xe_DebugContext.h"

#include <algorithm>
#include <cstring>

#include <xeport/threadid.h>
#include <xeport/usersock.h>

#include "XeScriptLib/Xe_Expr.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// Set by InitContext and cleared by Clear. It has a mutex of its own because it belongs to no
// single context, so m_mutex of one object could not guard it.
Xe_DebugContext* g_context = nullptr;
std::mutex g_contextMutex;

const WCHAR kEmpty[1] = {0};

// Turns a null string pointer into an empty text, so Compare and the expression evaluator never
// receive null.
const WCHAR* Text(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? p : kEmpty;
}

// The one ordering for m_breaks and m_sources. Insertion and search must both use it, or the
// binary searches miss entries.
int Compare(const Xe_WString& a, const Xe_WString& b) { return xe_stricmp2W(Text(a), Text(b)); }

// Writes byte by byte, so the frame is the same on any host: 0x01020304 goes out as 04 03 02 01.
void PutLE(BYTE* p, uint32_t v) {
    p[0] = (BYTE)v;
    p[1] = (BYTE)(v >> 8);
    p[2] = (BYTE)(v >> 16);
    p[3] = (BYTE)(v >> 24);
}

uint32_t GetLE(const BYTE* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Listen hands these codes to the waiting script thread and answers all others itself. The list
// must match the cases of ApplyControlCmd: a code present only here would be taken and dropped
// while the script went on waiting.
bool IsCommand(int code) {
    return code == 600 || code == 610 || code == 620 || code == 630 || code == 640 || code == 900;
}

// Up to 31 characters of a link text part, refused when longer.
bool TakePart(const WCHAR* from, const WCHAR* to, std::string& out) {
    if (to - from > 31) return false;
    out.clear();
    for (const WCHAR* p = from; p < to; ++p) {
        // Only printable ASCII passes, so the narrowing to char below loses nothing. An empty part
        // is accepted here; InitContext rejects an empty window part by its non-zero test.
        if (*p > 0x7e || *p < 0x20) return false;
        out.push_back((char)*p);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- messages

void Xe_DebugControlData::SetText(const WCHAR* text, int length) {
    // A negative length means up to the terminator. The text is cut at MAX_TEXT, a zero inside it
    // ends it early, and null gives an empty text.
    int n = 0;
    if (text) {
        while ((length < 0 || n < length) && n < MAX_TEXT && text[n]) ++n;
        std::memcpy(szText, text, n * sizeof(WCHAR));
    }
    szText[n] = 0;
}

int Xe_DebugControlData::TextLength() const {
    int n = 0;
    while (n < MAX_TEXT && szText[n]) ++n;
    return n;
}

// The length word leaves out its own four bytes: for the text ab it holds 8 + 2 * 2 = 12, and the
// whole frame has 16 bytes.
size_t Xe_DebugControlData::Encode(BYTE out[MAX_FRAME]) const {
    const int n = TextLength();
    PutLE(out, (uint32_t)(8 + 2 * n));
    PutLE(out + 4, (uint32_t)nCommand);
    PutLE(out + 8, (uint32_t)nValue);
    for (int i = 0; i < n; ++i) {
        out[HEADER + 2 * i] = (BYTE)szText[i];
        out[HEADER + 2 * i + 1] = (BYTE)(szText[i] >> 8);
    }
    return HEADER + 2 * (size_t)n;
}

// Returns 1 for a complete message, 0 when more bytes are needed and -1 when the length cannot be
// right. The output used is set only with 1.
int Xe_DebugControlData::Decode(const BYTE* data, size_t size, size_t& used) {
    if (size < 4) return 0;
    const uint32_t body = GetLE(data);
    // Checked before the length is used for anything else, so the text always fits szText. An odd
    // length is refused because each character takes two bytes.
    if (body < 8 || body > 8 + 2 * MAX_TEXT || (body & 1)) return -1;
    if (size < 4 + (size_t)body) return 0;
    nCommand = (int32_t)GetLE(data + 4);
    nValue = (int32_t)GetLE(data + 8);
    const int n = (int)(body - 8) / 2;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const WCHAR c = (WCHAR)(data[HEADER + 2 * i] | data[HEADER + 2 * i + 1] << 8);
        if (!c) break; // a zero ends the text, as in a terminated block
        szText[k++] = c;
    }
    szText[k] = 0;
    // Counts the whole frame even if a zero ended the text early, so that the next message starts
    // at the right byte.
    used = 4 + (size_t)body;
    return 1;
}

// ---------------------------------------------------------------- core

Xe_DebugContext* GetDebugContext() {
    std::lock_guard<std::mutex> lock(g_contextMutex);
    return g_context;
}

Xe_DebugContext::Xe_DebugContext()
    : m_nMode(100), m_pStepFunc(nullptr), m_nTargetLine(-1), m_nBreakLine(-1), m_bStopped(false),
      m_pExitHook(nullptr), m_pExitUser(nullptr), m_nIoTimeout(5000), m_fd(-1), m_bClosed(false),
      m_bHasCommand(false) {}

// Clear joins the listener thread, which uses this object, before the members are destroyed.
Xe_DebugContext::~Xe_DebugContext() { Clear(); }

int Xe_DebugContext::IsInit() const { return IsConnected() ? 1 : 0; }

// Mode, step function and target line change together under one lock, so no reader sees a mix of
// two settings. The old mode is returned.
int Xe_DebugContext::SetDebugBreakMode(int mode, Xe_ScriptFunc* stepFunc, int targetLine) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const int old = m_nMode;
    m_nMode = mode;
    m_pStepFunc = stepFunc;
    m_nTargetLine = targetLine;
    return old;
}

int Xe_DebugContext::GetDebugMode() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_nMode;
}

void Xe_DebugContext::SetDebugMode(int mode) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_nMode = mode;
}

void Xe_DebugContext::SetDebugBreakMode(int mode) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Takes the lock a second time inside the called overload, which works only because m_mutex is
    // recursive.
    SetDebugBreakMode(mode, m_curFrame.pFunc, -1);
}

Xe_ScriptFunc* Xe_DebugContext::GetStepFunc() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_pStepFunc;
}

Xe_WString Xe_DebugContext::GetTargetSrc() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_strBreakSrc;
}

int Xe_DebugContext::GetTargetLine() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_nTargetLine;
}

int Xe_DebugContext::GetCallDepth() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return (int)m_stack.size();
}

Xe_WString Xe_DebugContext::GetStoredText() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_strStored;
}

void Xe_DebugContext::SetCurLineNo(int line) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Frames of kind 0 carry no function line, as query 440 also assumes, so they are left alone.
    if (!m_stack.empty() && m_stack.back().nKind != 0) m_stack.back().nLine = line;
}

// The caller must hold m_mutex. The output at receives the place of the entry or, when there is
// none, the place where inserting it keeps the order. The returned pointer is good only until
// m_breaks changes.
Xe_DebugBreakInfo* Xe_DebugContext::FindBreak(const Xe_WString& source, size_t* at) {
    auto it = std::lower_bound(m_breaks.begin(), m_breaks.end(), source,
                               [](const Xe_DebugBreakInfo& b, const Xe_WString& s) { return Compare(b.strSource, s) < 0; });
    if (at) *at = (size_t)(it - m_breaks.begin());
    return it != m_breaks.end() && !Compare(it->strSource, source) ? &*it : nullptr;
}

Xe_ScriptSrc* Xe_DebugContext::FindSrc(const Xe_WString& source, size_t* at) {
    auto it = std::lower_bound(m_sources.begin(), m_sources.end(), source,
                               [](const Xe_ScriptSrc& b, const Xe_WString& s) { return Compare(b.strName, s) < 0; });
    if (at) *at = (size_t)(it - m_sources.begin());
    return it != m_sources.end() && !Compare(it->strName, source) ? &*it : nullptr;
}

// A name already present gains one use and keeps its first text; the new text is ignored. The
// returned index can shift when other sources are added or removed.
int Xe_DebugContext::AddScriptSrcText(const Xe_WString& name, const WCHAR* text) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    size_t at = 0;
    if (Xe_ScriptSrc* s = FindSrc(name, &at)) {
        ++s->nUse;
        return (int)at;
    }
    Xe_ScriptSrc src;
    src.strName = name;
    src.strText = text ? text : kEmpty;
    m_sources.insert(m_sources.begin() + (ptrdiff_t)at, src);
    return (int)at;
}

int Xe_DebugContext::DeleteScriptSrcName(const Xe_WString& name) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    size_t at = 0;
    Xe_ScriptSrc* s = FindSrc(name, &at);
    if (!s) return 0;
    // The text stays until each user that added the name has removed it.
    if (--s->nUse <= 0) m_sources.erase(m_sources.begin() + (ptrdiff_t)at);
    return 1;
}

int Xe_DebugContext::IsBreakLine(const Xe_WString& source, int line) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_nMode == 0) return 0;
    const Xe_DebugBreakInfo* b = FindBreak(source, nullptr);
    // The binary search relies on query 200 inserting the lines in ascending order.
    return b && std::binary_search(b->lines.begin(), b->lines.end(), line) ? 1 : 0;
}

// Returns -1 when debugging is off, 0 when the top frame is already this one and 1 when a frame
// was pushed. Compare gives 0 for equal frames. The current frame is updated even when nothing is
// pushed, so it has the new line and text.
int Xe_DebugContext::AddCallFuncInfo(int kind, Xe_Script* script, Xe_ScriptFunc* func,
                                     Xe_ScriptContext* context, int line, const Xe_WString& text) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_nMode == 0) return -1;
    Xe_CallFuncInfo frame;
    frame.nKind = kind;
    frame.pScript = script;
    frame.pFunc = func;
    frame.pContext = context;
    frame.nLine = line;
    frame.strText = text;
    m_curFrame = frame;
    if (!m_stack.empty() && !m_stack.back().Compare(kind, script, func, context)) return 0;
    m_stack.push_back(frame);
    return 1;
}

int Xe_DebugContext::DeleteCallFuncInfo(int kind, Xe_Script* script, Xe_ScriptFunc* func,
                                        Xe_ScriptContext* context) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_nMode == 0) return -1;
    // Leaving the function that mode 300 was set for changes the mode to 200; otherwise the mode
    // would stay tied to a function that has ended.
    if (m_nMode == 300 && func == m_pStepFunc) m_nMode = 200;
    if (m_stack.empty()) {
        m_curFrame = Xe_CallFuncInfo();
        m_nMode = 100;
        return -1;
    }
    // Pops only a matching top frame, so a call whose frame was never recorded does not remove
    // another's. The result is the depth left, which is 0 after the last frame as well as when
    // nothing matched.
    const bool popped = !m_stack.back().Compare(kind, script, func, context);
    if (popped) m_stack.pop_back();
    m_curFrame = m_stack.empty() ? Xe_CallFuncInfo() : m_stack.back();
    if (m_curFrame.nKind == 0) m_nMode = 100;
    return popped ? (int)m_stack.size() : 0;
}

int Xe_DebugContext::ApplyControlCmd(const Xe_DebugControlData& command) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Query 450 may have selected an outer frame for inspection. Stepping must start from the
    // innermost one, so the selection is undone first.
    if (!m_stack.empty()) m_curFrame = m_stack.back();
    switch (command.nCommand) {
    case 600: SetDebugBreakMode(100, nullptr, -1); return 1;
    case 610: SetDebugBreakMode(300, m_curFrame.pFunc, -1); return 1;
    case 620: SetDebugBreakMode(200, m_curFrame.pFunc, -1); return 1;
    case 630: SetDebugBreakMode(400, m_curFrame.pFunc, -1); return 1;
    case 640:
        m_strBreakSrc.Set(command.szText, command.TextLength());
        SetDebugBreakMode(500, nullptr, command.nValue);
        return 1;
    // Mode 0 turns break lines and the recording of frames off, so the script runs on without the
    // debugger.
    case 900: SetDebugBreakMode(0, nullptr, -1); return 1;
    default: return 0;
    }
}

int Xe_DebugContext::DoDebugContol(Xe_DebugControlData& block) {
    // Held for the whole query. SendDebugBreak needs this lock to clear m_bStopped, so the script
    // thread cannot leave its stop while a context is being read here.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Xe_WString text(block.szText, block.TextLength());
    // The contexts belong to the script thread: read only while it waits at a stop.
    Xe_ScriptContext* context = m_bStopped ? m_curFrame.pContext : nullptr;
    const int cmd = block.nCommand;
    int value = 0;
    // The reply reuses the block of the query. Queries that leave this true send the caller's text
    // back with the result.
    bool keepText = true;
    Xe_WString out;
    switch (cmd) {
    case 100:
        m_strStored = text;
        value = 1;
        break;
    case 200: {
        const int line = block.nValue;
        // An empty source name or a negative line adds nothing and is answered with 0, as is a
        // line that is already set.
        if (text.IsEmpty() || line < 0) break;
        size_t at = 0;
        Xe_DebugBreakInfo* b = FindBreak(text, &at);
        if (!b) {
            Xe_DebugBreakInfo fresh;
            fresh.strSource = text;
            fresh.lines.push_back(line);
            m_breaks.insert(m_breaks.begin() + (ptrdiff_t)at, fresh);
            value = 1;
            break;
        }
        auto it = std::lower_bound(b->lines.begin(), b->lines.end(), line);
        if (it != b->lines.end() && *it == line) break;
        b->lines.insert(it, line);
        value = 1;
        break;
    }
    case 220: {
        size_t at = 0;
        Xe_DebugBreakInfo* b = FindBreak(text, &at);
        if (!b) break;
        auto it = std::lower_bound(b->lines.begin(), b->lines.end(), block.nValue);
        if (it == b->lines.end() || *it != block.nValue) break;
        b->lines.erase(it);
        // A source is dropped with its last line, so each entry in m_breaks has at least one.
        if (b->lines.empty()) m_breaks.erase(m_breaks.begin() + (ptrdiff_t)at);
        value = 1;
        break;
    }
    case 300:
        value = 1;
        out = m_strStored;
        keepText = false;
        break;
    case 400:
        // Lines are kept from zero and sent from one; before the first stop the stored -1 gives 0.
        value = m_nBreakLine + 1;
        out = m_strBreakSrc;
        keepText = false;
        break;
    case 410:
        // Gives the full length, so the debugger can fetch a long source in pieces with query 420.
        if (const Xe_ScriptSrc* s = FindSrc(text, nullptr)) value = s->strText.GetLength();
        break;
    case 420: {
        const Xe_ScriptSrc* s = FindSrc(text, nullptr);
        const int offset = block.nValue;
        keepText = false;
        if (!s || offset < 0 || offset >= s->strText.GetLength()) break;
        // A text of MAX_TEXT + 10 characters comes as MAX_TEXT from offset 0 and 10 from offset
        // MAX_TEXT. An offset at the end or beyond gives 0 and an empty text.
        value = std::min(s->strText.GetLength() - offset, (int)Xe_DebugControlData::MAX_TEXT);
        out = s->strText.Mid(offset, value);
        break;
    }
    case 430: value = (int)m_stack.size(); break;
    case 440: {
        keepText = false;
        const int i = block.nValue;
        if (i < 0 || i >= (int)m_stack.size()) break;
        const Xe_CallFuncInfo& f = m_stack[(size_t)i];
        if (f.nKind == 0 || !f.pFunc) {
            out = f.strText;
        } else {
            out = f.pFunc->m_strSource;
            out += u":";
            out += f.pFunc->GetName();
            out += u",";
            out += f.nLine;
        }
        value = 1;
        break;
    }
    case 450:
        if (block.nValue >= 0 && block.nValue < (int)m_stack.size()) {
            // Selects the frame whose context later queries 460, 470 and 500 read. It lasts until
            // the next control command or frame change.
            m_curFrame = m_stack[(size_t)block.nValue];
            value = 1;
        }
        break;
    case 460:
        if (context) value = context->GetOwnVarCount();
        break;
    case 470: {
        keepText = false;
        const Xe_Variable* v = context ? context->GetOwnVar(block.nValue) : nullptr;
        if (!v) break;
        out = v->GetId();
        out += u":";
        out += v->GetVar().ToString();
        value = 1;
        break;
    }
    case 500: {
        keepText = false;
        // No expression, or no stopped script to evaluate it in, is answered with 1 and an empty
        // text.
        if (text.IsEmpty() || !context) {
            value = 1;
            break;
        }
        // No break may stop inside the evaluation.
        const int mode = m_nMode;
        Xe_ScriptFunc* step = m_pStepFunc;
        const int target = m_nTargetLine;
        // With mode 0 IsBreakLine finds nothing and calls made by the expression leave m_stack
        // alone, so the frames remain those of the stop. This also clears the step function and
        // target line, which is why they were copied first.
        SetDebugBreakMode(0, nullptr, -1);
        Xe_Expr expr(Text(text));
        Xe_Variant result;
        const LONG rc = expr.ExecExpr(context, result);
        SetDebugBreakMode(mode == 0 ? 0 : 900, mode == 0 ? nullptr : step, mode == 0 ? -1 : target);
        value = rc;
        // On failure the text stays empty and the value carries the error code.
        if (!rc) out = result.ToString();
        break;
    }
    default: return -1;
    }
    // The reply code is derived from the query: 400 gives 401, 420 gives 421, and the rest add
    // ten, so 200 gives 210 and 500 gives 510.
    block.nCommand = cmd == 400 ? 401 : cmd >= 410 && cmd <= 470 ? cmd + 1 : cmd + 10;
    block.nValue = value;
    // SetText cuts a result longer than MAX_TEXT.
    if (!keepText) block.SetText(out);
    return 0;
}

// Blocks the script thread until a command is applied and returns its code, or 0 when the link is
// gone. Commands that ApplyControlCmd does not accept are passed over.
int Xe_DebugContext::WaitForControlCmd() {
    for (;;) {
        Xe_DebugControlData command;
        if (!WaitForCommand(command)) {
            // The debugger went away: the script runs on without it.
            SetDebugBreakMode(0, nullptr, -1);
            return 0;
        }
        if (ApplyControlCmd(command)) return command.nCommand;
    }
}

// Runs on the script thread and returns only after the debugger has answered or gone. The caller
// must not hold m_mutex, as WaitForCommand explains.
int Xe_DebugContext::SendDebugBreak(const Xe_WString& source, int line) {
    Xe_DebugControlData notice;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_strBreakSrc = source;
        m_nBreakLine = line;
        Xe_WString text(source);
        text += u",";
        text += line + 1;
        notice.nCommand = 500;
        notice.SetText(text);
        // Set before the notice goes out, because the debugger may query variables as soon as it
        // receives it.
        m_bStopped = true;
    }
    // Sent after the lock is released, so a slow write does not keep the listener from its
    // queries.
    Send(notice);
    const int cmd = WaitForControlCmd();
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_bStopped = false;
    }
    // Called with the lock released and the stop already ended, so the hook may use this object
    // freely. A lost link gives 0 and does not call it.
    if (cmd == 900 && m_pExitHook) m_pExitHook(m_pExitUser, -1);
    return cmd;
}

// Returns 0 whether or not the message went out, so a script cannot tell if a debugger listens.
int Xe_DebugContext::SendMessageStr(const Xe_WString& text) {
    if (GetDebugMode() == 0 || !IsConnected()) return 0;
    Xe_DebugControlData notice;
    notice.nCommand = 200;
    notice.SetText(text);
    Send(notice);
    return 0;
}

int Xe_DebugContext::SendCloseNotify() {
    if (!IsConnected()) return 0;
    Xe_DebugControlData notice;
    notice.nCommand = 900;
    Send(notice);
    return 0;
}

// ---------------------------------------------------------------- transport

int Xe_DebugContext::InitContext(const WCHAR* linkText) {
    // The link text is a name and a decimal number with a colon between: abc:12 connects to the
    // socket named debug-abc. The texts abc, abc:0 and abc:1x are refused. An object that is
    // already connected refuses a second link.
    if (!linkText || IsConnected()) return -1;
    const WCHAR* colon = linkText;
    while (*colon && *colon != ':') ++colon;
    const WCHAR* end = colon;
    while (*end) ++end;
    std::string name, window, path;
    if (!*colon || !TakePart(linkText, colon, name) || !TakePart(colon + 1, end, window)) return -1;
    // The window part must be a non-zero decimal, as a window handle was.
    bool nonZero = false;
    for (char c : window) {
        if (c < '0' || c > '9') return -1;
        nonZero = nonZero || c != '0';
    }
    if (!nonZero || !xeport::UserSocketPath("debug-" + name, path)) return -1;
    const int fd = xeport::UserSocketConnect(path);
    // Nothing in the object has changed up to this point, so a failed attempt leaves it as it was.
    if (fd < 0) return -1;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_fd = fd;
        m_bClosed = false;
        m_bHasCommand = false;
        m_strName = Xe_WString(name.c_str());
    }
    {
        std::lock_guard<std::mutex> lock(g_contextMutex);
        g_context = this;
    }
    XeSetScriptDebugLink(this);
    // Started after m_fd is set, which Listen reads without a lock, and before the wait below,
    // since only the listener can deliver the command that ends it.
    m_listener = std::thread([this] { Listen(); });
    Xe_DebugControlData hello;
    hello.nCommand = 100;
    hello.nValue = (int32_t)GetCurrentProcessId();
    hello.SetText(m_strName);
    Send(hello);
    const int cmd = WaitForControlCmd();
    // The debugger may vanish before its first command; Clear then joins the listener and
    // withdraws the global pointer.
    if (!IsConnected()) {
        Clear();
        return -1;
    }
    return cmd == 900 ? -1 : 0;
}

bool Xe_DebugContext::IsConnected() const {
    std::lock_guard<std::recursive_mutex> lock(const_cast<std::recursive_mutex&>(m_mutex));
    // CloseSocket leaves m_fd set until Clear, so the descriptor alone does not show that the link
    // is alive.
    return m_fd >= 0 && !m_bClosed;
}

bool Xe_DebugContext::Send(const Xe_DebugControlData& message) {
    int fd;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_fd < 0 || m_bClosed) return false;
        fd = m_fd;
    }
    BYTE frame[Xe_DebugControlData::MAX_FRAME];
    const size_t n = message.Encode(frame);
    bool ok;
    {
        // The script thread and the listener both send. This mutex keeps their frames from mixing,
        // and m_mutex stays free during the write.
        std::lock_guard<std::mutex> lock(m_writeMutex);
        ok = xeport::UserSocketWrite(fd, frame, n, m_nIoTimeout);
    }
    // A failed write may have sent part of a frame, after which the other side could not find the
    // next one, so the link is given up.
    if (!ok) CloseSocket();
    return ok;
}

// Marks the link gone and wakes whoever waits on it; the descriptor is closed by
// Clear once the listener has ended.
void Xe_DebugContext::CloseSocket() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Shutting down ends the listener's unlimited read. Closing here instead could let the system
    // give the same number to another file while the listener still reads from it.
    if (m_fd >= 0 && !m_bClosed) xeport::UserSocketShutdown(m_fd);
    m_bClosed = true;
    m_cond.notify_all();
}

int Xe_DebugContext::WaitForCommand(Xe_DebugControlData& command) {
    // The wait releases only one level of the recursive mutex. A caller already holding it would
    // keep the listener from storing a command, and neither thread would go on.
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    // No time limit: a stopped script waits for its debugger, or for it to go away.
    m_cond.wait(lock, [this] { return m_bHasCommand || m_bClosed || m_fd < 0; });
    // A command that arrived just before the link closed is still delivered, because it is tested
    // first.
    if (!m_bHasCommand) return 0;
    command = m_command;
    m_bHasCommand = false;
    return 1;
}

void Xe_DebugContext::Listen() {
    const int fd = m_fd;
    BYTE frame[Xe_DebugControlData::MAX_FRAME + 4];
    for (;;) {
        // The next message may take any time; once begun it must arrive promptly.
        if (xeport::UserSocketRead(fd, frame, 1, -1) != 1) break;
        if (xeport::UserSocketRead(fd, frame + 1, 3, m_nIoTimeout) != 1) break;
        const uint32_t body = GetLE(frame);
        // The same limits as in Decode, tested before the read so that the body cannot run past
        // frame.
        if (body < 8 || body > 8 + 2 * Xe_DebugControlData::MAX_TEXT || (body & 1)) break;
        if (xeport::UserSocketRead(fd, frame + 4, body, m_nIoTimeout) != 1) break;
        Xe_DebugControlData msg;
        size_t used = 0;
        if (msg.Decode(frame, 4 + body, used) != 1) break;
        if (IsCommand(msg.nCommand)) {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            // There is room for one command; a newer one replaces one not yet taken.
            m_command = msg;
            m_bHasCommand = true;
            m_cond.notify_all();
            continue;
        }
        DoDebugContol(msg); // an unknown query comes back as it was
        if (!Send(msg)) break;
    }
    // Reached on any read, format or send failure. It also wakes a script that waits for a command
    // which can no longer come.
    CloseSocket();
}

// The order matters: the notice needs an open link, the shutdown lets the listener end, and the
// descriptor is closed only after the join. The join is made without m_mutex, which the listener
// needs to finish, and must not run on the listener thread itself. A repeated call finds nothing
// left to do.
void Xe_DebugContext::Clear() {
    SendCloseNotify();
    CloseSocket();
    if (m_listener.joinable()) m_listener.join();
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_fd >= 0) xeport::UserSocketClose(m_fd);
        m_fd = -1;
    }
    std::lock_guard<std::mutex> lock(g_contextMutex);
    // Another context may have connected since and taken this place; its registration must stay.
    if (g_context == this) {
        g_context = nullptr;
        if (XeGetScriptDebugLink() == this) XeSetScriptDebugLink(nullptr);
    }
}
