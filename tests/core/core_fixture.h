// The engine fixture plus a clean configuration and a scratch folder as the engine's folders.
#pragma once

#include "../platform/engine/engine_fixture.h"
#include "common/temp_dir.h"
#include "core/app_interface.h"
#include "core/asset_config.h"
#include "core/game_config.h"

class CoreTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameClient::GameConfig::ResetForTests();
        engine::Application::SetFolders(dir / "streaming", dir / "persistent", dir / "data", dir / "resources");
        std::filesystem::create_directories(dir / "streaming/android");
        std::filesystem::create_directories(dir / "persistent");
        GameClient::AssetConfig::Refresh();
        GameClient::AppInterface::StartCoroutine = [](engine::Task t) {
            return engine::TaskRunner::Main().Start(std::move(t));
        };
        GameClient::AppInterface::StopCoroutine = [](const engine::TaskHandle& h) { engine::TaskRunner::Main().Stop(h); };
    }
    void TearDown() override {
        GameClient::AppInterface::Unbind();
        GameClient::GameConfig::ResetForTests();
        EngineTest::TearDown();
    }
    testsupport::TempDir dir;
};
