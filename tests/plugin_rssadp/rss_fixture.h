// A form for RSS adapter tests: datasets and data objects as the dataset tests make
// them, a window for the adapter's timer window, hand-overs to the user-interface
// thread through the communication doubles, a registry of its own, and script
// callbacks that log the channel ids they are given.
#pragma once

#include <gtest/gtest.h>
#include <xeport/clock.h>
#include <xeport/msxmlserver.h>

#include <memory>
#include <string>
#include <vector>

#include "plugins/XeRSSAdp/Xe_RSSAdp.h"
#include "plugins/XeRSSAdp/Xe_RSSAdpObject.h"
#include "XeScriptLib/Xe_Script.h"
#include "comm_doubles.h"
#include "dataset_fixture.h"

namespace rsstest {

using commtest::Utf8;

inline Xe_WString W(const std::string& s) {
    return Xe_WString(s.c_str(), -1, 65001);
}

inline Xe_Buffer Bytes(const std::string& s) {
    return Xe_Buffer(reinterpret_cast<const BYTE*>(s.data()), (LONG)s.size());
}

using RssGlobal = commtest::RegistryGlobal;

// The class of the forms' own windows: a plain window that answers nothing itself.
inline const WCHAR* FormWindowClass() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"XeTestRssForm";
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    return u"XeTestRssForm";
}

class RssForm : public dstest::DsForm {
public:
    explicit RssForm(RssGlobal& global) {
        SetPlatformGlobal(&global);
        SetParentCtx(&global);
        m_hWnd = CreateWindowExW(0, FormWindowClass(), u"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    }
    ~RssForm() override { DestroyWindow(m_hWnd); }
    HWND GetHandle() override { return m_hWnd; }
    void CallBackFromMainWnd(int threadId, Xe_ProtocolObject* object, void* data) override {
        GetPlatformGlobal()->CallBackFromMainWnd(threadId, object, data);
    }
    // A dial-up: CheckNetwork answers dial, ConnectNetwork answers connect.
    LONG CheckNetwork(int) override { return dial; }
    LONG ConnectNetwork(Xe_Thread*) override {
        ++connects;
        return connect;
    }
    LONG dial = 0;
    LONG connect = 0;
    int connects = 0;

    // Script functions cb1 and cb2 append "<name>:<channel id>;" to the variable log.
    void UseCallbackScript() {
        Xe_WStrList errors;
        ASSERT_EQ(
            0, GetScript()->Parse(u"rss",
                                  u"var log = \"\";\n"
                                  u"function cb1(obj) { log = log + \"cb1:\" + obj.ID + \";\"; }\n"
                                  u"function cb2(obj) { log = log + \"cb2:\" + obj.ID + \";\"; }\n",
                                  nullptr, &errors));
    }
    std::string Log() {
        Xe_Variant v;
        GetScript()->GetVarValue(u"log", v);
        return Utf8(v.ToString());
    }

private:
    HWND m_hWnd = nullptr;
};

class TestAdp : public Xe_RSSAdp {
public:
    Xe_Container* FirstContainer() override { return first; }
    Xe_Container* first = nullptr;
};

// An adapter of a form, made as the platform makes it.
class RssTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(xeport::RegisterMsxmlClasses(), S_OK);
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"})
            unsetenv(v);
        global = std::make_unique<RssGlobal>(handOver);
        form = std::make_unique<RssForm>(*global);
        adp = std::make_unique<TestAdp>();
        adp->first = form.get();
        adp->SetID(u"rss");
        adp->InitObject(form.get(), u"");
        adp->SetContainer(form.get());
        adp->OnInitialize(2, 5, u"kestrova-test");
        adp->SetEventFunction(u"OnError", u"OnError_fn");
        adp->OnCreateComponent(nullptr, nullptr, 0);
    }
    void TearDown() override {
        if (adp) adp->OnFinalize();
        adp.reset();
        form.reset();
        global.reset();
        xeport::ClockUnpin();
    }

    LONG Call(const char16_t* method, std::vector<Xe_Variant> args, Xe_Variant* out = nullptr) {
        Xe_VariantList list;
        for (auto& a : args) list.Add(a);
        Xe_Variant result;
        const LONG rc = adp->CallMethod(method, &list, result);
        if (out) *out = result;
        return rc;
    }
    Xe_Variant FormObj() {
        Xe_Variant v;
        v.SetObject(form.get(), form.get(), form.get());
        return v;
    }
    // AddChannel with the form and the given further arguments; the result.
    int Add(const char16_t* id, const std::string& url, const char16_t* target,
            const char16_t* callback = u"", std::vector<Xe_Variant> more = {}) {
        std::vector<Xe_Variant> args = {Xe_Variant(Xe_WString(id)), Xe_Variant(W(url)), FormObj(),
                                        Xe_Variant(Xe_WString(target)),
                                        Xe_Variant(Xe_WString(callback))};
        for (auto& m : more) args.push_back(m);
        Xe_Variant r;
        EXPECT_EQ(0, Call(u"AddChannel", args, &r));
        return (int)r.ToInteger();
    }
    std::vector<std::string> Errors() { return form->host.Of("", "OnError"); }

    commtest::HandOver handOver;
    std::unique_ptr<RssGlobal> global;
    std::unique_ptr<RssForm> form;
    std::unique_ptr<TestAdp> adp;
};

// Column ids, then one line per row of the dataset, then "const=value" lines.
inline std::vector<std::string> Dump(const Xe_Dataset& d) {
    std::vector<std::string> out;
    std::string head;
    const int n = d.GetNormalCount();
    for (int p = 0; p < n; ++p) head += (p ? "|" : "") + Utf8(d.GetColID(d.GetColIdxByOrder(p)));
    out.push_back(head);
    for (int r = 0; r < d.GetRowCount(); ++r) {
        std::string line;
        for (int p = 0; p < n; ++p) {
            const Xe_Variant* v = d.GetColumn(r, d.GetColIdxByOrder(p));
            line += (p ? "|" : "") + (v ? Utf8(v->ToString()) : std::string());
        }
        out.push_back(line);
    }
    for (int k = 0; k < d.GetConstCount(); ++k) {
        const Xe_Variant* v = d.GetConstColumn(k);
        out.push_back(Utf8(d.GetConstColID(k)) + "=" + (v ? Utf8(v->ToString()) : std::string()));
    }
    return out;
}

} // namespace rsstest
