/*
 * Runs short Lua snippets against the classes bound for scripts and compares the text they return
 * with the expected text, often checking the native side for the same effect. Eval is the common
 * path: a snippet's result comes back as a string, and a raised script error as text holding
 * "error:", so both are plain string checks. BindingsTest brings up the script side with a main
 * module; ActivityCallsTest adds an activity that records its calls, and AppHooksTest binds the
 * AppInterface hooks. Globals set by one Eval are still there for the next one in the same test,
 * and several tests depend on that.
 */
#include "assets/asset_manager.h"
#include "assets/model_prefab_desc.h"
#include "assets/particle_desc.h"
#include "assets/ui_prefab_desc.h"
#include "build_settings.h"
#include "core/app_interface.h"
#include "core/game_constants.h"
#include "platform/android/activity.h"
#include "platform/engine/game_object.h"
#include "platform/engine/task.h"
#include "platform/lua/class.h"
#include "script_fixture.h"

using namespace GameClient;
using engine::LogType;

namespace {
// The main module returns an empty table, which is enough for a test to require 'main' and hang
// its own functions on it.
struct BindingsTest : ScriptTest {
    void SetUp() override {
        ScriptTest::SetUp();
        // A fatal failure here makes the test framework skip the test body, but it returns from
        // this function only: a derived SetUp that called it still runs its remaining lines.
        ASSERT_TRUE(Load("return {}"));
    }
};
}  // namespace

// Works from a table of class names: each must be a table in Lua, show one sample member and read
// nil for the hidden ones. A name missing from both lists is not checked, so a newly hidden member
// needs its own entry.
TEST_F(BindingsTest, ClassesAppearUnderTheirDottedNamesWithoutTheirHiddenMembers) {
    struct Case {
        const char* cls;
        const char* visible;
        std::vector<const char*> hidden;
    };
    // A null visible member leaves only the table check and the hidden list; with an empty hidden
    // list too, as for AppInterface, the case proves just that the class exists.
    const Case cases[] = {
        {"GameClient.ScriptManager", "CallFunction", {"GetLuaTraceback"}},
        {"GameClient.SdkHelper",
         "DoSdkEvent",
         {"GetPermissionGranted", "SetPermissionGranted", "SetDitchID", "OnSdkEvent", "Start", "Update"}},
        {"GameClient.GameConfig", "GetClientConfig", {"SetClientConfig"}},
        {"GameClient.FileUtils", "CombinePath", {"GetStringFromFile", "WriteStringToFile"}},
        {"GameClient.JsonConverter", "ParseJsonToLua", {"ParseJson", "ToJsonString"}},
        {"GameClient.GameTool", "CallAndroidFunc", {"ScanFile", "TakeSnapshot", "HttpSecretKey"}},
        {"GameClient.HttpRequest", "CreateGetRequest", {"CreateGetRequestCoroutine", "CreatePosRequestCoroutine"}},
        {"GameClient.ZipUtility", "ZipData", {"CreateZipFile", "GetUnzipData"}},
        {"GameClient.UserRecord", "GetString", {}},
        {"GameClient.GameStateMachine", "ChangeState", {}},
        {"GameClient.SqliteTool", "New", {}},
        {"GameClient.AssetConfig", "PersistentDataPath", {}},
        {"GameClient.GameConstants", "LoadingWords", {}},
        {"GameClient.AppInterface", nullptr, {}},
        {"GameClient.SdkHelper.SdkEvent", "New", {}},
        {"GameClient.AssetManager",
         "InitDependency",
         {"AddDependency", "AddTask", "GetAssetObjWithType", "GetDependency", "Start", "Stop", "Update"}},
        {"GameClient.AssetPathCache", "GetBundlePath", {"ClearBundleCrcMap", "UpdateBundleCrcMap"}},
        {"GameClient.AssetBundleLoader", nullptr, {}},
    };
    for (const auto& c : cases) {
        std::string cls = c.cls;
        EXPECT_EQ(Eval("return type(" + cls + ")"), "table") << cls;
        // Singletons carry their operations on the instance; hidden names read nil on both.
        bool singleton = Eval("return " + cls + ".GetInstance ~= nil") == "true";
        // For a class with GetInstance the members are looked up on the object it returns, for
        // example "GameClient.SdkHelper.GetInstance().DoSdkEvent"; for the others on the class
        // table itself.
        std::string where = singleton ? cls + ".GetInstance()" : cls;
        if (c.visible) {
            EXPECT_NE(Eval("return " + where + "." + c.visible), "nil") << cls << "." << c.visible;
        }
        // Both places are read because a member could be left off the class table and still be
        // reachable through the instance. Without GetInstance the two expressions are the same.
        for (const char* h : c.hidden) {
            EXPECT_EQ(Eval("return " + cls + "." + h), "nil") << cls << "." << h;
            EXPECT_EQ(Eval("return " + where + "." + h), "nil") << cls << "." << h;
        }
    }
}

