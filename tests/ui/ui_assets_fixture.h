// A UI test with the shell's asset manager (the instance of the test's set, as the scene-object
// operations use it), the shell's state as the core fixture starts it, and helpers that write
// bundle files and load assets through the manager. Every test writes bundles under names of
// its own.
#pragma once

#include <string>
#include <vector>

#include "../core/core_fixture.h"
#include "assets/asset_manager.h"
#include "assets/asset_path_cache.h"
#include "assets/asset_task.h"
#include "core/user_record.h"
#include "event_fixture.h"
#include "platform/bundles/bundle_writer.h"

struct UiAssetsTest : EventTest {
    void SetUp() override {
        EventTest::SetUp();
        coretest::SetUpShell(dir);
        GameClient::AssetTask::CurTaskNum = 0;
        Assets().Start();
        engine::Player::Instance().AddHook(engine::FramePhase::Update, [] { Assets().Update(); });
        prefix = "t" + std::to_string(++serial) + "_";
    }
    void TearDown() override {
        coretest::TearDownShell();
        EventTest::TearDown();
    }
    static GameClient::AssetManager& Assets() { return GameClient::AssetManager::GetInstance(); }

    struct Asset {
        std::string name, type, fields;
    };
    // Writes a bundle of this test; its full name.
    std::string Bundle(const std::string& name, const std::vector<Asset>& assets) {
        std::string full = prefix + name;
        engine::BundleWriter w(full);
        for (const Asset& a : assets) EXPECT_TRUE(w.AddAsset(a.name, a.type, a.fields, {}).ok()) << a.name;
        EXPECT_TRUE(w.WriteFile(GameClient::AssetConfig::StreamingAssetsPath() + full).ok());
        return full;
    }
    // Loads one asset through the manager, running frames until it is in.
    bool Load(const std::string& bundle, const std::string& asset) {
        int id = Assets().LoadAssetAsync(bundle, asset);
        for (int f = 0; f < 30; ++f) {
            Step();
            bool ok = false;
            if (Assets().TakeFinishRequest(id, ok)) return ok;
        }
        return false;
    }
    // An atlas bundle with a 64 x 32 page (and its alpha page when asked) and the sprites
    // named, each 16 x 16.
    std::string Atlas(const std::string& name, const std::vector<std::string>& sprites, bool alphaPage = false) {
        std::vector<Asset> assets{{"page", "Texture2D", R"({"width": 64, "height": 32})"}};
        if (alphaPage) assets.push_back({"page_alpha", "Texture2D", R"({"width": 64, "height": 32})"});
        std::string refs;
        for (const std::string& s : sprites) {
            assets.push_back({s, "Sprite", R"({"texture": {"asset": "page"}, "rect": [0, 0, 16, 16]})"});
            refs += std::string(refs.empty() ? "" : ", ") + R"({"asset": ")" + s + R"("})";
        }
        std::string pages = alphaPage ? R"([{"asset": "page"}, {"asset": "page_alpha"}])" : R"([{"asset": "page"}])";
        assets.push_back(
            {"ui_atlas_desc", "UIAtlasDesc", R"({"sprites": [)" + refs + R"(], "textures": )" + pages + "}"});
        std::string bundle = Bundle(name, assets);
        EXPECT_TRUE(Load(bundle, "ui_atlas_desc"));
        return bundle;
    }

    testsupport::TempDir dir;
    std::string prefix;
    static inline int serial = 0;
};
