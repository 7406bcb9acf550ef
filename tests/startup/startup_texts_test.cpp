/*
 * Checks the texts shown during an update and the request for the server list against literal
 * expected strings. The signed request is checked by computing its MD5 again here, so a change in
 * parameter order or in where the key goes fails the comparison.
 */
#include "startup/startup_texts.h"

#include <gtest/gtest.h>

#include <clocale>

#include "core/game_constants.h"
#include "platform/native/resolver.h"
#include "startup/server_list_request.h"

using namespace GameClient;

TEST(StartupTexts, N2HasFixedSeparatorsWhateverTheLocale) {
    std::setlocale(LC_ALL, "C");
    struct Case {
        double v;
        const char* want;
    };
    // 0.125 is exact in binary, so "0.13" pins halves rounding away from zero, where printf's
    // "%.2f" gives "0.12". 999.999 makes the rounding carry into a new digit group.
    for (auto c : {Case{0, "0.00"}, Case{1234.5, "1,234.50"}, Case{0.125, "0.13"}, Case{1000000, "1,000,000.00"},
                   Case{999.999, "1,000.00"}, Case{-2.5, "-2.50"}, Case{12.3456, "12.35"}})
        EXPECT_EQ(FormatN2(c.v), c.want) << c.v;
    EXPECT_EQ(FormatWithN2(GameConstants::LoadingWords[6], 1.5, 20.25), "데이터 업데이트중 1.50M/20.25M");
}

TEST(StartupTexts, ResourceVersionInThreeParts) {
    // The parts are the billions, the next two digits and the last seven: 1|02|0000003 gives
    // "1.2.3".
    EXPECT_EQ(ResVersionText(1020000003), "1.2.3");
    EXPECT_EQ(ResVersionText(0), "0.0.0");
    EXPECT_EQ(ResVersionText(2147483647), "2.14.7483647");
}

TEST(ServerListRequestTest, SignedTextAndRedactedLog) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    auto r = BuildServerListRequest("http://127.0.0.1:7800/pz/api_active.php", "1001", 1700000000, key);
    native::Entry<const char*(const uint8_t*, int)> md5{"tolvane", "GameTool_GetMD5"};
    // The key follows the time with no separator and goes only into the hash, not into the URL.
    std::string signedText = "channel=1001&time=1700000000" + key;
    std::string want = md5(reinterpret_cast<const uint8_t*>(signedText.data()), static_cast<int>(signedText.size()));
    EXPECT_EQ(r.url, "http://127.0.0.1:7800/pz/api_active.php?channel=1001&time=1700000000&ticket=" + want);
    EXPECT_EQ(r.loggedUrl, "http://127.0.0.1:7800/pz/api_active.php?channel=1001&time=1700000000&ticket=<redacted>");
    EXPECT_EQ(r.loggedUrl.find(want), std::string::npos);
    // After 2038 the time is still whole seconds since 1970.
    auto later = BuildServerListRequest("http://127.0.0.1:7800/pz/api_active.php", "1001", 4102444800, key);
    EXPECT_NE(later.url.find("?channel=1001&time=4102444800&ticket="), std::string::npos);
}

TEST(ServerListRequestTest, ChannelIdAlphabet) {
    for (const char* ok : {"1001", "a_b.c-D", "x"}) EXPECT_TRUE(IsValidChannelId(ok)) << ok;
    // "a&b=c" would add a parameter of its own to the query, and the 65 letters test the length
    // limit.
    for (std::string bad :
         {std::string(""), std::string("a&b=c"), std::string("a b"), std::string(65, 'a'), std::string("한")})
        EXPECT_FALSE(IsValidChannelId(bad)) << bad;
}
