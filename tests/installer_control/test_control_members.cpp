// The dual interface's members: stored values, the unset marker, registry writes
// after initialisation, paths through the alias folder, the instance name and site
// key, refused keys, Reserved, the kill modes, the window and its drawing text, object
// safety and the interfaces the control answers.
#include <xeport/mfcocc.h>
#include <xeport/registry.h>

#include "XeBaseLib/Xe_Buffer.h"
#include "control_test_util.h"
#include "installer/env/Xe_KvpConfiguration.h"
#include "installer/env/Xe_Registry.h"

using namespace controltest;

namespace {

// The instance key's text value, or "(none)".
std::string InstanceValue(Control& c, const char* name) {
    // The path is the configuration's registry root and, when there is an instance name, a
    // backslash and that name. A missing key and a missing value both give (none), so callers
    // cannot tell the two apart.
    Xe_AString key = c->Configuration().GetRegistryRoot(99);
    if (!c->GetInstanceName().IsEmpty()) key += Xe_AString("\\") + c->GetInstanceName();
    Xe_RegistryWin32 reg;
    if (!reg.Open(HKEY_CURRENT_USER, key, KEY_READ)) return "(none)";
    // The buffer is all zeros and the read is offered 299 of its 300 bytes, so the text is
    // terminated even when the value fills that space.
    char buffer[300] = {};
    DWORD size = 299;
    const bool ok = reg.ReadText(name, buffer, &size);
    reg.Close();
    return ok ? std::string(buffer) : "(none)";
}

// Turns each byte into one UTF-16 unit, which is right for ASCII only. A null text counts as
// empty.
std::u16string Wide(const Xe_AString& text) {
    const std::string s = (const char*)text ? (const char*)text : "";
    return std::u16string(s.begin(), s.end());
}

} // namespace

TEST(ControlMembers, PlacementsKeepTheUnsetMarkerAndWriteOnlyRealValues) {
    Control c;
    c.Put(&IXeKvInstaller321::put_Key, u"Demo");
    // Puts reach the registry only after InitOnce, and InstanceValue looks below the instance
    // name, so both calls come before the first value that is checked.
    c->InitOnce();
    c->BuildInstanceName();
    LONG n = 0;
    EXPECT_EQ(S_OK, c.Dual()->get_Retry(&n));
    // The lowest LONG stands for a number that was never set. get_Retry hands it out as it is.
    EXPECT_EQ((LONG)0x80000000, n);
    EXPECT_EQ(E_POINTER, c.Dual()->get_Retry(nullptr));
    // Putting the marker itself counts as not setting a place: Left reads as -1 and no registry
    // value appears.
    EXPECT_EQ(S_OK, c.Dual()->put_Left((LONG)0x80000000));
    EXPECT_EQ(S_OK, c.Dual()->get_Left(&n));
    EXPECT_EQ(-1, n);
    EXPECT_EQ("(none)", InstanceValue(c, "left"));
    // A negative place is a real one, as on a screen to the left of or above the main one. Only
    // the marker is held back, so -20 has to be written.
    EXPECT_EQ(S_OK, c.Dual()->put_Top(-20));
    EXPECT_EQ("-20", InstanceValue(c, "top"));
    // Empty sizes are not written; others are.
    c.Put(&IXeKvInstaller321::put_Width, u"");
    EXPECT_EQ("(none)", InstanceValue(c, "Width"));
    c.Put(&IXeKvInstaller321::put_Height, u"600");
    EXPECT_EQ("600", InstanceValue(c, "Height"));
}

