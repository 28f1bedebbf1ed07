// The class wrapper of a hosted control: class information read from the
// registered type library, the event connection of a control without window,
// and control events turned into script events with results and by-reference
// arguments written back.
#include <xeport/comptr.h>

#include "XePlatformLib/Xe_AxClassWrap.h"
#include "ax_host_fixtures.h"

using namespace axhost;

namespace {

// Runs Xe_AxClassWrap against the registered test control and checks both what the wrapper holds
// and what the control receives. An event test calls Connect, binds a script function on the
// component, sets the form's handler and then calls Raise. The control fires into the wrapper's
// sink, the handler's answer travels back, and Read fetches the values the control was left with.
// Tests of class information alone need no running control, only the registration made in SetUp.
class ClassWrapTest : public testing::Test {
protected:
    void SetUp() override {
        // Written again for each test, which also restores the server path that
        // ServerPathsExpandEnvironmentNames replaces.
        RegisterTestControl();
        comp.Start(form);
        wrap.SetParentComponent(&comp);
    }
    void TearDown() override {
        // The sink is a member of wrap, so the control has to let go of it before the fixture is
        // destroyed.
        wrap.DestroyObject();
        // Every reference the control handed the sink is given back.
        EXPECT_EQ(0u, wrap.m_sink.m_nRef);
    }

    // The control created by ProgID, attached with its events connected.
    void Connect() {
        // The class information is loaded before attaching, since it includes the event interface
        // to connect. A failed ASSERT here leaves only this helper, and the calling test goes on.
        ASSERT_EQ(0, wrap.GetClassInfoFromProgID(XEAXTEST_PROGID));
        CLSID clsid;
        ASSERT_EQ(S_OK, CLSIDFromProgID(XEAXTEST_PROGID, &clsid));
        ASSERT_EQ(S_OK,
                  CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, control.OutVoid()));
        ASSERT_EQ(0, wrap.AttachObject(&comp, control.get(), 1));
    }

    // Two results are involved: the expectation checks that calling Raise worked, while the
    // returned number is the answer the control got from the sink for its event.
    LONG Raise(LONG which) {
        Xe_VariantList args;
        args.Add(Xe_Variant(which));
        Xe_Variant out;
        EXPECT_EQ(0, wrap.CallMethod(Xe_WString(u"Raise"), &args, out));
        return out.ToInteger();
    }
    // Asks the control by member number, so it shows what arrived there and not what the wrapper
    // or handler believes.
    LONG Read(DISPID id) {
        Xe_Variant v;
        EXPECT_EQ(0, wrap.GetProperty(id, nullptr, v));
        return v.ToInteger();
    }
    std::u16string ReadText(DISPID id) {
        Xe_Variant v;
        EXPECT_EQ(0, wrap.GetProperty(id, nullptr, v));
        const Xe_WString s = v.ToString();
        return s.IsEmpty() ? std::u16string() : std::u16string((const WCHAR*)s);
    }

    // Members are destroyed in reverse order: the control reference goes first, then the wrapper,
    // its component and finally the form that the component is bound to.
    HandlerForm form;
    EventComponent comp;
    Xe_AxClassWrap wrap;
    xeport::ComPtr<IDispatch> control;
};

