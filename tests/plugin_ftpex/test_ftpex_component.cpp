/*
 * Drives the FTP component Xe_FtpEx as a script engine would, by method name with a list of
 * Xe_Variant arguments. Call checks that CallMethod itself returns 0, and Int and Text then read
 * the method's own result, so a failed FTP action shows as a negative number or an empty text and
 * not as an engine error. The fixture gives each test its own server, component and local file,
 * and Connect has to come before the remote methods. The last tests run the component from a
 * form's script, load it from its module and check which listing warnings reach the form.
 */
#include <gtest/gtest.h>

#include "ftp_test_text.h"

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "XePlatformLib/Xe_DatasetComp.h"
#include "XePlatformLib/Xe_Form.h"
#include "plugins/XeFtpEx/Xe_FtpEx.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XePlatformLib/Xe_PlatformGlobalMng.h"
#include "XePlatformLib/Xe_Registry.h"
#include "document_form.h"
#include "xe_bin_dir.h"
#include "xe_ftp_server.h"

namespace {

std::string Cell(const Xe_Dataset* ds, int row, const WCHAR* column) {
    const Xe_Variant* v = ds->GetColumn(row, column);
    return v ? A(v->ToString()) : "<none>";
}

// A form holding one dataset component and recording what is reported to it.
class FtpForm : public Xe_Form {
public:
    Xe_DatasetComp* GetDatasetComp(const Xe_WString& id) override {
        // Only dsList is known here. Other ids give null, which is how the GetList test gets its
        // failure for an unknown dataset.
        return xe_strcmp2W(id, u"dsList") == 0 ? &list : nullptr;
    }
    Xe_DatasetComp* GetDatasetComp(const WCHAR* id) override {
        return GetDatasetComp(Xe_WString(id));
    }
    int IsSystemLogMode() override { return 1; }
    void OnSystemError(const Xe_Result& result) override {
        // One result can carry several messages; their codes are added in order.
        for (int i = 0; i < result.Count(); ++i) codes.push_back(result.GetMessageW(i)->GetCode());
    }
    Xe_DatasetComp list;
    std::vector<int> codes;
};

} // namespace

class FtpComponent : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.Ok()) GTEST_SKIP() << "python3-pyftpdlib is not installed";
        // A sibling of the server's root, not a file inside it, so it stays out of the remote
        // listings.
        local = server.Root() + "-local";
    }
    // TearDown runs after a skipped SetUp too; local is still empty then and the remove simply
    // fails.
    void TearDown() override { std::remove(local.c_str()); }

    // The method's result (its answer to the engine must be 0).
    Xe_Variant Call(const char16_t* method, std::initializer_list<Xe_Variant> args = {}) {
        // Arguments keep their order in the list, because the methods tell them apart by position.
        Xe_VariantList list;
        for (const auto& a : args) list.Add(a);
        Xe_Variant result;
        EXPECT_EQ(0, ftp.CallMethod(method, &list, result)) << A(Xe_WString(method));
        return result;
    }
    LONG Int(const char16_t* method, std::initializer_list<Xe_Variant> args = {}) {
        return Call(method, args).ToInteger();
    }
    std::string Text(const char16_t* method, std::initializer_list<Xe_Variant> args = {}) {
        return A(Call(method, args).ToString());
    }
    // Passes the port as a text in fourth place; the result is that of Open, 0 for success.
    LONG Connect() {
        return Int(u"Open", {Xe_Variant(u"127.0.0.1"), Xe_Variant(u"user"), Xe_Variant(u"secret"),
                             Xe_Variant(Xe_WString::FromInteger(server.Port()))});
    }
    Xe_Variant L() { return Xe_Variant(W(local)); }

    XeTestFtpServer server;
    // Declared after the server and so destroyed before it, while the server is still there to
    // talk to.
    Xe_FtpEx ftp;
    std::string local;
};

