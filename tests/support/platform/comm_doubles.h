// Communication tests on the real hand-over: the platform global's own hidden window of
// each user-interface thread runs every busy signal (0x403), delivery (0x40D), deletion
// (0x409) and callback (0x407) that workers hand over. What the doubles add is a view:
// - HandOver: the log of a test, "busy+", "busy-" ("busy-gone" when the window ends the
//   busy state of a job whose form is gone), "delete" and "callback" in the order the
//   hidden windows handled them (deliveries are logged by their receivers), and the
//   knobs of the hand-over (refusing it, the post retry limit);
// - CommPlatformGlobal: a platform global whose hidden windows are watched for that log;
// - CommForm: a form of that platform global that records the codes it is given in
//   system-log mode;
// - RecordingReceiver: a receiver that logs each delivery;
// - RegistryGlobal: a CommPlatformGlobal with a registry of its own, and
//   ProtectedProxyInfo, the stored form of a proxy account.
// The user-interface thread pumps its messages with Pump while it waits.
#pragma once

#include <xeport/dpapi.h>
#include <xeport/threadid.h>
#include <xeport/user.h>
#include <xeport/winmsg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "XeBaseLib/Xe_AString.h"
#include "XePlatformLib/Xe_CacheMng.h"
#include "XePlatformLib/Xe_CommBase.h"
#include "XePlatformLib/Xe_Form.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_PlatformGlobalWnd32.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"
#include "XePlatformLib/Xe_Registry.h"
#include "xe_bin_dir.h"

namespace commtest {

constexpr UINT kBusy = XE_WM_PROCDLG;
constexpr UINT kDeliver = XE_WM_PROCTHREAD;
constexpr UINT kDelete = XE_WM_DELETEPARAM;
constexpr UINT kCallBack = XE_WM_CALLBACKFROMMAINWND;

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

// The log and the hidden windows of one test.
struct HandOver {
    std::mutex lock;
    std::vector<std::string> log;
    std::map<DWORD, HWND> windows; // the watched hidden window of each thread
    int busy = 0;                  // begins minus ends the windows handled
    Xe_PlatformGlobal* global = nullptr;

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
    // The calling thread's hidden window refuses every hand-over (as while its thread
    // clears its jobs), or takes them again.
    void Refuse(bool refuse) {
        if (global) global->RefuseHandOvers(refuse ? 1 : 0);
    }
    // How long a worker offers a hand-over that its window's queue does not take.
    static void PostLimit(DWORD ms) { XeGetHandOverSettings().nPostRetryMs = ms; }
};

inline HandOver*& Current() {
    static HandOver* current = nullptr;
    return current;
}

// The window procedures the watch stands in front of.
inline std::map<HWND, WNDPROC>& Watched() {
    static std::map<HWND, WNDPROC> watched;
    return watched;
}
inline std::mutex& WatchLock() {
    static std::mutex lock;
    return lock;
}

inline LRESULT CALLBACK WatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC original = nullptr;
    {
        std::lock_guard<std::mutex> hold(WatchLock());
        auto it = Watched().find(hwnd);
        if (it != Watched().end()) original = it->second;
    }
    if (HandOver* h = Current()) {
        switch (msg) {
        case kBusy:
            // 2: the window itself ends what it counted for a job whose form is gone.
            h->busy += wParam == 1 ? 1 : -1;
            h->Add(wParam == 1 ? "busy+" : wParam == 2 ? "busy-gone" : "busy-");
            break;
        case kDelete: h->Add("delete"); break;
        case kCallBack: h->Add("callback"); break;
        default: break;
        }
    }
    return original ? CallWindowProcW(original, hwnd, msg, wParam, lParam)
                    : DefWindowProcW(hwnd, msg, wParam, lParam);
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
        handOver.global = this;
        m_retryMs = XeGetHandOverSettings().nPostRetryMs;
        Watch(GetDefaultPlatformGlobalWnd32());
    }
    ~CommPlatformGlobal() override {
        GetCacheMng()->Clear();
        {
            // The windows get their own procedures back before they are destroyed.
            std::lock_guard<std::mutex> hold(WatchLock());
            for (auto& [thread, hwnd] : m_handOver.windows) {
                auto it = Watched().find(hwnd);
                if (it == Watched().end()) continue;
                if (IsWindow(hwnd)) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)it->second);
                Watched().erase(it);
            }
        }
        m_handOver.windows.clear();
        m_handOver.global = nullptr;
        XeGetHandOverSettings().nPostRetryMs = m_retryMs;
        Current() = nullptr;
    }
    // The calling thread gets a hidden window of its own, watched as well.
    void RegisterThread() {
        AddID(GetCurrentThreadId());
        Watch(m_threadWindows.GetThreadID((int)GetCurrentThreadId(), this));
    }