TEST_F(ClassWrapTest, ReadsClassMembersEventsAndConstantsFromTheServersLibrary) {
    // No control is created here; everything checked below comes from the registered server's type
    // library.
    ASSERT_EQ(0, wrap.GetClassInfoFromCLSID(XEAXTEST_CLSID));
    EXPECT_EQ(Xe_WString(u"XeAxTest"), wrap.m_strClassName);
    EXPECT_NE(nullptr, wrap.m_pTypeLib);
    EXPECT_NE(nullptr, wrap.m_pClassInfo);
    EXPECT_TRUE(IsEqualIID(DIID_DXeAxTestEvents, wrap.m_eventInfo.m_guid));
    EXPECT_EQ(3, wrap.m_eventInfo.m_methods.Count());
    EXPECT_EQ(Xe_WString(u"Caption"), wrap.FindPropID(DISPID_AX_CAPTION));
    EXPECT_EQ(Xe_WString(), wrap.FindPropID(999));
    ASSERT_NE(nullptr, wrap.FindProp(u"Count"));

    // Two constants of one name from two enumerations are both kept, in library order.
    std::vector<std::pair<std::u16string, LONG>> left;
    // Walks the whole list, because a search by name could show only one of the two constants.
    for (int i = 0; i < wrap.m_enumList.Count(); ++i) {
        const Xe_AxEnumInfo* e = wrap.m_enumList[i];
        if (e->m_strName == Xe_WString(u"axLeft")) left.emplace_back(u"axLeft", e->m_nValue);
    }
    ASSERT_EQ(2u, left.size());
    EXPECT_EQ(0, left[0].second);
    EXPECT_EQ(7, left[1].second);
}

TEST_F(ClassWrapTest, UnknownClassesAnswerTheirLookupFailureAndLoadNothing) {
    CLSID unused;
    // The expected code is taken from CLSIDFromProgID itself, so the wrapper has to pass the
    // failure on unchanged.
    const HRESULT missing = CLSIDFromProgID(u"XeTest.Nowhere.1", &unused);
    ASSERT_TRUE(FAILED(missing));
    EXPECT_EQ(missing, wrap.GetClassInfoFromProgID(u"XeTest.Nowhere.1"));
    // A class identifier without in-process server.
    EXPECT_EQ(3, wrap.GetClassInfoFromCLSID(u"{00000000-1111-2222-3333-444444444444}"));
    EXPECT_EQ(0, wrap.m_enumList.Count());
    EXPECT_EQ(0, wrap.m_eventInfo.m_methods.Count());
    EXPECT_EQ(nullptr, wrap.m_pTypeLib);
}

TEST_F(ClassWrapTest, ServerPathsExpandEnvironmentNames) {
    const std::u16string bin = BinDir();
    // The variable stays set for the rest of the test process.
    setenv("XE_AXTEST_BIN", std::string(bin.begin(), bin.end()).c_str(), 1);
    SetUserValue(u"Software\\Classes\\CLSID\\" XEAXTEST_CLSID u"\\InprocServer32", nullptr,
                 u"%XE_AXTEST_BIN%/XeAxTestCtl.so");
    EXPECT_EQ(0, wrap.GetClassInfoFromCLSID(XEAXTEST_CLSID));
    EXPECT_EQ(Xe_WString(u"XeAxTest"), wrap.m_strClassName);
    SetUserValue(u"Software\\Classes\\CLSID\\" XEAXTEST_CLSID u"\\InprocServer32", nullptr, u"");
    // The same wrapper has just loaded this class successfully, yet the lookup reads the
    // registration again and fails with 3, the answer for a class without a server.
    EXPECT_EQ(3, wrap.GetClassInfoFromCLSID(XEAXTEST_CLSID));
}

