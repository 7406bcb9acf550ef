// Tree definitions the loader refuses, each with the result and message that say why; the
// encodings it reads; and what a refused load leaves behind (nothing).
#include <nlohmann/json.hpp>

#include "bt_fixture.h"
#include "platform/bt/workspace.h"

namespace {

struct BadDefinition {
    const char* what;
    const char* definition;  // a Lua expression: T(root) for a tree of root, or JSON text
    // The name given by bt.LoadResult.Name, compared whole.
    const char* result;
    // A fragment that may stand anywhere in the loader's message, so a row can leave out the parts
    // it doesn't care about.
    const char* message;
};

// Paths in the messages count from 0, although Lua lists count from 1: the misspelt second child
// is root.children[1]. Two separate limits give TooDeep: 160 levels for the raw text or table, and
// 64 for the tree of nodes. The table nested 5000 deep sits in an unknown field and is still
// reported as TooDeep, not as a bad field. The count '\\255' reaches Lua as '\255', a single byte
// that is not valid UTF-8; its row checks the message only up to the value.
const BadDefinition kBad[] = {
    {"an unknown node type", "T{type='Sequence', children={A'a', {type='Sequnce'}}}", "UnknownNodeType",
     "tree 'bad': root.children[1]: unknown node type 'Sequnce'"},
    {"a decorator without its child", "T{type='Not'}", "MissingChild", "root: Not needs a \"child\""},
    {"a composite without children", "T{type='Sequence', children={}}", "MissingChild",
     "Sequence needs at least 1 child, got 0"},
    {"an if-else short of a branch", "T{type='IfElse', children={A'a', A'b'}}", "MissingChild",
     "IfElse needs 3 children, got 2"},
    {"an if-else with a branch too many", "T{type='IfElse', children={A'a', A'b', A'c', A'd'}}", "TooManyChildren",
     "IfElse needs 3 children, got 4"},
    {"a decorator given children", "T{type='Not', children={A'a'}}", "TooManyChildren", "Not takes one \"child\""},
    {"a state machine without states", "T{type='FSM', states={}}", "MissingChild", "FSM needs at least one state"},
    {"a misspelt field", "T{type='Wait', seconds=1, secconds=2}", "BadField", "root: unknown field 'secconds'"},
    {"a negative wait", "T{type='Wait', seconds=-1}", "BadField", "root.seconds: expected seconds"},
    {"a count that is no number", "T{type='Loop', count='x', child=A'a'}", "BadField",
     "root.count: expected a whole number of at least -1, got \"x\""},
    {"an unknown policy", "T{type='Parallel', exitPolicy='Never', children={A'a'}}", "BadField",
     "expected one of ExitNone, ExitAbortRunningSiblings, got \"Never\""},
    {"weights that do not match the children", "T{type='SelectorProbability', weights={1}, children={A'a', A'b'}}",
     "BadField", "1 weights for 2 children"},
    {"an undeclared property", "T{type='Condition', left={property='hp'}, op='==', right=1}", "UnknownMember",
     "root.left: Probe has no property 'hp'"},
    {"an undeclared method", "T{type='Action', method='Fly'}", "UnknownMember", "Probe has no method 'Fly'"},
    {"a call short of arguments", "T{type='Action', method='Do'}", "BadField",
     "method 'Do' takes 1 argument(s), got 0"},
    {"an argument of the wrong type", "T{type='Action', method='Do', params={{property='n'}}}", "TypeMismatch",
     "root.params[0]: property 'n' is Int32, expected String"},
    {"an unknown agent type", "{name='bad', agentType='Dragon', root=A'a'}", "UnknownAgentType",
     "no agent type 'Dragon' is registered"},
    {"text compared with a number", "T{type='Condition', left={property='n'}, op='==', right='x'}", "TypeMismatch",
     "root.right: cannot use \"x\" (String) as Int32"},
    {"a constant beyond its type", "T{type='Condition', left={property='small'}, op='<', right=300}", "OutOfRange",
     "root.right: 300 does not fit Int8"},
    {"an ordering of booleans", "T{type='Condition', left={property='flag'}, op='<', right=true}", "TypeMismatch",
     "operator < does not apply to Bool"},
    {"properties of different types", "T{type='Condition', left={property='n'}, op='==', right={property='small'}}",
     "TypeMismatch", "property 'small' is Int8, expected Int32"},
    {"a type nothing declares", "T{type='Condition', left={blackboard='a'}, op='==', right=1}", "TypeMismatch",
     "give \"valueType\""},
    {"arithmetic on a boolean", "T{type='Compute', target='flag', left=true, op='+', right=true}", "TypeMismatch",
     "cannot compute with Bool"},
    {"an unknown operator", "T{type='Condition', left={property='n'}, op='=<', right=1}", "BadField",
     "expected a comparison"},
    {"a transition to no state", "T{type='FSM', states={{name='A', transitions={{to='B'}}}}}", "UnknownMember",
     "root.states[0].transitions[0].to: no state 'B'"},
    {"a state given twice", "T{type='FSM', states={{name='A'}, {name='A'}}}", "BadField", "state 'A' is given twice"},
    {"a table that contains itself", "(function() local t = {type='Not'} t.child = t return T(t) end)()", "Cycle",
     "root.child: the table contains itself"},
    {"a value no definition holds", "T{type='Action', method=ws}", "BadField",
     "root.method: a userdata cannot be part of a definition"},
    {"a list with named fields", "T{type='Sequence', children={A'a', extra=1}}", "BadField",
     "root.children: a table mixes a list with named fields"},
    {"a bad value in text that is no UTF-8", "T{type='Loop', count='\\255', child=A'a'}", "BadField",
     "root.count: expected a whole number of at least -1"},
    {"text that is no JSON", "'{\"name\": \"bad\",'", "ParseError", "parse error"},
    {"a key given twice", "'{\"name\": \"a\", \"name\": \"b\"}'", "ParseError", "key 'name' is given twice"},
    {"a tree without a name", "'{\"agentType\": \"Probe\", \"root\": {\"type\": \"Noop\"}}'", "BadField",
     "tree: missing field 'name'"},
    {"a definition that is no object", "'[1, 2]'", "BadField", "tree: expected an object, got array"},
    {"text nested without end", "string.rep('[', 200000)", "TooDeep", "nests deeper than 160 levels"},
    {"a table nested without end",
     "(function() local t = {} for _ = 1, 5000 do t = {t} end return T{type='Noop', extra=t} end)()", "TooDeep",
     "nests deeper than 160 levels"},
    {"a tree beyond the depth limit",
     "(function() local n = A'a' for _ = 1, 64 do n = {type='Not', child=n} end return T(n) end)()", "TooDeep",
     "the tree nests deeper than the depth limit of 64"},
};

class DefinitionsTest : public BtTest {
protected:
    // The base SetUp must come first: it creates bt, ws and the probe type that the helpers and
    // definitions use.
    void SetUp() override {
        BtTest::SetUp();
        // T names each tree 'bad', which is why messages begin with tree 'bad'. TryLoad sends
        // strings to LoadJson and everything else to LoadTable, then joins result and message with
        // '|'. The message must be a string even on success, or the joining would raise an error.
        Run(R"(
            function T(root) return {name = 'bad', agentType = 'Probe', root = root} end
            function TryLoad(def)
                local r, e
                if type(def) == 'string' then r, e = ws:LoadJson(def) else r, e = ws:LoadTable(def) end
                return bt.LoadResult.Name(r) .. '|' .. e
            end)");
    }
    // The definition is pasted into the script as Lua source, so it can call T, A and N or build a
    // table with a function of its own.
    std::string TryLoad(const std::string& definition) {
        return RunAs<std::string>("return TryLoad(" + definition + ")");
    }
};

}  // namespace

