// The image cache's index and its record file: how the journal reads (later lines win, removals,
// earlier versions' and damaged lines), that changes append and a long or untidy journal is
// rewritten in the order of use, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <vector>

#include "common/temp_dir.h"
#include "core/file_writer.h"
#include "ui/image_cache_index.h"

using namespace GameClient;
namespace fs = std::filesystem;

namespace {

struct ImageCacheIndexTest : ::testing::Test {
    void TearDown() override { FileWriter::SetFaultInjector({}); }
    std::string Read() const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
    // Key, head and bytes of the entries in the order of use.
    static std::vector<std::string> Entries(const ImageCacheIndex& index) {
        std::vector<std::string> out;
        for (const auto* e : index.ByUse())
            out.push_back(e->key + " " + e->head + " " + e->time + " " + std::to_string(e->bytes));
        return out;
    }
    ImageCacheIndex::Entry Copy(const std::string& key, const std::string& head, uint64_t bytes = 10) {
        return {.head = head, .key = key, .bytes = bytes};
    }

    testsupport::TempDir dir;
    std::string path = dir / "imageRecords";
    std::string error;
};

}  // namespace

TEST_F(ImageCacheIndexTest, TheJournalReadsLaterLinesOverEarlierOnesAndSkipsWhatIsNoRecord) {
    Write(
        "1,100,10,http://a/1.png\n"
        "2,,20,http://a/2,with,commas.png\n"
        "1,200,11,http://a/1.png\n"  // a later copy of 1
        "3,5,30,http://a/3.png\n"
        "3,,0,\n"                   // 3 removed
        "96354,100\n"               // an earlier version's record: no head, so no record
        "x1,1,1,http://x\n"         // not a key
        "4,1,ten,http://a/4.png\n"  // not a size
        "\n"
        "5,7,50,http://a/5.p");  // cut short by a crash
    ImageCacheIndex index;
    ASSERT_TRUE(index.Load(path, error)) << error;
    EXPECT_EQ(Entries(index), (std::vector<std::string>{"2 http://a/2,with,commas.png  20", "1 http://a/1.png 200 11",
                                                        "5 http://a/5.p 7 50"}));
    EXPECT_EQ(index.totalBytes(), 81u);
    EXPECT_EQ(index.skippedLines(), 4u);
    ASSERT_NE(index.Find("1"), nullptr);
    EXPECT_EQ(index.Find("3"), nullptr);
    // An untidy journal is rewritten at once, one line per entry in the order of use.
    EXPECT_EQ(Read(), "2,,20,http://a/2,with,commas.png\n1,200,11,http://a/1.png\n5,7,50,http://a/5.p\n");
    EXPECT_EQ(index.lines(), 3u);

    ImageCacheIndex missing;
    EXPECT_TRUE(missing.Load(dir / "none", error));
    EXPECT_EQ(missing.size(), 0u);
    fs::create_directories(dir / "a folder");
    EXPECT_FALSE(missing.Load(dir / "a folder", error));
}

TEST_F(ImageCacheIndexTest, ChangesAppendALineEachAndALongJournalIsRewrittenInTheOrderOfUse) {
    std::atomic<int> rewrites{0};
    FileWriter::SetFaultInjector([&](std::string_view step, const std::string& p) -> std::optional<int> {
        if (step == "rename" && p == path) ++rewrites;
        return std::nullopt;
    });
    ImageCacheIndex index;
    ASSERT_TRUE(index.Load(path, error));
    ASSERT_TRUE(index.Put(Copy("1", "http://a/1.png"), error)) << error;
    ASSERT_TRUE(index.Put(Copy("2", "http://a/2.png"), error));
    ASSERT_TRUE(index.Remove("1", error));
    ASSERT_TRUE(index.Remove("1", error));  // nothing to remove: no line
    EXPECT_EQ(Read(), "1,,10,http://a/1.png\n2,,10,http://a/2.png\n1,,0,\n");
    EXPECT_EQ(rewrites.load(), 0);

    // The order of use is kept in memory, and written with the next rewrite.
    ASSERT_TRUE(index.Put(Copy("3", "http://a/3.png"), error));
    index.Touch("2");
    for (int i = 0; rewrites.load() == 0 && i < 200; ++i) ASSERT_TRUE(index.Put(Copy("4", "http://a/4.png", i), error));
    EXPECT_EQ(rewrites.load(), 1);
    EXPECT_LE(index.lines(), 3u + 1u);
    ImageCacheIndex again;
    ASSERT_TRUE(again.Load(path, error));
    EXPECT_EQ(Entries(again), Entries(index));
    EXPECT_EQ(again.Find("3"), again.ByUse().front());  // 3, then 2 touched, then 4
    EXPECT_EQ(again.totalBytes(), index.totalBytes());
}

TEST_F(ImageCacheIndexTest, WhatCannotStandOnALineIsRefusedAndAFailedAppendKeepsTheEntryInMemory) {
    ImageCacheIndex index;
    ASSERT_TRUE(index.Load(path, error));
    EXPECT_FALSE(index.Put(Copy("1", "http://a/1.png\nx"), error));
    EXPECT_FALSE(index.Put(Copy("1", ""), error));
    EXPECT_FALSE(index.Put(Copy("abc", "http://a"), error));
    EXPECT_FALSE(index.Put({.head = "http://a", .key = "1", .time = "1,2", .bytes = 1}, error));
    EXPECT_EQ(index.size(), 0u);
    EXPECT_FALSE(fs::exists(path));

    ImageCacheIndex lost;
    ASSERT_TRUE(lost.Load(dir / "gone/imageRecords", error));
    EXPECT_FALSE(lost.Put(Copy("1", "http://a/1.png"), error));
    EXPECT_NE(error.find("cannot append"), std::string::npos);
    EXPECT_NE(lost.Find("1"), nullptr);
}

TEST_F(ImageCacheIndexTest, ManyChangesKeepEveryKeyFindableAndTheOrderOfUse) {
    // A model of the index (keys in the order of use) against the index under random changes,
    // with keys that crowd the table (small numbers) and the extremes of the key range.
    ImageCacheIndex index;
    ASSERT_TRUE(index.Load(dir / "none", error));
    std::vector<std::string> model;
    std::mt19937 random(11);
    const std::vector<std::string> extremes = {"2147483647", "-2147483648", "0", "-1"};
    for (int step = 0; step < 20000; ++step) {
        const int pick = static_cast<int>(random() % 600);
        const std::string key = pick < 4 ? extremes[pick] : std::to_string(pick * (pick % 2 ? 1 : -977));
        auto it = std::find(model.begin(), model.end(), key);
        switch (random() % 3) {
            case 0:
                index.Put(Copy(key, "http://a/" + key), error);
                if (it != model.end()) model.erase(it);
                model.push_back(key);
                break;
            case 1:
                index.Remove(key, error);
                if (it != model.end()) model.erase(it);
                break;
            case 2:
                index.Touch(key);
                if (it != model.end()) {
                    model.erase(it);
                    model.push_back(key);
                }
                break;
        }
        ASSERT_EQ(index.Find(key) != nullptr, std::find(model.begin(), model.end(), key) != model.end()) << step;
    }
    std::vector<std::string> order;
    for (const auto* e : index.ByUse()) order.push_back(e->key);
    EXPECT_EQ(order, model);
    for (const std::string& key : model) EXPECT_EQ(index.Find(key)->head, "http://a/" + key);
    EXPECT_EQ(index.totalBytes(), 10 * model.size());
}