TEST_F(BindingsTest, ScriptsCallTheShellThroughTheirClasses) {
    GameConfig::SetClientConfig("Answer", "42");
    EXPECT_EQ(Eval("return GameClient.GameConfig.GetClientConfigInt('Answer', 0)"), "42");
    EXPECT_EQ(Eval("return GameClient.GameConfig.ClientConfigMap.Answer"), "42");
    // Script lists count from 1, so LoadingWords[3] in Lua is element 2 of the C++ array.
    EXPECT_EQ(Eval("return GameClient.GameConstants.LoadingWords[3]"), GameConstants::LoadingWords[2]);
    // Two levels of escaping apply: the C++ literal gives Lua the source 'a\\b', which is the
    // string a\b. The result a/b/c thus shows the backslash turned into a slash as well as the
    // join.
    EXPECT_EQ(Eval("return GameClient.FileUtils.CombinePath('a\\\\b', 'c')"), "a/b/c");
    EXPECT_EQ(Eval("return GameClient.ZipUtility.UnzipData(GameClient.ZipUtility.ZipData('hello'))"), "hello");
    // The host, called by a script: the out form answers a call by name alone.
    Eval("local M = require('main') function M.Seven() return 7 end");
    // The script gets the success flag first and the function's own result second, hence "true 7".
    EXPECT_EQ(Eval("local ok, r = GameClient.ScriptManager.GetInstance():CallFunction('Seven') "
                   "return tostring(ok) .. ' ' .. tostring(r)"),
              "true 7");
    EXPECT_EQ(Eval("return GameClient.ScriptManager.GetInstance():GetMemory() > 0"), "true");
    // A database of the script's own, with values bound as parameters.
    std::string db = dir / "persistent/s.qdb";
    // The quote in "it's" would end an SQL literal if it were pasted into the statement, so
    // finding the row again proves the binding. Read() has to come before GetInt64, whose column
    // index starts at 0, and the value is taken into v before CloseDB.
    EXPECT_EQ(Eval("local t = GameClient.SqliteTool.New() "
                   "t:OpenDB(GameClient.SqliteTool.ConnectionString('" +
                   db +
                   "')) "
                   "t:ExecuteCmd('CREATE TABLE k(a, b)') "
                   "t:ExecuteCmd('INSERT INTO k VALUES (?, ?)', {\"it's\", 5}) "
                   "local r = t:ExecuteQuery('SELECT b FROM k WHERE a = ?', {\"it's\"}) "
                   "r:Read() local v = r:GetInt64(0) t:CloseDB() return v"),
              "5");
}

