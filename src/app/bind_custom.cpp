#include "app/bind_custom.h"

#include "app/app_delegate.h"
#include "app/game_client.h"
#include "platform/bt/registry.h"
#include "platform/lua_engine/registry_types.h"
#include "script/aoi_manager.h"
#include "script/bind/assets_bind.h"
#include "script/bind/core_bind.h"
#include "script/lua_profile.h"
#include "script/nav_mesh_extension.h"
#include "script/net_manager.h"
#include "script/object_extension.h"
#include "script/script_manager.h"
#include "script/sdk_helper.h"
#include "startup/init_module.h"
#include "startup/res_download_mgr_bind.h"
#include "ui/camera_extension.h"
#include "ui/click_event_trigger_listener.h"
#include "ui/desc_create_bind.h"
#include "ui/drag_event_trigger_listener.h"
#include "ui/event_trigger_listener.h"
#include "ui/fps_monitor.h"
#include "ui/material_controller.h"
#include "ui/material_manager.h"
#include "ui/physics_raycaster_extension.h"
#include "ui/post_effector.h"
#include "ui/scene_object_extension.h"
#include "ui/transform_extension.h"
#include "ui/ui_manager.h"

namespace GameClient {

namespace {
// A descriptor class with the creation operations that the UI layer defines for it: one entry
// of the registry, as one class.
template <void (*Bind)(lua_State*), void (*Creation)(lua_State*)>
void WithCreation(lua_State* L) {
    Bind(L);
    Creation(L);
}
}  // namespace

const std::vector<scriptbind::RegisterFunction>& BindCustom::GetBindList() {
    static const std::vector<scriptbind::RegisterFunction> list = [] {
        std::vector<scriptbind::RegisterFunction> shell = {
            BindAudioDesc,
            BindClickEventTriggerListener,
            BindDragEventTriggerListener,
            BindEventTriggerListener,
            BindFPSMonitor,
            BindMaterialController,
            BindShaderDesc,
            WithCreation<BindModelPrefabDesc, BindModelPrefabDescCreation>,
            WithCreation<BindParticleDesc, BindParticleDescCreation>,
            BindPostEffector,
            BindUIAtlasDesc,
            WithCreation<BindUIPrefabDesc, BindUIPrefabDescCreation>,
            BindAoiManager,
            BindAppDelegate,
            BindAppInterface,
            BindAssetBundleLoader,
            BindAssetConfig,
            BindAssetManager,
            BindAssetPathCache,
            BindGameConfig,
            BindGameConstants,
            BindGameStateMachine,
            BindLuaProfile,
            BindMaterialManager,
            BindNetManager,
            BindResUpdate,
            BindResDownloadMgr,
            BindScriptManager,
            BindSdkHelper,
            BindSdkEvent,
            BindUIManager,
            BindUserRecord,
            BindGameClient,
            BindInitModule,
            BindFileUtils,
            BindGameTool,
            BindHttpRequest,
            BindJsonConverter,
            BindSqliteTool,
            BindZipUtility,
        };
        // Then the behaviour-tree runtime's classes, the two containers and the text type, and the
        // two tweener types of 3D vectors.
        const auto& bt = engine::bt::GetRegistrationFunctions();
        shell.insert(shell.end(), bt.begin(), bt.end());
        for (scriptbind::RegisterFunction f :
             {engine::script::BindListInt, engine::script::BindDictIntStr, engine::script::BindString,
              engine::script::BindVector3Tweener, engine::script::BindRotationTweener})
            shell.push_back(std::move(f));
        return shell;
    }();
    return list;
}

void BindCustom::Install() {
    static const int id = scriptbind::AddRegistrationList(kOrder, [] { return GetBindList(); });
    // The engine's list registers these in place of its plain functions.
    ObjectExtension::Install();
    NavMeshExtension::Install();
    // The scene-object operations are methods of the engine's transform, scene object, camera and
    // physics raycaster classes: they join the engine's own list, order 0, whichever registers
    // the classes first.
    static const int engineId = scriptbind::AddRegistrationList(0, [] {
        return std::vector<scriptbind::RegisterFunction>{BindTransformExtensionObjects, BindTransformExtensionMedia,
                                                         BindTransformExtensionInput,   BindTransformExtensionTweens,
                                                         BindSceneObjectExtension,      BindCameraExtension,
                                                         BindPhysicsRaycasterExtension};
    });
    (void)id;
    (void)engineId;
}

}  // namespace GameClient
