// Xe_RSSAdpObject: the RSS adapter's request object. It fetches one feed over HTTP
// or HTTPS, or reads it from a local file, and applies a fetched feed on the
// user-interface thread. Request objects the platform makes for its jobs answer
// nothing: RSS feeds never travel as transactions.
#pragma once

#include <atomic>
#include <string>

#include "XeHttpLib/Xe_HttpSet.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"
#include "plugins/XeRSSAdp/Xe_RSSAdp.h"

// The module's proxy credential, shared by every fetch of the module.
struct Xe_RSSProxyState {
    static Xe_RSSProxyState& Module();
    Xe_ProxyHandler handler;
    std::mutex lock;           // held by a fetch from a 407 until its final status
    int state = 0;             // 0 none, 1 trying, 2 accepted, -1 refused
    std::string authorization; // the Proxy-Authorization value
};

class Xe_RSSAdpObject : public Xe_ProtocolObject {
public:
    explicit Xe_RSSAdpObject(Xe_RSSAdp* adapter = nullptr);
    ~Xe_RSSAdpObject() override;

    // data: an Xe_RSSHandOver.
    int CallBackFromMainWnd(void* data) override;
    int GetDataset(XE_PROTOCOLPARAM*) override { return 0; }
    int GetNextData(XE_PROTOCOLPARAM*) override { return 0; }
    int GetScript(XE_PROTOCOLPARAM*) override { return 0; }
    // From any thread: the request in progress fails and the update loop ends.
    void Stop() override;

    void Bind(Xe_RSSAdp* adapter);
    // The feed into the record's body: 0, or the code of the failure, recorded as
    // the adapter's last error.
    int FetchFeed(Xe_RSSFeedRecord* feed);
    int IsStopped() const { return m_bStopped.load(); }

    static long ReadWholeFile(const Xe_WString& path, Xe_Buffer& buffer);
    static int MapHttpStatus(int status);

protected:
    // One request of the fetch: 0, or < 0 when it failed.
    virtual int Call(bool tls, int timeOut, int retry);
    Xe_HttpSet& Set() { return m_set; }

private:
    int Record(int code, const Xe_WString& first, const Xe_WString& second = Xe_WString());
    int NetworkCheck();
    int FetchHttp(Xe_RSSFeedRecord* feed, bool tls);
    int ReadLocal(Xe_RSSFeedRecord* feed);
    Xe_WString Charset() const;

    Xe_HttpSet m_set;
    Xe_RSSAdp* m_pAdapter;
    std::atomic<int> m_bStopped{0};
    Xe_ProtocolAdpSettings m_settings;
};
