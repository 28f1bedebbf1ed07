// Every SQL builder of the adapter base on definition and input datasets made
// from the input, through the recording driver DbLinkFakeU. Values that the
// builders check (names, types, lengths, the table name) are drawn from an
// alphabet full of quotes, separators and comment marks; the SQL text a client
// gives as such (conditions, column lists, defaults) from a harmless one. So no
// statement that reaches the driver may hold, outside its quoted parts, a ";",
// "--" or "/*", or end inside a quote: a value failing its check never reaches a
// run. A refusal carries its code as the service's error code, and in
// system-log mode as a message.
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "DbFakeJournal.h"
#include "XeAdapterDB/Xe_AdapterDB.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeFrameLib/Xe_Provider.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Input {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    uint8_t Byte() { return at < n ? p[at++] : 0; }
};

const char16_t* const kKeywords[] = {
    u"YES",      u"NO",    u"yes",      u"PRIMARY KEY", u"FOREIGN KEY", u"CHECK", u"TBLNAME",
    u"VARCHAR2", u"CHAR",  u"NUMBER",   u"SQL_VARCHAR", u"INTEGER",     u"DATE",  u"LONG RAW",
    u"Integer",  u"SORT",  u"NOSORT",   u"REVERSE",     u"12",          u"-3",    u"1.5",
    u"",         u"TABLE", u"PROCEDURE"};

// A string of every character of the text, zero characters included.
Xe_WString W(const std::u16string& text) {
    return Xe_WString(text.data(), (int)text.size());
}

// Checked values: names, types and lengths, some good, most not.
std::u16string Checked(Input& in) {
    static const char16_t kAlphabet[] = {u'a', u'Z',  u'_',  u'9', u'$',   u'#',   u'.', u'"', u'[',
                                         u']', u'`',  u'\'', u';', u' ',   u'-',   u'/', u'*', u'(',
                                         u')', u'\n', u',',  0xE9, 0xD800, 0xC8FC, 0,    0};
    const int kind = in.Byte() % 4;
    if (kind == 0) return kKeywords[in.Byte() % (sizeof kKeywords / sizeof *kKeywords)];
    std::u16string s;
    for (int len = in.Byte() % 12; len > 0; --len)
        s += kAlphabet[in.Byte() % (sizeof kAlphabet / sizeof *kAlphabet - 1)];
    return s;
}

// SQL text of the client: no quote, separator or comment mark.
std::u16string Free(Input& in) {
    static const char16_t kAlphabet[] = u"ab1 =<>(),.:_x";
    if (in.Byte() % 3 == 0) return kKeywords[in.Byte() % (sizeof kKeywords / sizeof *kKeywords)];
    std::u16string s;
    for (int len = in.Byte() % 10; len > 0; --len)
        s += kAlphabet[in.Byte() % (sizeof kAlphabet / sizeof *kAlphabet - 1)];
    return s;
}

// The columns of every definition, checked or free.
const struct {
    const char16_t* id;
    bool checked;
} kColumns[] = {
    {u"Name", true},     {u"TableName", true},   {u"Tablespace", true}, {u"Type", true},
    {u"Length", true},   {u"Column", false},     {u"Info", false},      {u"Default", false},
    {u"Primary", false}, {u"Notnull", false},    {u"Unique", false},    {u"Logging", false},
    {u"Sort", false},    {u"Compress", false},   {u"Increment", false}, {u"Cache", false},
    {u"Cycle", false},   {u"From", false},       {u"Where", false},     {u"Group", false},
    {u"Having", false},  {u"Expression", false}, {u"And", false},       {u"Replace", false}};

// No zero character, and outside quotes and brackets no statement separator and
// no comment.
bool Harmless(const std::u16string& s) {
    if (s.find(u'\0') != std::u16string::npos) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        char16_t close = 0;
        if (c == u'\'')
            close = u'\'';
        else if (c == u'"')
            close = u'"';
        else if (c == u'[')
            close = u']';
        else if (c == u'`')
            close = u'`';
        if (close) {
            const size_t end = s.find(close, i + 1);
            if (end == std::u16string::npos) return false;
            i = end;
            continue;
        }
        if (c == u';') return false;
        if (i + 1 < s.size() &&
            ((c == u'-' && s[i + 1] == u'-') || (c == u'/' && s[i + 1] == u'*')))
            return false;
    }
    return true;
}

struct EnvHolder {
    Xe_EnvProvider env;
};

class Provider : private EnvHolder, public Xe_Provider {
public:
    Provider() : Xe_Provider(&env, nullptr) {}
    int IsSystemLogMode() override { return logMode; }
    void OnSystemError(const Xe_Result& r) override {
        for (int i = 0; i < r.Count(); ++i) reported.push_back(r[i].GetCode());
    }
    int logMode = 0;
    std::vector<int> reported;
};

struct Driver {
    Provider provider;
    Xe_AdapterDB* db = nullptr;
};

Driver* Load(bool oracle) {
    auto* d = new Driver;
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string bin(buf, n > 0 ? (size_t)n : 0);
    bin = bin.substr(0, bin.rfind('/'));
    if (oracle) d->provider.SetEnvStr(u"ConnectionString", u"Oracle");
    Xe_SvcWrapper* wrapper = nullptr;
    if (d->provider.CreateFrameService(Xe_WString(bin.c_str(), -1, 65001), u"DbLinkFake",
                                       u"DbLinkFake", u"AdaptDB", XE_ADAPTERDB_VERSION, u"db",
                                       wrapper, 1) != 0)
        std::abort();
    d->db = dynamic_cast<Xe_AdapterDB*>(wrapper->GetService());
    Check(d->db != nullptr);
    d->db->InitConnection();
    d->db->Connect(u"", u"");
    return d;
}