TEST_F(DefinitionsTest, BadDefinitionsAreRefusedSayingWhy) {
    for (const auto& c : kBad) {
        std::string got = TryLoad(c.definition);
        // Cutting at the first '|' takes the result name alone; a later '|' in the message does no
        // harm.
        EXPECT_EQ(got.substr(0, got.find('|')), c.result) << c.what << ": " << got;
        EXPECT_NE(got.find(c.message), std::string::npos) << c.what << ": " << got;
    }
    // The workspace is new for this test and no row is valid, so a single name here means a
    // refused load left its tree behind.
    EXPECT_EQ(RunAs<lua_Integer>("return #ws:GetTreeNames()"), 0);
}

TEST_F(DefinitionsTest, SubtreesThatRunEachOtherAreRefused) {
    Run("LoadRoot({type='SubTree', tree='b'}, 'a')");  // b is not loaded yet: that is allowed
    // Tree a already runs b, so loading b with a call of a closes the circle. The call sits inside
    // a sequence, which shows that nested nodes are searched as well as the root. The chain in the
    // message starts from the tree being loaded.
    EXPECT_EQ(
        TryLoad("{name='b', agentType='Probe', root={type='Sequence', children={A'x', {type='SubTree', tree='a'}}}}"),
        "Cycle|tree 'b': subtrees run each other: b -> a -> b");
    EXPECT_EQ(TryLoad("{name='c', agentType='Probe', root={type='SubTree', tree='c'}}"),
              "Cycle|tree 'c': subtrees run each other: c -> c");
    // Replacing a tree counts: a new 'a' that runs 'd', which runs 'a', is refused too.
    Run("LoadRoot({type='SubTree', tree='a'}, 'd')");
    // Here d runs the stored a, and the new a would run d. The check has to follow the new
    // definition of a, since the stored one runs only b and forms no circle. The first six
    // characters are "Cycle|".
    EXPECT_EQ(TryLoad("{name='a', agentType='Probe', root={type='SubTree', tree='d'}}").substr(0, 6), "Cycle|");
    // Only the two accepted loads are listed: b and c were refused and never stored.
    EXPECT_EQ(RunAs<std::string>("return table.concat(ws:GetTreeNames(), ',')"), "a,d");
}

