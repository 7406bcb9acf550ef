// The override of the engine object class's Destroy for scripts, `engine.Object.Destroy`,
// registered by the engine's list in place of the plain one. A raw script function:
//
//   Destroy(obj)         a transform (of any kind) that still exists stands for its whole scene
//                        object; any other object is destroyed itself
//   Destroy(obj, delay)  obj itself, `delay` seconds of game time later (no transform rule)
//
// Results: true; false and "No matched override function to call" for another number of
// arguments; false and the error's text when obj is of no engine class or the engine refuses to
// destroy it (a transform on its own, an asset that its bundle owns). A delay that is not a
// number raises the interpreter's argument error. Nil, or an object already destroyed, is
// nothing to destroy: true.
#pragma once

#include <lua.h>

class ObjectExtension {
public:
    static int Destroy_s(lua_State* L);
};
