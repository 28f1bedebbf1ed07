// Doubles of the event, binding and error tests: a form with an event table of its own
// that records its log lines and right-button calls, a platform global with the same
// table, and a component with the shared window events.
#pragma once

#include <string>
#include <vector>

#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "form_fixtures.h"

// The events the doubles publish, sorted by name as member tables are.
inline _EXPR_OBJEVENT_INFO* TestEventTable() {
    static _EXPR_OBJEVENT_INFO table[] = {
        {99903, u"OnChanged", 0, 0, u"OnChanged(obj)", 0},
        {99907, u"OnClick", 0, 0, u"OnClick(obj)", 0},
        {2, u"OnError", 0, 0, u"OnError(code,msg,src)", 0},
        {99904, u"OnKeyDown", 0, 0, u"OnKeyDown(obj,key)", 0},
        {99908, u"OnLoadCompleted", 0, 0, u"OnLoadCompleted(obj)", 0},
        {99932, u"OnMouseOut", 0, 0, u"OnMouseOut(obj)", 0},
        {99931, u"OnMouseOver", 0, 0, u"OnMouseOver(obj,x,y)", 0},
        {99926, u"OnRButtonDown", 0, 0, u"OnRButtonDown(obj,x,y)", 0},
        {99933, u"OnRButtonUp", 0, 0, u"OnRButtonUp(obj,x,y)", 0},
    };
    return table;
}
constexpr int kTestEventCount = 9;

#define XE_TEST_EVENT_TABLE                                                                      \
    int GetObjEventMapCount() override { return kTestEventCount; }                               \
    _EXPR_OBJEVENT_INFO* GetObjEventMap() override { return TestEventTable(); }

// A form whose reports go through the container's own reporting to AddLog.
class EventForm : public TestForm {
public:
    explicit EventForm(const char16_t* id, int embedded = 0) : TestForm(id, embedded) {
        SetComponentStyle(XE_COMSTYLE_CONTAINER);
        SetInit(0);
        m_nLoadState = XE_CONTAINER_STARTED;
        m_pContainer = this;
    }
    XE_TEST_EVENT_TABLE
    int IsSystemLogMode() override { return logMode; }
    void OnSystemError(const Xe_Result& result) override {
        TestForm::OnSystemError(result);
        Xe_Container::OnSystemError(result);
    }
    void AddLog(const Xe_WString& text, int kind) override {
        logs.push_back(std::to_string(kind) + ":" + Text(text));
    }
    void InitError(tag_XE_ERRORMSG* record, int count) override {
        initErrors.push_back(std::to_string(count) + ":" + Text(record->strSource));
    }
    LONG FireRButtonDown(Xe_Component* component, UINT, POINT point) override {
        rbuttons.push_back(Text(component->GetID()) + "@" + std::to_string(point.x) + "," +
                           std::to_string(point.y));
        return 0;
    }
    using Xe_Form::FireRButtonDown;
    // Puts the form inside another, as a div stands in its form.
    void Embed(Xe_Container* outer) {
        m_pContainer = outer;
        outer->RegisterChildContainer(this);
    }
    void Script(const char16_t* text) { SetScript(Xe_WString(text), Xe_WString(u"http://h/s.js")); }
    std::string Var(const char16_t* name) {
        Xe_Variant value;
        GetCtxVar(Xe_WString(name), nullptr, &value);
        return Text(value.ToString());
    }
    void SetLoadState(XE_CONTAINERSTATUS state) { m_nLoadState = state; }
    using Xe_Container::m_strFormURL;
    using Xe_Container::m_bSuppressChange;
    int logMode = 1;
    std::vector<std::string> logs;
    std::vector<std::string> initErrors;
    std::vector<std::string> rbuttons;
};

class EventGlobal : public Xe_PlatformGlobal {
public:
    EventGlobal() {
        m_pContainer = this;
        SetComponentStyle(XE_COMSTYLE_CONTAINER);
        SetInit(0);
        m_nLoadState = XE_CONTAINER_STARTED;
    }
    XE_TEST_EVENT_TABLE
    void AddLog(const Xe_WString&, int) override {}
};

class EventPart : public Xe_Component {
public:
    EventPart(Xe_Container* form, const char16_t* id) {
        InitObject(form, Xe_WString(u"Part"));
        SetID(id);
        SetInit(0);
    }
    XE_TEST_EVENT_TABLE
    using Xe_Component::m_bDesignTime;
};
