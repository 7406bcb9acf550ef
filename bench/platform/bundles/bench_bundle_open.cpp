// Opening and indexing a bundle of 10,000 assets (read, checksum, every index check, the name
// table), beside only reading the same file into memory. The ratio is read time / open time:
// it shows what the checks cost on top of the read (1 would be free).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/bundles/bundle_file.h"
#include "platform/bundles/bundle_writer.h"

namespace {

constexpr int kAssets = 10000;
constexpr int kRounds = 41;

double Millis(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <class F>
double Median(F&& run) {
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(Millis(std::chrono::steady_clock::now() - start));
    }
    std::nth_element(times.begin(), times.begin() + kRounds / 2, times.end());
    return times[kRounds / 2];
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    fs::path path = fs::temp_directory_path() / ("bench_bundle_open_" + std::to_string(::getpid()) + ".ab");

    engine::BundleWriter w("bench/many.ab");
    for (int i = 0; i < kAssets; ++i) {
        std::string fields = R"({"text":"asset number )" + std::to_string(i) + R"("})";
        if (!w.AddAsset("asset_" + std::to_string(i), i % 3 ? "TextAsset" : "Font", i % 3 ? fields : "{}").ok())
            return 1;
    }
    if (!w.WriteFile(path.string()).ok()) return 1;

    size_t sink = 0;
    double read = Median([&] {
        // The same whole-file read the reader does.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        sink += bytes.size();
    });
    double open = Median([&] {
        std::unique_ptr<engine::BundleFile> f;
        if (!engine::BundleFile::OpenFile(path.string(), f).ok()) std::abort();
        sink += f->entries().size() + (f->Find("asset_9999") != nullptr);
    });
    auto size = fs::file_size(path);
    fs::remove(path);

    std::printf("bundle of %d assets, %ju bytes: read %.3f ms, open and index %.3f ms (%zu)\n", kAssets,
                static_cast<uintmax_t>(size), read, open, sink % 10);
    std::printf("BENCH bundle_open_10k %.3f ms vs read_file %.3f ms ratio %.3f\n", open, read, read / open);
    return 0;
}
