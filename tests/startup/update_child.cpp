// One resource update in a process of its own, for the tests that kill it midway:
//
//   update_child FOLDER RES_URL VERSION_URL
//
// FOLDER holds "persistent/" (the writable folder). The program does what a launch does for
// the update: sweeps stale temporaries, opens the resource database, fetches the version and
// the file list, compares and downloads every listed file with three workers. It prints
// "FINISHED <bundle> <0|1>" for each file as it is reported and "DONE <pending>" at the end,
// and exits 0 when nothing is left to download.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "assets/asset_path_cache.h"
#include "common/task_hooks.h"
#include "core/app_interface.h"
#include "core/asset_config.h"
#include "core/file_writer.h"
#include "core/game_config.h"
#include "platform/engine/scene.h"
#include "startup/res_download_mgr.h"

using namespace GameClient;

namespace {

// Runs frames (unpaced, on the real clock) until `done` holds or a minute has passed.
bool RunUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine::Player::Instance().RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: update_child FOLDER RES_URL VERSION_URL\n");
        return 2;
    }
    std::string folder = argv[1];
    engine::Application::SetFolders(folder + "/streaming", folder + "/persistent", folder + "/data",
                                    folder + "/resources");
    AssetConfig::Refresh();
    testsupport::BindTaskHooksToMainRunner();
    GameConfig::SetServerConfig("res_url", argv[2]);
    GameConfig::SetServerConfig("version_url", argv[3]);

    FileWriter::SweepTemporaries(AssetConfig::PersistentDataPath());
    AssetPathCache::GetInstance().InitDB();
    AssetPathCache::GetInstance().UpdateBundleCrcMap();

    auto& mgr = ResDownloadMgr::GetInstance();
    mgr.SetFileFinishCallback([](const std::string& name, bool ok) {
        std::printf("FINISHED %s %d\n", name.c_str(), ok ? 1 : 0);
        std::fflush(stdout);
    });
    mgr.StartGetVersion();
    if (!RunUntil([&] { return mgr.IsGetVersionFinish(); }) || !mgr.IsGetVersionSuccess()) return 3;
    mgr.StartGetFileList();
    if (!RunUntil([&] { return mgr.IsGetFileListFinish(); }) || !mgr.IsGetFileListSuccess()) return 4;
    mgr.StartCompareFileList();
    if (!RunUntil([&] { return mgr.IsCompareFileListFinish(); }) || !mgr.IsCompareFileListSuccess()) return 5;
    mgr.SetCoroutineNum(3);
    mgr.StartDownload(std::numeric_limits<int>::min());
    if (!RunUntil([&] { return mgr.DownloadCurNum() >= mgr.DownloadTotalNum(); })) return 6;
    int pending = mgr.GetDownloadCountByPriority(std::numeric_limits<int>::min());
    std::printf("DONE %d\n", pending);
    std::fflush(stdout);
    mgr.Shutdown();
    AssetPathCache::GetInstance().CloseDB();
    return pending == 0 ? 0 : 1;
}