TEST_F(FtpComponent, OpenTakesThePortOnlyFromAFourthArgument) {
    EXPECT_EQ(0, Connect());
    EXPECT_EQ(1, Int(u"IsConnected"));
    EXPECT_EQ("/", Text(u"GetCurrentDir"));
    // The type begins with UNIX while connected and must be empty again after Close.
    EXPECT_EQ(0u, A(ftp.GetServerType()).find("UNIX"));
    EXPECT_EQ(0, Int(u"Close"));
    EXPECT_EQ(0, Int(u"IsConnected"));
    EXPECT_TRUE(ftp.GetServerType().IsEmpty());
    // Three arguments: port 21, where nothing listens here.
    EXPECT_EQ(-1, Int(u"Open", {Xe_Variant(u"127.0.0.1"), Xe_Variant(u"user"),
                                Xe_Variant(u"secret")}));
    // An empty host, no arguments at all and a method without a connection each give -1 as the
    // method's result, while CallMethod still returns 0.
    EXPECT_EQ(-1, Int(u"Open", {Xe_Variant(u"")}));
    EXPECT_EQ(-1, Int(u"Open"));
    EXPECT_EQ(-1, Int(u"MakeDir", {Xe_Variant(u"x")}));
}

TEST_F(FtpComponent, SetModeChoosesTheTransferType) {
    ASSERT_EQ(0, Connect());
    server.WriteFile("lines.txt", "a\nb\n");
    // ASCII transfer brings each line feed as CR LF, so the bytes show which type is in force.
    // asc, ASCII, bin and binary switch it. The single letters B and A return 0 but leave it as it
    // was: B after asc still brings CR LF. Unknown words return -1 and change nothing, so the
    // order of the steps matters.
    struct Step {
        const char16_t* mode;
        LONG rc;
        const char* got; // the file as GetFile brings it after the step
    } steps[] = {
        {u"asc", 0, "a\r\nb\r\n"}, {u"B", 0, "a\r\nb\r\n"},  {u"TEXT", -1, "a\r\nb\r\n"},
        {u"bin", 0, "a\nb\n"},      {u"A", 0, "a\nb\n"},      {u"", -1, "a\nb\n"},
        {u"ASCII", 0, "a\r\nb\r\n"}, {u"binary", 0, "a\nb\n"}, {u"binaryx", -1, "a\nb\n"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.rc, Int(u"SetMode", {Xe_Variant(s.mode)})) << A(Xe_WString(s.mode));
        ASSERT_EQ(0, Int(u"GetFile", {Xe_Variant(u"lines.txt"), L()}));
        EXPECT_EQ(s.got, ReadAll(local)) << A(Xe_WString(s.mode));
    }
}

TEST_F(FtpComponent, EmptyFilesMoveWithoutData) {
    ASSERT_EQ(0, Connect());
    server.WriteFile("empty", "");
    // The old text has to go: a download of zero bytes must still replace the local file.
    WriteAll(local, "old");
    EXPECT_EQ(0, Int(u"GetFile", {Xe_Variant(u"empty"), L()}));
    EXPECT_EQ("", ReadAll(local));
    // local is empty by now, and the upload must create the remote file although it has no bytes
    // to send.
    EXPECT_EQ(0, Int(u"PutFile", {L(), Xe_Variant(u"made")}));
    EXPECT_TRUE(server.Exists("made"));
    EXPECT_EQ("", server.ReadFile("made"));
    // Whole files both ways; a missing remote file leaves the local one alone.
    WriteAll(local, "payload");
    EXPECT_EQ(0, Int(u"PutFile", {L(), Xe_Variant(u"full")}));
    EXPECT_EQ("payload", server.ReadFile("full"));
    EXPECT_EQ(-1, Int(u"GetFile", {Xe_Variant(u"none"), L()}));
    EXPECT_EQ("payload", ReadAll(local));
}

