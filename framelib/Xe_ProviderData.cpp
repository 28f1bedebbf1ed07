// The members of the providers that hold and move variables, environment values
// and datasets: the class library's Xe_VariableList, Xe_DatasetList and Xe_Dataset
// with their binary forms. Those classes are not part of the class library yet,
// so nothing can be stored: setters and loads answer -1, lookups find nothing,
// and the lists stay absent. This file is the one place that changes when they
// arrive.
#include "Xe_Provider.h"
#include "Xe_Variant.h"

// ---------------------------------------------------------------- Xe_EnvProvider

void Xe_EnvProvider::DropEnvs() {
    m_pEnvs = nullptr;
}

int Xe_EnvProvider::FreeAll() {
    return 0;
}

int Xe_EnvProvider::LoadEnvs(const Xe_VariableList* envs) {
    return envs ? -1 : 0;
}

const Xe_VariableList* Xe_EnvProvider::GetEnvList() {
    return m_pEnvs;
}
Xe_VariableList* Xe_EnvProvider::GetSafeEnvList() {
    return m_pEnvs;
}

const Xe_Variant* Xe_EnvProvider::GetEnv(const WCHAR*) {
    return &Xe_Variant::_XeNullVariant;
}
Xe_Variant* Xe_EnvProvider::GetSafeEnv(const WCHAR*) {
    return nullptr;
}

int Xe_EnvProvider::SetEnv(const Xe_WString&, const Xe_Variant&) {
    return -1;
}
int Xe_EnvProvider::SetEnv(const Xe_WString&, const Xe_Variant*) {
    return -1;
}
int Xe_EnvProvider::SetEnv(const WCHAR*, const Xe_Variant&) {
    return -1;
}
int Xe_EnvProvider::SetEnv(const WCHAR*, const Xe_Variant*) {
    return -1;
}
int Xe_EnvProvider::SetEnvStr(const Xe_WString&, const Xe_WString&) {
    return -1;
}
int Xe_EnvProvider::SetEnvStr(const Xe_WString&, const WCHAR*) {
    return -1;
}
int Xe_EnvProvider::SetEnvStr(const WCHAR*, const Xe_WString&) {
    return -1;
}
int Xe_EnvProvider::SetEnvStr(const WCHAR*, const WCHAR*) {
    return -1;
}

// ---------------------------------------------------------------- Xe_Provider

void Xe_Provider::DropData() {
    m_pVars = nullptr;
    m_pDatasets = nullptr;
}

int Xe_Provider::FreeDynamicData() {
    return 0;
}

int Xe_Provider::LoadVarList(const Xe_Buffer&, int) {
    return -1;
}

int Xe_Provider::SaveVarList(Xe_Buffer&, int& length, int) {
    length = 0;
    return -1;
}

const Xe_VariableList* Xe_Provider::GetVarList() {
    return m_pVars;
}
Xe_VariableList* Xe_Provider::GetSafeVarList() {
    return m_pVars;
}

const Xe_Variant* Xe_Provider::FindOwnVar(const WCHAR*) {
    return nullptr;
}
Xe_Variant* Xe_Provider::GetSafeVar(const WCHAR*) {
    return nullptr;
}

int Xe_Provider::SetVar(const Xe_WString&, const Xe_Variant&) {
    return -1;
}
int Xe_Provider::SetVar(const Xe_WString&, const Xe_Variant*) {
    return -1;
}
int Xe_Provider::SetVar(const WCHAR*, const Xe_Variant&) {
    return -1;
}
int Xe_Provider::SetVar(const WCHAR*, const Xe_Variant*) {
    return -1;
}
int Xe_Provider::SetVarStr(const Xe_WString&, const Xe_WString&) {
    return -1;
}
int Xe_Provider::SetVarStr(const Xe_WString&, const WCHAR*) {
    return -1;
}
int Xe_Provider::SetVarStr(const WCHAR*, const Xe_WString&) {
    return -1;
}
int Xe_Provider::SetVarStr(const WCHAR*, const WCHAR*) {
    return -1;
}

int Xe_Provider::LoadDataset(const Xe_Buffer&, int) {
    return -1;
}

// Without datasets there is none of that id or index: the offset comes back.
int Xe_Provider::SaveDataset(const WCHAR*, Xe_Buffer&, int&, int offset) {
    return offset;
}
int Xe_Provider::SaveDataset(int, Xe_Buffer&, int&, int offset) {
    return offset;
}

const Xe_DatasetList* Xe_Provider::GetDatasetList() {
    return m_pDatasets;
}
Xe_DatasetList* Xe_Provider::GetSafeDatasetList() {
    return m_pDatasets;
}
const Xe_Dataset* Xe_Provider::GetDataset(int) {
    return nullptr;
}
const Xe_Dataset* Xe_Provider::FindOwnDataset(const WCHAR*) {
    return nullptr;
}
Xe_Dataset* Xe_Provider::GetSafeDataset(int) {
    return nullptr;
}
Xe_Dataset* Xe_Provider::GetSafeDataset(const WCHAR*) {
    return nullptr;
}

int Xe_Provider::AddDataset(const Xe_WString&, const Xe_Dataset*) {
    return -1;
}
int Xe_Provider::AddDataset(const WCHAR*, const Xe_Dataset*) {
    return -1;
}
int Xe_Provider::DeleteDataset(const WCHAR*) {
    return -1;
}
