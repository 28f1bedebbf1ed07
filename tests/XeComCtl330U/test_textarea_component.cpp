// The text area component on a form: line breaks kept as CR LF, the commit that
// CanChange may refuse, the scroll bar switches refused inside the area's own events,
// the script methods, the domain rule and the attributes it saves.
#include <xeport/editctl.h>
#include <xeport/msgbox.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "components/XeTextArea/Xe_TextArea.h"
#include "textarea_fixtures.h"

namespace {

using namespace areatest;

// With the top bit set the constants do not fit a signed 32-bit number and would be unsigned. The
// cast makes them the negative values that the calls return as LONG.
const LONG kBadArgument = (LONG)0x83b01008;
const LONG kBusy = (LONG)0x83b01030;

TEST_F(AreaOnForm, LineBreaksAreKeptAsCrLfInTheValueAndTheWindow) {
    ASSERT_EQ(0, form->Build(Area(u"t1", 10)));
    // Only a line feed without a carriage return right before it gains one: two line feeds become
    // two pairs, while a pair stays as it is. A lone carriage return is kept, also after a line
    // feed, as in the last but one case.
    struct Case {
        const WCHAR* given;
        const char* kept;
    } cases[] = {
        {u"a\nb", "a\r\nb"},       {u"a\r\nb", "a\r\nb"}, {u"a\rb", "a\rb"}, {u"\n\n", "\r\n\r\n"},
        {u"a\r\r\nb", "a\r\r\nb"}, {u"a\n\r", "a\r\n\r"}, {u"", ""},
    };
    for (const WCHAR* property : {u"Text", u"Value"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(U8(property) + " " + U8(c.given));
            // Each case starts from another text. Otherwise a value equal to the one before would
            // be no change at all, and the empty case would have nothing to clear.
            ASSERT_EQ(0, Put(u"t1", property, u"reset"));
            ASSERT_EQ(0, Put(u"t1", property, c.given));
            EXPECT_EQ(c.kept, Prop(u"t1", u"Text"));
            EXPECT_EQ(c.kept, Prop(u"t1", u"Value"));
            EXPECT_EQ(c.kept, WholeText(u"t1"));
        }
    }
    // A line break counts two.
    ASSERT_EQ(0, Put(u"t1", u"Text", u"a\nb"));
    Xe_Variant length;
    ASSERT_EQ(0, Call(u"t1", u"GetLength", nullptr, length));
    // The window and the value hold a, CR, LF and b, hence 4 where the script wrote 3 characters.
    EXPECT_EQ(4, length.ToInteger());
}

TEST_F(AreaOnForm, ABoundValueArrivesWithCrLf) {
    // The character reference puts a bare line feed into the column, so the carriage return can
    // only have been added on the way into the area.
    ASSERT_EQ(0, form->Build(u"<Datasets><Dataset Id='ds'><Contents><colinfo id='memo' "
                             u"type='STRING' size='200'/><record><memo>one&#10;two</memo>"
                             u"</record></Contents></Dataset></Datasets>" +
                             Bound(u"t1", 10)));
    EXPECT_EQ("one\r\ntwo", Prop(u"t1", u"Text"));
    EXPECT_EQ("one\r\ntwo", WholeText(u"t1"));
}

TEST_F(AreaOnForm, TheCurrentValueAgainWritesAndFiresNothing) {
    const std::u16string handlers = u"OnChanged='fnChanged'";
    // One area is bound and one is not, since the comparison with the current value has to hold
    // for both. The dataset's memo starts as alpha.
    ASSERT_EQ(0, form->Build(kDataset + Bound(u"t1", 10, handlers) + Area(u"t2", 80, handlers),
                             u"function fnChanged(obj, text) {}"));
    ASSERT_EQ(0, Put(u"t2", u"Text", u"same"));
    // Giving t2 its first text may have been noted as a change, so the record is emptied before
    // the two writes that must stay silent.
    form->events.clear();
    ASSERT_EQ(0, Put(u"t1", u"Text", u"alpha"));
    ASSERT_EQ(0, Put(u"t2", u"Text", u"same"));
    EXPECT_TRUE(Events("OnChanged").empty());
    EXPECT_EQ("alpha", form->Cell(u"ds", u"memo"));
    // A new value goes into the column.
    ASSERT_EQ(0, Put(u"t1", u"Text", u"beta\ngamma"));
    EXPECT_EQ("beta\r\ngamma", form->Cell(u"ds", u"memo"));
}

TEST_F(AreaOnForm, CanChangeRefusingWithZeroOrFalseRestoresTheStartText) {
    // The refusal looks at the value and not only the type: 0, false and their texts in any case
    // refuse, while a handler that returns nothing or another text, even no, accepts.
    struct Case {
        const char16_t* body;
        bool accepted;
    } cases[] = {
        {u"return \"0\";", false},
        {u"return 0;", false},
        {u"return false;", false},
        {u"return \"FALSE\";", false},
        {u"", true},
        {u"return true;", true},
        {u"return 1;", true},
        {u"return \"no\";", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.body));
        // An accepted case leaves xalpha in the column, so each one needs a fresh form and dataset
        // to start from alpha again.
        NewForm();
        ASSERT_EQ(0, form->Build(kDataset +
                                     Bound(u"t1", 10, u"CanChange='fnCan' OnChanged='fnChanged'") +
                                     Area(u"t2", 80),
                                 u"function fnCan(obj, before, now) {" + std::u16string(c.body) +
                                     u"}\nfunction fnChanged(obj, text) {}"));
        Focus(u"t1");
        Type(u"x");
        // Typing goes in front of alpha and shows in the property at once; the column and the
        // events have to wait for the commit.
        EXPECT_EQ("xalpha", Prop(u"t1", u"Text"));
        // Losing the focus is what commits. CanChange is asked with the text the edit started from
        // and the present one, and the former is what a refusal puts back.
        Focus(u"t2");
        EXPECT_EQ(std::vector<std::string>{"CanChange(alpha,xalpha)"}, Events("CanChange"));
        const std::string expected = c.accepted ? "xalpha" : "alpha";
        EXPECT_EQ(expected, form->Cell(u"ds", u"memo"));
        EXPECT_EQ(expected, Prop(u"t1", u"Text"));
        EXPECT_EQ(expected, WholeText(u"t1"));
        // OnChanged follows an accepted commit only, so a refused one must leave no entry.
        EXPECT_EQ(c.accepted ? std::vector<std::string>{"OnChanged(xalpha)"}
                             : std::vector<std::string>{},
                  Events("OnChanged"));
    }
}

