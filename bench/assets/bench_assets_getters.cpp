// The cost of one asset getter (GetTexture2D, as scripts call it for every image they show)
// among 10,000 bundle records, with the bundle name in its normalised form, as the file list
// and the scripts give it. The baseline normalises the name before the same look-up, which is
// what every getter paid when each name went through the path rule first; the ratio is
// baseline / candidate.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/asset_manager.h"
#include "bench/core/timing.h"
#include "core/asset_config.h"
#include "core/resource_path.h"
#include "platform/engine/application.h"

using namespace GameClient;

namespace {

constexpr int kRecords = 10000;
constexpr int kCallsPerRound = 200000;
constexpr int kRounds = 15;

}  // namespace

int main() {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("bench_assets_getters_" + std::to_string(::getpid()));
    fs::create_directories(root / "streaming/android");
    engine::Application::SetFolders((root / "streaming").string(), (root / "persistent").string(),
                                    (root / "data").string(), (root / "resources").string());
    AssetConfig::Refresh();

    AssetManager mgr;
    mgr.Start();
    std::vector<std::string> names;
    for (int i = 0; i < kRecords; ++i) names.push_back("ui/atlas/icons_" + std::to_string(i) + ".ab");
    for (const std::string& name : names) mgr.GetBundleInfo(name);
    const std::string asset = "icon";

    size_t sink = 0;
    bench::Pair t = bench::MedianOfTurns(
        kRounds,
        [&] {
            for (int c = 0; c < kCallsPerRound; ++c)
                sink += mgr.GetTexture2D(names[static_cast<size_t>(c) % names.size()], asset) != nullptr;
        },
        [&] {
            for (int c = 0; c < kCallsPerRound; ++c) {
                auto key = ResourcePath::Validate(names[static_cast<size_t>(c) % names.size()]);
                sink += mgr.GetTexture2D(*key, asset) != nullptr;
            }
        });
    if (static_cast<int>(mgr.LiveRequestCount()) != 0 || sink != 0) return 1;  // nothing was loaded
    double call = t.candidate / kCallsPerRound * 1e9;
    double normalised = t.baseline / kCallsPerRound * 1e9;
    std::printf("%d records: one getter %.1f ns, normalising the name first %.1f ns\n", kRecords, call, normalised);
    fs::remove_all(root);
    bench::PrintFigure("assets_getter_10k_records", call, "ns", "normalise_then_look_up", normalised,
                       normalised / call);
    return 0;
}
