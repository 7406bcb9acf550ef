// The engine fixture plus a scratch folder as the engine's folders (the configuration of each
// fresh instance set starts empty).
#pragma once

#include <filesystem>
#include <utility>

#include "../platform/engine/engine_fixture.h"
#include "common/task_hooks.h"
#include "common/temp_dir.h"
#include "core/app_interface.h"
#include "core/asset_config.h"
#include "core/game_config.h"

namespace coretest {

// The shell's process-wide state as each test starts from it: `dir` as the engine's folders
// (the packaged "android" folder and the writable one made), and the coroutine hooks bound to
// the engine's main task runner. Fixtures built on another engine fixture than CoreTest call
// these two from their own SetUp and TearDown.
inline void SetUpShell(const testsupport::TempDir& dir) {
    engine::Application::SetFolders(dir / "streaming", dir / "persistent", dir / "data", dir / "resources");
    std::filesystem::create_directories(dir / "streaming/android");
    std::filesystem::create_directories(dir / "persistent");
    GameClient::AssetConfig::Refresh();
    testsupport::BindTaskHooksToMainRunner();
}

inline void TearDownShell() { GameClient::AppInterface::Unbind(); }

}  // namespace coretest

class CoreTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        coretest::SetUpShell(dir);
    }
    void TearDown() override {
        coretest::TearDownShell();
        EngineTest::TearDown();
    }
    // A fresh instance set with the shell set up on it again: the process as the next launch
    // finds it, with the same folders and files.
    void Renew() {
        EngineTest::Renew();
        coretest::SetUpShell(dir);
    }
    testsupport::TempDir dir;
};