private:
    void Watch(Xe_PlatformGlobalWnd32* window) {
        if (!window || !window->m_hWnd) return;
        const HWND hwnd = window->m_hWnd;
        {
            std::lock_guard<std::mutex> hold(WatchLock());
            Watched()[hwnd] =
                (WNDPROC)SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)&WatchProc);
        }
        std::lock_guard<std::mutex> hold(m_handOver.lock);
        m_handOver.windows[window->GetThreadID()] = hwnd;
    }

    HandOver& m_handOver;
    DWORD m_retryMs = 0;
};

// A platform global that keeps the codes reported to it and takes the downloads it
// asked for itself; started once a test says so.
class ReportingGlobal : public CommPlatformGlobal {
public:
    explicit ReportingGlobal(HandOver& handOver) : CommPlatformGlobal(handOver) { SetInit(0); }
    LONG OnLoadScript(Xe_CommParam* job) override { return Xe_Container::OnLoadScript(job); }
    int IsSystemLogMode() override { return 1; }
    void AddLog(const Xe_WString&, int) override {}
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) codes.push_back(result.GetMessageW(i)->GetCode());
    }
    // Started, as a platform global is once its start document is in.
    void Ready() { m_nLoadState = XE_CONTAINER_STARTED; }
    int Reported(int code) const { return (int)std::count(codes.begin(), codes.end(), code); }
    std::vector<int> codes;
};

// Documents of the schemes served by the scripted adapter module (loaded by name from
// the program's folder, one adapter per scheme), fetched by the platform global's cache
// manager into a folder of the test's own cache; the adapters, or null when they cannot
// be made.
inline Xe_ProtocolAdpWrapMng* ServeFromTestAdapter(Xe_PlatformGlobal& global,
                                                   std::initializer_list<const char16_t*> schemes,
                                                   const char* cacheFolder) {
    Xe_ProtocolAdpWrapMng* protocols = global.GetProtocolMng();
    protocols->Init(2, 30, u"agent", XeBinDir().c_str(), nullptr, 0);
    protocols->SetContainer(&global);
    if (GetPlatformGlobalMng()->LoadComponentDll(XeBinDir().c_str(), u"1000", u"", u"XeTestAdp",
                                                 u"XeTestAdp") != 0)
        return nullptr;
    for (const char16_t* scheme : schemes)
        if (protocols->CreateProtocol(scheme, u"XeTestAdp", u"XeTestAdp", nullptr, nullptr, -1,
                                      0) != 0)
            return nullptr;
    Xe_CacheMng* cache = global.GetCacheMng();
    cache->m_pProtocols = protocols;
    cache->m_strBaseURL = u"tst://host/app/";
    const char* base = getenv("XDG_CACHE_HOME");
    cache->m_strCacheRoot =
        Xe_WString((std::string(base ? base : "/tmp") + "/" + cacheFolder).c_str(), -1, 65001);
    return protocols;
}

// A form of the platform global; its hand-overs go to the platform global, as every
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