TEST(ControlMembers, NothingIsWrittenBeforeInitialisation) {
    Control c;
    c.Put(&IXeKvInstaller321::put_Key, u"Early");
    c.Put(&IXeKvInstaller321::put_UpdateURL, u"http://127.0.0.1/u.xml");
    c->BuildInstanceName();
    // The put went through and the instance name is built, yet there is no value: storing and
    // writing are separate, and writing waits for InitOnce.
    EXPECT_EQ("(none)", InstanceValue(c, "UpdateURL"));
    c->InitOnce();
    // A different address from the first, so the check below cannot pass on the earlier one.
    c.Put(&IXeKvInstaller321::put_UpdateURL, u"http://127.0.0.1/v.xml");
    EXPECT_EQ("http://127.0.0.1/v.xml", InstanceValue(c, "UpdateURL"));
    EXPECT_STREQ("WIN32", c->GetEffectiveDeviceType());
}

TEST(ControlMembers, EmptyPathsBecomeTheAliasFolder) {
    Control c;
    const std::u16string alias = Wide(c->Configuration().GetAliasFolder(99));
    // With an empty folder the comparisons below would pass for paths that were never filled in.
    ASSERT_FALSE(alias.empty());
    using Getter = HRESULT (IXeKvInstaller321::*)(BSTR*);
    using Setter = HRESULT (IXeKvInstaller321::*)(BSTR);
    // Pairs of setter and getter, so that each property is written and read back through the
    // interface. Resource and the others below are checked through their members.
    const std::pair<Setter, Getter> paths[] = {
        {&IXeKvInstaller321::put_StartImage, &IXeKvInstaller321::get_StartImage},
        {&IXeKvInstaller321::put_UBKImage, &IXeKvInstaller321::get_UBKImage},
    };
    for (const auto& [put, get] : paths) {
        c.Put(put, u"");
        EXPECT_EQ(alias, c.Get(get));
    }
    // Resource and UResource read the registry with a key; stored, they are the folder.
    c.Put(&IXeKvInstaller321::put_Resource, u"");
    EXPECT_STREQ(c->Configuration().GetAliasFolder(99), c->m_strResource);
    c.Put(&IXeKvInstaller321::put_UResource, u"");
    EXPECT_STREQ(c->Configuration().GetAliasFolder(99), c->m_strUResource);
    c.Put(&IXeKvInstaller321::put_ComponentPath, u"");
    EXPECT_STREQ(c->Configuration().GetAliasFolder(99), c->m_strComponentPath);
    // A relative path lies below the alias folder.
    c.Put(&IXeKvInstaller321::put_StartImage, u"img/start.png");
    // find answers 0 only when the path begins with the alias folder; a path without it would give
    // npos.
    EXPECT_EQ(0u, c.Get(&IXeKvInstaller321::get_StartImage).find(alias));
}

TEST(ControlMembers, RegistryGettersLeaveTheCallersValueWithoutAKey) {
    Control c;
    EXPECT_EQ(S_OK, c.Dual()->put_OnlyOne(TRUE));
    // The flag is kept as text, even though there is no key yet to write it to.
    EXPECT_STREQ("True", c->m_strOnlyOne);
    // 77 is neither TRUE nor FALSE, so it shows that the getter wrote nothing. It still answers
    // S_OK, and a caller therefore has to set the variable beforehand.
    BOOL flag = 77;
    EXPECT_EQ(S_OK, c.Dual()->get_OnlyOne(&flag));
    EXPECT_EQ(77, flag);
    // A marker and no real string: it must not be freed, and the getter has to leave it alone.
    BSTR text = (BSTR)0x1;
    EXPECT_EQ(S_OK, c.Dual()->get_GlobalVal(&text));
    EXPECT_EQ((BSTR)0x1, text);
    EXPECT_EQ(E_POINTER, c.Dual()->get_OnlyOne(nullptr));
    // With a key the instance key answers.
    c.Put(&IXeKvInstaller321::put_Key, u"Reg");
    c->InitOnce();
    c->BuildInstanceName();
    c.Dual()->put_OnlyOne(TRUE);
    EXPECT_EQ(S_OK, c.Dual()->get_OnlyOne(&flag));
    // Read back from the text in the registry, TRUE is 1 here, and not -1 as with the elevation
    // questions further down.
    EXPECT_EQ(1, flag);
    c.Put(&IXeKvInstaller321::put_ProxyVal, u"");
    // The empty put left no text to find in the registry, so the getter falls back on the member,
    // which is set directly to make that visible.
    c->m_strProxyVal = "held";
    EXPECT_EQ(u"held", c.Get(&IXeKvInstaller321::get_ProxyVal));
}

