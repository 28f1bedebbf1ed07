// Record search and write-back: built with the SQL builders.
#include "Xe_AdapterDB.h"

int Xe_AdapterDB::SearchRec(Xe_Provider*, const Xe_WString&, const Xe_WString&) {
    return XE_DBERR_DB;
}
int Xe_AdapterDB::ModifyRec(Xe_Provider*, const Xe_WString&) {
    return XE_DBERR_DB;
}
int Xe_AdapterDB::GetPriKeyColList(Xe_Provider*, const Xe_WString&, Xe_WStrList&) {
    return XE_DBERR_DB;
}
int Xe_AdapterDB::InsertRec(Xe_Provider*, const Xe_WString&) {
    return XE_DBERR_DB;
}
int Xe_AdapterDB::UpdateRec(Xe_Provider*, const Xe_WString&, const Xe_WStrList&) {
    return XE_DBERR_DB;
}
int Xe_AdapterDB::DeleteRec(Xe_Provider*, const Xe_WString&, const Xe_WStrList&) {
    return XE_DBERR_DB;
}
