// Schema statements: built with the SQL builders.
#include "Xe_AdapterDB.h"

int Xe_AdapterDB::CreateIndex(Xe_Provider*) {
    return XE_DBERR_DB;
}
int Xe_AdapterDB::CreateSequence(Xe_Provider*) {
    return XE_DBERR_DB;
}
int Xe_AdapterDB::CreateView(Xe_Provider*) {
    return XE_DBERR_DB;
}
int Xe_AdapterDB::CreateTable(Xe_Provider*, const Xe_WString&) {
    return XE_DBERR_DB;
}
int Xe_AdapterDB::Drop(Xe_Provider*, const Xe_WString&, const Xe_WString&, const Xe_WString&) {
    return XE_DBERR_DB;
}
int Xe_AdapterDB::AlterTable(Xe_Provider*) {
    return XE_DBERR_DB;
}
int Xe_AdapterDB::AddColumnNConstraint(Xe_Provider*, const Xe_WString&, const Xe_Dataset*, int) {
    return XE_DBERR_DB;
}
int Xe_AdapterDB::ModifyColumnNConstraint(Xe_Provider*, const Xe_WString&, const Xe_Dataset*,
                                          int) {
    return XE_DBERR_DB;
}
int Xe_AdapterDB::DropColumnNConstraint(Xe_Provider*, const Xe_WString&, const Xe_Dataset*, int) {
    return XE_DBERR_DB;
}