TEST_F(AreaOnForm, ApplyDataCommitsWithoutTheFocusMoving) {
    ASSERT_EQ(0,
              form->Build(kDataset + Bound(u"t1", 10, u"OnChanged='fnChanged'") + Area(u"t2", 80),
                          u"function fnChanged(obj, text) {}"));
    Focus(u"t1");
    // A typed carriage return is the Enter key, for which the edit window inserts CR LF. Through a
    // property a lone one would have stayed alone.
    Type(u"a\rb");
    // Still the old text: what is typed does not reach the column before a commit.
    EXPECT_EQ("alpha", form->Cell(u"ds", u"memo"));
    Xe_Variant result;
    ASSERT_EQ(0, form->ApplyData(nullptr, result));
    EXPECT_EQ("a\r\nbalpha", form->Cell(u"ds", u"memo"));
    EXPECT_EQ(std::vector<std::string>{"OnChanged(a\r\nbalpha)"}, Events("OnChanged"));
    // Nothing changed since: the focus loss commits nothing more.
    Focus(u"t2");
    // The one entry is that of ApplyData. A second would mean that the commit had not taken the
    // new text as the start of the next edit.
    EXPECT_EQ(1u, Events("OnChanged").size());
}

// The bindings fail in different places, one at a column that the dataset lacks and the other at a
// variable that does not exist, and each has its own code.
TEST_F(AreaOnForm, AMissingBindingIsReportedAtTheCommitAndKeepsTheText) {
    struct Case {
        const char16_t* binding;
        int code;
        const char* arguments;
    } cases[] = {
        {u"BindDataset='ds' Column='nothing'", (int)0x83b01109, "ds,nothing"},
        {u"BindDataset='__VARBIND__' Column='nothing'", (int)0x83b03110, "nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.binding));
        NewForm();
        ASSERT_EQ(
            0, form->Build(kDataset +
                               Area(u"t1", 10, std::u16string(c.binding) + u" CanChange='fnCan'") +
                               Area(u"t2", 80),
                           u"function fnCan(obj, a, b) {}"));
        Focus(u"t1");
        Type(u"z");
        // Emptied just before the focus moves, so that a report made while the form was built is
        // not taken for the one at the commit.
        form->codes.clear();
        form->arguments.clear();
        Focus(u"t2");
        EXPECT_EQ(1, form->Reported(c.code));
        // The commit stops at the missing target before the script is asked, and nothing is put
        // back: z stays in the area.
        EXPECT_TRUE(Events("CanChange").empty());
        EXPECT_EQ("z", Prop(u"t1", u"Text"));
    }
}

TEST_F(AreaOnForm, ScrollBarsCannotBeSwitchedInsideTheAreasOwnEvents) {
    struct Case {
        const char16_t* event;
        // How far each case goes: focus only, focus and typing, or typing and then leaving.
        // CanChange needs the typed letter, because without a change there is nothing to ask
        // about.
        enum { kFocus, kType, kLeave } act;
    } cases[] = {
        {u"OnFocus", Case::kFocus}, {u"OnChar", Case::kType}, {u"CanChange", Case::kLeave}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.event));
        NewForm();
        ASSERT_EQ(0, form->Build(
                         Area(u"t1", 10, std::u16string(c.event) + u"='fnSwitch' VScroll='TRUE'") +
                             Area(u"t2", 80),
                         u"function fnSwitch(obj) { obj.HScroll = true; "
                         u"obj.VScroll = false; }"));
        const HWND before = form->Wnd(u"t1");
        Focus(u"t1");
        if (c.act != Case::kFocus) Type(u"q");
        if (c.act == Case::kLeave) Focus(u"t2");
        // The handler makes two assignments and each is refused, so 2 also means that the event
        // ran just once.
        EXPECT_EQ(2, form->Reported(kBusy));
        EXPECT_EQ("0", Prop(u"t1", u"HScroll"));
        EXPECT_EQ("1", Prop(u"t1", u"VScroll"));
        // A switch makes a new window, which must not happen while an event of the old one is
        // still running. The same handle proves that it was kept.
        EXPECT_EQ(before, form->Wnd(u"t1"));
        const DWORD style = (DWORD)GetWindowLongW(form->Wnd(u"t1"), GWL_STYLE);
        EXPECT_EQ((DWORD)WS_VSCROLL, style & (WS_VSCROLL | WS_HSCROLL));
    }
    // Outside its events the switch makes a new window with the bar.
    ASSERT_EQ(0, Put(u"t1", u"HScroll", u"TRUE"));
    EXPECT_EQ("1", Prop(u"t1", u"HScroll"));
    const DWORD style = (DWORD)GetWindowLongW(form->Wnd(u"t1"), GWL_STYLE);
    EXPECT_EQ((DWORD)(WS_VSCROLL | WS_HSCROLL), style & (WS_VSCROLL | WS_HSCROLL));
}

