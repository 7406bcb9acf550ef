// What each composite does with its children's results, tick by tick.
#include "bt_fixture.h"

namespace {

// The calls column runs on across ticks without a mark between them. For the resumed sequence with
// b={R, S}, tick 1 calls a and b and gives R; tick 2 goes back to b, not a, then reaches c and
// gives S: "RS|a,b,b,c". In the if-else row with c={R, S, F}, the F is never used, because once c
// has succeeded tick 3 resumes t without asking c again. A selector loop differs: it asks a again
// on each tick, even while b is running.
const SemanticsCase kComposites[] = {
    {"a sequence runs its children in order", "{type='Sequence', children={A'a', A'b'}}", "{}", 1, "S|a,b"},
    {"a sequence stops at a failure", "{type='Sequence', children={A'a', A'b'}}", "{a={F}}", 1, "F|a"},
    {"a sequence resumes its running child without rerunning the ones before",
     "{type='Sequence', children={A'a', A'b', A'c'}}", "{b={R, S}}", 2, "RS|a,b,b,c"},
    {"a finished tree starts over on the next tick", "{type='Sequence', children={A'a', A'b'}}", "{}", 2, "SS|a,b,a,b"},
    {"a selector stops at a success", "{type='Selector', children={A'a', A'b'}}", "{}", 1, "S|a"},
    {"a selector tries the next child after a failure", "{type='Selector', children={A'a', A'b'}}", "{a={F}}", 1,
     "S|a,b"},
    {"a selector fails when all children fail", "{type='Selector', children={A'a', A'b'}}", "{a={F}, b={F}}", 1,
     "F|a,b"},
    {"a selector resumes its running child", "{type='Selector', children={A'a', A'b'}}", "{a={F}, b={R, F}}", 2,
     "RF|a,b,b"},
    {"if-else takes the then-branch", "{type='IfElse', children={A'c', A't', A'e'}}", "{}", 1, "S|c,t"},
    {"if-else takes the else-branch with the else result", "{type='IfElse', children={A'c', A't', A'e'}}",
     "{c={F}, e={F}}", 1, "F|c,e"},
    {"if-else waits for a running condition, then keeps its branch", "{type='IfElse', children={A'c', A't', A'e'}}",
     "{c={R, S, F}, t={R, S}}", 3, "RRS|c,c,t,t"},
    {"a selector loop resumes its running child while the ones before keep failing",
     "{type='SelectorLoop', children={A'a', A'b'}}", "{a={F}, b={R, R, S}}", 3, "RRS|a,b,a,b,a,b"},
    {"a selector loop gives way to a higher child that stops failing", "{type='SelectorLoop', children={A'a', A'b'}}",
     "{a={F, R, S}, b={R}}", 3, "RRS|a,b,a,a"},
    {"a selector loop fails when all children fail", "{type='SelectorLoop', children={A'a', A'b'}}", "{a={F}, b={F}}",
     1, "F|a,b"},
    {"a zero weight is never drawn", "{type='SelectorProbability', weights={0, 1, 0}, children={A'a', A'b', A'c'}}",
     "{b={R, F}}", 2, "RF|b,b"},
};

using CompositesTest = BtTest;

}  // namespace

TEST_F(CompositesTest, EachCompositeCombinesItsChildren) {
    // Each row replaces the tree "case" and gets a fresh agent, plan and call list, so rows can't
    // affect one another.
    for (const auto& c : kComposites) EXPECT_EQ(Case(c.root, c.plan, c.ticks), c.expected) << c.what;
}

// Tick 1: a fails, x succeeds, y runs, giving R. Tick 2: a succeeds, giving S, and the sequence is
// aborted. Tick 3: a fails again and the sequence starts at x. Had it kept its place, the last
// calls would be a,y instead of a,x,y.
TEST_F(CompositesTest, ASelectorLoopAbortsTheChildThatLostItsTurn) {
    // The running sequence loses to the first child; aborting it means its next run starts from
    // its first child again.
    EXPECT_EQ(Case("{type='SelectorLoop', children={A'a', {type='Sequence', children={A'x', A'y'}}}}",
                   "{a={F, S, F}, y={R}}", 3),
              "RSR|a,x,y,a,a,x,y");
}

