// Local-file requests: read whole at Send, with the same results as network ones.
#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "web/web_request.h"

using namespace engine::web;

TEST(WebLocalTest, PathsAndFileAddressesAreReadAtSend) {
    testsupport::TempDir dir;
    std::string path = dir.Write("a/file.bin", std::string("\0bytes\xff", 7));
    for (const std::string& url : {path, "file://" + path}) {
        SCOPED_TRACE(url);
        auto r = WebRequest::Get(url);
        EXPECT_TRUE(r->isLocalFile());
        r->Send();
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
}

TEST(WebLocalTest, AbortBeforeSendKeepsTheRequestFromStarting) {
    testsupport::TempDir dir;
    auto r = WebRequest::Get(dir.Write("f.txt", "content"));
    r->Abort();
    r->Send();
    EXPECT_EQ(r->error(), "Request aborted");
    EXPECT_TRUE(r->bytes().empty());
}