// ParseJsonToLua returns a flag and a value: true with the parsed value, or false with an error
// text in the value's place. The snippets see these as ok and v.
TEST_F(BindingsTest, ParseJsonToLua) {
    struct Case {
        const char* json;
        const char* script;
        const char* want;
    };
    // What the cases fix: a null reads as nil but keeps its place in an array, so v[3] is still 3;
    // the last of two equal keys wins; 18446744073709551615 is above the largest signed 64-bit
    // integer and becomes a float; empty or blank text succeeds with nil. The select('#') case
    // shows that this nil is really returned as a second value. Cut-off text, trailing characters
    // and a byte that is not valid UTF-8 fail.
    const Case cases[] = {
        {R"([10, "a", {"k": false}])", "return tostring(ok) .. v[1] .. v[2] .. tostring(v[3].k) .. math.type(v[1])",
         "true10afalseinteger"},
        {R"({"n": null, "m": 1})", "return tostring(v.n) .. v.m", "nil1"},
        {R"([1, null, 3])", "return tostring(v[2]) .. v[3]", "nil3"},
        {R"({"a": 1, "a": 2})", "return v.a", "2"},
        {R"({"f": 1.5, "big": 18446744073709551615})", "return math.type(v.f) .. math.type(v.big)", "floatfloat"},
        {R"("just text")", "return v", "just text"},
        {"", "return tostring(ok) .. tostring(v) .. select('#', GameClient.JsonConverter.ParseJsonToLua(''))",
         "truenil2"},
        {"  \n ", "return tostring(ok) .. tostring(v)", "truenil"},
        {R"({"a": )", "return tostring(ok) .. ' ' .. tostring(v:find('ParseJsonToLua') ~= nil)", "false true"},
        {R"({"a": 1} x)", "return tostring(ok)", "false"},
        {"[\"\xff\"]", "return tostring(ok)", "false"},
    };
    for (const auto& c : cases) {
        // The level-two long bracket lets quotes, backslashes and single closing brackets of the
        // JSON through without escaping. The text goes into a global because the next Eval is a
        // separate chunk and would not see a local.
        Eval("json = [==[" + std::string(c.json) + "]==]");
        EXPECT_EQ(Eval(std::string("local ok, v = GameClient.JsonConverter.ParseJsonToLua(json) ") + c.script), c.want)
            << c.json;
        // Successful and failed parses alike must leave the Lua stack empty; a value left behind
        // would pile up with each call.
        EXPECT_EQ(lua_gettop(host().GetLuaState()), 0);
    }
    // Nesting: the limit holds, one level more is refused with a clear text and no crash.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // Exactly the permitted depth, to pair with the refusal below. Brackets need no escaping
    // inside a quoted Lua string.
    Eval("json = '" + nested(ScriptRaw::kMaxJsonDepth) + "'");
    EXPECT_EQ(Eval("local ok, v = GameClient.JsonConverter.ParseJsonToLua(json) return type(v[1][1])"), "table");
    Eval("json = '" + nested(100000) + "'");
    std::string deep = Eval("local ok, v = GameClient.JsonConverter.ParseJsonToLua(json) return tostring(ok) .. v");
    // rfind with position 0 matches at the start only, so this is a "begins with" check; the error
    // text follows the flag directly.
    EXPECT_EQ(deep.rfind("false", 0), 0u);
    EXPECT_NE(deep.find("nesting deeper than"), std::string::npos);
    // Not text at all: an argument error to the script.
    EXPECT_NE(Eval("return GameClient.JsonConverter.ParseJsonToLua({})").find("error:"), std::string::npos);
}

namespace {
// Installs an activity under the player class name and has an answer ready for "Foo" alone; a call
// to another method, such as NoSuchMethod, comes back to the script as an error.
struct ActivityCallsTest : BindingsTest {
    std::shared_ptr<engine::android::Activity> activity;
    void SetUp() override {
        BindingsTest::SetUp();
        activity = engine::android::InstallActivity(build_settings::kAndroidPlayerClass);
        activity->Answer("Foo", nullptr);
    }
    // The activity is registered by class name outside the fixture, so it has to be uninstalled
    // here or it would outlast the test.
    void TearDown() override {
        engine::android::UninstallActivity(build_settings::kAndroidPlayerClass);
        BindingsTest::TearDown();
    }
    // "true 7 x": the arguments of a call as text, each of the types a script call can give.
    static std::string Text(const engine::android::JavaArgs& args) {
        std::string out;
        for (const auto& a : args) {
            if (!out.empty()) out += ' ';
            if (auto* b = std::get_if<bool>(&a))
                out += *b ? "true" : "false";
            else if (auto* i = std::get_if<int32_t>(&a))
                out += std::to_string(*i);
            else if (auto* t = std::get_if<std::string>(&a))
                out += *t;
            else
                out += "?";
        }
        return out;
    }
    // With no calls recorded this gives an empty record, so the caller's comparisons fail
    // normally; back() on an empty vector would be undefined behaviour.
    engine::android::Activity::CallRecord LastCall() {
        auto calls = activity->calls();
        return calls.empty() ? engine::android::Activity::CallRecord{} : calls.back();
    }
};
}  // namespace

