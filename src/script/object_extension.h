// The shell's override of the engine object class's Destroy for scripts, `engine.Object.Destroy`,
// which the engine's list registers in place of its plain one (platform/lua_engine/overrides.h). A raw
// script function:
//
//   Destroy(obj)         a transform (of any kind) that still exists stands for its whole scene
//                        object; any other object is destroyed itself
//   Destroy(obj, delay)  the same, `delay` seconds of game time later
//
// Results: true; false and "No matched override function to call" for another number of
// arguments; false and the error's text when obj is of no engine class or the engine refuses to
// destroy it (an asset that its bundle owns). A delay that is not a number raises the
// interpreter's argument error. Nil, or an object already destroyed, is nothing to destroy: true.
#pragma once

#include <lua.h>

class ObjectExtension {
public:
    static int Destroy_s(lua_State* L);
    // Hands Destroy_s to the engine's list; before the script server starts.
    static void Install();
};
