#include "startup/init_module.h"

#include "assets/asset_manager.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace GameClient {

engine::Task InitModule::WaitAssetLoadFinish(int targetReqID) {
    // The shared queue of finished requests belongs to every poller: take exactly this one.
    const double deadline = engine::Time::realtimeSinceStartup() + kWaitTimeoutSeconds;
    bool success = false;
    while (!AssetManager::GetInstance().TakeFinishRequest(targetReqID, success)) {
        if (engine::Time::realtimeSinceStartup() >= deadline) {
            engine::Debug::LogError("InitModule: request " + std::to_string(targetReqID) +
                                    " did not finish in time; the preload goes on without it");
            co_return;
        }
        co_await engine::WaitForNextFrame();
    }
}

engine::Task InitModule::LoadDefaultRes() {
    for (const std::string& entry : _defaultAssetList) {
        auto colon = entry.find(':');
        int id = AssetManager::GetInstance().LoadAssetAsync(entry.substr(0, colon), entry.substr(colon + 1));
        co_await WaitAssetLoadFinish(id);
    }
}

engine::Task InitModule::LoadInitRes() {
    for (const std::string& asset : _initAssetList) {
        int id = AssetManager::GetInstance().LoadAssetAsync(_initAssetBundleName, asset);
        _loadReqList.push_back(id);
        co_await WaitAssetLoadFinish(id);
    }
}

void InitModule::UnloadInitRes() {
    for (int id : _loadReqList) AssetManager::GetInstance().Unload(id);
    _loadReqList.clear();
}

std::shared_ptr<InitMsgBox> InitModule::ShowMsgBox() {
    auto box = std::make_shared<InitMsgBox>();
    box->OpenView();
    return box;
}

InitModule::~InitModule() {
    _initView.CloseView();
    _initLoadingView.CloseView();
}

}  // namespace GameClient
