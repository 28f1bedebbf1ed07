// Script function calls: frames of registers and slots taken from a per-thread
// stack, parameters bound in place, the frame's scopes seen by name as contexts,
// and the entry points of Xe_ScriptFunc.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <xeport/threadid.h>

#include "XeClassLib/Xe_MessageList.h"
#include "XeScriptLib/Xe_Script.h"
#include "scriptlib/Xe_ScriptCode.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace xe_code {

namespace {

thread_local RunState t_run __attribute__((tls_model("initial-exec")));

} // namespace

// Where another thread asks a thread's run to stop: one cell per thread that runs
// scripts, taken at its first run and given back when it ends. stop holds the number
// of the run asked to stop, so that an ask that comes as a run ends never reaches the
// next one.
struct StopCell {
    std::atomic<DWORD> thread{0};
    std::atomic<uint32_t> run{0};
    std::atomic<uint32_t> stop{0};
};

namespace {

constexpr int kStopCells = 1024;
StopCell g_stopCells[kStopCells];

// Gives the thread's cell back when the thread ends.
struct StopCellEnd {
    StopCell* cell = nullptr;
    ~StopCellEnd() {
        if (!cell) return;
        cell->run.store(0, std::memory_order_relaxed);
        cell->stop.store(0, std::memory_order_relaxed);
        cell->thread.store(0, std::memory_order_release);
    }
};

StopCell* TakeStopCell() {
    static thread_local StopCellEnd end;
    const DWORD self = GetCurrentThreadId();
    for (StopCell& c : g_stopCells) {
        DWORD none = 0;
        if (c.thread.compare_exchange_strong(none, self, std::memory_order_acq_rel)) {
            end.cell = &c;
            return &c;
        }
    }
    return nullptr;
}

void BeginRun(RunState& rs) {
    if (!rs.stop) rs.stop = TakeStopCell();
    if (!rs.stop) return;
    rs.run += 2;
    rs.run |= 1;
    rs.stop->run.store(rs.run, std::memory_order_release);
}

void EndRun(RunState& rs) {
    if (rs.stop) rs.stop->run.store(rs.run + 1, std::memory_order_release);
}

// Nested runs may use this much native stack below the outermost call; deeper
// nesting ends the script as too deep a call would.
bool StackLeft(RunState& rs) {
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    return !rs.stackBase || here > rs.stackBase || (size_t)(rs.stackBase - here) < rs.stackBudget;
}

// A thread's frames with their registers and slots: frames are used
// last-out-first-in, so their storage is a stack of chunks that only grows;
// contexts are kept for the next calls.
class ThreadFrames {
public:
    ~ThreadFrames() {
        for (FrameCtx* c : m_ctx) delete c;
        for (Chunk& c : m_chunks) std::free(c.base);
    }
    FrameCtx* TakeCtx() {
        if (m_ctx.empty()) return new FrameCtx;
        FrameCtx* c = m_ctx.back();
        m_ctx.pop_back();
        return c;
    }
    void GiveCtx(FrameCtx* c) {
        if (m_ctx.size() < kKeep) m_ctx.push_back(c);
        else delete c;
    }
    // size bytes, aligned for variants; the mark to free back to.
    void* Alloc(size_t size, size_t& mark) {
        size = (size + 15) & ~(size_t)15;
        mark = (m_cur << 32) | m_used;
        if (m_cur < m_chunks.size() && m_used + size <= m_chunks[m_cur].size) {
            void* p = m_chunks[m_cur].base + m_used;
            m_used += size;
            return p;
        }
        // The next chunk that holds it (the rest of this one stays unused until the
        // frames above unwind).
        for (size_t k = m_cur + 1; k < m_chunks.size(); ++k)
            if (size <= m_chunks[k].size) {
                m_cur = k;
                m_used = size;
                return m_chunks[k].base;
            }
        const size_t want = size > kChunk ? size : kChunk;
        Chunk c{static_cast<char*>(std::malloc(want)), want};
        if (!c.base) return nullptr;
        m_chunks.push_back(c);
        m_cur = m_chunks.size() - 1;
        m_used = size;
        return c.base;
    }
    void Free(size_t mark) {
        m_cur = mark >> 32;
        m_used = mark & 0xFFFFFFFFu;
    }
    // Units a running call's script gave a new definition: kept until the
    // outermost call ends.
    std::vector<std::shared_ptr<Unit>> retired;

private:
    static constexpr size_t kKeep = 256;
    static constexpr size_t kChunk = 256 * 1024;
    struct Chunk {
        char* base;
        size_t size;
    };
    std::vector<FrameCtx*> m_ctx;
    std::vector<Chunk> m_chunks;
    size_t m_cur = 0, m_used = 0;
};

// Made on a thread's first call and given back when the thread ends; the pointer
// sits in the static TLS block, reached without a call.
thread_local ThreadFrames* t_frames __attribute__((tls_model("initial-exec"))) = nullptr;
thread_local bool t_framesGone __attribute__((tls_model("initial-exec"))) = false;
struct ThreadFramesEnd {
    ~ThreadFramesEnd() {
        t_framesGone = true;
        delete t_frames;
        t_frames = nullptr;
    }
};

ThreadFrames* Frames() {
    if (ThreadFrames* p = t_frames) return p;
    if (t_framesGone) return nullptr;
    static thread_local ThreadFramesEnd end;
    (void)end;
    t_frames = new ThreadFrames;
    return t_frames;
}

Xe_WString FrameText(const Xe_WString& name, int line) {
    Xe_WString text(u"Function:");
    text += name;
    text += u":";
    text += line + 1;
    return text;
}

} // namespace

