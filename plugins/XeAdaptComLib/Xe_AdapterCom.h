// XeAdaptComLib330U: the communication adapter library that TCP adapter modules
// build on. Xe_AdapterCom is the service base (stream type, bind information,
// reports); Xe_TemplateComAdaptTcp adds the TCP side: a listener, one peer
// connection, packets, and requests and answers carrying variables and datasets.
//
// On the wire a packet is a run of the class library's socket frames (each below
// its frame limit, the flag word set on every frame but the last), the whole
// message within the class library's message limit. Network data is the binary
// stream of the second layout. Answers carry the variables "ErrorCode" and
// "ErrorMsg". Results: 0 or more success, negative failure.
#pragma once

#include "XeBaseLib/Xe_Buffer.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeFrameLib/Xe_Service.h"
#include "XeClassLib/Xe_Socket.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeBaseLib/Xe_WString.h"

// Objects of these classes cross module boundaries: their type information is
// visible.
class __attribute__((visibility("default"))) Xe_AdapterCom : public Xe_Service {
public:
    Xe_AdapterCom();
    ~Xe_AdapterCom() override;

    // "BIN" (the only layout here); other texts keep it.
    virtual void SetStreamType(const WCHAR* type);
    virtual LONG OnLoadListen() = 0;
    virtual LONG OnUnloadListen() = 0;
    virtual LONG OnLoadCommunication() = 0;
    virtual LONG OnUnloadCommunication() = 0;
    // The bind information kept by SetBindInfo, copied into memory the caller
    // frees with FreeBindInfo.
    virtual LONG GetBindInfo(unsigned& type, void*& data, LONG& length);
    virtual LONG SetBindInfo(unsigned type, const void* data, LONG length);
    virtual LONG FreeBindInfo(void*& data);
    // Bind information over the peer connection: one packet of the type word
    // and the bytes. connection and context are not used here.
    virtual LONG SendBindInfo(void* connection, void* const context, unsigned type,
                              const void* data, LONG length);
    virtual LONG RecvBindInfo(void* const context, unsigned& type, void*& data, LONG& length);

    const Xe_WString& GetStreamType() const { return m_strStreamType; }
    const Xe_Result& GetLastReport() const { return m_lastReport; }

protected:
    virtual int IsSystemLogMode();
    virtual int IsDebugTraceMode();
    // Reports are kept (the last one) for the service's owner to read.
    virtual void OnSystemError(const Xe_Result& result);
    virtual void OnRunTimeError(const Xe_Result& result);
    virtual void OnDebugTrace(const Xe_WString& text);
    virtual void* GetDebugLogger() const;
    virtual void* GetErrorLogger() const;
    virtual void* GetServiceLogger() const;

    // The peer the bind information travels over.
    virtual Xe_Socket& BindSocket() = 0;

    Xe_WString m_strStreamType;
    Xe_Buffer m_bindInfo;
    unsigned m_nBindType = 0;
    Xe_Result m_lastReport;
};

class __attribute__((visibility("default"))) Xe_TemplateComAdaptTcp : public Xe_AdapterCom {
public:
    Xe_TemplateComAdaptTcp();
    ~Xe_TemplateComAdaptTcp() override;

    // Where OnLoadListen listens (loopback unless set otherwise) and where
    // EstablishConnection connects.
    void SetListenAddress(DWORD address, int port);
    int GetListenPort() const;
    void SetServer(const Xe_WString& host, int port);
    void SetTimeout(int seconds) { m_nTimeout = seconds; }

    LONG OnLoadListen() override;
    LONG OnUnloadListen() override;
    LONG OnLoadCommunication() override;
    LONG OnUnloadCommunication() override;
    // One connection from the listener: its handle and the peer's address.
    virtual LONG WaitConnection(unsigned& handle, Xe_WString& peer);
    // Two connections in a row, as a pair of channels.
    virtual LONG WaitConnectionDual(unsigned& first, unsigned& second, Xe_WString& firstPeer,
                                    Xe_WString& secondPeer, LONG& count);
    virtual LONG EstablishConnection();
    virtual LONG Connect(const WCHAR* host, LONG port, LONG timeout);
    virtual LONG DestroyConnection();
    virtual LONG RecvPacket(Xe_Buffer& out, LONG timeout);
    virtual LONG SendPacket(const Xe_Buffer& data);
    virtual LONG TransToHost(const Xe_Buffer& network, Xe_Buffer& host);
    virtual LONG TransToHost(const Xe_Buffer& network, Xe_VariableList& variables,
                             Xe_DatasetList& datasets);
    virtual LONG TransToNetwork(Xe_Buffer& host, Xe_Buffer& network);
    virtual LONG TransToNetwork(Xe_Buffer& network, Xe_VariableList& variables,
                                Xe_DatasetList& datasets, int mode);
    // Connects to host:port (tries attempts within timeout seconds each) and sends.
    virtual LONG SendReq(Xe_Buffer& data, const WCHAR* host, LONG port, LONG tries, LONG timeout,
                         int keep);
    virtual LONG SendReq(Xe_VariableList& variables, Xe_DatasetList& datasets, const WCHAR* host,
                         LONG port, LONG tries, LONG timeout, int keep);
    // Over the connection that is open.
    virtual LONG SendReq(Xe_Buffer& data);
    virtual LONG SendReq(Xe_VariableList& variables, Xe_DatasetList& datasets, int mode);
    // The answer's variables and datasets; code and message from "ErrorCode" and
    // "ErrorMsg" (code in errorCode; hasMessage 1 when a message came).
    virtual LONG RecvAns(Xe_VariableList& variables, Xe_DatasetList& datasets, LONG& errorCode,
                         int& hasMessage, LONG timeout);
    virtual LONG RecvReq(Xe_VariableList& variables, Xe_DatasetList& datasets);
    // An answer: the variables and datasets with "ErrorCode" (code) and "ErrorMsg".
    virtual LONG SendAns(Xe_VariableList& variables, Xe_DatasetList& datasets, LONG& code,
                         int mode);
    virtual LONG SendFailAns(LONG code, const Xe_WString& message, LONG& sent);
    virtual Xe_Socket& GetPeerSocket();
    virtual void SetPeerSocketHandle(unsigned handle);

protected:
    Xe_Socket& BindSocket() override { return m_peer; }

    Xe_Socket m_listen;
    Xe_Socket m_peer;
    DWORD m_nListenAddress;
    int m_nListenPort = 0;
    Xe_WString m_strServer;
    int m_nServerPort = 0;
    int m_nTimeout = 30;
};