TEST(ControlMembers, TheSiteKeyAndKeyMakeTheInstanceName) {
    Control c;
    // "site" in UTF-16 little-endian, in Base64.
    const BYTE site[] = {'s', 0, 'i', 0, 't', 0, 'e', 0};
    Xe_Buffer bytes(site, sizeof site);
    const Xe_AString base64 = bytes.EncodeBase64();
    const std::u16string key = Wide(base64);
    c.Put(&IXeKvInstaller321::put_Key, u"app1");
    c.Put(&IXeKvInstaller321::put_SiteKey, key.c_str());
    // The decoded site, an underscore and the key: site and app1 give site_app1. The configuration
    // needs the same name, since both go into finding the instance's registry key.
    EXPECT_STREQ("site_app1", c->GetInstanceName());
    EXPECT_STREQ("site_app1", c->Configuration().GetInstanceName());
    // The getter returns the Base64 text as it was put, not the decoded site.
    EXPECT_EQ(key, c.Get(&IXeKvInstaller321::get_SiteKey));
    // Without a site key the key alone names the instance; the site text stays.
    c.Put(&IXeKvInstaller321::put_SiteKey, u"");
    c->BuildInstanceName();
    EXPECT_STREQ("app1", c->GetInstanceName());
    // The decoded text is left over from the earlier site key, so it must not be taken as a sign
    // that one is set: the name above was built without it.
    EXPECT_STREQ("site", c->GetSiteText());
}

TEST(ControlMembers, KeysAndSitesThatAreNoSingleNameAreRefused) {
    // Path separators of both kinds, the two dot names, a semicolon, a quote and a tab: each would
    // make the key something other than one plain name in a path.
    const char16_t* bad[] = {u"../x", u"a/b", u"a\\b", u"a;b", u"..", u".", u"q\"", u"t\tab"};
    for (const char16_t* k : bad) {
        // A new control for each text, so that the error code and the stored key cannot come from
        // the case before.
        Control c;
        c.Put(&IXeKvInstaller321::put_Key, u"good");
        // Put expects S_OK, so a refusal does not show in the result of the call: it shows in
        // ErrorCode, and in the earlier key that stays.
        c.Put(&IXeKvInstaller321::put_Key, k);
        EXPECT_EQ(u"good", c.Get(&IXeKvInstaller321::get_Key));
        LONG code = 0;
        c.Dual()->get_ErrorCode(&code);
        EXPECT_EQ(124, code);
    }
    // One character more than the 255 a registry key name may have. No key was set before, so the
    // getter gives an empty text.
    const std::u16string longKey(256, u'k');
    Control c;
    c.Put(&IXeKvInstaller321::put_Key, longKey.c_str());
    EXPECT_EQ(u"", c.Get(&IXeKvInstaller321::get_Key));
    // A site that decodes to a path.
    const BYTE dots[] = {'.', 0, '.', 0, '/', 0};
    const std::u16string site = Wide(Xe_Buffer(dots, sizeof dots).EncodeBase64());
    c.Put(&IXeKvInstaller321::put_SiteKey, site.c_str());
    EXPECT_EQ(u"", c.Get(&IXeKvInstaller321::get_SiteKey));
    // Names of any script are one name.
    c.Put(&IXeKvInstaller321::put_Key, u"Café");
    // The é shows that the check turns down certain characters and does not limit names to ASCII.
    EXPECT_EQ(u"Café", c.Get(&IXeKvInstaller321::get_Key));
}