RunState& Run() { return t_run; }

bool StopAsked(const RunState& rs) {
    return rs.stop && rs.stop->stop.load(std::memory_order_relaxed) == rs.run;
}

LONG Stopped(RunState& rs, Xe_Script* script, const Xe_WString& where) {
    if (!rs.abort) rs.abort = XE_EXPR_REPORT(script, XE_ERR_SCRIPT_STOPPED, where);
    return rs.abort;
}

bool TextTooLong(const RunState& rs, const Xe_Variant& left, const Xe_Variant& right) {
    if (left.vt != XE_VAR_STRING && right.vt != XE_VAR_STRING) return false;
    // A value that is no text becomes a short one.
    auto length = [](const Xe_Variant& v) -> long long {
        if (v.vt == XE_VAR_STRING) return v.GetConstStr() ? v.GetConstStr()->GetLength() : 0;
        if (v.vt == XE_VAR_BLOB) return (long long)v.ToString().GetLength();
        return 64;
    };
    const long long limit = rs.textLimit > 0 ? rs.textLimit : Xe_ScriptSettings::Get().GetTextLimit();
    return length(left) + length(right) > limit;
}

// ---------------------------------------------------------------- locals

Xe_Variable* FindByName(Frame* f, int scope, const Xe_WString& name) {
    const Unit& u = *f->unit;
    for (int s = scope; s >= 0; s = u.scopes[s].parent) {
        const int slot = u.scopes[s].Find(name);
        if (slot >= 0 && f->P[slot]) return &f->S[slot];
        if (Xe_VariableList* list = f->List(s)) {
            const int at = list->FindId(name);
            if (at >= 0) return list->GetSafeItem(at);
        }
    }
    return nullptr;
}

Xe_Variable* FindLocal(Frame* f, const NameRef& ref) {
    if (!f->dyn) {
        for (int slot : ref.slots)
            if (f->P[slot]) return &f->S[slot];
        return nullptr;
    }
    return FindByName(f, ref.scope, ref.name);
}

