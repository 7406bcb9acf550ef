// The cost of one AssetManager.Update visit while the manager holds 10,000 idle bundle records
// and 1,000 queued tasks that cannot move on (the running limit is taken by opens that have not
// completed: the loader's pump does not run here). Every visit walks the whole queue, so this is
// the per-frame price of a stalled queue. The baseline is the same 1,000 tasks visited through
// a plain array, which is what the queue's bookkeeping (kinds, solo, budget) adds to; the ratio
// is baseline / candidate (1 would be free).
#include <cstdio>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "assets/asset_tasks.h"
#include "bench/core/timing.h"
#include "scratch_folders.h"

using namespace GameClient;

namespace {

constexpr int kRecords = 10000;
constexpr int kRequests = 500;  // a bundle task and an asset task each: 1,000 tasks
constexpr int kVisitsPerRound = 2000;
constexpr int kRounds = 15;

}  // namespace

int main() {
    bench::ScratchFolders folders("bench_assets_update");

    AssetManager mgr;
    mgr.Start();
    for (int i = 0; i < kRecords; ++i) mgr.GetBundleInfo("idle/b" + std::to_string(i) + ".ab");
    for (int i = 0; i < kRequests; ++i) mgr.LoadAssetAsync("busy/b" + std::to_string(i) + ".ab", "a");
    mgr.Update();  // the first visit starts as many opens as the limit allows
    if (mgr.GetTaskNum() != 2 * kRequests || AssetTask::CurTaskNum != AssetTask::MaxTaskNum) return 1;

    // The baseline: the same kind of tasks, held and visited by a plain loop.
    std::vector<std::shared_ptr<AssetTask>> plain;
    for (int i = 0; i < 2 * kRequests; ++i)
        plain.push_back(std::make_shared<LoadAssetTask>(mgr.GetBundleInfo("busy/b0.ab"), nullptr));

    size_t sink = 0;
    bench::Pair t = bench::MedianOfTurns(
        kRounds,
        [&] {
            for (int v = 0; v < kVisitsPerRound; ++v) mgr.Update();
            sink += static_cast<size_t>(mgr.GetTaskNum());
        },
        [&] {
            for (int v = 0; v < kVisitsPerRound; ++v)
                for (auto& task : plain) sink += task->Update();
        });
    double visit = t.candidate / kVisitsPerRound * 1e6;
    double bare = t.baseline / kVisitsPerRound * 1e6;
    std::printf("%d records, %d queued tasks: one Update %.2f us, bare loop over the tasks %.2f us (%zu)\n", kRecords,
                mgr.GetTaskNum(), visit, bare, sink % 10);
    bench::PrintFigure("assets_update_visit_10k_records_1k_tasks", visit, "us", "plain_task_loop", bare, bare / visit);
    return 0;
}
