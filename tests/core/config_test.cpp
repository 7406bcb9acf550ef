/*
 * Checks how configuration text becomes typed values and how JSON is read into and written from a
 * TextMap. GameConfig::Init reads streaming/config.game through the flat JSON reader into the
 * client map, where each value is kept as text; the typed getters parse that text on request and
 * fall back to the caller's default. Init adds to the map without clearing it, so the tests that
 * call it twice depend on what the first call left. The server map is filled by hand and has its
 * own rules for adding and replacing.
 */
#include "core/game_config.h"

#include "core/json_converter.h"
#include "core_fixture.h"

using namespace GameClient;

using ConfigTest = CoreTest;

TEST_F(ConfigTest, TypedGettersTakeTheDefaultForMissingOrUnparsableText) {
    dir.Write("streaming/config.game", R"({
        "BoolTrue": true, "BoolText": "TRUE", "BoolOne": "1", "BoolSpaced": " false ",
        "Empty": "", "Fps": "60", "FpsFloat": "60.5", "FpsSpaced": " -7 ", "Plus": "+12",
        "Big": "2147483648", "Min": "-2147483648", "Num": 60,
        "PlusMinus": "+-5", "MinusPlus": "-+5", "PlusPlus": "++5", "SignOnly": "+"
    })");
    GameConfig::Init();
    struct BoolCase {
        const char* key;
        bool def;
        bool want;
    };
    // Case and outer spaces do not matter, but "1" is no boolean: BoolOne is asked with both
    // defaults to show that the default comes back, not a parsed value.
    for (auto c : {BoolCase{"BoolTrue", false, true}, BoolCase{"BoolText", false, true},
                   BoolCase{"BoolOne", false, false}, BoolCase{"BoolOne", true, true},
                   BoolCase{"BoolSpaced", true, false}, BoolCase{"Empty", true, true}, BoolCase{"Missing", true, true}})
        EXPECT_EQ(GameConfig::GetClientConfigBool(c.key, c.def), c.want) << c.key;
    struct IntCase {
        const char* key;
        int want;
    };
    // No expected number but the default is 45, so a 45 can only mean that the text was refused.
    // Big is one above the largest int and is refused, not wrapped or clamped, while Min is the
    // smallest int and still fits. Min is spelled as a subtraction because 2147483648 does not fit
    // an int literal.
    for (auto c : {IntCase{"Fps", 60}, IntCase{"FpsFloat", 45}, IntCase{"Empty", 45}, IntCase{"FpsSpaced", -7},
                   IntCase{"Plus", 12}, IntCase{"Big", 45}, IntCase{"Min", -2147483647 - 1}, IntCase{"Num", 60},
                   IntCase{"Missing", 45}, IntCase{"PlusMinus", 45}, IntCase{"MinusPlus", 45}, IntCase{"PlusPlus", 45},
                   IntCase{"SignOnly", 45}})
        EXPECT_EQ(GameConfig::GetClientConfigInt(c.key, 45), c.want) << c.key;
    // One optional sign, for every width.
    EXPECT_EQ(ParseInt64("+-5"), std::nullopt);
    EXPECT_EQ(ParseInt64("+5"), 5);
    EXPECT_EQ(ParseUInt64("+-5"), std::nullopt);
    // An empty value counts as present for the text getter, so "dflt" is not used, although the
    // typed getters treat the same key as unparsable and take their default.
    EXPECT_EQ(GameConfig::GetClientConfig("Empty", "dflt"), "");
    EXPECT_EQ(GameConfig::GetClientConfig("Missing", "dflt"), "dflt");
    EXPECT_EQ(GameConfig::GetClientConfig("BoolTrue", ""), "True");
}

TEST_F(ConfigTest, RootUrlByModeExactlyAndOverridable) {
    struct Case {
        const char* mode;
        bool dev;
    };
    // The mode is compared exactly, so "Dev" gives no address where "dev" does.
    for (auto c : {Case{"dev", true}, Case{"base", true}, Case{"Dev", false}, Case{"", false}, Case{"prod", false}}) {
        GameConfig::SetClientConfig("RootUrlMode", c.mode);
        if (c.dev)
            EXPECT_EQ(GameConfig::GetRootUrl(), "http://127.0.0.1:7800/pz/api_active.php") << c.mode;
        else
            EXPECT_EQ(GameConfig::GetRootUrl(), "") << c.mode;
    }
    // The override is set under "dev" but read under "base": the two modes share one entry.
    GameConfig::SetRootUrlOverride("dev", "http://127.0.0.1:1234/pz/api_active.php");
    GameConfig::SetClientConfig("RootUrlMode", "base");
    EXPECT_EQ(GameConfig::GetRootUrl(), "http://127.0.0.1:1234/pz/api_active.php");
    GameConfig::SetRootUrlOverride("vantor_kr", "http://kr.invalid/pz/api_active.php");
    GameConfig::SetClientConfig("RootUrlMode", "vantor_kr");
    EXPECT_EQ(GameConfig::GetRootUrl(), "http://kr.invalid/pz/api_active.php");
}