TEST_F(AreaOnForm, ANewWindowForTheBarsKeepsTextSelectionModeAndLimit) {
    const unsigned int cp = XeSetLocaleCP(949);
    xeport::SetInputLanguage(0x412);
    ASSERT_EQ(0,
              form->Build(Area(u"t1", 10, u"Text='one\ntwo' ImeMode='hangul'") + Area(u"t2", 80)));
    Focus(u"t1");
    // Offsets 1 to 3 of one CR LF two select ne. If the new window keeps the selection, the z
    // typed later replaces these two letters and gives oz in the first line.
    SendMessageW(form->Wnd(u"t1"), EM_SETSEL, 1, 3);
    ASSERT_EQ(0, Put(u"t1", u"HScroll", u"TRUE"));
    // Asked for again after the switch, since the handle from before belongs to the window that
    // was replaced.
    const HWND hwnd = form->Wnd(u"t1");
    EXPECT_EQ(hwnd, GetFocus());
    EXPECT_EQ("one\r\ntwo", WholeText(u"t1"));
    EXPECT_EQ(std::make_pair(1, 3), Sel(u"t1"));
    // Typing in the new window reaches the value.
    Type(u"z");
    EXPECT_EQ("oz\r\ntwo", Prop(u"t1", u"Text"));
    // The limit belongs to the window and not to its text, so a new window has it only if it is
    // set there again.
    EXPECT_EQ(0x7FFFFFFE, (int)SendMessageW(hwnd, EM_GETLIMITTEXT, 0, 0));
    auto* area = dynamic_cast<Xe_TextArea*>(form->Part(u"t1"));
    ASSERT_NE(nullptr, area);
    // The area's input context has to follow to the new window; bound to the old one it would
    // serve a window that is gone.
    EXPECT_EQ(hwnd, area->GetImeContext().GetWindow());
    // The mode still opens the input method natively at the next focus gain.
    Focus(u"t2");
    Focus(u"t1");
    HIMC imc = ImmGetContext(hwnd);
    ASSERT_NE(nullptr, imc);
    DWORD conversion = 0, sentence = 0;
    ImmGetConversionStatus(imc, &conversion, &sentence);
    EXPECT_TRUE(ImmGetOpenStatus(imc));
    EXPECT_NE(0u, conversion & IME_CMODE_NATIVE);
    ImmReleaseContext(hwnd, imc);
    // And the raised limit takes a long text.
    ASSERT_EQ(0, Put(u"t1", u"Text", u""));
    Focus(u"t1");
    // More than the 32767 characters an edit window lets a user type unless told otherwise.
    // Setting the text is not bound by the limit but typing is, so only the m at the end puts it
    // to the test: 40000 and 1 make 40001.
    const std::u16string many(40000, u'k');
    SendMessageW(hwnd, WM_SETTEXT, 0, (LPARAM)many.c_str());
    SendMessageW(hwnd, EM_SETSEL, 40000, 40000);
    Type(u"m");
    EXPECT_EQ(40001, GetWindowTextLengthW(hwnd));
    XeSetLocaleCP(cp);
}

