// Trees whose actions and conditions are script functions, on agents with typed properties:
// what a script function's result means, conditions, assignments and computations over
// properties and the blackboard, preconditions and effectors, and the misuse that is refused.
#include "bt_fixture.h"

namespace {

class ScriptTest : public BtTest {
protected:
    // Ticks a fresh probe agent once on `root` (a Lua table expression) and gives the status.
    lua_Integer TickOnce(const std::string& root) {
        // LoadRoot stores the tree under the name 'case'. The agent is made anew each time, so no
        // property value or running node carries over from an earlier call.
        return RunAs<lua_Integer>("LoadRoot(" + root +
                                  ") agent = MakeAgent() agent:btsetcurrent('case') return agent:btexec()");
    }
};

}  // namespace

TEST_F(ScriptTest, AScriptFunctionsResultIsTheActionsStatus) {
    // Statuses are compared as numbers: 1 is success, 2 failure and 3 running. Nil and true count
    // as success and false as failure, while any other value that is no status, and a raised
    // error, fail the action.
    const std::pair<const char*, lua_Integer> cases[] = {
        {"return nil", 1},
        {"return true", 1},
        {"return false", 2},
        {"return bt.Status.Running", 3},
        {"return bt.Status.Failure", 2},
        {"return 7", 2},
        {"return 'done'", 2},
        {"return {}", 2},
        {"error('boom')", 2},
    };
    for (auto& [body, status] : cases)
        EXPECT_EQ(TickOnce(std::string("{type='Action', method=function(agent) ") + body + " end}"), status) << body;
    // The logs are searched after the loop, so it does not matter which case wrote a message.
    EXPECT_TRUE(Logged(engine::LogType::Error, "gave 7, which is no status"));
    EXPECT_TRUE(Logged(engine::LogType::Error, "boom"));
    // The message places the failure by agent, tree, node number and node type. A method given as
    // a function has no name to show, so 'function' stands in its place.
    EXPECT_TRUE(
        Logged(engine::LogType::Error, "bt: agent 'probe', tree 'case', node 1 (Action): method 'function' failed"));
}

TEST_F(ScriptTest, ScriptFunctionsSeeTheAgentAndTheirArguments) {
    // Plain parameters are passed as written, while {property='n'} is read from the agent, where n
    // is still 0. The function returns nothing, which counts as success.
    EXPECT_EQ(TickOnce(R"({type='Action', method=function(agent, a, b, c)
                           seen = agent.name .. ':' .. a .. ':' .. tostring(b) .. ':' .. c
                         end, params={7, true, {property='n'}}})"),
              1);
    EXPECT_EQ(RunAs<std::string>("return seen"), "probe:7:true:0");
    // A declared method gets its arguments converted to the declared types; a named method with
    // no implementation fails the action.
    EXPECT_EQ(TickOnce("{type='Action', method='Do', params={'k'}}"), 1);
    // Registering nil takes the implementation away while the declaration stays, so the tree
    // already set on this agent is still valid and the action fails only when it is ticked.
    EXPECT_EQ(RunAs<lua_Integer>("agent:RegisterMethod('Do', nil) return agent:btexec()"), 2);
    EXPECT_TRUE(Logged(engine::LogType::Error, "has no implementation of method 'Do'"));
}

TEST_F(ScriptTest, ConditionsCompareTypedValues) {
    // One agent serves all the cases, since its property and blackboard values must outlast each
    // reload. That is why the loop does not use TickOnce, which would make a new agent with n at
    // 0.
    Run("agent = MakeAgent() agent:Set('n', 5) agent.blackboard:Set('limit', 5)");
    const std::pair<const char*, lua_Integer> cases[] = {
        {"{left={property='n'}, op='==', right=5}", 1},
        {"{left={property='n'}, op='<', right=5}", 2},
        {"{left={property='n'}, op='>=', right={blackboard='limit'}}", 1},
        {"{left={property='n'}, op='Less', right=6}", 1},
        {"{left=5.0, op='==', right={property='n'}}", 1},  // an integral float fits an Int32
        {"{left={property='flag'}, op='!=', right=true}", 1},
        {"{method=function(agent) return agent:Get('n') == 5 end}", 1},
        {"{left={method=function() return 2.5 end}, op='>', right=2, valueType='Double'}", 1},
        {"{left={blackboard='missing'}, op='==', right={property='n'}}", 2},              // logged
        {"{left={method=function() return 'x' end}, op='==', right={property='n'}}", 2},  // logged
    };
    for (auto& [condition, status] : cases) {
        // Each case is a bare table, so a function called on the spot adds the node type to it
        // before the table reaches LoadRoot.
        std::string root = std::string("(function() local c = ") + condition + " c.type = 'Condition' return c end)()";
        // The tree is set again after each load so that the agent runs the condition just loaded.
        EXPECT_EQ(RunAs<lua_Integer>("LoadRoot(" + root + ") agent:btsetcurrent('case') return agent:btexec()"), status)
            << condition;
    }
    EXPECT_TRUE(Logged(engine::LogType::Error, "blackboard has no entry 'missing'"));
    // A script function's result is known only at the tick, so a wrong type shows up as a logged
    // failure of the condition and not as a load error.
    EXPECT_TRUE(Logged(engine::LogType::Error, "cannot use \"x\" (String) as Int32"));
    // The loader picked the type from the property: the node is a ConditionInt32.
    EXPECT_EQ(RunAs<std::string>(R"(
        LoadRoot{type='Condition', left={property='n'}, op='==', right=5}
        local c = ws:GetTree('case').root
        return tostring(c):match('^[%w.]+') .. ' ' .. bt.ValueType.Name(c.valueType) .. ' ' .. c.left)"),
              "bt.ConditionInt32 Int32 property 'n'");
}

