// The stand-in SDK on its own: packets and their checks, send results, and the delivery thread.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk_hooks.h"

using namespace cvimtest;

namespace {

// What the callback saw, for the test thread to read under the lock.
struct Heard {
    int32_t type;
    uint32_t cmdid;
    std::string fields;  // fields 1 and 2 as read inside the callback
    std::thread::id thread;
};

std::mutex g_mutex;
std::condition_variable g_cv;
std::vector<Heard> g_heard;
bool g_block = false;  // the callback waits while this is set

void Listen(int32_t type, uint32_t cmdid, uint32_t parser, uint32_t context) {
    (void)context;
    const char* text = GetString(parser, 2, 0);
    std::string fields = std::to_string(GetInteger(parser, 1, 0)) + "|" + (text ? text : "<null>");
    std::unique_lock lock(g_mutex);
    g_heard.push_back({type, cmdid, fields, std::this_thread::get_id()});
    g_cv.notify_all();
    g_cv.wait(lock, [] { return !g_block; });
}

class CvImSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        std::lock_guard lock(g_mutex);
        g_heard.clear();
        g_block = false;
    }
    void TearDown() override {
        {
            std::lock_guard lock(g_mutex);
            g_block = false;
            g_cv.notify_all();
        }
        Reset();
    }
    std::vector<Heard> HeardSoFar() {
        std::lock_guard lock(g_mutex);
        return g_heard;
    }
};

constexpr int32_t kTools = 9;
constexpr uint32_t kUploadReq = 102416, kUploadResp = 102417, kSetInfoReq = 102420;

}  // namespace

TEST_F(CvImSdkTest, FieldsReadBackByNumberIndexAndKindAndNothingPastTheData) {
    uint32_t p = GetParser();
    ASSERT_NE(p, 0u);
    SetString(p, 1, "a");
    SetInteger(p, 2, -7);
    SetString(p, 1, "b");
    SetUInt8(p, 3, 300);  // an 8-bit field keeps the low 8 bits
    SetString(p, 4, nullptr);

    EXPECT_STREQ(GetString(p, 1, 0), "a");
    EXPECT_STREQ(GetString(p, 1, 1), "b");
    EXPECT_EQ(GetInteger(p, 2, 0), -7);
    EXPECT_EQ(GetUInt8(p, 3, 0), 44);
    EXPECT_EQ(GetInteger(p, 3, 0), 44);    // an integer read takes an 8-bit element too
    EXPECT_STREQ(GetString(p, 4, 0), "");  // a null text is stored as the empty text

    struct Past {
        uint8_t field;
        int32_t index;
    } past[] = {{1, 2}, {1, -1}, {2, 1}, {9, 0}, {255, 0}};
    for (auto c : past) {
        SCOPED_TRACE(std::to_string(c.field) + "/" + std::to_string(c.index));
        EXPECT_NE(IsEmpty(p, c.field, c.index), 0);
        EXPECT_EQ(GetString(p, c.field, c.index), nullptr);
        EXPECT_EQ(GetInteger(p, c.field, c.index), 0);
    }
    // Another kind than the element holds reads as nothing.
    EXPECT_EQ(GetString(p, 2, 0), nullptr);
    EXPECT_EQ(GetInteger(p, 1, 0), 0);
    EXPECT_EQ(GetUInt8(p, 2, 0), 0);
    EXPECT_EQ(IsEmpty(p, 2, 0), 0);

    // Unknown handles: setters do nothing, getters read nothing.
    for (uint32_t bad : {0u, p + 100000u}) {
        SetString(bad, 1, "x");
        EXPECT_EQ(GetString(bad, 1, 0), nullptr);
        EXPECT_NE(IsEmpty(bad, 1, 0), 0);
    }
}

