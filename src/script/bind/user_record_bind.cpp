/*
 * Registers the UserRecord singleton with scripts as "GameClient.UserRecord": GetInstance returns
 * a pointer to the one instance, and the open, close, set and get operations are bound as methods
 * that a script calls on it.
 */
#include "core/user_record.h"
#include "platform/lua/class.h"
#include "script/bind/core_bind.h"

namespace GameClient {

void BindUserRecord(lua_State* L) {
    scriptbind::Class<UserRecord>(L, "GameClient.UserRecord")
        .Singleton()
        .Function("GetInstance", [] { return &UserRecord::GetInstance(); })
        .Method("InitDB", &UserRecord::InitDB)
        .Method("CloseDB", &UserRecord::CloseDB)
        .Method("SetString", &UserRecord::SetString)
        .Method("GetString", &UserRecord::GetString)
        .Method("SetInt", &UserRecord::SetInt)
        .Method("GetInt", &UserRecord::GetInt)
        .Method("SetBool", &UserRecord::SetBool)
        .Method("GetBool", &UserRecord::GetBool);
}

}  // namespace GameClient
