// The core fixture plus the shell's own asset manager (the one the text components ask), started
// and advanced once per frame, a writer and loader of bundle files, an overlay canvas that takes
// raycasts, and an event system reading simulated input.
//
// Every bundle a test loads is released again when the test ends and the frames run until it is
// unloaded: a bundle left loaded is a fault of the test.
#pragma once

#include <string>
#include <vector>

#include "../core/core_fixture.h"
#include "../platform/ui/ui_fixture.h"
#include "assets/asset_manager.h"
#include "assets/asset_path_cache.h"
#include "core/user_record.h"
#include "platform/bundles/bundle_writer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/raycaster.h"

struct AssetSpec {
    std::string name;
    std::string type;
    std::string fields = "{}";
};

struct UiTextTest : CoreTest {
    void SetUp() override {
        CoreTest::SetUp();
        engine::Screen::SetResolution(1280, 720);
        GameClient::AssetManager::GetInstance().Start();
        engine::Player::Instance().AddHook(engine::FramePhase::Update,
                                           [] { GameClient::AssetManager::GetInstance().Update(); });
        engine::ui::Input::SetSource(&input);
    }
    void TearDown() override {
        UnloadAll();
        EXPECT_EQ(GameClient::AssetManager::GetBundleNum(), 0) << "a bundle of this test stayed loaded";
        engine::ui::Input::SetSource(nullptr);
        CoreTest::TearDown();
    }

    // Writes the bundle file where the path cache's fallback finds it.
    void WriteBundle(const std::string& bundleName, const std::vector<AssetSpec>& assets) {
        engine::BundleWriter w(bundleName);
        for (const AssetSpec& a : assets) ASSERT_TRUE(w.AddAsset(a.name, a.type, a.fields).ok()) << a.name;
        ASSERT_TRUE(w.WriteFile(GameClient::AssetConfig::StreamingAssetsPath() + bundleName).ok());
    }
    // Loads one asset through the asset manager, running frames until the request has finished;
    // the request id.
    int Load(const std::string& bundleName, const std::string& assetName) {
        auto& assets = GameClient::AssetManager::GetInstance();
        int id = assets.LoadAssetAsync(bundleName, assetName);
        requests.push_back(id);
        bool ok = false;
        for (int f = 0; f < 30; ++f) {
            Step();
            if (assets.TakeFinishRequest(id, ok)) break;
        }
        EXPECT_TRUE(ok) << bundleName << " " << assetName;
        return id;
    }
    // Releases every request of the test and runs frames until no bundle is loaded any more.
    void UnloadAll() {
        for (int id : requests) GameClient::AssetManager::GetInstance().Unload(id);
        requests.clear();
        for (int f = 0; f < 30 && GameClient::AssetManager::GetBundleNum() > 0; ++f) Step();
    }

    // An overlay canvas at scale 1 that takes raycasts: local (x, y) of an object centred on it
    // is the screen point (640 + x, 360 + y).
    engine::ui::Canvas* MakeCanvas(bool withEvents = false) {
        auto* go = engine::GameObject::Create("Canvas");
        auto* canvas = go->AddComponent<engine::ui::Canvas>();
        go->AddComponent<engine::ui::GraphicRaycaster>();
        if (withEvents) {
            auto* es = engine::GameObject::Create("EventSystem");
            es->AddComponent<engine::ui::EventSystem>();
            es->AddComponent<engine::ui::StandaloneInputModule>();
        }
        return canvas;
    }
    // A UI object with a rectangle of that size at that anchored position, as the UI fixture
    // makes it.
    static engine::GameObject* MakeRect(const char* name, engine::Transform* parent, engine::Vector2 size,
                                        engine::Vector2 pos = {}) {
        return UiTest::MakeRect(name, parent, size, pos);
    }
    void Press(engine::Vector2 screen) {
        input.Press(0, screen);
        Step();
    }
    void Release() {
        input.Release(0);
        Step();
    }

    engine::ui::SimulatedInput input;
    std::vector<int> requests;
};
