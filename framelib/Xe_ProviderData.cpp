// The members of the providers that hold and move variables, environment values
// and datasets. The stores are made on first use, so a provider that never holds
// data costs nothing; the getters make them too, and never answer null.
#include <climits>
#include <cstring>

#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeFrameLib/Xe_Provider.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_Variant.h"

namespace {

// The binary variable block's format version.
constexpr int kVarBlockVersion = 3100;

// The pointer is taken by reference, so the new list is stored in the member and the next call
// finds it. DropEnvs and DropData delete what is made here.
Xe_VariableList& Own(Xe_VariableList*& list) {
    if (!list) list = new Xe_VariableList(1);
    return *list;
}

Xe_DatasetList& Own(Xe_DatasetList*& list) {
    if (!list) list = new Xe_DatasetList;
    return *list;
}

// Null and empty ids are refused before Own is reached, so a bad id does not bring a store into
// being.
int IsId(const WCHAR* id) {
    return id && *id;
}

// Replaces the value of an existing id, else adds it; a null value stores an
// empty one.
int SetValue(Xe_VariableList*& list, const WCHAR* id, const Xe_Variant* value) {
    if (!IsId(id)) return -1;
    Xe_VariableList& vars = Own(list);
    const int at = vars.FindId(id);
    // Passing null for a known id keeps the entry and empties its value; the id is not removed.
    if (at >= 0) return vars.SetVariant(at, value ? *value : Xe_Variant());
    return vars.AddVariable(id, value);
}

// The text counterpart of SetValue: a null text is stored as an empty one, and an empty or null id
// gives -1.
int SetText(Xe_VariableList*& list, const WCHAR* id, const WCHAR* text) {
    if (!IsId(id)) return -1;
    if (!text) text = u"";
    Xe_VariableList& vars = Own(list);
    const int at = vars.FindId(id);
    if (at >= 0) return vars.SetStr(at, text, -1);
    return vars.AddStr(Xe_WString(id), text, -1);
}

// Does not make the list. The result points into the list's own entry, so it must not be kept
// across a change that removes that entry.
Xe_Variant* FindValue(Xe_VariableList* list, const WCHAR* id) {
    if (!list || !IsId(id)) return nullptr;
    Xe_Variable* v = list->GetSafeItem(id);
    return v ? &v->m_varValue : nullptr;
}

} // namespace

// ---------------------------------------------------------------- Xe_EnvProvider

void Xe_EnvProvider::DropEnvs() {
    delete m_pEnvs;
    // Back to null, so a later Own makes a new list instead of using the deleted one.
    m_pEnvs = nullptr;
}

// Empties the list but keeps the object, so a list pointer from GetEnvList stays good while
// pointers to single values do not.
int Xe_EnvProvider::FreeAll() {
    if (m_pEnvs) m_pEnvs->Clear();
    return 0;
}

// Replaces the environment and does not merge: what was there is cleared before envs is appended.
int Xe_EnvProvider::LoadEnvs(const Xe_VariableList* envs) {
    Xe_VariableList& own = Own(m_pEnvs);
    if (envs == &own) return own.Count(); // emptying first would lose them
    own.Clear();
    return own.Append(envs);
}

// Both list getters make the list if need be, so callers get an empty list and not null.
const Xe_VariableList* Xe_EnvProvider::GetEnvList() {
    return &Own(m_pEnvs);
}
Xe_VariableList* Xe_EnvProvider::GetSafeEnvList() {
    return &Own(m_pEnvs);
}

// An unknown id gives the shared null variant, so the result can be read without a test.
// GetSafeEnv gives null instead, because a caller writing to the shared variant would change it
// for everyone.
const Xe_Variant* Xe_EnvProvider::GetEnv(const WCHAR* id) {
    const Xe_Variant* v = FindValue(m_pEnvs, id);
    return v ? v : &Xe_Variant::_XeNullVariant;
}
Xe_Variant* Xe_EnvProvider::GetSafeEnv(const WCHAR* id) {
    return FindValue(m_pEnvs, id);
}

// The SetEnv overloads meet in SetValue and the SetEnvStr ones in SetText. A reference cannot be
// null, so storing an empty value by null is left to the pointer forms.
int Xe_EnvProvider::SetEnv(const Xe_WString& id, const Xe_Variant& value) {
    return SetValue(m_pEnvs, id, &value);
}
int Xe_EnvProvider::SetEnv(const Xe_WString& id, const Xe_Variant* value) {
    return SetValue(m_pEnvs, id, value);
}
int Xe_EnvProvider::SetEnv(const WCHAR* id, const Xe_Variant& value) {
    return SetValue(m_pEnvs, id, &value);
}
int Xe_EnvProvider::SetEnv(const WCHAR* id, const Xe_Variant* value) {
    return SetValue(m_pEnvs, id, value);
}
int Xe_EnvProvider::SetEnvStr(const Xe_WString& id, const Xe_WString& text) {
    return SetText(m_pEnvs, id, text);
}
int Xe_EnvProvider::SetEnvStr(const Xe_WString& id, const WCHAR* text) {
    return SetText(m_pEnvs, id, text);
}
int Xe_EnvProvider::SetEnvStr(const WCHAR* id, const Xe_WString& text) {
    return SetText(m_pEnvs, id, text);
}
int Xe_EnvProvider::SetEnvStr(const WCHAR* id, const WCHAR* text) {
    return SetText(m_pEnvs, id, text);
}

