// Transactions from script: the script's Transaction through the real-time group, the
// start of one transaction for a group (input list resolved into datasets, flags, the
// local-database copy, the hand-over to the cache manager), and the script members that
// queue, replace, delete and clear transactions of named groups.
#include "XePlatformLib/Xe_CacheMng.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_Container.h"
#include "platform/Service/Form/Xe_ContainerPrivate.h"
#include "XePlatformLib/Xe_GroupTransaction.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XeClassLib/Xe_MsgCodes.h"

using xe_form::ReportTo;
using xe_form::W;

namespace {

// Carries a script's transaction request from its argument list to the cache manager. The script's
// Transaction goes through m_pRealTimeGroup, while the Add, Set, Del and Clear members look up a
// named group under m_pBatchGroup and edit its entries. The long Transaction overload starts one
// request: it resolves the input list into datasets with a parallel list of save flags and passes
// both to GetDataset. Script members tell the script of success through the result variant, so
// their return value is often 0 even when a warning was reported.
const char kSource[] = "Service\\Form\\Xe_ContainerTransaction";

// Some of these codes are both reported and returned: TooFew returns XE_ERR_TR_ARGS, and the long
// Transaction returns XE_ERR_TRANSACTION when an input cannot be prepared.
enum : int {
    XE_ERR_NO_INPUT = XE_MSG_NO_INPUT_DATASET,
    XE_ERR_TRANSACTION = XE_MSG_TRANSACTION_FAILED,
    XE_ERR_TR_ARGS = XE_MSG_TRANSACTION_ARGUMENTS,
    XE_WARN_VALUE = XE_MSG_TWO_LINES,
};

const WCHAR kSortLanguage[] = u"_kp_sys_sort_language_";
// Names the six required arguments; Transaction also reads a priority at index 6 and an option at
// index 7 when they are given.
const WCHAR kTransactionUsage[] =
    u"Transaction(strSvcID,strURL,strInDatasets,strOutDatasets,strArgument,strCallbackFunc)";
// Shared by AddTransaction and SetTransaction, which take the same arguments; both also read an
// option at index 8.
const WCHAR kAddUsage[] = u"AddTransaction(strGroupTRID,strSvcID,strURL,strInDatasets,"
                          u"strOutDatasets,strArgument,strCallbackFunc[,strThreadPriority])";
const WCHAR kDelUsage[] = u"DelTransaction(strGroupTRID,strSvcID)";
const WCHAR kClearUsage[] = u"ClearTransaction(strGroupTRID)";

// A null list counts as empty, which lets ArgText and ArgInt be called without a null test of
// their own.
int ArgCount(const Xe_VariantList* args) {
    return args ? args->Count() : 0;
}

// An absent argument reads as an empty string, so optional trailing arguments need no count check.
// The index must not be negative.
Xe_WString ArgText(const Xe_VariantList* args, int i) {
    return i < ArgCount(args) ? args->GetItemNN(i)->ToString() : Xe_WString();
}

LONG ArgInt(const Xe_VariantList* args, int i, LONG absent) {
    return i < ArgCount(args) ? args->GetItemNN(i)->ToInteger() : absent;
}

void SetBool(Xe_Variant& result, bool value) {
    result = (LONG)(value ? 1 : 0);
}

// Callers run this check before they set the result, so on this path the result variant is left as
// it came in.
LONG TooFew(Xe_Container& form, const WCHAR* usage) {
    ReportTo(form, kSource, __LINE__, {{XE_ERR_TR_ARGS, usage}});
    return XE_ERR_TR_ARGS;
}

// Only reports; whether the script also sees false is decided by each caller.
void Warn(Xe_Container& form, const WCHAR* text, const Xe_WString& id) {
    ReportTo(form, kSource, __LINE__, {{XE_WARN_VALUE, text, W(id)}});
}

// The group of that id under the form's batch group; null with its warning and a false
// result when there is none.
Xe_GroupTransactionObject* NamedGroup(Xe_Container& form, Xe_GroupTransactionObject* batch,
                                      const Xe_WString& groupId, Xe_Variant& result) {
    // A form without a batch group is treated like an unknown id: both end in the warning and a
    // false result.
    Xe_GroupTransactionObject* group = batch ? batch->FindGroup(groupId) : nullptr;
    if (!group) {
        Warn(form, u"Not found GroupTRObject :", groupId);
        SetBool(result, false);
    }
    return group;
}

// The save mode an input flag names: U 2 (changed and deleted rows), A 1 (all rows and
// the deleted ones), N 0 (all rows as normal rows); anything else -1, the URL group's
// default.
int SaveModeOf(const Xe_WString& flag) {
    // Leading blanks are skipped and just the first letter after them counts, in either case: " u"
    // and "Update" both give 2, and a flag of blanks alone gives -1.
    const WCHAR* p = W(flag);
    while (*p == u' ' || *p == u'\t' || *p == u'\r' || *p == u'\n') ++p;
    switch (*p) {
    case u'U': case u'u': return 2;
    case u'A': case u'a': return 1;
    case u'N': case u'n': return 0;
    default: return -1;
    }
}

// The data group of a "prefix::path" URL, else null.
Xe_AppGroup* DataGroupOf(Xe_CacheMng* cache, const Xe_WString& url) {
    const WCHAR* text = W(url);
    // The search starts at the second character, so the prefix is never empty: "svc::list" gives
    // "svc", while "::list" gives null. The test of text[0] keeps text + 1 inside the string when
    // the URL is empty.
    const WCHAR* mark = text[0] ? xe_strstrW(text + 1, u"::") : nullptr;
    if (!mark) return nullptr;
    return cache->GetDataGroupFromPrefix(Xe_WString(text, (int)(mark - text)));
}

} // namespace