void Declare(Frame* f, int scope, const Xe_WString& name, const Xe_Variant& value) {
    const int slot = f->unit->scopes[scope].Find(name);
    if (slot >= 0) {
        Xe_Variable& v = f->S[slot];
        if (f->P[slot]) {
            // the variable's value replaced (through a reference, as a list writes)
            v.GetVar().Set(value);
        } else {
            v.GetVar().Clear();
            v.GetVar().Set(value);
            f->P[slot] = 1;
        }
        return;
    }
    FrameExtra& x = f->Extra();
    if ((size_t)scope >= x.lists.size()) x.lists.resize(scope + 1);
    if (!x.lists[scope]) x.lists[scope] = std::make_unique<Xe_VariableList>();
    Xe_VariableList& list = *x.lists[scope];
    const int before = list.Count();
    list.AddVariable(name, value);
    f->dyn += list.Count() - before;
}

Xe_ExprObject* Ctx(Frame* f) {
    if (!f->unit->function) return f->context;
    if (!f->ctx) {
        ThreadFrames* tf = Frames();
        FrameCtx* c = tf ? tf->TakeCtx() : new FrameCtx;
        c->Attach(f, -1);
        f->ctx = c;
    }
    return f->ctx;
}

// ---------------------------------------------------------------- FrameCtx

void FrameCtx::Attach(Frame* frame, int scope) {
    m_frame = frame;
    m_scope = scope;
    m_orphan = false;
    SetParentCtx(frame->script);
    SetScript(frame->script);
}

void FrameCtx::Detach() {
    m_frame = nullptr;
    m_vars.Clear();
    m_chainViews.clear();
}

int FrameCtx::ScopeNow() const { return m_scope >= 0 ? m_scope : m_frame->curScope; }

void FrameCtx::DestroyObject() {
    // Kept by someone past its call: it goes when they let it go.
    if (m_orphan) delete this;
}

LONG FrameCtx::AddCtxVar(const Xe_WString& name, const Xe_Variant& value) {
    if (!m_frame) return Xe_ScriptContext::AddCtxVar(name, value);
    Declare(m_frame, ScopeNow(), name, value);
    return 0;
}

LONG FrameCtx::GetCtxVar(const Xe_WString& name, Xe_Variable** variable, Xe_Variant* value) {
    if (!m_frame) return Xe_ScriptContext::GetCtxVar(name, variable, value);
    if (Xe_Variable* v = FindByName(m_frame, ScopeNow(), name)) {
        if (v >= m_frame->S && v < m_frame->S + m_frame->unit->Slots())
            NamedSlot(m_frame, (int)(v - m_frame->S));
        if (variable) *variable = v;
        else if (value) value->Set(v->GetVar());
        return 0;
    }
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->GetCtxVar(name, variable, value) : XE_EXPR_NOTFOUND;
}

LONG FrameCtx::SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int create) {
    if (!m_frame) return Xe_ScriptContext::SetCtxVar(name, value, create);
    if (Xe_Variable* v = FindByName(m_frame, ScopeNow(), name)) {
        v->GetVar().Set(value);
        return 0;
    }
    Xe_ExprObject* p = GetParentCtx();
    if (p && p->SetCtxVar(name, value, 0) == 0) return 0;
    if (!create) return XE_EXPR_NOTFOUND;
    Declare(m_frame, ScopeNow(), name, value);
    return 0;
}

int FrameCtx::GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    if (!m_frame) return Xe_ScriptContext::GetVarType(name, info);
    if (FindByName(m_frame, ScopeNow(), name)) {
        info.SetVarType(nullptr, name, nullptr);
        return XE_EXPR_KIND_VARIABLE;
    }
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->GetVarType(name, info) : XE_EXPR_NOTFOUND;
}

void FrameCtx::AddVariableListChain(Xe_VariableListChain& chain) {
    if (!m_frame) return Xe_ScriptContext::AddVariableListChain(chain);
    // One list per scope from this one out: its variables as references.
    m_chainViews.clear();
    const Unit& u = *m_frame->unit;
    for (int s = ScopeNow(); s >= 0; s = u.scopes[s].parent) {
        auto view = std::make_unique<Xe_VariableList>();
        for (const auto& e : u.scopes[s].byName)
            if (m_frame->P[e.second]) view->AddRefVariable(e.first, &m_frame->S[e.second].GetVar());
        if (Xe_VariableList* list = m_frame->List(s))
            for (int i = 0, n = list->Count(); i < n; ++i)
                if (Xe_Variable* v = list->GetSafeItem(i)) view->AddRefVariable(v->GetId(), &v->GetVar());
        chain.Add(view.get());
        m_chainViews.push_back(std::move(view));
    }
    if (Xe_ExprObject* p = GetParentCtx()) p->AddVariableListChain(chain);
}

