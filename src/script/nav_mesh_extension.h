// The shell's overrides of the navigation-mesh class's queries for scripts,
// `engine.NavMesh.SamplePosition` and `engine.NavMesh.CalculatePath`, which the engine's list
// registers in place of its plain ones (platform/lua_engine/overrides.h).
// Raw script functions; numbers are taken at single precision, the area mask as a 32-bit mask
// (an integer; its low 32 bits count, so 0xFFFFFFFF is every area as -1 is).
//
//   SamplePosition(x, z, maxDistance, areaMask)
//       the nearest mesh point within maxDistance of (x, 0, z): height is not taken from the
//       script. Found: true, true, x, z of the point. Not found: true, false.
//   CalculatePath(startX, startY, startZ, endX, endY, endZ, areaMask)
//       each end is first moved to the nearest mesh point within 32.0, then a path is computed
//       between them. Found (complete, or partial when the end cannot be reached): true, true and
//       a table of the corners, 1 to n from start to end, each a table with "x", "y" and "z".
//       An end with no mesh point within 32.0, or no path: true, false.
//
// Another number of arguments gives false and "No matched override function to call"; an
// argument that is not a number raises the interpreter's argument error; an engine error gives
// false and its text. The scratch fields hold the last call's points and hit (main thread only).
#pragma once

#include <lua.h>

#include "platform/engine/math.h"
#include "platform/nav/nav_mesh.h"

class NavMeshExtension {
public:
    static constexpr float kSnapDistance = 32.0f;

    static engine::Vector3 mSrcPos;
    static engine::Vector3 mDstPos;
    static engine::NavMeshHit mHit;

    static int SamplePosition_s(lua_State* L);
    static int CalculatePath_s(lua_State* L);
    // Hands both to the engine's list; before the script server starts.
    static void Install();
};