// The new window takes over the edit in progress: replacing the focused window is no
// focus loss, so nothing is committed or restored under the text it carries over.
TEST_F(AreaOnForm, ANewWindowForTheBarsIsNoFocusChange) {
    // The handler answers 0 to everything, so a CanChange fired by mistake would be a refusal and
    // put alpha back. Both areas report gaining and losing the focus, so a detour through t2 would
    // be seen as well.
    ASSERT_EQ(0, form->Build(kDataset +
                                 Bound(u"t1", 10,
                                       u"CanChange='fnEvent' OnKillFocus='fnEvent' "
                                       u"OnFocus='fnEvent'") +
                                 Area(u"t2", 80, u"OnFocus='fnEvent' OnKillFocus='fnEvent'"),
                             u"function fnEvent(obj) { return \"0\"; }"));
    Focus(u"t1");
    Type(u"x");
    // The first focus gain has been noted by now; only what the switch itself causes may count.
    form->events.clear();
    ASSERT_EQ(0, Put(u"t1", u"VScroll", u"TRUE"));
    EXPECT_EQ(std::vector<std::string>{}, form->events);
    EXPECT_EQ("xalpha", Prop(u"t1", u"Text"));
    EXPECT_EQ("xalpha", WholeText(u"t1"));
    EXPECT_EQ(form->Wnd(u"t1"), GetFocus());
    // The real focus loss commits it, once; refused, it goes back.
    Focus(u"t2");
    // The text before is still alpha, so the start of the edit was carried into the new window
    // together with the typed text.
    EXPECT_EQ(std::vector<std::string>{"CanChange(alpha,xalpha)"}, Events("CanChange"));
    EXPECT_EQ("alpha", Prop(u"t1", u"Text"));
    EXPECT_EQ("alpha", WholeText(u"t1"));
}