bool IsRefusal(int rc) {
    return rc == XE_DBERR_NO_VALUE || rc == XE_DBERR_COLUMN_LIST || rc == XE_DBERR_NO_COLUMN ||
           rc == XE_DBERR_NO_DATASET || rc == XE_DBERR_PRIMARY_KEY || rc == XE_DBERR_INSERT ||
           rc == XE_DBERR_UPDATE || rc == XE_DBERR_DELETE;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    static Driver* plain = Load(false);
    static Driver* oracle = Load(true);
    Input in{data, size};
    const uint8_t flags = in.Byte();
    Driver& d = (flags & 1) ? *oracle : *plain;
    Xe_AdapterDB* db = d.db;
    d.provider.logMode = (flags >> 1) & 1;
    d.provider.FreeDynamicData();
    XeFakeReset();

    // Runs that fail or touch no row, now and then.
    for (int k = in.Byte() % 4; k > 0; --k) {
        XeFakeAnswer a;
        const uint8_t b = in.Byte();
        a.code = (b & 1) ? -5 : 0;
        a.affected = (b >> 1) & 1;
        XeFakeAnswerNext(a);
    }

    // The definition: rows of every kind, with the TBLNAME row of AlterTable.
    Xe_Dataset ds(0, 0);
    const int columns = 1 + in.Byte() % (int)(sizeof kColumns / sizeof *kColumns);
    for (int c = 0; c < columns; ++c) ds.AddColumn(kColumns[c].id, XE_COL_STRING, 64, 0);
    if (in.Byte() & 1) ds.AddColumn(u"TYPE", XE_COL_STRING, 16, 0);
    if (in.Byte() & 1) ds.AddColumn(u"NAME", XE_COL_STRING, 16, 0);
    ds.SetUpdate(0);
    const int rows = in.Byte() % 5;
    auto fill = [&](int r) {
        for (int c = 0; c < ds.GetNormalCount(); ++c) {
            const bool checked = c < columns ? kColumns[c].checked : true;
            const std::u16string v = checked ? Checked(in) : Free(in);
            if (!v.empty()) ds.SetColumn(r, c, W(v));
        }
    };
    for (int r = 0; r < rows; ++r) fill(ds.AppendRow(0));
    ds.SetUpdate(1);
    for (int r = 0; r < rows; ++r) {
        const uint8_t b = in.Byte();
        if (b % 4 != 1 || ds.GetNormalCount() == 0) continue;
        const int c = (int)(b / 4) % ds.GetNormalCount();
        const bool checked = c < columns ? kColumns[c].checked : true;
        ds.SetColumn(r, c, W(checked ? Checked(in) : Free(in)));
    }
    if (rows > 0 && (in.Byte() & 1)) ds.DeleteRow(0);
    for (int k = in.Byte() % 3; k > 0; --k) fill(ds.AppendRow(1));
    if (in.Byte() & 1) ds.AddConstColumn(u"K", Xe_Variant((LONG)1));
    d.provider.AddDataset(u"input", &ds);

    const Xe_WString table = W(Checked(in));
    const Xe_WString name = W(Checked(in));
    const Xe_WString type = W(Checked(in));
    Xe_WStrList keys;
    for (int k = in.Byte() % 3; k > 0; --k) keys.Add(W(Checked(in)));

    const int which = in.Byte() % 12;
    const size_t runsBefore = XeFakeCallsOf("Run").size();
    d.provider.reported.clear();
    int rc = 0;
    switch (which) {
    case 0:
        rc = db->SearchRec(&d.provider, table, u"out");
        break;
    case 1:
        rc = db->ModifyRec(&d.provider, table);
        break;
    case 2:
        rc = db->InsertRec(&d.provider, table);
        break;
    case 3:
        rc = db->UpdateRec(&d.provider, table, keys);
        break;
    case 4:
        rc = db->DeleteRec(&d.provider, table, keys);
        break;
    case 5:
        rc = db->CreateIndex(&d.provider);
        break;
    case 6:
        rc = db->CreateSequence(&d.provider);
        break;
    case 7:
        rc = db->CreateView(&d.provider);
        break;
    case 8:
        rc = db->CreateTable(&d.provider, table);
        break;
    case 9:
        rc = db->Drop(&d.provider, name, type, table);
        break;
    case 10:
        rc = db->AlterTable(&d.provider);
        break;
    default:
        rc = db->GetPriKeyColList(&d.provider, table, keys);
        break;
    }

    for (const XeFakeCall& c : XeFakeCallsOf("Run")) Check(Harmless(c.text));
    if (IsRefusal(rc)) {
        Check(db->GetErrorCode() == rc);
        if (d.provider.logMode) {
            bool found = false;
            for (int code : d.provider.reported) found = found || code == rc;
            Check(found);
        } else {
            Check(d.provider.reported.empty());
        }
        // A check refuses before anything of its own ran.
        if (rc == XE_DBERR_NO_VALUE && which != 1 && which != 10 && which != 11)
            Check(XeFakeCallsOf("Run").size() == runsBefore);
    }
    d.provider.FreeDynamicData();
    XeFakeReset();
    return 0;
}