// One agent is used for all the runs of an Orders call. Each tick finishes the whole sequence, so
// the next tick draws a new order. Do looks up the global calls when it runs, which is why a new
// table can be assigned before each tick.
TEST_F(CompositesTest, RandomOrdersArePermutationsThatFollowTheSeed) {
    // Every child runs once in a sequence; the seed fixes the order, and over many runs each
    // child comes first sometimes.
    Run(R"(
        LoadRoot({type='RandomSequence', children={A'a', A'b', A'c', A'd'}})
        function Orders(seed, runs)
            ws.random:Seed(seed)
            plan, calls = {}, {}
            local a = MakeAgent()
            a:btsetcurrent("case")
            local orders = {}
            for i = 1, runs do
                calls = {}
                assert(a:btexec() == S)
                orders[i] = table.concat(calls)
            end
            return orders
        end)");
    // Sorting the letters of each order must give "abcd", which catches both a skipped and a
    // repeated child. With equal chances, one given child would miss first place in all 40 runs
    // about once in 100,000 seeds, and the fixed seed makes the outcome repeatable.
    EXPECT_TRUE(RunAs<bool>(R"(
        local one, two = Orders(3, 40), Orders(3, 40)
        local firsts = {}
        for i = 1, 40 do
            if one[i] ~= two[i] then return false end
            local sorted = {one[i]:byte(1, -1)}
            table.sort(sorted)
            if string.char(table.unpack(sorted)) ~= "abcd" then return false end
            firsts[one[i]:sub(1, 1)] = true
        end
        return firsts.a and firsts.b and firsts.c and firsts.d or false)"));
    // A random selector stops at the first success in its drawn order.
    EXPECT_EQ(RunAs<lua_Integer>(R"(
        LoadRoot({type='RandomSelector', children={A'a', A'b', A'c'}})
        plan, calls = {}, {}
        local a = MakeAgent()
        a:btsetcurrent("case")
        a:btexec()
        return #calls)"),
              1);
}

TEST_F(CompositesTest, SelectorProbabilityDrawsByWeight) {
    // Every drawn child succeeds at once, so 4000 ticks make 4000 calls. Weights 1 and 3 give b an
    // expected 4000 * 3/4 = 3000 calls with a standard deviation of about 27, so the margin of 200
    // is wide.
    EXPECT_TRUE(RunAs<bool>(R"(
        LoadRoot({type='SelectorProbability', weights={1, 3}, children={A'a', A'b'}})
        plan, calls = {}, {}
        local a = MakeAgent()
        a:btsetcurrent("case")
        for _ = 1, 4000 do a:btexec() end
        local b = 0
        for _, k in ipairs(calls) do if k == 'b' then b = b + 1 end end
        return #calls == 4000 and b > 2800 and b < 3200)"));
}

TEST_F(CompositesTest, ARunningNodeKeepsItsPlaceAcrossTicksOfTheAgentTask) {
    // The task tree shows where the agent is: the sequence is on its second child.
    Run("RunCase({type='Sequence', children={A'a', A'b'}}, {b={R}}, 1)");
    // RunCase leaves its agent in a global, so its tasks can be read after the tick. Positions
    // count from 0: 1 is the child b.
    EXPECT_EQ(RunAs<lua_Integer>("return agent.rootTask:GetChild(0).position"), 1);
    EXPECT_EQ(RunAs<std::string>("return tostring(agent.rootTask:GetChild(0).node.typeName)"), "Sequence");
    // 3 is Running, the status RunCase turns into the fourth letter of "ISFR".
    EXPECT_EQ(RunAs<lua_Integer>("return agent.rootTask:GetChild(0):GetChild(1).status"), 3);
}