TEST_F(AreaOnForm, SelectionCaretAndScrollMethods) {
    ASSERT_EQ(0, form->Build(Area(u"t1", 10, u"Text='abcdef'") + Area(u"t2", 80)));
    struct Case {
        std::vector<LONG> args;
        std::pair<int, int> selected;
    } cases[] = {{{2}, {2, 6}}, {{2, -1}, {2, 6}}, {{}, {0, 6}}, {{1, 3}, {1, 3}}};
    // A missing end and an end of -1 both mean the end of the text, here 6, and no arguments
    // select everything. The pair {1, 3} must stay last, because the check of GetSelText below
    // reads the selection it leaves.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        Xe_VariantList args;
        for (LONG a : c.args) args.Add(Xe_Variant(a));
        Xe_Variant result;
        ASSERT_EQ(0, Call(u"t1", u"SetSel", c.args.empty() ? nullptr : &args, result));
        EXPECT_EQ(c.selected, Sel(u"t1"));
        ASSERT_EQ(0, Call(u"t1", u"GetSel", nullptr, result));
        const Xe_VariantList* pair = result.GetConstArray();
        ASSERT_NE(nullptr, pair);
        EXPECT_EQ(c.selected.first, pair->GetItem(0)->ToInteger());
        EXPECT_EQ(c.selected.second, pair->GetItem(1)->ToInteger());
    }
    Xe_Variant text;
    ASSERT_EQ(0, Call(u"t1", u"GetSelText", nullptr, text));
    // From offset 1 up to but not including 3, in abcdef.
    EXPECT_EQ("bc", Text(text));

    // The caret position, the same under both names.
    SendMessageW(form->Wnd(u"t1"), EM_SETSEL, 4, 4);
    Xe_Variant caret, cursor;
    ASSERT_EQ(0, Call(u"t1", u"GetCaretPos", nullptr, caret));
    ASSERT_EQ(0, Call(u"t1", u"GetCursorPos", nullptr, cursor));
    ASSERT_EQ(XE_VAR_ARRAY, caret.vt);
    ASSERT_EQ(XE_VAR_ARRAY, cursor.vt);
    EXPECT_EQ(4, caret.GetConstArray()->GetItem(0)->ToInteger());
    EXPECT_EQ(0, caret.GetConstArray()->GetItem(1)->ToInteger());
    EXPECT_EQ(4, cursor.GetConstArray()->GetItem(0)->ToInteger());
    EXPECT_EQ(0, cursor.GetConstArray()->GetItem(1)->ToInteger());
    Focus(u"t2");
    ASSERT_EQ(0, Call(u"t1", u"GetCaretPos", nullptr, caret));
    // Without the focus there is no caret to tell of, and the first item says so with -1.
    EXPECT_EQ(-1, caret.GetConstArray()->GetItem(0)->ToInteger());

    // DoScroll: either end in any case; another word is an error the form hears of.
    ASSERT_EQ(0, form->Build(Area(u"t1", 10, u"Text='abcdef'") + Area(u"t2", 80)));
    // Has to be there before the call that fails, since it takes the message box which the form
    // would otherwise show.
    xeport::MessageBoxScript boxes;
    Xe_VariantList down;
    down.Add(Xe_Variant(u"scrollbardown"));
    Xe_Variant unused;
    ASSERT_EQ(0, Call(u"t1", u"DoScroll", &down, unused));
    // Scrolling down also moves the caret behind the last of the six characters, and scrolling up
    // moves it back to 0; both leave nothing selected.
    EXPECT_EQ(std::make_pair(6, 6), Sel(u"t1"));
    Xe_VariantList up;
    up.Add(Xe_Variant(u"ScrollBarUp"));
    ASSERT_EQ(0, Call(u"t1", u"DoScroll", &up, unused));
    EXPECT_EQ(std::make_pair(0, 0), Sel(u"t1"));
    Xe_VariantList sideways;
    sideways.Add(Xe_Variant(u"scrollbarleft"));
    form->codes.clear();
    form->arguments.clear();
    EXPECT_EQ(kBadArgument, Call(u"t1", u"DoScroll", &sideways, unused));
    ASSERT_EQ(1, form->Reported(kBadArgument));
    EXPECT_EQ("t1,DoScroll", form->arguments[0]);
    // The form without a handler of its own shows the error.
    ASSERT_EQ(1, boxes.Count());
    EXPECT_NE(std::string::npos,
              U8(boxes.At(0).text.c_str()).find("Argument is inaccurate.(t1.DoScroll)"));
    // No argument list at all is accepted, unlike a word that is not known.
    EXPECT_EQ(0, Call(u"t1", u"DoScroll", nullptr, unused));
}

