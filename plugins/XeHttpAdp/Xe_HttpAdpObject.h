// Xe_HttpAdpObject: the request object of one communication job of the HTTP
// adapter. Dataset requests (transactions, data objects) send the variables and
// datasets as an XML or binary stream and parse the answer while it arrives;
// document requests fetch a form or script whole; file URLs read local files.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

#include "XeClassLib/Xe_DataStream.h"
#include "plugins/XeHttpAdp/Xe_GWHttpSet.h"
#include "plugins/XeHttpAdp/Xe_HttpAdp.h"
#include "XePlatformLib/Xe_ProtocolAdp.h"
#include "XeClassLib/Xe_Variable.h"

class Xe_SAXIterator;
class Xe_Thread;
class Xe_DataSAXCtxHandler;

class Xe_HttpAdpObject : public Xe_ProtocolObject {
public:
    explicit Xe_HttpAdpObject(Xe_HttpAdp* adapter);
    ~Xe_HttpAdpObject() override;

    int CallBackFromMainWnd(void* data) override;
    int GetDataset(XE_PROTOCOLPARAM* record) override;
    int GetNextData(XE_PROTOCOLPARAM* record) override;
    int GetScript(XE_PROTOCOLPARAM* record) override;
    void Stop() override;

    static int StatusToResult(int status);
    // The If-None-Match value of a stored cache version.
    static Xe_WString QuoteVersion(const Xe_WString& version);
    // Reads a whole file into the buffer: the bytes read, or -1 when it does not open.
    static long ReadWholeFile(const Xe_WString& path, Xe_Buffer& buffer);

private:
    int NetworkCheck(XE_PROTOCOLPARAM* record);
    void PauseForNetwork(Xe_Thread* thread);
    int RequestData(XE_PROTOCOLPARAM* record, bool tls);
    int RequestScript(XE_PROTOCOLPARAM* record, bool tls);
    int ReadNext(XE_PROTOCOLPARAM* record);
    int ReadFileData(XE_PROTOCOLPARAM* record);
    int ReadFileNext(XE_PROTOCOLPARAM* record);
    int ReadFileScript(XE_PROTOCOLPARAM* record);
    int ReadMore(XE_PROTOCOLPARAM* record, int& appended);
    int ParseXml(XE_PROTOCOLPARAM* record);
    bool RecordPhase(XE_PROTOCOLPARAM* record, int streamKind, int phase, const Xe_WString& dataset,
                     int declared = 0, int heads = 0);
    void FreeXml();
    bool XmlEnded() const;
    // Cookies of the shared variables (and the in variables of data-object jobs),
    // only for the application's own hosts; those taken from Secure cookies only
    // over tls.
    void AddCookies(XE_PROTOCOLPARAM* record, bool dataObject, bool tls);
    // AutoCookie: the cookies of the answer that the jar too would take from this
    // host and scheme become shared variables.
    void KeepCookies(bool tls);
    bool IsOwnHost();
    void AddProxyInfo();
    int Exchange(XE_PROTOCOLPARAM* record, bool tls, bool whole, const Xe_WString& url);
    int Answer(XE_PROTOCOLPARAM* record, bool script, bool tls);
    void TraceSend();
    void TraceRecv(const Xe_Buffer* cut);
    int Report(XE_PROTOCOLPARAM* record, int code, const Xe_WString& argument, int status = -1,
               const Xe_WString& location = Xe_WString());
    Xe_WString FullUrl(const XE_PROTOCOLPARAM* record) const;
    Xe_WString Charset(const XE_PROTOCOLPARAM* record) const;
    UINT CodePage(const XE_PROTOCOLPARAM* record) const;
    bool Tracing() const;

    Xe_GWHttpSet m_set;
    Xe_HttpAdp* m_pAdapter;
    std::atomic<int> m_bStopped{0};
    std::mutex m_pauseLock;
    Xe_Thread* m_pPaused = nullptr; // the job's thread while it waits for the network
    Xe_DataStream m_stream;
    std::FILE* m_pFile = nullptr;
    int64_t m_nFileBytes = 0; // read so far from m_pFile, within the HTTP body limit
    std::unique_ptr<Xe_DataSAXCtxHandler> m_pXmlReader;
    std::unique_ptr<Xe_SAXIterator> m_pXmlIterator;
    std::unique_ptr<Xe_VariableList> m_pXmlVars;
    int m_nXmlVarsSent = 0;
    Xe_HttpAdpSettings m_settings;
    int m_bScheme = 0; // 0 http, 1 https, 2 file
};
