// The start-up resources and the two long-lived start-up views. The preload loads, one asset at
// a time, the default resources the rest of the shell relies on and the start-up bundle's four
// assets; its waits take exactly their own finished request out of the asset manager's shared
// queue, so other callers' ids are never lost, and give up on a request that never finishes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "platform/engine/task.h"
#include "startup/init_views.h"

struct lua_State;

namespace GameClient {

class InitModule : public Singleton<InitModule> {
public:
    using Singleton::GetInstance;
    // Closes both views: their scene objects and tweens go with the module.
    ~InitModule();

    // How long a preload wait lasts before it logs the request and goes on as for a failed load.
    static constexpr float kWaitTimeoutSeconds = 30.0f;

    // The 13 default resources, one after another; their ids are not kept (they stay loaded).
    engine::Task LoadDefaultRes();
    // The start-up bundle's four assets, one after another; their ids are kept for UnloadInitRes.
    engine::Task LoadInitRes();
    void UnloadInitRes();
    // Ends once request `targetReqID` has finished (or after the time-out).
    engine::Task WaitAssetLoadFinish(int targetReqID);
    std::shared_ptr<InitMsgBox> ShowMsgBox();
    void CloseLoadingView() { _initLoadingView.CloseView(); }

    InitView& GetInitView() { return _initView; }
    InitLoadingView& GetInitLoadingView() { return _initLoadingView; }

    const std::string _initAssetBundleName = "ui/ui_initial.ab";
    const std::array<std::string, 4> _initAssetList = {"ui_atlas_desc", "ui_init_view_desc",
                                                       "ui_init_loading_view_desc", "ui_init_msg_box_desc"};
    const std::array<std::string, 13> _defaultAssetList = {"shader.ab:shader_desc",
                                                           "default.ab:default",
                                                           "default.ab:ui_atlas_desc",
                                                           "default.ab:mat_ui_default",
                                                           "default.ab:mat_ui_default_etc1",
                                                           "default.ab:mat_default_font",
                                                           "default.ab:mat_ui_gray",
                                                           "default.ab:mat_ui_gray_etc1",
                                                           "default.ab:map_mesh",
                                                           "default.ab:mat_map_default",
                                                           "default.ab:default_map_tile",
                                                           "default.ab:mat_ui_emoji",
                                                           "default.ab:mat_ui_emoji_etc1"};

private:
    friend class Singleton<InitModule>;
    InitModule() = default;
    InitView _initView;
    InitLoadingView _initLoadingView;
    std::vector<int> _loadReqList;
};

// The script view, "GameClient.InitModule".
void BindInitModule(lua_State* L);

}  // namespace GameClient
