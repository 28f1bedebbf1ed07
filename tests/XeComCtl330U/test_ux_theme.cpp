// The theme wrapper on its own, in a program that makes no instance of it but the
// tests': the library loaded once per module from the system folder and freed by the
// last instance, soft failures without it, and the owned and borrowed theme handles.
#include <gtest/gtest.h>
#include <xeport/user.h>

#include <memory>

#include "XeUxTheme/Xe_UxTheme.h"
#include "theme_folder.h"

namespace {

const XE_UXTHEME_API& Record() {
    return Xe_UxTheme::ModuleRecord();
}

int Resolved() {
    int n = 0;
    for (FARPROC entry : Record().entries) n += entry != nullptr;
    return n;
}

int Count(const char* what) {
    return FakeThemeCount(Record().library, what);
}

class ThemeWrapper : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, Record().users) << "an instance outlived its test"; }
    void TearDown() override {
        EXPECT_EQ(0, Record().users);
        EXPECT_EQ(nullptr, Record().library);
    }
};

TEST_F(ThemeWrapper, TheLibraryIsLoadedOnceAndFreedByTheLastInstance) {
    ThemeFolder folder(true);
    auto first = std::make_unique<Xe_UxTheme>();
    const HMODULE library = Record().library;
    ASSERT_NE(nullptr, library);
    EXPECT_EQ(XE_UXTHEME_ENTRY_COUNT, Resolved());
    EXPECT_EQ(51, XE_UXTHEME_ENTRY_COUNT);
    auto second = std::make_unique<Xe_UxTheme>();
    EXPECT_EQ(2, Record().users);
    EXPECT_EQ(library, Record().library);
    EXPECT_EQ(1, xeport::ModuleRefCount(library));
    EXPECT_EQ(1, second->IsThemeActive());
    EXPECT_EQ(3u, second->GetThemeAppProperties());

    first.reset();
    EXPECT_EQ(library, Record().library);
    EXPECT_EQ(XE_UXTHEME_ENTRY_COUNT, Resolved());
    second.reset();
    EXPECT_EQ(nullptr, Record().library);
    EXPECT_EQ(0, Resolved());
    EXPECT_EQ(nullptr, xeport::LiveModule(library));

    // The module is back where it started: the next instance loads again.
    Xe_UxTheme again;
    EXPECT_NE(nullptr, Record().library);
    EXPECT_EQ(1, again.IsThemeActive());
}

TEST_F(ThemeWrapper, WithoutTheLibraryEveryCallFailsSoftlyAndUsersAreStillCounted) {
    ThemeFolder folder(false);
    {
        Xe_UxTheme a, b;
        EXPECT_EQ(2, Record().users);
        EXPECT_EQ(nullptr, Record().library);
        EXPECT_EQ(0, Resolved());
        RECT r{0, 0, 10, 10};
        SIZE size{};
        MARGINS margins{};
        EXPECT_EQ(0, a.IsThemeActive());
        EXPECT_EQ(0u, a.GetThemeAppProperties());
        EXPECT_EQ(E_FAIL, a.SetWindowTheme(nullptr, nullptr, nullptr));
        EXPECT_EQ(0, a.OpenThemeData(nullptr, u"BUTTON"));
        EXPECT_EQ(E_FAIL, a.CloseThemeData());
        EXPECT_EQ(0, a.GetWindowTheme(nullptr));
        EXPECT_EQ(0, a.ReleaseWindowTheme());
        EXPECT_EQ(E_FAIL, a.DrawThemeBackground(nullptr, 1, 1, &r, nullptr));
        EXPECT_EQ(E_FAIL, a.GetThemePartSize(nullptr, 1, 1, &r, TS_TRUE, &size));
        EXPECT_EQ(E_FAIL, a.GetThemeBackgroundContentRect(nullptr, 1, 1, &r, &r));
        EXPECT_EQ(E_FAIL, a.GetThemeMargins(nullptr, 1, 1, 0, &r, &margins));

        // A failed load is not tried again while an instance lives, even once the
        // library is there.
        ThemeFolder now(true);
        Xe_UxTheme c;
        EXPECT_EQ(3, Record().users);
        EXPECT_EQ(nullptr, Record().library);
    }
    EXPECT_EQ(0, Record().users);
    // Once every instance is gone the next one tries again.
    ThemeFolder now(true);
    Xe_UxTheme d;
    EXPECT_NE(nullptr, Record().library);
}

TEST_F(ThemeWrapper, OwnedHandlesAreClosedOncePerOpenAndBorrowedOnesNever) {
    ThemeFolder folder(true);
    HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    // Keeps the library, and with it the stand-in's counts, loaded throughout.
    Xe_UxTheme anchor;
    {
        Xe_UxTheme owner;
        EXPECT_EQ(0, owner.OpenThemeData(window, u"none")); // the system opened nothing
        EXPECT_EQ(1, owner.OpenThemeData(window, u"BUTTON"));
        EXPECT_EQ(1, owner.OpenThemeData(window, u"none")); // counted; its list ignored
        EXPECT_EQ(1, Count("opens"));
        // An owned handle is no borrowed one.
        EXPECT_EQ(0, owner.ReleaseWindowTheme());
        EXPECT_EQ(0, owner.GetWindowTheme(window));
        RECT r{0, 0, 10, 10};
        EXPECT_EQ(S_OK, owner.DrawThemeBackground(nullptr, 1, 1, &r, nullptr));
        EXPECT_EQ(0, Count("lastDrawnIsWindowTheme"));
        // Two opens need two closes.
        EXPECT_EQ(S_OK, owner.CloseThemeData());
        EXPECT_EQ(0, Count("closes"));
        EXPECT_EQ(S_OK, owner.CloseThemeData());
        EXPECT_EQ(1, Count("closes"));
        EXPECT_EQ(E_FAIL, owner.CloseThemeData()); // nothing left to close
        EXPECT_EQ(1, owner.OpenThemeData(window, u"BUTTON"));
        // Destroying the wrapper closes what it opened.
    }
    EXPECT_EQ(2, Count("closes"));
    {
        Xe_UxTheme borrower;
        EXPECT_EQ(0, borrower.GetWindowTheme(nullptr)); // the system has none for it
        EXPECT_EQ(1, borrower.GetWindowTheme(window));
        EXPECT_EQ(0, borrower.GetWindowTheme(window)); // a handle is held already
        EXPECT_EQ(0, borrower.OpenThemeData(window, u"BUTTON"));
        EXPECT_EQ(E_FAIL, borrower.CloseThemeData());
        RECT r{0, 0, 10, 10};
        EXPECT_EQ(S_OK, borrower.DrawThemeBackground(nullptr, 1, 1, &r, nullptr));
        EXPECT_EQ(1, Count("lastDrawnIsWindowTheme"));
        SIZE size{};
        EXPECT_EQ(S_OK, borrower.GetThemePartSize(nullptr, 1, 1, &r, TS_TRUE, &size));
        EXPECT_EQ(13, size.cx);
        EXPECT_EQ(1, borrower.ReleaseWindowTheme());
        EXPECT_EQ(0, borrower.ReleaseWindowTheme());
        // After giving it up the window's theme can be taken again; the wrapper going
        // away with it borrowed closes nothing.
        EXPECT_EQ(1, borrower.GetWindowTheme(window));
        {
            Xe_UxTheme other;
            EXPECT_EQ(1, other.GetWindowTheme(window));
        }
        EXPECT_EQ(0, Count("windowThemeCloses"));
    }
    DestroyWindow(window);
}

} // namespace
