/*
 * Keeps a list of feed channels, fetches their URLs on an update thread and delivers each body to
 * datasets, data objects and script callbacks. AddChannel registers a channel and starts the
 * thread, which walks the URL list, fetches each feed and passes it to PostFeedResult, then
 * suspends itself until the window timer resumes it. Both lists are guarded by m_listLock. Thread
 * and adapter share one block whose gate must be held while the thread uses the adapter pointer;
 * Shutdown sets the stop flag, clears that pointer and only then empties the lists.
 */
#include "plugins/XeRSSAdp/Xe_RSSAdp.h"

#include <xeport/com.h>
#include <xeport/comptr.h>
#include <xeport/debug.h>
#include <xeport/event.h>
#include <xeport/msxml.h>

#include <chrono>
#include <cstdio>
#include <new>

#include "XePlatformLib/Xe_Container.h"
#include "XePlatformLib/Xe_DataObject.h"
#include "XePlatformLib/Xe_DatasetComp.h"
#include "XeScriptLib/Xe_ExprTables.h"
#include "XeClassLib/Xe_File.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeHttpLib/Xe_ProxyHandler.h"
#include "plugins/XeRSSAdp/Xe_RSSAdpObject.h"
#include "plugins/XeRSSAdp/Xe_RSSFeed.h"
#include "XeScriptLib/Xe_Script.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_MsgCodes.h"

