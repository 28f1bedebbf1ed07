// The firing functions of the event connection point: the arguments built last
// first, each connected sink's IDispatch called in connection order; by-reference
// answers come back to the caller.
#include <xeport/comimpl.h>

#include "installer/KvInstlr331/XeKvInstaller3.h"

namespace {

// The arguments of one firing; texts become BSTRs, freed afterwards.
class Args {
public:
    explicit Args(size_t n) : v_(n) {
        for (VARIANT& x : v_)
            VariantInit(&x);
    }
    ~Args() {
        for (VARIANT& x : v_)
            VariantClear(&x);
    }
    // Position p of the declared order (0 the first argument).
    VARIANT& At(size_t p) { return v_[v_.size() - 1 - p]; }
    void Text(size_t p, const char* text) {
        At(p).vt = VT_BSTR;
        At(p).bstrVal = XeKvBstr(text);
    }
    void Long(size_t p, LONG value) {
        At(p).vt = VT_I4;
        At(p).lVal = value;
    }
    DISPPARAMS Params() { return DISPPARAMS{v_.data(), nullptr, (UINT)v_.size(), 0}; }

private:
    std::vector<VARIANT> v_;
};

void Fire(CXeKvInstaller3* control, DISPID id, Args& args) {
    IConnectionPoint* point = control->GetEventConnectionPoint();
    if (!point) return;
    DISPPARAMS params = args.Params();
    VARIANT result;
    VariantInit(&result);
    // Sinks that fail are not reported; the next one is still called.
    static_cast<xeport::ConnectionPoint*>(point)->FireDispatch(id, &params, &result);
    VariantClear(&result);
}

} // namespace

void CXeKvInstaller3::FireOnError(const char* downFileName, LONG errorCode, const char* errorMsg) {
    Args a(3);
    a.Text(0, downFileName);
    a.Long(1, errorCode);
    a.Text(2, errorMsg);
    Fire(this, XE_EVENT_ONERROR, a);
}

namespace {

// OnStartDownLoad and OnEndDownLoad carry the same arguments.
void FireDownLoad(CXeKvInstaller3* control, DISPID id, const char* versionFile, const char* downFile,
                  LONG type, LONG total, LONG index) {
    Args a(5);
    a.Text(0, versionFile);
    a.Text(1, downFile);
    a.Long(2, type);
    a.Long(3, total);
    a.Long(4, index);
    Fire(control, id, a);
}

} // namespace

void CXeKvInstaller3::FireOnStartDownLoad(const char* versionFile, const char* downFile, LONG type,
                                          LONG total, LONG index) {
    FireDownLoad(this, XE_EVENT_ONSTARTDOWNLOAD, versionFile, downFile, type, total, index);
}

void CXeKvInstaller3::FireOnEndDownLoad(const char* versionFile, const char* downFile, LONG type,
                                        LONG total, LONG index) {
    FireDownLoad(this, XE_EVENT_ONENDDOWNLOAD, versionFile, downFile, type, total, index);
}

void CXeKvInstaller3::FireOnConfirm(short reboot, BOOL* answer) {
    Args a(2);
    a.At(0).vt = VT_I2;
    a.At(0).iVal = reboot;
    // The sink writes its answer straight into the caller's BOOL (its low half, as
    // the by-reference boolean it is passed as).
    a.At(1).vt = VT_BOOL | VT_BYREF;
    a.At(1).pboolVal = (VARIANT_BOOL*)answer;
    Fire(this, XE_EVENT_ONCONFIRM, a);
    a.At(1).vt = VT_EMPTY; // the caller's, not ours to clear
}

void CXeKvInstaller3::FireOnProgress(const char* item, LONG progress, LONG progressMax,
                                     const char* status) {
    if (m_nProxyPhase == 1) return;
    Args a(4);
    a.Text(0, item);
    a.Long(1, progress);
    a.Long(2, progressMax);
    a.Text(3, status);
    Fire(this, XE_EVENT_ONPROGRESS, a);
}

void CXeKvInstaller3::FireOnConfirmEx(const char* type, const VARIANT& info, Xe_AString& message) {
    Args a(3);
    a.Text(0, type);
    VariantCopy(&a.At(1), &info);
    BSTR text = XeKvBstr(message);
    a.At(2).vt = VT_BSTR | VT_BYREF;
    a.At(2).pbstrVal = &text;
    Fire(this, XE_EVENT_ONCONFIRMEX, a);
    a.At(2).vt = VT_EMPTY;
    // What the sinks left is the caller's text.
    message = XeKvText(text);
    SysFreeString(text);
}