TEST(ControlMembers, ReservedKnowsThreeIdsInAnyCase) {
    Control c;
    VARIANT ret;
    VariantInit(&ret);
    VARIANT none;
    VariantInit(&none);
    Bstr launch(u"launchupdater");
    EXPECT_EQ(S_OK, c.Dual()->Reserved(launch, none, nullptr, &ret));
    EXPECT_EQ(VT_I4, ret.vt);
    // ret is used again and again. Clearing it between calls frees what the last answer left,
    // which matters once an answer is a string.
    VariantClear(&ret);
    Bstr protectedMode(u"IsIeProtectedMode");
    EXPECT_EQ(S_OK, c.Dual()->Reserved(protectedMode, none, nullptr, &ret));
    EXPECT_EQ(VT_BOOL, ret.vt);
    EXPECT_EQ(VARIANT_FALSE, ret.boolVal);
    // A known number is put in first, so that an unknown id can be seen to leave the caller's
    // result untouched.
    ret.vt = VT_I4;
    ret.lVal = 55;
    Bstr unknown(u"Nothing");
    EXPECT_EQ(E_NOTIMPL, c.Dual()->Reserved(unknown, none, nullptr, &ret));
    EXPECT_EQ(VT_I4, ret.vt);
    EXPECT_EQ(55, ret.lVal);
    // AliasToReal expands only a text.
    Bstr alias(u"aliastoreal");
    VARIANT arg;
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(u"plain");
    // plain contains no alias and comes back unchanged, but as a string of its own: arg and ret
    // are cleared separately.
    EXPECT_EQ(S_OK, c.Dual()->Reserved(alias, arg, nullptr, &ret));
    EXPECT_EQ(VT_BSTR, ret.vt);
    EXPECT_EQ(u"plain", std::u16string(ret.bstrVal));
    VariantClear(&arg);
    VariantClear(&ret);
    IDispatch* d = (IDispatch*)0x1;
    Bstr prog(u"Some.Thing");
    EXPECT_EQ(E_NOTIMPL, c.Dual()->CreateObject(prog, &d));
}

TEST(ControlMembers, KillModesFollowTheirTexts) {
    // Words count in any case and digits as exact text, so 01 is not 1. Whatever is not recognised
    // falls back to 0, the same mode as CONFIRM.
    const std::pair<const char16_t*, int> modes[] = {
        {u"KILL", 1}, {u"kill", 1}, {u"1", 1}, {u"NoKill", 2}, {u"2", 2}, {u"CONFIRMONFAILED", 3},
        {u"3", 3}, {u"CONFIRM", 0}, {u"other", 0}, {u"01", 0}};
    // One control for the whole table, so each put has to replace the mode before it, including
    // the step from 3 back to 0.
    Control c;
    for (const auto& [text, mode] : modes) {
        c.Put(&IXeKvInstaller321::put_UpdateKillKestrova, text);
        EXPECT_EQ(mode, c->GetKillMode()) << (const char*)XeKvText(text);
    }
    c.Put(&IXeKvInstaller321::put_UpdateKillKestrova, u"");
    // An empty text is replaced by the default, which the getter then reports by name.
    EXPECT_EQ(u"CONFIRM", c.Get(&IXeKvInstaller321::get_UpdateKillKestrova));
}

TEST(ControlMembers, TheElevationQuestionsAnswerTheirWay) {
    Control c;
    // 5 is no possible answer, so the checks below also show that a value was written.
    BOOL v = 5;
    EXPECT_EQ(E_INVALIDARG, c.Dual()->IsUACEnabled(nullptr));
    EXPECT_EQ(E_INVALIDARG, c.Dual()->IsElevatedProcess(nullptr));
    EXPECT_EQ(E_INVALIDARG, c.Dual()->IsAdministratorsGroup(nullptr));
    EXPECT_EQ(S_OK, c.Dual()->IsUACEnabled(&v));
    // The answer depends on the machine and the account, so either is accepted. Yes is -1 here,
    // the VARIANT_TRUE form, and a comparison with 1 would fail.
    EXPECT_TRUE(v == 0 || v == -1);
    EXPECT_EQ(S_OK, c.Dual()->IsElevatedProcess(&v));
    EXPECT_TRUE(v == 0 || v == -1);
    BSTR out = nullptr;
    // These methods answer E_INVALIDARG for a missing result pointer, while the property getters
    // above answer E_POINTER.
    EXPECT_EQ(E_INVALIDARG, c.Dual()->AliasToRealPath(nullptr, nullptr));
    Bstr relative(u"a/b");
    // A relative path stays as it is here, unlike in put_StartImage, which places it below the
    // alias folder.
    EXPECT_EQ(S_OK, c.Dual()->AliasToRealPath(relative, &out));
    EXPECT_EQ(u"a/b", Take(out));
}