// The sequence takes n from 0 to 40, then to 42, copies 42 to the blackboard, and stops at 100 * 2
// = 200, which is above the Int8 maximum of 127. The earlier steps are not undone by the failure.
TEST_F(ScriptTest, AssignmentsAndComputationsChangeTheAgent) {
    Run(R"(
        LoadRoot{type='Sequence', children={
            {type='Assignment', target='n', value=40},
            {type='Compute', target={property='n'}, left={property='n'}, op='+', right=2},
            {type='Assignment', target={blackboard='copy'}, value={property='n'}},
            {type='Compute', target={property='small'}, left=100, op='*', right=2}}}
        agent = MakeAgent()
        agent:btsetcurrent('case'))");
    // The last computation overflows Int8: it fails and leaves the property as it was.
    EXPECT_EQ(RunAs<lua_Integer>("return agent:btexec()"), 2);
    EXPECT_EQ(RunAs<lua_Integer>("return agent:Get('n')"), 42);
    EXPECT_EQ(RunAs<lua_Integer>("return agent.blackboard:Get('copy')"), 42);
    // The blackboard entry takes the type of the property it was copied from, Int32, though a Lua
    // integer is 64 bits wide.
    EXPECT_EQ(RunAs<lua_Integer>("return bt.ValueType.Int32 == agent.blackboard:TypeOf('copy') and 1 or 0"), 1);
    EXPECT_EQ(RunAs<lua_Integer>("return agent:Get('small')"), 0);
    EXPECT_TRUE(Logged(engine::LogType::Error, "Int8 overflow: 100 * 2"));
}

// An effector with a 'when' follows that result alone, and one without follows both success and
// failure. Over the three ticks n goes 0, 1, 2 and small goes 0, 1, 2.
TEST_F(ScriptTest, PreconditionsGateANodeAndEffectorsFollowItsResult) {
    Run(R"(
        LoadRoot{type='Action', method='Do', params={'a'},
                 preconditions={{left={property='flag'}, op='==', right=true}},
                 effectors={{when='Success', target='n', value=1},
                            {when='Failure', target='n', value=2},
                            {target='small', left={property='small'}, op='+', right=1}}}
        agent = MakeAgent()
        agent:btsetcurrent('case'))");
    EXPECT_EQ(RunAs<lua_Integer>("return agent:btexec()"), 2);  // the precondition does not hold
    // A node held back by its precondition reports failure, but its method is not called and none
    // of its effectors run, not even the one for 'Failure'.
    EXPECT_EQ(RunAs<std::string>("return table.concat(calls, ',') .. agent:Get('n') .. agent:Get('small')"), "00");
    EXPECT_EQ(RunAs<lua_Integer>("agent:Set('flag', true) return agent:btexec()"), 1);
    EXPECT_EQ(RunAs<std::string>("return table.concat(calls, ',') .. agent:Get('n') .. agent:Get('small')"), "a11");
    EXPECT_EQ(RunAs<lua_Integer>("plan.a = {F} return agent:btexec()"), 2);
    // The method ran and failed this time, so the 'Failure' effector sets n to 2 and the
    // unconditional one raises small from 1 to 2.
    EXPECT_EQ(RunAs<std::string>("return agent:Get('n') .. agent:Get('small')"), "22");
}

