// Open-style texts as scripts write them, and what each leaves of the options.
#include <string>

#include <gtest/gtest.h>

#include "hosts/KestrovaX/Xe_PlatformDialogStyle.h"

namespace {

// The options as one text, in a fixed order, for tables.
std::string Options(const Xe_PlatformDialogStyle& s) {
    return "title=" + std::to_string(s.title) + " close=" + std::to_string(s.closeFlag) +
           " level=" + std::to_string(s.level) + " border=" + std::to_string(s.border) +
           " auto=" + std::to_string(s.autoSize) + " resize=" + std::to_string(s.resize) +
           " scroll=" + std::to_string(s.scroll) + " w=" + std::to_string(s.width) +
           " h=" + std::to_string(s.height) + " taskbar=" + std::to_string(s.taskbar) +
           " nomove=" + std::to_string(s.noMove) + " session=" + std::to_string(s.session);
}

} // namespace

TEST(OpenStyle, TextsSetTheirOptionsAndLeaveTheRest) {
    const std::string defaults =
        "title=1 close=1 level=0 border=1 auto=1 resize=0 scroll=0 w=-1 h=-1 taskbar=0 nomove=0 session=0";
    struct Row {
        const char16_t* text;
        const char* options;
    } rows[] = {
        {u"", defaults.c_str()},
        {u"width=300,height=200,title=false",
         "title=0 close=1 level=0 border=1 auto=1 resize=0 scroll=0 w=300 h=200 taskbar=0 nomove=0 session=0"},
        // One item: read as a blank-separated list too.
        {u"width=300 height=200",
         "title=1 close=1 level=0 border=1 auto=1 resize=0 scroll=0 w=300 h=200 taskbar=0 nomove=0 session=0"},
        {u" TitleBar = 0 , CLOSEFLAG=False, Border=no, resize=yes",
         "title=0 close=0 level=0 border=1 auto=1 resize=1 scroll=0 w=-1 h=-1 taskbar=0 nomove=0 session=0"},
        // Only "TRUE" and "1" put a window on the taskbar; any other word is on for a switch.
        {u"taskbar=yes,nomove=yes", 
         "title=1 close=1 level=0 border=1 auto=1 resize=0 scroll=0 w=-1 h=-1 taskbar=0 nomove=1 session=0"},
        {u"taskbar=true,winlevel=-2,scroll=1,autosize=0",
         "title=1 close=1 level=-2 border=1 auto=0 resize=0 scroll=1 w=-1 h=-1 taskbar=1 nomove=0 session=0"},
        {u"winlevel=,width=12px,height=-5",
         "title=1 close=1 level=0 border=1 auto=1 resize=0 scroll=0 w=12 h=-5 taskbar=0 nomove=0 session=0"},
        // Unknown keywords, empty keywords, items without or with two "=" change nothing.
        {u"status=0,color=red,=1,title,width=1=2,,instance=x", defaults.c_str()},
        {u"Session=false,startxml=\"a=b\"",
         "title=1 close=1 level=0 border=1 auto=1 resize=0 scroll=0 w=-1 h=-1 taskbar=0 nomove=0 session=0"},
        {u"session=1", "title=1 close=1 level=0 border=1 auto=1 resize=0 scroll=0 w=-1 h=-1 taskbar=0 nomove=0 session=1"},
    };
    for (const Row& r : rows) {
        Xe_PlatformDialogStyle s;
        EXPECT_EQ(s.Parse(r.text), 1);
        EXPECT_EQ(Options(s), r.options) << std::u16string(r.text).size();
    }
}

TEST(OpenStyle, AQuotedValueKeepsItsEqualsSign) {
    Xe_PlatformDialogStyle s;
    s.Parse(u"startxml=\"http://h/s.xml?a=b\",title=0");
    EXPECT_EQ(std::u16string((const WCHAR*)s.startXML), u"http://h/s.xml?a=b");
    EXPECT_EQ(s.title, 0);
}

TEST(OpenStyle, AWidthBeyondTheIntegersIsBounded) {
    Xe_PlatformDialogStyle s;
    s.Parse(u"width=99999999999999999999,height=-99999999999999999999");
    EXPECT_EQ(s.width, 2147483647);
    EXPECT_EQ(s.height, -2147483647);
}
