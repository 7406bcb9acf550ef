/*
 * Answers two navigation queries for scripts, reading the arguments from the Lua stack and pushing
 * the results back onto it. The first result tells whether the call itself worked, the second
 * whether anything was found. Both queries write the same static points and hit, so one call
 * overwrites what the last one left. Install puts both functions in the engine's override list.
 */
#include "script/nav_mesh_extension.h"

#include <lauxlib.h>

#include "platform/lua/error.h"
#include "platform/lua/stack.h"
#include "platform/lua_engine/overrides.h"
#include "script/no_matched_override.h"

engine::Vector3 NavMeshExtension::mSrcPos{};
engine::Vector3 NavMeshExtension::mDstPos{};
engine::NavMeshHit NavMeshExtension::mHit{engine::Vector3{}, engine::Vector3{}, 0.0f, 0, false};

namespace {

float NumberArg(lua_State* L, int index) { return static_cast<float>(luaL_checknumber(L, index)); }
// A mask is 32 bits; wider integers keep their low bits.
int MaskArg(lua_State* L, int index) { return static_cast<int>(static_cast<uint32_t>(luaL_checkinteger(L, index))); }

// Finding nothing is a normal answer, not an error: the leading true sets it apart from
// ErrorResult, whose first value is false.
int NotFound(lua_State* L) {
    lua_pushboolean(L, 1);
    lua_pushboolean(L, 0);
    return 2;
}

}  // namespace

int NavMeshExtension::SamplePosition_s(lua_State* L) {
    if (lua_gettop(L) != 4) return GameClient::NoMatchedOverride(L);
    // Arguments are read before the try block: a bad one raises a Lua error, which leaves the
    // function without reaching the catch below.
    float x = NumberArg(L, 1), z = NumberArg(L, 2), maxDistance = NumberArg(L, 3);
    int areaMask = MaskArg(L, 4);
    try {
        mSrcPos = {x, 0.0f, z};
        if (!engine::NavMesh::SamplePosition(mSrcPos, mHit, maxDistance, areaMask)) return NotFound(L);
        luaL_checkstack(L, 4, nullptr);
        lua_pushboolean(L, 1);
        lua_pushboolean(L, 1);
        lua_pushnumber(L, mHit.position.x);
        lua_pushnumber(L, mHit.position.z);
        return 4;
    } catch (const std::exception& e) {
        return scriptbind::ErrorResult(L, e);
    }
}

int NavMeshExtension::CalculatePath_s(lua_State* L) {
    if (lua_gettop(L) != 7) return GameClient::NoMatchedOverride(L);
    // Braced initialisers are evaluated left to right, so with several bad arguments the lowest
    // index is the one reported.
    engine::Vector3 start{NumberArg(L, 1), NumberArg(L, 2), NumberArg(L, 3)};
    engine::Vector3 end{NumberArg(L, 4), NumberArg(L, 5), NumberArg(L, 6)};
    int areaMask = MaskArg(L, 7);
    try {
        mSrcPos = start;
        if (!engine::NavMesh::SamplePosition(mSrcPos, mHit, kSnapDistance, areaMask)) return NotFound(L);
        // The snapped start is copied out now, because sampling the end point below writes its
        // result into the same mHit.
        mSrcPos = mHit.position;
        mDstPos = end;
        if (!engine::NavMesh::SamplePosition(mDstPos, mHit, kSnapDistance, areaMask)) return NotFound(L);
        mDstPos = mHit.position;
        engine::NavMeshPath path;
        if (!engine::NavMesh::CalculatePath(mSrcPos, mDstPos, areaMask, path)) return NotFound(L);
        luaL_checkstack(L, 3, nullptr);
        lua_pushboolean(L, 1);
        lua_pushboolean(L, 1);
        scriptbind::Push(L, path.corners());
        return 3;
    } catch (const std::exception& e) {
        return scriptbind::ErrorResult(L, e);
    }
}

void NavMeshExtension::Install() {
    engine::script::SetOverride("engine.NavMesh", "SamplePosition", &SamplePosition_s);
    engine::script::SetOverride("engine.NavMesh", "CalculatePath", &CalculatePath_s);
}
