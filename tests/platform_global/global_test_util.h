// A platform global whose reports and host calls are recorded, and the reading of
// the start-document fixture as text or binary XML.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XeClassLib/Xe_XmlDOM.h"

// Records what a platform global reports and which bars it shows or hides, so that tests can check
// both afterwards. OnSystemError flattens each result into two parallel vectors, and TextOf and
// Reported search them by code. ManagerSettings holds the manager's flags for the length of a
// scope. The remaining helpers turn text into test input: ReadFixture reads the bytes, Bytes wraps
// them in a buffer, and Binary sends them through the DOM to get the binary form.
class RecordingGlobal : public Xe_PlatformGlobal {
public:
    std::vector<int> reports;        // every message code, in order
    std::vector<std::u16string> texts; // the first argument of each message
    std::vector<int> statusBar, titleBar;

    // Pushes to both vectors for each message, with an empty text when there is no first argument,
    // so one index means the same message in both.
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i) {
            const Xe_Message& m = result[i];
            reports.push_back(m.GetCode());
            const Xe_WString* arg = m.GetArgCount() > 0 ? m.GetArg(0) : nullptr;
            texts.emplace_back(arg && !arg->IsEmpty() ? (const WCHAR*)*arg : u"");
        }
    }
    void SetState(int state) { m_nLoadState = (XE_CONTAINERSTATUS)state; }
    void OnShowStatusBar(int show) override { statusBar.push_back(show); }
    void OnShowTitleBar(int show) override { titleBar.push_back(show); }
    std::u16string TextOf(int code) const {
        for (size_t i = 0; i < reports.size(); ++i)
            if (reports[i] == code) return texts[i];
        return u"<none>";
    }
    bool Reported(int code) const {
        for (int c : reports)
            if (c == code) return true;
        return false;
    }
};

// The manager's settings a test changes, put back afterwards.
class ManagerSettings {
public:
    ManagerSettings() : m(*GetPlatformGlobalMng()), trace(m.m_nTraceMode), update(m.m_bUpdateMenu),
        status(m.m_bStatusBar), title(m.m_bTitleBar), resize(m.m_bResize),
        scroll(m.m_bAboutScroll) {}
    ~ManagerSettings() {
        m.m_nTraceMode = trace;
        m.m_bUpdateMenu = update;
        m.m_bStatusBar = status;
        m.m_bTitleBar = title;
        m.m_bResize = resize;
        m.m_bAboutScroll = scroll;
    }
    // Declared before the saved values because members are initialised in this order and their
    // initialisers read through m.
    Xe_PlatformGlobalMng& m;
    int trace, update, status, title, resize, scroll;
};

inline std::string Utf8(const Xe_WString& s) {
    const Xe_AString bytes(s, -1, 65001);
    // The pointer can be null, which std::string must not be given.
    const char* p = bytes;
    return p ? p : "";
}

inline std::string ReadFixture(const std::string& name) {
    // The path is relative to the working directory. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream in("../fixtures/start/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline Xe_Buffer Bytes(const std::string& s) {
    Xe_Buffer b;
    b.Set(reinterpret_cast<const BYTE*>(s.data()), (LONG)s.size());
    return b;
}

// The same document in the binary form.
inline Xe_Buffer Binary(const std::string& text) {
    Xe_XmlDOM dom;
    dom.LoadXML(Bytes(text));
    Xe_Buffer out;
    dom.SaveBin(out, 0);
    return out;
}
