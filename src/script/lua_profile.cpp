/*
 * Forwards the profiler operations to the library through one handle, made in the constructor and
 * tested for null before each use. Start asks the host for its Lua state at every call instead of
 * keeping it.
 */
#include "script/lua_profile.h"

#include <exception>

#include "core/asset_config.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "script/lua_profile_dll.h"
#include "script/script_manager.h"

namespace GameClient {

using GamePlugins::LuaProfileDll;

// A library without this entry makes the constructor throw; a null _ptr means the entry ran and
// gave no profiler.
LuaProfile::LuaProfile() : _ptr(LuaProfileDll::LuaProfile_Create()) {}

std::string LuaProfile::SavePath() {
    return AssetConfig::PersistentDataPath() + "profile_" + std::to_string(engine::Time::frameCount()) + ".txt";
}

void LuaProfile::Start() {
    if (_ptr) LuaProfileDll::LuaProfile_Start(_ptr, ScriptManager::GetInstance().GetLuaState());
}

void LuaProfile::Stop() {
    if (_ptr) LuaProfileDll::LuaProfile_Stop(_ptr);
}

void LuaProfile::Save() {
    if (_ptr) LuaProfileDll::LuaProfile_Save(_ptr, SavePath().c_str());
}

void LuaProfile::AddUserData(const std::string& key, const std::string& value) {
    if (!_ptr) return;
    if (key.find('\0') != std::string::npos || value.find('\0') != std::string::npos) {
        engine::Debug::LogError("LuaProfile: AddUserData refused: the key or the value holds a NUL character");
        return;
    }
    LuaProfileDll::LuaProfile_AddUserData(_ptr, key.c_str(), value.c_str());
}

int LuaProfile::GetProfileTime() { return _ptr ? LuaProfileDll::LuaProfile_GetProfileTime(_ptr) : 0; }

LuaProfile::~LuaProfile() {
    try {
        // Stop throws when the library lacks its entry, and an exception leaving a destructor ends
        // the process, so it is logged here instead.
        Stop();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("LuaProfile: the profile was not stopped: ") + e.what());
    }
}

}  // namespace GameClient
