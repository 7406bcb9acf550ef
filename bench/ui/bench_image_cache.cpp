// The cost of one time-stamped look-up of the web image cache (is the copy there, is it the
// address's, is it outdated), as each request of an element pays it, with 10,000 records against
// the same with 100. The records are read once at Start and kept in memory, so the cost should
// not grow with their number; the ratio is the time at 100 over the time at 10,000.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/core/timing.h"
#include "core/asset_config.h"
#include "platform/engine/application.h"
#include "ui/async_image_download.h"
#include "ui/image_cache_key.h"

using namespace GameClient;
namespace fs = std::filesystem;

namespace {

constexpr int kCallsPerRound = 200000;
constexpr int kRounds = 15;

// Five digits whatever the number, so that both indexes are asked the same work.
std::string Number(int i) {
    std::string n(5, '0');
    for (int d = 4; d >= 0 && i > 0; --d, i /= 10) n[static_cast<size_t>(d)] = static_cast<char>('0' + i % 10);
    return n;
}

std::string Address(int i) { return "http://cdn.example.com/avatar/" + Number(i) + ".png"; }

// A persistent folder whose cache holds `records` copies' records, fetched at time 1000; and the
// order in which their addresses are looked up, shuffled.
struct Folder {
    fs::path root;
    std::vector<int> order;

    Folder(const fs::path& base, int records) : root(base / std::to_string(records)) {
        fs::create_directories(root / "persistent/ImageCache");
        std::ofstream out(root / "persistent/ImageCache/imageRecords", std::ios::binary);
        for (int i = 0; i < records; ++i) {
            const std::string head = Address(i);
            out << ImageKeyText(head) << ",1000,4096," << head << "\n";
            order.push_back(i);
        }
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
    }
    void Start() const {
        engine::Application::SetFolders((root / "streaming").string(), (root / "persistent").string(),
                                        (root / "data").string(), (root / "resources").string());
        AssetConfig::Refresh();
        if (!AsyncImageDownload::GetInstance().Start()) std::exit(1);
    }
    // One round of look-ups; the number that found a fresh copy. Each address is made as a
    // script makes it, just before its request, a little newer than its record.
    size_t Round() const {
        AsyncImageDownload& cache = AsyncImageDownload::GetInstance();
        size_t fresh = 0;
        std::string url;
        for (int c = 0; c < kCallsPerRound; ++c) {
            const int i = order[static_cast<size_t>(c) % order.size()];
            url.assign("http://cdn.example.com/avatar/").append(Number(i)).append(".png?time=2000");
            fresh += cache.CheckCopy(url) == ImageCopy::Fresh;
        }
        return fresh;
    }
};

}  // namespace

int main() {
    const fs::path base = fs::temp_directory_path() / ("bench_image_cache_" + std::to_string(::getpid()));
    const Folder few(base, 100), many(base, 10000);
    std::vector<double> tFew, tMany;
    size_t fresh = 0;
    for (int r = 0; r < kRounds; ++r) {
        few.Start();
        tFew.push_back(bench::Seconds([&] { fresh += few.Round(); }));
        many.Start();
        tMany.push_back(bench::Seconds([&] { fresh += many.Round(); }));
    }
    fs::remove_all(base);
    if (fresh != size_t{2} * kRounds * kCallsPerRound) {
        std::fprintf(stderr, "a look-up missed a copy that is there\n");
        return 1;
    }
    const double nsMany = bench::Median(tMany) / kCallsPerRound * 1e9;
    const double nsFew = bench::Median(tFew) / kCallsPerRound * 1e9;
    std::printf("one look-up: %.1f ns with 10,000 records, %.1f ns with 100\n", nsMany, nsFew);
    bench::PrintFigure("image_cache_lookup_10k", nsMany, "ns", "image_cache_lookup_100", nsFew, nsFew / nsMany);
    return 0;
}