TEST_F(CvImSdkTest, LengthsAndCountsBeyondTheCapsAreRefusedAndTheRestIsKept) {
    ASSERT_EQ(Init(&Listen, 0, 1, "", 0), CVIM_OK);
    uint32_t p = GetParser();
    std::string atCap(CVIM_MAX_STRING_BYTES, 'x');
    std::string overCap(CVIM_MAX_STRING_BYTES + 1, 'x');
    SetString(p, 1, atCap.c_str());
    SetString(p, 2, overCap.c_str());
    std::vector<char> bytes(CVIM_MAX_BUFFER_BYTES + 1, 'b');
    SetBuffer(p, 3, bytes.data(), 5);
    SetBuffer(p, 4, bytes.data(), -1);
    SetBuffer(p, 4, nullptr, 3);
    SetBuffer(p, 4, bytes.data(), CVIM_MAX_BUFFER_BYTES + 1);
    EXPECT_EQ(std::strlen(GetString(p, 1, 0)), atCap.size());
    EXPECT_NE(IsEmpty(p, 2, 0), 0);
    EXPECT_EQ(IsEmpty(p, 3, 0), 0);
    EXPECT_NE(IsEmpty(p, 4, 0), 0);

    // Element count: the packet fills up and then refuses; what it held stays.
    uint32_t many = GetParser();
    for (int i = 0; i < CVIM_MAX_PACKET_ELEMENTS + 10; ++i) SetInteger(many, 7, i);
    EXPECT_EQ(GetInteger(many, 7, CVIM_MAX_PACKET_ELEMENTS - 1), CVIM_MAX_PACKET_ELEMENTS - 1);
    EXPECT_NE(IsEmpty(many, 7, CVIM_MAX_PACKET_ELEMENTS), 0);

    // Objects nest up to the depth cap; a packet stored in itself is a copy, not a loop.
    uint32_t inner = GetParser();
    SetString(inner, 1, "deep");
    for (int depth = 2; depth <= CVIM_MAX_OBJECT_DEPTH + 2; ++depth) {
        uint32_t outer = GetParser();
        SetObject(outer, 1, inner);
        if (depth <= CVIM_MAX_OBJECT_DEPTH) {
            EXPECT_EQ(IsEmpty(outer, 1, 0), 0) << depth;
            inner = outer;
        } else {
            EXPECT_NE(IsEmpty(outer, 1, 0), 0) << depth;
        }
    }
    uint32_t self = GetParser();
    SetString(self, 2, "me");
    SetObject(self, 1, self);
    uint32_t out = GetParserObject(self);
    GetObject(self, 1, out, 0);
    EXPECT_STREQ(GetString(out, 2, 0), "me");

    // The journal shows the fields in the order they were set, with their kinds.
    uint32_t r = GetParser();
    SetString(r, 1, "f");
    SetUInt8(r, 2, 1);
    SetBuffer(r, 3, "abc", 3);
    SetObject(r, 4, self);
    SetInteger(r, 1, -2);
    EXPECT_EQ(SendCmd(kTools, kSetInfoReq, r), CVIM_ERR_MISSING_FIELD);  // its length, field 1, is a text here
    auto journal = Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].fields, "1:s=f;2:u=1;3:b#3;4:o{2:s=me;1:o{2:s=me}};1:i=-2");
}

TEST_F(CvImSdkTest, SendResultsNameTheCauseAndASentPacketIsGone) {
    uint32_t early = GetParser();
    EXPECT_EQ(SendCmd(kTools, kUploadReq, early), CVIM_ERR_NOT_INITIALISED);

    EXPECT_EQ(Init(nullptr, 0, 1, "", 0), CVIM_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Init(&Listen, 0, 0, "", 0), CVIM_ERR_BAD_ARGUMENT);
    ASSERT_EQ(Init(&Listen, 0, 1, "", 0), CVIM_OK);
    EXPECT_EQ(Init(&Listen, 0, 1, "", 0), CVIM_ERR_ALREADY_INITIALISED);

    auto send = [](int32_t type, uint32_t cmdid) { return SendCmd(type, cmdid, GetParser()); };
    EXPECT_EQ(send(1, kUploadReq), CVIM_ERR_BAD_COMMAND);     // another channel than its own
    EXPECT_EQ(send(kTools, 0x19999), CVIM_ERR_BAD_COMMAND);   // no such command
    EXPECT_EQ(send(kTools, 102423), CVIM_ERR_MISSING_FIELD);  // the cache check needs its url
    EXPECT_EQ(SendCmd(kTools, kUploadReq, 0), CVIM_ERR_BAD_PACKET);

    uint32_t p = GetParser();
    SetString(p, 1, "/a.amr");
    EXPECT_EQ(SendCmd(kTools, kUploadReq, p), CVIM_OK);
    EXPECT_EQ(SendCmd(kTools, kUploadReq, p), CVIM_ERR_BAD_PACKET);  // consumed by the first send
    SetString(p, 1, "late");
    EXPECT_EQ(GetString(p, 1, 0), nullptr);

    FailSend(kUploadReq, 4242);
    EXPECT_EQ(send(kTools, kUploadReq), 4242);
    EXPECT_EQ(send(kTools, kUploadReq), CVIM_OK);  // once only
}

