// A 64 MiB bundle loaded through the asset manager while the player runs paced at 45 frames a
// second on the real clock, as the player program runs: 16 pictures of 1024 x 1024 (PNG of
// noise, so about 3 MiB each), a sprite on each, and a text that fills the file to 64 MiB, all
// requested at once. The figure is the longest frame from the requests to the last finished id
// (median over the rounds), beside the frame time at 45 frames a second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "assets/asset_manager.h"
#include "bench/core/timing.h"
#include "core/asset_config.h"
#include "platform/bundles/bundle_writer.h"
#include "platform/bundles/image_encode.h"
#include "platform/engine/player.h"
#include "scratch_folders.h"

using namespace GameClient;

namespace {

constexpr const char* kBundle = "bench/big.ab";
constexpr size_t kBundleBytes = size_t{64} << 20;
constexpr int kPictures = 16;
constexpr int kSide = 1024;
constexpr int kRounds = 5;
constexpr double kFrameMs = 1000.0 / 45;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::vector<std::string> WriteBundle() {
    engine::BundleWriter w(kBundle);
    std::vector<std::string> names;
    std::mt19937 noise(7);
    size_t pictureBytes = 0;
    for (int i = 0; i < kPictures; ++i) {
        std::vector<uint8_t> rgba(size_t{kSide} * kSide * 4);
        for (auto& b : rgba) b = static_cast<uint8_t>(noise());
        std::vector<uint8_t> png;
        std::string error;
        if (!engine::EncodePng(kSide, kSide, rgba, png, error)) std::abort();
        pictureBytes += png.size();
        std::string tex = "tex" + std::to_string(i), sprite = "sprite" + std::to_string(i);
        if (!w.AddAsset(tex, "Texture2D", "{}", std::move(png)).ok()) std::abort();
        if (!w.AddAsset(sprite, "Sprite", R"({"texture": {"asset": ")" + tex + R"("}})").ok()) std::abort();
        // The sprites first: each one's load reaches its picture by reference.
        names.push_back(sprite);
        names.push_back(tex);
    }
    std::vector<uint8_t> text(kBundleBytes - pictureBytes - 4096, 't');
    if (!w.AddAsset("text", "TextAsset", "{}", std::move(text)).ok()) std::abort();
    names.push_back("text");
    if (!w.WriteFile(AssetConfig::StreamingAssetsPath() + kBundle).ok()) std::abort();
    return names;
}

struct Round {
    double longestMs = 0;
    int frames = 0;
    int longestAt = 0;
};

// One paced frame: its own time, then a sleep to the next frame's start.
double PacedFrame(Clock::time_point& next) {
    auto start = Clock::now();
    engine::Player::Instance().RunFrame();
    double ms = Ms(Clock::now() - start);
    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(kFrameMs));
    std::this_thread::sleep_until(next);
    return ms;
}

Round Load(AssetManager& mgr, const std::vector<std::string>& names) {
    Round r;
    auto next = Clock::now();
    PacedFrame(next);  // settle the pacing
    auto start = Clock::now();
    std::vector<int> ids;
    for (auto& n : names) ids.push_back(mgr.LoadAssetAsync(kBundle, n));
    r.longestMs = Ms(Clock::now() - start);  // the requests run inside a frame too
    size_t finished = 0;
    while (finished < ids.size()) {
        double ms = PacedFrame(next);
        ++r.frames;
        if (ms > r.longestMs) {
            r.longestMs = ms;
            r.longestAt = r.frames;
        }
        bool ok = false;
        while (mgr.GetFinishRequest(ok)) {
            if (!ok) std::abort();
            ++finished;
        }
        if (r.frames > 45 * 60) std::abort();
    }
    if (!mgr.GetTexture2D(kBundle, "tex0") || mgr.GetTexture2D(kBundle, "tex0")->width() != kSide) std::abort();
    for (int id : ids) mgr.Unload(id);
    while (mgr.GetTaskNum() > 0) PacedFrame(next);
    if (AssetManager::GetBundleNum() != 0) std::abort();
    return r;
}

}  // namespace

int main() {
    bench::ScratchFolders folders("bench_assets_bundle_frames");
    std::vector<std::string> names = WriteBundle();
    AssetManager mgr;
    mgr.Start();
    engine::Player::Instance().AddHook(engine::FramePhase::Update, [&] { mgr.Update(); });

    std::vector<double> longest;
    for (int round = 0; round < kRounds; ++round) {
        Round r = Load(mgr, names);
        longest.push_back(r.longestMs);
        std::printf("round %d: %d frames, longest %.2f ms (frame %d)\n", round, r.frames, r.longestMs, r.longestAt);
    }
    double ms = bench::Median(longest);
    bench::PrintFigure("bundle_load_64MiB_longest_frame", ms, "ms", "frame_at_45fps", kFrameMs, kFrameMs / ms);
    return 0;
}
