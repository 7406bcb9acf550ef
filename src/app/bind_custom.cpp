#include "app/bind_custom.h"

#include "app/app_delegate.h"
#include "app/game_client.h"
#include "script/bind/assets_bind.h"
#include "script/bind/core_bind.h"
#include "script/script_manager.h"
#include "script/sdk_helper.h"

namespace GameClient {

const std::vector<luabind::RegisterFunction>& BindCustom::GetBindList() {
    static const std::vector<luabind::RegisterFunction> list = {
        BindAudioDesc,
        BindShaderDesc,
        BindModelPrefabDesc,
        BindParticleDesc,
        BindUIAtlasDesc,
        BindUIPrefabDesc,
        BindAppDelegate,
        BindAppInterface,
        BindAssetBundleLoader,
        BindAssetConfig,
        BindAssetManager,
        BindAssetPathCache,
        BindGameConfig,
        BindGameConstants,
        BindGameStateMachine,
        BindScriptManager,
        BindSdkHelper,
        BindSdkEvent,
        BindUserRecord,
        BindGameClient,
        BindFileUtils,
        BindGameTool,
        BindHttpRequest,
        BindJsonConverter,
        BindSqliteTool,
        BindZipUtility,
    };
    return list;
}

void BindCustom::Install() {
    static const int id = luabind::AddRegistrationList(kOrder, [] { return GetBindList(); });
    (void)id;
}

}  // namespace GameClient