LONG Xe_Container::Transaction(const Xe_VariantList* args, Xe_Variant& result) {
    if (IsDesignTime()) return 0;
    // Six arguments are required; the priority and option behind them fall back to an empty string
    // and -1.
    if (ArgCount(args) < 6) return TooFew(*this, kTransactionUsage);
    SetBool(result, true);
    const Xe_WString serviceId = ArgText(args, 0);
    const Xe_WString url = ArgText(args, 1);
    const Xe_WString in = ArgText(args, 2);
    const Xe_WString out = ArgText(args, 3);
    Xe_WString argument = ArgText(args, 4);
    const Xe_WString callback = ArgText(args, 5);
    const Xe_WString priority = ArgText(args, 6);
    const int option = (int)ArgInt(args, 7, -1);

    Xe_PlatformGlobal* global = GetPlatformGlobal();
    // The sort language is added only when a language was given and the argument does not already
    // contain the key, so a script can pass its own. With an LCID of 1042, "a=1" becomes "a=1
    // _kp_sys_sort_language_=1042".
    if (global && global->m_bLanguageGiven && !xe_strstrW(W(argument), kSortLanguage)) {
        if (!argument.IsEmpty()) argument += u" ";
        argument += kSortLanguage;
        argument += u"=";
        argument += Xe_WString::FromInteger((int)XeGetLCID());
    }

    if (!m_pRealTimeGroup) return 0;
    const LONG rc =
        m_pRealTimeGroup->AddTR(this, serviceId, url, in, out, argument, callback, priority, option);
    // Any nonzero code counts as failure, positive ones too. The error event fires first, then the
    // result turns false, and the code itself is returned.
    if (rc != 0) {
        Xe_Result failed;
        failed.AddMsg(XE_ERR_TRANSACTION, kSource, __LINE__, W(serviceId), (const WCHAR*)nullptr);
        FireOnError(Xe_WString(u"KvScript"), failed);
        SetBool(result, false);
    }
    return rc;
}

