// The last six start-up states: version check, file list, comparison, downloads, loading, play.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/game_config.h"
#include "core/game_tool.h"
#include "core/user_record.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/lua/value.h"
#include "script/net_manager.h"
#include "script/script_manager.h"
#include "script/sdk_helper.h"
#include "startup/init_module.h"
#include "startup/res_download_mgr.h"
#include "startup/startup_states.h"
#include "startup/startup_texts.h"
#include "startup/state_support.h"

namespace GameClient {

using StateSupport::Change;
using StateSupport::IsIPhone;
using StateSupport::LoadingView;
using StateSupport::Words;

namespace {
// A script function's result as a 32-bit integer; no result (or a failed call) counts 0.
// Scripts may return any number: one beyond the 32-bit range counts as its nearest end (a
// float cast there is undefined, and a count that wrapped round would never finish the
// preload), a fraction is cut toward zero, and NaN counts 0.
int32_t ResultAsInt(const std::string& function) {
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
    scriptbind::Value result;
    ScriptManager::GetInstance().CallFunction(function, result);
    if (const auto* i = result.As<lua_Integer>())
        return static_cast<int32_t>(std::clamp<lua_Integer>(*i, lowest, highest));
    if (const auto* d = result.As<double>()) {
        // Tested before the clamp, because comparisons with NaN are false and the clamp would hand
        // it on to the cast.
        if (std::isnan(*d)) return 0;
        // A double holds both ends exactly, so the clamp loses nothing: 3e9 gives 2147483647 and
        // -2.7 gives -2.
        return static_cast<int32_t>(std::clamp<double>(*d, lowest, highest));
    }
    return 0;
}
}  // namespace

// --- CheckRes ---

void CheckResState::StateEnter() {
    engine::Debug::Log("GameClient CheckResState Enter!");
    // A missing key counts as off. The return is needed, since Change does not end this function
    // and the version request would still be started.
    if (!GameConfig::GetClientConfigBool("UpdateResEnable", false)) {
        Change(GameStateID::Loading);
        return;
    }
    LoadingView().SetLoadingPercent(0);
    LoadingView().SetLoadingText(Words(4));
    ResDownloadMgr::GetInstance().StartGetVersion();
}

void CheckResState::StateUpdate() {
    ResDownloadMgr& mgr = ResDownloadMgr::GetInstance();
    if (!mgr.IsGetVersionFinish()) return;
    if (!mgr.IsGetVersionSuccess()) {
        Change(GameStateID::Loading);
        return;
    }
    // With no stored version 0 is used, so any other number from the server counts as a
    // difference.
    int stored = UserRecord::GetInstance().GetInt("ResVersion", 0);
    int newer = mgr.NewVersion();
    engine::Debug::Log("CheckVersion : " + std::to_string(stored) + " " + std::to_string(newer));
    mgr.SetCurVersion(stored);
    // The test is for inequality, not for a higher number: with 1020000003 stored, a server that
    // answers 1020000002 also leads to GetFileList.
    Change(newer == stored ? GameStateID::Loading : GameStateID::GetFileList);
}

// --- GetFileList ---

void GetFileListState::StateEnter() {
    engine::Debug::Log("GameClient GetFileListState Enter!");
    LoadingView().SetLoadingPercent(0);
    LoadingView().SetLoadingText(Words(5));
    ResDownloadMgr::GetInstance().StartGetFileList();
}

// Polled each frame; nothing happens until the request begun in StateEnter has ended, well or
// badly.
void GetFileListState::StateUpdate() {
    ResDownloadMgr& mgr = ResDownloadMgr::GetInstance();
    if (!mgr.IsGetFileListFinish()) return;
    Change(mgr.IsGetFileListSuccess() ? GameStateID::CompareFileList : GameStateID::Loading);
}

// --- CompareFileList ---

void CompareFileListState::StateEnter() {
    engine::Debug::Log("GameClient CompareFileListState Enter!");
    LoadingView().SetLoadingPercent(0);
    LoadingView().SetLoadingText(Words(8));
    ResDownloadMgr::GetInstance().StartCompareFileList();
}

void CompareFileListState::StateUpdate() {
    ResDownloadMgr& mgr = ResDownloadMgr::GetInstance();
    if (!mgr.IsCompareFileListFinish()) return;
    if (!mgr.IsCompareFileListSuccess()) {
        Change(GameStateID::Loading);
        return;
    }
    // Decided on task counts, not byte sums: a listed size of 0 or one that does not parse
    // must not let the version be stored while files are missing. Nor may a list with refused
    // lines: what they named is not here.
    if (mgr.GetDownloadCountByPriority(0) == 0) {
        // While the version stays unstored, a later CheckRes still sees the difference and goes
        // through the comparison again.
        if (mgr.RefusedLineCount() == 0) UserRecord::GetInstance().SetInt("ResVersion", mgr.NewVersion());
        Change(GameStateID::Loading);
        return;
    }
    // Files below this threshold do not hold up the start. With DownloadPriority 5 and only files
    // of priority 2 left, the count for 0 is above zero and the count for 5 is zero: the game goes
    // on to Loading and the version is not stored.
    int priority = GameConfig::GetClientConfigInt("DownloadPriority", 0);
    Change(mgr.GetDownloadCountByPriority(priority) > 0 ? GameStateID::UpdateRes : GameStateID::Loading);
}

// --- UpdateRes ---

void UpdateResState::StateEnter() {
    engine::Debug::Log("GameClient UpdateResState Enter!");
    LoadingView().SetLoadingPercent(0);
    ResDownloadMgr& mgr = ResDownloadMgr::GetInstance();
    // Three workers may be busy while this state lasts; StateQuit sets the number back to 0.
    mgr.SetCoroutineNum(3);
    auto platform = engine::Application::platform();
    bool windows =
        platform == engine::RuntimePlatform::WindowsPlayer || platform == engine::RuntimePlatform::WindowsEditor;
    // Windows takes everything from priority 0 up, whatever DownloadPriority says.
    mgr.StartDownload(windows ? 0 : GameConfig::GetClientConfigInt("DownloadPriority", 0));
    DataCurLength = 0;
    // Kept at 1 or more because StateUpdate divides by it.
    DownloadTotalLength = mgr.DownloadTotalLength() > 0 ? mgr.DownloadTotalLength() : 1;
}

void UpdateResState::StateUpdate() {
    ResDownloadMgr& mgr = ResDownloadMgr::GetInstance();
    // The end is decided by the number of files, not by bytes, so listed sizes that are off cannot
    // end the state early or hold it. A selection of no files leaves on the first update.
    if (mgr.DownloadCurNum() >= mgr.DownloadTotalNum()) {
        Change(GameStateID::Loading);
        return;
    }
    // The text and the bar are rebuilt only when the byte count has moved.
    if (mgr.DataCurLength() == DataCurLength) return;
    DataCurLength = mgr.DataCurLength();
    // Past the listed total the fraction would exceed 1, so a text without figures is shown and
    // the bar stays where it was.
    if (DataCurLength > DownloadTotalLength) {
        LoadingView().SetLoadingText(Words(11));
        return;
    }
    const float toMegabytes = 1.0f / 1024.0f;
    // Two divisions by 1024 turn bytes into megabytes: 5242880 bytes show as 5.00.
    float current = static_cast<float>(DataCurLength) * toMegabytes * toMegabytes;
    float total = static_cast<float>(DownloadTotalLength) * toMegabytes * toMegabytes;
    LoadingView().SetLoadingText(FormatWithN2(Words(6), current, total));
    LoadingView().SetLoadingPercent(static_cast<float>(DataCurLength) / static_cast<float>(DownloadTotalLength));
}

void UpdateResState::StateQuit() { ResDownloadMgr::GetInstance().SetCoroutineNum(0); }

// --- Loading ---

void LoadingState::StateEnter() {
    engine::Debug::Log("GameClient LoadingState Enter!");
    // Needed when the state is entered again: left at 4, the first update would go straight to
    // Playing without loading the scripts.
    _loadState = 0;
    LoadingView().OpenView();
    bool custom = IsIPhone() && GameConfig::GetClientConfigBool("CustomResMode", false);
    LoadingView().SetLoadingText(Words(custom ? 10 : 0));
    LoadingView().SetLoadingPercent(0);
    // Raised only for the time of loading; StateQuit lowers it again.
    engine::Application::SetBackgroundLoadingPriority(engine::ThreadPriority::High);
    GameTool::CallAndroidFunc("CommonSendData6",
                              {int32_t{18}, std::string(), std::string(), std::string(), std::string(), std::string()});
}

// Runs as a small state machine, one step per frame: start loading the scripts, wait for them and
// call "Init", ask "Preload" for the total, poll "UpdatePreload" until the total is reached, then
// change to Playing. The order matters, as no script function is called from here before
// IsLoadFinish holds.
void LoadingState::StateUpdate() {
    ScriptManager& scripts = ScriptManager::GetInstance();
    switch (_loadState) {
        case 0:
            _loadState = 1;
            scripts.Init();
            scripts.StartLoadScript();
            break;
        case 1:
            if (!scripts.IsLoadFinish()) return;
            scripts.CallFunction("Init");
            _loadState = 2;
            break;
        case 2:
            _loadState = 3;
            _loadTotalNum = ResultAsInt("Preload");
            break;
        case 3:
            _loadCurNum = ResultAsInt("UpdatePreload");
            // A total of 0 means nothing to wait for: a full bar rather than a division by zero.
            LoadingView().SetLoadingPercent(_loadTotalNum > 0 ? static_cast<float>(_loadCurNum) / _loadTotalNum : 1.0f);
            // With a total of 12, a count of 3 sets the bar to 0.25 and a count of 12 ends the
            // polling. A failed "Preload" gives 0, so "UpdatePreload" is still called once and a
            // count of 0 is enough. The change of state follows one frame later.
            if (_loadCurNum >= _loadTotalNum) _loadState = 4;
            break;
        default: Change(GameStateID::Playing); break;
    }
}

void LoadingState::StateQuit() { engine::Application::SetBackgroundLoadingPriority(engine::ThreadPriority::Low); }

// --- Playing ---

void PlayingState::StateEnter() {
    engine::Debug::Log("GameClient PlayingState Enter!");
    engine::Application::SetTargetFrameRate(GameConfig::GetClientConfigInt("FPS", 45));
    // The network manager is started before the scripts' "Start" runs; StateQuit stops it again.
    NetManager::GetInstance().Start();
    ScriptManager::GetInstance().CallFunction("Start");
    ScriptManager::GetInstance().StopGC();
}

// The SDK and the network come first, so the scripts' update runs after whatever those two handled
// in the same frame.
void PlayingState::StateUpdate() {
    SdkHelper::GetInstance().Update();
    NetManager::GetInstance().Update();
    ScriptManager::GetInstance().OnUpdate();
}

void PlayingState::StateQuit() { NetManager::GetInstance().Stop(); }

}  // namespace GameClient
