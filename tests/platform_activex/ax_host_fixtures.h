// Doubles shared by the hosting tests: the test control registered by class
// identifier and ProgID for the current user, a form that hands each fired
// script event to a test handler, and a component whose event rows are the
// control's events.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>

#include "XePlatformLib/Xe_Component.h"
#include "XePlatformLib/Xe_Form.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_Registry.h"
#include "xeaxtestctl.h"

namespace axhost {

inline std::u16string BinDir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? (size_t)n : 0);
    p = p.substr(0, p.rfind('/'));
    return std::u16string(p.begin(), p.end());
}

inline void SetUserValue(const std::u16string& path, const WCHAR* name,
                         const std::u16string& value) {
    CRegistry key;
    ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, path.c_str()));
    ASSERT_TRUE(key.SetValue(name, value.c_str()));
}

// The per-user registration of the test control; the server named as Windows
// would name it, to be found as XeAxTestCtl.so.
inline void RegisterTestClass(const std::u16string& clsid, const std::u16string& progId) {
    const std::u16string cls = u"Software\\Classes\\CLSID\\" + clsid;
    SetUserValue(cls, nullptr, u"Hosting test control");
    SetUserValue(cls + u"\\ProgID", nullptr, progId);
    SetUserValue(cls + u"\\InprocServer32", nullptr, BinDir() + u"/XEAXTESTCTL.dll");
    SetUserValue(u"Software\\Classes\\" + progId + u"\\CLSID", nullptr, clsid);
}

// Every class of the test control module.
inline void RegisterTestControl() {
    RegisterTestClass(XEAXTEST_CLSID, XEAXTEST_PROGID);
    RegisterTestClass(XEAXTEST_WINDOWLESS_CLSID, XEAXTEST_WINDOWLESS_PROGID);
    RegisterTestClass(XEAXTEST_MEMORY_CLSID, XEAXTEST_MEMORY_PROGID);
    RegisterTestClass(XEAXTEST_LATE_CLSID, XEAXTEST_LATE_PROGID);
    RegisterTestClass(XEAXTEST_BROKEN_CLSID, XEAXTEST_BROKEN_PROGID);
}

// A form that runs a test handler in place of a script function. The handler
// sees the event name, the arguments and the result slot; its answer is the
// script's.
class HandlerForm : public Xe_Form {
public:
    using Handler =
        std::function<LONG(const std::u16string& event, Xe_VariantList* args, Xe_Variant& result)>;

    LONG FireEvent(XE_SENDMSG& message) override {
        ++m_nFired;
        if (!m_handler) return 0;
        return m_handler(std::u16string((const WCHAR*)message.strEventName), message.pArgs,
                         message.returnValue);
    }
    int IsSystemLogMode() override { return m_bLog; }
    void OnSystemError(const Xe_Result& result) override {
        for (int i = 0; i < result.Count(); ++i)
            m_codes.push_back(result.GetMessageW(i)->GetCode());
    }
    ~HandlerForm() override {
        m_components.Clear();
        m_datasets.Clear();
    }

    Handler m_handler;
    int m_nFired = 0;
    int m_bLog = 1;
    std::vector<int> m_codes;
};

// A component publishing the test control's three events.
class EventComponent : public Xe_Component {
public:
    EventComponent() {
        const struct {
            int id;
            const WCHAR* name;
            int args;
        } rows[] = {{DISPID_AXE_ASK, u"Ask", 3},
                    {DISPID_AXE_CHANGED, u"Changed", 2},
                    {DISPID_AXE_PING, u"Ping", 0}};
        for (int i = 0; i < 3; ++i) {
            m_events[i] = _EXPR_OBJEVENT_INFO{};
            m_events[i].eventNo = rows[i].id;
            for (int k = 0; rows[i].name[k]; ++k) m_events[i].name[k] = rows[i].name[k];
            m_events[i].argWord = rows[i].args;
            m_events[i].secondWord = 1;
        }
    }
    CWnd* OnCreateComponent(const Xe_NamedStrList*, const Xe_DOMElement*, int) override {
        CreateComponent((CWnd*)nullptr);
        return nullptr;
    }
    int GetObjEventMapCount() override { return 3; }
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override { return m_events; }

    // Bound to a form, created (so events fire) under the given ID.
    void Start(Xe_Form& form) {
        InitObject(&form, u"AxTest");
        Xe_NamedStrList attrs;
        CreateComponent(Xe_WString(u"ax1"), &attrs, nullptr, 10, 0);
    }

    _EXPR_OBJEVENT_INFO m_events[3];
};

} // namespace axhost