TEST_F(AreaOnForm, QueryMethodsRefuseArguments) {
    ASSERT_EQ(0, form->Build(Area(u"t1", 10, u"Text='abc'")));
    Xe_VariantList one;
    one.Add(Xe_Variant((LONG)1));
    for (const WCHAR* method : {u"IsAboveSel", u"GetSelText", u"GetSel"}) {
        SCOPED_TRACE(U8(method));
        form->codes.clear();
        form->arguments.clear();
        // Filled beforehand, so that it shows if a refused call writes to its result all the same.
        Xe_Variant result(u"untouched");
        EXPECT_EQ(kBadArgument, Call(u"t1", method, &one, result));
        ASSERT_EQ(1, form->Reported(kBadArgument));
        EXPECT_EQ("t1," + U8(method), form->arguments[0]);
        EXPECT_EQ("untouched", Text(result));
    }
}

// DeleteText leaves the column and the events alone, while InsertText acts like a write of the
// property, with the commit to the column and OnChanged.
TEST_F(AreaOnForm, DeleteTextChangesOnlyTheTextAndInsertTextGoesThroughValue) {
    ASSERT_EQ(0, form->Build(kDataset +
                                 Bound(u"t1", 10,
                                       u"OnChanged='fnChanged' "
                                       u"OnCharChanged='fnChanged'") +
                                 Area(u"t2", 80),
                             u"function fnChanged(obj) {}"));
    Xe_Variant unused;
    struct Case {
        std::vector<LONG> args;
        const char* left;
    } deletes[] = {{{1, 2}, "aha"}, {{3}, "alp"}, {{1, -1}, "a"}, {{}, ""}};
    // With {1, 2} the letters at offsets 1 and 2 of alpha go, which leaves aha. A single number
    // deletes from there to the end, as does -1 in second place, and no arguments empty the area.
    for (const Case& c : deletes) {
        SCOPED_TRACE(c.left);
        ASSERT_EQ(0, Put(u"t1", u"Text", u"alpha"));
        // Putting alpha back after a deletion is itself a change and may be noted, so the record
        // is emptied before the call under test.
        form->events.clear();
        Xe_VariantList args;
        for (LONG a : c.args) args.Add(Xe_Variant(a));
        ASSERT_EQ(0, Call(u"t1", u"DeleteText", c.args.empty() ? nullptr : &args, unused));
        EXPECT_EQ(c.left, Prop(u"t1", u"Text"));
        EXPECT_EQ(c.left, WholeText(u"t1"));
        EXPECT_TRUE(form->events.empty());
        // The area and its column now differ, and they stay so even when the focus leaves, as
        // checked below.
        EXPECT_EQ("alpha", form->Cell(u"ds", u"memo"));
    }
    // Nothing marked: leaving commits nothing.
    Focus(u"t1");
    Focus(u"t2");
    EXPECT_EQ("alpha", form->Cell(u"ds", u"memo"));

    ASSERT_EQ(0, Put(u"t1", u"Text", u"alpha"));
    form->events.clear();
    Xe_VariantList tail;
    // A single argument is added at the end, and its line feed gets the same treatment as one
    // written through Text.
    tail.Add(Xe_Variant(u"\nx"));
    ASSERT_EQ(0, Call(u"t1", u"InsertText", &tail, unused));
    EXPECT_EQ("alpha\r\nx", Prop(u"t1", u"Text"));
    EXPECT_EQ("alpha\r\nx", WholeText(u"t1"));
    EXPECT_EQ("alpha\r\nx", form->Cell(u"ds", u"memo"));
    EXPECT_EQ(1u, Events("OnChanged").size());
    Xe_VariantList at;
    // With two arguments the first is the offset: the dash goes in before offset 1 and makes
    // a-lpha. The column has it at once, without the focus moving.
    at.Add(Xe_Variant((LONG)1));
    at.Add(Xe_Variant(u"-"));
    ASSERT_EQ(0, Call(u"t1", u"InsertText", &at, unused));
    EXPECT_EQ("a-lpha\r\nx", form->Cell(u"ds", u"memo"));
    // An empty list is not the same as none: it is refused, as are three arguments. Here the error
    // comes back as the result only and the form gets no report, in contrast to DoScroll.
    Xe_VariantList none, three;
    for (int i = 0; i < 3; ++i) three.Add(Xe_Variant((LONG)i));
    form->codes.clear();
    EXPECT_EQ(kBadArgument, Call(u"t1", u"InsertText", &none, unused));
    EXPECT_EQ(kBadArgument, Call(u"t1", u"InsertText", &three, unused));
    EXPECT_TRUE(form->codes.empty());
    EXPECT_EQ("a-lpha\r\nx", Prop(u"t1", u"Text"));
}

