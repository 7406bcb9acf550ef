// The delegate's end stops the network bridge before anything else, against a stand-in network
// library whose loop blocks until told to stop, as the real one does.
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "../core/core_fixture.h"
#include "app/bind_custom.h"
#include "app/game_client.h"
#include "build_settings.h"
#include "core/game_state.h"
#include "core/user_record.h"
#include "platform/android/activity.h"
#include "platform/lua/script_server.h"
#include "platform/native/resolver.h"
#include "script/net_manager.h"
#include "script/sdk_helper.h"

using namespace GameClient;

namespace {

// Records the library's calls and blocks its loop. `mutex` guards `stopThread` and `calls`, since
// the loop can wait on one thread while the stop comes from another.
struct FakeNet {
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopThread = false;
    std::vector<std::string> calls;
    // Whether the record store was still open when Stop ran, which shows the order of the two
    // shutdowns.
    bool recordsOpenAtStop = false;

    void Record(const char* call) {
        std::lock_guard lock(mutex);
        calls.emplace_back(call);
    }
};
// The entry points are plain functions without a fixture argument, so they reach the current
// test's FakeNet through this pointer, set in SetUp and cleared in TearDown.
FakeNet* g_net = nullptr;
// Its address serves as a non-null service handle; the fakes never read it.
int g_service = 0;

void* Create() { return &g_service; }
void Start(void*) {
    // Record takes and releases the mutex itself, so it runs before the lock below: std::mutex is
    // not recursive, and calling Record under the lock would deadlock.
    g_net->Record("Start");
    std::lock_guard lock(g_net->mutex);
    g_net->stopThread = false;
}
void UpdateThread(void*) {
    std::unique_lock lock(g_net->mutex);
    // The predicate is tested before waiting, so a stop that arrives first is not lost and a
    // spurious wake-up goes back to waiting.
    g_net->stopped.wait(lock, [] { return g_net->stopThread; });
}
void StopThread(void*) {
    g_net->Record("StopThread");
    std::lock_guard lock(g_net->mutex);
    g_net->stopThread = true;
    g_net->stopped.notify_all();
}
void Stop(void*) {
    g_net->Record("Stop");
    g_net->recordsOpenAtStop = UserRecord::GetInstance().IsOpen();
}
void RegisterLuaState(void*, lua_State*, int) {}
void RegisterLuaHandler(void*, int, int, int) {}

struct AppNetTest : CoreTest {
    void SetUp() override {
        CoreTest::SetUp();
        g_net = &net;
        auto entry = [](auto* f) { return reinterpret_cast<void*>(f); };
        native::Module::Get("tolvane").UseTable({
            {"GameTool_SetLoggerFunc", entry(+[](void (*)(const char*)) {})},
            {"NetWork_Create", entry(&Create)},
            {"NetWork_Start", entry(&Start)},
            {"NetWork_UpdateThread", entry(&UpdateThread)},
            {"NetWork_StopThread", entry(&StopThread)},
            {"NetWork_Stop", entry(&Stop)},
            {"NetWork_RegisterLuaState", entry(&RegisterLuaState)},
            {"NetWork_RegisterLuaHandler", entry(&RegisterLuaHandler)},
        });
        activity = engine::android::InstallActivity(build_settings::kAndroidPlayerClass);
    }
    void TearDown() override {
        // The entry component first, then every manager, while the fake service still serves.
        instances.reset();
        engine::android::UninstallActivity(build_settings::kAndroidPlayerClass);
        native::Module::Get("tolvane").UseLibrary();
        g_net = nullptr;
        CoreTest::TearDown();
    }
    FakeNet net;
    std::shared_ptr<engine::android::Activity> activity;
};

}  // namespace

TEST_F(AppNetTest, DestroyingTheEntryComponentStopsTheNetworkFirst) {
    auto* client = engine::GameObject::Create("GameClient")->AddComponent<GameClient::GameClient>();
    Step();
    NetManager::GetInstance().Start();  // as the Playing state does
    ASSERT_TRUE(UserRecord::GetInstance().IsOpen());
    engine::Object::Destroy(client->gameObject());
    Step();
    // Create, the loop and the two Lua registrations are not recorded, so exactly these three
    // entries are expected.
    EXPECT_EQ(net.calls, (std::vector<std::string>{"Start", "StopThread", "Stop"}));
    EXPECT_TRUE(net.recordsOpenAtStop) << "the network stops before the record store closes";
    EXPECT_FALSE(UserRecord::GetInstance().IsOpen());
}

TEST_F(AppNetTest, TheClassRegistryOffersTheThreeBridgesToScripts) {
    BindCustom::Install();
    scriptbind::ScriptServer server;
    server.Init([] {});
    for (const char* name : {"NetManager", "AoiManager", "LuaProfile"}) {
        // For NetManager the script is `return type(GameClient.NetManager.GetInstance)`: it looks
        // the function up without calling it.
        const scriptbind::Value type = server.RunText(std::string("return type(GameClient.") + name + ".GetInstance)");
        ASSERT_TRUE(type.Is<std::string>()) << name;
        EXPECT_EQ(*type.As<std::string>(), "function") << name;
    }
}