namespace {

// Anything but these two texts counts as off, an empty value included; the pointer is tested first
// because the string may convert to null.
bool IsOn(const Xe_Variant& value) {
    const Xe_WString text = value.ToString();
    const WCHAR* p = text;
    return p && (xe_stricmp2W(p, u"TRUE") == 0 || xe_stricmp2W(p, u"1") == 0);
}

// 65001 is the UTF-8 code page. A null conversion result becomes an empty text, since a
// std::string must not be built from a null pointer.
std::string Utf8(const Xe_WString& text) {
    const Xe_AString a(text, -1, 65001);
    const char* p = a;
    return p ? p : "";
}

// Text for a double-quoted attribute or an element.
std::string Escape(const std::string& text) {
    // One pass over the input, so the ampersand of an entity just written is not escaped again:
    // a&b becomes a&amp;b. Working byte by byte is right for UTF-8, whose multibyte sequences hold
    // no byte below 0x80.
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

_EXPR_OBJPROP_INFO s_props[] = {
    XE_ADP_SHARED_ROWS,
    XE_ADP_ROW("UpdateTime", XE_ADP_GET(Xe_RSSAdp::get_UpdateTime),
               XE_ADP_SET(Xe_RSSAdp::set_UpdateTime), 0, "", 5, "Update Interval"),
};
constexpr int kPropCount = (int)(sizeof s_props / sizeof s_props[0]);
// Six shared rows and the one added here. A row added to or dropped from the shared macro stops
// the build until this count is looked at again.
static_assert(kPropCount == 7);

// Turns a pointer to an Xe_RSSAdp method into the base class's pointer type that the table stores.
// Such an entry may only be called on an Xe_RSSAdp.
#define M(x) static_cast<Xe_Object::Xe_MethodFunc>(&x)
constexpr const char16_t* kAddUsage = u"AddChannel(strChannelID, strURL, FormObj, "
                                      u"strDatasetID/strDataObject, strCallBack, strType, "
                                      u"bAutoUpdate)";
_EXPR_OBJMETHOD_INFO s_methods[] = {
    {u"Connect", M(Xe_RSSAdp::method_Nothing), -1, 0, 1, u"Connect()"},
    {u"Disconnect", M(Xe_RSSAdp::method_Nothing), -1, 0, 1, u"Disconnect()"},
    {u"IsConnect", M(Xe_RSSAdp::method_Nothing), -1, 0, 1, u"Isconnect()"},
    {u"AddChannel", M(Xe_RSSAdp::method_AddChannel), -1, 0, 1, kAddUsage},
    {u"DeleteChannel", M(Xe_RSSAdp::method_DeleteChannel), -1, 0, 1,
     u"DeleteChannel(strChannelID)"},
    {u"UpdateChannel", M(Xe_RSSAdp::method_UpdateChannel), -1, 0, 1,
     u"UpdateChannel(strChannelID)"},
    {u"GetChannelList", M(Xe_RSSAdp::method_GetChannelList), -1, 0, 1, u"GetChannelList()"},
    {u"Suspend", M(Xe_RSSAdp::method_Suspend), -1, 0, 1, u"Suspend()"},
    {u"Resume", M(Xe_RSSAdp::method_Resume), -1, 0, 1, u"Resume()"},
    {u"Export", M(Xe_RSSAdp::method_Export), -1, 0, 1, u"Export()"},
};
constexpr int kMethodCount = (int)(sizeof s_methods / sizeof s_methods[0]);
static_assert(kMethodCount == 10);

_EXPR_OBJEVENT_INFO s_events[] = {
    {Xe_RSSAdp::kEventOnError, u"OnError", 2, 1,
     u"OnError(obj,strUrl,nErrorCode,strErrorMsg,nHttp_Code,strLocation)", 1},
};
constexpr int kEventCount = 1;

Xe_ExprTables s_tables(s_props, kPropCount, s_methods, kMethodCount, s_events, kEventCount);

// How long OnFinalize serves the update thread before it lets it go.
constexpr int kFinalizeMs = 1200;

// The user data is null until CreateTimerWnd has stored the object and again once Destroy has
// cleared it, so messages sent during creation and destruction take the default path.
LRESULT CALLBACK TimerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* window = reinterpret_cast<Xe_TimerWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (window && msg == WM_TIMER && wParam == Xe_TimerWnd::kTimerId) {
        window->OnTimer();
        return 0;
    }
    if (window && msg == Xe_TimerWnd::kTimerRequest) {
        window->OnTimerRequest((int)lParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const WCHAR* TimerWndClass() {
    // A function-local static registers the class once, even with several callers. The outcome is
    // not passed on: without the class, CreateWindowExW fails and CreateTimerWnd returns 0.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = TimerWndProc;
        wc.lpszClassName = u"XeRSSTimerWnd";
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    return u"XeRSSTimerWnd";
}

} // namespace

// ---- settings

Xe_RSSSettings& Xe_RSSSettings::Get() {
    static Xe_RSSSettings settings;
    return settings;
}

Xe_WString Xe_RSSSettings::GetMakerAddress() const {
    // The returned string is built while the lock is still held, so it cannot be read halfway
    // through SetMakerAddress.
    std::lock_guard<std::mutex> hold(m_lock);
    return m_strMaker;
}

void Xe_RSSSettings::SetMakerAddress(const Xe_WString& address) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_strMaker = address;
}

// ---- timer window

int Xe_TimerWnd::CreateTimerWnd(Xe_RSSAdp* adapter) {
    m_pAdapter = adapter;
    Xe_Container* first = adapter ? adapter->FirstContainer() : nullptr;
    HWND parent = first ? first->GetHandle() : nullptr;
    if (!parent || !IsWindow(parent)) return 0;
    // A child window of no size and without the visible style: it is there only to receive
    // messages.
    m_hWnd = CreateWindowExW(0, TimerWndClass(), u"", WS_CHILD, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>((UINT_PTR)kControlId), nullptr, nullptr);
    if (!m_hWnd) return 0;
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return 1;
}

void Xe_TimerWnd::Destroy() {
    if (!m_hWnd) return;
    // The link to this object is cut first, because DestroyWindow itself sends messages to the
    // window procedure.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

void Xe_TimerWnd::OnTimer() {
    if (m_pAdapter) m_pAdapter->OnTimerTick();
}

void Xe_TimerWnd::OnTimerRequest(int interval) {
    if (m_pAdapter) m_pAdapter->ApplyTimer(interval);
}

// ---- adapter

Xe_RSSAdp::Xe_RSSAdp() : m_shared(std::make_shared<Xe_RSSShared>()) {
    m_shared->adapter = this;
    // Bound from the start, so that passes of an adapter never created as a
    // component still reach it.
    m_shared->object = std::make_unique<Xe_RSSAdpObject>(this);
    // The constructing thread is taken as the user-interface thread, and PostFeedResult directs
    // every hand-over to it. An adapter must therefore be constructed there.
    m_nUiThread = GetCurrentThreadId();
}

Xe_RSSAdp::~Xe_RSSAdp() {
    // Covers an adapter that was never finalized. After OnFinalize the lists are already empty and
    // the timer window is gone, so little is left to do.
    Shutdown();
}

CWnd* Xe_RSSAdp::OnCreateComponent(const Xe_NamedStrList* attributes, const Xe_DOMElement* element,
                                   int controlId) {
    m_shared->object->Bind(this);
    if (!m_timerWnd.GetSafeHwnd()) m_timerWnd.CreateTimerWnd(this);
    return Xe_ProtocolAdp::OnCreateComponent(attributes, element, controlId);
}

XE_EXPR_PROP_TABLE(Xe_RSSAdp, s_tables)
XE_EXPR_METHOD_TABLE(Xe_RSSAdp, s_tables)
XE_EXPR_EVENT_TABLE(Xe_RSSAdp, s_tables)

Xe_ProtocolObject* Xe_RSSAdp::CreateAdaptorObject() {
    // Each request gets an object of its own, apart from the one in the shared block that the
    // update thread fetches with.
    return new (std::nothrow) Xe_RSSAdpObject(this);
}

Xe_Container* Xe_RSSAdp::FirstContainer() {
    Xe_PlatformGlobal* global = m_pContainer ? m_pContainer->GetPlatformGlobal() : nullptr;
    return global ? global->GetContainer(0) : nullptr;
}

// The first channel with this URL decides, so of two channels with the flags 0 and 1 the earlier
// one's 0 is returned. When none matches, value keeps what the caller put in.
bool Xe_RSSAdp::UrlEncodeOf(const Xe_WString& url, int& value) {
    m_listLock.Lock();
    bool found = false;
    for (int i = 0; i < m_channels.Count() && !found; ++i) {
        Xe_Channel* c = m_channels.GetItem(i);
        if (c && xe_strcmp2W(c->URL, url) == 0) {
            value = c->UrlEncodeDecode;
            found = true;
        }
    }
    m_listLock.Unlock();
    return found;
}

void Xe_RSSAdp::SetLastError(int code, const Xe_WString& message) {
    // Code and message change under one lock, and GetLastError reads them under the same one, so a
    // reader never gets the code of one error with the message of another.
    std::lock_guard<std::mutex> hold(m_lastErrorLock);
    m_nLastError = code;
    m_strLastError = message;
}

void Xe_RSSAdp::GetLastError(int& code, Xe_WString& message) {
    std::lock_guard<std::mutex> hold(m_lastErrorLock);
    code = m_nLastError;
    message = m_strLastError;
}

// Returns 1 only when authorization has been filled from a stored credential. The registry value
// is cleared before it is decoded, so one that cannot be decoded is used up as well.
int Xe_RSSAdp::TakeProxyInfo(const Xe_WString&, std::string& authorization) {
    Xe_PlatformGlobal* global = m_pContainer ? m_pContainer->GetPlatformGlobal() : nullptr;
    if (!global) return 0;
    const Xe_WString stored = global->GetRegistryValue(u"ProxyInfo");
    if (stored.IsEmpty()) return 0;
    // One stored credential is tried once.
    global->SetRegistryValue(u"ProxyInfo", Xe_WString());
    const Xe_AString text(stored.Left(255), -1, 0);
    const char* raw = text;
    return Xe_ProxyHandler::UnprotectProxyInfo(raw ? raw : "", authorization) == 0 ? 1 : 0;
}

// The record stays the caller's, a local variable in both callers, and the hand-over is deleted
// right after the call. CallBackFromMainWnd must therefore be done with both when it returns; a
// queued call would find them gone.
void Xe_RSSAdp::PostFeedResult(Xe_RSSFeedRecord* feed, Xe_RSSAdpObject* object) {
    Xe_RSSHandOver* handOver = new (std::nothrow) Xe_RSSHandOver;
    if (!handOver || !m_pContainer) {
        delete handOver;
        return;
    }
    handOver->feed = feed;
    // An empty body is the sign of a failed fetch, which is why both callers empty it when
    // FetchFeed does not return 0.
    handOver->status = feed && feed->body.GetLength() > 0 ? 0 : -1;
    m_pContainer->CallBackFromMainWnd((int)m_nUiThread, object, handOver);
    delete handOver;
}

void Xe_RSSAdp::FireError(const Xe_WString& url, int code, const Xe_WString& message) {
    Xe_VariantList args;
    args.Add(Xe_Variant(url));
    args.Add(Xe_Variant(code));
    args.Add(Xe_Variant(message));
    FireEvent(kEventOnError, &args, nullptr);
}

// Silent unless the container is in system log mode. The file and line in the entry are those of
// this helper, so the code and the argument have to tell the cases apart.
void Xe_RSSAdp::Report(int code, const Xe_WString& argument) {
    if (!m_pContainer || !m_pContainer->IsSystemLogMode()) return;
    Xe_Result result;
    result.AddMsg(code, __FILE__, __LINE__, (const WCHAR*)argument, (const WCHAR*)nullptr);
    m_pContainer->OnSystemError(result);
}

// The completion event comes after the rows are in place, so a handler can read them.
void Xe_RSSAdp::FillDataset(IXMLDOMDocument* document, Xe_DatasetComp* dataset, int type) {
    if (!document || !dataset || !dataset->GetDataset()) return;
    Xe_RSSFeed::Fill(document, dataset->GetDataset(), dataset->UseClientLayout == 1, type);
    if (dataset->IsFireEvent()) dataset->OnLoadCompleted(0, Xe_WString(), 0);
}

// Decodes the body once and gives the same text to every channel with this URL. Returns -1 only
// for a failure to create or load the XML document; a data object that refuses the text leaves the
// result at 0.
int Xe_RSSAdp::ApplyFeed(const Xe_WString& url, const Xe_Buffer& body) {
    const Xe_WString text = Xe_RSSFeed::DecodeBody(body);
    // The channels with this URL, each with a reference of its own: a callback may
    // change the list.
    std::vector<Xe_Channel*> targets;
    m_listLock.Lock();
    for (int i = 0; i < m_channels.Count(); ++i) {
        Xe_Channel* c = m_channels.GetItem(i);
        if (c && xe_stricmp2W(c->URL, url) == 0) {
            // Matched by the Release at the end of the method, which both the normal end and the
            // break reach.
            c->AddRef();
            targets.push_back(c);
        }
    }
    m_listLock.Unlock();
    int rc = 0;
    size_t next = 0;
    for (; next < targets.size(); ++next) {
        Xe_Channel* channel = targets[next];
        // Asked again for each channel, since the callback of an earlier one may have closed a
        // form. With no live target both branches are passed over, but the channel's callback
        // still runs.
        void* target = channel->LiveTarget();
        if (target && channel->TargetKind == 1) {
            auto* object = static_cast<Xe_DataObject*>(target);
            // A refusal concerns this data object alone: its callback is skipped and the next
            // channel goes on.
            if (object->SetValue(text, nullptr, nullptr, 0) == -1) {
                Report(XE_MSG_SERVICE_FAULT, url);
                Xe_Result r;
                r.AddMsg(XE_MSG_SERVICE_FAULT, __FILE__, __LINE__, (const WCHAR*)url,
                         (const WCHAR*)nullptr);
                const Xe_Message* m = r.GetLastErrorMsg();
                FireError(url, XE_MSG_SERVICE_FAULT,
                          m && m_pContainer ? m_pContainer->GetResultMessage(*m) : Xe_WString());
                continue;
            }
            object->LoadDataset();
        } else if (target) {
            xeport::ComPtr<IXMLDOMDocument> document;
            // Needs COM initialized on the thread that applies the feed; UpdateThreadProc does
            // that for its own thread only.
            if (FAILED(CoCreateInstance(CLSID_DOMDocument30, nullptr, 23, IID_IXMLDOMDocument,
                                        reinterpret_cast<void**>(document.Out()))) ||
                !document) {
                rc = XE_MSG_RSS_DOM_CREATE;
            } else {
                // Feeds come from outside: no document type is fetched or applied.
                document->put_resolveExternals(VARIANT_FALSE);
                // Both settings must come before loadXML, because they govern the parse itself.
                document->put_validateOnParse(VARIANT_FALSE);
                // loadXML takes a BSTR, which carries its length in front of the text, so a plain
                // character pointer will not do. It is freed as soon as the call returns.
                BSTR b = SysAllocStringLen(text, (UINT)text.GetLength());
                VARIANT_BOOL ok = VARIANT_FALSE;
                const HRESULT hr = document->loadXML(b, &ok);
                SysFreeString(b);
                // For text that does not parse, loadXML returns S_FALSE, which FAILED does not
                // catch, so the flag has to be tested too.
                if (FAILED(hr) || ok != VARIANT_TRUE)
                    rc = XE_MSG_RSS_XML_LOAD;
                else
                    FillDataset(document.get(), static_cast<Xe_DatasetComp*>(target),
                                channel->DatasetType);
            }
            if (rc != 0) {
                Report(rc, url);
                Xe_Result r;
                r.AddMsg(rc, __FILE__, __LINE__, (const WCHAR*)url, (const WCHAR*)nullptr);
                const Xe_Message* m = r.GetLastErrorMsg();
                FireError(url, rc,
                          m && m_pContainer ? m_pContainer->GetResultMessage(*m) : Xe_WString());
                // The walk ends here: channels after this one get neither data nor a callback from
                // this body.
                break;
            }
        }
        RunCallback(channel);
    }
    for (Xe_Channel* c : targets) c->Release();
    return rc == 0 ? 0 : -1;
}

// Does nothing, and reports nothing, when no callback is named, the form is gone or its script
// lacks the function.
void Xe_RSSAdp::RunCallback(Xe_Channel* channel) {
    if (channel->CallBack.IsEmpty()) return;
    Xe_Container* form = channel->LiveForm();
    if (!form) return;
    Xe_Script* script = form->GetScript();
    Xe_ScriptFunc* fn = script ? script->GetFunc(channel->CallBack) : nullptr;
    if (!fn) return;
    // Gets the shared block and not the adapter itself, because a script may keep the object
    // longer than the adapter lives; Shutdown clears the adapter pointer in that block.
    auto* object = new (std::nothrow) Xe_ChannelObject(m_shared, channel);
    if (!object) return;
    Xe_VariantList args;
    Xe_Variant value;
    value.SetObject(form, form, object);
    object->Release(); // the value holds it now
    args.Add(value);
    Xe_Variant result;
    fn->ExecFunc(&args, result);
}

// ---- update timer and thread

void Xe_RSSAdp::RequestTimer(int interval) {
    // A window's timer must be set and killed on the thread that owns the window. The update
    // thread therefore posts the request, which takes effect when the owner handles its messages;
    // requests posted by one thread keep their order.
    HWND hwnd = m_timerWnd.GetSafeHwnd();
    if (!hwnd) return;
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
        ApplyTimer(interval);
    else
        PostMessageW(hwnd, Xe_TimerWnd::kTimerRequest, 0, (LPARAM)interval);
}

void Xe_RSSAdp::ApplyTimer(int interval) {
    HWND hwnd = m_timerWnd.GetSafeHwnd();
    if (!hwnd) return;
    // Zero or a negative interval means stop. Otherwise SetTimer with the same id replaces a
    // running timer, and its period starts afresh.
    if (interval <= 0) {
        if (m_nTimerId.load()) KillTimer(hwnd, Xe_TimerWnd::kTimerId);
        m_nTimerId = 0;
        return;
    }
    m_nTimerId = SetTimer(hwnd, Xe_TimerWnd::kTimerId, (UINT)interval, nullptr);
}

void Xe_RSSAdp::KillUpdateTimer() {
    if (m_timerWnd.GetSafeHwnd()) RequestTimer(0);
}

// The timer is requested before the suspension, as it is what ends the pause: an update time of 5
// asks for 5000 ms. With 0 or less no timer runs, and the thread waits for another resume, such as
// method_Resume.
void Xe_RSSAdp::WaitNextUpdate() {
    if (m_timerWnd.GetSafeHwnd()) RequestTimer(m_nUpdateTime.load() * 1000);
    if (m_thread.HasHandle()) m_thread.SuspendThread();
}

void Xe_RSSAdp::OnTimerTick() {
    if (m_thread.HasHandle()) m_thread.ResumeThread();
}

int Xe_RSSAdp::UrlCount() {
    m_listLock.Lock();
    const int n = m_urls.Count();
    m_listLock.Unlock();
    return n;
}

// Returns a copy made under the lock. When the list has no entry at this index, the result is
// empty and the update loop skips it.
Xe_WString Xe_RSSAdp::UrlAt(int index) {
    m_listLock.Lock();
    Xe_UrlInfo* info = m_urls.GetItem(index);
    const Xe_WString url = info ? info->URL : Xe_WString();
    m_listLock.Unlock();
    return url;
}

// The parameter is a shared_ptr on the heap that now belongs to this thread. The copy made from it
// keeps the block and the request object alive even after the adapter is destroyed.
void Xe_RSSAdp::UpdateThreadProc(void* parameter) {
    std::shared_ptr<Xe_RSSShared> shared = *static_cast<std::shared_ptr<Xe_RSSShared>*>(parameter);
    delete static_cast<std::shared_ptr<Xe_RSSShared>*>(parameter);
    CoInitialize(nullptr);
    Xe_RSSAdpObject* object = shared->object.get();
    for (;;) {
        int count = 0;
        {
            std::lock_guard<std::timed_mutex> gate(shared->gate);
            if (!shared->adapter || shared->stop.load() || object->IsStopped()) break;
            // Stops the timer for the length of the pass, so that no tick comes in before the
            // thread has suspended itself again.
            shared->adapter->KillUpdateTimer();
            // The number of URLs is fixed for this pass, so one added meanwhile at the end of the
            // list waits for the next pass.
            count = shared->adapter->UrlCount();
        }
        for (int i = 0; i < count; ++i) {
            // Taken anew for each URL, which lets Shutdown in between two feeds. It stays held
            // through the fetch and the hand-over, so the adapter cannot go away during either.
            std::lock_guard<std::timed_mutex> gate(shared->gate);
            Xe_RSSAdp* adapter = shared->adapter;
            // Leaves the inner loop only; the block after it makes the same test and then leaves
            // the thread's main loop.
            if (!adapter || shared->stop.load() || object->IsStopped()) break;
            const Xe_WString url = adapter->UrlAt(i);
            if (url.IsEmpty()) continue;
            Xe_RSSFeedRecord feed;
            feed.url = url;
            if (object->FetchFeed(&feed) != 0) feed.body.Empty();
            adapter->PostFeedResult(&feed, object);
        }
        {
            std::lock_guard<std::timed_mutex> gate(shared->gate);
            if (!shared->adapter || shared->stop.load() || object->IsStopped()) break;
            shared->adapter->WaitNextUpdate();
        }
        // Stands outside the gate's scope, so the gate is free for Shutdown however long the
        // thread spends here.
        if (Xe_Thread::CheckPoint()) break;
    }
    CoUninitialize();
    // Set last, after COM is closed, because Shutdown takes this event as proof that the thread
    // has finished its work.
    shared->ended.Set();
}

void Xe_RSSAdp::Shutdown() {
    std::shared_ptr<Xe_RSSShared> shared = m_shared;
    // The stop must be set before the thread is resumed, or it would wake and begin another pass.
    shared->stop = 1;
    shared->object->Stop();
    if (m_thread.HasHandle()) {
        // Let the thread past every pause; it sees the stop at its next safe point.
        while (m_thread.ResumeThread() > 1) {
        }
        // Serve its pending hand-over (which applies nothing now) until it is out of
        // the adapter and has ended; a bound in real time, since the layer's clock may
        // be pinned. It is waited for within the same bound, so that none of it runs on
        // past the adapter (or the process's exit).
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kFinalizeMs);
        bool out = false;
        for (;;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            if (shared->ended.IsSet() || m_thread.IsFinished()) break;
            // Only tried, never waited for: the thread may hold the gate while its hand-over waits
            // for this very thread to serve messages, and a blocking lock would stop both. Once
            // the pointer is cleared, the thread leaves at its next test of it.
            if (!out && shared->gate.try_lock()) {
                shared->adapter = nullptr;
                shared->gate.unlock();
                out = true;
            }
            // The cast drops fractions, so 5.7 ms left counts as 5; the wait below adds one so as
            // not to wake too early.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            // Until a message to serve arrives or the thread ends.
            xeport::MsgWaitForEvent(&shared->ended, (DWORD)left.count() + 1,
                                    xeport::WaitClock::System);
        }
        const bool ended = shared->ended.IsSet() || m_thread.IsFinished();
        // One more try of at most 200 ms beyond the main bound, for a thread that frees the gate
        // just as the loop gives up. No messages are served meanwhile.
        if (!out && !ended && shared->gate.try_lock_for(std::chrono::milliseconds(200))) {
            shared->adapter = nullptr;
            shared->gate.unlock();
            out = true;
        }
        // TerminateThread is kept for a thread that has signalled its end or finished, so it does
        // not cut off a fetch.
        if (ended) {
            m_thread.TerminateThread();
        } else if (!out) {
            OutputDebugStringW(u"XeRSSAdp: the update thread did not stop in time\n");
        }
    }
    {
        // Reached even if no thread was ever started, so that script objects sharing the block
        // find no adapter from here on.
        std::lock_guard<std::timed_mutex> gate(shared->gate);
        shared->adapter = nullptr;
    }
    // Comes after the pointer is cleared, when the update loop can no longer ask the adapter for a
    // URL.
    m_listLock.Lock();
    m_channels.DeleteAll();
    m_urls.DeleteAll();
    m_listLock.Unlock();
    // DestroyWindow works only on the thread that created the window, so Shutdown has to run
    // there.
    m_timerWnd.Destroy();
}

void Xe_RSSAdp::OnFinalize() {
    Shutdown();
}

// ---- properties

LONG Xe_RSSAdp::get_UpdateTime(const Xe_VariantList*, Xe_Variant& result) {
    result = m_nUpdateTime.load();
    return 0;
}

LONG Xe_RSSAdp::set_UpdateTime(const Xe_VariantList*, const Xe_Variant& value) {
    // The value is in seconds. The running period is dropped and a new one starts at once, 10
    // giving 10000 ms; 0 leaves the timer off.
    m_nUpdateTime = (int)value.ToInteger();
    KillUpdateTimer();
    if (m_timerWnd.GetSafeHwnd()) RequestTimer(m_nUpdateTime.load() * 1000);
    return 0;
}

// ---- methods

LONG Xe_RSSAdp::ArgumentError(const char16_t* usage, const char16_t* text) {
    if (m_pContainer && m_pContainer->IsSystemLogMode()) {
        Xe_Result error;
        const WCHAR* id = m_strID;
        error.AddMsg(XE_MSG_BAD_ARGUMENT, __FILE__, __LINE__, id ? id : u"", text ? text : usage,
                     (const WCHAR*)nullptr);
        m_pContainer->OnSystemError(error);
    }
    return XE_MSG_BAD_ARGUMENT;
}

// Serves Connect, Disconnect and IsConnect, and leaves the result as it was even for IsConnect.
LONG Xe_RSSAdp::method_Nothing(const Xe_VariantList*, Xe_Variant&) {
    return 0;
}

// Needs five arguments; the others have defaults. An ID, a form or a target that cannot be found
// is no error, but an empty URL is.
LONG Xe_RSSAdp::method_AddChannel(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args || args->Count() < 5) return ArgumentError(kAddUsage);
    const int n = args->Count();
    auto* channel = new (std::nothrow) Xe_Channel;
    if (!channel) return 0;
    channel->ID = (*args)[0].ToString();
    channel->URL = (*args)[1].ToString();
    if (channel->URL.IsEmpty()) {
        channel->Release();
        return ArgumentError(kAddUsage, u"ChannelUrl is empty");
    }
    if (const Xe_ObjectHolder* holder = (*args)[2].GetConstObject()) {
        Xe_Object* object = holder->GetObjectW() ? holder->GetObjectW() : holder->GetComponent();
        if (object && Xe_Object::IsValid(object)) {
            if (auto* form = dynamic_cast<Xe_Container*>(object)) {
                channel->Form = form;
                // Kept beside the pointer, because a new form could later be created at the
                // address of a closed one.
                channel->FormSerial = form->GetSerial();
            }
        }
    }
    channel->TargetID = (*args)[3].ToString();
    channel->CallBack = (*args)[4].ToString();
    const Xe_WString type = n > 5 ? (*args)[5].ToString() : Xe_WString();
    // Only "Append" gives 0; an omitted, empty or different type gives 1.
    channel->DatasetType = (const WCHAR*)type && xe_stricmpW(type, u"Append") == 0 ? 0 : 1;
    channel->AutoUpdate = n > 6 && IsOn((*args)[6]) ? 1 : 0;
    // The defaults of the two flags differ: automatic update is off when omitted, while this one
    // is on and turns off only when an eighth argument is given that IsOn rejects.
    channel->UrlEncodeDecode = n > 7 ? (IsOn((*args)[7]) ? 1 : 0) : 1;
    if (channel->Form) {
        // A dataset component is looked for first, so it wins over a data object with the same ID.
        // TargetKind must agree with what Target points to, since ApplyFeed casts by it.
        if (Xe_DatasetComp* ds = channel->Form->GetDatasetComp(channel->TargetID)) {
            channel->Target = ds;
            channel->TargetKind = 0;
        } else if (Xe_DataObject* xdo = channel->Form->FindDataObject(channel->TargetID)) {
            channel->Target = xdo;
            channel->TargetKind = 1;
        }
    }
    m_listLock.Lock();
    const int index = m_channels.Add(channel);
    // Each URL is listed once, so two automatic channels with the same one cause a single fetch,
    // which ApplyFeed spreads to both. Channels without automatic update are fetched only through
    // UpdateChannel, unless another channel lists their URL.
    if (channel->AutoUpdate == 1 && m_urls.FindUrl(channel->URL) < 0)
        m_urls.Add(new Xe_UrlInfo(channel->URL));
    m_listLock.Unlock();
    // On success the list keeps the creator's reference; otherwise it is given back here.
    if (index < 0) channel->Release();
    result = index >= 0 ? 1 : 0;
    if (!m_timerWnd.GetSafeHwnd()) m_timerWnd.CreateTimerWnd(this);
    // The first channel starts the thread, automatic or not; with an empty URL list the thread
    // goes straight to its wait. After Shutdown none is started.
    if (!m_thread.HasHandle() && !m_shared->stop.load()) {
        auto* parameter = new std::shared_ptr<Xe_RSSShared>(m_shared);
        // A started thread deletes the parameter itself, so it is freed here only when the start
        // fails.
        if (m_thread.CreateThread(&Xe_RSSAdp::UpdateThreadProc, parameter) != 0) delete parameter;
    }
    return 0;
}

LONG Xe_RSSAdp::method_DeleteChannel(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args || args->Count() < 1) return ArgumentError(u"DeleteChannel(strChannelID)");
    const Xe_WString id = (*args)[0].ToString();
    m_listLock.Lock();
    Xe_Channel* channel = nullptr;
    const int index = m_channels.FindChannel(id);
    // The channel leaves the list with its reference, which this method releases at the end, after
    // its URL has been compared.
    if (index >= 0) channel = m_channels.TakeOut(index);
    if (channel) {
        // The URL stays for as long as another channel asks for it to be fetched.
        bool wanted = false;
        // With two automatic channels on one URL, deleting the first keeps the URL for the second,
        // and deleting the second removes it.
        for (int i = 0; i < m_channels.Count() && !wanted; ++i) {
            Xe_Channel* other = m_channels.GetItem(i);
            wanted = other && other->AutoUpdate == 1 && xe_stricmpW(other->URL, channel->URL) == 0;
        }
        const int at = m_urls.FindUrl(channel->URL);
        if (!wanted && at >= 0) m_urls.DeleteAt(at);
    }
    m_listLock.Unlock();
    // An unknown ID also gives 1; 0 is left for a channel that was found but could not be taken
    // out.
    result = index < 0 || channel ? 1 : 0;
    if (channel) channel->Release();
    return 0;
}