TEST_F(AreaOnForm, ADomainLimitBecomesMaxLength) {
    Xe_XmlDOM domains;
    domains.LoadXML(Xe_WString(u"<domain><item id='memo' limit='20'/>"
                               u"<item id='off' enable='false' visible='false'/></domain>"));
    // The domains have to be known before the form is built, because the areas look theirs up by
    // DomainID. Load tells success by a number above 0, not by 0 as the calls on the form do.
    ASSERT_LT(0, global->m_domain.GetDomains().Load(domains));
    ASSERT_EQ(0, form->Build(Area(u"t1", 10, u"DomainID='memo' MaxLength='5'") + Area(u"t2", 80) +
                             Area(u"t3", 150, u"DomainID='unknown'")));
    // The domain's limit of 20 wins over the 5 written on the area itself, and an unknown domain
    // leaves the default of 0.
    EXPECT_EQ("20", Prop(u"t1", u"MaxLength"));
    EXPECT_EQ("0", Prop(u"t3", u"MaxLength"));
    // Set from outside after the build, the domain is applied just the same, here by switching the
    // area off and hiding it.
    ASSERT_EQ(0, Put(u"t2", u"DomainID", u"off"));
    EXPECT_EQ("0", Prop(u"t2", u"Enable"));
    EXPECT_EQ("0", Prop(u"t2", u"Visible"));
}