TEST_F(FtpComponent, OpenFileResumesADownloadAndRefusesASecond) {
    ASSERT_EQ(0, Connect());
    std::string remote;
    for (int i = 0; i < 5000; ++i) remote += (char)('0' + i % 10);
    server.WriteFile("big", remote);
    // The x bytes differ from the digits of the remote file, so the final comparison shows that
    // the first 3000 bytes were kept and the rest was taken from offset 3000.
    WriteAll(local, std::string(3000, 'x'));
    // The fourth argument asks to append, and -1 as the fifth takes the local file's size as the
    // offset. That leaves 5000 - 3000 = 2000 bytes, which the reads below bring as 1500, 500 and
    // then 0 at the end.
    ASSERT_EQ(0, Int(u"OpenFile", {Xe_Variant(u"big"), L(), Xe_Variant(u"get"),
                                   Xe_Variant((LONG)1), Xe_Variant((LONG)-1)}));
    // One transfer at a time: a second OpenFile is refused and the first goes on undisturbed.
    EXPECT_EQ(-1, Int(u"OpenFile", {Xe_Variant(u"big"), L(), Xe_Variant(u"GET")}));
    EXPECT_EQ(0, Int(u"ReadFile", {Xe_Variant((LONG)0)}));
    // The direction is fixed by OpenFile, so writing to a download fails.
    EXPECT_EQ(-1, Int(u"WriteFile", {Xe_Variant((LONG)10)}));
    EXPECT_EQ(1500, Int(u"ReadFile", {Xe_Variant((LONG)1500)}));
    EXPECT_EQ(500, Int(u"ReadFile", {Xe_Variant((LONG)1500)}));
    EXPECT_EQ(0, Int(u"ReadFile", {Xe_Variant((LONG)1500)}));
    EXPECT_EQ(0, Int(u"CloseFile"));
    EXPECT_EQ(-1, Int(u"ReadFile", {Xe_Variant((LONG)10)}));
    EXPECT_TRUE(std::string(3000, 'x') + remote.substr(3000) == ReadAll(local));

    // An offset of its own; and without append the file starts afresh.
    WriteAll(local, "");
    ASSERT_EQ(0, Int(u"OpenFile", {Xe_Variant(u"big"), L(), Xe_Variant(u"GET"),
                                   Xe_Variant((LONG)1), Xe_Variant((LONG)4990)}));
    // From offset 4990 only 10 of the 5000 bytes remain, however many are asked for.
    EXPECT_EQ(10, Int(u"ReadFile", {Xe_Variant((LONG)100)}));
    Int(u"CloseFile");
    EXPECT_EQ(remote.substr(4990), ReadAll(local));
    // Without append the offset of 100 has no effect, and the whole file is written over the old
    // one.
    ASSERT_EQ(0, Int(u"OpenFile", {Xe_Variant(u"big"), L(), Xe_Variant(u"GET"),
                                   Xe_Variant((LONG)0), Xe_Variant((LONG)100)}));
    EXPECT_EQ(5000, Int(u"ReadFile", {Xe_Variant((LONG)9000)}));
    Int(u"CloseFile");
    EXPECT_TRUE(remote == ReadAll(local));

    // Uploads in pieces.
    WriteAll(local, "0123456789");
    ASSERT_EQ(0, Int(u"OpenFile", {Xe_Variant(u"up"), L(), Xe_Variant(u"PUT"),
                                   Xe_Variant((LONG)1)}));
    EXPECT_EQ(4, Int(u"WriteFile", {Xe_Variant((LONG)4)}));
    // Of 10 bytes 4 are gone, so a request for 40 sends the remaining 6 and the next one returns
    // 0.
    EXPECT_EQ(6, Int(u"WriteFile", {Xe_Variant((LONG)40)}));
    EXPECT_EQ(0, Int(u"WriteFile", {Xe_Variant((LONG)40)}));
    Int(u"CloseFile");
    // Checked only after CloseFile, which completes the upload.
    EXPECT_EQ("0123456789", server.ReadFile("up"));
    EXPECT_EQ(-1, Int(u"OpenFile", {Xe_Variant(u"up"), L(), Xe_Variant(u"POST")}));
    // The main connection is still in step after the transfers.
    EXPECT_EQ(1, Int(u"IsConnected"));
}