// ---------------------------------------------------------------- Xe_Provider

void Xe_Provider::DropData() {
    // Deletes the stores themselves, for the destructor; FreeDynamicData merely empties them.
    delete m_pVars;
    m_pVars = nullptr;
    delete m_pDatasets;
    m_pDatasets = nullptr;
}

// Stores not yet made are skipped and not created. Existing list objects stay, so list pointers
// handed out earlier remain usable.
int Xe_Provider::FreeDynamicData() {
    if (m_pVars) m_pVars->Clear();
    if (m_pDatasets) m_pDatasets->Clear();
    return 0;
}

// Reads in the locale's code page, the one SaveVarList writes in. A block saved under another
// locale would have its text decoded differently.
int Xe_Provider::LoadVarList(const Xe_Buffer& buffer, int offset) {
    return Own(m_pVars).Load(buffer, offset, XeGetLocaleCP());
}

// Writes the variables at offset and returns the position just after them, ready as the offset of
// the next block: offset 10 and a block of 24 bytes set length to 24 and return 34. Failure
// returns -1 with length 0.
int Xe_Provider::SaveVarList(Xe_Buffer& buffer, int& length, int offset) {
    length = 0;
    // A negative offset, or one the block would carry past the largest length,
    // would write outside the buffer.
    if (offset < 0) return -1;
    // Saved into a block of its own first, because its size must be known before the target is
    // grown.
    Xe_Buffer block;
    const int written = Own(m_pVars).Save(block, XeGetLocaleCP(), kVarBlockVersion);
    // Compared by subtraction, since offset + written could overflow. At offset 2147483640 there
    // is room for 7 more, so a block of 8 is refused.
    if (written > INT_MAX - offset) return -1;
    length = written;
    if (length > 0) {
        const LONG need = (LONG)offset + length;
        // Asks for the larger of the two lengths, so a block written into the middle does not cut
        // off what follows. With 100 bytes held and 34 needed it asks for 100. If offset lies past
        // the old end, the gap is not filled here.
        BYTE* target = buffer.GetSafeBuffer(buffer.GetLength() > need ? buffer.GetLength() : need);
        if (!target) {
            length = 0;
            return -1;
        }
        std::memcpy(target + offset, block.GetPtr(0), (size_t)length);
    }
    return offset + length;
}

// These two make the store on demand; the lookups by id below do not.
const Xe_VariableList* Xe_Provider::GetVarList() {
    return &Own(m_pVars);
}
Xe_VariableList* Xe_Provider::GetSafeVarList() {
    return &Own(m_pVars);
}

// Looks in this provider alone. GetVar uses it for each step of its climb, and a null answer is
// what sends it on to the parent.
const Xe_Variant* Xe_Provider::FindOwnVar(const WCHAR* id) {
    return FindValue(m_pVars, id);
}
// Does not climb, so a caller cannot change a parent's variable through this pointer.
Xe_Variant* Xe_Provider::GetSafeVar(const WCHAR* id) {
    return FindValue(m_pVars, id);
}

// The setters write to this provider even when a parent holds the id. The parent's value stays,
// and GetVar on this provider finds the new one first.
int Xe_Provider::SetVar(const Xe_WString& id, const Xe_Variant& value) {
    return SetValue(m_pVars, id, &value);
}
int Xe_Provider::SetVar(const Xe_WString& id, const Xe_Variant* value) {
    return SetValue(m_pVars, id, value);
}
int Xe_Provider::SetVar(const WCHAR* id, const Xe_Variant& value) {
    return SetValue(m_pVars, id, &value);
}
int Xe_Provider::SetVar(const WCHAR* id, const Xe_Variant* value) {
    return SetValue(m_pVars, id, value);
}
int Xe_Provider::SetVarStr(const Xe_WString& id, const Xe_WString& text) {
    return SetText(m_pVars, id, text);
}
int Xe_Provider::SetVarStr(const Xe_WString& id, const WCHAR* text) {
    return SetText(m_pVars, id, text);
}
int Xe_Provider::SetVarStr(const WCHAR* id, const Xe_WString& text) {
    return SetText(m_pVars, id, text);
}
int Xe_Provider::SetVarStr(const WCHAR* id, const WCHAR* text) {
    return SetText(m_pVars, id, text);
}

