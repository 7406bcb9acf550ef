// The core fixture (manual clock, scratch folders as the engine's folders, hooks bound to the
// main task runner) plus a started AssetManager of the test's own, advanced once per frame in
// the Update phase as the application delegate does, and a writer of bundle files into the
// packaged bundle root.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../core/core_fixture.h"
#include "assets/asset_manager.h"
#include "assets/asset_path_cache.h"
#include "assets/asset_task.h"
#include "core/user_record.h"
#include "platform/bundles/bundle_writer.h"

struct AssetSpec {
    std::string name;
    std::string type;
    std::string fields = "{}";
    std::vector<uint8_t> blob = {};
};

class AssetsTest : public CoreTest {
public:
    using CoreTest::dir;  // for the cases of table-driven tests

protected:
    void SetUp() override {
        CoreTest::SetUp();
        GameClient::AssetTask::CurTaskNum = 0;
        GameClient::AssetTask::SetMaxTaskNum(5);
        GameClient::AssetBundleInfo::sAssetBundleNum = 0;
        mgr = std::make_unique<GameClient::AssetManager>();
        AdvanceEachFrame();
    }
    void TearDown() override {
        mgr.reset();
        GameClient::AssetTask::SetMaxTaskNum(5);
        CoreTest::TearDown();
    }
    // A fresh instance set, as the next launch finds the process; the test's own manager stays,
    // advanced each frame by the new player.
    void Renew() {
        CoreTest::Renew();
        AdvanceEachFrame();
    }

public:
    // Starts the manager, in raw-resource mode when asked.
    void Start(bool rawMode = false) {
        GameClient::GameConfig::SetClientConfig("ResRawMode", rawMode ? "True" : "False");
        mgr->Start();
    }

    // Writes the bundle file where the path cache's fallback finds it: the packaged root plus
    // the bundle name.
    std::string WriteBundle(const std::string& bundleName, const std::vector<AssetSpec>& assets) {
        engine::BundleWriter w(bundleName);
        for (const AssetSpec& a : assets) EXPECT_TRUE(w.AddAsset(a.name, a.type, a.fields, a.blob).ok()) << a.name;
        std::string path = GameClient::AssetConfig::StreamingAssetsPath() + bundleName;
        EXPECT_TRUE(w.WriteFile(path).ok()) << path;
        return path;
    }

    // Runs frames, collecting what GetFinishRequest hands out after each, until `id` is among
    // them or `maxFrames` have run. The frame count it took, or -1.
    int FramesUntilFinished(int id, int maxFrames = 20) {
        for (int f = 1; f <= maxFrames; ++f) {
            Step();
            DrainFinished();
            if (finished.count(id)) return f;
        }
        return -1;
    }
    void DrainFinished() {
        bool ok = false;
        while (int id = mgr->GetFinishRequest(ok)) finished[id] = ok;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Step();
    }

    std::unique_ptr<GameClient::AssetManager> mgr;
    std::map<int, bool> finished;  // id -> success, as polled

private:
    void AdvanceEachFrame() {
        engine::Player::Instance().AddHook(engine::FramePhase::Update, [this] {
            if (mgr) mgr->Update();
        });
    }
};