TEST_F(CvImSdkTest, UnsentPacketsAreBoundedOldestFirst) {
    uint32_t first = GetParser();
    uint32_t second = GetParser();
    for (int i = 0; i < CVIM_MAX_OPEN_PACKETS - 1; ++i) GetParser();
    SetString(first, 1, "x");
    EXPECT_NE(IsEmpty(first, 1, 0), 0) << "the oldest packet is dropped";
    SetString(second, 1, "x");
    EXPECT_EQ(IsEmpty(second, 1, 0), 0);
}

TEST_F(CvImSdkTest, AnswersComeOnTheLibrarysThreadInOrderWhileTheCallbackReads) {
    ASSERT_EQ(Init(&Listen, 99, 1, "", 0), CVIM_OK);
    for (const char* id : {"a", "b", "c"}) {
        uint32_t p = GetParser();
        SetString(p, 1, "/f.amr");
        SetString(p, 2, id);
        ASSERT_EQ(SendCmd(kTools, kUploadReq, p), CVIM_OK);
    }
    FailAnswer(kUploadReq, 77, "disk full");
    uint32_t p = GetParser();
    SetString(p, 1, "/f.amr");
    ASSERT_EQ(SendCmd(kTools, kUploadReq, p), CVIM_OK);
    ASSERT_EQ(WaitIdle(10000), 1);

    auto heard = HeardSoFar();
    std::vector<std::string> fields;
    for (auto& h : heard) {
        EXPECT_NE(h.thread, std::this_thread::get_id());
        EXPECT_EQ(h.type, kTools);
        EXPECT_EQ(h.cmdid, kUploadResp);
        fields.push_back(h.fields);
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"0|", "0|", "0|", "0|", "0|", "0|", "77|disk full"}));
}

TEST_F(CvImSdkTest, AFullAnswerQueueRefusesAndReleaseInsideTheCallbackEndsTheThread) {
    ASSERT_EQ(Init(&Listen, 0, 1, "", 0), CVIM_OK);
    {
        std::lock_guard lock(g_mutex);
        g_block = true;
    }
    auto upload = [] {
        uint32_t p = GetParser();
        SetString(p, 1, "/f.amr");
        return SendCmd(kTools, kUploadReq, p);
    };
    ASSERT_EQ(upload(), CVIM_OK);
    {
        // The thread is now held inside the callback of the first answer.
        std::unique_lock lock(g_mutex);
        g_cv.wait(lock, [] { return !g_heard.empty(); });
    }
    for (int i = 0; i < CVIM_MAX_QUEUED_ANSWERS; ++i) ASSERT_EQ(upload(), CVIM_OK) << i;
    EXPECT_EQ(upload(), CVIM_ERR_BUSY);
    EXPECT_EQ(WaitIdle(0), 0);
    {
        std::lock_guard lock(g_mutex);
        g_block = false;
        g_cv.notify_all();
    }
    ASSERT_EQ(WaitIdle(10000), 1);
    EXPECT_EQ(HeardSoFar().size(), 2u * (CVIM_MAX_QUEUED_ANSWERS + 1));

    // A callback that releases the library: its own thread ends once it returns.
    static std::atomic<int> calls{0};
    calls = 0;
    Release();
    ASSERT_EQ(Init(
                  [](int32_t, uint32_t, uint32_t, uint32_t) {
                      ++calls;
                      Release();
                  },
                  0, 1, "", 0),
              CVIM_OK);
    ASSERT_EQ(upload(), CVIM_OK);
    ASSERT_EQ(WaitIdle(10000), 1);
    EXPECT_EQ(calls.load(), 1) << "the second answer was dropped with the release";
    EXPECT_EQ(upload(), CVIM_ERR_NOT_INITIALISED);
    EXPECT_EQ(Init(&Listen, 0, 1, "", 0), CVIM_OK);  // and it starts again
}
