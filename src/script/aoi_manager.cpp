#include "script/aoi_manager.h"

#include <exception>
#include <string>

#include "platform/engine/log.h"
#include "script/aoi_dll.h"
#include "script/script_manager.h"

namespace GameClient {

using GamePlugins::AoiDll;

AoiManager::AoiManager() : _aoiPtr(AoiDll::AoiManager_Create()) {
    auto& host = ScriptManager::GetInstance();
    AoiDll::AoiManager_RegisterLuaState(_aoiPtr, host.GetLuaState(), host.GetLuaErrorHandler());
}

void AoiManager::InitAoiInfo(int width, int height, int zoneWidth, int zoneHeight) {
    AoiDll::AoiManager_InitAoiInfo(_aoiPtr, width, height, zoneWidth, zoneHeight);
}

void AoiManager::Clear() { AoiDll::AoiManager_Clear(_aoiPtr); }

void AoiManager::Update() { AoiDll::AoiManager_Update(_aoiPtr); }

int AoiManager::AddObj(int x, int y, int type, int userData) {
    return AoiDll::AoiManager_AddObj(_aoiPtr, x, y, type, userData);
}

void AoiManager::UpdateObj(int id, int x, int y) { AoiDll::AoiManager_UpdateObj(_aoiPtr, id, x, y); }

void AoiManager::DelObj(int id) { AoiDll::AoiManager_DelObj(_aoiPtr, id); }

int AoiManager::AddWatcher(int x, int y, int w, int h, int mask) {
    return AoiDll::AoiManager_AddWatcher(_aoiPtr, x, y, w, h, mask);
}

void AoiManager::UpdateWatcher(int id, int x, int y) { AoiDll::AoiManager_UpdateWatcher(_aoiPtr, id, x, y); }

void AoiManager::DelWatcher(int id) { AoiDll::AoiManager_DelWatcher(_aoiPtr, id); }

void AoiManager::GetAoiZoneObjs(int id, const scriptbind::FunctionRef& func) {
    AoiDll::AoiManager_GetAoiZoneObjs(_aoiPtr, id, func.RegistryRef());
}

void AoiManager::RegisterLuaHandler(scriptbind::FunctionRef enterFunc, scriptbind::FunctionRef leaveFunc) {
    _enterFunc = std::move(enterFunc);
    _leaveFunc = std::move(leaveFunc);
    AoiDll::AoiManager_RegisterLuaHandler(_aoiPtr, _enterFunc.RegistryRef(), _leaveFunc.RegistryRef());
}

AoiManager::~AoiManager() {
    try {
        AoiDll::AoiManager_Clear(_aoiPtr);
        AoiDll::AoiManager_RegisterLuaHandler(_aoiPtr, LUA_NOREF, LUA_NOREF);
        AoiDll::AoiManager_RegisterLuaState(_aoiPtr, nullptr, LUA_NOREF);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("AoiManager: the service was not emptied: ") + e.what());
    }
}

}  // namespace GameClient
