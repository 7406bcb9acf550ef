/*
 * Checks the file list's line reader and the path rule on strings in memory, without the asset
 * fixture. Entries runs the reader to its end and joins the fields of each accepted line with ">",
 * so a whole list is compared at once. The path cases pair an input with its normalised form, or
 * with null where it must be refused.
 */
#include "assets/file_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/resource_path.h"

using namespace GameClient;

namespace {
// The counters are added to, not reset, so callers start them at 0.
std::vector<std::string> Entries(std::string_view text, int* skipped = nullptr, int* empties = nullptr) {
    FileListReader r(text);
    FileListLine l;
    std::vector<std::string> out;
    while (r.Next(l)) {
        if (l.empty) {
            if (empties) ++*empties;
        } else if (l.isEntry) {
            out.push_back(std::string(l.bundleName) + ">" + std::string(l.relativePath) + ">" + std::string(l.size) +
                          ">" + std::string(l.checksum) + ">" + std::string(l.priority));
        } else if (skipped) {
            ++*skipped;
        }
    }
    return out;
}
}  // namespace

TEST(FileList, LineEndingsBomAndFieldCounts) {
    int skipped = 0, empties = 0;
    // The byte order mark is a separate literal because the "a" after it would be read as another
    // hex digit.
    auto e = Entries(
        "\xEF\xBB\xBF"
        "a.ab|a.ab|1|2|3\r\nb.ab||4|5|6\rc|c|1|2\n\nd|d|1|2|3|4\ne.ab|e.ab|7|8|9",
        &skipped, &empties);
    EXPECT_EQ(e, (std::vector<std::string>{"a.ab>a.ab>1>2>3", "b.ab>>4>5>6", "e.ab>e.ab>7>8>9"}));
    EXPECT_EQ(skipped, 2);  // four and six fields
    EXPECT_EQ(empties, 1);
}

TEST(FileList, NothingIsTrimmed) { EXPECT_EQ(Entries(" a | b |1|2|3"), (std::vector<std::string>{" a > b >1>2>3"})); }

TEST(ResourcePathTest, RefusesWhatCouldLeaveTheFolder) {
    struct Case {
        std::string in;
        const char* want;
    };
    // The explicit length 3 keeps the zero byte inside the string.
    const Case cases[] = {
        {"ui/ui_initial.ab", "ui/ui_initial.ab"},
        {"ui\\x.ab", "ui/x.ab"},
        {"../x", nullptr},
        {"a/../../x", nullptr},
        {"a\\..\\..\\x", nullptr},
        {"/etc/passwd", nullptr},
        {"\\\\server\\x", nullptr},
        {"C:/x", nullptr},
        {"a//b", "a/b"},
        {"a/./b", nullptr},
        {"", nullptr},
        {std::string("a\0b", 3), nullptr},
        {"a/b/", "a/b"},
        {"..ab", "..ab"},
        {"a\x01b", nullptr},
    };
    for (const auto& c : cases) {
        auto got = ResourcePath::Validate(c.in);
        if (c.want) {
            ASSERT_TRUE(got) << c.in;
            EXPECT_EQ(*got, c.want);
        } else {
            EXPECT_FALSE(got) << c.in;
        }
    }
    // The second argument lets an empty path through.
    EXPECT_EQ(ResourcePath::Validate("", true), "");
    EXPECT_EQ(ResourcePath::EncodeForUrl("ui/a b#?%.ab"), "ui/a%20b%23%3F%25.ab");
}
