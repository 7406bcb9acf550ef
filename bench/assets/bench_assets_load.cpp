// Loading 1,000 assets across 200 bundles with dependencies (bundle i needs i-1 and i/2), from
// the requests to the last finished id, with the running limit at 5 and at 20: frames taken and
// time spent in those frames. The baseline is the same work straight through the bundle layer
// (every open started at once, then every asset load), which knows nothing of dependencies,
// reference counts or budgets; ratios are baseline / candidate. The frames run back to back on a
// manual clock, which stands for frames far apart: each frame waits for the loader threads' work
// that is due, so the frames are those a paced player takes and the time is the whole work.
#include <cstdio>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "bench/core/timing.h"
#include "core/asset_config.h"
#include "platform/bundles/asset_bundle.h"
#include "platform/bundles/bundle_writer.h"
#include "platform/engine/player.h"
#include "scratch_folders.h"

using namespace GameClient;

namespace {

constexpr int kBundles = 200;
constexpr int kAssetsPerBundle = 5;
constexpr int kRounds = 7;

// Manager and bundle layer both build their paths from this one name, so the two runs open the
// same files.
std::string BundleName(int i) { return "bench/b" + std::to_string(i) + ".ab"; }
std::string AssetName(int j) {
    std::string name = "a";  // appended, not concatenated: GCC 12 warns wrongly on "a" + to_string
    name += std::to_string(j);
    return name;
}

engine::ManualClock g_clock;

// Only the calls wrapped in bench::Seconds add to `seconds`; polling between frames is left out.
struct Run {
    int frames = 0;
    double seconds = 0;
};

// Runs frames until `done` holds; frames and their time.
template <class F>
Run FramesUntil(F&& done) {
    Run r;
    while (!done()) {
        g_clock.Advance(1.0 / 45);
        r.seconds += bench::Seconds([] { engine::Player::Instance().RunFrame(); });
        if (++r.frames > 100000) std::abort();
    }
    return r;
}

// Times the 1,000 requests and the frames until every id has finished, then unloads it all
// untimed, so that each round starts with no bundle held.
Run ThroughTheManager(AssetManager& mgr) {
    std::vector<int> ids;
    Run r;
    r.seconds += bench::Seconds([&] {
        for (int i = 0; i < kBundles; ++i)
            for (int j = 0; j < kAssetsPerBundle; ++j) ids.push_back(mgr.LoadAssetAsync(BundleName(i), AssetName(j)));
    });
    size_t finished = 0;
    Run f = FramesUntil([&] {
        bool ok = false;
        // Several requests may finish in one frame, so the queue is drained each time the
        // condition is asked. One failed load aborts, since the time would then cover less work.
        while (mgr.GetFinishRequest(ok)) {
            if (!ok) std::abort();
            ++finished;
        }
        return finished == ids.size();
    });
    r.frames = f.frames;
    r.seconds += f.seconds;
    for (int id : ids) mgr.Unload(id);
    FramesUntil([&] { return mgr.GetTaskNum() == 0; });  // unloads, not measured
    // A bundle still held here would spare the next round its open and make that round look
    // faster.
    if (AssetManager::GetBundleNum() != 0) std::abort();
    return r;
}

// Works in two timed phases with a barrier between them: every bundle must be open before the
// first asset load is asked for. The frames and seconds of both phases are added up, which makes
// them comparable with the manager's single wait.
Run ThroughTheBundleLayer() {
    std::vector<std::shared_ptr<engine::AssetBundleCreateRequest>> opens;
    std::vector<std::shared_ptr<engine::AssetBundleRequest>> loads;
    Run r;
    r.seconds += bench::Seconds([&] {
        for (int i = 0; i < kBundles; ++i)
            opens.push_back(engine::AssetBundle::LoadFromFileAsync(AssetConfig::StreamingAssetsPath() + BundleName(i)));
    });
    Run a = FramesUntil([&] {
        for (auto& o : opens)
            if (!o->isDone()) return false;
        return true;
    });
    r.seconds += bench::Seconds([&] {
        for (auto& o : opens)
            for (int j = 0; j < kAssetsPerBundle; ++j) loads.push_back(o->assetBundle()->LoadAssetAsync(AssetName(j)));
    });
    Run b = FramesUntil([&] {
        for (auto& l : loads)
            if (!l->isDone()) return false;
        return true;
    });
    // Every asset is checked before any bundle is unloaded, outside the timed parts.
    for (auto& l : loads)
        if (!l->asset()) std::abort();
    for (auto& o : opens) o->assetBundle()->Unload(true);
    r.frames = a.frames + b.frames;
    r.seconds += a.seconds + b.seconds;
    return r;
}

}  // namespace

int main() {
    bench::ScratchFolders folders("bench_assets_load");
    engine::Time::SetClock(&g_clock);

    AssetManager mgr;
    mgr.Start();
    engine::Player::Instance().AddHook(engine::FramePhase::Update, [&] { mgr.Update(); });
    for (int i = 0; i < kBundles; ++i) {
        engine::BundleWriter w(BundleName(i));
        std::vector<std::string> deps;
        if (i > 0) deps.push_back(BundleName(i - 1));
        if (i > 1 && i / 2 != i - 1) deps.push_back(BundleName(i / 2));
        for (auto& d : deps) w.AddDependency(d);
        mgr.AddDependency(BundleName(i), deps);
        for (int j = 0; j < kAssetsPerBundle; ++j) {
            std::string fields =
                j == 0 ? R"({"width":64,"height":64})" : R"({"text":"asset )" + std::to_string(j) + R"("})";
            if (!w.AddAsset(AssetName(j), j == 0 ? "Texture2D" : "TextAsset", fields).ok()) return 1;
        }
        if (!w.WriteFile(AssetConfig::StreamingAssetsPath() + BundleName(i)).ok()) return 1;
    }

    struct Figure {
        int limit;
        Run manager, direct;
    };
    std::vector<Figure> figures;
    for (int limit : {5, 20}) {
        AssetManager::SetMaxTaskNum(limit);
        std::vector<double> mt, dt;
        Run m, d;
        for (int round = 0; round < kRounds; ++round) {
            m = ThroughTheManager(mgr);
            d = ThroughTheBundleLayer();
            mt.push_back(m.seconds);
            dt.push_back(d.seconds);
        }
        figures.push_back({limit, {m.frames, bench::Median(mt)}, {d.frames, bench::Median(dt)}});
        std::printf("limit %d: %d frames, %.2f ms through the manager; %d frames, %.2f ms through the bundle layer\n",
                    limit, m.frames, m.seconds * 1e3, d.frames, d.seconds * 1e3);
    }
    for (const Figure& f : figures) {
        std::string frames = "assets_load_1000_in_200_bundles_limit" + std::to_string(f.limit) + "_frames";
        std::string time = "assets_load_1000_in_200_bundles_limit" + std::to_string(f.limit) + "_time";
        bench::PrintFigure(frames.c_str(), f.manager.frames, "frames", "bundle_layer_direct", f.direct.frames,
                           double(f.direct.frames) / f.manager.frames);
        bench::PrintFigure(time.c_str(), f.manager.seconds * 1e3, "ms", "bundle_layer_direct", f.direct.seconds * 1e3,
                           f.direct.seconds / f.manager.seconds);
    }
    return 0;
}
