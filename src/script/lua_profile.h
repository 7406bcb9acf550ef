// The shell's bridge to the game core's script profiler (lua_profile_dll.h), which profiles
// the script host's main state and saves its report to a file. Scripts reach it through the
// class registry; main thread only. Every operation does nothing while the library gave no
// profiler.
#pragma once

#include <string>

#include "core/singleton.h"

struct lua_State;

namespace GameClient {

class LuaProfile : public Singleton<LuaProfile> {
public:
    using Singleton::GetInstance;
    // Stops the profile: it must end before the host closes the state it profiles.
    ~LuaProfile();

    // Profiles the host's main state (a new profile; the user data stays).
    void Start();
    void Stop();
    // Writes the report to "{PersistentDataPath}profile_{frame}.txt", the frame being the
    // engine's frame counter now: two saves in one frame write the same file.
    void Save();
    // A line of the report's header; a key given again replaces its value. A text holding a
    // NUL is refused (logged), as the library would read it cut short.
    void AddUserData(const std::string& key, const std::string& value);
    // Milliseconds profiled; 0 without a profiler.
    int GetProfileTime();

    // The file Save writes now.
    static std::string SavePath();

private:
    friend class Singleton<LuaProfile>;
    LuaProfile();

    void* _ptr;
};

// The script view, "GameClient.LuaProfile": GetInstance (static) and the operations above but
// SavePath.
void BindLuaProfile(lua_State* L);

}  // namespace GameClient
