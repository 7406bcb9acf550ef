// The first four start-up states: permission, init, first launch, server list.
#include "assets/asset_manager.h"
#include "assets/asset_path_cache.h"
#include "assets/ui_atlas_desc.h"
#include "build_settings.h"
#include "core/app_interface.h"
#include "core/game_config.h"
#include "core/game_constants.h"
#include "core/game_tool.h"
#include "core/http_request.h"
#include "core/user_record.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/render/assets.h"
#include "script/sdk_helper.h"
#include "startup/init_module.h"
#include "startup/launch_request_limits.h"
#include "startup/log_excerpt.h"
#include "startup/server_list_request.h"
#include "startup/startup_states.h"
#include "startup/state_support.h"

namespace GameClient {

using StateSupport::Change;
using StateSupport::IsIPhone;
using StateSupport::LoadingView;
using StateSupport::Words;

// --- RequestPermissions ---

void RequestPermissionsState::StateEnter() { engine::Debug::Log("GameClient RequestPermissionsState Enter!!"); }

// Polls on each update until the permission is granted; nothing here gives up after a time.
void RequestPermissionsState::StateUpdate() {
    if (SdkHelper::GetInstance().GetPermissionGranted()) Change(GameStateID::Init);
}

// --- Init ---

void InitialState::StateEnter() {
    engine::Debug::Log("GameClient InitialState Enter!");
    // Cleared before Preload starts, because StateUpdate waits on this flag and a value left from
    // an earlier entry would let it go on too soon.
    _loadFinish = false;
    UserRecord::GetInstance().InitDB();
    // In raw mode neither the file list nor its database is set up here, and FirstEnter skips its
    // wipe as well.
    if (!GameConfig::GetClientConfigBool("ResRawMode", false)) {
        AssetPathCache::GetInstance().InitFileList();
        if (GameConfig::GetClientConfigBool("UpdateResEnable", false)) {
            AssetPathCache::GetInstance().InitDB();
            AssetPathCache::GetInstance().UpdateBundleCrcMap();
        }
    }
    AppInterface::Start(Preload());
}

// Runs the loads one after another, each awaited before the next. The background texture has to be
// in place before StateUpdate opens the loading view, which looks for it while opening.
engine::Task InitialState::Preload() {
    InitModule& init = InitModule::GetInstance();
    co_await init.LoadDefaultRes();
    co_await init.LoadInitRes();
    co_await init.GetInitLoadingView().LoadTexture();
    AssetManager& assets = AssetManager::GetInstance();
    GameConfig::DefaultFont() = assets.GetAssetObjWithType<engine::Font>("default.ab", "default");
    // A missing atlas costs just a warning: the default sprite is left unset and the launch
    // continues.
    if (UIAtlasDesc* atlas = assets.GetAssetObjWithType<UIAtlasDesc>("default.ab", "ui_atlas_desc")) {
        GameConfig::DefaultSprite() = atlas->GetSprite("empty");
    } else {
        engine::Debug::LogWarning("InitialState: Can not find Default Sprite!");
    }
    // Last step, so StateUpdate cannot move on before the font, sprite and background have been
    // tried.
    _loadFinish = true;
}

void InitialState::StateUpdate() {
    // Opening the view below makes this test true on later updates, so the rest of the method runs
    // once.
    if (!_loadFinish || LoadingView().isOpen()) return;
    LoadingView().OpenView();
    GameTool::CallAndroidFunc(build_settings::kAndroidEngineLoadedMethod);
    // Hidden after OpenView, since the elements cannot be found before the layout exists.
    if (IsIPhone()) {
        LoadingView().ShowLoadingBar(false);
        LoadingView().ShowLoadingText(false);
        LoadingView().ShowVersionText(false);
    }
    Change(GameStateID::FirstEnter);
}

void InitialState::StateQuit() { InitModule::GetInstance().GetInitView().CloseView(); }

// --- FirstEnter ---

void FirstEnterState::StateEnter() {
    engine::Debug::Log("GameClient FirstEnterState Enter!");
    // Raw mode goes straight to the server list, without touching the version record or the path
    // cache.
    if (GameConfig::GetClientConfigBool("ResRawMode", false)) {
        Change(GameStateID::GetServerInfo);
        return;
    }
    if (UserRecord::IsFirstLaunchOfBuild()) {
        LoadingView().SetLoadingPercent(0);
        bool custom = IsIPhone() && GameConfig::GetClientConfigBool("CustomResMode", false);
        LoadingView().SetLoadingText(Words(custom ? 10 : 7));
        // Wipe spans several frames and makes the state change itself at its end, hence the return
        // without a Change here.
        AppInterface::Start(Wipe());
        return;
    }
    AssetPathCache::GetInstance().UpdateBundleCrcMap();
    Change(GameStateID::GetServerInfo);
}

engine::Task FirstEnterState::Wipe() {
    co_await engine::WaitForNextFrame();  // the first step, in the frame of entering, does nothing
    // The stored version goes back to 0 before the database is dropped, so the record never claims
    // a version whose rows are already gone.
    UserRecord::GetInstance().SetInt("ResVersion", 0);
    co_await engine::WaitForNextFrame();
    AssetPathCache::GetInstance().DropDB();
    // The checksums and paths read from the old rows are stale too: back to the packaged ones,
    // so that this build never stores the server's version over files it no longer knows.
    AssetPathCache::GetInstance().RestorePackagedState();
    co_await engine::WaitForNextFrame();
    // Recorded after the version, database and paths have been reset. A wipe cut short before this
    // line leaves the previous AppDate in the record.
    UserRecord::GetInstance().SetString("AppDate", GameConfig::GetClientConfig("AppDate", ""));
    co_await engine::WaitForNextFrame();
    Change(GameStateID::GetServerInfo);
}

// --- GetServerInfo ---

void GetServerInfoState::StateEnter() {
    engine::Debug::Log("GameClient GetServerInfoState Enter!");
    LoadingView().SetLoadingPercent(0);
    LoadingView().SetLoadingText(Words(1));
    _isRequest = false;
    _isFinish = false;
    mSyncDicthID = false;
    // Numbers this entry so that replies to earlier requests can be told apart. A request sent in
    // entry 3 is ignored once the state has been entered again and the counter is 4.
    ++_entry;
}

// Works in steps across updates: wait for the channel id, store it, send one request, then wait
// for _isFinish. The flags reset in StateEnter keep each step from repeating within an entry.
void GetServerInfoState::StateUpdate() {
    if (!mSyncDicthID) {
        const auto& id = SdkHelper::GetInstance().GetDitchID();
        // No id yet: ask again on the next update.
        if (!id) return;
        mSyncDicthID = true;
        if (IsValidChannelId(*id)) {
            GameConfig::SetClientConfig(GameConstants::DitchIDKey, *id);
        } else {
            // Nothing in the request is URL-encoded, so a channel id outside the safe alphabet
            // counts as missing.
            engine::Debug::LogError("GetServerInfo Error: the channel id is not usable");
            // The empty value makes SendRequest take its failure path, so the user sees the
            // message box instead of a request with a bad id.
            GameConfig::SetClientConfig(GameConstants::DitchIDKey, "");
        }
        return;
    }
    if (!_isRequest) {
        // Set before sending, because SendRequest can fail at once and must not be called again on
        // the next update, which would open another message box.
        _isRequest = true;
        SendRequest();
    }
    if (_isFinish) Change(GameStateID::CheckRes);
}

void GetServerInfoState::SendRequest() {
    std::string channel = GameConfig::GetClientConfig(GameConstants::DitchIDKey, "");
    std::string root = GameConfig::GetRootUrl();
    if (channel.empty() || root.empty()) {
        engine::Debug::LogError("GetServerInfo Error: DitchID Or RootUrl is Null!");
        OnHttpGetFail("no request sent");  // the message box lets the user try again, not wait forever
        return;
    }
    auto request = BuildServerListRequest(root, channel, GameTool::GetTimeStamp(), GameTool::HttpSecretKey);
    // Logs the form of the address that the builder prepared for logs, not the one that is
    // requested.
    engine::Debug::Log("Root Url: " + request.loggedUrl);
    // Copied into both callbacks, which compare it with the current _entry when they run and drop
    // a late reply or error.
    uint64_t entry = _entry;
    const LaunchRequestLimits limits = LaunchRequestLimits::Defaults();
    HttpRequest::CreateGetRequest(request.url, HttpSuccessCallback([this, entry](const Bytes& body) {
                                      if (entry == _entry) OnHttpGetSuccess(body);
                                  }),
                                  HttpFailCallback([this, entry](const std::string& error) {
                                      if (entry == _entry) OnHttpGetFail(error);
                                  }),
                                  limits.For(limits.serverListMaxBytes));
}

void GetServerInfoState::OnHttpGetSuccess(const Bytes& reply) {
    // An excerpt only: the reply may be large, and what follows its first pairs (session
    // tokens, say) has no place in a log.
    engine::Debug::Log("OnHttpGetSuccess " + LogExcerpt(reply));
    std::string why;
    // A reply that arrives but cannot be applied is handled like a failed request, with the reason
    // passed on. On success the flag alone is set, and StateUpdate makes the change.
    if (ApplyServerListReply(reply, &why)) {
        _isFinish = true;
        return;
    }
    OnHttpGetFail(why);
}

void GetServerInfoState::OnHttpGetFail(const std::string& error) {
    engine::Debug::LogWarning("GetServerInfo: the server list request failed: " + error);
    // The setters below do nothing on a closed box, so this relies on ShowMsgBox returning an open
    // one.
    std::shared_ptr<InitMsgBox> box = InitModule::GetInstance().ShowMsgBox();
    box->SetTitle(Words(2));
    box->SetContent(Words(3));
    // Retrying means asking for this same state again; StateEnter then clears the flags and a new
    // request can go out.
    box->SetOKCallback(EventDelegates::EventPosDelegate([box](float, float) {
        // The box lives through its own button until the button closes it.
        Change(GameStateID::GetServerInfo);
        box->CloseView();
    }));
}

void GetServerInfoState::StateQuit() { InitModule::GetInstance().GetInitView().CloseView(); }

}  // namespace GameClient
