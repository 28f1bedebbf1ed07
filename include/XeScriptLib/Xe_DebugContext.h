// The link to an outside script debugger. The core (break lines, sources, the call
// stack, modes and stepping) implements the interpreter's debugger seam; the
// debugger talks to it over a per-user Unix-domain socket in framed messages:
//   u32 size (little-endian, of what follows: 8 + 2 * units), i32 code, i32 value,
//   then at most 255 UTF-16LE code units of text (no terminator).
// The runtime sends notices (100 connected, 200 trace text, 500 stopped at
// "source,line", 900 closing) and replies; the debugger sends commands (600 run,
// 610 step over, 620 step into, 630 step out, 640 run to a line, 900 stop) and
// queries, which a listener thread answers. The debugger never touches the
// runtime's memory: every answer is copied into a reply.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "XeScriptLib/Xe_Script.h"

// One message as it travels: code, value and a text of at most 255 code units.
struct XE_SCRIPT_API Xe_DebugControlData {
    enum { MAX_TEXT = 255, HEADER = 12, MAX_FRAME = HEADER + 2 * MAX_TEXT };
    int32_t nCommand = 0;
    int32_t nValue = 0;
    WCHAR szText[MAX_TEXT + 1] = {};

    // Copies at most 255 code units and terminates.
    void SetText(const WCHAR* text, int length = -1);
    void SetText(const Xe_WString& text) { SetText(text, text.GetLength()); }
    int TextLength() const;

    // The frame of this message; its size in bytes (at most MAX_FRAME).
    size_t Encode(BYTE out[MAX_FRAME]) const;
    // Reads one frame from the start of the bytes: 1 read (used set), 0 more bytes
    // needed, -1 a malformed frame (size below 8, odd, or above 518).
    int Decode(const BYTE* data, size_t size, size_t& used);
};

// One call frame: kind 0 an event handler, 100 a function, 200 a block.
struct XE_SCRIPT_API Xe_CallFuncInfo {
    int nKind = 0;
    Xe_Script* pScript = nullptr;
    Xe_ScriptFunc* pFunc = nullptr;
    Xe_ScriptContext* pContext = nullptr;
    int nLine = 0; // counted from 0
    Xe_WString strText;
    int Compare(int kind, const Xe_Script* script, const Xe_ScriptFunc* func,
                const Xe_ScriptContext* context) const {
        return kind == nKind && script == pScript && func == pFunc && context == pContext ? 0 : 1;
    }
};

struct XE_SCRIPT_API Xe_DebugBreakInfo {
    Xe_WString strSource;
    std::vector<int> lines; // counted from 1, sorted
};

struct XE_SCRIPT_API Xe_ScriptSrc {
    Xe_WString strName;
    Xe_WString strText;
    int nUse = 1;
};

// Asks the host to exit (the debugger's stop command while a script was stopped).
typedef void (*Xe_DebugExitHook)(void* user, int exitCode);

class XE_SCRIPT_API Xe_DebugContext : public Xe_ScriptDebugLink {
public:
    Xe_DebugContext();
    ~Xe_DebugContext() override;
    Xe_DebugContext(const Xe_DebugContext&) = delete;
    Xe_DebugContext& operator=(const Xe_DebugContext&) = delete;

    // Link text: socket name, ":" and the debugger's window number (each at most
    // 31 characters; the name of letters, digits, '.', '-', '_'). Connects, checks
    // that the debugger runs as this user, registers the link, sends notice 100 and
    // waits for the first command: 0, or -1 (no debugger, a refused text, or a
    // first command 900, which leaves the link registered and off).
    int InitContext(const WCHAR* linkText);
    int IsInit() const;
    // Notice 900, closes the socket, unregisters.
    void Clear();
    void SetExitHook(Xe_DebugExitHook hook, void* user) {
        m_pExitHook = hook;
        m_pExitUser = user;
    }
    // Time-out of each socket read (once a message has begun) and write.
    void SetIoTimeout(int ms) { m_nIoTimeout = ms; }