TEST_F(AreaOnForm, SavedAttributesDifferFromTheDefaultsAndTheEditColourIsSavedAsBKColor) {
    // Each attribute has a value other than its default, since defaults are not saved; t2 has none
    // of them and serves as the counterpart.
    ASSERT_EQ(0, form->Build(Area(u"t1", 10,
                                  u"Align='Right' Readonly='TRUE' HScroll='TRUE' VScroll='TRUE' "
                                  u"InputPanel='FALSE' MaxLength='7' Border='Flat' "
                                  u"ImeMode='hangul' CheckLength='Byte' Cursor='HAND' "
                                  u"UsePopupMenu='FALSE' UseIME='FALSE'") +
                             Area(u"t2", 80)));
    ASSERT_EQ(0, Put(u"t1", u"BKColor", u"#102030"));
    Xe_DOMElement parent;
    // Both are saved under one parent, so the order of the calls decides that t1 is child 0 and t2
    // child 1.
    ASSERT_EQ(0, form->Part(u"t1")->SaveXML(parent, Xe_WString(u"XeTextArea")));
    ASSERT_EQ(0, form->Part(u"t2")->SaveXML(parent, Xe_WString(u"XeTextArea")));
    const Xe_DOMElement* first = parent.GetChildItem(0);
    ASSERT_NE(nullptr, first);
    const struct {
        const WCHAR* name;
        const char* value;
    } saved[] = {
        {u"Align", "Right"},      {u"Readonly", "TRUE"},    {u"HScroll", "TRUE"},
        {u"VScroll", "TRUE"},     {u"InputPanel", "FALSE"}, {u"MaxLength", "7"},
        {u"Border", "Flat"},      {u"ImeMode", "hangul"},   {u"BKColor", "#102030"},
        {u"CheckLength", "Byte"}, {u"Cursor", "HAND"},      {u"UsePopupMenu", "FALSE"},
        {u"UseIME", "FALSE"},
    };
    for (const auto& s : saved) EXPECT_EQ(s.value, U8(first->GetAttrStr(s.name))) << U8(s.name);
    // The colour must appear under the one name only; saved under EditColor as well, it would be
    // there twice.
    EXPECT_EQ(nullptr, first->GetAttrItem(u"EditColor"));
    const Xe_DOMElement* second = parent.GetChildItem(1);
    ASSERT_NE(nullptr, second);
    for (const auto& s : saved) EXPECT_EQ(nullptr, second->GetAttrItem(s.name)) << U8(s.name);
}

TEST_F(AreaOnForm, TheTablesHaveTheAreasRowsAndDefaults) {
    ASSERT_EQ(0, form->Build(Area(u"t1", 10)));
    Xe_Component* area = form->Part(u"t1");
    // Exact counts: a row added to or taken from the area's tables has to be followed here.
    EXPECT_EQ(49, area->GetObjPropMapCount());
    EXPECT_EQ(16, area->GetObjMethodMapCount());
    EXPECT_EQ(17, area->GetObjEventMapCount());
    for (const WCHAR* absent : {u"Contents", u"PersistData", u"DisableColor", u"Number"})
        EXPECT_EQ(nullptr, area->FindObjPropInfo(absent)) << U8(absent);
    struct Row {
        const WCHAR* name;
        const char* defaultText;
    } rows[] = {{u"BorderColor", "-1"}, {u"Font", ""},          {u"FontSize", ""},
                {u"BKColor", "-1"},     {u"Cursor", "ARROW"},   {u"MaxLength", "0"},
                {u"Align", "Left"},     {u"InputPanel", "TRUE"}};
    for (const Row& r : rows) {
        const _EXPR_OBJPROP_INFO* info = area->FindObjPropInfo(r.name);
        ASSERT_NE(nullptr, info) << U8(r.name);
        EXPECT_EQ(r.defaultText, U8(info->defaultText)) << U8(r.name);
    }
    EXPECT_EQ("Face3dColor Property", U8(area->FindObjPropInfo(u"Face3dColor")->description));
    EXPECT_EQ(1, area->FindObjPropInfo(u"Text")->id);
    // The cursor's initial value is empty, not its default text.
    EXPECT_EQ("", Prop(u"t1", u"Cursor"));
    // Found although the case differs from the GetCursorPos that the scripts call. Click is a
    // common method that the area does not take up, so it must not be found.
    EXPECT_NE(nullptr, area->FindObjMethodInfo(u"getcursorpos"));
    EXPECT_EQ(nullptr, area->FindObjMethodInfo(u"Click"));
}

} // namespace