TEST(ControlMembers, DispatchReachesTheSameMembers) {
    Control c;
    IDispatch* d = c.Query<IDispatch>(IID_IDispatch);
    ASSERT_NE(d, nullptr);
    // The dispatch interface is the dual interface itself and not a separate object, so a value
    // put by Invoke can be read by the direct getter.
    EXPECT_EQ(static_cast<IDispatch*>(c.Dual()), d);
    LPOLESTR names[] = {(LPOLESTR)u"Version"};
    DISPID id = 0;
    ASSERT_EQ(S_OK, d->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    EXPECT_EQ(XE_DISPID_VERSION, id);
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"3.9");
    // A property put passes its value as a named argument with this identifier, hence one argument
    // and one named argument in p.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS p = {&v, &put, 1, 1};
    EXPECT_EQ(S_OK, d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr));
    // Invoke only borrows its arguments: the string remains the caller's to free, and the control
    // must have made a copy for the check below.
    VariantClear(&v);
    EXPECT_EQ(u"3.9", c.Get(&IXeKvInstaller321::get_Version));
    VARIANT r;
    VariantInit(&r);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(S_OK, d->Invoke(XE_DISPID_RETRY, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr));
    EXPECT_EQ(VT_I4, r.vt);
    EXPECT_EQ((LONG)0x80000000, r.lVal);
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
              d->Invoke(27, IID_NULL, 0, DISPATCH_METHOD, &none, &r, nullptr, nullptr));
    d->Release();
}

TEST(ControlMembers, ObjectSafetyReportsWhatWasSetForAnsweredInterfaces) {
    Control c;
    IObjectSafety* s = c.Query<IObjectSafety>(IID_IObjectSafety);
    ASSERT_NE(s, nullptr);
    // Mask and values are both 3, the two standard bits for safe calls and safe data. The mask
    // says which bits to change, the values what to set them to.
    EXPECT_EQ(S_OK, s->SetInterfaceSafetyOptions(IID_IDispatch, 3, 3));
    DWORD supported = 0, enabled = 0;
    EXPECT_EQ(S_OK, s->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled));
    EXPECT_EQ(3u, supported);
    EXPECT_EQ(3u, enabled);
    // Bit 4 is not among the supported options, so the call fails as a whole.
    EXPECT_EQ(E_FAIL, s->SetInterfaceSafetyOptions(IID_IDispatch, 4, 4));
    // The interface is checked apart from the options: 1 is a supported bit, but the control does
    // not answer IStorage.
    EXPECT_EQ(E_NOINTERFACE, s->SetInterfaceSafetyOptions(IID_IStorage, 1, 1));
    EXPECT_EQ(E_NOINTERFACE, s->GetInterfaceSafetyOptions(IID_IStorage, &supported, &enabled));
    s->Release();
}