TEST_F(DefinitionsTest, ARefusedLoadKeepsTheTreeItWouldHaveReplaced) {
    Run("LoadRoot(A'old', 'keep') agent = MakeAgent() agent:btsetcurrent('keep')");
    // Sixteen characters cover "UnknownNodeType" and the '|'.
    EXPECT_EQ(TryLoad("{name='keep', agentType='Probe', root={type='Nope'}}").substr(0, 16), "UnknownNodeType|");
    // Setting the tree again by name after the refused load checks what the workspace now holds
    // under 'keep'. The agent has not ticked before, so the call list holds just this one run.
    EXPECT_EQ(RunAs<std::string>("agent:btsetcurrent('keep') agent:btexec() return table.concat(calls, ',')"), "old");
}

TEST_F(DefinitionsTest, TheDepthLimitIsConfigurable) {
    // The limit is set on a config object, which is then assigned to the workspace as a whole.
    Run("local c = bt.WorkspaceConfig.New() c.maxDepth = 3 ws.config = c");
    // With a limit of 3, a decorator over an action loads, and the message after '|' is empty. One
    // more decorator moves the action down to root.child.child, and there it is refused.
    EXPECT_EQ(TryLoad("T{type='Not', child=A'a'}"), "Ok|");
    EXPECT_EQ(TryLoad("T{type='Not', child={type='Not', child=A'a'}}"),
              "TooDeep|tree 'bad': root.child.child: the tree nests deeper than the depth limit of 3");
    // Zero lies just below the allowed range of 1 to 1000, and it raises a Lua error instead of
    // giving a load result.
    EXPECT_NE(ErrorOf("local c = ws.config c.maxDepth = 0 ws.config = c").find("maxDepth must be from 1 to 1000"),
              std::string::npos);
}

TEST_F(DefinitionsTest, BinaryEncodingsCarryTheSameDefinitions) {
    // In these nested braces, a list made only of pairs that start with a string becomes an
    // object. The extra braces around the action therefore make children an array holding one
    // object.
    nlohmann::json definition = {
        {"name", "packed"},
        {"agentType", "Probe"},
        {"root", {{"type", "Sequence"}, {"children", {{{"type", "Action"}, {"method", "Do"}, {"params", {"p"}}}}}}}};
    auto cbor = nlohmann::json::to_cbor(definition);
    auto msgpack = nlohmann::json::to_msgpack(definition);
    struct Encoded {
        const char* format;
        std::vector<uint8_t> bytes;
    } encodings[] = {{"Cbor", cbor}, {"MessagePack", msgpack}};
    for (auto& [format, bytes] : encodings) {
        Run(std::string("local c = ws.config c.fileFormat = bt.FileFormat.") + format + " ws.config = c");
        // Builds the call ws:LoadText(bytes) by hand. lua_insert moves the function below ws,
        // giving the order lua_pcall needs: function, self, argument.
        lua_getglobal(L, "ws");
        lua_getfield(L, -1, "LoadText");
        lua_insert(L, -2);
        // The length is passed because the encoded bytes may include zeros, which would end a C
        // string early.
        lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
        ASSERT_EQ(lua_pcall(L, 2, 2, 0), LUA_OK) << lua_tostring(L, -1);
        // After the call the result is at -2 and its message at -1. Both are popped below, so the
        // next format starts from the same stack.
        EXPECT_EQ(lua_tointeger(L, -2), 0) << format << ": " << lua_tostring(L, -1);
        lua_pop(L, 2);
        // Unloading makes the second format load the tree by itself, not over the one from the
        // first. The returned 'x' only shows that the script ran to its end.
        EXPECT_EQ(RunAs<std::string>("ws:Unload('packed') calls = {} return 'x'"), "x");
    }
    // Text given in another encoding than the configured one is refused, not misread.
    std::string error;
    // This workspace keeps its default config, so the CBOR bytes meet a different format. It has
    // no Probe type either, but reading the bytes fails before agent types matter, hence
    // ParseError and not UnknownAgentType.
    auto ws = engine::bt::Workspace::Create();
    EXPECT_EQ(ws->LoadText(std::string(cbor.begin(), cbor.end()), error), engine::bt::LoadResult::ParseError);
}
