// The area-of-interest and profiler bridges against the real libtolvane, driven by scripts in
// the host's state.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/native/resolver.h"
#include "script/aoi_manager.h"
#include "script/lua_profile.h"
#include "script_fixture.h"

using namespace GameClient;

namespace {

// Binds both bridges into the one Lua state of the script host, so tests drive them from script
// code and read results back as strings.
class BridgeTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The host is given a minimal script first; the bindings then go into the state it holds.
        ASSERT_TRUE(Load("return {}"));
        BindAoiManager(host().GetLuaState());
        BindLuaProfile(host().GetLuaState());
    }
    void TearDown() override {
        // The module is shared between tests, so the real library is restored here too: a failed
        // ASSERT can leave a test before its own restore.
        native::Module::Get("tolvane").UseLibrary();
        LuaProfile::GetInstance().Stop();  // the profile ends before its state closes
        ScriptTest::TearDown();
    }
    // Runs script code and returns its result as text. Script errors come back as text starting
    // with "error:", which is reported together with the code that caused it.
    std::string Run(const std::string& code) {
        std::string out = Eval(code);
        EXPECT_EQ(out.rfind("error:", 0), std::string::npos) << code << " -> " << out;
        return out;
    }
    std::vector<std::string> ProfileFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir / "persistent"))
            if (e.path().filename().string().rfind("profile_", 0) == 0) names.push_back(e.path().filename().string());
        // Directory iteration has no defined order; sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
};

int g_nativeCalls = 0;
// A creation function that yields null puts the bridge into its state without a profiler.
void* NoProfiler() { return nullptr; }
void CountedStop(void*) { ++g_nativeCalls; }

}  // namespace

TEST_F(BridgeTest, AreaOfInterestEventsReachTheScriptHandlers) {
    // The watcher at 500,500 first sees near, which is 20 away on each axis, but not far. Moving
    // near to 700,700 gives a leave, moving the watcher to 900,900 an enter for far, and deleting
    // far a leave. Removing the watcher afterwards adds nothing, so four events result.
    Run(R"(
        A = GameClient.AoiManager.GetInstance()
        events = {}
        local function record(kind) return function(w, o, t, u) events[#events + 1] = table.concat({kind, w, o, t, u}, ' ') end end
        A:RegisterLuaHandler(record('enter'), record('leave'))
        collectgarbage() collectgarbage()  -- the bridge keeps the handlers alive
        A:InitAoiInfo(1000, 1000, 50, 50)
        w = A:AddWatcher(500, 500, 100, 100, 0xFFFF)
        near = A:AddObj(520, 480, 3, 42)
        far = A:AddObj(900, 900, 3, 43)
        A:Update()
        A:UpdateObj(near, 700, 700)
        A:Update()
        A:UpdateWatcher(w, 900, 900)
        A:Update()
        A:GetAoiZoneObjs(w, function(id, objs) seen = id .. ':' .. #objs .. ':' .. objs[1].id .. ':' .. objs[1].userData end)
        A:DelObj(far)
        A:Update()
        A:DelWatcher(w)
        A:Update())");
    // The ids are read back from the script, so the expected text does not depend on how the
    // library numbers watchers and objects.
    const std::string w = Run("return w"), near = Run("return near"), far = Run("return far");
    EXPECT_EQ(Run("return table.concat(events, ', ')"), "enter " + w + " " + near + " 3 42, leave " + w + " " + near +
                                                            " 3 42, enter " + w + " " + far + " 3 43, leave " + w +
                                                            " " + far + " 3 43");
    // One object in the zone, far, with the user data 43 it was added with.
    EXPECT_EQ(Run("return seen"), w + ":1:" + far + ":43");
    // With no watchers left the list is nil, not an empty table.
    EXPECT_EQ(Run("return tostring(A:GetWatcherListInfo())"), "nil");

    // A later registration replaces the handlers; Clear drops everything without events.
    Run(R"(
        A:RegisterLuaHandler(function() events[#events + 1] = 'second' end, nil)
        A:AddWatcher(0, 0, 10, 10, 0xFFFF)
        A:AddObj(1, 1, 0, 0)
        A:Update()
        A:Clear()
        A:Update())");
    // Four events from before plus one enter from the new handler make five; Clear and the update
    // after it add none.
    EXPECT_EQ(Run("return events[#events] .. #events"), "second5");
    EXPECT_EQ(Run("return tostring(A:GetWatcherListInfo())"), "nil");
}

TEST_F(BridgeTest, ProfileSavesToTheFrameNamedFileInThePersistentFolder) {
    // The file name carries the frame count, so stepping to a known frame fixes the name expected
    // below.
    for (int i = 0; i < 1200; ++i) Step();
    ASSERT_EQ(engine::Time::frameCount(), 1200);
    EXPECT_EQ(LuaProfile::SavePath(), AssetConfig::PersistentDataPath() + "profile_1200.txt");
    // User data is added after Stop and must still appear in the saved file.
    Run(R"(
        P = GameClient.LuaProfile.GetInstance()
        P:Start()
        local function work(n) local s = 0 for i = 1, n do s = s + i end return s end
        for i = 1, 50 do work(1000) end
        P:Stop()
        P:AddUserData('build', 'b7')
        P:Save()
        P:Save())");
    // A result that is not a number would make stoi throw; the time itself may be zero.
    EXPECT_GE(std::stoi(Run("return P:GetProfileTime()")), 0);
    EXPECT_EQ(ProfileFiles(), (std::vector<std::string>{"profile_1200.txt"})) << "two saves in one frame, one file";
    std::ifstream in(dir / "persistent/profile_1200.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("build = b7"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("work"), std::string::npos) << text.str();

    // The next frame gives a new name, so saving again adds a second file and leaves the first in
    // place.
    Step();
    Run("P:Save()");
    EXPECT_EQ(ProfileFiles(), (std::vector<std::string>{"profile_1200.txt", "profile_1201.txt"}));

    logs.clear();
    // The doubled backslash lets Lua see the escape, so the key holds a zero byte in its middle.
    // The refusal is a logged error, not a script error, which Run would report.
    Run("P:AddUserData('cut\\0short', 'v')");
    EXPECT_TRUE(Logged(engine::LogType::Error, "AddUserData refused"));
}

TEST_F(BridgeTest, WithoutAProfilerEveryOperationCallsNothing) {
    // Only these two entries exist: any other call would raise "not supported".
    native::Module::Get("tolvane").UseTable({{"LuaProfile_Create", reinterpret_cast<void*>(&NoProfiler)},
                                             {"LuaProfile_Stop", reinterpret_cast<void*>(&CountedStop)}});
    // The profiler is made at its first use, below: it asks the table, and gets none.
    ASSERT_EQ(engine::InstanceSet::Find<LuaProfile>(), nullptr);
    g_nativeCalls = 0;
    EXPECT_EQ(Run(R"(
        P = GameClient.LuaProfile.GetInstance()
        P:Start() P:Stop() P:Save() P:AddUserData('k', 'v')
        return P:GetProfileTime())"),
              "0");
    // Stop has an entry in the table yet is not called: without a profiler the bridge returns
    // before reaching the native function.
    EXPECT_EQ(g_nativeCalls, 0);
    EXPECT_TRUE(ProfileFiles().empty());
    native::Module::Get("tolvane").UseLibrary();
}