std::vector<const Xe_Variable*> FrameCtx::OwnVars() {
    std::vector<const Xe_Variable*> out;
    if (!m_frame) return out;
    const int s = ScopeNow();
    const Scope& sc = m_frame->unit->scopes[s];
    for (const auto& e : sc.byName)
        if (m_frame->P[e.second]) out.push_back(NamedSlot(m_frame, e.second));
    if (const Xe_VariableList* list = m_frame->List(s))
        for (int i = 0, n = list->Count(); i < n; ++i)
            if (const Xe_Variable* v = list->GetItem(i)) out.push_back(v);
    std::sort(out.begin(), out.end(), [](const Xe_Variable* a, const Xe_Variable* b) {
        return xe_stricmp2W(a->GetId(), b->GetId()) < 0;
    });
    return out;
}

int FrameCtx::GetOwnVarCount() {
    if (!m_frame) return Xe_ScriptContext::GetOwnVarCount();
    return (int)OwnVars().size();
}

const Xe_Variable* FrameCtx::GetOwnVar(int index) {
    if (!m_frame) return Xe_ScriptContext::GetOwnVar(index);
    std::vector<const Xe_Variable*> vars = OwnVars();
    return index >= 0 && index < (int)vars.size() ? vars[index] : nullptr;
}

// ---------------------------------------------------------------- calls

namespace {

// A context handed back: kept for the next call unless someone still holds it,
// who then sees an empty scope and lets it go.
void ReleaseCtx(FrameCtx* c) {
    c->Detach();
    if (c->GetRefCount() != 1) {
        c->m_orphan = true;
        c->Release();
        return;
    }
    if (ThreadFrames* tf = Frames()) tf->GiveCtx(c);
    else delete c;
}

// The call's arguments as the parameters' slots: a reference argument makes the
// parameter refer to its target, any other is copied (or moved).
void BindArgument(Xe_Variant& own, Xe_Variant* arg, bool move) {
    own.Clear();
    if (!arg) return;
    if (arg->vt == XE_VAR_REFERENCE && arg->GetConstReference()) {
        own.SetReference(arg->GetConstReference());
    } else if (move) {
        std::memcpy(static_cast<void*>(&own), static_cast<const void*>(arg), sizeof own);
        arg->Init();
    } else {
        own = *arg;
    }
}

} // namespace

