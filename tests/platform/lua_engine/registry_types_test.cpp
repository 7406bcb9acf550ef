// The registry's general types: ListInt, DictIntStr and String.
#include "engine_script_fixture.h"

TEST_F(EngineScriptTest, ListIntCountsFromZeroAndRefusesIndicesOutOfRange) {
    // The list goes from 5 6 to 5 6 7, then 4 5 6 7 after the insert at 0. Remove takes a value
    // and not an index, which leaves 4 5 7.
    Run("list = ListInt.New({5, 6}) list:Add(7) list:Insert(0, 4) list:Remove(6)");
    EXPECT_EQ(Show("list.Count, list:Get(0), list:IndexOf(7), list:Contains(6), table.concat(list:ToTable(), ' ')"),
              "3,4,2,false,4 5 7");
    // Valid indices for three elements are 0 to 2, so an index equal to the count is refused
    // already.
    EXPECT_NE(ErrorOf("list:Get(3)").find("index 3 is out of range for a list of 3"), std::string::npos);
    EXPECT_NE(ErrorOf("list:Insert(-1, 0)").find("index -1 is out of range"), std::string::npos);
    // The bad element is named by its place in the Lua table, which counts from 1.
    EXPECT_NE(ErrorOf("ListInt.New({1, 'x'})").find("element [2]"), std::string::npos);
    Run("list:RemoveAt(0) list:Set(0, 9) list:Clear()");
    EXPECT_EQ(Show("list.Count, ListInt.New().Count"), "0,0");
}

TEST_F(EngineScriptTest, DictIntStrKeepsKeysInOrderAndSaysWhatIsMissing) {
    // The keys arrive as 3, 1 and then 2, so the sorted output below cannot come from the order of
    // insertion.
    Run("dict = DictIntStr.New({[3] = 'c', [1] = 'a'}) dict:Add(2, 'b')");
    EXPECT_EQ(Show("dict.Count, dict:Get(2), table.concat(dict:Keys(), ' '), table.concat(dict:Values(), ' '), "
                   "dict:TryGetValue(3)"),
              "3,b,1 2 3,a b c,true,c");
    // The second result for a missing key is an empty text; a nil would show as "nil" after the
    // comma.
    EXPECT_EQ(Show("dict:TryGetValue(9)"), "false,");
    EXPECT_NE(ErrorOf("dict:Add(1, 'again')").find("key 1 is present already"), std::string::npos);
    EXPECT_NE(ErrorOf("dict:Get(9)").find("key 9 is not present"), std::string::npos);
    // Removing a missing key gives false, while Get on a missing key and Add on a present one
    // raise.
    EXPECT_EQ(Show("dict:Remove(1), dict:Remove(1), dict:ContainsKey(1), dict:ContainsValue('b'), dict:ToTable()[3]"),
              "true,false,false,true,c");
}

// The length is 5 + 2 = 7. Substring takes a start counted from 0 and a length, so 1 and 4 give
// the four units after the h.
TEST_F(EngineScriptTest, StringCountsUtf16CodeUnits) {
    // é is one code unit, the emoji two.
    EXPECT_EQ(Show("String.Length('h\u00e9llo\U0001F600'), String.Substring('h\u00e9llo\U0001F600', 1, 4), "
                   "String.IndexOf('h\u00e9llo', 'l'), String.IsNullOrEmpty(nil), String.IsNullOrEmpty(''), "
                   "String.IsNullOrWhiteSpace(' \\t'), String.Empty == ''"),
              "7,\u00e9llo,2,true,true,true,true");
    // Split keeps the empty piece between two adjacent separators, hence the double bar.
    EXPECT_EQ(Show("table.concat(String.Split('a,,b', ','), '|'), String.Join('-', {'x', 'y'}), String.Trim('  t  '), "
                   "String.Replace('aXbX', 'X', '--'), String.ToUpper('abc'), String.StartsWith('abc', 'ab')"),
              "a||b,x-y,t,a--b--,ABC,true");
    // Start 2 plus length 5 reaches 7, past the 3 units, and this raises instead of returning a
    // shorter text.
    EXPECT_NE(ErrorOf("String.Substring('abc', 2, 5)").find("lie outside a text of 3"), std::string::npos);
    EXPECT_NE(ErrorOf("String.Split('abc', '')").find("the separator is empty"), std::string::npos);
}