TEST_F(FtpComponent, EntriesOfTheListing) {
    server.MakeDir("pub/ftp");
    server.WriteFile("pub/file.txt", "12345");
    server.Link("ftp", "pub/www");
    server.Link("file.txt", "pub/f");
    // Two links that point at each other, so following them has no end of its own.
    server.Link("loop2", "pub/loop1");
    server.Link("loop1", "pub/loop2");
    ASSERT_EQ(0, Connect());
    // D and F stand for a directory and a file, and an added L says that the path is a link: www
    // leads to a directory and gives DL, f leads to a file and gives FL. The looping link must
    // come to an end and counts as FL. A trailing slash makes no difference, and a missing or
    // empty path gives an empty text.
    struct Case {
        const char16_t* path;
        const char* kind;
    } cases[] = {
        {u"/pub/www", "DL"}, {u"/pub/f", "FL"},    {u"/pub/file.txt", "F"}, {u"/pub/ftp", "D"},
        {u"/pub/ftp/", "D"}, {u"/pub/none", ""},   {u"/pub/loop1", "FL"},   {u"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.kind, Text(u"IsDirectory", {Xe_Variant(c.path)})) << A(Xe_WString(c.path));
    EXPECT_EQ(5, Int(u"GetFileSize", {Xe_Variant(u"/pub/file.txt")}));
    // The size is that of the link's target, the 5 bytes of file.txt.
    EXPECT_EQ(5, Int(u"GetFileSize", {Xe_Variant(u"/pub/f")}));
    EXPECT_EQ(-1, Int(u"GetFileSize", {Xe_Variant(u"/pub/none")}));
    EXPECT_EQ("/pub/file.txt", Text(u"GetFullPath", {Xe_Variant(u"/pub/file.txt")}));
    EXPECT_EQ(XE_VAR_DATE, Call(u"GetWriteTime", {Xe_Variant(u"/pub/file.txt")}).vt);
    EXPECT_EQ("", Text(u"GetWriteTime", {Xe_Variant(u"/pub/none")}));
    EXPECT_EQ(0, Int(u"ExistFile", {Xe_Variant(u"/pub/file.txt")}));
    // -2 says that the lookup worked and found nothing; -1 is kept for lookups that fail, as with
    // the refused names in the next test.
    EXPECT_EQ(-2, Int(u"ExistFile", {Xe_Variant(u"/pub/none")}));
    EXPECT_EQ(0, Int(u"ChangeDir", {Xe_Variant(u"pub")}));
    EXPECT_EQ(0, Int(u"ExistFile", {Xe_Variant(u"file.txt")}));
    EXPECT_EQ(-1, Int(u"ChangeDir", {Xe_Variant(u"nowhere")}));
    // The failed ChangeDir has not moved the current directory.
    EXPECT_EQ("/pub", Text(u"GetCurrentDir"));
    const Xe_Variant names = Call(u"GetNameList");
    ASSERT_EQ(XE_VAR_ARRAY, names.vt);
    // ftp, file.txt, www, f, loop1 and loop2: links are listed as entries of their own, even those
    // that lead nowhere.
    EXPECT_EQ(6, names.GetConstArray()->Count());
}

TEST_F(FtpComponent, NamesThatWouldAddCommandsAreRefused) {
    server.WriteFile("keep", "x");
    ASSERT_EQ(0, Connect());
    for (const char16_t* name : {u"keep\r\nDELE keep", u"a\nDELE keep"}) {
        EXPECT_EQ(-1, Int(u"RemoveFile", {Xe_Variant(name)}));
        EXPECT_EQ(-1, Int(u"MakeDir", {Xe_Variant(name)}));
        // Both names of a rename are sent to the server, so the new one must be checked as well as
        // the old one.
        EXPECT_EQ(-1, Int(u"Rename", {Xe_Variant(u"keep"), Xe_Variant(name)}));
        EXPECT_EQ(-1, Int(u"ExistFile", {Xe_Variant(name)}));
        EXPECT_EQ("", Text(u"IsDirectory", {Xe_Variant(name)}));
        EXPECT_EQ(-1, Int(u"GetFile", {Xe_Variant(name), L()}));
        EXPECT_EQ(-1, Int(u"OpenFile", {Xe_Variant(name), L(), Xe_Variant(u"GET")}));
    }
    // The explicit length of 6 carries the text past the NUL. Cut off there, the name would be
    // keep, and the existing file would be deleted.
    const WCHAR withNul[] = {u'k', u'e', u'e', u'p', 0, u'x'};
    EXPECT_EQ(-1, Int(u"RemoveFile", {Xe_Variant(Xe_WString(withNul, 6))}));
    EXPECT_TRUE(server.Exists("keep"));
    EXPECT_EQ(1, Int(u"IsConnected"));
}

TEST_F(FtpComponent, LocalFiles) {
    WriteAll(local, "abc");
    EXPECT_EQ(3, Int(u"GetFileSizeLocal", {L()}));
    EXPECT_EQ(0, Int(u"ExistFileLocal", {L()}));
    // A missing file in an existing folder gives -2, while a missing folder or an empty path gives
    // -1.
    EXPECT_EQ(-2, Int(u"ExistFileLocal", {Xe_Variant(W(local + "-none"))}));
    EXPECT_EQ(-1, Int(u"ExistFileLocal", {Xe_Variant(W(local + "-none/x"))}));
    EXPECT_EQ(-1, Int(u"ExistFileLocal", {Xe_Variant(u"")}));
    EXPECT_EQ(-1, Int(u"GetFileSizeLocal", {Xe_Variant(W(local + "-none"))}));
    Xe_Variant on(u"TRUE");
    // The property changes the type of the size result from integer to decimal; the value stays 3.
    ftp.SetProperty(Xe_WString(u"DecSizeMode"), nullptr, on);
    const Xe_Variant size = Call(u"GetFileSizeLocal", {L()});
    EXPECT_EQ(XE_VAR_DECIMAL, size.vt);
    EXPECT_EQ(3.0, size.ToDouble());
    Xe_NamedStrList cached;
    ftp.OnReqCache(cached);
    EXPECT_EQ("TRUE", A(cached.Str(u"DecSizeMode")));
    // Only what was set is written to the cache: PassiveMode was left alone and has no entry.
    EXPECT_EQ(-1, cached.FindId(u"PassiveMode"));
}

TEST_F(FtpComponent, GetListFillsTheDataset) {
    server.MakeDir("pub/ftp");
    server.WriteFile("pub/ftp/a.txt", "123");
    server.MakeDir("pub/ftp/sub");
    FtpForm form;
    // Ties the component to the form, through which GetList finds the dataset by its id.
    ftp.InitObject(&form, Xe_WString(u"FtpEx"));
    ASSERT_EQ(0, Connect());
    EXPECT_EQ(0, Int(u"GetList", {Xe_Variant(u"dsList")}));
    Xe_Dataset* ds = form.list.GetDataset();
    // The root has no parent, so its listing holds only pub, without a ".." row.
    ASSERT_EQ(1, ds->GetRowCount());
    EXPECT_EQ("pub", Cell(ds, 0, u"NAME"));
    EXPECT_EQ("D", Cell(ds, 0, u"DIRGBN"));
    EXPECT_EQ(7, ds->GetColCount());

    EXPECT_EQ(0, Int(u"ChangeDir", {Xe_Variant(u"/pub/ftp")}));
    EXPECT_EQ(0, Int(u"GetList", {Xe_Variant(u"dsList")}));
    // Three rows, not four: a new listing replaces the old rows. The ".." row comes first and
    // carries the parent's path, followed by a.txt and sub.
    ASSERT_EQ(3, ds->GetRowCount());
    EXPECT_EQ("..", Cell(ds, 0, u"NAME"));
    EXPECT_EQ("/pub", Cell(ds, 0, u"FULLPATH"));
    EXPECT_EQ("a.txt", Cell(ds, 1, u"NAME"));
    EXPECT_EQ("/pub/ftp/a.txt", Cell(ds, 1, u"FULLPATH"));
    EXPECT_EQ("3", Cell(ds, 1, u"SIZE"));
    EXPECT_EQ("F", Cell(ds, 1, u"DIRGBN"));
    EXPECT_EQ("sub", Cell(ds, 2, u"NAME"));
    EXPECT_EQ(-1, Int(u"GetList", {Xe_Variant(u"none")}));
}

// The FTP component of a form built from its document, driven by the form's script by
// its id: folders listed into a dataset of the document, files fetched and sent.
TEST_F(FtpComponent, AFormDocumentsScriptMovesFilesAndListsFolders) {
    server.MakeDir("pub");
    server.WriteFile("pub/a.txt", "123");
    // The component entry ties the tag Ftp used in the form below to the FtpEx class of the
    // XeFtpEx module in the build's folder.
    xetest::DocumentApp app(u"<Component Id='Ftp' Name='FtpEx' Module='XeFtpEx' Path='" +
                            XeBinDir() + u"'/>");
    xetest::DocumentForm& form = *app.form;
    ASSERT_EQ(0, form.Build(u"<Window><Form><Datasets><Dataset Id='dsList'/></Datasets>"
                            u"<Ftp Id='ftp' PassiveMode='TRUE'/></Form></Window>"));
    ASSERT_NE(nullptr, form.Part(u"ftp"));
    // Drops codes reported while the form was built, so that the last check covers the script's
    // run alone.
    form.codes.clear();
    form.Script(
        u"var log = \"\";\n"
        u"function go(port, local) {\n"
        u"  log = ftp.Open(\"127.0.0.1\", \"user\", \"secret\", port) + \";\";\n"
        u"  log = log + ftp.ChangeDir(\"/pub\") + \";\" + ftp.GetList(\"dsList\") + \";\";\n"
        u"  log = log + dsList.GetRowCount() + \";\" + dsList.GetColumn(1, \"NAME\") + \";\";\n"
        u"  log = log + ftp.GetFile(\"a.txt\", local) + \";\" + ftp.PutFile(local, \"b.txt\");\n"
        u"  ftp.Close();\n"
        u"}\n");
    EXPECT_EQ(0, form.Run(u"go", {Xe_Variant(Xe_WString::FromInteger(server.Port())),
                                  Xe_Variant(W(local))}));
    // Open, ChangeDir and GetList give 0 each. The dataset then has 2 rows, ".." and a.txt, so row
    // 1 is a.txt, and GetFile and PutFile add the last two zeros.
    EXPECT_EQ("0;0;0;2;a.txt;0;0", form.Var(u"log"));
    EXPECT_EQ("123", ReadAll(local));
    // The script gave the bare name b.txt, which lands in /pub because of the earlier ChangeDir.
    EXPECT_EQ("123", server.ReadFile("pub/b.txt"));
    EXPECT_EQ(std::vector<int>{}, form.codes);
}

TEST(FtpModule, LoadsUnderTheNameTheFormGives) {
    Xe_PlatformGlobalMng mng;
    const std::u16string bin = XeBinDir();
    Xe_Result r = mng.LoadComponentDll(bin.c_str(), u"1000", u"", u"XeFtpEx", u"FtpEx");
    ASSERT_EQ(0, (int)r);
    const int index = mng.FindLibItem(u"FtpEx");
    ASSERT_GE(index, 0);
    Xe_Module& module = mng.GetLibItem(index)->m_module;
    // The module makes components only; a request for the other kind of object gives null.
    EXPECT_EQ(nullptr, module.CreateFrameObject(u"AdaptorCom", u""));
    auto* object = static_cast<Xe_Component*>(module.CreateFrameObject(u"platformcomponent", u""));
    ASSERT_NE(nullptr, object);
    Xe_VariantList args;
    args.Add(Xe_Variant(u"bin"));
    Xe_Variant result;
    // SetMode needs no connection, which makes it a fit call for a freshly made object. The return
    // value tells that the method was found and run, and result holds what it answered.
    EXPECT_EQ(0, object->CallMethod(u"SetMode", &args, result));
    EXPECT_EQ(0, result.ToInteger());
    // These counts are those of the property, method and event maps; a change to a map has to be
    // made here too.
    EXPECT_EQ(9, object->GetObjPropMapCount());
    EXPECT_EQ(30, object->GetObjMethodMapCount());
    EXPECT_EQ(1, object->GetObjEventMapCount());
    // The object goes back to its module before the libraries are unloaded, since its code lives
    // there.
    EXPECT_EQ(1, module.FreeFrameObject(u"", object));
    mng.FreeAllComponentDll(nullptr);
}

TEST(FtpListWarnings, GoToTheFormUnlessWarningsAreOff) {
    const char16_t* settings = u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings";
    for (DWORD disabled : {0u, 1u}) {
        {
            CRegistry key;
            ASSERT_TRUE(key.CreateKey(CRegistry::currentUser, settings));
            // Written before the component is made, so that each round runs wholly under its own
            // setting.
            ASSERT_TRUE(key.SetValue(u"DisableWarning", disabled));
        }
        FtpForm form;
        Xe_FtpEx ftp;
        ftp.InitObject(&form, Xe_WString(u"FtpEx"));
        Xe_FtpListRecordList records;
        // The short second line is dropped with a warning, yet the call returns 1 and the first
        // line's record is there.
        EXPECT_EQ(1, ftp.ParseList(W("-rw-r--r-- 1 u g 5 Jan 1 2008 a\r\n-rw-r--r-- 1 u g\r\n"),
                                   records));
        EXPECT_EQ(1, records.Count());
        // The bad size stops the listing, and the call returns 0.
        EXPECT_EQ(0, ftp.ParseList(W("-rw-r--r-- 1 u g big Jan 1 2008 b\r\n"), records));
        // One code for the dropped line and one for the stop, both the same number. With warnings
        // disabled the form gets neither, while the return values above stay as they are.
        const std::vector<int> expected =
            disabled ? std::vector<int>{} : std::vector<int>{0x13b06000, 0x13b06000};
        EXPECT_EQ(expected, form.codes) << disabled;
    }
}