// The dataset stream reader is not part of the class library yet.
int Xe_Provider::LoadDataset(const Xe_Buffer& buffer, int offset) {
    // A loaded dataset goes into one slot with the fixed id "tempdata", made when first needed and
    // used again by later loads.
    Xe_DatasetList& list = Own(m_pDatasets);
    int at = list.FindId(u"tempdata");
    if (at < 0) {
        const Xe_Dataset fresh(u"tempdata");
        at = list.AddDataset(u"tempdata", &fresh);
        if (at < 0) return at;
    }
    Xe_Dataset* d = list.GetSafeItem(at, 0);
    if (!d) return -1;
    // Emptied first, so nothing from the previous load remains beside the new content.
    d->ClearAll();
    // The reader's result is kept and returned after the rename, whatever it is.
    const int next = d->Load(buffer, offset);
    // The block's own id would rename it: the next load would then add a second
    // dataset instead of replacing this one.
    d->SetId(u"tempdata");
    return next;
}

namespace {

// The dataset's first-layout block (mode 1, its own code page, version 3100) copied
// into buffer at offset. A dataset that cannot be written sets length -1 and gives
// -1, which no caller can take for a position.
int CopyDataset(const Xe_Dataset& d, Xe_Buffer& buffer, int& length, int offset) {
    // Refused before anything is written, since target + offset would point in front of the
    // buffer.
    if (offset < 0) {
        length = -1;
        return -1;
    }
    Xe_Buffer block;
    const int written = d.Save(block, 1, d.GetCurrentCodePage(), kVarBlockVersion);
    // A negative result from Save is a failure and must not be used as a size. The second test
    // keeps offset + length within an int.
    if (written < 0 || written > INT_MAX - offset) {
        length = -1;
        return -1;
    }
    length = written;
    if (length > 0) {
        // Grows by the same rule as SaveVarList: the buffer keeps its length if it already reaches
        // past the block.
        const LONG need = (LONG)offset + length;
        BYTE* target = buffer.GetSafeBuffer(buffer.GetLength() > need ? buffer.GetLength() : need);
        if (!target) {
            length = -1;
            return -1;
        }
        std::memcpy(target + offset, block.GetPtr(0), (size_t)length);
    }
    return offset + length;
}

} // namespace

// Searches this provider alone, unlike GetDataset by id. An unknown id is no error: offset comes
// back unchanged and length is not touched, so set length before calling. A failed write gives -1
// in both.
int Xe_Provider::SaveDataset(const WCHAR* id, Xe_Buffer& buffer, int& length, int offset) {
    const Xe_Dataset* d = FindOwnDataset(id);
    if (!d) return offset;
    return CopyDataset(*d, buffer, length, offset);
}
// An index without a dataset is treated like an unknown id: the same offset back, and length as it
// was.
int Xe_Provider::SaveDataset(int index, Xe_Buffer& buffer, int& length, int offset) {
    const Xe_Dataset* d = GetDataset(index);
    if (!d) return offset;
    return CopyDataset(*d, buffer, length, offset);
}

// Makes the dataset list if there is none, so the result is not null. The single lookups below
// leave a missing list missing and give null.
const Xe_DatasetList* Xe_Provider::GetDatasetList() {
    return &Own(m_pDatasets);
}
Xe_DatasetList* Xe_Provider::GetSafeDatasetList() {
    return &Own(m_pDatasets);
}
const Xe_Dataset* Xe_Provider::GetDataset(int index) {
    return m_pDatasets ? m_pDatasets->GetItem(index) : nullptr;
}
// The step GetDataset repeats along the parents. The null id is caught here, before the list is
// asked.
const Xe_Dataset* Xe_Provider::FindOwnDataset(const WCHAR* id) {
    if (!m_pDatasets || !id) return nullptr;
    return m_pDatasets->GetItem(id);
}
Xe_Dataset* Xe_Provider::GetSafeDataset(int index) {
    return m_pDatasets ? m_pDatasets->GetSafeItem(index, 0) : nullptr;
}
// Stays with this provider, so a parent's dataset cannot be changed through it.
Xe_Dataset* Xe_Provider::GetSafeDataset(const WCHAR* id) {
    if (!m_pDatasets || !id) return nullptr;
    return m_pDatasets->GetSafeItem(id, 0);
}

int Xe_Provider::AddDataset(const Xe_WString& id, const Xe_Dataset* dataset) {
    // The cast picks the other overload; without it the call would come back to this one without
    // end.
    return AddDataset((const WCHAR*)id, dataset);
}
// A null dataset is refused before the store is made. Otherwise the list's own result is passed
// on.
int Xe_Provider::AddDataset(const WCHAR* id, const Xe_Dataset* dataset) {
    if (!dataset) return -1;
    return Own(m_pDatasets).AddDataset(id, dataset);
}
// With no list there is nothing to delete, which is reported as -1.
int Xe_Provider::DeleteDataset(const WCHAR* id) {
    return m_pDatasets ? (int)m_pDatasets->DeleteDataset(id) : -1;
}
