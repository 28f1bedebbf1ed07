// Asynchronous properties: the data of a path arrives through the message loop of the
// thread that opened it, once, with the end of the transfer; a transfer stopped
// early reports its end at once and nothing of it arrives later.
#include <xeport/mfcctl.h>
#include <xeport/utf.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ui_test_util.h"

using namespace uitest;

namespace {

class Recorder : public CDataPathProperty {
public:
    void OnStartBinding() override { steps.push_back("start"); }
    void OnDataAvailable(DWORD size, DWORD flags) override {
        steps.push_back("data " + std::to_string(size) + " " + std::to_string(flags));
        std::string bytes((size_t)GetLength(), '\0');
        SeekToBegin();
        bytes.resize(Read(bytes.data(), (UINT)bytes.size()));
        data = bytes;
    }
    void OnStopBinding(HRESULT hr, LPCWSTR) override {
        stopped = hr;
        steps.push_back("stop");
    }
    std::vector<std::string> steps;
    std::string data;
    HRESULT stopped = S_FALSE;
};

// Pumps until the transfer ended, for at most a few seconds of real time: the reading
// thread runs on its own.
bool UntilStopped(const Recorder& r) {
    const auto start = std::chrono::steady_clock::now();
    while (r.stopped == S_FALSE) {
        Pump();
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) return false;
    }
    return true;
}

struct DataPath : UiTest {
    std::u16string File(const std::string& name, const std::string& bytes) {
        const std::string path = std::string(std::getenv("XDG_DATA_HOME")) + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return xeport::Utf8ToUtf16(path);
    }
};

constexpr DWORD kWhole =
    BSCF_FIRSTDATANOTIFICATION | BSCF_LASTDATANOTIFICATION | BSCF_DATAFULLYAVAILABLE;

} // namespace

TEST_F(DataPath, AFileArrivesWholeThroughTheLoopAndReadsBack) {
    Recorder r;
    const std::u16string path = File("picture.bin", std::string("GIF89a\0\x01\x02", 9));
    ASSERT_TRUE(r.Open(path.c_str(), nullptr));
    EXPECT_TRUE(r.IsTransferring());
    // Nothing arrives before the loop runs.
    EXPECT_EQ(r.steps, std::vector<std::string>{"start"});
    ASSERT_TRUE(UntilStopped(r));
    EXPECT_EQ(r.steps,
              (std::vector<std::string>{"start", "data 9 " + std::to_string(kWhole), "stop"}));
    EXPECT_EQ(r.stopped, S_OK);
    EXPECT_EQ(r.data, std::string("GIF89a\0\x01\x02", 9));
    EXPECT_FALSE(r.IsTransferring());
    EXPECT_EQ(r.Seek(-2, 2), 7u);
    char tail[4] = {};
    EXPECT_EQ(r.Read(tail, 4), 2u);
    EXPECT_EQ(r.Seek(100, 0), 9u);
    // A "file://" path and backslashes name the same file.
    Recorder again;
    std::u16string url = u"file://" + path;
    for (char16_t& c : url)
        if (c == u'/') c = u'\\';
    url.replace(0, 7, u"file://");
    ASSERT_TRUE(again.Open(url.c_str(), nullptr));
    ASSERT_TRUE(UntilStopped(again));
    EXPECT_EQ(again.data, r.data);
}

TEST_F(DataPath, WhatCannotBeReadEndsWithoutData) {
    Recorder missing, big;
    ASSERT_TRUE(missing.Open(u"/no/such/picture.gif", nullptr));
    ASSERT_TRUE(UntilStopped(missing));
    EXPECT_EQ(missing.steps, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(missing.stopped, INET_E_RESOURCE_NOT_FOUND);

    const size_t limit = CDataPathProperty::Limit();
    CDataPathProperty::SetLimit(4);
    const std::u16string path = File("big.bin", "12345");
    ASSERT_TRUE(big.Open(path.c_str(), nullptr));
    ASSERT_TRUE(UntilStopped(big));
    CDataPathProperty::SetLimit(limit);
    EXPECT_EQ(big.stopped, E_OUTOFMEMORY);
    EXPECT_EQ(big.GetLength(), 0u);

    Recorder none;
    EXPECT_FALSE(none.Open(u"", nullptr));
    EXPECT_TRUE(none.steps.empty());
}

TEST_F(DataPath, AStoppedTransferEndsAtOnceAndNothingOfItArrivesLater) {
    const std::u16string first = File("first.bin", "first"), second = File("second.bin", "second");
    Recorder r;
    ASSERT_TRUE(r.Open(first.c_str(), nullptr));
    r.Close();
    EXPECT_EQ(r.steps, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(r.stopped, E_ABORT);
    // A new transfer stops the one running, and only its own data arrives.
    r.steps.clear();
    r.stopped = S_FALSE;
    ASSERT_TRUE(r.Open(first.c_str(), nullptr));
    ASSERT_TRUE(r.Open(second.c_str(), nullptr));
    EXPECT_EQ(r.steps, (std::vector<std::string>{"start", "stop", "start"}));
    r.stopped = S_FALSE;
    ASSERT_TRUE(UntilStopped(r));
    EXPECT_EQ(r.data, "second");
    for (int i = 0; i < 5; ++i) Pump();
    EXPECT_EQ(r.steps.size(), 5u);
    // An object that goes while its transfer runs hears nothing.
    auto* gone = new Recorder;
    ASSERT_TRUE(gone->Open(first.c_str(), nullptr));
    delete gone;
    for (int i = 0; i < 5; ++i) Pump();
}
