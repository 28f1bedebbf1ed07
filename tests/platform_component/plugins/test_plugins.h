// What the test plug-ins answer, shared by the modules and the test program.
#pragma once

// Marks a plug-in object writes into the word a test hands it through
// ReservedMethod(u"watch", &word, nullptr).
enum : int {
    XE_TEST_FREED = 1,     // FreeObject ran
    XE_TEST_DESTROYED = 2, // the destructor ran
};

enum : int {
    XE_TEST_BUTTON_INIT = 7,       // TestButton::OnInitComponent
    XE_TEST_BUTTON_PROPS = 3,      // TestButton::GetObjPropMapCount
    XE_TEST_FORM_INIT = 9,         // TestForm::OnInitComponent
    XE_TEST_FORM_COLOR = 0x123456, // TestForm::GetDefaultColor
    XE_TEST_FORM_HSCROLL = 42,     // TestForm::GetHScroll
};

// Whether a kind asked for is the one a module makes (null asks for nothing).
inline bool XeTestSameKind(const char16_t* a, const char16_t* b) {
    if (!a) return false;
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}
