// The control's persistence: the updater's text form ahead of the standard load, the
// stream form of the property list saved and loaded back, damaged streams, storages
// and property bags.
#include <xeport/comimpl.h>

#include "control_test_util.h"

using namespace controltest;

namespace {

// Sends raw bytes through the control's own IPersistStreamInit::Load and hands back its result
// unjudged, so a caller can expect either a refusal or success. The bytes need not be text: the
// damaged-stream test passes cut binary streams through here too. Both references are dropped
// before the return, so what remains to look at is the control's state.
HRESULT LoadText(const Control& c, const std::string& bytes) {
    IPersistStreamInit* p = c.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    EXPECT_NE(p, nullptr);
    IStream* s = StreamOf(bytes);
    const HRESULT hr = p->Load(s);
    s->Release();
    p->Release();
    return hr;
}

} // namespace

// Each row gives the bytes, the load result and the three properties afterwards. Where a load is
// refused, or an item is absent, the row expects a fresh control's values: empty, 3.0, empty. The
// row with the embedded zero gives its length, 33, because a plain literal would end at that zero;
// the count is 12 for the prefix, 1 + 7 for the blank and the key, 1 for the zero and 12 for the
// rest.
TEST(ControlPersistence, TheTextFormIsTakenOnlyAfterItsExactPrefix) {
    struct Case {
        std::string text;
        HRESULT result;
        const char16_t* deviceType;
        const char16_t* version;
        const char16_t* key;
    } cases[] = {
        // The updater's own name is not the accepted prefix: the standard load reads
        // "KvRo" as a version above the library's.
        {"KvRododer331 DeviceType=\"WIN32\" Version=\"3.3\" Key=\"Demo\"", E_FAIL, u"", u"3.0", u""},
        {"KvUpdater321", E_FAIL, u"", u"3.0", u""},
        {"KvUpdater321 DeviceType=\"WIN32\" Version=\"3.3\" Key=\"Demo\"", S_OK, u"WIN32", u"3.3", u"Demo"},
        // A terminating zero ends the text.
        {std::string("KvUpdater321 Key=\"A\"\0 Version=\"9\"", 33), S_OK, u"", u"3.0", u"A"},
        // A key that is no single name is refused and reported.
        {"KvUpdater321 Key=\"../x\"", S_OK, u"", u"3.0", u""},
        {"kvupdater321 Key=\"Demo\"", E_FAIL, u"", u"3.0", u""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // A new control for each row, so a property put by one text can't pass for a result of the
        // next.
        Control c;
        // In the standard load the first four bytes are a little-endian version: "KvRo" reads as
        // 0x6F52764B, far above the 0x0800 that a saved stream starts with. The prefix with
        // nothing after it and the lower-case prefix end in the same E_FAIL.
        EXPECT_EQ(k.result, LoadText(c, k.text));
        EXPECT_EQ(k.deviceType, c.Get(&IXeKvInstaller321::get_DeviceType));
        EXPECT_EQ(k.version, c.Get(&IXeKvInstaller321::get_Version));
        EXPECT_EQ(k.key, c.Get(&IXeKvInstaller321::get_Key));
    }
}

TEST(ControlPersistence, ALaunchFileItemIsAllTheTextSays) {
    Control c;
    // After the C++ escapes the text holds doubled backslashes, C:\\a\\b.klf, and the load folds
    // each pair into one. The Key and Version items are well formed, so their absence below is due
    // to the KLF item alone.
    EXPECT_EQ(S_OK, LoadText(c, "KvUpdater321 KLF=\"C:\\\\a\\\\b.klf\" Key=\"Demo\" Version=\"3.3\""));
    EXPECT_STREQ("C:\\a\\b.klf", c->GetLaunchFilePath());
    EXPECT_EQ(u"", c.Get(&IXeKvInstaller321::get_Key));
    EXPECT_EQ(u"3.0", c.Get(&IXeKvInstaller321::get_Version));
}

TEST(ControlPersistence, ABadKeyInTheTextIsReportedAndTheOldOneStays) {
    Control c;
    // An earlier key is needed here: on a fresh control a kept key and a cleared one would both
    // read as empty.
    c.Put(&IXeKvInstaller321::put_Key, u"Demo");
    EXPECT_EQ(S_OK, LoadText(c, "KvUpdater321 Key=\"../x\""));
    EXPECT_EQ(u"Demo", c.Get(&IXeKvInstaller321::get_Key));
    LONG code = 0;
    // Load answers S_OK even though the key was refused, so the refusal shows only in ErrorCode.
    c.Dual()->get_ErrorCode(&code);
    EXPECT_EQ(124, code);
}

TEST(ControlPersistence, ASavedStreamLoadsBack) {
    Control a;
    a.Put(&IXeKvInstaller321::put_UpdateURL, u"http://127.0.0.1/up.xml");
    a.Put(&IXeKvInstaller321::put_Version, u"3.3");
    a.Put(&IXeKvInstaller321::put_DeviceType, u"WIN32");
    a.Put(&IXeKvInstaller321::put_Key, u"Demo");
    a.Put(&IXeKvInstaller321::put_Width, u"MAX");
    a.Put(&IXeKvInstaller321::put_UpdateKillKestrova, u"nokill");
    // Top is put but Left is not, so the load is tested both with a changed number and with one
    // still at its default.
    a.Dual()->put_Top(12);
    a.Dual()->put_Retry(3);
    a.Dual()->put_Launch(0);
    IStream* s = StreamOf("");
    IPersistStreamInit* save = a.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_EQ(S_OK, save->Save(s, TRUE));
    save->Release();
    LARGE_INTEGER zero{};
    // Save leaves the stream positioned behind what it wrote, so it has to be rewound before
    // anything can be read back.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    DWORD version = 0;
    ULONG got = 0;
    s->Read(&version, 4, &got);
    EXPECT_EQ(0x0800u, version);
    // Reading the version moved the position on by four bytes; Load must meet the version first,
    // so the stream is rewound again.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);

    Control b;
    IPersistStreamInit* load = b.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    EXPECT_EQ(S_OK, load->Load(s));
    load->Release();
    s->Release();
    EXPECT_EQ(u"http://127.0.0.1/up.xml", b.Get(&IXeKvInstaller321::get_UpdateURL));
    EXPECT_EQ(u"3.3", b.Get(&IXeKvInstaller321::get_Version));
    EXPECT_EQ(u"WIN32", b.Get(&IXeKvInstaller321::get_DeviceType));
    EXPECT_EQ(u"Demo", b.Get(&IXeKvInstaller321::get_Key));
    EXPECT_EQ(u"MAX", b.Get(&IXeKvInstaller321::get_Width));
    EXPECT_EQ(u"nokill", b.Get(&IXeKvInstaller321::get_UpdateKillKestrova));
    // The kill mode is derived from the text "nokill". Loading must bring it up to date as a put
    // does, not merely restore the string.
    EXPECT_EQ(2, b->GetKillMode());
    LONG n = 0;
    b.Dual()->get_Top(&n);
    EXPECT_EQ(12, n);
    // n still holds 12 from Top, so a getter that wrote nothing would fail the comparison with -1.
    b.Dual()->get_Left(&n);
    EXPECT_EQ(-1, n);
    b.Dual()->get_Retry(&n);
    EXPECT_EQ(3, n);
    // Starts at -1, a value that neither a true nor a false answer gives, so the 0 below must have
    // come from the getter.
    BOOL launch = -1;
    b.Dual()->get_Launch(&launch);
    EXPECT_EQ(0, launch);
}

// Saves a good stream, takes its bytes out and loads damaged versions of them. Version 3.3 differs
// from the default 3.0, so a property put before the damage was noticed would show.
TEST(ControlPersistence, ADamagedStreamChangesNothing) {
    Control a;
    a.Put(&IXeKvInstaller321::put_Version, u"3.3");
    IStream* s = StreamOf("");
    IPersistStreamInit* save = a.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_EQ(S_OK, save->Save(s, TRUE));
    save->Release();
    STATSTG st{};
    s->Stat(&st, STATFLAG_NONAME);
    // The buffer takes its size from Stat, so the cuts below are measured against the real length.
    std::string bytes((size_t)st.cbSize.QuadPart, '\0');
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    s->Read(bytes.data(), (ULONG)bytes.size(), &got);
    s->Release();
    // Cut anywhere: the load fails and nothing is put, the version included.
    for (size_t cut : {size_t(3), size_t(12), size_t(20), bytes.size() - 1}) {
        // Three bytes end inside the four-byte version, and the last cut lacks just one byte of
        // the whole stream.
        SCOPED_TRACE(cut);
        Control b;
        EXPECT_EQ(E_FAIL, LoadText(b, bytes.substr(0, cut)));
        EXPECT_EQ(u"3.0", b.Get(&IXeKvInstaller321::get_Version));
    }
    // A text count that claims more than the stream holds.
    std::string claim = bytes.substr(0, 12) + std::string("\x08\x00\xF0\xFF\xFF\x7F", 6) + "ab";
    Control b;
    // Behind the first 12 good bytes come a two-byte 8 and the little-endian count 0x7FFFFFF0,
    // with only "ab" to follow. The load has to fail on such a count and not trust it.
    EXPECT_EQ(E_FAIL, LoadText(b, claim));
}

TEST(ControlPersistence, StoragesAndBagsCarryTheSameList) {
    Control a;
    a.Put(&IXeKvInstaller321::put_UpdateURL, u"http://127.0.0.1/x.xml");
    a.Put(&IXeKvInstaller321::put_Key, u"Demo");
    IStorage* storage = nullptr;
    ASSERT_EQ(S_OK, xeport::CreateMemoryStorage(&storage));
    IPersistStorage* ps = a.Query<IPersistStorage>(IID_IPersistStorage);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(S_OK, ps->Save(storage, TRUE));
    ps->Release();
    IPropertyBag* bag = nullptr;
    ASSERT_EQ(S_OK, xeport::CreateMemoryPropertyBag(&bag));
    IPersistPropertyBag* pb = a.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
    // The last TRUE asks for all properties to be written, not only the changed ones.
    EXPECT_EQ(S_OK, pb->Save(bag, TRUE, TRUE));
    pb->Release();

    // One control for each route: had both loads gone into the same control, a failing one could
    // hide behind the other.
    Control b, c;
    ps = b.Query<IPersistStorage>(IID_IPersistStorage);
    EXPECT_EQ(S_OK, ps->Load(storage));
    ps->Release();
    pb = c.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
    EXPECT_EQ(S_OK, pb->Load(bag, nullptr));
    pb->Release();
    for (const Control* x : {&b, &c}) {
        EXPECT_EQ(u"http://127.0.0.1/x.xml", x->Get(&IXeKvInstaller321::get_UpdateURL));
        EXPECT_EQ(u"Demo", x->Get(&IXeKvInstaller321::get_Key));
    }
    storage->Release();
    bag->Release();
    // The class library's other forms are not offered.
    EXPECT_EQ(nullptr, a.Query<IUnknown>(IID_IPersistStream));
    EXPECT_EQ(nullptr, a.Query<IUnknown>(IID_IPersistMemory));
}