TEST_F(ActivityCallsTest, CallAndroidFuncPassesBooleansNumbersAndStringsOnly) {
    // Of the eight arguments after the method name, the table, the nil and the function are
    // dropped without an error, and the rest keep their order. Fractions are cut toward zero: 7.9
    // arrives as 7 and -2.5 as -2, where rounding down would give -3.
    EXPECT_EQ(Eval("local r = {GameClient.GameTool.CallAndroidFunc('Foo', true, 7, 'x', {}, nil, print, 7.9, -2.5)} "
                   "return #r .. tostring(r[1])"),
              "1true");
    auto call = LastCall();
    EXPECT_EQ(call.method, "Foo");
    EXPECT_FALSE(call.onUiThread);
    EXPECT_EQ(Text(call.args), "true 7 x 7 -2");
    // A number that no 32-bit parameter holds is refused, not wrapped.
    activity->ClearCalls();
    EXPECT_NE(Eval("return GameClient.GameTool.CallAndroidFunc('Foo', 2^40)").find("32-bit"), std::string::npos);
    // The refusal comes before the activity is reached: after the clearing above, no call has been
    // recorded.
    EXPECT_TRUE(activity->calls().empty());
    // The activity's own errors reach the script.
    EXPECT_NE(Eval("return GameClient.GameTool.CallAndroidFunc('NoSuchMethod')").find("error:"), std::string::npos);
}

TEST_F(ActivityCallsTest, CallAndroidFuncOnUIThreadCallsLaterOnThatThread) {
    EXPECT_EQ(Eval("return GameClient.GameTool.CallAndroidFuncOnUIThread('Foo', false, 'y')"), "true");
    // The script's true does not mean the call has run yet. Without waiting for the UI thread to
    // empty its queue, LastCall could still find nothing.
    activity->uiThread().WaitIdle();
    auto call = LastCall();
    EXPECT_EQ(call.method, "Foo");
    EXPECT_TRUE(call.onUiThread);
    EXPECT_EQ(Text(call.args), "false y");
}

TEST_F(BindingsTest, InitDependencyRegistersTheFirstListItIsGiven) {
    // This is the shared instance that the script's mgr also names, so what a script registers can
    // be read back here. The entries stay under dep_test/, a prefix no other test in this file
    // uses.
    AssetManager& assets = AssetManager::GetInstance();
    Eval("mgr = GameClient.AssetManager.GetInstance()");
    EXPECT_EQ(Eval("return mgr:InitDependency('dep_test/a.ab', {'dep_test/b.ab', 'dep_test/c.ab'})"), "true");
    // Fatal, because the next line dereferences the result.
    ASSERT_TRUE(assets.GetDependency("dep_test/a.ab"));
    EXPECT_EQ(*assets.GetDependency("dep_test/a.ab"), (std::vector<std::string>{"dep_test/b.ab", "dep_test/c.ab"}));
    // The repeated call still answers true, so a script cannot tell from the result that its list
    // was ignored.
    EXPECT_EQ(Eval("return mgr:InitDependency('dep_test/a.ab', {'dep_test/x.ab'})"), "true");
    EXPECT_EQ(assets.GetDependency("dep_test/a.ab")->size(), 2u);  // the first list stays
    // Another argument count: false, nothing registered.
    EXPECT_EQ(Eval("return mgr:InitDependency('dep_test/d.ab')"), "false");
    EXPECT_EQ(Eval("return select('#', mgr:InitDependency('dep_test/d.ab', {}, 1))"), "1");
    // A null result means the bundle was never registered, which differs from the registered but
    // empty list of e.ab below.
    EXPECT_FALSE(assets.GetDependency("dep_test/d.ab"));
    // No table: an empty list. A name that is no text: the script's error.
    EXPECT_EQ(Eval("return mgr:InitDependency('dep_test/e.ab', 5)"), "true");
    EXPECT_TRUE(assets.GetDependency("dep_test/e.ab")->empty());
    EXPECT_EQ(Eval("return mgr:InitDependency('dep_test/f.ab', {{}})").rfind("error:", 0), 0u);
    // One bad name rejects the whole call, leaving no partial list behind.
    EXPECT_FALSE(assets.GetDependency("dep_test/f.ab"));
}

