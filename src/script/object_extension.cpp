#include "script/object_extension.h"

#include <lauxlib.h>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/lua/error.h"
#include "platform/lua/stack.h"
#include "platform/lua_engine/overrides.h"
#include "script/no_matched_override.h"

int ObjectExtension::Destroy_s(lua_State* L) {
    int count = lua_gettop(L);
    if (count != 1 && count != 2) return GameClient::NoMatchedOverride(L);
    // Raises in the calling script, as a plain bound function would.
    float delay = count == 2 ? static_cast<float>(luaL_checknumber(L, 2)) : 0.0f;
    try {
        auto* obj = scriptbind::Get<engine::Object*>(L, 1);
        // The engine destroys no transform on its own, so a transform means its scene object.
        if (auto* t = dynamic_cast<engine::Transform*>(obj); t && t->gameObject()) obj = t->gameObject();
        if (obj)
            if (const char* why = obj->DestroyRefusalReason())
                return scriptbind::ErrorResult(L, std::string(why) + ": " + obj->ToString());
        engine::Object::Destroy(obj, delay);
        lua_pushboolean(L, 1);
        return 1;
    } catch (const std::exception& e) {
        return scriptbind::ErrorResult(L, e);
    }
}

void ObjectExtension::Install() { engine::script::SetOverride("engine.Object", "Destroy", &Destroy_s); }
