// Each manager offers its instance under one name only: the application delegate `Instance`,
// every other manager `GetInstance`.
#include <gtest/gtest.h>

#include <string>

#include "app/app_delegate.h"
#include "assets/asset_manager.h"
#include "assets/asset_path_cache.h"
#include "core/game_state.h"
#include "core/user_record.h"
#include "script/aoi_manager.h"
#include "script/lua_profile.h"
#include "script/net_manager.h"
#include "script/script_manager.h"
#include "script/sdk_helper.h"
#include "startup/init_module.h"
#include "startup/res_download_mgr.h"
#include "ui/async_image_download.h"
#include "ui/material_manager.h"
#include "ui/ui_manager.h"

using namespace GameClient;

namespace {
// True when `T::Instance()` compiles as a call from outside the class; a T without it makes the
// concept false instead of stopping the build.
template <class T>
concept OffersInstance = requires {
    T::Instance();
};
template <class T>
concept OffersGetInstance = requires {
    T::GetInstance();
};

struct Names {
    std::string manager;
    bool instance;
    bool getInstance;
};
// The compiler settles both answers for T; the label is used in failure messages and to pick out
// the delegate.
template <class T>
Names Of(const char* manager) {
    return {manager, OffersInstance<T>, OffersGetInstance<T>};
}
}  // namespace

TEST(AccessorNamesTest, EachManagerOffersItsInstanceUnderOneNameOnly) {
    // A manager is covered only once it has a row here.
    const Names managers[] = {
        Of<AppDelegate>("AppDelegate"),
        Of<GameStateMachine>("GameStateMachine"),
        Of<UserRecord>("UserRecord"),
        Of<SdkHelper>("SdkHelper"),
        Of<UIManager>("UIManager"),
        Of<AssetManager>("AssetManager"),
        Of<AssetPathCache>("AssetPathCache"),
        Of<MaterialManager>("MaterialManager"),
        Of<ScriptManager>("ScriptManager"),
        Of<NetManager>("NetManager"),
        Of<AoiManager>("AoiManager"),
        Of<LuaProfile>("LuaProfile"),
        Of<ResDownloadMgr>("ResDownloadMgr"),
        Of<InitModule>("InitModule"),
        Of<AsyncImageDownload>("AsyncImageDownload"),
    };
    // Two checks per class, so that a manager with both names fails the first and one with neither
    // fails the second. For UIManager `delegate` is false: `instance` must be false and
    // `getInstance` true.
    for (const Names& n : managers) {
        bool delegate = n.manager == "AppDelegate";
        EXPECT_EQ(n.instance, delegate) << n.manager;
        EXPECT_EQ(n.getInstance, !delegate) << n.manager;
    }
}