LONG EnterCall(Xe_ScriptFunc* fn, Xe_Variant* args, int count, bool move, Frame*& out) {
    out = nullptr;
    RunState& rs = t_run;
    if (rs.depth == 0) {
        rs.abort = 0;
        rs.steps = 0;
        const Xe_ScriptSettings& settings = Xe_ScriptSettings::Get();
        rs.stepLimit = settings.GetStepLimit();
        rs.textLimit = settings.GetTextLimit();
        rs.callDepth = settings.GetCallDepth();
        rs.stackBase = static_cast<const char*>(__builtin_frame_address(0));
        // Never more than the thread has, less a reserve for what the evaluator and
        // the host's callbacks need at the deepest point.
        rs.stackBudget = (size_t)settings.GetStackBudget();
        const size_t left = XeThreadStackLeft();
        const size_t reserve = 512 * 1024;
        if (left && left < rs.stackBudget + reserve) rs.stackBudget = left > 2 * reserve ? left - reserve : left / 2;
    } else if (rs.abort) {
        return rs.abort;
    } else if (StopAsked(rs)) {
        return Stopped(rs, fn->GetScript(), fn->GetName());
    }
    if (rs.depth >= rs.callDepth || !StackLeft(rs)) {
        // Ends every running call instead of running the native stack out.
        rs.abort = XE_EXPR_REPORT(fn->GetScript(), XE_ERR_SCRIPT_CALLDEPTH, fn->GetName());
        return rs.abort;
    }
    Unit& u = *fn->RunnableCode();
    ThreadFrames* tf = Frames();
    size_t mark = 0;
    char* mem = static_cast<char*>(tf ? tf->Alloc(u.frameBytes, mark) : std::malloc(u.frameBytes));
    if (!mem) return XE_EXPR_REPORT(fn->GetScript(), XE_ERR_SCRIPT_CALLDEPTH, fn->GetName());
    const int regs = u.registers, slots = u.Slots();
    Frame* f = new (mem) Frame;
    char* at = mem + ((sizeof(Frame) + 15) & ~(size_t)15);
    f->S = reinterpret_cast<Xe_Variable*>(at);
    at += sizeof(Xe_Variable) * slots;
    f->C = reinterpret_cast<Xe_ScriptFunc**>(at);
    at += sizeof(Xe_ScriptFunc*) * u.Callees();
    f->P = reinterpret_cast<uint8_t*>(at);
    at += ((size_t)slots + 15) & ~(size_t)15;
    f->R = reinterpret_cast<Xe_Variant*>(at);
    // Empty variables, no callees, nothing present and empty variants are all
    // zero bytes; registers no code written so far can reach stay as they are
    // until a continuation compiled later takes them (ReadyRegisters).
    f->regsReady = u.regsTaken < regs ? u.regsTaken : regs;
    std::memset(static_cast<void*>(f->S), 0,
                (size_t)(reinterpret_cast<char*>(f->R + f->regsReady) - reinterpret_cast<char*>(f->S)));
#ifndef NDEBUG
    // No variant at all where nothing was made ready: a missed ReadyRegisters
    // fails at once instead of only when the arena's bytes happen to be stale.
    std::memset(static_cast<void*>(f->R + f->regsReady), 0xA5, sizeof(Xe_Variant) * (size_t)(regs - f->regsReady));
#endif
    f->arenaMark = tf ? mark : ~(size_t)0;
    f->unit = &u;
    f->func = fn;
    f->script = fn->GetScript();
    // Parameters in order: a later one of the same name wins.
    for (int i = 0, n = (int)u.paramSlots.size(); i < n; ++i) {
        const int slot = u.paramSlots[i];
        if (slot < 0) continue;
        BindArgument(f->S[slot].GetVar(), i < count ? &args[i] : nullptr, move);
        f->P[slot] = 1;
    }
    if (Xe_ScriptDebugLink* link = DebugLink()) {
        Ctx(f);
        FrameExtra& x = f->Extra();
        x.views.assign(u.scopes.size(), nullptr);
        FrameCtx* view = new FrameCtx;
        view->Attach(f, 0);
        x.views[0] = view;
        link->PushCallFrame(100, f->script, fn, view, u.firstLine, FrameText(u.name, u.firstLine));
        f->funcPushed = true;
    }
    if (rs.depth == 0) BeginRun(rs);
    ++rs.depth;
    out = f;
    return 0;
}

LONG LeaveCall(Frame* f, LONG rc) {
    RunState& rs = t_run;
    --rs.depth;
    Xe_Variant& result = f->value;
    if (result.vt == XE_VAR_REFERENCE) {
        // The function's variables die with its frame: hand out the value.
        const Xe_Variant* target = result.GetConstReference();
        while (target && target->vt == XE_VAR_REFERENCE) target = target->GetConstReference();
        Xe_Variant keep;
        if (target) keep.Set(*target);
        result.Clear();
        result.Set(keep);
    }
    if (f->extra || f->funcPushed) {
        if (Xe_ScriptDebugLink* link = DebugLink()) {
            // Blocks still open (a return, a stop) close innermost first.
            while (f->extra && !f->extra->dbgPushed.empty()) PopScopeFrame(f, f->extra->dbgPushed.back());
            if (f->funcPushed) {
                link->PopCallFrame(100, f->script, f->func, f->extra->views[0]);
                if (link->GetDebugMode() == 400 && link->GetStepFunc() == f->func) link->SetDebugBreakMode(300);
            }
        }
        if (f->extra) f->extra->dbgPushed.clear();
        f->funcPushed = false;
    }
    if (rs.depth == 0) {
        EndRun(rs);
        if (t_frames) t_frames->retired.clear();
    }
    if (rs.abort) {
        rc = rs.abort;
        if (rs.depth == 0) rs.abort = 0;
        return rc;
    }
    if (rc == XE_SOP_CONTINUE || rc == XE_SOP_BREAK || rc == XE_SOP_RETURN) rc = 0;
    return rc;
}

