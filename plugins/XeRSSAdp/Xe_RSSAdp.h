// Xe_RSSAdp: the RSS protocol adapter. Scripts register channels (a feed URL bound
// to a form's dataset or XML data object, a load mode and a callback); the adapter
// fetches a channel at once on UpdateChannel, and its update thread fetches every
// URL of the channels marked for automatic update once per interval. Every fetched
// feed is applied on the user-interface thread that made the adapter.
//
// The update thread shares Xe_RSSShared with the adapter: it works in the adapter
// only while it holds the gate and the adapter is still there, so a thread that
// outlives a bounded shutdown never reaches freed memory.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeScriptLib/Xe_ExprTables.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"
#include "plugins/XeRSSAdp/Xe_RSSChannel.h"
#include "XeClassLib/Xe_Thread.h"
#include "XeBaseLib/Xe_ThreadMutex.h"
#include "XeBaseLib/Xe_WString.h"

#include <xeport/event.h>
#include <xeport/threadid.h>
#include <xeport/user.h>
#include <xeport/winmsg.h>

class IXMLDOMDocument;
class Xe_DatasetComp;
class Xe_RSSAdpObject;

// The hidden child window that owns the update timer. The update thread cannot
// start or kill a timer of a window it does not own, so it posts kTimerRequest
// and the window does it on its own thread.
class Xe_TimerWnd {
public:
    static constexpr UINT kTimerRequest = WM_APP + 0x154; // lParam: interval, 0 kills
    static constexpr UINT_PTR kTimerId = 1;
    static constexpr int kControlId = 1234;

    Xe_TimerWnd() = default;
    ~Xe_TimerWnd() { Destroy(); }
    Xe_TimerWnd(const Xe_TimerWnd&) = delete;
    Xe_TimerWnd& operator=(const Xe_TimerWnd&) = delete;

    // A child of the first form's window: non-zero when the window exists.
    int CreateTimerWnd(Xe_RSSAdp* adapter);
    void Destroy();
    HWND GetSafeHwnd() const { return m_hWnd; }
    void OnTimer();
    void OnTimerRequest(int interval);

private:
    Xe_RSSAdp* m_pAdapter = nullptr;
    HWND m_hWnd = nullptr;
};

// The module's process-wide settings.
class Xe_RSSSettings {
public:
    static Xe_RSSSettings& Get();
    // The maker's web address written in the title of exported channel lists.
    Xe_WString GetMakerAddress() const;
    void SetMakerAddress(const Xe_WString& address);

private:
    mutable std::mutex m_lock;
    Xe_WString m_strMaker = Xe_WString(u"https://www.pellmora.com");
};

// One feed to fetch: the URL in, the body out.
struct Xe_RSSFeedRecord {
    Xe_WString url;
    Xe_Buffer body;
};

// What the user-interface thread is handed: the feed and 0 (a body) or -1 (none).
struct Xe_RSSHandOver {
    Xe_RSSFeedRecord* feed = nullptr;
    int status = -1;
};

struct Xe_RSSShared {
    std::timed_mutex gate;        // held by the update thread while it works in the adapter
    Xe_RSSAdp* adapter = nullptr; // null once the adapter is finalized
    std::atomic<int> stop{0};
    xeport::ClockEvent ended;                // set as the update thread returns
    std::unique_ptr<Xe_RSSAdpObject> object; // the adapter's own request object
};

class Xe_RSSAdp : public Xe_ProtocolAdp {
public:
    static constexpr int kEventOnError = 99909;

    Xe_RSSAdp();
    ~Xe_RSSAdp() override;

    CWnd* OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                            int controlId) override;
    XE_EXPR_PROP_TABLE_OVERRIDE;
    XE_EXPR_METHOD_TABLE_OVERRIDE;
    XE_EXPR_EVENT_TABLE_OVERRIDE;

    Xe_ProtocolObject* CreateAdaptorObject() override;
    void OnFinalize() override;

    // ---- for the request objects
    Xe_ThreadMutex& ListLock() { return m_listLock; }
    std::mutex& ErrorLock() { return m_errorLock; }
    Xe_Thread* UpdateThread() { return &m_thread; }
    DWORD UiThreadId() const { return m_nUiThread; }
    // Under the list lock: the UrlEncodeDecode of the first channel whose URL equals
    // the URL exactly; false when none has it.
    bool UrlEncodeOf(const Xe_WString& url, int& value);
    void SetLastError(int code, const Xe_WString& message);
    void GetLastError(int& code, Xe_WString& message);
    // In proxy state 0, the stored proxy credential, taken once: 1 with the
    // Proxy-Authorization value, else 0.
    int TakeProxyInfo(const Xe_WString& host, std::string& authorization);
    // Hands a fetched feed to the user-interface thread and returns when it is
    // applied (at once on that thread).
    void PostFeedResult(Xe_RSSFeedRecord* feed, Xe_RSSAdpObject* object);
    // On the user-interface thread: the feed into every channel with its URL.
    int ApplyFeed(const Xe_WString& url, const Xe_Buffer& body);
    void FireError(const Xe_WString& url, int code, const Xe_WString& message);
    void FillDataset(IXMLDOMDocument* document, Xe_DatasetComp* dataset, int type);

    // ---- update timer and thread
    void KillUpdateTimer();
    void WaitNextUpdate();
    void OnTimerTick();
    // On the timer window's thread: starts (interval > 0) or kills timer 1.
    void ApplyTimer(int interval);
    UINT_PTR TimerId() const { return m_nTimerId.load(); }
    HWND TimerWindow() const { return m_timerWnd.GetSafeHwnd(); }
    int UpdateTimeSeconds() const { return m_nUpdateTime.load(); }
    std::shared_ptr<Xe_RSSShared> Shared() const { return m_shared; }
    // The channel list, for the script views (user-interface thread).
    Xe_ChannelList& Channels() { return m_channels; }
    int UrlCount();
    Xe_WString UrlAt(int index);
    // The OPML text of the channels.
    std::string BuildOpml();

    // ---- script members
    LONG get_UpdateTime(const Xe_VariantList*, Xe_Variant& result);
    LONG set_UpdateTime(const Xe_VariantList*, const Xe_Variant& value);
    LONG method_Nothing(const Xe_VariantList*, Xe_Variant& result);
    LONG method_AddChannel(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_DeleteChannel(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_UpdateChannel(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_GetChannelList(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Suspend(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Resume(const Xe_VariantList* args, Xe_Variant& result);
    LONG method_Export(const Xe_VariantList* args, Xe_Variant& result);

    static void UpdateThreadProc(void* parameter);

    // The first form of the platform global: the timer window's parent.
    virtual Xe_Container* FirstContainer();

private:
    LONG ArgumentError(const char16_t* usage, const char16_t* text = nullptr);
    void Report(int code, const Xe_WString& argument);
    void Shutdown();
    void RunCallback(Xe_Channel* channel);
    // Posts a timer request to the timer window, or makes it at once on its thread.
    void RequestTimer(int interval);
    void RunPass();

    Xe_UrlInfoList m_urls;
    Xe_ChannelList m_channels;
    Xe_ThreadMutex m_listLock;
    std::mutex m_errorLock;     // serialises the recording of errors
    std::mutex m_lastErrorLock; // the last error's code and text
    std::shared_ptr<Xe_RSSShared> m_shared;
    Xe_TimerWnd m_timerWnd;
    Xe_Thread m_thread;
    int m_nLastError = 0;
    Xe_WString m_strLastError;
    std::atomic<int> m_nUpdateTime{30};
    std::atomic<UINT_PTR> m_nTimerId{0};
    DWORD m_nUiThread = 0;
};