TEST_F(ClassWrapTest, AnUnboundEventConvertsNothingAndAnswersZero) {
    Connect();
    EXPECT_EQ(0, Raise(AX_RAISE_CHANGED));
    EXPECT_EQ(0, form.m_nFired);
    // The count the control passed by reference still holds 1, so nothing was written to it.
    EXPECT_EQ(1, Read(DISPID_AX_LASTCOUNT));
    // Listed in no event row of the control: E_NOTIMPL to the control.
    EXPECT_EQ(E_NOTIMPL, Raise(AX_RAISE_UNKNOWN));
    // An identifier in no event row is refused before the null arguments matter.
    EXPECT_EQ(E_NOTIMPL, wrap.InvokeEvent(77, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(ClassWrapTest, ByReferenceArgumentsSetByTheHandlerReachTheControl) {
    Connect();
    // Without this binding the event would not reach the form, as the test above shows.
    comp.SetEventFunction(u"Changed", u"OnChanged");
    std::u16string seen;
    form.m_handler = [&](const std::u16string& event, Xe_VariantList* args, Xe_Variant&) -> LONG {
        EXPECT_EQ(u"Changed", event);
        EXPECT_EQ(2, args->Count());
        const Xe_WString reason = args->GetItem(0)->ToString();
        seen = reason.IsEmpty() ? u"" : (const WCHAR*)reason;
        // The handler assigns both parameters, as a script would.
        *args->GetItem(0) = Xe_Variant(u"changed");
        Xe_Variant* count = args->GetItem(1);
        // The second parameter is a reference. Assigning through GetReference reaches the
        // control's variable, while replacing the first item changes only the handler's argument
        // list.
        EXPECT_EQ(XE_VAR_REFERENCE, count->vt);
        *count->GetReference() = Xe_Variant((LONG)42);
        return 0;
    };
    EXPECT_EQ(0, Raise(AX_RAISE_CHANGED));
    EXPECT_EQ(1, form.m_nFired);
    EXPECT_EQ(u"go", seen);
    EXPECT_EQ(42, Read(DISPID_AX_LASTCOUNT));
    // The reason was not passed by reference, so the handler's "changed" never arrives and the
    // control still has "go".
    EXPECT_EQ(u"go", ReadText(DISPID_AX_LASTREASON));
}

TEST_F(ClassWrapTest, ResultsFollowTheDeclaredReturnType) {
    Connect();
    comp.SetEventFunction(u"Ask", u"OnAsk");
    comp.SetEventFunction(u"Ping", u"OnPing");
    form.m_handler = [&](const std::u16string&, Xe_VariantList*, Xe_Variant& result) -> LONG {
        // Both events get the same answer, so only the declared return type can make the outcomes
        // below differ.
        result = Xe_Variant((LONG)99);
        return 0;
    };
    EXPECT_EQ(0, Raise(AX_RAISE_ASK));
    EXPECT_EQ(99, Read(DISPID_AX_LASTRESULT));
    // The handler leaves the parameter alone, and it keeps the 10 it was fired with.
    EXPECT_EQ(10, Read(DISPID_AX_LASTB));
    // A VT_VOID event never writes its result location.
    EXPECT_EQ(0, Raise(AX_RAISE_PING));
    EXPECT_EQ(AX_NO_RESULT, Read(DISPID_AX_LASTRESULT));
    // Ping did run its handler; only the result was dropped.
    EXPECT_EQ(2, form.m_nFired);
}

TEST_F(ClassWrapTest, AWrongArgumentCountFiresNothing) {
    Connect();
    // The function is bound and a handler is set, so only the argument count can keep the event
    // from firing.
    comp.SetEventFunction(u"Changed", u"OnChanged");
    form.m_handler = [&](const std::u16string&, Xe_VariantList*, Xe_Variant&) -> LONG { return 0; };
    EXPECT_EQ(0, Raise(AX_RAISE_SHORT));
    EXPECT_EQ(0, form.m_nFired);
}

TEST_F(ClassWrapTest, AFailingHandlerWritesNothingBack) {
    Connect();
    comp.SetEventFunction(u"Ask", u"OnAsk");
    // Sets both a result and a by-reference parameter before failing, to show that the negative
    // return discards both.
    form.m_handler = [&](const std::u16string&, Xe_VariantList* args, Xe_Variant& result) -> LONG {
        result = Xe_Variant((LONG)5);
        *args->GetItem(0)->GetReference() = Xe_Variant((LONG)1);
        return -1;
    };
    // The control still gets 0 as the answer to its event; the script failure is not passed on as
    // an error code.
    EXPECT_EQ(0, Raise(AX_RAISE_ASK));
    EXPECT_EQ(AX_NO_RESULT, Read(DISPID_AX_LASTRESULT));
    EXPECT_EQ(10, Read(DISPID_AX_LASTB));
}

TEST_F(ClassWrapTest, AResultDescriptionSpreadsAnArrayOverResultAndParameters) {
    Connect();
    comp.SetEventFunction(u"Ask", u"OnAsk");
    // The matching row stands second and is spelled "ask", so the search has to go past the first
    // row and ignore case.
    tagXEINVOKE_EVENTINFO descriptions[] = {{u"PING", nullptr}, {u"ask", u"A,A,A,"}};
    wrap.SetInvokeInfo(nullptr, 0, descriptions, 2);
    form.m_handler = [&](const std::u16string&, Xe_VariantList*, Xe_Variant& result) -> LONG {
        Xe_VariantList items;
        // The three elements are dealt out in order: 1 to the result, 2 to the first parameter and
        // 3 to the second.
        for (LONG v : {1, 2, 3}) items.Add(Xe_Variant(v));
        result = Xe_Variant(items);
        return 0;
    };
    EXPECT_EQ(0, Raise(AX_RAISE_ASK));
    EXPECT_EQ(1, Read(DISPID_AX_LASTRESULT));
    EXPECT_EQ(2, Read(DISPID_AX_LASTB));
    EXPECT_EQ(3, Read(DISPID_AX_LASTC));
}

TEST_F(ClassWrapTest, SingleValueCodesStopAtTheirParameter) {
    Connect();
    comp.SetEventFunction(u"Ask", u"OnAsk");
    // The first code belongs to the result and the following ones to the parameters. "x,x,r," has
    // length 6, giving (6 - 2) / 2 = 2 parameter codes, so 7 reaches c. "x,x,r" has length 5,
    // giving 1, so the r is never read. An x leaves its place unchanged.
    struct Case {
        const WCHAR* desc;
        LONG result, b, c;
    } cases[] = {
        {u"R", 7, 10, 20},               // the value to the result only
        {u"x,s,s", AX_NO_RESULT, 7, 20}, // to the first parameter, then done
        {u"x,x,r,", AX_NO_RESULT, 10, 7},
        {u"x,x,r", AX_NO_RESULT, 10, 20}, // (length - 2) / 2 codes: the "r" is not one
        {u"A,A,", 7, 10, 20},             // not an array: the whole value to the result, then done
    };
    for (const Case& c : cases) {
        tagXEINVOKE_EVENTINFO d[] = {{u"Ask", c.desc}};
        wrap.SetInvokeInfo(nullptr, 0, d, 1);
        form.m_handler = [&](const std::u16string&, Xe_VariantList*, Xe_Variant& result) -> LONG {
            result = Xe_Variant((LONG)7);
            return 0;
        };
        EXPECT_EQ(0, Raise(AX_RAISE_ASK));
        // The loop variable is a reference into the array, so the pointer difference prints the
        // index of the failing row.
        EXPECT_EQ(c.result, Read(DISPID_AX_LASTRESULT)) << &c - cases;
        EXPECT_EQ(c.b, Read(DISPID_AX_LASTB));
        EXPECT_EQ(c.c, Read(DISPID_AX_LASTC));
    }
}

TEST_F(ClassWrapTest, TheSinkAnswersOnlyItsOwnInterfaces) {
    ASSERT_EQ(0, wrap.GetClassInfoFromCLSID(XEAXTEST_CLSID));
    for (const IID* iid : {&IID_IUnknown, &IID_IDispatch, &DIID_DXeAxTestEvents}) {
        void* p = nullptr;
        EXPECT_EQ(S_OK, wrap.m_sink.QueryInterface(*iid, &p));
        EXPECT_EQ(static_cast<IDispatch*>(&wrap.m_sink), p);
        // Gives back the reference from each successful query; otherwise the zero count expected
        // in TearDown would not hold.
        wrap.m_sink.Release();
    }
    for (const IID* iid : {&IID_IConnectionPoint, &DIID_DXeAxTest, &IID_IPersistStreamInit}) {
        // Starts as a non-null pointer, so the check below proves that a refused query clears it.
        void* p = &wrap;
        EXPECT_EQ(E_NOINTERFACE, wrap.m_sink.QueryInterface(*iid, &p));
        EXPECT_EQ(nullptr, p);
    }
    EXPECT_EQ(E_NOTIMPL, wrap.m_sink.GetIDsOfNames(IID_NULL, nullptr, 0, 0, nullptr));
    // A sink that belongs to no wrapper refuses the event rather than needing an owner.
    Xe_AxDispatchSink loose;
    EXPECT_EQ(E_NOTIMPL, loose.Invoke(1, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(ClassWrapTest, DownloadMarksAndDefaultTextsLiveOnThePropertyRecords) {
    ASSERT_EQ(0, wrap.GetClassInfoFromCLSID(XEAXTEST_CLSID));
    // The marks are set before any object is attached and have to survive AttachObject, since they
    // are checked only afterwards.
    wrap.SetDownloadProps(u"Source:url,Caption");
    CLSID clsid;
    ASSERT_EQ(S_OK, CLSIDFromProgID(XEAXTEST_PROGID, &clsid));
    ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, control.OutVoid()));
    ASSERT_EQ(0, wrap.AttachObject(&comp, control.get(), 0));
    EXPECT_EQ(1, wrap.IsObject());
    // Source, listed with a suffix, has to carry the 0x1000 bit; Caption, listed without one, only
    // has to be marked; Count is not listed and stays 0.
    EXPECT_EQ(0x1000u, wrap.FindProp(DISPID_AX_SOURCE)->m_nDownload & 0x1000);
    EXPECT_NE(0u, wrap.FindProp(DISPID_AX_CAPTION)->m_nDownload);
    EXPECT_EQ(0u, wrap.FindProp(DISPID_AX_COUNT)->m_nDownload);

    // The functions return character pointers, so one side is a std::u16string to compare the text
    // and not the address.
    EXPECT_EQ(std::u16string(u"abc"), wrap.SetDefPropValue(DISPID_AX_CAPTION, Xe_WString(u"abc")));
    EXPECT_EQ(std::u16string(u"abc"), wrap.GetDefPropValue(DISPID_AX_CAPTION));
    EXPECT_EQ(nullptr, wrap.SetDefPropValue(999, Xe_WString(u"x")));
    EXPECT_EQ(nullptr, wrap.GetDefPropValue(999));

    wrap.DetachObject();
    EXPECT_EQ(0, wrap.IsObject());
    // Detaching keeps the class information; destroying drops it.
    EXPECT_NE(nullptr, wrap.m_pClassInfo);
    wrap.DestroyObject();
    EXPECT_EQ(nullptr, wrap.m_pClassInfo);
    EXPECT_EQ(nullptr, wrap.m_pTypeLib);
    // The property records outlive both the type library and the class information they were read
    // from.
    EXPECT_NE(nullptr, wrap.FindProp(DISPID_AX_CAPTION));
}

TEST_F(ClassWrapTest, WithoutEventSourceTheObjectStaysAttached) {
    // A plain font object has no connection points.
    xeport::ComPtr<IDispatch> font;
    ASSERT_EQ(S_OK, OleCreateFontIndirect(nullptr, IID_IDispatch, font.OutVoid()));
    // The code reports only that the events could not be connected. The object is attached all the
    // same, so a failure here does not mean that the wrapper is empty.
    EXPECT_EQ(E_NOINTERFACE, wrap.AttachObject(&comp, font.get(), 1));
    EXPECT_EQ(1, wrap.IsObject());
    // Attaching null succeeds and lets go of the object held before.
    EXPECT_EQ(0, wrap.AttachObject(&comp, nullptr, 1));
    EXPECT_EQ(0, wrap.IsObject());
}

} // namespace
