// Doubles for tests of communication jobs, until the real classes carry these services:
// - HiddenWindow: one window of the layer per user-interface thread with the handlers of
//   the busy (0x403), delivery (0x40D), deletion (0x409) and callback (0x407) messages;
// - CommPlatformGlobal: a platform global whose hand-over operations reach those windows
//   (posting from workers, retried every 10 ms and bounded; sending on the window's own
//   thread), with a log of what the windows handled;
// - CommForm: a form of that platform global that forwards the hand-over operations to it
//   and records the codes it is given in system-log mode;
// - RecordingReceiver: a receiver that logs each delivery;
// - RegistryGlobal: a CommPlatformGlobal with a registry of its own, and
//   ProtectedProxyInfo, the stored form of a proxy account.
// The user-interface thread pumps its messages with Pump while it waits.
#pragma once

#include <xeport/dpapi.h>
#include <xeport/threadid.h>
#include <xeport/user.h>
#include <xeport/winmsg.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Xe_AString.h"
#include "Xe_CacheMng.h"
#include "Xe_CommBase.h"
#include "Xe_Form.h"
#include "Xe_PlatformGlobal.h"
#include "Xe_ProtocolAdp.h"
#include "Xe_Registry.h"

namespace commtest {

constexpr UINT kBusy = 0x403;
constexpr UINT kDeliver = 0x40D;
constexpr UINT kDelete = 0x409;
constexpr UINT kCallBack = 0x407;

// Real milliseconds; the layer's clock may be pinned by a test.
inline long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline std::string Utf8(const WCHAR* s) {
    const Xe_AString utf8(s ? s : u"", -1, 65001);
    const char* bytes = utf8;
    return bytes ? bytes : "";
}

// What a posted message carries; freed by the handler.
struct Post {
    Xe_CommParam* job = nullptr;
    int begin = 0;
    Xe_ProtocolObject* object = nullptr;
    void* data = nullptr;
    Xe_ThreadSyncEvent* done = nullptr;
};

class CommPlatformGlobal;

// The log and the window table of the doubles; one per test.
struct HandOver {
    std::mutex lock;
    std::vector<std::string> log;
    std::map<DWORD, HWND> windows;
    int busy = 0;            // begins minus ends
    int refusePosts = 0;     // while set, every post is refused (a full queue)
    int postLimitMs = 30000; // how long a post is retried
    Xe_CacheMng* manager = nullptr;

    void Add(std::string line) {
        std::lock_guard<std::mutex> hold(lock);
        log.push_back(std::move(line));
    }
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> hold(lock);
        return log;
    }
    HWND WindowOf(DWORD thread) {
        std::lock_guard<std::mutex> hold(lock);
        auto it = windows.find(thread);
        return it == windows.end() ? nullptr : it->second;
    }
};

inline HandOver*& Current() {
    static HandOver* current = nullptr;
    return current;
}

inline LRESULT CALLBACK HiddenProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HandOver* h = Current();
    if (!h || (msg != kBusy && msg != kDeliver && msg != kDelete && msg != kCallBack))
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    Post* post = reinterpret_cast<Post*>(wParam);
    switch (msg) {
    case kBusy:
        h->busy += post->begin ? 1 : -1;
        h->Add(post->begin ? "busy+" : "busy-");
        break;
    case kDeliver:
        if (h->manager) h->manager->RunMainThread(post->job);
        break;
    case kDelete:
        h->Add("delete");
        if (h->manager) h->manager->DeleteCommParam(post->job);
        break;
    case kCallBack:
        h->Add("callback");
        if (post->object) post->object->CallBackFromMainWnd(post->data);
        break;
    }
    if (post->done) post->done->SetEvent();
    if (lParam) delete post;
    return 0;
}

inline const WCHAR* HiddenClass() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HiddenProc;
        wc.lpszClassName = u"XeTestHiddenWindow";
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    return u"XeTestHiddenWindow";
}