TEST(ControlMembers, TheControlAnswersItsInterfaces) {
    Control c;
    const IID* answered[] = {&IID_IXeKvInstaller321, &IID_IDispatch, &IID_IObjectSafety, &IID_IViewObjectEx,
                             &IID_IViewObject2, &IID_IViewObject, &IID_IOleInPlaceObjectWindowless,
                             &IID_IOleInPlaceObject, &IID_IOleWindow, &IID_IOleInPlaceActiveObject,
                             &IID_IOleControl, &IID_IOleObject, &IID_IConnectionPointContainer,
                             &IID_ISpecifyPropertyPages, &IID_IQuickActivate, &IID_IPersistStorage,
                             &IID_IPersistStreamInit, &IID_IPersist, &IID_IPersistPropertyBag,
                             &IID_IDataObject, &IID_IProvideClassInfo, &IID_IProvideClassInfo2,
                             &IID_IBindStatusCallback, &IID_IHttpNegotiate, &IID_IAuthenticate,
                             &IID_IHttpSecurity};
    for (const IID* iid : answered) {
        IUnknown* u = c.Query<IUnknown>(*iid);
        EXPECT_NE(u, nullptr);
        // Query hands out a reference of its own for each interface, which has to be given back
        // here.
        if (u) u->Release();
    }
    IHttpSecurity* security = c.Query<IHttpSecurity>(IID_IHttpSecurity);
    // Compared exactly, because S_FALSE passes SUCCEEDED() just as S_OK does.
    EXPECT_EQ(S_FALSE, security->OnSecurityProblem(12045));
    security->Release();
    IHttpNegotiate* negotiate = c.Query<IHttpNegotiate>(IID_IHttpNegotiate);
    LPWSTR extra = (LPWSTR)0x1;
    EXPECT_EQ(S_OK, negotiate->OnResponse(404, u"", u"", &extra));
    // The out pointer has to be cleared even when no headers are added, or the caller would try to
    // free the marker.
    EXPECT_EQ(nullptr, extra);
    negotiate->Release();
    // The class information names the event dispinterface as the default source.
    IProvideClassInfo2* info = c.Query<IProvideClassInfo2>(IID_IProvideClassInfo2);
    GUID source{};
    EXPECT_EQ(S_OK, info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source));
    EXPECT_TRUE(IsEqualGUID(source, DIID_XeKvInstaller321Events));
    info->Release();
}

TEST(ControlMembers, InAContainerTheWindowInitialisesTheControl) {
    // Container support and the registered class factory must both be in place before
    // CreateControl, which finds the control by its class identifier.
    AfxEnableControlContainer();
    ASSERT_TRUE(CXeKvInstaller3::factory.Register());
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CWnd control;
    ASSERT_TRUE(control.CreateControl(CLSID_XeKvInstaller321, nullptr, WS_CHILD | WS_VISIBLE,
                                      RECT{0, 0, 120, 40}, &host, 1));
    // This pointer carries no reference for the caller and is not released; dual, from
    // QueryInterface, does and is.
    IUnknown* unk = control.GetControlUnknown();
    ASSERT_NE(unk, nullptr);
    IXeKvInstaller321* dual = nullptr;
    ASSERT_EQ(S_OK, unk->QueryInterface(IID_IXeKvInstaller321, (void**)&dual));
    // The window's creation ran the initialisation: puts now write.
    Bstr key(u"Boxed");
    dual->put_Key(key);
    Bstr url(u"http://127.0.0.1/b.xml");
    dual->put_UpdateURL(url);
    // A second configuration works out the registry path by itself, so the value is found without
    // asking the control where it put it.
    Xe_KvpConfiguration config;
    config.SetInstanceName("Boxed");
    Xe_RegistryWin32 reg;
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, config.GetRegistryRoot(99) + "\\Boxed", KEY_READ));
    char buffer[64] = {};
    DWORD size = 63;
    EXPECT_TRUE(reg.ReadText("UpdateURL", buffer, &size));
    EXPECT_STREQ("http://127.0.0.1/b.xml", buffer);
    reg.Close();
    // Taken down from the inside out: the interface, the control's window, its host, and the
    // factory last.
    dual->Release();
    control.DestroyWindow();
    host.DestroyWindow();
    CXeKvInstaller3::factory.Revoke();
}