// Works in three steps: parse the input list, resolve every entry into a dataset and a flag, then
// make one call to the cache manager. An entry that fails ends the method before that call, so no
// request goes out with part of its inputs.
LONG Xe_Container::Transaction(const Xe_WString& serviceId, const Xe_WString& url,
                               const Xe_WString& inDatasets, const Xe_WString& outDatasets,
                               const Xe_WString& argument, const Xe_WString& callback, int option,
                               Xe_GroupTransactionObject* rootGroup, int callbackSequence,
                               Xe_GroupTransactionObject* owningGroup, int entrySlot) {
    if (IsDesignTime()) return 0;
    Xe_VariableList items(0);
    items.SetStr(W(inDatasets));
    Xe_PlatformGlobal* global = GetPlatformGlobal();
    Xe_CacheMng* cache = global ? global->GetCacheMng() : nullptr;

    Xe_AppGroup* dataGroup = cache ? DataGroupOf(cache, url) : nullptr;
    bool localDatabase = false;
    if (dataGroup) {
        const Xe_WString target = dataGroup->GetURL(this);
        // The target is the data group's resolved URL, not the url argument. The length test
        // ensures four characters before they are compared.
        localDatabase = target.GetLength() >= 4 && xe_strnicmp2W(W(target), u"ldb:", 4) == 0;
    }

    // In the input list's order, so that each flag stays beside its dataset.
    Xe_DatasetList sendList(0);
    Xe_IntList flags;
    for (int i = 0, n = items.Count(); i < n; ++i) {
        const Xe_WString& name = items.Id(i);
        const Xe_WString value = items.Var(i).ToString();
        const WCHAR* text = W(value);
        // Splits "dataset:flag" at the first colon after the first character. An item with Id "in"
        // and value "ds:U" sends dataset ds under the name in with mode 2; a plain "ds" is used
        // whole and gets -1.
        const WCHAR* colon = text[0] ? xe_strchrW(text + 1, u':') : nullptr;
        const Xe_WString id = colon ? Xe_WString(text, (int)(colon - text)) : value;
        const int mode = colon ? SaveModeOf(Xe_WString(colon + 1)) : -1;
        Xe_DatasetComp* component = GetDatasetComp(id);
        if (!component) {
            ReportTo(*this, kSource, __LINE__,
                     {{XE_ERR_NO_INPUT, W(id)}, {XE_ERR_TRANSACTION, W(serviceId)}});
            return XE_ERR_TRANSACTION;
        }
        Xe_Dataset* dataset = component->GetSafeDataset();
        // Mode 1 sends the dataset itself even to a local database. Since localDatabase is set
        // only when a data group was found, dataGroup can be used below without a null test.
        if (localDatabase && mode != 1) {
            // The local database is given a copy written in the flag's mode (the data
            // group's default for no flag) and read back.
            const int saveMode = mode >= 0 ? mode : dataGroup->m_nDefaultRowType;
            // The same code page is set on the copy and used for writing, so the bytes are read
            // back in the encoding they were saved in.
            const unsigned codePage = dataset->GetCurrentCodePage();
            Xe_Buffer buffer;
            Xe_Dataset copy;
            copy.m_strId = dataset->m_strId;
            copy.SetCurrentCodePage(codePage);
            // Load runs only when Save succeeded; a negative value from either ends the
            // transaction.
            if (dataset->Save(buffer, saveMode, codePage, 4000) < 0 || copy.Load(buffer, 0) < 0) {
                Xe_Result failed;
                failed.AddMsg(XE_ERR_TRANSACTION, kSource, __LINE__, W(serviceId),
                              (const WCHAR*)nullptr);
                OnSystemError(failed);
                return XE_ERR_TRANSACTION;
            }
            sendList.AddDataset(name, &copy);
        } else {
            sendList.AddDataset(name, dataset);
        }
        // The -1 of an entry without a flag is added too; leaving it out would shift later flags
        // onto the wrong dataset.
        flags.Add(mode);
    }

    if (!cache) {
        // No request will start without a cache manager, so a real-time group's entry is taken out
        // again here.
        if (owningGroup && owningGroup->IsRealTime()) owningGroup->DelTR(entrySlot);
        return 0;
    }
    const Xe_Result r =
        cache->GetDataset(this, serviceId, url, inDatasets, &sendList, &flags, outDatasets,
                          argument, callback, global->GetShareVarList(), option, rootGroup,
                          callbackSequence, owningGroup, entrySlot);
    // Negative codes are reported as failure; zero and positive codes go back to the caller
    // without a report.
    const int code = r.GetLastCode();
    if (code < 0) ReportTo(*this, kSource, __LINE__, {{XE_ERR_TRANSACTION, W(serviceId)}});
    return code;
}

