// Message boxes through the host's service; the scripted service of tests.
#include <xeport/lasterror.h>

#include <atomic>

#include "port/user/state.h"

using namespace xeport::ui;

namespace {

// Answers message boxes without drawing them: a request's type is checked against the button
// table, the request goes to the service held in the shared state, and the reply counts only if it
// names one of the box's buttons. With no service, the default button answers at once. A script
// object installs itself as the service for its lifetime, replays queued answers and records the
// requests. It puts back the service it found, so nested scripts must be destroyed in reverse
// order of creation.
std::atomic<unsigned> g_beeps{0};

} // namespace

namespace xeport {

unsigned MessageBeepCount() {
    return g_beeps.load();
}

int MessageBoxButtons(UINT type, int* ids) {
    static const int kSets[7][3] = {
        {IDOK, 0, 0},
        {IDOK, IDCANCEL, 0},
        {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, 0},
        {IDRETRY, IDCANCEL, 0},
        {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
    };
    const UINT set = type & MB_TYPEMASK;
    // The table has rows 0 to 6; a larger type yields 0, which callers take as an invalid type.
    if (set > 6) return 0;
    int n = 0;
    for (int id : kSets[set])
        if (id) ids[n++] = id;
    // Help is added last, so a set of three grows to four: ids must have room for 4.
    if (type & MB_HELP) ids[n++] = IDHELP;
    return n;
}

int MessageBoxDefaultButton(UINT type) {
    int ids[4];
    const int n = MessageBoxButtons(type, ids);
    if (!n) return 0;
    const int which = (int)((type & MB_DEFMASK) >> 8);
    // MB_YESNO with MB_DEFBUTTON3 gives which = 2 but n = 2, so the first button, Yes, is the
    // default.
    return ids[which < n ? which : 0];
}

MessageBoxService SetMessageBoxService(MessageBoxService service, void* context,
                                       void** previousContext) {
    State& s = S();
    Lock lock(s.mu);
    MessageBoxService old = s.msgBoxService;
    if (previousContext) *previousContext = s.msgBoxContext;
    s.msgBoxService = service;
    s.msgBoxContext = context;
    return old;
}

MessageBoxScript::MessageBoxScript() {
    m_previous = SetMessageBoxService(&MessageBoxScript::Answer, this, &m_previousContext);
}

MessageBoxScript::~MessageBoxScript() {
    SetMessageBoxService(m_previous, m_previousContext);
}

void MessageBoxScript::Push(int answer) {
    m_answers.push_back(answer);
}

int MessageBoxScript::Count() const {
    return (int)m_shown.size();
}

const MessageBoxScript::Shown& MessageBoxScript::At(int index) const {
    return m_shown.at((size_t)index);
}

int MessageBoxScript::Answer(void* context, const MessageBoxRequest* request) {
    auto* self = (MessageBoxScript*)context;
    // Once the queued answers run out, the default button answers and m_next stays put.
    const int answer = self->m_next < self->m_answers.size()
                           ? self->m_answers[self->m_next++]
                           : MessageBoxDefaultButton(request->type);
    self->m_shown.push_back(
        Shown{request->owner, request->text, request->caption, request->type, answer});
    return answer;
}

} // namespace xeport

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    int ids[4];
    const int n = xeport::MessageBoxButtons(type, ids);
    if (!n) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    xeport::MessageBoxService service;
    void* context;
    {
        State& s = S();
        // Service and context are copied under one lock so that they match; the call itself runs
        // unlocked.
        Lock lock(s.mu);
        service = s.msgBoxService;
        context = s.msgBoxContext;
    }
    const xeport::MessageBoxRequest request{owner, text ? text : u"", caption ? caption : u"Error",
                                            type};
    const int answer = service ? service(context, &request) : xeport::MessageBoxDefaultButton(type);
    for (int i = 0; i < n; ++i)
        if (ids[i] == answer) return answer;
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

BOOL MessageBeep(UINT) {
    ++g_beeps;
    return TRUE;
}