namespace {

void ReleaseView(FrameCtx*& v) {
    if (!v) return;
    v->Detach();
    if (v->GetRefCount() != 1) {
        v->m_orphan = true;
        v->Release();
    } else {
        delete v;
    }
    v = nullptr;
}

} // namespace

void FreeFrame(Frame* f) {
    const Unit& u = *f->unit;
    for (int i = 0, n = f->regsReady; i < n; ++i)
        if (f->R[i].vt != XE_VAR_NULL) f->R[i].Clear();
    for (int i = 0, n = u.Slots(); i < n; ++i) {
        Xe_Variable& v = f->S[i];
        if (v.GetVar().vt != XE_VAR_NULL) v.GetVar().Clear();
        if (!v.GetId().IsEmpty()) v.m_strId.Empty();
    }
    if (f->ctx) ReleaseCtx(f->ctx);
    if (f->extra)
        for (FrameCtx*& v : f->extra->views) ReleaseView(v);
    const size_t mark = f->arenaMark;
    f->~Frame();
    if (mark == ~(size_t)0) std::free(f);
    else if (ThreadFrames* tf = t_frames) tf->Free(mark);
}

void ReadyRegisters(Frame* f) {
    const int from = f->regsReady, to = f->unit->regsTaken;
    std::memset(static_cast<void*>(f->R + from), 0, sizeof(Xe_Variant) * (size_t)(to - from));
    f->regsReady = to;
}

void PushScopeFrame(Frame* f, int s, const Xe_WString& tag, int line) {
    Xe_ScriptDebugLink* link = DebugLink();
    if (!link) return;
    FrameExtra& x = f->Extra();
    if (x.views.size() < f->unit->scopes.size()) x.views.resize(f->unit->scopes.size(), nullptr);
    if (!x.views[s]) {
        x.views[s] = new FrameCtx;
        x.views[s]->Attach(f, s);
    }
    Xe_WString text(tag);
    text += line + 1;
    link->PushCallFrame(200, f->script, f->func, x.views[s], line, text);
    x.dbgPushed.push_back(s);
}

void PopScopeFrame(Frame* f, int s) {
    if (!f->extra || f->extra->dbgPushed.empty() || f->extra->dbgPushed.back() != s) return;
    f->extra->dbgPushed.pop_back();
    if (Xe_ScriptDebugLink* link = DebugLink())
        link->PopCallFrame(200, f->script, f->func, f->extra->views[s]);
}

void LeaveScope(Frame* f, int s) {
    PopScopeFrame(f, s);
    const Scope& sc = f->unit->scopes[s];
    for (int k = sc.first, n = sc.first + sc.count; k < n; ++k) {
        if (!f->P[k]) continue;
        f->P[k] = 0;
        Xe_Variable& v = f->S[k];
        v.GetVar().Clear();
        if (!v.GetId().IsEmpty()) v.m_strId.Empty();
    }
    if (Xe_VariableList* list = f->List(s)) {
        f->dyn -= list->Count();
        f->extra->lists[s].reset();
    }
    f->curScope = sc.parent >= 0 ? sc.parent : 0;
}

LONG AfterEval(Frame* f, LONG rc) {
    if (rc == XE_EXPR_CHECKHOST) {
        Xe_ExprObject* host = f->script ? f->script->GetParentCtx() : nullptr;
        if (!host || !Xe_Object::IsValid(host)) return XE_EXPR_HOSTGONE;
    }
    return rc;
}

} // namespace xe_code