TEST_F(BindingsTest, DescriptorsGiveTheirDependencyListsAsTables) {
    auto ui = std::make_shared<UIPrefabDesc>("ui", nullptr, std::vector<std::string>{"atlas/a.ab", "atlas/b.ab"},
                                             std::vector<UIPrefabDesc::SpriteInfo>{},
                                             std::vector<UIPrefabDesc::TransformPathInfo>{});
    auto effect = std::make_shared<ParticleDesc>("fx", nullptr, std::vector<std::string>{}, true, 1.5f, false);
    ModelPrefabDesc::Parts parts;
    parts.depBundles = {"model/m.ab"};
    auto model = std::make_shared<ModelPrefabDesc>("m", parts);
    lua_State* L = host().GetLuaState();
    // The script is handed raw pointers; the shared_ptr locals above keep the descriptors alive
    // while the snippets use them.
    scriptbind::Push(L, ui.get());
    lua_setglobal(L, "ui");
    scriptbind::Push(L, effect.get());
    lua_setglobal(L, "fx");
    scriptbind::Push(L, model.get());
    lua_setglobal(L, "model");
    // Turns the flag, the list length and the joined names into one string, such as
    // "true|2|atlas/a.ab,atlas/b.ab". An empty list must still be a table, since # and
    // table.concat raise an error on nil.
    auto listed = [&](const std::string& call) {
        return Eval("local ok, t = " + call + " return tostring(ok) .. '|' .. #t .. '|' .. table.concat(t, ',')");
    };
    EXPECT_EQ(listed("ui:GetDependBundleList()"), "true|2|atlas/a.ab,atlas/b.ab");
    EXPECT_EQ(listed("fx:GetDependentBundleList()"), "true|0|");
    EXPECT_EQ(listed("model:GetDependentBundleList()"), "true|1|model/m.ab");
    // Members that are not bound read nil instead of raising an error.
    EXPECT_EQ(Eval("return fx.IsUIEffect"), "nil");
    EXPECT_EQ(Eval("return ui.Init"), "nil");
    EXPECT_EQ(Eval("return fx:IsLoop()"), "true");
    // Called on something else: the script's error, named.
    EXPECT_NE(Eval("return ui.GetDependBundleList(fx)").find("UIPrefabDesc"), std::string::npos);
    lua_pushnil(L);
    lua_setglobal(L, "ui");
}

TEST_F(BindingsTest, TheAssetManagerShowsTheRecordsAndTheStreamingCheckButNotTheShellsOwnWaits) {
    Eval("mgr = GameClient.AssetManager.GetInstance()");
    // A bundle record reaches scripts as an opaque object: the same record each time, no members.
    EXPECT_EQ(Eval("local a = mgr:GetBundleInfo('opaque/a.ab') "
                   "return type(a) .. ' ' .. tostring(a == mgr:GetBundleInfo('opaque/a.ab')) .. ' ' "
                   ".. tostring(a == mgr:GetBundleInfo('opaque/b.ab')) .. ' ' .. tostring(a.State)"),
              "userdata true false nil");
    // Asking for the record was enough to create it, and its state is still Unload: GetBundleInfo
    // does not start a load.
    EXPECT_NE(AssetManager::GetInstance().DebugText().find("opaque/a.ab: Unload"), std::string::npos);
    EXPECT_EQ(Eval("local s = mgr:GetStreamingAssetInfo('opaque/s.txt') "
                   "return type(s) .. ' ' .. tostring(s == mgr:GetStreamingAssetInfo('opaque/s.txt'))"),
              "userdata true");
    // A request id of 0 means that nothing has finished.
    EXPECT_EQ(Eval("mgr:CheckStreamingRequests() return mgr:GetFinishStreamingRequest()"), "0");
    EXPECT_EQ(Eval("return mgr.TakeFinishRequest"), "nil");
}

TEST_F(BindingsTest, ScriptsSeeTheStateIdsAndNoClassesBeyondTheRegistry) {
    // Joining the ids checks their values and order in one comparison: RequestPermissions is 0 and
    // Playing is 9. It also shows they are integers, since Lua would write a float as 0.0.
    EXPECT_EQ(Eval("local s = GameClient.GameStateID return s.RequestPermissions .. s.Init .. s.FirstEnter "
                   ".. s.GetServerInfo .. s.CheckRes .. s.GetFileList .. s.CompareFileList .. s.UpdateRes "
                   ".. s.Loading .. s.Playing"),
              "0123456789");
    // The query's reader has no class of its own; the reader a query gives is still read.
    EXPECT_EQ(Eval("return GameClient.SqliteTool.Reader"), "nil");
}