LONG Xe_Container::AddTransaction(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 7) return TooFew(*this, kAddUsage);
    SetBool(result, true);
    const Xe_WString groupId = ArgText(args, 0);
    const Xe_WString serviceId = ArgText(args, 1);
    Xe_GroupTransactionObject* group = NamedGroup(*this, m_pBatchGroup, groupId, result);
    if (!group) return 0;
    // The indexes run one higher than in Transaction because the group id comes first.
    if (group->AddTR(this, serviceId, ArgText(args, 2), ArgText(args, 3), ArgText(args, 4),
                     ArgText(args, 5), ArgText(args, 6), ArgText(args, 7),
                     (int)ArgInt(args, 8, -1)) != 0) {
        Warn(*this, u"Fail to add transaction", serviceId);
        // Outside system log mode a failed add leaves the result true, and the warning is the only
        // sign of it.
        if (IsSystemLogMode()) SetBool(result, false);
    }
    return 0;
}

LONG Xe_Container::SetTransaction(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 7) return TooFew(*this, kAddUsage);
    SetBool(result, true);
    const Xe_WString groupId = ArgText(args, 0);
    const Xe_WString serviceId = ArgText(args, 1);
    Xe_GroupTransactionObject* group = NamedGroup(*this, m_pBatchGroup, groupId, result);
    if (!group) return 0;
    // Replaces an existing entry and never adds one: an unknown service id gives a warning and a
    // false result. The entry keeps its service id, which is both the search key and the new
    // value.
    const int index = group->FindTR(serviceId);
    if (index < 0) {
        Warn(*this, u"Not found Transaction SvcID :", serviceId);
        SetBool(result, false);
        return 0;
    }
    if (group->SetTR(index, this, serviceId, ArgText(args, 2), ArgText(args, 3), ArgText(args, 4),
                     ArgText(args, 5), ArgText(args, 6), ArgText(args, 7),
                     (int)ArgInt(args, 8, -1)) != 0) {
        Warn(*this, u"Fail to set transaction", serviceId);
        if (IsSystemLogMode()) SetBool(result, false);
    }
    return 0;
}

LONG Xe_Container::DelTransaction(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 2) return TooFew(*this, kDelUsage);
    SetBool(result, true);
    const Xe_WString groupId = ArgText(args, 0);
    const Xe_WString serviceId = ArgText(args, 1);
    Xe_GroupTransactionObject* group = NamedGroup(*this, m_pBatchGroup, groupId, result);
    if (!group) return 0;
    // Removes every entry with this service id, searching again after each deletion because
    // positions may have moved. Two matching entries take two rounds; with none the loop is
    // skipped and the result stays true, without a warning.
    for (int index = group->FindTR(serviceId); index >= 0; index = group->FindTR(serviceId)) {
        if (group->DelTR(index) != 0) {
            Warn(*this, u"Fail to delete transaction", serviceId);
            if (IsSystemLogMode()) SetBool(result, false);
            // Without this exit an entry that cannot be deleted would be found again and the loop
            // would not end.
            break;
        }
    }
    return 0;
}

LONG Xe_Container::ClearTransaction(const Xe_VariantList* args, Xe_Variant& result) {
    if (ArgCount(args) < 1) return TooFew(*this, kClearUsage);
    SetBool(result, true);
    const Xe_WString groupId = ArgText(args, 0);
    Xe_GroupTransactionObject* group = NamedGroup(*this, m_pBatchGroup, groupId, result);
    if (!group) return 0;
    // Only a negative value is failure here, unlike AddTR, SetTR and DelTR, where any nonzero
    // value is.
    if (group->ClearTR() < 0) {
        Warn(*this, u"Fail to clear transaction", groupId);
        if (IsSystemLogMode()) SetBool(result, false);
    }
    return 0;
}
