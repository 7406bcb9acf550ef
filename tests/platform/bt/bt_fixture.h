// A script server with the behaviour-tree classes registered, a workspace `ws` and a probe
// agent type whose methods follow a script plan, for the tests of node semantics.
//
// The probe type "Probe" declares the properties flag (Bool), n (Int32), small (Int8) and the
// methods Do(key) -> Int32 and Note(key). Do appends key to `calls` and gives the next status
// of plan[key] (the last one repeats; Success when there is no plan); Note just appends key.
// In trees, A'key' is the action calling Do(key) and N'key' a call of Note(key).
#pragma once

#include <string>

#include "../lua/lua_fixture.h"
#include "platform/bt/registry.h"

class BtTest : public LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        for (const auto& registrar : engine::bt::GetRegistrationFunctions()) registrar(L);
        Run(R"(
            S, F, R = bt.Status.Success, bt.Status.Failure, bt.Status.Running
            ws = bt.Workspace.New()
            ws.random:Seed(7)
            probe = bt.AgentMeta.New("Probe")
            probe:AddProperty("flag", bt.ValueType.Bool)
            probe:AddProperty("n", bt.ValueType.Int32)
            probe:AddProperty("small", bt.ValueType.Int8)
            probe:AddMethod("Do", bt.ValueType.Int32, {bt.ValueType.String})
            probe:AddMethod("Note", nil, {bt.ValueType.String})
            ws:AddAgentMeta(probe)
            calls, plan = {}, {}
            function A(key) return {type = "Action", method = "Do", params = {key}} end
            function N(key) return {method = "Note", params = {key}} end
            function MakeAgent(name)
                local a = bt.Agent.New(ws, "Probe", name or "probe")
                a:RegisterMethod("Do", function(agent, key)
                    calls[#calls + 1] = key
                    local p = plan[key] or {S}
                    local s = p[1]
                    if #p > 1 then table.remove(p, 1) end
                    return s
                end)
                a:RegisterMethod("Note", function(agent, key) calls[#calls + 1] = key end)
                return a
            end
            -- Loads `root` as tree `name`; raises with the loader's message when refused.
            function LoadRoot(root, name)
                local r, e = ws:LoadTable{name = name or "case", agentType = "Probe", root = root}
                if r ~= bt.LoadResult.Ok then error(e, 2) end
            end
            -- Ticks a fresh agent on `root` `ticks` times: the statuses as letters, then the calls.
            function RunCase(root, p, ticks)
                LoadRoot(root)
                plan, calls = p, {}
                agent = MakeAgent()
                agent:btsetcurrent("case")
                local out = {}
                for _ = 1, ticks do
                    local s = agent:btexec()
                    out[#out + 1] = ("ISFR"):sub(s + 1, s + 1)
                end
                return table.concat(out) .. "|" .. table.concat(calls, ",")
            end
        )");
    }

    // The statuses and calls of RunCase.
    std::string Case(const std::string& root, const std::string& plan, int ticks) {
        return RunAs<std::string>("return RunCase(" + root + ", " + plan + ", " + std::to_string(ticks) + ")");
    }
};

// One row of a semantics table: a tree, a plan, the ticks to run and what they give.
struct SemanticsCase {
    const char* what;
    const char* root;
    const char* plan;
    int ticks;
    const char* expected;  // the statuses as letters (S, F, R, I), "|", the calls
};