    int SetDebugBreakMode(int mode, Xe_ScriptFunc* stepFunc, int targetLine);
    int AddScriptSrcText(const Xe_WString& name, const WCHAR* text);
    int DeleteScriptSrcName(const Xe_WString& name);
    int AddCallFuncInfo(int kind, Xe_Script* script, Xe_ScriptFunc* func, Xe_ScriptContext* context,
                        int line, const Xe_WString& text);
    int DeleteCallFuncInfo(int kind, Xe_Script* script, Xe_ScriptFunc* func, Xe_ScriptContext* context);
    int SendMessageStr(const Xe_WString& text);
    int SendCloseNotify();
    int WaitForControlCmd();
    // Answers the query in the block in place: 0, or -1 for an unknown query (the
    // block is left as it was).
    int DoDebugContol(Xe_DebugControlData& block);
    // Sets mode and stepping function for a command: 1, or 0 for an unknown one.
    int ApplyControlCmd(const Xe_DebugControlData& command);

    int GetCallDepth();
    Xe_WString GetStoredText();

    // ---- the interpreter's seam
    void AddScriptSrc(const Xe_WString& name, const WCHAR* text) override { AddScriptSrcText(name, text); }
    void DeleteScriptSrc(const Xe_WString& name) override { DeleteScriptSrcName(name); }
    void PushCallFrame(int kind, Xe_Script* script, Xe_ScriptFunc* function, Xe_ScriptContext* context,
                       int line, const Xe_WString& text) override {
        AddCallFuncInfo(kind, script, function, context, line, text);
    }
    void PopCallFrame(int kind, Xe_Script* script, Xe_ScriptFunc* function,
                      Xe_ScriptContext* context) override {
        DeleteCallFuncInfo(kind, script, function, context);
    }
    int GetDebugMode() override;
    void SetDebugMode(int mode) override;
    void SetDebugBreakMode(int mode) override;
    Xe_ScriptFunc* GetStepFunc() override;
    Xe_WString GetTargetSrc() override;
    int GetTargetLine() override;
    void SetCurLineNo(int line) override;
    int IsBreakLine(const Xe_WString& source, int line) override;
    int SendDebugBreak(const Xe_WString& source, int line) override;

protected:
    // The next command from the debugger: 1 with the command, 0 when the link is
    // gone. The socket transport waits without a time limit; tests may script it.
    virtual int WaitForCommand(Xe_DebugControlData& command);
    // Sends one message; false when the link is gone.
    virtual bool Send(const Xe_DebugControlData& message);
    virtual bool IsConnected() const;

    std::recursive_mutex m_mutex; // the link's state, shared with the listener

private:
    void Listen();
    void CloseSocket();
    Xe_DebugBreakInfo* FindBreak(const Xe_WString& source, size_t* at);
    Xe_ScriptSrc* FindSrc(const Xe_WString& source, size_t* at);

    Xe_WString m_strName;
    Xe_WString m_strStored;
    int m_nMode;
    Xe_CallFuncInfo m_curFrame;
    std::vector<Xe_CallFuncInfo> m_stack;
    std::vector<Xe_DebugBreakInfo> m_breaks; // by source name, without regard to case
    std::vector<Xe_ScriptSrc> m_sources;    // the same
    Xe_ScriptFunc* m_pStepFunc;
    int m_nTargetLine;
    Xe_WString m_strBreakSrc;
    int m_nBreakLine;
    bool m_bStopped; // the script thread waits at a break: its contexts may be read

    Xe_DebugExitHook m_pExitHook;
    void* m_pExitUser;
    int m_nIoTimeout;
    int m_fd;
    bool m_bClosed;
    bool m_bHasCommand;
    Xe_DebugControlData m_command;
    std::condition_variable_any m_cond;
    std::mutex m_writeMutex;
    std::thread m_listener;
};

// The registered link, or null.
XE_SCRIPT_API Xe_DebugContext* GetDebugContext();
