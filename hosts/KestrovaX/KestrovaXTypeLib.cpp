// The module's type library, built in memory: every member of the two controls'
// interfaces and of the element object, with the identifiers hosts call them by.
#include "hosts/KestrovaX/KestrovaXTypeLib.h"

#include "hosts/KestrovaX/KestrovaXInterfaces.h"
#include "hosts/KestrovaX/KestrovaXIds.h"

namespace {

// Each interface of a control from its table, in the table's order.
#define XE_ARG XE_HOST_TLB_P

// Adds the types in groups: for each control its dispatch interface, its event interface and then
// the coclass naming both, and last the element object's pair. The coclasses refer to their
// interfaces by name, so the strings given to AddImplType must match those given to
// AddDispInterface.
void Members(xeport::TypeLibBuilder& b) {
    xeport::TypeBuilder& x = b.AddDispInterface(u"_DKestrovaX", DIID__DKestrovaX);
    x.SetFlags(TYPEFLAG_FHIDDEN | TYPEFLAG_FDISPATCHABLE).SetDoc(u"Dispatch interface for KestrovaX330U Control");
    {
        // The member tables expand against a builder called ev. Each block binds that name to the
        // interface being filled, and its braces let the next block use the name again.
        xeport::TypeBuilder& ev = x;
        XE_HOST_TLB_MEMBERS(KESTROVAX_MEMBERS)
    }

    xeport::TypeBuilder& xe = b.AddDispInterface(u"_DKestrovaXEvents", DIID__DKestrovaXEvents);
    xe.SetDoc(u"Event interface for KestrovaX330U Control");
    {
        xeport::TypeBuilder& ev = xe;
        XE_HOST_TLB_EVENTS(KESTROVAX_EVENTS)
    }

    // The first interface is the default one hosts call. The one with the source flag is the
    // default event set, which the control calls and the host implements.
    b.AddCoClass(u"KestrovaX", CLSID_KestrovaX)
        .SetFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL)
        .SetDoc(u"KestrovaX330U Control")
        .AddImplType(u"_DKestrovaX", IMPLTYPEFLAG_FDEFAULT)
        .AddImplType(u"_DKestrovaXEvents", IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);

    xeport::TypeBuilder& p = b.AddDispInterface(u"_DKestrovaP", DIID__DKestrovaP);
    p.SetFlags(TYPEFLAG_FHIDDEN | TYPEFLAG_FDISPATCHABLE).SetDoc(u"Dispatch interface for KestrovaP330U Control");
    {
        xeport::TypeBuilder& ev = p;
        XE_HOST_TLB_MEMBERS(KESTROVAP_MEMBERS)
    }

    xeport::TypeBuilder& pe = b.AddDispInterface(u"_DKestrovaPEvents", DIID__DKestrovaPEvents);
    pe.SetDoc(u"Event interface for KestrovaP330U Control");
    {
        xeport::TypeBuilder& ev = pe;
        XE_HOST_TLB_EVENTS(KESTROVAP_EVENTS)
    }

    b.AddCoClass(u"KestrovaP", CLSID_KestrovaP)
        .SetFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL)
        .SetDoc(u"KestrovaP330U Control")
        .AddImplType(u"_DKestrovaP", IMPLTYPEFLAG_FDEFAULT)
        .AddImplType(u"_DKestrovaPEvents", IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);

    // The numbers 1 to 6 are the dispatch identifiers and must equal those in the dispatch map of
    // CXeAxDom, as must the types. The last three take an argument, so they are declared as
    // property-get functions rather than plain properties.
    b.AddDispInterface(u"IXeAxDom", DIID_IXeAxDom)
        .AddProperty(1, u"BSTR", u"TagName", VARFLAG_FREADONLY)
        .AddProperty(2, u"long", u"AttributeCount", VARFLAG_FREADONLY)
        .AddProperty(3, u"long", u"ElementCount", VARFLAG_FREADONLY)
        .AddFunc(4, INVOKE_PROPERTYGET, u"BSTR", u"Attribute", {{u"long", u"idx"}})
        .AddFunc(5, INVOKE_PROPERTYGET, u"BSTR", u"NamedAttribute", {{u"BSTR", u"attr_id"}})
        .AddFunc(6, INVOKE_PROPERTYGET, u"IDispatch*", u"Element", {{u"long", u"idx"}});
    // Creatable but without the control flag, since the element object is plain automation and has
    // no event interface.
    b.AddCoClass(u"XeAxDom", CLSID_XeAxDom)
        .SetFlags(TYPEFLAG_FCANCREATE)
        .AddImplType(u"IXeAxDom", IMPLTYPEFLAG_FDEFAULT);
}

} // namespace

#undef XE_ARG

// Fills a fresh builder on each call and returns the result of Create unchanged, so a failure
// there reaches the caller. Keeping one library for the module's life is left to the caller.
HRESULT XeBuildKestrovaXTypeLib(ITypeLib** out) {
    xeport::TypeLibBuilder b(u"KESTROVAXLib", LIBID_KESTROVAXLib, KESTROVAXLib_Major, KESTROVAXLib_Minor,
                             KESTROVAXLib_Locale);
    b.SetDoc(u"KestrovaX330U ActiveX Control module", u"KestrovaX330U.hlp");
    b.SetFlags(LIBFLAG_FCONTROL);
    Members(b);
    return b.Create(out);
}