TEST_F(ScriptTest, PropertiesKeepTheirTypesAndLimits) {
    Run("agent = MakeAgent()");
    EXPECT_NE(ErrorOf("agent:Set('small', 128)").find("property 'small': 128 does not fit Int8"), std::string::npos);
    // A fraction is refused rather than rounded, whereas an integral float such as 5.0 is accepted
    // as an Int32 in the conditions above.
    EXPECT_NE(ErrorOf("agent:Set('n', 1.5)").find("1.5 does not fit Int32"), std::string::npos);
    // Numbers are not read as truth values, so 1 does not become true.
    EXPECT_NE(ErrorOf("agent:Set('flag', 1)").find("cannot use 1 (Int64) as Bool"), std::string::npos);
    EXPECT_NE(ErrorOf("agent:Set('hp', 1)").find("Probe has no property 'hp'"), std::string::npos);
    EXPECT_NE(ErrorOf("agent:Get('hp')").find("Probe has no property 'hp'"), std::string::npos);
    Run("agent:Set('small', -128)");
    EXPECT_EQ(RunAs<lua_Integer>("return agent:Get('small')"), -128);
    // Typed descriptors take only values of their type.
    EXPECT_EQ(RunAs<lua_Integer>("local p = probe:GetProperty('small') p:Set(agent, 127) return p:Get(agent)"), 127);
    // Here the descriptor's own int8 argument check refuses the value, hence a different message
    // from the one agent:Set gives for 128.
    EXPECT_NE(ErrorOf("probe:GetProperty('small'):Set(agent, 300)").find("out of range for int8"), std::string::npos);
    EXPECT_EQ(RunAs<std::string>("return tostring(probe:GetProperty('small')):match('^[%w.]+')"), "bt.PropertyInt8");
    EXPECT_EQ(RunAs<lua_Integer>("return bt.PropertyInt8.Min + bt.PropertyUInt16.Max"), -128 + 65535);
    // A descriptor of another agent type is refused rather than read at a wrong slot.
    Run(R"(other = bt.AgentMeta.New('Other') other:AddProperty('x', bt.ValueType.Int8) ws:AddAgentMeta(other))");
    EXPECT_NE(ErrorOf("other:GetProperty('x'):Get(agent)").find("is not a property of Probe agents"),
              std::string::npos);
    // Declarations are fixed once agents exist.
    EXPECT_NE(ErrorOf("probe:AddProperty('late', bt.ValueType.Int32)").find("is in use"), std::string::npos);
    // Scripts can supply an implementation only for a method that the agent type declares.
    EXPECT_NE(ErrorOf("agent:RegisterMethod('Fly', function() end)").find("declares no method 'Fly'"),
              std::string::npos);
}

TEST_F(ScriptTest, AnAgentCannotBeTickedOrRetargetedFromInsideItsOwnTick) {
    Run(R"(
        LoadRoot({type='Sequence', children={
            {type='Action', method=function(agent) inner = agent:btexec() end},
            {type='Action', method=function(agent) agent:btsetcurrent('case') end}}})
        agent = MakeAgent()
        agent:btsetcurrent('case'))");
    // The nested tick only logs and gives 0, so the first action returns nothing and succeeds. The
    // sequence then reaches the second action, where changing the tree fails and makes the whole
    // tick give 2.
    EXPECT_EQ(RunAs<lua_Integer>("return agent:btexec()"), 2);
    EXPECT_EQ(RunAs<lua_Integer>("return inner"), 0);
    EXPECT_TRUE(Logged(engine::LogType::Error, "was ticked while it ticks"));
    EXPECT_TRUE(Logged(engine::LogType::Error, "cannot change its tree while it ticks"));
}

// The subtree is looked up by name when it starts, so the outer tree stays set on the agent while
// 'inner' is replaced, unloaded and loaded for another agent type.
TEST_F(ScriptTest, SubtreesRunOtherTreesOnTheSameAgent) {
    Run(R"(
        LoadRoot(A'inner', 'inner')
        LoadRoot({type='Sequence', children={A'a', {type='SubTree', tree='inner'}}})
        agent = MakeAgent()
        agent:btsetcurrent('case'))");
    EXPECT_EQ(RunAs<std::string>("agent:btexec() return table.concat(calls, ',')"), "a,inner");
    // A reloaded subtree is picked up the next time it starts; an unloaded one fails.
    Run("calls = {} LoadRoot(A'reloaded', 'inner')");
    EXPECT_EQ(RunAs<std::string>("agent:btexec() return table.concat(calls, ',')"), "a,reloaded");
    // Action 'a' still succeeds; it is the subtree node that fails, and the sequence with it.
    EXPECT_EQ(RunAs<lua_Integer>("ws:Unload('inner') return agent:btexec()"), 2);
    EXPECT_TRUE(Logged(engine::LogType::Error, "tree 'inner' is not loaded"));
    // A tree for another agent type would read properties this agent does not have.
    Run(R"(other = bt.AgentMeta.New('Other') ws:AddAgentMeta(other)
           assert(ws:LoadTable{name = 'inner', agentType = 'Other', root = {type = 'Noop'}} == bt.LoadResult.Ok))");
    // Loading the tree was accepted, so the mismatch is found only when the subtree starts on a
    // Probe agent.
    EXPECT_EQ(RunAs<lua_Integer>("return agent:btexec()"), 2);
    EXPECT_TRUE(Logged(engine::LogType::Error, "tree 'inner' is for Other agents"));
    // The same mismatch raises an error in the calling script here, because there is no node to
    // fail.
    EXPECT_NE(ErrorOf("agent:btsetcurrent('inner')").find("tree 'inner' is for Other agents, not Probe"),
              std::string::npos);
}