// ---------------------------------------------------------------- Xe_ScriptFunc

using namespace xe_code;

std::shared_ptr<Unit> Xe_ScriptFunc::Code() {
    RunnableCode();
    return m_pUnit;
}

xe_code::Unit* Xe_ScriptFunc::RunnableCode() {
    Unit* u = m_pUnit.get();
    if (!u || u->paramsItems != m_params.Identity() || u->paramsCount != m_params.Count() ||
        u->bodyItems != m_body.Identity() || u->bodyCount != m_body.Count()) {
        RetireCode();
        m_pUnit = CompileFunction(*this);
        u = m_pUnit.get();
    }
    return u;
}

void Xe_ScriptFunc::RetireCode() {
    // Code that may be running on this thread stays until the outermost call ends.
    if (m_pUnit && t_run.depth > 0)
        if (ThreadFrames* tf = Frames()) tf->retired.push_back(m_pUnit);
    m_pUnit.reset();
}

void Xe_ScriptFunc::Compile() { RunnableCode(); }

LONG Xe_ScriptFunc::ExecFunc(const Xe_VariantList* args, Xe_Variant& result) {
    result.Clear();
    std::vector<Xe_Variant> copies;
    const int n = args ? args->Count() : 0;
    copies.resize(n);
    for (int i = 0; i < n; ++i) {
        const Xe_Variant* a = args->GetItem(i);
        if (!a) continue;
        if (a->vt == XE_VAR_REFERENCE && a->GetConstReference()) copies[i].SetReference(a->GetConstReference());
        else copies[i].Set(*a);
    }
    return RunCall(copies.data(), n, result);
}

LONG Xe_ScriptFunc::ExecFuncValues(const Xe_Variant* const* args, int count, Xe_Variant& result) {
    result.Clear();
    if (!args) count = 0;
    std::vector<Xe_Variant> copies((size_t)(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const Xe_Variant* a = args[i];
        if (!a) continue;
        if (a->vt == XE_VAR_REFERENCE && a->GetConstReference()) copies[i].SetReference(a->GetConstReference());
        else copies[i].Set(*a);
    }
    return RunCall(copies.data(), count, result);
}

LONG Xe_ScriptFunc::RunCall(Xe_Variant* args, int count, Xe_Variant& result) {
    Frame* f = nullptr;
    LONG rc = EnterCall(this, args, count, true, f);
    if (rc) return rc;
    f->result = &result;
    const Chunk& code = *f->unit->chunks.front();
    return Execute(f, code.code.data(), code.consts.data());
}

int XeScriptStopThread(DWORD threadId) {
    if (!threadId) return 0;
    for (StopCell& c : g_stopCells) {
        if (c.thread.load(std::memory_order_acquire) != threadId) continue;
        const uint32_t run = c.run.load(std::memory_order_acquire);
        if (!(run & 1)) return 0;
        c.stop.store(run, std::memory_order_release);
        return 1;
    }
    return 0;
}

LONG Xe_ScriptFunc::CheckDebugBreak(int line, const WCHAR*) {
    Xe_ScriptDebugLink* link = DebugLink();
    if (!link) return 0;
    const int mode = link->GetDebugMode();
    if (mode == 0) return 0;
    link->SetCurLineNo(line);
    bool stop = false;
    if (mode == 200) stop = true;
    else if (mode == 300) stop = link->GetStepFunc() == this;
    else if (mode == 500)
        stop = !xe_stricmp2W(link->GetTargetSrc(), m_strSource) && link->GetTargetLine() == line + 1;
    if (!stop && line >= 0 && link->IsBreakLine(m_strSource, line + 1)) stop = true;
    if (!stop) return 0;
    link->SetDebugMode(900);
    if (link->SendDebugBreak(m_strSource, line) != 900) return 0;
    // The debugger ends the run: every running call returns, the host exits.
    RunState& rs = t_run;
    if (!rs.abort) rs.abort = XE_EXPR_HOSTGONE;
    return rs.abort;
}