TEST_F(ConfigTest, MissingOrMalformedConfigDoesNotStopStartUp) {
    GameConfig::Init();  // no file
    EXPECT_TRUE(GameConfig::ClientConfigMap().empty());
    EXPECT_TRUE(Logged(engine::LogType::Error, "[FileUtils.GetFileData]"));
    // The text breaks off inside the second value. The pair before it was stored as it was read,
    // so AppVersion survives while the failure is only logged.
    dir.Write("streaming/config.game", R"({"AppVersion": "1.2.3", "LogEnable": tru)");
    GameConfig::Init();
    EXPECT_TRUE(Logged(engine::LogType::Error, "[JsonConverter.ParseJson]: "));
    EXPECT_EQ(GameConfig::GetClientConfig("AppVersion", ""), "1.2.3");  // what was read stays
}

TEST_F(ConfigTest, SecondInitKeepsValuesAndLogsEachKeyOnce) {
    dir.Write("streaming/config.game", R"({"A": "1", "B": "2"})");
    GameConfig::Init();
    GameConfig::SetClientConfig("A", "changed");
    // Clearing the log leaves just the second Init's lines: one for A and one for B, as both keys
    // are already there and keep their values.
    logs.clear();
    GameConfig::Init();
    EXPECT_EQ(GameConfig::GetClientConfig("A", ""), "changed");
    EXPECT_EQ(logs.size(), 2u);
    EXPECT_TRUE(Logged(engine::LogType::Error, "JsonConverter: Key A Error!"));
}

TEST_F(ConfigTest, ServerConfigMapRules) {
    EXPECT_FALSE(GameConfig::GetServerConfig("res_url").has_value());
    GameConfig::AddServerConfig("res_url", "http://x/");
    // Adding refuses a key that exists, while setting replaces its value.
    EXPECT_THROW(GameConfig::AddServerConfig("res_url", "y"), std::invalid_argument);
    GameConfig::SetServerConfig("res_url", "http://z/");
    EXPECT_EQ(GameConfig::GetServerConfig("res_url"), "http://z/");
    GameConfig::ClearServerConfig();
    EXPECT_FALSE(GameConfig::GetServerConfig("res_url"));
}

using JsonTest = CoreTest;

TEST_F(JsonTest, FlatReadRules) {
    struct Case {
        const char* json;
        bool ok;
        std::vector<TextMap::Pair> pairs;
    };
    // Nested objects are flattened without a prefix, so "c" inside "b" is stored as plain "c", and
    // null is skipped. A second value under one key fails the read and keeps the first, as in
    // {"a": 1, "a": 2}. Numbers are rewritten as text: 1e2 becomes "100", and the largest unsigned
    // 64-bit value keeps all its digits.
    const Case cases[] = {
        {R"({"x": true, "y": null, "z": 2})", true, {{"x", "True"}, {"z", "2"}}},
        {R"({"a": 1, "b": {"c": "x"}})", true, {{"a", "1"}, {"c", "x"}}},
        {R"({"b": [1, 2]})", false, {{"b", "1"}}},
        {R"([1, 2])", false, {}},
        {R"({"": 1})", false, {}},
        {R"({"a": 1, "a": 2})", false, {{"a", "1"}}},
        {R"({"f": 60.5, "g": -0.25, "h": 1e2, "u": 18446744073709551615, "n": -3, "s": "한글"})",
         true,
         {{"f", "60.5"}, {"g", "-0.25"}, {"h", "100"}, {"u", "18446744073709551615"}, {"n", "-3"}, {"s", "한글"}}},
        {R"({"a": {"b": {"c": false}}, "d": "x"})", true, {{"c", "False"}, {"d", "x"}}},
    };
    for (const auto& c : cases) {
        TextMap m;
        EXPECT_EQ(JsonConverter::ParseJson(std::string(c.json), m), c.ok) << c.json;
        // Copied to a vector so that the comparison covers the order of the pairs as well.
        std::vector<TextMap::Pair> got(m.begin(), m.end());
        EXPECT_EQ(got, c.pairs) << c.json;
    }
}

TEST_F(JsonTest, NoBytesAddsNothingAndABomIsSkipped) {
    TextMap m;
    m.Set("keep", "1");
    // No bytes at all is a failure, unlike an empty object, and the pairs already in the map stay.
    EXPECT_FALSE(JsonConverter::ParseJson(std::optional<Bytes>{}, m));
    EXPECT_EQ(m.size(), 1u);
    std::string text = "\xEF\xBB\xBF{\"k\": \"v\"}";
    EXPECT_TRUE(JsonConverter::ParseJson(std::optional<Bytes>(Bytes(text.begin(), text.end())), m));
    EXPECT_EQ(m.Get("k"), "v");
}

TEST_F(JsonTest, WrittenMapsKeepInsertionOrderAndEscape) {
    TextMap m;
    m.Set("zeta", "1");
    m.Set("alpha", "a\"b\\c\n");
    m.Set("mid", "한");
    EXPECT_EQ(JsonConverter::ToJsonString(m), R"({"zeta":"1","alpha":"a\"b\\c\n","mid":"한"})");
    TextMap back;
    EXPECT_TRUE(JsonConverter::ParseJson(JsonConverter::ToJsonString(m), back));
    EXPECT_EQ(back.Get("alpha"), "a\"b\\c\n");
}