// Runs the calling thread's messages until done answers true or the time runs out (real
// time); true when done.
inline bool Pump(const std::function<bool()>& done, int ms = 5000) {
    const long long start = NowMs();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (done()) return true;
        if ((int)(NowMs() - start) > ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class CommPlatformGlobal : public Xe_PlatformGlobal {
public:
    explicit CommPlatformGlobal(HandOver& handOver) : m_handOver(handOver) {
        Current() = &handOver;
        handOver.manager = GetCacheMng();
        RegisterThread();
    }
    ~CommPlatformGlobal() override {
        GetCacheMng()->Clear();
        for (auto& [thread, hwnd] : m_handOver.windows) DestroyWindow(hwnd);
        m_handOver.windows.clear();
        Current() = nullptr;
    }
    // The calling thread's hidden window.
    void RegisterThread() {
        HWND hwnd = CreateWindowExW(0, HiddenClass(), u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    nullptr, nullptr);
        std::lock_guard<std::mutex> hold(m_handOver.lock);
        m_handOver.windows[GetCurrentThreadId()] = hwnd;
    }

    void ShowProcDlg(Xe_CommParam* job, int begin) override {
        Post post;
        post.job = job;
        post.begin = begin;
        HandTo(job, kBusy, post);
    }
    void RunThread(Xe_CommParam* job) override {
        Post post;
        post.job = job;
        HandTo(job, kDeliver, post);
    }
    void SetEventThreadDeleteParam(Xe_CommBase*, Xe_CommParam* job) override {
        HWND hwnd = m_handOver.WindowOf(job->m_nCreatorThread);
        auto* post = new Post;
        post->job = job;
        if (!PostRetried(hwnd, kDelete, post)) delete post;
    }
    void CallBackFromMainWnd(int threadId, Xe_ProtocolObject* object, void* data) override {
        static std::mutex callbacks;
        std::lock_guard<std::mutex> hold(callbacks);
        HWND hwnd = m_handOver.WindowOf((DWORD)threadId);
        if (!hwnd) return;
        Post post;
        post.object = object;
        post.data = data;
        if (threadId == 0 || (DWORD)threadId == GetCurrentThreadId()) {
            SendMessageW(hwnd, kCallBack, (WPARAM)&post, 0);
            return;
        }
        Wait(hwnd, kCallBack, post, nullptr);
    }

private:
    // On the window's own thread the message is sent; from another thread it is posted
    // and waited for. A post given up is a stop of the job.
    void HandTo(Xe_CommParam* job, UINT msg, Post& post) {
        HWND hwnd = m_handOver.WindowOf(job->m_nCreatorThread);
        if (!hwnd) return;
        if (GetCurrentThreadId() == job->m_nCreatorThread) {
            SendMessageW(hwnd, msg, (WPARAM)&post, 0);
            return;
        }
        Wait(hwnd, msg, post, job);
    }
    void Wait(HWND hwnd, UINT msg, const Post& post, Xe_CommParam* job) {
        auto* posted = new Post(post);
        posted->done = Xe_ThreadSyncEvent::Create();
        Xe_ThreadSyncEvent* done = posted->done;
        if (!PostRetried(hwnd, msg, posted)) {
            delete posted;
            done->SetEvent();
            done->Lock();
            if (job) job->HandOverLost();
            return;
        }
        done->Lock();
    }
    bool PostRetried(HWND hwnd, UINT msg, Post* post) {
        const long long start = NowMs();
        for (;;) {
            if (!m_handOver.refusePosts && PostMessageW(hwnd, msg, (WPARAM)post, 1)) return true;
            if (!IsWindow(hwnd)) return false;
            if ((int)(NowMs() - start) >= m_handOver.postLimitMs) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    HandOver& m_handOver;
};

// A form of the platform global; the hand-over operations go to the platform global as a
// form's do. Codes it is given in system-log mode are kept.
class CommForm : public Xe_Form {
public:
    explicit CommForm(CommPlatformGlobal& global) {
        SetID(u"form");
        m_bEmbedded = 0;
        SetPlatformGlobal(&global);
        SetParentCtx(&global);
    }
    int IsSystemLogMode() override { return 1; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) codes.push_back(result.GetMessageW(i)->GetCode());
    }
    void ShowProcDlg(Xe_CommParam* job, int begin) override {
        GetPlatformGlobal()->ShowProcDlg(job, begin);
    }
    void RunThread(Xe_CommParam* job) override { GetPlatformGlobal()->RunThread(job); }
    void SetEventThreadDeleteParam(Xe_CommBase* receiver, Xe_CommParam* job) override {
        GetPlatformGlobal()->SetEventThreadDeleteParam(receiver, job);
    }
    void CallBackFromMainWnd(int threadId, Xe_ProtocolObject* object, void* data) override {
        GetPlatformGlobal()->CallBackFromMainWnd(threadId, object, data);
    }
    int Reported(int code) const {
        int n = 0;
        for (int c : codes) n += c == code;
        return n;
    }
    std::vector<int> codes;
};

// Logs "Stream", "DSList" or "NextData" with the part kind and the answer text, into the
// hand-over log so that deliveries and busy messages appear in one order.
class RecordingReceiver : public Xe_CommBase {
public:
    RecordingReceiver(HandOver& handOver, Xe_Container* context, const char16_t* kind = u"")
        : m_handOver(handOver) {
        m_strName = kind;
        Initialize(context);
    }
    LONG SetStream(Xe_CommParam* job) override { return Record("Stream", job); }
    LONG SetDSList(Xe_CommParam* job) override { return Record("DSList", job); }
    LONG SetNextData(Xe_CommParam* job) override { return Record("NextData", job); }

    std::function<void(Xe_CommParam*)> onDelivery; // runs after each record
    std::vector<Xe_WString> answerVarIds;          // of the last delivery
    int errorCode = 0;
    Xe_WString answer;
    int deliveries = 0;

private:
    LONG Record(const char* what, Xe_CommParam* job) {
        ++deliveries;
        answer = Xe_WString((const char*)job->m_answer, job->m_answer.GetLength(), 65001);
        answerVarIds.clear();
        for (int i = 0; i < job->m_answerVars.Count(); ++i)
            answerVarIds.push_back(job->m_answerVars.Id(i));
        errorCode = job->m_nErrorCode;
        m_handOver.Add(std::string(what) + ":" + std::to_string(job->m_nPartKind));
        if (onDelivery) onDelivery(job);
        return 0;
    }
    HandOver& m_handOver;
};

// A platform global with a registry of its own.
class RegistryGlobal : public CommPlatformGlobal {
public:
    using CommPlatformGlobal::CommPlatformGlobal;
    Xe_WString GetRegistryValue(const Xe_WString& name) override {
        return values.Str((const WCHAR*)name);
    }
    int SetRegistryValue(const Xe_WString& name, const Xe_WString& value) override {
        values.AddStr(name, value, 1);
        return 0;
    }
    Xe_NamedStrList values;
};

// The "ProxyInfo" value of an account ("user:password") as the settings store it:
// the Base64 text of the account, protected for the current user, in Base64; empty
// when protection fails.
inline Xe_WString ProtectedProxyInfo(const std::string& account) {
    Xe_Buffer plain((const BYTE*)account.data(), (LONG)account.size());
    const Xe_AString encoded = plain.EncodeBase64();
    DATA_BLOB in{(DWORD)encoded.GetLength(), (BYTE*)(const char*)encoded};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out)) return Xe_WString();
    Xe_Buffer blob(out.pbData, (LONG)out.cbData);
    LocalFree(out.pbData);
    const Xe_AString stored = blob.EncodeBase64();
    return Xe_WString((const char*)stored);
}

} // namespace commtest
