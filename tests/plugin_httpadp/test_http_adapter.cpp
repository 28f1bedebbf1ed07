// The HTTP adapter: the module's entry points, its member tables, its property
// setters and the gateway packet and answer.
#include <dlfcn.h>

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "plugins/XeHttpAdp/Xe_GWHttpSet.h"
#include "plugins/XeHttpAdp/Xe_HttpAdp.h"
#include "xe_frame_module.h"
#include "xe_http_server.h"

namespace {

// Converts to a narrow string in code page 65001. The converted pointer may be null, and building
// a std::string from null is undefined, so null becomes an empty string.
std::string Utf8(const Xe_WString& text) {
    const Xe_AString a(text, -1, 65001);
    const char* p = a;
    return p ? p : "";
}

// EXPECT is used because ASSERT needs a function that returns void. A refused read therefore marks
// the test as failed but still returns the text of whatever the variant holds.
Xe_WString Get(Xe_HttpAdp& adp, const char16_t* name) {
    Xe_Variant v;
    EXPECT_EQ(0, adp.GetProperty(name, nullptr, v)) << Utf8(name);
    return v.ToString();
}

void Set(Xe_HttpAdp& adp, const char16_t* name, const char16_t* value) {
    EXPECT_EQ(0, adp.SetProperty(name, nullptr, Xe_Variant(Xe_WString(value)))) << Utf8(name);
}

TEST(HttpAdapterModule, OnlyThePlatformKindMakesTheAdapter) {
    XeFrameModule module("XeHttpAdp330U.so");
    ASSERT_NE(nullptr, module.handle) << module.error;
    ASSERT_TRUE(module.Complete());
    auto create = module.create;
    auto release = module.release;
    auto version = module.version;
    EXPECT_EQ(1000, version());
    EXPECT_EQ(nullptr, create(u"XeHttpAdp"));
    EXPECT_EQ(nullptr, create(nullptr));
    void* made = create(u"platformcomponent");
    ASSERT_NE(nullptr, made);
    // dynamic_cast cannot start from a void pointer, so the pointer is first taken as Xe_Component
    // and then tested for the protocol adapter type.
    EXPECT_NE(nullptr, dynamic_cast<Xe_ProtocolAdp*>(static_cast<Xe_Component*>(made)));
    release(made);
    release(nullptr);
}

TEST(HttpAdapter, MemberTables) {
    Xe_HttpAdp adp;
    EXPECT_EQ(21, adp.GetObjPropMapCount());
    EXPECT_EQ(4, adp.GetObjMethodMapCount());
    EXPECT_EQ(1, adp.GetObjEventMapCount());
    const _EXPR_OBJPROP_INFO* xml = adp.FindObjPropInfo(u"xmlformat");
    ASSERT_NE(nullptr, xml);
    EXPECT_EQ(std::u16string(u"XMLFormat"), xml->description);
    const _EXPR_OBJPROP_INFO* method = adp.FindObjPropInfo(u"CompressMethod");
    ASSERT_NE(nullptr, method);
    EXPECT_EQ(15, method->valueKind);
    EXPECT_EQ(std::u16string(u"ZLIB,LZSS"), method->choices);
    EXPECT_EQ(nullptr, adp.FindObjPropInfo(u"SendHttpStr")->setter);
    const _EXPR_OBJEVENT_INFO* error = adp.FindObjEventInfo(u"OnError");
    ASSERT_NE(nullptr, error);
    EXPECT_EQ(99909, error->eventNo);
    Xe_Variant r;
    for (const char16_t* m : {u"Connect", u"Disconnect", u"IsConnect"}) {
        // None of the three takes arguments here: the list is null, and both the call and its
        // result are 0.
        EXPECT_EQ(0, adp.CallMethod(m, nullptr, r));
        EXPECT_EQ(0, r.ToInteger());
    }
}

TEST(HttpAdapter, BooleanAndChoiceSetters) {
    {
        // The binary format turns compression on while it was never set.
        Xe_HttpAdp adp;
        EXPECT_EQ("0", Utf8(Get(adp, u"Compress")));
        Set(adp, u"XmlFormat", u"false");
        EXPECT_EQ("0", Utf8(Get(adp, u"XmlFormat")));
        EXPECT_EQ("1", Utf8(Get(adp, u"Compress")));
    }
    {
        Xe_HttpAdp adp;
        // False is what Compress reads anyway, but assigning it counts. The later XmlFormat FALSE
        // leaves Compress at 0, where the untouched adapter above went to 1.
        Set(adp, u"Compress", u"false");
        Set(adp, u"XmlFormat", u"FALSE");
        EXPECT_EQ("0", Utf8(Get(adp, u"Compress")));
        Set(adp, u"Compress", u"1");
        EXPECT_EQ("1", Utf8(Get(adp, u"Compress")));
    }
    // The cases run on one adapter. "zlib" in either case reads back as ZLIB, and the two other
    // values, even the empty one, read back as LZSS. ZLIB stands before the empty value so that
    // LZSS there is a real change and not a leftover.
    struct Case {
        const char16_t* value;
        const char* read;
    } methods[] = {{u"zlib", "ZLIB"}, {u"gzip", "LZSS"}, {u"ZLIB", "ZLIB"}, {u"", "LZSS"}};
    Xe_HttpAdp adp;
    EXPECT_EQ("LZSS", Utf8(Get(adp, u"CompressMethod")));
    for (const Case& c : methods) {
        Set(adp, u"CompressMethod", c.value);
        EXPECT_EQ(c.read, Utf8(Get(adp, u"CompressMethod"))) << Utf8(c.value);
    }
    // "yes" is not among the accepted spellings and turns the mode off, so the second and third
    // rounds start from 0 and their 1 comes from their own value.
    for (const char16_t* on : {u"TRUE", u"true", u"1"}) {
        Set(adp, u"TraceMode", on);
        EXPECT_EQ("1", Utf8(Get(adp, u"TraceMode")));
        Set(adp, u"TraceMode", u"yes");
        EXPECT_EQ("0", Utf8(Get(adp, u"TraceMode")));
    }
}

// A start document's Protocol element reconfigures the default adapter with all its
// attributes: "Module" is the manager's and no property of the adapter, so it is
// refused, but the settings after it must still take effect.
TEST(HttpAdapter, AProtocolElementsSettingsApplyPastTheManagersOwnAttributes) {
    Xe_HttpAdp adp;
    EXPECT_EQ((LONG)0x83b01004, adp.SetProperty(u"Module", nullptr, Xe_Variant(Xe_WString(u"XeHttpAdp330"))));
    Xe_NamedStrList attributes;
    // The order matters. Module, which is refused, precedes the two settings. XmlFormat false
    // precedes Compress and alone would turn compression to 1, so the explicit false after it has
    // to win.
    const std::pair<const char16_t*, const char16_t*> element[] = {
        {u"Id", u"http"}, {u"Name", u"XeHttpAdp"}, {u"Module", u"XeHttpAdp330"},
        {u"XmlFormat", u"false"}, {u"Compress", u"false"}};
    for (const auto& [name, value] : element) attributes.AddStr(name, value, 0);
    EXPECT_EQ(0, adp.SetAttribute(&attributes, nullptr));
    EXPECT_EQ("http", Utf8(adp.GetID()));
    EXPECT_EQ("XeHttpAdp", Utf8(Get(adp, u"Name")));
    // Binary bodies, and compression left off since it was assigned.
    EXPECT_EQ("0", Utf8(Get(adp, u"XmlFormat")));
    EXPECT_EQ("0", Utf8(Get(adp, u"Compress")));
}

TEST(HttpAdapter, TimeOutAndRetryFallBackToTheDefaults) {
    Xe_HttpAdp adp;
    // The first argument is the default for Retry and the second for TimeOut. The properties read
    // -1 while unset; Snapshot replaces that by the defaults, giving 45 and 3.
    adp.OnInitialize(3, 45, u"agent/1");
    EXPECT_EQ("-1", Utf8(Get(adp, u"TimeOut")));
    EXPECT_EQ("-1", Utf8(Get(adp, u"Retry")));
    Xe_HttpAdpSettings s = adp.Snapshot();
    EXPECT_EQ(45, s.timeOut);
    EXPECT_EQ(3, s.retry);
    EXPECT_EQ("agent/1", Utf8(s.agent));
    Set(adp, u"TimeOut", u"7");
    // Zero is a real setting and not a sign for unset: Snapshot returns 0 retries here and does
    // not fall back to 3.
    Set(adp, u"Retry", u"0");
    s = adp.Snapshot();
    EXPECT_EQ(7, s.timeOut);
    EXPECT_EQ(0, s.retry);
}

TEST(HttpAdapter, GatewayModeStaysOnOnceSet) {
    Xe_HttpAdp adp;
    EXPECT_EQ(0, adp.Snapshot().gatewayMode);
    Set(adp, u"GWServer", u"gw.example");
    Set(adp, u"GWPort", u"8080");
    EXPECT_EQ(1, adp.Snapshot().gatewayMode);
    EXPECT_EQ(8080, adp.Snapshot().gwPort);
    // Emptying the server clears the property but not the mode, so a caller cannot leave gateway
    // mode by removing the server name.
    Set(adp, u"GWServer", u"");
    EXPECT_EQ(1, adp.Snapshot().gatewayMode);
    EXPECT_EQ("", Utf8(Get(adp, u"GWServer")));
}

TEST(HttpAdapter, SetHeaderKeepsEveryPairInOrder) {
    Xe_HttpAdp adp;
    Xe_VariantList args;
    args.Add(Xe_Variant(Xe_WString(u"X-A")));
    args.Add(Xe_Variant(Xe_WString(u"1")));
    Xe_Variant r;
    EXPECT_EQ(0, adp.CallMethod(u"SetHeader", &args, r));
    // The result is the position of the added pair: 0 for the first and 1 for the second, where
    // Str(1) below finds the value "2".
    EXPECT_EQ(0, r.ToInteger());
    Xe_VariantList again;
    // The name differs from the first just in case. It is still added as a pair of its own and
    // does not replace X-A.
    again.Add(Xe_Variant(Xe_WString(u"x-a")));
    again.Add(Xe_Variant(Xe_WString(u"2")));
    EXPECT_EQ(0, adp.CallMethod(u"SetHeader", &again, r));
    EXPECT_EQ(1, r.ToInteger());
    const Xe_HttpAdpSettings s = adp.Snapshot();
    ASSERT_EQ(2, s.headers.Count());
    EXPECT_EQ("2", Utf8(s.headers.Str(1)));
    Xe_VariantList one;
    // A name without a value is refused, and the list keeps its two pairs.
    one.Add(Xe_Variant(Xe_WString(u"X-B")));
    EXPECT_EQ((LONG)0x83b01008, adp.CallMethod(u"SetHeader", &one, r));
    EXPECT_EQ(2, adp.Snapshot().headers.Count());
}

TEST(GatewaySet, PacketPrefixCountsBytes) {
    Xe_GWHttpSet set;
    ASSERT_EQ(0, set.ParseUrl(u"http://abc:8080/a/b.xml"));
    Xe_Buffer packet;
    ASSERT_EQ(0, set.BuildPacket(u"GET", nullptr, 0, packet));
    const std::string bytes((const char*)packet, (size_t)packet.GetLength());
    const std::string line = set.Send().HttpStrA(), head = set.Send().HeaderStrA();
    char rest[16];
    // The prefix is 20 digits and the host: five for the host's length (abc gives 00003), ten for
    // the bytes of request line plus headers, and five for the port (08080). The request itself
    // follows the host name.
    std::snprintf(rest, sizeof rest, "%010zu", line.size() + head.size());
    EXPECT_EQ(std::string("00003") + rest + "08080abc" + line + head, bytes);
    // Only GET and POST go through a gateway.
    EXPECT_EQ(-1, set.BuildPacket(u"PUT", nullptr, 0, packet));
    // No URL was parsed into this set, so there is no host to put into the prefix and the packet
    // is refused.
    Xe_GWHttpSet none;
    EXPECT_EQ(-1, none.BuildPacket(u"GET", nullptr, 0, packet));
}

TEST(GatewaySet, PostBodyCountsItsBytes) {
    Xe_GWHttpSet set;
    ASSERT_EQ(0, set.ParseUrl(u"http://h:80/p"));
    const std::string body = "\xC3\xA9t\xC3\xA9"; // 5 bytes, 3 characters
    set.SetContents(reinterpret_cast<const BYTE*>(body.data()), (LONG)body.size());
    Xe_Buffer packet;
    ASSERT_EQ(0, set.BuildPacket(u"POST", nullptr, 0, packet));
    const std::string bytes((const char*)packet, (size_t)packet.GetLength());
    EXPECT_EQ(body, bytes.substr(bytes.size() - body.size()));
    // The ten digits at offset 5 cover request line, headers and body. Outside that count are the
    // 20 digits and the one byte of host "h", hence minus 20 minus 1. Counting characters would
    // give 2 less than the 5 body bytes.
    EXPECT_EQ(std::stoll(bytes.substr(5, 10)), (long long)(bytes.size() - 20 - 1));
}

TEST(GatewaySet, InterimHeadIsPassedOver) {
    xetest::TestHttpServer gateway(xetest::TestHttpServer::RAW);
    gateway.SetRawHandler([](const std::string& got) -> std::optional<xetest::RawReply> {
        // There is no reply until the blank line after the headers has arrived, since the packet
        // may come in more than one read.
        if (got.find("\r\n\r\n") == std::string::npos) return std::nullopt;
        // Both heads go out in one reply, so the end of the first head is not the end of what was
        // read. The parser has to go on to the 200 head and take its Content-Length.
        return xetest::RawReply{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n"
                                "Content-Length: 5\r\n\r\nhello",
                                false};
    });
    Xe_Socket socket;
    ASSERT_EQ(0, socket.Connect(u"127.0.0.1", gateway.Port(), 1, 5));
    Xe_GWHttpSet set;
    // The connection changes hands: the set uses it for the exchange, and DetachSocket below gives
    // it back. It must still be open then, as a later exchange would use the same connection.
    set.AttachSocket(socket.Detach());
    ASSERT_EQ(0, set.ParseUrl(u"http://origin.example/x"));
    EXPECT_EQ(0, set.CallGateway(u"GET", 5, nullptr, u"", 0, 0));
    EXPECT_EQ(200, set.GetReturnCode());
    EXPECT_EQ("hello", std::string((const char*)set.GetContents(), (size_t)set.GetContentsLength())) << set.Recv().HeadA();
    Xe_Socket back;
    back.Attach(set.DetachSocket());
    EXPECT_TRUE(back.IsOpen());
}

} // namespace
