// Local-file requests: read whole at Send, with the same results as network ones.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "platform/web/web_request.h"

using namespace engine::web;

TEST(WebLocalTest, PathsAndFileAddressesAreReadAtSend) {
    testsupport::TempDir dir;
    // The explicit length of 7 counts the leading zero byte, the five letters and 0xff; built from
    // the plain literal, the string would end at the zero and be empty.
    std::string path = dir.Write("a/file.bin", std::string("\0bytes\xff", 7));
    for (const std::string& url : {path, "file://" + path}) {
        SCOPED_TRACE(url);
        auto r = WebRequest::Get(url);
        EXPECT_TRUE(r->isLocalFile());
        r->Send();
        // Asserted straight after Send, with no frame or wait in between: a local request has to
        // be finished when Send returns.
        ASSERT_TRUE(r->isDone());
        EXPECT_EQ(r->result(), Result::Success);
        EXPECT_EQ(r->text(), std::string("\0bytes\xff", 7));
    }
}

TEST(WebLocalTest, MissingAndOversizedFilesFail) {
    testsupport::TempDir dir;
    auto missing = WebRequest::Get(dir / "none.txt");
    missing->Send();
    EXPECT_EQ(missing->result(), Result::ConnectionError);
    EXPECT_NE(missing->error().find("none.txt"), std::string::npos);

    auto big = WebRequest::Get(dir.Write("big.txt", std::string(100, 'x')));
    Limits l;
    l.maxBodyBytes = 99;
    big->SetLimits(l);
    big->Send();
    EXPECT_EQ(big->result(), Result::ConnectionError);
    EXPECT_TRUE(big->bytes().empty());

    // A folder where a file should be is said to be one, not taken for a file over the cap.
    dir.Write("folder/inside.txt", "x");
    auto folder = WebRequest::Get(dir / "folder");
    folder->Send();
    EXPECT_EQ(folder->result(), Result::ConnectionError);
    EXPECT_NE(folder->error().find("is a folder"), std::string::npos) << folder->error();
    EXPECT_TRUE(folder->bytes().empty());
}

TEST(WebLocalTest, AbortBeforeSendKeepsTheRequestFromStarting) {
    testsupport::TempDir dir;
    auto r = WebRequest::Get(dir.Write("f.txt", "content"));
    r->Abort();
    r->Send();
    // The later Send neither reads the file nor replaces the abort's error, although the file
    // exists and is readable.
    EXPECT_EQ(r->error(), "Request aborted");
    EXPECT_TRUE(r->bytes().empty());
}

// A streaming handler sees the body through its maker's buffer, never more than the buffer
// holds at once; two handlers may share the buffer.
TEST(WebLocalTest, AStreamingHandlerReceivesPiecesThroughItsBuffer) {
    struct Pieces : DownloadHandler {
        using DownloadHandler::DownloadHandler;
        bool ReceiveData(const uint8_t* data, size_t length) override {
            // Kept only to compare addresses later; the bytes must be copied at once, because the
            // next piece overwrites the same buffer.
            pointers.push_back(data);
            text.append(reinterpret_cast<const char*>(data), length);
            lengths.push_back(length);
            // A negative refuseAfter accepts every piece. With 2, the first piece gives 1 < 2 and
            // goes on, the second gives 2 < 2 and refuses; the refused piece is already in text by
            // then.
            return refuseAfter < 0 || static_cast<int>(lengths.size()) < refuseAfter;
        }
        std::vector<const uint8_t*> pointers;
        std::vector<size_t> lengths;
        std::string text;
        int refuseAfter = -1;
    };
    testsupport::TempDir dir;
    std::string path = dir.Write("ten.bin", "0123456789");
    std::vector<uint8_t> shared(4);
    auto a = std::make_shared<Pieces>(std::span<uint8_t>(shared));
    auto b = std::make_shared<Pieces>(std::span<uint8_t>(shared));
    b->refuseAfter = 2;

    auto ra = WebRequest::Get(path);
    ra->SetDownloadHandler(a);
    ra->Send();
    EXPECT_EQ(ra->result(), Result::Success);
    EXPECT_EQ(a->text, "0123456789");
    // Ten bytes through a buffer of four: two full pieces, then the two bytes left over.
    EXPECT_EQ(a->lengths, (std::vector<size_t>{4, 4, 2}));
    for (const uint8_t* p : a->pointers) EXPECT_EQ(p, shared.data());

    auto rb = WebRequest::Get(path);
    rb->SetDownloadHandler(b);
    rb->Send();
    EXPECT_EQ(rb->result(), Result::DataProcessingError);
    EXPECT_EQ(b->text, "01234567");  // the refusal of the second piece ends the transfer
}