LONG Xe_RSSAdp::method_UpdateChannel(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args || args->Count() < 1) return ArgumentError(u"UpdateChannel(strChannelID)");
    const Xe_WString id = (*args)[0].ToString();
    m_listLock.Lock();
    const int index = m_channels.FindChannel(id);
    Xe_Channel* channel = index >= 0 ? m_channels.GetItem(index) : nullptr;
    // Copied under the lock, because the channel may be deleted once it is released; from then on
    // the pointer is only compared with null.
    const Xe_WString url = channel ? channel->URL : Xe_WString();
    m_listLock.Unlock();
    if (!channel)
        return ArgumentError(u"UpdateChannel(strChannelID)", u"The channel was not registered");
    // A request object of its own: the update thread may be fetching with the other.
    Xe_RSSAdpObject object(this);
    Xe_RSSFeedRecord feed;
    feed.url = url;
    // Runs on the calling thread, which waits for the fetch. The gate is not taken, so this works
    // while the update thread is busy with a feed.
    const int rc = object.FetchFeed(&feed);
    if (rc != 0) feed.body.Empty();
    // Handed over even after a failure, then with an empty body and status -1.
    PostFeedResult(&feed, &object);
    result = rc == 0 ? 1 : 0;
    return 0;
}

LONG Xe_RSSAdp::method_GetChannelList(const Xe_VariantList*, Xe_Variant& result) {
    auto* list = new (std::nothrow) Xe_ChannelListObject(m_shared);
    if (!list) return 0;
    result.SetObject(m_pContainer, m_pContainer, list);
    // The result holds the list object now, so the creator's reference is dropped.
    list->Release();
    return 0;
}

