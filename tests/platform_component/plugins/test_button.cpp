// A component plug-in: one component type, made for the kind "PLATFORMCOMPONENT"
// and for its own type name, freed through its virtual destructor.
#include "XePlatformLib/Xe_Component.h"
#include "test_plugins.h"

namespace {

// Answers its hooks with fixed or computed values, so a test can tell that a call crossed the
// module boundary and reached this class.
class TestButton : public Xe_Component {
public:
    ~TestButton() override {
        if (m_pWatch) *m_pWatch |= XE_TEST_DESTROYED;
    }
    LONG OnInitComponent() override { return XE_TEST_BUTTON_INIT; }
    int GetObjPropMapCount() override { return XE_TEST_BUTTON_PROPS; }
    const WCHAR* GetDefaultProp() const override { return u"caption"; }
    // Only leaves its mark and does not delete, so freeing and destruction can be told apart.
    LONG FreeObject() override {
        if (m_pWatch) *m_pWatch |= XE_TEST_FREED;
        return 0;
    }
    LONG OnRowPosChanged(const Xe_WString&, int oldRow, int newRow) override {
        // Packs both rows into one number: 2 and 5 give 205.
        return oldRow * 100 + newRow;
    }
    LONG CanColumnChange(const Xe_WString& datasetId, const Xe_WString&, const Xe_Variant&,
                         const Xe_Variant& newValue, int) override {
        return datasetId == u"locked" ? 1 : newValue.ToInteger();
    }
    LONG ReservedMethod(const Xe_WString& name, void* first, void*) override {
        if (name != u"watch") return -2;
        // The destructor writes to this word too, so it must outlive the button.
        m_pWatch = static_cast<int*>(first);
        return 0;
    }

private:
    int* m_pWatch = nullptr;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) int GetFrameObjectVersion() {
    return 1000;
}

__attribute__((visibility("default"))) void* CreateFrameObject(const char16_t* kind) {
    // Cast before it becomes void*, so the pointer holds the address of the Xe_Component part.
    if (XeTestSameKind(kind, u"PLATFORMCOMPONENT") || XeTestSameKind(kind, u"TestButton"))
        return static_cast<Xe_Component*>(new TestButton);
    return nullptr;
}
}
