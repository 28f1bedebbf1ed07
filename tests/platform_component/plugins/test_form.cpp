// A form plug-in: a sub-form component deriving from Xe_Form, as the container
// components of the component library do.
#include "XePlatformLib/Xe_Form.h"
#include "test_plugins.h"

namespace {

class TestForm : public Xe_Form {
public:
    ~TestForm() override {
        if (m_pWatch) *m_pWatch |= XE_TEST_DESTROYED;
    }
    // A component hook.
    LONG OnInitComponent() override { return XE_TEST_FORM_INIT; }
    // Operations the container leaves pure.
    int GetDefaultColor() override { return XE_TEST_FORM_COLOR; }
    int GetHScroll() override { return XE_TEST_FORM_HSCROLL; }
    void Alert(const Xe_WString& message) override { m_strStatus = message; }
    LONG FireContainerStatus(XE_CONTAINERSTATUS status) override { return status * 2; }
    // A dataset notification.
    LONG OnLoadCompleted(const Xe_WString&, int code, const Xe_WString&, int reason) override {
        return code + reason;
    }
    LONG FreeObject() override {
        if (m_pWatch) *m_pWatch |= XE_TEST_FREED;
        return 0;
    }
    LONG ReservedMethod(const Xe_WString& name, void* first, void* second) override {
        if (name == u"watch") {
            m_pWatch = static_cast<int*>(first);
            return 0;
        }
        // What Alert stored, for the test to read back.
        if (name == u"status") {
            *static_cast<Xe_WString*>(first) = m_strStatus;
            return 0;
        }
        return Xe_Form::ReservedMethod(name, first, second);
    }

private:
    int* m_pWatch = nullptr;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

__attribute__((visibility("default"))) void* CreateFrameObject2(const char16_t* kind,
                                                                const char16_t*) {
    if (XeTestSameKind(kind, u"PLATFORMCOMPONENT") || XeTestSameKind(kind, u"TestForm"))
        return static_cast<Xe_Component*>(new TestForm);
    return nullptr;
}
}