LONG Xe_RSSAdp::method_Suspend(const Xe_VariantList*, Xe_Variant& result) {
    // The result is 1 even if no channel was added yet and there is no thread to suspend;
    // method_Resume answers the same way.
    if (m_thread.HasHandle()) m_thread.SuspendThread();
    result = 1;
    return 0;
}

LONG Xe_RSSAdp::method_Resume(const Xe_VariantList*, Xe_Variant& result) {
    if (m_thread.HasHandle()) m_thread.ResumeThread();
    result = 1;
    return 0;
}

std::string Xe_RSSAdp::BuildOpml() {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<opml>\n<head>\n<title>";
    text += Escape("Generated by Pellmora - " + Utf8(Xe_RSSSettings::Get().GetMakerAddress()));
    text += "</title>\n</head>\n<body>\n";
    // Held over the whole walk, so that no channel is deleted while its fields and its dataset are
    // read.
    m_listLock.Lock();
    for (int i = 0; i < m_channels.Count(); ++i) {
        Xe_Channel* c = m_channels.GetItem(i);
        if (!c) continue;
        std::string title, link, description;
        // Only a dataset can supply title, link and description. Channels with another target or a
        // closed form still get an outline, with these three empty and the URL filled in.
        void* target = c->TargetKind == 0 ? c->LiveTarget() : nullptr;
        if (Xe_Dataset* ds =
                target ? static_cast<Xe_DatasetComp*>(target)->GetDataset() : nullptr) {
            auto constant = [&](const WCHAR* id) {
                // A feed may lack one of these columns; the attribute is then written empty.
                const Xe_Variant* v = ds->GetConstColumn(id);
                return v ? Utf8(v->ToString()) : std::string();
            };
            title = constant(u"channel_title");
            link = constant(u"channel_link");
            description = constant(u"channel_description");
        }
        text += "<outline type=\"rss\" title=\"" + Escape(title) + "\" description=\"" +
                Escape(description) + "\" xmlUrl=\"" + Escape(Utf8(c->URL)) + "\" htmlUrl=\"" +
                Escape(link) + "\" />\n";
    }
    m_listLock.Unlock();
    text += "</body>\n</opml>";
    return text;
}

LONG Xe_RSSAdp::method_Export(const Xe_VariantList* args, Xe_Variant& result) {
    if (!args || args->Count() < 1) return ArgumentError(u"Export(strFileName)");
    const Xe_WString name = (*args)[0].ToString();
    const std::string text = BuildOpml();
    // Replaces the file whole: a failed export leaves the old file as it was.
    const bool written =
        !name.IsEmpty() && Xe_File::WriteFile(name, text.data(), (int)text.size()) >= 0;
    result = written ? 1 : 0;
    // With system logging off, a failed write shows only in the result 0, while the method itself
    // returns 0 as it does on success.
    if (!written && m_pContainer && m_pContainer->IsSystemLogMode()) {
        Report(XE_MSG_LOCAL_FILE_OPEN, name);
        return XE_MSG_BAD_ARGUMENT;
    }
    return 0;
}