namespace {
// The entry component's hooks, bound as the entry component binds them (tasks on the main
// runner, components on one object).
struct AppHooksTest : BindingsTest {
    // The registration list has to be in place before BindingsTest::SetUp loads the scripts, or
    // the classes in it would come too late for that Lua state. Object is registered before
    // Component, which names it as its base.
    void SetUp() override {
        // Components cross the hooks as engine objects, whose classes the engine's list gives.
        engineList = scriptbind::AddRegistrationList(0, [] {
            return std::vector<scriptbind::RegisterFunction>{[](lua_State* L) {
                scriptbind::Class<engine::Object>(L, "engine.Object");
                scriptbind::Class<engine::Component, engine::Object>(L, "engine.Component");
            }};
        });
        BindingsTest::SetUp();
        holder = engine::GameObject::Create("holder");
        AppInterface::StartCoroutine = [](engine::Task t) { return engine::TaskRunner::Main().Start(std::move(t)); };
        AppInterface::StopCoroutine = [](const engine::TaskHandle& h) { engine::TaskRunner::Main().Stop(h); };
        AppInterface::AddComponent = [this](const engine::ComponentType& type) { return holder->AddComponent(type); };
    }
    // Unbinding comes first because a test may have put Lua functions into the hooks, and those
    // must be let go while the Lua state still exists. The list is removed last so that later
    // fixtures do not register these two classes again.
    void TearDown() override {
        AppInterface::Unbind();
        BindingsTest::TearDown();
        scriptbind::RemoveRegistrationList(engineList);
    }
    engine::GameObject* holder = nullptr;
    int engineList = 0;
};

// Counts one step per frame and never ends by itself, so a count that stops rising shows that the
// task was stopped.
engine::Task Forever(int* steps) {
    for (;;) {
        ++*steps;
        co_await engine::WaitForNextFrame();
    }
}

class Marker : public engine::MonoBehaviour {
public:
    const char* TypeName() const override { return "Marker"; }
};
}  // namespace

// The hooks are crossed in both directions: scripts read native functions and call them, then put
// Lua functions in their place which the native Start, Stop and Add must go through.
TEST_F(AppHooksTest, ScriptsReadAndReplaceTheThreeHooks) {
    EXPECT_EQ(Eval("local a = GameClient.AppInterface return type(a.StartCoroutine) .. type(a.StopCoroutine) "
                   ".. type(a.AddComponent)"),
              "functionfunctionfunction");
    // A script wraps each hook around the one it replaces; the shell's calls go through it.
    Eval(R"(
        local a = GameClient.AppInterface
        notes = ''
        local start, stop, add = a.StartCoroutine, a.StopCoroutine, a.AddComponent
        wrapStart = function(task) notes = notes .. 'start ' return start(task) end
        a.StartCoroutine = wrapStart
        a.StopCoroutine = function(handle) notes = notes .. 'stop ' stop(handle) end
        a.AddComponent = function(type) notes = notes .. 'add:' .. type.name .. ' ' return add(type) end)");
    // Reading the hook gives back the very function the script assigned, not a new wrapper around
    // it; otherwise the comparison would be false.
    EXPECT_EQ(Eval("return GameClient.AppInterface.StartCoroutine == wrapStart"), "true");

    int steps = 0;
    // The count follows the task: 1 from the start itself, which runs up to the first co_await, 2
    // after one frame, and still 2 in the frame after Stop.
    engine::TaskHandle handle = AppInterface::Start(Forever(&steps));
    EXPECT_EQ(steps, 1) << "the task ran to its first suspension";
    Step();
    EXPECT_EQ(steps, 2);
    AppInterface::Stop(handle);
    Step();
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(handle.IsDone());
    // The component type travels into Lua, where the wrapper reads type.name, and on to the native
    // hook; the new component returns the same way and must be the very object that the holder
    // has.
    engine::Component* added = AppInterface::Add(engine::TypeOf<Marker>("Marker"));
    EXPECT_NE(dynamic_cast<Marker*>(added), nullptr);
    EXPECT_EQ(holder->GetComponent<Marker>(), added);
    EXPECT_EQ(Eval("return notes"), "start stop add:Marker ");

    // A task goes to one start only.
    Eval("GameClient.AppInterface.StartCoroutine = function(task) wrapStart(task) return wrapStart(task) end");
    // The first wrapStart uses the task up, so the second raises an error inside the script's
    // hook. The native caller sees no exception; the error appears in the log instead.
    EXPECT_NO_THROW(AppInterface::Start(Forever(&steps)));
    EXPECT_TRUE(Logged(engine::LogType::Error, "the task has been started already"));
    // Nil unbinds a hook.
    Eval("GameClient.AppInterface.AddComponent = nil");
    // Assigning nil empties the native function object, so native code can test the hook before
    // calling it.
    EXPECT_FALSE(AppInterface::AddComponent);
    EXPECT_EQ(Eval("return GameClient.AppInterface.AddComponent"), "nil");
}
