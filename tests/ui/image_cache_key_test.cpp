// Names of cached pictures: the split at "?time=", the hash over UTF-16 code units, key texts
// and time stamps. The expected hashes are those of the hash written out by hand.
#include <gtest/gtest.h>

#include <cstdint>

#include "ui/image_cache_key.h"

using namespace GameClient;

TEST(ImageCacheKeyTest, KeyIsTheSignedHashOfTheUtf16CodeUnitsInDecimal) {
    struct Case {
        std::string text;
        std::string key;
    };
    const Case cases[] = {
        {"abc", "96354"},
        {"", "0"},
        {"A", "65"},
        {"http://cdn.example.com/avatar/1001.png", "891087340"},
        {"http://127.0.0.1/avatar.png", "-1346129672"},  // wrapped past 2^31
        {"polygenelubricants", "-2147483648"},
        {"\xC3\xA9", "233"},              // U+00E9: one code unit
        {"\xF0\x9F\x98\x80", "1772899"},  // U+1F600: a surrogate pair
        {"https://x.y/\xEC\x82\xAC\xEC\xA7\x84.png", "133722350"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(ImageKeyText(k.text), k.key);
        EXPECT_TRUE(IsImageKeyText(k.key));
    }
    EXPECT_EQ(ImageKeyHash(u"abc"), 96354);
}

TEST(ImageCacheKeyTest, AddressSplitsAtTheFirstTimeMarkInAnyLetterCase) {
    struct Case {
        std::string url, head, time;
        bool hasTime;
    };
    const Case cases[] = {
        {"http://a/p.png?time=100", "http://a/p.png", "100", true},
        {"http://a/p.png?TIME=100000", "http://a/p.png", "100000", true},
        {"http://a/p.png?TiMe=7&size=2", "http://a/p.png", "7&size=2", true},
        {"http://a/p.png?time=1?time=2", "http://a/p.png", "1", true},  // up to the next mark
        {"http://a/p.png?time=", "http://a/p.png", "", true},
        {"http://a/p.png", "http://a/p.png", "", false},
        {"http://a/p.png?times=5", "http://a/p.png?times=5", "", false},
        {"http://a/p.png&time=5", "http://a/p.png&time=5", "", false},  // no query
        // The time parameter elsewhere in the query: the head is the address without it.
        {"http://a/p.png?v=2&time=100", "http://a/p.png?v=2", "100", true},
        {"http://a/p.png?v=2&TIME=100&size=3", "http://a/p.png?v=2&size=3", "100", true},
        {"http://a/p.png?v=2&time=100#top", "http://a/p.png?v=2#top", "100", true},
        {"http://a/p.png?v=2&mytime=100", "http://a/p.png?v=2&mytime=100", "", false},
        {"", "", "", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.url);
        ImageAddress a = ImageAddress::Split(k.url);
        EXPECT_EQ(a.head, k.head);
        EXPECT_EQ(a.time, k.time);
        EXPECT_EQ(a.hasTime, k.hasTime);
    }
    // The head alone names the picture.
    EXPECT_EQ(ImageKeyText(ImageAddress::Split("abc?TIME=9").head), "96354");
}

// One number has one spelling: a plus sign, leading zeros, "-0" and values outside 32 bits are
// refused. Keys serve as file names, so "../x" must not pass either.
TEST(ImageCacheKeyTest, KeyTextsAreExactlyWhatTheHashWrites) {
    for (const char* bad : {"", "-", "+5", "05", "-0", "12a", "../x", "1 ", "2147483648", "-2147483649", "1,2"})
        EXPECT_FALSE(IsImageKeyText(bad)) << bad;
    for (const char* good : {"0", "7", "-7", "2147483647", "-2147483648"}) EXPECT_TRUE(IsImageKeyText(good)) << good;
}

TEST(ImageCacheKeyTest, ATimeStampIsTheFirstNumberOfItsTextIn64Bits) {
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    };
    const Case cases[] = {
        {"100", 100},
        {" 87400 ", 87400},
        {"+5", 5},
        {"-5", -5},
        {"2147483648", 2147483648},        // past 32 bits
        {"1700000000000", 1700000000000},  // milliseconds
        {"9223372036854775807", INT64_MAX},
        {"7&size=2", 7},
        {"5,1", 5},
        {"1.5", 1},
        {"", std::nullopt},
        {"+-5", std::nullopt},
        {"abc", std::nullopt},
        {"x5", std::nullopt},
        {"9223372036854775808", std::nullopt},  // no 64-bit number
    };
    for (const Case& k : cases) EXPECT_EQ(ParseImageTime(k.text), k.value) << k.text;
}
